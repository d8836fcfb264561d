// A condition selection as a user runs it: 条件选股 from the menu, a condition formula chosen in the
// formula chooser, the job over the sample's Shanghai and Shenzhen A shares, and the stocks it
// selected shown in the report as the sector "选股结果". The selected stocks are checked against the
// condition worked out by plain loops over the day bars in the folder's own files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/CorvanexApp.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "charts/kline/CutTechAnalysis.h"
#include "jobs/calc/FormulaCalc.h"
#include "jobs/calc/FormulaSelection.h"
#include "grid/reports/GridAnalysis.h"
#include "market/MarketTable.h"
#include "join/tests/ExportDialogDriver.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "join/tests/TrackedMenuChooser.h"
#include "display/Desktop.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "pages/SuperTitle.h"
#include "pages/ViewFamily.h"
#include "resources/Resource.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/CommDlg.h"

namespace {

constexpr int kChoices = 1101;  // the chooser's list

// The codes whose last day bar makes a new 20-day high (创新高: HIGH >= HHV(HIGH, 20)).
std::set<std::string> NewHighs(int* considered) {
  std::set<std::string> codes;
  *considered = 0;
  for (WORD market : {0x1101, 0x1201}) {
    CStockList* list = GetMarketList(market & 0xFF00);
    if (list == nullptr) continue;
    for (int i = 0; i < list->GetCount(); ++i) {
      CStockInfo* stock = list->GetStock(i);
      if (stock == nullptr || stock->m_code.wMarketType != market) continue;
      ++*considered;
      const SHORT one = 1;
      const CString path = GetLocalDataFileName(&stock->m_code, 16, NAME_NORMAL, CString(), &one);
      std::vector<KLineRecord> bars;
      if (!ReadKLineFile(path, bars) || bars.size() < 20) continue;
      const size_t last = bars.size() - 1;
      int highest = bars[last].nHigh;
      for (size_t k = last - 19; k <= last; ++k) highest = std::max(highest, bars[k].nHigh);
      if (bars[last].nHigh >= highest) codes.emplace(stock->m_code.szCode, 6);
    }
  }
  return codes;
}

// Chooses the formula whose line starts with `prefix` in a formula chooser and confirms it; false
// when the chooser does not offer it.
bool ChooseFormula(HWND chooser, const char* prefix) {
  HWND list = ::GetDlgItem(chooser, kChoices);
  const LRESULT index = ::SendMessage(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)prefix);
  if (index < 0) return false;
  ::SendMessage(list, LB_SETCURSEL, (WPARAM)index, 0);
  ::SendMessage(chooser, WM_COMMAND, IDOK, 0);
  return true;
}

// The codes of the report's rows.
std::set<std::string> ShownCodes() {
  std::set<std::string> codes;
  CQvGridTable* grid = terminal_testing::ReportGrid(terminal_testing::ActivePage());
  for (int row = 1; grid && row < grid->GetRowCount(); ++row)
    if (CStockInfo* stock = grid->GetRowStock(row)) codes.emplace(stock->m_code.szCode, 6);
  return codes;
}

struct TerminalSelectionTest : terminal_testing::TerminalTest {
  TerminalSelectionTest() : TerminalTest(60, terminal_testing::kSampleDayAfternoon) {}
  // Message boxes and dialogs that open modally are read and answered OK; the watch stays through
  // the close, where a question must not hang the test either.
  platform::ModalWatch modals{platform::ModalWatch::Ending::Ok};

  // 条件选股 as a menu click sends it, over a stock's chart, with 创新高 chosen in the formula
  // chooser; waits for the report to show the stocks that make a new high.
  void SelectNewHighs(std::set<std::string>* expected, int* considered) {
    CStockInfo* first = GetMarketList(0x1101) ? GetMarketList(0x1101)->GetStock(0) : nullptr;
    ASSERT_NE(terminal::OpenStockKLinePage(first), nullptr);
    Settle();
    EXPECT_TRUE(Offered(ID_SELECT_CONDITION)) << "条件选股 is grayed on the chart page";
    app->m_pMainWnd->PostMessage(WM_COMMAND, ID_SELECT_CONDITION, 0);
    Settle();
    HWND chooser = ::FindWindow(nullptr, "条件选股");
    ASSERT_TRUE(chooser && ::IsWindowVisible(chooser)) << "no formula chooser";
    Shot("formula-chooser");
    ASSERT_TRUE(ChooseFormula(chooser, "CXG ")) << "创新高 is not offered";
    // The job runs on its workers; the report shows the sector once it has ended.
    *expected = NewHighs(considered);
    ASSERT_FALSE(expected->empty()) << "the sample should make a few new highs (of " << *considered << ")";
    EXPECT_TRUE(WaitFor([&] { return GetCalcState() == CALC_IDLE && ShownCodes() == *expected; }, 20000));
    ASSERT_EQ(ShownCodes(), *expected) << folder.Read("Setting/runlog.dat");
  }

  // The terminal started and the selection shown; its report's grid.
  void StartWithTheSelection(std::set<std::string>* expected, CQvGridTable** grid) {
    ASSERT_TRUE(Start());
    int considered = 0;
    ASSERT_NO_FATAL_FAILURE(SelectNewHighs(expected, &considered));
    *grid = terminal_testing::ReportGrid(terminal_testing::ActivePage());
    ASSERT_NE(*grid, nullptr);
  }

  // The codes the selection's sector file keeps.
  static std::set<std::string> SectorCodes() {
    CPtrArray members;
    GetPublicData()->LoadBlockFile(&members, kSelectionSectorName, FALSE, nullptr, nullptr, nullptr);
    std::set<std::string> kept;
    for (INT_PTR i = 0; i < members.GetSize(); ++i)
      kept.emplace(static_cast<CStockInfo*>(members[i])->m_code.szCode, 6);
    return kept;
  }
};

TEST_F(TerminalSelectionTest, AConditionChosenFromTheMenuShowsTheStocksItSelectsInTheReport) {
  ASSERT_TRUE(Start());
  ASSERT_NE(terminal_testing::ActivePage(), nullptr);

  // The chooser lists the condition formulas; the report shows what the condition selected.
  int considered = 0;
  std::set<std::string> expected;
  ASSERT_NO_FATAL_FAILURE(SelectNewHighs(&expected, &considered));
  EXPECT_TRUE(modals.met.empty()) << modals.met.front().text;
  EXPECT_EQ(GetCalcStockCount(), considered);  // every A share of both markets
  // The selection is the user's sector now, kept in its file.
  CPtrArray members;
  EXPECT_EQ(GetPublicData()->LoadBlockFile(&members, kSelectionSectorName, FALSE, nullptr, nullptr, nullptr),
            (int)expected.size());

  // The result table exported as a user does it: 导出文件 over the report, the Excel tab, a name
  // typed over the proposed one, 确定, and Yes to the question. The file holds the report as it
  // shows: its header, then one line per hit, every cell as the grid shows it, tab after tab.
  {
    CQvGridTable* grid = terminal_testing::ReportGrid(terminal_testing::ActivePage());
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(Offered(ID_EXPORT_FILE)) << "导出文件 is grayed over the result";
    std::vector<std::string> seen;
    modals.step = [script = terminal_testing::ExportDialogScript(1, "hits", &seen)](
                      HWND modal, const std::string&, int) { return script(modal); };
    app->m_pMainWnd->PostMessage(WM_COMMAND, ID_EXPORT_FILE, 0);
    terminal_testing::Settle(app, clock);
    modals.step = nullptr;
    ASSERT_EQ(seen.size(), 2u) << (seen.empty() ? "" : seen.back());
    ASSERT_TRUE(folder.Exists("hits.xls")) << seen[1];
    const std::string written = folder.Read("hits.xls");
    std::vector<std::vector<std::string>> lines;
    for (size_t at = 0; at < written.size();) {
      const size_t end = written.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "a line without its end";
      std::vector<std::string> cells;
      for (size_t cell = at; cell < end;) {
        const size_t tab = written.find('\t', cell);
        ASSERT_TRUE(tab != std::string::npos && tab < end) << "a cell without its tab";
        cells.push_back(written.substr(cell, tab - cell));
        cell = tab + 1;
      }
      lines.push_back(cells);
      at = end + 2;
    }
    ASSERT_EQ((int)lines.size(), grid->GetRowCount());
    const std::vector<int> shown = grid->GetShownColumns();
    ASSERT_GT(shown.size(), 3u);
    int codeColumn = -1;
    for (int row = 0; row < grid->GetRowCount(); ++row) {
      ASSERT_EQ(lines[row].size(), shown.size()) << row;
      for (size_t k = 0; k < shown.size(); ++k) {
        EXPECT_EQ(lines[row][k], std::string((LPCSTR)grid->GetShownText(row, shown[k]))) << row << "," << shown[k];
        if (row == 1 && codeColumn < 0 && grid->GetRowStock(1) &&
            lines[1][k] == std::string(grid->GetRowStock(1)->m_code.szCode, 6))
          codeColumn = (int)k;
      }
    }
    // Prices as the report shows them: no colour sign in front of the last price.
    const int latest = grid->FindColumnById(10049);
    const auto at = std::find(shown.begin(), shown.end(), latest);
    ASSERT_NE(at, shown.end());
    for (size_t row = 1; row < lines.size(); ++row) {
      const std::string& price = lines[row][at - shown.begin()];
      EXPECT_TRUE(!price.empty() && std::isdigit((unsigned char)price[0])) << price;
    }
    ASSERT_GE(codeColumn, 0) << "no column of codes";
    std::set<std::string> exported;
    for (size_t row = 1; row < lines.size(); ++row) exported.insert(lines[row][codeColumn]);
    EXPECT_EQ(exported, expected);
    EXPECT_EQ(lines.size() - 1, expected.size());
  }

  // The chart of a selected stock marks the day the condition held (its last bar, a new high) with
  // a selection hint naming the conditions; a stock left out carries none.
  auto hinted = [&](CStockInfo* stock, std::vector<int>& dates) {
    dates.clear();
    if (terminal::OpenStockKLinePage(stock) == nullptr) return false;
    Settle();
    CCutTechAnalysis* chart = terminal_testing::KLine(terminal_testing::ActivePage());
    if (chart == nullptr) return false;
    EXPECT_TRUE(IsSameCode(&chart->GetStock()->m_code, &stock->m_code)) << chart->GetStock()->m_code.szCode;
    for (int i = 0; i < chart->GetShownCount(); ++i)
      if (chart->GetBars()[i].v[8] & BAR_MARK_STOCK_INFO) dates.push_back(chart->GetBars()[i].v[0]);
    return true;
  };
  CStockInfo* chosen = nullptr;
  for (WORD market : {0x1101, 0x1201})
    if (!chosen) chosen = FindStock(expected.begin()->c_str(), market, FIND_CODE | FIND_NO_DEFAULT, FALSE);
  ASSERT_NE(chosen, nullptr);
  const SHORT one = 1;
  std::vector<KLineRecord> days;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&chosen->m_code, 16, NAME_NORMAL, CString(), &one), days));
  std::vector<int> dates;
  ASSERT_TRUE(hinted(chosen, dates));
  EXPECT_EQ(dates, std::vector<int>{(int)days.back().nTime});
  CCutTechAnalysis* chart = terminal_testing::KLine(terminal_testing::ActivePage());
  CString text, want;
  const int day = (int)days.back().nTime;
  want.Format("%04d年%02d月%02d日 %s", day / 10000, day / 100 % 100, day % 100, (LPCSTR)GetCalcDescription());
  EXPECT_EQ(chart->GetSelectionHintText(chart->GetShownCount() - 1), want);
  EXPECT_NE(GetCalcDescription().Find("CXG"), -1) << (LPCSTR)GetCalcDescription();
  CStockList* shanghai = GetMarketList(0x1100);
  CStockInfo* left = nullptr;
  for (int i = 0; shanghai && i < shanghai->GetCount() && !left; ++i)
    if (CStockInfo* s = shanghai->GetStock(i); s && s->m_code.wMarketType == 0x1101 && !expected.count(std::string(s->m_code.szCode, 6)))
      left = s;
  ASSERT_NE(left, nullptr);
  ASSERT_TRUE(hinted(left, dates));
  EXPECT_TRUE(dates.empty());
}

// 从板块中删除 on a row of the selection result, as a user does it (the row chosen, a right click, the
// entry): the stock leaves the report and the sector's file, and the other hits stay in both.
TEST_F(TerminalSelectionTest, ARowDeletedFromTheSelectionResultLeavesTheSector) {
  modals.menuStep = [this](HWND tracking) {
    Shot("selection-row-menu");
    terminal_testing::ChooseInTrackedMenu(tracking);
  };
  std::set<std::string> expected;
  CQvGridTable* grid = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithTheSelection(&expected, &grid));
  const int row = grid->GetRowCount() > 2 ? 2 : 1;
  CStockInfo* gone = grid->GetRowStock(row);
  ASSERT_NE(gone, nullptr);
  CRect cell;
  ASSERT_TRUE(grid->GetCellRect(row, grid->GetFixedColumnCount(), cell));
  platform::desktop::ClickClient(grid->m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y);
  Settle();
  terminal_testing::g_chooseInMenu = "从板块中删除";
  terminal_testing::g_menuSeen.clear();
  platform::desktop::ClickClient(grid->m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y,
                                 platform::desktop::Button::Right);
  Settle();
  std::string seen = "|";
  for (const std::string& entry : terminal_testing::g_menuSeen) seen += entry + "|";
  EXPECT_NE(seen.find("|从板块中删除|"), std::string::npos) << "not offered: " << seen;
  expected.erase(std::string(gone->m_code.szCode, 6));
  EXPECT_TRUE(WaitFor([&] { return ShownCodes() == expected; }));
  EXPECT_EQ(ShownCodes(), expected);
  EXPECT_EQ(SectorCodes(), expected);
  EXPECT_TRUE(modals.met.empty()) << modals.met.front().text;
  Shot("selection-row-deleted");
}

// The selection result's stocks go to a text file and come back from one, through the entries of
// the row menu: each exported line names a shown stock ("market code name"), and a file naming two
// more stocks adds them to the sector.
TEST_F(TerminalSelectionTest, TheSelectionResultExportsItsStocksAndTakesMoreFromATextFile) {
  std::string file;
  modals.step = [&](HWND dialog, const std::string&, int visit) {
    HWND name = ::GetDlgItem(dialog, kFileDlgName);
    if (visit != 0 || name == nullptr) return false;
    ::SetWindowText(name, file.c_str());
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    return true;
  };
  modals.menuStep = terminal_testing::ChooseInTrackedMenu;
  std::set<std::string> expected;
  CQvGridTable* grid = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithTheSelection(&expected, &grid));
  CRect cell;
  ASSERT_TRUE(grid->GetCellRect(1, grid->GetFixedColumnCount(), cell));
  auto choose = [&](const char* entry, UINT id) {
    terminal_testing::g_chooseInMenu = entry;
    terminal_testing::g_chooseIdInMenu = id;
    terminal_testing::g_menuSeen.clear();
    platform::desktop::ClickClient(grid->m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y,
                                   platform::desktop::Button::Right);
    Settle();
  };

  // The export entry is titled with the page's title.
  file = folder.Windows("picked.txt");
  choose("", ID_EXPORT_SECTOR_TEXT);
  std::set<std::string> exported;
  std::string text = folder.Read("picked.txt");
  ASSERT_FALSE(text.empty()) << "nothing exported";
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without its end";
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    char code[16] = {};
    int market = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %15s", &market, code), 2) << line;
    EXPECT_TRUE(market == 0x1101 || market == 0x1201) << line;
    exported.insert(code);
  }
  EXPECT_EQ(exported, expected);

  // Two stocks the condition did not pick, in a file as the export writes it.
  std::vector<CStockInfo*> more;
  CStockList* list = GetMarketList(0x1100);
  for (int i = 0; list && i < list->GetCount() && more.size() < 2; ++i) {
    CStockInfo* stock = list->GetStock(i);
    if (stock && stock->m_code.wMarketType == 0x1101 && !expected.count(std::string(stock->m_code.szCode, 6)))
      more.push_back(stock);
  }
  ASSERT_EQ(more.size(), 2u);
  std::string lines;
  for (CStockInfo* stock : more)
    lines += std::to_string(stock->m_code.wMarketType) + " " + std::string(stock->m_code.szCode, 6) + " x\r\n";
  lines += "bad line\r\n";
  folder.Write("more.txt", lines);
  file = folder.Windows("more.txt");
  choose("从文件导入...", 0);
  for (CStockInfo* stock : more) expected.emplace(stock->m_code.szCode, 6);
  EXPECT_EQ(SectorCodes(), expected);
  // The page shows them at once.
  EXPECT_TRUE(WaitFor([&] { return ShownCodes() == expected; }));
  EXPECT_TRUE(modals.Unexpected().empty()) << modals.Unexpected().front();
}

// 指标排列报表 from the tool bar over a chart: the indicator chosen in the chooser ranks the range's
// stocks by its last output (MA's MA4, the 60-day mean close) at their last day, highest first. A
// price cell shows its value cut to the cent and the report orders by what it shows, so two means
// within the same cent (31.4968 and 31.4992) tie and may come in either order: each row's cell is
// checked against the mean worked out by a plain loop over the stock's day file, cut to the cent.
TEST_F(TerminalSelectionTest, TheIndicatorChosenForTheRankingOrdersTheStocksByItsValue) {
  ASSERT_TRUE(Start());
  CStockInfo* first = GetMarketList(0x1101) ? GetMarketList(0x1101)->GetStock(0) : nullptr;
  ASSERT_NE(terminal::OpenStockKLinePage(first), nullptr);
  Settle();
  app->m_pMainWnd->PostMessage(WM_COMMAND, ID_REPORT_INDICATOR_RANK, 0);
  Settle();
  auto* ranking = dynamic_cast<CGridTechSortResult*>(terminal_testing::ReportGrid(terminal_testing::ActivePage()));
  ASSERT_NE(ranking, nullptr) << "no ranking page";
  // With nothing to rank yet the report asks for its indicator at once; the title bar's 更改指标
  // brings that chooser forward rather than opening a second one.
  HWND chooser = ::FindWindow(nullptr, "请选择技术指标");
  ASSERT_TRUE(chooser && ::IsWindowVisible(chooser)) << "the ranking opened without asking for an indicator";
  ranking->ChooseIndicator(10228);
  Settle();
  EXPECT_EQ(::FindWindow(nullptr, "请选择技术指标"), chooser);
  EXPECT_EQ(::FindWindowEx(nullptr, chooser, nullptr, "请选择技术指标"), nullptr) << "a second chooser";
  Shot("indicator-chooser");
  ASSERT_TRUE(ChooseFormula(chooser, "MA ")) << "MA is not offered";

  // The 60-day mean close of each stock of the range at the ranking's end day (its last day on or
  // before the end date), in whole cents: prices are whole units of the stock's price unit.
  auto centsOfMean60 = [&](CStockInfo* stock, long long* cents) {
    const SHORT one = 1;
    std::vector<KLineRecord> days;
    if (!ReadKLineFile(GetLocalDataFileName(&stock->m_code, 16, NAME_NORMAL, CString(), &one), days)) return false;
    while (!days.empty() && days.back().nTime > ranking->GetTask()->endDate) days.pop_back();
    if (days.size() < 60) return false;
    long long sum = 0;
    for (size_t k = days.size() - 60; k < days.size(); ++k) sum += days[k].nClose;
    *cents = sum * 100 / (60LL * std::max(1, GetPriceUnitOfCode(&stock->m_code)));
    return true;
  };
  auto ranked = [&] {
    std::vector<CStockInfo*> stocks;
    for (int row = 1; row < ranking->GetRowCount(); ++row)
      if (CStockInfo* stock = ranking->GetRowStock(row)) stocks.push_back(stock);
    return stocks;
  };
  ASSERT_TRUE(WaitFor([&] { return GetCalcState() == CALC_IDLE && !ranking->IsRunning() && !ranked().empty(); }, 20000))
      << folder.Read("Setting/runlog.dat");
  Settle();
  // Its title bar, filled by the run, has buttons that act: 市场 and 更改指标 open their choosers, 日期 the date-range
  // dialog (grayed only while no such dialog is bound).
  CSuperTitle* title = terminal_testing::TitleBarOf(ranking);
  ASSERT_TRUE(title && ::IsWindow(title->m_hWnd));
  for (const auto& [button, enabled] : {std::pair{10220, true}, {10222, true}, {10228, true}}) {
    CWnd* item = title->GetDlgItem(button);
    ASSERT_NE(item, nullptr) << button;
    EXPECT_EQ(item->IsWindowEnabled() != FALSE, enabled) << button;
  }
  const int column = ranking->ColumnIdOfCaption("MA.MA4");
  ASSERT_NE(column, -1);
  // Highest first: the stocks with a value lead, each showing its plain-loop mean to the cent.
  std::vector<long long> expected, shown;
  bool valueless = false;
  for (CStockInfo* stock : ranked()) {
    long long cents = 0;
    const bool has = centsOfMean60(stock, &cents);
    EXPECT_FALSE(has && valueless) << std::string(stock->m_code.szCode, 6) << " ranks below a stock without a mean";
    valueless = valueless || !has;
    if (!has) continue;
    expected.push_back(cents);
    shown.push_back(std::llround(ranking->GetSortValue(ranking->FindResults(stock), column) * 100));
  }
  ASSERT_GT(expected.size(), 10u);
  EXPECT_GT(ranking->GetTask()->endDate, 20241201);
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end(), std::greater<long long>()));
  EXPECT_TRUE(modals.met.empty()) << modals.met.front().text;
}

}  // namespace
