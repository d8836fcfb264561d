// A key's answer while the quote station floods the terminal: the whole terminal in-process on the
// off-screen desktop, on the real clock, its program loop run message by message as the program
// runs it, connected to a quote station (a child process) that sends as many answers a second as
// asked (pushed quotes of the report's stocks, its ranked pages sent again, index quotes: mixed),
// while a key (Down, then Up) is pressed on the report every 50 ms. Measured: how long each key
// waits until the report has taken it and moved its focus row (50th and 99th percentile, longest),
// how much the process grows while the flood lasts, and the answers a second the transport read.
// The anchor is the terminal without its flood defences (input taken only when no answer waits, no
// coalescing, refused frames paid on the UI thread); the project the same terminal with them. Run
// by hand from the Release build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/CorvanexApp.h"
#include "chartbase/PublicData.h"
#include "companions/RecvSend/AnswerFolding.h"
#include "display/Desktop.h"
#include "grid/table/QvGridTable.h"
#include "join/TerminalJoin.h"
#include "join/bench/BenchTerminal.h"
#include "join/tests/TerminalSession.h"
#include "localdata/tests/QuoteServerProcess.h"

namespace {

namespace tt = terminal_testing;
using SteadyClock = std::chrono::steady_clock;

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096.0 / (1 << 20);
}

// One message of the program's loop, offered to PreTranslateMessage first; waits a little for
// one when none is there. True when a message was handled.
bool RunOneMessage(CWinApp* app) {
  MSG msg;
  if (!::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    app->OnIdle(0);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    return false;
  }
  if (!app->PreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  return true;
}

template <class Done>
bool RunUntil(CWinApp* app, Done done, int ms) {
  const auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
  while (SteadyClock::now() < end) {
    RunOneMessage(app);
    if (done()) return true;
  }
  return false;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, (size_t)(p * (double)(values.size() - 1) + 0.5));
  return values[at];
}

void BM_KeyWhileTheStationFloods(benchmark::State& state) {
  if (!tt::PrepareBenchTerminal()) return state.SkipWithError("sample tree not written");
  const int rate = (int)state.range(0);
  const bool project = state.range(1) != 0;
  companions::TransportLimits limits;
  if (!project) limits.inputFirst = limits.perReceiver = limits.refuseOnReader = false;
  companions::SetTransportLimits(limits);
  quoteserver_testing::QuoteServerProcess station;
  station.SetExtraArgs({"--rate", std::to_string(rate)});
  static const std::string stationTree = tt::StationTree();
  if (!quoteserver_testing::StartStationForTerminal(station, stationTree, 0)) return state.SkipWithError("no station");
  CCorvanexApp* app = app::StartTerminal("");
  if (!app) return state.SkipWithError("the terminal did not start");
  if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = "0";
  CQvGridTable* grid = nullptr;
  const bool ready = RunUntil(app, [&] {
    grid = tt::ReportGrid(tt::ActivePage());
    return grid && tt::QuotesLoggedIn() && grid->GetRowCount() > 20;
  }, 30000);
  if (!ready) {
    tt::CloseInProcess(app, [&] { RunUntil(app, [] { return false; }, 500); });
    return state.SkipWithError("not connected");
  }
  // The flood settles in before anything is measured.
  RunUntil(app, [] { return false; }, 1000);
  // The station's notice came up in the prompt window (a thread of its own) and took the keys:
  // the user clicks the report again before pressing keys there.
  auto focusReport = [&] {
    if (::GetFocus() == grid->m_hWnd) return true;
    ::SetForegroundWindow(app->m_pMainWnd->m_hWnd);
    grid->SetFocus();
    RunUntil(app, [] { return false; }, 50);
    return ::GetFocus() == grid->m_hWnd;
  };
  if (!focusReport()) {
    tt::CloseInProcess(app, [&] { RunUntil(app, [] { return false; }, 500); });
    return state.SkipWithError("the report never took the keyboard");
  }
  std::vector<double> waits;
  const double residentBefore = ResidentMb();
  const size_t receivedBefore = companions::TransportReceivedFrames();
  const size_t deliveredBefore = companions::TransportDeliveredAnswers();
  const auto floodStart = SteadyClock::now();
  double residentPeak = residentBefore;
  int missed = 0;
  int refocused = 0;
  for (auto _ : state) {
    const auto end = SteadyClock::now() + std::chrono::seconds(5);
    bool down = true;
    while (SteadyClock::now() < end) {
      if (!focusReport()) ++refocused;
      const int row = grid->GetFocusCell().row;
      const auto pressed = SteadyClock::now();
      platform::desktop::PressKey(down ? VK_DOWN : VK_UP);
      // Answered: the report took the key (down and up) and its focus row moved. The flood moves
      // rows too (ranks change), so the key must have been taken, not only the row moved.
      const bool taken = RunUntil(app, [&] { return !(::GetQueueStatus(QS_KEY) & QS_KEY); }, 20000);
      const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - pressed).count();
      if (taken && grid->GetFocusCell().row != row) waits.push_back(ms);
      else ++missed;
      down = !down;
      // The next key 50 ms after this one, the loop running meanwhile.
      const auto next = pressed + std::chrono::milliseconds(50);
      while (SteadyClock::now() < next) RunOneMessage(app);
      residentPeak = std::max(residentPeak, ResidentMb());
    }
  }
  state.counters["key_p50_ms"] = Percentile(waits, 0.5);
  state.counters["key_p99_ms"] = Percentile(waits, 0.99);
  state.counters["key_max_ms"] = waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
  state.counters["keys"] = (double)waits.size();
  state.counters["keys_unanswered"] = missed;
  state.counters["report_refocused"] = refocused;
  state.counters["rss_growth_mb"] = residentPeak - residentBefore;
  // The flood as it came: answers the transport read a second, and those the program was handed.
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - floodStart).count();
  state.counters["answers_read_per_s"] = (double)(companions::TransportReceivedFrames() - receivedBefore) / seconds;
  state.counters["answers_handed_per_s"] = (double)(companions::TransportDeliveredAnswers() - deliveredBefore) / seconds;
  station.Stop();
  tt::CloseInProcess(app, [&] { RunUntil(app, [] { return false; }, 500); });
  companions::SetTransportLimits(companions::TransportLimits());
}
// Answers a second, then 0: the anchor (no defences), 1: the project.
BENCHMARK(BM_KeyWhileTheStationFloods)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
