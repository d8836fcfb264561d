/*
 * Lets a document reach its editor's windows through two function pointers that start out null and
 * are set by one bind call. While they are unset, a parent lookup yields null and a notification
 * is dropped, and the first such use writes the one log line. Error boxes do not use the lookups.
 */
#include "info/editor/HtmlEditorWindows.h"

#include "foundation/RunLog.h"

namespace editorwindows {

HtmlEditorWindowLookup g_lookup;

// Said once: a document used without a bound editor keeps working, its boxes go to the main window.
void SayUnbound() {
  static bool said = false;
  if (said) return;
  said = true;
  WriteRunLog("HTML editor: no editor window lookup bound; messages go to the main window");
}

}  // namespace editorwindows

void BindHtmlEditorWindows(const HtmlEditorWindowLookup& lookup) { editorwindows::g_lookup = lookup; }

CWnd* HtmlEditorParentWindow(const CHtmlEditor* editor) {
  if (!editor) return nullptr;
  if (!editorwindows::g_lookup.parent) {
    editorwindows::SayUnbound();
    return nullptr;
  }
  return editorwindows::g_lookup.parent(editor);
}

void SendHtmlEditorNotify(const CHtmlEditor* editor, WPARAM code) {
  if (!editor) return;
  if (!editorwindows::g_lookup.notify) {
    editorwindows::SayUnbound();
    return;
  }
  CWnd* notify = editorwindows::g_lookup.notify(editor);
  // SendMessage returns only after the window has handled the code, so its handler runs inside the
  // document's call.
  if (notify && ::IsWindow(notify->GetSafeHwnd())) notify->SendMessage(kHtmlEditorNotifyMessage, code, 0);
}

void ShowHtmlEditorError(CWnd* owner, LPCSTR text) {
  if (!owner || !::IsWindow(owner->GetSafeHwnd())) owner = AfxGetMainWnd();
  ::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, text, "Error", MB_OK | MB_ICONERROR);
}
