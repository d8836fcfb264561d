#pragma once
// A DC's scaling mapping (a page view's hundredths of an inch) as tables of whole pixels over a
// figure's columns and rows, each entry mapped once by the DC itself and kept while the mapping
// stays: a chart of thousands of bars had every point of every line mapped at each paint. Lines
// drawn from these pixels with the mapping set aside (PixelScope) are the lines the DC draws from
// the logical points, since the DC maps each point alone and draws between device points.
#include <vector>

#include "chartbase/PointMap.h"
#include "win32/Windows.h"

class CDC;

class CDevicePixels final : public CPointMap {
 public:
  // Ready for columns [x0, x1] and rows [y0, y1] of the DC's scaling mapping; false under
  // MM_TEXT (nothing to map).
  bool Take(CDC* dc, int x0, int x1, int y0, int y1);
  [[gnu::always_inline]] int X(int x) const {
    const unsigned k = (unsigned)x - (unsigned)m_x0;
    return k < m_xs.size() ? m_xs[k] : MapAlone(x, m_y0).x;
  }
  [[gnu::always_inline]] int Y(int y) const {
    const unsigned k = (unsigned)y - (unsigned)m_y0;
    return k < m_ys.size() ? m_ys[k] : MapAlone(m_x0, y).y;
  }
  // Changes whenever the tables are made again.
  unsigned Generation() const { return m_generation; }
  // n columns, or n rows (`none` left as it is), into `out`: a line's points in one pass.
  void Columns(const int* in, int n, int* out) const;
  void Rows(const int* in, int n, int none, int* out) const;
  // Points in place: strokes' ends.
  void Map(POINT* points, size_t count) const override;

 private:
  POINT MapAlone(int x, int y) const;

  struct Key {
    int mode;
    POINT windowOrg, viewportOrg;
    SIZE windowExt, viewportExt;
    int x0, x1, y0, y1;
    bool operator==(const Key& o) const;
  };
  Key m_key{};
  bool m_kept = false;
  unsigned m_generation = 0;
  int m_x0 = 0, m_y0 = 0;
  std::vector<int> m_xs, m_ys;
};

// Device pixels for the scope: the mapping and the origins set aside (the clip stays, kept in
// pixels), put back at the end.
class PixelScope {
 public:
  explicit PixelScope(CDC* dc);
  ~PixelScope();
  PixelScope(const PixelScope&) = delete;
  PixelScope& operator=(const PixelScope&) = delete;

 private:
  CDC* m_dc;
  int m_saved;
};
