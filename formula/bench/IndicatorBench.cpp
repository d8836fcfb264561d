// The classic indicators, written as formulas, over a whole market: 5,000 stocks of 1,000 daily
// bars. Each formula is compiled once; each stock's bars are loaded untimed and every output line
// is computed as a chart computes it. Reported: time per bar and host allocations per stock, which
// stay the same whatever the number of bars.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/FormulaLine.h"
#include "formula/HostMemory.h"
#include "formula/QvDataSource.h"
#include "formula/Values.h"

namespace {

constexpr int kStocks = 5000;
constexpr int kBars = 1000;

std::atomic<long long> g_allocations{0};

void* CountingAlloc(INT_PTR arg, int kind) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return FormulaAlloc(arg, kind);
}

// A random walk per stock, the same every run.
void MakeBars(int stock, std::vector<KLineRecord>* bars) {
  uint64_t state = 0x9E3779B97F4A7C15ull * (uint64_t)(stock + 1);
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  int close = 1000 + (int)(next() % 4000);
  bars->resize(kBars);
  for (int i = 0; i < kBars; ++i) {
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

void RunMarket(benchmark::State& state, const char* text) {
  InitFormulaLibrary(CountingAlloc, FormulaFree);
  CExpression formula;
  if (formula.Compile(text) != 0) {
    state.SkipWithError("the formula does not compile");
    return;
  }
  CPtrList* order = formula.GetVariableMap() ? formula.GetVariableMap()->GetOrderList() : nullptr;
  if (order == nullptr || order->IsEmpty()) {
    state.SkipWithError("the formula has no lines");
    return;
  }
  std::vector<CValue*> values;
  for (POSITION pos = order->GetHeadPosition(); pos;) values.push_back(static_cast<CValue*>(order->GetNext(pos)));
  std::vector<std::unique_ptr<FormulaLine>> lines;
  for (size_t i = 0; i < values.size(); ++i) lines.push_back(std::make_unique<FormulaLine>());

  std::vector<KLineRecord> bars;
  CQvDataSource source;
  long long allocations = 0;
  double checksum = 0;
  for (auto _ : state) {
    for (int stock = 0; stock < kStocks; ++stock) {
      state.PauseTiming();
      MakeBars(stock, &bars);
      source.SetData(bars.data(), kBars, 1, 1, 0, 100, 2, 0, FALSE);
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
  const double bars_per_iteration = (double)kStocks * kBars;
  // Seconds per bar, printed with its SI prefix ("43.5n" is 43.5 ns per bar).
  state.counters["s_per_bar"] = benchmark::Counter(
      bars_per_iteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_stock"] = (double)allocations / ((double)state.iterations() * kStocks);
  state.counters["lines"] = (double)values.size();
}

#define MARKET(name, text)                                                   \
  void name(benchmark::State& state) { RunMarket(state, text); }            \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

MARKET(BM_MA, "MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);MA3:MA(CLOSE,20);MA4:MA(CLOSE,60);")
MARKET(BM_EMA, "EMA1:EMA(CLOSE,12);EMA2:EMA(CLOSE,26);")
MARKET(BM_MACD, "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;")
MARKET(BM_KDJ,
       "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;")
MARKET(BM_RSI,
       "LC:=REF(CLOSE,1);"
       "RSI1:SMA(MAX(CLOSE-LC,0),6,1)/SMA(ABS(CLOSE-LC),6,1)*100;"
       "RSI2:SMA(MAX(CLOSE-LC,0),12,1)/SMA(ABS(CLOSE-LC),12,1)*100;"
       "RSI3:SMA(MAX(CLOSE-LC,0),24,1)/SMA(ABS(CLOSE-LC),24,1)*100;")
MARKET(BM_BOLL, "BOLL:MA(CLOSE,20);UB:BOLL+2*STD(CLOSE,20);LB:BOLL-2*STD(CLOSE,20);")
MARKET(BM_Selection,
       "DIF:=EMA(CLOSE,12)-EMA(CLOSE,26);DEA:=EMA(DIF,9);"
       "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:=SMA(RSV,3,1);D:=SMA(K,3,1);"
       "LC:=REF(CLOSE,1);RSI:=SMA(MAX(CLOSE-LC,0),6,1)/SMA(ABS(CLOSE-LC),6,1)*100;"
       "PICK:CROSS(DIF,DEA) AND K>D AND RSI<70 AND CLOSE>MA(CLOSE,20);")

}  // namespace

BENCHMARK_MAIN();
