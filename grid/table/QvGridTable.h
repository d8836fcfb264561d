#pragma once
// The report table: a grid whose rows are stocks and whose columns are catalogue columns. It builds
// the quote requests of the rows on screen, turns quote answers into cell texts through the row
// formatter of each stock's market class, and keeps the sort and ranking state.
#include "chartbase/AnswerRoutes.h"
#include "foundation/CodeInfo.h"
#include "grid/ctrl/QvGridCtrl.h"
#include "grid/table/ReportTableHost.h"

#include <functional>
#include <memory>

struct CommNotice;
struct StockQuoteRecord;
struct CurrentFinance;
class CQvGridColumn;

// The set-up record a host hands to Initialize.
struct CQvGridCreateParam {
  enum : int {
    FROM_COLUMN_SET = 0x10000,
    ROWS_FROM_LIST = 0x20000,
    FIXED_FROM_LIST = 0x40000,
    PLACEHOLDER_ROWS = 0x780000,
  };
  int flags = 0;
  int rows = 0;
  int columns = 0;
  int fixedRows = 1;
  int fixedColumns = 0;
  const int* columnList = nullptr;
  CString text;
  // A grid whose columns come from its column set, started with one fixed cell.
  static CQvGridCreateParam FromColumnSet() {
    CQvGridCreateParam param;
    param.flags = FROM_COLUMN_SET;
    param.rows = param.columns = param.fixedRows = param.fixedColumns = 1;
    return param;
  }
};

// Cell-writer flags.
enum : int {
  CELL_WRITE_REPAINT = 0x04,
  CELL_WRITE_BY_POSITION = 0x08,
  CELL_WRITE_WIDEN = 0x10,
  CELL_WRITE_COLOURS = 0x20,
  CELL_WRITE_FLASH = 0x40,
  CELL_WRITE_MARK = 0x1000,  // a changed cell is drawn by the next paint, live grid or not
};

// The 8-byte units after offset 20 of a sorted page request of a market type (0x800 a code list,
// 0x400 a sector by name) over `count` list entries, with or without one float per entry; and
// where the floats start.
int SortedPageUnits(int type, int count, bool floats);
int SortedPageFloatsAt(int type, int count);

// The extra characters column `index` (counted among the columns with texts) gets of `spare`.
int SpreadColumnShare(int spare, int columns, int index);

// The price under the mouse for a page view to drop on a chart: the row's stock record (its class
// field zero) and the price.
struct TablePricePoint {
  DWORD classField = 0;
  CodeInfo code{};
  char name[16] = {};
  char pinyin[16] = {};
  int prevClose = 0;
  int avgVolume = 0;
  float price = 0;
};

// A trading-minute offset of the day as "HH:MM": offsets past the first session continue at the
// second session's start. The characters written (at most outSize - 1).
int FormatTradingMinute(char* out, int outSize, int offset, int firstLength, int secondStart, int firstOpen);

// The columns whose changed values are boxed in the colour of their move.
BOOL UsesHighlightStyle(int id);

// It takes the answers that name its window as requester straight from the page frame (and a
// page's report the page's pushed quotes too).
class CQvGridTable : public CQvGridCtrl, public IReportTable, public CAnswerReceiver {
  DECLARE_DYNCREATE(CQvGridTable)

 public:
  CQvGridTable();
  ~CQvGridTable() override;

  // IReportTable.
  BOOL CreateTable(CWnd* parent, const RECT& rect, UINT id) override;
  CWnd* GetTableWnd() override { return this; }
  void Initialize(CQvGridCreateParam* param) override;
  // Initialize with a list of `rows` rows: one fixed row, three fixed columns, the given flags.
  void InitializeRows(int flags, int rows);
  int SetScope(const ReportScope& scope, int flags = 0) override;
  // From a scope change on, answers to requests of the old scope are dropped until the next request.
  void ForgetAnswersOfOtherScope(const ReportScope& scope);
  const ReportScope& GetScope() const override { return m_scope; }
  BYTE* BuildRequests(int* count, BYTE serial, SHORT* length, int infoFlag, CPtrArray* stocksOut, CPtrArray* packets,
                      CShortArray* lengths) override;
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  void OnRoutedAnswer(CommNotice* notice) override { OnAnswer(notice); }
  HWND GetAnswerWindow() override { return m_hWnd; }
  void SetTabName(LPCSTR text) override { m_tabName = text; }
  CString GetTabName() const override { return m_tabName; }
  int GetRankColumnId() const override { return m_nRankColumnId; }
  void OnRankMenuCommand(int) override {}

  // ---- rows ----
  CPtrArray& GetRowStocks() { return m_rowStocks; }
  void SetRowsFromList(const CPtrArray& stocks);
  void ClearRowList();
  void ClearRowsToFixed();
  virtual CStockInfo* GetRowStock(int row);
  CStockInfo* GetListStock(int index) override;
  CStockInfo* GetFocusStock() override;
  virtual BOOL IsRowCountFixed() { return FALSE; }
  // Whether placeholder rows open on the page of the last row (the newest record of a detail).
  virtual BOOL OpensOnLastRow(const CQvGridCreateParam*) { return FALSE; }
  virtual void ApplyRowList() {}
  BOOL RefreshRowList();
  void FillRows(int count, BOOL fromStart);
  void FillRange(const GridPage* page) override;
  BOOL FillRow(int row, CStockInfo* stock, int flags);
  void FillVisibleRows();

  // ---- columns ----
  int GetColumnCountOfTable() const { return (int)m_columns.GetSize(); }
  CQvGridColumn* GetColumnRecord(int col) override;
  CQvGridColumn* FindColumnRecordById(int id, int* index) override;
  BOOL IsColumnPresent(int id) override { return FindColumnById(id) >= 0; }
  int FindColumnById(int id) override;
  int GetColumnIndex(int id);
  INT_PTR GetItemData(int row, int col) override;
  BOOL OnColumnDeleted(int col) override;
  void OnColumnCopied(int source, int before) override;
  void OnSortColumnChanged() override;
  virtual void SetupColumns(LPCSTR name) { RebuildColumnIndex(); }
  void RebuildColumnIndex();
  void DeleteColumns(int first, int end);
  // Appends (or inserts) a grid column of the catalogue id; its index, or -1.
  int AddColumnById(int id, int position = -1);
  BOOL ReplaceColumn(int position, int id);
  BOOL ApplyColumnSet(LPCSTR name) override;
  // The column record of a page file: the saved column set, then the tab name; a saved set is
  // applied when read.
  void SerializeColumns(CArchive& ar);
  static void SkipColumns(CArchive& ar);
  CString GetCurrentColumnSetName() override { return m_columnSetName; }
  void SetRankState(int id, BOOL ascending);

  // ---- report tab titles and column sets ----
  // The title of the table's tab: 1 with a stored or fixed title, 0 with the scope's default (or,
  // without a tab key, nothing written).
  virtual int GetReportTabTitle(CString& out);
  virtual void SetReportTabTitle(LPCSTR title);
  virtual CString GetTabSettingsSection();
  // Whether the table is hosted where titles are not stored.
  virtual BOOL IsHostedWithoutTitles() { return FALSE; }
  void SetFixedTitle(LPCSTR title) { m_fixedTitle = title ? title : ""; }
  // The captions of a column set's first three columns, "..." after them when it has more.
  static CString GetColumnSetSummary(LPCSTR setName);
  // The trading sessions of the stock item's market type (a record whose CodeInfo follows a 32-bit
  // word) on the market's date: the first session's length in minutes, its open and the second
  // session's start as minutes of the day, and both as time values. 0, nothing written, without a
  // dated market or a stock-type entry.
  static int GetStockPeriodData(const BYTE* stockItem, SHORT* firstLength, SHORT* firstOpen, SHORT* secondStart,
                                __time64_t* firstStartTime, __time64_t* secondStartTime);

  // ---- cell writers ----
  int SetCellValue(int row, int col, int value, int base, int divisor, int decimals, int flags, const void* colours);
  int SetCellDouble(int row, int col, const float* value, int base, int divisor, int decimals, int flags,
                    const void* colours);
  int SetCellText(int row, int col, LPCSTR text, int flags, const void* colours);
  // A number as a cell keeps it beside its text (CQvGridCell::Source without the text).
  struct NumberKey {
    int kind, value, base, divisor, decimals;
  };
  // A number written again unchanged into a cell (by position) whose text is still its format: what
  // writing the same text does (the column keeps its room), without formatting it. False when the
  // number is to be written. Both inline for an answer's rows (table/CellWriters.h).
  [[gnu::always_inline]] inline bool RewritesSameNumber(CQvGridCell* cell, int col, int flags, const NumberKey& key);
  // EnsureColumnWidth with the common case, a text that fits what its column wants already, inline.
  [[gnu::always_inline]] inline void KeepColumnWidth(int col, int length);
  // Writes a text into the cell found for it (by position) as SetCellText does.
  void WriteTextAt(CQvGridCell* cell, int row, int col, LPCSTR text, int flags, const void* colours);
  // Formats the number into the cell found for it (by position) and writes it as SetCellValue does.
  int WriteCellNumber(CQvGridCell* cell, int row, int col, const NumberKey& key, int flags, const void* colours);

 private:
  CQvGridCell* WrittenCell(int row, int& col, int flags);
  bool WriteCellText(CQvGridCell* cell, int row, int col, LPCSTR text, int length, bool tagged, int flags,
                     const void* colours);
  // `text` lies in a formatting buffer of kNumberTextRoom bytes.
  int WriteNumberText(CQvGridCell* cell, int row, int col, const NumberKey& key, const char* text, int flags,
                      const void* colours);
  struct KeptFinance {
    CodeInfo code{};
    unsigned long long generation = 0;  // 0: none kept
    const CurrentFinance* record = nullptr;
  };
  std::vector<KeptFinance> m_rowFinance;

 public:
  virtual void FlashChangedCell(int, int, LPCSTR, const void*) {}
  // The column's wanted width grows to `length` + 1 characters (its caption's + 1 at least).
  void EnsureColumnWidth(int col, int length);
  // Spreads the window width over the columns in characters; the catalogue keeps the widths.
  // True when a column's width changed (the cells then move).
  bool UpdateColumnWidths();
  // A grid that lays out its columns itself (a narrow right-panel list) leaves the catalogue's
  // widths, which the quote reports share, as they are.
  virtual BOOL KeepsOwnColumnWidths() { return FALSE; }
  int GetColumnCaptionLength(CQvGridColumn* column);

  // ---- formatters ----
  virtual void FormatRowCells(int row, int col, CQvGridItem* item, CStockInfo* stock, int index, int flag, int data);
  // `body` holds `bodyBytes` bytes of the record's market part; a record shorter than the layout of
  // the row's stock is not read.
  void FillRowByMarket(int row, CStockInfo* stock, int unit, int decimals, int base, const BYTE* body, int bodyBytes,
                       const BYTE* headTail, const void* colours, int flags);
  virtual void FillStockRow(int row, CStockInfo* stock, int unit, int decimals, int base,
                            const StockQuoteRecord& quote, const void* colours, int flags);
  // The finance record of the row's stock (null: none): a push looks up every row's, so the one
  // found is kept beside the row while the records stay as they were.
  const CurrentFinance* RowFinanceRecord(int row, const CStockInfo* stock);
  virtual void FillIndexRow(int row, CStockInfo* stock, int unit, int decimals, int base, const BYTE* body,
                            const BYTE* headTail, const void* colours, int flags);
  virtual void FillFuturesRow(int row, CStockInfo* stock, int unit, int decimals, int base, const BYTE* body,
                              const BYTE* headTail, const void* colours, int flags);
  virtual void FillForexRow(int row, CStockInfo* stock, int unit, int decimals, int base, const BYTE* body,
                            const BYTE* headTail, const void* colours, int flags);
  virtual void FillHKRow(int row, CStockInfo* stock, int unit, int decimals, int base, const BYTE* body,
                         const BYTE* headTail, const void* colours, int flags);
  // The column's position (-1 when the table lacks it) and its information-source text.
  virtual int GetColumnSourceText(int id, const CodeInfo& code, CString& text);
  // The same with the source text as the catalogue keeps it (null: none), for the rows of an answer.
  int FindColumnSource(int id, const CodeInfo& code, const CString*& text);

  // ---- requests and answers ----
  virtual void RequestNow(int, int, int, int);
  virtual void RequestOwnData(int sortColumn, int, int flag);
  virtual void OnAnswer(const CommNotice* notice);
  virtual BOOL AcceptAnswer(const BYTE* packet);
  // The id its requests carry and its answers echo; a new one for each window it is created as.
  DWORD RequesterId() const;
  virtual void ApplyRealtimeRecords(const BYTE* packet, const BYTE* records, int count, int total);
  virtual void ApplySortedPage(const BYTE* packet, int total);
  // The row cursor moves to the row that now shows its stock (rows filled in a new order).
  void FollowFocusStock(CStockInfo* stock);
  // The stock the row cursor goes to when the next ranked page shows it (a restored report).
  void SetPendingFocusStock(CStockInfo* stock) { m_pPendingFocusStock = stock; }
  // A pane that follows the row cursor (the stocks of the ranked sector beside a sector ranking):
  // told the focus stock whenever it changes, by click, key or newly ranked rows. With
  // `focusFirst` the cursor goes to the first row when the first rows come.
  void SetFocusFollower(std::function<void(CStockInfo*)> follower, BOOL focusFirst);
  // Tells the follower the focus stock; only when it changed, unless `always`.
  void NotifyFocusFollower(BOOL always);
  // Statistics entries (0x0509): kind 100 of 20 bytes or 101 of 18 bytes a stock.
  void ApplyStatsAnswer(const BYTE* packet, int total);
  void ApplyStatsRow(int row, int kind, const BYTE* entry);
  // The 0x0502 information request of the report's information path; null when none is configured.
  BYTE* BuildInfoRequestPacket(BYTE serial, SHORT* length);
  // Pushed quotes: each changed row of the screen flashes in the colour of its price move.
  virtual void ApplyPushRecords(const BYTE* packet, const BYTE* records, int count, int total);
  // Automatic paging: -1 off, 0 line up, 1 line down, 2 page up, 3 page down.
  void SetPagingMode(int mode);
  int GetPagingMode() const { return m_nPagingMode; }
  CStockInfo* FindVisibleStockRow(const CodeInfo& code, int* row);
  // The quote records of a stock (the focus stock when none) in an answer of `total` bytes: without a
  // list the first one and its index (-1 when none), with a list every one and their number.
  int FindStockRecords(const BYTE* answer, int total, const BYTE** record, CStockInfo* stock, CPtrArray* list);
  // Whether the answer's head names the stock.
  BOOL IsStockAnswer(const BYTE* answer, int total, CStockInfo* stock);
  // The scope's market type and list count for a server sort; FALSE when the scope cannot be sorted.
  BOOL GetSortScope(int id, int* count, int* marketType);
  void OnScrolled(int reason, int value) override;
  BOOL IsServerSorted() override;
  BOOL ClearSortColumn(BOOL redraw = TRUE) override;
  void ClearNonFixedCells() override;
  BOOL IsColumnSortable(int row, int col) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;

  // The stocks the scope holds: the host's provider or, without one, the market's stock list.
  static void SetScopeProvider(ReportScopeProvider provider) { s_scopeProvider = provider; }
  static void SetRequestSender(ReportRequestSender sender) { s_requestSender = sender; }
  static void SetOpenStockHandler(ReportOpenStockHandler handler) { s_openStock = handler; }

  // ---- user actions ----
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  // The stocks of the list (the rows on screen when the server sorts).
  int GetAllStocks(CPtrArray& stocks);
  virtual BOOL CanOpenOnDblClk(UINT, int, int) { return TRUE; }
  // Writes the table as comma-separated text into the export folder; the path written, or empty.
  CString ExportText(LPCSTR fileName);
  // One column (by index) or every column of an id gets the width of `chars` characters plus
  // `extra` pixels: 1, 0 without columns or for a bad index, -2 when no column bears the id.
  int FitColumnWidth(int columnOrId, int chars, int extra, BOOL byIndex);
  // The names of the column sets ("TableColGroup.cfg"), in file order.
  static CStringArray* ReadColumnSetNames(CStringArray& names);
  // The column-set items of the header menu (at most 20), the current set checked; how many.
  int FillColumnSetMenu(CMenu* menu);
  virtual BOOL AllowsColumnSets() { return FALSE; }
  virtual void ShowHeaderMenu(LPCSTR text, int x, int y);
  // The header menu: "设置显示字段" (grayed while its dialog is missing), then the column sets.
  BOOL BuildHeaderMenu(CMenu& popup);
  // Whether a header command can run now (its update handler's answer).
  BOOL IsHeaderCommandOffered(UINT id);
  virtual void ShowContextMenu(int, int, const CQvCellId&) {}
  // The table's own entries in its page's menu (`backMenu`: the short menu of a table without
  // rows); the table takes their commands back through its page.
  virtual void AddPageMenuItems(CMenu*, BOOL /*backMenu*/) {}
  // The header menu's commands (27432..27474); FALSE for those left to others.
  BOOL OnHeaderCommand(UINT id);
  void OnUpdateColumnDialogCommand(UINT id, CCmdUI* ui);
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnSysChar(UINT ch, UINT repeat, UINT flags);
  void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  // Sector rows: moved (list indexes) or deleted, the sector file rewritten in the new order.
  BOOL MoveRow(int from, int to) override;
  int DeleteSelectedFromSector();
  // Whether the rows are a user's own sector, from which stocks may be removed.
  BOOL ListsUserSector() const;
  // Its rows read again from the user's sector file (after an import into it).
  int ReloadUserSector();
  // The page's command on the table's rows (1: remove them from the user's sector); rows removed.
  int ApplyColumnCommand(int command, int extra);
  int RemoveStockFromTable(BOOL rewrite, CStockInfo* stock);
  // The list's stocks as "type code name" lines: the count, or -1 (told) when the file fails.
  int WriteSectorText(LPCSTR path);
  int SaveRowsAsSector(LPCSTR name) override;
  int ExportSectorText();
  int GetPriceAtPoint(TablePricePoint* target, int x, int y);

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  LRESULT OnRefreshRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommDataMessage(WPARAM wParam, LPARAM lParam);
  BYTE* BuildQuotePacket(BYTE serial, SHORT* length, CPtrArray* stocksOut);
  BYTE* BuildSortedPagePacket(int id, BYTE serial, SHORT* length, CPtrArray* stocksOut);
  void SendPackets(BYTE serial, CPtrArray& packets, CShortArray& lengths, CPtrArray& stocks, int mode);
  static int RecordStride(const BYTE* packet, int total, int d);
  static int RecordBodyBytes(const BYTE* record, int length, const BYTE* end);
  // The scope's sector file written again from the list; FALSE for no named sector.
  BOOL RewriteSectorFile();
  // The rows laid out again from the row list, and their data asked for.
  void ShowRowList();

  DECLARE_MESSAGE_MAP()

 public:
  short m_marketFilter = -1;
  CPtrArray m_rowStocks;  // CStockInfo*, null for the fixed rows
  // The list entries the last sorted page answer ranked (a server-sorted list), until the rows
  // shown change otherwise than by a size change.
  int m_nRankedFirst = 0, m_nRankedLast = -1;
  CPtrArray m_columns;    // CQvGridColumn*
  CMap<WORD, WORD, int, int> m_columnIndex;
  UINT_PTR m_nFillTimer = 0;
  int m_nDeferredRows = 0;
  ReportScope m_scope;
  int m_nPagingMode = -1;
  CString m_tabName;
  CString m_fixedTitle;
  CString m_columnSetName;
  CString m_savedColumnSet;
  int m_nRankColumnId = -1;
  CStockInfo* m_pPendingFocusStock = nullptr;
  std::function<void(CStockInfo*)> m_focusFollower;
  BOOL m_bFollowerFocusFirst = FALSE;
  CStockInfo* m_pFollowedStock = nullptr;
  BYTE m_nLastSerial = 0;
  // The scope changed since the last request was built: no answer is this grid's until the next.
  BOOL m_bScopeUnasked = FALSE;
  // The last price each stock's row was written with: a push flashes by its move from it.
  CMap<void*, void*, int, int> m_lastPrices;
  struct RowIndex;
  class RowIndexScope;
  const RowIndex* m_pRowIndex = nullptr;  // while an answer's records are walked
  std::vector<std::pair<unsigned long long, int>> m_rowIndexRoom;
  // Column positions and source texts of the formatters' column ids for one market type, found once
  // while an answer's records are walked: every row of a market asks the same of each column.
  struct ColumnPlan {
    static constexpr int kFirstId = 10000, kIds = 256;
    struct Entry {
      bool known = false;
      int col = -1;
      const CString* text = nullptr;
    };
    WORD market = 0;
    bool used = false;
    Entry entries[kIds];
    // The id's entry; null for an id outside the range the formatters use.
    Entry* Of(int id) {
      const unsigned k = (unsigned)id - (unsigned)kFirstId;
      return k < (unsigned)kIds ? &entries[k] : nullptr;
    }
  };
  static constexpr int kColumnPlans = 4;
  std::unique_ptr<ColumnPlan[]> m_columnPlans;
  // The market type's plan while an answer's records are walked; null outside a walk or when every
  // plan is another market's.
  ColumnPlan* ColumnPlanOf(WORD market);
  void ForgetColumnPlans();

  static ReportScopeProvider s_scopeProvider;
  static ReportRequestSender s_requestSender;
  static ReportOpenStockHandler s_openStock;
};
