#pragma once
// The large-order pane of the right panel ("单"): every trade of the shown stock's market whose
// volume lies in the user's class range, one row each (time, name, price, volume, trades). The list
// of a market is asked for once; the station's pushes add rows until the next reload. The pane's
// strip above the grid names the range in hands.
#include <memory>
#include <vector>

#include "grid/reports/GridAnalysis.h"
#include "rightgrids/RightGridContainers.h"
#include "tools/MassDataDlg.h"

#pragma pack(push, 1)
// The class block a large-order request carries and its answer echoes.
struct MassClassBlock {
  SHORT lower;  // in units of 100 hands; 0 asks for nothing
  SHORT upper;  // exclusive
  BYTE statistics[128];
  int requested;  // 1 once a request was built (the station reads it as the count of markets)
};
#pragma pack(pop)
static_assert(sizeof(MassClassBlock) == 136);

enum : int {
  MASS_REQUEST_SIZE = 164,
  MASS_ANSWER_COUNT_AT = 144,
  MASS_ANSWER_ITEMS_AT = 148,
  MASS_ANSWER_ITEM = 24,
  MASS_PUSH_ITEM = 20,
  MASS_CLASS_BUTTON = 4097,
};

class CGridMassData : public CGridReportAnalysisBase, public CMassClassGrid {
  DECLARE_DYNCREATE(CGridMassData)

 public:
  CGridMassData();
  ~CGridMassData() override;

  void SetupColumns(LPCSTR name) override;
  BYTE* BuildRequests(int* count, BYTE serial, SHORT* length, int infoFlag, CStockInfo* stock);
  BYTE* BuildRequests(int*, BYTE serial, SHORT* length, int, CPtrArray*, CPtrArray*, CShortArray*) override;
  // The 164-byte request of the stock's market; null with a lower class of 0, without a stock, and,
  // unless forced, for the market whose list is shown. The caller owns the packet.
  BYTE* BuildMassRequest(const CStockInfo* stock, BYTE serial, SHORT* size, BOOL force);
  void OnAnswer(const CommNotice* notice) override;
  void ApplyRealtimeRecords(const BYTE*, const BYTE*, int, int) override {}
  void ApplyPushRecords(const BYTE*, const BYTE*, int, int) override {}
  // A 0x0901 answer of `total` bytes: the rows of its items inside the class range.
  void OnMassAnswer(const BYTE* packet, int total);
  // A 0x0A01 push of large trades: rows for the items inside the class range. The rows added.
  int OnMassPush(const BYTE* packet, int total);
  // Asks again for the shown stock's market (force 2 after new classes, 1 from the timer).
  void Reload(int force);
  void ShowContextMenu(int x, int y, const CQvCellId& cell) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;

  MassClassBlock& GetClassBlock() { return m_block; }
  void SetClasses(SHORT lower, SHORT upper);
  // The large-order window's view of the grid.
  SHORT* GetClassPair() override { return &m_block.lower; }
  void SendClassRequests() override { Reload(2); }
  BOOL OpenFocusStock() override;
  // Opens a row's stock in the page in front (a sector index opens its sector's report).
  BOOL OpenRowStock(const CStockInfo* row);
  WORD GetLastMarket() const { return (WORD)m_lastMarket; }
  int GetRowRecordCount() const { return (int)m_records.size(); }
  // The stock of the shown pane (the container's), or the page's.
  CStockInfo* GetShownStock();
  // The right panel's grid font of the display settings.
  CFont* GetCustomFont() override;
  void FillRange(const GridPage* page) override;
  // The five columns share the pane's width, each as wide as its widest text on screen when they
  // fit. The widths are this grid's own: the catalogue's (which the quote reports share) stay.
  void FitColumnsToPane();
  BOOL KeepsOwnColumnWidths() override { return TRUE; }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

  // A row for the stock; its result cells are filled by the caller.
  StockResultMap* AddRow(const CStockInfo& stock, size_t index);
  void ShowRows();

  MassClassBlock m_block{};
  int m_lastMarket = -1;
  UINT_PTR m_refreshTimer = 0;
  std::vector<std::unique_ptr<CStockInfo>> m_records;  // one per row, owned
};

// The pane: a 16 x 16 button for the classes and a one-line strip naming them above the grid.
class CDefMassData : public CDefRightBase {
  DECLARE_DYNCREATE(CDefMassData)

 public:
  ~CDefMassData() override;
  CQvGridTable* CreateGrid() override;
  void DestroyGrid() override;
  LRESULT OnGridKey(WPARAM wParam, LPARAM lParam) override;
  void MoveGrid(const RECT& rect) override;
  void DrawBackground(CDC* dc, const RECT& rect) override;
  INT_PTR EnsureGrid(CStockInfo* stock) override;
  // The strip's text, " >= 400手 < 800手的大单" for classes 4 and 8.
  CString GetStripText() const;

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

  CWnd* m_classButton = nullptr;
};
