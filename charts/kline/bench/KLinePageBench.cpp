// The K-line page at 1920x1080 with 500 visible day bars, moving averages over the candles and the
// VOL and MACD panes: an answer's arrival (bars merged, formulas computed) to the full repaint, and
// one cursor step with its tips and the data box's values; the repaint also at 5,000 bars, as the
// terminal paints it (the page in its page view, straight onto the window's kept pixels; also as it
// did through a buffer of the view's) and as the page alone draws onto a memory picture. The anchor
// is a memset of the same 1920x1080 32-bit picture: what touching every pixel once costs; beside it,
// the floor no drawing of the same picture can go under (its rows cleared and its inked pixels
// stored, nothing worked out). Run by hand from a Release build.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/tests/KLineInView.h"
#include "charts/kline/tools/DefaultIndicators.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/ProgramPaths.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/Records.h"
#include "localdata/SampleData.h"
#include "market/Packets.h"
#include "market/CodeListFile.h"
#include "market/ExRights.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "testing/ScreenFillAnchor.h"
#include "testing/TempFolder.h"
#include "win32/RecordingDC.h"

namespace {

// The sample tree, with twenty years of day bars: written once for every scene.
void MakeTreeOnce() {
  // Kept to the end of the run and removed then: a run leaves no tree behind.
  static std::unique_ptr<platform::TempFolder> folder;
  if (folder) return;
  folder = std::make_unique<platform::TempFolder>();
  ResetProgramDirCaches();
  ResetLocalDataRoots();
  InitLocalDataRoots();
  SampleDataSpec spec;
  spec.stocksPerMarket = 4;
  spec.firstDate = 20050104;
  MakeSampleData(spec);
  ResetLocalDataRoots();
  InitLocalDataRoots();
  LoadCodeListFiles();
  LoadExRights("");
  GetPublicData()->BuildDefaultItems();
  kline_demo::InstallDefaultIndicators();
}

// A page on the tree's first stock showing `bars` bars, and a memory surface.
struct Scene {
  HDC screen = nullptr, memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  CCutTechAnalysis* page = nullptr;
  std::vector<BYTE> answer;
  int shownBars = 500;

  explicit Scene(int bars) {
    MakeTreeOnce();
    const CodeInfo code = SampleStockCode(0x1100, 0);
    page = new CCutTechAnalysis(nullptr, FindStockByCode(&code, FALSE), 3, KPERIOD_DAY);
    const RECT area{0, 0, 1920, 1080};
    page->RecalcLayout(&area, nullptr, 0);
    // The page asks the bars of its default zoom; the scene asks as many as it shows (and a few
    // for the averages to start on), takes them, and only then zooms to show them all.
    SHORT length = 0;
    BYTE* request = page->MakeRequests(nullptr, NextRequestSerial(0), &length, 0, 0, nullptr, nullptr);
    auto* kline = reinterpret_cast<KLineRequest*>(request);
    if (kline && kline->head.wType == PACKET_KLINE)
      kline->block.wWantCount = (WORD)std::max<int>(kline->block.wWantCount, bars + 60);
    BuildKLineAnswer(reinterpret_cast<const RequestHead*>(request), answer);
    delete[] request;
    shownBars = bars;
    TakeAnswer();
    screen = GetDC(nullptr);
    memory = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 1920, 1080);
    old = SelectObject(memory, bitmap);
  }
  ~Scene() {
    delete page;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  void TakeAnswer() {
    CommNotice notice{};
    notice.nStage = COMM_STAGE_COMPLETE;
    notice.pData = answer.data();
    notice.nReceived = (int)answer.size();
    page->OnCommData(&notice, nullptr);
    // An answer puts the page back to its default zoom: the scene zooms to its bars again.
    KLineZoomRecord fit;
    fit.kind = 1, fit.count = shownBars / 0.96f + 1, fit.value = (float)(page->GetShownCount() - 1);
    page->HandleKey(1025, (INT_PTR)&fit, 0);
  }
  void Paint() {
    CDC* dc = CDC::FromHandle(memory);
    dc->FillSolidRect(0, 0, 1920, 1080, RGB(0, 0, 0));
    page->DrawAll(dc);
  }
};

// One page a count of bars, on one tree.
Scene& TheScene(int bars = 500) {
  static std::vector<std::pair<int, Scene*>> scenes;
  for (auto& [count, scene] : scenes)
    if (count == bars) return *scene;
  scenes.emplace_back(bars, new Scene(bars));
  return *scenes.back().second;
}

}  // namespace

static void BM_AnswerToRepaint(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.TakeAnswer();
    s.Paint();
    benchmark::ClobberMemory();
  }
  state.counters["visible"] = s.page->GetMainFigure()->GetVisibleCount();
}
BENCHMARK(BM_AnswerToRepaint)->Unit(benchmark::kMillisecond);

// The two halves apart: the answer taken (bars merged, formulas computed), and the repaint.
static void BM_AnswerOnly(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.TakeAnswer();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AnswerOnly)->Unit(benchmark::kMillisecond);

// Repaints of the page at state.range(0) bars by `paint`.
static void Repaints(benchmark::State& state, void (Scene::*paint)(), const char* picture) {
  Scene& s = TheScene((int)state.range(0));
  s.TakeAnswer();
  for (auto _ : state) {
    (s.*paint)();
    benchmark::ClobberMemory();
  }
  // QV_BENCH_PNG=prefix writes the last picture (prefix500.png): a change meant to be faster is
  // compared against the pictures of the build before it.
  if (const char* prefix = std::getenv("QV_BENCH_PNG"))
    platform::SavePng(s.memory, (std::string(prefix) + picture + std::to_string(state.range(0)) + ".png").c_str());
  state.counters["visible"] = s.page->GetMainFigure()->GetVisibleCount();
}

// The page alone: the whole picture cleared, then the page drawn onto it (one unit a pixel).
static void BM_PageAloneRepaint(benchmark::State& state) { Repaints(state, &Scene::Paint, "alone"); }
BENCHMARK(BM_PageAloneRepaint)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The terminal's repaint: the page in its page view at 1920x1080 client pixels, painted as the
// window asks (each pane's band cleared right before the pane draws over it, or, `wholeFirst`, the
// whole window cleared before the panes), straight onto the window's kept pixels or, `buffered`,
// through a kept buffer of the view's copied onto the window.
static void ViewRepaints(benchmark::State& state, BOOL wholeFirst, const char* picture, BOOL buffered = FALSE) {
  MakeTreeOnce();
  const CodeInfo code = SampleStockCode(0x1100, 0);
  static std::vector<std::pair<int, KLineInView*>> scenes;
  KLineInView* scene = nullptr;
  for (auto& [count, s] : scenes)
    if (count == state.range(0)) scene = s;
  if (!scene) {
    scene = new KLineInView(FindStockByCode(&code, FALSE), 1920, 1080, (int)state.range(0));
    scenes.emplace_back((int)state.range(0), scene);
  }
  scene->View()->SetBandsToPanes(!wholeFirst);
  scene->View()->SetPaintsInPlace(!buffered);
  scene->TakeAnswer();
  // Under callgrind --instr-atstart=no the paints alone are counted, after two that make what the
  // page and the text layer keep between paints (a text's mask is made on its second drawing).
  scene->Paint();
  scene->Paint();
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    scene->Paint();
    benchmark::ClobberMemory();
  }
  CALLGRIND_STOP_INSTRUMENTATION;
  if (const char* prefix = std::getenv("QV_BENCH_PNG")) {
    CClientDC dc(scene->View());
    platform::SavePng(dc.m_hDC, (std::string(prefix) + picture + std::to_string(state.range(0)) + ".png").c_str());
  }
  state.counters["visible"] = scene->Page()->GetMainFigure()->GetVisibleCount();
}

static void BM_RepaintOnly(benchmark::State& state) { ViewRepaints(state, FALSE, ""); }
BENCHMARK(BM_RepaintOnly)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

static void BM_RepaintWholeWindowFirst(benchmark::State& state) { ViewRepaints(state, TRUE, "whole"); }
BENCHMARK(BM_RepaintWholeWindowFirst)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

static void BM_RepaintThroughBuffer(benchmark::State& state) { ViewRepaints(state, FALSE, "buffered", TRUE); }
BENCHMARK(BM_RepaintThroughBuffer)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The floor under the repaint: the window's rows cleared as the panes clear them (1,920 of a row's
// 1,924 pixels) and each pixel the repaint leaves inked stored once, top row first, with no drawing
// work at all. The picture is the repaint's own at state.range(0) bars.
static void BM_InkFloor(benchmark::State& state) {
  MakeTreeOnce();
  const CodeInfo code = SampleStockCode(0x1100, 0);
  KLineInView scene(FindStockByCode(&code, FALSE), 1920, 1080, (int)state.range(0));
  scene.TakeAnswer();
  scene.Paint();
  const std::vector<uint32_t> shown = ClientPixels(scene.View()->GetSafeHwnd());
  constexpr int kWidth = 1920, kStride = 1924, kHeight = 1080;
  std::vector<std::pair<uint32_t, uint32_t>> ink;  // (place in the surface, colour)
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i] != 0) ink.emplace_back((uint32_t)((i / kWidth) * kStride + 2 + i % kWidth), shown[i]);
  std::vector<uint32_t> surface((size_t)kStride * kHeight);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) std::memset(surface.data() + (size_t)y * kStride + 2, 0, kWidth * sizeof(uint32_t));
    for (const auto& [at, colour] : ink) surface[at] = colour;
    benchmark::ClobberMemory();
  }
  state.counters["inked"] = (double)ink.size();
}
BENCHMARK(BM_InkFloor)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

static void BM_CursorStep(benchmark::State& state) {
  Scene& s = TheScene();
  s.page->OnKeyDown(VK_LEFT, 0, 0, nullptr);
  CDC* dc = CDC::FromHandle(s.memory);
  bool left = true;
  for (auto _ : state) {
    // The old cross-hair erased, the cursor one bar over with its tip, the new cross-hair and tags.
    s.page->DrawCrossHairLines(dc);
    s.page->OnKeyDown(left ? VK_LEFT : VK_RIGHT, 0, 0, nullptr);
    left = !left;
    s.page->DrawCrossHairLines(dc);
    s.page->DrawTimeAxis(dc);
    benchmark::DoNotOptimize(s.page->GetTip().text.GetLength());
  }
}
BENCHMARK(BM_CursorStep)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
