// Input: typed text as GBK characters, capture, double clicks, activation, focus, key state,
// hot keys, accelerators and hooks, driven through the desktop as a person would.
#include "WindowTestSupport.h"
#include "display/Desktop.h"

using namespace wintest;
namespace desk = platform::desktop;

namespace {

// The fixture builds its members in this order and destroys them in reverse, so clock must stay
// declared before useClock, which is built from it, and clean is destroyed while the manual clock
// is still in use.
struct InputTest : ::testing::Test {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  CleanDesktop clean;
  void SetUp() override { ClearLog(); }
  // A popup without a border has a client area as large as the window, so a screen point minus (x,
  // y) is the client point the tests expect. The pump handles the messages of creation before the
  // caller clears the log.
  HWND Top(int x, int y, const char* cls = nullptr) {
    HWND h = CreateWindow(cls ? cls : LoggingClass(), "", WS_POPUP | WS_VISIBLE, x, y, 100, 100, nullptr, nullptr,
                          nullptr, nullptr);
    desk::Pump();
    return h;
  }
};

// Whole records are kept in the order they were logged, so callers can check who received a
// message and which came first.
std::vector<Logged> Of(const std::vector<Logged>& log, std::initializer_list<UINT> keep) {
  std::vector<Logged> out;
  for (const Logged& l : log)
    if (std::find(keep.begin(), keep.end(), l.msg) != keep.end()) out.push_back(l);
  return out;
}

TEST_F(InputTest, TypedChineseArrivesAsItsGbkBytes) {
  HWND w = Top(0, 0);
  SetFocus(w);
  ClearLog();
  // A Chinese character arrives as two WM_CHAR messages, lead byte first: D6 D0 for the first and
  // CE C4 for the second. With the three ASCII characters that makes seven messages.
  desk::TypeText(u8"中文");
  desk::TypeText("Ab1");
  desk::Pump();
  std::vector<BYTE> chars;
  for (const Logged& l : Of(TakeLog(), {WM_CHAR})) {
    EXPECT_EQ(l.hwnd, w);
    chars.push_back((BYTE)l.wParam);
  }
  EXPECT_EQ(chars, (std::vector<BYTE>{0xD6, 0xD0, 0xCE, 0xC4, 'A', 'b', '1'}));
}

TEST_F(InputTest, CaptureTakesTheMouseUntilReleased) {
  HWND a = Top(0, 0);
  HWND b = Top(200, 0);
  SetCapture(a);
  EXPECT_EQ(GetCapture(), a);
  ClearLog();
  // x = 250 lies over b, which spans 200 to 299, so without the capture this move would go to b.
  desk::MouseMove(250, 30);
  desk::Pump();
  auto moves = Of(TakeLog(), {WM_MOUSEMOVE});
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, a);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 250);  // a's client coordinates, outside it
  // The window losing the capture is told at once, with the new holder in lParam; no pump runs
  // before the log is read.
  SetCapture(b);
  auto changed = Of(TakeLog(), {WM_CAPTURECHANGED});
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].hwnd, a);
  EXPECT_EQ((HWND)changed[0].lParam, b);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  changed = Of(TakeLog(), {WM_CAPTURECHANGED});
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].hwnd, b);
  desk::MouseMove(50, 50);
  desk::Pump();
  moves = Of(TakeLog(), {WM_MOUSEMOVE});
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, a);  // back to the window under the cursor
}

// A grid sizing a column clips the cursor; moves then stay inside the clip (the clip rectangle is
// a byte-packed record, so its fields are read by value).
TEST_F(InputTest, AClippedCursorStaysInsideTheClipWhileTheMouseMoves) {
  HWND w = Top(0, 0);
  // The right and bottom edges lie outside the clip, so the cursor can reach x 20 to 59 and y 30
  // to 69. The target (5, 5) ends at (20, 30), (200, 300) ends at (59, 69), and (40, 50) is left
  // as it is.
  const RECT clip{20, 30, 60, 70};
  ASSERT_TRUE(ClipCursor(&clip));
  for (POINT to : {POINT{5, 5}, POINT{200, 300}, POINT{40, 50}}) {
    desk::MouseMove(to.x, to.y);
    desk::Pump();
    POINT at;
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, std::clamp<LONG>(to.x, 20, 59));
    EXPECT_EQ(at.y, std::clamp<LONG>(to.y, 30, 69));
  }
  RECT got;
  ASSERT_TRUE(GetClipCursor(&got));
  EXPECT_EQ(got.right, 60);
  // A null rectangle lifts the clip. Without this the cursor would stay confined for the move that
  // follows.
  ClipCursor(nullptr);
  desk::MouseMove(200, 300);
  POINT free;
  ASSERT_TRUE(GetCursorPos(&free));
  EXPECT_EQ(free.x, 200);
  DestroyWindow(w);
}

TEST_F(InputTest, AWindowMovedBeforeItReadsAMouseMessageGetsTheCursorsPointInItsNewPlace) {
  HWND a = Top(100, 100);
  // After the window moves it spans x 40 to 139, which leaves the cursor at 150 outside it. The
  // capture keeps the message coming to a.
  SetCapture(a);
  ClearLog();
  desk::MouseMove(150, 130);  // queued while a stands at (100, 100)
  SetWindowPos(a, nullptr, 40, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  desk::Pump();
  auto moves = Of(TakeLog(), {WM_MOUSEMOVE});
  ASSERT_EQ(moves.size(), 1u);
  // The client point is worked out when the message is read: 150 - 40 = 110. Worked out when it
  // was queued it would have been 150 - 100 = 50. The vertical place did not change, so y is 130 -
  // 100 = 30.
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 110);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 30);
  ReleaseCapture();
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyleAndTheTime) {
  // The first case meets both conditions, and each of the others breaks one: the class lacks
  // CS_DBLCLKS, or the gap of 600 ms is too long.
  struct Case {
    UINT classStyle;
    int gapMs;
    bool dbl;
  } cases[] = {{CS_DBLCLKS, 200, true}, {0, 200, false}, {CS_DBLCLKS, 600, false}};
  for (const Case& c : cases) {
    HWND w = Top(0, 0, LoggingClass(c.classStyle));
    ClearLog();
    desk::Click(10, 10);
    // Both clicks are queued before anything is pumped, so the gap has to be measured between the
    // times of the input. Measured at reading it would be zero, and the 600 ms case would wrongly
    // give a double click.
    clock.Advance((uint64_t)c.gapMs);
    desk::Click(11, 10);
    desk::Pump();
    std::vector<UINT> got;
    for (const Logged& l : Of(TakeLog(), {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK})) got.push_back(l.msg);
    std::vector<UINT> want{WM_LBUTTONDOWN, WM_LBUTTONUP, c.dbl ? (UINT)WM_LBUTTONDBLCLK : (UINT)WM_LBUTTONDOWN,
                           WM_LBUTTONUP};
    EXPECT_EQ(got, want) << c.classStyle << " " << c.gapMs;
    // No time passes before the next case clicks the same spot. Its first press must still be a
    // plain one, because it lands on a new window.
    DestroyWindow(w);
  }
}

// The message is logged before it is answered, so a declined click still shows its
// WM_MOUSEACTIVATE in the log. MA_NOACTIVATEANDEAT both refuses the activation and discards the
// button press.
LRESULT CALLBACK NoActivateProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  LoggingProc(h, m, w, l);
  if (m == WM_MOUSEACTIVATE) return MA_NOACTIVATEANDEAT;
  return DefWindowProc(h, m, w, l);
}

TEST_F(InputTest, ClicksActivateUnlessTheWindowDeclines) {
  HWND a = Top(0, 0);
  HWND b = Top(200, 0);
  EXPECT_EQ(GetActiveWindow(), b);
  ClearLog();
  desk::Click(50, 50);
  desk::Pump();
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetTopWindow(nullptr), a);
  auto log = TakeLog();
  auto acts = Of(log, {WM_ACTIVATE});
  // The window losing activation hears first, then the one gaining it.
  ASSERT_EQ(acts.size(), 2u);
  EXPECT_EQ(acts[0].hwnd, b);
  EXPECT_EQ(LOWORD(acts[0].wParam), WA_INACTIVE);
  EXPECT_EQ(acts[1].hwnd, a);
  EXPECT_EQ(Of(log, {WM_LBUTTONDOWN}).size(), 1u);

  ClassWith("TestNoActivate", NoActivateProc);
  // The window is created hidden and shown with SW_SHOWNA, so that its appearing does not take the
  // activation from a. The later checks that a is still active depend on this.
  HWND tip = CreateWindowEx(WS_EX_TOPMOST, "TestNoActivate", "", WS_POPUP, 400, 0, 50, 50, nullptr, nullptr, nullptr,
                            nullptr);
  ShowWindow(tip, SW_SHOWNA);
  ClearLog();
  desk::Click(420, 20);
  desk::Pump();
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_TRUE(Of(TakeLog(), {WM_LBUTTONDOWN}).empty());  // eaten

  // The thread's mouse hook sees the eaten click first (a popup menu takes its clicks so).
  static std::vector<std::pair<WPARAM, HWND>> hooked;
  // A hook procedure is a plain function pointer, so the lambda cannot capture and needs a static
  // list. The list outlives the test body and must be emptied before use.
  hooked.clear();
  HHOOK hook = SetWindowsHookEx(
      WH_MOUSE,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // Moves are left out so that the list holds button messages alone, whatever cursor
        // movement goes with the click.
        if (code == HC_ACTION && wParam != WM_MOUSEMOVE) hooked.push_back({wParam, reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam)->hwnd});
        return CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
  desk::Click(420, 20);
  desk::Pump();
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_TRUE(Of(TakeLog(), {WM_LBUTTONDOWN}).empty());
  const std::vector<std::pair<WPARAM, HWND>> expected{{WM_LBUTTONDOWN, tip}, {WM_LBUTTONUP, tip}};
  EXPECT_EQ(hooked, expected);
}

TEST_F(InputTest, ClickOnTheCloseBoxClosesTheWindow) {
  HWND w = CreateWindow(LoggingClass(), "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                        nullptr, nullptr);
  desk::Pump();
  RECT r;
  GetWindowRect(w, &r);
  // For this window at the origin, 300 wide, the point is (285, 10), inside the close box at the
  // right end of the caption.
  desk::Click(r.right - 15, r.top + 10);
  desk::Pump();
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(InputTest, FocusMovesWithItsMessagesAndKeysFollowIt) {
  HWND top = Top(0, 0);
  HWND a = CreateWindow(LoggingClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  HWND b = CreateWindow(LoggingClass(), "", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top, nullptr, nullptr, nullptr);
  SetFocus(a);
  ClearLog();
  EXPECT_EQ(SetFocus(b), a);
  auto log = Of(TakeLog(), {WM_KILLFOCUS, WM_SETFOCUS});
  // The messages come in a fixed order and name each other's window: a loses the focus to b, then
  // b gains it from a.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].hwnd, a);
  EXPECT_EQ((HWND)log[0].wParam, b);
  EXPECT_EQ(log[1].hwnd, b);
  EXPECT_EQ((HWND)log[1].wParam, a);

  desk::MouseMove(5, 5);  // the wheel goes to the focus, not to what is under the cursor
  desk::Wheel(-120);
  desk::PressKey(VK_DOWN);
  desk::Pump();
  log = Of(TakeLog(), {WM_MOUSEWHEEL, WM_KEYDOWN, WM_KEYUP});
  // b hears all three; the wheel it leaves alone goes on up to its parent.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].hwnd, b);
  EXPECT_EQ(log[1].hwnd, top);
  // Without the parent's copy of the wheel message the list is wheel, key down, key up, at indices
  // 0 to 2, all received by b.
  log.erase(log.begin() + 1);
  for (const Logged& l : log) EXPECT_EQ(l.hwnd, b);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(log[0].wParam), -120);
  EXPECT_EQ(log[1].wParam, (WPARAM)VK_DOWN);
  EXPECT_TRUE(log[2].lParam & (1u << 31));  // key up has the transition bit
}

LRESULT CALLBACK FocusOnClickProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN) SetFocus(h);  // as an edit control takes the focus
  return LoggingProc(h, m, w, l);
}

// The click and the text are both queued while a still has the focus. The focus moves to b only
// when b handles the press, so the characters reach b only if their target is chosen when the keys
// are read.
TEST_F(InputTest, KeysQueuedAfterAClickFollowTheFocusItGives) {
  ClassWith("TestFocusOnClick", FocusOnClickProc);
  HWND top = Top(0, 0);
  HWND a = CreateWindow("TestFocusOnClick", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, top, nullptr, nullptr, nullptr);
  HWND b = CreateWindow("TestFocusOnClick", "", WS_CHILD | WS_VISIBLE, 50, 0, 40, 40, top, nullptr, nullptr, nullptr);
  SetFocus(a);
  ClearLog();
  desk::ClickClient(b, 5, 5);
  desk::TypeText(u8"中z");  // typed before anything was pumped
  desk::Pump();
  std::vector<std::pair<HWND, WPARAM>> chars;
  for (const Logged& l : Of(TakeLog(), {WM_CHAR})) chars.emplace_back(l.hwnd, l.wParam);
  std::vector<std::pair<HWND, WPARAM>> want{{b, 0xD6}, {b, 0xD0}, {b, 'z'}};
  EXPECT_EQ(chars, want);
}

// Holds the Ctrl state as the window saw it while handling S. GetKeyState sets the high bit for a
// key that is down, which makes the SHORT negative.
SHORT g_ctrlDuringKey;
LRESULT CALLBACK KeyStateProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_KEYDOWN && w == 'S') g_ctrlDuringKey = GetKeyState(VK_CONTROL);
  return LoggingProc(h, m, w, l);
}

TEST_F(InputTest, KeyStateFollowsTheMessagesReadAndAcceleratorsUseIt) {
  ClassWith("TestKeyState", KeyStateProc);
  HWND w = Top(0, 0, "TestKeyState");
  SetFocus(w);
  // The first entry needs Ctrl together with S, so the plain S pressed later must not match it.
  ACCEL accels[] = {{FVIRTKEY | FCONTROL, 'S', 500}, {FVIRTKEY, VK_F5, 501}};
  HACCEL table = CreateAcceleratorTable(accels, 2);
  desk::KeyDown(VK_CONTROL);
  desk::PressKey('S');
  desk::KeyUp(VK_CONTROL);
  // The asynchronous state follows the input itself, so Ctrl is already up here although its
  // messages are unread. GetKeyState changes only as the loop below takes them from the queue.
  EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
  ClearLog();
  MSG msg;
  std::vector<WPARAM> commands;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // S is read between Ctrl down and Ctrl up, so the accelerator finds Ctrl held even though the
    // key has long been released. A translated message must not be dispatched as well, or the
    // window would also get the key.
    if (TranslateAccelerator(w, table, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  for (const Logged& l : TakeLog())
    if (l.msg == WM_COMMAND) commands.push_back(l.wParam);
  // The high word 1 marks a command that comes from an accelerator; the low word is the command's
  // id.
  EXPECT_EQ(commands, std::vector<WPARAM>{MAKEWPARAM(500, 1)});
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  desk::PressKey('S');  // without Ctrl: a plain key, reaching the window
  // A negative value reads as Ctrl held, so the check below also fails if S never reaches the
  // window.
  g_ctrlDuringKey = -1;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (TranslateAccelerator(w, table, &msg)) continue;
    DispatchMessage(&msg);
  }
  EXPECT_GE(g_ctrlDuringKey, 0);
  DestroyAcceleratorTable(table);
}

TEST_F(InputTest, HotKeysGoToTheirWindowInsteadOfTheFocus) {
  HWND frame = Top(0, 0);
  HWND other = Top(200, 0);
  SetFocus(other);
  ASSERT_TRUE(RegisterHotKey(frame, 99998, MOD_CONTROL, VK_F11));
  SetLastError(0);
  // A key combination can have one owner at a time, even when the second request names another
  // window and id.
  EXPECT_FALSE(RegisterHotKey(other, 1, MOD_CONTROL, VK_F11));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_HOTKEY_ALREADY_REGISTERED);
  ClearLog();
  desk::KeyDown(VK_CONTROL);
  desk::PressKey(VK_F11);
  desk::KeyUp(VK_CONTROL);
  desk::PressKey(VK_F11);  // without Ctrl it is an ordinary key
  desk::Pump();
  auto log = TakeLog();
  auto hot = Of(log, {WM_HOTKEY});
  ASSERT_EQ(hot.size(), 1u);
  EXPECT_EQ(hot[0].hwnd, frame);
  EXPECT_EQ(hot[0].wParam, 99998u);
  // The low word carries the modifiers and the high word the key.
  EXPECT_EQ(hot[0].lParam, MAKELPARAM(MOD_CONTROL, VK_F11));
  int f11Downs = 0;
  for (const Logged& l : Of(log, {WM_KEYDOWN}))
    if (l.wParam == VK_F11) ++f11Downs;
  // F11 was pressed twice. The press with Ctrl became WM_HOTKEY and gave no WM_KEYDOWN, so just
  // the plain press counts.
  EXPECT_EQ(f11Downs, 1);
  EXPECT_TRUE(UnregisterHotKey(frame, 99998));
  EXPECT_FALSE(UnregisterHotKey(frame, 99998));
}

LRESULT CALLBACK DragAnywhereProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN) {
    // Dragging a caption-less window by its body, the way tool windows do it.
    ReleaseCapture();
    // The drag runs inside this call. The test has already queued the moves and the release, so
    // the loop finds them and ends.
    SendMessage(h, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    return 0;
  }
  // The limit is asked for while sizing; the message then goes on to LoggingProc like the others.
  if (m == WM_GETMINMAXINFO) ((MINMAXINFO*)l)->ptMinTrackSize = POINT{150, 120};
  return LoggingProc(h, m, w, l);
}

TEST_F(InputTest, CaptionAndBorderDragsMoveAndSizeWithinLimits) {
  ClassWith("TestDrag", DragAnywhereProc);
  HWND w = CreateWindow("TestDrag", "", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr,
                        nullptr, nullptr);
  desk::Pump();
  desk::MouseMove(150, 150);
  desk::MouseDown();
  desk::MouseMove(180, 160);
  desk::MouseMove(200, 180);
  desk::MouseUp();
  desk::Pump();
  RECT r;
  GetWindowRect(w, &r);
  // Pressed at (150, 150) and released at (200, 180), the window moves by (50, 30), from (100,
  // 100) to (150, 130). The point 0 sent with the caption press has no part in it.
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(r.right - r.left, 200);
  auto log = TakeLog();
  EXPECT_EQ(Only(MessagesOf(log, w), {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
            (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));

  // The bottom-right corner: shrinking stops at the window's minimum track size.
  desk::MouseMove(r.right - 2, r.bottom - 2);
  desk::MouseDown();
  desk::MouseMove(r.right - 150, r.bottom - 20);
  desk::MouseUp();
  desk::Pump();
  GetWindowRect(w, &r);
  // The drag runs from 2 to 150 pixels inside the right edge, which would leave 200 - 148 = 52, so
  // the width stops at the minimum of 150. The height loses 20 - 2 = 18 and stays above its
  // minimum of 120.
  EXPECT_EQ(r.right - r.left, 150);
  EXPECT_EQ(r.bottom - r.top, 200 - 18);
}

// ---- hooks

HHOOK g_keyHook, g_cbtHook;
std::vector<std::string> g_created;

// A keyboard hook gets the virtual key, which is 'X' for a typed lower-case x too. The non-zero
// result drops the key before a character is made from it.
LRESULT CALLBACK EatX(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION && w == 'X') return 1;
  return CallNextHookEx(g_keyHook, code, w, l);
}

LRESULT CALLBACK WatchCreation(int code, WPARAM w, LPARAM l) {
  if (code == HCBT_CREATEWND) {
    auto* cbt = (CBT_CREATEWND*)l;
    // The name is recorded before the refusal below, so a window that is never created still
    // appears in the list. The name may be null.
    g_created.push_back(cbt->lpcs->lpszName ? cbt->lpcs->lpszName : "");
    if (g_created.size() == 2) UnhookWindowsHookEx(g_cbtHook);  // unhooking from inside is safe
    if (cbt->lpcs->lpszName && std::string(cbt->lpcs->lpszName) == "refuse") return 1;
  }
  return CallNextHookEx(g_cbtHook, code, w, l);
}

TEST_F(InputTest, HooksSeeAndMayEatWhatPasses) {
  HWND w = Top(0, 0);
  SetFocus(w);
  g_keyHook = SetWindowsHookEx(WH_KEYBOARD, EatX, nullptr, GetWindowThreadProcessId(w, nullptr));
  ASSERT_TRUE(g_keyHook);
  ClearLog();
  desk::TypeText("xy");
  desk::Pump();
  std::vector<WPARAM> chars;
  for (const Logged& l : Of(TakeLog(), {WM_CHAR})) chars.push_back(l.wParam);
  EXPECT_EQ(chars, std::vector<WPARAM>{'y'});
  EXPECT_TRUE(UnhookWindowsHookEx(g_keyHook));
  // The handle is gone after the first call, so unhooking it again must fail.
  EXPECT_FALSE(UnhookWindowsHookEx(g_keyHook));

  g_created.clear();
  g_cbtHook = SetWindowsHookEx(WH_CBT, WatchCreation, nullptr, GetWindowThreadProcessId(w, nullptr));
  EXPECT_FALSE(CreateWindow(LoggingClass(), "refuse", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(CreateWindow(LoggingClass(), "second", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(CreateWindow(LoggingClass(), "third", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  // The hook removed itself at the second creation, so "third" is created without being recorded.
  EXPECT_EQ(g_created, (std::vector<std::string>{"refuse", "second"}));
}

HHOOK g_eatAllHook = nullptr;
// A negative code must be passed on without being handled; all others are eaten.
LRESULT CALLBACK EatAllKeys(int code, WPARAM w, LPARAM l) {
  return code >= 0 ? 1 : CallNextHookEx(g_eatAllHook, code, w, l);
}

// A key a hook eats still changes the key state as it is read: Alt released while a menu eats
// the keys is up afterwards, not held for good.
TEST_F(InputTest, KeysAHookEatsStillChangeTheKeyState) {
  HWND w = Top(0, 0);
  SetFocus(w);
  g_eatAllHook = SetWindowsHookEx(WH_KEYBOARD, EatAllKeys, nullptr, GetWindowThreadProcessId(w, nullptr));
  ASSERT_TRUE(g_eatAllHook);
  ClearLog();
  desk::KeyDown(VK_MENU);
  desk::Pump();
  EXPECT_LT(GetKeyState(VK_MENU), 0);
  desk::KeyUp(VK_MENU);
  desk::KeyDown(VK_SHIFT);
  desk::Pump();
  EXPECT_GE(GetKeyState(VK_MENU), 0);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  desk::KeyUp(VK_SHIFT);
  desk::Pump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // Alt on its own arrives as a WM_SYSKEY message, so both kinds are checked: the window got none
  // of the keys, yet their state changed.
  EXPECT_TRUE(Of(TakeLog(), {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}).empty());
  UnhookWindowsHookEx(g_eatAllHook);
}

HHOOK g_peekEatHook = nullptr;
LRESULT CALLBACK EatAllMouse(int code, WPARAM w, LPARAM l) {
  return code >= 0 ? 1 : CallNextHookEx(g_peekEatHook, code, w, l);
}

// A hook eats a message that was only peeked at, after reading retargeted it (a key to the window
// that now has the focus, a click to client coordinates): the queued copy goes all the same, and
// the peek returns instead of finding the same message again for ever.
TEST_F(InputTest, AMessageAHookEatsOnAPeekLeavesTheQueueAfterReadingChangedIt) {
  struct Case {
    const char* what;
    int hook;
    HOOKPROC proc;
    // Points to the global from which the hook procedure reads its own handle, so the handle must
    // be stored there and not in a local.
    HHOOK* slot;
    void (*queue)(HWND other);
  };
  const Case cases[] = {
      {"a key queued before the focus moved", WH_KEYBOARD, EatAllKeys, &g_eatAllHook,
       [](HWND other) {
         desk::PressKey('A');
         // The key was queued while first had the focus, so reading it now changes its target to
         // other.
         SetFocus(other);
       }},
      {"a click read in client coordinates", WH_MOUSE, EatAllMouse, &g_peekEatHook,
       [](HWND) { desk::Click(40, 40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The corner is away from the origin on purpose: the click at (40, 40) becomes (30, 30) in
    // client coordinates, so the message as read differs from the queued one.
    HWND first = Top(10, 10);
    HWND other = Top(300, 300);
    SetFocus(first);
    desk::Pump();
    *c.slot = SetWindowsHookEx(c.hook, c.proc, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(*c.slot);
    c.queue(other);
    MSG msg;
    // The range covers key and mouse messages and leaves out others, such as painting, that the
    // new windows may have waiting.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_MOUSELAST, PM_NOREMOVE));
    UnhookWindowsHookEx(*c.slot);
    // With the hook gone, a message left in the queue would be found here.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_MOUSELAST, PM_NOREMOVE));
    DestroyWindow(first);
    DestroyWindow(other);
  }
}

}  // namespace
