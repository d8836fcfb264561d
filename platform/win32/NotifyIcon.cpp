// The notification area's icons: kept in one process-wide list under a lock, since any thread may
// add or change its icon; clicks reach the owning window as posted callback messages.
#include "win32/NotifyIcon.h"

#include <cstddef>
#include <cstring>
#include <mutex>

#include "win32/Windows.h"
#include "win32/controls/ControlSupport.h"

namespace platform {

namespace {

std::mutex& AreaLock() {
  static std::mutex m;
  return m;
}
std::vector<NotifyIconEntry>& Area() {
  static std::vector<NotifyIconEntry> icons;
  return icons;
}

std::vector<NotifyIconEntry>::iterator Find(HWND hwnd, UINT id) {
  auto& a = Area();
  for (auto it = a.begin(); it != a.end(); ++it)
    if (it->hwnd == hwnd && it->id == id) return it;
  return a.end();
}

// The tip as the record's form allows: 64 bytes in the first form, 128 after; never past its end.
std::string TipOf(const NOTIFYICONDATAA* d) {
  size_t cap = d->cbSize >= sizeof(NOTIFYICONDATAA) ? sizeof d->szTip : 64;
  std::string tip(d->szTip, strnlen(d->szTip, cap));
  tip.resize(TruncateGbk(tip.c_str(), tip.size()));  // a cut tip may end in half a character
  return tip;
}

void Apply(NotifyIconEntry& e, const NOTIFYICONDATAA* d) {
  if (d->uFlags & NIF_MESSAGE) e.callback = d->uCallbackMessage;
  if (d->uFlags & NIF_ICON) e.icon = d->hIcon;
  if (d->uFlags & NIF_TIP) e.tip = TipOf(d);
  if ((d->uFlags & NIF_STATE) && d->cbSize >= sizeof(NOTIFYICONDATAA) && (d->dwStateMask & NIS_HIDDEN))
    e.hidden = (d->dwState & NIS_HIDDEN) != 0;
}

}  // namespace

std::vector<NotifyIconEntry> NotifyIcons() {
  std::lock_guard<std::mutex> lock(AreaLock());
  return Area();
}

BOOL ClickNotifyIcon(size_t index, UINT mouseMessage) {
  NotifyIconEntry e;
  {
    std::lock_guard<std::mutex> lock(AreaLock());
    if (index >= Area().size()) return FALSE;
    e = Area()[index];
  }
  if (e.callback == 0 || !IsWindow(e.hwnd)) return FALSE;
  return PostMessage(e.hwnd, e.callback, (WPARAM)e.id, (LPARAM)mouseMessage);
}

}  // namespace platform

BOOL Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA d) {
  if (d == nullptr || d->cbSize < NOTIFYICONDATAA_V1_SIZE) return FALSE;
  std::lock_guard<std::mutex> lock(platform::AreaLock());
  auto& area = platform::Area();
  auto it = platform::Find(d->hWnd, d->uID);
  switch (dwMessage) {
    case NIM_ADD: {
      if (it != area.end() || d->hWnd == nullptr) return FALSE;
      platform::NotifyIconEntry e{d->hWnd, d->uID, 0, nullptr, std::string(), false};
      platform::Apply(e, d);
      area.push_back(e);
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == area.end()) return FALSE;
      platform::Apply(*it, d);
      return TRUE;
    case NIM_DELETE:
      if (it == area.end()) return FALSE;
      area.erase(it);
      return TRUE;
    case NIM_SETFOCUS:
    case NIM_SETVERSION: return it != area.end();
  }
  return FALSE;
}
