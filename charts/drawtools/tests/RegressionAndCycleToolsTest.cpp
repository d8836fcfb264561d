// The fitted tools against plain least squares, and the time lines, box, fan and arcs of their
// level lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "LineFigureFixture.h"
#include "charts/drawtools/CycleDrawLines.h"
#include "charts/drawtools/RegressionDrawLines.h"
#include "mfc/DC.h"
#include "win32/RecordingDC.h"

namespace {

using Tools = DrawingToolsTest;

// Slope and intercept of y over x = 0, 1, ... by the textbook centred sums.
void PlainFit(const std::vector<double>& y, double* slope, double* intercept) {
  // At least two values are needed: with one, sxx stays 0 and the slope is 0 / 0. For {100, 101,
  // 102} the means are 1 and 101, both sums come to 2, so the slope is 1 and the intercept 101 − 1
  // · 1 = 100.
  const double n = (double)y.size();
  double mx = 0, my = 0;
  for (size_t i = 0; i < y.size(); ++i) mx += (double)i / n, my += y[i] / n;
  double sxy = 0, sxx = 0;
  for (size_t i = 0; i < y.size(); ++i) sxy += (i - mx) * (y[i] - my), sxx += (i - mx) * (i - mx);
  *slope = sxy / sxx;
  *intercept = my - *slope * mx;
}

TEST_F(Tools, TheRegressionLineIsTheLeastSquaresFitOfTheClosesBetweenItsBars) {
  std::vector<int> closes;
  // The remainder scatters the closes around a falling trend, so a line merely joining two closes
  // would not pass for the fit. Bar 1 gives 7919 % 23 = 7, hence 12000 + 259 − 11 = 12248.
  for (int i = 0; i < 40; ++i) closes.push_back(12000 + ((i * 7919) % 23) * 37 - i * 11);
  figure.SetBars(closes);
  auto* line = dynamic_cast<CRegressionLine*>(
      Draw(ID_DRAWLINE_REGRESSION, figure.X(4), figure.Y(12000), figure.X(17), figure.Y(12500)));
  ASSERT_NE(line, nullptr);
  double v, w;
  // The end iterator is exclusive: + 18 takes in bar 17, so 14 closes are fitted, both end bars
  // included. PlainFit counts from 0 at bar 4, which puts bar 17 at x = 13.
  PlainFit(std::vector<double>(closes.begin() + 4, closes.begin() + 18), &v, &w);
  EXPECT_NEAR(line->m_fit.y1, w, 1e-6);
  EXPECT_NEAR(line->m_fit.y2, w + v * 13, 1e-6) << "the fitted value at the second point's bar";
  EXPECT_EQ(line->m_fit.x1, 4);
  EXPECT_EQ(line->m_fit.x2, 17);

  // Closes rising by one a bar from 100: the line runs from 100 to 109 over the ten bars.
  figure.SetBars({100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111});
  // SetBars just replaces the figure's bars; the fit is checked after these moves. Both handles
  // are held at 12000 while the closes are near 100, so the expected values also show that the
  // mouse's height has no part in the fit.
  line->MoveHandle(1, figure.X(0), figure.Y(12000), &host, 0);
  line->MoveHandle(2, figure.X(9), figure.Y(12000), &host, 0);
  EXPECT_DOUBLE_EQ(line->m_fit.y1, 100);
  EXPECT_DOUBLE_EQ(line->m_fit.y2, 109);
  // Bars missing past the last one: the fit is that of the bars there are.
  line->MoveHandle(2, figure.X(20), figure.Y(12000), &host, 0);
  EXPECT_DOUBLE_EQ(line->m_fit.y1, 100);
  // Twelve bars exist, 0 to 11, but the line still reaches bar 20: 100 + 20 · 1 = 120.
  EXPECT_DOUBLE_EQ(line->m_fit.y2, 120);
  // The second point left of the first: it is put on the first and nothing is fitted.
  line->MoveHandle(2, figure.X(0) - 30, figure.Y(12000), &host, 0);
  EXPECT_EQ(line->GetValues().x2, line->GetValues().x1);
  EXPECT_EQ(line->m_fit.x2, line->m_fit.x1);
}

TEST_F(Tools, TheBandRunsThroughTheLargestExcursionsOfHighsAndLows) {
  std::vector<int> closes;
  for (int i = 0; i < 30; ++i) closes.push_back(13000 + (i % 5) * 60 + i * 20);
  figure.SetBars(closes);
  // Highs and lows stand off the closes by amounts that repeat every 3 and 4 bars, so the largest
  // excursions must be searched for over the whole range. The fit itself uses closes alone.
  for (int i = 0; i < 30; ++i) {
    figure.bars[i].nHigh = closes[i] + 40 + (i % 3) * 25;
    figure.bars[i].nLow = closes[i] - 30 - (i % 4) * 20;
  }
  auto* band = dynamic_cast<CRegressionBandLine*>(
      Draw(ID_DRAWLINE_REGRESSION_BAND, figure.X(3), figure.Y(13000), figure.X(24), figure.Y(13500)));
  ASSERT_NE(band, nullptr);
  double v, w;
  PlainFit(std::vector<double>(closes.begin() + 3, closes.begin() + 25), &v, &w);
  // Starting from 0 keeps an excursion from going negative when the highs or lows stay on the
  // other side of the fit.
  double above = 0, below = 0;
  for (int k = 3; k <= 24; ++k) {
    above = std::max(above, figure.bars[k].nHigh - (w + v * (k - 3)));
    below = std::max(below, (w + v * (k - 3)) - figure.bars[k].nLow);
  }
  EXPECT_NEAR(band->m_dAbove, above, 1e-6);
  EXPECT_NEAR(band->m_dBelow, below, 1e-6);
  EXPECT_NEAR(band->m_upper.y1, w + above, 1e-6);
  // Bar 24 is 21 bars after the first one, so the fit there is w + v · 21.
  EXPECT_NEAR(band->m_lower.y2, w + v * 21 - below, 1e-6);
  // The line's own points are the band's corners.
  EXPECT_NEAR(band->GetValues().y1, w + above, 1e-6);
  EXPECT_NEAR(band->GetValues().y2, w + v * 21 - below, 1e-6);
  // Highs never above the fit: the upper line lies on it.
  for (auto& bar : figure.bars) bar.nHigh = bar.nLow = bar.nClose = 14000;
  // The bars were changed in place, so the handle is moved to have the band worked out again. With
  // equal closes the fit is flat at 14000 and the highs lie right on it.
  band->MoveHandle(2, figure.X(20), figure.Y(13500), &host, 0);
  EXPECT_EQ(band->m_dAbove, 0);
  EXPECT_EQ(band->m_upper.y1, band->m_fit.y1);
  // Only the channel's outer lines run on to the plot's edge.
  auto* channel = Draw(ID_DRAWLINE_REGRESSION_CHANNEL, figure.X(3), figure.Y(13000), figure.X(10), figure.Y(13500));
  ASSERT_NE(channel, nullptr);
  // Taking the larger x leaves open which end of a segment comes first. The channel is drawn over
  // the flat bars set above, and its segment 1 stops at bar 10, x = 110.
  EXPECT_EQ(std::max(channel->GetSegment(2).m_x1, channel->GetSegment(2).m_x2), 500);
  EXPECT_EQ(std::max(channel->GetSegment(1).m_x1, channel->GetSegment(1).m_x2), figure.X(10));
  EXPECT_LT(std::max(band->GetSegment(2).m_x1, band->GetSegment(2).m_x2), 500);
}

TEST_F(Tools, CycleAndFibonacciLinesStandAtTheirBars) {
  BuiltSettings();
  auto* cycle = dynamic_cast<CCycleDrawLine*>(
      Draw(ID_DRAWLINE_CYCLE, figure.X(2), figure.Y(12000), figure.X(7), figure.Y(14000)));
  ASSERT_NE(cycle, nullptr);
  platform::RecordingDC surface{500, 500};
  cycle->Draw(CDC::FromHandle(surface.Handle()), nullptr);
  std::vector<int> xs;
  std::vector<std::string> labels;
  for (const auto& call : surface.Calls()) {
    // The first point's x is enough for an upright line.
    if (call.kind == platform::DrawKind::Line) xs.push_back(call.points.front().x);
    if (call.kind == platform::DrawKind::Text) labels.push_back(call.text);
  }
  std::vector<int> every;
  // The points are 5 bars apart, which is also the label expected below. Bar 49 would stand at x =
  // 500, the plot's edge, so the lines run from bar 2 to bar 47, ten in all; the limit of 12 is
  // not reached here.
  for (int k = 0; 2 + 5 * k < 49 && k < 12; ++k) every.push_back(figure.X(2 + 5 * k));
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, every);
  EXPECT_EQ(labels, std::vector<std::string>{"5"});

  auto* fib = dynamic_cast<CFibonacciDrawLine*>(
      Draw(ID_DRAWLINE_FIBONACCI, figure.X(1), figure.Y(12000), figure.X(9), figure.Y(14000)));
  ASSERT_NE(fib, nullptr);
  platform::RecordingDC fibSurface{500, 500};
  fib->Draw(CDC::FromHandle(fibSurface.Handle()), nullptr);
  std::vector<int> fibXs;
  for (const auto& call : fibSurface.Calls())
    if (call.kind == platform::DrawKind::Line) fibXs.push_back(call.points.front().x);
  std::sort(fibXs.begin(), fibXs.end());
  std::vector<int> expected;
  // The second point was drawn at bar 9, yet the offsets count from bar 1 in single bars. Offset
  // 34 falls at x = 360; the next Fibonacci number, 55, would fall at 570, off the plot.
  for (int offset : {0, 1, 2, 3, 5, 8, 13, 21, 34}) expected.push_back(figure.X(1 + offset));
  EXPECT_EQ(fibXs, expected) << "x1 + the levels, as far as the plot reaches";
  // Its handles change the height only.
  RECT area;
  fib->GetAreaRect(&area);
  // The pull goes 40 pixels to the right as well, so a handle that followed the mouse sideways
  // would change x2.
  fib->MoveHandle(2, area.right + 40, area.bottom - 30, &host, 0);
  EXPECT_EQ(fib->GetValues().x2, fib->GetValues().x1 + 1);
}

TEST_F(Tools, GannBoxSpeedLinesAndArcsDrawWhatTheirListsGive) {
  auto* box = Draw(ID_DRAWLINE_GANN_BOX, figure.X(5), figure.Y(15000), figure.X(25), figure.Y(12000));
  ASSERT_NE(box, nullptr);
  int drawn = 0;
  // Segments are numbered from 1 here, and empty ones are left out of the count. The total is 4 +
  // 2 · 4 + 8 + 1 = 21.
  for (int i = 1; i <= box->GetHandleCount(); ++i) drawn += box->GetSegment(i).IsEmpty() ? 0 : 1;
  EXPECT_EQ(box->GetHandleCount(), 21);
  EXPECT_EQ(drawn, 21) << "4 edges, 4 levels each way, 8 fan lines and the diagonal";

  auto* speed = Draw(ID_DRAWLINE_SPEED, figure.X(5), figure.Y(15000), figure.X(15), figure.Y(13000));
  ASSERT_NE(speed, nullptr);
  std::vector<CLineSegment> lines;
  for (int i = 0; i <= speed->GetHandleCount(); ++i)
    if (!speed->GetSegment(i).IsEmpty()) lines.push_back(speed->GetSegment(i));
  ASSERT_EQ(lines.size(), 3u);
  for (double share : {0.5, 0.75, 1.0}) {
    // Each share of the 2000 fall gives a point at bar 15 that the line must pass through. From
    // (60, 250), share 0.5 goes through (160, 290) and leaves at the right edge near y = 426; 0.75
    // and 1.0 reach the bottom first, near x = 476 and 372. That is why either edge is accepted.
    const CLineEquation through(figure.X(5), figure.Y(15000), figure.X(15), figure.Y(15000 - 2000 * share));
    const bool found = std::any_of(lines.begin(), lines.end(), [&](const CLineSegment& s) {
      return s.m_x1 == figure.X(5) && s.m_y1 == figure.Y(15000) && (s.m_x2 == 500 || s.m_y2 == 500) &&
             std::abs(through.SignedDistance(s.m_x2, s.m_y2)) <= 2;
    });
    EXPECT_TRUE(found) << share;
  }

  // Points 100 pixels apart: half circles of radius 66, 61, 50, 38 and 33.
  auto* arcs = dynamic_cast<CArcDrawLine2*>(
      Draw(ID_DRAWLINE_ARCS, figure.X(10), figure.Y(15000), figure.X(20), figure.Y(15000)));
  ASSERT_NE(arcs, nullptr);
  platform::RecordingDC surface{500, 500};
  arcs->Draw(CDC::FromHandle(surface.Handle()), nullptr);
  std::vector<int> radii;
  for (const auto& call : surface.Calls())
    if (call.kind == platform::DrawKind::Arc) radii.push_back((call.rect.right - call.rect.left) / 2);
  // Unlike the line positions above, the radii are not sorted, so the drawing order, largest
  // first, is checked too.
  EXPECT_EQ(radii, (std::vector<int>{66, 61, 50, 38, 33}));
  const int cx = figure.X(10), cy = figure.Y(15000);
  // The probe goes straight down from the centre, onto the outermost arc; 4 pixels further out is
  // already a miss.
  EXPECT_EQ(arcs->HitTestHandle(cx, cy + 66, &host, 1, 0), -1);
  EXPECT_EQ(arcs->HitTestHandle(cx, cy + 70, &host, 1, 0), 0);
}

}  // namespace
