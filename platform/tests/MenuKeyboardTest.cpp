// Menus without the mouse: F10 or Alt alone takes the menu bar, arrows walk it, Enter, Down or a
// mnemonic opens, Escape steps back; Alt+Space (Alt+- in an MDI child) opens the system menu,
// whose entries follow the window's state and whose choice becomes WM_SYSCOMMAND.
#include <functional>
#include <string>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "win32/Mdi.h"

using namespace wintest;
namespace desk = platform::desktop;

namespace {

// The commands a window received, in order.
std::vector<UINT> Commands(HWND hwnd) {
  // The log may hold messages of several windows, so the handle is checked too. For a menu choice
  // the command id is the low word of wParam. Callers compare one round's commands at a time,
  // which relies on the log being taken, not just read.
  std::vector<UINT> out;
  for (const Logged& l : TakeLog())
    if (l.hwnd == hwnd && l.msg == WM_COMMAND) out.push_back(LOWORD(l.wParam));
  return out;
}

// A frame whose command ids tell where an item sits: 101 and 102 are in the first drop-down, 201
// and 202 in the second, and 301 is a plain item on the bar itself.
struct MenuKeyboardTest : ::testing::Test {
  CleanDesktop clean;
  HWND frame = nullptr;
  void SetUp() override {
    // Attaching a drop-down with MF_POPUP hands it to the bar, and the bar goes with the window,
    // so none of these menus is destroyed by hand.
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 101, "打开(&O)");
    AppendMenu(file, MF_STRING, 102, "退出(&X)");
    HMENU view = CreatePopupMenu();
    AppendMenu(view, MF_STRING, 201, "刷新(&R)");
    AppendMenu(view, MF_STRING, 202, "全屏(&U)");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "文件(&F)");
    AppendMenu(bar, MF_POPUP, (UINT_PTR)view, "查看(&V)");
    AppendMenu(bar, MF_STRING, 301, "帮助(&H)");
    frame = CreateWindow(LoggingClass(), "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 300, nullptr, bar,
                         nullptr, nullptr);
    ASSERT_TRUE(frame);
    // The keys go to the focused window. Messages from creation and focus are pumped out before
    // the log is cleared, so a test starts with its own input.
    SetFocus(frame);
    Pump();
    ClearLog();
  }
};

TEST_F(MenuKeyboardTest, BarWalkedByKeysRunsTheCommandChosen) {
  struct Case {
    const char* name;
    std::function<void()> keys;
    std::vector<UINT> commands;
  };
  // Returns a closure that presses the keys later. It copies them into a vector because the array
  // behind an initializer_list is gone by the time the loop below runs the case.
  auto press = [](std::initializer_list<UINT> list) {
    return [keys = std::vector<UINT>(list)] {
      for (UINT vk : keys) desk::PressKey(vk);
    };
  };
  // A drop-down opened by key has its first item selected already. So F10, Right, Enter lands on
  // 201, one Down moves to 202 and the last Enter runs it. In the Escape case the bar stays active
  // after the drop-down closes, so Right still moves to the second item.
  const Case cases[] = {
      {"F10, Down opens the first drop-down on its first item", press({VK_F10, VK_DOWN, VK_RETURN}), {101}},
      {"Right moves along the bar, Enter opens", press({VK_F10, VK_RIGHT, VK_RETURN, VK_DOWN, VK_RETURN}), {202}},
      {"Left wraps to a plain item, which runs", press({VK_F10, VK_LEFT, VK_RETURN}), {301}},
      {"Right past a drop-down's item opens the next",
       press({VK_F10, VK_DOWN, VK_RIGHT, VK_RETURN}), {201}},
      {"Escape steps back to the bar", press({VK_F10, VK_DOWN, VK_ESCAPE, VK_RIGHT, VK_DOWN, VK_RETURN}), {201}},
      {"Escape on the bar leaves the menu", press({VK_F10, VK_ESCAPE}), {}},
      {"Alt alone, then a mnemonic", [] { desk::PressKey(VK_MENU); desk::TypeText("v"); desk::PressKey(VK_RETURN); },
       {201}},
  };
  for (const Case& c : cases) {
    c.keys();
    Pump();
    EXPECT_EQ(Commands(frame), c.commands) << c.name;
    // #32768 is the system's window class for popup menus; finding none means no drop-down stayed
    // open after the choice or the Escape.
    EXPECT_EQ(FindWindow("#32768", nullptr), nullptr) << c.name;
  }
  // Alt used with another key, or with Ctrl, is no request for the bar.
  desk::KeyDown(VK_MENU);
  // This is F5. F4 itself would not do here, since Alt+F4 closes the window.
  desk::PressKey(VK_F4 + 1);
  desk::KeyUp(VK_MENU);
  desk::KeyDown(VK_CONTROL);
  desk::PressKey(VK_MENU);
  desk::KeyUp(VK_CONTROL);
  desk::PressKey(VK_DOWN);
  Pump();
  EXPECT_EQ(Commands(frame), std::vector<UINT>{});
}

// Reads a system menu while it is up, then lets the queued keys act.
std::string g_enabled;
HHOOK g_filter = nullptr;

// A WH_MSGFILTER hook runs for the messages a menu's own loop fetches, before they act. The popup
// therefore still exists when the queued Escape comes through, and its entries can be read.
LRESULT CALLBACK ReadSystemMenu(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_MENU && g_enabled.empty()) {
    HWND popup = FindWindow("#32768", nullptr);
    HMENU menu = popup ? (HMENU)SendMessage(popup, MN_GETHMENU, 0, 0) : nullptr;
    const struct {
      UINT id;
      char letter;
    } entries[] = {{SC_RESTORE, 'R'}, {SC_MOVE, 'M'}, {SC_SIZE, 'S'}, {SC_MINIMIZE, 'N'}, {SC_MAXIMIZE, 'X'}, {SC_CLOSE, 'C'}};
    // The dash makes the string non-empty, so the menu is read once per round, and it tells
    // "nothing enabled" from "never read".
    g_enabled = "-";
    // Letters are added in table order, which fixes the order in the expected strings. A missing
    // entry gives a state of -1, whose bits include MF_GRAYED, so it counts as not enabled.
    for (const auto& e : entries)
      if (menu && !(GetMenuState(menu, e.id, MF_BYCOMMAND) & MF_GRAYED)) g_enabled += e.letter;
  }
  // A nonzero result would swallow the message, and the Escape would never reach the menu.
  return CallNextHookEx(g_filter, code, wParam, lParam);
}

// Space is pressed and released while Alt is still down, which makes it a system key. This just
// queues input; callers add the keys meant for the menu before they pump.
void AltSpace() {
  desk::KeyDown(VK_MENU);
  desk::PressKey(VK_SPACE);
  desk::KeyUp(VK_MENU);
}

TEST_F(MenuKeyboardTest, SystemMenuEntriesFollowTheWindowsState) {
  struct Case {
    const char* name;
    DWORD style;
    int show;
    const char* enabled;
  };
  // Each string lists the enabled entries after the dash. A maximised window can be restored,
  // minimised or closed, hence "-RNC"; a frame with neither a sizing border nor minimise and
  // maximise boxes keeps Move and Close, hence "-MC".
  const Case cases[] = {
      {"normal", WS_OVERLAPPEDWINDOW, SW_SHOWNORMAL, "-MSNXC"},
      {"maximised", WS_OVERLAPPEDWINDOW, SW_SHOWMAXIMIZED, "-RNC"},
      {"minimised", WS_OVERLAPPEDWINDOW, SW_SHOWMINIMIZED, "-RMXC"},
      {"fixed frame", WS_CAPTION | WS_SYSMENU, SW_SHOWNORMAL, "-MC"},
  };
  g_filter = SetWindowsHookEx(WH_MSGFILTER, ReadSystemMenu, nullptr, GetCurrentThreadId());
  for (const Case& c : cases) {
    HWND w = CreateWindow(LoggingClass(), "窗口", c.style, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(w, c.show);
    SetFocus(w);
    Pump();
    // Emptying the string arms the hook for this round, so it comes right before the menu is
    // opened.
    g_enabled.clear();
    AltSpace();
    // Queued before the pump because the menu runs a loop of its own until something ends it.
    // Escape ends it without a choice, so the window must survive.
    desk::PressKey(VK_ESCAPE);
    Pump();
    EXPECT_EQ(g_enabled, c.enabled) << c.name;
    EXPECT_TRUE(IsWindow(w)) << c.name;
    DestroyWindow(w);
  }
  UnhookWindowsHookEx(g_filter);
}

TEST_F(MenuKeyboardTest, AltSpaceThenCloseClosesAndTheIconOpensTheMenuToo) {
  AltSpace();
  desk::TypeText("c");  // 关闭(&C)
  Pump();
  EXPECT_FALSE(IsWindow(frame));

  HWND w = CreateWindow(LoggingClass(), "窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                        nullptr, nullptr);
  // The caption's icon is the window's own once it has one; the old one comes back.
  HICON own = LoadIcon(nullptr, IDI_APPLICATION);
  // WM_SETICON returns the icon it replaces: 0 the first time, then the window's own when it is
  // taken away. The small and big icons are separate slots, so the big one stays 0.
  EXPECT_EQ(SendMessage(w, WM_SETICON, ICON_SMALL, (LPARAM)own), 0);
  EXPECT_EQ((HICON)SendMessage(w, WM_GETICON, ICON_SMALL, 0), own);
  EXPECT_EQ((HICON)SendMessage(w, WM_SETICON, ICON_SMALL, 0), own);
  EXPECT_EQ(SendMessage(w, WM_GETICON, ICON_BIG, 0), 0);
  RECT wr;
  GetWindowRect(w, &wr);
  // Four pixels inside the sizing frame, in screen coordinates as WM_NCHITTEST expects. The hit
  // test is asserted first, so a failure below is about the menu and not about a click that
  // missed.
  POINT icon{wr.left + GetSystemMetrics(SM_CXFRAME) + 4, wr.top + GetSystemMetrics(SM_CYFRAME) + 4};
  ASSERT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(icon.x, icon.y)), HTSYSMENU);
  desk::Click(icon.x, icon.y);
  desk::TypeText("n");  // 最小化(&N)
  Pump();
  EXPECT_TRUE(IsIconic(w));
}

TEST_F(MenuKeyboardTest, MoveAndSizeFromTheSystemMenuFollowTheArrows) {
  struct Case {
    const char* name;
    const char* entry;  // the system menu's mnemonic
    std::vector<UINT> keys;
    RECT change;  // of the window rectangle
  };
  // An arrow moves by 8 pixels, so two Rights and a Down shift the rectangle by 16 and 8. When
  // sizing, the first arrow just picks the edge: three Rights widen by 2 * 8 = 16, two Ups raise
  // the top by 8.
  const Case cases[] = {
      {"move", "m", {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, {16, 8, 16, 8}},
      {"size: the first arrow picks the edge", "s", {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN}, {0, 0, 16, 0}},
      {"size the top edge", "s", {VK_UP, VK_UP, VK_RETURN}, {0, -8, 0, 0}},
      {"Escape puts it back", "m", {VK_LEFT, VK_UP, VK_ESCAPE}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    HWND w = CreateWindow(LoggingClass(), "窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 200, 300, 200, nullptr,
                          nullptr, nullptr, nullptr);
    SetFocus(w);
    Pump();
    RECT before, after;
    GetWindowRect(w, &before);
    AltSpace();
    desk::TypeText(c.entry);
    for (UINT vk : c.keys) desk::PressKey(vk);
    Pump();
    GetWindowRect(w, &after);
    EXPECT_EQ(after.left - before.left, c.change.left) << c.name;
    EXPECT_EQ(after.top - before.top, c.change.top) << c.name;
    EXPECT_EQ(after.right - before.right, c.change.right) << c.name;
    EXPECT_EQ(after.bottom - before.bottom, c.change.bottom) << c.name;
    // Moving and sizing hold the mouse capture while they run; it must be released after Enter and
    // after Escape alike.
    EXPECT_EQ(GetCapture(), nullptr) << c.name;
    DestroyWindow(w);
  }
}

TEST_F(MenuKeyboardTest, AltMinusOpensTheActiveChildsOwnMenu) {
  platform::RegisterControlClasses();
  HWND mdi = CreateWindow(ClassWith("TestMdiFrame", MdiFrameProc), "框架", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600,
                          400, nullptr, nullptr, nullptr, nullptr);
  CLIENTCREATESTRUCT ccs{nullptr, 0xFF00};
  g_mdiClient = CreateWindow("MDIClient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 600, 400, mdi,
                          (HMENU)0xE900, nullptr, &ccs);
  ASSERT_TRUE(g_mdiClient);
  const char* cls = ClassWith("TestMdiChild", MdiChildProc);
  HWND first = CreateMDIWindow(cls, "一", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, g_mdiClient,
                               nullptr, 0);
  // Created last, so this is the active child and the one Alt+- must act on.
  HWND second = CreateMDIWindow(cls, "二", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, g_mdiClient,
                                nullptr, 0);
  ASSERT_TRUE(first && second);
  Pump();
  // Alt+- closes the active child through its own menu; the frame stays.
  desk::KeyDown(VK_MENU);
  desk::TypeText("-");
  desk::KeyUp(VK_MENU);
  desk::TypeText("c");
  Pump();
  EXPECT_FALSE(IsWindow(second));
  EXPECT_TRUE(IsWindow(first));
  EXPECT_TRUE(IsWindow(mdi));
  EXPECT_EQ((HWND)SendMessage(g_mdiClient, WM_MDIGETACTIVE, 0, 0), first);
  DestroyWindow(mdi);
  // The client went with its frame, so the shared handle is cleared and no later test meets a dead
  // window.
  g_mdiClient = nullptr;
}

}  // namespace
