#include "join/ToolDialogServices.h"

#include "join/TerminalJoin.h"

#include "globals/Messages.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"
#include "tools/DlgBrokerList.h"
#include "tools/DlgFuturesCalc.h"
#include "tools/DlgUniteAnalysis.h"
#include "tools/LineDialogs.h"
#include "tools/ProfitLossCalcDlg.h"
#include "tools/WumQZReportDlg.h"
#include "uikit/SettingsListBox.h"

namespace terminal {

namespace {

BOOL IsShown(CWnd* window) { return window && ::IsWindow(window->m_hWnd) && window->IsWindowVisible(); }

}  // namespace

BOOL HasToolDialogCommand(UINT id) {
  switch (id) {
    case ID_BROKER_TRACKING:
    case ID_PROFIT_LOSS_CALCULATOR:
    case ID_FUTURES_CALCULATOR:
    case ID_JOINT_ANALYSIS:
    case ID_HK_OPTIONS:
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
    default:
      return FALSE;
  }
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
}

void BindToolDialogServices() {
  // The colour lists of the settings pages edit a colour item's pen here.
  GetSettingsListServices().editLineStyle = [](WORD id) -> BOOL { return EditColorLineStyle(id, AfxGetMainWnd()); };
}

}  // namespace terminal
