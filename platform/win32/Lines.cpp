#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "win32/Coordinates.h"
#include "win32/PenPixels.h"
#include "win32/Recording.h"
#include "win32/Stroke.h"

namespace platform::gdi {
namespace {

// A pen's dash pattern in place: a pen is set up for every line drawn, thousands a chart's paint,
// and a pattern on the heap cost an allocation each time. At most 16 user runs, made even.
class DashRuns {
public:
  DashRuns() = default;
  DashRuns(std::initializer_list<int> runs) {
    for (int r : runs) push_back(r);
  }
  bool empty() const { return m_count == 0; }
  size_t size() const { return m_count; }
  int operator[](size_t i) const { return m_runs[i]; }
  int back() const { return m_runs[m_count - 1]; }
  const int* begin() const { return m_runs; }
  const int* end() const { return m_runs + m_count; }
  void push_back(int run) {
    if (m_count < kMost) m_runs[m_count++] = run;
  }

private:
  static constexpr size_t kMost = 18;
  int m_runs[kMost] = {};
  size_t m_count = 0;
};

struct Dashes {
  DashRuns runs;  // on, off, on, off ... in pixels; empty = solid
  size_t index = 0;
  int left = 0;
  bool On() const { return runs.empty() || index % 2 == 0; }
  void Skip(long long n) {
    if (runs.empty() || n <= 0) return;
    long long cycle = 0;
    for (int r : runs) cycle += r;
    n %= cycle;
    while (n-- > 0) Step();
  }
  void Step() {
    if (runs.empty()) return;
    if (--left <= 0) {
      index = (index + 1) % runs.size();
      left = runs[index];
    }
  }
};

Dashes DashesOf(const Pen* pen) {
  Dashes d;
  switch (pen->Kind()) {
    case PS_DASH: d.runs = {18, 6}; break;
    case PS_DOT: d.runs = {3, 3}; break;
    case PS_DASHDOT: d.runs = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: d.runs = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: d.runs = {1, 1}; break;
    case PS_USERSTYLE:
      for (DWORD v : pen->user) d.runs.push_back(std::max<int>(1, (int)v));
      if (d.runs.size() % 2) d.runs.push_back(d.runs.back());
      break;
    default: break;
  }
  if (!d.runs.empty()) d.left = d.runs[0];
  return d;
}

// Bresenham from a to b, b itself left out, as GDI leaves the last pixel to the next segment.
template <class F>
void Walk(POINT a, POINT b, F&& plot) {
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  int x = a.x, y = a.y;
  while (x != b.x || y != b.y) {
    plot(x, y);
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

// Longer segments are cut to the window before the walk (their cut points are rounded).
constexpr long long kWalkWhole = 1 << 15;

// A segment reaching far outside the window is cut to it first, so a wild coordinate costs no
// time; pixels inside keep their places to within the rounding of the cut points.
bool CutToWindow(POINT& a, POINT& b, const RECT& win, long long& skipped) {
  skipped = 0;
  auto inside = [&](POINT p) { return p.x >= win.left && p.x < win.right && p.y >= win.top && p.y < win.bottom; };
  if (inside(a) && inside(b)) return true;
  double t0 = 0, t1 = 1, dx = (double)b.x - a.x, dy = (double)b.y - a.y;
  auto clip = [&](double p, double q) {
    if (p == 0) return q >= 0;
    double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!clip(-dx, a.x - (double)win.left) || !clip(dx, (double)win.right - a.x) || !clip(-dy, a.y - (double)win.top) ||
      !clip(dy, (double)win.bottom - a.y))
    return false;
  double len = std::max(std::fabs(dx), std::fabs(dy));
  POINT na{(LONG)std::lround(a.x + t0 * dx), (LONG)std::lround(a.y + t0 * dy)};
  POINT nb = t1 < 1 ? POINT{(LONG)std::lround(a.x + t1 * dx), (LONG)std::lround(a.y + t1 * dy)} : b;
  skipped = (long long)std::llround(t0 * len);
  a = na, b = nb;
  return true;
}

void WideStroke(const Canvas& cv, const std::vector<POINT>& pts, bool closed, int width, uint32_t color,
                int rop2) {
  // One mask for the whole path so joins are painted once: XOR twice still restores.
  double r = width / 2.0;
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const POINT& p : pts) {
    box.left = std::min<LONG>(box.left, p.x - (LONG)std::ceil(r) - 1);
    box.top = std::min<LONG>(box.top, p.y - (LONG)std::ceil(r) - 1);
    box.right = std::max<LONG>(box.right, p.x + (LONG)std::ceil(r) + 2);
    box.bottom = std::max<LONG>(box.bottom, p.y + (LONG)std::ceil(r) + 2);
  }
  RECT c = cv.ClipBounds();
  Mask m;
  m.Reset({std::max(box.left, c.left - 1), std::max(box.top, c.top - 1), std::min(box.right, c.right + 1),
           std::min(box.bottom, c.bottom + 1)});
  size_t n = pts.size();
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    POINT a = pts[i], b = pts[(i + 1) % n];
    double vx = b.x - a.x, vy = b.y - a.y, len2 = vx * vx + vy * vy;
    LONG x0 = std::max(std::min(a.x, b.x) - (LONG)r - 1, m.box.left), x1 = std::min(std::max(a.x, b.x) + (LONG)r + 1, m.box.right);
    LONG y0 = std::max(std::min(a.y, b.y) - (LONG)r - 1, m.box.top), y1 = std::min(std::max(a.y, b.y) + (LONG)r + 1, m.box.bottom);
    for (LONG y = y0; y <= y1; ++y)
      for (LONG x = x0; x <= x1; ++x) {
        double t = len2 > 0 ? std::clamp(((x - a.x) * vx + (y - a.y) * vy) / len2, 0.0, 1.0) : 0.0;
        double ex = x - (a.x + t * vx), ey = y - (a.y + t * vy);
        if (ex * ex + ey * ey <= r * r - 1e-9 + (width % 2 ? 0.25 : 0)) m.Set(x, y);
      }
  }
  cv.PlotMask(m, color, rop2);
}

// `count` pixels down a column set to one value (volume sticks and candle wicks are most of a
// dense chart's pixels). Runs of a chart's columns differ in length run by run, so a loop's last
// rows would cost a mispredicted branch a run: the rows are stored four at a time and the last
// four again where they overlap, and a run of fewer than four as its first, middle and last row.
[[gnu::always_inline]] inline void StoreColumn(uint32_t* p, ptrdiff_t stride, int count, uint32_t color) {
  if (count < 4) {
    if (count <= 0) return;
    p[0] = color;
    p[(count >> 1) * stride] = color;
    p[(count - 1) * stride] = color;
    return;
  }
  uint32_t* const last = p + (ptrdiff_t)(count - 4) * stride;
  p[0] = color;
  p[stride] = color;
  p[2 * stride] = color;
  p[3 * stride] = color;
  if (count > 8) {
    p += 4 * stride;
    for (int k = (count - 5) >> 2; k > 0; --k, p += 4 * stride) {
      p[0] = color;
      p[stride] = color;
      p[2 * stride] = color;
      p[3 * stride] = color;
    }
  }
  last[0] = color;
  last[stride] = color;
  last[2 * stride] = color;
  last[3 * stride] = color;
}

// A solid one-pixel line along a row or a column, its end point left out as Walk leaves it: a
// row is filled span by span, a column steps down the clip without a Bresenham walk.
void StraightRun(const Canvas& cv, POINT a, POINT b, uint32_t color, int rop) {
  if (a.y == b.y) {
    if (a.x == b.x) return;
    const int from = a.x < b.x ? a.x : b.x + 1, to = a.x < b.x ? b.x : a.x + 1;
    if (rop == R2_COPYPEN) return cv.FillSolid(RECT{from, a.y, to, a.y + 1}, color);
    cv.Spans(a.y, from, to, [&](int l, int r) {
      uint32_t* p = cv.Pixel(l, a.y);
      for (int x = l; x < r; ++x, ++p) *p = cv.Fit(Rop2(rop, color, *p & 0xFFFFFF));
    });
    return;
  }
  // A column: the clip's rectangles that hold it, stepped down a row at a time; a copy pen only
  // stores (candle wicks and volume sticks are most of a chart's lines).
  const int from = a.y < b.y ? a.y : b.y + 1, to = a.y < b.y ? b.y : a.y + 1;
  const auto end = cv.Clip().Rects().end();
  for (auto k = cv.FirstBelow(from); k != end && k->top < to; ++k) {
    const RECT& r = *k;
    if (a.x < r.left || a.x >= r.right) continue;
    const int y0 = std::max<int>(from, r.top), y1 = std::min<int>(to, r.bottom);
    if (y0 >= y1) continue;
    // One pointer stepped a row at a time.
    const ptrdiff_t stride = cv.View().stride;
    uint32_t* p = cv.Pixel(a.x, y0);
    if (rop == R2_COPYPEN) {
      StoreColumn(p, stride, y1 - y0, cv.Fit(color & 0xFFFFFF));
    } else {
      for (int y = y0; y < y1; ++y, p += stride) *p = cv.Fit(Rop2(rop, color, *p & 0xFFFFFF));
    }
  }
}

}  // namespace

bool PenIsNull(DC* dc) {
  Pen* p = dc->SelectedPen();
  return !p || p->Kind() == PS_NULL;
}

int PenWidth(DC* dc) {
  Pen* p = dc->SelectedPen();
  if (!p || p->Kind() == PS_NULL) return 0;
  if (p->width <= 1 || (p->extended && (p->style & PS_TYPE_MASK) == PS_COSMETIC)) return 1;
  return std::max(1, LengthX(dc->st, p->width));
}

namespace {

// A styled row or column of a copy pen inside clip rectangle k, dash by dash: the pixels Walk
// visits with the same steps of the dashes, each dash stored at once and the cycles of the pattern
// outside the clip passed over (a dotted grid line across a wide chart is hundreds of dashes); gaps
// in `gap` when they are painted. Leaves `d` where the walk leaves it.
void DashedStraightRun(const Canvas& cv, const RECT& k, Dashes& d, POINT a, POINT b, uint32_t color,
                       std::optional<uint32_t> gap) {
  const bool across = a.y == b.y;
  const int from = across ? a.x : a.y, to = across ? b.x : b.y, line = across ? a.y : a.x;
  const int step = from < to ? 1 : -1;
  const long long length = std::abs((long long)to - from);
  // Where the walk stands in the pattern's cycle at the start point.
  long long cycle = 0, phase = 0;
  for (size_t i = 0; i < d.runs.size(); ++i) {
    if (i < d.index) phase += d.runs[i];
    cycle += d.runs[i];
  }
  phase += d.runs[d.index] - d.left;
  const int lineLow = across ? k.top : k.left, lineHigh = across ? k.bottom : k.right;
  if (line >= lineLow && line < lineHigh) {
    // The steps [first, last) whose pixels lie inside the clip.
    const int low = across ? k.left : k.top, high = across ? k.right : k.bottom;
    const long long first = std::max<long long>(0, step > 0 ? (long long)low - from : (long long)from - (high - 1));
    const long long last = std::min<long long>(length, step > 0 ? (long long)high - from : (long long)from - low + 1);
    const ptrdiff_t stride = (across ? 1 : cv.View().stride) * step;
    // The runs a cycle paints (its dashes, and its gaps when painted): where each starts in the cycle.
    struct Piece {
      int offset, length;
      uint32_t value;
    } pieces[16];
    size_t count = 0;
    for (size_t i = 0, offset = 0; i < d.runs.size() && count < 16; offset += d.runs[i], ++i)
      if (i % 2 == 0 || gap) pieces[count++] = Piece{(int)offset, d.runs[i], i % 2 ? *gap : color};
    auto store = [&](long long at, long long n, uint32_t value) {
      const int pos = from + step * (int)at;
      uint32_t* p = across ? cv.Pixel(pos, line) : cv.Pixel(line, pos);
      for (; n > 0; --n, p += stride) *p = value;
    };
    // The cycles cut by either end of the steps piece by piece, those between them whole.
    for (long long base = (first + phase) / cycle * cycle - phase; base < last;) {
      if (base >= first && base + cycle <= last) {
        const long long whole = (last - base) / cycle;
        const int pos = from + step * (int)base;
        uint32_t* p = across ? cv.Pixel(pos, line) : cv.Pixel(line, pos);
        if (count == 1 && pieces[0].length == 1) {
          // Dots (a chart's grid lines): one store a cycle.
          uint32_t* q = p + pieces[0].offset * stride;
          const ptrdiff_t jump = cycle * stride;
          const uint32_t value = pieces[0].value;
          for (long long c = 0; c < whole; ++c, q += jump) *q = value;
          base += whole * cycle;
          continue;
        }
        for (long long c = 0; c < whole; ++c, p += cycle * stride)
          for (size_t i = 0; i < count; ++i) {
            uint32_t* q = p + pieces[i].offset * stride;
            for (int n = pieces[i].length; n > 0; --n, q += stride) *q = pieces[i].value;
          }
        base += whole * cycle;
        continue;
      }
      for (size_t i = 0; i < count; ++i) {
        const long long lo = std::max(base + pieces[i].offset, first);
        const long long hi = std::min(base + pieces[i].offset + pieces[i].length, last);
        if (lo < hi) store(lo, hi - lo, pieces[i].value);
      }
      base += cycle;
    }
  }
  // The dashes after the walk's last step.
  long long into = (phase + length) % cycle;
  d.index = 0;
  while (into >= d.runs[d.index]) into -= d.runs[d.index++];
  d.left = d.runs[d.index] - (int)into;
}

// What a pen draws with, worked out once for every path of a call (a grid line of a wide chart is
// hundreds of one-pixel paths).
struct StrokeSetup {
  bool ok = false;
  uint32_t color = 0, gap = 0;
  int rop = R2_COPYPEN, width = 1;
  bool opaqueGaps = false;
  Dashes dashes;
  RECT win{0, 0, 0, 0};
  bool singleClip = false;
  // A solid one-pixel copy pen on a colour target inside one clip rectangle: each pixel is a store
  // of the same value, so segments are drawn straight into memory in any order.
  bool plain = false;
  RECT clip{0, 0, 0, 0};
};

// Column x of a plain pen from row a to row b, b left out, cut to the clip (coordinates of any
// size: nothing beyond the clip is touched).
[[gnu::always_inline]] inline void UprightRun(const Canvas& cv, const RECT& clip, uint32_t color, long long x, long long a,
                                              long long b) {
  if (x < clip.left || x >= clip.right) return;
  const long long from = std::max<long long>(a < b ? a : b + 1, clip.top), to = std::min<long long>(a < b ? b : a + 1, clip.bottom);
  if (from < to) StoreColumn(cv.Pixel((int)x, (int)from), cv.View().stride, (int)(to - from), color);
}

// A segment of a plain pen whose pixels all lie inside the clip, its end point left out: Walk's
// own steps on one pointer. The walk moves along the longer axis at every step (its error never
// leaves the half of that axis's bound), so a line is that many steps of a store, the error's
// update and one choice of the shorter axis.
[[gnu::always_inline]] inline void WalkInside(const Canvas& cv, uint32_t color, POINT a, POINT b) {
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const ptrdiff_t sx = a.x < b.x ? 1 : -1;
  const ptrdiff_t sy = a.y < b.y ? cv.View().stride : -cv.View().stride;
  int err = dx + dy;
  uint32_t* p = cv.Pixel(a.x, a.y);
  // The shorter axis's step is taken as a mask of all ones or none (the sign of the error's test,
  // which stays far inside an int): a chart's curves step it at random, and a branch there would be
  // mispredicted every few pixels.
  if (dx >= -dy) {
    for (int k = 0; k < dx; ++k) {
      *p = color;
      const int stepY = ((dx - 2 * err) >> 31) ^ -1;  // all ones where 2 * err <= dx
      err += dy + (dx & stepY);
      p += sx + (sy & (ptrdiff_t)stepY);
    }
  } else {
    for (int k = 0; k < -dy; ++k) {
      *p = color;
      const int stepX = ((2 * err - dy) >> 31) ^ -1;  // all ones where 2 * err >= dy
      err += dx + (dy & stepX);
      p += sy + (sx & (ptrdiff_t)stepX);
    }
  }
}

// One segment of a plain pen, its end point left out: rows and columns as runs of stores cut to the
// clip, a slanted segment walked whole (with no test per pixel when it lies inside the clip).
void PlainSegment(const Canvas& cv, const RECT& clip, const RECT& win, uint32_t color, POINT a, POINT b) {
  struct {
    int left, top, right, bottom;
  } const k{(int)clip.left, (int)clip.top, (int)clip.right, (int)clip.bottom};
  if (a.y == b.y) {
    if (a.x == b.x || a.y < k.top || a.y >= k.bottom) return;
    const int from = std::max<int>(a.x < b.x ? a.x : b.x + 1, k.left), to = std::min<int>(a.x < b.x ? b.x : a.x + 1, k.right);
    if (from < to) std::fill_n(cv.Pixel(from, a.y), to - from, color);
    return;
  }
  if (a.x == b.x) return UprightRun(cv, clip, color, a.x, a.y, b.y);
  const LONG x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  if (x1 < k.left || x0 >= k.right || y1 < k.top || y0 >= k.bottom) return;
  if (x0 >= k.left && x1 < k.right && y0 >= k.top && y1 < k.bottom) return WalkInside(cv, color, a, b);
  // Partly outside: a wild segment is cut to the window first, as the general path does.
  if (std::max((long long)x1 - x0, (long long)y1 - y0) > kWalkWhole) {
    long long skipped = 0;
    if (!CutToWindow(a, b, win, skipped)) return;
  }
  Walk(a, b, [&](int x, int y) {
    if (x >= k.left && x < k.right && y >= k.top && y < k.bottom) *cv.Pixel(x, y) = color;
  });
}

void PlainSegment(const Canvas& cv, const StrokeSetup& s, POINT a, POINT b) { PlainSegment(cv, s.clip, s.win, s.color, a, b); }

// The rows a solid one-pixel line covers in each pixel column, for a path whose points fall several
// to a column (a line of thousands of bars on a chart). Each segment no wider than one column step
// gives each column it touches one run of rows, and a path that goes on through a column extends
// that column's run; the run is handed on once when the path leaves the column. The rows are those
// of every segment walked in turn, its end point left out.
template <class Store>  // void(int x, int top, int bottom), both rows drawn
class ColumnRuns {
 public:
  explicit ColumnRuns(Store store) : m_store(std::move(store)) {}

  // Takes a segment of the path (coordinates within 2^29 of the origin). False for one it leaves to
  // the caller to walk (wider than one column step, or taller than kWalkWhole rows): the open run is
  // handed on first. A zero-length segment draws nothing and keeps the path whole.
  [[gnu::always_inline]] bool Segment(POINT a, POINT b) {
    const int dx = b.x - a.x, n = std::abs(b.y - a.y);
    if (dx == 0 && n == 0) return true;
    if (dx > 1 || dx < -1 || n > kWalkWhole) {
      Flush();
      return false;
    }
    const int sy = b.y < a.y ? -1 : 1;
    if (dx == 0) {
      Add(a.x, a.y, b.y - sy);
      return true;
    }
    // One column step: the walk takes (n - 2) / 2 rounded up plain row steps on a's column, then
    // steps both ways and finishes on b's column short of b.
    const int k0 = n <= 2 ? 0 : (n - 1) / 2;
    Add(a.x, a.y, a.y + sy * k0);
    if (k0 + 1 <= n - 1) Add(b.x, a.y + sy * (k0 + 1), b.y - sy);
    return true;
  }

  // The path breaks (its end, a walked segment): the open run is handed on.
  void Flush() {
    if (!m_open) return;
    m_open = false;
    m_store(m_x, m_low, m_high);
  }

 private:
  // Rows y0 to y1 (both drawn, either order) of column x, touching or overlapping the open run
  // when x is the open column.
  [[gnu::always_inline]] void Add(int x, int y0, int y1) {
    if (y0 > y1) std::swap(y0, y1);
    if (m_open && x == m_x) {
      m_low = std::min(m_low, y0), m_high = std::max(m_high, y1);
      return;
    }
    Flush();
    m_open = true, m_x = x, m_low = y0, m_high = y1;
  }

  Store m_store;
  bool m_open = false;
  int m_x = 0, m_low = 0, m_high = 0;
};

// A plain pen's path: a run of rows a column, each stored once; taller and wider segments walked.
void GatherPath(const Canvas& cv, const StrokeSetup& s, const TextModeShift& shift, const POINT* logical, size_t count) {
  const int left = s.clip.left, top = s.clip.top, right = s.clip.right, bottom = s.clip.bottom;
  const ptrdiff_t stride = cv.View().stride;
  const uint32_t color = s.color;
  ColumnRuns runs([&](int x, int low, int high) {
    if (x < left || x >= right) return;
    const int from = std::max(low, top), to = std::min(high + 1, bottom);
    if (from < to) StoreColumn(cv.Pixel(x, from), stride, to - from, color);
  });
  auto inside = [&](POINT p) { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; };
  POINT a = shift(logical[0].x, logical[0].y);
  for (size_t i = 1; i < count; ++i) {
    const POINT b = shift(logical[i].x, logical[i].y);
    // A segment across several columns (a curve of fewer points than columns) is walked here
    // where the clip holds it.
    if (!runs.Segment(a, b)) {
      if (inside(a) && inside(b)) WalkInside(cv, color, a, b);
      else PlainSegment(cv, s, a, b);
    }
    a = b;
  }
  runs.Flush();
}

StrokeSetup SetupOf(const Canvas& cv, DC* dc) {
  StrokeSetup s;
  Pen* pen = dc->SelectedPen();
  if (!pen || pen->Kind() == PS_NULL || !cv.Ok()) return s;
  s.ok = true;
  s.color = cv.Fit(PenColor(dc, pen));
  s.rop = dc->st.rop2;
  s.width = PenWidth(dc);
  if (s.width > 1) return s;
  s.dashes = DashesOf(pen);
  s.gap = cv.Fit(ToPixel(ResolveColor(dc, dc->st.bkColor)));
  s.opaqueGaps = dc->st.bkMode == OPAQUE;
  RECT c = cv.ClipBounds();
  s.win = {c.left - 2, c.top - 2, c.right + 2, c.bottom + 2};
  s.singleClip = cv.Clip().Rects().size() == 1;
  s.plain = s.singleClip && s.dashes.runs.empty() && s.rop == R2_COPYPEN && !cv.View().mono;
  if (s.plain) s.clip = cv.Clip().Rects()[0];
  return s;
}

void StrokeOne(const Canvas& cv, const StrokeSetup& s, const POINT* pts, size_t n, bool closed) {
  if (n < 2) return;
  if (s.width > 1) {
    WideStroke(cv, std::vector<POINT>(pts, pts + n), closed, s.width, s.color, s.rop);
    return;
  }
  if (s.plain) {
    for (size_t i = 0; i + 1 < n; ++i) PlainSegment(cv, s, pts[i], pts[i + 1]);
    if (closed) PlainSegment(cv, s, pts[n - 1], pts[0]);
    return;
  }
  Dashes d = s.dashes;
  const uint32_t color = s.color, gap = s.gap;
  const int rop = s.rop;
  const bool opaqueGaps = s.opaqueGaps;
  const RECT& win = s.win;
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    POINT a = pts[i], b = pts[(i + 1) % n];
    const long long length = std::max(std::llabs((long long)b.x - a.x), std::llabs((long long)b.y - a.y));
    if (std::max(a.x, b.x) < win.left || std::min(a.x, b.x) >= win.right || std::max(a.y, b.y) < win.top ||
        std::min(a.y, b.y) >= win.bottom) {
      d.Skip(length);
      continue;
    }
    // A slanted segment of sane length is walked whole from its own start, so the part a clip lets
    // through lies on exactly the pixels of the line drawn unclipped; a row or a column (whose cut
    // is exact) and a wild segment are cut to the window first.
    if (length > kWalkWhole || a.x == b.x || a.y == b.y) {
      long long skipped = 0;
      if (!CutToWindow(a, b, win, skipped)) {
        d.Skip(length);
        continue;
      }
      d.Skip(skipped);
    }
    if (d.runs.empty() && (a.x == b.x || a.y == b.y)) {
      StraightRun(cv, a, b, color, rop);
      continue;
    }
    if (d.runs.empty() && rop == R2_COPYPEN && !cv.View().mono) {
      // A slanted segment that one clip rectangle holds (an arrow mark among a report's changed
      // cells) is walked straight into memory, as under a clip of one rectangle.
      const RECT seg{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
      if (cv.Holds(seg)) {
        PlainSegment(cv, seg, win, color, a, b);
        continue;
      }
    }
    if (rop == R2_COPYPEN && !cv.View().mono && s.singleClip) {
      // A copy pen inside one clip rectangle: each pixel is a bounds test and a store, never a
      // read of what lies beneath (a dotted grid line would wait on memory at every pixel).
      const RECT& k = cv.Clip().Rects()[0];
      auto inside = [&k](int x, int y) { return x >= k.left && x < k.right && y >= k.top && y < k.bottom; };
      if (d.runs.empty()) {
        Walk(a, b, [&](int x, int y) {
          if (inside(x, y)) *cv.Pixel(x, y) = color;
        });
      } else if (a.x == b.x || a.y == b.y) {
        DashedStraightRun(cv, k, d, a, b, color, opaqueGaps ? std::optional<uint32_t>(gap) : std::nullopt);
      } else {
        Walk(a, b, [&](int x, int y) {
          if (inside(x, y) && (opaqueGaps || d.On())) *cv.Pixel(x, y) = d.On() ? color : gap;
          d.Step();
        });
      }
      continue;
    }
    Walk(a, b, [&](int x, int y) {
      if (d.On()) cv.Plot(x, y, color, rop);
      else if (opaqueGaps) cv.Plot(x, y, gap, rop);
      d.Step();
    });
  }
}

}  // namespace

void StrokePath(const Canvas& cv, DC* dc, const std::vector<POINT>& pts, bool closed) {
  if (pts.size() < 2) return;
  const StrokeSetup setup = SetupOf(cv, dc);
  if (setup.ok) StrokeOne(cv, setup, pts.data(), pts.size(), closed);
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// The upright two-point paths from `logical` on, each cut to the clip straight from its logical
// rows, its end point left out; how many paths it took (at least one: the first is upright). Each
// path costs its bounds and its stores: nothing the stores could overwrite is read back.
size_t UprightRuns(const Canvas& cv, const StrokeSetup& s, const TextModeShift& shift, const POINT* logical,
                   const DWORD* counts, size_t paths) {
  const long long left = s.clip.left, top = s.clip.top, right = s.clip.right, bottom = s.clip.bottom;
  if (left >= right || top >= bottom) {
    size_t k = 0;
    while (k < paths && counts[k] == 2 && logical[2 * k].x == logical[2 * k + 1].x) ++k;
    return k;
  }
  // Columns and rows counted from the clip's corner, so one unsigned compare keeps a column.
  const long long dx = shift.dx - left, dy = shift.dy - top;
  const unsigned long long width = (unsigned long long)(right - left);
  const long long height = bottom - top;
  const ptrdiff_t stride = cv.View().stride;
  uint32_t* const corner = cv.Pixel((int)left, (int)top);
  const uint32_t color = s.color;
  const DWORD* count = counts;
  const DWORD* const end = counts + paths;
  for (; count != end && *count == 2; ++count, logical += 2) {
    const POINT a = logical[0], b = logical[1];
    if (a.x != b.x) break;
    const long long x = a.x + dx;
    if ((unsigned long long)x >= width) continue;
    const long long ya = a.y + dy, yb = b.y + dy;
    const long long from = std::max(ya < yb ? ya : yb + 1, 0LL), to = std::min(ya < yb ? yb : ya + 1, height);
    if (from < to) StoreColumn(corner + from * stride + x, stride, (int)(to - from), color);
  }
  const size_t k = (size_t)(count - counts);
  return k;
}

// Paths of a plain pen from `points` (device points once shifted) to memory; how many were drawn
// (those before the first of fewer than two points).
size_t PlainPaths(const Canvas& cv, const StrokeSetup& setup, const TextModeShift& shift, const POINT* points,
                  const DWORD* counts, size_t paths) {
  for (size_t k = 0; k < paths; points += counts[k], ++k) {
    if (counts[k] < 2) return k;
    if (counts[k] == 2 && points[0].x == points[1].x) {
      // Upright strokes (a chart's sticks, wicks and dense curves come as thousands of these).
      const size_t taken = UprightRuns(cv, setup, shift, points, counts + k, paths - k);
      points += 2 * (taken - 1), k += taken - 1;
      continue;
    }
    if (counts[k] == 2 && points[0].y == points[1].y && std::abs(points[1].x - points[0].x) == 1) {
      // A dot along a row (a dotted grid line under a page's units comes as hundreds of these): the
      // segment's first pixel.
      const POINT a = shift(points[0].x, points[0].y);
      const RECT& clip = setup.clip;
      if (a.x >= clip.left && a.x < clip.right && a.y >= clip.top && a.y < clip.bottom) *cv.Pixel(a.x, a.y) = setup.color;
      continue;
    }
    if (counts[k] == 2) {
      // A lone stroke (a chart's sticks and wicks come as thousands of these).
      PlainSegment(cv, setup, shift(points[0].x, points[0].y), shift(points[1].x, points[1].y));
      continue;
    }
    GatherPath(cv, setup, shift, points, counts[k]);
  }
  return paths;
}

// Polylines of `counts` points each (one call of PolyPolyline, or a single line), under one
// drawing scope and one pen setup; each is recorded as a line of its own. Those before the first
// of fewer than two points are drawn: how many.
size_t DrawPaths(DC* dc, const POINT* logical, const DWORD* counts, size_t paths) {
  // A chart's sticks are thousands of paths a call: the first short one is found as they are drawn.
  if (paths == 0 || counts[0] < 2) return 0;
  DrawScope scope(dc);
  Canvas cv(dc);
  // One buffer a thread for the device points: a chart draws thousands of short lines a frame.
  thread_local std::vector<POINT> dev;
  const bool recording = platform::RecordingActive();
  std::optional<StrokeSetup> setup;
  if (!recording) {
    // A plain pen: each segment goes from its points to memory.
    setup = SetupOf(cv, dc);
    if (!setup->ok) {
      size_t k = 0;
      while (k < paths && counts[k] >= 2) ++k;
      return k;
    }
    if (setup->plain && dc->st.mapMode == MM_TEXT) return PlainPaths(cv, *setup, TextModeShift(dc->st), logical, counts, paths);
    if (setup->plain) {
      // A scaling mapping mode (a page view's hundredths of an inch): the points mapped first, the
      // paths then drawn from device points as the screen's are.
      size_t points = 0, drawn = 0;
      while (drawn < paths && counts[drawn] >= 2) points += counts[drawn++];
      thread_local std::vector<POINT> mapped;
      if (mapped.size() < points) mapped.resize(points);
      const DeviceMap map(dc->st);
      for (size_t i = 0; i < points; ++i) mapped[i] = map(logical[i].x, logical[i].y);
      DcState origin;
      PlainPaths(cv, *setup, TextModeShift(origin), mapped.data(), counts, drawn);
      return drawn;
    }
  }
  for (size_t k = 0; k < paths; logical += counts[k], ++k) {
    const size_t count = counts[k];
    if (count < 2) return k;
    dev.resize(count);
    if (dc->st.mapMode == MM_TEXT) {
      const TextModeShift shift(dc->st);
      for (size_t i = 0; i < count; ++i) dev[i] = shift(logical[i].x, logical[i].y);
    } else {
      const DeviceMap map(dc->st);
      for (size_t i = 0; i < count; ++i) dev[i] = map(logical[i].x, logical[i].y);
    }
    if (recording) {
      RECT box{0, 0, 0, 0};
      if (!dev.empty()) box = {dev[0].x, dev[0].y, dev[0].x, dev[0].y};
      for (const POINT& p : dev)
        box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y),
        box.right = std::max(box.right, p.x), box.bottom = std::max(box.bottom, p.y);
      platform::RecordShape(dc, platform::DrawKind::Line, box, dev);
    }
    if (!setup) setup = SetupOf(cv, dc);
    if (!setup->ok) continue;
    const POINT a = dev[0], b = dev[1];
    if (count == 2 && setup->width == 1 && std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) == 1) {
      // A dot (a one-step segment draws its first pixel only, in the pen's colour whatever its
      // style): the dotted grid lines of a chart are hundreds of these.
      if (setup->singleClip && setup->rop == R2_COPYPEN && !cv.View().mono) {
        const RECT& k = cv.Clip().Rects()[0];
        if (a.x >= k.left && a.x < k.right && a.y >= k.top && a.y < k.bottom) *cv.Pixel(a.x, a.y) = setup->color;
      } else {
        cv.Plot(a.x, a.y, setup->color, setup->rop);
      }
      continue;
    }
    StrokeOne(cv, *setup, dev.data(), dev.size(), false);
  }
  return paths;
}

BOOL DrawPath(DC* dc, const POINT* logical, size_t count) {
  const DWORD counts[1] = {(DWORD)count};
  DrawPaths(dc, logical, counts, 1);
  return TRUE;
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->st.current;
  dc->st.current = {x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt) {
  DC* dc = AsDC(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->st.current;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  POINT from = dc->st.current;
  dc->st.current = {x, y};
  const POINT path[2] = {from, {x, y}};
  return DrawPath(dc, path, 2);
}

BOOL Polyline(HDC hdc, const POINT* pts, int c) {
  DC* dc = AsDC(hdc);
  if (!dc || !pts || c < 2) return FALSE;
  return DrawPath(dc, pts, (size_t)c);
}

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD c) {
  DC* dc = AsDC(hdc);
  if (!dc || !pts) return FALSE;
  if (c == 0) return TRUE;
  std::vector<POINT> path{dc->st.current};
  path.insert(path.end(), pts, pts + c);
  dc->st.current = pts[c - 1];
  return DrawPath(dc, path.data(), path.size());
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD c) {
  DC* dc = AsDC(hdc);
  if (!dc || !pts || !counts) return FALSE;
  // The polylines before a short one are drawn, as each was drawn on its own before.
  return DrawPaths(dc, pts, counts, c) == c;
}

namespace platform {

void PolylinePixels(const POINT* points, size_t count, const RECT& keep, std::vector<POINT>& pixels, std::vector<POINT>& wild) {
  for (size_t i = 0; i + 1 < count; ++i) {
    const POINT a = points[i], b = points[i + 1];
    if (std::max(std::llabs((long long)b.x - a.x), std::llabs((long long)b.y - a.y)) > kWalkWhole) {
      // Cut to the window of each paint's clip before it is walked, as a line of the pen is.
      wild.push_back(a), wild.push_back(b);
      continue;
    }
    if (std::max(a.x, b.x) < keep.left || std::min(a.x, b.x) >= keep.right || std::max(a.y, b.y) < keep.top ||
        std::min(a.y, b.y) >= keep.bottom)
      continue;
    Walk(a, b, [&](int x, int y) {
      if (x >= keep.left && x < keep.right && y >= keep.top && y < keep.bottom) pixels.push_back(POINT{x, y});
    });
  }
}

BOOL PenPixels(HDC hdc, const POINT* points, size_t count) {
  DC* dc = AsDC(hdc);
  if (!dc || (!points && count)) return FALSE;
  if (count == 0) return TRUE;
  DrawScope scope(dc);
  Canvas cv(dc);
  const StrokeSetup s = SetupOf(cv, dc);
  if (!s.ok) return TRUE;
  if (RecordingActive()) {
    std::vector<POINT> device(points, points + count);
    for (POINT& p : device) p = ToDevice(dc->st, p.x, p.y);
    RECT box{device[0].x, device[0].y, device[0].x, device[0].y};
    for (const POINT& p : device)
      box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y), box.right = std::max(box.right, p.x),
      box.bottom = std::max(box.bottom, p.y);
    RecordShape(dc, DrawKind::Line, box, std::move(device));
  }
  if (s.plain && dc->st.mapMode == MM_TEXT) {
    // Columns and rows counted from the clip's corner: one unsigned compare a coordinate, then a store.
    const TextModeShift shift(dc->st);
    const long long dx = shift.dx - s.clip.left, dy = shift.dy - s.clip.top;
    const unsigned long long width = (unsigned long long)((long long)s.clip.right - s.clip.left),
                             height = (unsigned long long)((long long)s.clip.bottom - s.clip.top);
    if (width == 0 || height == 0 || (long long)s.clip.right < s.clip.left) return TRUE;
    uint32_t* const corner = cv.Pixel((int)s.clip.left, (int)s.clip.top);
    const ptrdiff_t stride = cv.View().stride;
    const uint32_t color = s.color;
    for (size_t i = 0; i < count; ++i) {
      const unsigned long long x = (unsigned long long)(points[i].x + dx), y = (unsigned long long)(points[i].y + dy);
      if (x < width && y < height) corner[(ptrdiff_t)y * stride + (ptrdiff_t)x] = color;
    }
    return TRUE;
  }
  for (size_t i = 0; i < count; ++i) {
    const POINT p = ToDevice(dc->st, points[i].x, points[i].y);
    cv.Plot(p.x, p.y, s.color, s.rop);
  }
  return TRUE;
}

}  // namespace platform
