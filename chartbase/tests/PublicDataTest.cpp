/*
 * Checks the settings object: its built-in colours, fonts, options, switch bits and font zoom are
 * compared with fixed expectations. Tests of the built-in values take the object from
 * BuiltSettings(), change it and look items up again by id, key or index. The zoom tests use
 * Settings() and reach the registry beside it through StoreZoomValue and ReadStoredZoom. The
 * object writes its zoom when it is destroyed, so order matters there: Reset() comes before a
 * value is planted, and again before the stored value is read back.
 */
#include <cstring>

#include "SettingsFixture.h"
#include "mfc/GdiObject.h"

namespace {

const char kZoomKey[] = "Software\\Sorvane Corp\\Client Software\\kvt股票分析软件\\Font Settings";

// Takes type and size from the caller so that a test can plant values the settings object has to
// reject. RegCreateKeyEx opens the key if it is there and creates it otherwise. A failing
// ASSERT_EQ leaves only this helper, not the test that called it.
void StoreZoomValue(DWORD type, const void* bytes, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kZoomKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, "Font Zoom", 0, type, (const BYTE*)bytes, size);
  RegCloseKey(key);
}

// Returns true only for a four-byte REG_BINARY value. A missing key gives false as well, which the
// restart test uses to show that it starts from nothing. `size` goes in as the room in `zoom` and
// comes back as the stored length, so a longer value fails the query and a shorter one fails the
// last check.
bool ReadStoredZoom(float& zoom) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kZoomKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = sizeof(zoom);
  const LONG result = RegQueryValueEx(key, "Font Zoom", nullptr, &type, (LPBYTE)&zoom, &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_BINARY && size == 4;
}

}  // namespace

class PublicDataTest : public SettingsTest {};

TEST_F(PublicDataTest, BuiltInColoursAreFoundByIdOnlyWhenRegistered) {
  CPublicData& s = BuiltSettings();
  // Colours are COLORREF values, 0x00BBGGRR: 0x3C3CFF is red 255 with green and blue 60, and
  // 0x00FFFF is yellow.
  const struct {
    int id;
    bool found;
    COLORREF color;
    const char* name;
  } cases[] = {{9, true, 0x3C3CFF, "上涨"}, {4, true, 0x000000, "背景"}, {140, true, 0x00FFFF, "报表动态提示前景颜色"},
               {2, false, 0, nullptr},      {45, false, 0, nullptr},       {57, false, 0, nullptr},
               {8, false, 0, nullptr},      {141, false, 0, nullptr}};
  for (const auto& c : cases) {
    ColorSetting* item = s.GetColorItem(c.id);
    // Presence is asserted first, so the `continue` below passes over only the rows that expect
    // null.
    ASSERT_EQ(item != nullptr, c.found) << c.id;
    if (!item) continue;
    EXPECT_EQ(item->id, c.id);
    EXPECT_EQ(item->color, c.color) << c.id;
    EXPECT_STREQ(item->name, c.name);
  }
  // Background is not at index 4 of the registered list, yet found.
  EXPECT_NE(s.GetColorItems()->GetAt(4), s.GetColorItem(4));
  // Unregistered members still hold their values.
  ASSERT_NE(s.GetColorMember(54), nullptr);
  EXPECT_EQ(s.GetColorMember(54)->color, 0x6A240Au);
  EXPECT_EQ(s.GetColorItem(31)->penWidth, 2);
  EXPECT_EQ(s.GetColorItem(87)->penStyle, 2);
  EXPECT_EQ(s.GetColorItem(5)->penStyle, -1);
  // Item 4 is black, and only the three colour bytes are inverted: the top byte of the COLORREF
  // stays 0.
  EXPECT_EQ(s.GetColorItem(4)->GetInvertedColor(), 0xFFFFFFu);
}

TEST_F(PublicDataTest, IndicatorLineColoursAreIndexedFromItem97) {
  CPublicData& s = BuiltSettings();
  ASSERT_NE(s.GetOverlayColorItem(0), nullptr);
  EXPECT_EQ(s.GetOverlayColorItem(0)->id, 97);
  EXPECT_STREQ(s.GetOverlayColorItem(0)->name, "缺省指标线1");
  EXPECT_EQ(s.GetOverlayColorItem(2)->id, 99);
  EXPECT_EQ(s.GetOverlayColorItem(2)->color, 0xAE00AEu);
  // The index is added to 97, so 22 gives id 119, the last one. Index 23 and negative indexes give
  // null instead of a neighbouring colour.
  EXPECT_EQ(s.GetOverlayColorItem(22)->id, 119);
  EXPECT_EQ(s.GetOverlayColorItem(-1), nullptr);
  EXPECT_EQ(s.GetOverlayColorItem(23), nullptr);
  // Both lookups must return the same object, so a colour changed through one is seen through the
  // other.
  EXPECT_EQ(s.GetColorItem(99), s.GetOverlayColorItem(2));
}

TEST_F(PublicDataTest, FontItemsAndTheirFonts) {
  CPublicData& s = BuiltSettings();
  EXPECT_EQ(s.GetFontItem(2000), nullptr);
  EXPECT_EQ(s.GetFontItem(2024), nullptr);
  EXPECT_EQ(s.GetFontItem(-1), nullptr);
  EXPECT_EQ(s.GetFontItem(0), nullptr);
  // Id 2024 has no registered item, as checked above, yet its member exists; the two lookups must
  // stay different.
  ASSERT_NE(s.GetFontMember(2024), nullptr);
  CFontItem* report = s.GetFontItem(2007);
  ASSERT_NE(report, nullptr);
  EXPECT_STREQ(report->name, "报表动态文本");
  ASSERT_NE(report->font, nullptr);
  LOGFONT logFont = {};
  ASSERT_NE(report->font->GetLogFont(&logFont), 0);
  EXPECT_STREQ(logFont.lfFaceName, "System");
  // A negative lfHeight asks for a character height of 16 units instead of a cell height; weight
  // 700 is bold.
  EXPECT_EQ(logFont.lfHeight, -16);
  EXPECT_EQ(logFont.lfWeight, 700);
  EXPECT_EQ(s.m_reportTipFontItem, s.GetFontItem(2018));
  EXPECT_EQ(s.m_reportTipBackItem, s.GetColorItem(139));
}

TEST_F(PublicDataTest, OptionItemsByIdAndByKey) {
  CPublicData& s = BuiltSettings();
  ASSERT_NE(s.GetOptionItemAt(4019), nullptr);
  EXPECT_STREQ(s.GetOptionItemAt(4019)->name, "自动换页时间");
  EXPECT_STREQ(s.GetOptionItemAt(4019)->text, "1");
  // Ids have gaps: 4018 gives null although 4017 and 4019 exist.
  EXPECT_EQ(s.GetOptionItemAt(4018), nullptr);
  EXPECT_EQ(s.GetOptionItemAt(4051)->key, 0x6667);
  EXPECT_EQ(s.GetOptionItem(0x4000000), s.GetOptionItemAt(4017));
  ASSERT_NE(s.GetOptionItem(0x663A), nullptr);
  EXPECT_STREQ(s.GetOptionItem(0x663A)->name, "多日线天数");
  EXPECT_STREQ(s.GetOptionItem(0x6674)->text, "131194");
  EXPECT_EQ(s.GetOptionItems().GetSize(), 51);
  EXPECT_EQ(s.GetDefaultOptionItems().GetSize(), 51);
  // A second item under a key leaves the map with the first.
  COptionItem* first = s.GetOptionItem(0x663A);
  s.AddOptionItem(5000, "again", 0x663A, &s.GetOptionItems(), COptionItem::KIND_VALUE, "", nullptr);
  COptionMap map;
  COptionItem a, b;
  // The call returns the item the map holds afterwards. Getting `&a` back for `&b` tells the
  // caller that key 7 was already taken.
  EXPECT_EQ(AddOptionToMap(&map, 7, &a), &a);
  EXPECT_EQ(AddOptionToMap(&map, 7, &b), &a);
  EXPECT_EQ(s.GetOptionItem(0x663A), first);
}

TEST_F(PublicDataTest, SwitchBitsAreIndependentOfTheOptionTexts) {
  CPublicData& s = BuiltSettings();
  EXPECT_TRUE(s.TestSwitch(0x8));
  EXPECT_TRUE(s.TestSwitch(0x10));  // item 4001 says "0"
  EXPECT_FALSE(s.TestSwitch(0x1));
  // The mask checks only that these bits are on; further bits in the word do not fail the test.
  EXPECT_EQ(s.m_switches[0] & 0x615310FAu, 0x615310FAu);
  // Three kinds of state are changed here, a switch bit, a colour and an option text, and
  // RestoreDefaults has to undo them all. The items are looked up again afterwards, so the test
  // does not depend on old pointers staying valid.
  s.RemoveSwitches(0x10, 0);
  s.GetColorItem(9)->color = 0x123456;
  s.GetOptionItemAt(4024)->text = "99";
  s.RestoreDefaults();
  EXPECT_TRUE(s.TestSwitch(0x10));
  EXPECT_EQ(s.GetColorItem(9)->color, 0x3C3CFFu);
  EXPECT_STREQ(s.GetOptionItemAt(4024)->text, "10");
}

TEST_F(PublicDataTest, SetSwitchesReplacesBothWordsAndRestoreBringsThemBack) {
  CPublicData& s = BuiltSettings();
  s.SetSwitches(0x1, 0x2);
  EXPECT_TRUE(s.TestSwitch(0x1));
  // The words are replaced, not merged: 0x8 was on in the built-in settings and is gone because
  // the new first word is 0x1.
  EXPECT_FALSE(s.TestSwitch(0x8));
  EXPECT_TRUE(s.TestSwitch2(0x2));
  s.RestoreDefaults();
  EXPECT_FALSE(s.TestSwitch(0x1));
  EXPECT_TRUE(s.TestSwitch(0x8));
}

TEST(OptionItemTest, FirstCharEqualsWantsTwoNonEmptyTextsOfOneFirstByte) {
  // Only the first byte counts, so "10" matches "1", and two texts that start with the same
  // Chinese character match. An empty text on either side, or a null argument, gives FALSE.
  const struct {
    const char* value;
    const char* text;
    BOOL equal;
  } cases[] = {{"10", "1", TRUE}, {"10", "2", FALSE}, {"", "1", FALSE}, {"1", "", FALSE}, {"1", nullptr, FALSE},
               {"是", "是否", TRUE}};
  for (const auto& c : cases) {
    COptionItem item;
    item.text = c.value;
    // A null `char*` must not be streamed, so the message names it instead.
    EXPECT_EQ(item.FirstCharEquals(c.text), c.equal) << c.value << " / " << (c.text ? c.text : "(null)");
  }
}

TEST_F(PublicDataTest, TheOtherBuiltInValues) {
  CPublicData& s = BuiltSettings();
  EXPECT_STREQ(s.GetDefaultBlockName(), "自选板块");
  EXPECT_STREQ(s.GetDefBigCode(), "1A0001");
  ASSERT_NE(s.GetSoundFile(6), nullptr);
  EXPECT_STREQ(*s.GetSoundFile(6), "DragEnd.wav");
  EXPECT_NE(s.GetCursor(0), nullptr);
  EXPECT_EQ(s.GetCursor(3), nullptr);
  EXPECT_STREQ(GetInvalidValueText(), " －");
  // The result is the matching bits themselves, not a yes or no: of the low eight, only 0x80 is
  // set.
  EXPECT_EQ(s.TestStyleBits(0xFF), 0x80);
}

TEST_F(PublicDataTest, FontZoomIsReadOnlyWhenTheProgramCouldHaveWrittenIt) {
  // Named variables, because the table stores their addresses. 1.25 is accepted although stepping
  // stops at 1.2, so the range for reading is wider than the one for stepping. Zero, 1e30, a wrong
  // type and a wrong size all fall back to 1.0.
  const float quarter = 1.25f, zero = 0.0f, huge = 1e30f;
  const struct {
    DWORD type;
    const void* bytes;
    DWORD size;
    float zoom;
  } cases[] = {{REG_BINARY, &quarter, 4, 1.25f}, {REG_BINARY, &zero, 4, 1.0f}, {REG_BINARY, &huge, 4, 1.0f},
               {REG_DWORD, &quarter, 4, 1.0f},    {REG_BINARY, &quarter, 2, 1.0f}};
  for (const auto& c : cases) {
    Reset();  // the settings object writes its zoom when it goes
    StoreZoomValue(c.type, c.bytes, c.size);
    EXPECT_FLOAT_EQ(Settings().GetFontZoom(), c.zoom) << c.type << " " << c.size;
  }
}

TEST_F(PublicDataTest, FontZoomSurvivesARestartEvenWithoutTheKey) {
  float stored = 0;
  ASSERT_FALSE(ReadStoredZoom(stored));
  EXPECT_FLOAT_EQ(Settings().GetFontZoom(), 1.0f);
  EXPECT_TRUE(Settings().StepFontZoom(+1));
  // Destroying the object writes the zoom and creates the missing key; the next Settings() call
  // builds a new object that reads it.
  Reset();
  ASSERT_TRUE(ReadStoredZoom(stored));
  EXPECT_FLOAT_EQ(stored, 1.1f);
  EXPECT_FLOAT_EQ(Settings().GetFontZoom(), 1.1f);
}

TEST_F(PublicDataTest, FontZoomStepsBetween08And12) {
  CPublicData& s = Settings();
  // The result tells whether the zoom changed: at 1.0 a step of 0 does nothing, while below, at
  // 1.2, it returns true.
  EXPECT_FALSE(s.StepFontZoom(0));
  // Two steps reach 1.2; the other three must be refused without passing the limit.
  for (int i = 0; i < 5; i++) s.StepFontZoom(+1);
  EXPECT_FLOAT_EQ(s.GetFontZoom(), 1.2f);
  EXPECT_TRUE(s.IsFontZoomAtLimit(TRUE));
  EXPECT_FALSE(s.StepFontZoom(+1));
  EXPECT_TRUE(s.StepFontZoom(0));
  for (int i = 0; i < 5; i++) s.StepFontZoom(-1);
  EXPECT_FLOAT_EQ(s.GetFontZoom(), 0.8f);
  EXPECT_TRUE(s.IsFontZoomAtLimit(FALSE));
  EXPECT_FALSE(s.IsFontZoomAtLimit(TRUE));
}
