/*
 * Checks the K-line store end to end: test bars go to disk through WriteKLineFile and come back as
 * raw records, as in-memory holders or as packed answers. Requests are built in one place and
 * varied per case, so each expectation rests on the skip, want, multiplier or period it changes.
 * Period merging is tested apart from the disk, by handing bar arrays straight to the merge
 * functions. The server option word is process-wide state that changes which requests are served,
 * so the fixture zeroes it before and after each test. Returned holders belong to the store and
 * are never freed here.
 */
#include "LocalDataFixture.h"
#include "foundation/PackedDate.h"
#include "localdata/KLineFile.h"
#include "localdata/SampleData.h"

#include <cstring>
#include <filesystem>
#include <thread>
#include "localdata/HisDataBase.h"

namespace {

// Builds a request whose head and block name the same code. The defaults ask for plain day bars
// with nothing skipped, so a test states only what it varies.
KLineRequest DayRequest(const CodeInfo& code, int want, int skip = 0, SHORT multiplier = 1, WORD period = PERIOD_DAY) {
  KLineRequest r{};
  r.head.wType = PACKET_KLINE;
  r.head.bySerial = 7;
  r.head.dwRequester = 0x1234;
  r.head.code = code;
  // The count covers 8 bytes a unit: 3 gives 24 bytes, while 2 would give 16 and be refused as too
  // short for the head.
  r.nCount = 3;
  r.block.nMultiplier = multiplier;
  r.block.wSkipCount = (WORD)skip;
  r.block.wWantCount = (WORD)want;
  r.block.wPeriodCode = period;
  r.block.code = code;
  return r;
}

}  // namespace

class KLineFileTest : public LocalDataTest {
 protected:
  void SetUp() override {
    LocalDataTest::SetUp();
    // Runs after the base set-up and makes each test start without local periods, whichever test
    // ran before.
    SetServerOptionWord(0);
  }
  void TearDown() override {
    // Tests that switch the word to 0x2000 do not put it back themselves; without this the setting
    // would leak into later tests.
    SetServerOptionWord(0);
    LocalDataTest::TearDown();
  }
  CString DayPath(const CodeInfo& code) {
    // The multiplier is passed by address, so it needs a variable. A value of 1 names the plain
    // day file.
    SHORT one = 1;
    return GetLocalDataFileName(&code, PERIOD_DAY, 0, "", &one);
  }
  // Ten day bars dated 1..10 of January 2024 with closes 1001..1010.
  void WriteTenDays(const CodeInfo& code) {
    std::vector<KLineRecord> bars;
    for (int i = 1; i <= 10; ++i) bars.push_back(Bar(20240100 + i, 1000 + i));
    // A failed ASSERT here leaves only this helper, not the calling test, which then goes on with
    // whatever file is there.
    ASSERT_TRUE(WriteKLineFile(DayPath(code), bars.data(), (int)bars.size()));
  }
  const CodeInfo m_code = Code(0x1101, "600000");
};

TEST_F(KLineFileTest, WindowOfBarsBeforeTheNewestOnes) {
  WriteTenDays(m_code);
  // Skip counts back from the newest bar and want is then taken before that point. With ten bars,
  // skip 2 and want 5 leaves bars 1..8 and returns 4..8; want 20 is cut to the eight that exist.
  // Skipping all ten gives null, not an empty holder. In mode 2 a want of 0 means the whole file,
  // but a skip of 1 with it gives null.
  const struct {
    int skip, want, mode;
    int first, count;  // closes 1000 + first ..; count 0 = null
  } cases[] = {
      {2, 5, 0, 4, 5}, {2, 20, 0, 1, 8}, {10, 1, 0, 0, 0}, {0, 3, 0, 8, 3}, {0, 0, 2, 1, 10}, {1, 0, 2, 0, 0},
  };
  for (const auto& c : cases) {
    KLineRequest r = DayRequest(m_code, c.want, c.skip);
    KLineHolder* holder = LoadLocalKLines(&r.head, &r.block, c.mode, 0);
    if (c.count == 0) {
      EXPECT_EQ(holder, nullptr) << c.skip << "/" << c.want;
      continue;
    }
    ASSERT_NE(holder, nullptr) << c.skip << "/" << c.want;
    ASSERT_EQ(holder->nCount, c.count);
    EXPECT_EQ(holder->pRecords[0].nClose, 1000 + c.first);
    EXPECT_EQ(holder->pRecords[c.count - 1].nClose, 1000 + c.first + c.count - 1);
  }
}

TEST_F(KLineFileTest, FilesOfBrokenSizeAreNotRead) {
  // An empty file holds no bar, and 79 bytes are two 32-byte bars plus 15 stray bytes. The holder,
  // answer and raw read paths must each refuse both sizes, so the cut file is met three times
  // although the log may name it once.
  for (int size : {0, 79}) {
    m_folder.Write(Disk(DayPath(m_code)), std::string(size, '\x01'));
    KLineRequest r = DayRequest(m_code, 5);
    EXPECT_EQ(LoadLocalKLines(&r.head, &r.block, 1, 0), nullptr) << size;
    std::vector<BYTE> answer;
    EXPECT_FALSE(BuildKLineAnswer(&r.head, answer));
    std::vector<KLineRecord> records;
    EXPECT_FALSE(ReadKLineFile(DayPath(m_code), records));
  }
  // The cut file is named in the run log, once; the file itself stays as it was.
  const std::string log = m_folder.Read("Setting/runlog.dat");
  EXPECT_NE(log.find("600000.day"), std::string::npos);
  EXPECT_EQ(log.find("600000.day"), log.rfind("600000.day"));
  EXPECT_EQ(m_folder.Read(Disk(DayPath(m_code))).size(), 79u);
}

TEST_F(KLineFileTest, AnswerCarriesTheHeadCountAndThirtyTwoBytesABar) {
  const KLineRecord bars[] = {Bar(20240102, 10), Bar(20240103, 11), Bar(20240104, 12)};
  ASSERT_TRUE(WriteKLineFile(DayPath(m_code), bars, 3));
  KLineRequest r = DayRequest(m_code, 100);
  std::vector<BYTE> answer;
  ASSERT_TRUE(BuildKLineAnswer(&r.head, answer));
  // 16 bytes of head, 4 of count and 3 * 32 of bars make 116.
  ASSERT_EQ(answer.size(), 116u);
  EXPECT_EQ(memcmp(answer.data(), &r.head, 16), 0);
  int count;
  memcpy(&count, answer.data() + 16, 4);
  EXPECT_EQ(count, 3);
  // Bars start at byte 20, so the third lies 64 bytes further on. Comparing the last one shows
  // that order and spacing hold to the end.
  EXPECT_EQ(memcmp(answer.data() + 20 + 64, &bars[2], 32), 0);
}

// The answer buffer of the last answer is reused: a shorter answer leaves none of the old bytes
// behind it, and a refused file leaves the buffer empty.
TEST_F(KLineFileTest, AKeptAnswerBufferIsRewrittenWholeOrEmptied) {
  std::vector<KLineRecord> bars;
  for (int i = 0; i < 7; ++i) bars.push_back(Bar(20240102 + i, 500 + 3 * i, 40 + i));
  ASSERT_TRUE(WriteKLineFile(DayPath(m_code), bars.data(), (int)bars.size()));
  // Starts at 1620 bytes of 0xEE, far more than the 20 + 7 * 32 = 244 the answer needs, so a
  // buffer that is not shrunk or fully rewritten shows up in the size or the comparisons.
  std::vector<BYTE> answer(20 + 32 * 50, 0xEE);
  KLineRequest r = DayRequest(m_code, 100);
  ASSERT_TRUE(BuildKLineAnswer(&r.head, answer));
  ASSERT_EQ(answer.size(), 20u + 32 * bars.size());
  for (size_t i = 0; i < bars.size(); ++i)
    EXPECT_EQ(memcmp(answer.data() + 20 + 32 * i, &bars[i], 32), 0) << i;
  // 41 bytes is one bar and 9 bytes over, so the file is refused while the buffer still holds the
  // good answer from above.
  m_folder.Write(Disk(DayPath(m_code)), std::string(41, '\x02'));
  EXPECT_FALSE(BuildKLineAnswer(&r.head, answer));
  EXPECT_TRUE(answer.empty());
}

// Files longer than what the store reads in one go, one of them filling it exactly: every bar
// comes, in order, and nothing after the last.
TEST_F(KLineFileTest, LongFilesAreAnsweredWhole) {
  // 2048 bars of 32 bytes are exactly 65536 bytes; 2049 runs one bar past that and 9000 needs
  // several rounds.
  for (int count : {2048, 2049, 9000}) {
    std::vector<KLineRecord> bars;
    // The times simply count up and are not all calendar dates, which is enough because the bars
    // are only compared byte by byte. The volume differs for every bar, so a swapped or repeated
    // block cannot pass.
    for (int i = 0; i < count; ++i) bars.push_back(Bar(19900101 + i, 100 + i % 977, 7 + i));
    ASSERT_TRUE(WriteKLineFile(DayPath(m_code), bars.data(), count));
    // The largest want a WORD can hold exceeds the longest file here, so the want never trims the
    // answer.
    KLineRequest r = DayRequest(m_code, 0xFFFF);
    std::vector<BYTE> answer;
    ASSERT_TRUE(BuildKLineAnswer(&r.head, answer)) << count;
    ASSERT_EQ(answer.size(), 20u + 32u * count) << count;
    int told;
    memcpy(&told, answer.data() + 16, 4);
    EXPECT_EQ(told, count);
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(memcmp(answer.data() + 20 + 32 * (size_t)i, &bars[(size_t)i], 32), 0) << count << " bar " << i;
  }
}

// The store resolves its folders once; when one is removed under it, the next writer makes it
// again rather than failing.
TEST_F(KLineFileTest, AWriterMakesAgainAFolderRemovedUnderTheStore) {
  // Taken before the folder goes, so the later read through this path also shows that the file
  // came back in the same place.
  const CString path = DayPath(m_code);
  const std::string folder = Disk(path).substr(0, Disk(path).find_last_of("\\/"));
  ASSERT_TRUE(m_folder.Exists(folder));
  std::error_code ignored;
  // The error code only keeps remove_all from throwing; the Exists check that follows decides
  // whether the removal worked.
  std::filesystem::remove_all(m_folder.Linux(folder), ignored);
  ASSERT_FALSE(m_folder.Exists(folder));
  const KLineRecord bars[] = {Bar(20240102, 10), Bar(20240103, 11)};
  ASSERT_TRUE(WriteKLineFile(DayPath(m_code), bars, 2));
  std::vector<KLineRecord> back;
  ASSERT_TRUE(ReadKLineFile(path, back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].nClose, 11);
}

TEST_F(KLineFileTest, RequestsTheStoreDoesNotAnswer) {
  WriteTenDays(m_code);
  std::vector<BYTE> answer;
  // A skip is refused here although LoadLocalKLines honours one: packed answers are served only
  // from the newest bar back.
  KLineRequest skipping = DayRequest(m_code, 5, 1);
  EXPECT_FALSE(BuildKLineAnswer(&skipping.head, answer));
  // A want of 0 reads a whole file through LoadLocalKLines in mode 1 or 2, but gets no packed
  // answer.
  KLineRequest none = DayRequest(m_code, 0);
  EXPECT_FALSE(BuildKLineAnswer(&none.head, answer));
  KLineRequest small = DayRequest(m_code, 5);
  small.nCount = 2;  // 16 bytes do not cover the head
  EXPECT_FALSE(BuildKLineAnswer(&small.head, answer));

  // Under local periods only the multipliers with files of their own are served.
  SetServerOptionWord(0x2000);
  const struct {
    SHORT multiplier;
    bool served;
  } cases[] = {{5, false}, {3, true}, {7, true}};
  // Each pass writes the ten-day file and then a one-bar file at the path named for the
  // multiplier, so the refusal of 5 comes from the multiplier and not from missing data.
  for (const auto& c : cases) {
    KLineRequest r = DayRequest(m_code, 5, 0, c.multiplier);
    SHORT m = c.multiplier;
    WriteTenDays(m_code);
    const CString path = GetLocalDataFileName(&m_code, PERIOD_DAY, 0, "", &m);
    const KLineRecord one = Bar(20240105, 5);
    WriteKLineFile(path, &one, 1);
    EXPECT_EQ(BuildKLineAnswer(&r.head, answer), c.served) << c.multiplier;
  }
}

TEST_F(KLineFileTest, WeeksMonthsAndDaysMergeFromDayBars) {
  // Mon 2024-01-08 .. Fri 01-12, Mon 01-15, the Sunday that ends its week, Mon 01-22.
  std::vector<KLineRecord> days;
  // The close is ten times the day of the month, so every bar is distinct: the 8th closes at 80
  // with open 70 and low 60, the 12th closes at 120 with high 140.
  for (int d : {20240108, 20240109, 20240110, 20240111, 20240112, 20240115, 20240121, 20240122}) days.push_back(Bar(d, d % 100 * 10));
  // Day bars with a multiplier of 7 are merged by calendar week, not by counting seven bars.
  KLineRequest week = DayRequest(m_code, 100, 0, 7);
  KLineHolder* holder = GetHisDataRecords(days.data(), (int)days.size(), &week.block, 1, 0);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->nCount, 3);  // Mon-Fri, Mon-Sun, Monday
  // A merged bar carries the date of its last day. Its open comes from the first day, its close
  // from the last, its volume is the sum (5 * 100), and high and low are the extremes.
  EXPECT_EQ(holder->pRecords[0].nTime, 20240112);
  EXPECT_EQ(holder->pRecords[0].nOpen, days[0].nOpen);
  EXPECT_EQ(holder->pRecords[0].nClose, days[4].nClose);
  EXPECT_EQ(holder->pRecords[0].nVolume, 500);
  EXPECT_EQ(holder->pRecords[0].nHigh, days[4].nHigh);
  EXPECT_EQ(holder->pRecords[0].nLow, days[0].nLow);
  EXPECT_EQ(holder->pRecords[1].nTime, 20240121);
  KLineRecord sunday[] = {Bar(20240114, 1), Bar(20240115, 2)};
  holder = GetHisDataRecords(sunday, 2, &week.block, 1, 0);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->nCount, 2);  // a Sunday is a week of its own

  KLineRecord months[] = {Bar(20240131, 1), Bar(20240201, 2), Bar(20250105, 3)};
  KLinePeriodBlock block{};
  // A multiplier of 30 on day bars groups by calendar month: 31 January and 1 February are one day
  // apart yet stay separate.
  block.nMultiplier = 30;
  block.wPeriodCode = PERIOD_DAY;
  block.code = m_code;
  holder = GetHisDataRecords(months, 3, &block, 1, 0);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->nCount, 3);
  KLineRecord januaries[] = {Bar(20240131, 1), Bar(20250102, 2)};
  holder = GetHisDataRecords(januaries, 2, &block, 1, 0);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->nCount, 1);

  // Other multipliers count bars whatever the calendar says: eight bars in threes give three
  // groups, the last one ending on 22 January.
  block.nMultiplier = 3;
  holder = GetHisDataRecords(days.data(), 8, &block, 1, 0);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->nCount, 3);
  EXPECT_EQ(holder->pRecords[2].nTime, 20240122);
}

TEST_F(KLineFileTest, MinuteBarsCountTradingMinutes) {
  // No stock type for market 0x1301: the default sessions 09:30-11:30 and 13:00-15:00.
  const CodeInfo code = Code(0x1301, "999999");
  // Packs month, day and time as MMDDhhmm without a year: 930 becomes 1050930, 5 January 09:30.
  auto stamp = [](int hhmm) { return 105 * 10000 + hhmm; };
  std::vector<KLineRecord> ones;
  for (int hhmm : {930, 931, 945, 946}) ones.push_back(Bar(stamp(hhmm), hhmm));
  KLinePeriodBlock block{};
  // Groups end on multiples of 15 trading minutes. 09:31 is minute 1 and 09:45 minute 15, so they
  // share a bar; 09:30 is minute 0 and stands alone, and 09:46 opens the next group.
  block.nMultiplier = 15;
  block.wPeriodCode = PERIOD_MIN1;
  block.code = code;
  KLineHolder* holder = GetHisDataRecords(ones.data(), (int)ones.size(), &block, 1, 0);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->nCount, 3);  // 09:30 alone, 09:31-09:45, 09:46
  EXPECT_EQ(holder->pRecords[1].nTime, stamp(945));
  EXPECT_EQ(holder->pRecords[1].nVolume, 200);

  std::vector<KLineRecord> fives;
  for (int hhmm : {1125, 1130, 1305, 1325, 1335}) fives.push_back(Bar(stamp(hhmm), hhmm));
  // Six five-minute bars make 30 minutes, and the lunch break is not counted. 11:30 is trading
  // minute 120, 13:05 is 125, 13:25 is 145 and 13:35 is 155, so the edges at 120 and 150 split the
  // five bars into three groups.
  block.nMultiplier = 6;
  block.wPeriodCode = PERIOD_MIN5;
  holder = GetHisDataRecords(fives.data(), (int)fives.size(), &block, 1, 0);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->nCount, 3);  // ..11:30 | 13:05..13:29 | 13:35
  EXPECT_EQ(holder->pRecords[0].nTime, stamp(1130));
  EXPECT_EQ(holder->pRecords[1].nTime, stamp(1325));

  // Second bars give null until the option word allows local periods; then all five come back
  // unmerged although the multiplier is still 6.
  block.wPeriodCode = PERIOD_SECONDS;
  EXPECT_EQ(GetHisDataRecords(fives.data(), 5, &block, 1, 0), nullptr);
  SetServerOptionWord(0x2000);
  holder = GetHisDataRecords(fives.data(), 5, &block, 1, 0);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->nCount, 5);
}

TEST_F(KLineFileTest, InPlaceMergeOverTradingMinutes) {
  AddSmallMarkets();
  std::vector<KLineRecord> bars;
  for (int m = 31; m <= 40; ++m) bars.push_back(Bar(1010900 + m, 100 + m));  // 01-01 09:31 .. 09:40
  // The merge overwrites the front of the array and returns the new count; entries past it are no
  // longer meaningful. 09:31..09:35 become bar 0 and 09:36..09:40 bar 1.
  ASSERT_EQ(MergeKLinePeriod(bars.data(), 10, 5, 0x1101), 2);
  EXPECT_EQ(bars[0].nTime, 1010935);
  EXPECT_EQ(bars[0].nOpen, 131 - 10);
  EXPECT_EQ(bars[0].nClose, 135);
  EXPECT_EQ(bars[1].nTime, 1010940);
  EXPECT_EQ(bars[1].nVolume, 500);

  // Stamps that carry the year (beyond 2^31 from 2012 on) merge the same way.
  std::vector<KLineRecord> stamped;
  for (int m = 31; m <= 40; ++m) stamped.push_back(Bar(MinuteStamp(20241231, 900 + m), 100 + m));
  ASSERT_EQ(MergeKLinePeriod(stamped.data(), 10, 5, 0x1101), 2);
  // Such a stamp is negative when held in an int, so both sides are compared as unsigned.
  EXPECT_EQ((UINT)stamped[1].nTime, (UINT)MinuteStamp(20241231, 940));
}

TEST_F(KLineFileTest, ChartCodeReadsTheWholeFileOfItsPeriod) {
  WriteTenDays(m_code);
  KLineRequest source{};
  // The chart path finds its code at byte 20. The rest of the request stays zero, so the code
  // cannot have come from the head.
  memcpy(reinterpret_cast<BYTE*>(&source) + 20, &m_code, sizeof m_code);
  KLineHolder* holder = ReadLocalKLines(&source.head, 0);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->nCount, 10);
  EXPECT_EQ(ReadLocalKLines(&source.head, 99), nullptr);  // no such chart period
  EXPECT_EQ(ReadLocalKLines(nullptr, 0), nullptr);
}

TEST_F(KLineFileTest, SmallHelpers) {
  EXPECT_EQ(PeriodCodeToMinutes(0xC0), 192);
  EXPECT_EQ(PeriodCodeToMinutes(0x40), 15);
  // 43200 minutes are 30 days of 1440 minutes.
  EXPECT_EQ(PeriodCodeToMinutes(0x90), 43200);
  KLineRecord r[] = {Bar(1, 1), Bar(2, 2)};
  r[0].nAmount = 12345;
  r[1].nAmount = -999;
  // Scaling drops the fraction towards zero: 12345 becomes 12, and -999 becomes 0 where rounding
  // would give -1.
  ScaleKLineAmounts(r, 2, 1000.0);
  EXPECT_EQ(r[0].nAmount, 12);
  EXPECT_EQ(r[1].nAmount, 0);
  EXPECT_FALSE(CHisDataBase::IsSameWeek(20240132, 20240101));
  EXPECT_TRUE(CHisDataBase::IsSameWeek(20240110, 20240101));  // an earlier date counts as the same week
}

TEST_F(KLineFileTest, BarsBuiltOnAnotherThreadLeaveThisThreadsBarsAlone) {
  WriteTenDays(m_code);
  KLineRequest r = DayRequest(m_code, 3);
  KLineHolder* mine = LoadLocalKLines(&r.head, &r.block, 0, 0);
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(mine->nCount, 3);
  // Both threads build in mode 0, so only separate storage per thread can keep the first holder
  // intact.
  std::thread other([] {
    KLineRecord bars[5] = {Bar(20240101, 1), Bar(20240102, 2), Bar(20240103, 3), Bar(20240104, 4), Bar(20240105, 5)};
    KLinePeriodBlock block{};
    block.nMultiplier = 1;
    block.wPeriodCode = PERIOD_DAY;
    KLineHolder* theirs = GetHisDataRecords(bars, 5, &block, 0, 0);
    EXPECT_EQ(theirs->nCount, 5);
  });
  // Joining first makes sure the other build has finished before this thread's bars are checked.
  other.join();
  EXPECT_EQ(mine->nCount, 3);
  EXPECT_EQ(mine->pRecords[0].nClose, 1008);
}

// A whole read hands its records to the builder and takes the builder's old memory back: reads of
// stocks of other lengths in turn must each give their own bars, and leave the window read
// before in the other mode as it was.
TEST_F(KLineFileTest, WholeReadsInTurnGiveEachStockItsBarsAndLeaveTheOtherModeAlone) {
  WriteTenDays(m_code);
  const CodeInfo other = Code(0x1101, "600004");
  std::vector<KLineRecord> four;
  for (int i = 1; i <= 4; ++i) four.push_back(Bar(20240200 + i, 2000 + i));
  ASSERT_TRUE(WriteKLineFile(DayPath(other), four.data(), (int)four.size()));
  KLineRequest window = DayRequest(m_code, 3);
  KLineHolder* kept = LoadLocalKLines(&window.head, &window.block, 0, 0);
  ASSERT_NE(kept, nullptr);
  // Lengths alternate between ten and four so that reused memory is first too long, then too
  // short; the last two reads repeat one stock.
  const struct {
    const CodeInfo* code;
    int count, firstClose;
  } reads[] = {{&m_code, 10, 1001}, {&other, 4, 2001}, {&m_code, 10, 1001}, {&other, 4, 2001}, {&other, 4, 2001}};
  for (const auto& read : reads) {
    // The want is 0 because mode 1 reads the whole file.
    KLineRequest r = DayRequest(*read.code, 0);
    KLineHolder* whole = LoadLocalKLines(&r.head, &r.block, 1, 0);
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->nCount, read.count);
    for (int i = 0; i < read.count; ++i) EXPECT_EQ(whole->pRecords[i].nClose, read.firstClose + i) << i;
  }
  // The mode 0 window is checked only after five mode 1 reads have had the chance to disturb it:
  // it still shows closes 1008..1010.
  ASSERT_EQ(kept->nCount, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kept->pRecords[i].nClose, 1008 + i);
}
