#pragma once
// A double-buffer device context: drawing goes into a memory bitmap of the target's clip box, in
// the target's coordinates, and is copied to the target when the object goes. On a printer it
// draws straight onto the target.
#include "mfc/Afx.h"

class CMemoryPaintDC : public CDC {
 public:
  explicit CMemoryPaintDC(CDC* target);
  ~CMemoryPaintDC() override;
  CMemoryPaintDC(const CMemoryPaintDC&) = delete;
  CMemoryPaintDC& operator=(const CMemoryPaintDC&) = delete;

  BOOL IsMemory() const { return m_bMemory; }
  const CRect& GetClip() const { return m_rcClip; }

 private:
  CDC* m_pTarget;
  CBitmap m_bitmap;
  CBitmap* m_pOldBitmap = nullptr;
  CRect m_rcClip;
  BOOL m_bMemory = FALSE;
};
