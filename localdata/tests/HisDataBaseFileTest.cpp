/*
 * Drives the day-block store for tick and trend files through LoadIndex, WriteDay and ReadDay, and
 * checks the returned records, the index entries and the raw file size. The fixture's Write, Read
 * and EntryOf each open the file anew and load the index before anything else, so they depend only
 * on what is on disk. Ticks puts a seed into each price, which lets one price tell the day and
 * position a record came from. The tests go from the layout of a first day through growth,
 * eviction and damaged files to two concurrent writers.
 */
#include "LocalDataFixture.h"
#include "foundation/PackedDate.h"
#include "localdata/HisDataBaseFile.h"

#include <cstring>

namespace {

// A price is seed * 1000 + position: record 49 of seed 8 is 8049. Keep counts at 1000 or less, or
// the prices of neighbouring seeds overlap.
std::vector<TickItem> Ticks(int count, int seed) {
  std::vector<TickItem> ticks(count);
  for (int i = 0; i < count; ++i) {
    ticks[i] = TickItem{};
    ticks[i].nMinute = (SHORT)i;
    ticks[i].nPrice = seed * 1000 + i;
    ticks[i].dwVolume = (DWORD)(i * 10);
  }
  return ticks;
}

// Offset of the first data block: a 24-byte header and room for 250 index entries of 16 bytes,
// 4024 in all. The index has its full size from the first day, so adding days does not push the
// blocks down.
constexpr int kIndexEnd = 24 + 250 * 16;

}  // namespace

class HisDataBaseFileTest : public LocalDataTest {
 protected:
  std::string Path() const { return m_folder.Windows("600000.tik"); }
  int Write(int date, int count, int seed = 0) {
    CHisDataBaseFile file(Path().c_str(), HISDB_TICK);
    if (!file.LoadIndex()) return 0;
    // Without a seed the day of the month is used, so 20240108 gives prices from 8000.
    const auto ticks = Ticks(count, seed ? seed : date % 100);
    return file.WriteDay(ticks.data(), count, nullptr, date);
  }
  // The day's prices, or an empty list when it is not read.
  std::vector<int> Read(int day, int start = -1, int count = 0, int current = 20240110) {
    CHisDataBaseFile file(Path().c_str(), HISDB_TICK);
    std::vector<int> prices;
    CDataBuffer buffer;
    if (!file.LoadIndex() || !file.ReadDay(&buffer, nullptr, day, start, count, current)) return prices;
    for (int i = 0; i < buffer.Length / 24; ++i) prices.push_back(reinterpret_cast<TickItem*>(buffer.Data)[i].nPrice);
    return prices;
  }
  HisDbIndexEntry EntryOf(int date) {
    CHisDataBaseFile file(Path().c_str(), HISDB_TICK);
    HisDbIndexEntry e{};
    file.LoadIndex();
    // With no buffer, ReadDay delivers only the index entry and no records.
    file.ReadDay(nullptr, &e, date, -1, 0, 0);
    return e;
  }
};

TEST_F(HisDataBaseFileTest, FirstDayLaysOutHeaderIndexAndBlock) {
  ASSERT_EQ(Write(20240105, 100), 1);
  const std::string bytes = m_folder.Read("600000.tik");
  ASSERT_EQ(bytes.size(), (size_t)kIndexEnd + 2400);
  HisDbHeader header;
  memcpy(&header, bytes.data(), sizeof header);
  EXPECT_EQ(header.nKind, HISDB_TICK);
  EXPECT_EQ(header.nVersion, 2003);
  EXPECT_EQ(header.nDayCount, 1);
  EXPECT_EQ(header.wRecordSize, 24);
  EXPECT_EQ(header.nCapacity, 250);
  const HisDbIndexEntry e = EntryOf(20240105);
  EXPECT_EQ(e.nDataOffset, kIndexEnd);
  EXPECT_EQ(e.wRecordCount, 100);
  EXPECT_EQ(e.wRecordSpace, 100);
}

TEST_F(HisDataBaseFileTest, RewritingADayStaysInPlaceOrMovesAndClosesTheGap) {
  ASSERT_EQ(Write(20240105, 100), 1);
  ASSERT_EQ(Write(20240108, 50), 1);
  ASSERT_EQ(Write(20240105, 80, 7), 1);  // fits: in place
  HisDbIndexEntry e = EntryOf(20240105);
  EXPECT_EQ(e.nDataOffset, kIndexEnd);
  EXPECT_EQ(e.wRecordCount, 80);
  // The space stays at 100 although only 80 records are used, so the day can grow back without
  // moving.
  EXPECT_EQ(e.wRecordSpace, 100);
  ASSERT_EQ(Write(20240105, 120, 9), 1);  // too big: the later block moves down, this one to the end
  // The block of 20240108 started at 4024 + 100 * 24 = 6424 and slides down to 4024. The grown day
  // then starts at 4024 + 50 * 24 = 5224, and the file ends with no hole in it.
  EXPECT_EQ(EntryOf(20240108).nDataOffset, kIndexEnd);
  e = EntryOf(20240105);
  EXPECT_EQ(e.nDataOffset, kIndexEnd + 50 * 24);
  EXPECT_EQ(m_folder.Read("600000.tik").size(), (size_t)kIndexEnd + (50 + 120) * 24);
  const auto later = Read(20240108);
  ASSERT_EQ(later.size(), 50u);
  EXPECT_EQ(later[49], 8049);
  const auto grown = Read(20240105);
  ASSERT_EQ(grown.size(), 120u);
  EXPECT_EQ(grown[0], 9000);
}

TEST_F(HisDataBaseFileTest, RelativeAndWindowedReads) {
  ASSERT_EQ(Write(20240108, 10), 1);
  ASSERT_EQ(Write(20240109, 10), 1);
  // A day of 0 is the current date, a negative day counts back from it over stored days, and a
  // positive one is an exact date. The start is the number of records left out at the end: with 10
  // records, start 2 and count 3 give positions 5 to 7. A count beyond the day is cut to what is
  // there.
  const struct {
    int day, start, count, current;
    int first;  // price of the first record, -1 = nothing read
    size_t size;
  } cases[] = {
      {-1, -1, 0, 20240110, 9000, 10},  // today not stored: yesterday is the newest day
      {-1, -1, 0, 20240109, 8000, 10},  // today stored: the day before it
      {0, -1, 0, 20240109, 9000, 10},
      {0, -1, 0, 20240110, -1, 0},
      {20240107, -1, 0, 20240110, -1, 0},
      {-3, -1, 0, 20240110, -1, 0},
      {20240109, 2, 3, 0, 9005, 3},  // three records ending two before the end
      {20240109, 0, 50, 0, 9000, 10},
  };
  for (const auto& c : cases) {
    const auto prices = Read(c.day, c.start, c.count, c.current);
    if (c.first < 0) {
      EXPECT_TRUE(prices.empty()) << c.day << " " << c.current;
      continue;
    }
    ASSERT_EQ(prices.size(), c.size) << c.day << " " << c.current;
    EXPECT_EQ(prices[0], c.first) << c.day << " " << c.current;
  }
}

TEST_F(HisDataBaseFileTest, AFullIndexGivesUpTheOldestDayAndStaysSorted) {
  std::vector<int> dates;
  for (int d = 0; d < 251; ++d) dates.push_back(AddDaysToPackedDate(20230101, d));
  {
    CHisDataBaseFile file(Path().c_str(), HISDB_TICK);
    ASSERT_EQ(file.LoadIndex(), 1);
    const auto ticks = Ticks(4, 1);
    // Writing from the newest date to the oldest makes every insert go to the front of the index,
    // so the order cannot come from the order of the calls.
    for (int d = 249; d >= 0; --d) ASSERT_EQ(file.WriteDay(ticks.data(), 4, nullptr, dates[d]), 1);
  }
  const size_t fullSize = m_folder.Read("600000.tik").size();
  // The 251st date exceeds the capacity of 250 and pushes out dates[0]. Both days have four
  // records, which is why the freed block fits exactly and the file keeps its size.
  ASSERT_EQ(Write(dates[250], 4), 1);
  EXPECT_TRUE(Read(dates[0]).empty());
  EXPECT_EQ(Read(dates[250]).size(), 4u);
  EXPECT_EQ(Read(dates[1]).size(), 4u);
  EXPECT_EQ(m_folder.Read("600000.tik").size(), fullSize);  // the oldest day's block is reused
  CHisDataBaseFile file(Path().c_str(), HISDB_TICK);
  ASSERT_EQ(file.LoadIndex(), 1);
  EXPECT_EQ(file.GetHeader().nDayCount, 250);
  HisDbIndexEntry last{};
  // The day before the current date must be dates[249], which holds only if the new entry went to
  // the end of a sorted index.
  ASSERT_EQ(file.ReadDay(nullptr, &last, -1, -1, 0, dates[250]), 1);
  EXPECT_EQ(last.nDate, dates[249]);
}

TEST_F(HisDataBaseFileTest, ForeignAndCutFiles) {
  ASSERT_EQ(Write(20240105, 10), 1);
  {
    CHisDataBaseFile other(Path().c_str(), HISDB_TICK16);  // another kind at the same path
    ASSERT_EQ(other.LoadIndex(), 1);
    EXPECT_EQ(other.GetHeader().nDayCount, 0);
  }
  // Loading under another kind drops the old contents and leaves a bare header; the run log names
  // the file that was reset.
  EXPECT_EQ(m_folder.Read("600000.tik").size(), sizeof(HisDbHeader));
  EXPECT_NE(m_folder.Read("Setting/runlog.dat").find("600000.tik"), std::string::npos);

  // An empty file is accepted as a new one, so the next write lays it out from the start.
  m_folder.Write("600000.tik", "");
  ASSERT_EQ(Write(20240105, 10), 1);
  const std::string bytes = m_folder.Read("600000.tik");
  // Cutting one 24-byte record leaves the index promising more than the file holds. The read has
  // to fail as a whole, not return nine records.
  m_folder.Write("600000.tik", bytes.substr(0, bytes.size() - 24));
  EXPECT_TRUE(Read(20240105).empty());
  EXPECT_EQ(m_folder.Read("600000.tik").size(), bytes.size() - 24);  // refused, not reset

  CHisDataBaseFile unknown(m_folder.Windows("x.dat").c_str(), 12345);
  EXPECT_EQ(unknown.LoadIndex(), 0);
}

// The installer's worker and the UI thread's savers write the same files; the disk lock keeps
// each load-and-write whole, so no day written by one is lost to the other's stale index.
TEST_F(HisDataBaseFileTest, WritersOnTwoThreadsLoseNoDay) {
  struct Job {
    std::string path;
    int firstDate;
  };
  auto work = [](LPVOID param) -> DWORD {
    const Job* job = static_cast<const Job*>(param);
    const auto ticks = Ticks(3, 1);
    // A new object for each day forces a fresh index load before each write. The two date ranges
    // do not overlap and their 80 days stay below the capacity of 250, so a missing day can only
    // be a lost write.
    for (int d = 0; d < 40; ++d) {
      CHisDataBaseFile file(job->path.c_str(), HISDB_TICK);
      if (!file.LoadIndex() || !file.WriteDay(ticks.data(), 3, nullptr, AddDaysToPackedDate(job->firstDate, d))) return 1;
    }
    return 0;
  };
  Job a{Path(), 20230101};
  Job b{Path(), 20240101};
  HANDLE threads[] = {CreateThread(nullptr, 0, work, &a, 0, nullptr), CreateThread(nullptr, 0, work, &b, 0, nullptr)};
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  for (HANDLE t : threads) {
    // Starts as a failure, so a thread whose exit code cannot be fetched does not pass.
    DWORD code = 1;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(t);
  }
  CHisDataBaseFile file(Path().c_str(), HISDB_TICK);
  ASSERT_EQ(file.LoadIndex(), 1);
  EXPECT_EQ(file.GetHeader().nDayCount, 80);
}

TEST_F(HisDataBaseFileTest, TheCallersEntryBringsTheDayHeadButNotTheBlockSize) {
  const std::string path = m_folder.Windows("600000.ten");
  // The caller's entry is the 16-byte index entry followed by the day head; ReadDay fills a buffer
  // of the same shape.
  std::vector<BYTE> entry(16 + HISDB_DAY_HEAD_SIZE, 0);
  HisDbIndexEntry head{};
  head.wRecordSpace = 1000;  // a stale space from elsewhere must not widen the block
  memcpy(entry.data(), &head, sizeof head);
  memcpy(entry.data() + 16, "DAYHEAD", 7);
  std::vector<BYTE> points(20 * 10, 1);
  {
    CHisDataBaseFile file(path.c_str(), HISDB_TREND);
    ASSERT_EQ(file.LoadIndex(), 1);
    ASSERT_EQ(file.WriteDay(points.data(), 10, entry.data(), 20240105), 1);
    ASSERT_EQ(file.WriteDay(points.data(), 5, nullptr, 20240108), 1);
    std::vector<BYTE> more(20 * 12, 2);
    // Twelve points do not fit the ten stored at first, so the day has to move. Believing the
    // stale 1000 would keep it in place and run into the block of 20240108.
    ASSERT_EQ(file.WriteDay(more.data(), 12, entry.data(), 20240105), 1);
  }
  CHisDataBaseFile file(path.c_str(), HISDB_TREND);
  ASSERT_EQ(file.LoadIndex(), 1);
  std::vector<BYTE> copy(16 + HISDB_DAY_HEAD_SIZE);
  CDataBuffer later;
  ASSERT_EQ(file.ReadDay(&later, nullptr, 20240108, -1, 0, 0), 1);
  EXPECT_EQ(later.Length, 100);
  EXPECT_EQ(later.Data[99], 1);  // not overwritten by the grown day
  CDataBuffer grown;
  ASSERT_EQ(file.ReadDay(&grown, copy.data(), 20240105, -1, 0, 0), 1);
  EXPECT_EQ(grown.Length, 240);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.data()) + 16, 7), "DAYHEAD");
  HisDbIndexEntry stored;
  memcpy(&stored, copy.data(), sizeof stored);
  // The space is taken from the number of records written, 12, and not from the 1000 passed in.
  EXPECT_EQ(stored.wRecordSpace, 12);
}
