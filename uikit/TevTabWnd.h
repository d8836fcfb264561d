#pragma once
// A strip of tabs, each owning one page window that the strip shows, hides and sizes: a 3-D style
// (tabs above or below, shrinking with "..." and tooltips when they do not fit) and a flat,
// worksheet-like style (trapezoid tabs at the bottom, scrolled by a small scroll bar, optionally
// beside the active page's horizontal scroll bar behind a splitter). The parent hears of
// activation, right clicks and scrolling through registered messages.
#include "mfc/Afx.h"
#include "uikit/SheetScrollBar.h"
#include "uikit/TevButton.h"

struct TEVTAB {
  CString label;  // as shown, possibly shortened
  CString text;   // in full
  int image = -1;
  CRect rect;
  CWnd* wnd = nullptr;  // destroyed with the tab
  int fullWidth = 0;
  DWORD tag = 0;
};

class CTevTabWnd : public CWnd {
  DECLARE_DYNCREATE(CTevTabWnd)
public:
  enum Style { kStyle3D = 0, kStyleFlat = 1, kStyleFlatSharedScroll = 2 };
  enum { kMoreButtonId = 1001 };

  CTevTabWnd();
  ~CTevTabWnd() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, BOOL tabsOnTop = FALSE, WORD options = 0);
  BOOL AddTab(CWnd* page, LPCSTR label, int image = -1);
  BOOL AddTab(CWnd* page, UINT labelId, int image = -1);
  BOOL RemoveTab(int index);
  void RemoveAllTabs();
  BOOL SetActiveTab(int index);
  int GetActiveTab() const { return m_nActiveTab; }
  int GetTabCount() const { return m_nTabs; }
  CWnd* GetActiveWnd() const;
  CWnd* GetTabWnd(int index) const;
  int GetTabIcon(int index) const;
  BOOL GetTabRect(int index, CRect& rect) const;
  BOOL GetTabLabel(int index, CString& text) const;
  void SetTabLabel(int index, LPCSTR text);
  void SetTabTag(int index, DWORD tag);
  int FindTabByTag(DWORD tag) const;
  BOOL SetImageList(UINT bitmapId, int imageWidth, COLORREF mask);
  CSheetScrollBar* GetSharedScrollBar(CWnd* window);
  virtual void OnHScroll(UINT code, UINT position, CScrollBar* scrollBar);
  const CRect& GetTabsRect() const { return m_rectTabs; }
  const CRect& GetPageRect() const { return m_rectPage; }
  int GetTabHeight() const { return m_nTabHeight; }
  int GetScrollOffset() const { return m_nOffset; }
  int GetSheetScrollWidth() const { return m_nSheetScrollWidth; }

  virtual COLORREF GetActiveTabColor() { return ::GetSysColor(COLOR_WINDOW); }
  virtual COLORREF GetActiveTabTextColor() { return ::GetSysColor(COLOR_WINDOWTEXT); }
  virtual COLORREF GetTabBorderColor() { return 0; }
  virtual COLORREF GetTabsBackColor() { return 0; }
  virtual COLORREF GetTabTextColor() { return ::GetSysColor(COLOR_BTNTEXT); }
  virtual void OnActivateTab(int, int) {}
  virtual void Draw3DTab(CDC* dc, TEVTAB* tab, BOOL active);
  virtual void DrawFlatTab(CDC* dc, TEVTAB* tab, BOOL active);
  virtual void OnMoreButton();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  static UINT ChangeActiveMessage();
  static UINT RightButtonUpMessage();
  static UINT HScrollMessage();
  // Shortens text with "..." to fit width; empty when not even the first character fits.
  static CString TruncateText(CDC* dc, const CString& text, int width);

protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnSize(UINT nType, int cx, int cy);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnRButtonUp(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnCancelMode();
  void OnSysColorChange();
  void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  void OnMoreButtonCommand();

  void RecalcLayout();
  void RecalcTabsLayout();
  void SetTabsHeight();
  void EnsureVisible();
  void UpdateScrollButtons();
  void DrawTabGlyph(CDC* dc, int x, int y, COLORREF colour, BOOL small);
  int TabFromPoint(CPoint point) const;
  void ActivateFromKeys(int index);
  void StopTracking();
  void DestroyTabs();
  CFont* TabFont();

  int m_bFlat;
  int m_bSharedScroll;
  int m_bTabsOnTop;
  CPtrArray m_tabs;
  int m_nTabs;
  int m_nActiveTab;
  int m_nScrollRight;
  CRect m_rectTabs;
  CRect m_rectPage;
  int m_nTabHeight;
  CImageList m_images;
  int m_cxImage, m_cyImage;
  CToolTipCtrl m_tooltip;
  CScrollBar m_tabScroll;
  CSheetScrollBar m_sheetScroll;
  int m_nOffset, m_nMaxOffset;
  int m_nTotalWidth;
  int m_nSheetScrollWidth;
  CRect m_rectSplitter;
  int m_bTracking;
  CFont m_font, m_boldFont;
  WORD m_wOptions;
  CTevButton m_moreButton;
  TEVTAB* Tab(int i) const { return (TEVTAB*)m_tabs[i]; }
};
