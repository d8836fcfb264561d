/*
 * Pins down the text and return values of a printf family that follows the Windows C runtime
 * rather than glibc. Most tests pass a format and its arguments to platform::Format and compare
 * the whole string; the last one calls the buffer functions to check counts and termination.
 * Tables hold a format, a value and the expected text, and failures name the format or index at
 * fault. Expected text counts bytes in a double-byte code page, so a Chinese character takes two.
 */
#include "win32/Printf.h"
#include "win32/Mbstring.h"

#include <climits>
#include <cmath>
#include <iterator>
#include <string>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

using platform::Format;

// Rounding works on the 17 significant decimal digits of the value: 1.005 is held as
// 1.0049999999999999 and gives 1.00, while 0.05 is 0.050000000000000003 and gives 0.1. Exponents
// have at least three digits. A minus sign is kept for -0.001 but not for -0.0.
TEST(Printf, FloatsRoundHalfAwayFromZeroOnSeventeenDigits) {
  struct Case {
    const char* format;
    double value;
    const char* want;
  } cases[] = {
      {"%.2f", 0.125, "0.13"},      // an exact tie: glibc would give 0.12
      {"%.2f", -0.125, "-0.13"},
      {"%.0f", 0.5, "1"},
      {"%.0f", 2.5, "3"},
      {"%.0f", 0.49, "0"},
      {"%.2f", 2.675, "2.67"},      // 2.67499999999999982: below the tie
      {"%.2f", 1.005, "1.00"},
      {"%.1f", 0.05, "0.1"},        // 0.05000000000000000277
      {"%.2f", 9.995, "9.99"},      // 9.99499999999999922
      {"%.2f", 99.995, "100.00"},   // 99.99500000000000455: carry into a new digit
      {"%.2f", -0.001, "-0.00"},
      {"%.2f", -0.0, "0.00"},
      {"%f", 1.0 / 3, "0.333333"},
      {"%.20f", 0.1, "0.10000000000000001000"},  // zeros past the 17th digit
      {"%.0f", 1e20, "100000000000000000000"},
      {"%8.3f", 3.14159, "   3.142"},
      {"%-8.1f|", 3.14159, "3.1     |"},
      {"%08.2f", -3.14159, "-0003.14"},
      {"%+.1f", 2.0, "+2.0"},
      {"%#.0f", 2.0, "2."},
      {"%e", 1234.5, "1.234500e+003"},
      {"%.2E", 0.000123456, "1.23E-004"},
      {"%e", 0.0, "0.000000e+000"},
      {"%g", 0.0001, "0.0001"},
      {"%g", 0.00001, "1e-005"},
      {"%g", 123456.0, "123456"},
      {"%g", 1234567.0, "1.23457e+006"},
      {"%g", 100.0, "100"},
      {"%.3g", 2.0, "2"},
      {"%#.3g", 2.0, "2.00"},
      {"%G", 1e-10, "1E-010"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.value), c.want) << c.format << " " << c.value;
}

TEST(Printf, InfinitiesAndNansPrintTheRuntimesMarkers) {
  const double inf = std::numeric_limits<double>::infinity();
  const double qnan = std::numeric_limits<double>::quiet_NaN();
  const double ind = -qnan;  // the indefinite NaN x86 arithmetic produces
  struct Case {
    const char* format;
    double value;
    const char* want;
  } cases[] = {
      {"%f", inf, "1.#INF00"},   {"%f", -inf, "-1.#INF00"}, {"%.2f", inf, "1.#J"},
      {"%.0f", inf, "1"},        {"%f", qnan, "1.#QNAN0"},   {"%f", ind, "-1.#IND00"},
      {"%g", inf, "1.#INF"},     {"%e", inf, "1.#INF00e+000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.value), c.want) << c.format;
}

// LONG has 32 bits on Windows, so %lx of -1 gives eight digits even where the compiler's own long
// is wider. %hd keeps the low 16 bits, which turns 65535 into -1.
TEST(Printf, IntegersTakeWindowsSizes) {
  EXPECT_EQ(Format("%ld|%lu|%lx", (LONG)-1, (ULONG)0xFFFFFFFFu, (LONG)-1), "-1|4294967295|ffffffff");
  EXPECT_EQ(Format("%I64d|%I64u|%I64X", (__int64)-9000000000LL, (UINT64)18446744073709551615ull,
                   (UINT64)0xABCDEF0123ull),
            "-9000000000|18446744073709551615|ABCDEF0123");
  EXPECT_EQ(Format("%lld|%I32d|%hd", -5LL, 7, 65535), "-5|7|-1");
  // Precision sets the least number of digits and width then pads the result: -7 under %5.3d
  // becomes -007 and gains one space.
  EXPECT_EQ(Format("%05d|%-5d|%+d|% d|%.3d|%5.3d", 42, 42, 42, 42, 7, -7),
            "00042|42   |+42| 42|007| -007");
  EXPECT_EQ(Format("%#x|%#o|%#x|%X", 255, 8, 0, 0xbeef), "0xff|010|0|BEEF");
  EXPECT_EQ(Format("%*d|%-*d|%.*d", 4, 1, 3, 2, 2, 3), "   1|2  |03");
  EXPECT_EQ(Format("%d", (int)0x80000000), "-2147483648");
  // Zero with a precision of zero prints no digits at all.
  EXPECT_EQ(Format("%.0d|", 0), "|");
}

TEST(Printf, TextConversions) {
  EXPECT_EQ(Format("[%s]", (const char*)nullptr), "[(null)]");
  // Precision counts bytes, so %.2s keeps exactly one double-byte character.
  EXPECT_EQ(Format("[%5s][%-5s][%.2s]", "ab", "ab", "中国"), "[   ab][ab   ][中]");
  EXPECT_EQ(Format("%c%c", 'o', 'k'), "ok");
  EXPECT_EQ(Format("%S|%ls|%lc", L"中文", L"x", (wint_t)L'国'), "中文|x|国");
  EXPECT_EQ(Format("100%%"), "100%");
  EXPECT_EQ(Format("%y"), "y") << "an unknown conversion prints its letter";
  int sink = 7;
  EXPECT_EQ(Format("ab%n", &sink), "ab");
  EXPECT_EQ(sink, 7) << "%n never writes";
}

// INT_MIN as a * width asks for left alignment at its absolute value, which an int cannot hold.
TEST(Printf, HugeWidthsAndPrecisionsNeitherOverflowNorAllocateWhatTheyName) {
  // Widths written past INT_MAX, or given as INT_MIN, neither overflow nor build gigabytes:
  // fields are cut at 64 KiB.
  const std::string cut[] = {
      Format("%99999999999999999999d", 5), Format("%2000000000d", 5),         Format("%*d", INT_MIN, 5),
      Format("%.99999999999999999999d", 5), Format("%.2000000000f", 1.5),     Format("%.*e", INT_MAX, 1.5),
      Format("%70000s", "abc"),
  };
  for (size_t i = 0; i < std::size(cut); ++i) {
    EXPECT_GE(cut[i].size(), 65536u) << i;
    // The allowance covers what surrounds the cut digits: %e adds "1." in front and "e+000"
    // behind, 7 characters.
    EXPECT_LE(cut[i].size(), 65536u + 8) << i;
  }
  EXPECT_EQ(Format("%.99999999999s", "abc"), "abc");  // a string precision only limits
  EXPECT_EQ(Format("%-3d|", 5), "5  |");
}

TEST(Printf, SnprintfReturnsAndTerminatesAsTheRuntime) {
  char buf[8];
  // The filler shows how far each call writes: with a count of 4, the fifth byte must still be x.
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(_snprintf(buf, sizeof buf, "%d", 123), 3);
  EXPECT_STREQ(buf, "123");
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(_snprintf(buf, 4, "%s", "abcd"), 4);
  EXPECT_EQ(std::string(buf, 5), "abcdx") << "an exact fit has no terminator";
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(_snprintf(buf, 4, "%s", "abcdef"), -1);
  EXPECT_EQ(std::string(buf, 5), "abcdx");
  // Counts the characters of "1.00" without needing a buffer.
  EXPECT_EQ(_scprintf("%.2f", 1.0), 4);
}

}  // namespace
