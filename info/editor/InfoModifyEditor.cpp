// The maintenance dialog's view of an item's body: the HTML editor with its toolbar over the
// placeholder (shown, not edited), and the hidden text edit that "保存内容" writes.
#include "info/editor/InfoModify.h"

#include "info/web/InfoEditorPane.h"

namespace info_modify_editor {
// Shared by every maintenance dialog: even hides the toolbar, odd shows it.
int g_toolbarToggles = 0;
}  // namespace info_modify_editor

void CInfoModify::SetupEditor() {
  m_placeholder.SubclassDlgItem(IDC_MOD_EDITOR, this);
  m_placeholder.GetWindowRect(m_editorRect);
  ScreenToClient(m_editorRect);
  m_bandTop = m_editorRect.top;
  m_editorTop = m_editorRect.top + 28;
  m_editor = CreateInfoEditorPane();
  // Without a bound editor the placeholder shows the text itself.
  if (!m_editor) return;
  if (!m_editor->Create(this, IDC_MOD_EDITOR, 0)) {
    delete m_editor;
    m_editor = nullptr;
    MessageBox("Error creating CHtmlEditor", "Error", MB_ICONERROR);
    EndDialog(0);
    return;
  }
  // The toolbar starts hidden; its design-mode button stays off.
  m_editor->ShowToolbar(FALSE);
}

void CInfoModify::ReleaseEditor() {
  delete m_editor;
  m_editor = nullptr;
}

void CInfoModify::SetBodyHtml(const CString& html) {
  m_body = html;
  if (!::IsWindow(m_hWnd)) return;
  SetDlgItemText(IDC_MOD_TEXT, html);
  if (m_editor) {
    if (html.IsEmpty())
      m_editor->ExecuteCommand(4109);
    else
      m_editor->SetHtml(html);
  } else {
    m_placeholder.SetWindowText(html);
  }
}

CString CInfoModify::GetBodyHtml() const {
  // The editor's document when it is there and ready, else the text received.
  if (m_editor && m_editor->IsReady()) {
    const CString html = m_editor->GetHtml();
    if (!html.IsEmpty() || m_body.IsEmpty()) return html;
  }
  return m_body;
}

void CInfoModify::ToggleToolbar() {
  using namespace info_modify_editor;
  if (m_editor) m_editor->ShowToolbar(g_toolbarToggles % 2 != 0);
  ++g_toolbarToggles;
}

LRESULT CInfoModify::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x0363 && m_editor) m_editor->OnEditorNotify((UINT)wParam);
  if (message == WM_COMMAND && HIWORD(wParam) == 0 && LOWORD(wParam) >= 33372 && LOWORD(wParam) <= 33402 && m_editor) {
    m_editor->OnButton(LOWORD(wParam));
    return 0;
  }
  return CTevBaseDialog::WindowProc(message, wParam, lParam);
}
