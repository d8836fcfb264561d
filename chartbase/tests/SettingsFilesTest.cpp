/*
 * Checks the settings kept in ini-style files: window styles and their templates, key edits,
 * paired main and second files, the error dump and values addressed by string ids. Tests write a
 * file, go through CPublicData or the free functions, then look at both the object in memory and
 * the file. The two can differ on purpose, because the current style and the list of style names
 * are held in memory and not read again on each call.
 */
#include <random>

#include "SettingsFixture.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"

class SettingsFilesTest : public SettingsTest {
 protected:
  void WriteStyles(const std::string& text) { WriteFile("Setting/windowstyle.ini", text); }
  CString StylesPath() { return GetWindowStyleIniPath(); }
};

TEST_F(SettingsFilesTest, LoadingTheCurrentStyle) {
  CPublicData& s = Settings();
  EXPECT_FALSE(s.LoadCurrentStyle());  // no file: the style stays 0x80
  // A mask of -1 has all bits set, so the call returns the whole style value.
  EXPECT_EQ(s.TestStyleBits(-1), 0x80);

  WriteStyles("[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=5\r\n是否显示窗口tab=2\r\n[新风格]\r\n");
  EXPECT_TRUE(s.LoadCurrentStyle());
  EXPECT_EQ(s.TestStyleBits(-1), 5);
  EXPECT_STREQ(s.GetCurrentStyleName(), "经典");
  EXPECT_EQ(s.GetCurrentStyle().showTab, 2);

  // The same style again changes nothing, not even the tab flag.
  WriteProfileInt("经典", "是否显示窗口tab", 0, StylesPath());
  // The file now says 0 but memory keeps 2: loading stops once the style is found to be the
  // current one, so edits to its section are not picked up this way.
  EXPECT_FALSE(s.LoadCurrentStyle());
  EXPECT_EQ(s.GetCurrentStyle().showTab, 2);

  // A style without an id gets one written and is not switched to.
  WriteProfileStringValue("页面风格", "当前风格", "新风格", StylesPath());
  EXPECT_FALSE(s.LoadCurrentStyle());
  EXPECT_STREQ(s.GetCurrentStyleName(), "经典");
  // Starts at -1 so that the 0 checked below can only have come from the file.
  int id = -1;
  EXPECT_TRUE(ReadProfileInt("新风格", "风格ID", id, StylesPath()));
  EXPECT_EQ(id, 0);
}

TEST_F(SettingsFilesTest, ToggledTabFlagKeepsBitOne) {
  CPublicData& s = Settings();
  // The name is the ini section SetShowTab writes to, so it has to be set first.
  s.GetCurrentStyle().name = "经典";
  const struct {
    BYTE before;
    // -1 flips bit 0 and leaves bit 1 alone: 3 becomes 2, 2 becomes 3, 0 becomes 1. Another value,
    // such as 7, is stored as given.
    int value;
    BYTE after;
  } cases[] = {{3, -1, 2}, {2, -1, 3}, {0, -1, 1}, {1, 7, 7}};
  for (const auto& c : cases) {
    s.GetCurrentStyle().showTab = c.before;
    s.GetCurrentStyle().SetShowTab(c.value);
    EXPECT_EQ(s.GetCurrentStyle().showTab, c.after) << (int)c.before;
    EXPECT_EQ(ReadProfileIntDefault("经典", "是否显示窗口tab", -1, StylesPath()), c.after);
  }
}

TEST_F(SettingsFilesTest, TemplateNames) {
  CPublicData& s = Settings();
  CString color = "x", font = "x", hotKey = "x";
  EXPECT_FALSE(s.ReadStyleTemplates(color, font, hotKey));  // no current style: untouched
  EXPECT_STREQ(color, "x");
  s.GetCurrentStyle().name = "经典";
  s.WriteStyleTemplates("蓝色", "", "快捷");
  // FALSE means that not all three names were found, yet those present are filled in. The empty
  // font name was not stored.
  EXPECT_FALSE(s.ReadStyleTemplates(color, font, hotKey));
  EXPECT_STREQ(color, "蓝色");
  EXPECT_STREQ(hotKey, "快捷");
  // Empty arguments leave the stored names alone, so this adds the font and keeps 蓝色 and 快捷, which
  // completes the set.
  s.WriteStyleTemplates("", "大字", "");
  EXPECT_TRUE(s.ReadStyleTemplates(color, font, hotKey));
  EXPECT_STREQ(font, "大字");
  EXPECT_STREQ(color, "蓝色");
}

// The template lists are the section names of their files; a missing file is made empty.
TEST_F(SettingsFilesTest, TemplateListsAreTheSectionsOfTheirFiles) {
  WriteFile("Setting/ColorTempl.cfg", "[黑底]\r\na=1\r\n[白底]\r\n");
  WriteFile("Setting/TableColGroup.cfg", "[五列]\r\n0=10058\r\n");
  CStringArray names;
  // The old entry must be gone afterwards, as the list is replaced and not extended.
  names.Add("stale");
  ASSERT_EQ(GetTemplateNames(names, 1), 2);
  EXPECT_STREQ(names[0], "黑底");
  EXPECT_STREQ(names[1], "白底");
  EXPECT_EQ(GetTemplateNames(names, 4), 1);
  EXPECT_FALSE(Exists("Setting/FontTempl.cfg"));
  EXPECT_EQ(GetTemplateNames(names, 2), 0);
  EXPECT_TRUE(Exists("Setting/FontTempl.cfg"));
  EXPECT_EQ(names.GetSize(), 0);
  EXPECT_EQ(GetTemplateNames(names, 3), 0);
}

TEST_F(SettingsFilesTest, StyleNamesAreListedOnceThereAreAny) {
  WriteStyles("[页面风格]\r\n当前风格=A\r\n");
  CPublicData& s = Settings();
  // The section 页面风格 is not a style, so the list is empty, and an empty list is read again on the
  // next call. Once A and B are found the list is kept, and C goes unnoticed.
  EXPECT_EQ(s.GetStyleNames().GetSize(), 0);
  WriteStyles("[页面风格]\r\n[A]\r\n[B]\r\n");
  ASSERT_EQ(s.GetStyleNames().GetSize(), 2);
  EXPECT_STREQ(s.GetStyleNames()[1], "B");
  WriteStyles("[页面风格]\r\n[A]\r\n[B]\r\n[C]\r\n");
  EXPECT_EQ(s.GetStyleNames().GetSize(), 2);
}

TEST_F(SettingsFilesTest, KeyModes) {
  const CString file = GetSpecialPath(SF_SETTING) + "keys.ini";
  EXPECT_TRUE(WriteIniKeyModes("k", "S", file, INI_KEY_ADD_EMPTY, nullptr, nullptr));
  WriteProfileStringValue("T", "k", "v", file);
  WriteProfileStringValue("U", "other", "v", file);
  // A null section means every section that has the key, and K matches k regardless of case. T
  // loses its value v, and reading the empty value afterwards gives the default.
  EXPECT_TRUE(WriteIniKeyModes("K", nullptr, file, INI_KEY_RENAME, "n", nullptr));
  CStringArray keys;
  ReadProfileSectionKeys("S", keys, file);
  ASSERT_EQ(keys.GetSize(), 1);
  EXPECT_STREQ(keys[0], "n");
  ReadProfileSectionKeys("T", keys, file);
  ASSERT_EQ(keys.GetSize(), 1);  // renamed in both sections, with an empty value
  EXPECT_STREQ(keys[0], "n");
  EXPECT_STREQ(ReadProfileStringCopy("T", "n", "?", file), "?");
  EXPECT_TRUE(WriteIniKeyModes("n", nullptr, file, INI_KEY_DELETE_ALL_SECTIONS, nullptr, nullptr));
  EXPECT_STREQ(ReadProfileStringCopy("S", "n", "?", file), "?");
  EXPECT_STREQ(ReadProfileStringCopy("U", "other", "?", file), "v");
}

TEST_F(SettingsFilesTest, MainAndSecondFiles) {
  const CString a = Win("Setting\\a.ini").c_str(), b = Win("Setting\\b.ini").c_str(), none = Win("none.ini").c_str();
  WriteFile("Setting/a.ini", "[S]\r\nk=A\r\nonly=1\r\n");
  WriteFile("Setting/b.ini", "[S]\r\nk=B\r\nempty=\r\n");
  CString text;
  EXPECT_TRUE(ReadIniString("S", "k", text, a, b));
  // The second file wins where both have the key; the first serves only what the second lacks.
  EXPECT_STREQ(text, "B");
  EXPECT_TRUE(ReadIniString("S", "only", text, a, b));
  EXPECT_STREQ(text, "1");
  CStringArray names;
  EXPECT_TRUE(ReadIniNames("S", names, a, b));
  // Two names from each file, with k listed twice because repeats are not merged.
  EXPECT_EQ(names.GetSize(), 4);
  // Neither file exists, so the write fails and creates nothing. In the next call the second file
  // exists and takes the value.
  EXPECT_FALSE(WriteIniString("S", "k", "C", none, Win("none2.ini").c_str()));
  EXPECT_FALSE(Exists("none.ini"));
  EXPECT_TRUE(WriteIniString("S", "k", "C", none, b));
  EXPECT_STREQ(ReadProfileStringCopy("S", "k", "", b), "C");
  WriteFile("Setting/Merowlind.ini", "[L]\r\nlist=1;2;x;\r\n");
  CUIntArray values;
  EXPECT_TRUE(ReadIniIntList("L", "list", values));
  // The text x becomes 0 and keeps its place, and the closing semicolon adds no fourth value.
  ASSERT_EQ(values.GetSize(), 3);
  EXPECT_EQ(values[2], 0u);
}

TEST_F(SettingsFilesTest, ReadersTakeDamagedFilesWithoutHarm) {
  std::mt19937 random(14);
  for (int round = 0; round < 40; round++) {
    std::string bytes(random() % 300, '\0');
    for (char& c : bytes) c = (char)(random() % 256);
    // Every fourth round uses the first 0 to 19 bytes of a valid start instead, which can end
    // inside a section name or a two-byte character.
    if (round % 4 == 0) bytes = std::string("[页面风格]\r\n当前风格=经").substr(0, random() % 20);
    WriteStyles(bytes);
    // Drops the settings of the previous round, so the reference is fetched anew afterwards. The
    // rounds check no values; they pass when each reader returns.
    Reset();
    CPublicData& s = Settings();
    s.LoadCurrentStyle();
    CStringArray names;
    ReadIniNames(nullptr, names, StylesPath(), "");
    ReadIniNames("页面风格", names, StylesPath(), "");
    CString text;
    ReadIniString("页面风格", "当前风格", text, StylesPath(), "");
  }
}

TEST_F(SettingsFilesTest, DumpEntriesAreAppendedWithTheirStamp) {
  WriteErrorDat("abc", 3);
  // A length of 0 writes no entry at all, not even a stamp, which is why the size below counts two
  // entries: 2 * 18 + 5 = 41.
  WriteErrorDat("x", 0);
  WriteErrorDat("de", 2);
  const std::string dump = ReadFile("error.dat");
  ASSERT_EQ(dump.size(), 2 * (14 + 4) + 5u);  // "***DDhhmmss***", the bytes, "\\r\\n" as text
  EXPECT_EQ(dump.substr(0, 3), "***");
  EXPECT_EQ(dump.substr(14, 7), "abc\\r\\n");
  EXPECT_EQ(dump.substr(dump.size() - 6), "de\\r\\n");
}

TEST_F(SettingsFilesTest, ProfileValuesByStringIds) {
  // Without an application object the result is 0, not the default of 20 passed in.
  EXPECT_EQ(GetProfileIntByResIds(IDS_PROFILE_SYSTEM, IDS_PROFILE_GRID_ROW_HEIGHT, 20), 0);  // no application
  CWinApp app("Merowlind");
  GetSpecialPath(SF_SETTING);
  // MFC releases this string with free when the application object goes away, so the old one is
  // freed here and the new one must come from _strdup.
  free((void*)app.m_pszProfileName);
  app.m_pszProfileName = _strdup(GetProfileIniPath());
  // The application exists now but the key does not, so the default comes back.
  EXPECT_EQ(GetProfileIntByResIds(IDS_PROFILE_SYSTEM, IDS_PROFILE_GRID_ROW_HEIGHT, 20), 20);
  EXPECT_TRUE(WriteProfileIntByResIds(IDS_PROFILE_SYSTEM, IDS_PROFILE_FONT_ADD_SIZE, 4));
  EXPECT_EQ(ReadProfileIntDefault("system", "Font_Add_Size", 0, GetProfileIniPath()), 4);
  EXPECT_TRUE(WriteProfileStringByResId(IDS_PROFILE_SYSTEM, "DefBigCode", "399001"));
  EXPECT_STREQ(GetProfileStringByResIds(IDS_PROFILE_SYSTEM, IDS_PROFILE_DEFBIGCODE, "1A0001"), "399001");
  // An unknown section id gives an empty string, not the default.
  EXPECT_STREQ(GetProfileStringByResIds(12345, IDS_PROFILE_DEFBIGCODE, "1A0001"), "");
}
