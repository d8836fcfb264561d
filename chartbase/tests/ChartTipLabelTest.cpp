// The chart pages' text labels: the value and time labels' boxes and borders, and the hover tip
// that shows once the mouse rested and goes again.
#include "chartbase/ChartTipLabel.h"

#include <gtest/gtest.h>

#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/tests/WindowedChartHost.h"
#include "mfc/GdiObject.h"
#include "win32/Clock.h"
#include "win32/Windows.h"

namespace {

using LabelHost = WindowedChartHost;

class Canvas {
 public:
  Canvas() {
    m_screen = ::GetDC(nullptr);
    dc.Attach(::CreateCompatibleDC(m_screen));
    m_bitmap.Attach(::CreateCompatibleBitmap(m_screen, 200, 100));
    m_old = ::SelectObject(dc.m_hDC, m_bitmap.m_hObject);
    dc.FillSolidRect(0, 0, 200, 100, RGB(0, 0, 0));
  }
  ~Canvas() {
    ::SelectObject(dc.m_hDC, m_old);
    ::ReleaseDC(nullptr, m_screen);
  }
  COLORREF At(int x, int y) const { return ::GetPixel(dc.m_hDC, x, y) & 0xFFFFFF; }
  CDC dc;

 private:
  HDC m_screen = nullptr;
  CBitmap m_bitmap;
  HGDIOBJ m_old = nullptr;
};

TEST(ChartTipLabelTest, TheAxisLabelsFillTheirTextsBoxInBlueWithWhiteText) {
  GetPublicData()->BuildDefaultItems();
  struct Case {
    int style;
    RECT area;
    BOOL rightEdge;  // the box ends at the area's right edge
  } cases[] = {
      {TIP_LABEL_VALUE_AXIS, {10, 10, 190, 30}, FALSE},
      {TIP_LABEL_VALUE_AXIS | TIP_LABEL_ALIGN_RIGHT, {10, 10, 190, 30}, TRUE},
      {TIP_LABEL_TIME_AXIS, {10, 50, 190, 70}, TRUE},
  };
  for (const Case& c : cases) {
    Canvas canvas;
    CChartTipLabel label(c.style);
    label.SetText("10:35");
    label.CQvDrawObj::MoveTo(&c.area, nullptr);
    label.Draw(&canvas.dc, nullptr);  // hidden: nothing
    EXPECT_EQ(canvas.At(c.area.left + 2, c.area.top + 2), RGB(0, 0, 0)) << c.style;
    label.SetShown(1, nullptr);
    label.Draw(&canvas.dc, nullptr);
    RECT drawn;
    label.GetAreaRect(&drawn);
    // The area became the box drawn (grown by a pixel or two for the border).
    EXPECT_LT(drawn.right - drawn.left, c.style & TIP_LABEL_TIME_AXIS ? 200 : 100) << c.style;
    const int y = (drawn.top + drawn.bottom) / 2;
    int blue = 0, white = 0;
    for (int x = drawn.left; x < drawn.right; ++x) {
      blue += canvas.At(x, y) == RGB(0, 0, 255);
      white += canvas.At(x, y) == RGB(255, 255, 255);
    }
    EXPECT_GT(blue, 0) << c.style;
    EXPECT_GT(white, 0) << c.style;
    if (c.rightEdge) EXPECT_GE(drawn.right, c.area.right - 2) << c.style;
    else EXPECT_LE(drawn.left, c.area.left) << c.style;
  }
  // Empty text draws nothing.
  Canvas canvas;
  CChartTipLabel empty(TIP_LABEL_VALUE_AXIS);
  const RECT area{10, 10, 190, 30};
  empty.CQvDrawObj::MoveTo(&area, nullptr);
  empty.SetShown(1, nullptr);
  empty.Draw(&canvas.dc, nullptr);
  EXPECT_EQ(canvas.At(15, 15), RGB(0, 0, 0));
}

// Pumps the thread's messages until the condition holds, the layer's clock moving on ten
// milliseconds a round for at most `milliseconds`: the label's timers come due without real waits.
template <class Condition>
bool PumpUntil(platform::ManualClock& clock, Condition done, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 10) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    if (done()) return true;
    clock.Advance(10);
  }
  return done();
}

TEST(ChartTipLabelTest, AHoverTipShowsOnceTheMouseRestedAndGoesAgain) {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  LabelHost host;
  CChartTipLabel tip(TIP_LABEL_HOVER);
  tip.SetText("三条信息");
  const RECT at{40, 40, 140, 60};
  ASSERT_EQ(tip.MoveLabel(&at, &host), 1);
  RECT area;
  tip.GetAreaRect(&area);
  EXPECT_EQ(area.left, 50);
  EXPECT_EQ(area.top, 50);
  EXPECT_FALSE(tip.IsShown());
  // The mouse stays where it was: shown after the delay, hidden after its time.
  EXPECT_TRUE(PumpUntil(clock, [&] { return tip.IsShown() != 0; }, 10000));
  EXPECT_TRUE(PumpUntil(clock, [&] { return tip.IsShown() == 0; }, 20000));
  // A label gone before its timer fires is not touched.
  {
    CChartTipLabel gone(TIP_LABEL_HOVER);
    gone.SetText("x");
    gone.MoveLabel(&at, &host);
  }
  PumpUntil(clock, [] { return false; }, 600);
  // Without a host the label's place is erased on the host it had: 0.
  EXPECT_EQ(tip.MoveLabel(nullptr, nullptr), 0);
}

}  // namespace
