/*
 * Runs a resizable dialog on the anchor layer and adds toolbar support: child bars see each
 * message before it is translated, and their command state is refreshed after messages that count
 * as idle ones.
 */
#include "docking/UiResizableDialog.h"

IMPLEMENT_DYNCREATE(CUiResizableDialog, CDialog)

CUiResizableDialog::CUiResizableDialog() { m_bStateFlags |= StateGripper; }

CUiResizableDialog::CUiResizableDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : CUiWndAnchorLayer<CDialog>(nIDTemplate, pParentWnd) {
  // Set in the body because the layer's constructor clears the low four flag bits.
  m_bStateFlags |= StateGripper;
}

CUiResizableDialog::CUiResizableDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : CUiWndAnchorLayer<CDialog>(lpszTemplateName, pParentWnd) {
  m_bStateFlags |= StateGripper;
}

BOOL CUiResizableDialog::PreTranslateMessage(MSG* pMsg) {
  if (resizable::TranslateForChildBars(m_hWnd, pMsg)) return TRUE;
  return CUiWndStateLayer<CDialog>::PreTranslateMessage(pMsg);
}

LRESULT CUiResizableDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Cleared before the base call, so teardown starts no more bar updates.
  if (message == WM_DESTROY) m_bOwnFlags &= ~OwnIdleUpdate;
  bool idle = false;
  if (m_bOwnFlags & OwnIdleUpdate) {
    CWinApp* thread = AfxGetApp();
    const MSG* cur = CWnd::GetCurrentMessage();
    if (thread != nullptr && cur != nullptr) {
      MSG copy = *cur;
      idle = thread->IsIdleMessage(&copy) != FALSE;
    }
  }
  // The handler may destroy the window, so the handle is kept for the IsWindow test after it.
  HWND hWnd = m_hWnd;
  LRESULT r = CUiWndAnchorLayer<CDialog>::WindowProc(message, wParam, lParam);
  if (idle && (m_bOwnFlags & OwnUpdating) == 0 && ::IsWindow(hWnd)) {
    // Updating the bars can send messages back through here; the flag stops a nested update.
    m_bOwnFlags |= OwnUpdating;
    resizable::UpdateChildBarsCmdUI(hWnd, true);
    m_bOwnFlags &= ~OwnUpdating;
  }
  return r;
}

void CUiResizableDialog::PreSubclassWindow() {
  CDialog::PreSubclassWindow();
  m_bOwnFlags |= OwnIdleUpdate;
  EnableToolTips(TRUE);
}

// Embedded as a child, the dialog belongs to its host: Enter and Escape do not end it.
void CUiResizableDialog::OnOK() {
  if (GetStyle() & WS_CHILD) return;
  CDialog::OnOK();
}

void CUiResizableDialog::OnCancel() {
  if (GetStyle() & WS_CHILD) return;
  CDialog::OnCancel();
}
