// The server data monitor opened from the 工具 menu against the quote station: its own connection
// fetches the station's load report, and the curves follow the station's load.
#include <chrono>
#include <thread>

#include "join/tests/TerminalTest.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "resources/Resource.h"
#include "tools/monitor/ServerDataDlg.h"

namespace qs = quoteserver_testing;

namespace {

class ServerMonitorTerminalTest : public terminal_testing::TerminalTest {
 protected:
  ServerMonitorTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayTrading) {}
  void TearDown() override {
    if (CServerDataDlg* dialog = GetServerDataDlg()) dialog->DestroyWindow();
    TerminalTest::TearDown();
    station.Stop();
  }
  qs::QuoteServerProcess station;

  // The samples the dialog shows (its connections page), 0 while it shows a message.
  static int ShownSamples(CServerDataDlg* dialog) {
    CServerDataPage* page = dialog->Curves().GetPage(1);
    return dialog->Curves().IsMessageMode() || !page ? 0 : page->m_count;
  }
};

TEST_F(ServerMonitorTerminalTest, TheMenuEntryOpensTheMonitorWhichShowsTheStationsLoadAndFollowsIt) {
  ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  // The report file goes to the current directory: the test's own folder.
  ASSERT_TRUE(::SetCurrentDirectory(folder.WindowsPath().c_str()));
  ASSERT_TRUE(Offered(ID_SERVER_MONITOR));

  // No local report yet: the dialog asks the station once its connection is up.
  ServerSampleList none;
  ASSERT_EQ(ReadReportFile("", none), 0);
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_SERVER_MONITOR, 0);
  CServerDataDlg* dialog = GetServerDataDlg();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsRequestOnConnect());
  EXPECT_TRUE(dialog->Curves().IsMessageMode());
  ASSERT_TRUE(WaitFor([&] { return ShownSamples(dialog) > 0; })) << "status: " << (LPCSTR)dialog->GetConnectStatus();
  EXPECT_FALSE(dialog->IsRequestOnConnect());
  EXPECT_EQ(dialog->GetConnectStatus(), "成功!");
  // The traffic page in line mode; the station counts two connections: the terminal's and the dialog's.
  EXPECT_EQ(dialog->Curves().GetCurrentPage(), 3);
  EXPECT_EQ(dialog->Curves().GetDrawKind(), DRAW_KIND_LINES);
  CServerDataPage* connections = dialog->Curves().GetPage(1);
  EXPECT_GE(connections->m_max, 2);
  CServerDataPage* traffic = dialog->Curves().GetPage(3);
  ASSERT_EQ(traffic->m_lines.size(), 2u);
  int64_t sent = 0;
  for (int32_t v : traffic->m_lines[1].values) sent += v / traffic->m_lines[1].factor;
  EXPECT_GT(sent, 0) << "the station answered the terminal's requests with bytes";
  // The stored report is the station's, whole.
  ServerSampleList stored;
  ASSERT_EQ(ReadReportFile("", stored), 1);
  EXPECT_EQ((int)stored.size(), ShownSamples(dialog));

  // A load of requests, a second later a refresh: the curves take the new samples.
  const int before = ShownSamples(dialog);
  for (int i = 0; i < 30; ++i) dialog->SendMessage(WM_COMMAND, ID_SERVER_REFRESH, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  dialog->SendMessage(WM_COMMAND, ID_SERVER_REFRESH, 0);
  ASSERT_TRUE(WaitFor([&] { return ShownSamples(dialog) > before; }));

  // A click in the plot reports the cursor sample's figures in the status texts.
  const RECT plot = dialog->Curves().GetPlotRect();
  dialog->Curves().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(plot.left + 2, (plot.top + plot.bottom) / 2));
  dialog->Curves().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(plot.left + 2, (plot.top + plot.bottom) / 2));
  EXPECT_TRUE(dialog->Curves().IsCursorShown());
  const std::vector<int32_t>& cursor = dialog->Curves().GetCursorValues();
  ASSERT_EQ(cursor.size(), 7u);  // CPU, connections, two memories, two traffics, the interval
  CString text, expected;
  dialog->GetDlgItemText(IDC_SERVER_CONNECTIONS, text);
  expected.Format("当前连接数:%d", cursor[1]);
  EXPECT_EQ(text, expected);
  dialog->GetDlgItemText(IDC_SERVER_STATE, text);
  EXPECT_NE(text.Find(" 状态"), -1) << (LPCSTR)text;
  Settle();
  Shot("server-monitor");
}

}  // namespace
