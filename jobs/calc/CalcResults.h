#pragma once
// What the calculation jobs hand on: one row of results keyed by column id (read by the report
// grids as a CalcOutput), the registration of a task's output columns, and the hits of the last
// condition selection per stock, which the K-line chart reads to mark their dates.
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "grid/reports/GridAnalysis.h"

// A date (YYYYMMDD) on which a condition held, and its bar. {-1, -1} matches every date: a
// condition on a quote or finance field has no time series.
struct CalcHit {
  int date;
  int bar;
  bool IsWildcard() const { return date == -1 && bar == -1; }
  bool operator==(const CalcHit&) const = default;
};
constexpr CalcHit kWildcardHit{-1, -1};

// One row of results. Numeric cells hold FORMULA_INVALID until set.
class BlockReportResult : public CalcOutput {
 public:
  struct Column {
    int id;
    CString title;
  };

  int AddColumn(int id, LPCSTR title);
  // A null value is ignored; the first store makes the cell.
  void SetValue(int id, const double* value);
  void SetText(int id, LPCSTR text);
  // Before each row: every cell invalid or empty, columns and keys kept.
  void Reset();
  void Clear();
  const std::vector<Column>& GetColumns() const { return m_columns; }
  // The cell's value, FORMULA_INVALID when there is none.
  double GetValue(int id) const;

 private:
  std::vector<Column> m_columns;
};

// Registers the captions of a column list into the container with ids from the counter (each
// caption's id is written back) and hands the list to the report window with "Compile Data" 30
// when there is one. Nothing for a null container or an empty list.
void RegisterColumns(BlockReportResult* container, CPtrArray* captions, int* counter, HWND report);

// The hits of the last condition selection by 6-character code. The job's workers write it while
// the K-line chart reads it on the user-interface thread: every access takes the lock, and readers
// get copies.
class CSelectionHitMap {
 public:
  // Keeps the first list of a code.
  bool Insert(const CodeInfo& code, std::vector<CalcHit> hits);
  std::vector<CalcHit> Find(LPCSTR codeText) const;
  bool Contains(LPCSTR codeText) const;
  void Clear();
  size_t GetCount() const;

 private:
  mutable std::mutex m_lock;
  std::unordered_map<std::string, std::vector<CalcHit>> m_hits;
};

CSelectionHitMap& GetSelectionHitMap();
