#include "jobs/calc/FormulaCalc.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <unordered_set>

#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "foundation/RunLog.h"
#include "foundation/TextIntPair.h"
#include "globals/Messages.h"
#include "jobs/calc/CalcPool.h"
#include "jobs/calc/IntelligentSelect.h"
#include "jobs/calc/TechSort.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "formula/Expression.h"
#include "formula/QvDataSource.h"
#include "jobs/calc/SectorReportJob.h"
#include "pageframe/SectorReport.h"

namespace {

// One stock's outcome, written by the worker that tested it and read by the job thread once
// `done` is set (release/acquire).
struct StockOutcome {
  std::atomic<int> done{0};
  std::vector<CalcHit> hits;
  std::vector<std::pair<int, double>> cells;  // technical sort: (column id, value)
  std::vector<std::pair<int, CString>> texts;  // technical sort: dates as texts
  std::vector<double> values;                 // statistics: each formula's last value, the capital
  SmartOutcome smart;                         // intelligent selection
};

// Lock rules: the UI thread writes the task, the report window, the stock set, the plan and the
// settings only while the state word is 0; the job thread and the workers read them while it is
// not. The state word is the one thing both sides write while a job runs.
struct CalcModule {
  std::atomic<int> state{CALC_IDLE};
  const CalcTask* task = nullptr;
  HWND report = nullptr;
  // What the next start takes: set at any time, taken once the running job has ended.
  const CalcTask* nextTask = nullptr;
  HWND nextReport = nullptr;
  std::vector<CStockInfo*> stocks;
  CalcPlan plan;
  SortPlan sort;
  CPtrArray sortCaptions;  // AnalysisCaption of the formulas' columns, handed to the report window
  bool sortArgumentsBad = false;
  CString description;
  FormulaFinder find = FindFormula;
  KLineFeed feed = LoadStoreKLines;
  CalcThreadCreator createThread = ::CreateThread;
  int workers = 0;
  int columnCounter = 11324;
  std::unique_ptr<CCalcPool> pool;
  std::vector<CalcScratch> scratch;  // one per worker
  std::unique_ptr<StockOutcome[]> outcomes;
  std::atomic<bool> stockFailed{false};  // a worker's evaluation threw: the job ends as a stop does
  HANDLE started = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE ended = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE progress = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // The stock the job thread waits for: only its worker wakes the thread.
  std::atomic<int> awaited{-1};
};

CalcModule& Module() {
  static CalcModule* module = new CalcModule;
  return *module;
}

bool Running(const CalcModule& m) { return m.state.load(std::memory_order_acquire) == CALC_RUNNING; }

void Log(LPCSTR description) {
  CString text;
  text.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "FormulaCalcl", ".\\FormulaCalc", 0, description);
  WriteRunLog(text);
}

void Send(const CalcModule& m, WPARAM wParam, LPARAM lParam) {
  if (m.report && ::IsWindow(m.report)) ::SendMessage(m.report, g_nMsgCompileData, wParam, lParam);
}

// Progress of stocks that were not selected goes at most once a percent: the grid shows it as a
// count, and a message per stock would cost more than the whole calculation of a market.
bool ProgressDue(int index, int total) { return index + 1 == total || (index + 1) % std::max(1, total / 100) == 0; }

// Stocks the job thread lets the workers run ahead before it is woken again. A wake costs two
// thread switches, dear on a machine whose cores are shared: 512 stocks instead of 64 took about a
// twentieth off a one-worker selection over 5,000 stocks.
constexpr int kWakeStretch = 512;

// Runs `evaluate` for every stock of the set on the pool and hands each outcome to `take` on the job
// thread in the order of the set (null stocks skipped) while the job runs; `take` returns false to
// end the job early.
template <class Evaluate, class Take>
void RunInSetOrder(CalcModule& m, Evaluate evaluate, Take take) {
  const int total = (int)m.stocks.size();
  m.pool->Begin(total, [&m, evaluate](int worker, int i) {
    StockOutcome& outcome = m.outcomes[i];
    if (Running(m) && m.stocks[i]) {
      // Nothing may leave a worker thread: the job stops and its thread runs the job's end.
      try {
        evaluate(*m.stocks[i], m.scratch[worker], outcome);
      } catch (...) {
        m.stockFailed.store(true);
        int running = CALC_RUNNING;
        m.state.compare_exchange_strong(running, CALC_STOPPING);
      }
    }
    // Both sides write, then read the other's word (sequentially consistent): a wake is never lost
    // for good, and the 20 ms poll covers the rest.
    outcome.done.store(1);
    if (m.awaited.load() == i) SetEvent(m.progress);
  });
  for (int i = 0; i < total && Running(m); ++i) {
    StockOutcome& outcome = m.outcomes[i];
    while (!outcome.done.load() && Running(m)) {
      // The thread waits for a stock a stretch ahead, so that it wakes once for the stretch instead
      // of once a stock; the workers take the stocks in order, so the ones before are done by then.
      int awaited = std::min(total - 1, i + kWakeStretch);
      if (m.outcomes[awaited].done.load()) awaited = i;
      m.awaited.store(awaited);
      if (!m.outcomes[awaited].done.load()) WaitForSingleObject(m.progress, 20);
    }
    if (!outcome.done.load(std::memory_order_acquire)) break;
    if (m.stocks[i] != nullptr && !take(i, *m.stocks[i], outcome)) break;
  }
  m.pool->Cancel();
  m.pool->Wait();
  if (m.stockFailed.exchange(false)) throw std::runtime_error("a stock's evaluation failed");
}

void ConditionSelection(CalcModule& m) {
  const CalcTask& task = *m.task;
  const int total = (int)m.stocks.size();
  // Output columns of the task: one container for every selected stock's values.
  BlockReportResult container;
  CPtrArray containers;
  CPtrArray* captions = task.columnPair ? static_cast<CPtrArray*>(task.columnPair[0]) : nullptr;
  if (captions) {
    RegisterColumns(&container, captions, &m.columnCounter, m.report);
    containers.Add(&container);
  }
  m.columnCounter = 11364;
  const bool keepHits = (task.flags & CALC_FLAG_KEEP_HITS) != 0;
  const bool severalGroups = m.plan.groups.size() > 1;

  m.outcomes.reset(new StockOutcome[(size_t)std::max(total, 1)]);
  if (m.plan.groups.empty() || total <= 0) return;
  CalcStockResult result;
  result.outputs = &containers;
  RunInSetOrder(
      m,
      [&m](const CStockInfo& stock, CalcScratch& scratch, StockOutcome& outcome) {
        EvaluateStock(m.plan, stock, m.feed, scratch, outcome.hits);
      },
      [&](int i, CStockInfo& stock, StockOutcome& outcome) {
        const bool selected = !outcome.hits.empty();
        if (selected && (keepHits || severalGroups)) GetSelectionHitMap().Insert(stock.m_code, std::move(outcome.hits));
        if (!m.report || (!selected && !ProgressDue(i, total))) return true;
        container.Reset();
        result.stock = &stock;
        CalcProgress record{total, i + 1, selected ? &result : nullptr};
        Send(m, 4, (LPARAM)&record);
        return true;
      });
}

// The technical sort: each stock's row of column values at its end bar, reported stock by stock in
// the order of the stock set.
void TechnicalSort(CalcModule& m) {
  if (m.sortArgumentsBad) {
    Log("传入参数错误");
    return;
  }
  const int total = (int)m.stocks.size();
  BlockReportResult container;
  CPtrArray containers;
  containers.Add(&container);
  m.outcomes.reset(new StockOutcome[(size_t)std::max(total, 1)]);
  if (total <= 0) return;
  CalcStockResult result;
  result.outputs = &containers;
  RunInSetOrder(
      m,
      [&m](const CStockInfo& stock, CalcScratch& scratch, StockOutcome& outcome) {
        EvaluateSortRow(m.sort, stock, m.feed, scratch, outcome.cells, &outcome.texts);
      },
      [&](int i, CStockInfo& stock, StockOutcome& outcome) {
        if (m.report == nullptr || !::IsWindow(m.report)) {
          Log("报表计算问题，窗口已不存在!");
          return false;
        }
        container.values.RemoveAll();
        container.texts.RemoveAll();
        for (const auto& [id, value] : outcome.cells) container.SetValue(id, &value);
        for (const auto& [id, text] : outcome.texts) container.SetText(id, text);
        result.stock = &stock;
        CalcProgress record{total, i + 1, &result};
        Send(m, 4, (LPARAM)&record);
        return true;
      });
}

bool JobRunning() { return Running(Module()); }

// The sector report: one row per sector with members, on the job thread (a few hundred sectors).
void SectorReport(CalcModule& m) {
  const SectorReportInput* input = GetSectorReportInput(*m.task);
  if (input == nullptr) {
    Log("非法终止");
    return;
  }
  CPtrArray captions;
  std::vector<AnalysisCaption> columns(input->columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    columns[c].id = input->columns[c].id;
    columns[c].caption = input->columns[c].caption;
    captions.Add(&columns[c]);
  }
  if (captions.GetSize() > 0) Send(m, 30, (LPARAM)&captions);
  // The functions read finance data through the formula's own data source.
  static DataSourceHolder* holder = new DataSourceHolder{new CQvDataSource};
  CExpression formula;
  formula.SetDataSourceHolder(holder);
  CalcOutput row;
  CPtrArray outputs;
  outputs.Add(&row);
  CalcStockResult result;
  result.outputs = &outputs;
  const int total = input->quotes ? (int)input->sectors.size() : 0;
  for (int i = 0; i < total; ++i) {
    if (!Running(m)) {
      Log("计算终止");
      break;
    }
    const SectorReportSector& sector = input->sectors[(size_t)i];
    if (sector.members.empty()) {
      Log("不合法数据");
      continue;
    }
    ComputeSectorRow(*input, sector, formula, row, JobRunning);
    result.stock = FindSectorIndex(sector.key, 2);
    CalcProgress record{total, i + 1, &result};
    Send(m, 4, (LPARAM)&record);
  }
  formula.SetDataSourceHolder(nullptr);
}

// The per-stock statistics: each formula's value at the stock's last bar (0 when there is none) and
// then the stock's share capital, one "Compile Data" 15 per stock; when no stop cut the run short a
// last 15 with the index past the stocks marks the end. The job sends no 5.
void Statistics(CalcModule& m) {
  const int total = (int)m.stocks.size();
  m.outcomes.reset(new StockOutcome[(size_t)std::max(total, 1)]);
  if (m.plan.groups.empty()) return;
  SectorResultRecord record;
  RunInSetOrder(
      m,
      [&m](const CStockInfo& stock, CalcScratch& scratch, StockOutcome& outcome) {
        for (const CalcGroup& group : m.plan.groups)
          for (const CalcItem& item : group.items) {
            const double value = EvaluateLastValue(item, stock, m.feed, scratch);
            outcome.values.push_back(value == FORMULA_INVALID ? 0.0 : value);
          }
        outcome.values.push_back(StockShareCapital(stock));
      },
      [&](int i, CStockInfo&, StockOutcome& outcome) {
        record.index = i;
        record.values.RemoveAll();
        for (double value : outcome.values) record.values.Add(value);
        Send(m, 15, (LPARAM)&record);
        return true;
      });
  if (!Running(m)) return;
  record.index = total + 2;
  Send(m, 15, (LPARAM)&record);
}

// The intelligent selection: each stock tested on its bars before the as-of date. Condition mode
// keeps, per formula of the last condition line, the stocks it held for in "IntelligentSelect.ini"
// (also after a stop: what was tested so far); value mode reports every stock's value.
void SmartSelection(CalcModule& m) {
  const CalcTask& task = *m.task;
  const int total = (int)m.stocks.size();
  const bool valueMode = (task.flags & CALC_FLAG_TECH_SORT) != 0;
  m.outcomes.reset(new StockOutcome[(size_t)std::max(total, 1)]);
  if (m.plan.groups.empty()) return;
  size_t lastFirst = 0;
  for (size_t g = 0; g + 1 < m.plan.groups.size(); ++g) lastFirst += m.plan.groups[g].items.size();
  const std::vector<CalcItem>& lastItems = m.plan.groups.back().items;
  std::vector<std::vector<CString>> held(lastItems.size());
  CalcOutput row;
  CPtrArray outputs;
  outputs.Add(&row);
  CalcStockResult result;
  result.outputs = &outputs;
  if (total > 0)
    RunInSetOrder(
        m,
        [&m, &task, valueMode](const CStockInfo& stock, CalcScratch& scratch, StockOutcome& outcome) {
          EvaluateSmartStock(m.plan, stock, m.feed, scratch, task.endDate, task.startDate, valueMode, outcome.smart);
        },
        [&](int i, CStockInfo& stock, StockOutcome& outcome) {
          for (size_t k = 0; k < held.size() && lastFirst + k < outcome.smart.held.size(); ++k)
            if (outcome.smart.held[lastFirst + k]) held[k].emplace_back(stock.m_code.szCode, (int)strnlen(stock.m_code.szCode, 6));
          if (!m.report || (!valueMode && !ProgressDue(i, total))) return true;
          row.values.RemoveAll();
          if (outcome.smart.value != FORMULA_INVALID) row.values.SetAt(kSmartValueColumn, outcome.smart.value);
          result.stock = &stock;
          CalcProgress record{total, i + 1, valueMode ? &result : nullptr};
          Send(m, 4, (LPARAM)&record);
          return true;
        });
  if (valueMode) return;
  for (size_t k = 0; k < lastItems.size(); ++k)
    if (lastItems[k].condition && !WriteIntelligentSelectSection(lastItems[k].condition->name, held[k]))
      Log("智能选股结果未能保存");
}

// The job ends as it would have (the report window still hears the end); the sector report and
// the technical sort name the failure in the run log.
void LogJobException(const CalcModule& m, LPCSTR what) {
  const int flags = m.task->flags;
  if (flags & (CALC_FLAG_SMART | CALC_FLAG_STATISTICS)) return;
  LPCSTR format = (flags & CALC_FLAG_SECTOR_REPORT) ? "BlockReport other Exception: %s"
                  : (flags & CALC_FLAG_TECH_SORT)    ? "TechSort other Exception: %s"
                                                     : nullptr;
  if (format == nullptr) return;
  CString text;
  text.Format(format, what);
  Log(text);
}

DWORD WINAPI CalcThreadMain(LPVOID) {
  CalcModule& m = Module();
  m.state.store(CALC_RUNNING, std::memory_order_release);
  SetEvent(m.started);
  try {
    if (m.task->flags & CALC_FLAG_SMART)
      SmartSelection(m);
    else if (m.task->flags & CALC_FLAG_SECTOR_REPORT)
      SectorReport(m);
    else if (m.task->flags & CALC_FLAG_STATISTICS)
      Statistics(m);
    else if (m.task->flags & CALC_FLAG_TECH_SORT)
      TechnicalSort(m);
    else
      ConditionSelection(m);
  } catch (const std::exception& failure) {
    LogJobException(m, failure.what());
  } catch (...) {
    LogJobException(m, "unknown");
  }
  m.outcomes.reset();
  if (!(m.task->flags & CALC_FLAG_STATISTICS)) Send(m, 5, (LPARAM)(WORD)m.task->flags);
  m.state.store(CALC_IDLE, std::memory_order_release);
  SetEvent(m.ended);
  return 0;
}

// Creates the job thread and waits until it runs; false when it could not be made.
bool StartCalcWorker(CalcModule& m) {
  ResetEvent(m.ended);
  ResetEvent(m.started);
  m.state.store(CALC_STARTING, std::memory_order_release);
  HANDLE thread = m.createThread(nullptr, 0, CalcThreadMain, nullptr, 0, nullptr);
  if (thread == nullptr) {
    // Nothing will ever set the word: the module is idle again and the caller hears of it.
    m.state.store(CALC_IDLE, std::memory_order_release);
    SetEvent(m.ended);
    return false;
  }
  CloseHandle(thread);
  while (m.state.load(std::memory_order_acquire) == CALC_STARTING) WaitForSingleObject(m.started, 20);
  return m.state.load(std::memory_order_acquire) != CALC_FAILED;
}

void PreparePool(CalcModule& m) {
  if (!m.pool || (m.workers > 0 && m.pool->GetWorkerCount() != m.workers)) {
    m.pool = std::make_unique<CCalcPool>(m.workers);
    m.scratch.clear();
  }
  m.scratch.resize((size_t)std::max(1, m.pool->GetWorkerCount()));
}

void FreeSortCaptions(CalcModule& m) {
  for (INT_PTR i = 0; i < m.sortCaptions.GetSize(); ++i) delete static_cast<AnalysisCaption*>(m.sortCaptions[i]);
  m.sortCaptions.RemoveAll();
}

// The columns of a technical sort, made on the user-interface thread that owns the formula maps
// and the report window: the report's price captions, then the formulas' column outputs.
void PrepareTechnicalSort(CalcModule& m) {
  const CalcTask& task = *m.task;
  FreeSortCaptions(m);
  m.sort.startDate = task.startDate;
  m.sort.endDate = task.endDate;
  m.sort.lowerBoundEnd = (task.flags & CALC_FLAG_END_LOWER_BOUND) != 0;
  m.columnCounter = 11364;
  auto* captions = task.columnPair ? static_cast<CPtrArray*>(task.columnPair[0]) : nullptr;
  auto* formulas = task.columnPair ? static_cast<const CPtrArray*>(task.columnPair[1]) : nullptr;
  // An output spec without columns is a caller's fault; without any spec every stock gets an empty row.
  m.sortArgumentsBad = task.columnPair && (captions == nullptr || captions->GetSize() == 0);
  CStringArray refused;
  if (m.sortArgumentsBad)
    BuildSortPlan(m.sort, nullptr, nullptr, nullptr, &m.columnCounter, &m.sortCaptions, nullptr);
  else
    BuildSortPlan(m.sort, captions, formulas, m.find, &m.columnCounter, &m.sortCaptions, &refused);
  for (INT_PTR i = 0; i < refused.GetSize(); ++i) Log(refused[i]);
  if (m.report && ::IsWindow(m.report)) {
    if (captions && captions->GetSize() > 0) ::SendMessage(m.report, g_nMsgCompileData, 30, (LPARAM)captions);
    if (m.sortCaptions.GetSize() > 0) ::SendMessage(m.report, g_nMsgCompileData, 30, (LPARAM)&m.sortCaptions);
  }
  PreparePool(m);
  Log("开始计算");
}

// The task's conditions, looked up and compiled here, on the thread that owns the formula maps;
// what cannot be used goes to the run log.
void PreparePlan(CalcModule& m, const FormulaItemInfo* single, const ConditionGroup* set) {
  const CalcTask& task = *m.task;
  m.plan.startDate = task.startDate;
  m.plan.endDate = task.endDate;
  m.plan.everyBar = (task.flags & CALC_FLAG_EVERY_BAR) != 0;
  BuildGroups(m.plan, single, set, m.find);
  for (const CalcGroup& group : m.plan.groups)
    for (const CalcItem& item : group.items)
      if (!item.usable && item.condition) {
        CString line;
        line.Format("%s: %s", (LPCSTR)item.condition->name, item.why.c_str());
        Log(line);
      }
  PreparePool(m);
}

void AddStocks(std::vector<CStockInfo*>& out, std::unordered_set<CStockInfo*>& seen, const CPtrArray& stocks) {
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
    auto* stock = static_cast<CStockInfo*>(stocks.GetAt(i));
    if (stock && seen.insert(stock).second) out.push_back(stock);
  }
}

}  // namespace

int FillCalcStockSet(const CalcTask* task) {
  CalcModule& m = Module();
  if (m.state.load(std::memory_order_acquire) != CALC_IDLE) StopFormulaCalc();
  if (m.state.load(std::memory_order_acquire) != CALC_IDLE) return (int)m.stocks.size();
  m.stocks.clear();
  if (task == nullptr || task->range == nullptr) return 0;
  std::unordered_set<CStockInfo*> seen;
  for (INT_PTR i = 0; i < task->range->GetSize(); ++i) {
    const auto* item = static_cast<const TextIntPair*>(task->range->GetAt(i));
    if (item == nullptr) continue;
    CPtrArray stocks;
    if (item->value == -1) {
      if (CPublicData* settings = GetPublicData()) settings->LoadBlockFile(&stocks, item->text, FALSE, nullptr, nullptr, nullptr);
    } else if (CStockList* list = GetMarketList(MarketOfType((WORD)item->value))) {
      // A market's list holds all its kinds (A shares, B shares, funds ...): the kind asked for.
      // The list is found by the market of the type: a sub-type itself names no list.
      const WORD type = (WORD)item->value;
      for (int s = 0; s < list->GetCount(); ++s)
        if (CStockInfo* stock = list->GetStock(s); stock && (stock->m_code.wMarketType == type || list->m_wType == type))
          stocks.Add(stock);
    }
    AddStocks(m.stocks, seen, stocks);
  }
  return (int)m.stocks.size();
}

int FillCalcStockSetOf(const CPtrArray* range) {
  CalcTask task{};
  task.range = const_cast<CPtrArray*>(range);
  return FillCalcStockSet(&task);
}

int GetCalcStockCount() { return (int)Module().stocks.size(); }

CStockInfo* GetCalcStock(int index) {
  const auto& stocks = Module().stocks;
  return index >= 0 && index < (int)stocks.size() ? stocks[index] : nullptr;
}

void SetCalcStockSet(const std::vector<CStockInfo*>& stocks) {
  CalcModule& m = Module();
  if (m.state.load(std::memory_order_acquire) == CALC_IDLE) m.stocks = stocks;
}

void SetCalcTask(const CalcTask* task, HWND report) {
  CalcModule& m = Module();
  m.nextTask = task;
  m.nextReport = report;
}

int StartFormulaCalc() {
  CalcModule& m = Module();
  // Only a running job is asked to stop: one that has just ended keeps its 0.
  int running = CALC_RUNNING;
  if (m.state.compare_exchange_strong(running, CALC_STOPPING, std::memory_order_acq_rel)) WaitForSingleObject(m.ended, 100);
  if (m.state.load(std::memory_order_acquire) != CALC_IDLE) return -1;
  m.task = m.nextTask;
  m.report = m.nextReport;
  if (m.task == nullptr) return -1;
  const CalcTask& task = *m.task;
  if (task.flags & CALC_FLAG_SMART) {
    // One formula (0x0100, or 0x0400 in value mode), else the task's condition lines.
    const bool single = (task.flags & (CALC_FLAG_SINGLE_FORMULA | CALC_FLAG_TECH_SORT)) != 0;
    PreparePlan(m, single ? task.formula : nullptr, single ? nullptr : task.conditions);
    Log("开始计算");
    return StartCalcWorker(m) ? 1 : 0;
  }
  // Every job says whether its thread runs: a report told 1 without one would wait for its end for
  // ever, refusing every later command.
  if (task.flags & CALC_FLAG_SECTOR_REPORT) {
    Log("创建计算线程");
    return StartCalcWorker(m) ? 1 : 0;
  }
  if (task.flags & CALC_FLAG_STATISTICS) {
    // The sector's formulas on the stocks of its range; an empty range still hears its end marker.
    PreparePlan(m, nullptr, task.conditions);
    Log("开始计算");
    return StartCalcWorker(m) ? 1 : 0;
  }
  if (task.range == nullptr) return -1;
  if (m.stocks.empty()) return -2;
  if (task.flags & CALC_FLAG_TECH_SORT) {
    PrepareTechnicalSort(m);
    return StartCalcWorker(m) ? 1 : 0;
  }
  GetSelectionHitMap().Clear();
  const FormulaItemInfo* single = (task.flags & CALC_FLAG_SINGLE_FORMULA) ? task.formula : nullptr;
  const ConditionGroup* set = !single && (task.flags & CALC_FLAG_CONDITION_SET) ? task.conditions : nullptr;
  PreparePlan(m, single, set);
  m.description = DescribeConditions(m.plan);
  // The run log is written here, on the user-interface thread that owns it.
  Log("开始计算");
  return StartCalcWorker(m) ? 1 : 0;
}

void StopFormulaCalc() {
  CalcModule& m = Module();
  int running = CALC_RUNNING;
  if (!m.state.compare_exchange_strong(running, CALC_STOPPING, std::memory_order_acq_rel)) return;
  WaitForSingleObject(m.ended, 100);
}

int GetCalcState() { return Module().state.load(std::memory_order_acquire); }

BOOL WaitFormulaCalcEnd(DWORD milliseconds) {
  CalcModule& m = Module();
  if (m.state.load(std::memory_order_acquire) == CALC_IDLE) return TRUE;
  WaitForSingleObject(m.ended, milliseconds);
  return m.state.load(std::memory_order_acquire) == CALC_IDLE;
}

CString GetCalcDescription() { return Module().description; }

void SetCalcFormulaFinder(FormulaFinder find) {
  if (GetCalcState() == CALC_IDLE) Module().find = find;
}

void SetCalcKLineFeed(KLineFeed feed) {
  if (GetCalcState() == CALC_IDLE) Module().feed = feed ? feed : LoadStoreKLines;
}

FormulaFinder GetCalcFormulaFinder() { return Module().find; }

KLineFeed GetCalcKLineFeed() { return Module().feed; }

void SetCalcThreadCreator(CalcThreadCreator create) { Module().createThread = create ? create : ::CreateThread; }

void SetCalcWorkerCount(int workers) {
  if (GetCalcState() == CALC_IDLE) Module().workers = workers;
}
