/*
 * Asks for the lower and upper bound of the large-order class and accepts them only as a valid
 * pair. RunMassSettingDialog lends the dialog a local copy of the pair, OnOK fills it after the
 * text and range checks, and the caller's values change only after IDOK.
 */
#include "tools/MassSettingDlg.h"

#include <cstdlib>

#include "uikit/TevMessageBox.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr DWORD kMassModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER;
constexpr DWORD kDigits = ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP;

const DialogItem kMassItems[] = {
    {WC_BUTTON, -1, 6, 4, 236, 36, BS_GROUPBOX, "大单级别(单位:百手)"},
    {WC_STATIC, -1, 12, 20, 34, 8, SS_LEFT, "大于等于"},
    {WC_EDIT, IDC_MASS_LOWER, 48, 18, 40, 12, kDigits, ""},
    {WC_STATIC, -1, 92, 20, 44, 8, SS_LEFT, "百手且小于"},
    {WC_EDIT, IDC_MASS_UPPER, 138, 18, 40, 12, kDigits, ""},
    {WC_STATIC, -1, 182, 20, 56, 8, SS_LEFT, "百手的所有大单"},
    {WC_BUTTON, IDOK, 70, 48, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 128, 48, 50, 14, WS_TABSTOP, "取消"},
};

const DialogTemplate kMassTemplates[] = {
    {IDD_MASS_SETTING, kMassModal, 0, 0, 248, 68, "大单级别设置", kMassItems,
     (int)(sizeof kMassItems / sizeof kMassItems[0]), "宋体", 9},
};

void RegisterMassTemplate() {
  static const bool registered = (platform::RegisterDialogTemplates(kMassTemplates), true);
  (void)registered;
}

}  // namespace

LPCSTR CheckMassClasses(int lower, int upper) {
  // The order is tested first, so 9 and 5 get the order message and 2 and 8 the range message.
  // Once lower is below upper, one test at each end is enough to hold both within 4 to 30000.
  if (lower >= upper) return "您设置的区间不是有效区间，右区间必须大于左区间！";
  if (lower < 4 || upper > 30000) return "您设置的区间不是有效区间，有效区间为：〔4 - 30000 百手〕";
  return nullptr;
}

CDlgMassSetting::CDlgMassSetting(CWnd* parent) : CTevBaseDialog((RegisterMassTemplate(), IDD_MASS_SETTING), parent) {}

BOOL CDlgMassSetting::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  SetDlgItemInt(IDC_MASS_LOWER, (UINT)m_lower, FALSE);
  SetDlgItemInt(IDC_MASS_UPPER, (UINT)m_upper, FALSE);
  return TRUE;
}

void CDlgMassSetting::OnOK() {
  CString lowerText, upperText;
  GetDlgItemText(IDC_MASS_LOWER, lowerText);
  GetDlgItemText(IDC_MASS_UPPER, upperText);
  // Digits only, and no more of them than a bound can have.
  lowerText.Trim(), upperText.Trim();
  // ES_NUMBER stops typed letters but not pasted text, so the digits are tested again.
  // SpanIncluding returns the leading run of digits, which equals the text only when nothing else
  // is in it. Six digits give at most 999999, which atoi can hold and the range check then
  // refuses.
  if (lowerText.IsEmpty() || upperText.IsEmpty() || lowerText.SpanIncluding("0123456789") != lowerText ||
      upperText.SpanIncluding("0123456789") != upperText || lowerText.GetLength() > 6 || upperText.GetLength() > 6) {
    TevMessageBox(m_hWnd, "请输入数字！", "错误", MB_OK | MB_ICONERROR);
    return;
  }
  m_lower = atoi(lowerText);
  m_upper = atoi(upperText);
  if (LPCSTR refusal = CheckMassClasses(m_lower, m_upper)) {
    TevMessageBox(m_hWnd, refusal, "错误", MB_OK | MB_ICONERROR);
    return;
  }
  if (m_pPair) {
    m_pPair[0] = (SHORT)m_lower;
    m_pPair[1] = (SHORT)m_upper;
  }
  EndDialog(IDOK);
}

int RunMassSettingDialog(CWnd* parent, SHORT* lower, SHORT* upper) {
  // Both pointers are needed; with either one null the dialog is not shown and the result reads as
  // a cancel.
  if (!lower || !upper) return IDCANCEL;
  SHORT pair[2] = {*lower, *upper};
  CDlgMassSetting dialog(parent);
  dialog.m_pPair = pair;
  dialog.m_lower = *lower;
  dialog.m_upper = *upper;
  if (dialog.DoModal() != IDOK) return IDCANCEL;
  *lower = pair[0];
  *upper = pair[1];
  return IDOK;
}
