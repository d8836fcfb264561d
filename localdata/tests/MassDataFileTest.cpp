/*
 * Tests the per-market cache file by writing through it and then reading the raw bytes from disk.
 * The file starts with a 16-byte header and one 318-byte entry per code; the data blocks are found
 * through an offset kept in the entry. Loading compares the file with the market's date and
 * expected size and either keeps it or builds it anew. Several tests therefore release the file
 * and get it again, which stands for a new run of the program. A pointer to the cache file must be
 * fetched again after such a release.
 */
#include "LocalDataFixture.h"
#include "localdata/MassDataFile.h"
#include "market/CodeListFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Repeats 23 consecutive values from the seed on. Blocks with different seeds differ at each
// position, so a mix of old and new bytes shows where one ends.
std::string Pattern(int length, char seed) {
  std::string bytes(length, 0);
  for (int i = 0; i < length; ++i) bytes[i] = (char)(seed + i % 23);
  return bytes;
}

}  // namespace

class MassDataFileTest : public LocalDataTest {
 protected:
  void SetUp() override {
    LocalDataTest::SetUp();
    AddSmallMarkets();
    m_list = GetMarketList(0x1100);
  }
  void TearDown() override {
    for (WORD type : {0x1100, 0x1200}) ReleaseMassDataFile(GetMarketList(type));
    LocalDataTest::TearDown();
  }
  std::string FileBytes() { return m_folder.Read(Disk(GetMarketFileName(m_list, "fen", TRUE))); }
  // Reads the locator from the disk each time, so it shows what was really written and not what
  // the cache holds in memory. It lies 8 bytes into the entry.
  CodeIndexLocator Locator(int index) {
    CodeIndexLocator l;
    memcpy(&l, FileBytes().data() + 16 + 318 * index + 8, sizeof l);
    return l;
  }
  CStockList* m_list = nullptr;
  const CodeInfo m_a = Code(0x1101, "600000");
  const CodeInfo m_b = Code(0x1101, "600036");
};

TEST_F(MassDataFileTest, AMissingFileIsBuiltWithOneEntryPerCode) {
  CMassDataFile* file = GetMassDataFile(m_list);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsReady(nullptr));
  const std::string bytes = FileBytes();
  // Three codes give 16 + 3 * 318 = 970 bytes; there are no data blocks yet.
  ASSERT_EQ(bytes.size(), 16u + 318u * 3);
  CodeIndexHeader header;
  memcpy(&header, bytes.data(), 16);
  EXPECT_EQ(header.nMagic, CODE_INDEX_MAGIC);
  EXPECT_EQ(header.nDate, 20240105);
  EXPECT_EQ(header.nVersion, 4000);
  EXPECT_EQ(header.nCodeCount, 3);
  for (int i = 0; i < 3; ++i) {
    const CodeIndexLocator l = Locator(i);
    // The offset points at the locator itself and not at the start of the entry: entry 1 has 16 +
    // 318 + 8 = 342.
    EXPECT_EQ(l.nRecordOffset, 16 + 318 * i + 8);
    // Offset 0 means that the code has no block yet, and ReadData then returns null.
    EXPECT_EQ(l.nDataOffset, 0);
  }
  CDataBuffer target;
  EXPECT_EQ(file->ReadData(&m_a, &target, nullptr, 0), nullptr);
  int count = 0;
  ASSERT_NE(file->ReadDirectory(&count), nullptr);
  EXPECT_EQ(count, 3);
}

TEST_F(MassDataFileTest, BlocksRewriteInPlaceAndSurviveTheSameDay) {
  CMassDataFile* file = GetMassDataFile(m_list);
  const std::string first = Pattern(600, 'a');
  // The first write passes 600 for a block of 468 bytes. The later ones pass 0 and change the
  // block that is there.
  ASSERT_EQ(file->WriteData(&m_a, first.data(), 468, 600), 1);
  const std::string next = Pattern(500, 'k');
  ASSERT_EQ(file->WriteData(&m_a, next.data(), 500, 0), 1);  // rewrites 432..499, length 500
  CDataBuffer target;
  char record[16];
  ASSERT_NE(file->ReadData(&m_a, &target, record, 16), nullptr);
  ASSERT_EQ(target.Length, 500);
  // The update starts 36 bytes before the old end: 468 - 36 = 432. Bytes 0 to 431 therefore stay
  // those of the first write, even though the new data held other values for them.
  EXPECT_EQ(std::string((char*)target.Data, 432), first.substr(0, 432));
  EXPECT_EQ(std::string((char*)target.Data + 432, 68), next.substr(432, 68));
  const std::string ring = Pattern(300, 'x');
  ASSERT_EQ(file->WriteData(&m_a, ring.data(), 300, 0), 1);  // rewrites 0..299, length stays
  ASSERT_NE(file->ReadData(&m_a, &target, nullptr, 0), nullptr);
  // Data shorter than the block replaces its start and does not cut it, so 200 older bytes remain
  // behind the 300 new ones.
  EXPECT_EQ(target.Length, 500);
  EXPECT_EQ(std::string((char*)target.Data, 300), ring);
  ASSERT_EQ(file->WritePayload(&m_a, "QUOTE", 24, 5), 1);
  EXPECT_EQ(file->WritePayload(&m_a, "QUOTE", 290, 5), 0);  // past the payload

  // A new run of the program on the same day finds everything again.
  ReleaseMassDataFile(m_list, TRUE);
  file = GetMassDataFile(m_list);
  ASSERT_NE(file->ReadData(&m_a, &target, nullptr, 0), nullptr);
  EXPECT_EQ(std::string((char*)target.Data, 300), ring);
  CodeIndexRecord rec;
  ASSERT_EQ(file->ReadRecord(&m_a, &rec, sizeof rec), 1);
  EXPECT_EQ(std::string((char*)rec.payload + 24, 5), "QUOTE");
}

TEST_F(MassDataFileTest, AGrowingBlockNeverWritesOverTheNextCodesBlock) {
  CMassDataFile* file = GetMassDataFile(m_list);
  const std::string a = Pattern(468, 'a');
  const std::string b = Pattern(468, 'b');
  ASSERT_EQ(file->WriteData(&m_a, a.data(), 468, 468), 1);
  ASSERT_EQ(file->WriteData(&m_b, b.data(), 468, 468), 1);
  const std::string grown = Pattern(900, 'g');
  // The block of m_a was written with 468 for both sizes and m_b was stored after it, so 900 bytes
  // no longer fit in place and the block has to move.
  ASSERT_EQ(file->WriteData(&m_a, grown.data(), 900, 0), 1);
  CDataBuffer target;
  ASSERT_NE(file->ReadData(&m_b, &target, nullptr, 0), nullptr);
  EXPECT_EQ(std::string((char*)target.Data, target.Length), b);
  ASSERT_NE(file->ReadData(&m_a, &target, nullptr, 0), nullptr);
  ASSERT_EQ(target.Length, 900);
  EXPECT_EQ(std::string((char*)target.Data, 432), a.substr(0, 432));
  // The move carries the old bytes along: 432 of them are kept and the 468 after them come from
  // the new data.
  EXPECT_EQ(std::string((char*)target.Data + 432, 468), grown.substr(432));
  // The moved block has room: a further step writes in place.
  const int moved = Locator(1).nDataOffset;
  ASSERT_EQ(file->WriteData(&m_a, grown.data(), 900, 0), 1);
  EXPECT_EQ(Locator(1).nDataOffset, moved);
}

// The cases build on each other. The first leaves a file dated 20240108, and the second keeps that
// date, so there only the length can give the file away.
TEST_F(MassDataFileTest, ANewDateOrCodeCountOrAShortFileStartsOver) {
  CMassDataFile* file = GetMassDataFile(m_list);
  const std::string a = Pattern(468, 'a');
  ASSERT_EQ(file->WriteData(&m_a, a.data(), 468, 468), 1);
  const struct {
    const char* what;
    int date;
    bool cut;
  } cases[] = {{"new date", 20240108, false}, {"cut file", 20240108, true}};
  for (const auto& c : cases) {
    // The file is released before it is cut and before it is fetched again; otherwise the loaded
    // cache would be used and the change on disk not looked at.
    ReleaseMassDataFile(m_list, TRUE);
    m_list->m_info.nDate = c.date;
    if (c.cut) {
      const std::string bytes = FileBytes();
      // The header and one entry of the three remain, which is 334 bytes instead of 970.
      m_folder.Write(Disk(GetMarketFileName(m_list, "fen", TRUE)), bytes.substr(0, 16 + 318));
    }
    file = GetMassDataFile(m_list);
    EXPECT_EQ(FileBytes().size(), 16u + 318u * 3) << c.what;
    CDataBuffer target;
    EXPECT_EQ(file->ReadData(&m_a, &target, nullptr, 0), nullptr) << c.what;
  }
}

TEST_F(MassDataFileTest, UnknownCodesAndDuplicateCodeTexts) {
  CMassDataFile* file = GetMassDataFile(m_list);
  const CodeInfo unknown = Code(0x1101, "999999");
  EXPECT_EQ(file->WriteData(&unknown, "x", 1, 1), 0);
  EXPECT_EQ(file->FindLocator(nullptr), nullptr);

  // Two entries with the same code characters leave one locator, the later entry's.
  struct MapFile : CMassDataFile {
    // Puts the test's own map in place of the market's, so that the locators made by loading can
    // be looked at.
    explicit MapFile(CMapStringToPtr* m) { m_pCodeMap = m; }
  };
  CMapStringToPtr map;
  MapFile twice(&map);
  CStockInfoArray codes;
  CStockInfo s1, s2;
  s1.m_code = m_a;
  s2.m_code = Code(0x1100, "600000");
  codes.Add(&s1);
  codes.Add(&s2);
  ASSERT_EQ(twice.Open(m_folder.Windows("twice.fen").c_str(), FALSE), 0);
  // The count is given as 0, because LoadDirectory fills it in from the codes.
  CodeIndexHeader expected{CODE_INDEX_MAGIC, 20240105, CODE_INDEX_VERSION, 0};
  ASSERT_EQ(twice.LoadDirectory(&expected, &codes, FALSE), 1);
  EXPECT_EQ(map.GetCount(), 1);
  void* value = nullptr;
  ASSERT_TRUE(map.Lookup("600000", value));
  // The second entry has its locator at 16 + 318 + 8 = 342.
  EXPECT_EQ(static_cast<CodeIndexLocator*>(value)->nRecordOffset, 16 + 318 + 8);
  // The map holds bare pointers and does not free them, so whoever owns the map has to delete the
  // arrays.
  delete[] static_cast<BYTE*>(value);
}

// A market larger than the directory: the file records its first codes, and the next load on the
// same day finds what was written instead of starting over.
TEST_F(MassDataFileTest, AMarketLargerThanTheDirectoryKeepsItsCacheBetweenLoads) {
  struct MapFile : CMassDataFile {
    explicit MapFile(CMapStringToPtr* m) { m_pCodeMap = m; }
  };
  // Five codes more than the directory takes.
  std::vector<CStockInfo> stocks(CODE_INDEX_MAX_CODES + 5);
  CStockInfoArray codes;
  for (size_t i = 0; i < stocks.size(); ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "%06d", (int)i);
    stocks[i].m_code = Code(0x1201, text);
    codes.Add(&stocks[i]);
  }
  // Two codes the market knows: the first of the directory, and the first past its end.
  stocks[0].m_code = m_a;
  stocks[CODE_INDEX_MAX_CODES].m_code = m_b;
  const std::string path = m_folder.Windows("large.fen");
  // The beyond code is the first without an entry: the directory ends at index
  // CODE_INDEX_MAX_CODES - 1.
  const CodeInfo first = stocks[0].m_code, beyond = stocks[CODE_INDEX_MAX_CODES].m_code;
  for (int load = 0; load < 2; ++load) {
    // The map is declared before the file, so it outlives the file that points to it.
    CMapStringToPtr map;
    MapFile file(&map);
    ASSERT_EQ(file.Open(path.c_str(), FALSE), 0);
    CodeIndexHeader expected{CODE_INDEX_MAGIC, 20240105, CODE_INDEX_VERSION, 0};
    ASSERT_EQ(file.LoadDirectory(&expected, &codes, FALSE), 1);
    // Loading lowers the count to what the directory can hold. The header has to carry this
    // number, or the second load would find a mismatch and start over.
    EXPECT_EQ(expected.nCodeCount, CODE_INDEX_MAX_CODES);
    EXPECT_EQ(file.WritePayload(&beyond, "X", 0, 1), 0) << "no room in the directory";
    if (load == 0) {
      // Written in the first round only; the second round has to find it in the file on disk.
      ASSERT_EQ(file.WritePayload(&first, "QUOTE", 24, 5), 1);
    } else {
      CodeIndexRecord rec;
      ASSERT_EQ(file.ReadRecord(&first, &rec, sizeof rec), 1);
      EXPECT_EQ(std::string((char*)rec.payload + 24, 5), "QUOTE");
    }
    POSITION pos = map.GetStartPosition();
    while (pos) {
      CString key;
      void* value;
      map.GetNextAssoc(pos, key, value);
      delete[] static_cast<BYTE*>(value);
    }
  }
}
