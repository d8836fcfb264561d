// The tests of a condition: operators on lines, groups of items, windows of days.
#include <gtest/gtest.h>

#include <vector>

#include "jobs/calc/CalcConditions.h"

namespace {

constexpr double X = FORMULA_INVALID;

std::vector<int> BarsOf(const std::vector<CalcHit>& hits) {
  std::vector<int> bars;
  for (const CalcHit& h : hits) bars.push_back(h.bar);
  return bars;
}

}  // namespace

// Each operator on a small series, at every bar and at the last bar alone; the expected bars are
// read off the series by hand.
TEST(CalcConditions, EachOperatorHoldsOnTheBarsItsTestNames) {
  const std::vector<double> main = {1, 3, X, 2, 5, 4};
  const std::vector<double> other = {2, 2, 2, 3, 3, 5};
  const std::vector<double> high = {4, 4, 4, 4, 6, 6};
  const std::vector<int> dates = {20240102, 20240103, 20240104, 20240105, 20240108, 20240109};
  struct Case {
    BYTE op;
    CalcOperand second, third;
    std::vector<int> everyBar;
    std::vector<int> lastBar;
  } cases[] = {
      {CALC_OP_GREATER, {other.data()}, {}, {1, 4}, {}},
      {CALC_OP_GREATER, {nullptr, 2.5}, {}, {1, 4, 5}, {5}},
      {CALC_OP_LESS, {other.data()}, {}, {0, 3, 5}, {5}},
      {CALC_OP_EQUAL, {nullptr, 4.0}, {}, {5}, {5}},
      // Between either way round: low < main < high, or high < main < low.
      {CALC_OP_BETWEEN, {other.data()}, {high.data()}, {1, 4}, {}},
      {CALC_OP_BETWEEN, {high.data()}, {other.data()}, {1, 4}, {}},
      // Crossings need both bars valid: bar 3 follows the invalid bar 2.
      {CALC_OP_CROSS_UP, {other.data()}, {}, {1, 4}, {}},
      {CALC_OP_CROSS_DOWN, {other.data()}, {}, {5}, {5}},
      {CALC_OP_TRUE, {}, {}, {0, 1, 3, 4, 5}, {5}},
      {CALC_OP_TRUE_TOO, {}, {}, {0, 1, 3, 4, 5}, {5}},
      {6, {other.data()}, {}, {}, {}},
      {11, {other.data()}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "operator " << (int)c.op);
    for (bool everyBar : {true, false}) {
      std::vector<CalcHit> hits;
      const int n = ApplyLineOperator(c.op, main.data(), c.second, c.third, dates.data(), (int)main.size(), everyBar, hits);
      const std::vector<int>& expected = everyBar ? c.everyBar : c.lastBar;
      EXPECT_EQ(BarsOf(hits), expected) << (everyBar ? "every bar" : "last bar");
      EXPECT_EQ(n, (int)expected.size());
      for (const CalcHit& h : hits) EXPECT_EQ(h.date, dates[h.bar]);
    }
  }
  // A crossing on a series of one bar gives nothing.
  std::vector<CalcHit> hits;
  EXPECT_EQ(ApplyLineOperator(CALC_OP_CROSS_UP, main.data(), {other.data()}, {}, dates.data(), 1, true, hits), 0);
}

// A trading signal counts entries and exits; a bar with both gives two hits.
TEST(CalcConditions, ATradingSignalHitsOnEntriesAndExits) {
  const std::vector<double> enter = {0, 1, X, 1};
  const std::vector<double> exit = {1, 0, 0, 1};
  const std::vector<int> dates = {1, 2, 3, 4};
  std::vector<CalcHit> hits;
  EXPECT_EQ(ApplyLineOperator(CALC_OP_TRADING_SIGNAL, enter.data(), {exit.data()}, {}, dates.data(), 4, true, hits), 4);
  EXPECT_EQ(BarsOf(hits), (std::vector<int>{0, 1, 3, 3}));
}

// A field's value compares as the text a person would read, "%.3f".
TEST(CalcConditions, AFieldValueComparesAsItsThreeDecimalText) {
  struct Case {
    BYTE op;
    double value;
    const char *first, *second;
    bool holds;
  } cases[] = {
      {CALC_OP_GREATER, 10.0006, "10", "", true},      {CALC_OP_EQUAL, 10.0004, "10", "", true},
      {CALC_OP_EQUAL, 10.0006, "10", "", false},       {CALC_OP_BETWEEN, 5, "8", "2", true},
      {CALC_OP_LESS, -2147483648.0, "0", "", false},  {CALC_OP_CROSS_UP, 5, "1", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TestFieldValue(c.op, c.value, c.first, c.second), c.holds) << c.value;
}

TEST(CalcConditions, AWindowOfDaysLooksBackFromTheFirstGroupsDate) {
  struct Case {
    int lower, upper, first, hit;
    bool match;
  } cases[] = {
      {0, 0, 20240301, 20240301, true},  {0, 0, 20240301, 20240229, false},
      {1, 3, 20240301, 20240229, true},  {1, 3, 20240301, 20240227, true},   // across a leap day
      {1, 3, 20240301, 20240226, false}, {1, 3, 20240301, 20240301, false},
      {0, 40, 20240105, 20231201, true}, {0, 30, 20240105, 20231201, false},  // across a year
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowMatch(c.lower, c.upper, {c.first, 0}, {c.hit, 0}), c.match) << c.first << " " << c.hit;
  EXPECT_TRUE(WindowMatch(0, 0, {20240301, 0}, kWildcardHit));
}

// Combining the items of a group: "all" keeps the dates every item holds (a wildcard holds on any),
// "any" keeps every hit with its duplicates; dated hits outside the task's range go.
TEST(CalcConditions, AGroupCombinesItsItemsAllOrAny) {
  CalcGroup group;
  group.items.resize(3);
  group.items[2].kind = CALC_KIND_FIELD;
  auto hits = [] {
    return std::vector<std::vector<CalcHit>>{{{20240102, 0}, {20240103, 1}, {20240104, 2}},
                                             {{20240103, 1}, {20240104, 2}},
                                             {kWildcardHit}};
  };
  struct Case {
    bool all;
    int start, end;
    std::vector<int> dates;
  } cases[] = {
      {true, 0, 0, {20240104, 20240103}},
      {true, 20240104, 20240110, {20240104}},
      {false, 0, 0, {-1, 20240104, 20240103, 20240104, 20240103, 20240102}},
      {false, 20240103, 20240103, {-1, 20240103, 20240103}},
  };
  for (const Case& c : cases) {
    group.all = c.all;
    auto items = hits();
    std::vector<CalcHit> results;
    CombineGroup(group, items, c.start, c.end, results);
    std::vector<int> dates;
    for (const CalcHit& h : results) dates.push_back(h.date);
    EXPECT_EQ(dates, c.dates) << c.all << " " << c.start;
    for (const auto& item : items) EXPECT_TRUE(item.empty());
  }
  // An item without hits leaves an all-group without results.
  group.all = true;
  auto items = hits();
  items[1].clear();
  std::vector<CalcHit> results;
  CombineGroup(group, items, 0, 0, results);
  EXPECT_TRUE(results.empty());
}
