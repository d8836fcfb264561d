#pragma once
// The financial pages of the advanced information module: the comparison tables 图表分析 (the
// stock's bars), 同业对比 (stocks of the stock's market) and 板块对比 (sector indices), whose formula
// columns the table's line calculator computes from the module's financial formula, and the graphic
// analysis page, a K-line chart of that formula.
#include "grid/table/QvGridTable.h"
#include "info/browse/FormulaLineCalc.h"
#include "info/browse/InfoQuotePages.h"
#include "pages/ViewCutPage.h"

class CExpression;

// Column ids of the tables' fixed columns.
enum : int { COL_NAME = 10047, COL_CODE = 10058, COL_ORDER = 10073, COL_TIME = 11000 };

class CInfoModuleBaseTable : public CQvGridTable, public CFormulaLineCalc {
  DECLARE_DYNCREATE(CInfoModuleBaseTable)
 public:
  CInfoModuleBaseTable();
  ~CInfoModuleBaseTable() override;

  void SetHostPage(CViewCutPage* page) { m_pHost = page; }
  CViewCutPage* GetHostPage() const { return m_pHost; }
  void SetStockCode(const CodeInfo& code);
  const CodeInfo& GetStockCode() const { return m_code; }
  void SetTitleText(LPCSTR title) { m_title = title ? title : ""; }
  const CString& GetTitleText() const { return m_title; }

  // The fixed columns of the table (none in the base).
  virtual const int* FixedColumns(int* count) const;
  // Computes the rows and fills them.
  virtual void FillTable();
  // 1 when the table takes a dropped formula.
  virtual int AcceptFormula(CExpression* formula, int, int) { return 0; }
  // "Compile Drag Data" sent to the table window: 1 when taken.
  virtual int OnDragData(int kind, CObject* object);

  BYTE* BuildRequests(int* count, BYTE serial, SHORT* length, int infoFlag, CPtrArray* stocksOut,
                      CPtrArray* packets, CShortArray* lengths) override;
  CStockInfo* GetFocusStock() override;
  void SetupColumns(LPCSTR name) override;
  void OnLinesReady(CPtrArray* lines) override;
  void OnValue(int index, FormulaLine* line, CalcItemRecord* item, int* counter, int flags) override;
  // The line's values into its column: by bar (newest first) or the stock's row of a batch.
  void FillFormulaColumn(int index, FormulaLine* line, CalcItemRecord* item, int* counter, int flags);
  // The text of a formula value, "%.2f" or "-" for none.
  static CString FormatValue(double value);

  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  LRESULT OnProgress(WPARAM, LPARAM) { return 0; }

 protected:
  DECLARE_MESSAGE_MAP()
  // Rows: one per stock of the list (last values), or one per bar of one stock (newest first).
  void FillFromStocks(const CPtrArray& stocks, BOOL withCode, BOOL withTime);
  void FillFromBars(int maxRows);
  int ColumnOfLine(int line) const;

  CViewCutPage* m_pHost = nullptr;
  CodeInfo m_code{};
  CString m_title;
  // The drawn lines' column ids, in line order.
  CDWordArray m_lineColumns;
  // During a batch: the row the next stock fills.
  int m_nBatchRow = 0;
  BOOL m_bBarRows = FALSE;
  int m_nBarRows = 0;
};

class CTableFinanceAnalyse : public CInfoModuleBaseTable {
  DECLARE_DYNCREATE(CTableFinanceAnalyse)
 public:
  const int* FixedColumns(int* count) const override;
  void FillTable() override { FillFromBars(60); }
};

class CTableSameVocation : public CInfoModuleBaseTable {
  DECLARE_DYNCREATE(CTableSameVocation)
 public:
  const int* FixedColumns(int* count) const override;
  void FillTable() override;
  int AcceptFormula(CExpression*, int, int) override { return 1; }
  CStockInfo* GetFocusStock() override;
};

class CTableFinancialBlocks : public CInfoModuleBaseTable {
  DECLARE_DYNCREATE(CTableFinancialBlocks)
 public:
  const int* FixedColumns(int* count) const override;
  void FillTable() override;
  int AcceptFormula(CExpression*, int, int) override { return 1; }
  CStringArray m_names;
};

class CViewFinancialTable : public CViewCutPage {
  DECLARE_DYNCREATE(CViewFinancialTable)
 public:
  ~CViewFinancialTable() override;
  CInfoModuleBaseTable* GetTable() const { return m_pTable; }

  void OnDraw(CDC*) override {}
  void OnInitialUpdate() override {}
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
  LRESULT DispatchAnswer(WPARAM wParam, CommNotice* notice) override;
  BYTE* BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) override;
  void RefreshContent(int a, int b) override;

  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()
  void CreateTable();
  void DropTable();
  void Place();

  CInfoModuleBaseTable* m_pTable = nullptr;
};

// The K-line chart of the module's stock with the financial formula as its indicator.
class CViewGraphAnalyse : public CViewQuote {
  DECLARE_DYNCREATE(CViewGraphAnalyse)
 public:
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  CStringArray m_indicators;

 protected:
  DECLARE_MESSAGE_MAP()
  void ShowFinFormula();
};
