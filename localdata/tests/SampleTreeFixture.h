#pragma once
// The sample data tree, generated once per test program into a folder of its own; each test
// starts with the program folder pointed at it and the markets read back from its code lists.
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/MassDataFile.h"
#include "localdata/SampleData.h"
#include "market/CodeListFile.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/MarketTable.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

class SampleTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = std::make_unique<platform::TempFolder>();
    Point();
    s_made = MakeSampleData(Spec());
    ForgetTables();
  }
  static void TearDownTestSuite() {
    ForgetTables();
    s_folder.reset();
    ResetProgramDirCaches();
  }
  void SetUp() override {
    ASSERT_TRUE(s_made);
    Point();
    LoadCodeListFiles();
  }
  void TearDown() override { ForgetTables(); }

  static SampleDataSpec Spec() {
    SampleDataSpec spec;
    spec.stocksPerMarket = 40;
    spec.hongKongAndFutures = true;
    return spec;
  }
  static const platform::TempFolder& Folder() { return *s_folder; }

 private:
  static void Point() {
    ResetProgramDirCaches();
    ResetLocalDataRoots();
    InitLocalDataRoots();
  }
  static void ForgetTables() {
    FreeMarketTable();
    FreeExRightsMap(TRUE);
    ClearFinanceMap(TRUE);
    ResetLocalDataRoots();
  }
  static inline std::unique_ptr<platform::TempFolder> s_folder;
  static inline BOOL s_made = FALSE;
};

// The sample tree served through the store: the markets' cache files go before their lists.
class SampleStoreTest : public SampleTreeTest {
 protected:
  void TearDown() override {
    for (WORD type : {WORD(0x1100), WORD(0x1200), SAMPLE_HONG_KONG, SAMPLE_FUTURES}) ReleaseMassDataFile(GetMarketList(type));
    SampleTreeTest::TearDown();
  }
};
