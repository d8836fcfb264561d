/*
 * Pins down how the Win32 kernel objects, threads, critical sections and interlocked functions
 * behave: what each wait returns, what it consumes and which error a failed call leaves. Waits
 * with a timeout of 0 serve as probes of an object's state, and since a successful probe can
 * itself take the object, the order of the checks matters. Ownership is probed from short-lived
 * threads that are joined before their results are read. One test replaces the clock, so a
 * one-minute timeout ends without a minute passing.
 */
#include "mfc/Afx.h"
#include "win32/HandleTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using platform::ManualClock;
using platform::ScopedClock;

// Closes the handles a test opened, also when an assertion ends it early.
struct Handles {
  std::vector<HANDLE> list;
  // Returns the handle it records, so a create call can be wrapped where it stands.
  HANDLE operator()(HANDLE h) {
    list.push_back(h);
    return h;
  }
  ~Handles() {
    for (HANDLE h : list)
      if (h) CloseHandle(h);
  }
};

TEST(Synch, NamedMutexCreatedTwiceReportsThatItExists) {
  Handles h;
  HANDLE first = h(CreateMutex(nullptr, FALSE, "QvTerminalInstance"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  // Asks for initial ownership, which is ignored when the name already exists. The result is a new
  // handle to the same mutex.
  HANDLE second = h(CreateMutex(nullptr, TRUE, "QvTerminalInstance"));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // The second create did not take ownership: another thread can still take the mutex.
  DWORD got = 0;
  // Has to be another thread, because an owner could take the mutex again and hide a wrong
  // ownership.
  std::thread([&] {
    got = WaitForSingleObject(first, 0);
    ReleaseMutex(first);
  }).join();
  EXPECT_EQ(got, WAIT_OBJECT_0);
  // The name is the object's: an event cannot take it, and it goes when the last handle closes.
  EXPECT_EQ(CreateEvent(nullptr, TRUE, FALSE, "QvTerminalInstance"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  HANDLE opened = h(OpenMutex(SYNCHRONIZE, FALSE, "QvTerminalInstance"));
  EXPECT_NE(opened, nullptr);
  for (HANDLE x : h.list) CloseHandle(x);
  // The list is emptied so that the destructor does not close these handles a second time.
  h.list.clear();
  EXPECT_EQ(OpenMutex(SYNCHRONIZE, FALSE, "QvTerminalInstance"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  HANDLE again = h(CreateMutex(nullptr, FALSE, "QvTerminalInstance"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  EXPECT_NE(again, nullptr);
}

TEST(Synch, MutexIsRecursiveAndOwnedByOneThread) {
  Handles h;
  HANDLE m = h(CreateMutex(nullptr, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // owner again: count 2
  DWORD other = 0, otherRelease = TRUE;
  std::thread([&] {
    other = WaitForSingleObject(m, 0);
    // Only the owner may release, so this must fail and leave the count of 2 unchanged.
    otherRelease = ReleaseMutex(m);
  }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_FALSE(otherRelease);
  EXPECT_TRUE(ReleaseMutex(m));
  std::thread([&] { other = WaitForSingleObject(m, 0); }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);  // still held once
  EXPECT_TRUE(ReleaseMutex(m));
  // Two releases matched the create and the wait, so the mutex is free and a third one fails.
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_OWNER);
}

TEST(Synch, MutexLeftByAnExitedThreadIsAbandoned) {
  struct Case {
    int takes, releases;
    DWORD next;
  } cases[] = {
      {1, 0, WAIT_ABANDONED},
      {2, 1, WAIT_ABANDONED},  // still held once
      {3, 3, WAIT_OBJECT_0},   // released in full before the thread ended
  };
  for (const Case& c : cases) {
    Handles h;
    HANDLE m = h(CreateMutex(nullptr, FALSE, nullptr));
    // The mutex counts as abandoned when its owner ends with takes left over: 2 takes and 1
    // release leave one, 3 and 3 leave none.
    std::thread([&] {
      for (int i = 0; i < c.takes; ++i) WaitForSingleObject(m, INFINITE);
      for (int i = 0; i < c.releases; ++i) ReleaseMutex(m);
    }).join();
    // An abandoned result still hands over ownership. With the next wait the count is 2, hence two
    // good releases and a failing third.
    EXPECT_EQ(WaitForSingleObject(m, 0), c.next) << c.takes << " " << c.releases;
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // reported once; now ours
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
  }
}

TEST(Synch, ManualAndAutoResetEventsWithWaitForMultipleObjects) {
  Handles h;
  HANDLE manual = h(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  HANDLE autoReset = h(CreateEvent(nullptr, FALSE, TRUE, nullptr));
  HANDLE both[] = {manual, autoReset};
  // The steps share both events and depend on their order: the first wait resets the auto-reset
  // event, so the second finds nothing set.
  struct Step {
    const char* what;
    BOOL waitAll;
    DWORD expected;
  } steps[] = {
      {"auto is set: any returns it", FALSE, WAIT_OBJECT_0 + 1},
      {"auto was consumed", FALSE, WAIT_TIMEOUT},
      {"manual set: any returns the lowest index", FALSE, WAIT_OBJECT_0},
      {"manual stays set", FALSE, WAIT_OBJECT_0},
      {"all needs auto too", TRUE, WAIT_TIMEOUT},
  };
  for (const Step& s : steps) {
    if (s.expected == WAIT_OBJECT_0 && !s.waitAll) SetEvent(manual);
    EXPECT_EQ(WaitForMultipleObjects(2, both, s.waitAll, 0), s.expected) << s.what;
  }
  // Both events are now set, so the wait for all succeeds. It resets the auto-reset event and
  // leaves the manual one set.
  SetEvent(autoReset);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT);  // wait-all took it
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
}

TEST(Synch, WaitAllTakesNothingUntilEverythingIsReady) {
  Handles h;
  HANDLE sem = h(CreateSemaphore(nullptr, 1, 2, nullptr));
  HANDLE ev = h(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  HANDLE both[] = {sem, ev};
  // The semaphore could be taken but the event is not set. Taking the semaphore anyway would make
  // the previous count below 0 instead of 1.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(sem, 1, &previous));
  EXPECT_EQ(previous, 1);  // the failed wait-all took nothing
  // The count is already at its maximum of 2, so one more release is refused.
  EXPECT_FALSE(ReleaseSemaphore(sem, 1, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_TOO_MANY_POSTS);
}

TEST(Synch, WaitWakesWhenAnotherThreadSignals) {
  Handles h;
  HANDLE ev = h(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  // The order of the two threads does not matter: an event set before the wait stays set until a
  // wait takes it.
  std::thread t([&] { SetEvent(ev); });
  EXPECT_EQ(WaitForSingleObject(ev, INFINITE), WAIT_OBJECT_0);
  t.join();
}

TEST(Synch, PulseReleasesOnlyThreadsAlreadyWaiting) {
  Handles h;
  HANDLE ev = h(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      // The limit ends a waiter that misses every pulse, so the joins below return and the count
      // check reports it.
      if (WaitForSingleObject(ev, 20000) == WAIT_OBJECT_0) ++released;
    });
  // Let them block, then pulse until all three went through (a pulse before a thread waits is
  // lost for that thread, as on Windows).
  for (int tries = 0; released < 3 && tries < 3000; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    PulseEvent(ev);
  }
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released, 3);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);  // a pulse leaves it reset
}

TEST(Synch, TimedWaitOnAManualClockEndsWhenTheClockIsStepped) {
  ManualClock clock;
  // Declared after the clock it refers to, so it is destroyed first.
  ScopedClock scope(clock);
  Handles h;
  HANDLE ev = h(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  DWORD result = 0;
  std::atomic<bool> done{false};
  std::thread t([&] {
    result = WaitForSingleObject(ev, 60000);
    done = true;
  });
  // Stepped until the waiter noticed: it may start waiting only after a first step.
  while (!done) {
    // One step covers the whole 60000 ms timeout. A waiter that reads the clock only after a step
    // needs the next one, hence the loop.
    clock.Advance(60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  t.join();
  EXPECT_EQ(result, WAIT_TIMEOUT);
  const uint64_t before = clock.MonotonicMs();
  // Sleep moves the manual clock forward by its own argument, so the difference is exactly 1500.
  Sleep(1500);  // a manual clock does not block
  EXPECT_EQ(clock.MonotonicMs(), before + 1500);
}

TEST(Synch, BadHandlesFailTheWait) {
  HANDLE none[] = {(HANDLE)(UINT_PTR)0x7FFFFFF0};
  EXPECT_EQ(WaitForSingleObject(none[0], 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  // A wait on no handles fails too; it does not time out.
  EXPECT_EQ(WaitForMultipleObjects(0, none, FALSE, 0), WAIT_FAILED);
  HANDLE ev = CreateEvent(nullptr, FALSE, TRUE, nullptr);
  HANDLE twice[] = {ev, ev};
  // The same handle twice is refused for a wait on all, before the event is consumed.
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);  // still set: the bad wait took nothing
  CloseHandle(ev);
  EXPECT_FALSE(SetEvent(nullptr));
}

// The increment shows that the body ran, and the returned 42 becomes the thread's exit code.
DWORD WINAPI AddUp(LPVOID p) {
  auto* n = static_cast<std::atomic<int>*>(p);
  n->fetch_add(1);
  return 42;
}

TEST(Threads, SuspendedStartRunsOnResumeAndSignalsTheHandleAtExit) {
  std::atomic<int> counter{0};
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, AddUp, &counter, CREATE_SUSPENDED, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  // A suspended thread must not run, so this short wait times out, the exit code reads
  // STILL_ACTIVE and the counter stays 0.
  EXPECT_EQ(WaitForSingleObject(t, 30), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(counter, 0);
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
  // Returns the earlier suspend count of 1; the thread runs once it drops to 0.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(counter, 1);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_FALSE(TerminateThread(t, 1));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
  EXPECT_TRUE(CloseHandle(t));
}

unsigned __stdcall EndsEarly(void* p) {
  // Its destructor sets the caller's flag, which happens only if ending the thread unwinds the
  // stack.
  struct Mark {
    bool* flag;
    ~Mark() { *flag = true; }
  } mark{static_cast<bool*>(p)};
  // The function has no return statement, so the exit code 7 can come only from this call.
  _endthreadex(7);
}

TEST(Threads, EndingEarlyUnwindsAndKeepsTheCode) {
  bool unwound = false;
  unsigned id = 0;
  HANDLE t = (HANDLE)_beginthreadex(nullptr, 0, EndsEarly, &unwound, 0, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(unwound);
  CloseHandle(t);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // A successful try counts as an entry, so two leaves are needed before another thread can get
  // in.
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  BOOL other = TRUE;
  std::thread([&] { other = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(other);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  std::thread([&] {
    other = TryEnterCriticalSection(&cs);
    // The thread gives the section back before it ends, so it is free when it is deleted.
    if (other) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_TRUE(other);
  DeleteCriticalSection(&cs);
}

// Increment and decrement return the new value, the exchange functions the old one. So v goes 5,
// 6, 5, then 15 while the add returns 5, then 1 while the exchange returns 15.
TEST(Interlocked, ReturnsTheDocumentedValues) {
  LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 5);
  EXPECT_EQ(InterlockedExchange(&v, 1), 15);
  // The new value comes before the one compared with: v is 1, not 2, so 9 is not stored; the
  // second call compares with 1 and stores it.
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 2), 1);  // no match: unchanged
  EXPECT_EQ(v, 1);
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 1), 1);
  EXPECT_EQ(v, 9);
}

}  // namespace
