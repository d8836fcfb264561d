#pragma once
// The content of the information tab bar: a split view without unit menu or unit commands whose
// strip carries the tab list ("^") and the bar's operation item ("操"). A tab chosen makes the page
// it shows follow the stock of the chart page the bar belongs to.
#include "tabs/QvSplitViewBase.h"

class CTevSplitViewInfo : public CQvSplitViewBase {
  DECLARE_DYNCREATE(CTevSplitViewInfo)
 public:
  // The chart view of the page the bar belongs to; null once that view is gone.
  CViewCutPage* GetLinkedView() const;
  void SetLinkedView(CViewCutPage* view);

  void OnSplitCommand(UINT, int, int) override {}
  void ShowContentMenu(CPoint) override {}
  void OnContextMenuView(CWnd*, CPoint) override {}
  void OnRButtonUp(UINT, CPoint) override {}
  CTevCoolTab* CreateTabStrip() override;

  LRESULT OnInfoTabChange(WPARAM wParam, LPARAM lParam);
  LRESULT OnInfoTabRButtonUp(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()
  // The shown page takes its own stock again, with the linked page's value.
  void HandStockToActivePage();

  // Kept by window: the page may replace its chart view while the bar lives on.
  HWND m_hLinkedView = nullptr;
};
