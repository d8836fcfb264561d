// The folder browser: the folder chosen comes back as an identifier of the task allocator, the
// callback hears the start and each selection and can select by path or identifier, a folder
// without a path cannot be taken with BIF_RETURNONLYFSDIRS, and the tree starts at the root given.
#include <gtest/gtest.h>
#include <utime.h>

#include <string>
#include <vector>

#include "Utf8Text.h"
#include "WindowTestSupport.h"
#include "testing/TempFolder.h"
#include "win32/ShlObj.h"
#include "win32/TreeView.h"
#include "win32/Windows.h"

namespace {

std::string PathOf(LPCITEMIDLIST id) {
  char path[MAX_PATH] = {};
  return id && SHGetPathFromIDList(id, path) ? path : "<none>";
}

std::string ItemText(HWND tree, HTREEITEM item) {
  char text[MAX_PATH] = {};
  TVITEM tv{};
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = sizeof text;
  SendMessage(tree, TVM_GETITEM, 0, (LPARAM)&tv);
  return text;
}

// What the callback does once the dialog is up, and what it saw.
struct BrowseScript {
  BOOL byPath = TRUE;
  LPARAM select = 0;      // a path (byPath) or an identifier; 0 selects nothing
  UINT button = IDOK;     // pressed after the selection
  bool okEnabled = false;  // OK's state just before the button
  std::string before;     // a path selected first, so the tree lists the folders on its way
  std::string aged;       // a folder (Linux path) whose write time then moves back
  std::string root;       // the text of the tree's root item
  std::vector<std::string> selections;  // paths of BFFM_SELCHANGED
  int initialized = 0;
};

int CALLBACK Callback(HWND dlg, UINT msg, LPARAM lp, LPARAM data) {
  auto* s = reinterpret_cast<BrowseScript*>(data);
  if (msg == BFFM_SELCHANGED) s->selections.push_back(PathOf((LPCITEMIDLIST)lp));
  if (msg != BFFM_INITIALIZED) return 0;
  ++s->initialized;
  HWND tree = GetDlgItem(dlg, kBrowseTree);
  s->root = ItemText(tree, (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  if (!s->before.empty()) SendMessage(dlg, BFFM_SETSELECTION, TRUE, (LPARAM)s->before.c_str());
  if (!s->aged.empty()) {
    const utimbuf old{86400 * 365, 86400 * 365};
    utime(s->aged.c_str(), &old);
  }
  if (s->select) SendMessage(dlg, BFFM_SETSELECTION, s->byPath, s->select);
  s->okEnabled = IsWindowEnabled(GetDlgItem(dlg, IDOK)) != FALSE;
  PostMessage(dlg, WM_COMMAND, MAKEWPARAM(s->button, BN_CLICKED), 0);
  if (s->button == IDOK && !s->okEnabled) PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return 0;
}

struct BrowseFolderTest : ::testing::Test {
  wintest::CleanDesktop clean;
  platform::TempFolder dir;
  long blocks = 0;
  // The folders are made under their Linux (UTF-8) names; Windows paths and names are GBK.
  void SetUp() override {
    for (const std::string& folder : {std::string("home"), std::string("home/Desktop"), "home/Desktop/" + U8(u8"行情"),
                                      "home/Desktop/" + U8(u8"数据"), "home/Desktop/" + U8(u8"数据") + "/" + U8(u8"日线")})
      dir.MakeFolder(folder);
    blocks = platform::TaskMemoryBlocksInUse();
  }
  void TearDown() override { EXPECT_EQ(platform::TaskMemoryBlocksInUse(), blocks); }
  std::string Desktop(const std::string& below) { return dir.Windows("home\\Desktop\\" + below); }
  // Runs the dialog; the chosen folder's path ("<none>" for none), its identifier freed.
  std::string Browse(BrowseScript& s, UINT flags, LPCITEMIDLIST root = nullptr, char* name = nullptr) {
    BROWSEINFO bi{};
    bi.pidlRoot = root;
    bi.pszDisplayName = name;
    bi.lpszTitle = "请选择数据目录";
    bi.ulFlags = flags;
    bi.lpfn = Callback;
    bi.lParam = (LPARAM)&s;
    LPITEMIDLIST chosen = SHBrowseForFolder(&bi);
    std::string path = PathOf(chosen);
    CoTaskMemFree(chosen);
    return path;
  }
};

TEST_F(BrowseFolderTest, TheFolderSelectedByPathComesBackWithItsName) {
  const std::string daily = Desktop("数据\\日线");
  BrowseScript s;
  s.select = (LPARAM)daily.c_str();
  char name[MAX_PATH] = "x";
  EXPECT_EQ(Browse(s, BIF_RETURNONLYFSDIRS, nullptr, name), daily);
  EXPECT_EQ(std::string(name), "日线");
  EXPECT_EQ(s.initialized, 1);
  EXPECT_EQ(s.root, "桌面");
  // The desktop first, then the selection opened down to the folder.
  ASSERT_FALSE(s.selections.empty());
  EXPECT_EQ(s.selections.back(), daily);
}

// Something made in a folder on the way moves its write time between the tree's listing and the
// selection (other programs write into the temporary folder all the time): the selection holds.
TEST_F(BrowseFolderTest, AFolderWrittenToAfterTheListingIsStillSelectedByPath) {
  const std::string market = Desktop("行情");
  for (const std::string& aged : {dir.Linux("home/Desktop"), dir.Linux("home")}) {
    BrowseScript s;
    s.before = Desktop("数据\\日线");
    s.select = (LPARAM)market.c_str();
    s.aged = aged;
    EXPECT_EQ(Browse(s, BIF_RETURNONLYFSDIRS), market) << aged;
  }
}

TEST_F(BrowseFolderTest, CancelAndVirtualFoldersUnderReturnOnlyFsDirsGiveNothing) {
  LPITEMIDLIST computer = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
  const std::string market = Desktop("行情");
  struct Case {
    BOOL byPath;
    LPARAM select;
    UINT button, flags;
    bool okEnabled;
    std::string result;
  } cases[] = {
      {TRUE, (LPARAM)market.c_str(), IDCANCEL, BIF_RETURNONLYFSDIRS, true, "<none>"},
      // "我的电脑" has no path: OK stays grey with the flag, and is taken without it.
      {FALSE, (LPARAM)computer, IDOK, BIF_RETURNONLYFSDIRS, false, "<none>"},
      {FALSE, (LPARAM)computer, IDOK, 0, true, "<none>"},
      {TRUE, (LPARAM)market.c_str(), IDOK, 0, true, market},
  };
  for (const Case& c : cases) {
    BrowseScript s;
    s.byPath = c.byPath;
    s.select = c.select;
    s.button = c.button;
    EXPECT_EQ(Browse(s, c.flags), c.result) << c.flags << " " << c.button;
    EXPECT_EQ(s.okEnabled, c.okEnabled) << c.flags;
  }
  CoTaskMemFree(computer);
}

TEST_F(BrowseFolderTest, TheTreeStartsAtTheRootAndCannotLeaveIt) {
  const std::string data = Desktop("数据");
  std::wstring wide(MAX_PATH, L'\0');
  wide.resize((size_t)MultiByteToWideChar(CP_ACP, 0, data.c_str(), -1, wide.data(), MAX_PATH) - 1);
  IShellFolder* desktop = nullptr;
  ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
  LPITEMIDLIST root = nullptr;
  ASSERT_EQ(desktop->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, &root, nullptr), S_OK);
  desktop->Release();
  const std::string outside = Desktop("行情");
  BrowseScript s;
  s.select = (LPARAM)outside.c_str();
  EXPECT_EQ(Browse(s, BIF_RETURNONLYFSDIRS, root), data);  // the selection stays on the root
  EXPECT_EQ(s.root, "数据");
  CoTaskMemFree(root);
}

}  // namespace
