#pragma once
// What the strength and interval reports share: columns that a built-in function of the formula
// library computes over a stock's day bars (one numeric argument, the day count), their formats
// taken from catalogue columns by title, and the start of a run through the page frame.
#include "grid/reports/GridAnalysis.h"

// A column of the report's column list: the function found by its upper-case name (none when the
// library has no such function: the job leaves the cells empty) and, unless `argument` is null,
// one constant argument node. The report owns the column and frees it with FreeFunctionColumns.
AnalysisCaption* NewFunctionColumn(LPCSTR title, LPCSTR function, const double* argument);
void FreeFunctionColumns(CPtrArray& columns);

// A column's display flags and colour item taken from a catalogue column; without the catalogue
// entry the flags are the table's default format with `fallback` added.
void CopyCatalogueFormat(CGridReportAnalysisBase& grid, int columnId, int catalogueId, int fallback, bool colour);
// Flags with `added` on the table's default format word.
void SetColumnFormat(CGridReportAnalysisBase& grid, int columnId, int added);

// Empties the rows, sets the table up again with its first columns, and has the page frame ask the
// report for its task with "Compile Data" (command, 0).
void StartFunctionReport(CGridReportAnalysisBase& grid, int command);
