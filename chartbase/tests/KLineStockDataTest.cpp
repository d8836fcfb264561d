/*
 * Checks how a series of bars is aligned to another series, inverted, refilled, saved and
 * restored, and how minute times are packed into 32 bits. Each test builds its own series from
 * small made-up bars and shares nothing with the others. The order of calls matters inside a test,
 * since later checks read what earlier calls left in the series.
 */
#include "chartbase/KLineStockData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// High and low are taken from open and close, so each bar is consistent; the remaining fields stay
// zero.
KLineRecord Bar(int date, int open, int close) {
  KLineRecord r{};
  r.nTime = date;
  r.nOpen = open;
  r.nHigh = close > open ? close : open;
  r.nLow = close < open ? close : open;
  r.nClose = close;
  return r;
}

TEST(KLineStockDataTest, AligningToAnotherStocksDatesMarksTheMissingDays) {
  CKLineStockData a, b;
  std::vector<KLineRecord> mine = {Bar(20240101, 10, 11), Bar(20240102, 11, 12), Bar(20240104, 12, 13)};
  std::vector<KLineRecord> theirs = {Bar(20240101, 1, 1), Bar(20240102, 1, 1), Bar(20240103, 1, 1), Bar(20240104, 1, 1)};
  ASSERT_TRUE(a.SetBars(mine.data(), 3));
  ASSERT_TRUE(b.SetBars(theirs.data(), 4));
  // The day 20240103 is only in b, so a gets a placeholder at index 2 and its own last bar moves
  // from 2 to 3.
  a.AlignToDates(&b);
  ASSERT_EQ(a.GetCount(), 4);
  EXPECT_EQ(a.GetBars()[2].nTime, 0x7FFFFFFF);
  EXPECT_EQ(a.GetBars()[2].nClose, 0);
  EXPECT_EQ(a.GetBars()[3].nClose, 13);
}

TEST(KLineStockDataTest, InvertedPricesAndRisingBars) {
  CKLineStockData a;
  std::vector<KLineRecord> bars = {Bar(1, 500, 500), Bar(2, 2000, 500), Bar(3, 0, 2000)};
  a.SetBars(bars.data(), 3);
  EXPECT_EQ(a.IsRisingBar(0), 1);  // flat first bar
  EXPECT_EQ(a.IsRisingBar(1), 0);
  EXPECT_EQ(a.IsRisingBar(2), 1);
  EXPECT_EQ(a.IsRisingBar(3), 0);
  // Each price becomes 1000 * 1000 / price: 500 turns into 2000 and 2000 into 500. A zero price
  // stays 0 instead of being divided by.
  a.InvertPrices(1000);
  EXPECT_EQ(a.GetBars()[0].nClose, 2000);
  EXPECT_EQ(a.GetBars()[1].nOpen, 500);
  EXPECT_EQ(a.GetBars()[2].nOpen, 0);
  EXPECT_EQ(a.GetBars()[2].nClose, 500);
  a.InvertPrices(0);
  EXPECT_EQ(a.GetBars()[0].nClose, 0);
}

TEST(KLineStockDataTest, BaseCopiesAndRightAlignedFill) {
  CKLineStockData a;
  std::vector<KLineRecord> bars = {Bar(1, 1, 1), Bar(2, 2, 2), Bar(3, 3, 3)};
  a.SetBars(bars.data(), 3);
  EXPECT_FALSE(a.HasBase());
  a.SaveBase();
  ASSERT_TRUE(a.HasBase());
  std::vector<KLineRecord> two = {Bar(8, 8, 8), Bar(9, 9, 9)};
  // Two bars in three places leave the first one zeroed; five bars further down keep only the last
  // three, 6 to 8.
  a.FillRightAligned(two.data(), 2);
  EXPECT_EQ(a.GetBars()[0].nTime, 0);
  EXPECT_EQ(a.GetBars()[1].nTime, 8);
  EXPECT_EQ(a.GetBars()[2].nTime, 9);
  std::vector<KLineRecord> five = {Bar(4, 0, 0), Bar(5, 0, 0), Bar(6, 0, 0), Bar(7, 0, 0), Bar(8, 0, 0)};
  a.FillRightAligned(five.data(), 5);
  EXPECT_EQ(a.GetBars()[0].nTime, 6);
  EXPECT_EQ(a.GetBarData()[0].nTime, 1);  // the base wins
  a.RestoreBase();
  EXPECT_EQ(a.GetBars()[2].nTime, 3);
  a.Reset();
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_FALSE(a.HasBase());
}

TEST(KLineStockDataTest, MinuteStampsKeepTheirYearUnsigned) {
  // The year is counted from 1990, so 2005 gives 15 and the stamp 15 01 02 10 30. For 2033 it
  // would be 4301010000, beyond 32 bits, and the result is 0.
  EXPECT_EQ(PackMinuteStamp(2005, 1, 2, 10, 30), 1501021030u);
  EXPECT_EQ(MinuteStampToDate(1501021030u), 20050102);
  EXPECT_EQ(PackMinuteStamp(1998, 1, 2, 10, 30), 801021030u);
  EXPECT_EQ(MinuteStampToDate(801021030u), 19980102);
  EXPECT_EQ(PackMinuteStamp(0, 1, 2, 10, 30), 0u);
  // 2024: above the signed range, still ordered and found after older bars.
  DWORD old = PackMinuteStamp(2011, 12, 30, 15, 0), now = PackMinuteStamp(2024, 1, 2, 9, 31);
  EXPECT_EQ(now, 3401020931u);
  EXPECT_GT(now, old);
  EXPECT_EQ(MinuteStampToDate(now), 20240102);
  EXPECT_EQ(PackMinuteStamp(2033, 1, 1, 0, 0), 0u);

  CKLineStockData a, b;
  // The cast makes the 2024 stamp negative. Compared as signed it would sort before 2011, so
  // appending and aligning must compare unsigned.
  KLineRecord r1 = Bar((int)old, 1, 2), r2 = Bar((int)now, 3, 4);
  a.AppendOrUpdateBar(&r1);
  a.AppendOrUpdateBar(&r2);
  r2.nClose = 5;
  a.AppendOrUpdateBar(&r2);  // same stamp: replaced
  ASSERT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.GetBars()[1].nClose, 5);
  b.AppendOrUpdateBar(&r2);
  a.AlignToDates(&b);
  ASSERT_EQ(a.GetCount(), 1);
  EXPECT_EQ((DWORD)a.GetBars()[0].nTime, now);
  EXPECT_EQ(a.GetBars()[0].nClose, 5);
}

}  // namespace
