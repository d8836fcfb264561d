#pragma once
// The sector report job (task flag 0x2000): one row per sector of a list, each report column a
// sector function of the formula library ("BK_ZHANGDIEFUDU", "BK_LINGZHANG", ...) evaluated over
// the quote snapshot of the sector's members.
//
// What the sector report grid hands over, plainly: a SectorReportInput that it owns and keeps, with
// the snapshot map it points to, until the job's end message. It fills a CalcTask with flags 0x2000
// and SetSectorReportInput, and starts it as every analysis job (the page frame asks the grid for
// the task). What comes back to the grid's window:
//   "Compile Data" 30: lParam a CPtrArray of AnalysisCaption, one per column, ids as given;
//   "Compile Data" 4 per sector with members: lParam a CalcProgress {total sectors, sector number
//     from 1, result}; result->stock is the sector's index record (null when the market tables
//     have none), result->outputs holds one CalcOutput: `values` by column id for the statistics,
//     `texts` by column id for the leading stocks' names; a column without a result has no cell;
//   "Compile Data" 5 at the end, lParam the task's flags.
// The records live only during the message: copy what is kept.
#include <vector>

#include "grid/reports/GridAnalysis.h"

class CExpression;

struct SectorReportColumn {
  int id = -1;
  CString caption;
  CString function;  // a sector function of the formula library
};

struct SectorReportSector {
  CString key;          // the sector's name, which finds its index record
  std::vector<CString> members;  // 6-character code texts
};

struct SectorReportInput {
  std::vector<SectorReportColumn> columns;
  std::vector<SectorReportSector> sectors;
  const CMapStringToPtr* quotes = nullptr;  // code text -> SectorMemberQuote of the snapshot
};

// The input rides in the task's column pair: these two are the only readers and writers of it.
void SetSectorReportInput(CalcTask& task, const SectorReportInput* input);
const SectorReportInput* GetSectorReportInput(const CalcTask& task);

// One sector's row: every column's function over the members found in the snapshot. `formula`
// lends its data source to the functions that read finance data. Numbers (sums, means, counts) go
// to `row.values`; a function that answers a member's position puts that member's name (its code
// text when the market tables do not know it) into `row.texts`. Stops collecting members when
// `running` answers false; the members collected so far still make the row.
void ComputeSectorRow(const SectorReportInput& input, const SectorReportSector& sector, CExpression& formula,
                      CalcOutput& row, bool (*running)() = nullptr);
