/*
 * Asks for one line of text, using a template defined in code. OnInitDialog copies the caption,
 * the prompt and the initial m_strText into the window, and OnOK reads the edit back into
 * m_strText.
 */
#include "download/InputDialog.h"

#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

const DialogItem kInputItems[] = {
    {WC_STATIC, IDC_INPUT_PROMPT, 7, 7, 180, 9, SS_LEFT, ""},
    {WC_EDIT, IDC_INPUT_TEXT, 7, 19, 180, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 81, 38, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 137, 38, 50, 14, WS_TABSTOP, "取消"},
};

// Called while the base constructor's arguments are evaluated, so the template is registered
// before the base class gets its id. The lookup keeps later dialogs from registering it again.
UINT RegisterInputTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_DOWNLOAD_INPUT))) {
    static const DialogTemplate templates[] = {
        {IDD_DOWNLOAD_INPUT, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 194, 58,
         "", kInputItems, (int)std::size(kInputItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_DOWNLOAD_INPUT;
}

}  // namespace

CInputDialog::CInputDialog(CWnd* parent, const CString& caption, const CString& prompt)
    : CTevBaseDialog(RegisterInputTemplate(), parent), m_strCaption(caption), m_strPrompt(prompt) {}

BOOL CInputDialog::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  SetWindowText(m_strCaption);
  SetDlgItemText(IDC_INPUT_PROMPT, m_strPrompt);
  SetDlgItemText(IDC_INPUT_TEXT, m_strText);
  // Must be set before the dialog opens; ES_NUMBER then accepts typed digits only.
  if (m_bNumber)
    if (CWnd* edit = GetDlgItem(IDC_INPUT_TEXT)) edit->ModifyStyle(0, ES_NUMBER);
  return TRUE;
}

void CInputDialog::OnOK() {
  GetDlgItemText(IDC_INPUT_TEXT, m_strText);
  CTevBaseDialog::OnOK();
}
