#pragma once
// The quote table of a market index: value, change, volume and amount, the market's order-book
// pressure and the counts of rising, unchanged and falling stocks, in two groups of eleven rows.
#include "charts/panels/DrawRTable.h"

struct PanelIndexQuote;

class CDrawRIndexInfo : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRIndexInfo)

 public:
  CDrawRIndexInfo();
  explicit CDrawRIndexInfo(const RECT* area);

  void Setup(CQvViewObj* host);
  // prevClose of 0 or less takes the index's own.
  void FillIndexQuote(const PanelIndexQuote& quote, int prevClose);
  int OnCommData(CommNotice* notice, CWnd* view) override;
};
