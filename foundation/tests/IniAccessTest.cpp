/*
 * Checks reading and writing of INI files through the profile helpers, and parsing of INI text
 * held in memory. The fixture tests work on one test.ini in a folder made fresh for each test:
 * they fill it through the write helpers or with raw bytes from WriteHostFile, then read it back
 * by the path in m_ini. The ParseIniText and IsCodeInHexList tests need no folder and hand over
 * their text or list directly. Outputs are often preloaded with a marker such as "stale", so that
 * a result shows whether the call wrote to them or left them alone.
 */
#include "foundation/IniAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ProgramFolderFixture.h"

namespace {

// Copying into a vector lets one EXPECT_EQ compare count, order and content together.
std::vector<std::string> Items(const CStringArray& a) {
  std::vector<std::string> v;
  for (int i = 0; i < a.GetSize(); ++i) v.push_back((LPCSTR)a[i]);
  return v;
}

class IniAccessTest : public ProgramFolderTest {
protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // This is only a path; test.ini does not exist until a test writes it, which the missing-file
    // test relies on.
    m_ini = Win("test.ini");
  }
  std::string m_ini;
};

// With no file the string and integer outputs keep their old content. A file that exists but lacks
// the key behaves differently: there the outputs are overwritten with an empty string or 0.
TEST_F(IniAccessTest, MissingFileLeavesOutputsAlone) {
  CString s = "keep";
  int n = 7;
  EXPECT_FALSE(ReadProfileString("a", "b", s, m_ini.c_str()));
  EXPECT_STREQ(s, "keep");
  EXPECT_FALSE(ReadProfileString("a", "b", s, nullptr));
  EXPECT_FALSE(ReadProfileInt("a", "b", n, m_ini.c_str()));
  EXPECT_EQ(n, 7);
  EXPECT_EQ(ReadProfileIntDefault("a", "b", 5, m_ini.c_str()), 5);
  EXPECT_STREQ(ReadProfileStringCopy("a", "b", "dflt", m_ini.c_str()), "dflt");
  CStringArray list;
  // Unlike the string and the integer, a list is emptied even when the call fails, so the stale
  // entry has to go.
  list.Add("stale");
  EXPECT_FALSE(ReadProfileSectionKeys(nullptr, list, m_ini.c_str()));
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_FALSE(WriteProfileStringValue("a", "b", "c", nullptr));
  EXPECT_FALSE(WriteProfileInt("a", "b", 1, nullptr));
}

TEST_F(IniAccessTest, AbsentKeysAndTheSentinel) {
  ASSERT_TRUE(WriteProfileStringValue("sec", "present", "12", m_ini.c_str()));
  // The marker for "absent" is stored as a real value here. Reading it back cannot be told from a
  // missing key: ReadProfileInt reports FALSE and ReadProfileIntDefault answers with the caller's
  // default, 3.
  ASSERT_TRUE(WriteProfileInt("sec", "sentinel", INI_INT_ABSENT, m_ini.c_str()));
  int n = 9;
  EXPECT_TRUE(ReadProfileInt("sec", "present", n, m_ini.c_str()));
  EXPECT_EQ(n, 12);
  EXPECT_FALSE(ReadProfileInt("sec", "sentinel", n, m_ini.c_str()));
  // n held 12 from the read before, so the failed read did write to it, and it wrote 0 rather than
  // the marker.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ReadProfileIntDefault("sec", "sentinel", 3, m_ini.c_str()), 3);
  EXPECT_EQ(ReadProfileIntDefault("sec", "none", 4, m_ini.c_str()), 4);
  CString s = "x";
  EXPECT_FALSE(ReadProfileString("sec", "none", s, m_ini.c_str()));
  EXPECT_TRUE(s.IsEmpty());
}

TEST_F(IniAccessTest, LongValuesComeBackWhole) {
  // The lengths lie on both sides of 255 and then far beyond it, to catch a read that stops at a
  // fixed buffer size. The last character differs from the rest, so a value that loses its tail
  // cannot pass.
  for (int len : {254, 255, 256, 300, 5000}) {
    std::string value(len, 'v');
    value[len - 1] = 'z';
    WriteProfileStringValue("long", "k", value.c_str(), m_ini.c_str());
    CString s;
    EXPECT_TRUE(ReadProfileString("long", "k", s, m_ini.c_str()));
    EXPECT_EQ(std::string((LPCSTR)s), value) << len;
  }
}

TEST_F(IniAccessTest, ListsSectionsKeysAndValuesInFileOrder) {
  // B stands before A, so a sorted list would fail. The empty value of y must still take a place
  // in the values list, or values and keys would no longer line up.
  WriteHostFile("test.ini", "[B]\r\nz=1\r\ny=\r\n[A]\r\nk=v\r\n[系统]\r\n选项=开\r\n");
  CStringArray out;
  EXPECT_TRUE(ReadProfileSectionKeys(nullptr, out, m_ini.c_str()));
  EXPECT_EQ(Items(out), (std::vector<std::string>{"B", "A", "系统"}));
  EXPECT_TRUE(ReadProfileSectionKeys("B", out, m_ini.c_str()));
  EXPECT_EQ(Items(out), (std::vector<std::string>{"z", "y"}));
  EXPECT_TRUE(ReadProfileSectionValues("B", out, m_ini.c_str()));
  EXPECT_EQ(Items(out), (std::vector<std::string>{"1", ""}));
  // A section missing from a readable file counts as success with an empty list; the two entries
  // from the call before are gone.
  EXPECT_TRUE(ReadProfileSectionKeys("absent", out, m_ini.c_str()));
  EXPECT_EQ(out.GetSize(), 0);
  EXPECT_STREQ(ReadProfileStringCopy("系统", "选项", "", m_ini.c_str()), "开");

  // A file without a single byte is reported as failure, just like a missing one.
  WriteHostFile("empty.ini", "");
  EXPECT_FALSE(ReadProfileSectionKeys(nullptr, out, Win("empty.ini").c_str()));
}

// A section read whole gives each key the value a look-up by its name gives: the first of keys
// that differ only in case, quotes taken off, a key without '=' empty.
TEST_F(IniAccessTest, SectionValuesAreTheValuesEachKeyLooksUp) {
  // Seven keys are listed, since ";c=4" is a comment. A=3 yields 1 because "a" came first, and b=5
  // yields "two words" from B. The a=9 in [T] must not leak into [S].
  WriteHostFile("test.ini",
                "[S]\r\n a = 1 \r\nB=\"two words\"\r\nA=3\r\nlone\r\n;c=4\r\nq='x'\r\n选项=开\r\nb=5\r\n"
                "[T]\r\na=9\r\n");
  CStringArray keys, values;
  ASSERT_TRUE(ReadProfileSectionKeys("S", keys, m_ini.c_str()));
  // The lower-case "s" finds [S]: section names ignore case here, whereas ParseIniText compares
  // them exactly.
  ASSERT_TRUE(ReadProfileSectionValues("s", values, m_ini.c_str()));
  EXPECT_EQ(Items(values), (std::vector<std::string>{"1", "two words", "1", "", "x", "开", "two words"}));
  // The loop below uses one index for both lists, so the test has to stop here if their sizes
  // differ.
  ASSERT_EQ(values.GetSize(), keys.GetSize());
  for (int i = 0; i < keys.GetSize(); ++i)
    EXPECT_STREQ(values[i], ReadProfileStringCopy("S", keys[i], "", m_ini.c_str())) << (LPCSTR)keys[i];
}

TEST_F(IniAccessTest, RenamesSectionsAndWritesIntegerLists) {
  WriteHostFile("test.ini", "[old]\r\na=1\r\nb=two\r\n");
  // The new name comes first and the old one second. The keys move along with the section, as the
  // look-up of b shows.
  EXPECT_TRUE(RenameProfileSection("new", "old", m_ini.c_str()));
  CStringArray out;
  ReadProfileSectionKeys(nullptr, out, m_ini.c_str());
  EXPECT_EQ(Items(out), (std::vector<std::string>{"new"}));
  EXPECT_STREQ(ReadProfileStringCopy("new", "b", "", m_ini.c_str()), "two");

  CUIntArray values;
  values.Add(3);
  values.Add(17);
  EXPECT_TRUE(WriteProfileIntList("l", "k", values, m_ini.c_str()));
  // A semicolon follows each number, the last one included, so 3 and 17 become "3;17;".
  EXPECT_STREQ(ReadProfileStringCopy("l", "k", "", m_ini.c_str()), "3;17;");
  EXPECT_FALSE(ReadProfileIntList("l", "k", values, m_ini.c_str()));
  EXPECT_EQ(values.GetSize(), 0);
}

TEST_F(IniAccessTest, BinaryRecordsRoundTripInTheSignedForm) {
  const BYTE rec[4] = {0x01, 0x81, 0xFE, 0x00};
  // Each byte takes two characters of text, so the 4 bytes are stored as 8 characters.
  ASSERT_TRUE(WriteProfileBinary("bin", "r", rec, 4, m_ini.c_str()));
  EXPECT_STREQ(ReadProfileStringCopy("bin", "r", "", m_ini.c_str()), "BA2:?AAA");
  BYTE back[6];
  // Filling with 0xEE first proves that the zeros behind the record are written by the read and
  // were not there before.
  std::memset(back, 0xEE, sizeof back);
  // The result 8 is the length of the stored text, not the 4 bytes decoded. The two bytes of the
  // buffer beyond the record are set to zero.
  EXPECT_EQ(ReadProfileBinary("bin", "r", back, 6, m_ini.c_str()), 8);
  EXPECT_EQ(0, std::memcmp(back, "\x01\x81\xFE\x00\x00\x00", 6));
  EXPECT_EQ(ReadProfileBinary("bin", "none", back, 6, m_ini.c_str()), 0);
  // An absent record clears the buffer too: back[1] held 0x81 after the read before.
  EXPECT_EQ(back[1], 0);
}

TEST(IsCodeInHexList, ReadsHexAndCutsTo16Bits) {
  CStringArray list;
  EXPECT_FALSE(IsCodeInHexList(list, 0x1A01));
  list.Add("zz");
  // 0x11A01 needs 17 bits; cut to 16 it is 0x1A01 and matches. The unreadable "zz" before it
  // neither matches nor ends the search.
  list.Add("11A01");
  EXPECT_TRUE(IsCodeInHexList(list, 0x1A01));
  list.RemoveAll();
  // A 0x prefix is accepted, and reading stops at the first character that is no hex digit, so
  // "xyz" does no harm.
  list.Add("0x1A01xyz");
  EXPECT_TRUE(IsCodeInHexList(list, 0x1A01));
  EXPECT_FALSE(IsCodeInHexList(list, 0x1A02));
}

// One row of the table below: the text to parse, what to look up in it, and the value and result
// expected; "what" labels a failure.
struct ParseCase {
  const char* what;
  const char* text;
  const char* section;
  const char* key;
  const char* value;
  BOOL result;
};

TEST(ParseIniText, FetchesOneValue) {
  const char* two = "[A]\r\nx=1\r\n[B]\r\nx=2\r\n";
  // Rows with FALSE expect an empty value. For "k=" followed by "k=7" the first line settles the
  // matter, so 7 is not returned. In the last row 0x81 opens a two-byte character that takes the
  // first "=" as its second byte; the key therefore runs on to the second "=", and the value is
  // "v".
  const ParseCase cases[] = {
      {"exact section", two, "B", "x", "2", TRUE},
      {"section names are case-sensitive", two, "b", "x", "", FALSE},
      {"value keeps everything after the first =", "[S]\n x = a=b ; d \n", "S", "x", "a=b ; d", TRUE},
      {"blank-led comment", "[S]\n   ;x=1\nx=2\n", "S", "x", "2", TRUE},
      {"dollar comment", "[S]\n$x=1\n", "S", "x", "", FALSE},
      {"header blanks trimmed", "[  S  ]\nx=3\n", "S", "x", "3", TRUE},
      {"header without bracket", "[S x\nk=4\n", "S x", "k", "4", TRUE},
      {"line starting with =", "[S]\n=5\nk=6\n", "S", "k", "6", TRUE},
      {"second block never read", "[A]\nk=1\n[B]\nj=0\n[A]\nk=2\n", "A", "k", "1", TRUE},
      {"CR alone ends lines", "[A]\rx=1\r[B]\rx=2\r", "B", "x", "2", TRUE},
      {"first occurrence decides, even empty", "[S]\nk=\nk=7\n", "S", "k", "", FALSE},
      {"keys before any header are not read", "k=1\n[S]\nj=2\n", "S", "k", "", FALSE},
      {"last line kept whole", "[S]\nk=last", "S", "k", "last", TRUE},
      {"a byte after a lead byte is no =", "[S]\n\x81=\xB0\xA1=v\n", "S", "\x81=\xB0\xA1", "v", TRUE},
  };
  for (const ParseCase& c : cases) {
    // The preset text shows that a failed look-up empties the value instead of leaving it.
    CString value = "stale";
    BOOL r = ParseIniText(c.section, c.key, &value, nullptr, c.text, (int)std::strlen(c.text));
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_STREQ(value, c.value) << c.what;
  }
}

TEST(ParseIniText, ListsNames) {
  const char* text = "; head\n[A]\nx=1\ny=2\n[B]\nx=3\n#[C]\n";
  CStringArray names;
  // Without a section the names listed are those of the sections; with a section and no key they
  // are its keys. "#[C]" is a comment, so C is not listed.
  EXPECT_TRUE(ParseIniText(nullptr, nullptr, nullptr, &names, text, (int)std::strlen(text)));
  EXPECT_EQ(Items(names), (std::vector<std::string>{"A", "B"}));
  // names still holds A and B here; the result x, y shows that the list is started afresh.
  EXPECT_TRUE(ParseIniText("A", nullptr, nullptr, &names, text, (int)std::strlen(text)));
  EXPECT_EQ(Items(names), (std::vector<std::string>{"x", "y"}));
  // With a list the last non-empty occurrence of the key wins.
  const char* dup = "[S]\nk=1\nk=\nk=3\n";
  CString value;
  EXPECT_TRUE(ParseIniText("S", "k", &value, &names, dup, (int)std::strlen(dup)));
  EXPECT_STREQ(value, "3");
  // A received block need not end with a zero: nothing past the length is read.
  std::vector<char> unterminated(dup, dup + std::strlen(dup));
  // The same text without a list gives 1 instead of 3, because the first occurrence then decides.
  EXPECT_TRUE(ParseIniText("S", "k", &value, nullptr, unterminated.data(), (int)unterminated.size()));
  EXPECT_STREQ(value, "1");
  // A null text with a positive length and a real text with length 0 are both refused.
  EXPECT_FALSE(ParseIniText("S", "k", &value, &names, nullptr, 5));
  EXPECT_FALSE(ParseIniText("S", "k", &value, &names, dup, 0));
}

}  // namespace
