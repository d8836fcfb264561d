#pragma once
// The windows of an editor that its document talks to: the parent that owns the document's message
// boxes and the window told of its changes. The editor binds the two lookups when it is built; the
// document reaches its editor only through them, so the document's operations stand without one.
#include "mfc/Afx.h"
#include "info/editor/Forward.h"

// The editor's notification message and its codes.
constexpr UINT kHtmlEditorNotifyMessage = 0x0363;
constexpr WPARAM kHtmlEditorDocumentLoaded = 5003;

struct HtmlEditorWindowLookup {
  CWnd* (*parent)(const CHtmlEditor* editor) = nullptr;
  CWnd* (*notify)(const CHtmlEditor* editor) = nullptr;
};

void BindHtmlEditorWindows(const HtmlEditorWindowLookup& lookup);
// The parent window of the editor; null without an editor or before the lookup is bound.
CWnd* HtmlEditorParentWindow(const CHtmlEditor* editor);
// Sends the notification to the editor's notify window, when there is one.
void SendHtmlEditorNotify(const CHtmlEditor* editor, WPARAM code);

// An error box of the editor ("Error", error icon), owned by owner or else by the main window.
void ShowHtmlEditorError(CWnd* owner, LPCSTR text);
