#pragma once
// The window manager's own state: windows, classes and thread queues. Internal to the layer.
//
// Locking: one recursive "user" lock guards the window tree and classes; one plain queue lock
// guards every queue's containers and pairs with the queues' condition variables. The user lock
// may be taken before the queue lock, never after. No lock is held while a window procedure,
// hook or timer callback runs.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "win32/Surface.h"
#include "win32/WinUser.h"

namespace platform::user {

struct Queue;

struct WndClass {
  ATOM atom = 0;
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE inst = nullptr;
  HICON icon = nullptr;
  HICON iconSm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCSTR menuName = nullptr;  // an integer resource or a pointer into menuNameText
  std::string menuNameText;
  std::vector<BYTE> extra;
  int windows = 0;
};

struct ScrollState {
  int min = 0, max = 100, pos = 0, trackPos = 0;
  UINT page = 0;
  UINT disabled = ESB_ENABLE_BOTH;
};

struct Wnd {
  HWND hwnd = nullptr;
  std::shared_ptr<Queue> queue;
  WndClass* cls = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  RECT rcWindow{};  // screen coordinates
  RECT rcClient{};  // screen coordinates
  Wnd* parent = nullptr;
  Wnd* owner = nullptr;
  std::vector<Wnd*> children;  // z-order, topmost first
  LONG_PTR id = 0;             // control id of a child; the menu of others lives in `menu`
  HMENU menu = nullptr;
  WNDPROC proc = nullptr;
  HINSTANCE inst = nullptr;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  std::vector<std::pair<std::string, HANDLE>> props;
  platform::Region update;  // client coordinates
  bool erase = false;
  bool internalPaint = false;
  bool needsPaint = false;    // mirrors the queue's paint count
  bool ncPaint = false;
  bool ncActive = false;      // the caption is drawn active
  bool destroying = false;
  bool created = false;       // past WM_NCCREATE
  bool dirty = false;         // its surface changed since the desktop last composed it
  std::unique_ptr<platform::Surface> surface;  // top-level windows only
  std::unique_ptr<platform::Region> shape;     // SetWindowRgn, window coordinates; none = rectangle
  RECT normalRect{};          // restored position (parent client coordinates)
  HWND lastActivePopup = nullptr;
  HWND lastFocus = nullptr;   // top-level windows: the window in it that had the focus last
  ScrollState hscroll, vscroll;  // the window's own bars
};

struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::shared_ptr<Queue> sender;  // null for notifications
  LRESULT result = 0;
  bool done = false;
  bool abandoned = false;  // the sender gave up waiting
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;
  UINT message = WM_TIMER;
};

struct Queue {
  DWORD threadId = 0;
  std::condition_variable cv;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::deque<std::shared_ptr<SentMessage>> incoming;
  std::vector<std::shared_ptr<SentMessage>> serving;  // sends being handled, innermost last
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  std::atomic<int> paintCount{0};
  uint64_t wakeSeq = 0;  // moves whenever something arrives; waiters watch it
  DWORD lastTime = 0;
  POINT lastPos{};
};

// Locks and tables.
std::recursive_mutex& UserLock();
std::mutex& QueueLock();
// Holds the user lock; a window procedure called while a guard is alive on the same thread is a
// bug of the layer (it could deadlock a cross-thread send), and CallProc stops on it.
class UserGuard {
public:
  UserGuard();
  ~UserGuard();
  UserGuard(const UserGuard&) = delete;
  UserGuard& operator=(const UserGuard&) = delete;
  static int Depth();
};

// The calling thread's queue, made on first use.
std::shared_ptr<Queue> ThisQueue();
std::shared_ptr<Queue> FindQueue(DWORD threadId);
DWORD ThisThreadId();
void WakeQueue(Queue& q);
void PostInput(Queue& q, const MSG& m);  // keyboard and mouse messages, after posted ones  // call with the queue lock held or not: only notifies

// Window table (user lock held).
Wnd* FindWnd(HWND hwnd);                // null and ERROR_INVALID_WINDOW_HANDLE if not a window
Wnd* PeekWnd(HWND hwnd);                // same without touching the last error
Wnd* DesktopWnd();
std::vector<Wnd*> AllWindows();
bool IsDescendant(const Wnd* ancestor, const Wnd* w);
Wnd* TopLevelOf(Wnd* w);
bool IsReallyVisible(const Wnd* w);     // it and every ancestor visible

WndClass* FindClass(LPCSTR name, HINSTANCE inst);
void RegisterSystemClasses();
LONG_PTR ReadExtra(const std::vector<BYTE>& bytes, int index, size_t size, bool* ok);
void WriteExtra(std::vector<BYTE>& bytes, int index, size_t size, LONG_PTR value);

// Non-client geometry from the style.
RECT ClientFromWindow(const Wnd* w, const RECT& window);
LRESULT DefaultHitTest(Wnd* w, POINT screen);

// Painting bookkeeping (user lock held).
void UpdatePaintFlag(Wnd* w);
void InvalidateWindowArea(Wnd* w, const platform::Region* clientRgn, UINT flags);
void MarkDirty(Wnd* w);
platform::Region VisibleRegion(Wnd* w, bool client, bool clipChildren, bool clipSiblings);

// Messages.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void ServeIncomingSends();
void RemoveWindowTimers(HWND hwnd);
bool NextDueTimer(Queue& q, uint64_t now, uint64_t* due);
bool TakeTimerMessage(Queue& q, HWND filterHwnd, UINT min, UINT max, bool remove, MSG* out);

// Input messages leaving the queue (Input.cpp): keyboard and mouse hooks may eat them; the key
// state follows what the thread has read. False if the message is to be dropped.
bool FilterInputMessage(MSG& msg, bool remove);

// Hooks.
bool HasHooks(int idHook);
LRESULT CallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam);

// Input state (Input.cpp).
void ForgetWindowInput(HWND hwnd);  // focus, capture, activation leave a dying window
void ForgetWindowHotKeys(HWND hwnd);
void ActivateFromShow(HWND hwnd);    // a top-level window shown with activation
void ActivateAfterHide(HWND hwnd);   // the active window went hidden: pick another
HWND FocusToRestore(HWND top);       // where the focus goes when a top-level window is activated

// Input arriving from a display backend or a test driver (Input.cpp).
enum class MouseButton { Left, Right, Middle };
void InjectMouseMove(POINT screen);
void InjectMouseButton(MouseButton button, bool down, POINT screen);
void InjectMouseWheel(int delta, POINT screen);
void InjectKey(UINT vk, bool down);
void InjectChar(BYTE gbkByte);  // one byte of text that came from an input method
POINT CursorPosition();

// A display backend living on one thread: its poll runs at least every few milliseconds while
// that thread waits for messages, so a real window's events become input.
void SetBackendPoll(void (*poll)(), DWORD threadId);

// The screen (Screen.cpp): composes what changed and hands back the desktop's pixels.
platform::Surface& ComposeScreen();
// Counts the compositions that changed a pixel of the screen, so a presenter can skip an idle one.
uint64_t ScreenGeneration();
// What was drawn on the screen DC itself counts as a change too: when it is released, and at each
// composition while one is open (a drag draws its outline on a screen DC it keeps).
void ScreenChanged();
bool ScreenDCOpen();
// The window LockWindowUpdate holds (the desktop: every window), null when none.
HWND LockedUpdateWindow();
// A top-level window about to be shown starts with the screen beneath it on its surface, as on a
// screen where a window shows what lay below until it paints (popup shadows and fades read it).
void TakeScreenBelow(Wnd* w);
void ResizeScreen(int width, int height);

// The window's own scroll bars (ScrollBars.cpp): their parts in window coordinates, and a click.
bool ScrollBarParts(HWND hwnd, int bar, RECT* whole, RECT* thumb, int* arrow);
void ScrollBarClick(HWND hwnd, int bar, POINT screen);

// The caption and border drag (MoveSize.cpp): SC_MOVE or SC_SIZE plus the WMSZ edge.
void MoveSizeLoop(HWND hwnd, UINT command);

// What a dying window leaves behind elsewhere: its caret (Cursors.cpp), its system menu (Menus.cpp).
void ForgetWindowCaret(HWND hwnd);
void ForgetSystemMenu(HWND hwnd);

// Menus (Menus.cpp).
void DestroyWindowMenu(HMENU menu);
int MenuBarHeight(const Wnd* w);

// Geometry helpers.
inline RECT MakeRect(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }
inline void OffsetRectBy(RECT& r, LONG dx, LONG dy) { r.left += dx; r.right += dx; r.top += dy; r.bottom += dy; }
inline bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
POINT ParentOrigin(const Wnd* w);  // screen position of the parent's client (0,0)

}  // namespace platform::user
