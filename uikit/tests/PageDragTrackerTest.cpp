// Dragging the gap between two panes: only a press in the gap starts a drag, the gap stays two
// widths from the edges, and the dialog hears the move once, on release.
#include "uikit/PageDragTracker.h"

#include <gtest/gtest.h>

#include "display/Desktop.h"

namespace {

// Drives the drag tracker with hand-picked mouse points and checks what it answers and what it
// reports. The panes cover x 0 to 150 and 156 to 400 of a 400 by 200 owner, which leaves a gap 6
// pixels wide. The owner records WM_PAGE_DRAG_DONE before passing it on, so tests can count
// reports and read the distance moved.
class COwner : public CWnd {
public:
  std::vector<std::pair<WPARAM, LPARAM>> moves;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_PAGE_DRAG_DONE) moves.emplace_back(wParam, lParam);
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

struct PageDragTrackerTest : ::testing::Test {
  COwner owner;
  CWnd left, right;
  CPageDragTracker tracker;
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
    ASSERT_TRUE(left.Create("STATIC", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 200), &owner, 1));
    ASSERT_TRUE(right.Create("STATIC", "", WS_CHILD | WS_VISIBLE, CRect(156, 0, 400, 200), &owner, 2));
    tracker.m_pOwner = &owner;
    tracker.m_nFlags = 1;
    tracker.SetOwner(&left);
    tracker.SetTarget(&right);
  }
  void TearDown() override {
    owner.DestroyWindow();
    platform::desktop::Pump();
  }
};

TEST_F(PageDragTrackerTest, HotRectIsTheGapBetweenThePanes) {
  CRect hot;
  ASSERT_TRUE(tracker.GetHotRect(hot));
  EXPECT_EQ(CRect(150, 0, 156, 200), hot);
  EXPECT_FALSE(tracker.OnLButtonDown(MK_LBUTTON, CPoint(100, 50)));  // outside the gap
  EXPECT_FALSE(tracker.IsDragging());
}

TEST_F(PageDragTrackerTest, ReleaseSendsTheClampedMoveOnce) {
  ASSERT_TRUE(tracker.OnLButtonDown(MK_LBUTTON, CPoint(152, 50)));
  tracker.OnMouseMove(MK_LBUTTON, CPoint(200, 60));
  // The press was 2 pixels inside the gap and that grip is kept: 200 - 2 = 198, and 198 + 6 = 204.
  EXPECT_EQ(CRect(198, 0, 204, 200), tracker.GetFeedbackRect());
  tracker.OnMouseMove(MK_LBUTTON, CPoint(399, 60));  // the gap stays 12 pixels from the edge
  tracker.OnLButtonUp(0, CPoint(399, 60));
  ASSERT_EQ(1u, owner.moves.size());
  EXPECT_EQ(1u, owner.moves[0].first);
  // Distance runs from the press point: 399 is held at 388, and 388 - 152 = 236.
  EXPECT_EQ(400 - 12 - 152, (int)owner.moves[0].second);
  EXPECT_FALSE(tracker.IsDragging());
  // The owner merely recorded the move, so the pane is still 150 wide and 150 + 20 gives 170.
  tracker.StretchWindow(&left, 20, 1, TRUE);
  CRect rc;
  left.GetWindowRect(&rc);
  EXPECT_EQ(170, rc.Width());
}

TEST_F(PageDragTrackerTest, ReleasingWhereTheDragBeganSendsNothing) {
  ASSERT_TRUE(tracker.OnLButtonDown(MK_LBUTTON, CPoint(152, 50)));
  tracker.OnMouseMove(MK_LBUTTON, CPoint(180, 50));
  tracker.OnLButtonUp(0, CPoint(152, 50));
  EXPECT_TRUE(owner.moves.empty());
}

}  // namespace
