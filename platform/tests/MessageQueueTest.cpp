// Thread queues: sending across threads, retrieval order, filters, quitting, registered messages.
#include <atomic>
#include <chrono>
#include <thread>

#include "WindowTestSupport.h"
#include "win32/user/UserState.h"

using namespace wintest;

namespace {

struct MessageQueueTest : ::testing::Test {
  CleanDesktop clean;
  void SetUp() override { ClearLog(); }
};

std::atomic<std::thread::id> g_servedOn;

std::atomic<int> g_served{0};

// Waits (without a clock) until a send to this thread's queue has arrived.
void AwaitIncomingSend() {
  while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) std::this_thread::yield();
}

LRESULT CALLBACK AddingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 1) {
    ++g_served;
    g_servedOn = std::this_thread::get_id();
    return (LRESULT)(w + (WPARAM)l);
  }
  if (m == WM_USER + 2) {
    // Reply early, then go on working: the sender is released with the early answer.
    ReplyMessage(7);
    EXPECT_TRUE(InSendMessageEx(nullptr) & ISMEX_REPLIED);
    return 8;
  }
  if (m == WM_USER + 3) return InSendMessage();
  if (m == WM_USER + 4) {
    // Calls back into the sending thread's window while that thread waits for us.
    return SendMessage((HWND)l, WM_USER + 1, 100, 1) + 1;
  }
  return DefWindowProc(h, m, w, l);
}

HWND MakeAdder() {
  WNDCLASS wc{};
  wc.lpfnWndProc = AddingProc;
  wc.lpszClassName = "TestAdder";
  RegisterClass(&wc);
  return CreateWindow("TestAdder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(MessageQueueTest, SendFromAWorkerWaitsUntilTheOwnerPumps) {
  HWND w = MakeAdder();
  std::atomic<bool> returned{false};
  LRESULT result = 0;
  std::thread worker([&] {
    result = SendMessage(w, WM_USER + 1, 20, 22);
    returned = true;
    PostMessage(w, WM_USER + 9, 0, 0);  // wakes the owner's GetMessage
  });
  // The send has arrived but nobody pumps yet: the worker cannot have returned.
  AwaitIncomingSend();
  EXPECT_FALSE(returned);
  MSG msg;
  ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);  // serves the send inside, returns the post
  EXPECT_EQ(msg.message, (UINT)WM_USER + 9);
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(g_servedOn.load(), std::this_thread::get_id());
}

TEST_F(MessageQueueTest, SendersServeSendsWhileTheyWait) {
  HWND mine = MakeAdder();
  std::atomic<bool> done{false};
  LRESULT result = 0;
  std::thread worker([&] {
    HWND theirs = MakeAdder();
    // Sends to our window and, while waiting, is itself sent to from our thread.
    result = SendMessage(mine, WM_USER + 4, 0, (LPARAM)theirs);
    done = true;
    DestroyWindow(theirs);
  });
  // Meanwhile this thread sends to the worker's window... which only answers because the worker,
  // waiting in its own send, serves incoming sends.
  while (!done) {
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(result, 102);
  (void)mine;
}

TEST_F(MessageQueueTest, RepliesEarlyAndKnowsWhenInASend) {
  HWND w = MakeAdder();
  EXPECT_EQ(SendMessage(w, WM_USER + 3, 0, 0), FALSE);  // same thread: a plain call
  LRESULT early = 0, inSend = 0;
  std::thread worker([&] {
    early = SendMessage(w, WM_USER + 2, 0, 0);
    inSend = SendMessage(w, WM_USER + 3, 0, 0);
    PostMessage(w, WM_NULL, 0, 0);
  });
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0 && msg.message != WM_NULL) {
  }
  worker.join();
  EXPECT_EQ(early, 7);
  EXPECT_EQ(inSend, TRUE);
}

TEST_F(MessageQueueTest, SendTimesOutOnTheLayersClockAndIsNeverDeliveredLate) {
  platform::ManualClock clock;
  platform::ScopedClock useClock(clock);
  HWND w = MakeAdder();
  g_served = 0;
  std::atomic<bool> returned{false};
  DWORD_PTR result = 123;
  LRESULT ok = 1;
  DWORD error = 0;
  std::thread worker([&] {
    ok = SendMessageTimeout(w, WM_USER + 1, 1, 1, SMTO_NORMAL, 30, &result);
    error = GetLastError();
    returned = true;
  });
  AwaitIncomingSend();
  clock.Advance(29);
  EXPECT_FALSE(returned);  // real time passing does not end the wait; only the layer's clock does
  clock.Advance(1);
  worker.join();
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(error, (DWORD)ERROR_TIMEOUT);
  // The withdrawn send is not served later: its parameters may point into a finished frame.
  EXPECT_FALSE(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE);
  Pump();
  EXPECT_EQ(g_served.load(), 0);
}

TEST_F(MessageQueueTest, MessagesComeSentPostedInputQuitPaintTimer) {
  platform::ManualClock clock;
  platform::ScopedClock useClock(clock);
  HWND w = CreateWindow(LoggingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  SetFocus(w);
  Pump();
  ClearLog();
  SetTimer(w, 1, 100, nullptr);
  clock.Advance(100);
  InvalidateRect(w, nullptr, TRUE);
  platform::user::InjectKey('A', true);
  PostMessage(w, WM_USER + 1, 0, 0);
  PostMessage(w, WM_USER + 2, 0, 0);
  PostQuitMessage(3);
  std::thread sender([w] { SendMessage(w, WM_USER + 10, 0, 0); });
  AwaitIncomingSend();

  std::vector<UINT> order;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(msg.message);
    if (msg.message == WM_QUIT) {
      EXPECT_EQ(msg.wParam, 3u);
      continue;
    }
    if (msg.message == WM_TIMER) break;
    DispatchMessage(&msg);  // WM_PAINT must be validated to stop coming
  }
  auto log = TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().msg, (UINT)WM_USER + 10);  // the send was served before anything was returned
  std::vector<UINT> want{WM_USER + 1, WM_USER + 2, WM_KEYDOWN, WM_QUIT, WM_PAINT, WM_TIMER};
  EXPECT_EQ(order, want);
  sender.join();
  platform::user::InjectKey('A', false);
  Pump();
}

TEST_F(MessageQueueTest, FiltersAndPeekingWithoutRemoving) {
  HWND a = CreateWindow(LoggingClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindow(LoggingClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(b, WM_USER + 2, 0, 0);
  PostMessage(a, WM_USER + 3, 0, 0);
  PostThreadMessage(GetWindowThreadProcessId(a, nullptr), WM_USER + 4, 0, 0);
  MSG msg;
  EXPECT_TRUE(PeekMessage(&msg, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_USER + 2);
  EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 3, WM_USER + 4, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_USER + 3);
  EXPECT_TRUE(PeekMessage(&msg, (HWND)(LONG_PTR)-1, 0, 0, PM_REMOVE));  // thread messages only
  EXPECT_EQ(msg.message, (UINT)WM_USER + 4);
  EXPECT_EQ(msg.hwnd, nullptr);
  std::vector<UINT> rest;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) rest.push_back(msg.message);
  EXPECT_EQ(rest, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_EQ(GetMessage(&msg, (HWND)(UINT_PTR)0x7FFFFFF0, 0, 0), -1);  // not a window
}

TEST_F(MessageQueueTest, QuitEndsTheLoopAfterPostedMessages) {
  HWND w = CreateWindow(LoggingClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  PostQuitMessage(5);
  PostMessage(w, WM_USER, 0, 0);
  MSG msg;
  EXPECT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, (UINT)WM_USER);
  EXPECT_EQ(GetMessage(&msg, nullptr, WM_USER, WM_USER), 0);  // WM_QUIT passes any filter
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(MessageQueueTest, ThreadMessagesAndThreadEnd) {
  std::atomic<DWORD> tid{0};
  std::atomic<HWND> made{nullptr};
  UINT got = 0;
  std::thread worker([&] {
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    made = CreateWindow(LoggingClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    tid = GetWindowThreadProcessId(made, nullptr);
    if (GetMessage(&msg, nullptr, 0, 0) > 0) got = msg.message;
  });
  while (!tid) std::this_thread::yield();
  EXPECT_TRUE(PostThreadMessage(tid, WM_APP + 1, 0, 0));
  worker.join();
  EXPECT_EQ(got, (UINT)WM_APP + 1);
  // The thread's windows went with it.
  EXPECT_FALSE(IsWindow(made));
  EXPECT_FALSE(PostThreadMessage(tid, WM_APP + 1, 0, 0));
}

TEST_F(MessageQueueTest, RegisteredMessagesAreOnePerNameForTheProcess) {
  UINT a = RegisterWindowMessage("Compile Update Data");
  UINT b = RegisterWindowMessage("compile update data");
  UINT c = RegisterWindowMessage("Open DataTip");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  UINT fromWorker = 0;
  std::thread([&] { fromWorker = RegisterWindowMessage("Open DataTip"); }).join();
  EXPECT_EQ(fromWorker, c);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

}  // namespace
