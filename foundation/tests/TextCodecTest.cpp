/*
 * Covers the letter coding of bytes, hex text and the small string helpers for splitting, trimming
 * and padding. Encoded text is checked against fixed letters and also by decoding it back, so
 * writer and reader are held to the same form. Decoder buffers are filled with a known byte first,
 * which shows exactly how far each call wrote.
 */
#include "foundation/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The length is passed on so that zero bytes inside the text survive; HexTextToBytes can return
// them.
std::string Str(const CString& s) { return std::string((LPCSTR)s, s.GetLength()); }

TEST(TextEncodeHexLetters, EveryByteComesBackAndNoZeroAppears) {
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = (unsigned char)i;
  CString text = TextEncodeHexLetters(all, 256);
  ASSERT_EQ(text.GetLength(), 512);
  EXPECT_EQ(Str(text).find('\0'), std::string::npos);
  // The extra byte is for the terminator, which the decoder writes after the 256 bytes its
  // capacity allows.
  unsigned char back[257];
  TextDecodeHexLetters(text, text.GetLength(), back, 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(back[i], i) << i;
  EXPECT_EQ(back[256], 0);
}

// The low nibble comes first, and a byte is split as a signed char: 0x81 is -127, whose remainder
// by 16 is -15 and quotient -7, so 'A' - 15 gives '2' and 'A' - 7 gives ':'.
TEST(TextEncodeHexLetters, WritesSignedNibblesForHighBytes) {
  struct Case {
    unsigned char byte;
    char first, second;
  } cases[] = {{'a', 'B', 'G'}, {0x80, 'A', '9'}, {0x81, '2', ':'}, {0xEF, '@', '@'},
               {0xF0, 'A', '@'}, {0xFE, '?', 'A'}, {0xFF, '@', 'A'}, {0x00, 'A', 'A'}};
  for (const Case& c : cases) {
    CString t = TextEncodeHexLetters(&c.byte, 1);
    EXPECT_EQ(Str(t), std::string({c.first, c.second})) << (int)c.byte;
  }
  EXPECT_EQ(Str(TextEncodeHexLetters("abc", 3)), "BGCGDG");
  EXPECT_TRUE(TextEncodeHexLetters("abc", 0).IsEmpty());
}

TEST(TextDecodeHexLetters, ReadsThePlainNibbleFormToo) {
  BYTE out[4] = {9, 9, 9, 9};
  TextDecodeHexLetters("BI", 2, out, 1);  // the other writer's form of 0x81
  EXPECT_EQ(out[0], 0x81);
  EXPECT_EQ(out[1], 0);
}

TEST(TextDecodeHexLetters, StopsAtCapacityOrAZeroLetter) {
  BYTE out[8];
  std::fill(out, out + 8, 0xEE);
  // Capacity counts decoded bytes without the terminator, so 2 writes three bytes and leaves
  // out[3] alone.
  TextDecodeHexLetters("BGCGDG", 6, out, 2);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 'b');
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0xEE);

  std::fill(out, out + 8, 0xEE);
  const char withZero[] = {'B', 'G', 0, 'G', 'D', 'G'};
  TextDecodeHexLetters(withZero, 6, out, 6);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0xEE);

  std::fill(out, out + 8, 0xEE);
  const char odd[] = {'B', 'G', 'C'};  // unterminated, odd length: the last letter pairs with 0
  TextDecodeHexLetters(odd, 3, out, 4);
  EXPECT_EQ(out[0], 'a');
  // The absent letter counts as 0 - 'A' = -65, and 16 * -65 together with the first letter's own
  // -65 comes to -1105, which is -0x51 in a byte.
  EXPECT_EQ(out[1], (BYTE)('C' - 0x51));
  EXPECT_EQ(out[2], 0);

  std::fill(out, out + 8, 0xEE);
  TextDecodeHexLetters("BG", 2, out, 0);  // no room: nothing at all
  TextDecodeHexLetters(nullptr, 2, out, 4);
  EXPECT_EQ(out[0], 0xEE);
}

TEST(EncodeMarkedBlock, PrefixesTheFourMarkerBytes) {
  const unsigned char data[] = {1, 2};
  // Each "?A" is the byte 0xFE in the signed form: -2 gives '?' and 0 gives 'A'.
  EXPECT_EQ(Str(EncodeMarkedBlock(data, 2)), "?A?A?A?ABACA");
  EXPECT_EQ(Str(EncodeMarkedBlock(nullptr, 0)), "?A?A?A?A");
}

TEST(HexTextToBytes, PadsAnOddLengthAndReadsJunkAsZero) {
  // The padding zero goes at the end, so the lone 5 becomes 0x50, not 0x05. Here the high digit
  // comes first, unlike in the letter coding.
  EXPECT_EQ(Str(HexTextToBytes("4A5")), std::string("\x4A\x50", 2));
  EXPECT_EQ(Str(HexTextToBytes("zz")), std::string(1, '\0'));
  EXPECT_EQ(Str(HexTextToBytes("7C31")), "|1");
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(HexDigitValue('G'), 0);
}

TEST(Split, DelimitersDropEmptyPiecesSeparatorsKeepThem) {
  struct Case {
    const char* text;
    const char* sep;
    std::vector<std::string> byChars, byText;
  } cases[] = {
      {",a,,b,", ",", {"a", "b"}, {"", "a", "", "b", ""}},
      {"abc", ",", {"abc"}, {"abc"}},
      {"", ",", {}, {""}},
      {"a::b:c", "::", {"a", "b", "c"}, {"a", "b:c"}},
      {"x;;y", ";", {"x", "y"}, {"x", "", "y"}},
  };
  for (const Case& c : cases) {
    CStringArray out;
    // The leftover entry would raise the count if the splitter added to the array instead of
    // clearing it. The second splitter then starts from the first one's pieces, which tests it the
    // same way.
    out.Add("stale");
    ASSERT_EQ(SplitString(c.text, c.sep, out), (int)c.byChars.size()) << c.text;
    for (size_t i = 0; i < c.byChars.size(); ++i) EXPECT_EQ(Str(out[(int)i]), c.byChars[i]);
    ASSERT_EQ(SplitStringByText(c.text, c.sep, out), (int)c.byText.size()) << c.text;
    for (size_t i = 0; i < c.byText.size(); ++i) EXPECT_EQ(Str(out[(int)i]), c.byText[i]);
  }
}

TEST(TrimNumberText, DropsTrailingZerosAndALeadingZero) {
  // Trailing zeros go only when there is a decimal point, so 100 stays whole. A zero written with
  // decimals shrinks to an empty string while plain 0 stays, so callers must be ready for empty
  // text.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"12.500", "12.5"}, {"3.000", "3"}, {"0.50", "0.5"}, {"0.0", ""},
               {"0.00", ""},       {"05", "5"},    {"10", "10"},    {"1200", "1200"},
               {"100", "100"},     {"0", "0"},     {"0.000000", ""}, {"5.000000", "5"},
               {"-1.250", "-1.25"}};
  for (const Case& c : cases) EXPECT_EQ(Str(TrimNumberText(c.in)), c.out) << c.in;
}

TEST(PadRight, FillsWithBlanksUpToTheLength) {
  EXPECT_EQ(Str(PadRight("ab", 5)), "ab   ");
  // The length is a minimum: longer text comes back uncut.
  EXPECT_EQ(Str(PadRight("abcdef", 3)), "abcdef");
}

}  // namespace
