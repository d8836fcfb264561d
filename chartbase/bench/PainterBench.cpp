// Full repaints of a 500-bar (and a 5,000-bar) day pane (candles, volume, three averages, scales,
// title line) onto a 1920x1080 surface through the chart painter, beside the anchor: a memset of
// the same 32-bit picture. Run by hand from a Release build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "chartbase/CostDistribution.h"
#include "chartbase/tools/DemoPane.h"
#include "formula/QvDataSource.h"
#include "testing/ScreenFillAnchor.h"

static void BM_FullRepaint(benchmark::State& state) {
  demo::PrepareSettings();
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 1920, 1080);
  HGDIOBJ old = SelectObject(memory, bitmap);
  {
    CChartDC dc(CDC::FromHandle(memory));
    demo::Pane pane((int)state.range(0));
    for (auto _ : state) {
      dc.FillSolidRect(0, 0, 1920, 1080, RGB(0, 0, 0));
      pane.Paint(&dc, RECT{0, 0, 1920, 1080});
      benchmark::ClobberMemory();
    }
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_FullRepaint)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The layered cost distribution of a 500-bar day series over a full-HD plot: every row of every
// band, the outlines and the text block.
static void BM_CostDistribution(benchmark::State& state) {
  demo::PrepareSettings();
  GetPublicData()->AddSwitches(COST_SCHEME_FIRE | 0x200000, 0);
  RebuildColorSteps();
  std::vector<KLineRecord> bars;
  for (const demo::Bar& b : demo::MakeBars(500)) {
    KLineRecord r{};
    r.nTime = 20240101;
    r.nOpen = (int)(b.open * 1000), r.nHigh = (int)(b.high * 1000), r.nLow = (int)(b.low * 1000);
    r.nClose = (int)(b.close * 1000), r.nVolume = (DWORD)b.volume;
    bars.push_back(r);
  }
  int high = 0, low = 0x7FFFFFFF;
  for (const KLineRecord& r : bars) high = std::max(high, r.nHigh), low = std::min(low, r.nLow);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 1920, 1080);
  HGDIOBJ old = SelectObject(memory, bitmap);
  {
    CChartDC dc(CDC::FromHandle(memory));
    CTimeChartPainter painter;
    painter.SetPlotRect(RECT{0, 0, 1920, 1000});
    CostCalcInput in;
    in.bars = bars.data();
    in.count = (int)bars.size();
    in.index = in.count - 1;
    in.valueMin = low, in.valueMax = high;
    in.plotHeight = painter.plotBox.height;
    CostCalcResult result{};
    result.fallbackLookback = 300;
    CalcCostDistribution(in, &result);
    for (auto _ : state) {
      painter.BeginPaint(&dc);
      painter.DrawCostDistribution(&result, GetCostColorSteps(), RECT{0, 0, 1920, 1080}, -1);
      painter.EndPaint();
      benchmark::ClobberMemory();
    }
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_CostDistribution)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
