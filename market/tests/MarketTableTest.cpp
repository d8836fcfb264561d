/*
 * Tests the shared market table and the lookups on it: price units and decimals, trading minutes,
 * menu numbers and derived kinds. Each test adds the markets it needs, and the lookups find them
 * by type code, so an absent market is tested by not adding it. In a type such as 0x1101 the upper
 * byte names the market and the lower byte the kind. The fixture frees the table afterwards, so no
 * market carries over.
 */
#include "MarketFixture.h"

class MarketTableTest : public MarketTest {};

TEST_F(MarketTableTest, LookupFallsBackToCategoryKey) {
  AddTestMarket(0x4000, {MakeTypeEntry("期货", 0x4001, 0, 0)}, {});
  EXPECT_NE(GetMarketInfo(0x4105), nullptr);
  // No market 0x4100 exists, so the search goes on with the category 0x4000. For 0x1100 below
  // neither key is there, and the result is null.
  EXPECT_EQ(GetMarketInfo(0x4105), GetMarketInfo(0x4000));
  EXPECT_EQ(GetMarketInfo(0), nullptr);
  EXPECT_EQ(GetMarketInfo(0x1100), nullptr);
  EXPECT_TRUE(IsFuturesMarketPresent());
  // The foreign-exchange category has the top bit set and must still be found by its category.
  AddTestMarket(0x8000, {MakeTypeEntry("外汇", 0x8001, 0, 0)}, {});
  EXPECT_NE(GetMarketInfo(0x8203), nullptr);
  EXPECT_EQ(GetMarketInfo(0x8203), GetMarketInfo(0x8000));
}

TEST_F(MarketTableTest, PriceUnitsDefaultToOne) {
  AddTestMarket(0x1100, {MakeTypeEntry("指数", 0x1100, 0, 0), MakeTypeEntry("A股", 0x1101, 0, 0, 0)}, {});
  // This entry's unit is 0, which must not be handed to callers that divide by it.
  EXPECT_EQ(GetPriceUnit(0x1101), 1);
  EXPECT_EQ(GetPriceUnit(0x1100), 1000);
  EXPECT_EQ(GetPriceUnit(0x1201), 1);
  EXPECT_EQ(GetPriceUnitOfCode(nullptr), 1);
}

TEST_F(MarketTableTest, StockTypeCountBeyondTheBlock) {
  CStockList* list = AddTestMarket(0x1100, {MakeTypeEntry("a", 0x1100, 0, 5), MakeTypeEntry("b", 0x1101, 5, 10),
                                            MakeTypeEntry("c", 0x1102, 15, 7, 100)}, {});
  // Kind 7 with an empty entry 7: the last entry's count, and entry 0's price unit.
  EXPECT_EQ(GetStockTypeCount(0x1107), 7);
  EXPECT_EQ(GetPriceUnit(0x1107), 1000);
  EXPECT_EQ(GetStockTypeFirstIndex(0x1107), 0);
  // A name makes entry 7 count as present. Its count then runs from its own first index, 0, to the
  // end of the last entry: 15 - 0 + 7 = 22.
  strcpy(list->m_info.types[7].szName, "x");
  EXPECT_EQ(GetStockTypeCount(0x1107), 15 - 0 + 7);
  EXPECT_EQ(GetStockTypeCount(0x1101), 10);
  EXPECT_EQ(GetStockTypeFirstIndex(0x1102), 15);
  list->m_info.nTypeCount = 0;
  EXPECT_EQ(GetStockTypeCount(0x1101), 0);
}

TEST_F(MarketTableTest, ClockTimesAndTradingMinutes) {
  AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1100, 0, 0)}, {});
  // Only kind 0 is defined, so kind 1 uses its sessions. 10:30 is 60 minutes after the opening,
  // and 13:00 goes on at 120; the noon break and the impossible 25:00 give 0.
  const struct {
    int hhmm;
    int index;
  } cases[] = {{930, 0}, {1030, 60}, {1130, 120}, {1200, 0}, {1300, 120}, {1500, 240}, {2500, 0}};
  for (const auto& c : cases) EXPECT_EQ(TimeToTradingMinute(0x1101, c.hhmm), c.index) << c.hhmm;

  CTime time;
  ASSERT_TRUE(TradingMinuteToTime(time, 0x1101, 61, FALSE));
  EXPECT_EQ(time.GetHour(), 10);
  EXPECT_EQ(time.GetMinute(), 31);
  EXPECT_EQ(time.GetDay(), 5);
  // Index 235 is minute 780 + 115 = 895, or 14:55; with TRUE the result is 15:00, the close.
  ASSERT_TRUE(TradingMinuteToTime(time, 0x1101, 235, TRUE));
  EXPECT_EQ(time.GetHour(), 15);
  EXPECT_EQ(time.GetMinute(), 0);
  EXPECT_FALSE(TradingMinuteToTime(time, 0x1201, 10, FALSE));

  // These take minutes since midnight. Unlike the clock form, noon (720) stays at 120, and 1000,
  // after the close, stays at 240. 800 is 20 minutes into the second session: 120 + 20.
  EXPECT_EQ(MinuteToTradingIndex(0x1101, 600), 30);
  EXPECT_EQ(MinuteToTradingIndex(0x1101, 720), 120);
  EXPECT_EQ(MinuteToTradingIndex(0x1101, 800), 140);
  EXPECT_EQ(MinuteToTradingIndex(0x1101, 1000), 240);
}

TEST_F(MarketTableTest, NightSessionRunsIntoNextDay) {
  StockTypeInfo night = MakeTypeEntry("夜盘", 0x4001, 0, 0);
  // 21:00 to midnight holds 180 minutes, so index 100 is 1260 + 100 = 1360 on the same day, while
  // 181 is one minute past midnight and sets nextDay to 1.
  night.sessions[0] = {1260, 1440};
  night.sessions[1] = {0, 150};
  AddTestMarket(0x4000, {night}, {});
  int nextDay = 0;
  EXPECT_EQ(TradingIndexToMinute(0x4001, 100, &nextDay), 1360);
  EXPECT_EQ(nextDay, 0);
  EXPECT_EQ(TradingIndexToMinute(0x4001, 181, &nextDay), 1);
  EXPECT_EQ(nextDay, 1);
  EXPECT_EQ(IndexFallsAfterMidnight(&night, 100), 0);
  EXPECT_EQ(IndexFallsAfterMidnight(&night, 200), 1);
  EXPECT_EQ(TradingDateOfIndex(&night, 200, 20240131), 20240201);
  EXPECT_EQ(TradingIndexToMinuteAll(200, &nextDay, &night), 20);
}

TEST_F(MarketTableTest, DecimalsWithoutServerDecimals) {
  AddTestMarket(0x1100, {MakeTypeEntry("指数", 0x1100, 0, 0), MakeTypeEntry("A股", 0x1101, 0, 2)},
                {{0x1101, "510050", "ETF", "", 0}, {0x1101, "500001", "基金", "", 0}});
  // Only 0x1100 is in the table; types such as 0x5402 get their decimals without a market. 510050
  // and 500001 share a type but differ in decimals, so the code counts too.
  const struct {
    WORD type;
    const char* code;
    int decimals;
  } cases[] = {{0x1101, "510050", 2}, {0x1101, "500001", 3}, {0x5402, "X", 4}, {0x5900, "X", 3},
               {0x4101, "CU", 0},     {0x2101, "00001", 3},  {0x1102, "900901", 3}, {0x1108, "X", 4}};
  for (const auto& c : cases) {
    CodeInfo code;
    FillCode(code, c.type, c.code);
    EXPECT_EQ(GetPriceDecimals(&code), c.decimals) << std::hex << c.type << " " << c.code;
  }
  EXPECT_EQ(GetPriceDecimals(nullptr), 2);
}

TEST_F(MarketTableTest, ForexDecimalsFollowThePreviousClose) {
  // The previous close over the unit decides: 78000 / 10000 = 7.8 gives four decimals, 1250000 /
  // 10000 = 125 gives two, and so does 125 / 1 below.
  AddTestMarket(0x8100, {MakeTypeEntry("外汇", 0x8101, 0, 2, 10000)},
                {{0x8101, "EURUSD", "欧元", "", 78000}, {0x8101, "USDJPY", "日元", "", 1250000}});
  CStockInfo* eur = FindStock("EURUSD", 0x8101, FIND_CODE, FALSE);
  ASSERT_NE(eur, nullptr);
  EXPECT_EQ(GetStockPriceDecimals(eur), 4);
  CodeInfo jpy;
  FillCode(jpy, 0x8101, "USDJPY");
  EXPECT_EQ(GetPriceDecimals(&jpy), 2);

  AddTestMarket(0x8200, {MakeTypeEntry("外汇", 0x8201, 0, 1, 1)}, {{0x8201, "XAU", "金", "", 125}});
  EXPECT_EQ(GetStockPriceDecimals(FindStock("XAU", 0x8201, FIND_CODE, FALSE)), 2);
}

TEST_F(MarketTableTest, MenuIdsContinueAcrossMarketsInMapOrder) {
  // Keys 0x1100 and 0x1200 fall into buckets 7 and 14 of 17: Shanghai is numbered first.
  AddTestMarket(0x1200, {MakeTypeEntry("深指", 0x1200, 0, 1), MakeTypeEntry("深A", 0x1201, 1, 1)}, {});
  AddTestMarket(0x1100, {MakeTypeEntry("沪指", 0x1100, 0, 1), MakeTypeEntry("沪A", 0x1101, 1, 1)}, {});
  // The two kinds of 0x1100 take 26637 and 26638, so those of 0x1200 go on with 26639 and 26640,
  // although 0x1200 was added first.
  EXPECT_EQ(AssignStockTypeIds(0x1000), 1);
  EXPECT_EQ(GetStockTypeId(GetMarketInfo(0x1100), 0x1100), 26637);
  EXPECT_EQ(GetStockTypeId(GetMarketInfo(0x1100), 0x1101), 26638);
  EXPECT_EQ(GetStockTypeId(GetMarketInfo(0x1200), 0x1201), 26640);
  EXPECT_EQ(FindStockTypeById(26639), 0x1200);
  EXPECT_EQ(FindStockTypeIdInClass(0x1200, 1), 26640);
  EXPECT_EQ(FindStockTypeById(1), -1);

  CDWordArray types;
  AddTestMarket(0x1400, {}, {});
  EXPECT_EQ(GetMarketTypesOfClass(0x1000, types), 3);
  EXPECT_EQ(types[0], 0x1100u);
  EXPECT_EQ(types[2], 0x1400u);
  CPtrArray markets;
  EXPECT_EQ(GetMarketsOfClass(0x1000, markets), 3);
  // The unary plus gives EXPECT_EQ a copy, as its parameters are references and would otherwise
  // bind to the field itself.
  EXPECT_EQ(+static_cast<MarketInfo*>(markets[1])->wType, 0x1200);
}

TEST_F(MarketTableTest, FundCategoryTakesTheContiguousFundCodes) {
  CStockList* list = AddTestMarket(
      0x1100, {MakeTypeEntry("指数", 0x1100, 0, 1), MakeTypeEntry("A股", 0x1101, 1, 4)},
      {{0x1100, "1A0001", "上证", "", 0}, {0x1101, "500001", "基金金泰", "", 0}, {0x1101, "500002", "基金泰和", "", 0},
       {0x1101, "600000", "浦发", "", 0}, {0x1101, "500003", "基金安顺", "", 0}});
  ASSERT_EQ(AddDerivedStockTypes(0x1100), 1);
  // The run of fund codes starts at index 1 and is ended by 600000, so it holds two stocks; 500003
  // at index 4 comes after the gap and keeps type 0x1101.
  const StockTypeInfo& fund = list->m_info.types[2];
  EXPECT_EQ(+list->m_info.nTypeCount, 3);
  EXPECT_EQ(+fund.wType, 0x1104);
  EXPECT_EQ(+fund.nFirst, 1);
  EXPECT_EQ(+fund.nCount, 2);
  EXPECT_STREQ(list->m_info.szDisplayNames[2], "上海基金");
  EXPECT_EQ(+list->GetStock(2)->m_code.wMarketType, 0x1104);
  EXPECT_EQ(+list->GetStock(4)->m_code.wMarketType, 0x1101);

  ASSERT_EQ(AddDerivedStockTypes(0x1140), 1);
  EXPECT_EQ(+list->m_info.types[35].wType, 0x114A);
  EXPECT_STREQ(list->m_info.szDisplayNames[34], "所有基金 ");
  EXPECT_EQ(GetStockTypeId(&list->m_info, 0x1141), 26637 + 71);
  EXPECT_EQ(FindStockTypeInMarketById(26637 + 72, &list->m_info), 0x1142);
  EXPECT_EQ(AddDerivedStockTypes(0x1300), -1);
  EXPECT_EQ(AddDerivedStockTypes(0x1200), 0);
}
