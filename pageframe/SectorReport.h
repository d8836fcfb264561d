#pragma once
// The sector report of "Compile Data" 10-15: row 0 "所有板块" with one child per system sector,
// then one row per sector class of the definition files, whose children are the class's sectors.
// The sector report window shows the list; the statistics job fills a class row's results.
#include <memory>
#include <vector>

#include "mfc/Afx.h"
#include "mfc/Collections.h"

struct SectorGroup {
  CString name;
  CPtrArray stocks;  // CStockInfo*: a sector's stocks, or the class's stock range while it runs
  std::vector<std::unique_ptr<SectorGroup>> children;
  CStringArray columns;                     // the statistics columns of a class
  std::vector<std::vector<double>> results;  // one row per reported sector
  std::vector<double> totals;
};
using SectorReportList = std::vector<std::unique_ptr<SectorGroup>>;

// What the statistics worker reports per stock ("Compile Data" 15): the stock's index in the
// class's range and its values, the last of them the stock's share of the total.
struct SectorResultRecord {
  int index = 0;
  CArray<double, double> values;
};

// The list the sector report window was last sent (null before command 10 and after 12).
SectorReportList* GetSectorReportList();
// The running statistics job's sector list (TextIntPair*: {sector, -1}); null before command 11.
const CPtrArray* GetSectorJobList();

// The running initial-data jobs: the worker registers each job and "TEV_GET_TEVMAIN" 7 removes it.
void RegisterInitialDataJob(void* job);
void RemoveInitialDataJob(void* job);
BOOL IsInitialDataJobRunning(void* job);
int CountInitialDataJobs();
