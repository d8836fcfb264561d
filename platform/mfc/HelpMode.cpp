/*
 * Keeps the help state of frames in one table keyed by window handle, and runs a message loop of
 * its own that turns a click into a help context. The table entry is also the loop's stop signal:
 * a handler called from the loop can clear it, and the loop checks it before it sleeps and before
 * it handles a message.
 */
#include "mfc/HelpMode.h"

#include <map>
#include <mutex>

namespace {

// Guards the table. It is not recursive, so code holding it must not call the functions below that
// lock it.
std::mutex g_helpModeLock;
std::map<HWND, int>& States() {
  static std::map<HWND, int> states;
  return states;
}

}  // namespace

int AfxGetFrameHelpMode(const CFrameWnd* pFrame) {
  if (pFrame == nullptr || pFrame->m_hWnd == nullptr) return HELP_INACTIVE;
  std::lock_guard<std::mutex> guard(g_helpModeLock);
  auto it = States().find(pFrame->m_hWnd);
  // Inactive frames have no entry, so a miss is an ordinary answer.
  return it == States().end() ? HELP_INACTIVE : it->second;
}

void AfxSetFrameHelpMode(CFrameWnd* pFrame, int nMode) {
  if (pFrame == nullptr || pFrame->m_hWnd == nullptr) return;
  std::lock_guard<std::mutex> guard(g_helpModeLock);
  // Windows that are gone leave the table on the next change.
  for (auto it = States().begin(); it != States().end();)
    it = ::IsWindow(it->first) ? std::next(it) : States().erase(it);
  if (nMode == HELP_INACTIVE) States().erase(pFrame->m_hWnd);
  else States()[pFrame->m_hWnd] = nMode;
}

DWORD AfxHelpHitTest(HWND hWnd, POINT ptScreen) {
  for (HWND h = hWnd; h != nullptr && ::IsWindow(h); h = ::GetParent(h)) {
    // ScreenToClient overwrites its point, so each parent starts again from the screen position.
    POINT pt = ptScreen;
    ::ScreenToClient(h, &pt);
    LRESULT r = ::SendMessage(h, WM_HELPHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    // -1 is nonzero too, so it ends the climb and reaches the caller.
    if (r != 0) return (DWORD)r;
  }
  return 0;
}

void AfxExitFrameHelpMode(CFrameWnd* pFrame) {
  if (pFrame == nullptr || !AfxIsFrameInHelpMode(pFrame)) return;
  // The state is cleared before the message is posted; the message then wakes a loop that sleeps
  // in WaitMessage.
  AfxSetFrameHelpMode(pFrame, HELP_INACTIVE);
  ::PostMessage(pFrame->m_hWnd, WM_EXITHELPMODE, 0, 0);
}

DWORD AfxRunFrameHelpMode(CFrameWnd* pFrame) {
  if (pFrame == nullptr || !::IsWindow(pFrame->m_hWnd) || AfxIsFrameInHelpMode(pFrame)) return 0;
  // A dispatched message may destroy the frame, so the loop tests this copy of the handle before
  // it uses pFrame.
  const HWND hFrame = pFrame->m_hWnd;
  AfxSetFrameHelpMode(pFrame, HELP_ENTERING);
  // Whatever tracks the mouse now lets go first.
  pFrame->SendMessageToDescendants(WM_CANCELMODE, 0, 0, TRUE, TRUE);
  ::SendMessage(hFrame, WM_CANCELMODE, 0, 0);
  AfxSetFrameHelpMode(pFrame, HELP_ACTIVE);
  ::SetCapture(hFrame);
  HCURSOR hHelp = ::LoadCursor(nullptr, IDC_HELP);
  HCURSOR hOld = ::SetCursor(hHelp);
  DWORD context = 0;
  bool done = false;
  while (!done) {
    MSG msg;
    if (!::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!::IsWindow(hFrame) || !AfxIsFrameInHelpMode(pFrame)) break;
      ::WaitMessage();
      continue;
    }
    // PeekMessage has removed the quit message, so it is posted again for the outer loop to find.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    // The message is already out of the queue, so it is delivered before leaving.
    if (!::IsWindow(hFrame) || AfxGetFrameHelpMode(pFrame) != HELP_ACTIVE) {
      ::DispatchMessage(&msg);
      break;
    }
    switch (msg.message) {
      case WM_EXITHELPMODE: done = true; break;
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE: ::SetCursor(hHelp); break;
      case WM_LBUTTONDOWN:
      case WM_NCLBUTTONDOWN: {
        // Client coordinates for a client click, screen ones for a non-client click.
        POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        if (msg.message == WM_LBUTTONDOWN) ::ClientToScreen(msg.hwnd, &pt);
        HWND hAt = ::WindowFromPoint(pt);
        DWORD r = AfxHelpHitTest(hAt != nullptr ? hAt : hFrame, pt);
        // -1 keeps the mode running for another click; 0 ends it without a context.
        if (r != (DWORD)-1) context = r, done = true;
        break;
      }
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) done = true;
        else if (msg.wParam == VK_F1) done = true;
        break;
      case WM_RBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
      case WM_CANCELMODE:
      case WM_ACTIVATEAPP: done = true; break;
      case WM_CAPTURECHANGED:
        ::DispatchMessage(&msg);
        done = true;
        break;
      case WM_KEYUP:
      case WM_CHAR:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONUP:
      case WM_NCLBUTTONUP: break;  // swallowed while in help mode
      default:
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
        break;
    }
  }
  if (::IsWindow(hFrame)) AfxSetFrameHelpMode(pFrame, HELP_INACTIVE);
  // Capture may have passed to another window, which must keep it.
  if (::GetCapture() == hFrame) ::ReleaseCapture();
  ::SetCursor(hOld);
  return context;
}
