/*
 * Turns mouse messages into a reordering of the list's lines. A press records the line and takes
 * the capture, enough movement starts the drag and shows an inverted mark, and the release moves
 * the line. m_nDragFrom and m_bDragging tell which stage is running, while m_nLast remembers the
 * mark on screen. The drag state is cleared before the capture is released, because the release
 * comes back as OnCaptureChanged, which cancels a drag still recorded.
 */
#include "mfc/DragListBox.h"

#include "mfc/Afx.h"

IMPLEMENT_DYNAMIC(CDragListBox, CListBox)

BEGIN_MESSAGE_MAP(CDragListBox, CListBox)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_CAPTURECHANGED()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CDragListBox::CDragListBox() : m_nLast(-1), m_nDragFrom(-1), m_bDragging(FALSE) {}
CDragListBox::~CDragListBox() = default;

int CDragListBox::ItemFromPt(CPoint pt, BOOL bAutoScroll) const {
  CRect client;
  GetClientRect(&client);
  const int count = GetCount();
  if (count <= 0) return -1;
  if (!client.PtInRect(pt)) {
    // Only points above or below scroll; a point off to the side is no line, even with autoscroll.
    if (!bAutoScroll || pt.x < client.left || pt.x >= client.right) return -1;
    const int top = GetTopIndex();
    auto* self = const_cast<CDragListBox*>(this);
    if (pt.y < client.top) {
      if (top > 0) self->SetTopIndex(top - 1);
      return GetTopIndex();
    }
    // Below the list: scroll on and take the last line showing.
    self->SetTopIndex(top + 1);
    BOOL outside = FALSE;
    // The bottom edge lies outside the client area, so the lowest visible line is probed one pixel
    // above it.
    const int last = (int)ItemFromPoint(CPoint(client.left + 1, client.bottom - 1), outside);
    return last < count ? last : count - 1;
  }
  BOOL outside = FALSE;
  const int item = (int)ItemFromPoint(pt, outside);
  return outside || item >= count ? -1 : item;
}

// The mark: a two-pixel bar at the top edge of the line, drawn inverted so a second drawing takes
// it away again.
void CDragListBox::DrawInsert(int nItem) {
  // Inverting the same mark again would erase it, so an unchanged position draws nothing.
  if (nItem == m_nLast) return;
  CDC* dc = GetDC();
  if (!dc) return;
  auto draw = [&](int item) {
    if (item < 0) return;
    CRect line;
    const int count = GetCount();
    if (item < count) {
      GetItemRect(item, &line);
    } else if (count > 0) {
      // Position count has no line of its own: the mark goes at the lower edge of the last line.
      GetItemRect(count - 1, &line);
      line.top = line.bottom;
    } else {
      return;
    }
    dc->PatBlt(line.left, line.top - 1, line.Width(), 2, DSTINVERT);
  };
  draw(m_nLast);
  draw(nItem);
  ReleaseDC(dc);
  m_nLast = nItem;
}

BOOL CDragListBox::BeginDrag(CPoint pt) {
  // Forgets an old mark without drawing; otherwise DrawInsert would invert a bar that is no longer
  // there.
  m_nLast = -1;
  DrawInsert(ItemFromPt(pt, FALSE));
  return TRUE;
}

void CDragListBox::CancelDrag(CPoint) { DrawInsert(-1); }

UINT CDragListBox::Dragging(CPoint pt) {
  const int item = ItemFromPt(pt);
  DrawInsert(item);
  return item >= 0 ? DL_MOVECURSOR : DL_STOPCURSOR;
}

void CDragListBox::Dropped(int nSrcIndex, CPoint pt) {
  DrawInsert(-1);
  const int target = ItemFromPt(pt, FALSE);
  // A mark above the line itself or above the one after it means the same place, so nothing moves.
  if (nSrcIndex < 0 || target < 0 || target == nSrcIndex || target == nSrcIndex + 1) return;
  CString text;
  GetText(nSrcIndex, text);
  const DWORD_PTR data = GetItemData(nSrcIndex);
  DeleteString((UINT)nSrcIndex);
  const int at = nSrcIndex < target ? target - 1 : target;
  InsertString(at, text);
  SetItemData(at, data);
  SetCurSel(at);
}

void CDragListBox::OnLButtonDown(UINT, CPoint point) {
  Default();
  const int item = ItemFromPt(point, FALSE);
  if (item < 0) return;
  m_nDragFrom = item;
  m_ptDown = point;
  m_bDragging = FALSE;
  SetCapture();
}

void CDragListBox::OnMouseMove(UINT, CPoint point) {
  if (m_nDragFrom < 0 || GetCapture() != this) {
    Default();
    return;
  }
  // A press becomes a drag once the pointer left the drag rectangle around it.
  if (!m_bDragging) {
    constexpr int kDragSlop = 2;  // half the system's default 4-pixel drag rectangle
    if (abs(point.x - m_ptDown.x) <= kDragSlop && abs(point.y - m_ptDown.y) <= kDragSlop) return;
    if (!BeginDrag(m_ptDown)) {
      m_nDragFrom = -1;
      ::ReleaseCapture();
      return;
    }
    m_bDragging = TRUE;
  }
  Dragging(point);
}

void CDragListBox::OnLButtonUp(UINT, CPoint point) {
  // Both values are read first because EndDrag resets them.
  const int from = m_nDragFrom;
  const BOOL dragged = m_bDragging;
  EndDrag();
  if (from >= 0 && dragged) Dropped(from, point);
  else Default();
}

void CDragListBox::OnCaptureChanged(CWnd*) {
  if (m_nDragFrom >= 0 && m_bDragging) {
    m_nDragFrom = -1;
    m_bDragging = FALSE;
    CancelDrag(CPoint(0, 0));
  }
  m_nDragFrom = -1;
}

void CDragListBox::OnKeyDown(UINT nChar, UINT, UINT) {
  if (nChar == VK_ESCAPE && m_nDragFrom >= 0) {
    const BOOL dragged = m_bDragging;
    m_nDragFrom = -1;
    m_bDragging = FALSE;
    if (GetCapture() == this) ::ReleaseCapture();
    if (dragged) CancelDrag(CPoint(0, 0));
    return;
  }
  Default();
}

void CDragListBox::EndDrag() {
  m_nDragFrom = -1;
  m_bDragging = FALSE;
  if (GetCapture() == this) ::ReleaseCapture();
}
