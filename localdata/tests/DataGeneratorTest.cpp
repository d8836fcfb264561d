// Bars of chosen dates gathered from an installed data folder into one result file.
#include "foundation/FileRoutines.h"
#include "localdata/DataGenerator.h"

#include "NoticeWindow.h"
#include "foundation/ProgramPaths.h"
#include "localdata/KLineSource.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A source record is ten ints without padding, with the date in field 0.
struct SourceBar {
  int field[10];
};
static_assert(sizeof(SourceBar) == 40);

// Gives each field its own value, so a shifted or swapped field shows in the comparison: close 100
// makes field 1 101 and field 9 109. Field 7 is set after the loop, which would otherwise
// overwrite it.
SourceBar Src(int date, int close) {
  SourceBar b{};
  b.field[0] = date;
  for (int i = 1; i < 10; ++i) b.field[i] = close + i;
  b.field[7] = 0x7777AAAA;  // only its low half reaches the result
  return b;
}

std::string Bytes(const std::vector<SourceBar>& bars) {
  return std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(SourceBar));
}

// A result bar is a plain prefix of the source bar that ends inside field 7, so fields 8 and 9
// never appear in it.
std::string Gen(const SourceBar& b) { return std::string(reinterpret_cast<const char*>(&b), GEN_DATA_BAR); }

// Builds one stock's part of the result: its head, then its bars in file order. nLength counts
// bytes and not bars, so two bars give 2 * GEN_DATA_BAR.
std::string Item(WORD market, const char* code, const std::string& bars) {
  GenDataItemHead head{};
  head.nMark = -1;
  head.code.wMarketType = market;
  memcpy(head.code.szCode, code, 6);
  head.nLength = static_cast<int>(bars.size());
  return std::string(reinterpret_cast<const char*>(&head), sizeof(head)) + bars;
}

// The explicit length 8 keeps the four zero bytes after the -1.
const std::string kEndMark("\xFF\xFF\xFF\xFF\0\0\0\0", 8);

class DataGeneratorTest : public ::testing::Test {
 protected:
  // Lays out five day files, of which three hold usable bars. The minute folder stays empty until
  // the minute test fills it.
  void SetUp() override {
    ResetProgramDirCaches();
    for (const char* f : {"data", "data/shase", "data/shase/day", "data/sznse", "data/sznse/day", "data/shase/min"})
      m_folder.MakeFolder(f);
    m_folder.Write("data/shase/day/600000.day",
                   Bytes({Src(20040301, 100), Src(20040302, 110), Src(20040303, 120)}));
    m_folder.Write("data/shase/day/600001.day", Bytes({Src(20040302, 210)}));
    m_folder.Write("data/sznse/day/000001.day", Bytes({Src(20040303, 320), Src(20040305, 330)}));
    m_folder.Write("data/sznse/day/000002.day", "");                         // empty: no item
    m_folder.Write("data/sznse/day/000003.day", std::string(50, '\x01'));    // cut inside a record
  }
  void TearDown() override {
    // The selection is set through a free function and not on a generator, so it would outlive the
    // test and limit the files of the next one.
    SetGeneratorSelection({});
    ResetProgramDirCaches();
  }

  CString Result() const { return m_folder.Windows("out.dat").c_str(); }
  // Uses a new generator for each run and keeps its file count for Body, which compares it with
  // the header on disk. Body therefore has to follow the Generate call that wrote the file.
  std::string Generate(int start, int count, int minute = 0, NoticeWindow* window = nullptr) {
    CDataGenerator generator;
    if (window) generator.SetNotify(window->Handle(), WM_USER + 5);
    GenerationParams job;
    job.nStartDate = start;
    job.nDayCount = count;
    job.strResultPath = Result();
    job.nMinute = minute;
    m_fileCount = 0;
    const std::string text = (LPCSTR)generator.Generate(job);
    m_fileCount = generator.Header().nFileCount;
    return text;
  }
  // The result file without its creation time.
  std::string Body() const {
    std::string bytes = m_folder.Read("out.dat");
    EXPECT_GE(bytes.size(), 16u);
    // Slot 1 is the creation time, which differs from run to run; its 0 here is a filler that is
    // not compared.
    const int head[4] = {GEN_DATA_MAGIC, 0, m_fileCount, GEN_DATA_VERSION};
    int got[4];
    memcpy(got, bytes.data(), 16);
    EXPECT_EQ(got[0], head[0]);
    EXPECT_EQ(got[2], head[2]);
    EXPECT_EQ(got[3], head[3]);
    return bytes.substr(16);
  }

  platform::TempFolder m_folder;
  int m_fileCount = 0;
};

TEST(DataGeneratorDates, CalendarDaysAndEndDates) {
  struct Case {
    // count is a number of calendar days or, when it is itself a date, the last day, included:
    // 20040301 with 20040305 gives five days. An end before the start and a negative count give
    // none.
    int start, count;
    std::vector<int> dates;
  } cases[] = {
      {20040228, 3, {20040228, 20040229, 20040301}},
      {20030228, 2, {20030228, 20030301}},
      {20040301, 20040305, {20040301, 20040302, 20040303, 20040304, 20040305}},
      {20040301, 20040229, {}},
      {20041231, 2, {20041231, 20050101}},
      {20040301, -3, {}},
      {20040230, 3, {}},  // no such day: nothing follows it either
  };
  for (const Case& c : cases) {
    CDataGenerator generator;
    std::vector<int> dates;
    generator.BuildDateList(c.start, c.count, dates);
    EXPECT_EQ(dates, c.dates) << c.start << " " << c.count;
  }
}

// Either slash can end the folder part, but in "/x/y\z.day" the cut comes after the last forward
// slash and the backslash stays in the title.
TEST(DataGeneratorDates, FileTitles) {
  struct Case {
    const char* path;
    const char* title;
  } cases[] = {
      {"", ""}, {"a", "a"}, {"C:\\d\\600000.day", "600000.day"}, {"/x/y\\z.day", "y\\z.day"}, {"plain.day", "plain.day"},
  };
  for (const Case& c : cases) EXPECT_STREQ((LPCSTR)CDataGenerator::GetFileTitle(c.path), c.title) << c.path;
}

TEST_F(DataGeneratorTest, TwoDatesKeepTheirOrderPerStock) {
  const std::string text = Generate(20040302, 2);
  EXPECT_EQ(text, "^_^ 数据生成成功,结果文件:" + m_folder.Windows("out.dat") + "\r\n\r\n");
  EXPECT_EQ(m_fileCount, 5);  // every file found, also those without data
  // The days are 20040302 and 20040303, so the bars of the 1st and the 5th drop out. Items follow
  // the folders, shase before sznse, and the codes within them.
  const std::string expected = Item(0x1100, "600000", Gen(Src(20040302, 110)) + Gen(Src(20040303, 120))) +
                               Item(0x1100, "600001", Gen(Src(20040302, 210))) +
                               Item(0x1200, "000001", Gen(Src(20040303, 320))) + kEndMark;
  EXPECT_EQ(Body(), expected);
}

TEST_F(DataGeneratorTest, OneDateHasItsOwnTextAndMissingDataLeavesTheEarlierResult) {
  EXPECT_EQ(Generate(20040310, 1), ":-( 没有找到任何数据,生成 " + m_folder.Windows("out.dat") + " 失败!\r\n\r\n");
  EXPECT_FALSE(m_folder.Exists("out.dat"));
  EXPECT_EQ(Generate(20040305, 1), "^_^ 数据生成成功!\r\n\r\n^_^ 结果文件:" + m_folder.Windows("out.dat") + "!\r\n\r\n");
  const std::string earlier = m_folder.Read("out.dat");
  EXPECT_EQ(Body(), Item(0x1200, "000001", Gen(Src(20040305, 330))) + kEndMark);

  // One day and several days have different texts on success but share the failure text, so both
  // are tried. Neither may touch the earlier result or leave a temporary file.
  for (int days : {1, 3}) {
    EXPECT_EQ(Generate(20040310, days), ":-( 没有找到任何数据,生成 " + m_folder.Windows("out.dat") + " 失败!\r\n\r\n");
    EXPECT_EQ(m_folder.Read("out.dat"), earlier);
    EXPECT_FALSE(m_folder.Exists(std::string("out.dat") + WHOLE_FILE_TEMP_SUFFIX));
  }
  // A result that cannot be put in place leaves the earlier one too.
  m_folder.MakeFolder(std::string("out.dat") + WHOLE_FILE_TEMP_SUFFIX);
  // These two days do have bars, as another test shows, so the failure can come only from putting
  // the finished file in place.
  EXPECT_EQ(Generate(20040302, 2).find(":-("), 0u);
  EXPECT_EQ(m_folder.Read("out.dat"), earlier);
}

TEST_F(DataGeneratorTest, EveryDateOfTheFirstFileGrowsWithTheOthers) {
  // With start 0 the dates come from the files themselves. The first file supplies the 1st to the
  // 3rd, yet the bar of 20040305, found only in 000001, is in the result too.
  Generate(0, 0);
  const std::string expected =
      Item(0x1100, "600000", Gen(Src(20040301, 100)) + Gen(Src(20040302, 110)) + Gen(Src(20040303, 120))) +
      Item(0x1100, "600001", Gen(Src(20040302, 210))) +
      Item(0x1200, "000001", Gen(Src(20040303, 320)) + Gen(Src(20040305, 330))) + kEndMark;
  EXPECT_EQ(Body(), expected);
}

TEST_F(DataGeneratorTest, OneDateInTheFirstFileIsThatDate) {
  m_folder.Write("data/shase/day/600000.day", Bytes({Src(20040302, 110)}));
  // With a single bar in the first file the list does not grow: 20040302 stays the only date, and
  // 000001, which has bars of the 3rd and the 5th, gets no item.
  Generate(0, 0);
  EXPECT_EQ(Body(), Item(0x1100, "600000", Gen(Src(20040302, 110))) +
                        Item(0x1100, "600001", Gen(Src(20040302, 210))) + kEndMark);
}

TEST_F(DataGeneratorTest, MinuteFilesMatchMonthAndDay) {
  m_folder.Write("data/shase/min/600000.day",
                 Bytes({Src(4010930, 1), Src(4011500, 2), Src(4020930, 3), Src(4019999, 4), Src(4000930, 5)}));
  // The first field of a minute bar holds month, day and time without a year: 4010930 / 10000 =
  // 401, which matches 1 April. 4019999 also gives 401 and is kept, as the time part is not
  // checked; 4020930 gives 402 and 4000930 gives 400.
  Generate(20040401, 1, 1);
  EXPECT_EQ(m_fileCount, 1);
  EXPECT_EQ(Body(), Item(0x1100, "600000", Gen(Src(4010930, 1)) + Gen(Src(4011500, 2)) + Gen(Src(4019999, 4))) +
                        kEndMark);
}

TEST_F(DataGeneratorTest, NoTargetOrNoDateAsksWhereTheResultShallGo) {
  const std::string ask = "^_^ 请您告诉我您要将结果输出到何处?\r\n\r\n或者您指定的日期为无效日期\r\n\r\n";
  // Called without the helper, because that one fills in a result path every time.
  CDataGenerator generator;
  GenerationParams job;
  job.nStartDate = 20040302;
  job.nDayCount = 2;
  EXPECT_EQ(std::string((LPCSTR)generator.Generate(job)), ask);
  EXPECT_EQ(Generate(20040302, -1), ask);
  // Month 13 and day 40 form no date, which is answered with the same question as a missing path.
  EXPECT_EQ(Generate(20041340, 1), ask);
  EXPECT_FALSE(m_folder.Exists("out.dat"));
}

TEST_F(DataGeneratorTest, SelectionLimitsTheFilesRead) {
  CodeInfo a{0x1101, {'6', '0', '0', '0', '0', '1'}}, b{0x1201, {'0', '0', '0', '0', '0', '1'}},
      missing{0x1101, {'6', '0', '0', '0', '0', '9'}};
  // The selection names markets 0x1101 and 0x1201, while the items carry 0x1100 and 0x1200, the
  // values of the folders. A selected code without a file is passed over and not counted.
  SetGeneratorSelection({a, b, missing});
  Generate(20040302, 2);
  EXPECT_EQ(m_fileCount, 2);
  EXPECT_EQ(Body(), Item(0x1100, "600001", Gen(Src(20040302, 210))) +
                        Item(0x1200, "000001", Gen(Src(20040303, 320))) + kEndMark);
}

TEST_F(DataGeneratorTest, ReportsEachFileAndStopsWhenTheWindowSaysSo) {
  NoticeWindow window;
  int proceed = 1;
  // The window answers with the address of an int and not with the int itself, so changing proceed
  // is enough to change the answer for the second run.
  NoticeWindow::Answer() = reinterpret_cast<LRESULT>(&proceed);
  Generate(20040302, 2, 0, &window);
  ASSERT_EQ(NoticeWindow::Sent().size(), 6u);  // start and one per file
  EXPECT_EQ(NoticeWindow::Sent()[0].wParam, 2u);

  NoticeWindow::Sent().clear();
  proceed = 0;
  const std::string earlier = m_folder.Read("out.dat");
  EXPECT_EQ(Generate(20040302, 2, 0, &window), "O_O 用户终止生成" + m_folder.Windows("out.dat") + "\r\n\r\n");
  EXPECT_EQ(m_folder.Read("out.dat"), earlier);  // a stopped run leaves the last result
  EXPECT_FALSE(m_folder.Exists(std::string("out.dat") + WHOLE_FILE_TEMP_SUFFIX));
  // Only the start was reported: the 0 is obeyed before the first file is announced.
  EXPECT_EQ(NoticeWindow::Sent().size(), 1u);
  // The answer points at a local variable, so it is cleared before that variable goes out of
  // scope.
  NoticeWindow::Answer() = 0;
}

}  // namespace
