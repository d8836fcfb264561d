// What the analysis reports (indicator ranking, selection results) need of the terminal: the page
// frame that runs their jobs, the formula chooser, the title bar of their page, the progress window
// of the running job and the job module's stock set; and the sector report's input in the form
// the sector report job reads.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "formula/DataBuiltins.h"
#include "formula/QvDataSource.h"
#include "grid/reports/GridAnalysis.h"
#include "jobs/calc/FormulaCalc.h"
#include "jobs/calc/SectorReportJob.h"
#include "join/TerminalJoin.h"
#include "pageframe/FrameServices.h"
#include "pageframe/HostRoles.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "pages/SuperTitle.h"
#include "pages/ViewFamily.h"
#include "rightgrids/GridBlockReport.h"
#include "settings/DlgSelDatetime.h"

namespace terminal {

namespace {

constexpr UINT kDatesButton = 10222;  // the analysis title's 日期

// The job's progress window as the report sees it; the frame keeps the window itself.
class CAnalysisProgress : public IAnalysisProgress {
 public:
  void SetText(LPCSTR text) override {
    if (CProgressWindowLink* window = SelectionProgressWindow()) window->SetText(text);
  }
  void SetPos(float fraction) override {
    if (CProgressWindowLink* window = SelectionProgressWindow()) window->SetPos(fraction);
  }
  void Close() override {
    CProgressWindowLink*& window = SelectionProgressWindow();
    if (window) window->Destroy();
    window = nullptr;
  }
};

IAnalysisProgress* AnalysisProgress() {
  static CAnalysisProgress progress;
  return SelectionProgressWindow() ? &progress : nullptr;
}

// The page frame of the report's page: its nearest page-frame ancestor, else the active page.
CWnd* PageFrameOf(CGridReportAnalysisBase* grid) {
  for (CWnd* window = grid; window; window = window->GetParent())
    if (auto* frame = dynamic_cast<CQvChildFrame*>(window)) return frame;
  return GetActivePageFrame();
}

CSuperTitle* TitleBarOf(CWnd* grid) {
  for (CWnd* window = grid; window; window = window->GetParent())
    if (auto* view = dynamic_cast<CViewTitled*>(window)) return view->GetTitleBar();
  return nullptr;
}

void ShowTitleText(CGridReportAnalysisBase* grid, int id, LPCSTR text) {
  CSuperTitle* bar = TitleBarOf(grid);
  if (!bar || !::IsWindow(bar->m_hWnd)) return;
  bar->SetItemText((UINT)id, text);
  // 日期 waits for the date-range dialog: grayed until it exists, rather than doing nothing.
  if (CWnd* dates = bar->GetDlgItem(kDatesButton)) dates->EnableWindow(CGridReportAnalysisBase::GetHooks().chooseDates != nullptr);
}

// The chooser answers the frame of the report's page, which hands the formula to the report.
void OpenChooser(CGridReportAnalysisBase* grid, int code, LPCSTR title) {
  FormulaPluginRequest request;
  request.code = (WORD)code;
  request.title = title;
  request.owner = PageFrameOf(grid);
  Host<CFormulaPluginHost>().OpenFormulaPlugin(request);
}

void FillJobStocks(const CPtrArray& range) { FillCalcStockSetOf(&range); }

// The snapshot record the grid keeps is the member record the sector functions read.
static_assert(sizeof(QuoteSnapshotRecord) >= sizeof(SectorMemberQuote));
static_assert(offsetof(QuoteSnapshotRecord, open) == offsetof(SectorMemberQuote, previousClose));
static_assert(offsetof(QuoteSnapshotRecord, latest) == offsetof(SectorMemberQuote, lastPrice));
static_assert(offsetof(QuoteSnapshotRecord, volume) == offsetof(SectorMemberQuote, volume));
static_assert(offsetof(QuoteSnapshotRecord, amount) == offsetof(SectorMemberQuote, amount));

// The sector job's task and input, kept until the next sector run: the job reads them while it runs.
struct SectorJobSlot {
  CalcTask task{};
  SectorReportInput input;
  CMapStringToPtr quotes;
};
SectorJobSlot& SectorJob() {
  static SectorJobSlot* slot = new SectorJobSlot;
  return *slot;
}

}  // namespace

const CalcTask* PrepareSectorReportTask(const CalcTask* task) {
  if (task == nullptr || !(task->flags & CALC_FLAG_SECTOR_REPORT) || task->columnPair == nullptr) return task;
  const auto* from = static_cast<const BlockReportJobInput*>(task->columnPair[0]);
  if (from == nullptr || from->sectors == nullptr || from->quotes == nullptr) return nullptr;
  // A sector run still going reads the slot: it is asked to stop first, and refilled only when idle.
  if (GetCalcState() != CALC_IDLE) StopFormulaCalc();
  if (GetCalcState() != CALC_IDLE) return nullptr;
  SectorJobSlot& slot = SectorJob();
  slot.input.columns.clear();
  // The formula library knows its functions by their upper-case names ("BK_Vol" is BK_VOL).
  for (int c = 0; c < from->columnCount; ++c) {
    CString function(from->columns[c].formula);
    function.MakeUpper();
    slot.input.columns.push_back({from->columns[c].id, from->columns[c].caption, function});
  }
  slot.input.sectors.clear();
  slot.input.sectors.reserve(from->sectors->size());
  for (const auto& sector : *from->sectors) {
    SectorReportSector row;
    row.key = sector->key;
    row.members.reserve(sector->members.size());
    for (const CodeInfo& code : sector->members)
      row.members.emplace_back(code.szCode, (int)strnlen(code.szCode, sizeof code.szCode));
    slot.input.sectors.push_back(std::move(row));
  }
  slot.quotes.RemoveAll();
  slot.quotes.InitHashTable(std::max<UINT>(17, (UINT)from->quotes->size() * 5 / 4 | 1));
  for (const auto& [code, record] : *from->quotes) slot.quotes.SetAt(code, const_cast<QuoteSnapshotRecord*>(&record));
  slot.input.quotes = &slot.quotes;
  slot.task = *task;
  SetSectorReportInput(slot.task, &slot.input);
  return &slot.task;
}

namespace {

// "时间股票设置": the report's dates and scope; TRUE when OK changed them.
BOOL ChooseReportDates(CGridReportAnalysisBase* grid) {
  if (!grid || !::IsWindow(grid->m_hWnd)) return FALSE;
  CDlgSelDatetime dialog(grid, grid->GetTask(), &grid->GetRangeItems());
  return dialog.DoModal() == IDOK;
}

}  // namespace

void BindAnalysisReports() {
  auto& hooks = CGridReportAnalysisBase::GetHooks();
  hooks.activeFrame = PageFrameOf;
  hooks.progress = AnalysisProgress;
  hooks.clearProgress = [] { SelectionProgressWindow() = nullptr; };
  hooks.titleText = ShowTitleText;
  hooks.openChooser = OpenChooser;
  hooks.chooseDates = ChooseReportDates;
  hooks.selectionTotal = GetCalcStockCount;
  hooks.fillJobStocks = FillJobStocks;
}

}  // namespace terminal
