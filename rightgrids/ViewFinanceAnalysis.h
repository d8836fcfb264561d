#pragma once
// The page view "财务分析": the finance statements of one stock as a table, one row a finance item
// (in the unit the finance charts use) and one column a report, the newest on the left. The view
// asks for the stock's statements (0x0802) itself: the local finance files answer offline, the quote
// station online. Up and Down, Page Up and Page Down move through the items, Left and Right through
// the reports.
#include <vector>

#include "pages/ViewCutPage.h"

// The statements of a finance answer: the reports newest first, the values in the items' units.
struct FinanceStatementTable {
  std::vector<int> dates;                   // yyyymmdd, newest first
  std::vector<std::vector<double>> values;  // [report][item 0..38]
  // Reads the answer's 160-byte items (a date, then 39 floats each); nothing from a short or empty
  // answer. A report date that is not a date is dropped, and of two reports of one date the later.
  static FinanceStatementTable FromAnswer(const BYTE* packet, int total);
  static CString DateText(int date);
  // The value as the table shows it: two decimals, "-" for one that is not a number.
  static CString ValueText(double value);
};

class CViewFinanceAnalysis : public CViewCutPage {
  DECLARE_DYNCREATE(CViewFinanceAnalysis)

 public:
  ~CViewFinanceAnalysis() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;
  // The table is laid out in pixels of the client.
  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override { CScrollView::OnPrepareDC(dc, info); }
  LRESULT DispatchAnswer(WPARAM wParam, CommNotice* notice) override;
  BYTE* BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) override {
    if (length) *length = 0;
    return nullptr;
  }
  int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
  CString GetTitleText() override { return "财务分析"; }

  // Shows another stock and asks for its statements; a null stock changes nothing.
  void SetStock(const CStockInfo* stock);
  // FALSE while the page shows the default stock it took when it opened without one.
  BOOL HasOwnStock() const { return m_ownStock; }
  void OnFinanceAnswer(const BYTE* packet, int total);
  const FinanceStatementTable& GetTable() const { return m_table; }
  const CStockInfo* GetShownStock() const { return m_stock; }
  int GetFirstRow() const { return m_firstRow; }
  int GetFirstReport() const { return m_firstReport; }
  // The items in the order the rows show them.
  static const std::vector<int>& RowItems();

 protected:
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  DECLARE_MESSAGE_MAP()
  void Scroll(int rows, int reports);
  // Rows and report columns that fit the client.
  int VisibleRows() const;
  int VisibleReports() const;

  CStockInfo* m_stock = nullptr;
  FinanceStatementTable m_table;
  BOOL m_ownStock = FALSE;
  BYTE m_serial = 0;
  int m_firstRow = 0, m_firstReport = 0;
};
