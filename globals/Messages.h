#pragma once
// Registered window messages: the names are the protocol between the program's windows and the
// companion programs beside it. Every id is 0 until static initialisation has registered it.
#include "win32/WinDef.h"

// Requests to the frames, answers and connection events back.
extern const UINT g_nMsgTevCommData;              // "TEV Comm Data"
extern const UINT g_nMsgCompileData;              // "Compile Data"
extern const UINT g_nMsgCompileUpdateData;        // "Compile Update Data"
extern const UINT g_nMsgCompileDragData;          // "Compile Drag Data"
extern const UINT g_nMsgGetTevMain;               // "TEV_GET_TEVMAIN"
extern const UINT g_nMsgDownloadData;             // "TEV_DOWNLOADDATA_MSG"
extern const UINT g_nMsgDownloadDataOther;        // "TEV_DOWNLOADDATA_Other_MSG"
extern const UINT g_nMsgDownloadQv;               // "DOWNLOAD_QV_MESSAGE"
extern const UINT g_nMsgZiXunDataRequest;         // "TEV_ZiXun_Data_Request"
extern const UINT g_nMsgInfoModuleOperate;        // "Info Module Operate Message"
extern const UINT g_nMsgHtmlClickUrl;             // "HTML_MSG_CLICKURL"
extern const UINT g_nMsgOnTitleChange;            // "OnTitleChange"
extern const UINT g_nMsgAllMenu;                  // "TEV_ALL_MENU_MSG"
extern const UINT g_nMsgParent;                   // "TEV_PARENT_MSG"
extern const UINT g_nMsgOpenDetailReport;         // "TEV_OPEN_DETAIL_REPORT"
extern const UINT g_nMsgPakHqjyData;              // "TEV PAK HqjyData"
extern const UINT g_nMsgPrintOnPrint;             // "TEV PRINT ONPRINT"
extern const UINT g_nMsgKormapx;                  // "KORMAPX"
extern const UINT g_nMsgOpenDataTip;              // "Open DataTip"
extern const UINT g_nMsgChangeActiveTab;          // "TEVM_ONCHANGE_ACTIVE_TAB"
extern const UINT g_nMsgRButtonUpActiveTab;       // "TEVM_ONRBUP_ACTIVE_TAB"
extern const UINT g_nMsgTabHScroll;               // "TEVM_ON_HSCROLL"
extern const UINT g_nMsgStatusBarMsgWndParent;    // "CQvStatusBarMsgWnd_Send_Parent"
extern const UINT g_nMsgMenuSelect;               // "QV_MENU_SELECT_MSG"
// Handled here, sent by companion libraries and programs that register the same name.
extern const UINT g_nMsgUserSix;                  // "WM_USER+6"
extern const UINT g_nMsgDllNotify;                // "DLL MSG NOTIFY"
extern const UINT g_nMsgWindowDataExchange;       // "TEV WINDOW DATA EXCHANGE"
extern const UINT g_nMsgAllMsgData;               // "TEV_ALL_MSG_DATA"
// The page frame's own, outside the shared header's names below.
extern const UINT g_nMsgTevInitData;              // "TEV Init Data"

// One registered name: its literal, how many registrations the program makes of it (one per
// declaring source of the original headers) and the shared id variable.
struct RegisteredMessageName {
  LPCSTR name;
  int registrations;
  const UINT* id;
};
// Every name, in the order of registration.
const RegisteredMessageName* GetRegisteredMessageNames(int* count);
