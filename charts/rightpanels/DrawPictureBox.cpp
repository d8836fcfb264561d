/*
 * Shows an off-screen bitmap over a page. CreateBitmap must succeed before Draw paints, and the
 * object must also be shown. The bitmap keeps the size the area had when it was made, so a later
 * change of area only stretches the picture.
 */
#include "charts/rightpanels/DrawPictureBox.h"

#include "chartbase/QvViewObj.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"

namespace {

// Edge bits of the style word: left, right, top, bottom.
constexpr int kPictureEdgeLeft = 0x100, kPictureEdgeRight = 0x200, kPictureEdgeTop = 0x400, kPictureEdgeBottom = 0x800;

}  // namespace

// The 0xF00 part of the style turns on all four edge lines.
CDrawPictureBox::CDrawPictureBox(const RECT* area, CQvViewObj* host) : CQvDrawObj(area) {
  m_nStyle |= 0xF42;
  m_pHost = host;
  SetShown(0, nullptr);
}

CDrawPictureBox::~CDrawPictureBox() { delete m_pBitmap; }

// A second call discards the old bitmap and its picture, so pointers from GetBitmap go stale. An
// empty area fails and keeps the old one, though the mode bits are already added.
BOOL CDrawPictureBox::CreateBitmap(CQvViewObj* host, int modeBits) {
  if (host) m_pHost = host;
  m_nMode |= modeBits;
  const int width = m_rcArea.right - m_rcArea.left, height = m_rcArea.bottom - m_rcArea.top;
  if (width <= 0 || height <= 0) return FALSE;
  delete m_pBitmap;
  m_pBitmap = new CBitmap;
  CWindowDC desktop(CWnd::GetDesktopWindow());
  if (!m_pBitmap->CreateCompatibleBitmap(&desktop, width, height)) {
    delete m_pBitmap;
    m_pBitmap = nullptr;
    return FALSE;
  }
  return TRUE;
}

void CDrawPictureBox::Refresh(CQvViewObj* host, CDC* dc) {
  if (!host) return;
  if (dc) {
    Draw(dc, &m_rcPrev);
  } else {
    host->RedrawObject(nullptr);
  }
}

void CDrawPictureBox::Draw(CDC* dc, const RECT*) {
  if (!dc || !IsShown() || !m_pBitmap) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CDC memory;
  if (memory.CreateCompatibleDC(dc)) {
    // GDI allows a bitmap in only one DC at a time, so the owner must have deselected it after
    // painting.
    CBitmap* old = memory.SelectObject(m_pBitmap);
    BITMAP info{};
    m_pBitmap->GetBitmap(&info);
    // The picture covers the area and its edge lines (two pixels past right and bottom).
    dc->StretchBlt(m_rcArea.left, m_rcArea.top, m_rcArea.right - m_rcArea.left + 4, m_rcArea.bottom - m_rcArea.top + 4,
                   &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    memory.SelectObject(old);
  }
  DrawEdges(dc);
  dc->SetBkMode(oldMode);
}

// LineTo leaves out its end point: with a top of 0 and a bottom of 100, the side lines cover rows
// 0 to 101.
void CDrawPictureBox::DrawEdges(CDC* dc) {
  if (!(m_nStyle & 0xF00)) return;
  CPen white(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* old = dc->SelectObject(&white);
  const RECT& r = m_rcArea;
  if (m_nStyle & kPictureEdgeLeft) {
    dc->MoveTo(r.left, r.top), dc->LineTo(r.left, r.bottom + 2);
    dc->MoveTo(r.left + 1, r.top), dc->LineTo(r.left + 1, r.bottom + 2);
  }
  if (m_nStyle & kPictureEdgeRight) {
    dc->MoveTo(r.right + 1, r.top), dc->LineTo(r.right + 1, r.bottom + 2);
    dc->MoveTo(r.right - 1, r.top), dc->LineTo(r.right - 1, r.bottom + 2);
  }
  if (m_nStyle & kPictureEdgeTop) dc->MoveTo(r.left, r.top), dc->LineTo(r.right + 2, r.top);
  if (m_nStyle & kPictureEdgeBottom) dc->MoveTo(r.left - 1, r.bottom + 2), dc->LineTo(r.right + 3, r.bottom + 2);
  // The pen must leave the DC before its destructor runs.
  dc->SelectObject(old);
}
