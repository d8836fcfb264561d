#include "mfc/MiniDockFrameWnd.h"

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CFrameWnd)
  ON_WM_CLOSE()
  ON_WM_NCHITTEST()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCLBUTTONDBLCLK()
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle) {
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (!CWnd::CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "", style,
                      CRect(0, 0, 0, 0), pParent, 0))
    return FALSE;
  if (!m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | dwBarStyle, AFX_IDW_DOCKBAR_FLOAT)) return FALSE;
  // The bars belong to the frame that owns this one.
  CWnd* pOwner = pParent;
  m_wndDockBar.m_pDockSite = pOwner != nullptr && pOwner->IsFrameWnd() ? static_cast<CFrameWnd*>(pOwner) : nullptr;
  return TRUE;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL) {
  if (m_bInRecalcLayout || m_hWnd == nullptr) return;
  m_bInRecalcLayout = TRUE;
  m_nIdleFlags &= ~(idleLayout | idleNotify);
  // The frame snaps round its bars and shows only while one of them shows.
  CRect rect(0, 0, 32767, 32767);
  RepositionBars(0, 0xffff, AFX_IDW_PANE_FIRST, reposQuery, &rect, &rect, FALSE);
  rect.OffsetRect(-rect.left, -rect.top);
  // A frame that draws its own border and caption says how large they are.
  CalcWindowRect(rect);
  SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RepositionBars(0, 0xffff, AFX_IDW_PANE_FIRST);
  // The small caption names the first bar it holds.
  for (int i = 0; i < (int)m_wndDockBar.m_arrBars.GetSize(); ++i) {
    CControlBar* pBar = m_wndDockBar.GetDockedControlBar(i);
    if (pBar == nullptr || pBar->m_hWnd == nullptr) continue;
    CString title, now;
    pBar->GetWindowText(title);
    GetWindowText(now);
    if (title != now) SetWindowText(title);
    break;
  }
  const bool any = m_wndDockBar.m_hWnd != nullptr && m_wndDockBar.GetDockedVisibleCount() > 0;
  if (any != ((GetStyle() & WS_VISIBLE) != 0)) ShowWindow(any ? SW_SHOWNA : SW_HIDE);
  m_bInRecalcLayout = FALSE;
}

void CMiniDockFrameWnd::OnClose() {
  // Closing hides the bars; they stay floating here for the next time they show.
  CFrameWnd* pSite = m_wndDockBar.m_pDockSite;
  for (int i = 0; i < (int)m_wndDockBar.m_arrBars.GetSize(); ++i) {
    CControlBar* pBar = m_wndDockBar.GetDockedControlBar(i);
    if (pBar != nullptr && pSite != nullptr) pSite->ShowControlBar(pBar, FALSE, FALSE);
  }
  RecalcLayout();
}

CControlBar* CMiniDockFrameWnd::GetSizableBar() const {
  if (m_wndDockBar.m_hWnd == nullptr || (m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI)) return nullptr;
  for (int i = 0; i < (int)m_wndDockBar.m_arrBars.GetSize(); ++i) {
    CControlBar* pBar = m_wndDockBar.GetDockedControlBar(i);
    if (pBar == nullptr || pBar->m_hWnd == nullptr) continue;
    const bool sizable = pBar->m_pDockContext != nullptr && (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC);
    return sizable ? pBar : nullptr;
  }
  return nullptr;
}

LRESULT CMiniDockFrameWnd::OnNcHitTest(CPoint pt) {
  const LRESULT hit = Default();
  if (hit != HTBORDER || GetSizableBar() == nullptr) return hit;
  // The frame's edges size the bar it holds; a corner counts as its side edge.
  CRect window, client;
  GetWindowRect(window);
  GetClientRect(client);
  ClientToScreen(client);
  const int edge = client.left - window.left;
  if (pt.x < client.left) return HTLEFT;
  if (pt.x >= client.right) return HTRIGHT;
  if (pt.y < window.top + edge) return HTTOP;
  if (pt.y >= client.bottom) return HTBOTTOM;
  return hit;
}

namespace {

// Hands a click on the caption to the first bar held that can be dragged. The bar does the work
// from its own queue: docking it closes this frame, which must not go while one of its own
// handlers runs.
bool PassCaptionClick(CDockBar& dockBar, UINT nHitTest, UINT nMsg, CPoint pt) {
  if (nHitTest != HTCAPTION) return false;
  for (int i = 0; i < (int)dockBar.m_arrBars.GetSize(); ++i) {
    CControlBar* pBar = dockBar.GetDockedControlBar(i);
    if (pBar != nullptr && pBar->m_pDockContext != nullptr && pBar->m_hWnd != nullptr)
      return ::PostMessage(pBar->m_hWnd, nMsg, HTBORDER, MAKELPARAM(pt.x, pt.y)) != FALSE;
  }
  return false;
}

}  // namespace

void CMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint pt) {
  // A sizing edge resizes the bar, which the bar's context does from the bar's queue too: the
  // resized bar may move to a frame of its own.
  if (nHitTest >= HTSIZEFIRST && nHitTest <= HTSIZELAST) {
    CControlBar* pBar = GetSizableBar();
    if (pBar != nullptr) {
      ::PostMessage(pBar->m_hWnd, WM_NCLBUTTONDOWN, nHitTest, MAKELPARAM(pt.x, pt.y));
      return;
    }
  }
  if (!PassCaptionClick(m_wndDockBar, nHitTest, WM_NCLBUTTONDOWN, pt)) Default();
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint pt) {
  if (!PassCaptionClick(m_wndDockBar, nHitTest, WM_NCLBUTTONDBLCLK, pt)) Default();
}
