#include "docking/UiBufferedDC.h"

CUiBufferedDC::CUiBufferedDC(CDC* pTarget, const RECT* pRect, DWORD dwFlags) : m_pTarget(pTarget) {
  if (pRect) m_rect = *pRect;
  else if (pTarget) pTarget->GetClipBox(&m_rect);
  m_bDeviceCoords = (dwFlags & kDeviceCoords) != 0;
  bool buffer = (dwFlags & kBuffer) && pTarget && !pTarget->IsPrinting() && !m_rect.IsRectEmpty();
  if (!buffer) {
    // Draw straight into the target.
    if (pTarget) {
      m_hDC = pTarget->GetSafeHdc();
      m_hAttribDC = m_hDC;
    }
    m_bReleased = true;
    return;
  }
  HDC target = pTarget->GetSafeHdc();
  HDC mem = ::CreateCompatibleDC(target);
  int cx = m_rect.Width(), cy = m_rect.Height();
  if (dwFlags & kMonochrome) {
    m_hBitmap = ::CreateBitmap(cx, cy, 1, 1, nullptr);
  } else if (dwFlags & kDib32) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = -cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    m_hBitmap = ::CreateDIBSection(target, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  } else {
    m_hBitmap = ::CreateCompatibleBitmap(target, cx, cy);
  }
  if (!mem || !m_hBitmap) {
    if (mem) ::DeleteDC(mem);
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_hDC = m_hAttribDC = target;
    m_bReleased = true;
    return;
  }
  Attach(mem);
  m_hOldBitmap = ::SelectObject(mem, m_hBitmap);
  if (!m_bDeviceCoords) {
    ::SetMapMode(mem, ::GetMapMode(target));
    ::SetWindowOrgEx(mem, m_rect.left, m_rect.top, nullptr);
  }
  ::SelectObject(mem, ::GetCurrentObject(target, OBJ_FONT));
  ::SetTextColor(mem, ::GetTextColor(target));
  ::SetBkColor(mem, ::GetBkColor(target));
  if (dwFlags & kCopyTarget) {
    ::BitBlt(mem, m_rect.left, m_rect.top, cx, cy, target, m_rect.left, m_rect.top, SRCCOPY);
  } else if (dwFlags & kFillBackground) {
    HBRUSH b = ::CreateSolidBrush(::GetBkColor(target));
    RECT r = m_rect;
    if (m_bDeviceCoords) ::OffsetRect(&r, -m_rect.left, -m_rect.top);
    ::FillRect(mem, &r, b);
    ::DeleteObject(b);
  }
}

CUiBufferedDC::~CUiBufferedDC() { Release(true); }

void CUiBufferedDC::Release(bool bCopy) {
  if (m_bReleased) {
    if (!m_hBitmap) {
      m_hDC = m_hAttribDC = nullptr;  // the target's handle is not ours to delete
    }
    return;
  }
  m_bReleased = true;
  HDC mem = m_hDC;
  // A caller that deselected the bitmap before release copies nothing back.
  bool selected = ::GetCurrentObject(mem, OBJ_BITMAP) == m_hBitmap;
  if (bCopy && selected && m_pTarget) {
    int sx = m_bDeviceCoords ? 0 : m_rect.left, sy = m_bDeviceCoords ? 0 : m_rect.top;
    ::BitBlt(m_pTarget->GetSafeHdc(), m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), mem, sx, sy,
             SRCCOPY);
  }
  if (selected) ::SelectObject(mem, m_hOldBitmap);
  ::DeleteObject(m_hBitmap);
  m_hBitmap = nullptr;
  DeleteDC();
}
