#pragma once
// The base of objects that may own one worker thread woken by an event. Stop wakes the worker,
// asks it to end and waits for it; the destructor stops it, so the worker never outlives its
// owner.
#include <atomic>

#include "mfc/Afx.h"

class CEvent;

class CEventThread {
 public:
  // The state the owner asks for and the worker reports.
  enum : int { STATE_STARTING = 1, STATE_RUNNING = 2, STATE_FINISHED = 4, STATE_FAILED = -1, STATE_STOP = 3 };

  CEventThread() = default;
  virtual ~CEventThread();
  CEventThread(const CEventThread&) = delete;
  CEventThread& operator=(const CEventThread&) = delete;

  // 0 when no thread runs; else wakes it, asks it to stop, waits for it to end and returns 1.
  virtual int Stop();
  // Starts the worker on `body`, which runs until it sees the wake event or the stop state;
  // `callerFlag` (may be null) is cleared when the worker is stopped. FALSE when it did not start.
  BOOL StartWorker(void (*body)(CEventThread*), int* callerFlag);

  // What the worker reads: the wake event (auto-reset) and the state.
  CEvent* GetWakeEvent() const { return m_pWake; }
  int GetState() const { return m_nState; }
  void SetState(int state) { m_nState = state; }
  BOOL IsRunning() const { return m_hThread != nullptr; }

 private:
  static DWORD WINAPI ThreadMain(LPVOID self);

  DWORD m_dwThreadId = 0;
  CEvent* m_pWake = nullptr;
  HANDLE m_hThread = nullptr;
  std::atomic<int> m_nState{0};
  int* m_pCallerFlag = nullptr;
  void (*m_pBody)(CEventThread*) = nullptr;
};
