/*
 * Connects a view window to its document, its frame and an enclosing splitter, and adds scrolling
 * on top. Creation registers the view with the document from the creation context; painting runs
 * OnPrepareDC and then OnDraw; commands go to the view first and the document second. In
 * CScrollView, SetScrollSizes converts the logical sizes to pixels, and from then on the scroll
 * bars hold the current position, which OnPrepareDC reads to shift the drawing. Bar messages pass
 * through OnScroll to OnScrollBy, which clamps the move.
 */
#include "mfc/View.h"

#include "mfc/DC.h"
#include "mfc/Controls.h"
#include "mfc/Document.h"
#include "mfc/SplitterWnd.h"
#include "mfc/PrintInfo.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
  ON_COMMAND_EX_RANGE(ID_NEXT_PANE, ID_PREV_PANE, OnNextPaneCmd)
  ON_UPDATE_COMMAND_UI(ID_NEXT_PANE, OnUpdateNextPaneMenu)
  ON_UPDATE_COMMAND_UI(ID_PREV_PANE, OnUpdateNextPaneMenu)
  ON_COMMAND_EX(ID_WINDOW_SPLIT, OnSplitCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_SPLIT, OnUpdateSplitCmd)
END_MESSAGE_MAP()

CView::CView() : m_pDocument(nullptr) {}

CView::~CView() {
  // Leaves the document's view list so that it keeps no pointer to a deleted view.
  if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  // A class is registered only when the caller named none. CS_DBLCLKS is what makes double-click
  // messages arrive, and the +1 is the Windows convention for passing a system colour as a brush.
  if (cs.lpszClass == nullptr)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  cs.style |= WS_CLIPSIBLINGS;
  // A view's border is the sunken client edge.
  if (cs.style & WS_BORDER) {
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    // The plain border is removed, or the window would show both edges.
    cs.style &= ~WS_BORDER;
  }
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
  // The document learns of the view only after the base has succeeded; -1 makes window creation
  // fail.
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  CCreateContext* pContext = (CCreateContext*)lpcs->lpCreateParams;
  // The context is optional: a view made without one, or with no current document, is simply not
  // attached here.
  if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr) pContext->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  CFrameWnd* pFrame = GetParentFrame();
  // The frame must let go of its active view before the window goes, because PostNcDestroy deletes
  // the object. FALSE asks for no notification of the view being destroyed.
  if (pFrame != nullptr && pFrame->GetActiveView() == this) pFrame->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

void CView::OnPaint() {
  CPaintDC dc(this);
  // Must come before OnDraw, since an override sets the mapping mode and scroll offset that the
  // drawing relies on.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
  // A document of unknown length prints one page.
  if (pInfo != nullptr) pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xffff || pInfo->m_nCurPage == 1;
}

// A null sender differs from this, so the default OnUpdate repaints the whole view.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
  // The view that made a change is expected to have updated its own display already, so only the
  // others repaint.
  if (pSender != this) Invalidate(TRUE);
}

LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
  if (bActivate && pActivateView == this) {
    // The frame's focus follows the active view unless a child of it already has it.
    CFrameWnd* pFrame = GetParentFrame();
    // A focused child, such as an edit control inside the view, keeps the focus, and a frame not
    // yet visible takes none.
    if (pFrame != nullptr && ::GetFocus() != m_hWnd && !::IsChild(m_hWnd, ::GetFocus()) &&
        ::IsWindowVisible(pFrame->m_hWnd))
      SetFocus();
  }
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // If the base refuses activation, the active view stays as it is too.
  if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT) return nResult;
  CFrameWnd* pParentFrame = GetParentFrame();
  // Skipped when this view is already active, so repeated clicks cause no further activation
  // calls.
  if (pParentFrame != nullptr && pParentFrame->GetActiveView() != this) pParentFrame->SetActiveView(this);
  return nResult;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Reached only when the view and its base have no handler, so a view's handler wins over the
  // document's for the same command.
  return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- panes of a splitter

CSplitterWnd* PASCAL CView::GetParentSplitter(const CWnd* pWnd, BOOL bAnyState) {
  // Only the direct parent is examined; a view nested deeper inside a pane does not count as the
  // splitter's.
  CWnd* pParent = pWnd != nullptr ? pWnd->GetParent() : nullptr;
  if (pParent == nullptr || !pParent->IsKindOf(RUNTIME_CLASS(CSplitterWnd))) return nullptr;
  if (!bAnyState) {
    // A splitter in a minimised window does not count.
    for (CWnd* p = pParent; p != nullptr; p = p->GetParent())
      if (p->IsIconic()) return nullptr;
  }
  return static_cast<CSplitterWnd*>(pParent);
}

CScrollBar* CView::GetScrollBarCtrl(int nBar) const {
  // A bar of the window's own style comes first; a splitter's pane uses the bar its row or
  // column shares.
  const DWORD dwStyle = GetStyle();
  // Null here tells the caller to use the window's built-in bar.
  if ((nBar == SB_VERT && (dwStyle & WS_VSCROLL)) || (nBar == SB_HORZ && (dwStyle & WS_HSCROLL))) return nullptr;
  CSplitterWnd* pSplitter = GetParentSplitter(this, TRUE);
  if (pSplitter == nullptr) return nullptr;
  const UINT nID = (UINT)::GetDlgCtrlID(m_hWnd);
  // The arithmetic below holds only for pane identifiers.
  if (nID < AFX_IDW_PANE_FIRST || nID > AFX_IDW_PANE_LAST) return nullptr;
  // Pane identifiers run 16 to a row, so the offset gives column by remainder and row by division.
  // Offset 18 is row 1, column 2: its horizontal bar is the third of the column bars and its
  // vertical bar the second of the row bars.
  const UINT nIDScroll = nBar == SB_HORZ ? AFX_IDW_HSCROLL_FIRST + (nID - AFX_IDW_PANE_FIRST) % 16
                                         : AFX_IDW_VSCROLL_FIRST + (nID - AFX_IDW_PANE_FIRST) / 16;
  return AfxScrollBarFromHandle(::GetDlgItem(pSplitter->m_hWnd, (int)nIDScroll));
}

BOOL CView::OnNextPaneCmd(UINT nID) {
  CSplitterWnd* pSplitter = GetParentSplitter(this, FALSE);
  // FALSE reports the command as not handled, which lets it travel on to other targets.
  if (pSplitter == nullptr) return FALSE;
  pSplitter->ActivateNext(nID == ID_PREV_PANE);
  return TRUE;
}

void CView::OnUpdateNextPaneMenu(CCmdUI* pCmdUI) {
  CSplitterWnd* pSplitter = GetParentSplitter(this, FALSE);
  // The same splitter lookup as in the command handler, so the menu item is greyed where the
  // command would do nothing.
  pCmdUI->Enable(pSplitter != nullptr && pSplitter->CanActivateNext(pCmdUI->m_nID == ID_PREV_PANE));
}

BOOL CView::OnSplitCmd(UINT) {
  CSplitterWnd* pSplitter = GetParentSplitter(this, FALSE);
  if (pSplitter == nullptr) return FALSE;
  pSplitter->DoKeyboardSplit();
  return TRUE;
}

void CView::OnUpdateSplitCmd(CCmdUI* pCmdUI) {
  CSplitterWnd* pSplitter = GetParentSplitter(this, FALSE);
  // Greyed during a drag of the splitter bar, so that a second split cannot start in the middle of
  // it.
  pCmdUI->Enable(pSplitter != nullptr && !pSplitter->IsTracking());
}

// ---- CScrollView

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

// Mode 0 is no GDI mapping mode; it marks a view whose sizes are not set yet, which OnSize and
// OnPrepareDC check for.
CScrollView::CScrollView() : m_nMapMode(0) {}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  m_nMapMode = nMapMode;
  m_totalLog = sizeTotal;
  {
    // Device sizes from the mapping mode, on a memory context of the screen's resolution: a screen
    // DC would compose the whole screen for a few sums.
    HDC hDC = ::CreateCompatibleDC(nullptr);
    int old = ::SetMapMode(hDC, nMapMode);
    POINT pts[2] = {{0, 0}, {sizeTotal.cx, sizeTotal.cy}};
    ::LPtoDP(hDC, pts, 2);
    // Metric modes have y growing upwards, so a converted height can come out negative; abs gives
    // a plain pixel size.
    m_totalDev = CSize(abs(pts[1].x - pts[0].x), abs(pts[1].y - pts[0].y));
    POINT pp[2] = {{0, 0}, {sizePage.cx, sizePage.cy}};
    ::LPtoDP(hDC, pp, 2);
    m_pageDev = CSize(abs(pp[1].x - pp[0].x), abs(pp[1].y - pp[0].y));
    POINT pl[2] = {{0, 0}, {sizeLine.cx, sizeLine.cy}};
    ::LPtoDP(hDC, pl, 2);
    m_lineDev = CSize(abs(pl[1].x - pl[0].x), abs(pl[1].y - pl[0].y));
    ::SetMapMode(hDC, old);
    ::DeleteDC(hDC);
  }
  // A zero page becomes a tenth of the total and a zero line a tenth of the page. The page must be
  // settled first: a total of 1000 gives a page of 100, then a line of 10.
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0) m_lineDev.cx = m_pageDev.cx / 10;
  if (m_lineDev.cy == 0) m_lineDev.cy = m_pageDev.cy / 10;
  // Sizes may be set before the window exists; the bars are then brought up to date by OnSize.
  if (m_hWnd != nullptr) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

CPoint CScrollView::GetDeviceScrollPosition() const {
  return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const {
  CPoint pt = GetDeviceScrollPosition();
  // In MM_TEXT logical units are pixels, so no conversion is needed. In the metric modes, a view
  // scrolled down gives a negative y.
  if (m_nMapMode != MM_TEXT && m_hWnd != nullptr) {
    CWindowDC dc(nullptr);
    dc.SetMapMode(m_nMapMode);
    dc.DPtoLP((LPPOINT)&pt);
  }
  return pt;
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

// Takes logical coordinates, converts them to pixels and clamps them to the scrollable range.
void CScrollView::ScrollToPosition(POINT pt) {
  if (m_nMapMode != MM_TEXT) {
    CWindowDC dc(nullptr);
    dc.SetMapMode(m_nMapMode);
    dc.LPtoDP((LPPOINT)&pt);
  }
  CRect rc;
  GetClientRect(&rc);
  // The furthest position puts the page's end at the window's edge. With a total of 1000 and a
  // client width of 300 it is 700, so a request for 900 stops there; a page that fits gives 0.
  int xMax = std::max(0, (int)(m_totalDev.cx - rc.Width()));
  int yMax = std::max(0, (int)(m_totalDev.cy - rc.Height()));
  pt.x = std::max(0, std::min((int)pt.x, xMax));
  pt.y = std::max(0, std::min((int)pt.y, yMax));
  CPoint old = GetDeviceScrollPosition();
  SetScrollPos(SB_HORZ, pt.x, TRUE);
  SetScrollPos(SB_VERT, pt.y, TRUE);
  // The new positions are stored first, as painting of the uncovered strip reads them. Going from
  // 100 to 250 shifts the contents by -150.
  ScrollWindow(old.x - pt.x, old.y - pt.y);
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  pDC->SetMapMode(m_nMapMode ? m_nMapMode : MM_TEXT);
  CPoint ptVpOrg(0, 0);
  // Scrolled down 120 pixels, the origin becomes -120, so row 120 of the page lands at the
  // window's top. Printed output ignores the screen's scroll position.
  if (!pDC->IsPrinting()) ptVpOrg = -GetDeviceScrollPosition();
  pDC->SetViewportOrg(ptVpOrg);
  CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::UpdateBars() {
  CRect rc;
  GetClientRect(&rc);
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  // The range is inclusive, hence the -1. Windows limits the position to nMax - nPage + 1: for a
  // total of 1000 and a client size of 300 that is 999 - 300 + 1 = 700, the same limit that
  // OnScrollBy uses.
  si.nMax = m_totalDev.cx - 1;
  si.nPage = (UINT)std::max<LONG>(0, rc.right);
  SetScrollInfo(SB_HORZ, &si, TRUE);
  si.nMax = m_totalDev.cy - 1;
  si.nPage = (UINT)std::max<LONG>(0, rc.bottom);
  SetScrollInfo(SB_VERT, &si, TRUE);
  EnableScrollBarCtrl(SB_HORZ, m_totalDev.cx > rc.right);
  EnableScrollBarCtrl(SB_VERT, m_totalDev.cy > rc.bottom);
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // Without sizes there is no range to set, and WM_SIZE arrives during creation, possibly before
  // SetScrollSizes.
  if (m_nMapMode != 0) UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // A bar that is a control of its own gets the first chance to handle its message.
  if (pScrollBar != nullptr && ReflectLastMsg(pScrollBar->m_hWnd)) return;
  // The low byte carries the horizontal code and the high byte the vertical one. 0xff matches no
  // case in OnScroll, so the other axis stays still.
  OnScroll(MAKEWORD(nSBCode, 0xff), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar != nullptr && ReflectLastMsg(pScrollBar->m_hWnd)) return;
  OnScroll(MAKEWORD(0xff, nSBCode), nPos);
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
  CPoint pt = GetDeviceScrollPosition();
  CSize delta(0, 0);
  // Turns a scroll code into a pixel distance. The horizontal codes have the same values as the
  // vertical ones (SB_LINELEFT equals SB_LINEUP), so one switch serves both axes.
  auto step = [&](BYTE code, LONG line, LONG page, LONG cur) -> LONG {
    switch (code) {
      case SB_TOP: return -cur;
      // Far past any real end, for OnScrollBy to clamp; halved so that adding the current position
      // does not overflow an int.
      case SB_BOTTOM: return 0x7fffffff / 2;
      case SB_LINEUP: return -line;
      case SB_LINEDOWN: return line;
      case SB_PAGEUP: return -page;
      case SB_PAGEDOWN: return page;
      case SB_THUMBTRACK:
      // nPos is an absolute position, so the distance is what remains from the current one: 80
      // from 50 gives 30.
      case SB_THUMBPOSITION: return (LONG)nPos - cur;
      default: return 0;
    }
  };
  delta.cx = step(LOBYTE(nScrollCode), m_lineDev.cx, m_pageDev.cx, pt.x);
  delta.cy = step(HIBYTE(nScrollCode), m_lineDev.cy, m_pageDev.cy, pt.y);
  return OnScrollBy(delta, bDoScroll);
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  CPoint old = GetDeviceScrollPosition();
  CRect rc;
  GetClientRect(&rc);
  int xMax = std::max(0, (int)(m_totalDev.cx - rc.Width()));
  int yMax = std::max(0, (int)(m_totalDev.cy - rc.Height()));
  int x = std::max(0, std::min((int)(old.x + sizeScroll.cx), xMax));
  int y = std::max(0, std::min((int)(old.y + sizeScroll.cy), yMax));
  // FALSE means that nothing can move, as at either end. With bDoScroll FALSE, the result only
  // answers whether a move is possible.
  if (x == old.x && y == old.y) return FALSE;
  if (bDoScroll) {
    SetScrollPos(SB_HORZ, x, TRUE);
    SetScrollPos(SB_VERT, y, TRUE);
    // The actual, clamped distance is used: at 280 with a limit of 300, a request for 50 moves the
    // contents by -20.
    ScrollWindow(old.x - x, old.y - y);
  }
  return TRUE;
}

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // Ctrl and Shift wheels are for someone else (zooming, say): they go on up.
  if (nFlags & (MK_SHIFT | MK_CONTROL)) return CView::OnMouseWheel(nFlags, zDelta, pt);
  CRect rc;
  GetClientRect(&rc);
  // Lines down the page when it scrolls that way, else across; never more than a page at once.
  const bool bVert = m_totalDev.cy > rc.Height();
  // The page fits both ways, so the wheel has nothing to scroll.
  if (!bVert && m_totalDev.cx <= rc.Width()) return FALSE;
  // Three lines a notch stands if the system setting cannot be read.
  UINT nLines = 3;
  ::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &nLines, 0);
  const LONG line = bVert ? m_lineDev.cy : m_lineDev.cx, page = bVert ? m_pageDev.cy : m_pageDev.cx;
  LONG nDisplacement;
  if (nLines == WHEEL_PAGESCROLL) {
    nDisplacement = zDelta > 0 ? -page : page;
  } else {
    // Turning the wheel away from the user gives a positive zDelta and scrolls up, hence the
    // minus. One notch of 120 at 3 lines of 16 pixels gives -48; with a page of 40 the next step
    // limits it to -40.
    nDisplacement = ::MulDiv(-zDelta, (int)nLines, WHEEL_DELTA) * line;
    nDisplacement = std::max(-page, std::min(page, nDisplacement));
  }
  CSize sizeScroll = bVert ? CSize(0, nDisplacement) : CSize(nDisplacement, 0);
  // In a splitter the panes sharing the bar scroll along.
  BOOL bResult;
  if (CSplitterWnd* pSplitter = GetParentSplitter(this, TRUE)) bResult = pSplitter->DoScrollBy(this, sizeScroll, TRUE);
  else bResult = OnScrollBy(sizeScroll, TRUE);
  // Paints the uncovered strip at once, so quick wheel turns do not pile up unpainted areas.
  if (bResult) UpdateWindow();
  return bResult;
}
