// Full repaints of a 500-bar day pane (candles, volume, three averages, scales, title line) onto
// a 1920x1080 surface through the chart painter. Run by hand from a Release build.
#include <benchmark/benchmark.h>

#include "chartbase/tools/DemoPane.h"

static void BM_FullRepaint(benchmark::State& state) {
  demo::PrepareSettings();
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 1920, 1080);
  HGDIOBJ old = SelectObject(memory, bitmap);
  {
    CChartDC dc(CDC::FromHandle(memory));
    demo::Pane pane(500);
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
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
