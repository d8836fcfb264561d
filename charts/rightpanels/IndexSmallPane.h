#pragma once
// The lower right area beside an index chart. Three small panes, each the index's title strip and
// quote table stacked over one more part: the index's own small intraday chart (mode 5), or the
// list of related indices (modes 6, 7 and 9; the last two open the multi-stock page on a click on
// the title). The right-side manager shows one of them for an index.
#include "chartbase/QvDrawObj.h"

class CDrawRStockTitle;
class CDrawRIndexInfo;
class CDrawRStockDetail;
class CCutStockTrend;

// What the three panes share: the index's title strip and quote table, the requests sent again on
// a new stock or host, the index quote's request beside the part's.
class CIndexSmallPane : public CCutBase {
 public:
  CIndexSmallPane(const RECT* area, CQvViewObj* host);
  int OnStockChange(CStockInfo* stock) override;
  int AttachToHost(CQvViewObj* host, int addSelf) override;
  // Asks for the index's quote and its part's data at once (nothing while the host is frozen).
  void RefreshRequests();
  void Serialize(CArchive&) override {}
  void OnDelayTimer() override {}
  CDrawRIndexInfo* GetQuoteTable() const { return m_pQuote; }
  // The title of what lies at (x, y): the quote table's over its area, else the lower part's;
  // the pane's own display name while either is missing.
  void GetTitleAt(CString& out, int x, int y);

 protected:
  // The lower part under the quote table: the trend page or the related list.
  virtual CQvBase* LowerPart() const { return nullptr; }
  // The title strip and the quote table, set up for the pane's stock.
  void CreateTitleAndQuote(CQvViewObj* host);
  // The title strip at the top of the area with the height it has; the y below it.
  int PlaceTitle(const RECT& area);
  // The quote table's request into the lists (freed when there are none).
  void AddQuoteRequest(int serial, INT_PTR extra, CPtrArray* packets, CArray<SHORT, SHORT>* lengths);

  CDrawRStockTitle* m_pTitle = nullptr;
  CDrawRIndexInfo* m_pQuote = nullptr;
};

class CIndexSmallPaneTrend : public CIndexSmallPane {
 public:
  CIndexSmallPaneTrend(const RECT* area, const CStockInfo* stock, CQvViewObj* host);
  ~CIndexSmallPaneTrend() override;

  void SetStock(CStockInfo* stock) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  int RecalcLayout(const RECT* area, CQvViewObj* host, int keep) override;
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR kind, INT_PTR extra,
                     CPtrArray* packets, CArray<SHORT, SHORT>* lengths) override;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) override;
  int OnSetCursor(UINT flags, int x, int y) override;
  int OnKeyInput(UINT, UINT, UINT) override { return 0; }
  void DeleteContents() override;

  CDrawRStockTitle* GetTitleStrip() const { return m_pTitle; }
  CCutStockTrend* GetTrendPage() const { return m_pTrendPage; }
  // The trend page takes the quote table's place (a double click switches).
  BOOL IsTrendAlone() const { return m_bTrendAlone; }

 protected:
  CQvBase* LowerPart() const override;

 private:
  CCutStockTrend* m_pTrendPage = nullptr;
  BOOL m_bTrendAlone = FALSE;
};

class CIndexSmallPaneDetail : public CIndexSmallPane {
 public:
  CIndexSmallPaneDetail(const RECT* area, const CStockInfo* stock, CQvViewObj* host);
  ~CIndexSmallPaneDetail() override;

  void SetStock(CStockInfo* stock) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  int RecalcLayout(const RECT* area, CQvViewObj* host, int flag) override;
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR kind, INT_PTR extra,
                     CPtrArray* packets, CArray<SHORT, SHORT>* lengths) override;
  int OnMouseWheel(UINT flags, SHORT delta, int x, int y) override;
  int OnKeyInput(UINT key, UINT repeat, UINT flags) override;
  // A related code double clicked opens it (the main window takes it as a dropped stock).
  int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) override;
  int OnSetCursor(UINT flags, int x, int y) override;

  CDrawRStockTitle* GetTitle() const { return m_pTitle; }
  CDrawRStockDetail* GetDetailList() const { return m_pDetailList; }

 protected:
  CQvBase* LowerPart() const override;
  CDrawRStockDetail* m_pDetailList = nullptr;
};

// Modes 7 and 9: a click on the title opens the multi-stock page.
class CIndexSmallPaneDetail2 : public CIndexSmallPaneDetail {
 public:
  using CIndexSmallPaneDetail::CIndexSmallPaneDetail;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
};

// The point lies on the title (widened 10 pixels to the left): the multi-stock page command goes
// to the page's data object. FALSE elsewhere.
BOOL OpenMultiStockFromTitle(CQvBase* title, CQvViewObj* host, int x, int y);

// The panes as the right-side manager's index panels.
void RegisterIndexSmallPanes();
