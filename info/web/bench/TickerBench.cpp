// The news ticker scrolling 200 items at 60 frames a second for 10 s on the off-screen desktop,
// beside an anchor that does the same copying plainly (a strip bitmap blitted into a window of the
// ticker's size on the same timer). Reported: the share of one core the process spent (CPU time
// over wall time) and the mean and worst time of a frame's work. Run by hand from the Release build.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

#include "foundation/ProgramPaths.h"
#include "info/web/DynNewsWnd.h"
#include "testing/TempFolder.h"

namespace {

constexpr int kItems = 200;
constexpr UINT kFramePeriod = 16;
constexpr auto kRun = std::chrono::seconds(10);

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

struct FrameStats {
  double cpuShare = 0, meanFrameMs = 0, worstFrameMs = 0;
  int frames = 0;
};

// Runs the thread's queue for the run's length; the work of each timer and paint message is timed.
FrameStats RunQueue() {
  FrameStats stats;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ProcessCpuSeconds();
  double total = 0;
  while (std::chrono::steady_clock::now() - start < kRun) {
    MSG msg;
    if (!::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
      continue;
    }
    const auto t0 = std::chrono::steady_clock::now();
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
    if (msg.message == WM_TIMER) {
      // The frame: the tick and the paint it asked for.
      ::UpdateWindow(msg.hwnd);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      total += ms;
      stats.worstFrameMs = std::max(stats.worstFrameMs, ms);
      ++stats.frames;
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stats.cpuShare = (ProcessCpuSeconds() - cpuStart) / wall * 100;
  stats.meanFrameMs = stats.frames ? total / stats.frames : 0;
  return stats;
}

void Report(benchmark::State& state, const FrameStats& s) {
  state.counters["cpu_pct_of_core"] = s.cpuShare;
  state.counters["frame_ms_mean"] = s.meanFrameMs;
  state.counters["frame_ms_worst"] = s.worstFrameMs;
  state.counters["fps"] = s.frames / (double)kRun.count();
}

void BM_TickerScrolls200ItemsAt60Fps(benchmark::State& state) {
  platform::TempFolder folder;
  ResetProgramDirCaches(folder.WindowsPath().c_str());
  folder.MakeFolder("Setting");
  std::string file;
  for (int i = 0; i < kItems; ++i)
    file += "[" + std::to_string(i) + "]\r\na=公告" + std::to_string(i) + "\r\nb=今日要闻第" + std::to_string(i) + "条\r\n";
  folder.Write("Setting/ticker.ini", file);
  WritePrivateProfileString("ScollNew", "ScollNewFileName", "ticker.ini", (folder.Windows("Setting\\Merowlind.ini")).c_str());
  CWnd host;
  host.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, CRect(0, 1000, 1200, 1026), nullptr, 0);
  DynNewsSettings& s = GetDynNewsSettings();
  const DynNewsSettings before = s;
  ResetDynNewsSettings(s);
  s.flags = DYNNEWS_HORIZONTAL | DYNNEWS_FILE_LINES;
  s.period = (int)kFramePeriod;
  // A ticker reads its settings from the program's profile when there is a program: one that ran
  // before in this process (the terminal's benchmarks) keeps its own there. They are this run's
  // for the run, and the profile's own again after it.
  CWinApp* app = AfxGetApp();
  LPBYTE kept = nullptr;
  UINT keptSize = 0;
  const bool hadKept = app && app->GetProfileBinary("TevDynNews", "TevDynNews", &kept, &keptSize) && kept;
  if (app) CDynNewsWnd::SaveSettings();
  CDynNewsWnd* ticker = CreateDynNewsWindow(&host, &host, nullptr);
  ticker->MoveWindow(0, 0, 1200, 26);
  if (ticker->GetItemCount() != kItems) state.SkipWithError("the ticker did not read its 200 items");
  for (auto _ : state) Report(state, RunQueue());
  DestroyDynNewsWindows(nullptr);
  host.DestroyWindow();
  if (hadKept) app->WriteProfileBinary("TevDynNews", "TevDynNews", kept, keptSize);
  else if (app) app->WriteProfileString("TevDynNews", "TevDynNews", nullptr);
  delete[] kept;
  s = before;
  ResetProgramDirCaches();
}

// The anchor: the same strip and window, blitted plainly on the same timer.
class CAnchorStrip : public CWnd {
 public:
  CDC strip;
  CBitmap bitmap;
  int offset = 0, length = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER) {
      offset = (offset + 1) % length;
      Invalidate(FALSE);
      return 0;
    }
    if (message == WM_PAINT) {
      CPaintDC dc(this);
      CRect r;
      GetClientRect(r);
      const int first = std::min(length - offset, r.Width());
      dc.BitBlt(0, 0, first, r.Height(), &strip, offset, 0, SRCCOPY);
      if (first < r.Width()) dc.BitBlt(first, 0, r.Width() - first, r.Height(), &strip, 0, 0, SRCCOPY);
      return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

void BM_AnchorPlainStripBlitAt60Fps(benchmark::State& state) {
  CAnchorStrip anchor;
  anchor.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, CRect(0, 1000, 1183, 1026), nullptr, 0);
  CClientDC dc(&anchor);
  anchor.length = kItems * 150;
  anchor.strip.CreateCompatibleDC(&dc);
  anchor.bitmap.CreateCompatibleBitmap(&dc, anchor.length, 26);
  anchor.strip.SelectObject(&anchor.bitmap);
  anchor.strip.FillSolidRect(0, 0, anchor.length, 26, RGB(0, 0, 0));
  anchor.SetTimer(1, kFramePeriod, nullptr);
  for (auto _ : state) Report(state, RunQueue());
  anchor.KillTimer(1);
  anchor.DestroyWindow();
}

}  // namespace

BENCHMARK(BM_AnchorPlainStripBlitAt60Fps)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TickerScrolls200ItemsAt60Fps)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
