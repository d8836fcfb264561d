// The standard controls driven as a person would: clicks on buttons reach the parent as
// BN_CLICKED, typed Chinese lands in an edit as GBK bytes, and caret moves, deletions, limits and
// selections never split a double-byte character.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"

namespace desk = platform::desktop;

namespace {

struct Notice {
  UINT id;
  UINT code;
};
std::vector<Notice> g_notices;

class CHostWnd : public CWnd {
public:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (lParam != 0) g_notices.push_back({LOWORD(wParam), HIWORD(wParam)});
    return CWnd::OnCommand(wParam, lParam);
  }
};

struct ControlsTest : ::testing::Test {
  wintest::CleanDesktop clean;
  CHostWnd host;
  void SetUp() override {
    platform::RegisterControlClasses();
    g_notices.clear();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
    desk::Pump();
  }
  HWND Child(LPCSTR cls, LPCSTR text, DWORD style, int id, int x = 10, int y = 10, int w = 120, int h = 24) {
    HWND c = ::CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, host.m_hWnd,
                              (HMENU)(INT_PTR)id, nullptr, nullptr);
    desk::Pump();
    return c;
  }
  // The list of the open drop-down combo.
  static HWND OpenList() {
    HWND list = nullptr;
    EnumWindows([](HWND h, LPARAM p) {
      char cls[32] = {};
      ::GetClassName(h, cls, sizeof(cls));
      if (strcmp(cls, WC_LISTBOX) == 0 && ::IsWindowVisible(h)) *(HWND*)p = h;
      return TRUE;
    }, (LPARAM)&list);
    return list;
  }
  std::vector<UINT> CodesFor(UINT id) const {
    std::vector<UINT> out;
    for (const Notice& n : g_notices)
      if (n.id == id) out.push_back(n.code);
    return out;
  }
};

TEST_F(ControlsTest, ClickOnButtonReachesParentAsClicked) {
  HWND b = Child(WC_BUTTON, "OK", BS_PUSHBUTTON, 11);
  desk::ClickClient(b, 5, 5);
  desk::Pump();
  EXPECT_EQ(CodesFor(11), std::vector<UINT>{BN_CLICKED});

  // Pressed inside, released outside: no click.
  g_notices.clear();
  RECT rc;
  ::GetWindowRect(b, &rc);
  desk::MouseMove(rc.left + 5, rc.top + 5);
  desk::MouseDown();
  desk::MouseMove(rc.right + 50, rc.bottom + 50);
  desk::MouseUp();
  desk::Pump();
  EXPECT_TRUE(CodesFor(11).empty());
}

TEST_F(ControlsTest, AutomaticCheckAndRadioButtonsChangeStateOnClick) {
  HWND check = Child(WC_BUTTON, "c", BS_AUTOCHECKBOX, 21, 10, 10);
  HWND r1 = Child(WC_BUTTON, "r1", BS_AUTORADIOBUTTON | WS_GROUP, 22, 10, 40);
  HWND r2 = Child(WC_BUTTON, "r2", BS_AUTORADIOBUTTON, 23, 10, 70);
  HWND r3 = Child(WC_BUTTON, "r3", BS_AUTORADIOBUTTON, 24, 10, 100);
  HWND other = Child(WC_BUTTON, "o", BS_AUTORADIOBUTTON | WS_GROUP, 25, 10, 130);
  ::SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);

  desk::ClickClient(check, 3, 3);
  desk::Pump();
  EXPECT_EQ(::SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  desk::ClickClient(check, 3, 3);
  desk::Pump();
  EXPECT_EQ(::SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);

  desk::ClickClient(r1, 3, 3);
  desk::ClickClient(r3, 3, 3);
  desk::Pump();
  EXPECT_EQ(::SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(::SendMessage(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(::SendMessage(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(::SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group keeps its choice
  EXPECT_EQ(CodesFor(24), std::vector<UINT>{BN_CLICKED});
}

TEST_F(ControlsTest, TypedChineseLandsInEditAsFourGbkBytes) {
  HWND e = Child(WC_EDIT, "", ES_AUTOHSCROLL | WS_BORDER, 31, 10, 10, 200, 24);
  ::SetFocus(e);
  g_notices.clear();
  desk::TypeText(u8"中文");
  desk::Pump();
  std::string text = wintest::WindowTextOf(e);
  EXPECT_EQ(text, "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(::GetWindowTextLength(e), 4);
  // One change per character, not per byte.
  std::vector<UINT> codes = CodesFor(31);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)EN_CHANGE), 2);
}

TEST_F(ControlsTest, CaretMovesAndDeletionsKeepDoubleByteCharactersWhole) {
  HWND e = Child(WC_EDIT, "a\xD6\xD0" "b\xCE\xC4", ES_AUTOHSCROLL, 32, 10, 10, 200, 24);
  ::SetFocus(e);
  struct Case {
    const char* name;
    int selStart, selEnd;
    UINT key;      // VK_ key, or 0 for a typed char
    char ch;
    const char* text;
    DWORD start, end;
  };
  const Case cases[] = {
      {"left from end skips two bytes", 6, 6, VK_LEFT, 0, "a\xD6\xD0" "b\xCE\xC4", 4, 4},
      {"right from after a skips two bytes", 1, 1, VK_RIGHT, 0, "a\xD6\xD0" "b\xCE\xC4", 3, 3},
      {"backspace removes a whole character", 6, 6, 0, '\b', "a\xD6\xD0" "b", 4, 4},
      {"delete removes a whole character", 1, 1, VK_DELETE, 0, "ab\xCE\xC4", 1, 1},
      {"selection inside a character snaps to its start", 2, 5, 0, 'x', "ax\xCE\xC4", 2, 2},
  };
  for (const Case& c : cases) {
    ::SetWindowText(e, "a\xD6\xD0" "b\xCE\xC4");
    ::SendMessage(e, EM_SETSEL, c.selStart, c.selEnd);
    if (c.key) ::SendMessage(e, WM_KEYDOWN, c.key, 0);
    else ::SendMessage(e, WM_CHAR, (BYTE)c.ch, 0);
    EXPECT_EQ(wintest::WindowTextOf(e), c.text) << c.name;
    DWORD s = 0, t = 0;
    ::SendMessage(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&t);
    EXPECT_EQ(s, c.start) << c.name;
    EXPECT_EQ(t, c.end) << c.name;
  }
}

TEST_F(ControlsTest, EditRefusesWhatItMayNotTake) {
  HWND limited = Child(WC_EDIT, "", 0, 41, 10, 10);
  ::SendMessage(limited, EM_LIMITTEXT, 3, 0);
  ::SetFocus(limited);
  g_notices.clear();
  desk::TypeText(u8"中文");
  desk::Pump();
  EXPECT_EQ(wintest::WindowTextOf(limited), "\xD6\xD0");  // the second character would not fit whole
  std::vector<UINT> codes = CodesFor(41);
  EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)EN_MAXTEXT), codes.end());

  HWND number = Child(WC_EDIT, "", ES_NUMBER, 42, 10, 40);
  ::SetFocus(number);
  desk::TypeText("4a2");
  desk::Pump();
  EXPECT_EQ(wintest::WindowTextOf(number), "42");

  HWND readOnly = Child(WC_EDIT, "keep", ES_READONLY, 43, 10, 70);
  ::SetFocus(readOnly);
  desk::TypeText("x");
  ::SendMessage(readOnly, WM_CHAR, '\b', 0);
  desk::Pump();
  EXPECT_EQ(wintest::WindowTextOf(readOnly), "keep");
}

TEST_F(ControlsTest, SettingEditTextAnnouncesTheChange) {
  HWND e = Child(WC_EDIT, "", 0, 51);
  g_notices.clear();
  ::SetWindowText(e, "600000");
  EXPECT_EQ(CodesFor(51), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
  EXPECT_FALSE(::SendMessage(e, EM_GETMODIFY, 0, 0));
}

TEST_F(ControlsTest, MultilineEditCountsLinesAndMovesBetweenThem) {
  HWND e = Child(WC_EDIT, "ab\r\n\xD6\xD0\xCE\xC4\r\nx", ES_MULTILINE, 61, 10, 10, 200, 80);
  EXPECT_EQ(::SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(::SendMessage(e, EM_LINEINDEX, 1, 0), 4);
  EXPECT_EQ(::SendMessage(e, EM_LINELENGTH, 4, 0), 4);
  EXPECT_EQ(::SendMessage(e, EM_LINEFROMCHAR, 9, 0), 1);  // the line break belongs to its line
  EXPECT_EQ(::SendMessage(e, EM_LINEFROMCHAR, 10, 0), 2);
  // Down from column 1 of the first line lands on a character boundary of the second.
  ::SendMessage(e, EM_SETSEL, 1, 1);
  ::SendMessage(e, WM_KEYDOWN, VK_DOWN, 0);
  DWORD s = 0;
  ::SendMessage(e, EM_GETSEL, (WPARAM)&s, 0);
  EXPECT_EQ(s, 4u);
}

TEST_F(ControlsTest, SortedListBoxOrdersFindsAndReportsOnlyTheUsersChoices) {
  HWND l = Child(WC_LISTBOX, "", LBS_SORT | LBS_NOTIFY | WS_BORDER, 71, 10, 10, 150, 120);
  const char* words[] = {"pear", "Apple", "\xD6\xD0\xCE\xC4", "banana"};
  for (const char* w : words) ::SendMessage(l, LB_ADDSTRING, 0, (LPARAM)w);
  char buf[32];
  ::SendMessage(l, LB_GETTEXT, 0, (LPARAM)buf);
  EXPECT_STREQ(buf, "Apple");
  ::SendMessage(l, LB_GETTEXT, 1, (LPARAM)buf);
  EXPECT_STREQ(buf, "banana");
  struct Case {
    UINT msg;
    int start;
    const char* text;
    LRESULT expected;
  };
  const Case finds[] = {
      {LB_FINDSTRING, -1, "b", 1},
      {LB_FINDSTRING, 1, "a", 0},  // wraps round to the start
      {LB_FINDSTRINGEXACT, -1, "PEAR", 2},
      {LB_FINDSTRINGEXACT, -1, "pea", LB_ERR},
      {LB_FINDSTRING, -1, "\xD6\xD0", 3},
  };
  for (const Case& c : finds) EXPECT_EQ(::SendMessage(l, c.msg, (WPARAM)c.start, (LPARAM)c.text), c.expected) << c.text;

  g_notices.clear();
  ::SendMessage(l, LB_SETCURSEL, 2, 0);  // the program's choice: no notice
  EXPECT_TRUE(CodesFor(71).empty());
  RECT item;
  ::SendMessage(l, LB_GETITEMRECT, 1, (LPARAM)&item);
  desk::ClickClient(l, 5, item.top + 1);
  desk::Pump();
  EXPECT_EQ(::SendMessage(l, LB_GETCURSEL, 0, 0), 1);
  ::SendMessage(l, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(::SendMessage(l, LB_GETCURSEL, 0, 0), 2);
  std::vector<UINT> codes = CodesFor(71);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)LBN_SELCHANGE), 2);
}

// A list shows whole rows; its scroll bar is there while its items pass the client, and it, the
// wheel and the keys move the top row within the list.
TEST_F(ControlsTest, ListBoxShowsWholeRowsAndScrollsWithItsBarAndTheWheel) {
  HWND l = Child(WC_LISTBOX, "", LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 72, 10, 10, 150, 103);
  const int row = (int)::SendMessage(l, LB_GETITEMHEIGHT, 0, 0);
  ASSERT_GT(row, 0);
  RECT client;
  ::GetClientRect(l, &client);
  EXPECT_EQ(client.bottom % row, 0) << "a cut row at the bottom";
  const int shown = client.bottom / row;
  ASSERT_GE(shown, 3);
  auto barShown = [&] { return (::GetWindowLong(l, GWL_STYLE) & WS_VSCROLL) != 0; };
  for (int i = 0; i < shown; ++i) ::SendMessage(l, LB_ADDSTRING, 0, (LPARAM)"row");
  EXPECT_FALSE(barShown()) << "every item fits";
  for (int i = shown; i < shown + 20; ++i) ::SendMessage(l, LB_ADDSTRING, 0, (LPARAM)"more");
  EXPECT_TRUE(barShown());
  const int n = shown + 20;
  SCROLLINFO si{sizeof si, SIF_ALL};
  ASSERT_TRUE(::GetScrollInfo(l, SB_VERT, &si));
  EXPECT_EQ(si.nMax, n - 1);
  EXPECT_EQ((int)si.nPage, shown);
  const struct {
    UINT msg;
    WPARAM wParam;
    int top;
  } steps[] = {
      {WM_VSCROLL, SB_LINEDOWN, 1},
      {WM_VSCROLL, SB_PAGEDOWN, 1 + shown},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), 4 + shown},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)WHEEL_DELTA), 1 + shown},
      {WM_VSCROLL, SB_BOTTOM, n - shown},
      {WM_VSCROLL, SB_LINEDOWN, n - shown},  // the last row stays at the bottom
      {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), 5},
      {WM_VSCROLL, SB_TOP, 0},
      {WM_VSCROLL, SB_LINEUP, 0},
  };
  for (const auto& step : steps) {
    ::SendMessage(l, step.msg, step.wParam, 0);
    EXPECT_EQ(::SendMessage(l, LB_GETTOPINDEX, 0, 0), step.top) << step.msg << " " << step.wParam;
    ASSERT_TRUE(::GetScrollInfo(l, SB_VERT, &si));
    EXPECT_EQ(si.nPos, step.top) << "the thumb follows";
  }
  ::SendMessage(l, LB_SETCURSEL, n - 1, 0);
  ::SendMessage(l, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(::SendMessage(l, LB_GETTOPINDEX, 0, 0), n - shown);
  ::SendMessage(l, LB_RESETCONTENT, 0, 0);
  EXPECT_FALSE(barShown()) << "an empty list has nothing to scroll";
}

TEST_F(ControlsTest, MultipleSelectionListBoxKeepsEachItemsState) {
  HWND l = Child(WC_LISTBOX, "", LBS_MULTIPLESEL, 72, 10, 10, 150, 120);
  for (const char* w : {"a", "b", "c", "d"}) ::SendMessage(l, LB_ADDSTRING, 0, (LPARAM)w);
  ::SendMessage(l, LB_SETSEL, TRUE, 1);
  ::SendMessage(l, LB_SETSEL, TRUE, 3);
  EXPECT_EQ(::SendMessage(l, LB_GETSELCOUNT, 0, 0), 2);
  int sel[4] = {};
  EXPECT_EQ(::SendMessage(l, LB_GETSELITEMS, 4, (LPARAM)sel), 2);
  EXPECT_EQ(sel[0], 1);
  EXPECT_EQ(sel[1], 3);
  EXPECT_EQ(::SendMessage(l, LB_SETCURSEL, 0, 0), LB_ERR);  // single-choice message refused
  ::SendMessage(l, LB_DELETESTRING, 1, 0);
  EXPECT_EQ(::SendMessage(l, LB_GETSELCOUNT, 0, 0), 1);
}

TEST_F(ControlsTest, DropDownListComboChoosesFromItsListAndTellsTheParent) {
  HWND c = Child(WC_COMBOBOX, "", CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL, 81, 10, 10, 150, 24);
  for (const char* w : {"\xC9\xCF\xBA\xA3", "\xC9\xEE\xDB\xDA", "Hong Kong"}) ::SendMessage(c, CB_ADDSTRING, 0, (LPARAM)w);
  EXPECT_EQ(::SendMessage(c, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(::SendMessage(c, CB_SETCURSEL, 1, 0), 1);
  char buf[32];
  ::GetWindowText(c, buf, sizeof(buf));
  EXPECT_STREQ(buf, "\xC9\xEE\xDB\xDA");
  EXPECT_EQ(::SendMessage(c, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)"hong"), 2);

  g_notices.clear();
  ::SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(::SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  // Pick the first item in the open list with the mouse.
  HWND list = OpenList();
  ASSERT_NE(list, nullptr);
  desk::ClickClient(list, 5, 2);
  desk::Pump();
  EXPECT_FALSE(::SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(::SendMessage(c, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(CodesFor(81), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
}

// An open list holds the mouse as on Windows: letting go over the field keeps it open, a click
// on the parent's background (or a right click anywhere else) closes it without a choice, and
// its scroll bar still scrolls it.
TEST_F(ControlsTest, AClickBesideAnOpenComboListClosesItWithoutAChoice) {
  HWND c = Child(WC_COMBOBOX, "", CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL, 88, 10, 10, 150, 24);
  for (int i = 0; i < 20; ++i) ::SendMessage(c, CB_ADDSTRING, 0, (LPARAM)("item " + std::to_string(i)).c_str());
  ::SendMessage(c, CB_SETCURSEL, 2, 0);
  RECT field;
  ::GetClientRect(c, &field);
  for (desk::Button button : {desk::Button::Left, desk::Button::Right}) {
    g_notices.clear();
    desk::ClickClient(c, field.right - 4, field.bottom / 2);
    desk::Pump();
    ASSERT_TRUE(::SendMessage(c, CB_GETDROPPEDSTATE, 0, 0)) << "the release over the field closed it";
    HWND list = OpenList();
    ASSERT_NE(list, nullptr);
    desk::ClickClient(host.m_hWnd, 300, 250, button);
    desk::Pump();
    EXPECT_FALSE(::SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(OpenList(), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(::SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    std::vector<UINT> codes = CodesFor(88);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)CBN_SELENDCANCEL), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)CBN_CLOSEUP), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)CBN_SELCHANGE), 0);
  }
  // The list's scroll bar scrolls it and leaves it open; an item is still chosen with a click.
  desk::ClickClient(c, field.right - 4, field.bottom / 2);
  desk::Pump();
  HWND list = OpenList();
  ASSERT_NE(list, nullptr);
  RECT frame, client;
  ::GetWindowRect(list, &frame);
  ::GetClientRect(list, &client);
  ASSERT_LT(client.right, frame.right - frame.left - 4) << "the list shows no scroll bar";
  const int top = (int)::SendMessage(list, LB_GETTOPINDEX, 0, 0);
  desk::Click(frame.right - 4, frame.bottom - 6);  // the bar's down arrow
  desk::Pump();
  EXPECT_TRUE(::SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_GT(::SendMessage(list, LB_GETTOPINDEX, 0, 0), top);
  EXPECT_EQ(::GetCapture(), list);
  g_notices.clear();
  desk::ClickClient(list, 5, 2);
  desk::Pump();
  EXPECT_FALSE(::SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(::SendMessage(c, CB_GETCURSEL, 0, 0), (LRESULT)::SendMessage(list, LB_GETTOPINDEX, 0, 0));
  std::vector<UINT> codes = CodesFor(88);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)CBN_SELENDOK), 1);
}

// Templates lay controls over each other: a drop-down combo is made as tall as its field and list
// together but only the field is its window, and a group box is no target; so the controls below
// and inside stay clickable.
TEST_F(ControlsTest, OverlappingTemplateControlsLetClicksThrough) {
  for (DWORD kind : {(DWORD)CBS_DROPDOWN, (DWORD)CBS_DROPDOWNLIST}) {
    HWND c = Child(WC_COMBOBOX, "", kind | WS_VSCROLL, 83, 10, 10, 150, 120);
    HWND below = Child(WC_BUTTON, "确定", BS_PUSHBUTTON, 84, 10, 60, 80, 24);
    RECT rc;
    ::GetWindowRect(c, &rc);
    EXPECT_LE(rc.bottom - rc.top, 24) << kind;
    g_notices.clear();
    desk::ClickClient(below, 5, 5);
    desk::Pump();
    EXPECT_EQ(CodesFor(84), std::vector<UINT>{BN_CLICKED}) << kind;
    ::DestroyWindow(c);
    ::DestroyWindow(below);
  }
  // A group box drawn around controls made after it lets their clicks through.
  Child(WC_BUTTON, "多图", BS_GROUPBOX, 86, 5, 5, 200, 100);
  HWND framed = Child(WC_BUTTON, "买", BS_PUSHBUTTON, 87, 20, 30, 80, 24);
  g_notices.clear();
  desk::ClickClient(framed, 5, 5);
  desk::Pump();
  EXPECT_EQ(CodesFor(87), std::vector<UINT>{BN_CLICKED});
  HWND simple = Child(WC_COMBOBOX, "", CBS_SIMPLE, 85, 10, 10, 150, 120);
  RECT rs;
  ::GetWindowRect(simple, &rs);
  EXPECT_EQ(rs.bottom - rs.top, 120);  // a simple combo shows its list inside
}

TEST_F(ControlsTest, DropDownComboTypesInItsEdit) {
  HWND c = Child(WC_COMBOBOX, "", CBS_DROPDOWN | CBS_AUTOHSCROLL, 82, 10, 10, 150, 24);
  ::SendMessage(c, CB_ADDSTRING, 0, (LPARAM)"600000");
  g_notices.clear();
  ::SetFocus(c);
  desk::TypeText("6008");
  desk::Pump();
  char buf[32];
  ::GetWindowText(c, buf, sizeof(buf));
  EXPECT_STREQ(buf, "6008");
  std::vector<UINT> codes = CodesFor(82);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)CBN_EDITCHANGE), 4);
  ::SendMessage(c, CB_SETCURSEL, 0, 0);
  ::GetWindowText(c, buf, sizeof(buf));
  EXPECT_STREQ(buf, "600000");
}

// The focus leaving a drop-down combo's edit leaves the combo: its open list closes and the
// parent hears CBN_KILLFOCUS once; the focus going into the edit is CBN_SETFOCUS once.
TEST_F(ControlsTest, FocusLeavingADropDownsEditClosesItsList) {
  HWND c = Child(WC_COMBOBOX, "", CBS_DROPDOWN | CBS_AUTOHSCROLL, 83, 10, 10, 150, 24);
  HWND other = Child(WC_EDIT, "", 0, 84, 10, 60, 150, 24);
  g_notices.clear();
  // The drop button opens the (empty) list; the title is typed beside it.
  RECT field;
  ::GetClientRect(c, &field);
  desk::ClickClient(c, field.right - 4, field.bottom / 2);
  desk::Pump();
  ASSERT_TRUE(::SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  ASSERT_NE(OpenList(), nullptr);
  desk::TypeText("title");
  desk::Pump();
  ::SetFocus(other);
  desk::Pump();
  EXPECT_FALSE(::SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(OpenList(), nullptr) << "the empty list stays on screen";
  std::vector<UINT> codes = CodesFor(83);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)CBN_SETFOCUS), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)CBN_KILLFOCUS), 1);
  // A click back into the edit is the combo's focus again.
  desk::ClickClient(c, 20, field.bottom / 2);
  desk::Pump();
  codes = CodesFor(83);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)CBN_SETFOCUS), 2);
}

// Dialog templates give combos WS_VSCROLL (and some WS_HSCROLL) for their lists: the field shows
// one drop button at its right end and no scroll bar of its own beside it.
TEST_F(ControlsTest, TemplateComboShowsOneDropButtonAndNoScrollBar) {
  const int bw = ::GetSystemMetrics(SM_CXVSCROLL);
  for (DWORD kind : {(DWORD)CBS_DROPDOWN, (DWORD)CBS_DROPDOWNLIST}) {
    HWND c = Child(WC_COMBOBOX, "", kind | CBS_HASSTRINGS | WS_VSCROLL | WS_HSCROLL, 88, 10, 10, 150, 120);
    ::InvalidateRect(c, nullptr, TRUE);
    desk::Pump();
    RECT window, client;
    ::GetWindowRect(c, &window);
    ::GetClientRect(c, &client);
    EXPECT_EQ(client.right, window.right - window.left) << kind;
    EXPECT_EQ(client.bottom, window.bottom - window.top) << kind;
    EXPECT_NE((DWORD)::GetWindowLong(c, GWL_STYLE) & WS_VSCROLL, (DWORD)WS_VSCROLL) << kind;
    {
      // Along the middle row: the button's face only in the last button width, the field's own
      // colour left of it.
      CWindowDC dc(CWnd::FromHandle(c));
      const int width = window.right - window.left, mid = (window.bottom - window.top) / 2;
      const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
      int right = 0, left = 0;
      for (int x = 3; x < width - 2; ++x) (x >= width - 2 - bw ? right : left) += dc.GetPixel(x, mid) == face;
      EXPECT_GT(right, 0) << kind;
      EXPECT_EQ(left, 0) << kind;
    }
    // The list still scrolls: it has the scroll bar.
    for (int i = 0; i < 30; ++i) ::SendMessage(c, CB_ADDSTRING, 0, (LPARAM)"600000");
    ::SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(::GetWindowLong(list, GWL_STYLE) & WS_VSCROLL) << kind;
    ::SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
    ::DestroyWindow(c);
  }
}

struct Scrolled {
  UINT code;
  int pos;
};
std::vector<Scrolled> g_scrolls;
int g_refuseDelta = 0;

class CScrollHost : public CWnd {
public:
  void OnVScroll(UINT code, UINT pos, CScrollBar*) { g_scrolls.push_back({code, (int)(short)pos}); }
  void OnDeltaPos(NMHDR* p, LRESULT* r) {
    NMUPDOWN* nm = (NMUPDOWN*)p;
    *r = nm->iDelta == g_refuseDelta;  // nonzero refuses the step
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CScrollHost, CWnd)
  ON_WM_VSCROLL()
  ON_NOTIFY(UDN_DELTAPOS, 92, OnDeltaPos)
END_MESSAGE_MAP()

TEST_F(ControlsTest, ScrollBarKeepsItsPositionInRangeAndReportsClicks) {
  g_scrolls.clear();
  CScrollHost host2;
  ASSERT_TRUE(host2.CreateEx(0, nullptr, "s", WS_POPUP | WS_VISIBLE, 600, 100, 200, 300, nullptr, nullptr));
  HWND bar = ::CreateWindowEx(0, WC_SCROLLBAR, "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 17, 200, host2.m_hWnd,
                              (HMENU)91, nullptr, nullptr);
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 200, 0};
  EXPECT_EQ(::SetScrollInfo(bar, SB_CTL, &si, TRUE), 90);  // position clamps to max - page + 1
  EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 90);
  desk::Pump();
  desk::ClickClient(bar, 5, 2);  // the up arrow
  desk::Pump();
  ASSERT_FALSE(g_scrolls.empty());
  EXPECT_EQ(g_scrolls.front().code, (UINT)SB_LINEUP);
  EXPECT_EQ(g_scrolls.back().code, (UINT)SB_ENDSCROLL);
  host2.DestroyWindow();
}

TEST_F(ControlsTest, SpinStepsItsBuddyWithinRangeUnlessTheParentRefuses) {
  g_scrolls.clear();
  CScrollHost host2;
  ASSERT_TRUE(host2.CreateEx(0, nullptr, "s", WS_POPUP | WS_VISIBLE, 600, 100, 200, 100, nullptr, nullptr));
  HWND edit = ::CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, host2.m_hWnd, (HMENU)93, nullptr,
                               nullptr);
  HWND spin = ::CreateWindowEx(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_AUTOBUDDY, 60, 0,
                               16, 20, host2.m_hWnd, (HMENU)92, nullptr, nullptr);
  EXPECT_EQ((HWND)::SendMessage(spin, UDM_GETBUDDY, 0, 0), edit);
  ::SendMessage(spin, UDM_SETRANGE32, 0, 2);
  ::SendMessage(spin, UDM_SETPOS32, 0, 1);
  g_refuseDelta = 99;
  desk::Pump();
  desk::ClickClient(spin, 5, 2);   // up
  desk::ClickClient(spin, 5, 2);   // up again: stays at the top of the range
  desk::Pump();
  EXPECT_EQ(::SendMessage(spin, UDM_GETPOS32, 0, 0), 2);
  char buf[16];
  ::GetWindowText(edit, buf, sizeof(buf));
  EXPECT_STREQ(buf, "2");
  g_refuseDelta = -1;
  desk::ClickClient(spin, 5, 17);  // down: refused
  desk::Pump();
  EXPECT_EQ(::SendMessage(spin, UDM_GETPOS32, 0, 0), 2);
  host2.DestroyWindow();
}

// An icon static loads the icon its text names ("#id", as dialog templates give it) and shows it;
// an icon without a picture of its own shows the layer's window glyph rather than nothing.
TEST_F(ControlsTest, IconStaticShowsTheIconItsTextNamesOrIsGiven) {
  HWND named = Child(WC_STATIC, "#10111", SS_ICON, 96, 10, 10, 40, 40);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ((HICON)::SendMessage(named, STM_GETICON, 0, 0), ::LoadIcon(nullptr, MAKEINTRESOURCE(10111)));
  ::InvalidateRect(named, nullptr, TRUE);
  desk::Pump();
  {
    CClientDC dc(CWnd::FromHandle(named));
    EXPECT_EQ(dc.GetPixel(16, 20), ::GetSysColor(COLOR_WINDOW));         // the glyph's client
    EXPECT_EQ(dc.GetPixel(16, 8), ::GetSysColor(COLOR_ACTIVECAPTION));   // its caption band
    EXPECT_EQ(dc.GetPixel(36, 36), ::GetSysColor(COLOR_BTNFACE));        // outside the 32-pixel icon
  }

  std::vector<uint32_t> red(32 * 32, 0xFFFF0000u);
  HICON picture = platform::IconFromArgb(32, 32, red.data());
  EXPECT_EQ((HICON)::SendMessage(named, STM_SETICON, (WPARAM)picture, 0), ::LoadIcon(nullptr, MAKEINTRESOURCE(10111)));
  desk::Pump();
  {
    CClientDC dc(CWnd::FromHandle(named));
    EXPECT_EQ(dc.GetPixel(16, 20), RGB(255, 0, 0));
  }

  HWND plain = Child(WC_STATIC, "icon", SS_ICON, 97, 60, 10, 40, 40);
  EXPECT_EQ(::SendMessage(plain, STM_GETICON, 0, 0), 0);  // a text that names no resource
  ::DestroyWindow(named);
  ::DestroyIcon(picture);
}

TEST_F(ControlsTest, ProgressBarStepsAndWrapsPastItsEnd) {
  HWND p = Child(PROGRESS_CLASS, "", 0, 95, 10, 10, 200, 16);
  ::SendMessage(p, PBM_SETRANGE32, 0, 25);
  ::SendMessage(p, PBM_SETSTEP, 10, 0);
  ::SendMessage(p, PBM_STEPIT, 0, 0);
  ::SendMessage(p, PBM_STEPIT, 0, 0);
  EXPECT_EQ(::SendMessage(p, PBM_GETPOS, 0, 0), 20);
  ::SendMessage(p, PBM_STEPIT, 0, 0);
  EXPECT_EQ(::SendMessage(p, PBM_GETPOS, 0, 0), 5);
  EXPECT_EQ(::SendMessage(p, PBM_SETPOS, 500, 0), 5);
  EXPECT_EQ(::SendMessage(p, PBM_GETPOS, 0, 0), 25);
}

}  // namespace

TEST(ControlClasses, StandardControlsExistBeforeAnyDialogOrFrame) {
  HWND button = CreateWindowEx(0, "Button", "OK", WS_POPUP, 0, 0, 80, 24, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(button, nullptr);
  DestroyWindow(button);
}

namespace {
// An owner-drawn combo as the system's dialogs make them: its items carry heap data it frees.
class COwnerCombo : public CComboBox {
public:
  std::vector<DWORD_PTR> drawn, deleted;
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    if (dis->CtlType == ODT_COMBOBOX && dis->hwndItem == m_hWnd && (int)dis->itemID >= 0) drawn.push_back(dis->itemData);
  }
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override { mis->itemHeight = 18; }
  void DeleteItem(LPDELETEITEMSTRUCT dis) override {
    if (dis->CtlType == ODT_COMBOBOX && dis->hwndItem == m_hWnd) deleted.push_back(dis->itemData);
  }
};

// The drop list's owner-draw messages reach the combo's owner as the combo's own: the items draw
// when the list opens and each item's data is handed back once when the combo goes.
TEST_F(ControlsTest, AnOwnerDrawnComboDrawsItsOpenListAndHandsBackEveryItemWhenDestroyed) {
  COwnerCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL,
                           CRect(10, 10, 160, 120), &host, 88));
  for (DWORD_PTR data : {11, 22, 33}) combo.SendMessage(CB_ADDSTRING, 0, (LPARAM)data);
  combo.SendMessage(CB_SHOWDROPDOWN, TRUE, 0);
  desk::Pump();
  for (DWORD_PTR data : {11, 22, 33})
    EXPECT_NE(std::find(combo.drawn.begin(), combo.drawn.end(), data), combo.drawn.end()) << data;
  combo.SendMessage(CB_SHOWDROPDOWN, FALSE, 0);
  combo.SendMessage(CB_DELETESTRING, 1, 0);
  EXPECT_EQ(combo.deleted, (std::vector<DWORD_PTR>{22}));
  combo.DestroyWindow();
  EXPECT_EQ(combo.deleted, (std::vector<DWORD_PTR>{22, 11, 33}));
}

}  // namespace
