// The file dialog's arguments and record size (the folder chooser's tree: ShellFolderTreeTest).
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
  // The filter is split at the bars and ends at the first empty part. Two pairs give four parts,
  // with "*.*" at index 3, and the text after the double bar is dropped.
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

// Types into the dialog as it is being initialised. The keys wait in the queue until the dialog's
// own loop runs, so DoModal can finish without a user.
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
  // The hook is called just because OFN_ENABLEHOOK is set. The typed "day" has no extension, so
  // the default "txt" completes it to the file that OFN_FILEMUSTEXIST demands.
  CTevFileDialogBase dlg(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST | OFN_ENABLEHOOK, "文本文件|*.txt||", nullptr);
  dlg.m_ofn.lpfnHook = TypeName;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::string(dlg.GetPathName()), folder.Windows("day.txt"));
  EXPECT_EQ(dlg.m_ofn.lStructSize, CTevFileDialogBase::kFullRecordSize);
  desk::Pump();
}

}  // namespace
