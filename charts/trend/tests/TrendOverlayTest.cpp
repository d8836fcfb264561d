// Overlays on the stock intraday page with the sample store: the limit and its message, fixed
// numbers and colours, the shared percent scale that holds every line, the answers and pushes of
// the overlays' own stocks, and the roads that remove them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "charts/trend/DrawTOverlayTrend.h"
#include "charts/trend/tests/TrendPageFixture.h"
#include "chartbase/QvViewObj.h"
#include "pages/ChartPageOps.h"

namespace {

class OverlayPage : public CCutStockTrend {
 public:
  using CCutStockTrend::CCutStockTrend;
  std::vector<std::string> told;

 protected:
  int TellUser(LPCSTR text, LPCSTR, UINT) override {
    told.push_back(text);
    return IDOK;
  }
};

class TrendOverlayTest : public TrendPageFixture {};

// A host that reads the page's own menu instead of showing it.
class MenuHost : public CQvViewObj, public CChartMenuHost {
 public:
  int TrackContextMenu(CMenu* menu) override {
    CMenu* popup = menu ? menu->GetSubMenu(0) : nullptr;
    for (int i = 0; popup && i < (int)popup->GetMenuItemCount(); ++i) ids.push_back((int)popup->GetMenuItemID(i));
    return 1;
  }
  std::vector<int> ids;
};

TEST_F(TrendOverlayTest, LimitNumbersAndColoursFollowTheOrderOfAdding) {
  OverlayPage page(nullptr, Stock(0));
  Open(page);
  // The page's own stock is never overlaid, and says nothing.
  EXPECT_EQ(page.AddOverlay(Stock(0)), nullptr);
  EXPECT_TRUE(page.told.empty());
  CDrawTOverlayTrend* added[3];
  for (int i = 0; i < 3; ++i) ASSERT_NE(added[i] = page.AddOverlay(Stock(i + 1)), nullptr);
  EXPECT_EQ(page.GetAxisMode(), TREND_AXIS_PERCENT);
  // An overlaid stock gives its own figure back; a fourth is refused with the message.
  EXPECT_EQ(page.AddOverlay(Stock(2)), added[1]);
  EXPECT_TRUE(page.told.empty());
  EXPECT_EQ(page.AddOverlay(Stock(4)), nullptr);
  ASSERT_EQ(page.told.size(), 1u);
  EXPECT_EQ(page.told[0], "超出最大叠加支数，不能再叠加！");
  ASSERT_EQ(page.GetOverlayCount(), 3);
  CPublicData* settings = GetPublicData();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(page.GetOverlay(i)->GetOverlayNumber(), i);
    EXPECT_EQ(page.GetOverlay(i)->GetColour(), settings->GetOverlayColorItem(i + 7)) << i;
  }
  // The second goes: the third becomes number 1 with the second's colour, the axis stays shared.
  page.RemoveOverlay(CCutStockTrend::OVERLAY_OF_STOCK, Stock(2), FALSE);
  ASSERT_EQ(page.GetOverlayCount(), 2);
  EXPECT_EQ(page.GetOverlay(1), added[2]);
  EXPECT_EQ(added[2]->GetOverlayNumber(), 1);
  EXPECT_EQ(added[2]->GetColour(), settings->GetOverlayColorItem(8));
  EXPECT_EQ(page.GetAxisMode(), TREND_AXIS_PERCENT);
  // Delete removes all and the price scale comes back.
  EXPECT_EQ(page.OnKeyDown(VK_DELETE, 1, 0, nullptr), 1);
  EXPECT_EQ(page.GetOverlayCount(), 0);
  EXPECT_EQ(page.GetAxisMode(), TREND_AXIS_PRICE);
  EXPECT_EQ(page.GetFigureCount(), 6);  // the page's own: price, volume, three sub-figures, ETF lines
  EXPECT_EQ(page.OnKeyDown(VK_DELETE, 1, 0, nullptr), 0);
}

TEST_F(TrendOverlayTest, AnswersFillEachOverlayAndTheSharedScaleHoldsEveryLine) {
  OverlayPage page(nullptr, Stock(0));
  page.RecalcLayout(&kArea, nullptr, 0);
  page.AddOverlay(Stock(1));
  page.AddOverlay(Stock(2));
  const auto answers = Serve(page);
  // One 0x0302 answer per overlay, each taken by its own figure only.
  std::vector<std::vector<BYTE>> overlayAnswers;
  for (const auto& a : answers) {
    WORD type;
    memcpy(&type, a.data(), 2);
    if (type == PACKET_OVERLAY_TREND) overlayAnswers.push_back(a);
  }
  ASSERT_EQ(overlayAnswers.size(), 2u);
  ASSERT_EQ(page.GetCount(), 241);
  double widest = 0;
  auto widen = [&](const MinutePoint* points, int n, int p) {
    for (int i = 0; i < n; ++i)
      if (points[i].Value > 0 && p > 0) widest = std::max(widest, std::abs(points[i].Value - p) / (double)p);
  };
  widen(page.Series().Points(), page.GetCount(), page.GetPrevClose());
  for (int k = 0; k < 2; ++k) {
    CDrawTOverlayTrend* o = page.GetOverlay(k);
    TrendAnswerView view;
    ASSERT_TRUE(ReadTrendAnswer(overlayAnswers[(size_t)k].data(), (int)overlayAnswers[(size_t)k].size(), &view));
    CodeInfo code;
    memcpy(&code, overlayAnswers[(size_t)k].data() + 8, sizeof code);
    EXPECT_EQ(memcmp(&code, &o->GetStock()->m_code, sizeof code), 0) << k;
    ASSERT_EQ(o->Series().Count(), view.count) << k;
    // The last minute with a price is the answer's own.
    EXPECT_EQ(o->Series().Points()[view.count - 1].Value, view.points[view.count - 1].Price) << k;
    widen(o->Series().Points(), o->Series().Count(), o->GetStock()->m_nPrevClose);
  }
  ASSERT_GT(widest, 0);
  // Every line's farthest minute lies inside the axis: the shared scale is at least the widest.
  EXPECT_GE(page.GetAxisScale() + 1e-9, widest);
  // Drawn over the price plot in their colours.
  TrendCanvas canvas(kArea.right, kArea.bottom);
  canvas.Paint(page);
  const RECT plot = page.GetPriceFigure()->GetPlot();
  for (int k = 0; k < 2; ++k) {
    const COLORREF colour = page.GetOverlay(k)->GetLineColour() & 0xFFFFFF;
    int found = 0;
    for (int y = plot.top; y < plot.bottom; ++y)
      for (int x = plot.left; x < plot.right; x += 3) found += canvas.At(x, y) == colour;
    EXPECT_GT(found, 50) << k;
  }
  // The overlay's push moves its last minute; the page's own line stays.
  CStockInfo* second = page.GetOverlay(1)->GetStock();
  std::vector<BYTE> push = QuotePush(second->m_code);
  ASSERT_GT(push.size(), 20u + 144);
  const int last = page.GetOverlay(1)->Series().Count() - 1;
  const int price = page.GetOverlay(1)->Series().Points()[last].Value + 30;
  memcpy(&push[20 + 44], &price, 4);
  const WORD minute = (WORD)last;
  memcpy(&push[20 + 8], &minute, 2);
  const int own = page.Series().Points()[240].Value;
  page.TakeAnswer(push.data(), (int)push.size());
  EXPECT_EQ(page.GetOverlay(1)->Series().Points()[last].Value, price);
  EXPECT_EQ(page.Series().Points()[240].Value, own);
}

TEST_F(TrendOverlayTest, DroppedStockIsOverlaidAndTheDayModesAndAStockSwitchRemoveOverlays) {
  OverlayPage page(nullptr, Stock(0));
  Open(page);
  FigureMessage drop{13, nullptr, Stock(3), nullptr};
  EXPECT_EQ(page.OnPageMessage(0x20000, (LPARAM)&drop), 1);
  ASSERT_EQ(page.GetOverlayCount(), 1);
  FigureMessage other{12, nullptr, Stock(4), nullptr};
  EXPECT_EQ(page.OnPageMessage(0x20000, (LPARAM)&other), 0);
  // Tab (TICK) drops them.
  page.OnKeyDown(VK_TAB, 1, 0, nullptr);
  EXPECT_EQ(page.GetOverlayCount(), 0);
  page.OnKeyDown(VK_TAB, 1, 0, nullptr);
  page.AddOverlay(Stock(3));
  page.ShowSeveralDays(2);
  EXPECT_EQ(page.GetOverlayCount(), 0);
  page.ShowOneDay();
  // Switching to the overlaid stock takes it off; the old stock returns as an overlay at the next
  // switch.
  page.AddOverlay(Stock(3));
  ASSERT_EQ(page.SetStockRecord(Stock(3)), 1);
  EXPECT_EQ(page.GetOverlayCount(), 0);
  EXPECT_TRUE(page.HasPendingOverlay());
  ASSERT_EQ(page.SetStockRecord(Stock(5)), 1);
  ASSERT_EQ(page.GetOverlayCount(), 1);
  EXPECT_EQ(memcmp(&page.GetOverlay(0)->GetStock()->m_code, &Stock(0)->m_code, sizeof(CodeInfo)), 0);
}

TEST_F(TrendOverlayTest, LabelPressSelectsAndTheSelectedOverlayIsRemovedByItsCommand) {
  OverlayPage page(nullptr, Stock(0));
  Open(page);
  page.AddOverlay(Stock(1));
  page.AddOverlay(Stock(2));
  TrendCanvas canvas(kArea.right, kArea.bottom);
  canvas.Paint(page);  // the title places the labels
  // The second overlay's name in its colour in the title strip, where its label box is.
  RECT area;
  page.GetPriceFigure()->GetArea(&area);
  const int labelX = page.GetOverlay(1)->GetLabelLeft();
  ASSERT_GT(labelX, area.left);
  const COLORREF colour = page.GetOverlay(1)->GetLineColour() & 0xFFFFFF;
  int inColour = 0;
  for (int x = labelX; x < labelX + page.GetOverlay(1)->GetLabelWidth(); ++x)
    for (int y = area.top; y < area.top + TREND_TITLE_HEIGHT; ++y) inColour += canvas.At(x, y) == colour;
  EXPECT_GT(inColour, 10);
  // A press on the plot selects no overlay.
  page.OnLButtonDown(0, labelX + 2, area.top + TREND_TITLE_HEIGHT + 40, nullptr);
  EXPECT_FALSE(page.GetOverlay(1)->IsSelected());
  EXPECT_EQ(page.OnLButtonDown(0, labelX + 2, area.top + 8, nullptr), 1);
  EXPECT_TRUE(page.GetOverlay(1)->IsSelected());
  EXPECT_FALSE(page.GetOverlay(0)->IsSelected());
  EXPECT_EQ(page.OnCommand(28722), 1);
  ASSERT_EQ(page.GetOverlayCount(), 1);
  EXPECT_EQ(memcmp(&page.GetOverlay(0)->GetStock()->m_code, &Stock(1)->m_code, sizeof(CodeInfo)), 0);
  EXPECT_EQ(CDrawTOverlayTrend::GetSelected(), -1);
}

// The right button on an overlay's name selects it and shows its own menu with 删除叠加; elsewhere
// the page's menu is the view's.
TEST_F(TrendOverlayTest, TheRightButtonOnAnOverlaysNameShowsItsRemoveMenu) {
  MenuHost host;
  OverlayPage page(&host, Stock(0));
  Open(page);
  page.AddOverlay(Stock(1));
  TrendCanvas canvas(kArea.right, kArea.bottom);
  canvas.Paint(page);
  RECT area;
  page.GetPriceFigure()->GetArea(&area);
  const int labelX = page.GetOverlay(0)->GetLabelLeft();
  EXPECT_EQ(page.TestCommand(&host, 28722, 0), 0);
  EXPECT_EQ(page.GetContextMenuId(0, labelX + 1, area.top + 8), kPageShowedOwnMenu);
  EXPECT_EQ(host.ids, std::vector<int>{28722});
  EXPECT_EQ(page.TestCommand(&host, 28722, 0), 1);
  EXPECT_EQ(page.GetContextMenuId(0, labelX + 1, area.top + 200), 24300);
  EXPECT_EQ(host.ids.size(), 1u);
  EXPECT_EQ(page.ForwardToChildren(28722, 0), 1);
  EXPECT_EQ(page.GetOverlayCount(), 0);
}

}  // namespace
