#include "app/PromptThread.h"

#include <mutex>

namespace {

// The UI thread writes the pending text and the prompt thread takes it: one lock guards both,
// and the thread pointer, which the thread object clears when it goes.
std::mutex g_promptLock;
CString g_pendingText;
COpenPromptThread* g_pPromptThread = nullptr;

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
    g_pendingText.Empty();
  }
  if (!prompt) return FALSE;
  prompt->CenterWindow();
  ::Sleep(1000);
  m_pMainWnd = prompt;
  if (link.show) link.show(prompt);
  return TRUE;
}

void ShowPromptText(int, LPCSTR text) {
  COpenPromptThread* thread = nullptr;
  CWnd* prompt = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_promptLock);
    g_pendingText = text ? text : "";
    if (!g_pPromptThread) {
      g_pPromptThread = (COpenPromptThread*)AfxBeginThread(RUNTIME_CLASS(COpenPromptThread), THREAD_PRIORITY_HIGHEST);
      return;
    }
    thread = g_pPromptThread;
    prompt = thread->m_pPrompt;
    if (!prompt) return;  // the window is being made: it starts with the newest text
  }
  PromptWindowLink& link = GetPromptWindowLink();
  const CString pending = TakePendingText();
  if (link.readNotice) link.readNotice(prompt, pending);
  if (!::IsWindowVisible(AfxHwndOf(prompt)) && link.show) link.show(prompt);
}

CString GetPendingPromptText() {
  std::lock_guard<std::mutex> lock(g_promptLock);
  return g_pendingText;
}
