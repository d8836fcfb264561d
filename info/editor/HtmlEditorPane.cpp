#include "info/editor/HtmlEditorPane.h"

#include "info/editor/HtmlEditor.h"

CHtmlEditorPane::~CHtmlEditorPane() {
  if (::IsWindow(m_toolbar.m_hWnd)) m_toolbar.DestroyWindow();
  if (m_editor) {
    if (::IsWindow(m_editor->m_hWnd)) m_editor->DestroyWindow();
    delete m_editor;
  }
  // The placeholder is the dialog's window: it stays with it.
  if (m_placeholderWnd.m_hWnd) m_placeholderWnd.Detach();
}

BOOL CHtmlEditorPane::Create(CWnd* dialog, UINT placeholderId, int designMode) {
  // The editor and toolbar keep the placeholder: a temporary CWnd would be gone at the next idle.
  CWnd* item = dialog ? dialog->GetDlgItem((int)placeholderId) : nullptr;
  if (item == nullptr) return FALSE;
  if (CWnd::FromHandlePermanent(item->m_hWnd) != nullptr) {
    m_placeholder = item;
  } else {
    m_placeholderWnd.Attach(item->m_hWnd);
    m_placeholder = &m_placeholderWnd;
  }
  CRect area;
  m_placeholder->GetWindowRect(area);
  dialog->ScreenToClient(area);
  // The toolbar takes a band at the top of the area and the editor the rest.
  m_editorRect = area;
  m_editorRect.top += kToolbarBand;
  m_placeholder->MoveWindow(m_editorRect, FALSE);
  if (!m_toolbar.Create(dialog, 0x5000A034, 0xE800)) return FALSE;
  m_editor = new CHtmlEditor;
  if (!m_editor->CreateEditor(m_placeholder, dialog, dialog, 0, 1, designMode)) {
    if (::IsWindow(m_editor->m_hWnd)) m_editor->DestroyWindow();
    delete m_editor;
    m_editor = nullptr;
    m_toolbar.DestroyWindow();
    return FALSE;
  }
  m_toolbar.SetOwner(dialog);
  m_toolbar.SetBarFont(dialog->GetFont(), FALSE);
  if (!m_toolbar.Setup(IDR_HYPER_TOOLBAR, m_editor, m_placeholder)) return TRUE;  // the editor works without it
  // The band may reach past the editor to the dialog's right edge when the bar needs the room.
  const CSize size = m_toolbar.LayoutSize();
  CRect client;
  dialog->GetClientRect(client);
  m_toolbar.SetWindowPos(nullptr, area.left, area.top, std::min<int>(size.cx, client.right - area.left), kToolbarBand,
                         SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CHtmlEditorPane::OnEditorNotify(UINT code) {
  if (m_editor == nullptr) return;
  if (code == HTML_EDITOR_FIRST_READY)
    m_editor->MoveEditorRect(m_editorRect.left, m_editorRect.top, m_editorRect.right, m_editorRect.bottom, 0);
  m_toolbar.OnEditorNotify(code);
}

void CHtmlEditorPane::OnButton(UINT id) { m_toolbar.OnButton(id); }

void CHtmlEditorPane::ExecuteCommand(int command) { m_toolbar.ExecuteCommand(command); }

CString CHtmlEditorPane::GetHtml() { return m_editor ? m_editor->Document().GetHtml() : CString(); }

BOOL CHtmlEditorPane::SetHtml(LPCSTR html) { return m_editor && m_editor->Document().SetHtml(html ? html : ""); }

BOOL CHtmlEditorPane::IsReady() { return m_editor && m_editor->IsReady() && m_editor->IsReadyReported(); }

void CHtmlEditorPane::ShowToolbar(BOOL show) {
  if (m_editor == nullptr) return;
  if (::IsWindow(m_toolbar.m_hWnd)) m_toolbar.ShowWindow(show ? SW_SHOW : SW_HIDE);
  const int top = show ? m_editorRect.top : m_editorRect.top - kToolbarBand;
  m_editor->MoveEditorRect(m_editorRect.left, top, m_editorRect.right, m_editorRect.bottom, 0);
}

void BindHtmlEditorPane() {
  BindInfoEditorPaneFactory([]() -> CInfoEditorPane* { return new CHtmlEditorPane; });
}
