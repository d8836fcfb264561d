// A new user's first hour on the sample data: the quick codes open the market, category or
// ranking they name, the wizard finds stocks of both markets by the initials of their names (typed
// with Shift too), and the sample holds every kind of security the market tables name.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/CorvanexApp.h"
#include "resources/Resource.h"
#include "app/MainFrm.h"
#include "app/MainFrameBars.h"
#include "docking/UiPopupMenuWnd.h"
#include "docking/UiToolControlBar.h"
#include "app/DlgToolBars.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "chartbase/CutRMainManager.h"
#include "chartbase/PublicData.h"
#include "formulastore/KeyboardWizard.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "localdata/SampleData.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pages/ViewMulti.h"
#include "pageframe/HistoryWindow.h"
#include "testing/ModalWatch.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/Paths.h"
#include "win32/RecordingDC.h"

namespace {



CString Trimmed(const char* field, size_t size) {
  CString text(field, (int)strnlen(field, size));
  text.TrimRight();
  return text;
}

struct TerminalFirstHourTest : terminal_testing::TerminalTest {
  TerminalFirstHourTest() : TerminalTest(60, terminal_testing::kSampleDayAfternoon) {}

  void TearDown() override {
    ruzizev::CloseKeyboardWizardPopup();
    TerminalTest::TearDown();
  }

  // The start page's report has the keys.
  void Start() {
    ASSERT_TRUE(TerminalTest::Start());
    CQvGridTable* grid = terminal_testing::ReportGrid(terminal_testing::ActivePage());
    ASSERT_NE(grid, nullptr);
    grid->SetFocus();
  }

  // Clicks the main tool bar's button of the command (the bar shown first) as a user does. False
  // when the bar has no such button.
  bool ClickMainToolBarButton(UINT command) {
    if (!::IsWindowVisible(GetMainToolBarWindow())) {
      AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_VIEW_MAIN_TOOLBAR);
      Settle();
    }
    const HWND bar = GetMainToolBarWindow();
    const int index = MainToolBarCommandToIndex(command);
    if (!bar || !::IsWindowVisible(bar) || index < 0) return false;
    RECT button{};
    GetMainToolBar()->GetButtonRect(index, &button);
    platform::desktop::ClickClient(bar, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    Settle();
    return true;
  }

  // A letter with Alt held, as a user presses it.
  void AltKey(UINT key) {
    platform::desktop::KeyDown(VK_MENU);
    platform::desktop::PressKey(key);
    platform::desktop::KeyUp(VK_MENU);
    Settle();
  }
  // The code of the stock the active page shows ("" without one).
  static std::string ShownCode() {
    CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
    return view && view->GetStock() ? std::string(view->GetStock()->m_code.szCode, 6) : std::string();
  }
  // The lines the open wizard draws, each as its texts in drawing order (its caption, the typed
  // line, then one line per match), read from what it paints.
  static std::vector<std::vector<std::string>> WizardLines() {
    const HWND popup = ruzizev::GetKeyboardWizardPopup();
    std::vector<std::vector<std::string>> lines;
    if (!popup) return lines;
    platform::DrawRecorder recorder(popup);
    ::RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    LONG top = -100000;
    for (const platform::DrawCall& call : recorder.Calls(platform::DrawKind::Text)) {
      if (call.text.empty()) continue;
      if (call.layout.top != top) lines.emplace_back();
      top = call.layout.top;
      lines.back().push_back(call.text);
    }
    return lines;
  }

  // Types a text over the active page and takes the wizard's first line with Enter.
  void TypeAndEnter(const char* text) {
    platform::desktop::TypeText(text);
    Settle();
    ASSERT_NE(ruzizev::GetKeyboardWizardPopup(), nullptr) << text;
    platform::desktop::PressKey(VK_RETURN);
    Settle();
  }
};

// Every kind the market tables name has its category in both markets, with names whose pinyin
// keys are the initials of the name.
TEST_F(TerminalFirstHourTest, TheSampleHoldsEveryNamedKindOfBothMarketsWithTheirInitials) {
  Start();  // the markets as the terminal reads them from the tree
  struct Kind {
    WORD type;
    const char* firstCode;
  } kinds[] = {{0x1100, "1A0001"}, {0x1101, "600000"}, {0x1102, "900901"}, {0x1103, "010101"}, {0x1104, "500001"},
               {0x1200, "2A01"},   {0x1201, "000001"}, {0x1202, "200011"}, {0x1203, "100101"}, {0x1204, "184688"}};
  for (const Kind& kind : kinds) {
    CPtrArray stocks;
    CollectStocksOfClass(&stocks, 0);
    int count = 0;
    bool first = false;
    for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
      const auto* stock = static_cast<const CStockInfo*>(stocks[i]);
      if (!stock || stock->m_code.wMarketType != kind.type) continue;
      ++count;
      first |= Trimmed(stock->m_code.szCode, 6) == kind.firstCode;
    }
    EXPECT_GT(count, 0) << std::hex << kind.type;
    EXPECT_TRUE(first) << kind.firstCode;
  }
  // The initials of 大实业 (Shanghai) and 大实业Ａ (Shenzhen), 基金泰和, 国债2102 (digits have none).
  const struct {
    WORD market;
    const char* code;
    const char* pinyin;
  } keys[] = {{0x1101, "600009", "DSY"}, {0x1201, "000010", "DSYA"}, {0x1104, "500002", "JJTH"}, {0x1103, "010102", "GZ"}};
  for (const auto& key : keys) {
    CodeInfo code{};
    code.wMarketType = key.market;
    memcpy(code.szCode, key.code, 6);
    CStockInfo* stock = FindStockByCode(&code, 0);
    ASSERT_NE(stock, nullptr) << key.code;
    EXPECT_EQ(Trimmed(stock->m_szPinyin, sizeof stock->m_szPinyin), key.pinyin) << key.code;
  }
}

// The wizard names each quick code by its market, and Enter opens the report, ranking or
// comprehensive ranking of that market with its stocks.
TEST_F(TerminalFirstHourTest, QuickCodesOpenTheMarketsTheyNameWithDistinctLabels) {
  Start();
  const struct {
    const char* typed;
    const char* label;
    int category;
    DWORD flags;
    WORD market;
  } cases[] = {
      {"1", "上海Ａ股行情", 130, 0x8100, 0x1101},    {"2", "上海Ｂ股行情", 130, 0x8100, 0x1102},
      {"3", "深圳Ａ股行情", 130, 0x8100, 0x1201},    {"4", "深圳Ｂ股行情", 130, 0x8100, 0x1202},
      {"5", "上海债券行情", 130, 0x8100, 0x1103},    {"6", "深圳债券行情", 130, 0x8100, 0x1203},
      {"61", "上海Ａ股涨幅排名", 272, 320, 0x1101},
      {"62", "上海Ｂ股涨幅排名", 272, 320, 0x1102}, {"63", "深圳Ａ股涨幅排名", 272, 320, 0x1201},
      {"64", "深圳Ｂ股涨幅排名", 272, 320, 0x1202}, {"65", "上海债券涨幅排名", 272, 320, 0x1103},
      {"66", "深圳债券涨幅排名", 272, 320, 0x1203}, {"67", "上海基金涨幅排名", 272, 320, 0x1104},
      {"68", "深圳基金涨幅排名", 272, 320, 0x1204}, {"80", "所有Ａ股综合排名", 272, 330, 0x1141},
      {"81", "上海Ａ股综合排名", 272, 330, 0x1101}, {"83", "深圳Ａ股综合排名", 272, 330, 0x1201},
      {"84", "深圳Ｂ股综合排名", 272, 330, 0x1202}, {"86", "深圳债券综合排名", 272, 330, 0x1203},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::vector<ruzizev::WizardItem> items = ruzizev::FindWizardMatches(c.typed, nullptr, 4);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].kind, ruzizev::WizardKind::QuickCode);
    EXPECT_EQ(items[0].name, CString(c.label));

    TypeAndEnter(c.typed);
    CTerminalPageFrame* page = terminal_testing::ActivePage();
    CViewCutPage* view = terminal_testing::PageView(page);
    ASSERT_NE(view, nullptr);
    if (c.flags == 330) {
      auto* multi = dynamic_cast<CViewMulti*>(view);
      ASSERT_NE(multi, nullptr);
      EXPECT_TRUE(multi->GetMode() & MULTI_RANKING);
      EXPECT_EQ(multi->GetRankingMarket(), c.market);
    } else {
      EXPECT_EQ((int)view->GetItem()->category, c.category);
      EXPECT_EQ(view->GetItem()->flags & 0xFFFF, c.flags);
      EXPECT_EQ(view->GetItem()->code.wMarketType, c.market);
      CQvGridTable* grid = terminal_testing::ReportGrid(page);
      ASSERT_NE(grid, nullptr);
      std::set<WORD> shown;
      for (int row = 0; row < 200; ++row)
        if (CStockInfo* stock = grid->GetRowStock(row)) shown.insert(stock->m_code.wMarketType);
      EXPECT_EQ(shown, std::set<WORD>{c.market});
      grid->SetFocus();
    }
  }
}

// "dsy" finds 大实业 in Shanghai and 大实业Ａ in Shenzhen; Enter opens the first one's chart.
// Capitals typed with Shift open the wizard as well.
TEST_F(TerminalFirstHourTest, TheWizardFindsStocksOfBothMarketsByInitialsTypedEitherWay) {
  Start();
  const std::vector<ruzizev::WizardItem> items = ruzizev::FindWizardMatches("dsy", nullptr, 16);
  // 东实业 has the same initials; every match is a stock whose key starts with them.
  std::set<std::string> names;
  for (const ruzizev::WizardItem& item : items) {
    ASSERT_EQ(item.kind, ruzizev::WizardKind::Stock);
    EXPECT_EQ(item.key.Left(3), CString("DSY"));
    names.insert(std::string(item.name));
  }
  EXPECT_TRUE(names.count("大实业")) << "Shanghai";
  EXPECT_TRUE(names.count("大实业Ａ")) << "Shenzhen";

  TypeAndEnter("dsy");
  CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetStock(), nullptr);
  EXPECT_EQ(memcmp(&view->GetStock()->m_code, &items[0].code, sizeof(CodeInfo)), 0);

  platform::desktop::KeyDown(VK_SHIFT);
  platform::desktop::TypeText("DSY");
  platform::desktop::KeyUp(VK_SHIFT);
  Settle();
  EXPECT_NE(ruzizev::GetKeyboardWizardPopup(), nullptr);
}

// The menus' shortcuts act on a report page as they read: Ctrl+R shows the sectors of the row
// bar's stock, Ctrl+Z opens the add-to-sector dialog (添加到板块...), Ctrl+S the stock picker
// (选择股票...\tCtrl+S of the 工具 menu).
TEST_F(TerminalFirstHourTest, CtrlRCtrlZAndCtrlSOnAReportActAsTheMenusRead) {
  Start();
  CQvGridTable* grid = terminal_testing::ReportGrid(terminal_testing::ActivePage());
  ASSERT_NE(grid, nullptr);
  platform::desktop::PressKey(VK_DOWN);
  platform::desktop::PressKey(VK_DOWN);
  Settle();
  CStockInfo* stock = grid->GetFocusStock();
  ASSERT_NE(stock, nullptr);
  // Each dialog the keys open is named and closed.
  platform::ModalWatch modals;
  auto chord = [&](UINT key) {
    platform::desktop::KeyDown(VK_CONTROL);
    platform::desktop::PressKey(key);
    platform::desktop::KeyUp(VK_CONTROL);
    Settle();
  };
  chord('R');
  const std::string code(stock->m_code.szCode, 6);
  HWND sectors = nullptr;
  for (HWND w = ::GetTopWindow(nullptr); w && !sectors; w = ::GetWindow(w, GW_HWNDNEXT)) {
    char text[256] = {};
    ::GetWindowText(w, text, sizeof text);
    if (::IsWindowVisible(w) && std::string(text).find("所属板块") != std::string::npos) sectors = w;
  }
  ASSERT_NE(sectors, nullptr) << "Ctrl+R showed no 所属板块 window";
  char caption[256] = {};
  ::GetWindowText(sectors, caption, sizeof caption);
  EXPECT_NE(std::string(caption).find(code), std::string::npos) << caption << " for " << code;
  ::SendMessage(sectors, WM_CLOSE, 0, 0);
  grid->SetFocus();
  chord('Z');
  EXPECT_EQ(modals.Captions(), std::vector<std::string>{"添加到板块..."});
  grid->SetFocus();
  chord('S');
  EXPECT_EQ(modals.Captions(), (std::vector<std::string>{"添加到板块...", "选择股票"}));
}

// The main tool bar's 条件选股 over a report opens the condition chooser its command names (the
// selection runs over a stock range, and its result is a report).
TEST_F(TerminalFirstHourTest, TheConditionSelectionButtonOverAReportOpensTheConditionChooser) {
  Start();
  ASSERT_TRUE(ClickMainToolBarButton(ID_SELECT_CONDITION));
  HWND chooser = ::FindWindow(nullptr, "条件选股");
  ASSERT_TRUE(chooser && ::IsWindowVisible(chooser)) << "the button showed nothing";
  // The chooser offers the condition formulas (创新高 among them).
  EXPECT_GE(::SendMessage(::GetDlgItem(chooser, 1101), LB_FINDSTRING, (WPARAM)-1, (LPARAM) "CXG "), 0);
  ::SendMessage(chooser, WM_COMMAND, IDCANCEL, 0);
  Settle();
}

// 日线图 of the main tool bar over a report opens the row bar's stock on the K-line page in day
// bars; a period of the menus (周线) over the report does the same in its own period.
TEST_F(TerminalFirstHourTest, APeriodOverAReportOpensTheRowBarsStockInThatPeriod) {
  Start();
  auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
  ASSERT_NE(main, nullptr);
  CTerminalPageFrame* report = terminal_testing::ActivePage();
  CQvGridTable* grid = terminal_testing::ReportGrid(report);
  ASSERT_NE(grid, nullptr);
  const struct {
    int downs;
    UINT command;
    int period;
    bool button;
  } cases[] = {{4, 29849, KPERIOD_DAY, true}, {2, 29850, KPERIOD_WEEK, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    main->MDIActivate(report);
    Settle();
    grid->SetFocus();
    for (int k = 0; k < c.downs; ++k) platform::desktop::PressKey(VK_DOWN);
    Settle();
    CStockInfo* chosen = grid->GetFocusStock();
    ASSERT_NE(chosen, nullptr);
    if (c.button) {
      ASSERT_TRUE(ClickMainToolBarButton(c.command));
    } else {
      main->SendMessage(WM_COMMAND, c.command);
      Settle();
    }
    CTerminalPageFrame* chart = terminal_testing::ActivePage();
    ASSERT_NE(chart, report) << "the report stayed in front";
    CCutTechAnalysis* kline = terminal_testing::KLine(chart);
    ASSERT_NE(kline, nullptr);
    ASSERT_NE(terminal_testing::PageView(chart)->GetStock(), nullptr);
    EXPECT_EQ(std::string(terminal_testing::PageView(chart)->GetStock()->m_code.szCode, 6),
              std::string(chosen->m_code.szCode, 6));
    EXPECT_EQ(kline->GetPeriod(), c.period);
  }
}

// The right bar belongs to the chart pages: a report brought to the front through the 窗口 menu
// closes it and fills the window's width (no strip of the chart's bar stays at its right), its row
// bar still on the stock the user chose; the chart brought back opens it again.
TEST_F(TerminalFirstHourTest, TheWindowMenuTakesTheRightBarAwayFromTheReportAndBackToTheChart) {
  Start();
  CTerminalPageFrame* report = terminal_testing::ActivePage();
  CQvGridTable* grid = terminal_testing::ReportGrid(report);
  ASSERT_NE(grid, nullptr);
  for (int k = 0; k < 3; ++k) platform::desktop::PressKey(VK_DOWN);
  Settle();
  CStockInfo* chosen = grid->GetFocusStock();
  ASSERT_NE(chosen, nullptr);
  // The report over the whole width, as it started: its scroll bars and rows come back the same.
  const bool horizontalBar = (grid->GetStyle() & WS_HSCROLL) != 0;
  const int rows = grid->GetRowsPerGroup();
  ASSERT_GT(rows, 1);
  TypeAndEnter("600009");
  CTerminalPageFrame* chart = terminal_testing::ActivePage();
  ASSERT_NE(terminal_testing::KLine(chart), nullptr);
  auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(terminal_testing::RightBarShown());
  // The 窗口 menu's entry of a page, as the menu numbers them.
  auto choose = [&](CTerminalPageFrame* page) {
    CStringArray names;
    CPtrArray frames;
    const int count = GetOpenPages(names, frames);
    for (int i = 0, number = 0; i < count; ++i) {
      auto* frame = static_cast<CQvChildFrame*>(frames[i]);
      if (!frame || !::IsWindow(frame->m_hWnd)) continue;
      if (frame == page) {
        main->SendMessage(WM_COMMAND, ID_OPEN_PAGE_FIRST + number);
        Settle();
        return true;
      }
      ++number;
    }
    return false;
  };
  ASSERT_TRUE(choose(report));
  ASSERT_EQ(terminal_testing::ActivePage(), report);
  EXPECT_FALSE(terminal_testing::RightBarShown()) << "the chart's right bar stays over the report";
  RECT client{}, view{};
  ::GetWindowRect(main->m_hWndMDIClient, &client);
  ::GetWindowRect(terminal_testing::PageView(report)->m_hWnd, &view);
  EXPECT_GE(view.right, client.right - 2) << "the report leaves a strip at its right";
  EXPECT_EQ((grid->GetStyle() & WS_HSCROLL) != 0, horizontalBar) << "a scroll bar of the narrower report stays";
  EXPECT_EQ(grid->GetRowsPerGroup(), rows) << "the report shows a row fewer";
  ASSERT_NE(grid->GetFocusStock(), nullptr);
  EXPECT_EQ(grid->GetFocusStock(), chosen) << grid->GetFocusStock()->m_code.szCode;
  EXPECT_GE(grid->GetFocusCell().row, grid->GetFixedRowCount());

  ASSERT_TRUE(choose(chart));
  ASSERT_EQ(terminal_testing::ActivePage(), chart);
  EXPECT_TRUE(terminal_testing::RightBarShown()) << "the chart came back without its right bar";
}

// The right-bar switch (显示/隐藏右边信息栏, a main tool bar button and a menu entry) hides the chart
// page's right bar and the chart takes the width; the choice holds on every stock page the user
// goes to (another period, another stock, back from the report) until the switch shows it again.
TEST_F(TerminalFirstHourTest, TheRightBarSwitchHidesTheChartsBarAndEveryStockPageKeepsTheChoice) {
  Start();
  TypeAndEnter("600009");
  ASSERT_NE(terminal_testing::KLine(terminal_testing::ActivePage()), nullptr);
  auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
  ASSERT_NE(main, nullptr);
  struct TextProbe : CCmdUI {
    CString text;
    void Enable(BOOL) override {}
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCSTR shown) override { text = shown; }
  };
  auto entryText = [&] {
    TextProbe probe;
    probe.m_nID = ID_RIGHT_BAR;
    probe.DoUpdate(main, TRUE);
    return std::string((LPCSTR)probe.text);
  };
  // The pages reach the main window's right edge when no bar stands beside them.
  auto chartTakesTheWidth = [&] {
    RECT client{}, pages{};
    main->GetClientRect(&client);
    main->ClientToScreen(&client);
    ::GetWindowRect(main->m_hWndMDIClient, &pages);
    return pages.right >= client.right - 2;
  };
  ASSERT_TRUE(terminal_testing::RightBarShown());
  EXPECT_FALSE(chartTakesTheWidth());
  EXPECT_EQ(entryText(), "隐藏右边信息栏");

  ASSERT_TRUE(ClickMainToolBarButton(ID_RIGHT_BAR));
  Settle();
  EXPECT_FALSE(terminal_testing::RightBarShown()) << "the button left the bar up";
  EXPECT_TRUE(chartTakesTheWidth());
  EXPECT_EQ(entryText(), "显示右边信息栏");
  struct Step {
    const char* road;
    std::function<void()> go;
  };
  const Step steps[] = {
      {"F5 to the intraday chart", [&] { platform::desktop::PressKey(VK_F5), Settle(); }},
      {"another stock typed", [&] { TypeAndEnter("600010"); }},
      {"Esc to the report and a stock again", [&] {
         platform::desktop::PressKey(VK_ESCAPE), Settle();
         TypeAndEnter("600011");
       }},
  };
  for (const Step& step : steps) {
    step.go();
    CTerminalPageFrame* page = terminal_testing::ActivePage();
    ASSERT_TRUE(page && terminal_testing::PageView(page) && terminal_testing::PageView(page)->GetStock()) << step.road;
    EXPECT_FALSE(terminal_testing::RightBarShown()) << step.road;
    EXPECT_TRUE(chartTakesTheWidth()) << step.road;
  }

  // The menu's entry shows it again, beside the chart in front and on its stock.
  main->SendMessage(WM_COMMAND, ID_RIGHT_BAR);
  Settle();
  EXPECT_TRUE(terminal_testing::RightBarShown());
  EXPECT_FALSE(chartTakesTheWidth());
  EXPECT_EQ(entryText(), "隐藏右边信息栏");
  CViewCutPage* chart = terminal_testing::PageView(terminal_testing::ActivePage());
  ASSERT_TRUE(chart && chart->GetStock() && chart->GetPeerView());
  CCutRMainManager* panel = chart->GetPeerView()->GetRightManager();
  ASSERT_TRUE(panel && panel->GetStock());
  EXPECT_TRUE(IsSameCode(&panel->GetStock()->m_code, &chart->GetStock()->m_code)) << panel->GetStock()->m_code.szCode;
  platform::desktop::PressKey(VK_F5);
  Settle();
  EXPECT_TRUE(terminal_testing::RightBarShown()) << "shown again, the next page hid it";
}

// Alt+F4 over a K-line page ends the program as it does over the report (the exit question is
// switched off here; the close road is the same).
TEST_F(TerminalFirstHourTest, AltF4OnAKLinePageClosesTheProgram) {
  Start();
  TypeAndEnter("600009");
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  ASSERT_NE(terminal_testing::KLine(page), nullptr);
  terminal_testing::PageView(page)->SetFocus();
  const HWND main = app->m_pMainWnd->m_hWnd;
  platform::desktop::KeyDown(VK_MENU);
  platform::desktop::PressKey(VK_F4);
  platform::desktop::KeyUp(VK_MENU);
  Settle();
  EXPECT_FALSE(::IsWindow(main));
  EXPECT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
  app = nullptr;
}

// The keys stay with the page across a menu and a dialog: Alt+T then Escape, or 预警设置 chosen
// by its letter and closed, leave the focus where it was, so a typed code opens the wizard and
// Enter opens the typed stock (not the report's selected row). The underlined letter of a menu
// item chooses it: S in 工具 is 预警设置, X in 文件 ends the program.
TEST_F(TerminalFirstHourTest, MenuLettersChooseTheirItemsAndTheKeysStayWithThePage) {
  Start();
  platform::ModalWatch modals(platform::ModalWatch::Ending::Cancel);
  const HWND grid = terminal_testing::ReportGrid(terminal_testing::ActivePage())->m_hWnd;
  AltKey('T');
  EXPECT_TRUE(CUiPopupMenuWnd::IsAnyMenuOpen());
  platform::desktop::PressKey(VK_ESCAPE);
  Settle();
  EXPECT_FALSE(CUiPopupMenuWnd::IsAnyMenuOpen());
  EXPECT_EQ(::GetFocus(), grid);
  EXPECT_GE(::GetKeyState(VK_MENU), 0) << "Alt stays held after the menu";
  TypeAndEnter("600009");
  EXPECT_EQ(ShownCode(), "600009");

  // 预警设置 by its letter, closed again; then a code typed over the chart.
  const HWND before = ::GetFocus();
  ASSERT_NE(before, nullptr);
  AltKey('T');
  platform::desktop::PressKey('S');
  Settle();
  EXPECT_EQ(modals.Captions(), std::vector<std::string>{"预警设置"});
  EXPECT_FALSE(CUiPopupMenuWnd::IsAnyMenuOpen());
  EXPECT_EQ(::GetFocus(), before);
  TypeAndEnter("000010");
  EXPECT_EQ(ShownCode(), "000010");

  const HWND main = app->m_pMainWnd->m_hWnd;
  AltKey('F');
  platform::desktop::PressKey('X');
  Settle();
  EXPECT_FALSE(::IsWindow(main)) << "X of 文件 did not end the program";
  EXPECT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
  app = nullptr;
}

// The wizard's lines for "dsy" show code and name, so stocks of one name stay apart; the stocks
// whose pinyin key is "dsy" itself come first, and Enter opens the first of them. "06" is the own
// sector's quick code: listed, and Enter shows that sector.
TEST_F(TerminalFirstHourTest, TheWizardShowsCodeAndNameWithTheExactPinyinKeyFirst) {
  Start();
  // From the stock tables: the stocks whose key is DSY, and every stock's name by its code.
  std::set<std::string> exact;
  std::map<std::string, std::string> names;
  CPtrArray stocks;
  CollectStocksOfClass(&stocks, 0);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
    const auto* stock = static_cast<const CStockInfo*>(stocks[i]);
    if (!stock) continue;
    const std::string code(stock->m_code.szCode, 6);
    const CString pinyin = Trimmed(stock->m_szPinyin, sizeof stock->m_szPinyin);
    names[code] = (LPCSTR)Trimmed(stock->m_szName, sizeof stock->m_szName);
    if (pinyin == "DSY") exact.insert(code);
  }
  ASSERT_FALSE(exact.empty());

  platform::desktop::TypeText("dsy");
  Settle();
  ASSERT_NE(ruzizev::GetKeyboardWizardPopup(), nullptr);
  Shot("wizard-dsy");
  std::vector<std::vector<std::string>> lines = WizardLines();
  ASSERT_GT(lines.size(), 2 + exact.size());
  EXPECT_EQ(lines[1], std::vector<std::string>{"dsy_"});
  std::set<std::string> shownCodes, firstCodes;
  for (size_t i = 2; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 2u) << "a line is its code and its name";
    const std::string& code = lines[i][0];
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code << " is no code";
    EXPECT_EQ(lines[i][1], names[code]) << code;
    EXPECT_TRUE(shownCodes.insert(code).second) << code << " twice";
    if (i - 2 < exact.size()) firstCodes.insert(code);
  }
  EXPECT_EQ(firstCodes, exact);
  const std::string first = lines[2][0];
  platform::desktop::PressKey(VK_RETURN);
  Settle();
  EXPECT_EQ(ShownCode(), first);

  platform::desktop::TypeText("06");
  Settle();
  lines = WizardLines();
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[2], (std::vector<std::string>{"06", "快捷", "自选板块"}));
  platform::desktop::PressKey(VK_RETURN);
  Settle();
  CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view->GetItem()->name, "自选板块");
  EXPECT_TRUE(view->IsTablePage());
}

// The history window of a day belongs to the stock it shows: when the chart moves to another stock
// (a code typed over it), the window goes.
TEST_F(TerminalFirstHourTest, TheHistoryWindowHidesWhenTheChartChangesItsStock) {
  Start();
  TypeAndEnter("600009");
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  ASSERT_NE(terminal_testing::KLine(page), nullptr);
  CHisFrameWnd* history = GetHistoryMainWnd(TRUE);
  ASSERT_NE(history, nullptr);
  const HWND window = ::GetAncestor(history->m_hWnd, GA_ROOT);
  ::ShowWindow(window, SW_SHOWNA);
  Settle();
  ASSERT_TRUE(::IsWindowVisible(window));
  const std::string before(terminal_testing::PageView(page)->GetStock()->m_code.szCode, 6);
  TypeAndEnter("600010");
  ASSERT_NE(std::string(terminal_testing::PageView(terminal_testing::ActivePage())->GetStock()->m_code.szCode, 6), before);
  EXPECT_FALSE(::IsWindowVisible(window));
}

}  // namespace
