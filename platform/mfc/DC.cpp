/*
 * Implements the device context wrapper and the three window-bound forms that acquire a handle in
 * their constructor and give it back in their destructor. Colour, mode and mapping setters go to
 * the output handle and, when it differs, to the attribute handle too, and the attribute handle's
 * answer is the one returned. Raw handles are wrapped through a per-thread temporary map whose
 * wrappers do not own them. A CDC that still holds m_hDC at destruction deletes it, so a borrowed
 * handle has to be detached first.
 */
#include "mfc/DC.h"

#include <unordered_map>

#include "mfc/TempMap.h"

#include "mfc/Wnd.h"

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

// One map per thread, so a wrapper made on one thread is not found on another. The callback nulls
// both handles of a wrapper, which keeps ~CDC from calling DeleteDC on a handle the wrapper only
// borrows.
CTempHandleMap<HDC, CDC>& TempDCs() {
  thread_local CTempHandleMap<HDC, CDC> temps([](CDC* p) { p->m_hDC = p->m_hAttribDC = nullptr; });
  return temps;
}

}  // namespace

CDC::~CDC() {
  if (m_hDC != nullptr) ::DeleteDC(Detach());
}

// The wrapper belongs to the temporary map: callers must not delete it or keep it past
// DeleteTempMap. A null handle gives null without touching the map.
CDC* CDC::FromHandle(HDC hDC) {
  if (hDC == nullptr) return nullptr;
  return TempDCs().Get(hDC, [](HDC h) {
    CDC* p = new CDC;
    p->m_hDC = p->m_hAttribDC = h;
    return p;
  });
}

void CDC::DeleteTempMap() { TempDCs().Clear(); }

// A null handle is refused and leaves the object as it was, which lets the Create functions and
// the window forms pass on an acquisition result unchecked. A handle already held is overwritten,
// not released.
BOOL CDC::Attach(HDC hDC) {
  if (hDC == nullptr) return FALSE;
  m_hDC = m_hAttribDC = hDC;
  return TRUE;
}

// Clears both handles but returns only the output one. If a different attribute handle was set,
// whoever set it must still hold it.
HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

// Detach runs before the handle is deleted, so ~CDC finds null and does not delete it a second
// time.
BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

// With two handles the object is selected into both, and the previous object reported is the
// attribute DC's. Selecting the returned object again therefore also reaches both.
CGdiObject* CDC::SelectGdiObject(HGDIOBJ hObject) {
  if (hObject == nullptr) return nullptr;
  HGDIOBJ hOld = nullptr;
  if (m_hDC != m_hAttribDC && m_hDC != nullptr) hOld = ::SelectObject(m_hDC, hObject);
  if (m_hAttribDC != nullptr) hOld = ::SelectObject(m_hAttribDC, hObject);
  return CGdiObject::FromHandle(hOld);
}

// Attribute setters act on both handles when they differ.
#define BOTH_DCS(call)                                               \
  if (m_hDC != m_hAttribDC && m_hDC != nullptr) (void)::call;        \
  return m_hAttribDC != nullptr ? ::call : 0

// With one shared handle only the second call runs, so old is the real previous colour; a repeated
// call would return the colour just set. With two handles the attribute DC's old value wins,
// matching what GetBkColor reads.
COLORREF CDC::SetBkColor(COLORREF c) {
  COLORREF old = 0;
  if (m_hDC != m_hAttribDC) old = ::SetBkColor(m_hDC, c);
  if (m_hAttribDC != nullptr) old = ::SetBkColor(m_hAttribDC, c);
  return old;
}
COLORREF CDC::SetTextColor(COLORREF c) {
  COLORREF old = 0;
  if (m_hDC != m_hAttribDC) old = ::SetTextColor(m_hDC, c);
  if (m_hAttribDC != nullptr) old = ::SetTextColor(m_hAttribDC, c);
  return old;
}
int CDC::SetBkMode(int nBkMode) {
  int old = 0;
  if (m_hDC != m_hAttribDC) old = ::SetBkMode(m_hDC, nBkMode);
  if (m_hAttribDC != nullptr) old = ::SetBkMode(m_hAttribDC, nBkMode);
  return old;
}
UINT CDC::SetTextAlign(UINT nFlags) {
  UINT old = 0;
  if (m_hDC != m_hAttribDC) old = ::SetTextAlign(m_hDC, nFlags);
  if (m_hAttribDC != nullptr) old = ::SetTextAlign(m_hAttribDC, nFlags);
  return old;
}
int CDC::SetROP2(int nDrawMode) {
  int old = 0;
  if (m_hDC != m_hAttribDC) old = ::SetROP2(m_hDC, nDrawMode);
  if (m_hAttribDC != nullptr) old = ::SetROP2(m_hAttribDC, nDrawMode);
  return old;
}
int CDC::SetPolyFillMode(int n) {
  int old = 0;
  if (m_hDC != m_hAttribDC) old = ::SetPolyFillMode(m_hDC, n);
  if (m_hAttribDC != nullptr) old = ::SetPolyFillMode(m_hAttribDC, n);
  return old;
}
int CDC::SetStretchBltMode(int n) {
  int old = 0;
  if (m_hDC != m_hAttribDC) old = ::SetStretchBltMode(m_hDC, n);
  if (m_hAttribDC != nullptr) old = ::SetStretchBltMode(m_hAttribDC, n);
  return old;
}
int CDC::SetTextCharacterExtra(int n) {
  int old = 0;
  if (m_hDC != m_hAttribDC) old = ::SetTextCharacterExtra(m_hDC, n);
  if (m_hAttribDC != nullptr) old = ::SetTextCharacterExtra(m_hAttribDC, n);
  return old;
}
// Both handles need the same mapping: coordinates are converted through m_hAttribDC but drawn
// through m_hDC.
int CDC::SetMapMode(int nMapMode) {
  int old = 0;
  if (m_hDC != m_hAttribDC) old = ::SetMapMode(m_hDC, nMapMode);
  if (m_hAttribDC != nullptr) old = ::SetMapMode(m_hAttribDC, nMapMode);
  return old;
}
#undef BOTH_DCS

CPoint CDC::GetBrushOrg() const {
  POINT pt{};
  ::GetBrushOrgEx(m_hDC, &pt);
  return pt;
}
// Works on the output handle only, as GetBrushOrg does, because the brush origin matters just
// where pixels are painted.
CPoint CDC::SetBrushOrg(int x, int y) {
  POINT pt{};
  ::SetBrushOrgEx(m_hDC, x, y, &pt);
  return pt;
}
CPoint CDC::GetViewportOrg() const {
  POINT pt{};
  ::GetViewportOrgEx(m_hAttribDC, &pt);
  return pt;
}
CPoint CDC::SetViewportOrg(int x, int y) {
  POINT pt{};
  if (m_hDC != m_hAttribDC) ::SetViewportOrgEx(m_hDC, x, y, &pt);
  if (m_hAttribDC != nullptr) ::SetViewportOrgEx(m_hAttribDC, x, y, &pt);
  return pt;
}
// Offsets add up, so a shared handle must be moved once only: an offset of 5 applied by both calls
// would shift the origin by 10. The comparison of the handles prevents that. The result is the
// origin before the move.
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
  POINT pt{};
  if (m_hDC != m_hAttribDC) ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &pt);
  if (m_hAttribDC != nullptr) ::OffsetViewportOrgEx(m_hAttribDC, nWidth, nHeight, &pt);
  return pt;
}
CSize CDC::GetViewportExt() const {
  SIZE s{};
  ::GetViewportExtEx(m_hAttribDC, &s);
  return s;
}
CSize CDC::SetViewportExt(int cx, int cy) {
  SIZE s{};
  if (m_hDC != m_hAttribDC) ::SetViewportExtEx(m_hDC, cx, cy, &s);
  if (m_hAttribDC != nullptr) ::SetViewportExtEx(m_hAttribDC, cx, cy, &s);
  return s;
}
CPoint CDC::GetWindowOrg() const {
  POINT pt{};
  ::GetWindowOrgEx(m_hAttribDC, &pt);
  return pt;
}
CPoint CDC::SetWindowOrg(int x, int y) {
  POINT pt{};
  if (m_hDC != m_hAttribDC) ::SetWindowOrgEx(m_hDC, x, y, &pt);
  if (m_hAttribDC != nullptr) ::SetWindowOrgEx(m_hAttribDC, x, y, &pt);
  return pt;
}
CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight) {
  POINT pt{};
  if (m_hDC != m_hAttribDC) ::OffsetWindowOrgEx(m_hDC, nWidth, nHeight, &pt);
  if (m_hAttribDC != nullptr) ::OffsetWindowOrgEx(m_hAttribDC, nWidth, nHeight, &pt);
  return pt;
}
CSize CDC::GetWindowExt() const {
  SIZE s{};
  ::GetWindowExtEx(m_hAttribDC, &s);
  return s;
}
CSize CDC::SetWindowExt(int cx, int cy) {
  SIZE s{};
  if (m_hDC != m_hAttribDC) ::SetWindowExtEx(m_hDC, cx, cy, &s);
  if (m_hAttribDC != nullptr) ::SetWindowExtEx(m_hAttribDC, cx, cy, &s);
  return s;
}

// Sizes convert as vectors: the origin's image is taken off.
void CDC::DPtoLP(LPSIZE lpSize) const {
  // With the viewport origin at (10,10) in MM_TEXT, a size of (100,50) maps to (90,40) and the
  // origin to (-10,-10), so the difference is (100,50) again. The sign is kept: where logical y
  // runs upwards, a positive cy comes out negative.
  POINT pts[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
  ::DPtoLP(m_hAttribDC, pts, 2);
  lpSize->cx = pts[1].x - pts[0].x;
  lpSize->cy = pts[1].y - pts[0].y;
}
void CDC::LPtoDP(LPSIZE lpSize) const {
  POINT pts[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
  ::LPtoDP(m_hAttribDC, pts, 2);
  lpSize->cx = pts[1].x - pts[0].x;
  lpSize->cy = pts[1].y - pts[0].y;
}

CPoint CDC::GetCurrentPosition() const {
  POINT pt{};
  ::GetCurrentPositionEx(m_hAttribDC, &pt);
  return pt;
}
// Returns the position before the move, or (0,0) when there is no handle to ask.
CPoint CDC::MoveTo(int x, int y) {
  POINT pt{};
  if (m_hDC != m_hAttribDC && m_hDC != nullptr) ::MoveToEx(m_hDC, x, y, &pt);
  if (m_hAttribDC != nullptr) ::MoveToEx(m_hAttribDC, x, y, &pt);
  return pt;
}
BOOL CDC::LineTo(int x, int y) {
  // Nothing is drawn on the attribute DC; its position is just moved to the line's end, so that
  // GetCurrentPosition, which reads that handle, agrees with the output DC.
  if (m_hAttribDC != nullptr && m_hAttribDC != m_hDC) ::MoveToEx(m_hAttribDC, x, y, nullptr);
  return ::LineTo(m_hDC, x, y);
}

// Paints by opaque text output with no characters, which fills the rectangle with the background
// colour and needs no brush. The background colour of m_hDC stays at clr afterwards.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  RECT r = {x, y, x + cx, y + cy};
  FillSolidRect(&r, clr);
}
void CDC::Draw3dRect(LPCRECT r, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, clrTopLeft, clrBottomRight);
}
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  // The top and left strips stop one unit short, leaving the top right and bottom left corners to
  // the other colour. With x = 10 and cx = 20 the top strip covers 10 to 28.
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  // A width of -1 builds the strip backwards from the outer edge: with x = 10 and cx = 20 it spans
  // 30 to 29, the last column inside the rectangle.
  FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
  FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

CSize CDC::TabbedTextOut(int x, int y, LPCSTR s, int n, int nTabs, LPINT tabs, int origin) {
  // The result packs the width in the low word and the height in the high word.
  LONG r = ::TabbedTextOut(m_hDC, x, y, s, n, nTabs, tabs, origin);
  return CSize(LOWORD(r), HIWORD(r));
}
CSize CDC::GetTextExtent(LPCSTR s, int n) const {
  SIZE size{};
  ::GetTextExtentPoint32(m_hAttribDC, s, n, &size);
  return size;
}
// Measures with the font of the output DC, whereas GetTextExtent uses the attribute DC; the two
// can differ only when the handles do.
CSize CDC::GetOutputTextExtent(LPCSTR s, int n) const {
  SIZE size{};
  ::GetTextExtentPoint32(m_hDC, s, n, &size);
  return size;
}
CSize CDC::GetTabbedTextExtent(LPCSTR s, int n, int nTabs, LPINT tabs) const {
  DWORD r = ::GetTabbedTextExtent(m_hAttribDC, s, n, nTabs, tabs);
  return CSize(LOWORD(r), HIWORD(r));
}

// Reads pWnd directly, so it must not be null. If BeginPaint fails the constructor throws, and
// ~CDC then finds no handle to delete.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) {
  if (!Attach(::BeginPaint(m_hWnd, &m_ps))) AfxThrowResourceException();
}
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // The handle ended with EndPaint and must not reach DeleteDC, so it is dropped before ~CDC runs.
  Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(AfxHwndOf(pWnd)) {
  if (!Attach(::GetDC(m_hWnd))) AfxThrowResourceException();
}
// Detach hands the handle to ReleaseDC and clears it in one step, so ~CDC does not also delete a
// DC that came from GetDC.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

// Covers the whole window including its frame and caption, with the origin at the window's top
// left corner rather than the client area's.
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(AfxHwndOf(pWnd)) {
  if (!Attach(::GetWindowDC(m_hWnd))) AfxThrowResourceException();
}
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

