#include "chartbase/BarStrokes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "chartbase/ChartDC.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/tests/PictureTarget.h"
#include "mfc/GdiObject.h"

namespace {

struct Candle {
  BOOL up;
  int x, high, low, open, close, half;
  RECT Body() const { return RECT{x - half, std::min(open, close), x + half + 1, std::max(open, close)}; }
};

// Repeatable numbers in [0, n).
struct Random {
  uint32_t state;
  int operator()(int n) {
    state = state * 1103515245u + 12345u;
    return (int)((state >> 16) % (unsigned)n);
  }
};

constexpr int kWidth = 260, kHeight = 90;

// Candles drawn one by one by the chart painter, or gathered; the picture's pixels, with the pen
// and the current position the DC is left with.
struct Drawn {
  std::vector<COLORREF> pixels;
  bool keptPen;
  POINT at;
};

// How gathered candles go to the DC: flushed, or flushed and kept onto another picture first and
// drawn again onto this one (moved then to where End() says the lines leave the DC).
enum class Gathered { kFlushed, kDrawnAgain };

Drawn DrawCandles(const std::vector<Candle>& candles, bool gathered, bool clipped, bool walked,
                  Gathered how = Gathered::kFlushed) {
  PictureTarget target(kWidth, kHeight, walked, clipped);
  CChartDC dc(target.Dc());
  CTimeChartPainter painter;
  painter.style = 0;
  painter.SetPlotRect(RECT{0, 0, kWidth, kHeight});
  painter.BeginPaint(&dc);
  CPen up(PS_SOLID, 1, RGB(255, 60, 60)), down(PS_SOLID, 1, RGB(0, 255, 230)), kept(PS_SOLID, 1, RGB(9, 9, 9));
  CBrush upFill(RGB(0, 0, 0)), downFill(RGB(0, 200, 180));
  dc.SelectObject(&kept);
  dc.MoveTo(1, 1);
  CBarStrokes bars;
  for (const Candle& c : candles) {
    if (gathered) bars.Candle(c.up, c.x, c.high, c.low, c.Body());
    else painter.DrawCandle(c.up, c.x, c.high, c.low, c.Body(), &up, &upFill, &down, &downFill);
  }
  if (gathered) {
    CPen* pens[] = {&up, &down, nullptr};
    CBrush* brushes[] = {&upFill, &downFill, nullptr};
    if (how == Gathered::kFlushed) {
      bars.Flush(&dc, pens, brushes);
      EXPECT_TRUE(bars.IsEmpty());
    } else {
      {
        PictureTarget first(kWidth, kHeight, walked, clipped);
        CChartDC firstDc(first.Dc());
        bars.FlushKept(&firstDc, pens, brushes);
      }
      bars.DrawAgain(&dc, pens, brushes);
      POINT at{0, 0};
      if (bars.End(&at)) dc.MoveTo(at.x, at.y);
      EXPECT_EQ(bars.IsEmpty(), candles.empty());
    }
  }
  Drawn drawn{{}, ::GetCurrentObject(dc.m_hDC, OBJ_PEN) == kept.GetSafeHandle(), {}};
  ::GetCurrentPositionEx(dc.m_hDC, &drawn.at);
  painter.EndPaint();
  drawn.pixels = target.Pixels();
  return drawn;
}

// Candles of `half`, each `step` columns after the last (2 * half + 2: neighbours side by side).
std::vector<Candle> Series(Random& next, int half, int step, int count) {
  std::vector<Candle> candles;
  for (int i = 0, x = 2 + half; i < count && x + half + 1 < kWidth + 8; ++i, x += step + next(2)) {
    int high = next(kHeight + 20) - 10, low = high + next(40);
    const int open = high + next(low - high + 1), close = high + next(low - high + 1);
    candles.push_back({open >= close, x, high, low, open, close, half});
  }
  return candles;
}

}  // namespace

// Candles each in columns of their own, gathered by pen: the pixels of the painter drawing them in
// turn, on a walked and on a memory picture, with and without a clip of two rectangles; the DC
// keeps its pen and ends where the painter leaves it. The same when they are kept from a flush onto
// another picture and drawn again.
TEST(BarStrokes, GatheredCandlesGiveThePaintersPixels) {
  struct Case {
    const char* name;
    std::vector<Candle> candles;
  };
  std::vector<Case> cases = {
      {"up, down, flat and doji",
       {{TRUE, 5, 10, 60, 40, 20, 0},
        {FALSE, 8, 12, 70, 20, 50, 0},
        {TRUE, 12, 30, 30, 30, 30, 1},
        {FALSE, 18, 20, 60, 40, 40, 2},
        {TRUE, 25, 5, 80, 30, 31, 3}}},
      {"off the scale and flipped",
       {{TRUE, 4, -40, 200, -20, 150, 0},
        {FALSE, 10, 60, 20, 30, 50, 1},
        {TRUE, 16, 85, 95, 88, 92, 1},
        {FALSE, 22, -9, -2, -8, -3, 2}}},
      {"bodies beyond their wicks", {{TRUE, 6, 30, 40, 10, 60, 1}, {FALSE, 12, 50, 52, 20, 25, 1}}},
      {"at the picture's edges", {{TRUE, 0, 10, 80, 20, 60, 0}, {FALSE, kWidth - 1, 10, 80, 20, 60, 1}}},
  };
  Random next{4242};
  for (int half : {0, 1, 2, 4}) cases.push_back({"side by side", Series(next, half, 2 * half + 2, 200)});
  for (int half : {0, 3}) cases.push_back({"apart", Series(next, half, 2 * half + 5, 200)});
  for (const Case& c : cases)
    for (bool clipped : {false, true}) {
      const Drawn reference = DrawCandles(c.candles, false, clipped, true);
      for (bool walked : {true, false})
        for (Gathered how : {Gathered::kFlushed, Gathered::kDrawnAgain}) {
          const Drawn gathered = DrawCandles(c.candles, true, clipped, walked, how);
          const char* again = how == Gathered::kDrawnAgain ? ", drawn again" : "";
          EXPECT_EQ(gathered.pixels, reference.pixels)
              << c.name << (clipped ? ", clipped" : "") << (walked ? "" : ", in memory") << again;
          EXPECT_TRUE(gathered.keptPen && reference.keptPen) << c.name << again;
          EXPECT_EQ(gathered.at.x, reference.at.x) << c.name << again;
          EXPECT_EQ(gathered.at.y, reference.at.y) << c.name << again;
        }
    }
}

namespace {

// A stick from its base row to its value's row, or a volume box (from the bottom row, `half`
// columns either side: a rising one outlined, a falling one filled).
struct Stick {
  int x, base, value, pen, half;
};

std::vector<COLORREF> DrawSticks(const std::vector<Stick>& sticks, bool gathered, bool clipped, bool walked) {
  PictureTarget target(kWidth, kHeight, walked, clipped);
  CDC* dc = target.Dc();
  CPen plain(PS_SOLID, 1, RGB(200, 200, 200)), up(PS_SOLID, 1, RGB(255, 60, 60)), down(PS_SOLID, 1, RGB(0, 255, 230));
  CBrush downFill(RGB(0, 255, 230));
  CPen* pens[] = {&plain, &up, &down};
  CBrush* brushes[] = {&downFill, nullptr, nullptr};
  CPen* before = dc->SelectObject(&plain);
  CBarStrokes bars;
  for (const Stick& s : sticks) {
    const RECT box{s.x - s.half, s.value, s.x + s.half + 1, s.base};
    if (s.half > 0 && s.pen == 2) {
      if (gathered) bars.Fill(0, box);
      else dc->FillRect(&box, &downFill);
    } else if (s.half > 0) {
      const POINT outline[4] = {{box.left, box.bottom - 1}, {box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom}};
      dc->SelectObject(pens[s.pen]);
      if (!gathered) dc->MoveTo(outline[0]);
      for (int k = 1; k < 4; ++k)
        if (gathered) bars.Line(s.pen, outline[k - 1], outline[k]);
        else dc->LineTo(outline[k]);
    } else if (gathered) {
      bars.Line(s.pen, POINT{s.x, s.base}, POINT{s.x, s.value});
    } else {
      dc->SelectObject(pens[s.pen]);
      dc->MoveTo(s.x, s.base);
      dc->LineTo(s.x, s.value);
    }
  }
  if (gathered) bars.Flush(dc, pens, brushes);
  dc->SelectObject(before);
  return target.Pixels();
}

}  // namespace

// Sticks from a base row up and down, volume boxes outlined and filled, values off the picture:
// gathered by pen, the pixels of drawing each in turn.
TEST(BarStrokes, GatheredSticksAndVolumeBoxesGiveThePixelsOfEachInTurn) {
  Random next{99};
  for (int half : {0, 1, 3}) {
    std::vector<Stick> sticks;
    for (int x = half; x + half < kWidth; x += 2 * half + 1 + next(2)) {
      const int base = half > 0 ? kHeight - 1 : 45;
      const int value = next(8) == 0 ? next(400) - 200 : next(kHeight);
      sticks.push_back({x, base, value, half > 0 ? 1 + next(2) : next(3), half});
    }
    sticks.push_back({kWidth - 1, 45, 45, 1, 0});  // a stick of no height
    for (bool clipped : {false, true}) {
      const std::vector<COLORREF> reference = DrawSticks(sticks, false, clipped, true);
      EXPECT_EQ(DrawSticks(sticks, true, clipped, true), reference) << half << (clipped ? ", clipped" : "");
      EXPECT_EQ(DrawSticks(sticks, true, clipped, false), reference) << half << (clipped ? ", clipped, in memory" : ", in memory");
    }
  }
}
