// The open and save dialogs driven by typed input: names, folders, patterns and full paths in the
// name box, the default extension, the existence and overwrite questions, and a short buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "mfc/FileDialog.h"
#include "platform/testing/TempFolder.h"

namespace desk = platform::desktop;

namespace {

// A typed text, or a key when `text` is null.
struct Step {
  const char* text;
  UINT vk;
};

std::vector<Step> g_steps;         // typed once the dialog is up, its name box focused
std::vector<std::string> g_lines;  // the list's lines when the dialog last ended or accepted

void Play(const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.text) desk::TypeText(std::string_view(s.text));
    else desk::PressKey(s.vk);
  }
}

UINT_PTR CALLBACK ListHook(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) Play(g_steps);
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    g_lines.clear();
    HWND list = GetDlgItem(dlg, kFileDlgList);
    int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char buf[MAX_PATH] = {};
      SendMessage(list, LB_GETTEXT, i, (LPARAM)buf);
      g_lines.push_back(buf);
    }
  }
  return 0;
}

struct FileDialogTest : ::testing::Test {
  wintest::CleanDesktop clean;
  platform::TempFolder folder;
  char file[MAX_PATH] = {};
  char title[64] = {};
  OPENFILENAME ofn{};
  void SetUp() override {
    folder.Write("a.txt", "a");
    folder.Write("b.csv", "b");
    folder.Write("C.TXT", "c");
    folder.MakeFolder("data");
    folder.Write("data/d.txt", "d");
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = "文本文件\0*.txt\0所有文件\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = folder.WindowsPath().c_str();
    ofn.Flags = OFN_ENABLEHOOK;
    ofn.lpfnHook = ListHook;
  }
};

const Step kEnter{nullptr, VK_RETURN};
const Step kEscape{nullptr, VK_ESCAPE};

TEST_F(FileDialogTest, TypedNamesFoldersPatternsAndFullPathsChooseOrNavigate) {
  struct Case {
    bool save;
    DWORD flags;
    const char* defExt;
    std::vector<Step> steps;
    bool ok;
    std::string path;  // relative to the folder; checked when ok
    std::vector<std::string> lines;  // the list when the dialog ended
  };
  const std::string full = folder.Windows("data\\d.txt");
  std::vector<Case> cases = {
      {false, 0, nullptr, {{"a.txt", 0}, kEnter}, true, "a.txt", {"[data]", "a.txt", "C.TXT"}},
      // A folder opens; the default extension completes a bare name.
      {false, OFN_FILEMUSTEXIST, "txt", {{"data", 0}, kEnter, {"d", 0}, kEnter}, true, "data\\d.txt", {"d.txt"}},
      // A missing file is refused with a question box (answered), then the dialog is cancelled.
      {false, OFN_FILEMUSTEXIST, nullptr, {{"x.txt", 0}, kEnter, kEnter, kEscape}, false, "", {"[data]", "a.txt", "C.TXT"}},
      // Without the flag a missing name is chosen as typed.
      {false, 0, nullptr, {{"x.txt", 0}, kEnter}, true, "x.txt", {"[data]", "a.txt", "C.TXT"}},
      // A pattern filters the list in place of the filter's.
      {false, 0, nullptr, {{"*.csv", 0}, kEnter, kEscape}, false, "", {"[data]", "b.csv"}},
      {false, 0, nullptr, {{full.c_str(), 0}, kEnter}, true, "data\\d.txt", {"[data]", "a.txt", "C.TXT"}},
      // Saving over a file asks first: No keeps the dialog, Yes chooses.
      {true, OFN_OVERWRITEPROMPT, "*.txt", {{"a", 0}, kEnter, {nullptr, 'N'}, kEscape}, false, "", {"[data]", "a.txt", "C.TXT"}},
      {true, OFN_OVERWRITEPROMPT, "*.txt", {{"a", 0}, kEnter, {nullptr, 'Y'}}, true, "a.txt", {"[data]", "a.txt", "C.TXT"}},
      // A save into a folder that does not exist is refused.
      {true, 0, nullptr, {{"nowhere\\n.txt", 0}, kEnter, kEnter, kEscape}, false, "", {"[data]", "a.txt", "C.TXT"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    file[0] = '\0';
    ofn.Flags = OFN_ENABLEHOOK | c.flags;
    ofn.lpstrDefExt = c.defExt;
    g_lines.clear();
    g_steps = c.steps;
    BOOL ok = c.save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    desk::Pump();
    ASSERT_EQ(ok, c.ok) << i;
    EXPECT_EQ(CommDlgExtendedError(), 0u) << i;
    EXPECT_EQ(g_lines, c.lines) << i;
    if (!c.ok) continue;
    std::string path = folder.Windows(c.path);
    EXPECT_EQ(std::string(file), path) << i;
    EXPECT_EQ(std::string(file + ofn.nFileOffset), path.substr(path.rfind('\\') + 1)) << i;
    EXPECT_EQ(std::string(file + ofn.nFileExtension), "txt") << i;
    EXPECT_EQ(std::string(title), path.substr(path.rfind('\\') + 1)) << i;
  }
}

TEST_F(FileDialogTest, AShortBufferOrAWrongRecordIsReported) {
  ofn.nMaxFile = 5;
  g_steps = {{"a.txt", 0}, kEnter};
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
  size_t need = folder.Windows("a.txt").size() + 1;
  EXPECT_EQ((unsigned char)file[0] | ((unsigned char)file[1] << 8), (int)need);

  ofn.nMaxFile = sizeof file;
  ofn.lStructSize = 12;
  EXPECT_FALSE(GetSaveFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
  // The older record size of the 32-bit system is taken, and a cancel clears the error.
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
  g_steps = {kEscape};
  EXPECT_FALSE(GetSaveFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, TheClassWrapperSplitsItsFilterAndNamesTheParts) {
  CFileDialog dlg(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST | OFN_ENABLEHOOK, "所有文件|*.*");
  dlg.m_ofn.lpfnHook = ListHook;
  g_steps = {{"b.csv", 0}, kEnter};
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::string(dlg.GetPathName()), folder.Windows("b.csv"));
  EXPECT_EQ(std::string(dlg.GetFileName()), "b.csv");
  EXPECT_EQ(std::string(dlg.GetFileExt()), "csv");
  EXPECT_EQ(std::string(dlg.GetFileTitle()), "b");
  EXPECT_EQ(dlg.m_ofn.nFilterIndex, 1u);
}

}  // namespace
