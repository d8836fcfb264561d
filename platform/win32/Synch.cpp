/*
 * Implements events, mutexes, semaphores and the waits on them over one process-wide lock and one
 * condition variable. A handle is resolved to a shared object first, and its state is then read or
 * changed under WaitLock(). A change that can satisfy a wait calls NotifyWaiters(); the waiters
 * wake, test IsSignaled again and take the object with Acquire. Names sit in a separate table with
 * its own lock and hold weak references, so a name does not keep its object alive. Each thread
 * also lists the mutexes it acquired, so that its exit can abandon them.
 */
#include "win32/Synch.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win32/Clock.h"
#include "win32/ErrorApi.h"
#include "win32/Waitable.h"

namespace platform {
namespace {

// Numbers the pulses of all events. A wait notes the value at its start: the pulse with ticket 5
// reaches waits that noted 4, but not one that starts later and notes 5.
uint64_t g_pulseTicket = 0;  // guarded by WaitLock()

}  // namespace

std::condition_variable& WaitCondition() {
  static auto* cv = new std::condition_variable;  // outlives static destructors that still signal
  return *cv;
}

// The lock is not recursive, so code holding it must not start a wait or call AbandonAll. It is
// never destroyed either, because ~OwnedMutexes may still lock it at exit.
std::mutex& WaitLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// All waits share the condition variable, so waking a single thread could pick one that waits for
// a different object.
void NotifyWaiters() { WaitCondition().notify_all(); }

}  // namespace platform

using platform::WaitContext;
using platform::WaitLock;

namespace {


// --- objects -----------------------------------------------------------------------------------

class EventObject final : public platform::Waitable {
public:
  EventObject(bool manual, bool signaled) : m_manual(manual), m_signaled(signaled) {}
  bool IsSignaled(const WaitContext& w) const override {
    // Besides the lasting state, a pulse satisfies waits that began before it; on an auto-reset
    // event only until one of them has taken it.
    return m_signaled || (m_pulse > w.pulseTicket && !(m_pulseTaken && !m_manual));
  }
  // Runs under WaitLock() after IsSignaled said yes. If m_signaled is false, a pulse let the
  // waiter in, and marking it taken shuts out further waiters unless the event is manual-reset.
  // The result means "was abandoned", which does not apply to events.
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
  // Owner 0 means free. The owner's own wait succeeds at once, which makes the mutex recursive.
  bool IsSignaled(const WaitContext& w) const override { return m_owner == 0 || m_owner == w.threadId; }
  bool Acquire(const WaitContext& w) override;
  // Drops every recursion level at once. The caller holds WaitLock() and notifies the waiters
  // afterwards.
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
    // Cannot go below zero, since IsSignaled saw a positive count under the same lock.
    --m_count;
    return false;
  }
  LONG m_count;
  LONG m_max;
};


// Mutexes held by this thread; at thread exit they become abandoned and the next waiter gets
// WAIT_ABANDONED.
struct OwnedMutexes {
  // Weak, so that this list does not keep a mutex alive after its handles are closed.
  std::vector<std::weak_ptr<MutexObject>> list;
  void AbandonAll() {
    const DWORD self = GetCurrentThreadId();
    std::lock_guard lock(WaitLock());
    for (auto& weak : list)
      if (auto m = weak.lock(); m && m->m_owner == self) m->Abandon();
    list.clear();
    platform::NotifyWaiters();
  }
  // A mutex released in full is no longer this thread's to abandon.
  void Forget(const MutexObject* released) {
    std::erase_if(list, [&](const std::weak_ptr<MutexObject>& weak) {
      auto m = weak.lock();
      return !m || m.get() == released;
    });
  }
  ~OwnedMutexes() { AbandonAll(); }
};
thread_local OwnedMutexes t_owned;

bool MutexObject::Acquire(const WaitContext& w) {
  // A recursive acquire only raises the count: two waits give m_count 2 but one list entry.
  // Acquire runs on the waiting thread, so t_owned is the new owner's list.
  if (m_owner != w.threadId) {
    m_owner = w.threadId;
    t_owned.list.push_back(weak_from_this());
  }
  ++m_count;
  bool abandoned = m_abandoned;
  // Cleared here so that only the first owner after the abandonment is told of it.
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

// Holds the table lock from lookup to registration, so two threads creating the same name end up
// with one object. make runs only if no live object has the name; otherwise the caller's initial
// state is ignored and the last error says ERROR_ALREADY_EXISTS.
template <class T, class Make>
HANDLE CreateNamed(LPCSTR name, Make make) {
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return platform::RegisterHandle(make());
  }
  NameTable& names = Names();
  std::lock_guard lock(names.lock);
  // Names of objects whose last handle closed are free again; drop them as we go.
  std::erase_if(names.objects, [](const auto& entry) { return entry.second.expired(); });
  // An unknown name gets an empty slot here, whose lock() yields null and leads on to creation.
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

// Unlike CreateNamed it creates nothing; a name whose object has expired counts as not found.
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

// Yields null with ERROR_INVALID_HANDLE when the handle is unknown or of another kind. The shared
// pointer keeps the object alive while the caller works on it, even if the handle is closed
// meanwhile.
template <class T>
std::shared_ptr<T> Lookup(HANDLE h) {
  std::shared_ptr<T> object;
  if (h == GetCurrentThread())
    object = std::dynamic_pointer_cast<T>(platform::CurrentThreadObject());
  else
    object = platform::LookupHandleAs<T>(h);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace

// --- events, mutexes, semaphores --------------------------------------------------------------------

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  return CreateNamed<EventObject>(lpName, [&] { return std::make_shared<EventObject>(bManualReset, bInitialState); });
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR lpName) { return OpenNamed<EventObject>(lpName); }

namespace {
// Resolves the handle before taking WaitLock(), then runs the change and the notification under
// it, so no waiter can miss the change between its test and its sleep.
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
    // The event ends up unsignaled; the new ticket alone releases the threads already waiting,
    // however late they wake.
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
  // Ownership is taken only of a new mutex, through an ordinary wait so that Acquire fills in
  // owner, count and list. The wait may change the last error, which the caller needs from
  // CreateNamed.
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
  // Only the release matching the first acquire frees the mutex; inner ones just lower the count.
  if (--m->m_count == 0) {
    m->m_owner = 0;
    t_owned.Forget(m.get());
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
  // Comparing with the room left avoids overflow in the sum. With maximum 5 and count 3, releasing
  // 3 exceeds 2 and fails with the count unchanged.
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
  // The ticket is read under the lock that PulseEvent also takes, so any pulse after this point
  // counts for this wait.
  const WaitContext waiter{GetCurrentThreadId(), platform::g_pulseTicket};
  for (;;) {
    if (bWaitAll) {
      // Nothing is taken until all objects are signaled together, so a waiting thread never holds
      // part of the set.
      if (std::all_of(objects.begin(), objects.end(), [&](auto& o) { return o->IsSignaled(waiter); })) {
        DWORD result = WAIT_OBJECT_0;
        // Acquire stands left of the && so that each object is taken even once the result is
        // settled; the first abandoned index is the one reported.
        for (DWORD i = 0; i < nCount; ++i)
          if (objects[i]->Acquire(waiter) && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0 + i;
        return result;
      }
    } else {
      // The lowest signaled index wins and the other objects stay untouched.
      for (DWORD i = 0; i < nCount; ++i)
        if (objects[i]->IsSignaled(waiter))
          return (objects[i]->Acquire(waiter) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
    }
    // Tested after the objects, so a timeout of 0 still checks them once. Whichever clock gets
    // there first ends the wait.
    if (timed && (clock.MonotonicMs() - start >= dwMilliseconds ||
                  std::chrono::steady_clock::now() >= realDeadline))
      return WAIT_TIMEOUT;
    // Polled objects and a test's clock can change without a notification, so those waits look
    // again every 5 ms.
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

// Acts on the calling thread's list and empties it, so the destructor at thread exit does not
// abandon the same entries again.
void platform::AbandonHeldMutexes() { t_owned.AbandonAll(); }
