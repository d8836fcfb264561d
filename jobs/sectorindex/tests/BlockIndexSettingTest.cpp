// "板块指数设置" on the headless desktop over a two-stock market: the rows it takes, the definition it
// writes and reads back, the day file it generates, and what it refuses or asks first.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "foundation/FileRoutines.h"
#include "jobs/sectorindex/BlockIndexSetting.h"
#include "download/DataDownload.h"

#include <chrono>
#include <thread>
#include "localdata/KLineFile.h"
#include "market/CurrentFinance.h"
#include "market/tests/MarketFixture.h"
#include "pageframe/HostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"

namespace {


// Each test drives a live dialog through its public methods and command messages, then checks the
// list, the files of the index folder and the messages the host recorded. Day builds the bars held
// in g_days, and LoadDays serves them to the dialog through m_load. The fixture prepares market,
// finance records and bars before it creates the dialog, and destroys the dialog before it lets go
// of host and market. Within a test the steps depend on one another: later checks use rows and
// files left by earlier ones.
KLineRecord Day(int date, int close) {
  KLineRecord bar{};
  bar.nTime = date, bar.nOpen = bar.nHigh = bar.nLow = bar.nClose = close, bar.nVolume = 100;
  return bar;
}

// Keyed by the six code characters. The map outlives each test, so SetUp clears it before filling
// it.
std::map<std::string, std::vector<KLineRecord>> g_days;

// The code is taken by its fixed length of six, so szCode needs no terminator here. An unknown
// code returns false and leaves `out` as it was.
bool LoadDays(const CodeInfo& code, std::vector<KLineRecord>& out) {
  auto it = g_days.find(std::string(code.szCode, 6));
  if (it == g_days.end()) return false;
  out = it->second;
  return true;
}

class BlockIndexSettingTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    // The market's three stocks are the index at position 0 and the two shares after it, which is
    // why the tests fetch them with GetStock(0), GetStock(1) and GetStock(2).
    market = AddTestMarket(0x1100, {MakeTypeEntry("上证指数", 0x1100, 0, 1), MakeTypeEntry("上证A股", 0x1101, 1, 2)},
                           {{0x1100, "1A0001", "上证指数", "SZZS", 0},
                            {0x1101, "600000", "浦发银行", "PFYH", 0},
                            {0x1101, "600036", "招商银行", "ZSYH", 0}});
    for (const char* code : {"600000", "600036"}) {
      auto* finance = new CurrentFinance{};
      // The fifth character tells the codes apart: '0' in 600000, '3' in 600036. 1000 hundreds
      // make the 100000 shares and 3000 the 300000 that the definition file must show.
      finance->f[8] = code[4] == '0' ? 1000.0f : 3000.0f;  // hundreds of shares
      // The record passes to the store only when it is accepted; after a refusal it still belongs
      // to this loop and has to be freed here.
      if (!AddCurrentFinance(code, finance)) delete finance;  // kept from an earlier test
    }
    g_days.clear();
    // All three series carry the same three dates, so no generated day lacks a member.
    g_days["1A0001"] = {Day(20240102, 1), Day(20240103, 1), Day(20240104, 1)};
    g_days["600000"] = {Day(20240102, 10000), Day(20240103, 10500), Day(20240104, 11000)};
    g_days["600036"] = {Day(20240102, 20000), Day(20240103, 20000), Day(20240104, 19000)};
    // Host and loader are in place before Create, so whatever the dialog asks or loads from its
    // start on reaches the test's own objects.
    BindHost<CDialogHost>(&host);
    dialog.m_load = LoadDays;
    ASSERT_TRUE(dialog.Create(IDD_BLOCK_INDEX_SETTING, nullptr));
    // With the base on the first bar's date, the base closes are those of 3 January: 10500 and
    // 20000.
    SYSTEMTIME base{};
    base.wYear = 2024, base.wMonth = 1, base.wDay = 2;
    dialog.m_baseDate.SetTime(&base);
  }
  // The queue is pumped after the window is destroyed but while host and market still exist, so
  // late messages are handled before those go.
  void TearDown() override {
    dialog.DestroyWindow();
    platform::desktop::Pump();
    BindHost<CDialogHost>(nullptr);
    MarketTest::TearDown();
  }
  std::string Read(const CString& path) {
    std::vector<BYTE> data;
    return ReadWholeFile(path, data) ? std::string(data.begin(), data.end()) : "<missing>";
  }
  CStockList* market = nullptr;
  AnsweringDialogHost host;
  CBlockIndexSetting dialog;
};

TEST_F(BlockIndexSettingTest, ADefinitionIsWrittenReadBackAndGeneratesItsDays) {
  CString code;
  dialog.m_code.GetWindowText(code);
  EXPECT_EQ(code, "888001");
  EXPECT_EQ(dialog.AddStockRow(market->GetStock(0)), -1);  // an index is no member
  EXPECT_EQ(dialog.AddStockRow(market->GetStock(1)), 0);
  EXPECT_EQ(dialog.AddStockRow(market->GetStock(2)), 1);
  EXPECT_EQ(dialog.AddStockRow(market->GetStock(1)), 0);  // found again by its name
  dialog.m_name.SetWindowText("银行指数");
  // Messages are off, which the final check of an empty host.asked relies on. In the file, 4353 is
  // market type 0x1101 in decimal.
  ASSERT_TRUE(dialog.SaveDefinition(TRUE, FALSE));
  // The base close is the close of the second day on or after the base date, with its date shown.
  EXPECT_EQ(Read(dialog.m_folder + "888001"),
            "银行指数,20240102\r\n600000,10500,100000.000000,4353\r\n600036,20000,300000.000000,4353\r\n");
  EXPECT_EQ(dialog.m_members.GetItemText(0, 2), "10500");
  EXPECT_EQ(dialog.m_members.GetItemText(0, 4), "20240103");
  ASSERT_TRUE(dialog.GenerateDayFile(FALSE));
  std::vector<KLineRecord> days;
  ASSERT_TRUE(ReadKLineFile(dialog.m_folder + "day\\888001.day", days));
  ASSERT_EQ(days.size(), 3u);
  // Weighted closes over weighted base closes: 100000 on the day both stand at their base.
  const double weight = 100000.0 * 10500 + 300000.0 * 20000;
  EXPECT_EQ(days[1].nClose, (int)((100000.0 * 10500 + 300000.0 * 20000) / weight * 100000));
  EXPECT_EQ(days[1].nClose, 100000);
  // 6.8e9 over a weight of 7.05e9 is 0.964539, which the cast cuts to 96453.
  EXPECT_EQ(days[2].nClose, (int)((100000.0 * 11000 + 300000.0 * 19000) / weight * 100000));

  // 888001 is now on disk, so a new index moves on to 888002 and starts with an empty list.
  dialog.SendMessage(WM_COMMAND, IDC_INDEX_NEW);
  dialog.m_code.GetWindowText(code);
  EXPECT_EQ(code, "888002");
  EXPECT_EQ(dialog.m_members.GetItemCount(), 0);
  dialog.ListIndexFiles(nullptr, dialog.m_files, dialog.m_labels);
  ASSERT_EQ(dialog.m_labels.GetSize(), 1);
  EXPECT_EQ(dialog.m_labels[0], "888001.银行指数,20240102");
  // Menu ids start at 10, so 10 picks the first entry of the arrays that ListIndexFiles has just
  // filled.
  dialog.OnModifyChoice(10);
  CString name;
  dialog.m_name.GetWindowText(name);
  dialog.m_code.GetWindowText(code);
  EXPECT_EQ(name, "银行指数");
  EXPECT_EQ(code, "888001");
  ASSERT_EQ(dialog.m_members.GetItemCount(), 2);
  EXPECT_EQ(dialog.m_members.GetItemText(1, 3), "300000.000000");
  EXPECT_TRUE(host.asked.empty());
}

// 数据下载 opens the download dialog in a thread of its own; 财务引入 is offered beside it.
TEST_F(BlockIndexSettingTest, TheDownloadButtonOpensTheDownloadDialog) {
  for (UINT id : {IDC_INDEX_DOWNLOAD, IDC_INDEX_FINANCE}) {
    CWnd* button = dialog.GetDlgItem(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_TRUE(button->IsWindowEnabled()) << id;
  }
  // Compared as a difference, so the test does not depend on how many dialogs were open before.
  const int open = CDataDownload::OpenCount();
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INDEX_DOWNLOAD, BN_CLICKED), (LPARAM)dialog.GetDlgItem(IDC_INDEX_DOWNLOAD)->m_hWnd);
  EXPECT_EQ(CDataDownload::OpenCount(), open + 1);
  struct Found {
    HWND window = nullptr;
  } found;
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        char text[128] = {};
        ::GetWindowText(window, text, sizeof text);
        // "从 <server>:<port> 下载", or, with no server set, the caption that says to set one.
        if (strncmp(text, "从 ", strlen("从 ")) != 0 && strncmp(text, "数据下载/维护", strlen("数据下载/维护")) != 0)
          return TRUE;
        // The callback captures nothing, so the handle travels back through the LPARAM; returning
        // FALSE ends the enumeration at the first match.
        reinterpret_cast<Found*>(data)->window = window;
        return FALSE;
      },
      (LPARAM)&found);
  // Must stop the test here: a message posted to a null window would go to this thread's own
  // queue.
  ASSERT_NE(found.window, nullptr);
  ::PostMessage(found.window, WM_COMMAND, IDCANCEL, 0);
  // The dialog closes in its own thread and posting does not wait for it, so the window is polled
  // for about ten seconds (5000 times 2 ms).
  for (int i = 0; i < 5000 && ::IsWindow(found.window); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_FALSE(::IsWindow(found.window));
  EXPECT_EQ(CDataDownload::OpenCount(), open);
}

TEST_F(BlockIndexSettingTest, BadNamesAndCodesAreRefusedAndDeletingAllIsAskedFirst) {
  // Rows and name are both missing here; the message shows that the rows are checked first.
  EXPECT_FALSE(dialog.SaveDefinition(TRUE, TRUE));
  EXPECT_EQ(host.asked.back(), "板块指数代码不能为空，请添加代码！");
  dialog.AddStockRow(market->GetStock(1));
  EXPECT_FALSE(dialog.SaveDefinition(TRUE, TRUE));
  EXPECT_EQ(host.asked.back(), "名称不能为空！");
  dialog.m_name.SetWindowText("银行?");
  EXPECT_FALSE(dialog.SaveDefinition(TRUE, TRUE));
  // Only the start is compared, since the message goes on after this text.
  EXPECT_EQ(host.asked.back().rfind("不能包含一下字符之一:", 0), 0u);
  // A code that could leave the folder names no file.
  dialog.m_name.SetWindowText("银行");
  dialog.m_code.SetWindowText("..\\ab");
  EXPECT_FALSE(dialog.SaveDefinition(TRUE, TRUE));
  dialog.m_code.SetWindowText("888005");
  EXPECT_TRUE(dialog.SaveDefinition(TRUE, TRUE));
  EXPECT_EQ(host.asked.back(), "生成完成！");
  CreateFolderPath(dialog.m_folder + "day\\keep.day");
  WriteFileWhole(dialog.m_folder + "day\\keep.day", "x", 1);
  dialog.ListIndexFiles(nullptr, dialog.m_files, dialog.m_labels);
  // Choice 9999 deletes all definitions. The same call is made under both answers, so only the
  // answer can explain why the file stays the first time and goes the second.
  host.answer = IDNO;
  dialog.OnDeleteChoice(9999);
  EXPECT_NE(Read(dialog.m_folder + "888005"), "<missing>");
  host.answer = IDYES;
  dialog.OnDeleteChoice(9999);
  EXPECT_EQ(Read(dialog.m_folder + "888005"), "<missing>");
  EXPECT_EQ(Read(dialog.m_folder + "day\\keep.day"), "x");  // day files stay
}

}  // namespace
