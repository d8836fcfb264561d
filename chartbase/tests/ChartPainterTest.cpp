// The chart painter: scale model, paint pass, primitives, fonts, scales, bar glyphs and the
// indicator title line, through a recording DC and the pixels of its surface.
#include "chartbase/ChartPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chartbase/ChartDC.h"
#include "chartbase/FigureGroup.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "formula/FormulaLine.h"
#include "mfc/GdiObject.h"
#include "testing/ScreenPixels.h"
#include "testing/TempFolder.h"
#include "win32/RecordingDC.h"

namespace {

using platform::DrawCall;
using platform::DrawKind;

COLORREF Colour(int id) { return PainterColor(id)->color; }

class ChartPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetPublicData()->GetColorItems()->GetSize() == 0) GetPublicData()->BuildDefaultItems();
    switches = GetPublicData()->m_switches[0];
    dc = std::make_unique<CChartDC>(CDC::FromHandle(surface.Handle()));
  }
  void TearDown() override { GetPublicData()->m_switches[0] = switches; }
  // A painter laid out on the surface with the given style and margins, inside a paint pass.
  void Begin(CChartPainter& p, DWORD style, RECT margins = {0, 0, 0, 0}) {
    p.style = style;
    p.margins = margins;
    p.SetPlotRect(RECT{0, 0, 400, 300});
    p.BeginPaint(dc.get());
  }
  std::vector<DrawCall> Calls(DrawKind kind) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : surface.Calls())
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  const DrawCall* Text(const std::string& text) const {
    for (const DrawCall& c : surface.Calls())
      if (c.kind == DrawKind::Text && c.text == text) return &c;
    return nullptr;
  }
  COLORREF Pixel(int x, int y) const { return surface.Pixel(x, y) & 0xFFFFFF; }

  platform::RecordingDC surface{400, 300, RGB(0, 0, 0)};
  std::unique_ptr<CChartDC> dc;
  DWORD switches = 0;
};

class OwnerFigure : public CQvMinuteFigure {
 public:
  OwnerFigure() : CQvMinuteFigure(nullptr) {}
  BOOL GetBarPrices(int i, double* open, double* close, double* previous) override {
    if (i < 0 || i >= 3) return FALSE;
    const double o[] = {10, 10, 10}, c[] = {11, 10, 10}, prev[] = {9, 9, 11};
    *open = o[i], *close = c[i], *previous = prev[i];
    return TRUE;
  }
  const void* GetDataObjectValue(int which) override { return which == 0 ? (const void*)&bars : (const void*)&source; }
  int bars = 0, source = 0;
};

TEST_F(ChartPainterTest, ScaleModelMapsValuesAndKeepsUnsetFields) {
  CTimeChartPainter p;
  EXPECT_EQ(p.style, 0x50010u);
  EXPECT_EQ(p.margins.left, 66);
  EXPECT_EQ(p.margins.top, 0);
  EXPECT_EQ(p.margins.right, 55);
  EXPECT_EQ(p.margins.bottom, 0);
  p.margins = RECT{0, 0, 0, 0};
  p.SetPlotRect(RECT{0, 0, 50, 100});
  EXPECT_EQ(p.plotMinSide, 50);

  struct Case {
    int kind;
    double min, max, v;
    int pixels;
  } cases[] = {{0, 5, 5, 5, 0},   {0, 5, 5, 6, 100},  {0, 0, 10, 2.5, 25},
               {0, 0, 10, -1, -10}, {4, 1, 100, 10, 50}, {0, 0, 1e300, 1e300, 100}};
  for (const Case& c : cases) {
    p.SetScaleKind(c.kind);
    p.SetValueRange(c.min, c.max, -1.0, -1.0, -1, -1, -1);
    EXPECT_EQ(p.ValueToPixel(c.v), c.pixels) << c.kind << " " << c.min << ".." << c.max << " " << c.v;
  }
  p.SetScaleKind(4);
  p.SetValueRange(1, 100, -1.0, -1.0, -1, -1, -1);
  p.SetPlotRect(RECT{0, 0, 100, 200});
  EXPECT_EQ(p.ValueToPixel(10), 100);

  p.SetValueRange(0, 1, 2, 7.5, 3, 2, 1);
  p.SetValueRange(0, 1, -1.0, -1.0, -1, -1, -1);
  p.SetValueRange(0, 1, -1.0, 2147483647.0, -1, -1, -1);
  EXPECT_EQ(p.referenceValue, 7.5);
  EXPECT_EQ(p.valueDivisor, 3);
  p.SetHorizontalRange(4, 8, -1.0, -1.0, -1, -1, -1);
  p.SetHorizontalRange(-1.0, 9, -1.0, -1.0, -1, -1, -1);
  EXPECT_EQ(p.axisMin, 4);
  EXPECT_EQ(p.axisMax, 9);

  p.SetDataWindow(0, 0, 100, 50);
  p.SetPlotRect(RECT{10, 10, 110, 60});
  POINT pt;
  p.ValueToPoint(&pt, 50, 60);
  EXPECT_EQ(pt.x, 60);
  EXPECT_EQ(pt.y, 11);  // above the window: just inside the top
  p.ValueToPoint(&pt, 0, -5);
  EXPECT_EQ(pt.y, 59);

  p.SetColumnCount(4);
  EXPECT_EQ(p.tickColumns, 20);
  p.SetRowCount(4);
  EXPECT_EQ(p.tickRows, 50);
}

TEST_F(ChartPainterTest, MissingValueMarksAndSegmentTests) {
  const int good = 5, high = 0x7FFFFFFF, low = (int)0x80000000;
  EXPECT_EQ(AllValuesValid(nullptr), 1);
  EXPECT_EQ(AllValuesValid(&good, &good, nullptr), 1);
  EXPECT_EQ(AllValuesValid(&good, &low, nullptr), 0);
  EXPECT_EQ(AllValuesValid(&high, nullptr), 0);
  const double d = -2147483648.0, e = 3.5;
  EXPECT_EQ(AllDoublesValid(&e, &d, nullptr), 0);
  const float huge = 1e20f, fine = 2.0f;
  EXPECT_EQ(AllFloatsValid(&fine, nullptr), 1);
  EXPECT_EQ(AllFloatsValid(&huge, nullptr), 0);
  double x = 0, y = 0;
  EXPECT_FALSE(LineIntersection(0, 0, 1, 1, 0, 1, 1, 2, &x, &y));
  EXPECT_TRUE(LineIntersection(0, 0, 2, 2, 0, 2, 2, 0, &x, &y));
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 1);
  CTimeChartPainter p;
  EXPECT_EQ(p.CChartPainter::HitTestShape(0, POINT{50, 56}, RECT{0, 0, 100, 100}, 0), 1);
  EXPECT_EQ(p.CChartPainter::HitTestShape(0, POINT{50, 60}, RECT{0, 0, 100, 100}, 0), 0);
  EXPECT_EQ(p.CChartPainter::HitTestShape(0x84, POINT{100, 50}, RECT{0, 0, 100, 100}, 0), 0);
  EXPECT_EQ(p.CChartPainter::HitTestShape(0x10, POINT{500, 500}, RECT{0, 0, 1, 1}, 0), 2);
}

TEST_F(ChartPainterTest, PaintPassFillsBackgroundAndBorderOnlyWhenAsked) {
  CTimeChartPainter p;
  Begin(p, 0);
  EXPECT_EQ(p.GetDC(), dc.get());
  EXPECT_TRUE(surface.Calls().empty());
  p.EndPaint();
  EXPECT_EQ(p.GetDC(), nullptr);

  Begin(p, 0x1800);
  p.EndPaint();
  EXPECT_EQ(Pixel(200, 150), Colour(47));  // the chart background
  EXPECT_EQ(Pixel(0, 150), Colour(21));    // the border's left edge
  EXPECT_EQ(Pixel(1, 150), Colour(47));
}

TEST_F(ChartPainterTest, DottedGridLinesAndTheGrid) {
  CTimeChartPainter p;
  Begin(p, 0);
  ColorSetting white(RGB(255, 255, 255), 0, 1);
  p.DrawGridLine(10, 5, 20, 5, 3, &white);
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(Pixel(x, 5) != 0, x == 10 || x == 13 || x == 16 || x == 19) << x;
  const size_t before = surface.Calls().size();
  p.DrawGridLine(30, 50, 30, 40, 3, &white);
  p.DrawGridLine(30, 40, 30, 50, 3, nullptr);
  EXPECT_EQ(surface.Calls().size(), before);

  GetPublicData()->AddSwitches(8, 0);
  p.EndPaint();
  CTimeChartPainter grid;
  grid.gridColumns = 16;
  grid.gridRows = 0;
  Begin(grid, 0);
  grid.DrawGrid();
  EXPECT_EQ(Pixel(200, 2), Colour(31));  // the 8th of 16 is solid, in the middle line's colour
  EXPECT_EQ(Pixel(200, 3), Colour(31));
  EXPECT_EQ(Pixel(175, 1), Colour(20));  // the 7th dotted
  EXPECT_EQ(Pixel(175, 2), 0u);
  EXPECT_EQ(Pixel(25, 1), Colour(20));   // dotted line 1 starts one below the top
  EXPECT_EQ(Pixel(25, 2), 0u);
  grid.EndPaint();
}

// A dotted grid line on the screen and on paper (dot by dot): the same pixels, a dot every step from
// the first end up to the last, under a clip and an opaque background too, nothing else touched.
TEST_F(ChartPainterTest, DottedGridLinesOnScreenAndPaperLandOnTheSameDots) {
  const struct {
    int x1, y1, x2, y2;
    signed char step;
  } lines[] = {{10, 5, 20, 5, 3}, {0, 299, 399, 299, 3}, {30, 40, 30, 250, 3}, {7, 8, 391, 8, 1},
               {50, 60, 300, 60, 5}, {60, 10, 60, 11, 3}, {5, 100, 5, 100, 2}, {3, 30, 398, 30, 2}};
  ColorSetting white(RGB(255, 255, 255), 0, 1);
  for (const auto& line : lines)
    for (int mode : {TRANSPARENT, OPAQUE}) {
      std::vector<COLORREF> pictures[2];
      for (BOOL paper : {FALSE, TRUE}) {
        platform::RecordingDC picture(400, 300, RGB(0, 0, 0));
        CChartDC chartDc(CDC::FromHandle(picture.Handle()));
        chartDc.m_bPrinting = paper;
        CTimeChartPainter p;
        p.style = 0;
        p.SetPlotRect(RECT{0, 0, 400, 300});
        p.BeginPaint(&chartDc);
        chartDc.SetBkMode(mode);
        chartDc.SetBkColor(RGB(0, 0, 255));
        chartDc.IntersectClipRect(0, 0, 390, 300);
        p.DrawGridLine(line.x1, line.y1, line.x2, line.y2, line.step, &white);
        p.EndPaint();
        chartDc.SelectClipRgn(nullptr);
        for (int y = 0; y < 300; ++y)
          for (int x = 0; x < 400; ++x) pictures[paper].push_back(picture.Pixel(x, y) & 0xFFFFFF);
      }
      const bool across = line.y1 == line.y2;
      for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
          const int along = across ? x - line.x1 : y - line.y1;
          const bool onLine = across ? y == line.y1 : x == line.x1;
          const bool dot = onLine && x < 390 && along >= 0 && along <= (across ? line.x2 - line.x1 : line.y2 - line.y1) &&
                           along % line.step == 0;
          const COLORREF want = dot ? RGB(255, 255, 255) : RGB(0, 0, 0);
          ASSERT_EQ(pictures[0][y * 400 + x], want) << line.x1 << "," << line.y1 << " mode " << mode << " at " << x << "," << y;
          ASSERT_EQ(pictures[1][y * 400 + x], want) << line.x1 << "," << line.y1 << " paper, at " << x << "," << y;
        }
    }
}

// Under a page view's scaling mapping a dotted grid line is its dots, each a unit long from the
// first end on, every step, mapped to pixels one by one (halves rounded up) and drawn with its end
// left out: a unit that maps onto one pixel draws nothing, one that maps onto two draws both but
// the last. Mappings that shrink, grow, flip and repeat after few or many dots; lines across and
// upright, cut by a clip.
TEST_F(ChartPainterTest, DottedGridLinesUnderAScalingMappingAreTheirDotsMappedOneByOne) {
  constexpr int W = 400, H = 300;
  const struct Mapping {
    int windowOrgX, windowOrgY, viewportOrgX, viewportOrgY, windowExtX, windowExtY, viewportExtX, viewportExtY;
  } mappings[] = {{0, 0, 0, 0, 100, 100, 96, 96},      // a page view's
                  {-7, 3, 5, -4, 100, 100, 96, 96},    // its origins moved
                  {0, 0, 0, 0, 100, 100, 120, 120},    // a unit larger than a pixel
                  {3, -2, 1, 0, 7, 13, 3, 11},         // odd ratios
                  {0, 0, 0, 290, 100, 100, 96, -96}};  // y upwards
  const struct {
    int x1, y1, x2, y2;
    signed char step;
  } lines[] = {{2, 40, 398, 40, 3}, {-20, 27, 350, 27, 1}, {40, 0, 40, 290, 3}, {300, -15, 300, 240, 2}, {10, 120, 390, 120, 5}};
  // A colour whose channels differ, on a picture whose pixels differ from row to row and column to
  // column: what the line leaves alone keeps its pixels.
  const COLORREF colour = RGB(250, 200, 10);
  ColorSetting dots(colour, 0, 1);
  const RECT clip{9, 0, 380, 280};
  // The clip is a rectangle, or one with a hole across the lines.
  const RECT hole{150, 20, 170, 130};
  auto under = [](int x, int y) { return RGB((x * 7) & 0x7F, (y * 5) & 0x7F, (x + y) & 0x3F); };
  std::vector<uint32_t> beneath((size_t)W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const COLORREF c = under(x, y);
      beneath[(size_t)y * W + x] = (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
    }
  const BITMAPINFO info = TopDownInfo(W, H);
  for (const Mapping& m : mappings)
    for (const auto& line : lines)
      for (bool holed : {false, true}) {
      platform::RecordingDC picture(W, H, RGB(0, 0, 0));
      ::SetDIBitsToDevice(picture.Handle(), 0, 0, W, H, 0, 0, 0, H, beneath.data(), &info, DIB_RGB_COLORS);
      CChartDC chartDc(CDC::FromHandle(picture.Handle()));
      CTimeChartPainter p;
      p.style = 0;
      p.SetPlotRect(RECT{0, 0, W, H});
      p.BeginPaint(&chartDc);
      chartDc.IntersectClipRect(&clip);
      if (holed) chartDc.ExcludeClipRect(&hole);
      chartDc.SetMapMode(MM_ANISOTROPIC);
      chartDc.SetWindowExt(m.windowExtX, m.windowExtY);
      chartDc.SetViewportExt(m.viewportExtX, m.viewportExtY);
      chartDc.SetWindowOrg(m.windowOrgX, m.windowOrgY);
      chartDc.SetViewportOrg(m.viewportOrgX, m.viewportOrgY);
      p.DrawGridLine(line.x1, line.y1, line.x2, line.y2, line.step, &dots);
      p.EndPaint();
      chartDc.SetMapMode(MM_TEXT);
      chartDc.SetWindowOrg(0, 0);
      chartDc.SetViewportOrg(0, 0);
      chartDc.SelectClipRgn(nullptr);
      auto toPixel = [](long long v, long long org, long long ext, long long vext, long long vorg) {
        return (int)((long long)std::floor((long double)(v - org) * vext / ext + 0.5L) + vorg);
      };
      auto px = [&](int v) { return toPixel(v, m.windowOrgX, m.windowExtX, m.viewportExtX, m.viewportOrgX); };
      auto py = [&](int v) { return toPixel(v, m.windowOrgY, m.windowExtY, m.viewportExtY, m.viewportOrgY); };
      const bool across = line.y1 == line.y2;
      std::vector<bool> want(W * H, false);
      const int from = across ? line.x1 : line.y1, to = across ? line.x2 : line.y2;
      for (int at = from; at <= to; at += line.step) {
        // The dot's pixels along the line, its far end left out.
        const int a = across ? px(at) : py(at), b = across ? px(at + 1) : py(at + 1);
        const int fixed = across ? py(line.y1) : px(line.x1);
        for (int v = a; v != b; v += b > a ? 1 : -1) {
          const int x = across ? v : fixed, y = across ? fixed : v;
          const bool inHole = holed && x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom;
          if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom && !inHole) want[(size_t)y * W + x] = true;
        }
      }
      int drawnDots = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          drawnDots += want[(size_t)y * W + x];
          ASSERT_EQ(picture.Pixel(x, y) & 0xFFFFFF, want[(size_t)y * W + x] ? colour : under(x, y))
              << "mapping " << &m - mappings << " line " << line.x1 << "," << line.y1 << (holed ? " holed" : "") << " at " << x
              << "," << y;
        }
      EXPECT_GT(drawnDots, 20) << "mapping " << &m - mappings << " line " << line.x1 << "," << line.y1;
    }
}

TEST_F(ChartPainterTest, AnchoredTextAndMarks) {
  CTimeChartPainter p;
  Begin(p, 0);
  p.SetTextAlign(1, 0);
  p.DrawTextAt(200, 40, 0, "Centre");
  const DrawCall* text = Text("Centre");
  ASSERT_NE(text, nullptr);
  EXPECT_LE(std::abs((text->rect.left + text->rect.right) / 2 - 200), 1);
  EXPECT_EQ(text->rect.top, 40);
  // Right and middle (the scales' labels): the text ends at x, its middle on y.
  p.SetTextAlign(2, 4);
  p.DrawTextAt(300, 100, 0, "Right");
  text = Text("Right");
  ASSERT_NE(text, nullptr);
  EXPECT_LE(std::abs(text->rect.right - 300), 1);
  EXPECT_LE(std::abs((text->rect.top + text->rect.bottom) / 2 - 100), 1);
  p.SetTextAlign(0, 8);
  p.DrawTextAt(50, 200, 0, "Low");
  text = Text("Low");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->rect.left, 50);
  EXPECT_LE(std::abs(text->rect.bottom - 200), 1);

  const size_t before = surface.Calls().size();
  p.DrawSignalMark(100, 100, 3, 6, nullptr);
  EXPECT_EQ(surface.Calls().size(), before);
  p.DrawSignalMark(100, 100, 8, 2, nullptr);
  p.DrawSignalMark(100, 100, 8, 40, nullptr);
  const auto arcs = Calls(DrawKind::Arc);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_EQ(arcs[0].rect.left, arcs[1].rect.left);
  EXPECT_EQ(arcs[0].rect.right, arcs[1].rect.right);
  p.EndPaint();
}

// Label texts are kept between repaints: a kept text never answers for another value or another
// count of decimals (hundreds of values share a few dozen places), and a caller that changes its
// copy leaves the kept one alone.
TEST_F(ChartPainterTest, KeptLabelTextsAnswerOnlyForTheirOwnValue) {
  auto expected = [](int decimals, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return std::string(buffer);
  };
  // No value lies halfway between two texts: the rounding of ties is another matter.
  std::vector<double> values = {0.0, 1.0, -1.0, 0.25, 12.3456, 1e6, -98765.4321};
  for (int i = 0; i < 300; ++i) values.push_back(17.00017 + i * 0.0131);
  CString text;
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < values.size(); ++i) {
      const double v = values[round == 1 ? values.size() - 1 - i : i];
      for (int decimals : {0, 2, 3}) {
        CChartPainter::FormatValue(decimals, text, v);
        ASSERT_EQ(std::string((LPCSTR)text), expected(decimals, v)) << v << " with " << decimals << " decimals";
        text += "x";
      }
    }
}

TEST_F(ChartPainterTest, SizedFontsAndNumberTexts) {
  CTimeChartPainter p;
  struct Case {
    int kind, minSide, top, expected;
  } cases[] = {{0, 150, 0, -15}, {0, 450, 0, -30}, {11, 200, 30, -20}, {11, 200, 15, -10}, {5, 999, 0, -15}};
  for (const Case& c : cases) {
    p.plotMinSide = c.minSide;
    p.margins.top = c.top;
    EXPECT_EQ(p.SetFontHeight(c.kind), c.expected) << c.kind << " " << c.minSide;
  }
  CString text;
  CChartPainter::FormatValue(0, text, 12.0);
  EXPECT_STREQ(text, "12");
  CChartPainter::FormatValue(2, text, 12.5);
  EXPECT_STREQ(text, "12.50");
  CChartPainter::FormatValue(0, text, -3.0);
  EXPECT_STREQ(text, "-3");
  CChartPainter::GetScaleUnitText(text, 1000);
  EXPECT_STREQ(text, "x千");
  CChartPainter::GetScaleUnitText(text, 1e10);
  EXPECT_STREQ(text, "越界");
  CChartPainter::GetScaleUnitText(text, 50);
  EXPECT_STREQ(text, "越界");
}

TEST_F(ChartPainterTest, BottomScaleLabelsEveryFifthTickWithoutOverlap) {
  CTimeChartPainter p;
  p.SetHorizontalRange(0, 1000, -1.0, -1.0, 0, 0, -1);
  Begin(p, 0x80, RECT{0, 0, 0, 40});
  p.SetTextAlign(1, 0);
  p.DrawBottomScale();
  for (int v = 0; v <= 1000; v += 100) EXPECT_NE(Text(std::to_string(v)), nullptr) << v;
  EXPECT_EQ(Text("20"), nullptr);
  p.EndPaint();

  // On a narrow plot a label closer than its own width is dropped together with its tick.
  CTimeChartPainter narrow;
  narrow.SetHorizontalRange(0, 1000000, -1.0, -1.0, 0, 0, -1);
  narrow.style = 0x80;
  narrow.margins = RECT{0, 0, 0, 40};
  narrow.SetPlotRect(RECT{0, 0, 120, 300});
  narrow.BeginPaint(dc.get());
  narrow.DrawBottomScale();
  EXPECT_NE(Text("0"), nullptr);
  EXPECT_EQ(Text("100000"), nullptr);
  narrow.EndPaint();
}

TEST_F(ChartPainterTest, CentredScalesColourRowsAroundTheReference) {
  CTimeChartPainter p;
  p.SetValueRange(9, 11, -1.0, 10, 0, 2, -1);
  p.SetRowCountAndTicks(2);
  Begin(p, 0x10 | 0x40 | 0x400 | 0x100 | 0x200, RECT{60, 0, 60, 0});
  p.DrawRightScaleCentred();
  std::vector<DrawCall> labels;
  for (const DrawCall& c : Calls(DrawKind::Text))
    if (c.text == "10.00%") labels.push_back(c);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].textColor, Colour(9));   // 11.00 above the reference
  EXPECT_EQ(labels[1].textColor, Colour(10));  // 9.00 below it
  ASSERT_NE(Text("0.00%"), nullptr);
  EXPECT_EQ(Text("0.00%")->textColor, Colour(11));
  p.EndPaint();

  CTimeChartPainter left;
  left.SetValueRange(9, 11, -1.0, 10, 0, 2, -1);
  left.tickRows = 10;
  Begin(left, 0x10 | 0x400, RECT{60, 0, 60, 0});
  const size_t before = Calls(DrawKind::Text).size();
  left.DrawLeftScaleCentred();
  const auto texts = Calls(DrawKind::Text);
  ASSERT_EQ(texts.size(), before + 1);
  EXPECT_EQ(texts.back().text, "10.00");
  EXPECT_EQ(texts.back().textColor, Colour(11));
  left.EndPaint();
}

TEST_F(ChartPainterTest, PlainScalesUnitsAndMargins) {
  OwnerFigure owner;
  CTimeChartPainter p(&owner);
  Begin(p, 0x50050, RECT{66, 0, 55, 0});
  p.SetValueRange(0, 0, -1.0, -1.0, 0, 0, -1);
  p.DrawRightScale();
  p.DrawLeftScale();
  EXPECT_TRUE(surface.Calls().empty());

  // A maximum three characters too wide for the margin is labelled in thousands.
  CDC* measure = dc.get();
  CFont* old = measure->SelectObject(CChartPainter::GetScaleFont(6));
  const int digit = measure->GetTextExtent("9").cx;
  measure->SelectObject(old);
  p.SetValueRange(0, 999999999, -1.0, -1.0, 0, 0, -1);
  p.marginSpecs[0].size = 6 * digit;
  p.DrawLeftScale();
  ASSERT_NE(Text("x千"), nullptr);
  const auto* first = (const ColorSetting*)GetPublicData()->GetColorItems()->GetAt(0);
  EXPECT_EQ(Text("x千")->textColor, first->color ^ 0xFFFFFF);
  EXPECT_NE(Text("900000"), nullptr);  // the row at nine tenths of the maximum
  EXPECT_EQ(Text("900000000"), nullptr);
  p.EndPaint();

  CTimeChartPainter margins;
  margins.style = 0xF0110;
  margins.CalcMarginsOnly(dc.get());
  EXPECT_EQ(margins.margins.right, 55);
  int pair[2] = {0, 0};
  margins.CalcMargins(pair, 1, nullptr);
  EXPECT_EQ(margins.margins.right, margins.marginSpecs[2].size);
  EXPECT_EQ(pair[1], margins.marginSpecs[0].second + 1);
  EXPECT_GT(margins.marginSpecs[2].size, 20);
}

// Right-hand labels of any length stay clear of the axis and its ticks, and the framed unit text
// stays inside the figure, so none of it is cut or drawn over the axis line.
TEST_F(ChartPainterTest, RightScaleLabelsAndTheirUnitFitBesideTheAxis) {
  OwnerFigure owner;
  CTimeChartPainter compact;
  compact.style = 0xF0110;
  compact.CalcMarginsOnly(dc.get());
  const int compactRight = compact.marginSpecs[2].size;
  for (int right : {55, compactRight, 40})
  for (double top = 9999; top < 1e12; top = top * 10 + 9) {
    const size_t before = surface.Calls().size();
    CTimeChartPainter p(&owner);
    p.SetRowCountAndTicks(4);
    Begin(p, 0x50050 | 0x2000000, RECT{0, 0, right, 0});
    p.SetValueRange(0, top, -1.0, -1.0, 0, 0, -1);
    p.DrawRightScale();
    int labels = 0;
    const std::vector<DrawCall> calls = surface.Calls();
    for (size_t i = before; i < calls.size(); ++i) {
      const DrawCall& c = calls[i];
      if (c.kind == DrawKind::Text) {
        ++labels;
        EXPECT_GE(c.rect.left, p.plotBox.right + p.rightTextGap) << c.text << " of " << top;
        EXPECT_LE(c.rect.right, p.outerRect.right) << c.text << " of " << top;
      }
      if (c.kind == DrawKind::Line) {
        for (const POINT& pt : c.points) EXPECT_LT(pt.x, p.outerRect.right) << top;
      }
    }
    EXPECT_GE(labels, 3) << top;
    p.EndPaint();
  }
}

// A plain scale goes down its axis in turn: no tick or label above a label is drawn after it, none
// below it before it (so where a wide label meets a tick, the lower one lies on top), every inner
// row has its tick in the pen's colour, and the pen is left where the last line ended.
TEST_F(ChartPainterTest, PlainScaleTicksAndLabelsGoDownTheAxisInTurn) {
  struct Case {
    const char* name;
    bool left;
    int kind;       // scale kind: 7 golden sections, 8 quarters
    DWORD style;
    double top;     // the value range's maximum
    int innerTicks;
  } cases[] = {
      {"right", false, 0, 0x50040, 120, 49},
      {"left", true, 0, 0x50010, 120, 49},
      {"left golden", true, 7, 0x50010, 120, 5},
      {"left quarters", true, 8, 0x50010, 120, 3},
      {"left with its unit", true, 0, 0x50010 | 0x2000000, 999999999, 49},
      {"right percent", false, 0, 0x50040 | 0x100, 120, 49},
  };
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnerFigure owner;
    CTimeChartPainter p(&owner);
    const size_t before = surface.Calls().size();
    Begin(p, c.style, RECT{40, 0, 40, 0});
    p.SetScaleKind(c.kind);
    p.SetValueRange(0, c.top, -1.0, 60, 0, 2, -1);
    CPen* oldPen = dc->SelectObject(&red);
    p.SetTextAlign(2, 4);
    if (c.left)
      p.DrawLeftScale();
    else
      p.DrawRightScale();
    const int edge = c.left ? p.plotBox.left : p.plotBox.right, outward = c.left ? -1 : 1;
    POINT at{};
    ::GetCurrentPositionEx(dc->m_hDC, &at);
    dc->SelectObject(oldPen);
    p.EndPaint();

    const std::vector<DrawCall> all = surface.Calls();
    std::vector<int> tickRows;
    std::vector<RECT> labels;
    int lowestDone = INT32_MIN;  // the lowest row drawn so far
    for (size_t i = before; i < all.size(); ++i) {
      const DrawCall& call = all[i];
      if (call.kind == DrawKind::Text) {
        EXPECT_LE(lowestDone, call.rect.bottom) << call.text;
        lowestDone = std::max(lowestDone, (int)call.rect.top);
        labels.push_back(call.rect);
      } else if (call.kind == DrawKind::Line && call.points.size() == 2 && call.points[0].y == call.points[1].y &&
                 call.points[1].x == edge) {
        EXPECT_GE(call.points[0].y, lowestDone);
        lowestDone = std::max(lowestDone, (int)call.points[0].y);
        tickRows.push_back(call.points[0].y);
      }
    }
    EXPECT_GE(labels.size(), 3u);
    ASSERT_EQ((int)tickRows.size(), c.innerTicks);
    for (int y : tickRows) EXPECT_EQ(Pixel(edge + outward, y), RGB(255, 0, 0)) << y;
    POINT lastEnd{-1, -1};
    for (size_t i = before; i < all.size(); ++i)
      if (all[i].kind == DrawKind::Line && !all[i].points.empty()) lastEnd = all[i].points.back();
    EXPECT_EQ(at.x, lastEnd.x);
    EXPECT_EQ(at.y, lastEnd.y);
  }
}

// A text drawn with the extent its caller measured lands where a text the painter measures itself
// does, in every alignment and font, framed or not; one placed by its corner starts there.
TEST_F(ChartPainterTest, TextsDrawnWithTheirMeasuredExtentLandWhereMeasuredOnes) {
  CTimeChartPainter p;
  Begin(p, 0);
  const int aligns[][2] = {{0, 0}, {0, 4}, {1, 0}, {1, 4}, {2, 4}, {2, 8}, {0, 8}};
  for (int font : {5, 11}) {
    CFont* old = dc->SelectObject(CChartPainter::GetScaleFont(font));
    for (const char* text : {"MACD", "-12.50", "测试"})
      for (const auto& align : aligns)
        for (int options : {0, 2}) {
          SCOPED_TRACE(std::string(text) + " font " + std::to_string(font) + " align " + std::to_string(align[0]) + "," +
                       std::to_string(align[1]) + " options " + std::to_string(options));
          p.SetTextAlign(align[0], align[1]);
          p.DrawTextAt(100, 50, 0, text, 0, options);
          const DrawCall measured = Calls(DrawKind::Text).back();
          const CSize size = dc->GetTextExtent(text, (int)strlen(text));
          p.DrawTextSized(100, 50, 0, text, (int)strlen(text), size, options);
          const DrawCall given = Calls(DrawKind::Text).back();
          EXPECT_EQ(given.rect.left, measured.rect.left);
          EXPECT_EQ(given.rect.top, measured.rect.top);
          EXPECT_EQ(given.rect.right, measured.rect.right);
          if (align[0] == 0 && align[1] == 0) {
            EXPECT_EQ(measured.rect.left, 100);
            EXPECT_EQ(measured.rect.top, 50);
          }
        }
    dc->SelectObject(old);
  }
  p.EndPaint();
}

// A painter whose owner is the one figure of the page's first group.
struct FirstGroupPainter {
  FirstGroupPainter() {
    group.AddFigure(owner.GetId(), 0);
    groups.Add(&group);
    painter.SetFigureLists(nullptr, &groups);
  }
  OwnerFigure owner;
  CTimeChartPainter painter{&owner};
  CFigureGroup group;
  CPtrArray groups;
};

TEST_F(ChartPainterTest, PercentLabelsForFiguresOfTheFirstGroup) {
  FirstGroupPainter first;
  CTimeChartPainter& p = first.painter;
  p.SetValueRange(8, 12, -1.0, 0, 0, 2, -1);
  p.SetRowCountAndTicks(4);
  Begin(p, 0x50040 | 0x100, RECT{66, 0, 80, 0});
  p.DrawRightScale();
  int zeros = 0;
  for (const DrawCall& c : Calls(DrawKind::Text)) {
    EXPECT_EQ(c.text, "0.00%");  // no reference: every percent is zero
    ++zeros;
  }
  EXPECT_EQ(zeros, 4);  // rows 0 to 3 of 4; the end row keeps its tick only
  p.EndPaint();
}

TEST_F(ChartPainterTest, LeftPercentLabelsArePercentagesOfTheReference) {
  // A K-line price axis switched to percentages: prices in thousandths, the base at 10.000.
  FirstGroupPainter first;
  CTimeChartPainter& p = first.painter;
  p.SetValueRange(8000, 12000, -1.0, 10000, 1000, 2, -1);
  p.SetRowCountAndTicks(4);
  Begin(p, 0x10010 | 0x100, RECT{66, 0, 0, 0});
  p.DrawLeftScale();
  ASSERT_NE(Text("20.00%"), nullptr);  // 12.000: the top row
  ASSERT_NE(Text("10.00%"), nullptr);  // 11.000 above the base
  ASSERT_NE(Text("-10.00%"), nullptr);  // 9.000 below it
  ASSERT_NE(Text("0.00%"), nullptr);
  EXPECT_EQ(Text("-10.00%")->textColor, Colour(10));
  EXPECT_EQ(Text("20.00%")->textColor, Colour(9));  // above the base: the rise colour
  EXPECT_EQ(Text("0.00%")->textColor, Colour(11));
  EXPECT_EQ(Text("2000.00"), nullptr);  // never a bare difference in price units
  p.EndPaint();
}

TEST_F(ChartPainterTest, CandlesOutlinesFillsAndWicks) {
  CTimeChartPainter p;
  Begin(p, 0);
  CPen red(PS_SOLID, 1, RGB(255, 0, 0)), green(PS_SOLID, 1, RGB(0, 255, 0));
  CBrush redFill(RGB(128, 0, 0)), greenFill(RGB(0, 128, 0));
  p.DrawCandle(TRUE, 20, 10, 90, RECT{15, 30, 25, 60}, &red, &redFill, &green, &greenFill);
  EXPECT_EQ(Pixel(20, 12), (COLORREF)RGB(255, 0, 0));  // upper wick
  EXPECT_EQ(Pixel(20, 88), (COLORREF)RGB(255, 0, 0));  // lower wick
  EXPECT_EQ(Pixel(15, 45), (COLORREF)RGB(255, 0, 0));  // left side of the body
  EXPECT_EQ(Pixel(18, 45), (COLORREF)RGB(128, 0, 0));  // its inside
  p.DrawCandle(FALSE, 60, 10, 90, RECT{55, 50, 65, 50}, &red, &redFill, &green, &greenFill);
  EXPECT_EQ(Pixel(57, 50), (COLORREF)RGB(0, 255, 0));  // a flat body is a one-pixel line
  EXPECT_EQ(Pixel(57, 51), 0u);

  GlyphState state;
  const size_t before = surface.Calls().size();
  p.DrawCloseLine(state, TRUE, 100, RECT{98, 40, 102, 50}, &red, &green);
  EXPECT_EQ(surface.Calls().size(), before);
  p.DrawCloseLine(state, FALSE, 110, RECT{108, 40, 112, 50}, &red, &green);
  EXPECT_EQ(Pixel(105, 45), (COLORREF)RGB(0, 255, 0));

  const size_t crossesFrom = Calls(DrawKind::Line).size();
  p.DrawPointFigureColumn(TRUE, 200, 100, 135, RECT{195, 0, 205, 0}, &red, &green);
  const auto lines = Calls(DrawKind::Line);
  ASSERT_EQ(lines.size(), crossesFrom + 8);
  for (int k = 0; k < 4; ++k) {
    const DrawCall& first = lines[crossesFrom + 2 * k];
    EXPECT_EQ((first.points.front().y + first.points.back().y) / 2, 105 + 10 * k);
  }

  GlyphState tower;
  p.DrawTowerBar(tower, TRUE, RECT{300, 100, 310, 150}, &red, &green);
  p.DrawTowerBar(tower, FALSE, RECT{312, 110, 322, 140}, &red, &green);
  EXPECT_EQ(tower.mode, 1);  // a fall inside the box keeps the tower rising
  EXPECT_EQ(Pixel(312, 120), (COLORREF)RGB(255, 0, 0));
  p.EndPaint();
}

TEST_F(ChartPainterTest, CursorRowValuesAndTitleStrips) {
  CTimeChartPainter p;
  p.SetValueRange(10, 20, -1.0, -1.0, 1, 1, -1);
  Begin(p, 0x20000, RECT{0, 20, 0, 0});  // plot rows 20 .. 300
  CString text;
  EXPECT_EQ(p.CursorValueText(&text, 0, POINT{5, 20}), 1);
  EXPECT_STREQ(text, "20.0");
  EXPECT_EQ(p.CursorValueText(&text, 0, POINT{5, 160}), 1);
  EXPECT_STREQ(text, "15.0");
  EXPECT_EQ(p.CursorValueText(&text, 0, POINT{5, 10}), 0);  // above the top: past the maximum
  EXPECT_TRUE(text.IsEmpty());

  // The second entry does not fit: the strip ends after the first.
  CTimeChartPainter narrow;
  narrow.style = 0x20000;
  narrow.margins = RECT{0, 20, 0, 0};
  narrow.SetPlotRect(RECT{0, 0, 90, 100});
  narrow.BeginPaint(dc.get());
  const LegendItem items[] = {{"A", 0, RGB(255, 0, 0), 0, 0}, {"LONGERNAMEHERE", 0, RGB(0, 255, 0), 0, 0}};
  const int end = narrow.DrawTitleTabs(items, 2);
  ASSERT_NE(Text("A"), nullptr);
  EXPECT_EQ(Text("LONGERNAMEHERE"), nullptr);
  EXPECT_EQ(end, 1 + Text("A")->rect.right - Text("A")->rect.left + 4);
  narrow.EndPaint();

  // Items built from their parts keep their own text: the caller's string may change after. A
  // value of 0 draws the text alone; another value follows it with its decimals.
  alignas(LegendItem) unsigned char storage[2][sizeof(LegendItem)];
  CString caption = "VOL";
  LegendItem* plain = CopyTrendDayItem(storage[0], caption, 0, RGB(1, 2, 3), 3, 1);
  LegendItem* valued = CopyTrendDayItem(storage[1], "MA5", 12.5, RGB(4, 5, 6), 2, 0);
  caption = "CHANGED";
  EXPECT_STREQ(plain->name, "VOL");
  EXPECT_EQ(plain->color, RGB(1, 2, 3));
  EXPECT_EQ(plain->decimals, 3);
  EXPECT_EQ(plain->flags, 1);
  EXPECT_DOUBLE_EQ(valued->value, 12.5);
  const LegendItem* both[] = {plain, valued, nullptr};
  p.DrawLegend(both);
  EXPECT_NE(Text("VOL"), nullptr);
  EXPECT_NE(Text("MA5"), nullptr);
  EXPECT_NE(Text("12.50"), nullptr);
  EXPECT_EQ(Text("0.000"), nullptr);
  plain->~LegendItem();
  valued->~LegendItem();
  p.EndPaint();
}

TEST_F(ChartPainterTest, IndicatorTitleLine) {
  CTimeChartPainter p;
  OwnerFigure figure;
  Begin(p, 0x20000, RECT{0, 24, 0, 0});
  IndicatorTitleArgs::Indicator ind;
  ind.firstName = "MACD";
  ind.paramText = "(12,26,9)";
  ind.titleColor = RGB(200, 200, 200);
  // Values the lines borrow; they are handed back before the lines go.
  FormulaValue difValues[3], deaValues[3];
  difValues[1].value = -0.5;
  FormulaLine dif, dea;
  dif.name = "DIF";
  dif.style = 0x200000;
  dif.pen = ColorSetting(RGB(255, 255, 0), 0, 1);
  dif.values = difValues;
  dif.count = 3;
  dea.name = "DEA";
  dea.style = 0x200000;
  dea.values = deaValues;
  dea.count = 3;
  struct Return {
    FormulaLine* a;
    FormulaLine* b;
    ~Return() { a->values = b->values = nullptr; }
  } giveBack{&dif, &dea};
  FormulaLine* lines[] = {&dif, &dea};
  IndicatorTitleArgs args;
  args.figure = &figure;
  args.indicator = &ind;
  args.lines = lines;
  args.lineCount = 2;
  args.index = 1;
  args.decimals = 2;
  args.markFlags = 1;
  const int end = p.DrawIndicatorTitle(args);
  EXPECT_GT(end, 0);
  ASSERT_NE(Text("MACD"), nullptr);
  ASSERT_NE(Text("DIF:"), nullptr);
  EXPECT_EQ(Text("DIF:")->textColor, (COLORREF)RGB(255, 255, 0));
  ASSERT_NE(Text("-0.50"), nullptr);
  EXPECT_NE(Text("DEA:"), nullptr);  // no value there: the name alone
  EXPECT_EQ(Calls(DrawKind::Polygon).size(), 1u);  // the down mark before -0.50
  EXPECT_LT(Text("MACD")->rect.right, Text("DIF:")->rect.left);
  EXPECT_GE(Text("MACD")->rect.top, 0);
  EXPECT_LE(Text("MACD")->rect.bottom, 26);
  // Every text of the line stands on the strip's middle row, as measured for its room.
  for (const char* text : {"MACD", "(12,26,9)", "DIF:", "-0.50", "DEA:"}) {
    ASSERT_NE(Text(text), nullptr) << text;
    EXPECT_NEAR(Text(text)->rect.top + Text(text)->rect.bottom, 2 * (p.outerRect.top + p.plotBox.top) / 2, 1) << text;
  }

  // Not for this period: the warning and no values.
  p.EndPaint();
  CTimeChartPainter q;
  Begin(q, 0x20000, RECT{0, 24, 0, 0});
  ind.flags = 0x2000;
  const size_t before = Calls(DrawKind::Text).size();
  q.DrawIndicatorTitle(args);
  const auto texts = Calls(DrawKind::Text);
  ASSERT_EQ(texts.size(), before + 2);
  EXPECT_EQ(texts.back().text, "MACD 指标不能用于当前周期！");
  q.EndPaint();

  // A plot too narrow for the name draws nothing partly and ends early.
  CTimeChartPainter narrow;
  narrow.style = 0x20000;
  narrow.margins = RECT{0, 24, 0, 0};
  narrow.SetPlotRect(RECT{0, 0, 30, 100});
  narrow.BeginPaint(dc.get());
  ind.flags = 0;
  const size_t count = Calls(DrawKind::Text).size();
  EXPECT_EQ(narrow.DrawIndicatorTitle(args), 2);
  EXPECT_EQ(Calls(DrawKind::Text).size(), count);
  narrow.EndPaint();
}

TEST_F(ChartPainterTest, SkinBitmapsDrawFromTheirPath) {
  platform::TempFolder folder;
  // 1x1 red pixel, 24 bits.
  BITMAPFILEHEADER bfh{};
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof bih;
  bih.biWidth = 1;
  bih.biHeight = 1;
  bih.biPlanes = 1;
  bih.biBitCount = 24;
  bfh.bfType = 0x4D42;
  bfh.bfOffBits = sizeof bfh + sizeof bih;
  const std::string pixel("\x00\x00\xFF\x00", 4);
  std::string good = std::string((const char*)&bfh, sizeof bfh) + std::string((const char*)&bih, sizeof bih) + pixel;
  folder.Write("red.bmp", good);
  EXPECT_EQ(CChartPainter::DrawBitmapFile(dc.get(), 30, 40, folder.Windows("red.bmp").c_str(), 0, 0), 1);
  EXPECT_EQ(Pixel(30, 40), (COLORREF)RGB(255, 0, 0));
  good[0] = 'X';
  folder.Write("bad.bmp", good);
  EXPECT_EQ(CChartPainter::DrawBitmapFile(dc.get(), 50, 40, folder.Windows("bad.bmp").c_str(), 0, 0), 0);
  EXPECT_EQ(Pixel(50, 40), 0u);
  EXPECT_EQ(CChartPainter::GetImagesPath("a.bmp", 3), CChartPainter::GetModuleFolder() + "Face\\3\\images\\a.bmp");
}

TEST_F(ChartPainterTest, OneMarkPerPageAndUpBars) {
  OwnerFigure a, b;
  CTimeChartPainter pa(&a), pb(&b);
  a.m_pPainter = &pa;
  b.m_pPainter = &pb;
  CPtrArray children;
  children.Add((CQvBase*)&a);
  children.Add((CQvBase*)&b);
  pa.SetFigureLists(&children, nullptr);
  pb.SetFigureLists(&children, nullptr);
  pb.SetMarkRect(1, 2, 30, 20, &b, 0);
  EXPECT_TRUE(pb.style & 0x100000);
  pa.SetMarkRect(0, 0, 0, 0, &a, 0);
  EXPECT_FALSE(pa.style & 0x100000);
  EXPECT_FALSE(pb.style & 0x100000);
  EXPECT_TRUE(IsRectEmpty(&pb.markRect));
  a.m_pPainter = b.m_pPainter = nullptr;

  EXPECT_TRUE(pa.IsUpBar(0));   // closes above its open
  EXPECT_TRUE(pa.IsUpBar(1));   // level, above the previous close
  EXPECT_FALSE(pa.IsUpBar(2));  // level, below it
  EXPECT_FALSE(pa.IsUpBar(7));
}

TEST_F(ChartPainterTest, OwnerDataValuesComeFromTheOwnersDataObject) {
  OwnerFigure owner;
  CQvMinuteFigure bare(nullptr);  // a figure that keeps no data object
  CTimeChartPainter withData(&owner), withoutData(&bare), unowned;
  struct Case {
    const CChartPainter* painter;
    int which;
    const void* expected;
  } const cases[] = {
      {&withData, 0, &owner.bars},   {&withData, 1, &owner.source}, {&withData, -3, &owner.source},
      {&withoutData, 0, nullptr},    {&withoutData, 1, nullptr},    {&unowned, 0, nullptr},
      {&unowned, 1, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(c.painter->GetOwnerDataValue(c.which), c.expected) << c.which;
}

}  // namespace
