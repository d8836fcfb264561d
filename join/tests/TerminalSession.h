#pragma once
// The terminal driven in-process, shared by its end-to-end tests and its benchmarks: the
// program's own message loop, and a close after which the next start begins as a new process
// would.
#include "app/CorvanexApp.h"
#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "tabs/TableBaseWnd.h"
#include "join/TerminalJoin.h"
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/MarketTable.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "testing/ModalWatch.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/Paths.h"

#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include "join/TerminalPageFrame.h"
#include "chartbase/RequestBatch.h"
#include "charts/kline/CutTechAnalysis.h"
#include "grid/table/QvGridTable.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "pages/QvDocManager.h"
#include "pages/SuperTitle.h"
#include "pages/ViewCutPage.h"
#include "pages/ViewFamily.h"

namespace terminal_testing {

// The sample's last trading day in Shanghai: 14:00, the market open, and 15:30, after the close.
constexpr int64_t kSampleDayTrading = 1735624800LL * 1000000;
constexpr int64_t kSampleDayAfternoon = 1735630200LL * 1000000;

// Fills the (empty) program folder with the sample tree of `spec`. Generating it costs seconds of
// processor time under the sanitizers, every end-to-end test fills a folder of its own and every
// suite runs in a process of its own, while the tree is the same bytes for the same spec: it is
// generated once per build of the test program, kept beside the program (made under a name of its
// own and renamed into place whole, so programs running at once never copy half of one) and
// copied. The generator's tables are dropped after it, so every test starts from the files alone,
// as the program does.
// Where the tree of `spec` is kept for this build of the test program (empty when the program
// cannot be found); `size` gets the name's part that the trees of other builds share.
inline std::filesystem::path KeptSampleTree(const SampleDataSpec& spec, std::string* size = nullptr) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  struct stat program {};
  if (error || stat(self.c_str(), &program) != 0) return fs::path();
  const std::string kind = "terminal-" + std::to_string(spec.stocksPerMarket) + "-" + std::to_string(spec.firstDate) + "-" +
                           std::to_string(spec.lastDate) + (spec.hongKongAndFutures ? "-hk-" : "-cn-");
  if (size) *size = kind;
  return self.parent_path() / "sample-cache" /
         (kind + std::to_string(program.st_mtim.tv_sec) + "." + std::to_string(program.st_mtim.tv_nsec) + "-" +
          std::to_string(program.st_size));
}

inline bool FillSampleTree(const platform::TempFolder& folder, const SampleDataSpec& spec) {
  namespace fs = std::filesystem;
  // The generator writes below the program folder: the folder filled is made the program folder
  // here, or an earlier test's folder (gone or not) would take the tree. The data roots follow
  // it: a root an earlier test of this process read would take the day files elsewhere as well.
  platform::SetModuleFileName(folder.WindowsPath() + "Merowlind.exe");
  ResetProgramDirCaches();
  ResetLocalDataRoots();
  std::error_code error;
  std::string size;
  const fs::path kept = KeptSampleTree(spec, &size);
  if (kept.empty()) return MakeSampleData(spec);
  const fs::path cache = kept.parent_path();
  if (!fs::exists(kept / "InitDat", error)) {
    // Only a tree made in an empty folder is the sample's alone. What a test wrote first (a
    // station's server list, a closed terminal's pages and reports) would reach every test that
    // copies the kept tree: a later "offline" test would connect to that station while it runs.
    const bool alone = fs::is_empty(folder.LinuxPath(), error) && !error;
    error.clear();
    const BOOL made = MakeSampleData(spec);
    FreeMarketTable();
    FreeExRightsMap(TRUE);
    ClearFinanceMap(TRUE);
    ResetLocalDataRoots();
    ResetProgramDirCaches();
    if (!made) return false;
    if (!alone) return true;
    fs::create_directories(cache, error);
    for (const auto& entry : fs::directory_iterator(cache, error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(size, 0) == 0 && name.find(".making-") == std::string::npos && entry.path() != kept)
        fs::remove_all(entry.path(), error);  // an older build's tree
    }
    const fs::path making = kept.string() + ".making-" + std::to_string(getpid());
    fs::remove_all(making, error);
    error.clear();
    fs::copy(folder.LinuxPath(), making, fs::copy_options::recursive, error);
    if (!error) fs::rename(making, kept, error);  // another program's tree may have come first: either serves
    fs::remove_all(making, error);
    return true;
  }
  error.clear();
  // What the test set up before the fill stays: a station's server list written first must not be
  // replaced by the one the kept tree took from the run that made it (another station's port).
  fs::copy(kept, folder.LinuxPath(), fs::copy_options::recursive | fs::copy_options::skip_existing, error);
  return !error;
}

// The program folder of an in-process terminal: the sample tree of `stocksPerMarket` stocks a
// market from June 2024, no other instance running, and a process the exit leaves alive.
// `otherMarkets`: the Hong Kong, futures, outer and forex markets as well, as the terminal's own
// sample has them.
inline bool PrepareSampleTerminal(const platform::TempFolder& folder, int stocksPerMarket, bool otherMarkets = false) {
  SampleDataSpec spec;
  spec.stocksPerMarket = stocksPerMarket;
  spec.firstDate = 20240601;
  spec.hongKongAndFutures = otherMarkets;
  if (!FillSampleTree(folder, spec)) return false;
  // The analysis reports' history-data warning was ticked away with OK once, so the walks open
  // the reports without a box to answer (the bar's own test shows the box).
  const std::string again = folder.Windows("Setting\\again.ini");
  for (const char* topic : {"指标排序报价分析", "强弱排序报价分析", "阶段排序报价分析"}) {
    ::WritePrivateProfileString(topic, "33554432", "0", again.c_str());
    ::WritePrivateProfileString(topic, "33554432Answer", "1", again.c_str());
  }
  g_pfnOtherInstanceRuns = [](DWORD) -> BOOL { return FALSE; };
  SetOwnProcessTerminator([](DWORD) -> BOOL { return FALSE; });
  terminal::BindTerminalModules();
  return true;
}

// Each queued message is offered to the windows' PreTranslateMessage first, as the program does.
inline void PumpAsProgram(CWinApp* app) {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (app && app->PreTranslateMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

// The active page, its view, the report grid of a report page and the K-line pane of a technical page.
inline CTerminalPageFrame* ActivePage() { return DYNAMIC_DOWNCAST(CTerminalPageFrame, GetActivePageFrame()); }
inline CViewCutPage* PageView(CTerminalPageFrame* page) {
  return page ? DYNAMIC_DOWNCAST(CViewCutPage, page->GetCutPageView()) : nullptr;
}
inline CQvGridTable* ReportGrid(CTerminalPageFrame* page) {
  CViewCutPage* view = PageView(page);
  auto* table = view ? DYNAMIC_DOWNCAST(CTableBaseWnd, view->GetTableWnd()) : nullptr;
  return table ? dynamic_cast<CQvGridTable*>(table->GetReport()) : nullptr;
}
// The grid an analysis page shows through its command view.
inline CWnd* PageGridWindow(CTerminalPageFrame* page) {
  auto* view = page ? dynamic_cast<CPageCommandView*>(page->GetCutPageView()) : nullptr;
  return view ? view->GetGridWindow() : nullptr;
}
inline CCutTechAnalysis* KLine(CTerminalPageFrame* page) {
  CViewCutPage* view = PageView(page);
  return view ? dynamic_cast<CCutTechAnalysis*>(view->GetCurrentPane()) : nullptr;
}

// The title bar of the report or detail view a window lies in, or null.
inline CSuperTitle* TitleBarOf(CWnd* window) {
  for (; window; window = window->GetParent())
    if (auto* titled = dynamic_cast<CViewTitled*>(window)) return titled->GetTitleBar();
  return nullptr;
}

// The main window's right bar (the chart pages' information panel) is up.
inline bool RightBarShown() {
  auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
  void* bar = nullptr;
  return main && main->GetBarTable().Lookup(BAR_ID_RIGHT, bar) && bar &&
         ::IsWindowVisible(static_cast<CWnd*>(bar)->m_hWnd);
}

// Lets the program settle: pumps as it does while the layer's clock moves on a second or so, so
// its start-up and page timers run.
inline void Settle(CWinApp* app, platform::ManualClock& clock) {
  for (int i = 0; i < 6; ++i) {
    PumpAsProgram(app);
    clock.Advance(200);
  }
  PumpAsProgram(app);
}

// Pumps as the program does while the layer's clock moves on (the reconnect and request timers)
// until done() holds; a quote station and the loopback network need real time, so each round
// waits a millisecond for them. Bounded by `rounds` rounds, but never shorter than four
// milliseconds of real time a round: on a loaded machine the station's process is starved while
// the rounds run on, and a bound in rounds alone ended waits the station would have met. The clock
// moves `stepMs` a round: more where only the program's own timers are awaited.
template <class Done>
bool WaitWithStation(CWinApp* app, platform::ManualClock& clock, Done done, int rounds = 20000, int stepMs = 20) {
  const auto least = std::chrono::steady_clock::now() + std::chrono::milliseconds(4LL * rounds);
  for (int i = 0; i < rounds || std::chrono::steady_clock::now() < least; ++i) {
    PumpAsProgram(app);
    if (done()) return true;
    clock.Advance(stepMs);
    pollfd none{-1, 0, 0};
    poll(&none, 0, 1);
  }
  return false;
}

// The quote station's own sample tree, outside every terminal's folder: one folder for the test
// program (the station writes the tree on its first start), removed when the program ends.
inline std::string StationTree() {
  static std::string folder;
  if (folder.empty()) {
    folder = platform::MakeTempFolder("qv-e2e-station-");
    if (folder.empty()) return std::string();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
  }
  return folder;
}

// The quotes connection is up and logged in.
inline bool QuotesLoggedIn() {
  CCommLink* link = GetCommDataManager().GetSiteLink(COMM_CLASS_QUOTES);
  return link && link->HasHandle() && link->IsConnected() && GetCommDataManager().CountSites(nullptr) > 0;
}

// Closes the main window the user's way, then drops what a new process starts without. True when
// the window went.
template <class Settle>
bool CloseInProcess(CWinApp* app, Settle settle) {
  // A window the program closed itself (Alt+F4) leaves only the clean-up.
  const HWND hwnd = app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  if (hwnd) ::SendMessage(hwnd, WM_CLOSE, 0, 0);
  settle();
  const bool gone = !::IsWindow(hwnd);
  app->m_pMainWnd = nullptr;
  delete app->m_pDocManager;
  app->m_pDocManager = nullptr;
  ClearPageTemplates();
  ResetPageFrameGlobals();
  DestroyRequestTimerWindow();
  g_bAppClosing = FALSE;
  return gone;
}

}  // namespace terminal_testing
