// The cost-distribution pane of the right side: its place in the pane, its figure slots, and the
// holding costs it computes from the stock's day bars and circulating shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>
#include <iterator>

#include "chartbase/CostDistribution.h"
#include "charts/rightpanels/CutRCostPane.h"
#include "charts/rightpanels/DrawRStockTitle.h"
#include "charts/rightpanels/tests/PanelFixture.h"
#include "localdata/LocalDiskLink.h"
#include "win32/RecordingDC.h"

namespace {

class CostPaneTest : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    m_switches = GetPublicData()->m_switches[0];
    m_spread = GetCostDistributionSettings()->spreadMode;
  }
  void TearDown() override {
    GetPublicData()->m_switches[0] = m_switches;
    GetCostDistributionSettings()->spreadMode = m_spread;
    PanelFixture::TearDown();
  }
  // The pane's requests answered by the store and handed back to it.
  static void Feed(CCutRBottom& pane) {
    CPtrArray packets;
    CArray<SHORT, SHORT> lengths;
    SHORT length = 0;
    const int serial = (BYTE)NextRequestSerial(1);
    BYTE* main = pane.MakeRequests(nullptr, serial, &length, 0, 0, &packets, &lengths);
    if (main) packets.Add(main), lengths.Add(length);
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
      for (auto& bytes : ServeFromLocalStore(packets[i], lengths[i])) {
        Answer answer(bytes);
        pane.OnCommData(&answer, nullptr);
      }
      delete[] static_cast<BYTE*>(packets[i]);
    }
  }
  DWORD m_switches = 0;
  int m_spread = 1;
};

// Variant 0 (成本分布) fills the place below the title; variant 1 (庄) its upper two thirds.
TEST_F(CostPaneTest, EachVariantTakesItsShareOfThePane) {
  CStockInfo* stock = Stock(0x1100, 1);
  struct Case {
    int kind, variant;
    bool twoThirds;
  } const cases[] = {{PANEL_COST, 0, false}, {PANEL_COST_HOLDERS, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    PaneOfStock p(stock, c.kind);
    ASSERT_TRUE(p.pane.CanShowKind(c.kind));
    CCutRCostPane* cost = p.pane.GetCostPane(c.variant);
    ASSERT_NE(cost, nullptr);
    ASSERT_NE(cost->GetCostFigure(), nullptr);
    EXPECT_TRUE(cost->IsShown());
    RECT pane, figure;
    cost->GetAreaRect(&pane);
    cost->GetCostFigure()->GetAreaRect(&figure);
    RECT title;
    p.pane.GetTitleTable()->GetAreaRect(&title);
    EXPECT_EQ(pane.top, title.bottom);
    const int h = pane.bottom - pane.top;
    EXPECT_EQ(figure.top, pane.top);
    EXPECT_EQ(figure.bottom - figure.top, c.twoThirds ? h / 3 * 2 : h);
    // The kind asks for the stock's day bars.
    EXPECT_EQ(p.OwnRequestType(c.kind), 0x0402);
  }
  // An index has no holding costs.
  PaneOfStock index(Index(0x1100), PANEL_QUOTE_ONLY);
  EXPECT_FALSE(index.pane.CanShowKind(PANEL_COST));
}

// Each pane registers its figure in its variant's slot and empties only that slot when it goes.
TEST_F(CostPaneTest, APaneEmptiesOnlyItsOwnSlot) {
  const RECT area{0, 0, 200, 300};
  CQvViewObj host;
  auto* first = new CCutRCostPane(&area, Stock(), &host, 0);
  auto* second = new CCutRCostPane(&area, Stock(), &host, 1);
  first->CreateFigure(PANEL_COST);
  second->CreateFigure(PANEL_COST_HOLDERS);
  EXPECT_EQ(first->GetFigure(FALSE), first);
  EXPECT_EQ(second->GetFigure(TRUE), second->GetCostFigure());
  EXPECT_EQ(GetCostPaneFigure(0), first->GetCostFigure());
  EXPECT_EQ(GetCostPaneFigure(1), second->GetCostFigure());
  delete first;
  EXPECT_EQ(GetCostPaneFigure(0), nullptr);
  EXPECT_EQ(GetCostPaneFigure(1), second->GetCostFigure());
  delete second;
  EXPECT_EQ(GetCostPaneFigure(1), nullptr);
  // A variant the pane does not know makes no figure.
  CCutRCostPane other(&area, Stock(), &host, 2);
  EXPECT_EQ(other.CreateFigure(PANEL_COST), nullptr);
}

// The share of the holdings bought at or below the day's close (获利盘), from the store's day bars
// back to one turnover of the circulating shares, each bar's volume spread evenly over its range:
// checked against that definition computed here with plain loops.
TEST_F(CostPaneTest, TheProfitShareFollowsTheDayBarsBackToOneTurnover) {
  GetCostDistributionSettings()->spreadMode = 2;
  GetPublicData()->m_switches[0] = (m_switches & ~0x3A00000u) | COST_SCHEME_FIRE;
  for (int index : {0, 2, 4}) {
    SCOPED_TRACE(index);
    CStockInfo* stock = Stock(0x1100, index);
    PaneOfStock p(stock, PANEL_COST);
    Feed(p.pane);
    CDrawRCostFigure* figure = p.pane.GetCostPane(0)->GetCostFigure();
    const int n = figure->GetDayBarCount();
    ASSERT_GT(n, 20) << "no day bars answered";
    const KLineRecord* bars = figure->GetDayBars();
    CostCalcResult result;
    ASSERT_TRUE(figure->Compute(-1, &result));
    const CostStatistics* stats = GetCostStatistics();
    EXPECT_EQ(stats->date, bars[n - 1].nTime);

    // Back from the last bar until the volumes reach the circulating shares (or half a year).
    const double shares = figure->GetShareCapital() * 10000.0;
    int from = std::max(0, n - 1 - 120);
    if (figure->GetShareCapital() >= 0) {
      double sum = 0;
      for (from = n - 1; from > 0; --from) {
        sum += bars[from].nVolume;
        if (sum >= shares) break;
      }
    }
    const double close = bars[n - 1].nClose;
    double below = 0, all = 0;
    for (int i = from; i < n; ++i) {
      const double low = bars[i].nLow, high = bars[i].nHigh, v = bars[i].nVolume;
      double share = high > low ? (close - low) / (high - low) : (low <= close ? 1 : 0);
      share = std::clamp(share, 0.0, 1.0);
      below += v * share;
      all += v;
    }
    ASSERT_GT(all, 0);
    EXPECT_NEAR(stats->profitRatio, below / all, 0.03);
  }
}

// Drawn over its plot: the rows of the distribution and its caption with the day.
TEST_F(CostPaneTest, ThePaneDrawsTheRowsAndTheDay) {
  GetPublicData()->m_switches[0] = (m_switches & ~0x3A00000u) | COST_SCHEME_PLAIN;
  CStockInfo* stock = Stock(0x1100, 1);
  PaneOfStock p(stock, PANEL_COST);
  Feed(p.pane);
  CCutRCostPane* cost = p.pane.GetCostPane(0);
  const int n = cost->GetCostFigure()->GetDayBarCount();
  ASSERT_GT(n, 0);
  const KLineRecord& last = cost->GetCostFigure()->GetDayBars()[n - 1];
  platform::RecordingDC recording(300, 1000);
  CDC dc;
  dc.Attach(recording.Handle());
  cost->DrawPane(&dc, RECT{0, 0, 300, 1000});
  dc.Detach();
  CString caption;
  caption.Format("成本分布 %04d-%02d-%02d", last.nTime / 10000, last.nTime / 100 % 100, last.nTime % 100);
  bool captioned = false;
  int rows = 0;
  const RECT plot = cost->GetCostFigure()->GetPlotRect();
  for (const auto& call : recording.Calls()) {
    if (call.kind == platform::DrawKind::Text && call.text == (LPCSTR)caption) captioned = true;
    if (call.kind == platform::DrawKind::Line)
      for (const POINT& pt : call.points) rows += pt.y > plot.top && pt.y < plot.bottom ? 1 : 0;
  }
  EXPECT_TRUE(captioned);
  EXPECT_GT(rows, 20) << "no rows of the distribution";
}

// The texts of the layered schemes (the layer boxes over the date, profit, trapped and
// circulating lines) stand under the picture: no row or outline of the distribution runs into
// any of them, at the panel's size in a full screen and in a 900 x 600 window.
TEST_F(CostPaneTest, TheTextsStandUnderThePictureWithoutOverlappingIt) {
  CStockInfo* stock = Stock(0x1100, 1);
  const struct {
    DWORD scheme;
    const char* box;  // what every layer box says
  } schemes[] = {{COST_SCHEME_FIRE, "天前"}, {COST_SCHEME_ACTIVE, "天内"}};
  const RECT sizes[] = {{0, 0, 226, 980}, {0, 0, 226, 420}};
  for (const auto& scheme : schemes) {
    GetPublicData()->m_switches[0] = (m_switches & ~0x3A00000u) | scheme.scheme;
    for (const RECT& size : sizes) {
      SCOPED_TRACE(scheme.box);
      SCOPED_TRACE(size.bottom);
      PaneOfStock p(stock, PANEL_COST);
      p.pane.MoveTo(&size, nullptr);
      Feed(p.pane);
      CCutRCostPane* cost = p.pane.GetCostPane(0);
      RECT area;
      cost->GetAreaRect(&area);
      platform::RecordingDC recording(size.right, size.bottom);
      CDC dc;
      dc.Attach(recording.Handle());
      cost->DrawPane(&dc, size);
      dc.Detach();
      // The distribution draws after the caption: its lines, then its boxes and texts.
      const auto& calls = recording.Calls();
      size_t first = calls.size();
      for (size_t i = 0; i < calls.size() && first == calls.size(); ++i)
        if (calls[i].kind == platform::DrawKind::Text && std::string(calls[i].text).rfind("成本分布 ", 0) == 0) first = i + 1;
      ASSERT_LT(first, calls.size()) << "no caption";
      std::vector<POINT> picture;
      std::vector<RECT> texts;
      int boxes = 0;
      bool dated = false;
      for (size_t i = first; i < calls.size(); ++i) {
        const platform::DrawCall& call = calls[i];
        if (call.kind == platform::DrawKind::Line) picture.insert(picture.end(), call.points.begin(), call.points.end());
        if (call.kind == platform::DrawKind::Text || call.kind == platform::DrawKind::Fill) texts.push_back(call.rect);
        if (call.kind == platform::DrawKind::Text) {
          boxes += call.text.find(scheme.box) != std::string::npos;
          dated |= call.text.rfind("成本分布日期：", 0) == 0;
          // Every text lies inside the figure's area.
          EXPECT_GE(call.rect.left, area.left) << call.text;
          EXPECT_LE(call.rect.right, area.right) << call.text;
          EXPECT_GE(call.rect.top, area.top) << call.text;
          EXPECT_LE(call.rect.bottom, area.bottom) << call.text;
        }
      }
      ASSERT_GT(picture.size(), 40u) << "no rows of the distribution";
      EXPECT_TRUE(dated);
      EXPECT_GT(boxes, 0);
      int lowestRow = INT_MIN, highestText = INT_MAX;
      for (const POINT& pt : picture) lowestRow = std::max(lowestRow, (int)pt.y);
      for (const RECT& r : texts) highestText = std::min(highestText, (int)r.top);
      EXPECT_LT(lowestRow, highestText);
      for (const RECT& r : texts)
        for (const POINT& pt : picture)
          ASSERT_FALSE(pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
              << "a row at (" << pt.x << ", " << pt.y << ") runs into the text at " << r.left << "," << r.top << "-"
              << r.right << "," << r.bottom;
    }
  }
  // The plain scheme has no texts: its picture keeps the whole height.
  GetPublicData()->m_switches[0] = (m_switches & ~0x3A00000u) | COST_SCHEME_PLAIN;
  PaneOfStock p(stock, PANEL_COST);
  Feed(p.pane);
  CDrawRCostFigure* figure = p.pane.GetCostPane(0)->GetCostFigure();
  platform::RecordingDC recording(300, 1000);
  CDC dc;
  dc.Attach(recording.Handle());
  p.pane.GetCostPane(0)->DrawPane(&dc, RECT{0, 0, 300, 1000});
  dc.Detach();
  RECT area;
  figure->GetAreaRect(&area);
  EXPECT_GE(figure->GetPlotRect().bottom, area.bottom - 30);
}

}  // namespace

namespace {

// The day a K-line page hands the figure picks the last bar on or before it: a day between two
// bars the earlier one, a day before all bars the first, 0 the newest.
TEST(CostFigureDayTest, TheShownBarIsTheLastOneOnOrBeforeTheDay) {
  const int dates[] = {20241202, 20241203, 20241205, 20241206};
  std::vector<BarWords> bars(std::size(dates));
  for (size_t i = 0; i < bars.size(); ++i) bars[i].v[0] = dates[i];
  CDrawRCostFigure figure;
  figure.SetDayBars(bars.data(), (int)bars.size(), -1);
  const struct {
    int day, bar;
  } cases[] = {{0, -1}, {20241203, 1}, {20241204, 1}, {20241206, 3}, {20250101, 3}, {20240101, 0}};
  for (const auto& c : cases) {
    figure.FollowDay(c.day);
    EXPECT_EQ(figure.GetShownDay(), c.day);
    EXPECT_EQ(figure.ShownBar(), c.bar) << c.day;
  }
}

}  // namespace
