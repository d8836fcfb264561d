/*
 * Routes commands, notifications and user-interface updates to handlers found in message maps.
 * OnCmdMsg walks the maps from the object's own class towards its bases, and DispatchCmdMsg calls
 * the first match through the signature stored with it. CCmdUI::DoUpdate sends its update along
 * the same path, then uses m_bEnableChanged to decide whether the item's state must come from the
 * existence of a command handler.
 */
#include "mfc/CmdTarget.h"

#include "mfc/Menu.h"
#include "mfc/Wnd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0}};
  // The null base getter ends the walk in OnCmdMsg here.
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The table must end with an AfxSig_end entry, the loop's only bound. Both ends of the ID range
// match, and the earliest entry wins.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode,
                                                     UINT nID) {
  for (; lpEntry->nSig != AfxSig_end; ++lpEntry) {
    if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
      return lpEntry;
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT nMsg = 0;
  UINT code = (UINT)nCode;
  // The update code uses all its bits, so it stays whole. Other codes may carry a message in the
  // high word: 0x004E0005 becomes message 0x4E with code 5, while a plain 0 falls back to
  // WM_COMMAND.
  if (code != CN_UPDATE_COMMAND_UI) {
    nMsg = HIWORD(code);
    code = LOWORD(code);
  }
  if (nMsg == 0) nMsg = WM_COMMAND;
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr;
       pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    // The first match settles the result: even if its handler returns FALSE, base maps are not
    // tried.
    if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(pMap->lpEntries, nMsg, code, nID))
      return DispatchCmdMsg(this, nID, (int)code, e->pfn, pExtra, e->nSig, pHandlerInfo);
  }
  return FALSE;
}

BOOL CCmdTarget::DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra,
                                UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Returns before pExtra is cast, so DoUpdate can ask about CN_COMMAND while passing itself.
  if (pHandlerInfo != nullptr) {
    // Only asked whether a handler exists.
    pHandlerInfo->pTarget = pTarget;
    pHandlerInfo->pmf = pfn;
    return TRUE;
  }
  // Each pfn must be cast back to the type its handler was declared with, so nSig has to agree
  // with it. Void handlers count as handled; BOOL handlers decide for themselves.
  switch (nSig) {
    case AfxSig_vv:
      (pTarget->*pfn)();
      return TRUE;
    case AfxSig_bv:
      return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)()>(pfn))();
    case AfxSig_vw:
      (pTarget->*reinterpret_cast<void (CCmdTarget::*)(UINT)>(pfn))(nID);
      return TRUE;
    case AfxSig_bw:
      return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT)>(pfn))(nID);
    case AfxSig_cmdui:
    case AfxSig_cmduiw: {
      CCmdUI* pCmdUI = (CCmdUI*)pExtra;
      // Cleared first, so the command counts as handled unless the handler sets it.
      pCmdUI->m_bContinueRouting = FALSE;
      if (nSig == AfxSig_cmdui)
        (pTarget->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*)>(pfn))(pCmdUI);
      else
        (pTarget->*reinterpret_cast<void (CCmdTarget::*)(UINT, CCmdUI*)>(pfn))(nID, pCmdUI);
      return !pCmdUI->m_bContinueRouting;
    }
    case AfxSig_vNMHDRpl:
    case AfxSig_bNMHDRpl:
    case AfxSig_vwNMHDRpl:
    case AfxSig_bwNMHDRpl: {
      AFX_NOTIFY* pNotify = (AFX_NOTIFY*)pExtra;
      LRESULT dummy = 0;
      // Gives handlers a valid place to write even when the sender wants no result.
      LRESULT* pResult = pNotify->pResult ? pNotify->pResult : &dummy;
      if (nSig == AfxSig_vNMHDRpl) {
        (pTarget->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR, pResult);
        return TRUE;
      }
      if (nSig == AfxSig_bNMHDRpl)
        return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR, pResult);
      if (nSig == AfxSig_vwNMHDRpl) {
        (pTarget->*reinterpret_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, pNotify->pNMHDR,
                                                                                     pResult);
        return TRUE;
      }
      return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, pNotify->pNMHDR,
                                                                                          pResult);
    }
    default:
      (void)nCode;
      return FALSE;
  }
}

// No nesting count is kept: one EndWaitCursor shows the arrow after several BeginWaitCursor calls.
void CCmdTarget::BeginWaitCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)); }
void CCmdTarget::EndWaitCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); }
void CCmdTarget::RestoreWaitCursor() { BeginWaitCursor(); }

// ---- CCmdUI

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pOther(nullptr), m_bEnableChanged(FALSE),
      m_bContinueRouting(FALSE), m_nIndexMax(0), m_pParentMenu(nullptr) {}

void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu != nullptr) {
    if (m_pSubMenu != nullptr) return;  // popups keep their own state
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther != nullptr) {
    // A control losing its enable passes the focus on first, as dialogs expect.
    if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
      if (HWND hParent = ::GetParent(m_pOther->m_hWnd)) ::SendMessage(hParent, WM_NEXTDLGCTL, 0, FALSE);
    }
    ::EnableWindow(m_pOther->m_hWnd, bOn);
  }
  // Tells DoUpdate to skip its fallback; the popup return above leaves the flag unset.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu != nullptr) {
    if (m_pSubMenu != nullptr) return;
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther != nullptr) {
    // BM_SETCHECK is meant for buttons, so the control is asked first. It gets nCheck unchanged,
    // so 2 can show the indeterminate state that a menu item shows as checked.
    if (::SendMessage(m_pOther->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
      ::SendMessage(m_pOther->m_hWnd, BM_SETCHECK, (WPARAM)nCheck, 0);
  }
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCSTR lpszText) {
  if (m_pMenu != nullptr) {
    if (m_pSubMenu != nullptr) return;
    // ModifyMenu replaces the item's flags, so the check and grey state is read back first. Type
    // bits are dropped because the item becomes a string.
    UINT nState = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    nState &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | nState, m_nID, lpszText);
  } else if (m_pOther != nullptr) {
    AfxSetWindowText(m_pOther->m_hWnd, lpszText);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;  // separators and popups
  // Reset per call, so an earlier item's state does not count for this one.
  m_bEnableChanged = FALSE;
  BOOL bResult = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
  // A handler that only calls SetCheck leaves the flag FALSE; the item is then enabled if a
  // command handler exists and greyed if not.
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{};
    BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(bHandler);
  }
  // Reports the update's own routing, not the handler query.
  return bResult;
}

// Records the state without touching a menu or control, and sets the flag so DoUpdate skips its
// handler query.
void CTestCmdUI::Enable(BOOL bOn) {
  m_bEnabled = bOn;
  m_bEnableChanged = TRUE;
}
