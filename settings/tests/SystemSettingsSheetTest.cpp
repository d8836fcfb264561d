// The system settings sheet on the headless desktop: the page it opens on, the option pages bound
// to the option items by control id (shown, corrected, read back, kept in the colour set), and the
// colour and font pages with their named sets.
#include "settings/SystemSetProSheet.h"

#include <gtest/gtest.h>

#include <string>

#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "pageframe/ScopedHostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"
#include "resources/Resource.h"
#include "settings/DlgColorSetting.h"
#include "settings/SettingsPageHooks.h"
#include "settings/SettingsTemplates.h"
#include "settings/TemplateStore.h"
#include "testing/TempFolder.h"

namespace {

// Opens the whole settings sheet over the process-wide settings. SetUp and TearDown both restore
// the defaults and clear the page hooks, so neither a changed option nor a hook reaches another
// test. Questions are answered No unless a test changes the answer.
struct SystemSettingsSheetTest : ::testing::Test {
  platform::TempFolder folder;
  AnsweringDialogHost dialogs{IDNO};
  ScopedHostRoles<CDialogHost> boundDialogs{&dialogs};
  CPublicData* settings = nullptr;
  CSystemSetProSheet* sheet = nullptr;
  CString typedName;  // what the input box answers

  void SetUp() override {
    ResetProgramDirCaches();
    // The pages are built from the program's dialog resources, so these are registered before any
    // sheet is made.
    resources::RegisterProgramResources();
    settings = GetPublicData();
    if (settings->GetColorItems()->GetSize() == 0) settings->BuildDefaultItems();
    settings->RestoreDefaults();
    GetSettingsPageHooks() = SettingsPageHooks{};
    // The settings folder and the template files, as an installation has them.
    GetTemplateFilePath(TEMPLATE_COLORS);
    GetTemplateFilePath(TEMPLATE_FONTS);
  }
  void TearDown() override {
    // The sheet goes first, while the settings and hooks its pages work with are still as the test
    // left them.
    Close();
    GetSettingsPageHooks() = SettingsPageHooks{};
    settings->RestoreDefaults();
    platform::desktop::Pump();
  }
  // May be called more than once: the pointer is cleared, so TearDown does nothing after a test
  // that closed its own sheet. OK or Cancel may already have destroyed the window, in which case
  // just the object is deleted.
  void Close() {
    if (!sheet) return;
    if (sheet->m_hWnd) sheet->DestroyWindow();
    delete sheet;
    sheet = nullptr;
  }
  void Open(int start) {
    sheet = new CSystemSetProSheet("系统设置", nullptr, 0);
    AddSystemSettingsPages(*sheet, nullptr);
    // The start page is chosen before the window exists; the same call also switches pages on an
    // open sheet, as the first test does.
    sheet->SelectStartPage(start);
    ASSERT_TRUE(sheet->Create(nullptr));
    platform::desktop::Pump();
  }
  // A page gets its window when it is first activated, so a page without one is activated before
  // its control is looked up. That makes it the active page of the sheet. An unknown page id gives
  // null.
  CWnd* Item(UINT pageId, UINT control) {
    CPropertyPage* page = sheet->FindPageById(pageId);
    if (page && !page->m_hWnd) sheet->SetActivePage(page);
    return page ? page->GetDlgItem(control) : nullptr;
  }
  // A missing page or control gives an empty string as well, the same as a control without text.
  CString Text(UINT pageId, UINT control) {
    CString text;
    if (CWnd* item = Item(pageId, control)) item->GetWindowText(text);
    return text;
  }
  void Press(UINT id) {
    sheet->SendMessage(WM_COMMAND, id, 0);
    platform::desktop::Pump();
  }
  COptionItem* Option(int control) { return settings->GetOptionItem(control); }
};

TEST_F(SystemSettingsSheetTest, StartPageByIndexOrIdAndUnknownIdsOpenTheFirstPage) {
  GetSettingsPageHooks().createRealTimeInfoPage = [](CQvChildFrame*) -> CPropertyPage* {
    return new CSystemSetPage(IDD_SETTINGS_ADVANCED, nullptr);  // stands where the commentary page goes
  };
  // A small number is taken as an index; 4 leads to the page that the hook above supplied, which
  // is also counted among the nine.
  Open(4);
  EXPECT_EQ(sheet->GetPageRecordCount(), 9);
  EXPECT_EQ(sheet->GetActivePage(), sheet->FindPageById(IDD_SETTINGS_REALTIME_INFO));
  EXPECT_TRUE(sheet->SelectStartPage(IDD_SETTINGS_INDICATOR_GROUPS));
  EXPECT_EQ(sheet->GetActivePage(), sheet->FindPageById(IDD_SETTINGS_INDICATOR_GROUPS));
  EXPECT_TRUE(sheet->SelectStartPage(IDD_SETTINGS_KEYBOARD));
  EXPECT_EQ(sheet->GetActivePage(), sheet->FindPageById(IDD_SETTINGS_KEYBOARD));
  Close();
  // This number is neither an index nor the id of a page, so the sheet opens on its first page,
  // the colours.
  Open(10021);
  EXPECT_EQ(sheet->GetActivePage(), sheet->FindPageById(IDD_SETTINGS_COLORS));
  // On an open sheet an unknown id is reported as a failure, where the start above fell back to
  // the first page.
  EXPECT_FALSE(sheet->SelectStartPage(10021));
  EXPECT_EQ(sheet->FindPageById(10021), nullptr);
  CString caption;
  sheet->GetWindowText(caption);
  EXPECT_EQ(caption, CString("系统设置"));
  EXPECT_EQ(sheet->GetDlgItem(ID_APPLY_NOW), nullptr) << "the sheet has no Apply button";
}

TEST_F(SystemSettingsSheetTest, OptionPagesShowCorrectAndKeepTheOptionValues) {
  // Names the colour set in use, the one in which OK stores the option values.
  SetCurrentTemplateName(TEMPLATE_COLORS, "方案");
  // The options are set before the sheet opens, because the pages fill their controls from them.
  // Three of the values are not kept as they stand: 50 comes back as 800, 0 as 1 and 70000 as 10.
  Option(26188)->text = "1";
  Option(26176)->text = "50";
  Option(26165)->text = "0";
  Option(26175)->text = "70000";
  Option(26213)->text = "1";
  Open(IDD_SETTINGS_BASIC);
  // A table-line value picks the entry it begins.
  EXPECT_EQ(Text(IDD_SETTINGS_BASIC, 26188), CString("1,横向表格线"));
  EXPECT_EQ(Item(IDD_SETTINGS_BASIC, 26213)->SendMessage(BM_GETCHECK), BST_CHECKED);
  // Fetching this control activates the advanced page, so OK is pressed with the basic page in the
  // background, and the values of both must be read.
  Item(IDD_SETTINGS_ADVANCED, 26172)->SetWindowText("12");
  Item(IDD_SETTINGS_ADVANCED, 26170)->SetWindowText("20");
  Press(IDOK);
  struct Case {
    int control;
    const char* stored;
  };
  const Case cases[] = {
      {26188, "1,横向表格线"}, {26176, "800"}, {26165, "1"}, {26175, "10"}, {26213, "1"},
      {26172, "10"},  // minutes stay minutes: 12 goes down to the multiple of five below it
      {26170, "20"},
  };
  for (const Case& c : cases) EXPECT_EQ(Option(c.control)->text, CString(c.stored)) << c.control;
  // This option is also written to the profile as a number of its own, besides its text in the
  // option item.
  EXPECT_EQ(GetPrivateProfileInt("多日线天数", "多日线天数", 0, GetProfileIniPath()), 20);
  // Each value is in the colour set in use, so the next start has it.
  Option(26176)->text = "1234";
  // The text in memory was just overwritten with 1234, so 800 can come back only from the stored
  // set.
  ApplyTemplate("方案", TEMPLATE_COLORS, nullptr);
  EXPECT_EQ(Option(26176)->text, CString("800"));
}

TEST_F(SystemSettingsSheetTest, MultiMinutesAreKeptAsAMultipleOfFive) {
  const struct {
    // Values go down to a multiple of five but never below 5: 12 gives 10 and 121 gives 120, while
    // 4 and 0 are raised to 5.
    int typed, stored;
  } cases[] = {{12, 10}, {15, 15}, {5, 5}, {4, 5}, {0, 5}, {121, 120}};
  for (const auto& c : cases) EXPECT_EQ(CSystemSetPage::NormaliseMultiMinutes(c.typed), c.stored) << c.typed;
}

TEST_F(SystemSettingsSheetTest, ColourPageSavesTheSetItLeavesAndOkKeepsTheChanges) {
  // Points at the live item, so what the page loads shows here at once, and a write through it
  // counts as an edit made in the page.
  ColorSetting* rise = settings->GetColorItem(COLOR_ITEM_RISE);
  // Two sets on disk: A (red rise) in use, B (blue rise).
  CString a, b;
  // Pen style and width are taken from the item itself, so the two sets differ in the colour
  // alone.
  a.Format("1;%d;%d;%d;%u", COLOR_ITEM_RISE, rise->penStyle, rise->penWidth, (unsigned)RGB(255, 0, 0));
  b.Format("1;%d;%d;%d;%u", COLOR_ITEM_RISE, rise->penStyle, rise->penWidth, (unsigned)RGB(0, 0, 255));
  const CString key = TemplateEntryKey(rise->name, COLOR_ITEM_RISE);
  const CString file = folder.Windows("Setting\\ColorTempl.cfg").c_str();
  ::WritePrivateProfileString("A", key, a, file);
  ::WritePrivateProfileString("B", key, b, file);
  // Records A as the set in use; opening the page then loads it, which is why the item is red
  // below.
  RecordStyleTemplateName(TEMPLATE_COLORS, "A");
  Open(IDD_SETTINGS_COLORS);
  auto* page = static_cast<CDlgColorSetting*>(sheet->GetActivePage());
  EXPECT_EQ(page->GetCurrentName(), CString("A"));
  EXPECT_EQ(rise->color, RGB(255, 0, 0));
  EXPECT_GT(page->GetList().GetCount(), 0);
  // A change under A, then B chosen: A keeps the change, B's colours come.
  rise->color = RGB(0, 255, 0);
  CComboBox* combo = &page->GetCombo();
  combo->SetCurSel(combo->FindStringExact(-1, "B"));
  // SetCurSel sends no notification, so the selection change is sent by hand to make the page save
  // A and load B.
  page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEMPLATE_COMBO, CBN_SELCHANGE), (LPARAM)combo->m_hWnd);
  EXPECT_EQ(rise->color, RGB(0, 0, 255));
  char stored[128] = {};
  ::GetPrivateProfileString("A", key, "", stored, sizeof stored, file);
  // The entry keeps the colour as a decimal number: RGB(0, 255, 0) is 255 * 256 = 65280, where A
  // began with 255 for red.
  EXPECT_NE(std::string(stored).find(std::to_string((unsigned)RGB(0, 255, 0))), std::string::npos) << stored;
  rise->color = RGB(9, 9, 9);
  Press(IDOK);
  EXPECT_EQ(GetStyleTemplateName(TEMPLATE_COLORS), CString("B"));
  // Wipes the edit from memory, so the colour checked after the reload must come from the file.
  // The empty names leave the choice of set to the recorded one, now B.
  settings->RestoreDefaults();
  ApplyColorFontTemplate("", "", TEMPLATE_COLORS, nullptr);
  EXPECT_EQ(rise->color, RGB(9, 9, 9));
}

TEST_F(SystemSettingsSheetTest, WithoutAnySetOkKeepsTheChangesInAFirstOne) {
  ColorSetting* rise = settings->GetColorItem(COLOR_ITEM_RISE);
  Open(IDD_SETTINGS_COLORS);
  // The empty choice of sets says why, and how to make one.
  EXPECT_EQ(static_cast<CDlgColorSetting*>(sheet->GetActivePage())->GetCombo().GetCount(), 0);
  EXPECT_EQ(Text(IDD_SETTINGS_COLORS, IDC_TEMPLATE_NOTE), CString("尚无色彩方案：按“另存为”保存"));
  rise->color = RGB(7, 8, 9);
  Press(IDOK);
  const CString name = GetStyleTemplateName(TEMPLATE_COLORS);
  // The test leaves the name of the new set open and asks just that one was recorded, since the
  // reload below depends on it.
  EXPECT_FALSE(name.IsEmpty());
  settings->RestoreDefaults();
  ApplyColorFontTemplate("", "", TEMPLATE_COLORS, nullptr);
  EXPECT_EQ(rise->color, RGB(7, 8, 9));
}

TEST_F(SystemSettingsSheetTest, CancelOnTheFontPageTakesBackFontsAndLeavesColoursAlone) {
  ColorSetting* rise = settings->GetColorItem(COLOR_ITEM_RISE);
  // A colour set and a font set of the same name.
  const CString colours = folder.Windows("Setting\\ColorTempl.cfg").c_str();
  CString entry;
  // A telltale colour: if the font page loaded the set of this name from the colour file too, the
  // item would turn to RGB(1, 1, 1) and the last check would fail.
  entry.Format("1;%d;0;0;%u", COLOR_ITEM_RISE, (unsigned)RGB(1, 1, 1));
  ::WritePrivateProfileString("同名", TemplateEntryKey(rise->name, COLOR_ITEM_RISE), entry, colours);
  CFontItem* font = nullptr;
  for (INT_PTR i = 0; i < settings->GetFontItems()->GetSize() && !font; ++i) {
    // Takes the first item that has a font, as an item may be empty or carry none.
    auto* item = static_cast<CFontItem*>(settings->GetFontItems()->GetAt(i));
    if (item && item->font) font = item;
  }
  ASSERT_NE(font, nullptr);
  entry.Format("2;%d;-20;0;0;0;400;0;0;0;134;0;0;0;0;宋体", (int)font->id);
  ::WritePrivateProfileString("同名", TemplateEntryKey(font->name, font->id),
                              entry, folder.Windows("Setting\\FontTempl.cfg").c_str());
  RecordStyleTemplateName(TEMPLATE_FONTS, "同名");
  // Differs from both the default and the colour in the file, so any reload of colours would show.
  rise->color = RGB(50, 60, 70);
  Open(IDD_SETTINGS_FONTS);
  LOGFONT shown{};
  font->font->GetLogFont(&shown);
  // The height -20 comes from the font set on disk, which the page loaded when it opened.
  EXPECT_EQ(shown.lfHeight, -20);
  // A font edited, then Cancel: the font set comes back, the colours stay as they were.
  auto* other = new CFont;
  other->CreatePointFont(200, "宋体");
  // The item holds its font by pointer, so the old one is deleted before the new one takes its
  // place; from then on the item holds the new font.
  delete font->font;
  font->font = other;
  Press(IDCANCEL);
  LOGFONT back{};
  // Reads through the item again and not through the pointer made above, because Cancel may have
  // put another font object there.
  font->font->GetLogFont(&back);
  EXPECT_EQ(back.lfHeight, -20);
  EXPECT_EQ(rise->color, RGB(50, 60, 70));
}

TEST_F(SystemSettingsSheetTest, SaveAsRefusesAnExistingNameInAnyCaseAndDeleteAsksFirst) {
  const CString file = folder.Windows("Setting\\ColorTempl.cfg").c_str();
  ::WritePrivateProfileString("Dark", "x", "1;4;0;0;0", file);
  RecordStyleTemplateName(TEMPLATE_COLORS, "Dark");
  // Static, so that the lambda below can use it without a capture.
  static CString answer;
  answer = "DARK";
  GetSettingsPageHooks().inputBox = [](LPCSTR, LPCSTR, LPCSTR, const CStringArray*) -> CString {
    const CString given = answer;
    // The name is given once. After the refusal a further request gets an empty string, which ends
    // the save instead of asking for ever.
    answer.Empty();  // a second question is cancelled
    return given;
  };
  Open(IDD_SETTINGS_COLORS);
  auto* page = static_cast<CDlgColorSetting*>(sheet->GetActivePage());
  EXPECT_EQ(Text(IDD_SETTINGS_COLORS, IDC_TEMPLATE_NOTE), CString(""));
  // DARK differs from the stored Dark in case alone, so it is refused with one message and the
  // file still has a single set.
  page->OnSaveTemplateAs();
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_NE(dialogs.asked[0].find(std::string(CString("的摸板已经存在"))), std::string::npos);
  CStringArray names;
  EXPECT_EQ(GetTemplateNameList(names, TEMPLATE_COLORS), 1);
  // Delete asks; No keeps the set, Yes removes it.
  page->OnDeleteTemplate();
  EXPECT_EQ(dialogs.asked.size(), 2u);
  // Emptied before each listing, so a name from the one before cannot be taken for a set still on
  // disk.
  names.RemoveAll();
  EXPECT_EQ(GetTemplateNameList(names, TEMPLATE_COLORS), 1);
  // The host gives this answer from the next question on, so the same call that kept the set now
  // removes it.
  dialogs.answer = IDYES;
  page->OnDeleteTemplate();
  names.RemoveAll();
  EXPECT_EQ(GetTemplateNameList(names, TEMPLATE_COLORS), 0);
  // Deleting the last set also clears the recorded name, and the page shows its note for an empty
  // choice again.
  EXPECT_EQ(GetCurrentTemplateName(TEMPLATE_COLORS), CString(""));
  EXPECT_EQ(Text(IDD_SETTINGS_COLORS, IDC_TEMPLATE_NOTE), CString("尚无色彩方案：按“另存为”保存"));
}

}  // namespace
