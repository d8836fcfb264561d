// The shapes that stand for one bar: candles, bars with ticks, volume-width candles and boxes, the
// close line, the tower chart, reversal boxes and point-and-figure columns.
#include <cstdlib>

#include "chartbase/ChartDC.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/MinuteFigure.h"
#include "mfc/GdiObject.h"

namespace {

// Selects the pen of the bar's direction and puts the previous pen back at the end.
class DirectionPen {
 public:
  // A null pen selects nothing and leaves m_old null, so the destructor then restores nothing
  // unless Switch has selected a pen since.
  DirectionPen(CDC* dc, CPen* pen) : m_dc(dc), m_old(pen ? dc->SelectObject(pen) : nullptr) {}
  ~DirectionPen() {
    if (m_old) m_dc->SelectObject(m_old);
  }
  // Only the first displaced pen is remembered, so after several switches the destructor still
  // returns the pen that was selected before this object existed.
  void Switch(CPen* pen) {
    if (!pen) return;
    CPen* previous = m_dc->SelectObject(pen);
    if (!m_old) m_old = previous;
  }

 private:
  CDC* m_dc;
  CPen* m_old;
};

// LineTo leaves out its end pixel, so a segment whose two ends are equal draws nothing.
void Segment(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

// (left, top) -> (right, top) -> (right, bottom) -> (left, bottom) -> back, in one call.
void Outline(CDC* dc, int left, int top, int right, int bottom) {
  const POINT path[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  dc->Polyline(path, 5);
}

// A box's width from its share of the plot; pinned so that huge weights cannot overflow.
int ShareWidth(int plotWidth, double total, DWORD weight) {
  if (total <= 0) return 0;
  // With a plot of 600 pixels, a total of 3000 and a weight of 50 this gives 600 / 3000 * 50 = 10
  // pixels; fractions are cut off.
  const double w = (double)plotWidth / total * weight;
  return w >= 1e9 ? 1000000000 : (int)w;
}

// Volume boxes lie side by side: each starts where the previous one ended, the first at its body.
void NextBoxColumns(GlyphState& state, RECT body, int plotWidth, double total, DWORD weight, int& left, int& right) {
  // Both fields at -1 mean that no box has been drawn yet. A first box at column 100 that is 10
  // wide covers 100 to 109, and the next starts at 109, so neighbours share an edge.
  if (state.nextColumn == -1 && state.lastRow == -1) state.nextColumn = body.left;
  left = state.nextColumn;
  right = left + ShareWidth(plotWidth, total, weight) - 1;
  state.nextColumn = right;
}

}  // namespace

// The order matters: the stem runs from high to low, the fill then hides its part inside the body,
// and the outline goes on top. Without a brush the stem stays visible through the body.
void CChartPainter::DrawCandle(BOOL up, int x, int highY, int lowY, RECT body, CPen* upPen, CBrush* upBrush,
                               CPen* downPen, CBrush* downBrush) {
  if (!dc) return;
  DirectionPen pen(dc, up ? upPen : downPen);
  Segment(dc, x, highY, x, lowY);
  // FillRect leaves out the right and bottom edges, so a body from 10 to 20 is filled from 11 to
  // 19, just inside its outline. Bodies too thin to have an inside are not filled.
  const RECT inside{body.left + 1, body.top + 1, body.right, body.bottom};
  if (CBrush* brush = up ? upBrush : downBrush)
    if (inside.right > inside.left && inside.bottom > inside.top) dc->FillRect(&inside, brush);
  Outline(dc, body.left, body.top, body.right, body.bottom);
}

void CChartPainter::DrawOhlcBar(BOOL up, int x, int highY, int lowY, RECT body, CPen* upPen, CPen* downPen) {
  if (!dc) return;
  DirectionPen pen(dc, up ? upPen : downPen);
  Segment(dc, x, highY, x, lowY);
  // The open is the tick to the left of the stem and the close the tick to the right; in a rising
  // bar the close is the upper row of the body.
  if (up) {
    Segment(dc, x, body.top, body.right, body.top);
    Segment(dc, body.left, body.bottom, x, body.bottom);
  } else {
    Segment(dc, body.left, body.top, x, body.top);
    Segment(dc, x, body.bottom, body.right, body.bottom);
  }
}

void CChartPainter::DrawWideCandle(BOOL up, int x, int highY, int lowY, RECT body, CPen* upPen, CPen* downPen,
                                   double total, DWORD weight) {
  if (!dc || total <= 0) return;
  DirectionPen pen(dc, up ? upPen : downPen);
  // Half the width goes to each side of x: weight 50 of 1000 on a 400 pixel plot gives 10 pixels
  // left and 10 right.
  const double half = weight * (double)(plotBox.right - plotBox.left) / total * 0.5;
  const int left = TruncPixel(x - half), right = TruncPixel(x + half);
  // The stem is drawn as two pieces that stop at the body, because this body is not filled and a
  // through line would show inside it.
  Segment(dc, x, highY, x, body.top);
  Segment(dc, x, lowY, x, body.bottom);
  Outline(dc, left, body.top, right, body.bottom);
}

void CChartPainter::DrawVolumeBox(GlyphState& state, BOOL up, int highY, int lowY, RECT body, CPen* upPen,
                                  CPen* downPen, double total, DWORD weight) {
  if (!dc) return;
  DirectionPen pen(dc, up ? upPen : downPen);
  int left, right;
  NextBoxColumns(state, body, plotBox.right - plotBox.left, total, weight, left, right);
  Outline(dc, left, highY, right, lowY);
  // Together with nextColumn this ends the -1/-1 start state that NextBoxColumns tests for.
  state.lastRow = lowY;
}

void CChartPainter::DrawVolumeCandle(GlyphState& state, BOOL up, int highY, int lowY, RECT body, CPen* upPen,
                                     CPen* downPen, double total, DWORD weight) {
  if (!dc) return;
  DirectionPen pen(dc, up ? upPen : downPen);
  int left, right;
  NextBoxColumns(state, body, plotBox.right - plotBox.left, total, weight, left, right);
  // The high-low stem stands on the left edge of the box, not in its middle.
  Segment(dc, left, highY, left, lowY);
  Outline(dc, left, body.top, right, body.bottom);
  state.lastRow = body.bottom;
}

// The line continues from the device context's current position, so nothing may move that position
// between the calls for two neighbouring bars. The first call only moves there and draws nothing.
void CChartPainter::DrawCloseLine(GlyphState& state, BOOL up, int x, RECT body, CPen* upPen, CPen* downPen) {
  if (!dc) return;
  const int row = up ? body.top : body.bottom;
  if (state.nextColumn == -1 && state.lastRow == -1) {
    dc->MoveTo(x, row);
    state.nextColumn = x;
    state.lastRow = row;
    return;
  }
  // nextColumn keeps the first bar's column for the whole line. A bar at that column again
  // restarts the line there instead of drawing back across the plot.
  if (x == state.nextColumn) {
    dc->MoveTo(x, row);
    return;
  }
  DirectionPen pen(dc, up ? upPen : downPen);
  dc->LineTo(x, row);
}

void CChartPainter::DrawTowerBar(GlyphState& state, BOOL up, RECT body, CPen* upPen, CPen* downPen) {
  if (!dc) return;
  // Mode is -1 before the first bar, 1 in a rising tower and 0 in a falling one. Rows grow
  // downwards, so upper is the smaller number. The first bar is only stored.
  if (state.mode == -1) {
    state.mode = up ? 1 : 0;
    state.upper = body.top;
    state.lower = body.bottom;
    return;
  }
  DirectionPen pen(dc, nullptr);
  if ((state.mode == 1) == (up != FALSE)) {
    pen.Switch(state.mode == 1 ? upPen : downPen);
    Outline(dc, body.left, body.top, body.right, body.bottom);
    state.upper = body.top;
    state.lower = body.bottom;
    return;
  }
  if (state.mode == 1) {  // a falling bar in a rising tower
    // With a tower from 100 to 150 and a bar bottom at 130, the rising pen draws 100 to 130 and
    // the tower's lower end moves up to 130.
    if (body.bottom < state.lower) {
      pen.Switch(upPen);
      Outline(dc, body.left, state.upper, body.right, body.bottom);
      state.lower = body.bottom;
      if (state.upper >= state.lower) state.upper = state.lower;
    } else if (body.bottom > state.lower) {
      // A bar bottom at 170 breaks below the tower at 100 to 150: the rising part 100 to 150 is
      // drawn, then the falling part 151 to 170, and the mode turns. An equal bottom draws
      // nothing.
      pen.Switch(upPen);
      Outline(dc, body.left, state.upper, body.right, state.lower);
      pen.Switch(downPen);
      Outline(dc, body.left, state.lower + 1, body.right, body.bottom);
      state.mode = 0;
      state.lower = body.bottom;
      if (state.upper >= state.lower) state.upper = state.lower;
    }
  } else {  // a rising bar in a falling tower
    if (body.top > state.upper) {
      pen.Switch(downPen);
      Outline(dc, body.left, body.top, body.right, state.lower);
      state.upper = body.top;
      if (state.lower <= state.upper) state.lower = state.upper;
    } else if (body.top < state.upper) {
      // The mirror case: a bar top at 80 over a tower from 100 to 150 draws 100 to 150 falling and
      // 80 to 99 rising.
      pen.Switch(downPen);
      Outline(dc, body.left, state.upper, body.right, state.lower);
      pen.Switch(upPen);
      Outline(dc, body.left, body.top, body.right, state.upper - 1);
      state.mode = 1;
      state.upper = body.top;
      if (state.lower <= state.upper) state.lower = state.upper;
    }
  }
}

void CChartPainter::DrawReversalBox(GlyphState& state, BOOL up, RECT body, CPen* upPen, CPen* downPen) {
  if (!dc) return;
  if (state.mode == -1) {
    state.mode = up ? 1 : 0;
    state.upper = body.top;
    state.lower = body.bottom;
    state.nextColumn = body.left;
    return;
  }
  const int w = body.right - body.left;
  DirectionPen pen(dc, nullptr);
  // The column advances only when a box is drawn, so bars that change nothing take up no width.
  auto box = [&](CPen* p, int top, int bottom) {
    pen.Switch(p);
    Outline(dc, state.nextColumn, top, state.nextColumn + w, bottom);
    state.nextColumn += w;
  };
  // The new box stands on the old top: with upper at 100 and a body top at 90 it spans 90 to 100,
  // and 100 becomes the lower end. The old upper must be used before it is overwritten.
  auto risingBox = [&] {
    box(upPen, body.top, state.upper);
    state.lower = state.upper;
    state.upper = body.top;
  };
  auto fallingBox = [&] {
    box(downPen, state.lower, body.bottom);
    state.upper = state.lower;
    state.lower = body.bottom;
  };
  // Going on in the same direction needs only a new extreme, while a reversal must exceed the
  // threshold. With lower at 200 and a body bottom at 220 the ratio is 20 / 200 = 0.1. A zero row
  // is excluded because it is the divisor.
  if (state.mode == 1) {
    if (up && body.top < state.upper) {
      risingBox();
    } else if (!up && state.lower != 0 && (double)(body.bottom - state.lower) / state.lower > state.threshold) {
      fallingBox();
      state.mode = 0;
    }
  } else {
    if (!up && body.bottom > state.lower) {
      fallingBox();
    } else if (up && state.upper != 0 && (double)(state.upper - body.top) / state.upper > state.threshold) {
      risingBox();
      state.mode = 1;
    }
  }
}

void CChartPainter::DrawPointFigureColumn(BOOL up, int x, int highY, int lowY, RECT body, CPen* upPen,
                                          CPen* downPen) {
  if (!dc) return;
  DirectionPen pen(dc, up ? upPen : downPen);
  const int d = body.right - body.left;
  // Marks need a cell at least two pixels wide; this also keeps a zero width out of the division
  // below.
  if (d < 2) {
    Segment(dc, x, highY, x, lowY);
    return;
  }
  const int count = std::abs(lowY - highY) / d + 1;
  const int f = d >> 1;
  // From row 100 to 130 with cells of 10 there are 30 / 10 + 1 = 4 marks, centred on rows 105,
  // 115, 125 and 135.
  for (int k = 0; k < count; ++k) {
    const int y = highY + f + k * d;
    if (up)
      DrawCross(POINT{x, y}, f);
    else
      DrawCircle(x, y, f);
  }
}

void CChartPainter::DrawColouredOhlcBar(BOOL up, int x, int highY, int lowY, RECT body, CPen* upPen, CPen* downPen,
                                        int barIndex, const BYTE* barFlags) {
  if (!dc) return;
  COLORREF colour = 0;
  CPen indicatorPen;
  CPen* pen = up ? upPen : downPen;
  // Without an owner, without a colour for this bar, or if the pen cannot be created, the
  // direction's pen stays in use.
  if (owner && owner->GetBarColour(barIndex, colour) && indicatorPen.CreatePen(PS_SOLID, 1, colour)) pen = &indicatorPen;
  {
    // The inner scope puts the previous pen back before the icons are drawn and before
    // indicatorPen is destroyed, since a pen must not be deleted while it is selected.
    DirectionPen selected(dc, pen);
    Segment(dc, x, highY, x, lowY);
    const int openRow = up ? body.bottom : body.top, closeRow = up ? body.top : body.bottom;
    Segment(dc, body.left, openRow, x, openRow);
    Segment(dc, x, closeRow, body.right, closeRow);
  }
  DrawBarEventIcons(x, highY, 0, barFlags);
}
