#pragma once
// A hidden window that keeps every message sent to it, for tests of code that reports to a window.
#include "win32/Windows.h"

#include <functional>
#include <vector>

struct SentNotice {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class NoticeWindow {
 public:
  NoticeWindow() {
    static const char* name = Register();
    s_sent().clear();
    m_hwnd = CreateWindow(name, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~NoticeWindow() {
    DestroyWindow(m_hwnd);
    OnSent() = nullptr;
    Answer() = 0;
  }
  HWND Handle() const { return m_hwnd; }
  int HandleValue() const { return static_cast<int>(reinterpret_cast<UINT_PTR>(m_hwnd)); }
  // Messages at or above WM_USER only; the window's own life is of no interest.
  static std::vector<SentNotice>& Sent() { return s_sent(); }
  // Called with each kept message while the sender still waits.
  static std::function<void(const SentNotice&)>& OnSent() {
    static std::function<void(const SentNotice&)> hook;
    return hook;
  }
  // What SendMessage answers for the next notices.
  static LRESULT& Answer() {
    static LRESULT answer = 0;
    return answer;
  }

 private:
  static std::vector<SentNotice>& s_sent() {
    static std::vector<SentNotice> sent;
    return sent;
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= WM_USER) {
      s_sent().push_back({msg, wParam, lParam});
      if (OnSent()) OnSent()(s_sent().back());
      return Answer();
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  static const char* Register() {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "LocalDataNoticeSink";
    RegisterClass(&wc);
    return wc.lpszClassName;
  }
  HWND m_hwnd;
};
