/*
 * Computes the fees, break-even price and profit of a share trade, and a separate ex-rights price,
 * in a modeless dialog. UpdateData moves the typed values into members; Calculate reads only those
 * and writes the results straight into their boxes, so the transfer has to come first. The fee
 * rate and minimum fee are loaded from the profile on opening and stored again in OnCancel.
 * ShowInvestCalculator keeps the dialog in g_calculator and brings it forward again while its
 * window lives.
 */
#include "tools/DlgInvestCalc.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "chartbase/MainDataObject.h"
#include "foundation/StockCodeChars.h"
#include "globals/Messages.h"
#include "market/PageFrameState.h"
#include "mfc/DataExchange.h"
#include "pageframe/FrameKeys.h"
#include "tools/TradeFee.h"
#include "win32/Dialogs.h"
#include "win32/ProcessSpawn.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

enum : int {
  IDC_CALC_CODE = 10230, IDC_CALC_SHARES = 10231, IDC_CALC_RATE = 10232, IDC_CALC_BUY = 10233, IDC_CALC_SELL = 10234,
  IDC_CALC_BREAK_EVEN = 10235, IDC_CALC_INVESTED = 10236, IDC_CALC_BONUS = 10237, IDC_CALC_DIVIDEND = 10238,
  IDC_CALC_RIGHTS_RATIO = 10239, IDC_CALC_RIGHTS_PRICE = 10240, IDC_CALC_BASE = 10241, IDC_CALC_EX_RIGHTS = 10242,
  IDC_CALC_MINIMUM_FEE = 10243, IDC_CALC_RETURNED = 10043, IDC_CALC_FEES = 10044, IDC_CALC_PROFIT = 10045,
  IDC_CALC_RATIO = 10046, IDC_CALC_RESET = 10301, IDC_CALC_SYSTEM = 10322,
};

constexpr DWORD kEditCalc = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kResultCalc = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;
constexpr const char* kSectionCalc = "UserData";

// The results are read-only edits, not static texts, so their content can be selected and copied.
// The rate box may sort its rows because the rate is taken from it as text, never by row number,
// and a rate outside the list can be typed.
const DialogItem kItemsCalc[] = {
    {WC_STATIC, -1, 8, 10, 66, 8, SS_RIGHT, "股票代码："},
    {WC_EDIT, IDC_CALC_CODE, 76, 8, 60, 12, kEditCalc, ""},
    {WC_STATIC, -1, 8, 26, 66, 8, SS_RIGHT, "持股数量(股)："},
    {WC_EDIT, IDC_CALC_SHARES, 76, 24, 60, 12, kEditCalc | ES_NUMBER, ""},
    {WC_STATIC, -1, 8, 42, 66, 8, SS_RIGHT, "总手续费率(‰)："},
    {WC_COMBOBOX, IDC_CALC_RATE, 76, 40, 60, 80, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_STATIC, -1, 8, 58, 66, 8, SS_RIGHT, "最低手续费(元)："},
    {WC_EDIT, IDC_CALC_MINIMUM_FEE, 76, 56, 60, 12, kEditCalc, ""},
    {WC_STATIC, -1, 8, 74, 66, 8, SS_RIGHT, "买入价格(元)："},
    {WC_EDIT, IDC_CALC_BUY, 76, 72, 60, 12, kEditCalc, ""},
    {WC_STATIC, -1, 8, 90, 66, 8, SS_RIGHT, "卖出价格(元)："},
    {WC_EDIT, IDC_CALC_SELL, 76, 88, 60, 12, kEditCalc, ""},
    {WC_BUTTON, -1, 146, 4, 142, 104, BS_GROUPBOX, "投资盈亏"},
    {WC_STATIC, -1, 150, 18, 66, 8, SS_RIGHT, "保本价位(元)："},
    {WC_EDIT, IDC_CALC_BREAK_EVEN, 218, 16, 64, 12, kResultCalc, ""},
    {WC_STATIC, -1, 150, 33, 66, 8, SS_RIGHT, "投入资金(元)："},
    {WC_EDIT, IDC_CALC_INVESTED, 218, 31, 64, 12, kResultCalc, ""},
    {WC_STATIC, -1, 150, 48, 66, 8, SS_RIGHT, "回收资金(元)："},
    {WC_EDIT, IDC_CALC_RETURNED, 218, 46, 64, 12, kResultCalc, ""},
    {WC_STATIC, -1, 150, 63, 66, 8, SS_RIGHT, "总手续费(元)："},
    {WC_EDIT, IDC_CALC_FEES, 218, 61, 64, 12, kResultCalc, ""},
    {WC_STATIC, -1, 150, 78, 66, 8, SS_RIGHT, "盈亏金额(元)："},
    {WC_EDIT, IDC_CALC_PROFIT, 218, 76, 64, 12, kResultCalc, ""},
    {WC_STATIC, -1, 150, 93, 66, 8, SS_RIGHT, "盈亏比率(%)："},
    {WC_EDIT, IDC_CALC_RATIO, 218, 91, 64, 12, kResultCalc, ""},
    {WC_BUTTON, -1, 4, 112, 284, 70, BS_GROUPBOX, "除权除息"},
    {WC_STATIC, -1, 8, 126, 66, 8, SS_RIGHT, "每股送股(股)："},
    {WC_EDIT, IDC_CALC_BONUS, 76, 124, 60, 12, kEditCalc, ""},
    {WC_STATIC, -1, 8, 142, 66, 8, SS_RIGHT, "每股分红(元)："},
    {WC_EDIT, IDC_CALC_DIVIDEND, 76, 140, 60, 12, kEditCalc, ""},
    {WC_STATIC, -1, 8, 158, 66, 8, SS_RIGHT, "基准价格(元)："},
    {WC_EDIT, IDC_CALC_BASE, 76, 156, 60, 12, kEditCalc, ""},
    {WC_STATIC, -1, 150, 126, 66, 8, SS_RIGHT, "每股配股(股)："},
    {WC_EDIT, IDC_CALC_RIGHTS_RATIO, 218, 124, 64, 12, kEditCalc, ""},
    {WC_STATIC, -1, 150, 142, 66, 8, SS_RIGHT, "配股价格(元)："},
    {WC_EDIT, IDC_CALC_RIGHTS_PRICE, 218, 140, 64, 12, kEditCalc, ""},
    {WC_STATIC, -1, 150, 158, 66, 8, SS_RIGHT, "除权除息(元)："},
    {WC_EDIT, IDC_CALC_EX_RIGHTS, 218, 156, 64, 12, kResultCalc, ""},
    {WC_BUTTON, IDOK, 8, 190, 60, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "计算(&C)"},
    {WC_BUTTON, IDC_CALC_RESET, 78, 190, 60, 14, WS_TABSTOP, "重置(&R)"},
    {WC_BUTTON, IDC_CALC_SYSTEM, 148, 190, 70, 14, WS_TABSTOP, "&Windows计算器"},
    {WC_BUTTON, IDCANCEL, 228, 190, 60, 14, WS_TABSTOP, "关闭"},
};

const DialogTemplate kTemplatesCalc[] = {
    {IDD_INVEST_CALC, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 292, 212, "股市计算器", kItemsCalc,
     (int)(sizeof kItemsCalc / sizeof kItemsCalc[0]), "宋体", 9},
};

void RegisterTemplateCalc() {
  static const bool registered = (platform::RegisterDialogTemplates(kTemplatesCalc), true);
  (void)registered;
}

// The minimum fee replaces a side's fee below it, compared in hundred-thousandths as the
// calculator always did.
// The value times `scale` truncated, as the calculator compares amounts; in double, so that any
// number typed stays defined.
double Truncated(float value, double scale) { return std::trunc((double)value * scale); }

// At a rate of 0.0055 and a minimum of 10, an amount of 1000 gives 5.5 and is charged 10, while
// 10000 is charged its own 55.
float FeeCalc(float amount, float rate, float minimumFee) {
  const float fee = amount * rate;
  return Truncated(fee, 100000) < Truncated(minimumFee, 100000) ? minimumFee : fee;
}

CString Text3Calc(float value) {
  CString text;
  text.Format("%.3f", value);
  return text;
}

// The current calculator dialog, or null. Its address goes to the dialog's constructor as the
// owner slot.
CTevBaseDialog* g_calculator = nullptr;

}  // namespace

// A result that is not a number fails the comparison as well, and so also shows as 0.
float GetBreakEvenPrice(int shares, float buy, float rate, float minimumFee) {
  // A rate of 10 per mille is worked out like any other (the old special case showed 0.000).
  const double price = BreakEvenPrice(shares, buy, rate, minimumFee);
  // The box shows a float: a price beyond its range (only from absurd typing) shows as 0.
  return std::fabs(price) <= std::numeric_limits<float>::max() ? (float)price : 0.0f;
}

// The rate is a fraction here, not per mille. With 1000 shares bought at 10 and sold at 11, rate
// 0.0055 and minimum 10, the fees are 55 and 60.5. That makes 10055 invested, 10939.5 returned and
// a profit of 884.5, or about 8.80 percent.
InvestFigures ComputeInvestFigures(int shares, float buy, float sell, float rate, float minimumFee) {
  InvestFigures f;
  const float bought = (float)shares * buy, sold = (float)shares * sell;
  const float buyFee = FeeCalc(bought, rate, minimumFee), sellFee = FeeCalc(sold, rate, minimumFee);
  f.breakEven = GetBreakEvenPrice(shares, buy, rate, minimumFee);
  f.fees = buyFee + sellFee;
  f.invested = bought + buyFee;
  f.returned = sold - sellFee;
  f.profit = f.returned - f.invested;
  // Less than one whole yuan invested counts as nothing, so 0.8 gives no ratio; this also keeps
  // the division away from 0.
  f.hasRatio = Truncated(f.invested, 1) != 0;
  f.ratio = f.hasRatio ? f.profit / f.invested * 100 : 0;
  return f;
}

// All quantities are per share held. With base 10, dividend 0.5, bonus 0.2 and 0.3 rights at 6,
// the price is (10 - 0.5 + 1.8) / 1.5, about 7.533. The divisor reaches 0 only with negative input
// that adds up to -1.
float ComputeExRightsPrice(float base, float dividend, float bonus, float rightsRatio, float rightsPrice) {
  const float divisor = 1 + bonus + rightsRatio;
  return divisor == 0 ? 0 : (base - dividend + rightsPrice * rightsRatio) / divisor;
}

// IDOK goes to OnCalculate, so the default button computes and leaves the window open.
BEGIN_MESSAGE_MAP(CDlgInvestCalc, CTevBaseDialog)
  ON_BN_CLICKED(IDOK, OnCalculate)
  ON_BN_CLICKED(IDC_CALC_RESET, OnReset)
  ON_BN_CLICKED(IDC_CALC_SYSTEM, OnSystemCalculator)
  ON_EN_KILLFOCUS(IDC_CALC_CODE, OnCodeKillFocus)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
END_MESSAGE_MAP()

CDlgInvestCalc::CDlgInvestCalc(CWnd* parent, CTevBaseDialog** slot)
    : CTevBaseDialog((RegisterTemplateCalc(), IDD_INVEST_CALC), parent) {
  m_ppOwnerSlot = slot;
}

// Only the inputs are exchanged; Calculate fills the result boxes by their ids. The rate stays a
// string, which lets the box and the profile keep it exactly as typed.
void CDlgInvestCalc::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_CALC_CODE, m_code);
  DDX_Text(pDX, IDC_CALC_SHARES, m_shares);
  DDX_CBString(pDX, IDC_CALC_RATE, m_rate);
  DDX_Text(pDX, IDC_CALC_MINIMUM_FEE, m_minimumFee);
  DDX_Text(pDX, IDC_CALC_BUY, m_buy);
  DDX_Text(pDX, IDC_CALC_SELL, m_sell);
  DDX_Text(pDX, IDC_CALC_BONUS, m_bonus);
  DDX_Text(pDX, IDC_CALC_DIVIDEND, m_dividend);
  DDX_Text(pDX, IDC_CALC_BASE, m_base);
  DDX_Text(pDX, IDC_CALC_RIGHTS_RATIO, m_rightsRatio);
  DDX_Text(pDX, IDC_CALC_RIGHTS_PRICE, m_rightsPrice);
}

BOOL CDlgInvestCalc::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  for (const char* rate : {"1.5", "4.5", "5.0", "5.5", "6.5", "7.5"})
    SendDlgItemMessage(IDC_CALC_RATE, CB_ADDSTRING, 0, (LPARAM)rate);
  const CString profile = GetAppProfilePath();
  char text[64] = {};
  ::GetPrivateProfileString(kSectionCalc, "PoundAge", "5.5", text, sizeof text, profile);
  m_rate = text;
  ::GetPrivateProfileString(kSectionCalc, "MinPound", "10", text, sizeof text, profile);
  m_minimumFee = (float)atof(text);
  UpdateData(FALSE);
  Calculate();
  // The button starts a calculator only when the desktop has one; grayed, its tip says why.
  char program[MAX_PATH] = {};
  ::GetPrivateProfileString(kSectionCalc, "CalculatorProgram", "", program, sizeof program, profile);
  // Looked up once on opening; the button later starts this stored path.
  m_calculator = FindCalculatorProgram(program);
  if (CWnd* button = GetDlgItem(IDC_CALC_SYSTEM); button && m_calculator.IsEmpty()) {
    button->EnableWindow(FALSE);
    // A disabled window gets no mouse messages, so the tip is attached to the button's rectangle
    // on the dialog instead. AddTool needs that in client coordinates, and GetWindowRect gives
    // screen ones.
    CRect place;
    button->GetWindowRect(&place);
    ScreenToClient(&place);
    if (m_calculatorTip.Create(this)) {
      m_calculatorTip.AddTool(this, "没有找到计算器程序：请在设置文件[UserData]的CalculatorProgram中指定", &place, IDC_CALC_SYSTEM);
      m_calculatorTip.Activate(TRUE);
    }
  }
  return TRUE;
}

void CDlgInvestCalc::Calculate() {
  // The box holds per mille, so "5.5" becomes 0.0055; text that does not begin with a number
  // counts as 0.
  const float rate = (float)atof(m_rate) * 0.001f;
  const InvestFigures f = ComputeInvestFigures(m_shares, m_buy, m_sell, rate, m_minimumFee);
  SetDlgItemText(IDC_CALC_BREAK_EVEN, Text3Calc(f.breakEven));
  SetDlgItemText(IDC_CALC_FEES, Text3Calc(f.fees));
  SetDlgItemText(IDC_CALC_INVESTED, Text3Calc(f.invested));
  SetDlgItemText(IDC_CALC_RETURNED, Text3Calc(f.returned));
  SetDlgItemText(IDC_CALC_PROFIT, Text3Calc(f.profit));
  // Stands when there is no ratio to show; a real one has two decimals and a percent sign.
  CString ratio = "0.000";
  if (f.hasRatio) ratio.Format("%.2f%%", f.ratio);
  SetDlgItemText(IDC_CALC_RATIO, ratio);
  const float exRights = ComputeExRightsPrice(m_base, m_dividend, m_bonus, m_rightsRatio, m_rightsPrice);
  // A price that is 0 when cut to three decimals is shown as plain 0.000. Formatting alone would
  // turn -0.0004 into "-0.000" and round 0.0007 up to 0.001.
  SetDlgItemText(IDC_CALC_EX_RIGHTS, Truncated(exRights, 1000) == 0 ? CString("0.000") : Text3Calc(exRights));
}

void CDlgInvestCalc::OnCalculate() {
  UpdateData(TRUE);
  Calculate();
}

// The minimum fee is cleared with the rest, because otherwise each side of the empty trade would
// still be charged it. The stock code and the rate are kept.
void CDlgInvestCalc::OnReset() {
  m_shares = 0;
  m_buy = m_sell = m_minimumFee = m_bonus = m_rightsRatio = m_dividend = m_rightsPrice = m_base = 0;
  UpdateData(FALSE);
  UpdateData(TRUE);
  Calculate();
}

// A configured name is the only one tried: if it is not found, the result is empty and the desktop
// list is not consulted. With no name configured, the first program found in list order is taken.
CString FindCalculatorProgram(LPCSTR configured) {
  static const char* const kDesktopCalculators[] = {"gnome-calculator", "kcalc", "mate-calc", "galculator",
                                                    "qalculate-gtk", "xcalc"};
  DWORD error = 0;
  CString name = configured;
  name.Trim();
  if (!name.IsEmpty()) return platform::FindProgram((LPCSTR)name, &error).c_str();
  for (const char* candidate : kDesktopCalculators) {
    const std::string found = platform::FindProgram(candidate, &error);
    if (!found.empty()) return found.c_str();
  }
  return CString();
}

// The path is also passed as the program's first argument, as is customary. Nothing here waits for
// the calculator to end, so its process handle is closed at once.
BOOL StartCalculatorProgram(const CString& program) {
  if (program.IsEmpty()) return FALSE;
  const std::string path = (LPCSTR)program;
  DWORD pid = 0;
  if (!platform::SpawnProgram(path, {path}, std::string(), nullptr, &pid)) return FALSE;
  ::CloseHandle(platform::AdoptChildProcess(pid));
  return TRUE;
}

void CDlgInvestCalc::OnSystemCalculator() {
  if (!StartCalculatorProgram(m_calculator)) ::MessageBeep(MB_ICONWARNING);
}

// UpdateData works on the whole dialog, so leaving the code edit takes in the other inputs too.
void CDlgInvestCalc::OnCodeKillFocus() { UpdateData(TRUE); }

BOOL CDlgInvestCalc::PreTranslateMessage(MSG* msg) {
  // The tip has to see the messages before any branch below swallows one. It has a window only
  // when the calculator button is grayed.
  if (m_calculatorTip.m_hWnd) m_calculatorTip.RelayEvent(msg);
  if (msg->message == WM_KEYDOWN) {
    CWnd* focus = GetFocus();
    const int focused = focus ? focus->GetDlgCtrlID() : 0;
    if (msg->wParam == VK_RETURN && focused != IDOK && focused != IDCANCEL) {
      // Enter walks the fields; on the buttons it presses them.
      NextDlgCtrl();
      return TRUE;
    }
    // Keys pressed in the code edit are offered to the keyboard wizard first; when it takes one,
    // the edit does not receive it.
    if (focused == IDC_CALC_CODE && msg->wParam != VK_RETURN && OpenKeyboardWizardOnKey(this, msg)) return TRUE;
  }
  return CTevBaseDialog::PreTranslateMessage(msg);
}

// lParam carries a pointer to a StockScope, of which only the code is used; null is ignored.
LRESULT CDlgInvestCalc::OnCompileDragData(WPARAM, LPARAM lParam) {
  const StockScope* scope = reinterpret_cast<const StockScope*>(lParam);
  if (!scope) return 0;
  m_code = GetStockCodeChars(&scope->code);
  UpdateData(FALSE);
  SetFocus();
  return 0;
}

void CDlgInvestCalc::OnCancel() {
  // Taken in before the window closes, so a rate or minimum fee typed but never calculated with is
  // stored too. The keys are those OnInitDialog reads.
  UpdateData(TRUE);
  const CString profile = GetAppProfilePath();
  ::WritePrivateProfileString(kSectionCalc, "PoundAge", m_rate, profile);
  CString minimum;
  minimum.Format("%.3f", m_minimumFee);
  ::WritePrivateProfileString(kSectionCalc, "MinPound", minimum, profile);
  CTevBaseDialog::OnCancel();
}

// An open calculator is reused with its entries intact and centred on the main window again. The
// result is null only when a new window could not be created.
CWnd* ShowInvestCalculator(CWnd* frame) {
  if (!g_calculator || !::IsWindow(g_calculator->m_hWnd)) {
    auto* calculator = new CDlgInvestCalc(frame, &g_calculator);
    g_calculator = calculator;
    if (!calculator->Create(IDD_INVEST_CALC, frame)) {
      // The pointer is cleared before the object is deleted, so the next call does not look at a
      // dead dialog.
      g_calculator = nullptr;
      delete calculator;
      return nullptr;
    }
  }
  g_calculator->ShowWindow(SW_SHOW);
  if (CWnd* main = AfxGetMainWnd()) g_calculator->CenterWindow(main);
  g_calculator->BringWindowToTop();
  return g_calculator;
}
