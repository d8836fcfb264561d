// A quote report fed by a flooding station over loopback: pushed quotes of 20 stocks each, at 100,
// 1,000 and 10,000 pushes a second for two seconds, and with every tenth push the report's ranked
// page sent again (as a station re-serves it), while a key is pressed every 50 ms. Measured:
// how long a key waits before the report gets it (and the longest the program's loop was held up,
// which a key pressed meanwhile would wait), how much the process grows and how much waits in
// the transport, and how many stocks on screen end without their newest price. The anchor is the
// transport as it was (every push kept, one message each), the project the bounded, folding one.
// Run by hand from the Release build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "companions/Companions.h"
#include "companions/QuoteServer/QuoteServer.h"
#include "companions/RecvSend/AnswerFolding.h"
#include "foundation/ProgramPaths.h"
#include "grid/reports/GridTableReport.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "testing/TempFolder.h"
#include "win32/LibLoader.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

constexpr int kStocks = 500;
constexpr int kPerPush = 20;
using Clock = std::chrono::steady_clock;

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096.0 / (1 << 20);
}

std::vector<std::vector<BYTE>> g_floodSent;
void CaptureFlood(CWnd*, BYTE, CPtrArray* packets, CShortArray* lengths, CPtrArray*, int) {
  for (INT_PTR i = 0; i < packets->GetSize(); ++i) {
    const auto* p = static_cast<const BYTE*>(packets->GetAt(i));
    g_floodSent.emplace_back(p, p + lengths->GetAt(i));
  }
}
void IgnoreRequests(CWnd*, BYTE, CPtrArray*, CShortArray*, CPtrArray*, int) {}

void BM_PushFloodIntoTheQuoteReport(benchmark::State& state) {
  static platform::TempFolder folder;
  static const bool made = [] {
    ResetProgramDirCaches();
    InstallStockLookup();
    SampleDataSpec spec;
    spec.stocksPerMarket = kStocks;
    const bool ok = MakeSampleData(spec);
    InitLocalDataRoots();
    RegisterCompanions();
    return ok;
  }();
  if (!made) return state.SkipWithError("sample tree not written");
  const int rate = (int)state.range(0);
  const bool project = state.range(1) != 0;
  companions::TransportLimits limits;
  if (!project) limits.fold = limits.batch = false, limits.queueBytes = SIZE_MAX;
  companions::SetTransportLimits(limits);

  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "flood", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 900, nullptr, nullptr);
  auto* report = new CGridTableReport;
  report->CreateTable(&parent, CRect(0, 0, 1280, 900), 100);
  CQvGridTable::SetRequestSender(IgnoreRequests);
  ReportScope scope;
  scope.first = REPORT_SCOPE_MARKET;
  scope.kind = 0x100;
  scope.code.wMarketType = 0x1101;
  report->SetScope(scope, 0);
  report->ClearSortColumn(FALSE);
  report->CQvGridTable::ClearNonFixedCells();
  report->GoToRowPage(-1, TRUE);
  report->OnScrolled(0, 0);
  report->SetFocus();
  // The ranked page the report asks for, as the local store answers it: the station's re-sends.
  report->SetSortColumn(report->FindColumnById(10057));
  CQvGridTable::SetRequestSender(CaptureFlood);
  g_floodSent.clear();
  report->RequestOwnData(report->FindColumnById(10057), -1, 1);
  CQvGridTable::SetRequestSender(IgnoreRequests);
  std::vector<BYTE> page;
  if (!g_floodSent.empty()) {
    auto answers = ServeFromLocalStore(g_floodSent[0].data(), (int)g_floodSent[0].size());
    if (!answers.empty()) page = answers[0];
  }
  if (page.size() < 20) return state.SkipWithError("no ranked page");
  std::vector<CodeInfo> codes;
  for (INT_PTR i = 0; i < report->GetRowStocks().GetSize(); ++i)
    if (auto* stock = static_cast<CStockInfo*>(report->GetRowStocks()[i])) codes.push_back(stock->m_code);
  if (codes.empty()) return state.SkipWithError("no stocks");

  companions::QuoteServer station;
  station.Start();
  HMODULE dll = LoadLibrary("RecvSend.dll");
  auto connect = (int(WINAPI*)(void*))GetProcAddress(dll, "TevConnect");
  auto disconnect = (int(WINAPI*)(int))GetProcAddress(dll, "TevDisconnect");
  BYTE params[1024] = {};
  const uint16_t port = (uint16_t)station.Port();
  memcpy(params + 338, &port, 2);
  const DWORD window = (DWORD)(UINT_PTR)report->m_hWnd;
  memcpy(params + 342, &window, 4);
  const int loginType = 257;
  memcpy(params + 354, &loginType, 4);
  strcpy((char*)params + 358, "127.0.0.1");
  const int handle = connect(params);
  for (int i = 0; i < 5000 && station.LoggedInConnections().empty(); ++i) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  for (auto _ : state) {
    std::map<std::string, int> newest;  // the station's last price of each stock
    std::mutex newestLock;
    std::atomic<bool> flooding{true};
    std::atomic<long long> pushesSent{0};
    const auto duration = std::chrono::seconds(2);
    std::thread flooder([&] {
      const auto start = Clock::now();
      long long sent = 0;
      int next = 0, price = 10000;
      while (Clock::now() - start < duration) {
        const long long owed = (long long)(std::chrono::duration<double>(Clock::now() - start).count() * rate);
        if (sent >= owed) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          continue;
        }
        std::vector<uint8_t> push(20, 0);
        const WORD type = PACKET_QUOTE_PUSH;
        const int count = kPerPush;
        memcpy(push.data(), &type, 2);
        memcpy(push.data() + 16, &count, 4);
        ++price;
        for (int k = 0; k < kPerPush; ++k) {
          const CodeInfo& code = codes[next++ % codes.size()];
          std::vector<uint8_t> record(32 + QuotePartSize(code.wMarketType), 0);
          memcpy(record.data(), &code, 8);
          memcpy(record.data() + 44, &price, 4);
          push.insert(push.end(), record.begin(), record.end());
          std::lock_guard<std::mutex> guard(newestLock);
          newest[std::string(code.szCode, 6)] = price;
        }
        station.SendToAll(push);
        ++sent;
        if (sent % 10 == 0) {
          // The page with the newest prices of its stocks.
          std::vector<BYTE> resent = page;
          SHORT records;
          memcpy(&records, resent.data() + 16, 2);
          size_t at = 20;
          for (int i = 0; i < records && at + 32 <= resent.size(); ++i) {
            WORD market;
            memcpy(&market, resent.data() + at, 2);
            const size_t length = 32 + QuotePartSize(market);
            if (length == 32 || at + length > resent.size()) break;
            std::lock_guard<std::mutex> guard(newestLock);
            const std::string code((const char*)resent.data() + at + 2, 6);
            auto found = newest.find(code);
            if (found != newest.end()) memcpy(resent.data() + at + 44, &found->second, 4);
            else memcpy(&newest[code], resent.data() + at + 44, 4);
            at += length;
          }
          station.SendToAll(resent);
        }
      }
      pushesSent = sent;
      flooding = false;
    });
    const double rssBefore = ResidentMb();
    double rssPeak = rssBefore, queuePeak = 0, keyWorst = 0, keySum = 0;
    int keys = 0, keysAnswered = 0;
    Clock::time_point keyAt{};
    bool keyPending = false;
    auto nextKey = Clock::now();
    auto quietSince = Clock::now();
    // The keys are pressed from this loop, so a loop held up in one message presses none meanwhile:
    // the longest time between two looks at the queue while flooding is what a key pressed then waits.
    double stallWorst = 0;
    auto lastLook = Clock::now();
    while (flooding || Clock::now() - quietSince < std::chrono::milliseconds(200)) {
      const auto now = Clock::now();
      if (flooding) stallWorst = std::max(stallWorst, std::chrono::duration<double, std::milli>(now - lastLook).count());
      lastLook = now;
      if (flooding && !keyPending && now >= nextKey) {
        keybd_event(VK_DOWN, 0, 0, 0);
        keybd_event(VK_DOWN, 0, KEYEVENTF_KEYUP, 0);
        keyAt = now, keyPending = true, ++keys;
        nextKey = now + std::chrono::milliseconds(50);
      }
      MSG msg;
      if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN && keyPending) {
          const double ms = std::chrono::duration<double, std::milli>(Clock::now() - keyAt).count();
          keyWorst = std::max(keyWorst, ms), keySum += ms, ++keysAnswered, keyPending = false;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        quietSince = Clock::now();
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      queuePeak = std::max(queuePeak, companions::TransportQueuedBytes() / double(1 << 20));
      rssPeak = std::max(rssPeak, ResidentMb());
    }
    flooder.join();
    // Stocks on screen whose row did not end at the station's newest price.
    int lost = 0, shown = 0;
    for (int r = 1; r < report->GetRowCount(); ++r) {
      auto* stock = report->GetRowStock(r);
      if (stock == nullptr) continue;
      std::lock_guard<std::mutex> guard(newestLock);
      auto found = newest.find(std::string(stock->m_code.szCode, 6));
      if (found == newest.end()) continue;
      ++shown;
      int kept = 0;
      report->m_lastPrices.Lookup(stock, kept);
      lost += kept != found->second;
    }
    state.counters["pushes_sent"] = (double)pushesSent;
    state.counters["key_worst_ms"] = keyWorst;
    state.counters["key_mean_ms"] = keysAnswered ? keySum / keysAnswered : -1;
    state.counters["keys_unanswered"] = keys - keysAnswered;
    state.counters["keys_pressed"] = keys;
    state.counters["ui_stall_worst_ms"] = stallWorst;
    state.counters["rss_growth_mb"] = rssPeak - rssBefore;
    state.counters["queue_peak_mb"] = queuePeak;
    state.counters["rows_checked"] = shown;
    state.counters["rows_without_newest"] = lost;
  }
  disconnect(handle);
  station.Stop();
  CQvGridTable::SetRequestSender(nullptr);
  parent.DestroyWindow();
  companions::SetTransportLimits(companions::TransportLimits());
}
// Arguments: pushes a second, then 0 for the anchor (the transport as it was), 1 for the project.
BENCHMARK(BM_PushFloodIntoTheQuoteReport)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
