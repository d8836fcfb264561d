// Stock sets from sectors and ranges, and the small shared records: what the sector files and the
// market tables hold, worked out here with plain loops, against what the functions give.
#include "jobs/sectors/SectorSets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "chartbase/SectorLists.h"
#include "foundation/FileRoutines.h"
#include "foundation/SectorFile.h"
#include "jobs/calc/FormulaCalc.h"
#include "jobs/sectors/SectorRecords.h"
#include "market/tests/MarketFixture.h"

namespace {

std::string SetsMemberFile(const std::vector<std::pair<WORD, const char*>>& codes) {
  const LONG magic = BLK_MAGIC;
  std::string bytes((const char*)&magic, 4);
  for (const auto& [type, text] : codes) {
    CodeInfo code;
    FillCode(code, type, text);
    bytes.append((const char*)&code, sizeof code);
  }
  return bytes;
}

class SectorSetsTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    AddTestMarket(0x1100, {MakeTypeEntry("上证A股", 0x1101, 0, 3)},
                  {{0x1101, "600000", "浦发银行", "PFYH", 0}, {0x1101, "000001", "上证指数", "SZZS", 0}, {0x1101, "600002", "齐鲁石化", "QLSH", 0}});
    AddTestMarket(0x1200, {MakeTypeEntry("深证A股", 0x1201, 0, 2)},
                  {{0x1201, "000001", "平安银行", "PAYH", 0}, {0x1201, "000002", "万科A", "WKA", 0}});
  }
  void Sector(const char* name, const std::vector<std::pair<WORD, const char*>>& codes) {
    const CString path = GetBlockFilePath(name);
    CreateFolderPath(path);
    const std::string bytes = SetsMemberFile(codes);
    ASSERT_TRUE(WriteFileWhole(path, bytes.data(), bytes.size()));
  }
  static std::vector<std::string> Codes(const std::vector<CStockInfo*>& stocks) {
    std::vector<std::string> out;
    for (CStockInfo* s : stocks) out.push_back(std::to_string(s->m_code.wMarketType) + ":" + std::string(s->m_code.szCode, 6));
    return out;
  }
  static std::string Key(WORD type, const char* code) { return std::to_string(type) + ":" + code; }
};

// A range of a named stock, a sector and a market: every stock once, told apart by market and
// code; an unknown name adds nothing (it does not become 000001 of Shanghai).
TEST_F(SectorSetsTest, ARangeGivesEachStockOnceAndKeepsSameCodesOfTwoMarkets) {
  Sector("甲", {{0x1201, "000001"}, {0x1101, "000001"}, {0x1201, "999999"}, {0x1201, "000001"}});
  RangeItem named{"万科A", RANGE_STOCK_NAME}, unknown{"没有这只", RANGE_STOCK_NAME}, sector{"甲", RANGE_SECTOR},
      market{"上证A股", 0x1101};
  CPtrArray range;
  for (RangeItem* item : {&named, &unknown, &sector, &market}) range.Add(item);
  const std::vector<std::string> expected = {Key(0x1201, "000002"), Key(0x1201, "000001"), Key(0x1101, "000001"),
                                             Key(0x1101, "600000"), Key(0x1101, "600002")};
  EXPECT_EQ(Codes(CollectRangeStocks(&range)), expected);

  CPtrArray onlyUnknown;
  onlyUnknown.Add(&unknown);
  EXPECT_TRUE(CollectRangeStocks(&onlyUnknown).empty());
  EXPECT_EQ(FillStockMapFromList(&range), 5);
  EXPECT_EQ(GetCalcStockCount(), 5);
  EXPECT_EQ(FillStockMapFromList(nullptr), 0);
}

// Union, difference and intersection of two member files, each against a plain loop over the two
// files' records: membership counts unknown codes too, results list only known stocks, and
// duplicates of a file carry into the result.
TEST_F(SectorSetsTest, CombinationsFollowTheMemberFiles) {
  const std::vector<std::pair<WORD, const char*>> one = {{0x1101, "600000"}, {0x1201, "000001"}, {0x1201, "000001"}, {0x1201, "888888"}};
  const std::vector<std::pair<WORD, const char*>> two = {{0x1101, "000001"}, {0x1201, "000001"}, {0x1201, "000002"},
                                                         {0x1201, "888888"}, {0x1101, "600002"}, {0x1101, "600002"}};
  Sector("一", one);
  Sector("二", two);
  auto known = [](WORD type, const char* code) {
    CodeInfo c;
    FillCode(c, type, code);
    return FindStockByCode(&c, FALSE) != nullptr;
  };
  auto holds = [](const std::vector<std::pair<WORD, const char*>>& file, WORD type, const char* code) {
    for (const auto& [t, c] : file)
      if (t == type && std::string(c) == code) return true;
    return false;
  };
  std::vector<std::string> unite, differ, meet;
  for (const auto& [t, c] : one) {
    if (known(t, c)) unite.push_back(Key(t, c));
    if (known(t, c) && !holds(two, t, c)) differ.push_back(Key(t, c));
  }
  for (const auto& [t, c] : two) {
    if (known(t, c) && !holds(one, t, c)) unite.push_back(Key(t, c));
    if (known(t, c) && holds(one, t, c)) meet.push_back(Key(t, c));
  }
  EXPECT_EQ(Codes(CombineSectors("一", "二", COMBINE_UNION)), unite);
  EXPECT_EQ(Codes(CombineSectors("一", "二", COMBINE_DIFFERENCE)), differ);
  EXPECT_EQ(Codes(CombineSectors("一", "二", COMBINE_INTERSECTION)), meet);
  ASSERT_FALSE(meet.empty());

  // One sector with itself: nothing left by the difference, itself by the others.
  const std::vector<std::string> self = Codes(CombineSectors("一", "一", COMBINE_UNION));
  EXPECT_EQ(Codes(CombineSectors("一", "一", COMBINE_INTERSECTION)), self);
  EXPECT_TRUE(CombineSectors("一", "一", COMBINE_DIFFERENCE).empty());
  EXPECT_EQ(self.size(), 3u);
  EXPECT_TRUE(CombineSectors("一", "..\\Setting\\x", COMBINE_INTERSECTION).empty());
}

TEST(SectorRecords, TheStampIsMagicThenBlanks) {
  BYTE record[kCodeTextSize];
  memset(record, 0, sizeof record);
  BlankCodeText::Init(record);
  std::string expected = "KLOTR\x01\x02Qv\xFF";
  expected += std::string(60, ' ');
  EXPECT_EQ(std::string((const char*)record, sizeof record), expected);
}

TEST(SectorRecords, TheSlotOfACodeIsTheFirstOfTheFourThatHoldsIt) {
  CStockInfo four[4];
  const char* codes[] = {"600000", "600001", "600002", "600001"};
  for (int i = 0; i < 4; ++i) FillCode(four[i].m_code, 0x1101, codes[i]);
  struct Case {
    WORD type;
    const char* code;
    int slot;
  } cases[] = {{0x1101, "600002", 10}, {0x1101, "600001", 5}, {0x1101, "600000", 0}, {0x1201, "600000", -1}, {0x1101, "699999", -1}};
  for (const Case& c : cases) {
    CodeInfo code;
    FillCode(code, c.type, c.code);
    EXPECT_EQ(GetRangeIndexOfCode(four, &code), c.slot) << c.code;
  }
  EXPECT_EQ(GetRangeIndexOfCode(four, nullptr), -1);
}

}  // namespace
