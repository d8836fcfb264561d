// The strength analysis report: its columns, its run through the technical sort job and its menu.
#include "rightgrids/GridIntensityReport.h"

#include "globals/Messages.h"
#include "grid/table/ColumnCatalogue.h"
#include "rightgrids/FunctionColumns.h"
#include "rightgrids/TableParamSetting.h"
#include "uikit/TevButton.h"

IMPLEMENT_DYNCREATE(CGridIntensityReport, CGridReportAnalysisBase)

BEGIN_MESSAGE_MAP(CGridIntensityReport, CGridReportAnalysisBase)
  ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

constexpr int kRiseColumn = 10057;      // 涨幅%
constexpr int kTurnoverColumn = 10122;  // 换手率

}  // namespace

CGridIntensityReport::CGridIntensityReport() {
  SetDisplayName("[强弱分析报表]");
  GetPeriod(-1);
}

CGridIntensityReport::~CGridIntensityReport() {
  // The task handed to the job points at m_range, m_outputSpec and m_captions of this object, so
  // the job must have ended before the columns are freed.
  WaitForJob();
  FreeFunctionColumns(m_captions);
}

int CGridIntensityReport::OnCreate(LPCREATESTRUCT cs) {
  if (CGridReportAnalysisBase::OnCreate(cs) == -1) return -1;
  BuildColumnEntries();
  return 0;
}

// Position -1 is a reset of the whole list and not a lookup; the constructor uses it to fill
// m_periods.
int CGridIntensityReport::GetPeriod(int position) {
  switch (position) {
    case -1: m_periods = {3, 5, 10, 20, 60}; return -1;
    case 1: return 5;
    case 2: return 10;
    case 3: return 20;
    case 4: return 60;
    default: return 3;
  }
}

void CGridIntensityReport::BuildColumnEntries() {
  FreeFunctionColumns(m_captions);
  for (size_t i = 0; i < m_periods.size(); ++i)
    if (m_periods[i] < 1) m_periods[i] = GetPeriod((int)i);
  CString title;
  // All strength columns come first, then the two one-day columns, then change and turnover in
  // pairs; the default five day counts give 5 + 2 + 10 = 17 columns.
  for (int n : m_periods) {
    const double days = n;
    title.Format("%d日强度(%%)", n);
    m_captions.Add(NewFunctionColumn(title, "QIANGDU", &days));
  }
  const double one = 1;
  m_captions.Add(NewFunctionColumn("当日涨跌(%)", "ZHANGDIEFUDU", &one));
  m_captions.Add(NewFunctionColumn("当日换手(%)", "HUANSHOULV", &one));
  for (int n : m_periods) {
    const double days = n;
    title.Format("%d日涨跌(%%)", n);
    m_captions.Add(NewFunctionColumn(title, "ZHANGDIEFUDU", &days));
    title.Format("%d日换手(%%)", n);
    m_captions.Add(NewFunctionColumn(title, "HUANSHOULV", &days));
  }
}

void CGridIntensityReport::StartReport() { StartFunctionReport(*this, ID_INTENSITY_REPORT); }

void CGridIntensityReport::ApplyColumnFormats() {
  for (INT_PTR i = 0; i < m_captions.GetSize(); ++i) {
    const auto* caption = static_cast<const AnalysisCaption*>(m_captions[i]);
    // A negative id names no column to format.
    if (caption == nullptr || caption->id < 0) continue;
    // The kind of column is told by its caption, so these texts must agree with those in
    // BuildColumnEntries. The one-day captions contain the same words and match too.
    if (caption->caption.Find("日换手") >= 0)
      CopyCatalogueFormat(*this, caption->id, kTurnoverColumn, 0x10100, true);
    else if (caption->caption.Find("日强度") >= 0 || caption->caption.Find("日涨跌") >= 0)
      CopyCatalogueFormat(*this, caption->id, kRiseColumn, 0x60800, true);
    m_columnKinds.SetAt(caption->id, 2);
  }
}

LRESULT CGridIntensityReport::OnCompileData(WPARAM wParam, LPARAM lParam) {
  if (wParam == 30) {
    // The base class does its part first, and the formats are set on what it leaves.
    CGridReportAnalysisBase::OnCompileData(wParam, lParam);
    ApplyColumnFormats();
    return 1;
  }
  if (wParam != ID_INTENSITY_REPORT) return CGridReportAnalysisBase::OnCompileData(wParam, lParam);
  // The page frame takes any other answer than 0 for a task: a start answers 0.
  if ((INT_PTR)lParam == -1) {
    StartReport();
    return 0;
  }
  // Any other negative value, or a run still under way, answers 0 and so hands out no task.
  if ((INT_PTR)lParam < 0 || IsRunning()) return 0;
  // The hook may be unset, in which case m_range stays as it is.
  if (GetHooks().fillJobStocks) GetHooks().fillJobStocks(m_range);
  ClearResults(TRUE, -1);
  SetRange(m_range, FALSE);
  ShowDateText();
  MarkRunning();
  // The first entry leads to the columns to compute, the second is empty. The task keeps the
  // address of this member array, which therefore outlives the call.
  m_outputSpec[0] = &m_captions;
  m_outputSpec[1] = nullptr;
  // Of the earlier flags only 0x20 survives; 0x400 is added for this run.
  m_task.flags = (short)((m_task.flags & 0x20) | 0x400);
  m_task.columnPair = m_outputSpec;
  m_task.range = &m_range;
  return (LRESULT)&m_task;
}

int CGridIntensityReport::OnAnalysisCommand(int command) {
  if (CGridReportAnalysisBase::OnAnalysisCommand(command) == -1) return -1;
  if (command == ID_INTENSITY_RANGE) ChooseDateRange();
  // The columns are rebuilt before the start, since the day counts are baked into their titles and
  // arguments. When ChoosePeriods returns false, the report stays untouched.
  if (command == ID_INTENSITY_PERIODS && ChoosePeriods(this, m_periods)) {
    BuildColumnEntries();
    StartReport();
  }
  return 1;
}

void CGridIntensityReport::ShowContextMenu(int x, int y, const CQvCellId&) {
  CTevMenu menu;
  menu.CreatePopupMenu();
  // The range dialog comes with the terminal's settings dialogs; without it the entry waits.
  menu.AppendMenu(MF_STRING | (GetHooks().chooseDates ? 0 : MF_GRAYED), ID_INTENSITY_RANGE, "时间股票设置");
  menu.AppendMenu(MF_STRING, ID_INTENSITY_PERIODS, "设定强度参数");
  CPoint at(x, y);
  ClientToScreen(&at);
  const int chosen = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y, this);
  // A dismissed menu gives 0 and runs no command.
  if (chosen > 0) OnAnalysisCommand(chosen);
}
