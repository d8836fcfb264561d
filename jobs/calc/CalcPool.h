#pragma once
// Workers over all processors for the calculation jobs, made through the layer's threads. A run
// hands out the items 0 .. count-1 one at a time to whichever worker is free; the workers live as
// long as the pool, so a job starts no threads of its own.
#include <functional>
#include <vector>

#include "win32/Windows.h"

class CCalcPool {
 public:
  using Work = std::function<void(int worker, int item)>;

  // 0 workers: one per processor the process may use.
  explicit CCalcPool(int workers = 0);
  ~CCalcPool();
  CCalcPool(const CCalcPool&) = delete;
  CCalcPool& operator=(const CCalcPool&) = delete;

  // Starts a run and returns at once; a run must have ended (Wait) before the next begins.
  void Begin(int count, Work work);
  // No item is taken after this; the ones being worked on finish.
  void Cancel() { InterlockedExchange(&m_cancelled, 1); }
  // Until every worker has left the run.
  void Wait();
  int GetWorkerCount() const { return (int)m_threads.size(); }

 private:
  static DWORD WINAPI ThreadMain(LPVOID self);
  void WorkerLoop(int worker);

  std::vector<HANDLE> m_threads;
  std::vector<HANDLE> m_go;  // one auto-reset event per worker
  HANDLE m_idle = nullptr;   // manual reset: set when no worker is in a run
  Work m_work;
  LONG m_count = 0;
  volatile LONG m_next = 0;
  volatile LONG m_busy = 0;
  volatile LONG m_cancelled = 0;
  volatile LONG m_quit = 0;
};
