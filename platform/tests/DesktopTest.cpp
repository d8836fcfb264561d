// The desktop as a person sees it: classic frames and captions, the menu bar and its drop-downs,
// pictures of the screen and of one window.
#include <cstdlib>

#include "ScratchFolder.h"
#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "win32/user/UserState.h"

using namespace wintest;
namespace desk = platform::desktop;

namespace {

COLORREF At(int x, int y) {
  const platform::Surface& s = desk::Screen();
  uint32_t v = s.pixels[(size_t)y * s.width + x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Keeps the picture for a person when QV_KEEP_PNG names a folder.
void Keep(const ScratchFolder& scratch, const char* name) {
  const char* keep = std::getenv("QV_KEEP_PNG");
  if (keep && *keep) std::system(("cp " + scratch.File(name) + " " + keep).c_str());
}

struct DesktopTest : ::testing::Test {
  CleanDesktop clean;
  ScratchFolder scratch;
};

TEST_F(DesktopTest, FramesAreDrawnInTheClassicLook) {
  HWND frame = CreateWindow(LoggingClass(), "行情分析系统", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 400, 260,
                            nullptr, nullptr, nullptr, nullptr);
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "文件(&F)");
  AppendMenu(bar, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "查看(&V)");
  SetMenu(frame, bar);
  HWND dialog = CreateWindowEx(WS_EX_DLGMODALFRAME, LoggingClass(), "提示", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                               200, 150, 220, 120, frame, nullptr, nullptr, nullptr);
  ShowWindow(dialog, SW_SHOWNA);
  desk::Pump();
  ASSERT_TRUE(desk::SaveScreenPng(scratch.File("screen.png").c_str()));
  ASSERT_TRUE(desk::SaveWindowPng(frame, scratch.File("frame.png").c_str()));
  Keep(scratch, "screen.png");
  EXPECT_GT(scratch.Read("frame.png").size(), 100u);

  // The active frame's caption starts in the active caption colour; the dialog's is inactive.
  EXPECT_EQ(At(40 + 4, 30 + 5), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(At(200 + 3, 150 + 5), GetSysColor(COLOR_INACTIVECAPTION));
  // The menu bar lies under the caption in the menu colour, the client below it in the class brush.
  EXPECT_EQ(At(40 + 300, 30 + 4 + 19 + 5), GetSysColor(COLOR_MENU));
  EXPECT_EQ(At(40 + 100, 30 + 100), GetSysColor(COLOR_WINDOW));
  // The desktop shows where there is no window.
  EXPECT_EQ(At(1500, 900), GetSysColor(COLOR_DESKTOP));
}

// A presenter sends the screen again only when it changed: an idle desktop keeps its generation,
// a window that paints or a frame drawn on the screen DC moves it on.
TEST_F(DesktopTest, TheScreenChangesOnlyWhenSomethingDrew) {
  HWND frame = CreateWindow(LoggingClass(), "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
  desk::Pump();
  desk::Screen();
  const uint64_t idle = platform::user::ScreenGeneration();
  desk::Pump();
  desk::Screen();
  EXPECT_EQ(platform::user::ScreenGeneration(), idle);

  InvalidateRect(frame, nullptr, TRUE);
  desk::Pump();
  desk::Screen();
  const uint64_t painted = platform::user::ScreenGeneration();
  EXPECT_GT(painted, idle);

  HDC screen = GetDC(nullptr);
  PatBlt(screen, 500, 500, 40, 40, DSTINVERT);
  ReleaseDC(nullptr, screen);
  const uint64_t released = platform::user::ScreenGeneration();
  EXPECT_GT(released, painted);

  // A drag keeps its screen DC while it runs: each outline it draws shows at the next composition.
  screen = GetDC(nullptr);
  for (int step = 0; step < 2; ++step) {
    const uint64_t before = platform::user::ScreenGeneration();
    PatBlt(screen, 500 + step, 500, 40, 40, DSTINVERT);
    desk::Screen();
    EXPECT_GT(platform::user::ScreenGeneration(), before) << step;
  }
  ReleaseDC(nullptr, screen);
  desk::Screen();
  const uint64_t closed = platform::user::ScreenGeneration();
  desk::Screen();
  EXPECT_EQ(platform::user::ScreenGeneration(), closed);
}

// While the desktop is locked (a drag's outline is on the screen) the screen keeps showing what
// it showed: a window that paints shows the change once the lock goes. One lock at a time.
TEST_F(DesktopTest, ALockedDesktopHoldsWindowsChangesBackUntilUnlocked) {
  HWND frame = CreateWindow(LoggingClass(), "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
  desk::Pump();
  auto at = [](int x, int y) {
    const platform::Surface& s = desk::Screen();
    uint32_t v = s.pixels[(size_t)y * s.width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  };
  POINT inside{100, 100};
  ClientToScreen(frame, &inside);
  const COLORREF before = at(inside.x, inside.y);
  ASSERT_TRUE(LockWindowUpdate(GetDesktopWindow()));
  EXPECT_FALSE(LockWindowUpdate(frame));
  HDC dc = GetDC(frame);
  RECT rc{0, 0, 200, 150};
  FillRect(dc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
  ReleaseDC(frame, dc);
  EXPECT_EQ(at(inside.x, inside.y), before);
  EXPECT_TRUE(LockWindowUpdate(nullptr));
  EXPECT_EQ(at(inside.x, inside.y), RGB(0, 0, 0));
  // A lock on one window holds back only that one.
  HWND other = CreateWindow(LoggingClass(), "", WS_POPUP | WS_VISIBLE, 400, 400, 100, 100, nullptr, nullptr, nullptr,
                            nullptr);
  desk::Pump();
  desk::Screen();
  ASSERT_TRUE(LockWindowUpdate(frame));
  for (HWND h : {frame, other}) {
    dc = GetDC(h);
    FillRect(dc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(h, dc);
  }
  EXPECT_EQ(at(inside.x, inside.y), RGB(0, 0, 0));
  EXPECT_EQ(at(450, 450), RGB(255, 255, 255));
  LockWindowUpdate(nullptr);
  EXPECT_EQ(at(inside.x, inside.y), RGB(255, 255, 255));
}

TEST_F(DesktopTest, MenuBarDropsDownUnderTheClickedItem) {
  HWND frame = CreateWindow(LoggingClass(), "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                            nullptr, nullptr);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 300, "新建(&N)");
  AppendMenu(file, MF_STRING, 301, "打开(&O)");
  AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "文件(&F)");
  SetMenu(frame, bar);
  desk::Pump();
  ClearLog();
  // Alt+F opens the drop-down, Down moves to the second item, Enter chooses it.
  desk::KeyDown(VK_MENU);
  desk::PressKey('F');
  desk::KeyUp(VK_MENU);
  desk::PressKey(VK_DOWN);
  desk::PressKey(VK_DOWN);
  desk::PressKey(VK_RETURN);
  desk::Pump();
  std::vector<WPARAM> commands;
  for (const Logged& l : TakeLog())
    if (l.msg == WM_COMMAND) commands.push_back(LOWORD(l.wParam));
  EXPECT_EQ(commands, std::vector<WPARAM>{301});
}

}  // namespace
