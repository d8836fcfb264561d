#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chartbase/KeptTexts.h"
#include "chartbase/NumberText.h"

namespace {

const char kMissing[] = " －";

struct DoubleCase {
  double value;
  int base, divisor;
  short decimals;
  BYTE flags;
  const char* text;
};

struct LongCase {
  int value, base, divisor;
  short decimals;
  BYTE flags;
  const char* text;
};

}  // namespace

TEST(NumberText, DoubleValuesWithSignDecimalsAndPercent) {
  const DoubleCase cases[] = {
      {12.5, 10, 1, 2, 0, "+12.50"},     {12.5, 10, 1, 2, NUMBER_NO_PLUS, " 12.50"},
      {7.5, 10, 1, 2, 0, "-7.50"},       {10, 10, 1, 2, 0, " 10.00"},
      {-3.2, 0, 1, 1, 0, "-3.2"},        {-3.2, 0, 1, 1, NUMBER_NO_MINUS, " 3.2"},
      {0.0, 0, 1, 2, 0, kMissing},       {0.0, 0, 1, 2, NUMBER_BLANK_ZERO, " "},
      {12345, 0, 1000, -5, 0, "+00012"}, {0.4, 0, 1, 0, 0, "+0"},
      {2.7, 0, 1, 0, 0, "+2"},           {5, 0, -1, 2, 0, kMissing},
      {1234, 0, 0, 1, NUMBER_PERCENT, "+1234.0%"},
      // A quotient beyond 32 bits saturates instead of wrapping.
      {1e12, 0, 1, 0, 0, "+2147483647"},
  };
  for (const auto& c : cases) {
    char out[32];
    memset(out, 'x', sizeof(out));
    FormatDoubleText(c.value, c.base, c.divisor, c.decimals, out, c.flags);
    EXPECT_STREQ(out, c.text) << c.value << " " << c.decimals;
  }
}

TEST(NumberText, LongValuesRoundWholeNumbersAndRefuseFractionsOfAUnit) {
  const LongCase cases[] = {
      {12340, 10000, 1000, 2, NUMBER_PERCENT, "+12.34%"},
      {500, 0, 1000, 0, 0, kMissing},
      {2700, 0, 1000, 0, 0, "+3"},
      {25, 0, 0, 0, 0, "+25"},
      {-2147483647 - 1, 0, 1, 0, 0, "-2147483648"},
      {0, 0, 1, 0, NUMBER_BLANK_ZERO, " "},
  };
  for (const auto& c : cases) {
    char out[32];
    FormatLongText(c.value, c.base, c.divisor, c.decimals, out, c.flags);
    EXPECT_STREQ(out, c.text) << c.value;
  }
  char out[32];
  FormatUnsignedText(4294967295u, 0, 1, 0, out);
  EXPECT_STREQ(out, "+2147483647");
  FormatUnsignedText(3000000000u, 0, 1000, 1, out);
  EXPECT_STREQ(out, "+3000000.0");
}

// Whole numbers over powers of ten, with the cut digits below, at and above one half (the half
// both ways of the double it makes and exactly), against printf's own rounding of the quotient.
TEST(NumberText, LongValuesOverPowersOfTenWriteWhatPrintfWrites) {
  std::vector<int> values = {1, 5, 15, 25, 35, 45, 125, 135, 7125, 7135, 7885, 7895, 10005, 99995, 99999, 100000,
                             2147483647, -2147483647 - 1, -7885, -125, 123456789, 500000, 1500000};
  unsigned seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int magnitude = (int)(seed >> 8) % (i % 3 == 0 ? 1000 : i % 3 == 1 ? 1000000 : 2000000000);
    values.push_back(i % 2 ? magnitude : -magnitude);
  }
  int checked = 0;
  for (int divisor : {1, 10, 100, 1000, 10000, 100000, 1000000}) {
    for (short decimals = 0; decimals <= 4; ++decimals)
      for (int value : values) {
        if (value == 0) continue;
        const long long magnitude = value < 0 ? -(long long)value : value;
        if (decimals == 0 && magnitude / divisor == 0) continue;  // the missing-value text
        char want[48], out[48];
        want[0] = value > 0 ? '+' : '-';
        snprintf(want + 1, sizeof want - 1, "%.*f", (int)decimals, (double)magnitude / divisor);
        FormatLongText(value, 0, divisor, decimals, out, (int)sizeof out, 0);
        ASSERT_STREQ(out, want) << value << " / " << divisor << " to " << decimals;
        ++checked;
      }
  }
  EXPECT_GT(checked, 50000);
}

// Percentages and ratios divide by a price, not a power of ten; doubles come as they are. Both
// against printf's own "%.*f" of the quotient, with quotients that are exact binary halves (ties
// go to the even digit), a hair either side of a half, and beyond what 52 bits hold.
TEST(NumberText, QuotientsByAnyDivisorWriteWhatPrintfWrites) {
  unsigned seed = 2024;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 4) % n;
  };
  for (int i = 0; i < 40000; ++i) {
    const int divisor = 1 + (int)next(i % 2 ? 20000 : 300);
    const int magnitude = (int)next(i % 3 ? 2000000 : 2000000000);
    const int value = i % 4 == 0 ? -magnitude : magnitude;
    const short decimals = (short)next(5);
    if (value == 0 || (decimals == 0 && magnitude / divisor == 0)) continue;
    char want[48], out[48];
    want[0] = value > 0 ? '+' : '-';
    snprintf(want + 1, sizeof want - 1, "%.*f", (int)decimals, (double)magnitude / divisor);
    FormatLongText(value, 0, divisor, decimals, out, (int)sizeof out, 0);
    ASSERT_STREQ(out, want) << value << " / " << divisor << " to " << decimals;
  }
  std::vector<double> doubles = {0.5,   1.5,  2.5,    0.125, 0.375, 0.625, 2.675, 1.005,    1e15 + 0.5, 4503599627370497.0,
                                 1e17,  1e300, 123.456, 0.045, 0.0049999999999999, 1.0 / 3, 2.0 / 3, 99.995, 999999.5, 1e-9};
  for (int i = 0; i < 20000; ++i) {
    const double halves = (double)next(1u << 20) / 8;  // exact in binary: many ties at two decimals
    doubles.push_back(i % 2 ? halves : halves * (1 + (double)next(1000) / 1e6));
  }
  for (double d : doubles)
    for (short decimals = 0; decimals <= 6; ++decimals) {
      char want[400], out[400];
      want[0] = '+';
      snprintf(want + 1, sizeof want - 1, "%.*f", (int)decimals, d);
      if (decimals == 0) snprintf(want + 1, sizeof want - 1, "%ld", (long)std::min(d, 2147483647.0));
      FormatDoubleText(d, 0, 1, decimals, out, (int)sizeof out, 0);
      ASSERT_STREQ(out, want) << d << " to " << decimals;
    }
}

// Divisors that are no power of ten, to six places: quotients that are exact ties at the places
// written (odd multiples of a half unit over powers of two and five), the ends of the int range,
// and divisors as large as a price may be, against printf's "%.*f" of the double quotient.
TEST(NumberText, QuotientsByOtherDivisorsRoundTiesAndExtremesAsPrintf) {
  const int divisors[] = {2, 3, 7, 8, 16, 40, 64, 125, 250, 625, 1024, 3125, 65536, 999983, 1 << 30, 2147483647};
  std::vector<int> values = {1, 3, 5, 7, 9, 11, 13, 15, 25, 75, 125, 375, 625, 1875, 3125, 9375, 15625,
                             999, 1001, 1999, 2001, 65535, 65537, 999982, 999984, 2147483647, -2147483647 - 1,
                             -5, -15, -125, -1073741824, 1073741825, 2147483646};
  for (int divisor : divisors)
    for (long long k : {1, 3, 5, 7, 9, 11})  // the tie of no decimals, where the divisor is even
      if (const long long tie = k * divisor / 2; tie <= INT_MAX) values.push_back((int)tie);
  for (int divisor : divisors)
    for (short decimals = 0; decimals <= 7; ++decimals)
      for (int value : values) {
        const long long magnitude = value < 0 ? -(long long)value : value;
        if (value == 0 || (decimals == 0 && magnitude / divisor == 0)) continue;  // the missing-value text
        char want[48], out[48];
        want[0] = value > 0 ? '+' : '-';
        snprintf(want + 1, sizeof want - 1, "%.*f", (int)decimals, (double)magnitude / divisor);
        FormatLongText(value, 0, divisor, decimals, out, (int)sizeof out, 0);
        ASSERT_STREQ(out, want) << value << " / " << divisor << " to " << decimals;
      }
}

TEST(NumberText, NeverWritesPastTheBuffer) {
  char out[8];
  out[7] = 'z';
  char guard = 'g';
  FormatDoubleText(123456789.0, 0, 1, 4, out, 6, 0);
  EXPECT_STREQ(out, "+1234");
  FormatLongText(1, 0, 1, -30, out, 8, NUMBER_PERCENT);
  EXPECT_EQ(strlen(out), 7u);
  FormatDoubleText(5.0, 0, 1, 200, out, 8, 0);
  EXPECT_EQ(strlen(out), 7u);
  FormatDoubleText(5.0, 0, 1, 2, out, 1, 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(guard, 'g');
}

TEST(NumberText, WeekdayCharacters) {
  EXPECT_STREQ(GetWeekdayText(1), "日");
  EXPECT_STREQ(GetWeekdayText(7), "六");
  EXPECT_STREQ(GetWeekdayText(0), "");
  EXPECT_STREQ(GetWeekdayText(8), "");
}

// Kept texts are the texts of their numbers and keys, however many numbers come and go; the few
// dozen a repaint draws again (a scale's rows, a title's values) are formatted once, not at every
// repaint.
TEST(KeptTexts, AreTheTextsOfTheirNumbersAndARepaintsNumbersAreFormattedOnce) {
  int formatted = 0;
  auto text = [&](double value, int decimals) {
    return KeptText(value, decimals, [&](CString& made) {
      ++formatted;
      made.Format("%.*f", decimals, value);
    });
  };
  // The text made afresh, as the formatter makes it.
  auto expected = [](double value, int decimals) {
    CString fresh;
    fresh.Format("%.*f", decimals, value);
    return std::string((LPCSTR)fresh);
  };
  // A repaint's numbers: a price scale's rows, a volume scale's, the title values.
  std::vector<std::pair<double, int>> numbers;
  for (int row = 0; row < 20; ++row) numbers.emplace_back(14.09 + row * 0.5225, 2);
  for (int row = 0; row < 6; ++row) numbers.emplace_back(120000.0 * row, 0);
  for (double v : {17.54, 17.45, 17.24, 16.79, 0.22, 0.19, 0.06}) numbers.emplace_back(v, 2);
  numbers.emplace_back(17.54, 3);  // the same number under another key is another text
  numbers.emplace_back(-0.0, 2);
  for (int repaint = 0; repaint < 3; ++repaint) {
    formatted = 0;
    for (const auto& [value, decimals] : numbers)
      EXPECT_EQ(std::string((LPCSTR)text(value, decimals)), expected(value, decimals)) << value << " " << decimals;
    if (repaint > 0) EXPECT_EQ(formatted, 0) << "repaint " << repaint;
  }
  // Thousands of numbers through the same places: each still gets its own text.
  for (int i = 0; i < 5000; ++i) {
    const double value = i * 0.37 - 300;
    ASSERT_EQ(std::string((LPCSTR)text(value, i % 4)), expected(value, i % 4)) << value;
  }
}
