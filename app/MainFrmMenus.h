#pragma once
// Building and filtering of the main menu, and the market-class variants of menu resources.
#include "mfc/Afx.h"

class CMainFrame;

CString GetFilterMenuCfgPath();
// base + 1 for class 0x1000, + 2 for 0x2000, + 3 for 0x4000 and 0x5000, + 5 for 0x8000; -1 for
// any other class. Class -1 is the active page's. (The page frame has its own GetMarketVariantId
// for the page menus.)
int MainMenuVariantId(int baseId, int marketClass);
int ApplyMainMenuFilter(CMainFrame* frame);
int ApplyMarketMenuFilter();
int ApplyToolBarFilter(CMainFrame* frame);
// The generated entries in place of the placeholders of the popup being opened; the item index
// follows the lines inserted before it.
int BuildMainMenuAdditions(HMENU popup, UINT* itemIndex, const CString& infoTreeFile);
int BuildSystemInfoMenus(HMENU popup, UINT* itemIndex, const CString& infoTreeFile);
