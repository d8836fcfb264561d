// The sample tree the end-to-end tests copy is made once per build and kept: it must hold the
// sample alone, never what the test that made it wrote into its folder first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "join/tests/TerminalSession.h"
#include "testing/TempFolder.h"

namespace {

// A folder that held a station's server list before its fill keeps that list, but its tree is not
// kept for the next tests: they get the sample's own files, with no server to connect to.
TEST(SampleTreeCacheTest, FilesATestWroteBeforeTheFillDoNotReachTheKeptTree) {
  SampleDataSpec spec;
  spec.stocksPerMarket = 3;  // a size no other test fills
  spec.firstDate = 20241101;
  std::error_code error;
  std::filesystem::remove_all(terminal_testing::KeptSampleTree(spec), error);
  const std::string list = "[行情主站]\r\n行情主站=127.0.0.1:7709\r\n";
  // An earlier test of the process left its program folder read and kept: the fill goes to the
  // folder given all the same.
  platform::TempFolder earlier;
  ResetProgramDirCaches();
  ASSERT_EQ(std::string(GetProgramDir()), earlier.WindowsPath());
  {
    platform::TempFolder first;
    std::filesystem::create_directories(first.Linux("Setting"), error);
    first.Write("Setting/Communication.ini", list);
    ASSERT_TRUE(terminal_testing::FillSampleTree(first, spec));
    EXPECT_TRUE(first.Exists("InitDat"));
    EXPECT_EQ(first.Read("Setting/Communication.ini"), list) << "the test's own list is replaced";
  }
  for (int fill = 0; fill < 2; ++fill) {  // made afresh, then copied from the kept tree
    platform::TempFolder next;
    ASSERT_TRUE(terminal_testing::FillSampleTree(next, spec));
    EXPECT_TRUE(next.Exists("InitDat")) << fill;
    EXPECT_FALSE(next.Exists("Setting/Communication.ini")) << "another test's server list, fill " << fill;
  }
  EXPECT_TRUE(std::filesystem::exists(terminal_testing::KeptSampleTree(spec) / "InitDat"));
  EXPECT_TRUE(std::filesystem::is_empty(earlier.LinuxPath())) << "the earlier test's folder was written";
}

}  // namespace
