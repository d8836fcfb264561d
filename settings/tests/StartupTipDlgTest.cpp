// The tip of the day over a tips file of its own: the fields of a line, the position kept between
// starts, the first line again after the last and after the file changed, and a missing file.
#include "settings/StartupTipDlg.h"

#include <gtest/gtest.h>

#include <string>

#include "chartbase/SettingsFiles.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

namespace {

TEST(StartupTipLine, ALineSplitsIntoTipHeaderAndFooter) {
  struct Case {
    const char* line;
    const char* tip;
    const char* header;
    const char* footer;
  } cases[] = {
      {"A\tB\tC", "A", "B", "C"},
      {"A\t\tC", "A", "您是否知道...", "C"},
      {"A\tB", "A", "B", ""},
      {"A", "A", "您是否知道...", ""},
      {"A\tB\t\t\tC  ", "A", "B", "C"},
  };
  for (const Case& c : cases) {
    CString tip, header, footer;
    CStartupTipDlg::SplitTipLine(c.line, tip, header, footer);
    EXPECT_EQ(tip, c.tip) << c.line;
    EXPECT_EQ(header, c.header) << c.line;
    EXPECT_EQ(footer, c.footer) << c.line;
  }
}

struct StartupTipDlgTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override {
    ResetProgramDirCaches();
    folder.MakeFolder("Setting");
  }
  std::string Tip() {
    CStartupTipDlg dialog;
    return (LPCSTR)dialog.m_tip;
  }
};

// One tip per start, stepping through the file and coming round to the first after the last; the
// position survives between starts, and "下一个" steps as well.
TEST_F(StartupTipDlgTest, EachStartShowsTheNextTipAndTheFirstAfterTheLast) {
  folder.Write("Setting/tips.txt", "一\r\n二\r\n三\r\n");
  EXPECT_EQ(Tip(), "一");
  EXPECT_EQ(Tip(), "二");
  {
    CStartupTipDlg dialog;
    EXPECT_EQ(dialog.m_tip, "三");
    dialog.ReadNextTip();
    EXPECT_EQ(dialog.m_tip, "一");
    EXPECT_EQ(dialog.m_showAtStart, 1);
  }
  EXPECT_EQ(Tip(), "二");
}

// A file replaced (another modification time) starts at its first line; a kept position beyond
// the end of a shortened file does too; a missing file says so.
TEST_F(StartupTipDlgTest, AChangedOrShortenedFileStartsAtItsFirstLine) {
  folder.Write("Setting/tips.txt", "一\r\n二\r\n三\r\n");
  EXPECT_EQ(Tip(), "一");
  EXPECT_EQ(Tip(), "二");
  ::WritePrivateProfileString("Tip", "TimeStamp", "Mon Jan  1 00:00:00 2001", GetProfileIniPath());
  EXPECT_EQ(Tip(), "一");
  ::WritePrivateProfileString("Tip", "FilePos", "5000", GetProfileIniPath());
  EXPECT_EQ(Tip(), "一");
  ::WritePrivateProfileString("Tip", "StartUp", "1", GetProfileIniPath());
  CStartupTipDlg quiet;
  EXPECT_EQ(quiet.m_showAtStart, 0);
}

TEST_F(StartupTipDlgTest, AMissingFileShowsItsMessageAndWritesNothing) {
  CStartupTipDlg dialog;
  EXPECT_FALSE(dialog.m_fileOpen);
  EXPECT_EQ(dialog.m_header, "Oops!");
  EXPECT_EQ(dialog.m_tip, "文件不存在！");
  char stored[16] = "";
  ::GetPrivateProfileString("Tip", "FilePos", "", stored, sizeof stored, GetProfileIniPath());
  EXPECT_STREQ(stored, "");
}

}  // namespace
