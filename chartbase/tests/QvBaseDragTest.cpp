// The drag of a chart object inside its host window, and its one-shot delays.
#include <gtest/gtest.h>

#include "chartbase/QvDrawObj.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/tests/WindowedChartHost.h"
#include "win32/Clock.h"
#include "win32/Windows.h"

namespace {

using WindowHost = WindowedChartHost;

// Counts the calls of the delay timer, so a test can tell one firing from none or two.
class DelayObject : public CQvDrawObj {
 public:
  void OnDelayTimer() override { ++fired; }
  int fired = 0;
};

class QvBaseDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RECT area{50, 50, 100, 80};
    obj.SetArea(area);  // no host yet: stays where the constructor put it
    obj.SetHost(&host);
    obj.SetArea(area);
  }
  // The messages are posted before the press because OnLButtonDown handles the whole drag before
  // it returns, taking them from the queue. Each list must therefore end with a message that ends
  // the drag. The result is 1 if the area moved and 0 if not.
  int Drag(signed char mode, std::initializer_list<MSG> messages) {
    obj.SetDragMode(mode);
    for (const MSG& m : messages) PostMessage(host.window, m.message, m.wParam, m.lParam);
    return obj.OnLButtonDown(0, 60, 60, nullptr);
  }
  static MSG Move(int x, int y) { return MSG{nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)}; }
  static MSG Up() { return MSG{nullptr, WM_LBUTTONUP, 0, 0}; }
  RECT Area() {
    RECT r;
    obj.GetAreaRect(&r);
    return r;
  }
  WindowHost host;
  DelayObject obj;
};

TEST_F(QvBaseDragTest, VerticalDragMovesOnlyDown) {
  HDC dc = GetDC(host.window);
  COLORREF before = GetPixel(dc, 70, 70);
  // The press is at (60, 60) and the move ends at (90, 75). Mode 1 drops the 30 across and keeps
  // the 15 down, so top and bottom go from 50 and 80 to 65 and 95.
  EXPECT_EQ(Drag(1, {Move(90, 75), Up()}), 1);
  EXPECT_EQ(GetPixel(dc, 70, 70), before);  // the drag frame leaves no trace
  ReleaseDC(host.window, dc);
  RECT expected{50, 65, 100, 95};
  RECT got = Area();
  EXPECT_TRUE(EqualRect(&got, &expected)) << got.left << "," << got.top;
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(QvBaseDragTest, ReleaseWhereItStartedLeavesTheArea) {
  // Only the last position counts: back at (60, 60) the offset is zero.
  EXPECT_EQ(Drag(2, {Move(70, 70), Move(60, 60), Up()}), 0);
  RECT expected{50, 50, 100, 80};
  RECT got = Area();
  EXPECT_TRUE(EqualRect(&got, &expected));
}

TEST_F(QvBaseDragTest, EscapeKeepsTheRectangleReached) {
  // Mode 0 keeps only the 20 across, so left goes from 50 to 70. Escape ends the drag but does not
  // undo it.
  EXPECT_EQ(Drag(0, {Move(80, 90), MSG{nullptr, WM_KEYDOWN, VK_ESCAPE, 0}}), 1);
  RECT expected{70, 50, 120, 80};
  RECT got = Area();
  EXPECT_TRUE(EqualRect(&got, &expected));
}

TEST_F(QvBaseDragTest, HiddenObjectsDoNotDrag) {
  obj.AddStyleBits(QVSTYLE_HIDDEN);
  // No messages are posted here: the press has to return at once.
  EXPECT_EQ(obj.OnLButtonDown(0, 60, 60, nullptr), 0);
  EXPECT_EQ(obj.OnLButtonUp(0, 60, 60, nullptr), 0);
}

TEST(QvBaseDelayTest, DelayFiresOnceAndNeverForADestroyedObject) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  WindowHost host;
  auto pump = [] {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  };
  DelayObject a;
  a.SetHost(&host);
  ASSERT_TRUE(StartDelayTimer(&a, 150));
  clock.Advance(150);
  pump();
  // A second full period passes to show that the timer does not repeat.
  clock.Advance(150);
  pump();
  EXPECT_EQ(a.fired, 1);
  auto* b = new DelayObject;
  b->SetHost(&host);
  ASSERT_TRUE(StartDelayTimer(b, 150));
  // Deleted while its delay is pending, so destruction has to cancel the timer.
  delete b;
  clock.Advance(300);
  pump();  // the sanitizer would see a call into the freed object
  DelayObject none;
  // Without a host the timer cannot be started, and the caller is told so.
  EXPECT_FALSE(StartDelayTimer(&none, 10));
}

}  // namespace
