// Day K-lines of 5,000 stocks of 1,000 bars each: served from the store (request in, answer out)
// against plainly reading the same files, through the layer's calls and straight from the OS by
// the C library (the machine's own figure, as fast as dd from the page cache).
#include "foundation/PackedDate.h"
#include "foundation/ProgramPaths.h"
#include "companions/RecvSend/LinkSlots.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskComm.h"
#include "localdata/SampleData.h"
#include "market/Packets.h"
#include "market/MarketFiles.h"
#include "testing/TempFolder.h"
#include "win32/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "globals/Messages.h"

namespace {

constexpr int kStocks = 5000;
constexpr int kBars = 1000;

struct Tree {
  std::vector<KLineRequest> requests;
  std::vector<CString> paths;
  std::vector<std::string> osPaths;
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
    request.head.wType = PACKET_KLINE;
    request.head.code = code;
    request.nCount = 3;
    request.block.nMultiplier = 1;
    request.block.wWantCount = kBars;
    request.block.wPeriodCode = PERIOD_DAY;
    request.block.code = code;
    tree.requests.push_back(request);
    tree.paths.push_back(path);
    platform::ResolvedPath resolved;
    DWORD error = 0;
    platform::ResolvePath((LPCSTR)path, resolved, error);
    tree.osPaths.push_back(resolved.linuxPath);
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

// What a page does with an answer: copies it while the notice is being sent.
std::vector<BYTE> g_received;
size_t g_receivedBytes = 0;

LRESULT CALLBACK ReceiverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_nMsgTevCommData) {
    const CommNotice* notice = reinterpret_cast<const CommNotice*>(lParam);
    if (notice->nStage == COMM_STAGE_COMPLETE) {
      g_received.assign(notice->pData, notice->pData + notice->nReceived);
      g_receivedBytes += g_received.size();
    }
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The whole way a page's request takes: SendData on a local-disk connection, the answer read from
// the file, copied into its answer block and delivered to the window in two notices.
void BM_ServeDayKLinesThroughConnection(benchmark::State& state) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ReceiverProc;
  wc.lpszClassName = "KLineBenchReceiver";
  RegisterClass(&wc);
  HWND window = CreateWindow(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  int handle = 0;
  ConnectParams params{};
  params.dwWindow = (DWORD)(UINT_PTR)window;
  params.dwHandleSlot = companions::RegisterLinkSlot(&handle);
  GetLocalDiskComm().Connect(&params);
  companions::ReleaseLinkSlot(params.dwHandleSlot);
  g_receivedBytes = 0;
  for (auto _ : state) {
    for (const KLineRequest& request : TheTree().requests) {
      LocalSendBlock block{LOCAL_SEND_SERVE, 0, (int)sizeof request, &request, 1};
      GetLocalDiskComm().SendData(handle, &block, 0);
    }
  }
  GetLocalDiskComm().Disconnect(handle);
  DestroyWindow(window);
  state.SetItemsProcessed(state.iterations() * kStocks);
  state.SetBytesProcessed((int64_t)g_receivedBytes);
}
BENCHMARK(BM_ServeDayKLinesThroughConnection)->Unit(benchmark::kMillisecond);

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

// The anchor: the same files by the C library, opened by their OS names, into a buffer kept.
void BM_OsReadDayKLines(benchmark::State& state) {
  std::vector<char> content(kBars * sizeof(KLineRecord) + 1);
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& path : TheTree().osPaths) {
      // The C library's own fopen (the layer's takes Windows names): the OS name as it stands.
      std::FILE* file = (std::fopen)(path.c_str(), "rb");
      if (file == nullptr) return state.SkipWithError("a day file cannot be opened");
      bytes += std::fread(content.data(), 1, content.size(), file);
      std::fclose(file);
      benchmark::DoNotOptimize(content.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kStocks);
  state.SetBytesProcessed((int64_t)bytes);
}
BENCHMARK(BM_OsReadDayKLines)->Unit(benchmark::kMillisecond);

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
