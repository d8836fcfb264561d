// The MDI client as a frame's window menu, keyboard and arrangements see it: the menu lists the
// children with the active one checked, Ctrl+F6 and Ctrl+F4 move and close, icons line up at the
// bottom and tiling leaves them their row.
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "win32/Mdi.h"

using namespace wintest;
namespace desk = platform::desktop;

namespace {

struct MdiClientTest : ::testing::Test {
  CleanDesktop clean;
  HWND frame = nullptr;
  HMENU windowMenu = CreatePopupMenu();
  void SetUp() override {
    platform::RegisterControlClasses();
    AppendMenu(windowMenu, MF_STRING, 300, "层叠(&C)");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, (UINT_PTR)windowMenu, "窗口(&W)");
    frame = CreateWindow(ClassWith("TestMdiFrame2", MdiFrameProc), "框架", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                         600, nullptr, bar, nullptr, nullptr);
    CLIENTCREATESTRUCT ccs{windowMenu, 0xFF00};
    RECT rc;
    GetClientRect(frame, &rc);
    g_mdiClient = CreateWindow("MDIClient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, rc.right, rc.bottom,
                            frame, (HMENU)0xE900, nullptr, &ccs);
    ASSERT_TRUE(g_mdiClient);
  }
  void TearDown() override { g_mdiClient = nullptr; }
  HWND Child(const char* title) {
    return CreateMDIWindow(ClassWith("TestMdiChild2", MdiChildProc), title, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, g_mdiClient, nullptr, 0);
  }
  HWND Active() { return (HWND)SendMessage(g_mdiClient, WM_MDIGETACTIVE, 0, 0); }
  std::string FrameTitle() {
    char text[128] = {};
    GetWindowText(frame, text, sizeof text);
    return text;
  }
  // The frame's menu bar as text: "icon(child)" for a child's system-menu icon, a bar item's
  // caption, or the system command of a caption button.
  std::string BarText() {
    std::string out;
    HMENU bar = GetMenu(frame);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
      char text[64] = {};
      MENUITEMINFO mii{sizeof mii, MIIM_BITMAP | MIIM_DATA | MIIM_SUBMENU | MIIM_ID | MIIM_STRING};
      mii.dwTypeData = text;
      mii.cch = sizeof text;
      GetMenuItemInfo(bar, (UINT)i, TRUE, &mii);
      if (mii.hbmpItem == HBMMENU_SYSTEM) {
        HWND owner = (HWND)mii.dwItemData;
        out += std::string("icon(") + (owner == one ? "one" : owner == two ? "two" : "?") +
               (mii.hSubMenu == GetSystemMenu(owner, FALSE) ? ")" : " without its system menu)");
      } else if (mii.hbmpItem) out += mii.wID == SC_MINIMIZE ? "min" : mii.wID == SC_RESTORE ? "restore" : mii.wID == SC_CLOSE ? "close" : "?";
      else out += text;
      out += ";";
    }
    return out;
  }
  HWND one = nullptr, two = nullptr;
  // The centre of the frame's bar item, on the screen.
  POINT BarItemCentre(int index) {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(frame, GetMenu(frame), (UINT)index, &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The window menu as text: entries after the first, "*" before a checked one.
  std::string MenuText() {
    std::string out;
    for (int i = 1; i < GetMenuItemCount(windowMenu); ++i) {
      char text[64] = {};
      GetMenuString(windowMenu, (UINT)i, text, sizeof(text), MF_BYPOSITION);
      UINT state = GetMenuState(windowMenu, (UINT)i, MF_BYPOSITION);
      out += (state & MF_SEPARATOR) ? std::string("|") : std::string((state & MF_CHECKED) ? "*" : "") + text + ";";
    }
    return out;
  }
};

TEST_F(MdiClientTest, WindowMenuListsTheChildrenAndChoosingOneActivatesIt) {
  HWND one = Child("上证");
  Child("深证");
  EXPECT_EQ(MenuText(), "|&1 上证;*&2 深证;");
  SendMessage(frame, WM_COMMAND, 0xFF00, 0);  // the first entry
  EXPECT_EQ(Active(), one);
  EXPECT_EQ(MenuText(), "|*&1 上证;&2 深证;");
  SetWindowText(one, "沪深");
  EXPECT_EQ(MenuText(), "|*&1 沪深;&2 深证;");
  SendMessage(g_mdiClient, WM_MDIDESTROY, (WPARAM)one, 0);
  EXPECT_EQ(MenuText(), "|*&1 深证;");
  SendMessage(g_mdiClient, WM_MDIDESTROY, (WPARAM)Active(), 0);
  EXPECT_EQ(MenuText(), "");  // no children, no separator
}

TEST_F(MdiClientTest, CtrlF6MovesOnAndCtrlF4Closes) {
  HWND one = Child("一");
  HWND two = Child("二");
  HWND three = Child("三");
  ASSERT_EQ(Active(), three);
  auto chord = [this](UINT vk) {
    MSG msg{};
    msg.hwnd = Active();
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    desk::KeyDown(VK_CONTROL);
    Pump();
    BOOL taken = TranslateMDISysAccel(g_mdiClient, &msg);
    desk::KeyUp(VK_CONTROL);
    Pump();
    return taken;
  };
  EXPECT_TRUE(chord(VK_F6));
  EXPECT_EQ(Active(), two);
  EXPECT_TRUE(chord(VK_F4));
  EXPECT_FALSE(IsWindow(two));
  EXPECT_TRUE(Active() == one || Active() == three);
  MSG plain{Active(), WM_KEYDOWN, VK_F6, 0, 0, {}};
  EXPECT_FALSE(TranslateMDISysAccel(g_mdiClient, &plain));  // without Ctrl it is the window's key
}

TEST_F(MdiClientTest, AMaximisedChildHandsItsStateToTheNextActive) {
  HWND one = Child("一");
  HWND two = Child("二");
  SendMessage(g_mdiClient, WM_MDIMAXIMIZE, (WPARAM)two, 0);
  BOOL maximised = FALSE;
  EXPECT_EQ((HWND)SendMessage(g_mdiClient, WM_MDIGETACTIVE, 0, (LPARAM)&maximised), two);
  EXPECT_TRUE(maximised);
  SendMessage(g_mdiClient, WM_MDIACTIVATE, (WPARAM)one, 0);
  EXPECT_TRUE(IsZoomed(one));
  EXPECT_FALSE(IsZoomed(two));
  SendMessage(g_mdiClient, WM_MDIRESTORE, (WPARAM)one, 0);
  SendMessage(g_mdiClient, WM_MDIACTIVATE, (WPARAM)two, 0);
  EXPECT_FALSE(IsZoomed(two));  // restored children stay as they are
}

TEST_F(MdiClientTest, IconsLineUpAtTheBottomAndTilingLeavesThemTheirRow) {
  HWND a = Child("甲");
  HWND b = Child("乙");
  HWND c = Child("丙");
  ShowWindow(a, SW_MINIMIZE);
  ShowWindow(c, SW_MINIMIZE);
  SendMessage(g_mdiClient, WM_MDIICONARRANGE, 0, 0);
  RECT client, ra, rc, rb;
  GetClientRect(g_mdiClient, &client);
  auto inClient = [](HWND h, RECT* r) {
    GetWindowRect(h, r);
    MapWindowPoints(nullptr, g_mdiClient, (LPPOINT)r, 2);
  };
  inClient(a, &ra);
  inClient(c, &rc);
  const int cy = GetSystemMetrics(SM_CYMINIMIZED);
  EXPECT_EQ(ra.left, 0);  // oldest first
  EXPECT_EQ(ra.top, client.bottom - cy);
  EXPECT_EQ(rc.left, GetSystemMetrics(SM_CXMINIMIZED));
  EXPECT_EQ(rc.top, ra.top);
  EXPECT_TRUE(SendMessage(g_mdiClient, WM_MDITILE, MDITILE_VERTICAL, 0));
  inClient(b, &rb);
  EXPECT_TRUE(IsIconic(a) && IsIconic(c));  // tiling keeps icons as they are
  EXPECT_EQ(rb.left, 0);
  EXPECT_EQ(rb.right, client.right);
  EXPECT_EQ(rb.bottom, client.bottom - cy);
}

TEST_F(MdiClientTest, AMaximisedChildLendsTheFrameItsIconButtonsAndTitle) {
  one = Child("一");
  two = Child("二");
  SendMessage(g_mdiClient, WM_MDIMAXIMIZE, (WPARAM)two, 0);
  EXPECT_EQ(BarText(), "icon(two);窗口(&W);min;restore;close;");
  EXPECT_EQ(FrameTitle(), "框架 - [二]");
  // The child's caption and frame lie outside the client: its own client fills it.
  RECT inner, area;
  GetClientRect(two, &inner);
  GetClientRect(g_mdiClient, &area);
  MapWindowPoints(two, g_mdiClient, (LPPOINT)&inner, 2);
  EXPECT_TRUE(EqualRect(&inner, &area));
  // The icon opens the bar, the buttons end it.
  RECT bar, icon, close, window;
  GetWindowRect(frame, &window);
  GetMenuItemRect(frame, GetMenu(frame), 0, &icon);
  GetMenuItemRect(frame, GetMenu(frame), 4, &close);
  GetMenuItemRect(frame, GetMenu(frame), 1, &bar);
  EXPECT_EQ(icon.right, bar.left);
  EXPECT_EQ(close.right, window.right - GetSystemMetrics(SM_CXFRAME));

  // Another child coming forward takes the maximised state, the bar and the title.
  SendMessage(g_mdiClient, WM_MDIACTIVATE, (WPARAM)one, 0);
  EXPECT_EQ(BarText(), "icon(one);窗口(&W);min;restore;close;");
  EXPECT_EQ(FrameTitle(), "框架 - [一]");
  // The frame's own title and the child's change apart.
  SetWindowText(frame, "行情");
  EXPECT_EQ(FrameTitle(), "行情 - [一]");
  SetWindowText(one, "上证");
  EXPECT_EQ(FrameTitle(), "行情 - [上证]");

  SendMessage(g_mdiClient, WM_MDIRESTORE, (WPARAM)one, 0);
  EXPECT_EQ(BarText(), "窗口(&W);");
  EXPECT_EQ(FrameTitle(), "行情");
}

TEST_F(MdiClientTest, TheBarButtonsAndIconActOnTheMaximisedChild) {
  one = Child("一");
  two = Child("二");
  SendMessage(g_mdiClient, WM_MDIMAXIMIZE, (WPARAM)two, 0);
  desk::Pump();
  // Close: the next child comes forward maximised and takes the buttons.
  POINT p = BarItemCentre(4);
  desk::Click(p.x, p.y);
  desk::Pump();
  EXPECT_FALSE(IsWindow(two));
  EXPECT_EQ(Active(), one);
  EXPECT_TRUE(IsZoomed(one));
  EXPECT_EQ(BarText(), "icon(one);窗口(&W);min;restore;close;");
  // The icon drops down the child's system menu, where restore is on offer.
  p = BarItemCentre(0);
  desk::Click(p.x, p.y);
  desk::PressKey('R');
  desk::Pump();
  EXPECT_FALSE(IsZoomed(one));
  EXPECT_EQ(BarText(), "窗口(&W);");
  EXPECT_EQ(FrameTitle(), "框架");
  // Maximised from its own caption, the child's buttons come back; restore takes them away.
  SendMessage(one, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_EQ(BarText(), "icon(one);窗口(&W);min;restore;close;");
  p = BarItemCentre(3);
  desk::Click(p.x, p.y);
  desk::Pump();
  EXPECT_FALSE(IsZoomed(one));
  EXPECT_EQ(BarText(), "窗口(&W);");
}

}  // namespace
