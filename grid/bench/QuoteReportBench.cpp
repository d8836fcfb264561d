// The quote report of a 5,000-stock market at 1920×1080: a page ranked by a column (the sorted
// page answer applied and every visible cell formatted and drawn through the layer), and the same
// page after one pushed answer of 500 quotes. Run by hand; the goal is 10 ms or less for each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "companions/RecvSend/CommNotice.h"
#include "foundation/ProgramPaths.h"
#include "grid/reports/GridTableReport.h"
#include "grid/table/ColumnCatalogue.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "market/CodeListFile.h"
#include "win32/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include "companions/RecvSend/PacketTypes.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kPushed = 500;
// Stocks a market; $GRID_BENCH_STOCKS gives another count (a quicker tree for profiling).
int StockCount() {
  const char* given = getenv("GRID_BENCH_STOCKS");
  return given && atoi(given) > 0 ? atoi(given) : 5000;
}

std::vector<std::vector<BYTE>> g_sent;
void Capture(CWnd*, BYTE, CPtrArray* packets, CShortArray* lengths, CPtrArray*, int) {
  for (INT_PTR i = 0; i < packets->GetSize(); ++i) {
    const auto* p = static_cast<const BYTE*>(packets->GetAt(i));
    g_sent.emplace_back(p, p + lengths->GetAt(i));
  }
}

// A 5,000-stock market, its report ranked by 涨幅%, and a memory picture of the screen's size.
// The sample tree of 5,000 stocks a market takes minutes to write: it is kept in a folder of its
// own ($GRID_BENCH_DATA, else /tmp/grid-bench-5000) and written on the first run only.
void UseSampleTree() {
  const char* given = getenv("GRID_BENCH_DATA");
  const std::string folder = given && *given == '/' ? given : "/tmp/grid-bench-5000";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::string windows = platform::WindowsPathFromLinux(folder) + "\\";
  platform::SetProgramFolder(windows);
  platform::SetCurrentDirectoryPath(windows);
  platform::SetTempFilesFolder(windows);
  ResetProgramDirCaches();
  InstallStockLookup();
  InitLocalDataRoots();
  if (std::filesystem::exists(folder + "/made", ignored)) {
    LoadCodeListFiles();
    return;
  }
  SampleDataSpec spec;
  spec.stocksPerMarket = StockCount();
  spec.firstDate = 20241201;
  if (MakeSampleData(spec)) fclose(fopen((folder + "/made").c_str(), "w"));
}

struct Scene {
  CWnd parent;
  CGridTableReport* report = nullptr;
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  std::vector<BYTE> sortedAnswer;
  std::vector<BYTE> pushAnswer;

  Scene() {
    UseSampleTree();
    CQvGridTable::SetRequestSender(Capture);
    parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
    report = new CGridTableReport;
    report->CreateTable(&parent, CRect(0, 0, kWidth, kHeight), 1);
    ReportScope scope;
    scope.first = REPORT_SCOPE_MARKET;
    scope.kind = 0x100;
    scope.code.wMarketType = 0x1101;
    report->SetScope(scope, 0);
    // The ranked page request and its answer (kept beside the tree: answering it reads 5,000 files).
    g_sent.clear();
    report->OnScrolled(0, 0);
    const bool cached = ReadCache("sorted.bin", sortedAnswer) && ReadCache("push.bin", pushAnswer);
    for (const auto& request : g_sent) {
      WORD type;
      memcpy(&type, request.data(), 2);
      if (type != PACKET_SORTED_PAGE || cached) continue;
      auto answers = ServeFromLocalStore(request.data(), (int)request.size());
      if (!answers.empty()) sortedAnswer = answers.front();
    }
    if (!sortedAnswer.empty()) {
      // The total of the list and the page's stocks, as the table takes them from the answer.
      Deliver(sortedAnswer);
      if (!cached) {
        MakePushAnswer();
        WriteCache("sorted.bin", sortedAnswer);
        WriteCache("push.bin", pushAnswer);
      }
    }
    HDC screen = ::GetDC(nullptr);
    memory = ::CreateCompatibleDC(screen);
    bitmap = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
    oldBitmap = ::SelectObject(memory, bitmap);
    ::ReleaseDC(nullptr, screen);
  }
  static std::string CachePath(const char* name) {
    const char* given = getenv("GRID_BENCH_DATA");
    return std::string(given && *given == '/' ? given : "/tmp/grid-bench-5000") + "/" + name;
  }
  static bool ReadCache(const char* name, std::vector<BYTE>& bytes) {
    FILE* f = fopen(CachePath(name).c_str(), "rb");
    if (f == nullptr) return false;
    bytes.clear();
    BYTE buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return !bytes.empty();
  }
  static void WriteCache(const char* name, const std::vector<BYTE>& bytes) {
    if (FILE* f = fopen(CachePath(name).c_str(), "wb")) {
      fwrite(bytes.data(), 1, bytes.size(), f);
      fclose(f);
    }
  }
  void MakePushAnswer() {
    // A pushed answer of 500 quotes: the stocks on the page first, then others.
    std::vector<BYTE> quoteRequest(20 + 8 * kPushed, 0);
    const WORD quoteType = PACKET_QUOTES;
    const SHORT count = kPushed;
    memcpy(quoteRequest.data(), &quoteType, 2);
    memcpy(quoteRequest.data() + 16, &count, 2);
    std::vector<CStockInfo*> chosen;
    for (int r = 1; r < report->GetRowCount(); ++r)
      if (CStockInfo* stock = report->GetRowStock(r)) chosen.push_back(stock);
    CPtrArray& stocks = report->GetRowStocks();
    for (INT_PTR i = 1; i < stocks.GetSize() && (int)chosen.size() < kPushed; ++i) {
      auto* stock = static_cast<CStockInfo*>(stocks[i]);
      if (stock && std::find(chosen.begin(), chosen.end(), stock) == chosen.end()) chosen.push_back(stock);
    }
    for (size_t i = 0; i < chosen.size() && (int)i < kPushed; ++i)
      memcpy(quoteRequest.data() + 20 + 8 * i, &chosen[i]->m_code, 8);
    auto quotes = ServeFromLocalStore(quoteRequest.data(), (int)quoteRequest.size());
    if (!quotes.empty()) {
      pushAnswer = quotes.front();
      const WORD pushType = PACKET_QUOTE_PUSH;
      int records;
      SHORT n;
      memcpy(&n, pushAnswer.data() + 16, 2);
      records = n;
      memcpy(pushAnswer.data(), &pushType, 2);
      memcpy(pushAnswer.data() + 16, &records, 4);
    }
  }
  ~Scene() {
    ::SelectObject(memory, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    parent.DestroyWindow();
    CQvGridTable::SetRequestSender(nullptr);
  }
  void Deliver(std::vector<BYTE>& answer) {
    // Addressed to this run's table, with its current serial.
    const DWORD requester = report->RequesterId();
    memcpy(answer.data() + 4, &requester, 4);
    answer[2] = report->m_nLastSerial;
    CommNotice notice{};
    notice.nStage = 4;
    notice.nTotal = (int)answer.size();
    notice.pData = answer.data();
    report->OnCommData(0, (LPARAM)&notice);
  }
  void Draw() { report->OnDraw(CDC::FromHandle(memory)); }
};

Scene& GetScene() {
  static Scene* scene = new Scene;
  return *scene;
}

// The ranked page arrives and the whole screen is drawn.
void BM_SortedPageRedraw(benchmark::State& state) {
  Scene& scene = GetScene();
  if (scene.sortedAnswer.empty()) {
    state.SkipWithError("no sorted page answer");
    return;
  }
  for (auto _ : state) {
    std::vector<BYTE> answer = scene.sortedAnswer;
    scene.Deliver(answer);
    scene.Draw();
  }
  state.counters["rows"] = scene.report->GetRowCount();
  state.counters["columns"] = scene.report->GetColumnCount();
}
BENCHMARK(BM_SortedPageRedraw)->Unit(benchmark::kMillisecond);

// One pushed answer of 500 quotes updates the rows on screen, then the whole screen is drawn.
void BM_PushedQuotesRedraw(benchmark::State& state) {
  Scene& scene = GetScene();
  if (scene.pushAnswer.empty()) {
    state.SkipWithError("no pushed answer");
    return;
  }
  int price = 0;
  for (auto _ : state) {
    // Each push carries new prices, so that the cells change.
    std::vector<BYTE> push = scene.pushAnswer;
    int records;
    memcpy(&records, push.data() + 16, 4);
    const int stride = records ? ((int)push.size() - 20) / records : 0;
    for (int i = 0; i < records && stride > 48; ++i) {
      int p;
      memcpy(&p, push.data() + 20 + i * stride + 44, 4);
      p += (price & 1) ? 10 : -10;
      memcpy(push.data() + 20 + i * stride + 44, &p, 4);
    }
    ++price;
    scene.Deliver(push);
    scene.Draw();
  }
}
BENCHMARK(BM_PushedQuotesRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
