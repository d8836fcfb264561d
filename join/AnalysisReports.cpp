// What the analysis reports (indicator ranking, selection results) need of the terminal: the page
// frame that runs their jobs, the formula chooser, the title bar of their page, the progress window
// of the running job and the job module's stock set.
#include "grid/reports/GridAnalysis.h"
#include "jobs/calc/FormulaCalc.h"
#include "join/TerminalJoin.h"
#include "pageframe/FrameServices.h"
#include "pageframe/HostRoles.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "pages/SuperTitle.h"
#include "pages/ViewFamily.h"

namespace terminal {

namespace {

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
  if (bar && ::IsWindow(bar->m_hWnd)) bar->SetItemText((UINT)id, text);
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

}  // namespace

void BindAnalysisReports() {
  auto& hooks = CGridReportAnalysisBase::GetHooks();
  hooks.activeFrame = PageFrameOf;
  hooks.progress = AnalysisProgress;
  hooks.clearProgress = [] { SelectionProgressWindow() = nullptr; };
  hooks.titleText = ShowTitleText;
  hooks.openChooser = OpenChooser;
  hooks.selectionTotal = GetCalcStockCount;
  hooks.fillJobStocks = FillJobStocks;
}

}  // namespace terminal
