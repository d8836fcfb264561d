// Thread queues: posting, sending (within and across threads), retrieving and dispatching.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <strings.h>

#include "win32/Clock.h"
#include "win32/ErrorApi.h"
#include "win32/Synch.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

// Gives each thread a message queue and implements sending, posting, fetching and dispatching on
// it. Posted messages and input wait in lists until Fetch takes them, quit is a flag, and paint
// and timer messages are made up when nothing else is waiting. A send to another thread goes into
// the receiver's incoming list, ServeIncomingSends delivers it there, and the sender waits in
// AwaitReply, serving its own incoming sends meanwhile. QueueLock guards the queue contents and
// UserGuard the windows; both are released before a window procedure is called. Adding work raises
// wakeSeq, which is how a thread about to sleep learns that it has missed something.
struct QueueRegistry {
  // Weak pointers, so the registry does not keep a queue alive after its thread and the other
  // holders have let go of it.
  std::map<DWORD, std::weak_ptr<Queue>> byThread;
};

QueueRegistry& Registry() {
  // Allocated once and not freed, so a thread that ends during process exit can still remove its
  // entry.
  static QueueRegistry* r = new QueueRegistry;
  return *r;
}

void FailIncoming(Queue& q);

// Owns the thread's queue; when the thread ends, its windows go and its callers are released.
struct ThreadQueueHolder {
  std::shared_ptr<Queue> queue;
  DWORD threadId = 0;
  // The order matters. Windows are destroyed first, while the queue still works; alive is then
  // cleared under QueueLock so that Send can add nothing more; only then are the waiting senders
  // released. Failing them earlier would let a late send slip in and wait for ever.
  ~ThreadQueueHolder() {
    if (!queue) return;
    std::vector<HWND> mine;
    {
      UserGuard lock;
      for (Wnd* w : DesktopWnd()->children)
        if (w->queue == queue) mine.push_back(w->hwnd);
    }
    // Works on copied handles with UserGuard released, since destroying a window calls window
    // procedures and changes the child list being walked.
    for (HWND h : mine) DestroyWindow(h);
    {
      std::lock_guard<std::mutex> lock(QueueLock());
      queue->alive = false;
      Registry().byThread.erase(queue->threadId);
    }
    FailIncoming(*queue);
  }
};

thread_local ThreadQueueHolder t_holder;
thread_local DWORD t_threadId = 0;
// The message Fetch last handed out on this thread, peeked ones included; GetMessageTime and
// GetMessagePos read it.
thread_local MSG t_lastMsg{};

void Complete(SentMessage& sm, LRESULT result) {
  std::lock_guard<std::mutex> lock(QueueLock());
  // The first answer wins. After ReplyMessage has answered, the value the window procedure returns
  // later is dropped here.
  if (sm.done) return;
  sm.result = result;
  sm.done = true;
  // A message from SendNotifyMessage has no sender, so there is nobody to wake.
  if (sm.sender) {
    sm.sender->wakeSeq++;
    sm.sender->cv.notify_all();
  }
}

void FailIncoming(Queue& q) {
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard<std::mutex> lock(QueueLock());
    // The list is swapped out under the lock and completed outside it, because Complete takes the
    // same non-recursive mutex. The senders see a finished send with result 0.
    pending.swap(q.incoming);
  }
  for (auto& sm : pending) Complete(*sm, 0);
}

// Cut to 32 bits as message times are, so it wraps to zero after about 49.7 days.
DWORD NowMs() { return (DWORD)platform::CurrentClock().MonotonicMs(); }

void Post(Queue& q, const MSG& m) {
  std::lock_guard<std::mutex> lock(QueueLock());
  q.posted.push_back(m);
  // Raised under the same lock as the push, so a thread that read the old number and then found
  // nothing will not go to sleep on this message.
  q.wakeSeq++;
  q.cv.notify_all();
}

// Calls a window's procedure on its own thread, with the call hooks around it.
LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    UserGuard lock;
    Wnd* w = PeekWnd(hwnd);
    // The window may have been destroyed while the send was queued; the sender then gets 0.
    if (!w) return 0;
    // Only the procedure's address is taken under the lock. The call itself may send, wait or
    // destroy windows, so it has to run with the lock released.
    proc = w->proc;
  }
  if (HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{lParam, wParam, msg, hwnd};
    CallHooks(WH_CALLWNDPROC, HC_ACTION, 0, (LPARAM)&cwp);
  }
  return CallProc(proc, hwnd, msg, wParam, lParam);
}

// Waits on the caller's queue for a send to finish, serving sends that arrive meanwhile so two
// threads sending to each other never lock up. The time limit is on the layer's clock. A send
// that times out before its receiver took it is withdrawn, so it is never delivered later with
// parameters that may point into the sender's finished frame; one already being served is
// waited for, for the same reason.
bool AwaitReply(Queue& me, Queue& target, const std::shared_ptr<SentMessage>& sm, UINT timeoutMs, uint64_t sentAt) {
  const uint64_t deadline = sentAt + timeoutMs;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(QueueLock());
      // One mutex covers all queues, so the reply, this thread's incoming list and the target's
      // list can be looked at together.
      while (!sm->done && me.incoming.empty()) {
        if (timeoutMs == INFINITE) {
          me.cv.wait(lock);
          continue;
        }
        const uint64_t now = platform::CurrentClock().MonotonicMs();
        if (now >= deadline) {
          // Still in the target's list means that the receiver has not started on it. Once
          // ServeIncomingSends has popped it, it can no longer be withdrawn.
          auto queued = std::find(target.incoming.begin(), target.incoming.end(), sm);
          if (queued != target.incoming.end()) {
            target.incoming.erase(queued);
            sm->abandoned = true;
            return false;
          }
          me.cv.wait(lock);  // the receiver is serving it now
          continue;
        }
        // Short slices: a manual clock moves without waking anyone.
        me.cv.wait_for(lock, std::chrono::milliseconds(std::min<uint64_t>(deadline - now, 8)));
      }
      if (sm->done) return true;
    }
    // Runs with QueueLock released, since it takes that lock itself and calls window procedures.
    ServeIncomingSends();
  }
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT timeoutMs, bool* ok) {
  *ok = true;
  std::shared_ptr<Queue> target;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) {
      *ok = false;
      return 0;
    }
    target = w->queue;
  }
  auto me = ThisQueue();
  // Within one thread a send is a plain call of the procedure; the time limit plays no part.
  if (target == me) return Deliver(hwnd, msg, wParam, lParam);
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = hwnd;
  sm->msg = msg;
  sm->wParam = wParam;
  sm->lParam = lParam;
  sm->sender = me;
  // Taken before the queue lock, so time spent waiting for the lock counts against the limit.
  const uint64_t sentAt = platform::CurrentClock().MonotonicMs();
  {
    std::lock_guard<std::mutex> lock(QueueLock());
    // Checked under the same lock as the push. The ending thread clears alive under it too, so a
    // message is either refused here or still found by FailIncoming.
    if (!target->alive) {
      *ok = false;
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    target->incoming.push_back(sm);
    target->wakeSeq++;
    target->cv.notify_all();
  }
  if (!AwaitReply(*me, *target, sm, timeoutMs, sentAt)) {
    *ok = false;
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  std::lock_guard<std::mutex> lock(QueueLock());
  return sm->result;
}

// Windows the filter accepts: the window itself and its descendants.
struct Filter {
  HWND hwnd = nullptr;
  bool threadOnly = false;
  // Handles collected beforehand by MakeFilter, so Window can be tested under QueueLock without
  // taking UserGuard as well.
  std::vector<HWND> accepted;
  UINT min = 0, max = 0;
  // Zero for both ends accepts everything. With min above max the range wraps round: min 0x200 and
  // max 0x100 accept 0x200 and up, and 0x100 and down.
  bool Range(UINT m) const { return (min == 0 && max == 0) || (m >= min && m <= max) || (min > max && (m >= min || m <= max)); }
  bool Window(HWND h) const {
    if (threadOnly) return h == nullptr;
    if (!hwnd) return true;
    return std::find(accepted.begin(), accepted.end(), h) != accepted.end();
  }
};

bool MakeFilter(HWND hwnd, UINT min, UINT max, Filter* f) {
  f->min = min;
  f->max = max;
  // A handle of -1 asks for thread messages only, those posted without a window.
  if (hwnd == (HWND)(LONG_PTR)-1) {
    f->threadOnly = true;
    return true;
  }
  if (!hwnd) return true;
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  // A handle that names no window makes the whole fetch fail; GetMessage turns that into -1.
  if (!w) return false;
  f->hwnd = hwnd;
  std::vector<Wnd*> stack{w};
  while (!stack.empty()) {
    Wnd* c = stack.back();
    stack.pop_back();
    f->accepted.push_back(c->hwnd);
    for (Wnd* k : c->children) stack.push_back(k);
  }
  return true;
}

// Takes the oldest message that passes the filter and leaves those skipped in their places. The
// caller holds QueueLock.
bool TakeFrom(std::deque<MSG>& list, const Filter& f, bool remove, MSG* out) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!f.Range(it->message) || !f.Window(it->hwnd)) continue;
    *out = *it;
    if (remove) list.erase(it);
    return true;
  }
  return false;
}

bool TakePaint(Queue& q, const Filter& f, MSG* out) {
  // The counter is read first, so a queue with nothing to paint costs neither UserGuard nor a walk
  // over the windows.
  if (q.paintCount.load() == 0 || !f.Range(WM_PAINT) || f.threadOnly) return false;
  UserGuard lock;
  for (Wnd* w : AllWindows()) {
    if (!w->needsPaint || w->queue.get() != &q || !f.Window(w->hwnd)) continue;
    *out = MSG{w->hwnd, WM_PAINT, 0, 0, NowMs(), q.lastPos};
    return true;
  }
  return false;
}

// One pass over the sources, in Windows' order: sent (already served), posted, input, quit,
// paint, timers.
bool TryFetch(Queue& q, const Filter& f, UINT flags, MSG* out) {
  bool remove = flags & PM_REMOVE;
  // The high word of the flags picks the sources by QS_ bits, zero meaning all of them. PM_REMOVE
  // | (QS_PAINT << 16) fetches paint messages only.
  UINT types = flags >> 16;
  bool wantPosted = !types || (types & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE | QS_HOTKEY));
  bool wantInput = !types || (types & QS_INPUT);
  bool wantPaint = !types || (types & QS_PAINT);
  bool wantTimer = !types || (types & QS_TIMER);
  for (;;) {
    bool got = false, input = false;
    {
      std::lock_guard<std::mutex> lock(QueueLock());
      if (wantPosted && TakeFrom(q.posted, f, remove, out)) got = true;
      else if (wantInput && TakeFrom(q.input, f, remove, out)) got = input = true;
      else if (wantPosted && q.quit) {
        *out = MSG{nullptr, WM_QUIT, (WPARAM)q.quitCode, 0, NowMs(), q.lastPos};
        if (remove) q.quit = false;
        got = true;
      }
    }
    if (got) {
      // The filter may retarget a key to the focus window: the queued copy keeps its own window.
      const MSG queued = *out;
      if (input && !FilterInputMessage(*out, remove)) {
        if (!remove) {
          // A hook ate a message it only peeked at: drop it from the queue all the same.
          std::lock_guard<std::mutex> lock(QueueLock());
          // Found again by its contents, because the lock was released for the hooks and the list
          // may have changed since.
          for (auto it = q.input.begin(); it != q.input.end(); ++it)
            if (it->message == queued.message && it->hwnd == queued.hwnd && it->time == queued.time &&
                it->lParam == queued.lParam && it->wParam == queued.wParam) {
              q.input.erase(it);
              break;
            }
        }
        // A rejected message has left the queue in either case, so the next pass looks at what
        // follows it.
        continue;
      }
      return true;
    }
    break;
  }
  if (wantPaint && TakePaint(q, f, out)) return true;
  if (wantTimer && TakeTimerMessage(q, f.threadOnly ? (HWND)(LONG_PTR)-1 : f.hwnd, f.min, f.max, remove, out))
    return true;
  return false;
}

std::atomic<void (*)()> g_backendPoll{nullptr};
std::atomic<DWORD> g_backendThread{0};

// Sleeps until something may have arrived, and may also return with nothing new; callers that need
// a message look again. seenSeq must have been read before the sources were searched.
void WaitForMore(Queue& q, uint64_t seenSeq) {
  if (g_backendPoll && g_backendThread == q.threadId) {
    // The backend's events arrive outside the queue: look at them between short waits.
    {
      std::unique_lock<std::mutex> lock(QueueLock());
      if (q.wakeSeq == seenSeq && q.incoming.empty()) q.cv.wait_for(lock, std::chrono::milliseconds(8));
    }
    // Called with QueueLock released, since a poll that hands over events through PostInput needs
    // that lock.
    if (auto poll = g_backendPoll.load()) poll();
    return;
  }
  std::unique_lock<std::mutex> lock(QueueLock());
  if (q.wakeSeq != seenSeq || !q.incoming.empty()) return;
  uint64_t due;
  bool timers = NextDueTimer(q, platform::CurrentClock().MonotonicMs(), &due);
  if (timers) {
    // The clock may be a manual one that moves without telling anyone: look again soon.
    uint64_t now = platform::CurrentClock().MonotonicMs();
    uint64_t ms = due > now ? due - now : 0;
    // A timer due in 250 ms still gives waits of at most 10 ms, after which the clock is read
    // again. One already due gives 0.
    if (ms > 10) ms = 10;
    q.cv.wait_for(lock, std::chrono::milliseconds(ms));
  } else {
    // Without timers only a raised wakeSeq or an incoming send ends the wait; other wake-ups are
    // absorbed by the condition.
    q.cv.wait(lock, [&] { return q.wakeSeq != seenSeq || !q.incoming.empty(); });
  }
}

bool Fetch(MSG* msg, HWND hwnd, UINT min, UINT max, UINT flags, bool wait) {
  Filter f;
  if (!MakeFilter(hwnd, min, max, &f)) return false;
  auto q = ThisQueue();
  for (;;) {
    uint64_t seq;
    {
      std::lock_guard<std::mutex> lock(QueueLock());
      // Read before anything is searched. A message that arrives after the search then shows as a
      // changed number, and WaitForMore returns at once instead of sleeping on it.
      seq = q->wakeSeq;
    }
    ServeIncomingSends();
    if (TryFetch(*q, f, flags, msg)) {
      q->lastTime = msg->time;
      q->lastPos = msg->pt;
      // Stored before the hooks run, so changes a hook makes to the message do not reach
      // GetMessageTime and GetMessagePos.
      t_lastMsg = *msg;
      if (HasHooks(WH_GETMESSAGE)) CallHooks(WH_GETMESSAGE, HC_ACTION, flags & PM_REMOVE, (LPARAM)msg);
      return true;
    }
    if (!wait) return false;
    WaitForMore(*q, seq);
  }
}

}  // namespace

// One mutex for all queues, and not a recursive one: code holding it must not call Complete, Post,
// FindQueue or anything else that takes it.
std::mutex& QueueLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

DWORD ThisThreadId() {
  if (!t_threadId) t_threadId = GetCurrentThreadId();
  return t_threadId;
}

// Creates and registers the queue on a thread's first use. That step takes QueueLock, so get the
// queue before locking.
std::shared_ptr<Queue> ThisQueue() {
  if (!t_holder.queue) {
    auto q = std::make_shared<Queue>();
    q->threadId = ThisThreadId();
    std::lock_guard<std::mutex> lock(QueueLock());
    Registry().byThread[q->threadId] = q;
    t_holder.queue = q;
  }
  return t_holder.queue;
}

std::shared_ptr<Queue> FindQueue(DWORD threadId) {
  std::lock_guard<std::mutex> lock(QueueLock());
  auto it = Registry().byThread.find(threadId);
  // An entry whose queue has already been freed gives null, the same as an unknown thread.
  return it == Registry().byThread.end() ? nullptr : it->second.lock();
}

void SetBackendPoll(void (*poll)(), DWORD threadId) {
  // The thread is stored before the function, so a thread that sees the first poll installed also
  // sees whose it is.
  g_backendThread = threadId;
  g_backendPoll = poll;
}

// For changes kept outside the queue's own lists: raising the number makes a sleeping Fetch search
// its sources again.
void WakeQueue(Queue& q) {
  std::lock_guard<std::mutex> lock(QueueLock());
  q.wakeSeq++;
  q.cv.notify_all();
}

void PostInput(Queue& q, const MSG& m) {
  std::lock_guard<std::mutex> lock(QueueLock());
  q.input.push_back(m);
  q.wakeSeq++;
  q.cv.notify_all();
}

void ServeIncomingSends() {
  auto q = ThisQueue();
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard<std::mutex> lock(QueueLock());
      if (q->incoming.empty()) return;
      sm = q->incoming.front();
      q->incoming.pop_front();
      if (sm->abandoned) continue;
      // Used as a stack. A procedure that sends to another thread can end up here again through
      // AwaitReply, so the last entry is the innermost message being served.
      q->serving.push_back(sm);
    }
    LRESULT r = Deliver(sm->hwnd, sm->msg, sm->wParam, sm->lParam);
    {
      std::lock_guard<std::mutex> lock(QueueLock());
      q->serving.pop_back();
    }
    // Does nothing if the procedure has already answered through ReplyMessage.
    Complete(*sm, r);
  }
}

}  // namespace platform::user

using namespace platform::user;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> tops;
    {
      UserGuard lock;
      for (Wnd* w : DesktopWnd()->children) tops.push_back(w->hwnd);
    }
    // Sent one after another from copied handles with the lock released; a window that has gone by
    // its turn is just passed over.
    for (HWND h : tops) SendMessage(h, msg, wParam, lParam);
    return 0;
  }
  bool ok;
  return Send(hwnd, msg, wParam, lParam, INFINITE, &ok);
}

LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                           PDWORD_PTR result) {
  bool ok;
  LRESULT r = Send(hwnd, msg, wParam, lParam, timeoutMs, &ok);
  // Failure stores 0, which a procedure may also return; only the function's own return value
  // tells the two apart.
  if (result) *result = ok ? (DWORD_PTR)r : 0;
  return ok ? 1 : 0;
}

BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Queue> target;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return FALSE;
    target = w->queue;
  }
  if (target == ThisQueue()) {
    Deliver(hwnd, msg, wParam, lParam);
    return TRUE;
  }
  // The sender stays null: Complete wakes nobody, and InSendMessageEx reports the message as a
  // notification.
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = hwnd;
  sm->msg = msg;
  sm->wParam = wParam;
  sm->lParam = lParam;
  std::lock_guard<std::mutex> lock(QueueLock());
  if (!target->alive) return FALSE;
  target->incoming.push_back(sm);
  target->wakeSeq++;
  target->cv.notify_all();
  return TRUE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostThreadMessage(ThisThreadId(), msg, wParam, lParam);
  MSG m{hwnd, msg, wParam, lParam, NowMs(), POINT{}};
  GetCursorPos(&m.pt);
  if (hwnd == HWND_BROADCAST) {
    // The queue pointers are kept with the handles, so the queues stay valid after UserGuard is
    // released.
    std::vector<std::pair<HWND, std::shared_ptr<Queue>>> tops;
    {
      UserGuard lock;
      for (Wnd* w : DesktopWnd()->children) tops.emplace_back(w->hwnd, w->queue);
    }
    for (auto& t : tops) {
      m.hwnd = t.first;
      Post(*t.second, m);
    }
    return TRUE;
  }
  std::shared_ptr<Queue> target;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return FALSE;
    target = w->queue;
  }
  Post(*target, m);
  return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The calling thread gets a queue if it has none yet; another thread must already have one, or
  // the post fails.
  auto q = threadId == ThisThreadId() ? ThisQueue() : FindQueue(threadId);
  if (!q) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  MSG m{nullptr, msg, wParam, lParam, NowMs(), POINT{}};
  Post(*q, m);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  auto q = ThisQueue();
  std::lock_guard<std::mutex> lock(QueueLock());
  // A flag rather than a posted message, so TryFetch can hold it back until the waiting messages
  // are taken. Asking twice before it is fetched gives one WM_QUIT with the later code.
  q->quit = true;
  q->quitCode = exitCode;
  q->wakeSeq++;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Returns -1 for a bad filter window, which is non-zero: a loop that tests only for zero would
  // take it for a message.
  if (!Fetch(msg, hwnd, filterMin, filterMax, PM_REMOVE, true)) return -1;
  return msg->message != WM_QUIT;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  MSG scratch;
  return Fetch(msg ? msg : &scratch, hwnd, filterMin, filterMax, removeMsg, false);
}

BOOL WaitMessage() {
  auto q = ThisQueue();
  uint64_t seq;
  {
    std::lock_guard<std::mutex> lock(QueueLock());
    seq = q->wakeSeq;
    if (!q->posted.empty() || !q->input.empty() || q->quit) return TRUE;
  }
  ServeIncomingSends();
  if (q->paintCount.load() > 0) return TRUE;
  uint64_t due;
  {
    std::lock_guard<std::mutex> lock(QueueLock());
    if (NextDueTimer(*q, platform::CurrentClock().MonotonicMs(), &due) &&
        due <= platform::CurrentClock().MonotonicMs())
      return TRUE;
  }
  WaitForMore(*q, seq);
  ServeIncomingSends();
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER || msg->message == WM_SYSTIMER) {
    if (msg->lParam) {
      // A timer with a callback: the callback runs instead of the window procedure.
      auto proc = (TIMERPROC)msg->lParam;
      proc(msg->hwnd, msg->message, msg->wParam, NowMs());
      return 0;
    }
  }
  // Tested after the timer callbacks, because a timer that belongs to no window still has its
  // callback to run.
  if (!msg->hwnd) return 0;
  WNDPROC proc;
  {
    UserGuard lock;
    Wnd* w = FindWnd(msg->hwnd);
    if (!w) return 0;
    // A window procedure runs only on the thread that owns the window, so a message for another
    // thread's window is refused.
    if (w->queue != ThisQueue()) {
      SetLastError(ERROR_MESSAGE_SYNC_ONLY);
      return 0;
    }
    proc = w->proc;
  }
  LRESULT r = CallProc(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    bool frameDue = false;
    {
      // The internal-paint request is answered by one WM_PAINT, painted or not.
      UserGuard lock;
      // Looked up again, as the procedure may have destroyed its own window.
      if (Wnd* w = PeekWnd(msg->hwnd)) {
        w->internalPaint = false;
        // A handler that validated its client area without BeginPaint leaves only the frame due:
        // it is painted now, or the window would be asked to paint again and again.
        if (w->ncPaint && w->update.IsEmpty()) {
          w->ncPaint = false;
          frameDue = true;
        }
        UpdatePaintFlag(w);
      }
    }
    // Sent after UserGuard is released, since it calls the window procedure. The 1 stands for the
    // whole frame.
    if (frameDue) SendMessage(msg->hwnd, WM_NCPAINT, 1, 0);
  }
  return r;
}

BOOL InSendMessage() { return InSendMessageEx(nullptr) & ISMEX_SEND; }

DWORD InSendMessageEx(LPVOID) {
  auto q = ThisQueue();
  std::lock_guard<std::mutex> lock(QueueLock());
  if (q->serving.empty()) return ISMEX_NOSEND;
  auto& sm = q->serving.back();
  DWORD r = sm->sender ? ISMEX_SEND : ISMEX_NOTIFY;
  // Only ReplyMessage can have set done at this point, because the normal completion comes after
  // the message has left serving.
  if (sm->done) r |= ISMEX_REPLIED;
  return r;
}

// Releases the waiting sender early while the procedure goes on. Fails when no send is being
// served, when it is a notification, or when it has been answered already.
BOOL ReplyMessage(LRESULT result) {
  auto q = ThisQueue();
  std::shared_ptr<SentMessage> sm;
  {
    std::lock_guard<std::mutex> lock(QueueLock());
    if (q->serving.empty()) return FALSE;
    sm = q->serving.back();
    if (!sm->sender || sm->done) return FALSE;
  }
  Complete(*sm, result);
  return TRUE;
}

// Worked out from what is waiting now, so asking does not reset anything and the same bits come
// back until the messages are taken.
DWORD GetQueueStatus(UINT flags) {
  auto q = ThisQueue();
  DWORD now = 0;
  {
    std::lock_guard<std::mutex> lock(QueueLock());
    if (!q->posted.empty()) now |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    for (const MSG& m : q->input) {
      if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) now |= QS_KEY;
      else if (m.message == WM_MOUSEMOVE) now |= QS_MOUSEMOVE;
      else now |= QS_MOUSEBUTTON;
    }
    if (!q->incoming.empty()) now |= QS_SENDMESSAGE;
    uint64_t due;
    if (NextDueTimer(*q, platform::CurrentClock().MonotonicMs(), &due) && due <= platform::CurrentClock().MonotonicMs())
      now |= QS_TIMER;
  }
  if (q->paintCount.load() > 0) now |= QS_PAINT;
  return now & flags;
}

BOOL GetInputState() { return (GetQueueStatus(QS_INPUT) & QS_INPUT) != 0; }
LONG GetMessageTime() { return (LONG)t_lastMsg.time; }
// Each coordinate is kept as a signed 16-bit half: x = -5 and y = 10 give 0x000AFFFB.
DWORD GetMessagePos() { return MAKELONG((WORD)(SHORT)t_lastMsg.pt.x, (WORD)(SHORT)t_lastMsg.pt.y); }
LPARAM GetMessageExtraInfo() { return 0; }

UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  struct Names {
    std::mutex mutex;
    std::vector<std::string> list;  // index + 0xC000 is the id
  };
  static Names* names = new Names;
  std::lock_guard<std::mutex> lock(names->mutex);
  // Names are compared without case, and a known one gets its old id back. Entries are not
  // removed, so an id keeps its meaning for the life of the process.
  for (size_t i = 0; i < names->list.size(); ++i)
    if (strcasecmp(names->list[i].c_str(), name) == 0) return (UINT)(0xC000 + i);
  // Ids run from 0xC000 to 0xFFFF, which leaves room for 0x4000 names.
  if (names->list.size() >= 0x4000) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  names->list.emplace_back(name);
  return (UINT)(0xC000 + names->list.size() - 1);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD wakeMask, DWORD flags) {
  // Kernel objects and the queue have no common wait: the queue wakes us at once, the objects
  // are looked at every few milliseconds.
  auto q = ThisQueue();
  auto start = std::chrono::steady_clock::now();
  bool waitAll = flags & MWMO_WAITALL;
  for (;;) {
    if (count) {
      // A zero timeout only looks at the objects; they are checked before the queue, so a
      // signalled object wins over waiting messages.
      DWORD r = WaitForMultipleObjects(count, handles, waitAll, 0);
      if (r != WAIT_TIMEOUT) return r;
    }
    ServeIncomingSends();
    // The queue counts as one more object after the handles: with three handles, a message returns
    // WAIT_OBJECT_0 + 3.
    if (GetQueueStatus(wakeMask)) return WAIT_OBJECT_0 + count;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (ms != INFINITE && (DWORD)elapsed.count() >= ms) return WAIT_TIMEOUT;
    std::unique_lock<std::mutex> lock(QueueLock());
    // A send that came in after the last serving has already given its wake-up, so it has to be
    // served before sleeping.
    if (!q->incoming.empty()) continue;
    // Nothing wakes the queue when a timer falls due or the caller's time is up: sleep no longer
    // than either, or a 16-ms timer is read 20 ms late and an animation runs at 50 frames a second.
    uint64_t slice = count ? 5 : 20;
    // Elapsed time was found below ms just above, so this cannot go negative: a limit of 12 ms
    // with 9 gone leaves 3.
    if (ms != INFINITE) slice = std::min<uint64_t>(slice, ms - (DWORD)elapsed.count());
    uint64_t due;
    if ((wakeMask & QS_TIMER) && NextDueTimer(*q, platform::CurrentClock().MonotonicMs(), &due)) {
      const uint64_t now = platform::CurrentClock().MonotonicMs();
      slice = std::min<uint64_t>(slice, due > now ? due - now : 0);
    }
    if (slice == 0) continue;
    q->cv.wait_for(lock, std::chrono::milliseconds(slice));
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wakeMask) {
  return MsgWaitForMultipleObjectsEx(count, handles, ms, wakeMask, waitAll ? MWMO_WAITALL : 0);
}
