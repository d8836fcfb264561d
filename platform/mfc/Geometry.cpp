#include "mfc/Geometry.h"

#include <cmath>

void CRect::InflateRect(LPCRECT lpRect) {
  left -= lpRect->left;
  top -= lpRect->top;
  right += lpRect->right;
  bottom += lpRect->bottom;
}

void CRect::InflateRect(int l, int t, int r, int b) {
  left -= l;
  top -= t;
  right += r;
  bottom += b;
}

void CRect::DeflateRect(LPCRECT lpRect) {
  left += lpRect->left;
  top += lpRect->top;
  right -= lpRect->right;
  bottom -= lpRect->bottom;
}

void CRect::DeflateRect(int l, int t, int r, int b) {
  left += l;
  top += t;
  right -= r;
  bottom -= b;
}

void CRect::NormalizeRect() {
  if (left > right) SwapLeftRight();
  if (top > bottom) {
    LONG t = top;
    top = bottom;
    bottom = t;
  }
}

namespace {
// MulDiv: 64-bit product, rounded half away from zero; -1 for a zero divisor.
int ScaleRounded(int v, int num, int den) {
  if (den == 0) return -1;
  long long p = (long long)v * num;
  long long q = (std::llabs(p) + std::llabs((long long)den) / 2) / std::llabs((long long)den);
  return (int)(((p < 0) != (den < 0)) ? -q : q);
}
}  // namespace

CRect CRect::MulDiv(int nMultiplier, int nDivisor) const {
  return CRect(ScaleRounded(left, nMultiplier, nDivisor), ScaleRounded(top, nMultiplier, nDivisor),
               ScaleRounded(right, nMultiplier, nDivisor), ScaleRounded(bottom, nMultiplier, nDivisor));
}
