// The curve painter's pixels against the textbook mapping of a value into the plot: curves
// truncate, sticks round and take one off; a missing value breaks a curve.
#include <gtest/gtest.h>

#include "chartbase/ChartDC.h"
#include "chartbase/tests/SettingsFixture.h"
#include "tools/monitor/CurvePainter.h"
#include "win32/RecordingDC.h"

namespace {

constexpr COLORREF kBack = RGB(1, 2, 3), kInk = RGB(200, 50, 20);
constexpr int kLeft = 10, kTop = 10, kRight = 110, kBottom = 60;
constexpr int32_t kMissing = 0x7FFFFFFF;

class CurvePainterTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    BuiltSettings();
    Fresh();
    painter.SetDataRange(0, 0, kRight - kLeft, kBottom - kTop);
    painter.SetMargins(0, 0, 0, 0);
    painter.SetPlotRect(RECT{kLeft, kTop, kRight, kBottom});
    for (int i = 0; i < 5; ++i) points[i] = CurvePoint{kLeft + 0.5f + 20 * i, 0};
  }
  void TearDown() override {
    painter.EndPaint();
    chart.reset();
    dc.Detach();
    surface.reset();
    SettingsTest::TearDown();
  }
  // A new surface for the next drawing.
  void Fresh() {
    painter.EndPaint();
    chart.reset();
    if (dc.m_hDC) dc.Detach();
    surface = std::make_unique<platform::RecordingDC>(130, 80, kBack);
    dc.Attach(surface->Handle());
    chart = std::make_unique<CChartDC>(&dc);
    painter.BeginPaint(chart.get());
  }
  bool Inked(int x, int y) const { return (surface->Pixel(x, y) & 0xFFFFFF) == kInk; }
  // Rows of a column that carry the ink.
  std::vector<int> InkedRows(int x) const {
    std::vector<int> rows;
    for (int y = 0; y < 80; ++y)
      if (Inked(x, y)) rows.push_back(y);
    return rows;
  }
  // The textbook pixel rows: the plot's bottom less the height, kept inside the plot.
  static int Clamp(int y) { return std::max(kTop + 1, std::min(kBottom - 1, y)); }
  static int CurveY(int v, int max, int min) { return Clamp(kBottom - (v - min) * (kBottom - kTop) / (max - min)); }
  static int StickY(int v, int max, int min) {
    return Clamp(kBottom - ((int)((double)(v - min) * (kBottom - kTop) / (max - min) + 0.5) - 1));
  }

  std::unique_ptr<platform::RecordingDC> surface;
  CDC dc;
  std::unique_ptr<CChartDC> chart;
  CCurvePainter painter;
  CurvePoint points[5];
  const ColorSetting ink{kInk, -1, 0};
};

TEST_F(CurvePainterTest, ACurveJoinsConsecutiveValuesAndAMissingValueBreaksIt) {
  const int32_t values[5] = {kMissing, 10, 30, kMissing, 40};
  painter.DrawCurve(0, points, values, 5, 50, 0, ink);
  // From sample 1 to sample 2: it starts on the textbook row and ends beside the other (a line
  // leaves its last pixel out).
  const int x1 = (int)points[1].x, x2 = (int)points[2].x;
  EXPECT_TRUE(Inked(x1, CurveY(10, 50, 0)));
  const std::vector<int> end = InkedRows(x2 - 1);
  ASSERT_FALSE(end.empty());
  EXPECT_LE(std::abs(end.front() - CurveY(30, 50, 0)), 1);
  // Nothing before the first pair, nothing across the gap, and the lone last value draws nothing.
  EXPECT_TRUE(InkedRows((int)points[0].x).empty());
  EXPECT_TRUE(InkedRows((x2 + (int)points[3].x) / 2).empty());
  EXPECT_TRUE(InkedRows((int)points[4].x).empty());
}

TEST_F(CurvePainterTest, SticksRiseFromTheBottomToTheRoundedHeightAndSkipTheMinimum) {
  const struct {
    int32_t value, max, min;
  } cases[] = {{25, 50, 0}, {49, 50, 0}, {10, 40, -10}, {0, 50, 0}, {-10, 40, -10}};
  for (const auto& c : cases) {
    Fresh();
    const int32_t values[1] = {c.value};
    painter.DrawSticks(0, points, values, values, 1, c.max, c.min, ink, ink);
    const std::vector<int> rows = InkedRows((int)points[0].x);
    if (c.value == c.min) {
      EXPECT_TRUE(rows.empty()) << c.value;
      continue;
    }
    ASSERT_FALSE(rows.empty()) << c.value;
    // Drawn upward: the line leaves its top pixel out.
    EXPECT_EQ(rows.front(), StickY(c.value, c.max, c.min) + 1) << c.value;
    EXPECT_EQ(rows.back(), kBottom - 1) << c.value;
  }
  // An empty range draws no sticks.
  Fresh();
  const int32_t values[2] = {5, 5};
  painter.DrawSticks(0, points, values, values, 2, 5, 5, ink, ink);
  EXPECT_TRUE(InkedRows((int)points[0].x).empty());
}

TEST_F(CurvePainterTest, AFallingReferenceTakesTheFallingPen) {
  const ColorSetting falling{RGB(0, 200, 0), -1, 0};
  const int32_t values[3] = {30, 20, 40};
  painter.DrawSticks(0, points, values, values, 3, 50, 0, ink, falling);
  EXPECT_TRUE(Inked((int)points[0].x, kBottom - 1));
  EXPECT_EQ(surface->Pixel((int)points[1].x, kBottom - 1) & 0xFFFFFF, RGB(0, 200, 0));
  EXPECT_TRUE(Inked((int)points[2].x, kBottom - 1));
}

TEST_F(CurvePainterTest, ASpacedMarkNeedsMoreThanTheGapSinceTheLastOne) {
  float last = 0;
  EXPECT_EQ(painter.DrawSpacedMark(10, 5, 10, &last), 0);  // exactly the gap
  EXPECT_EQ(last, 0);
  EXPECT_EQ(painter.DrawSpacedMark(10.5f, 5, 10, &last), 1);
  EXPECT_EQ(last, 10.5f);
}

}  // namespace
