#include "app/DlgPrompt.h"

#include "app/PromptThread.h"
#include "foundation/FileRoutines.h"
#include "mfc/File.h"
#include "mfc/FileDialog.h"
#include "resources/Resource.h"

namespace {

// The text box wants "\r\n" line ends; notices come with either.
CString BoxText(const CString& text) {
  CString box;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) box += '\r';
    box += text[i];
  }
  return box;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPrompt, CDialog)
  ON_COMMAND(IDC_PROMPT_SAVE, OnSaveAs)
END_MESSAGE_MAP()

CDlgPrompt::CDlgPrompt(CWnd* parent, LPCSTR text, CWnd** owner) : CDialog(IDD_PROMPT, parent), m_text(text ? text : ""), m_owner(owner) {
  Create(IDD_PROMPT, parent);
}

BOOL CDlgPrompt::OnInitDialog() {
  CDialog::OnInitDialog();
  SetNoticeText(m_text);
  // Enter closes the notice: the focus starts on 关闭, not on the save button.
  if (CWnd* close = GetDlgItem(IDOK)) GotoDlgCtrl(close);
  return FALSE;
}

void CDlgPrompt::SetNoticeText(LPCSTR text) {
  m_text = text ? text : "";
  SetDlgItemText(IDC_PROMPT_TEXT, BoxText(m_text));
}

BOOL CDlgPrompt::ShowWindow(int command) {
  if (command == SW_SHOW && m_text.IsEmpty()) return FALSE;
  // The window outlives the notices: one shown again comes above the windows made since. It is
  // raised while still hidden, so it is never seen below them, not even for a moment.
  if (command == SW_SHOW) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return CWnd::ShowWindow(command);
}

void CDlgPrompt::OnSaveAs() {
  CFileDialog dialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "文本文件(*.txt)|*.txt||", this);
  if (dialog.DoModal() != IDOK) return;
  // Written whole: a file the user chose to replace is the old one or the whole text, never part.
  if (!WriteFileWhole(dialog.GetPathName(), (LPCSTR)m_text, (size_t)m_text.GetLength()))
    MessageBox("保存失败", "提示", MB_OK | MB_ICONEXCLAMATION);
}

void CDlgPrompt::PostNcDestroy() {
  if (m_owner) *m_owner = nullptr;
  delete this;
}

void BindPromptWindow() {
  PromptWindowLink& link = GetPromptWindowLink();
  link.create = [](LPCSTR text, CWnd** field) -> CWnd* {
    auto* prompt = new CDlgPrompt(nullptr, text, field);
    if (prompt->m_hWnd) return prompt;
    delete prompt;
    return nullptr;
  };
  link.readNotice = [](CWnd* prompt, LPCSTR text) { static_cast<CDlgPrompt*>(prompt)->SetNoticeText(text); };
  link.show = [](CWnd* prompt) { static_cast<CDlgPrompt*>(prompt)->ShowWindow(SW_SHOW); };
}
