// Version stamps: the texts after the marker, their limits, and the rows of the About list.
#include "uikit/VerInfoDlg.h"

#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "mfc/ListCtrl.h"
#include "resources/Resource.h"
#include "testing/TempFolder.h"
#include "win32/StringTable.h"

namespace {

std::string Stamp(const std::string& description, const std::string& version) {
  return std::string("MZ\x90\x00junk", 8) + g_szVersionMarker + std::string(1, '\0') + description +
         std::string(1, '\0') + version + std::string(1, '\0') + "tail";
}

struct VerInfoTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override { ResetProgramDirCaches(); }
  ModuleVersionStamp Read(const std::string& bytes, BOOL* found) {
    folder.Write("m.dll", bytes);
    ModuleVersionStamp stamp{};
    memcpy(stamp.marker, g_szVersionMarker, sizeof(g_szVersionMarker));
    *found = FindVersionStamp(folder.Windows("m.dll").c_str(), &stamp);
    return stamp;
  }
};

TEST_F(VerInfoTest, StampTextsFollowTheFirstMarker) {
  struct Case {
    std::string bytes;
    BOOL found;
    const char* description;
    const char* version;
  } cases[] = {
      {Stamp("行情模块", "V1.2.3"), TRUE, "行情模块", "V1.2.3"},
      {Stamp("", "V2.0"), TRUE, "", "V2.0"},
      {Stamp("first", "V1") + Stamp("second", "V2"), TRUE, "first", "V1"},
      {std::string("abc") + g_szVersionMarker, TRUE, "", ""},
      {"no marker here", FALSE, "", ""},
  };
  for (const Case& c : cases) {
    BOOL found = FALSE;
    ModuleVersionStamp stamp = Read(c.bytes, &found);
    EXPECT_EQ(c.found, found);
    EXPECT_STREQ(c.description, stamp.description);
    EXPECT_STREQ(c.version, stamp.version);
  }
}

// Texts longer than their fields are cut to 63 and 15 bytes, never in the middle of a character.
TEST_F(VerInfoTest, LongTextsStayInsideTheirFields) {
  std::string description = "A" + std::string(40, 'x');
  for (int i = 0; i < 20; ++i) description += "模";
  BOOL found = FALSE;
  ModuleVersionStamp stamp = Read(Stamp(description, "V1.2.3.4567890123456"), &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(63u, strlen(stamp.description));  // 41 + 11 whole characters; a 12th would need 65
  EXPECT_EQ(0, memcmp(stamp.description, description.data(), 63));
  std::string odd = "AB" + description.substr(1);  // now a character would straddle byte 63
  ModuleVersionStamp cut = Read(Stamp(odd, "V1"), &found);
  EXPECT_EQ(62u, strlen(cut.description));
  EXPECT_STREQ("V1.2.3.45678901", stamp.version);
}

TEST_F(VerInfoTest, ListedLinesBecomeNumberedRows) {
  folder.Write("quote.dll", Stamp("行情", "V1.2.3"));
  folder.Write("blank.dll", Stamp("", "V9.9.9"));
  folder.Write("plain.dll", "nothing");
  CStringArray lines;
  ASSERT_TRUE(ListModuleVersions((folder.WindowsPath() + "*.dll").c_str(), &lines, 1));
  ASSERT_EQ(2, lines.GetSize());
  CStringArray names, versions;
  CStringArray sorted;
  sorted.Add(lines[0] < lines[1] ? lines[0] : lines[1]);
  sorted.Add(lines[0] < lines[1] ? lines[1] : lines[0]);
  BuildVersionRows(sorted, names, versions);
  EXPECT_STREQ("1、(blank.dll)", (LPCSTR)names[0]);
  EXPECT_STREQ(".9.9", (LPCSTR)versions[0]);
  EXPECT_STREQ("2、行情(quote.dll)", (LPCSTR)names[1]);
  EXPECT_STREQ(".2.3", (LPCSTR)versions[1]);
  EXPECT_FALSE(ListModuleVersions((folder.WindowsPath() + "*.exe").c_str(), &lines, 1));
  CPtrArray records;
  ASSERT_TRUE(CollectModuleVersions((folder.WindowsPath() + "*.dll").c_str(), &records));
  EXPECT_EQ(2, records.GetSize());
  for (INT_PTR i = 0; i < records.GetSize(); ++i) delete static_cast<ModuleVersionRecord*>(records[i]);
}

TEST_F(VerInfoTest, FindBytesStaysInsideTheBuffer) {
  const char data[] = "abcabd";
  EXPECT_EQ(data + 3, FindBytes(data, 6, "abd"));
  EXPECT_EQ(nullptr, FindBytes(data, 5, "abd"));
  EXPECT_EQ(nullptr, FindBytes(data, 0, "a"));
}

}  // namespace

namespace {

// The About box lists the stamped files of the program folder under its two columns and shows the
// program's texts; the name column, 200 pixels at least, is wide enough for every name.
TEST_F(VerInfoTest, TheAboutBoxListsTheStampedFilesUnderItsColumns) {
  resources::RegisterProgramResources();
  static const platform::StringEntry kTexts[] = {{26108, "产品名称"}, {26112, "版本信息:"}};
  platform::RegisterStrings(kTexts);
  folder.Write("a.dll", Stamp("行情模块", "V1.2.3"));
  folder.Write("b.dll", "no stamp");
  CVerInfoDlg dialog(IDD_VERINFO_ABOUT);
  ASSERT_TRUE(dialog.Create(IDD_VERINFO_ABOUT, nullptr));
  CString text;
  dialog.GetDlgItemText(26108, text);
  EXPECT_EQ(text, "产品名称");
  dialog.GetDlgItemText(26112, text);
  EXPECT_EQ(text, "版本信息:");
  CListCtrl view;
  ASSERT_TRUE(view.Attach(::GetDlgItem(dialog.m_hWnd, 26107)));
  CListCtrl* list = &view;
  char heading[32] = {};
  LVCOLUMN column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = heading;
  column.cchTextMax = sizeof heading;
  ASSERT_TRUE(list->GetColumn(0, &column));
  EXPECT_STREQ(heading, "程序名称");
  const int nameWidth = column.cx;
  EXPECT_GE(nameWidth, 200);
  ASSERT_TRUE(list->GetColumn(1, &column));
  EXPECT_STREQ(heading, "版本号");
  EXPECT_EQ(column.cx, 80);
  // The program's own file is not in the folder: its stamp comes from the running program, first.
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->GetItemText(0, 0), "1、QvCorvanex证券分析系统(Merowlind.exe)");
  EXPECT_EQ(list->GetItemText(0, 1), " 7.07.11.59");
  EXPECT_EQ(list->GetItemText(1, 0), "2、行情模块(a.dll)");
  EXPECT_EQ(list->GetItemText(1, 1), ".2.3");
  // The label and its margins on both sides fit the column: nothing is cut.
  for (int row = 0; row < list->GetItemCount(); ++row)
    EXPECT_GE(nameWidth, list->GetStringWidth(list->GetItemText(row, 0)) + 4) << row;
  view.Detach();
  dialog.DestroyWindow();
}

// A program file in its folder speaks for itself: its own stamp is listed, once, in file order.
TEST_F(VerInfoTest, TheProgramsOwnFileInItsFolderIsListedByItsStamp) {
  const std::string module = folder.Windows("Merowlind.exe");
  CStringArray lines;
  ListAboutLines(module.c_str(), lines);
  ASSERT_EQ(lines.GetSize(), 1);
  EXPECT_EQ(lines[0], "QvCorvanex证券分析系统(Merowlind.exe)\tV: 7.07.11.59");
  folder.Write("Merowlind.exe", Stamp("终端", "V: 8.0"));
  folder.Write("z.dll", Stamp("图表", "V: 1.1"));
  ListAboutLines(module.c_str(), lines);
  ASSERT_EQ(lines.GetSize(), 2);
  EXPECT_EQ(lines[0], "终端(Merowlind.exe)\tV: 8.0");
  EXPECT_EQ(lines[1], "图表(z.dll)\tV: 1.1");
}

// Esc closes the About box as it closes any dialog: pressed once the box waits for input, it ends
// the modal run with Cancel (a second wait would close it by its close box and fail the test).
int g_escapeWaits = 0;
HHOOK g_escapeHook = nullptr;
LRESULT CALLBACK PressEscapeWhenIdle(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == WM_ENTERIDLE && sent->wParam == MSGF_DIALOGBOX) {
    if (g_escapeWaits++ == 0)
      platform::desktop::PressKey(VK_ESCAPE);
    else
      ::PostMessage((HWND)sent->lParam, WM_CLOSE, 0, 0);
  }
  return ::CallNextHookEx(g_escapeHook, code, wParam, lParam);
}

TEST_F(VerInfoTest, EscapeClosesTheAboutBox) {
  resources::RegisterProgramResources();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300),
                             nullptr, 0));
  g_escapeWaits = 0;
  g_escapeHook = ::SetWindowsHookEx(WH_CALLWNDPROC, PressEscapeWhenIdle, nullptr, ::GetCurrentThreadId());
  CVerInfoDlg dialog(IDD_VERINFO_ABOUT, &owner);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(g_escapeWaits, 1) << "Esc did not close the box";
  ::UnhookWindowsHookEx(g_escapeHook);
  owner.DestroyWindow();
}

}  // namespace
