/*
 * Workers sleep on their own events until Begin resets the counters and wakes them; each then
 * draws item numbers from one shared counter until the items run out or the run is cancelled. The
 * last worker to leave sets the idle event, on which Wait and the destructor block. With no
 * threads, Begin itself runs the items before it returns.
 */
#include "jobs/calc/CalcPool.h"

#include <algorithm>

#include "win32/SystemInfo.h"

namespace {

struct Start {
  CCalcPool* pool;
  int worker;
};

}  // namespace

CCalcPool::CCalcPool(int workers) {
  if (workers <= 0) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    workers = (int)info.dwNumberOfProcessors;
  }
  workers = std::max(1, std::min(workers, 256));
  // Created signalled, so Wait returns at once on a pool that has had no run.
  m_idle = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  for (int i = 0; i < workers; ++i) {
    HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (go == nullptr) break;
    m_go.push_back(go);
  }
  for (size_t i = 0; i < m_go.size(); ++i) {
    // The thread copies this block and frees it; only when no thread was made is it freed here.
    auto* start = new Start{this, (int)i};
    HANDLE thread = CreateThread(nullptr, 0, ThreadMain, start, 0, nullptr);
    if (thread == nullptr) {
      delete start;
      break;
    }
    m_threads.push_back(thread);
  }
  // A pool whose threads could not be made works on the caller's thread (Begin runs the items).
}

CCalcPool::~CCalcPool() {
  Wait();
  InterlockedExchange(&m_quit, 1);
  for (size_t i = 0; i < m_threads.size(); ++i) SetEvent(m_go[i]);
  for (HANDLE thread : m_threads) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  for (HANDLE go : m_go) CloseHandle(go);
  if (m_idle) CloseHandle(m_idle);
}

DWORD WINAPI CCalcPool::ThreadMain(LPVOID param) {
  const Start start = *static_cast<Start*>(param);
  delete static_cast<Start*>(param);
  start.pool->WorkerLoop(start.worker);
  return 0;
}

void CCalcPool::WorkerLoop(int worker) {
  for (;;) {
    WaitForSingleObject(m_go[worker], INFINITE);
    if (m_quit) return;
    for (;;) {
      if (m_cancelled) break;
      // InterlockedIncrement returns the new value, hence the minus 1: with a count of 3 the draws
      // are 0, 1, 2, and a draw of 3 or more ends the loop.
      const LONG item = InterlockedIncrement(&m_next) - 1;
      if (item >= m_count) break;
      m_work(worker, (int)item);
    }
    if (InterlockedDecrement(&m_busy) == 0) SetEvent(m_idle);
  }
}

void CCalcPool::Begin(int count, Work work) {
  m_work = std::move(work);
  m_count = count;
  InterlockedExchange(&m_next, 0);
  InterlockedExchange(&m_cancelled, 0);
  if (m_threads.empty()) {
    for (int i = 0; i < count && !m_cancelled; ++i) m_work(0, i);
    return;
  }
  // The idle event and m_busy must be ready before the first worker wakes: one that finished early
  // would otherwise count down a stale m_busy, or its idle signal would be wiped out by the reset.
  ResetEvent(m_idle);
  InterlockedExchange(&m_busy, (LONG)m_threads.size());
  for (size_t i = 0; i < m_threads.size(); ++i) SetEvent(m_go[i]);
}

void CCalcPool::Wait() {
  if (!m_threads.empty()) WaitForSingleObject(m_idle, INFINITE);
}
