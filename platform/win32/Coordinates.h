#pragma once
// Logical to device coordinates under a DC's mapping mode, origins and extents.
#include <algorithm>
#include <cstdlib>

#include "win32/GdiObjects.h"

namespace platform::gdi {

// MM_TEXT's whole-number shift from logical to device points, kept within +-2^29 as every device
// coordinate is; inline for the loops over the thousands of points of a chart's lines.
struct TextModeShift {
  long long dx, dy;
  explicit TextModeShift(const DcState& s)
      : dx((long long)s.viewportOrg.x - s.windowOrg.x), dy((long long)s.viewportOrg.y - s.windowOrg.y) {}
  [[gnu::always_inline]] POINT operator()(LONG x, LONG y) const {
    constexpr long long kLimit = 1 << 29;
    return {(LONG)std::clamp<long long>(x + dx, -kLimit, kLimit), (LONG)std::clamp<long long>(y + dy, -kLimit, kLimit)};
  }
};

POINT ToDevice(const DcState& s, LONG x, LONG y);

// ToDevice's points in whole numbers under a scaling mapping mode (a page view's hundredths of an
// inch): floor(v * num / den + 0.5) worked out exactly, which the doubles of ToDevice also give for
// extents up to 2^15 (the rounding of v * num / den lies closer to the exact quotient than a
// half-integer can come to it). Inline for the loops over the thousands of points of a chart.
class DeviceMap {
 public:
  explicit DeviceMap(const DcState& s) : m_state(&s) {
    m_exact = s.mapMode != MM_TEXT && Fits(s.viewportExt.cx, s.windowExt.cx) && Fits(s.viewportExt.cy, s.windowExt.cy);
    m_x = Axis{s.windowOrg.x, s.viewportOrg.x, s.viewportExt.cx, s.windowExt.cx};
    m_y = Axis{s.windowOrg.y, s.viewportOrg.y, s.viewportExt.cy, s.windowExt.cy};
  }
  [[gnu::always_inline]] POINT operator()(LONG x, LONG y) const {
    if (!m_exact) return ToDevice(*m_state, x, y);
    return {m_x(x), m_y(y)};
  }

 private:
  static bool Fits(long long num, long long den) {
    constexpr long long kMost = 1 << 15;
    return den != 0 && std::llabs(num) <= kMost && std::llabs(den) <= kMost;
  }
  struct Axis {
    long long from = 0, to = 0, num = 1, den = 1;  // den > 0
    Axis() = default;
    Axis(long long f, long long t, long long n, long long d) : from(f), to(t), num(d < 0 ? -n : n), den(d < 0 ? -d : d) {}
    [[gnu::always_inline]] LONG operator()(LONG v) const {
      constexpr long long kLimit = 1 << 29;
      const long long t = 2 * (v - from) * num + den, d = 2 * den;
      long long q = t / d;
      q -= (t % d) < 0;  // toward minus infinity
      q = std::clamp(q, -kLimit, kLimit);
      return (LONG)std::clamp(q + to, -kLimit, kLimit);
    }
  };
  const DcState* m_state;
  bool m_exact = false;
  Axis m_x, m_y;
};
POINT ToLogical(const DcState& s, LONG x, LONG y);
RECT ToDevice(const DcState& s, const RECT& r);  // normalised: left <= right, top <= bottom
int LengthX(const DcState& s, int len);          // a logical length in device pixels
int LengthY(const DcState& s, int len);
int LengthBackX(const DcState& s, int len);      // a device length in logical units
int LengthBackY(const DcState& s, int len);

}  // namespace platform::gdi
