/*
 * Connects window handles to C++ objects and turns window messages into member function calls.
 * AfxWndProc finds the object in a process-wide map, AfxCallWndProc records the message in the
 * thread state, and WindowProc passes it to OnWndMsg, which searches the message maps; what no
 * handler takes goes to DefWindowProc and the window's former procedure. CreateEx relies on a
 * per-thread hook to attach the object before the first creation message, and OnNcDestroy undoes
 * this at the end. Handles without an object get temporary wrappers, kept per thread until idle
 * time.
 */
#include "mfc/Wnd.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "mfc/DC.h"
#include "mfc/Exceptions.h"
#include "mfc/GdiObject.h"
#include "mfc/Menu.h"
#include "mfc/Controls.h"
#include "mfc/DataExchange.h"
#include "mfc/FrameWnd.h"
#include "mfc/WinApp.h"
#include "mfc/ThreadState.h"
#include "mfc/AfxRes.h"
#include "win32/Resources.h"
#include "win32/StringTable.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
  ON_WM_CTLCOLOR()
  ON_WM_COMPAREITEM()
  ON_WM_DELETEITEM()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace {

// One lock guards the map below, which all threads share. It is not recursive, so it must be
// released before any call that can send messages, because their handling looks up the map again.
std::mutex& PermanentWindowsLock() {
  static std::mutex m;
  return m;
}
// Does not own the objects: an entry is made by Attach and removed by Detach or the destructor. A
// window has at most one entry, and a later Attach to the same handle replaces it.
std::unordered_map<HWND, CWnd*>& PermanentMap() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

// The record WM_CTLCOLOR carries through OnWndMsg once the per-kind messages are folded into it.
struct AFX_CTLCOLOR {
  HWND hWnd;
  HDC hDC;
  UINT nCtlType;
};

LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  AFX_THREAD_STATE& ts = AfxGetThreadState();
  // Calls for other events, or with no object waiting, just go on along the hook chain.
  if (code != HCBT_CREATEWND || ts.m_pWndInit == nullptr) return CallNextHookEx(ts.m_hHookCbt, code, wParam, lParam);
  HWND hWnd = (HWND)wParam;
  CWnd* pWnd = ts.m_pWndInit;
  // Cleared before any virtual call, so a window that PreSubclassWindow creates is not attached to
  // this object too.
  ts.m_pWndInit = nullptr;
  // The object is in the map before AfxWndProc is installed; otherwise the first messages would
  // find no object. All this happens in HCBT_CREATEWND, which precedes WM_NCCREATE and WM_CREATE,
  // so handlers for both are reached.
  pWnd->Attach(hWnd);
  pWnd->PreSubclassWindow();
  WNDPROC old = (WNDPROC)SetWindowLongPtr(hWnd, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
  // The window's own procedure is kept for DefWindowProc; without it a system control would lose
  // its built-in behaviour.
  if (old != &AfxWndProc) pWnd->m_pfnSuper = old;
  return CallNextHookEx(ts.m_hHookCbt, code, wParam, lParam);
}

}  // namespace

// ---- thread state

AFX_THREAD_STATE& AfxGetThreadState() {
  thread_local AFX_THREAD_STATE state;
  return state;
}

AFX_THREAD_STATE::~AFX_THREAD_STATE() {
  // Deletes the wrappers but no windows: ~CWnd destroys a window only if the permanent map names
  // that very object.
  for (auto& [h, p] : m_tempWnds) delete p;
  for (auto& [h, p] : m_tempBars) delete p;
  if (m_hHookCbt) UnhookWindowsHookEx(m_hHookCbt);
}

void AfxHookWindowCreate(CWnd* pWnd) {
  AFX_THREAD_STATE& ts = AfxGetThreadState();
  // The hook is installed once per thread and stays until the thread state is destroyed.
  // m_pWndInit alone says whether the next window created belongs to an object.
  if (ts.m_hHookCbt == nullptr) ts.m_hHookCbt = SetWindowsHookEx(WH_CBT, CbtFilterHook, nullptr, GetCurrentThreadId());
  ts.m_pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate() {
  AFX_THREAD_STATE& ts = AfxGetThreadState();
  // The hook clears m_pWndInit when it attaches the object, so a pointer still set means that
  // creation ended before the hook ran.
  if (ts.m_pWndInit != nullptr) {
    ts.m_pWndInit = nullptr;
    return FALSE;  // the window never came
  }
  return TRUE;
}

WNDPROC AfxGetAfxWndProc() { return &AfxWndProc; }

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // Answered before the map lookup, so the reply is the same for a window that has no object.
  if (nMsg == WM_QUERYAFXWNDPROC) return 1;
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  // A window can still run this procedure after its object was detached; its messages then get the
  // system default.
  if (pWnd == nullptr || pWnd->m_hWnd != hWnd) return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
  return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

LRESULT CWnd::AfxWndProcBase(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  return AfxWndProc(hWnd, nMsg, wParam, lParam);
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  AFX_THREAD_STATE& ts = AfxGetThreadState();
  // Sent messages nest: a handler may send another before it returns. The outer message is saved
  // and put back, so Default and reflection in the outer handler still see their own. pWnd is not
  // touched after WindowProc, since the handler may have deleted it.
  MSG oldState = ts.m_lastSentMsg;
  ts.m_lastSentMsg.hwnd = hWnd;
  ts.m_lastSentMsg.message = nMsg;
  ts.m_lastSentMsg.wParam = wParam;
  ts.m_lastSentMsg.lParam = lParam;
  LRESULT lResult = 0;
  try {
    lResult = pWnd->WindowProc(nMsg, wParam, lParam);
  } catch (CException* e) {
    // A handler's failure ends that message only; creation fails as Windows expects.
    lResult = (nMsg == WM_CREATE) ? -1 : 0;
    e->ReportError();
    e->Delete();
  }
  ts.m_lastSentMsg = oldState;
  return lResult;
}

// ---- handle maps

CWnd::CWnd() : m_hWnd(nullptr), m_hWndOwner(nullptr), m_nFlags(0), m_pfnSuper(nullptr), m_nModalResult(0) {}

CWnd::CWnd(HWND hWnd) : CWnd() { m_hWnd = hWnd; }

CWnd::~CWnd() {
  if (m_hWnd == nullptr) return;
  std::unique_lock lock(PermanentWindowsLock());
  auto it = PermanentMap().find(m_hWnd);
  // Temporary wrappers, and objects whose entry was taken over by another object, fail this test
  // and leave the window alone. The lock is released before DestroyWindow, whose messages lead
  // back to FromHandlePermanent and would otherwise deadlock.
  if (it != PermanentMap().end() && it->second == this) {
    PermanentMap().erase(it);
    lock.unlock();
    // An object deleted while its window lives takes the window with it; the window's own
    // procedure comes back first so the control still hears its WM_NCDESTROY.
    HWND h = m_hWnd;
    m_hWnd = nullptr;
    if (::IsWindow(h)) {
      if (m_pfnSuper != nullptr && (WNDPROC)::GetWindowLongPtr(h, GWLP_WNDPROC) == &AfxWndProc)
        ::SetWindowLongPtr(h, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
      ::DestroyWindow(h);
    }
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  std::lock_guard lock(PermanentWindowsLock());
  auto it = PermanentMap().find(hWnd);
  return it == PermanentMap().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  if (CWnd* p = FromHandlePermanent(hWnd)) return p;
  AFX_THREAD_STATE& ts = AfxGetThreadState();
  // There is one wrapper per handle and thread, so repeated calls give the same pointer until
  // DeleteTempMap runs at idle time. A caller that needs the window longer must keep the handle,
  // not the pointer.
  auto it = ts.m_tempWnds.find(hWnd);
  if (it != ts.m_tempWnds.end()) return it->second;
  CWnd* p = new CWnd(hWnd);
  ts.m_tempWnds[hWnd] = p;
  return p;
}

void CWnd::DeleteTempMap() {
  AFX_THREAD_STATE& ts = AfxGetThreadState();
  for (auto* map : {&ts.m_tempWnds, &ts.m_tempBars}) {
    // The map is emptied before the wrappers are deleted, so a lookup made during deletion cannot
    // return one that is going away.
    auto temps = std::move(*map);
    map->clear();
    for (auto& [h, p] : temps) {
      p->m_hWnd = nullptr;  // a wrapper never owns its window
      delete p;
    }
  }
}

// The scroll bar a scroll message names, as a CScrollBar: the control's own object when it is one,
// else a temporary wrapper of the right class.
CScrollBar* AfxScrollBarFromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  CWnd* p = CWnd::FromHandlePermanent(hWnd);
  if (p != nullptr && p->IsKindOf(RUNTIME_CLASS(CScrollBar))) return static_cast<CScrollBar*>(p);
  AFX_THREAD_STATE& ts = AfxGetThreadState();
  auto it = ts.m_tempBars.find(hWnd);
  if (it != ts.m_tempBars.end()) return static_cast<CScrollBar*>(it->second);
  CScrollBar* bar = new CScrollBar;
  bar->m_hWnd = hWnd;
  ts.m_tempBars[hWnd] = bar;
  return bar;
}

CWnd* AfxTypedWndFromHandle(HWND hWnd, CRuntimeClass* pClass, CWnd* (*make)()) {
  // The order decides who wins: a permanent object of the wanted class, a matching temporary, a
  // permanent object of another class, then a new wrapper from make.
  if (hWnd == nullptr) return nullptr;
  CWnd* p = CWnd::FromHandlePermanent(hWnd);
  if (p != nullptr && p->IsKindOf(pClass)) return p;
  AFX_THREAD_STATE& ts = AfxGetThreadState();
  auto it = ts.m_tempBars.find(hWnd);
  if (it != ts.m_tempBars.end() && it->second->IsKindOf(pClass)) return it->second;
  if (p != nullptr) return p;  // a permanent object of another class stays the one
  CWnd* w = make();
  w->m_hWnd = hWnd;
  // A handle has one typed wrapper at a time. Replacing one of another class deletes it, so
  // pointers handed out for it earlier become invalid. Its handle is cleared first, which makes
  // the destructor return at once.
  if (it != ts.m_tempBars.end()) {
    it->second->m_hWnd = nullptr;
    delete it->second;
  }
  ts.m_tempBars[hWnd] = w;
  return w;
}

BOOL CWnd::Attach(HWND hWndNew) {
  if (hWndNew == nullptr) return FALSE;
  std::lock_guard lock(PermanentWindowsLock());
  PermanentMap()[hWndNew] = this;
  m_hWnd = hWndNew;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h != nullptr) {
    std::lock_guard lock(PermanentWindowsLock());
    auto it = PermanentMap().find(h);
    // Removes the entry only if it names this object, so a detaching wrapper cannot unmap the real
    // one.
    if (it != PermanentMap().end() && it->second == this) PermanentMap().erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // Attach comes before the procedure is replaced, so AfxWndProc finds the object with its first
  // message. PreSubclassWindow runs in between, while the window still has its old procedure.
  if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  WNDPROC* lplpfn = GetSuperWndProcAddr();
  WNDPROC oldWndProc = (WNDPROC)::SetWindowLongPtr(hWnd, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
  // A procedure already stored is not overwritten, and AfxWndProc is not stored as its own
  // predecessor: calling it as the default would recurse without end.
  if (*lplpfn == nullptr && oldWndProc != &AfxWndProc) *lplpfn = oldWndProc;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND hWndControl = ::GetDlgItem(pParent->m_hWnd, (int)nID);
  return hWndControl != nullptr && SubclassWindow(hWndControl);
}

HWND CWnd::UnsubclassWindow() {
  WNDPROC* lplpfn = GetSuperWndProcAddr();
  // The old procedure returns before Detach, so no message meets AfxWndProc without an object.
  if (*lplpfn != nullptr) ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, (LONG_PTR)*lplpfn);
  *lplpfn = nullptr;
  return Detach();
}

// ---- creation

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
  return TRUE;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
  // WS_CHILD is forced. For child windows the menu argument of CreateWindowEx carries the control
  // id, hence the cast of nID.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, AfxRectWidth(rect),
                  AfxRectHeight(rect), AfxHwndOf(pParentWnd), (HMENU)(UINT_PTR)nID, (LPVOID)pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, AfxRectWidth(rect),
                  AfxRectHeight(rect), AfxHwndOf(pParentWnd), (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  platform::RegisterControlClasses();
  CREATESTRUCT cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = (LONG)dwStyle;
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  // PostNcDestroy also runs when creation is refused, because a class may free itself there. After
  // FALSE the caller must therefore not assume that a heap object still exists.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  // The hook is armed immediately before CreateWindowEx, because the next window this thread
  // creates is the one that receives the object.
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  if (!AfxUnhookWindowCreate()) PostNcDestroy();  // the hook never ran: clean up as after WM_NCDESTROY
  // If WM_CREATE fails, the hook has already run and OnNcDestroy has done the cleanup, so nothing
  // more is done here.
  if (hWnd == nullptr) return FALSE;
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  HWND hWnd = m_hWnd;
  // Handle and object are held in locals, since DestroyWindow can delete this object through
  // OnNcDestroy and PostNcDestroy.
  CWnd* pWnd = FromHandlePermanent(hWnd);
  BOOL bResult = ::DestroyWindow(hWnd);
  // OnNcDestroy detached the object (and may have deleted it); a window that never came through
  // our procedure is still mapped, and only then is the object safe to touch.
  if (pWnd == nullptr) Detach();
  else if (!::IsWindow(hWnd) && FromHandlePermanent(hWnd) == pWnd) pWnd->Detach();
  return bResult;
}

void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT) {
  ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, GetExStyle());
}

void CWnd::OnNcDestroy() {
  // The main window pointers are cleared so that AfxGetMainWnd does not return an object whose
  // window is gone.
  if (CWinApp* pApp = AfxGetApp(); pApp != nullptr && pApp->m_pMainWnd == this) pApp->m_pMainWnd = nullptr;
  if (CWinThread* pThread = AfxGetThread(); pThread != nullptr && pThread->m_pMainWnd == this)
    pThread->m_pMainWnd = nullptr;
  WNDPROC pfnWndProc = (WNDPROC)::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC);
  Default();
  // WM_NCDESTROY is the last message, so the former procedure is put back, unless the default
  // handling has changed the procedure itself. Detach follows, and PostNcDestroy comes last
  // because it may delete the object.
  if ((WNDPROC)::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC) == pfnWndProc) {
    WNDPROC pfnSuper = *GetSuperWndProcAddr();
    if (pfnSuper != nullptr) ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, (LONG_PTR)pfnSuper);
  }
  Detach();
  PostNcDestroy();
}

// ---- messages

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  // The handler's result counts only when OnWndMsg returns TRUE; otherwise the default supplies
  // it.
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

LRESULT CWnd::DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // The procedure stored in the object comes first, then the one GetSuperWndProcAddr points to.
  // With neither, the window gets the system default.
  if (m_pfnSuper != nullptr) return ::CallWindowProc(m_pfnSuper, m_hWnd, nMsg, wParam, lParam);
  WNDPROC* p = GetSuperWndProcAddr();
  if (*p != nullptr) return ::CallWindowProc(*p, m_hWnd, nMsg, wParam, lParam);
  return ::DefWindowProc(m_hWnd, nMsg, wParam, lParam);
}

LRESULT CWnd::Default() {
  // Repeats the message as it arrived, so changes a handler made to its arguments do not reach the
  // default. It depends on AfxCallWndProc having recorded the message and is meant for use inside
  // a handler.
  const MSG& m = AfxGetThreadState().m_lastSentMsg;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage() {
  AFX_THREAD_STATE& ts = AfxGetThreadState();
  // AfxCallWndProc stores just the handle, message and parameters; time and position are added on
  // request. The result points into the thread state and changes with the next message, so a
  // caller must not keep it. The casts to short keep coordinates left of or above the primary
  // screen negative.
  ts.m_lastSentMsg.time = (DWORD)::GetMessageTime();
  DWORD pos = ::GetMessagePos();
  ts.m_lastSentMsg.pt.x = (short)LOWORD(pos);
  ts.m_lastSentMsg.pt.y = (short)HIWORD(pos);
  return &ts.m_lastSentMsg;
}

union MessageMapFunctions {
  // Written through pfn and read through the member that fits the signature, which gives the
  // stored handler its real type back. The signature in a map entry must match the handler
  // exactly: a wrong one calls it with the wrong arguments, and nothing here can detect that.
  AFX_PMSG pfn;
  void (CWnd::*pfn_vv)();
  BOOL (CWnd::*pfn_bv)();
  LRESULT (CWnd::*pfn_lwl)(WPARAM, LPARAM);
  int (CWnd::*pfn_is)(LPCREATESTRUCT);
  BOOL (CWnd::*pfn_bs)(LPCREATESTRUCT);
  void (CWnd::*pfn_vwii)(UINT, int, int);
  void (CWnd::*pfn_vii)(int, int);
  void (CWnd::*pfn_vwp)(UINT, CPoint);
  BOOL (CWnd::*pfn_bwsp)(UINT, short, CPoint);
  BOOL (CWnd::*pfn_bD)(CDC*);
  void (CWnd::*pfn_vt)(UINT_PTR);
  void (CWnd::*pfn_vwww)(UINT, UINT, UINT);
  HBRUSH (CWnd::*pfn_hDWw)(CDC*, CWnd*, UINT);
  HBRUSH (CWnd::*pfn_hDw)(CDC*, UINT);
  void (CWnd::*pfn_vWp)(CWnd*, CPoint);
  void (CWnd::*pfn_vPOS)(WINDOWPOS*);
  BOOL (CWnd::*pfn_bWww)(CWnd*, UINT, UINT);
  int (CWnd::*pfn_iWww)(CWnd*, UINT, UINT);
  void (CWnd::*pfn_vW)(CWnd*);
  void (CWnd::*pfn_vwl)(UINT, LPARAM);
  void (CWnd::*pfn_vws)(UINT, LPCSTR);
  void (CWnd::*pfn_vCALC)(BOOL, NCCALCSIZE_PARAMS*);
  void (CWnd::*pfn_vwwx)(UINT, UINT, CScrollBar*);
  void (CWnd::*pfn_vwwr)(UINT, UINT);
  LRESULT (CWnd::*pfn_lp)(CPoint);
  LRESULT (CWnd::*pfn_lwwM)(UINT, UINT, CMenu*);
  void (CWnd::*pfn_vMwb)(CMenu*, UINT, BOOL);
  void (CWnd::*pfn_vM)(CMenu*);
  void (CWnd::*pfn_vwwh)(UINT, UINT, HMENU);
  void (CWnd::*pfn_vOWNER)(int, LPDRAWITEMSTRUCT);
  void (CWnd::*pfn_vDRAWr)(LPDRAWITEMSTRUCT);
  void (CWnd::*pfn_vMEASURE)(int, LPMEASUREITEMSTRUCT);
  void (CWnd::*pfn_vMEASUREr)(LPMEASUREITEMSTRUCT);
  void (CWnd::*pfn_vDELETE)(int, LPDELETEITEMSTRUCT);
  int (CWnd::*pfn_iCOMPARE)(int, LPCOMPAREITEMSTRUCT);
  void (CWnd::*pfn_vbw)(BOOL, UINT);
  void (CWnd::*pfn_vbh)(BOOL, DWORD);
  void (CWnd::*pfn_vwWb)(UINT, CWnd*, BOOL);
  BOOL (CWnd::*pfn_bb)(BOOL);
  void (CWnd::*pfn_vb)(BOOL);
  void (CWnd::*pfn_vwSIZING)(UINT, LPRECT);
  void (CWnd::*pfn_vMINMAX)(MINMAXINFO*);
  UINT (CWnd::*pfn_wv)();
  void (CWnd::*pfn_vbWW)(BOOL, CWnd*, CWnd*);
  BOOL (CWnd::*pfn_bHELPINFO)(HELPINFO*);
  HCURSOR (CWnd::*pfn_hv)();
  BOOL (CWnd::*pfn_bWCDS)(CWnd*, COPYDATASTRUCT*);
  void (CWnd::*pfn_vwW)(UINT, CWnd*);
  LRESULT (CWnd::*pfn_lv)();
  void (CWnd::*pfn_viSS)(int, LPSTYLESTRUCT);
  void (CWnd::*pfn_vwii_hk)(UINT, UINT, UINT);
};

// The signed extraction matters for points left of or above the origin: 0x0005FFFE gives x = -2
// and y = 5, where LOWORD would give 65534.
static CPoint PointFrom(LPARAM lParam) { return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lResult = 0;
  // Commands and notifications do not use the map lookup below; OnCommand and OnNotify route them
  // by id and code through OnCmdMsg.
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      if (pResult) *pResult = 1;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    NMHDR* pNMHDR = (NMHDR*)lParam;
    if (pNMHDR->hwndFrom != nullptr && OnNotify(wParam, lParam, &lResult)) {
      if (pResult) *pResult = lResult;
      return TRUE;
    }
    return FALSE;
  }
  // Every per-kind colour message reaches ON_WM_CTLCOLOR as WM_CTLCOLOR.
  AFX_CTLCOLOR ctl;
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    ctl.hDC = (HDC)wParam;
    ctl.hWnd = (HWND)lParam;
    // The kind is the distance from the first message: WM_CTLCOLORBTN, 0x0135, less 0x0132 gives
    // 3, which is CTLCOLOR_BTN. The record lives in this stack frame, so the lParam set below is
    // valid only during this call.
    ctl.nCtlType = message - WM_CTLCOLORMSGBOX;
    message = WM_CTLCOLOR;
    lParam = (LPARAM)&ctl;
  }

  const AFX_MSGMAP_ENTRY* lpEntry = nullptr;
  // Starts at the most derived class and goes on to the bases, so a derived handler hides an
  // inherited one.
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr && lpEntry == nullptr;
       pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    if (message < 0xC000) {
      lpEntry = FindMessageEntry(pMap->lpEntries, message, 0, 0);
    } else {
      for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
        // Numbers from 0xC000 up come from RegisterWindowMessage and are known only at run time,
        // so the entry holds the address of the variable with the number.
        if (e->nMessage == 0xC000 && *(const UINT*)e->nSig == message) {
          lpEntry = e;
          break;
        }
      }
    }
  }
  if (lpEntry == nullptr) return FALSE;

  MessageMapFunctions mmf;
  mmf.pfn = lpEntry->pfn;
  // For a registered message nSig is an address and not a signature, so the WPARAM, LPARAM form is
  // fixed.
  UINT_PTR nSig = lpEntry->nMessage == 0xC000 ? (UINT_PTR)AfxSig_lwl : lpEntry->nSig;
  switch (nSig) {
    case AfxSig_vv: (this->*mmf.pfn_vv)(); break;
    case AfxSig_bv: lResult = (this->*mmf.pfn_bv)(); break;
    case AfxSig_lwl: lResult = (this->*mmf.pfn_lwl)(wParam, lParam); break;
    case AfxSig_is: lResult = (this->*mmf.pfn_is)((LPCREATESTRUCT)lParam); break;
    case AfxSig_bs: lResult = (this->*mmf.pfn_bs)((LPCREATESTRUCT)lParam); break;
    case AfxSig_vwii: (this->*mmf.pfn_vwii)((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)); break;
    // The casts to short keep a negative coordinate negative, as when a window is moved left of
    // the origin.
    case AfxSig_vii: (this->*mmf.pfn_vii)((short)LOWORD(lParam), (short)HIWORD(lParam)); break;
    case AfxSig_vwp: (this->*mmf.pfn_vwp)((UINT)wParam, PointFrom(lParam)); break;
    case AfxSig_bwsp: {
      // Wheel positions arrive in screen coordinates.
      lResult = (this->*mmf.pfn_bwsp)(LOWORD(wParam), (short)HIWORD(wParam), PointFrom(lParam));
      break;
    }
    case AfxSig_bD: lResult = (this->*mmf.pfn_bD)(CDC::FromHandle((HDC)wParam)); break;
    case AfxSig_vt: (this->*mmf.pfn_vt)((UINT_PTR)wParam); break;
    case AfxSig_vwww: (this->*mmf.pfn_vwww)((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); break;
    case AfxSig_hDWw: {
      AFX_CTLCOLOR* p = (AFX_CTLCOLOR*)lParam;
      // FromHandle may make temporary wrappers here, so a handler must not keep these pointers
      // after it returns.
      lResult = (LRESULT)(this->*mmf.pfn_hDWw)(CDC::FromHandle(p->hDC), CWnd::FromHandle(p->hWnd), p->nCtlType);
      break;
    }
    case AfxSig_hDw: {
      AFX_CTLCOLOR* p = (AFX_CTLCOLOR*)lParam;
      lResult = (LRESULT)(this->*mmf.pfn_hDw)(CDC::FromHandle(p->hDC), p->nCtlType);
      break;
    }
    case AfxSig_vWp: (this->*mmf.pfn_vWp)(CWnd::FromHandle((HWND)wParam), PointFrom(lParam)); break;
    case AfxSig_vPOS: (this->*mmf.pfn_vPOS)((WINDOWPOS*)lParam); break;
    case AfxSig_bWww:
      lResult = (this->*mmf.pfn_bWww)(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_iWww:
      lResult = (this->*mmf.pfn_iWww)(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    // WM_CAPTURECHANGED names its window in lParam; the other messages of this signature use
    // wParam.
    case AfxSig_vW: (this->*mmf.pfn_vW)(CWnd::FromHandle(message == WM_CAPTURECHANGED ? (HWND)lParam : (HWND)wParam)); break;
    case AfxSig_vwl: (this->*mmf.pfn_vwl)((UINT)wParam, lParam); break;
    case AfxSig_vws: (this->*mmf.pfn_vws)((UINT)wParam, (LPCSTR)lParam); break;
    case AfxSig_vCALC: (this->*mmf.pfn_vCALC)((BOOL)wParam, (NCCALCSIZE_PARAMS*)lParam); break;
    case AfxSig_vwwx:
      (this->*mmf.pfn_vwwx)(LOWORD(wParam), HIWORD(wParam), AfxScrollBarFromHandle((HWND)lParam));
      break;
    case AfxSig_vwwr: (this->*mmf.pfn_vwwr)(LOWORD(wParam), HIWORD(wParam)); break;
    case AfxSig_lp: lResult = (this->*mmf.pfn_lp)(PointFrom(lParam)); break;
    case AfxSig_lwwM:
      lResult = (this->*mmf.pfn_lwwM)(LOWORD(wParam), HIWORD(wParam), CMenu::FromHandle((HMENU)lParam));
      break;
    case AfxSig_vMwb:
      (this->*mmf.pfn_vMwb)(CMenu::FromHandle((HMENU)wParam), LOWORD(lParam), (BOOL)HIWORD(lParam));
      break;
    case AfxSig_vM: (this->*mmf.pfn_vM)(CMenu::FromHandle((HMENU)wParam)); break;
    case AfxSig_vwwh: (this->*mmf.pfn_vwwh)(LOWORD(wParam), HIWORD(wParam), (HMENU)lParam); break;
    // The handler returns nothing, but Windows expects TRUE for a processed owner-draw message, so
    // the result is set here and in the draw, measure and delete cases that follow.
    case AfxSig_vOWNER: (this->*mmf.pfn_vOWNER)((int)wParam, (LPDRAWITEMSTRUCT)lParam); lResult = TRUE; break;
    case AfxSig_vDRAWr: (this->*mmf.pfn_vDRAWr)((LPDRAWITEMSTRUCT)lParam); lResult = TRUE; break;
    case AfxSig_vMEASURE: (this->*mmf.pfn_vMEASURE)((int)wParam, (LPMEASUREITEMSTRUCT)lParam); lResult = TRUE; break;
    case AfxSig_vMEASUREr: (this->*mmf.pfn_vMEASUREr)((LPMEASUREITEMSTRUCT)lParam); lResult = TRUE; break;
    case AfxSig_vDELETE: (this->*mmf.pfn_vDELETE)((int)wParam, (LPDELETEITEMSTRUCT)lParam); lResult = TRUE; break;
    case AfxSig_iCOMPARE: lResult = (this->*mmf.pfn_iCOMPARE)((int)wParam, (LPCOMPAREITEMSTRUCT)lParam); break;
    case AfxSig_vbw: (this->*mmf.pfn_vbw)((BOOL)wParam, (UINT)lParam); break;
    case AfxSig_vbh: (this->*mmf.pfn_vbh)((BOOL)wParam, (DWORD)lParam); break;
    case AfxSig_vwWb:
      (this->*mmf.pfn_vwWb)(LOWORD(wParam), CWnd::FromHandle((HWND)lParam), (BOOL)HIWORD(wParam));
      break;
    case AfxSig_bb: lResult = (this->*mmf.pfn_bb)((BOOL)wParam); break;
    case AfxSig_vb: (this->*mmf.pfn_vb)((BOOL)wParam); break;
    case AfxSig_vwSIZING: (this->*mmf.pfn_vwSIZING)((UINT)wParam, (LPRECT)lParam); lResult = TRUE; break;
    case AfxSig_vMINMAX: (this->*mmf.pfn_vMINMAX)((MINMAXINFO*)lParam); break;
    case AfxSig_wv: lResult = (this->*mmf.pfn_wv)(); break;
    case AfxSig_vbWW: {
      // An MDI child learns whether it is the one being activated.
      (this->*mmf.pfn_vbWW)(m_hWnd == (HWND)lParam, CWnd::FromHandle((HWND)lParam), CWnd::FromHandle((HWND)wParam));
      break;
    }
    case AfxSig_bHELPINFO: lResult = (this->*mmf.pfn_bHELPINFO)((HELPINFO*)lParam); break;
    case AfxSig_hv: lResult = (LRESULT)(this->*mmf.pfn_hv)(); break;
    case AfxSig_bWCDS:
      lResult = (this->*mmf.pfn_bWCDS)(CWnd::FromHandle((HWND)wParam), (COPYDATASTRUCT*)lParam);
      break;
    case AfxSig_vwW: (this->*mmf.pfn_vwW)((UINT)wParam, CWnd::FromHandle((HWND)lParam)); break;
    case AfxSig_lv: lResult = (this->*mmf.pfn_lv)(); break;
    case AfxSig_viSS: (this->*mmf.pfn_viSS)((int)wParam, (LPSTYLESTRUCT)lParam); break;
    case AfxSig_vwii_hk: (this->*mmf.pfn_vwii_hk)((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); break;
    // An unknown signature counts as not handled, so the message still gets its default
    // processing.
    default: return FALSE;
  }
  if (pResult) *pResult = lResult;
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = (HWND)lParam;
  int nCode = HIWORD(wParam);
  if (hWndCtrl == nullptr) {
    // A menu or accelerator command runs only while its item would be enabled.
    if (nID == 0) return FALSE;
    // The command's own update handler decides: if it leaves the item disabled, the command is
    // dropped with TRUE, so a shortcut cannot run what the menu shows greyed.
    CTestCmdUI state;
    state.m_nID = nID;
    OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
    if (!state.m_bEnabled) return TRUE;
    // The high word of wParam is 0 for a menu and 1 for an accelerator; both become CN_COMMAND.
    nCode = CN_COMMAND;
  } else {
    // UpdateData sets the lockout for its dialog, so changes it makes to the controls do not run
    // handlers halfway through the exchange.
    if (AfxGetThreadState().m_hLockoutNotifyWindow == m_hWnd) return TRUE;
    if (ReflectLastMsg(hWndCtrl)) return TRUE;  // the control took its own notification
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = (NMHDR*)lParam;
  HWND hWndCtrl = pNMHDR->hwndFrom;
  UINT_PTR nID = pNMHDR->idFrom;
  int nCode = (int)pNMHDR->code;
  if (AfxGetThreadState().m_hLockoutNotifyWindow == m_hWnd) return TRUE;
  if (ReflectLastMsg(hWndCtrl, pResult)) return TRUE;
  AFX_NOTIFY notify;
  notify.pResult = pResult;
  notify.pNMHDR = pNMHDR;
  // The code goes into the low word and the message into the high word: a code of -2 with
  // WM_NOTIFY, 0x004E, gives 0x004EFFFE. This keeps notification codes apart from equal WM_COMMAND
  // codes.
  return OnCmdMsg((UINT)nID, MAKELONG(nCode, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  // Only a control with a permanent object can take its own message; temporary wrappers are not
  // asked.
  CWnd* pWnd = FromHandlePermanent(hWndChild);
  if (pWnd == nullptr) return FALSE;
  return pWnd->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  // The message is read from the thread state and not passed in, so this works only while the
  // parent is still handling it.
  const MSG& m = AfxGetThreadState().m_lastSentMsg;
  return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(uMsg, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (uMsg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
      // The offset gives the reflected message its own number, so a control's handler for it is
      // distinct from its handler for the same message sent by its own children.
      return OnWndMsg(WM_REFLECT_BASE + uMsg, wParam, lParam, pResult);
    case WM_COMMAND: {
      int nCode = HIWORD(wParam);
      // The qualified call bypasses an overriding OnCmdMsg, so a reflected notification is not
      // routed on to the targets such an override would add. The id is 0, because the control need
      // not know its own.
      if (CCmdTarget::OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr)) {
        if (pResult != nullptr) *pResult = 1;
        return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      NMHDR* pNMHDR = (NMHDR*)lParam;
      int nCode = (int)pNMHDR->code;
      AFX_NOTIFY notify;
      notify.pResult = pResult;
      notify.pNMHDR = pNMHDR;
      return CCmdTarget::OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    default:
      if (uMsg >= WM_CTLCOLORMSGBOX && uMsg <= WM_CTLCOLORSTATIC) {
        // The recorded message is still the per-kind one, as OnWndMsg folds only its own copy, so
        // the record is built again with this control as hWnd.
        AFX_CTLCOLOR ctl;
        ctl.hDC = (HDC)wParam;
        ctl.nCtlType = uMsg - WM_CTLCOLORMSGBOX;
        ctl.hWnd = m_hWnd;
        return OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, (LPARAM)&ctl, pResult);
      }
      return FALSE;
  }
}

// Reflect owner-draw and scroll messages to the control that sent them before the default.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // For a menu hwndItem holds the menu handle, so the item is drawn by the menu's object if there
  // is one.
  if (lpDrawItemStruct->CtlType == ODT_MENU) {
    if (CMenu* pMenu = CMenu::FromHandlePermanent((HMENU)lpDrawItemStruct->hwndItem)) {
      pMenu->DrawItem(lpDrawItemStruct);
      return;
    }
  } else if (ReflectLastMsg(lpDrawItemStruct->hwndItem)) {
    return;
  }
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  // The measure record carries no window, so the child is found by its id; menus use id 0.
  if (lpMeasureItemStruct->CtlType != ODT_MENU && nIDCtl != 0) {
    if (HWND hChild = ::GetDlgItem(m_hWnd, nIDCtl); hChild != nullptr && ReflectLastMsg(hChild)) return;
  }
  Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT p) {
  LRESULT lResult;
  if (ReflectLastMsg(p->hwndItem, &lResult)) return (int)lResult;
  return (int)Default();
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT p) {
  if (ReflectLastMsg(p->hwndItem)) return;
  Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT lResult;
  // A brush returned by the control itself wins; otherwise the default supplies one.
  if (pWnd != nullptr && pWnd->SendChildNotifyLastMsg(&lResult)) return (HBRUSH)lResult;
  return (HBRUSH)Default();
}

// The control's own object (a subclassing CWnd of any class) gets the reflection.
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
  // lParam is the scroll bar's handle, or null for the window's own bars, in which case nothing is
  // reflected and the default runs.
  if (ReflectLastMsg((HWND)AfxGetThreadState().m_lastSentMsg.lParam)) return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
  if (ReflectLastMsg((HWND)AfxGetThreadState().m_lastSentMsg.lParam)) return;
  Default();
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg) {
  // The tip just gets a copy; returning FALSE lets the message be dispatched as usual.
  if (m_nFlags & WF_TOOLTIPS) FilterToolTipMessage(pMsg);
  return FALSE;
}

// ---- tool tips

namespace {

// The thread's tip and the tool it was last given.
struct ThreadToolTip {
  HWND tip = nullptr;
  HWND owner = nullptr;  // the window whose hit test found the tool
  INT_PTR hit = -1;
  TOOLINFO tool{};
};
// One tip window serves the windows of the thread, with at most one tool in it at a time. hit is
// -1 while there is no tool.
thread_local ThreadToolTip t_toolTip;

HWND ToolWindow(const TOOLINFO& ti) { return (ti.uFlags & TTF_IDISHWND) ? (HWND)ti.uId : ti.hwnd; }

void ForgetTool() {
  ThreadToolTip& tt = t_toolTip;
  // Removes the tool but keeps the tip window. tt.tool must still hold the hwnd and uId it was
  // added with, since the control finds the tool by them.
  if (tt.hit != -1 && ::IsWindow(tt.tip)) ::SendMessage(tt.tip, TTM_DELTOOL, 0, (LPARAM)&tt.tool);
  tt.owner = nullptr;
  tt.hit = -1;
  tt.tool = TOOLINFO{};
}

}  // namespace

BOOL CWnd::EnableToolTips(BOOL bEnable) {
  if (!bEnable) {
    // Only the window that owns the current tool removes it; another window just stops filtering.
    if (t_toolTip.owner == m_hWnd) ForgetTool();
    m_nFlags &= ~WF_TOOLTIPS;
    return TRUE;
  }
  ThreadToolTip& tt = t_toolTip;
  // The tip is owned by the top-level window found when it was made and is destroyed with it. The
  // next window that needs a tip then makes a new one, starting from an empty record.
  if (!::IsWindow(tt.tip)) {
    platform::RegisterControlClasses();
    tt = ThreadToolTip{};
    HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
    tt.tip = ::CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, top, nullptr, nullptr, nullptr);
    if (tt.tip == nullptr) return FALSE;
  }
  m_nFlags |= WF_TOOLTIPS;
  return TRUE;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  // Children are visited from the top of the Z order, so of two overlapping controls the upper one
  // is found. The control's id is the result, and -1 means no tool.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    int id = ::GetDlgCtrlID(child);
    if (!::IsWindowVisible(child) || id == 0 || (WORD)id == 0xFFFF) continue;  // labels without ids are no tools
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)&r, 2);
    if (!::PtInRect(&r, point)) continue;
    if (pTI != nullptr) {
      pTI->hwnd = m_hWnd;
      pTI->uId = (UINT_PTR)child;
      pTI->uFlags |= TTF_IDISHWND;
      pTI->lpszText = LPSTR_TEXTCALLBACK;
    }
    return id;
  }
  return -1;
}

void CWnd::FilterToolTipMessage(MSG* pMsg) {
  ThreadToolTip& tt = t_toolTip;
  const UINT message = pMsg->message;
  const bool mouse = message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE || message == WM_LBUTTONDOWN ||
                     message == WM_LBUTTONUP || message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ||
                     message == WM_MBUTTONDOWN || message == WM_MBUTTONUP || message == WM_NCLBUTTONDOWN;
  if (m_hWnd == nullptr) return;
  if (!::IsWindow(tt.tip) && !EnableToolTips(TRUE)) return;  // the tip went with its owner: a new one
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    CancelToolTips(TRUE);
    return;
  }
  if (!mouse) return;
  // Only the nearest window with tips enabled speaks for the message's window.
  for (HWND h = pMsg->hwnd; h != nullptr && h != m_hWnd; h = ::GetParent(h)) {
    CWnd* pWnd = CWnd::FromHandlePermanent(h);
    if (pWnd != nullptr && (pWnd->m_nFlags & WF_TOOLTIPS)) return;
    if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) return;  // not one of ours
  }
  CPoint point = pMsg->pt;
  ::ScreenToClient(m_hWnd, &point);
  TOOLINFO ti{};
  ti.cbSize = sizeof(ti);
  // The hit test works in client coordinates, so a move over the window's frame counts as no tool.
  INT_PTR hit = message == WM_NCMOUSEMOVE ? -1 : OnToolHitTest(point, &ti);
  // The tool is registered again only when it changes; removing and adding it on every mouse move
  // would keep resetting the tip.
  const bool same = hit == tt.hit && tt.owner == m_hWnd && ti.hwnd == tt.tool.hwnd && ti.uId == tt.tool.uId;
  if (!same) {
    ForgetTool();
    if (hit != -1) {
      if (ti.hwnd == nullptr) ti.hwnd = m_hWnd;
      // TTM_DELTOOL finds a tool by hwnd and uId, so a tool without an id gets the hit value: hit
      // 7 gives uId 7.
      if (!(ti.uFlags & TTF_IDISHWND) && ti.uId == 0) ti.uId = (UINT_PTR)hit;
      if (::SendMessage(tt.tip, TTM_ADDTOOL, 0, (LPARAM)&ti)) {
        tt.owner = m_hWnd;
        tt.hit = hit;
        tt.tool = ti;
        tt.tool.lpszText = nullptr;  // the tip keeps its own copy
      }
    }
  }
  // A hit test hands over a text it allocated with malloc; the tip copied what it needs.
  if (ti.lpszText != nullptr && ti.lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(ti.lpszText)) free(ti.lpszText);
  // The tip hit-tests by window and client point, so it is shown the move as its tool's window sees it.
  MSG relay = *pMsg;
  relay.hwnd = tt.hit != -1 ? ToolWindow(tt.tool) : m_hWnd;
  POINT at = pMsg->pt;
  ::ScreenToClient(relay.hwnd, &at);
  // Frame moves are relayed as client moves, because the tip handles just the client mouse
  // messages and would otherwise not notice that the pointer has left its tool.
  relay.message = message == WM_NCMOUSEMOVE ? WM_MOUSEMOVE : message;
  relay.lParam = MAKELPARAM(at.x, at.y);
  ::SendMessage(tt.tip, TTM_RELAYEVENT, 0, (LPARAM)&relay);
}

void PASCAL CWnd::CancelToolTips(BOOL) {
  if (::IsWindow(t_toolTip.tip)) ::SendMessage(t_toolTip.tip, TTM_POP, 0, 0);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendNotifyMessage(m_hWnd, message, wParam, lParam);
}
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  SendMessageToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

void CWnd::SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                    BOOL bOnlyPerm) {
  // The next sibling is read after the child has handled the message, so a handler must not
  // destroy its own window during the walk, or the remaining siblings are missed.
  for (HWND hWndChild = ::GetTopWindow(hWnd); hWndChild != nullptr; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
    if (bOnlyPerm) {
      // With bOnlyPerm the object is called directly. Windows without an object are passed over,
      // though their children are still visited when bDeep is set.
      if (CWnd* pWnd = FromHandlePermanent(hWndChild)) AfxCallWndProc(pWnd, pWnd->m_hWnd, message, wParam, lParam);
    } else {
      ::SendMessage(hWndChild, message, wParam, lParam);
    }
    if (bDeep && ::GetTopWindow(hWndChild) != nullptr)
      SendMessageToDescendants(hWndChild, message, wParam, lParam, bDeep, bOnlyPerm);
  }
}

// ---- modal loops

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void CWnd::EndModalLoop(int nResult) {
  // The result is stored before the flag is cleared. WM_NULL then wakes a loop that blocks in
  // GetMessage, which would otherwise notice the end only with the next message.
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    PostMessage(WM_NULL);
  }
}

int CWnd::RunModalLoop(DWORD dwFlags) {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  // MLF_SHOWONIDLE delays showing a hidden window until the queue is empty, so that it appears
  // already filled in.
  BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND hWndParent = ::GetParent(m_hWnd);
  m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
  MSG msg{};
  for (;;) {
    while (bIdle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (bShowIdle) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      // WM_ENTERIDLE goes to the parent once per idle round. WM_KICKIDLE takes the place of OnIdle
      // here, and its non-zero result asks for another idle call.
      if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent != nullptr && lIdleCount == 0)
        ::SendMessage(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)m_hWnd);
      if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++)) bIdle = FALSE;
    }
    do {
      // Checked before pumping, so a loop ended from an idle handler does not take another
      // message.
      if (!ContinueModal()) goto ExitModal;
      if (!AfxPumpMessage()) {
        // The pump has already removed WM_QUIT, so it is posted again for the outer loop; without
        // this the program would go on after the modal window.
        AfxPostQuitMessage(0);
        return -1;
      }
      const MSG& cur = AfxGetThreadState().m_msgCur;
      if (bShowIdle && (cur.message == 0x118 || cur.message == WM_SYSKEYDOWN)) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      // Checked again because the message just dispatched may have ended the loop.
      if (!ContinueModal()) goto ExitModal;
      if (AfxIsIdleMessage(&AfxGetThreadState().m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
ExitModal:
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

// ---- state and geometry

DWORD CWnd::GetStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_STYLE); }
DWORD CWnd::GetExStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_EXSTYLE); }

static BOOL ModifyStyleImpl(HWND hWnd, int nStyleOffset, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD dwStyle = (DWORD)::GetWindowLong(hWnd, nStyleOffset);
  // Bits are removed first and added second, so a bit named in both ends up set. For example
  // 0x50000000 without 0x10000000 and with 0x00800000 becomes 0x40800000.
  DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
  if (dwStyle == dwNewStyle) return FALSE;
  ::SetWindowLong(hWnd, nStyleOffset, (LONG)dwNewStyle);
  // Windows caches frame data, so a caller that changes a border style passes SWP_FRAMECHANGED
  // here to have the frame recalculated.
  if (nFlags != 0)
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleImpl(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleImpl(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

void CWnd::ClientToScreen(LPRECT lpRect) const { ::MapWindowPoints(m_hWnd, nullptr, (LPPOINT)lpRect, 2); }
void CWnd::ScreenToClient(LPRECT lpRect) const { ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)lpRect, 2); }

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  DWORD dwStyle = GetStyle();
  HWND hWndCenter = AfxHwndOf(pAlternateOwner);
  // A child is centred on its parent, and any other window on its owner, unless the caller names a
  // window.
  if (hWndCenter == nullptr) hWndCenter = (dwStyle & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  CRect rcDlg;
  GetWindowRect(&rcDlg);
  CRect rcArea, rcCenter;
  if (!(dwStyle & WS_CHILD)) {
    if (hWndCenter != nullptr) {
      DWORD dwAlt = (DWORD)::GetWindowLong(hWndCenter, GWL_STYLE);
      // A hidden or minimised window has no useful place on the screen, so the work area is used
      // instead.
      if (!(dwAlt & WS_VISIBLE) || (dwAlt & WS_MINIMIZE)) hWndCenter = nullptr;
    }
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcArea, 0);
    if (hWndCenter == nullptr) rcCenter = rcArea;
    else ::GetWindowRect(hWndCenter, &rcCenter);
  } else {
    // A child's position is relative to its parent's client area, so both rectangles are expressed
    // in it.
    HWND hWndParent = ::GetParent(m_hWnd);
    ::GetClientRect(hWndParent, &rcArea);
    ::GetClientRect(hWndCenter, &rcCenter);
    ::MapWindowPoints(hWndCenter, hWndParent, (POINT*)&rcCenter, 2);
  }
  // A width of 200 centred on an owner from 1700 to 2100 starts at 1800; with a work area ending
  // at 1920 it moves back to 1720. The left and top edges are corrected last, so a window larger
  // than the area keeps its upper left corner in view.
  int xLeft = (rcCenter.left + rcCenter.right) / 2 - rcDlg.Width() / 2;
  int yTop = (rcCenter.top + rcCenter.bottom) / 2 - rcDlg.Height() / 2;
  if (xLeft + rcDlg.Width() > rcArea.right) xLeft = rcArea.right - rcDlg.Width();
  if (xLeft < rcArea.left) xLeft = rcArea.left;
  if (yTop + rcDlg.Height() > rcArea.bottom) yTop = rcArea.bottom - rcDlg.Height();
  if (yTop < rcArea.top) yTop = rcArea.top;
  SetWindowPos(nullptr, xLeft, yTop, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- text and font

namespace {

BOOL IsComboOfStyle(HWND hWnd, DWORD dropStyle) {
  if (hWnd == nullptr) return FALSE;
  char name[16] = {};
  ::GetClassName(hWnd, name, sizeof name);
  // The low two style bits hold the combo box type. A class name cut to 15 letters cannot equal
  // the shorter ComboBox, so the small buffer is enough.
  return lstrcmpi(name, WC_COMBOBOX) == 0 && (::GetWindowLong(hWnd, GWL_STYLE) & 0x3) == dropStyle;
}

}  // namespace

void AfxCancelModes(HWND hWndRcvr) {
  HWND hCombo = ::GetFocus();
  // A message for the focused window itself must not close its list.
  if (hCombo == nullptr || hCombo == hWndRcvr) return;
  if (!IsComboOfStyle(hCombo, CBS_DROPDOWNLIST)) {
    // The focus may be the edit of a drop-down combo box.
    hCombo = ::GetParent(hCombo);
    if (hCombo == hWndRcvr || !IsComboOfStyle(hCombo, CBS_DROPDOWN)) return;
  }
  // The dropped list of a combo box is a child of the desktop and not of the combo box. A message
  // for such a window is left alone, or a click in the list would close it before it selects.
  if (hWndRcvr != nullptr && (::GetWindowLong(hWndRcvr, GWL_STYLE) & WS_CHILD) != 0 &&
      ::GetParent(hWndRcvr) == ::GetDesktopWindow())
    return;
  ::SendMessage(hCombo, CB_SHOWDROPDOWN, FALSE, 0);
}

void AfxSetWindowText(HWND hWndCtrl, LPCSTR lpszNew) {
  // Unchanged text is not set again, so controls do not flicker or notify.
  int nNewLen = (int)strlen(lpszNew);
  // A text of 256 or more bytes cannot match what fits here, so it is set whatever the old text
  // was.
  char szOld[256];
  if (nNewLen > (int)sizeof(szOld) || ::GetWindowText(hWndCtrl, szOld, (int)sizeof(szOld)) != nNewLen ||
      strcmp(szOld, lpszNew) != 0)
    ::SetWindowText(hWndCtrl, lpszNew);
}

void CWnd::SetWindowText(LPCSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }

void CWnd::GetWindowText(CString& rString) const {
  // The extra byte passed below is for the terminating null. ReleaseBuffer then measures the text
  // again, since the length call may report more than is copied.
  int nLen = ::GetWindowTextLength(m_hWnd);
  ::GetWindowText(m_hWnd, rString.GetBufferSetLength(nLen), nLen + 1);
  rString.ReleaseBuffer();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  SendMessage(WM_SETFONT, (WPARAM)AfxHandleOf(pFont), bRedraw);
}

CFont* CWnd::GetFont() const { return CFont::FromHandle((HFONT)SendMessage(WM_GETFONT)); }

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemText(m_hWnd, nID, lpszString); }
int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
  return ::GetDlgItemText(m_hWnd, nID, lpStr, nMaxCount);
}
int CWnd::GetDlgItemText(int nID, CString& rString) const {
  rString.Empty();
  HWND hWnd = ::GetDlgItem(m_hWnd, nID);
  if (hWnd == nullptr) return 0;
  int nLen = ::GetWindowTextLength(hWnd);
  ::GetWindowText(hWnd, rString.GetBufferSetLength(nLen), nLen + 1);
  rString.ReleaseBuffer();
  return rString.GetLength();
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
  for (int nID = nIDFirstButton; nID <= nIDLastButton; nID++)
    if (IsDlgButtonChecked(nID)) return nID;
  return 0;
}

// ---- relatives

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* pWndNewParent) { return FromHandle(::SetParent(m_hWnd, AfxHwndOf(pWndNewParent))); }

CWnd* CWnd::GetOwner() const {
  // Without an explicit owner the result of GetParent stands in, which for a popup is its Windows
  // owner.
  return m_hWndOwner != nullptr ? FromHandle(m_hWndOwner) : GetParent();
}

CWnd* CWnd::GetTopLevelParent() const {
  if (m_hWnd == nullptr) return nullptr;
  HWND hWndParent = m_hWnd;
  // Climbs only through child windows, so it stops at a popup or dialog; GetTopLevelOwner follows
  // the owners instead.
  for (HWND h; (h = (::GetWindowLong(hWndParent, GWL_STYLE) & WS_CHILD) ? ::GetParent(hWndParent) : nullptr) != nullptr;)
    hWndParent = h;
  return FromHandle(hWndParent);
}

CWnd* CWnd::GetParentOwner() const {
  HWND hWndParent = m_hWnd;
  HWND hWndT;
  while ((::GetWindowLong(hWndParent, GWL_STYLE) & WS_CHILD) && (hWndT = ::GetParent(hWndParent)) != nullptr)
    hWndParent = hWndT;
  return FromHandle(hWndParent);
}

CWnd* CWnd::GetTopLevelOwner() const {
  if (m_hWnd == nullptr) return nullptr;
  HWND hWndOwner = m_hWnd;
  HWND hWndT;
  while ((hWndT = ::GetWindow(hWndOwner, GW_OWNER)) != nullptr) hWndOwner = hWndT;
  return FromHandle(hWndOwner);
}

CFrameWnd* CWnd::GetParentFrame() const {
  if (m_hWnd == nullptr) return nullptr;
  // The search begins with the parent, so a frame does not find itself. GetParent returns the
  // owner of a popup, which lets a dialog reach the frame that owns it.
  CWnd* pParentWnd = GetParent();
  while (pParentWnd != nullptr) {
    if (pParentWnd->IsFrameWnd()) return (CFrameWnd*)pParentWnd;
    pParentWnd = pParentWnd->GetParent();
  }
  return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  if (m_hWnd == nullptr) return nullptr;
  CWnd* pFrameWnd = (CWnd*)this;
  // From the nearest frame the search goes up frame by frame until none is left, so a view inside
  // an MDI child frame ends at the main frame.
  if (!IsFrameWnd()) pFrameWnd = GetParentFrame();
  if (pFrameWnd != nullptr) {
    CWnd* pTemp;
    while ((pTemp = pFrameWnd->GetParentFrame()) != nullptr) pFrameWnd = pTemp;
  }
  return (CFrameWnd*)pFrameWnd;
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return FromHandle(::GetNextDlgTabItem(m_hWnd, AfxHwndOf(pWndCtl), bPrevious));
}
CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return FromHandle(::GetNextDlgGroupItem(m_hWnd, AfxHwndOf(pWndCtl), bPrevious));
}

// ---- painting

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
// Must be called on the window that supplied the DC. pDC may be a temporary wrapper, which idle
// clean-up deletes.
int CWnd::ReleaseDC(CDC* pDC) { return ::ReleaseDC(m_hWnd, AfxHdcOf(pDC)); }
CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint) { return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint)); }
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) { ::InvalidateRgn(m_hWnd, (HRGN)AfxHandleOf(pRgn), bErase); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
  return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? (HRGN)AfxHandleOf(prgnUpdate) : nullptr, flags);
}

// ---- misc

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

namespace {

// The window and bar code a scroll call on `nBar` reaches.
struct ScrollTarget {
  HWND hWnd;
  int nBar;
};

ScrollTarget TargetOf(const CWnd* pWnd, int nBar) {
  // A scroll bar control supplied by an overriding GetScrollBarCtrl is addressed with SB_CTL;
  // otherwise nBar names a standard bar of the window itself. The position, range and info methods
  // below share this, so overriding that one method redirects them together.
  if (CScrollBar* pBar = pWnd->GetScrollBarCtrl(nBar)) return {pBar->m_hWnd, SB_CTL};
  return {pWnd->m_hWnd, nBar};
}

}  // namespace

CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

int CWnd::GetScrollPos(int nBar) const {
  ScrollTarget t = TargetOf(this, nBar);
  return ::GetScrollPos(t.hWnd, t.nBar);
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
  ScrollTarget t = TargetOf(this, nBar);
  return ::SetScrollPos(t.hWnd, t.nBar, nPos, bRedraw);
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
  ScrollTarget t = TargetOf(this, nBar);
  ::GetScrollRange(t.hWnd, t.nBar, lpMinPos, lpMaxPos);
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  ScrollTarget t = TargetOf(this, nBar);
  ::SetScrollRange(t.hWnd, t.nBar, nMinPos, nMaxPos, bRedraw);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
  ScrollTarget t = TargetOf(this, nBar);
  return ::SetScrollInfo(t.hWnd, t.nBar, lpScrollInfo, bRedraw);
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
  // Size and mask are filled in here, so the caller's values in these two fields are overwritten.
  lpScrollInfo->cbSize = sizeof(*lpScrollInfo);
  lpScrollInfo->fMask = nMask;
  ScrollTarget t = TargetOf(this, nBar);
  return ::GetScrollInfo(t.hWnd, t.nBar, lpScrollInfo);
}

void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable) {
  if (nBar == SB_BOTH) {
    EnableScrollBarCtrl(SB_HORZ, bEnable);
    EnableScrollBarCtrl(SB_VERT, bEnable);
    return;
  }
  // A separate control is greyed, while a standard bar is shown or hidden.
  if (CScrollBar* pBar = GetScrollBarCtrl(nBar)) pBar->EnableWindow(bEnable);
  else ShowScrollBar((UINT)nBar, bEnable);
}

int CWnd::GetScrollLimit(int nBar) {
  int nMin = 0, nMax = 0;
  GetScrollRange(nBar, &nMin, &nMax);
  SCROLLINFO info{};
  // With a page size the highest reachable position lies below the maximum: range end 100 and page
  // 10 give 100 - 9 = 91.
  if (GetScrollInfo(nBar, &info, SIF_PAGE) && info.nPage > 1) nMax -= (int)info.nPage - 1;
  return nMax;
}

CPoint CWnd::GetCaretPos() {
  CPoint point;
  ::GetCaretPos(&point);
  return point;
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  if (lpszCaption == nullptr) lpszCaption = AfxGetAppName();
  return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  CCmdUI state;
  CWnd wndTemp;
  for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != nullptr;
       hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
    state.m_nID = (UINT)::GetDlgCtrlID(hWndChild);
    CWnd* pChild = FromHandlePermanent(hWndChild);
    if (pChild != nullptr) {
      state.m_pOther = pChild;
      if (pChild->SendChildNotifyLastMsg()) continue;  // the control updates itself
      pChild->OnUpdateCmdUI((CFrameWnd*)pTarget, bDisableIfNoHndler);
    } else {
      // Children without an object borrow this one wrapper in turn. Its handle is cleared at the
      // end, so the destructor finds nothing to do.
      wndTemp.m_hWnd = hWndChild;
      state.m_pOther = &wndTemp;
    }
    // Push buttons without their own handler go grey with no one to serve them.
    BOOL bAutoDisable = FALSE;
    UINT nCode = (UINT)::SendMessage(hWndChild, WM_GETDLGCODE, 0, 0);
    if (nCode & DLGC_BUTTON) {
      DWORD type = (DWORD)::GetWindowLong(hWndChild, GWL_STYLE) & BS_TYPEMASK;
      // Other button types, such as check boxes and radio buttons, are not greyed for want of a
      // handler.
      bAutoDisable = (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && bDisableIfNoHndler;
    }
    state.DoUpdate(pTarget, bAutoDisable);
  }
  wndTemp.m_hWnd = nullptr;
}

// Each record: WORD control, WORD message in 16-bit numbering, DWORD length, the data. A zero
// control ends the list. A dialog without such a resource has nothing to fill and succeeds.
BOOL CWnd::ExecuteDlgInit(LPCSTR lpszResourceName) {
  if (lpszResourceName == nullptr) return TRUE;
  HRSRC found = ::FindResource(nullptr, lpszResourceName, RT_DLGINIT);
  if (found == nullptr) return TRUE;
  const BYTE* data = (const BYTE*)::LockResource(::LoadResource(nullptr, found));
  const size_t size = ::SizeofResource(nullptr, found);
  if (data == nullptr) return FALSE;
  auto word = [data](size_t at) { return (WORD)(data[at] | data[at + 1] << 8); };
  size_t at = 0;
  // A control word must be left here, and the full 8-byte header below. For the bytes E9 03 03 04
  // 03 00 00 00 the control is 1001, the message 0x0403 and the length 3, so at goes from 0 to 8
  // and then to 11.
  while (at + 2 <= size && word(at) != 0) {
    if (at + 8 > size) return FALSE;
    const WORD control = word(at), message = word(at + 2);
    const DWORD length = (DWORD)word(at + 4) | (DWORD)word(at + 6) << 16;
    at += 8;
    if (length > size - at) return FALSE;  // a cut record adds nothing
    // The copy guarantees a terminating null, which the resource data need not have.
    std::string text((const char*)data + at, length);
    at += length;
    // The 16-bit numbers of the two add messages are replaced by the current ones; other numbers
    // are sent unchanged.
    UINT msg = message == 0x0401 ? LB_ADDSTRING : message == 0x0403 ? CB_ADDSTRING : message;
    LRESULT result = ::SendDlgItemMessage(m_hWnd, control, msg, 0, (LPARAM)text.c_str());
    if ((msg == LB_ADDSTRING || msg == CB_ADDSTRING) && result < 0) return FALSE;
  }
  return TRUE;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  AFX_THREAD_STATE& ts = AfxGetThreadState();
  // The previous value is kept and restored, so an exchange started within another one does not
  // end the outer lockout.
  HWND hWndOldLockout = ts.m_hLockoutNotifyWindow;
  ts.m_hLockoutNotifyWindow = m_hWnd;  // no notifications while the fields are exchanged
  BOOL bOK = FALSE;
  try {
    DoDataExchange(&dx);
    // Reached only when no field threw, so FALSE means that a field was refused and the fields
    // after it were not exchanged.
    bOK = TRUE;
  } catch (CUserException* e) {
    e->Delete();  // the failing field has shown its prompt and taken the focus
  }
  ts.m_hLockoutNotifyWindow = hWndOldLockout;
  return bOK;
}

// ---- window classes

BOOL AfxRegisterClass(WNDCLASS* lpWndClass) {
  WNDCLASS wndcls;
  // Makes registration repeatable: a class already known by this name counts as success, even if
  // its settings differ.
  if (::GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &wndcls)) return TRUE;
  return ::RegisterClass(lpWndClass) != 0;
}

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  // The returned name lies in this buffer and is overwritten by the next call on the same thread,
  // so it should be used or copied at once.
  thread_local char szName[96];
  HINSTANCE hInst = AfxGetInstanceHandle();
  // The name is built from the settings, so equal requests share one class: CS_DBLCLKS, which is
  // 8, without handles gives a name ending in :8.
  if (hCursor == nullptr && hbrBackground == nullptr && hIcon == nullptr)
    _snprintf(szName, sizeof(szName), "Afx:%p:%x", (void*)hInst, nClassStyle);
  else
    _snprintf(szName, sizeof(szName), "Afx:%p:%x:%p:%p:%p", (void*)hInst, nClassStyle, (void*)hCursor,
              (void*)hbrBackground, (void*)hIcon);
  WNDCLASS wndcls{};
  if (::GetClassInfo(hInst, szName, &wndcls)) return szName;
  wndcls.style = nClassStyle;
  // The class itself knows nothing of the objects; the creation hook puts AfxWndProc over this
  // procedure window by window.
  wndcls.lpfnWndProc = ::DefWindowProc;
  wndcls.hInstance = hInst;
  wndcls.hIcon = hIcon;
  wndcls.hCursor = hCursor;
  wndcls.hbrBackground = hbrBackground;
  wndcls.lpszClassName = szName;
  if (!AfxRegisterClass(&wndcls)) AfxThrowResourceException();
  return szName;
}

CWnd* AfxGetMainWnd() {
  CWinThread* pThread = AfxGetThread();
  // A thread without a main window of its own falls back to the application's, so its message
  // boxes still get an owner.
  if (pThread != nullptr && pThread->m_pMainWnd != nullptr) return pThread->m_pMainWnd;
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr ? pApp->m_pMainWnd : nullptr;
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) {
  CWnd* pMain = AfxGetMainWnd();
  return ::MessageBox(pMain ? pMain->m_hWnd : nullptr, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  const char* text = platform::FindString(nIDPrompt);
  // An id without a string shows an empty box instead of passing on a null pointer.
  return AfxMessageBox(text ? text : "", nType, nIDHelp);
}

static HINSTANCE g_hResource = nullptr;
HINSTANCE AfxGetInstanceHandle() { return ::GetModuleHandle(nullptr); }
// Until AfxSetResourceHandle is called, or after it is called with null, the program's own module
// is the source of resources.
HINSTANCE AfxGetResourceHandle() { return g_hResource ? g_hResource : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE hInstResource) { g_hResource = hInstResource; }
