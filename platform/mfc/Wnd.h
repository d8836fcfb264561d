/*
 * Declares the window layer over the Win32 API: one class ties a C++ object to a window handle,
 * and free functions serve window creation, class registration, message boxes and module handles.
 * A message enters through the window procedure, goes to WindowProc, is offered to the message map
 * by OnWndMsg, and falls to DefWindowProc when no handler takes it. Many members are thin inline
 * calls on m_hWnd, so they need a live window behind the object. Queries that return another
 * window go through FromHandle, so what comes back may be a short-lived temporary wrapper. Members
 * that take a window pointer convert it with AfxHwndOf where null is allowed.
 */
#pragma once
// CWnd: a C++ object bound to a window handle. Windows made through CWnd::Create(Ex) or
// subclassed are served by AfxWndProc, which hands each message to WindowProc and the message map.
// Handle maps are process-wide for permanent objects; temporary wrappers made by FromHandle belong
// to the calling thread and go at its next idle time.
#include "win32/Windows.h"
#include "win32/Controls.h"
#include "mfc/CmdTarget.h"
#include "mfc/Geometry.h"
#include "mfc/String.h"

class CDC;
class CFont;
class CRgn;
class CMenu;
class CScrollBar;
class CFrameWnd;
struct CCreateContext;

// m_nFlags
#define WF_TOOLTIPS 0x0001
#define WF_TEMPHIDE 0x0002
#define WF_STAYDISABLED 0x0004
#define WF_MODALLOOP 0x0008
#define WF_CONTINUEMODAL 0x0010
// The WF_ values are single bits combined in m_nFlags, so set them with OR and clear them with a
// mask. A plain assignment would lose the tool-tip and modal-loop state kept in the same word.
#define WF_OLECTLCONTAINER 0x0100
#define WF_NOPOPMSG 0x0004

// RunModalLoop flags
#define MLF_NOIDLEMSG 0x0001
#define MLF_NOKICKIDLE 0x0002
// Leaves the window hidden at the start of the loop and shows it when the message queue first runs
// dry, so it appears with its setup finished.
#define MLF_SHOWONIDLE 0x0004

// RepositionBars
#define reposDefault 0
// Works out the left-over rectangle and returns it through lpRectParam without moving any window.
#define reposQuery 1
// Treats lpRectParam as border space to be taken off the left-over pane.
#define reposExtra 2

// Framework window ids
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F
#define AFX_IDW_RESIZE_BAR 0xE820
// The fixed bar ids above lie inside this range: the dock bars 0xE81B to 0xE81F and the resize bar
// 0xE820 fall between 0xE800 and 0xE8FF. Code that walks the range by id therefore meets them too.
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF
#define AFX_IDW_REBAR 0xE81C

// Window class names the framework registers.
#define AFX_WND "AfxWnd"
#define AFX_WNDCONTROLBAR "AfxControlBar70s"
#define AFX_WNDFRAMEORVIEW "AfxFrameOrView"
#define AFX_WNDMDIFRAME "AfxMDIFrame"

// Declared ahead of the class because the two helpers below take or return pointers to it.
class CWnd;
// The handle of a window object that may be null; the layer's own code uses these rather than
// calling through a null pointer.
HWND AfxHwndOf(const CWnd* pWnd);
// The window's object when it is of the class, else a temporary wrapper of that class made by make().
CWnd* AfxTypedWndFromHandle(HWND hWnd, CRuntimeClass* pClass, CWnd* (*make)());

// Holds a handle, not the window itself: the object and the window have separate lifetimes, joined
// by creation, Attach or subclassing and parted by Detach, UnsubclassWindow or destruction.
// Copying the handle elsewhere does not extend the window's life.
class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
public:
  CWnd();
  // Marked explicit so that a raw handle never turns silently into a new object, although the
  // conversion operator below allows the opposite direction.
  explicit CWnd(HWND hWnd);  // a wrapper that does not own the window
  ~CWnd() override;

  HWND m_hWnd;
  // Kept as a handle rather than an object pointer, since the owner's object may be a temporary
  // wrapper that is gone by the next idle time.
  HWND m_hWndOwner;
  UINT m_nFlags;
  WNDPROC m_pfnSuper;  // the window procedure the window had before it was subclassed

  // Through a pointer that may be null, use AfxHwndOf(p): a call on a null object is undefined.
  operator HWND() const { return m_hWnd; }
  // Reads the member without testing the object pointer, so the rule for the operator above holds
  // here as well.
  HWND GetSafeHwnd() const { return m_hWnd; }
  // Compares handles, not object addresses: a permanent object and a temporary wrapper for one
  // window are equal, and so are two objects that both have a null handle.
  BOOL operator==(const CWnd& wnd) const { return wnd.m_hWnd == m_hWnd; }
  BOOL operator!=(const CWnd& wnd) const { return wnd.m_hWnd != m_hWnd; }

  // ---- handle maps
  static CWnd* PASCAL FromHandle(HWND hWnd);
  // Looks in the permanent map and makes no wrapper, so null means that no lasting object is bound
  // to the handle. Use it before casting to a derived class, because a temporary wrapper is not of
  // that class.
  static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
  // Ends the life of the calling thread's temporary wrappers. To remember a window beyond that
  // point, keep its handle and call FromHandle again.
  static void PASCAL DeleteTempMap();
  BOOL Attach(HWND hWndNew);
  // Gives up the handle and leaves the window alive, so the caller takes over responsibility for
  // it.
  HWND Detach();
  // Unlike Attach, also replaces the window procedure so that messages reach this object. The
  // former procedure is kept in m_pfnSuper, where default processing finds it.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // ---- creation
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL);
  // For a child window nIDorHMenu carries the control id cast to HMENU; for other windows it is a
  // menu handle. A derived class that overrides this form hides the rectangle overload unless it
  // brings it back with a using declaration.
  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                        int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = NULL);
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = NULL);
  virtual BOOL DestroyWindow();
  // Runs before the window exists, so m_hWnd cannot be used here. Overrides may edit the structure
  // to change class, style or size; returning FALSE abandons the creation.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual void PreSubclassWindow() {}
  // The last call made for a window, when the handle is already gone. The base does nothing, so an
  // object made with new is freed here only if an override deletes it.
  virtual void PostNcDestroy() {}
  virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0);

  // ---- messages
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Sends the message to the procedure saved in m_pfnSuper when there is one, otherwise to the
  // system's default. Bypassing it in a subclassed control loses the control's own behavior.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // TRUE means a handler took the message and *pResult holds the answer; FALSE sends WindowProc on
  // to DefWindowProc.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // The low word of wParam is the id, the high word the notification code, and lParam the
  // control's handle, zero for menus and accelerators. EN_CHANGE (0x0300) from control 100 (0x64)
  // arrives as 0x03000064.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Gives a child control first say over a notification that Windows sent to its parent. TRUE ends
  // the processing there, so the parent's own handler does not run.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // TRUE means the message was used up and must be neither translated nor dispatched.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL ContinueModal();
  // Stores the result and clears the continue flag; it does not unwind the stack. RunModalLoop
  // returns the value once ContinueModal reports FALSE, so code after this call still runs.
  virtual void EndModalLoop(int nResult);
  virtual int RunModalLoop(DWORD dwFlags = 0);
  virtual BOOL IsFrameWnd() const { return FALSE; }
  virtual void OnFinalRelease() {}
  // Repeats the message now being handled with its original wParam and lParam. That is why the
  // handlers below leave their parameters unnamed, and why changing an argument before calling a
  // base handler has no effect on default processing.
  LRESULT Default();
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = NULL);
  static const MSG* PASCAL GetCurrentMessage();
  BOOL SendChildNotifyLastMsg(LRESULT* pResult = NULL);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // Returns before the message is handled, so lParam must not point to a local variable of the
  // caller.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const;
  // With bDeep the walk continues into children of children; with bOnlyPerm only windows that have
  // a permanent object receive the message.
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE);
  static void PASCAL SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                              BOOL bDeep, BOOL bOnlyPerm);
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  // ---- command-UI updates
  void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
  virtual void OnUpdateCmdUI(CFrameWnd*, BOOL) {}

  // ---- state and geometry
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  // The new style is (old & ~dwRemove) | dwAdd, so a bit in both masks ends up set. FALSE means
  // the style already matched. A nonzero nFlags is passed on to SetWindowPos, for instance
  // SWP_FRAMECHANGED to make a border change visible.
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  // Returns the previous id, not a success flag.
  int SetDlgCtrlID(int nID) { return (int)::SetWindowLong(m_hWnd, GWL_ID, nID); }
  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  // Also requires all parent windows to be visible, so a child with WS_VISIBLE in a hidden dialog
  // gives FALSE.
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  // The result is the earlier state: nonzero if the window was disabled before the call.
  BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  BOOL IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, AfxHwndOf(pWnd)); }
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
  }
  // Turns corners into a size: {10, 20, 110, 70} becomes position 10, 20 with width 100 and height
  // 50.
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE) {
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
  }
  // A null pWndInsertAfter becomes handle zero, which is HWND_TOP, so the window rises to the top
  // of its siblings unless nFlags has SWP_NOZORDER.
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, AfxHwndOf(pWndInsertAfter), x, y, cx, cy, nFlags);
  }
  void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
  void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
  void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
  void ScreenToClient(LPRECT lpRect) const;
  // A null target means screen coordinates.
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, AfxHwndOf(pwndTo), lpPoint, nCount);
  }
  // A RECT has the layout of two points, hence the count of 2. With exactly two points the system
  // also keeps left below right when one of the windows is mirrored.
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, AfxHwndOf(pwndTo), (LPPOINT)lpRect, 2);
  }
  void CenterWindow(CWnd* pAlternateOwner = NULL);
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const { return ::GetWindowPlacement(m_hWnd, lpwndpl); }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
  // After success the system owns hRgn; the caller must neither use nor delete it.
  int SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }

  // ---- text and font
  void SetWindowText(LPCSTR lpszString);
  int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const { return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount); }
  void GetWindowText(CString& rString) const;
  // Leaves out the terminating null, while nMaxCount above includes it: a text of length 5 needs a
  // buffer of 6.
  int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
  // The window does not take ownership of the font, so the CFont must outlive its use by the
  // control.
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;
  void SetDlgItemText(int nID, LPCSTR lpszString);
  int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
  int GetDlgItemText(int nID, CString& rString) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  // Zero can mean the value 0 or text that is not a number; only lpTrans tells them apart. Signed
  // input comes back as UINT, so -5 reads as 0xFFFFFFFB until cast to int.
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = NULL, BOOL bSigned = TRUE) const;
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);

  // ---- relatives
  CWnd* GetDlgItem(int nID) const;
  // Yields the bare handle and so avoids making a temporary wrapper.
  void GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pWndNewParent);
  CWnd* GetOwner() const;
  void SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = AfxHwndOf(pOwnerWnd); }
  // Do not store the pointer, here or from the other FromHandle queries below: it may be a
  // temporary wrapper.
  CWnd* GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
  CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
  CWnd* GetTopLevelParent() const;
  CWnd* GetTopLevelOwner() const;
  CWnd* GetParentOwner() const;
  CFrameWnd* GetParentFrame() const;
  CFrameWnd* GetTopLevelFrame() const;
  CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  // Takes client coordinates and may return this window itself when no child is at the point,
  // whereas WindowFromPoint below takes screen coordinates.
  CWnd* ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
  static CWnd* PASCAL WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
  static CWnd* PASCAL FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName) {
    return FromHandle(::FindWindow(lpszClassName, lpszWindowName));
  }
  static CWnd* PASCAL GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
  // Nonzero means the message has been dealt with and must not be translated or dispatched again.
  BOOL IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessage(m_hWnd, lpMsg); }
  // Offers the client area to each child whose id is in the range; each bar takes its strip, and
  // the child nIDLeftOver gets what remains.
  void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = reposDefault,
                      LPRECT lpRectParam = NULL, LPCRECT lpRectClient = NULL, BOOL bStretch = TRUE);

  // ---- focus, capture, activation
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* PASCAL GetFocus() { return FromHandle(::GetFocus()); }
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* PASCAL GetCapture() { return FromHandle(::GetCapture()); }
  CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
  static CWnd* PASCAL GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  static CWnd* PASCAL GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }

  // ---- painting
  CDC* GetDC();
  CDC* GetWindowDC();
  // Pairs with GetDC and GetWindowDC; a context from BeginPaint goes back through EndPaint
  // instead.
  int ReleaseDC(CDC* pDC);
  CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
  void EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }
  // Needs a live window: with a null handle the system invalidates all windows rather than none.
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, NULL, bErase); }
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
  void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
  void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT lpRectUpdate = NULL, CRgn* prgnUpdate = NULL,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = NULL, LPCRECT lpClipRect = NULL) {
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
  }
  // Turning redraw back on does not paint what changed meanwhile, so follow it with Invalidate.
  void SetRedraw(BOOL bRedraw = TRUE) { SendMessage(WM_SETREDRAW, bRedraw, 0); }
  BOOL LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
  // Passes NULL, so it lifts the lock on whichever window holds it. Only one window can be locked
  // at a time.
  void UnlockWindowUpdate() { ::LockWindowUpdate(NULL); }

  // ---- timers, menus, scroll bars, carets, misc
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
  }
  // A WM_TIMER already in the queue is not removed, so a handler may still run once afterwards.
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* pMenu);
  void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
  CMenu* GetSystemMenu(BOOL bRevert) const;
  // The scroll-bar calls reach the control GetScrollBarCtrl names (a splitter's shared bar) in
  // place of the window's own bar.
  virtual CScrollBar* GetScrollBarCtrl(int nBar) const;
  int GetScrollPos(int nBar) const;
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
  // The highest position the thumb can reach, which allows for the page size: a range of 0 to 99
  // with a page of 10 gives 99 - 9 = 90.
  int GetScrollLimit(int nBar);
  // Acts on this window's own bar; GetScrollBarCtrl is not consulted here.
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, nBar, bShow); }
  // A shared bar is enabled or disabled, the window's own shown or hidden.
  void EnableScrollBarCtrl(int nBar, BOOL bEnable = TRUE);
  void CreateSolidCaret(int nWidth, int nHeight) { ::CreateCaret(m_hWnd, (HBITMAP)0, nWidth, nHeight); }
  void ShowCaret() { ::ShowCaret(m_hWnd); }
  // Hiding is cumulative: two calls need two ShowCaret calls before the caret appears again.
  void HideCaret() { ::HideCaret(m_hWnd); }
  static void PASCAL SetCaretPos(POINT point) { ::SetCaretPos(point.x, point.y); }
  static CPoint PASCAL GetCaretPos();
  BOOL OpenClipboard() { return ::OpenClipboard(m_hWnd); }
  int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = NULL, UINT nType = MB_OK);
  BOOL SetProp(LPCSTR lpString, HANDLE hData) { return ::SetProp(m_hWnd, lpString, hData); }
  HANDLE GetProp(LPCSTR lpString) const { return ::GetProp(m_hWnd, lpString); }
  HANDLE RemoveProp(LPCSTR lpString) { return ::RemoveProp(m_hWnd, lpString); }
  // Returns the previous icon, whose ownership stays with the caller. The flag is sent as wParam,
  // where 1 selects the big icon and 0 the small one.
  HICON SetIcon(HICON hIcon, BOOL bBigIcon) { return (HICON)SendMessage(WM_SETICON, bBigIcon, (LPARAM)hIcon); }
  HICON GetIcon(BOOL bBigIcon) const { return (HICON)SendMessage(WM_GETICON, bBigIcon, 0); }
  // TRUE moves data from the controls to the members, FALSE from the members to the controls. Both
  // run through DoDataExchange, and a failed validation returns FALSE.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  BOOL ExecuteDlgInit(LPCSTR lpszResourceName);
  virtual void DoDataExchange(class CDataExchange*) {}
  virtual void WinHelp(DWORD_PTR, UINT = 0) {}

  // ---- tool tips: one tip per thread serves every window that enables them
  BOOL EnableToolTips(BOOL bEnable = TRUE);
  // The tool under a client point: its id (-1 for none) and, in pTI, how the tip finds it. By
  // default a visible child with an id is the tool, its text asked of this window (TTN_NEEDTEXT).
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const;
  // Called for the messages this window pre-translates: moves the tip to the tool under the mouse.
  void FilterToolTipMessage(MSG* pMsg);
  static void PASCAL CancelToolTips(BOOL bKeys = FALSE);

  // ---- default-message handlers the maps name
  int OnCreate(LPCREATESTRUCT) { return (int)Default(); }
  BOOL OnNcCreate(LPCREATESTRUCT) { return (BOOL)Default(); }
  void OnDestroy() { Default(); }
  // Handles the window's last message: it unbinds the handle and then calls PostNcDestroy, which
  // may delete the object, so nothing may touch members after it.
  void OnNcDestroy();
  void OnClose() { Default(); }
  void OnPaint() { Default(); }
  void OnNcPaint() { Default(); }
  void OnCancelMode() { Default(); }
  void OnSysColorChange() { Default(); }
  void OnMouseLeave() { Default(); }
  void OnTimeChange() { Default(); }
  void OnSize(UINT, int, int) { Default(); }
  void OnMove(int, int) { Default(); }
  void OnMouseMove(UINT, CPoint) { Default(); }
  void OnLButtonDown(UINT, CPoint) { Default(); }
  void OnLButtonUp(UINT, CPoint) { Default(); }
  void OnLButtonDblClk(UINT, CPoint) { Default(); }
  void OnRButtonDown(UINT, CPoint) { Default(); }
  void OnRButtonUp(UINT, CPoint) { Default(); }
  void OnRButtonDblClk(UINT, CPoint) { Default(); }
  void OnMButtonDown(UINT, CPoint) { Default(); }
  void OnMButtonUp(UINT, CPoint) { Default(); }
  void OnMButtonDblClk(UINT, CPoint) { Default(); }
  void OnMouseHover(UINT, CPoint) { Default(); }
  void OnNcMouseMove(UINT, CPoint) { Default(); }
  void OnNcLButtonDown(UINT, CPoint) { Default(); }
  void OnNcLButtonUp(UINT, CPoint) { Default(); }
  void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
  void OnNcRButtonDown(UINT, CPoint) { Default(); }
  void OnNcRButtonUp(UINT, CPoint) { Default(); }
  void OnNcMButtonDown(UINT, CPoint) { Default(); }
  void OnNcMButtonUp(UINT, CPoint) { Default(); }
  // The point is in screen coordinates, unlike that of the other client mouse handlers. The
  // distance is signed and counts 120 for one notch.
  BOOL OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
  BOOL OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
  void OnTimer(UINT_PTR) { Default(); }
  void OnKeyDown(UINT, UINT, UINT) { Default(); }
  void OnKeyUp(UINT, UINT, UINT) { Default(); }
  void OnChar(UINT, UINT, UINT) { Default(); }
  void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
  void OnSysKeyUp(UINT, UINT, UINT) { Default(); }
  void OnSysChar(UINT, UINT, UINT) { Default(); }
  void OnSysDeadChar(UINT, UINT, UINT) { Default(); }
  // The returned brush is not freed by the system, so it must be one that lives on after the call.
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnContextMenu(CWnd*, CPoint) { Default(); }
  void OnWindowPosChanged(WINDOWPOS*) { Default(); }
  void OnWindowPosChanging(WINDOWPOS*) { Default(); }
  BOOL OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
  int OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
  void OnSetFocus(CWnd*) { Default(); }
  void OnKillFocus(CWnd*) { Default(); }
  void OnCaptureChanged(CWnd*) { Default(); }
  void OnPaletteChanged(CWnd*) { Default(); }
  void OnSysCommand(UINT, LPARAM) { Default(); }
  void OnParentNotify(UINT, LPARAM) { Default(); }
  void OnSettingChange(UINT, LPCSTR) { Default(); }
  void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
  // A scroll bar control gets the message first through reflection; default processing follows if
  // it declines.
  void OnHScroll(UINT, UINT, CScrollBar*);
  void OnVScroll(UINT, UINT, CScrollBar*);
  LRESULT OnNcHitTest(CPoint) { return Default(); }
  LRESULT OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
  void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
  void OnInitMenu(CMenu*) { Default(); }
  void OnMenuSelect(UINT, UINT, HMENU) { Default(); }
  void OnDrawItem(int, LPDRAWITEMSTRUCT);
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT);
  void OnDeleteItem(int, LPDELETEITEMSTRUCT);
  int OnCompareItem(int, LPCOMPAREITEMSTRUCT);
  void OnShowWindow(BOOL, UINT) { Default(); }
  void OnActivateApp(BOOL, DWORD) { Default(); }
  void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  BOOL OnNcActivate(BOOL) { return (BOOL)Default(); }
  void OnEnable(BOOL) { Default(); }
  void OnSizing(UINT, LPRECT) { Default(); }
  void OnMoving(UINT, LPRECT) { Default(); }
  void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  UINT OnGetDlgCode() { return (UINT)Default(); }
  void OnMDIActivate(BOOL, CWnd*, CWnd*) { Default(); }
  BOOL OnHelpInfo(HELPINFO*) { return (BOOL)Default(); }
  HCURSOR OnQueryDragIcon() { return (HCURSOR)Default(); }
  BOOL OnQueryNewPalette() { return (BOOL)Default(); }
  BOOL OnCopyData(CWnd*, COPYDATASTRUCT*) { return (BOOL)Default(); }
  void OnEnterIdle(UINT, CWnd*) { Default(); }
  LRESULT OnThemeChanged() { return Default(); }
  void OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }
  void OnStyleChanging(int, LPSTYLESTRUCT) { Default(); }
  void OnDisplayChange(UINT, int, int) { Default(); }
  void OnHotKey(UINT, UINT, UINT) { Default(); }

  // The window procedure of every window a CWnd serves.
  static LRESULT CALLBACK AfxWndProcBase(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;
  // Returns an address so that subclassing code can write the old procedure through it as well as
  // read it.
  virtual WNDPROC* GetSuperWndProcAddr() { return &m_pfnSuper; }
  // Set by EndModalLoop and returned by RunModalLoop.
  int m_nModalResult;
  friend LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
  friend class CWinThread;
};

// Defined after the class because reading m_hWnd needs the complete type.
inline HWND AfxHwndOf(const CWnd* pWnd) { return pWnd ? pWnd->m_hWnd : nullptr; }
// Sizes of a creation rectangle; rectDefault's corners give CW_USEDEFAULT, as the 32-bit
// subtraction always did.
inline int AfxRectWidth(const RECT& r) { return (int)((UINT)r.right - (UINT)r.left); }
// Unsigned arithmetic wraps where signed would overflow: top 0x80000000 and bottom 0 give
// 0x80000000, which is CW_USEDEFAULT. An ordinary top of 20 and bottom of 70 give 50.
inline int AfxRectHeight(const RECT& r) { return (int)((UINT)r.bottom - (UINT)r.top); }

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Records the message as the thread's current one around the WindowProc call and restores the
// outer one afterwards, so Default and GetCurrentMessage stay right when messages nest.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// The procedure AfxWndProc hands to classes registered by the framework.
WNDPROC AfxGetAfxWndProc();
// A class name for the style, cursor, brush and icon, registered on first use.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = 0, HBRUSH hbrBackground = 0, HICON hIcon = 0);
BOOL AfxRegisterClass(WNDCLASS* lpWndClass);
// Arms the creation hook: the next window this thread creates is bound to pWnd.
void AfxHookWindowCreate(CWnd* pWnd);
// Call it after each creation attempt, failed ones included, or the hook could bind a later window
// to the wrong object. FALSE means the hook was never used, so no window was bound.
BOOL AfxUnhookWindowCreate();
CWnd* AfxGetMainWnd();
// Writes only when the text differs, which avoids flicker and needless change notifications.
void AfxSetWindowText(HWND hWndCtrl, LPCSTR lpszNew);
// A click going to another window closes the list of the combo box that has the focus (one in a
// tool bar or dialog bar), unless the click is for that combo box or for a popup.
void AfxCancelModes(HWND hWndRcvr);
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// Loads the prompt from the string table; the help default of -1 stands for the prompt's own id.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// Affects later resource loads, so code that switches modules for a while should save the old
// handle and put it back.
void AfxSetResourceHandle(HINSTANCE hInstResource);
