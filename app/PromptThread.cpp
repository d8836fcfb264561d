#include "app/PromptThread.h"

#include <mutex>

namespace {

// The UI thread writes the pending text and the prompt thread takes it: one lock guards both,
// and the thread pointer, which the thread object clears when it goes.
std::mutex g_promptLock;
CString g_pendingText;
COpenPromptThread* g_pPromptThread = nullptr;
// Posted to the prompt thread when a new notice waits.
const UINT kMsgNewPromptText = WM_APP + 0x1F5;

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
  PromptWindowLink& link = GetPromptWindowLink();
  if (!link.create) return FALSE;
  CWnd* prompt = nullptr;
  {
    // Made under the lock, so a text arriving meanwhile waits and then goes to the window.
    std::lock_guard<std::mutex> lock(g_promptLock);
    prompt = link.create(g_pendingText, &m_pPrompt);
    m_pPrompt = prompt;
    m_hPrompt = AfxHwndOf(prompt);
    g_pendingText.Empty();
  }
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
    {
      std::lock_guard<std::mutex> lock(g_promptLock);
      if (g_pendingText.IsEmpty() || !link.create) return TRUE;
      prompt = link.create(g_pendingText, &m_pPrompt);
      m_pPrompt = prompt;
      m_hPrompt = AfxHwndOf(prompt);
      g_pendingText.Empty();
    }
    if (prompt == nullptr) return TRUE;
    prompt->CenterWindow();
    m_pMainWnd = prompt;
    if (link.show) link.show(prompt);
    return TRUE;
  }
  const CString pending = TakePendingText();
  if (pending.IsEmpty()) return TRUE;
  if (link.readNotice) link.readNotice(prompt, pending);
  if (!::IsWindowVisible(AfxHwndOf(prompt)) && link.show) link.show(prompt);
  return TRUE;
}

void ShowPromptText(int, LPCSTR text) {
  std::lock_guard<std::mutex> lock(g_promptLock);
  g_pendingText = text ? text : "";
  if (!g_pPromptThread) {
    g_pPromptThread = (COpenPromptThread*)AfxBeginThread(RUNTIME_CLASS(COpenPromptThread), THREAD_PRIORITY_HIGHEST);
    return;
  }
  // The thread takes the newest text: a window still being made starts with it (the message then
  // finds nothing waiting), a made one reads it, and one the user closed is made again.
  ::PostThreadMessage(g_pPromptThread->m_nThreadID, kMsgNewPromptText, 0, 0);
}

CString GetPendingPromptText() {
  std::lock_guard<std::mutex> lock(g_promptLock);
  return g_pendingText;
}
