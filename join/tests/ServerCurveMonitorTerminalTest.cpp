// The curve monitoring dialog opened from the 工具 menu against the quote station: it asks through
// the page frame's connection for the station's load report, shows it as series of curves, and
// takes the new samples that a load of requests brings.
#include <chrono>
#include <thread>

#include "join/tests/TerminalTest.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "resources/Resource.h"
#include "tools/monitor/ServerDataDlg.h"
#include "tools/monitor/ServerDataDlg2.h"

namespace qs = quoteserver_testing;

namespace {

class ServerCurveMonitorTerminalTest : public terminal_testing::TerminalTest {
 protected:
  ServerCurveMonitorTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayTrading) {}
  void TearDown() override {
    if (CServerDataDlg2* dialog = GetServerDataDlg2()) dialog->DestroyWindow();
    TerminalTest::TearDown();
    station.Stop();
  }
  static int ShownSamples(CServerDataDlg2* dialog) {
    return dialog->Curves().IsMessageMode() ? 0 : dialog->Curves().GetSampleCount();
  }
  static void PickTab(CServerDataDlg2* dialog, int tab) {
    dialog->Tabs().SetCurSel(tab);
    NMHDR header{dialog->Tabs().m_hWnd, IDC_SERVER_TAB, TCN_SELCHANGE};
    dialog->SendMessage(WM_NOTIFY, IDC_SERVER_TAB, (LPARAM)&header);
  }
  qs::QuoteServerProcess station;
};

TEST_F(ServerCurveMonitorTerminalTest, TheMenuEntryOpensTheCurvesWhichShowTheStationsLoadAndFollowIt) {
  ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  ASSERT_TRUE(::SetCurrentDirectory(folder.WindowsPath().c_str()));
  ASSERT_TRUE(Offered(ID_SERVER_CURVE_MONITOR));

  ServerSampleList none;
  ASSERT_EQ(ReadReportFile("", none), 0);
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_SERVER_CURVE_MONITOR, 0);
  CServerDataDlg2* dialog = GetServerDataDlg2();
  ASSERT_NE(dialog, nullptr);
  // A second command only brings the one dialog forward.
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_SERVER_CURVE_MONITOR, 0);
  EXPECT_EQ(GetServerDataDlg2(), dialog);
  ASSERT_TRUE(WaitFor([&] { return ShownSamples(dialog) > 0; })) << "no report came";
  // The traffic series shows first; the station counts the terminal's connection.
  EXPECT_EQ(dialog->Curves().GetSelectedSeries(), 3);
  ASSERT_EQ(dialog->Curves().GetSeriesCount(), 4);
  const CurveSeries* connections = dialog->Curves().GetSeries(1);
  int32_t most = 0;
  for (int32_t v : connections->lines[0].values) most = std::max(most, v);
  EXPECT_GE(most, 1);
  ServerSampleList stored;
  ASSERT_EQ(ReadReportFile("", stored), 1);
  EXPECT_EQ((int)stored.size(), ShownSamples(dialog));
  int64_t sent = 0;
  for (const ServerSample& s : stored) sent += s.sent;
  EXPECT_GT(sent, 0) << "the station answered the terminal's requests with bytes";

  // A load of requests, a second later one more: the curves take the new samples.
  const int before = ShownSamples(dialog);
  for (int i = 0; i < 30; ++i) dialog->SendMessage(WM_COMMAND, ID_SERVER_REFRESH, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  dialog->SendMessage(WM_COMMAND, ID_SERVER_REFRESH, 0);
  ASSERT_TRUE(WaitFor([&] { return ShownSamples(dialog) > before; }));

  // The connections tab: sticks, one legend.
  PickTab(dialog, 2);
  EXPECT_EQ(dialog->Curves().GetSelectedSeries(), 1);
  EXPECT_FALSE(dialog->Legend(1).IsShown());
  // A click in the plot: the status texts give the cursor sample's figures as the report holds them.
  const RECT plot = dialog->Curves().GetPlotRect();
  const int y = (plot.top + plot.bottom) / 2;
  dialog->Curves().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(plot.left + 2, y));
  dialog->Curves().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(plot.left + 2, y));
  ASSERT_TRUE(dialog->Curves().IsCursorShown());
  ServerSampleList now;
  ASSERT_EQ(ReadReportFile("", now), 1);
  const int index = dialog->Curves().GetCursorIndex();
  ASSERT_LT(index, (int)now.size());
  CString text, expected;
  dialog->GetDlgItemText(IDC_SERVER_CONNECTIONS, text);
  expected.Format("当前连接数:%d", now[index].connections);
  EXPECT_EQ(text, expected);
  dialog->GetDlgItemText(IDC_SERVER_CPU, text);
  expected.Format("CPU占有率:%d%%", now[index].cpu);
  EXPECT_EQ(text, expected);
  Settle();
  Shot("server-curve-monitor");
}

}  // namespace
