#include "market/CommIdle.h"

int PumpIdleThenOneMessage() {
  CWinApp* app = AfxGetApp();
  MSG msg;
  LONG count = 0;
  while (app && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && app->OnIdle(count++)) {
  }
  if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return 0;
  if (msg.message == WM_QUIT) {
    // The application's own loop must still see the quit after the transfer.
    PostQuitMessage((int)msg.wParam);
    return 0;
  }
  if (!app || !app->PreTranslateMessage(&msg)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 1;
}
