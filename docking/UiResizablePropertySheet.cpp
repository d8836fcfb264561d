/*
 * Makes property sheets and their pages resizable. A sheet runs on plain CPropertySheet handling
 * until a message posted from WM_CREATE reaches LateInitialize, which anchors the tab control,
 * statics, buttons and active page, sets the size limits and then restores the saved placement.
 * From then on messages pass through the anchor layer. Other pages are anchored when they are
 * first found active, on a size change or a wizard step.
 */
#include "docking/UiResizablePropertySheet.h"

#include "docking/UiAutoDeleteButton.h"

// ---- page

IMPLEMENT_DYNCREATE(CUiResizablePropertyPage, CPropertyPage)

CUiResizablePropertyPage::CUiResizablePropertyPage() { m_bStateFlags &= ~StateGripper; }

CUiResizablePropertyPage::CUiResizablePropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : CUiWndAnchorLayer<CPropertyPage>(nIDTemplate, nIDCaption) {
  // The sheet around the page has its own gripper, so the page shows none.
  m_bStateFlags &= ~StateGripper;
}

BOOL CUiResizablePropertyPage::PreTranslateMessage(MSG* pMsg) {
  if (resizable::TranslateForChildBars(m_hWnd, pMsg)) return TRUE;
  return CUiWndStateLayer<CPropertyPage>::PreTranslateMessage(pMsg);
}

LRESULT CUiResizablePropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) m_bOwnFlags &= ~OwnIdleUpdate;
  bool idle = false;
  if (m_bOwnFlags & OwnIdleUpdate) {
    const MSG* cur = CWnd::GetCurrentMessage();
    if (CWinApp* app = AfxGetApp(); app != nullptr && cur != nullptr) {
      MSG copy = *cur;
      idle = app->IsIdleMessage(&copy) != FALSE;
    }
  }
  HWND hWnd = m_hWnd;
  LRESULT r = CUiWndAnchorLayer<CPropertyPage>::WindowProc(message, wParam, lParam);
  // A page that is shown or moved is laid out again from its real client area, even if no size
  // message reached it.
  if ((message == WM_SHOWWINDOW || message == WM_WINDOWPOSCHANGED) && ::IsWindow(hWnd) && ::IsWindowVisible(hWnd))
    RelayoutChildren(-1, -1);
  if (idle && (m_bOwnFlags & OwnUpdating) == 0 && ::IsWindow(hWnd)) {
    m_bOwnFlags |= OwnUpdating;
    resizable::UpdateChildBarsCmdUI(hWnd, true);
    m_bOwnFlags &= ~OwnUpdating;
  }
  return r;
}

void CUiResizablePropertyPage::PreSubclassWindow() {
  CPropertyPage::PreSubclassWindow();
  m_bOwnFlags |= OwnIdleUpdate;
  EnableToolTips(TRUE);
}

void CUiResizablePropertyPage::OnOK() {
  // CPropertyPage calls OnOK from OnApply too, so for a page inside a sheet neither path reaches
  // the base version. OnCancel works the same way for OnReset.
  if (GetStyle() & WS_CHILD) return;
  CPropertyPage::OnOK();
}

void CUiResizablePropertyPage::OnCancel() {
  if (GetStyle() & WS_CHILD) return;
  CPropertyPage::OnCancel();
}

// ---- sheet

IMPLEMENT_DYNCREATE(CUiResizablePropertySheet, CPropertySheet)

CUiResizablePropertySheet::CUiResizablePropertySheet() : CUiWndAnchorLayer<CPropertySheet>((LPCSTR) "") {
  m_bStateFlags |= StateGripper;
}

CUiResizablePropertySheet::CUiResizablePropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CUiWndAnchorLayer<CPropertySheet>(nIDCaption, pParentWnd, iSelectPage) {
  m_bStateFlags |= StateGripper;
}

CUiResizablePropertySheet::CUiResizablePropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CUiWndAnchorLayer<CPropertySheet>(pszCaption, pParentWnd, iSelectPage) {
  m_bStateFlags |= StateGripper;
}

void CUiResizablePropertySheet::AnchorActivePage() {
  CPropertyPage* pPage = GetActivePage();
  // A page normally gets its window when it is first shown, so one without a window is left for a
  // later call.
  if (pPage == nullptr || !::IsWindow(pPage->m_hWnd)) return;
  AnchorRecord rec;
  // An existing record is kept, since taking the offsets again in the middle of a resize would
  // change them.
  if (GetAnchor(pPage->m_hWnd, rec)) return;
  SetAnchor(pPage->m_hWnd, ANCHOR_TOP_LEFT.cx, ANCHOR_TOP_LEFT.cy, ANCHOR_BOTTOM_RIGHT.cx, ANCHOR_BOTTOM_RIGHT.cy);
}

void CUiResizablePropertySheet::ApplyInitialPlacement() {
  // A child sheet gets its place from its host, so a saved placement is not applied.
  if (IsChildSheet()) {
    OnChildSheetLayout();
    return;
  }
  if ((m_bStateFlags & StatePlacement) == 0) return;
  RestorePlacement(false);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOCOPYBITS | SWP_NOOWNERZORDER);
  RelayoutChildren(-1, -1);
}

void CUiResizablePropertySheet::LateInitialize() {
  // Set first, so that the messages sent below already pass through the anchor layer and a second
  // late-init message does nothing.
  m_bOwnFlags |= OwnLateInitDone;
  RECT rc;
  ::GetWindowRect(m_hWnd, &rc);
  // Measured before any saved placement is applied, so the minimum is the size the sheet was
  // created with.
  SetMinimumSize(rc.right - rc.left, rc.bottom - rc.top);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  HWND hTab = (HWND)::SendMessage(m_hWnd, PSM_GETTABCONTROL, 0, 0);
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    char cls[64] = {};
    ::GetClassName(h, cls, sizeof(cls));
    CString name(cls);
    name.MakeLower();
    const auto clipSiblings = [h] { ::SetWindowLong(h, GWL_STYLE, ::GetWindowLong(h, GWL_STYLE) | WS_CLIPSIBLINGS); };
    if (h == hTab) {
      clipSiblings();
      SetAnchor(h, 0, 0, 100, 100);
    } else if (name == "static") {
      clipSiblings();
      // The static picked by this flag and id stretches along the top edge; the others stretch
      // along the bottom edge.
      if ((m_psh.dwFlags & 0x2000) && ::GetDlgCtrlID(h) == 0x3027)
        SetAnchor(h, 0, 0, 100, 0);
      else
        SetAnchor(h, 0, 100, 100, 100);
    } else if (name == "button") {
      RECT rb;
      ::GetWindowRect(h, &rb);
      ::MapWindowPoints(nullptr, m_hWnd, (POINT*)&rb, 2);
      ::MoveWindow(h, rb.left - 10, rb.top, rb.right - rb.left, rb.bottom - rb.top, TRUE);
      clipSiblings();
      // The anchor is taken after the 10-pixel shift, so the button keeps the shifted distance to
      // the bottom-right corner. The -1 pair keeps its size fixed.
      SetAnchor(h, 100, 100, -1, -1);
      // A window can be attached to only one permanent CWnd, so buttons that already have an
      // object are skipped. If subclassing fails, the new object is deleted here.
      if (CWnd::FromHandlePermanent(h) == nullptr) {
        CUiAutoDeleteButton* pButton = new CUiAutoDeleteButton;
        if (!pButton->SubclassWindow(h)) delete pButton;
      }
    }
  }
  AnchorActivePage();
  const RECT work = resizable::WorkAreaOf(m_hWnd);
  SetMaximumSize(work.right - work.left, work.bottom - work.top);
  SetMaximizedArea(work);
  ::GetWindowRect(m_hWnd, &rc);
  ::SendMessage(m_hWnd, WM_SIZE, 0, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
  if (::IsWindowVisible(m_hWnd)) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // Comes last because the anchors must be recorded from the original layout before a restored
  // size stretches it.
  ApplyInitialPlacement();
}

void CUiResizablePropertySheet::FitTabToClient() {
  HWND hTab = (HWND)::SendMessage(m_hWnd, PSM_GETTABCONTROL, 0, 0);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  if (hTab != nullptr) ::MoveWindow(hTab, 0, 0, rc.right, rc.bottom, FALSE);
  RelayoutChildren(-1, -1);
  // Runs after the relayout, so an override sees the children in their final places.
  OnChildSheetLayout();
}

LRESULT CUiResizablePropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
    case WM_NCDESTROY:
      // With the flag cleared, WM_DESTROY goes straight to CPropertySheet and the layer's own save
      // on destroy is bypassed. That is why the closing messages below save the placement.
      m_bOwnFlags &= ~OwnLateInitDone;
      break;
    case WM_SIZE:
      AnchorActivePage();
      break;
    case WM_CLOSE:
      if (m_bStateFlags & StatePlacement) StorePlacement();
      break;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam itself, so they are masked off before comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE && (m_bStateFlags & StatePlacement)) StorePlacement();
      break;
    case WM_COMMAND:
      if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && (m_bStateFlags & StatePlacement)) StorePlacement();
      // Noted before the base call, which switches the page.
      if (LOWORD(wParam) == ID_WIZBACK || LOWORD(wParam) == ID_WIZNEXT) m_pPageBeforeWizardStep = GetActivePage();
      break;
    default:
      break;
  }
  HWND hWnd = m_hWnd;
  LRESULT r = (m_bOwnFlags & OwnLateInitDone) ? CUiWndAnchorLayer<CPropertySheet>::WindowProc(message, wParam, lParam)
                                              : CPropertySheet::WindowProc(message, wParam, lParam);
  // The base call may have destroyed the sheet, for instance after OK, so nothing below may touch
  // a dead window.
  if (!::IsWindow(hWnd)) return r;
  switch (message) {
    // The frame becomes sizable here. The setup is posted, not called, so that it runs once
    // creation is over and the sheet's controls exist.
    case WM_CREATE:
      ::SetWindowLong(hWnd, GWL_STYLE, ::GetWindowLong(hWnd, GWL_STYLE) | WS_CLIPCHILDREN | WS_THICKFRAME);
      ::PostMessage(hWnd, UI_WM_SHEET_LATE_INIT, 0, 0);
      break;
    case WM_COMMAND:
      if ((LOWORD(wParam) == ID_WIZBACK || LOWORD(wParam) == ID_WIZNEXT) && (m_bOwnFlags & OwnLateInitDone)) {
        CPropertyPage* pNow = GetActivePage();
        CPropertyPage* pOld = m_pPageBeforeWizardStep;
        // The new page takes over the old page's rectangle before it is anchored, so a page first
        // seen after a resize gets offsets that fit the current size.
        if (pOld != nullptr && pNow != pOld && pNow != nullptr && ::IsWindow(pOld->m_hWnd) &&
            ::IsWindow(pNow->m_hWnd)) {
          RECT rcOld;
          ::GetWindowRect(pOld->m_hWnd, &rcOld);
          ::MapWindowPoints(nullptr, hWnd, (POINT*)&rcOld, 2);
          ::MoveWindow(pNow->m_hWnd, rcOld.left, rcOld.top, rcOld.right - rcOld.left, rcOld.bottom - rcOld.top, TRUE);
        }
        AnchorActivePage();
        RelayoutChildren(-1, -1);
      }
      break;
    case UI_WM_SHEET_LATE_INIT:
      if ((m_bOwnFlags & OwnLateInitDone) == 0) LateInitialize();
      break;
    case WM_SIZE:
      if (IsChildSheet()) FitTabToClient();
      break;
    case WM_WINDOWPOSCHANGED:
      if (IsChildSheet() && ::IsWindowVisible(hWnd)) FitTabToClient();
      break;
    default:
      break;
  }
  return r;
}

BOOL CUiResizablePropertySheet::PreTranslateMessage(MSG* pMsg) {
  if (IsChildSheet() && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB) {
    HWND focus = ::GetFocus();
    // Tab is handled only while the focus is on the sheet or inside it.
    if (focus == m_hWnd || ::IsChild(m_hWnd, focus)) {
      const bool shift = ::GetKeyState(VK_SHIFT) < 0;
      // A negative key state means the key is down, so this branch is Tab without Ctrl. A wParam
      // of 1 moves to the previous control.
      if (::GetKeyState(VK_CONTROL) >= 0) {
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
        return TRUE;
      }
      CTabCtrl* pTab = GetTabControl();
      if (pTab != nullptr && pTab->GetItemCount() > 1) {
        const int n = GetPageCount();
        int i = GetActiveIndex() + (shift ? -1 : 1);
        // The index wraps: with 3 pages, going forward from 2 gives 3 and then 0, and going back
        // from 0 gives -1 and then 2.
        if (i < 0) i = n - 1;
        if (i >= n) i = 0;
        pTab->SetFocus();
        SetActivePage(i);
        OnChildSheetLayout();
      }
      // Ctrl+Tab is swallowed even when there is only one page.
      return TRUE;
    }
  }
  return CUiWndStateLayer<CPropertySheet>::PreTranslateMessage(pMsg);
}

// A sheet inside another window routes unhandled commands to the application, not to its pages.
BOOL CUiResizablePropertySheet::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (!::IsWindow(m_hWnd) || !IsChildSheet()) return CPropertySheet::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  // The sheet's own handlers come first; calling CWnd directly skips the dialog routing to the
  // parent window.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Only commands (code 0) and their state updates (code -1) are passed on. The range leaves out
  // ids below 0x8000, such as IDOK, and system commands from 0xF000 up.
  if ((nCode == 0 || nCode == -1) && nID >= 0x8000 && nID <= 0xEFFF) {
    if (CWinApp* app = AfxGetApp()) return app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  return FALSE;
}

BOOL CUiResizablePropertySheet::PreCreateWindow(CREATESTRUCT& cs) { return CWnd::PreCreateWindow(cs); }

void CUiResizablePropertySheet::PreSubclassWindow() {
  CPropertySheet::PreSubclassWindow();
  EnableToolTips(TRUE);
}
