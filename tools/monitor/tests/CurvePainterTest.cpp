// The curve painter's pixels against the textbook mapping of a value into the plot: curves
// truncate, sticks round and take one off; a missing value breaks a curve.
#include <gtest/gtest.h>

#include "chartbase/ChartDC.h"
#include "chartbase/tests/SettingsFixture.h"
#include "formula/FormulaValue.h"
#include "localdata/Records.h"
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

// A long series squeezed into the plot draws the pixels of the plain polyline and of every stick,
// drawn one by one on a second surface from the textbook mapping.
TEST_F(CurvePainterTest, ADenseSeriesLeavesThePixelsOfEverySegmentAndStick) {
  const int n = 2000;
  std::vector<CurvePoint> dense(n);
  std::vector<int32_t> values(n);
  uint32_t seed = 7;
  for (int i = 0; i < n; ++i) {
    dense[i] = CurvePoint{kLeft + 0.5f + i * 0.05f, 0};
    seed = seed * 1103515245 + 12345;
    values[i] = (i % 97 == 50) ? kMissing : (int32_t)((seed >> 16) % 51);
  }
  for (bool sticks : {false, true}) {
    Fresh();
    if (sticks)
      painter.DrawSticks(0, dense.data(), values.data(), values.data(), n, 50, 0, ink, ink);
    else
      painter.DrawCurve(0, dense.data(), values.data(), n, 50, 0, ink);
    platform::RecordingDC plain(130, 80, kBack);
    CDC plainDc;
    plainDc.Attach(plain.Handle());
    CPen pen(PS_SOLID, 0, kInk);
    CPen* old = plainDc.SelectObject(&pen);
    bool previous = false;
    POINT last{0, 0};
    for (int i = 0; i < n; ++i) {
      if (values[i] == kMissing) {
        previous = false;
        continue;
      }
      const int x = kLeft + (int)(dense[i].x - kLeft);
      if (sticks) {
        if (values[i] == 0) continue;
        plainDc.MoveTo(x, kBottom - 1);
        plainDc.LineTo(x, StickY(values[i], 50, 0));
        continue;
      }
      const POINT p{x, CurveY(values[i], 50, 0)};
      if (previous) {
        plainDc.MoveTo(last.x, last.y);
        plainDc.LineTo(p.x, p.y);
      }
      last = p;
      previous = true;
    }
    plainDc.SelectObject(old);
    plainDc.Detach();
    int differences = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 130; ++x) differences += (surface->Pixel(x, y) & 0xFFFFFF) != (plain.Pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differences, 0) << (sticks ? "sticks" : "curve");
  }
}

// Price bars: rising (close above open) and falling bodies in their brushes, wicks in their pens,
// rows from the textbook mapping; the hit test finds the body under a point.
class CurvePainterItemsTest : public CurvePainterTest {
 protected:
  static KLineRecord Bar(int date, int open, int high, int low, int close) {
    KLineRecord r{};
    r.nTime = date, r.nOpen = open, r.nHigh = high, r.nLow = low, r.nClose = close;
    return r;
  }
  COLORREF At(int x, int y) const { return surface->Pixel(x, y) & 0xFFFFFF; }
  static constexpr COLORREF kGreen = RGB(0, 200, 0), kUpFill = RGB(9, 9, 200), kDownFill = RGB(200, 200, 9);
  const ColorSetting green{kGreen, -1, 0};
  KLineRecord bars[2] = {Bar(20260105, 10, 40, 5, 30), Bar(20260106, 30, 35, 0, 15)};
};

TEST_F(CurvePainterItemsTest, CandlesFillTheirBodiesAndDrawTheirWicks) {
  painter.DrawCandles(CURVE_NO_EXTREME_LABELS, points, bars, 2, 0, 2, 8, 50, 0, ink, green, kUpFill, kDownFill);
  const int x0 = (int)points[0].x, x1 = (int)points[1].x;
  // Body of bar 0 between the rows of 30 and 10, wick up to 40 and down to 5.
  EXPECT_EQ(At(x0 + 2, (CurveY(30, 50, 0) + CurveY(10, 50, 0)) / 2), kUpFill);
  EXPECT_EQ(At(x0, CurveY(40, 50, 0) + 2), kInk);
  EXPECT_EQ(At(x0, CurveY(5, 50, 0) - 1), kInk);
  EXPECT_EQ(At(x0, CurveY(40, 50, 0) - 2), RGB(1, 2, 3));
  // Bar 1 falls: its own brush and pen.
  EXPECT_EQ(At(x1 + 2, (CurveY(30, 50, 0) + CurveY(15, 50, 0)) / 2), kDownFill);
  EXPECT_EQ(At(x1, CurveY(0, 50, 0) - 2), kGreen);
  // A start outside the records draws nothing.
  Fresh();
  painter.DrawCandles(CURVE_NO_EXTREME_LABELS, points, bars, 2, 2, 1, 8, 50, 0, ink, green, kUpFill, kDownFill);
  EXPECT_TRUE(InkedRows(x0).empty());
}

TEST_F(CurvePainterItemsTest, AHitOnABodyGivesItsIndexAndMakesThePriceBarsCurrent) {
  const POINT inside{(int)points[0].x + 2, (CurveY(30, 50, 0) + CurveY(10, 50, 0)) / 2};
  painter.lineIndex = -1;
  EXPECT_EQ(painter.HitTestItems(CURVE_KEEP_CURRENT, inside, points, 2, bars, 2, 0, 8, 50, 0), 0);
  EXPECT_EQ(painter.lineIndex, -1);
  EXPECT_EQ(painter.HitTestItems(0, inside, points, 2, bars, 2, 0, 8, 50, 0), 0);
  EXPECT_EQ(painter.lineIndex, CURVE_ID_PRICE_BARS);
  EXPECT_EQ(painter.HitTestItems(0, POINT{(int)points[3].x, 30}, points, 2, bars, 2, 0, 8, 50, 0), -1);
  EXPECT_EQ(painter.HitTestItems(0, inside, points, 2, bars, 2, 5, 8, 50, 0), -1);  // start past the end
}

TEST_F(CurvePainterItemsTest, IndicatorLinesBreakAtInvalidValuesAndSticksTakeTheirSign) {
  const FormulaValue values[5] = {10.0, 30.0, FORMULA_INVALID, 40.0, 20.0};
  IndicatorLineArgs line;
  line.rising = ink;
  line.falling = green;
  line.id = 7;
  painter.DrawIndicator(0, points, values, 5, 0, 5, 50, 0, line);
  EXPECT_TRUE(Inked((int)points[0].x, CurveY(10, 50, 0)));
  EXPECT_TRUE(InkedRows((int)points[2].x).empty());  // the gap around the invalid value
  EXPECT_FALSE(InkedRows(((int)points[3].x + (int)points[4].x) / 2).empty());
  // The segment from sample 0 to 1 is found at its middle.
  const POINT middle{((int)points[0].x + (int)points[1].x) / 2, (CurveY(10, 50, 0) + CurveY(30, 50, 0)) / 2};
  EXPECT_EQ(painter.HitTestIndicator(0, middle, points, 5, values, 5, 0, 50, 0, line), 1);
  EXPECT_EQ(painter.lineIndex, 7);
  EXPECT_EQ(painter.HitTestIndicator(CURVE_HIDDEN, middle, points, 5, values, 5, 0, 50, 0, line), -1);
  // Sticks from 0: a positive value rises in the main pen, a negative one falls in the other.
  Fresh();
  const FormulaValue signedValues[2] = {20.0, -10.0};
  line.flags = INDICATOR_STICKS;
  painter.DrawIndicator(0, points, signedValues, 2, 0, 2, 40, -20, line);
  const auto row = [](double v) { return kBottom - (int)((v + 20) * (kBottom - kTop) / 60); };
  EXPECT_EQ(At((int)points[0].x, (row(20) + row(0)) / 2), kInk);
  EXPECT_EQ(At((int)points[1].x, (row(-10) + row(0)) / 2), kGreen);
  EXPECT_TRUE(InkedRows((int)points[0].x).size() >= (size_t)(row(0) - row(20) - 1));
  // A hidden indicator draws nothing.
  Fresh();
  painter.DrawIndicator(CURVE_HIDDEN, points, signedValues, 2, 0, 2, 40, -20, line);
  EXPECT_TRUE(InkedRows((int)points[0].x).empty());
}

}  // namespace
