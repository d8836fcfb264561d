#pragma once
// The notification area: icons a program puts there with Shell_NotifyIcon, each with a tip and
// the message its window receives when the icon is clicked. The layer's desktop keeps the area;
// a test (or the display backend) clicks an icon through ClickNotifyIcon.
#include <cstddef>
#include <string>
#include <vector>

#include "win32/WinDef.h"
#include "win32/WinUser.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIS_HIDDEN 0x00000001

struct NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  char szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  char szInfo[256];
  UINT uTimeout;  // also uVersion
  char szInfoTitle[64];
  DWORD dwInfoFlags;
};
typedef NOTIFYICONDATAA NOTIFYICONDATA;
typedef NOTIFYICONDATAA* PNOTIFYICONDATAA;
typedef NOTIFYICONDATAA* PNOTIFYICONDATA;
// The first form of the record: a 64-byte tip and nothing after it.
#define NOTIFYICONDATAA_V1_SIZE (offsetof(NOTIFYICONDATAA, szTip) + 64)
#define NOTIFYICONDATA_V1_SIZE NOTIFYICONDATAA_V1_SIZE

BOOL Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData);
#define Shell_NotifyIcon Shell_NotifyIconA

namespace platform {

struct NotifyIconEntry {
  HWND hwnd;
  UINT id;
  UINT callback;  // 0: no message
  HICON icon;
  std::string tip;
  bool hidden;
};

// The icons in the area, in the order they were added.
std::vector<NotifyIconEntry> NotifyIcons();
// A mouse message (WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
// WM_MOUSEMOVE) over the index-th icon: its window gets the callback message (id, mouse message),
// posted as the shell does. FALSE when there is no such icon or it has no callback.
BOOL ClickNotifyIcon(size_t index, UINT mouseMessage);

}  // namespace platform
