#include "chartbase/ColumnStrokes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "chartbase/PointMap.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"

// Columns in order, each column's strokes in drawing order: counted by column when the columns
// span a chart's width (bars come left to right, a body's second column a step behind).
void CColumnStrokes::SortByColumn(bool inOrder) {
  const auto byX = [](const Stroke& a, const Stroke& b) { return a.x < b.x; };
  if (inOrder) return;
  int low = m_strokes[0].x, high = low;
  for (const Stroke& s : m_strokes) low = std::min(low, s.x), high = std::max(high, s.x);
  if ((long long)high - low > 4 * (long long)m_strokes.size() + 4096) {
    std::stable_sort(m_strokes.begin(), m_strokes.end(), byX);
    return;
  }
  m_starts.assign((size_t)(high - low) + 2, 0);
  for (const Stroke& s : m_strokes) ++m_starts[(size_t)(s.x - low) + 1];
  for (size_t i = 1; i < m_starts.size(); ++i) m_starts[i] += m_starts[i - 1];
  m_sorted.resize(m_strokes.size());
  for (const Stroke& s : m_strokes) m_sorted[m_starts[(size_t)(s.x - low)]++] = s;
  m_strokes.swap(m_sorted);
}

// Each row of the column's rows [low, high] takes the pen of the last stroke over it (a byte a row,
// 0 where none lies); the rows of one pen in a row make one part.
void CColumnStrokes::ShowByOwner(size_t first, size_t end, int low, int high) {
  const size_t rows = (size_t)(high - low) + 1;
  m_owner.assign(rows, 0);
  for (size_t k = first; k < end; ++k) {
    const Stroke& s = m_strokes[k];
    std::memset(m_owner.data() + (s.top - low), s.pen + 1, (size_t)(s.bottom - s.top) + 1);
  }
  const int x = m_strokes[first].x;
  for (size_t at = 0; at < rows;) {
    const uint8_t owner = m_owner[at];
    // The run's end, eight rows at a compare while they all match.
    const uint64_t eight = 0x0101010101010101ull * owner;
    size_t to = at + 1;
    for (uint64_t word; to + 8 <= rows; to += 8) {
      std::memcpy(&word, m_owner.data() + to, 8);
      if (word != eight) break;
    }
    while (to < rows && m_owner[to] == owner) ++to;
    if (owner) Show(owner - 1, x, low + (int)at, low + (int)to - 1);
    at = to;
  }
}

// The column whose last stroke is end - 1, from that stroke back while the rows covered stay one
// run: each stroke that reaches the run shows its rows above and below it, and a part of the pen of
// the part next to it joins that part. A column with a stroke apart from the run is shown by the
// rows' owners or, too tall for those, by runs. Returns the column's first stroke.
[[gnu::always_inline]] inline size_t CColumnStrokes::ShowColumnEndingAt(size_t end) {
  const Stroke* const strokes = m_strokes.data();
  Stroke* const shown = m_run;
  // The last stroke shows whole; `above` and `below` are the parts reaching out furthest.
  const Stroke last = strokes[end - 1];
  const int x = last.x;
  int top = last.top, bottom = last.bottom;
  shown[0] = last;
  size_t count = 1, above = 0, below = 0, k = end - 1;
  for (; k > 0 && strokes[k - 1].x == x; --k) {
    const Stroke& s = strokes[k - 1];
    if (s.bottom + 1 < top || s.top > bottom + 1 || count + 2 > kRunParts) return ShowApart(k, end);
    if (s.top < top) {
      if (shown[above].pen == s.pen) shown[above].top = s.top;
      else shown[above = count++] = Stroke{x, s.top, top - 1, s.pen};
      top = s.top;
    }
    if (s.bottom > bottom) {
      if (shown[below].pen == s.pen) shown[below].bottom = s.bottom;
      else shown[below = count++] = Stroke{x, bottom + 1, s.bottom, s.pen};
      bottom = s.bottom;
    }
  }
  for (size_t n = 0; n < count; ++n) Show(shown[n].pen, x, shown[n].top, shown[n].bottom);
  return k;
}

// The column of the strokes before `from` down to `end` whose strokes do not keep to one run.
size_t CColumnStrokes::ShowApart(size_t from, size_t end) {
  const Stroke* const strokes = m_strokes.data();
  const int x = strokes[end - 1].x;
  size_t first = from;
  while (first > 0 && strokes[first - 1].x == x) --first;
  int low = strokes[first].top, high = strokes[first].bottom, columnPen = 0;
  for (size_t k = first; k < end; ++k)
    low = std::min(low, strokes[k].top), high = std::max(high, strokes[k].bottom),
    columnPen = std::max(columnPen, strokes[k].pen);
  if ((long long)high - low < kOwnerRows && columnPen < 255) {
    ShowByOwner(first, end, low, high);
  } else {
    ShowByRuns(first, end);
    for (const Stroke& s : m_shown) Show(s.pen, s.x, s.top, s.bottom);
  }
  return first;
}

// From the last stroke back: each shows only where no later one lies over it. The covered rows
// are kept as sorted, separate runs (for a column of strokes too tall for the row bytes).
void CColumnStrokes::ShowByRuns(size_t first, size_t end) {
  m_shown.clear();
  std::vector<Stroke>& covered = m_covered;
  covered.clear();
  for (size_t k = end; k-- > first;) {
    const Stroke& s = m_strokes[k];
    int at = s.top;
    for (const Stroke& c : covered) {
      if (c.bottom < at) continue;
      if (c.top > s.bottom) break;
      if (c.top > at) m_shown.push_back({s.x, at, c.top - 1, s.pen});
      at = std::max(at, c.bottom + 1);
      if (at > s.bottom) break;
    }
    if (at <= s.bottom) m_shown.push_back({s.x, at, s.bottom, s.pen});
    // The stroke joins the covered runs, touching runs merged.
    auto place = std::lower_bound(covered.begin(), covered.end(), s.top,
                                  [](const Stroke& c, int top) { return c.bottom + 1 < top; });
    int top = s.top, bottom = s.bottom;
    auto last = place;
    while (last != covered.end() && last->top <= bottom + 1) {
      top = std::min(top, last->top), bottom = std::max(bottom, last->bottom);
      ++last;
    }
    place = covered.erase(place, last);
    covered.insert(place, Stroke{s.x, top, bottom, 0});
  }
}

void CColumnStrokes::Flush(CDC* dc, CPen* const* pens, const CPointMap* toPixels) {
  // Whether the columns come in order, and the pens used, in one pass; then columns in order, each
  // column's strokes kept in drawing order.
  const size_t count = m_strokes.size();
  const Stroke* const strokes = m_strokes.data();
  int inOrder = 1, highestPen = count ? strokes[0].pen : 0;
  for (size_t k = 1; k < count; ++k) {
    inOrder &= strokes[k - 1].x <= strokes[k].x;
    highestPen = std::max(highestPen, strokes[k].pen);
  }
  SortByColumn(inOrder != 0);
  const size_t penCount = (size_t)highestPen + 1;
  if (m_points.size() < penCount) m_points.resize(penCount);
  // A column of n strokes shows at most 2n - 1 parts, two points each: room for all of them in
  // every pen, made once so a part costs its stores only.
  m_out.resize(penCount);
  for (size_t pen = 0; pen < penCount; ++pen) {
    if (m_points[pen].size() < 4 * count) m_points[pen].resize(4 * count);
    m_out[pen] = m_points[pen].data();
  }
  // Columns from the last back: a column's strokes come from its last one, as they are settled.
  for (size_t end = count; end > 0;) end = ShowColumnEndingAt(end);
  DrawParts(dc, pens, toPixels);
  m_strokes.clear();
}

void CColumnStrokes::DrawParts(CDC* dc, CPen* const* pens, const CPointMap* toPixels) {
  // The visible parts never overlap, so each pen draws all of its parts in one call.
  CPen* old = nullptr;
  for (size_t pen = 0; pen < m_out.size(); ++pen) {
    const size_t parts = (size_t)(m_out[pen] - m_points[pen].data()) / 2;
    if (parts == 0) continue;
    CPen* previous = dc->SelectObject(pens[pen]);
    if (!old) old = previous;
    if (m_counts.size() < parts) m_counts.resize(parts, 2);
    if (toPixels) toPixels->Map(m_points[pen].data(), 2 * parts);
    dc->PolyPolyline(m_points[pen].data(), m_counts.data(), (int)parts);
  }
  if (old) dc->SelectObject(old);
}
