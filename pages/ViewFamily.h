#pragma once
// The small page views of the templates: each changes only a few operations of the page view.
#include "pageframe/HistoryWindow.h"
#include "pages/ViewCutPage.h"

class CSuperTitle;

// Initial update with a 100 x 100 scroll size; the page is drawn by the host's step.
class CViewHundred : public CViewCutPage {
  DECLARE_DYNAMIC(CViewHundred)
 public:
  void OnInitialUpdate() override;
};

// Also the quote pane of the history window.
class CViewQuote : public CViewCutPage, public CHistoryPaneLink {
  DECLARE_DYNCREATE(CViewQuote)
 public:
  // The target in history mode; its trend page shows the record's day.
  void ShowHistoryTarget(const StockItemInfo& target, int date, CStockInfo* stock, BOOL) override;
  void LinkPeer(CView* peer) override { LinkPeerView(DYNAMIC_DOWNCAST(CViewCutPage, peer)); }
  void Redraw() override { CViewCutPage::Redraw(); }
  // The page's information tab bar, while it shows, follows every change of stock; the bottom tab
  // strip of the page's kind shows beneath the charts.
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
  ~CViewQuote() override;
  // The strip of the current target kind; null for kinds without one.
  struct CTabList* GetBottomTab();
  // Takes the strip of the target kind (made and filled when needed) and shows it alone; 0 for a
  // kind without a strip, which hides them all.
  int UpdateBottomTabs();

 protected:
  DECLARE_MESSAGE_MAP()
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnBottomTabNotify(WPARAM wParam, LPARAM lParam);
  // Fills the strip for a kind from the profile's indicator list, the common indicators or the
  // kind's menu.
  void FillBottomTab(int kind, struct CTabList* list);
  void PlaceBottomTab();
  // The strips by target kind (36, 96, 105, 113-116).
  CMap<WORD, WORD, void*, void*> m_bottomTabs;
};

// Two stocks side by side: a stock change shows the technical page of an index (36) or a share (105).
class CViewCompare : public CViewQuote {
  DECLARE_DYNCREATE(CViewCompare)
 public:
  PageViewKind GetViewKind() const override { return PageViewKind::Compare; }
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
};

class CViewReport : public CViewCutPage {
  DECLARE_DYNCREATE(CViewReport)
 public:
  PageViewKind GetViewKind() const override { return PageViewKind::Report; }
  CString GetTableState() override;
  void OnInitialUpdate() override {
    CViewCutPage::OnInitialUpdate();
    OnCompanyInfo(0);
  }
};

// Report views with a title bar above the table.
class CViewTitled : public CViewHundred {
  DECLARE_DYNAMIC(CViewTitled)
 public:
  ~CViewTitled() override;
  CWnd* GetOwnedItem() override;
  CSuperTitle* GetTitleBar() const { return m_pTitle; }
  int OnCreate(LPCREATESTRUCT lpcs);
  LRESULT OnTitleCommand(WPARAM id, LPARAM extra);

 protected:
  DECLARE_MESSAGE_MAP()
  virtual UINT GetTitleTemplate() const = 0;
  CSuperTitle* m_pTitle = nullptr;
};

class CViewDetail : public CViewTitled {
  DECLARE_DYNCREATE(CViewDetail)
 public:
  PageViewKind GetViewKind() const override { return PageViewKind::Detail; }
 protected:
  UINT GetTitleTemplate() const override;
};

class CViewReportAnalysis : public CViewTitled {
  DECLARE_DYNCREATE(CViewReportAnalysis)
 public:
  PageViewKind GetViewKind() const override { return PageViewKind::ReportAnalysis; }
 protected:
  UINT GetTitleTemplate() const override;
};

class CViewSearch : public CViewHundred {
  DECLARE_DYNCREATE(CViewSearch)
};

class CViewSpecial : public CViewCutPage {
  DECLARE_DYNCREATE(CViewSpecial)
 public:
  CString GetTableState() override;
  // A forwarded-message record (wParam the "TEV Comm Data" id): Escape and characters come back to
  // the view, information requests go on through the main frame.
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy);
  void LayoutHosted(CRect rect);
  CWnd* m_pHosted = nullptr;
  int m_nTitleId = -1;

 protected:
  DECLARE_MESSAGE_MAP()
};

// A view that does nothing of its own: no drawing, no requests, no answers.
class CViewVOVSmall : public CViewCutPage {
  DECLARE_DYNCREATE(CViewVOVSmall)
 public:
  void OnInitialUpdate() override {}
  void OnDraw(CDC*) override {}
  LRESULT DispatchAnswer(WPARAM, CommNotice*) override { return 0; }
  BYTE* BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) override {
    if (length) *length = 0;
    return nullptr;
  }
  SHORT ChangeStock(StockItemInfo*, int, int, INT_PTR, int) override { return 0; }
};

// A pane of the sector hot-spot page: no request round of its own; its request pass collects the
// page's views (13), those and itself (34) or only itself (41).
class CViewBlockPage : public CViewCutPage {
  DECLARE_DYNCREATE(CViewBlockPage)
 public:
  int LinkUnitsToStock(int mode, const CStockInfo* target, int send) override;
};

// A plain window of the platform's defaults.
class CXHSSmallPane : public CWnd {
  DECLARE_DYNCREATE(CXHSSmallPane)
};
