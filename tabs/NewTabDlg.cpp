/*
 * Asks for one name in a small modal dialog whose template is built in code. The constructor
 * registers that template once, and the data exchange carries m_strName into the edit and back.
 */
#include "tabs/NewTabDlg.h"

#include "win32/Dialogs.h"

namespace {

enum : UINT { IDD_NEW_TAB = 10282, IDC_NEW_TAB_NAME = 10419 };

// The edit stands first: OnInitDialog returns TRUE, which gives the focus to the first tab stop.
const platform::DialogItem kNewTabItems[] = {
    {"Edit", IDC_NEW_TAB_NAME, 10, 12, 97, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, ""},
    {"Button", IDOK, 111, 12, 38, 14, WS_TABSTOP | BS_DEFPUSHBUTTON, "确定"},
    {"Button", IDCANCEL, 152, 12, 37, 14, WS_TABSTOP, "取消"},
};
const platform::DialogTemplate kNewTabTemplates[] = {
    {IDD_NEW_TAB, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 196, 38, "输入", kNewTabItems,
     (int)(sizeof kNewTabItems / sizeof kNewTabItems[0]), "宋体", 9},
};

}  // namespace

IMPLEMENT_DYNAMIC(CNewTabDlg, CTevBaseDialog)

CNewTabDlg::CNewTabDlg(CWnd* parent) : CTevBaseDialog(IDD_NEW_TAB, parent) {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_NEW_TAB))) platform::RegisterDialogTemplates(kNewTabTemplates);
}

void CNewTabDlg::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NEW_TAB_NAME, m_edit);
  DDX_Text(pDX, IDC_NEW_TAB_NAME, m_strName);
}

BOOL CNewTabDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // Fills the edit from m_strName before the text is selected, so typing replaces a suggested
  // name.
  UpdateData(FALSE);
  m_edit.SetFocus();
  m_edit.SendMessage(EM_SETSEL, 0, -1);
  m_edit.SendMessage(EM_SCROLLCARET);
  return TRUE;
}
