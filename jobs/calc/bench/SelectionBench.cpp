// A condition selection, "CROSS(MA(C,5),MA(C,10)) AND V>MA(V,5)", over 5,000 stocks of 1,000 day
// bars each: from the start command to the end message in the report window, on every processor,
// beside a plain C loop over the same bars on one core (the anchor). The bars lie in memory: the
// figure is the job's, not the disk's. Run by hand from a Release build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/FunctionHelp.h"
#include "foundation/PackedDate.h"
#include "foundation/ProgramPaths.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/Records.h"
#include "globals/Messages.h"
#include "jobs/calc/FormulaCalc.h"
#include "market/MarketTable.h"
#include "market/StockList.h"
#include "testing/TempFolder.h"

namespace {

constexpr int kStocks = 5000;
constexpr int kBars = 1000;

struct Market {
  std::vector<std::unique_ptr<CStockInfo>> stocks;
  std::vector<std::vector<KLineRecord>> bars;
  std::vector<CStockInfo*> set;
};

// The two markets' tables as the terminal loads them from the initial code lists: prices in
// thousandths of a yuan, so that the job divides its prices as the plain loop does.
constexpr int kPriceUnit = 1000;
void LoadMarketTables() {
  for (WORD type : {(WORD)0x1100, (WORD)0x1200}) {
    auto* list = new CStockList(type);
    list->m_info.wType = type;
    list->m_info.nTypeCount = 2;
    for (int kind = 0; kind < 2; ++kind) {
      StockTypeInfo& entry = list->m_info.types[kind];
      entry.wType = (WORD)(type + kind);
      entry.nCount = kind ? kStocks / 2 : 0;
      entry.nPriceUnit = kPriceUnit;
      entry.nDecimals = 2;
      for (auto& s : entry.sessions) s.nOpen = s.nClose = -1;
    }
    AddMarket(list);
  }
}

Market& TheMarket() {
  static Market market = [] {
    LoadMarketTables();
    Market m;
    unsigned seed = 7;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 9; };
    for (int s = 0; s < kStocks; ++s) {
      auto stock = std::make_unique<CStockInfo>();
      stock->m_code.wMarketType = s % 2 ? 0x1201 : 0x1101;
      char code[8];
      snprintf(code, sizeof code, "%06d", s);
      memcpy(stock->m_code.szCode, code, 6);
      std::vector<KLineRecord> bars(kBars);
      int close = 10000 + (int)(next() % 50000);
      for (int i = 0; i < kBars; ++i) {
        close = std::max(100, close + (int)(next() % 601) - 300);
        KLineRecord& r = bars[i];
        r = KLineRecord{};
        r.nTime = 20200101 + i;
        r.nOpen = r.nHigh = r.nLow = r.nClose = close;
        r.nVolume = 1000 + next() % 100000;
        r.nAmount = (int)(r.nVolume / 100) * close;
      }
      m.set.push_back(stock.get());
      m.bars.push_back(std::move(bars));
      m.stocks.push_back(std::move(stock));
    }
    return m;
  }();
  return market;
}

// The same bars as day files of a store in a folder of the benchmark's own, written once: the job
// as the terminal runs it, reading every stock's file through the store.
bool WriteStoreFiles() {
  static platform::TempFolder program;
  static const bool written = [] {
    ResetProgramDirCaches(program.WindowsPath().c_str());
    ResetLocalDataRoots();
    InitLocalDataRoots();
    Market& market = TheMarket();
    for (size_t s = 0; s < market.set.size(); ++s) {
      SHORT one = 1;
      const CString path = GetLocalDataFileName(&market.set[s]->m_code, PERIOD_DAY, 0, "", &one);
      if (!WriteKLineFile(path, market.bars[s].data(), (int)market.bars[s].size())) return false;
    }
    return true;
  }();
  return written;
}

bool MemoryFeed(const CStockInfo& stock, SHORT, WORD, StockKLines* out) {
  const int index = atoi(CString(stock.m_code.szCode, 6));
  const auto& bars = TheMarket().bars[index];
  *out = StockKLines{bars.data(), (int)bars.size()};
  return true;
}

CExpression* Formula() {
  static platform::TempFolder settings;
  static CExpression* formula = [] {
    SetFormulaSettingsFolder(settings.WindowsPath().c_str());
    InitFormulaLibrary();
    auto* f = new CExpression;
    f->SetName("BENCHPICK");
    f->SetKind(FORMULA_KIND_EXPLORER);
    return f->Compile("PICK:CROSS(MA(C,5),MA(C,10)) AND V>MA(V,5);") == 0 ? f : nullptr;
  }();
  return formula;
}
CExpression* FindBenchFormula(LPCSTR, int) { return Formula(); }

int g_selected = 0;
bool g_ended = false;

LRESULT CALLBACK ReportProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_nMsgCompileData) {
    if (wParam == 4 && reinterpret_cast<const CalcProgress*>(lParam)->result) ++g_selected;
    if (wParam == 5) {
      g_ended = true;
      PostMessage(hwnd, WM_NULL, 0, 0);
    }
    return 1;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The job from the command to the end message, with the hits the report window received; the
// bars from memory, or (fromStore) from the store's files.
void RunSelectionJob(benchmark::State& state, bool fromStore) {
  Market& market = TheMarket();
  if (!Formula()) return state.SkipWithError("the formula does not compile");
  for (const CStockInfo* stock : market.set)
    if (GetPriceUnitOfCode(&stock->m_code) != kPriceUnit) return state.SkipWithError("a stock without its market's unit");
  if (fromStore && !WriteStoreFiles()) return state.SkipWithError("the store's files could not be written");
  WNDCLASS wc{};
  wc.lpfnWndProc = ReportProc;
  wc.lpszClassName = "SelectionBenchReport";
  RegisterClass(&wc);
  HWND report = CreateWindowEx(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  SetCalcFormulaFinder(FindBenchFormula);
  SetCalcKLineFeed(fromStore ? LoadStoreKLines : MemoryFeed);
  SetCalcWorkerCount((int)state.range(0));
  SetCalcStockSet(market.set);
  CPtrArray range;
  FormulaItemInfo item;
  item.name = "BENCHPICK";
  item.value = FORMULA_KIND_EXPLORER;
  item.width = 6;
  item.marks.mark = 8;
  CalcTask task{};
  task.flags = 0x0100 | 0x0040;
  task.range = &range;
  task.formula = &item;
  task.endDate = 20991231;
  // The processor time of all threads: on a shared machine the wall clock says what share of the
  // cores the job got, this what it cost.
  const std::clock_t started = std::clock();
  for (auto _ : state) {
    g_selected = 0;
    g_ended = false;
    SetCalcTask(&task, report);
    if (StartFormulaCalc() != 1) return state.SkipWithError("the job did not start");
    MSG msg;
    while (!g_ended && GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    WaitFormulaCalcEnd(1000);
  }
  state.counters["cpu_ms_all_threads"] =
      1000.0 * (double)(std::clock() - started) / CLOCKS_PER_SEC / (double)std::max<long long>(1, state.iterations());
  state.counters["selected"] = g_selected;
  state.counters["stocks"] = kStocks;
  DestroyWindow(report);
}
void BM_SelectionJob(benchmark::State& state) { RunSelectionJob(state, false); }
void BM_SelectionJobFromStore(benchmark::State& state) { RunSelectionJob(state, true); }
// Workers 0: one per core.
BENCHMARK(BM_SelectionJobFromStore)->ArgName("workers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_SelectionJob)->ArgName("workers")->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// The same condition by a plain loop over one stock's bars (out of line, so that a count of
// instructions under callgrind finds it by name and counts its calls).
__attribute__((noinline)) bool PlainSelection(const std::vector<KLineRecord>& r, double* close) {
  double s5 = 0, s10 = 0, v5 = 0, m5p = 0, m10p = 0;
  bool pick = false;
  for (int i = 0; i < kBars; ++i) {
    close[i] = r[i].nClose / (double)kPriceUnit;
    const double v = (double)r[i].nVolume;
    s5 += close[i];
    s10 += close[i];
    v5 += v;
    if (i >= 5) s5 -= close[i - 5], v5 -= (double)r[i - 5].nVolume;
    if (i >= 10) s10 -= close[i - 10];
    const double m5 = s5 / 5, m10 = s10 / 10;
    pick = i >= 10 && m5p < m10p && m5 > m10 && v > v5 / 5;
    m5p = m5;
    m10p = m10;
  }
  return pick;
}

// The plain loop over the whole market, one core: the machine's own figure.
void BM_PlainLoop(benchmark::State& state) {
  Market& market = TheMarket();
  std::vector<double> close(kBars);
  for (auto _ : state) {
    int selected = 0;
    for (const auto& r : market.bars) selected += PlainSelection(r, close.data());
    benchmark::DoNotOptimize(selected);
    state.counters["selected"] = selected;
  }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
