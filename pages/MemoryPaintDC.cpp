/*
 * The constructor chooses between a clip-sized bitmap and the target's own handles, and the
 * destructor ends whichever m_bMemory recorded.
 */
#include "pages/MemoryPaintDC.h"

CMemoryPaintDC::CMemoryPaintDC(CDC* target) : m_pTarget(target) {
  target->GetClipBox(&m_rcClip);
  if (!target->IsPrinting() && CreateCompatibleDC(target) &&
      m_bitmap.CreateCompatibleBitmap(target, m_rcClip.Width(), m_rcClip.Height())) {
    m_bMemory = TRUE;
    m_pOldBitmap = SelectObject(&m_bitmap);
    // Drawing at the clip's corner, say (100, 40), lands on bitmap pixel (0, 0).
    SetWindowOrg(m_rcClip.left, m_rcClip.top);
    return;
  }
  // Printing (or no memory): share the target's contexts.
  if (m_hDC) DeleteDC();
  m_bPrinting = target->IsPrinting();
  m_hDC = target->m_hDC;
  m_hAttribDC = target->m_hAttribDC;
}

CMemoryPaintDC::~CMemoryPaintDC() {
  if (m_bMemory) {
    m_pTarget->BitBlt(m_rcClip.left, m_rcClip.top, m_rcClip.Width(), m_rcClip.Height(), this, m_rcClip.left,
                      m_rcClip.top, SRCCOPY);
    SelectObject(m_pOldBitmap);
    return;
  }
  // The handles are still the target's; clearing them stops the CDC destructor deleting them.
  m_hDC = m_hAttribDC = nullptr;
}
