// The download road in the running terminal: a terminal whose local store holds no bars connects
// to the quote station, 数据下载 of the 系统 menu opens the download dialog in its own thread, the
// user ticks the Shanghai market and starts a day download; with the station gone afterwards, a
// stock's K-line page shows the downloaded bars from the local store, equal to the station's own
// file.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "download/DataDownload.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "globals/Messages.h"
#include "localdata/InstallJob.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/Records.h"
#include "localdata/SampleData.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "pageframe/QvChildFrame.h"
#include "market/StockFind.h"
#include "resources/Resource.h"
#include "win32/Paths.h"

namespace qs = quoteserver_testing;
namespace fs = std::filesystem;

namespace {

std::string Text(HWND window) {
  char text[512] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

BOOL CALLBACK FindDownloadDialog(HWND window, LPARAM found) {
  const std::string caption = Text(window);
  if (caption.rfind("从 ", 0) == 0 && caption.find(" 下载") != std::string::npos && ::IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

std::vector<KLineRecord> ReadBars(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<KLineRecord> bars(bytes.size() / sizeof(KLineRecord));
  if (!bars.empty()) memcpy(bars.data(), bytes.data(), bars.size() * sizeof(KLineRecord));
  return bars;
}

// The bars of a store file named the program's way.
std::vector<KLineRecord> ReadBarsOf(const CString& local) {
  platform::ResolvedPath resolved;
  DWORD error = 0;
  if (!platform::ResolvePath((LPCSTR)local, resolved, error)) return {};
  return ReadBars(resolved.linuxPath);
}

struct DownloadTerminalTest : terminal_testing::TerminalTest {
  DownloadTerminalTest() : TerminalTest(60, terminal_testing::kSampleDayAfternoon) {}
  void SetUp() override {
    TerminalTest::SetUp();
    // The store without a single bar: what a new installation has.
    std::error_code error;
    fs::remove_all(fs::path(folder.LinuxPath()) / "data", error);
    ASSERT_TRUE(qs::StartStationForTerminal(station, StationTree()));
  }
  void TearDown() override {
    if (dialog && ::IsWindow(dialog)) {
      ::PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      WaitFor([&] { return !::IsWindow(dialog); });
    }
    if (app && app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) Close();
    station.Stop();
    TerminalTest::TearDown();
  }
  void Close() { EXPECT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); })); }
  // A station tree of the test's own: in the program's shared one, earlier tests' pushes have
  // moved the station's quotes away from its day files, and a page merges today's quote into its
  // last bar.
  std::string StationTree() const { return folder.LinuxPath() + "/station"; }
  HWND Item(UINT id) { return ::GetDlgItem(dialog, (int)id); }
  void Click(UINT id) { ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Item(id)); }

  qs::QuoteServerProcess station;
  HWND dialog = nullptr;
};

TEST_F(DownloadTerminalTest, DayBarsDownloadedThroughTheMenuShowInTheKLinePageOffline) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([&] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  const CodeInfo code = SampleStockCode(0x1100, 3);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  const CString local = GetLocalDataFileName(&stock->m_code, 16, NAME_NORMAL, "", nullptr);
  ASSERT_EQ(GetFileAttributes(local), INVALID_FILE_ATTRIBUTES);

  // 系统 / 数据下载(&L)... is offered and opens the dialog, which lists the station's markets.
  ASSERT_TRUE(Offered(ID_DATA_DOWNLOAD));
  app->m_pMainWnd->PostMessage(WM_COMMAND, ID_DATA_DOWNLOAD);
  ASSERT_TRUE(WaitFor([&] {
    ::EnumWindows(FindDownloadDialog, (LPARAM)&dialog);
    return dialog != nullptr;
  }));
  const HWND tree = Item(IDC_DOWNLOAD_TREE);
  HTREEITEM shanghai = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    const auto root = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    for (auto item = root ? (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)root) : nullptr; item;
         item = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
      char text[128] = {};
      TVITEM tv{};
      tv.mask = TVIF_TEXT;
      tv.hItem = item;
      tv.pszText = text;
      tv.cchTextMax = sizeof text;
      ::SendMessage(tree, TVM_GETITEM, 0, (LPARAM)&tv);
      if (strstr(text, "上海") || strstr(text, "上证")) shanghai = item;
    }
    return shanghai != nullptr;
  })) << Text(Item(IDC_DOWNLOAD_STATUS));
  Shot("download-dialog-listed");

  // Day bars of the ticked market, the whole history.
  TVITEM tick{};
  tick.mask = TVIF_STATE;
  tick.hItem = shanghai;
  tick.state = INDEXTOSTATEIMAGEMASK(2);
  tick.stateMask = TVIS_STATEIMAGEMASK;
  ::SendMessage(tree, TVM_SETITEM, 0, (LPARAM)&tick);
  ::SendMessage(Item(IDC_DOWNLOAD_FILL_ALL), BM_SETCHECK, BST_CHECKED, 0);
  Click(IDC_DOWNLOAD_START);
  ASSERT_TRUE(WaitFor([&] { return Text(Item(IDC_DOWNLOAD_STATUS)) == "顺利完成"; })) << Text(Item(IDC_DOWNLOAD_STATUS));
  Shot("download-dialog-done");
  Click(IDCANCEL);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }));

  platform::ResolvedPath resolved;
  DWORD error = 0;
  ASSERT_TRUE(platform::ResolvePath((LPCSTR)local, resolved, error));
  const fs::path relative = fs::relative(resolved.linuxPath, folder.LinuxPath());
  const std::vector<KLineRecord> station_bars = ReadBars(fs::path(StationTree()) / relative);
  const std::vector<KLineRecord> stored = ReadBars(fs::path(folder.LinuxPath()) / relative);
  ASSERT_GT(station_bars.size(), 100u);
  ASSERT_EQ(stored.size(), station_bars.size());
  EXPECT_EQ(memcmp(stored.data(), station_bars.data(), stored.size() * sizeof(KLineRecord)), 0);

  // Offline, the K-line page of the stock draws from the local store: its bars are the station's.
  station.Stop();
  ASSERT_TRUE(WaitFor([&] { return !terminal_testing::QuotesLoggedIn(); }));
  ASSERT_NE(terminal::OpenStockKLinePage(stock), nullptr);
  Settle();
  // Unadjusted prices: the bars as the files hold them.
  terminal_testing::ActivePage()->SendMessage(WM_COMMAND, ID_ADJUST_NONE);
  Settle();
  CCutTechAnalysis* kline = terminal_testing::KLine(terminal_testing::ActivePage());
  ASSERT_NE(kline, nullptr);
  int count = 0;
  const KLineRecord* shown = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    shown = kline->GetMainFigure() ? kline->GetMainFigure()->GetBars(&count) : nullptr;
    return shown && count > 0;
  }));
  ASSERT_LE((size_t)count, station_bars.size());
  const size_t offset = station_bars.size() - (size_t)count;
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(shown[i].nTime, station_bars[offset + i].nTime) << i;
    EXPECT_EQ(shown[i].nClose, station_bars[offset + i].nClose) << i;
  }
  Shot("kline-from-download");
}

// A package given by its web address on 安装数据: the page frame has the download engine fetch it
// from the station's package site and installs it once the engine ends; the day file of each of
// its stocks then holds the package's bars, turned into the store's form by hand below.
TEST_F(DownloadTerminalTest, APackageAtAWebAddressIsFetchedFromTheStationAndInstalled) {
  const fs::path site = fs::path(folder.LinuxPath()) / "station-packages";
  fs::create_directories(site);
  station.Stop();
  station.SetExtraArgs({"--http", "0", "--packages", site.string()});
  ASSERT_TRUE(qs::StartStationForTerminal(station, StationTree()));
  const std::string answer = station.Control("http", "http ");
  ASSERT_GT(answer.size(), 5u);
  const int port = std::atoi(answer.c_str() + 5);
  ASSERT_GT(port, 0);

  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([&] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  const CodeInfo codes[] = {SampleStockCode(0x1100, 3), SampleStockCode(0x1100, 7)};
  struct Bar {
    int year, month, day;
    float open, high, low, close, volume;
  };
  const Bar bars[] = {{2024, 3, 4, 10.5f, 11.25f, 10.0f, 11.0f, 120000.0f},
                      {2024, 3, 5, 11.0f, 11.5f, 10.75f, 11.25f, 98000.0f},
                      {2024, 3, 6, 11.25f, 12.0f, 11.0f, 11.75f, 150500.0f}};
  {
    std::ofstream package(site / "2024-03.dad", std::ios::binary);
    for (const CodeInfo& code : codes) {
      DadBlockHead head{};
      head.nMark = PACKAGE_BLOCK_MARK;
      const std::string name = "SH" + std::string(code.szCode, 6);
      memcpy(head.szCode, name.data(), 8);
      package.write(reinterpret_cast<const char*>(&head), sizeof head);
      for (const Bar& b : bars) {
        std::tm day{};
        day.tm_year = b.year - 1900;
        day.tm_mon = b.month - 1;
        day.tm_mday = b.day;
        day.tm_hour = 15;
        day.tm_isdst = -1;
        DadRecord r{};
        r.nTime = (int)std::mktime(&day);
        r.fOpen = b.open;
        r.fHigh = b.high;
        r.fLow = b.low;
        r.fClose = b.close;
        r.fVolume = b.volume;
        package.write(reinterpret_cast<const char*>(&r), sizeof r);
      }
    }
  }
  std::vector<CString> locals;
  for (const CodeInfo& code : codes) {
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    ASSERT_NE(stock, nullptr);
    locals.push_back(GetLocalDataFileName(&stock->m_code, 16, NAME_NORMAL, "", nullptr));
    ASSERT_EQ(GetFileAttributes(locals.back()), INVALID_FILE_ATTRIBUTES);
  }

  // What 执行安装 of 安装数据 hands the active page, with the address typed as the path.
  InstallJob job;
  job.wFlags = INSTALL_JOB_PACKAGE | 0x0020;
  job.strPath.Format("http://127.0.0.1:%d/packages/2024-03.dad", port);
  terminal_testing::ActivePage()->SendMessage(g_nMsgDownloadData, 4, (LPARAM)&job);
  ASSERT_TRUE(WaitFor([&] {
    for (const CString& local : locals)
      if (ReadBarsOf(local).size() != std::size(bars)) return false;
    return true;
  })) << "the package was not installed";

  for (const CString& local : locals) {
    const std::vector<KLineRecord> stored = ReadBarsOf(local);
    ASSERT_EQ(stored.size(), std::size(bars));
    for (size_t i = 0; i < std::size(bars); ++i) {
      const Bar& b = bars[i];
      EXPECT_EQ(stored[i].nTime, b.year * 10000 + b.month * 100 + b.day) << i;
      // Prices in thousandths, as the market's price unit keeps them.
      EXPECT_EQ(stored[i].nOpen, (int)(b.open * 1000)) << i;
      EXPECT_EQ(stored[i].nHigh, (int)(b.high * 1000)) << i;
      EXPECT_EQ(stored[i].nLow, (int)(b.low * 1000)) << i;
      EXPECT_EQ(stored[i].nClose, (int)(b.close * 1000)) << i;
      EXPECT_EQ(stored[i].nVolume, (int)b.volume) << i;
    }
  }
  Shot("package-installed-from-address");
  // The installation walks every stock of the tables before it says it ended.
  EXPECT_TRUE(WaitFor([] { return *GetInstallRunningFlag() == 0; })) << "the installation did not end";
}

}  // namespace
