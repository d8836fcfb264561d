#include "chartbase/BarStrokes.h"

#include "mfc/DC.h"
#include "mfc/GdiObject.h"

void CBarStrokes::Outline(int layer, int pen, int left, int top, int right, int bottom) {
  Paths& paths = m_paths[layer][pen];
  const POINT path[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  paths.points.insert(paths.points.end(), path, path + 5);
  paths.counts.push_back(5);
}

void CBarStrokes::Candle(BOOL up, int x, int highY, int lowY, const RECT& body) {
  const int slot = up ? 0 : 1;
  Line(0, slot, POINT{x, highY}, POINT{x, lowY});
  const RECT inside{body.left + 1, body.top + 1, body.right, body.bottom};
  if (inside.right > inside.left && inside.bottom > inside.top) Fill(1, slot, inside);
  Outline(2, slot, body.left, body.top, body.right, body.bottom);
}

bool CBarStrokes::IsEmpty() const {
  for (int layer = 0; layer < kLayers; ++layer) {
    if (!m_fills[layer].empty()) return false;
    for (const Paths& paths : m_paths[layer])
      if (!paths.counts.empty()) return false;
  }
  return true;
}

void CBarStrokes::Flush(CDC* dc, CPen* const* pens, CBrush* const* brushes) {
  CPen* old = nullptr;
  for (int layer = 0; layer < kLayers; ++layer) {
    for (int pen = 0; pen < kSlots; ++pen) {
      Paths& paths = m_paths[layer][pen];
      if (paths.counts.empty()) continue;
      CPen* previous = dc->SelectObject(pens[pen]);
      if (!old) old = previous;
      dc->PolyPolyline(paths.points.data(), paths.counts.data(), (int)paths.counts.size());
      paths.points.clear();
      paths.counts.clear();
    }
    for (const Filled& f : m_fills[layer])
      if (CBrush* brush = brushes[f.brush]) dc->FillRect(&f.r, brush);
    m_fills[layer].clear();
  }
  if (old) dc->SelectObject(old);
  if (m_moved) dc->MoveTo(m_current.x, m_current.y);
  m_moved = false;
}
