// The edit control and the clipboard: cut, copy, paste, clear and undo, from messages and from the
// keyboard, keeping double-byte characters whole and refusing what read-only and masked edits forbid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"

namespace desk = platform::desktop;

namespace {

// One GBK character of two bytes. Edit positions and limits in these tests count bytes, so in
// "600000 " followed by both characters the text before them fills 0 to 7, and the characters fill
// 7 to 9 and 9 to 11.
const char kZhong[] = "\xD6\xD0";  // 中
const char kWen[] = "\xCE\xC4";    // 文

// Notification codes the host received, oldest first. Edit() empties it once the control exists,
// so a test sees only what its own messages caused.
std::vector<UINT> g_editCodes;

// A nonzero lParam marks a WM_COMMAND sent by a control; menus and accelerators send zero there.
// The high word of wParam is then the notification code.
LRESULT CALLBACK EditHostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && lParam != 0) g_editCodes.push_back(HIWORD(wParam));
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The block includes the terminating zero, since CF_TEXT has no other mark for its end. Once
// SetClipboardData takes the handle the system owns it, so it is not freed here. A failed
// ASSERT_TRUE leaves only this helper, and the calling test runs on.
void PutOnClipboard(const std::string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
}

// Copies the text out before the clipboard closes, because the handle stays the clipboard's own:
// it is unlocked but not freed. The two bracketed words make a busy clipboard and one without text
// show up as different mismatches.
std::string OnClipboard() {
  std::string out;
  if (!OpenClipboard(nullptr)) return "<busy>";
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    out = (const char*)GlobalLock(h);
    GlobalUnlock(h);
  } else {
    out = "<none>";
  }
  CloseClipboard();
  return out;
}

// Gives each test a fresh host window that records notifications. The clean member is declared
// first, so it is constructed before SetUp makes any window.
struct EditClipboardTest : ::testing::Test {
  wintest::CleanDesktop clean;
  HWND host = nullptr;
  void SetUp() override {
    platform::RegisterControlClasses();
    WNDCLASS wc{};
    wc.lpfnWndProc = EditHostProc;
    wc.lpszClassName = "EditClipboardHost";
    RegisterClass(&wc);
    host = CreateWindow("EditClipboardHost", "host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                        nullptr, nullptr, nullptr);
    ASSERT_TRUE(host);
    desk::Pump();
    g_editCodes.clear();
  }
  // The host is a frameless popup at (100, 100), so the edit covers the screen from (110, 110) to
  // (310, 170); the context menu test relies on that. Notifications are cleared after the pump, so
  // those from creation don't count.
  HWND Edit(const std::string& text, DWORD style = ES_AUTOHSCROLL) {
    HWND e = CreateWindow(WC_EDIT, text.c_str(), WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 60, host,
                          (HMENU)7, nullptr, nullptr);
    desk::Pump();
    g_editCodes.clear();
    return e;
  }
};

TEST_F(EditClipboardTest, CopyCutPasteAndUndoMoveGbkBytes) {
  HWND e = Edit(std::string("600000 ") + kZhong + kWen + "!");
  PutOnClipboard("old");
  // Copy the two Chinese characters: their four GBK bytes go to the clipboard, the text stays.
  SendMessage(e, EM_SETSEL, 7, 11);
  SendMessage(e, WM_COPY, 0, 0);
  EXPECT_EQ(OnClipboard(), std::string(kZhong) + kWen);
  EXPECT_EQ(wintest::WindowTextOf(e), std::string("600000 ") + kZhong + kWen + "!");
  // Copying changes no text, so the host must hear nothing.
  EXPECT_TRUE(g_editCodes.empty());

  // Cut the code, announced as a change, then paste it after the '!'.
  SendMessage(e, EM_SETSEL, 0, 7);
  SendMessage(e, WM_CUT, 0, 0);
  EXPECT_EQ(OnClipboard(), "600000 ");
  EXPECT_EQ(wintest::WindowTextOf(e), std::string(kZhong) + kWen + "!");
  // Each code comes once, EN_UPDATE before EN_CHANGE. SendMessage returns after the cut is done,
  // so no pump is needed before looking.
  EXPECT_EQ(g_editCodes, (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  // A start of -1 drops the selection. The caret then goes to 5, the end of two characters of two
  // bytes each and the '!'.
  SendMessage(e, EM_SETSEL, -1, 0);
  SendMessage(e, EM_SETSEL, 5, 5);
  SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(wintest::WindowTextOf(e), std::string(kZhong) + kWen + "!600000 ");
  DWORD s = 0, t = 0;
  SendMessage(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&t);
  // The caret stands behind the pasted text, 5 + 7 = 12, with both ends equal, so nothing is
  // selected.
  EXPECT_EQ(s, 12u);
  EXPECT_EQ(t, 12u);

  // One level of undo takes the paste back.
  EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));
  EXPECT_EQ(wintest::WindowTextOf(e), std::string(kZhong) + kWen + "!");

  // Clear removes the selection without touching the clipboard.
  SendMessage(e, EM_SETSEL, 0, 2);
  // Bytes 0 to 2 are exactly the first character, so the second one must remain whole.
  SendMessage(e, WM_CLEAR, 0, 0);
  EXPECT_EQ(wintest::WindowTextOf(e), std::string(kWen) + "!");
  EXPECT_EQ(OnClipboard(), "600000 ");
}

// The limit counts bytes of the whole text, not characters and not just the pasted part. What
// doesn't fit is cut at a character boundary.
TEST_F(EditClipboardTest, PasteIntoALimitedEditNeverSplitsACharacter) {
  struct Case {
    const char* name;
    UINT limit;
    std::string before, clip, after;
  };
  // In the third case the limit 4 leaves 3 bytes beside "a": "xy" takes two, and the last can't
  // hold a two-byte character, giving "axy". In the fourth the text would reach only 5 of 10
  // bytes, so the stray lead byte is dropped for being incomplete, not for lack of room.
  const Case cases[] = {
      {"room for one byte of a character takes none", 3, "ab", kZhong, "ab"},
      {"room for three bytes takes one character", 5, "ab", std::string(kZhong) + kWen, std::string("ab") + kZhong},
      {"ASCII before a character fills up to it", 4, "a", std::string("xy") + kZhong, "axy"},
      {"a lone lead byte at the end is dropped", 10, "a", std::string("b") + kZhong + "\xD6", std::string("ab") + kZhong},
  };
  for (const Case& c : cases) {
    HWND e = Edit(c.before);
    SendMessage(e, EM_LIMITTEXT, c.limit, 0);
    SendMessage(e, EM_SETSEL, -1, 0);
    SendMessage(e, EM_SETSEL, (WPARAM)c.before.size(), (LPARAM)c.before.size());
    PutOnClipboard(c.clip);
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(wintest::WindowTextOf(e), c.after) << c.name;
    DestroyWindow(e);
  }
}

TEST_F(EditClipboardTest, ReadOnlyAndPasswordEditsRefuse) {
  struct Case {
    const char* name;
    DWORD style;
    UINT msg;
    const char* text;  // after the message
    const char* clip;  // after the message
  };
  // Each message acts on "sec", the first three bytes of "secret". The password paste replaces
  // them, leaving "before" + "ret". A refused paste must not remove the selection either, so the
  // number edit keeps the whole "secret".
  const Case cases[] = {
      {"read-only copies", ES_READONLY, WM_COPY, "secret", "sec"},
      {"read-only won't cut", ES_READONLY, WM_CUT, "secret", "before"},
      {"read-only won't paste", ES_READONLY, WM_PASTE, "secret", "before"},
      {"read-only won't clear", ES_READONLY, WM_CLEAR, "secret", "before"},
      {"password won't copy", ES_PASSWORD, WM_COPY, "secret", "before"},
      {"password won't cut", ES_PASSWORD, WM_CUT, "secret", "before"},
      {"password takes a paste", ES_PASSWORD, WM_PASTE, "beforeret", "before"},
      {"number takes no letters", ES_NUMBER, WM_PASTE, "secret", "before"},
  };
  for (const Case& c : cases) {
    HWND e = Edit("secret", c.style);
    // Seeded anew for each case, so a refused copy or cut shows as "before" still being there.
    PutOnClipboard("before");
    SendMessage(e, EM_SETSEL, 0, 3);
    SendMessage(e, c.msg, 0, 0);
    EXPECT_EQ(wintest::WindowTextOf(e), c.text) << c.name;
    EXPECT_EQ(OnClipboard(), c.clip) << c.name;
    DestroyWindow(e);
  }
  // The counterpart of the last case: digits do get in. The caret at 1 puts them behind the
  // existing "1".
  HWND number = Edit("1", ES_NUMBER);
  PutOnClipboard("600000");
  SendMessage(number, EM_SETSEL, 1, 1);
  SendMessage(number, WM_PASTE, 0, 0);
  EXPECT_EQ(wintest::WindowTextOf(number), "1600000");
}

TEST_F(EditClipboardTest, KeyboardShortcutsReachTheClipboard) {
  HWND e = Edit(std::string("ab") + kZhong);
  SetFocus(e);
  // The modifier goes down before the key and up after it. The pump comes last, so the edit has
  // handled the chord before the next check.
  auto chord = [](UINT mod, UINT vk) {
    desk::KeyDown(mod);
    desk::PressKey(vk);
    desk::KeyUp(mod);
    desk::Pump();
  };
  SendMessage(e, EM_SETSEL, 2, 4);
  chord(VK_CONTROL, 'C');
  EXPECT_EQ(OnClipboard(), kZhong);
  SendMessage(e, EM_SETSEL, 0, 0);
  chord(VK_SHIFT, VK_INSERT);
  // The paste at 0 moves "ab" to bytes 2 to 4, which the next selection cuts.
  EXPECT_EQ(wintest::WindowTextOf(e), std::string(kZhong) + "ab" + kZhong);
  SendMessage(e, EM_SETSEL, 2, 4);
  chord(VK_CONTROL, 'X');
  EXPECT_EQ(wintest::WindowTextOf(e), std::string(kZhong) + kZhong);
  EXPECT_EQ(OnClipboard(), "ab");
  SendMessage(e, EM_SETSEL, 4, 4);
  chord(VK_CONTROL, 'V');
  EXPECT_EQ(wintest::WindowTextOf(e), std::string(kZhong) + kZhong + "ab");
  SendMessage(e, EM_SETSEL, 0, 2);
  chord(VK_SHIFT, VK_DELETE);
  EXPECT_EQ(wintest::WindowTextOf(e), std::string(kZhong) + "ab");
  // Tells Shift+Delete from a plain Delete, which would remove the same text but leave "ab" on the
  // clipboard.
  EXPECT_EQ(OnClipboard(), kZhong);
  SendMessage(e, EM_SETSEL, 2, 4);
  chord(VK_CONTROL, VK_INSERT);
  EXPECT_EQ(OnClipboard(), "ab");
}

// A lone line feed, a lone carriage return and the pair each become one CR LF in a multiline edit.
// Three breaks make four lines; counting the pair twice would make five. A single-line edit keeps
// only what precedes the first break.
TEST_F(EditClipboardTest, PastedLinesFollowTheEditsKind) {
  HWND multi = Edit("", ES_MULTILINE);
  PutOnClipboard("a\nb\rc\r\nd");
  SendMessage(multi, WM_PASTE, 0, 0);
  EXPECT_EQ(wintest::WindowTextOf(multi), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(SendMessage(multi, EM_GETLINECOUNT, 0, 0), 4);
  HWND single = Edit("");
  SendMessage(single, WM_PASTE, 0, 0);
  EXPECT_EQ(wintest::WindowTextOf(single), "a");
}

// Reads the edit's context menu while it is up: which entries can be chosen.
struct MenuSeen {
  bool open = false;
  std::string enabled;  // one letter per entry that can be chosen, in menu order
};
MenuSeen g_editMenuSeen;
HHOOK g_editMenuFilter = nullptr;

// Called for messages read by the menu's own loop while the menu is up. Only the first call that
// finds the menu records it, otherwise later messages would append the same letters again.
LRESULT CALLBACK ReadMenuFilter(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_MENU && !g_editMenuSeen.open) {
    // "#32768" is the system's window class for popup menus, and MN_GETHMENU asks such a window
    // for its menu handle.
    HWND popup = FindWindow("#32768", nullptr);
    HMENU menu = popup ? (HMENU)SendMessage(popup, MN_GETHMENU, 0, 0) : nullptr;
    if (menu) {
      g_editMenuSeen.open = true;
      // The entries' command ids are the edit messages themselves, with EM_SETSEL standing for
      // Select All. The order here fixes the order of letters in the expected strings.
      const struct {
        UINT id;
        char letter;
      } entries[] = {{WM_UNDO, 'U'}, {WM_CUT, 'T'}, {WM_COPY, 'C'}, {WM_PASTE, 'P'}, {WM_CLEAR, 'D'}, {EM_SETSEL, 'A'}};
      // For an id the menu lacks, GetMenuState returns all bits set, so a missing entry counts as
      // one that can't be chosen.
      for (const auto& e : entries)
        if (!(GetMenuState(menu, e.id, MF_BYCOMMAND) & MF_GRAYED)) g_editMenuSeen.enabled += e.letter;
    }
  }
  return CallNextHookEx(g_editMenuFilter, code, wParam, lParam);
}

TEST_F(EditClipboardTest, ContextMenuOffersWhatTheEditAllows) {
  struct Case {
    const char* name;
    DWORD style;
    // As for EM_SETSEL: equal values place the caret, and 0 with -1 selects everything.
    int selFrom, selTo;
    const char* clip;  // null: nothing on the clipboard
    bool typed;        // an edit to undo
    const char* enabled;
  };
  const Case cases[] = {
      {"caret only, clipboard empty", ES_AUTOHSCROLL, 2, 2, nullptr, false, "A"},
      {"selection and text to paste", ES_AUTOHSCROLL, 0, 3, "x", false, "TCPDA"},
      {"everything selected", ES_AUTOHSCROLL, 0, -1, "x", false, "TCPD"},
      {"after typing", ES_AUTOHSCROLL, 2, 2, nullptr, true, "UA"},
      {"read-only copies only", ES_READONLY, 0, 3, "x", false, "CA"},
      {"password hides its text", ES_PASSWORD, 0, 3, "x", false, "PDA"},
  };
  // The menu runs its loop inside SendMessage, so the test can't look at it from outside; a
  // message filter hook on this thread can.
  g_editMenuFilter = SetWindowsHookEx(WH_MSGFILTER, ReadMenuFilter, nullptr, GetCurrentThreadId());
  for (const Case& c : cases) {
    HWND e = Edit("600000", c.style);
    if (c.clip) {
      PutOnClipboard(c.clip);
    } else {
      // Needed because the clipboard keeps the text of the case before.
      ASSERT_TRUE(OpenClipboard(nullptr));
      EmptyClipboard();
      CloseClipboard();
    }
    if (c.typed) {
      SetFocus(e);
      desk::TypeText("9");
      desk::Pump();
    }
    // Comes after the typing, which moves the caret.
    SendMessage(e, EM_SETSEL, c.selFrom, c.selTo);
    // Without this reset a menu that failed to open would pass on the record of the previous case.
    g_editMenuSeen = MenuSeen{};
    desk::PressKey(VK_ESCAPE);  // waits in the queue; the menu reads it and closes
    SendMessage(e, WM_CONTEXTMENU, (WPARAM)e, MAKELPARAM(150, 130));
    EXPECT_TRUE(g_editMenuSeen.open) << c.name;
    EXPECT_EQ(g_editMenuSeen.enabled, c.enabled) << c.name;
    DestroyWindow(e);
  }
  UnhookWindowsHookEx(g_editMenuFilter);
  EXPECT_EQ(FindWindow("#32768", nullptr), nullptr);
}

TEST_F(EditClipboardTest, RightClickMenuPastesSelectsAllAndDeletes) {
  HWND e = Edit(std::string("600000 ") + kZhong);
  PutOnClipboard(kWen);
  // Selects the two bytes of the Chinese character behind "600000 ".
  SendMessage(e, EM_SETSEL, 7, 9);
  // A right click on the edit brings the menu up; its mnemonic P pastes over the selection.
  desk::ClickClient(e, 20, 10, desk::Button::Right);
  desk::TypeText("p");
  desk::Pump();
  EXPECT_EQ(wintest::WindowTextOf(e), std::string("600000 ") + kWen);
  // The focus must be back on the edit, or the menu key below would not reach it.
  EXPECT_EQ(GetFocus(), e);
  // Select All, then Delete, both from the menu opened by the keyboard.
  desk::PressKey(VK_APPS);
  desk::TypeText("a");
  desk::PressKey(VK_APPS);
  desk::TypeText("d");
  desk::Pump();
  EXPECT_EQ(wintest::WindowTextOf(e), "");
}

}  // namespace
