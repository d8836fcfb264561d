#pragma once
// What the class library keeps per thread: the message being handled, the window being created,
// temporary wrappers, and the window whose notifications are held back while data is exchanged.
#include <unordered_map>

#include "win32/Windows.h"

class CWnd;

struct AFX_THREAD_STATE {
  ~AFX_THREAD_STATE();
  MSG m_lastSentMsg{};
  MSG m_msgCur{};
  CWnd* m_pWndInit = nullptr;
  HHOOK m_hHookCbt = nullptr;
  HWND m_hLockoutNotifyWindow = nullptr;
  std::unordered_map<HWND, CWnd*> m_tempWnds;
  std::unordered_map<HWND, CWnd*> m_tempBars;  // wrappers of a given class: scroll bars, label edits, headers
  UINT m_nDisablePumpCount = 0;
};

AFX_THREAD_STATE& AfxGetThreadState();
// One message through PreTranslateMessage and dispatch; FALSE on WM_QUIT.
BOOL AfxPumpMessage();
// Mouse moves to the same place and the blink of the caret do not restart idle processing.
BOOL AfxIsIdleMessage(MSG* pMsg);
void AfxPostQuitMessage(int nExitCode);
// Walks the window's parents asking each to pre-translate the message.
BOOL AfxPreTranslateMessage(MSG* pMsg);
