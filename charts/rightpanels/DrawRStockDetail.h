#pragma once
// The scrolling list of a stock's latest trades: time, price, volume and, by layout, the trade
// count, the open-interest change and the open/close kind of a futures trade. It turns the
// cumulative fields of the ticks into per-trade values. For an index the same list shows the
// related indices (name, value, change). The futures list fixes its column widths as fractions
// of the table and colours each row by its price against the row before.
#include <vector>

#include "charts/rightpanels/DrawRTable.h"

struct TickItem;

enum : int {
  TICKS_COUNT = 1,     // time, price, hands, trades
  TICKS_FUTURES = 2,   // time, price, hands, open-interest change, open/close
  TICKS_CHANGE = 3,    // time, price, change
  TICKS_PRICE = 4,     // time, price
  TICKS_RELATED = 5,   // name, price, change
  TICKS_PLAIN = 0,     // time, price, hands
};

// Rows a list keeps: pushes of a long day drop the oldest half beyond it.
constexpr int MAX_TICK_ROWS = 8000;
// Most related codes one list request names.
constexpr int MAX_RELATED_CODES = 20;

// The codes the list of an index shows; filled by the terminal (the reference indices by default).
using RelatedCodeSource = int (*)(const CodeInfo* code, CodeInfo* out, int room);
void SetRelatedCodeSource(RelatedCodeSource source);
// The quote request of a list of codes: every code in order, its count the number written.
std::vector<BYTE> BuildQuoteListRequest(const CodeInfo& own, const CodeInfo* codes, int count, BYTE serial,
                                        DWORD requester);

class CDrawRStockDetail : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRStockDetail)

 public:
  CDrawRStockDetail();
  explicit CDrawRStockDetail(const RECT* area);

  virtual void SetupColumns(CQvViewObj* host, int layoutKind);
  void SetStocks(const CStockInfo* records, int count, CQvViewObj* host) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  int OnMouseWheel(UINT flags, SHORT delta, int x, int y) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) override;
  int Activate(int, CQvViewObj*) override { return 0; }
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  int OnCommData(CommNotice* notice, CWnd* view) override;

  // Appends a row for the tick (row -1) when it is a trade of its own; prevClose 0 takes the stock's.
  BOOL AddTick(TickItem tick, int prevClose, BOOL fromPush);
  void AddRelatedQuote(int newPrice, const CStockInfo& stock);
  int GetLayoutKind() const { return m_nLayoutKind; }
  // The rows needed to show every used row; the list follows the newest row.
  void FollowNewest();
  // Whether the table lists related codes instead of ticks.
  BOOL ListsRelated() const;
  // How many of the day's latest ticks the list asks for: a row more than it shows, and one
  // before them to count the first row's volume from.
  int TicksToAsk() const;

 protected:
  void DropOldestRows(int rows);
  // Restarts the list from a tick answer's ticks (count bounded by the answer's length). `before`,
  // when given, is the day's tick just before them: the first row counts its volume and trades
  // from it, as every later row does from the row before.
  void TakeTicks(const BYTE* ticks, int count, int lot, BOOL history, const BYTE* before = nullptr);

  DWORD m_dwLastVolume = 0;
  int m_nLastPrice = 0;
  int m_nPriceUnit = 1000;
  SHORT m_nDecimals = 2;
  int m_nLotSize = 100;
  int m_nLastExtra = 0;
  int m_nLastBuyPrice = 0;
  int m_nLastSellPrice = 0;
  SHORT m_nLastMinute = -1;
  int m_nLayoutKind = -1;
  // A tick answer of the stock's day was taken: before it, a pushed record only sets the base its
  // next trade counts from (its volume is the day's so far, not a trade's).
  BOOL m_bDayTaken = FALSE;
};

class CDrawRFuturesDetail : public CDrawRStockDetail {
  DECLARE_DYNCREATE(CDrawRFuturesDetail)

 public:
  CDrawRFuturesDetail() = default;
  explicit CDrawRFuturesDetail(const RECT* area) : CDrawRStockDetail(area) {}

  void SetColumnRatios(CQvViewObj* host, int layoutKind, const int* widths, int count);
  void Draw(CDC* dc, const RECT* clip) override;
  // The colour of cell c by its row's price against the previous row's, or -1 to keep it.
  COLORREF RowMoveColour(int index) const;

 private:
  std::vector<float> m_ratios;
};
