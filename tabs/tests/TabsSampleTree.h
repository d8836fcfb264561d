#pragma once
// The sample tree a tabs test suite shares (making it is the slow part): its markets with their
// stock types and the menu ids the terminal gives them when its code lists arrive.
#include <gtest/gtest.h>

#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "testing/TempFolder.h"
#include "localdata/tests/SampleTreeCopy.h"

namespace tabs_testing {

// Null (with a test failure) when the tree could not be made; the caller deletes it.
inline platform::TempFolder* MakeSampleTree(int stocksPerMarket) {
  auto* folder = new platform::TempFolder;
  ResetProgramDirCaches();
  InstallStockLookup();
  SampleDataSpec spec;
  spec.stocksPerMarket = stocksPerMarket;
  spec.firstDate = 20241201;
  EXPECT_TRUE(sample_testing::MakeSampleDataOnce(folder->LinuxPath(), spec));
  InitLocalDataRoots();
  for (WORD category : {0x1000, 0x2000, 0x4000, 0x5000, 0x8000}) AssignStockTypeIds(category);
  return folder;
}

inline void DropSampleTree(platform::TempFolder*& folder) {
  delete folder;
  folder = nullptr;
  ResetProgramDirCaches();
  // The roots named the folder just removed: a later test would write its files there.
  ResetLocalDataRoots();
}

}  // namespace tabs_testing
