/*
 * Copies a block of pixels from a DC into a memory bitmap and later copies it back. Keep fills the
 * bitmap, Serves tells whether a coming paint is covered by it, and Restore blits it. The
 * rectangle stays in logical units and is converted again at each Restore, so the DC must map it
 * to the same pixel size as at Keep.
 */
#include "chartbase/DragPicture.h"

RECT CDragPicture::PaintedPart(CDC* dc, const RECT& area) {
  RECT clip{0, 0, 0, 0}, part{0, 0, 0, 0};
  if (!dc || dc->GetClipBox(&clip) == ERROR) return part;
  ::IntersectRect(&part, &clip, &area);
  return part;
}

RECT CDragPicture::ToDevice(CDC* dc, const RECT& rect) {
  RECT device = rect;
  dc->LPtoDP(&device);
  // With a y axis that points up, top 10 and bottom 50 can become -10 and -50; the swap keeps the
  // height positive.
  if (device.left > device.right) std::swap(device.left, device.right);
  if (device.top > device.bottom) std::swap(device.top, device.bottom);
  return device;
}

BOOL CDragPicture::Keep(CDC* dc, const RECT& rect) {
  Drop();
  if (!dc || ::IsRectEmpty(&rect)) return FALSE;
  const RECT device = ToDevice(dc, rect);
  const int w = device.right - device.left, h = device.bottom - device.top;
  HDC source = dc->GetSafeHdc();
  m_hdc = ::CreateCompatibleDC(source);
  // Made from the source, because a new memory DC holds a monochrome bitmap and would yield
  // another one.
  m_bitmap = m_hdc ? ::CreateCompatibleBitmap(source, w, h) : nullptr;
  if (!m_bitmap) {
    Drop();
    return FALSE;
  }
  m_old = ::SelectObject(m_hdc, m_bitmap);
  // Device pixels on both sides, whatever units the page draws in.
  const int saved = ::SaveDC(source);
  ::SetMapMode(source, MM_TEXT);
  ::SetWindowOrgEx(source, 0, 0, nullptr);
  ::SetViewportOrgEx(source, 0, 0, nullptr);
  ::BitBlt(m_hdc, 0, 0, w, h, source, device.left, device.top, SRCCOPY);
  ::RestoreDC(source, saved);
  m_rect = rect;
  return TRUE;
}

BOOL CDragPicture::Serves(CDC* dc, const RECT& area) const {
  if (!m_hdc || !dc) return FALSE;
  const RECT part = PaintedPart(dc, area);
  // An empty part would equal its empty intersection and pass the test below.
  if (::IsRectEmpty(&part)) return FALSE;
  RECT both;
  ::IntersectRect(&both, &part, &m_rect);
  return ::EqualRect(&both, &part);
}

BOOL CDragPicture::Restore(CDC* dc) const {
  if (!m_hdc || !dc) return FALSE;
  const RECT device = ToDevice(dc, m_rect);
  HDC target = dc->GetSafeHdc();
  const int saved = ::SaveDC(target);
  ::SetMapMode(target, MM_TEXT);
  ::SetWindowOrgEx(target, 0, 0, nullptr);
  ::SetViewportOrgEx(target, 0, 0, nullptr);
  ::BitBlt(target, device.left, device.top, device.right - device.left, device.bottom - device.top, m_hdc, 0, 0,
           SRCCOPY);
  ::RestoreDC(target, saved);
  return TRUE;
}

void CDragPicture::Drop() {
  // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
  if (m_hdc && m_old) ::SelectObject(m_hdc, m_old);
  if (m_bitmap) ::DeleteObject(m_bitmap);
  if (m_hdc) ::DeleteDC(m_hdc);
  m_hdc = nullptr;
  m_bitmap = nullptr;
  m_old = nullptr;
  m_rect = RECT{0, 0, 0, 0};
}
