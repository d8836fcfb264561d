// The terminal as a user meets it, on the off-screen desktop with the layer's input: it starts on
// the sample data tree with the Shanghai A-share report, sorts and moves through it, opens a
// stock's K-line page with Enter, switches its period, goes back with Esc, closes and comes back
// with the same pages. A PNG of the screen is written at each step into the test's output folder
// ($QV_TEST_OUTPUT, else "terminal_road" below the working folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/CorvanexApp.h"
#include "app/MainFrm.h"
#include "app/join/OpenPages.h"
#include "app/join/TableBaseWnd.h"
#include "app/join/TerminalCommandHost.h"
#include "app/join/TerminalJoin.h"
#include "app/join/TerminalPageFrame.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "charts/kline/CutTechAnalysis.h"
#include "companions/RecvSend/CommNotice.h"
#include "companions/RuziZev/KeyboardWizard.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "formula/SharedRecords.h"
#include "globals/Messages.h"
#include "grid/table/QvGridTable.h"
#include "localdata/SampleData.h"
#include "market/Records.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "pages/QvDocManager.h"
#include "pages/ViewCutPage.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/LibLoader.h"
#include "win32/Paths.h"

namespace {

BOOL NoOtherInstance(DWORD) { return FALSE; }

BOOL KeepProcess(DWORD) { return FALSE; }

// 2024-12-31 15:30 in Shanghai, the sample's last trading day.
constexpr int64_t kSampleDayAfternoon = 1735630200LL * 1000000;

std::filesystem::path OutputFolder() {
  const char* given = std::getenv("QV_TEST_OUTPUT");
  std::filesystem::path folder = given && *given ? std::filesystem::path(given) : std::filesystem::current_path() / "terminal_road";
  std::filesystem::create_directories(folder);
  return folder;
}

struct TerminalRoadTest : ::testing::Test {
  platform::TempFolder folder;
  platform::ManualClock clock{kSampleDayAfternoon};
  platform::ScopedClock scopedClock{clock};
  CCorvanexApp* app = nullptr;
  int shot = 0;

  void SetUp() override {
    platform::SetModuleFileName(folder.WindowsPath() + "Merowlind.exe");
    ResetProgramDirCaches();
    SampleDataSpec spec;
    spec.stocksPerMarket = 60;
    spec.firstDate = 20240601;
    ASSERT_TRUE(MakeSampleData(spec));
    g_pfnOtherInstanceRuns = NoOtherInstance;
    SetOwnProcessTerminator(KeepProcess);
    terminal::BindTerminalModules();
  }

  void TearDown() override {
    if (app && app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) Close();
    SetOwnProcessTerminator(nullptr);
  }

  // The program's own message loop: each message is offered to the windows' PreTranslateMessage.
  void PumpAsProgram() {
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (app && app->PreTranslateMessage(&msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }

  // What a person waits for: queued messages, the request timer and the answers.
  void Settle() {
    for (int i = 0; i < 6; ++i) {
      PumpAsProgram();
      clock.Advance(200);
    }
    PumpAsProgram();
  }

  void Shot(const char* name) {
    char file[64];
    std::snprintf(file, sizeof file, "%02d-%s.png", ++shot, name);
    EXPECT_TRUE(platform::desktop::SaveScreenPng((OutputFolder() / file).string().c_str())) << file;
  }

  void Start() {
    app = app::StartTerminal("");
    ASSERT_NE(app, nullptr);
    // Closing asks nothing.
    if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = "0";
    Settle();
  }

  void Close() {
    CWnd* main = app->m_pMainWnd;
    const HWND hwnd = main->m_hWnd;
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    Settle();
    EXPECT_FALSE(::IsWindow(hwnd));
    app->m_pMainWnd = nullptr;
    // What a new process starts without.
    delete app->m_pDocManager;
    app->m_pDocManager = nullptr;
    ClearPageTemplates();
    ResetPageFrameGlobals();
    DestroyRequestTimerWindow();
    g_bAppClosing = FALSE;
  }

  // The main window keeps its own text; the caption strip adds the active page's title to it.
  CString Caption() {
    char text[256] = {};
    ::GetWindowText(app->m_pMainWnd->m_hWnd, text, sizeof text);
    CFrameWnd* page = GetActiveChildFrame(nullptr);
    return page ? CString(text) + " - " + page->GetTitle() : CString(text);
  }

  CTerminalPageFrame* ActivePage() { return DYNAMIC_DOWNCAST(CTerminalPageFrame, GetActivePageFrame()); }
  CViewCutPage* PageView(CTerminalPageFrame* page) {
    return page ? DYNAMIC_DOWNCAST(CViewCutPage, page->GetCutPageView()) : nullptr;
  }
  CQvGridTable* ReportGrid(CTerminalPageFrame* page) {
    CViewCutPage* view = PageView(page);
    auto* table = view ? DYNAMIC_DOWNCAST(CTableBaseWnd, view->GetTableWnd()) : nullptr;
    return table ? dynamic_cast<CQvGridTable*>(table->GetReport()) : nullptr;
  }
  CCutTechAnalysis* KLine(CTerminalPageFrame* page) {
    CViewCutPage* view = PageView(page);
    return view ? dynamic_cast<CCutTechAnalysis*>(view->GetCurrentPane()) : nullptr;
  }
  // The grid keeps the keyboard focus of the report page.
  void Press(UINT key) {
    platform::desktop::PressKey(key);
    Settle();
  }
};

TEST_F(TerminalRoadTest, ReportToKLineAndBackThenPagesComeBackAfterRestart) {
  // ---- 1. the start page: maximised, its caption, the Shanghai A shares ranked by 涨幅%
  Start();
  Shot("start");
  EXPECT_TRUE(::IsZoomed(app->m_pMainWnd->m_hWnd));
  EXPECT_STREQ(Caption(), "QvCorvanex证券分析系统 - [动态显示牌]");
  CTerminalPageFrame* board = ActivePage();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->GetPageSetting()->m_strName, CString("动态显示牌"));
  CQvGridTable* grid = ReportGrid(board);
  ASSERT_NE(grid, nullptr);
  ASSERT_GT(grid->GetRowCount(), 10);
  for (int row = 1; row < grid->GetRowCount(); ++row) {
    CStockInfo* stock = grid->GetRowStock(row);
    if (!stock) continue;
    EXPECT_EQ(stock->m_code.wMarketType, 0x1101) << row;
  }
  const int rankCol = grid->FindColumnById(kDefaultRankColumn);
  ASSERT_GE(rankCol, 0);
  EXPECT_EQ(grid->GetSortColumn(), rankCol);
  EXPECT_FALSE(grid->GetItemText(1, rankCol).IsEmpty());
  const double top = atof(grid->GetItemText(1, rankCol)), next = atof(grid->GetItemText(2, rankCol));
  EXPECT_GE(top, next);

  // ---- 2. a header click sorts; Page Down and the arrows move the focus row
  const int priceCol = grid->FindColumnById(10049);
  ASSERT_GE(priceCol, 0);
  CRect header;
  ASSERT_TRUE(grid->GetCellRect(0, priceCol, header));
  platform::desktop::ClickClient(grid->m_hWnd, header.CenterPoint().x, header.CenterPoint().y);
  Settle();
  EXPECT_EQ(grid->GetSortColumn(), priceCol);
  Shot("sorted-by-price");
  grid->SetFocus();
  const int firstRow = grid->GetFocusCell().row;
  Press(VK_NEXT);
  Press(VK_DOWN);
  Press(VK_DOWN);
  const int movedRow = grid->GetFocusCell().row;
  EXPECT_GT(movedRow, firstRow);
  CStockInfo* chosen = grid->GetFocusStock();
  ASSERT_NE(chosen, nullptr);
  Shot("moved");

  // ---- 3. Enter opens the stock's K-line page with MA, VOL and MACD
  Press(VK_RETURN);
  CTerminalPageFrame* tech = ActivePage();
  ASSERT_NE(tech, nullptr);
  ASSERT_NE(tech, board);
  EXPECT_EQ(tech->GetPageSetting()->m_strName, CString("技术分析"));
  EXPECT_STREQ(Caption(), "QvCorvanex证券分析系统 - [技术分析]");
  CCutTechAnalysis* kline = KLine(tech);
  ASSERT_NE(kline, nullptr);
  ASSERT_NE(PageView(tech)->GetStock(), nullptr);
  EXPECT_EQ(memcmp(&PageView(tech)->GetStock()->m_code, &chosen->m_code, sizeof(CodeInfo)), 0);
  EXPECT_EQ(kline->GetPeriod(), KPERIOD_DAY);
  EXPECT_GT(kline->GetShownCount(), 20);
  EXPECT_EQ(kline->GetPaneCount(), 3);
  Shot("kline-day");

  // ---- 4. F8 and the period menu switch periods
  Press(VK_F8);
  EXPECT_EQ(kline->GetPeriod(), NextKLinePeriod(KPERIOD_DAY));
  EXPECT_GT(kline->GetShownCount(), 0);
  Shot("kline-f8");
  tech->SendMessage(WM_COMMAND, 29850);  // 周线
  Settle();
  EXPECT_EQ(kline->GetPeriod(), KPERIOD_WEEK);
  Shot("kline-week");

  // ---- 5. Esc goes back to the report, its row kept
  Press(VK_ESCAPE);
  EXPECT_EQ(ActivePage(), board);
  ASSERT_NE(grid->GetFocusStock(), nullptr);
  EXPECT_EQ(memcmp(&grid->GetFocusStock()->m_code, &chosen->m_code, sizeof(CodeInfo)), 0);
  EXPECT_STREQ(Caption(), "QvCorvanex证券分析系统 - [动态显示牌]");
  Shot("back-to-report");

  // ---- 6. closing saves the open pages and the window state
  tech->ActivateFrame(-1);
  Settle();
  Close();
  EXPECT_TRUE(folder.Exists("Setting/OpenPages.ini"));
  EXPECT_TRUE(folder.Exists("Setting/Merow.UIstate"));
  OpenPageList saved;
  ASSERT_TRUE(ReadOpenPages(GetOpenPagesPath(), saved));
  ASSERT_EQ(saved.pages.size(), 2u);
  EXPECT_EQ(saved.pages[saved.active].name, CString("技术分析"));

  // ---- 7. the next start shows the same pages, the K-line page active on its stock and period
  Start();
  Shot("restarted");
  CTerminalPageFrame* back = ActivePage();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetPageSetting()->m_strName, CString("技术分析"));
  ASSERT_NE(KLine(back), nullptr);
  EXPECT_EQ(KLine(back)->GetPeriod(), KPERIOD_WEEK);
  ASSERT_NE(PageView(back)->GetStock(), nullptr);
  EXPECT_EQ(memcmp(&PageView(back)->GetStock()->m_code, &chosen->m_code, sizeof(CodeInfo)), 0);
  EXPECT_NE(FindOpenPage("动态显示牌"), nullptr);
}

// A damaged list of open pages is refused and kept; the terminal starts on its start page.
TEST_F(TerminalRoadTest, DamagedOpenPagesFileIsRefusedAndKept) {
  folder.MakeFolder("Setting");
  const std::string damaged = "[OpenPages]\r\nCount=2\r\nActive=0\r\nName0=..\\..\\x\r\nTemplate0=-1\r\n";
  folder.Write("Setting/OpenPages.ini", damaged);
  OpenPageList list;
  EXPECT_FALSE(ReadOpenPages(GetOpenPagesPath(), list));
  EXPECT_TRUE(list.pages.empty());
  Start();
  CTerminalPageFrame* page = ActivePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPageSetting()->m_strName, CString("动态显示牌"));
  EXPECT_EQ(FindOpenPage("技术分析"), nullptr);
  // Kept for the user to look at until the next close writes the list again.
  EXPECT_EQ(folder.Read("Setting/OpenPages.ini"), damaged);
}

// The start page's market comes from "FilterMenu.cfg" when it names one: here Shenzhen A shares.
TEST_F(TerminalRoadTest, StartPageShowsTheMarketTheFilterFileNames) {
  folder.MakeFolder("Setting");
  folder.Write("Setting/FilterMenu.cfg", "[启动首页]\r\n报价类别=1201\r\n");
  Start();
  CQvGridTable* grid = ReportGrid(ActivePage());
  ASSERT_NE(grid, nullptr);
  ASSERT_GT(grid->GetRowCount(), 10);
  for (int row = 1; row < grid->GetRowCount(); ++row)
    if (CStockInfo* stock = grid->GetRowStock(row)) EXPECT_EQ(stock->m_code.wMarketType, 0x1201) << row;
}

// Opening the technical page by name, without a stock, shows a stock's chart, not an empty page.
TEST_F(TerminalRoadTest, TechnicalPageByNameShowsAStock) {
  Start();
  CFrameWnd* frame = nullptr;
  ASSERT_TRUE(OpenPageOrDefault("技术分析", &frame));
  Settle();
  CTerminalPageFrame* tech = ActivePage();
  ASSERT_NE(tech, nullptr);
  EXPECT_EQ(tech->GetPageSetting()->m_strName, CString("技术分析"));
  ASSERT_NE(KLine(tech), nullptr);
  ASSERT_NE(PageView(tech)->GetStock(), nullptr);
  EXPECT_GT(KLine(tech)->GetShownCount(), 0);
  Shot("tech-by-name");
}

// Characters typed over the report go to the keyboard wizard, not into the grid; the code the
// wizard answers with ("Compile Drag Data") opens its K-line page.
TEST_F(TerminalRoadTest, ATypedCodeAndEnterInTheWizardOpenTheStocksKLinePage) {
  Start();
  CTerminalPageFrame* board = ActivePage();
  CQvGridTable* grid = ReportGrid(board);
  ASSERT_NE(grid, nullptr);
  grid->SetFocus();
  // The formula library's wizard opens below the page on the first key and follows the typing.
  platform::desktop::TypeText("60001");
  Settle();
  HWND wizard = ruzizev::GetKeyboardWizardPopup();
  ASSERT_NE(wizard, nullptr);
  EXPECT_TRUE(::IsWindowVisible(wizard));
  Shot("wizard");

  platform::desktop::PressKey(VK_RETURN);
  Settle();
  CTerminalPageFrame* tech = ActivePage();
  ASSERT_NE(tech, nullptr);
  ASSERT_NE(KLine(tech), nullptr);
  ASSERT_NE(PageView(tech)->GetStock(), nullptr);
  const CodeInfo& code = PageView(tech)->GetStock()->m_code;
  EXPECT_EQ(std::string(code.szCode, 5), "60001");
  Shot("wizard-kline");
}

// A stock chosen elsewhere ("Compile Drag Data" 0x1000 without a quick code) opens its K-line page.
TEST_F(TerminalRoadTest, AChosenStockOpensItsKLinePage) {
  Start();
  CQvGridTable* grid = ReportGrid(ActivePage());
  ASSERT_NE(grid, nullptr);
  CStockInfo* wanted = grid->GetRowStock(3);
  ASSERT_NE(wanted, nullptr);
  StockScope scope;
  scope.SetCode(&wanted->m_code);
  ::SendMessage(ActivePage()->m_hWnd, g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
  Settle();
  CTerminalPageFrame* tech = ActivePage();
  ASSERT_NE(tech, nullptr);
  ASSERT_NE(KLine(tech), nullptr);
  ASSERT_NE(PageView(tech)->GetStock(), nullptr);
  EXPECT_EQ(memcmp(&PageView(tech)->GetStock()->m_code, &wanted->m_code, sizeof(CodeInfo)), 0);
}

// The main frame as the commands' host, with the user's answers to its message boxes given.
class CAnsweringHost : public terminal::CTerminalCommandHost {
 public:
  int Ask(LPCSTR text, LPCSTR, UINT) override {
    asked.push_back(text ? text : "");
    return IDOK;
  }
  std::vector<std::string> asked;
};

// Page commands from the main menu reach the K-line page through the page frame: the cross-hair,
// the periods (checked in the menu), the price adjustment and full screen.
TEST_F(TerminalRoadTest, MainMenuPageCommandsChangeTheKLinePage) {
  CAnsweringHost host;
  SetPageCommandHost(&host);
  Start();
  CFrameWnd* frame = nullptr;
  ASSERT_TRUE(OpenPageOrDefault("技术分析", &frame));
  Settle();
  CTerminalPageFrame* tech = ActivePage();
  CCutTechAnalysis* kline = KLine(tech);
  ASSERT_NE(kline, nullptr);
  auto* commands = dynamic_cast<CPageCommandView*>(PageView(tech));
  ASSERT_NE(commands, nullptr);
  CWnd* main = app->m_pMainWnd;
  auto command = [&](UINT id) {
    main->SendMessage(WM_COMMAND, id);
    Settle();
  };

  // The cross-hair comes and goes with the command, and with the display switch.
  ASSERT_FALSE(kline->IsCrossHairOn());
  command(29801);
  EXPECT_TRUE(kline->IsCrossHairOn());
  EXPECT_TRUE(GetPublicData()->TestSwitch(0x200));
  EXPECT_GE(kline->GetCursorBar(), 0);
  Shot("menu-crosshair");
  command(29801);
  EXPECT_FALSE(kline->IsCrossHairOn());
  EXPECT_FALSE(GetPublicData()->TestSwitch(0x200));

  // Periods: the page changes and the frame's view reports the period the menu checks.
  static const struct {
    UINT id;
    int period;
  } periods[] = {{29850, KPERIOD_WEEK}, {29845, KPERIOD_MIN5}, {29849, KPERIOD_DAY}};
  for (const auto& p : periods) {
    command(p.id);
    EXPECT_EQ(kline->GetPeriod(), p.period) << p.id;
    EXPECT_EQ(commands->GetPeriodIndex(), (int)p.id - 29843) << p.id;
  }
  EXPECT_EQ(commands->GetPageType(), 105);
  CodeInfo code{};
  ASSERT_TRUE(commands->GetCurrentCode(code));
  EXPECT_EQ(memcmp(&code, &PageView(tech)->GetStock()->m_code, sizeof code), 0);

  // Adjustment: backward, none, forward; the bars are built again each time.
  static const struct {
    UINT id;
    int mode;
  } adjustments[] = {{29926, KLINE_EXRIGHTS_BACKWARD}, {29928, KLINE_EXRIGHTS_NONE}, {29925, KLINE_EXRIGHTS_FORWARD}};
  for (const auto& a : adjustments) {
    command(a.id);
    EXPECT_EQ(kline->GetExRightsMode(), a.mode) << a.id;
    EXPECT_GT(kline->GetShownCount(), 0) << a.id;
  }

  // Full screen: the notice, a popup main window; the second command gives the frame back.
  const HWND hwnd = main->m_hWnd;
  command(29996);
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(host.asked[0].rfind("将切换到全屏状态", 0), 0u);
  EXPECT_TRUE(::GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP);
  EXPECT_NE(::GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(::IsZoomed(hwnd));
  Shot("menu-full-screen");
  command(29996);
  EXPECT_FALSE(::GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP);
  EXPECT_EQ(::GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(::IsZoomed(hwnd));
  EXPECT_EQ(host.asked.size(), 1u);
  SetPageCommandHost(&terminal::GetTerminalCommandHost());
}

// The registry's pages through the host: names, the menu flag, a page by name, and no page
// without a name (the page chooser is not part of this build); its caption is kept whole.
TEST_F(TerminalRoadTest, TheHostOpensRegisteredPagesByName) {
  Start();
  CPageCommandHost& host = GetPageCommandHost();
  EXPECT_EQ(&host, &terminal::GetTerminalCommandHost());
  EXPECT_EQ(host.ShowOpenPageDialog("", TRUE), nullptr);
  const terminal::OpenPageDialogRequest request = terminal::MakeOpenPageDialogRequest();
  EXPECT_EQ(request.mode, 2);
  EXPECT_EQ(request.caption, CString("打开页面"));
  EXPECT_EQ(request.caption.GetLength(), 8);
  BOOL inMenu = TRUE;
  CString hotKey = "x";
  EXPECT_FALSE(host.ReadMenuPage("no such page", inMenu, hotKey));
  EXPECT_FALSE(inMenu);
  EXPECT_TRUE(hotKey.IsEmpty());
  CQvChildFrame* tech = host.ShowOpenPageDialog("技术分析", TRUE);
  Settle();
  ASSERT_NE(tech, nullptr);
  EXPECT_EQ(tech, GetActivePageFrame());
  EXPECT_NE(KLine(ActivePage()), nullptr);
}

// The page layer asks its frame whether an answer came from the local-disk store.
TEST_F(TerminalRoadTest, ThePageFrameKnowsLocalDiskAnswers) {
  Start();
  CTerminalPageFrame* page = ActivePage();
  ASSERT_NE(page, nullptr);
  CPageFrameLink* link = page;
  EXPECT_EQ(link->IsFromLocalLink(nullptr), 0);
  const int local = GetLocalDiskLinkHandle();
  ASSERT_NE(local, 0);
  CommNotice notice{};
  notice.nSender = local;
  EXPECT_EQ(link->IsFromLocalLink(&notice), 1);
  notice.nSender = local + 1;
  EXPECT_EQ(link->IsFromLocalLink(&notice), 0);
}

// Before a program update the main frame stops asking at exit, and a running program's main
// window is brought to the front by its process id.
TEST_F(TerminalRoadTest, TheHostClearsTheExitQuestionAndFindsAProgramsWindow) {
  Start();
  COptionItem* ask = GetPublicData()->GetOptionItem(26211);
  ASSERT_NE(ask, nullptr);
  ask->text = "1";
  GetPageFrameHost().ClearExitConfirmation();
  EXPECT_EQ(atoi(ask->text), 0);
  DWORD processId = 0;
  ::GetWindowThreadProcessId(app->m_pMainWnd->m_hWnd, &processId);
  EXPECT_TRUE(GetPageFrameHost().ActivateProgramWindow(processId));
  EXPECT_FALSE(GetPageFrameHost().ActivateProgramWindow(processId + 100000));
}

}  // namespace
