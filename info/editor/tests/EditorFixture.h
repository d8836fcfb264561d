#pragma once
// An HTML editor and its toolbar on a host window of the off-screen desktop, as the publishing
// dialog holds them: the host hands the editor's notifications and the toolbar's commands on,
// and keeps the codes it was told. Time is the test's own clock, stepped until a condition holds.
#include <functional>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "info/editor/HtmlEditor.h"
#include "info/editor/HyperToolBar.h"
#include "win32/Clock.h"
#include "win32/OleAuto.h"
#include "win32/web/HtmlDocument.h"

namespace editortest {

class EditorHost : public CWnd {
 public:
  CHyperToolBar* bar = nullptr;
  std::vector<UINT> codes;  // notifications in the order they came

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HTML_EDITOR_NOTIFY) {
      codes.push_back((UINT)wParam);
      if (bar && ::IsWindow(bar->m_hWnd)) bar->OnEditorNotify((UINT)wParam);
      return 0;
    }
    if (message == WM_COMMAND && bar && LOWORD(wParam) >= 33372 && LOWORD(wParam) <= 33402) {
      bar->OnButton(LOWORD(wParam));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

struct EditorFixture {
  explicit EditorFixture(int designMode = 1) {
    host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 640), nullptr, 0);
    placeholder.Create("1", WS_CHILD | WS_VISIBLE, CRect(4, 32, 990, 630), &host, 10415);
    editor = new CHtmlEditor;
    created = editor->CreateEditor(&placeholder, &host, &host, 0, 1, designMode);
    Settle([&] { return editor->IsReadyReported() != 0; });
  }
  ~EditorFixture() {
    if (::IsWindow(bar.m_hWnd)) bar.DestroyWindow();
    if (::IsWindow(editor->m_hWnd)) editor->DestroyWindow();
    delete editor;
    host.DestroyWindow();
    platform::desktop::Pump();
  }
  BOOL SetUpBar() {
    if (!bar.Create(&host, 0x5000A034, 0xE800)) return FALSE;
    bar.SetOwner(&host);
    host.bar = &bar;
    return bar.Setup(IDR_HYPER_TOOLBAR, editor, &placeholder);
  }
  // Steps the clock and runs the queue until the condition holds (or a minute of test time).
  bool Settle(const std::function<bool()>& done) {
    for (int i = 0; i < 600; ++i) {
      platform::desktop::Pump();
      if (done()) return true;
      clock.Advance(100);
    }
    platform::desktop::Pump();
    return done();
  }
  void Load(LPCSTR html) {
    editor->Document().SetHtml(html);
    const size_t seen = host.codes.size();
    Settle([&] { return host.codes.size() > seen && host.codes.back() == HTML_EDITOR_ADDRESS_CHANGED; });
  }
  std::string Html() { return (LPCSTR)editor->Document().GetHtml(); }
  platform::web::HtmlDocument* Doc() { return editor->Document().GetDocument(); }
  // The first element of a tag in the body.
  platform::web::HtmlNode* First(const wchar_t* tag) { return Doc()->Body()->ElementsByTag(tag).at(0); }
  void Refresh() {
    bar.OnEditorNotify(HTML_EDITOR_STATE_CHANGED);
    platform::desktop::Pump();
  }

  platform::ManualClock clock;
  platform::ScopedClock scopedClock{clock};
  CWinApp app{"Merowlind"};
  EditorHost host;
  CStatic placeholder;
  CHtmlEditor* editor = nullptr;
  CHyperToolBar bar;
  int created = 0;
};

}  // namespace editortest
