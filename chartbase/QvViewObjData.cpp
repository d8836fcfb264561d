/*
 * Passes the chart host's calls on to functions installed at run time, and reads and paints the
 * chart background. SetChartDataLinks copies the whole link table and SetHideHistoryWindowHook
 * stores one more pointer; an entry that is not set makes its wrapper return 0 or null, or do
 * nothing. The data wrappers also need a non-null data object. The table and the hook are shared
 * by all hosts.
 */
#include "chartbase/QvViewObjData.h"

#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "market/StockFind.h"
#include "mfc/DC.h"

namespace {
void (*g_hideHistory)() = nullptr;
ChartDataLinks g_links;
}  // namespace

void SetChartDataLinks(const ChartDataLinks& links) { g_links = links; }

int DataRefresh(CMainDataObject* data, void* view, int value) {
  return data && g_links.refresh ? g_links.refresh(data, view, value) : 0;
}

int DataCollectScope(CMainDataObject* data, StockItemInfo* item, CPtrArray* list) {
  return data && g_links.collectScope ? g_links.collectScope(data, item, list) : 0;
}

CStockInfo* DataStepStock(CMainDataObject* data, LPCSTR code, WORD marketType, BOOL forward) {
  if (!data || !g_links.stepStock) return nullptr;
  return g_links.stepStock(data, code, marketType, forward);
}

CQvViewObj* GetDefaultChartHost() { return g_links.defaultHost ? g_links.defaultHost() : nullptr; }

void SetHideHistoryWindowHook(void (*hook)()) { g_hideHistory = hook; }

void HideHistoryWindowOfHost() {
  if (g_hideHistory) g_hideHistory();
}

COLORREF GetChartBackgroundColor() {
  const ColorSetting* item = GetPublicData()->GetColorItem(4);
  return item ? item->color : 0;
}

void DrawChartGradient(CDC* dc, RECT rect, int direction, float startColor, int endColor) {
  if (!dc || IsRectEmpty(&rect)) return;
  // Grey levels, from the integer colour at the first line to the float one at the last.
  int lines = direction == 0 ? rect.bottom - rect.top : rect.right - rect.left;
  for (int i = 0; i < lines; ++i) {
    // A single line would divide by zero, so it takes t = 0 and thus endColor. With startColor 0,
    // endColor 220 and five lines the levels are 220, 165, 110, 55, 0.
    double t = lines > 1 ? (double)i / (lines - 1) : 0.0;
    int level = (int)(endColor + (startColor - endColor) * t);
    level = level < 0 ? 0 : level > 255 ? 255 : level;
    COLORREF c = RGB(level, level, level);
    if (direction == 0)
      dc->FillSolidRect(rect.left, rect.top + i, rect.right - rect.left, 1, c);
    else
      dc->FillSolidRect(rect.left + i, rect.top, 1, rect.bottom - rect.top, c);
  }
}
