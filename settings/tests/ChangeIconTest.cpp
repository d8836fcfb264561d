// "更改图标" over a fresh home: a whole icon becomes the user's icon with a desktop entry that
// shows it; a second change, an empty path and damaged icon files are refused with their
// messages and change nothing. The table preview window holds its report tab bar.
#include "settings/DlgChangeIcon.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "display/Desktop.h"
#include "settings/TablePreviewWnd.h"
#include "settings/tests/DialogFixture.h"
#include "tabs/TableBaseWnd.h"
#include "win32/WholeFile.h"

namespace {

// An icon file of n images of the given byte sizes, each right after the directory.
std::string IconBytes(const std::vector<int>& sizes, int claimPast = 0) {
  // A 6-byte header, then 16 bytes per image. Sizes 40 and 60 give a 38-byte directory, images at
  // offsets 38 and 78, and a file of 138 bytes. An empty list leaves the header alone with a count
  // of 0.
  std::string bytes(6 + 16 * sizes.size(), '\0');
  bytes[2] = 1;
  bytes[4] = (char)sizes.size();
  size_t offset = bytes.size();
  for (size_t i = 0; i < sizes.size(); ++i) {
    char* entry = &bytes[6 + 16 * i];
    entry[0] = 32, entry[1] = 32;
    // Only the last entry's size is inflated. With claimPast 1 the 60-byte image claims 61, so the
    // directory promises one byte more than the file holds.
    const int size = sizes[i] + (i + 1 == sizes.size() ? claimPast : 0);
    memcpy(entry + 8, &size, 4);
    const int at = (int)offset;
    memcpy(entry + 12, &at, 4);
    offset += sizes[i];
  }
  // Filler rather than a picture: these tests depend on the directory agreeing with the lengths,
  // not on an image that decodes.
  for (int size : sizes) bytes += std::string((size_t)size, '\x5A');
  return bytes;
}

struct ChangeIconTest : ColumnDialogTest {
  // Turns a Windows path under the temporary folder into its Linux path, and gives an empty string
  // for a path outside it. The first test uses that to prove the user's icon lands inside the
  // fresh home.
  std::string Linux(const CString& windowsPath) {
    std::string path = (LPCSTR)windowsPath;
    const std::string root = folder.WindowsPath();
    return path.compare(0, root.size(), root) == 0 ? folder.Linux(path.substr(root.size())) : std::string();
  }
  // Calls OnChange directly after filling the path box, so no button click is simulated.
  void Change(CDlgChangeIcon& dialog, const std::string& path) {
    dialog.SetDlgItemText(IDC_CHANGE_ICON_PATH, path.c_str());
    dialog.OnChange();
  }
};

// The two changes depend on their order: the second is refused because the first has already put
// the user's icon in place. The recorded messages are not cleared between them, hence the counts 1
// and then 2.
TEST_F(ChangeIconTest, AWholeIconBecomesTheUsersIconOnceAndTheDesktopEntryShowsIt) {
  const std::string icon = IconBytes({40, 60});
  folder.Write("blue.ico", icon);
  CDlgChangeIcon dialog(&owner);
  ASSERT_TRUE(dialog.Create(IDD_CHANGE_ICON, &owner));
  Change(dialog, folder.Windows("blue.ico"));
  const CString own = GetUserIconPath();
  ASSERT_FALSE(own.IsEmpty());
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(host.asked[0], "更改成功，更改后的文件是：" + std::string((LPCSTR)own) + "!");
  ASSERT_FALSE(Linux(own).empty()) << (LPCSTR)own;
  std::string stored;
  ASSERT_TRUE(platform::ReadWholeFile(Linux(own), stored));
  EXPECT_EQ(stored, icon);
  std::string entry;
  ASSERT_TRUE(platform::ReadWholeFile(Linux(GetUserDesktopEntryPath()), entry));
  EXPECT_NE(entry.find("Icon=" + Linux(own) + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Type=Application\n"), std::string::npos) << entry;
  // It starts this very program on this data tree, in a window.
  char self[4096] = {};
  // readlink writes no terminating zero, so the string below is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  EXPECT_NE(entry.find("\"" + std::string(self, (size_t)length) + "\"\n"), std::string::npos) << entry;
  // The match ends at the folder path, leaving open what follows it inside the quoted argument.
  EXPECT_NE(entry.find("Exec=env QV_DISPLAY=sdl \"QV_HOME=" + folder.LinuxPath()), std::string::npos) << entry;

  // A second change finds the user's icon there and leaves it.
  folder.Write("red.ico", IconBytes({40}));
  Change(dialog, folder.Windows("red.ico"));
  ASSERT_EQ(host.asked.size(), 2u);
  EXPECT_EQ(host.asked[1], "不能将文件" + folder.Windows("red.ico") + "复制到" + std::string((LPCSTR)own));
  // Reads the stored icon again: it must still hold the 138 bytes of blue.ico, not those of
  // red.ico.
  ASSERT_TRUE(platform::ReadWholeFile(Linux(own), stored));
  EXPECT_EQ(stored, icon);
  dialog.DestroyWindow();
}

// Each file breaks one thing: nothing.ico has a valid header with no images, short.ico claims a
// byte past its end, and text.ico has no icon header. The first and last share one message.
TEST_F(ChangeIconTest, MissingOrDamagedIconFilesAreRefusedWithTheirMessages) {
  folder.Write("nothing.ico", IconBytes({}));
  folder.Write("short.ico", IconBytes({40, 60}, 1));
  folder.Write("text.ico", "not an icon at all");
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {"", "更改失败：文件不存在或不能打开!"},
      {folder.Windows("missing.ico"), "更改失败：" + folder.Windows("missing.ico") + "文件不存在或不能打开!"},
      {folder.Windows("nothing.ico"), "更改失败：" + folder.Windows("nothing.ico") + "文件不合法(无图标)!"},
      {folder.Windows("text.ico"), "更改失败：" + folder.Windows("text.ico") + "文件不合法(无图标)!"},
      {folder.Windows("short.ico"), "更改失败：" + folder.Windows("short.ico") + "文件不合法(图标数据长度不一至)!"},
  };
  CDlgChangeIcon dialog(&owner);
  ASSERT_TRUE(dialog.Create(IDD_CHANGE_ICON, &owner));
  for (const auto& c : cases) {
    // Cleared for each case, so the single message counted below belongs to that case alone.
    host.asked.clear();
    Change(dialog, c.path);
    ASSERT_EQ(host.asked.size(), 1u) << c.path;
    EXPECT_EQ(host.asked[0], c.message);
  }
  // Checked after all five refusals: the home started without a user icon and must still have
  // none.
  EXPECT_EQ(::GetFileAttributes(GetUserIconPath()), INVALID_FILE_ATTRIBUTES);
  dialog.DestroyWindow();
}

// Asks the message function directly, with X standing in for the path, so codes can be checked
// without making a file that causes them. Code -11 stands for a value with no message of its own.
TEST_F(ChangeIconTest, EveryResultCodeHasItsMessage) {
  const struct {
    int code;
    const char* message;
  } cases[] = {{1, "更改成功，更改后的文件是：X!"}, {0, "更改失败：参数不合法！"}, {-3, "更改失败：X文件不合法(无资源段)!"},
               {-4, "更改失败：X文件不合法(无组图标)!"}, {-5, "更改失败：内存不足!"}, {-7, "更改失败：X文件不合法(无主图标)!"},
               {-8, "更改失败：X文件不合法(与要求的组图标分类数不一对)!"}, {-11, "未知的返回"}};
  for (const auto& c : cases) EXPECT_EQ(ChangeIconMessage(c.code, "X"), c.message) << c.code;
}

TEST_F(ChangeIconTest, ThePreviewWindowHoldsAReportTabBarOverItsClientArea) {
  CTablePreviewWnd preview;
  ASSERT_TRUE(preview.Create(CRect(0, 0, 360, 240), &owner, 77));
  char name[64] = {};
  ::GetClassName(preview.m_hWnd, name, sizeof name);
  EXPECT_STREQ(name, "预览表格");
  CTableBaseWnd* bar = preview.GetTableBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(::IsWindow(bar->m_hWnd));
  EXPECT_EQ(::GetDlgCtrlID(bar->m_hWnd), (int)IDC_TABLE_PREVIEW_BAR);
  EXPECT_EQ(::GetParent(bar->m_hWnd), preview.m_hWnd);
  // Resizing the window must resize the bar too. The bar's client area equals the full 300 by 200,
  // so neither window may lose space to a border.
  preview.MoveWindow(0, 0, 300, 200);
  CRect area;
  bar->GetClientRect(&area);
  EXPECT_EQ(area.Width(), 300);
  EXPECT_EQ(area.Height(), 200);
  // A picture is saved only when the variable names a folder; pumping first lets pending painting
  // finish.
  if (const char* out = std::getenv("QV_TEST_OUTPUT")) {
    platform::desktop::Pump();
    platform::desktop::SaveWindowPng(preview.m_hWnd, (std::string(out) + "/table-preview.png").c_str());
  }
  // Created while the first window still exists, since registering the same class name twice would
  // fail.
  CTablePreviewWnd second;  // the class is registered once
  EXPECT_TRUE(second.Create(CRect(0, 0, 100, 100), &owner, 78));
  second.DestroyWindow();
  preview.DestroyWindow();
  platform::desktop::Pump();
}

}  // namespace
