#include "chartbase/BarStrokes.h"

#include <algorithm>

#include "chartbase/PointMap.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"

// With a solid copy pen a candle's pixels are rows and columns of its pen around the inside of its
// body: the wick shows above and below the body (through it where the body is too narrow to have
// an inside), the outline's rows and columns, and the inside in the brush. Each goes in as one
// straight line (a row or a column of pixels is the same drawn in any number of pieces).
void CBarStrokes::Candle(BOOL up, int x, int highY, int lowY, const RECT& body) {
  const int slot = up ? 0 : 1;
  const int left = body.left, right = body.right, top = body.top, bottom = body.bottom;
  const WickRows wick(highY, lowY);
  const int wickTop = wick.top, wickBottom = wick.bottom;
  auto column = [&](int at, int from, int to) {  // rows from..to, both drawn
    if (from <= to) Line(slot, POINT{at, from}, POINT{at, to + 1});
  };
  auto row = [&](int at) { Line(slot, POINT{left, at}, POINT{right + 1, at}); };
  if (right - left == 1) {
    // No inside: the wick and the body's first column are one run where they meet.
    if (wick.Meets(top, bottom))
      column(x, std::min(wickTop, top), std::max(wickBottom, bottom));
    else
      column(x, wickTop, wickBottom), column(x, top, bottom);
    column(right, top, bottom);
  } else {
    column(x, wickTop, std::min(wickBottom, top - 1));
    column(x, std::max(wickTop, bottom + 1), wickBottom);
    row(top);
    if (bottom != top) row(bottom);
    column(left, top + 1, bottom - 1);
    column(right, top + 1, bottom - 1);
    const RECT inside{left + 1, top + 1, right, bottom};
    if (inside.right > inside.left && inside.bottom > inside.top) Fill(slot, inside);
  }
  // Where the painter's wick leaves the current position.
  m_current = POINT{x, lowY};
  m_moved = true;
}

bool CBarStrokes::IsEmpty() const {
  for (const Paths& paths : m_paths)
    if (!paths.counts.empty()) return false;
  return m_fills.empty();
}

void CBarStrokes::Flush(CDC* dc, CPen* const* pens, CBrush* const* brushes, const CPointMap* toPixels,
                        CPen* const* fillPens) {
  CPen* old = nullptr;
  auto draw = [&](CPen* pen, Paths& paths) {
    CPen* previous = dc->SelectObject(pen);
    if (!old) old = previous;
    dc->PolyPolyline(paths.points.data(), paths.counts.data(), (int)paths.counts.size());
    paths.points.clear();
    paths.counts.clear();
  };
  for (int pen = 0; pen < kSlots; ++pen) {
    Paths& paths = m_paths[pen];
    if (paths.counts.empty()) continue;
    if (toPixels) toPixels->Map(paths.points.data(), paths.points.size());
    draw(pens[pen], paths);
  }
  if (toPixels) {
    // The fills' corners as the DC maps a rectangle's: each alone, the rectangle then put in order.
    for (Filled& f : m_fills) {
      POINT corners[2] = {{f.r.left, f.r.top}, {f.r.right, f.r.bottom}};
      toPixels->Map(corners, 2);
      f.r = RECT{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                 std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
    }
  }
  for (int slot = 0; toPixels && fillPens && slot < kSlots; ++slot) {
    if (!fillPens[slot] || !brushes[slot]) continue;
    // A pixel column of the fill a line from its top row down, the bottom row left out as a fill
    // leaves it; the slot's fills taken out of those drawn one by one.
    size_t kept = 0;
    for (const Filled& f : m_fills) {
      if (f.brush != slot) {
        m_fills[kept++] = f;
        continue;
      }
      if (f.r.top >= f.r.bottom) continue;
      for (LONG x = f.r.left; x < f.r.right; ++x) {
        m_columns.points.push_back(POINT{x, f.r.top});
        m_columns.points.push_back(POINT{x, f.r.bottom});
        m_columns.counts.push_back(2);
      }
    }
    m_fills.resize(kept);
    if (!m_columns.counts.empty()) draw(fillPens[slot], m_columns);
  }
  for (const Filled& f : m_fills)
    if (CBrush* brush = brushes[f.brush]) dc->FillRect(&f.r, brush);
  m_fills.clear();
  if (old) dc->SelectObject(old);
  if (m_moved && !toPixels) dc->MoveTo(m_current.x, m_current.y);
  m_moved = false;
}
