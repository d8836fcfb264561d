#include "chartbase/ColumnStrokes.h"

#include <algorithm>

#include "mfc/DC.h"
#include "mfc/GdiObject.h"

void CColumnStrokes::Add(int x, int top, int bottom, int pen) {
  if (top > bottom) std::swap(top, bottom);
  m_strokes.push_back({x, top, bottom, pen});
}

void CColumnStrokes::AddLine(int x, int from, int to, int pen) {
  if (from == to) return;
  Add(x, from, from < to ? to - 1 : to + 1, pen);
}

// Columns in order, each column's strokes in drawing order: counted by column when the columns
// span a chart's width (bars come left to right, a body's second column a step behind).
void CColumnStrokes::SortByColumn() {
  const auto byX = [](const Stroke& a, const Stroke& b) { return a.x < b.x; };
  if (std::is_sorted(m_strokes.begin(), m_strokes.end(), byX)) return;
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

void CColumnStrokes::Flush(CDC* dc, CPen* const* pens) {
  // Columns in order, each column's strokes kept in drawing order.
  SortByColumn();
  for (size_t first = 0; first < m_strokes.size();) {
    size_t end = first;
    while (end < m_strokes.size() && m_strokes[end].x == m_strokes[first].x) ++end;
    if (end == first + 1) {
      // A column of one stroke shows it whole.
      const Stroke& s = m_strokes[first];
      if ((size_t)s.pen >= m_points.size()) m_points.resize((size_t)s.pen + 1);
      m_points[(size_t)s.pen].push_back({s.x, s.top});
      m_points[(size_t)s.pen].push_back({s.x, s.bottom + 1});
      first = end;
      continue;
    }
    // From the last stroke back: each shows only where no later one lies over it. The covered rows
    // are kept as sorted, separate runs (a column holds a few strokes).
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
    for (const Stroke& s : m_shown) {
      if ((size_t)s.pen >= m_points.size()) m_points.resize((size_t)s.pen + 1);
      m_points[(size_t)s.pen].push_back({s.x, s.top});
      m_points[(size_t)s.pen].push_back({s.x, s.bottom + 1});
    }
    first = end;
  }
  // The visible parts never overlap, so each pen draws all of its parts in one call.
  CPen* old = nullptr;
  for (size_t pen = 0; pen < m_points.size(); ++pen) {
    std::vector<POINT>& points = m_points[pen];
    if (points.empty()) continue;
    CPen* previous = dc->SelectObject(pens[pen]);
    if (!old) old = previous;
    m_counts.assign(points.size() / 2, 2);
    dc->PolyPolyline(points.data(), m_counts.data(), (int)m_counts.size());
    points.clear();
  }
  if (old) dc->SelectObject(old);
  m_strokes.clear();
}
