// The stock intraday page at 1920x1080 with 241 minutes, volume and the volume-ratio sub-figure:
// an answer's arrival to the full repaint, one cursor step with its repaint, one pushed minute to
// the repainted figures. The anchor is the bare fill of the same surface, the least any repaint
// costs. The same answer with three overlaid stocks (their answers too) shows what overlays add.
// Run by hand from a Release build.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "charts/trend/CutStockTrend.h"
#include "charts/trend/DrawTSubFigures.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/SampleData.h"
#include "market/CodeListFile.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "testing/TempFolder.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

struct Scene {
  platform::TempFolder folder;
  HDC screen = nullptr, memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  CCutStockTrend* page = nullptr;
  CCutStockTrend* overlaid = nullptr;
  std::vector<BYTE> answer, push;
  std::vector<std::vector<BYTE>> overlaidAnswers;

  Scene() {
    ResetProgramDirCaches();
    ResetLocalDataRoots();
    InitLocalDataRoots();
    SampleDataSpec spec;
    spec.stocksPerMarket = 4;
    MakeSampleData(spec);
    ResetLocalDataRoots();
    InitLocalDataRoots();
    LoadCodeListFiles();
    GetPublicData()->BuildDefaultItems();
    const CodeInfo code = SampleStockCode(0x1100, 0);
    page = new CCutStockTrend(nullptr, FindStockByCode(&code, FALSE), 0, TREND_SUB_VOLUME_RATIO);
    const RECT area{0, 0, 1920, 1080};
    page->RecalcLayout(&area, nullptr, 0);
    SHORT length = 0;
    BYTE* request = page->MakeRequests(nullptr, (BYTE)NextRequestSerial(0), &length, 0, 0, nullptr, nullptr);
    auto answers = ServeFromLocalStore(request, length);
    delete[] request;
    if (!answers.empty()) answer = answers[0];
    // The stock's quote record pushed as the station does, one minute past the day's last.
    std::vector<BYTE> quotes(28, 0);
    RequestHead head{};
    head.wType = PACKET_QUOTES;
    head.code = code;
    memcpy(quotes.data(), &head, sizeof head);
    const SHORT one = 1;
    memcpy(&quotes[16], &one, 2);
    memcpy(&quotes[20], &code, 8);
    auto records = ServeFromLocalStore(quotes.data(), (int)quotes.size());
    if (!records.empty()) {
      push = records[0];
      const WORD type = PACKET_QUOTE_PUSH;
      memcpy(push.data(), &type, 2);
    }
    // The same stock with three others overlaid, and the answers of all four.
    overlaid = new CCutStockTrend(nullptr, FindStockByCode(&code, FALSE), 0, TREND_SUB_VOLUME_RATIO);
    overlaid->RecalcLayout(&area, nullptr, 0);
    for (int i = 1; i <= 3; ++i) {
      const CodeInfo other = SampleStockCode(0x1100, i);
      overlaid->AddOverlay(FindStockByCode(&other, FALSE));
    }
    CPtrArray packets;
    CArray<SHORT, SHORT> lengths;
    overlaid->MakeRequests(nullptr, (BYTE)NextRequestSerial(0), &length, 0, 0, &packets, &lengths);
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
      for (auto& a : ServeFromLocalStore(packets[i], lengths[i])) overlaidAnswers.push_back(std::move(a));
      delete[] static_cast<BYTE*>(packets[i]);
    }
    screen = GetDC(nullptr);
    memory = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 1920, 1080);
    old = SelectObject(memory, bitmap);
  }
  ~Scene() {
    delete page;
    delete overlaid;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  void Paint() { Paint(page); }
  void Paint(CCutStockTrend* which) {
    CDC* dc = CDC::FromHandle(memory);
    for (int i = 0; i < which->GetFigureCount(); ++i)
      if (auto* f = dynamic_cast<CTrendFigure*>(which->GetFigure(i)))
        if (f->IsShown()) f->DrawPane(dc, RECT{0, 0, 1920, 1080});
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

}  // namespace

static void BM_Anchor_FillSurface(benchmark::State& state) {
  Scene& s = TheScene();
  CDC* dc = CDC::FromHandle(s.memory);
  for (auto _ : state) {
    dc->FillSolidRect(0, 0, 1920, 1080, RGB(0, 0, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Anchor_FillSurface)->Unit(benchmark::kMillisecond);

static void BM_AnswerToRepaint(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.page->TakeAnswer(s.answer.data(), (int)s.answer.size());
    s.Paint();
    benchmark::ClobberMemory();
  }
  state.counters["minutes"] = s.page->GetCount();
}
BENCHMARK(BM_AnswerToRepaint)->Unit(benchmark::kMillisecond);

static void BM_AnswerToRepaintWithThreeOverlays(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    for (auto& a : s.overlaidAnswers) s.overlaid->TakeAnswer(a.data(), (int)a.size());
    s.Paint(s.overlaid);
    benchmark::ClobberMemory();
  }
  state.counters["answers"] = (double)s.overlaidAnswers.size();
  state.counters["overlays"] = s.overlaid->GetOverlayCount();
}
BENCHMARK(BM_AnswerToRepaintWithThreeOverlays)->Unit(benchmark::kMillisecond);

static void BM_RepaintOnly(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.Paint();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMillisecond);

static void BM_CursorStep(benchmark::State& state) {
  Scene& s = TheScene();
  s.page->TakeAnswer(s.answer.data(), (int)s.answer.size());
  s.page->SetCursor(120, 300);
  bool left = true;
  CDC* dc = CDC::FromHandle(s.memory);
  for (auto _ : state) {
    s.page->OnKeyDown(left ? VK_LEFT : VK_RIGHT, 0, 0, nullptr);
    left = !left;
    s.page->RepaintCursor(dc);
    benchmark::ClobberMemory();
  }
  s.page->SetCursor(-1, -1);
}
BENCHMARK(BM_CursorStep)->Unit(benchmark::kMicrosecond);

static void BM_PushedMinuteToRepaint(benchmark::State& state) {
  Scene& s = TheScene();
  s.page->TakeAnswer(s.answer.data(), (int)s.answer.size());
  int volume = 0;
  memcpy(&volume, &s.push[20 + 48], 4);
  int price = 0;
  memcpy(&price, &s.push[20 + 44], 4);
  WORD minute = 240;
  memcpy(&s.push[20 + 8], &minute, 2);
  int step = 0;
  for (auto _ : state) {
    // The walk's next price and a little more volume in the day's last minute.
    const int p = price + (step % 5 - 2) * 10;
    volume += 100;
    ++step;
    memcpy(&s.push[20 + 44], &p, 4);
    memcpy(&s.push[20 + 48], &volume, 4);
    s.page->TakeAnswer(s.push.data(), (int)s.push.size());
    // What the page told the view to repaint: the plots and legends, or the page when a scale moved.
    s.page->RepaintDirty(CDC::FromHandle(s.memory));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PushedMinuteToRepaint)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
