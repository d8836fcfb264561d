#pragma once
// A device context that paints into its own bitmap over a rectangle of a target and copies the
// result back when released with copying or destroyed, so a control paints without flicker.
#include "mfc/Afx.h"

class CUiBufferedDC : public CDC {
public:
  enum {
    kBuffer = 0x01,        // ignored for printing targets, which are drawn into directly
    kFillBackground = 0x02,
    kMonochrome = 0x04,
    kDib32 = 0x08,
    kDeviceCoords = 0x10,  // else the buffer's window origin is the rectangle's top-left corner
    kCopyTarget = 0x20,
  };
  CUiBufferedDC(CDC* pTarget, const RECT* pRect = nullptr, DWORD dwFlags = kBuffer | kFillBackground);
  ~CUiBufferedDC() override;
  CUiBufferedDC(const CUiBufferedDC&) = delete;
  CUiBufferedDC& operator=(const CUiBufferedDC&) = delete;

  // Copies the buffer to the target when asked and detaches from it.
  void Release(bool bCopy = true);
  bool IsBuffered() const { return m_hBitmap != nullptr; }
  const CRect& GetRect() const { return m_rect; }

private:
  CDC* m_pTarget;
  CRect m_rect;
  HBITMAP m_hBitmap = nullptr;
  HGDIOBJ m_hOldBitmap = nullptr;
  bool m_bDeviceCoords = false;
  bool m_bReleased = false;
};
