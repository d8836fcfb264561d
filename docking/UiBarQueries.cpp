/*
 * Answers stateless questions about a bar from two sources: the control ID of the dock bar that
 * holds it and the names along its run-time class chain. The docking queries share a helper that
 * yields 0 when there is no dock bar with a live window, and compare its result with the IDs of
 * the four frame sides. Two other queries walk window owners and parent frames instead, to find an
 * active window or a disabled frame.
 */
#include "docking/UiBarQueries.h"

bool IsUiKindOf(const CObject* pObj, LPCSTR lpszClassName) {
  if (!pObj || !lpszClassName) return false;
  for (CRuntimeClass* c = pObj->GetRuntimeClass(); c; c = c->m_pBaseClass)
    if (strcmp(c->m_lpszClassName, lpszClassName) == 0) return true;
  return false;
}

namespace UiBar {

namespace {
UINT DockBarId(const CControlBar* pBar) {
  if (!pBar || !pBar->m_pDockBar || !::IsWindow(AfxHwndOf((CWnd*)pBar->m_pDockBar))) return 0;
  return (UINT)((CWnd*)pBar->m_pDockBar)->GetDlgCtrlID();
}
bool IsFrameDockBar(UINT id) { return id >= kDockTop && id <= kDockBottom; }
}  // namespace

bool IsFloating(const CControlBar* pBar) {
  if (!pBar || !pBar->m_pDockBar) return false;
  // An ID of 0, or one outside the four frame sides, counts as floating as long as the bar has a
  // parent frame.
  return !IsFrameDockBar(DockBarId(pBar)) && ((CControlBar*)pBar)->GetParentFrame() != nullptr;
}

bool IsDockedAtFrame(const CControlBar* pBar) {
  return !pBar || !pBar->m_pDockBar || IsFrameDockBar(DockBarId(pBar));
}

bool IsDockedHorizontally(const CControlBar* pBar) {
  if (!pBar) return false;
  // The dock bar's ID decides whenever there is a dock bar; the style bits serve only a bar
  // without one.
  if (pBar->m_pDockBar) {
    UINT id = DockBarId(pBar);
    return id == kDockTop || id == kDockBottom;
  }
  return (pBar->m_dwStyle & (CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM | CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
}

bool IsDockedVertically(const CControlBar* pBar) {
  if (!pBar) return false;
  if (pBar->m_pDockBar) {
    UINT id = DockBarId(pBar);
    return id == kDockLeft || id == kDockRight;
  }
  return (pBar->m_dwStyle & (CBRS_BORDER_LEFT | CBRS_BORDER_RIGHT | CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0;
}

bool IsPlainToolBar(const CObject* pBar) {
  return IsUiKindOf(pBar, "CUiToolControlBar") && !IsUiKindOf(pBar, "CUiMenuControlBar") &&
         !IsUiKindOf(pBar, "CUiPanelControlBar");
}

bool SharesActiveAncestor(HWND hWnd) {
  HWND root = ::GetAncestor(hWnd, GA_ROOT), active = ::GetActiveWindow();
  if (!root || !::IsWindowVisible(root) || !::IsWindowEnabled(root)) return false;
  // Following the owners lets an active popup or dialog count for the window that owns it.
  for (HWND w = active; w; w = ::GetWindow(w, GW_OWNER))
    if (::GetAncestor(w, GA_ROOT) == root) return true;
  return active == nullptr;
}

bool IsMiniFrame(const CObject* pWnd) {
  return pWnd && (IsUiKindOf(pWnd, "CMiniFrameWnd") || pWnd->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)));
}

bool IsFrameInModalState(CWnd* pWnd) {
  if (!pWnd || !::IsWindow(AfxHwndOf(pWnd))) return false;
  CWnd* frame = pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? pWnd : (CWnd*)pWnd->GetParentFrame();
  for (; frame; frame = (CWnd*)frame->GetParentFrame()) {
    if (UiBar::IsMiniFrame(frame)) continue;
    // A frame under a modal loop is disabled for input.
    if (!::IsWindowEnabled(AfxHwndOf(frame))) return true;
  }
  return false;
}

}  // namespace UiBar
