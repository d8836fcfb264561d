#include "download/InitPacketQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "foundation/RunLog.h"
#include "market/Packets.h"
#include "win32/Synch.h"
#include "win32/WinUser.h"

namespace initqueue {

const char kInitQueueSource[] = ".\\DataInitThread.cpp";
constexpr UINT kApplyPacket = WM_APP + 0x103;
constexpr DWORD kWorkerWakeMs = 1000;

struct InitQueue {
  std::mutex lock;
  std::deque<CommNotice*> records;
  // The worker's wake-up: a new packet, else once a second. The queue is never destroyed, so the
  // worker may wait on it while the process ends.
  std::condition_variable wake;
  HWND applyWindow = nullptr;
  bool started = false;
  InitPacketApplier apply = nullptr;
};

// Never destroyed: the worker runs until the process ends and may still look at it on the way out.
InitQueue& Queue() {
  static InitQueue* queue = new InitQueue;
  return *queue;
}

#pragma pack(push, 1)
struct WorkerStartBlock {
  DWORD reserved[3];
  volatile LONG running;
  InitQueue* queue;
  HANDLE runs;  // set with the running flag: the starter waits on it, not on the clock
};
#pragma pack(pop)

LRESULT CALLBACK InitApplyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kApplyPacket) return DefWindowProc(hwnd, msg, wParam, lParam);
  CommNotice* record = reinterpret_cast<CommNotice*>(lParam);
  InitPacketApplier apply;
  {
    std::lock_guard<std::mutex> guard(Queue().lock);
    apply = Queue().apply;
  }
  if (apply && record) apply(record);
  FreeInitQueueRecord(record);
  return 0;
}

// The window on the queuing thread to which the worker posts the checked packets, in their order.
HWND MakeApplyWindow() {
  static const char kClass[] = "QvInitPacketApply";
  WNDCLASS wc{};
  wc.lpfnWndProc = InitApplyProc;
  wc.lpszClassName = kClass;
  RegisterClass(&wc);
  return CreateWindowEx(0, kClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

CommNotice* TakeFirst(InitQueue& queue) {
  std::unique_lock<std::mutex> guard(queue.lock);
  queue.wake.wait_for(guard, std::chrono::milliseconds(kWorkerWakeMs), [&queue] { return !queue.records.empty(); });
  if (queue.records.empty()) return nullptr;
  CommNotice* record = queue.records.front();
  queue.records.pop_front();
  return record;
}

// What can be known without the market tables: a packet with no bytes to speak of, or without an
// answer value, is dropped; one that names no market is logged and dropped.
bool IsPacketToApply(const CommNotice* record) {
  if (!record || !record->pData || record->nTotal <= 20 || record->nReceived == 0) return false;
  SHORT markets;
  memcpy(&markets, record->pData + 16, sizeof markets);
  if (markets <= 0) {
    WriteErrorReport("Corvanex", kInitQueueSource, 200, "非法初始化包");
    return false;
  }
  return true;
}

void HandOver(InitQueue& queue, CommNotice* record) {
  HWND window;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    window = queue.applyWindow;
  }
  if (!IsPacketToApply(record) || !window || !::PostMessage(window, kApplyPacket, 0, (LPARAM)record))
    FreeInitQueueRecord(record);
}

}  // namespace initqueue


void SetInitPacketApplier(InitPacketApplier apply) {
  std::lock_guard<std::mutex> guard(initqueue::Queue().lock);
  initqueue::Queue().apply = apply;
}

CommNotice* MakeInitQueueRecord(const CommNotice& answer) {
  const int length = std::min(answer.nTotal, answer.nReceived);
  if (!answer.pData || length <= 0) return nullptr;
  auto* record = new CommNotice{};
  record->nSize = 0;
  record->nSender = answer.nSender;
  record->nEvent = 0;
  record->nValue = (int)answer.nStage;
  record->nStage = 1;
  record->pszError = nullptr;
  record->nTotal = length;
  // The answer's value: the length received, never 0 for a packet with bytes.
  record->nReceived = length;
  record->pData = new BYTE[length];
  memcpy(record->pData, answer.pData, length);
  return record;
}

void FreeInitQueueRecord(CommNotice* record) {
  if (!record) return;
  delete[] record->pData;
  delete record;
}

void EnqueueInitPacket(CommNotice* record) {
  if (!record) return;
  initqueue::InitQueue& queue = initqueue::Queue();
  bool start = false;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.records.push_back(record);
    if (!queue.started) start = queue.started = true;
  }
  if (start) {
    HWND window = initqueue::MakeApplyWindow();
    {
      std::lock_guard<std::mutex> guard(queue.lock);
      queue.applyWindow = window;
    }
    auto* block = new initqueue::WorkerStartBlock{};
    block->queue = &queue;
    block->runs = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (HANDLE thread = ::CreateThread(nullptr, 0, InitPacketWorker, block, 0, nullptr)) {
      while (!block->running) ::WaitForSingleObject(block->runs, INFINITE);
      ::CloseHandle(thread);
    }
  }
  // The worker looks at least once a second; a new packet wakes it at once.
  queue.wake.notify_one();
}

DWORD WINAPI InitPacketWorker(LPVOID startBlock) {
  auto* block = static_cast<initqueue::WorkerStartBlock*>(startBlock);
  initqueue::InitQueue& queue = *block->queue;
  block->running = 1;
  ::SetEvent(block->runs);
  // One at a time, in the order they came.
  for (;;)
    if (CommNotice* record = initqueue::TakeFirst(queue)) initqueue::HandOver(queue, record);
  return 0;
}

int GetInitPacketQueueLength() {
  std::lock_guard<std::mutex> guard(initqueue::Queue().lock);
  return (int)initqueue::Queue().records.size();
}

IMPLEMENT_DYNCREATE(CDataInitThread, CWinThread)

BOOL CDataInitThread::InitInstance() {
  if (CommNotice* record = initqueue::TakeFirst(initqueue::Queue())) initqueue::HandOver(initqueue::Queue(), record);
  return FALSE;
}
