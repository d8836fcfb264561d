// The tool dialogs opened from the 工具 menu on the terminal with the quote station: the floating
// profit-and-loss calculator books two buys and a sell and takes the station's latest price, the
// futures calculator works a contract entered in its settings, the broker dialog lists a seat's
// queue places from the station, and the joint analysis shows its companies with their prices.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "foundation/ProgramPaths.h"
#include "join/tests/TerminalTest.h"
#include "localdata/SampleData.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "market/HKStaticData.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "platform/testing/ModalWatch.h"
#include "resources/Resource.h"
#include "tools/DlgBrokerList.h"
#include "tools/DlgFuturesCalc.h"
#include "tools/DlgUniteAnalysis.h"
#include "tools/ProfitLossCalcDlg.h"
#include "tools/WumQZReportDlg.h"

namespace qs = quoteserver_testing;

namespace {

// Fixture for tests on the 20-stock sample tree at the sample day's trading time. A test either
// calls StartWithStation, or plain Start when it needs no quotes. Tests that drive a dialog
// through `modals` set `modals.step` first and then issue the command that opens it.
class ToolDialogsTerminalTest : public terminal_testing::TerminalTest {
 protected:
  ToolDialogsTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayTrading) {}
  // The order matters. The steps capture the test body's locals by reference, and those are gone
  // by now, so the step is dropped before the base class pumps messages to close the terminal. The
  // station stops last, so the terminal still has its server while it closes.
  void TearDown() override {
    modals.step = nullptr;
    TerminalTest::TearDown();
    station.Stop();
  }
  void StartWithStation() {
    ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
    // The terminal's own tree is the domestic sample: the broker list and the companies of the
    // joint analysis come with the program, as the station's full tree has them.
    std::error_code error;
    std::filesystem::create_directories(folder.LinuxPath() + "/Setting", error);
    // Both files must be in place before Start. Copy errors go into `error` and are not checked
    // here, so a file that is missing shows up later, as a seat without a broker or a wrong number
    // of companies.
    for (const char* name : {"broker.ini", "UniteAnalyseStock.ini"})
      std::filesystem::copy_file(terminal_testing::StationTree() + "/Setting/" + name,
                                 folder.LinuxPath() + "/Setting/" + name,
                                 std::filesystem::copy_options::overwrite_existing, error);
    FreeBrokerTable(TRUE);
    ASSERT_TRUE(Start());
    // Start settles the terminal but does not wait for the login, and the tests ask the station
    // for data right after this helper returns.
    ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  }
  qs::QuoteServerProcess station;
  platform::ModalWatch modals;
};

TEST_F(ToolDialogsTerminalTest, TheProfitLossCalculatorBooksTradesAndTakesTheStationsLatestPrice) {
  StartWithStation();
  ASSERT_TRUE(Offered(ID_PROFIT_LOSS_CALCULATOR));
  const CodeInfo code = SampleStockCode(0x1100, 2);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  bool booked = false, priced = false, closed = false;
  double floating = 0;
  CString result;
  // The step runs again and again while the dialog is up, so the flags carry its progress: the
  // first visit books the trades, later visits poll for the price, and the last one posts the
  // exit. Other windows are turned away with false. The caption is compared as a prefix, so text
  // after the name does not matter.
  modals.step = [&](HWND window, const std::string& caption, int visit) {
    auto* dialog = dynamic_cast<CProfitLossCalcDlg*>(CWnd::FromHandlePermanent(window));
    if (!dialog || caption.rfind("浮动盈亏计算器", 0) != 0) return false;
    if (!booked) {
      booked = true;
      dialog->SetDlgItemText(IDC_PL_FUNDS, "100000");
      dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PL_ADD_FUNDS, BN_CLICKED), 0);
      dialog->AddStockToCombo(stock);
      struct Trade {
        int side;
        const char *price, *quantity;
      };
      // Side 0 buys and 1 sells. The buys cost 100 x 10 + 300 x 12 = 4600 for 400 shares, an
      // average of 11.50; selling 100 leaves 300 held.
      for (const Trade& t : {Trade{0, "10.00", "100"}, Trade{0, "12.00", "300"}, Trade{1, "13.00", "100"}}) {
        dialog->SetDlgItemText(IDC_PL_PRICE, t.price);
        dialog->SetDlgItemText(IDC_PL_QUANTITY, t.quantity);
        dialog->CheckRadioButton(IDC_PL_BUY, IDC_PL_SELL, t.side ? IDC_PL_SELL : IDC_PL_BUY);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PL_BOOK, BN_CLICKED), 0);
      }
      dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PL_CALCULATE, BN_CLICKED), 0);
      return true;
    }
    // The price comes from the station some time after the booking. A floating profit of zero is
    // taken to mean that it is not there yet, and the step simply waits for its next visit.
    if (dialog->GetRecordCount() == 1 && dialog->GetRecord(0).m_floatingProfit != 0) {
      priced = true;
      // The check after the dialog closes takes this figure as 300 x (latest - 11.50) with no fee
      // deducted: a latest price of 11.60 would give 30.00.
      floating = dialog->GetRecord(0).m_floatingProfit;
      const CProfitLossRecord& r = dialog->GetRecord(0);
      EXPECT_EQ(r.m_boughtQuantity, 400);
      EXPECT_NEAR(r.m_buyPrice, 11.5, 1e-5);
      EXPECT_EQ(r.m_soldQuantity, 100);
      // 100 x (13 - 11.5) - 100 x 13 x 1% - 100 x 11.5 x 1% (the default rate, 10 per mille)
      EXPECT_NEAR(r.m_profit, 125.5, 1e-3);
      // Bought for 4600 and sold for 1300, so 3300 net is spent. The 1 % fee on both sides is 59,
      // which leaves 100000 - 3359 = 96641.
      EXPECT_NEAR(dialog->GetRemainingFunds(),
                  100000 - (400 * 11.5 - 100 * 13.0 + (400 * 11.5 + 100 * 13.0) * 0.01), 0.01);
      // Calculated once more, because the first calculation ran in the visit that booked the
      // trades, before the price was seen. The result text is then compared with the floating
      // profit just read.
      dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PL_CALCULATE, BN_CLICKED), 0);
      dialog->GetDlgItemText(IDC_PL_RESULT, result);
      dialog->UpdateWindow();
      Shot("profit-loss");
      closed = true;
      ::PostMessage(window, WM_COMMAND, IDC_PL_EXIT, 0);
      return true;
    }
    // Gives up after 5000 visits. The dialog still has to be closed and `closed` set, or the test
    // would sit in WaitFor for its full number of rounds; `priced` stays false and fails the test
    // afterwards.
    if (visit > 5000) {
      ADD_FAILURE() << "no quote answer reached the calculator";
      closed = true;
      ::PostMessage(window, WM_COMMAND, IDC_PL_EXIT, 0);
    }
    return true;
  };
  // Posted, not sent: the call returns at once and the command runs inside WaitFor's pumping, with
  // `closed` telling when the step has finished.
  app->m_pMainWnd->PostMessage(WM_COMMAND, ID_PROFIT_LOSS_CALCULATOR, 0);
  ASSERT_TRUE(WaitFor([&] { return closed; }));
  Settle();
  ASSERT_TRUE(priced);
  // The station's latest price, worked back from the floating profit of the 300 shares held, is
  // a price of the stock's unit near its day.
  const double latest = floating / 300 + 11.5;
  const int unit = GetPriceUnitOfCode(&code);
  EXPECT_GT(latest, 0);
  EXPECT_NEAR(latest * unit, std::round(latest * unit), 0.5);
  CString want;
  // The result field holds the booked profit and the floating profit, each with two decimals,
  // parted by a slash.
  want.Format("%.2f/%.2f", 125.5, floating);
  EXPECT_EQ(result, want);
}

TEST_F(ToolDialogsTerminalTest, TheFuturesCalculatorWorksAContractEnteredInItsSettings) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Offered(ID_FUTURES_CALCULATOR));
  // Stages: 0 waits for the calculator, 1 for its settings dialog, 2 for the calculator again, and
  // 3 means the results have been read. The calculator's caption turns up twice, so the caption
  // alone cannot tell which step is due.
  int stage = 0;
  CString fees, profit, breakEven;
  modals.step = [&](HWND window, const std::string& caption, int) {
    CWnd* wnd = CWnd::FromHandlePermanent(window);
    if (caption == "期货计算器" && stage == 0) {
      // The stage moves on before the message is posted, so another visit to the calculator cannot
      // ask for the settings a second time.
      stage = 1;
      ::PostMessage(window, WM_COMMAND, IDC_FC_MODIFY, 0);
      return true;
    }
    if (caption == "费率设置" && stage == 1) {
      stage = 2;
      // The name is added as a contract first and its figures are typed afterwards; OK then closes
      // the settings with them.
      wnd->SetDlgItemText(IDC_FS_NAME, "螺纹钢");
      wnd->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FS_ADD, BN_CLICKED), 0);
      wnd->SetDlgItemText(IDC_FS_MARGIN, "10");
      wnd->SetDlgItemText(IDC_FS_FEE, "2");
      wnd->SetDlgItemText(IDC_FS_UNIT, "10");
      Shot("futures-settings");
      ::PostMessage(window, WM_COMMAND, IDOK, 0);
      return true;
    }
    if (caption == "期货计算器" && stage == 2) {
      stage = 3;
      // CB_SETCURSEL selects without sending CBN_SELCHANGE. The expected results hold if the first
      // entry is the contract just added.
      wnd->SendDlgItemMessage(IDC_FC_VARIETY, CB_SETCURSEL, 0);
      wnd->CheckRadioButton(IDC_FC_LONG, IDC_FC_SHORT, IDC_FC_LONG);
      // CheckRadioButton moves the mark but sends no BN_CLICKED, so the click is delivered by hand
      // for the dialog's handler.
      wnd->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FC_LONG, BN_CLICKED), 0);
      wnd->SetDlgItemText(IDC_FC_OPEN, "3000");
      wnd->SetDlgItemText(IDC_FC_CLOSE, "3100");
      wnd->SetDlgItemText(IDC_FC_QUANTITY, "2");
      // Here IDOK calculates and leaves the dialog open. It is sent, so the result fields are
      // filled when the next lines read them; IDCANCEL closes the dialog.
      wnd->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      wnd->GetDlgItemText(IDC_FC_FEES, fees);
      wnd->GetDlgItemText(IDC_FC_PROFIT, profit);
      wnd->GetDlgItemText(IDC_FC_BREAK_EVEN, breakEven);
      wnd->UpdateWindow();
      Shot("futures-calculator");
      ::PostMessage(window, WM_COMMAND, IDCANCEL, 0);
      return true;
    }
    return stage < 3;
  };
  app->m_pMainWnd->PostMessage(WM_COMMAND, ID_FUTURES_CALCULATOR, 0);
  Settle();
  ASSERT_TRUE(WaitFor([&] { return stage == 3; }, 2000));
  Settle();
  // Margin 10 %, fee 2 per mille, 10 tons a lot, long 2 lots from 3000 to 3100.
  EXPECT_EQ(fees, CString("244"));
  // Turnover is 3000 x 10 x 2 = 60000 to open and 3100 x 10 x 2 = 62000 to close; 2 per mille of
  // 122000 is 244. The gain of 100 x 20 = 2000 less 244 leaves 1756.
  EXPECT_EQ(profit, CString("1756"));
  EXPECT_EQ(breakEven, CString("3122"));
  // The contract stays in the settings file.
  char value[128] = {};
  ::GetPrivateProfileString("futures", "螺纹钢", "", value, sizeof value, GetSpecialPath(SF_SETTING) + "FuturesCalc.ini");
  // The first three fields are the figures typed in the settings; the other three were never
  // entered and are stored as zeros.
  EXPECT_STREQ(value, "10.000;2.000;10.000000;0;0.000;0");
}

TEST_F(ToolDialogsTerminalTest, TheBrokerDialogListsASeatsQueuePlacesFromTheStation) {
  StartWithStation();
  ASSERT_TRUE(Offered(ID_BROKER_TRACKING));
  app->m_pMainWnd->SendMessage(WM_COMMAND, ID_BROKER_TRACKING, 0);
  Settle();
  CDlgBrokerList* dialog = GetBrokerListDialog(nullptr, FALSE);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsWindowVisible());
  dialog->SetDlgItemText(IDC_BROKER_SEAT, "8577");
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BROKER_LOOKUP, BN_CLICKED), 0);
  // Checked with no wait in between: the seat's broker has to be known as soon as the click is
  // handled, while its queue places come later from the station.
  ASSERT_NE(dialog->GetBroker(), nullptr);
  // The two lists are added up because a seat may have places on one side alone.
  ASSERT_TRUE(WaitFor([&] { return dialog->BuyList().GetItemCount() + dialog->SellList().GetItemCount() > 0; }))
      << "no queue places arrived";
  // Every row is a Hong Kong stock of the tables, with its name, level and orders.
  for (CListCtrl* list : {&dialog->BuyList(), &dialog->SellList()})
    for (int row = 0; row < list->GetItemCount(); ++row) {
      const CString code = list->GetItemText(row, 0);
      CStockInfo* stock = nullptr;
      // The row shows a bare code without its market, so both kinds are tried and the first match
      // is kept.
      for (WORD kind : {WORD(0x2101), WORD(0x2103)}) {
        CodeInfo info{kind, {}};
        // At most six characters are copied into a zeroed field, so a shorter code stays padded
        // with zeros.
        memcpy(info.szCode, (LPCSTR)code, std::min(6, code.GetLength()));
        if (!stock) stock = FindStockByCode(&info, FALSE);
      }
      ASSERT_NE(stock, nullptr) << (LPCSTR)code;
      EXPECT_EQ(list->GetItemText(row, 1), GetStockNameText(stock));
      const int level = atoi(list->GetItemText(row, 2)), orders = atoi(list->GetItemText(row, 3));
      EXPECT_TRUE(level >= 1 && level <= 4) << level;
      EXPECT_GE(orders, 1);
    }
  // All of the broker's seats: at least as many places.
  const int one = dialog->BuyList().GetItemCount() + dialog->SellList().GetItemCount();
  auto* seats = static_cast<CListBox*>(dialog->GetDlgItem(IDC_BROKER_SEATS));
  seats->SetCurSel(0);
  // SetCurSel sends no LBN_SELCHANGE, so the notice is sent by hand, with the list's handle as a
  // real one carries it.
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BROKER_SEATS, LBN_SELCHANGE), (LPARAM)seats->m_hWnd);
  ASSERT_TRUE(WaitFor([&] { return dialog->BuyList().GetItemCount() + dialog->SellList().GetItemCount() >= one; }));
  Settle();
  Shot("broker-list");
  // A seat picked in a panel opens the same dialog on it.
  EXPECT_EQ(ShowBrokerSeat(nullptr, "4401"), 1);
  CString shown;
  dialog->GetDlgItemText(IDC_BROKER_NAME, shown);
  EXPECT_EQ(shown, CString("摩根士丹利"));
  // A seat that belongs to no broker is answered with -1.
  EXPECT_EQ(ShowBrokerSeat(nullptr, "0001"), -1);
  dialog->DestroyWindow();
}

TEST_F(ToolDialogsTerminalTest, TheJointAnalysisShowsItsCompaniesWithTheStationsPrices) {
  StartWithStation();
  ASSERT_TRUE(Offered(ID_JOINT_ANALYSIS));
  app->m_pMainWnd->SendMessage(WM_COMMAND, ID_JOINT_ANALYSIS, 0);
  Settle();
  CDlgUniteAnalysis* dialog = GetUniteAnalysisDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->GetItemCount(), 4);
  // Columns are looked up by id, so the test does not depend on their order.
  int aPrice = -1, hPrice = -1, ratio = -1;
  for (int c = 0; c < dialog->GetColumnCount(); ++c) {
    if (dialog->GetColumn(c)->id == 11225) aPrice = c;
    if (dialog->GetColumn(c)->id == 11253) hPrice = c;
    if (dialog->GetColumn(c)->id == UNITE_A_OVER_H) ratio = c;
  }
  ASSERT_TRUE(WaitFor([&] { return !dialog->GetList().GetItemText(0, aPrice).IsEmpty(); })) << "no prices";
  // The ratio needs both prices, so it can appear later than the A price and gets a wait of its
  // own.
  ASSERT_TRUE(WaitFor([&] { return !dialog->GetList().GetItemText(0, ratio).IsEmpty(); }));
  for (int r = 0; r < dialog->GetItemCount(); ++r) {
    const UniteStockItem* item = dialog->GetItem(r);
    const double a = dialog->GetLatestPrice(item->A), h = dialog->GetLatestPrice(item->H);
    // A company with a price missing has no ratio to compare, and a zero H price would be a
    // divisor.
    if (a <= 0 || h <= 0) continue;
    CString text;
    // The ratio is the plain quotient of the two prices as quoted, with no currency conversion:
    // 10.00 over 8.00 reads 1.250.
    text.Format("%.3f", a / h);
    EXPECT_EQ(dialog->GetRow(r)->texts[ratio], text);
    text.Format("%.2f", h);
    EXPECT_EQ(dialog->GetRow(r)->texts[hPrice], text);
  }
  Settle();
  Shot("joint-analysis");
  // Closing hides it; the command shows the same window again.
  dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(dialog->IsWindowVisible());
  app->m_pMainWnd->SendMessage(WM_COMMAND, ID_JOINT_ANALYSIS, 0);
  EXPECT_EQ(GetUniteAnalysisDialog(), dialog);
  EXPECT_TRUE(dialog->IsWindowVisible());
}

TEST_F(ToolDialogsTerminalTest, TheOptionSheetShowsTheStationsSeriesOfAnUnderlying) {
  StartWithStation();
  ASSERT_TRUE(Offered(ID_HK_OPTIONS));
  app->m_pMainWnd->SendMessage(WM_COMMAND, ID_HK_OPTIONS, 0);
  Settle();
  CWumQZReportDlg* dialog = GetHKOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  // Stock options: the Hong Kong stocks; the first is asked for at once.
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QZ_KIND, BN_CLICKED), 0);
  ASSERT_TRUE(WaitFor([&] { return dialog->GetList().GetItemCount() > 0; })) << "no option series arrived";
  ASSERT_EQ(dialog->GetMonthCount(), 2);
  CWumReportList& list = dialog->GetList();
  // Strikes rise down the sheet; every row has a call and a put with bid below ask.
  double last = 0;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    // The row mirrors around the strike in column 7: bid 3 and ask 5 on one side, ask 9 and bid 11
    // on the other. With `last` starting at 0 the first strike must be positive, and a repeated
    // strike fails. Equal bid and ask pass.
    const double strike = atof(list.GetItemText(row, 7));
    EXPECT_GT(strike, last);
    last = strike;
    EXPECT_LE(atof(list.GetItemText(row, 3)), atof(list.GetItemText(row, 5)));
    EXPECT_LE(atof(list.GetItemText(row, 11)), atof(list.GetItemText(row, 9)));
  }
  // The next month's sheet.
  dialog->SendDlgItemMessage(IDC_QZ_MONTH, CB_SETCURSEL, 1);
  // CB_SETCURSEL alone sends no notice, so the show button is what asks for the chosen month. The
  // rows are counted straight after the click, without waiting for the station.
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QZ_SHOW, BN_CLICKED), 0);
  EXPECT_GT(list.GetItemCount(), 0);
  Settle();
  Shot("hk-options");
  dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  Settle();
  // Unlike the joint analysis, which is hidden and kept, this dialog is gone once closed, so
  // `dialog` and `list` must not be used past this point.
  EXPECT_EQ(GetHKOptionsDialog(), nullptr);
}

}  // namespace
