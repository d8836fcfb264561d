/*
 * Runs one worker thread whose owner and body talk through an atomic state and a wake event.
 * StartWorker creates both before the thread, and Stop frees the event only after the thread has
 * ended.
 */
#include "download/EventThread.h"

#include "mfc/Sync.h"

CEventThread::~CEventThread() { CEventThread::Stop(); }

DWORD WINAPI CEventThread::ThreadMain(LPVOID self) {
  auto* owner = static_cast<CEventThread*>(self);
  // A stop asked before the worker got going stands: the body then returns at once.
  int starting = STATE_STARTING;
  owner->m_nState.compare_exchange_strong(starting, STATE_RUNNING);
  owner->m_pBody(owner);
  // Only RUNNING becomes FINISHED, so a stop requested meanwhile is not overwritten.
  int running = STATE_RUNNING;
  owner->m_nState.compare_exchange_strong(running, STATE_FINISHED);
  return 0;
}

BOOL CEventThread::StartWorker(void (*body)(CEventThread*), int* callerFlag) {
  // A finished worker keeps its handle, so Stop must be called before another start.
  if (m_hThread || !body) return FALSE;
  m_pBody = body;
  m_pCallerFlag = callerFlag;
  m_pWake = new CEvent(FALSE, FALSE);
  m_dwThreadId = (DWORD)-1;
  m_nState = STATE_STARTING;
  m_hThread = ::CreateThread(nullptr, 0, &CEventThread::ThreadMain, this, 0, &m_dwThreadId);
  if (!m_hThread) {
    m_nState = STATE_FAILED;
    delete m_pWake;
    m_pWake = nullptr;
    return FALSE;
  }
  return TRUE;
}

int CEventThread::Stop() {
  if (!m_hThread) return 0;
  if (m_pCallerFlag) *m_pCallerFlag = 0;
  m_pCallerFlag = nullptr;
  // Set before the event, so the woken worker already sees the stop.
  m_nState = STATE_STOP;
  if (m_pWake) m_pWake->SetEvent();
  ::WaitForSingleObject(m_hThread, INFINITE);
  ::CloseHandle(m_hThread);
  m_hThread = nullptr;
  delete m_pWake;
  m_pWake = nullptr;
  return 1;
}
