// The template store: colour, switch and font sets written from a settings list and applied back,
// the font zoom on the way out and in, the profile's set in use, and what an empty list does.
#include "settings/TemplateStore.h"

#include <gtest/gtest.h>

#include <string>

#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"
#include "uikit/SettingsListBox.h"

namespace {

// Fixture shared by the store tests. The settings object comes from GetPublicData and outlives a
// single test, so SetUp and TearDown both put it back to its defaults. The list box supplies the
// lines a set is written from, while the temporary folder holds the files the tests read back.
struct TemplateStoreTest : ::testing::Test {
  platform::TempFolder folder;
  CWnd parent;
  CSettingsListBox list;
  CPublicData* settings = nullptr;

  void SetUp() override {
    // Every test gets a new temporary folder, so directories cached by an earlier test have to be
    // dropped before any path is built.
    ResetProgramDirCaches();
    settings = GetPublicData();
    if (settings->GetColorItems()->GetSize() == 0) settings->BuildDefaultItems();
    settings->RestoreDefaults();
    // The list is a child window, so its parent must exist first. ASSERT ends SetUp at once if
    // either window fails.
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300),
                                nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_NOTIFY,
                            CRect(0, 0, 300, 200), &parent, 1005));
  }
  void TearDown() override {
    settings->RestoreDefaults();
    // Restoring the defaults leaves the font zoom alone, so it needs its own call; otherwise a
    // zoom set in one test would scale the fonts of the next.
    settings->StepFontZoom(0);
    parent.DestroyWindow();
    platform::desktop::Pump();
  }
  // A line carries only kind, sub-kind and id, no value. SaveTemplate takes the values from the
  // settings object, so a test changes the items before it saves.
  void AddLine(BYTE kind, int id, BYTE subKind = 0) {
    SettingsListItem line;
    line.nKind = kind;
    line.nSubKind = subKind;
    line.nId = id;
    list.AppendSettingItem(&line);
  }
  // Options with a zero key are passed over because the caller uses the key as a bit mask, and an
  // empty mask could show nothing. Returns null when no switch qualifies.
  COptionItem* FirstSwitch() {
    CPtrArray& options = settings->GetOptionItems();
    for (INT_PTR i = 0; i < options.GetSize(); ++i) {
      auto* option = static_cast<COptionItem*>(options[i]);
      if (option->kind == COptionItem::KIND_SWITCH && option->key != 0) return option;
    }
    return nullptr;
  }
  // A missing key and an empty value both come back as "", which is how the tests see that an
  // entry is gone.
  std::string Value(const char* file, const char* section, const CString& key) {
    char value[512] = {};
    ::GetPrivateProfileString(section, key, "", value, sizeof value, folder.Windows(file).c_str());
    return value;
  }
};

TEST_F(TemplateStoreTest, AColourSetWrittenFromTheListRestoresEveryColour) {
  ColorSetting* rise = settings->GetColorItem(COLOR_ITEM_RISE);
  ColorSetting* fall = settings->GetColorItem(COLOR_ITEM_FALL);
  ASSERT_TRUE(rise && fall);
  rise->color = RGB(1, 2, 3);
  fall->color = RGB(200, 100, 50);
  fall->penStyle = 2, fall->penWidth = 3;
  AddLine(SLK_COLOR, COLOR_ITEM_RISE);
  AddLine(SLK_COLOR, COLOR_ITEM_FALL);
  AddLine(SLK_COLOR, 30000);  // no such item: skipped
  SaveTemplate("暗色", &list, TEMPLATE_COLORS);
  // "1;id;style;width;colour" under "name-id".
  CString key;
  key.Format("%s-%i", (LPCSTR)fall->name, (int)COLOR_ITEM_FALL);
  char expected[64];
  // RGB puts red in the lowest byte, so the last field here is 200 + 100*256 + 50*65536 = 3302600.
  snprintf(expected, sizeof expected, "1;%d;2;3;%u", (int)COLOR_ITEM_FALL, (unsigned)RGB(200, 100, 50));
  EXPECT_EQ(Value("Setting\\ColorTempl.cfg", "暗色", key), expected);
  // The set is the style's (and the profile's) colour set now.
  EXPECT_EQ(GetStyleTemplateName(TEMPLATE_COLORS), CString("暗色"));

  settings->RestoreDefaults();
  // Proves the defaults differ from the saved colour, so the match after applying can only come
  // from the set.
  EXPECT_NE(rise->color, RGB(1, 2, 3));
  EXPECT_EQ(ApplyColorFontTemplate("暗色", "", TEMPLATE_COLORS, nullptr), 0);
  EXPECT_EQ(rise->color, RGB(1, 2, 3));
  EXPECT_EQ(fall->color, RGB(200, 100, 50));
  EXPECT_EQ(fall->penStyle, 2);
  EXPECT_EQ(fall->penWidth, 3);
  // Saving again replaces the section: a line gone from the list is gone from the set.
  list.DeleteAllItems();
  AddLine(SLK_COLOR, COLOR_ITEM_RISE);
  SaveTemplate("暗色", &list, TEMPLATE_COLORS);
  EXPECT_EQ(Value("Setting\\ColorTempl.cfg", "暗色", key), "");
}

TEST_F(TemplateStoreTest, SwitchLinesKeepTheMaskAndWordAndApplyToTheFirstWordOnly) {
  COptionItem* option = FirstSwitch();
  ASSERT_NE(option, nullptr);
  const DWORD bit = (DWORD)option->key;
  // The bit is switched on before saving so that the masked value is not zero: for a key of 16 the
  // entry ends in 16, whatever other switches the word holds.
  settings->AddSwitches(bit, 0);
  AddLine(SLK_OPTION, option->id, COptionItem::KIND_SWITCH);
  SaveTemplate("开关", &list, TEMPLATE_COLORS);
  char expected[64];
  snprintf(expected, sizeof expected, "8;%d;1;%u", (int)option->id, (unsigned)(bit & settings->m_switches[0]));
  EXPECT_EQ(Value("Setting\\ColorTempl.cfg", "开关", TemplateEntryKey(option->name, option->id)), expected);

  settings->RemoveSwitches(bit, 0);
  // Flipping one bit makes the second word differ from what it was at save time. Had the set
  // restored that word too, the flip would be lost.
  const DWORD second = settings->m_switches[1] ^ 0x40000;
  settings->m_switches[1] = second;
  ApplyTemplate("开关", TEMPLATE_COLORS, nullptr);
  EXPECT_TRUE(settings->TestSwitch(bit));
  EXPECT_EQ(settings->m_switches[1], second);
}

TEST_F(TemplateStoreTest, FontHeightsAreKeptDividedByTheZoom) {
  CPtrArray* fonts = settings->GetFontItems();
  CFontItem* item = nullptr;
  for (INT_PTR i = 0; i < fonts->GetSize() && !item; ++i) {
    auto* candidate = static_cast<CFontItem*>(fonts->GetAt(i));
    if (candidate && candidate->font) item = candidate;
  }
  ASSERT_NE(item, nullptr);
  LOGFONT font{};
  font.lfHeight = -14;
  font.lfWeight = 700;
  lstrcpyn(font.lfFaceName, "宋体", LF_FACESIZE);
  auto* made = new CFont;
  ASSERT_TRUE(made->CreateFontIndirect(&font));
  // The item owns its font, so the old one is deleted before the new one takes its place.
  delete item->font;
  item->font = made;
  // Two steps up must give exactly 1.2, as both heights checked below are worked out from it.
  ASSERT_TRUE(settings->StepFontZoom(+2));
  ASSERT_FLOAT_EQ(settings->GetFontZoom(), 1.2f);
  AddLine(SLK_FONT, item->id);
  SaveTemplate("大字", &list, TEMPLATE_FONTS);
  const std::string entry = Value("Setting\\FontTempl.cfg", "大字", TemplateEntryKey(item->name, item->id));
  char head[32];
  snprintf(head, sizeof head, "2;%d;-11;", (int)item->id);  // -14 / 1.2 = -11.67, cut toward zero
  // rfind from position 0 matches only the start of the entry; the fields after the height are
  // left unchecked.
  EXPECT_EQ(entry.rfind(head, 0), 0u) << entry;
  EXPECT_EQ(GetStyleTemplateName(TEMPLATE_FONTS), CString("大字"));

  settings->RestoreDefaults();
  // Fonts apply without any colour set named anywhere.
  EXPECT_EQ(ApplyTemplate("大字", TEMPLATE_FONTS, nullptr), 0);
  LOGFONT back{};
  // The font is read through the item again, since restoring and applying may have replaced the
  // object made above.
  ASSERT_TRUE(item->font && item->font->GetLogFont(&back));
  EXPECT_EQ(back.lfHeight, -13);  // -11 * 1.2 = -13.2
  EXPECT_EQ(back.lfWeight, 700);
  EXPECT_STREQ(back.lfFaceName, "宋体");
}

TEST_F(TemplateStoreTest, TheSetInUseTakesOptionValuesAndAnEmptyListForgetsIt) {
  COptionItem* pages = settings->GetOptionItem(26165);
  ASSERT_NE(pages, nullptr);
  // Without a set in use nothing is written.
  EXPECT_FALSE(WriteTemplateValue("k", "v", TEMPLATE_COLORS));
  SetCurrentTemplateName(TEMPLATE_COLORS, "方案");
  // The option is saved under its own kind, yet lands in the set named for colours: both kinds
  // share one file and one current name.
  SaveOptionItem(pages, TEMPLATE_OPTIONS, "30");
  EXPECT_EQ(pages->text, CString("30"));
  char expected[64];
  snprintf(expected, sizeof expected, "8;%d;2;30", (int)pages->id);
  EXPECT_EQ(Value("Setting\\ColorTempl.cfg", "方案", TemplateEntryKey(pages->name, pages->id)), expected);
  // Changed only in memory, so the file still holds 30 and applying has something to bring back.
  pages->text = "5";
  ApplyColorFontTemplate("", "", TEMPLATE_COLORS, nullptr);  // the profile's set
  EXPECT_EQ(pages->text, CString("30"));

  SaveTemplate("方案", &list, TEMPLATE_COLORS);  // no lines
  EXPECT_EQ(GetCurrentTemplateName(TEMPLATE_COLORS), CString(""));
  EXPECT_NE(folder.Read("Setting/runlog.dat").find(std::string(CString("色彩出错喽"))), std::string::npos);
  CStringArray names;
  // Saving without lines clears the name in use but leaves the stored set in the file, so it is
  // still listed until DeleteTemplate removes it.
  EXPECT_EQ(GetTemplateNameList(names, TEMPLATE_COLORS), 1);
  EXPECT_TRUE(DeleteTemplate("方案", TEMPLATE_COLORS));
  names.RemoveAll();
  EXPECT_EQ(GetTemplateNameList(names, TEMPLATE_COLORS), 0);
}

TEST_F(TemplateStoreTest, FileNamesByTheFirstKindBitAndFilesMadeOnFirstUse) {
  // 9 is binary 1001: the lowest bit, 1, decides, and the 8 has no say.
  EXPECT_EQ(GetTemplateFileName(9), CString("ColorTempl.cfg"));
  EXPECT_EQ(GetTemplateFileName(2), CString("FontTempl.cfg"));
  EXPECT_EQ(GetTemplateFileName(4), CString("TableColGroup.cfg"));
  EXPECT_EQ(GetTemplateFileName(0x80), CString("外部程序"));
  EXPECT_FALSE(folder.Exists("Setting/FontTempl.cfg"));
  // Asking for the path is what creates the file; the name lookups above did not, so the returned
  // path is not needed here.
  GetTemplateFilePath(TEMPLATE_FONTS);
  EXPECT_TRUE(folder.Exists("Setting/FontTempl.cfg"));
}

}  // namespace
