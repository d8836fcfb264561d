// Day K-lines of 5,000 stocks of 1,000 bars each: served from the store (request in, answer out)
// against plainly reading the same files.
#include "foundation/PackedDate.h"
#include "foundation/ProgramPaths.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/MarketFiles.h"
#include "testing/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kStocks = 5000;
constexpr int kBars = 1000;

struct Tree {
  std::vector<KLineRequest> requests;
  std::vector<CString> paths;
};

Tree& TheTree() {
  static Tree tree;
  return tree;
}

void MakeTree() {
  Tree& tree = TheTree();
  std::vector<KLineRecord> bars(kBars);
  for (int i = 0; i < kStocks; ++i) {
    const CodeInfo code = SampleStockCode(i % 2 ? 0x1200 : 0x1100, i / 2);
    for (int b = 0; b < kBars; ++b) {
      KLineRecord& r = bars[b];
      r = KLineRecord{};
      r.nTime = 20200101 + b;
      r.nOpen = r.nHigh = r.nLow = r.nClose = 10000 + (i + b) % 700;
      r.nVolume = 1000 + b;
    }
    SHORT one = 1;
    const CString path = GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one);
    WriteKLineFile(path, bars.data(), kBars);
    KLineRequest request{};
    request.head.wType = KLINE_REQUEST_TYPE;
    request.head.code = code;
    request.nCount = 3;
    request.block.nMultiplier = 1;
    request.block.wWantCount = kBars;
    request.block.wPeriodCode = PERIOD_DAY;
    request.block.code = code;
    tree.requests.push_back(request);
    tree.paths.push_back(path);
  }
}

void BM_ServeDayKLines(benchmark::State& state) {
  std::vector<BYTE> answer;
  size_t bytes = 0;
  for (auto _ : state) {
    for (const KLineRequest& request : TheTree().requests) {
      BuildKLineAnswer(&request.head, answer);
      bytes += answer.size();
      benchmark::DoNotOptimize(answer.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kStocks);
  state.SetBytesProcessed((int64_t)bytes);
}
BENCHMARK(BM_ServeDayKLines)->Unit(benchmark::kMillisecond);

void BM_PlainReadDayKLines(benchmark::State& state) {
  std::string content;
  size_t bytes = 0;
  for (auto _ : state) {
    for (const CString& path : TheTree().paths) {
      ReadFileBytes(path, content);
      bytes += content.size();
      benchmark::DoNotOptimize(content.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kStocks);
  state.SetBytesProcessed((int64_t)bytes);
}
BENCHMARK(BM_PlainReadDayKLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  platform::TempFolder folder;
  ResetProgramDirCaches();
  InitLocalDataRoots();
  MakeTree();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
