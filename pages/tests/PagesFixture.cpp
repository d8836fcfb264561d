/*
 * Builds a sample market tree in the test's folder and then sets up the local data roots.
 */
#include "PagesFixture.h"
#include "market/StockFind.h"
#include "localdata/SampleData.h"
#include "localdata/tests/SampleTreeCopy.h"
#include "localdata/LocalDataPaths.h"

IMPLEMENT_DYNCREATE(CTestPageFrame, CFrameWnd)

bool PagesTest::MakeSampleMarkets(int stocksPerMarket) {
  InstallStockLookup();
  SampleDataSpec spec;
  spec.stocksPerMarket = stocksPerMarket;
  spec.firstDate = 20240901;
  // A failed write returns early, with the stock lookup already installed.
  if (!sample_testing::MakeSampleDataOnce(m_folder.LinuxPath(), spec)) return false;
  InitLocalDataRoots();
  return true;
}
