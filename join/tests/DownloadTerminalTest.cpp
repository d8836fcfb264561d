// The download road in the running terminal: a terminal whose local store holds no bars connects
// to the quote station, 数据下载 of the 系统 menu opens the download dialog in its own thread, the
// user ticks the Shanghai market and starts a day download; with the station gone afterwards, a
// stock's K-line page shows the downloaded bars from the local store, equal to the station's own
// file.
#include <gtest/gtest.h>

#include <cstring>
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
#include "localdata/LocalDataPaths.h"
#include "localdata/Records.h"
#include "localdata/SampleData.h"
#include "localdata/tests/QuoteServerProcess.h"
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

struct DownloadTerminalTest : terminal_testing::TerminalTest {
  DownloadTerminalTest() : TerminalTest(60, terminal_testing::kSampleDayAfternoon) {}
  void SetUp() override {
    TerminalTest::SetUp();
    // The store without a single bar: what a new installation has.
    std::error_code error;
    fs::remove_all(fs::path(folder.LinuxPath()) / "data", error);
    ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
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
  HWND Item(UINT id) { return ::GetDlgItem(dialog, (int)id); }
  void Click(UINT id) { ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Item(id)); }

  qs::QuoteServerProcess station;
  HWND dialog = nullptr;
};

}  // namespace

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
  const std::vector<KLineRecord> station_bars = ReadBars(fs::path(terminal_testing::StationTree()) / relative);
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
