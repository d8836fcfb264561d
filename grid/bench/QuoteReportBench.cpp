// Painting a page of the quote report: only the rows and columns on screen are drawn, so the time
// follows the window, not the list. Run by hand.
#include <benchmark/benchmark.h>

#include "grid/reports/GridTableReport.h"
#include "mfc/Afx.h"

namespace {

void FillReport(CGridTableReport& report, int rows) {
  report.SetupColumns("缺省");
  report.SetRowCount(rows + 1);
  report.SetFixedRowCount(1);
  for (int r = 1; r <= rows; ++r)
    for (int c = 0; c < report.GetColumnCount(); ++c) report.SetItemTextEx(r, c, r % 2 ? "+12.34" : "-5.67", 0, FALSE);
}

void BM_PaintPage(benchmark::State& state) {
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 640, nullptr, nullptr);
  auto* report = new CGridTableReport;
  report->SetPagedLayout(FALSE);
  report->Create(CRect(0, 0, 1024, 640), &parent, 1);
  FillReport(*report, (int)state.range(0));
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 1024, 640);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  for (auto _ : state) report->OnDraw(CDC::FromHandle(memory));
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  parent.DestroyWindow();
}
BENCHMARK(BM_PaintPage)->Arg(30)->Arg(3000);

}  // namespace

BENCHMARK_MAIN();
