#pragma once
// The table window of a report page: a child of the page view that holds the quote report grid
// over its whole client area, gives it the page's target as its scope and passes it the page's
// answers and collection passes.
#include "formula/StockItemInfo.h"
#include "mfc/Afx.h"
#include "pages/PageTable.h"

class IReportTable;
class CStockInfo;

class CTableBaseWnd : public CWnd, public CPageTable {
  DECLARE_DYNCREATE(CTableBaseWnd)
 public:
  CTableBaseWnd();
  ~CTableBaseWnd() override;

  // ---- CPageTable
  LRESULT OnTableCommData(WPARAM wParam, CommNotice* notice) override;
  INT_PTR BuildTableRequests(int serial, SHORT* count, CPtrArray* packets, CArray<SHORT, SHORT>* lengths) override;
  // The report is made again from the page view's target: the table keeps no record of its own.
  void SerializeTable(CArchive&) override {}
  void RefreshTable(int first, int last, int redraw, int extra) override;
  CWnd* GetTableGrid() override;
  BOOL CreateTable(const StockItemInfo* target, const RECT& rect, CWnd* parent, UINT id) override;
  void SetOwnerView(CWnd* view) override { m_pOwnerView = view; }
  void SetTarget(const StockItemInfo* target, BOOL refresh) override;
  StockItemInfo* GetOwnerRecord() override { return m_bHasTarget ? &m_target : nullptr; }

  // The report while its window lives (the grid deletes itself with its window).
  IReportTable* GetReport() { return LiveReport(); }
  // The stock of the report's focus row, null when none.
  CStockInfo* GetFocusStock();

  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd* old);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }

 protected:
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()

  IReportTable* LiveReport();

  IReportTable* m_pReport = nullptr;
  HWND m_hReport = nullptr;
  CWnd* m_pOwnerView = nullptr;
  StockItemInfo m_target{};
  BOOL m_bHasTarget = FALSE;
  BOOL m_bRanked = FALSE;
};

// The report's default order on a market: 涨幅% from the highest.
constexpr int kDefaultRankColumn = 10057;
