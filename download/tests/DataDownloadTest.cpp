// The server data download dialog against the quote station running as a program of its own: the
// dialog opens in its own thread, lists the station's markets, and a day download of a ticked
// market leaves every stock's day file of the station in the local store, byte for byte; a second
// download of a part of the range merges into the files without losing the rest. Also the request
// layouts, the minute times and the answers a server may send wrongly.
#include "download/DataDownload.h"
#include "download/DataDownloadThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "companions/Companions.h"
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/PacketField.h"
#include "localdata/Records.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "market/CommSiteSettings.h"
#include "testing/TempFolder.h"

namespace qs = quoteserver_testing;
namespace fs = std::filesystem;

namespace {

std::string& StationTree() {
  static std::string folder;
  return folder;
}

// The dialog as the test drives it: its message boxes are recorded, not shown.
class TestDownload : public CDataDownload {
 public:
  static std::atomic<TestDownload*> created;
  static std::mutex lock;
  static std::vector<std::string> said;
  BOOL CreateModeless(CWnd* parent) override {
    const BOOL made = CDataDownload::CreateModeless(parent);
    created = this;
    return made;
  }

 protected:
  int Ask(LPCSTR text, LPCSTR, UINT) override {
    std::lock_guard<std::mutex> guard(lock);
    said.push_back(text);
    return IDYES;
  }
};
std::atomic<TestDownload*> TestDownload::created{nullptr};
std::mutex TestDownload::lock;
std::vector<std::string> TestDownload::said;

// Serves the test thread's queue while waiting: the dialog's thread may send to it.
template <class Done>
bool WaitFor(Done done, int seconds = 60) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

std::string Text(HWND window) {
  char text[512] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class DataDownloadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StationTree() = platform::MakeTempFolder("qv-download-station-");
    ASSERT_FALSE(StationTree().empty());
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(StationTree(), ignored);
  }
  void SetUp() override {
    RegisterCompanions();
    ResetProgramDirCaches();
    ResetLocalDataRoots();
    InitLocalDataRoots();
    ASSERT_TRUE(qs::StartStationForTerminal(station, StationTree()));
    TestDownload::created = nullptr;
    TestDownload::said.clear();
  }
  void TearDown() override {
    if (HWND window = Window()) {
      ::PostMessage(window, WM_COMMAND, IDCANCEL, 0);
      WaitFor([&] { return !::IsWindow(window); }, 20);
    }
    station.Stop();
    ResetLocalDataRoots();
  }

  HWND Window() {
    TestDownload* dialog = TestDownload::created;
    return dialog && ::IsWindow(dialog->m_hWnd) ? dialog->m_hWnd : nullptr;
  }
  HWND Item(UINT id) { return ::GetDlgItem(Window(), (int)id); }

  // Opens the dialog in its thread and waits for the station's market list.
  void Open() {
    ASSERT_NE(StartDataDownloadThread(new TestDownload()), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Window() != nullptr; }));
    const HWND tree = Item(IDC_DOWNLOAD_TREE);
    ASSERT_TRUE(WaitFor([&] {
      const HTREEITEM root = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
      return root && ::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)root) != 0;
    })) << Text(Item(IDC_DOWNLOAD_STATUS));
  }

  // The market items below the root: text and item.
  std::vector<std::pair<std::string, HTREEITEM>> Markets() {
    const HWND tree = Item(IDC_DOWNLOAD_TREE);
    std::vector<std::pair<std::string, HTREEITEM>> markets;
    const HTREEITEM root = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    for (auto item = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)root); item;
         item = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
      char text[128] = {};
      TVITEM tv{};
      tv.mask = TVIF_TEXT;
      tv.hItem = item;
      tv.pszText = text;
      tv.cchTextMax = sizeof text;
      ::SendMessage(tree, TVM_GETITEM, 0, (LPARAM)&tv);
      markets.emplace_back(text, item);
    }
    return markets;
  }

  void Tick(HTREEITEM item) {
    TVITEM tv{};
    tv.mask = TVIF_STATE;
    tv.hItem = item;
    tv.state = INDEXTOSTATEIMAGEMASK(2);
    tv.stateMask = TVIS_STATEIMAGEMASK;
    ::SendMessage(Item(IDC_DOWNLOAD_TREE), TVM_SETITEM, 0, (LPARAM)&tv);
  }

  void Click(UINT id) { ::SendMessage(Window(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Item(id)); }

  // Starts the download and waits until the dialog is idle again.
  void RunDownload() {
    ::SetWindowText(Item(IDC_DOWNLOAD_STATUS), "");
    Click(IDC_DOWNLOAD_START);
    EXPECT_TRUE(WaitFor([&] { return Text(Item(IDC_DOWNLOAD_STATUS)) == "顺利完成"; }, 120))
        << Text(Item(IDC_DOWNLOAD_STATUS));
    EXPECT_EQ(Text(Item(IDC_DOWNLOAD_START)), "&B开始");
  }

  qs::QuoteServerProcess station;
  platform::TempFolder folder;
};

// The station's day files of a market folder, relative to its tree.
std::vector<fs::path> StationDayFiles(const std::string& market) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& root : fs::directory_iterator(StationTree(), error)) {
    const fs::path day = root.path() / market / "day";
    if (!fs::is_directory(day, error)) continue;
    for (const auto& file : fs::directory_iterator(day, error))
      if (file.path().extension() == ".day") files.push_back(fs::relative(file.path(), StationTree()));
  }
  return files;
}

TEST_F(DataDownloadTest, DayBarsOfATickedMarketArriveInTheLocalStoreWhole) {
  Open();
  const std::string caption = Text(Window());
  EXPECT_EQ(caption.rfind("从 127.0.0.1:", 0), 0u) << caption;
  // Not an operator: the three kinds a user downloads, day bars chosen, no path button.
  const HWND kinds = Item(IDC_DOWNLOAD_KIND);
  ASSERT_EQ(::SendMessage(kinds, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(::SendMessage(kinds, CB_GETITEMDATA, ::SendMessage(kinds, CB_GETCURSEL, 0, 0), 0), DOWNLOAD_KIND_DAY);
  EXPECT_FALSE(::IsWindowVisible(Item(IDC_DOWNLOAD_DATA_PATH)));

  const auto markets = Markets();
  ASSERT_FALSE(markets.empty());
  // The Shanghai market: the station lists it under its own name.
  HTREEITEM shanghai = nullptr;
  for (const auto& [name, item] : markets)
    if (name.find("上海") != std::string::npos || name.find("上证") != std::string::npos) shanghai = item;
  ASSERT_NE(shanghai, nullptr);

  // Nothing ticked: the dialog says so and sends nothing.
  Click(IDC_DOWNLOAD_START);
  EXPECT_EQ(Text(Item(IDC_DOWNLOAD_STATUS)), "没有选中要下载的项!");

  Tick(shanghai);
  ::SendMessage(Item(IDC_DOWNLOAD_FILL_ALL), BM_SETCHECK, BST_CHECKED, 0);
  RunDownload();

  const std::vector<fs::path> expected = StationDayFiles(reinterpret_cast<const char*>(u8"国内股票-上证证券"));
  ASSERT_GT(expected.size(), 10u);
  for (const fs::path& relative : expected) {
    const fs::path local = fs::path(folder.LinuxPath()) / relative;
    ASSERT_TRUE(fs::exists(local)) << local;
    EXPECT_EQ(ReadBytes(local), ReadBytes(fs::path(StationTree()) / relative)) << relative;
  }
  // No temporary file of a whole write is left behind.
  for (const auto& entry : fs::recursive_directory_iterator(folder.LinuxPath()))
    EXPECT_EQ(entry.path().string().find(".qvpart"), std::string::npos) << entry.path();

  // A local file that lost its last bars and had one changed gets the station's bars back on a
  // download of the last month: the bars before the range stay as they were locally.
  const fs::path relative = expected.front();
  const fs::path local = fs::path(folder.LinuxPath()) / relative;
  std::string bytes = ReadBytes(local);
  const size_t bars = bytes.size() / sizeof(KLineRecord);
  ASSERT_GT(bars, 40u);
  KLineRecord first, last;
  memcpy(&first, bytes.data(), sizeof first);
  memcpy(&last, bytes.data() + (bars - 1) * sizeof last, sizeof last);
  KLineRecord changed = first;
  changed.nClose += 7;
  memcpy(bytes.data(), &changed, sizeof changed);
  bytes.resize((bars - 5) * sizeof(KLineRecord));
  { std::ofstream(local, std::ios::binary | std::ios::trunc) << bytes; }

  ::SendMessage(Item(IDC_DOWNLOAD_FILL_ALL), BM_SETCHECK, BST_UNCHECKED, 0);
  Click(IDC_DOWNLOAD_FILL_ALL);
  SYSTEMTIME from{}, to{};
  const int lastDate = last.nTime;
  to.wYear = (WORD)(lastDate / 10000), to.wMonth = (WORD)(lastDate / 100 % 100), to.wDay = (WORD)(lastDate % 100);
  from = to;
  from.wDay = 1;
  ::SendMessage(Item(IDC_DOWNLOAD_FROM), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&from);
  ::SendMessage(Item(IDC_DOWNLOAD_TO), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&to);
  RunDownload();
  const std::string station = ReadBytes(fs::path(StationTree()) / relative);
  const std::string merged = ReadBytes(local);
  ASSERT_EQ(merged.size(), station.size());
  KLineRecord kept;
  memcpy(&kept, merged.data(), sizeof kept);
  EXPECT_EQ(kept.nClose, changed.nClose);  // before the range: the local bar
  EXPECT_EQ(merged.substr(sizeof(KLineRecord)), station.substr(sizeof(KLineRecord)));
}

TEST_F(DataDownloadTest, ALostStationIsSaidAndTheListComesAgainOnReconnect) {
  Open();
  Tick(Markets().front().second);
  station.Stop();
  ASSERT_TRUE(WaitFor([&] {
    Click(IDC_DOWNLOAD_START);
    return Text(Item(IDC_DOWNLOAD_STATUS)) == "没有连接服务器，请重新连接!";
  }));
  EXPECT_EQ(Text(Item(IDC_DOWNLOAD_START)), "&B开始");
  // 重新连接 empties the tree; with the station still away no list can refill it behind the check.
  Click(IDC_DOWNLOAD_RECONNECT);
  EXPECT_TRUE(Markets().empty());
  // Back on its port: the list comes again.
  ASSERT_TRUE(station.Start(StationTree(), station.Port()));
  Click(IDC_DOWNLOAD_RECONNECT);
  ASSERT_TRUE(WaitFor([&] { return !Markets().empty(); })) << Text(Item(IDC_DOWNLOAD_STATUS));
}

// No data server in "Communication.ini": the caption keeps the dialog's own words, which say to
// configure the main server, instead of an empty address and port 0.
TEST_F(DataDownloadTest, WithoutAConfiguredServerTheCaptionSaysToConfigureOne) {
  ASSERT_TRUE(::DeleteFile(GetCommunicationIniPath()));
  ASSERT_NE(StartDataDownloadThread(new TestDownload()), nullptr);
  const std::string expected = "数据下载/维护(通讯只要配置主服务器即可)";
  WaitFor([&] { return Window() != nullptr && Text(Window()) == expected; }, 20);
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Text(Window()), expected);
}

TEST(ServerDataRequest, LayoutsOfTheListDownloadAndModifyRequests) {
  const std::vector<BYTE> list = BuildServerDataRequest(7, SERVER_OP_LIST, 0, 0, 0, 0, FALSE, {});
  ASSERT_EQ(list.size(), 62u);
  EXPECT_EQ(Field<WORD>(list.data(), 0), 0x0403);
  EXPECT_EQ(Field<DWORD>(list.data(), 4), 7u);
  EXPECT_EQ(Field<WORD>(list.data(), 16), 5);
  EXPECT_EQ(Field<WORD>(list.data(), 20), 0x80);
  for (size_t i = 22; i < list.size(); ++i) EXPECT_EQ(list[i], 0) << i;

  CodeInfo a{}, b{};
  a.wMarketType = 0x1101;
  b.wMarketType = 0x1200;
  memcpy(b.szCode, "000001", 6);
  const std::vector<BYTE> day = BuildServerDataRequest(9, SERVER_OP_DOWNLOAD, 0x10, 20050101, 20050131, 1234, TRUE, {a, b});
  ASSERT_EQ(day.size(), 62u + 16u);
  EXPECT_EQ(Field<WORD>(day.data(), 16), 7);
  EXPECT_EQ(Field<WORD>(day.data(), 20), 1);
  EXPECT_EQ(Field<DWORD>(day.data(), 22), 0x10u);
  EXPECT_EQ(Field<int>(day.data(), 26), 20050101);
  EXPECT_EQ(Field<int>(day.data(), 30), 20050131);
  EXPECT_EQ(Field<int>(day.data(), 34), 1234);
  EXPECT_EQ(day[38], 3);
  EXPECT_EQ(Field<DWORD>(day.data(), 42), 2u);
  EXPECT_EQ(memcmp(day.data() + 46, &a, 8), 0);
  EXPECT_EQ(memcmp(day.data() + 54, &b, 8), 0);

  KLineRecord bars[2] = {};
  bars[0].nTime = 20050301, bars[1].nTime = 20050302;
  const std::vector<BYTE> modify = BuildServerModifyRequest(3, 0x10, b, bars, 2);
  ASSERT_EQ(modify.size(), 40u * 2 + 325);
  EXPECT_EQ(Field<WORD>(modify.data(), 16), 298);
  EXPECT_EQ(Field<WORD>(modify.data(), 20), 2);
  EXPECT_EQ(memcmp(modify.data() + 46, &b, 8), 0);
  EXPECT_EQ(Field<DWORD>(modify.data(), 304), 80u);
  EXPECT_EQ(memcmp(modify.data() + 308, bars, 80), 0);
}

TEST(ServerDataRequest, MinuteTimesCountYearsFrom1990) {
  struct Case {
    int y, mo, d, h, mi, packed;
  } cases[] = {{2005, 3, 1, 9, 30, 1503010930}, {1990, 1, 1, 0, 0, 101 * 10000}, {2020, 12, 31, 15, 0, (int)(301231u * 10000 + 1500)}};
  for (const Case& c : cases) EXPECT_EQ(PackMinuteTime(CTime(c.y, c.mo, c.d, c.h, c.mi, 0)), c.packed) << c.y;
  // The request's range of a day: from its midnight to its end.
  EXPECT_EQ(PackMinuteTime(CTime(2005, 1, 1, 14, 12, 0)) / 10000 * 10000, 1501010000);
  EXPECT_EQ(PackMinuteTime(CTime(2005, 1, 31, 9, 1, 0)) / 10000 * 10000 + 2400, 1501312400);
}

TEST(ServerDataRequest, AMarketListThatClaimsMoreThanItHoldsIsRefused) {
  std::vector<BYTE> answer(26 + 2 * SERVER_LIST_ENTRY, 0);
  PutField<WORD>(answer.data(), 0, 0x0403);
  PutField<WORD>(answer.data(), 16, 0x80);
  PutField<WORD>(answer.data(), 26, 0x1100);
  memcpy(answer.data() + 28, "上海证券", strlen("上海证券"));
  PutField<WORD>(answer.data(), 26 + SERVER_LIST_ENTRY, 0x1200);
  std::vector<ServerMarketEntry> markets;
  for (DWORD claimed : {3u, 0xFFFFFFFFu, 0x80000000u}) {
    PutField<DWORD>(answer.data(), 22, claimed);
    EXPECT_FALSE(ParseServerMarketList(answer.data(), (int)answer.size(), markets)) << claimed;
  }
  PutField<DWORD>(answer.data(), 22, 2);
  ASSERT_TRUE(ParseServerMarketList(answer.data(), (int)answer.size(), markets));
  ASSERT_EQ(markets.size(), 2u);
  EXPECT_EQ(markets[0].marketType, 0x1100);
  EXPECT_EQ(std::string((LPCSTR)markets[0].name), "上海证券");
  EXPECT_EQ(markets[1].marketType, 0x1200);
}

}  // namespace
