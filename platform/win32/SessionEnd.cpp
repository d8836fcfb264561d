#include "win32/SessionEnd.h"

#include "win32/WinUser.h"
#include "win32/user/Messages.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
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
  // window get ready; then the end itself, on each window's own thread.
  for (HWND hwnd : windows)
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP);
  for (HWND hwnd : windows)
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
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
