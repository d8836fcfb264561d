// One pushed quote answer of 500 stocks through the report table's answer handling to the
// repainted report (the window's own paint of what the answer changed), on a sample tree of 500
// stocks per market: with a page of rows on screen and with all 500 rows on screen. Run by hand
// from the Release build, beside the anchor of the drawing benchmarks.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "companions/RecvSend/CommNotice.h"
#include "foundation/ProgramPaths.h"
#include "grid/reports/GridTableReport.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "market/tests/PacketBuilders.h"
#include "mfc/Afx.h"
#include "testing/ScreenFillAnchor.h"
#include "testing/TempFolder.h"
#include "win32/RecordingDC.h"
#include "globals/Messages.h"

namespace {

constexpr int kAnswerStocks = 500;
std::vector<std::vector<BYTE>> g_answerSent;

void CaptureAnswer(CWnd*, BYTE, CPtrArray* packets, CShortArray* lengths, CPtrArray*, int) {
  for (INT_PTR i = 0; i < packets->GetSize(); ++i) {
    const auto* p = static_cast<const BYTE*>(packets->GetAt(i));
    g_answerSent.emplace_back(p, p + lengths->GetAt(i));
  }
}

// One push and its repaint, apart so that an instruction count (callgrind --toggle-collect) can
// take the loop's work without the report's making and first paint.
}  // namespace

__attribute__((noinline)) void PushAndRepaint(CGridTableReport* report, std::vector<BYTE>& push, double& answerMs,
                                              double& paintMs) {
  const auto start = std::chrono::steady_clock::now();
  CommNotice notice = DataNotice(push, 0);
  report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  const auto handled = std::chrono::steady_clock::now();
  report->UpdateWindow();
  answerMs += std::chrono::duration<double, std::milli>(handled - start).count();
  paintMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - handled).count();
}

namespace {

void BM_PushedQuoteAnswerToRepaintedReport(benchmark::State& state) {
  static platform::TempFolder folder;
  static const bool made = [] {
    ResetProgramDirCaches();
    InstallStockLookup();
    SampleDataSpec spec;
    spec.stocksPerMarket = kAnswerStocks;
    const bool ok = MakeSampleData(spec);
    InitLocalDataRoots();
    return ok;
  }();
  if (!made) return state.SkipWithError("sample tree not written");
  const int width = 1280, height = (int)state.range(0);
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr);
  auto* report = new CGridTableReport;
  report->CreateTable(&parent, CRect(0, 0, width, height), 100);
  ReportScope scope;
  scope.first = REPORT_SCOPE_MARKET;
  scope.kind = 0x100;
  scope.code.wMarketType = 0x1101;
  report->SetScope(scope, 0);
  // The list order, unsorted: the report asks for the quotes of its rows on screen.
  report->ClearSortColumn(FALSE);
  report->CQvGridTable::ClearNonFixedCells();
  report->GoToRowPage(-1, TRUE);
  CQvGridTable::SetRequestSender(CaptureAnswer);
  g_answerSent.clear();
  report->OnScrolled(0, 0);
  CQvGridTable::SetRequestSender(nullptr);
  if (g_answerSent.empty()) return state.SkipWithError("no request");

  // The answer to a request of the report's head for every stock of the list, twice, with the
  // second one's prices a tick higher, so each push changes every row.
  std::vector<BYTE> ask(20 + 8 * (kAnswerStocks + 1), 0);
  memcpy(ask.data(), g_answerSent[0].data(), 16);
  const SHORT count = kAnswerStocks + 1;
  memcpy(ask.data() + 16, &count, 2);
  int n = 0;
  for (INT_PTR i = 0; i < report->GetRowStocks().GetSize() && n < kAnswerStocks; ++i)
    if (auto* stock = static_cast<CStockInfo*>(report->GetRowStocks()[i])) memcpy(ask.data() + 28 + 8 * n++, &stock->m_code, 8);
  auto answers = ServeFromLocalStore(ask.data(), (int)ask.size());
  if (answers.empty() || n < kAnswerStocks) return state.SkipWithError("no answer of 500 stocks");
  std::vector<BYTE> pushes[2] = {answers[0], answers[0]};
  for (size_t at = 20; at + 32 <= pushes[1].size();) {
    CodeInfo code;
    memcpy(&code, &pushes[1][at], 8);
    const int size = QuotePartSize(code.wMarketType);
    if (size == 0) break;
    int last;
    memcpy(&last, &pushes[1][at + 44], 4);
    last += 10;
    memcpy(&pushes[1][at + 44], &last, 4);
    at += 32 + size;
  }

  report->UpdateWindow();
  // Each push twice before the timing, so every round (and a one-round instruction count) is a
  // steady push: the texts of both price sets have been laid out, and the cells' looks that come
  // again have their kept pictures.
  for (int k : {0, 1, 0, 1}) {
    CommNotice notice = DataNotice(pushes[k], 0);
    report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
    report->UpdateWindow();
  }
  int k = 0;
  double answerMs = 0, paintMs = 0;
  // Under callgrind --instr-atstart=no the rounds alone are counted, calls included.
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) PushAndRepaint(report, pushes[k++ & 1], answerMs, paintMs);
  CALLGRIND_STOP_INSTRUMENTATION;
  // QV_BENCH_PNG=prefix writes the window after one more push of the first prices (prefixpush800.png)
  // and after a whole repaint of it (prefixwhole800.png): the two are the same picture, and a change
  // meant to be faster is compared against the pictures of the build before it.
  if (const char* prefix = std::getenv("QV_BENCH_PNG")) {
    PushAndRepaint(report, pushes[0], answerMs, paintMs);
    const std::string height = std::to_string(state.range(0)) + ".png";
    CClientDC dc(report);
    platform::SavePng(dc.m_hDC, (std::string(prefix) + "push" + height).c_str());
    report->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    platform::SavePng(dc.m_hDC, (std::string(prefix) + "whole" + height).c_str());
  }
  // The two halves: the answer into the cells, and the repaint.
  state.counters["answer_ms"] = benchmark::Counter(answerMs, benchmark::Counter::kAvgIterations);
  state.counters["paint_ms"] = benchmark::Counter(paintMs, benchmark::Counter::kAvgIterations);
  state.counters["rows_on_screen"] = report->GetVisibleRowCount();
  parent.DestroyWindow();
}
BENCHMARK(BM_PushedQuoteAnswerToRepaintedReport)->Arg(800)->Arg(20 * kAnswerStocks + 60)->Unit(benchmark::kMillisecond);

}  // namespace
