#pragma once
// The lower right area beside an index chart: the index's title strip, its quote table and the
// list of related indices, stacked. The right-side manager shows it for indices.
#include "chartbase/QvDrawObj.h"

class CDrawRStockTitle;
class CDrawRIndexInfo;
class CDrawRStockDetail;

class CIndexSmallPaneDetail : public CCutBase {
 public:
  CIndexSmallPaneDetail(const RECT* area, const CStockInfo* stock, CQvViewObj* host);
  ~CIndexSmallPaneDetail() override;

  void SetStock(CStockInfo* stock) override;
  int OnStockChange(CStockInfo* stock) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  int RecalcLayout(const RECT* area, CQvViewObj* host, int flag) override;
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR kind, INT_PTR extra,
                     CPtrArray* packets, CArray<SHORT, SHORT>* lengths) override;
  int OnMouseWheel(UINT flags, SHORT delta, int x, int y) override;
  int OnKeyInput(UINT key, UINT repeat, UINT flags) override;
  int AttachToHost(CQvViewObj* host, int addSelf) override;
  // Asks for the index's quote and its list at once (the page asked before the pane was shown).
  void RefreshRequests();
  void Serialize(CArchive&) override {}
  void OnDelayTimer() override {}

  CDrawRIndexInfo* GetQuoteTable() const { return m_pQuote; }
  CDrawRStockDetail* GetDetailList() const { return m_pList; }

 private:
  CDrawRStockTitle* m_pTitle = nullptr;
  CDrawRIndexInfo* m_pQuote = nullptr;
  CDrawRStockDetail* m_pList = nullptr;
};

// The panes as the right-side manager's index panels.
void RegisterIndexSmallPanes();
