/*
 * Rectangle arithmetic in which left and top lie inside a rectangle and right and bottom just
 * outside. A null pointer yields FALSE with nothing written, except that IsRectEmpty answers TRUE.
 * The combining functions rest on IsRectEmpty and finish reading their operands before they write,
 * so the destination may be one of the operands.
 */
#include "win32/RectApi.h"

#include <algorithm>

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (!lprc) return FALSE;
  *lprc = RECT{xLeft, yTop, xRight, yBottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
  if (!lprcDst || !lprcSrc) return FALSE;
  *lprcDst = *lprcSrc;
  return TRUE;
}

// Negative amounts shrink, and may cross the sides: 0..10 by -6 becomes 6..4, which IsRectEmpty
// counts as empty.
BOOL InflateRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  lprc->left -= dx;
  lprc->top -= dy;
  lprc->right += dx;
  lprc->bottom += dy;
  return TRUE;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  lprc->left += dx;
  lprc->right += dx;
  lprc->top += dy;
  lprc->bottom += dy;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* lprc) {
  return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top;
}

// Compares coordinates only, so two empty rectangles at different places are unequal.
BOOL EqualRect(const RECT* a, const RECT* b) {
  if (!a || !b) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* lprc, POINT pt) {
  if (!lprc) return FALSE;
  return pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

BOOL IntersectRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst || !a || !b) return FALSE;
  // Rectangles that merely touch share nothing: 0..10 and 10..20 give 10..10, which is empty.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(&r)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst || !a || !b) return FALSE;
  // An empty operand adds nothing, whatever its coordinates.
  if (IsRectEmpty(a)) {
    if (IsRectEmpty(b)) {
      SetRectEmpty(lprcDst);
      return FALSE;
    }
    *lprcDst = *b;
    return TRUE;
  }
  if (IsRectEmpty(b)) {
    *lprcDst = *a;
    return TRUE;
  }
  *lprcDst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                  std::max(a->bottom, b->bottom)};
  return TRUE;
}

BOOL SubtractRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst || !a || !b) return FALSE;
  if (IsRectEmpty(a)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  RECT cut;
  RECT r = *a;
  // Only a cut that spans a whole side leaves a rectangle; any other leaves the source as it was.
  if (IntersectRect(&cut, a, b)) {
    if (EqualRect(&cut, a)) {
      SetRectEmpty(lprcDst);
      return FALSE;
    }
    // Taking {0,0,10,4} from {0,0,10,10} cuts the full width at the top and leaves {0,4,10,10}. A
    // band across the middle, rows 4 to 6, touches neither edge, so the source is stored whole and
    // the result is still TRUE.
    if (cut.left == a->left && cut.right == a->right) {
      if (cut.top == a->top)
        r.top = cut.bottom;
      else if (cut.bottom == a->bottom)
        r.bottom = cut.top;
    } else if (cut.top == a->top && cut.bottom == a->bottom) {
      if (cut.left == a->left)
        r.left = cut.right;
      else if (cut.right == a->right)
        r.right = cut.left;
    }
  }
  *lprcDst = r;
  return TRUE;
}
