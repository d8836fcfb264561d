#pragma once
// A chart host with a window of its own, for what captures the mouse or runs timers on the host's
// window (splitter drags, hover tips, delays); it counts the redraws it is asked for.
#include "chartbase/QvViewObj.h"
#include "win32/Windows.h"

class WindowedChartHost : public CQvViewObj {
 public:
  explicit WindowedChartHost(int width = 300, int height = 300) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "WindowedChartHost";
    RegisterClass(&wc);
    window = CreateWindow(wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                          nullptr);
  }
  ~WindowedChartHost() override { DestroyWindow(window); }
  HWND GetHostWindow() override { return window; }
  void RedrawObject(CQvBase*) override { ++redraws; }
  HWND window;
  int redraws = 0;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
};
