#include "jobs/calc/ConditionMonitor.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "globals/Messages.h"
#include "jobs/calc/FormulaCalc.h"
#include "jobs/calc/IntelligentSelect.h"

namespace {

// Lock rules: the user-interface thread fills the list, the plans and the window only while the
// state word is 0; the worker reads them while it is not. Entries' enabled and pass fields are the
// worker's while it runs.
struct Monitor {
  std::atomic<int> state{CALC_IDLE};
  std::vector<MonitorEntry*>* list = nullptr;
  HWND report = nullptr;
  std::vector<std::unique_ptr<CalcPlan>> plans;  // one per entry
  std::vector<CString> texts;                    // the condition text of each entry
  KLineFeed feed = nullptr;
  CalcScratch scratch;
  HANDLE started = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE ended = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE wake = CreateEventA(nullptr, TRUE, FALSE, nullptr);  // set by a stop request
};

Monitor& TheMonitor() {
  static Monitor* monitor = new Monitor;
  return *monitor;
}

bool MonitorRunning(const Monitor& m) { return m.state.load(std::memory_order_acquire) == CALC_RUNNING; }

// Waits for the time or a stop request, whichever comes first.
void Rest(Monitor& m, DWORD milliseconds) {
  if (milliseconds > 0 && MonitorRunning(m)) WaitForSingleObject(m.wake, milliseconds);
}

// The results of one group for the stock: all hits of a single item; the first hit of the first
// item that has one (any); the first hit of the last item when every item has one (all).
void GroupResults(const CalcPlan& plan, const CalcGroup& group, const CStockInfo& stock, Monitor& m,
                  const MonitorEntry& entry, std::vector<CalcHit>& results) {
  results.clear();
  std::vector<CalcHit> hits;
  const int asOf = entry.task->endDate, lastBars = entry.task->startDate;
  if (group.items.size() == 1) {
    EvaluateAsOfItem(plan, group.items[0], stock, m.feed, m.scratch, asOf, lastBars, results);
    return;
  }
  bool every = !group.items.empty();
  CalcHit chosen{};
  bool any = false;
  for (const CalcItem& item : group.items) {
    if (!MonitorRunning(m)) return;
    const int n = EvaluateAsOfItem(plan, item, stock, m.feed, m.scratch, asOf, lastBars, hits);
    if (n == 0) {
      every = false;
      if (group.all) return;
      continue;
    }
    if (!group.all && !any) chosen = hits.front(), any = true;
    if (group.all) chosen = hits.front();
  }
  if (group.all ? every : any) results.push_back(chosen);
}

// The number of results of the entry's single group, or of matches of its groups' join.
int EvaluateEntryStock(Monitor& m, const CalcPlan& plan, const MonitorEntry& entry, const CStockInfo& stock) {
  std::vector<std::vector<CalcHit>> groups(plan.groups.size());
  for (size_t g = 0; g < plan.groups.size() && MonitorRunning(m); ++g) GroupResults(plan, plan.groups[g], stock, m, entry, groups[g]);
  if (groups.empty()) return 0;
  if (groups.size() == 1) return (int)groups[0].size();
  int matches = 0;
  for (const CalcHit& first : groups[0])
    for (size_t g = 1; g < groups.size(); ++g)
      for (const CalcHit& hit : groups[g])
        if (WindowMatch(plan.groups[g].windowLower, plan.groups[g].windowUpper, first, hit)) ++matches;
  return matches;
}

void ReportHit(Monitor& m, MonitorEntry& entry, int index, const CStockInfo& stock) {
  if (m.report == nullptr || !::IsWindow(m.report)) return;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  MonitorHitRecord record{};
  record.stamp = now.wMonth * 1000000u + now.wDay * 10000u + now.wHour * 100u + now.wMinute;
  record.code = stock.m_code;
  record.text = m.texts[(size_t)index];
  record.text2 = "";
  record.entryIndex = index;
  record.flag = 1;
  record.entry = &entry;
  if (::SendMessage(m.report, g_nMsgCompileData, 27, (LPARAM)&record) == 0) entry.enabled = 0;
}

void Passes(Monitor& m) {
  std::vector<MonitorEntry*>& list = *m.list;
  if (list.empty()) return;
  while (MonitorRunning(m)) {
    const DWORD t0 = ::GetTickCount();
    for (size_t i = 0; i < list.size() && MonitorRunning(m); ++i) {
      MonitorEntry& entry = *list[i];
      if (!entry.enabled) continue;
      const CalcPlan& plan = *m.plans[i];
      for (CStockInfo* stock : entry.stocks) {
        if (!MonitorRunning(m)) break;
        if (stock && EvaluateEntryStock(m, plan, entry, *stock) > 0) ReportHit(m, entry, (int)i, *stock);
        // A pass over n stocks takes at least n times 50 ms: the monitor never loads the machine.
        Rest(m, (DWORD)std::clamp((int)entry.stocks.size(), 50, 500));
      }
    }
    ++list[0]->passes;
    const DWORD spent = ::GetTickCount() - t0;
    const DWORD interval = (DWORD)std::max(list[0]->interval, 0) * 1000;
    if (spent < interval)
      Rest(m, (interval - spent) / 1000 * 1000);
    else if (std::none_of(list.begin(), list.end(), [](const MonitorEntry* e) { return e->enabled && !e->stocks.empty(); }))
      Rest(m, 50);  // every entry off: a pass costs nothing, so it must not spin

  }
}

DWORD WINAPI MonitorMain(LPVOID) {
  Monitor& m = TheMonitor();
  m.state.store(CALC_RUNNING, std::memory_order_release);
  SetEvent(m.started);
  try {
    Passes(m);
  } catch (...) {
    // The worker ends as it would have: its window still hears the end.
  }
  if (m.report && ::IsWindow(m.report)) ::SendMessage(m.report, g_nMsgCompileData, 27, 0);
  m.state.store(CALC_IDLE, std::memory_order_release);
  SetEvent(m.ended);
  return 0;
}

// The plans of the entries, compiled on the calling (user-interface) thread; false when an entry
// is missing or has no condition.
bool PreparePlans(Monitor& m) {
  m.plans.clear();
  m.texts.clear();
  int groups = 0;
  for (MonitorEntry* entry : *m.list) {
    if (entry == nullptr || entry->task == nullptr) return false;
    const CalcTask& task = *entry->task;
    const FormulaItemInfo* single = task.formula;
    if (single == nullptr && task.conditions == nullptr) return false;
    auto plan = std::make_unique<CalcPlan>();
    plan->startDate = (short)task.startDate;
    plan->endDate = task.endDate;
    BuildGroups(*plan, single, single ? nullptr : task.conditions, GetCalcFormulaFinder());
    entry->firstGroup = groups;
    groups += (int)plan->groups.size();
    entry->endGroup = groups;
    CString text;
    if (single) text = single->text.IsEmpty() ? single->name : single->name + "." + single->text;
    m.texts.push_back(text);
    m.plans.push_back(std::move(plan));
  }
  return true;
}

}  // namespace

int StartReportCalcThread(std::vector<MonitorEntry*>* list, HWND report) {
  Monitor& m = TheMonitor();
  if (m.state.load(std::memory_order_acquire) == CALC_RUNNING) return 1;
  if (m.state.load(std::memory_order_acquire) != CALC_IDLE || list == nullptr) return -1;
  m.list = list;
  m.report = report;
  m.feed = GetCalcKLineFeed();
  if (!PreparePlans(m)) {
    // An entry without a condition ends the worker at once: its window hears the end.
    if (report && ::IsWindow(report)) ::SendMessage(report, g_nMsgCompileData, 27, 0);
    return -1;
  }
  ResetEvent(m.ended);
  ResetEvent(m.started);
  ResetEvent(m.wake);
  m.state.store(CALC_STARTING, std::memory_order_release);
  HANDLE thread = CreateThread(nullptr, 0, MonitorMain, nullptr, 0, nullptr);
  if (thread == nullptr) {
    m.state.store(CALC_IDLE, std::memory_order_release);
    SetEvent(m.ended);
    return -1;
  }
  CloseHandle(thread);
  while (m.state.load(std::memory_order_acquire) == CALC_STARTING) WaitForSingleObject(m.started, 20);
  return 0;
}

void StopReportCalc() {
  Monitor& m = TheMonitor();
  int running = CALC_RUNNING;
  if (!m.state.compare_exchange_strong(running, CALC_STOPPING, std::memory_order_acq_rel)) return;
  SetEvent(m.wake);
  WaitForSingleObject(m.ended, 100);
}

int GetMonitorState() { return TheMonitor().state.load(std::memory_order_acquire); }

BOOL WaitReportCalcEnd(DWORD milliseconds) {
  Monitor& m = TheMonitor();
  if (GetMonitorState() == CALC_IDLE) return TRUE;
  WaitForSingleObject(m.ended, milliseconds);
  return GetMonitorState() == CALC_IDLE;
}
