#pragma once
// Small helpers the page frame's sources share: the registered messages it serves and sends, the
// kind of the windows of folders built after this one, and its run-log entries.
#include "mfc/Afx.h"

struct PageFrameMessages {
  static const UINT commData;        // "TEV Comm Data"
  static const UINT initData;        // "TEV Init Data"
  static const UINT getTevMain;      // "TEV_GET_TEVMAIN"
  static const UINT compileData;     // "Compile Data"
  static const UINT compileUpdate;   // "Compile Update Data"
  static const UINT compileDrag;     // "Compile Drag Data"
  static const UINT downloadQv;      // "DOWNLOAD_QV_MESSAGE"
  static const UINT downloadData;    // "TEV_DOWNLOADDATA_MSG"
  static const UINT downloadOther;   // "TEV_DOWNLOADDATA_Other_MSG"
  static const UINT statusBarParent; // "CQvStatusBarMsgWnd_Send_Parent"
  static const UINT windowExchange;  // "TEV WINDOW DATA EXCHANGE"
  static const UINT infoRequest;     // "TEV_ZiXun_Data_Request"
  static const UINT menuSelect;      // "QV_MENU_SELECT_MSG"
  static const UINT parentMsg;       // "TEV_PARENT_MSG"
  static const UINT allMenu;         // "TEV_ALL_MENU_MSG"
  static const UINT allMsgData;      // "TEV_ALL_MSG_DATA"
};

enum class PageViewKind;
// What a window of the layers above says it is (PageViewKind::Other for windows that do not say).
PageViewKind ViewKindOf(const CObject* window);
BOOL IsViewKind(const CObject* window, PageViewKind kind);
// True for the page view and every view built on it.
BOOL IsCutPageView(const CObject* window);
// The page layer's error line in the run log: module "Corvanex", the source and the line.
void WritePageFrameError(LPCSTR source, int line, LPCSTR description);
// A market type of the domestic class (0x1000-0x1FFF) that is no index: such stocks have
// finance data and a "right information" page.
BOOL IsDomesticStockMarket(WORD marketType);
