// The clipboard: formats and their memory blocks, owned by the process's desktop. A backend with
// a real desktop exchanges CF_TEXT with it as UTF-8 through the text hooks.
#include <algorithm>
#include <cstring>
#include <map>

#include "win32/ErrorApi.h"
#include "win32/MemoryApi.h"
#include "win32/TextCodec.h"
#include "win32/user/Clipboard.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

struct ClipboardState {
  // Guards all the fields below. It is not recursive, so it must be released before a message is
  // sent to a window whose handler may call the clipboard again.
  std::mutex mutex;
  // Zero while nobody has the clipboard open.
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  // The window that was open when the clipboard was last emptied; it is the one asked to render
  // promised formats.
  HWND owner = nullptr;
  // A null handle marks a format that is promised but not yet rendered.
  std::vector<std::pair<UINT, HANDLE>> formats;  // in the order they were set
  ClipboardTextHooks hooks;
};

ClipboardState& Clip() {
  // Never destroyed, so calls made while the process shuts down still find it.
  static ClipboardState* s = new ClipboardState;
  return *s;
}

// Reads the state without locking; callers hold the mutex.
bool OpenedByMe() { return Clip().openThread == ThisThreadId(); }

void FreeAll(ClipboardState& c) {
  for (auto& f : c.formats)
    if (f.second) GlobalFree(f.second);
  c.formats.clear();
}

// The block includes the terminating zero, so four bytes of text take five. The caller owns the
// handle.
HGLOBAL CopyText(const std::string& gbk) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, gbk.size() + 1);
  if (!h) return nullptr;
  char* p = (char*)GlobalLock(h);
  memcpy(p, gbk.c_str(), gbk.size() + 1);
  GlobalUnlock(h);
  return h;
}

}  // namespace

void SetClipboardTextHooks(const ClipboardTextHooks& hooks) {
  std::lock_guard<std::mutex> lock(Clip().mutex);
  Clip().hooks = hooks;
}

}  // namespace platform::user

using namespace platform::user;

BOOL OpenClipboard(HWND owner) {
  ClipboardState& c = Clip();
  std::string outside;
  bool pull = false;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    // Opening again from the same thread succeeds and replaces the window.
    if (c.openThread && c.openThread != ThisThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    c.openThread = ThisThreadId();
    c.openWindow = owner;
    pull = (bool)c.hooks.read;
    // The hook runs under the mutex, so it must not call the clipboard functions itself.
    if (pull) outside = c.hooks.read();
  }
  // Text another program put on the desktop's clipboard since we last owned it.
  if (pull && !outside.empty()) {
    std::lock_guard<std::mutex> lock(c.mutex);
    std::string gbk = platform::Utf8ToGbk(outside);
    bool same = false;
    // The outside text is compared with the CF_TEXT held here. When they are equal it is our own
    // text coming back, and the other formats and the owner are kept; otherwise all of them are
    // replaced.
    for (auto& f : c.formats)
      if (f.first == CF_TEXT && f.second) {
        const char* p = (const char*)GlobalLock(f.second);
        same = p && gbk == p;
        GlobalUnlock(f.second);
      }
    if (!same) {
      FreeAll(c);
      c.owner = nullptr;
      c.formats.emplace_back(CF_TEXT, CopyText(gbk));
    }
  }
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState& c = Clip();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedByMe()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  c.openThread = 0;
  c.openWindow = nullptr;
  // Text goes out when the clipboard is closed, not at each SetClipboardData. A CF_TEXT that is
  // only promised is skipped, not rendered.
  if (c.hooks.write)
    for (auto& f : c.formats)
      if (f.first == CF_TEXT && f.second) {
        const char* p = (const char*)GlobalLock(f.second);
        if (p) c.hooks.write(platform::GbkToUtf8(p));
        GlobalUnlock(f.second);
      }
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& c = Clip();
  HWND previous;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedByMe()) {
      SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
      return FALSE;
    }
    previous = c.owner;
    FreeAll(c);
    c.owner = c.openWindow;
  }
  // Sent after the lock is released, because the former owner's handler may use the clipboard.
  if (previous && IsWindow(previous)) SendMessage(previous, WM_DESTROYCLIPBOARD, 0, 0);
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
  ClipboardState& c = Clip();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedByMe()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  for (auto& f : c.formats)
    if (f.first == format) {
      // The clipboard owns `mem` from here on. Setting the same handle again must not free it, and
      // a replaced format keeps its place in the order.
      if (f.second && f.second != mem) GlobalFree(f.second);
      f.second = mem;
      return mem;
    }
  c.formats.emplace_back(format, mem);
  return mem;
}

HANDLE GetClipboardData(UINT format) {
  ClipboardState& c = Clip();
  HWND renderer = nullptr;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedByMe()) {
      SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
      return nullptr;
    }
    for (auto& f : c.formats)
      if (f.first == format) {
        // The clipboard still owns the returned handle, so the caller must not free it.
        if (f.second) return f.second;
        renderer = c.owner;  // promised, not yet rendered
      }
  }
  if (!renderer || !IsWindow(renderer)) return nullptr;
  // The owner answers by calling SetClipboardData, which takes the mutex. The list may have
  // changed by then, so it is searched afresh afterwards.
  SendMessage(renderer, WM_RENDERFORMAT, format, 0);
  std::lock_guard<std::mutex> lock(c.mutex);
  for (auto& f : c.formats)
    if (f.first == format) return f.second;
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  ClipboardState& c = Clip();
  std::lock_guard<std::mutex> lock(c.mutex);
  // A promised format counts as available.
  return std::any_of(c.formats.begin(), c.formats.end(), [&](auto& f) { return f.first == format; });
}

UINT RegisterClipboardFormat(LPCSTR name) { return RegisterWindowMessage(name); }

int CountClipboardFormats() {
  std::lock_guard<std::mutex> lock(Clip().mutex);
  return (int)Clip().formats.size();
}

UINT EnumClipboardFormats(UINT format) {
  ClipboardState& c = Clip();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedByMe()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return 0;
  }
  // Zero is returned both at the end and on failure; clearing the error lets the caller tell them
  // apart.
  SetLastError(0);
  if (format == 0) return c.formats.empty() ? 0 : c.formats.front().first;
  // With formats A and B, 0 gives A, A gives B and B gives 0. Writing `i + 1 <` keeps an empty
  // list from wrapping below zero.
  for (size_t i = 0; i + 1 < c.formats.size(); ++i)
    if (c.formats[i].first == format) return c.formats[i + 1].first;
  return 0;
}

HWND GetClipboardOwner() {
  std::lock_guard<std::mutex> lock(Clip().mutex);
  return Clip().owner;
}

HWND GetOpenClipboardWindow() {
  std::lock_guard<std::mutex> lock(Clip().mutex);
  return Clip().openThread ? Clip().openWindow : nullptr;
}
