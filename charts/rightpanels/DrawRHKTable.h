#pragma once
// The Hong Kong tables of the pane: the compact quote above the other panels, the text quote of
// twenty values, the static data page and the value table (both also fed by the day's statistics
// answer), and the bid/ask queues with their share bar. All read the Hong Kong layout of the
// real-time record (108 bytes after the trade block).
#include "charts/rightpanels/DrawRStockInfo.h"

// Bytes of the Hong Kong market part of a real-time record.
constexpr int HK_QUOTE_SIZE = 108;

// The compact quote table of a Hong Kong stock: ten values in two groups.
class CDrawRHKQuote : public CDrawRStockInfo {
 public:
  explicit CDrawRHKQuote(const RECT* area);
  void SetupRows(CQvViewObj* host) override;
  void FillQuote(const PanelStockQuote& quote, const PanelTradeBlock& trade, int prevClose) override;
  int QuoteBodySize() const override { return HK_QUOTE_SIZE; }
};

// A Hong Kong table fed by live quotes (and, for some, the day's statistics answer 0x0609).
class CDrawRHKLiveTable : public CDrawRTable {
 public:
  explicit CDrawRHKLiveTable(const RECT* area) : CDrawRTable(area) {}
  int OnLButtonDown(UINT, int, int, CWnd*) override { return 0; }
  int OnCommData(CommNotice* notice, CWnd* view) override;
  // b: the 108-byte market part; t: the trade block; ref 0 takes the stock's previous close.
  virtual void FillLive(const BYTE* b, const BYTE* t, int ref) = 0;
  virtual void FillStatistics(const BYTE*) {}

 protected:
  // Formats by the stock's unit and decimals.
  CString Price(int value, int base) const;
  int Reference(int ref) const;
  // 0x0609 for the table's stock (statistics tables).
  BYTE* StatisticsRequest(int serial, SHORT* length);
};

// The text quote: twenty labelled values in one column (variant 1 for 40012, 0 for 40021).
class CDrawRHKTextQuote : public CDrawRHKLiveTable {
 public:
  CDrawRHKTextQuote(const RECT* area, int variant);
  void Init(CQvViewObj* host);
  void SetStocks(const CStockInfo* records, int count, CQvViewObj* host) override;
  void FillLive(const BYTE* b, const BYTE* t, int ref) override;
  int GetVariant() const { return m_nVariant; }

 private:
  int m_nVariant;
};

// The static data page: range, volatility, month and 52-week extremes, per-deal figures.
class CDrawRHKStatic : public CDrawRHKLiveTable {
 public:
  CDrawRHKStatic(const RECT* area, int variant);
  void Init(CQvViewObj* host);
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  void FillLive(const BYTE* b, const BYTE* t, int ref) override;
  void FillStatistics(const BYTE* a) override;

 private:
  int m_nVariant;
};

// The value table: 21 values (two groups under window style bits 0x84), scrolled like the averages.
class CDrawRHKValue : public CDrawRHKLiveTable {
 public:
  explicit CDrawRHKValue(const RECT* area);
  void Init(CQvViewObj* host, int variant);
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  int OnMouseWheel(UINT, SHORT delta, int x, int y) override { return ScrollByWheel(delta, x, y); }
  int OnKeyDown(UINT key, UINT, UINT, CQvViewObj*) override { return ScrollByKey(key); }
  void FillLive(const BYTE* b, const BYTE* t, int ref) override;
  void FillStatistics(const BYTE* a) override;
  int GetVariant() const { return m_nVariant; }

 private:
  int m_nVariant = 1;
};

// The bid and ask queues: best prices, five levels of shares and orders a side, and a bar that
// splits the width as the queued shares do. Painted from the last block received.
class CDrawRHKBidAsk : public CDrawRHKLiveTable {
 public:
  explicit CDrawRHKBidAsk(const RECT* area);
  void Init(CQvViewObj* host);
  void SetStocks(const CStockInfo* records, int count, CQvViewObj* host) override;
  // Nothing of its own: the pane's quote of the stock feeds it.
  BYTE* MakeRequests(const CodeInfo*, int, SHORT* length, INT_PTR, INT_PTR, CPtrArray*,
                     CArray<SHORT, SHORT>*) override {
    if (length) *length = 0;
    return nullptr;
  }
  void Draw(CDC* dc, const RECT* clip) override;
  void FillLive(const BYTE* b, const BYTE* t, int ref) override;
  // " 1.23K (005)": queued shares and orders of a level; empty for no shares or no orders.
  static CString FormatQueueLevel(int volume, int orders);
  // The bid side's share of all queued shares (0.5 when none are queued).
  double BidShare() const;

 private:
  BYTE m_lastBlock[HK_QUOTE_SIZE] = {};
  CString m_strBidPrice;
  CString m_strAskPrice;
};

// K and M units of Hong Kong volumes and amounts (base 0): "1.23M", "4.56K", "999".
CString HKUnitsText(double value);
