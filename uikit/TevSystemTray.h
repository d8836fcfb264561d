#pragma once
// A hidden window that owns one icon in the notification area: its tip, its tray menu's default
// item, and restoring the program's window when the icon is clicked.
#include "mfc/Afx.h"
#include "win32/NotifyIcon.h"

class CTevSystemTray : public CWnd {
  DECLARE_DYNAMIC(CTevSystemTray)
public:
  // The callback message of the form without a parent.
  static constexpr UINT kDefaultCallback = WM_USER + 289;

  CTevSystemTray();
  ~CTevSystemTray() override;

  BOOL Create(CWnd* pParent, UINT uCallbackMessage, LPCSTR lpszTip, HICON hIcon, UINT uID);
  BOOL Create(LPCSTR lpszTip, HICON hIcon, UINT uID) { return Create(nullptr, kDefaultCallback, lpszTip, hIcon, uID); }

  BOOL IsEnabled() const { return m_bEnabled; }
  void RemoveIcon();
  BOOL SetIcon(HICON hIcon);
  BOOL SetIcon(UINT nIDResource);
  HICON GetIcon() const;
  BOOL SetTooltipText(LPCSTR lpszTip);
  CString GetTooltipText() const;
  BOOL SetNotificationWnd(CWnd* pNotifyWnd);
  CWnd* GetNotificationWnd() const;
  BOOL SetMenuDefaultItem(UINT uItem, BOOL bByPos);
  void GetMenuDefaultItem(UINT& uItem, BOOL& bByPos) const {
    uItem = m_nDefaultItem;
    bByPos = m_bDefaultByPos;
  }
  // The window restored by clicks; null means the main window, taken on first use.
  void SetTargetWnd(CWnd* pTarget) { m_pTargetWnd = pTarget; }
  CWnd* GetTargetWnd() const { return m_pTargetWnd; }

  virtual LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Copies a tip into the record, cut at a whole character when it is too long.
  void CopyTip(LPCSTR lpszTip);

  BOOL m_bEnabled;
  NOTIFYICONDATA m_nid;
  UINT m_nDefaultItem;
  BOOL m_bDefaultByPos;
  CWnd* m_pTargetWnd;
};
