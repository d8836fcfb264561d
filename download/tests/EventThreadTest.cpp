// The event worker base: a worker woken by its event counts its wakes until it is asked to stop;
// Stop wakes it, waits for it, clears the owner's flag and says whether a thread ran.
#include "download/EventThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "mfc/Sync.h"

namespace {

std::atomic<int> g_wakes{0};

void CountWakes(CEventThread* self) {
  while (self->GetState() != CEventThread::STATE_STOP) {
    if (::WaitForSingleObject(self->GetWakeEvent()->m_hObject, INFINITE) == WAIT_OBJECT_0) ++g_wakes;
  }
}

}  // namespace

TEST(EventThread, StopWakesTheWorkerWaitsForItAndClearsTheOwnersFlag) {
  CEventThread idle;
  EXPECT_EQ(idle.Stop(), 0);

  g_wakes = 0;
  int flag = 1;
  {
    CEventThread worker;
    ASSERT_TRUE(worker.StartWorker(&CountWakes, &flag));
    EXPECT_FALSE(worker.StartWorker(&CountWakes, nullptr));  // one thread an owner
    worker.GetWakeEvent()->SetEvent();
    while (g_wakes.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(worker.Stop(), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(worker.GetState(), CEventThread::STATE_STOP);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.Stop(), 0);
    // Started again, it is stopped by the destructor.
    ASSERT_TRUE(worker.StartWorker(&CountWakes, nullptr));
  }
  EXPECT_GE(g_wakes.load(), 2);
}
