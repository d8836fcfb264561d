/*
 * Runs a table of texts and limits through companions::ParseNumber, checking both the verdict and
 * that a refused text leaves the output as it was.
 */
#include "companions/QuoteServer/StationArgs.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
  const char* text;
  long low, high;
  bool ok;
  long value;
};

TEST(StationArgs, ANumberIsTakenOnlyWholeAndWithinItsRange) {
  const NumberCase cases[] = {
      {"8080", 0, 65535, true, 8080},
      {"0", 0, 1, true, 0},
      {"65535", 0, 65535, true, 65535},
      {"65536", 0, 65535, false, 0},
      {"-1", 0, 65535, false, 0},
      {"", 0, 65535, false, 0},
      {"12ab", 0, 65535, false, 0},
      {"99999999999999999999999", 0, 0x7FFFFFFF, false, 0},
  };
  for (const auto& c : cases) {
    // No row expects -7, so finding it afterwards proves that nothing was written.
    long out = -7;
    EXPECT_EQ(companions::ParseNumber(c.text, c.low, c.high, &out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.value : -7) << c.text;
  }
  long out = -7;
  EXPECT_FALSE(companions::ParseNumber(nullptr, 0, 1, &out));
}

}  // namespace
