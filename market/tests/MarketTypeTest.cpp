/*
 * Checks the helpers that read a market type word and a six-character code: the code text,
 * category and class, hand sizes, price decimals by prefix, index categories and display names.
 * FillCode builds the records, and the expected values sit mostly in small tables whose rows cover
 * one rule or edge each. Where a helper accepts a null record or a null realtime buffer, the
 * fallback value is checked too.
 */
#include "MarketFixture.h"

TEST(MarketType, CodeTextStopsAtSixCharactersOrNul) {
  // Two records back to back: the first code must not run into the second record.
  CodeInfo codes[2];
  FillCode(codes[0], 0x1101, "600000");
  FillCode(codes[1], 0x1101, "600001");
  EXPECT_EQ(GetCodeText(&codes[0]), "600000");
  // Built by hand so that a zero is followed by more characters: the text must end at the zero and
  // not pick up "xyz".
  CodeInfo shortCode{0x1101, {'1', '2', 0, 'x', 'y', 'z'}};
  EXPECT_EQ(GetCodeText(&shortCode), "12");
  CodeInfo blanks;
  FillCode(blanks, 0x1200, "2A01");
  // The four-character code comes back with two trailing blanks, so comparisons with GetCodeText
  // must include the padding.
  EXPECT_EQ(GetCodeText(&blanks), "2A01  ");
}

TEST(MarketType, CategoryIsUnsignedAndClassesCompareByTopBits) {
  // One category type for the market tables and the formula library: 0x8000 compares as written.
  EXPECT_EQ(MarketCategory(0x8101), 0x8000);
  EXPECT_EQ(MarketOfType(0x8101), 0x8100);
  EXPECT_TRUE(IsSameMarketClass(0x8101, 0x8000));
  // Both types end in 101; the top digits 1 and 2 alone make them different classes.
  EXPECT_FALSE(IsSameMarketClass(0x1101, 0x2101));
}

TEST(MarketType, IndexKindNeedsExchangeNibble) {
  // A zero low byte is not enough: 0x1000 and 0x2100 are no index, while 0x1200 is, and 0x110E is
  // one through its low digit E.
  const struct {
    WORD type;
    bool index;
  } cases[] = {{0x1000, false}, {0x110E, true}, {0x1101, false}, {0x1200, true}, {0x2100, false}};
  for (const auto& c : cases) EXPECT_EQ(IsIndexKind(c.type) != 0, c.index) << std::hex << c.type;
}

TEST(MarketType, HandSizes) {
  // A positive given size wins, as 200 does; 0 and -5 fall back to the default of the type, 100
  // for 0x1101 and 1 for the others. For 0x10064 the expected 100 is both its low 16 bits, 0x64,
  // and that default.
  const struct {
    WORD type;
    int given;
    int expected;
  } ofType[] = {{0x1101, 0, 100}, {0x1101, 200, 200}, {0x1101, -5, 100}, {0x1103, 0, 1},
                {0x1100, 0, 1},   {0x4101, 0, 1},     {0x8101, 0, 1},    {0x1101, 0x10064, 100}};
  for (const auto& c : ofType) EXPECT_EQ(GetHandSizeOfType(c.type, c.given), c.expected) << std::hex << c.type;

  CodeInfo warrantSh, warrantSz, hk;
  FillCode(warrantSh, 0x110A, "580001");
  FillCode(warrantSz, 0x120A, "031001");
  FillCode(hk, 0x2101, "00001");
  // Type 0x110A gives 1 even when 500 is passed, whereas 0x120A takes a given 10 and falls back to
  // 100.
  EXPECT_EQ(GetHandSize(&warrantSh, 500), 1);
  EXPECT_EQ(GetHandSize(&warrantSz, 0), 100);
  EXPECT_EQ(GetHandSize(&warrantSz, 10), 10);
  EXPECT_EQ(GetHandSize(&hk, 0), 1);
  EXPECT_EQ(GetHandSize(nullptr, 0), 1);
}

TEST(MarketType, HandSizeFromRealtimeRecord) {
  BYTE realtime[128] = {};
  // Three different values, so the result tells which offset of the record was read for the kind
  // of code.
  const int stockHand = 200, indexHand = 7, contractHand = 10;
  memcpy(realtime + REALTIME_STOCK_HAND_OFFSET, &stockHand, 4);
  memcpy(realtime + REALTIME_INDEX_HAND_OFFSET, &indexHand, 4);
  memcpy(realtime + REALTIME_CONTRACT_HAND_OFFSET, &contractHand, 4);
  CodeInfo stock, index, future, forex;
  FillCode(stock, 0x1201, "000002");
  FillCode(index, 0x1100, "1A0001");
  FillCode(future, 0x4101, "CU05");
  FillCode(forex, 0x8101, "USDJPY");
  EXPECT_EQ(GetHandSizeEx(&stock, realtime), 200);
  EXPECT_EQ(GetHandSizeEx(&index, realtime), 7);
  EXPECT_EQ(GetHandSizeEx(&future, realtime), 10);
  EXPECT_EQ(GetHandSizeEx(&forex, realtime), 1);
  EXPECT_EQ(GetHandSizeEx(nullptr, realtime), 1);
  EXPECT_EQ(GetHandSizeEx(&stock, nullptr), 100);
}

TEST(MarketType, PrefixKindMarksThreeDecimalCodes) {
  const struct {
    const char* code;
    SHORT kind;
  } cases[] = {{"130001", 3}, {"180001", 3}, {"200001", 3}, {"500001", 3}, {"580001", 3},
               {"031001", 3}, {"510001", -1}, {"600000", -1}, {"100001", -1}};
  for (const auto& c : cases) {
    CodeInfo code;
    FillCode(code, 0x1101, c.code);
    EXPECT_EQ(GetCodePrefixKind(&code), c.kind) << c.code;
  }
}

TEST(MarketType, IndexCategoriesAndReferenceIndices) {
  CodeInfo lower, share, unlisted;
  FillCode(lower, 0x1200, "2a01");
  FillCode(share, 0x1201, "000001");
  FillCode(unlisted, 0x1100, "1B0099");
  EXPECT_EQ(GetCategoryOfCode(&lower), 27);
  EXPECT_EQ(GetCategoryOfCode(&share), 96);
  EXPECT_EQ(GetCategoryOfCode(&unlisted), 40);
  EXPECT_EQ(GetCategoryOfCode(nullptr), 96);
  EXPECT_EQ(GetIndexCategory("1A0003  "), 20);

  const struct {
    int category;
    WORD type;
    const char* code;
  } refs[] = {{16, 0x1100, "1B0007"}, {23, 0x1100, "1A0001"}, {25, 0x1200, "2C01  "},
              {33, 0x1200, "2A01  "}, {15, 0xFFFF, ""},        {35, 0xFFFF, ""}};
  for (const auto& r : refs) {
    // Left unset on purpose of the check: the call must write the type even for categories 15 and
    // 35, which have no reference index and give 0xFFFF.
    WORD type;
    CString code;
    GetReferenceIndexCode(r.category, &type, &code);
    EXPECT_EQ(type, r.type) << r.category;
    EXPECT_EQ(code, r.code) << r.category;
  }
}

TEST(MarketType, KindNames) {
  char buffer[32] = {};
  EXPECT_EQ(GetMarketKindName(0x1101, buffer), 1);
  EXPECT_STREQ(buffer, "上海Ａ股");
  char other[32] = {};
  // A return of 0 can still come with text: for 0x1203 just the exchange name is written.
  EXPECT_EQ(GetMarketKindName(0x1203, other), 0);
  EXPECT_STREQ(other, "深圳");
  EXPECT_EQ(GetMarketKindName(0x4101, other), 0);
}
