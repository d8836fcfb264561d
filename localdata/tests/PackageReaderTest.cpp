/*
 * Tests the .kvt and .dad package readers on small files put together byte by byte. The helpers
 * return raw bytes as strings, so a test joins blocks with +, writes the file, opens a reader and
 * asks it for K-lines, raw records or a block by code. A .kvt file needs KvtHeader in front, while
 * a .dad file begins directly with a block. Open comes before the queries because it builds the
 * index.
 */
#include "LocalDataFixture.h"
#include "localdata/DadPackageReader.h"
#include "localdata/KvtPackageReader.h"

#include <climits>
#include <cstddef>
#include <limits>
#include <cstring>
#include "companions/RecvSend/PacketTypes.h"

namespace {

// The length field counts record bytes without the head, so two closes give 60. Passing
// lengthField plants another value while the records stay as they are; INT_MIN is reserved to mean
// that the length is computed.
std::string KvtBlock(WORD type, const char* code, const std::vector<int>& closes, int lengthField = INT_MIN) {
  KvtBlockHead head{};
  head.nMark = -1;
  FillCode(head.code, type, code);
  head.nLength = lengthField != INT_MIN ? lengthField : (int)(closes.size() * sizeof(KvtRecord));
  std::string bytes = Bytes(&head, 1);
  for (size_t i = 0; i < closes.size(); ++i) {
    KvtRecord r{};
    // Counts the packed date up without a calendar: index 30 would give 20240132.
    r.nTime = 20240102 + (int)i;
    r.nOpen = r.nHigh = r.nLow = r.nClose = closes[i];
    r.nVolume = 10;
    bytes += Bytes(&r, 1);
  }
  return bytes;
}

std::string KvtHeader() {
  KvtFileHeader header{};
  header.nMagic = KVT_MAGIC;
  return Bytes(&header, 1);
}

// Sets no length, so a block's end shows only by the next mark or the end of the file. The code
// may have at most 8 characters and is padded with spaces.
std::string DadBlock(const char* code, const std::vector<float>& closes, int firstTime = 1704245400) {
  DadBlockHead head{};
  head.nMark = -1;
  memset(head.szCode, ' ', 8);
  memcpy(head.szCode, code, strlen(code));
  std::string bytes = Bytes(&head, 1);
  for (size_t i = 0; i < closes.size(); ++i) {
    DadRecord r{};
    r.nTime = firstTime + (int)i * 86400;
    r.fOpen = r.fHigh = r.fLow = r.fClose = closes[i];
    // The fractions here and in the amount show that values are cut, not rounded: 1234.9 must read
    // back as 1234.
    r.fVolume = 1234.9f;
    const float amount = 5678.9f;
    memcpy(&r.nAmount, &amount, 4);
    bytes += Bytes(&r, 1);
  }
  return bytes;
}

KLineRequest RequestFor(const CodeInfo& code) {
  KLineRequest r{};
  r.head.wType = PACKET_KLINE;
  r.nCount = 3;
  memcpy(reinterpret_cast<BYTE*>(&r) + 20, &code, sizeof code);
  return r;
}

}  // namespace

class PackageReaderTest : public LocalDataTest {};

TEST_F(PackageReaderTest, KvtIndexesTheFirstBlockOfACodeAndGivesKLines) {
  m_folder.Write("p.kvt", KvtHeader() + KvtBlock(0x1101, "600000", {10, 11}) + KvtBlock(0x1201, "000001", {20}) +
                              KvtBlock(0x1101, "600000", {99}));
  CKvtPackageReader reader;
  ASSERT_TRUE(reader.Open(m_folder.Windows("p.kvt").c_str(), nullptr));
  // Three blocks are written, but 600000 comes twice and its first block wins, so the close of 99
  // must not surface.
  EXPECT_EQ(reader.GetBlockCount(), 2);
  KLineRequest request = RequestFor(Code(0x1101, "600000"));
  CDataBuffer* lines = reader.ReadKLines(&request.head, 1000);
  ASSERT_NE(lines, nullptr);
  // Two bars of 40 bytes each. The close stays 11 although 1000 is passed; the .dad prices are
  // multiplied by it.
  ASSERT_EQ(lines->Length, 80);
  const KLineRecord* k = reinterpret_cast<KLineRecord*>(lines->Data);
  EXPECT_EQ(k[1].nClose, 11);
  EXPECT_EQ(k[1].nTime, 20240103);
  EXPECT_EQ(k[1].nNetValue, 0x7FFFFFFF);
  EXPECT_EQ(k[1].nReserved1, 0);
  CodeInfo missing = Code(0x1101, "600036");
  EXPECT_EQ(reader.ReadBlock(&missing), nullptr);
  const CodeInfo code = Code(0x1101, "600000");
  CDataBuffer* raw = reader.ReadRawRecords(&code);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->Length, 60);
}

TEST_F(PackageReaderTest, KvtLengthsThatDoNotLeadToABlockEndTheIndex) {
  std::vector<int> many(1100, 7);  // 33,000 record bytes: more than 16 bits hold as a signed count
  const struct {
    const char* what;
    std::string body;
    int blocks;
  } cases[] = {
      {"long block", KvtBlock(0x1101, "600000", many) + KvtBlock(0x1201, "000001", {1}), 2},
      {"sixteen-bit length with unread upper bytes", KvtBlock(0x1101, "600000", {1, 2}, 0x7F0000 | 60) + KvtBlock(0x1201, "000001", {1}), 2},
      {"negative length", KvtBlock(0x1101, "600000", {1}) + KvtBlock(0x1201, "000001", {1}, -28), 1},
      {"length past the end", KvtBlock(0x1101, "600000", {1}) + KvtBlock(0x1201, "000001", {1}, 3000), 1},
      {"cut last record", (KvtBlock(0x1101, "600000", {1}) + KvtBlock(0x1201, "000001", {1, 2})).substr(0, 28 + 30 + 28 + 40), 1},
  };
  // A head takes 28 bytes and a record 30. A signed 16-bit length would turn 33,000 negative and
  // lose the second block, and 0x7F0000 | 60 must count as 60. A length of -28 would cancel the
  // head and lead back to the same block. The cut case keeps 40 of the second block's 60 record
  // bytes. Where the second block is bad, the first stays usable and Open still succeeds.
  for (const auto& c : cases) {
    m_folder.Write("p.kvt", KvtHeader() + c.body);
    CKvtPackageReader reader;
    ASSERT_TRUE(reader.Open(m_folder.Windows("p.kvt").c_str(), nullptr)) << c.what;
    EXPECT_EQ(reader.GetBlockCount(), c.blocks) << c.what;
  }
  // As Open reports success for damaged files too, the run log is where they must leave a trace.
  EXPECT_NE(m_folder.Read("Setting/runlog.dat").find("p.kvt"), std::string::npos);
}

TEST_F(PackageReaderTest, KvtOpenRefusesWrongFiles) {
  m_folder.Write("bad.kvt", std::string(16, '\0'));
  m_folder.Write("short.kvt", "abc");
  m_folder.Write("p.dat", KvtHeader());
  CKvtPackageReader reader;
  EXPECT_FALSE(reader.Open(m_folder.Windows("bad.kvt").c_str(), nullptr));
  EXPECT_FALSE(reader.Open(m_folder.Windows("short.kvt").c_str(), nullptr));
  EXPECT_FALSE(reader.Open(m_folder.Windows("p.dat").c_str(), nullptr));
  EXPECT_FALSE(reader.Open(m_folder.Windows("none.kvt").c_str(), nullptr));
  EXPECT_TRUE(reader.Open("", nullptr));
}

TEST_F(PackageReaderTest, CancellingStopsTheIndex) {
  m_folder.Write("p.kvt", KvtHeader() + KvtBlock(0x1101, "600000", {1}) + KvtBlock(0x1201, "000001", {1}));
  // A pointer to zero stops the indexing, while the null passed elsewhere lets it run. Open still
  // returns true.
  int go = 0;
  CKvtPackageReader reader;
  ASSERT_TRUE(reader.Open(m_folder.Windows("p.kvt").c_str(), &go));
  EXPECT_EQ(reader.GetBlockCount(), 0);
}

TEST_F(PackageReaderTest, DadCodesPricesAndTheLastBlock) {
  // Two blocks; the last has no marker after it and ends with the file. 2024-01-03 09:30 local.
  m_folder.Write("2024-01.dad", DadBlock("SZ0001", {10.35f, 10.5f}) + DadBlock("sh600000", {8.0f}) + DadBlock("HK0005", {1}));
  CDadPackageReader reader;
  ASSERT_TRUE(reader.Open(m_folder.Windows("2024-01.dad").c_str(), nullptr));
  EXPECT_EQ(reader.GetBlockCount(), 2);  // the unknown prefix ends the index
  // SZ0001 is found as 000001: the prefix selects the market and the number is filled with zeros
  // to six digits.
  KLineRequest request = RequestFor(Code(0x1201, "000001"));
  CDataBuffer* lines = reader.ReadKLines(&request.head, 1000);
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->Length, 80);
  const KLineRecord* k = reinterpret_cast<KLineRecord*>(lines->Data);
  EXPECT_EQ(k[0].nTime, 20240103);
  EXPECT_EQ(k[1].nTime, 20240104);
  // Repeats the float product instead of naming 10350, since a product slightly below that would
  // be cut to 10349.
  EXPECT_EQ(k[0].nClose, (int)(10.35f * 1000.0f));
  EXPECT_EQ(k[0].nVolume, 1234);
  EXPECT_EQ(k[0].nAmount, 5678);
  EXPECT_EQ(k[0].nNetValue, 0);
  KLineRequest sh = RequestFor(Code(0x1101, "600000"));
  // A multiplier of 0 leaves the price unscaled: 8.0 reads as 8.
  lines = reader.ReadKLines(&sh.head, 0);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(reinterpret_cast<KLineRecord*>(lines->Data)[0].nClose, 8);
  const CodeInfo shCode = Code(0x1101, "600000");
  CDataBuffer* raw = reader.ReadRawRecords(&shCode);
  ASSERT_NE(raw, nullptr);
  // Raw records of a .dad file come out in the .kvt layout, with the time in seconds turned into a
  // packed date.
  KvtRecord r;
  memcpy(&r, raw->Data, sizeof r);
  EXPECT_EQ(r.nTime, 20240103);
}

TEST_F(PackageReaderTest, DadFloatsOutOfRangeSaturate) {
  // Prices, volume and amount beyond an int (and NaN) come out bounded, not undefined.
  std::string block = DadBlock("SH600000", {3e9f, -3e9f, std::numeric_limits<float>::quiet_NaN()});
  // Both patches reach only the first record. Its close of 3e9 exceeds INT_MAX even before the
  // multiplication by 1000.
  const size_t at = sizeof(DadBlockHead) + offsetof(DadRecord, fVolume);
  const float huge = 1e30f;
  memcpy(&block[at], &huge, 4);
  memcpy(&block[sizeof(DadBlockHead) + offsetof(DadRecord, nAmount)], &huge, 4);
  m_folder.Write("big.dad", block);
  CDadPackageReader reader;
  ASSERT_TRUE(reader.Open(m_folder.Windows("big.dad").c_str(), nullptr));
  KLineRequest request = RequestFor(Code(0x1101, "600000"));
  CDataBuffer* lines = reader.ReadKLines(&request.head, 1000);
  ASSERT_NE(lines, nullptr);
  const KLineRecord* k = reinterpret_cast<KLineRecord*>(lines->Data);
  EXPECT_EQ(k[0].nClose, INT_MAX);
  EXPECT_EQ(k[0].nVolume, INT_MAX);
  EXPECT_EQ(k[0].nAmount, INT_MAX);
  EXPECT_EQ(k[1].nOpen, INT_MIN);
  EXPECT_EQ(k[2].nHigh, 0);
}

TEST_F(PackageReaderTest, EachReaderHandsOutItsOwnBuffers) {
  m_folder.Write("a.dad", DadBlock("SH600000", {8.0f}));
  m_folder.Write("b.dad", DadBlock("SH600000", {9.0f, 9.5f}));
  CDadPackageReader a, b;
  ASSERT_TRUE(a.Open(m_folder.Windows("a.dad").c_str(), nullptr));
  ASSERT_TRUE(b.Open(m_folder.Windows("b.dad").c_str(), nullptr));
  KLineRequest request = RequestFor(Code(0x1101, "600000"));
  CDataBuffer* fromA = a.ReadKLines(&request.head, 1);
  CDataBuffer* fromB = b.ReadKLines(&request.head, 1);
  ASSERT_TRUE(fromA && fromB);
  // Both results are held at once: the single bar from a must survive the later read by b.
  EXPECT_NE(fromA, fromB);
  EXPECT_EQ(fromA->Length, 40);
  EXPECT_EQ(reinterpret_cast<KLineRecord*>(fromA->Data)[0].nClose, 8);
  const CodeInfo code = Code(0x1101, "600000");
  EXPECT_NE(a.ReadBlock(&code), b.ReadBlock(&code));
}
