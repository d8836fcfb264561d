// The bottom-right pane of a Shanghai stock with its title strip, quote table and tick details, in
// the right bar of a 1920x1080 screen (226 pixels wide, the bar's own width, the full height): its
// full repaint, and one pushed quote of the shown stock to the repainted pane (every table). The
// anchors, in the same run: the bare fill of the pane's area, and the same texts drawn by plain
// calls at the same places (the least any table costs). Kinds: 40001 the tick details, 40002 the
// price ladder, 40003 the stock's small trend. Run by hand from a Release build.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "charts/rightpanels/CutRBottom.h"
#include "charts/rightpanels/DrawRStockDetail.h"
#include "charts/rightpanels/DrawRTable.h"
#include "charts/trend/CutStockTrend.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/SampleData.h"
#include "market/CodeListFile.h"
#include "market/Packets.h"
#include "market/StockFind.h"
#include "mfc/DC.h"
#include "testing/TempFolder.h"

namespace {

constexpr RECT kPane{1694, 0, 1920, 1040};

struct Scene {
  platform::TempFolder folder;
  HDC screen = nullptr, memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  CQvViewObj host;
  CCutRBottom* pane = nullptr;
  std::vector<BYTE> push;
  CDC dc;

  explicit Scene(int kind) {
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
    pane = new CCutRBottom(&kPane, FindStockByCode(&code, FALSE), &host);
    pane->MoveTo(&kPane, nullptr);
    pane->SetPanelType(kind);
    // The pane's requests answered by the store, each answer handed back.
    CPtrArray packets;
    CArray<SHORT, SHORT> lengths;
    SHORT length = 0;
    const int serial = (BYTE)NextRequestSerial(1);
    BYTE* main = pane->MakeRequests(nullptr, serial, &length, PANEL_QUOTE_ONLY, 0, &packets, &lengths);
    packets.Add(main);
    lengths.Add(length);
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
      for (auto& answer : ServeFromLocalStore(packets[i], lengths[i])) {
        answer[2] = (BYTE)serial;
        Deliver(answer);
        if (answer.size() > 2 && answer[0] == 0x01 && answer[1] == 0x02) {
          push = answer;
          push[0] = 0x01, push[1] = 0x0A;
        }
      }
      delete[] static_cast<BYTE*>(packets[i]);
    }
    screen = GetDC(nullptr);
    memory = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 1920, 1080);
    old = SelectObject(memory, bitmap);
    dc.Attach(memory);
  }
  ~Scene() {
    delete pane;
    dc.Detach();
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  void Deliver(std::vector<BYTE>& bytes) {
    CommNotice notice{};
    notice.nSize = COMMNOTICE_SIZE;
    notice.nEvent = 32;
    notice.nStage = COMM_STAGE_COMPLETE;
    notice.nTotal = notice.nReceived = (int)bytes.size();
    notice.pData = bytes.data();
    pane->OnCommData(&notice, nullptr);
  }
  void Paint() {
    dc.FillSolidRect(&kPane, *PanelColour(4));
    auto draw = [&](CQvBase* object) {
      if (auto* drawing = dynamic_cast<CPaneDrawing*>(object); drawing && object->IsShown()) drawing->DrawPane(&dc, kPane);
    };
    for (CQvBase* object : pane->GetOwnedObjects()) {
      draw(object);
      // A trend page paints through its figures.
      if (auto* page = dynamic_cast<CCutStockTrend*>(object); page && page->IsShown())
        for (int i = 0; i < page->GetFigureCount(); ++i) draw(page->GetFigure(i));
    }
  }
  // The cell texts of the shown tables with their rectangles, as a plain loop would draw them.
  std::vector<std::pair<CString, RECT>> Texts() {
    std::vector<std::pair<CString, RECT>> texts;
    for (CQvBase* object : pane->GetOwnedObjects()) {
      auto* table = dynamic_cast<CDrawRTable*>(object);
      if (!table || !table->IsShown()) continue;
      for (int row = table->GetFirstRow(); row < table->GetUsedRows(); ++row)
        for (int column = 0; column < table->GetColumns(); ++column) {
          RECT cell;
          if (table->GetCellRect(column, row, &cell)) texts.emplace_back(table->GetCellText(column, row), cell);
        }
    }
    return texts;
  }
};

// The pane of a kind: 40001 the tick details, 40002 the price ladder of the day's ticks, 40003
// the stock's small trend of the day.
Scene& TheScene(int kind = PANEL_TICKS) {
  static Scene ticks(PANEL_TICKS), ladder(PANEL_LADDER), trend(PANEL_TREND);
  return kind == PANEL_LADDER ? ladder : kind == PANEL_TREND ? trend : ticks;
}

void BM_AnchorFill(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) s.dc.FillSolidRect(&kPane, *PanelColour(4));
}
BENCHMARK(BM_AnchorFill)->Unit(benchmark::kMicrosecond);

void BM_AnchorPlainTexts(benchmark::State& state) {
  Scene& s = TheScene();
  const auto texts = s.Texts();
  state.counters["cells"] = (double)texts.size();
  for (auto _ : state) {
    s.dc.FillSolidRect(&kPane, *PanelColour(4));
    for (const auto& [text, cell] : texts) {
      RECT r = cell;
      s.dc.DrawText(text, text.GetLength(), &r, DT_RIGHT | DT_SINGLELINE);
    }
  }
}
BENCHMARK(BM_AnchorPlainTexts)->Unit(benchmark::kMicrosecond);

void BM_PanelFullRepaint(benchmark::State& state) {
  Scene& s = TheScene((int)state.range(0));
  state.counters["ticks"] = s.pane->GetDetailTable() ? s.pane->GetDetailTable()->GetUsedRows() : 0;
  for (auto _ : state) s.Paint();
}
BENCHMARK(BM_PanelFullRepaint)->Arg(PANEL_TICKS)->Arg(PANEL_LADDER)->Arg(PANEL_TREND)->Unit(benchmark::kMicrosecond);

void BM_PushToRepaintedPanel(benchmark::State& state) {
  Scene& s = TheScene((int)state.range(0));
  if (s.push.size() < 20 + 32 + 112) {
    state.SkipWithError("no quote to push");
    return;
  }
  int price, volume;
  memcpy(&price, s.push.data() + 20 + 32 + 12, 4);
  memcpy(&volume, s.push.data() + 20 + 32 + 16, 4);
  for (auto _ : state) {
    // Each push a new trade: the price steps and the volume grows by a hand or more.
    price += (price & 1) ? 10 : -10;
    volume += 300;
    memcpy(s.push.data() + 20 + 32 + 12, &price, 4);
    memcpy(s.push.data() + 20 + 32 + 16, &volume, 4);
    s.Deliver(s.push);
    s.Paint();
  }
}
BENCHMARK(BM_PushToRepaintedPanel)->Arg(PANEL_TICKS)->Arg(PANEL_LADDER)->Arg(PANEL_TREND)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
