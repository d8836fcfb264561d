#pragma once
// The quote table of one stock beside its charts: five ask and five bid levels with their volumes
// in two groups of rows, the last trade and the day's figures. Variants: 1 stocks, 2 bonds,
// 3 funds. It reads the quote blocks of whatever answers reach the pane: pushes, quote answers
// and the intraday heads.
#include "charts/rightpanels/DrawRTable.h"

#include "charts/rightpanels/PanelRecords.h"

enum : int { QUOTE_STOCK = 1, QUOTE_BOND = 2, QUOTE_FUND = 3 };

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
  int OnCommData(CommNotice* notice, CWnd* view) override;
  int GetVariant() const { return m_nVariant; }
  // Bytes of the market's own part of a real-time record that the table reads.
  virtual int QuoteBodySize() const { return (int)sizeof(PanelStockQuote); }

 protected:
  int m_nVariant = QUOTE_STOCK;
};
