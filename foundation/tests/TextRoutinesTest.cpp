/*
 * Checks wildcard matching, digit grouping, copies into fixed-width fields, number reading and the
 * tokenizer. The copies run over a field filled with x, so a write past the given width or a
 * missing terminator shows up in the bytes that follow. Some checks build on one another: the
 * trimming calls change the same buffer in turn, and the tokenizer remembers its open walks
 * between calls.
 */
#include "foundation/TextRoutines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(WildcardCompare, StarsAndQuestionMarksOnEitherSide) {
  // Letter case is ignored, and a mismatch gives -1 or 1 by order, as a string comparison does.
  struct Case {
    const char* pattern;
    const char* text;
    int expected;
  } cases[] = {
      {"*.blk", "SECTOR.BLK", 0},   {"a?c", "abc", 0},       {"abc", "a?c", 0},
      {"ab*", "abxyz", 0},          {"*", "", 0},            {"abc", "abd", -1},
      {"abd", "abc", 1},            {"abc", "ab", 1},        {"ab", "abc", -1},
      {"a*c", "abbbc", 0},          {"a*c", "abbbd", 1},     {"600*", "600519", 0},
      {"a*b", "axbyb", -1},  // no backtracking: the first b is taken, "yb" is left over
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardCompare(c.pattern, c.text), c.expected) << c.pattern << " vs " << c.text;
  // Zero means a match here too, so the result must not be read as a boolean. An empty or null
  // list lets every name through.
  EXPECT_EQ(MatchAnyPattern("*.txt;*.blk", ';', "x.blk"), 0);
  EXPECT_NE(MatchAnyPattern("*.txt;*.dat", ';', "x.blk"), 0);
  EXPECT_EQ(MatchAnyPattern("", ';', "x.blk"), 0);
  EXPECT_EQ(MatchAnyPattern(nullptr, ';', "x.blk"), 0);
}

TEST(InsertThousandsSeparators, GroupsBothSidesOfThePoint) {
  // Digits before the point are grouped from the right and those after it from the left, hence
  // 123,4. The sign is not counted as a digit, so -100 gets no separator.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"1234567", "1,234,567"},
               {"-1234567.1234", "-1,234,567.123,4"},
               {"123", "123"},
               {"-100", "-100"},
               {"1000.5", "1,000.5"}};
  for (const Case& c : cases) {
    // The routine needs writable text with room to grow: the longest case here gains three
    // separators.
    char buf[64];
    std::strcpy(buf, c.in);
    EXPECT_STREQ(InsertThousandsSeparators(buf, ','), c.out);
  }
}

TEST(FixedWidthCopies, KeepWithinTheirFields) {
  char field[8];
  std::memset(field, 'x', sizeof field);
  PadCopy(field, "ab", 6);
  EXPECT_EQ(std::string(field, 8), "ab    xx");  // no terminator written

  std::memset(field, 'x', sizeof field);
  // A full field has no terminator in the padded form, so all 6 characters fit. The terminated
  // form gives up the last byte and returns 5.
  EXPECT_EQ(CopyZeroPadded(field, "abcdefghij", 6), 6);
  EXPECT_EQ(std::string(field, 8), "abcdefxx");
  std::memset(field, 'x', sizeof field);
  EXPECT_EQ(CopyZeroTerminated(field, "abcdefghij", 6), 5);
  EXPECT_EQ(std::string(field, 8), std::string("abcde\0xx", 8));  // the last byte stays the end
  EXPECT_EQ(CopyZeroTerminated(field, nullptr, 6), 0);
  EXPECT_EQ(std::string(field, 8), std::string("\0\0\0\0\0\0xx", 8));

  char out[16];
  EXPECT_STREQ(CopyTrimRight(out, "ab   cd", 5), "ab");

  std::memset(field, 'x', sizeof field);
  // A length of -1 measures the source up to its terminator, and the last argument chooses whether
  // trailing blanks and tabs are dropped.
  EXPECT_EQ(CopyField(field, 4, "abcdef", -1, FALSE), 4);
  EXPECT_EQ(std::string(field, 5), "abcdx");  // full field: no terminator
  EXPECT_EQ(CopyField(field, 8, "ab \t", -1, TRUE), 2);
  EXPECT_STREQ(field, "ab");

  EXPECT_EQ(BoundedStrLen("abcdef", 3), 3);
  EXPECT_EQ(BoundedStrLen("abc", -1), 3);

  char t[32] = "  a b  ";
  EXPECT_STREQ(TrimSpaces(t), "a b");
  std::strcpy(t, "\tx ");
  EXPECT_STREQ(TrimRightSpaces(t), "\tx");
  // Works on what the previous trim left in t, so the order of these lines matters; the text moves
  // up by one and needs a spare byte.
  EXPECT_STREQ(PrependChar(t, '-'), "-\tx");
}

TEST(TextNumbers, TakeAtMost31Characters) {
  EXPECT_DOUBLE_EQ(TextToDouble("   12.5xyz", -1), 12.5);
  // Leading blanks use up the given length, so the 2 is never reached.
  EXPECT_EQ(TextToLong("  42", 3), 4);  // only "  4" is taken
  std::string longText(40, '1');
  EXPECT_DOUBLE_EQ(TextToDouble(longText.c_str(), -1), std::atof(std::string(31, '1').c_str()));
}

TEST(NextToken, NestedLevelsResumeTheOuterWalk) {
  char outer[] = "a,b;c";
  char inner[] = "x y";
  // Passing text opens a new level, and passing null continues the innermost open one. A level
  // closes only when its walk returns null, so an inner walk must be run to its end before the
  // outer one can go on.
  EXPECT_STREQ(NextToken(outer, ",;"), "a");
  EXPECT_STREQ(NextToken(inner, " "), "x");
  EXPECT_STREQ(NextToken(nullptr, " "), "y");
  EXPECT_EQ(NextToken(nullptr, " "), nullptr);  // inner level closed
  EXPECT_STREQ(NextToken(nullptr, ",;"), "b");
  EXPECT_STREQ(NextToken(nullptr, ",;"), "c");
  EXPECT_EQ(NextToken(nullptr, ",;"), nullptr);
  EXPECT_EQ(NextToken(nullptr, ",;"), nullptr);  // nothing open
}

}  // namespace
