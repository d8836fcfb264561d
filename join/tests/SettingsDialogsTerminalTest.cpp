// The settings dialogs in the running terminal: the report's field group changed through the
// field selection dialog takes effect at once and again after a restart.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "grid/table/ColumnCatalogue.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "resources/Resource.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "settings/AdvanceDlg.h"
#include "settings/DlgIndexUserDef.h"
#include "app/CorvanexApp.h"
#include "app/UserDefineIndex.h"
#include "chartbase/MainDataObject.h"
#include "globals/Messages.h"
#include "grid/table/ColumnDialogs.h"
#include "pageframe/HostRoles.h"
#include "market/StockFind.h"
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include "settings/TableColGroupDlg.h"
#include "testing/ModalWatch.h"
#include "display/Desktop.h"
#include "tabs/TableBaseWnd.h"

namespace {

using terminal_testing::ActivePage;
using terminal_testing::ReportGrid;

struct SettingsDialogsTerminalTest : terminal_testing::TerminalTest {
  SettingsDialogsTerminalTest() : TerminalTest(30, terminal_testing::kSampleDayAfternoon) {}

  // The dialogs the test opens: each gets the script for its caption once, when its loop first
  // waits; any other box is cancelled, so it fails the test instead of hanging it.
  std::map<std::string, std::function<void(HWND)>> scripts;
  platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
  void SetUp() override {
    TerminalTest::SetUp();
    modals.step = [this](HWND dialog, const std::string& caption, int visit) {
      if (visit > 0) return true;
      auto script = scripts.find(caption);
      if (script == scripts.end()) return false;
      const auto run = script->second;
      scripts.erase(script);
      run(dialog);
      return true;
    };
  }

  // Clicks the report tab with the text, as a person would.
  bool ClickTab(const char* text) {
    CViewCutPage* view = terminal_testing::PageView(ActivePage());
    auto* bar = view ? DYNAMIC_DOWNCAST(CTableBaseWnd, view->GetTableWnd()) : nullptr;
    if (!bar) return false;
    CTevCoolTab& strip = bar->GetTabStrip();
    const int index = strip.FindItemByText(text);
    if (index < 0) return false;
    strip.EnsureVisible(index);
    strip.UpdateWindow();
    const CPoint at = strip.GetItemPtr(index)->rect.CenterPoint();
    platform::desktop::ClickClient(strip.m_hWnd, at.x, at.y);
    Settle();
    return true;
  }

  static std::vector<int> ColumnIds(CQvGridTable* grid) {
    std::vector<int> ids;
    for (int col = 0; grid && col < grid->GetColumnCount(); ++col)
      if (CQvGridColumn* column = grid->GetColumnRecord(col)) ids.push_back(column->GetId());
    return ids;
  }
};

TEST_F(SettingsDialogsTerminalTest, TheReportsFieldGroupChangedInTheDialogHoldsAfterARestart) {
  Start();
  // The report of 深证A股: its tab shows the default columns until a group is named for it.
  ASSERT_TRUE(ClickTab("深证A股"));
  CQvGridTable* grid = ReportGrid(ActivePage());
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->GetCurrentColumnSetName().IsEmpty());
  EXPECT_TRUE(grid->IsHeaderCommandOffered(27442)) << "设置显示字段 is enabled now that its dialog exists";
  EXPECT_TRUE(grid->IsHeaderCommandOffered(27443));

  // A new group for the report: code, name, last price, change, amount and volume, in this order.
  const std::vector<int> wanted{COLID_CODE, COLID_NAME, COLID_LAST, COLID_PERCENT, COLID_AMOUNT, COLID_VOLUME};
  std::string shownGroup;
  scripts["显示字段"] = [&](HWND hwnd) {
    auto* dialog = dynamic_cast<CTableColGroupDlg*>(CWnd::FromHandlePermanent(hwnd));
    ASSERT_NE(dialog, nullptr);
    CString text;
    dialog->Groups().GetWindowText(text);
    shownGroup = (LPCSTR)text;
    Shot("field-group-dialog-before");
    ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDC_COLGROUP_REMOVE_ALL, BN_CLICKED), 0);
    for (int id : wanted) {
      const CString field = GetColumnCaption(id);
      const int row = dialog->Available().FindStringExact(-1, field);
      ASSERT_GE(row, 0) << (LPCSTR)field;
      dialog->Available().SetCurSel(row);
      ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDC_COLGROUP_ADD, BN_CLICKED), 0);
    }
    ::UpdateWindow(hwnd);
    Shot("field-group-dialog-chosen");
    dialog->Groups().SetWindowText("我的报价");
    ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  // The header menu's 设置显示字段 sends its command to the grid.
  grid->SendMessage(WM_COMMAND, 27442);
  Settle();
  ASSERT_EQ(modals.Captions(), std::vector<std::string>{"显示字段"});
  EXPECT_TRUE(modals.Unexpected().empty());
  EXPECT_EQ(shownGroup, "");
  grid = ReportGrid(ActivePage());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetCurrentColumnSetName(), "我的报价");
  EXPECT_EQ(ColumnIds(grid), wanted);
  Shot("report-with-new-group");

  terminal_testing::CloseInProcess(app, [this] { Settle(); });
  app = nullptr;
  Start();
  ASSERT_TRUE(ClickTab("深证A股"));
  grid = ReportGrid(ActivePage());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetCurrentColumnSetName(), "我的报价");
  EXPECT_EQ(ColumnIds(grid), wanted) << "the group is read back from TableColGroup.cfg";
  Shot("report-after-restart");
}

}  // namespace

namespace {

class FeedbackTerminalTest : public terminal_testing::TerminalTest {
 protected:
  FeedbackTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayTrading) {}
  void TearDown() override {
    TerminalTest::TearDown();
    station.Stop();
  }
  quoteserver_testing::QuoteServerProcess station;
};

// 发送反馈意见 sends the typed text to the quote station, which keeps it; the content is cleared
// for the next text only once it went out, and an empty content sends nothing.
TEST_F(FeedbackTerminalTest, TheFeedbackReachesTheQuoteStation) {
  const std::string tree = terminal_testing::StationTree();
  ASSERT_TRUE(quoteserver_testing::StartStationForTerminal(station, tree));
  std::filesystem::remove(tree + "/Feedback.txt");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  EXPECT_TRUE(ActivePage()->IsCommandOffered(ID_SEND_FEEDBACK));
  platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
  std::string leftAfterSend;
  modals.step = [&](HWND hwnd, const std::string& caption, int visit) {
    if (visit > 0 || caption != "用户反馈") return visit > 0;
    ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);  // empty: nothing goes
    ::CheckRadioButton(hwnd, IDC_ADVANCE_SUGGESTION, IDC_ADVANCE_SUGGESTION + 3, IDC_ADVANCE_SUGGESTION + 2);
    ::SetDlgItemText(hwnd, IDC_ADVANCE_CONTENT, "K线图缩放后光标错位");
    ::UpdateWindow(hwnd);
    Shot("feedback-dialog");
    ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    char left[64] = "";
    ::GetDlgItemText(hwnd, IDC_ADVANCE_CONTENT, left, sizeof left);
    leftAfterSend = left;
    ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return true;
  };
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_SEND_FEEDBACK, 0);
  Settle();
  EXPECT_EQ(modals.Captions(), std::vector<std::string>{"用户反馈"});
  EXPECT_EQ(leftAfterSend, "");
  std::string kept;
  ASSERT_TRUE(WaitFor([&] {
    std::ifstream in(tree + "/Feedback.txt", std::ios::binary);
    kept.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return kept.find("\r\n\r\n\r\n\r\n") != std::string::npos;
  })) << "the station kept: " << kept;
  EXPECT_EQ(kept.rfind("QvCorvanex", 0), 0u) << "the version line comes first";
  EXPECT_NE(kept.find("\r\n报告BUG\r\n"), std::string::npos);
  EXPECT_NE(kept.find("K线图缩放后光标错位\r\n\r\n\r\n\r\n"), std::string::npos);
  EXPECT_EQ(kept.find("我要建议"), std::string::npos) << "the empty content sent nothing";
}

}  // namespace

namespace {

// 指数条设置 from the page menu (29992): stocks dropped on a list take its places in order, a
// stock dropped twice stays one line, and OK keeps the panels' switches as they were (the panels
// stay shown), writes the interval and the settings file.
TEST_F(SettingsDialogsTerminalTest, TheIndexBarDialogFromThePageMenuKeepsThePanelsShown) {
  Start();
  CUserDefineIndex* settings = GetUserDefineIndex();
  ASSERT_NE(settings, nullptr);
  BYTE shownBefore[4];
  memcpy(shownBefore, settings->m_show, 4);
  ASSERT_NE(std::count(shownBefore, shownBefore + 4, 0), 4) << "some panel is shown at start";
  EXPECT_TRUE(ActivePage()->IsCommandOffered(ID_INDEX_USER_DEFINE));
  CodeInfo first{0x1201, {'0', '0', '0', '0', '0', '1'}};
  CodeInfo second{0x1201, {'0', '0', '0', '0', '0', '2'}};
  ASSERT_NE(FindStockByCode(&first, FALSE), nullptr);
  ASSERT_NE(FindStockByCode(&second, FALSE), nullptr);
  int lines = -1;
  scripts["指数条设置"] = [&](HWND hwnd) {
    auto* dialog = dynamic_cast<CDlgIndexUserDef*>(CWnd::FromHandlePermanent(hwnd));
    ASSERT_NE(dialog, nullptr);
    dialog->List(1).ResetContent();
    dialog->SetCurrentList(1);
    for (const CodeInfo* code : {&first, &second, &first}) {
      StockScope scope;
      scope.code = *code;
      ::SendMessage(hwnd, g_nMsgCompileDragData, 0, (LPARAM)&scope);
    }
    lines = dialog->List(1).GetCount();
    ::SetDlgItemText(hwnd, IDC_INDEXBAR_INTERVAL, "0");
    ::UpdateWindow(hwnd);
    Shot("index-bar-dialog");
    ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  ActivePage()->OnPageCommand(ID_INDEX_USER_DEFINE);
  Settle();
  EXPECT_EQ(modals.Captions(), std::vector<std::string>{"指数条设置"});
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(memcmp(settings->m_show, shownBefore, 4), 0) << "the panels keep their switches";
  EXPECT_EQ(settings->m_interval, 0);
  EXPECT_EQ(memcmp(&settings->Record(1, 0).stock.m_code, &first, sizeof first), 0);
  EXPECT_EQ(memcmp(&settings->Record(1, 1).stock.m_code, &second, sizeof second), 0);
  for (int slot = 2; slot < CUserDefineIndex::kSteps; ++slot) EXPECT_TRUE(settings->Record(1, slot).IsEmpty()) << slot;
  EXPECT_TRUE(std::filesystem::exists(folder.Linux("UserDefineIndex/UserDefineIndex.dat")));
}

// Each dialog of these settings as the terminal shows it, for a person to look at.
TEST_F(SettingsDialogsTerminalTest, EveryDialogOpensFromItsCommand) {
  Start();
  folder.Write("Setting/tips.txt", "按F10可以查看个股资料。\t您是否知道...\t-- 每日提示\r\n");
  struct Opened {
    UINT command;
    const char* caption;
  } opened[] = {
      {ID_REPORT_FIELD_GROUPS, "显示字段"}, {ID_STAR_FIELD_PARAMETERS, "选项"}, {ID_SEND_FEEDBACK, "用户反馈"},
      {ID_DAILY_TIPS, "每日提示"},         {ID_INTERVAL_REPORT, "阶段排序"},    {ID_INDEX_USER_DEFINE, "指数条设置"},
  };
  for (const Opened& o : opened) {
    SCOPED_TRACE(o.caption);
    modals.Clear();
    scripts[o.caption] = [&](HWND hwnd) {
      ::UpdateWindow(hwnd);
      Shot(std::string("dialog-") + std::to_string(o.command));
      ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    EXPECT_TRUE(ActivePage()->IsCommandOffered(o.command));
    // The page menu's commands go to the frame's page-command handler, the others by WM_COMMAND.
    if (o.command >= ID_PAGE_COMMAND_FIRST && o.command <= ID_PAGE_COMMAND_LAST)
      ActivePage()->OnPageCommand(o.command);
    else
      ActivePage()->SendMessage(WM_COMMAND, o.command);
    Settle();
    EXPECT_EQ(modals.Captions(), std::vector<std::string>{o.caption});
  }
  // The column format dialog from the header menu's column command.
  CQvGridTable* grid = ReportGrid(ActivePage());
  ASSERT_NE(grid, nullptr);
  modals.Clear();
  scripts["设置列格式"] = [&](HWND hwnd) {
    ::UpdateWindow(hwnd);
    Shot("dialog-column-format");
    ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  EXPECT_TRUE(GetColumnDialogServices().editColumnProperties(grid, "股票行情字段", COLID_LAST) == FALSE);
  Settle();
  EXPECT_EQ(modals.Captions(), std::vector<std::string>{"设置列格式"});
  // The agreement in its reading mode.
  modals.Clear();
  scripts["客户协议"] = [&](HWND hwnd) {
    ::UpdateWindow(hwnd);
    Shot("dialog-agreement");
    ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  EXPECT_EQ(g_pfnShowAgreementDialog("客户协议", "一、本系统提供的行情数据仅供参考。\r\n二、投资有风险。", TRUE), 1);
  EXPECT_EQ(modals.Captions(), std::vector<std::string>{"客户协议"});
}

}  // namespace
