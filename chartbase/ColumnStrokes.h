#pragma once
// Upright one-pixel strokes of many bars, drawn a pixel column at a time. Where bars are narrower
// than a pixel (thousands of them across a chart) several fall on one column; each column's
// strokes are drawn as the parts that the later ones leave showing, so a column costs one or two
// lines instead of one a bar, and its pixels are those of drawing every stroke in turn.
#include <cstddef>
#include <utility>
#include <vector>

#include "win32/Windows.h"

class CDC;
class CPen;
class CPointMap;

class CColumnStrokes {
 public:
  // Rows [top, bottom] (both drawn, either order) of column x with pen slot `pen`, in drawing order.
  // (Inline: a dense chart adds thousands a paint.)
  void Add(int x, int top, int bottom, int pen) {
    if (top > bottom) std::swap(top, bottom);
    m_strokes.push_back({x, top, bottom, pen});
  }
  // The line a pen draws from (x, from) to (x, to), end point left out, as a stroke.
  void AddLine(int x, int from, int to, int pen) {
    if (from != to) Add(x, from, from < to ? to - 1 : to + 1, pen);
  }
  // Draws every column with pens[slot] (a copy pen of one pixel), leaves the DC's pen as it found
  // it, and forgets the strokes. With `toPixels` the parts' ends go to the DC mapped by it (the
  // caller has set the DC's mapping aside).
  void Flush(CDC* dc, CPen* const* pens, const CPointMap* toPixels = nullptr);
  // The parts of the last Flush again (their strokes have not changed), ends as that Flush left them.
  void DrawAgain(CDC* dc, CPen* const* pens) { DrawParts(dc, pens, nullptr); }
  bool IsEmpty() const { return m_strokes.empty(); }
  // Room for `more` strokes beyond those added.
  void Reserve(size_t more) { m_strokes.reserve(m_strokes.size() + more); }

 private:
  struct Stroke {
    int x, top, bottom, pen;
  };
  // Every pen's visible parts, in one call a pen.
  void DrawParts(CDC* dc, CPen* const* pens, const CPointMap* toPixels);
  // In columns' order if they are not yet (`inOrder` false).
  void SortByColumn(bool inOrder);
  // A visible part of pen `pen`: rows [top, bottom] of column x, as a line's two points, in the
  // room Flush made.
  void Show(int pen, int x, int top, int bottom) {
    POINT* at = m_out[(size_t)pen];
    at[0] = POINT{x, top};
    at[1] = POINT{x, bottom + 1};
    m_out[(size_t)pen] = at + 2;
  }
  // The visible parts of the column of strokes [first, end), into m_points by pen.
  void ShowByOwner(size_t first, size_t end, int low, int high);
  // The same for the column whose last stroke is end - 1, settled stroke by stroke from there back
  // where they keep to one run of rows (sticks from one base line, a candle's wick and body);
  // returns the column's first stroke.
  size_t ShowColumnEndingAt(size_t end);
  // The same for a column of strokes apart, where strokes [from, end) are its last ones.
  size_t ShowApart(size_t from, size_t end);
  // The same into m_shown, for any column.
  void ShowByRuns(size_t first, size_t end);
  static constexpr long long kOwnerRows = 4096;
  static constexpr size_t kRunParts = 32;

  std::vector<Stroke> m_strokes;
  std::vector<Stroke> m_sorted;   // the sort's second buffer
  std::vector<size_t> m_starts;   // where each column's strokes go
  Stroke m_run[kRunParts];        // one column's parts around its covered run
  std::vector<Stroke> m_shown;    // one column's visible parts
  std::vector<Stroke> m_covered;  // and its rows already covered, as sorted runs
  std::vector<unsigned char> m_owner;  // or each row's pen + 1, 0 where no stroke lies
  std::vector<std::vector<POINT>> m_points;  // every visible part, by pen
  std::vector<POINT*> m_out;                 // and where each pen's next part goes in them
  std::vector<DWORD> m_counts;
};
