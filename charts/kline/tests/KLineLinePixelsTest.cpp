// A K-line figure's formula lines under the page view's scaling mapping: drawn from device pixels
// mapped once a column and a row (dense curves a run of rows a column, sticks a column at a time),
// they show the pixels of the same line handed to the DC as logical points and walked by the layer
// point by point.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "KLineInView.h"
#include "KLinePageFixture.h"
#include "charts/kline/TechAnalysisObj.h"
#include "chartbase/ChartDC.h"
#include "chartbase/ChartPainter.h"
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

// A picture of what `draw` draws under the view's mapping (a hundredth of an inch, its origin
// shifted, a clip cutting into the figure's plot); `walked`: every point mapped alone by the layer.
template <class Draw>
std::vector<uint32_t> MappedPicture(CDrawTechKLine* figure, int width, int height, POINT origin, bool reduces, bool walked,
                                    Draw&& draw) {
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
    draw(dc);
  }
  std::vector<uint32_t> pixels = ReadPixels(memory, bitmap, width, height);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  CDrawTechKLine::SetReducesLines(TRUE);
  return pixels;
}

// The figure's line on such a picture.
std::vector<uint32_t> LinePicture(CDrawTechKLine* figure, FormulaLine& line, int width, int height, POINT origin, bool reduces,
                                  bool walked) {
  return MappedPicture(figure, width, height, origin, reduces, walked, [&](CDC* dc) {
    figure->DrawFormulaLine(dc, &line, figure->GetFirstBar(), figure->GetVisibleCount(), 0, 0, 0);
  });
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

// Curves and sticks drawn again at each paint: kept from the paint before while nothing they were
// worked out from has changed, they still follow their values changed in place in the same line
// (the newest bar's value moving, a value missing, a lone value between missing ones, one far off
// the scale), the figure's bars changed in place (volume sticks take their colours from them), a
// flipped scale and a scrolled view, each paint showing the pixels of the line's logical points
// walked one by one. Dense lines (bars sharing pixel columns) and sparse ones (bars columns apart).
TEST_F(KLineLinePixelsTest, KeptLinesRepaintedFollowEachChangeOfTheirValuesBarsAndScale) {
  struct Scene {
    int width, height, bars;
    bool dense;
  };
  // A narrow window showing every bar of the stock's, two or more a pixel column; a wide one
  // showing a few hundred bars, several columns apart.
  const Scene scenes[] = {{420, 400, 5000, true}, {900, 500, 200, false}};
  for (const Scene& s : scenes) {
    const int kWidth = s.width, kHeight = s.height;
    KLineInView scene(Stock(1), kWidth, kHeight, s.bars);
    CDrawTechKLine* figure = scene.Page()->FindFigureById(FIGURE_MACD);
    ASSERT_TRUE(figure);
    int count = 0;
    const KLineRecord* days = figure->GetLineBars(&count, nullptr);
    ASSERT_TRUE(days && count == figure->GetBarCount());
    const std::vector<KLineRecord> kept(days, days + count);
    std::vector<KLineRecord> bars = kept;
    figure->SetKLineData(bars.data(), count, 0);
    FormulaLine* own = figure->GetTechObj()->GetOutputLine(0);
    ASSERT_TRUE(own && own->values);
    double high = 0;
    for (int i = figure->GetFirstBar(); i < figure->GetFirstBar() + figure->GetVisibleCount() && i < own->count; ++i)
      if (!own->values[i].IsInvalid()) high = std::fmax(high, std::fabs(own->values[i].value));
    ASSERT_GT(high, 0);
    const double low = -high;
    const int first = figure->GetFirstBar(), last = std::min(first + figure->GetVisibleCount(), count) - 1,
              middle = (first + last) / 2;
    const int plotWidth = figure->GetPlotRect().right - figure->GetPlotRect().left;
    if (s.dense) ASSERT_GT(last - first, 2 * plotWidth) << "bars share columns";
    else ASSERT_LT(4 * (last - first), plotWidth) << "bars columns apart";
    struct Step {
      const char* name;
      int bar;       // the bar whose value changes, or -1
      double value;  // its new value
      int turned;    // the bar whose close moves across its open, or -1
      BOOL flipped;
      POINT origin;
    };
    const Step steps[] = {
        {"first paint", -1, 0, -1, FALSE, {0, 0}},
        {"painted again", -1, 0, -1, FALSE, {0, 0}},
        {"the newest bar moves", last, high, -1, FALSE, {0, 0}},
        {"painted again after it", -1, 0, -1, FALSE, {0, 0}},
        {"the bar before it moves", last - 1, low, -1, FALSE, {0, 0}},
        {"and the one before that", last - 2, high / 2, -1, FALSE, {0, 0}},
        {"a value goes missing", middle, FORMULA_INVALID, -1, FALSE, {0, 0}},
        {"a value far off the scale", middle + 1, low * 40, -1, FALSE, {0, 0}},
        {"a value much farther off above", middle + 4, high * 4000, -1, FALSE, {0, 0}},
        {"and the next one below: a segment longer than a line is walked whole", middle + 5, low * 4000, -1, FALSE, {0, 0}},
        {"a lone value between missing ones", middle + 2, FORMULA_INVALID, -1, FALSE, {0, 0}},
        {"the first shown bar moves", first, low, -1, FALSE, {0, 0}},
        {"bars turn", -1, 0, middle + 2, FALSE, {0, 0}},
        {"the first shown bars turn", -1, 0, first, FALSE, {0, 0}},
        {"the scale flipped", -1, 0, -1, TRUE, {0, 0}},
        {"the view scrolled", -1, 0, -1, TRUE, {-13, 9}},
        {"painted again scrolled", -1, 0, -1, TRUE, {-13, 9}},
    };
    // A curve, sticks from zero coloured by sign, volume sticks coloured by the bars, sticks under a curve.
    const DWORD styles[] = {0, 2, 4, 2 | 8};
    LineRandom random{20261218u};
    for (DWORD style : styles) {
      FormulaLine line;
      line.style = style;
      line.pen = ColorSetting(RGB(250, 200, 10), 0, 1);
      FillLineValues(line, count, low, high, random, true);
      bars = kept;
      for (const Step& step : steps) {
        if (step.bar >= 0) line.values[step.bar].value = step.value;
        // A run of bars turned, so some of them show on top of their columns.
        for (int i = step.turned; i >= 0 && i < step.turned + 30 && i < count; ++i)
          bars[(size_t)i].nClose = bars[(size_t)i].nClose > bars[(size_t)i].nOpen ? bars[(size_t)i].nOpen - 1 : bars[(size_t)i].nOpen + 1;
        figure->SetFlipped(step.flipped);
        const std::vector<uint32_t> walked = LinePicture(figure, line, kWidth, kHeight, step.origin, false, true);
        const std::vector<uint32_t> fast = LinePicture(figure, line, kWidth, kHeight, step.origin, true, false);
        EXPECT_EQ(FirstDifference(fast, walked, kWidth), "") << s.bars << " bars, style " << style << ", " << step.name;
      }
      figure->SetFlipped(FALSE);
    }
    figure->SetKLineData(days, count, 0);
  }
}

// Bars over the page's days around [low, high]: up, down and doji candles, flat runs of one price,
// spikes far off the scale, and missing bars (no time, or no prices).
std::vector<KLineRecord> RandomBars(const KLineRecord* days, int count, int low, int high, LineRandom& random) {
  std::vector<KLineRecord> bars(days, days + count);
  const int span = high - low;
  int price = (low + high) / 2;
  for (KLineRecord& b : bars) {
    const int kind = random(100);
    if (kind < 3) {
      b.nTime = 0;
      continue;
    }
    if (kind < 5) {
      b.nHigh = 0x7FFFFFFF;
      continue;
    }
    price = std::clamp(price + (random(2001) - 1000) * span / (kind < 40 ? 8000 : 1000), low, high);
    if (kind < 15) {
      // Flat: one price all day.
      b.nOpen = b.nHigh = b.nLow = b.nClose = price;
      continue;
    }
    const int open = price + (random(2001) - 1000) * span / 20000;
    const int close = kind < 25 ? open : price + (random(2001) - 1000) * span / 20000;  // doji
    b.nOpen = open, b.nClose = close;
    b.nHigh = std::max(open, close) + random(span / 30 + 1);
    b.nLow = std::min(open, close) - random(span / 30 + 1);
    if (kind == 26) b.nHigh += span * (1 + random(3));  // spikes
    if (kind == 27) b.nLow -= span * (1 + random(3));
    if (kind == 31) b.nOpen = b.nHigh + random(span / 10 + 1);  // a price outside the day's range
    price = close;
  }
  return bars;
}

// Candles drawn again at each paint: kept from the paint before while their bars and the scale
// stay, they still follow bars changed in place (one turning from up to down, one going missing, a
// spike far off the scale, a flat bar whose colour comes from the close before it) and a flipped
// scale, each paint showing the pixels of the candles' logical points walked one by one. Dense
// candles (sharing pixel columns) and candles apart (wicks and bodies of columns of their own).
TEST_F(KLineLinePixelsTest, KeptCandlesRepaintedFollowEachChangeOfTheirBars) {
  struct Scene {
    int width, height, bars;
    bool dense;
  };
  // A narrow window showing every bar, several a pixel column; a wide one showing a few hundred
  // bars, each a body a few columns wide.
  const Scene scenes[] = {{420, 400, 5000, true}, {1280, 720, 120, false}};
  for (const Scene& s : scenes) {
    const int kWidth = s.width, kHeight = s.height;
    KLineInView scene(Stock(2), kWidth, kHeight, s.bars);
    CDrawTechKLine* figure = scene.Page()->GetMainFigure();
    ASSERT_TRUE(figure && figure->GetVisibleCount() > 0);
    int count = 0;
    const KLineRecord* days = figure->GetLineBars(&count, nullptr);
    ASSERT_TRUE(days && count > 0);
    std::vector<KLineRecord> bars(days, days + count);
    figure->SetKLineData(bars.data(), count, 0);
    const int first = figure->GetFirstBar(), last = std::min(first + figure->GetVisibleCount(), count) - 1,
              middle = (first + last) / 2;
    const int plotWidth = figure->GetPlotRect().right - figure->GetPlotRect().left;
    if (s.dense) ASSERT_GT(last - first, 2 * plotWidth) << "bars share columns";
    else ASSERT_LT(6 * (last - first), plotWidth) << "bars columns apart";
    struct Step {
      const char* name;
      void (*change)(std::vector<KLineRecord>& bars, int bar);
      int bar;
      BOOL flipped;
    };
    const Step steps[] = {
        {"first paint", nullptr, 0, FALSE},
        {"painted again", nullptr, 0, FALSE},
        {"bars turn",
         [](std::vector<KLineRecord>& b, int i) {
           for (int k = i; k < i + 30 && k < (int)b.size(); ++k) std::swap(b[(size_t)k].nOpen, b[(size_t)k].nClose);
         },
         middle, FALSE},
        {"painted again after it", nullptr, 0, FALSE},
        {"a bar goes missing", [](std::vector<KLineRecord>& b, int i) { b[(size_t)i].nTime = 0; }, middle + 3, FALSE},
        {"a spike", [](std::vector<KLineRecord>& b, int i) { b[(size_t)i].nHigh *= 4; }, last, FALSE},
        {"a flat bar after a higher close",
         [](std::vector<KLineRecord>& b, int i) {
           KLineRecord& r = b[(size_t)i];
           r.nOpen = r.nHigh = r.nLow = r.nClose = b[(size_t)i - 1].nClose - 1;
         },
         middle + 6, FALSE},
        {"the close before it drops",
         [](std::vector<KLineRecord>& b, int i) { b[(size_t)i].nClose = b[(size_t)i + 1].nClose - 2; }, middle + 5, FALSE},
        // Each price alone, in bars of their own.
        {"a low far below", [](std::vector<KLineRecord>& b, int i) { b[(size_t)i].nLow /= 4; }, middle + 9, FALSE},
        {"an open at the high", [](std::vector<KLineRecord>& b, int i) { b[(size_t)i].nOpen = b[(size_t)i].nHigh; }, middle + 12,
         FALSE},
        {"the volume, amount and spare fields change",
         [](std::vector<KLineRecord>& b, int i) {
           b[(size_t)i].nVolume *= 3, b[(size_t)i].nAmount += 7, b[(size_t)i].nNetValue = -1, b[(size_t)i].nReserved2 = 5;
         },
         middle + 15, FALSE},
        {"the scale flipped", nullptr, 0, TRUE},
        {"painted again flipped", nullptr, 0, TRUE},
    };
    auto draw = [&](CDC* dc) {
      CChartDC chartDc(dc);
      figure->GetPainter()->BeginPaint(&chartDc);
      figure->DrawBars(&chartDc, figure->GetFirstBar(), figure->GetVisibleCount(), CHART_KIND_CANDLE, 0);
      figure->GetPainter()->EndPaint();
    };
    for (const Step& step : steps) {
      if (step.change) step.change(bars, step.bar);
      figure->SetFlipped(step.flipped);
      const std::vector<uint32_t> walked = MappedPicture(figure, kWidth, kHeight, POINT{0, 0}, false, true, draw);
      const std::vector<uint32_t> fast = MappedPicture(figure, kWidth, kHeight, POINT{0, 0}, true, false, draw);
      EXPECT_EQ(FirstDifference(fast, walked, kWidth), "") << s.bars << " bars, " << step.name;
    }
    figure->SetFlipped(FALSE);
    figure->SetKLineData(days, count, 0);
  }
}

TEST_F(KLineLinePixelsTest, CandlesFromDevicePixelsShowThePixelsOfTheirLogicalPointsWalkedOneByOne) {
  struct Scene {
    int bars, width, height;
  };
  // Wide candles, candles a few pixels apart, several and many bars to a pixel column.
  const Scene scenes[] = {{40, 900, 600}, {120, 1280, 720}, {500, 1920, 1080}, {2500, 700, 500}, {5000, 1920, 1080}};
  LineRandom random{20261217u};
  ColorSetting* upFill = PainterColor(43);
  ASSERT_TRUE(upFill);
  const COLORREF hollow = upFill->color;
  for (const Scene& s : scenes) {
    KLineInView scene(Stock(2), s.width, s.height, s.bars);
    CDrawTechKLine* figure = scene.Page()->GetMainFigure();
    ASSERT_TRUE(figure && figure->GetVisibleCount() > 0);
    int count = 0;
    const KLineRecord* days = figure->GetLineBars(&count, nullptr);
    ASSERT_TRUE(days && count > 0);
    const std::vector<KLineRecord> kept(days, days + count);
    // The page's own price range, for prices of its size.
    int low = INT_MAX, high = INT_MIN;
    for (const KLineRecord& b : kept)
      if (b.nTime != 0 && b.nHigh != 0x7FFFFFFF) low = std::min(low, b.nLow), high = std::max(high, b.nHigh);
    ASSERT_LT(low, high);
    for (int round = 0; round < 2; ++round) {
      // Hollow rising candles (filled in the background's colour), then filled ones on a dragged
      // scale.
      upFill->color = round ? RGB(200, 40, 90) : hollow;
      const std::vector<KLineRecord> bars = RandomBars(kept.data(), count, low, high, random);
      figure->SetKLineData(bars.data(), count, 0);
      if (round) {
        // The scale dragged to a part of the prices: candles run off the plot.
        figure->BeginScaleDrag();
        figure->DragScale(-(figure->GetPlotRect().bottom - figure->GetPlotRect().top) * 2 / 3);
      }
      for (BOOL flipped : {FALSE, TRUE}) {
        figure->SetFlipped(flipped);
        const POINT origin = flipped ? POINT{-13, 9} : POINT{0, 0};
        auto draw = [&](CDC* dc) {
          CChartDC chartDc(dc);
          figure->GetPainter()->BeginPaint(&chartDc);
          figure->DrawBars(&chartDc, figure->GetFirstBar(), figure->GetVisibleCount(), CHART_KIND_CANDLE, 0);
          figure->GetPainter()->EndPaint();
        };
        const std::vector<uint32_t> walked = MappedPicture(figure, s.width, s.height, origin, false, true, draw);
        const std::vector<uint32_t> fast = MappedPicture(figure, s.width, s.height, origin, true, false, draw);
        size_t drawn = 0;
        for (uint32_t v : walked) drawn += v != walked[0];
        EXPECT_GE(drawn, (size_t)std::min(figure->GetVisibleCount(), s.width / 4)) << "the candles show";
        EXPECT_EQ(FirstDifference(fast, walked, s.width), "")
            << s.bars << " bars, round " << round << (flipped ? " flipped" : "");
        figure->SetFlipped(FALSE);
      }
      if (round) figure->ResetScaleDrag();
    }
    upFill->color = hollow;
    figure->SetKLineData(days, count, 0);
  }
}

}  // namespace
