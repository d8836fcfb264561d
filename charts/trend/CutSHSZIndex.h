#pragma once
// The Shanghai and Shenzhen page (上证深证走势): the Shanghai composite above the Shenzhen
// component, each as its index line over its minute volumes, with one cursor across both.
#include "charts/trend/CutMajorIndexTrend.h"

class CCutSHSZIndex : public CCutBase, public CChartPageOps {
  DECLARE_DYNCREATE(CCutSHSZIndex)

 public:
  CCutSHSZIndex();
  explicit CCutSHSZIndex(CQvViewObj* host);
  ~CCutSHSZIndex() override;

  // The two index pages, Shanghai first; null when the markets lack the indices.
  CCutMajorIndexTrend* GetIndexPage(int i) const { return i >= 0 && i < 2 ? m_pages[i] : nullptr; }
  BOOL IsReady() const { return m_pages[0] && m_pages[1]; }

  int RecalcLayout(const RECT* rect, CQvViewObj* host, int keep) override;
  int AttachToHost(CQvViewObj* host, int addSelf) override;
  void DetachFromHost(INT_PTR value, INT_PTR removeSelf) override;
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR type, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  void OnDelayTimer() override;
  int OnCommData(CommNotice* notice, CWnd* view) override;
  int OnStockChange(CStockInfo*) override { return 0; }
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) override;
  int OnKeyInput(UINT key, UINT repeat, UINT flags) override { return OnKeyDown(key, repeat, flags, m_pHost); }
  int OnMouseMove(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int GetContextMenuId(UINT, int, int) override { return -1; }

 private:
  void CreatePages();
  CCutMajorIndexTrend* PageAt(int x, int y) const;

  CCutMajorIndexTrend* m_pages[2] = {nullptr, nullptr};
};

// Registers the page with the chart host's page table (view kind 8, sub-kind 34).
void RegisterSHSZIndexPage();
