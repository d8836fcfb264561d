/*
 * Checks three independent helpers: a table that stores ints in slots picked by hashing a code or
 * a text, arithmetic on dates packed as yyyymmdd, and the folder names of a market's data. Tests
 * that depend on today's date install a manual clock first, so their results do not change with
 * the day they run. The folder test uses a temporary folder for the one directory it expects to be
 * created.
 */
#include "MarketFixture.h"
#include "market/CodeHashTable.h"
#include "market/MarketDataFolders.h"
#include "market/PackedDateCheck.h"
#include "win32/Clock.h"

TEST(CodeHashTable, FirstCodeKeepsItsSlot) {
  CCodeHashTable table;
  EXPECT_FALSE(table.Create(0));
  ASSERT_TRUE(table.Create(999999));
  CodeInfo a, b, c;
  FillCode(a, 0x1101, "600000");
  FillCode(b, 0x1201, "600000");  // same six bytes in another market: the same slot
  FillCode(c, 0x1101, "600036");
  EXPECT_TRUE(table.SetAtCode(&a, 7));
  // The second store is refused and the first value stays, so looking up b finds the 7 stored for
  // a.
  EXPECT_FALSE(table.SetAtCode(&b, 8));
  ASSERT_NE(table.LookupCode(&b), nullptr);
  EXPECT_EQ(*table.LookupCode(&b), 7);
  EXPECT_EQ(table.LookupCode(&c), nullptr);
  EXPECT_TRUE(table.SetAtText("abc", 3));
  EXPECT_EQ(*table.LookupText("abc"), 3);
  EXPECT_EQ(table.GetAt(-1), nullptr);
  EXPECT_EQ(table.GetAt(999999), nullptr);
}

TEST(CodeHashTable, CodeSlotsBeyondASmallTableAreNotStored) {
  CCodeHashTable table;
  ASSERT_TRUE(table.Create(10));
  CodeInfo code;
  FillCode(code, 0x1101, "600000");
  // A code's slot is its hash modulo 999999 whatever the table's size, so a table of 10 can store
  // it only when that slot happens to be below 10.
  const UINT index = CCodeHashTable::HashCode(&code) % 999999u;
  EXPECT_EQ(table.SetAtCode(&code, 1) != 0, index < 10u);
  EXPECT_EQ(CCodeHashTable::HashText("a"), 97u);
  EXPECT_EQ(CCodeHashTable::HashText("ab"), 97u * 33 + 98);
}

TEST(PackedDateCheck, CalendarRules) {
  EXPECT_TRUE(IsLeapYear(2000));
  // Takes a plain year or a packed date; 20040101 is judged as 2004.
  EXPECT_TRUE(IsLeapYear(20040101));
  EXPECT_FALSE(IsLeapYear(1900));
  // Months count from zero, so 1 is February and 3 is April.
  EXPECT_EQ(DaysInMonthOfIndex(2024, 1), 29);
  EXPECT_EQ(DaysInMonthOfIndex(2023, 1), 28);
  EXPECT_EQ(DaysInMonthOfIndex(2023, 3), 30);
  EXPECT_EQ(DaysInMonthOfIndex(2023, 12), 30);
  // Month and occurrence both count from zero: January 2024 begins on a Monday, which makes
  // occurrence 1 the 8th.
  EXPECT_EQ(NthMondayOfMonth(2024, 0, 0), 20240101);
  EXPECT_EQ(NthMondayOfMonth(2024, 0, 1), 20240108);
  EXPECT_EQ(NthMondayOfMonth(2023, 9, 0), 20231002);
}

TEST(PackedDateCheck, ValidDatesAreRealAndHaveCome) {
  // 2024-06-15 12:00 in Shanghai.
  platform::ManualClock clock(1718424000LL * 1000000);
  platform::ScopedClock scoped(clock);
  const struct {
    int date;
    bool valid;
  } cases[] = {{19700101, false}, {19710101, true},  {20000229, true},  {20040229, true}, {19000229, false},
               {20230229, false}, {20240615, true},  {20240616, false}, {20380101, false}, {20241301, false},
               {0, false}};
  // Today still counts as past, but tomorrow, 20240616, does not.
  for (const auto& c : cases) EXPECT_EQ(IsValidPastPackedDate(c.date) != 0, c.valid) << c.date;
  EXPECT_EQ(PackedDateToCTime(0).GetTime(), 0);
  EXPECT_EQ(PackedDateToCTime(20240614).GetDay(), 14);
  EXPECT_EQ(PackedDateToCTime(20240614).GetHour(), 0);
  // The stamp holds month 6, day 10 and 10:30 but no year; the 2024 matches the clock set above.
  EXPECT_EQ(PackedDateOfShortStamp(6101030), 20240610);
  EXPECT_EQ(TimeToPackedDate(CTime::GetCurrentTime().GetTime()), 20240615);
}

TEST(PackedDateCheck, TimeOfDayRangesMayWrapPastMidnight) {
  auto at = [](int h, int m) { return CTime(2024, 6, 15, h, m, 30); };
  const struct {
    int h, m;
    bool inside;
  } wrap[] = {{23, 30, true}, {1, 0, true}, {12, 0, false}, {0, 0, false}, {22, 0, true}, {2, 0, true}};
  // A start later than the end makes the range cross midnight: 23:30 and 1:00 lie within 22:00 to
  // 2:00 and 12:00 does not. Both ends are inside.
  for (const auto& c : wrap) EXPECT_EQ(IsTimeOfDayInRange(at(c.h, c.m), at(22, 0), at(2, 0)) != 0, c.inside) << c.h;
  EXPECT_TRUE(IsTimeOfDayInRange(at(10, 0), at(9, 30), at(11, 30)));
  EXPECT_FALSE(IsTimeOfDayInRange(at(12, 0), at(9, 30), at(11, 30)));
}

TEST(MarketDataFolders, NamesFollowTheMarketAndDataKind) {
  platform::TempFolder folder;
  // 0x8100 does not fit a positive SHORT and becomes -32512, the text used below as this market's
  // folder name.
  CMarketDataFolders shanghai(0x1101), forex((SHORT)0x8100);
  EXPECT_EQ(shanghai.GetMarketFolderName(TRUE), "SHASE");
  EXPECT_EQ(shanghai.GetMarketModeName(1), "上海市场盘后");
  EXPECT_EQ(shanghai.GetMarketModeName(7), "上海市场");
  EXPECT_EQ(forex.GetMarketFolderName(TRUE), "-32512");
  shanghai.SetDataRoot("Z:\\data", TRUE);
  CString path, extension;
  EXPECT_EQ(shanghai.GetDataKindFolder(160, path, extension), 1);
  EXPECT_EQ(path, "Z:\\data\\SHASE\\day\\");
  EXPECT_EQ(extension, ".day");
  EXPECT_EQ(shanghai.GetDataKindFolder(777, path, extension), 1);
  EXPECT_EQ(path, "Z:\\data\\SHASE\\tend\\");
  // An unknown kind returns 0 and clears the path left by the call before.
  EXPECT_EQ(shanghai.GetDataKindFolder(17, path, extension), 0);
  EXPECT_TRUE(path.IsEmpty());
  shanghai.SetFileFolder((folder.WindowsPath() + "files").c_str());
  EXPECT_TRUE(folder.Exists("files"));
  // The file name starts with the market type in decimal: 0x1101 is 4353.
  EXPECT_EQ(shanghai.m_strFiles[CMarketDataFolders::NEWS], (folder.WindowsPath() + "files\\4353News.txt").c_str());
}
