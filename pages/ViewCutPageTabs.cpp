// The tab lists of a page view: filled from a list of names, a menu resource or the common
// indicators, and the item of a chosen tab acted on.
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/MainDataObject.h"
#include "formula/Expression.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "market/ClassTables.h"
#include "market/Packets.h"
#include "pages/PageFrameLink.h"
#include "pages/PageMenus.h"
#include "pages/TabList.h"
#include "pages/TitleStrip.h"
#include "pages/ViewCutPage.h"

namespace {

constexpr UINT kMoreIndicators = 29862;  // 指标 chooser of the page frame
constexpr UINT kOnlineF10 = 28696;       // 网上F10: offered while the information service is there

// The item's own data is its place in the list; the strip keeps only that.
void* ItemData(size_t index) { return reinterpret_cast<void*>((INT_PTR)index + 1); }

}  // namespace

CTabList::~CTabList() { Clear(); }

void CTabList::Clear() {
  if (strip) strip->Destroy();
  strip = nullptr;
  items.clear();
}

int CViewCutPage::AddTabItem(LPCSTR text, int id, int kind, BOOL select, DWORD style, CTabList* list) {
  if (!list || !list->strip) return 0;
  TabListItem item;
  item.id = id;
  item.kind = kind;
  item.style = style;
  item.text = text ? text : "";
  list->items.push_back(item);
  const int index = list->strip->InsertItem(item.text, ItemData(list->items.size() - 1));
  if (select && index >= 0) list->strip->SetCurSel(index, FALSE);
  return 1;
}

int CViewCutPage::FillTabFromNames(LPCSTR names, CTabList* list) {
  CStringArray parts;
  const char separator[2] = {kTabListSeparator, 0};
  SplitString(names ? names : "", separator, parts);
  if (parts.GetSize() == 0) return -1;
  AddTabItem(parts[0], 0, TABITEM_HEADING, FALSE, TABSTYLE_PLAIN | TABSTYLE_HEADING, list);
  for (INT_PTR i = 1; i < parts.GetSize(); ++i) {
    if (parts[i].IsEmpty()) continue;
    // "名^" is an indicator with a menu of its own.
    const DWORD style = parts[i].Find('^', 1) > 0 ? TABSTYLE_MENU : TABSTYLE_PLAIN;
    AddTabItem(parts[i], (int)i, TABITEM_INDICATOR, FALSE, style, list);
  }
  return 1;
}

int CViewCutPage::FillTabFromMenu(UINT menuId, CTabList* list) {
  RegisterPageMenus();
  CMenu menu;
  if (!menu.LoadMenu(menuId)) return 255;
  // The tab menus hold one popup: its items are the tabs.
  CMenu* items = menu.GetMenuItemCount() == 1 && menu.GetSubMenu(0) ? menu.GetSubMenu(0) : &menu;
  BOOL any = FALSE;
  for (int i = 0; i < (int)items->GetMenuItemCount(); ++i) {
    CString text;
    items->GetMenuString(i, text, MF_BYPOSITION);
    if (text.IsEmpty()) continue;
    any = TRUE;
    const UINT id = items->GetMenuItemID(i);
    if (id == kOnlineF10 && !IsClassConnected(COMM_CLASS_INFO)) continue;
    switch ((int)(SHORT)id) {
      case -3: AddTabItem(text, 0, TABITEM_INDICATOR, FALSE, TABSTYLE_PLAIN, list); break;
      case -4: AddTabItem(text, 0, TABITEM_GROUP, FALSE, TABSTYLE_PLAIN, list); break;
      case -5: AddTabItem(text, 0, TABITEM_GROUP_PLAIN, FALSE, TABSTYLE_PLAIN, list); break;
      default: AddTabItem(text, (int)id, TABITEM_COMMAND, FALSE, TABSTYLE_PLAIN, list); break;
    }
  }
  return any ? 1 : 0;
}

int CViewCutPage::FillTabFromFormulas(const CStringArray& names, CTabList* list) {
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    AddTabItem(names[i], (int)i, TABITEM_INDICATOR, FALSE, TABSTYLE_PLAIN, list);
  AddTabItem("其他指标...", kMoreIndicators, TABITEM_COMMAND, FALSE, TABSTYLE_PLAIN, list);
  return names.GetSize() ? 1 : 0;
}

int CViewCutPage::OnTabItemClicked(int index, int code, CTabList* list) {
  // Only a chosen tab acts; clicks, double clicks and right clicks leave the page as it is.
  if (!list || !list->strip || index < 0 || code != STRIP_CHOSEN) return 0;
  const INT_PTR data = reinterpret_cast<INT_PTR>(list->strip->GetItemData(index));
  if (data <= 0 || data > (INT_PTR)list->items.size()) return 0;
  const TabListItem& item = list->items[(size_t)data - 1];
  CFrameWnd* frame = GetActivePageFrameWnd();
  if (!frame) return 0;
  switch (item.kind) {
    case TABITEM_INDICATOR: {
      // The indicator of the name takes the place of the chart's chosen one, as a named indicator
      // dropped on the page does.
      CString name = item.text;
      name.Remove('^');
      if (!FindFormula(name, FORMULA_KIND_TECH)) return 0;
      StockScope scope;
      scope.id = 0;
      scope.SetName(name);
      frame->SendMessage(g_nMsgCompileDragData, 0x1003, (LPARAM)&scope);
      return 1;
    }
    case TABITEM_COMMAND:
      frame->SendMessage(WM_COMMAND, (WPARAM)item.id, 0);
      return 1;
    default:
      return 0;
  }
}
