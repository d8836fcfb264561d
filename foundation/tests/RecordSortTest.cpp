/*
 * Checks sorting and searching of fixed-size records that are known only through a RecordSortDesc:
 * base address, record size, key offset, key kind and an inclusive first and last index. The key
 * comparison is tested alone, the binary search on a small integer array, and the four sorts
 * through one parameterised suite. That suite sorts Row arrays in place and then compares
 * neighbours, with the sign in SortCase turning the ascending check into a descending one.
 */
#include "foundation/RecordSort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

#pragma pack(push, 1)
// Packed to 6 + 4 + 8 = 18 bytes, which puts value at offset 6 and real at offset 10, so the
// numeric keys can lie at unaligned addresses.
struct Row {
  char name[6];
  int32_t value;
  double real;
};
#pragma pack(pop)

// The result points into rows, so it holds only while the vector's storage stays where it is.
RecordSortDesc Describe(std::vector<Row>& rows, SHORT offset, SHORT type) {
  return RecordSortDesc{(BYTE*)rows.data(), (SHORT)sizeof(Row), offset, type, 0,
                        (LONG)rows.size() - 1};
}

TEST(CompareRecordKeys, EachKindOrdersItsOwnWay) {
  struct Case {
    const char* what;
    std::vector<uint8_t> a, b;
    int type;
    int expected;
  };
  const uint8_t nanBits[4] = {0x00, 0x00, 0xC0, 0x7F};
  std::vector<uint8_t> nan(nanBits, nanBits + 4);
  auto f = [](float v) { std::vector<uint8_t> b(4); std::memcpy(b.data(), &v, 4); return b; };
  const Case cases[] = {
      {"text below", {'A', 'B', 'C', 0, 0, 0}, {'A', 'B', 'D', 0, 0, 0}, 6, -1},
      {"prefix text equals longer", {'A', 'B', 0, 0, 0, 0}, {'A', 'B', 'Z', 'Z', 0, 0}, 6, 0},
      {"high bytes unsigned", {0xB0, 0, 0}, {'A', 0, 0}, 3, 1},
      {"uint16 top above one", {0xFF, 0xFF}, {1, 0}, KEY_UINT16, 1},
      {"int16 top below one", {0xFF, 0xFF}, {1, 0}, KEY_INT16, -1},
      {"int32 signed", {0xFF, 0xFF, 0xFF, 0xFF}, {1, 0, 0, 0}, KEY_INT32, -1},
      {"uint32 unsigned", {0xFF, 0xFF, 0xFF, 0xFF}, {1, 0, 0, 0}, KEY_UINT32_B, 1},
      {"float", f(1.5f), f(-2.0f), KEY_FLOAT, 1},
      {"float nan is below", nan, f(0.0f), KEY_FLOAT, -1},
      {"nan against nan still below", nan, nan, KEY_FLOAT, -1},
      {"unknown kind equal", {1}, {2}, -9, 0},
      {"zero kind equal", {1}, {2}, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareRecordKeys(c.a.data(), c.b.data(), c.type), c.expected) << c.what;
}

TEST(SearchFixedRecords, BisectsInTheGivenDirection) {
  int32_t keys[] = {1, 5, 9};
  RecordSortDesc d{(BYTE*)keys, 4, 0, KEY_INT32, 0, 2};
  int32_t nine = 9, five = 5, four = 4;
  // The search starts at index 1, the 5. For 9, TRUE moves up and finds index 2, while FALSE moves
  // down to the 1 and runs out.
  EXPECT_EQ(SearchFixedRecords(&d, &nine, TRUE), 2);
  EXPECT_EQ(SearchFixedRecords(&d, &nine, FALSE), -1);  // walks the wrong way
  EXPECT_EQ(SearchFixedRecords(&d, &five, FALSE), 1);   // first middle
  EXPECT_EQ(SearchFixedRecords(&d, &four, TRUE), -1);
  EXPECT_EQ(SearchFixedRecords(nullptr, &five, TRUE), -1);
  EXPECT_EQ(SearchFixedRecords(&d, nullptr, TRUE), -1);
  d.nFirst = 3;
  EXPECT_EQ(SearchFixedRecords(&d, &five, TRUE), -1);
}

struct SortCase {
  const char* name;
  void (*sort)(RecordSortDesc*);
  // For 9 before 3 a descending case gives -1 * (9 - 3) = -6, which passes the <= 0 checks; an
  // ascending one gives 6 and fails.
  int sign;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SortCase.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class SortAll : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortAll, OrdersLargeArraysAndKeepsEveryRecord) {
  const SortCase& c = GetParam();
  std::mt19937 rng(7);
  for (int n : {2, 3, 11, 500, 10000}) {
    std::vector<Row> rows(n);
    long long sum = 0;
    for (int i = 0; i < n; ++i) {
      // The cast comes before the subtraction because rng() is unsigned and the values must go
      // down to -500. Only 1000 different values exist, so the 10000-row run has many equal keys.
      rows[i].value = (int32_t)(rng() % 1000) - 500;
      rows[i].real = rows[i].value * 0.5;
      std::snprintf(rows[i].name, sizeof rows[i].name, "%05d", (int)(rng() % 100000));
      sum += rows[i].value;
    }
    RecordSortDesc d = Describe(rows, offsetof(Row, value), KEY_INT32);
    c.sort(&d);
    long long after = 0;
    for (int i = 0; i < n; ++i) {
      after += rows[i].value;
      // The unary + hands over a copy, because the macro binds its arguments by reference and a
      // packed field may be misaligned.
      EXPECT_DOUBLE_EQ(+rows[i].real, rows[i].value * 0.5) << "records move whole";
      if (i) {
        ASSERT_LE(c.sign * (rows[i - 1].value - rows[i].value), 0) << c.name << " n=" << n;
      }
    }
    EXPECT_EQ(sum, after);
  }
}

TEST_P(SortAll, SortsOnlyTheGivenRange) {
  const SortCase& c = GetParam();
  std::vector<Row> rows(6);
  // Indices 1 to 4 hold 3, 2, 1, 0. An ascending sort that ran over the edges would move the 9 or
  // the -5, as both stand on the wrong side for that order.
  int32_t values[] = {9, 3, 2, 1, 0, -5};
  for (int i = 0; i < 6; ++i) rows[i].value = values[i];
  RecordSortDesc d = Describe(rows, offsetof(Row, value), KEY_INT32);
  d.nFirst = 1;
  d.nLast = 4;
  c.sort(&d);
  EXPECT_EQ(+rows[0].value, 9);
  EXPECT_EQ(+rows[5].value, -5);
  for (int i = 2; i <= 4; ++i) EXPECT_LE(c.sign * (rows[i - 1].value - rows[i].value), 0);
  // A one-record range and a zero record size leave everything as it is.
  std::vector<Row> copy = rows;
  d.nFirst = d.nLast = 2;
  c.sort(&d);
  d = Describe(rows, offsetof(Row, value), KEY_INT32);
  d.nRecSize = 0;
  c.sort(&d);
  EXPECT_EQ(0, std::memcmp(copy.data(), rows.data(), rows.size() * sizeof(Row)));
}

TEST_P(SortAll, SortsTextAndDoubleKeys) {
  const SortCase& c = GetParam();
  std::vector<Row> rows(40);
  for (int i = 0; i < 40; ++i) {
    // 17 and 13 share no factor with 40, so both keys run through 40 different values; the zero
    // padding makes text order match number order.
    std::snprintf(rows[i].name, sizeof rows[i].name, "%04d", (i * 17) % 40);
    rows[i].real = ((i * 13) % 40) / 4.0;
  }
  RecordSortDesc d = Describe(rows, offsetof(Row, name), 6);
  c.sort(&d);
  for (int i = 1; i < 40; ++i) EXPECT_LE(c.sign * std::strcmp(rows[i - 1].name, rows[i].name), 0);
  d = Describe(rows, offsetof(Row, real), KEY_DOUBLE);
  c.sort(&d);
  for (int i = 1; i < 40; ++i) EXPECT_LE(c.sign * (rows[i - 1].real - rows[i].real), 0);
}

TEST_P(SortAll, EqualAndPresortedRunsStayFast) {
  const SortCase& c = GetParam();
  for (int pattern = 0; pattern < 3; ++pattern) {
    // Equal, rising and falling keys are where a plain quicksort can turn quadratic and recurse
    // deeply. No time is measured, so such a sort would show up only as a long run or an exhausted
    // stack.
    std::vector<Row> rows(20000);
    for (int i = 0; i < 20000; ++i)
      rows[i].value = pattern == 0 ? 7 : (pattern == 1 ? i : 20000 - i);
    RecordSortDesc d = Describe(rows, offsetof(Row, value), KEY_INT32);
    c.sort(&d);
    for (int i = 1; i < 20000; ++i) {
      ASSERT_LE(c.sign * (rows[i - 1].value - rows[i].value), 0) << c.name << " pattern " << pattern;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sorts, SortAll,
                         ::testing::Values(SortCase{"asc", SortFixedRecords, 1},
                                           SortCase{"desc", SortFixedRecordsDesc, -1},
                                           SortCase{"rec", SortFixedRecordsRec, 1},
                                           SortCase{"recdesc", SortFixedRecordsRecDesc, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
