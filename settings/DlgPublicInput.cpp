/*
 * Asks for one line of text in a modal box and hands it back once it passes the checks.
 * PublicInputBox builds the dialog and calls SetTexts, which stores the texts and runs it;
 * OnInitDialog puts them into the controls and OnOK keeps the box open until the input is
 * acceptable.
 */
#include "settings/DlgPublicInput.h"

#include "pageframe/HostRoles.h"
#include "win32/Dialogs.h"

namespace {

const platform::DialogItem kPublicInputItems[] = {
    {WC_STATIC, IDC_PUBLIC_INPUT_PROMPT, 8, 8, 180, 10, SS_LEFT, "请输入"},
    {WC_EDIT, IDC_PUBLIC_INPUT_EDIT, 8, 20, 180, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 84, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 138, 40, 50, 14, WS_TABSTOP, "取消"},
};

UINT RegisterPublicInputTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_PUBLIC_INPUT))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_PUBLIC_INPUT, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 196, 62,
         "输入", kPublicInputItems, (int)std::size(kPublicInputItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_PUBLIC_INPUT;
}

}  // namespace

CDlgPublicInput::CDlgPublicInput(CWnd* parent) : CTevBaseDialog(RegisterPublicInputTemplate(), parent) {}

INT_PTR CDlgPublicInput::SetTexts(LPCSTR caption, LPCSTR prompt, LPCSTR text, const CStringArray* usedNames,
                                  DWORD style) {
  if (caption) m_caption.Format("%s", caption);
  if (prompt) m_prompt.Format("%s", prompt);
  if (text) m_text.Format("%s", text);
  // The array is borrowed, not copied, so it must stay alive until DoModal returns.
  m_usedNames = usedNames;
  m_style = style;
  // Every result other than IDOK, including a dialog that could not be created, is reported as
  // IDCANCEL.
  return DoModal() == IDOK ? IDOK : IDCANCEL;
}

BOOL CDlgPublicInput::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (!m_caption.IsEmpty()) SetWindowText(m_caption);
  if (!m_prompt.IsEmpty()) SetDlgItemText(IDC_PUBLIC_INPUT_PROMPT, m_prompt);
  CWnd* edit = GetDlgItem(IDC_PUBLIC_INPUT_EDIT);
  if (edit) {
    if (m_style) edit->ModifyStyle(0, m_style);
    edit->SetWindowText(m_text);
    edit->SetFocus();
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET, 0, 0);
  }
  // FALSE tells the dialog manager to leave the focus on the edit, where it was just set with the
  // text selected.
  return FALSE;
}

void CDlgPublicInput::OnOK() {
  GetDlgItemText(IDC_PUBLIC_INPUT_EDIT, m_text);
  CWnd* edit = GetDlgItem(IDC_PUBLIC_INPUT_EDIT);
  if (m_style & ES_NUMBER) {
    // Pasting can bring other characters into a digits-only edit, so each one is checked here.
    // "12a" is refused, and so is "-5", since a sign is not a digit.
    for (int i = 0; i < m_text.GetLength(); ++i)
      if (m_text[i] < '0' || m_text[i] > '9') {
        Host<CDialogHost>().Ask("请输入数字", "错误", MB_OK | MB_ICONINFORMATION);
        if (edit) edit->SetFocus();
        return;
      }
  }
  if (m_text.IsEmpty()) {
    Host<CDialogHost>().Ask("不允许空字符串", "错误", MB_OK | MB_ICONINFORMATION);
    if (edit) edit->SetFocus();
    return;
  }
  // The comparison is exact and case-sensitive. The rejected name is selected again so that typing
  // replaces it.
  if (m_usedNames)
    for (INT_PTR i = 0; i < m_usedNames->GetSize(); ++i)
      if (m_usedNames->GetAt(i) == m_text) {
        Host<CDialogHost>().Ask("该命名已经存在，请重新输入", "错误", MB_OK | MB_ICONINFORMATION);
        if (edit) {
          edit->SetFocus();
          edit->SendMessage(EM_SETSEL, 0, -1);
        }
        return;
      }
  CTevBaseDialog::OnOK();
}

CString PublicInputBox(LPCSTR caption, LPCSTR prompt, LPCSTR text, const CStringArray* usedNames, DWORD style,
                       CWnd* parent) {
  CDlgPublicInput dialog(parent ? parent : AfxGetMainWnd());
  // OnOK refuses empty text, so an empty result can't be mistaken for accepted input.
  return dialog.SetTexts(caption, prompt, text, usedNames, style) == IDOK ? dialog.m_text : CString();
}
