#include "pageframe/PageFrameUtil.h"

#include "chartbase/QvViewObj.h"
#include "foundation/RunLog.h"
#include "pageframe/PageFrameLinks.h"

const UINT PageFrameMessages::commData = RegisterWindowMessage("TEV Comm Data");
const UINT PageFrameMessages::initData = RegisterWindowMessage("TEV Init Data");
const UINT PageFrameMessages::getTevMain = RegisterWindowMessage("TEV_GET_TEVMAIN");
const UINT PageFrameMessages::compileData = RegisterWindowMessage("Compile Data");
const UINT PageFrameMessages::compileUpdate = RegisterWindowMessage("Compile Update Data");
const UINT PageFrameMessages::compileDrag = RegisterWindowMessage("Compile Drag Data");
const UINT PageFrameMessages::downloadQv = RegisterWindowMessage("DOWNLOAD_QV_MESSAGE");
const UINT PageFrameMessages::downloadData = RegisterWindowMessage("TEV_DOWNLOADDATA_MSG");
const UINT PageFrameMessages::downloadOther = RegisterWindowMessage("TEV_DOWNLOADDATA_Other_MSG");
const UINT PageFrameMessages::statusBarParent = RegisterWindowMessage("CQvStatusBarMsgWnd_Send_Parent");
const UINT PageFrameMessages::windowExchange = RegisterWindowMessage("TEV WINDOW DATA EXCHANGE");
const UINT PageFrameMessages::infoRequest = RegisterWindowMessage("TEV_ZiXun_Data_Request");
const UINT PageFrameMessages::menuSelect = RegisterWindowMessage("QV_MENU_SELECT_MSG");
const UINT PageFrameMessages::parentMsg = RegisterWindowMessage("TEV_PARENT_MSG");
const UINT PageFrameMessages::allMenu = RegisterWindowMessage("TEV_ALL_MENU_MSG");
const UINT PageFrameMessages::allMsgData = RegisterWindowMessage("TEV_ALL_MSG_DATA");

PageViewKind ViewKindOf(const CObject* window) {
  const CViewKindLink* link = dynamic_cast<const CViewKindLink*>(window);
  return link ? link->GetViewKind() : PageViewKind::Other;
}

BOOL IsViewKind(const CObject* window, PageViewKind kind) { return window && ViewKindOf(window) == kind; }

BOOL IsCutPageView(const CObject* window) {
  const CViewKindLink* link = dynamic_cast<const CViewKindLink*>(window);
  return link && link->IsCutPageView();
}

void WritePageFrameError(LPCSTR source, int line, LPCSTR description) {
  WriteErrorReport("Corvanex", source, line, description);
}

BOOL IsDomesticStockMarket(WORD marketType) {
  return marketType >= 0x1000 && marketType <= 0x1FFF && !IsDomesticIndexType(marketType);
}
