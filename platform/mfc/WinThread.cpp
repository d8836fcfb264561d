/*
 * Runs threads that are represented by objects and pumps their messages. StartThread creates a
 * suspended thread whose ThreadEntry records the object in t_currentThread, runs either the thread
 * procedure or InitInstance and Run, and leaves through AfxEndThread, which may delete the object.
 * Run calls OnIdle while the queue is empty and PumpMessage otherwise. Run, PumpMessage and
 * ExitInstance share the thread state's m_msgCur, so the last message pumped decides whether idle
 * work starts again and what the exit code is. Messages without a window go to the thread's own
 * message map; others pass PreTranslateMessage before dispatch.
 */
#include "mfc/WinThread.h"

#include <vector>

#include "mfc/ControlBar.h"
#include "mfc/ThreadState.h"
#include "mfc/WinApp.h"
#include "mfc/Wnd.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"
#include "mfc/ImageList.h"
#include "mfc/Menu.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

namespace {

thread_local CWinThread* t_currentThread = nullptr;

DWORD WINAPI ThreadEntry(LPVOID p) {
  CWinThread* thread = static_cast<CWinThread*>(p);
  t_currentThread = thread;
  int result;
  if (thread->m_pfnThreadProc)
    result = (int)thread->m_pfnThreadProc(thread->m_pThreadParams);
  else if (!thread->InitInstance())
    result = thread->ExitInstance();
  else
    result = thread->Run();
  AfxEndThread((UINT)result);
}

}  // namespace

CWinThread::CWinThread() : CWinThread(nullptr, nullptr) {}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pMainWnd(nullptr), m_pActiveWnd(nullptr), m_msgCur{}, m_hThread(NULL), m_nThreadID(0),
      m_bAutoDelete(TRUE), m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
  if (m_hThread != NULL) ::CloseHandle(m_hThread);
  if (t_currentThread == this) t_currentThread = nullptr;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  // Always born suspended: an auto-deleting object could otherwise be gone before its fields
  // are written.
  DWORD id = 0;
  HANDLE h = ::CreateThread(lpSecurityAttrs, nStackSize, ThreadEntry, this, dwCreateFlags | CREATE_SUSPENDED, &id);
  if (!h) return FALSE;
  m_hThread = h;
  m_nThreadID = id;
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(h);
  return TRUE;
}

void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

namespace {

CWinThread* StartThread(CWinThread* thread, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                        LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    // Frees the object made by AfxBeginThread when its thread could not be created, provided
    // m_bAutoDelete is still set.
    thread->Delete();
    return NULL;
  }
  // The priority is set while the thread is suspended, so it applies from the first instruction.
  // Once resumed, an auto-deleting thread may end at any time, so the returned pointer can be
  // relied on only if the thread was started suspended and m_bAutoDelete was cleared before it was
  // resumed.
  thread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) thread->ResumeThread();
  return thread;
}

}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  return StartThread(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  CObject* object = pThreadClass ? pThreadClass->CreateObject() : nullptr;
  if (!object || !object->IsKindOf(RUNTIME_CLASS(CWinThread))) {
    // CreateObject may build an object of an unrelated class; it is deleted here since no one else
    // holds it.
    delete object;
    return NULL;
  }
  return StartThread(static_cast<CWinThread*>(object), nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

void AfxEndThread(UINT nExitCode, BOOL bDelete) {
  CWinThread* thread = t_currentThread;
  // Cleared before Delete, so code run by the destructor no longer gets the dying object from
  // t_currentThread.
  t_currentThread = nullptr;
  if (thread && bDelete) thread->Delete();
  ::ExitThread(nExitCode);
}

CWinThread* AfxGetThread() {
  if (t_currentThread != nullptr) return t_currentThread;
  // The thread that built the application object runs the application's loop.
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr && pApp->m_nThreadID == ::GetCurrentThreadId() ? pApp : nullptr;
}

// ---- the message pump

int CWinThread::ExitInstance() {
  // After WM_QUIT, wParam holds the code given to PostQuitMessage.
  return m_pfnThreadProc == nullptr ? (int)AfxGetThreadState().m_msgCur.wParam : 0;
}

CWnd* CWinThread::GetMainWnd() {
  if (m_pActiveWnd != nullptr) return m_pActiveWnd;
  return m_pMainWnd;
}

int CWinThread::Run() {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  MSG& msgCur = AfxGetThreadState().m_msgCur;
  for (;;) {
    // PM_NOREMOVE only looks, so the message stays for PumpMessage. With the base OnIdle, an empty
    // queue leads to OnIdle(0), which returns TRUE, then OnIdle(1), which returns FALSE; after
    // that GetMessage blocks until a message arrives.
    while (bIdle && !::PeekMessage(&msgCur, NULL, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(lIdleCount++)) bIdle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessage(&msgCur, NULL, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::PumpMessage() {
  AFX_THREAD_STATE& ts = AfxGetThreadState();
  if (!::GetMessage(&ts.m_msgCur, NULL, 0, 0)) return FALSE;
  m_msgCur = ts.m_msgCur;
  if (ts.m_msgCur.hwnd == NULL && DispatchThreadMessageEx(&ts.m_msgCur)) return TRUE;
  if (ts.m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&ts.m_msgCur)) {
    ::TranslateMessage(&ts.m_msgCur);
    ::DispatchMessage(&ts.m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg) {
  // Below WM_USER only WM_TIMER is looked up, as a timer set without a window arrives as a thread
  // message.
  if (pMsg->message < WM_USER && pMsg->message != WM_TIMER) return FALSE;
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr;
       pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
      // Entries for registered messages carry 0xC000 and keep in nSig the address of the variable
      // holding the real number, because RegisterWindowMessage assigns it at run time. Other
      // entries must match the number and have the signature of the call below.
      bool hit = e->nMessage == 0xC000 ? (pMsg->message >= 0xC000 && *(const UINT*)e->nSig == pMsg->message)
                                        : (e->nMessage == pMsg->message && e->nSig == AfxSig_vww);
      if (!hit) continue;
      auto pfn = reinterpret_cast<void (CWinThread::*)(WPARAM, LPARAM)>(e->pfn);
      (this->*pfn)(pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->hwnd == NULL && DispatchThreadMessageEx(pMsg)) return TRUE;
  return AfxPreTranslateMessage(pMsg);
}

BOOL AfxPreTranslateMessage(MSG* pMsg) {
  // From the target window up to the top-level window, each may take the message.
  HWND hWndStop = NULL;
  for (HWND hWnd = pMsg->hwnd; hWnd != NULL; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    // The walk ends at the first window that is not a child: GetParent of a popup returns its
    // owner, which should not filter the popup's messages.
    if (!(::GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD)) break;
    if (hWnd == hWndStop) break;
  }
  return FALSE;
}

BOOL CWinThread::ProcessMessageFilter(int, LPMSG lpMsg) { return PreTranslateMessage(lpMsg); }

BOOL CWinThread::IsIdleMessage(MSG* pMsg) { return AfxIsIdleMessage(pMsg); }

BOOL AfxIsIdleMessage(MSG* pMsg) {
  static thread_local POINT ptLast{-1, -1};
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    // Windows can deliver a mouse move without any movement, for example when windows change under
    // the pointer. Counting it as activity would restart idle work for nothing.
    if (pMsg->pt.x == ptLast.x && pMsg->pt.y == ptLast.y) return FALSE;
    ptLast = pMsg->pt;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    // Frames and their bars update their command states while the user reads.
    CWnd* pMainWnd = m_pMainWnd;
    if (pMainWnd != nullptr && pMainWnd->m_hWnd != NULL && pMainWnd->IsWindowVisible()) {
      AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, (WPARAM)TRUE, 0);
      AfxSendIdleUpdateToBars(pMainWnd->m_hWnd, TRUE);
    }
    // Other top-level frames of the thread (a second main frame, a floating bar's frame) too.
    std::vector<HWND> tops;
    ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND h, LPARAM p) {
      ((std::vector<HWND>*)p)->push_back(h);
      return TRUE;
    }, (LPARAM)&tops);
    // The handles are collected first, since the handlers may create or destroy windows during the
    // walk. A frame destroyed meanwhile is no longer in the permanent map and is skipped.
    for (HWND hTop : tops) {
      CWnd* pFrame = CWnd::FromHandlePermanent(hTop);
      if (pFrame == nullptr || pFrame == pMainWnd || !pFrame->IsFrameWnd() || !::IsWindowVisible(hTop)) continue;
      AfxCallWndProc(pFrame, hTop, WM_IDLEUPDATECMDUI, (WPARAM)TRUE, 0);
      AfxSendIdleUpdateToBars(hTop, TRUE);
    }
  } else if (lCount >= 0) {
    // Temporary wrappers handed out by FromHandle last until the thread is idle.
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CMenu::DeleteTempMap();
    CImageList::DeleteTempMap();
  }
  // TRUE for counts up to 0 asks Run for a second call, the one that clears the temporary
  // wrappers.
  return lCount < 1;
}

BOOL AfxPumpMessage() {
  if (CWinThread* pThread = AfxGetThread()) return pThread->PumpMessage();
  // A thread without a CWinThread gets the same steps, except for the thread's message map.
  AFX_THREAD_STATE& ts = AfxGetThreadState();
  if (!::GetMessage(&ts.m_msgCur, NULL, 0, 0)) return FALSE;
  if (ts.m_msgCur.message != WM_KICKIDLE && !AfxPreTranslateMessage(&ts.m_msgCur)) {
    ::TranslateMessage(&ts.m_msgCur);
    ::DispatchMessage(&ts.m_msgCur);
  }
  return TRUE;
}

void AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }
