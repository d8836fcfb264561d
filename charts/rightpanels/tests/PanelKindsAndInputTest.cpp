// The pane's further kinds (nothing under the title, the host's quote kind, the 0x8000 quote table),
// its input (keys to the small trends, the broker-name commands, the cursor over the title), the
// date of a history day's tick request, and the index small panes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chartbase/FigureActions.h"
#include "chartbase/PaneFactory.h"
#include "charts/rightpanels/CutRBottom.h"
#include "charts/rightpanels/DrawRAverages.h"
#include "charts/rightpanels/DrawRHKBroker.h"
#include "charts/rightpanels/DrawRIndexInfo.h"
#include "charts/rightpanels/DrawRStockTitle.h"
#include "charts/rightpanels/IndexSmallPane.h"
#include "charts/rightpanels/PanelRecords.h"
#include "charts/rightpanels/tests/PanelFixture.h"
#include "charts/trend/CutStockTrend.h"
#include "chartbase/NumberText.h"
#include "localdata/SampleData.h"

namespace {

class PanelKindsTest : public PanelFixture {
 protected:
  static constexpr RECT kArea{0, 0, 226, 900};
  static BOOL Shown(CQvBase* object) { return object && object->IsShown(); }
  CQvViewObj host;
};

// Kinds that show only the title strip (40005) or the quote table (40029, as 40000 does), and
// the quote table of category 0x8000 (40027).
TEST_F(PanelKindsTest, KindsOfTheTitleAloneOfTheQuoteAloneAndOfCategory8000) {
  for (int kind : {40005, 40029, 40027, 40007}) EXPECT_TRUE(CCutRBottom::IsKindBuilt(kind)) << kind;
  struct Case {
    int kind;
    bool quoteShown;
  } cases[] = {{40005, false}, {40029, true}, {40000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    PaneOfStock p(Stock(), c.kind);
    EXPECT_EQ(p.pane.GetPanelType(), c.kind);
    EXPECT_TRUE(Shown(p.pane.GetTitleTable()));
    EXPECT_EQ((bool)Shown(p.pane.GetQuoteTable()), c.quoteShown);
    int shown = 0;
    for (CQvBase* object : p.pane.GetOwnedObjects()) shown += object->IsShown() ? 1 : 0;
    EXPECT_EQ(shown, c.quoteShown ? 2 : 1);
  }
  // 40029 asks for what 40000 asks for: the quote table's data.
  PaneOfStock host29(Stock(), 40029), host0(Stock(), 40000);
  EXPECT_EQ(host29.OwnRequestType(40029), host0.OwnRequestType(40000));
  EXPECT_NE(host29.OwnRequestType(40029), 0);

  CStockInfo rate = *Stock();
  rate.m_code.wMarketType = 0x8101;
  EXPECT_FALSE(CCutRBottom::KindFitsStock(40027, Stock()));
  EXPECT_TRUE(CCutRBottom::KindFitsStock(40027, &rate));
  PaneOfStock forex(&rate, 40027);
  EXPECT_NE(dynamic_cast<CDrawRQuote8000*>(forex.pane.GetQuoteTable()), nullptr);
  EXPECT_TRUE(Shown(forex.pane.GetQuoteTable()));
}

// The ten values of a 0x8000 quote against a computation from their definitions.
TEST_F(PanelKindsTest, TheQuote8000TableShowsItsTenValues) {
  CStockInfo rate = *Stock();
  rate.m_code.wMarketType = 0x8101;
  CDrawRQuote8000 table(&kArea);
  table.SetHostOnly(&host);
  table.Init(&host, 0);
  table.SetStocks(&rate, 1, &host);
  const int unit = GetPriceUnitOfCode(&rate.m_code), decimals = GetDisplayDecimals(&rate.m_code);
  const int ref = 8000, open = 8050, high = 8200, low = 8000, last = 8100, buy = 8090, sell = 8110;
  // The sign against the base, then the value in the code's unit.
  auto price = [&](int v, int base) {
    char t[64];
    std::snprintf(t, sizeof t, "%c%.*f", v > base ? '+' : v < base ? '-' : ' ', decimals, std::abs(v) / (double)unit);
    return std::string(t);
  };
  auto text = [&](const char* label) {
    for (int i = 0; i < 10; ++i)
      if (std::string(table.GetRowDefs()[(size_t)i].szText) == label) return std::string(table.GetCellText(0, i));
    return std::string("?");
  };
  BYTE block[24];
  const int values[6] = {open, high, low, last, buy, sell};
  memcpy(block, values, sizeof block);
  table.FillQuote8000(block, ref);
  EXPECT_EQ(text("现价"), price(last, ref));
  EXPECT_EQ(text("买入"), price(buy, ref));
  EXPECT_EQ(text("卖出"), price(sell, ref));
  EXPECT_EQ(text("昨收"), price(ref, ref));
  EXPECT_EQ(text("开盘"), price(open, ref));
  EXPECT_EQ(text("最高"), price(high, ref));
  EXPECT_EQ(text("最低"), price(low, ref));
  // 100 on 8000 is +1.25%; 8200 over 8000 ranges 2.50%.
  EXPECT_EQ(text("涨跌"), price(last - ref, 0));
  EXPECT_NE(text("涨幅").find("1.25%"), std::string::npos) << text("涨幅");
  EXPECT_EQ(text("涨幅")[0], '+');
  EXPECT_NE(text("震幅").find("2.50%"), std::string::npos) << text("震幅");
  // Without a selling price the table is left as it was.
  BYTE noSell[24];
  const int other[6] = {1, 2, 3, 4, 5, 0};
  memcpy(noSell, other, sizeof noSell);
  table.FillQuote8000(noSell, ref);
  EXPECT_EQ(text("现价"), price(last, ref));
  // A last price at the reference: no change, the invalid text rather than a zero.
  const int flat[6] = {open, high, low, ref, buy, sell};
  memcpy(block, flat, sizeof block);
  table.FillQuote8000(block, ref);
  EXPECT_EQ(text("涨跌"), std::string(InvalidText()));
  EXPECT_EQ(text("涨幅"), std::string(InvalidText()));
}

// A rate's quote answer and push carry its own 24 bytes after the record head: the table takes
// them (it waited for a stock's 112 and showed nothing beside a K-line chart).
TEST_F(PanelKindsTest, TheQuote8000TableTakesARatesQuoteAnswerAndPush) {
  const CodeInfo code = SampleOtherCode(0x8100, "EURUSD");
  CStockInfo* rate = FindStockByCode(&code, FALSE);
  ASSERT_NE(rate, nullptr);
  std::vector<BYTE> push = QuotePush(code);
  ASSERT_GE(push.size(), 20u + 32 + FOREX_QUOTE_SIZE);
  int values[6];
  memcpy(values, push.data() + 20 + 32, sizeof values);  // open, high, low, last, buy, sell
  const int unit = GetPriceUnitOfCode(&code), decimals = GetDisplayDecimals(&code), ref = rate->m_nPrevClose;
  ASSERT_GT(ref, 0);
  auto price = [&](int v) {
    char t[64];
    std::snprintf(t, sizeof t, "%c%.*f", v > ref ? '+' : v < ref ? '-' : ' ', decimals, std::abs(v) / (double)unit);
    return std::string(t);
  };
  for (WORD type : {WORD(0x0201), WORD(0x0A01)}) {
    SCOPED_TRACE(type);
    CDrawRQuote8000 table(&kArea);
    table.SetHostOnly(&host);
    table.Init(&host, 0);
    table.SetStocks(rate, 1, &host);
    memcpy(push.data(), &type, 2);
    Answer answer(push);
    ASSERT_EQ(table.OnCommData(&answer, nullptr), 1);
    const char* const labels[] = {"开盘", "最高", "最低", "现价", "买入", "卖出"};
    for (int k = 0; k < 6; ++k)
      for (int i = 0; i < 10; ++i) {
        if (std::string(table.GetRowDefs()[(size_t)i].szText) != labels[k]) continue;
        EXPECT_EQ(std::string(table.GetCellText(0, i)), price(values[k])) << labels[k];
      }
  }
}

// 29988 Chinese names, 29989 English names, 29990 seat numbers on the broker kinds.
TEST_F(PanelKindsTest, TheBrokerCommandsTurnBetweenNamesAndSeats) {
  CStockInfo hk = *Stock();
  hk.m_code.wMarketType = 0x2101;
  struct Case {
    int kind, command, kindAfter, nameMode;  // nameMode of the name table shown after, -1 none
  } cases[] = {
      {40014, 29988, 40016, 1}, {40015, 29989, 40017, 2}, {40016, 29990, 40014, -1}, {40017, 29990, 40015, -1},
      {40014, 29990, 40014, -1}, {40016, 29988, 40016, 1}, {40017, 29989, 40017, 2}, {40013, 29988, 40013, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.command));
    PaneOfStock p(&hk, c.kind);
    EXPECT_EQ(p.pane.ForwardToChildren(c.command, 0), 0);
    EXPECT_EQ(p.pane.GetPanelType(), c.kindAfter);
    if (c.nameMode >= 0) {
      auto* names = dynamic_cast<CDrawRHKBroker*>(p.pane.GetKindTable(c.kindAfter));
      ASSERT_NE(names, nullptr);
      EXPECT_EQ(names->GetNameMode(), c.nameMode);
      EXPECT_TRUE(names->IsShown());
    }
  }
  // Commands beside the range do nothing.
  PaneOfStock p(&hk, 40014);
  EXPECT_EQ(p.pane.ForwardToChildren(29987, 0), 0);
  EXPECT_EQ(p.pane.ForwardToChildren(29991, 0), 0);
  EXPECT_EQ(p.pane.GetPanelType(), 40014);
}

// The arrows reach the small trend of the stock (40003) and of its index (40004): the page's own
// cursor keys answer them.
TEST_F(PanelKindsTest, KeysGoToTheSmallTrendsOfTheirKinds) {
  for (int kind : {40003, 40004}) {
    SCOPED_TRACE(kind);
    PaneOfStock p(Stock(), kind);
    EXPECT_EQ(p.pane.OnKeyDown(VK_LEFT, 1, 0, &p.host), 1);
  }
  PaneOfStock quote(Stock(), 40000);
  EXPECT_EQ(quote.pane.OnKeyDown(VK_LEFT, 1, 0, &quote.host), 0);
}

// The cursor over the title strip, or up to 10 pixels left of it, is the pane's.
TEST_F(PanelKindsTest, TheTitleStripAndTenPixelsLeftOfItTakeTheCursor) {
  PaneOfStock p(Stock(), 40001);
  RECT title;
  p.pane.GetTitleTable()->GetAreaRect(&title);
  const int y = (title.top + title.bottom) / 2;
  EXPECT_EQ(p.pane.OnSetCursor(0, title.left + 5, y), 1);
  EXPECT_EQ(p.pane.OnSetCursor(0, title.left - 10, y), 1);
  EXPECT_EQ(p.pane.OnSetCursor(0, title.left - 11, y), 0);
  EXPECT_EQ(p.pane.OnSetCursor(0, title.left + 5, title.bottom + 40), 0);
}

// A host that stands beside another (the history window's right pane beside its day chart).
class LinkedHost : public CQvViewObj {
 public:
  CQvViewObj* linked = nullptr;
  CQvViewObj* GetLinkedHost() override { return linked; }
};
class PageHost : public CQvViewObj {
 public:
  void Show(CCutBase* pane) { m_pCurrentPane = pane; }
};

// The day's tick request carries the date of the day the intraday page beside shows.
TEST_F(PanelKindsTest, AHistoryDaysTickRequestCarriesTheShownDate) {
  LinkedHost right;
  PageHost chart;
  right.SetMode(2);
  CCutRBottom pane(&kArea, Stock(), &right);
  pane.MoveTo(&kArea, nullptr);
  pane.SetPanelType(PANEL_TICKS);
  auto date = [&]() {
    SHORT length = 0;
    BYTE* packet = pane.MakeRequests(nullptr, 4, &length, PANEL_TICKS, 0, nullptr, nullptr);
    int value = -1;
    if (packet && length == 44) memcpy(&value, packet + 32, 4);
    WORD type = 0;
    if (packet) memcpy(&type, packet, 2);
    delete[] packet;
    EXPECT_EQ(type, 0x0604);
    return value;
  };
  EXPECT_EQ(date(), 0) << "no intraday page: the latest day";
  CCutStockTrend day(&chart, Stock());
  day.SetHistoryDay(20241115);
  chart.Show(&day);
  right.linked = &chart;
  EXPECT_EQ(date(), 20241115);
  chart.Show(nullptr);
}

// Mode 5 of the right-side manager: title, index quotes and the index's own small intraday chart.
TEST_F(PanelKindsTest, TheIndexTrendPaneStacksTitleQuotesAndTrend) {
  RegisterIndexSmallPanes();
  PaneCreateArgs args;
  args.pHost = &host;
  args.pStock = Index();
  CCutBase* made = CreatePaneOfClass(PANE_INDEX_SMALL_TREND, args);
  auto* pane = dynamic_cast<CIndexSmallPaneTrend*>(made);
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetTrendPage(), nullptr);
  pane->SetStyleBits(0x4000);
  pane->MoveTo(&kArea, nullptr);
  RECT title, quote, trend;
  pane->GetTitleStrip()->GetAreaRect(&title);
  pane->GetQuoteTable()->GetAreaRect(&quote);
  pane->GetTrendPage()->GetAreaRect(&trend);
  EXPECT_EQ(title.top, kArea.top);
  EXPECT_EQ(quote.top, title.bottom);
  // At most half the rest for the quotes, and no more than their rows.
  EXPECT_LE(quote.bottom - quote.top, (kArea.bottom - title.bottom) / 2);
  EXPECT_GT(quote.bottom - quote.top, 0);
  EXPECT_EQ(trend.top, quote.bottom + 10);
  EXPECT_EQ(trend.bottom, kArea.bottom - 3);
  // A double click gives the trend the quote table's place, a second one takes it back.
  pane->OnLButtonDblClk(0, 100, trend.top + 5, nullptr);
  EXPECT_FALSE(pane->GetQuoteTable()->IsShown());
  pane->GetTrendPage()->GetAreaRect(&trend);
  EXPECT_EQ(trend.top, title.bottom);
  pane->OnLButtonDblClk(0, 100, trend.top + 5, nullptr);
  EXPECT_TRUE(pane->GetQuoteTable()->IsShown());
  // The name under a point: the quote table's over it, the trend page's below.
  CString name;
  pane->GetTitleAt(name, quote.left + 2, quote.top + 2);
  EXPECT_STREQ((LPCSTR)name, "[大盘-右小图基本信息]");
  pane->GetTitleAt(name, quote.left + 2, kArea.bottom - 5);
  EXPECT_STREQ((LPCSTR)name, "[大盘-右小图势]");
  // Its requests are the trend's and the index's quote.
  CPtrArray packets;
  CArray<SHORT, SHORT> lengths;
  SHORT length = 0;
  BYTE* main = pane->MakeRequests(nullptr, 3, &length, 0, 0, &packets, &lengths);
  EXPECT_EQ(main, nullptr) << "all of them in the lists";
  EXPECT_GE(packets.GetSize(), 2);
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
  // The same index again changes nothing.
  pane->SetStock(Index());
  delete made;
  // Modes 6 and 7 list the related indices; the first without, the second with the title click.
  CCutBase* detail = CreatePaneOfClass(PANE_INDEX_SMALL_DETAIL, args);
  CCutBase* detail2 = CreatePaneOfClass(PANE_INDEX_SMALL_DETAIL2, args);
  EXPECT_EQ(dynamic_cast<CIndexSmallPaneDetail2*>(detail), nullptr);
  EXPECT_NE(dynamic_cast<CIndexSmallPaneDetail2*>(detail2), nullptr);
  detail->MoveTo(&kArea, nullptr);
  RECT detailQuote;
  static_cast<CIndexSmallPaneDetail*>(detail)->GetQuoteTable()->GetAreaRect(&detailQuote);
  static_cast<CIndexSmallPaneDetail*>(detail)->GetTitleAt(name, detailQuote.left + 2, detailQuote.top + 2);
  EXPECT_STREQ((LPCSTR)name, "[大盘-右小图基本信息]");
  static_cast<CIndexSmallPaneDetail*>(detail)->GetTitleAt(name, detailQuote.left + 2, kArea.bottom - 5);
  EXPECT_STREQ((LPCSTR)name, "[大盘-右小图明]");
  delete detail;
  delete detail2;
}

// 网 (40007): the host makes the web page on the kind's first showing, shows it under the title
// strip only while the kind is chosen, and destroys it with the pane.
struct WebPageHost : CQvViewObj, CFigureActionHost {
  CWnd parent;
  std::vector<int> kinds;
  int made = 0;
  WebPageHost() { parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 900, nullptr, nullptr); }
  ~WebPageHost() override {
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
  }
  INT_PTR ExecuteFigureAction(int action, void* object) override {
    if (action != FIGURE_ACTION_SIDE_WINDOW || !object) return 0;
    auto* side = static_cast<FigureSideWindow*>(object);
    kinds.push_back(side->kind);
    if (side->kind == 2) {
      auto* page = new CWnd;
      page->Create(nullptr, "web", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &parent, 10163);
      made++;
      return (INT_PTR)page;
    }
    if (!side->window) return 0;
    if (side->kind == 1) {
      side->window->DestroyWindow();
      delete side->window;
    }
    if (side->kind == 3) side->window->ShowWindow(SW_SHOW);
    if (side->kind == 4) side->window->ShowWindow(SW_HIDE);
    return 0;
  }
};

TEST_F(PanelKindsTest, TheWebPageIsMadeOnceShownOnlyWithItsKindAndGoesWithThePane) {
  WebPageHost web;
  RECT area{0, 0, 226, 900};
  auto pane = std::make_unique<CCutRBottom>(&area, Stock(), &web);
  pane->MoveTo(&area, nullptr);
  pane->SetPanelType(40001);
  EXPECT_EQ(web.made, 0) << "nothing made before the kind is chosen";
  pane->SetPanelType(40007);
  ASSERT_EQ(web.made, 1);
  CWnd* page = pane->GetHtmlWindow();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsWindowVisible());
  EXPECT_FALSE(Shown(pane->GetQuoteTable())) << "the page takes the quote table's place";
  RECT title{};
  pane->GetTitleTable()->GetAreaRect(&title);
  CRect placed;
  page->GetWindowRect(&placed);
  web.parent.ScreenToClient(&placed);
  EXPECT_EQ(placed.top, title.bottom);
  EXPECT_EQ(placed.bottom, area.bottom - 3);
  EXPECT_EQ(placed.Width(), area.right - area.left);
  pane->SetPanelType(40001);
  EXPECT_FALSE(page->IsWindowVisible());
  pane->SetPanelType(40007);
  EXPECT_TRUE(page->IsWindowVisible());
  EXPECT_EQ(web.made, 1) << "the same page comes back";
  const HWND window = page->m_hWnd;
  pane.reset();
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(web.kinds.back(), 1);
}

// The trading window follows the tick list of 40001 (and only that kind): the host gets the list's
// rectangle each time the pane lays it out.
struct TradeWindowHost : CQvViewObj, CFigureActionHost {
  std::vector<RECT> places;
  INT_PTR ExecuteFigureAction(int action, void* object) override {
    if (action == FIGURE_ACTION_TRADE_WINDOW) places.push_back(object ? *static_cast<RECT*>(object) : RECT{-1, -1, -1, -1});
    return 1;
  }
};

TEST_F(PanelKindsTest, TheTradingWindowStandsOverTheTickListOfItsKindOnly) {
  TradeWindowHost host;
  RECT area{0, 0, 226, 900};
  CCutRBottom pane(&area, Stock(), &host);
  pane.MoveTo(&area, nullptr);
  for (int kind : {40002, 40010, 40000}) {
    pane.SetPanelType(kind);
    EXPECT_TRUE(host.places.empty()) << kind;
  }
  pane.SetPanelType(40001);
  ASSERT_FALSE(host.places.empty());
  RECT list{};
  pane.GetDetailTable()->GetAreaRect(&list);
  EXPECT_TRUE(EqualRect(&host.places.back(), &list));
  EXPECT_GT(list.bottom, list.top);
  const size_t seen = host.places.size();
  pane.SetPanelType(40002);
  EXPECT_EQ(host.places.size(), seen) << "another kind leaves the window where it is";
}

}  // namespace
