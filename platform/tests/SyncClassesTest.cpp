/*
 * Exercises the MFC lock wrappers and CWinThread, with plain thread functions as well as thread
 * classes. Exclusion is checked from a second thread, since a mutex or critical section lets its
 * owner in again, and that thread is joined before its result is read. Threads whose objects are
 * examined afterwards start suspended, so that automatic deletion can be turned off before they
 * run; the test then deletes them itself.
 */
#include "mfc/Afx.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(SyncClasses, SingleLockReleasesAtScopeEnd) {
  CMutex mutex;
  {
    CSingleLock lock(&mutex, TRUE);
    EXPECT_TRUE(lock.IsLocked());
    BOOL other = TRUE;
    // A timeout of 0 only tries the lock, so the join cannot hang while this thread owns the
    // mutex.
    std::thread([&] { other = CSingleLock(&mutex).Lock(0); }).join();
    EXPECT_FALSE(other);
  }
  BOOL other = FALSE;
  std::thread([&] {
    CSingleLock lock(&mutex);
    other = lock.Lock(0);
  }).join();
  EXPECT_TRUE(other);
}

TEST(SyncClasses, CriticalSectionThroughSingleLockIsRecursive) {
  CCriticalSection section;
  CSingleLock outer(&section, TRUE);
  // Enters the section a second time; each CSingleLock remembers only its own entry.
  CSingleLock inner(&section, TRUE);
  EXPECT_TRUE(inner.IsLocked());
  EXPECT_TRUE(inner.Unlock());
  EXPECT_FALSE(inner.IsLocked());
  // Reports success but must not give up the entry held by outer. If it did, the thread below
  // could enter the section.
  EXPECT_TRUE(inner.Unlock());  // not held: nothing to do
  BOOL other = TRUE;
  std::thread([&] {
    other = TryEnterCriticalSection(section);
    if (other) LeaveCriticalSection(section);
  }).join();
  EXPECT_FALSE(other);
}

TEST(SyncClasses, EventsAndSemaphores) {
  CEvent autoEvent;  // auto-reset, not signalled
  CEvent manual(TRUE, TRUE);
  EXPECT_FALSE(autoEvent.Lock(0));
  EXPECT_TRUE(autoEvent.SetEvent());
  EXPECT_TRUE(autoEvent.Lock(0));
  EXPECT_FALSE(autoEvent.Lock(0));
  EXPECT_TRUE(manual.Lock(0));
  EXPECT_TRUE(manual.Lock(0));
  CSemaphore two(2, 2);
  EXPECT_TRUE(two.Lock(0));
  EXPECT_TRUE(two.Lock(0));
  EXPECT_FALSE(two.Lock(0));
  LONG previous = -1;
  // Both counts were taken, so the semaphore stood at 0 before this release of 2.
  EXPECT_TRUE(two.Unlock(2, &previous));
  EXPECT_EQ(previous, 0);
}

TEST(SyncClasses, MultiLockRecordsWhatItHolds) {
  CEvent a, b;
  CSyncObject* objects[] = {&a, &b};
  CMultiLock lock(objects, 2);
  EXPECT_EQ(lock.Lock(0, FALSE), WAIT_TIMEOUT);
  b.SetEvent();
  EXPECT_EQ(lock.Lock(0, FALSE), WAIT_OBJECT_0 + 1);
  EXPECT_FALSE(lock.IsLocked(0));
  EXPECT_TRUE(lock.IsLocked(1));
  a.SetEvent();
  // a is set but b is not, so the wait for all fails and must leave a signalled. That is why
  // setting b alone is enough for the next wait.
  EXPECT_EQ(lock.Lock(0, TRUE), WAIT_TIMEOUT);  // b was consumed
  b.SetEvent();
  EXPECT_EQ(lock.Lock(0, TRUE), WAIT_OBJECT_0);
  EXPECT_TRUE(lock.IsLocked(0));
  EXPECT_TRUE(lock.IsLocked(1));
  EXPECT_FALSE(lock.IsLocked(2));
}

// Records which thread object is current while it runs; the return value becomes the thread's exit
// code.
UINT Worker(LPVOID p) {
  auto* seen = static_cast<std::atomic<CWinThread*>*>(p);
  seen->store(AfxGetThread());
  return 5;
}

TEST(WinThreadTest, WorkerRunsWithItsObjectAndReportsItsCode) {
  std::atomic<CWinThread*> seen{nullptr};
  CWinThread* thread = AfxBeginThread(Worker, &seen, THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  // Must happen before ResumeThread: a thread with automatic deletion frees its object at the end,
  // and the handle and the delete below still need it.
  thread->m_bAutoDelete = FALSE;
  EXPECT_NE(thread->m_nThreadID, 0u);
  EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_HIGHEST);
  // ResumeThread returns the suspend count from before the call, 1 for a thread created suspended.
  EXPECT_EQ(thread->ResumeThread(), 1u);
  EXPECT_EQ(WaitForSingleObject(*thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(seen.load(), thread);
  DWORD code = 0;
  GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 5u);
  delete thread;
  // The test's own thread was not started through a CWinThread, so it has no current object.
  EXPECT_EQ(AfxGetThread(), nullptr);
}

struct Finished {
  CEvent done{FALSE, TRUE};
  std::atomic<bool> destroyed{false};
};

class Announcing : public CWinThread {
public:
  explicit Announcing(Finished* f) : CWinThread(Body, f), m_f(f) {}
  // The flag is set before the event, so the test finds it true once its wait returns.
  ~Announcing() override { m_f->destroyed = true; m_f->done.SetEvent(); }
  static UINT Body(LPVOID) { return 0; }
  Finished* m_f;
};

TEST(WinThreadTest, AutoDeletingThreadDeletesItselfWhenDone) {
  Finished f;
  // The thread owns this object after CreateThread succeeds; the test neither deletes it nor
  // touches it again.
  auto* thread = new Announcing(&f);
  ASSERT_TRUE(thread->CreateThread());
  EXPECT_TRUE(f.done.Lock(5000));
  EXPECT_TRUE(f.destroyed);
}

class CProbeThread : public CWinThread {
  DECLARE_DYNCREATE(CProbeThread)
public:
  BOOL InitInstance() override {
    // The current thread object must already be set when InitInstance runs.
    m_bInitialised = AfxGetThread() == this;
    return TRUE;
  }
  // Run replaces the base class's loop, and its result becomes the exit code that the test reads.
  int Run() override { return 11; }
  BOOL m_bInitialised = FALSE;
};

}  // namespace

IMPLEMENT_DYNCREATE(CProbeThread, CWinThread)

namespace {

TEST(WinThreadTest, ThreadOfARuntimeClassRunsItsInstance) {
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CProbeThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(thread->IsKindOf(RUNTIME_CLASS(CProbeThread)));
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 11u);
  EXPECT_TRUE(static_cast<CProbeThread*>(thread)->m_bInitialised);
  delete thread;
  EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CEvent)), nullptr);  // not creatable, not a thread
}

TEST(SyncClasses, KnowTheirRuntimeClasses) {
  CMutex mutex;
  CCriticalSection section;
  EXPECT_TRUE(mutex.IsKindOf(RUNTIME_CLASS(CSyncObject)));
  EXPECT_FALSE(mutex.IsKindOf(RUNTIME_CLASS(CEvent)));
  EXPECT_TRUE(section.IsKindOf(RUNTIME_CLASS(CCriticalSection)));
}

}  // namespace
