// A K-line figure's formula lines under the page view's scaling mapping: drawn from device pixels
// mapped once a column and a row (dense curves a run of rows a column, sticks a column at a time),
// they show the pixels of the same line handed to the DC as logical points and walked by the layer
// point by point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "KLineInView.h"
#include "KLinePageFixture.h"
#include "charts/kline/TechAnalysisObj.h"
#include "formula/FormulaLine.h"
#include "testing/ScreenPixels.h"
#include "win32/RecordingDC.h"

namespace {

class KLineLinePixelsTest : public KLinePageFixture {
 protected:
  void TearDown() override {
    CDrawTechKLine::SetReducesLines(TRUE);
    KLinePageFixture::TearDown();
  }
};

// Repeatable numbers in [0, n).
struct LineRandom {
  uint32_t state;
  int operator()(int n) {
    state = state * 1103515245u + 12345u;
    return (int)((state >> 8) % (unsigned)n);
  }
};

// Values over `count` bars around [low, high]: a walk with flat runs, spikes far off the scale,
// missing values (alone and in runs) and, for sticks, values on both sides of zero.
void FillLineValues(FormulaLine& line, int count, double low, double high, LineRandom& random, bool aroundZero) {
  line.SetSize(count, 0);
  const double span = high - low, middle = aroundZero ? 0 : (low + high) / 2;
  double v = middle;
  for (int i = 0; i < count; ++i) {
    const int kind = random(100);
    if (kind < 4) {
      line.values[i].value = FORMULA_INVALID;
      continue;
    }
    if (kind < 6) {
      // A run of missing values.
      for (int n = random(12); n-- > 0 && i < count; ++i) line.values[i].value = FORMULA_INVALID;
      if (i < count) line.values[i].value = v;
      continue;
    }
    if (kind < 9) {
      line.values[i].value = v + (random(2) ? 1 : -1) * span * (1 + random(40));  // off the plot
      continue;
    }
    if (kind < 30) {
      line.values[i].value = v;  // flat
      continue;
    }
    v += (random(2001) - 1000) / 1000.0 * span / (kind < 34 ? 2 : 25);
    v = std::fmin(std::fmax(v, low), high);
    line.values[i].value = v;
  }
}

// The figure's line on a picture under the view's mapping (a hundredth of an inch, its origin
// shifted, a clip cutting into the plot); `walked`: every point mapped alone by the layer.
std::vector<uint32_t> LinePicture(CDrawTechKLine* figure, FormulaLine& line, int width, int height, POINT origin, bool reduces,
                           bool walked) {
  CDrawTechKLine::SetReducesLines(reduces);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  CDC* dc = CDC::FromHandle(memory);
  dc->FillSolidRect(0, 0, width, height, RGB(1, 2, 3));
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
  dc->SetWindowExt(100, 100);
  dc->SetViewportOrg(origin.x, origin.y);
  const RECT plot = figure->GetPlotRect();
  // The left and top edges cut off, and a hole across the middle.
  CRgn clip;
  clip.CreateRectRgn(0, 0, width, height);
  CRgn hole;
  hole.CreateRectRgn(width / 3, height / 3, width / 3 + 40, height);
  clip.CombineRgn(&clip, &hole, RGN_DIFF);
  dc->SelectClipRgn(&clip);
  dc->IntersectClipRect(plot.left + 7, plot.top + 5, plot.right, plot.bottom);
  {
    std::unique_ptr<platform::DrawRecorder> recorder;
    if (walked) recorder = std::make_unique<platform::DrawRecorder>();
    figure->DrawFormulaLine(dc, &line, figure->GetFirstBar(), figure->GetVisibleCount(), 0, 0, 0);
  }
  std::vector<uint32_t> pixels = ReadPixels(memory, bitmap, width, height);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  CDrawTechKLine::SetReducesLines(TRUE);
  return pixels;
}

TEST_F(KLineLinePixelsTest, LinesFromDevicePixelsShowThePixelsOfTheirLogicalPointsWalkedOneByOne) {
  struct Scene {
    int bars, width, height;
  };
  // Wide candles, bars a few pixels apart, several and many bars to a pixel column.
  const Scene scenes[] = {{40, 900, 600}, {500, 1920, 1080}, {2500, 700, 500}, {5000, 1920, 1080}};
  struct Look {
    DWORD style;
    int penStyle, penWidth;
  };
  // Curves of solid, dashed and dotted pens one to three pixels wide; sticks from zero (plain and
  // coloured by sign), volume sticks from the bottom, and sticks under a curve.
  const Look looks[] = {{0, 0, 1},         {0, -1, 0},        {0, PS_DASH, 1}, {0, PS_DOT, 1}, {0, 0, 2},
                        {0, PS_DASH, 3},   {1, 0, 1},         {2, 0, 1},       {4, 0, 1},      {2 | 8, 0, 1},
                        {4 | 8, PS_DOT, 1}};
  LineRandom random{20261216u};
  for (const Scene& s : scenes) {
    KLineInView scene(Stock(1), s.width, s.height, s.bars);
    // Curves and volume sticks in the volume pane; sticks from zero in the MACD pane, whose scale
    // takes in zero.
    CDrawTechKLine* const figures[2] = {scene.Page()->FindFigureById(FIGURE_VOL), scene.Page()->FindFigureById(FIGURE_MACD)};
    ASSERT_TRUE(figures[0] && figures[1]);
    for (BOOL flipped : {FALSE, TRUE}) {
      for (const Look& look : looks) {
        const bool aroundZero = (look.style & (1 | 2)) != 0;
        CDrawTechKLine* figure = figures[aroundZero];
        ASSERT_GT(figure->GetVisibleCount(), 0);
        figure->SetFlipped(flipped);
        // The values of the figure's own first line over the shown bars: the units its lines take.
        FormulaLine* own = figure->GetTechObj()->GetOutputLine(0);
        ASSERT_TRUE(own && own->values);
        double low = 1e300, high = -1e300;
        for (int i = figure->GetFirstBar(); i < figure->GetFirstBar() + figure->GetVisibleCount() && i < own->count; ++i)
          if (!own->values[i].IsInvalid()) low = std::fmin(low, own->values[i].value), high = std::fmax(high, own->values[i].value);
        ASSERT_LT(low, high);
        if (aroundZero) low = -std::fmax(-low, high), high = -low;
        FormulaLine line;
        line.style = look.style;
        line.pen = ColorSetting(RGB(250, 200, 10), look.penStyle, look.penWidth);
        FillLineValues(line, figure->GetBarCount(), low, high, random, aroundZero);
        // The view scrolled a little (the origin off the pixel grid's) for the flipped scale.
        const POINT origin = flipped ? POINT{-13, 9} : POINT{0, 0};
        const std::vector<uint32_t> walked = LinePicture(figure, line, s.width, s.height, origin, false, true);
        const std::vector<uint32_t> fast = LinePicture(figure, line, s.width, s.height, origin, true, false);
        size_t drawn = 0;
        for (uint32_t v : walked) drawn += v != walked[0];
        EXPECT_GE(drawn, (size_t)std::min(figure->GetVisibleCount(), s.width / 4)) << "the line shows";
        EXPECT_EQ(FirstDifference(fast, walked, s.width), "")
            << s.bars << " bars, style " << look.style << " pen " << look.penStyle << "/" << look.penWidth
            << (flipped ? " flipped" : "");
        figure->SetFlipped(FALSE);
      }
    }
  }
}

}  // namespace
