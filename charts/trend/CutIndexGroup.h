#pragma once
// Pages of several indices at once, each index on an index page of its own inside the page's
// area, with one cursor and one zoom across them. Each index's request is answered to its own
// page (requester and code); pushes reach every index.
#include <vector>

#include "charts/trend/CutMajorIndexTrend.h"

class CCutIndexGroup : public CCutBase, public CChartPageOps {
  DECLARE_DYNAMIC(CCutIndexGroup)

 public:
  CCutIndexGroup() = default;
  explicit CCutIndexGroup(CQvViewObj* host);
  ~CCutIndexGroup() override;

  // The index pages in the page's order; null beyond them.
  CCutMajorIndexTrend* GetIndexPage(int i) const {
    return i >= 0 && i < (int)m_pages.size() ? m_pages[(size_t)i] : nullptr;
  }
  int GetIndexCount() const { return (int)m_pages.size(); }
  BOOL IsReady() const { return !m_pages.empty(); }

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

 protected:
  // Adds the page of an index (owned by the group).
  void AddIndexPage(CCutMajorIndexTrend* page);
  CCutMajorIndexTrend* PageAt(int x, int y) const;

  std::vector<CCutMajorIndexTrend*> m_pages;
};
