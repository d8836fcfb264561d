#include "docking/UiCommandIcon.h"

#include "docking/PaintManager.h"

CUiCommandIcon& CUiCommandIcon::operator=(const CUiCommandIcon& other) {
  if (this == &other) return *this;
  Empty();
  if (other.m_hBitmap) {
    m_hBitmap = CUiPaintManager::CopyBitmapToDIB32(other.m_hBitmap, nullptr, nullptr);
    m_clrTransparent = other.m_clrTransparent;
  }
  if (other.m_hIcon) m_hIcon = ::CopyIcon(other.m_hIcon);
  m_size = other.m_size;
  return *this;
}

CUiCommandIcon::~CUiCommandIcon() { Empty(); }

void CUiCommandIcon::Empty() {
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  if (m_hIcon) ::DestroyIcon(m_hIcon);
  m_hBitmap = nullptr;
  m_hIcon = nullptr;
  m_size = CSize(0, 0);
}

void CUiCommandIcon::AssignIcon(HICON hIcon, bool bCopy) {
  Empty();
  if (!hIcon) return;
  m_hIcon = bCopy ? ::CopyIcon(hIcon) : hIcon;
  ICONINFO ii{};
  if (m_hIcon && ::GetIconInfo(m_hIcon, &ii)) {
    BITMAP bm{};
    ::GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
    m_size = CSize(bm.bmWidth, ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2);
    if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
    if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
  }
}

void CUiCommandIcon::AssignBitmapPart(HBITMAP hBitmap, COLORREF clrTransparent, const CRect& rcPart) {
  Empty();
  if (!hBitmap || rcPart.IsRectEmpty()) return;
  m_hBitmap = CUiPaintManager::CopyBitmapToDIB32(hBitmap, &rcPart, nullptr);
  if (!m_hBitmap) return;
  m_clrTransparent = clrTransparent;
  m_size = rcPart.Size();
}

HICON CUiCommandIcon::GetIconHandle(bool bCreate) {
  if (!m_hIcon && m_hBitmap && bCreate) m_hIcon = CUiPaintManager::BitmapToIcon(m_hBitmap, m_clrTransparent, nullptr, false);
  return m_hIcon;
}

HICON CUiCommandIcon::DetachIconHandle(bool bCreate) {
  HICON h = GetIconHandle(bCreate);
  m_hIcon = nullptr;
  if (!m_hBitmap) m_size = CSize(0, 0);
  return h;
}

void CUiCommandIcon::Paint(CDC& dc, const CRect& rc, int nMode, HBRUSH hBrush, COLORREF clrBlend,
                           double dBlendRatio) {
  HICON icon = GetIconHandle(true);
  if (!icon) return;
  int cx = m_size.cx, cy = m_size.cy;
  if (nMode == 0) {
    ::DrawIconEx(dc.GetSafeHdc(), rc.left, rc.top, icon, cx, cy, 0, nullptr, DI_NORMAL);
    return;
  }
  if (nMode != 3 || clrBlend == (COLORREF)-1) {
    ::DrawState(dc.GetSafeHdc(), hBrush, nullptr, (LPARAM)icon, 0, rc.left, rc.top, cx, cy, DST_ICON | DSS_MONO);
    return;
  }
  // Grey of the picture, moved toward the blend colour by the ratio, opaque pixels only.
  ICONINFO ii{};
  if (!::GetIconInfo(icon, &ii)) return;
  HDC screen = ::GetDC(nullptr);
  HDC color = ::CreateCompatibleDC(screen), mask = ::CreateCompatibleDC(screen);
  HGDIOBJ oc = ::SelectObject(color, ii.hbmColor), om = ::SelectObject(mask, ii.hbmMask);
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) {
      if (::GetPixel(mask, x, y) != RGB(0, 0, 0)) continue;
      COLORREF c = ::GetPixel(color, x, y);
      int grey = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
      auto mix = [&](int ch) { return (BYTE)(grey + (ch - grey) * dBlendRatio); };
      ::SetPixel(dc.GetSafeHdc(), rc.left + x, rc.top + y,
                 RGB(mix(GetRValue(clrBlend)), mix(GetGValue(clrBlend)), mix(GetBValue(clrBlend))));
    }
  ::SelectObject(color, oc);
  ::SelectObject(mask, om);
  ::DeleteDC(color);
  ::DeleteDC(mask);
  ::ReleaseDC(nullptr, screen);
  if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
  if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
}
