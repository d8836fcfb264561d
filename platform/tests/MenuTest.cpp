// Menus: items by command and position, states and strings, and popup menus chosen by input.
#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "win32/RecordingDC.h"

using namespace wintest;
namespace desk = platform::desktop;

namespace {

struct MenuTest : ::testing::Test {
  CleanDesktop clean;
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  void SetUp() override {
    ClearLog();
    AppendMenu(menu, MF_STRING, 100, "打开(&O)\tCtrl+O");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | MF_GRAYED, 101, "保存(&S)");
    AppendMenu(sub, MF_STRING, 200, "日线(&D)");
    AppendMenu(sub, MF_STRING | MF_CHECKED, 201, "周线(&W)");
    AppendMenu(menu, MF_POPUP, (UINT_PTR)sub, "周期(&P)");
    AppendMenu(menu, MF_STRING, 102, "退出(&X)");
  }
  void TearDown() override { DestroyMenu(menu); }
};

TEST_F(MenuTest, ItemsAreFoundByCommandAndPosition) {
  EXPECT_EQ(GetMenuItemCount(menu), 5);
  EXPECT_EQ(GetMenuItemID(menu, 0), 100u);
  EXPECT_EQ(GetMenuItemID(menu, 3), (UINT)-1);  // a sub-menu has no command
  EXPECT_EQ(GetSubMenu(menu, 3), sub);
  char text[32];
  EXPECT_EQ(GetMenuString(menu, 201, text, sizeof text, MF_BYCOMMAND), 8);  // found inside the sub-menu
  EXPECT_STREQ(text, "周线(&W)");
  EXPECT_EQ(GetMenuString(menu, 0, nullptr, 0, MF_BYPOSITION), 15);

  struct StateCase {
    UINT item, flags, state;
  } states[] = {
      {100, MF_BYCOMMAND, MF_ENABLED},
      {101, MF_BYCOMMAND, MF_GRAYED},
      {201, MF_BYCOMMAND, MF_CHECKED},
      {1, MF_BYPOSITION, MF_SEPARATOR},
      {3, MF_BYPOSITION, MF_POPUP | (2u << 8)},  // a sub-menu's state carries its item count
      {999, MF_BYCOMMAND, (UINT)-1},
  };
  for (const StateCase& c : states) EXPECT_EQ(GetMenuState(menu, c.item, c.flags), c.state) << c.item;

  EXPECT_EQ(CheckMenuItem(menu, 200, MF_CHECKED), (DWORD)MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 200, MF_UNCHECKED), (DWORD)MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 999, MF_CHECKED), (DWORD)-1);
  EXPECT_EQ(EnableMenuItem(menu, 101, MF_ENABLED), MF_GRAYED);
  EXPECT_TRUE(CheckMenuRadioItem(sub, 200, 201, 200, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(sub, 200, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
  EXPECT_EQ(GetMenuState(sub, 201, MF_BYCOMMAND) & MF_CHECKED, 0u);
  MENUITEMINFO mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_FTYPE;
  GetMenuItemInfo(sub, 200, FALSE, &mii);
  EXPECT_TRUE(mii.fType & MFT_RADIOCHECK);

  // Insert before a command, modify, remove and delete.
  EXPECT_TRUE(InsertMenu(menu, 102, MF_BYCOMMAND | MF_STRING, 103, "帮助"));
  EXPECT_EQ(GetMenuItemID(menu, 4), 103u);
  EXPECT_TRUE(ModifyMenu(menu, 103, MF_BYCOMMAND | MF_STRING, 104, "关于"));
  EXPECT_EQ(GetMenuItemID(menu, 4), 104u);
  EXPECT_TRUE(DeleteMenu(menu, 104, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(menu, 104, MF_BYCOMMAND));
  EXPECT_TRUE(RemoveMenu(menu, 3, MF_BYPOSITION));  // the sub-menu survives removal
  EXPECT_TRUE(IsMenu(sub));
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  DestroyMenu(sub);
  EXPECT_FALSE(IsMenu(sub));
}

TEST_F(MenuTest, ItemInfoRoundTrips) {
  MENUITEMINFO mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_STATE;
  mii.wID = 300;
  mii.dwTypeData = (LPSTR) "画线工具";
  mii.dwItemData = 0x5A5A;
  mii.fState = MFS_DEFAULT;
  ASSERT_TRUE(InsertMenuItem(menu, 0, TRUE, &mii));
  MENUITEMINFO out{};
  char buf[32];
  out.cbSize = sizeof out;
  out.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_STATE;
  out.dwTypeData = buf;
  out.cch = sizeof buf;
  ASSERT_TRUE(GetMenuItemInfo(menu, 300, FALSE, &out));
  EXPECT_STREQ(buf, "画线工具");
  EXPECT_EQ(out.cch, 8u);
  EXPECT_EQ(out.dwItemData, 0x5A5Au);
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 300u);
}

TEST_F(MenuTest, FramesCarryAMenuBarAboveTheirClientArea) {
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "文件(&F)");
  HWND frame = CreateWindow(LoggingClass(), "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                            nullptr, nullptr);
  RECT before;
  GetClientRect(frame, &before);
  ASSERT_TRUE(SetMenu(frame, bar));
  EXPECT_EQ(GetMenu(frame), bar);
  RECT after;
  GetClientRect(frame, &after);
  EXPECT_EQ(after.bottom, before.bottom - GetSystemMetrics(SM_CYMENU));
  DestroyWindow(frame);
  EXPECT_FALSE(IsMenu(bar));  // a window's menu goes with it
}

// The owner of the tracked menu: records what the menu loop tells it, and acts as the user.
struct Script {
  enum { None, ClickSecondLevel, ClickOutside } action = None;
  int idles = 0;
  std::vector<UINT> seen;
};
Script g_script;
HMENU g_sub;

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITMENUPOPUP || m == WM_ENTERMENULOOP || m == WM_EXITMENULOOP || m == WM_INITMENU ||
      m == WM_UNINITMENUPOPUP)
    g_script.seen.push_back(m);
  if (m == WM_ENTERIDLE && w == MSGF_MENU && g_script.idles++ == 0) {
    RECT r;
    if (g_script.action == Script::ClickSecondLevel) {
      // Hover over the sub-menu's item, which opens it; clicking comes at the next idle.
      EXPECT_TRUE(GetMenuItemRect(h, (HMENU)SendMessage((HWND)l, MN_GETHMENU, 0, 0), 3, &r));
      desk::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    } else if (g_script.action == Script::ClickOutside) {
      desk::Click(1000, 900);
    }
  } else if (m == WM_ENTERIDLE && w == MSGF_MENU && g_script.idles == 2 && g_script.action == Script::ClickSecondLevel) {
    RECT r;
    EXPECT_TRUE(GetMenuItemRect(h, g_sub, 0, &r));
    desk::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  return LoggingProc(h, m, w, l);
}

HWND MakeOwner() {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "TestMenuOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindow("TestMenuOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr,
                            nullptr);
  SetFocus(owner);
  desk::Pump();
  return owner;
}

TEST_F(MenuTest, PopupMenuChoiceByKeyboard) {
  HWND owner = MakeOwner();
  g_script = Script{};
  // Down to the first item, down past the separator and the grayed item (skipped only by the
  // separator: a grayed item can be selected but not chosen), then down to the sub-menu, right, Enter.
  desk::PressKey(VK_DOWN);
  desk::PressKey(VK_DOWN);
  desk::PressKey(VK_DOWN);
  desk::PressKey(VK_RIGHT);
  desk::PressKey(VK_DOWN);
  desk::PressKey(VK_DOWN);
  desk::PressKey(VK_RETURN);
  UINT chosen = (UINT)TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, 100, 100, 0, owner, nullptr);
  EXPECT_EQ(chosen, 201u);
  std::vector<UINT> want{WM_ENTERMENULOOP, WM_INITMENU,         WM_INITMENUPOPUP, WM_INITMENUPOPUP,
                         WM_UNINITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP};
  EXPECT_EQ(g_script.seen, want);
  // No popup window is left behind.
  EXPECT_EQ(FindWindow("#32768", nullptr), nullptr);

  // A mnemonic chooses at once; without TPM_RETURNCMD the choice arrives as WM_COMMAND.
  desk::TypeText("x");
  ClearLog();
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 100, 100, 0, owner, nullptr));
  desk::Pump();
  bool command = false;
  for (const Logged& l : TakeLog())
    if (l.msg == WM_COMMAND && LOWORD(l.wParam) == 102) command = true;
  EXPECT_TRUE(command);
}

TEST_F(MenuTest, PopupMenuChoiceByMouseAndDismissal) {
  HWND owner = MakeOwner();
  g_sub = sub;
  g_script = Script{};
  g_script.action = Script::ClickSecondLevel;
  EXPECT_EQ((UINT)TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 200u);

  g_script = Script{};
  g_script.action = Script::ClickOutside;
  EXPECT_EQ((UINT)TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 0u);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MenuTest, EscapeCancelsAndGrayedItemsCannotBeChosen) {
  HWND owner = MakeOwner();
  g_script = Script{};
  desk::TypeText("s");  // the grayed item's mnemonic
  desk::PressKey(VK_ESCAPE);
  EXPECT_EQ((UINT)TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 0u);
}

// A grayed item's text is drawn once, in the gray text colour; an enabled one in the menu text
// colour: no second copy a pixel off blurs the glyphs.
TEST_F(MenuTest, GrayedItemsDrawTheirTextOnceInTheGrayTextColour) {
  HWND owner = MakeOwner();
  g_script = Script{};
  platform::DrawRecorder recorder;
  desk::PressKey(VK_ESCAPE);
  EXPECT_EQ((UINT)TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 0u);
  auto drawn = [&](const char* text) {
    std::vector<COLORREF> colours;
    for (const platform::DrawCall& call : recorder.Calls(platform::DrawKind::Text))
      if (call.text.find(text) != std::string::npos) colours.push_back(call.textColor);
    return colours;
  };
  EXPECT_EQ(drawn("保存"), std::vector<COLORREF>{GetSysColor(COLOR_GRAYTEXT)});
  EXPECT_EQ(drawn("打开"), std::vector<COLORREF>{GetSysColor(COLOR_MENUTEXT)});
}

}  // namespace
