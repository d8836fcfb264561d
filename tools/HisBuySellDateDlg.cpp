/*
 * Lets the user pick a day in a small modal dialog and hands it back as a YYYYMMDD number. The
 * number travels through m_date: the caller sets it before DoModal, OnInitDialog splits it to
 * preset the picker, and OnOK packs the picked day into it again.
 */
#include "tools/HisBuySellDateDlg.h"

#include "mfc/DataExchange.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

const DialogItem kDateItems[] = {
    {WC_STATIC, -1, 10, 12, 30, 8, SS_LEFT, "日期:"},
    {DATETIMEPICK_CLASS, IDC_HIS_BUY_SELL_DATE, 42, 10, 90, 12, DTS_LONGDATEFORMAT | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 22, 32, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 80, 32, 50, 14, WS_TABSTOP, "取消"},
};

const DialogTemplate kDateTemplates[] = {
    {IDD_HIS_BUY_SELL_DATE, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 144, 54,
     "选择日期", kDateItems, (int)(sizeof kDateItems / sizeof kDateItems[0]), "宋体", 9},
};

void RegisterDateTemplate() {
  static const bool registered = (platform::RegisterDialogTemplates(kDateTemplates), true);
  (void)registered;
}

}  // namespace

CDlgHisBuySellSetDate::CDlgHisBuySellSetDate(CWnd* parent)
    : CTevBaseDialog((RegisterDateTemplate(), IDD_HIS_BUY_SELL_DATE), parent) {}

void CDlgHisBuySellSetDate::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_HIS_BUY_SELL_DATE, m_picker);
}

BOOL CDlgHisBuySellSetDate::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // From 1978 on; the times are 64-bit, so the end is not held at 2038.
  const CTime first(1978, 1, 1, 0, 0, 0), last(2100, 1, 1, 0, 0, 0);
  m_picker.SetRange(&first, &last);
  m_picker.SetFormat("yyyy-MM-dd dddd");
  SYSTEMTIME t{};
  // 20240315 splits into 2024, 202403 % 100 = 3 and 15. A number that fails the test below, such
  // as 0, leaves the picker at its own starting day.
  t.wYear = (WORD)(m_date / 10000), t.wMonth = (WORD)(m_date / 100 % 100), t.wDay = (WORD)(m_date % 100);
  if (t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= 31 && t.wYear >= 1601) m_picker.SetTime(&t);
  return TRUE;
}

void CDlgHisBuySellSetDate::OnOK() {
  SYSTEMTIME t{};
  // Without a valid date from the picker, m_date keeps the value it came with; 2024, 3 and 15 pack
  // back to 20240315.
  if (m_picker.GetTime(&t) == GDT_VALID) m_date = t.wYear * 10000 + t.wMonth * 100 + t.wDay;
  CTevBaseDialog::OnOK();
}

BOOL RunHisBuySellDateDialog(CWnd* parent, int& date) {
  CDlgHisBuySellSetDate dialog(parent);
  dialog.m_date = date;
  if (dialog.DoModal() != IDOK) return FALSE;
  date = dialog.m_date;
  return TRUE;
}
