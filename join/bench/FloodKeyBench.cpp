// A key's answer while the quote station floods the terminal: the whole terminal in-process on the
// off-screen desktop, on the real clock, its program loop run message by message as the program
// runs it, connected to a quote station (a child process) that sends as many answers a second as
// asked (pushed quotes of the report's stocks, its ranked pages sent again, index quotes: mixed),
// while a key (Down, then Up) is pressed on the report every 50 ms. Measured: how long each key
// waits until the report's focus row has moved (50th and 99th percentile, longest), and how much
// the process grows while the flood lasts. The anchor is the terminal without its flood defences
// (input taken only when no answer waits, no coalescing, refused frames paid on the UI thread);
// the project the same terminal with them. Run by hand from the Release build.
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
  grid->SetFocus();
  // The flood settles in before anything is measured.
  RunUntil(app, [] { return false; }, 1000);
  std::vector<double> waits;
  const double residentBefore = ResidentMb();
  double residentPeak = residentBefore;
  int missed = 0;
  for (auto _ : state) {
    const auto end = SteadyClock::now() + std::chrono::seconds(5);
    bool down = true;
    while (SteadyClock::now() < end) {
      const int row = grid->GetFocusCell().row;
      const auto pressed = SteadyClock::now();
      platform::desktop::PressKey(down ? VK_DOWN : VK_UP);
      const bool moved = RunUntil(app, [&] { return grid->GetFocusCell().row != row; }, 20000);
      const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - pressed).count();
      if (moved) waits.push_back(ms);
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
  state.counters["rss_growth_mb"] = residentPeak - residentBefore;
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
