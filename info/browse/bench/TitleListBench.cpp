// A title list of 10,000 items filled, sorted and painted by the information browser, against the
// same work done plainly: the row texts made, the rows sorted newest first by a std::sort of
// pointers, and the rows a window shows drawn with the layer's text drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/browse/InfoTitles.h"
#include "testing/TempFolder.h"

namespace {

constexpr int kItems = 10000;

// Built on the first call and shared by both benchmarks, which call this before their timed loops,
// so making the titles is not measured.
std::vector<InfoTitle>& Titles() {
  static std::vector<InfoTitle> titles = [] {
    std::vector<InfoTitle> out(kItems);
    for (int i = 0; i < kItems; ++i) {
      InfoTitle& t = out[(size_t)i];
      // Scatters the dates so the rows do not arrive sorted: for i = 1, 7919 % 300 is 119, giving
      // 4 months and 7 + 1 days, so 20260509.
      t.nDate = 20260101 + (i * 7919 % 300) / 28 * 100 + (i * 7919 % 300) % 28 + 1;
      t.nTime = 90000 + i % 50000;
      // 104729 shares no factor with 10000, so every title gets a different number: 0, 4729, 9458,
      // 4187 and so on.
      std::snprintf(t.szTitle, sizeof t.szTitle, "第%d号公司公告：关于股份回购的进展", (i * 104729) % kItems);
    }
    return out;
  }();
  return titles;
}

void BM_PlainFillSortPaint(benchmark::State& state) {
  std::vector<InfoTitle>& titles = Titles();
  CWnd* window = nullptr;
  static CWnd canvas;
  // The static window is made once and reused when the library calls this function again.
  if (!canvas.m_hWnd) canvas.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 300), nullptr, 0);
  window = &canvas;
  for (auto _ : state) {
    struct Row { const InfoTitle* t; char key[112]; };
    std::vector<Row> rows((size_t)kItems);
    for (int i = 0; i < kItems; ++i) {
      const InfoTitle& t = titles[(size_t)i];
      rows[(size_t)i].t = &t;
      std::snprintf(rows[(size_t)i].key, sizeof rows[(size_t)i].key, "%04d年%02d月%02d日%02d:%02d:%02d  %.64s",
                    t.nDate / 10000, t.nDate / 100 % 100, t.nDate % 100, t.nTime / 10000, t.nTime / 100 % 100,
                    t.nTime % 100, t.szTitle);
    }
    // The date and time are zero-padded and lead the key, so comparing text descending puts the
    // newest first; equal times fall back to the title.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return strcmp(a.key, b.key) > 0; });
    CClientDC dc(window);
    // Twenty rows 14 pixels apart start at 2 and end with one at 268, inside the 300-pixel canvas.
    for (int i = 0; i < 20; ++i) dc.TextOut(2, 2 + i * 14, rows[(size_t)i].key, (int)strlen(rows[(size_t)i].key));
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_PlainFillSortPaint)->Unit(benchmark::kMillisecond);

void BM_BrowserFillSortPaint(benchmark::State& state) {
  std::vector<InfoTitle>& titles = Titles();
  CPtrArray array;
  // The array holds only pointers into the static vector, which outlives the browser.
  for (InfoTitle& t : titles) array.Add(&t);
  InfoListSource list;
  list.titles = &array;
  list.sourceFile = "bench";
  list.mode = INFO_MODE_QUIET;
  for (auto _ : state) {
    CDlgZarnetDataBrowse* browser = ShowInfoBrowserDialog(nullptr, list);
    if (!browser) {
      state.SkipWithError("no browser");
      break;
    }
    // Paints at once, inside the timed part; a plain invalidation would wait for a message loop
    // that does not run here.
    browser->GetTitleList().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    state.PauseTiming();
    list.sourceFile = list.sourceFile == "bench" ? "bench2" : "bench";  // not the unchanged list
    state.ResumeTiming();
  }
  if (CDlgZarnetDataBrowse* browser = GetInfoBrowser()) browser->DestroyWindow();
}
BENCHMARK(BM_BrowserFillSortPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  platform::TempFolder folder;
  ResetProgramDirCaches();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
