/*
 * Builds critical sections on a std::recursive_mutex that lives inside the record's own lock
 * bytes. A section must be initialised before its first use and deleted after its last, and a
 * thread that enters again must leave as many times.
 */
#include "win32/Synch.h"

#include <mutex>
#include <new>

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
  // The owner is cleared before the unlock, because another thread may fill in these fields right
  // after it.
  if (--cs->RecursionCount == 0) cs->OwningThread = 0;
  LockOf(cs).unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) { LockOf(cs).~recursive_mutex(); }
