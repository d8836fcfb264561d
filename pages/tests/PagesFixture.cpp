#include "PagesFixture.h"
#include "market/StockFind.h"
#include "localdata/SampleData.h"
#include "localdata/LocalDataPaths.h"

IMPLEMENT_DYNCREATE(CTestPageFrame, CFrameWnd)

bool PagesTest::MakeSampleMarkets(int stocksPerMarket) {
  InstallStockLookup();
  SampleDataSpec spec;
  spec.stocksPerMarket = stocksPerMarket;
  spec.firstDate = 20240901;
  if (!MakeSampleData(spec)) return false;
  InitLocalDataRoots();
  return true;
}
