// The frame's side of its control bars: the list of bars, showing and hiding them with the View
// menu's commands, fixed docking at a side, and the tool tip texts of their buttons.
#include "mfc/ControlBar.h"
#include "mfc/DockContext.h"
#include "mfc/MiniDockFrameWnd.h"
#include "mfc/FrameWnd.h"
#include "win32/StringTable.h"

void CFrameWnd::AddControlBar(CControlBar* pBar) {
  if (pBar != nullptr && m_listControlBars.Find(pBar) == nullptr) m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
  POSITION pos = m_listControlBars.Find(pBar);
  if (pos != nullptr) m_listControlBars.RemoveAt(pos);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
  if (nID == 0) return nullptr;
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos != nullptr;) {
    CControlBar* pBar = (CControlBar*)m_listControlBars.GetNext(pos);
    if (pBar->m_hWnd != nullptr && (UINT)::GetDlgCtrlID(pBar->m_hWnd) == nID) return pBar;
  }
  return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  if (pBar == nullptr || pBar->m_hWnd == nullptr) return;
  CFrameWnd* pFrame = pBar->GetDockingFrame();
  if (pFrame == nullptr) pFrame = this;
  // A floating bar's own small frame shows and sizes with it.
  CFrameWnd* pMini = pBar->m_pDockBar != nullptr && pBar->m_pDockBar->m_bFloating ? pBar->GetParentFrame() : nullptr;
  if (bDelay) {
    pBar->DelayShow(bShow);
    pFrame->DelayRecalcLayout();
    if (pMini != nullptr) pMini->DelayRecalcLayout();
    return;
  }
  // A change now drops any delayed one.
  pBar->m_nStateFlags &= ~(CControlBar::delayShow | CControlBar::delayHide);
  ::SetWindowPos(pBar->m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  pFrame->RecalcLayout(FALSE);
  if (pMini != nullptr) pMini->RecalcLayout(FALSE);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
  if (pBar != nullptr) {
    pCmdUI->SetCheck(pBar->IsVisible());
    return;
  }
  pCmdUI->ContinueRouting();
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
  CControlBar* pBar = GetControlBar(nID);
  if (pBar == nullptr) return FALSE;
  ShowControlBar(pBar, !pBar->IsVisible(), FALSE);
  return TRUE;
}

namespace {

// The dock bars in the order they take their share of the frame.
const UINT kDockBarIDs[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};

// The border line a bar shows toward the rest of the frame.
DWORD BorderFacingInside(DWORD side) {
  switch (side) {
    case CBRS_ALIGN_TOP: return CBRS_BORDER_BOTTOM;
    case CBRS_ALIGN_BOTTOM: return CBRS_BORDER_TOP;
    case CBRS_ALIGN_LEFT: return CBRS_BORDER_RIGHT;
    default: return CBRS_BORDER_LEFT;
  }
}

// Gives a bar the alignment of where it now sits, its border facing inward; floating bars lose
// their border lines to the frame around them.
void RestyleForSide(CControlBar* pBar, DWORD side, bool floating) {
  DWORD style = pBar->GetBarStyle();
  bool bordered = (style & CBRS_BORDER_ANY) != 0;
  style &= ~(CBRS_ALIGN_ANY | CBRS_FLOATING | (bordered ? CBRS_BORDER_ANY : 0));
  style |= side | (floating ? CBRS_FLOATING : 0) | (bordered && !floating ? BorderFacingInside(side) : 0);
  pBar->SetBarStyle(style);
}

}  // namespace

void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
  m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
  if (m_pFloatingFrameClass == nullptr) m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
  if (m_hWnd == nullptr) return;
  for (UINT id : kDockBarIDs) {
    DWORD side = AfxDockBarSide(id);
    if (!(m_dwDockStyle & side) || GetControlBar(id) != nullptr) continue;
    CDockBar* pDockBar = new CDockBar;
    pDockBar->m_bAutoDelete = TRUE;
    if (!pDockBar->Create(this, WS_CHILD | WS_VISIBLE | side, id)) delete pDockBar;
  }
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
  if (pBar == nullptr) return;
  DWORD side = AfxDockBarSide(nDockBarID);
  if (side == 0) {
    // The first side both the bar and the frame allow, top first.
    DWORD allowed = pBar->m_dwDockStyle & m_dwDockStyle;
    for (UINT id : kDockBarIDs)
      if (allowed & AfxDockBarSide(id)) {
        side = AfxDockBarSide(id);
        nDockBarID = id;
        break;
      }
  }
  if (side == 0) return;
  CControlBar* pDockBar = GetControlBar(nDockBarID);
  if (pDockBar != nullptr && pDockBar->IsDockBar() && pBar->m_hWnd != nullptr) {
    DockControlBar(pBar, static_cast<CDockBar*>(pDockBar), lpRect);
    return;
  }
  // No dock bar: the bar keeps to that side of the frame itself.
  RestyleForSide(pBar, side, false);
  pBar->m_pDockSite = this;
  AddControlBar(pBar);
  DelayRecalcLayout();
}

void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  if (pBar == nullptr || pDockBar == nullptr) return;
  RestyleForSide(pBar, pDockBar->m_dwStyle & CBRS_ALIGN_ANY, pDockBar->m_bFloating != FALSE);
  pBar->m_pDockSite = this;
  AddControlBar(pBar);
  // Commands of a bar go to this frame wherever the bar sits.
  if (pBar->m_hWndOwner == nullptr) pBar->m_hWndOwner = m_hWnd;
  pDockBar->DockControlBar(pBar, lpRect);
  if (pDockBar->m_bFloating) {
    CFrameWnd* pMini = pDockBar->GetParentFrame();
    if (pMini != nullptr) pMini->RecalcLayout();
  }
  DelayRecalcLayout();
}

CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD dwStyle) {
  CRuntimeClass* pClass = m_pFloatingFrameClass != nullptr ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
  CMiniDockFrameWnd* pFrame = (CMiniDockFrameWnd*)pClass->CreateObject();
  if (pFrame == nullptr) return nullptr;
  if (!pFrame->Create(this, dwStyle)) {
    delete pFrame;
    return nullptr;
  }
  return pFrame;
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle) {
  if (pBar == nullptr || pBar->m_hWnd == nullptr) return;
  if (dwStyle == 0) dwStyle = CBRS_ALIGN_TOP;
  CDockBar* pOld = pBar->m_pDockBar;
  if (pOld != nullptr && pOld->m_bFloating && pOld->GetDockedCount() == 1 &&
      (pOld->m_dwStyle & CBRS_ALIGN_ANY) == (dwStyle & CBRS_ALIGN_ANY)) {
    // Alone in its frame already: the frame moves.
    CFrameWnd* pMini = pOld->GetParentFrame();
    if (pMini != nullptr) {
      pMini->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      pMini->RecalcLayout();
    }
    return;
  }
  CMiniDockFrameWnd* pMini = CreateFloatingFrame(dwStyle & (CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI));
  if (pMini == nullptr) return;
  pMini->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  DockControlBar(pBar, &pMini->m_wndDockBar, nullptr);
  RecalcLayout();
}

DWORD CFrameWnd::CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar) {
  for (UINT id : kDockBarIDs) {
    DWORD side = AfxDockBarSide(id);
    if (!(dwDockStyle & side)) continue;
    CControlBar* pBar = GetControlBar(id);
    if (pBar == nullptr || !pBar->IsDockBar() || !(pBar->GetStyle() & WS_VISIBLE)) continue;
    // An empty dock bar is a line along its edge; the drag must touch it.
    CRect rectBar;
    pBar->GetWindowRect(rectBar);
    if (rectBar.Width() == 0) rectBar.right++;
    if (rectBar.Height() == 0) rectBar.bottom++;
    if (rectBar.IntersectRect(rectBar, rect)) {
      if (ppDockBar != nullptr) *ppDockBar = static_cast<CDockBar*>(pBar);
      return side;
    }
  }
  return 0;
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
  NMTTDISPINFO* pInfo = (NMTTDISPINFO*)pNMHDR;
  UINT_PTR nID = pNMHDR->idFrom;
  if (pInfo->uFlags & TTF_IDISHWND) nID = (UINT_PTR)::GetDlgCtrlID((HWND)nID);
  if (nID == 0) return FALSE;
  // A command's string is "status\ntip": the tip is what follows the last line break.
  CString tip;
  if (const char* s = platform::FindString((UINT)nID)) {
    tip = s;
    int nl = tip.ReverseFind('\n');
    tip = nl >= 0 ? tip.Mid(nl + 1) : CString();
  }
  lstrcpyn(pInfo->szText, tip, (int)sizeof(pInfo->szText));
  *pResult = 0;
  return TRUE;
}

void AfxSendIdleUpdateToBars(HWND hWnd, BOOL bDisableIfNoHndler) {
  for (HWND hChild = ::GetTopWindow(hWnd); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hChild);
    if (pWnd != nullptr && (pWnd->IsFrameWnd() || pWnd->IsKindOf(RUNTIME_CLASS(CControlBar))))
      ::SendMessage(hChild, WM_IDLEUPDATECMDUI, (WPARAM)bDisableIfNoHndler, 0);
    if (::IsWindow(hChild)) AfxSendIdleUpdateToBars(hChild, bDisableIfNoHndler);
  }
}
