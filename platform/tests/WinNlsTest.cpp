/*
 * Checks the code page conversions, double-byte string walking, lstr helpers and wsprintf against
 * fixed inputs and exact results. The conversion tests call once with no buffer to get a size,
 * then with a buffer, then with input that must fail. Failure checks reset the last error first,
 * so a code left by an earlier call can't pass for the expected one. Many literals hold GBK bytes,
 * and the expected byte counts rest on that.
 */
#include "win32/ErrorApi.h"
#include "win32/WinNls.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(MultiByteToWideChar, SizesFollowTheApiRules) {
  const char* text = "中a";  // 3 bytes of GBK, 2 characters
  // A length of -1 counts the terminator, so two characters give 3; an explicit 3 converts just
  // those bytes and gives 2.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 3) << "with the terminator";
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 3, nullptr, 0), 2);

  WCHAR buf[8];
  // The filler exposes a missing terminator: the wstring comparison would run on into the #
  // characters.
  wmemset(buf, L'#', 8);
  EXPECT_EQ(MultiByteToWideChar(936, 0, text, -1, buf, 8), 3);
  EXPECT_EQ(std::wstring(buf), L"中a");

  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, buf, 2), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);

  struct Bad {
    const char* what;
    UINT cp;
    LPCSTR in;
    int inLen;
  } bad[] = {
      {"unknown code page", 1252, "a", -1},
      {"null input", CP_ACP, nullptr, -1},
      {"zero input length", CP_ACP, "a", 0},
  };
  for (const Bad& b : bad) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(b.cp, 0, b.in, b.inLen, buf, 8), 0) << b.what;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER) << b.what;
  }

  SetLastError(0);
  // 0x81 opens a two-byte character, but the given length ends there, so the strict flag has an
  // incomplete character to reject.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "a\x81", 2, buf, 8), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\x81", 2, buf, 8), 2) << "replaced without the flag";

  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xE4\xB8\xAD", 3, buf, 8), 1);
  EXPECT_EQ(buf[0], L'中');
}

TEST(WideCharToMultiByte, SizesDefaultCharsAndUtf8) {
  char out[16];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"中a", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"中a", -1, out, sizeof out, nullptr, nullptr), 4);
  EXPECT_STREQ(out, "中a");

  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"中a", -1, out, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);

  BOOL used = FALSE;
  const wchar_t noGbk[] = {L'x', (wchar_t)0x1F600, L'y', 0};
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, noGbk, -1, out, sizeof out, "*", &used), 4);
  EXPECT_STREQ(out, "x*y");
  EXPECT_TRUE(used);
  // used is still TRUE from the call above, so this shows that a clean conversion writes FALSE.
  WideCharToMultiByte(CP_ACP, 0, L"ok", -1, out, sizeof out, nullptr, &used);
  EXPECT_FALSE(used);

  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"中", 1, out, sizeof out, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(out, 3), "\xE4\xB8\xAD");
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"a", 1, out, sizeof out, nullptr, &used), 0)
      << "UTF-8 takes no default character";
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST(WinNls, WalksDoubleByteCharacters) {
  // Offsets: a at 0, 中 at 1, the 81 5C pair at 3, b at 5, terminator at 6. The literal is split so
  // that b isn't read as another hex digit.
  const char* s = "a中\x81\x5C" "b";
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
  EXPECT_TRUE(IsDBCSLeadByte(0xFE));
  EXPECT_FALSE(IsDBCSLeadByte(0x80));
  EXPECT_FALSE(IsDBCSLeadByte(0xFF));
  EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, 0xD6));
  EXPECT_EQ(CharNext(s), s + 1);
  EXPECT_EQ(CharNext(s + 1), s + 3);
  EXPECT_EQ(CharNext(s + 3), s + 5);
  EXPECT_EQ(CharNext(s + 6), s + 6) << "stays on the terminator";
  const char* lone = "\x81";
  EXPECT_EQ(CharNext(lone), lone + 1) << "a lead byte before the terminator is one byte";
  EXPECT_EQ(CharPrev(s, s + 5), s + 3) << "the 5C is a trail byte, not a character";
  EXPECT_EQ(CharPrev(s, s + 3), s + 1);
  EXPECT_EQ(CharPrev(s, s), s);
}

TEST(WinNls, LstrCallsAcceptNullAndCutSafely) {
  char buf[8];
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_EQ(lstrcpy(nullptr, "a"), nullptr);
  EXPECT_EQ(lstrcpyn(buf, "abcdefghij", sizeof buf), buf);
  EXPECT_STREQ(buf, "abcdefg");
  lstrcpyn(buf, "xy", 1);
  EXPECT_STREQ(buf, "");
  lstrcpy(buf, "ab");
  lstrcat(buf, "cd");
  EXPECT_STREQ(buf, "abcd");

  struct Case {
    const char* a;
    const char* b;
    int cmp;
    int cmpi;
  } cases[] = {
      {"abc", "ABC", -1, 0}, {"a", "B", -1, -1}, {"B", "a", 1, 1},
      {"abc", "abd", -1, -1}, {"", "", 0, 0},    {"Ab", "ab", 1, 0},
  };
  // Only the sign of a comparison result has a meaning, so it is reduced to -1, 0 or 1.
  auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(lstrcmp(c.a, c.b)), c.cmp) << c.a << " " << c.b;
    EXPECT_EQ(sign(lstrcmpi(c.a, c.b)), c.cmpi) << c.a << " " << c.b;
  }

  // The trail byte 0x61 equals an ASCII a; upper-casing it byte by byte would turn the pair into a
  // different character.
  char word[] = "ab" "\x81\x61" "c";
  CharUpper(word);
  EXPECT_STREQ(word, "AB" "\x81\x61" "C");
  EXPECT_EQ((char)(UINT_PTR)CharUpper((LPSTR)(UINT_PTR)'q'), 'Q');
}

TEST(WinNls, WsprintfHasNoFloatsAndStopsAt1024) {
  char buf[1100];
  EXPECT_EQ(wsprintf(buf, "%d-%s-%f-%d", 5, "x", 7), 7);
  EXPECT_STREQ(buf, "5-x-f-7") << "%f takes no argument";
  // 2000 characters exceed the limit, while the 1100-byte buffer still holds 1024 and a
  // terminator.
  std::string longText(2000, 'z');
  EXPECT_EQ(wsprintf(buf, "%s", longText.c_str()), 1024);
  EXPECT_EQ(strlen(buf), 1024u);
}

}  // namespace
