// The trend answers read from bytes: counts the answer states are cut to what it holds, the tail
// rule of the points, the tick push's entries walked by their own lengths.
#include "charts/trend/TrendPackets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Writes the bytes of v at offset at, first growing the buffer with zeros if it ends too soon; a
// longer buffer keeps its size, so a field can be overwritten later. Callers name T because it
// fixes how many bytes are written. The copy also works at offsets not aligned for T.
template <class T>
void Put(std::vector<BYTE>& p, size_t at, T v) {
  if (p.size() < at + sizeof v) p.resize(at + sizeof v, 0);
  memcpy(p.data() + at, &v, sizeof v);
}

// The count field and the points really present are set separately, so an answer can claim more or
// fewer than it holds. Point i has price 10000 + i and cumulative volume 100 * (i + 1); padding
// puts zero bytes between the fixed part and the points.
std::vector<BYTE> TrendAnswer(SHORT count, int pointsPresent, int padding = 0) {
  std::vector<BYTE> p(TREND_ANSWER_POINTS + padding + 8 * (size_t)pointsPresent, 0);
  Put<WORD>(p, 0, 0x0301);
  Put<SHORT>(p, 16, count);
  Put<int>(p, TREND_ANSWER_QUOTE, 10500);  // the quote's open
  for (int i = 0; i < pointsPresent; ++i) {
    Put<int>(p, TREND_ANSWER_POINTS + padding + 8 * i, 10000 + i);
    Put<DWORD>(p, TREND_ANSWER_POINTS + padding + 8 * i + 4, 100u * (i + 1));
  }
  return p;
}

TEST(TrendPacketsTest, CountsAreBoundByTheBytesReceived) {
  struct Case {
    const char* name;
    SHORT said;
    int present;
    int padding;
    int count;
    int firstPrice;
  } cases[] = {
      {"as said", 5, 5, 0, 5, 10000},
      {"says more than it holds", 30000, 3, 0, 3, 10000},
      {"negative count", -4, 3, 0, 0, 0},
      {"four bytes before the points", 2, 2, 4, 2, 0},  // not a multiple of 8: from 156
      {"eight bytes before the points", 2, 2, 8, 2, 10000},
  };
  for (const Case& c : cases) {
    const std::vector<BYTE> a = TrendAnswer(c.said, c.present, c.padding);
    TrendAnswerView v;
    ASSERT_TRUE(ReadTrendAnswer(a.data(), (int)a.size(), &v)) << c.name;
    EXPECT_EQ(v.count, c.count) << c.name;
    // A firstPrice of 0 turns the price check off, as in the case with four bytes of padding,
    // where only the count and the bounds are checked.
    if (v.count > 0 && c.firstPrice) {
      EXPECT_EQ(v.points[0].Price, c.firstPrice) << c.name;
    }
    // Every point read lies inside the packet.
    if (v.count > 0) {
      EXPECT_LE(reinterpret_cast<const BYTE*>(v.points + v.count), a.data() + a.size()) << c.name;
    }
  }
  // One byte short of where the points begin: the read must fail, not succeed with zero points.
  const std::vector<BYTE> shortOne(TREND_ANSWER_POINTS - 1, 0);
  TrendAnswerView v;
  EXPECT_FALSE(ReadTrendAnswer(shortOne.data(), (int)shortOne.size(), &v));
}

TEST(TrendPacketsTest, ValuesDaysAndTicksStopAtTheEnd) {
  // Room for three pairs of 8 bytes behind the 20-byte header, while the count field claims 500.
  std::vector<BYTE> pairs(20 + 8 * 3, 0);
  Put<SHORT>(pairs, 16, 500);
  TrendValuesView values;
  ASSERT_TRUE(ReadTrendValues(pairs.data(), (int)pairs.size(), 8, &values));
  EXPECT_EQ(values.count, 3);

  std::vector<BYTE> day(DAY_ANSWER_POINTS + 20 * 2, 0);
  Put<SHORT>(day, 16 + 120, 241);  // the header's point count
  TrendDayView dayView;
  ASSERT_TRUE(ReadTrendDayAnswer(day.data(), (int)day.size(), &dayView));
  EXPECT_EQ(dayView.count, 2);

  // Four whole items and 7 stray bytes, which must not count as a fifth. The claimed 1 << 30 items
  // of 24 bytes would wrap to 0 in 32-bit arithmetic, so a bound computed that way would not hold.
  std::vector<BYTE> ticks(TICK_ANSWER_ITEMS + 24 * 4 + 7, 0);
  Put<int>(ticks, TICK_ANSWER_COUNT, 1 << 30);
  TickAnswerView tickView;
  ASSERT_TRUE(ReadTickAnswer(ticks.data(), (int)ticks.size(), &tickView));
  EXPECT_EQ(tickView.count, 4);
}

TEST(TrendPacketsTest, TickPushEntriesAreWalkedByTheirOwnLengths) {
  const CodeInfo wanted{0x1100, {'6', '0', '0', '0', '0', '1'}};
  const CodeInfo other{0x1100, {'6', '0', '0', '0', '0', '2'}};
  // Appends one entry at the buffer's end: the 8-byte code, the tick count, then n ticks of 24
  // bytes, 12 + 24 * n bytes in all.
  auto entry = [](std::vector<BYTE>& p, const CodeInfo& code, int n, int price) {
    const size_t at = p.size();
    Put<CodeInfo>(p, at, code);
    Put<int>(p, at + 8, n);
    for (int i = 0; i < n; ++i) {
      TickItem t{};
      t.nMinute = (SHORT)(100 + i);
      t.nPrice = price + i;
      Put<TickItem>(p, at + 12 + 24 * (size_t)i, t);
    }
  };
  std::vector<BYTE> push(20, 0);
  Put<WORD>(push, 0, 0x0A06);
  Put<int>(push, 16, 2);
  // The other code comes first with two ticks, so the walk must step over 12 + 48 = 60 bytes to
  // find the wanted entry at offset 80.
  entry(push, other, 2, 500);
  entry(push, wanted, 1, 900);
  TickItem tick{};
  ASSERT_TRUE(FindPushedTick(push.data(), (int)push.size(), wanted, &tick));
  EXPECT_EQ(tick.nPrice, 900);
  EXPECT_EQ(tick.nMinute, 100);

  // An entry before it claims more ticks than follow: the walk stops, nothing is read.
  std::vector<BYTE> lying(20, 0);
  Put<int>(lying, 16, 2);
  entry(lying, other, 1, 500);
  // Overwrites only the first entry's tick count, at offset 8 of the entry; the wanted entry
  // behind it stays intact, yet must not be found.
  Put<int>(lying, 20 + 8, 100000);
  entry(lying, wanted, 1, 900);
  EXPECT_FALSE(FindPushedTick(lying.data(), (int)lying.size(), wanted, &tick));
  // A negative count and a cut entry are refused the same way.
  Put<int>(lying, 20 + 8, -1);
  EXPECT_FALSE(FindPushedTick(lying.data(), (int)lying.size(), wanted, &tick));
  // The same push that was found above, less its last byte: a matching code is not enough when its
  // tick is incomplete.
  EXPECT_FALSE(FindPushedTick(push.data(), (int)push.size() - 1, wanted, &tick));
}

TEST(TrendPacketsTest, RequestsCarryTheCodeTwiceAndTheDaySelector) {
  const CodeInfo code{0x1100, {'6', '0', '0', '0', '0', '1'}};
  const std::vector<BYTE> r = MakeTrendRequest(0x0301, code, 7, 0x1234);
  ASSERT_EQ(r.size(), 28u);
  TrendRequest t;
  memcpy(&t, r.data(), sizeof t);
  EXPECT_EQ(t.head.wType, 0x0301);
  EXPECT_EQ(t.head.bySerial, 7);
  EXPECT_EQ(t.head.dwRequester, 0x1234u);
  EXPECT_EQ(t.Count, 1);
  EXPECT_EQ(memcmp(&t.Code, &code, 8), 0);
  EXPECT_EQ(memcmp(&t.head.code, &code, 8), 0);
  const std::vector<BYTE> d = MakeTrendDayRequest(0x0304, code, 7, 1, -3, FALSE);
  ASSERT_EQ(d.size(), 36u);
  int day;
  // The day selector sits right behind the 28 bytes that a plain trend request takes, and is
  // signed.
  memcpy(&day, d.data() + 28, 4);
  EXPECT_EQ(day, -3);
  EXPECT_EQ(MakeTrendDayRequest(0x0304, code, 7, 1, 0, TRUE).size(), 40u);
}

}  // namespace
