#pragma once
// The sample data tree, generated once per test program and copied into a folder of its own for
// each test suite; each test starts with the program folder pointed at it and the markets read
// back from its code lists.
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

#include <filesystem>
#include <memory>
#include <string>

class SampleTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = std::make_unique<platform::TempFolder>();
    Point();
    s_made = Fill(s_folder->LinuxPath());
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
  // Generating the tree costs seconds under the sanitizers, a copy a few milliseconds: the first
  // suite of the program generates it and keeps a copy, the later ones start from that copy, so
  // each suite still gets a tree no other suite has written to.
  struct Pristine {
    std::string path;
    ~Pristine() {
      std::error_code error;
      if (!path.empty()) std::filesystem::remove_all(path, error);
    }
  };
  static bool Fill(const std::string& folder) {
    namespace fs = std::filesystem;
    static Pristine pristine;
    std::error_code error;
    if (pristine.path.empty()) {
      if (!MakeSampleData(Spec())) return false;
      const std::string copy = folder + "-sample";
      fs::copy(folder, copy, fs::copy_options::recursive, error);
      if (error) {  // this suite has its tree; the next one generates again
        fs::remove_all(copy, error);
        return true;
      }
      pristine.path = copy;
      return true;
    }
    fs::copy(pristine.path, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    return !error;
  }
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
    for (WORD type : {WORD(0x1100), WORD(0x1200), SAMPLE_HONG_KONG, SAMPLE_FUTURES, SAMPLE_OUTER, SAMPLE_FOREX}) ReleaseMassDataFile(GetMarketList(type));
    SampleTreeTest::TearDown();
  }
};
