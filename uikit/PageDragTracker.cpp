/*
 * Lets the user drag the gap between two windows and tells their owner how far it moved.
 * GetHotRect works out the gap, OnLButtonDown captures the mouse there, OnMouseMove shifts an
 * inverted bar and OnLButtonUp sends the total move. The windows are not resized by the drag
 * itself; the owner can do that with StretchWindow. m_pFirst, m_pSecond and m_pOwner must be set
 * before a press is taken, and bit 0 of m_nFlags must stay the same during a drag.
 */
#include "uikit/PageDragTracker.h"

#include <algorithm>

CPageDragTracker::CPageDragTracker()
    : m_pFirst(nullptr), m_pSecond(nullptr), m_nFlags(2), m_pOwner(nullptr), m_bDragging(FALSE), m_ptStart(-1, -1),
      m_ptLast(-1, -1), m_nGapX(0), m_nGapY(0), m_hCursor(nullptr) {
  m_hCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE((m_nFlags & 1) ? 28549 : 28551));
  m_bOwnCursor = m_hCursor != nullptr;
  // Without the program's cursor the shared system one serves, and is not destroyed.
  if (m_hCursor == nullptr) m_hCursor = ::LoadCursor(nullptr, (m_nFlags & 1) ? IDC_SIZEWE : IDC_SIZENS);
}

CPageDragTracker::~CPageDragTracker() {
  if (m_hCursor && m_bOwnCursor) ::DestroyCursor(m_hCursor);
}

BOOL CPageDragTracker::GetHotRect(CRect& rect) {
  if (!m_pFirst || !m_pSecond || !m_pOwner) return FALSE;
  CRect a, b;
  m_pFirst->GetWindowRect(&a);
  m_pSecond->GetWindowRect(&b);
  m_pOwner->ScreenToClient(&a);
  m_pOwner->ScreenToClient(&b);
  if (m_nFlags & 1) {
    rect.SetRect(a.right, a.top, b.left, a.bottom);
    m_nGapX = rect.Width();
    m_nGapY = a.Height();
    return TRUE;
  }
  rect.SetRect(a.left, a.bottom, a.right, b.top);
  m_nGapX = a.Width();
  m_nGapY = rect.Height();
  return rect.Height() > 0;
}

int CPageDragTracker::Clamp(CPoint point) const {
  CRect client;
  m_pOwner->GetClientRect(&client);
  // Keeps the bar two gap widths off each edge: a gap of 6 in a client 200 wide allows 12 to 188.
  // In a tiny window std::max stops the upper bound from falling below the lower one, which
  // std::clamp does not allow.
  if (m_nFlags & 1) return std::clamp<int>(point.x, client.left + 2 * m_nGapX, std::max<int>(client.left + 2 * m_nGapX, client.right - 2 * m_nGapX));
  return std::clamp<int>(point.y, client.top + 2 * m_nGapY, std::max<int>(client.top + 2 * m_nGapY, client.bottom - 2 * m_nGapY));
}

void CPageDragTracker::DrawFeedback() {
  if (!m_pOwner || m_rcFeedback.IsRectEmpty()) return;
  CClientDC dc(m_pOwner);
  int oldRop = dc.SetROP2(R2_NOTXORPEN);
  CBrush brush(::GetSysColor(COLOR_BTNFACE));
  CBrush* old = dc.SelectObject(&brush);
  // PATINVERT is an XOR, so a second call with the same rectangle restores the pixels.
  dc.PatBlt(m_rcFeedback.left, m_rcFeedback.top, m_rcFeedback.Width(), m_rcFeedback.Height(), PATINVERT);
  dc.SelectObject(old);
  dc.SetROP2(oldRop);
}

BOOL CPageDragTracker::OnLButtonDown(UINT, CPoint point) {
  if (!GetHotRect(m_rcHot) || !m_rcHot.PtInRect(point)) return FALSE;
  m_pOwner->SetCapture();
  if (m_hCursor) ::SetCursor(m_hCursor);
  m_bDragging = TRUE;
  m_ptStart = m_ptLast = point;
  m_rcFeedback = m_rcHot;
  DrawFeedback();
  return TRUE;
}

BOOL CPageDragTracker::OnMouseMove(UINT, CPoint point) {
  if (!m_bDragging) {
    if (GetHotRect(m_rcHot) && m_rcHot.PtInRect(point) && m_hCursor) ::SetCursor(m_hCursor);
    return FALSE;
  }
  if (point == m_ptLast) return TRUE;
  if (m_nFlags & 1) point.x = Clamp(point);
  else point.y = Clamp(point);
  DrawFeedback();  // drawn twice: erased
  if (m_nFlags & 1) m_rcFeedback.OffsetRect(point.x - m_ptLast.x, 0);
  else m_rcFeedback.OffsetRect(0, point.y - m_ptLast.y);
  DrawFeedback();
  m_ptLast = point;
  return TRUE;
}

BOOL CPageDragTracker::OnLButtonUp(UINT, CPoint point) {
  if (!m_bDragging) return FALSE;
  if (m_nFlags & 1) point.x = Clamp(point);
  else point.y = Clamp(point);
  // Erased before the owner is told, as moving the windows would change the pixels under the bar.
  DrawFeedback();
  if (m_nFlags & 1) {
    // Counted from the press: 100 to 130 sends 30, and no move sends nothing.
    if (point.x != m_ptStart.x) m_pOwner->SendMessage(WM_PAGE_DRAG_DONE, 1, point.x - m_ptStart.x);
  } else if (point.y != m_ptStart.y) {
    m_pOwner->SendMessage(WM_PAGE_DRAG_DONE, 0, point.y - m_ptStart.y);
  }
  m_pOwner->InvalidateRect(&m_rcFeedback);
  ::ReleaseCapture();
  m_ptStart = m_ptLast = CPoint(-1, -1);
  m_rcFeedback.SetRectEmpty();
  m_bDragging = FALSE;
  return TRUE;
}

void CPageDragTracker::StretchWindow(CWnd* pWnd, int diff, int edge, BOOL horizontal) {
  if (!pWnd || !m_pOwner) return;
  CRect rc;
  pWnd->GetWindowRect(&rc);
  m_pOwner->ScreenToClient(&rc);
  if (horizontal) {
    // Edge 1 of the first window and edge 0 of the second keep the gap: 0..100 and 106..200 moved
    // by 30 become 0..130 and 136..200.
    if (edge == 1) rc.right += diff;
    else if (edge == 0) rc.left += diff;
    else rc.OffsetRect(diff, 0);
  } else {
    if (edge == 1) rc.bottom += diff;
    else if (edge == 0) rc.top += diff;
    else rc.OffsetRect(0, diff);
  }
  pWnd->MoveWindow(&rc, TRUE);
}
