// Listing the sections of an ini file and the entries of one section: file order, appending to
// what the arrays held, empty and missing files, long values cut.
#include "settings/IniSectionReaders.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/TempFolder.h"

namespace {

struct IniSectionReadersTest : ::testing::Test {
  platform::TempFolder folder;
  CString Path(const char* name) { return folder.Windows(name).c_str(); }
};

TEST_F(IniSectionReadersTest, SectionNamesComeInFileOrderAfterWhatTheArrayHeld) {
  folder.Write("a.ini", "[第二]\r\nk=1\r\n[first]\r\nx=2\r\n");
  CStringArray names;
  names.Add("x"), names.Add("y"), names.Add("z");
  EXPECT_EQ(ReadIniSectionNames(Path("a.ini"), names), 5);
  EXPECT_EQ(names[3], CString("第二"));
  EXPECT_EQ(names[4], CString("first"));
  // Not cleared: a second call lists them again.
  EXPECT_EQ(ReadIniSectionNames(Path("a.ini"), names), 7);
}

TEST_F(IniSectionReadersTest, EntriesWithAndWithoutValues) {
  std::string longValue(1500, 'v');
  folder.Write("b.ini", "[s]\r\nb=2\r\na=1\r\nlong=" + longValue + "\r\n[empty]\r\n[t]\r\nz=9\r\n");
  CStringArray keys, values;
  EXPECT_EQ(ReadIniSectionEntries(Path("b.ini"), "s", keys, &values), 3);
  ASSERT_EQ(values.GetSize(), 3);
  EXPECT_EQ(keys[0], CString("b"));
  EXPECT_EQ(values[1], CString("1"));
  EXPECT_EQ(values[2].GetLength(), 1023);
  CStringArray onlyKeys;
  onlyKeys.Add("kept");
  EXPECT_EQ(ReadIniSectionEntries(Path("b.ini"), "empty", onlyKeys, nullptr), 1);
  EXPECT_EQ(ReadIniSectionEntries(Path("b.ini"), "t", onlyKeys, nullptr), 2);
}

TEST_F(IniSectionReadersTest, EmptyOrMissingFilesGiveNothing) {
  folder.Write("empty.ini", "");
  CStringArray names, keys;
  names.Add("old");
  EXPECT_EQ(ReadIniSectionNames(Path("empty.ini"), names), 0);
  EXPECT_EQ(ReadIniSectionNames(Path("missing.ini"), names), 0);
  EXPECT_EQ(ReadIniSectionEntries(Path("missing.ini"), "s", keys, nullptr), 0);
  EXPECT_EQ(names.GetSize(), 1);
}

}  // namespace
