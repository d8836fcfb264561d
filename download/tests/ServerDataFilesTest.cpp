// The files made of the server's data answers: bars merged by date against a plain list, names a
// server may not give, current-day sets checked by their sizes, the tick file made for them, and
// bars and trend records rewritten as the options ask.
#include "download/ServerDataFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/ProgramPaths.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/PacketField.h"
#include "localdata/Records.h"
#include "localdata/SampleData.h"
#include "localdata/ServerDataServing.h"
#include "market/CodeListFile.h"
#include "market/MarketFiles.h"
#include "market/MarketTable.h"
#include "testing/TempFolder.h"

namespace {

// Keeps only the latest text of each status line but every message said, in order, so a test can
// count the messages.
struct Owner : CServerDataOwner {
  CString folder;
  BOOL forwarding = FALSE;
  std::map<int, std::string> status;
  std::vector<std::string> said;
  BOOL IsForwarding() const override { return forwarding; }
  CString GetAfterClosePath() const override { return CString(); }
  CString GetDownloadFolder() const override { return folder; }
  void ShowStatus(int line, const CString& text) override { status[line] = (LPCSTR)text; }
  void Say(const CString& text) override { said.push_back((LPCSTR)text); }
};

// With close left at 0 each bar closes at its own date. Another close marks a whole block, which
// shows afterwards whether a stored bar came from that block or from an older one.
std::vector<KLineRecord> Bars(std::initializer_list<int> dates, int close = 0) {
  std::vector<KLineRecord> bars;
  for (int date : dates) {
    KLineRecord r{};
    r.nTime = date;
    r.nClose = close ? close : date;
    bars.push_back(r);
  }
  return bars;
}

std::vector<int> Dates(const std::vector<KLineRecord>& bars) {
  std::vector<int> dates;
  for (const KLineRecord& r : bars) dates.push_back(r.nTime);
  return dates;
}

// The length field counts the data alone, not the head in front of it. A test can therefore
// shorten the finished answer and leave it announcing more than it holds. A name shorter than its
// field is followed by zeros.
std::vector<BYTE> FileAnswer(const std::string& name, const std::string& data) {
  std::vector<BYTE> answer(SERVER_FILE_DATA_AT + data.size(), 0);
  PutField<WORD>(answer.data(), 0, 0x0403);
  PutField<WORD>(answer.data(), SERVER_ANSWER_SUBCODE_AT, SERVER_ANSWER_FILE);
  PutField<int>(answer.data(), SERVER_ANSWER_LENGTH_AT, (int)data.size());
  memcpy(answer.data() + SERVER_FILE_NAME_AT, name.data(), std::min<size_t>(name.size(), SERVER_FILE_NAME_SIZE));
  memcpy(answer.data() + SERVER_FILE_DATA_AT, data.data(), data.size());
  return answer;
}

// The length is in bytes, not bars: two bars announce 80. The copy is skipped for an empty list,
// whose data pointer may be null.
std::vector<BYTE> BarAnswer(const CodeInfo& code, WORD period, const std::vector<KLineRecord>& bars) {
  const size_t bytes = bars.size() * sizeof(KLineRecord);
  std::vector<BYTE> answer(SERVER_ANSWER_DATA_AT + bytes, 0);
  PutField<WORD>(answer.data(), 0, 0x0403);
  PutField<CodeInfo>(answer.data(), SERVER_ANSWER_CODE_AT, code);
  PutField<WORD>(answer.data(), SERVER_ANSWER_SUBCODE_AT, SERVER_ANSWER_HISTORY_BARS);
  PutField<WORD>(answer.data(), SERVER_ANSWER_PERIOD_AT, period);
  PutField<int>(answer.data(), SERVER_ANSWER_LENGTH_AT, (int)bytes);
  if (bytes) memcpy(answer.data() + SERVER_ANSWER_DATA_AT, bars.data(), bytes);
  return answer;
}

struct ServerDataFilesTest : ::testing::Test {
  platform::TempFolder folder;
  Owner owner;
  // The temp folder is a member and so exists before this runs. The cached program folder is
  // dropped first, then the data roots are reset and set up again, so that no path of an earlier
  // test is carried over. The download folder ends in a backslash because file names are appended
  // to it directly.
  void SetUp() override {
    ResetProgramDirCaches();
    ResetLocalDataRoots();
    InitLocalDataRoots();
    owner.folder = CString(folder.WindowsPath().c_str()) + "down\\";
  }
  void TearDown() override { ResetLocalDataRoots(); }
};

// What counts is the span from the block's first date to its last, not matching dates. Old bars 2,
// 3 and 4 merged with a block of 1 and 5 leave only 1 and 5, since all three old bars lie inside
// the span though the block has none of their dates.
TEST(MergeBars, TheBlockReplacesTheOldBarsOfItsSpan) {
  struct Case {
    std::vector<KLineRecord> old, block;
    std::vector<int> merged;
  } cases[] = {
      {Bars({1, 2, 3, 5, 6}), Bars({3, 4}), {1, 2, 3, 4, 5, 6}},
      {Bars({5, 6}), Bars({1, 2}), {1, 2, 5, 6}},
      {Bars({1, 2}), Bars({5, 6}), {1, 2, 5, 6}},
      {Bars({1, 2, 3}), Bars({1, 2, 3}), {1, 2, 3}},
      {Bars({2, 3, 4}), Bars({1, 5}), {1, 5}},
  };
  for (const Case& c : cases) {
    std::vector<KLineRecord> out;
    ASSERT_TRUE(MergeBars(out, c.old.data(), (int)c.old.size(), c.block.data(), (int)c.block.size()));
    // A plain walk: old bars outside the block's span, the block, in date order.
    std::vector<int> expected;
    // Taking the span from the two ends works only for a block that is not empty and runs in
    // ascending order, as each one in the table does.
    const int first = c.block.front().nTime, last = c.block.back().nTime;
    for (const KLineRecord& r : c.old)
      if (r.nTime < first) expected.push_back(r.nTime);
    for (const KLineRecord& r : c.block) expected.push_back(r.nTime);
    for (const KLineRecord& r : c.old)
      if (r.nTime > last) expected.push_back(r.nTime);
    EXPECT_EQ(Dates(out), expected);
    EXPECT_EQ(Dates(out), c.merged);
  }
  // A block that runs backwards, or an empty part, is refused and the output left alone.
  const auto old = Bars({1, 2}), backwards = Bars({4, 3});
  // The output starts with date 9, which neither input holds, so a refused call that cleared or
  // filled it would show.
  std::vector<KLineRecord> out = Bars({9});
  EXPECT_FALSE(MergeBars(out, old.data(), 2, backwards.data(), 2));
  EXPECT_FALSE(MergeBars(out, old.data(), 0, old.data(), 2));
  EXPECT_EQ(Dates(out), std::vector<int>{9});
}

// Folder names, file names and stock codes are checked together because a server's answer can
// supply all of them and each can end up in a local path. A market without a known name, such as
// 0x7000, falls back to its four hex digits.
TEST(ServerDataNames, MarketFoldersAndTheNamesAServerMayGive) {
  char name[64];
  EXPECT_STREQ(GetMarketFolderName(0x1101, name, sizeof name), "国内股票-上证证券");
  EXPECT_STREQ(GetMarketFolderName(0x7000, name, sizeof name), "7000");
  EXPECT_STREQ(GetMarketFolderName(0x5F20, name, sizeof name), "外盘-金凯讯");
  // Five bytes hold four bytes of the name and the terminator: a name that is too long is cut, not
  // written past the buffer.
  char small[5];
  EXPECT_EQ(strlen(GetMarketFolderName(0x1101, small, sizeof small)), 4u);

  struct Case {
    const char* name;
    bool plain;
  } cases[] = {{"国内股票-上证证券-real.1100", true}, {"a.txt", true},       {"..", false},
               {"..\\Merowlind.ini", false},      {"x/../y", false},     {"C:evil", false},
               {"\\root", false},                 {"trailing.", false},  {"tab\there", false},
               {"", false},                       {"a*b", false}};
  // Either slash, a colon, a wildcard, a control character, a closing dot and an empty name each
  // make a name unfit. The dot matters because Windows drops it, so the file made would not have
  // the name that was checked.
  for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name, (int)strlen(c.name)), c.plain) << c.name;

  CodeInfo code{};
  code.wMarketType = 0x1101;
  memcpy(code.szCode, "600000", 6);
  EXPECT_TRUE(IsPlainCodeText(code));
  // Short codes may be filled up to six with blanks at the end. A blank between other characters,
  // as in the last code below, is refused.
  memcpy(code.szCode, "IF06  ", 6);
  EXPECT_TRUE(IsPlainCodeText(code));
  memcpy(code.szCode, "..\\..\\", 6);
  EXPECT_FALSE(IsPlainCodeText(code));
  memcpy(code.szCode, "60 000", 6);
  EXPECT_FALSE(IsPlainCodeText(code));
}

// The name in the answer is used only as a plain name below the owner's folder. One that climbs or
// names a drive is refused as a whole with 0; it is not trimmed to its last part and saved under
// that.
TEST_F(ServerDataFilesTest, AReceivedFileStaysInTheDownloadFolderWhateverItsName) {
  const std::vector<BYTE> good = FileAnswer("国内股票-上证证券-other.1100", std::string(48, 'x'));
  ASSERT_EQ(SaveReceivedFile(&owner, good.data(), (int)good.size()), 1);
  // The cast is needed where u8 literals have the type char8_t, as in C++20, because Read takes
  // ordinary chars.
  EXPECT_EQ(folder.Read(reinterpret_cast<const char*>(u8"down/国内股票-上证证券-other.1100")), std::string(48, 'x'));
  for (const char* bad : {"..\\Setting\\Merowlind.ini", "../escape", "Z:\\tmp\\x"}) {
    const std::vector<BYTE> answer = FileAnswer(bad, "evil");
    EXPECT_EQ(SaveReceivedFile(&owner, answer.data(), (int)answer.size()), 0) << bad;
  }
  // The settings file may exist for other reasons, so its contents are compared instead of its
  // absence being demanded.
  if (folder.Exists("Setting/Merowlind.ini")) { EXPECT_NE(folder.Read("Setting/Merowlind.ini"), "evil"); }
  EXPECT_FALSE(folder.Exists("escape"));
  // A length past what arrived writes nothing.
  std::vector<BYTE> cut = FileAnswer("cut.dat", std::string(100, 'y'));
  // The head still announces 100 bytes while 99 are left. One missing byte is enough for the
  // answer to be refused before a file is made.
  cut.resize(cut.size() - 1);
  EXPECT_EQ(SaveReceivedFile(&owner, cut.data(), (int)cut.size()), 0);
  EXPECT_FALSE(folder.Exists("down/cut.dat"));
}

// The first answer finds no local file and its four bars become the file; the second is merged
// into them. Each refused answer returns 0, and the file is read again after the last of them to
// show that none left a trace.
TEST_F(ServerDataFilesTest, HistoryBarsMergeIntoTheLocalFileAndAWrongAnswerLeavesIt) {
  CodeInfo code{};
  code.wMarketType = 0x1101;
  memcpy(code.szCode, "600000", 6);
  const std::vector<BYTE> first = BarAnswer(code, SERVER_PERIOD_DAY, Bars({20050103, 20050104, 20050105, 20050107}));
  ASSERT_EQ(WriteHistoryBars(&owner, first.data(), (int)first.size()), 1);
  const CString path = GetServerBarFileName(code, SERVER_PERIOD_DAY, "");
  // This block spans the 5th to the 6th: it replaces the stored 5th, adds the 6th, and leaves the
  // 7th behind it. The close of 99 tells the new 5th from the old one, whose close was its date.
  const std::vector<BYTE> second = BarAnswer(code, SERVER_PERIOD_DAY, Bars({20050105, 20050106}, 99));
  ASSERT_EQ(WriteHistoryBars(&owner, second.data(), (int)second.size()), 1);
  std::vector<KLineRecord> stored;
  ASSERT_TRUE(ReadKLineFile(path, stored));
  EXPECT_EQ(Dates(stored), (std::vector<int>{20050103, 20050104, 20050105, 20050106, 20050107}));
  EXPECT_EQ(stored[2].nClose, 99);

  // Backwards, announcing more than it holds, another period, an unsafe code: nothing changes.
  const std::vector<BYTE> backwards = BarAnswer(code, SERVER_PERIOD_DAY, Bars({20050110, 20050109}));
  EXPECT_EQ(WriteHistoryBars(&owner, backwards.data(), (int)backwards.size()), 0);
  std::vector<BYTE> cut = BarAnswer(code, SERVER_PERIOD_DAY, Bars({20050110}));
  // The single bar takes 40 bytes and the length says so, but only 36 remain.
  cut.resize(cut.size() - 4);
  EXPECT_EQ(WriteHistoryBars(&owner, cut.data(), (int)cut.size()), 0);
  const std::vector<BYTE> week = BarAnswer(code, 0x20, Bars({20050110}));
  EXPECT_EQ(WriteHistoryBars(&owner, week.data(), (int)week.size()), 0);
  CodeInfo climbing = code;
  // The code becomes part of the local file's name, so it has to pass the same test as any other
  // name from the server.
  memcpy(climbing.szCode, "..\\..\\", 6);
  const std::vector<BYTE> unsafe = BarAnswer(climbing, SERVER_PERIOD_DAY, Bars({20050110}));
  EXPECT_EQ(WriteHistoryBars(&owner, unsafe.data(), (int)unsafe.size()), 0);
  ASSERT_TRUE(ReadKLineFile(path, stored));
  EXPECT_EQ(stored.size(), 5u);
  // With a forwarding window the answer only shows its code.
  owner.forwarding = TRUE;
  // This is the very answer that was merged with result 1 above, so the 0 comes from the
  // forwarding flag and not from the data.
  EXPECT_EQ(WriteHistoryBars(&owner, second.data(), (int)second.size()), 0);
  EXPECT_EQ(owner.status[0], "600000");
}

// The set is first one byte wrong and then right, with nothing else changed between the two
// attempts. A failed check copies nothing and tells the user once; a passed one moves the files
// and makes the tick file, which the server did not send.
TEST_F(ServerDataFilesTest, ACurrentDaySetIsCheckedBySizeAndCopiedWithItsTickFile) {
  folder.MakeFolder("down");
  const std::string market = reinterpret_cast<const char*>(u8"国内股票-上证证券");
  auto put = [&](const char* kind, size_t size) { folder.Write("down/" + market + "-" + kind + ".1100", std::string(size, 'k')); };
  // The size of this file gives the number of stocks: 224 / 112 is 2. The stock information has to
  // agree with it at 712 bytes a stock, so 1424 fits and the 1425 put below does not.
  put("real", 224);
  put("trend", 10);
  put("stockinfo", 1425);
  put("bourseinfo", 5);
  put("initinfo", 64);
  put("other", 48);
  CStringArray names;
  ULONGLONG real = 0;
  CString tick;
  EXPECT_FALSE(CheckCurrentDayFiles(owner.folder, 0x1100, names, &real, &tick));
  EXPECT_EQ(CopyCurrentDayFiles(&owner, CString(folder.WindowsPath().c_str()) + "today", 0x1100), 0);
  ASSERT_EQ(owner.said.size(), 1u);
  EXPECT_NE(owner.said[0].find("文件下载不完整"), std::string::npos);
  put("stockinfo", 1424);
  ASSERT_TRUE(CheckCurrentDayFiles(owner.folder, 0x1100, names, &real, &tick));
  EXPECT_EQ(real, 224u);
  // Nine names come back although six files were put, so a name in the list does not prove that
  // its file arrived.
  ASSERT_EQ(names.GetSize(), 9);
  EXPECT_EQ(std::string((LPCSTR)names[0]), "国内股票-上证证券-real.1100");
  EXPECT_EQ(CopyCurrentDayFiles(&owner, CString(folder.WindowsPath().c_str()) + "today", 0x1100), 1);
  // Two stocks: two empty tick blocks, each with -1 at its fourth byte.
  const std::string ticks = folder.Read("today/" + market + "-tick.1100");
  // Two stocks at 14008 bytes each give 28016. The second block starts at 14008, so its -1 is
  // looked for at 14012.
  ASSERT_EQ(ticks.size(), 28016u);
  EXPECT_EQ(Field<int>(ticks.data(), 14008 + 4), -1);
  EXPECT_EQ(Field<int>(ticks.data(), 0), 0);
  EXPECT_TRUE(folder.Exists("today/" + market + "-real.1100"));
  // The files are moved and not copied, so a second call would find no set in the download folder.
  EXPECT_FALSE(folder.Exists("down/" + market + "-real.1100"));
}

TEST(ServerDataRecords, TrendRecordsCompactAndBarWordsSwap) {
  // Two records of 1 and 2 entries; each head's first 120 bytes and its count are kept.
  std::vector<BYTE> data;
  for (int entries : {1, 2}) {
    // A record is a head of 170 bytes with its entry count as a word at 168, then 20 bytes for
    // each entry. The two records take 190 and 210 bytes.
    std::vector<BYTE> record(170 + 20 * entries);
    // The pattern changes from byte to byte and between the two records, so a copy taken from a
    // wrong offset would not compare equal.
    for (size_t i = 0; i < record.size(); ++i) record[i] = (BYTE)(i * 7 + entries);
    PutField<WORD>(record.data(), 168, (WORD)entries);
    data.insert(data.end(), record.begin(), record.end());
  }
  std::vector<BYTE> out;
  ASSERT_TRUE(CompactTrendRecords(data.data(), (int)data.size(), out));
  // Compacting drops the 48 head bytes between 120 and the count, so a head shrinks from 170 to
  // 122. The records come to 142 and 162 bytes, which puts the second one's count at 142 + 120.
  ASSERT_EQ(out.size(), (122u + 20) + (122u + 40));
  EXPECT_EQ(memcmp(out.data(), data.data(), 120), 0);
  EXPECT_EQ(Field<WORD>(out.data(), 120), 1);
  EXPECT_EQ(memcmp(out.data() + 122, data.data() + 170, 20), 0);
  EXPECT_EQ(Field<WORD>(out.data(), 142 + 120), 2);
  // A count that runs past the data is refused.
  PutField<WORD>(data.data(), 168, 500);
  EXPECT_FALSE(CompactTrendRecords(data.data(), (int)data.size(), out));

  BYTE bar[40];
  for (int i = 0; i < 40; ++i) bar[i] = (BYTE)i;
  // Only the first eight words of a 40-byte bar are turned round: bytes 0, 1, 2, 3 become 3, 2, 1,
  // 0. The last eight bytes stay as they were, so swapping all ten words would damage them.
  SwapBarWords(bar, 40);
  for (int word = 0; word < 8; ++word)
    for (int b = 0; b < 4; ++b) EXPECT_EQ(bar[4 * word + b], 4 * word + 3 - b);
  for (int i = 32; i < 40; ++i) EXPECT_EQ(bar[i], i);
}

// Builds a request with a single code entry, placed right after the 46 head bytes. The tests pass
// operation 1 with a period to get bars or trend days, and 4 to get a market's current-day files.
// An entry with a market but no code stands for the whole market.
std::vector<BYTE> StationRequest(WORD op, DWORD period, const CodeInfo& entry) {
  std::vector<BYTE> request(46 + 8, 0);
  PutField<WORD>(request.data(), 0, 0x0403);
  PutField<WORD>(request.data(), 16, 6);
  PutField<WORD>(request.data(), 20, op);
  PutField<DWORD>(request.data(), 22, period);
  PutField<int>(request.data(), 26, -1);
  PutField<int>(request.data(), 30, -1);
  PutField<DWORD>(request.data(), 42, 1);
  PutField<CodeInfo>(request.data(), 46, entry);
  return request;
}

// The station hands a market's bars on one stock at a time, the same answers as when it gathers
// them; once the taker refuses one (its connection went), no further stock is read.
TEST_F(ServerDataFilesTest, TheStationsStreamedAnswersAreItsGatheredOnesAndStopWhenRefused) {
  SampleDataSpec spec;
  spec.stocksPerMarket = 4;
  ASSERT_TRUE(MakeSampleData(spec));
  // The code lists are read from files, so they can be loaded only after the sample data has been
  // made.
  LoadCodeListFiles("");
  CodeInfo market{};
  market.wMarketType = 0x1100;
  const std::vector<BYTE> request = StationRequest(1, SERVER_PERIOD_DAY, market);
  const std::vector<std::vector<BYTE>> gathered = ServeServerData(request.data(), request.size());
  // At least three answers are needed for the refusal below to mean anything: with two, the count
  // would stop at 2 even if the refusal were ignored.
  ASSERT_GE(gathered.size(), 3u);
  std::vector<std::vector<BYTE>> streamed;
  ServeServerData(request.data(), request.size(), [&](std::vector<BYTE>&& answer) {
    streamed.push_back(std::move(answer));
    return true;
  });
  EXPECT_TRUE(streamed == gathered);
  int taken = 0;
  // The first answer is taken and the second refused, as ++taken < 2 gives true and then false. A
  // third call would raise the count to 3.
  ServeServerData(request.data(), request.size(), [&](std::vector<BYTE>&&) { return ++taken < 2; });
  EXPECT_EQ(taken, 2);
}

// What the quote station serves of its own tree arrives through the same routines: a market's
// current-day files make a complete set that is copied to the current-day path, and a stock's
// trend days arrive as history trend records, oldest first, every point of every stored day.
TEST_F(ServerDataFilesTest, TheStationsCurrentDayFilesAndTrendDaysArriveWhole) {
  SampleDataSpec spec;
  spec.stocksPerMarket = 3;
  ASSERT_TRUE(MakeSampleData(spec));
  LoadCodeListFiles("");
  const CStockList* shanghai = GetMarketList(0x1100);
  ASSERT_NE(shanghai, nullptr);

  CodeInfo market{};
  market.wMarketType = 0x1100;
  std::vector<BYTE> request = StationRequest(4, 0, market);
  int saved = 0;
  bool finished = false;
  for (std::vector<BYTE>& answer : ServeServerData(request.data(), request.size())) {
    const WORD sub = Field<WORD>(answer.data(), SERVER_ANSWER_SUBCODE_AT);
    if (sub == SERVER_ANSWER_FILE) saved += SaveReceivedFile(&owner, answer.data(), (int)answer.size());
    // Set anew for every answer, so it ends up true only when the finishing answer is the last
    // one.
    finished = sub == SERVER_ANSWER_FINISHED;
  }
  EXPECT_TRUE(finished);
  EXPECT_EQ(saved, 6);
  const CString currentDay = CString(folder.WindowsPath().c_str()) + "current\\";
  ::CreateDirectory(currentDay, nullptr);
  ASSERT_EQ(CopyCurrentDayFiles(&owner, currentDay, 0x1100), 1) << owner.status[0];
  char name[64];
  GetMarketFolderName(0x1100, name, sizeof name);
  const ULONGLONG real = GetFileSize(currentDay + name + "-real.1100");
  // One real record of 112 bytes for each stock in the market's list ties the copied file to the
  // loaded table. The tick file is then measured against the same count.
  EXPECT_EQ(real, 112ull * (ULONGLONG)shanghai->GetCount());
  EXPECT_EQ(GetFileSize(currentDay + name + "-tick.1100"), real / 112 * 14008);
  // The download folder gave its files up to the current-day path.
  EXPECT_EQ(GetFileSize(owner.folder + name + "-real.1100"), 0u);

  // The stocks the station keeps trend days of: each arrives, every stored day with its points.
  request = StationRequest(1, SERVER_PERIOD_TREND, market);
  int stocks = 0;
  for (std::vector<BYTE>& answer : ServeServerData(request.data(), request.size())) {
    // Answers of other kinds, such as the finishing one, carry no trend records and are passed
    // over.
    if (Field<WORD>(answer.data(), SERVER_ANSWER_SUBCODE_AT) != SERVER_ANSWER_CURRENT_BARS) continue;
    ++stocks;
    ASSERT_EQ(WriteCurrentDayBars(&owner, answer.data(), (int)answer.size()), 1);
    const CodeInfo stock = Field<CodeInfo>(answer.data(), SERVER_ANSWER_CODE_AT);
    std::string records;
    ASSERT_TRUE(ReadFileBytes(GetServerBarFileName(stock, SERVER_PERIOD_TREND, CString()), records));
    int days = 0, lastDate = 0;
    // Records differ in length, so each one's count at 168 tells where the next begins: 170 + 20 *
    // points further on. The head is checked to fit before it is read, and dates must rise
    // strictly, so a day stored twice would fail too.
    for (size_t at = 0; at < records.size(); ++days) {
      ASSERT_LE(at + 170, records.size());
      int date;
      WORD points;
      memcpy(&date, records.data() + at, 4);
      memcpy(&points, records.data() + at + 168, 2);
      EXPECT_GT(date, lastDate);
      EXPECT_EQ(points, TREND_DAY_POINTS);
      lastDate = date;
      at += 170 + 20 * (size_t)points;
    }
    EXPECT_EQ(days, 10);
  }
  // Without this the test would pass if no trend answer came at all, since the checks inside the
  // loop would never run.
  EXPECT_GT(stocks, 0);
  FreeMarketTable();
}

}  // namespace
