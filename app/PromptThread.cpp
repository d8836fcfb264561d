#include "app/PromptThread.h"

#include <mutex>

namespace {

// The UI thread writes the pending text and the prompt thread takes it: one lock guards both, the
// thread pointer (set by the thread itself once it runs, cleared when it goes) and the flag of a
// thread being started. The lock is never held across a call that may wait on another thread:
// making or telling the window sends messages to the UI thread's windows, which may be waiting
// for this very lock.
std::mutex g_promptLock;
CString g_pendingText;
COpenPromptThread* g_pPromptThread = nullptr;
bool g_promptThreadStarting = false;
// Until the first notice of this start has been shown.
bool g_firstNoticeOfStart = true;
// Posted to the prompt thread when a new notice waits.
const UINT kMsgNewPromptText = WM_APP + 0x1F5;

bool TakeFirstNoticeOfStart() {
  std::lock_guard<std::mutex> lock(g_promptLock);
  const bool first = g_firstNoticeOfStart;
  g_firstNoticeOfStart = false;
  return first;
}

CString TakePendingText() {
  std::lock_guard<std::mutex> lock(g_promptLock);
  CString text = g_pendingText;
  g_pendingText.Empty();
  return text;
}

}  // namespace

PromptWindowLink& GetPromptWindowLink() {
  static PromptWindowLink link;
  return link;
}

IMPLEMENT_DYNCREATE(COpenPromptThread, CWinThread)

COpenPromptThread::COpenPromptThread() = default;

COpenPromptThread::~COpenPromptThread() {
  std::lock_guard<std::mutex> lock(g_promptLock);
  if (g_pPromptThread == this) g_pPromptThread = nullptr;
}

BOOL COpenPromptThread::InitInstance() {
  // The queue exists before the thread is known, so no notice posted to it is lost.
  MSG msg;
  ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  CString first;
  {
    // From here on a new notice is posted to this thread; the newest one so far is taken now.
    std::lock_guard<std::mutex> lock(g_promptLock);
    g_pPromptThread = this;
    g_promptThreadStarting = false;
    g_firstNoticeOfStart = false;
    first = g_pendingText;
    g_pendingText.Empty();
  }
  PromptWindowLink& link = GetPromptWindowLink();
  if (!link.create) return FALSE;
  CWnd* prompt = link.create(first, &m_pPrompt);
  m_pPrompt = prompt;
  m_hPrompt = AfxHwndOf(prompt);
  if (!prompt) return FALSE;
  prompt->CenterWindow();
  m_pMainWnd = prompt;
  // The second's wait runs on the thread's own timer, not in a sleep: the thread answers its
  // window meanwhile, and the wait is measured on the program's clock without moving it.
  m_nShowTimer = ::SetTimer(nullptr, 0, 1000, nullptr);
  if (m_nShowTimer == 0 && link.show) link.show(prompt);
  return TRUE;
}

BOOL COpenPromptThread::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->hwnd == nullptr && pMsg->message == WM_TIMER && m_nShowTimer != 0 && pMsg->wParam == m_nShowTimer) {
    ::KillTimer(nullptr, m_nShowTimer);
    m_nShowTimer = 0;
    PromptWindowLink& link = GetPromptWindowLink();
    CWnd* prompt = ::IsWindow(m_hPrompt) ? CWnd::FromHandlePermanent(m_hPrompt) : nullptr;
    if (prompt && !::IsWindowVisible(m_hPrompt) && link.show) link.show(prompt);
    return TRUE;
  }
  if (pMsg->hwnd != nullptr || pMsg->message != kMsgNewPromptText) return CWinThread::PreTranslateMessage(pMsg);
  // The window belongs to this thread: it cannot go away while the text is handed over.
  CWnd* prompt = ::IsWindow(m_hPrompt) ? CWnd::FromHandlePermanent(m_hPrompt) : nullptr;
  PromptWindowLink& link = GetPromptWindowLink();
  if (prompt == nullptr) {
    // The user closed the last notice: this one gets a window of its own.
    const CString pending = TakePendingText();
    if (pending.IsEmpty() || !link.create) return TRUE;
    prompt = link.create(pending, &m_pPrompt);
    m_pPrompt = prompt;
    m_hPrompt = AfxHwndOf(prompt);
    if (prompt == nullptr) return TRUE;
    prompt->CenterWindow();
    m_pMainWnd = prompt;
    if (!WaitBeforeShowing() && link.show) link.show(prompt);
    return TRUE;
  }
  const CString pending = TakePendingText();
  if (pending.IsEmpty()) return TRUE;
  if (link.readNotice) link.readNotice(prompt, pending);
  if (!::IsWindowVisible(AfxHwndOf(prompt)) && !WaitBeforeShowing() && link.show) link.show(prompt);
  return TRUE;
}

bool COpenPromptThread::WaitBeforeShowing() {
  if (!TakeFirstNoticeOfStart() || m_nShowTimer != 0) return m_nShowTimer != 0;
  m_nShowTimer = ::SetTimer(nullptr, 0, 1000, nullptr);
  return m_nShowTimer != 0;
}

void ResetPromptForStart() {
  std::lock_guard<std::mutex> lock(g_promptLock);
  g_firstNoticeOfStart = true;
}

void ShowPromptText(int, LPCSTR text) {
  DWORD thread = 0;
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(g_promptLock);
    g_pendingText = text ? text : "";
    if (g_pPromptThread) thread = g_pPromptThread->m_nThreadID;
    else if (!g_promptThreadStarting) start = g_promptThreadStarting = true;
    // A thread being started takes the newest text when it runs.
  }
  if (start) {
    if (!AfxBeginThread(RUNTIME_CLASS(COpenPromptThread), THREAD_PRIORITY_HIGHEST)) {
      std::lock_guard<std::mutex> lock(g_promptLock);
      g_promptThreadStarting = false;
    }
    return;
  }
  // The thread takes the newest text: a made window reads it, and one the user closed is made
  // again.
  if (thread) ::PostThreadMessage(thread, kMsgNewPromptText, 0, 0);
}

CString GetPendingPromptText() {
  std::lock_guard<std::mutex> lock(g_promptLock);
  return g_pendingText;
}
