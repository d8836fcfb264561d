/*
 * Shows a small dialog that turns a chosen or typed interval into minutes. The constructor
 * registers the template, initialisation fills the combo box, and OK leaves the minutes and the
 * save flag in public members for the caller to read.
 */
#include "tools/monitor/ServerDataStatDlg.h"

#include <cstdlib>

#include "mfc/DataExchange.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

// The order matters: the list index picks the minutes from kEntryMinutes, and the last entry must
// stay at kCustomEntry.
const char* const kEntries[] = {"不进行统计", "一分钟数据统计", "五分钟数据统计", "15分钟数据统计", "30分钟数据统计",
                                "自定义时间,单位为小时"};
constexpr int kEntryMinutes[] = {0, 1, 5, 15, 30};
constexpr int kCustomEntry = 5;

const DialogItem kStatItems[] = {
    {WC_STATIC, -1, 7, 7, 54, 8, SS_LEFT, "统计时间间隔:"},
    {WC_COMBOBOX, IDC_STAT_INTERVAL, 7, 20, 127, 77, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_STAT_SAVE, 73, 36, 61, 8, BS_AUTOCHECKBOX | WS_TABSTOP, "保存显示数据"},
    {WC_BUTTON, IDOK, 7, 51, 37, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "统计"},
    {WC_BUTTON, IDCANCEL, 53, 51, 37, 14, WS_TABSTOP, "关闭"},
};

const DialogTemplate kStatTemplates[] = {
    {IDD_SERVER_DATA_STAT, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 142, 73,
     "后台数据统计显示", kStatItems, (int)(sizeof kStatItems / sizeof kStatItems[0]), "MS Shell Dlg", 8},
};

// Called in the constructor's base initialiser, so the template is registered before the base
// class receives its id; the static makes later dialogs skip the registration.
UINT RegisterStatTemplate() {
  static const bool registered = (platform::RegisterDialogTemplates(kStatTemplates), true);
  (void)registered;
  return IDD_SERVER_DATA_STAT;
}

}  // namespace

// Entry 2 gives 5 whatever the text is. Any index outside 0-4, including -1 for no selection,
// reads the text: "1.5" gives 90, and "0.01" gives 0.6, cut to 0.
int StatIntervalMinutes(int entry, LPCSTR text) {
  if (entry >= 0 && entry < kCustomEntry) return kEntryMinutes[entry];
  // Hours as typed; a text that is no number gives 0.
  return (int)(atof(text ? text : "") * 60);
}

IMPLEMENT_DYNAMIC(CServerDataStatDlg, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CServerDataStatDlg, CTevBaseDialog)
  ON_CBN_SELCHANGE(IDC_STAT_INTERVAL, OnSelectionChange)
END_MESSAGE_MAP()

CServerDataStatDlg::CServerDataStatDlg(CWnd* parent) : CTevBaseDialog(RegisterStatTemplate(), parent) {}

void CServerDataStatDlg::DoDataExchange(CDataExchange* dx) {
  CTevBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_STAT_INTERVAL, m_interval);
}

BOOL CServerDataStatDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  for (const char* entry : kEntries) m_interval.AddString(entry);
  return TRUE;
}

void CServerDataStatDlg::OnSelectionChange() {
  if (m_interval.GetCurSel() != kCustomEntry) return;
  CString text;
  m_interval.GetWindowText(text);
  m_interval.SetEditSel(0, text.GetLength() - 1);
}

// Both results are read from the controls before the base class ends the dialog.
void CServerDataStatDlg::OnOK() {
  CString text;
  m_interval.GetWindowText(text);
  m_minutes = StatIntervalMinutes(m_interval.GetCurSel(), text);
  m_save = IsDlgButtonChecked(IDC_STAT_SAVE) == BST_CHECKED ? 1 : 0;
  CTevBaseDialog::OnOK();
}
