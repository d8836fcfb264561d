// The page-tab bar's shared services: a page defined by the user joins the current workspace (and
// only when there is one), leaves it again, and the one process-wide integer slot.
#include <gtest/gtest.h>

#include <string>

#include "app/Workspaces.h"
#include "app/tests/TestApp.h"
#include "foundation/ProgramPaths.h"
#include "pages/PageSettings.h"
#include "tabs/TabManagerWnd.h"
#include "testing/TempFolder.h"
#include "win32/Paths.h"

namespace {

struct WorkspaceServicesTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override {
    platform::SetModuleFileName(folder.WindowsPath() + "Merowlind.exe");
    ResetProgramDirCaches();
    folder.MakeFolder("Setting");
    std::free(const_cast<char*>(TheTestApp().m_pszProfileName));
    TheTestApp().m_pszProfileName = _strdup(folder.Windows("Setting\\Merowlind.ini").c_str());
  }
  void TearDown() override {
    std::free(const_cast<char*>(TheTestApp().m_pszProfileName));
    TheTestApp().m_pszProfileName = nullptr;
    ResetProgramDirCaches();
  }
  void Current(const char* name) {
    folder.Write("Setting/Merowlind.ini", std::string("[TAB页面分组]\r\nTAB页面分组=") + name + "\r\n");
  }
  static std::string Pages(const char* workspace) {
    CStringArray pages;
    ReadWorkspacePages(workspace, pages);
    std::string out;
    for (int i = 0; i < pages.GetSize(); ++i) out += (i ? "," : "") + std::string((LPCSTR)pages[i]);
    return out;
  }
  std::string File() { return folder.Exists("Setting/WindowTab.ini") ? folder.Read("Setting/WindowTab.ini") : "(none)"; }
};

TEST_F(WorkspaceServicesTest, ANewPageJoinsTheCurrentWorkspaceOnlyWhenThereIsOne) {
  PageSetting page("我的分析", "", "", -1);
  // No current workspace (missing, then empty): nothing is written, the file is not made.
  EXPECT_EQ(AddPageToCurrentWorkspace(&page), 0);
  Current("");
  EXPECT_EQ(AddPageToCurrentWorkspace(&page), 0);
  EXPECT_EQ(RemovePageFromCurrentWorkspace("我的分析"), 0);
  EXPECT_EQ(File(), "(none)");
  EXPECT_EQ(AddPageToCurrentWorkspace(nullptr), 0);

  // A workspace not in the file yet: its section is made with the page as its only line.
  Current("盘面");
  EXPECT_NE(AddPageToCurrentWorkspace(&page), 0);
  EXPECT_EQ(Pages("盘面"), "我的分析");
  // The same page again leaves one line; another page follows it.
  EXPECT_NE(AddPageToCurrentWorkspace(&page), 0);
  PageSetting other("分时", "", "", -1);
  EXPECT_NE(AddPageToCurrentWorkspace(&other), 0);
  EXPECT_EQ(Pages("盘面"), "我的分析,分时");
  EXPECT_TRUE(WorkspaceHasPage("盘面", "分时"));

  EXPECT_NE(RemovePageFromCurrentWorkspace("我的分析"), 0);
  EXPECT_FALSE(WorkspaceHasPage("盘面", "我的分析"));
  EXPECT_TRUE(WorkspaceHasPage("盘面", "分时"));
}

TEST(StaticIntParamTest, EveryCallOverwritesTheOneSlot) {
  int* first = StaticIntParam(121);
  EXPECT_EQ(*first, 121);
  int* second = StaticIntParam(123);
  EXPECT_EQ(first, second);
  EXPECT_EQ(*first, 123);
}

}  // namespace
