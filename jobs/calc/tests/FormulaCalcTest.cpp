// The condition selection job on the pool: what it reports to its window and keeps in the hit map,
// checked against the condition worked out by plain loops over the same bars.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/FunctionHelp.h"
#include "localdata/Records.h"
#include "globals/Messages.h"
#include "jobs/calc/FormulaCalc.h"
#include "market/MarketTable.h"
#include "testing/TempFolder.h"

namespace {

constexpr char kPick[] = "PICK:CROSS(MA(C,5),MA(C,10)) AND V>MA(V,5);";

CExpression* TestFormula() {
  static platform::TempFolder settings;
  static CExpression* formula = [] {
    SetFormulaSettingsFolder(settings.WindowsPath().c_str());
    InitFormulaLibrary();
    auto* f = new CExpression;
    f->SetName("JOBPICK");
    f->SetKind(FORMULA_KIND_EXPLORER);
    return f->Compile(kPick) == 0 ? f : nullptr;
  }();
  return formula;
}
CExpression* FindTestFormula(LPCSTR name, int) { return CString(name) == "JOBPICK" ? TestFormula() : nullptr; }

// Stocks with bars in memory; prices are whole units so every sum is exact.
struct Market {
  std::vector<std::unique_ptr<CStockInfo>> stocks;
  std::map<const CStockInfo*, std::vector<KLineRecord>> bars;
};
Market& TheMarket() {
  static Market market = [] {
    Market m;
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int s = 0; s < 300; ++s) {
      auto stock = std::make_unique<CStockInfo>();
      stock->m_code.wMarketType = 0x1101;
      char code[8];
      snprintf(code, sizeof code, "%06d", 600000 + s);
      memcpy(stock->m_code.szCode, code, 6);
      const int unit = std::max(1, GetPriceUnitOfCode(&stock->m_code));
      std::vector<KLineRecord> bars(60);
      int price = 50;
      for (int i = 0; i < 60; ++i) {
        price = std::max(5, price + (int)(next() % 7) - 3);
        KLineRecord& r = bars[i];
        r = KLineRecord{};
        r.nTime = 20240000 + (i / 28 + 1) * 100 + i % 28 + 1;
        r.nOpen = r.nHigh = r.nLow = r.nClose = price * unit;
        r.nVolume = 1000 + next() % 1000;
      }
      m.bars[stock.get()] = std::move(bars);
      m.stocks.push_back(std::move(stock));
    }
    return m;
  }();
  return market;
}
bool MemoryFeed(const CStockInfo& stock, SHORT, WORD, StockKLines* out) {
  const auto& bars = TheMarket().bars.at(&stock);
  *out = StockKLines{bars.data(), (int)bars.size()};
  return true;
}

// The bars where CROSS(MA(C,5),MA(C,10)) AND V>MA(V,5) holds, from the textbook definitions.
std::vector<int> PlainHits(const std::vector<KLineRecord>& r, bool everyBar) {
  auto ma = [&](int i, int p, bool volume) {
    double sum = 0;
    for (int k = i - p + 1; k <= i; ++k) sum += volume ? (double)r[k].nVolume : (double)r[k].nClose;
    return sum / p;
  };
  std::vector<int> dates;
  const int n = (int)r.size();
  for (int i = everyBar ? 10 : n - 1; i < n; ++i) {
    const bool cross = ma(i - 1, 5, false) < ma(i - 1, 10, false) && ma(i, 5, false) > ma(i, 10, false);
    if (cross && (double)r[i].nVolume > ma(i, 5, true)) dates.push_back(r[i].nTime);
  }
  return dates;
}

// The report window: what the job told it.
struct Report {
  std::vector<std::string> selected;
  int progress = 0;
  int lastDone = 0;
  int ends = 0;
  LPARAM endFlags = 0;
  bool stopAtFirst = false;
  int afterStop = 0;
  bool stopped = false;
};
Report g_report;

LRESULT CALLBACK ReportProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != g_nMsgCompileData) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (wParam == 4) {
    const auto* record = reinterpret_cast<const CalcProgress*>(lParam);
    if (g_report.stopped) ++g_report.afterStop;
    ++g_report.progress;
    EXPECT_GT(record->done, g_report.lastDone);
    g_report.lastDone = record->done;
    if (record->result) g_report.selected.emplace_back(record->result->stock->m_code.szCode, 6);
    if (g_report.stopAtFirst && !g_report.stopped) {
      g_report.stopped = true;
      StopFormulaCalc();
    }
  } else if (wParam == 5) {
    ++g_report.ends;
    g_report.endFlags = lParam;
    PostMessage(hwnd, WM_NULL, 0, 0);  // wakes the test's message loop
  }
  return 1;
}

class FormulaCalcTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(TestFormula(), nullptr);
    WNDCLASS wc{};
    wc.lpfnWndProc = ReportProc;
    wc.lpszClassName = "CalcTestReport";
    RegisterClass(&wc);
    report = CreateWindowEx(0, "CalcTestReport", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_report = Report{};
    SetCalcFormulaFinder(FindTestFormula);
    SetCalcKLineFeed(MemoryFeed);
    std::vector<CStockInfo*> stocks;
    for (auto& s : TheMarket().stocks) stocks.push_back(s.get());
    SetCalcStockSet(stocks);
    formula.name = "JOBPICK";
    formula.value = FORMULA_KIND_EXPLORER;
    formula.width = 6;
    formula.marks.mark = CALC_OP_TRUE;
    task = CalcTask{};
    task.range = &range;
    task.formula = &formula;
    task.endDate = 20991231;
  }
  void TearDown() override {
    DestroyWindow(report);
    SetCalcKLineFeed(nullptr);
  }
  // Runs the job and serves its messages until its end.
  void RunToEnd() {
    SetCalcTask(&task, report);
    ASSERT_EQ(StartFormulaCalc(), 1);
    MSG msg;
    while (g_report.ends == 0 && GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    EXPECT_TRUE(WaitFormulaCalcEnd(5000));
  }

  HWND report = nullptr;
  CPtrArray range;
  FormulaItemInfo formula;
  CalcTask task{};
};

}  // namespace

TEST_F(FormulaCalcTest, ASelectionReportsTheStocksWhoseLastBarMeetsTheCondition) {
  task.flags = CALC_FLAG_SINGLE_FORMULA | CALC_FLAG_KEEP_HITS;
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    g_report = Report{};
    SetCalcWorkerCount(workers);
    RunToEnd();
    std::vector<std::string> expected;
    for (auto& s : TheMarket().stocks) {
      const auto dates = PlainHits(TheMarket().bars[s.get()], false);
      const std::string code(s->m_code.szCode, 6);
      if (!dates.empty()) expected.push_back(code);
      // The hit map keeps the dates of each selected stock (flag 0x40).
      std::vector<int> kept;
      for (const CalcHit& h : GetSelectionHitMap().Find(code.c_str())) kept.push_back(h.date);
      EXPECT_EQ(kept, dates) << code;
    }
    ASSERT_GT(expected.size(), 3u) << "the fixture should select a few stocks";
    EXPECT_EQ(g_report.selected, expected);  // in the order of the stock set
    EXPECT_EQ(g_report.lastDone, (int)TheMarket().stocks.size());
    EXPECT_EQ(g_report.ends, 1);
    EXPECT_EQ(g_report.endFlags, (LPARAM)(WORD)task.flags);
  }
}

// With every bar tested the hit map holds each date the condition held on.
TEST_F(FormulaCalcTest, EveryBarModeKeepsEachDateTheConditionHeld) {
  task.flags = CALC_FLAG_SINGLE_FORMULA | CALC_FLAG_KEEP_HITS | CALC_FLAG_EVERY_BAR;
  SetCalcWorkerCount(0);
  RunToEnd();
  size_t selected = 0;
  for (auto& s : TheMarket().stocks) {
    const std::string code(s->m_code.szCode, 6);
    std::vector<int> kept;
    for (const CalcHit& h : GetSelectionHitMap().Find(code.c_str())) kept.push_back(h.date);
    EXPECT_EQ(kept, PlainHits(TheMarket().bars[s.get()], true)) << code;
    selected += !kept.empty();
  }
  EXPECT_EQ(g_report.selected.size(), selected);
  // A start date drops the dated hits before it.
  g_report = Report{};
  task.startDate = 20240201;
  RunToEnd();
  for (auto& s : TheMarket().stocks)
    for (const CalcHit& h : GetSelectionHitMap().Find(std::string(s->m_code.szCode, 6).c_str()))
      EXPECT_GE(h.date, 20240201);
}

// A stop asked between two stocks: nothing more is reported but the end.
TEST_F(FormulaCalcTest, AStopEndsTheReportsAndTheEndStillComes) {
  task.flags = CALC_FLAG_SINGLE_FORMULA;
  formula.marks.mark = CALC_OP_GREATER;  // PICK > 0.5 holds or not on every stock's last bar alike
  formula.marks.first = "-1";
  g_report.stopAtFirst = true;
  RunToEnd();
  EXPECT_EQ(g_report.progress, 1);
  EXPECT_EQ(g_report.afterStop, 0);
  EXPECT_EQ(g_report.ends, 1);
}

TEST_F(FormulaCalcTest, AStartWithoutTaskRangeOrStocksIsRefused) {
  task.flags = CALC_FLAG_SINGLE_FORMULA;
  SetCalcTask(nullptr, report);
  EXPECT_EQ(StartFormulaCalc(), -1);
  task.range = nullptr;
  SetCalcTask(&task, report);
  EXPECT_EQ(StartFormulaCalc(), -1);
  task.range = &range;
  SetCalcStockSet({});
  EXPECT_EQ(StartFormulaCalc(), -2);
  // A formula that is not there selects nothing, and the job still ends.
  std::vector<CStockInfo*> stocks;
  for (auto& s : TheMarket().stocks) stocks.push_back(s.get());
  SetCalcStockSet(stocks);
  formula.name = "NOSUCH";
  RunToEnd();
  EXPECT_TRUE(g_report.selected.empty());
  EXPECT_EQ(g_report.ends, 1);
}
