/*
 * Lets the user edit up to five day counts in a modal dialog. ChoosePeriods passes the caller's
 * list in, OnInitDialog fills the edits from it, and OnOK checks all five before it replaces the
 * list. The caller's list changes only on acceptance.
 */
#include "rightgrids/TableParamSetting.h"

#include <cstdlib>

#include "uikit/TevMessageBox.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr DWORD kParamModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER;
// ES_NUMBER blocks typed letters but not pasted ones, so OnOK checks the text again.
constexpr DWORD kParamDigits = ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP;

const DialogItem kParamItems[] = {
    {WC_BUTTON, -1, 6, 4, 176, 96, BS_GROUPBOX, "强度周期(日)"},
    {WC_STATIC, -1, 14, 20, 40, 8, SS_LEFT, "周期一"},
    {WC_EDIT, IDC_TABLE_PARAM_FIRST, 60, 18, 40, 12, kParamDigits, ""},
    {WC_STATIC, -1, 14, 36, 40, 8, SS_LEFT, "周期二"},
    {WC_EDIT, IDC_TABLE_PARAM_FIRST + 1, 60, 34, 40, 12, kParamDigits, ""},
    {WC_STATIC, -1, 14, 52, 40, 8, SS_LEFT, "周期三"},
    {WC_EDIT, IDC_TABLE_PARAM_FIRST + 2, 60, 50, 40, 12, kParamDigits, ""},
    {WC_STATIC, -1, 14, 68, 40, 8, SS_LEFT, "周期四"},
    {WC_EDIT, IDC_TABLE_PARAM_FIRST + 3, 60, 66, 40, 12, kParamDigits, ""},
    {WC_STATIC, -1, 14, 84, 40, 8, SS_LEFT, "周期五"},
    {WC_EDIT, IDC_TABLE_PARAM_FIRST + 4, 60, 82, 40, 12, kParamDigits, ""},
    {WC_BUTTON, IDOK, 120, 24, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 120, 44, 50, 14, WS_TABSTOP, "取消"},
};

const DialogTemplate kParamTemplates[] = {
    {IDD_TABLE_PARAM_SETTING, kParamModal, 0, 0, 188, 106, "设定强度参数", kParamItems,
     (int)(sizeof kParamItems / sizeof kParamItems[0]), "宋体", 9},
};

void RegisterParamTemplate() {
  // The static makes the registration run once, at the first dialog.
  static const bool registered = (platform::RegisterDialogTemplates(kParamTemplates), true);
  (void)registered;
}

}  // namespace

// The comma operator registers the template before the base constructor receives its id.
CTableParamSetting::CTableParamSetting(CWnd* parent)
    : CTevBaseDialog((RegisterParamTemplate(), IDD_TABLE_PARAM_SETTING), parent) {}

BOOL CTableParamSetting::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // Missing periods leave their edits blank; negative ones show as 0.
  for (int i = 0; i < kMaxPeriods; ++i)
    if (i < (int)m_periods.size()) SetDlgItemInt(IDC_TABLE_PARAM_FIRST + i, (UINT)std::max(0, m_periods[(size_t)i]), FALSE);
  return TRUE;
}

// Any bad edit returns early with the dialog open and m_periods untouched. An accepted list has
// five entries, blanks as 0.
void CTableParamSetting::OnOK() {
  std::vector<int> periods;
  for (int i = 0; i < kMaxPeriods; ++i) {
    CString text;
    GetDlgItemText(IDC_TABLE_PARAM_FIRST + i, text);
    text.Trim();
    // Inner blanks fail too: "12 3" spans only "12". Four digits at most keep atoi within range.
    if (text.SpanIncluding("0123456789") != text || text.GetLength() > 4) {
      TevMessageBox(m_hWnd, "请输入数字！", "错误", MB_OK | MB_ICONERROR);
      return;
    }
    const int days = text.IsEmpty() ? 0 : atoi(text);
    if (days > kMaxDays) {
      TevMessageBox(m_hWnd, "周期不能超过999日！", "错误", MB_OK | MB_ICONERROR);
      return;
    }
    periods.push_back(days);
  }
  m_periods = periods;
  EndDialog(IDOK);
}

BOOL ChoosePeriods(CWnd* parent, std::vector<int>& periods) {
  CTableParamSetting dialog(parent);
  dialog.m_periods = periods;
  if (dialog.DoModal() != IDOK) return FALSE;
  periods = dialog.m_periods;
  return TRUE;
}
