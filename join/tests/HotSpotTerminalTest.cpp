// The sector hot-spot page (板块热点追踪) in the running terminal: its first pane ranks the
// sector indices of market 0x120E by the day's rise, its second lists the stocks of the sector
// chosen in the ranking and follows the choice by key and by click; offline from the terminal's
// own store, online from the quote station, whose pushes move the ranking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequestLinkSender.h"
#include "charts/trend/CutStockTrend.h"
#include "display/Desktop.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SectorIndex.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "market/MarketType.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "pages/FLHomeView.h"
#include "pages/PageTable.h"
#include "resources/Resource.h"
#include "tabs/TableBaseWnd.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"

namespace {

namespace qs = quoteserver_testing;

constexpr int kHotSpotPriceColumn = 10049;

// The code lists (0x0A01 parts naming stocks) of the bundles the terminal sends, as they leave;
// the bundles go on to the connections as before.
class CodeListWatch {
 public:
  CodeListWatch() : m_sender(GetRequestLinkSender()) {
    SetRequestLinkSender([this](const BYTE* buffer, int size, int flags, int commClass) {
      Read(buffer, size);
      return m_sender ? m_sender(buffer, size, flags, commClass) : 0;
    });
  }
  ~CodeListWatch() { SetRequestLinkSender(m_sender); }
  // Whether the last list sent names every code.
  bool LastNames(const std::vector<CodeInfo>& codes) const {
    if (m_lists.empty()) return false;
    for (const CodeInfo& code : codes)
      if (std::none_of(m_lists.back().begin(), m_lists.back().end(),
                       [&](const CodeInfo& c) { return IsSameCode(&c, &code) != 0; }))
        return false;
    return true;
  }

 private:
  void Read(const BYTE* buffer, int size) {
    WORD type = 0;
    SHORT parts = 0;
    if (!buffer || size < 18 || (memcpy(&type, buffer, 2), type) != 0x8FFE) return;
    memcpy(&parts, buffer + 16, 2);
    int at = 18 + 2 * parts;
    for (int i = 0; i < parts && at <= size; ++i) {
      SHORT length = 0;
      memcpy(&length, buffer + 18 + 2 * i, 2);
      const BYTE* part = buffer + at;
      int partLength = length;
      at += length;
      if (length <= 0 || at > size) return;
      if (partLength >= 32 && *reinterpret_cast<const WORD*>(part) == 0x0904) part += 16, partLength -= 16;
      SHORT count = 0;
      if (partLength < 20 || *reinterpret_cast<const WORD*>(part) != 0x0A01) continue;
      memcpy(&count, part + 16, 2);
      if (count <= 0 || 20 + 8 * count > partLength) continue;
      std::vector<CodeInfo> list((size_t)count);
      memcpy(list.data(), part + 20, 8 * (size_t)count);
      m_lists.push_back(std::move(list));
    }
  }
  RequestLinkSender m_sender;
  std::vector<std::vector<CodeInfo>> m_lists;
};

class HotSpotTerminalTest : public terminal_testing::TerminalTest {
 protected:
  // 2024-12-31 14:00 in Shanghai: the sample's last trading day.
  HotSpotTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayTrading) {}
  void TearDown() override {
    TerminalTest::TearDown();
    station.Stop();
  }
  void StartOnline() {
    ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  }
  qs::QuoteServerProcess station;

  // 板块热点追踪 from the page's menu.
  CFLHomeView* OpenHotSpots() {
    // As the menu entry does: the main window routes it to the active page.
    CWnd* main = AfxGetMainWnd();
    if (main == nullptr) return nullptr;
    main->SendMessage(WM_COMMAND, ID_SECTOR_HOT_SPOTS, 0);
    Settle();
    // The page's view, in whichever frame it opened.
    CFLHomeView* found = nullptr;
    ::EnumChildWindows(
        main->m_hWnd,
        [](HWND hwnd, LPARAM out) -> BOOL {
          auto* home = dynamic_cast<CFLHomeView*>(CWnd::FromHandlePermanent(hwnd));
          if (home) *reinterpret_cast<CFLHomeView**>(out) = home;
          return home == nullptr;
        },
        (LPARAM)&found);
    return found;
  }
  // The page and its ranking grid.
  void OpenRanking(CFLHomeView*& home, CQvGridTable*& ranking) {
    home = OpenHotSpots();
    ASSERT_NE(home, nullptr) << "no hot-spot page";
    ranking = home->GetRankingGrid();
    ASSERT_NE(ranking, nullptr);
  }
  static CQvGridTable* MembersGrid(CFLHomeView* home) {
    CViewCutPage* pane = home->GetPane(1, 0);
    auto* table = pane ? dynamic_cast<CTableBaseWnd*>(GetPageTable(pane->GetTableWnd())) : nullptr;
    return table ? dynamic_cast<CQvGridTable*>(table->GetReport()) : nullptr;
  }
  static std::vector<CStockInfo*> RowStocks(CQvGridTable* grid) {
    std::vector<CStockInfo*> out;
    for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
      if (CStockInfo* stock = grid->GetRowStock(r)) out.push_back(stock);
    return out;
  }
  // The members of a sector index as its definition lists them, read here from the file.
  static std::vector<std::string> MembersOf(const CStockInfo* index) {
    std::vector<std::string> out;
    SectorIndexDefinition definition;
    if (!ReadSectorIndexDefinition(GetSectorIndexFolder() + GetCodeText(&index->m_code), definition)) return out;
    for (const auto& member : definition.members) out.emplace_back((LPCSTR)member.code);
    return out;
  }
  static std::vector<std::string> Codes(const std::vector<CStockInfo*>& stocks) {
    std::vector<std::string> out;
    for (const CStockInfo* stock : stocks) out.emplace_back((LPCSTR)GetCodeText(&stock->m_code).Left(6));
    return out;
  }
  static int LocalClose(const CStockInfo* stock) {
    const SHORT one = 1;
    std::vector<KLineRecord> bars;
    ReadKLineFile(GetLocalDataFileName(&stock->m_code, PERIOD_DAY, NAME_NORMAL, "", &one), bars);
    return bars.empty() ? 0 : bars.back().nClose;
  }
  // The ranking shows every sector index with its price, highest rise first; `price` gives each
  // index's expected latest value. What does not hold is said in `why`.
  template <class Price>
  static bool RankedWithPrices(CQvGridTable* ranking, Price price, std::string* why = nullptr) {
    auto fail = [why](const std::string& text) {
      if (why) *why = text;
      return false;
    };
    const std::vector<CStockInfo*> rows = RowStocks(ranking);
    const int column = ranking->FindColumnById(kHotSpotPriceColumn);
    if (rows.size() != 6) return fail(std::to_string(rows.size()) + " rows");
    double previous = 1e9;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string code = (LPCSTR)GetCodeText(&rows[i]->m_code);
      if (rows[i]->m_code.wMarketType != 0x120E) return fail(code + " is no sector index");
      const int expected = price(rows[i]);
      if (expected <= 0) return fail(code + " has no expected price");
      if (rows[i]->m_nPrevClose <= 0) return fail(code + " has no previous close");
      // The price where the ranking shows it: the cell's first character is its colour mark
      // against the previous close ('+' up, '-' down, ' ' level), the number follows.
      if (column < 0) return fail("no price column");
      const CString text = ranking->GetItemText(ranking->GetFixedRowCount() + (int)i, column);
      const char mark = expected > rows[i]->m_nPrevClose ? '+' : expected < rows[i]->m_nPrevClose ? '-' : ' ';
      if (text.GetLength() < 2 || text[0] != mark || std::fabs(atof(text.Mid(1)) - expected / 1000.0) > 0.0051)
        return fail(code + " shows '" + (LPCSTR)text + "' for " + std::to_string(expected) + " against " +
                    std::to_string(rows[i]->m_nPrevClose));
      const double percent = (double)(expected - rows[i]->m_nPrevClose) / rows[i]->m_nPrevClose;
      if (percent > previous + 1e-4)
        return fail(code + " rises " + std::to_string(percent) + " after " + std::to_string(previous));
      previous = percent;
    }
    return true;
  }
  // The chart's title shows other values than `before`, and its price is the station's latest
  // value of the chart's stock, in the stock's decimals.
  static bool TitleFollowsStation(CCutStockTrend* trend, const CString& before) {
    const CString now = trend->GetTitleValues(trend->GetPriceFigure());
    const CodeInfo& code = trend->GetStock()->m_code;
    const int latest = qs::StationPrice(terminal_testing::StationTree(), code), at = now.Find("价:");
    return now != before && latest > 0 && at >= 0 &&
           std::fabs(atof(now.Mid(at + 3)) - latest / (double)GetPriceUnitOfCode(&code)) < 0.0051;
  }
  // The two index panes show the day of their reference index (the Shanghai composite above, the
  // Shenzhen component below); what does not hold is said in `why`.
  static bool IndexPanesShowTheirDay(CFLHomeView* home, std::string* why) {
    const int categories[2] = {18, 27};
    for (int row = 0; row < 2; ++row) {
      const std::string pane = "index pane " + std::to_string(row) + ": ";
      CViewCutPage* view = home->GetPane(row, 1);
      auto* trend = view ? dynamic_cast<CCutStockTrend*>(view->GetCurrentPane()) : nullptr;
      const CStockInfo* index = GetReferenceIndexStock(categories[row]);
      if (trend == nullptr) return *why = pane + "no intraday chart", false;
      if (index == nullptr) return *why = pane + "no reference index", false;
      if (trend->GetStock() == nullptr || !IsSameCode(&trend->GetStock()->m_code, &index->m_code))
        return *why = pane + "shows another stock", false;
      if (trend->GetCount() == 0) return *why = pane + "no minutes", false;
      // Laid out over its pane: a chart without an area paints nothing.
      RECT area{};
      trend->GetAreaRect(&area);
      if (area.right - area.left < 100 || area.bottom - area.top < 100) return *why = pane + "no place to draw in", false;
    }
    return true;
  }
  // The second pane lists the members of the ranking's current sector; what does not hold is said
  // in `why`.
  bool MembersFollow(CFLHomeView* home, std::string* why = nullptr) {
    auto fail = [why](const std::string& text) {
      if (why) *why = text;
      return false;
    };
    CQvGridTable* ranking = home->GetRankingGrid();
    CStockInfo* current = ranking ? ranking->GetFocusStock() : nullptr;
    CQvGridTable* members = MembersGrid(home);
    if (!current) return fail("no current sector");
    if (!members) return fail("no stocks pane");
    // The rows on screen (a ranked page shows as many as fit) are all members of the sector.
    const std::vector<std::string> shown = Codes(RowStocks(members)), wanted = MembersOf(current);
    const std::string sector = (LPCSTR)GetCodeText(&current->m_code);
    if (wanted.empty()) return fail(sector + " has no members");
    if (shown.empty()) return fail(sector + ": no stocks shown");
    for (const std::string& code : shown)
      if (std::find(wanted.begin(), wanted.end(), code) == wanted.end()) {
        std::string all;
        for (const std::string& c : shown) all += c + " ";
        all += "| ";
        for (const std::string& c : wanted) all += c + " ";
        return fail(code + " is not in " + sector + ": " + all);
      }
    return true;
  }
};

TEST_F(HotSpotTerminalTest, OfflineTheRankingShowsTheStoresSectorIndicesAndTheStocksFollowTheChoice) {
  ASSERT_TRUE(Start());
  CFLHomeView* home = nullptr;
  CQvGridTable* ranking = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenRanking(home, ranking));
  std::string why;
  EXPECT_TRUE(WaitFor([&] { return RankedWithPrices(ranking, LocalClose, &why); }, 4000)) << why;
  // The first ranked sector is chosen and its stocks listed.
  EXPECT_TRUE(WaitFor([&] { return MembersFollow(home, &why); }, 4000)) << why;
  EXPECT_EQ(ranking->GetFocusStock(), RowStocks(ranking)[0]);
  Settle();
  Shot("hot-spots-offline");
  // The stocks pane's tab names the sector (the first six characters of its index's code) whole,
  // clear of the strip's buttons on the right.
  {
    CViewCutPage* pane = home->GetPane(1, 0);
    auto* table = pane ? dynamic_cast<CTableBaseWnd*>(GetPageTable(pane->GetTableWnd())) : nullptr;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTabItemName(), GetCodeText(&ranking->GetFocusStock()->m_code).Left(6));
    CTevCoolTab& strip = table->GetTabStrip();
    CoolTabItem* tab = strip.GetItemPtr(strip.GetCurSel());
    ASSERT_NE(tab, nullptr);
    CRect client;
    strip.GetClientRect(&client);
    EXPECT_GT(tab->rect.Width(), 0);
    EXPECT_LE(tab->rect.right, client.right);
    for (CWnd* button = strip.GetWindow(GW_CHILD); button; button = button->GetWindow(GW_HWNDNEXT)) {
      if (!button->IsWindowVisible()) continue;
      CRect place;
      button->GetWindowRect(&place);
      strip.ScreenToClient(&place);
      EXPECT_LE(tab->rect.right, place.left) << "the sector's tab runs under a button of the strip";
    }
  }

  // Down to the next sector: its stocks come.
  ranking->SetFocus();
  ranking->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  ASSERT_EQ(ranking->GetFocusStock(), RowStocks(ranking)[1]);
  EXPECT_TRUE(WaitFor([&] { return MembersFollow(home, &why); }, 4000)) << why;
  // A click on the fourth row.
  CRect cell;
  ASSERT_TRUE(ranking->GetCellRect(ranking->GetFixedRowCount() + 3, 1, cell));
  ranking->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
  ranking->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
  ASSERT_EQ(ranking->GetFocusStock(), RowStocks(ranking)[3]);
  EXPECT_TRUE(WaitFor([&] { return MembersFollow(home, &why); }, 4000)) << why;
}

// F5 on a ranked sector opens its intraday page, Escape comes back; the pages are saved at the
// exit and opened again at the next start, where the hot-spot page shows all four panes again.
TEST_F(HotSpotTerminalTest, AfterASectorsChartAndARestartThePageShowsItsFourPanesAgain) {
  ASSERT_TRUE(Start());
  CFLHomeView* home = nullptr;
  CQvGridTable* ranking = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenRanking(home, ranking));
  std::string why;
  ASSERT_TRUE(WaitFor([&] { return RankedWithPrices(ranking, LocalClose, &why); }, 4000)) << why;
  ASSERT_TRUE(WaitFor([&] { return IndexPanesShowTheirDay(home, &why); }, 4000)) << why;
  CTerminalPageFrame* hotSpots = terminal_testing::ActivePage();
  ranking->SetFocus();
  platform::desktop::PressKey(VK_F5);
  Settle();
  ASSERT_NE(terminal_testing::ActivePage(), hotSpots) << "F5 opened no chart of the sector";
  platform::desktop::PressKey(VK_ESCAPE);
  Settle();
  ASSERT_EQ(terminal_testing::ActivePage(), hotSpots) << "Escape did not come back";

  terminal_testing::CloseInProcess(app, [this] { Settle(); });
  app = nullptr;
  ASSERT_TRUE(Start());
  home = nullptr;
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  ASSERT_NE(page, nullptr);
  for (CWnd* child = page->GetWindow(GW_CHILD); child && !home; child = child->GetWindow(GW_HWNDNEXT))
    home = DYNAMIC_DOWNCAST(CFLHomeView, child);
  ASSERT_NE(home, nullptr) << "the hot-spot page is not the page in front after the restart";
  ranking = home->GetRankingGrid();
  ASSERT_NE(ranking, nullptr);
  EXPECT_TRUE(WaitFor([&] { return RankedWithPrices(ranking, LocalClose, &why); }, 4000)) << why;
  EXPECT_TRUE(WaitFor([&] { return MembersFollow(home, &why); }, 4000)) << why;
  EXPECT_TRUE(WaitFor([&] { return IndexPanesShowTheirDay(home, &why); }, 4000)) << why;
  Settle();
  Shot("hot-spots-after-restart");
}

TEST_F(HotSpotTerminalTest, OnlineTheStationsRankingIsShownAndItsPushesMoveIt) {
  ASSERT_NO_FATAL_FAILURE(StartOnline());
  CFLHomeView* home = nullptr;
  CQvGridTable* ranking = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenRanking(home, ranking));
  const std::string tree = terminal_testing::StationTree();
  auto stationPrice = [&](const CStockInfo* stock) { return qs::StationPrice(tree, stock->m_code); };
  std::string why;
  ASSERT_TRUE(WaitFor([&] { return RankedWithPrices(ranking, stationPrice, &why); }, 20000)) << why;
  EXPECT_TRUE(WaitFor([&] { return MembersFollow(home, &why); }, 8000)) << why;
  // The station's walk moves the sectors with their members: the shown values follow its pushes.
  std::vector<CString> before;
  const int column = ranking->FindColumnById(kHotSpotPriceColumn);
  for (int r = ranking->GetFixedRowCount(); r < ranking->GetRowCount(); ++r) before.push_back(ranking->GetItemText(r, column));
  bool moved = false;
  for (int push = 0; push < 8 && !moved; ++push) {
    ASSERT_TRUE(station.Push());
    moved = WaitFor(
        [&] {
          std::vector<CString> now;
          for (int r = ranking->GetFixedRowCount(); r < ranking->GetRowCount(); ++r) now.push_back(ranking->GetItemText(r, column));
          return now != before && RankedWithPrices(ranking, stationPrice);
        },
        3000);
  }
  EXPECT_TRUE(moved) << "the pushes did not move the ranking";
  EXPECT_TRUE(WaitFor([&] { return MembersFollow(home, &why); }, 8000)) << why;
  Settle();
  Shot("hot-spots-online");

  // Closed, and started again in this process on the sample's own code lists: the new terminal
  // reads them into fresh tables, not into the lists the station's markets merged into, so the
  // ranking shows each sector once again.
  terminal_testing::CloseInProcess(app, [this] { Settle(); });
  app = nullptr;
  ASSERT_TRUE(terminal_testing::PrepareSampleTerminal(folder, 20));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in again";
  // No market lists a stock twice.
  std::set<std::pair<WORD, std::string>> listed;
  std::string twice;
  ForEachMarket([&](int, CStockList* list) {
    for (int i = 0; i < list->GetCount(); ++i)
      if (const CStockInfo* stock = list->GetStock(i); stock && stock->m_code.wMarketType) {
        const std::string code = (LPCSTR)GetCodeText(&stock->m_code);
        if (!listed.emplace(stock->m_code.wMarketType, code).second) twice += code + " ";
      }
    return false;
  });
  EXPECT_EQ(twice, "") << "listed twice";
  ASSERT_NO_FATAL_FAILURE(OpenRanking(home, ranking));
  EXPECT_TRUE(WaitFor([&] { return RankedWithPrices(ranking, stationPrice, &why); }, 20000)) << why;
}

// Online, both index panes follow the station's pushes: the values in each pane's title move to
// the station's latest value of its index, with no request of the page in between.
TEST_F(HotSpotTerminalTest, OnlineBothIndexPanesTitlesMoveWithTheStationsPushes) {
  ASSERT_NO_FATAL_FAILURE(StartOnline());
  CodeListWatch sent;
  CFLHomeView* home = OpenHotSpots();
  ASSERT_NE(home, nullptr) << "no hot-spot page";
  std::string why;
  ASSERT_TRUE(WaitFor([&] { return IndexPanesShowTheirDay(home, &why); }, 20000)) << why;
  // The page's own rounds are over: its first timer asked again and the follow-up came.
  ASSERT_TRUE(WaitFor([&] { return home->GetState() == 3; }, 20000)) << "state " << (int)home->GetState();
  Settle();
  // Whichever pane asked last, the batch named both indices: the station pushes what is named.
  std::vector<CodeInfo> indices;
  for (int category : {18, 27}) indices.push_back(GetReferenceIndexStock(category)->m_code);
  EXPECT_TRUE(sent.LastNames(indices));
  CCutStockTrend* trends[2] = {};
  CString before[2];
  for (int row = 0; row < 2; ++row) {
    trends[row] = dynamic_cast<CCutStockTrend*>(home->GetPane(row, 1)->GetCurrentPane());
    ASSERT_NE(trends[row], nullptr);
    before[row] = trends[row]->GetTitleValues(trends[row]->GetPriceFigure());
    ASSERT_FALSE(before[row].IsEmpty()) << row;
  }
  auto follows = [&](int row) { return TitleFollowsStation(trends[row], before[row]); };
  bool moved[2] = {};
  PushUntil(station, [&] { return (moved[0] = moved[0] || follows(0)) && (moved[1] = moved[1] || follows(1)); });
  for (int row = 0; row < 2; ++row)
    EXPECT_TRUE(moved[row]) << "index pane " << row << " still shows " << (LPCSTR)before[row];
  Settle();
  Shot("hot-spots-index-panes-pushed");
}

// Online, the intraday chart of a sector index on a page of its own names its index in its
// requests' code list, and its title follows the station's pushes.
TEST_F(HotSpotTerminalTest, OnlineALoneIndexChartNamesItsIndexAndItsTitleFollowsThePushes) {
  ASSERT_NO_FATAL_FAILURE(StartOnline());
  CodeInfo code{};
  code.wMarketType = SECTOR_INDEX_TYPE;
  memcpy(code.szCode, "888001", 6);
  CStockInfo* index = FindStockByCode(&code, FALSE);
  ASSERT_NE(index, nullptr);
  CodeListWatch sent;
  ASSERT_NE(terminal::OpenStockTrendChart(index), nullptr);
  CCutStockTrend* trend = nullptr;
  std::string why;
  ASSERT_TRUE(WaitFor(
      [&] {
        CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
        CCutBase* pane = view ? view->GetCurrentPane() : nullptr;
        trend = dynamic_cast<CCutStockTrend*>(pane);
        if (!trend) return why = pane ? pane->GetRuntimeClass()->m_lpszClassName : "no chart", false;
        if (!trend->GetStock() || !IsSameCode(&trend->GetStock()->m_code, &code)) return why = "another stock", false;
        return why = "no minutes", trend->GetCount() > 0;
      },
      20000))
      << why;
  EXPECT_TRUE(WaitFor([&] { return sent.LastNames({code}); }, 5000));
  const CString before = trend->GetTitleValues(trend->GetPriceFigure());
  bool moved = false;
  for (int push = 0; push < 10 && !moved; ++push) {
    ASSERT_TRUE(station.Push());
    moved = WaitFor([&] { return TitleFollowsStation(trend, before); }, 3000);
  }
  EXPECT_TRUE(moved) << "the title still shows " << (LPCSTR)before;
  Shot("lone-sector-index-chart-pushed");
}

}  // namespace
