#pragma once
// The futures tables of the pane: the quote table of a contract (plain, or with the deeper book of
// the markets that publish one) and the long/short statistics of its open interest. Both read
// the futures layout of the real-time record (96 bytes after the trade block).
#include "charts/rightpanels/DrawRStockInfo.h"

constexpr int FUTURES_QUOTE_SIZE = 96;

// One contract's book levels 1-5 in a 0x0209 answer or 0x0A0A push.
constexpr int EXTRA_LEVELS_ITEM_SIZE = 88;

class CDrawRFuturesQuote : public CDrawRStockInfo {
 public:
  explicit CDrawRFuturesQuote(const RECT* area);

  // The layout of the stock's market: plain, five levels (0x4501), three (0x4401) or 0x5900's.
  void Init(CQvViewObj* host, const CStockInfo* stock);
  void SetupRows(CQvViewObj* host) override { Init(host, GetStock()); }
  int QuoteBodySize() const override { return FUTURES_QUOTE_SIZE; }
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  int OnCommData(CommNotice* notice, CWnd* view) override;
  // Works on its own copy of the block: the answer other tables read stays as it came.
  void FillQuote(const PanelStockQuote& quote, const PanelTradeBlock& trade, int prevClose) override;
  // Levels 2.. of an extra-levels item (the 80 bytes after its code).
  void FillExtraLevels(const BYTE* levels);
  // Book depth of the layout: 5, 3, or 0 for the plain one (10 for 0x5900's ten prices).
  int GetDepth() const { return m_nDepth; }
  WORD GetLayoutMarket() const { return m_wLayout; }

 private:
  void PutVolumeBeside(int ladderItem, const CString& text);
  int LadderRow(BOOL ask, int level) const;

  WORD m_wLayout = 0;  // 0x4501, 0x4401, 0x5900 or 0 (plain)
  int m_nDepth = 0;
  int m_nLadderFirst = -1;  // row of 卖⑤ (or the first ask level)
  int m_nVolumeFirst = -1;  // row of the first empty-label volume item
};

class CDrawRFuturesLongShort : public CDrawRStockInfo {
 public:
  explicit CDrawRFuturesLongShort(const RECT* area);

  void SetupRows(CQvViewObj* host) override;
  int QuoteBodySize() const override { return FUTURES_QUOTE_SIZE; }
  void SetStocks(const CStockInfo* records, int count, CQvViewObj* host) override;
  // It asks for nothing: the pane's quote of the contract feeds it.
  BYTE* MakeRequests(const CodeInfo*, int, SHORT* length, INT_PTR, INT_PTR, CPtrArray*,
                     CArray<SHORT, SHORT>*) override {
    if (length) *length = 0;
    return nullptr;
  }
  void FillQuote(const PanelStockQuote& quote, const PanelTradeBlock& trade, int prevClose) override;
  int GetPrevOpenInterest() const { return m_nPrevOpenInterest; }

 private:
  int m_nPrevOpenInterest = 0;
};
