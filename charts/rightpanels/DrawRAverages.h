#pragma once
// The averages table of a stock: 10-, 20- and 50-day average prices, the month's and the 52
// weeks' highs and lows, from one answer of their own. It scrolls with the wheel and the arrows.
#include "charts/rightpanels/DrawRStockInfo.h"
#include "charts/rightpanels/DrawRTable.h"

class CDrawRAverages : public CDrawRTable {
 public:
  explicit CDrawRAverages(const RECT* area);

  // The rows by the window style (two groups when its bit 4 is set); once, after construction.
  void Init(CQvViewObj* host);
  // The seven values of an averages answer (its length checked by the caller).
  void FillAverages(const BYTE* answer);

  int OnMouseWheel(UINT flags, SHORT delta, int x, int y) override { return ScrollByWheel(delta, x, y); }
  int OnKeyDown(UINT key, UINT, UINT, CQvViewObj*) override { return ScrollByKey(key); }
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  int OnCommData(CommNotice* notice, CWnd* view) override;
};

// The quote table of the exchange-rate category (market category 0x8000): ten prices of a code in
// two groups of five, from the price block of its real-time record (open, high, low, last, the
// quoted buying and selling prices).
// A rate's quote: open, high, low, last, buy and sell.
constexpr int FOREX_QUOTE_SIZE = 24;

class CDrawRQuote8000 : public CDrawRStockInfo {
 public:
  explicit CDrawRQuote8000(const RECT* area);
  // A quote answer's record of a rate holds its own 24 bytes, not a stock's part.
  int QuoteBodySize() const override { return FOREX_QUOTE_SIZE; }

  // Clears the values and sets the rows up; once, after construction.
  virtual void Init(CQvViewObj* host, int kind);
  void SetupRows(CQvViewObj* host) override { Init(host, m_nKind); }
  // The price block of the record (its first 24 bytes: open, high, low, last, buy, sell).
  void FillQuote8000(const BYTE* block, int reference);
  void FillQuote(const PanelStockQuote& quote, const PanelTradeBlock& trade, int reference) override;

 private:
  SHORT m_nKind = 0;
};
