/*
 * Checks the spans of a table's cells and lays them out as a grid, or gives the fault that
 * prevents it. LayOutCellMap fills a grid of its own and hands it over once the last row has
 * passed; CellMapFaultText turns the fault into the user's message. CellIndexAtColumn goes the
 * other way, from a grid column to a cell of one row.
 */
#include "info/editor/HtmlCellMap.h"

const char kCellMapRowSpanText[] = "Cells which span over multiple rows are NOT supported !";
const char kCellMapColumnsText[] = "All rows must contain the same amount of columns!";

const char* CellMapFaultText(HtmlCellMapFault fault) {
  switch (fault) {
    case kCellMapRowSpan: return kCellMapRowSpanText;
    case kCellMapColumns: return kCellMapColumnsText;
    default: return nullptr;
  }
}

int CoveredColumns(const std::vector<HtmlCellSpan>& row) {
  int columns = 0;
  for (const HtmlCellSpan& cell : row) columns += cell.nColSpan;
  return columns;
}

HtmlCellMapFault LayOutCellMap(const std::vector<std::vector<HtmlCellSpan>>& rows, int columns,
                               std::vector<int>& map) {
  map.clear();
  if (rows.empty() || columns <= 0) return kCellMapEmpty;
  std::vector<int> grid(rows.size() * static_cast<size_t>(columns), 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    int col = 0;
    for (const HtmlCellSpan& cell : rows[r]) {
      if (cell.nRowSpan > 1) return kCellMapRowSpan;
      // A span below 1 would let a later cell write over this one; the document never gives one,
      // but the grid must not trust it.
      const int span = cell.nColSpan < 1 ? 1 : cell.nColSpan;
      if (col + span > columns) return kCellMapColumns;
      // With three columns, a row of spans 2 and 1 becomes 2, 0, 1.
      grid[r * columns + col] = span;
      col += span;
    }
    if (col != columns) return kCellMapColumns;
  }
  map.swap(grid);
  return kCellMapBuilt;
}

int CellIndexAtColumn(const std::vector<int>& spans, int column, bool coverIfNone) {
  int start = 0, previous = -1;
  for (size_t i = 0; i < spans.size(); ++i) {
    if (start == column) return static_cast<int>(i);
    // Passed without a match: for spans 2 and 1, column 1 lies inside cell 0, which previous still
    // names.
    if (start > column) break;
    previous = static_cast<int>(i);
    start += spans[i];
  }
  return coverIfNone ? previous : -1;
}
