/*
 * Lets the user type one price bar for a stock and passes it to the download dialog. The stock
 * comes from the keyboard wizard: a key typed in the code box opens it, its answer arrives as a
 * registered message, and SetStock keeps the record that is later sent. On sending, the seven edit
 * texts go through ParseEditedBar, which checks and scales them into a KLineRecord, and
 * ModifyServerData gets the result. The order of kPanHouFields ties the texts, the parsed values
 * and the control to focus together.
 */
#include "settings/UpdatePanHouData.h"

#include <cmath>
#include <cstdlib>

#include "chartbase/MainDataObject.h"
#include "download/DataDownload.h"
#include "globals/Messages.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "pageframe/FrameKeys.h"
#include "win32/Dialogs.h"

BEGIN_MESSAGE_MAP(CUpdatePanHouData, CTevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnWizardStock)
END_MESSAGE_MAP()

namespace panhou_detail {

constexpr DWORD kPanHouEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// The labels share id -1 because no code looks them up. Only the date has ES_NUMBER; prices need a
// decimal point, which that style would block.
const platform::DialogItem kPanHouItems[] = {
    {WC_STATIC, -1, 8, 10, 40, 9, SS_LEFT, "代码:"},
    {WC_EDIT, IDC_PANHOU_CODE, 50, 8, 150, 13, kPanHouEdit, ""},
    {WC_STATIC, -1, 8, 28, 40, 9, SS_LEFT, "日期:"},
    {WC_EDIT, IDC_PANHOU_DATE, 50, 26, 60, 13, kPanHouEdit | ES_NUMBER, ""},
    {WC_STATIC, -1, 114, 28, 140, 9, SS_LEFT, "格式：yyyymmdd,如：20060412"},
    {WC_STATIC, -1, 8, 46, 40, 9, SS_LEFT, "开盘:"},
    {WC_EDIT, IDC_PANHOU_OPEN, 50, 44, 60, 13, kPanHouEdit, ""},
    {WC_STATIC, -1, 118, 46, 30, 9, SS_LEFT, "最高:"},
    {WC_EDIT, IDC_PANHOU_HIGH, 150, 44, 60, 13, kPanHouEdit, ""},
    {WC_STATIC, -1, 8, 64, 40, 9, SS_LEFT, "最低:"},
    {WC_EDIT, IDC_PANHOU_LOW, 50, 62, 60, 13, kPanHouEdit, ""},
    {WC_STATIC, -1, 118, 64, 30, 9, SS_LEFT, "收盘:"},
    {WC_EDIT, IDC_PANHOU_CLOSE, 150, 62, 60, 13, kPanHouEdit, ""},
    {WC_STATIC, -1, 8, 82, 40, 9, SS_LEFT, "成交量:"},
    {WC_EDIT, IDC_PANHOU_VOLUME, 50, 80, 60, 13, kPanHouEdit, ""},
    {WC_STATIC, -1, 118, 82, 30, 9, SS_LEFT, "成交额:"},
    {WC_EDIT, IDC_PANHOU_AMOUNT, 150, 80, 60, 13, kPanHouEdit, ""},
    {WC_BUTTON, IDC_PANHOU_SEND, 8, 102, 66, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "修改到服务器"},
    {WC_BUTTON, IDC_PANHOU_CLEAR, 80, 102, 60, 14, WS_TABSTOP, "清空数据"},
    {WC_BUTTON, IDCANCEL, 196, 102, 50, 14, WS_TABSTOP, "退出"},
};

// Runs while the constructor's base-class argument is evaluated, so the template is registered
// before CTevBaseDialog gets its id. Later dialogs find it and skip the registration.
UINT RegisterPanHouTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_UPDATE_PANHOU))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_UPDATE_PANHOU, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 262, 124,
         "修改服务器数据", kPanHouItems, (int)std::size(kPanHouItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_UPDATE_PANHOU;
}

// Index 0 is the date, 1 to 4 are open, high, low and close, 5 the volume and 6 the amount.
// ParseEditedBar relies on these positions, so reorder both together.
const UINT kPanHouFields[7] = {IDC_PANHOU_DATE, IDC_PANHOU_OPEN,   IDC_PANHOU_HIGH,  IDC_PANHOU_LOW,
                               IDC_PANHOU_CLOSE, IDC_PANHOU_VOLUME, IDC_PANHOU_AMOUNT};

// A whole text that is a number, and its value.
bool PanHouNumber(const CString& text, double& value) {
  CString trimmed = text;
  trimmed.Trim();
  // Blank counts as zero, so prices, volume and amount may be left empty; a blank date is refused
  // later because 0 is no calendar day.
  if (trimmed.IsEmpty()) return value = 0, true;
  char* end = nullptr;
  value = strtod(trimmed, &end);
  // strtod must stop at the final zero: "12a" stops at the a and is refused. It also accepts "inf"
  // and "nan", which isfinite rejects.
  return end && *end == 0 && std::isfinite(value) && value >= 0;
}

// Splits yyyymmdd by division: 20240229 gives 2024, 2 and 29, allowed because a leap February has
// 28 + 1 days.
bool IsCalendarDay(int date) {
  const int year = date / 10000, month = date / 100 % 100, day = date % 100;
  if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace panhou_detail
using namespace panhou_detail;

// On FALSE the bar may be partly filled, so use it only after TRUE.
BOOL ParseEditedBar(const CString texts[7], int priceUnit, KLineRecord& bar, UINT* badControl) {
  bar = KLineRecord{};
  double values[7] = {};
  for (int i = 0; i < 7; ++i)
    if (!PanHouNumber(texts[i], values[i]) || values[i] > 4.0e12) {
      if (badControl) *badControl = kPanHouFields[i];
      return FALSE;
    }
  const int date = (int)values[0];
  // The comparison catches a fraction lost in the cast: 20060412.5 becomes 20060412 and no longer
  // matches.
  if ((double)date != values[0] || !IsCalendarDay(date)) {
    if (badControl) *badControl = IDC_PANHOU_DATE;
    return FALSE;
  }
  // A unit of zero or less falls back to 1000, so 12.34 is stored as 12340.
  const double unit = priceUnit > 0 ? priceUnit : 1000;
  int* prices[4] = {&bar.nOpen, &bar.nHigh, &bar.nLow, &bar.nClose};
  for (int i = 0; i < 4; ++i) {
    // Rounded: 12.34 times 1000 is 12339.999... in binary.
    const double scaled = std::llround(values[1 + i] * unit);
    if (scaled > 2147483647.0) {
      if (badControl) *badControl = kPanHouFields[1 + i];
      return FALSE;
    }
    *prices[i] = (int)scaled;
  }
  // The volume must fit a DWORD. The amount is stored in thousands, so 1234567 becomes 1235 after
  // rounding. If both are too large, the volume is reported.
  if (values[5] > 4294967295.0 || values[6] * 0.001 > 2147483647.0) {
    if (badControl) *badControl = values[5] > 4294967295.0 ? IDC_PANHOU_VOLUME : IDC_PANHOU_AMOUNT;
    return FALSE;
  }
  bar.nTime = date;
  bar.nVolume = (DWORD)values[5];
  bar.nAmount = (int)std::llround(values[6] * 0.001);
  return TRUE;
}

CUpdatePanHouData::CUpdatePanHouData(CDataDownload* download, int kind, CWnd* parent)
    : CTevBaseDialog(RegisterPanHouTemplate(), parent ? parent : download), m_pDownload(download), m_nKind(kind) {}

BOOL CUpdatePanHouData::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // Passes the member to SetStock, which then skips the copy and only writes the code box.
  if (m_stock.m_code.wMarketType) SetStock(&m_stock);
  return TRUE;
}

void CUpdatePanHouData::SetStock(const CStockInfo* stock) {
  if (!stock) return;
  if (stock != &m_stock) m_stock.CopyFrom(stock);
  CString text = GetCodeText(&m_stock.m_code).Trim();
  text += "-" + m_stock.GetName();
  SetDlgItemText(IDC_PANHOU_CODE, text);
}

BOOL CUpdatePanHouData::PreTranslateMessage(MSG* pMsg) {
  // A printable key in the code edit goes to the keyboard wizard, which answers with the stock.
  CWnd* code = GetDlgItem(IDC_PANHOU_CODE);
  // Space, control characters such as backspace, and anything from 0x7F up stay with the edit.
  // TRUE swallows the key once the wizard has taken it.
  if (pMsg->message == WM_CHAR && code && pMsg->hwnd == code->m_hWnd && pMsg->wParam > ' ' && pMsg->wParam < 0x7F &&
      OpenKeyboardWizardOnKey(this, pMsg))
    return TRUE;
  return CTevBaseDialog::PreTranslateMessage(pMsg);
}

LRESULT CUpdatePanHouData::OnWizardStock(WPARAM, LPARAM lParam) {
  const auto* scope = reinterpret_cast<const StockScope*>(lParam);
  if (!scope) return 0;
  CodeInfo code = scope->code;
  // A code that finds no stock leaves the previous choice and its text in place.
  if (const CStockInfo* stock = FindStockByCode(&code, FALSE)) SetStock(stock);
  return 0;
}

void CUpdatePanHouData::OnClear() {
  SetDlgItemText(IDC_PANHOU_CODE, "");
  for (UINT id : kPanHouFields) SetDlgItemText(id, "");
  // The stock is reset with the texts so that the two stay in step.
  m_stock = CStockInfo();
}

BOOL CUpdatePanHouData::OnSend() {
  CString code;
  GetDlgItemText(IDC_PANHOU_CODE, code);
  CWnd* codeEdit = GetDlgItem(IDC_PANHOU_CODE);
  // The bar is sent for m_stock; the code box text is only tested for being empty.
  if (code.IsEmpty() || !m_stock.m_code.wMarketType) {
    if (codeEdit) codeEdit->SetFocus();
    return FALSE;
  }
  CString texts[7];
  for (int i = 0; i < 7; ++i) GetDlgItemText(kPanHouFields[i], texts[i]);
  KLineRecord bar;
  UINT bad = 0;
  if (!ParseEditedBar(texts, GetPriceUnitOfCode(&m_stock.m_code), bar, &bad)) {
    if (CWnd* edit = GetDlgItem(bad)) {
      edit->SetFocus();
      // Selects the whole refused text, so typing replaces it.
      edit->SendMessage(EM_SETSEL, 0, -1);
    }
    return FALSE;
  }
  // One bar is handed over, and only a return of exactly 1 counts as sent.
  return m_pDownload && m_pDownload->ModifyServerData(m_nKind, m_stock.m_code, &bar, 1) == 1;
}

BOOL CUpdatePanHouData::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A nonzero lParam means a control sent the command; menu commands also carry 0 in the high
  // word, which equals BN_CLICKED.
  if (lParam != 0 && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDC_PANHOU_SEND) return OnSend(), TRUE;
    if (LOWORD(wParam) == IDC_PANHOU_CLEAR) return OnClear(), TRUE;
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}
