// Workspaces: names that would break "WindowTab.ini" are refused, the file keeps its pages through
// a rename, the tab menus list the workspaces and the page's membership, and the tab notifications
// open, activate and drop remembered pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppResources.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "app/Workspaces.h"
#include "app/tests/TestApp.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "mfc/Menu.h"
#include "testing/TempFolder.h"

namespace {

// Flattens a menu into one string, so a single comparison checks order, text, ids and check marks.
// Items are joined by "|", a separator prints as "-", and a checked item ends in "*".
std::string MenuLines(CMenu& menu) {
  std::string out;
  for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
    CString text;
    menu.GetMenuString(i, text, MF_BYPOSITION);
    const UINT state = menu.GetMenuState(i, MF_BYPOSITION);
    if (!out.empty()) out += "|";
    // The joining bar is already in place here, so a separator keeps its own position while its
    // text and id stay out of the result.
    if (state & MF_SEPARATOR) {
      out += "-";
      continue;
    }
    out += std::string(text) + ":" + std::to_string(menu.GetMenuItemID(i));
    if (state & MF_CHECKED) out += "*";
  }
  return out;
}

// Each test works in its own temporary folder. The program's directory caches are reset before the
// profile path changes and again after it is taken away, so no test sees the folder of the one
// before.
struct WorkspacesTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override {
    ResetProgramDirCaches();
    folder.MakeFolder("Setting");
    // The profile name is owned by the C heap: it is released with free, so whatever replaces it
    // must come from _strdup and not be a literal.
    std::free(const_cast<char*>(TheTestApp().m_pszProfileName));
    TheTestApp().m_pszProfileName = _strdup(folder.Windows("Setting\\Merowlind.ini").c_str());
  }
  void TearDown() override {
    std::free(const_cast<char*>(TheTestApp().m_pszProfileName));
    // Null lets the next SetUp call free without releasing the same string twice.
    TheTestApp().m_pszProfileName = nullptr;
    ResetProgramDirCaches();
  }
  // Makes the name the current workspace. An empty name stands for no current workspace, as in the
  // last menu case.
  void Current(const char* name) { folder.Write("Setting/Merowlind.ini", std::string("[TAB页面分组]\r\nTAB页面分组=") + name + "\r\n"); }
};

TEST_F(WorkspacesTest, NamesThatWouldBreakTheFileAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* name;
    BOOL valid;
  } cases[] = {{"盘中", TRUE},   {"A股 自选", TRUE}, {"", FALSE},      {"a]b", FALSE},     {"[x", FALSE},
               {"k=v", FALSE}, {"a\r\nb", FALSE},  {";note", FALSE}, {" lead", FALSE},   {"trail ", FALSE},
               {"t\tab", FALSE}};
  // Check and write must agree on every name. Of the eleven cases two are valid, and those two
  // stay in the file in the order added, which the count below relies on.
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidWorkspaceName(c.name), c.valid) << c.name;
    EXPECT_EQ(AddWorkspace(c.name), c.valid) << c.name;
  }
  // The letter is allowed, so this name is refused for its length alone.
  EXPECT_FALSE(IsValidWorkspaceName(CString(std::string(128, 'w').c_str())));
  CStringArray names;
  ReadWorkspaceNames(names);
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(names[0], "盘中");
  EXPECT_EQ(names[1], "A股 自选");
  // A page is stored as a name=name line, so a "=" inside the name would move the split between
  // key and value.
  EXPECT_FALSE(AddPageToWorkspace("盘中", "p=1"));
  EXPECT_FALSE(RenameWorkspace("盘中", "x]"));
  EXPECT_EQ(folder.Read("Setting/WindowTab.ini").find("x]"), std::string::npos);
}

TEST_F(WorkspacesTest, ARenameKeepsEveryPageAndRemovesTheOldSection) {
  // A section holds one line per page, and here the first line repeats the workspace's own name.
  // That line counts in ReadWorkspacePages, hence three entries after the rename.
  folder.Write("Setting/WindowTab.ini", "[早盘]\r\n早盘=早盘\r\n分时=分时\r\n日线=日线\r\n[其他]\r\n报价=报价\r\n");
  ASSERT_TRUE(RenameWorkspace("早盘", "晨间"));
  CStringArray names, pages;
  ReadWorkspaceNames(names);
  ASSERT_EQ(names.GetSize(), 2);
  // The renamed section ends up last: 早盘 stood before 其他, 晨间 comes after it.
  EXPECT_EQ(names[0], "其他");
  EXPECT_EQ(names[1], "晨间");
  ReadWorkspacePages("晨间", pages);
  ASSERT_EQ(pages.GetSize(), 3);
  EXPECT_EQ(pages[2], "日线");
  EXPECT_TRUE(AddPageToWorkspace("晨间", "资讯"));
  EXPECT_TRUE(WorkspaceHasPage("晨间", "资讯"));
  EXPECT_TRUE(RemovePageFromWorkspace("晨间", "资讯"));
  EXPECT_FALSE(WorkspaceHasPage("晨间", "资讯"));
  EXPECT_TRUE(DeleteWorkspace("其他"));
  // The array still holds two names from the first read, so a count of 1 also shows that reading
  // replaces the old contents.
  ReadWorkspaceNames(names);
  EXPECT_EQ(names.GetSize(), 1);
}

TEST_F(WorkspacesTest, TabMenusListTheWorkspacesAndThePagesMembership) {
  Current("B");
  CMenu none;
  none.CreatePopupMenu();
  EXPECT_EQ(BuildWorkspaceTabMenu(none), 0);  // no file: no menu
  folder.Write("Setting/WindowTab.ini", "[A]\r\nA=A\r\n[B]\r\n分时=分时\r\n");
  CMenu workspaces;
  workspaces.CreatePopupMenu();
  // The result counts workspaces, not menu items: 2 here, although the separator and the manager
  // entry bring the menu to four.
  EXPECT_EQ(BuildWorkspaceTabMenu(workspaces), 2);
  EXPECT_EQ(MenuLines(workspaces), "1、A:1|2、B:2*|-|管理工作区...:1000");

  // With 分时 stored in B, the first entry depends on membership: a page in the current workspace
  // can be removed (id 1), another can be added (id 100), and without a current workspace neither
  // is offered.
  struct Case {
    const char* current;
    const char* page;
    const char* lines;
  } cases[] = {
      {"B", "分时", "从当前工作区中删除:1|页面另存为...:40505|-|页面设置...:2"},
      {"B", "日线", "添加到当前工作区:100|页面另存为...:40505|-|页面设置...:2"},
      {"", "分时", "页面另存为...:40505|-|页面设置...:2"},
  };
  for (const Case& c : cases) {
    Current(c.current);
    CMenu menu;
    menu.CreatePopupMenu();
    BuildPageTabMenu(menu, c.page);
    EXPECT_EQ(MenuLines(menu), c.lines) << c.current << " " << c.page;
  }
}

// The tab strip of these tests: tab 0 a remembered page without a frame, tab 1 the open page.
struct Strip {
  // Name and data of each tab. The data is 0 while no frame belongs to the tab, otherwise the
  // frame's window handle or a marker.
  std::vector<std::pair<CString, DWORD>> tabs;
  // Only records the request. The tab stays in tabs, so the indices used later do not shift.
  std::vector<int> deleted;
  CFrameWnd* opened = nullptr;
};
// The lambdas below capture nothing and reach the test's local strip through this pointer, so it
// must be set before any of them runs.
Strip* g_strip = nullptr;

TEST_F(WorkspacesTest, ARememberedTabOpensItsPageOrLeavesWithTheWorkspaceEntry) {
  app::RegisterAppResources();
  folder.Write("Setting/WindowTab.ini", "[W]\r\n旧页=旧页\r\n");
  Current("W");
  auto* frame = new CMainFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
  Strip strip;
  strip.tabs = {{"旧页", 0}, {"新页", 0}};
  g_strip = &strip;
  // The links are shared by the whole program, so copies are kept to put back at the end.
  const PageTabLink savedTabs = GetPageTabLink();
  const PageTemplateLink savedTemplates = GetPageTemplateLink();
  PageTabLink& link = GetPageTabLink();
  // Only the address matters: it gives the frame a tab manager that is not null.
  static int manager = 0;
  link.getTabManager = []() -> void* { return &manager; };
  // The BOOL is ignored, so a position and an item pointer are both taken as an index. That is why
  // 1 can pass for a pointer in the last step.
  link.getTabItem = [](WPARAM item, BOOL, CString& name, DWORD& data) -> BOOL {
    if (item >= g_strip->tabs.size()) return FALSE;
    name = g_strip->tabs[item].first;
    data = g_strip->tabs[item].second;
    return TRUE;
  };
  link.setTabData = [](WPARAM item, DWORD data) -> BOOL {
    g_strip->tabs[item].second = data;
    return TRUE;
  };
  link.deleteTab = [](WPARAM item) { g_strip->deleted.push_back((int)item); };
  GetPageTemplateLink().openPageByName = [](LPCSTR name, int) -> CFrameWnd* {
    return CString(name) == "新页" ? g_strip->opened : nullptr;
  };
  auto* page = new CFrameWnd;
  ASSERT_TRUE(page->Create(nullptr, "page", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100)));
  strip.opened = page;

  // The missing page: one message, the tab and the workspace line go.
  frame->ShowWindow(SW_SHOW);
  frame->SetFocus();
  platform::desktop::Pump();
  // Pressed ahead of the call, because the box holds OnActiveTabChanged until it is answered.
  platform::desktop::PressKey(VK_RETURN);  // answers the message box that comes up
  int code = -1;
  EXPECT_EQ(frame->OnActiveTabChanged(0, &code), 0);
  EXPECT_EQ(strip.deleted, std::vector<int>{0});
  EXPECT_FALSE(WorkspaceHasPage("W", "旧页"));
  // The page that opens: its frame is written into the tab.
  EXPECT_EQ(frame->OnActiveTabChanged(1, &code), 0);
  // The tab's data is a DWORD, so the handle is compared after the same narrowing.
  EXPECT_EQ(strip.tabs[1].second, (DWORD)(UINT_PTR)page->m_hWnd);
  // Code -2 on a tab without a frame opens nothing.
  strip.tabs[0].second = 0;
  code = -2;
  EXPECT_EQ(frame->OnActiveTabChanged(0, &code), 0);
  // 旧页 still cannot be opened, so another attempt would have recorded a second deletion.
  EXPECT_EQ(strip.deleted.size(), 1u);
  // By item pointer (here the strip's index 1): the inert marker answers 1 and does nothing; a
  // null pointer answers 0.
  strip.tabs[1].second = 0x2000;
  code = -3;
  EXPECT_EQ(frame->OnActiveTabChanged(1, &code), 1);
  EXPECT_EQ(frame->OnActiveTabChanged(0, &code), 0);

  // The links go back before g_strip is cleared and the windows are destroyed; a lambda called
  // after that would follow a null pointer.
  GetPageTabLink() = savedTabs;
  GetPageTemplateLink() = savedTemplates;
  g_strip = nullptr;
  // Both frames came from new and delete themselves once their window is destroyed, so no delete
  // follows.
  page->DestroyWindow();
  frame->DestroyWindow();
  platform::desktop::Pump();
}

}  // namespace

namespace {

TEST_F(WorkspacesTest, TheManagerListsWorkspacesShowsTheirPagesAndWritesAtOnce) {
  folder.Write("Setting/WindowTab.ini", "[A]\r\nA=A\r\n分时=分时\r\n日线=日线\r\n[B]\r\nB=B\r\n");
  Current("A");
  const PageTemplateLink saved = GetPageTemplateLink();
  // Knows 分时 and 日线 but not A, so two of the three lines in section A are expected as rows.
  GetPageTemplateLink().pageDefinitionExists = [](LPCSTR name) -> BOOL {
    return CString(name) == "分时" || CString(name) == "日线";
  };
  CWorkMan dialog(nullptr);
  // Created modeless, so control returns and the test can call the dialog's methods directly.
  ASSERT_TRUE(dialog.Create(406, nullptr));
  ASSERT_EQ(dialog.m_workspaces.GetItemCount(), 2);
  EXPECT_EQ(dialog.SelectedWorkspace(), "A");
  // The workspace's own line names no page: the list starts at the first page.
  ASSERT_EQ(dialog.m_pages.GetItemCount(), 2);
  EXPECT_EQ(dialog.m_pages.GetItemText(0, 0), "分时");

  EXPECT_FALSE(dialog.AddWorkspaceNamed("B"));    // taken
  EXPECT_FALSE(dialog.AddWorkspaceNamed("C=D"));  // would break the file
  EXPECT_TRUE(dialog.AddWorkspaceNamed("C"));
  // The new workspace becomes the selected one, and the page and rename calls below act on it.
  EXPECT_EQ(dialog.SelectedWorkspace(), "C");
  EXPECT_TRUE(dialog.AddPageNamed("日线"));
  EXPECT_TRUE(WorkspaceHasPage("C", "日线"));
  EXPECT_FALSE(dialog.RenameWorkspaceTo("x]"));
  EXPECT_TRUE(dialog.RenameWorkspaceTo("晚盘"));
  EXPECT_TRUE(WorkspaceHasPage("晚盘", "日线"));
  CStringArray names;
  ReadWorkspaceNames(names);
  // A, B and 晚盘: the rename replaced C instead of adding a fourth section.
  EXPECT_EQ(names.GetSize(), 3);
  EXPECT_EQ(ReadCurrentWorkspace(), "A");  // a rename leaves the current workspace alone
  dialog.DestroyWindow();
  GetPageTemplateLink() = saved;
  platform::desktop::Pump();
}

}  // namespace

namespace {

std::vector<std::string> g_renames;

// A page's rename goes to its definition first; only a rename the registry did shows in the list
// and moves the workspace's line.
TEST_F(WorkspacesTest, APageRenamedInTheManagerRenamesItsDefinitionThenItsLine) {
  folder.Write("Setting/WindowTab.ini", "[A]\r\nA=A\r\n分时=分时\r\n日线=日线\r\n");
  Current("A");
  const PageTemplateLink saved = GetPageTemplateLink();
  g_renames.clear();
  GetPageTemplateLink().pageDefinitionExists = [](LPCSTR name) -> BOOL { return CString(name) != "A"; };
  GetPageTemplateLink().renamePageDefinition = [](LPCSTR from, LPCSTR to) -> BOOL {
    // Logged before the answer is given, so a refused rename shows up too.
    g_renames.push_back(std::string(from) + ">" + to);
    return CString(to) != "已有";  // the registry refuses a name it holds
  };
  CWorkMan dialog(nullptr);
  ASSERT_TRUE(dialog.Create(406, nullptr));
  ASSERT_NE(dialog.GetDlgItem(10067), nullptr);
  ASSERT_EQ(dialog.m_pages.GetItemCount(), 2);
  // Row 1 is 日线; RenamePageTo works on the selected row.
  dialog.m_pages.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_FALSE(dialog.RenamePageTo("已有"));
  EXPECT_FALSE(dialog.RenamePageTo("x=y"));  // never reaches the registry
  EXPECT_TRUE(dialog.RenamePageTo("周线"));
  // Three calls leave two entries, and both start from 日线 because the refused rename did not
  // change the row.
  EXPECT_EQ(g_renames, (std::vector<std::string>{"日线>已有", "日线>周线"}));
  EXPECT_EQ(dialog.m_pages.GetItemText(1, 0), "周线");
  EXPECT_TRUE(WorkspaceHasPage("A", "周线"));
  EXPECT_FALSE(WorkspaceHasPage("A", "日线"));
  EXPECT_FALSE(WorkspaceHasPage("A", "已有"));
  dialog.DestroyWindow();
  GetPageTemplateLink() = saved;
  platform::desktop::Pump();
}

}  // namespace
