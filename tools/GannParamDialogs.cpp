/*
 * Runs two modal dialogs that edit the parameters of a Gann square and a Gann hexagon in a record
 * supplied by the caller. OnInitDialog fills the lists and shows the record; OnOK checks the typed
 * numbers with ReadGannNumber and writes them straight into the record. A refused field brings a
 * message and keeps the dialog open. The two Run functions wrap this and report whether the user
 * confirmed.
 */
#include "tools/GannParamDialogs.h"

#include <cstdlib>

#include "mfc/DataExchange.h"
#include "uikit/TevMessageBox.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | kTab;
// An editable list, so a number outside the presets can be typed. kDropList allows only its
// entries and is not sorted, so its indexes follow the order of insertion, which the index tests
// in OnInitDialog and OnOK depend on.
constexpr DWORD kDropDown = CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT | WS_VSCROLL | kTab;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | kTab;

const DialogItem kSquareItems[] = {
    {WC_STATIC, -1, 10, 12, 40, 8, SS_LEFT, "起始价:"},
    {WC_EDIT, IDC_GANN_START_PRICE, 56, 10, 70, 12, kEdit, ""},
    {WC_STATIC, -1, 10, 30, 40, 8, SS_LEFT, "步长:"},
    {WC_COMBOBOX, IDC_GANN_STEP, 56, 28, 70, 100, kDropDown, nullptr},
    {WC_STATIC, -1, 10, 48, 40, 8, SS_LEFT, "格数:"},
    {WC_COMBOBOX, IDC_GANN_GRID, 56, 46, 70, 120, kDropList, nullptr},
    {WC_STATIC, -1, 10, 66, 40, 8, SS_LEFT, "算法:"},
    {WC_COMBOBOX, IDC_GANN_ALGORITHM, 56, 64, 70, 60, kDropList, nullptr},
    {WC_STATIC, -1, 10, 84, 40, 8, SS_LEFT, "排列方式:"},
    {WC_COMBOBOX, IDC_GANN_LAYOUT, 56, 82, 70, 60, kDropList, nullptr},
    {WC_BUTTON, IDC_GANN_SHOW_NUMBERS, 56, 100, 70, 10, BS_AUTOCHECKBOX | kTab, "显示编号"},
    {WC_BUTTON, IDOK, 18, 118, 50, 14, BS_DEFPUSHBUTTON | kTab, "确定"},
    {WC_BUTTON, IDCANCEL, 76, 118, 50, 14, kTab, "取消"},
};

const DialogItem kHexagonItems[] = {
    {WC_STATIC, -1, 10, 12, 40, 8, SS_LEFT, "日期:"},
    {DATETIMEPICK_CLASS, IDC_GANN_DATE, 56, 10, 90, 12, DTS_LONGDATEFORMAT | kTab, ""},
    {WC_STATIC, -1, 10, 30, 40, 8, SS_LEFT, "起始价位:"},
    {WC_EDIT, IDC_GANN_START_PRICE, 56, 28, 90, 12, kEdit, ""},
    {WC_STATIC, -1, 10, 48, 40, 8, SS_LEFT, "变换系数:"},
    {WC_COMBOBOX, IDC_GANN_STEP, 56, 46, 90, 100, kDropDown, nullptr},
    {WC_BUTTON, IDOK, 30, 68, 50, 14, BS_DEFPUSHBUTTON | kTab, "确定"},
    {WC_BUTTON, IDCANCEL, 88, 68, 50, 14, kTab, "取消"},
};

const DialogTemplate kTemplates[] = {
    {IDD_GANN_SQUARE_PARAM, kModal, 0, 0, 144, 140, "江恩正方参数设置", kSquareItems,
     (int)(sizeof kSquareItems / sizeof kSquareItems[0]), "宋体", 9},
    {IDD_GANN_HEXAGON_PARAM, kModal, 0, 0, 160, 90, "江恩六角参数设置", kHexagonItems,
     (int)(sizeof kHexagonItems / sizeof kHexagonItems[0]), "宋体", 9},
};

const char* const kSteps[] = {"0.001", "0.01", "0.1", "1", "10", "100", "1000"};
// The star is part of the entry text: OnInitDialog must spell it the same way to find the entry,
// and OnOK strips it.
const char* const kGrids[] = {"7 *", "9", "11", "13", "15", "17", "19", "21", "23", "25 *"};

// Registers both templates at the first call only. The constructors call it through a comma
// expression, so it runs before the base class gets the dialog id.
void RegisterTemplates() {
  static const bool registered = (platform::RegisterDialogTemplates(kTemplates), true);
  (void)registered;
}

// The count must not exceed the array's length; the callers pass it as a literal.
void Fill(CComboBox& box, const char* const* items, int count) {
  for (int i = 0; i < count; ++i) box.AddString(items[i]);
}

// Three decimals are enough to show the smallest preset, 0.001.
CString Formatted(double value) {
  CString text;
  text.Format("%.3f", value);
  return text;
}

// The message of the first field that failed; the dialog stays open.
void Refuse(CWnd* dialog, LPCSTR text) { TevMessageBox(dialog->m_hWnd, text, "提示", MB_OK | MB_ICONWARNING); }

// On refusal the message is shown and *value keeps its old content.
BOOL ReadField(CWnd* dialog, int id, BOOL fraction, LPCSTR refusal, double* value) {
  CString text;
  dialog->GetDlgItemText(id, text);
  if (ReadGannNumber(text, fraction, value)) return TRUE;
  Refuse(dialog, refusal);
  return FALSE;
}

}  // namespace

// Checks characters, not the form of the number: "1e5" is refused for its letter, and a point is
// refused unless fraction is set. Empty text passes and gives 0. On refusal *value is not touched.
BOOL ReadGannNumber(CString text, BOOL fraction, double* value) {
  text.Trim();
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || (fraction && c == '.'))) return FALSE;
  }
  *value = fraction ? atof(text) : (double)atol(text);
  return TRUE;
}

// ---- the square

CDlgGannSquareParam::CDlgGannSquareParam(CWnd* parent, GannSquareParam* record)
    : CTevBaseDialog((RegisterTemplates(), IDD_GANN_SQUARE_PARAM), parent), m_pRecord(record) {}

void CDlgGannSquareParam::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GANN_STEP, m_step);
  DDX_Control(pDX, IDC_GANN_GRID, m_grid);
  DDX_Control(pDX, IDC_GANN_ALGORITHM, m_algorithm);
  DDX_Control(pDX, IDC_GANN_LAYOUT, m_layout);
}

BOOL CDlgGannSquareParam::OnInitDialog() {
  // The base call must come first: it runs DoDataExchange, which attaches the combo box members
  // used below.
  CTevBaseDialog::OnInitDialog();
  Fill(m_step, kSteps, 7);
  Fill(m_grid, kGrids, 10);
  m_algorithm.AddString("阻力位");
  m_algorithm.AddString("支撑位");
  m_layout.AddString("逆时针排列 *");
  m_layout.AddString("普通排列");
  // Without a record the lists are filled but nothing is selected, and OnOK returns without
  // closing.
  if (!m_pRecord) return TRUE;
  m_step.SetWindowText(Formatted(m_pRecord->step));
  CString grid;
  const int n = m_pRecord->gridCount;
  // 7 becomes "7 *" and 9 stays "9", matching kGrids. A count not in the list finds nothing, and
  // the resulting -1 leaves the box without a selection.
  grid.Format(n == 7 || n == 25 ? "%d *" : "%d", n);
  m_grid.SetCurSel(m_grid.FindStringExact(-1, grid));
  m_algorithm.SetCurSel(m_pRecord->descending == 0 ? 0 : 1);
  SetDlgItemText(IDC_GANN_START_PRICE, Formatted(m_pRecord->startPrice));
  m_layout.SetCurSel(m_pRecord->layout == 0 ? 0 : 1);
  CheckDlgButton(IDC_GANN_SHOW_NUMBERS, m_pRecord->showNumbers ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CDlgGannSquareParam::OnOK() {
  // Fields are checked and stored one at a time; the first refusal returns before the base OnOK,
  // which would close the dialog.
  if (!m_pRecord || !ReadField(this, IDC_GANN_STEP, TRUE, "步长输入不合法!", &m_pRecord->step)) return;
  CString grid;
  m_grid.GetWindowText(grid);
  grid.TrimLeft();
  // The star goes before the trailing blank: "25 *" becomes "25 " and then "25". ReadGannNumber
  // would refuse the star.
  grid.TrimRight('*');
  grid.TrimRight();
  double count = 0;
  if (!ReadGannNumber(grid, FALSE, &count)) return Refuse(this, "格数输入不合法!");
  m_pRecord->gridCount = (int)count;
  // Index 1 is the second entry added in OnInitDialog; no selection counts as 0.
  m_pRecord->descending = m_algorithm.GetCurSel() == 1 ? 1 : 0;
  if (!ReadField(this, IDC_GANN_START_PRICE, TRUE, "起始价格输入不合法!", &m_pRecord->startPrice)) return;
  m_pRecord->layout = m_layout.GetCurSel() == 1 ? 1 : 0;
  m_pRecord->showNumbers = IsDlgButtonChecked(IDC_GANN_SHOW_NUMBERS) == BST_CHECKED ? 1 : 0;
  CTevBaseDialog::OnOK();
}

// ---- the hexagon

CDlgGannHexagon::CDlgGannHexagon(CWnd* parent, GannHexagonParam* record)
    : CTevBaseDialog((RegisterTemplates(), IDD_GANN_HEXAGON_PARAM), parent), m_pRecord(record) {}

void CDlgGannHexagon::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  // The coefficient uses the id that the square's template gives its step; each dialog has its own
  // template, so they do not clash.
  DDX_Control(pDX, IDC_GANN_STEP, m_coefficient);
  DDX_Control(pDX, IDC_GANN_DATE, m_date);
}

BOOL CDlgGannHexagon::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  Fill(m_coefficient, kSteps, 7);
  if (!m_pRecord) return TRUE;
  const int d = m_pRecord->date;
  SYSTEMTIME t{};
  // Splits a YYYYMMDD number: 20240315 gives 2024, 3 and 15.
  t.wYear = (WORD)(d / 10000), t.wMonth = (WORD)(d / 100 % 100), t.wDay = (WORD)(d % 100);
  // A date that is no calendar date leaves the picker on its own.
  if (t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= 31 && t.wYear >= 1601) m_date.SetTime(&t);
  SetDlgItemText(IDC_GANN_START_PRICE, Formatted(m_pRecord->startPrice));
  m_coefficient.SetWindowText(Formatted(m_pRecord->coefficient));
  return TRUE;
}

void CDlgGannHexagon::OnOK() {
  if (!m_pRecord || !ReadField(this, IDC_GANN_START_PRICE, TRUE, "起始价格输入不合法!", &m_pRecord->startPrice) ||
      !ReadField(this, IDC_GANN_STEP, TRUE, "变换系数输入不合法!", &m_pRecord->coefficient))
    return;
  SYSTEMTIME t{};
  // Packs the date back as YYYYMMDD; if the picker gives no valid date, the record keeps its old
  // one.
  if (m_date.GetTime(&t) == GDT_VALID) m_pRecord->date = t.wYear * 10000 + t.wMonth * 100 + t.wDay;
  CTevBaseDialog::OnOK();
}

// Edits *record in place and returns 1 only for OK; any other DoModal result gives 0. A null
// parent is allowed.
int RunGannSquareDialog(HWND parent, GannSquareParam* record) {
  CDlgGannSquareParam dialog(parent ? CWnd::FromHandle(parent) : nullptr, record);
  return dialog.DoModal() == IDOK ? 1 : 0;
}

int RunGannHexagonDialog(HWND parent, GannHexagonParam* record) {
  CDlgGannHexagon dialog(parent ? CWnd::FromHandle(parent) : nullptr, record);
  return dialog.DoModal() == IDOK ? 1 : 0;
}
