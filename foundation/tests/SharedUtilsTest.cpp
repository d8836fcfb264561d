#include "foundation/SharedUtils.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/CodeInfo.h"

namespace {

TEST(GetPriceStep, BandsAreInclusiveAtTheirTop) {
  struct Case {
    float price;
    WORD type;
    float step;
  } cases[] = {{0.25f, 0x2001, 0.001f}, {0.2501f, 0x2001, 0.005f}, {2.0f, 0x2001, 0.01f},
               {9995.0f, 0x2001, 2.5f}, {10000.0f, 0x2001, 0.001f}, {1.0f, 0x2003, 0.05f},
               {50000.0f, 0x2003, 0.05f}, {31.0f, 0x2001, 0.1f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(GetPriceStep(c.price, c.type), c.step) << c.price;
}

TEST(GetPositionChangeText, NamesEachKindOfChange) {
  struct Case {
    int v, d;
    BOOL buyer;
    const char* text;
  } cases[] = {{10, -10, FALSE, "双平仓"}, {10, 10, TRUE, "双开仓"}, {10, 0, TRUE, "换手"},
               {10, 4, TRUE, "多开仓"},    {10, 4, FALSE, "空开仓"}, {10, -4, TRUE, "空平仓"},
               {10, -4, FALSE, "多平仓"}};
  for (const Case& c : cases) EXPECT_STREQ(GetPositionChangeText(c.v, c.d, c.buyer), c.text);
}

TEST(QuoteFieldMasks, SlotsSizesAndUnpacking) {
  struct Case {
    int id, slot;
  } slots[] = {{10048, 0}, {10049, 3}, {10061, 6}, {10103, 7},  {10104, 8},  {10111, 15},
               {10112, 16}, {10113, 17}, {10114, 18}, {10121, 25}, {10127, 27}, {10122, -1},
               {3, -1}};
  for (const Case& c : slots) EXPECT_EQ(GetQuoteFieldSlot(c.id), c.slot) << c.id;
  EXPECT_EQ(SumFieldMaskSize(0x41), 12);
  EXPECT_EQ(SumFieldMaskSize(0), 0);
  EXPECT_EQ(SumFieldMaskSize(0x3), 8);

  int32_t packed[] = {111, 222, 5, 6, 7};
  int main[28] = {0}, extra[6] = {0}, head[2] = {0};
  const BYTE* next = UnpackMaskedValues((const BYTE*)packed, 0x5, 0x2, main, extra, head);
  EXPECT_EQ(next, (const BYTE*)packed + 20);
  EXPECT_EQ(head[0], 111);
  EXPECT_EQ(main[0], 5);
  EXPECT_EQ(main[1], 0);
  EXPECT_EQ(main[2], 6);
  EXPECT_EQ(extra[1], 7);
  EXPECT_EQ(UnpackMaskedValues(nullptr, 1, 0, main, extra, head), nullptr);
  EXPECT_EQ(UnpackMaskedValues((const BYTE*)packed, 1, 0, nullptr, extra, head), nullptr);
}

TEST(QuoteFieldMasks, OffsetsFollowTheMasksInOrder) {
  CMap<WORD, WORD, int, int> offsets;
  const DWORD masks[] = {0x41, 0x2, 0};
  EXPECT_EQ(BuildFieldOffsetMap(offsets, 20, 7, masks), 7);
  int at = -1;
  ASSERT_TRUE(offsets.Lookup(0, at));
  EXPECT_EQ(at, 20);
  ASSERT_TRUE(offsets.Lookup(6, at));
  EXPECT_EQ(at, 24);
  ASSERT_TRUE(offsets.Lookup(33, at));
  EXPECT_EQ(at, 32);  // bit 6 took 8 bytes
  EXPECT_EQ(offsets.GetCount(), 3);
  const DWORD none[] = {0xFFFFFFFFu};
  EXPECT_EQ(BuildFieldOffsetMap(offsets, 0, 7, none), 0);
  EXPECT_EQ(offsets.GetCount(), 0);
}

TEST(PriceLimitsFromPercent, AppliesBothPercentages) {
  double up = 0, down = 0;
  PriceLimitsFromPercent(10.0, 10, -10, up, down);
  EXPECT_DOUBLE_EQ(up, 11.0);
  EXPECT_DOUBLE_EQ(down, 9.0);
}

TEST(ItemLists, EachNewItemCarriesAChainOfFour) {
  CItemList list;
  ItemNode* head = list.AddNew();
  list.AddNew();
  EXPECT_EQ(list.GetSize(), 2);
  EXPECT_NE(GetNthListItem(head, 3), nullptr);
  EXPECT_EQ(GetNthListItem(head, 4), nullptr);
  EXPECT_EQ(GetNthListItem(head, 0), head);
  EXPECT_EQ(GetNthListItem(nullptr, 0), nullptr);
}

TEST(GlobalBuffer, AllocatesZeroedAndReleases) {
  CGlobalBuffer buffer;
  BYTE* p = (BYTE*)buffer.Allocate(16);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_NE(buffer.GetHandle(), (HGLOBAL)NULL);
  EXPECT_EQ(buffer.Allocate(0), nullptr);
  EXPECT_EQ(buffer.GetHandle(), (HGLOBAL)NULL);
}

TEST(CodeRecords, CompareByteWiseAndNameInstruments) {
  CodeInfo a = {0x1101, {'6', '0', '0', '0', '0', '0'}};
  CodeInfo b = {0x1101, {'6', '0', '0', '0', '0', '1'}};
  EXPECT_EQ(CompareCodeRecords(&a, &b), -1);
  EXPECT_EQ(CompareCodeRecords(&b, &a), 1);
  EXPECT_EQ(CompareCodeRecords(&a, &a), 0);
  EXPECT_EQ(CompareCodeRecords(&a, nullptr), 0);
  EXPECT_EQ(CompareCodeWithStock(&a, nullptr), 0);
  CodeInfo zero;
  std::memset(&zero, 0xAA, sizeof zero);
  CopyCodeOfStock(&zero, nullptr);
  EXPECT_EQ(zero.wMarketType, 0);
  EXPECT_STREQ(GetInstrumentWord(0x4101), "合约");
  EXPECT_STREQ(GetInstrumentWord(0x5000), "合约");
  EXPECT_STREQ(GetInstrumentWord(0x8100), "货币");
  EXPECT_STREQ(GetInstrumentWord(0x2000), "股票");
}

}  // namespace
