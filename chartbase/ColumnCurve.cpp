#include "chartbase/ColumnCurve.h"

#include "mfc/DC.h"

void CColumnCurve::DrawLines(CDC* dc, size_t count) {
  if (count == 0) return;
  // The lines never depend on each other's order (one colour, stored): one call draws them all.
  if (m_counts.size() < count) m_counts.assign(count, 2);
  dc->PolyPolyline(m_lines.data(), m_counts.data(), (int)count);
}
