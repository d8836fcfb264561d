// Splitter bars between the figures of a page: their drag range, drag and re-layout.
#include "chartbase/FigureSplitter.h"

#include <gtest/gtest.h>

#include "chartbase/QvViewObj.h"
#include "chartbase/tests/WindowedChartHost.h"
#include "win32/Windows.h"

namespace {

using SplitterHost = WindowedChartHost;

// The figures lie on a page and a bar knows them only by id, so each must be added to the page
// before a drag can move it.
class FigureSplitterTest : public ::testing::Test {
 protected:
  CQvDrawObj* AddFigure(RECT area) {
    CQvDrawObj* figure = new CQvDrawObj(&area);
    figure->SetHost(&host);
    page.GetChildren().Add(figure);
    return figure;
  }
  static RECT Area(CQvBase* object) {
    RECT r;
    object->GetAreaRect(&r);
    return r;
  }
  // Runs a whole drag in one call. The messages are posted first because OnLButtonDown takes them
  // from the queue itself and returns only when the drag is over; nothing could post them later on
  // this thread. The list must therefore end with a button release or Escape, unless the drag is
  // refused. The final peek proves that none is left to disturb the next drag.
  int Drag(CFigureSplitterBase& bar, int x, int y, std::initializer_list<MSG> messages) {
    for (const MSG& m : messages) PostMessage(host.window, m.message, m.wParam, m.lParam);
    const int answer = bar.OnLButtonDown(0, x, y, nullptr);
    MSG left;
    EXPECT_FALSE(PeekMessage(&left, nullptr, WM_KEYFIRST, WM_MOUSELAST, PM_REMOVE)) << "drag left message " << left.message;
    return answer;
  }
  // The window stays null because Drag posts to the host's window and uses only the message and
  // its parameters.
  static MSG Move(int x, int y) { return MSG{nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)}; }
  static MSG Up() { return MSG{nullptr, WM_LBUTTONUP, 0, 0}; }

  SplitterHost host;
  CCutBase page;
};

TEST_F(FigureSplitterTest, HorizontalBarMovesTheFiguresAboveAndBelow) {
  CQvDrawObj* above = AddFigure({0, 0, 200, 100});
  CQvDrawObj* below = AddFigure({0, 101, 200, 200});
  CFigureSplitter bar({{0, 100, 200, 101}, &host, &page});
  EXPECT_EQ(bar.TestState(1), 0);
  EXPECT_EQ(Drag(bar, 50, 100, {}), 0);  // no figures listed: ignored
  bar.AddFirst(above->GetId());
  bar.AddSecond(below->GetId());
  bar.AddSecond(987654);  // a figure that no longer exists is skipped
  EXPECT_EQ(bar.TestState(1), 1);
  EXPECT_EQ(bar.GetFirstFigureId(FALSE), below->GetId());

  RECT range;
  ASSERT_EQ(bar.GetDragRange(&range), 1);
  // Each side keeps ten pixels: 0 + 10 below the upper figure's top, and 200 - 10 above the lower
  // one's bottom.
  EXPECT_EQ(range.top, 10);
  EXPECT_EQ(range.bottom, 190);

  // Escape ends the drag but does not undo it: the last move counts, and the bar stays one pixel
  // thick from 60 to 61 with the figures meeting its edges.
  EXPECT_EQ(Drag(bar, 50, 100, {Move(50, 60), MSG{nullptr, WM_KEYDOWN, VK_ESCAPE, 0}}), 1);
  EXPECT_EQ(Area(&bar).top, 60);
  EXPECT_EQ(Area(&bar).bottom, 61);
  EXPECT_EQ(Area(above).bottom, 60);
  EXPECT_EQ(Area(below).top, 61);
  EXPECT_EQ(Area(below).bottom, 200);

  // Released where it started: nothing moves.
  EXPECT_EQ(Drag(bar, 50, 60, {Up()}), 0);
  EXPECT_EQ(Area(&bar).top, 60);
}

TEST_F(FigureSplitterTest, VerticalBarKeepsTenPixelsOnEachSide) {
  CQvDrawObj* left = AddFigure({0, 0, 99, 100});
  CQvDrawObj* right = AddFigure({101, 0, 200, 100});
  CFigureVSplitter bar({{100, 0, 101, 100}, &host, &page});
  bar.AddFirst(left->GetId());
  bar.AddSecond(right->GetId());
  EXPECT_TRUE(bar.ContainsFigure(right->GetId(), FALSE));
  EXPECT_FALSE(bar.ContainsFigure(right->GetId(), TRUE));
  RECT range;
  ASSERT_EQ(bar.GetDragRange(&range), 1);
  EXPECT_EQ(range.left, 10);
  EXPECT_EQ(range.right, 190);
  EXPECT_EQ(Drag(bar, 100, 50, {Move(150, 50), Up()}), 1);
  // Unlike the horizontal bar, this one leaves a pixel free on each side: moved to 150 with a
  // width of one, it has the figures at 149 and 152.
  EXPECT_EQ(Area(left).right, 149);
  EXPECT_EQ(Area(right).left, 152);

  // A bar of no width between figures that leave no room has no drag range.
  CQvDrawObj* narrow = AddFigure({0, 0, 5, 100});
  CFigureVSplitter tight({{6, 0, 6, 100}, &host, &page});
  // The same narrow figure stands on both sides, so the range would run from 0 + 10 to 5 - 10,
  // which is from 10 to -5.
  tight.AddFirst(narrow->GetId());
  tight.AddSecond(narrow->GetId());
  EXPECT_EQ(tight.GetDragRange(&range), 0);
  bar.Reset();
  EXPECT_FALSE(bar.HasFigures());
  const RECT emptied = Area(&bar);
  EXPECT_TRUE(IsRectEmpty(&emptied));
}

}  // namespace
