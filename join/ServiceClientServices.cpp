/*
 * Connects the information service to the terminal's bars and answers three page commands with its
 * windows. BindServiceClient fills two hooks of the shared bar services and then binds the pop-up,
 * so it has to run before the bars use those hooks. HasServiceDialogCommand and
 * RunServiceDialogCommand test the same three ids, and an id added to one belongs in the other
 * too.
 */
#include "join/ServiceClientServices.h"

#include "app/BarServices.h"
#include "info/service/DlgVRZiXunInfo.h"
#include "info/service/PakDlgSrvCondition.h"
#include "info/service/PakPrompList.h"
#include "info/service/PakStockYjbg.h"
#include "info/service/PakTip.h"
#include "info/service/ServiceHub.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"

namespace terminal {

void BindServiceClient() {
  BarServices& bars = GetBarServices();
  bars.showPromptList = [](CWnd* owner) { ShowPromptList(owner); };
  bars.infoServiceLogin = [](CString& user, CString& password) -> BOOL { return GetInfoServiceLogin(user, password); };
  BindPushedItemPopup();
}

void ShowServiceResearchReport(const void* request) {
  // The request arrives untyped and must point to a CPtrArray; null opens nothing.
  const auto* stocks = static_cast<const CPtrArray*>(request);
  if (stocks) ShowStockResearchReports(*stocks, 3);
}

BOOL HasServiceDialogCommand(UINT id) {
  return id == ID_SERVER_SCREENING || id == ID_INFO_PROVIDER_SETTINGS || id == ID_RESEARCH_SEARCH;
}

BOOL RunServiceDialogCommand(UINT id, CQvChildFrame* frame) {
  if (id == ID_SERVER_SCREENING) return PakDlgSrvCondition::Show(AfxGetMainWnd()) != nullptr;
  if (id == ID_RESEARCH_SEARCH) return ShowResearchReportSearch(AfxGetMainWnd()) != nullptr;
  if (id == ID_INFO_PROVIDER_SETTINGS) {
    CDlgVRZiXunInfo dialog(frame);
    dialog.SetMode(2);
    dialog.DoModal();
    return TRUE;
  }
  return FALSE;
}

}  // namespace terminal
