// External programs: entries normalised and stored under their titles, the menu and the commands
// taking the keys in file order, and the page's add, delete and limits.
#include "settings/DlgAddExpPro.h"

#include <gtest/gtest.h>

#include <string>

#include "chartbase/SettingsFiles.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "pageframe/ScopedHostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"
#include "settings/SettingsTemplates.h"
#include "settings/SystemSetProSheet.h"
#include "testing/TempFolder.h"

namespace {

// Fixture giving each test its own folder and a dialog host that records questions and answers yes
// unless told otherwise. The binding is declared after the host it points to, so it is released
// first.
struct ExternalProgramsTest : ::testing::Test {
  platform::TempFolder folder;
  AnsweringDialogHost dialogs{IDYES};
  ScopedHostRoles<CDialogHost> boundDialogs{&dialogs};
  // Cached program folders would otherwise still lead to the previous test's profile.
  void SetUp() override { ResetProgramDirCaches(); }
  // Reads the raw line back from the profile. A missing key gives an empty string, which is how a
  // test sees that an entry was not stored.
  CString Stored(const char* section, const char* key) {
    char value[512] = {};
    ::GetPrivateProfileString(section, key, "", value, sizeof value, GetProfileIniPath());
    return value;
  }
};

// Slashes become backslashes, and an empty folder is taken from the command's path. A bare
// "calc.exe" has no path, so its folder becomes "无", while a folder already given is kept. With no
// command at all the folder stays empty.
TEST_F(ExternalProgramsTest, EntriesAreNormalisedAndFlaggedByTheirCommand) {
  struct Case {
    const char* command;
    const char* folder;
    const char* storedCommand;
    const char* storedFolder;
  } cases[] = {
      {"C:/Tools/Calc/calc.exe", "", "C:\\Tools\\Calc\\calc.exe", "C:\\Tools\\Calc\\"},
      {"calc.exe", "", "calc.exe", "无"},
      {"", "", "无", ""},
      {"D:\\x\\y.exe", "E:\\work", "D:\\x\\y.exe", "E:\\work"},
  };
  for (const Case& c : cases) {
    ExternalProgramEntry entry;
    entry.command = c.command;
    entry.folder = c.folder;
    entry.title.Empty();
    entry.Normalise();
    EXPECT_EQ(entry.command, CString(c.storedCommand)) << c.command;
    EXPECT_EQ(entry.folder, CString(c.storedFolder)) << c.command;
    EXPECT_EQ(entry.title, CString("[无标题]"));
    EXPECT_EQ(entry.parameters, CString("无"));
  }
  // The extension is compared without regard to case, and a name must stand before it: ".dll"
  // alone is no library.
  ExternalProgramEntry library;
  library.command = "PLUG.DLL";
  EXPECT_TRUE(library.IsLibrary());
  library.command = ".dll";
  EXPECT_FALSE(library.IsLibrary());
  EXPECT_FALSE(ExternalProgramEntry().IsValid());
}

TEST_F(ExternalProgramsTest, TheMenuAndTheCommandsTakeTheKeysInFileOrder) {
  const CString profile = GetProfileIniPath();
  ::WritePrivateProfileString("外部程序", "行情", "行情;C:\\a\\q.exe;无;无;C:\\a\\;48", profile);
  ::WritePrivateProfileString("外部程序", "单字段", "单字段", profile);
  ::WritePrivateProfileString("外部程序", "隐藏", "隐藏;C:\\h.exe;无;无;C:\\;50", profile);
  ::WritePrivateProfileString("外部程序", "交易", "交易;C:\\b\\t.exe;-x;id;C:\\b\\;48", profile);
  ExternalProgramEntry entry;
  EXPECT_EQ(LoadExternalPrograms("单字段", entry), CString(""));
  EXPECT_EQ(entry.title, CString("[无标题]"));
  CMenu menu;
  menu.CreatePopupMenu();
  // Four keys give two items: the one with a single field and the one with flags 50 (48 plus bit
  // 2, hidden) are left out. Skipped keys still use up their positions, so "交易" keeps command
  // offset 3 and GetExternalProgramAt(3) finds the same entry.
  EXPECT_EQ(FillExternalProgramMenu(&menu), 2);
  CString text;
  menu.GetMenuString(ID_EXTERNAL_PROGRAM_MENU_FIRST + 3, text, MF_BYCOMMAND);
  EXPECT_EQ(text, CString("交易"));
  // GetMenuState returns -1 when no item has the given id.
  EXPECT_EQ(menu.GetMenuState(ID_EXTERNAL_PROGRAM_MENU_FIRST + 2, MF_BYCOMMAND), (UINT)-1) << "hidden entry";
  // The command of an item starts the entry the item shows.
  ASSERT_TRUE(GetExternalProgramAt(3, entry));
  EXPECT_EQ(entry.command, CString("C:\\b\\t.exe"));
  EXPECT_EQ(entry.parameters, CString("-x"));
  EXPECT_FALSE(GetExternalProgramAt(11, entry));
  menu.DestroyMenu();
}

struct ExternalProgramsPageTest : ExternalProgramsTest {
  CSystemSetProSheet* sheet = nullptr;
  CDlgAddExpPro* page = nullptr;
  // Called by the test rather than by SetUp, so that a test can fill the profile before the page
  // reads it.
  void Open() {
    sheet = new CSystemSetProSheet("系统设置", nullptr, 0);
    page = new CDlgAddExpPro(nullptr);
    sheet->AddPage(page, IDD_SETTINGS_EXTERNAL, 0);
    ASSERT_TRUE(sheet->Create(nullptr));
    platform::desktop::Pump();
  }
  void TearDown() override {
    // The window may already be gone, as after OK, or the sheet may never have been made if the
    // test stopped before Open.
    if (sheet && sheet->m_hWnd) sheet->DestroyWindow();
    delete sheet;
    platform::desktop::Pump();
  }
  // Goes through the control, so the page's own change handling updates the selected entry and its
  // line in the list.
  void Type(UINT id, const char* text) {
    page->GetDlgItem(id)->SetWindowText(text);
    platform::desktop::Pump();
  }
};

TEST_F(ExternalProgramsPageTest, AddedEntriesAreSavedInBothSectionsOnOk) {
  Open();
  page->OnAdd();
  Type(IDC_EXTERNAL_TITLE, "计算器");
  Type(IDC_EXTERNAL_COMMAND, "C:/Tools/calc.exe");
  CString line;
  page->m_list.GetText(0, line);
  EXPECT_EQ(line, CString("计算器"));
  page->OnAdd();  // an untitled one without command: dropped on OK
  page->OnAdd();
  Type(IDC_EXTERNAL_TITLE, "插件");
  Type(IDC_EXTERNAL_COMMAND, "C:\\p\\OUT.DLL");
  // A library command clears the 0x30 bits that a program entry carries: the stored flags below
  // are 48 for the exe and 0 for the DLL.
  EXPECT_EQ(page->SelectedEntry()->flags & 0x30, 0);
  sheet->SendMessage(WM_COMMAND, IDOK, 0);
  platform::desktop::Pump();
  EXPECT_EQ(Stored("外部程序", "计算器"), CString("计算器;C:\\Tools\\calc.exe;无;无;C:\\Tools\\;48"));
  // The second section holds the same fields with "xiadan" inserted after the title.
  EXPECT_EQ(Stored("外部委托设置", "计算器"), CString("计算器;xiadan;C:\\Tools\\calc.exe;无;无;C:\\Tools\\;48"));
  EXPECT_EQ(Stored("外部程序", "插件"), CString("插件;C:\\p\\OUT.DLL;无;无;C:\\p\\;0"));
  EXPECT_EQ(Stored("外部程序", "[无标题]"), CString(""));
}

// Eleven entries are loaded from the profile, so the next add hits the limit: the list stays at 11
// and one message is shown. Deleting then depends on the host's answer, no leaving the list alone
// and yes removing the line.
TEST_F(ExternalProgramsPageTest, TheTwelfthIsRefusedAndValidEntriesAreDeletedOnlyWhenConfirmed) {
  const CString profile = GetProfileIniPath();
  for (int i = 0; i < 11; ++i) {
    CString key, value;
    key.Format("程序%d", i);
    value.Format("%s;C:\\p%d.exe;无;无;C:\\;48", (LPCSTR)key, i);
    ::WritePrivateProfileString("外部程序", key, value, profile);
  }
  Open();
  EXPECT_EQ(page->m_list.GetCount(), 11);
  page->OnAdd();
  EXPECT_EQ(page->m_list.GetCount(), 11);
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_NE(dialogs.asked[0].find(std::string(CString("最多只可以定义11条"))), std::string::npos);
  page->m_list.SetCurSel(10);
  // SetCurSel sends no selection notification, so the handler is called by hand to make the page
  // follow.
  page->OnSelectionChanged();
  dialogs.answer = IDNO;
  page->OnDelete();
  EXPECT_EQ(page->m_list.GetCount(), 11);
  dialogs.answer = IDYES;
  page->OnDelete();
  EXPECT_EQ(page->m_list.GetCount(), 10);
  EXPECT_EQ(page->m_list.GetCurSel(), 9) << "the last was removed: the one before it is selected";
}

}  // namespace
