// 高级复权 and 财务/除权数据 as a user meets them over a K-line page: 高级复权 shows one window that
// stays open beside the pages and follows the stock of the page it is chosen on; 财务/除权数据 asks
// modally. The list is checked against the stock's ex-rights records on disk.
#include <gtest/gtest.h>

#include <string>

#include "download/ExRightsEditDlg.h"
#include "join/AdvancedAdjustDialog.h"
#include "join/SectorAlarmHost.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "localdata/SampleData.h"
#include "market/ExRights.h"
#include "market/StockFind.h"
#include "resources/Resource.h"
#include "testing/ModalWatch.h"

namespace {

using terminal_testing::ActivePage;

class AdvancedAdjustTerminalTest : public terminal_testing::TerminalTest {
 protected:
  AdvancedAdjustTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) {}
  void TearDown() override {
    modals.step = nullptr;
    TerminalTest::TearDown();
  }
  CStockInfo* OpenKLine(int index) {
    const CodeInfo code = SampleStockCode(0x1100, index);
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    if (!stock || !terminal::OpenStockKLinePage(stock)) return nullptr;
    Settle();
    return stock;
  }
  static std::string NameShown(CWnd* window) {
    CString text;
    window->GetDlgItemText(IDC_EXRIGHTS_NAME, text);
    return (LPCSTR)text;
  }
  static int RowsShown(CWnd* window) {
    auto* list = static_cast<CListCtrl*>(window->GetDlgItem(IDC_EXRIGHTS_LIST));
    return list ? list->GetItemCount() : -1;
  }
  static int EventsOnDisk(CStockInfo* stock) {
    CExRightsList events;
    CodeInfo code = stock->m_code;
    return GetExRights(&code, events);
  }
  platform::ModalWatch modals;
};

TEST_F(AdvancedAdjustTerminalTest, TheAdjustWindowStaysOpenAndFollowsThePagesStock) {
  ASSERT_TRUE(Start());
  CStockInfo* first = OpenKLine(2);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(Offered(ID_ADVANCED_ADJUST));
  ActivePage()->SendMessage(WM_COMMAND, ID_ADVANCED_ADJUST, 0);
  Settle();
  CTevBaseDialog* window = terminal::GetAdvancedAdjustWindow();
  ASSERT_NE(window, nullptr) << "高级复权 showed no window";
  EXPECT_TRUE(modals.met.empty()) << "高级复权 asked modally";
  EXPECT_TRUE(window->IsWindowVisible());
  CString caption;
  window->GetWindowText(caption);
  EXPECT_EQ(std::string((LPCSTR)caption), "高级复权");
  EXPECT_EQ(NameShown(window), std::string((LPCSTR)first->GetName()));
  EXPECT_EQ(RowsShown(window), EventsOnDisk(first));
  Shot("adjust-window");

  // Chosen again over another stock's page: the same window, now that stock's records.
  CStockInfo* second = OpenKLine(3);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  // The second stock has records, the first none: the list must change, not just stay.
  ASSERT_GT(EventsOnDisk(second), 0);
  ActivePage()->SendMessage(WM_COMMAND, ID_ADVANCED_ADJUST, 0);
  Settle();
  EXPECT_EQ(terminal::GetAdvancedAdjustWindow(), window);
  EXPECT_EQ(NameShown(window), std::string((LPCSTR)second->GetName()));
  EXPECT_EQ(RowsShown(window), EventsOnDisk(second));
  Shot("adjust-window-second-stock");

  // Closed by the user, it goes; the next choice makes it afresh.
  window->SendMessage(WM_COMMAND, IDCANCEL, 0);
  Settle();
  EXPECT_EQ(terminal::GetAdvancedAdjustWindow(), nullptr);
  ActivePage()->SendMessage(WM_COMMAND, ID_ADVANCED_ADJUST, 0);
  Settle();
  ASSERT_NE(terminal::GetAdvancedAdjustWindow(), nullptr);
  EXPECT_EQ(NameShown(terminal::GetAdvancedAdjustWindow()), std::string((LPCSTR)second->GetName()));
}

TEST_F(AdvancedAdjustTerminalTest, FinanceAndExRightsDataAsksModallyForThePagesStock) {
  ASSERT_TRUE(Start());
  CStockInfo* stock = OpenKLine(3);
  ASSERT_NE(stock, nullptr);
  ASSERT_GT(EventsOnDisk(stock), 0);
  std::string shownName;
  int shownRows = -1;
  modals.step = [&](HWND dialog, const std::string&, int visit) {
    CWnd* window = CWnd::FromHandlePermanent(dialog);
    if (visit != 0 || !dynamic_cast<CExRightsEditDlg*>(window)) return false;
    shownName = NameShown(window);
    shownRows = RowsShown(window);
    return false;
  };
  ActivePage()->SendMessage(WM_COMMAND, ID_FINANCE_EXRIGHTS_DATA, 0);
  Settle();
  ASSERT_EQ(modals.met.size(), 1u);
  EXPECT_EQ(shownName, std::string((LPCSTR)stock->GetName()));
  EXPECT_EQ(shownRows, EventsOnDisk(stock));
  EXPECT_EQ(terminal::GetAdvancedAdjustWindow(), nullptr) << "the modal run left a window behind";
}

// 所属板块: one window for the program, given each stock it is asked for.
TEST_F(AdvancedAdjustTerminalTest, TheSectorMembershipWindowIsOneWindowRetargeted) {
  ASSERT_TRUE(Start());
  CStockInfo* first = OpenKLine(2);
  CStockInfo* second = OpenKLine(3);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  CTevBaseDialog* window = terminal::ShowBlockIncludeDialog(first, AfxGetMainWnd());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_EQ(terminal::ShowBlockIncludeDialog(second, AfxGetMainWnd()), window);
  window->ShowWindow(SW_HIDE);
  // A stock-less call keeps the window and shows it again.
  EXPECT_EQ(terminal::ShowBlockIncludeDialog(nullptr, AfxGetMainWnd()), window);
  EXPECT_TRUE(window->IsWindowVisible());
}

}  // namespace
