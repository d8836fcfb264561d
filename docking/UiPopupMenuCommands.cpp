/*
 * Finds commands for menus by turning a window into a profile name and asking the command manager,
 * and wraps the fields and calls of the command items found. It also owns the flag and the single
 * callback through which bars and menus agree that a chain of drop-downs is running.
 * CancelBarMenuTracking ends such a chain for both sides.
 */
#include "docking/UiPopupMenuCommands.h"

#include "docking/CommandManager.h"
#include "docking/UiControlBar.h"
#include "docking/UiPopupMenuWnd.h"

namespace menucmd {

namespace {
bool g_bBarMenuTracking = false;
}

LPCSTR ProfileOf(HWND hWnd) { return GetCommandManager()->FindProfileName(hWnd); }

CUiCommandItem* Find(HWND hWnd, int nCmdID) {
  // Menus use ids of 0 or below for entries without a command; cast to UINT, a negative one would
  // become a huge id.
  if (nCmdID <= 0) return nullptr;
  return GetCommandManager()->FindCommand(ProfileOf(hWnd), (UINT)nCmdID);
}

CUiCommandItem* FindOrAllocate(HWND hWnd, int nCmdID) {
  if (CUiCommandItem* pCmd = Find(hWnd, nCmdID)) return pCmd;
  return GetCommandManager()->AllocateCommand(ProfileOf(hWnd), (UINT)nCmdID);
}

CUiCommandIcon* FindIcon(HWND hWnd, int nCmdID) {
  if (nCmdID <= 0) return nullptr;
  return GetCommandManager()->FindCommandIcon(ProfileOf(hWnd), (UINT)nCmdID);
}

bool RegisterMenu(HWND hWnd, HMENU hMenu) {
  return GetCommandManager()->RegisterMenu(ProfileOf(hWnd), hMenu, false, true, true);
}

int CmdId(const CUiCommandItem* pCmd) { return pCmd ? (int)pCmd->m_nCmdID : 0; }
// Unlike CmdId, this accessor and those after it need a non-null command.
CString MenuText(const CUiCommandItem* pCmd) { return pCmd->m_sMenuText; }
CString ToolbarText(const CUiCommandItem* pCmd) { return pCmd->m_sToolbarText; }
CString TipText(const CUiCommandItem* pCmd) { return pCmd->m_sTipText; }
CString StatusText(const CUiCommandItem* pCmd) { return pCmd->m_sStatusText; }
CString AccelText(const CUiCommandItem* pCmd) { return pCmd->m_sAccelText; }

void SetTexts(CUiCommandItem* pCmd, LPCSTR sMenu, LPCSTR sToolbar, LPCSTR sTip, LPCSTR sStatus) {
  pCmd->m_sMenuText = sMenu;
  pCmd->m_sToolbarText = sToolbar;
  pCmd->m_sTipText = sTip;
  pCmd->m_sStatusText = sStatus;
}

void SetMenuText(CUiCommandItem* pCmd, LPCSTR sMenu) { pCmd->m_sMenuText = sMenu; }
bool IsRarelyUsed(const CUiCommandItem* pCmd) { return pCmd->IsRarelyUsed(); }
void Enable(CUiCommandItem* pCmd, bool bOn) { pCmd->Enable(bOn); }
void SetRadio(CUiCommandItem* pCmd, bool bOn) { pCmd->SetRadio(bOn); }
void Post(CUiCommandItem* pCmd, HWND hTarget) { pCmd->PostCommand(hTarget, false); }

bool IsBarMenuTracking() { return g_bBarMenuTracking; }
void SetBarMenuTracking(bool bOn) { g_bBarMenuTracking = bOn; }

// Hands out the variable itself, so a write through the reference is seen by IsBarMenuTracking at
// once.
bool& BarMenuTrackingFlag() { return g_bBarMenuTracking; }

namespace {
void (*g_pfnBarMenuCancel)() = nullptr;
}

// There is one slot: a later handler replaces the earlier one, and null removes it.
void SetBarMenuCancelHandler(void (*pfnHandler)()) { g_pfnBarMenuCancel = pfnHandler; }

void CancelBarMenuTracking() {
  // Cleared before the callback runs, so the handler already finds tracking off.
  g_bBarMenuTracking = false;
  if (g_pfnBarMenuCancel != nullptr) g_pfnBarMenuCancel();
  MenuTrackingState& st = CUiPopupMenuWnd::GetTrackingState();
  // The cancel is posted, so the menu closes later, not inside this call.
  if (st.m_pTop != nullptr && !st.IsClosing() && st.m_pTop->m_hWnd != nullptr && ::IsWindow(st.m_pTop->m_hWnd))
    st.m_pTop->PostMessage(WM_CANCELMODE);
  CWnd::CancelToolTips(FALSE);
}

void ShowStatusText(HWND hWnd, UINT nStringId) {
  if (!::IsWindow(hWnd)) return;
  CWnd* pWnd = CWnd::FromHandle(hWnd);
  // A window that is not a frame uses its parent frame; without one nothing is shown.
  CFrameWnd* pFrame = pWnd->IsFrameWnd() ? (CFrameWnd*)pWnd : pWnd->GetParentFrame();
  if (pFrame != nullptr && pFrame->m_hWnd != nullptr) ::SendMessage(pFrame->m_hWnd, WM_SETMESSAGESTRING, nStringId, 0);
}

bool IsInHelpMode(HWND hWnd) { return ::IsWindow(hWnd) && CUiControlBar::IsFrameInHelpMode(CWnd::FromHandle(hWnd)); }

}  // namespace menucmd
