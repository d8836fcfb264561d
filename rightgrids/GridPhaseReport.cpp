// The interval statistics report: its columns, its range and run through the technical sort job,
// and its ranking.
#include "rightgrids/GridPhaseReport.h"

#include "formula/Expression.h"
#include "globals/Messages.h"
#include "grid/table/ColumnCatalogue.h"
#include "market/MarketTable.h"
#include "rightgrids/FunctionColumns.h"
#include "uikit/TevButton.h"

IMPLEMENT_DYNCREATE(CGridPhaseReport, CGridReportAnalysisBase)

BEGIN_MESSAGE_MAP(CGridPhaseReport, CGridReportAnalysisBase)
  ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

// The report's columns; the close takes no argument, the others the range's bar count.
const struct {
  // ApplyColumnFormats and GetRankingColumn find a column by comparing with this text, so a title
  // changed here must change in both.
  const char* title;
  const char* function;
  bool argument;
} kPhaseColumns[] = {
    {"开盘价", "BetweenOpen", true},     {"收盘价", "BetweenClose", false},
    {"最低价", "BetweenLow", true},      {"最高价", "BetweenHigh", true},
    {"成交量", "BetweenVol", true},      {"成交额", "BetweenAmount", true},
    {"涨跌(%)", "ZHANGDIEFUDU", true},   {"换手(%)", "HUANSHOULV", true},
    {"震荡幅度(%)", "ZHENGDANGFUDU", true}, {"市场比例(%)", "BetweenShiChangBiLi", true},
    {"相对强度(%)", "QIANGDU", true},    {"量比幅度", "LIANGBIFUDU", true},
    {"开始日期", "BETWEENBEGINDATE", true}, {"结束日期", "BETWEENENDDATE", true},
};

// Catalogue columns whose look is borrowed: three are sources for whole formats, the volume and
// amount ones give just their colour item.
constexpr int kPhaseRiseColumn = 10057, kPhaseTurnoverColumn = 10122, kVolumeRatioColumn = 10060, kVolumeColumn = 10051,
              kAmountColumn = 10067;
constexpr int kPlainNumber = 0x60100, kPlainText = 0x10100;

// Relies on the five ranking ids being consecutive, 29913 to 29917. ID_PHASE_RANGE is 29920 and
// falls outside, so it cannot become the remembered ranking.
bool IsPhaseCommand(WPARAM command) { return command >= ID_PHASE_CHANGE && command <= ID_PHASE_FORMULA; }

}  // namespace

// Splits the date into its digits and lets CTime cross month and year ends: 20240115 gives
// 20231216. A date that fails the range check gives 0.
int CGridPhaseReport::ThirtyDaysBefore(int date) {
  const int year = date / 10000, month = date / 100 % 100, day = date % 100;
  if (year < 1971 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  // Noon leaves room on both sides, so an hour gained or lost to daylight saving within the 30
  // days cannot shift the calendar day.
  const CTime start = CTime(year, month, day, 12, 0, 0) - CTimeSpan(30, 0, 0, 0);
  return start.GetYear() * 10000 + start.GetMonth() * 100 + start.GetDay();
}

CGridPhaseReport::CGridPhaseReport() {
  SetDisplayName("[区间分析报表]");
  if (m_task.endDate > 0) m_task.startDate = ThirtyDaysBefore(m_task.endDate);
}

CGridPhaseReport::~CGridPhaseReport() {
  // The task handed out by OnCompileData points at m_captions and m_range, so the job has to end
  // before the entries are freed.
  WaitForJob();
  FreeFunctionColumns(m_captions);
}

int CGridPhaseReport::OnCreate(LPCREATESTRUCT cs) {
  if (CGridReportAnalysisBase::OnCreate(cs) == -1) return -1;
  BuildColumnEntries();
  return 0;
}

int CGridPhaseReport::SetScope(const ReportScope& scope, int flags) {
  const int result = CGridReportAnalysisBase::SetScope(scope, flags);
  // Kinds outside the ranking commands leave the earlier command in force.
  if (IsPhaseCommand((WPARAM)GetReportKind())) m_command = GetReportKind();
  return result;
}

void CGridPhaseReport::BuildColumnEntries() {
  // Entries from an earlier call are freed first, so the list can be built again.
  FreeFunctionColumns(m_captions);
  const double one = 1.0;
  for (const auto& c : kPhaseColumns) m_captions.Add(NewFunctionColumn(c.title, c.function, c.argument ? &one : nullptr));
}

void CGridPhaseReport::StartReport() { StartFunctionReport(*this, m_command); }

// Runs after the base class has handled the message 30. Columns are recognised by caption, and the
// format goes to the id stored with it.
void CGridPhaseReport::ApplyColumnFormats() {
  for (INT_PTR i = 0; i < m_captions.GetSize(); ++i) {
    const auto* caption = static_cast<const AnalysisCaption*>(m_captions[i]);
    // A negative id means the caption has no table column to format yet.
    if (caption == nullptr || caption->id < 0) continue;
    const CString& title = caption->caption;
    const int id = caption->id;
    if (title == "涨跌(%)") CopyCatalogueFormat(*this, id, kPhaseRiseColumn, 0x60800, true);
    else if (title == "换手(%)") CopyCatalogueFormat(*this, id, kPhaseTurnoverColumn, 0x10100, false);
    else if (title == "市场比例(%)" || title == "相对强度(%)") SetColumnFormat(*this, id, kPlainNumber);
    else if (title == "量比幅度") CopyCatalogueFormat(*this, id, kVolumeRatioColumn, kPlainNumber, false);
    else if (title == "开始日期" || title == "结束日期") SetColumnFormat(*this, id, kPlainText);
    // These two take over the colour item alone; their number format is left as it stands.
    if (title == "成交量" || title == "成交额")
      if (CQvColumnDef* def = GetColumnDefinition(id))
        if (const CQvColumnDef* source = GetColumnDefinition(title == "成交量" ? kVolumeColumn : kAmountColumn))
          def->m_colorItem = source->m_colorItem;
    // Prices are marked 1 and the rest 2, except volume, amount and market share, which get no
    // entry here. The swing column, for one, has no format branch above but is still marked 2.
    if (title == "开盘价" || title == "收盘价" || title == "最低价" || title == "最高价")
      m_columnKinds.SetAt(id, 1);
    else if (title != "成交量" && title != "成交额" && title != "市场比例(%)")
      m_columnKinds.SetAt(id, 2);
  }
}

// Turns the command into a caption, the caption into a column id and the id into the column's
// present position, so the result holds only while the columns keep their order.
int CGridPhaseReport::GetRankingColumn() {
  CString title;
  switch (m_command) {
    case ID_PHASE_CHANGE: title = "涨跌(%)"; break;
    case ID_PHASE_TURNOVER: title = "换手(%)"; break;
    case ID_PHASE_VOLUME_RATIO: title = "量比幅度"; break;
    case ID_PHASE_SWING: title = "震荡幅度(%)"; break;
    case ID_PHASE_FORMULA: {
      // The formula's first output column (the job names them "formula.line").
      if (m_indicators.GetSize() == 0) return -1;
      // The dot belongs to the prefix: a formula "MA" then matches "MA.X" but not "MACD.X".
      const CString prefix = static_cast<FormulaItemInfo*>(m_indicators[0])->name + ".";
      for (int c = 0; c < GetColumnCountOfTable(); ++c)
        if (CQvGridColumn* column = GetColumnRecord(c))
          if (column->GetCaption().Left(prefix.GetLength()).CompareNoCase(prefix) == 0) return c;
      return -1;
    }
    default: return -1;
  }
  const int id = ColumnIdOfCaption(title);
  return id == -1 ? -1 : FindColumnById(id);
}

void CGridPhaseReport::SortByLastColumn() {
  const int column = GetRankingColumn();
  CQvGridColumn* record = column >= 0 ? GetColumnRecord(column) : nullptr;
  // Without a ranking column, such as a formula ranking with an empty formula list, the base class
  // chooses the order.
  if (record == nullptr) return CGridReportAnalysisBase::SortByLastColumn();
  // The member takes the column's position, whereas SortByColumn takes its id. Ranking is
  // descending, largest first.
  m_nSortColumn = (short)column;
  m_bSortAscending = 0;
  SortByColumn(record->GetId());
}

// Stores the record's settings in the task and range before StartReport, which must come last so
// that the run sees them.
int CGridPhaseReport::ApplyRangeSettings(const RangeSettingsRecord* record) {
  if (record == nullptr) return -1;
  if (IsPhaseCommand((WPARAM)record->command)) m_command = record->command;
  int end = record->endDate;
  if (end == -1) {
    const MarketInfo* market = GetMarketInfoOfMarket(0x1100);
    // With the market unknown the end date becomes 0.
    end = market ? (int)market->nDate : 0;
  }
  m_task.endDate = end;
  m_task.startDate = record->beginDate;
  // A null list keeps the present range; an empty one clears it.
  if (record->markets) {
    ClearRange();
    for (INT_PTR i = 0; i < record->markets->GetSize(); ++i)
      if (const auto* market = static_cast<const PhaseMarketEntry*>(record->markets->GetAt(i)))
        AddRangeItem(market->name, market->marketType);
  }
  // Changes this one bit and keeps the others.
  m_task.flags = (short)(record->flag ? (m_task.flags | 0x20) : (m_task.flags & ~0x20));
  ClearResults(TRUE, -1);
  if (record->formula) {
    const CString name = record->formula->GetName();
    bool listed = false;
    // Names are compared without regard to case, so restarting with the same formula adds no
    // second entry. A new one goes to the end, while the formula ranking uses the first.
    for (INT_PTR i = 0; i < m_indicators.GetSize() && !listed; ++i)
      listed = static_cast<FormulaItemInfo*>(m_indicators[i])->name.CompareNoCase(name) == 0;
    if (!listed) {
      auto* item = new FormulaItemInfo;
      item->name = name;
      // The cast through signed char keeps negative kinds: a byte of 0xFF is stored as -1.
      item->value = (int)(signed char)record->formula->GetKind();
      m_indicators.Add(item);
    }
  }
  StartReport();
  return 1;
}

// For a ranking command lParam selects the action: 0 prepares a run and answers its task, -1
// starts the report, -2 just ranks the present rows again, and a positive value is the address of
// a settings record.
LRESULT CGridPhaseReport::OnCompileData(WPARAM wParam, LPARAM lParam) {
  if (wParam == 30) {
    CGridReportAnalysisBase::OnCompileData(wParam, lParam);
    ApplyColumnFormats();
    return 1;
  }
  if (!IsPhaseCommand(wParam)) return CGridReportAnalysisBase::OnCompileData(wParam, lParam);
  // The page frame takes any other answer than 0 for a task: only a prepared run answers one.
  switch ((INT_PTR)lParam) {
    case 0: {
      // A second request during a run gets no task, so the range and results in use stay
      // untouched.
      if (IsRunning()) return 0;
      m_command = (int)wParam;
      if (GetHooks().fillJobStocks) GetHooks().fillJobStocks(m_range);
      ClearResults(TRUE, -1);
      SetRange(m_range, FALSE);
      ShowDateText();
      MarkRunning();
      // The task receives addresses of members, not copies, so this object must outlive the job.
      m_outputSpec[0] = &m_captions;
      m_outputSpec[1] = &m_indicators;
      // Of the old flags only 0x20, the option set by ApplyRangeSettings, survives: 0x21 becomes
      // 0x4A0.
      m_task.flags = (short)((m_task.flags & 0x20) | 0x480);
      m_task.columnPair = m_outputSpec;
      m_task.range = &m_range;
      return (LRESULT)&m_task;
    }
    case -1:
      m_command = (int)wParam;
      StartReport();
      return 0;
    case -2:
      m_command = (int)wParam;
      SortByLastColumn();
      return 0;
    default:
      // Other negative values are no addresses and must not reach the cast below.
      if ((INT_PTR)lParam < 0) return 0;
      ApplyRangeSettings(reinterpret_cast<const RangeSettingsRecord*>(lParam));
      return 0;
  }
}

int CGridPhaseReport::OnAnalysisCommand(int command) {
  if (CGridReportAnalysisBase::OnAnalysisCommand(command) == -1) return -1;
  if (command == ID_PHASE_RANGE) ChooseDateRange();
  return 1;
}

void CGridPhaseReport::ShowContextMenu(int x, int y, const CQvCellId&) {
  CTevMenu menu;
  menu.CreatePopupMenu();
  // The range dialog comes with the terminal's settings dialogs; without it the entry waits.
  menu.AppendMenu(MF_STRING | (GetHooks().chooseDates ? 0 : MF_GRAYED), ID_PHASE_RANGE, "时间股票设置");
  CPoint at(x, y);
  ClientToScreen(&at);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command message; 0
  // means the menu was dismissed.
  const int chosen = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y, this);
  if (chosen > 0) OnAnalysisCommand(chosen);
}
