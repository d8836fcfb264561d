/*
 * Arranges control bars in rows along a frame edge or inside a floating frame. Docking enters a
 * bar in the list, makes its window a child of this one and asks the frame for a later layout.
 * That layout walks the list, places the visible bars and returns the size of the strip. Bar
 * positions are not stored: the layout and the insertion read them from the bars' windows, so a
 * window has to be moved to its drop point before the next layout runs.
 */
#include "mfc/DockBar.h"

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

DWORD AfxDockBarSide(UINT nDockBarID) {
  switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    // RememberDockedPlace relies on this 0 to skip dock bars that are not on one of the four
    // sides.
    default: return 0;
  }
}

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating), m_bLayoutQuery(FALSE), m_rectLayout(0, 0, 0, 0) {
  // The leading null lets RemoveControlBar look at the entry before any bar and lets Insert open a
  // first row at index 1, both without a special case.
  m_arrBars.Add(nullptr);
  SetBorders(0, 0, 0, 0);
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  // The CBRS bits are kept for the layout code and taken out of the window style, where Windows
  // would read the same bits as something else.
  m_dwStyle = dwStyle & CBRS_ALL;
  dwStyle &= ~CBRS_ALL;
  return CWnd::Create(AfxRegisterWndClass(0), nullptr,
                      dwStyle | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pParentWnd, nID);
}

// A bar moved within its own dock bar is listed twice for a moment; nPosExclude hides the new
// entry so that the old one is found.
int CDockBar::FindBar(CControlBar* pBar, int nPosExclude) const {
  for (int i = 0; i < (int)m_arrBars.GetSize(); ++i)
    if (i != nPosExclude && m_arrBars[i] == pBar) return i;
  return -1;
}

int CDockBar::GetDockedCount() const {
  int n = 0;
  for (int i = 0; i < (int)m_arrBars.GetSize(); ++i)
    if (m_arrBars[i] != nullptr) ++n;
  return n;
}

int CDockBar::GetDockedVisibleCount() const {
  int n = 0;
  for (int i = 0; i < (int)m_arrBars.GetSize(); ++i) {
    CControlBar* pBar = GetDockedControlBar(i);
    if (pBar != nullptr && pBar->IsVisible()) ++n;
  }
  return n;
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
  AFX_SIZEPARENTPARAMS* lpLayout = (AFX_SIZEPARENTPARAMS*)lParam;
  BOOL bQuery = m_bLayoutQuery;
  CRect rectLayout = m_rectLayout;
  // Without a deferred-position handle the parent only asks for the size. The query flag and
  // rectangle hold for this one message; the earlier values are put back so that an enclosing or
  // later layout does not work with these.
  m_bLayoutQuery = lpLayout->hDWP == nullptr;
  m_rectLayout = lpLayout->rect;
  LRESULT lResult = CControlBar::OnSizeParent(wParam, lParam);
  m_bLayoutQuery = bQuery;
  m_rectLayout = rectLayout;
  return lResult;
}

// Rows are stacked by their deepest bar, and the result is the longest row by the sum of the
// depths. In a floating dock bar, 100x26 and 80x26 in one row and 120x30 in the next give 180x56.
CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL) {
  const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || m_bFloating;
  const int avail = horz ? m_rectLayout.Width() : m_rectLayout.Height();
  // Along runs with the dock bar, across from row to row.
  int along = 0, across = 0, rowDepth = 0, maxAlong = 0;
  for (int i = 0; i < (int)m_arrBars.GetSize(); ++i) {
    CControlBar* pBar = GetDockedControlBar(i);
    if (pBar == nullptr) {
      across += rowDepth;
      along = rowDepth = 0;
      continue;
    }
    if (!pBar->IsVisible()) continue;
    DWORD mode = horz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
    // A floating bar of dynamic size is asked for its last committed width, the one
    // CDockContext::CommitResize sets.
    if (m_bFloating && (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC)) mode = LM_HORZ | LM_MRUWIDTH;
    CSize size = pBar->CalcDynamicLayout(-1, mode);
    const int length = horz ? size.cx : size.cy;
    int pos = along;
    if (!m_bFloating && pBar->m_hWnd != nullptr) {
      // A bar keeps the place it was dropped at in its row, pulled back to stay inside the side;
      // one that would still start past the end goes to a row of its own.
      CRect rectNow;
      pBar->GetWindowRect(rectNow);
      ScreenToClient(rectNow);
      // Starting no earlier than the end of the previous bar keeps bars in a row from overlapping.
      pos = max(pos, horz ? (int)rectNow.left : (int)rectNow.top);
      // With 400 available, a bar of length 100 dropped at 350 is pulled back to 300, or to 340 if
      // the previous bar ends there. If the previous bar ends at 400, the bar wraps.
      if (avail > 0 && pos + length > avail) pos = max(avail - length, along);
      if (avail > 0 && along > 0 && pos >= avail) {
        // A query counts the wrapped row in the size but leaves the list alone. In a real layout
        // the new null pushes the bar to i + 1, and the increment keeps i on it.
        if (!m_bLayoutQuery) {
          m_arrBars.InsertAt(i, (void*)nullptr);
          ++i;
        }
        across += rowDepth;
        along = rowDepth = 0;
        pos = 0;
      }
    }
    CRect rect = horz ? CRect(CPoint(pos, across), size) : CRect(CPoint(across, pos), size);
    if (!m_bLayoutQuery && pBar->m_hWnd != nullptr) AfxRepositionWindow(nullptr, pBar->m_hWnd, rect);
    along = pos + length;
    rowDepth = max(rowDepth, horz ? (int)size.cy : (int)size.cx);
    maxAlong = max(maxAlong, along);
  }
  across += rowDepth;
  if (bStretch) maxAlong = 32767;
  return horz ? CSize(maxAlong, across) : CSize(across, maxAlong);
}

// Works in client coordinates and returns the index of the new entry, which DockControlBar passes
// on as the one to spare. With two rows 26 deep, a middle at 40 misses the first (40 >= 26) and
// hits the second (40 < 52).
int CDockBar::Insert(CControlBar* pBarIns, const CRect& rect, CPoint ptMid) {
  const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || m_bFloating;
  const int across = horz ? ptMid.y : ptMid.x;
  if (across < 0) {  // before the first row: a row of its own
    m_arrBars.InsertAt(1, (void*)nullptr);
    m_arrBars.InsertAt(1, pBarIns);
    return 1;
  }
  // The bar joins the row its middle falls in, after the bars that start before it.
  const int n = (int)m_arrBars.GetSize();
  int rowTop = 0, depth = 0, insertAfter = 0;
  for (int i = 1; i < n; ++i) {
    CControlBar* pBar = GetDockedControlBar(i);
    if (pBar != nullptr) {
      // The moved bar and hidden bars add no depth, so a row made up only of them cannot catch the
      // drop.
      if (pBar == pBarIns || !pBar->IsVisible()) continue;
      CRect rectBar;
      pBar->GetWindowRect(rectBar);
      ScreenToClient(rectBar);
      depth = max(depth, horz ? rectBar.Height() : rectBar.Width());
      if (horz ? rect.left > rectBar.left : rect.top > rectBar.top) insertAfter = i;
      continue;
    }
    if (depth > 0 && across < rowTop + depth) {
      m_arrBars.InsertAt(insertAfter + 1, pBarIns);
      return insertAfter + 1;
    }
    rowTop += depth;
    depth = 0;
    // The separator counts as the bar to insert after, so a bar dropped before all others in the
    // next row becomes its first.
    insertAfter = i;
  }
  m_arrBars.Add(pBarIns);  // past the last row
  m_arrBars.Add(nullptr);
  return n;
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect) {
  CRect rectBar;
  pBar->GetWindowRect(rectBar);
  if (pBar->m_pDockBar == this && (lpRect == nullptr || rectBar == CRect(*lpRect))) return;

  int nPos = -1;
  if (lpRect != nullptr) {
    CRect rect(*lpRect);
    ScreenToClient(rect);
    CPoint ptMid(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
    nPos = Insert(pBar, rect, ptMid);
    // Only the position comes from the caller; the size stays the window's own until the layout
    // sets it.
    rectBar = CRect(rect.TopLeft(), rectBar.Size());
  } else {
    m_arrBars.Add(pBar);
    m_arrBars.Add(nullptr);
    rectBar = CRect(CPoint(0, 0), rectBar.Size());
  }
  if (::GetParent(pBar->m_hWnd) != m_hWnd) ::SetParent(pBar->m_hWnd, m_hWnd);
  ::SetWindowPos(pBar->m_hWnd, nullptr, rectBar.left, rectBar.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  // The window already has its new parent here, so closing the old floating frame does not destroy
  // it. m_pDockBar is set before the old dock bar lets go, because RemoveControlBar clears it only
  // while it still points there.
  CDockBar* pOld = pBar->m_pDockBar;
  // Moved within this dock bar: its old entry goes, the bar stays docked here.
  if (pOld == this) RemoveControlBar(pBar, nPos);
  pBar->m_pDockBar = this;
  if (pOld != nullptr && pOld != this) pOld->RemoveControlBar(pBar);  // may close the old floating frame
  if (m_pDockSite != nullptr) m_pDockSite->DelayRecalcLayout();
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, BOOL bCloseEmptyFrame) {
  int nPos = FindBar(pBar, nPosExclude);
  // -1 is a bar not listed here, and 0 is the leading null, which must stay.
  if (nPos <= 0) return FALSE;
  m_arrBars.RemoveAt(nPos);
  // A row left empty goes too.
  if (nPos < (int)m_arrBars.GetSize() && m_arrBars[nPos - 1] == nullptr && m_arrBars[nPos] == nullptr)
    m_arrBars.RemoveAt(nPos);
  if (pBar->m_pDockBar == this) pBar->m_pDockBar = nullptr;
  if (m_bFloating && GetDockedCount() == 0) {
    // A floating frame with nothing in it closes; this dock bar goes with it.
    CWnd* pFrame = GetParent();
    if (pFrame == nullptr) return TRUE;
    // Destroying the frame can end this object too, so no member is read after this call.
    if (bCloseEmptyFrame) pFrame->DestroyWindow();
    else pFrame->ShowWindow(SW_HIDE);
    return TRUE;
  }
  CFrameWnd* pSite = m_bFloating ? GetParentFrame() : m_pDockSite;
  if (pSite != nullptr) pSite->DelayRecalcLayout();
  return TRUE;
}
