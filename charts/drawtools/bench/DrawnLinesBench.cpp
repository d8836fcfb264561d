// The K-line page at 1920x1080 with 500 day bars, painted with and without 100 drawn lines of
// mixed tools (their difference is what the lines cost a repaint), and one mouse move of a line
// held by the mouse. Anchors in the same run: a memset of the 1920x1080 picture, and the page's
// own repaint without lines. Run by hand from a Release build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <vector>

#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "charts/drawtools/DrawLineCatalogue.h"
#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/tools/DefaultIndicators.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/ProgramPaths.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/CodeListFile.h"
#include "market/ExRights.h"
#include "market/Packets.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "testing/ScreenFillAnchor.h"
#include "testing/TempFolder.h"

namespace {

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
  RegisterDrawingTools();
}

// The tools the 100 lines take in turn.
const int kMixedTools[] = {ID_DRAWLINE_SEGMENT, ID_DRAWLINE_STRAIGHT, ID_DRAWLINE_PARALLEL, ID_DRAWLINE_GOLDEN,
                           ID_DRAWLINE_BAND,    ID_DRAWLINE_PERCENT,  ID_DRAWLINE_RECT,     ID_DRAWLINE_TEXT,
                           ID_DRAWLINE_UP_ARROW, ID_DRAWLINE_REGRESSION_CHANNEL, ID_DRAWLINE_CYCLE,
                           ID_DRAWLINE_GANN_BOX, ID_DRAWLINE_ARCS};

struct Scene {
  HDC screen = nullptr, memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  CCutTechAnalysis* page = nullptr;
  CQvViewObj host;
  std::vector<BYTE> answer;

  explicit Scene(int lines) {
    MakeTreeOnce();
    const CodeInfo code = SampleStockCode(0x1100, 0);
    page = new CCutTechAnalysis(nullptr, FindStockByCode(&code, FALSE), 3, KPERIOD_DAY);
    const RECT area{0, 0, 1920, 1080};
    page->RecalcLayout(&area, nullptr, 0);
    KLineZoomRecord fit;
    fit.kind = 1, fit.count = 500 / 0.96f + 1, fit.value = (float)(page->GetShownCount() - 1);
    page->HandleKey(1025, (INT_PTR)&fit, 0);
    SHORT length = 0;
    BYTE* request = page->MakeRequests(nullptr, NextRequestSerial(0), &length, 0, 0, nullptr, nullptr);
    BuildKLineAnswer(reinterpret_cast<const RequestHead*>(request), answer);
    delete[] request;
    CommNotice notice{};
    notice.nStage = COMM_STAGE_COMPLETE;
    notice.pData = answer.data();
    notice.nReceived = (int)answer.size();
    page->OnCommData(&notice, nullptr);
    screen = GetDC(nullptr);
    memory = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 1920, 1080);
    old = SelectObject(memory, bitmap);
    // Lines placed as the mouse places them, spread over the plot.
    CDrawTechKLine* main = page->GetMainFigure();
    main->SetHost(&host);
    const RECT plot = main->GetPlotRect();
    const int w = plot.right - plot.left, h = plot.bottom - plot.top;
    CDrawnLineSet& set = main->GetDrawnLines();
    for (int i = 0; i < lines; ++i) {
      const int x = plot.left + 20 + (i * 37) % (w - 260), y = plot.top + 20 + (i * 53) % (h - 160);
      host.SetDrawTool(kMixedTools[i % (sizeof kMixedTools / sizeof kMixedTools[0])]);
      set.HitTestHandle(x, y, 1, 0);
      set.MoveHandle(DRAWN_LINES_TOOK_EVENT, x + 120 + (i % 5) * 20, y + 40 + (i % 7) * 15, &host, 0);
    }
    host.SetDrawTool(0);
    ::ClipCursor(nullptr);
  }
  ~Scene() {
    delete page;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  void Paint() {
    CDC* dc = CDC::FromHandle(memory);
    dc->FillSolidRect(0, 0, 1920, 1080, RGB(0, 0, 0));
    page->DrawAll(dc);
  }
  // What the view repaints when a figure asks for it: the figure's area grown by the 4 pixels
  // of its invalidation and the 5 of its paint, cleared and drawn under that clip.
  void PaintFigureArea(CQvBase* figure) {
    RECT area;
    figure->GetAreaRect(&area);
    ::InflateRect(&area, 4, 4);
    PaintArea(area);
  }
  // What the view repaints of an invalidated rectangle: grown by the 5 pixels of its paint.
  void PaintArea(RECT area) {
    ::InflateRect(&area, 5, 5);
    CDC* dc = CDC::FromHandle(memory);
    dc->IntersectClipRect(&area);
    dc->FillSolidRect(&area, RGB(0, 0, 0));
    page->DrawAll(dc);
    dc->SelectClipRgn(nullptr);
  }
};

Scene& TheScene(int lines) {
  static std::vector<std::pair<int, Scene*>> scenes;
  for (auto& [count, scene] : scenes)
    if (count == lines) return *scene;
  scenes.emplace_back(lines, new Scene(lines));
  return *scenes.back().second;
}

}  // namespace

// Arg 0: the page as it is (the anchor); arg 100: the same page with 100 lines.
static void BM_KLineRepaint(benchmark::State& state) {
  Scene& s = TheScene((int)state.range(0));
  for (auto _ : state) {
    s.Paint();
    benchmark::ClobberMemory();
  }
  state.counters["lines"] = s.page->GetMainFigure()->GetDrawnLines().GetCount();
}
BENCHMARK(BM_KLineRepaint)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// The two pages painted in turn within each iteration, so that both see the same load on a shared
// machine: the fastest paint of each over the run, and their difference (what the lines cost).
static void BM_KLineRepaintWithAndWithoutLines(benchmark::State& state) {
  Scene& plain = TheScene(0);
  Scene& lined = TheScene(100);
  using Clock = std::chrono::steady_clock;
  double without = 1e9, with = 1e9;
  for (auto _ : state) {
    const auto start = Clock::now();
    plain.Paint();
    benchmark::ClobberMemory();
    const auto middle = Clock::now();
    lined.Paint();
    benchmark::ClobberMemory();
    const auto end = Clock::now();
    without = std::min(without, std::chrono::duration<double, std::milli>(middle - start).count());
    with = std::min(with, std::chrono::duration<double, std::milli>(end - middle).count());
  }
  state.counters["without_ms"] = without;
  state.counters["with_ms"] = with;
  state.counters["lines_ms"] = with - without;
}
BENCHMARK(BM_KLineRepaintWithAndWithoutLines)->Unit(benchmark::kMillisecond)->MinTime(2);

// One mouse move while a line is held: the first line (a segment) is taken at its second handle
// by the page's mouse, as a click takes it; each move goes through the page to the line (the
// cursor clip, the line's new points), then the view repaints what the move invalidated: the
// line's old and new places, from the picture of the page kept under the line, the line over it.
// Arg 0 is the move alone, arg 1 the move with its repaint, arg 2 the move with a repaint of the
// whole figure drawn afresh (no picture, as before).
static void BM_DragMove(benchmark::State& state) {
  Scene& s = TheScene(100);
  CDrawTechKLine* main = s.page->GetMainFigure();
  CDrawnLineSet& set = main->GetDrawnLines();
  s.host.SetDrawTool(0);
  CDrawnLine* held = set.GetAt(0);
  const POINT end = held->GetHandlePoint(2);
  const bool whole = state.range(0) == 2;
  const int taken = whole ? set.HitTestHandle(end.x, end.y, 1, 0) : s.page->OnLButtonDown(MK_LBUTTON, end.x, end.y, nullptr);
  if (taken == 0 || set.GetSelected() != held || set.GetHeldHandle() != 2) {
    state.SkipWithError("the segment's handle was not taken");
    return;
  }
  // The press's own repaint, which takes the picture.
  s.PaintFigureArea(main);
  const RECT plot = main->GetPlotRect();
  int step = 0;
  for (auto _ : state) {
    const int x = plot.left + 300 + (step % 50), y = plot.top + 200 + (step % 30);
    if (whole) {
      set.MoveHandle(DRAWN_LINES_TOOK_EVENT, x, y, &s.host, 0);
      if (state.range(0)) s.PaintFigureArea(main);
    } else {
      s.page->OnMouseMove(MK_LBUTTON, x, y, nullptr);
      // The window of a view takes only the line's old and new places (2 pixels around).
      RECT change = set.TakeLeftOutChange();
      ::InflateRect(&change, 2, 2);
      if (state.range(0)) s.PaintArea(change);
    }
    benchmark::ClobberMemory();
    ++step;
  }
  if (!whole) s.page->OnLButtonUp(0, plot.left + 300, plot.top + 200, nullptr);
  ::ClipCursor(nullptr);
}
BENCHMARK(BM_DragMove)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
