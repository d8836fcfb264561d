/*
 * Does the arithmetic of window coordinates: points and sizes shift things, rectangles are moved,
 * grown, cut and joined. The operators reduce to a few named methods or to the Win32 rectangle
 * calls, so OffsetRect, InflateRect and DeflateRect decide what the compound forms do. The binary
 * operators work on a copy and leave their operands alone. Nothing here orders the edges of a
 * rectangle by itself; callers with possibly swapped corners run NormalizeRect before they test or
 * combine it.
 */
#pragma once
// CPoint, CSize and CRect: the Win32 POINT, SIZE and RECT with the class library's operations.
// Each derives from its structure and adds no data, so a CRect* is an LPRECT and arrays of them
// keep the structure's layout.
#include "win32/Windows.h"

// Named early so CPoint can declare operators that return them; the bodies need the complete
// classes and so follow CRect.
class CSize;
class CRect;

class CPoint : public POINT {
public:
  CPoint() : POINT{0, 0} {}
  CPoint(int initX, int initY) : POINT{initX, initY} {}
  CPoint(POINT initPt) : POINT(initPt) {}
  CPoint(SIZE initSize) : POINT{initSize.cx, initSize.cy} {}
  // A packed pair as in a mouse message's lParam: x in the low word, y in the high, both signed.
  explicit CPoint(LPARAM dwPoint) : POINT{(SHORT)LOWORD(dwPoint), (SHORT)HIWORD(dwPoint)} {}

  void Offset(int xOffset, int yOffset) { x += xOffset; y += yOffset; }
  void Offset(POINT point) { Offset(point.x, point.y); }
  void Offset(SIZE size) { Offset(size.cx, size.cy); }
  void SetPoint(int X, int Y) { x = X; y = Y; }

  BOOL operator==(POINT point) const { return x == point.x && y == point.y; }
  BOOL operator!=(POINT point) const { return !(*this == point); }
  void operator+=(SIZE size) { Offset(size); }
  void operator-=(SIZE size) { Offset(-size.cx, -size.cy); }
  void operator+=(POINT point) { Offset(point); }
  void operator-=(POINT point) { Offset(-point.x, -point.y); }

  CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
  CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
  CPoint operator-() const { return CPoint(-x, -y); }
  // Adding two points gives a point, but subtracting them gives a CSize, so the result of a
  // subtraction can be used directly as an offset.
  CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
  CSize operator-(POINT point) const;  // the distance between two points
  CRect operator+(const RECT* lpRect) const;
  CRect operator-(const RECT* lpRect) const;
};

class CSize : public SIZE {
public:
  CSize() : SIZE{0, 0} {}
  CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
  CSize(SIZE initSize) : SIZE(initSize) {}
  CSize(POINT initPt) : SIZE{initPt.x, initPt.y} {}
  // Both halves are sign-extended: 0xFFFF0005 gives cx = 5 and cy = -1.
  explicit CSize(DWORD dwSize) : SIZE{(SHORT)LOWORD(dwSize), (SHORT)HIWORD(dwSize)} {}

  void SetSize(int CX, int CY) { cx = CX; cy = CY; }
  BOOL operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
  BOOL operator!=(SIZE size) const { return !(*this == size); }
  void operator+=(SIZE size) { cx += size.cx; cy += size.cy; }
  void operator-=(SIZE size) { cx -= size.cx; cy -= size.cy; }

  CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
  CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
  CPoint operator+(POINT point) const { return CPoint(cx + point.x, cy + point.y); }
  CPoint operator-(POINT point) const { return CPoint(cx - point.x, cy - point.y); }
  CRect operator+(const RECT* lpRect) const;
  CRect operator-(const RECT* lpRect) const;
};

class CRect : public RECT {
public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& srcRect) : RECT(srcRect) {}
  // The structure is copied through the pointer without a test, so it must not be null.
  CRect(const RECT* lpSrcRect) : RECT(*lpSrcRect) {}
  // Right and bottom lie just outside the area: point (10, 20) with size 30 by 40 gives (10, 20,
  // 40, 60), and Width() answers 30 again.
  CRect(POINT point, SIZE size) : RECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
  // Corners are stored as given; if they come from a drag up or to the left, the rectangle needs
  // NormalizeRect.
  CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  // Negative while the edges are swapped: (10, 0, 4, 8) has width -6.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // The two corners are views into the rectangle: writing through them moves its edges.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
  // The cast relies on right and bottom lying side by side as x and y do in a POINT, and on CPoint
  // adding nothing to it. The reference is good only as long as the rectangle lives.
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // The division truncates toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  void SwapLeftRight() { SwapLeftRight(this); }
  static void SwapLeftRight(LPRECT lpRect) {
    LONG t = lpRect->left;
    lpRect->left = lpRect->right;
    lpRect->right = t;
  }

  // Because of these conversions a CRect can be passed with or without & to a Win32 call. The
  // pointer is to this object itself, so what the callee writes lands here.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  // Empty means no area, with right <= left or bottom <= top. IsRectNull wants four zeros instead,
  // so (5, 5, 5, 5) is empty but not null.
  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  // Left and top edges count as inside, right and bottom do not: (0, 0, 10, 10) holds (0, 0) but
  // not (10, 10). A rectangle with swapped edges holds no point.
  BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }

  void SetRect(int x1, int y1, int x2, int y2) { ::SetRect(this, x1, y1, x2, y2); }
  void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
  void SetRectEmpty() { ::SetRectEmpty(this); }
  void CopyRect(LPCRECT lpSrcRect) { ::CopyRect(this, lpSrcRect); }
  BOOL EqualRect(LPCRECT lpRect) const { return ::EqualRect(this, lpRect); }

  void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
  void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
  void InflateRect(LPCRECT lpRect);
  void InflateRect(int l, int t, int r, int b);
  // Deflating is inflating by negated amounts: (0, 0, 10, 10) deflated by 2, 3 is (2, 3, 8, 7).
  void DeflateRect(int x, int y) { ::InflateRect(this, -x, -y); }
  void DeflateRect(SIZE size) { DeflateRect(size.cx, size.cy); }
  void DeflateRect(LPCRECT lpRect);
  void DeflateRect(int l, int t, int r, int b);

  void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
  void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
  void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
  // The right edge must be set first, while Width() can still use the old left: (10, 0, 30, 5)
  // moved to x = 100 gets right = 120, then left = 100.
  void MoveToX(int x) { right = Width() + x; left = x; }
  void MoveToY(int y) { bottom = Height() + y; top = y; }
  void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
  void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }
  void NormalizeRect();

  // Without an overlap this rectangle becomes all zeros and the answer is FALSE.
  BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::IntersectRect(this, lpRect1, lpRect2); }
  // An empty source is ignored, so a running union can start from an empty rectangle.
  BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::UnionRect(this, lpRect1, lpRect2); }
  // The second rectangle is cut away only where it spans the first completely in x or y, as the
  // rest must still be one rectangle; otherwise the first comes back whole.
  BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) { return ::SubtractRect(this, lpRectSrc1, lpRectSrc2); }

  void operator=(const RECT& srcRect) { ::CopyRect(this, &srcRect); }
  BOOL operator==(const RECT& rect) const { return ::EqualRect(this, &rect); }
  BOOL operator!=(const RECT& rect) const { return !::EqualRect(this, &rect); }
  // The operand's type picks the meaning: a point or size moves the rectangle, an LPCRECT grows it
  // side by side. From (10, 10, 20, 20), adding the point (1, 2) gives (11, 12, 21, 22), while
  // adding a rectangle of four ones gives (9, 9, 21, 21).
  void operator+=(POINT point) { OffsetRect(point); }
  void operator+=(SIZE size) { OffsetRect(size); }
  void operator+=(LPCRECT lpRect) { InflateRect(lpRect); }
  void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
  void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
  void operator-=(LPCRECT lpRect) { DeflateRect(lpRect); }
  void operator&=(const RECT& rect) { ::IntersectRect(this, this, &rect); }
  void operator|=(const RECT& rect) { ::UnionRect(this, this, &rect); }

  CRect operator+(POINT point) const { CRect r(*this); r.OffsetRect(point); return r; }
  CRect operator-(POINT point) const { CRect r(*this); r.OffsetRect(-point.x, -point.y); return r; }
  CRect operator+(SIZE size) const { CRect r(*this); r.OffsetRect(size); return r; }
  CRect operator-(SIZE size) const { CRect r(*this); r.OffsetRect(-size.cx, -size.cy); return r; }
  CRect operator+(LPCRECT lpRect) const { CRect r(*this); r.InflateRect(lpRect); return r; }
  CRect operator-(LPCRECT lpRect) const { CRect r(*this); r.DeflateRect(lpRect); return r; }
  // Exact match so "rect - &border" is not read as a pointer difference through LPRECT.
  CRect operator-(const CRect* lpRect) const { return *this - static_cast<LPCRECT>(lpRect); }
  CRect operator&(const RECT& rect2) const { CRect r; ::IntersectRect(&r, this, &rect2); return r; }
  CRect operator|(const RECT& rect2) const { CRect r; ::UnionRect(&r, this, &rect2); return r; }
  // Scales every coordinate by num / den, rounded as MulDiv rounds.
  CRect MulDiv(int nMultiplier, int nDivisor) const;
};
// A data member or a first virtual method in one of these classes would change its size and break
// the corner casts and the use as plain Win32 structures; the build stops here instead.
static_assert(sizeof(CPoint) == sizeof(POINT) && sizeof(CSize) == sizeof(SIZE) && sizeof(CRect) == sizeof(RECT));

inline CSize CPoint::operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
inline CRect CPoint::operator+(const RECT* lpRect) const { return CRect(lpRect) + *this; }
// The point stands on the left but is taken from the rectangle: (1, 2) minus a pointer to (10, 10,
// 20, 20) gives (9, 8, 19, 18).
inline CRect CPoint::operator-(const RECT* lpRect) const { return CRect(lpRect) - *this; }
inline CRect CSize::operator+(const RECT* lpRect) const { return CRect(lpRect) + *this; }
inline CRect CSize::operator-(const RECT* lpRect) const { return CRect(lpRect) - *this; }
