/*
 * Computes margins, fees, profit and target prices for one futures trade and edits the contract
 * varieties behind them. The calculator owns a FuturesSettings, which loads the ini file when
 * built and saves it when destroyed; the settings dialog works on that same object through a
 * pointer. A calculation moves the edits into members, passes them with the chosen contract to
 * ComputeFuturesFigures, and shows the stored figures through DoDataExchange. A position in either
 * variety list serves directly as an index into m_contracts, so lists and array must keep the same
 * order.
 */
#include "tools/DlgFuturesCalc.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "mfc/DataExchange.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr DWORD kEditFC = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kResultFC = SS_SUNKEN | SS_RIGHT;

// The variety list has no CBS_SORT, so its rows stay in the order they are added and match the
// contract array. WS_GROUP on the long button opens the radio group, and WS_GROUP on the open
// price edit ends it.
const DialogItem kItemsCalcFC[] = {
    {WC_STATIC, -1, 8, 10, 30, 8, SS_RIGHT, "品种:"},
    {WC_COMBOBOX, IDC_FC_VARIETY, 40, 8, 80, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_BUTTON, IDC_FC_MODIFY, 124, 7, 34, 14, WS_TABSTOP, "修改"},
    {WC_BUTTON, IDC_FC_LONG, 166, 9, 50, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "做多(&F)"},
    {WC_BUTTON, IDC_FC_SHORT, 218, 9, 50, 10, BS_AUTORADIOBUTTON, "做空(&E)"},
    {WC_STATIC, -1, 8, 30, 30, 8, SS_RIGHT, "开仓价:"},
    {WC_EDIT, IDC_FC_OPEN, 40, 28, 50, 12, kEditFC | WS_GROUP, ""},
    {WC_STATIC, -1, 94, 30, 30, 8, SS_RIGHT, "平仓价:"},
    {WC_EDIT, IDC_FC_CLOSE, 126, 28, 50, 12, kEditFC, ""},
    {WC_STATIC, -1, 180, 30, 24, 8, SS_RIGHT, "数量:"},
    {WC_EDIT, IDC_FC_QUANTITY, 206, 28, 50, 12, kEditFC | ES_NUMBER, ""},
    {WC_BUTTON, IDC_FC_RESULTS, 6, 46, 262, 102, BS_GROUPBOX, "计算结果..."},
    {WC_STATIC, -1, 10, 60, 56, 8, SS_RIGHT, "开仓保证金:"},
    {WC_STATIC, IDC_FC_OPEN_MARGIN, 68, 59, 60, 10, kResultFC, ""},
    {WC_STATIC, -1, 136, 60, 56, 8, SS_RIGHT, "平仓保证金:"},
    {WC_STATIC, IDC_FC_CLOSE_MARGIN, 194, 59, 60, 10, kResultFC, ""},
    {WC_STATIC, -1, 10, 76, 56, 8, SS_RIGHT, "交易手续费:"},
    {WC_STATIC, IDC_FC_FEES, 68, 75, 60, 10, kResultFC, ""},
    {WC_STATIC, -1, 136, 76, 56, 8, SS_RIGHT, "开仓总金额:"},
    {WC_STATIC, IDC_FC_OPEN_AMOUNT, 194, 75, 60, 10, kResultFC, ""},
    {WC_STATIC, -1, 10, 92, 56, 8, SS_RIGHT, "平仓总金额:"},
    {WC_STATIC, IDC_FC_CLOSE_AMOUNT, 68, 91, 60, 10, kResultFC, ""},
    {WC_STATIC, -1, 136, 92, 56, 8, SS_RIGHT, "纯  利  润:"},
    {WC_STATIC, IDC_FC_PROFIT, 194, 91, 60, 10, kResultFC, ""},
    {WC_STATIC, -1, 10, 108, 56, 8, SS_RIGHT, "纯利润率:"},
    {WC_STATIC, IDC_FC_RATIO, 68, 107, 60, 10, kResultFC, ""},
    {WC_STATIC, -1, 136, 108, 56, 8, SS_RIGHT, "平仓保本价:"},
    {WC_STATIC, IDC_FC_BREAK_EVEN, 194, 107, 60, 10, kResultFC, ""},
    {WC_STATIC, -1, 10, 124, 56, 8, SS_RIGHT, "最小盈利价:"},
    {WC_STATIC, IDC_FC_MIN_PROFIT, 68, 123, 60, 10, kResultFC, ""},
    {WC_STATIC, -1, 136, 124, 56, 8, SS_RIGHT, "最大止损价:"},
    {WC_STATIC, IDC_FC_MAX_LOSS, 194, 123, 60, 10, kResultFC, ""},
    {WC_BUTTON, IDOK, 40, 156, 56, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "计算(&S)"},
    {WC_BUTTON, IDC_FC_CLEAR, 110, 156, 56, 14, WS_TABSTOP, "清除(&L)"},
    {WC_BUTTON, IDCANCEL, 180, 156, 56, 14, WS_TABSTOP, "关闭(&C)"},
};

// The name box is CBS_DROPDOWN rather than CBS_DROPDOWNLIST, so that a new variety can be typed
// into it. The T0 controls have no size and cannot be seen, yet they are needed: ShowContract puts
// the T0 fee into its edit and StoreValues reads it back, which carries the value through an edit
// of the other fields.
const DialogItem kItemsSettingFC[] = {
    {WC_STATIC, -1, 8, 10, 56, 8, SS_RIGHT, "合约品种："},
    {WC_COMBOBOX, IDC_FS_NAME, 66, 8, 70, 100, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_BUTTON, IDC_FS_ADD, 140, 7, 34, 14, WS_TABSTOP, "增加"},
    {WC_BUTTON, IDC_FS_DELETE, 178, 7, 34, 14, WS_TABSTOP, "删除"},
    {WC_STATIC, -1, 8, 30, 56, 8, SS_RIGHT, "交易保证金："},
    {WC_EDIT, IDC_FS_MARGIN, 66, 28, 50, 12, kEditFC, ""},
    {WC_STATIC, -1, 120, 30, 10, 8, 0, "%"},
    {WC_STATIC, -1, 8, 48, 56, 8, SS_RIGHT, "交易手续费："},
    {WC_EDIT, IDC_FS_FEE, 66, 46, 50, 12, kEditFC, ""},
    {WC_BUTTON, IDC_FS_PER_MILLE, 120, 47, 24, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "‰"},
    {WC_BUTTON, IDC_FS_PER_LOT, 146, 47, 40, 10, BS_AUTORADIOBUTTON, "元/手"},
    {WC_EDIT, IDC_FS_T0_FEE, 0, 0, 0, 0, kEditFC | WS_GROUP, ""},
    {WC_BUTTON, IDC_FS_T0_PER_MILLE, 0, 0, 0, 0, BS_AUTORADIOBUTTON | WS_GROUP, "‰"},
    {WC_BUTTON, IDC_FS_T0_PER_LOT, 0, 0, 0, 0, BS_AUTORADIOBUTTON, "元/手"},
    {WC_STATIC, -1, 8, 66, 56, 8, SS_RIGHT, "每手单位："},
    {WC_EDIT, IDC_FS_UNIT, 66, 64, 50, 12, kEditFC | WS_GROUP, ""},
    {WC_STATIC, -1, 120, 66, 10, 8, 0, "吨"},
    {WC_STATIC, -1, 8, 84, 56, 8, SS_RIGHT, "最小盈利："},
    {WC_EDIT, IDC_FS_MIN_PROFIT, 66, 82, 50, 12, kEditFC, ""},
    {WC_STATIC, -1, 120, 84, 10, 8, 0, "%"},
    {WC_STATIC, -1, 8, 102, 56, 8, SS_RIGHT, "最大止损："},
    {WC_EDIT, IDC_FS_MAX_LOSS, 66, 100, 50, 12, kEditFC, ""},
    {WC_STATIC, -1, 120, 102, 10, 8, 0, "%"},
    {WC_BUTTON, IDOK, 60, 122, 46, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 116, 122, 46, 14, WS_TABSTOP, "取消"},
};

const DialogTemplate kTemplatesFC[] = {
    {IDD_FUTURES_CALC, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 274, 178,
     "期货计算器", kItemsCalcFC, (int)(sizeof kItemsCalcFC / sizeof kItemsCalcFC[0]), "宋体", 9},
    {IDD_FUTURES_SETTING, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 220, 144,
     "费率设置", kItemsSettingFC, (int)(sizeof kItemsSettingFC / sizeof kItemsSettingFC[0]), "宋体", 9},
};

// Both dialog constructors call this, and whichever comes first registers the two templates
// together.
void RegisterTemplateFC() {
  static const bool registered = (platform::RegisterDialogTemplates(kTemplatesFC), true);
  (void)registered;
}

// "%.3f" (or the given format) without trailing zeros and then a trailing point: 10.000 → 10.
CString TrimmedFC(float value, LPCSTR format = "%.3f") {
  CString text;
  text.Format(format, value);
  // Without a point the zeros belong to the number, and trimming them would turn 100 into 1. With
  // one, trimming stops at the point at the latest: 0.000 becomes "0." and then "0", and 1.250
  // becomes "1.25".
  if (text.Find('.') >= 0) {
    text.TrimRight('0');
    text.TrimRight('.');
  }
  return text;
}

// The variety lists by their window: the dialogs bind no control objects to them.
struct ComboFC {
  // Null when the dialog has no such item; the callers test it before they use the list.
  HWND h = nullptr;
  void ResetContent() const { ::SendMessage(h, CB_RESETCONTENT, 0, 0); }
  int AddString(LPCSTR text) const { return (int)::SendMessage(h, CB_ADDSTRING, 0, (LPARAM)text); }
  int SetCurSel(int i) const { return (int)::SendMessage(h, CB_SETCURSEL, i, 0); }
  int GetCurSel() const { return (int)::SendMessage(h, CB_GETCURSEL, 0, 0); }
  int DeleteString(int i) const { return (int)::SendMessage(h, CB_DELETESTRING, i, 0); }
};
ComboFC ComboOfFC(CWnd* dialog, int id) {
  CWnd* item = dialog->GetDlgItem(id);
  return ComboFC{item ? item->m_hWnd : nullptr};
}

}  // namespace

// ---- settings

FuturesSettings::FuturesSettings() : m_path(GetSpecialPath(SF_SETTING) + "FuturesCalc.ini") { Load(); }

// Save reads the contracts, so it has to come before they are freed.
FuturesSettings::~FuturesSettings() {
  Save();
  FreeContracts();
}

// The array holds bare pointers and deletes nothing itself. The cast back to FuturesContract is
// what lets the destructor run and release the name.
void FuturesSettings::FreeContracts() {
  for (INT_PTR i = 0; i < m_contracts.GetSize(); ++i) delete static_cast<FuturesContract*>(m_contracts[i]);
  m_contracts.RemoveAll();
}

// An index out of range gives null. A list selection can therefore be passed in unchecked: with
// nothing chosen it is -1, and the caller has only the null to handle.
FuturesContract* FuturesSettings::GetContract(int i) const {
  return i >= 0 && i < m_contracts.GetSize() ? static_cast<FuturesContract*>(m_contracts[i]) : nullptr;
}

// Gives the position of the first contract with exactly this name, case included, or -1.
int FuturesSettings::FindContract(const CString& name) const {
  for (int i = 0; i < (int)m_contracts.GetSize(); ++i)
    if (GetContract(i) && GetContract(i)->name == name) return i;
  return -1;
}

// The new contract goes to the end of the array, which owns it; the caller may fill it in but must
// not delete it. Names are not compared here, so OnAdd and StoreValues call FindContract first.
FuturesContract* FuturesSettings::AddContract(const CString& name) {
  auto* contract = new FuturesContract;
  contract->name = name;
  m_contracts.Add(contract);
  return contract;
}

// Replaces whatever is held with the file's content. Each key of the "futures" section is a
// variety name, and its value is a list of six numbers separated by semicolons.
void FuturesSettings::Load() {
  FreeContracts();
  CStringArray keys;
  ReadProfileSectionKeys("futures", keys, m_path);
  for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
    char value[512] = {};
    ::GetPrivateProfileString("futures", keys[k], "", value, sizeof value, m_path);
    // A key without a value is passed over silently, while one with too few fields is also written
    // to the run log.
    if (!*value) continue;
    CStringArray fields;
    SplitStringByText(value, ";", fields);
    if (fields.GetSize() < 6) {
      WriteRunLog(FormatErrorReport("Corvanex", ".\\DlgFuturesCalc", 73, value));
      continue;
    }
    // The fields come as margin, fee, unit, fee mode, T0 fee and T0 fee mode, which is not the
    // order of the struct. For example "10;0.3;5;0;0.2;0" means 10 percent margin, 0.3 per mille,
    // 5 tons a lot and a T0 fee of 0.2.
    FuturesContract* contract = AddContract(keys[k]);
    contract->margin = (float)atof(fields[0]);
    contract->fee = (float)atof(fields[1]);
    contract->unit = (float)atof(fields[2]);
    contract->feeMode = (BYTE)atoi(fields[3]);
    contract->t0Fee = (float)atof(fields[4]);
    contract->t0FeeMode = (BYTE)(int)atof(fields[5]);
  }
  // The targets and choices below are 0 when the file lacks them.
  char text[64] = {};
  ::GetPrivateProfileString("system", "Loss", "0", text, sizeof text, m_path);
  m_maxLoss = (float)atof(text);
  ::GetPrivateProfileString("system", "minprofit", "0", text, sizeof text, m_path);
  m_minProfit = (float)atof(text);
  m_direction = (int)::GetPrivateProfileInt("system", "Type", 0, m_path);
  m_variety = (int)::GetPrivateProfileInt("system", "Market", 0, m_path);
  m_t0 = (int)::GetPrivateProfileInt("system", "T0", 0, m_path);
}

void FuturesSettings::Save() {
  // The section is written whole, so a variety removed in the settings stays removed.
  ::WritePrivateProfileString("futures", nullptr, nullptr, m_path);
  for (int i = 0; i < (int)m_contracts.GetSize(); ++i) {
    const FuturesContract* c = GetContract(i);
    // The name becomes the key in the file, so a contract without one cannot be written.
    if (!c || c->name.IsEmpty()) continue;
    CString value;
    // The field order must stay the one Load reads by position; a change here needs the same
    // change there.
    value.Format("%.3f;%.3f;%2f;%d;%.3f;%d", c->margin, c->fee, c->unit, c->feeMode, c->t0Fee, c->t0FeeMode);
    ::WritePrivateProfileString("futures", c->name, value, m_path);
  }
  CString text;
  text.Format("%.3f", m_maxLoss);
  ::WritePrivateProfileString("system", "Loss", text, m_path);
  text.Format("%.3f", m_minProfit);
  ::WritePrivateProfileString("system", "minprofit", text, m_path);
  // The first pair spells out its type so that the plain braces after it can be read as the same
  // type.
  for (auto [key, value] : {std::pair<LPCSTR, int>{"Type", m_direction}, {"Market", m_variety}, {"T0", m_t0}}) {
    text.Format("%d", value);
    ::WritePrivateProfileString("system", key, text, m_path);
  }
}

// Amounts are price times lots times tons a lot. With open 3000, close 3100, 2 lots, 5 tons, 10
// percent margin and 0.3 per mille, the amounts are 30000 and 31000 and the margins 3000 and 3100.
// Fees are 61000 * 0.3 * 0.001 = 18.3, so a long trade nets 981.7.
FuturesFigures ComputeFuturesFigures(const FuturesContract& c, float open, float close, float quantity, int direction,
                                     float minProfit, float maxLoss) {
  FuturesFigures f;
  const float a = open * quantity * c.unit, b = close * quantity * c.unit;
  f.openAmount = a;
  f.closeAmount = b;
  f.openMargin = c.margin * a * 0.01f;
  f.closeMargin = b * c.margin * 0.01f;
  // A fee in yuan a lot is paid at opening and again at closing: 5 yuan on 2 lots makes 20. Every
  // mode other than 1 counts as per mille of both amounts together.
  f.fees = c.feeMode == 1 ? 2 * c.fee * quantity : (b + a) * c.fee * 0.001f;
  // Without lots there is no fee a lot to cover: the prices stay 0 rather than divide by zero.
  const float perLot = quantity != 0 ? f.fees / quantity : 0;
  // Long earns when the close is above the open, short when it is below, and the fees come off in
  // both cases. The target and stop distances are percentages of the open price, not of the
  // break-even price: 5 percent at 3000 is 150. They swap sides for a short trade.
  if (direction == 0) {
    f.profit = b - a - f.fees;
    f.breakEven = quantity != 0 ? perLot + open : 0;
    f.minProfitPrice = quantity != 0 ? f.breakEven + minProfit * open * 0.01f : 0;
    f.maxLossPrice = quantity != 0 ? f.breakEven - maxLoss * open * 0.01f : 0;
  } else {
    f.profit = a - b - f.fees;
    f.breakEven = quantity != 0 ? open - perLot : 0;
    f.minProfitPrice = quantity != 0 ? f.breakEven - minProfit * open * 0.01f : 0;
    f.maxLossPrice = quantity != 0 ? f.breakEven + maxLoss * open * 0.01f : 0;
  }
  // The ratio sets the profit against both margins plus the fees. In the example above that is
  // 981.7 / 6118.3, about 16.05 percent. The base is 0 when amounts and fees are all 0, hence the
  // test.
  const float base = f.fees + f.openMargin + f.closeMargin;
  f.ratio = base != 0 ? f.profit / base * 100 : 0;
  return f;
}

// ---- the calculator

IMPLEMENT_DYNAMIC(CDlgFuturesCalc, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgFuturesCalc, CTevBaseDialog)
  ON_CBN_SELCHANGE(IDC_FC_VARIETY, OnVarietyChange)
  ON_BN_CLICKED(IDC_FC_LONG, OnLong)
  ON_BN_CLICKED(IDC_FC_SHORT, OnShort)
  ON_BN_CLICKED(IDC_FC_MODIFY, OnModify)
  ON_BN_CLICKED(IDC_FC_CLEAR, OnClear)
END_MESSAGE_MAP()

CDlgFuturesCalc::CDlgFuturesCalc(CWnd* parent) : CTevBaseDialog((RegisterTemplateFC(), IDD_FUTURES_CALC), parent) {}

CDlgFuturesCalc::~CDlgFuturesCalc() = default;

// Open, close and quantity travel both ways, the ten results only towards the window. The early
// return on saving keeps the result boxes from being parsed as input.
void CDlgFuturesCalc::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_FC_OPEN, m_open);
  DDX_Text(pDX, IDC_FC_CLOSE, m_close);
  DDX_Text(pDX, IDC_FC_QUANTITY, m_quantity);
  if (pDX->m_bSaveAndValidate) return;
  const struct {
    int id;
    float value;
  } results[] = {
      {IDC_FC_OPEN_MARGIN, m_figures.openMargin}, {IDC_FC_CLOSE_MARGIN, m_figures.closeMargin},
      {IDC_FC_FEES, m_figures.fees},              {IDC_FC_OPEN_AMOUNT, m_figures.openAmount},
      {IDC_FC_CLOSE_AMOUNT, m_figures.closeAmount}, {IDC_FC_PROFIT, m_figures.profit},
      {IDC_FC_RATIO, m_figures.ratio},            {IDC_FC_BREAK_EVEN, m_figures.breakEven},
      {IDC_FC_MIN_PROFIT, m_figures.minProfitPrice}, {IDC_FC_MAX_LOSS, m_figures.maxLossPrice},
  };
  for (const auto& r : results) {
    // DDX_Text takes a reference it may write to, and the table is const, so it gets a copy.
    float value = r.value;
    DDX_Text(pDX, r.id, value);
  }
}

// Nothing is computed yet, so the results first appear as zeros. The direction comes from the
// settings file.
BOOL CDlgFuturesCalc::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  CheckRadioButton(IDC_FC_LONG, IDC_FC_SHORT, m_settings.m_direction == 1 ? IDC_FC_SHORT : IDC_FC_LONG);
  FillVarieties();
  UpdateData(FALSE);
  return TRUE;
}

void CDlgFuturesCalc::FillVarieties() {
  ComboFC combo = ComboOfFC(this, IDC_FC_VARIETY);
  const ComboFC* list = combo.h ? &combo : nullptr;
  if (!list) return;
  // OnModify calls this again on a filled list, so the old rows must go first.
  list->ResetContent();
  // A null entry is removed rather than skipped, because a skipped one would shift every later row
  // against its array index. The index moves on only when an entry stays.
  for (INT_PTR i = 0; i < m_settings.m_contracts.GetSize();) {
    const FuturesContract* contract = m_settings.GetContract((int)i);
    if (!contract) {
      m_settings.m_contracts.RemoveAt(i);
      continue;
    }
    list->AddString(contract->name);
    ++i;
  }
  // An index past the end leaves nothing chosen, and Calculate then finds no contract.
  list->SetCurSel(m_settings.m_variety);
  // An empty variety list would leave the user guessing why nothing computes.
  SetDlgItemText(IDC_FC_RESULTS, m_settings.m_contracts.GetSize() > 0 ? "计算结果..."
                                                                       : "计算结果...（未设合约品种：按“修改”增加）");
}

// Works on the members, not on the edits: OnOK first brings the typed values in with
// UpdateData(TRUE). Nor does it show anything, which is left to the UpdateData(FALSE) that its
// callers run afterwards. Without a contract m_figures keeps its previous content.
BOOL CDlgFuturesCalc::Calculate() {
  ComboFC combo = ComboOfFC(this, IDC_FC_VARIETY);
  const ComboFC* list = combo.h ? &combo : nullptr;
  const FuturesContract* contract = list ? m_settings.GetContract(list->GetCurSel()) : nullptr;
  if (!contract) {
    MessageBox("计算失败", "提示");
    return FALSE;
  }
  m_figures = ComputeFuturesFigures(*contract, m_open, m_close, m_quantity, m_settings.m_direction,
                                    m_settings.m_minProfit, m_settings.m_maxLoss);
  return TRUE;
}

// The base OnOK is left out on purpose of the button: 计算 must leave the window open for the next
// trade. When an edit cannot be read, the handler stops before the figures change.
void CDlgFuturesCalc::OnOK() {
  if (!UpdateData(TRUE)) return;
  Calculate();
  UpdateData(FALSE);
}

void CDlgFuturesCalc::OnVarietyChange() {
  Calculate();
  UpdateData(FALSE);
}

// Only the direction is noted here; the figures follow at the next calculation. It is saved with
// the settings when the dialog object goes.
void CDlgFuturesCalc::OnLong() { m_settings.m_direction = 0; }
void CDlgFuturesCalc::OnShort() { m_settings.m_direction = 1; }

// The settings dialog changes m_settings itself, so after OK there is nothing to copy back: the
// list is refilled from it and the figures are worked out again with the new rates. With no
// variety chosen it is given -1, which it turns into the first contract.
void CDlgFuturesCalc::OnModify() {
  ComboFC combo = ComboOfFC(this, IDC_FC_VARIETY);
  const ComboFC* list = combo.h ? &combo : nullptr;
  CDlgFuturesSetting setting(&m_settings, list ? list->GetCurSel() : -1, this);
  if (setting.DoModal() != IDOK) return;
  FillVarieties();
  Calculate();
  UpdateData(FALSE);
}

// Inputs and figures go to 0, while the variety, the direction and the targets stay.
void CDlgFuturesCalc::OnClear() {
  m_open = m_close = m_quantity = 0;
  m_figures = FuturesFigures();
  UpdateData(FALSE);
}

// ---- the settings dialog

IMPLEMENT_DYNAMIC(CDlgFuturesSetting, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgFuturesSetting, CTevBaseDialog)
  ON_CBN_SELCHANGE(IDC_FS_NAME, OnNameChange)
  ON_BN_CLICKED(IDC_FS_ADD, OnAdd)
  ON_BN_CLICKED(IDC_FS_DELETE, OnDelete)
END_MESSAGE_MAP()

CDlgFuturesSetting::CDlgFuturesSetting(FuturesSettings* settings, int current, CWnd* parent)
    : CTevBaseDialog((RegisterTemplateFC(), IDD_FUTURES_SETTING), parent), m_settings(settings), m_current(current) {}

BOOL CDlgFuturesSetting::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (const ComboFC combo = ComboOfFC(this, IDC_FS_NAME); combo.h && m_settings) {
    const ComboFC* list = &combo;
    // Null entries are dropped here as in FillVarieties, so that each row number equals its array
    // index.
    for (INT_PTR i = 0; i < m_settings->m_contracts.GetSize();) {
      if (!m_settings->GetContract((int)i)) {
        m_settings->m_contracts.RemoveAt(i);
        continue;
      }
      list->AddString(m_settings->GetContract((int)i)->name);
      ++i;
    }
  }
  // With nothing chosen in the calculator the first contract is taken; if there is none,
  // ShowContract finds null and returns.
  if (m_current == -1) m_current = 0;
  ShowContract();
  // The targets belong to the settings as a whole, not to a contract. ShowContract leaves before
  // showing them when the list is empty, so they are set here as well.
  if (m_settings) {
    SetDlgItemText(IDC_FS_MIN_PROFIT, TrimmedFC(m_settings->m_minProfit));
    SetDlgItemText(IDC_FS_MAX_LOSS, TrimmedFC(m_settings->m_maxLoss));
  }
  return TRUE;
}

// Copies the current contract and the shared targets into the controls. Without a contract it
// changes nothing, and the previous texts stay.
void CDlgFuturesSetting::ShowContract() {
  const FuturesContract* c = m_settings ? m_settings->GetContract(m_current) : nullptr;
  if (!c) return;
  if (const ComboFC list = ComboOfFC(this, IDC_FS_NAME); list.h) list.SetCurSel(m_current);
  SetDlgItemText(IDC_FS_MARGIN, TrimmedFC(c->margin));
  SetDlgItemText(IDC_FS_FEE, TrimmedFC(c->fee));
  SetDlgItemText(IDC_FS_UNIT, TrimmedFC(c->unit, "%.2f"));
  SetDlgItemText(IDC_FS_T0_FEE, TrimmedFC(c->t0Fee));
  CheckRadioButton(IDC_FS_PER_MILLE, IDC_FS_PER_LOT, c->feeMode == 1 ? IDC_FS_PER_LOT : IDC_FS_PER_MILLE);
  CheckRadioButton(IDC_FS_T0_PER_MILLE, IDC_FS_T0_PER_LOT, c->t0FeeMode == 1 ? IDC_FS_T0_PER_LOT : IDC_FS_T0_PER_MILLE);
  SetDlgItemText(IDC_FS_MIN_PROFIT, TrimmedFC(m_settings->m_minProfit));
  SetDlgItemText(IDC_FS_MAX_LOSS, TrimmedFC(m_settings->m_maxLoss));
}

// This comes when a row is picked, not while a name is typed; OnAdd reads typed text from the box
// itself.
void CDlgFuturesSetting::OnNameChange() {
  if (const ComboFC list = ComboOfFC(this, IDC_FS_NAME); list.h) m_current = list.GetCurSel();
  ShowContract();
}

void CDlgFuturesSetting::OnAdd() {
  if (!m_settings) return;
  CString name;
  GetDlgItemText(IDC_FS_NAME, name);
  name.Trim();
  if (name.IsEmpty()) return;
  // The name is the key in the ini file: of two contracts with one name, the later would overwrite
  // the earlier when saved.
  if (m_settings->FindContract(name) >= 0) {
    MessageBox("对不起，此名称已使用!", "提示");
    return;
  }
  m_settings->AddContract(name);  // every value 0 until stored
  // The array and the unsorted list both append, so the last index fits both. The edits keep the
  // texts they show, and OK stores those in the new contract.
  m_current = (int)m_settings->m_contracts.GetSize() - 1;
  if (const ComboFC combo = ComboOfFC(this, IDC_FS_NAME); combo.h) {
    const ComboFC* list = &combo;
    list->AddString(name);
    list->SetCurSel(m_current);
  }
}

// The object is deleted while the index still leads to it, and then its array entry and its list
// row go together so that the later rows still match.
void CDlgFuturesSetting::OnDelete() {
  if (!m_settings || !m_settings->GetContract(m_current)) return;
  delete m_settings->GetContract(m_current);
  m_settings->m_contracts.RemoveAt(m_current);
  if (const ComboFC list = ComboOfFC(this, IDC_FS_NAME); list.h) list.DeleteString(m_current);
  // Deleting the last of three contracts moves the index from 2 to 1. Deleting the only one gives
  // -1, which ShowContract and StoreValues treat as no contract.
  if (m_current >= (int)m_settings->m_contracts.GetSize()) m_current = (int)m_settings->m_contracts.GetSize() - 1;
  ShowContract();
}

BOOL CDlgFuturesSetting::StoreValues() {
  if (!m_settings) return FALSE;
  FuturesContract* c = m_settings->GetContract(m_current);
  // With no current contract the typed name decides, so a first variety can be entered and
  // confirmed without pressing 增加. A name already in the settings is reused, not added twice.
  if (!c) {
    CString name;
    GetDlgItemText(IDC_FS_NAME, name);
    name.Trim();
    const int found = m_settings->FindContract(name);
    if (found >= 0) {
      m_current = found;
      c = m_settings->GetContract(found);
    } else if (!name.IsEmpty()) {
      c = m_settings->AddContract(name);
      m_current = (int)m_settings->m_contracts.GetSize() - 1;
    }
    // Reached when the name is empty too: there is nothing to store into, and FALSE keeps the
    // dialog open.
    if (!c) {
      WriteRunLog(FormatErrorReport("Corvanex", ".\\DlgFuturesCalc", 386, "加入不成功"));
      return FALSE;
    }
  }
  // Digits and points only; empty counts as 0.
  auto read = [&](int id, float& field, LPCSTR refusal) {
    CString text;
    GetDlgItemText(id, text);
    text.Trim();
    // SpanIncluding returns the leading run of allowed characters, which equals the text only if
    // no other character occurs. "-5" and "1e3" are refused this way, while an empty text passes
    // and atof makes it 0.
    if (text.SpanIncluding("0123456789.") != text) {
      MessageBox(refusal, "提示");
      if (CWnd* edit = GetDlgItem(id)) edit->SetFocus();
      return false;
    }
    field = (float)atof(text);
    return true;
  };
  // Each value is stored as soon as its own text passes, and the first refusal ends the run with
  // the focus on that edit.
  if (!read(IDC_FS_MARGIN, c->margin, "不合法的保证金比例!")) return FALSE;
  if (!read(IDC_FS_FEE, c->fee, "不合法的交易手续费!")) return FALSE;
  if (!read(IDC_FS_UNIT, c->unit, "不合法的手数单位!")) return FALSE;
  c->feeMode = IsDlgButtonChecked(IDC_FS_PER_LOT) ? 1 : 0;
  if (!read(IDC_FS_T0_FEE, c->t0Fee, "不合法的T+0手续费!")) return FALSE;
  c->t0FeeMode = IsDlgButtonChecked(IDC_FS_T0_PER_LOT) ? 1 : 0;
  if (!read(IDC_FS_MIN_PROFIT, m_settings->m_minProfit, "不合法的最小盈利!")) return FALSE;
  if (!read(IDC_FS_MAX_LOSS, m_settings->m_maxLoss, "不合法的最大止损!")) return FALSE;
  return TRUE;
}

void CDlgFuturesSetting::OnOK() {
  // A value that is not a number keeps the dialog open on that field.
  if (!StoreValues()) return;
  EndDialog(IDOK);
}

// The settings file is written when `dialog` goes out of scope, as its FuturesSettings member is
// destroyed then.
void RunFuturesCalculator(CWnd* parent) {
  CDlgFuturesCalc dialog(parent);
  dialog.DoModal();
}
