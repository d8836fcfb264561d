/*
 * Redirects drawing for a rectangle of a target into an off-screen bitmap, or straight to the
 * target's own handles when buffering is off or the target is printing. Begin chooses the mode,
 * sizes the bitmap and prepares coordinates, colours and starting pixels; Finish copies the bitmap
 * back if asked and resets the state. Begin first runs Finish without copying, so reuse drops an
 * unfinished picture, while the destructor finishes with a copy. The target must therefore outlive
 * the buffer or an explicit Finish.
 */
#include "docking/UiBufferedDC.h"

HBITMAP CreateDib32(HDC hDC, int cx, int cy, void** ppBits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = cx;
  bi.bmiHeader.biHeight = cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  bi.bmiHeader.biSizeImage = (DWORD)cx * (DWORD)cy;
  void* bits = nullptr;
  HBITMAP h = ::CreateDIBSection(hDC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (h && !bits) {
    ::DeleteObject(h);
    h = nullptr;
  }
  *ppBits = h ? bits : nullptr;
  return h;
}

CUiBufferedDC::CUiBufferedDC(CDC* pTarget, const RECT* pRect, DWORD dwFlags) {
  if (pTarget) Begin(pTarget, pRect, dwFlags);
}

CUiBufferedDC::~CUiBufferedDC() {
  // Finish comes first: it takes the bitmap out of the DC so that it can be deleted, and clears
  // m_hDC in shared mode so that DeleteDC is not called for the target's handle.
  Finish(true);
  m_bitmap.DeleteObject();
  if (m_hDC) DeleteDC();
}

void CUiBufferedDC::Begin(CDC* pTarget, const RECT* pRect, DWORD dwFlags) {
  Finish(false);
  if (!pTarget) return;
  m_pTarget = pTarget;
  m_pOldBitmap = nullptr;
  m_bMemory = (dwFlags & kBuffer) && !pTarget->IsPrinting();
  m_bDeviceCoords = (dwFlags & kDeviceCoords) != 0;
  if (pRect) m_rect = *pRect;
  else pTarget->GetClipBox(&m_rect);

  if (m_bMemory) {
    m_bitmap.DeleteObject();
    if (m_hDC) DeleteDC();
    Attach(::CreateCompatibleDC(AfxHdcOf(pTarget)));
    // The bitmap is sized in pixels, so a logical rectangle is converted here and turned back once
    // the DC has the target's mapping mode.
    if (!m_bDeviceCoords) pTarget->LPtoDP(&m_rect);
    int cx = m_rect.Width(), cy = m_rect.Height();
    HBITMAP hBitmap = nullptr;
    if (dwFlags & kMonochrome) {
      hBitmap = ::CreateBitmap(cx, cy, 1, 1, nullptr);
    } else if (dwFlags & kDib32) {
      void* bits = nullptr;
      hBitmap = CreateDib32(AfxHdcOf(pTarget), cx, cy, &bits);
      if (!hBitmap) {
        // Callers that need the pixels check m_pBits; drawing here then shows nowhere.
        if (!m_bDeviceCoords) pTarget->DPtoLP(&m_rect);
        return;
      }
      m_pBits = bits;
    } else {
      hBitmap = ::CreateCompatibleBitmap(AfxHdcOf(pTarget), cx, cy);
    }
    m_bitmap.Attach(hBitmap);
    m_pOldBitmap = SelectObject(&m_bitmap);
    if (!m_bDeviceCoords) {
      SetMapMode(pTarget->GetMapMode());
      pTarget->DPtoLP(&m_rect);
      // Lets callers keep the target's coordinates: with one unit per pixel and a rectangle at
      // (10, 20), drawing at (10, 20) lands on bitmap pixel (0, 0).
      SetWindowOrg(m_rect.left, m_rect.top);
    }
    // Text drawn into the buffer looks as it would on the target.
    ::SelectObject(m_hDC, ::GetCurrentObject(AfxHdcOf(pTarget), OBJ_FONT));
    ::SetTextColor(m_hDC, ::GetTextColor(AfxHdcOf(pTarget)));
    ::SetBkColor(m_hDC, ::GetBkColor(AfxHdcOf(pTarget)));
  } else {
    m_hDC = pTarget->m_hDC;
    m_hAttribDC = pTarget->m_hAttribDC;
    if (pTarget->IsPrinting()) m_bPrinting = TRUE;
  }

  CPoint origin = m_bMemory && m_bDeviceCoords ? CPoint(0, 0) : m_rect.TopLeft();
  if (dwFlags & kCopyTarget) {
    // Shared handles already lead to the target's pixels, so without a buffer there is nothing to
    // copy.
    if (m_bMemory)
      BitBlt(origin.x, origin.y, m_rect.Width(), m_rect.Height(), pTarget, m_rect.left, m_rect.top, SRCCOPY);
  } else if (dwFlags & kFillBackground) {
    CRect fill(origin, m_rect.Size());
    FillSolidRect(&fill, ::GetBkColor(pTarget->m_hAttribDC ? pTarget->m_hAttribDC : pTarget->m_hDC));
  }
}

void CUiBufferedDC::Finish(bool bCopy) {
  if (!m_pTarget) return;
  if (m_bMemory) {
    if (bCopy && m_bitmap.GetSafeHandle()) {
      int sx = m_bDeviceCoords ? 0 : m_rect.left, sy = m_bDeviceCoords ? 0 : m_rect.top;
      m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, sx, sy, SRCCOPY);
    }
    if (m_pOldBitmap) SelectObject(m_pOldBitmap);
  } else {
    // The shared handles are the target's: dropped, not released.
    m_hDC = m_hAttribDC = nullptr;
    m_bPrinting = FALSE;
  }
  m_pTarget = nullptr;
  m_pOldBitmap = nullptr;
  m_rect.SetRectEmpty();
  m_bMemory = FALSE;
  m_pBits = nullptr;
}
