/*
 * Turns what the user hits on the strip into a page change followed by a stock update. A notice
 * comes as a registered message with a CoolTabNotify in lParam, and its code decides whether
 * wParam is a tab index or a CoolTabItem pointer. Right-button notices are led into the same
 * handler. The stock is handed on after the page is activated, because the receiver is looked up
 * as the active page.
 */
#include "tabs/TevSplitViewInfo.h"

#include "app/DlgToolBarBase.h"
#include "globals/Messages.h"
#include "pageframe/QvChildFrame.h"
#include "tabs/CoolTab.h"

namespace {

constexpr int kInfoTabListKey = 0x1000, kInfoBarMenuKey = 0x4000;

}  // namespace

IMPLEMENT_DYNCREATE(CTevSplitViewInfo, CQvSplitViewBase)

BEGIN_MESSAGE_MAP(CTevSplitViewInfo, CQvSplitViewBase)
  ON_REGISTERED_MESSAGE(g_nMsgChangeActiveTab, OnInfoTabChange)
  ON_REGISTERED_MESSAGE(g_nMsgRButtonUpActiveTab, OnInfoTabRButtonUp)
END_MESSAGE_MAP()

CViewCutPage* CTevSplitViewInfo::GetLinkedView() const {
  // A stored handle can outlast its window. FromHandlePermanent makes no temporary wrapper, so a
  // window without a lasting MFC object gives null.
  if (!m_hLinkedView || !::IsWindow(m_hLinkedView)) return nullptr;
  return DYNAMIC_DOWNCAST(CViewCutPage, CWnd::FromHandlePermanent(m_hLinkedView));
}

void CTevSplitViewInfo::SetLinkedView(CViewCutPage* view) { m_hLinkedView = view ? view->m_hWnd : nullptr; }

CTevCoolTab* CTevSplitViewInfo::CreateTabStrip() {
  // Asking again returns the same strip, so the two group items are added once.
  if (CTevCoolTab* strip = GetTabStrip()) return strip;
  CTevCoolTab* strip = CTevCoolTab::Create(this, COOLTAB_BOTTOM);
  if (!strip) return nullptr;
  strip->AddGroupTabs(kInfoTabListKey, nullptr);
  strip->AddGroupTabs(kInfoBarMenuKey, nullptr);
  m_pTabWindow = strip;
  strip->ShowWindow(TestStyle(TABVIEW_STRIP_SHOWN) ? SW_SHOWNA : SW_HIDE);
  return strip;
}

LRESULT CTevSplitViewInfo::OnInfoTabChange(WPARAM wParam, LPARAM lParam) {
  auto* notice = reinterpret_cast<CoolTabNotify*>(lParam);
  CTevCoolTab* strip = GetTabStrip();
  if (!notice || !strip) return 0;
  const int code = notice->code;
  if (code == COOLTAB_HOVER) return OnTabChange(wParam, lParam);
  // wParam is a pointer for these codes, so both are settled before the index cast below.
  if (code == COOLTAB_GROUP_CLICK || code == COOLTAB_GROUP_RCLICK) {
    auto* item = reinterpret_cast<CoolTabItem*>(wParam);
    if (!item) return 0;
    if (item->image == kInfoBarMenuKey) {
      if (auto* bar = dynamic_cast<CDlgToolBarBase*>(GetParent())) bar->ShowBarMenu();
      return 1;
    }
    if (item->image == kInfoTabListKey) {
      // The choice is one-based with 0 for none: 3 means the page at 2.
      const UINT chosen = strip->ChooseTabByMenu();
      if (chosen == 0 || !DYNAMIC_DOWNCAST(CView, GetPageAt((int)chosen - 1))) return 0;
      ActivatePageAt((int)chosen - 1);
      HandStockToActivePage();
      return 1;
    }
    return 0;
  }
  const int index = (int)wParam;
  if (index == -1) return 0;
  CoolTabItem* item = strip->GetItemPtr(index);
  auto* page = item ? DYNAMIC_DOWNCAST(CView, reinterpret_cast<CWnd*>(item->data)) : nullptr;
  if (!page) return 0;
  // A double click leaves the shown page as it is but still hands the stock on.
  if (code != COOLTAB_DBLCLK) ActivatePage(page);
  HandStockToActivePage();
  return 1;
}

LRESULT CTevSplitViewInfo::OnInfoTabRButtonUp(WPARAM wParam, LPARAM lParam) {
  auto* notice = reinterpret_cast<CoolTabNotify*>(lParam);
  if (notice && (int)wParam != notice->code) OnInfoTabChange(wParam, lParam);
  return 0;
}

void CTevSplitViewInfo::HandStockToActivePage() {
  auto* page = DYNAMIC_DOWNCAST(CViewCutPage, GetActivePage());
  if (!page || page == this) return;
  CStockInfo* stock = page->GetStock();
  if (!stock) return;
  // Only the code of this view's own item changes; it is set before the page gets the stock.
  StockItemInfo* own = GetItem();
  own->code = stock->m_code;
  // The text pointer the pages read as their value is not handed across pages: 0.
  page->SetTargetStock(stock, 0x10001, 0, nullptr);
}
