/*
 * Checks byte-string functions that must treat a lead byte and its trail byte as one character,
 * together with case-blind compares and number-to-text conversions. Most tests pass literals
 * through a cast to unsigned char and compare the returned pointers, as offsets into the input, or
 * the returned counts. The expected offsets hold when 中 is compiled to two bytes, as in GBK; a
 * three-byte UTF-8 form would shift them.
 */
#include "win32/Mbstring.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using U = const unsigned char*;
U u(const char* s) { return reinterpret_cast<U>(s); }
// Compares promise the sign of their result, not its size, so results are reduced to -1, 0 or 1
// before matching a table.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST(Mbstring, ComparesByCharacterAndFoldsOnlySingleByteLetters) {
  struct Case {
    const char* a;
    const char* b;
    int cmp, icmp;
  } cases[] = {
      {"abc", "ABC", 1, 0},
      {"\x81\x41", "\x81\x61", -1, -1},  // trail bytes 'A' / 'a' are not letters
      {"中", "a", 1, 1},
      {"ab", "abc", -1, -1},
      {"Zz", "zZ", -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(_mbscmp(u(c.a), u(c.b))), c.cmp) << c.a << " " << c.b;
    EXPECT_EQ(Sign(_mbsicmp(u(c.a), u(c.b))), c.icmp) << c.a << " " << c.b;
  }
  EXPECT_EQ(_mbsnbcmp(u("abcX"), u("abcY"), 3), 0);
  EXPECT_NE(_mbsnbicmp(u("ABCx"), u("abcY"), 4), 0);
  // Two characters are 中 and the letter, three bytes in all, so the differing digits lie outside
  // the count.
  EXPECT_EQ(_mbsnicmp(u("中A1"), u("中a2"), 2), 0) << "counts characters";
  EXPECT_EQ(_stricmp("Hello", "hELLO"), 0);
  EXPECT_LT(_strnicmp("abc", "ABD", 3), 0);
  EXPECT_EQ(_strnicmp("abc", "ABD", 2), 0);
}

// Codes kept in fixed fields carry no terminator: a byte-counted compare reads nothing past its count.
TEST(Mbstring, ByteCountedCompareStaysInsideUnterminatedFields) {
  struct Case {
    std::string a, b;
    size_t count;
    int cmp;
  } cases[] = {
      {"600000", "600000", 6, 0},
      {"600000", "600001", 6, -1},
      {"ABCDEF", "abcdeF", 6, 0},
      {"ab\xD6", "ab\xD6", 3, 0},  // lead byte last: its trail is outside the field
      {"ab\xD6", "ab\xD7", 3, -1},
  };
  for (const Case& c : cases) {
    // Exactly sized heap copies, so the sanitizer sees any read past the count.
    std::unique_ptr<unsigned char[]> a(new unsigned char[c.count]), b(new unsigned char[c.count]);
    // Copies exactly count bytes and no terminator, so the count is the one thing that can stop
    // the compare.
    memcpy(a.get(), c.a.data(), c.count);
    memcpy(b.get(), c.b.data(), c.count);
    EXPECT_EQ(Sign(_mbsnbicmp(a.get(), b.get(), c.count)), c.cmp) << c.a;
    EXPECT_EQ(Sign(_mbsnbcmp(a.get(), a.get(), c.count)), 0) << c.a;
  }
}

TEST(Mbstring, FindsOnCharacterBoundaries) {
  // Five bytes: a double-byte character at 0, a real backslash at 2, another double-byte character
  // at 3. Both trail bytes are also 0x5C, so a bytewise search would stop at 1 from the front and
  // at 4 from the back.
  const char* s = "\x81\x5C" "\\" "\x81\x5C";
  EXPECT_EQ((const char*)_mbschr(u(s), '\\'), s + 2);
  EXPECT_EQ((const char*)_mbsrchr(u(s), '\\'), s + 2);
  EXPECT_EQ((const char*)_mbschr(u(s), 0x815C), s) << "a double-byte character by value";
  EXPECT_EQ((const char*)_mbschr(u(s), 0), s + 5);
  // The literal is split because A is a hex digit and would otherwise join the \x41 escape.
  const char* t = "\x81\x41" "A";
  EXPECT_EQ((const char*)_mbsstr(u(t), u("A")), t + 2) << "the trail byte 'A' is no match";
  EXPECT_EQ(_mbsstr(u(t), u("\x41")), u(t) + 2);
  EXPECT_EQ(_mbsstr(u("abc"), u("x")), nullptr);
  const unsigned char shortText[] = {'a', 'b', 0};  // no bytes past its end to compare
  EXPECT_EQ(_mbsstr(shortText, u("abcdef")), nullptr);
  // Spans are measured in bytes: two characters of two bytes give 4.
  EXPECT_EQ(_mbsspn(u("中中a"), u("中")), 4u);
  EXPECT_EQ(_mbscspn(u("\x81\x5C" "\\"), u("\\")), 2u);
}

TEST(Mbstring, WalksAndCounts) {
  const char* s = "a中\x81";  // a lead byte cut off at the end counts as one character
  EXPECT_EQ(_mbslen(u(s)), 3u);
  EXPECT_EQ((const char*)_mbsinc(u(s + 1)), s + 3);
  EXPECT_EQ((const char*)_mbsdec(u(s), u(s + 3)), s + 1);
  EXPECT_EQ(_mbsdec(u(s), u(s)), nullptr);
  EXPECT_EQ((const char*)_mbsninc(u(s), 2), s + 3);
  // The two counters are inverses: the first 2 characters, a and 中, take 3 bytes, and the first 3
  // bytes hold 2 characters.
  EXPECT_EQ(_mbsnbcnt(u(s), 2), 3u);
  EXPECT_EQ(_mbsnccnt(u(s), 3), 2u);
  EXPECT_TRUE(_ismbblead(0xD6));
  EXPECT_FALSE(_ismbblead(0x5C));
  EXPECT_TRUE(_ismbstrail(u("中"), u("中") + 1));
  EXPECT_TRUE(_ismbslead(u("a中"), u("a中") + 1));
  EXPECT_FALSE(_ismbslead(u("a中"), u("a中")));
}

TEST(Mbstring, CopiesWithoutHalfCharacters) {
  unsigned char buf[8];
  // The filler shows which bytes a copy touched: with a count of 3, byte 2 becomes zero and byte 3
  // must still be '#'.
  memset(buf, '#', sizeof buf);
  _mbsnbcpy(buf, u("ab中"), 3);
  EXPECT_EQ(std::string((char*)buf, 4), std::string("ab\0#", 4)) << "half of 中 left out, padded";
  _mbsnbcpy(buf, u("ab中"), 4);
  EXPECT_EQ(std::string((char*)buf, 4), "ab中");

  unsigned char rev[] = "ab中c";
  EXPECT_STREQ((char*)_mbsrev(rev), "c中ba");
  unsigned char up[] = "a\x81\x61z";
  EXPECT_STREQ((char*)_mbsupr(up), "A\x81\x61Z");

  unsigned char tok[] = "a,中;b";
  std::string got;
  // The first call passes the buffer and later ones pass null to continue in it; the buffer must
  // be writable, since separators are overwritten with terminators.
  for (unsigned char* t = _mbstok(tok, u(",;")); t; t = _mbstok(nullptr, u(",;")))
    got += std::string((char*)t) + "|";
  EXPECT_EQ(got, "a|中|b|");
}

TEST(Mbstring, NumberConversions) {
  char buf[72];
  // Radix 10 writes a minus sign, while radix 16 shows the bits of -1: eight digits for an int,
  // sixteen for 64 bits. _gcvt keeps the bare point of "1." and rounds the exact tie 0.125 up to
  // 0.13.
  struct Case {
    // Owns a copy, because the rows share one buffer and the next conversion overwrites it.
    std::string got;
    const char* want;
  } cases[] = {
      {_itoa(-42, buf, 10), "-42"},
      {_itoa(-1, buf, 16), "ffffffff"},
      {_ltoa(255, buf, 2), "11111111"},
      {_ultoa(4294967295u, buf, 10), "4294967295"},
      {_i64toa(-9000000000LL, buf, 10), "-9000000000"},
      {_i64toa(-1, buf, 16), "ffffffffffffffff"},
      {_ui64toa(35, buf, 36), "z"},
      {_gcvt(1.0, 5, buf), "1."},
      {_gcvt(0.125, 2, buf), "0.13"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(_atoi64("  -12345678901x"), -12345678901LL);
  EXPECT_EQ(_atoi64("abc"), 0);
}

}  // namespace
