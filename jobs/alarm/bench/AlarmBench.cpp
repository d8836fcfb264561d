// The alarm engine over one pushed quote answer of 500 watched stocks (every condition on), beside
// an anchor in the same run: a plain loop that only reads each record's price and compares it
// with its stock's break prices. Run by hand from a Release build.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "foundation/ProgramPaths.h"
#include "jobs/alarm/AlarmManager.h"
#include "market/MarketTable.h"
#include "market/StockList.h"
#include "testing/TempFolder.h"

namespace {

constexpr int kStocks = 500;

struct Fixture {
  platform::TempFolder folder;
  std::vector<BYTE> answer;
  std::vector<CodeInfo> codes;

  Fixture() {
    ResetProgramDirCaches();
    auto* list = new CStockList(0x1100);
    list->m_info.wType = 0x1100;
    list->m_info.nTypeCount = 1;
    StockTypeInfo& entry = list->m_info.types[0];
    entry.wType = 0x1101;
    entry.nCount = kStocks;
    entry.nPriceUnit = 1000;
    entry.nDayMinutes = 240;
    for (auto& s : entry.sessions) s.nOpen = s.nClose = -1;
    entry.sessions[0] = {570, 690};
    entry.sessions[1] = {780, 900};
    list->Allocate(kStocks);
    answer.assign(20, 0);
    memcpy(&answer[16], &kStocks, 4);
    for (int i = 0; i < kStocks; ++i) {
      CStockInfo* stock = list->GetStock(i);
      stock->m_code.wMarketType = 0x1101;
      char code[8];
      snprintf(code, sizeof code, "%06d", 600000 + i);
      memcpy(stock->m_code.szCode, code, 6);
      snprintf(stock->m_szName, sizeof stock->m_szName, "S%d", i);
      stock->m_nPrevClose = 10000 + i;
      stock->m_nAvgVolume = 5000;
      list->AddStockKeys(CString(code, 6), stock->GetName(), "", i);
      codes.push_back(stock->m_code);
      std::vector<BYTE> r(144, 0);
      memcpy(&r[0], &stock->m_code, 8);
      const WORD minute = (WORD)(i % 240);
      memcpy(&r[8], &minute, 2);
      const int last = 10000 + i + (i % 7) * 300 - 900;
      const unsigned current = 100u * (i % 50), total = 100000u + 10u * i;
      memcpy(&r[12], &current, 4);
      memcpy(&r[44], &last, 4);
      memcpy(&r[48], &total, 4);
      for (int k = 0; k < 5; ++k) {
        const int bid = 100 * (k + i % 11), ask = 100 * (k + i % 13);
        memcpy(&r[60 + 8 * k], &bid, 4);
        memcpy(&r[100 + 8 * k], &ask, 4);
      }
      answer.insert(answer.end(), r.begin(), r.end());
    }
    AddMarket(list);
  }
  ~Fixture() { FreeMarketTable(); }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void WatchAll(CQvAlarmManager& alarm) {
  alarm.m_nConditionMask = 0x7FF;
  for (const CodeInfo& code : Shared().codes)
    alarm.m_records.Add(CQvAlarmManager::CreateAlarmRecord(FindStockByCodeOrDefault(&code), code));
}

void BM_AlarmEngineOnePushedAnswer(benchmark::State& state) {
  Fixture& f = Shared();
  CQvAlarmManager alarm("");
  WatchAll(alarm);
  alarm.CheckAnswer(f.answer.data(), (int)f.answer.size());
  for (auto _ : state) {
    // Each round is a fresh push: the hits of the last one are gone and the extremes reset.
    state.PauseTiming();
    alarm.ClearHits();
    for (INT_PTR i = 0; i < alarm.m_records.GetSize(); ++i) alarm.m_records[i].high = alarm.m_records[i].low = 10000;
    state.ResumeTiming();
    benchmark::DoNotOptimize(alarm.CheckAnswer(f.answer.data(), (int)f.answer.size()));
  }
  state.counters["hits"] = (double)alarm.m_hits.GetSize();
}
BENCHMARK(BM_AlarmEngineOnePushedAnswer)->Unit(benchmark::kMicrosecond);

// Anchor: the records read in order, each price compared with its stock's break prices.
void BM_AnchorPlainBreakPriceLoop(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<double> upper(kStocks), lower(kStocks);
  for (int i = 0; i < kStocks; ++i) upper[i] = (10000 + i) * 1.05 / 1000, lower[i] = (10000 + i) * 0.95 / 1000;
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kStocks; ++i) {
      int last;
      memcpy(&last, &f.answer[20 + 144 * i + 44], 4);
      const double p = last / 1000.0;
      hits += p > upper[i] || p < lower[i];
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_AnchorPlainBreakPriceLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
