// The transport's queue under a flood the program does not take: the reader stops at the queue's
// bound instead of growing the process, and once the program has taken nothing for the stall
// limit the connection is dropped with its reason; what was queued before is still delivered.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "companions/Companions.h"
#include "companions/QuoteServer/QuoteServer.h"
#include "companions/RecvSend/AnswerFolding.h"
#include "companions/RecvSend/CommNotice.h"
#include "win32/LibLoader.h"
#include "win32/Windows.h"

namespace {

struct Seen {
  int event;
  std::string error;
  int bytes;
  std::string data;  // a data answer's bytes
};
std::vector<Seen> g_seen;

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static const UINT commData = RegisterWindowMessage("TEV Comm Data");
  if (msg == commData) {
    const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
    Seen seen{notice->nEvent, "", notice->nEvent == 32 ? notice->nReceived : 0, ""};
    if (notice->nEvent == 32 && notice->pData) seen.data.assign((const char*)notice->pData, notice->nReceived);
    if (notice->nEvent == 8 && notice->pszError) seen.error = notice->pszError;
    g_seen.push_back(seen);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

template <class Done>
bool RealTimeUntil(Done done, int ms, bool pump) {
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
       std::chrono::steady_clock::now() < end;) {
    if (pump) Pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

int Count(int event) {
  int n = 0;
  for (const Seen& s : g_seen) n += s.event == event;
  return n;
}

TEST(TransportQueue, AFloodNobodyTakesStopsAtTheBoundAndIsDroppedWithItsReason) {
  RegisterCompanions();
  const companions::TransportLimits saved = companions::GetTransportLimits();
  companions::TransportLimits limits = saved;
  limits.queueBytes = 256u << 10;
  limits.stallMs = 300;
  limits.fold = false;  // every copy kept: the bound alone holds the queue
  companions::SetTransportLimits(limits);

  companions::QuoteServer server;
  // Each request is answered by 4 KB, a thousand times over: 4 MB, sixteen times the bound.
  server.SetRequestHandler([](const std::vector<uint8_t>& request) {
    std::vector<uint8_t> answer(4096, 0);
    memcpy(answer.data(), request.data(), std::min<size_t>(16, request.size()));
    return std::vector<std::vector<uint8_t>>{answer};
  });
  server.SetFloodCount(1000);
  ASSERT_GT(server.Start(), 0);

  WNDCLASS wc{};
  wc.lpfnWndProc = NotifyProc;
  wc.lpszClassName = "TransportQueueNotify";
  RegisterClass(&wc);
  HWND window = CreateWindow("TransportQueueNotify", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HMODULE dll = LoadLibrary("RecvSend.dll");
  auto connect = (int(WINAPI*)(void*))GetProcAddress(dll, "TevConnect");
  auto send = (int(WINAPI*)(int, const void*, int))GetProcAddress(dll, "TevSendData");
  auto disconnect = (int(WINAPI*)(int))GetProcAddress(dll, "TevDisconnect");
  ASSERT_TRUE(connect && send && disconnect);
  BYTE params[1024] = {};
  const uint16_t port = (uint16_t)server.Port();
  memcpy(params + 338, &port, 2);
  const DWORD handleValue = (DWORD)(UINT_PTR)window;
  memcpy(params + 342, &handleValue, 4);
  const int loginType = 257;
  memcpy(params + 354, &loginType, 4);
  strcpy((char*)params + 358, "127.0.0.1");
  g_seen.clear();
  const int handle = connect(params);
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(RealTimeUntil([] { return Count(4) == 1; }, 10000, true)) << "never logged in";

  server.SetHostility(companions::QuoteServer::Hostility::Flood);
  std::vector<uint8_t> request(20, 0);
  request[0] = 0x01, request[1] = 0x02;
  ASSERT_EQ(send(handle, request.data(), (int)request.size()), (int)request.size());
  // The program takes nothing: the queue fills to its bound and stays there until the stall
  // limit gives the connection up.
  size_t peak = 0;
  const bool filled = RealTimeUntil([&] {
    peak = std::max(peak, companions::TransportQueuedBytes());
    return peak >= limits.queueBytes;
  }, 10000, false);
  ASSERT_TRUE(filled) << "the flood never filled the queue: " << peak;
  RealTimeUntil([&] {
    peak = std::max(peak, companions::TransportQueuedBytes());
    return false;
  }, 2 * limits.stallMs, false);
  // One frame beyond the bound at most: the reader stops before the next.
  EXPECT_LT(peak, limits.queueBytes + 2 * 4096 + 1024) << peak;
  // Taken now: what was queued comes first, then the drop with its reason.
  ASSERT_TRUE(RealTimeUntil([] { return Count(8) == 1; }, 10000, true)) << "never dropped";
  EXPECT_NE(g_seen.back().error.find("接收队列积压"), std::string::npos) << g_seen.back().error;
  EXPECT_EQ(g_seen.back().event, 8);
  int delivered = 0;
  for (const Seen& s : g_seen) delivered += s.event == 32 && s.bytes == 4096;
  EXPECT_GE(delivered, (int)(limits.queueBytes / 4096) - 8);
  EXPECT_LT(delivered, 1000) << "the whole flood was read";
  EXPECT_EQ(companions::TransportQueuedBytes(), 0u);

  disconnect(handle);
  server.Stop();
  DestroyWindow(window);
  companions::SetTransportLimits(saved);
}

// Ranked pages of two receivers interleaved, quotes of a third, and a frame too short to be an
// answer, all arrived before the program takes any: each receiver gets only its newest page, in
// the order the newest came; the newer quotes of the same stocks take the older ones' place
// whatever lies between, while quotes of other stocks never replace them; the short frame never
// reaches the program. Without the defences (the anchor) every answer comes and the short frame too.
TEST(TransportQueue, WholeStatesAreCoalescedPerReceiverAndNoAnswerIsRefusedOnTheReader) {
  RegisterCompanions();
  const companions::TransportLimits saved = companions::GetTransportLimits();
  auto page = [](uint32_t requester, uint8_t version) {
    std::vector<uint8_t> answer(40, 0);
    answer[0] = 0x03, answer[1] = 0x02;  // a ranked page
    memcpy(answer.data() + 4, &requester, 4);
    answer[20] = version;
    return answer;
  };
  // Quotes of two stocks to requester 5: a record is the stock's code and its price.
  auto quotes = [](const char* first, const char* second, uint8_t version) {
    std::vector<uint8_t> answer(20, 0);
    answer[0] = 0x01, answer[1] = 0x02;
    const uint32_t requester = 5;
    memcpy(answer.data() + 4, &requester, 4);
    answer[16] = 2;
    for (const char* code : {first, second}) {
      uint8_t record[12] = {0x01, 0x11};
      memcpy(record + 2, code, 6);
      record[8] = version;
      answer.insert(answer.end(), record, record + sizeof record);
    }
    return answer;
  };
  companions::QuoteServer server;
  server.SetRequestHandler([&](const std::vector<uint8_t>&) {
    return std::vector<std::vector<uint8_t>>{quotes("600000", "600004", 1), page(7, 1), page(9, 1),
                                             quotes("600000", "600004", 2), page(7, 2), page(9, 2),
                                             std::vector<uint8_t>(10, 1), page(7, 3), quotes("600005", "600006", 3)};
  });
  ASSERT_GT(server.Start(), 0);
  WNDCLASS wc{};
  wc.lpfnWndProc = NotifyProc;
  wc.lpszClassName = "TransportCoalesceNotify";
  RegisterClass(&wc);
  HWND window = CreateWindow("TransportCoalesceNotify", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  HMODULE dll = LoadLibrary("RecvSend.dll");
  auto connect = (int(WINAPI*)(void*))GetProcAddress(dll, "TevConnect");
  auto send = (int(WINAPI*)(int, const void*, int))GetProcAddress(dll, "TevSendData");
  auto disconnect = (int(WINAPI*)(int))GetProcAddress(dll, "TevDisconnect");
  ASSERT_TRUE(window && connect && send && disconnect);
  for (const bool defences : {true, false}) {
    SCOPED_TRACE(defences ? "defences" : "anchor");
    companions::TransportLimits limits = saved;
    limits.perReceiver = limits.refuseOnReader = defences;
    companions::SetTransportLimits(limits);
    BYTE params[1024] = {};
    const uint16_t port = (uint16_t)server.Port();
    memcpy(params + 338, &port, 2);
    const DWORD handleValue = (DWORD)(UINT_PTR)window;
    memcpy(params + 342, &handleValue, 4);
    const int loginType = 257;
    memcpy(params + 354, &loginType, 4);
    strcpy((char*)params + 358, "127.0.0.1");
    g_seen.clear();
    const int handle = connect(params);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(RealTimeUntil([] { return Count(4) == 1; }, 10000, true)) << "never logged in";
    const size_t refusedBefore = companions::TransportRefusedFrames();
    g_seen.clear();
    std::vector<uint8_t> request(20, 0);
    request[0] = 0x03, request[1] = 0x02;
    ASSERT_EQ(send(handle, request.data(), (int)request.size()), (int)request.size());
    // Everything arrives while the program takes nothing.
    RealTimeUntil([] { return false; }, 500, false);
    ASSERT_TRUE(RealTimeUntil([&] { return Count(32) >= (defences ? 4 : 9); }, 10000, true));
    RealTimeUntil([] { return false; }, 100, true);
    std::vector<std::pair<uint32_t, int>> pages;
    std::vector<std::pair<std::string, int>> quoted;  // first stock, version
    int others = 0;
    for (const Seen& s : g_seen) {
      if (s.event != 32) continue;
      if (s.data.size() == 44) {
        quoted.emplace_back(s.data.substr(22, 6), s.data[28]);
        continue;
      }
      if (s.data.size() != 40) {
        ++others;
        continue;
      }
      uint32_t requester;
      memcpy(&requester, s.data.data() + 4, 4);
      pages.emplace_back(requester, s.data[20]);
    }
    if (defences) {
      EXPECT_EQ(pages, (std::vector<std::pair<uint32_t, int>>{{9, 2}, {7, 3}}));
      EXPECT_EQ(quoted, (std::vector<std::pair<std::string, int>>{{"600000", 2}, {"600005", 3}}));
      EXPECT_EQ(others, 0);
      EXPECT_EQ(companions::TransportRefusedFrames(), refusedBefore + 1);
    } else {
      EXPECT_EQ(pages.size(), 5u);
      EXPECT_EQ(quoted.size(), 3u);
      EXPECT_EQ(others, 1);
    }
    disconnect(handle);
  }
  server.Stop();
  DestroyWindow(window);
  companions::SetTransportLimits(saved);
}

}  // namespace
