// The frame's side of its control bars: the list of bars, showing and hiding them with the View
// menu's commands, fixed docking at a side, and the tool tip texts of their buttons.
#include "mfc/ControlBar.h"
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
  if (bDelay) {
    pBar->DelayShow(bShow);
    pFrame->DelayRecalcLayout();
    return;
  }
  // A change now drops any delayed one.
  pBar->m_nStateFlags &= ~(CControlBar::delayShow | CControlBar::delayHide);
  ::SetWindowPos(pBar->m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  pFrame->RecalcLayout(FALSE);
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

void CFrameWnd::EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }

namespace {

DWORD SideOfDockBar(UINT nDockBarID) {
  switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    default: return 0;
  }
}

// The border line a bar shows toward the rest of the frame.
DWORD BorderFacingInside(DWORD side) {
  switch (side) {
    case CBRS_ALIGN_TOP: return CBRS_BORDER_BOTTOM;
    case CBRS_ALIGN_BOTTOM: return CBRS_BORDER_TOP;
    case CBRS_ALIGN_LEFT: return CBRS_BORDER_RIGHT;
    default: return CBRS_BORDER_LEFT;
  }
}

}  // namespace

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT) {
  if (pBar == nullptr) return;
  DWORD side = SideOfDockBar(nDockBarID);
  if (side == 0) {
    // The first side both the bar and the frame allow, top first.
    static const DWORD kOrder[] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};
    DWORD allowed = pBar->m_dwDockStyle & m_dwDockStyle;
    for (DWORD s : kOrder)
      if (allowed & s) {
        side = s;
        break;
      }
  }
  if (side == 0) return;
  DWORD style = pBar->GetBarStyle();
  bool bordered = (style & CBRS_BORDER_ANY) != 0;
  style &= ~(CBRS_ALIGN_ANY | CBRS_FLOATING | (bordered ? CBRS_BORDER_ANY : 0));
  style |= side | (bordered ? BorderFacingInside(side) : 0);
  pBar->SetBarStyle(style);
  pBar->m_pDockSite = this;
  AddControlBar(pBar);
  DelayRecalcLayout();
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
