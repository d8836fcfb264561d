#pragma once
// The pure parts of the page view's hotkey actions: stepping through the index pages, cycling the
// index sub-pages of a market, switching a target between intraday and technical pages, and the
// settings key and code text of the F10 company information.
#include "mfc/Afx.h"

struct StockItemInfo;
struct CodeInfo;

// Page Down (forward) and Page Up over the index pages 16-34 (18, 21, 23, 27, 30, 32 are
// skipped; the ends wrap). -1 for a type outside 16-34.
int StepIndexPageType(int type, BOOL forward);
// The "/" (forward) and "*" cycle over the index sub-pages of the market (17, 18, 21, 22, 23 for
// 0x11xx; 26, 27, 30, 31, 32 for 0x12xx); -1 when the type is not in the market's list.
int CycleIndexPageType(int type, WORD marketType, BOOL forward);
// F5 in place: intraday pages become technical pages and back. `currentCategory` is the page
// type of the current stock's code (for an index target); 0 when the type does not switch.
int SwitchTrendAndTechnical(StockItemInfo* target, int currentCategory, BOOL ownBox);
// F7 (forward FALSE) and F8 on a page that is no K-line page: the target becomes the technical
// page (105) of the code, the intraday chart's at one- or five-minute bars, others' at day bars.
void SetTechnicalTargetForKey(StockItemInfo* target, const CodeInfo* code, BOOL forward, BOOL ownBox);
// The F10 settings key ("1000-F10" for a domestic stock) and the code text: a future's product
// letters, any other stock's code.
CString F10SettingsKey(WORD marketType);
CString F10CodeText(const CodeInfo& code);
