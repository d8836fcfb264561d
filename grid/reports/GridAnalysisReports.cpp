// The stock-selection result grid and the indicator ranking report, both analysis reports.
#include <cstdlib>
#include <cstring>

#include "formula/Expression.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "grid/reports/GridAnalysis.h"
#include "grid/table/ColumnCatalogue.h"
#include "resources/Resource.h"

// Turns commands into calculation tasks for two report grids and shows their state in the title
// strip. In both, OnCompileData takes a command and a pointer, clears the rows, refreshes the
// title texts and returns the address of the grid's own m_task, or 0 when there is nothing to
// calculate. The selection grid first copies the caller's task into its members, while the ranking
// grid keeps a list of indicators that commands replace or extend. The returned task points into
// members, so it is usable only while the grid lives.
IMPLEMENT_DYNCREATE(CGridTechSortResult, CGridReportAnalysisBase)

// ---- selection results ----

const int CGridSelectionResult::kDefaultColumns[19] = {10073, 10075, 10058, 10047, 10048, 10049, 10050,
                                                       10051, 10052, 10053, 10054, 10055, 10056, 10057,
                                                       10067, 10122, 10070, 10059, 10060};

CGridSelectionResult::CGridSelectionResult() = default;
CGridSelectionResult::~CGridSelectionResult() = default;

// Steps the sort state before the request, because RequestNow is given the resulting
// m_nSortColumn. The wait cursor covers the request and the previous one is put back afterwards.
void CGridSelectionResult::OnFixedRowClick(const CQvCellId& cell, int direction) {
  if (!IsValid(cell)) return;
  HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  StepSortState(cell.col, direction);
  InvalidateGrid();
  RequestNow(m_nSortColumn, -1, 1, 0);
  ::SetCursor(previous);
}

// Names the sort column in the request only when one is set, its record exists and it is not the
// local sort column. Otherwise -1 is passed.
void CGridSelectionResult::OnScrolled(int, int) {
  CQvGridColumn* column = GetColumnRecord(m_nSortColumn);
  if (m_nSortColumn != -1 && column && column->GetId() != GetLocalSortColumnId())
    RequestNow(m_nSortColumn, -1, 1, 0);
  else
    RequestNow(-1, -1, 1, 0);
}

// An empty or null name becomes the default name, which GetReportTabTitle may then replace. Any
// other name is looked up as a section of TableColGroup.cfg, whose values are column ids.
void CGridSelectionResult::SetupColumns(LPCSTR nameArg) {
  DeleteColumns(-1, -1);
  CString name(nameArg ? nameArg : "");
  if (name.IsEmpty()) {
    name = "缺省";
    GetReportTabTitle(name);
  }
  m_columnSetName = name;
  CStringArray values;
  bool fromSet = false;
  if (name != "缺省" &&
      ReadProfileSectionValues(name, values, GetSpecialPath(SF_SETTING) + "TableColGroup.cfg") && values.GetSize() > 0) {
    for (INT_PTR i = 0; i < values.GetSize(); ++i) {
      const int id = atoi(values[i]);
      // atoi gives 0 for text that is not a number, so such entries are skipped. A section with no
      // positive id leaves fromSet false and falls back to kDefaultColumns.
      if (id > 0) AddColumnById(id), fromSet = true;
    }
  }
  if (!fromSet) {
    SetReportTabTitle("缺省");
    for (int id : kDefaultColumns) AddColumnById(id);
  }
  CQvGridTable::SetupColumns(name);
  if (m_nRows < 1) SetRowCount(1);
  if (m_nFixedRows < 1) SetFixedRowCount(1);
}

// Handles the selection commands and leaves others to the base. A negative lParam does nothing,
// and zero means no new task: the range, formula, conditions and dates already held are used
// again.
LRESULT CGridSelectionResult::OnCompileData(WPARAM wParam, LPARAM lParam) {
  if (wParam < ID_SELECT_CONDITION || wParam > ID_SELECT_PLUGIN) return CGridReportAnalysisBase::OnCompileData(wParam, lParam);
  if ((INT_PTR)lParam < 0) return 0;
  ClearRows();
  const auto* task = reinterpret_cast<const CalcTask*>(lParam);
  if (task) {
    m_task.flags = task->flags;
    if (task->range && task->range->GetSize() >= 1) {
      // Copied before the old items go: the task's range may be this grid's own.
      CPtrArray copies;
      for (INT_PTR i = 0; i < task->range->GetSize(); ++i) {
        const auto* item = static_cast<const TextIntPair*>(task->range->GetAt(i));
        auto* copy = new TextIntPair;
        copy->text.Format("%s", (LPCSTR)item->text);
        copy->value = item->value;
        copies.Add(copy);
      }
      ClearRange();
      // Only the pointers are appended, so the new items now belong to m_range and must not be
      // deleted through the local array.
      m_range.Append(copies);
      SetRange(m_range, FALSE);
    } else {
      SetRange(m_range, FALSE);
    }
    if (task->selectionText) m_selectionText.Format("%s", (LPCSTR)*task->selectionText);
    // The pointer test skips copying a member onto itself, which happens when the caller passes
    // back the task this method returned.
    if (task->formula && task->formula != &m_formula) m_formula.CopyFrom(task->formula);
    if (task->conditions && task->conditions != &m_conditions) m_conditions.CopyFrom(task->conditions);
    m_task.endDate = task->endDate;
    m_task.startDate = task->startDate;
  } else {
    SetRange(m_range, FALSE);
  }
  ShowDateText();
  ShowStatusText();
  // Points the task at the grid's own copies, so the result does not depend on the caller's task
  // staying alive.
  m_task.selectionText = &m_selectionText;
  m_task.formula = &m_formula;
  m_task.conditions = &m_conditions;
  m_task.columnPair = nullptr;
  m_task.range = &m_range;
  return (LRESULT)&m_task;
}

void CGridSelectionResult::ShowStatusText() {
  const char* format = "";
  switch (m_nReportKind) {
    case ID_SELECT_CONDITION: format = "条件选股,共选中 %i 个，选中率 %i%s。 "; break;
    case ID_SELECT_CUSTOM: format = "定制选股,共选中 %i 个，选中率 %i%s。 "; break;
    case ID_SELECT_INDICATOR: format = "指标选股,共选中 %i 个，选中率 %i%s。 "; break;
    case ID_SELECT_SMART: format = "智能选股,共选中 %i 个，选中率 %i%s。 "; break;
    case ID_SELECT_PLUGIN: format = "插件选股,共选中 %i 个，选中率 %i%s。 "; break;
    default: break;
  }
  const int selected = GetResultCount();
  const int total = GetHooks().selectionTotal ? GetHooks().selectionTotal() : 0;
  // The rate is cut to a whole percent: 7 selected of 300 gives 2.33 and shows 2. A total of zero,
  // or no selectionTotal hook, gives 0 instead of a division by zero.
  const int rate = total > 0 ? (int)((double)selected / total * 100.0) : 0;
  CString text;
  if (*format) text.Format(format, selected, rate, "%");
  SetTitleText(10225, text);
}

void CGridSelectionResult::EndCalculation() {
  RequestNow(-1, -1, 1, 0);
  if (!m_selectionText.IsEmpty()) {
    // SendMessage returns only after the text has been handled, so the member can be emptied next.
    // Emptying it keeps the same text from being sent again at the next end.
    SendMessage(CompileDataMessage(), 2, (LPARAM)&m_selectionText);
    m_selectionText.Empty();
  }
  CGridReportAnalysisBase::EndCalculation();
}

void CGridSelectionResult::ResetReport() {
  if (CWnd* frame = ActiveFrame()) frame->SendMessage(CompileDataMessage(), ID_SELECT_CONDITION, 0);
}

// ---- indicator ranking ----

CGridTechSortResult::CGridTechSortResult() { SetDisplayName("[指标排列分析报表]"); }

// Names are compared without regard to case. If "MACD" is listed, adding "macd" returns FALSE and
// the first entry keeps its kind.
BOOL CGridTechSortResult::AddIndicatorNamed(LPCSTR name, int kind) {
  for (INT_PTR i = 0; i < m_indicators.GetSize(); ++i)
    if (static_cast<FormulaItemInfo*>(m_indicators[i])->name.CompareNoCase(name) == 0) return FALSE;
  auto* item = new FormulaItemInfo;
  item->name.Format("%s", name);
  item->value = kind;
  m_indicators.Add(item);
  return TRUE;
}

BOOL CGridTechSortResult::AddIndicator(const CExpression* formula) {
  if (formula == nullptr) return FALSE;
  // The cast keeps the low byte as a signed value, so a kind of 255 is stored as -1.
  return AddIndicatorNamed(formula->GetName(), (int)(signed char)formula->GetKind());
}

LRESULT CGridTechSortResult::OnCompileData(WPARAM wParam, LPARAM lParam) {
  if (wParam != ID_REPORT_INDICATOR_RANK && wParam != ID_REPORT_INDICATOR_ADD) return CGridReportAnalysisBase::OnCompileData(wParam, lParam);
  if ((INT_PTR)lParam < 0) {
    if (CWnd* top = GetTopLevelParent()) top->SetActiveWindow();
    // Opened by its command: the title strip shows the range, dates and indicators at once, and
    // with nothing to rank yet the first indicator is asked for, rather than leaving an empty page
    // until 更改指标 is found (a cancelled choice comes back as the negative command, and only
    // activates).
    if (lParam == -1 && wParam == ID_REPORT_INDICATOR_RANK && !IsRunning()) {
      SetRange(m_range, FALSE);
      ShowDateText();
      ShowStatusText();
      if (m_indicators.GetSize() == 0) OpenFormulaChooser(ID_REPORT_INDICATOR_RANK);
    }
    return 0;
  }
  ClearRows();
  const auto* formula = reinterpret_cast<const CExpression*>(lParam);
  // The rank command replaces the list with the given formula, while the add command extends it. A
  // null formula leaves the list as it is under either command.
  if (wParam == ID_REPORT_INDICATOR_RANK && formula) ClearIndicators();
  if (formula) AddIndicator(formula);
  if (GetHooks().fillJobStocks) GetHooks().fillJobStocks(m_range);
  SetRange(m_range, FALSE);
  ShowDateText();
  ShowStatusText();
  if (m_indicators.GetSize() == 0) {
    ::MessageBox(m_hWnd, "请先选择分析指标！", "提示", MB_OK | MB_ICONWARNING);
    return 0;
  }
  // Reached only with at least one indicator, so the early return above does not mark the report
  // as running.
  MarkRunning();
  m_columnPair[0] = &m_captions;
  m_columnPair[1] = &m_indicators;
  // Keeps only bit 0x20 of the old flags and sets 0x400: 0x31 becomes 0x420.
  m_task.flags = (short)((m_task.flags & 0x20) | 0x400);
  m_task.columnPair = m_columnPair;
  m_task.range = &m_range;
  return (LRESULT)&m_task;
}

void CGridTechSortResult::ResetReport() {
  CGridReportAnalysisBase::ResetReport();
  if (CWnd* frame = ActiveFrame()) {
    frame->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    // Posted, not sent, so this method returns before the command is handled; the redraw above has
    // been carried out by then.
    frame->PostMessage(CompileDataMessage(), ID_REPORT_INDICATOR_RANK, 0);
  }
}

void CGridTechSortResult::ShowStatusText() {
  // An empty page says what it waits for.
  if (m_indicators.GetSize() == 0) {
    SetTitleText(10225, "请先选择分析指标！");
    return;
  }
  CString text = "指标:";
  for (INT_PTR i = 0; i < m_indicators.GetSize(); ++i) {
    if (i) text += ",";
    text += static_cast<FormulaItemInfo*>(m_indicators[i])->name;
  }
  SetTitleText(10225, text);
}

// The base sees each command first, and its -1 stops further handling. Both formula commands open
// the same chooser; the id passed decides whether the choice extends the list or replaces it.
int CGridTechSortResult::OnAnalysisCommand(int command) {
  if (CGridReportAnalysisBase::OnAnalysisCommand(command) == -1) return -1;
  switch (command) {
    case ID_ANALYSIS_FORMULA: OpenFormulaChooser(ID_REPORT_INDICATOR_ADD); break;
    case ID_ANALYSIS_DATE_RANGE: ChooseDateRange(); break;
    case ID_ANALYSIS_STRENGTH: OpenFormulaChooser(ID_REPORT_INDICATOR_RANK); break;
    default: break;
  }
  return 0;
}
