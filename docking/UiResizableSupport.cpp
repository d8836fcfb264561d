/*
 * Free functions that forward painting, colour, monitor and menu requests to the paint manager and
 * the popup menu class, and relay messages and command updates to child control bars.
 * PaintDockerBackground first clips children out through ExcludeOpaqueChildren and then draws, so
 * the order inside it matters. The two child-bar functions walk the direct children only and
 * re-check the parent as they go.
 */
#include "docking/UiResizableSupport.h"

#include "docking/PaintManager.h"
#include "docking/UiPopupMenuWnd.h"

namespace resizable {

bool HasDockerBackground(CWnd* pWnd) { return GetPaintManager()->HasDockerBackground(pWnd, 0); }

static bool SkipTransparentChild(HWND hWnd, LPARAM) { return CUiPaintManager::IsTransparentChildClass(hWnd); }

void ExcludeOpaqueChildren(HWND hWnd, HDC hdc) {
  CDC* pDC = CDC::FromHandle(hdc);
  // The callback answers true for transparent child classes, which keeps them in the clip so that
  // the background shows behind them.
  CUiPaintManager::ExcludeChildWindowsFromClip(*pDC, CWnd::FromHandle(hWnd), SkipTransparentChild, 0);
}

void PaintDockerBackground(CWnd* pWnd, HDC hdc) {
  ExcludeOpaqueChildren(pWnd->m_hWnd, hdc);
  GetPaintManager()->DrawDockerBackground(*CDC::FromHandle(hdc), pWnd, 0);
}

void PaintGripper(HDC hdc, const RECT& rcGripper) {
  CUiPaintManager* pm = GetPaintManager();
  // The DC belongs to the caller, so text colour, background mode and font are saved here and put
  // back in reverse order.
  const COLORREF oldText = ::SetTextColor(hdc, pm->GetColor(kClrText));
  const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ oldFont = ::SelectObject(hdc, pm->m_FontMarlett.GetSafeHandle());
  RECT rc = rcGripper;
  ::DrawText(hdc, "o", 1, &rc, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
  ::SelectObject(hdc, oldFont);
  ::SetBkMode(hdc, oldMode);
  ::SetTextColor(hdc, oldText);
  pm->ReleaseCachedDCs();
}

COLORREF FaceColor() { return GetPaintManager()->GetColor(kClrFace); }

bool IsHighColorScreen() { return CUiPaintManager::GetScreenBitsPerPixel() > 8; }

bool IsTransparentChild(HWND hWnd) { return CUiPaintManager::IsTransparentChildClass(hWnd); }

RECT WorkAreaOf(HWND hWnd) { return CUiPaintManager::GetMonitorAreas(hWnd).m_rcWork; }

bool TrackSystemMenu(CWnd* pWnd, POINT pt, bool bKeyboard) {
  HMENU hSysMenu = ::GetSystemMenu(pWnd->m_hWnd, FALSE);
  if (hSysMenu == nullptr) return false;
  CUiPopupMenuWnd* pPopup = new CUiPopupMenuWnd;
  // The popup is freed here on both failure paths; once Track succeeds, nothing in this function
  // deletes it.
  if (!pPopup->BuildFromMenu(pWnd->m_hWnd, hSysMenu, false, true)) {
    delete pPopup;
    return false;
  }
  if (!pPopup->Track(bKeyboard ? 0x46 : 0x06, pt.x, pt.y, nullptr)) {
    delete pPopup;
    return false;
  }
  return true;
}

bool IsAnyMenuOpen() { return CUiPopupMenuWnd::IsAnyMenuOpen(); }

void CloseOpenMenus() { CUiPopupMenuWnd::CloseOpenMenus(); }

// Control bars are the class library's bars until the framework's own bar class arrives; each
// child bar is offered the message in z-order.
bool TranslateForChildBars(HWND hWnd, MSG* pMsg) {
  if (hWnd == nullptr || !::IsWindow(hWnd)) return false;
  // A bar's handler may destroy the parent, so it is tested again before each further child.
  for (HWND h = ::GetWindow(hWnd, GW_CHILD); h != nullptr && ::IsWindow(hWnd); h = ::GetWindow(h, GW_HWNDNEXT)) {
    CWnd* pChild = CWnd::FromHandlePermanent(h);
    if (pChild != nullptr && pChild->IsKindOf(RUNTIME_CLASS(CControlBar)) && pChild->PreTranslateMessage(pMsg))
      return true;
  }
  return false;
}

void UpdateChildBarsCmdUI(HWND hWnd, bool bDisableIfNoHandler) {
  if (hWnd == nullptr || !::IsWindow(hWnd)) return;
  CFrameWnd* pTarget = CWnd::FromHandle(hWnd)->GetParentFrame();
  for (HWND h = ::GetWindow(hWnd, GW_CHILD); h != nullptr && ::IsWindow(hWnd); h = ::GetWindow(h, GW_HWNDNEXT)) {
    // Children without a permanent CWnd give null and are skipped, without creating temporary
    // wrappers.
    CWnd* pChild = CWnd::FromHandlePermanent(h);
    if (pChild != nullptr && pChild->IsKindOf(RUNTIME_CLASS(CControlBar)))
      pChild->OnUpdateCmdUI(pTarget, bDisableIfNoHandler ? TRUE : FALSE);
  }
}

}  // namespace resizable
