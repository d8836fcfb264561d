// Windows: creation and destruction order, handles, the tree, geometry, longs and properties.
#include "WindowTestSupport.h"

using namespace wintest;

namespace {

// The fixture clears the log before each test body. Its clean member is destroyed after the body,
// which removes the remaining top-level windows, so tests needn't destroy their own.
struct WindowTest : ::testing::Test {
  CleanDesktop clean;
  void SetUp() override { ClearLog(); }
};

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder) {
  HWND top = CreateWindowEx(0, LoggingClass(), "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top);
  HWND child = CreateWindowEx(0, LoggingClass(), "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, top, (HMENU)7, nullptr,
                              nullptr);
  ASSERT_TRUE(child);
  // Taking the log also empties it, so the second TakeLog below holds only what DestroyWindow
  // caused.
  auto log = TakeLog();
  // The filter drops messages outside this list. The comparison therefore checks the order and
  // number of the listed ones and tolerates others between them.
  std::vector<UINT> created = Only(MessagesOf(log, top), {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                                           WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS});
  std::vector<UINT> expected{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,  WM_SIZE,
                             WM_MOVE,          WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS};
  EXPECT_EQ(created, expected);
  // The parent hears of its child being made.
  bool notified = false;
  // The low word of wParam names the event and the high word the child's id, which is the 7 passed
  // in the menu argument; lParam carries the child's handle.
  for (const Logged& l : log)
    if (l.hwnd == top && l.msg == WM_PARENTNOTIFY && LOWORD(l.wParam) == WM_CREATE && HIWORD(l.wParam) == 7 &&
        (HWND)l.lParam == child)
      notified = true;
  EXPECT_TRUE(notified);

  ASSERT_TRUE(DestroyWindow(top));
  log = TakeLog();
  std::vector<std::pair<HWND, UINT>> order;
  for (const Logged& l : log)
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) order.emplace_back(l.hwnd, l.msg);
  // WM_DESTROY travels from parent to child, so a parent can still reach its children while
  // handling it. WM_NCDESTROY comes back the other way, and the parent's is the last of the four.
  std::vector<std::pair<HWND, UINT>> want{
      {top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(order, want);
}

TEST_F(WindowTest, HandlesAreSafeAfterDestruction) {
  HWND w = CreateWindow(LoggingClass(), "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  // The handle must survive being stored in 32 bits, even where a pointer is wider.
  EXPECT_LE((UINT_PTR)w, 0xFFFFFFFFu);
  EXPECT_TRUE(IsWindow(w));
  // The stale handle is kept on purpose: every call on it below must fail or return zero instead
  // of reaching a destroyed window.
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(w));
  SetLastError(0);
  char text[16];
  EXPECT_EQ(GetWindowText(w, text, sizeof text), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  SetLastError(0);
  EXPECT_FALSE(SetWindowPos(w, nullptr, 0, 0, 1, 1, SWP_NOZORDER));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
  // A new window never takes the old handle.
  HWND again = CreateWindow(LoggingClass(), "y", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(again, w);
}

TEST_F(WindowTest, CreationFailsCleanly) {
  SetLastError(0);
  EXPECT_FALSE(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
  // A WS_CHILD window needs a parent, and none is given here.
  EXPECT_FALSE(CreateWindow(LoggingClass(), "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));

  // A window whose WM_CREATE answers -1 is gone, and was told so.
  WNDCLASS wc{};
  // A lambda without captures converts to a plain window procedure. It logs through LoggingProc,
  // drops that result, and answers -1 to WM_CREATE alone, so the earlier creation messages succeed
  // and creation gets as far as WM_CREATE.
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    LoggingProc(h, m, w, l);
    return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "TestRefusesCreate";
  RegisterClass(&wc);
  EXPECT_FALSE(CreateWindow("TestRefusesCreate", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  // The failed call returns no handle, so the log is the only place to learn which window was
  // refused. Its last entry must be that window's WM_NCDESTROY.
  auto log = TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().msg, (UINT)WM_NCDESTROY);
  EXPECT_FALSE(IsWindow(log.back().hwnd));
}

TEST_F(WindowTest, ClassesRegisterOnceAndKeepTheirLongs) {
  WNDCLASSEX wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW;
  wc.lpfnWndProc = DefWindowProc;
  // Eight class bytes give room for two 4-byte values, at offsets 0 and 4; the index checks below
  // depend on this size.
  wc.cbClsExtra = 8;
  wc.cbWndExtra = 12;
  wc.lpszClassName = "CQvDataTip";
  ATOM atom = RegisterClassEx(&wc);
  ASSERT_NE(atom, 0);
  SetLastError(0);
  EXPECT_EQ(RegisterClassEx(&wc), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASS info{};
  ASSERT_TRUE(GetClassInfo(nullptr, "cqvdatatip", &info));  // names compare without case
  EXPECT_EQ(info.style, (UINT)(CS_DBLCLKS | CS_HREDRAW));
  EXPECT_EQ(info.cbWndExtra, 12);

  HWND w = CreateWindow("CQvDataTip", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  char name[32];
  // The result is the length without the terminator, 10 for CQvDataTip, and the name keeps the
  // case it was registered with.
  EXPECT_EQ(GetClassName(w, name, sizeof name), 10);
  EXPECT_STREQ(name, "CQvDataTip");
  EXPECT_EQ(GetClassLong(w, GCL_STYLE), (DWORD)(CS_DBLCLKS | CS_HREDRAW));
  EXPECT_EQ(GetClassLong(w, GCW_ATOM), atom);
  // SetClassLong returns the previous value, which is 0 because the extra bytes start zeroed.
  // Offset 4 covers bytes 4 to 7, the last that fit; a read at offset 6 would need bytes 6 to 9.
  EXPECT_EQ(SetClassLong(w, 4, 0x1234), 0u);
  EXPECT_EQ(GetClassLong(w, 4), 0x1234u);
  SetLastError(0);
  EXPECT_EQ(GetClassLong(w, 6), 0u);  // past the 8 extra bytes
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);

  EXPECT_FALSE(UnregisterClass("CQvDataTip", nullptr));  // it still has a window
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass("CQvDataTip", nullptr));
}

TEST_F(WindowTest, NonClientAreaFollowsTheStyle) {
  // Rows can be checked by adding up parts: a sizing border is 4 and a caption 19, so the top is
  // 23, and a menu adds 19 more for 42. A dialog frame gives 3 + 19 = 22, a tool window's smaller
  // caption 3 + 15 = 18. A plain border of 1 and a client edge of 2 make 3.
  struct Case {
    DWORD style, exStyle;
    BOOL menu;
    RECT frame;  // how far the window reaches beyond its client on each side
  } cases[] = {
      {WS_OVERLAPPEDWINDOW, 0, FALSE, {4, 23, 4, 4}},
      {WS_OVERLAPPEDWINDOW, 0, TRUE, {4, 42, 4, 4}},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, FALSE, {3, 22, 3, 3}},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, FALSE, {3, 18, 3, 3}},
      {WS_POPUP | WS_BORDER, 0, FALSE, {1, 1, 1, 1}},
      {WS_POPUP, 0, FALSE, {0, 0, 0, 0}},
      {WS_CHILD, 0, FALSE, {0, 0, 0, 0}},
      {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, FALSE, {3, 3, 3, 3}},
      {WS_CHILD, WS_EX_STATICEDGE, FALSE, {1, 1, 1, 1}},
      {WS_POPUP | WS_THICKFRAME, 0, FALSE, {4, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    // The rectangle grows outwards, so left and top are expected to fall below 100 while right and
    // bottom rise above 200. The style is printed in hex to identify a failing row.
    RECT r{100, 100, 200, 200};
    ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.exStyle));
    EXPECT_EQ(r.left, 100 - c.frame.left) << std::hex << c.style;
    EXPECT_EQ(r.top, 100 - c.frame.top) << std::hex << c.style;
    EXPECT_EQ(r.right, 200 + c.frame.right) << std::hex << c.style;
    EXPECT_EQ(r.bottom, 200 + c.frame.bottom) << std::hex << c.style;
  }

  // A window made from the adjusted rectangle has exactly the wanted client area, scroll bars aside.
  HWND w = CreateWindowEx(WS_EX_CLIENTEDGE, LoggingClass(), "", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0, 300, 200,
                          nullptr, nullptr, nullptr, nullptr);
  RECT client;
  GetClientRect(w, &client);
  // The width loses two sizing borders of 4, two client edges of 2 and a 16-wide scroll bar: 300 -
  // 8 - 4 - 16 = 272. The height loses 23 at the top, 4 at the bottom and both client edges: 200 -
  // 23 - 4 - 4 = 169.
  EXPECT_EQ(client.right, 300 - 2 * 4 - 2 * 2 - 16);
  EXPECT_EQ(client.bottom, 200 - 23 - 4 - 2 * 2);
}

TEST_F(WindowTest, HitTestingNamesEachPartOfTheFrame) {
  HWND w = CreateWindow(LoggingClass(), "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                        nullptr, nullptr);
  // Points are screen coordinates, and the window covers x 100 to 399 and y 100 to 299. With
  // 4-wide borders, x 101 is on the left edge and 398 on the right; a point on two edges is a
  // corner. At y 110 the caption buttons are probed, and x 377 falls in the gap between close and
  // maximise, which counts as caption.
  struct Case {
    int x, y;
    LRESULT hit;
  } cases[] = {
      {250, 200, HTCLIENT},     {250, 110, HTCAPTION},     {385, 110, HTCLOSE},        {368, 110, HTMAXBUTTON},
      {350, 110, HTMINBUTTON},  {108, 110, HTSYSMENU},     {101, 200, HTLEFT},         {398, 200, HTRIGHT},
      {250, 101, HTTOP},        {250, 298, HTBOTTOM},      {101, 101, HTTOPLEFT},      {398, 298, HTBOTTOMRIGHT},
      {50, 50, HTNOWHERE},      {101, 298, HTBOTTOMLEFT},  {377, 110, HTCAPTION},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

TEST_F(WindowTest, TreeQueriesFollowParentsOwnersAndZOrder) {
  // The tree built here is frame over a and b, with inner inside a. In frame client coordinates a
  // covers 0 to 100, b 50 to 150 and inner 10 to 30 on both axes; the point checks below rely on
  // these numbers.
  HWND frame = CreateWindow(LoggingClass(), "报价", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                            nullptr, nullptr);
  HWND a = CreateWindow(LoggingClass(), "a", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame, (HMENU)101, nullptr, nullptr);
  HWND b = CreateWindow(LoggingClass(), "b", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, frame, (HMENU)102, nullptr, nullptr);
  HWND inner = CreateWindow(LoggingClass(), "in", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, a, (HMENU)201, nullptr, nullptr);
  HWND popup = CreateWindow(LoggingClass(), "tip", WS_POPUP, 0, 0, 10, 10, inner, nullptr, nullptr, nullptr);

  EXPECT_EQ(GetParent(a), frame);
  EXPECT_EQ(GetParent(inner), a);
  EXPECT_EQ(GetParent(popup), frame);  // a popup's owner is the top-level window above the one given
  EXPECT_EQ(GetWindow(popup, GW_OWNER), frame);
  EXPECT_EQ(GetParent(frame), nullptr);
  EXPECT_EQ(GetAncestor(inner, GA_ROOT), frame);
  EXPECT_EQ(GetAncestor(frame, GA_PARENT), GetDesktopWindow());
  // Children made first come first, as a dialog's tab order.
  EXPECT_EQ(GetWindow(frame, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetDlgItem(frame, 102), b);
  EXPECT_EQ(GetDlgItem(frame, 201), nullptr);  // only direct children
  EXPECT_EQ(GetDlgCtrlID(inner), 201);
  EXPECT_TRUE(IsChild(frame, inner));
  // GetParent reports an owner for a popup, but IsChild follows parent links only, so the owned
  // popup isn't a child.
  EXPECT_FALSE(IsChild(frame, popup));
  EXPECT_EQ(FindWindow(nullptr, "报价"), frame);
  EXPECT_EQ(FindWindow(LoggingClass(), "tip"), popup);
  // The search starts after a and sets no class or title condition, so the next sibling matches.
  EXPECT_EQ(FindWindowEx(frame, a, nullptr, nullptr), b);

  // The callback can't capture, so the vector travels through the LPARAM. Returning TRUE keeps the
  // enumeration going, and each child is followed by its own descendants before the next sibling.
  std::vector<HWND> seen;
  EnumChildWindows(frame, [](HWND h, LPARAM p) { ((std::vector<HWND>*)p)->push_back(h); return TRUE; }, (LPARAM)&seen);
  EXPECT_EQ(seen, (std::vector<HWND>{a, inner, b}));

  // Point queries: the deepest visible window, children by client coordinates.
  POINT p{25, 25};
  ClientToScreen(frame, &p);
  EXPECT_EQ(WindowFromPoint(p), inner);
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{60, 60}), a);  // a lies above b where they overlap
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{140, 140}), b);
  // No child covers (300,200), but it is still inside the client area, so the parent itself is the
  // answer.
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{300, 200}), frame);

  POINT pts[1] = {{0, 0}};
  MapWindowPoints(inner, b, pts, 1);
  // The origin of inner is at 10 in the frame's client area and that of b at 50, so the mapped
  // point is -40 on both axes.
  EXPECT_EQ(pts[0].x, 10 - 50);
  EXPECT_EQ(pts[0].y, 10 - 50);

  // Re-parenting keeps the position relative to the new parent's client area; the old parent
  // repaints the place it left.
  ValidateRect(a, nullptr);
  EXPECT_EQ(SetParent(inner, b), a);
  RECT left{};
  EXPECT_TRUE(GetUpdateRect(a, &left, FALSE));
  EXPECT_EQ(std::vector<LONG>({left.left, left.top, left.right, left.bottom}), std::vector<LONG>({10, 10, 30, 30}));
  EXPECT_EQ(GetParent(inner), b);
  RECT r;
  GetWindowRect(inner, &r);
  POINT o{0, 0};
  ClientToScreen(b, &o);
  EXPECT_EQ(r.left - o.x, 10);
  EXPECT_FALSE(SetParent(b, inner));  // a window can't go under its own descendant
}

TEST_F(WindowTest, WindowPositionsMoveChildrenAndNotify) {
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    LoggingProc(h, m, w, l);
    // This message arrives before the new position is applied, so editing the structure changes
    // the outcome. The SWP_NOSIZE test is there because cx has no meaning in a call that doesn't
    // resize.
    if (m == WM_WINDOWPOSCHANGING) {
      // Keep the window at least 120 wide, as a frame with a minimum size does.
      auto* wp = (WINDOWPOS*)l;
      if (!(wp->flags & SWP_NOSIZE) && wp->cx < 120) wp->cx = 120;
    }
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "TestMinWidth";
  RegisterClass(&wc);
  HWND top = CreateWindow("TestMinWidth", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr, nullptr,
                          nullptr);
  HWND child = CreateWindow(LoggingClass(), "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top, nullptr, nullptr, nullptr);
  // Drops the size and move messages of creation, so the loop below judges only those caused by
  // MoveWindow.
  ClearLog();
  // The requested width of 50 is raised to 120 by the procedure, while the height of 80 passes
  // unchanged. The popup has no frame, so its client origin is the window corner and the child at
  // (10,10) lands on (310,210).
  ASSERT_TRUE(MoveWindow(top, 300, 200, 50, 80, TRUE));
  RECT r;
  GetWindowRect(top, &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(r.bottom - r.top, 80);
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 310);
  EXPECT_EQ(r.top, 210);
  auto log = TakeLog();
  bool sized = false, moved = false;
  for (const Logged& l : log) {
    // Assignment, not accumulation: if several such messages arrive, the last one must carry the
    // final size. Without a frame, client and window size are equal.
    if (l.hwnd == top && l.msg == WM_SIZE) sized = LOWORD(l.lParam) == 120 && HIWORD(l.lParam) == 80;
    if (l.hwnd == top && l.msg == WM_MOVE) moved = LOWORD(l.lParam) == 300 && HIWORD(l.lParam) == 200;
  }
  EXPECT_TRUE(sized);
  EXPECT_TRUE(moved);
  // The child neither moved within its parent nor changed size: it hears nothing.
  EXPECT_TRUE(Only(MessagesOf(log, child), {WM_MOVE, WM_SIZE}).empty());
}

TEST_F(WindowTest, ZOrderKeepsTopmostWindowsAbove) {
  HWND a = CreateWindow(LoggingClass(), "a", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND topmost = CreateWindowEx(WS_EX_TOPMOST, LoggingClass(), "t", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
  HWND b = CreateWindow(LoggingClass(), "b", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // A new window goes to the top of its own group. Created in the order a, topmost, b, they stack
  // as topmost, b, a, since b can't pass the topmost one.
  EXPECT_EQ(GetTopWindow(nullptr), topmost);
  EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  // HWND_TOP raises a above b but still below the topmost window. The zero position and size are
  // ignored because of the two flags.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), a);
  SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(GetWindowLong(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // HWND_TOPMOST does two things that are both checked: it puts a first and sets the extended
  // style bit.
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetTopWindow(nullptr), a);
  EXPECT_TRUE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// A framed window changing state is asked for its limits with the new state already set; a
// maximised one goes where its answer says.
struct MinMaxSeen {
  int asked = 0;
  BOOL zoomedWhenAsked = FALSE;
};
// Global because the window procedure is a lambda without captures and can't reach the test's
// locals; the test resets it before creating its window.
MinMaxSeen g_minMax;

TEST_F(WindowTest, StateChangesAskForTheLimitsWithTheNewState) {
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // The visibility test skips the query sent during creation, before the window is shown, so the
    // count starts with the first state change.
    if (m == WM_GETMINMAXINFO && IsWindowVisible(h)) {
      ++g_minMax.asked;
      g_minMax.zoomedWhenAsked = IsZoomed(h);
      auto* mmi = (MINMAXINFO*)l;
      mmi->ptMaxPosition = POINT{10, 20};
      mmi->ptMaxSize = POINT{400, 300};
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "MinMaxAsker";
  RegisterClass(&wc);
  g_minMax = MinMaxSeen{};
  HWND w = CreateWindow("MinMaxAsker", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200, nullptr, nullptr,
                        nullptr, nullptr);
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_EQ(g_minMax.asked, 1);
  EXPECT_TRUE(g_minMax.zoomedWhenAsked);
  RECT r;
  GetWindowRect(w, &r);
  // The answered position (10,20) plus the answered size 400x300 gives the right and bottom edges
  // 410 and 320.
  EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), std::vector<LONG>({10, 20, 410, 320}));
  ShowWindow(w, SW_RESTORE);
  EXPECT_EQ(g_minMax.asked, 2);
  EXPECT_FALSE(g_minMax.zoomedWhenAsked);
  DestroyWindow(w);
}

TEST_F(WindowTest, ShowStatesAndEnabling) {
  HWND w = CreateWindow(LoggingClass(), "", WS_OVERLAPPEDWINDOW, 50, 60, 300, 200, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(IsWindowVisible(w));
  // ShowWindow returns whether the window was visible before the call, not whether it worked:
  // FALSE here, TRUE for the maximise below.
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_TRUE(ShowWindow(w, SW_MAXIMIZE));
  EXPECT_TRUE(IsZoomed(w));
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, GetSystemMetrics(SM_CXSCREEN));
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(w));
  RECT r;
  // Restoring must bring back the rectangle from before maximising, so the left edge is 50 and the
  // width 300 again.
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.right - r.left, 300);
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  ShowWindow(w, SW_RESTORE);

  HWND child = CreateWindow(LoggingClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w, nullptr, nullptr, nullptr);
  SetFocus(child);
  EXPECT_EQ(GetFocus(), child);
  // EnableWindow returns whether the window was disabled before, so FALSE here means it had been
  // enabled.
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_NE(GetFocus(), child);  // a disabled window can't keep the focus
  EXPECT_TRUE(EnableWindow(child, TRUE));  // it was disabled

  ShowWindow(w, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(child));  // hidden with its parent
  // Hiding the parent leaves the child's own style bit set; IsWindowVisible differs because it
  // also looks at the ancestors.
  EXPECT_TRUE(GetWindowLong(child, GWL_STYLE) & WS_VISIBLE);
}

// Must hold the replaced procedure before Subclass forwards its first message, because that is
// what CallWindowProc calls.
WNDPROC g_oldProc;

// Answers one private message itself and forwards the others, so the test can tell a message
// handled here from one passed on.
LRESULT CALLBACK Subclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 5) return 99;
  return CallWindowProc(g_oldProc, h, m, w, l);
}

TEST_F(WindowTest, LongsSubclassingAndProperties) {
  WNDCLASS wc{};
  wc.lpfnWndProc = LoggingProc;
  // Room for two pointer-sized slots, at offsets 0 and sizeof(LONG_PTR). The offset 2 *
  // sizeof(LONG_PTR) is the first one out of range.
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);
  wc.lpszClassName = "TestExtra";
  RegisterClass(&wc);
  HWND w = CreateWindow("TestExtra", "旧", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

  WNDPROC old = (WNDPROC)SetWindowLongPtr(w, GWLP_WNDPROC, (LONG_PTR)Subclass);
  EXPECT_EQ(old, (WNDPROC)LoggingProc);
  g_oldProc = old;
  SetProp(w, "OldProc", (HANDLE)&g_oldProc);
  EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 99);
  ClearLog();
  SendMessage(w, WM_USER + 6, 1, 2);
  EXPECT_EQ(MessagesOf(TakeLog(), w), std::vector<UINT>{WM_USER + 6});  // passed on to the old procedure

  SetWindowLongPtr(w, GWLP_USERDATA, (LONG_PTR)&wc);
  EXPECT_EQ(GetWindowLongPtr(w, GWLP_USERDATA), (LONG_PTR)&wc);
  SetWindowLongPtr(w, sizeof(LONG_PTR), (LONG_PTR)&old);
  EXPECT_EQ(GetWindowLongPtr(w, sizeof(LONG_PTR)), (LONG_PTR)&old);
  // A slot may legitimately hold 0, so only the last error tells a failed read from a stored zero.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtr(w, 2 * sizeof(LONG_PTR)), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);

  ClearLog();
  LONG style = GetWindowLong(w, GWL_STYLE);
  // The caption bit is added to the style just read, so the existing bits stay set.
  SetWindowLong(w, GWL_STYLE, style | WS_CAPTION);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_CAPTION);
  EXPECT_EQ(Only(MessagesOf(TakeLog(), w), {WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));

  EXPECT_TRUE(SetWindowText(w, "新标题"));
  char text[32];
  // Lengths are in bytes: three characters of two GBK bytes each make 6. A 3-byte buffer holds one
  // whole character and the terminator, hence 2 below, and the stored title keeps its full length.
  EXPECT_EQ(GetWindowText(w, text, sizeof text), 6);
  EXPECT_STREQ(text, "新标题");
  EXPECT_EQ(GetWindowText(w, text, 3), 2);  // cut to the buffer, terminated
  EXPECT_EQ(GetWindowTextLength(w), 6);

  EXPECT_EQ(GetProp(w, "oldproc"), (HANDLE)&g_oldProc);  // property names ignore case
  EXPECT_EQ(RemoveProp(w, "OldProc"), (HANDLE)&g_oldProc);
  EXPECT_EQ(GetProp(w, "OldProc"), nullptr);
  // Puts the original procedure back, so the messages of the fixture's teardown no longer pass
  // through Subclass.
  SetWindowLongPtr(w, GWLP_WNDPROC, (LONG_PTR)old);
}

}  // namespace
