/*
 * Shifts, swaps or scales the four edges of a rectangle; an LPCRECT argument gives an amount for
 * each side, not a position.
 */
#include "mfc/Geometry.h"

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

// Each axis is ordered alone: (10, 2, 4, 8) becomes (4, 2, 10, 8).
void CRect::NormalizeRect() {
  if (left > right) SwapLeftRight();
  if (top > bottom) {
    LONG t = top;
    top = bottom;
    bottom = t;
  }
}

// With a divisor of 0 ::MulDiv answers -1, so all four edges become -1.
CRect CRect::MulDiv(int nMultiplier, int nDivisor) const {
  return CRect(::MulDiv(left, nMultiplier, nDivisor), ::MulDiv(top, nMultiplier, nDivisor),
               ::MulDiv(right, nMultiplier, nDivisor), ::MulDiv(bottom, nMultiplier, nDivisor));
}
