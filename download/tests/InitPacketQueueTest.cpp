// The initial-packet queue: empty and malformed packets are dropped (only the one that names no
// market is logged), the rest come back to the queuing thread one by one in their order, and a
// packet handed back to the page frame's step fills the market tables on that thread.
#include "download/InitPacketQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ProgramPaths.h"
#include "localdata/MassDataFile.h"
#include "market/MarketTable.h"
#include "market/Packets.h"
#include "pageframe/QvChildFrame.h"
#include "testing/TempFolder.h"

namespace initqueuetest {

using Bytes = std::vector<BYTE>;

struct Applied {
  int tag;
  DWORD thread;
};
std::vector<Applied> g_applied;

void Record(CommNotice* record) { g_applied.push_back({record->pData[2], ::GetCurrentThreadId()}); }

// An initial packet: the answer head, the market count, then the blocks; byte 2 tags it.
Bytes Packet(SHORT markets, const std::vector<Bytes>& blocks, BYTE tag) {
  Bytes p(20, 0);
  const WORD type = 0x0101;
  memcpy(&p[0], &type, 2);
  p[2] = tag;
  memcpy(&p[16], &markets, 2);
  for (const Bytes& b : blocks) p.insert(p.end(), b.begin(), b.end());
  return p;
}

// A market block of one stock type and the given number of 32-byte stock records.
Bytes Block(WORD type, const char* name, int stocks) {
  Bytes block(32, 0);
  strncpy((char*)block.data(), name, 19);
  memcpy(&block[20], &type, 2);
  const SHORT types = 1;
  memcpy(&block[22], &types, 2);
  const int date = 20240105;
  memcpy(&block[24], &date, 4);
  StockTypeInfo entry{};
  strcpy(entry.szName, "A股");
  entry.wType = (WORD)(type | 1);
  entry.nCount = (SHORT)stocks;
  entry.nPriceUnit = 1000;
  entry.nDayMinutes = 240;
  for (auto& s : entry.sessions) s.nOpen = s.nClose = -1;
  entry.sessions[0] = {570, 690};
  entry.sessions[1] = {780, 900};
  block.insert(block.end(), (BYTE*)&entry, (BYTE*)&entry + sizeof entry);
  block.insert(block.end(), (BYTE*)&stocks, (BYTE*)&stocks + 4);
  for (int i = 0; i < stocks; ++i) {
    Bytes record(32, 0);
    memcpy(&record[0], &entry.wType, 2);
    char code[16];
    snprintf(code, sizeof code, "%06d", 600000 + i);
    memcpy(&record[2], code, 6);
    strcpy((char*)&record[8], "股票");
    block.insert(block.end(), record.begin(), record.end());
  }
  return block;
}

// The record of a whole answer; without its answer value (offset 28) when `value` is false.
CommNotice* Queued(Bytes bytes, bool value = true) {
  CommNotice answer{};
  answer.nTotal = answer.nReceived = (int)bytes.size();
  answer.pData = bytes.data();
  CommNotice* record = MakeInitQueueRecord(answer);
  if (record && !value) record->nReceived = 0;
  return record;
}

template <class Done>
bool PumpUntil(Done done, int seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  MSG msg;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct InitPacketQueueTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override {
    ResetProgramDirCaches();
    g_applied.clear();
  }
  void TearDown() override {
    SetInitPacketApplier(nullptr);
    // The markets the packets made, with the large-order files they opened.
    ForEachMarket([](int, CStockList* list) {
      ReleaseMassDataFile(list);
      return false;
    });
    FreeMarketTable();
  }
  std::string RunLog() { return folder.Read("Setting/runlog.dat"); }
};


TEST_F(InitPacketQueueTest, BadPacketsAreDroppedAndTheRestComeBackToTheQueuingThreadInOrder) {
  SetInitPacketApplier(Record);
  EXPECT_EQ(MakeInitQueueRecord(CommNotice{}), nullptr);
  struct Case {
    const char* what;
    Bytes bytes;
    bool value;
  } cases[] = {
      {"20 bytes", Packet(1, {}, 1), true},
      {"no market", Packet(0, {Bytes(1, 0)}, 2), true},
      {"negative market count", Packet(-3, {Bytes(40, 0)}, 3), true},
      {"no answer value", Packet(1, {Block(0x1100, "上海", 1)}, 4), false},
      {"first", Packet(1, {Block(0x1100, "上海", 1)}, 5), true},
      {"second", Packet(1, {Block(0x1200, "深圳", 1)}, 6), true},
  };
  for (Case& c : cases) {
    CommNotice* record = Queued(c.bytes, c.value);
    ASSERT_NE(record, nullptr) << c.what;
    EnqueueInitPacket(record);
  }
  ASSERT_TRUE(PumpUntil([] { return g_applied.size() >= 2 && GetInitPacketQueueLength() == 0; }));
  // Whatever else was still on its way has had its chance.
  PumpUntil([] { return false; }, 1);
  ASSERT_EQ(g_applied.size(), 2u);
  EXPECT_EQ(g_applied[0].tag, 5);
  EXPECT_EQ(g_applied[1].tag, 6);
  for (const Applied& a : g_applied) EXPECT_EQ(a.thread, ::GetCurrentThreadId());
  const std::string log = RunLog();
  EXPECT_EQ(Occurrences(log, CString("非法初始化包").GetString()), 2u);
  EXPECT_NE(log.find(".\\DataInitThread.cpp"), std::string::npos);
}

TEST_F(InitPacketQueueTest, ThePageFramesStepFillsTheMarketTablesOnTheQueuingThread) {
  SetInitPacketApplier(&CQvChildFrame::ApplyInitPacket);
  EXPECT_EQ(GetMarketInfoOfMarket(0x4100), nullptr);
  EnqueueInitPacket(Queued(Packet(2, {Block(0x4100, "大连", 3), Block(0x4200, "上海期货", 2)}, 9)));
  ASSERT_TRUE(PumpUntil([] { return GetMarketInfoOfMarket(0x4200) != nullptr; })) << RunLog();
  ASSERT_NE(GetMarketList(0x4100), nullptr);
  EXPECT_EQ(GetMarketList(0x4100)->GetCount(), 3);
  EXPECT_EQ(GetMarketList(0x4200)->GetCount(), 2);
  EXPECT_NE(RunLog().find(CString("当前包初始化==全部==成功!").GetString()), std::string::npos);
}

}  // namespace initqueuetest
