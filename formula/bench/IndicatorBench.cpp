// The classic indicators, written as formulas, over a whole market, three ways side by side: the
// tree walk (as the charts compute a line), the compiled program (as the market jobs do), and a
// C loop written here for the same numbers. Each way reads the same bars from the same records.
// Reported: time per bar ("s_per_bar", 12.3n = 12.3 ns), and for the tree walk host allocations
// per stock. BM_Market_* time a whole market of 5,000 stocks on all cores or on N workers (wall
// clock, and the processor time of all threads beside it); BM_Market_CSelection is the C loop of
// the selection over the same market on as many threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/FormulaLine.h"
#include "formula/HostMemory.h"
#include "formula/MarketJob.h"
#include "formula/QvDataSource.h"
#include "formula/Values.h"

namespace {

constexpr double kPriceUnit = 100.0;

std::atomic<long long> g_allocations{0};

void* CountingAlloc(INT_PTR arg, int kind) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return FormulaAlloc(arg, kind);
}

// A random walk per stock, the same every run.
void MakeBars(int stock, int count, std::vector<KLineRecord>* bars) {
  uint64_t state = 0x9E3779B97F4A7C15ull * (uint64_t)(stock + 1);
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  int close = 1000 + (int)(next() % 4000);
  bars->resize(count);
  for (int i = 0; i < count; ++i) {
    KLineRecord& r = (*bars)[i];
    r = {};
    r.nTime = 20000101 + i;
    r.nOpen = close;
    close += (int)(next() % 61) - 30;
    if (close < 100) close = 100;
    r.nClose = close;
    r.nHigh = std::max(r.nOpen, r.nClose) + (int)(next() % 20);
    r.nLow = std::min(r.nOpen, r.nClose) - (int)(next() % 20);
    r.nVolume = 1000 + (DWORD)(next() % 100000);
    r.nAmount = (int)(r.nVolume / 100) * close;
  }
}

// Stocks whose bars lie in memory: enough of them that a pass reads memory, not one cache line.
struct Market {
  int bars;
  std::vector<std::vector<KLineRecord>> stocks;
};

const Market& MarketOf(int bars) {
  static std::vector<std::unique_ptr<Market>> markets;
  for (auto& m : markets)
    if (m->bars == bars) return *m;
  auto m = std::make_unique<Market>();
  m->bars = bars;
  const int stocks = bars >= 100000 ? 20 : 5000;
  m->stocks.resize(stocks);
  for (int s = 0; s < stocks; ++s) MakeBars(s, bars, &m->stocks[s]);
  markets.push_back(std::move(m));
  return *markets.back();
}

// The stocks one single-threaded pass goes over: a slice of the market of about 2 million bars.
int PassStocks(const Market& m) { return std::max(1, std::min((int)m.stocks.size(), 2000000 / m.bars)); }

void PerBar(benchmark::State& state, long long barsPerIteration) {
  state.counters["s_per_bar"] = benchmark::Counter(
      (double)barsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

CExpression* CompileOrSkip(benchmark::State& state, CExpression* formula, const char* text) {
  InitFormulaLibrary(CountingAlloc, FormulaFree);
  if (formula->Compile(text) != 0) {
    state.SkipWithError("the formula does not compile");
    return nullptr;
  }
  return formula;
}

bool CompileProgramOrSkip(benchmark::State& state, CExpression* formula, const char* text, CCompiledFormula* program) {
  if (!CompileOrSkip(state, formula, text)) return false;
  if (program->Compile(formula)) return true;
  state.SkipWithError(program->Reason().c_str());
  return false;
}

// ---- the tree walk

void RunTree(benchmark::State& state, const char* text) {
  CExpression formula;
  if (!CompileOrSkip(state, &formula, text)) return;
  CPtrList* order = formula.GetVariableMap()->GetOrderList();
  std::vector<CValue*> values;
  for (POSITION pos = order->GetHeadPosition(); pos;) values.push_back(static_cast<CValue*>(order->GetNext(pos)));
  std::vector<std::unique_ptr<FormulaLine>> lines;
  for (size_t i = 0; i < values.size(); ++i) lines.push_back(std::make_unique<FormulaLine>());
  const Market& market = MarketOf((int)state.range(0));
  const int stocks = PassStocks(market);
  CQvDataSource source;
  long long allocations = 0;
  double checksum = 0;
  for (auto _ : state) {
    for (int stock = 0; stock < stocks; ++stock) {
      // Loading the source is the chart's business, not the walk's: untimed.
      state.PauseTiming();
      source.SetData(market.stocks[stock].data(), market.bars, 1, 1, 0, kPriceUnit, 2, 0, FALSE);
      for (auto& line : lines) {
        line->FreeValues();
        line->source = &source;
      }
      const long long before = g_allocations.load(std::memory_order_relaxed);
      state.ResumeTiming();
      for (size_t i = 0; i < values.size(); ++i) values[i]->CalcLines(lines[i].get(), 0, 0, nullptr);
      allocations += g_allocations.load(std::memory_order_relaxed) - before;
      const FormulaLine& last = *lines.back();
      if (last.count > 0) checksum += last.values[last.count - 1].value;
    }
  }
  benchmark::DoNotOptimize(checksum);
  PerBar(state, (long long)stocks * market.bars);
  state.counters["allocs_per_stock"] = (double)allocations / ((double)state.iterations() * stocks);
}

// ---- the compiled program

void RunCompiled(benchmark::State& state, const char* text) {
  CExpression formula;
  CCompiledFormula program;
  if (!CompileProgramOrSkip(state, &formula, text, &program)) return;
  const Market& market = MarketOf((int)state.range(0));
  const int stocks = PassStocks(market);
  SeriesArena arena;
  double checksum = 0;
  const int last = program.GetLineCount() - 1;
  for (auto _ : state) {
    for (int stock = 0; stock < stocks; ++stock) {
      // As a market job's worker runs them: it knows the stock it runs next.
      const KLineRecord* next = stock + 1 < stocks ? market.stocks[stock + 1].data() : nullptr;
      program.Run(arena, StockBars{market.stocks[stock].data(), market.bars, kPriceUnit, 1, 1, next});
      checksum += program.Line(arena, last)[market.bars - 1];
    }
  }
  benchmark::DoNotOptimize(checksum);
  PerBar(state, (long long)stocks * market.bars);
}

// ---- C loops of the same numbers, from the same records (out of line, so that a count of
// instructions under callgrind finds them by name)

double Close(const KLineRecord& r) { return r.nClose == 0x7FFFFFFF ? FORMULA_INVALID : r.nClose / kPriceUnit; }

// DIF, DEA and MACD of EMA(12), EMA(26) and EMA(DIF, 9), seeded at the first bar as the engine does.
__attribute__((noinline)) void MacdLoop(const KLineRecord* r, int n, double* dif, double* dea, double* macd) {
  if (n <= 0) return;
  const double c0 = Close(r[0]);
  double e12 = (11.0 * c0 + 2 * c0) / 13.0, e26 = (25.0 * c0 + 2 * c0) / 27.0;
  dif[0] = dea[0] = macd[0] = FORMULA_INVALID;
  double d = 0.0;
  for (int i = 1; i < n; ++i) {
    const double c = Close(r[i]);
    e12 = (11.0 * e12 + 2 * c) / 13.0;
    e26 = (25.0 * e26 + 2 * c) / 27.0;
    dif[i] = e12 - e26;
    d = i == 1 ? (8.0 * dif[i] + 2 * dif[i]) / 10.0 : (8.0 * d + 2 * dif[i]) / 10.0;
    dea[i] = i == 1 ? FORMULA_INVALID : d;
    macd[i] = i == 1 ? FORMULA_INVALID : (dif[i] - d) * 2;
  }
}

// CROSS(MA(C,5),MA(C,10)) AND V>MA(V,5) with running sums.
__attribute__((noinline)) void SelectionLoop(const KLineRecord* r, int n, double* close, double* pick) {
  double s5 = 0, s10 = 0, v5 = 0, m5p = 0, m10p = 0;
  for (int i = 0; i < n; ++i) {
    close[i] = Close(r[i]);
    const double v = (double)r[i].nVolume;
    s5 += close[i];
    s10 += close[i];
    v5 += v;
    if (i >= 5) {
      s5 -= close[i - 5];
      v5 -= (double)r[i - 5].nVolume;
    }
    if (i >= 10) s10 -= close[i - 10];
    const double m5 = s5 / 5, m10 = s10 / 10;
    pick[i] = i >= 10 ? ((m5p < m10p && m5 > m10) && v > v5 / 5 ? 1.0 : 0.0) : FORMULA_INVALID;
    m5p = m5;
    m10p = m10;
  }
}

void CMacd(benchmark::State& state) {
  const Market& market = MarketOf((int)state.range(0));
  const int stocks = PassStocks(market);
  std::vector<double> dif(market.bars), dea(market.bars), macd(market.bars);
  double checksum = 0;
  for (auto _ : state)
    for (int stock = 0; stock < stocks; ++stock) {
      MacdLoop(market.stocks[stock].data(), market.bars, dif.data(), dea.data(), macd.data());
      checksum += macd[market.bars - 1];
    }
  benchmark::DoNotOptimize(checksum);
  PerBar(state, (long long)stocks * market.bars);
}

void CSelection(benchmark::State& state) {
  const Market& market = MarketOf((int)state.range(0));
  const int stocks = PassStocks(market);
  std::vector<double> close(market.bars), pick(market.bars);
  double checksum = 0;
  for (auto _ : state)
    for (int stock = 0; stock < stocks; ++stock) {
      SelectionLoop(market.stocks[stock].data(), market.bars, close.data(), pick.data());
      checksum += pick[market.bars - 1];
    }
  benchmark::DoNotOptimize(checksum);
  PerBar(state, (long long)stocks * market.bars);
}

// ---- a whole market on all cores

void MarketOnWorkers(benchmark::State& state, const char* text) {
  CExpression formula;
  CCompiledFormula program;
  if (!CompileProgramOrSkip(state, &formula, text, &program)) return;
  const Market& market = MarketOf(1000);
  CMarketJob job((int)state.range(0));
  std::atomic<int> picked{0};
  const CMarketJob::Feed feed = [&](int stock, StockBars* bars) {
    *bars = StockBars{market.stocks[stock].data(), market.bars, kPriceUnit, 1, 1};
    return true;
  };
  const CMarketJob::Visit visit = [&](int, const CCompiledFormula& f, const SeriesArena& arena) {
    if (f.Line(arena, f.GetLineCount() - 1)[arena.Bars() - 1] == 1.0) picked.fetch_add(1, std::memory_order_relaxed);
  };
  // The processor time of all threads beside the wall clock: on a machine shared with other work
  // the wall clock says how much of it the job got, this what the job itself cost.
  const std::clock_t started = std::clock();
  for (auto _ : state) job.Run(program, (int)market.stocks.size(), feed, visit);
  state.counters["cpu_ms_all_threads"] =
      1000.0 * (double)(std::clock() - started) / CLOCKS_PER_SEC / (double)std::max<long long>(1, state.iterations());
  state.counters["cpu_us_per_stock"] = 1000.0 * state.counters["cpu_ms_all_threads"] / (double)market.stocks.size();
  state.counters["workers"] = job.GetWorkerCount();
  state.counters["stocks"] = (double)market.stocks.size();
  PerBar(state, (long long)market.stocks.size() * market.bars);
}

// The C loop of the selection over the whole market on as many threads, each taking the next
// stock from a shared counter as the job's workers do: the anchor of the job's wall clock.
void BM_Market_CSelection(benchmark::State& state) {
  const Market& market = MarketOf(1000);
  const int workers = state.range(0) > 0 ? (int)state.range(0) : (int)std::max(1u, std::thread::hardware_concurrency());
  std::atomic<int> picked{0};
  const std::clock_t started = std::clock();
  for (auto _ : state) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
      threads.emplace_back([&] {
        std::vector<double> close(market.bars), pick(market.bars);
        for (int stock; (stock = next.fetch_add(1, std::memory_order_relaxed)) < (int)market.stocks.size();) {
          SelectionLoop(market.stocks[stock].data(), market.bars, close.data(), pick.data());
          if (pick[market.bars - 1] == 1.0) picked.fetch_add(1, std::memory_order_relaxed);
        }
      });
    for (std::thread& t : threads) t.join();
  }
  state.counters["cpu_ms_all_threads"] =
      1000.0 * (double)(std::clock() - started) / CLOCKS_PER_SEC / (double)std::max<long long>(1, state.iterations());
  state.counters["workers"] = workers;
  PerBar(state, (long long)market.stocks.size() * market.bars);
}
BENCHMARK(BM_Market_CSelection)->ArgName("workers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

constexpr const char* kMacd = "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;";
constexpr const char* kSelection = "PICK:CROSS(MA(C,5),MA(C,10)) AND V>MA(V,5);";

#define SIDE_BY_SIDE(name, text)                                                                          \
  void BM_Tree_##name(benchmark::State& s) { RunTree(s, text); }                                         \
  void BM_Compiled_##name(benchmark::State& s) { RunCompiled(s, text); }                                 \
  BENCHMARK(BM_Tree_##name)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();     \
  BENCHMARK(BM_Compiled_##name)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

SIDE_BY_SIDE(MACD, kMacd)
SIDE_BY_SIDE(Selection, kSelection)
SIDE_BY_SIDE(MA5, "MA1:MA(CLOSE,5);")
SIDE_BY_SIDE(MA250, "MA1:MA(CLOSE,250);")
SIDE_BY_SIDE(EMA, "EMA1:EMA(CLOSE,12);EMA2:EMA(CLOSE,26);")
SIDE_BY_SIDE(MA, "MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);MA3:MA(CLOSE,20);MA4:MA(CLOSE,60);")
SIDE_BY_SIDE(KDJ, "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;")
SIDE_BY_SIDE(RSI,
             "LC:=REF(CLOSE,1);"
             "RSI1:SMA(MAX(CLOSE-LC,0),6,1)/SMA(ABS(CLOSE-LC),6,1)*100;"
             "RSI2:SMA(MAX(CLOSE-LC,0),12,1)/SMA(ABS(CLOSE-LC),12,1)*100;"
             "RSI3:SMA(MAX(CLOSE-LC,0),24,1)/SMA(ABS(CLOSE-LC),24,1)*100;")

void BM_Tree_MACD_100k(benchmark::State& s) { RunTree(s, kMacd); }
void BM_Compiled_MACD_100k(benchmark::State& s) { RunCompiled(s, kMacd); }
BENCHMARK(BM_Tree_MACD_100k)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Compiled_MACD_100k)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(CMacd)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(CSelection)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

void BM_Market_Selection(benchmark::State& s) { MarketOnWorkers(s, kSelection); }
void BM_Market_MACD(benchmark::State& s) { MarketOnWorkers(s, kMacd); }
// Workers 0: one per core; 1, 2, 4 show how the wall clock scales with the cores the job gets.
BENCHMARK(BM_Market_Selection)->ArgName("workers")->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_Market_MACD)->ArgName("workers")->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
