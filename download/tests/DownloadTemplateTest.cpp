// The download-template window's jobs: a batch is taken whole as one job and goes out on the
// window's timer, oldest first; an empty or mismatched batch stays the caller's.
#include "download/DownloadTemplate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "win32/WinUser.h"

namespace templatetest {

BYTE* Packet(WORD type) {
  BYTE* p = new BYTE[20]();
  memcpy(p, &type, 2);
  return p;
}


TEST(DownloadTemplate, BatchesAreTakenWholeAndGoOutOnTheWindowsTimer) {
  CPtrArray packets;
  CShortArray lengths;
  EXPECT_FALSE(AddDownloadJob(packets, lengths, 4096));
  packets.Add(Packet(0x0505));
  EXPECT_FALSE(AddDownloadJob(packets, lengths, 4096));
  ASSERT_EQ(packets.GetSize(), 1);
  lengths.Add(20);
  packets.Add(Packet(0x0505));
  lengths.Add(20);
  ASSERT_TRUE(AddDownloadJob(packets, lengths, 4096));
  EXPECT_EQ(packets.GetSize(), 0);
  EXPECT_EQ(lengths.GetSize(), 0);
  packets.Add(Packet(0x0506));
  lengths.Add(20);
  ASSERT_TRUE(AddDownloadJob(packets, lengths, 4096));
  EXPECT_EQ(GetDownloadJobCount(), 2);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (GetDownloadJobCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(GetDownloadJobCount(), 0);
  EXPECT_FALSE(SendNextDownloadJob());
}

}  // namespace templatetest
