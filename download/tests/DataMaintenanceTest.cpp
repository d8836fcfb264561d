// The data maintenance pages' jobs: the generation job of the period choices (with the refusals a
// user reads) and the installation job of each format.
#include "download/DownloadData.h"

#include <gtest/gtest.h>

namespace {

GenerationChoice Choice(bool dayMode, int days, CTime start, CTime end, int stocks = 3) {
  GenerationChoice choice;
  choice.dayMode = dayMode;
  choice.days = days;
  choice.start = start;
  choice.end = end;
  choice.stocks = stocks;
  choice.file = "Z:\\tmp\\out.day";
  return choice;
}

}  // namespace

TEST(DataMaintenance, GenerationJobsAndTheirRefusals) {
  const CTime now(2007, 6, 15, 10, 0, 0);
  const CTime day(2007, 6, 1, 0, 0, 0);
  struct Case {
    GenerationChoice choice;
    bool made;
    int start, count;
    const char* refusal;
  } cases[] = {
      {Choice(true, 0, now, now), true, 20070615, 0, ""},
      {Choice(true, 10, now, now), true, 20070605, 10, ""},
      {Choice(true, 10000, now, now), false, 0, 0, " 您输入的数值太大,导致了时间越界,请重新调整！ "},
      {Choice(true, -1, now, now), false, 0, 0, " 设置有误，请重新调整！ "},
      {Choice(false, 0, day, day), true, 20070601, 20070601, ""},
      {Choice(false, 0, now, day), false, 0, 0, " 设置有误，请重新调整！ "},
      {Choice(false, 0, day, CTime(2007, 7, 1, 0, 0, 0)), false, 0, 0, " 设置有误，请重新调整！ "},
      {Choice(false, 0, day, day, 0), false, 0, 0, " 设置有误，请重新调整！ "},
  };
  for (const Case& c : cases) {
    InstallJob job;
    CString refusal;
    ASSERT_EQ(BuildGenerationJob(c.choice, now, &job, &refusal) != FALSE, c.made) << c.start;
    if (!c.made) {
      EXPECT_EQ(std::string((LPCSTR)refusal), c.refusal);
      continue;
    }
    EXPECT_EQ(job.wFlags, INSTALL_JOB_GENERATE);
    EXPECT_EQ(job.generation.nStartDate, c.start);
    EXPECT_EQ(job.generation.nDayCount, c.count);
    EXPECT_EQ(std::string((LPCSTR)job.generation.strResultPath), "Z:\\tmp\\out.day");
  }
}

TEST(DataMaintenance, InstallationJobsCarryTheFormatsFlags) {
  const struct {
    int format;
    WORD flags;
  } cases[] = {{0, INSTALL_JOB_PACKAGE | 0x0020}, {1, INSTALL_JOB_PACKAGE | 0x0040}, {2, INSTALL_JOB_PACKAGE | 0x8000}};
  for (const auto& c : cases) {
    const InstallJob job = BuildInstallationJob(c.format, "Z:\\data\\set.dad");
    EXPECT_EQ(job.wFlags, c.flags) << c.format;
    EXPECT_EQ(std::string((LPCSTR)job.strPath), "Z:\\data\\set.dad");
  }
}
