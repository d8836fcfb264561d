// The toolbar's customise dialog: the notify window offers buttons through TBN_GETBUTTONINFO,
// allows or refuses changes, and hears them in order; a WH_CBT hook sees the dialog created.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "mfc/Afx.h"

namespace {

// The tests here work the toolbar's customise dialog from inside its own modal loop. A test stores
// a script in g_customizeScript and sends TB_CUSTOMIZE; when the dialog idles, NotifyProc runs
// that script once, and the script must end by closing the dialog or the send does not return.
// Meanwhile NotifyProc answers the bar's notifications and logs their codes, which the test
// compares afterwards with the buttons left on the bar. The window procedure and the hook are
// plain callbacks, so they share state with the tests through globals that SetUp resets.
struct Offered {
  int command;
  const char* text;
};
// The array index is the iItem the bar asks for. SetUp puts 101 and 102 on the bar, so 103 is the
// one still to be offered.
const Offered kOffers[] = {{101, "买入"}, {102, "卖出"}, {103, "画线"}};

std::vector<UINT> g_customizeCodes;                  // toolbar notifications, in order
std::function<void(HWND)> g_customizeScript;         // what the user does once the dialog waits
HWND g_dialog = nullptr;                    // the window the dialog loop idles in
std::vector<HWND> g_customizeCreated;                // windows the CBT hook saw created
int g_refuseDelete = 0;                     // a command the notify window keeps on the bar

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A modal dialog sends WM_ENTERIDLE to its owner when its queue runs empty, with its own handle
  // in lParam. By then the dialog is filled and can be driven.
  if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && g_customizeScript) {
    g_dialog = (HWND)lParam;
    // The global is emptied before the call, because the script's clicks send notifications back
    // into this procedure and a later idle must not run it again. A moved-from std::function has
    // no specified value, hence the explicit nullptr.
    auto script = std::move(g_customizeScript);
    g_customizeScript = nullptr;
    script(g_dialog);
    return 0;
  }
  if (msg != WM_NOTIFY) return DefWindowProc(hwnd, msg, wParam, lParam);
  NMTOOLBAR* nm = (NMTOOLBAR*)lParam;
  UINT code = nm->hdr.code;
  // Hot-item notices follow the pointer, so logging them would make the compared order depend on
  // where the mouse is.
  if (code == TBN_HOTITEMCHANGE) return 0;
  g_customizeCodes.push_back(code);
  switch (code) {
    case TBN_INITCUSTOMIZE:
      return TBNRF_HIDEHELP;
    case TBN_GETBUTTONINFO: {
      // FALSE ends the offers: items 0, 1 and 2 are answered and item 3 is not, which makes four
      // requests in all. The bound must match the size of kOffers.
      if (nm->iItem < 0 || nm->iItem >= 3) return FALSE;
      const Offered& o = kOffers[nm->iItem];
      nm->tbButton = TBBUTTON{nm->iItem, o.command, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1};
      lstrcpyn(nm->pszText, o.text, nm->cchText);
      return TRUE;
    }
    case TBN_QUERYINSERT:
      return TRUE;
    case TBN_QUERYDELETE:
      // Nonzero allows the deletion. With g_refuseDelete at 0 all three offered commands may go;
      // at 101 only that button stays.
      return nm->tbButton.idCommand != g_refuseDelete;
    default:
      return 0;
  }
}

LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam) {
  // For HCBT_CREATEWND wParam is the new window's handle. The next hook's result is returned,
  // since a nonzero value here would stop the creation.
  if (code == HCBT_CREATEWND) g_customizeCreated.push_back((HWND)wParam);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct ToolbarCustomizeTest : ::testing::Test {
  wintest::CleanDesktop clean;
  HWND parent = nullptr, bar = nullptr;
  void SetUp() override {
    platform::RegisterControlClasses();
    g_customizeCodes.clear();
    g_customizeCreated.clear();
    g_dialog = nullptr;
    g_refuseDelete = 0;
    parent = CreateWindowEx(0, wintest::ClassWith("CustomizeNotify", NotifyProc), "", WS_POPUP | WS_VISIBLE, 0, 0,
                            400, 300, nullptr, nullptr, nullptr, nullptr);
    bar = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | CCS_ADJUSTABLE, 0, 0, 400, 30, parent,
                         nullptr, nullptr, nullptr);
    TBBUTTON on[2] = {{0, 101, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1},
                      {1, 102, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1}};
    ASSERT_TRUE(SendMessage(bar, TB_ADDBUTTONS, 2, (LPARAM)on));
  }
  std::vector<int> Commands() {
    std::vector<int> out;
    for (int i = 0; i < (int)SendMessage(bar, TB_BUTTONCOUNT, 0, 0); ++i) {
      TBBUTTON b{};
      SendMessage(bar, TB_GETBUTTON, i, (LPARAM)&b);
      out.push_back(b.idCommand);
    }
    return out;
  }
  static void Click(HWND dlg, int id) {
    // The send is synchronous, so each click has been handled before the script's next step.
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dlg, id));
  }
  static void Select(HWND dlg, int list, const char* text) {
    // Starting at -1 searches the whole list. A missing text gives LB_ERR, which is -1 and fails
    // the assertion; that leaves only Select, so the calling script still goes on to close the
    // dialog.
    int row = (int)SendDlgItemMessage(dlg, list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
    ASSERT_GE(row, 0) << text;
    SendDlgItemMessage(dlg, list, LB_SETCURSEL, row, 0);
  }
  static std::vector<std::string> Rows(HWND dlg, int list) {
    std::vector<std::string> out;
    for (int i = 0; i < (int)SendDlgItemMessage(dlg, list, LB_GETCOUNT, 0, 0); ++i) {
      char text[64] = {0};
      SendDlgItemMessage(dlg, list, LB_GETTEXT, i, (LPARAM)text);
      out.push_back(text);
    }
    return out;
  }
  // Only the codes of the adjusting conversation, without the bar's own notices.
  static std::vector<UINT> Conversation() {
    std::vector<UINT> out;
    for (UINT c : g_customizeCodes)
      if (c != TBN_DELETINGBUTTON) out.push_back(c);
    return out;
  }
};

TEST_F(ToolbarCustomizeTest, AddsAnOfferedButtonAndRemovesOneWithTheNoticesInOrder) {
  std::vector<std::string> available, current;
  // Starts as true so that a script that never ran fails the check below.
  bool helpShown = true;
  g_customizeScript = [&](HWND dlg) {
    available = Rows(dlg, platform::kCustomizeAvailable);
    current = Rows(dlg, platform::kCustomizeCurrent);
    helpShown = IsWindowVisible(GetDlgItem(dlg, platform::kCustomizeHelp));
    Select(dlg, platform::kCustomizeAvailable, "画线");
    // The selected row is the insertion point: with row 0 selected, 101, 102 becomes 103, 101,
    // 102. Removing 102 then leaves 103, 101.
    SendDlgItemMessage(dlg, platform::kCustomizeCurrent, LB_SETCURSEL, 0, 0);
    Click(dlg, platform::kCustomizeAdd);  // before the first
    Select(dlg, platform::kCustomizeCurrent, "卖出");
    Click(dlg, platform::kCustomizeRemove);
    // Closing with IDCANCEL does not undo anything; both changes are still on the bar afterwards.
    Click(dlg, IDCANCEL);
  };
  // The hook covers this thread only and is in place just for the dialog's lifetime.
  HHOOK hook = SetWindowsHookEx(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
  SendMessage(bar, TB_CUSTOMIZE, 0, 0);
  UnhookWindowsHookEx(hook);

  // Offered buttons already on the bar are not offered again; a separator always is.
  EXPECT_EQ((std::vector<std::string>{"分隔符", "画线"}), available);
  EXPECT_EQ((std::vector<std::string>{"买入", "卖出", ""}), current);  // and the place after the last
  EXPECT_FALSE(helpShown);
  EXPECT_EQ((std::vector<int>{103, 101}), Commands());

  // The lists ask TBN_QUERYDELETE about every bar button each time they are filled; leave those out.
  std::vector<UINT> changes;
  for (UINT c : Conversation())
    if (c != TBN_QUERYDELETE) changes.push_back(c);
  // Of the two TBN_TOOLBARCHANGE codes, the first belongs to the added button and the second to
  // the removed one.
  EXPECT_EQ((std::vector<UINT>{TBN_BEGINADJUST, TBN_INITCUSTOMIZE, TBN_GETBUTTONINFO, TBN_GETBUTTONINFO,
                               TBN_GETBUTTONINFO, TBN_GETBUTTONINFO,  // the fourth ends the offers
                               TBN_QUERYINSERT, TBN_TOOLBARCHANGE, TBN_TOOLBARCHANGE, TBN_ENDADJUST}),
            changes);
  // The removal was asked about just before the button went, and announced after.
  auto first = std::find(g_customizeCodes.begin(), g_customizeCodes.end(), TBN_TOOLBARCHANGE);
  auto gone = std::find(g_customizeCodes.begin(), g_customizeCodes.end(), TBN_DELETINGBUTTON);
  // This must be an ASSERT: gone lying after first guarantees that an element precedes it, so gone
  // - 1 below is valid.
  ASSERT_TRUE(first < gone && gone != g_customizeCodes.end());
  EXPECT_EQ(TBN_QUERYDELETE, *(gone - 1));
  // The search starts at gone, so the change announced for the earlier insertion cannot satisfy
  // it.
  EXPECT_NE(std::find(gone, g_customizeCodes.end(), TBN_TOOLBARCHANGE), g_customizeCodes.end());

  ASSERT_NE(nullptr, g_dialog);
  EXPECT_NE(std::find(g_customizeCreated.begin(), g_customizeCreated.end(), g_dialog), g_customizeCreated.end());
  EXPECT_FALSE(IsWindow(g_dialog));
}

TEST_F(ToolbarCustomizeTest, ARefusedDeletionKeepsTheButtonAndChangesNothing) {
  // Set in the test body, because SetUp has already put it back to 0.
  g_refuseDelete = 101;
  g_customizeScript = [&](HWND dlg) {
    Select(dlg, platform::kCustomizeCurrent, "买入");
    Click(dlg, platform::kCustomizeRemove);
    Click(dlg, IDCANCEL);
  };
  SendMessage(bar, TB_CUSTOMIZE, 0, 0);
  EXPECT_EQ((std::vector<int>{101, 102}), Commands());
  EXPECT_EQ(std::count(g_customizeCodes.begin(), g_customizeCodes.end(), TBN_TOOLBARCHANGE), 0);
  // The refusal does not cut the conversation short; closing the dialog still ends it.
  EXPECT_EQ(TBN_ENDADJUST, g_customizeCodes.back());
}

TEST_F(ToolbarCustomizeTest, MovingAndResettingAskTheNotifyWindow) {
  g_customizeScript = [&](HWND dlg) {
    Select(dlg, platform::kCustomizeCurrent, "卖出");
    Click(dlg, platform::kCustomizeUp);
    Click(dlg, platform::kCustomizeUp);  // already first: nothing
    Click(dlg, platform::kCustomizeReset);
    Click(dlg, IDCANCEL);
  };
  SendMessage(bar, TB_CUSTOMIZE, 0, 0);
  // Only the first Up click moves a button. NotifyProc answers TBN_RESET with 0 and changes
  // nothing itself, so the moved order outlives the reset.
  EXPECT_EQ((std::vector<int>{102, 101}), Commands());
  EXPECT_EQ(1, std::count(g_customizeCodes.begin(), g_customizeCodes.end(), TBN_TOOLBARCHANGE));
  EXPECT_EQ(1, std::count(g_customizeCodes.begin(), g_customizeCodes.end(), TBN_RESET));
}

}  // namespace
