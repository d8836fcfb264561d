// Timers: generated into the owner thread's queue when due, never piled up.
#include <algorithm>

#include "win32/Clock.h"
#include "win32/ErrorApi.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

// Milliseconds; SetTimer raises shorter periods to this, 0 included.
constexpr UINT kMinimumElapse = 10;

// A filter of -1 takes only thread timers, null takes every timer, and a window takes its own
// timers and those of its child windows at any depth.
bool TimerFilter(const Timer& t, HWND filter) {
  if (filter == (HWND)(LONG_PTR)-1) return t.hwnd == nullptr;
  if (!filter) return true;
  return t.hwnd == filter || (t.hwnd && IsChild(filter, t.hwnd));
}

}  // namespace

// Scans the whole list, since it is not sorted by due time. It takes no lock itself, so the caller
// must hold QueueLock(). With no timers, *due is left as it was.
bool NextDueTimer(Queue& q, uint64_t, uint64_t* due) {
  if (q.timers.empty()) return false;
  uint64_t best = UINT64_MAX;
  for (const Timer& t : q.timers) best = std::min(best, t.due);
  *due = best;
  return true;
}

bool TakeTimerMessage(Queue& q, HWND filter, UINT min, UINT max, bool remove, MSG* out) {
  uint64_t now = platform::CurrentClock().MonotonicMs();
  // Copies are taken so that the filter, which may call IsChild, runs without QueueLock().
  std::vector<Timer> due;
  {
    std::lock_guard<std::mutex> lock(QueueLock());
    for (const Timer& t : q.timers)
      if (t.due <= now) due.push_back(t);
  }
  if (due.empty()) return false;
  // The longest overdue timer goes first; equal due times keep their order in the list.
  std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
  for (const Timer& t : due) {
    bool inRange = (min == 0 && max == 0) || (t.message >= min && t.message <= max);
    if (!inRange || !TimerFilter(t, filter)) continue;
    *out = MSG{t.hwnd, t.message, t.id, (LPARAM)t.proc, (DWORD)now, q.lastPos};
    if (remove) {
      // A message read late keeps the timer's beat (a 16-ms animation stays at 60 frames a
      // second); once whole periods went by, they come as this one message and the next counts
      // from now.
      std::lock_guard<std::mutex> lock(QueueLock());
      // The live timer is looked up again because the vector holds copies. With due 100 and a
      // period of 16, a read at 110 sets 116, but a read at 140 sets 156.
      for (Timer& live : q.timers)
        if (live.hwnd == t.hwnd && live.id == t.id)
          live.due = live.due + live.elapse > now ? live.due + live.elapse : now + live.elapse;
    }
    return true;
  }
  return false;
}

void RemoveWindowTimers(HWND hwnd) {
  std::shared_ptr<Queue> q;
  {
    UserGuard lock;
    Wnd* w = PeekWnd(hwnd);
    if (!w) return;
    q = w->queue;
  }
  // The shared_ptr keeps the queue alive once the UserGuard is gone, so the two locks are not held
  // together here.
  std::lock_guard<std::mutex> lock(QueueLock());
  auto& v = q->timers;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd; }), v.end());
}

}  // namespace platform::user

using namespace platform::user;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  std::shared_ptr<Queue> q;
  if (hwnd) {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return 0;
    if (w->queue != ThisQueue()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    q = w->queue;
  } else {
    q = ThisQueue();
  }
  elapseMs = std::max(elapseMs, kMinimumElapse);
  elapseMs = std::min<UINT>(elapseMs, 0x7FFFFFFF);
  uint64_t now = platform::CurrentClock().MonotonicMs();
  std::lock_guard<std::mutex> lock(QueueLock());
  auto& timers = q->timers;
  if (!hwnd) {
    // A thread timer keeps its id when it is set again; a new one gets the next free id.
    bool known = id && std::any_of(timers.begin(), timers.end(),
                                   [&](const Timer& t) { return !t.hwnd && t.id == id; });
    if (!known) {
      static UINT_PTR next = 0x7FFF;
      do {
        // Ids run from 0x8000 to 0xFFFF and then start over, skipping those this queue's thread
        // timers use. The counter is shared by all threads and guarded by QueueLock().
        next = next >= 0xFFFF ? 0x8000 : next + 1;
      } while (std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == next; }));
      id = next;
    }
  }
  for (Timer& t : timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapseMs;
      t.proc = proc;
      t.due = now + elapseMs;
      return hwnd ? (id ? id : 1) : id;
    }
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.elapse = elapseMs;
  t.proc = proc;
  t.due = now + elapseMs;
  timers.push_back(t);
  q->wakeSeq++;
  q->cv.notify_all();
  // Zero would mean failure, so a window timer with id 0 reports 1, though it stays in the list
  // under 0.
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<Queue> q;
  if (hwnd) {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return FALSE;
    q = w->queue;
  } else {
    q = ThisQueue();
  }
  std::lock_guard<std::mutex> lock(QueueLock());
  auto& v = q->timers;
  auto it = std::find_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == v.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A due timer whose message has not been taken goes silently too, as messages are made only when
  // TakeTimerMessage reads the list.
  v.erase(it);
  return TRUE;
}
