// The keyboard page: template files of "Keyboard\" in the box, saving under a name asked for,
// deleting only when confirmed, a damaged template left alone, and a key edited on a row reaching
// the template and coming back at the next start.
#include "settings/KeyboardSet.h"

#include <gtest/gtest.h>

#include <string>

#include "chartbase/ChartHotKeys.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "pageframe/ScopedHostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"
#include "settings/SettingsPageHooks.h"
#include "settings/SettingsTemplates.h"
#include "settings/SystemSetProSheet.h"
#include "settings/TemplateStore.h"
#include "SheetPageTest.h"
#include "testing/TempFolder.h"

namespace {

// Names on the Linux side of the folder are UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Fixture for the keyboard page shown in a settings sheet, with a temporary template folder and a
// host that refuses questions by default. Hot keys, page hooks and public data outlive a single
// test, so SetUp and TearDown put the first two back to a known state.
struct KeyboardSetTest : SheetPageTest<CKeyboardSet> {
  platform::TempFolder folder;
  AnsweringDialogHost dialogs{IDNO};
  ScopedHostRoles<CDialogHost> boundDialogs{&dialogs};

  void SetUp() override {
    ResetProgramDirCaches();
    // The public data is shared by the whole run, so the defaults are built just once.
    if (GetPublicData()->GetColorItems()->GetSize() == 0) GetPublicData()->BuildDefaultItems();
    ClearHotKeys();
    GetSettingsPageHooks() = SettingsPageHooks{};
    // Stands in for the name prompt and answers with TypedName(), so saving never waits for a
    // user.
    GetSettingsPageHooks().inputBox = AnswerTypedName;
    folder.MakeFolder("Keyboard");
  }
  void TearDown() override {
    // The page closes while the hooks are still in place; they are reset afterwards.
    Close();
    GetSettingsPageHooks() = SettingsPageHooks{};
    ClearHotKeys();
    platform::desktop::Pump();
  }
  // Left to each test, since template files and the recorded name must exist before the page fills
  // its box.
  void Open() { ShowPage(new CKeyboardSet, IDD_SETTINGS_KEYBOARD); }
  std::string Entries() {
    std::string entries;
    for (int i = 0; i < page->m_templates.GetCount(); ++i) {
      CString text;
      page->m_templates.GetLBText(i, text);
      entries += std::string(text) + "|";
    }
    return entries;
  }
};

// With no template selected, OnSave(FALSE) has to ask for a name. The new file is then listed,
// selected and recorded as the current template. The second save offers the same name again and
// fails.
TEST_F(KeyboardSetTest, WithoutTemplatesSaveAsksForANameAndWritesThatFile) {
  Open();
  EXPECT_EQ(page->m_templates.GetCount(), 0);
  EXPECT_GT(page->m_actions.GetItemCount(), 0) << "the default actions are listed";
  TypedName() = "我的键盘";
  EXPECT_TRUE(page->OnSave(FALSE));
  EXPECT_TRUE(folder.Exists(Utf8(u8"Keyboard/我的键盘")));
  EXPECT_EQ(page->m_templates.GetCurSel(), 0);
  EXPECT_EQ(GetStyleTemplateName(TEMPLATE_HOTKEYS), CString("我的键盘"));
  // A name already in the box is refused by the input box: nothing is saved.
  EXPECT_FALSE(page->OnSave(TRUE));
  EXPECT_EQ(page->m_templates.GetCount(), 1);
}

TEST_F(KeyboardSetTest, FilesShowByTitleAndTheStoredNameIsMatchedInAnyCase) {
  folder.Write("Keyboard/alpha.kbd", "x");
  folder.Write("Keyboard/Beta", "x");
  // A subfolder is not a template, so the box ends up with two entries, not three.
  folder.MakeFolder("Keyboard/sub");
  RecordStyleTemplateName(TEMPLATE_HOTKEYS, "BETA");
  Open();
  EXPECT_EQ(page->m_templates.GetCount(), 2);
  CString selected;
  page->m_templates.GetLBText(page->m_templates.GetCurSel(), selected);
  EXPECT_EQ(selected, CString("Beta"));
}

TEST_F(KeyboardSetTest, DeleteAsksAndADamagedTemplateStaysOnDisk) {
  folder.Write(Utf8(u8"Keyboard/坏"), "not a template");
  Open();
  page->m_templates.SetCurSel(0);
  // Remembered to show that a failed load leaves the current actions in place.
  const INT_PTR actions = GetHotKeyActions().GetSize();
  page->OnSelectTemplate();
  EXPECT_TRUE(folder.Exists(Utf8(u8"Keyboard/坏"))) << "a template that cannot be read is kept";
  EXPECT_EQ(GetHotKeyActions().GetSize(), actions);
  page->OnDelete();
  // Exactly one question so far means that the failed load asked nothing; the answer was no, so
  // file and entry both remain.
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_TRUE(folder.Exists(Utf8(u8"Keyboard/坏")));
  EXPECT_EQ(page->m_templates.GetCount(), 1);
  dialogs.answer = IDYES;
  page->OnDelete();
  EXPECT_FALSE(folder.Exists(Utf8(u8"Keyboard/坏")));
  EXPECT_EQ(page->m_templates.GetCount(), 0);
}

TEST_F(KeyboardSetTest, AnEditedKeyIsSavedWithTheTemplateAndLoadedAtTheNextStart) {
  // Replaces the key dialog: it writes the new key and wizard text into the row's record and
  // returns TRUE as if OK had been pressed.
  GetSettingsPageHooks().editHotKey = [](CWnd*, LPCSTR, HotKeyAction* action) -> BOOL {
    action->key = ChartHotKey{HOTKEY_CTRL, VK_F5};
    action->strWizardText = "MX";
    return TRUE;
  };
  TypedName() = "键";
  Open();
  ASSERT_GT(page->m_actions.GetItemCount(), 0);
  page->m_actions.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  page->m_actions.SetSelectionMark(0);
  page->OnEditRow();
  auto* action = reinterpret_cast<HotKeyAction*>(page->m_actions.GetItemData(0));
  // Copied now, because ClearHotKeys below may leave the action pointer dangling.
  const int code = action->nCode;
  EXPECT_EQ(page->m_actions.GetItemText(0, 1), CChartHotKeyMap::FormatKeyText(ChartHotKey{HOTKEY_CTRL, VK_F5}));
  EXPECT_EQ(page->m_actions.GetItemText(0, 2), CString("MX"));
  sheet->SendMessage(WM_COMMAND, IDOK, 0);  // OK saves
  platform::desktop::Pump();
  Close();
  // Empties the bindings in memory, so whatever is found afterwards must have come from the saved
  // file.
  ClearHotKeys();
  LoadStyleHotKeyTemplate();
  int* bound = nullptr;
  // The lookup key has the virtual key in the high word and the modifiers in the low word: F5
  // (0x74) with Ctrl (2) is 0x00740002.
  ASSERT_TRUE(GetHotKeyCodeMap().Lookup(((DWORD)VK_F5 << 16) | HOTKEY_CTRL, bound));
  EXPECT_EQ(*bound, code);
  ASSERT_TRUE(GetChartHotKeyMap().Lookup("MX", bound));
  EXPECT_EQ(*bound, code);
}

}  // namespace
