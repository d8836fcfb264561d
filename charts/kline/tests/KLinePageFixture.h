#pragma once
// The sample tree with the settings and the indicators a K-line page needs, and its stocks.
#include "charts/kline/tools/DefaultIndicators.h"
#include "chartbase/PublicData.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/StockFind.h"

class KLinePageFixture : public SampleTreeTest {
 protected:
  void SetUp() override {
    SampleTreeTest::SetUp();
    LoadExRights("");
    GetPublicData()->BuildDefaultItems();
    kline_demo::InstallDefaultIndicators();
  }
  CStockInfo* Stock(int index = 0) {
    const CodeInfo code = SampleStockCode(0x1100, index);
    return FindStockByCode(&code, FALSE);
  }
  static constexpr RECT kArea{0, 0, 900, 600};
};
