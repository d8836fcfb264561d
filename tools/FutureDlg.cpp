/*
 * Shows a modal dialog that edits the bars of K-line charts and appends made-up ones.
 * RunFutureBarDialog wraps the chart pages of a view in holders; the dialog reads bars from the
 * chosen holder and writes them back through StoreBar. m_current is the bar shown and m_reference
 * the one its percentages are measured from, and ExchangeBar moves m_current to and from the
 * edits. Every value edit has a percentage twin: OnEditChange recomputes one from the other, with
 * m_echoGuard ending the exchange. The free functions before the dialog pack and advance bar dates
 * and pick the unit of the amount.
 */
#include "tools/FutureDlg.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "chartbase/NumberText.h"
#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/KLineTimes.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "pages/ViewCutPage.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr DWORD kFutureEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// UDS_SETBUDDYINT is left out, so the control writes no number itself; OnSpinDelta does the
// stepping.
constexpr DWORD kFutureSpin = UDS_ALIGNRIGHT | UDS_ARROWKEYS;

// One row of six controls, 18 units below the row before. Ids are a base plus the row number, and
// the handlers subtract the base to get the field, so the rows must stay in FutureField order.
// Only the amount's unit label gets an id, because its text is rewritten.
#define FUTURE_ROW(row, label, unit)                                                                     \
  {WC_STATIC, -1, 8, 50 + 18 * (row), 40, 10, SS_LEFT, label},                                           \
      {WC_EDIT, IDC_FUTURE_VALUE_FIRST + (row), 50, 48 + 18 * (row), 60, 13, kFutureEdit, ""},                  \
      {WC_STATIC, (row) == FUTURE_AMOUNT ? IDC_FUTURE_AMOUNT_UNIT : -1, 113, 50 + 18 * (row), 22, 10, SS_LEFT, unit}, \
      {WC_EDIT, IDC_FUTURE_PERCENT_FIRST + (row), 138, 48 + 18 * (row), 50, 13, kFutureEdit, ""},               \
      {UPDOWN_CLASS, IDC_FUTURE_SPIN_FIRST + (row), 188, 48 + 18 * (row), 10, 13, kFutureSpin, ""},             \
      {WC_STATIC, -1, 201, 50 + 18 * (row), 10, 10, SS_LEFT, "%"}

const DialogItem kFutureItems[] = {
    {WC_COMBOBOX, IDC_FUTURE_STOCK, 8, 6, 200, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_STATIC, IDC_FUTURE_DATE, 8, 28, 90, 10, SS_LEFT, "日期"},
    {WC_BUTTON, IDC_FUTURE_PREV, 104, 25, 48, 14, WS_TABSTOP, "上一天"},
    {WC_BUTTON, IDC_FUTURE_NEXT, 160, 25, 48, 14, WS_TABSTOP, "下一天"},
    FUTURE_ROW(0, "开盘价：", "元"),
    FUTURE_ROW(1, "收盘价：", "元"),
    FUTURE_ROW(2, "最高价：", "元"),
    FUTURE_ROW(3, "最低价：", "元"),
    FUTURE_ROW(4, "成交量：", "手"),
    FUTURE_ROW(5, "成交额：", "万元"),
    {WC_BUTTON, IDOK, 40, 162, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 96, 162, 50, 14, WS_TABSTOP, "取消"},
    {WC_BUTTON, IDC_FUTURE_APPLY, 152, 162, 50, 14, WS_TABSTOP, "应用"},
};
#undef FUTURE_ROW

const DialogTemplate kFutureTemplates[] = {
    {IDD_FUTURE_BARS, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 216, 184,
     "未来预测：", kFutureItems, (int)(sizeof kFutureItems / sizeof kFutureItems[0]), "宋体", 9},
};

// The static initializer registers the template at the first call only. The constructor calls this
// while building the base class argument, so the template is known before the base receives its
// id.
UINT RegisterFutureTemplate() {
  static const bool registered = (platform::RegisterDialogTemplates(kFutureTemplates), true);
  (void)registered;
  return IDD_FUTURE_BARS;
}

bool IsMinuteKind(int kind) { return kind >= 1 && kind <= 5; }
bool IsDayKind(int kind) { return kind >= 6 && kind <= 9; }

// A value within int range from a double, rounded half up as the dialog reads its numbers.
int RoundedInt(double v) { return (int)std::clamp(v + 0.5, -2147483647.0, 2147483646.0); }

}  // namespace

// For 2024-03-05 09:35 a minute kind gives 34 * 100000000 + 3050935 = 3403050935. From 2012 on
// such values exceed INT_MAX, hence the unsigned arithmetic and the UINT casts of nTime.
UINT EncodeBarDate(int kind, const SYSTEMTIME& t) {
  if (IsMinuteKind(kind))
    return (UINT)(t.wYear - 1990) * 100000000u + t.wMonth * 1000000u + t.wDay * 10000u + t.wHour * 100u + t.wMinute;
  if (IsDayKind(kind)) return (UINT)t.wYear * 10000u + t.wMonth * 100u + t.wDay;
  return 0;
}

// Peels the digits off again: 3403050935 / 100000000 = 34 gives 2024, and 3403050935 / 1000000 %
// 100 = 3 gives March. A date of 0 fails because its month is 0.
BOOL DecodeBarDate(int kind, UINT date, SYSTEMTIME* t) {
  if (!t) return FALSE;
  memset(t, 0, sizeof *t);
  if (IsMinuteKind(kind)) {
    t->wYear = (WORD)(1990 + date / 100000000u);
    t->wMonth = (WORD)(date / 1000000u % 100);
    t->wDay = (WORD)(date / 10000u % 100);
    t->wHour = (WORD)(date / 100u % 100);
    t->wMinute = (WORD)(date % 100);
  } else if (IsDayKind(kind)) {
    t->wYear = (WORD)(date / 10000u);
    t->wMonth = (WORD)(date / 100u % 100);
    t->wDay = (WORD)(date % 100);
  } else {
    return FALSE;
  }
  // The day is checked against 31 whatever the month; hour and minute are not checked.
  return t->wMonth >= 1 && t->wMonth <= 12 && t->wDay >= 1 && t->wDay <= 31;
}

UINT NextBarDate(int kind, UINT date) {
  SYSTEMTIME t;
  if (!DecodeBarDate(kind, date, &t)) return date;
  // Only kinds 1 to 9 get past the decoding, so the last branch below is reached by kind 8 alone.
  if (IsMinuteKind(kind))
    AdvanceBarTime(&t, kind);
  else if (kind == 6 || kind == 9)
    AddTradingDays(&t, 1);
  else if (kind == 7)
    AddTradingDays(&t, 7);
  else
    AddMonths(&t, 1);
  return EncodeBarDate(kind, t);
}

CString FormatBarDate(int kind, UINT date) {
  SYSTEMTIME t;
  CString text;
  if (!DecodeBarDate(kind, date, &t)) return text;
  // The minute is printed as two separate digits so that five past nine reads 9:05, not 9:5.
  if (IsMinuteKind(kind))
    text.Format("%d/%d/%d %d:%d%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute / 10, t.wMinute % 10);
  else
    text.Format("%d年%d月%d日", t.wYear, t.wMonth, t.wDay);
  return text;
}

// The distance is between packed numbers, not days: 20240131 and 20240201 are 70 apart. The
// smaller date is subtracted from the larger, so the unsigned difference cannot wrap.
int FindNearestBar(const KLineRecord* bars, int count, UINT date) {
  int best = -1;
  uint64_t bestDistance = 0;
  for (int i = 0; bars && i < count; ++i) {
    const UINT d = (UINT)bars[i].nTime;
    const uint64_t distance = d > date ? (uint64_t)d - date : (uint64_t)date - d;
    if (distance == 0) return i;
    if (best < 0 || distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

// Thresholds are tested from the largest down, and each equals its own factor. Passing a factor
// back in therefore returns the same unit, which AmountLabelFactor and ValueText rely on.
AmountUnit AmountUnitOf(int a) {
  if (a >= 100000000) return {100000000, -1, "千亿"};
  if (a >= 100000) return {100000, -1, "亿"};
  if (a >= 10) return {10, 0, "万"};
  return {1, 0, "千"};
}

int AmountLabelFactor(LPCSTR label) {
  for (const AmountUnit& unit : {AmountUnitOf(100000000), AmountUnitOf(100000), AmountUnitOf(10)})
    if (label && _stricmp(label, unit.label) == 0) return unit.factor;
  return 1;
}

// "1.25" gives 2; "5", having no point, gives its length 1, so a step of 0.1 still shows.
int PercentTextDecimals(LPCSTR text) {
  if (!text) return 0;
  const char* dot = strchr(text, '.');
  return dot ? (int)strlen(dot + 1) : (int)strlen(text);
}

CString StepPercentText(LPCSTR text, BOOL up) {
  CString format, result;
  // Builds the format first: two decimals give "%.2f", and "1.25" stepped up becomes "1.35".
  format.Format("%%.%df", PercentTextDecimals(text));
  result.Format(format, atof(text ? text : "") + (up ? 0.1 : -0.1));
  return result;
}

// ---- dialog

CFutureDlg::CFutureDlg(const std::vector<CFutureBarHolder*>& holders, CWnd* parent)
    : CTevBaseDialog(RegisterFutureTemplate(), parent), m_holders(holders) {}

// Gives 0 while the combo box has no window yet.
int CFutureDlg::GetStockCount() const { return m_stocks.m_hWnd ? m_stocks.GetCount() : 0; }

BOOL CFutureDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_stocks.SubclassDlgItem(IDC_FUTURE_STOCK, this);
  for (CFutureBarHolder* holder : m_holders) {
    const CStockInfo* stock = holder ? FindStockByCode(&holder->GetCode(), FALSE) : nullptr;
    if (!stock) continue;
    CString text;
    text.Format("%.16s/%.16s : %.6s", stock->m_szName, stock->m_szPinyin, holder->GetCode().szCode);
    // A second chart of the same stock adds nothing: the first one's bars are edited.
    bool listed = false;
    for (int i = 0; i < m_stocks.GetCount() && !listed; ++i) {
      CString entry;
      m_stocks.GetLBText(i, entry);
      listed = _strnicmp(entry, text, text.GetLength()) == 0;
    }
    if (listed) continue;
    // The list is sorted, so the holder must be attached at the index AddString returns, not at a
    // running count.
    const int index = m_stocks.AddString(text);
    m_stocks.SetItemDataPtr(index, holder);
  }
  if (m_stocks.GetCount() > 0) {
    m_stocks.SetCurSel(0);
    // SetCurSel sends no CBN_SELCHANGE, so the first stock is loaded by hand. Without any entry
    // m_holder stays null, and the handlers that need it return early.
    OnSelChangeStock();
  }
  return TRUE;
}

// For these markets the amount is shown and read with factor 1, whatever the unit label says.
bool CFutureDlg::IsOuterOrFutures() const {
  if (!m_holder) return false;
  const WORD market = m_holder->GetCode().wMarketType;
  return IsSameMarketClass(market, 0x4000) || IsSameMarketClass(market, 0x5000);
}

void CFutureDlg::OnSelChangeStock() {
  m_modified = FALSE;
  const int selected = m_stocks.GetCurSel();
  m_holder = selected >= 0 ? static_cast<CFutureBarHolder*>(m_stocks.GetItemDataPtr(selected)) : nullptr;
  if (!m_holder) return;
  // The unit divides and multiplies prices, so it is kept at 1 or more.
  m_priceUnit = std::max(1, GetPriceUnitOfCode(&m_holder->GetCode()));
  m_decimals = (short)GetPriceDecimals(&m_holder->GetCode());
  int n = 0;
  const KLineRecord* bars = m_holder->GetBars(&n);
  memset(&m_current, 0, sizeof m_current);
  memset(&m_reference, 0, sizeof m_reference);
  if (bars && n > 0) {
    m_current = bars[n - 1];
    // A lone bar is its own reference, which makes all its percentages 0.
    m_reference = n >= 2 ? bars[n - 2] : m_current;
  }
  m_positionDate = (UINT)m_current.nTime;
  if (CWnd* prev = GetDlgItem(IDC_FUTURE_PREV)) prev->EnableWindow(n >= 2);
  ExchangeBar(FALSE);
  // Filling the edits raised EN_CHANGE, and OnEditChange set the flag; it is cleared again because
  // the user has typed nothing.
  m_modified = FALSE;
}

// Open, high and low are measured from the reference bar's close as well, not from their own
// counterparts.
int CFutureDlg::Reference(int field) const {
  switch (field) {
    case FUTURE_VOLUME:
      return (int)m_reference.nVolume;
    case FUTURE_AMOUNT:
      return m_reference.nAmount;
    default:
      return m_reference.nClose;
  }
}

CString CFutureDlg::ValueText(int field, int value) const {
  char text[64];
  if (field == FUTURE_VOLUME) {
    FormatUnsignedText((DWORD)value, value, 1, 0, text);
  } else if (field == FUTURE_AMOUNT) {
    CString label;
    // The unit is read back from the label on screen, so the label must be set before the amount
    // is formatted.
    GetDlgItemText(IDC_FUTURE_AMOUNT_UNIT, label);
    const int factor = IsOuterOrFutures() ? 1 : AmountLabelFactor(label);
    const AmountUnit unit = AmountUnitOf(factor);
    FormatLongText(value, value, factor, IsOuterOrFutures() ? 0 : unit.decimals < 0 ? m_decimals : unit.decimals, text);
  } else {
    FormatLongText(value, value, m_priceUnit, m_decimals, text);
  }
  return text;
}

// Inverse of ValueText: "2.5" beside the label "亿" gives 2.5 * 100000 = 250000. Text that is no
// number counts as 0.
int CFutureDlg::ReadValue(int field, LPCSTR text) const {
  const double typed = atof(text ? text : "");
  if (field == FUTURE_VOLUME) return RoundedInt(typed);
  if (field == FUTURE_AMOUNT) {
    CString label;
    GetDlgItemText(IDC_FUTURE_AMOUNT_UNIT, label);
    return RoundedInt(typed * (IsOuterOrFutures() ? 1 : AmountLabelFactor(label)));
  }
  return RoundedInt(typed * m_priceUnit);
}

// Setting the text raises EN_CHANGE, so OnEditChange runs for this edit before the call returns.
void CFutureDlg::SetEdit(int id, LPCSTR text) { SetDlgItemText(id, text); }

void CFutureDlg::ExchangeBar(BOOL read) {
  if (!m_holder) return;
  // The order is that of FutureField, so one index serves the pointer, the value edit and the
  // percentage edit.
  int* fields[FUTURE_FIELDS] = {&m_current.nOpen, &m_current.nClose, &m_current.nHigh, &m_current.nLow,
                                (int*)&m_current.nVolume, &m_current.nAmount};
  if (read) {
    for (int f = 0; f < FUTURE_FIELDS; ++f) {
      CString text;
      GetDlgItemText(IDC_FUTURE_VALUE_FIRST + f, text);
      *fields[f] = ReadValue(f, text.Left(100));
    }
    return;
  }
  SetDlgItemText(IDC_FUTURE_DATE, FormatBarDate(m_holder->GetPeriodKind(), (UINT)m_current.nTime));
  for (int f = 0; f < FUTURE_FIELDS; ++f) {
    // The label goes first because ValueText takes its factor from it.
    if (f == FUTURE_AMOUNT && !IsOuterOrFutures())
      SetDlgItemText(IDC_FUTURE_AMOUNT_UNIT, AmountUnitOf(m_current.nAmount).label);
    SetEdit(IDC_FUTURE_VALUE_FIRST + f, ValueText(f, *fields[f]));
  }
  for (int f = 0; f < FUTURE_FIELDS; ++f) {
    const int value = *fields[f], reference = Reference(f);
    char text[64];
    if (f == FUTURE_AMOUNT) {
      // A zero reference is replaced by 1 to avoid dividing by zero.
      const double p = (value - (double)reference) * 100.0 / (reference != 0 ? reference : 1);
      if (value == reference)
        strcpy(text, "0.00");
      else
        FormatDoubleText2(p, 0, 1, m_decimals, text, (int)sizeof text, 0);
    } else {
      // Multiplied in 64 bits because a hundredfold difference can pass the int range. A close of
      // 10500 against 10000 gives d = 50000, which over the reference is 5 percent. Equal values,
      // two zeros included, take the fixed text and never use the reference as divisor.
      const int64_t d = ((int64_t)value - reference) * 100;
      if (d == 0)
        strcpy(text, "0.00");
      else
        FormatLongText((int)std::clamp<int64_t>(d, INT32_MIN + 1, INT32_MAX - 1), 0, reference,
                       m_decimals, text);
    }
    SetEdit(IDC_FUTURE_PERCENT_FIRST + f, text);
  }
}

// Runs for typing and for every SetEdit alike. Typing in value edit 1010 sets the guard to 1010
// and writes percentage edit 1020; that write calls this method again with target 1010, which
// matches the guard, so the nested call resets it and stops. The text being typed is thus never
// overwritten.
void CFutureDlg::OnEditChange(int id) {
  m_modified = TRUE;
  if (!m_holder) return;
  if (m_echoGuard == -1) m_echoGuard = id;
  CString typed;
  GetDlgItemText(id, typed);
  typed = typed.Left(100);
  const bool isValue = id >= IDC_FUTURE_VALUE_FIRST && id < IDC_FUTURE_VALUE_FIRST + (int)FUTURE_FIELDS;
  const int field = id - (isValue ? IDC_FUTURE_VALUE_FIRST : IDC_FUTURE_PERCENT_FIRST);
  const int reference = Reference(field);
  const int target = isValue ? IDC_FUTURE_PERCENT_FIRST + field : IDC_FUTURE_VALUE_FIRST + field;
  CString text;
  if (isValue) {
    const double p = ((double)ReadValue(field, typed) - reference) * 100.0;
    char out[64];
    FormatDoubleText2(p, 0, reference, field == FUTURE_VOLUME ? 2 : m_decimals, out, (int)sizeof out, 0);
    text = out;
  } else {
    // With a reference of 10000, typing 5 gives (0.05 + 1) * 10000 = 10500.
    const int v = RoundedInt((atof(typed) * 0.01 + 1) * reference);
    text = ValueText(field, v);
  }
  if (target == m_echoGuard) {
    m_echoGuard = -1;
    return;
  }
  SetEdit(target, text);
}

// Only the percentage is written here; its EN_CHANGE makes OnEditChange update the value.
void CFutureDlg::OnSpinDelta(int spinId, int delta) {
  const int edit = IDC_FUTURE_PERCENT_FIRST + (spinId - IDC_FUTURE_SPIN_FIRST);
  CString text;
  GetDlgItemText(edit, text);
  SetEdit(edit, StepPercentText(text, delta > 0));
  m_modified = TRUE;
}

BOOL CFutureDlg::StoreBar(const KLineRecord& bar) {
  if (!m_holder || !m_holder->PutBar(bar)) return FALSE;
  if (CWnd* parent = GetParent()) parent->Invalidate();
  return TRUE;
}

void CFutureDlg::OnPrevBar() {
  if (!m_holder) return;
  int n = 0;
  const KLineRecord* bars = m_holder->GetBars(&n);
  // Without bars the search gives -1, so j becomes -2 and the branch below sets it to 0 before any
  // bar is read.
  int j = FindNearestBar(bars, n, m_positionDate) - 1;
  if (j <= 0) {
    if (CWnd* prev = GetDlgItem(IDC_FUTURE_PREV)) prev->EnableWindow(FALSE);
    j = 0;
  }
  // The reference already is the bar before, so it moves up and only a new reference is fetched.
  // On reaching the first bar the reference stays equal to the current bar.
  m_current = m_reference;
  if (j > 0) m_reference = bars[j - 1];
  m_positionDate = (UINT)m_current.nTime;
  ExchangeBar(FALSE);
}

void CFutureDlg::OnNextBar() {
  if (!m_holder) return;
  int n = 0;
  // Asked anew at each press, since an earlier StoreBar may have lengthened the series.
  const KLineRecord* bars = m_holder->GetBars(&n);
  const int i = FindNearestBar(bars, n, m_positionDate);
  if (i != -1)
    if (CWnd* prev = GetDlgItem(IDC_FUTURE_PREV)) prev->EnableWindow(TRUE);
  m_reference = m_current;
  if (i + 1 >= n) {
    // Past the end a new bar starts flat at the last close, with volume and amount carried over:
    // the next bar after a close of 10500 has all four prices at 10500.
    m_current.nOpen = m_current.nHigh = m_current.nLow = m_current.nClose;
    m_current.nTime = (int)NextBarDate(m_holder->GetPeriodKind(), (UINT)m_current.nTime);
  } else {
    // Inside the series the next bar is the chart's own.
    m_current = bars[i + 1];
  }
  m_positionDate = (UINT)m_current.nTime;
  ExchangeBar(FALSE);
  // The bar enters the chart at once, without waiting for OnApply.
  StoreBar(m_current);
}

void CFutureDlg::OnApply() {
  if (!m_modified || !m_holder) return;
  // Only the six edited fields are read; the date stays that of m_current.
  ExchangeBar(TRUE);
  StoreBar(m_current);
  m_modified = FALSE;
}

void CFutureDlg::OnOK() {
  OnApply();
  CTevBaseDialog::OnOK();
}

// Nothing is undone: bars already stored by OnApply or OnNextBar stay in the chart.
void CFutureDlg::OnCancel() { CTevBaseDialog::OnCancel(); }

BOOL CFutureDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == EN_CHANGE && ((id >= IDC_FUTURE_VALUE_FIRST && id < IDC_FUTURE_VALUE_FIRST + (int)FUTURE_FIELDS) ||
                            (id >= IDC_FUTURE_PERCENT_FIRST && id < IDC_FUTURE_PERCENT_FIRST + (int)FUTURE_FIELDS))) {
    OnEditChange(id);
    return TRUE;
  }
  if (id == IDC_FUTURE_STOCK && code == CBN_SELCHANGE) {
    OnSelChangeStock();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    if (id == IDC_FUTURE_PREV) return OnPrevBar(), TRUE;
    if (id == IDC_FUTURE_NEXT) return OnNextBar(), TRUE;
    if (id == IDC_FUTURE_APPLY) return OnApply(), TRUE;
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}

BOOL CFutureDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->code == UDN_DELTAPOS && (int)header->idFrom >= IDC_FUTURE_SPIN_FIRST &&
      (int)header->idFrom < IDC_FUTURE_SPIN_FIRST + (int)FUTURE_FIELDS) {
    OnSpinDelta((int)header->idFrom, reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
    // A result of 0 lets the up-down control accept the change.
    if (result) *result = 0;
    return TRUE;
  }
  return CTevBaseDialog::OnNotify(wParam, lParam, result);
}

// ---- the K-line page as a holder

namespace {

// Adapts a chart page to the holder interface. It does not own the page, and the page must have a
// stock, because GetCode dereferences it.
class CTechAnalysisBarHolder : public CFutureBarHolder {
 public:
  explicit CTechAnalysisBarHolder(CCutTechAnalysis* page) : m_page(page) {}
  const CodeInfo& GetCode() const override { return m_page->GetStock()->m_code; }
  int GetPeriodKind() const override { return m_page->GetPeriod(); }
  const KLineRecord* GetBars(int* count) const override {
    if (count) *count = m_page->GetShownCount();
    // The cast needs the page's bar type to have the same memory layout as KLineRecord.
    return reinterpret_cast<const KLineRecord*>(m_page->GetBars());
  }
  BOOL PutBar(const KLineRecord& bar) override { return m_page->PutPredictedBar(bar); }

 private:
  CCutTechAnalysis* m_page;
};

}  // namespace

BOOL RunFutureBarDialog(CViewCutPage* view, CWnd* parent) {
  if (!view) return FALSE;
  // Owns the adapters while the dialog keeps raw pointers. Declared before the dialog, it is
  // destroyed after it.
  std::vector<std::unique_ptr<CTechAnalysisBarHolder>> owned;
  std::vector<CFutureBarHolder*> holders;
  CPtrArray boxes;
  boxes.Add(view);
  view->CollectBoxes(&boxes, TRUE, nullptr);
  for (INT_PTR i = 0; i < boxes.GetSize(); ++i) {
    auto* box = static_cast<CViewCutPage*>(boxes[i]);
    auto* page = box ? dynamic_cast<CCutTechAnalysis*>(box->GetCurrentPane()) : nullptr;
    // Boxes showing another kind of pane, or a chart without a stock, are passed over.
    if (!page || !page->GetStock()) continue;
    owned.push_back(std::make_unique<CTechAnalysisBarHolder>(page));
    holders.push_back(owned.back().get());
  }
  CFutureDlg dialog(holders, parent ? parent : view);
  dialog.DoModal();
  return TRUE;
}
