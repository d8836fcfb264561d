#pragma once
// The bars of the detail reports of one stock (ticks, price table, minute and daily details) and
// of the analysis reports over a range of stocks: one tab each, the grid that fits the item's
// type code, and titles made from that code.
#include "tabs/TableBaseWnd.h"

// Detail kinds (type codes of the item).
enum : int {
  DETAIL_TICKS = 97,
  DETAIL_PRICES = 98,
  DETAIL_MINUTES = 99,
  DETAIL_NONE = 100,
  DETAIL_DAYS = 101,
  DETAIL_INDEX_MINUTE = 102,
  DETAIL_INDEX_FIVE = 103,
  DETAIL_ORDERS = 104,
};

// A domestic index market: category 0x1000, a market, and the kind 0 or 0xE.
BOOL IsIndexMarket(WORD type);
// F1 / F2 (virtual keys) switch the item between the detail reports; 0 for null or code 144.
int MapDetailKind(StockItemInfo* item, UINT key);
// The detail code an item is shown as (normalised), and its title; the item's code is changed.
CString DetailTitle(StockItemInfo* item);
// The names the history-data warning of an analysis kind is remembered under; null for the kinds
// without the warning.
LPCSTR HistoryWarningTopic(int code);

class CTableBaseWndDetail : public CTableBaseWnd {
  DECLARE_DYNCREATE(CTableBaseWndDetail)
 public:
  CTableBaseWndDetail();
  CString GetItemTitle(const StockItemInfo& item) override;
  ReportTabRecord* SelectOrAddTab(LPCSTR name, const StockItemInfo* item, int* index) override;
  // The page's item comes as a detail item: shown, and the grid given the values.
  void SetTarget(const StockItemInfo* target, BOOL refresh) override { ShowDetailItem(target, 0, 0, 0, TRUE); }
  int ShowDetailItem(const StockItemInfo* item, int a, int b, int c, BOOL show) override;
  LRESULT OnDetailRButtonUp(WPARAM wParam, LPARAM lParam);
  // The one-entry menu of the companion report for a detail code: its text and key, none for 0.
  static UINT CompanionKey(int code, WORD market, CString* text);

 protected:
  DECLARE_MESSAGE_MAP()
  IReportTable* CreateOwnerGrid(const StockItemInfo& item) override;
  ReportScope ScopeFor(const StockItemInfo& item) override;
  int m_nGridCode = -1;  // the detail code the grid was made for
};

class CTableBaseWndReportAnalysis : public CTableBaseWnd {
  DECLARE_DYNCREATE(CTableBaseWndReportAnalysis)
 public:
  CTableBaseWndReportAnalysis();
  CString GetItemTitle(const StockItemInfo& item) override;
  ReportTabRecord* SelectOrAddTab(LPCSTR name, const StockItemInfo* item, int* index) override;
  LRESULT OnGridMessage(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()
  IReportTable* CreateOwnerGrid(const StockItemInfo& item) override;
  ReportScope ScopeFor(const StockItemInfo& item) override;
  int m_nGridCode = -1;
};
