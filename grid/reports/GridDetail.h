#pragma once
// The detail grids of one stock: the base that keeps the stock and fills a page record by record,
// the daily-bar detail (F1 on a K-line page), the tick-by-tick detail (F1 on an intraday page) and
// the price distribution (F2). Each lists its records in pages of two column groups.
#include "grid/table/QvGridTable.h"
#include "localdata/Records.h"

class CChartDC;

// A bar as the daily-bar detail shows it: the bar and its five-bar averages of close and volume.
#pragma pack(push, 1)
struct DetailBarRecord {
  KLineRecord bar;
  int nAvgClose;
  int nAvgVolume;
};
#pragma pack(pop)
static_assert(sizeof(DetailBarRecord) == 48);

// Ticks of answers 0x0601 and pushes 0x0A06.
using TickRecord = TickItem;

// One price of the price distribution.
struct PriceVolumeEntry {
  int nPrice;
  int nVolume;
  int nInner;
  int nOuter;
};

class CGridTableDetailBase : public CQvGridTable {
  DECLARE_DYNCREATE(CGridTableDetailBase)

 public:
  explicit CGridTableDetailBase(CWnd* owner = nullptr);
  ~CGridTableDetailBase() override;

  void FillRange(const GridPage* page) override;
  void OnFixedRowClick(const CQvCellId& cell, int direction) override;
  int GetStyleId() override { return 26190; }
  CStockInfo* GetFocusStock() override { return m_stock; }
  BOOL ClearSortColumn(BOOL redraw = TRUE) override;
  BOOL CanSwitchColumnSet() override { return FALSE; }
  int SetScope(const ReportScope& scope, int flags = 0) override;
  // The scope, and the columns of the stock the first time.
  int SetScopeAndColumns(const ReportScope& scope, int flags = 0);
  CString GetTitleText() override { return CString(); }
  BOOL OpensOnLastRow(const CQvGridCreateParam*) override { return TRUE; }
  // Fills one grid row from the record of the list index; TRUE when it wrote a row.
  virtual BOOL FillDetailRow(int row, int index, int unit, int decimals, int reference);
  // Sorts the records by a column; the base only shows the current page again.
  virtual void SortDetailRecords(int columnId);
  CStockInfo* GetStock() const { return m_stock; }
  CWnd* GetOwner() const { return m_owner; }
  // Ends a column set-up: the column index and the header row.
  void SetupColumns(LPCSTR name) override;

  // Price unit, display decimals and base price of the grid's stock.
  void GetPriceFormat(int* unit, int* decimals, int* reference) const;
  // The answer's bytes when it is complete and current (pushes always are), else null.
  const BYTE* CurrentAnswer(const CommNotice* notice, WORD* type) const;
  // The answer is about the grid's stock (the code of its head).
  BOOL IsStockAnswer(const BYTE* packet) const;
  // Offset (from 20) of the stock's entry in an answer of {code; int32 n; n × 24 bytes} entries, read
  // only within `total` bytes; -1 when absent or when an entry runs past the end.
  static int FindStockEntryOffset(const BYTE* packet, int total, const CStockInfo* stock);
  // The grid stock's quote record in a quote answer (int32 count at 16, records from 20) and the
  // bytes it has; null when absent or when the walk cannot go on within `total` bytes.
  const BYTE* FindQuoteRecord(const BYTE* packet, int total, int* length) const;
  // Appends the market tables' own record of the stock to a request's code list: the list is sent
  // later, when the grid (and its private copy) may be gone. Nothing when no market lists it.
  static void AddListedStock(CPtrArray* list, const CStockInfo* stock);
  // Sorts `count` records by a double key each and returns them in order.
  static void SortByValues(void** items, double* values, int count, BOOL ascending);

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  // Writes a cell by column id (format 0x15); nothing when the column is absent.
  void SetDetailText(int row, int id, LPCSTR text);
  void ClearRowCells(int row);

  DECLARE_MESSAGE_MAP()

  CWnd* m_owner = nullptr;
  CStockInfo* m_stock = nullptr;
};

class CGridTechDetail : public CGridTableDetailBase {
  DECLARE_DYNCREATE(CGridTechDetail)

 public:
  explicit CGridTechDetail(CWnd* owner = nullptr);
  ~CGridTechDetail() override;

  void SetupColumns(LPCSTR name) override;
  void OnScrolled(int reason, int value) override;
  void OnPageKey(UINT key) override;
  void ApplyRowList() override {}
  BYTE* BuildRequests(int* count, BYTE serial, SHORT* length, int infoFlag, CPtrArray* stocksOut,
                      CPtrArray* packets, CShortArray* lengths) override;
  void OnAnswer(const CommNotice* notice) override;
  int SetScope(const ReportScope& scope, int flags = 0) override;
  BOOL FillDetailRow(int row, int index, int unit, int decimals, int reference) override;
  void SortDetailRecords(int columnId) override;
  // The newest bars until the user has paged; then the page the user chose is kept.
  BOOL OpensOnLastRow(const CQvGridCreateParam*) override { return m_nPageAnchor == -1; }

  // Merges bars into the raw store, rebuilds the period bars and the rows.
  void AddBars(const KLineRecord* records, int count);
  int GetBarCount() const { return m_nBarCount; }
  const DetailBarRecord* GetBar(int i) const { return i >= 0 && i < m_nBarCount ? &m_bars[i] : nullptr; }
  int GetRawCount() const { return m_nRawCount; }
  const KLinePeriodBlock& GetPeriodBlock() const { return m_block; }
  BOOL IsMoreWanted() const { return m_bMoreWanted; }
  // Whether an answer came from the local store rather than a server; set by the host.
  typedef BOOL (*LocalAnswerTest)(const CommNotice* notice);
  static void SetLocalAnswerTest(LocalAnswerTest test) { s_localTest = test; }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  double SortValue(const DetailBarRecord& bar, int id) const;
  DECLARE_MESSAGE_MAP()

  KLinePeriodBlock m_block{};
  int m_nPeriod = 6;
  CString m_periodName;
  int m_nBarCount = 0;
  DetailBarRecord* m_bars = nullptr;
  int m_nRawCount = 0;
  KLineRecord* m_raw = nullptr;
  BOOL m_bMoreWanted = TRUE;
  int m_nPageAnchor = -1;
  static LocalAnswerTest s_localTest;
};

class CGridTrendDetail : public CGridTableDetailBase {
  DECLARE_DYNCREATE(CGridTrendDetail)

 public:
  explicit CGridTrendDetail(CWnd* owner = nullptr);
  ~CGridTrendDetail() override;

  void ApplyRowList() override;
  BYTE* BuildRequests(int* count, BYTE serial, SHORT* length, int infoFlag, CPtrArray* stocksOut,
                      CPtrArray* packets, CShortArray* lengths) override;
  void OnAnswer(const CommNotice* notice) override;
  void SetupColumns(LPCSTR name) override;
  int SetScope(const ReportScope& scope, int flags = 0) override;
  BOOL FillDetailRow(int row, int index, int unit, int decimals, int reference) override;
  void SortDetailRecords(int columnId) override;

  void ClearTicks();
  double GetTickValue(const TickRecord* tick, int columnId) const;
  // Takes in the records of a tick answer (cumulative volumes); `count` records at `records`.
  void TakeTickAnswer(const TickRecord* records, int count);
  // Appends pushed ticks in time order; stops at an older tick or a new page.
  void AppendTicks(const TickRecord* ticks, int count);
  // Derives one tick from a pushed real-time quote record.
  void AddQuoteTick(const BYTE* record, int length);
  int GetTickCount() const { return (int)m_ticks.GetSize(); }
  const TickRecord* GetTick(int i) const {
    return i >= 0 && i < m_ticks.GetSize() ? static_cast<const TickRecord*>(m_ticks[i]) : nullptr;
  }
  int GetHandSizeValue() const { return m_nHandSize; }

  // Builds the 0x0601 tick request of a stock (and the 0x0A06 subscription for Hong Kong).
  static BYTE* BuildTickRequest(CQvGridTable* table, const CStockInfo* stock, BYTE serial, SHORT* length,
                                CPtrArray* stocksOut, CPtrArray* packets, CShortArray* lengths);

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void AppendTick(const TickRecord& tick);
  DECLARE_MESSAGE_MAP()

  CPtrArray m_ticks;  // TickRecord*
  int m_nHandSize = 100;
  DWORD m_nLastVolume = 0;
  short m_nLastShownTime = -1;
  int m_nLastPushStamp = 0x10000;  // beyond 16 bits: no quote carries it
};

class CGridSpread : public CGridTableDetailBase {
  DECLARE_DYNCREATE(CGridSpread)

 public:
  explicit CGridSpread(CWnd* owner = nullptr);
  ~CGridSpread() override;

  void SetupColumns(LPCSTR name) override;
  BYTE* BuildRequests(int* count, BYTE serial, SHORT* length, int infoFlag, CPtrArray* stocksOut,
                      CPtrArray* packets, CShortArray* lengths) override;
  void OnAnswer(const CommNotice* notice) override;
  BOOL FillDetailRow(int row, int index, int unit, int decimals, int reference) override;
  void SortDetailRecords(int columnId) override;
  BOOL CanStartDrag(int row, int col) override;
  BOOL DrawDataCellItem(CDC* dc, int row, int col, CRect rect, BOOL erase, int kind, CQvGridColumn* column,
                        CQvColumnDef* def, CFont* font, CFont* numberFont, const GridHighlightStyle* highlight,
                        CQvGridItem* item) override;

  void EmptyTable();
  void AddTicks(const TickRecord* ticks, int count);
  void AddPushedQuote(const BYTE* record, int count);
  // Fits the two bar columns into the width left by the others.
  void FitBarColumns();
  int GetEntryCount() const { return (int)m_entries.GetSize(); }
  const PriceVolumeEntry* GetEntry(int i) const {
    return i >= 0 && i < m_entries.GetSize() ? static_cast<const PriceVolumeEntry*>(m_entries[i]) : nullptr;
  }
  // Found: TRUE and its index; else FALSE and the index where the price belongs (descending).
  BOOL FindPrice(int price, int* index) const;
  DWORD GetDayVolume() const { return m_nDayVolume; }
  // Test hook: the next entry allocations fail.
  static void FailAllocationsForTest(BOOL on) { s_failAlloc = on; }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  PriceVolumeEntry* EntryForPrice(int price, BOOL* inserted, int* index);
  void UpdateExtremes(const PriceVolumeEntry* entry);
  DECLARE_MESSAGE_MAP()

  CPtrArray m_entries;  // PriceVolumeEntry*, descending price
  DWORD m_nLastVolume = 0;
  int m_nInnerMax = 0, m_nInnerMin = 0x7FFFFFFF, m_nOuterMax = 0, m_nOuterMin = 0x7FFFFFFF;
  DWORD m_nDayVolume = 0;
  BYTE m_lastQuote[112] = {};
  TickRecord m_lastTick{};
  static BOOL s_failAlloc;
};
