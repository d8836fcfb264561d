#pragma once
// The condition monitor: a second worker beside the jobs that tests a list of conditions, each on
// its own stocks, again and again at an interval until it is stopped, and tells its window of each
// stock that meets one ("Compile Data" 27 with a hit record; 27 with 0 when it ends). A window that
// answers 0 switches that condition off. Its state word: 0 idle, 1 starting, -2 running, 2 stop asked.
#include <vector>

#include "grid/reports/GridAnalysis.h"

class CStockInfo;

struct MonitorEntry {
  const CalcTask* task = nullptr;  // single formula (when set) else its conditions; endDate as-of, startDate N bars
  std::vector<CStockInfo*> stocks;
  int enabled = 1;
  int passes = 0;     // counted on the first entry
  int firstGroup = 0;  // set by the worker
  int endGroup = 0;
  int interval = 0;  // seconds between the starts of two passes (first entry)
};

#pragma pack(push, 1)
// What "Compile Data" 27 carries: its head is the alarm notice the page frame reads (the minute
// stamp, the stock, the two texts).
struct MonitorHitRecord {
  DWORD stamp;  // month * 1000000 + day * 10000 + hour * 100 + minute
  CodeInfo code;
  LPCSTR text;   // the single formula's condition text, empty for a condition set
  LPCSTR text2;  // empty
  int entryIndex;
  short flag;  // 1
  MonitorEntry* entry;  // valid only during the message
};
#pragma pack(pop)

// Starts the monitor over the list for the window: 1 when it already ran (nothing changes), 0 when
// started, -1 when it could not be. The list and its entries must stay as they are while it runs.
int StartReportCalcThread(std::vector<MonitorEntry*>* list, HWND report);
// Asks the monitor to stop and waits up to 100 ms for it.
void StopReportCalc();
int GetMonitorState();
BOOL WaitReportCalcEnd(DWORD milliseconds);
