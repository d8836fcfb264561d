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

POINT ToDevice(const DcState& s, LONG x, LONG y);
POINT ToLogical(const DcState& s, LONG x, LONG y);
RECT ToDevice(const DcState& s, const RECT& r);  // normalised: left <= right, top <= bottom
int LengthX(const DcState& s, int len);          // a logical length in device pixels
int LengthY(const DcState& s, int len);
int LengthBackX(const DcState& s, int len);      // a device length in logical units
int LengthBackY(const DcState& s, int len);

}  // namespace platform::gdi
