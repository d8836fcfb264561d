#include "uikit/MemoryPaintDC.h"

#include <algorithm>

CMemoryPaintDC::CMemoryPaintDC(CDC* target) : m_target(target) {
  target->GetClipBox(&m_rect);
  if (!target->IsPrinting() && CreateCompatibleDC(target) &&
      m_bitmap.CreateCompatibleBitmap(target, std::max(1, m_rect.Width()), std::max(1, m_rect.Height()))) {
    m_hAttribDC = m_hDC;
    m_oldBitmap = SelectObject(&m_bitmap);
    SetWindowOrg(m_rect.left, m_rect.top);
    m_memory = true;
    return;
  }
  // Printing, or no memory for the buffer: draw straight on the target's contexts.
  if (m_hDC) DeleteDC();
  m_bPrinting = target->IsPrinting();
  m_hDC = target->m_hDC;
  m_hAttribDC = target->m_hAttribDC;
}

CMemoryPaintDC::~CMemoryPaintDC() {
  if (!m_memory) {
    // The target's handles were borrowed: do not let CDC delete them.
    m_hDC = m_hAttribDC = nullptr;
    return;
  }
  m_target->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
  SelectObject(m_oldBitmap);
  m_bitmap.DeleteObject();
  DeleteDC();
}
