/*
 * Asks for a count of days or minutes and keeps it in the profile ini file. Each mode has its own
 * count key and a further key holds the mode, so the mode must be known before a count is read. OK
 * writes the mode and the count of that mode, leaving the other count as it was.
 */
#include "settings/InputMultiPeriod.h"

#include <algorithm>

#include "chartbase/SettingsFiles.h"
#include "pageframe/HostRoles.h"
#include "win32/Dialogs.h"

namespace {

const platform::DialogItem kMultiPeriodItems[] = {
    {WC_STATIC, -1, 8, 10, 40, 10, SS_LEFT, "周期数:"},
    {WC_EDIT, IDC_MULTI_PERIOD_COUNT, 50, 8, 40, 13, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, IDC_MULTI_PERIOD_UNIT, 94, 10, 16, 10, SS_LEFT, "日"},
    {WC_BUTTON, IDC_MULTI_PERIOD_MINUTES, 8, 28, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "多分钟线"},
    {WC_BUTTON, IDOK, 60, 46, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 114, 46, 50, 14, WS_TABSTOP, "取消"},
};

// Called while the base class is being initialised, so the template is registered before the base
// receives its id. Later calls find it and skip the registration.
UINT RegisterMultiPeriodTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_INPUT_MULTI_PERIOD))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_INPUT_MULTI_PERIOD, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 172,
         66, "请输入分析周期", kMultiPeriodItems, (int)std::size(kMultiPeriodItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_INPUT_MULTI_PERIOD;
}

constexpr char kMultiPeriodSection[] = "多日线天数";

}  // namespace

CInputMultiPeriod::CInputMultiPeriod(CWnd* parent) : CTevBaseDialog(RegisterMultiPeriodTemplate(), parent) {}

// Uses m_minutes to choose the key; a missing key gives 3 minutes or 10 days.
void CInputMultiPeriod::LoadCount() {
  const CString profile = GetProfileIniPath();
  m_count = m_minutes ? ::GetPrivateProfileInt(kMultiPeriodSection, "多分钟", 3, profile)
                      : ::GetPrivateProfileInt(kMultiPeriodSection, "多日线天数", 10, profile);
}

void CInputMultiPeriod::ShowValues() {
  // A negative stored count is shown as 0; cast directly, -1 would appear as 4294967295.
  SetDlgItemInt(IDC_MULTI_PERIOD_COUNT, (UINT)std::max(0, m_count), FALSE);
  CheckDlgButton(IDC_MULTI_PERIOD_MINUTES, m_minutes ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(IDC_MULTI_PERIOD_UNIT, m_minutes ? "分" : "日");
}

BOOL CInputMultiPeriod::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_minutes = ::GetPrivateProfileInt(kMultiPeriodSection, "多周期类型", 0, GetProfileIniPath()) == 1 ? 1 : 0;
  LoadCount();
  ShowValues();
  return TRUE;
}

void CInputMultiPeriod::OnOK() {
  BOOL number = FALSE;
  const UINT count = GetDlgItemInt(IDC_MULTI_PERIOD_COUNT, &number, FALSE);
  // Empty or unreadable input keeps the dialog open and writes nothing.
  if (!number) {
    Host<CDialogHost>().Ask("请输入一个整数。", "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Limited while still unsigned, so 3000000000 becomes 9999 instead of a negative int.
  m_count = (int)std::min<UINT>(count, 9999);
  m_minutes = IsDlgButtonChecked(IDC_MULTI_PERIOD_MINUTES) ? 1 : 0;
  const CString profile = GetProfileIniPath();
  CString text;
  text.Format("%d", m_minutes);
  ::WritePrivateProfileString(kMultiPeriodSection, "多周期类型", text, profile);
  text.Format("%d", m_count);
  ::WritePrivateProfileString(kMultiPeriodSection, m_minutes ? "多分钟" : "多日线天数", text, profile);
  CTevBaseDialog::OnOK();
}

BOOL CInputMultiPeriod::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_MULTI_PERIOD_MINUTES && HIWORD(wParam) == BN_CLICKED) {
    m_minutes = IsDlgButtonChecked(IDC_MULTI_PERIOD_MINUTES) ? 1 : 0;
    // Switching the mode replaces a typed but unsaved number with the other mode's stored count.
    LoadCount();
    ShowValues();
    return TRUE;
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}
