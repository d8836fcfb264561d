/*
 * Routes a hooked window's messages through a chain of hook objects. SetupHook swaps in
 * HookedWindowProc on a window's first hook and stores its chain in a map keyed by window handle.
 * HookedWindowProc then notes the message in MFC's thread state, looks the chain up and lets
 * Dispatch offer it to the hooks. The DefProc methods read that note to find the window, so they
 * need a dispatch in progress. A chain outlives its last hook and goes away at WM_NCDESTROY.
 */
#include "docking/UiWindowHook.h"

#include "mfc/ThreadState.h"

namespace {

LRESULT CALLBACK HookedWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// One per hooked window: its hooks in dispatch order and the procedure it had before.
struct CUiWindowHookChain : CArray<CUiWindowHook*, CUiWindowHook*> {
  HWND m_hWnd = nullptr;
  WNDPROC m_pfnPrevProc = nullptr;

  int Find(const CUiWindowHook* pHook) const {
    for (INT_PTR i = 0; i < GetSize(); ++i)
      if (GetAt(i) == pHook) return (int)i;
    return -1;
  }
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  // Puts the previous procedure back and forgets the hooks.
  void Undo() {
    for (INT_PTR i = 0; i < GetSize(); ++i)
      if (GetAt(i)->IsAutoDelete()) delete GetAt(i);
    RemoveAll();
    // The old procedure goes back only while ours is still installed; if other code subclassed the
    // window later, writing here would cut that code out.
    if (::IsWindow(m_hWnd) && (WNDPROC)::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC) == HookedWindowProc)
      ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnPrevProc);
  }
};

CMap<HWND, HWND, CUiWindowHookChain*, CUiWindowHookChain*>& Chains() {
  // 17 buckets, blocks of 10; the chains themselves live until their windows are destroyed.
  static CMap<HWND, HWND, CUiWindowHookChain*, CUiWindowHookChain*> g_mapHookChains(10);
  return g_mapHookChains;
}

CUiWindowHookChain* FindChain(HWND hWnd) {
  CUiWindowHookChain* p = nullptr;
  return Chains().Lookup(hWnd, p) ? p : nullptr;
}

LRESULT CUiWindowHookChain::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  // The count is read again at each step: a hook may leave while it handles the message.
  for (INT_PTR i = 0; i < GetSize(); ++i) {
    CUiWindowHook* pHook = GetAt(i);
    // WM_NCDESTROY bypasses OnHookMessage, so no hook can take it and keep the cleanup below from
    // running.
    if (message == WM_NCDESTROY) {
      pHook->OnHookNcDestroy();
      continue;
    }
    LRESULT lResult = 0;
    if (pHook->OnHookMessage(lResult, m_hWnd, message, wParam, lParam)) return lResult;
  }
  // Copied to locals because the chain may delete itself before the final call needs them.
  WNDPROC prev = m_pfnPrevProc;
  HWND hWnd = m_hWnd;
  if (message == WM_NCDESTROY) {
    Undo();
    Chains().RemoveKey(hWnd);
    delete this;
  }
  return ::CallWindowProc(prev, hWnd, message, wParam, lParam);
}

LRESULT CALLBACK HookedWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  AFX_THREAD_STATE& state = AfxGetThreadState();
  // Sends can nest: if a hook handling WM_PAINT sends WM_COMMAND to a hooked window, restoring the
  // saved record lets DefProcCurrent see WM_PAINT again afterwards.
  MSG saved = state.m_lastSentMsg;
  state.m_lastSentMsg.hwnd = hWnd;
  state.m_lastSentMsg.message = message;
  state.m_lastSentMsg.wParam = wParam;
  state.m_lastSentMsg.lParam = lParam;
  LRESULT lResult = 0;
  if (CUiWindowHookChain* pChain = FindChain(hWnd)) lResult = pChain->Dispatch(message, wParam, lParam);
  state.m_lastSentMsg = saved;
  return lResult;
}

// Goes straight to the window's earlier procedure, skipping hooks later in the chain.
LRESULT CallPrevious(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hWnd = AfxGetThreadState().m_lastSentMsg.hwnd;
  CUiWindowHookChain* pChain = FindChain(hWnd);
  if (!pChain || !pChain->m_pfnPrevProc) return 0;
  return ::CallWindowProc(pChain->m_pfnPrevProc, hWnd, message, wParam, lParam);
}

}  // namespace

// Counts chains, so a window whose hooks have all left still counts until it is destroyed.
int GetHookedWindowCount() { return (int)Chains().GetCount(); }

LRESULT CUiWindowHook::DefProcParams(WPARAM wParam, LPARAM lParam) {
  return CallPrevious(AfxGetThreadState().m_lastSentMsg.message, wParam, lParam);
}

LRESULT CUiWindowHook::DefProcMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallPrevious(message, wParam, lParam);
}

// Replays the parameters as they arrived; changes made by hooks live in Dispatch's own copies and
// are not seen here.
LRESULT CUiWindowHook::DefProcCurrent() {
  const MSG& m = AfxGetThreadState().m_lastSentMsg;
  return CallPrevious(m.message, m.wParam, m.lParam);
}

bool CUiWindowHook::OnHookMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam) {
  if (!m_bDetailedDispatch) return false;
  switch (message) {
    // For example, wParam 0x00010064 gives code 1 and ID 100.
    case WM_COMMAND: return OnHookCommand(lResult, hWnd, HIWORD(wParam), LOWORD(wParam), (HWND)lParam);
    case WM_NOTIFY: return OnHookNotify(lResult, hWnd, wParam, lParam);
    case WM_PAINT: return OnHookPaint(lResult, hWnd, (HDC)wParam);
    case WM_ERASEBKGND: return OnHookEraseBackground(lResult, hWnd, (HDC)wParam);
    case WM_PRINT: return OnHookPrint(lResult, hWnd, (HDC)wParam);
    case WM_NCPAINT: return OnHookNcPaint(lResult, hWnd, (HRGN)wParam);
    default: return false;
  }
}

bool CUiWindowHook::SetupHook(HWND hWnd, bool bRemove, bool bAddToHead) {
  if (!hWnd) return false;
  if (!bRemove && !::IsWindow(hWnd)) return false;
  CUiWindowHookChain* pChain = FindChain(hWnd);
  if (bRemove) {
    int i = pChain ? pChain->Find(this) : -1;
    if (i >= 0) {
      OnHookDetached(hWnd);
      pChain->RemoveAt(i);
      // Must stay the last use of the object, after the callback and the removal from the chain.
      if (IsAutoDelete()) delete this;
    }
    return true;
  }
  if (!pChain) {
    pChain = new CUiWindowHookChain;
    pChain->m_hWnd = hWnd;
    pChain->m_pfnPrevProc = (WNDPROC)::SetWindowLongPtr(hWnd, GWLP_WNDPROC, (LONG_PTR)HookedWindowProc);
    Chains().SetAt(hWnd, pChain);
  }
  // A repeated call keeps the hook's present position, even with bAddToHead, and does not call
  // OnHookAttached again.
  if (pChain->Find(this) >= 0) return true;
  if (bAddToHead) pChain->InsertAt(0, this);
  else pChain->Add(this);
  OnHookAttached(hWnd);
  return true;
}

void CUiWindowHook::RemoveAllHooks() {
  // Handles are gathered first so that OnHookDetached never runs in the middle of the map walk;
  // each chain is then looked up afresh.
  CArray<HWND, HWND> windows;
  POSITION pos = Chains().GetStartPosition();
  while (pos) {
    HWND hWnd = nullptr;
    CUiWindowHookChain* pChain = nullptr;
    Chains().GetNextAssoc(pos, hWnd, pChain);
    if (pChain->Find(this) >= 0) windows.Add(hWnd);
  }
  // An auto-delete hook leaves every chain first and is deleted once, at the end.
  bool bDelete = false;
  for (INT_PTR i = 0, n = windows.GetSize(); i < n; ++i) {
    CUiWindowHookChain* pChain = FindChain(windows[i]);
    int at = pChain ? pChain->Find(this) : -1;
    if (at < 0) continue;
    OnHookDetached(windows[i]);
    pChain->RemoveAt(at);
    bDelete = IsAutoDelete();
  }
  if (bDelete) delete this;
}

bool CUiWindowHook::IsHooked(HWND hWnd) const {
  CUiWindowHookChain* pChain = FindChain(hWnd);
  return pChain && pChain->Find(this) >= 0;
}

int CUiWindowHook::SetupHookForChildren(HWND hWnd, const UINT* pIDs, int nCount, bool bDeep) {
  if (!hWnd || !::IsWindow(hWnd)) return 0;
  int nHooked = 0;
  for (HWND hChild = ::GetWindow(hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    bool bMatch = true;
    if (pIDs && nCount > 0) {
      bMatch = false;
      UINT id = (UINT)::GetDlgCtrlID(hChild);
      for (int i = 0; i < nCount && !bMatch; ++i) bMatch = pIDs[i] == id;
    }
    // SetupHook also answers true for a child already hooked, so such children are counted too.
    if (bMatch && SetupHook(hChild)) ++nHooked;
    // Descends even when the child itself did not match: with list {100}, a child 5 holding a
    // control 100 adds 1.
    if (bDeep) nHooked += SetupHookForChildren(hChild, pIDs, nCount, true);
  }
  return nHooked;
}
