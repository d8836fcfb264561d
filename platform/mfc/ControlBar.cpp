/*
 * Implements the base window of a frame's bars: borders and gaps, a place in the frame's layout,
 * docking and message routing. On creation a bar joins its parent frame's list. In a layout it
 * receives WM_SIZEPARENT, takes its strip from the rectangle the bars share and leaves the rest to
 * the next. DelayShow only records a wish in m_nStateFlags, which the next real layout or idle
 * update carries out. Mouse presses outside the items go to the dock context that EnableDocking
 * creates, and children's notifications go on to the owner.
 */
#include "mfc/ControlBar.h"

#include "mfc/DC.h"
#include "mfc/DockContext.h"
#include "mfc/ToolBar.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_WM_CTLCOLOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCLBUTTONDBLCLK()
  ON_WM_TIMER()
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

CControlBar::CControlBar()
    : m_cxLeftBorder(6), m_cxRightBorder(6), m_cyTopBorder(2), m_cyBottomBorder(2), m_cxDefaultGap(2),
      m_nMRUWidth(32767), m_bAutoDelete(FALSE), m_nStateFlags(0), m_dwStyle(0), m_dwDockStyle(0),
      m_pDockSite(nullptr), m_pDockBar(nullptr), m_pDockContext(nullptr), m_nCount(0), m_pData(nullptr) {}

CControlBar::~CControlBar() {
  // A bar destroyed with its window still up leaves the frame's list first.
  if (m_pDockSite != nullptr) m_pDockSite->RemoveControlBar(this);
  m_pDockSite = nullptr;
  // The bar owns its dock context; it is null, and the delete does nothing, if docking was not
  // enabled.
  delete m_pDockContext;
}

BOOL CControlBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  cs.style |= WS_CLIPSIBLINGS;  // bars overlap neighbours while the frame is laid out
  return TRUE;
}

// With m_bAutoDelete set the object must come from new, and nothing may touch it after this call.
void CControlBar::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

int CControlBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // A bar of a frame joins the frame's list of bars.
  CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  // The cast relies on IsFrameWnd; a bar under another kind of parent keeps a null dock site, and
  // GetDockingFrame then searches upwards.
  if (pParent != nullptr && pParent->IsFrameWnd()) {
    m_pDockSite = static_cast<CFrameWnd*>(pParent);
    m_pDockSite->AddControlBar(this);
  }
  return 0;
}

void CControlBar::OnDestroy() {
  // A bar that goes leaves the rows it sat in.
  if (m_pDockBar != nullptr) m_pDockBar->RemoveControlBar(this, -1, FALSE);
  // Both pointers are cleared once used, so the destructor does not remove the bar from the frame
  // a second time.
  m_pDockBar = nullptr;
  if (m_pDockSite != nullptr) {
    m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
  }
  CWnd::OnDestroy();
}

CFrameWnd* CControlBar::GetDockingFrame() const {
  if (m_pDockSite != nullptr) return m_pDockSite;
  return GetParentFrame();
}

void CControlBar::EnableDocking(DWORD dwDockStyle) {
  // Other style bits are dropped. Without an align bit no dock context is made, and StartsDrag
  // then refuses the drag.
  m_dwDockStyle = dwDockStyle & (CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI);
  // A bar that may dock can be dragged; its commands keep going to the frame it started in.
  if (m_pDockContext == nullptr && (m_dwDockStyle & CBRS_ALIGN_ANY)) m_pDockContext = new CDockContext(this);
  if (m_hWndOwner == nullptr && m_hWnd != nullptr) m_hWndOwner = ::GetParent(m_hWnd);
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
  // Kept for the XOR below, which leaves the bits that differ: setting the same style again causes
  // no frame recalculation.
  DWORD old = m_dwStyle;
  m_dwStyle = dwStyle;
  // Border bits and orientation change the non-client area.
  if (m_hWnd != nullptr && ((old ^ dwStyle) & (CBRS_BORDER_ANY | CBRS_BORDER_3D | CBRS_ALIGN_ANY)))
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom) {
  m_cxLeftBorder = cxLeft;
  m_cyTopBorder = cyTop;
  m_cxRightBorder = cxRight;
  m_cyBottomBorder = cyBottom;
}

// 32767 stands for as long as possible: a stretched horizontal bar gives (32767, 0), and
// OnSizeParent cuts the length to the space left. This base supplies no thickness.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // A stretched bar takes the whole length of its side.
  return CSize(bStretch && bHorz ? 32767 : 0, bStretch && !bHorz ? 32767 : 0);
}

// The requested length is ignored; LM_STRETCH and LM_HORZ alone decide the size here.
CSize CControlBar::CalcDynamicLayout(int, DWORD nMode) {
  return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

// Shrinks rect by the border lines, then by the gaps. With a 3-D top border and the default gaps,
// (0, 0, 200, 30) becomes (6, 4, 194, 28) for a horizontal bar and (2, 8, 198, 24) for a vertical
// one.
void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const {
  const int edge = (m_dwStyle & CBRS_BORDER_3D) ? 2 : 1;
  if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += edge;
  if (m_dwStyle & CBRS_BORDER_TOP) rect.top += edge;
  if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= edge;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= edge;
  // The gaps run along the bar: a vertical bar turns them.
  if (bHorz) {
    rect.left += m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
  } else {
    rect.left += m_cyTopBorder;
    rect.top += m_cxLeftBorder;
    rect.right -= m_cyBottomBorder;
    rect.bottom -= m_cxRightBorder;
  }
}

void CControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp) {
  CRect rect(lpncsp->rgrc[0]);
  // rgrc[0] arrives as the window rectangle and leaves as the client one. A floating bar counts as
  // horizontal whatever its orientation bits say.
  CalcInsideRect(rect, (m_dwStyle & CBRS_ORIENT_VERT) == 0 || (m_dwStyle & CBRS_FLOATING) != 0);
  // A bar smaller than its borders and gaps gets an empty client area, not an inverted one.
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  lpncsp->rgrc[0] = rect;
}

// Leaves in rect what lies inside the borders. Top and bottom go first over the full width, so the
// sides fit between them: with four 3-D borders on a height of 30, the side lines run over rows 2
// to 27. The widths here must match those in CalcInsideRect.
void CControlBar::DrawBorders(CDC* pDC, CRect& rect) {
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const bool three = (m_dwStyle & CBRS_BORDER_3D) != 0;
  // The outer line is the shadow; a 3-D border adds a highlight inside it.
  if (m_dwStyle & CBRS_BORDER_TOP) {
    pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
    if (three) pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, light);
    rect.top += three ? 2 : 1;
  }
  if (m_dwStyle & CBRS_BORDER_BOTTOM) {
    pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, shadow);
    if (three) pDC->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, light);
    rect.bottom -= three ? 2 : 1;
  }
  if (m_dwStyle & CBRS_BORDER_LEFT) {
    pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), shadow);
    if (three) pDC->FillSolidRect(rect.left + 1, rect.top, 1, rect.Height(), light);
    rect.left += three ? 2 : 1;
  }
  if (m_dwStyle & CBRS_BORDER_RIGHT) {
    pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), shadow);
    if (three) pDC->FillSolidRect(rect.right - 2, rect.top, 1, rect.Height(), light);
    rect.right -= three ? 2 : 1;
  }
}

// The non-client strips around the client are the bar's face and its border lines.
void CControlBar::EraseNonClient() {
  CWindowDC dc(this);
  CRect rectClient;
  GetClientRect(rectClient);
  CRect rectWindow;
  GetWindowRect(rectWindow);
  // A window DC counts from the window's corner, not the client's. If the client starts 8 right
  // and 4 below that corner, rectWindow now begins at (-8, -4), and the shift below puts the
  // client at (8, 4).
  ScreenToClient(rectWindow);
  rectClient.OffsetRect(-rectWindow.left, -rectWindow.top);
  // The client is clipped out before the fills, which would otherwise paint over its contents.
  dc.ExcludeClipRect(rectClient);
  rectWindow.OffsetRect(-rectWindow.left, -rectWindow.top);
  CRect rect = rectWindow;
  DrawBorders(&dc, rect);
  dc.FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
  DrawGripper(&dc, rect);
}

void CControlBar::OnNcPaint() { EraseNonClient(); }

BOOL CControlBar::OnEraseBkgnd(CDC* pDC) {
  CRect rect;
  GetClientRect(rect);
  pDC->FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
  // TRUE tells Windows the background is done, so it does not erase it again.
  return TRUE;
}

void CControlBar::OnPaint() {
  // Needed even though DoPaint is empty here: CPaintDC validates the update region, and without
  // that Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  DoPaint(&dc);
}

void CControlBar::DoPaint(CDC*) {}

HBRUSH CControlBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // Static and button children sit on the bar's face.
  LRESULT lResult;
  // The child gets the first say on its own colours; the bar's colours apply only if it gives no
  // answer.
  if (pWnd != nullptr && pWnd->SendChildNotifyLastMsg(&lResult)) return (HBRUSH)lResult;
  if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_BTN || nCtlColor == CTLCOLOR_DLG) {
    pDC->SetBkColor(::GetSysColor(COLOR_BTNFACE));
    pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    return ::GetSysColorBrush(COLOR_BTNFACE);
  }
  return (HBRUSH)Default();
}

// A bar with a dock context is dragged from any place that is not one of its items (the gripper
// and the gaps around the items are outside its client); a double click there docks or floats it.
bool CControlBar::StartsDrag(CPoint ptClient) const {
  // A hit test of -1 means no item lies under the point. TB_HITTEST returns a negative value for
  // separators as well, so a press on a separator can start a drag.
  if (m_pDockContext == nullptr || m_pDockContext->IsTracking() || OnToolHitTest(ptClient, nullptr) != -1) return false;
  // A tool bar's buttons are items of its control, not child windows.
  if (IsKindOf(RUNTIME_CLASS(CToolBar)) && ::SendMessage(m_hWnd, TB_HITTEST, 0, (LPARAM)&ptClient) >= 0) return false;
  return true;
}

void CControlBar::OnLButtonDown(UINT, CPoint pt) {
  if (!StartsDrag(pt)) {
    Default();
    return;
  }
  // StartDrag takes screen coordinates. Client mouse messages carry client ones, while the
  // non-client handler below passes its point on unchanged because it is already in screen terms.
  ClientToScreen(&pt);
  m_pDockContext->StartDrag(pt);
}

void CControlBar::OnLButtonDblClk(UINT, CPoint pt) {
  if (!StartsDrag(pt)) {
    Default();
    return;
  }
  m_pDockContext->ToggleDocking();
}

void CControlBar::OnNcLButtonDown(UINT nHitTest, CPoint pt) {
  // No item test is needed here, as the items lie in the client area. A drag already running
  // leaves the message to the default handling.
  if (m_pDockContext == nullptr || m_pDockContext->IsTracking()) {
    Default();
    return;
  }
  // A sizing edge comes from the floating frame round the bar.
  if (nHitTest >= HTSIZEFIRST && nHitTest <= HTSIZELAST) m_pDockContext->StartResize((int)nHitTest, pt);
  else m_pDockContext->StartDrag(pt);
}

void CControlBar::OnNcLButtonDblClk(UINT, CPoint) {
  if (m_pDockContext == nullptr || m_pDockContext->IsTracking()) {
    Default();
    return;
  }
  m_pDockContext->ToggleDocking();
}
void CControlBar::OnTimer(UINT_PTR) { Default(); }


LRESULT CControlBar::OnHelpHitTest(WPARAM, LPARAM) { return (LRESULT)::GetDlgCtrlID(m_hWnd); }

// Drops any earlier wish first and records a new one only if it differs from the window's state.
// Asking a hidden bar to show and then to hide thus leaves no flag set.
void CControlBar::DelayShow(BOOL bShow) {
  m_nStateFlags &= ~(delayHide | delayShow);
  BOOL bVisible = (GetStyle() & WS_VISIBLE) != 0;
  if (bShow && !bVisible) m_nStateFlags |= delayShow;
  else if (!bShow && bVisible) m_nStateFlags |= delayHide;
}

// A pending wish counts before the window's real state, so callers see the bar as it will be.
BOOL CControlBar::IsVisible() const {
  if (m_nStateFlags & delayHide) return FALSE;
  if (m_nStateFlags & delayShow) return TRUE;
  return (GetStyle() & WS_VISIBLE) != 0;
}

DWORD CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout) {
  // Joins two sources in one value: the bar's own CBRS bits and the window's WS_VISIBLE bit.
  // OnSizeParent reads both from the result.
  DWORD dwStyle = (m_dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | (GetStyle() & WS_VISIBLE);
  if (m_nStateFlags & (delayHide | delayShow)) {
    UINT swpFlags = 0;
    if ((m_nStateFlags & delayHide) && (dwStyle & WS_VISIBLE)) swpFlags = SWP_HIDEWINDOW;
    else if ((m_nStateFlags & delayShow) && !(dwStyle & WS_VISIBLE)) swpFlags = SWP_SHOWWINDOW;
    if (swpFlags != 0) {
      // The layout places the bar as it will be; only a real layout shows or hides it.
      dwStyle ^= WS_VISIBLE;
      if (lpLayout != nullptr && lpLayout->hDWP != nullptr) {
        // With a null hDWP the caller is only measuring, so the flags stay set for the layout that
        // does the work.
        m_nStateFlags &= ~(delayHide | delayShow);
        lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, m_hWnd, nullptr, 0, 0, 0, 0,
                                          swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    } else {
      // The window already has the state asked for, so the wish is simply dropped.
      m_nStateFlags &= ~(delayHide | delayShow);
    }
  }
  return dwStyle;
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  AFX_SIZEPARENTPARAMS* lpLayout = (AFX_SIZEPARENTPARAMS*)lParam;
  DWORD dwStyle = RecalcDelayShow(lpLayout);
  // A hidden or unaligned bar takes no space and leaves the shared rectangle as it was.
  if (!(dwStyle & WS_VISIBLE) || !(dwStyle & CBRS_ALIGN_ANY)) return 0;

  CRect rect(lpLayout->rect);
  CSize sizeAvail = rect.Size();
  DWORD dwMode = lpLayout->bStretch ? LM_STRETCH : 0;
  if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & CBRS_FLOATING)) dwMode |= LM_HORZ | LM_MRUWIDTH;
  else if (dwStyle & CBRS_ORIENT_HORZ) dwMode |= LM_HORZ | LM_HORZDOCK;
  else dwMode |= LM_VERTDOCK;
  // -1 asks for no particular length; the mode bits choose the layout. The size is then held
  // between zero and the space left, which also cuts the 32767 of a stretched bar.
  CSize size = CalcDynamicLayout(-1, dwMode);
  if (size.cx > sizeAvail.cx) size.cx = sizeAvail.cx;
  if (size.cy > sizeAvail.cy) size.cy = sizeAvail.cy;
  if (size.cx < 0) size.cx = 0;
  if (size.cy < 0) size.cy = 0;

  if (dwStyle & CBRS_ORIENT_HORZ) {
    // Thickness adds up over the bars while length keeps the largest. With 800 by 600 left, a
    // stretched top bar 28 high is placed at (0, 0, 800, 28), adds 28 to sizeTotal.cy and moves
    // the shared top to 28.
    lpLayout->sizeTotal.cy += size.cy;
    if (size.cx > lpLayout->sizeTotal.cx) lpLayout->sizeTotal.cx = size.cx;
    if (dwStyle & CBRS_ALIGN_TOP) {
      lpLayout->rect.top += size.cy;
    } else {
      // The local rect is the bar's place, lpLayout->rect what remains for others. With (0, 28,
      // 800, 600) left, a bottom bar 20 high starts at 580, and the shared bottom becomes 580 too.
      rect.top = rect.bottom - size.cy;
      lpLayout->rect.bottom -= size.cy;
    }
  } else {
    lpLayout->sizeTotal.cx += size.cx;
    if (size.cy > lpLayout->sizeTotal.cy) lpLayout->sizeTotal.cy = size.cy;
    if (dwStyle & CBRS_ALIGN_LEFT) {
      lpLayout->rect.left += size.cx;
    } else {
      rect.left = rect.right - size.cx;
      lpLayout->rect.right -= size.cx;
    }
  }
  rect.right = rect.left + size.cx;
  rect.bottom = rect.top + size.cy;
  // A measuring pass, with a null hDWP, stops at the totals and the reduced rectangle and moves no
  // window.
  if (lpLayout->hDWP != nullptr) AfxRepositionWindow(lpLayout, m_hWnd, rect);
  return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // A show or hide asked for with delay happens now at the latest.
  BOOL bVisible = (GetStyle() & WS_VISIBLE) != 0;
  UINT swpFlags = 0;
  if ((m_nStateFlags & delayHide) && bVisible) swpFlags = SWP_HIDEWINDOW;
  else if ((m_nStateFlags & delayShow) && !bVisible) swpFlags = SWP_SHOWWINDOW;
  m_nStateFlags &= ~(delayShow | delayHide);
  if (swpFlags != 0)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Reads the style again after the change above: a bar just shown updates its items in this same
  // pass, and a hidden one skips the work.
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  CWnd* pOwner = GetOwner();
  // The owner routes the updates if it is a frame; otherwise the docking frame does. With neither,
  // no item is updated.
  CFrameWnd* pTarget = pOwner != nullptr && pOwner->IsFrameWnd() ? static_cast<CFrameWnd*>(pOwner) : GetDockingFrame();
  if (pTarget != nullptr) OnUpdateCmdUI(pTarget, (BOOL)wParam);
  return 0;
}

BOOL CControlBar::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // Keys typed on a bar act as on its frame: the frame's accelerators apply.
  CFrameWnd* pFrame = GetTopLevelFrame();
  if (pFrame != nullptr && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    HACCEL hAccel = pFrame->GetDefaultAccelerator();
    // TRUE means the key became a command for the frame and must not be dispatched to the bar as
    // well.
    if (hAccel != nullptr && ::TranslateAccelerator(pFrame->m_hWnd, hAccel, pMsg)) return TRUE;
  }
  return FALSE;
}

LRESULT CControlBar::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
  switch (nMsg) {
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
      // What the bar's children tell it goes on to its owner unless the bar takes it itself.
      LRESULT lResult = 0;
      // The bar's own message map comes first, so a derived bar can handle a notification before
      // its owner sees it.
      if (OnWndMsg(nMsg, wParam, lParam, &lResult)) return lResult;
      CWnd* pOwner = GetOwner();
      // The handle test keeps a bar that is its own owner from sending itself the message without
      // end. If no one else owns it, the answer is 0 and CWnd::WindowProc is not called.
      if (pOwner != nullptr && pOwner->m_hWnd != m_hWnd) return pOwner->SendMessage(nMsg, wParam, lParam);
      return 0;
    }
    default:
      return CWnd::WindowProc(nMsg, wParam, lParam);
  }
}

void AFXAPI AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect) {
  // GetWindowRect answers in screen coordinates while lpRect is in the parent's, so the old place
  // is mapped to the parent before the two are compared.
  HWND hWndParent = ::GetParent(hWnd);
  CRect rectOld;
  ::GetWindowRect(hWnd, rectOld);
  ::MapWindowPoints(nullptr, hWndParent, (LPPOINT)&rectOld, 2);
  if (rectOld == CRect(*lpRect)) return;  // nothing moves, nothing repaints
  if (lpLayout != nullptr && lpLayout->hDWP != nullptr) {
    // DeferWindowPos may return a different handle, so the result must be stored for the next bar.
    // Without a deferred batch the window is moved at once.
    lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, hWnd, nullptr, lpRect->left, lpRect->top,
                                      lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                                      SWP_NOACTIVATE | SWP_NOZORDER);
  } else {
    ::SetWindowPos(hWnd, nullptr, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                   lpRect->bottom - lpRect->top, SWP_NOACTIVATE | SWP_NOZORDER);
  }
}
