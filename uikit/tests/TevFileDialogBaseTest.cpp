// The file dialog's arguments and record size, and the folder chooser handing the tree's chosen
// folder to its path box and to the caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "platform/testing/TempFolder.h"
#include "resources/Resource.h"
#include "uikit/TevFileDialogBase.h"

namespace desk = platform::desktop;

namespace {

TEST(TevFileDialogBaseTest, KeepsItsArgumentsAndSplitsTheFilter) {
  CTevFileDialogBase dlg(FALSE, "txt", "导出.txt", 0x2 /* overwrite prompt */, "文本文件|*.txt|所有文件|*.*||ignored|", nullptr);
  EXPECT_FALSE(dlg.IsOpenDialog());
  EXPECT_EQ(std::string(dlg.GetDefExt()), "txt");
  EXPECT_EQ(std::string(dlg.GetFileName()), "导出.txt");
  ASSERT_EQ(dlg.GetFilterParts().GetSize(), 4);
  EXPECT_EQ(std::string(dlg.GetFilterParts()[3]), "*.*");
  // The layer reports the NT family: the full record.
  EXPECT_EQ(dlg.GetRecordSize(), CTevFileDialogBase::kFullRecordSize);
  EXPECT_EQ(dlg.GetFlags(), 2u);
  CTevFileDialogBase plain(TRUE);
  EXPECT_EQ(plain.GetFilterParts().GetSize(), 0);
}

std::vector<std::string> g_calls;

struct FakeTree : IFolderTree {
  void Init(HWND h) override { g_calls.push_back(h ? "init" : "init-none"); }
  void OnItemExpanding(NMHDR*) override { g_calls.push_back("expand"); }
  void OnRightClick(NMHDR*) override { g_calls.push_back("rclick"); }
  void OnDeleteItem(NMHDR*) override { g_calls.push_back("delete"); }
  BOOL OnSelChanged(NMHDR* p, CString& path) override {
    g_calls.push_back("sel");
    if (p->idFrom != IDC_FOLDER_TREE) return FALSE;
    path = "C:\\行情\\导出";
    return TRUE;
  }
};

IFolderTree* MakeFake() { return new FakeTree; }

TEST(TevFileDialogBaseTest, TheFolderChooserFollowsItsTree) {
  g_calls.clear();
  CTevFileDialogHook::SetFolderTreeFactory(MakeFake);
  CString chosen = "unchanged";
  resources::RegisterProgramResources();
  CTevFileDialogHook hook(&chosen);
  ASSERT_TRUE(hook.Create(IDD_FOLDER_HOOK));
  HWND tree = ::GetDlgItem(hook.m_hWnd, IDC_FOLDER_TREE);
  ASSERT_NE(tree, nullptr);
  for (int code : {(int)TVN_ITEMEXPANDINGA, (int)NM_RCLICK, (int)TVN_DELETEITEMA, (int)TVN_SELCHANGEDA}) {
    NMHDR nm{tree, (UINT_PTR)IDC_FOLDER_TREE, (UINT)code};
    EXPECT_EQ(hook.SendMessage(WM_NOTIFY, IDC_FOLDER_TREE, (LPARAM)&nm), 0);
  }
  EXPECT_EQ(g_calls, (std::vector<std::string>{"init", "expand", "rclick", "delete", "sel"}));
  CString shown;
  hook.GetDlgItemText(IDC_FOLDER_PATH, shown);
  EXPECT_EQ(std::string(shown), "C:\\行情\\导出");
  hook.OnOK();
  EXPECT_EQ(std::string(chosen), "C:\\行情\\导出");
  hook.DestroyWindow();
  desk::Pump();
  CTevFileDialogHook::SetFolderTreeFactory(nullptr);
}


UINT_PTR CALLBACK TypeName(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    desk::TypeText(std::string_view("day"));
    desk::PressKey(VK_RETURN);
  }
  return 0;
}

TEST(TevFileDialogBaseTest, ShowsTheLayersDialogWithItsRecordSize) {
  platform::TempFolder folder;
  folder.Write("day.txt", "1");
  CTevFileDialogBase dlg(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST | OFN_ENABLEHOOK, "文本文件|*.txt||", nullptr);
  dlg.m_ofn.lpfnHook = TypeName;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::string(dlg.GetPathName()), folder.Windows("day.txt"));
  EXPECT_EQ(dlg.m_ofn.lStructSize, CTevFileDialogBase::kFullRecordSize);
  desk::Pump();
}

}  // namespace
