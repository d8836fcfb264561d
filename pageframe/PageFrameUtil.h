#pragma once
// Small helpers the page frame's sources share: the kind of the windows of folders built after
// this one, and its run-log entries. The registered messages it serves come with it.
#include "globals/Messages.h"
#include "mfc/Afx.h"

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
