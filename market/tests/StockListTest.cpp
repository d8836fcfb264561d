/*
 * Checks how stock records are looked up, walked, collected, edited and archived. The fixture
 * fills three small markets before each of its tests, and the lookups then search those shared
 * lists by code, name or pinyin. The other tests build a list or a single record of their own.
 * Lookups hand out pointers to records, so several tests compare addresses to prove that two paths
 * reach the same one.
 */
#include "MarketFixture.h"
#include "market/CodeHashTable.h"

#include <algorithm>

class StockLookupTest : public MarketTest {
 protected:
  void SetUp() override {
    // A type entry gives its first record and its count, so 0x1101 covers records 1 to 4 of this
    // market, including the empty one at 2 that the walking tests must step over.
    AddTestMarket(0x1100, {MakeTypeEntry("指数", 0x1100, 0, 1), MakeTypeEntry("A股", 0x1101, 1, 4)},
                  {{0x1100, "1A0001", "上证指数", "szzs", 0},
                   {0x1101, "600000", "浦发银行", "pfyh", 0},
                   {0x1101, "", "", "", 0},
                   {0x1101, "600028", "ST石化", "stsh", 0},
                   {0x1101, "600036", "招商银行", "zsyh", 0}});
    AddTestMarket(0x1200, {MakeTypeEntry("指数", 0x1200, 0, 1), MakeTypeEntry("A股", 0x1201, 1, 1)},
                  {{0x1200, "2A01", "深证成指", "szcz", 0}, {0x1201, "000002", "万科A", "wka", 0}});
    // The sector market has no type entries, and its one record is reached by a lookup of its own.
    AddTestMarket(0x1400, {}, {{0x1400, "880001", "板块", "bk", 0}});
  }
};

TEST_F(StockLookupTest, FindsByCodeNameAndPinyin) {
  const struct {
    const char* text;
    WORD market;
    int flags;
    const char* code;  // null: not found
  } cases[] = {
      {"600000", 0x1101, FIND_CODE, "600000"},
      {"600000 ", 0x1100, FIND_CODE, "600000"},
      {"2A01  ", 0x1200, FIND_CODE, "2A01  "},
      {"2a01  ", 0, FIND_CODE, "2A01  "},
      {"ST石化", 0, FIND_NAME, "600028"},
      {"st石化", 0, FIND_NAME, "600028"},
      {"ZSYH", 0, FIND_PINYIN, "600036"},
      {"wka", 0x1200, FIND_PINYIN, "000002"},
      {"wka", 0x1100, FIND_PINYIN, nullptr},
      {"浦发银行", 0, FIND_CODE | FIND_NAME, "600000"},
      {"600000", 0, FIND_CODE | FIND_NAME, nullptr},
      {"", 0, FIND_CODE, nullptr},
  };
  for (const auto& c : cases) {
    // Market 0 searches across markets, and a market given as 0x1100 also finds its 0x1101 stocks.
    // Letter case and a trailing blank in the text do not matter, but a short code comes back
    // padded to six characters, as in "2A01  ".
    CStockInfo* stock = FindStock(c.text, c.market, c.flags, FALSE);
    if (c.code == nullptr) {
      EXPECT_EQ(stock, nullptr) << c.text;
    } else {
      ASSERT_NE(stock, nullptr) << c.text;
      EXPECT_EQ(GetCodeText(&stock->m_code), c.code) << c.text;
    }
  }
}

// A kind another market names alike carries its market's name; a kind of its own keeps its name.
TEST_F(StockLookupTest, KindLabelsTellApartKindsTwoMarketsNameAlike) {
  strcpy(GetMarketList(0x1100)->m_info.szName, "上海");
  strcpy(GetMarketList(0x1200)->m_info.szName, "深圳");
  // The trailing blank must not show up in the label. This display name also makes the index kinds
  // of the two markets differ, so 0x1200 keeps plain "指数" while both "A股" kinds need their
  // market's name.
  strcpy(GetMarketList(0x1100)->m_info.szDisplayNames[0], "上证指数 ");
  CString plain;
  const struct {
    WORD type;
    const char* label;
    const char* plain;
  } cases[] = {{0x1101, "上海A股", "A股"}, {0x1201, "深圳A股", "A股"}, {0x1100, "上证指数", "上证指数"},
               {0x1200, "指数", "指数"}, {0x1105, "", ""}};
  for (const auto& c : cases) {
    // Starting from "x" shows that the plain name is written even for 0x1105, a type without an
    // entry, where it has to end up empty.
    plain = "x";
    EXPECT_EQ(MarketKindLabel(c.type, &plain), CString(c.label)) << c.type;
    EXPECT_EQ(plain, CString(c.plain)) << c.type;
  }
}

TEST_F(StockLookupTest, ByCodeRecordWithAndWithoutDefault) {
  CodeInfo known, unknown;
  FillCode(known, 0x1101, "600036");
  FillCode(unknown, 0x1101, "699999");
  EXPECT_EQ(FindStockByCode(&known, FALSE)->GetName(), "招商银行");
  // The index counts from the start of the whole market's list, so the index record and the empty
  // record are part of the 4.
  EXPECT_EQ(FindStockIndexOfCode(&known), 4);
  EXPECT_EQ(FindStockByCode(&unknown, FALSE), nullptr);
  // The default has the type asked for and the code 000001, which the fixture never added, so
  // callers cannot take a non-null result as proof that the code exists.
  CStockInfo* fallback = FindStockByCode(&unknown, TRUE);
  ASSERT_NE(fallback, nullptr);
  // The unary plus hands the macro a promoted copy of the field instead of a reference to it.
  EXPECT_EQ(+fallback->m_code.wMarketType, 0x1101);
  EXPECT_EQ(GetCodeText(&fallback->m_code), "000001");
  // FIND_NO_DEFAULT wins over the TRUE in the last argument.
  EXPECT_EQ(FindStock("699999", 0x1101, FIND_CODE | FIND_NO_DEFAULT, TRUE), nullptr);
  // The foundation's helpers reach the same records.
  EXPECT_EQ(FindStockByCodeOrDefault(&known), FindStockByCode(&known, FALSE));
}

TEST_F(StockLookupTest, SectorListOnlyThroughItsOwnLookup) {
  // A search over any market leaves out the sector list, although 880001 is in it.
  EXPECT_EQ(FindStockByTextAnyMarket("880001", FIND_CODE), nullptr);
  ASSERT_NE(FindSectorIndex("880001", FIND_CODE), nullptr);
  EXPECT_NE(FindStockByTextAnyMarket("000002", FIND_CODE), nullptr);
}

TEST_F(StockLookupTest, NextAndPreviousWrapInsideTheTypeAndSkipEmptyRecords) {
  // 600000 is record 1; record 2 is empty and is skipped, which leads to 600028 at record 3.
  EXPECT_EQ(GetCodeText(&NextStockOfType("600000", 0x1101, FIND_CODE)->m_code), "600028");
  // From the last record of the type the walk returns to record 1, not to record 0, which belongs
  // to the index type.
  EXPECT_EQ(GetCodeText(&NextStockOfType("600036", 0x1101, FIND_CODE)->m_code), "600000");
  EXPECT_EQ(GetCodeText(&PrevStockOfType("600000", 0x1101, FIND_CODE)->m_code), "600036");
  EXPECT_EQ(GetCodeText(&PrevStockOfType("600028", 0x1101, FIND_CODE)->m_code), "600000");
  // A type whose only other record is empty has no next stock.
  EXPECT_EQ(NextStockOfType("000002", 0x1201, FIND_CODE), nullptr);
  EXPECT_EQ(NextStockOfType("nothing", 0x1101, FIND_CODE), nullptr);
}

TEST_F(StockLookupTest, CollectsStocksOfAClassWithoutSectorAndSpecialLists) {
  CreateSpecialStockLists();
  // Five records of 0x1100, the empty one included, and two of 0x1200 make 7. A null array only
  // counts.
  EXPECT_EQ(CollectStocksOfClass(nullptr, 0), 7);
  CPtrArray stocks;
  EXPECT_EQ(CollectStocksOfClass(&stocks, 0x1000), 7);
  EXPECT_EQ(CollectStocksOfClass(nullptr, 0x2000), 0);
  EXPECT_NE(GetReferenceIndexStock(27), nullptr);
  EXPECT_EQ(GetReferenceIndexStock(15), nullptr);
}

TEST_F(StockLookupTest, TextMapAndMarketMaintenance) {
  CStockList* list = GetMarketList(0x1100);
  EXPECT_TRUE(list->AddText("k", "one"));
  // FALSE means the key was already there; its value is replaced all the same, as the lookup below
  // shows.
  EXPECT_FALSE(list->AddText("k", "two"));
  EXPECT_EQ(*FindStockByText("k", 0x1101), "two");
  EXPECT_EQ(FindStockByText("x", 0x1100), nullptr);
  CStockList typeless(0);
  EXPECT_FALSE(AddMarket(&typeless));
  EXPECT_FALSE(AddMarket(nullptr));
  // Any type of a market names the whole market: freeing 0x1201 removes the 0x1200 list, so a
  // second call finds nothing to free.
  EXPECT_TRUE(FreeMarket(0x1201));
  EXPECT_FALSE(FreeMarket(0x1201));
  EXPECT_EQ(FindStock("000002", 0, FIND_CODE, FALSE), nullptr);
}

TEST(StockList, TakeByCodeFallsBackToLastFreeRecord) {
  CStockList list(0x1100);
  list.Allocate(4);
  FillCode(list.GetStock(0)->m_code, 0x1101, "600000");
  FillCode(list.GetStock(2)->m_code, 0x1101, "600001");
  CodeInfo wanted, other;
  FillCode(wanted, 0x1101, "600001");
  FillCode(other, 0x1101, "699999");
  CStockInfo* found = list.TakeStockByCode(&wanted, FALSE);
  EXPECT_EQ(found, list.GetStock(2));
  // Records 1 and 3 are free and the last one is taken out. Had it been record 1, the stock found
  // before would have moved from index 2 to 1.
  CStockInfo* freeRecord = list.TakeStockByCode(&other, TRUE);
  EXPECT_EQ(+freeRecord->m_code.wMarketType, 0);
  EXPECT_EQ(list.m_pStocks->GetSize(), 3);
  EXPECT_EQ(list.GetStock(2), found);
  // A record taken out no longer belongs to the list, so the test has to delete it.
  CStockList::DeleteRecord(freeRecord);

  CStockInfoArray first;
  first.Add(list.GetStock(2));
  // The record leaves the list before it is passed back in, otherwise the list would hold the same
  // pointer twice. ReplaceStocks puts it in front of the two that remain, giving 3.
  list.m_pStocks->RemoveAt(2);
  list.ReplaceStocks(first);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetStock(0), found);
}

TEST(StockList, SectorRecordsCarryTheLongName) {
  CStockList list(0x1400);
  list.Allocate(1);
  auto* sector = static_cast<CSectorStockInfo*>(list.GetStock(0));
  // Only a sector record has the long name, so the kind is asserted before that field is written.
  ASSERT_TRUE(sector->IsSector());
  strcpy(sector->m_szName, "短名");
  strcpy(sector->m_szLongName, "很长的板块指数名称");
  EXPECT_EQ(sector->GetName(), "很长的板块指数名称");
  EXPECT_EQ(list.Resize(0), 0);
  EXPECT_EQ(list.GetStock(0), nullptr);
}

namespace {
// The archive's bytes in memory.
struct ByteStream : CArchiveStream {
  std::string bytes;
  size_t at = 0;
  UINT Read(void* buffer, UINT count) override {
    // At the end of the bytes this returns fewer than asked for, down to 0, which is how the
    // reader learns that nothing is left.
    const UINT n = (UINT)std::min<size_t>(count, bytes.size() - at);
    memcpy(buffer, bytes.data() + at, n);
    at += n;
    return n;
  }
  void Write(const void* buffer, UINT count) override { bytes.append(static_cast<const char*>(buffer), count); }
  // Steps back over bytes already read; a count above the position would wrap it.
  void Unread(UINT count) override { at -= count; }
  CString GetName() const override { return "memory"; }
};
}  // namespace

TEST(StockInfo, ArchivesCodeNamePinyinAndValues) {
  CSectorStockInfo sector;
  FillCode(sector.m_code, 0x1400, "880001");
  strcpy(sector.m_szName, " 板块 ");
  strcpy(sector.m_szPinyin, "bk");
  sector.m_nPrevClose = 1234;
  sector.m_nAvgVolume = -5;
  strcpy(sector.m_szLongName, "长名称");
  ByteStream stream;
  {
    // The inner scope closes the archive before the bytes are compared, because an archive may
    // keep data in its buffer until then.
    CArchive ar(&stream, CArchive::store);
    sector.Serialize(ar);
  }
  // int16 type, then length-prefixed code, trimmed name and pinyin, two int32, long name.
  const BYTE expected[] = {0x00, 0x14, 6, '8', '8', '0', '0', '0', '1', 4, 0xB0, 0xE5, 0xBF, 0xE9, 2, 'b', 'k',
                           0xD2, 0x04, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 6};
  // The 26 bytes listed end with the long name's length, and its three characters take two bytes
  // each, 32 in all.
  ASSERT_EQ(stream.bytes.size(), sizeof expected + 6);
  EXPECT_EQ(memcmp(stream.bytes.data(), expected, sizeof expected), 0);

  CSectorStockInfo back;
  {
    CArchive ar(&stream, CArchive::load);
    back.Serialize(ar);
  }
  EXPECT_EQ(memcmp(&back.m_code, &sector.m_code, sizeof(CodeInfo)), 0);
  EXPECT_EQ(back.GetName(), "长名称");
  // The blanks around the name were cut on storing, so the loaded name differs from the one set
  // above.
  EXPECT_STREQ(back.m_szName, "板块");
  EXPECT_EQ(+back.m_nAvgVolume, -5);
}

TEST_F(StockLookupTest, StockHookSeesTheDefaultStock) {
  static int calls = 0;
  // The hook has no captures and can only count in a static, which keeps its value between
  // repeated runs and so is reset here.
  calls = 0;
  SetStockHook([](CStockInfo*, int flag) {
    EXPECT_EQ(flag, 0);
    ++calls;
  });
  GetDefaultStock();
  FindStockEx("600000", 0x1101, FIND_CODE, FALSE);
  // The hook is global; left in place it would go on counting in later tests.
  SetStockHook(nullptr);
  EXPECT_EQ(calls, 2);
}

TEST(StockInfo, KeywordsMatchCodeNameOrPinyinAndListedMarkets) {
  CStockInfo stock;
  FillCode(stock.m_code, 0x1101, "600000");
  strcpy(stock.m_szName, "浦发银行");
  // strcpy would write a terminator past the 16-byte field. The key must therefore stop at 16
  // characters by itself.
  memcpy(stock.m_szPinyin, "PFYHABCDEFGHIJKL", 16);  // all 16 used, no terminator
  EXPECT_EQ(stock.GetPinyinKey(), "PFYHABCDEFGHIJKL");
  // The result is a byte offset into whichever text matched: "000" first occurs at 1 in "600000",
  // and -1 means no match.
  EXPECT_EQ(MatchStockKeyword(&stock, "000"), 1);
  EXPECT_EQ(MatchStockKeyword(&stock, "银行"), (int)strlen("浦发"));
  EXPECT_EQ(MatchStockKeyword(&stock, "YH"), 2);
  EXPECT_EQ(MatchStockKeyword(&stock, "ZZ"), -1);
  EXPECT_EQ(MatchStockKeyword(nullptr, "6"), -1);

  EXPECT_FALSE(IsStockInListedMarkets(&stock));
  GetMarketsToFree().Add(0x1101);
  EXPECT_TRUE(IsStockInListedMarkets(&stock));
  // This list is shared by the whole program, so the type added above must not stay behind.
  GetMarketsToFree().RemoveAll();
}

TEST(CodeHashTable, TheExtendedTableKeepsItsKindAndFreesItsSlots) {
  CCodeHashTableEx table(7);
  ASSERT_TRUE(table.Create(5));
  table.m_texts[18] = "last";
  EXPECT_EQ(table.m_wKind, 7);
  EXPECT_TRUE(table.SetAt(2, 9));
  EXPECT_EQ(*table.GetAt(2), 9);
}
