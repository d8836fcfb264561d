#include "join/ToolDialogServices.h"

#include "join/TerminalJoin.h"

#include "app/BarServices.h"
#include "chartbase/MainDataObject.h"
#include "globals/Messages.h"
#include "pageframe/HostRoles.h"
#include "pages/ViewCutPage.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"
#include "tools/DlgBrokerList.h"
#include "tools/DlgFuturesCalc.h"
#include "tools/DlgUniteAnalysis.h"
#include "chartbase/FigureActions.h"
#include "tools/GannParamDialogs.h"
#include "tools/MassDataDlg.h"
#include "tools/LineDialogs.h"
#include "tools/ProfitLossCalcDlg.h"
#include "tools/WumQZReportDlg.h"
#include "uikit/SettingsListBox.h"

namespace terminal {

namespace {

BOOL IsShown(CWnd* window) { return window && ::IsWindow(window->m_hWnd) && window->IsWindowVisible(); }

// The one large-order window of the program; it clears this when it goes.
CTevBaseDialog* g_massDataWindow = nullptr;

}  // namespace

BOOL HasToolDialogCommand(UINT id) {
  switch (id) {
    case ID_BROKER_TRACKING:
    case ID_PROFIT_LOSS_CALCULATOR:
    case ID_FUTURES_CALCULATOR:
    case ID_JOINT_ANALYSIS:
    case ID_HK_OPTIONS:
    case ID_MASS_DATA_WINDOW:
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL RunToolDialogCommand(UINT id, CQvChildFrame* frame) {
  switch (id) {
    case ID_BROKER_TRACKING:
      return ShowBrokerListDialog(frame) != nullptr;
    case ID_PROFIT_LOSS_CALCULATOR:
      RunProfitLossCalculator(nullptr);
      return TRUE;
    case ID_FUTURES_CALCULATOR:
      RunFuturesCalculator(nullptr);
      return TRUE;
    case ID_JOINT_ANALYSIS:
      return ShowUniteAnalysisDialog(frame) != nullptr;
    case ID_HK_OPTIONS:
      return ShowHKOptionsDialog(frame) != nullptr;
    case ID_MASS_DATA_WINDOW:
      return ShowMassDataWindow(frame ? frame->GetCutPageView() : nullptr, &g_massDataWindow) != nullptr;
    default:
      return FALSE;
  }
}

BOOL RunToolFigureDialog(UINT id, void* object, CView* view, INT_PTR* answer) {
  INT_PTR result = 0;
  switch (id) {
    case ID_MASS_DATA_WINDOW:
      result = ShowMassDataWindow(view, &g_massDataWindow) != nullptr;
      break;
    case FIGURE_PARAM_GANN_SQUARE:
      result = RunGannSquareDialog(view ? view->m_hWnd : nullptr, static_cast<GannSquareParam*>(object));
      break;
    case FIGURE_PARAM_GANN_HEXAGON:
      result = RunGannHexagonDialog(view ? view->m_hWnd : nullptr, static_cast<GannHexagonParam*>(object));
      break;
    default:
      return FALSE;
  }
  if (answer) *answer = result;
  return TRUE;
}

int ShowBrokerSeatDialog(CWnd* frame, const char* seat) { return ShowBrokerSeat(frame, seat); }

void DispatchToToolDialogs(CommNotice* notice, WPARAM flag) {
  if (CDlgUniteAnalysis* unite = GetUniteAnalysisDialog(); IsShown(unite)) unite->OnCommData(flag, (LPARAM)notice);
  if (CDlgBrokerList* brokers = GetBrokerListDialog(nullptr, FALSE); IsShown(brokers))
    brokers->OnCommData(flag, (LPARAM)notice);
}

void DestroyToolDialogs() {
  if (CWumQZReportDlg* options = GetHKOptionsDialog()) options->DestroyWindow();
  DestroyUniteAnalysisDialog();
  if (CDlgBrokerList* brokers = GetBrokerListDialog(nullptr, FALSE)) brokers->DestroyWindow();
  if (g_massDataWindow && ::IsWindow(g_massDataWindow->m_hWnd)) g_massDataWindow->DestroyWindow();
}

void BindToolDialogServices() {
  // The colour lists of the settings pages edit a colour item's pen here.
  GetSettingsListServices().editLineStyle = [](WORD id) -> BOOL { return EditColorLineStyle(id, AfxGetMainWnd()); };
  // What the order bar's business container asks of the program.
  BarServices& bars = GetBarServices();
  // The keyboard wizard below the bar, opened empty (no key was typed); its choice comes back
  // to the bar as "Compile Drag Data".
  bars.openKeyboardWizard = [](CWnd* owner, const CodeInfo*, CPoint) {
    if (!owner || !::IsWindow(owner->m_hWnd)) return;
    RECT rect;
    owner->GetWindowRect(&rect);
    Host<CMainWindowHost>().OpenKeyboardWizard(CString(), rect, 0x0C, owner->m_hWnd);
  };
  // A stock shown on the page in front, as its code typed there would.
  bars.showStockInPage = [](CWnd* frame, CStockInfo* stock) {
    auto* page = DYNAMIC_DOWNCAST(CQvChildFrame, frame);
    auto* view = page ? DYNAMIC_DOWNCAST(CViewCutPage, page->GetCutPageView()) : nullptr;
    if (!view || !stock) return;
    view->SetStockFromCodeDefault(30013);
    Host<CPageRegistryHost>().ShowStockOnView(view, stock);
  };
  // The page data's own requests join the bar's batch for its stocks.
  bars.collectMainDataRequests = [](CPtrArray* stocks, int serial, CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
    if (CMainDataObject* data = GetMainDataObject(nullptr))
      data->CollectRequests(stocks, (void*)(INT_PTR)serial, packets, lengths);
  };
}

}  // namespace terminal
