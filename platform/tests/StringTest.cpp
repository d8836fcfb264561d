/*
 * Checks CString and the LoadString function against expected bytes, mostly through small tables
 * of cases. The Chinese literals must be GBK in the built program (中 is D6 D0), and lengths and
 * positions count bytes, not characters. Many cases put a backslash or a letter in the trail byte
 * of a double-byte character, where a plain byte search would wrongly match it. Results pass
 * through S before they are compared. The later tests turn to buffer ownership: shared copies,
 * direct writes, locked buffers and copies made on several threads.
 */
#include "mfc/String.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// "\x81\x5C" and "\x81\x41" are double-byte characters whose trail bytes are '\\' and 'A'.
#define TRAIL_BACKSLASH "\x81\x5C"
#define TRAIL_A "\x81\x41"

// Copies by the reported length, not up to the first terminator, so a wrong GetLength fails the
// comparison as well as wrong text.
std::string S(const CString& s) { return std::string(s.GetString(), s.GetLength()); }

// A negative start becomes 0 without shortening the count, so Mid(-2, 3) gives "abc" and not "a".
// Left counts bytes: three bytes of 中国 are all of 中 and the lead byte B9 of 国.
TEST(CString, PiecesAreClampedToTheText) {
  const CString s("abcdef");
  struct Case {
    const char* what;
    CString got;
    const char* want;
  } cases[] = {
      {"Mid inside", s.Mid(1, 3), "bcd"},
      {"Mid past end", s.Mid(4, 10), "ef"},
      {"Mid start past end", s.Mid(9, 2), ""},
      {"Mid negative start", s.Mid(-2, 3), "abc"},
      {"Mid negative count", s.Mid(2, -1), ""},
      {"Mid to end", s.Mid(3), "def"},
      {"Mid to end from past end", s.Mid(7), ""},
      {"Left more than all", s.Left(99), "abcdef"},
      {"Left negative", s.Left(-1), ""},
      {"Right two", s.Right(2), "ef"},
      {"Right more than all", s.Right(99), "abcdef"},
      {"Right negative", s.Right(-3), ""},
      {"Left cuts a double-byte character", CString("中国").Left(3), "\xD6\xD0\xB9"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(c.got), c.want) << c.what;
}

// A match counts only where a character begins, so the search has to walk from lead byte to lead
// byte.
TEST(CString, SearchesStepOverDoubleByteCharacters) {
  const CString path("C:\\" TRAIL_BACKSLASH "x\\y");  // C : \ 81 5C x \ y
  EXPECT_EQ(path.Find('\\'), 2);
  EXPECT_EQ(path.Find('\\', 3), 6) << "the trail byte at 4 is not a backslash";
  EXPECT_EQ(path.ReverseFind('\\'), 6);
  EXPECT_EQ(CString(TRAIL_BACKSLASH).ReverseFind('\\'), -1);
  EXPECT_EQ(CString(TRAIL_BACKSLASH).Find('\\'), -1);
  // The bytes are 81 5C 61 62. They contain "\ab" from index 1, but that is the middle of a
  // character, so nothing is found; on the next line a real backslash at 3 does match.
  EXPECT_EQ(CString(TRAIL_BACKSLASH "ab").Find("\\ab"), -1);
  EXPECT_EQ(CString("x" TRAIL_BACKSLASH "\\ab").Find("\\ab"), 3);
  EXPECT_EQ(CString(TRAIL_BACKSLASH "|a").FindOneOf("|\\"), 2);
  EXPECT_EQ(CString("中国人").Find("国"), 2);
  EXPECT_EQ(CString("abcabc").Find("bc", 2), 4);
  // An empty search text matches at the start position as long as that lies within the text, the
  // end included. A start beyond the end finds nothing, and a negative one counts as 0.
  EXPECT_EQ(CString("abc").Find("", 3), 3);
  EXPECT_EQ(CString("abc").Find("c", 4), -1);
  EXPECT_EQ(CString("abc").Find('c', -5), 2);
}

// Matching runs left to right without overlap, and inserted text is not searched again: "xxx" has
// one "xx" and becomes "yx", while replacing a with aa in "aXa" ends after two replacements. An
// empty search text replaces nothing.
TEST(CString, ReplaceAndRemoveLeaveTrailBytesAlone) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    int count;
    const char* want;
  } cases[] = {
      {"a\\b\\c", "\\", "/", 2, "a/b/c"},
      {TRAIL_BACKSLASH "\\", "\\", "/", 1, TRAIL_BACKSLASH "/"},
      {"xxx", "xx", "y", 1, "yx"},
      {"abc", "", "y", 0, "abc"},
      {"abab", "ab", "", 2, ""},
      {"中国中国", "国", "华", 2, "中华中华"},
      {"aXa", "a", "aa", 2, "aaXaa"},
  };
  for (const Case& c : cases) {
    CString s(c.text);
    EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
    EXPECT_EQ(S(s), c.want) << c.text;
  }

  // The bytes are 81 5C 5C 81 5C, and only the middle 5C is a backslash of its own.
  CString chars(TRAIL_BACKSLASH "\\" TRAIL_BACKSLASH);
  EXPECT_EQ(chars.Replace('\\', '/'), 1);
  EXPECT_EQ(S(chars), TRAIL_BACKSLASH "/" TRAIL_BACKSLASH);

  CString removed("\\" TRAIL_BACKSLASH "a\\");
  EXPECT_EQ(removed.Remove('\\'), 2);
  EXPECT_EQ(S(removed), TRAIL_BACKSLASH "a");
}

TEST(CString, CaseFoldsSingleByteLettersOnly) {
  // The "\x81" and "a" stay separate literals because a hex escape takes every hex digit that
  // follows, so "\x81a" would be read as one number.
  CString upper("ab" TRAIL_A "c" "\x81" "a");
  upper.MakeUpper();
  EXPECT_EQ(S(upper), "AB" TRAIL_A "C" "\x81" "a") << "the trail byte 'a' of 81 61 stays";
  CString lower("AB" TRAIL_A "C");
  lower.MakeLower();
  EXPECT_EQ(S(lower), "ab" TRAIL_A "c");

  EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
  EXPECT_NE(CString(TRAIL_A).CompareNoCase("\x81" "a"), 0) << "trail bytes are not letters";
  // Only folding makes this hold: by plain bytes 'a' (61) is greater than 'B' (42).
  EXPECT_LT(CString("a").CompareNoCase("B"), 0);
  // The lead byte D6 would be negative as a signed char and sort before 'a'.
  EXPECT_GT(CString("中").Compare("a"), 0) << "bytes compare unsigned";
  EXPECT_LT(CString("ABC").Compare("abc"), 0);
}

// Reversing single bytes would put each trail byte in front of its lead byte, so the characters
// move as pairs.
TEST(CString, ReverseKeepsDoubleByteCharactersWhole) {
  CString s("ab中国");
  s.MakeReverse();
  EXPECT_EQ(S(s), "国中ba");
}

// A string argument is a set of characters in any order, so "+-" also strips "-+". An empty set
// strips nothing; it does not fall back to whitespace. Set members can be double-byte, as the
// full-width space shows.
TEST(CString, TrimsWhitespaceCharactersAndSets) {
  struct Case {
    const char* what;
    CString got;
    const char* want;
  } cases[] = {
      {"both", CString(" \t a b \r\n").Trim(), "a b"},
      {"left", CString("  a ").TrimLeft(), "a "},
      {"right", CString("  a ").TrimRight(), "  a"},
      {"char", CString("xxaxx").Trim('x'), "a"},
      {"set", CString("-+a+-").Trim("+-"), "a"},
      {"right set", CString("0.500").TrimRight("0"), "0.5"},
      {"double-byte set member", CString("　a　").Trim("　"), "a"},
      {"trail byte is not the char", CString(TRAIL_BACKSLASH).TrimRight('\\'), TRAIL_BACKSLASH},
      {"all blank", CString("   ").Trim(), ""},
      {"empty set", CString(" a ").Trim(""), " a "},
  };
  for (const Case& c : cases) EXPECT_EQ(S(c.got), c.want) << c.what;
}

TEST(CString, SpansAndTokens) {
  EXPECT_EQ(S(CString("123abc").SpanIncluding("0123456789")), "123");
  EXPECT_EQ(S(CString("abc,def").SpanExcluding(",;")), "abc");

  const CString line(",,a,b;;c,");
  std::vector<std::string> tokens;
  int pos = 0;
  // The position is tested after each call because it becomes -1 only when no token was found; "c"
  // is therefore still stored. Leading, repeated and trailing separators yield no empty tokens.
  for (CString t = line.Tokenize(",;", pos); pos != -1; t = line.Tokenize(",;", pos))
    tokens.push_back(S(t));
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));

  pos = 0;
  // With no separators the whole rest of the text is one token.
  EXPECT_EQ(S(CString("abc").Tokenize("", pos)), "abc");
  pos = 3;
  EXPECT_TRUE(CString("abc").Tokenize(",", pos).IsEmpty());
  EXPECT_EQ(pos, -1);
}

// Each operation returns the new length, also when it changes nothing. Positions outside the text
// move to the nearest end for Insert, while Delete past the end removes nothing.
TEST(CString, InsertAndDeleteClampPositions) {
  struct Case {
    const char* what;
    int (*op)(CString&);
    int length;
    const char* want;
  } cases[] = {
      {"insert middle", [](CString& s) { return s.Insert(1, "XY"); }, 5, "aXYbc"},
      {"insert negative", [](CString& s) { return s.Insert(-4, 'X'); }, 4, "Xabc"},
      {"insert past end", [](CString& s) { return s.Insert(10, "Z"); }, 4, "abcZ"},
      {"delete one", [](CString& s) { return s.Delete(1); }, 2, "ac"},
      {"delete too many", [](CString& s) { return s.Delete(1, 99); }, 1, "a"},
      {"delete past end", [](CString& s) { return s.Delete(5, 1); }, 3, "abc"},
      {"delete negative count", [](CString& s) { return s.Delete(0, -2); }, 3, "abc"},
  };
  for (const Case& c : cases) {
    CString s("abc");
    EXPECT_EQ(c.op(s), c.length) << c.what;
    EXPECT_EQ(S(s), c.want) << c.what;
  }
}

TEST(CString, CopiesShareUntilOneWrites) {
  CString a("shared text");
  CString b = a;
  // Equal pointers prove that the copy shares one buffer. The SetAt below must then give b its own
  // buffer before writing, or a would change too.
  EXPECT_EQ(a.GetString(), b.GetString());
  b.SetAt(0, 'S');
  EXPECT_EQ(S(a), "shared text");
  EXPECT_EQ(S(b), "Shared text");
  CString c = a;
  c += "!";
  EXPECT_EQ(S(a), "shared text");
  a = a.Mid(7);  // assigning a piece of itself
  EXPECT_EQ(S(a), "text");
  // The argument points into the buffer being changed, so Insert must not lose or overwrite that
  // text before it has copied it.
  a.Insert(0, a.GetString());  // inserting its own text
  EXPECT_EQ(S(a), "texttext");
}

TEST(CString, BuffersWrittenDirectly) {
  CString s("abc");
  CString copy = s;
  // The copy shares the text at this point, so GetBuffer has to hand out a private buffer. The
  // size excludes the terminator: strcpy writes 10 characters and a zero.
  char* buf = s.GetBuffer(10);
  strcpy(buf, "0123456789");
  // Without an argument the length is measured up to the terminator; with one, as in
  // ReleaseBuffer(2) below, it is set to that number.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 10);
  EXPECT_EQ(S(copy), "abc") << "the copy kept its text";

  buf = s.GetBuffer(0);
  buf[4] = '\0';
  s.ReleaseBuffer();
  EXPECT_EQ(S(s), "0123");
  s.GetBuffer(20);
  s.ReleaseBuffer(2);
  EXPECT_EQ(S(s), "01");

  CString fixed;
  // The length is fixed at 3 by the call itself, so no ReleaseBuffer follows.
  memcpy(fixed.GetBufferSetLength(3), "xyz", 3);
  EXPECT_EQ(S(fixed), "xyz");

  // A buffer with no terminator in it is measured up to its allocation, not beyond.
  CString full;
  char* raw = full.GetBuffer(8);
  memset(raw, 'q', full.GetAllocLength());
  full.ReleaseBuffer();
  EXPECT_EQ(full.GetLength(), full.GetAllocLength());

  CString locked("lock");
  char* lb = locked.LockBuffer();
  // This copy must get its own buffer: the write through lb on the next line would otherwise show
  // up in it.
  CString whileLocked = locked;
  lb[0] = 'L';
  EXPECT_EQ(S(whileLocked), "lock") << "a locked buffer is never shared";
  locked.UnlockBuffer();
  EXPECT_EQ(S(locked), "Lock");

  CString held("held");
  char* hb = held.LockBuffer();
  // A locked string keeps its address, so hb stays valid across both assignments and sees the new
  // text.
  held = CString("new");
  EXPECT_EQ(hb, held.GetString()) << "assignment copies into the held buffer";
  held = held.Mid(1);
  EXPECT_EQ(hb, held.GetString());
  EXPECT_STREQ(hb, "ew");
  held.UnlockBuffer();

  CString spare("x");
  spare.Preallocate(100);
  EXPECT_GE(spare.GetAllocLength(), 100);
  spare.FreeExtra();
  EXPECT_EQ(S(spare), "x");
  EXPECT_LT(spare.GetAllocLength(), 100);
}

TEST(CString, ConcatenatesAndComparesInEveryCombination) {
  CString a("ab");
  EXPECT_EQ(S(a + "c"), "abc");
  EXPECT_EQ(S("c" + a), "cab");
  EXPECT_EQ(S(a + 'c'), "abc");
  EXPECT_EQ(S('c' + a), "cab");
  EXPECT_EQ(S(a + a), "abab");
  EXPECT_EQ(S(CString('-', 3)), "---");
  EXPECT_EQ(S(CString("abcdef", 2)), "ab");
  // The cast picks the narrow string constructor, and a null pointer gives an empty string.
  EXPECT_EQ(S(CString((const char*)nullptr)), "");
  EXPECT_EQ(S(CString(L"中a")), "中a");
  EXPECT_TRUE(a == "ab");
  EXPECT_TRUE("ab" == a);
  EXPECT_TRUE(a != CString("abc"));
  EXPECT_TRUE(a < "b");
  EXPECT_TRUE("b" > a);
  EXPECT_TRUE(a <= CString("ab"));
  EXPECT_TRUE(CString("c") == 'c');
  EXPECT_EQ(a[1], 'b');
  // Reading past the end yields a zero character here.
  EXPECT_EQ(a.GetAt(5), '\0');
}

TEST(CString, CopiesAcrossThreadsKeepTheCountRight) {
  const CString shared("text shared by every thread");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&shared] {
      for (int i = 0; i < 2000; ++i) {
        CString copy = shared;
        CString again(copy);
        if (i % 7 == 0) again += "x";
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(S(shared), "text shared by every thread");
}

TEST(CString, FormatsWithTheRuntimesRules) {
  CString s;
  // Builds the format "%.3f" used by the next call: %% gives a percent sign and %d the precision
  // 3.
  s.Format("%%.%df", 3);
  EXPECT_EQ(S(s), "%.3f");
  CString v;
  v.Format(s, 2.0005);
  EXPECT_EQ(S(v), "2.001") << "half away from zero on the decimal text";
  s.Format("%s=%I64d/%ld", "n", (__int64)-12345678901LL, (LONG)-5);
  EXPECT_EQ(S(s), "n=-12345678901/-5");
  // 0.25 lies exactly between 0.2 and 0.3 and goes up to 0.3, where rounding half to even would
  // give 0.2; the width 5 adds two spaces.
  s.AppendFormat("[%5.1f]", 0.25);
  EXPECT_EQ(S(s), "n=-12345678901/-5[  0.3]");
  s.Format("%s", s.GetString());  // formatting from its own text
  EXPECT_EQ(S(s), "n=-12345678901/-5[  0.3]");
}

TEST(CString, FormatMessageInsertsNumberedArguments) {
  CString t;
  t.FormatMessage("%2!d! then %1", "one", 42);
  EXPECT_EQ(S(t), "42 then one");
  // Arguments are picked by number, so the unused 0 must be passed to keep "b" third. %% is a
  // percent sign, %n a CR LF pair, and !5s! pads to five characters.
  t.FormatMessage("%1%%%1%n%3!5s!", "a", 0, "b");
  EXPECT_EQ(S(t), "a%a\r\n    b");
}

TEST(CString, LoadsFromTheStringTable) {
  static const platform::StringEntry table[] = {{101, "提示"}, {102, "abc中文"}};
  platform::RegisterStrings(table);
  CString s;
  EXPECT_TRUE(s.LoadString(101));
  EXPECT_EQ(S(s), "提示");
  EXPECT_FALSE(s.LoadString(999));
  EXPECT_EQ(S(s), "提示") << "a failed load leaves the text";
  // A pointer that holds only a small number is taken as a string ID, not as an address.
  EXPECT_EQ(S(CString((LPCSTR)(UINT_PTR)102)), "abc中文");

  char buf[6];
  // The text has 7 bytes. Size 6 leaves 5 beside the terminator, enough for "abc" and 中; size 5
  // leaves 4, which would split 中, so only 3 are copied.
  EXPECT_EQ(LoadString(nullptr, 102, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "abc中");
  EXPECT_EQ(LoadString(nullptr, 102, buf, 5), 3) << "never half a character";
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(LoadString(nullptr, 999, buf, sizeof buf), 0);
  EXPECT_EQ(LoadString(nullptr, 101, buf, 0), 0);
}

}  // namespace
