// Sector indices: the next free code of the folder, the definition file both ways, the base close
// of a member, and the index's day bars against the weighted-price definition worked out by plain
// loops over the members' bars.
#include <cstring>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "localdata/SectorIndex.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "testing/TempFolder.h"
#include "win32/Paths.h"

namespace {

// The sector index functions are called directly, on bars and files that each test makes itself.
// Bar builds single records, Bars() holds them by member code, and LoadTestBars hands them to
// ComputeSectorIndexDays as its loader. Files go to a temporary folder owned by the fixture.
// Bars() is shared and not cleared between tests, so a test that computes days has to set the
// series of its members first.
KLineRecord Bar(int date, int open, int high, int low, int close, DWORD volume = 100, int amount = 10) {
  KLineRecord bar{};
  bar.nTime = date, bar.nOpen = open, bar.nHigh = high, bar.nLow = low, bar.nClose = close;
  bar.nVolume = volume, bar.nAmount = amount;
  return bar;
}

// Returned by reference, so that tests and loader work on the one map, built at its first use.
std::map<std::string, std::vector<KLineRecord>>& Bars() {
  static std::map<std::string, std::vector<KLineRecord>> bars;
  return bars;
}

// A code with an empty series succeeds with no bars, while an unknown code fails.
bool LoadTestBars(const CodeInfo& code, std::vector<KLineRecord>& out) {
  auto it = Bars().find(std::string(code.szCode, 6));
  if (it == Bars().end()) return false;
  out = it->second;
  return true;
}

// Copies exactly six characters and no terminator, so `code` must have at least six. Members point
// to their stock, so the caller keeps the returned value in a local that outlives the member list.
CStockInfo MakeStock(const char* code) {
  CStockInfo stock{};
  stock.m_code.wMarketType = 0x1101;
  memcpy(stock.m_code.szCode, code, 6);
  return stock;
}

struct SectorIndexTest : ::testing::Test {
  platform::TempFolder folder;
  // The name is appended directly to the folder path, so Path("") gives the folder itself.
  CString Path(const char* name) { return CString(folder.WindowsPath().c_str()) + name; }
};

TEST_F(SectorIndexTest, TheNextCodeFollowsTheLargestNumberOfTheFolder) {
  EXPECT_EQ(NextIndexCode(Path("")), "888001");
  folder.Write("888001", "x");
  folder.Write("888007", "x");
  folder.Write("notes.txt", "x");  // a title of another length
  // One past the largest number: 7 gives 008, and the free codes 002 to 006 are not filled in.
  EXPECT_EQ(NextIndexCode(Path("")), "888008");
  folder.Write("abc123", "x");  // any 6-character title counts
  EXPECT_EQ(NextIndexCode(Path("")), "888124");
  folder.Write("888999", "x");
  EXPECT_EQ(NextIndexCode(Path("")), "");  // no seven-character code
  EXPECT_TRUE(IsPlainIndexCode("888001"));
  // Two of these fail on length alone, with five and seven characters. "a/b:cd" has the right six,
  // so only its characters can get it refused.
  for (const char* bad : {"..\\x1", "88800", "8880011", "a/b:cd"}) EXPECT_FALSE(IsPlainIndexCode(bad)) << bad;
  EXPECT_FALSE(IsPlainIndexName("银行?"));
  EXPECT_TRUE(IsPlainIndexName("银行指数"));
  EXPECT_FALSE(IsSectorIndexMemberType(0x1100));
  // 0x120E is the type under which a sector index's own day bars are stored, so one sector index
  // cannot be a member of another.
  EXPECT_FALSE(IsSectorIndexMemberType(0x120E));
  EXPECT_FALSE(IsSectorIndexMemberType(0x2001));
  EXPECT_TRUE(IsSectorIndexMemberType(0x1201));
}

TEST_F(SectorIndexTest, ADefinitionReadsBackAsItWasWritten) {
  SectorIndexDefinition definition;
  definition.name = "银行指数";
  definition.baseDate = 20240102;
  // The second member has base close 0, which must survive the round trip like any other value.
  definition.members = {{"600000", 10250, 1500000.5, 0x1101}, {"000001", 0, 2000000, 0x1201}};
  ASSERT_TRUE(WriteSectorIndexDefinition(Path("888001"), definition));
  // Shares are written with six decimals and the market type in decimal: 4353 is 0x1101, 4609 is
  // 0x1201.
  EXPECT_EQ(folder.Read("888001"),
            "银行指数,20240102\r\n600000,10250,1500000.500000,4353\r\n000001,0,2000000.000000,4609\r\n");
  // Besides one full line this holds a line without the market field and a blank line; neither may
  // become a member.
  folder.Write("888002", "X,20240101\r\n600000,1000,5\r\n\r\n600036,2000,7.5,4353\r\n");
  SectorIndexDefinition back;
  ASSERT_TRUE(ReadSectorIndexDefinition(Path("888001"), back));
  EXPECT_EQ(back.name, "银行指数");
  EXPECT_EQ(back.baseDate, 20240102);
  ASSERT_EQ(back.members.size(), 2u);
  EXPECT_EQ(back.members[0].shares, 1500000.5);
  EXPECT_EQ(back.members[1].market, 0x1201);
  // `back` still holds two members from the read before, so a size of 1 also shows that reading
  // replaces the old list.
  ASSERT_TRUE(ReadSectorIndexDefinition(Path("888002"), back));
  ASSERT_EQ(back.members.size(), 1u);  // the three-field line is skipped
  EXPECT_EQ(back.members[0].code, "600036");
  EXPECT_FALSE(ReadSectorIndexDefinition(Path("888404"), back));
}

TEST_F(SectorIndexTest, TheBaseCloseIsTheSecondBarOnOrAfterTheBaseDate) {
  const std::vector<KLineRecord> bars = {Bar(20240102, 1, 1, 1, 100), Bar(20240103, 1, 1, 1, 110),
                                         Bar(20240104, 1, 1, 1, 120), Bar(20240105, 1, 1, 1, 130)};
  KLineRecord found{};
  EXPECT_EQ(GetBaseDayRecord(bars, 20240103, &found), 120);  // the base date trades: the day after
  EXPECT_EQ(found.nTime, 20240104);
  // A base date before all bars makes the 2nd the first bar and the 3rd the second, hence 110. The
  // record pointer may be null when only the close is wanted.
  EXPECT_EQ(GetBaseDayRecord(bars, 20231231, nullptr), 110);
  EXPECT_EQ(GetBaseDayRecord(bars, 20240105, nullptr), 0);  // no second bar
}

TEST_F(SectorIndexTest, DayBarsAreThePricesWeightedByShares) {
  // Member A trades every day; B is missing on the 4th and has a gap bar (open 0) on the 5th;
  // nobody trades on the 8th. Volumes of B pass 2^31.
  Bars()["600000"] = {Bar(20240102, 10000, 10500, 9800, 10000, 5, 7), Bar(20240103, 10100, 10600, 9900, 10400, 3000000000u, 8),
                      Bar(20240104, 10400, 10800, 10300, 10700, 7, 9), Bar(20240105, 10700, 11000, 10600, 10900, 8, 10)};
  // The gap bar has a high, low and close, so its zero open alone must keep it out, along with its
  // volume and amount.
  Bars()["600036"] = {Bar(20240102, 20000, 20300, 19900, 20000, 3000000000u, 70),
                      Bar(20240103, 20100, 20700, 20000, 20500, 3000000000u, 80), Bar(20240105, 0, 21000, 20800, 20900)};
  Bars()["600519"] = {};  // no bars: takes no part
  CStockInfo a = MakeStock("600000"), b = MakeStock("600036"), c = MakeStock("600519");
  const std::vector<SectorIndexMember> members = {{&a, 10000, 1000}, {&b, 20000, 3000}, {&c, 5000, 10}};
  std::vector<KLineRecord> calendar;
  for (int day : {20240102, 20240103, 20240104, 20240105, 20240108}) calendar.push_back(Bar(day, 1, 1, 1, 1));
  const std::vector<KLineRecord> days = ComputeSectorIndexDays(members, calendar, LoadTestBars, false);

  std::vector<KLineRecord> expected;
  // The expected bars are worked out day by day, looking at every bar of every member. That is
  // slow, but it shares no search with the function under test.
  for (const KLineRecord& day : calendar) {
    double weight = 0, sums[4] = {}, volume = 0, amount = 0;
    for (const SectorIndexMember& member : members) {
      for (const KLineRecord& bar : Bars()[std::string(member.stock->m_code.szCode, 6)]) {
        if (bar.nTime != day.nTime || !bar.nOpen || !bar.nHigh || !bar.nLow || !bar.nClose) continue;
        // The weight is summed anew for each day from the members that traded, so a missing member
        // does not pull the index down. On the 4th only A counts: 10700 over 10000 gives 107000.
        weight += member.shares * member.baseClose;
        const int prices[4] = {bar.nOpen, bar.nHigh, bar.nLow, bar.nClose};
        for (int k = 0; k < 4; ++k) sums[k] += prices[k] * member.shares;
        volume += bar.nVolume;
        amount += bar.nAmount;
      }
    }
    // No member traded, so the day gets no bar at all; this also avoids dividing by zero.
    if (weight == 0) continue;
    KLineRecord bar{};
    bar.nTime = day.nTime;
    int* fields[4] = {&bar.nOpen, &bar.nHigh, &bar.nLow, &bar.nClose};
    // On the 3rd the close is (10400 * 1000 + 20500 * 3000) / 70000000 = 1.027142..., stored as
    // 102714 with the rest cut off.
    for (int k = 0; k < 4; ++k) *fields[k] = (int)(sums[k] / weight * 100000);
    // The limit is applied while the sum is still a double, because converting a value too large
    // for DWORD is undefined.
    bar.nVolume = (DWORD)std::min(volume, 4294967295.0);
    bar.nAmount = (int)amount;
    expected.push_back(bar);
  }
  ASSERT_EQ(days.size(), expected.size());
  ASSERT_EQ(days.size(), 4u);  // the 8th has no bar
  for (size_t i = 0; i < days.size(); ++i) {
    EXPECT_EQ(days[i].nTime, expected[i].nTime);
    // Prices may differ by one: a tiny rounding difference between two ways of summing can move a
    // value across a whole number before it is cut.
    EXPECT_NEAR(days[i].nOpen, expected[i].nOpen, 1) << days[i].nTime;
    EXPECT_NEAR(days[i].nHigh, expected[i].nHigh, 1) << days[i].nTime;
    EXPECT_NEAR(days[i].nLow, expected[i].nLow, 1) << days[i].nTime;
    EXPECT_NEAR(days[i].nClose, expected[i].nClose, 1) << days[i].nTime;
    EXPECT_EQ(days[i].nVolume, expected[i].nVolume) << days[i].nTime;
    EXPECT_EQ(days[i].nAmount, expected[i].nAmount) << days[i].nTime;
  }
  EXPECT_EQ(days[0].nClose, 100000);  // every close at its base close
  EXPECT_EQ(days[0].nVolume, 3000000005u);  // past 2^31: summed unsigned
  EXPECT_EQ(days[1].nVolume, 4294967295u);  // 6e9 clamped to the field
}

TEST_F(SectorIndexTest, AMembersBarsOutOfTimeOrderMakeTheSameDaysAsInOrder) {
  // Bars in time order are searched by halving, others walked: both find each day's bar.
  const std::vector<KLineRecord> ordered = {Bar(20240102, 10000, 10500, 9800, 10000, 5, 7),
                                            Bar(20240103, 10100, 10600, 9900, 10400, 6, 8),
                                            Bar(20240105, 10700, 11000, 10600, 10900, 8, 10)};
  CStockInfo a = MakeStock("600000");
  const std::vector<SectorIndexMember> members = {{&a, 10000, 1000}};
  std::vector<KLineRecord> calendar;
  // The 4th is in the calendar but not in the member's bars, so both ways of searching also have
  // to cope with a day they cannot find.
  for (int day : {20240102, 20240103, 20240104, 20240105}) calendar.push_back(Bar(day, 1, 1, 1, 1));
  Bars()["600000"] = ordered;
  const std::vector<KLineRecord> inOrder = ComputeSectorIndexDays(members, calendar, LoadTestBars, false);
  // The same three bars as 5th, 2nd, 3rd.
  Bars()["600000"] = {ordered[2], ordered[0], ordered[1]};
  const std::vector<KLineRecord> outOfOrder = ComputeSectorIndexDays(members, calendar, LoadTestBars, false);
  ASSERT_EQ(inOrder.size(), 3u);
  ASSERT_EQ(outOfOrder.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(inOrder[i].nTime, ordered[i].nTime);
    EXPECT_NEAR(inOrder[i].nClose, ordered[i].nClose * 10, 1);  // base close 10000: the close over it, in 1/100000
    // Whole records are compared byte for byte, with no tolerance: the order of the bars may not
    // change even a rounding.
    EXPECT_EQ(std::memcmp(&inOrder[i], &outOfOrder[i], sizeof(KLineRecord)), 0) << inOrder[i].nTime;
  }
}

TEST_F(SectorIndexTest, TheDayFileAndTheLocalIndexFileHoldTheBars) {
  // The program's path is moved into the temporary folder and the cached folders are dropped, so
  // the local data file name is worked out beneath it.
  platform::SetModuleFileName(folder.WindowsPath() + "Merowlind.exe");
  ResetProgramDirCaches();
  const CString indexFolder = Path("板块指数\\");
  CreateFolderPath(indexFolder + "x");
  const std::vector<KLineRecord> days = {Bar(20240102, 100000, 101000, 99000, 100500)};
  ASSERT_TRUE(StoreSectorIndexDays(indexFolder, "888001", days));
  std::vector<KLineRecord> back;
  ASSERT_TRUE(ReadKLineFile(indexFolder + "day\\888001.day", back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].nClose, 100500);
  CodeInfo code{};
  code.wMarketType = 0x120E;
  memcpy(code.szCode, "888001", 6);
  const SHORT one = 1;
  // Storing writes the bars twice: to the index folder's day file, and to the local data file of
  // this code under type 0x120E.
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, 16, NAME_NORMAL, CString(), &one), back));
  EXPECT_EQ(back[0].nClose, 100500);
  // This code has the right length of six, so it must be refused for its characters; otherwise the
  // path would climb out of the index folder.
  EXPECT_FALSE(StoreSectorIndexDays(indexFolder, "..\\..\\", days));
  // Drops the cached paths again, since they point into a folder that goes away with this test.
  ResetProgramDirCaches();
}

}  // namespace
