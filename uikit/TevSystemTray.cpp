/*
 * Keeps one notification record and passes it to the shell to add, change or delete a tray icon.
 * Create fills the record and must come first; m_bEnabled then tells whether the shell accepted
 * the icon. Before each call uFlags is set to name the fields that count. Clicks come back as the
 * callback message to the window in the record; when that is the tray's own window, WindowProc
 * hands them to OnTrayNotification.
 */
#include "uikit/TevSystemTray.h"

#include <cstring>

#include "uikit/GbkTrim.h"

IMPLEMENT_DYNAMIC(CTevSystemTray, CWnd)

CTevSystemTray::CTevSystemTray() : m_bEnabled(FALSE), m_nDefaultItem(0), m_bDefaultByPos(TRUE), m_pTargetWnd(nullptr) {
  memset(&m_nid, 0, sizeof m_nid);
}

// The icon stays: its owner removes it (the program keeps it while the window is rebuilt).
CTevSystemTray::~CTevSystemTray() { DestroyWindow(); }

void CTevSystemTray::CopyTip(LPCSTR lpszTip) {
  // Clearing the whole buffer also supplies the terminator, as the memcpy below copies none.
  memset(m_nid.szTip, 0, sizeof m_nid.szTip);
  if (!lpszTip) return;
  // Reads no further than the buffer's size. If szTip held 64 bytes, a tip of 70 would measure 64,
  // exceed 63 and be trimmed to fit 63.
  int len = (int)strnlen(lpszTip, sizeof m_nid.szTip);
  if (len > (int)sizeof m_nid.szTip - 1) len = GbkTrimmedLength(lpszTip, (int)sizeof m_nid.szTip - 1);
  memcpy(m_nid.szTip, lpszTip, (size_t)len);
}

BOOL CTevSystemTray::Create(CWnd* pParent, UINT uCallbackMessage, LPCSTR lpszTip, HICON hIcon, UINT uID) {
  // The tray's own window is made once, without the visible style, and reused if Create is called
  // again. It is made even when a parent is given, so there is a window to fall back on.
  if (!m_hWnd && !CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) return FALSE;
  memset(&m_nid, 0, sizeof m_nid);
  m_nid.cbSize = sizeof m_nid;
  m_nid.hWnd = pParent && AfxHwndOf(pParent) && ::IsWindow(pParent->m_hWnd) ? pParent->m_hWnd : m_hWnd;
  m_nid.uID = uID;
  m_nid.hIcon = hIcon;
  m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_nid.uCallbackMessage = uCallbackMessage;
  CopyTip(lpszTip);
  m_bEnabled = Shell_NotifyIcon(NIM_ADD, &m_nid);
  return m_bEnabled;
}

void CTevSystemTray::RemoveIcon() {
  if (!m_bEnabled) return;
  // Deleting needs just the window and id, which stay in the record.
  m_nid.uFlags = 0;
  Shell_NotifyIcon(NIM_DELETE, &m_nid);
  m_bEnabled = FALSE;
}

BOOL CTevSystemTray::SetIcon(HICON hIcon) {
  if (!m_bEnabled) return FALSE;
  m_nid.uFlags = NIF_ICON;
  m_nid.hIcon = hIcon;
  // Nothing here destroys the old or the new icon handle.
  return Shell_NotifyIcon(NIM_MODIFY, &m_nid);
}

BOOL CTevSystemTray::SetIcon(UINT nIDResource) {
  if (!m_bEnabled) return FALSE;
  HICON hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
  return SetIcon(hIcon);
}

HICON CTevSystemTray::GetIcon() const { return m_bEnabled ? m_nid.hIcon : nullptr; }

// Sent whether or not the icon was added: the record keeps the tip for a later add.
BOOL CTevSystemTray::SetTooltipText(LPCSTR lpszTip) {
  m_nid.uFlags = NIF_TIP;
  CopyTip(lpszTip);
  return Shell_NotifyIcon(NIM_MODIFY, &m_nid);
}

CString CTevSystemTray::GetTooltipText() const { return m_bEnabled ? CString(m_nid.szTip) : CString(); }

// The shell knows an icon by its window and id, so a changed window means the icon is taken away
// and added again under the new one; without a window the tray's own takes the clicks.
BOOL CTevSystemTray::SetNotificationWnd(CWnd* pNotifyWnd) {
  if (!m_bEnabled) return FALSE;
  HWND hNew = pNotifyWnd && ::IsWindow(AfxHwndOf(pNotifyWnd)) ? pNotifyWnd->m_hWnd : m_hWnd;
  if (hNew == m_nid.hWnd) return TRUE;
  // The delete has to go out with the old window still in the record. If the add then fails,
  // m_bEnabled turns FALSE, and SetIcon and RemoveIcon do nothing from then on.
  m_nid.uFlags = 0;
  Shell_NotifyIcon(NIM_DELETE, &m_nid);
  m_nid.hWnd = hNew;
  m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_bEnabled = Shell_NotifyIcon(NIM_ADD, &m_nid);
  return m_bEnabled;
}

// For a window with no permanent object FromHandle gives a temporary one, so the pointer is not to
// be stored.
CWnd* CTevSystemTray::GetNotificationWnd() const { return CWnd::FromHandle(m_nid.hWnd); }

BOOL CTevSystemTray::SetMenuDefaultItem(UINT uItem, BOOL bByPos) {
  if (m_nDefaultItem == uItem && m_bDefaultByPos == bByPos) return TRUE;
  // Stored before the menu is loaded, so GetMenuDefaultItem reports the new values even if this
  // returns FALSE. The icon's id serves as the menu's resource id.
  m_nDefaultItem = uItem;
  m_bDefaultByPos = bByPos;
  CMenu menu;
  if (!menu.LoadMenu(m_nid.uID)) return FALSE;
  if (CMenu* pSub = menu.GetSubMenu(0)) pSub->SetDefaultItem(m_nDefaultItem, m_bDefaultByPos);
  menu.DestroyMenu();
  return TRUE;
}

LRESULT CTevSystemTray::OnTrayNotification(WPARAM wParam, LPARAM lParam) {
  // wParam carries the icon's id and lParam the mouse message. 0 means another icon's message, 1
  // means it was ours, even if nothing was done.
  if (wParam != m_nid.uID) return 0;
  if (!m_pTargetWnd) m_pTargetWnd = AfxGetMainWnd();
  if (!m_pTargetWnd || !::IsWindow(AfxHwndOf(m_pTargetWnd))) return 1;
  UINT mouse = (UINT)lParam;
  if (mouse == WM_LBUTTONDOWN || mouse == WM_LBUTTONDBLCLK || mouse == WM_RBUTTONUP) {
    // Restoring is limited to a minimised or hidden window, because SW_RESTORE would shrink a
    // maximised one.
    if (m_pTargetWnd->IsIconic() || !m_pTargetWnd->IsWindowVisible()) m_pTargetWnd->ShowWindow(SW_RESTORE);
    m_pTargetWnd->SetForegroundWindow();
  }
  return 1;
}

LRESULT CTevSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The callback number is 0 until Create fills it; without the first test, message 0 would be
  // taken for a tray click.
  if (m_nid.uCallbackMessage && message == m_nid.uCallbackMessage) return OnTrayNotification(wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}
