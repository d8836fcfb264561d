/*
 * Runs one library formula as a stock selection over two A-share markets and publishes the hits as
 * a sector. PrepareFormulaSelection fills a single process-wide record, and StartFormulaSelection
 * clears its hits and hands its task to the calculation module together with a hidden window. That
 * window's procedure gathers hits as messages arrive and, at the end message, saves the sector and
 * asks the active page to show it. Preparing must come before starting, since the start uses
 * whatever task the record holds.
 */
#include "jobs/calc/FormulaSelection.h"

#include <vector>

#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/Values.h"
#include "foundation/RunLog.h"
#include "foundation/TextIntPair.h"
#include "globals/Messages.h"
#include "jobs/calc/FormulaCalc.h"
#include "pageframe/QvChildFrame.h"

namespace {

// The task of the last formula chosen, alive while its job runs.
struct FormulaSelection {
  FormulaItemInfo formula;
  TextIntPair markets[2];
  CPtrArray range;
  // Points at range and formula in this same record, and range points at markets, so the record
  // must stay at one address.
  CalcTask task{};
  HWND results = nullptr;
  std::vector<CStockInfo*> selected;
};

FormulaSelection& Selection() {
  // Allocated once and not deleted, so the task's pointers into it hold until the process ends.
  static FormulaSelection* selection = new FormulaSelection;
  return *selection;
}

// The end of the job: the selected stocks become the sector, and the active page shows it.
void ShowSelected() {
  FormulaSelection& s = Selection();
  CPtrArray stocks;
  for (CStockInfo* stock : s.selected) stocks.Add(stock);
  CString line;
  line.Format("条件选股 %s: %d / %d", (LPCSTR)s.formula.name, (int)s.selected.size(), GetCalcStockCount());
  WriteRunLog(line);
  CPublicData* settings = GetPublicData();
  if (settings == nullptr || !settings->SaveBlockFile(kSelectionSectorName, BLOCK_SAVE_STOCKS, &stocks, "", FALSE)) {
    WriteRunLog("选股结果未能保存");
    return;
  }
  // Listed among the user's sectors, so the report takes the name for the user's file.
  settings->SaveBlockFile(kSelectionSectorName, BLOCK_SAVE_ADD_TO_GROUP, nullptr, kUserSectorSection, FALSE);
  CQvChildFrame* frame = GetActivePageFrame();
  if (frame == nullptr) return;
  frame->SendMessage(g_nMsgDownloadQv, 2, 0);  // the sector lists read again
  StockScope scope;
  scope.SetName(kSelectionSectorName);
  // SendMessage waits until the page has handled it, so scope can live on the stack.
  frame->SendMessage(g_nMsgCompileDragData, 0x1005, (LPARAM)&scope);
}

LRESULT CALLBACK ResultsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != g_nMsgCompileData) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (wParam == 4) {
    const auto* progress = reinterpret_cast<const CalcProgress*>(lParam);
    if (progress && progress->result && progress->result->stock) Selection().selected.push_back(progress->result->stock);
  } else if (wParam == 5) {
    ShowSelected();
  }
  return 1;
}

HWND ResultsWindow() {
  FormulaSelection& s = Selection();
  if (s.results && ::IsWindow(s.results)) return s.results;
  WNDCLASS wc{};
  wc.lpfnWndProc = ResultsProc;
  wc.lpszClassName = "QvSelectionResults";
  // A successful lookup overwrites wc, which is not used after this line.
  if (!GetClassInfo(nullptr, wc.lpszClassName, &wc)) RegisterClass(&wc);
  s.results = CreateWindowEx(0, "QvSelectionResults", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  return s.results;
}

// The last trading weekday before today, as the report grids date their jobs.
int PreviousWeekday() {
  // Day 1 is Sunday and 7 is Saturday: on a Monday the start is Sunday, and two steps back give
  // Friday.
  CTime day = CTime::GetCurrentTime() - CTimeSpan(1, 0, 0, 0);
  while (day.GetDayOfWeek() == 1 || day.GetDayOfWeek() == 7) day -= CTimeSpan(1, 0, 0, 0);
  return day.GetYear() * 10000 + day.GetMonth() * 100 + day.GetDay();
}

}  // namespace

bool IsLibraryFormula(const void* payload) {
  if (payload == nullptr) return false;
  CFormulaNameMap* map = InitFormulaLibrary().formulas;
  CPtrList* order = map ? map->GetOrderList() : nullptr;
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;) {
    auto* value = static_cast<CValue*>(order->GetNext(pos));
    if (value && value->GetExpression() == payload) return true;
  }
  return false;
}

int PrepareFormulaSelection(const void* payload) {
  if (!IsLibraryFormula(payload)) return 0;
  const auto* chosen = static_cast<const CExpression*>(payload);
  FormulaSelection& s = Selection();
  // A running job may still read this record, so it is stopped before anything is overwritten. If
  // it does not become idle, 0 is returned and the record stays as it was.
  if (GetCalcState() != CALC_IDLE) StopFormulaCalc();
  if (GetCalcState() != CALC_IDLE) return 0;
  s.formula = FormulaItemInfo();
  s.formula.name = chosen->GetName();
  s.formula.value = chosen->GetKind();
  s.formula.width = 6;  // day bars
  s.formula.marks.mark = 8;  // the formula's last line is true
  // The record is reused, so without this a second choice would list both markets twice.
  s.range.RemoveAll();
  const struct {
    WORD type;
    LPCSTR name;
  } kMarkets[] = {{0x1101, "上证A股"}, {0x1201, "深证A股"}};
  for (int i = 0; i < 2; ++i) {
    s.markets[i].text = kMarkets[i].name;
    s.markets[i].value = kMarkets[i].type;
    s.range.Add(&s.markets[i]);
  }
  s.task = CalcTask{};
  s.task.flags = CALC_FLAG_SINGLE_FORMULA | CALC_FLAG_KEEP_HITS;
  s.task.range = &s.range;
  s.task.formula = &s.formula;
  s.task.endDate = PreviousWeekday();
  return FillCalcStockSet(&s.task);
}

int StartFormulaSelection() {
  FormulaSelection& s = Selection();
  if (s.task.range == nullptr) return -1;
  // Emptied before the job starts, because hits are appended as they arrive and a repeated start
  // would add to the earlier run's list.
  s.selected.clear();
  SetCalcTask(&s.task, ResultsWindow());
  return StartFormulaCalc();
}
