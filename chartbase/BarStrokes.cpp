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
  for (const Paths& paths : m_columns)
    if (!paths.counts.empty()) return false;
  return m_fills.empty();
}

void CBarStrokes::Prepare(const CPointMap* toPixels, CBrush* const* brushes, CPen* const* fillPens) {
  if (!toPixels) return;
  for (Paths& paths : m_paths)
    if (!paths.points.empty()) toPixels->Map(paths.points.data(), paths.points.size());
  // The fills' corners as the DC maps a rectangle's: each alone, the rectangle then put in order.
  for (Filled& f : m_fills) {
    POINT corners[2] = {{f.r.left, f.r.top}, {f.r.right, f.r.bottom}};
    toPixels->Map(corners, 2);
    f.r = RECT{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
               std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
  }
  for (int slot = 0; fillPens && slot < kSlots; ++slot) {
    if (!fillPens[slot] || !brushes[slot]) continue;
    // A pixel column of the fill a line from its top row down, the bottom row left out as a fill
    // leaves it; the slot's fills taken out of those drawn one by one.
    Paths& columns = m_columns[slot];
    size_t kept = 0;
    for (const Filled& f : m_fills) {
      if (f.brush != slot) {
        m_fills[kept++] = f;
        continue;
      }
      if (f.r.top >= f.r.bottom) continue;
      for (LONG x = f.r.left; x < f.r.right; ++x) {
        columns.points.push_back(POINT{x, f.r.top});
        columns.points.push_back(POINT{x, f.r.bottom});
        columns.counts.push_back(2);
      }
    }
    m_fills.resize(kept);
  }
}

void CBarStrokes::Draw(CDC* dc, CPen* const* pens, CBrush* const* brushes, CPen* const* fillPens) {
  CPen* old = nullptr;
  auto draw = [&](CPen* pen, const Paths& paths) {
    if (paths.counts.empty()) return;
    CPen* previous = dc->SelectObject(pen);
    if (!old) old = previous;
    dc->PolyPolyline(paths.points.data(), paths.counts.data(), (int)paths.counts.size());
  };
  for (int pen = 0; pen < kSlots; ++pen) draw(pens[pen], m_paths[pen]);
  for (int slot = 0; fillPens && slot < kSlots; ++slot)
    if (fillPens[slot]) draw(fillPens[slot], m_columns[slot]);
  for (const Filled& f : m_fills)
    if (CBrush* brush = brushes[f.brush]) dc->FillRect(&f.r, brush);
  if (old) dc->SelectObject(old);
}

void CBarStrokes::Clear() {
  for (Paths& paths : m_paths) paths.points.clear(), paths.counts.clear();
  for (Paths& paths : m_columns) paths.points.clear(), paths.counts.clear();
  m_fills.clear();
  m_moved = false;
}

void CBarStrokes::FlushKept(CDC* dc, CPen* const* pens, CBrush* const* brushes, const CPointMap* toPixels,
                            CPen* const* fillPens) {
  Prepare(toPixels, brushes, fillPens);
  Draw(dc, pens, brushes, fillPens);
}

void CBarStrokes::Flush(CDC* dc, CPen* const* pens, CBrush* const* brushes, const CPointMap* toPixels,
                        CPen* const* fillPens) {
  Prepare(toPixels, brushes, fillPens);
  Draw(dc, pens, brushes, fillPens);
  const bool moved = m_moved;
  Clear();
  if (moved && !toPixels) dc->MoveTo(m_current.x, m_current.y);
}
