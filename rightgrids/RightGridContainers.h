#pragma once
// The right panel's grid containers: a plain child window that owns one grid, keeps it filling its
// client area two pixels below its top edge, tells it the shown stock and answers what the grid and
// the right-hand view ask of it through "TEV_PARENT_MSG": arrow keys stay with the grid, any other
// key goes on to the page's view as if typed there, and the bid/ask container hands out its grid's
// request. The finance container writes the stock's finance figures into its grid itself.
#include "grid/table/QvGridTable.h"

class CStockInfo;
struct CurrentFinance;

// Pane commands of the right-hand view that show a container.
enum : int {
  PANE_FINANCE = 40030,
  PANE_BID_ASK = 40031,
  PANE_RIGHTS_ISSUE = 40032,
  PANE_LARGE_ORDERS = 40033,
  PANE_CHART_VALUES = 40034,
};

// The request query the right-hand view sends the bid/ask container (wParam 40031), 32-bit fields.
struct PaneRequestQuery {
  int pane;  // 40031
  int unused;
  int* serial;
  SHORT* size;
  CStockInfo** stock;
};

// The base of the grids a container hosts: the focus stock is the container's.
class CGridRightBase : public CQvGridTable {
  DECLARE_DYNAMIC(CGridRightBase)

 public:
  CGridRightBase();
  ~CGridRightBase() override;
  // The stock of the container that hosts the grid; null outside one.
  CStockInfo* GetContainerStock();
  CStockInfo* GetFocusStock() override;
  BOOL IsHostedWithoutTitles() override { return TRUE; }
  BOOL CanSwitchColumnSet() override { return FALSE; }
  // The serial of the grid's last request, which its answers carry.
  BYTE GetLastSerial() const { return m_nLastSerial; }
  // Writes the caption cell (column 11080) and the value cell (11081) of a row, format 0x15; a row
  // not there yet is appended. The row written.
  int PutCaptionRow(int row, LPCSTR caption, LPCSTR value);
  // The columns share the grid's width: the panel is narrow and shows no scroll bars.
  virtual void FitColumnsToWidth();
  // A double click goes to the container (which hands it on to the view): it opens no chart page.
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  // + and - go to the container (the view turns its panel tabs); other keys as in every table.
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
};

class CDefRightBase : public CWnd {
  DECLARE_DYNCREATE(CDefRightBase)

 public:
  CDefRightBase();
  ~CDefRightBase() override;

  BOOL Create(CWnd* parent, UINT id);
  CStockInfo* GetStock() const { return m_stock; }
  CQvGridTable* GetGrid() const { return m_grid; }

  virtual void DestroyGrid();
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual INT_PTR OnPaneCommand(int id, CStockInfo* stock);
  virtual INT_PTR EnsureGrid(CStockInfo* stock);
  virtual CQvGridTable* CreateGrid() { return nullptr; }
  virtual LRESULT OnGridKey(WPARAM wParam, LPARAM lParam);
  virtual void MoveGrid(const RECT& rect);
  virtual void DrawBackground(CDC*, const RECT&) {}

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  LRESULT OnParentMessage(WPARAM wParam, LPARAM lParam) { return OnGridKey(wParam, lParam); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // A new grid of the class as the container's child with the id, initialized with `columns`.
  CQvGridTable* MakeGrid(CQvGridTable* grid, UINT id, int columns);
  DECLARE_MESSAGE_MAP()

  CStockInfo* m_stock = nullptr;
  CQvGridTable* m_grid = nullptr;
};

class CDefBuySellOrder : public CDefRightBase {
  DECLARE_DYNCREATE(CDefBuySellOrder)

 public:
  CQvGridTable* CreateGrid() override;
  LRESULT OnGridKey(WPARAM wParam, LPARAM lParam) override;
  // A new stock is asked for at once (the same stock again only shows the newest row).
  INT_PTR EnsureGrid(CStockInfo* stock) override;
};

class CDefFinance : public CDefRightBase {
  DECLARE_DYNCREATE(CDefFinance)

 public:
  CQvGridTable* CreateGrid() override;
  INT_PTR EnsureGrid(CStockInfo* stock) override;
  const float* GetFinanceValues() const { return m_financeValues; }

 protected:
  float m_financeValues[40] = {};
};

// The chart-value container: its finance grid asks for the stock's day statistics and limits.
class CDefRightChartValue : public CDefRightBase {
  DECLARE_DYNCREATE(CDefRightChartValue)

 public:
  CQvGridTable* CreateGrid() override;
  INT_PTR EnsureGrid(CStockInfo* stock) override;
  // The view's request record of its pane (wParam 40034, word 0 40034): the grid's requests.
  // Anything else: the base's key handling.
  LRESULT OnGridKey(WPARAM wParam, LPARAM lParam) override;
};

// The finance value's unit: the divisor it is shown with and the unit text after it.
struct FinanceUnit {
  int divisor;
  const char* unit;
};
FinanceUnit FormatFinanceUnit(int id, double value);
// The value text of a finance row: empty for 0, else value / divisor without trailing zeros, two
// decimals at most above 0.01 (truncated), a blank before a minus, the unit behind.
CString FormatFinanceValue(int id, double value);
// Adds (or overwrites) the finance row of `id` at `row` from the values (the first word 0: no
// record); -1 when the id has no caption. The next row.
int AddFinanceRow(CGridRightBase* grid, const float* values, int id, int& row);
// The ids of the finance rows, in display order.
const int* GetFinanceRowIds(int* count);

// A request about one code of `size` (at least 28) zeroed bytes: the head (type, serial,
// requester, code), the unit count at 16 and the code again at 20. The caller owns it (delete[]).
BYTE* NewCodeRequest(WORD type, BYTE serial, DWORD requester, const CodeInfo& code, SHORT units, int size);

// Binds the containers to the right-hand view's panes (the program calls it at start-up).
void RegisterRightGrids();
