/*
 * Exercises the global, local and process-heap allocators along with the memory status calls.
 * Movable blocks are reached through a handle that must be locked to get an address, while fixed
 * blocks use their address as the handle. The tests follow blocks through growing, locking and
 * freeing, and check the last error where a return value alone is ambiguous.
 */
#include "win32/MemoryApi.h"

#include <gtest/gtest.h>

#include <thread>

TEST(MemoryApi, MovableBlocksLockZeroAndGiveTheirHandleBack) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40000);
  ASSERT_NE(h, nullptr);
  EXPECT_LE((UINT_PTR)h, 0xFFFFFFFFu);  // fits the 32-bit fields that keep it
  EXPECT_EQ(GlobalSize(h), 40000u);
  auto* p = (unsigned char*)GlobalLock(h);
  ASSERT_NE(p, nullptr);
  // The OR is zero only if both the first and the last byte are.
  EXPECT_EQ(p[0] | p[39999], 0);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_TRUE(GlobalUnlock(h));   // still locked once
  EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
  // GlobalUnlock returns FALSE both when the count reaches zero and when it fails; the last error
  // separates the two.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_LOCKED);
  // Null means success here; a failed free returns the handle it was given.
  EXPECT_EQ(GlobalFree(h), nullptr);
  // A freed handle is no longer valid anywhere.
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalLock(h), nullptr);
}

TEST(MemoryApi, FixedBlocksAreTheirOwnAddressBelowFourGigabytes) {
  auto* p = (char*)GlobalAlloc(GPTR, 100);
  ASSERT_NE(p, nullptr);
  EXPECT_LE((UINT_PTR)p, 0xFFFFFFFFu);
  EXPECT_EQ(GlobalLock((HGLOBAL)p), p);
  EXPECT_EQ(GlobalHandle(p), (HGLOBAL)p);
  // Marks the last byte of the old size, so the later move must carry over the full 100 bytes.
  p[99] = 7;
  // Growing past its pages moves it only when allowed.
  EXPECT_EQ(GlobalReAlloc(p, 100000, 0), nullptr);
  // The refused call above left p valid. After this one succeeds the block may lie elsewhere, so
  // only q is used.
  auto* q = (char*)GlobalReAlloc(p, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q[99], 7);
  EXPECT_EQ(q[99999], 0);
  EXPECT_EQ(GlobalSize(q), 100000u);
  EXPECT_EQ(GlobalFree(q), nullptr);
  auto* l = (char*)LocalAlloc(LPTR, 16);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l[15], 0);
  EXPECT_EQ(LocalFree(l), nullptr);
}

TEST(MemoryApi, ReAllocKeepsContentAndRespectsLocks) {
  HGLOBAL h = GlobalAlloc(GHND, 4);
  // This inline lock is held until the GlobalUnlock below, which is what blocks the first attempt
  // to grow.
  memcpy(GlobalLock(h), "abcd", 4);
  // Locked and not allowed to move: no growth.
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT), nullptr);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT), h);
  // The handle survives the growth but the address may not, so the block is locked again for a
  // fresh pointer.
  auto* p = (char*)GlobalLock(h);
  EXPECT_EQ(std::string(p, 4), "abcd");
  EXPECT_EQ(p[(1 << 20) - 1], 0);
  EXPECT_EQ(GlobalHandle(p), h);
  GlobalUnlock(h);
  GlobalFree(h);
  // A movable block of no bytes exists but has no address.
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalLock(empty), nullptr);
  EXPECT_EQ(GlobalFree(empty), nullptr);
}

TEST(MemoryApi, HandlesPassBetweenThreads) {
  HGLOBAL h = GlobalAlloc(GHND, 8);
  // The handle, not a pointer, crosses to the thread, and join finishes the write before the main
  // thread reads it.
  std::thread([h] {
    auto* p = (char*)GlobalLock(h);
    p[0] = 'x';
    GlobalUnlock(h);
  }).join();
  EXPECT_EQ(*(char*)GlobalLock(h), 'x');
  GlobalUnlock(h);
  std::thread([h] { EXPECT_EQ(GlobalFree(h), nullptr); }).join();
}

TEST(MemoryApi, HeapReAllocInPlaceOnlyFailsWhenTheBlockCannotGrow) {
  HANDLE heap = GetProcessHeap();
  auto* p = (char*)HeapAlloc(heap, HEAP_ZERO_MEMORY, 10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeapSize(heap, 0, p), 10u);
  memcpy(p, "0123456789", 10);
  // Within the room the block was given: grows where it is, zero-filled.
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY | HEAP_ZERO_MEMORY, p, 16), p);
  // Byte 15 is the last of the six added by growing from 10 to 16.
  EXPECT_EQ(p[15], 0);
  // Beyond it: NULL, and the block stays valid and unchanged.
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 4096), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(std::string(p, 10), "0123456789");
  // Without the in-place flag the block may move, and bytes 10 to 4095 must come back zeroed.
  auto* q = (char*)HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 4096);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(std::string(q, 10), "0123456789");
  EXPECT_EQ(q[4095], 0);
  EXPECT_EQ(HeapSize(heap, 0, q), 4096u);
  EXPECT_TRUE(HeapFree(heap, 0, q));
  // Freeing null succeeds and does nothing.
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}

TEST(MemoryApi, MemoryStatusReportsPhysicalMemory) {
  MEMORYSTATUSEX ex{};
  // The Ex call requires the caller to fill in the size first; the older GlobalMemoryStatus sets
  // dwLength itself.
  ex.dwLength = sizeof ex;
  ASSERT_TRUE(GlobalMemoryStatusEx(&ex));
  EXPECT_GT(ex.ullTotalPhys, 0u);
  EXPECT_LE(ex.ullAvailPhys, ex.ullTotalPhys);
  EXPECT_LE(ex.dwMemoryLoad, 100u);
  MEMORYSTATUS st{};
  GlobalMemoryStatus(&st);
  EXPECT_EQ(st.dwLength, sizeof st);
  // The older call's total stays within 32 bits, even on a machine with more than 4 GB.
  EXPECT_LE(st.dwTotalPhys, 0xFFFFFFFFu);
}
