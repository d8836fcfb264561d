#pragma once
// The grid of a table's cells over their spans, apart from the document: the table wrappers read
// the spans and lay them out here, so the rule about which tables the editor can change lives in
// one place.
#include <vector>

struct HtmlCellSpan {
  int nColSpan = 1;
  int nRowSpan = 1;
};

// Why a table has no cell map.
enum HtmlCellMapFault {
  kCellMapBuilt = 0,
  kCellMapEmpty,     // no rows or no columns: nothing to say to the user
  kCellMapRowSpan,   // a cell spans rows
  kCellMapColumns,   // a row covers another number of columns than row 0
};

extern const char kCellMapRowSpanText[];
extern const char kCellMapColumnsText[];

// The message for a fault, or null for one the user is not told about.
const char* CellMapFaultText(HtmlCellMapFault fault);

// Grid columns of a row: the sum of its column spans.
int CoveredColumns(const std::vector<HtmlCellSpan>& row);

// Lays the rows out on rows x columns entries, row-major: the first grid column of each cell holds
// its column span, every other entry 0. Nothing is written past a row's own entries; on a fault
// the map is left empty.
HtmlCellMapFault LayOutCellMap(const std::vector<std::vector<HtmlCellSpan>>& rows, int columns,
                               std::vector<int>& map);

// Index of the cell among spans that begins at grid column `column`. When none begins there: with
// coverIfNone the cell visited last before passing it (the one covering it, or the last cell when
// the column lies past the row), else -1. Also -1 for a row without cells.
int CellIndexAtColumn(const std::vector<int>& spans, int column, bool coverIfNone);
