// TB_SAVERESTORE lets the notify window keep data of its own with the buttons: options in front
// of them on save, read back before the buttons on restore. Data that does not add up is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ScratchFolder.h"
#include "WindowTestSupport.h"
#include "mfc/Afx.h"

namespace {

// The two option words a customisable bar keeps in front of its buttons.
DWORD g_iconOption = 0, g_textOption = 0;
std::vector<int> g_restoredItems;
int g_claimButtons = -1;  // >= 0: the owner claims this many buttons whatever the data holds

LRESULT CALLBACK OptionsOwner(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    auto* hdr = (NMHDR*)lParam;
    if (hdr->code == (UINT)TBN_SAVE) {
      auto* nm = (NMTBSAVE*)lParam;
      if (nm->iItem == -1) {
        nm->cbData += 2 * sizeof(DWORD);
        *nm->pCurrent++ = g_iconOption;
        *nm->pCurrent++ = g_textOption;
      }
      return 0;
    }
    if (hdr->code == (UINT)TBN_RESTORE) {
      auto* nm = (NMTBRESTORE*)lParam;
      if (nm->iItem == -1) {
        g_iconOption = *nm->pCurrent++;
        g_textOption = *nm->pCurrent++;
        nm->cButtons = (int)((nm->cbData - 2 * sizeof(DWORD)) / nm->cbBytesPerRecord);
        if (g_claimButtons >= 0) nm->cButtons = g_claimButtons;
      } else {
        g_restoredItems.push_back(nm->tbButton.idCommand);
      }
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct ToolbarSaveTest : ::testing::Test {
  void SetUp() override {
    platform::SetRegistryStoreFile(folder.Path() + "/registry");
    platform::RegisterControlClasses();
    WNDCLASS wc{};
    wc.lpfnWndProc = OptionsOwner;
    wc.lpszClassName = "ToolbarOptionsOwner";
    RegisterClass(&wc);
    owner = CreateWindowEx(0, "ToolbarOptionsOwner", "", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    bar = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD, 0, 0, 300, 30, owner, nullptr, nullptr, nullptr);
    SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBBUTTON buttons[3]{};
    const int commands[] = {101, 0, 102};
    for (int i = 0; i < 3; ++i) {
      buttons[i].idCommand = commands[i];
      buttons[i].iBitmap = i;
      buttons[i].fsState = TBSTATE_ENABLED;
      buttons[i].fsStyle = commands[i] ? TBSTYLE_BUTTON : TBSTYLE_SEP;
    }
    SendMessage(bar, TB_ADDBUTTONS, 3, (LPARAM)buttons);
    g_restoredItems.clear();
  }
  void TearDown() override {
    g_claimButtons = -1;
    DestroyWindow(owner);
  }

  BOOL SaveRestore(BOOL save) {
    TBSAVEPARAMS p{HKEY_CURRENT_USER, "Software\\Qv\\Bars", "Trade"};
    return (BOOL)SendMessage(bar, TB_SAVERESTORE, save, (LPARAM)&p);
  }
  std::vector<int> Commands() {
    std::vector<int> ids;
    const int n = (int)SendMessage(bar, TB_BUTTONCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      TBBUTTON b{};
      SendMessage(bar, TB_GETBUTTON, i, (LPARAM)&b);
      ids.push_back(b.idCommand);
    }
    return ids;
  }

  wintest::CleanDesktop clean;
  ScratchFolder folder;
  HWND owner = nullptr, bar = nullptr;
};

TEST_F(ToolbarSaveTest, OptionsSavedInFrontOfTheButtonsComeBackBeforeThem) {
  g_iconOption = 1;
  g_textOption = 2;
  ASSERT_TRUE(SaveRestore(TRUE));
  g_iconOption = g_textOption = 0;
  SendMessage(bar, TB_DELETEBUTTON, 0, 0);
  ASSERT_TRUE(SaveRestore(FALSE));
  EXPECT_EQ(g_iconOption, 1u);
  EXPECT_EQ(g_textOption, 2u);
  EXPECT_EQ(Commands(), (std::vector<int>{101, 0, 102}));
  EXPECT_EQ(g_restoredItems, (std::vector<int>{101, 0, 102}));
}

TEST_F(ToolbarSaveTest, RestoreReadsWholeRecordsOnlyAndRefusesAClaimBeyondTheData) {
  ASSERT_TRUE(SaveRestore(TRUE));
  // Cut the value so it holds the options and only part of the buttons.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Qv\\Bars", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  BYTE data[256];
  DWORD size = sizeof data, type = 0;
  ASSERT_EQ(RegQueryValueEx(key, "Trade", nullptr, &type, data, &size), ERROR_SUCCESS);
  ASSERT_EQ(size, 8u + 3 * 12);
  ASSERT_EQ(RegSetValueEx(key, "Trade", 0, REG_BINARY, data, 8 + 12 + 5), ERROR_SUCCESS);
  RegCloseKey(key);
  SendMessage(bar, TB_DELETEBUTTON, 1, 0);
  // The owner counts one whole button in what is left; the cut one is never read.
  EXPECT_TRUE(SaveRestore(FALSE));
  EXPECT_EQ(Commands(), (std::vector<int>{101}));

  // An owner that claims more buttons than the data holds is refused, and nothing is read.
  g_claimButtons = 3;
  g_restoredItems.clear();
  const TBBUTTON extra{7, 107, TBSTATE_ENABLED, TBSTYLE_BUTTON};
  SendMessage(bar, TB_INSERTBUTTON, 0, (LPARAM)&extra);
  EXPECT_FALSE(SaveRestore(FALSE));
  EXPECT_TRUE(g_restoredItems.empty());
  EXPECT_EQ(Commands(), (std::vector<int>{107, 101}));
}

// A restored state whose separators are each nearly 2^31 pixels wide: the layout's sums stop at a
// bound instead of overflowing, and every rectangle still runs left to right.
TEST_F(ToolbarSaveTest, RestoredSeparatorsOfHugeWidthsLayOutWithoutOverflow) {
  std::vector<BYTE> data(8);
  for (int i = 0; i < 4; ++i) {
    const int32_t command = 0, width = 0x7FFFFFF0;
    BYTE record[12] = {};
    memcpy(record, &command, 4);
    memcpy(record + 4, &width, 4);
    record[8] = TBSTATE_ENABLED | (i == 2 ? TBSTATE_WRAP : 0);
    record[9] = TBSTYLE_SEP;
    data.insert(data.end(), record, record + sizeof record);
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Qv\\Bars", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Trade", 0, REG_BINARY, data.data(), (DWORD)data.size()), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_TRUE(SaveRestore(FALSE));
  ASSERT_EQ(SendMessage(bar, TB_BUTTONCOUNT, 0, 0), 4);
  for (int i = 0; i < 4; ++i) {
    RECT r{};
    ASSERT_TRUE(SendMessage(bar, TB_GETITEMRECT, i, (LPARAM)&r));
    EXPECT_LE(r.left, r.right) << i;
    EXPECT_LE(r.top, r.bottom) << i;
  }
  SIZE size{};
  SendMessage(bar, TB_GETMAXSIZE, 0, (LPARAM)&size);
  EXPECT_GT(size.cx, 0);
  EXPECT_GT(size.cy, 0);
}

}  // namespace
