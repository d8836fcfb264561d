#include "win32/SessionEnd.h"

#include "win32/WinUser.h"
#include "win32/user/Messages.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <thread>
#include <vector>

namespace platform {
namespace {

int g_wake[2] = {-1, -1};
std::atomic<int> g_signal{0};

// Runs in the signal handler: only the byte to the pipe (a second request finds it full or
// ignored by the watcher).
void OnTermination(int signal) {
  const int saved = errno;
  int expected = 0;
  if (g_signal.compare_exchange_strong(expected, signal)) {
    const char byte = 1;
    (void)!write(g_wake[1], &byte, 1);
  }
  errno = saved;
}

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

// A window whose thread does not take a message within this slice is passed over, so a thread
// that never reads its queue (a worker that made a window and now waits on something else) holds
// up no other window. The end is tried again on such windows until the overall limit.
constexpr UINT kSliceMs = 2000;
constexpr auto kEndLimit = std::chrono::seconds(60);

// Sends to each window once; the windows whose threads did not take it in time.
std::vector<HWND> SendToEach(const std::vector<HWND>& windows, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::vector<HWND> missed;
  for (HWND hwnd : windows) {
    DWORD_PTR result = 0;
    if (IsWindow(hwnd) && !SendMessageTimeout(hwnd, msg, wParam, lParam, SMTO_NORMAL, kSliceMs, &result) &&
        IsWindow(hwnd))
      missed.push_back(hwnd);
  }
  return missed;
}

void Watch() {
  char byte;
  while (read(g_wake[0], &byte, 1) < 0 && errno == EINTR) {
  }
  // A program still starting gets a moment to make its windows; one that has none has nothing of
  // its own to save.
  std::vector<HWND> windows;
  for (int tries = 0; tries < 100; ++tries) {
    EnumWindows(CollectWindow, (LPARAM)&windows);
    if (!windows.empty()) break;
    usleep(50 * 1000);
  }
  if (windows.empty()) _exit(128 + g_signal.load());
  // The question first: a session end cannot be refused here, so the answers only let each
  // window get ready, and a window that does not answer in time is not asked again. Then the end
  // itself, on each window's own thread, until every window has heard it.
  SendToEach(windows, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP);
  const auto limit = std::chrono::steady_clock::now() + kEndLimit;
  std::vector<HWND> pending = windows;
  while (!pending.empty()) {
    if (std::chrono::steady_clock::now() >= limit) _exit(128 + g_signal.load());
    pending = SendToEach(pending, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
  }
}

}  // namespace

void EndSessionOnTermination() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  if (pipe2(g_wake, O_CLOEXEC) != 0) return;
  std::thread(Watch).detach();
  struct sigaction action {};
  action.sa_handler = OnTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
}

}  // namespace platform
