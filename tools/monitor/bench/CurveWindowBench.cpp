// Repaints of the monitor's curve windows holding 8 lines of 100,000 samples each, beside the
// anchor (a memset of a full-HD 32-bit picture). Run by hand from a Release build.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "chartbase/PublicData.h"
#include "testing/ScreenFillAnchor.h"
#include "tools/monitor/MultiDrawLineWnd.h"
#include "tools/monitor/ServerDataDrawWnd.h"

namespace {

constexpr int kSamples = 100000, kLines = 8;

std::vector<int32_t> Times() {
  std::vector<int32_t> times(kSamples);
  for (int i = 0; i < kSamples; ++i) times[i] = 1772672400 + 5 * i;
  return times;
}

// A load-like line: a slow wave, a daily swing and noise.
std::vector<CurveLine> Lines() {
  std::vector<CurveLine> lines(kLines);
  uint32_t seed = 12345;
  for (int k = 0; k < kLines; ++k) {
    lines[k].colour = RGB(40 * k, 255 - 30 * k, 100);
    lines[k].values.resize(kSamples);
    for (int i = 0; i < kSamples; ++i) {
      seed = seed * 1103515245 + 12345;
      lines[k].values[i] = (int32_t)(1000 * (k + 1) * (2 + std::sin(i / 900.0) + 0.5 * std::sin(i / 37.0)) +
                                     (seed >> 16) % 500);
    }
  }
  return lines;
}

void PrepareSettings() {
  CPublicData* settings = GetPublicData();
  if (settings->GetColorItems()->GetSize() == 0) settings->BuildDefaultItems();
}

CWnd* Parent() {
  static CWnd parent;
  if (!parent.m_hWnd) parent.CreateEx(0, SERVER_DATA_DRAW_CLASS, "", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080, nullptr, 0);
  return &parent;
}

// A window of the width given, half as high: full HD or the monitoring dialog's own size.
RECT Area(benchmark::State& state, int arg) {
  const int width = (int)state.range(arg);
  return RECT{0, 0, width, width / 2};
}

// What the layer's paint cycle costs this window without curves: one fill and one text.
void BM_MessageRepaint(benchmark::State& state) {
  PrepareSettings();
  CMultiDrawLineWnd window;
  window.Create(Area(state, 0), Parent(), 5485, WS_CHILD | WS_VISIBLE);
  window.SetMessage(TRUE, "服务器无监控数据");
  for (auto _ : state) {
    window.Invalidate();
    window.UpdateWindow();
    benchmark::ClobberMemory();
  }
  window.DestroyWindow();
}
BENCHMARK(BM_MessageRepaint)->Arg(1900)->Arg(560)->Unit(benchmark::kMillisecond);

// The multi-series window: one series of 8 lines (all drawn in every repaint), or 8 series of one
// line each with the shown one changing per repaint. The second argument zooms in that many times.
void BM_MultiSeriesRepaint(benchmark::State& state) {
  PrepareSettings();
  RegisterServerDataDrawClass();
  CMultiDrawLineWnd window;
  window.Create(Area(state, 2), Parent(), 5485, WS_CHILD | WS_VISIBLE);
  const std::vector<int32_t> times = Times();
  const std::vector<CurveLine> lines = Lines();
  window.SetData(kSamples, times.data(), CURVE_TEXT_DAY_TIME);
  const bool oneSeries = state.range(0) == 0;
  if (oneSeries)
    window.AddSeries(lines, SERIES_DRAW_CURVES, CURVE_TEXT_DECIMAL_UNITS);
  else
    for (const CurveLine& line : lines) window.AddSeries({line}, SERIES_DRAW_CURVES, CURVE_TEXT_DECIMAL_UNITS);
  window.SelectSeries(0);
  for (int z = 0; z < state.range(1); ++z) window.Zoom(FALSE);
  int shown = 0;
  for (auto _ : state) {
    if (!oneSeries) window.SelectSeries(shown++ % kLines);
    window.Invalidate();
    window.UpdateWindow();
    benchmark::ClobberMemory();
  }
  window.DestroyWindow();
}
BENCHMARK(BM_MultiSeriesRepaint)
    ->Args({0, 0, 1900})
    ->Args({1, 0, 1900})
    ->Args({0, 4, 1900})
    ->Args({0, 0, 560})
    ->Args({1, 0, 560})
    ->Unit(benchmark::kMillisecond);

// Sticks of 8 series of one line each.
void BM_MultiSeriesSticksRepaint(benchmark::State& state) {
  PrepareSettings();
  CMultiDrawLineWnd window;
  window.Create(Area(state, 0), Parent(), 5485, WS_CHILD | WS_VISIBLE);
  const std::vector<int32_t> times = Times();
  const std::vector<CurveLine> lines = Lines();
  window.SetData(kSamples, times.data(), CURVE_TEXT_DAY_TIME);
  for (const CurveLine& line : lines) window.AddSeries({line}, SERIES_DRAW_STICKS, CURVE_TEXT_CHINESE_UNITS);
  int shown = 0;
  for (auto _ : state) {
    window.SelectSeries(shown++ % kLines);
    window.UpdateWindow();
    benchmark::ClobberMemory();
  }
  window.DestroyWindow();
}
BENCHMARK(BM_MultiSeriesSticksRepaint)->Arg(1900)->Arg(560)->Unit(benchmark::kMillisecond);

// The single-page window of the first monitoring dialog, with the same 8 lines on one page.
void BM_PageWindowRepaint(benchmark::State& state) {
  PrepareSettings();
  CServerDataDrawWnd window;
  window.Create(Area(state, 0), Parent(), 5486, WS_CHILD | WS_VISIBLE);
  const std::vector<int32_t> times = Times();
  window.AddPage(kSamples, times.data(), Lines(), VALUE_FORMAT_BYTES);
  window.SetPage(0, DRAW_KIND_LINES);
  window.UpdateLabels();
  for (auto _ : state) {
    window.Invalidate();
    window.UpdateWindow();
    benchmark::ClobberMemory();
  }
  window.DestroyWindow();
}
BENCHMARK(BM_PageWindowRepaint)->Arg(1900)->Arg(560)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
