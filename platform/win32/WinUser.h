/*
 * Declares the calls through which a program creates windows and receives their events. A class
 * ties a name to a WNDPROC, CreateWindowEx makes windows of that class, and a loop of GetMessage,
 * TranslateMessage and DispatchMessage brings queued messages to the procedure, which hands those
 * it does not treat to DefWindowProc. Painting, input, menus, hooks and the clipboard all refer to
 * windows by HWND. Several calls come in pairs that must be balanced, such as BeginPaint with
 * EndPaint and OpenClipboard with CloseClipboard.
 */
#pragma once
// The USER API: windows, classes, messages, timers, input, painting, menus, hooks, clipboard,
// caret, cursors and system metrics. 8-bit forms only; the A-suffixed names map onto these.
#include "win32/WinDef.h"
#include "win32/WinGdi.h"

// The meaning of the two parameters and of the result depends on the message; for a sent message
// the result goes back to the sender.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Unlike a WNDPROC, it returns nonzero for a message it has handled and zero to leave it to the
// dialog's default handling, and it does not call DefWindowProc itself.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// When the code is negative the procedure must pass the call on with CallNextHookEx and return
// that result.
typedef LRESULT(CALLBACK* HOOKPROC)(int, WPARAM, LPARAM);
typedef DWORD_PTR* PDWORD_PTR;
// Returning FALSE ends the enumeration early. The LPARAM is the caller's own value, handed through
// unchanged.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
typedef void(CALLBACK* SENDASYNCPROC)(HWND, UINT, ULONG_PTR, LRESULT);

#include "win32/user/Constants.h"
#include "win32/user/Messages.h"
#include "win32/user/Structs.h"

// ---- window classes
ATOM RegisterClass(const WNDCLASS* wc);
// The cbSize field of the structure must be filled in before the call.
ATOM RegisterClassEx(const WNDCLASSEX* wc);
// Fails while a window of the class still exists, so destroy the windows first.
BOOL UnregisterClass(LPCSTR className, HINSTANCE inst);
BOOL GetClassInfo(HINSTANCE inst, LPCSTR className, WNDCLASS* wc);
BOOL GetClassInfoEx(HINSTANCE inst, LPCSTR className, WNDCLASSEX* wc);
int GetClassName(HWND hwnd, LPSTR name, int maxCount);
DWORD GetClassLong(HWND hwnd, int index);
DWORD SetClassLong(HWND hwnd, int index, LONG value);
// The Ptr forms carry pointer-sized values. A LONG may be too small for a procedure or handle in a
// 64-bit build.
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);

// ---- windows
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
// Same as CreateWindowEx with an extended style of 0; the other arguments pass through in the same
// order.
inline HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, inst, param);
}
// Must be called on the thread that created the window. Child windows are destroyed along with it.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
// Tests the visible style of the window and its ancestors, so a window fully covered by others
// still counts as visible.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
// The result tells whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL ShowOwnedPopups(HWND owner, BOOL show);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp);
HDWP BeginDeferWindowPos(int count);
// May return a different handle from the one passed in, so the newest must go to the next call and
// to EndDeferWindowPos. After a null result the batch is lost and must not be ended.
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP info);
// Minimizes the window; DestroyWindow is the call that ends it.
BOOL CloseWindow(HWND hwnd);
BOOL OpenIcon(HWND hwnd);

HWND GetDesktopWindow();
// For a popup window with an owner this gives the owner; GetAncestor can ask for the true parent.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
HWND GetLastActivePopup(HWND hwnd);
HWND GetDlgItem(HWND dlg, int id);
int GetDlgCtrlID(HWND hwnd);
HWND FindWindow(LPCSTR className, LPCSTR windowName);
HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

// maxCount includes the terminator while the result does not: "Window" with 5 gives "Wind" and
// returns 4.
int GetWindowText(HWND hwnd, LPSTR text, int maxCount);
int GetWindowTextLength(HWND hwnd);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int InternalGetWindowText(HWND hwnd, LPSTR text, int maxCount);

LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// Returns the previous value. When a window procedure is replaced, keep that value and call it
// through CallWindowProc, so the old behaviour still runs.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);

BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
// Converts the points in place. A RECT can be passed as two points with a count of 2.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Grows a wanted client rectangle to the window rectangle that holds it, in place, so the left and
// top may become negative.
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT pt);
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT pt);
// After success the system owns the region, and the caller must not use or delete it.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN rgn);
BOOL FlashWindow(HWND hwnd, BOOL invert);
BOOL AnimateWindow(HWND hwnd, DWORD time, DWORD flags);

// ---- scroll bars of a window (SB_HORZ, SB_VERT) or of a scroll-bar control (SB_CTL)
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw);
// Both cbSize and fMask must be set beforehand; the mask chooses which fields are filled.
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// ---- window procedures and messages
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns only after the window procedure has dealt with the message, so pointers to the caller's
// locals stay valid meanwhile.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           PDWORD_PTR result);
BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message and returns at once, so a pointer in the parameters must outlive the calling
// function.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Gives 0 for WM_QUIT and -1 on an error, so a loop should test for a result above 0 rather than
// for nonzero.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL WaitMessage();
// Queues character messages made from key messages, so it belongs before DispatchMessage in the
// loop.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL InSendMessage();
DWORD InSendMessageEx(LPVOID reserved);
BOOL ReplyMessage(LRESULT result);
DWORD GetQueueStatus(UINT flags);
BOOL GetInputState();
LONG GetMessageTime();
DWORD GetMessagePos();
LPARAM GetMessageExtraInfo();
UINT RegisterWindowMessage(LPCSTR name);
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wakeMask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD wakeMask, DWORD flags);

// ---- timers
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
// Takes the same window and id the timer was set with; for a timer without a window, the id is the
// one SetTimer returned.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- painting
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
// Needed after each BeginPaint, with the same structure, and only while handling WM_PAINT.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// A null rectangle marks the whole client area. Painting happens later through WM_PAINT, unless
// UpdateWindow forces it.
BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, LPCRECT rect);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN rgn, UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect);
int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect, HRGN updateRgn,
                   LPRECT updateRect, UINT flags);
HDC GetDC(HWND hwnd);
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
HDC GetWindowDC(HWND hwnd);
// Matches GetDC, GetDCEx and GetWindowDC; a context from BeginPaint is given back by EndPaint
// instead.
int ReleaseDC(HWND hwnd, HDC dc);
BOOL LockWindowUpdate(HWND hwnd);

// ---- input
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
// The high bit means the key is down, which makes the SHORT negative; the low bit is the toggle
// state. It follows the messages the thread has taken from its queue, while GetAsyncKeyState asks
// for the state at the moment of the call.
SHORT GetKeyState(int virtKey);
SHORT GetAsyncKeyState(int virtKey);
BOOL GetKeyboardState(PBYTE keyState);
BOOL SetKeyboardState(PBYTE keyState);
int ToAscii(UINT virtKey, UINT scanCode, const BYTE* keyState, LPWORD chars, UINT flags);
int ToAsciiEx(UINT virtKey, UINT scanCode, const BYTE* keyState, LPWORD chars, UINT flags, HANDLE layout);
UINT MapVirtualKey(UINT code, UINT mapType);
SHORT VkKeyScan(CHAR ch);
BOOL GetCursorPos(LPPOINT pt);
BOOL SetCursorPos(int x, int y);
BOOL ClipCursor(LPCRECT rect);
BOOL GetClipCursor(LPRECT rect);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme);
BOOL DragDetect(HWND hwnd, POINT pt);
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
BOOL UnregisterHotKey(HWND hwnd, int id);
HACCEL CreateAcceleratorTable(LPACCEL accels, int count);
BOOL DestroyAcceleratorTable(HACCEL accel);
int CopyAcceleratorTable(HACCEL accel, LPACCEL dest, int count);
// A nonzero result means the message was consumed, so the loop must skip TranslateMessage and
// DispatchMessage for it.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);

// ---- menus
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNew, LPCSTR item);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNew, LPCSTR item);
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNew, LPCSTR item);
// Detaches a submenu without destroying it, so the caller can use it again; DeleteMenu destroys it
// as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT idCheck, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT idEnable, UINT enable);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite);
UINT GetMenuItemID(HMENU menu, int pos);
HMENU GetSubMenu(HMENU menu, int pos);
int GetMenuItemCount(HMENU menu);
int GetMenuString(HMENU menu, UINT item, LPSTR text, int maxCount, UINT flags);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFO info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info);
UINT GetMenuDefaultItem(HMENU menu, UINT byPos, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPos);
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect);
BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);
DWORD GetMenuContextHelpId(HMENU menu);
BOOL SetMenuContextHelpId(HMENU menu, DWORD id);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
// Needed after changing the menu bar of a window that is already shown, or the old bar stays on
// screen.
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
HMENU LoadMenuIndirect(const void* templ);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, LPCRECT rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS params);
BOOL EndMenu();
LONG GetMenuCheckMarkDimensions();

// ---- hooks
HHOOK SetWindowsHookEx(int idHook, HOOKPROC fn, HINSTANCE mod, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Passes the event to the next hook in the chain; leaving it out can keep other hooks from seeing
// the event.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
BOOL CallMsgFilter(LPMSG msg, int code);

// ---- clipboard
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Needs the clipboard open. After success the system owns the memory, so the caller must not free
// it.
HANDLE SetClipboardData(UINT format, HANDLE mem);
// The handle still belongs to the clipboard: copy the data before CloseClipboard and do not free
// it.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT RegisterClipboardFormat(LPCSTR name);
int CountClipboardFormats();
// Start with 0 and pass each result back in; a result of 0 ends the list or signals an error.
UINT EnumClipboardFormats(UINT format);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// ---- caret
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
// Hiding adds up: after two calls, ShowCaret must be called twice before the caret appears again.
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT pt);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);

// ---- cursors and icons
HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Moves a display counter up or down and returns it; the cursor shows while the counter is 0 or
// more.
int ShowCursor(BOOL show);
HICON LoadIcon(HINSTANCE inst, LPCSTR name);
BOOL DestroyCursor(HCURSOR cursor);

// ---- message boxes and sounds
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD langId);
BOOL MessageBeep(UINT type);

// ---- system values
int GetSystemMetrics(int index);
DWORD GetSysColor(int index);
// These brushes belong to the system and must not be deleted by the caller.
HBRUSH GetSysColorBrush(int index);
BOOL SetSysColors(int count, const INT* elements, const COLORREF* values);
BOOL SystemParametersInfo(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
// The cbSize field must be set first, since it tells which form of the structure was passed.
BOOL GetMonitorInfo(HMONITOR monitor, LPMONITORINFO info);

// ---- A-suffixed spellings
#define RegisterClassA RegisterClass
// These are plain name replacements without arguments, so they also work where a function's
// address is taken, and they affect the same spelling wherever it appears after this header is
// included.
#define RegisterClassExA RegisterClassEx
#define CreateWindowExA CreateWindowEx
#define CreateWindowA CreateWindow
#define DefWindowProcA DefWindowProc
#define CallWindowProcA CallWindowProc
#define SendMessageA SendMessage
#define PostMessageA PostMessage
#define GetMessageA GetMessage
#define PeekMessageA PeekMessage
#define DispatchMessageA DispatchMessage
#define SetWindowTextA SetWindowText
#define GetWindowTextA GetWindowText
#define SetWindowLongA SetWindowLong
#define GetWindowLongA GetWindowLong
#define SetWindowLongPtrA SetWindowLongPtr
#define GetWindowLongPtrA GetWindowLongPtr
#define FindWindowA FindWindow
#define FindWindowExA FindWindowEx
#define RegisterWindowMessageA RegisterWindowMessage
#define MessageBoxA MessageBox
#define LoadCursorA LoadCursor
#define AppendMenuA AppendMenu
#define InsertMenuA InsertMenu
#define ModifyMenuA ModifyMenu
#define SetWindowsHookExA SetWindowsHookEx
