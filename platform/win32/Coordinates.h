#pragma once
// Logical to device coordinates under a DC's mapping mode, origins and extents.
#include <algorithm>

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

// A DC's logical to device mapping worked out once for a run of points: the same points as
// ToDevice, in whole numbers where the extents are small enough for them to be exact (every
// extent the terminal sets), so the thousands of points of a chart's lines cost no floating point.
class DeviceMapping {
 public:
  explicit DeviceMapping(const DcState& s);
  [[gnu::always_inline]] POINT operator()(LONG x, LONG y) const {
    if (text_) return shift_(x, y);
    if (!exact_) return Slow(x, y);
    return {(LONG)Axis(x, x_), (LONG)Axis(y, y_)};
  }

 private:
  // One axis: device = clamp(clamp(round((logical - from) * num / den)) + to), den > 0.
  struct Scale {
    long long from, to, num, den;
  };
  static constexpr long long kLimit = 1 << 29;
  [[gnu::always_inline]] static long long Axis(LONG v, const Scale& a) {
    // Half up, as floor(q + 0.5): (2n + den) / 2den rounded down.
    const long long twice = 2 * (v - a.from) * a.num + a.den, over = 2 * a.den;
    long long q = twice / over;
    if (twice % over != 0 && twice < 0) --q;
    return std::clamp(std::clamp(q, -kLimit, kLimit) + a.to, -kLimit, kLimit);
  }
  POINT Slow(LONG x, LONG y) const;

  const DcState* state_;
  TextModeShift shift_;
  Scale x_, y_;
  bool text_, exact_;
};

POINT ToDevice(const DcState& s, LONG x, LONG y);
POINT ToLogical(const DcState& s, LONG x, LONG y);
RECT ToDevice(const DcState& s, const RECT& r);  // normalised: left <= right, top <= bottom
int LengthX(const DcState& s, int len);          // a logical length in device pixels
int LengthY(const DcState& s, int len);
int LengthBackX(const DcState& s, int len);      // a device length in logical units
int LengthBackY(const DcState& s, int len);

}  // namespace platform::gdi
