/*
 * Runs Win32 threads as detached std::threads, each paired with a ThreadObject that its handle
 * refers to. CreateThread registers the object and starts RunThread, which fills the
 * thread-locals, waits out a suspended start, calls the start routine and publishes the exit code.
 * Suspend count, priority, exit code and finished flag are guarded by WaitLock once the thread
 * exists. Threads that CreateThread did not start have no object, so calls on the pseudo handle
 * fall back to thread-local values or fixed answers.
 */
#include "win32/Synch.h"

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

#include "win32/Clock.h"
#include "win32/ErrorApi.h"
#include "win32/Waitable.h"

using platform::WaitContext;
using platform::WaitLock;

namespace {

// Ids go up in steps of 4 from 0x1000: 0x1000, 0x1004, 0x1008. Zero stays free to mean "no id yet"
// in t_currentThreadId.
std::atomic<DWORD> g_nextThreadId{0x1000};
thread_local DWORD t_currentThreadId = 0;
thread_local int t_priority = THREAD_PRIORITY_NORMAL;  // of threads the layer did not start

DWORD NewThreadId() { return g_nextThreadId.fetch_add(4); }

HANDLE const kCurrentThread = (HANDLE)(LONG_PTR)-2;

class ThreadObject final : public platform::Waitable {
public:
  bool IsSignaled(const WaitContext&) const override { return m_finished; }
  DWORD m_id = 0;
  int m_priority = THREAD_PRIORITY_NORMAL;
  // RunThread tests this only before it calls the start routine.
  DWORD m_suspendCount = 0;
  bool m_finished = false;
  DWORD m_exitCode = STILL_ACTIVE;
};

// Weak, so the thread-local does not own the object; the reference RunThread holds keeps lock()
// working while the start routine runs.
thread_local std::weak_ptr<ThreadObject> t_self;

// A thread handle or the pseudo handle of the calling thread.
std::shared_ptr<ThreadObject> LookupThread(HANDLE h) {
  std::shared_ptr<ThreadObject> thread =
      h == kCurrentThread ? t_self.lock() : platform::LookupHandleAs<ThreadObject>(h);
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

// --- threads -----------------------------------------------------------------------------------

struct ThreadExitUnwind {
  DWORD code;
};

// self is taken by value so that the thread owns a reference: closing the handle early does not
// destroy the object it still writes to.
void RunThread(std::shared_ptr<ThreadObject> self, LPTHREAD_START_ROUTINE start, LPVOID param) {
  t_currentThreadId = self->m_id;
  t_self = self;
  {
    // A thread created suspended waits here until ResumeThread brings its count to 0.
    std::unique_lock lock(WaitLock());
    while (self->m_suspendCount > 0) platform::WaitCondition().wait(lock);
  }
  DWORD code;
  try {
    code = start(param);
  } catch (const ThreadExitUnwind& exit) {
    code = exit.code;
  }
  // Comes before m_finished is set, so a waiter on this thread cannot see it finished until this
  // call has returned.
  platform::AbandonHeldMutexes();
  std::lock_guard lock(WaitLock());
  // Stored under the same lock as m_finished, so whoever sees the thread finished also reads its
  // final code.
  self->m_exitCode = code;
  self->m_finished = true;
  platform::NotifyWaiters();
}
}  // namespace

namespace platform {

std::shared_ptr<Waitable> CurrentThreadObject() { return t_self.lock(); }

}  // namespace platform

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto self = std::make_shared<ThreadObject>();
  self->m_id = NewThreadId();
  self->m_suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
  HANDLE handle = platform::RegisterHandle(self);
  try {
    // Nobody joins the thread; its end is seen through the ThreadObject alone.
    std::thread(RunThread, self, lpStartAddress, lpParameter).detach();
  } catch (const std::system_error&) {
    // Closed before the error is set, so nothing the close does to the last error can hide the
    // reason.
    CloseHandle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (lpThreadId) *lpThreadId = self->m_id;
  SetLastError(ERROR_SUCCESS);
  return handle;
}

namespace {
struct CrtStart {
  unsigned(__stdcall* start)(void*);
  void* arg;
};
DWORD WINAPI RunCrtThread(LPVOID p) {
  // Copied and freed before the call, because ExitThread leaves s.start by an exception and a
  // later delete would be skipped.
  CrtStart s = *static_cast<CrtStart*>(p);
  delete static_cast<CrtStart*>(p);
  return s.start(s.arg);
}
}  // namespace

uintptr_t _beginthreadex(void*, unsigned stack_size, unsigned(__stdcall* start_address)(void*), void* arglist,
                         unsigned initflag, unsigned* thrdaddr) {
  if (!start_address) return 0;
  auto* start = new CrtStart{start_address, arglist};
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, stack_size, RunCrtThread, start, initflag, &id);
  if (!h) {
    // A null handle means no thread took over the block, so it is still owned here.
    delete start;
    return 0;
  }
  if (thrdaddr) *thrdaddr = id;
  return (uintptr_t)h;
}

void _endthreadex(unsigned retval) { ExitThread(retval); }

// Unwinds to the layer's thread entry, running the destructors on the way.
void ExitThread(DWORD dwExitCode) { throw ThreadExitUnwind{dwExitCode}; }

DWORD GetCurrentThreadId() {
  // Reached with 0 only on threads RunThread did not set up; they get an id at their first call
  // and keep it.
  if (t_currentThreadId == 0) t_currentThreadId = NewThreadId();
  return t_currentThreadId;
}

HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  if (!lpExitCode) return FALSE;
  // The caller is plainly still running, so a missing object is no error here.
  if (hThread == kCurrentThread && !t_self.lock()) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto t = LookupThread(hThread);
  if (!t) return FALSE;
  std::lock_guard lock(WaitLock());
  *lpExitCode = t->m_exitCode;
  return TRUE;
}

DWORD SuspendThread(HANDLE hThread) {
  auto t = LookupThread(hThread);
  if (!t) return (DWORD)-1;
  std::lock_guard lock(WaitLock());
  return t->m_suspendCount++;
}

DWORD ResumeThread(HANDLE hThread) {
  auto t = LookupThread(hThread);
  if (!t) return (DWORD)-1;
  std::lock_guard lock(WaitLock());
  DWORD before = t->m_suspendCount;
  // With a count of 2, the first call returns 2 and wakes nobody; the second returns 1, reaches 0
  // and releases RunThread. At 0 the count stays put, since decrementing would wrap the unsigned
  // value.
  if (before > 0 && --t->m_suspendCount == 0) platform::NotifyWaiters();
  return before;
}

BOOL TerminateThread(HANDLE hThread, DWORD) {
  // A bad handle keeps the ERROR_INVALID_HANDLE that LookupThread has set.
  if (LookupThread(hThread)) SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
  if (hThread == kCurrentThread && !t_self.lock()) {
    t_priority = nPriority;
    return TRUE;
  }
  auto t = LookupThread(hThread);
  if (!t) return FALSE;
  std::lock_guard lock(WaitLock());
  // Only recorded for GetThreadPriority to return; the system scheduler is not told.
  t->m_priority = nPriority;
  return TRUE;
}

int GetThreadPriority(HANDLE hThread) {
  if (hThread == kCurrentThread && !t_self.lock()) return t_priority;
  auto t = LookupThread(hThread);
  if (!t) return THREAD_PRIORITY_ERROR_RETURN;
  std::lock_guard lock(WaitLock());
  return t->m_priority;
}

void Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0)
    std::this_thread::yield();
  else
    platform::CurrentClock().SleepMs(dwMilliseconds);
}

DWORD SleepEx(DWORD dwMilliseconds, BOOL) {
  Sleep(dwMilliseconds);
  return 0;
}
