/*
 * Checks which markets and categories a filter file hides, and two sets of market types, the
 * restricted and the known ones. WriteFilter stores the keys under Params in the test's own
 * folder, and IsCategoryHidden is then asked about single pairs of market and category. The filter
 * and both sets are reached through free functions and outlive a test, so the fixture resets the
 * filter around each test while the tests clear the sets themselves. The known types are also
 * loaded from a settings file, which replaces whatever the set held.
 */
#include "foundation/MarketFilter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ProgramFolderFixture.h"
#include "foundation/TextCodec.h"

namespace {

class MarketFilterTest : public ProgramFolderTest {
protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ResetCheckParams();
  }
  void TearDown() override {
    // Keys read from this folder must not reach the next test, which has a folder of its own.
    ResetCheckParams();
    ProgramFolderTest::TearDown();
  }
  // The filter file holds its keys as hexadecimal text.
  void WriteFilter(const CString& keys) {
    std::string hex;
    for (int i = 0; i < keys.GetLength(); ++i) {
      char two[3];
      // The cast matters for Chinese text: a negative char would be widened to something like
      // FFFFFFB0 and cut to "FF". The bar "|" becomes "7C". The buffer has room for two digits and
      // the ending zero.
      std::snprintf(two, sizeof two, "%02X", (unsigned char)keys[i]);
      hex += two;
    }
    WriteHostFile("Params/CheckParams.dat", hex);
  }
};

TEST_F(MarketFilterTest, NothingIsHiddenWithoutTheFile) {
  EXPECT_FALSE(IsCategoryHidden(0x1101, ""));
  EXPECT_FALSE(IsCategoryHidden(0x1101, "A股"));
  EXPECT_TRUE(LoadCheckParams().IsEmpty());
  // A file that appears later is read then.
  WriteFilter("|1101|");
  EXPECT_TRUE(IsCategoryHidden(0x1101, ""));
}

TEST_F(MarketFilterTest, MarketAndCategoryKeys) {
  // A key is the market in hex, with "-" and a category if it is meant for one category only.
  // "1101" hides the market asked for without a category but not its A股, and "120B-A股" does the
  // reverse. 0x0100 is written "100", without a leading zero.
  WriteFilter("|1101||120B-A股||100|");
  struct Case {
    WORD market;
    const char* category;
    BOOL hidden;
  } cases[] = {
      {0x1101, "", TRUE},      {0x1101, "A股", FALSE}, {0x120B, "A股", TRUE},
      {0x120B, "", FALSE},     {0x120B, "B股", FALSE}, {0x0100, "", TRUE},
      {0x1201, "", FALSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsCategoryHidden(c.market, c.category), c.hidden) << std::hex << c.market << c.category;
}

TEST_F(MarketFilterTest, LowerCaseKeysInTheFileNeverMatch) {
  // The look-up builds its key with capital hex digits and compares exactly, so "120b" is not
  // found.
  WriteFilter("|120b-A股|");
  EXPECT_FALSE(IsCategoryHidden(0x120B, "A股"));
}

TEST_F(MarketFilterTest, ForeignExchangeMarketsHaveKeysOfTheirOwn) {
  WriteFilter("|8100|");
  EXPECT_TRUE(IsCategoryHidden(0x8100, ""));
  EXPECT_FALSE(IsCategoryHidden(0x8200, ""));
  EXPECT_STREQ(GetMarketFilterText(0x8100), "8100");
}

TEST_F(MarketFilterTest, TheOldAllForeignKeyStillHidesThemAll) {
  // Neither 8100 nor 8200 has a key of its own here; FFFF covers both of them but not 0x1101. A
  // category needs the FFFF form with that category.
  WriteFilter("|FFFF||FFFF-美元|");
  EXPECT_TRUE(IsCategoryHidden(0x8100, ""));
  EXPECT_TRUE(IsCategoryHidden(0x8200, ""));
  EXPECT_TRUE(IsCategoryHidden(0x8200, "美元"));
  EXPECT_FALSE(IsCategoryHidden(0x1101, ""));
}

TEST(RestrictedMarkets, KnownTypesAreASeparateSetEmptyUntilFilled) {
  ClearRestrictedMarkets();
  ClearKnownMarketTypes();
  EXPECT_FALSE(IsMarketTypeKnown(0x1101));
  AddKnownMarketType(0x1101);
  // Adding a type twice is harmless, and one clear removes it.
  AddKnownMarketType(0x1101);
  EXPECT_TRUE(IsMarketTypeKnown(0x1101));
  EXPECT_FALSE(IsMarketTypeKnown(0x1100));
  EXPECT_FALSE(IsMarketRestricted(0x1101));
  AddRestrictedMarket(0x1201);
  EXPECT_FALSE(IsMarketTypeKnown(0x1201));
  // Clearing one set leaves the other as it was: 0x1201 stays restricted.
  ClearKnownMarketTypes();
  EXPECT_FALSE(IsMarketTypeKnown(0x1101));
  EXPECT_TRUE(IsMarketRestricted(0x1201));
  ClearRestrictedMarkets();
}

TEST_F(MarketFilterTest, KnownTypesComeFromTheServerSettings) {
  ClearKnownMarketTypes();
  // Put in beforehand so that the load has something to remove.
  AddKnownMarketType(0x1201);
  // Without the settings file the set is emptied.
  EXPECT_EQ(LoadKnownMarketTypes(), 0);
  EXPECT_FALSE(IsMarketTypeKnown(0x1201));
  const std::string ini = Win("Setting\\Communication.ini");
  struct Case {
    const char* value;
    std::vector<WORD> known;
  } cases[] = {
      {"1101,120B", {0x1101, 0x120B}},
      {" 1101 ; 1101;zz;10000;0,,1A01 ", {0x1101, 0x1A01}},  // duplicates, junk, out of range skipped
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    WritePrivateProfileString("行情站点信息", "类型数据市场", c.value, ini.c_str());
    // The count covers distinct accepted types only. In the second row commas and semicolons both
    // separate, blanks are trimmed, and 10000 does not fit 16 bits, which leaves 1101 and 1A01.
    EXPECT_EQ(LoadKnownMarketTypes(), (int)c.known.size());
    for (WORD type : c.known) EXPECT_TRUE(IsMarketTypeKnown(type)) << type;
    EXPECT_FALSE(IsMarketTypeKnown(0x1100));
  }
  // A list longer than the bound keeps its first types only.
  std::string many;
  // The entries count up in decimal, 1001, 1002 and so on, but are read as hex: entry 64 is the
  // text "1064" and becomes 0x1064.
  for (int i = 1; i <= MAX_KNOWN_MARKET_TYPES + 10; ++i) many += std::to_string(1000 + i) + ",";
  WritePrivateProfileString("行情站点信息", "类型数据市场", many.c_str(), ini.c_str());
  EXPECT_EQ(LoadKnownMarketTypes(), MAX_KNOWN_MARKET_TYPES);
  EXPECT_TRUE(IsMarketTypeKnown(0x1064));   // the 64th entry, "1064"
  EXPECT_FALSE(IsMarketTypeKnown(0x1070));  // past the bound
  ClearKnownMarketTypes();
}

TEST(RestrictedMarkets, OnlyTheNumericValueCounts) {
  ClearRestrictedMarkets();
  EXPECT_FALSE(IsMarketRestricted(0x1101));
  // 4353 is 0x1101 in decimal.
  AddRestrictedMarket(4353);
  EXPECT_TRUE(IsMarketRestricted(0x1101));
  EXPECT_FALSE(IsMarketRestricted(0x1102));
  ClearRestrictedMarkets();
  EXPECT_FALSE(IsMarketRestricted(0x1101));

  CMapWordToPtr map;
  int a = 1, b = 2;
  EXPECT_EQ(AddMapEntryIfAbsent(map, 5, &a), &a);
  // The pointer already stored under 5 is returned, and &b is not entered.
  EXPECT_EQ(AddMapEntryIfAbsent(map, 5, &b), &a);
}

}  // namespace
