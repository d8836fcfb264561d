#pragma once
// What the connection tests share: a host window for the notices and timers, and pumps. Timers
// run on the test's manual clock; the loopback network needs real time, so waits are real.
#include "win32/Windows.h"

#include <chrono>
#include <thread>

// A popup window of a class of its own with the given procedure (DefWindowProc when null).
inline HWND CreateCommTestHost(WNDPROC proc = nullptr, LPCSTR className = "CommTestHost") {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc ? proc : DefWindowProc;
  wc.lpszClassName = className;
  UnregisterClass(className, nullptr);
  RegisterClass(&wc);
  return CreateWindow(className, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

inline void PumpMessages() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// Pumps until the condition holds or the time is up; generous, since a loaded machine is slow to
// deliver over loopback and only a failing test waits that long.
template <class Done>
bool PumpUntil(Done done, int ms = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    PumpMessages();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}
