/*
 * Checks the readers of local data files by writing small files into a temporary program folder:
 * the Hong Kong static values, the broker seats and the memo index. The static file is built byte
 * by byte, so the tests can damage single fields and read single values back after a release. The
 * free functions work on shared tables, which TearDown releases before the base fixture is taken
 * down; the damaged files go to a CHKStaticData of their own.
 */
#include "MarketFixture.h"
#include "market/HKStaticData.h"

namespace {

// A code-indexed file of fixed-size records, each with its value at 124.
std::string StaticFile(const std::vector<std::pair<const char*, int>>& records, int recordSize = 200) {
  CodeIndexHead head{CODE_INDEX_MAGIC, 0, 4000, (int)records.size()};
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  // The head takes 16 bytes and each index entry 16: with two records the data starts at 48, the
  // second record at 248, and the file ends at 448.
  const int dataStart = (int)(sizeof head + records.size() * sizeof(CodeIndexEntry));
  for (size_t i = 0; i < records.size(); ++i) {
    CodeIndexEntry entry{};
    FillCode(entry.code, 0x2101, records[i].first);
    entry.nOffset = dataStart + (int)i * recordSize;
    entry.nSize = recordSize;
    bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
  }
  for (const auto& r : records) {
    std::string record(recordSize, 'x');
    memcpy(record.data() + HKSTATIC_VALUE_OFFSET, &r.second, 4);
    bytes += record;
  }
  return bytes;
}

int ValueInFile(const std::string& bytes, int index, int count, int recordSize = 200) {
  int value;
  memcpy(&value, bytes.data() + 16 + count * 16 + index * recordSize + HKSTATIC_VALUE_OFFSET, 4);
  return value;
}

}  // namespace

class HKStaticDataTest : public MarketTest {
 protected:
  void TearDown() override {
    FreeHKStaticData(TRUE);
    FreeBrokerTable(TRUE);
    MarketTest::TearDown();
  }
  static CodeInfo Code(const char* text) {
    CodeInfo code;
    FillCode(code, 0x2101, text);
    return code;
  }
};

TEST_F(HKStaticDataTest, ValuesAreReadCachedAndWrittenBackOnRelease) {
  m_folder.MakeFolder("Setting");
  m_folder.Write("Setting/hkstatic.dat", StaticFile({{"00001", 7}, {"00005", 9}}));
  const CodeInfo listed = Code("00001"), other = Code("00005"), unlisted = Code("09999");
  EXPECT_EQ(GetHKStaticValue(&listed), 7);
  // A code without a record gives the default 1.
  EXPECT_EQ(GetHKStaticValue(&unlisted), 1);
  ASSERT_NE(FindHKStatic(&other), nullptr);
  EXPECT_EQ(FindHKStatic(&other)[0], 'x');
  // The record comes back as a new[] copy that the caller must delete.
  BYTE* copy = nullptr;
  ASSERT_TRUE(ReadHKStaticRecord(&listed, copy));
  delete[] copy;
  SetHKStaticEntry(&listed, 500);
  // Setting an unlisted code must not add a record; the size check at the end would show it.
  SetHKStaticEntry(&unlisted, 42);
  EXPECT_EQ(GetHKStaticValue(&listed), 500);
  FreeHKStaticData(TRUE);
  const std::string after = m_folder.Read("Setting/hkstatic.dat");
  EXPECT_EQ(ValueInFile(after, 0, 2), 500);
  EXPECT_EQ(ValueInFile(after, 1, 2), 9);
  EXPECT_EQ(after.size(), StaticFile({{"00001", 7}, {"00005", 9}}).size());
}

TEST_F(HKStaticDataTest, BadFilesAreRefusedWithARunLogLine) {
  const std::string good = StaticFile({{"00001", 7}});
  std::string wrongMagic = good;
  wrongMagic[1] ^= 0x55;
  std::string hugeCount = good;
  // 100000 entries of 16 bytes need 1,600,000 bytes, while the file has 232.
  const int many = 100000;
  memcpy(hugeCount.data() + 12, &many, 4);
  std::string recordPastEnd = good;
  const int far = 1 << 20;
  // Offset 8 in the index entry holds the record's offset. Load still counts this entry and gives
  // 1; it is the lookup that refuses the record.
  memcpy(recordPastEnd.data() + 16 + 8, &far, 4);
  const struct {
    const char* what;
    std::string bytes;
    int load;
  } cases[] = {{"short head", good.substr(0, 10), -1},
               {"wrong magic", wrongMagic, -1},
               {"index past the end", hugeCount, -1},
               {"record past the end", recordPastEnd, 1}};
  for (const auto& c : cases) {
    m_folder.Write("hk.dat", c.bytes);
    CHKStaticData data;
    EXPECT_EQ(data.Load(m_folder.Windows("hk.dat").c_str()), c.load) << c.what;
    const CodeInfo code = Code("00001");
    EXPECT_EQ(data.Find(&code), nullptr) << c.what;
    EXPECT_EQ(data.GetValue(&code), 1) << c.what;
  }
  CHKStaticData missing;
  EXPECT_EQ(missing.Load(m_folder.Windows("none.dat").c_str()), -1);
  EXPECT_EQ(missing.WriteBack(), -1);
  EXPECT_NE(m_folder.Read("Setting/runlog.dat").find("非法的港股静态文件"), std::string::npos);
}

TEST_F(HKStaticDataTest, BrokersAreFoundByNameAndSeat) {
  m_folder.MakeFolder("Setting");
  m_folder.Write("Setting/broker.ini",
                 "[BROKER]\r\nNUM=4\r\n[DETAIL]\r\n"
                 "NC0=Alpha\r\nNE0=Alpha Securities\r\nCS0=1000\r\nCE0=1003\r\nCO0=2001,2002\r\nTEL0=123\r\n"
                 "NC1=Wide\r\nCS1=1\r\nCE1=300\r\n"
                 "NC2=Alpha\r\nCS2=5000\r\nCE2=5000\r\n"
                 "NC3=Beta\r\nCS3=3000\r\nCE3=3001\r\n");
  CBrokerTable* table = GetBrokerTable();
  // Four entries give two brokers: the second Alpha, a repeated name, and Wide with its 300 seats
  // are left out, so 5000 and 0150 find nothing below.
  EXPECT_EQ(table->GetCount(), 2);
  BrokerRecord* alpha = FindBroker("1002");
  ASSERT_NE(alpha, nullptr);
  EXPECT_STREQ(alpha->szName, "Alpha");
  // Seats 1000 to 1003, both ends included, make four, and the listed 2001 and 2002 make six.
  EXPECT_EQ(alpha->nSeats, 6);
  EXPECT_EQ(std::string(alpha->Seat(5), 4), "2002");
  EXPECT_EQ(FindBroker("Alpha Securities"), alpha);
  EXPECT_EQ(FindBroker("2001"), alpha);
  EXPECT_EQ(FindBroker("5000"), nullptr);
  EXPECT_EQ(FindBroker("0150"), nullptr);
  EXPECT_STREQ(FindBroker("3001")->szName, "Beta");
  // Beta has no NE3 line; its missing name must not match an empty search.
  EXPECT_EQ(FindBroker(""), nullptr);
  CBrokerTable none;
  EXPECT_EQ(none.Load(m_folder.Windows("none.ini").c_str()), -1);
}

TEST_F(HKStaticDataTest, MemoIndexKeepsWholeRecords) {
  m_folder.MakeFolder("Memo");
  m_folder.MakeFolder("Memo/600000");
  m_folder.Write("Memo/600000/600000.idx", std::string(700, 'm'));
  CodeInfo code;
  FillCode(code, 0x1101, "600000");
  CPtrArray records;
  // Two records come from 700 bytes and each reaches at least to byte 334, so a third would need
  // 1005 bytes or more; a part of a record is not returned.
  EXPECT_EQ(LoadIdxFile(&code, records), 2);
  EXPECT_EQ(static_cast<BYTE*>(records[1])[334], 'm');
  CodeInfo empty{};
  // An empty code also clears what the call before left in the array.
  EXPECT_EQ(LoadIdxFile(&empty, records), 0);
  EXPECT_EQ(records.GetSize(), 0);
}
