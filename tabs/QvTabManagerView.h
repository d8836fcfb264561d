#pragma once
// A page view that hosts other page views as hidden child windows and shows one at a time,
// chosen through its own tab strip. Base of the split-view units and of the browser view.
#include "pages/ViewCutPage.h"

class CTevCoolTab;
struct CoolTabItem;
class CStockInfo;

// Page-style bits of the tab-hosting views (beside the host bits of the page view).
enum : int {
  TABVIEW_TABS_TOP = 0x8,
  TABVIEW_STRIP_SHOWN = 0x10,
  TABVIEW_CODE_LINKAGE = 0x8000,
};

// The message a tab-hosting view sends itself when its last page went (wParam 0, lParam 0).
constexpr UINT WM_TABVIEW_LAST_PAGE_CLOSED = WM_USER + 20;

class CQvTabManagerView : public CViewCutPage {
  DECLARE_DYNCREATE(CQvTabManagerView)
 public:
  CQvTabManagerView();
  ~CQvTabManagerView() override;
  PageViewKind GetViewKind() const override { return PageViewKind::TabManager; }

  CView* GetActivePage() const { return m_pActivePage; }
  int GetActiveIndex() const { return m_nActiveIndex; }
  int GetPageCount() const { return (int)m_pages.GetSize(); }
  CWnd* GetPageAt(int index) const;
  int FindPageIndex(CWnd* window) const;
  CTevCoolTab* GetTabStrip() const;

  // A hidden, disabled page of the class, appended to the list without a tab; null on failure.
  CView* CreatePage(CRuntimeClass* pageClass);
  CViewCutPage* CreatePageWithTab(CRuntimeClass* pageClass, LPCSTR caption, int activate, int image);
  // Always 0. A null strip means the view's own.
  int AddPageTab(LPCSTR caption, CWnd* window, int image, int activate, UINT mask, CTevCoolTab* strip = nullptr);
  int AttachPageWindow(CWnd* window, LPCSTR caption);
  virtual int ActivatePage(CWnd* window);
  // The floating title bar's tools follow the page in front (its kind decides them).
  void ShowPageTools();
  int ActivatePageAt(int index);
  int ActivatePageByData(CWnd* window);
  int ClosePageAt(int index);
  int MovePagesTo(CQvTabManagerView* other);
  int SetPageCaption(LPCSTR text, CWnd* window);
  // The stock to hand the active page: the linked one of "StockToStock.ini" under code linkage.
  static CStockInfo* MapLinkedStock(CQvTabManagerView* view, CStockInfo* stock);
  // Drops the links read from "StockToStock.ini" (read again at the next use).
  static void ForgetLinkedStocks();
  int GetActivateNewPages() const { return m_nActivateNew; }
  void SetActivateNewPages(int value) { m_nActivateNew = value; }

  // 1 when another page became active, else 0.
  virtual int CloseActivePage();
  // 0x8 toggles the strip between top and bottom, 0x10 shows it while there is more than one tab.
  virtual int UpdateTabStrip(int flags);
  virtual int OnTabItemChosen(CoolTabItem* item, int index, int code);
  // The view's strip, made when missing; null when it cannot be made.
  virtual CTevCoolTab* CreateTabStrip();

  // ---- page view operations
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  int HandleViewKey(UINT key, UINT repeat, UINT flags) override;
  CViewCutPage* GetSourceView() override;
  CWnd* CreateHostedPage(CRuntimeClass* pageClass, LPCSTR title, int activate) override;
  int SetTargetStock(const void* entry, DWORD flags, INT_PTR extra, CPtrArray* group) override;
  void SerializeFigures(CArchive& ar) override;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnTabChange(WPARAM wParam, LPARAM lParam);
  LRESULT OnTabRButtonUp(WPARAM wParam, LPARAM lParam);
  // The right-button menu of the strip; 1 when it was shown.
  virtual int ShowStripMenu();

 protected:
  DECLARE_MESSAGE_MAP()
  // The strip at the top or the bottom of the client area while it is shown.
  void PlaceTabStrip();
  void SendPageSize();
  void DeleteStripItem(int index);
  // The view's style and its strip's tabs after the page's own part; TRUE when a strip was
  // written or read.
  BOOL SerializeStripPart(CArchive& ar);

  CView* m_pLastCreated = nullptr;
  CView* m_pActivePage = nullptr;
  CPtrArray m_pages;
  int m_nActiveIndex = -1;
  int m_nActivateNew = 1;
};
