#pragma once
// Shared by the window-manager tests: a window class whose procedure logs what it receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "win32/Mdi.h"
#include "win32/Windows.h"

namespace wintest {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}
inline std::vector<Logged>& Log() {
  static std::vector<Logged> v;
  return v;
}
inline void ClearLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  Log().clear();
}
inline std::vector<Logged> TakeLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  std::vector<Logged> v;
  v.swap(Log());
  return v;
}
// The messages one window received, in order.
inline std::vector<UINT> MessagesOf(const std::vector<Logged>& log, HWND hwnd) {
  std::vector<UINT> out;
  for (const Logged& l : log)
    if (l.hwnd == hwnd) out.push_back(l.msg);
  return out;
}
inline std::vector<UINT> Only(const std::vector<UINT>& msgs, std::initializer_list<UINT> keep) {
  std::vector<UINT> out;
  for (UINT m : msgs)
    if (std::find(keep.begin(), keep.end(), m) != keep.end()) out.push_back(m);
  return out;
}

inline LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> lock(LogMutex());
    Log().push_back(Logged{hwnd, msg, wParam, lParam});
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline const char* LoggingClass(UINT style = 0) {
  static const char* names[] = {"TestLogging", "TestLoggingDbl"};
  const char* name = (style & CS_DBLCLKS) ? names[1] : names[0];
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, name, &wc)) {
    wc.style = style;
    wc.lpfnWndProc = LoggingProc;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    RegisterClass(&wc);
  }
  return name;
}

// A class of the given name around a test's own procedure, registered once.
inline const char* ClassWith(const char* name, WNDPROC proc) {
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, name, &wc)) {
    wc.lpfnWndProc = proc;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    RegisterClass(&wc);
  }
  return name;
}

// Runs everything queued for this thread, without waiting.
inline void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Destroys every top-level window of this thread, so each test starts on a clean desktop.
struct CleanDesktop {
  ~CleanDesktop() {
    std::vector<HWND> all;
    EnumWindows([](HWND h, LPARAM p) { ((std::vector<HWND>*)p)->push_back(h); return TRUE; }, (LPARAM)&all);
    for (HWND h : all) DestroyWindow(h);
    ReleaseCapture();
    Pump();
    ClearLog();
  }
};

// A window's text, as GetWindowText gives it (up to 255 bytes).
inline std::string WindowTextOf(HWND h) {
  char buf[256] = {};
  int n = ::GetWindowText(h, buf, sizeof(buf));
  return std::string(buf, (size_t)n);
}

// An MDI frame whose client holds children; the frame's and children's procedures are the defaults.
inline HWND g_mdiClient = nullptr;
inline LRESULT CALLBACK MdiFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefFrameProc(h, g_mdiClient, m, w, l); }
inline LRESULT CALLBACK MdiChildProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefMDIChildProc(h, m, w, l); }

}  // namespace wintest
