#pragma once
// The quote table of one stock beside its charts: five ask and five bid levels with their volumes
// in two groups of rows, the last trade and the day's figures. Variants: 1 stocks, 2 bonds,
// 3 funds, 4 ETFs (the fund's five levels beside its stock basket's, and the IOPV). It reads the
// quote blocks of whatever answers reach the pane: pushes, quote answers and the intraday heads;
// an ETF also asks for its basket (the ETF quote).
#include "charts/rightpanels/DrawRTable.h"

#include "charts/rightpanels/PanelRecords.h"

enum : int { QUOTE_STOCK = 1, QUOTE_BOND = 2, QUOTE_FUND = 3, QUOTE_ETF = 4 };

// An ETF's quote as the ETF table shows it: prices in the code's price unit.
struct EtfQuote {
  PanelLevel bids[5], asks[5];              // the fund's own, from the best
  PanelLevel basketBids[5], basketAsks[5];  // its stock basket's
  int nNew = 0;
  int nIopv = 0;
  int nHandSize = 0;
};
// The quote of an ETF quote answer (0x0307; its prices float yuan); FALSE when too short or not
// of an ETF.
BOOL ReadEtfQuoteAnswer(const BYTE* data, int received, EtfQuote* out);

// The previous close of the history day the quote table showed last; the tick list uses it for
// history ticks.
int& HistoryPrevClose();

class CDrawRStockInfo : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRStockInfo)

 public:
  CDrawRStockInfo();
  CDrawRStockInfo(const RECT* area, int variant);

  virtual void SetupRows(CQvViewObj* host);
  // prevClose below 1 takes the stock's own.
  virtual void FillQuote(const PanelStockQuote& quote, const PanelTradeBlock& trade, int prevClose);
  // The ETF rows (variant 4); prevClose below 1 takes the stock's own.
  virtual void FillEtfQuote(const EtfQuote& quote, int prevClose);
  int OnCommData(CommNotice* notice, CWnd* view) override;
  // An ETF asks for its basket besides its quotes.
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  int GetVariant() const { return m_nVariant; }
  // Another stock starts without the last one's basket.
  void SetStocks(const CStockInfo* records, int count, CQvViewObj* host) override {
    m_etf = EtfQuote{};
    CDrawRTable::SetStocks(records, count, host);
  }
  // Bytes of the market's own part of a real-time record that the table reads.
  virtual int QuoteBodySize() const { return (int)sizeof(PanelStockQuote); }

 protected:
  void SetupEtfRows(CQvViewObj* host);
  void SetupTwoGroups(const std::vector<TableItemDef>& rows, CQvViewObj* host);

  int m_nVariant = QUOTE_STOCK;
  EtfQuote m_etf;  // the last one: a push brings the fund's levels, the ETF quote the basket's
};
