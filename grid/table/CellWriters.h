#pragma once
// The inline parts of the report table's cell writers, for the files that write an answer's rows.
#include <cstring>

#include "grid/table/ColumnCatalogue.h"
#include "grid/table/QvGridTable.h"

// Whether the first `n` bytes of two texts are the same, for the short texts of numbers: words
// read from both ends, never past the n bytes.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, int n) {
  if (n >= 8) {
    unsigned long long x, y, u, v;
    memcpy(&x, a, 8), memcpy(&y, b, 8), memcpy(&u, a + n - 8, 8), memcpy(&v, b + n - 8, 8);
    return x == y && u == v && (n <= 16 || memcmp(a + 8, b + 8, (size_t)n - 16) == 0);
  }
  if (n >= 4) {
    unsigned x, y, u, v;
    memcpy(&x, a, 4), memcpy(&y, b, 4), memcpy(&u, a + n - 4, 4), memcpy(&v, b + n - 4, 4);
    return x == y && u == v;
  }
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

inline bool CQvGridTable::RewritesSameNumber(CQvGridCell* cell, int col, int flags, const NumberKey& key) {
  const CQvGridCell::Source& source = cell->m_source;
  if (source.kind == 0 || source.kind != key.kind || source.value != key.value || source.base != key.base ||
      source.divisor != key.divisor || source.decimals != key.decimals)
    return false;
  // The kept text ends where the cell's does: the same bytes up to there are the same text.
  const int length = cell->m_text.GetLength();
  if (length >= (int)sizeof source.text || source.text[length] != 0 || !SameBytes(cell->m_text.GetString(), source.text, length))
    return false;
  if (flags & CELL_WRITE_WIDEN) KeepColumnWidth(col, length);
  return true;
}

inline void CQvGridTable::KeepColumnWidth(int col, int length) {
  const auto* column = col >= 0 && col < m_columns.GetSize() ? static_cast<const CQvGridColumn*>(m_columns.GetData()[col]) : nullptr;
  if (column == nullptr || column->m_wantChars <= length || col == m_nSortColumn) EnsureColumnWidth(col, length);
}
