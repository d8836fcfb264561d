// Answers of the servers written into the history, finance and market files they belong to.
#include "LocalDataFixture.h"
#include "localdata/AnswerSaver.h"
#include "localdata/HisDataBaseFile.h"
#include "localdata/LargeOrderFile.h"

#include <algorithm>
#include <cstring>

namespace {

// An answer: the echoed head, then the given fields at their offsets.
class Answer {
 public:
  // The buffer starts zeroed, so a field a test doesn't set reads as 0. The size must leave room
  // for the head, which is copied in unchecked.
  Answer(WORD type, const CodeInfo& code, size_t size) : m_bytes(size) {
    RequestHead head{};
    head.wType = type;
    head.code = code;
    memcpy(m_bytes.data(), &head, sizeof(head));
  }
  // T is spelled out at the calls because it fixes the width: Put<SHORT>(16, 2) writes two bytes
  // where a plain 2 would write four. The offset is not checked against the buffer.
  template <class T>
  Answer& Put(size_t offset, T value) {
    memcpy(&m_bytes[offset], &value, sizeof(T));
    return *this;
  }
  // Counting up from the seed, wrapping past 255, makes neighbouring bytes differ, so records
  // stored shifted or out of order would not compare equal.
  Answer& Fill(size_t offset, size_t bytes, BYTE seed) {
    for (size_t i = 0; i < bytes; ++i) m_bytes[offset + i] = static_cast<BYTE>(seed + i);
    return *this;
  }
  // The cut shortens only the length handed over; the count field inside still claims all its
  // records.
  int Save(int cut = 0) const { return SaveAnswerToDisk(m_bytes.data(), static_cast<int>(m_bytes.size()) - cut); }
  std::string Slice(size_t offset, size_t bytes) const {
    return std::string(reinterpret_cast<const char*>(&m_bytes[offset]), bytes);
  }

 private:
  std::vector<BYTE> m_bytes;
};

}  // namespace

class SaveAnswerTest : public LocalDataTest {
 protected:
  void SetUp() override {
    LocalDataTest::SetUp();
    AddSmallMarkets(20240105);
  }
  // Reads the day back through the index instead of comparing raw file bytes. An unreadable day
  // gives an empty string, which cannot equal the non-empty slices the tests expect.
  std::string StoredDay(WORD type, int kind, int date) {
    CHisDataBaseFile file(GetLocalDataFileName(&m_code, type, 0, "", nullptr), kind);
    file.LoadIndex();
    CDataBuffer day;
    if (!file.ReadDay(&day, nullptr, date, -1, 0, 20240105)) return "";
    return std::string(reinterpret_cast<const char*>(day.Data), day.Length);
  }
  const CodeInfo m_code = Code(0x1101, "600000");
};

TEST_F(SaveAnswerTest, HistoryDaysGoToTheirFiles) {
  struct Case {
    const char* name;
    WORD type;
    int kind;
    size_t countAt, recordsAt, recordSize;
    WORD fileType;
  } cases[] = {
      {"ticks", 0x0601, HISDB_TICK, 16, 20, 24, DATA_TICKS},
      {"short ticks", 0x0605, HISDB_TICK16, 16, 20, 16, DATA_TICKS},
  };
  for (const Case& c : cases) {
    // For ticks this is 20 + 3 x 24 = 92 bytes, of which the cut save passes 91.
    Answer a(c.type, m_code, c.recordsAt + 3 * c.recordSize);
    a.Put<SHORT>(c.countAt, 3).Fill(c.recordsAt, 3 * c.recordSize, 0x10);
    EXPECT_EQ(a.Save(1), 0) << c.name;  // cut inside the last record
    ASSERT_EQ(a.Save(), 1) << c.name;
    EXPECT_EQ(StoredDay(c.fileType, c.kind, 20240105), a.Slice(c.recordsAt, 3 * c.recordSize)) << c.name;
  }

  Answer trend(0x0304, m_code, 140 + 2 * 20);
  // The fill covers 16 to 139, so the date at 16 and the count at 136 must be put after it. Unlike
  // the tick answers, this one names its own day, and is looked up under 20240103.
  trend.Fill(16, 124, 1).Put<int>(16, 20240103).Put<SHORT>(136, 2).Fill(140, 40, 0x40);
  ASSERT_EQ(trend.Save(), 1);
  EXPECT_EQ(StoredDay(DATA_TREND, HISDB_TREND, 20240103), trend.Slice(140, 40));
}

TEST_F(SaveAnswerTest, TodaysDayRecordsAreNotShortenedByAShorterAnswer) {
  auto records = [&](int date, int count, BYTE seed) {
    // A count of -1 still gets room for one record, 28 + 96 = 124 bytes, so a shortage of bytes is
    // not what gets that answer refused.
    const size_t room = 28 + std::max(count, 1) * 96;
    Answer a(DATA_DAY_RECORDS, m_code, room);
    a.Put<int>(20, date).Put<int>(24, count).Fill(28, room - 28, seed);
    return a;
  };
  // Date 0 stands for the current day: the three records are found under 20240105. The second
  // answer names that same day with only two records and is refused, while a single record for the
  // day before is accepted.
  const Answer three = records(0, 3, 1), two = records(20240105, 2, 9), older = records(20240104, 1, 5);
  ASSERT_EQ(three.Save(), 1);
  EXPECT_EQ(two.Save(), 0);
  EXPECT_EQ(StoredDay(DATA_DAY_RECORDS, HISDB_DAY_RECORDS, 20240105), three.Slice(28, 3 * 96));
  ASSERT_EQ(older.Save(), 1);
  EXPECT_EQ(StoredDay(DATA_DAY_RECORDS, HISDB_DAY_RECORDS, 20240104), older.Slice(28, 96));
  EXPECT_EQ(records(0, -1, 0).Save(), 0);
}

TEST_F(SaveAnswerTest, FinanceItemsAndTheOtherFileReplaceWhatWasThere) {
  Answer finance(DATA_FINANCE, m_code, 20 + 2 * 160);
  finance.Put<SHORT>(16, 2).Fill(20, 320, 3);
  ASSERT_EQ(finance.Save(), 1);
  // Only the two items of 160 bytes reach the finance file; the 20 bytes before them are dropped.
  EXPECT_EQ(m_folder.Read(Disk(GetLocalDataFileName(&m_code, DATA_FINANCE, 0, "", nullptr))), finance.Slice(20, 320));

  // Mask with two fields, three items: 24 bytes of head, then 3 x 2 x 16 bytes.
  Answer other(DATA_MARKET_OTHER, m_code, 24 + 96 + 10);
  // 0x0005 has two bits set, hence two fields per item. The fill runs 10 bytes past the 120 that
  // the mask and count account for, and those must not be stored.
  other.Put<SHORT>(16, 0x0005).Put<SHORT>(18, 3).Put<SHORT>(22, 81).Fill(24, 106, 7);
  ASSERT_EQ(other.Save(), 1);
  // The value put at 22 becomes the end of the file name. Unlike the finance file, this one keeps
  // the answer's head.
  const CString path = CLargeOrderFile::GetOtherFileName(0x1101, DATA_MARKET_OTHER) + "81";
  EXPECT_EQ(m_folder.Read(Disk(path)), other.Slice(0, 24 + 96));
  Answer noMask(DATA_MARKET_OTHER, m_code, 40);
  noMask.Put<SHORT>(16, 0).Put<SHORT>(18, 3).Put<SHORT>(22, 81);
  EXPECT_EQ(noMask.Save(), 0);
  // The refused answer names the same file, so this shows that it neither emptied nor replaced it.
  EXPECT_EQ(m_folder.Read(Disk(path)), other.Slice(0, 24 + 96));
}

TEST_F(SaveAnswerTest, UnknownCodesAndOtherTypesStoreNothing) {
  const CodeInfo stranger = Code(0x1101, "688888");
  // Complete for its one record, 20 + 24 bytes, so the code is what gets it refused.
  Answer ticks(0x0601, stranger, 20 + 24);
  ticks.Put<SHORT>(16, 1);
  EXPECT_EQ(ticks.Save(), 0);
  Answer finance(DATA_FINANCE, stranger, 20 + 160);
  finance.Put<SHORT>(16, 1);
  EXPECT_EQ(finance.Save(), 0);
  EXPECT_EQ(Answer(0x0777, m_code, 64).Save(), 0);
  EXPECT_EQ(SaveAnswerToDisk(nullptr, 100), 0);
  // Passes 64 - 60 = 4 bytes, too few for even the head.
  EXPECT_EQ(Answer(0x0601, m_code, 64).Save(60), 0);
}

namespace {
int g_handedOn = 0;
// Returning the running count lets one result show both that the saver was called and that its
// return value comes back through Save.
int CountIntraday(const BYTE*, int) { return ++g_handedOn; }
}  // namespace

TEST_F(SaveAnswerTest, StorePacketsAreCheckedAndIntradayAnswersHandedOn) {
  Answer finance(DATA_FINANCE, m_code, 20 + 160);
  finance.Put<SHORT>(16, 1).Fill(20, 160, 1);
  std::vector<BYTE> bytes(20 + 160);
  memcpy(bytes.data(), finance.Slice(0, bytes.size()).data(), bytes.size());
  const int n = static_cast<int>(bytes.size());
  // Each row before the last spoils one thing. In a sound packet the flag equals the length, here
  // 180; the row with no length has both at 0, so agreement alone is not enough.
  struct Case {
    const char* name;
    WORD kind;
    const BYTE* packet;
    int length, flag, stored;
  } cases[] = {
      {"flag differs", PACKET_LOCAL_STORE, bytes.data(), n, n - 1, 0},
      {"other kind", 0x0C12, bytes.data(), n, n, 0},
      {"no packet", PACKET_LOCAL_STORE, nullptr, n, n, 0},
      {"no length", PACKET_LOCAL_STORE, bytes.data(), 0, 0, 0},
      {"sound", PACKET_LOCAL_STORE, bytes.data(), n, n, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(StoreAnswerPacket(c.kind, c.packet, c.length, c.flag), c.stored) << c.name;

  Answer quotes(0x0201, m_code, 64);
  EXPECT_EQ(quotes.Save(), 0);
  SetIntradayAnswerSaver(CountIntraday);
  EXPECT_EQ(quotes.Save(), 1);
  EXPECT_EQ(Answer(0x0603, m_code, 64).Save(), 2);
  // A saver is set, yet this type does not reach it: a call would have returned 3.
  EXPECT_EQ(Answer(0x0777, m_code, 64).Save(), 0);
  // The saver outlives the fixture, so it is cleared here to keep later tests from reaching the
  // counter.
  SetIntradayAnswerSaver(nullptr);
}
