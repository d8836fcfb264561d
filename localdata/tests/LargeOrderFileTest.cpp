/*
 * Stores mixed large-order answers and reads them back per market, checking both the values and
 * the bytes on disk. StoreRecords splits an answer by market into files that open with a 16-byte
 * header of magic, date and version. ReadAll hands back a market's records only while that header
 * matches the market's current date, so the small markets must be registered first.
 */
#include "LocalDataFixture.h"
#include "localdata/LargeOrderFile.h"

#include <cstring>

namespace {

MassRecord Order(WORD type, const char* code, int value) {
  MassRecord r{};
  r.nValue0 = value;
  FillCode(r.code, type, code);
  r.nValue16 = value * 2;
  return r;
}

}  // namespace

class LargeOrderFileTest : public LocalDataTest {
 protected:
  void SetUp() override {
    LocalDataTest::SetUp();
    AddSmallMarkets();
  }
  // Returns the first value of each 24-byte record in file order. A failed read and a file without
  // records both give an empty list.
  std::vector<int> Stored(WORD type) {
    CDataBuffer buffer;
    std::vector<int> values;
    if (!CLargeOrderFile().ReadAll(&buffer, type)) return values;
    for (int i = 0; i < buffer.Length / 24; ++i) values.push_back(reinterpret_cast<MassRecord*>(buffer.Data)[i].nValue0);
    return values;
  }
};

TEST_F(LargeOrderFileTest, NamesOfTheOtherFiles) {
  // The second argument picks the name: 0x0901 gives 901.MSS, 0x0205 a .GEN file named after the
  // market, and 0 the bare folder. A stock type such as 0x1101 leads to its market's folder.
  EXPECT_EQ(Relative(CLargeOrderFile::GetOtherFileName(0x1101, 0x0901)), "data\\国内股票-上证证券\\OTHER\\901.MSS");
  EXPECT_EQ(Relative(CLargeOrderFile::GetOtherFileName(0x1100, 0x0205)), "data\\国内股票-上证证券\\OTHER\\1100.GEN");
  EXPECT_EQ(Relative(CLargeOrderFile::GetOtherFileName(0x1201, 0)), "data\\国内股票-深证证券\\OTHER\\");
}

TEST_F(LargeOrderFileTest, EachMarketKeepsItsRecordsOfTheAnswer) {
  std::vector<MassRecord> answer;
  // Twelve Shanghai, five Shenzhen and one more Shanghai record: the split must go by each
  // record's code, not stop at the first run, to reach 13.
  for (int i = 0; i < 12; ++i) answer.push_back(Order(0x1101, "600000", i));
  for (int i = 0; i < 5; ++i) answer.push_back(Order(0x1201, "000001", 100 + i));
  answer.push_back(Order(0x1101, "600036", 12));  // after the other market's run
  ASSERT_EQ(CLargeOrderFile().StoreRecords(answer.data(), (SHORT)answer.size()), 1);
  const std::vector<int> sh = Stored(0x1101);
  ASSERT_EQ(sh.size(), 13u);
  EXPECT_EQ(sh[12], 12);
  EXPECT_EQ(Stored(0x1200), std::vector<int>({100, 101, 102, 103, 104}));
  const std::string bytes = m_folder.Read(Disk(CLargeOrderFile::GetOtherFileName(0x1100, 0x0901)));
  MassFileHeader header;
  memcpy(&header, bytes.data(), 16);
  EXPECT_EQ(header.nMagic, 20031005);
  EXPECT_EQ(header.nDate, 20240105);
  EXPECT_EQ(header.nVersion, 2003);

  // A later answer replaces the day's records.
  const MassRecord one = Order(0x1101, "600000", 77);
  ASSERT_EQ(CLargeOrderFile().StoreRecords(&one, 1), 1);
  EXPECT_EQ(Stored(0x1100), std::vector<int>({77}));
}

TEST_F(LargeOrderFileTest, ANewDayOrAForeignHeaderStartsOver) {
  const MassRecord one = Order(0x1101, "600000", 5);
  ASSERT_EQ(CLargeOrderFile().StoreRecords(&one, 1), 1);
  // Moving the market's date on makes the stored file stale; reading it also cuts it back to its
  // bare 16-byte header.
  GetMarketInfoOfMarket(0x1100)->nDate = 20240108;
  EXPECT_TRUE(Stored(0x1100).empty());
  const std::string path = Disk(CLargeOrderFile::GetOtherFileName(0x1100, 0x0901));
  EXPECT_EQ(m_folder.Read(path).size(), 16u);

  // Magic and date are right here, so the version 2004 alone causes the rejection.
  MassFileHeader wrong{20031005, 20240108, 2004, 0};
  m_folder.Write(path, std::string(reinterpret_cast<char*>(&wrong), 16) + std::string(24, 'x'));
  EXPECT_TRUE(Stored(0x1100).empty());
  const MassRecord orphan = Order(0x1301, "999999", 1);  // no such market: nothing stored
  CLargeOrderFile().StoreRecords(&orphan, 1);
  EXPECT_FALSE(m_folder.Exists(Disk(CLargeOrderFile::GetOtherFileName(0x1301, 0x0901))));
  EXPECT_EQ(CLargeOrderFile().StoreRecords(&one, 0), 0);
}
