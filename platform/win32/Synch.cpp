#include "win32/Synch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "win32/Clock.h"
#include "win32/ErrorApi.h"
#include "win32/Waitable.h"

namespace platform {
namespace {

std::condition_variable& WaitCondition() {
  static auto* cv = new std::condition_variable;  // outlives static destructors that still signal
  return *cv;
}

uint64_t g_pulseTicket = 0;  // guarded by WaitLock()

}  // namespace

std::mutex& WaitLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void NotifyWaiters() { WaitCondition().notify_all(); }

}  // namespace platform

using platform::WaitContext;
using platform::WaitLock;

namespace {

std::atomic<DWORD> g_nextThreadId{0x1000};
thread_local DWORD t_threadId = 0;
thread_local int t_priority = THREAD_PRIORITY_NORMAL;  // of threads the layer did not start

DWORD NewThreadId() { return g_nextThreadId.fetch_add(4); }

HANDLE const kCurrentThread = (HANDLE)(LONG_PTR)-2;

// --- objects -----------------------------------------------------------------------------------

class EventObject final : public platform::Waitable {
public:
  EventObject(bool manual, bool signaled) : m_manual(manual), m_signaled(signaled) {}
  bool IsSignaled(const WaitContext& w) const override {
    return m_signaled || (m_pulse > w.pulseTicket && !(m_pulseTaken && !m_manual));
  }
  bool Acquire(const WaitContext&) override {
    if (m_signaled) {
      if (!m_manual) m_signaled = false;
    } else {
      m_pulseTaken = true;
    }
    return false;
  }
  bool m_manual;
  bool m_signaled;
  uint64_t m_pulse = 0;  // ticket of the last pulse
  bool m_pulseTaken = false;
};

class MutexObject final : public platform::Waitable, public std::enable_shared_from_this<MutexObject> {
public:
  bool IsSignaled(const WaitContext& w) const override { return m_owner == 0 || m_owner == w.threadId; }
  bool Acquire(const WaitContext& w) override;
  void Abandon() {
    m_owner = 0;
    m_count = 0;
    m_abandoned = true;
  }
  DWORD m_owner = 0;
  LONG m_count = 0;
  bool m_abandoned = false;
};

class SemaphoreObject final : public platform::Waitable {
public:
  SemaphoreObject(LONG count, LONG maximum) : m_count(count), m_max(maximum) {}
  bool IsSignaled(const WaitContext&) const override { return m_count > 0; }
  bool Acquire(const WaitContext&) override {
    --m_count;
    return false;
  }
  LONG m_count;
  LONG m_max;
};

class ThreadObject final : public platform::Waitable {
public:
  bool IsSignaled(const WaitContext&) const override { return m_finished; }
  DWORD m_id = 0;
  int m_priority = THREAD_PRIORITY_NORMAL;
  DWORD m_suspendCount = 0;
  bool m_finished = false;
  DWORD m_exitCode = STILL_ACTIVE;
};

// Mutexes held by this thread; at thread exit they become abandoned and the next waiter gets
// WAIT_ABANDONED.
struct OwnedMutexes {
  std::vector<std::weak_ptr<MutexObject>> list;
  void AbandonAll() {
    std::lock_guard lock(WaitLock());
    for (auto& weak : list)
      if (auto m = weak.lock(); m && m->m_owner == t_threadId && t_threadId != 0) m->Abandon();
    list.clear();
    platform::NotifyWaiters();
  }
  ~OwnedMutexes() { AbandonAll(); }
};
thread_local OwnedMutexes t_owned;
thread_local std::weak_ptr<ThreadObject> t_self;

bool MutexObject::Acquire(const WaitContext& w) {
  if (m_owner != w.threadId) {
    m_owner = w.threadId;
    t_owned.list.push_back(weak_from_this());
  }
  ++m_count;
  bool abandoned = m_abandoned;
  m_abandoned = false;
  return abandoned;
}

// --- names -------------------------------------------------------------------------------------

struct NameTable {
  std::mutex lock;
  std::map<std::string, std::weak_ptr<platform::Waitable>> objects;
};
NameTable& Names() {
  static auto* names = new NameTable;
  return *names;
}

template <class T, class Make>
HANDLE CreateNamed(LPCSTR name, Make make) {
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return platform::RegisterHandle(make());
  }
  NameTable& names = Names();
  std::lock_guard lock(names.lock);
  auto& slot = names.objects[name];
  if (auto existing = slot.lock()) {
    if (!std::dynamic_pointer_cast<T>(existing)) {
      SetLastError(ERROR_INVALID_HANDLE);  // the name belongs to another kind of object
      return nullptr;
    }
    HANDLE h = platform::RegisterHandle(existing);
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
  }
  std::shared_ptr<T> object = make();
  slot = object;
  SetLastError(ERROR_SUCCESS);
  return platform::RegisterHandle(object);
}

template <class T>
HANDLE OpenNamed(LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  NameTable& names = Names();
  std::lock_guard lock(names.lock);
  auto it = names.objects.find(name);
  std::shared_ptr<platform::Waitable> existing = it == names.objects.end() ? nullptr : it->second.lock();
  if (!existing) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (!std::dynamic_pointer_cast<T>(existing)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return platform::RegisterHandle(existing);
}

template <class T>
std::shared_ptr<T> Lookup(HANDLE h) {
  std::shared_ptr<T> object;
  if (h == kCurrentThread)
    object = std::dynamic_pointer_cast<T>(t_self.lock());
  else
    object = platform::LookupHandleAs<T>(h);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// --- threads -----------------------------------------------------------------------------------

struct ThreadExitUnwind {
  DWORD code;
};

void RunThread(std::shared_ptr<ThreadObject> self, LPTHREAD_START_ROUTINE start, LPVOID param) {
  t_threadId = self->m_id;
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
  t_owned.AbandonAll();
  std::lock_guard lock(WaitLock());
  self->m_exitCode = code;
  self->m_finished = true;
  platform::NotifyWaiters();
}

}  // namespace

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
    std::thread(RunThread, self, lpStartAddress, lpParameter).detach();
  } catch (const std::system_error&) {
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
  if (t_threadId == 0) t_threadId = NewThreadId();
  return t_threadId;
}

HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  if (!lpExitCode) return FALSE;
  if (hThread == kCurrentThread && !t_self.lock()) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto t = Lookup<ThreadObject>(hThread);
  if (!t) return FALSE;
  std::lock_guard lock(WaitLock());
  *lpExitCode = t->m_exitCode;
  return TRUE;
}

DWORD SuspendThread(HANDLE hThread) {
  auto t = Lookup<ThreadObject>(hThread);
  if (!t) return (DWORD)-1;
  std::lock_guard lock(WaitLock());
  return t->m_suspendCount++;
}

DWORD ResumeThread(HANDLE hThread) {
  auto t = Lookup<ThreadObject>(hThread);
  if (!t) return (DWORD)-1;
  std::lock_guard lock(WaitLock());
  DWORD before = t->m_suspendCount;
  if (before > 0 && --t->m_suspendCount == 0) platform::NotifyWaiters();
  return before;
}

BOOL TerminateThread(HANDLE hThread, DWORD) {
  if (Lookup<ThreadObject>(hThread)) SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
  if (hThread == kCurrentThread && !t_self.lock()) {
    t_priority = nPriority;
    return TRUE;
  }
  auto t = Lookup<ThreadObject>(hThread);
  if (!t) return FALSE;
  std::lock_guard lock(WaitLock());
  t->m_priority = nPriority;
  return TRUE;
}

int GetThreadPriority(HANDLE hThread) {
  if (hThread == kCurrentThread && !t_self.lock()) return t_priority;
  auto t = Lookup<ThreadObject>(hThread);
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

// --- events, mutexes, semaphores --------------------------------------------------------------------

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  return CreateNamed<EventObject>(lpName, [&] { return std::make_shared<EventObject>(bManualReset, bInitialState); });
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR lpName) { return OpenNamed<EventObject>(lpName); }

namespace {
template <class F>
BOOL WithEvent(HANDLE h, F change) {
  auto e = Lookup<EventObject>(h);
  if (!e) return FALSE;
  std::lock_guard lock(WaitLock());
  change(*e);
  platform::NotifyWaiters();
  return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE hEvent) {
  return WithEvent(hEvent, [](EventObject& e) { e.m_signaled = true; });
}

BOOL ResetEvent(HANDLE hEvent) {
  return WithEvent(hEvent, [](EventObject& e) { e.m_signaled = false; });
}

BOOL PulseEvent(HANDLE hEvent) {
  return WithEvent(hEvent, [](EventObject& e) {
    e.m_signaled = false;
    e.m_pulse = ++platform::g_pulseTicket;
    e.m_pulseTaken = false;
  });
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
  bool created = false;
  HANDLE h = CreateNamed<MutexObject>(lpName, [&] {
    created = true;
    return std::make_shared<MutexObject>();
  });
  if (h && created && bInitialOwner) {
    DWORD error = GetLastError();
    WaitForSingleObject(h, 0);
    SetLastError(error);
  }
  return h;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR lpName) { return OpenNamed<MutexObject>(lpName); }

BOOL ReleaseMutex(HANDLE hMutex) {
  auto m = Lookup<MutexObject>(hMutex);
  if (!m) return FALSE;
  std::lock_guard lock(WaitLock());
  if (m->m_owner != GetCurrentThreadId()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--m->m_count == 0) {
    m->m_owner = 0;
    platform::NotifyWaiters();
  }
  return TRUE;
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName) {
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateNamed<SemaphoreObject>(
      lpName, [&] { return std::make_shared<SemaphoreObject>(lInitialCount, lMaximumCount); });
}

HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR lpName) { return OpenNamed<SemaphoreObject>(lpName); }

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
  auto s = Lookup<SemaphoreObject>(hSemaphore);
  if (!s) return FALSE;
  std::lock_guard lock(WaitLock());
  if (lReleaseCount <= 0 || lReleaseCount > s->m_max - s->m_count) {
    SetLastError(lReleaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (lpPreviousCount) *lpPreviousCount = s->m_count;
  s->m_count += lReleaseCount;
  platform::NotifyWaiters();
  return TRUE;
}

// --- waits -------------------------------------------------------------------------------------

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  if (!lpHandles || nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<platform::Waitable>> objects(nCount);
  bool poll = false;
  for (DWORD i = 0; i < nCount; ++i) {
    if (std::find(lpHandles, lpHandles + i, lpHandles[i]) != lpHandles + i) {
      SetLastError(ERROR_INVALID_PARAMETER);  // the same handle twice
      return WAIT_FAILED;
    }
    objects[i] = Lookup<platform::Waitable>(lpHandles[i]);
    if (!objects[i]) return WAIT_FAILED;
    poll = poll || objects[i]->NeedsPolling();
  }
  platform::Clock& clock = platform::CurrentClock();
  const uint64_t start = clock.MonotonicMs();
  const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
  const bool timed = dwMilliseconds != INFINITE;
  // Only a clock of a test moves apart from real time; then the deadline is looked at often.
  const bool manualTime = dynamic_cast<platform::SystemClock*>(&clock) == nullptr;

  std::unique_lock lock(WaitLock());
  const WaitContext waiter{GetCurrentThreadId(), platform::g_pulseTicket};
  for (;;) {
    if (bWaitAll) {
      if (std::all_of(objects.begin(), objects.end(), [&](auto& o) { return o->IsSignaled(waiter); })) {
        DWORD result = WAIT_OBJECT_0;
        for (DWORD i = 0; i < nCount; ++i)
          if (objects[i]->Acquire(waiter) && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0 + i;
        return result;
      }
    } else {
      for (DWORD i = 0; i < nCount; ++i)
        if (objects[i]->IsSignaled(waiter))
          return (objects[i]->Acquire(waiter) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
    }
    if (timed && (clock.MonotonicMs() - start >= dwMilliseconds ||
                  std::chrono::steady_clock::now() >= realDeadline))
      return WAIT_TIMEOUT;
    if (poll || (timed && manualTime))
      platform::WaitCondition().wait_for(lock, std::chrono::milliseconds(5));
    else if (timed)
      platform::WaitCondition().wait_until(lock, realDeadline);
    else
      platform::WaitCondition().wait(lock);
  }
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

// --- critical sections -------------------------------------------------------------------------

namespace {
std::recursive_mutex& LockOf(LPCRITICAL_SECTION cs) { return *reinterpret_cast<std::recursive_mutex*>(cs->lock); }
static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::lock));
static_assert(alignof(std::recursive_mutex) <= 8);
}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  new (cs->lock) std::recursive_mutex;
  cs->RecursionCount = 0;
  cs->OwningThread = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
  InitializeCriticalSection(cs);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  LockOf(cs).lock();
  cs->OwningThread = GetCurrentThreadId();
  ++cs->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (!LockOf(cs).try_lock()) return FALSE;
  cs->OwningThread = GetCurrentThreadId();
  ++cs->RecursionCount;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (--cs->RecursionCount == 0) cs->OwningThread = 0;
  LockOf(cs).unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) { LockOf(cs).~recursive_mutex(); }
