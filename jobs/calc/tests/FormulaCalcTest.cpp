// The condition selection job on the pool: what it reports to its window and keeps in the hit map,
// checked against the condition worked out by plain loops over the same bars.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/FunctionHelp.h"
#include "formula/QvDataSource.h"
#include "formula/Values.h"
#include "localdata/Records.h"
#include "globals/Messages.h"
#include "formula/DataBuiltins.h"
#include "foundation/ProgramPaths.h"
#include "jobs/calc/FormulaCalc.h"
#include "jobs/calc/ConditionMonitor.h"
#include "jobs/calc/ExchangeCalc.h"
#include "jobs/calc/IntelligentSelect.h"
#include "win32/Paths.h"
#include "jobs/calc/SectorReportJob.h"
#include "jobs/calc/TechSort.h"
#include "market/CurrentFinance.h"
#include "market/MarketTable.h"
#include "pageframe/SectorReport.h"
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
// An indicator with two column outputs, for the technical sort.
CExpression* SortFormula() {
  static CExpression* formula = [] {
    TestFormula();  // the library's settings folder
    auto* f = new CExpression;
    f->SetName("JOBSORT");
    f->SetKind(FORMULA_KIND_TECH);
    return f->Compile("A:MA(C,5);B:C-REF(C,1);") == 0 ? f : nullptr;
  }();
  return formula;
}
CExpression* FindTestFormula(LPCSTR name, int) {
  if (CString(name) == "JOBPICK") return TestFormula();
  return CString(name) == "JOBSORT" ? SortFormula() : nullptr;
}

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
  // By record, or by code for a caller that holds only the code.
  for (const auto& [record, bars] : TheMarket().bars) {
    if (record != &stock && memcmp(&record->m_code, &stock.m_code, sizeof stock.m_code) != 0) continue;
    *out = StockKLines{bars.data(), (int)bars.size()};
    return true;
  }
  return false;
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
  std::map<std::string, int> columns;                   // caption -> id, from "Compile Data" 30
  std::map<std::string, std::map<int, double>> cells;   // code -> column id -> value
  std::map<std::string, std::map<int, std::string>> texts;  // code -> column id -> text
  std::map<int, std::vector<double>> rows;              // statistics: stock index -> values
  std::map<int, std::map<int, double>> sectorValues;    // sector report: sector number -> id -> value
  std::map<int, std::map<int, std::string>> sectorTexts;
  int endMarker = -1;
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
    if (record->result && record->result->stock == nullptr) {
      // A sector row (no index record in these tables): its cells by sector number.
      auto* output = static_cast<CalcOutput*>(record->result->outputs->GetAt(0));
      auto& values = g_report.sectorValues[record->done];
      auto& texts = g_report.sectorTexts[record->done];
      for (POSITION pos = output->values.GetStartPosition(); pos;) {
        int id;
        double value;
        output->values.GetNextAssoc(pos, id, value);
        values[id] = value;
      }
      for (POSITION pos = output->texts.GetStartPosition(); pos;) {
        int id;
        CString text;
        output->texts.GetNextAssoc(pos, id, text);
        texts[id] = (LPCSTR)text;
      }
    } else if (record->result) {
      const std::string code(record->result->stock->m_code.szCode, 6);
      g_report.selected.push_back(code);
      auto& row = g_report.cells[code];
      for (INT_PTR o = 0; record->result->outputs && o < record->result->outputs->GetSize(); ++o) {
        auto* output = static_cast<CalcOutput*>(record->result->outputs->GetAt(o));
        for (POSITION pos = output->values.GetStartPosition(); pos;) {
          int id;
          double value;
          output->values.GetNextAssoc(pos, id, value);
          row[id] = value;
        }
        for (POSITION pos = output->texts.GetStartPosition(); pos;) {
          int id;
          CString text;
          output->texts.GetNextAssoc(pos, id, text);
          g_report.texts[code][id] = (LPCSTR)text;
        }
      }
    }
    if (g_report.stopAtFirst && !g_report.stopped) {
      g_report.stopped = true;
      StopFormulaCalc();
    }
  } else if (wParam == 30) {
    const auto* captions = reinterpret_cast<const CPtrArray*>(lParam);
    for (INT_PTR i = 0; i < captions->GetSize(); ++i) {
      const auto* caption = static_cast<const AnalysisCaption*>(captions->GetAt(i));
      g_report.columns[(LPCSTR)caption->caption] = caption->id;
    }
  } else if (wParam == 15) {
    const auto* record = reinterpret_cast<const SectorResultRecord*>(lParam);
    std::vector<double> values(record->values.GetData(), record->values.GetData() + record->values.GetSize());
    if (record->index < (int)TheMarket().stocks.size()) {
      EXPECT_EQ(g_report.rows.count(record->index), 0u) << "a stock reported twice";
      g_report.rows[record->index] = values;
    } else {
      g_report.endMarker = record->index;
      ++g_report.ends;
      PostMessage(hwnd, WM_NULL, 0, 0);
    }
  } else if (wParam == QUERY_FINANCE_BLOCK) {
    // The formulas' query window too: the finance block of a stock.
    return (LRESULT)FindFinanceRecord(reinterpret_cast<const CodeInfo*>(lParam));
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
    // A capital one test gives a stock must not reach the next test's rows.
    ClearFinanceMap(FALSE);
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

// Without a job thread every kind of job says so (0) and leaves the module idle: a report told it
// started would wait for an end that never comes.
TEST_F(FormulaCalcTest, AJobWhoseThreadCannotBeMadeReportsThatItDidNotStart) {
  SetCalcThreadCreator([](LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD) -> HANDLE {
    return nullptr;
  });
  SectorReportInput input;
  const int kinds[] = {CALC_FLAG_SINGLE_FORMULA, CALC_FLAG_SECTOR_REPORT, CALC_FLAG_STATISTICS, CALC_FLAG_TECH_SORT,
                       CALC_FLAG_SMART | CALC_FLAG_SINGLE_FORMULA};
  for (int flags : kinds) {
    SCOPED_TRACE(flags);
    task.flags = (short)flags;
    task.columnPair = nullptr;
    if (flags == CALC_FLAG_SECTOR_REPORT) SetSectorReportInput(task, &input);
    SetCalcTask(&task, report);
    EXPECT_EQ(StartFormulaCalc(), 0);
    EXPECT_EQ(GetCalcState(), CALC_IDLE);
  }
  SetCalcThreadCreator(nullptr);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  EXPECT_EQ(g_report.ends, 0);
  EXPECT_EQ(g_report.progress, 0);
  // With threads again the next job runs.
  task.flags = CALC_FLAG_SINGLE_FORMULA;
  task.columnPair = nullptr;
  RunToEnd();
  EXPECT_EQ(g_report.ends, 1);
}

// A stock whose bars cannot be had for a failure (here: the feed throws) ends the job as a stop does,
// on whichever worker it fell: the report still hears the end, and the next job runs.
bool ThrowingFeed(const CStockInfo& stock, SHORT multiplier, WORD period, StockKLines* out) {
  if (&stock == TheMarket().stocks[2].get()) throw std::bad_alloc();
  return MemoryFeed(stock, multiplier, period, out);
}

TEST_F(FormulaCalcTest, AStockThatThrowsEndsTheJobWithItsEnd) {
  CPtrArray captions, formulas;
  void* columnPair[2] = {&captions, &formulas};
  for (int workers : {1, 4}) {
    SetCalcWorkerCount(workers);
    for (int flags : {(int)CALC_FLAG_SINGLE_FORMULA, (int)CALC_FLAG_TECH_SORT}) {
      SCOPED_TRACE(testing::Message() << workers << " workers, flags " << flags);
      g_report = Report{};
      SetCalcKLineFeed(ThrowingFeed);
      task.flags = (short)flags;
      task.columnPair = flags == CALC_FLAG_TECH_SORT ? columnPair : nullptr;
      RunToEnd();
      EXPECT_EQ(g_report.ends, 1);
      EXPECT_EQ(g_report.endFlags, flags);
      EXPECT_EQ(GetCalcState(), CALC_IDLE);
    }
  }
  SetCalcKLineFeed(MemoryFeed);
  g_report = Report{};
  task.flags = CALC_FLAG_SINGLE_FORMULA;
  task.columnPair = nullptr;
  RunToEnd();
  EXPECT_EQ(g_report.ends, 1);
  EXPECT_FALSE(g_report.selected.empty());
}

// The technical sort reports every stock with the values of its columns at the end bar of the
// range: the bar's close and volume, and the indicator's two outputs, worked out here by plain
// loops; a stock whose bars end before the end date has empty cells unless the task takes its
// last bar.
TEST_F(FormulaCalcTest, TheTechnicalSortReportsEachStocksColumnsAtTheEndBar) {
  AnalysisCaption close, volume;
  close.caption = "收盘价";
  volume.caption = "成交量";
  CPtrArray captions, formulas;
  captions.Add(&close);
  captions.Add(&volume);
  FormulaItemInfo indicator;
  indicator.name = "JOBSORT";
  indicator.value = FORMULA_KIND_TECH;
  formulas.Add(&indicator);
  void* columnPair[2] = {&captions, &formulas};
  task.columnPair = columnPair;
  // The bars run from 2024-01-01 to 01-28, 02-01 to 02-28, 03-01 to 03-04 (60 bars).
  const struct {
    int endDate;
    bool lowerBound;
    int endBar;  // -1: empty cells
  } cases[] = {
      {20240304, false, 59}, {20240215, false, 42}, {20240229, false, 55}, {20240229, true, 56},
      {20991231, false, -1}, {20991231, true, 59},  {20231231, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endDate);
    SCOPED_TRACE(c.lowerBound);
    g_report = Report{};
    task.flags = (short)(CALC_FLAG_TECH_SORT | (c.lowerBound ? CALC_FLAG_END_LOWER_BOUND : 0));
    task.endDate = c.endDate;
    RunToEnd();
    ASSERT_EQ(g_report.columns.count("收盘价"), 1u);
    ASSERT_EQ(g_report.columns.count("JOBSORT.A"), 1u);
    ASSERT_EQ(g_report.columns.count("JOBSORT.B"), 1u);
    EXPECT_EQ(g_report.selected.size(), TheMarket().stocks.size());  // every stock has its row
    for (auto& s : TheMarket().stocks) {
      const std::string code(s->m_code.szCode, 6);
      const auto& row = g_report.cells[code];
      const auto& r = TheMarket().bars[s.get()];
      const int e = c.endBar;
      if (e < 0) {
        EXPECT_TRUE(row.empty()) << code;
        continue;
      }
      const double unit = std::max(1, GetPriceUnitOfCode(&s->m_code));
      EXPECT_EQ(row.at(g_report.columns["收盘价"]), r[e].nClose / unit) << code;
      EXPECT_EQ(row.at(g_report.columns["成交量"]), (double)r[e].nVolume) << code;
      if (e >= 4) {
        double sum = 0;
        for (int k = e - 4; k <= e; ++k) sum += r[k].nClose;
        EXPECT_NEAR(row.at(g_report.columns["JOBSORT.A"]), sum / 5 / unit, 1e-9) << code;
      } else {
        EXPECT_EQ(row.count(g_report.columns["JOBSORT.A"]), 0u) << code;
      }
      if (e >= 1) {
        EXPECT_NEAR(row.at(g_report.columns["JOBSORT.B"]), (r[e].nClose - r[e - 1].nClose) / unit, 1e-9) << code;
      }
    }
    EXPECT_EQ(g_report.ends, 1);
    EXPECT_EQ(g_report.endFlags, (LPARAM)(WORD)task.flags);
  }
}

// Columns that name a built-in function: the strength, change and turnover over N bars up to the end
// bar, and the range's last date as a text; with a start date every function takes the range's bar
// count instead of its own. The values are worked out here from their textbook definitions.
TEST_F(FormulaCalcTest, TheTechnicalSortWorksOutBuiltInFunctionColumnsOverTheDayBars) {
  CFormulaNameMap* functions = GetGlobalFunctionMap();
  ASSERT_NE(functions, nullptr);
  auto fn = [&](LPCSTR name) { return dynamic_cast<CFunExpresion*>(functions->LookupValue(name)); };
  struct Column {
    const char* title;
    const char* function;
    double days;
  } const columns[] = {{"强度", "QIANGDU", 5}, {"涨跌", "ZHANGDIEFUDU", 3}, {"换手", "HUANSHOULV", 4},
                       {"结束日期", "BETWEENENDDATE", 1}};
  std::vector<AnalysisCaption> captions(std::size(columns));
  std::vector<std::unique_ptr<PtrArrayHolder>> arguments;
  CPtrArray list;
  for (size_t c = 0; c < captions.size(); ++c) {
    captions[c].caption = columns[c].title;
    captions[c].calculation = fn(columns[c].function);
    ASSERT_NE(captions[c].calculation, nullptr) << columns[c].function;
    arguments.push_back(std::make_unique<PtrArrayHolder>());
    arguments.back()->Add(NewConstNode(columns[c].days));
    captions[c].arguments = arguments.back().get();
    list.Add(&captions[c]);
  }
  void* columnPair[2] = {&list, nullptr};
  task.columnPair = columnPair;
  task.flags = CALC_FLAG_TECH_SORT;
  // One stock has its capital in the finance table (in hundreds of shares); the others have none.
  // (The statistics test gives the same stock the same capital: the table is the process's.)
  CStockInfo* withCapital = TheMarket().stocks[7].get();
  auto* finance = new CurrentFinance{};
  finance->nTag = 1;
  finance->f[8] = 12345.0f;
  if (!AddCurrentFinance(CString(withCapital->m_code.szCode, 6), finance)) delete finance;
  CurrentFinance* kept = FindFinanceRecord(&withCapital->m_code);
  ASSERT_NE(kept, nullptr);
  kept->nTag = 1;
  kept->f[8] = 12345.0f;
  SetFormulaQueryWindow(report);

  const struct {
    int startDate, endDate;
    int first, end;  // the range's first and end bar
  } cases[] = {{0, 20240304, -1, 59}, {0, 20240215, -1, 42}, {20240201, 20240215, 28, 42}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.startDate);
    SCOPED_TRACE(k.endDate);
    g_report = Report{};
    task.startDate = k.startDate;
    task.endDate = k.endDate;
    RunToEnd();
    for (auto& s : TheMarket().stocks) {
      const std::string code(s->m_code.szCode, 6);
      const auto& r = TheMarket().bars[s.get()];
      const double unit = std::max(1, GetPriceUnitOfCode(&s->m_code));
      auto& row = g_report.cells[code];
      auto days = [&](double n) { return k.startDate > 0 ? k.end - k.first + 1 : (int)n; };
      // Strength: rises against falls of the close over the last N bars.
      const int n0 = days(5);
      double rise = 0, fall = 0;
      for (int i = k.end - n0 + 2; i <= k.end; ++i) {
        const double d = (r[i].nClose - r[i - 1].nClose) / unit;
        (d > 0 ? rise : fall) += d;
      }
      if (rise - fall > 0.0001) {
        EXPECT_NEAR(row.at(captions[0].id), (rise + fall) / (rise - fall) * 100, 1e-9) << code;
      } else {
        EXPECT_EQ(row.count(captions[0].id), 0u) << code;
      }
      // Change: the last close against the open N bars back.
      const int n1 = days(3);
      const double open = r[k.end - n1 + 1].nOpen / unit;
      EXPECT_NEAR(row.at(captions[1].id), (r[k.end].nClose / unit - open) / open * 100, 1e-9) << code;
      // Turnover: the volume of the last N bars against the share capital.
      if (s.get() == withCapital) {
        double volume = 0;
        for (int i = k.end - days(4) + 1; i <= k.end; ++i) volume += r[i].nVolume;
        EXPECT_NEAR(row.at(captions[2].id), volume / (12345.0 * 100) * 100, 1e-9) << code;
      } else {
        EXPECT_EQ(row.count(captions[2].id), 0u) << code;
      }
      // The last date is a text cell, not a number.
      EXPECT_EQ(row.count(captions[3].id), 0u) << code;
      EXPECT_EQ(g_report.texts[code][captions[3].id], std::to_string(r[k.end].nTime)) << code;
    }
  }
  SetFormulaQueryWindow(nullptr);
  for (auto& a : arguments) FreeTree(static_cast<ExpNode*>(a->GetAt(0)));
}

// The statistics of a sector's stocks: per stock the last value of each formula's line (0 for a
// formula that is not there) and the share capital, in the order of the stock set, then the end
// marker past the last stock and no end message.
TEST_F(FormulaCalcTest, TheStatisticsReportEachStocksLastValuesAndCapitalThenTheEndMarker) {
  ConditionGroup set;
  auto* line = new ConditionItem;
  set.items->Add(line);
  const struct {
    const char* name;
    const char* text;
  } formulas[] = {{"JOBSORT", ""}, {"JOBSORT", "A"}, {"NOSUCH", ""}};
  for (const auto& f : formulas) {
    auto* item = new FormulaItemInfo;
    item->name = f.name;
    item->text = f.text;
    item->value = FORMULA_KIND_TECH;
    line->items->Add(item);
  }
  // One stock has its capital in the finance table (in hundreds of shares).
  CStockInfo* withCapital = TheMarket().stocks[7].get();
  auto* finance = new CurrentFinance{};
  finance->f[8] = 12345.0f;
  AddCurrentFinance(CString(withCapital->m_code.szCode, 6), finance);
  task.flags = CALC_FLAG_STATISTICS;
  task.conditions = &set;
  task.formula = nullptr;
  RunToEnd();
  const int stocks = (int)TheMarket().stocks.size();
  EXPECT_EQ(g_report.endMarker, stocks + 2);
  ASSERT_EQ((int)g_report.rows.size(), stocks);
  for (int i = 0; i < stocks; ++i) {
    const CStockInfo* stock = GetCalcStock(i);
    const auto& r = TheMarket().bars[stock];
    const int e = (int)r.size() - 1;
    const double unit = std::max(1, GetPriceUnitOfCode(&stock->m_code));
    double sum = 0;
    for (int k = e - 4; k <= e; ++k) sum += r[k].nClose;
    const std::vector<double>& row = g_report.rows[i];
    ASSERT_EQ(row.size(), 4u) << i;
    EXPECT_NEAR(row[0], (r[e].nClose - r[e - 1].nClose) / unit, 1e-9) << i;  // the last line: B
    EXPECT_NEAR(row[1], sum / 5 / unit, 1e-9) << i;
    EXPECT_EQ(row[2], 0.0) << i;
    EXPECT_EQ(row[3], stock == withCapital ? 1234500.0 : 0.0) << i;
  }
  EXPECT_EQ(g_report.progress, 0);
  EXPECT_EQ(g_report.ends, 1) << "no end message beside the marker";
}

// The intelligent selection as of a past date: a stock is kept when the condition held on the last
// bar before the date, over the bars before it only (all of them, or the last N), worked out by
// plain loops over the same window; the kept codes go to the formula's section of the settings
// folder's "IntelligentSelect.ini". In value mode each stock reports the formula's value at that bar.
TEST_F(FormulaCalcTest, TheIntelligentSelectionSeesOnlyTheBarsBeforeItsDate) {
  platform::TempFolder program;
  platform::SetModuleFileName(program.WindowsPath() + "Merowlind.exe");
  ResetProgramDirCaches();
  const std::vector<KLineRecord>& calendar = TheMarket().bars.begin()->second;
  const int asOf = calendar[40].nTime;
  for (int lastBars : {0, 20, 70}) {
    SCOPED_TRACE(lastBars);
    g_report = Report{};
    task.flags = (short)(CALC_FLAG_SMART | CALC_FLAG_SINGLE_FORMULA);
    task.endDate = asOf;
    task.startDate = lastBars;
    RunToEnd();
    std::set<std::string> expected;
    for (auto& s : TheMarket().stocks) {
      const auto& r = TheMarket().bars[s.get()];
      const int first = lastBars > 0 && lastBars < 40 ? 40 - lastBars : 0;
      const std::vector<KLineRecord> window(r.begin() + first, r.begin() + 40);  // never the as-of bar
      if (!PlainHits(window, false).empty()) expected.insert(std::string(s->m_code.szCode, 6));
    }
    ASSERT_FALSE(expected.empty());
    char keys[65536] = {};
    const DWORD length = GetPrivateProfileString("JOBPICK", nullptr, "", keys, sizeof keys, GetIntelligentSelectPath());
    std::set<std::string> kept;
    for (const char* key = keys; key < keys + length && *key; key += strlen(key) + 1) kept.insert(key);
    EXPECT_EQ(kept, expected);  // the section of this run only
    EXPECT_EQ(g_report.ends, 1);
    EXPECT_TRUE(g_report.selected.empty());  // condition mode names no values
  }
  // Value mode: the first output (MA(C,5)) at the last bar before the date.
  g_report = Report{};
  formula.name = "JOBSORT";
  formula.value = FORMULA_KIND_TECH;
  formula.text = "A";
  task.flags = (short)(CALC_FLAG_SMART | CALC_FLAG_TECH_SORT);
  task.startDate = 0;
  RunToEnd();
  ASSERT_EQ(g_report.selected.size(), TheMarket().stocks.size());
  for (auto& s : TheMarket().stocks) {
    const auto& r = TheMarket().bars[s.get()];
    const double unit = std::max(1, GetPriceUnitOfCode(&s->m_code));
    double sum = 0;
    for (int k = 35; k <= 39; ++k) sum += r[k].nClose;
    EXPECT_NEAR(g_report.cells[std::string(s->m_code.szCode, 6)][kSmartValueColumn], sum / 5 / unit, 1e-9);
  }
  // An as-of date on the first bar leaves nothing to test.
  g_report = Report{};
  formula.name = "JOBPICK";
  formula.value = FORMULA_KIND_EXPLORER;
  formula.text = "";
  task.flags = (short)(CALC_FLAG_SMART | CALC_FLAG_SINGLE_FORMULA);
  task.endDate = calendar[0].nTime;
  RunToEnd();
  char keys[16] = {};
  EXPECT_EQ(GetPrivateProfileString("JOBPICK", nullptr, "", keys, sizeof keys, GetIntelligentSelectPath()), 0u);
  ResetProgramDirCaches();
}

// The condition monitor: each pass tests the entry's stocks on their bars before the as-of date and
// tells its window of every stock that meets the condition; the window's 0 switches the entry off
// for the following passes, the rest of the pass still tested. A stop ends it with 27 and 0.
struct MonitorHeard {
  std::vector<std::string> hits;
  int ends = 0;
  bool refuseFirst = true;
  std::string text;
};
MonitorHeard g_monitor;

LRESULT CALLBACK MonitorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != g_nMsgCompileData || wParam != 27) return DefWindowProc(hwnd, msg, wParam, lParam);
  const auto* record = reinterpret_cast<const MonitorHitRecord*>(lParam);
  if (record == nullptr) {
    ++g_monitor.ends;
    return 0;
  }
  g_monitor.hits.emplace_back(record->code.szCode, 6);
  g_monitor.text = record->text;
  EXPECT_EQ(record->flag, 1);
  return g_monitor.refuseFirst && g_monitor.hits.size() == 1 ? 0 : 1;
}

TEST_F(FormulaCalcTest, TheMonitorTellsItsWindowOfEachStockThatMeetsItsCondition) {
  WNDCLASS wc{};
  wc.lpfnWndProc = MonitorProc;
  wc.lpszClassName = "CalcTestMonitor";
  RegisterClass(&wc);
  HWND window = CreateWindowEx(0, "CalcTestMonitor", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  g_monitor = MonitorHeard{};
  const int asOf = TheMarket().bars.begin()->second[45].nTime;
  // Two stocks that hold on their last bar before the date and one that does not.
  std::vector<CStockInfo*> holding, failing;
  for (auto& s : TheMarket().stocks) {
    const auto& r = TheMarket().bars[s.get()];
    const bool holds = !PlainHits(std::vector<KLineRecord>(r.begin(), r.begin() + 45), false).empty();
    (holds ? holding : failing).push_back(s.get());
  }
  ASSERT_GE(holding.size(), 2u);
  ASSERT_GE(failing.size(), 1u);
  task.flags = CALC_FLAG_SINGLE_FORMULA;
  task.endDate = asOf;
  MonitorEntry entry;
  entry.task = &task;
  entry.stocks = {holding[0], failing[0], holding[1]};
  std::vector<MonitorEntry*> list{&entry};
  ASSERT_EQ(StartReportCalcThread(&list, window), 0);
  EXPECT_EQ(StartReportCalcThread(&list, window), 1);  // already running: nothing changes
  MSG msg;
  for (int i = 0; i < 2000 && entry.passes < 2; ++i)
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) || (Sleep(1), false)) DispatchMessage(&msg);
  StopReportCalc();
  for (int i = 0; i < 2000 && g_monitor.ends == 0; ++i)
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) || (Sleep(1), false)) DispatchMessage(&msg);
  EXPECT_TRUE(WaitReportCalcEnd(1000));
  const std::vector<std::string> expected = {std::string(holding[0]->m_code.szCode, 6),
                                             std::string(holding[1]->m_code.szCode, 6)};
  EXPECT_EQ(g_monitor.hits, expected);  // the first pass only: the entry was switched off
  EXPECT_EQ(entry.enabled, 0);
  EXPECT_GE(entry.passes, 2);
  EXPECT_EQ(g_monitor.ends, 1);
  EXPECT_EQ(g_monitor.text, "JOBPICK");
  // An entry without any condition ends the monitor at its start.
  g_monitor = MonitorHeard{};
  CalcTask empty{};
  MonitorEntry bad;
  bad.task = &empty;
  std::vector<MonitorEntry*> badList{&bad};
  EXPECT_EQ(StartReportCalcThread(&badList, window), -1);
  EXPECT_EQ(g_monitor.ends, 1);
  DestroyWindow(window);
}

// The exchange calculation: the indicator's lines of one stock from the first bar on or after the
// start date to the first bar on or after the end date, against a plain-loop mean; a range larger
// than the caller's container is refused, not written past it.
TEST_F(FormulaCalcTest, TheExchangeCalculationCopiesTheLinesOfTheRange) {
  CStockInfo* stock = TheMarket().stocks[3].get();
  const auto& r = TheMarket().bars[stock];
  const double unit = std::max(1, GetPriceUnitOfCode(&stock->m_code));
  ExchangeCalcRequest request;
  request.code = &stock->m_code;
  request.formula = SortFormula();
  request.lineName = "A";
  request.operand1 = "B";
  request.startDate = r[20].nTime;
  request.endDate = r[50].nTime;
  request.period = 6;  // day bars
  request.valueCapacity = 31;
  request.Allocate();
  ASSERT_EQ(ExchangeCalc(&request), EXCHANGE_DONE);
  ASSERT_EQ(request.result->GetCount(0), 31);
  ASSERT_EQ(request.result->GetCount(1), 31);
  EXPECT_EQ(request.result->GetCount(2), 0);
  EXPECT_EQ(request.firstRecord->nTime, r[20].nTime);
  for (int i = 0; i < 31; ++i) {
    const int bar = 20 + i;
    double sum = 0;
    for (int k = bar - 4; k <= bar; ++k) sum += r[k].nClose;
    EXPECT_NEAR(request.result->GetValues(0)[i], sum / 5 / unit, 1e-9) << bar;
    EXPECT_NEAR(request.result->GetValues(1)[i], (r[bar].nClose - r[bar - 1].nClose) / unit, 1e-9) << bar;
  }
  request.valueCapacity = 10;
  request.Allocate();
  EXPECT_EQ(ExchangeCalc(&request), EXCHANGE_COPY_FAILED);
  EXPECT_EQ(request.result->GetCount(0), 0);
  request.endDate = r[0].nTime;  // on the first bar
  EXPECT_EQ(ExchangeCalc(&request), EXCHANGE_NO_DATA);
  request.period = -1;
  EXPECT_EQ(ExchangeCalc(&request), EXCHANGE_BAD_REQUEST);
  EXPECT_EQ(ExchangeCalc(nullptr), EXCHANGE_BAD_REQUEST);
  // A container copies another whole, or refuses one without its arrays.
  CValueArrayContainer empty, copy;
  EXPECT_EQ(copy.CopyFrom(&empty), 0);
  request.valueCapacity = 31;
  request.period = 6;
  request.endDate = r[50].nTime;
  request.Allocate();
  request.result->id = 7;
  ASSERT_EQ(ExchangeCalc(&request), EXCHANGE_DONE);
  EXPECT_EQ(copy.CopyFrom(request.result.get()), 1);
  EXPECT_EQ(copy.id, 7);
  EXPECT_EQ(copy.GetCapacity(), 31);
  EXPECT_EQ(copy.GetCount(1), 31);
  EXPECT_EQ(copy.GetValues(0)[30], request.result->GetValues(0)[30]);
}

// The sector report over a quote snapshot: the count, the volume sum, the mean rise and the leading
// stock of each sector's members, against plain loops over the same quotes; a sector without
// members gives no row, a member missing from the snapshot takes no part.
TEST_F(FormulaCalcTest, TheSectorReportRowsAreTheMembersStatistics) {
  struct Quote {
    const char* code;
    int previousClose, lastPrice;
    DWORD volume;
  };
  const Quote quotes[] = {{"600001", 1000, 1100, 500}, {"600002", 2000, 1900, 700},
                          {"600003", 1000, 1250, 900}, {"600004", 1000, 0, 300}};
  std::vector<SectorMemberQuote> records(std::size(quotes));
  CMapStringToPtr snapshot;
  for (size_t i = 0; i < std::size(quotes); ++i) {
    records[i] = SectorMemberQuote{};
    records[i].code.wMarketType = 0x1101;
    memcpy(records[i].code.szCode, quotes[i].code, 6);
    records[i].previousClose = quotes[i].previousClose;
    records[i].lastPrice = quotes[i].lastPrice;
    records[i].volume = quotes[i].volume;
    records[i].volumeInLots = 1;
    snapshot.SetAt(quotes[i].code, &records[i]);
  }
  SectorReportInput input;
  input.quotes = &snapshot;
  input.columns = {{11364, "涨幅(%)", "BK_ZHANGDIEFUDU"}, {11366, "成交量", "BK_VOL"},
                   {11371, "领涨股票", "BK_LINGZHANG"},   {11373, "股票数", "BK_NUM"},
                   {11374, "无此函数", "BK_NOSUCH"}};
  const std::vector<std::vector<const char*>> sectors = {
      {"600001", "600002", "600003", "600004", "699999"}, {}, {"600002"}};
  for (size_t i = 0; i < sectors.size(); ++i) {
    SectorReportSector& sector = input.sectors.emplace_back();
    sector.key.Format("板块%d", (int)i);
    for (const char* code : sectors[i]) sector.members.emplace_back(code);
  }
  task.flags = CALC_FLAG_SECTOR_REPORT;
  task.formula = nullptr;
  SetSectorReportInput(task, &input);
  RunToEnd();
  EXPECT_EQ(g_report.columns.at("涨幅(%)"), 11364);
  EXPECT_EQ(g_report.columns.at("股票数"), 11373);
  EXPECT_EQ(g_report.sectorValues.size(), 2u) << "the sector without members has no row";
  for (size_t i = 0; i < sectors.size(); ++i) {
    if (sectors[i].empty()) continue;
    SCOPED_TRACE(i);
    // Plain loops: members in the snapshot count; those with a last price take part.
    int found = 0, counted = 0;
    double volume = 0, rise = 0, best = 0;
    std::string leader;
    for (const char* code : sectors[i])
      for (const Quote& q : quotes) {
        if (strcmp(q.code, code) != 0) continue;
        ++found;
        if (q.lastPrice <= 0) continue;
        ++counted;
        volume += q.volume;
        const double change = (q.lastPrice - q.previousClose) * 100.0 / q.previousClose;
        rise += change;
        if (change > best) best = change, leader = q.code;
      }
    const auto& values = g_report.sectorValues.at((int)i + 1);
    EXPECT_EQ(values.at(11373), found);
    EXPECT_EQ(values.at(11366), volume);
    EXPECT_NEAR(values.at(11364), rise / counted, 1e-9);
    EXPECT_EQ(values.count(11374), 0u);
    const auto& texts = g_report.sectorTexts[(int)i + 1];
    if (leader.empty()) {
      EXPECT_EQ(texts.count(11371), 0u);
    } else {
      EXPECT_EQ(texts.at(11371), leader);
    }
  }
  EXPECT_EQ(g_report.ends, 1);
  EXPECT_EQ(g_report.endFlags, (LPARAM)(WORD)CALC_FLAG_SECTOR_REPORT);
}

// The bar searches the sort's ranges rest on, at and around the ends of a short series.
TEST(TechSortRange, BarSearchesAtAndAroundTheEnds) {
  std::vector<KLineRecord> bars(3);
  bars[0].nTime = 20240102, bars[1].nTime = 20240104, bars[2].nTime = 20240108;
  const struct {
    int date;
    int lower, before, after;
  } cases[] = {
      {20240101, 0, 0, 1},  {20240102, 0, 0, 0},  {20240103, 1, 0, 1},
      {20240104, 1, 1, 1},  {20240108, 2, 2, 2},  {20240109, 3, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(FindBarLowerBound(bars.data(), 3, c.date), c.lower);
    EXPECT_EQ(FindBarOnOrBefore(bars.data(), 3, c.date), c.before);
    EXPECT_EQ(FindBarOnOrAfter(bars.data(), 3, c.date), c.after);
  }
  // One bar: a date before it starts at it.
  EXPECT_EQ(FindBarOnOrAfter(bars.data(), 1, 20240101), 0);
  // A start date on the second bar counts from the first; after the last, no range.
  EXPECT_EQ(FindSortRange(bars.data(), 3, 20240104, 20240108, false).start, 0);
  EXPECT_EQ(FindSortRange(bars.data(), 3, 20240105, 20240108, false).start, 2);
  EXPECT_EQ(FindSortRange(bars.data(), 3, 20240109, 20240108, false).end, -1);
}

}  // namespace
