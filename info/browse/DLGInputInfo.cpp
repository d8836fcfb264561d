/*
 * Runs a modal box for editing a block of text, with import from and export to a file. SetTexts
 * stores the starting texts and opens the dialog, OnInitDialog copies them into the controls, and
 * OnOK copies the text box back into m_text for the caller. While the dialog is open the text box
 * holds the current text, which is why an export reads the control and not the member.
 */
#include "info/browse/DLGInputInfo.h"

#include "uikit/TevFileDialogBase.h"
#include "win32/Resources.h"

namespace {

const platform::DialogItem kInputItems[] = {
    {WC_STATIC, IDC_INPUT_LABEL, 6, 6, 307, 12, SS_LEFT, "静态"},
    {WC_EDIT, IDC_INPUT_TEXT, 6, 25, 307, 131,
     ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_INPUT_IMPORT, 32, 162, 50, 14, WS_TABSTOP, "导入"},
    {WC_BUTTON, IDC_INPUT_EXPORT, 95, 162, 50, 14, WS_TABSTOP, "导出"},
    {WC_BUTTON, IDOK, 182, 162, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 240, 162, 50, 14, WS_TABSTOP, "取消"},
};

// Returns the template's id so that the constructor can call it in the base class argument, which
// puts the template in place before the dialog can be created. A template already registered is
// left alone.
UINT RegisterInputTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_INPUT_INFO))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_INPUT_INFO, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 320, 183, "输入信息",
         kInputItems, (int)std::size(kInputItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_INPUT_INFO;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDLGInputInfo, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDLGInputInfo, CTevBaseDialog)
  ON_BN_CLICKED(IDC_INPUT_IMPORT, OnImport)
  ON_BN_CLICKED(IDC_INPUT_EXPORT, OnExport)
END_MESSAGE_MAP()

CDLGInputInfo::CDLGInputInfo(CWnd* parent) : CTevBaseDialog(RegisterInputTemplate(), parent) {}

// After OK, m_text holds the edited text. After Cancel it holds the starting text, or that of the
// last import, since ImportFile writes the member directly.
INT_PTR CDLGInputInfo::SetTexts(LPCSTR caption, LPCSTR label, LPCSTR text, int reserved, DWORD extendedStyle) {
  if (caption) m_caption = caption;
  if (label) m_label = label;
  if (text) m_text = text;
  m_reserved = reserved;
  m_extendedStyle = extendedStyle;
  return DoModal();
}

BOOL CDLGInputInfo::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (!m_caption.IsEmpty()) SetWindowText(m_caption);
  if (!m_label.IsEmpty()) SetDlgItemText(IDC_INPUT_LABEL, m_label);
  if (CWnd* box = GetDlgItem(IDC_INPUT_TEXT)) {
    if (m_extendedStyle) box->ModifyStyleEx(0, m_extendedStyle);
    box->SetFocus();
    box->SetWindowText(m_text);
    // Selects the whole text, so that typing replaces it.
    box->SendMessage(EM_SETSEL, 0, -1);
    box->SendMessage(EM_SCROLLCARET, 0, 0);
  }
  return TRUE;
}

void CDLGInputInfo::OnOK() {
  // Has to come before the base call, which ends the dialog.
  GetDlgItemText(IDC_INPUT_TEXT, m_text);
  CTevBaseDialog::OnOK();
}

BOOL CDLGInputInfo::ExportFile(LPCSTR path) {
  CString text;
  GetDlgItemText(IDC_INPUT_TEXT, text);
  CFile file;
  // modeCreate empties a file that already exists before the text is written.
  if (!path || !file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary))
    return FALSE;
  file.Write((LPCSTR)text, (UINT)text.GetLength());
  return TRUE;
}

BOOL CDLGInputInfo::ImportFile(LPCSTR path) {
  CFile file;
  if (!path || !file.Open(path, CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary)) return FALSE;
  // A text to edit: larger files are not taken.
  const ULONGLONG length = file.GetLength();
  // Refusing here leaves the label and the text box as they were. The limit of 16 MiB also keeps
  // the length within the int and UINT casts below.
  if (length == 0 || length > 16 * 1024 * 1024) return FALSE;
  CString content;
  const UINT got = file.Read(content.GetBuffer((int)length), (UINT)length);
  // The bytes read carry no terminator, so the length is passed explicitly.
  content.ReleaseBuffer((int)got);
  // Cuts the text at the first zero byte, since the controls take zero-terminated strings: "abc",
  // a zero and "def" becomes "abc".
  m_text = CString((LPCSTR)content, (int)strnlen((LPCSTR)content, (size_t)content.GetLength()));
  m_label = file.GetFileName();  // the name without its folder
  SetDlgItemText(IDC_INPUT_LABEL, m_label);
  SetDlgItemText(IDC_INPUT_TEXT, m_text);
  return TRUE;
}

void CDLGInputInfo::OnExport() {
  // The label is offered as the file name; after an import that is the name of the imported file.
  CTevFileDialogBase dialog(FALSE, "txt", m_label, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            "Windows txt files(*.txt)|*.txt|All files(*.*)|*.*||", this);
  if (dialog.DoModal() == IDOK) ExportFile(dialog.GetPathName());
}

void CDLGInputInfo::OnImport() {
  CTevFileDialogBase dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "All files(*.*)|*.*|", this);
  if (dialog.DoModal() == IDOK) ImportFile(dialog.GetPathName());
}
