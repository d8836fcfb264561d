// One pushed quote into the right panel's bid/ask grid and the grid's repaint (a new snapshot row,
// four-line cells), beside the anchor: the same grid repainted without a push. Run by hand from the
// Release build; the goal is 1 ms or less for the push with its repaint.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "companions/RecvSend/CommNotice.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "rightgrids/GridBuySellOrder.h"
#include "rightgrids/bench/BenchScene.h"
#include "testing/TempFolder.h"

namespace {

struct Scene {
  platform::TempFolder folder;
  CWnd parent;
  std::unique_ptr<CDefBuySellOrder> pane;
  CGridBuySellOrder* grid = nullptr;
  CStockInfo* stock = nullptr;
  std::vector<BYTE> answer, push;
  rightgridbench::MemoryCanvas canvas{320, 700};
  int minute = 0;

  Scene() {
    rightgridbench::MakeBenchSample();
    parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 320, 700, nullptr, nullptr);
    pane = std::make_unique<CDefBuySellOrder>();
    pane->Create(&parent, 40031);
    pane->MoveWindow(0, 0, 320, 700);
    grid = static_cast<CGridBuySellOrder*>(pane->GetGrid());
    CodeInfo code = SampleStockCode(0x1100, 3);
    stock = FindStockByCode(&code, FALSE);
    pane->EnsureGrid(stock);
    // The answer of the request: twenty snapshots.
    answer.assign(28 + 96 * 20, 0);
    Put(answer, 0, (WORD)0x0602);
    answer[2] = grid->GetLastSerial();
    Put(answer, 4, (DWORD)grid->RequesterId());
    Put(answer, 8, stock->m_code);
    Put(answer, 24, 20);
    for (int i = 0; i < 20; ++i) {
      const size_t at = 28 + 96 * (size_t)i;
      Put(answer, at, (SHORT)i);
      Put(answer, at + 4, (DWORD)(1000 * (i + 1)));
      Put(answer, at + 8, stock->m_nPrevClose + 10 * (i % 7));
      for (int k = 0; k < 5; ++k) {
        Put(answer, at + 16 + 8 * k, stock->m_nPrevClose - 10 * k), Put(answer, at + 20 + 8 * k, 300 * (k + 1));
        Put(answer, at + 56 + 8 * k, stock->m_nPrevClose + 10 * (k + 1)), Put(answer, at + 60 + 8 * k, 400 * (k + 1));
      }
    }
    push.assign(20 + 32 + 112, 0);
    Put(push, 0, (WORD)0x0A01);
    Put(push, 16, 1);
    Put(push, 20, stock->m_code);
    for (int k = 0; k < 5; ++k) {
      Put(push, 20 + 56 + 8 * k, stock->m_nPrevClose - 10 * k), Put(push, 20 + 60 + 8 * k, 300 * (k + 1));
      Put(push, 20 + 96 + 8 * k, stock->m_nPrevClose + 10 * (k + 1)), Put(push, 20 + 100 + 8 * k, 400 * (k + 1));
    }
    Reset();
  }
  ~Scene() {
    pane.reset();
    parent.DestroyWindow();
    CQvGridTable::SetRequestSender(nullptr);
  }
  template <class T>
  static void Put(std::vector<BYTE>& bytes, size_t at, T value) {
    memcpy(bytes.data() + at, &value, sizeof value);
  }
  void Deliver(std::vector<BYTE>& packet) {
    CommNotice notice{};
    notice.nStage = 4;
    notice.nTotal = notice.nReceived = (int)packet.size();
    notice.pData = packet.data();
    grid->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  }
  // Back to the answer's twenty rows.
  void Reset() {
    Deliver(answer);
    minute = 20;
    Paint();
  }
  void Paint() { grid->OnDraw(canvas.Dc()); }
  // A push of a new trade: a row more, then the repaint.
  void PushAndPaint() {
    ++minute;
    Put(push, 20 + 8, (SHORT)(minute % 240));
    Put(push, 20 + 12, (DWORD)(100 * (1 + minute % 9)));
    Put(push, 20 + 44, stock->m_nPrevClose + 10 * (minute % 5));
    Deliver(push);
    Paint();
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Anchor: the grid repainted as it stands.
void BM_BidAskRepaint(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.Reset();
  for (auto _ : state) scene.Paint();
}
BENCHMARK(BM_BidAskRepaint)->Unit(benchmark::kMicrosecond);

// One push appended and the grid repainted; every 200 pushes the rows go back to the answer's.
void BM_BidAskPushAndRepaint(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.Reset();
  int pushes = 0;
  for (auto _ : state) {
    scene.PushAndPaint();
    if (++pushes % 200 == 0) {
      state.PauseTiming();
      scene.Reset();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_BidAskPushAndRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
