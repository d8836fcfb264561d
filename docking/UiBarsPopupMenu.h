#pragma once
// The context menu of a frame's bars: the application gets the first say, then every listed bar
// adds its show/hide command, toolbars and resizable bars in two groups.
#include "mfc/Afx.h"

class CUiPopupMenuWnd;

// Fills a popup made for its owner window; the caller tracks it when it holds items.
bool FillBarsPopupMenu(CFrameWnd* pFrame, CUiPopupMenuWnd* pPopup, int nEventKind, CControlBar* pBarEventSource,
                       UINT nMsg, void* pEventParam = nullptr);
