// The sector report over every sector of a 5,000-stock market: each sector's statistics worked
// out from the quote snapshot (the sums the job makes: rise, weighted rise, volume, amount, the
// leading and lagging stock, the count), handed to the grid row by row as the job hands them,
// the end of the run (rows, sort, report file) and the repaint; beside the anchor, the same grid
// repainted as it stands. The goal is 20 ms or less for the whole run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chartbase/SectorLists.h"
#include "display/Desktop.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "rightgrids/GridBlockReport.h"
#include "formula/ExpNode.h"
#include "formula/FormulaLibrary.h"
#include "formula/FunctionHelp.h"
#include "formula/QvDataSource.h"
#include "formula/Expression.h"
#include "jobs/calc/SectorReportJob.h"
#include "join/TerminalJoin.h"
#include "rightgrids/bench/BenchScene.h"
#include "testing/TempFolder.h"

namespace {

constexpr int kStocks = 5000, kSectors = 100, kMembers = 50;

// The Shanghai code of the n-th bench stock: "600000" on, six digits filling the field.
CodeInfo BenchCode(int n) {
  CodeInfo code{};
  code.wMarketType = 0x1101;
  char digits[12];
  std::snprintf(digits, sizeof digits, "%06d", 600000 + n);
  memcpy(code.szCode, digits, sizeof code.szCode);
  return code;
}

struct SectorScene {
  platform::TempFolder folder;
  CWnd parent;
  std::unique_ptr<CGridBlockReport> grid;
  std::vector<CStockInfo*> indexes;  // a sector's index record, by sector
  rightgridbench::MemoryCanvas canvas{1200, 900};
  int round = 0;

  SectorScene() {
    rightgridbench::MakeBenchSample();
    // A hundred sectors of fifty stocks each over a market of 5,000 codes.
    const CString blocks = GetSpecialPath(SF_BLOCK);
    CString definitions = "[行业]\r\n";
    for (int s = 0; s < kSectors; ++s) {
      std::vector<BYTE> bytes(4, 0);
      const LONG magic = 888;
      memcpy(bytes.data(), &magic, 4);
      for (int m = 0; m < kMembers; ++m) {
        const CodeInfo code = BenchCode(s * kMembers + m);
        const BYTE* p = reinterpret_cast<const BYTE*>(&code);
        bytes.insert(bytes.end(), p, p + 8);
      }
      char name[32];
      std::snprintf(name, sizeof name, "板块%03d", s);
      WriteFileWhole(blocks + name + ".blk", bytes.data(), bytes.size());
      definitions += CString(name) + "=1\r\n";
    }
    WriteFileWhole(blocks + "block.def", (LPCSTR)definitions, (size_t)definitions.GetLength());
    if (GetMarketList(0x1400) == nullptr) CreateSpecialStockLists();
    LoadBlockIndexData(TRUE);
    CGridBlockReport::GetEnvironment().online = [] { return FALSE; };
    parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1200, 900, nullptr, nullptr);
    grid = std::make_unique<CGridBlockReport>();
    grid->CreateTable(&parent, CRect(0, 0, 1200, 900), 300);
    grid->SendMessage(g_nMsgCompileData, ID_BLOCK_REPORT_RUN, (LPARAM)-1);
    for (int i = 0; i < 100000 && grid->GetGroups().empty(); ++i) platform::desktop::Pump();
    for (const auto& sector : GetBlockReportModule().sectors) indexes.push_back(FindSectorIndex(sector->key, 2));
    Snapshot();
  }
  ~SectorScene() {
    grid->DestroyWindow();
    grid.reset();
    parent.DestroyWindow();
    CQvGridTable::SetRequestSender(nullptr);
  }
  // A fresh quote of every stock, moved each round.
  void Snapshot() {
    auto& quotes = GetBlockReportModule().quotes;
    quotes.clear();
    ++round;
    for (int i = 0; i < kStocks; ++i) {
      QuoteSnapshotRecord q{};
      q.code = BenchCode(i);
      q.open = 10000 + (i * 37) % 2000;
      q.latest = q.open + ((i * 13 + round) % 400) - 200;
      q.volume = 1000 + (i * 7) % 90000;
      q.amount = (float)q.volume * (float)q.latest;
      quotes[CString(q.code.szCode, 6)] = q;
    }
  }
  // Each sector's row worked out over its members and handed to the grid, then the run's end.
  void Recompute() {
    const auto& sectors = GetBlockReportModule().sectors;
    const auto& quotes = GetBlockReportModule().quotes;
    const int total = (int)sectors.size();
    for (int s = 0; s < total; ++s) {
      double rise = 0, weighted = 0, weights = 0, volume = 0, amount = 0;
      int count = 0;
      const QuoteSnapshotRecord *leader = nullptr, *laggard = nullptr;
      double best = -1e9, worst = 1e9;
      for (const CodeInfo& code : sectors[(size_t)s]->members) {
        auto it = quotes.find(CString(code.szCode, (int)strnlen(code.szCode, 6)));
        if (it == quotes.end() || it->second.open == 0) continue;
        const QuoteSnapshotRecord& q = it->second;
        const double r = 100.0 * (q.latest - q.open) / q.open;
        rise += r;
        weighted += r * q.amount;
        weights += q.amount;
        volume += q.volume;
        amount += q.amount;
        ++count;
        if (r > best) best = r, leader = &q;
        if (r < worst) worst = r, laggard = &q;
      }
      CalcOutput output;
      output.values.SetAt(BLOCK_COL_RISE, count ? rise / count : 0);
      output.values.SetAt(BLOCK_COL_WEIGHTED_RISE, weights > 0 ? weighted / weights : 0);
      output.values.SetAt(BLOCK_COL_VOLUME, volume);
      output.values.SetAt(BLOCK_COL_AMOUNT, amount);
      output.values.SetAt(BLOCK_COL_COUNT, count);
      if (leader) output.texts.SetAt(BLOCK_COL_LEADER, CString(leader->code.szCode, 6));
      if (laggard) output.texts.SetAt(BLOCK_COL_LAGGARD, CString(laggard->code.szCode, 6));
      CPtrArray outputs;
      outputs.Add(&output);
      CalcStockResult result{&outputs, indexes[(size_t)s]};
      CalcProgress progress{total, s + 1, &result};
      grid->SendMessage(g_nMsgCompileData, 4, (LPARAM)&progress);
    }
    grid->SendMessage(g_nMsgCompileData, 5, 0x2000);
  }
  void Paint() { grid->OnDraw(canvas.Dc()); }
};

SectorScene& TheSectorScene() {
  static SectorScene scene;
  return scene;
}

// Anchor: the report repainted as it stands.
void BM_SectorReportRepaint(benchmark::State& state) {
  SectorScene& scene = TheSectorScene();
  scene.Recompute();
  for (auto _ : state) scene.Paint();
}
BENCHMARK(BM_SectorReportRepaint)->Unit(benchmark::kMillisecond);

// Every sector recomputed from a new snapshot, the rows taken and saved, and the repaint.
void BM_SectorReportRecomputeAndRepaint(benchmark::State& state) {
  SectorScene& scene = TheSectorScene();
  for (auto _ : state) {
    state.PauseTiming();
    scene.Snapshot();
    state.ResumeTiming();
    scene.Recompute();
    scene.Paint();
  }
}
BENCHMARK(BM_SectorReportRecomputeAndRepaint)->Unit(benchmark::kMillisecond);

// The same run with the sector report job's own computation: the grid's task made into the job's
// input as the terminal does it, each sector's row worked out by the job's sector functions over the
// snapshot, handed to the grid, the run's end and the repaint (the job's thread and the grid's
// messages in one thread here).
void BM_SectorReportJobAndRepaint(benchmark::State& state) {
  SectorScene& scene = TheSectorScene();
  // The sector functions of the formula library.
  static const bool library = (SetFormulaSettingsFolder(GetSpecialPath(SF_SETTING)), InitFormulaLibrary(), true);
  (void)library;
  static DataSourceHolder* holder = new DataSourceHolder{new CQvDataSource};
  CExpression formula;
  formula.SetDataSourceHolder(holder);
  for (auto _ : state) {
    state.PauseTiming();
    scene.Snapshot();
    state.ResumeTiming();
    const auto* asked = reinterpret_cast<const CalcTask*>(scene.grid->SendMessage(g_nMsgCompileData, ID_BLOCK_REPORT_RUN, 0));
    const CalcTask* task = terminal::PrepareSectorReportTask(asked);
    const SectorReportInput* input = task ? GetSectorReportInput(*task) : nullptr;
    if (input == nullptr) return state.SkipWithError("no sector input");
    CalcOutput row;
    CPtrArray outputs;
    outputs.Add(&row);
    const int total = (int)input->sectors.size();
    for (int s = 0; s < total; ++s) {
      ComputeSectorRow(*input, input->sectors[(size_t)s], formula, row);
      CalcStockResult result{&outputs, scene.indexes[(size_t)s]};
      CalcProgress progress{total, s + 1, &result};
      scene.grid->SendMessage(g_nMsgCompileData, 4, (LPARAM)&progress);
    }
    scene.grid->SendMessage(g_nMsgCompileData, 5, 0x2000);
    scene.Paint();
  }
  formula.SetDataSourceHolder(nullptr);
}
BENCHMARK(BM_SectorReportJobAndRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
