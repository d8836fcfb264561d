#pragma once
// The calculation module: the formula jobs over the stocks of a range (condition selection,
// technical sort, per-stock statistics, intelligent selection) run on a job thread that hands the stocks to a pool of
// workers over all processors, and report to a report window with synchronous "Compile Data"
// messages: 4 a stock done (with its results when it was selected), 5 the end (lParam: the task's
// flags), 30 the result columns; the statistics send 15 per stock (SectorResultRecord) instead.
//
// One job at a time. The job thread's state word: 0 idle, 1 starting, -2 running, 2 stop asked,
// -1 failed to start. Starters and the job thread publish it with release/acquire ordering.
#include "grid/reports/GridAnalysis.h"
#include "jobs/calc/CalcConditions.h"

// Task flags.
enum : int {
  CALC_FLAG_SMART = 0x8000,
  CALC_FLAG_STATISTICS = 0x4000,
  CALC_FLAG_SECTOR_REPORT = 0x2000,
  CALC_FLAG_EVERY_BAR = 0x1000,
  CALC_FLAG_TECH_SORT = 0x0400,
  CALC_FLAG_CONDITION_SET = 0x0200,
  CALC_FLAG_SINGLE_FORMULA = 0x0100,
  CALC_FLAG_END_LOWER_BOUND = 0x0080,
  CALC_FLAG_KEEP_HITS = 0x0040,
  CALC_FLAG_LOADER_OPTION = 0x0020,
};
// The column of an intelligent selection's value in value mode (a stock's row values).
constexpr int kSmartValueColumn = 1;

enum : int { CALC_IDLE = 0, CALC_STARTING = 1, CALC_RUNNING = -2, CALC_STOPPING = 2, CALC_FAILED = -1 };

// The module's stock set from a task's range: every stock of each market type named, and the
// members of each sector named (value -1); each stock once, in range order. Its size.
int FillCalcStockSet(const CalcTask* task);
// The same from a range alone (TextIntPair*).
int FillCalcStockSetOf(const CPtrArray* range);
// The stock set's size and members (read only while no job runs).
int GetCalcStockCount();
CStockInfo* GetCalcStock(int index);
// Puts stocks in directly (tests, benchmarks).
void SetCalcStockSet(const std::vector<CStockInfo*>& stocks);

// The task and the window the next job reports to (taken by the next start, once a running job
// has ended); both must outlive that job.
void SetCalcTask(const CalcTask* task, HWND report);

// Starts the job of the current task. 1 started; -1 busy (a running job was asked to stop and had
// not ended within 100 ms), no task or no range; -2 an empty stock set; 0 the job thread could not
// be made (nothing will report).
int StartFormulaCalc();
// Asks a running job to stop and waits up to 100 ms for its end; nothing when none runs.
void StopFormulaCalc();
int GetCalcState();
// Waits until no job runs (the job thread sets its word to 0 after its end message); FALSE when
// one still runs after the time.
BOOL WaitFormulaCalcEnd(DWORD milliseconds);

// The readable text of the last selection's conditions.
CString GetCalcDescription();

// Where formulas and bars come from (the terminal's formula store and local store by default),
// and the number of workers (0: one per processor). Set while no job runs.
void SetCalcFormulaFinder(FormulaFinder find);
void SetCalcKLineFeed(KLineFeed feed);
void SetCalcWorkerCount(int workers);
// How the job thread is made (::CreateThread; a test makes it fail). Set while no job runs.
using CalcThreadCreator = HANDLE (*)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD);
void SetCalcThreadCreator(CalcThreadCreator create);
FormulaFinder GetCalcFormulaFinder();
KLineFeed GetCalcKLineFeed();
