#pragma once
// The classified indices of a market (分类指数走势): six index lines in two rows of three, each with
// its name, last value and change, one cursor across them. The six follow the market's first
// three indices in its list.
#include "charts/trend/CutIndexGroup.h"

class CCutMulIndex : public CCutIndexGroup {
  DECLARE_DYNCREATE(CCutMulIndex)

 public:
  static constexpr int kIndices = 6;

  CCutMulIndex();
  // The six of the market of `stock` (a reference index of the page's category).
  CCutMulIndex(CQvViewObj* host, CStockInfo* stock);

  int RecalcLayout(const RECT* rect, CQvViewObj* host, int keep) override;
  // The values of index i's legend after its name: "last  change" (empty before its minutes).
  CString GetLegendValues(int i) const;
};

// Registers the page with the chart host's page table (view kind 8, sub-kinds 24 and 33).
void RegisterMulIndexPage();
