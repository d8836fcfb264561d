// The right panel's grid panes in the running terminal, chosen from the panel's menu beside a
// K-line page: the finance table, the related values and the bid/ask snapshots show the sample
// stock's own numbers, offline from the terminal's store and online from the quote station, whose
// pushes add snapshot rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/DlgToolBars.h"
#include "charts/trend/CutStockTrend.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "localdata/HisDataBaseFile.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "market/CurrentFinance.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "pageframe/FrameUtilities.h"
#include "pages/ViewRight.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "chartbase/RequestBatch.h"
#include "formulastore/KeyboardWizard.h"
#include "market/ExRights.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"
#include "rightgrids/GridBlockReport.h"
#include "rightgrids/GridBuySellOrder.h"
#include "rightgrids/GridFinance.h"
#include "rightgrids/QvGraphicFinanceView.h"
#include "rightgrids/GridMassData.h"
#include "resources/Resource.h"
#include "tools/MassDataDlg.h"
#include "rightgrids/GridHisBuySellOrder.h"
#include "rightgrids/GridMajorIndexDetail.h"
#include "rightgrids/GridIntensityReport.h"
#include "rightgrids/GridPhaseReport.h"
#include "settings/DlgSelDatetime.h"
#include "win32/PickerControls.h"
#include "jobs/calc/FormulaCalc.h"
#include "localdata/LargeOrderFile.h"
#include "testing/PixelCounts.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"

namespace {

namespace qs = quoteserver_testing;

std::string Signed(int value, int base, int unit, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%c%.*f", value > base ? '+' : value < base ? '-' : ' ', decimals,
                (double)value / unit);
  return text;
}

std::vector<std::string> Lines(const CString& cell) {
  std::vector<std::string> out;
  const std::string text(cell);
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    out.push_back(text.substr(start, end - start));
  out.push_back(text.substr(start));
  return out;
}

class RightGridsTerminalTest : public terminal_testing::TerminalTest {
 protected:
  RightGridsTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayTrading) {}
  qs::QuoteServerProcess station;

  void TearDown() override {
    TerminalTest::TearDown();
    station.Stop();
  }
  // The terminal logged in at the quote station.
  void StartOnline() {
    ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
    Start();
    ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); }, 20000)) << "never logged in";
  }
  static CViewRight* RightView() {
    auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
    void* bar = nullptr;
    if (!main || !main->GetBarTable().Lookup(BAR_ID_RIGHT, bar) || !bar) return nullptr;
    auto* right = static_cast<CDlgToolBarRight*>(bar);
    return right->IsWindowVisible() ? DYNAMIC_DOWNCAST(CViewRight, right->GetView()) : nullptr;
  }
  // Chooses the right panel's menu entry; the container it shows, or null.
  CDefRightBase* ChoosePane(CViewRight* view, int command) {
    view->SendMessage(WM_COMMAND, command, 0);
    Settle();
    auto* pane = DYNAMIC_DOWNCAST(CDefRightBase, view->FindPane(command));
    return pane && pane->IsWindowVisible() ? pane : nullptr;
  }
  static CString Value(CQvGridTable* grid, int row) { return grid->GetItemText(grid->GetFixedRowCount() + row, 1); }
  // Pixels of the grid's first visible data row other than the row's background colour (its
  // painted text), read from the screen.
  static int TextPixelsOfTopRow(CQvGridCtrl* grid) {
    if (!grid->IsWindowVisible()) return 0;
    CRect cell;
    const CQvCellId top = grid->GetTopLeftNonFixedCell();
    if (!grid->GetCellRect(top.row, top.col, cell)) return 0;
    CRect row;
    grid->GetClientRect(&row);
    row.top = cell.top, row.bottom = cell.bottom;
    grid->ClientToScreen(&row);
    const platform::ColourCounts counts = platform::CountColours(platform::desktop::Screen(), row);
    return (int)(counts.pixels - counts.mostCommon);
  }
  // The sample's sectors (every ".blk" named in "block.def") with their members, read here byte by byte.
  static std::vector<std::pair<CString, std::vector<CodeInfo>>> SectorMembers() {
    std::vector<std::pair<CString, std::vector<CodeInfo>>> out;
    CStringArray names;
    ReadIniNames(nullptr, names, GetSpecialPath(SF_BLOCK) + "block.def", "");
    for (INT_PTR g = 0; g < names.GetSize(); ++g) {
      CStringArray keys;
      ReadIniNames(names[g], keys, GetSpecialPath(SF_BLOCK) + "block.def", "");
      for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
        std::vector<BYTE> bytes;
        EXPECT_TRUE(ReadWholeFile(GetSpecialPath(SF_BLOCK) + keys[k] + ".blk", bytes)) << (LPCSTR)keys[k];
        std::vector<CodeInfo> members;
        for (size_t at = 4; at + 8 <= bytes.size(); at += 8) {
          CodeInfo code;
          memcpy(&code, bytes.data() + at, 8);
          members.push_back(code);
        }
        out.emplace_back(keys[k], std::move(members));
      }
    }
    return out;
  }
  static std::vector<KLineRecord> DayBars(const CodeInfo& code) {
    SHORT one = 1;
    std::vector<KLineRecord> bars;
    ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), bars);
    return bars;
  }
  static std::vector<TickItem> DayTicks(const CodeInfo& code) {
    CHisDataBaseFile file(GetLocalDataFileName(&code, DATA_TICKS, NAME_NORMAL, "", nullptr), HISDB_TICK);
    CDataBuffer day;
    std::vector<TickItem> ticks;
    if (file.LoadIndex(TRUE) && file.ReadDay(&day, nullptr, -1, -1, 0, 99991231)) {
      ticks.resize((size_t)day.Length / sizeof(TickItem));
      memcpy(ticks.data(), day.Data, ticks.size() * sizeof(TickItem));
    }
    return ticks;
  }
  // A key with a modifier held, pressed on the active page's view as a user does.
  void PressChord(UINT modifier, UINT key) {
    CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
    ASSERT_NE(view, nullptr);
    view->SetFocus();
    platform::desktop::KeyDown(modifier);
    platform::desktop::PressKey(key);
    platform::desktop::KeyUp(modifier);
    Settle();
  }
  // The store's items of the code (160 bytes each), the last of each year in order, against the
  // chart's 主营收入 (item 22) and the page's caption.
  static void ExpectYearlyRevenue(CQvGraphicFinanceView* view, const CodeInfo& code) {
    std::vector<std::pair<int, float>> yearly;  // date, value of item 22
    CFile file;
    const CString path = GetLocalDataFileName(&code, DATA_FINANCE, NAME_NORMAL, CString(), nullptr);
    ASSERT_TRUE(file.Open(path, CFile::modeRead | CFile::typeBinary)) << (LPCSTR)path;
    BYTE item[160];
    int runYear = 0;
    while (file.Read(item, sizeof item) == sizeof item) {
      int date;
      float value;
      memcpy(&date, item, 4);
      memcpy(&value, item + 4 + 4 * 21, 4);
      if (!yearly.empty() && date / 10000 <= runYear) {
        yearly.back() = {date, value};
      } else {
        yearly.push_back({date, value});
        runYear = date / 10000;
      }
    }
    file.Close();
    ASSERT_GT(yearly.size(), 1u) << "the sample's reports of several years make one bar";
    ASSERT_EQ(view->GetItemCount(), (int)yearly.size());
    CQvGraphicFinanceFigure* revenue = view->GetFigure(1);
    ASSERT_NE(revenue, nullptr);
    ASSERT_EQ(revenue->GetItemCount(), (int)yearly.size());
    for (size_t i = 0; i < yearly.size(); ++i) {
      EXPECT_EQ(revenue->GetItem((int)i)->date, yearly[i].first);
      EXPECT_DOUBLE_EQ(revenue->GetItem((int)i)->value, yearly[i].second);
    }
    EXPECT_NE(view->GetCaptionText().Find(CString(code.szCode, (int)strnlen(code.szCode, sizeof code.szCode))), -1)
        << (LPCSTR)view->GetCaptionText();
  }
  // 涨幅 and 权涨幅 of a sector against the plain loops' values: signed and cut to two decimals; a
  // value that cuts to nothing reads "-", the zero of these columns.
  static void ExpectRises(CGridBlockReport* report, const StockResultMap* cells, const CString& key, double rise,
                          double weightedRise) {
    for (const auto& [id, value] : {std::make_pair(BLOCK_COL_RISE, rise), std::make_pair(BLOCK_COL_WEIGHTED_RISE, weightedRise)}) {
      const CString text = report->GetCellText(cells, id);
      if (std::trunc(value * 100) == 0) {
        EXPECT_EQ(text, CString("-")) << (LPCSTR)key << " " << id;
      } else {
        EXPECT_NEAR(atof(text), value, 0.0101) << (LPCSTR)key << " " << id;
        EXPECT_EQ(text[0], value > 0 ? '+' : '-') << (LPCSTR)key << " " << (LPCSTR)text;
      }
    }
  }
  // The grid's rows are the large trades of the stock's market that the station keeps with lower <=
  // hands < upper, read here from the day's large-order file: their volumes, one row each.
  void ExpectClassTrades(CGridMassData* grid, CStockInfo* stock, int lower, int upper) {
    std::vector<BYTE> file;
    ASSERT_TRUE(ReadWholeFile(CLargeOrderFile::GetOtherFileName(stock->m_code.wMarketType, DATA_LARGE_ORDERS), file));
    std::vector<std::string> expected;
    for (size_t at = 16; at + 24 <= file.size(); at += 24) {
      int hands;
      memcpy(&hands, file.data() + at + 16, 4);
      if (hands >= lower && hands < upper) expected.push_back(std::to_string(hands));
    }
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(WaitFor([&] { return grid->GetRowCount() - grid->GetFixedRowCount() == (int)expected.size(); }))
        << "rows: " << grid->GetRowCount() - grid->GetFixedRowCount() << " of " << expected.size();
    std::vector<std::string> shown;
    const int volume = grid->FindColumnById(10052);
    for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r) {
      const std::string text(grid->GetItemText(r, volume));
      ASSERT_FALSE(text.empty());
      shown.push_back(text.substr(1));
    }
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
  }
  CStockInfo* OpenKLine() {
    const CodeInfo code = SampleStockCode(0x1100, 3);
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    if (!stock || !terminal::OpenStockKLinePage(stock)) return nullptr;
    Settle();
    return stock;
  }
};

TEST_F(RightGridsTerminalTest, OfflineTheGridPanesShowTheStocksOwnNumbers) {
  Start();
  CStockInfo* stock = OpenKLine();
  ASSERT_NE(stock, nullptr);
  CViewRight* view = RightView();
  ASSERT_NE(view, nullptr);
  const int unit = GetPriceUnitOfCode(&stock->m_code), decimals = GetDisplayDecimals(&stock->m_code);

  // ---- 财务数据: tradable shares (stored in 万) in 亿 when above 10,000, cut to two decimals.
  CDefRightBase* finance = ChoosePane(view, 40030);
  ASSERT_NE(finance, nullptr);
  CQvGridTable* grid = finance->GetGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetRowCount() - grid->GetFixedRowCount(), 37);
  const CurrentFinance* record = FindFinanceRecord(&stock->m_code);
  ASSERT_NE(record, nullptr);
  const double tradable = record->f[11157 - 11149];
  ASSERT_GT(tradable, 10000);
  const double yi = std::floor(tradable / 10000 * 100) / 100;
  EXPECT_NEAR(atof(Value(grid, 1)), yi, 1e-9) << (LPCSTR)Value(grid, 1);
  EXPECT_NE(Value(grid, 1).Find("亿"), -1);
  // The container stays inside the view and leaves the tab strip below it uncovered.
  CRect box, client;
  finance->GetWindowRect(&box);
  view->ScreenToClient(&box);
  view->GetClientRect(&client);
  EXPECT_GE(box.left, client.left);
  EXPECT_LE(box.right, client.right);
  if (CWnd* tabs = view->GetTabWindow(); tabs && tabs->IsWindowVisible()) {
    CRect strip;
    tabs->GetWindowRect(&strip);
    view->ScreenToClient(&strip);
    EXPECT_LE(box.bottom, strip.top);
  } else {
    EXPECT_LE(box.bottom, client.bottom);
  }
  Shot("finance");

  // ---- 相关数值: the 10-day average close and the one-year high, against the latest price.
  CDefRightBase* values = ChoosePane(view, 40034);
  ASSERT_NE(values, nullptr);
  grid = values->GetGrid();
  ASSERT_TRUE(WaitFor([&] { return Value(grid, 11).GetLength() > 1; })) << "no day statistics";
  const std::vector<KLineRecord> bars = DayBars(stock->m_code);
  ASSERT_GE(bars.size(), 10u);
  long long sum = 0;
  for (size_t k = bars.size() - 10; k < bars.size(); ++k) sum += bars[k].nClose;
  const int latest = bars.back().nClose;
  EXPECT_EQ(std::string(Value(grid, 11)), Signed((int)(sum / 10), latest, unit, decimals));
  int yearHigh = 0;
  for (const KLineRecord& bar : bars)
    if (bar.nTime > bars.back().nTime - 10000) yearHigh = std::max(yearHigh, bar.nHigh);
  EXPECT_EQ(std::string(Value(grid, 16)), Signed(yearHigh, latest, unit, decimals));
  // Limit prices: ten percent either side of the close before the last day, on the cent.
  ASSERT_TRUE(WaitFor([&] { return Value(grid, 0).GetLength() > 1; }));
  const int before = bars[bars.size() - 2].nClose;
  EXPECT_EQ(std::string(Value(grid, 0)),
            Signed((int)std::lround(before * 1.1 / 10) * 10, stock->m_nPrevClose, unit, decimals));
  Shot("values");

  // ---- 盘: the day's snapshots, the newest at the bottom with the last tick's time and price.
  CDefRightBase* orders = ChoosePane(view, 40031);
  ASSERT_NE(orders, nullptr);
  grid = orders->GetGrid();
  ASSERT_TRUE(WaitFor([&] { return grid->GetRowCount() > 0; })) << "no snapshots";
  const std::vector<TickItem> ticks = DayTicks(stock->m_code);
  ASSERT_FALSE(ticks.empty());
  const auto last = Lines(grid->GetItemText(grid->GetRowCount() - 1, 0));
  ASSERT_EQ(last.size(), 4u);
  // Shanghai trades 09:30-11:30 (121 minute points) and 13:01-15:00.
  const int minute = ticks.back().nMinute, clockMinute = minute < 121 ? 9 * 60 + 30 + minute : 13 * 60 + 1 + (minute - 121);
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d", clockMinute / 60, clockMinute % 60);
  EXPECT_EQ(last[0], time);
  EXPECT_EQ(last[1], Signed(ticks.back().nPrice, stock->m_nPrevClose, unit, decimals));
  Shot("bid-ask");
}

// 财务图示 from the K-line page's commands: the finance chart page of the stock, one bar a year.
// 财务图示 (Ctrl+F5 on a stock's K-line page): the stock's finance items year by year; the K-line page
// does not take the key for its F5 (the intraday chart).
TEST_F(RightGridsTerminalTest, TheFinanceChartPageShowsTheStocksYearlyItems) {
  Start();
  CStockInfo* stock = OpenKLine();
  ASSERT_NE(stock, nullptr);
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(PressChord(VK_CONTROL, VK_F5));
  CTerminalPageFrame* chart = terminal_testing::ActivePage();
  ASSERT_NE(chart, nullptr);
  auto* view = DYNAMIC_DOWNCAST(CQvGraphicFinanceView, chart->GetCutPageView());
  ASSERT_NE(view, nullptr) << "no finance chart page";
  ASSERT_TRUE(WaitFor([&] { return view->GetItemCount() > 0; })) << "no finance items";
  ASSERT_NO_FATAL_FAILURE(ExpectYearlyRevenue(view, stock->m_code));
  Shot("finance-chart");
}

// 财务图示 left open comes back at the next start on the stock it showed, with that stock's items:
// offline from the local store, and online from the quote station.
TEST_F(RightGridsTerminalTest, TheRestoredFinanceChartShowsItsStockAgain) {
  Start();
  CStockInfo* stock = OpenKLine();
  ASSERT_NE(stock, nullptr);
  const CodeInfo code = stock->m_code;  // the stock records go with the session
  ASSERT_NO_FATAL_FAILURE(PressChord(VK_CONTROL, VK_F5));
  auto financeView = [] {
    CTerminalPageFrame* page = terminal_testing::ActivePage();
    return page ? DYNAMIC_DOWNCAST(CQvGraphicFinanceView, page->GetCutPageView()) : nullptr;
  };
  ASSERT_NE(financeView(), nullptr) << "no finance chart page";
  ASSERT_TRUE(WaitFor([&] { return financeView()->GetItemCount() > 0; })) << "no finance items";
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "offline");
    ASSERT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
    if (online) {
      ASSERT_NO_FATAL_FAILURE(StartOnline());
    } else {
      ASSERT_TRUE(Start());
    }
    ASSERT_NE(financeView(), nullptr) << "the finance chart is not the page in front";
    ASSERT_NE(financeView()->GetShownStock(), nullptr);
    EXPECT_EQ(memcmp(&financeView()->GetShownStock()->m_code, &code, sizeof code), 0)
        << financeView()->GetShownStock()->GetCode();
    ASSERT_TRUE(WaitFor([&] { return financeView()->GetItemCount() > 0; })) << "no finance items";
    ASSERT_NO_FATAL_FAILURE(ExpectYearlyRevenue(financeView(), code));
    Shot(online ? "restored-online" : "restored-offline");
  }
}

TEST_F(RightGridsTerminalTest, OnlineSnapshotsComeFromTheStationAndPushesAddRows) {
  ASSERT_NO_FATAL_FAILURE(StartOnline());
  CStockInfo* stock = OpenKLine();
  ASSERT_NE(stock, nullptr);
  CViewRight* view = RightView();
  ASSERT_NE(view, nullptr);
  CDefRightBase* orders = ChoosePane(view, 40031);
  ASSERT_NE(orders, nullptr);
  CQvGridTable* grid = orders->GetGrid();
  ASSERT_TRUE(WaitFor([&] { return grid->GetRowCount() > 0; })) << "no snapshots from the station";
  const int rows = grid->GetRowCount();
  bool grew = false;
  for (int push = 0; push < 8 && !grew; ++push) {
    ASSERT_TRUE(station.Push());
    grew = WaitFor([&] { return grid->GetRowCount() > rows; }, 3000);
  }
  EXPECT_TRUE(grew) << "no pushed snapshot row";
  // The pushed row shows the station's latest price.
  const auto last = Lines(grid->GetItemText(grid->GetRowCount() - 1, 0));
  ASSERT_EQ(last.size(), 4u);
  const int price = qs::StationPrice(terminal_testing::StationTree(), stock->m_code);
  EXPECT_EQ(last[1], Signed(price, stock->m_nPrevClose, GetPriceUnitOfCode(&stock->m_code),
                            GetDisplayDecimals(&stock->m_code)));
  Settle();
  Shot("bid-ask-online");
}

// 热门板块分析 from the page's menu: the analysis page lists the sample's sectors by their index
// records, and the quote snapshot of every member stock comes from the station and is logged.
TEST_F(RightGridsTerminalTest, TheSectorReportListsTheSectorsAndTakesTheStationsQuotes) {
  ASSERT_NO_FATAL_FAILURE(StartOnline());
  ASSERT_NE(OpenKLine(), nullptr);
  terminal_testing::ActivePage()->SendMessage(WM_COMMAND, ID_REPORT_HOT_SECTORS, 0);
  Settle();
  auto* report = DYNAMIC_DOWNCAST(CGridBlockReport, terminal_testing::PageGridWindow(terminal_testing::ActivePage()));
  ASSERT_NE(report, nullptr) << "no sector report page";
  ASSERT_TRUE(WaitFor([&] { return !GetBlockReportModule().quotes.empty(); }, 20000)) << "no snapshot";
  std::set<std::string> sectors, members;
  const auto sectorMembers = SectorMembers();
  for (const auto& [key, codes] : sectorMembers) {
    CStockInfo* index = FindSectorIndex(key, 2);
    ASSERT_NE(index, nullptr) << (LPCSTR)key;
    sectors.insert((LPCSTR)index->GetName());
    for (const CodeInfo& code : codes) members.insert(std::string((const char*)&code, 8));
  }
  ASSERT_EQ(sectors.size(), 6u);
  std::set<std::string> rows;
  const int name = report->FindColumnById(10047);
  for (int r = report->GetFixedRowCount(); r < report->GetRowCount(); ++r) rows.insert((LPCSTR)report->GetItemText(r, name));
  EXPECT_EQ(rows, sectors);
  // Each member's quote is the station's latest price.
  const auto& quotes = GetBlockReportModule().quotes;
  EXPECT_EQ(quotes.size(), members.size());
  for (const std::string& member : members) {
    CodeInfo code;
    memcpy(&code, member.data(), 8);
    const CString text(code.szCode, (int)strnlen(code.szCode, 6));
    auto it = quotes.find(text);
    ASSERT_NE(it, quotes.end()) << (LPCSTR)text;
    EXPECT_EQ(it->second.latest, qs::StationPrice(terminal_testing::StationTree(), code)) << (LPCSTR)text;
  }
  std::vector<BYTE> log;
  ASSERT_TRUE(ReadWholeFile(GetSpecialPath(SF_SETTING) + "TextHq.dat", log));
  EXPECT_EQ((size_t)std::count(log.begin(), log.end(), '\n'), members.size());
  // The sector report job runs on the snapshot and fills every sector's row.
  ASSERT_TRUE(WaitFor([&] { return report->GetResultCount() == 6 && !report->IsRunning(); }, 20000))
      << "the job filled " << report->GetResultCount() << " rows";
  // Its values against plain loops over each sector's members: the mean change against the previous
  // close, the volume in hands and the member count.
  for (const auto& [key, codes] : sectorMembers) {
    double change = 0, volume = 0, weighted = 0, weights = 0;
    int counted = 0, listed = 0;
    for (const CodeInfo& code : codes) {
      const auto it = quotes.find(CString(code.szCode, (int)strnlen(code.szCode, 6)));
      if (it == quotes.end()) continue;
      ++listed;
      if (it->second.latest <= 0) continue;
      const CStockInfo* member = FindStockByCode(&code, FALSE);
      ASSERT_NE(member, nullptr);
      const double base = member->m_nPrevClose ? member->m_nPrevClose : 1;
      change += (it->second.latest - base) * 100.0 / base;
      // Weighed by the tradable shares (kept in 万 in the finance record, counted in hands).
      const CurrentFinance* finance = FindFinanceRecord(&code);
      double capital = finance ? finance->f[11157 - 11149] * 100.0 : 0;
      if (capital == 0) capital = 1;
      weighted += capital * (it->second.latest - base) * 100.0 / base;
      weights += capital;
      volume += (double)((unsigned)it->second.volume / 100u);
      ++counted;
    }
    ASSERT_GT(counted, 0) << (LPCSTR)key;
    CStockInfo* index = FindSectorIndex(key, 2);
    const StockResultMap* cells = report->FindResults(index);
    ASSERT_NE(cells, nullptr) << (LPCSTR)key;
    ExpectRises(report, cells, key, change / counted, weighted / weights);
    EXPECT_EQ(atoi(report->GetCellText(cells, BLOCK_COL_COUNT)), listed) << (LPCSTR)key;
    // The volume is shown scaled (万, 亿) with two decimals.
    ByteTwoTexts* cell = nullptr;
    ASSERT_TRUE(cells->Lookup(BLOCK_COL_VOLUME, cell) && cell);
    const double scale = cell->second == "亿" ? 1e8 : cell->second == "万" ? 1e4 : cell->second == "千" ? 1e3 : 1;
    EXPECT_NEAR(atof(cell->first) * scale, volume, 0.006 * scale) << (LPCSTR)key;
  }
  // The rows show them, and the results are kept in the report file (both follow the job's end
  // through the report's own messages).
  const int rise = report->FindColumnById(BLOCK_COL_RISE);
  ASSERT_GE(rise, 0);
  BlockReportState saved;
  EXPECT_TRUE(WaitFor([&] {
    for (int r = report->GetFixedRowCount(); r < report->GetRowCount(); ++r)
      if (report->GetItemText(r, rise).IsEmpty()) return false;
    return LoadBlockReportFile(nullptr, saved) != FALSE;
  }));
  for (int r = report->GetFixedRowCount(); r < report->GetRowCount(); ++r)
    EXPECT_FALSE(report->GetItemText(r, rise).IsEmpty()) << r;
  ASSERT_TRUE(LoadBlockReportFile(nullptr, saved));
  EXPECT_EQ(saved.rows.size(), 6u);
  Shot("sector-report");
}

// Offline, 热门板块分析 from the main menu works the sectors out over the local store: each sector's
// 涨幅 is the mean change of its members' last day bar against the bar before, and the title strip
// says the values come from the local data.
TEST_F(RightGridsTerminalTest, OfflineTheSectorReportWorksOutEachSectorFromTheLocalDayBars) {
  ASSERT_TRUE(Start());
  // Chosen from the main menu straight after the start, as a person would.
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_REPORT_HOT_SECTORS, 0);
  Settle();
  auto* report = DYNAMIC_DOWNCAST(CGridBlockReport, terminal_testing::PageGridWindow(terminal_testing::ActivePage()));
  ASSERT_NE(report, nullptr) << "no sector report page";
  ASSERT_TRUE(WaitFor([&] { return report->GetResultCount() == 6 && !report->IsRunning(); }, 20000))
      << "the job filled " << report->GetResultCount() << " rows";
  EXPECT_TRUE(report->IsLocalSnapshot());
  int sectors = 0;
  for (const auto& [key, codes] : SectorMembers()) {
    double change = 0, weighted = 0, weights = 0;
    int counted = 0;
    for (const CodeInfo& code : codes) {
      const std::vector<KLineRecord> bars = DayBars(code);
      if (bars.size() < 2 || bars.back().nClose <= 0 || bars[bars.size() - 2].nClose <= 0) continue;
      const double base = bars[bars.size() - 2].nClose;
      change += (bars.back().nClose - base) * 100.0 / base;
      // 权涨幅 weighs each change by the member's tradable shares (万 in the finance record, counted
      // in hands; none weighs 1).
      const CurrentFinance* finance = FindFinanceRecord(&code);
      double capital = finance ? finance->f[11157 - 11149] * 100.0 : 0;
      if (capital == 0) capital = 1;
      weighted += capital * (bars.back().nClose - base) * 100.0 / base;
      weights += capital;
      ++counted;
    }
    ASSERT_GT(counted, 0) << (LPCSTR)key;
    CStockInfo* index = FindSectorIndex(key, 2);
    ASSERT_NE(index, nullptr) << (LPCSTR)key;
    const StockResultMap* cells = report->FindResults(index);
    ASSERT_NE(cells, nullptr) << (LPCSTR)key;
    ExpectRises(report, cells, key, change / counted, weighted / weights);
    ++sectors;
  }
  EXPECT_EQ(sectors, 6);
  // Every row shows its value; the station's report file is not written from the local data.
  const int rise = report->FindColumnById(BLOCK_COL_RISE);
  ASSERT_GE(rise, 0);
  // (the rows are filled by the job's end, which follows its last row through the report's messages)
  EXPECT_TRUE(WaitFor([&] {
    for (int r = report->GetFixedRowCount(); r < report->GetRowCount(); ++r)
      if (report->GetItemText(r, rise).IsEmpty()) return false;
    return report->GetRowCount() - report->GetFixedRowCount() == 6;
  }));
  for (int r = report->GetFixedRowCount(); r < report->GetRowCount(); ++r)
    EXPECT_FALSE(report->GetItemText(r, rise).IsEmpty()) << r;
  BlockReportState saved;
  EXPECT_FALSE(LoadBlockReportFile(nullptr, saved));
  Shot("sector-report-offline");
}

// The snapshot goes to the page frame's sender at once. Through the grid's request batch it waited
// for the batch timer, and the grid's next row request (same page) replaced it unsent: on a loaded
// machine the report waited its 30 seconds and said the connection broke.
TEST_F(RightGridsTerminalTest, TheSectorSnapshotIsSentAtOnceNotReplacedByTheGridsNextRequest) {
  ASSERT_TRUE(Start());
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_REPORT_HOT_SECTORS, 0);
  Settle();
  auto* report = DYNAMIC_DOWNCAST(CGridBlockReport, terminal_testing::PageGridWindow(terminal_testing::ActivePage()));
  ASSERT_NE(report, nullptr) << "no sector report page";
  ASSERT_TRUE(WaitFor([&] { return report->GetResultCount() == 6 && !report->IsRunning(); }, 20000));
  Settle();
  ASSERT_EQ(GetPendingRequestBatch(), 0u);
  report->RequestQuoteSnapshot();
  EXPECT_EQ(GetPendingRequestBatch(), 0u) << "the snapshot waits in the page's batch";
  report->RequestNow(-1, -1, 1, 0);
  Settle();
}

// 单 in the right panel's strip: the large trades of the stock's market that the station keeps, those
// of 400 to 799 hands, one row each, read here from the day's large-order file.
TEST_F(RightGridsTerminalTest, TheLargeOrderPaneListsTheMarketsTradesOfTheClass) {
  ASSERT_NO_FATAL_FAILURE(StartOnline());
  CStockInfo* stock = OpenKLine();
  ASSERT_NE(stock, nullptr);
  CViewRight* view = RightView();
  ASSERT_NE(view, nullptr);
  auto* pane = DYNAMIC_DOWNCAST(CDefMassData, ChoosePane(view, 40033));
  ASSERT_NE(pane, nullptr) << "no large-order pane";
  auto* grid = DYNAMIC_DOWNCAST(CGridMassData, pane->GetGrid());
  ASSERT_NE(grid, nullptr);
  ExpectClassTrades(grid, stock, 400, 800);
  EXPECT_EQ(pane->GetStripText(), " >= 400手 < 800手的大单");
  Shot("large-orders");
}

// 大单... of the page view: one window with its own large-order grid, filled from the station, and a
// class applied in the window asks again.
TEST_F(RightGridsTerminalTest, TheLargeOrderWindowListsTheClassItIsGiven) {
  ASSERT_NO_FATAL_FAILURE(StartOnline());
  CStockInfo* stock = OpenKLine();
  ASSERT_NE(stock, nullptr);
  CQvChildFrame* frame = GetActivePageFrame();
  CView* view = frame ? frame->GetCutPageView() : nullptr;
  ASSERT_NE(view, nullptr);
  view->SendMessage(WM_COMMAND, ID_MASS_DATA_WINDOW, 0);
  Settle();
  auto* window = dynamic_cast<CDlgMassData*>(CWnd::FromHandlePermanent(::FindWindow(nullptr, "大单")));
  ASSERT_NE(window, nullptr) << "no large-order window";
  auto* grid = dynamic_cast<CGridMassData*>(window->GetGrid());
  ASSERT_NE(grid, nullptr);
  ExpectClassTrades(grid, stock, 400, 800);
  Shot("large-order-window");
  window->SetDlgItemText(IDC_MASS_LOWER, "5");
  window->SetDlgItemText(IDC_MASS_UPPER, "8");
  window->SendMessage(WM_COMMAND, IDC_MASS_DATA_APPLY, 0);
  ExpectClassTrades(grid, stock, 500, 800);
  // The command again brings up the same window.
  view->SendMessage(WM_COMMAND, ID_MASS_DATA_WINDOW, 0);
  Settle();
  EXPECT_EQ(CWnd::FromHandlePermanent(::FindWindow(nullptr, "大单")), window);
  window->SendMessage(WM_COMMAND, IDOK, 0);
  Settle();
  EXPECT_EQ(::FindWindow(nullptr, "大单"), nullptr);
}

// A stock's day bars up to the report's end bar (the job's rule: the first bar on or after the end
// date with `lowerBound`, else the last on or before it), and the first bar of the range.
struct ReportBars {
  std::vector<KLineRecord> bars;
  int start = 0, end = -1;
  double unit = 1;
};
ReportBars BarsOfReport(CStockInfo* stock, int startDate, int endDate, bool lowerBound) {
  ReportBars r;
  SHORT one = 1;
  ReadKLineFile(GetLocalDataFileName(&stock->m_code, PERIOD_DAY, NAME_NORMAL, "", &one), r.bars);
  r.unit = std::max(1, GetPriceUnitOfCode(&stock->m_code));
  const int n = (int)r.bars.size();
  for (int i = 0; i < n; ++i) {
    if (lowerBound ? r.bars[i].nTime >= endDate : r.bars[i].nTime <= endDate) r.end = i;
    if (lowerBound && r.bars[i].nTime >= endDate) break;
  }
  if (lowerBound && r.end < 0 && n > 0) r.end = n - 1;
  if (startDate > 0) {
    r.start = n;
    for (int i = n - 1; i >= 0; --i)
      if (r.bars[i].nTime >= startDate) r.start = i;
    if (r.start <= 1) r.start = 0;  // before the first two bars the range starts at the first
  }
  return r;
}
// The share capital in shares, as the finance table holds it (hundreds of shares).
double CapitalOf(CStockInfo* stock) {
  const CurrentFinance* finance = FindFinanceRecord(&stock->m_code);
  return finance ? finance->f[8] * 100.0 : 0.0;
}
// The report's number for a stock and a column title, as its cell shows it.
bool ReportValue(CGridReportAnalysisBase* report, CStockInfo* stock, LPCSTR title, double* value) {
  StockResultMap* map = report->FindResults(stock);
  const int id = report->ColumnIdOfCaption(title);
  ByteTwoTexts* cell = nullptr;
  if (!map || id < 0 || !map->Lookup(id, cell) || !cell) return false;
  *value = report->GetSortValue(map, id);
  return true;
}

// The interval report's change, high, turnover and first date of each row against the stock's day
// file over the range; the rows checked.
int CheckIntervalValues(CGridReportAnalysisBase* report, int startDate, int endDate) {
  int checked = 0;
  for (int row = report->GetFixedRowCount(); row < report->GetRowCount(); ++row) {
    CStockInfo* stock = report->GetRowStock(row);
    if (!stock) continue;
    const ReportBars r = BarsOfReport(stock, startDate, endDate, true);
    if (r.end < 0 || r.start > r.end) continue;
    const auto& b = r.bars;
    const std::string code(stock->m_code.szCode, 6);
    double high = 0, volume = 0, shown = 0;
    for (int i = r.start; i <= r.end; ++i) high = std::max(high, b[i].nHigh / r.unit), volume += b[i].nVolume;
    const double open = b[r.start].nOpen / r.unit, close = b[r.end].nClose / r.unit;
    EXPECT_TRUE(ReportValue(report, stock, "涨跌(%)", &shown)) << code;
    EXPECT_NEAR(shown, (close - open) / open * 100, 0.011) << code;
    EXPECT_TRUE(ReportValue(report, stock, "最高价", &shown)) << code;
    EXPECT_NEAR(shown, high, 0.011) << code;
    if (const double capital = CapitalOf(stock); capital > 0) {
      EXPECT_TRUE(ReportValue(report, stock, "换手(%)", &shown)) << code;
      EXPECT_NEAR(shown, volume / capital * 100, 0.011) << code;
    }
    EXPECT_EQ(std::string(report->GetCellText(report->FindResults(stock), report->ColumnIdOfCaption("开始日期"))),
              std::to_string(b[r.start].nTime))
        << code;
    ++checked;
  }
  return checked;
}

// 强弱分析报表 from the main menu: a row per A share of both markets with the strength, change and
// turnover over 3, 5, 10, 20 and 60 days, worked out here from each stock's day file by the textbook
// definitions (the cells show two decimals).
TEST_F(RightGridsTerminalTest, TheStrengthReportShowsEachStocksStrengthChangeAndTurnover) {
  Start();
  ASSERT_NE(OpenKLine(), nullptr);
  app->m_pMainWnd->SendMessage(WM_COMMAND, ID_REPORT_STRENGTH, 0);
  Settle();
  auto* view = dynamic_cast<CPageCommandView*>(terminal_testing::ActivePage()->GetCutPageView());
  ASSERT_NE(view, nullptr);
  auto* report = DYNAMIC_DOWNCAST(CGridIntensityReport, view->GetGridWindow());
  ASSERT_NE(report, nullptr) << "no strength report page";
  ASSERT_TRUE(WaitFor([&] { return GetCalcState() == CALC_IDLE && !report->IsRunning() && report->GetResultCount() > 0; },
                      20000))
      << folder.Read("Setting/runlog.dat");
  Settle();
  EXPECT_EQ(report->ColumnIdOfCaption("3日强度(%)") >= 0 && report->ColumnIdOfCaption("60日换手(%)") >= 0, true);
  int checked = 0, withTurnover = 0;
  for (int row = report->GetFixedRowCount(); row < report->GetRowCount(); ++row) {
    CStockInfo* stock = report->GetRowStock(row);
    if (!stock) continue;
    const ReportBars r = BarsOfReport(stock, 0, report->GetTask()->endDate, false);
    if (r.end < 60) continue;
    const auto& b = r.bars;
    const std::string code(stock->m_code.szCode, 6);
    for (int n : {3, 5, 10, 20, 60}) {
      double rise = 0, fall = 0;
      for (int i = r.end - n + 2; i <= r.end; ++i) {
        const double d = (b[i].nClose - b[i - 1].nClose) / r.unit;
        (d > 0 ? rise : fall) += d;
      }
      char title[32];
      double shown = 0;
      std::snprintf(title, sizeof title, "%d日强度(%%)", n);
      if (rise - fall > 0.0001) {
        ASSERT_TRUE(ReportValue(report, stock, title, &shown)) << code << " " << title;
        EXPECT_NEAR(shown, (rise + fall) / (rise - fall) * 100, 0.011) << code << " " << title;
      }
      const double open = b[r.end - n + 1].nOpen / r.unit, close = b[r.end].nClose / r.unit;
      std::snprintf(title, sizeof title, "%d日涨跌(%%)", n);
      ASSERT_TRUE(ReportValue(report, stock, title, &shown)) << code << " " << title;
      EXPECT_NEAR(shown, (close - open) / open * 100, 0.011) << code << " " << title;
      const double capital = CapitalOf(stock);
      std::snprintf(title, sizeof title, "%d日换手(%%)", n);
      if (capital > 0) {
        double volume = 0;
        for (int i = r.end - n + 1; i <= r.end; ++i) volume += b[i].nVolume;
        ASSERT_TRUE(ReportValue(report, stock, title, &shown)) << code << " " << title;
        EXPECT_NEAR(shown, volume / capital * 100, 0.011) << code << " " << title;
        ++withTurnover;
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 10);
  EXPECT_GT(withTurnover, 10);
  Shot("strength-report");

  // The page's table menu offers the report's own settings where a stock list's fields would be.
  auto* page = dynamic_cast<CViewCutPage*>(view);
  ASSERT_NE(page, nullptr);
  CMenu menu;
  CPtrArray popups;
  CMenu* popup = page->BuildTableMenu(menu, popups, 0);
  ASSERT_NE(popup, nullptr);
  std::vector<UINT> ids;
  for (int i = 0; i < (int)popup->GetMenuItemCount(); ++i) ids.push_back(popup->GetMenuItemID(i));
  for (INT_PTR i = 0; i < popups.GetSize(); ++i) delete static_cast<CMenu*>(popups[i]);
  const auto dates = std::find(ids.begin(), ids.end(), (UINT)ID_ANALYSIS_DATE_RANGE);
  ASSERT_NE(dates, ids.end());
  ASSERT_NE(dates + 1, ids.end());
  EXPECT_EQ(dates[1], (UINT)ID_ANALYSIS_STRENGTH);
  EXPECT_EQ(std::find(ids.begin(), ids.end(), 30033u), ids.end());
  EXPECT_TRUE(Offered(ID_ANALYSIS_STRENGTH));
}

// 区间分析-换手率排名 from the main menu: the last 30 days of every A share, ranked by turnover, with
// the range's change, high, first date and turnover worked out here from the day files; then
// 区间分析-涨跌幅度 ranks the same report by the change.
TEST_F(RightGridsTerminalTest, TheIntervalReportRanksTheRangesTurnoverAndThenItsChange) {
  Start();
  ASSERT_NE(OpenKLine(), nullptr);
  app->m_pMainWnd->SendMessage(WM_COMMAND, ID_INTERVAL_TURNOVER, 0);
  Settle();
  auto* view = dynamic_cast<CPageCommandView*>(terminal_testing::ActivePage()->GetCutPageView());
  ASSERT_NE(view, nullptr);
  auto* report = DYNAMIC_DOWNCAST(CGridPhaseReport, view->GetGridWindow());
  ASSERT_NE(report, nullptr) << "no interval report page";
  ASSERT_TRUE(WaitFor([&] { return GetCalcState() == CALC_IDLE && !report->IsRunning() && report->GetResultCount() > 0; },
                      20000))
      << folder.Read("Setting/runlog.dat");
  Settle();
  const int endDate = report->GetTask()->endDate, startDate = report->GetTask()->startDate;
  EXPECT_EQ(startDate, CGridPhaseReport::ThirtyDaysBefore(endDate));
  auto rankedBy = [&](LPCSTR title) {
    std::vector<double> values;
    for (int row = report->GetFixedRowCount(); row < report->GetRowCount(); ++row) {
      double v = 0;
      if (CStockInfo* stock = report->GetRowStock(row); stock && ReportValue(report, stock, title, &v))
        values.push_back(v);
    }
    return values;
  };
  std::vector<double> turnover = rankedBy("换手(%)");
  ASSERT_GT(turnover.size(), 10u) << report->GetResultCount() << " results";
  EXPECT_TRUE(std::is_sorted(turnover.rbegin(), turnover.rend())) << "not ranked by turnover";
  EXPECT_GT(CheckIntervalValues(report, startDate, endDate), 10);
  Shot("interval-report");

  // The same page ranked again by the change, without a new run.
  app->m_pMainWnd->SendMessage(WM_COMMAND, ID_INTERVAL_CHANGE, 0);
  Settle();
  EXPECT_EQ(view->GetGridWindow(), report);
  EXPECT_EQ(report->GetCommand(), ID_INTERVAL_CHANGE);
  std::vector<double> change = rankedBy("涨跌(%)");
  EXPECT_EQ(change.size(), turnover.size());
  EXPECT_TRUE(std::is_sorted(change.rbegin(), change.rend())) << "not ranked by change";
}

// 时间股票设置 on the interval report's page: the settings dialog shows the report's range, a later
// start chosen there runs the report again over the shorter range, whose values are those of the
// day files over it.
TEST_F(RightGridsTerminalTest, TheDateDialogOfTheIntervalReportRunsItAgainOverTheRangeChosen) {
  Start();
  ASSERT_NE(OpenKLine(), nullptr);
  app->m_pMainWnd->SendMessage(WM_COMMAND, ID_INTERVAL_TURNOVER, 0);
  Settle();
  auto* view = dynamic_cast<CPageCommandView*>(terminal_testing::ActivePage()->GetCutPageView());
  auto* report = view ? DYNAMIC_DOWNCAST(CGridPhaseReport, view->GetGridWindow()) : nullptr;
  ASSERT_NE(report, nullptr) << "no interval report page";
  auto idle = [&] { return GetCalcState() == CALC_IDLE && !report->IsRunning() && report->GetResultCount() > 0; };
  ASSERT_TRUE(WaitFor(idle, 20000)) << folder.Read("Setting/runlog.dat");
  const int endDate = report->GetTask()->endDate, firstStart = report->GetTask()->startDate;
  const CTime later = CTime(endDate / 10000, endDate / 100 % 100, endDate % 100, 12, 0, 0) - CTimeSpan(16, 0, 0, 0);
  const int laterStart = later.GetYear() * 10000 + later.GetMonth() * 100 + later.GetDay();
  int shownStart = 0;
  {
    // The date-range dialog is read, given the later start and taken with OK; whatever the step
    // left open is closed.
    platform::ModalWatch modals;
    modals.step = [&](HWND dialog, const std::string& caption, int visit) {
      if (caption != "设置更改" || visit != 0) return false;
      SYSTEMTIME day{};
      ::SendMessage(::GetDlgItem(dialog, IDC_SELDATE_START), DTM_GETSYSTEMTIME, 0, (LPARAM)&day);
      shownStart = day.wYear * 10000 + day.wMonth * 100 + day.wDay;
      day.wYear = (WORD)(laterStart / 10000), day.wMonth = (WORD)(laterStart / 100 % 100), day.wDay = (WORD)(laterStart % 100);
      ::SendMessage(::GetDlgItem(dialog, IDC_SELDATE_START), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&day);
      ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
      return false;
    };
    // The page frame hands the command of its menus to the page's report.
    EXPECT_TRUE(terminal_testing::ActivePage()->IsCommandOffered(ID_ANALYSIS_DATE_RANGE));
    app->m_pMainWnd->SendMessage(WM_COMMAND, ID_ANALYSIS_DATE_RANGE, 0);
    ASSERT_EQ(modals.met.size(), 1u);
    EXPECT_EQ(modals.met[0].waits, 1);
  }
  EXPECT_EQ(shownStart, firstStart);
  ASSERT_EQ(report->GetTask()->startDate, laterStart);
  EXPECT_EQ(report->GetTask()->endDate, endDate);
  ASSERT_TRUE(WaitFor(idle, 20000)) << folder.Read("Setting/runlog.dat");
  Settle();
  char dates[64];
  std::snprintf(dates, sizeof dates, "时间：从%d年%d月%d日 到 ", later.GetYear(), later.GetMonth(), later.GetDay());
  EXPECT_EQ(std::string(report->GetTitleTextOf(10223)).rfind(dates, 0), 0u) << report->GetTitleTextOf(10223);
  EXPECT_GT(CheckIntervalValues(report, laterStart, endDate), 10);
  Shot("interval-report-later-start");
}

// 买卖盘明细 (Ctrl+P on a stock's intraday page): the day's snapshots of the stock from the station,
// one row each, as the station keeps them; the day before has none in the sample.
TEST_F(RightGridsTerminalTest, TheBidAskDetailPageListsTheDaysSnapshots) {
  ASSERT_NO_FATAL_FAILURE(StartOnline());
  CStockInfo* stock = OpenKLine();
  ASSERT_NE(stock, nullptr);
  ASSERT_NE(terminal::OpenStockTrendChart(stock), nullptr);
  Settle();
  ASSERT_NE(dynamic_cast<CCutStockTrend*>(terminal_testing::PageView(terminal_testing::ActivePage())->GetCurrentPane()),
            nullptr);
  ASSERT_NO_FATAL_FAILURE(PressChord(VK_CONTROL, 'P'));
  auto* view = dynamic_cast<CPageCommandView*>(terminal_testing::ActivePage()->GetCutPageView());
  ASSERT_NE(view, nullptr);
  auto* grid = DYNAMIC_DOWNCAST(CGridHisBuySellOrder, view->GetGridWindow());
  ASSERT_NE(grid, nullptr) << "no bid/ask detail page";
  CHisDataBaseFile file(GetLocalDataFileName(&stock->m_code, DATA_DAY_RECORDS, NAME_NORMAL, "", nullptr),
                        HISDB_DAY_RECORDS);
  CDataBuffer day;
  ASSERT_TRUE(file.LoadIndex(TRUE) && file.ReadDay(&day, nullptr, -1, -1, 0, 99991231));
  const int records = day.Length / 96;
  ASSERT_GT(records, 0);
  ASSERT_TRUE(WaitFor([&] { return grid->GetRecordCount() == records; })) << grid->GetRecordCount();
  int price;
  memcpy(&price, day.Data + 8, 4);
  EXPECT_EQ(grid->GetRecord(0)->price, price);
  EXPECT_EQ(grid->GetCaption(), "今日买卖盘明细");
  // On the screen: the grid is shown and its first visible row carries painted text, not a black page.
  Settle();
  EXPECT_GT(TextPixelsOfTopRow(grid), 40) << "the first row shows no text";
  Shot("bid-ask-detail");
}

// F1 on the Shanghai index's intraday page: the index's minutes of the day in a grid over the whole page
// below its strip, its first row painted.
TEST_F(RightGridsTerminalTest, F1OnTheIndexChartOpensItsMinutesOverThePage) {
  ASSERT_NO_FATAL_FAILURE(StartOnline());
  CStockInfo* index = FindStock(CString("1A0001"), 0, 1, FALSE);
  ASSERT_NE(index, nullptr);
  ASSERT_NE(terminal::OpenStockKLinePage(index), nullptr);
  Settle();
  // F5 turns the chart into the index's intraday page; F1 there opens the minutes.
  // (The keys go to the page's view: the station's notice window may hold the keyboard.)
  terminal_testing::PageView(terminal_testing::ActivePage())->SendMessage(WM_KEYDOWN, VK_F5, 0);
  Settle();
  terminal_testing::PageView(terminal_testing::ActivePage())->SendMessage(WM_KEYDOWN, VK_F1, 0);
  CGridMajorIndexDetail* grid = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    auto* view = dynamic_cast<CPageCommandView*>(terminal_testing::ActivePage()->GetCutPageView());
    grid = view ? DYNAMIC_DOWNCAST(CGridMajorIndexDetail, view->GetGridWindow()) : nullptr;
    return grid != nullptr;
  })) << "no index minute page";
  ASSERT_TRUE(WaitFor([&] { return grid->GetMinuteCount() > 0; })) << "no minutes";
  Settle();
  CSuperTitle* title = terminal_testing::TitleBarOf(grid);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetTitle(), index->GetName() + "[" + GetCodeText(&index->m_code) + "]-大盘一分钟成交明细");
  CRect page, table;
  terminal_testing::ActivePage()->GetCutPageView()->GetClientRect(&page);
  grid->GetClientRect(&table);
  EXPECT_GT(table.Height(), page.Height() * 3 / 4) << "the table strip is collapsed";
  EXPECT_GT(grid->GetColumnCount(), 5);
  EXPECT_GT(TextPixelsOfTopRow(grid), 40) << "the first row shows no text";
  // After the close the station's pushes move the index but trade nothing: a pushed record whose
  // day volume is the stored minutes' last (counted in the same unit) adds no minute.
  const int minutes = grid->GetMinuteCount();
  const int before = qs::StationPrice(terminal_testing::StationTree(), index->m_code);
  int moved = 0;
  for (int push = 0; push < 8 && moved < 2; ++push) {
    const int was = qs::StationPrice(terminal_testing::StationTree(), index->m_code);
    // Answered once the push is in the station's files.
    ASSERT_TRUE(station.PushNow());
    if (qs::StationPrice(terminal_testing::StationTree(), index->m_code) != was) ++moved;
    Settle();  // the terminal takes it
  }
  EXPECT_EQ(moved, 2) << "the station's index never moved from " << before;
  Settle();
  EXPECT_EQ(grid->GetMinuteCount(), minutes) << "a push after the close added a minute";
  // The stored day's running volume and amount never fall.
  for (int m = 1; m < grid->GetMinuteCount(); ++m) {
    EXPECT_GE(grid->GetMinute(m)->cumulativeVolume, grid->GetMinute(m - 1)->cumulativeVolume) << m;
    EXPECT_GE(grid->GetMinute(m)->cumulativeAmount, grid->GetMinute(m - 1)->cumulativeAmount) << m;
  }
  Shot("index-minutes");
}

// The index's detail pages (its minutes from the intraday chart, its days from the K-line chart)
// take the keyboard as soon as they open: typing opens the keyboard wizard, and its Enter shows the
// chosen stock's details on the page (a stock's own detail kind, not the index's).
TEST_F(RightGridsTerminalTest, TheIndexDetailPagesTakeTypingAtOnce) {
  Start();
  CStockInfo* index = FindStock(CString("1A0001"), 0, 1, FALSE);
  ASSERT_NE(index, nullptr);
  const struct {
    const char* name;
    CFrameWnd* (*open)(CStockInfo*);
    bool minutes;
  } charts[] = {{"intraday", [](CStockInfo* s) { return terminal::OpenStockTrendChart(s); }, true},
                {"K-line", [](CStockInfo* s) { return terminal::OpenStockKLinePage(s); }, false}};
  for (const auto& chart : charts) {
    SCOPED_TRACE(chart.name);
    ASSERT_NE(chart.open(index), nullptr);
    Settle();
    terminal_testing::PageView(terminal_testing::ActivePage())->SetFocus();
    platform::desktop::PressKey(VK_F1);
    Settle();
    CTerminalPageFrame* detailPage = nullptr;
    auto grid = [&]() -> CWnd* {
      auto* view = detailPage ? dynamic_cast<CPageCommandView*>(detailPage->GetCutPageView()) : nullptr;
      return view ? view->GetGridWindow() : nullptr;
    };
    ASSERT_TRUE(WaitFor([&] {
      detailPage = terminal_testing::ActivePage();
      return grid() && (DYNAMIC_DOWNCAST(CGridMajorIndexDetail, grid()) != nullptr) == chart.minutes;
    })) << "no index detail page";
    HWND focus = ::GetFocus();
    EXPECT_TRUE(focus && ::IsChild(detailPage->m_hWnd, focus)) << "the keyboard stays off the page";
    platform::desktop::TypeText("600009");
    Settle();
    HWND wizard = ruzizev::GetKeyboardWizardPopup();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(::IsWindowVisible(wizard));
    Shot(chart.minutes ? "index-minutes-wizard" : "index-days-wizard");
    platform::desktop::PressKey(VK_RETURN);
    Settle();
    ASSERT_EQ(terminal_testing::ActivePage(), detailPage);
    CViewCutPage* shown = terminal_testing::PageView(detailPage);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetStock(), nullptr);
    EXPECT_EQ(std::string(shown->GetStock()->m_code.szCode, 6), "600009");
    ASSERT_NE(grid(), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CGridMajorIndexDetail, grid()), nullptr);
    Shot(chart.minutes ? "index-minutes-wizard-stock" : "index-days-wizard-stock");
  }
}

// Pages a command opened come back with the next start as they were left: the index's minutes ask
// for the minutes again, and the sector report lists its sectors and says, offline, why it shows
// no results.
TEST_F(RightGridsTerminalTest, RestoredReportPagesAskForTheirDataAgain) {
  Start();
  CStockInfo* index = FindStock(CString("1A0001"), 0, 1, FALSE);
  ASSERT_NE(index, nullptr);
  const CodeInfo indexCode = index->m_code;  // the stock records go with the first session
  ASSERT_NE(terminal::OpenStockTrendChart(index), nullptr);
  Settle();
  terminal_testing::PageView(terminal_testing::ActivePage())->SendMessage(WM_KEYDOWN, VK_F1, 0);
  auto minutesGrid = [] {
    auto* view = dynamic_cast<CPageCommandView*>(terminal_testing::ActivePage()->GetCutPageView());
    return view ? DYNAMIC_DOWNCAST(CGridMajorIndexDetail, view->GetGridWindow()) : nullptr;
  };
  ASSERT_TRUE(WaitFor([&] { return minutesGrid() && minutesGrid()->GetMinuteCount() > 0; })) << "no index minutes";
  const int minutes = minutesGrid()->GetMinuteCount();
  terminal_testing::ActivePage()->SendMessage(WM_COMMAND, ID_REPORT_HOT_SECTORS, 0);
  Settle();
  auto sectorReport = [] {
    return DYNAMIC_DOWNCAST(CGridBlockReport, terminal_testing::PageGridWindow(terminal_testing::ActivePage()));
  };
  ASSERT_NE(sectorReport(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return sectorReport()->GetRowCount() - sectorReport()->GetFixedRowCount() == 6; }));
  ASSERT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));

  ASSERT_TRUE(Start());
  // The sector report was in front: its sectors again, worked out anew from the local store.
  ASSERT_NE(sectorReport(), nullptr) << "the restored analysis page shows no report";
  EXPECT_TRUE(WaitFor([&] { return sectorReport()->GetRowCount() - sectorReport()->GetFixedRowCount() == 6; }));
  EXPECT_TRUE(WaitFor([&] { return sectorReport()->GetTitleTextOf(10225) == CString("共 6 个板块，按本地数据计算。"); }))
      << (LPCSTR)sectorReport()->GetTitleTextOf(10225);
  Shot("restored-sector-report");
  // The index's minutes behind it.
  auto* detail = DYNAMIC_DOWNCAST(CTerminalPageFrame, FindOpenPage("明细表"));
  ASSERT_NE(detail, nullptr);
  detail->ActivateFrame(-1);
  Settle();
  ASSERT_TRUE(WaitFor([&] { return minutesGrid() && minutesGrid()->GetMinuteCount() == minutes; }))
      << "the restored detail page shows no minutes";
  EXPECT_EQ(memcmp(&minutesGrid()->GetStock()->m_code, &indexCode, sizeof(CodeInfo)), 0);
  Settle();
  EXPECT_GT(TextPixelsOfTopRow(minutesGrid()), 40) << "the first row shows no text";
  Shot("restored-index-minutes");
  // And the index's intraday chart it was opened from, on the index.
  auto* chart = DYNAMIC_DOWNCAST(CTerminalPageFrame, FindOpenPage("技术分析"));
  ASSERT_NE(chart, nullptr);
  CViewCutPage* chartView = terminal_testing::PageView(chart);
  ASSERT_NE(chartView, nullptr);
  EXPECT_NE(dynamic_cast<CCutStockTrend*>(chartView->GetCurrentPane()), nullptr) << "not the intraday chart";
  ASSERT_NE(chartView->GetStock(), nullptr);
  EXPECT_EQ(memcmp(&chartView->GetStock()->m_code, &indexCode, sizeof(CodeInfo)), 0);
}

// 除权/配股 beside a K-line page: one line per ex-rights event of the stock, dated.
TEST_F(RightGridsTerminalTest, TheExRightsPaneListsTheStocksEvents) {
  Start();
  CStockInfo* stock = OpenKLine();
  ASSERT_NE(stock, nullptr);
  CViewRight* view = RightView();
  ASSERT_NE(view, nullptr);
  CDefRightBase* pane = ChoosePane(view, 40032);
  ASSERT_NE(pane, nullptr);
  CExRightsList events;
  ASSERT_GT(GetExRights(&stock->m_code, events), 0);
  CQvGridTable* grid = pane->GetGrid();
  ASSERT_EQ(grid->GetRowCount() - grid->GetFixedRowCount(), (int)events.GetSize());
  for (INT_PTR i = 0; i < events.GetSize(); ++i) {
    char date[16];
    const int day = events[i]->nDay;
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", day / 10000 % 100, day / 100 % 100, day % 100);
    const std::string line = (LPCSTR)grid->GetItemText(grid->GetFixedRowCount() + (int)i, 0);
    EXPECT_EQ(line.substr(0, 8), date);
    char cash[32];
    std::snprintf(cash, sizeof cash, "10派%g元", std::round(events[i]->fCash * 10 * 1000) / 1000);
    if (events[i]->fCash != 0) {
      EXPECT_NE(line.find(cash), std::string::npos) << line;
    }
  }
  Shot("ex-rights");
}

}  // namespace
