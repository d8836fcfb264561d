// The maintenance dialog's view of an item's body: the HTML editor over the placeholder (read
// only), its formatting toolbar, and the hidden text edit that "保存内容" writes.
#include "info/editor/InfoModify.h"

void CInfoModify::SetupEditor() {
  m_placeholder.SubclassDlgItem(IDC_MOD_EDITOR, this);
  m_placeholder.GetWindowRect(m_editorRect);
  ScreenToClient(m_editorRect);
  m_bandTop = m_editorRect.top;
  m_editorTop = m_editorRect.top + 28;
}

void CInfoModify::ReleaseEditor() {}

void CInfoModify::SetBodyHtml(const CString& html) {
  m_body = html;
  if (::IsWindow(m_hWnd)) {
    SetDlgItemText(IDC_MOD_TEXT, html);
    m_placeholder.SetWindowText(html);
  }
}

CString CInfoModify::GetBodyHtml() const { return m_body; }

void CInfoModify::ToggleToolbar() {}
