#pragma once
// What the chart host asks of the page frame's data object and of the display settings, in one
// place: the refresh after a page switch, the stocks of a scope, the next and previous stock, the
// history window, and the colours of the chart background.
#include "mfc/Afx.h"
#include "mfc/Collections.h"

class CDC;
class CMainDataObject;
class CQvViewObj;
class CStockInfo;
struct StockItemInfo;

// The data object's operations the host calls. The data object's own library installs them; until
// it does, a host behaves as one without a data object behind it.
struct ChartDataLinks {
  int (*refresh)(CMainDataObject* data, void* view, int value) = nullptr;
  int (*collectScope)(CMainDataObject* data, StockItemInfo* item, CPtrArray* list) = nullptr;
  CStockInfo* (*stepStock)(CMainDataObject* data, LPCSTR code, WORD marketType, BOOL forward) = nullptr;
  CQvViewObj* (*defaultHost)() = nullptr;
};
void SetChartDataLinks(const ChartDataLinks& links);

int DataRefresh(CMainDataObject* data, void* view, int value);
// Fills the list with the stocks of the item's scope; their number.
int DataCollectScope(CMainDataObject* data, StockItemInfo* item, CPtrArray* list);
// The next (forward) or previous stock of the same category, cyclic; null when none.
CStockInfo* DataStepStock(CMainDataObject* data, LPCSTR code, WORD marketType, BOOL forward);
// Hides the history window when it shows; the page frame installs how.
void HideHistoryWindowOfHost();
void SetHideHistoryWindowHook(void (*hook)());
// The background colour item of the display settings.
COLORREF GetChartBackgroundColor();
// The gradient of the chart background, from the integer colour (first line) to the float one.
void DrawChartGradient(CDC* dc, RECT rect, int direction, float startColor, int endColor);
