/*
 * Tests how server market blocks become stock lists and how these lists are written to and read
 * from code list files. ServerBlock builds the bytes a server would send, Apply stores them, and
 * the tests then look at the result through the lookup functions, the market table and the files
 * in the fixture's folder. The shared sample is a market 0x1100 of three stocks: one index at
 * position 0 and two shares at positions 1 and 2, matching the ranges in its two type entries.
 */
#include "MarketFixture.h"
#include "foundation/MarketFilter.h"
#include "market/CodeListFile.h"

#include <fstream>

namespace {

// A server market block: head, stock types, record count, records.
std::string ServerBlock(WORD type, int date, const std::vector<StockTypeInfo>& entries,
                        const std::vector<StockSpec>& stocks, int countField = -1) {
  ServerMarketHead head{};
  strcpy(head.szName, "上海");
  head.wType = type;
  head.nTypeCount = (SHORT)entries.size();
  head.nDate = date;
  head.dwCheck = 0xCAFEF00D;
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  for (const auto& e : entries) bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
  // A countField of 0 or more overrides the true number of records, so a test can make the block
  // claim more than it holds.
  const int m = countField >= 0 ? countField : (int)stocks.size();
  bytes.append(reinterpret_cast<const char*>(&m), 4);
  for (const auto& s : stocks) {
    ServerStockRecord record{};
    CopyText(record.szName, s.name, 16);
    FillCode(record.code, s.type, s.code);
    record.nPrevClose = s.prevClose;
    // A fixed volume that is easy to recognise, so a test can tell whether it was kept or dropped.
    record.nAvgVolume = 777;
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  }
  return bytes;
}

// Here m is the record count passed beside the block, and it may differ from the number the block
// holds.
int Apply(const std::string& block, int m, CStockList** out = nullptr, BOOL keepVolume = TRUE) {
  return ApplyServerMarketInfo(reinterpret_cast<const BYTE*>(block.data()), (int)block.size(), m, out, nullptr, keepVolume);
}

// The blanks around the first name are deliberate: the first test expects the display name without
// them.
const std::vector<StockTypeInfo> kShanghaiTypes = {MakeTypeEntry("  指数  ", 0x1100, 0, 1), MakeTypeEntry("A股", 0x1101, 1, 2)};
const std::vector<StockSpec> kShanghaiStocks = {{0x1100, "1A0001", "上证指数", "", 300000},
                                                 {0x1101, "600000", "浦发银行", "", 10100},
                                                 {0x1101, "600036", "招商银行", "", 20200}};

}  // namespace

class CodeListFileTest : public MarketTest {};

TEST_F(CodeListFileTest, ServerBlockFillsTheMarketAndItsKeys) {
  CStockList* list = nullptr;
  ASSERT_EQ(Apply(ServerBlock(0x1100, 20240105, kShanghaiTypes, kShanghaiStocks), 3, &list, FALSE), 1);
  ASSERT_NE(list, nullptr);
  // The unary plus hands the macro a plain value instead of a reference to the field, which a
  // member of a packed structure could not bind to.
  EXPECT_EQ(+list->m_info.nDate, 20240105);
  EXPECT_EQ(+list->m_info.dwCheck, 0xCAFEF00Du);
  EXPECT_STREQ(list->m_info.szDisplayNames[0], "指数");
  EXPECT_EQ(list->GetCount(), 3);
  CStockInfo* stock = FindStock("600036", 0x1101, FIND_CODE, FALSE);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(+stock->m_nPrevClose, 20200);
  // The block carries 777, but keepVolume was FALSE, so the stored volume is 0.
  EXPECT_EQ(+stock->m_nAvgVolume, 0);
  // Type 0 searches by name across the lists and must reach the same record object as the search
  // by code.
  EXPECT_EQ(FindStock("招商银行", 0, FIND_NAME, FALSE), stock);
}

TEST_F(CodeListFileTest, KnownCodesKeepTheirRecordObjects) {
  ASSERT_EQ(Apply(ServerBlock(0x1100, 20240105, kShanghaiTypes, kShanghaiStocks), 3), 1);
  CStockInfo* before = FindStock("600036", 0x1101, FIND_CODE, FALSE);
  // The next day the server lists the stocks in another order.
  const std::vector<StockSpec> reordered = {kShanghaiStocks[0], kShanghaiStocks[2], kShanghaiStocks[1]};
  // This block says 0x1101 instead of 0x1100. It must still land in the same list, which the table
  // count of 1 confirms at the end.
  ASSERT_EQ(Apply(ServerBlock(0x1101, 20240108, kShanghaiTypes, reordered), 3), 1);
  EXPECT_EQ(FindStock("600036", 0x1101, FIND_CODE, FALSE), before);
  // The stock moved from index 2 to 1, yet its object is the same, so pointers held elsewhere
  // survive a new listing. The key must follow to the new index as well.
  EXPECT_EQ(GetMarketList(0x1100)->GetStock(1), before);
  EXPECT_EQ(FindStockIndexOfCode(&before->m_code), 1);
  EXPECT_EQ(+GetMarketInfo(0x1100)->nDate, 20240108);
  EXPECT_EQ(GetMarketTable().GetCount(), 1);
}

TEST_F(CodeListFileTest, FewerRecordsThanTheTypesNameStoreOnlyThose) {
  // The type entries name three stocks but only two records are announced, so the third, 600036,
  // is not stored.
  ASSERT_EQ(Apply(ServerBlock(0x1100, 20240105, kShanghaiTypes, kShanghaiStocks), 2), 1);
  EXPECT_EQ(GetMarketList(0x1100)->GetCount(), 2);
  EXPECT_EQ(FindStock("600036", 0x1101, FIND_CODE, FALSE), nullptr);
}

TEST_F(CodeListFileTest, ImplausibleOrShortBlocksChangeNothing) {
  // A good market comes first, so that each refused block has a date and a count it could spoil.
  ASSERT_EQ(Apply(ServerBlock(0x1100, 20240105, kShanghaiTypes, kShanghaiStocks), 3), 1);
  const std::string good = ServerBlock(0x1100, 20240108, kShanghaiTypes, kShanghaiStocks);
  const struct {
    const char* what;
    std::string block;
    int m;
  } cases[] = {
      {"no date", ServerBlock(0x1100, 0, kShanghaiTypes, kShanghaiStocks), 3},
      {"no types", ServerBlock(0x1100, 20240108, {}, kShanghaiStocks), 3},
      {"cut inside the records", good.substr(0, good.size() - 10), 3},
      {"cut inside the types", good.substr(0, 60), 3},
      {"count beyond the bytes", ServerBlock(0x1100, 20240108, kShanghaiTypes, kShanghaiStocks, 1000), 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Apply(c.block, c.m), 0) << c.what;
    EXPECT_EQ(+GetMarketInfo(0x1100)->nDate, 20240105) << c.what;
    EXPECT_EQ(GetMarketList(0x1100)->GetCount(), 3) << c.what;
  }
  EXPECT_EQ(ApplyServerMarketInfo(nullptr, 0, 0, nullptr, nullptr, TRUE), 0);
  EXPECT_TRUE(m_folder.Exists("Setting/runlog.dat"));
}

TEST_F(CodeListFileTest, BlocksReportTheirSize) {
  const std::string block = ServerBlock(0x1100, 20240105, kShanghaiTypes, kShanghaiStocks);
  EXPECT_EQ(GetServerMarketBlockSize(reinterpret_cast<const BYTE*>(block.data()), (int)block.size() + 50),
            36 + 80 * 2 + 32 * 3);
  EXPECT_EQ(GetServerMarketBlockSize(reinterpret_cast<const BYTE*>(block.data()), 20), -1);
}

TEST_F(CodeListFileTest, ProgressCanStopTheStore) {
  struct StopAfterOne : CMarketProgress {
    int calls = 0;
    int OnRecord(int index, int count, BOOL first, LPCSTR) override {
      EXPECT_EQ(count, 3);
      EXPECT_EQ(first != 0, index == 0);
      // Non-zero means go on. The first call gives 1 < 2, the second 2 < 2, so the store stops
      // after the second record.
      return ++calls < 2;
    }
  } progress;
  const std::string block = ServerBlock(0x1100, 20240105, kShanghaiTypes, kShanghaiStocks);
  // Stopping early still counts as success, and 600000, the record of the second call, can be
  // found.
  ASSERT_EQ(ApplyServerMarketInfo(reinterpret_cast<const BYTE*>(block.data()), (int)block.size(), 3, nullptr, &progress, TRUE), 1);
  EXPECT_EQ(progress.calls, 2);
  EXPECT_NE(FindStock("600000", 0x1101, FIND_CODE, FALSE), nullptr);
}

TEST_F(CodeListFileTest, CodeListReadsBackByteForByte) {
  CStockList* list = AddTestMarket(0x1100, kShanghaiTypes, kShanghaiStocks);
  list->m_info.dwCheck = 0x12345678;
  ASSERT_EQ(WriteCodeListFile(list), 1);
  // The file is named after the market type in decimal: 0x1100 is 4352.
  const std::string written = m_folder.Read("InitDat/4352.int");
  // A 4-byte version, the 6272-byte market block, a 4-byte count and three records of 52 bytes.
  ASSERT_EQ(written.size(), (size_t)(4 + 6272 + 4 + 3 * 52));
  const MarketInfo savedInfo = list->m_info;
  std::vector<CStockInfo> savedStocks;
  for (int i = 0; i < 3; ++i) savedStocks.push_back(*list->GetStock(i));

  // The market is dropped, so everything compared below must come from the file.
  FreeMarketTable();
  auto* back = new CStockList(0x1100);
  ASSERT_TRUE(AddMarket(back));
  ASSERT_EQ(ReadCodeListFile(back), 1);
  EXPECT_EQ(memcmp(&back->m_info, &savedInfo, sizeof savedInfo), 0);
  ASSERT_EQ(back->GetCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(memcmp(back->GetStock(i), &savedStocks[i], sizeof(CStockInfo)), 0) << i;
  // Written again, the file is the same to the byte.
  ASSERT_EQ(WriteCodeListFile(back), 1);
  EXPECT_EQ(m_folder.Read("InitDat/4352.int"), written);
  EXPECT_EQ(FindStock("浦发银行", 0, FIND_NAME, FALSE), back->GetStock(1));
  // The same list is not written at all (a read-only file takes it), another one is (and is refused).
  const std::string file = m_folder.Windows("InitDat/4352.int");
  ASSERT_TRUE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(WriteCodeListFile(back), 1);
  // One changed bit in the check word makes the list differ from the file, which forces a write
  // that the read-only attribute then refuses.
  back->m_info.dwCheck ^= 1;
  EXPECT_EQ(WriteCodeListFile(back), 0);
  // The attribute is taken off again so that it does not hinder later work on the file.
  SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(m_folder.Read("InitDat/4352.int"), written);
}

TEST_F(CodeListFileTest, SectorCodeListKeepsLongNames) {
  CStockList* list = AddTestMarket(0x1400, {MakeTypeEntry("板块", 0x1400, 0, 1)}, {{0x1400, "880001", "短", "", 0}});
  strcpy(static_cast<CSectorStockInfo*>(list->GetStock(0))->m_szLongName, "长长的板块名称");
  ASSERT_EQ(WriteCodeListFile(list), 1);
  const std::string written = m_folder.Read("InitDat/5120.int");
  // A sector record takes 84 bytes: the 52 of a plain stock and 32 for the long name. The file
  // title 5120 is 0x1400.
  EXPECT_EQ(written.size(), (size_t)(4 + 6272 + 4 + 84));
  FreeMarketTable();
  LoadCodeListFiles("");
  ASSERT_NE(FindSectorIndex("880001", FIND_CODE), nullptr);
  EXPECT_EQ(FindSectorIndex("880001", FIND_CODE)->GetName(), "长长的板块名称");
}

TEST_F(CodeListFileTest, BadFilesAreRefusedWithARunLogLineAndKept) {
  CStockList* list = AddTestMarket(0x1100, kShanghaiTypes, kShanghaiStocks);
  ASSERT_EQ(WriteCodeListFile(list), 1);
  std::string bytes = m_folder.Read("InitDat/4352.int");

  // Another version, or too short to hold a head: refused, named in the run log, and left on disk
  // for the next server answer to replace whole.
  std::string otherVersion = bytes;
  const int v999 = 999;
  memcpy(otherVersion.data(), &v999, 4);
  size_t logged = 0;
  // Three kinds of damage: a foreign version number, eight bytes of text, and an empty file.
  for (const std::string& damaged : {otherVersion, std::string("12345678"), std::string()}) {
    m_folder.Write("InitDat/4352.int", damaged);
    EXPECT_EQ(ReadCodeListFile(list), 0);
    EXPECT_EQ(m_folder.Read("InitDat/4352.int"), damaged);
    const std::string log = m_folder.Exists("Setting/runlog.dat") ? m_folder.Read("Setting/runlog.dat") : "";
    // The search starts where the log ended on the previous pass, so each damaged file has to add
    // a line of its own.
    EXPECT_NE(log.find("4352.int", logged), std::string::npos) << damaged.size();
    logged = log.size();
  }

  // Cut inside the records: refused, with a line in the run log, and the list untouched.
  m_folder.Write("InitDat/4352.int", bytes.substr(0, bytes.size() - 20));
  // A marker date: if the refused read had touched the market block, the 1 would be gone.
  list->m_info.nDate = 1;
  EXPECT_EQ(ReadCodeListFile(list), 0);
  EXPECT_EQ(+list->m_info.nDate, 1);
  EXPECT_NE(m_folder.Read("Setting/runlog.dat").find("StockManager"), std::string::npos);

  m_folder.Write("InitDat/4352.int", bytes.substr(0, 100));
  EXPECT_EQ(ReadCodeListFile(list), 0);
  m_folder.Write("InitDat/4352.int", "12345678");
  EXPECT_EQ(ReadCodeListFile(list), 0);
}

TEST_F(CodeListFileTest, LoadSkipsTitlesWithoutAMarket) {
  CStockList* list = AddTestMarket(0x1100, kShanghaiTypes, kShanghaiStocks);
  ASSERT_EQ(WriteCodeListFile(list), 1);
  const std::string bytes = m_folder.Read("InitDat/4352.int");
  m_folder.Write("InitDat/abc.int", bytes);
  // 65536 is one more than a 16-bit market type can hold, and "abc" is no number, so of three
  // files with the same content only 4352.int gives a market.
  m_folder.Write("InitDat/65536.int", bytes);
  FreeMarketTable();
  LoadCodeListFiles("");
  EXPECT_EQ(GetMarketTable().GetCount(), 1);
  EXPECT_NE(GetMarketList(0x1100), nullptr);
  // The all-of-a-kind entries are added after the last file.
  EXPECT_EQ(+GetMarketInfo(0x1100)->types[31].wType, 0x1141);
}

TEST_F(CodeListFileTest, StaleMassFileIsDeleted) {
  CStockList* list = AddTestMarket(0x1100, kShanghaiTypes, kShanghaiStocks, 20240105);
  // The head carries the same date as the market, so the file counts as current and stays.
  CodeIndexHead head{CODE_INDEX_MAGIC, 20240105, 0, 0};
  m_folder.MakeFolder("FenshiDat");
  m_folder.Write("FenshiDat/4352.fen", std::string(reinterpret_cast<const char*>(&head), sizeof head));
  EXPECT_EQ(DeleteStaleMassFile(list), 1);
  EXPECT_TRUE(m_folder.Exists("FenshiDat/4352.fen"));
  // Ten bytes of text make no valid head, so the file goes. The result is 1 in both cases, hence
  // the checks on the file itself.
  m_folder.Write("FenshiDat/4352.fen", "0123456789");
  EXPECT_EQ(DeleteStaleMassFile(list), 1);
  EXPECT_FALSE(m_folder.Exists("FenshiDat/4352.fen"));
}

TEST_F(CodeListFileTest, RestrictedMarketsStayInTheListButEmpty) {
  AddRestrictedMarket(0x1101);
  CStockList* list = nullptr;
  ASSERT_EQ(Apply(ServerBlock(0x1100, 20240105, kShanghaiTypes, kShanghaiStocks), 3, &list), 1);
  // Lifted before the checks, so that a failing assertion cannot leave the restriction behind for
  // other tests.
  ClearRestrictedMarkets();
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(FindStock("600000", 0x1101, FIND_CODE, FALSE), nullptr);
  // The records keep their places with market type 0, so the count stays 3 and the positions named
  // by the type entries still fit.
  EXPECT_EQ(+list->GetStock(1)->m_code.wMarketType, 0);
  EXPECT_NE(FindStock("1A0001", 0x1100, FIND_CODE, FALSE), nullptr);
}

TEST_F(CodeListFileTest, AnAnswerOfSeveralMarketsIsWalkedBlockByBlock) {
  CreateSpecialStockLists();
  const std::string answer =
      ServerBlock(0x1100, 20240105, kShanghaiTypes, kShanghaiStocks) +
      ServerBlock(0x1200, 20240105, {MakeTypeEntry("指数", 0x1200, 0, 1), MakeTypeEntry("A股", 0x1201, 1, 1)},
                  {{0x1200, "2A01", "深证成指", "", 0}, {0x1201, "000002", "万科A", "", 0}});
  const BYTE* at = reinterpret_cast<const BYTE*>(answer.data());
  int left = (int)answer.size(), stored = 0;
  // Each round moves on by the size of the block just measured: 292 bytes for the first market and
  // 36 + 160 + 64 = 260 for the second, which leaves exactly 0.
  for (int size; left > 0 && (size = GetServerMarketBlockSize(at, left)) > 0; at += size, left -= size) {
    CStockList* list = nullptr;
    int m;
    // The count lies behind the 32-byte head and the type entries, at offset 192 for two types. It
    // is copied out because the address need not be aligned for an int.
    memcpy(&m, at + 32 + 80 * reinterpret_cast<const ServerMarketHead*>(at)->nTypeCount, 4);
    if (ApplyServerMarketInfo(at, size, m, &list, nullptr, TRUE) == 1) {
      ++stored;
      EXPECT_EQ(WriteCodeListFile(list), 1);
      AssignStockTypeIds(list->m_wType);
      AddDerivedStockTypes(list->m_wType);
    }
  }
  EXPECT_EQ(left, 0);
  EXPECT_EQ(stored, 2);
  EXPECT_NE(FindStock("万科A", 0x1200, FIND_NAME, FALSE), nullptr);
  // The block brought two types for this market, so the name in slot 2 comes from
  // AddDerivedStockTypes.
  EXPECT_STREQ(GetMarketInfo(0x1200)->szDisplayNames[2], "深圳基金");
  EXPECT_TRUE(m_folder.Exists("InitDat/4608.int"));
  EXPECT_EQ(GetStockTypeId(GetMarketInfo(0x1200), 0x1201), 26637 + 4);
}
