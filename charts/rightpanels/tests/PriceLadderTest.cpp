#include <gtest/gtest.h>

#include "chartbase/MainDataObject.h"

#include <map>

#include "chartbase/RequesterIds.h"
#include "charts/rightpanels/CutRBottom.h"
#include "charts/rightpanels/DrawRPriceLadder.h"
#include "charts/rightpanels/DrawRStockDetail.h"
#include "charts/rightpanels/DrawRTable.h"
#include "formula/ColorSetting.h"
#include "charts/rightpanels/PanelRecords.h"
#include "charts/rightpanels/tests/PanelFixture.h"

namespace {

class PriceLadderTest : public PanelFixture {
 protected:
  // A ladder of a stock priced in thousandths, previous close 10.000, 100 shares a hand.
  struct Ladder {
    RECT area{0, 0, 226, 400};
    CStockInfo stock;
    CDrawRPriceLadder ladder{&area, 60, 30, 30, 40};
    explicit Ladder(const CStockInfo& s) : stock(s) {
      stock.m_nPrevClose = 10000;
      ladder.SetStock(&stock);
      ladder.MoveTo(&area, nullptr);
    }
  };
  static TickItem Tick(int price, DWORD cumulative, int bid, int ask) {
    TickItem t{};
    t.nPrice = price, t.dwVolume = cumulative, t.nBuyPrice = bid, t.nSellPrice = ask;
    return t;
  }
  static const PriceLevel* LevelAt(const CDrawRPriceLadder& ladder, int price) {
    for (const PriceLevel& level : ladder.GetLevels())
      if (level.nPrice == price) return &level;
    return nullptr;
  }
};

TEST_F(PriceLadderTest, TicksAddTheirOwnVolumeToTheSideTheyTradedOn) {
  Ladder l(*Stock());
  const TickItem ticks[] = {
      Tick(10000, 1000, 10000, 10010),  // at the bid: sold, 1000
      Tick(10010, 1500, 10000, 10010),  // at the ask: bought, 500
      Tick(10005, 1801, 10000, 10010),  // halfway: 301 split as 150 and 150
      Tick(10005, 1801, 10000, 10010),  // the day's volume did not grow: nothing
      Tick(10008, 2001, 10000, 10010),  // nearer the ask: bought, 200
      Tick(10001, 2101, 10000, 10010),  // nearer the bid: sold, 100
      Tick(10005, 0, 10000, 10010),     // no volume at all: nothing
  };
  l.ladder.TakeTicks(ticks, (int)std::size(ticks), TRUE, 0);
  struct Case {
    int price, sell, buy;
  } const cases[] = {{10010, 0, 500}, {10008, 0, 200}, {10005, 150, 150}, {10001, 100, 0}, {10000, 1000, 0}};
  ASSERT_EQ(l.ladder.GetLevels().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const PriceLevel& level = l.ladder.GetLevels()[i];  // highest price first
    EXPECT_EQ(level.nPrice, cases[i].price);
    EXPECT_EQ(level.nSellVolume, cases[i].sell) << level.nPrice;
    EXPECT_EQ(level.nBuyVolume, cases[i].buy) << level.nPrice;
  }
  EXPECT_EQ(l.ladder.GetMaxVolume(), 1000);
  EXPECT_EQ(l.ladder.GetRefPrice(), 10000);
  EXPECT_EQ(l.ladder.GetHalfRange(), std::max(10, 10 * (l.ladder.GetRowCount() / 2)));
}

TEST_F(PriceLadderTest, ADayOfOnePriceStillHasOneTickPerHalfRow) {
  Ladder l(*Stock());
  const TickItem ticks[] = {Tick(10000, 500, 9990, 10010), Tick(10000, 900, 9990, 10010)};
  l.ladder.TakeTicks(ticks, 2, TRUE, 0);
  ASSERT_EQ(l.ladder.GetLevels().size(), 1u);
  ASSERT_GT(l.ladder.GetRowCount(), 0);
  // One price tick is 10 thousandths at two decimals.
  EXPECT_EQ(l.ladder.GetHalfRange(), 10 * (l.ladder.GetRowCount() / 2));
}

TEST_F(PriceLadderTest, TheStoresWholeDayAddsUpAsThePlainSumsOfItsTicks) {
  CStockInfo* stock = Stock(0x1100, 3);
  Ladder l(*stock);
  SHORT length = 0;
  BYTE* request = l.ladder.MakeRequests(nullptr, NextRequestSerial(0), &length, 0, 0, nullptr, nullptr);
  ASSERT_EQ(length, 28);
  WORD type;
  memcpy(&type, request, 2);
  EXPECT_EQ(type, ANSWER_LADDER_TICKS);
  DWORD requester;
  memcpy(&requester, request + 4, 4);
  EXPECT_EQ(requester, GetRequesterId(&l.ladder));
  EXPECT_EQ(memcmp(request + 20, &stock->m_code, 8), 0);
  Answer answer(Serve(request, length));
  delete[] request;
  ASSERT_GE(answer.bytes.size(), 20u);
  ASSERT_EQ(l.ladder.OnCommData(&answer, nullptr), 1);

  // The textbook way: each tick's own volume is the growth of the day's volume, and it goes to the
  // bid side (sold) or the ask side (bought) by the nearer quoted price.
  int count;
  memcpy(&count, answer.bytes.data() + 16, 4);
  ASSERT_GT(count, 100);
  std::map<int, std::pair<long long, long long>> expected;  // price -> sold, bought
  DWORD previous = 0;
  for (int i = 0; i < count; ++i) {
    TickItem t;
    memcpy(&t, answer.bytes.data() + 20 + 24 * i, 24);
    if (t.dwVolume == 0) continue;
    const long long own = (long long)t.dwVolume - previous;
    previous = t.dwVolume;
    if (own <= 0) continue;
    const long long toBid = std::abs(t.nPrice - t.nBuyPrice), toAsk = std::abs(t.nPrice - t.nSellPrice);
    if (toBid < toAsk) expected[t.nPrice].first += own;
    else if (toAsk < toBid) expected[t.nPrice].second += own;
    else expected[t.nPrice].first += own / 2, expected[t.nPrice].second += own / 2;
  }
  ASSERT_EQ(l.ladder.GetLevels().size(), expected.size());
  long long most = 0;
  for (const auto& [price, sides] : expected) {
    const PriceLevel* level = LevelAt(l.ladder, price);
    ASSERT_NE(level, nullptr) << price;
    EXPECT_EQ(level->nSellVolume, sides.first) << price;
    EXPECT_EQ(level->nBuyVolume, sides.second) << price;
    most = std::max({most, sides.first, sides.second});
  }
  EXPECT_EQ(l.ladder.GetMaxVolume(), most);
  EXPECT_EQ(l.ladder.GetRefPrice(), l.stock.m_nPrevClose);
}

TEST_F(PriceLadderTest, KeysAndTheWheelWalkTheLevels) {
  Ladder l(*Stock());
  const TickItem ticks[] = {Tick(10020, 100, 10020, 10030), Tick(10010, 200, 10010, 10020),
                            Tick(10000, 300, 10000, 10010)};
  l.ladder.TakeTicks(ticks, 3, TRUE, 0);
  PanelCanvas canvas(226, 400);
  l.ladder.Draw(&canvas.dc, nullptr);  // the levels get their places
  struct Step {
    UINT key;
    int used;
    BOOL selecting;
    int level;
  } const steps[] = {
      {VK_HOME, 0, FALSE, 0},   // not selecting: Home is not used
      {VK_UP, 1, TRUE, 2},      // Up starts at the last (lowest) level
      {VK_UP, 1, TRUE, 1},
      {VK_DOWN, 1, TRUE, 2},
      {VK_DOWN, 1, TRUE, 0},    // wraps to the first
      {VK_END, 1, TRUE, 2},
      {VK_ESCAPE, 1, FALSE, 2},
      {VK_ESCAPE, 0, FALSE, 2},  // nothing left to end
      {VK_DOWN, 1, TRUE, 0},     // Down starts at the first (highest)
      {'A', 0, TRUE, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(l.ladder.OnKeyDown(s.key, 0, 0, nullptr), s.used) << s.key;
    EXPECT_EQ(l.ladder.IsSelecting(), s.selecting) << s.key;
    if (s.selecting) {
      EXPECT_EQ(l.ladder.GetSelectedLevel(), s.level) << s.key;
    }
  }
  // Two notches up from the first level: the last, then the middle one.
  EXPECT_EQ(l.ladder.OnMouseWheel(0, 240, 100, 100), 1);
  EXPECT_EQ(l.ladder.GetSelectedLevel(), 1);
  EXPECT_EQ(l.ladder.OnMouseWheel(0, 240, 1000, 1000), 0);  // outside

  // A single level starts no selection either way.
  Ladder one(*Stock());
  const TickItem single = Tick(10000, 100, 10000, 10010);
  one.ladder.TakeTicks(&single, 1, TRUE, 0);
  one.ladder.Draw(&canvas.dc, nullptr);
  EXPECT_EQ(one.ladder.OnKeyDown(VK_UP, 0, 0, nullptr), 1);
  EXPECT_EQ(one.ladder.OnKeyDown(VK_DOWN, 0, 0, nullptr), 1);
  EXPECT_FALSE(one.ladder.IsSelecting());
}

TEST_F(PriceLadderTest, BarsGrowFromTheMiddleAndTheSelectionLineIsExclusiveOr) {
  Ladder l(*Stock());
  const TickItem ticks[] = {Tick(10050, 4000, 10050, 10060), Tick(9950, 6000, 9940, 9950)};
  l.ladder.TakeTicks(ticks, 2, TRUE, 0);  // 4000 sold at 10.05, 2000 bought at 9.95
  platform::RecordingDC surface(226, 400, RGB(0, 0, 0));
  CDC dc;
  dc.Attach(surface.Handle());
  l.ladder.Draw(&dc, nullptr);
  const RECT plot = l.ladder.GetPlotRect();
  const int width = plot.right - plot.left;
  ASSERT_EQ(l.ladder.GetColumnCount() % 2, 0);
  ASSERT_EQ(l.ladder.GetRowCount() % 2, 0);
  const int middle = plot.left + width / 2;  // the middle column line of an even count
  const int sellY = l.ladder.GetLevelYs()[0], buyY = l.ladder.GetLevelYs()[1];
  EXPECT_LT(sellY, buyY);  // the higher price higher up
  // The largest volume reaches half the plot; the other is in proportion.
  const int sellEnd = middle + width * 4000 / (2 * 4000), buyStart = middle - width * 2000 / (2 * 4000);
  EXPECT_EQ(surface.Pixel(middle + 3, sellY), *PanelColour(10));
  EXPECT_EQ(surface.Pixel(sellEnd - 1, sellY), *PanelColour(10));
  EXPECT_NE(surface.Pixel(sellEnd + 1, sellY), *PanelColour(10));
  EXPECT_EQ(surface.Pixel(middle - 3, buyY), *PanelColour(9));
  EXPECT_EQ(surface.Pixel(buyStart, buyY), *PanelColour(9));
  EXPECT_NE(surface.Pixel(buyStart - 2, buyY), *PanelColour(9));
  EXPECT_NE(surface.Pixel(middle + 3, buyY), *PanelColour(9));

  // The selected level's line inverts the pixels it crosses, from left + 1 to right - 2.
  std::vector<COLORREF> before;
  for (int x = plot.left; x < plot.right; ++x) before.push_back(surface.Pixel(x, sellY));
  ASSERT_EQ(l.ladder.OnKeyDown(VK_DOWN, 0, 0, nullptr), 1);
  l.ladder.Draw(&dc, nullptr);
  const ColorSetting* cursor = GetPublicData()->GetColorItem(55);
  ASSERT_NE(cursor, nullptr);
  for (int x = plot.left; x < plot.right; ++x) {
    const COLORREF was = before[x - plot.left], now = surface.Pixel(x, sellY);
    if (x >= plot.left + 1 && x < plot.right - 1) {
      EXPECT_EQ(now, (was ^ cursor->color) & 0xFFFFFF) << x;
    } else {
      EXPECT_EQ(now, was) << x;
    }
  }
  // The header above the plot names the selected price and its volumes in hands.
  platform::DrawRecorder recorder;
  l.ladder.Draw(&dc, nullptr);
  std::vector<std::string> header;
  for (const auto& call : recorder.Calls(platform::DrawKind::Text))
    if (call.rect.bottom <= plot.top) header.push_back(call.text);
  EXPECT_EQ(header, (std::vector<std::string>{"价:", "10.05", "卖:", "0", "买:", "40"}));
  dc.Detach();
}

TEST_F(PriceLadderTest, PriceTextsKeepTheirDecimals) {
  struct Case {
    int value, unit, decimals;
    const char* text;
  } const cases[] = {{1235, 1000, 2, "1.23"}, {1005, 1000, 3, "1.005"}, {12, 1000, 2, "0.01"},
                     {7, 100, 3, "0.070"},    {123456, 1000, 0, "123"}};
  for (const Case& c : cases) EXPECT_STREQ(CDrawRPriceLadder::PriceText(c.value, c.unit, c.decimals), c.text);
}

TEST_F(PriceLadderTest, ThePaneShowsTheLadderBelowTheQuotesAndAsksForTheDay) {
  PaneOfStock p(Stock(), PANEL_TICKS);
  CCutRBottom& pane = p.pane;
  const RECT area = p.area;
  pane.SetPanelType(PANEL_LADDER);
  ASSERT_NE(pane.GetPriceLadder(), nullptr);
  EXPECT_TRUE(pane.GetPriceLadder()->IsShown());
  EXPECT_FALSE(pane.GetDetailTable()->IsShown());
  RECT quote, ladder;
  pane.GetQuoteTable()->GetAreaRect(&quote);
  pane.GetPriceLadder()->GetAreaRect(&ladder);
  EXPECT_EQ(ladder.top, quote.bottom);
  EXPECT_EQ(ladder.bottom, area.bottom - 4);
  // The kind's requests: the quote table's first, then the ladder's day.
  CPtrArray packets;
  CArray<SHORT, SHORT> lengths;
  SHORT length = 0;
  BYTE* own = pane.MakeRequests(nullptr, 7, &length, PANEL_QUOTE_ONLY, 0, &packets, &lengths);
  ASSERT_NE(own, nullptr);
  WORD type;
  memcpy(&type, own, 2);
  EXPECT_EQ(type, ANSWER_LADDER_TICKS);
  delete[] own;
  ASSERT_EQ(packets.GetSize(), 1);
  memcpy(&type, packets[0], 2);
  EXPECT_EQ(type, ANSWER_QUOTE);
  delete[] static_cast<BYTE*>(packets[0]);
  // A double click gives the ladder the quote table's place, a second one gives it back.
  pane.OnLButtonDblClk(0, 100, ladder.top + 50, nullptr);
  EXPECT_FALSE(pane.GetQuoteTable()->IsShown());
  pane.OnLButtonDblClk(0, 100, 200, nullptr);
  EXPECT_TRUE(pane.GetQuoteTable()->IsShown());
}

}  // namespace

namespace {

// A spacing given in pixels lets the count follow the plot: a fixed count set before is given up.
TEST_F(PriceLadderTest, SpacingsMakeTheCountsFollowThePlot) {
  RECT area{0, 0, 226, 400};
  CDrawRPriceLadder ladder{&area, 60, 30, 30, 40};
  ladder.MoveTo(&area, nullptr);
  ladder.SetRowCount(7, TRUE);
  ladder.SetColumnCount(3, TRUE);
  ladder.SetRowSpacing(25);
  ladder.SetColumnSpacing(40);
  struct Size {
    int width, height;
  };
  for (const Size s : {Size{226, 400}, Size{300, 640}, Size{150, 260}}) {
    const RECT next{0, 0, s.width, s.height};
    ladder.MoveTo(&next, nullptr);
    const RECT plot = ladder.GetPlotRect();
    EXPECT_EQ(ladder.GetRowCount(), (plot.bottom - plot.top) / 25) << s.height;
    EXPECT_EQ(ladder.GetColumnCount(), (plot.right - plot.left) / 40) << s.width;
  }
  // A zero spacing leaves no lines rather than dividing by it.
  ladder.SetRowSpacing(0);
  EXPECT_EQ(ladder.GetRowCount(), 0);
}

}  // namespace
