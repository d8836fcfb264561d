// Lines drawn with the mouse on the K-line page of the running terminal: the drawing tool bar
// arms each tool, the mouse places a segment, a golden section and a text, and after a restart the
// page shows them on the same bars.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "chartbase/PublicData.h"
#include "charts/drawtools/DrawLineCatalogue.h"
#include "charts/drawtools/DrawToolBar.h"
#include "charts/drawtools/MarkDrawLines.h"
#include "charts/drawtools/UserDrawLine.h"
#include "testing/ScreenPixels.h"
#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/special/StarField.h"
#include "display/Desktop.h"
#include "join/OpenPages.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"

namespace {


struct PlacedLine {
  int command;
  double x1, y1, x2, y2;
};

class DrawingTerminalTest : public terminal_testing::TerminalTest {
 protected:
  DrawingTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayTrading) {}

  CTerminalPageFrame* StartOnKLine() {
    if (!Start()) return nullptr;
    CFrameWnd* frame = nullptr;
    if (!OpenPageOrDefault("技术分析", &frame)) return nullptr;
    Settle();
    return terminal_testing::ActivePage();
  }
  static POINT OnScreen(CViewCutPage* view, int x, int y) {
    RECT r{x, y, x + 1, y + 1};
    view->LPtoDP(&r);
    POINT screen{r.left, r.top};
    ::ClientToScreen(view->m_hWnd, &screen);
    return screen;
  }
  // Presses the tool's button on the drawing tool bar.
  void ChooseTool(UINT command) {
    CDrawToolBar* bar = GetDrawToolBar();
    ASSERT_NE(bar, nullptr);
    CToolBarCtrl* strip = bar->GetToolStrip();
    ASSERT_NE(strip, nullptr);
    RECT button;
    ASSERT_TRUE(strip->GetRect((int)command, &button));
    platform::desktop::ClickClient(strip->m_hWnd, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    Settle();
  }
  // Presses at one point, moves to another and releases; `held` receives the cursor's clip
  // rectangle while the button is held.
  void Drag(CViewCutPage* view, POINT from, POINT to, RECT* held = nullptr) {
    const POINT a = OnScreen(view, from.x, from.y), b = OnScreen(view, to.x, to.y);
    platform::desktop::MouseMove(a.x, a.y);
    platform::desktop::MouseDown();
    Settle();
    platform::desktop::MouseMove((a.x + b.x) / 2, (a.y + b.y) / 2);
    Settle();
    if (held) ::GetClipCursor(held);
    platform::desktop::MouseMove(b.x, b.y);
    Settle();
    platform::desktop::MouseUp();
    Settle();
  }
  static std::vector<PlacedLine> LinesOf(CDrawTechKLine* main) {
    std::vector<PlacedLine> out;
    CDrawnLineSet& set = main->GetDrawnLines();
    for (int i = 0; i < set.GetCount(); ++i) {
      auto* line = dynamic_cast<CUserDrawLine*>(set.GetAt(i));
      if (!line) continue;
      const DrawLineValueRect v = line->GetValues();
      out.push_back(PlacedLine{line->GetCommand(), v.x1, v.y1, v.x2, v.y2});
    }
    return out;
  }
  // The view's client pixels as the screen shows them.
  static std::vector<uint32_t> Pixels(CViewCutPage* view) { return ClientPixels(view->m_hWnd); }
  // A fresh paint of the page: the lines' dates turn back into bars.
  void Paint(CViewCutPage* view) {
    view->Invalidate(FALSE);
    view->UpdateWindow();
    Settle();
  }
};

TEST_F(DrawingTerminalTest, ASegmentAGoldenSectionAndATextDrawnWithTheMouseAreInPlaceAfterARestart) {
  CTerminalPageFrame* tech = StartOnKLine();
  ASSERT_NE(tech, nullptr);
  CViewCutPage* view = terminal_testing::PageView(tech);
  CCutTechAnalysis* page = terminal_testing::KLine(tech);
  ASSERT_NE(page, nullptr);
  CDrawTechKLine* main = page->GetMainFigure();
  ASSERT_NE(main, nullptr);
  const CString code = page->GetStock()->GetCode();
  view->SetFocus();
  // The page's key opens the drawing tool bar at the page's top right.
  platform::desktop::KeyDown(VK_CONTROL);
  platform::desktop::PressKey('X');
  platform::desktop::KeyUp(VK_CONTROL);
  Settle();
  ASSERT_EQ(IsDrawToolBarVisible(), 1);

  const RECT plot = main->GetPlotRect();
  const int first = main->GetFirstBar(), shown = main->GetVisibleCount();
  ASSERT_GE(shown, 40);
  auto at = [&](int bar, double height) {
    return POINT{main->GetBarX(first + bar), plot.top + (int)((plot.bottom - plot.top) * height)};
  };
  ChooseTool(ID_DRAWLINE_SEGMENT);
  EXPECT_EQ(view->GetDrawTool(), ID_DRAWLINE_SEGMENT);
  RECT held{};
  Drag(view, at(5, 0.7), at(25, 0.3), &held);
  // The held mouse stays within the figure's plot, and is free again after the release.
  const POINT plotTopLeft = OnScreen(view, plot.left, plot.top), plotBottomRight = OnScreen(view, plot.right, plot.bottom);
  EXPECT_EQ(held.left, plotTopLeft.x);
  EXPECT_EQ(held.top, plotTopLeft.y);
  EXPECT_EQ(held.right, plotBottomRight.x);
  EXPECT_EQ(held.bottom, plotBottomRight.y);
  RECT released{};
  ::GetClipCursor(&released);
  EXPECT_FALSE(::EqualRect(&released, &held));
  // The drag painted the line over a picture of the page; once let go, the screen is what a
  // whole repaint shows.
  const std::vector<uint32_t> afterDrag = Pixels(view);
  Paint(view);
  EXPECT_TRUE(afterDrag == Pixels(view));
  ChooseTool(ID_DRAWLINE_GOLDEN);
  Drag(view, at(10, 0.2), at(30, 0.6));
  ChooseTool(ID_DRAWLINE_TEXT);
  Drag(view, at(20, 0.5), at(20, 0.5));
  EXPECT_EQ(view->GetDrawTool(), 0) << "a placed line disarms the tool";
  Paint(view);

  const std::vector<PlacedLine> drawn = LinesOf(main);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].command, ID_DRAWLINE_SEGMENT);
  EXPECT_EQ(drawn[0].x1, first + 5);
  EXPECT_EQ(drawn[0].x2, first + 25);
  EXPECT_GT(drawn[0].y2, drawn[0].y1) << "the segment rises to the right";
  EXPECT_EQ(drawn[1].command, ID_DRAWLINE_GOLDEN);
  EXPECT_EQ(drawn[1].x1, first + 10);
  EXPECT_EQ(drawn[2].command, ID_DRAWLINE_TEXT);
  EXPECT_EQ(drawn[2].x1, first + 20);

  terminal_testing::CloseInProcess(app, [this] { Settle(); });
  app = nullptr;

  tech = StartOnKLine();
  ASSERT_NE(tech, nullptr);
  view = terminal_testing::PageView(tech);
  page = terminal_testing::KLine(tech);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetStock()->GetCode(), code);
  main = page->GetMainFigure();
  Paint(view);
  const std::vector<PlacedLine> back = LinesOf(main);
  ASSERT_EQ(back.size(), drawn.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].command, drawn[i].command) << i;
    EXPECT_EQ(back[i].x1, drawn[i].x1) << i;
    EXPECT_EQ(back[i].x2, drawn[i].x2) << i;
    EXPECT_DOUBLE_EQ(back[i].y1, drawn[i].y1) << i;
    EXPECT_DOUBLE_EQ(back[i].y2, drawn[i].y2) << i;
  }
  EXPECT_STREQ(dynamic_cast<CTextDrawLine*>(main->GetDrawnLines().GetAt(2))->GetText(), DRAWLINE_TEXT_PROMPT);

  // While the mouse holds the segment's end, each move repaints only where the line was and is,
  // over the kept picture of the page: the screen is what a whole repaint with the line on top
  // shows, with nothing left where the line was before.
  const POINT end = main->GetDrawnLines().GetAt(0)->GetHandlePoint(2);
  const POINT from = OnScreen(view, end.x, end.y), to = OnScreen(view, end.x - 120, end.y + 90);
  platform::desktop::MouseMove(from.x, from.y);
  platform::desktop::MouseDown();
  Settle();
  for (int step = 1; step <= 3; ++step) {
    platform::desktop::MouseMove(from.x + (to.x - from.x) * step / 3, from.y + (to.y - from.y) * step / 3);
    Settle();
  }
  const std::vector<uint32_t> dragged = Pixels(view);
  Paint(view);
  EXPECT_TRUE(dragged == Pixels(view));
  platform::desktop::MouseUp();
  Settle();
}

// The bar's command toggles one bar: hidden by the second, shown again in its place by the
// third; Ctrl+X on the bar hides it and leaves Ctrl up; a page that is no chart page hides it.
TEST_F(DrawingTerminalTest, TheDrawingToolBarTogglesInPlaceAndLeavesPagesThatAreNoChartPages) {
  CTerminalPageFrame* tech = StartOnKLine();
  ASSERT_NE(tech, nullptr);
  tech->SendMessage(WM_COMMAND, ID_VIEW_DRAW_TOOL_BAR, 0);
  Settle();
  CDrawToolBar* bar = GetDrawToolBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(IsDrawToolBarVisible(), 1);
  RECT first, client;
  bar->GetWindowRect(&first);
  // At the top right of the page: 4 pixels inside its right edge, 20 below its top.
  CWnd* data = tech->GetDataView();
  ASSERT_NE(data, nullptr);
  data->GetClientRect(&client);
  POINT origin{0, 0};
  ::ClientToScreen(tech->m_hWnd, &origin);
  EXPECT_EQ(first.right, origin.x + client.right - 4);
  EXPECT_EQ(first.top, origin.y + client.top + 20);
  tech->SendMessage(WM_COMMAND, ID_VIEW_DRAW_TOOL_BAR, 0);
  Settle();
  EXPECT_EQ(IsDrawToolBarVisible(), 0);
  tech->SendMessage(WM_COMMAND, ID_VIEW_DRAW_TOOL_BAR, 0);
  Settle();
  EXPECT_EQ(GetDrawToolBar(), bar) << "shown again, not made anew";
  // Every button within the bar, in rows of the bar's width.
  for (UINT command : DRAW_TOOL_BAR_COMMANDS) {
    RECT button;
    ASSERT_TRUE(bar->GetToolStrip()->GetRect((int)command, &button));
    ::MapWindowPoints(bar->GetToolStrip()->m_hWnd, nullptr, (POINT*)&button, 2);
    RECT meet;
    EXPECT_TRUE(::IntersectRect(&meet, &button, &first) && ::EqualRect(&meet, &button)) << command;
  }
  RECT again;
  bar->GetWindowRect(&again);
  EXPECT_TRUE(::EqualRect(&first, &again));
  // Ctrl+X with the bar focused.
  bar->SetFocus();
  platform::desktop::KeyDown(VK_CONTROL);
  platform::desktop::PressKey('X');
  Settle();
  EXPECT_EQ(IsDrawToolBarVisible(), 0);
  EXPECT_GE(::GetKeyState(VK_CONTROL), 0) << "Ctrl is not left reported as held";
  platform::desktop::KeyUp(VK_CONTROL);
  // Shown again, then the quote board comes to the front: the bar hides within half a second.
  tech->SendMessage(WM_COMMAND, ID_VIEW_DRAW_TOOL_BAR, 0);
  Settle();
  ASSERT_EQ(IsDrawToolBarVisible(), 1);
  ASSERT_NE(terminal::OpenQuoteBoard(), nullptr);
  Settle();
  EXPECT_EQ(IsDrawToolBarVisible(), 0);
}

}  // namespace

namespace {

// The K-line page's menu command opens the star field of the page's market: one star per share
// with its price from the store's answer, and the 涨盘 preset moves the vertical axis to the rise.
TEST_F(DrawingTerminalTest, TheStarFieldOpensFromTheChartPageWithAStarPerShare) {
  CTerminalPageFrame* tech = StartOnKLine();
  ASSERT_NE(tech, nullptr);
  CViewCutPage* view = terminal_testing::PageView(tech);
  ASSERT_NE(view, nullptr);
  view->SendMessage(WM_COMMAND, 30024, 0);
  Settle();
  auto* stars = dynamic_cast<CCutStarField*>(view->GetCurrentPane());
  ASSERT_NE(stars, nullptr);
  ASSERT_GT(stars->GetStockCount(), 0);
  ASSERT_EQ((size_t)stars->GetStockCount(), stars->GetPoints().size());
  for (const StarPoint& p : stars->GetPoints()) {
    const CStockInfo* stock = stars->StockOf(p);
    ASSERT_NE(stock, nullptr);
    const double y = p.y;
    EXPECT_GT(y, 0.0) << CString(stock->m_code.szCode, 6).GetString();
  }
  tech->SendMessage(WM_COMMAND, 29180, 0);  // 涨盘星空图
  Settle();
  int x = 0, y = 0;
  stars->GetAxisItems(&x, &y);
  EXPECT_EQ(11157, x);
  EXPECT_EQ(10057, y);
  for (const StarPoint& p : stars->GetPoints()) {
    const double rise = p.y;
    EXPECT_LE(rise, 11.0);
    EXPECT_GE(rise, -11.0);
  }
}

}  // namespace
