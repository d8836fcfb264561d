/*
 * Builds a repeatable series of price bars with three moving averages and paints them through two
 * chart painters, one for prices and one for volume. The Pane constructor computes what depends on
 * the bars alone; Paint then splits the area and, for each part, sets the value range and counts,
 * lays out the margins, and draws between BeginPaint and EndPaint. PrepareSettings belongs before
 * the first Paint, because the pens and brushes take their colours from the settings.
 */
#pragma once
// A day-bar pane painted through the chart painter the way the K-line figures do: candles with
// three moving averages and their title line above, volume bars below, grid and scales. Shared by
// the picture tool and the repaint benchmark.
#include <cmath>
#include <memory>
#include <vector>

#include "chartbase/ChartDC.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "formula/FormulaLine.h"
#include "mfc/GdiObject.h"

namespace demo {

struct Bar {
  double open, high, low, close, volume;
};

// A deterministic random walk.
inline std::vector<Bar> MakeBars(int count) {
  std::vector<Bar> bars;
  unsigned seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps without undefined behaviour, and the fixed seed yields the same
    // bars on every run. The 15 bits kept, divided by 32768, give a number from 0 up to but not
    // including 1.
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 16) & 0x7FFF) / 32768.0;
  };
  double close = 12.0;
  for (int i = 0; i < count; ++i) {
    // The open stays within 1% of the last close; the close moves between -2.45% and +2.55% from
    // the open, a slight upward drift.
    const double open = close * (1 + (next() - 0.5) * 0.02);
    close = open * (1 + (next() - 0.49) * 0.05);
    const double high = std::fmax(open, close) * (1 + next() * 0.015);
    const double low = std::fmin(open, close) * (1 - next() * 0.015);
    bars.push_back({open, high, low, close, 20000 + next() * 80000});
  }
  return bars;
}

// The figure a painter draws for: it supplies the date labels of the bottom scale.
class Figure : public CQvMinuteFigure {
 public:
  BOOL GetTimeAxisLabel(int position, CString& text, int) override {
    if (position < 0) return FALSE;
    // Months have 21 days here: position 30 gives month 1 + 1 and day 1 + 9, so 02/10. After
    // position 251 the months start again at 01.
    const int month = 1 + (position / 21) % 12, day = 1 + position % 21;
    text.Format("%02d/%02d", month, day);
    return TRUE;
  }
};

class Pane {
 public:
  // Needs at least one bar, as painting reads the first one and divides by the number of bars.
  explicit Pane(int barCount) : bars(MakeBars(barCount)), price(&priceFigure), volume(&volumeFigure) {
    for (int n : {5, 10, 20}) {
      auto line = std::make_unique<FormulaLine>();
      line->name.Format("MA%d", n);
      line->style = 0x200000;
      storage.emplace_back(barCount);
      // The pointer survives later growth of storage: moving an inner vector keeps its buffer.
      line->values = storage.back().data();
      line->count = barCount;
      double sum = 0;
      for (int i = 0; i < barCount; ++i) {
        // A running sum over n bars: for n = 5, index 4 holds the first average, and at index 5
        // bar 0 leaves the sum. Earlier indices hold 2147483647.0, which PaintPrice takes as no
        // value.
        sum += bars[i].close;
        if (i >= n) sum -= bars[i - n].close;
        line->values[i].value = i + 1 >= n ? sum / n : 2147483647.0;
      }
      lines.push_back(std::move(line));
    }
    const COLORREF colours[] = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(255, 0, 255)};
    for (int i = 0; i < 3; ++i) lines[i]->pen = ColorSetting(colours[i], 0, 1);
    ma.firstName = "MA";
    ma.paramText = "(5,10,20)";
    ma.titleColor = RGB(192, 192, 192);
    vol.firstName = "VOL";
    vol.titleColor = RGB(192, 192, 192);
  }
  ~Pane() {
    for (auto& line : lines) line->values = nullptr;  // the storage is the pane's
  }

  void Paint(CChartDC* dc, RECT area) {
    const int split = area.top + (area.bottom - area.top) * 7 / 10;
    PaintPrice(dc, RECT{area.left, area.top, area.right, split});
    PaintVolume(dc, RECT{area.left, split, area.right, area.bottom});
  }

 private:
  static void Layout(CChartPainter& p, CDC* dc, DWORD style, RECT rect) {
    p.style = style;
    p.CalcMarginsOnly(dc);
    p.SetPlotRect(rect);
  }
  int BarX(const CChartPainter& p, int i) const {
    // Centre of the bar's slot: 120 bars over a width of 960 have slots of 8, so bar 0 is 4 from
    // the left and bar 1 is 12.
    return p.plotBox.left + (int)((i + 0.5) * p.plotBox.width / (double)bars.size());
  }
  // Screen rows grow downwards while ValueToPixel counts up from the bottom of the plot.
  int Row(const CChartPainter& p, double v) const { return p.plotBox.bottom - p.ValueToPixel(v); }

  void PaintPrice(CChartDC* dc, RECT rect) {
    CChartPainter& p = price;
    double lo = 1e300, hi = -1e300;
    for (const Bar& b : bars) lo = std::fmin(lo, b.low), hi = std::fmax(hi, b.high);
    p.SetValueRange(lo, hi, -1.0, bars.front().open, 1, 2, -1);
    p.SetRowCountAndTicks(6);
    p.SetColumnCount(8);
    p.SetHorizontalRange(-1.0, -1.0, -1.0, 0, (int)bars.size() / 8, -1, -1);
    Layout(p, dc, 0x10 | 0x40 | 0x100 | 0x10000 | 0x20000 | 0x40000, rect);
    p.BeginPaint(dc);
    p.DrawGrid();
    p.DrawFrameAndScales(FALSE);

    // 35% of a slot on either side leaves a gap between bodies; a slot of 8 gives 2, and dense
    // charts keep at least 1.
    const int half = std::max(1, (int)(p.plotBox.width / (double)bars.size() * 0.35));
    ColorSetting* upLine = PainterColor(41);
    ColorSetting* downLine = PainterColor(42);
    ColorSetting* upFill = PainterColor(43);
    ColorSetting* downFill = PainterColor(44);
    CPen upPen(PS_SOLID, 1, upLine->color), downPen(PS_SOLID, 1, downLine->color);
    CBrush upBrush(upFill->color), downBrush(downFill->color);
    for (size_t i = 0; i < bars.size(); ++i) {
      const Bar& b = bars[i];
      const int x = BarX(p, (int)i);
      const bool up = b.close >= b.open;
      const int top = Row(p, std::fmax(b.open, b.close)), bottom = Row(p, std::fmin(b.open, b.close));
      p.DrawCandle(up, x, Row(p, b.high), Row(p, b.low), RECT{x - half, top, x + half, bottom}, &upPen, &upBrush,
                   &downPen, &downBrush);
    }
    for (auto& line : lines) {
      CPen pen(PS_SOLID, 1, line->pen.color);
      CPen* old = dc->SelectObject(&pen);
      std::vector<POINT> points;
      for (size_t i = 0; i < bars.size(); ++i) {
        const double v = line->values[i].value;
        if (v != 2147483647.0) points.push_back(POINT{BarX(p, (int)i), Row(p, v)});
      }
      if (points.size() > 1) dc->Polyline(points.data(), (int)points.size());
      // The old pen goes back before the local one is destroyed, since a GDI object must not be
      // deleted while selected.
      dc->SelectObject(old);
    }
    FormulaLine* shown[] = {lines[0].get(), lines[1].get(), lines[2].get()};
    IndicatorTitleArgs args;
    args.figure = &priceFigure;
    args.indicator = &ma;
    args.lines = shown;
    args.lineCount = 3;
    args.index = (int)bars.size() - 1;
    args.decimals = 2;
    p.DrawIndicatorTitle(args);
    p.EndPaint();
  }

  void PaintVolume(CChartDC* dc, RECT rect) {
    CChartPainter& p = volume;
    double hi = 0;
    for (const Bar& b : bars) hi = std::fmax(hi, b.volume);
    p.SetValueRange(0, hi, -1.0, 0, 1, 0, -1);
    p.SetRowCountAndTicks(2);
    p.SetColumnCount(8);
    p.SetHorizontalRange(-1.0, -1.0, -1.0, 0, (int)bars.size() / 8, -1, -1);
    Layout(p, dc, 0x10 | 0x40 | 0x80 | 0x100 | 0x8000 | 0x10000 | 0x20000 | 0x40000 | 0x80000, rect);
    p.BeginPaint(dc);
    p.DrawGrid();
    p.DrawFrameAndScales(FALSE);
    ColorSetting* upLine = PainterColor(41);
    ColorSetting* downLine = PainterColor(42);
    CPen upPen(PS_SOLID, 1, upLine->color), downPen(PS_SOLID, 1, downLine->color);
    CBrush upBrush(PainterColor(43)->color), downBrush(PainterColor(44)->color);
    const int half = std::max(1, (int)(p.plotBox.width / (double)bars.size() * 0.35));
    for (size_t i = 0; i < bars.size(); ++i) {
      const Bar& b = bars[i];
      const int x = BarX(p, (int)i), top = Row(p, b.volume);
      const bool up = b.close >= b.open;
      // High and low equal the top row, so there is no wick and the body reaches from the volume
      // down to the plot's floor.
      p.DrawCandle(up, x, top, top, RECT{x - half, top, x + half, p.plotBox.bottom - 1}, &upPen, &upBrush, &downPen,
                   &downBrush);
    }
    IndicatorTitleArgs args;
    args.figure = &volumeFigure;
    args.indicator = &vol;
    p.DrawIndicatorTitle(args);
    p.EndPaint();
  }

  std::vector<Bar> bars;
  Figure priceFigure, volumeFigure;
  CTimeChartPainter price, volume;
  std::vector<std::vector<FormulaValue>> storage;
  std::vector<std::unique_ptr<FormulaLine>> lines;
  IndicatorTitleArgs::Indicator ma, vol;
};

// The settings the pane reads: built-in colours and fonts, dotted grids, vertical grid lines.
// The host paints the window background; the figures leave it as it is.
inline void PrepareSettings() {
  CPublicData* settings = GetPublicData();
  // An already filled colour list is kept; the defaults are built only when it is empty.
  if (settings->GetColorItems()->GetSize() == 0) settings->BuildDefaultItems();
  settings->AddSwitches(2 | 8, 0);
}

}  // namespace demo
