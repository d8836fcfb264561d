/*
 * Converts points, rectangles and lengths between logical and device units, and holds the calls
 * that change the mapping. The setters write mode, origins and extents into the DC's DcState, and
 * the conversions read them from there, so a change applies to the next conversion. MM_TEXT is a
 * plain shift by the origins; the other modes also scale by viewport extent over window extent.
 * The fixed modes derive their extents from the DC's dpi, while the two free modes take them from
 * the caller.
 */
#include <algorithm>
#include <cmath>

#include "win32/Coordinates.h"

using namespace platform::gdi;

namespace platform::gdi {

namespace {

// Device coordinates stay within +-2^29 so that sizes and sums of them never overflow; nothing
// drawable lies that far out.
constexpr double kLimit = 1 << 29;

LONG Clamp(double v) { return (LONG)std::clamp(v, -kLimit, kLimit); }

// Rounds halves up, below zero too: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -2. A zero denominator
// leaves the value unscaled.
LONG Scale(double v, LONG num, LONG den) {
  if (den == 0) return Clamp(v);
  return Clamp(std::floor(v * num / den + 0.5));
}

// Serves both directions: ToDevice goes from window to viewport, and ToLogical swaps the origins
// and the extents to come back. The scaled distance is clamped before the target origin is added,
// and the sum is clamped again.
POINT Map(double x, double y, POINT from, POINT to, SIZE num, SIZE den, bool text) {
  if (text) return {Clamp(x - from.x + to.x), Clamp(y - from.y + to.y)};
  return {Clamp((double)Scale(x - from.x, num.cx, den.cx) + to.x), Clamp((double)Scale(y - from.y, num.cy, den.cy) + to.y)};
}

}  // namespace

POINT ToDevice(const DcState& s, LONG x, LONG y) {
  // MM_TEXT in whole numbers: what Map works out in doubles, without them (every point drawn).
  if (s.mapMode == MM_TEXT) return TextModeShift(s)(x, y);
  return Map(x, y, s.windowOrg, s.viewportOrg, s.viewportExt, s.windowExt, false);
}

// Copies the origins and extents but also keeps a pointer to the state, which Slow reads afresh.
// The state must therefore outlive this object and stay unchanged while it is in use.
DeviceMapping::DeviceMapping(const DcState& s) : state_(&s), shift_(s), text_(s.mapMode == MM_TEXT) {
  // Whole numbers give what the doubles of Map give while the products stay below 2^53 and a
  // rounding tie is never nearer than 2^-21: extents up to 2^20, any LONG coordinate.
  constexpr long long kExact = 1 << 20;
  auto axis = [](long long from, long long to, long long num, long long den, Scale* out) {
    // Axis needs a positive divisor, so the sign moves to the numerator: 96 / -100 becomes -96 /
    // 100.
    if (den < 0) num = -num, den = -den;
    *out = {from, to, num, den};
    // A zero divisor is not exact either, which sends the points through Slow and so to Scale's
    // unscaled case.
    return den != 0 && den <= kExact && num >= -kExact && num <= kExact;
  };
  // Both axes are worked out before they are combined, so that x_ and y_ are filled in whatever
  // the first result is.
  const bool x = axis(s.windowOrg.x, s.viewportOrg.x, s.viewportExt.cx, s.windowExt.cx, &x_);
  const bool y = axis(s.windowOrg.y, s.viewportOrg.y, s.viewportExt.cy, s.windowExt.cy, &y_);
  exact_ = x && y;
}

POINT DeviceMapping::Slow(LONG x, LONG y) const { return ToDevice(*state_, x, y); }

POINT ToLogical(const DcState& s, LONG x, LONG y) {
  return Map(x, y, s.viewportOrg, s.windowOrg, s.windowExt, s.viewportExt, s.mapMode == MM_TEXT);
}

RECT ToDevice(const DcState& s, const RECT& r) {
  POINT a = ToDevice(s, r.left, r.top), b = ToDevice(s, r.right, r.bottom);
  // An axis that is flipped, as y is in the fixed modes, swaps the corners' order, so they are
  // sorted again here.
  RECT d{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return d;
}

int LengthX(const DcState& s, int len) {
  if (s.mapMode == MM_TEXT) return len;
  // A length ignores the origins and the direction of the axis: with extents of -96 over 100, a
  // length of 50 is 48 pixels.
  return std::abs(Scale(len, s.viewportExt.cx, s.windowExt.cx));
}
int LengthY(const DcState& s, int len) {
  if (s.mapMode == MM_TEXT) return len;
  return std::abs(Scale(len, s.viewportExt.cy, s.windowExt.cy));
}
int LengthBackY(const DcState& s, int len) {
  if (s.mapMode == MM_TEXT) return len;
  return std::abs(Scale(len, s.windowExt.cy, s.viewportExt.cy));
}
int LengthBackX(const DcState& s, int len) {
  if (s.mapMode == MM_TEXT) return len;
  return std::abs(Scale(len, s.windowExt.cx, s.viewportExt.cx));
}

}  // namespace platform::gdi

namespace {

// Fixed mapping modes: logical units per inch, y growing upwards.
void FixExtents(DC* dc) {
  DcState& s = dc->st;
  LONG per = 0;
  switch (s.mapMode) {
    case MM_LOMETRIC: per = 254; break;
    case MM_HIMETRIC: per = 2540; break;
    case MM_LOENGLISH: per = 100; break;
    case MM_HIENGLISH: per = 1000; break;
    case MM_TWIPS: per = 1440; break;
    default: return;
  }
  // At 96 dpi MM_LOENGLISH gets 100 window units for 96 pixels, so logical y 100 lies 96 pixels
  // above the origin. The negative viewport extent is what makes y grow upwards.
  s.windowExt = {per, per};
  s.viewportExt = {dc->dpi, -dc->dpi};
}

// Isotropic mode keeps one unit the same size both ways, shrinking the larger viewport extent.
void FixIsotropic(DcState& s) {
  // A window of 100 x 100 on a viewport of 200 x 50 has scales 2 and 0.5, so the viewport width
  // shrinks to 50. The sign of the extent is kept, which preserves a flipped axis.
  if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0) return;
  double sx = std::fabs((double)s.viewportExt.cx / s.windowExt.cx);
  double sy = std::fabs((double)s.viewportExt.cy / s.windowExt.cy);
  if (sx > sy) {
    LONG cx = (LONG)std::lround(sy * std::abs(s.windowExt.cx));
    s.viewportExt.cx = s.viewportExt.cx < 0 ? -cx : cx;
  } else if (sy > sx) {
    LONG cy = (LONG)std::lround(sx * std::abs(s.windowExt.cy));
    s.viewportExt.cy = s.viewportExt.cy < 0 ? -cy : cy;
  }
}

}  // namespace

// The product is taken in 64 bits, so only the quotient can overflow. MulDiv(5, 1, 2) is 3 and
// MulDiv(-5, 1, 2) is -3. The failure value -1 can also be a true result.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long p = (long long)number * numerator;
  // Rounds half away from zero, as Windows does.
  long long half = std::llabs((long long)denominator) / 2;
  long long q = (p < 0) != (denominator < 0) ? (p - ((p < 0) ? half : -half)) / denominator
                                              : (p + ((p < 0) ? -half : half)) / denominator;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return (int)q;
}

// Returns the former mode, or 0 when the DC or the mode is not valid. The origins are left alone.
int SetMapMode(HDC hdc, int mode) {
  DC* dc = AsDC(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->st.mapMode;
  dc->st.mapMode = mode;
  if (mode == MM_TEXT) {
    dc->st.windowExt = {1, 1};
    dc->st.viewportExt = {1, 1};
  } else if (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC) {
    // Coming from a fixed mode or the other free mode, the extents in force are kept as the
    // starting point.
    if (old == MM_TEXT) {
      // Windows starts the free modes from the MM_TEXT unit.
      dc->st.windowExt = {1, 1};
      dc->st.viewportExt = {1, 1};
    }
    FixIsotropic(dc->st);
  } else {
    FixExtents(dc);
  }
  return old;
}

int GetMapMode(HDC hdc) {
  DC* dc = AsDC(hdc);
  return dc ? dc->st.mapMode : 0;
}

namespace {
// The origin to change is chosen by a pointer to member, so the viewport, window and brush origins
// share this body. The old value is handed out before the change.
BOOL SetPoint(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old, bool offset) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  POINT& p = dc->st.*field;
  if (old) *old = p;
  if (offset) p.x += x, p.y += y;
  else p = {x, y};
  return TRUE;
}
BOOL GetPoint(HDC hdc, POINT DcState::*field, LPPOINT pt) {
  DC* dc = AsDC(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->st.*field;
  return TRUE;
}
BOOL SetExtent(HDC hdc, SIZE DcState::*field, int x, int y, LPSIZE old) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  SIZE& s = dc->st.*field;
  if (old) *old = s;
  // Only the free modes take new extents; the others keep theirs and succeed.
  if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;
  // A zero extent is refused only after the old value has been handed out. Negative extents are
  // taken and flip the axis.
  if (x == 0 || y == 0) return FALSE;
  s = {x, y};
  // In isotropic mode the viewport stored may be smaller than the one asked for. Setting the
  // window extent can shrink it too, so the window extent should be set first.
  FixIsotropic(dc->st);
  return TRUE;
}
BOOL GetExtent(HDC hdc, SIZE DcState::*field, LPSIZE sz) {
  DC* dc = AsDC(hdc);
  if (!dc || !sz) return FALSE;
  *sz = dc->st.*field;
  return TRUE;
}
}  // namespace

BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT o) { return SetPoint(h, &DcState::viewportOrg, x, y, o, false); }
BOOL OffsetViewportOrgEx(HDC h, int x, int y, LPPOINT o) { return SetPoint(h, &DcState::viewportOrg, x, y, o, true); }
BOOL GetViewportOrgEx(HDC h, LPPOINT p) { return GetPoint(h, &DcState::viewportOrg, p); }
BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT o) { return SetPoint(h, &DcState::windowOrg, x, y, o, false); }
BOOL OffsetWindowOrgEx(HDC h, int x, int y, LPPOINT o) { return SetPoint(h, &DcState::windowOrg, x, y, o, true); }
BOOL GetWindowOrgEx(HDC h, LPPOINT p) { return GetPoint(h, &DcState::windowOrg, p); }
BOOL SetBrushOrgEx(HDC h, int x, int y, LPPOINT o) { return SetPoint(h, &DcState::brushOrg, x, y, o, false); }
BOOL GetBrushOrgEx(HDC h, LPPOINT p) { return GetPoint(h, &DcState::brushOrg, p); }
BOOL SetViewportExtEx(HDC h, int x, int y, LPSIZE o) { return SetExtent(h, &DcState::viewportExt, x, y, o); }
BOOL SetWindowExtEx(HDC h, int x, int y, LPSIZE o) { return SetExtent(h, &DcState::windowExt, x, y, o); }
BOOL GetViewportExtEx(HDC h, LPSIZE s) { return GetExtent(h, &DcState::viewportExt, s); }
BOOL GetWindowExtEx(HDC h, LPSIZE s) { return GetExtent(h, &DcState::windowExt, s); }

BOOL ScaleViewportExtEx(HDC h, int xn, int xd, int yn, int yd, LPSIZE old) {
  DC* dc = AsDC(h);
  if (!dc || xd == 0 || yd == 0) return FALSE;
  SIZE s = dc->st.viewportExt;
  // The new extents go through the ordinary setter, so the fixed modes keep theirs and a factor
  // that rounds an extent to zero fails in the free modes.
  return SetViewportExtEx(h, MulDiv(s.cx, xn, xd), MulDiv(s.cy, yn, yd), old);
}

BOOL ScaleWindowExtEx(HDC h, int xn, int xd, int yn, int yd, LPSIZE old) {
  DC* dc = AsDC(h);
  if (!dc || xd == 0 || yd == 0) return FALSE;
  SIZE s = dc->st.windowExt;
  return SetWindowExtEx(h, MulDiv(s.cx, xn, xd), MulDiv(s.cy, yn, yd), old);
}

BOOL LPtoDP(HDC hdc, LPPOINT pts, int c) {
  DC* dc = AsDC(hdc);
  // A null array is accepted when there are no points to convert.
  if (!dc || (!pts && c > 0)) return FALSE;
  for (int i = 0; i < c; ++i) pts[i] = ToDevice(dc->st, pts[i].x, pts[i].y);
  return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int c) {
  DC* dc = AsDC(hdc);
  if (!dc || (!pts && c > 0)) return FALSE;
  for (int i = 0; i < c; ++i) pts[i] = ToLogical(dc->st, pts[i].x, pts[i].y);
  return TRUE;
}
