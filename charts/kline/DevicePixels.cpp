/*
 * Turns logical chart coordinates into device pixels through two lookup tables, one per axis. Take
 * must succeed first: it has the DC map the requested range and remembers the mapping as a key.
 * Lookups then need no DC, and a coordinate outside the tables is computed from that key.
 * PixelScope switches the DC to plain pixels while such points are drawn, so Take has to run
 * before a scope opens.
 */
#include "charts/kline/DevicePixels.h"

#include <algorithm>
#include <cmath>

#include "mfc/DC.h"

bool CDevicePixels::Key::operator==(const Key& o) const {
  return mode == o.mode && windowOrg.x == o.windowOrg.x && windowOrg.y == o.windowOrg.y &&
         viewportOrg.x == o.viewportOrg.x && viewportOrg.y == o.viewportOrg.y && windowExt.cx == o.windowExt.cx &&
         windowExt.cy == o.windowExt.cy && viewportExt.cx == o.viewportExt.cx && viewportExt.cy == o.viewportExt.cy &&
         x0 == o.x0 && x1 == o.x1 && y0 == o.y0 && y1 == o.y1;
}

bool CDevicePixels::Take(CDC* dc, int x0, int x1, int y0, int y1) {
  const int mode = dc->GetMapMode();
  // A false return leaves the earlier tables and key as they were.
  if (mode == MM_TEXT || x1 < x0 || y1 < y0) return false;
  // Tables of a sane size only: a wild range maps point by point.
  constexpr int kMost = 1 << 16;
  x1 = (int)std::min<long long>(x1, (long long)x0 + kMost), y1 = (int)std::min<long long>(y1, (long long)y0 + kMost);
  const Key key{mode, dc->GetWindowOrg(), dc->GetViewportOrg(), dc->GetWindowExt(), dc->GetViewportExt(), x0, x1, y0, y1};
  if (m_kept && key == m_key) return true;
  m_key = key, m_kept = true, m_x0 = x0, m_y0 = y0, ++m_generation;
  const int nx = x1 - x0 + 1, ny = y1 - y0 + 1;
  std::vector<POINT> points((size_t)std::max(nx, ny));
  // The points run diagonally, so one LPtoDP call serves both axes: 300 columns and 900 rows take
  // 900 points, and the columns read the first 300.
  for (size_t k = 0; k < points.size(); ++k) points[k] = POINT{x0 + (LONG)k, y0 + (LONG)k};
  dc->LPtoDP(points.data(), (int)points.size());
  m_xs.resize((size_t)nx), m_ys.resize((size_t)ny);
  for (int k = 0; k < nx; ++k) m_xs[(size_t)k] = points[(size_t)k].x;
  for (int k = 0; k < ny; ++k) m_ys[(size_t)k] = points[(size_t)k].y;
  return true;
}

void CDevicePixels::Columns(const int* in, int n, int* out) const {
  const int* const table = m_xs.data();
  const unsigned size = (unsigned)m_xs.size();
  for (int i = 0; i < n; ++i) {
    // A coordinate left of the table wraps to a huge unsigned number, so one comparison checks
    // both ends: 9 with m_x0 at 10 gives 4294967295.
    const unsigned k = (unsigned)in[i] - (unsigned)m_x0;
    out[i] = k < size ? table[k] : MapAlone(in[i], m_y0).x;
  }
}

void CDevicePixels::Rows(const int* in, int n, int none, int* out) const {
  const int* const table = m_ys.data();
  const unsigned size = (unsigned)m_ys.size();
  for (int i = 0; i < n; ++i) {
    const unsigned k = (unsigned)in[i] - (unsigned)m_y0;  // wraps for the marker
    // The table is tried first, so the marker must lie outside its rows.
    out[i] = k < size ? table[k] : in[i] == none ? none : MapAlone(m_x0, in[i]).y;
  }
}

void CDevicePixels::Map(POINT* points, size_t count) const {
  for (size_t i = 0; i < count; ++i) points[i] = POINT{X(points[i].x), Y(points[i].y)};
}

// A point off the tables, by the kept mapping (the DC may have its mapping set aside by now):
// rounded to the nearest pixel, kept within the device's reach, as the DC maps it.
POINT CDevicePixels::MapAlone(int x, int y) const {
  constexpr double kReach = 1 << 29;
  auto axis = [&](double v, double from, double to, double num, double den) {
    // Halves round upwards: 10 units at 96 pixels per 100 give 9.6, hence 10. A zero extent leaves
    // the offset unscaled.
    const double scaled = den == 0 ? v - from : std::clamp(std::floor((v - from) * num / den + 0.5), -kReach, kReach);
    return (LONG)std::clamp(scaled + to, -kReach, kReach);
  };
  const Key& k = m_key;
  return POINT{axis(x, k.windowOrg.x, k.viewportOrg.x, k.viewportExt.cx, k.windowExt.cx),
               axis(y, k.windowOrg.y, k.viewportOrg.y, k.viewportExt.cy, k.windowExt.cy)};
}

PixelScope::PixelScope(CDC* dc) : m_dc(dc), m_saved(dc->SaveDC()) {
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
}

// Restoring by saved level also drops any levels pushed since.
PixelScope::~PixelScope() { m_dc->RestoreDC(m_saved); }
