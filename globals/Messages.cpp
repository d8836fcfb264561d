/*
 * Registers the program's named window messages during static initialisation and lists them in a
 * table. Windows gives an equal name the same id in every process of the session, so the strings
 * are what must agree between sender and receiver. The variables hold the ids for sending and
 * comparing, while GetRegisteredMessageNames hands out kNames, whose rows point back at those
 * variables.
 */
#include "globals/Messages.h"

#include "win32/WinUser.h"

// One shared variable per name: every registration of a name yields the same id, so a copy per
// source file would add nothing but start-up work.
const UINT g_nMsgTevCommData = RegisterWindowMessageA("TEV Comm Data");
// The ids are known only at run time, so they cannot be case labels of a switch; a handler has to
// compare against the variable.
const UINT g_nMsgCompileData = RegisterWindowMessageA("Compile Data");
const UINT g_nMsgCompileUpdateData = RegisterWindowMessageA("Compile Update Data");
const UINT g_nMsgCompileDragData = RegisterWindowMessageA("Compile Drag Data");
const UINT g_nMsgGetTevMain = RegisterWindowMessageA("TEV_GET_TEVMAIN");
const UINT g_nMsgDownloadData = RegisterWindowMessageA("TEV_DOWNLOADDATA_MSG");
// The whole string is the key: this name and the one above share a beginning but are registered as
// two separate messages.
const UINT g_nMsgDownloadDataOther = RegisterWindowMessageA("TEV_DOWNLOADDATA_Other_MSG");
const UINT g_nMsgDownloadQv = RegisterWindowMessageA("DOWNLOAD_QV_MESSAGE");
const UINT g_nMsgZiXunDataRequest = RegisterWindowMessageA("TEV_ZiXun_Data_Request");
const UINT g_nMsgInfoModuleOperate = RegisterWindowMessageA("Info Module Operate Message");
const UINT g_nMsgHtmlClickUrl = RegisterWindowMessageA("HTML_MSG_CLICKURL");
const UINT g_nMsgOnTitleChange = RegisterWindowMessageA("OnTitleChange");
const UINT g_nMsgAllMenu = RegisterWindowMessageA("TEV_ALL_MENU_MSG");
const UINT g_nMsgParent = RegisterWindowMessageA("TEV_PARENT_MSG");
const UINT g_nMsgOpenDetailReport = RegisterWindowMessageA("TEV_OPEN_DETAIL_REPORT");
const UINT g_nMsgPakHqjyData = RegisterWindowMessageA("TEV PAK HqjyData");
const UINT g_nMsgPrintOnPrint = RegisterWindowMessageA("TEV PRINT ONPRINT");
const UINT g_nMsgKormapx = RegisterWindowMessageA("KORMAPX");
const UINT g_nMsgOpenDataTip = RegisterWindowMessageA("Open DataTip");
const UINT g_nMsgChangeActiveTab = RegisterWindowMessageA("TEVM_ONCHANGE_ACTIVE_TAB");
const UINT g_nMsgRButtonUpActiveTab = RegisterWindowMessageA("TEVM_ONRBUP_ACTIVE_TAB");
const UINT g_nMsgTabHScroll = RegisterWindowMessageA("TEVM_ON_HSCROLL");
const UINT g_nMsgStatusBarMsgWndParent = RegisterWindowMessageA("CQvStatusBarMsgWnd_Send_Parent");
const UINT g_nMsgMenuSelect = RegisterWindowMessageA("QV_MENU_SELECT_MSG");
// The name is plain text and is not evaluated: the id is whatever Windows assigns, in the range
// 0xC000 to 0xFFFF, and not the number WM_USER + 6.
const UINT g_nMsgUserSix = RegisterWindowMessageA("WM_USER+6");
const UINT g_nMsgDllNotify = RegisterWindowMessageA("DLL MSG NOTIFY");
const UINT g_nMsgWindowDataExchange = RegisterWindowMessageA("TEV WINDOW DATA EXCHANGE");
const UINT g_nMsgAllMsgData = RegisterWindowMessageA("TEV_ALL_MSG_DATA");
// Has no row in kNames, so GetRegisteredMessageNames does not report it.
const UINT g_nMsgTevInitData = RegisterWindowMessageA("TEV Init Data");

namespace {

// A row stores the variable's address, not its value, so a reader that follows it sees the id as
// it is at that moment. The name is written a second time here and must stay equal to the one the
// variable is registered with. The number is a record only: "TEV_ALL_MENU_MSG" carries 82, yet is
// registered once above.
const RegisteredMessageName kNames[] = {
    {"TEV Comm Data", 2, &g_nMsgTevCommData},
    {"Compile Data", 1, &g_nMsgCompileData},
    {"Compile Update Data", 1, &g_nMsgCompileUpdateData},
    {"Compile Drag Data", 1, &g_nMsgCompileDragData},
    {"TEV_GET_TEVMAIN", 1, &g_nMsgGetTevMain},
    {"TEV_DOWNLOADDATA_MSG", 1, &g_nMsgDownloadData},
    {"TEV_DOWNLOADDATA_Other_MSG", 1, &g_nMsgDownloadDataOther},
    {"DOWNLOAD_QV_MESSAGE", 2, &g_nMsgDownloadQv},
    {"TEV_ZiXun_Data_Request", 1, &g_nMsgZiXunDataRequest},
    {"Info Module Operate Message", 1, &g_nMsgInfoModuleOperate},
    {"HTML_MSG_CLICKURL", 1, &g_nMsgHtmlClickUrl},
    {"OnTitleChange", 1, &g_nMsgOnTitleChange},
    {"TEV_ALL_MENU_MSG", 82, &g_nMsgAllMenu},
    {"TEV_PARENT_MSG", 1, &g_nMsgParent},
    {"TEV_OPEN_DETAIL_REPORT", 1, &g_nMsgOpenDetailReport},
    {"TEV PAK HqjyData", 2, &g_nMsgPakHqjyData},
    {"TEV PRINT ONPRINT", 2, &g_nMsgPrintOnPrint},
    {"KORMAPX", 166, &g_nMsgKormapx},
    {"Open DataTip", 1, &g_nMsgOpenDataTip},
    {"TEVM_ONCHANGE_ACTIVE_TAB", 1, &g_nMsgChangeActiveTab},
    {"TEVM_ONRBUP_ACTIVE_TAB", 1, &g_nMsgRButtonUpActiveTab},
    {"TEVM_ON_HSCROLL", 1, &g_nMsgTabHScroll},
    {"CQvStatusBarMsgWnd_Send_Parent", 1, &g_nMsgStatusBarMsgWndParent},
    {"QV_MENU_SELECT_MSG", 1, &g_nMsgMenuSelect},
    {"WM_USER+6", 1, &g_nMsgUserSix},
    {"DLL MSG NOTIFY", 77, &g_nMsgDllNotify},
    {"TEV WINDOW DATA EXCHANGE", 1, &g_nMsgWindowDataExchange},
    {"TEV_ALL_MSG_DATA", 1, &g_nMsgAllMsgData},
};

}  // namespace

// The table is static, so the caller must not free it. Count may be null when the size is not
// wanted.
const RegisteredMessageName* GetRegisteredMessageNames(int* count) {
  if (count) *count = (int)(sizeof(kNames) / sizeof(kNames[0]));
  return kNames;
}
