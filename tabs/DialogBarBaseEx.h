#pragma once
// The information tab bar of a page (bar 4097): docked at the bottom of the page frame, it hosts
// a split view of information pages in tabs ("信息地雷", "分类资料" and the web pages the profile
// section "InfoTabPage" lists), and follows the stock of the page's quote views.
#include "app/DlgToolBarBase.h"
#include "pageframe/InfoLinks.h"

class CTevSplitViewInfo;
class CQvChildFrame;
class CStockInfo;

class CDialogBarBaseEx : public CDlgToolBarBase, public CInfoTabBarLink {
  DECLARE_DYNAMIC(CDialogBarBaseEx)
 public:
  CDialogBarBaseEx();

  // The page's bar, made in the frame and kept in its bar table when missing; null on failure.
  static CDialogBarBaseEx* CreateForFrame(CQvChildFrame* frame);

  CTevSplitViewInfo* GetContentView() const { return m_pContent; }

  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL PaintBackground(CDC* dc) override;
  void DestroyChild() override;
  void LayoutChild() override;
  HCURSOR GetEdge(CRect& rect, int width, int mode) override;
  void GetOpenSize(CSize& size) override { size = CSize(200, 200); }

  // A quote view of the page changed its stock.
  void FollowStock(CStockInfo* stock) override;
  // Opened again, the page shown asks for what its stock has now.
  void SetOpen(int mode) override;

 protected:
  DECLARE_MESSAGE_MAP()
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  // The tabs of the bar: the two information pages, then the profile's web pages.
  void CreateInfoTabs();
  CViewCutPage* AddInfoTab(LPCSTR caption, DWORD id, int image, BOOL activate, const CodeInfo* code);
  // The shown page asks again for its stock's information, while the bar is open.
  void RefreshShownPage();

  CTevSplitViewInfo* m_pContent = nullptr;
};

// Binds the page bars of this layer (the information tab bar) for the page frames.
void BindTabsPageBars();
