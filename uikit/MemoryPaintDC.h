#pragma once
// A double buffer over a target DC: drawing goes to a memory bitmap of the target's clip box, in
// the target's coordinates, and is copied back when the object ends. Printing (or a buffer that
// cannot be made) draws straight on the target.
#include "mfc/Afx.h"

class CMemoryPaintDC : public CDC {
public:
  explicit CMemoryPaintDC(CDC* target);
  ~CMemoryPaintDC() override;
  CMemoryPaintDC(const CMemoryPaintDC&) = delete;
  CMemoryPaintDC& operator=(const CMemoryPaintDC&) = delete;
  CMemoryPaintDC* operator->() { return this; }
  operator CMemoryPaintDC*() { return this; }

private:
  CDC* m_target;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  CRect m_rect;
  bool m_memory = false;
};
