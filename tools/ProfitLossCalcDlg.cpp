/*
 * Calculates the profit of share trades typed in by the user. Each stock has one record that keeps
 * its bought, sold and withdrawn lots; totals and average prices are derived from these.
 * ApplyTrade is the way in for booking, withdrawing and recalculating: it changes a copy, puts it
 * back, asks for a quote and updates the funds. The quote arrives later as a message in
 * OnQuoteAnswer, which sets the floating profit. List row i shows m_records[i], and combo entry i
 * belongs to m_comboStocks[i] and m_comboCodes[i], so these must change together. Records can be
 * saved to a file and loaded again.
 */
#include "tools/ProfitLossCalcDlg.h"

#include <algorithm>
#include <cstring>

#include "chartbase/MainDataObject.h"
#include "chartbase/QvBase.h"
#include "companions/RecvSend/CommNotice.h"
#include "globals/Messages.h"
#include "market/MarketTable.h"
#include "market/PageFrameState.h"
#include "market/Packets.h"
#include "market/StockFind.h"
#include "mfc/DataExchange.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/QvChildFrame.h"
#include "uikit/TevFileDialogBase.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr const char* kSectionPL = "浮动盈亏计算器";
constexpr const char* kFilterPL = "计算历史文件 (*.ykh)|*.ykh||";
constexpr BYTE kQuoteIndexPL = 0x67;  // the calculator's own index byte of its quote requests
// A record on disk is at least its code, three empty strings, the figures and four lot counts.
constexpr ULONGLONG kMinRecordBytesPL = 8 + 3 + 4 * 4 + 2 * 4 + 4 * 4;

constexpr DWORD kButtonPL = WS_TABSTOP;
const DialogItem kItemsPL[] = {
    {WC_BUTTON, IDC_PL_LOAD, 7, 7, 46, 14, kButtonPL, "&L 调入"},
    {WC_BUTTON, IDC_PL_SAVE, 57, 7, 46, 14, kButtonPL, "&S 保存"},
    {WC_BUTTON, IDC_PL_SAVE_AS, 107, 7, 46, 14, kButtonPL, "另存为"},
    {WC_STATIC, -1, 170, 10, 90, 8, 0, "可用鼠标精灵操作"},
    {WC_STATIC, -1, 7, 30, 30, 8, 0, "资金:"},
    {WC_EDIT, IDC_PL_FUNDS, 38, 28, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_PL_ADD_FUNDS, 102, 27, 40, 14, kButtonPL, "追加>>"},
    {WC_STATIC, -1, 150, 30, 30, 8, 0, "总资金:"},
    {WC_STATIC, IDC_PL_TOTAL, 182, 30, 70, 8, 0, "0"},
    {WC_STATIC, -1, 256, 30, 22, 8, 0, "剩余:"},
    {WC_STATIC, IDC_PL_REMAINING, 280, 30, 70, 8, 0, "0"},
    {WC_STATIC, -1, 7, 50, 30, 8, 0, "股票:"},
    {WC_COMBOBOX, IDC_PL_STOCK, 38, 48, 104, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_BUTTON, IDC_PL_CHOOSE, 146, 47, 44, 14, kButtonPL, "&F 选择>>"},
    {WC_BUTTON, IDC_PL_TAX, 200, 47, 30, 14, kButtonPL, "税率:"},
    {WC_STATIC, IDC_PL_TAX_TEXT, 234, 50, 60, 8, 0, ""},
    {WC_STATIC, -1, 7, 70, 30, 8, 0, "价格:"},
    {WC_EDIT, IDC_PL_PRICE, 38, 68, 50, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 94, 70, 22, 8, 0, "元"},
    {WC_STATIC, -1, 110, 70, 22, 8, 0, "数量:"},
    {WC_EDIT, IDC_PL_QUANTITY, 134, 68, 50, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_PL_BUY, 192, 69, 24, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "买"},
    {WC_BUTTON, IDC_PL_SELL, 218, 69, 24, 10, BS_AUTORADIOBUTTON, "卖"},
    {WC_BUTTON, IDC_PL_BOOK, 248, 67, 44, 14, kButtonPL | WS_GROUP, "&A 加入"},
    {WC_BUTTON, IDC_PL_WITHDRAW, 296, 67, 44, 14, kButtonPL, "&K 减出"},
    {WC_LISTVIEW, IDC_PL_LIST, 7, 88, 356, 130, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_PL_CALCULATE, 7, 224, 46, 14, kButtonPL, "&C 计算>>"},
    {WC_STATIC, -1, 60, 227, 60, 8, 0, "盈亏/浮动盈亏"},
    {WC_STATIC, IDC_PL_RESULT, 122, 227, 120, 8, 0, ""},
    {WC_BUTTON, IDC_PL_CLEAR, 260, 224, 46, 14, kButtonPL, "&D 清除"},
    {WC_BUTTON, IDC_PL_EXIT, 317, 224, 46, 14, kButtonPL, "退出"},
};

const DialogItem kItemsTax[] = {
    {WC_STATIC, -1, 10, 12, 30, 8, 0, "千分之"},
    {WC_EDIT, IDC_TAX_RATE, 42, 10, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 18, 32, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 64, 32, 40, 14, WS_TABSTOP, "取消"},
};

const DialogTemplate kTemplatesPL[] = {
    {IDD_PROFIT_LOSS, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT | DS_CENTER, 0, 0,
     370, 244, "浮动盈亏计算器", kItemsPL, (int)(sizeof kItemsPL / sizeof kItemsPL[0]), "宋体", 9},
    {IDD_TAX_RATE, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 122, 54,
     "税率(买入卖出税率和)修改", kItemsTax, (int)(sizeof kItemsTax / sizeof kItemsTax[0]), "宋体", 9},
};

void RegisterTemplatePL() {
  static const bool registered = (platform::RegisterDialogTemplates(kTemplatesPL), true);
  (void)registered;
}

// Σ quantity and Σ quantity x price of the lots, in double.
void SumLots(const TradeLots& lots, double& quantity, double& amount) {
  // The sums are added to what the arguments already hold, so the caller must start them at zero.
  for (INT_PTR i = 0; i < lots.GetSize(); ++i) {
    quantity += lots[i].quantity;
    amount += (double)lots[i].quantity * lots[i].price;
  }
}

// Gives the net quantity and average price of one side. Lots of 100 at 10 and 100 at 12, less 50
// withdrawn at 12, leave 150 shares and (2200 - 600) / 150 = 10.67. A withdrawal counts at its own
// price, so it can shift the average. With no shares left the price is 0, which also avoids
// dividing by zero, and the quantity is clamped to the int range.
void Recount(const TradeLots& added, const TradeLots& withdrawn, float& price, int& quantity) {
  double q = 0, s = 0, wq = 0, ws = 0;
  SumLots(added, q, s);
  SumLots(withdrawn, wq, ws);
  const double n = q - wq;
  quantity = (int)std::max<double>(INT32_MIN, std::min<double>(INT32_MAX, n));
  price = n > 0 ? (float)((s - ws) / n) : 0.0f;
}

// The count goes first, then quantity before price for each lot; ReadLots relies on exactly this
// order.
void WriteLots(CArchive& ar, const TradeLots& lots) {
  ar << (int)lots.GetSize();
  for (INT_PTR i = 0; i < lots.GetSize(); ++i) ar << lots[i].quantity << lots[i].price;
}

void ReadLots(CArchive& ar, TradeLots& lots) {
  int count = 0;
  ar >> count;
  // The count comes from the file: never more lots than bytes left for them.
  const CFile* file = ar.GetFile();
  const ULONGLONG left = file ? file->GetLength() : 0;
  // The limit is the length of the whole file at 8 bytes a lot: a file of 400 bytes refuses a
  // count above 50 before memory is taken for it. Negative counts are caught first, as the cast
  // would make them huge. An archive without a file passes only a count of 0.
  if (count < 0 || (ULONGLONG)count * 8 > left) AfxThrowArchiveException(CArchiveException::badIndex);
  lots.SetSize(count);
  for (int i = 0; i < count; ++i) ar >> lots[i].quantity >> lots[i].price;
}

CString Format2(float value) {
  CString text;
  text.Format("%.2f", value);
  return text;
}

bool SameCode(const CodeInfo& a, const CodeInfo& b) { return CompareCodeRecords(&a, &b) == 0; }

}  // namespace

// ---- the record

CProfitLossRecord& CProfitLossRecord::operator=(const CProfitLossRecord& other) {
  // The lot arrays need Copy because CArray has no assignment of its own. A new field has to be
  // added here by hand, or it is lost whenever ApplyTrade copies a record out and back.
  if (this == &other) return *this;
  m_code = other.m_code;
  m_codeText = other.m_codeText;
  m_name = other.m_name;
  m_bought.Copy(other.m_bought);
  m_buyWithdrawn.Copy(other.m_buyWithdrawn);
  m_sold.Copy(other.m_sold);
  m_sellWithdrawn.Copy(other.m_sellWithdrawn);
  m_buyPrice = other.m_buyPrice;
  m_boughtQuantity = other.m_boughtQuantity;
  m_sellPrice = other.m_sellPrice;
  m_soldQuantity = other.m_soldQuantity;
  m_profit = other.m_profit;
  m_floatingProfit = other.m_floatingProfit;
  m_date = other.m_date;
  return *this;
}

// The order of the writes is the file format, and the reading half must mirror it. The code goes
// out as 6 raw bytes followed by its market, and the four lot arrays come last in the same order
// both ways.
void CProfitLossRecord::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.Write(m_code.szCode, 6);
    ar << m_code.wMarketType;
    ar << m_codeText << m_name << m_buyPrice << m_boughtQuantity << m_sellPrice << m_soldQuantity << m_date << m_profit
       << m_floatingProfit;
    for (const TradeLots* lots : {&m_bought, &m_buyWithdrawn, &m_sold, &m_sellWithdrawn}) WriteLots(ar, *lots);
    return;
  }
  // Read reports a short file by its count and does not throw, unlike the >> operators, so the
  // error is raised here.
  if (ar.Read(m_code.szCode, 6) != 6) AfxThrowArchiveException(CArchiveException::endOfFile);
  ar >> m_code.wMarketType;
  ar >> m_codeText >> m_name >> m_buyPrice >> m_boughtQuantity >> m_sellPrice >> m_soldQuantity >> m_date >> m_profit >>
      m_floatingProfit;
  for (TradeLots* lots : {&m_bought, &m_buyWithdrawn, &m_sold, &m_sellWithdrawn}) ReadLots(ar, *lots);
}

void CProfitLossRecord::RecountBuys() { Recount(m_bought, m_buyWithdrawn, m_buyPrice, m_boughtQuantity); }
void CProfitLossRecord::RecountSells() { Recount(m_sold, m_sellWithdrawn, m_sellPrice, m_soldQuantity); }

// The tax is charged on the sold shares twice, at the selling and at the average buying price. 100
// shares bought at 10 and sold at 12 with 10 per mille give 200 - 12 - 10 = 178. The averages must
// have been recounted before this is called.
void CProfitLossRecord::UpdateRealisedProfit(float taxPerMille) {
  const double qs = m_soldQuantity, ps = m_sellPrice, pb = m_buyPrice, t = taxPerMille * 0.001;
  m_profit = (float)(qs * (ps - pb) - qs * ps * t - qs * pb * t);
}

// Only the shares still held count, and no tax is taken off. With 300 bought at 10, 100 sold and a
// latest price of 11, the result is 1 x 200 = 200.
void CProfitLossRecord::UpdateFloatingProfit(double latest) {
  m_floatingProfit = (float)((latest - m_buyPrice) * ((double)m_boughtQuantity - m_soldQuantity));
}

// ---- the tax rate dialog

IMPLEMENT_DYNAMIC(CTaxDlg, CTevBaseDialog)

CTaxDlg::CTaxDlg(CWnd* parent) : CTevBaseDialog((RegisterTemplatePL(), IDD_TAX_RATE), parent) {}

void CTaxDlg::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_TAX_RATE, m_rate);
}

BOOL CTaxDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  UpdateData(FALSE);
  return TRUE;
}

void CTaxDlg::OnOK() {
  // A rate that is not a number keeps the dialog open with the framework's prompt.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

// ---- the calculator

BEGIN_MESSAGE_MAP(CProfitLossCalcDlg, CTevBaseDialog)
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_PL_LOAD, OnLoad)
  ON_BN_CLICKED(IDC_PL_SAVE, OnSave)
  ON_BN_CLICKED(IDC_PL_SAVE_AS, OnSaveAs)
  ON_BN_CLICKED(IDC_PL_ADD_FUNDS, OnAddFunds)
  ON_BN_CLICKED(IDC_PL_CALCULATE, OnCalculate)
  ON_BN_CLICKED(IDC_PL_BOOK, OnBook)
  ON_BN_CLICKED(IDC_PL_WITHDRAW, OnWithdraw)
  ON_BN_CLICKED(IDC_PL_CLEAR, OnClear)
  ON_BN_CLICKED(IDC_PL_EXIT, OnExit)
  ON_BN_CLICKED(IDC_PL_TAX, OnTax)
  ON_BN_CLICKED(IDC_PL_CHOOSE, OnChoose)
  ON_CBN_SELCHANGE(IDC_PL_STOCK, OnStockSelChange)
  ON_NOTIFY(NM_DBLCLK, IDC_PL_LIST, OnListDblClk)
  ON_NOTIFY(LVN_KEYDOWN, IDC_PL_LIST, OnListKeyDown)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnQuoteAnswer)
END_MESSAGE_MAP()

CProfitLossCalcDlg::CProfitLossCalcDlg(CWnd* parent) : CTevBaseDialog((RegisterTemplatePL(), IDD_PROFIT_LOSS), parent) {
  m_taxText.Format("千分之%.1f", m_taxRate);
  m_hIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_PROGRAM_ICON));
  RegisterCommDataWindow(this);
}

// Pairs with the registration in the constructor, so that no pointer to a dialog that is gone
// stays registered.
CProfitLossCalcDlg::~CProfitLossCalcDlg() { UnregisterCommDataWindow(this); }

void CProfitLossCalcDlg::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PL_STOCK, m_stocks);
  DDX_Control(pDX, IDC_PL_LIST, m_list);
  DDX_Text(pDX, IDC_PL_FUNDS, m_funds);
  DDV_MaxChars(pDX, m_funds, 9);
  // The totals are exchanged both ways although they are only static texts. Whoever changes these
  // members must call UpdateData(FALSE) before the next UpdateData(TRUE), or the old text is read
  // back over them.
  DDX_Text(pDX, IDC_PL_TOTAL, m_totalFunds);
  DDX_Text(pDX, IDC_PL_REMAINING, m_remainingFunds);
  DDX_Text(pDX, IDC_PL_TAX_TEXT, m_taxText);
  DDX_Text(pDX, IDC_PL_PRICE, m_price);
  DDX_Text(pDX, IDC_PL_QUANTITY, m_quantity);
  // m_side is the position in the radio group, 0 for buying and 1 for selling. The group runs from
  // the WS_GROUP style on the first button to the next control that has it, so the order of the
  // items in the template matters.
  DDX_Radio(pDX, IDC_PL_BUY, m_side);
  DDX_Text(pDX, IDC_PL_RESULT, m_resultText);
}

BOOL CProfitLossCalcDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (m_hIcon) {
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
  }
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  FillList();
  const CString profile = GetAppProfilePath();
  char text[64] = {};
  ::GetPrivateProfileString(kSectionPL, "税率", "", text, sizeof text, profile);
  // With no stored rate, 10 per mille is used and written to the profile for the next start.
  if (!*text) {
    strcpy(text, "10");
    ::WritePrivateProfileString(kSectionPL, "税率", text, profile);
  }
  SetTaxRate((float)atof(text));
  return TRUE;
}

void CProfitLossCalcDlg::OnDestroy() {
  CString rate;
  rate.Format("%f", m_taxRate);
  ::WritePrivateProfileString(kSectionPL, "税率", rate, GetAppProfilePath());
  CTevBaseDialog::OnDestroy();
}

// Only the rate and its text change here. The realised profits in the records keep the old rate
// until ApplyTrade recalculates them, as OnTax does. The window test allows a call before the
// dialog is created.
void CProfitLossCalcDlg::SetTaxRate(float perMille) {
  m_taxRate = perMille;
  m_taxText.Format("千分之%.1f", m_taxRate);
  if (m_hWnd) UpdateData(FALSE);
}

// Enter arrives here as IDOK. It presses the button that has the focus, and from any other
// control, such as the price or quantity field, it books the trade. The base class is not called,
// so the dialog stays open.
void CProfitLossCalcDlg::OnOK() {
  static const int kButtons[] = {IDC_PL_LOAD,     IDC_PL_SAVE,  IDC_PL_SAVE_AS, IDC_PL_ADD_FUNDS, IDC_PL_CALCULATE,
                                 IDC_PL_WITHDRAW, IDC_PL_CLEAR, IDC_PL_CHOOSE,  IDC_PL_BOOK,      IDC_PL_EXIT,
                                 IDC_PL_TAX};
  CWnd* focus = GetFocus();
  const int focused = focus ? focus->GetDlgCtrlID() : 0;
  for (int id : kButtons)
    if (id == focused) {
      SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
      return;
    }
  ApplyTrade(1, 0, 0);
}

BOOL CProfitLossCalcDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && m_stocks.m_hWnd) {
    HWND focus = ::GetFocus();
    if (focus && (focus == m_stocks.m_hWnd || ::IsChild(m_stocks.m_hWnd, focus)) && OpenKeyboardWizardOnKey(this, msg))
      return TRUE;
  }
  return CTevBaseDialog::PreTranslateMessage(msg);
}

// Opens the keyboard wizard without a typed key: it is given a made-up key-down message for the
// combo whose key code is 0.
void CProfitLossCalcDlg::OnChoose() {
  MSG key = {};
  key.hwnd = m_stocks.m_hWnd;
  key.message = WM_KEYDOWN;
  OpenKeyboardWizardOnKey(this, &key);
}

LRESULT CProfitLossCalcDlg::OnCompileDragData(WPARAM, LPARAM lParam) {
  const StockScope* scope = reinterpret_cast<const StockScope*>(lParam);
  if (!scope) return 0;
  m_currentCode = scope->code;
  AddStockToCombo(FindStockByCode(&m_currentCode, TRUE));
  m_stocks.SetFocus();
  return 0;
}

// A stock that is already listed is selected again and not added twice; a null stock is ignored.
void CProfitLossCalcDlg::AddStockToCombo(CStockInfo* stock) {
  if (!stock) return;
  const CString text = GetStockCodeText(stock) + " " + GetStockNameText(stock);
  int entry = -1;
  for (INT_PTR i = 0; i < m_comboStocks.GetSize(); ++i)
    if (m_comboStocks[i] == stock) entry = (int)i;
  if (entry < 0) {
    m_comboStocks.Add(stock);
    // The stock's own code: a code typed in another market's form still names this stock.
    CodeInfo code;
    CopyCodeOfStock(&code, stock);
    m_comboCodes.Add(code);
    // The combo has no CBS_SORT style, so the new string lands at the end, at the same index as
    // the two array entries just added. A sorted combo would break this pairing.
    entry = m_stocks.AddString(text);
  }
  m_stocks.SetCurSel(entry);
  SetCaptionFor(entry);
}

void CProfitLossCalcDlg::SetCaptionFor(int entry) {
  CString text;
  if (entry >= 0) m_stocks.GetLBText(entry, text);
  SetWindowText(CString("浮动盈亏计算器") + " [ " + text + " ] ");
}

void CProfitLossCalcDlg::OnStockSelChange() {
  const int entry = m_stocks.GetCurSel();
  if (entry >= 0) SetCaptionFor(entry);
}

void CProfitLossCalcDlg::SelectComboByRecord(int row) {
  // Row -1, which the list gives when nothing is selected, ends here. A record whose stock has no
  // combo entry leaves the selection as it is.
  if (row < 0 || row >= m_records.GetSize()) return;
  for (INT_PTR i = 0; i < m_comboCodes.GetSize(); ++i)
    if (SameCode(m_comboCodes[i], m_records[row].m_code)) {
      m_stocks.SetCurSel((int)i);
      SetCaptionFor((int)i);
      return;
    }
}

void CProfitLossCalcDlg::OnListDblClk(NMHDR*, LRESULT* result) {
  SelectComboByRecord(m_list.GetNextItem(-1, LVNI_SELECTED));
  *result = 0;
}

void CProfitLossCalcDlg::OnListKeyDown(NMHDR* header, LRESULT* result) {
  const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
  // The notification comes before the list moves its selection, so the row about to be selected is
  // worked out here. In a list of 3 rows, Down on row 1 gives row 2, while Down on row 2 and Up on
  // row 0 stay where they are.
  int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0 && key->wVKey == VK_DOWN && row + 1 < m_list.GetItemCount()) ++row;
  if (row > 0 && key->wVKey == VK_UP) --row;
  SelectComboByRecord(row);
  *result = 0;
}

// Reads the fields and reports the first one that is missing. ApplyTrade relies on it for a valid
// combo entry, price and quantity.
BOOL CProfitLossCalcDlg::CheckInput() {
  UpdateData(TRUE);
  LPCSTR refusal = nullptr;
  if (m_stocks.GetCurSel() < 0)
    refusal = "请选择证券代码！";
  else if (m_price <= 0)
    refusal = "请输入价格！";
  else if (m_quantity <= 0)
    refusal = "请输入数字！";
  if (refusal) MessageBox(refusal);
  return refusal == nullptr;
}

int CProfitLossCalcDlg::FindRecord(const CodeInfo& code) const {
  // Records are the stock's, market and code both: the same six characters name different
  // stocks in different markets.
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i)
    if (SameCode(m_records[i].m_code, code)) return (int)i;
  return -1;
}

// With recompute set, the record at index is recalculated under the current tax rate and the input
// fields are not used. Otherwise the typed lot is applied to the selected stock: commit 1 books
// it, commit 0 withdraws it, and m_side says whether it is a purchase or a sale. All changes go
// into the copy `work`, so a refusal on the way leaves the records untouched.
BOOL CProfitLossCalcDlg::ApplyTrade(int commit, int recompute, int index) {
  if (!recompute && !CheckInput()) return FALSE;
  CProfitLossRecord work;
  int at = -1;
  if (recompute) {
    if (index < 0 || index >= m_records.GetSize()) return FALSE;
    at = index;
    work = m_records[index];
  } else {
    const int entry = m_stocks.GetCurSel();
    auto* stock = static_cast<CStockInfo*>(m_comboStocks[entry]);
    const CodeInfo code = m_comboCodes[entry];
    at = FindRecord(code);
    if (at >= 0) work = m_records[at];
    const TradeLot lot{m_price, m_quantity};
    if (m_side == 0) {
      if (at < 0) {
        // A stock without a record has no purchase to withdraw from.
        if (!commit) return FALSE;
        work.m_code = code;
        work.m_codeText = GetStockCodeText(stock);
        work.m_name = GetStockNameText(stock);
        const CTime now = CTime::GetCurrentTime();
        work.m_date.Format("%d/%d/%d", now.GetYear(), now.GetMonth(), now.GetDay());
        work.m_bought.Add(lot);
      } else if (commit) {
        work.m_bought.Add(lot);
      } else {
        // Shares already sold cannot be taken back off the purchases.
        if (m_quantity > work.m_boughtQuantity - work.m_soldQuantity) {
          // With 500 bought and 300 sold, at most 200 can be withdrawn.
          MessageBox("减出数量超过持有数量！");
          return FALSE;
        }
        work.m_buyWithdrawn.Add(lot);
      }
    } else {
      if (at < 0) {
        MessageBox("不存在交易数据！");
        return FALSE;
      }
      if (commit) {
        // Sales may not pass purchases: with 500 bought and 300 sold, selling 200 is accepted and
        // 201 is refused.
        if (work.m_boughtQuantity < work.m_soldQuantity + m_quantity) {
          MessageBox("请正确填写交易数据，买入数量不足卖出！");
          return FALSE;
        }
        work.m_sold.Add(lot);
      } else {
        if (m_quantity > work.m_soldQuantity) {
          MessageBox("减出数量超过卖出数量！");
          return FALSE;
        }
        work.m_sellWithdrawn.Add(lot);
      }
    }
    UpdateData(TRUE);
    if (m_side == 0)
      work.RecountBuys();
    else
      work.RecountSells();
  }
  // This is needed after a purchase too, because the average buying price is part of the realised
  // profit.
  work.UpdateRealisedProfit(m_taxRate);
  // The floating profit is not worked out here; it keeps its value until OnQuoteAnswer gets the
  // price.
  RequestQuotes(&work.m_code, 1);
  if (at < 0) {
    if (work.m_boughtQuantity > 0) {
      m_records.Add(work);
      UpdateRow(work, -1);
    }
  } else if (!commit && work.m_boughtQuantity == 0 && work.m_soldQuantity == 0) {
    // Everything withdrawn: nothing is left of the position.
    m_records.RemoveAt(at);
    // The rows behind the removed one move up, so the list is rebuilt to keep row and record index
    // equal.
    FillList();
  } else {
    m_records[at] = work;
    UpdateRow(work, at);
  }
  UpdateRemainingFunds();
  return TRUE;
}

// Starts again from all records each time, so no error adds up from trade to trade. With total
// funds of 10000, 100 bought at 10, 50 sold at 12 and 10 per mille, the amount used is 1000 - 600
// + 16 = 416 and 9584 remains.
void CProfitLossCalcDlg::UpdateRemainingFunds() {
  float used = 0;
  const float t = m_taxRate * 0.001f;
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) {
    const CProfitLossRecord& r = m_records[i];
    const float bought = (float)r.m_boughtQuantity * r.m_buyPrice, sold = (float)r.m_soldQuantity * r.m_sellPrice;
    used += bought - sold + (bought + sold) * t;
  }
  m_remainingFunds = m_totalFunds - used;
  UpdateData(FALSE);
}

// Prepares the text only, realised sum before floating sum; the caller shows it with
// UpdateData(FALSE).
void CProfitLossCalcDlg::UpdateResultText() {
  double profit = 0, floating = 0;
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) {
    profit += m_records[i].m_profit;
    floating += m_records[i].m_floatingProfit;
  }
  m_resultText.Format("%.2f/%.2f", profit, floating);
}

void CProfitLossCalcDlg::RequestQuotes(const CodeInfo* codes, int n) {
  CQvChildFrame* frame = GetActivePageFrame();
  if (n <= 0 || !frame) return;
  // A request is 20 bytes of head with the number of codes at offset 16, then 8 bytes for each
  // code: 3 codes make 44 bytes. The packet is zeroed first, so the bytes not set below go out as
  // 0.
  const int length = 20 + 8 * n;
  CByteArray packet;
  packet.SetSize(length);
  BYTE* p = packet.GetData();
  memset(p, 0, length);
  RequestHead head{};
  head.wType = 0x0201;
  head.bySerial = kQuoteIndexPL;
  memcpy(p, &head, sizeof head);
  const SHORT count = (SHORT)n;
  memcpy(p + 16, &count, 2);
  memcpy(p + 20, codes, 8 * (size_t)n);
  frame->SendRequest(p, length, 0, 1);
}

LRESULT CProfitLossCalcDlg::OnQuoteAnswer(WPARAM, LPARAM lParam) {
  // An answer shorter than the 20-byte head is dropped before the type and count are read from it.
  // The type and index byte must then match those set in RequestQuotes, which keeps out answers to
  // other requests.
  const CommNotice* notice = reinterpret_cast<const CommNotice*>(lParam);
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nReceived < 20) return 0;
  const BYTE* data = notice->pData;
  WORD type;
  SHORT count;
  memcpy(&type, data, 2);
  memcpy(&count, data + 16, 2);
  if (type != 0x0201 || data[2] != kQuoteIndexPL || count <= 0) return 0;
  // The walk stops at the bytes received and at a record whose size its market does not give.
  ForEachQuoteRecord(data, notice->nReceived, [&](const BYTE* record, int, int) {
    CodeInfo code;
    memcpy(&code, record, sizeof code);
    int latest;
    memcpy(&latest, record + 32 + 12, 4);
    // The price travels in the stock's own unit.
    const int unit = GetPriceUnitOfCode(&code);
    // A latest value of 12340 with a unit of 1000 is a price of 12.34; a unit of 0 or less is
    // replaced by 1000.
    const double price = (double)latest / (unit > 0 ? unit : 1000);
    // A latest value of 0x7FFFFFFF is not taken as a price, and the record keeps its floating
    // profit.
    for (INT_PTR i = 0; i < m_records.GetSize(); ++i)
      if (SameCode(m_records[i].m_code, code) && latest != 0x7FFFFFFF) {
        m_records[i].UpdateFloatingProfit(price);
        UpdateRow(m_records[i], (int)i);
      }
    return true;
  });
  UpdateResultText();
  UpdateData(FALSE);
  return 1;
}

void CProfitLossCalcDlg::FillList() {
  if (!m_list.m_hWnd) return;
  m_list.DeleteAllItems();
  // Column 0 is deleted until that fails, since the next column moves into its place each time.
  while (m_list.DeleteColumn(0)) {
  }
  static const char* const kTitles[] = {"代码", "名称", "买入价", "数量", "卖出价", "数量", "时间", "盈亏", "浮动盈亏"};
  for (int i = 0; i < 9; ++i) m_list.InsertColumn(i, kTitles[i], LVCFMT_LEFT, i == 6 ? 80 : 60);
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) {
    m_list.InsertItem((int)i, "");
    UpdateRow(m_records[i], (int)i);
  }
}

void CProfitLossCalcDlg::UpdateRow(const CProfitLossRecord& record, int row) {
  if (!m_list.m_hWnd) return;
  // A negative row appends. The caller must have added the record at the end of m_records as well,
  // so that both have the same index.
  if (row < 0) row = m_list.InsertItem(m_list.GetItemCount(), "");
  CString quantity;
  m_list.SetItemText(row, 0, record.m_codeText);
  m_list.SetItemText(row, 1, record.m_name);
  m_list.SetItemText(row, 2, Format2(record.m_buyPrice));
  quantity.Format("%d", record.m_boughtQuantity);
  m_list.SetItemText(row, 3, quantity);
  m_list.SetItemText(row, 4, Format2(record.m_sellPrice));
  quantity.Format("%d", record.m_soldQuantity);
  m_list.SetItemText(row, 5, quantity);
  m_list.SetItemText(row, 6, record.m_date);
  m_list.SetItemText(row, 7, Format2(record.m_profit));
  m_list.SetItemText(row, 8, Format2(record.m_floatingProfit));
}

void CProfitLossCalcDlg::OnAddFunds() {
  UpdateData(TRUE);
  // The exchange stores the text before it checks the length, so an overlong one can still be in
  // m_funds. Nine characters give at most 999999999, which fits an int. A text such as -500 takes
  // funds away, and one without a leading number adds 0.
  if (m_funds.GetLength() > 9) return;
  const int added = atoi(m_funds);
  m_totalFunds += added;
  m_remainingFunds += added;
  UpdateData(FALSE);
}

void CProfitLossCalcDlg::OnCalculate() {
  CArray<CodeInfo, const CodeInfo&> codes;
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) codes.Add(m_records[i].m_code);
  RequestQuotes(codes.GetData(), (int)codes.GetSize());
  // The text shows the profits known now; answers to the request above refresh it when they come
  // in.
  UpdateResultText();
  UpdateData(FALSE);
}

void CProfitLossCalcDlg::OnBook() { ApplyTrade(1, 0, 0); }
void CProfitLossCalcDlg::OnWithdraw() { ApplyTrade(0, 0, 0); }

void CProfitLossCalcDlg::OnClear() {
  m_records.RemoveAll();
  FillList();
  m_funds.Empty();
  m_resultText.Empty();
  m_price = 0;
  m_quantity = 0;
  UpdateData(FALSE);
}

void CProfitLossCalcDlg::OnExit() { OnCancel(); }

void CProfitLossCalcDlg::OnTax() {
  CTaxDlg dialog(this);
  dialog.m_rate = m_taxRate;
  if (dialog.DoModal() != IDOK) return;
  SetTaxRate(dialog.m_rate);
  // Commit is 1 here, so ApplyTrade cannot take its removing branch, and the indexes stay valid
  // through the loop.
  for (int i = 0; i < (int)m_records.GetSize(); ++i) ApplyTrade(1, 1, i);
}

void CProfitLossCalcDlg::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_totalFunds << m_remainingFunds << m_taxRate << (int)m_records.GetSize();
    for (INT_PTR i = 0; i < m_records.GetSize(); ++i) m_records[i].Serialize(ar);
    return;
  }
  int count = 0;
  ar >> m_totalFunds >> m_remainingFunds >> m_taxRate >> count;
  const CFile* file = ar.GetFile();
  // The smallest record takes 51 bytes, so a file of 510 bytes may claim 10 records at most. This
  // stops a damaged count before the loop starts.
  if (count < 0 || (ULONGLONG)count * kMinRecordBytesPL > (file ? file->GetLength() : 0))
    AfxThrowArchiveException(CArchiveException::badIndex);
  for (int i = 0; i < count; ++i) {
    CProfitLossRecord record;
    record.Serialize(ar);
    // Records are added to those present, so the list must be emptied before loading, as LoadFile
    // does.
    m_records.Add(record);
  }
}

BOOL CProfitLossCalcDlg::LoadFile(const CString& path) {
  m_file = path;
  m_records.RemoveAll();
  BOOL ok = TRUE;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
    ok = FALSE;
  } else {
    try {
      CArchive ar(&file, CArchive::load);
      Serialize(ar);
      ar.Close();
    } catch (CException* e) {
      e->Delete();
      ok = FALSE;
    }
    file.Close();
  }
  if (!ok) {
    // An error in the third record drops the first two as well: a file is taken whole or not at
    // all.
    m_records.RemoveAll();
    MessageBox("打开文档有误!");
  }
  // The two arrays and the combo are emptied together to keep their indexes paired, then filled
  // from the loaded records. A stock that is not found gets no combo entry, but its record stays
  // in the list.
  m_comboStocks.RemoveAll();
  m_comboCodes.RemoveAll();
  if (m_stocks.m_hWnd) m_stocks.ResetContent();
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) {
    m_currentCode = m_records[i].m_code;
    AddStockToCombo(FindStockByCode(&m_currentCode, TRUE));
  }
  // Serialize has set the rate member only; this call renews its text and shows the loaded funds
  // too.
  SetTaxRate(m_taxRate);
  FillList();
  return ok;
}

BOOL CProfitLossCalcDlg::SaveFile(const CString& path) {
  // Written beside the file and moved over it whole: a failed write leaves the old file.
  const CString temporary = path + ".tmp";
  CFile file;
  CFileException error;
  if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite, &error)) {
    error.ReportError();
    return FALSE;
  }
  try {
    CArchive ar(&file, CArchive::store);
    Serialize(ar);
    // Closing the archive writes its buffer to the file, so it comes before the file is closed,
    // and both must be done before the move. Errors of this last write are caught below like the
    // others.
    ar.Close();
    file.Close();
  } catch (CException* e) {
    e->ReportError();
    e->Delete();
    // Abort closes the file without throwing, which a Close in this handler could do; the file
    // must be closed before it can be deleted.
    file.Abort();
    ::DeleteFile(temporary);
    return FALSE;
  }
  if (!::MoveFileEx(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
    ::DeleteFile(temporary);
    return FALSE;
  }
  // The path is remembered only after the move has succeeded, and OnSave then uses it without
  // asking.
  m_file = path;
  return TRUE;
}

CString CProfitLossCalcDlg::ChooseFile(BOOL open) {
  CTevFileDialogBase dialog(open, "ykh", nullptr, 0, kFilterPL, this);
  // An empty path stands for a cancelled choice, and the callers then do nothing.
  if (dialog.DoModal() != IDOK) return CString();
  return dialog.GetPathName();
}

void CProfitLossCalcDlg::OnLoad() {
  const CString path = ChooseFile(TRUE);
  if (!path.IsEmpty()) LoadFile(path);
}

void CProfitLossCalcDlg::OnSave() {
  CString path = m_file;
  if (path.IsEmpty()) path = ChooseFile(FALSE);
  if (!path.IsEmpty()) SaveFile(path);
}

void CProfitLossCalcDlg::OnSaveAs() {
  const CString path = ChooseFile(FALSE);
  if (!path.IsEmpty()) SaveFile(path);
}

void RunProfitLossCalculator(CWnd* parent) {
  CProfitLossCalcDlg dialog(parent);
  dialog.DoModal();
}
