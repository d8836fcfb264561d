// The terminal's speed as a user meets it, in-process on the off-screen desktop with the sample
// data tree (150 stocks per market): from the start to the first page painted with its report's
// prices, and from Enter on a report row to the stock's K-line page painted. The layer's clock is
// stepped whenever the queue is empty, so the fixed pauses (the 150 ms request batch delay) are
// not counted, only the work. Run by hand from the Release build.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/AppMain.h"
#include "app/CorvanexApp.h"
#include "app/MainFrm.h"
#include "tabs/TableBaseWnd.h"
#include "join/TerminalJoin.h"
#include "join/bench/BenchTerminal.h"
#include "join/TerminalPageFrame.h"
#include "join/tests/TerminalSession.h"
#include "chartbase/PublicData.h"
#include "charts/kline/CutTechAnalysis.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "grid/table/QvGridTable.h"
#include "pageframe/QvChildFrame.h"
#include "pages/ViewCutPage.h"
#include "win32/Clock.h"

namespace {

namespace tt = terminal_testing;

platform::ManualClock& Clock() {
  static platform::ManualClock clock{tt::kSampleDayAfternoon};
  return clock;
}

// The manual clock is in from before the tree is written and while each benchmark of the terminal
// runs, and out after it (a scope does not nest): a benchmark run after these in the same process,
// the ticker's on the real clock, finds the clock it would find alone.
bool Prepared() { return tt::PrepareBenchTerminal(); }

using tt::ActivePage;
using tt::KLine;
using tt::PageView;
using tt::ReportGrid;

// Pumps as the program does, stepping the clock past the timers' pauses, until `done` holds with
// nothing left to paint on the main window (bounded).
template <class Done>
bool PumpUntilPainted(CWinApp* app, Done done) {
  for (int round = 0; round < 400; ++round) {
    tt::PumpAsProgram(app);
    CWnd* main = app->m_pMainWnd;
    if (done() && !(main && ::GetUpdateRect(main->m_hWnd, nullptr, FALSE))) return true;
    Clock().Advance(50);
  }
  return false;
}

bool ReportShowsPrices() {
  CQvGridTable* grid = ReportGrid(ActivePage());
  const int col = grid ? grid->FindColumnById(10049) : -1;
  return col >= 0 && grid->GetRowCount() > 10 && !grid->GetItemText(1, col).IsEmpty();
}

// Out of line for a profiler, as EnterToKLinePainted below.
[[gnu::noinline]] CCorvanexApp* StartToFirstPage() {
  CCorvanexApp* app = app::StartTerminal("");
  if (!app) return nullptr;
  // Closing asks nothing.
  if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = "0";
  return PumpUntilPainted(app, [&] { return ReportShowsPrices(); }) ? app : nullptr;
}

void Close(CCorvanexApp* app) {
  tt::CloseInProcess(app, [&] { PumpUntilPainted(app, [] { return true; }); });
}

void BM_StartToFirstPagePainted(benchmark::State& state) {
  platform::ScopedClock manual{Clock()};
  if (!Prepared()) return state.SkipWithError("sample tree not written");
  // The process's first start builds the start-up objects and compiles the formulas once.
  const auto begin = std::chrono::steady_clock::now();
  CCorvanexApp* first = StartToFirstPage();
  state.counters["first_start_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  if (!first) return state.SkipWithError("no first page");
  Close(first);
  for (auto _ : state) {
    CCorvanexApp* app = StartToFirstPage();
    state.PauseTiming();
    if (!app) {
      state.ResumeTiming();
      return state.SkipWithError("no first page");
    }
    Close(app);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToFirstPagePainted)->Unit(benchmark::kMillisecond);

// The timed step alone, kept out of line so a profiler can collect just this (callgrind's
// --toggle-collect on its name).
[[gnu::noinline]] bool EnterToKLinePainted(CWinApp* app, CTerminalPageFrame* board, const CodeInfo& wanted) {
  platform::desktop::PressKey(VK_RETURN);
  return PumpUntilPainted(app, [&] {
    CTerminalPageFrame* page = ActivePage();
    return page && page != board && KLine(page) && KLine(page)->GetShownCount() > 0 && PageView(page)->GetStock() &&
           memcmp(&PageView(page)->GetStock()->m_code, &wanted, sizeof wanted) == 0;
  });
}

void BM_OpenKLinePageFromReport(benchmark::State& state) {
  platform::ScopedClock manual{Clock()};
  if (!Prepared()) return state.SkipWithError("sample tree not written");
  CCorvanexApp* app = StartToFirstPage();
  if (!app) return state.SkipWithError("no first page");
  CTerminalPageFrame* board = ActivePage();
  CQvGridTable* grid = ReportGrid(board);
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Another stock each time: its K-lines are read anew.
    grid->SetFocus();
    if (++rows % 40 == 0) platform::desktop::PressKey(VK_HOME);
    platform::desktop::PressKey(VK_DOWN);
    PumpUntilPainted(app, [] { return true; });
    CStockInfo* focus = grid->GetFocusStock();
    const CodeInfo wanted = focus ? focus->m_code : CodeInfo{};
    state.ResumeTiming();
    const bool shown = EnterToKLinePainted(app, board, wanted);
    state.PauseTiming();
    if (!shown) {
      state.ResumeTiming();
      state.SkipWithError("no K-line page");
      break;
    }
    platform::desktop::PressKey(VK_ESCAPE);
    PumpUntilPainted(app, [&] { return ActivePage() == board; });
    state.ResumeTiming();
  }
  Close(app);
}
BENCHMARK(BM_OpenKLinePageFromReport)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
