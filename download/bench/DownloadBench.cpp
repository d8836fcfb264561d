// The day history of 5,000 stocks of about 750 bars each (the sample tree of two markets of 2,500
// stocks, 2022 to 2024): downloaded from the quote station on the loopback through the download
// dialog into an empty store, against copying the station's own day files with the C library;
// and installed into an empty store from one ".dad" history package, against writing the same
// bars into day files with the C library. Run from the Release build.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "companions/Companions.h"
#include "download/DataDownload.h"
#include "download/DataDownloadThread.h"
#include "foundation/ProgramPaths.h"
#include "localdata/InstallJob.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/Records.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "market/CodeListFile.h"
#include "market/MarketTable.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;
namespace qs = quoteserver_testing;

namespace {

constexpr int kStocksPerMarket = 2500;
// The market folders by their names on disk (UTF-8; the program's own texts are GBK).
const char* const kMarketFolders[] = {reinterpret_cast<const char*>(u8"国内股票-上证证券"),
                                      reinterpret_cast<const char*>(u8"国内股票-深证证券")};

// Set by main before the benchmarks run, because a benchmark function receives nothing but its
// state.
std::string g_stationTree;
std::string g_store;  // the terminal's program folder (Linux path)
std::string g_package;

// Publishes the dialog to the benchmark's thread, which has no other way to reach a window created
// on the download thread.
class BenchDownload : public CDataDownload {
 public:
  static std::atomic<BenchDownload*> created;
  BOOL CreateModeless(CWnd* parent) override {
    const BOOL made = CDataDownload::CreateModeless(parent);
    // Stored after the base class has created the window, so a thread that sees the pointer also
    // finds its window handle.
    created = this;
    return made;
  }
};
std::atomic<BenchDownload*> BenchDownload::created{nullptr};

template <class Done>
bool PumpUntil(Done done, int seconds = 600) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

HWND DialogWindow() {
  // Null until the dialog has published itself, so callers can poll this while the download thread
  // starts.
  BenchDownload* dialog = BenchDownload::created;
  return dialog && ::IsWindow(dialog->m_hWnd) ? dialog->m_hWnd : nullptr;
}
HWND Item(UINT id) { return ::GetDlgItem(DialogWindow(), (int)id); }
std::string Text(HWND window) {
  char text[512] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

// Linux paths of the station's day files of the two stock markets.
std::vector<fs::path> StationDayFiles() {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& root : fs::directory_iterator(g_stationTree, error))
    for (const char* market : kMarketFolders) {
      const fs::path day = root.path() / market / "day";
      // Entries of the tree that hold no such market folder are passed over.
      if (!fs::is_directory(day, error)) continue;
      for (const auto& file : fs::directory_iterator(day, error))
        if (file.path().extension() == ".day") files.push_back(file.path());
    }
  return files;
}

// The bytes of every ".day" file below a folder, and of the station's day files.
uintmax_t DayFileBytesBelow(const fs::path& root) {
  uintmax_t bytes = 0;
  std::error_code error;
  // The error code overloads end the walk at the first failure instead of throwing.
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->path().extension() == ".day") bytes += it->file_size(error);
  return bytes;
}
uintmax_t StoreDayFileBytes() { return DayFileBytesBelow(g_store); }
uintmax_t StationDayFileBytes() {
  uintmax_t bytes = 0;
  std::error_code error;
  for (const fs::path& file : StationDayFiles()) bytes += fs::file_size(file, error);
  return bytes;
}

// Brings the store back to its state before a run. "InitDat" stays because main copies it just
// once; the output of the plain benchmarks goes with the rest.
void EmptyStore() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(g_store, error)) {
    const std::string name = entry.path().filename().string();
    if (name != "Setting" && name != "InitDat") fs::remove_all(entry.path(), error);
  }
  // The roots are set up again only after the deletion, so that they start from the emptied
  // folder.
  ResetLocalDataRoots();
  InitLocalDataRoots();
}

// Ticks the two stock markets of the station's list.
int TickStockMarkets() {
  const HWND tree = Item(IDC_DOWNLOAD_TREE);
  // The markets are the children of a single root item. Each SendMessage waits for the dialog's
  // thread to answer, and the pointers passed are valid there because both threads share one
  // process.
  const HTREEITEM root = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  int ticked = 0;
  for (auto item = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)root); item;
       item = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
    char text[128] = {};
    TVITEM tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    ::SendMessage(tree, TVM_GETITEM, 0, (LPARAM)&tv);
    const std::string name = text;
    // A market counts as a stock market when its name holds either the city or the short name of
    // the exchange.
    const bool stocks = name.find(CString("上海").GetString()) != std::string::npos ||
                        name.find(CString("深圳").GetString()) != std::string::npos ||
                        name.find(CString("上证").GetString()) != std::string::npos ||
                        name.find(CString("深证").GetString()) != std::string::npos;
    tv.mask = TVIF_STATE;
    // State image 2 is a ticked box and 1 an empty one, so markets that do not match are unticked
    // explicitly rather than left as they were.
    tv.state = INDEXTOSTATEIMAGEMASK(stocks ? 2 : 1);
    tv.stateMask = TVIS_STATEIMAGEMASK;
    ::SendMessage(tree, TVM_SETITEM, 0, (LPARAM)&tv);
    ticked += stocks;
  }
  return ticked;
}

// Only the stretch from the click on start to the finished status is timed; opening the dialog,
// listing, ticking, closing and checking are paused. Setting the fill-all box by message raises no
// click notification, so the click is sent separately for the dialog to react to it.
void BM_DownloadDayHistoryThroughTheDialog(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    EmptyStore();
    // Forgets the previous iteration's dialog, so the wait below can only end on the new one.
    BenchDownload::created = nullptr;
    StartDataDownloadThread(new BenchDownload());
    const bool listed = PumpUntil([] {
      if (!DialogWindow()) return false;
      const HWND tree = Item(IDC_DOWNLOAD_TREE);
      const HTREEITEM root = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
      // The root item alone is not enough: the list has come once a market hangs below it.
      return root && ::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)root) != 0;
    });
    if (!listed || TickStockMarkets() < 1) return state.SkipWithError("the station's markets did not come");
    ::SendMessage(Item(IDC_DOWNLOAD_FILL_ALL), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessage(DialogWindow(), WM_COMMAND, MAKEWPARAM(IDC_DOWNLOAD_FILL_ALL, BN_CLICKED), (LPARAM)Item(IDC_DOWNLOAD_FILL_ALL));
    ::SetWindowText(Item(IDC_DOWNLOAD_STATUS), "");
    state.ResumeTiming();
    ::SendMessage(DialogWindow(), WM_COMMAND, MAKEWPARAM(IDC_DOWNLOAD_START, BN_CLICKED), (LPARAM)Item(IDC_DOWNLOAD_START));
    // The status was blanked before the start, so a text left from earlier cannot end the wait at
    // once.
    const bool done = PumpUntil([] { return Text(Item(IDC_DOWNLOAD_STATUS)) == CString("顺利完成").GetString(); });
    state.PauseTiming();
    // The handle is kept because the wait below needs it after the dialog has gone.
    const HWND window = DialogWindow();
    ::PostMessage(window, WM_COMMAND, IDCANCEL, 0);
    // The window has to be gone before the next iteration empties the store and opens another
    // dialog.
    PumpUntil([window] { return !::IsWindow(window); }, 30);
    // Tested after the closing, so a failed run does not leave its dialog open.
    if (!done) return state.SkipWithError("the download did not finish");
    // A fast run counts only when every station file arrived whole.
    if (StoreDayFileBytes() != StationDayFileBytes()) return state.SkipWithError("the store lacks bars of the station");
    // The next iteration begins with PauseTiming, which expects a running timer.
    state.ResumeTiming();
  }
}
// Real time is measured because the work is done by the dialog's threads and the station's
// process, whose processor time is not that of the benchmark's thread.
BENCHMARK(BM_DownloadDayHistoryThroughTheDialog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The anchor of the download: the station's day files read and written whole by the C library.
void BM_CopyStationDayFilesPlainly(benchmark::State& state) {
  // Listed once outside the loop, so walking the tree is not part of the copy's time.
  const std::vector<fs::path> files = StationDayFiles();
  const fs::path target = fs::path(g_store) / "plain-copy";
  // At 40 bytes a bar, a file of 750 bars has 30,000 bytes and passes through this buffer in a
  // single read.
  std::vector<char> buffer(1 << 20);
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code error;
    fs::remove_all(target, error);
    fs::create_directories(target, error);
    state.ResumeTiming();
    int n = 0;
    for (const fs::path& file : files) {
      // The parentheses keep a function-like macro named fopen from being expanded in place of the
      // C library's function.
      std::FILE* in = (std::fopen)(file.c_str(), "rb");
      // Numbered names cannot collide when both markets have a file of the same name, and without
      // the ".day" extension the copies stay out of StoreDayFileBytes.
      std::FILE* out = (std::fopen)((target / std::to_string(n++)).c_str(), "wb");
      if (!in || !out) return state.SkipWithError("a file cannot be opened");
      for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) bytes += std::fwrite(buffer.data(), 1, got, out);
      std::fclose(in);
      std::fclose(out);
    }
  }
  state.counters["files"] = (double)files.size();
  // The sum runs over all iterations, as SetBytesProcessed expects.
  state.SetBytesProcessed((int64_t)bytes);
}
BENCHMARK(BM_CopyStationDayFilesPlainly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reads the file as a plain array of records. A file that cannot be opened gives no bars, and an
// incomplete record at the end is dropped.
std::vector<KLineRecord> ReadBarsPlainly(const fs::path& file) {
  std::vector<KLineRecord> bars;
  if (std::FILE* in = (std::fopen)(file.c_str(), "rb")) {
    KLineRecord bar;
    while (std::fread(&bar, sizeof bar, 1, in) == 1) bars.push_back(bar);
    std::fclose(in);
  }
  return bars;
}

// One ".dad" package of every station day file: a block a stock, its bars as package records.
bool MakePackage() {
  std::FILE* out = (std::fopen)(g_package.c_str(), "wb");
  if (!out) return false;
  for (const fs::path& file : StationDayFiles()) {
    const std::vector<KLineRecord> bars = ReadBarsPlainly(file);
    // A stock without bars gets no block at all.
    if (bars.empty()) continue;
    // "600000.day" of the Shanghai folder is "SH600000".
    const std::string stem = file.stem().string();
    const bool shanghai = file.string().find(kMarketFolders[0]) != std::string::npos;
    DadBlockHead head{};
    // A block is this head followed directly by its records; no count of them is written.
    head.nMark = -1;
    const std::string code = (shanghai ? "SH" : "SZ") + stem.substr(0, 6);
    // "SH600000" has eight characters; the copy is bounded by the field, and what it does not fill
    // stays zero from the initialization.
    memcpy(head.szCode, code.data(), std::min<size_t>(code.size(), sizeof head.szCode));
    std::fwrite(&head, sizeof head, 1, out);
    for (const KLineRecord& b : bars) {
      std::tm day{};
      // 20240315 splits into year 124 (2024 less 1900), month 2 (counted from 0) and day 15.
      day.tm_year = b.nTime / 10000 - 1900;
      day.tm_mon = b.nTime / 100 % 100 - 1;
      day.tm_mday = b.nTime % 100;
      // Each day bar is stamped 15:00, which mktime takes as local time.
      day.tm_hour = 15;
      DadRecord r{};
      r.nTime = (int)std::mktime(&day);
      // Day files hold prices as whole thousandths and the package as floats: 12345 becomes
      // 12.345.
      r.fOpen = (float)b.nOpen / 1000.0f;
      r.fHigh = (float)b.nHigh / 1000.0f;
      r.fLow = (float)b.nLow / 1000.0f;
      r.fClose = (float)b.nClose / 1000.0f;
      r.fVolume = (float)b.nVolume;
      float amount = (float)b.nAmount;
      // The field receives the bit pattern of the float; a plain assignment would convert the
      // value to the field's own type instead.
      memcpy(&r.nAmount, &amount, 4);
      std::fwrite(&r, sizeof r, 1, out);
    }
  }
  // Buffered data may reach the disk only here, so the result of closing decides whether the
  // package counts as written.
  return std::fclose(out) == 0;
}

// Drive Z: stands for the Linux root: "/tmp/x/history.dad" becomes "Z:\tmp\x\history.dad".
CString WindowsPathOf(const std::string& linux) {
  CString path = ("Z:" + linux).c_str();
  path.Replace('/', '\\');
  return path;
}

// Emptying the store and filling in the job are paused; the timed part is RunInstallJob up to its
// return. Every iteration starts from an empty store, so no run merges into bars of the one
// before.
void BM_InstallDadPackage(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    EmptyStore();
    InstallJob job;
    job.wFlags = INSTALL_JOB_PACKAGE | 0x0020;
    job.strPath = WindowsPathOf(g_package);
    state.ResumeTiming();
    RunInstallJob(&job);
  }
  // Throughput is counted in bytes of the package read, not of the day files that result.
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fs::file_size(g_package));
}
BENCHMARK(BM_InstallDadPackage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The anchor of the installation: the same bars, already in memory, written a file a stock by the
// C library.
void BM_WriteDayFilesPlainly(benchmark::State& state) {
  // All bars are loaded before the loop, so the timed part holds no reading.
  std::vector<std::vector<KLineRecord>> stocks;
  for (const fs::path& file : StationDayFiles()) stocks.push_back(ReadBarsPlainly(file));
  const fs::path target = fs::path(g_store) / "plain-write";
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code error;
    fs::remove_all(target, error);
    fs::create_directories(target, error);
    state.ResumeTiming();
    // Each stock goes out in a single write, under its index as the file name.
    for (size_t i = 0; i < stocks.size(); ++i) {
      std::FILE* out = (std::fopen)((target / std::to_string(i)).c_str(), "wb");
      if (!out) return state.SkipWithError("a file cannot be written");
      std::fwrite(stocks[i].data(), sizeof(KLineRecord), stocks[i].size(), out);
      std::fclose(out);
    }
  }
  size_t bars = 0;
  for (const auto& s : stocks) bars += s.size();
  state.counters["stocks"] = (double)stocks.size();
  state.counters["bars"] = (double)bars;
}
BENCHMARK(BM_WriteDayFilesPlainly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

// The order matters: the sample tree must exist before the station serves it, the port is known
// only once the station has started, and the package is built from the tree's day files. The
// benchmarks run last, on the globals filled in here.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterCompanions();
  platform::TempFolder folder;
  g_store = folder.LinuxPath();
  // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
  char pattern[] = "/tmp/qv-download-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string scratch = pattern;
  g_stationTree = scratch + "/station";
  g_package = scratch + "/history.dad";
  // Paths cached earlier are dropped before the data roots are set up, now that the temporary
  // folder exists.
  ResetProgramDirCaches();
  InitLocalDataRoots();
  qs::QuoteServerProcess station;
  std::error_code error;
  if (!qs::MakeSampleTree(g_stationTree, kStocksPerMarket) || !station.Start(g_stationTree) ||
      !qs::PointTerminalAt(station.Port())) {
    std::fprintf(stderr, "the station did not start\n");
    return 1;
  }
  fs::copy(fs::path(g_stationTree) / "InitDat", fs::path(g_store) / "InitDat", fs::copy_options::recursive, error);
  LoadCodeListFiles("");
  if (!MakePackage()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The station is stopped before the tree it serves is deleted.
  station.Stop();
  fs::remove_all(scratch, error);
  return 0;
}
