#pragma once
// A device context that paints into its own bitmap over a rectangle of a target and copies the
// result back when finished with copying or destroyed, so a control paints without flicker. Not
// buffering (or for a printer), it shares the target's handles, so callers draw the same way.
#include "mfc/Afx.h"

class CUiBufferedDC : public CDC {
public:
  enum {
    kBuffer = 0x01,        // ignored for printing targets, which are drawn into directly
    kFillBackground = 0x02,
    kMonochrome = 0x04,
    kDib32 = 0x08,         // a 32-bit DIB section whose pixels are reachable through m_pBits
    kDeviceCoords = 0x10,  // else the buffer's window origin is the rectangle's top-left corner
    kCopyTarget = 0x20,    // starts with the target's pixels; wins over kFillBackground
  };
  CUiBufferedDC() = default;
  CUiBufferedDC(CDC* pTarget, const RECT* pRect = nullptr, DWORD dwFlags = kBuffer | kFillBackground);
  ~CUiBufferedDC() override;
  CUiBufferedDC(const CUiBufferedDC&) = delete;
  CUiBufferedDC& operator=(const CUiBufferedDC&) = delete;

  // Starts buffering over the rectangle (the target's clip box when none is given).
  void Begin(CDC* pTarget, const RECT* pRect, DWORD dwFlags);
  // Ends buffering, copying the buffer to the target first when asked; may run twice.
  void Finish(bool bCopy = true);
  void Release(bool bCopy = true) { Finish(bCopy); }

  bool IsActive() const { return m_pTarget != nullptr; }
  bool IsBuffered() const { return m_bMemory && m_bitmap.GetSafeHandle() != nullptr; }
  const CRect& GetRect() const { return m_rect; }

  CBitmap m_bitmap;
  CBitmap* m_pOldBitmap = nullptr;
  CDC* m_pTarget = nullptr;
  CRect m_rect;
  BOOL m_bMemory = FALSE;
  void* m_pBits = nullptr;

private:
  bool m_bDeviceCoords = false;
};

// A bottom-up 32-bit DIB section and its pixels (0x00RRGGBB); null when either cannot be made.
HBITMAP CreateDib32(HDC hDC, int cx, int cy, void** ppBits);
