/*
 * Collects a date range, a sort criterion and a set of markets, and hands them to the active page
 * frame as one request. The markets live in a static array shared by all instances: OnInitDialog
 * seeds it when empty, OnCompileData lets other windows read or replace it, and both OnOK and
 * OnCancel empty it. Dates travel as yyyymmdd integers between the pickers, the members and the
 * request. OnOK sends the request synchronously, so the data it points to has to live only until
 * that call returns.
 */
#include "settings/DateRangeDlg.h"

#include "chartbase/PublicData.h"
#include "foundation/TextIntPair.h"
#include "formula/StockItemInfo.h"
#include "globals/Messages.h"
#include "pageframe/HostRoles.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "rightgrids/GridPhaseReport.h"
#include "win32/Dialogs.h"
#include "win32/PickerControls.h"

// 成交额 has no sort command of its own: its radio stays grayed rather than sending another
// criterion's sort under its name.
const UINT CDateRangeDlg::kCriterionIds[6] = {1336, 1877, 1878, 1370, 1163, 1164};
// Runs parallel to kCriterionIds, so entries must be added or moved in both. A 0 means that the
// criterion has no command; OnInitDialog and FillRequest then fall back to index 0.
const int CDateRangeDlg::kSortCommands[6] = {29913, 29916, 29914, 29915, 0, 29917};

// The message number is a variable filled at run time, which an ordinary ON_MESSAGE entry with a
// constant does not suit.
BEGIN_MESSAGE_MAP(CDateRangeDlg, CTevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
END_MESSAGE_MAP()

namespace {

constexpr DWORD kRangeRadio = BS_AUTORADIOBUTTON;
// Only the first radio has WS_GROUP, and the next control with it is the choose button, so the six
// radios form one group in which checking one clears the others.
const platform::DialogItem kDateRangeItems[] = {
    {WC_STATIC, -1, 8, 10, 40, 10, SS_LEFT, "起始日期"},
    {DATETIMEPICK_CLASS, IDC_RANGE_START, 50, 8, 90, 14, WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 150, 10, 40, 10, SS_LEFT, "终止日期"},
    {DATETIMEPICK_CLASS, IDC_RANGE_END, 192, 8, 90, 14, WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, -1, 8, 28, 274, 42, BS_GROUPBOX, "排序类型"},
    {WC_BUTTON, 1336, 14, 40, 60, 10, kRangeRadio | WS_GROUP | WS_TABSTOP, "涨跌幅度"},
    {WC_BUTTON, 1877, 80, 40, 60, 10, kRangeRadio, "振荡幅度"},
    {WC_BUTTON, 1878, 146, 40, 60, 10, kRangeRadio, "换手率"},
    {WC_BUTTON, 1370, 212, 40, 60, 10, kRangeRadio, "量比幅度"},
    {WC_BUTTON, 1163, 14, 54, 60, 10, kRangeRadio | WS_DISABLED, "成交额"},
    {WC_BUTTON, 1164, 80, 54, 60, 10, kRangeRadio, "用户自定义"},
    {WC_STATIC, IDC_RANGE_FORMULA, 146, 54, 130, 10, SS_LEFT | WS_DISABLED, ""},
    {WC_BUTTON, -1, 8, 74, 274, 36, BS_GROUPBOX, "股票范围："},
    {WC_STATIC, IDC_RANGE_SCOPE, 14, 88, 200, 16, SS_LEFT, ""},
    {WC_BUTTON, IDC_RANGE_CHOOSE, 222, 86, 54, 14, WS_TABSTOP | WS_GROUP, "选择范围"},
    {WC_BUTTON, IDC_RANGE_EXACT, 8, 116, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "精确除权"},
    {WC_STATIC, -1, 74, 116, 100, 10, SS_LEFT, "请确保历史数据完整!"},
    {WC_BUTTON, IDOK, 176, 132, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 232, 132, 50, 14, WS_TABSTOP, "取消"},
};

// Runs while the constructor's base argument is evaluated, so the template is known before the
// base class receives its ID. Later dialogs find it registered and skip the table.
UINT RegisterDateRangeTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_DATE_RANGE))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_DATE_RANGE, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 290, 152,
         "阶段排序", kDateRangeItems, (int)std::size(kDateRangeItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_DATE_RANGE;
}

}  // namespace

// CPtrArray does not free what it points to; entries must be allocated with new and removed
// through ClearSharedScope.
CPtrArray& CDateRangeDlg::SharedScope() {
  static CPtrArray scope;  // TextIntPair*, owned
  return scope;
}

void CDateRangeDlg::ClearSharedScope() {
  CPtrArray& scope = SharedScope();
  for (INT_PTR i = 0; i < scope.GetSize(); ++i) delete static_cast<TextIntPair*>(scope[i]);
  scope.RemoveAll();
}

CDateRangeDlg::CDateRangeDlg(CWnd* parent) : CTevBaseDialog(RegisterDateRangeTemplate(), parent) {}
CDateRangeDlg::~CDateRangeDlg() = default;

void CDateRangeDlg::SetPicker(UINT id, int date) {
  SYSTEMTIME day{};
  // 20240315 splits into 2024, then 202403 % 100 = 3, then 15.
  day.wYear = (WORD)(date / 10000), day.wMonth = (WORD)(date / 100 % 100), day.wDay = (WORD)(date % 100);
  SendDlgItemMessage(id, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&day);
}

int CDateRangeDlg::ReadPicker(UINT id) const {
  SYSTEMTIME day{};
  // The reverse of SetPicker: 2024, 3 and 15 give 20240315. A picker that reports no valid date
  // yields 0.
  if (const_cast<CDateRangeDlg*>(this)->SendDlgItemMessage(id, DTM_GETSYSTEMTIME, 0, (LPARAM)&day) != GDT_VALID) return 0;
  return day.wYear * 10000 + day.wMonth * 100 + day.wDay;
}

CString CDateRangeDlg::GetScopeText() const {
  const CPtrArray& scope = SharedScope();
  CString text;
  for (INT_PTR i = 0; i < scope.GetSize(); ++i) {
    if (i) text += ",";
    text += static_cast<const TextIntPair*>(scope[i])->text;
  }
  // The placeholder appears when there are no entries or their joined text is empty.
  return text.IsEmpty() ? CString("目前空，请选择") : text;
}

BOOL CDateRangeDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  SYSTEMTIME range[2]{};
  range[0].wYear = 1978, range[0].wMonth = 1, range[0].wDay = 1;
  range[1].wYear = 2038, range[1].wMonth = 1, range[1].wDay = 1;
  for (UINT id : {IDC_RANGE_START, IDC_RANGE_END}) {
    // The first element is the lower limit and the second the upper. The limits are set before
    // SetPicker fills in the dates.
    SendDlgItemMessage(id, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, (LPARAM)range);
    SendDlgItemMessage(id, DTM_SETFORMAT, 0, (LPARAM) "yyyy年MM月dd日");
  }
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  const int today = now.wYear * 10000 + now.wMonth * 100 + now.wDay;
  SetPicker(IDC_RANGE_END, m_endDate ? m_endDate : today);
  // Subtracting 10000 lowers only the year: with an end of 20240315 the start becomes 20230315.
  // Dates already held in the members take precedence.
  SetPicker(IDC_RANGE_START, m_startDate ? m_startDate : (m_endDate ? m_endDate : today) - 10000);
  CPtrArray& scope = SharedScope();
  if (scope.GetSize() == 0) {
    // The page's current kind, else the two A-share markets.
    StockItemInfo item;
    CQvChildFrame* frame = GetActivePageFrame();
    auto* commands = frame ? dynamic_cast<CPageCommandView*>(frame->GetCutPageView()) : nullptr;
    std::vector<WORD> kinds;
    // Without a frame, a command view, a current item or a nonzero market type, the two fixed
    // kinds are used.
    if (commands && commands->GetCurrentItem(item) && item.code.wMarketType) kinds.push_back(item.code.wMarketType);
    else kinds = {0x1101, 0x1201};
    for (WORD kind : kinds) {
      auto* entry = new TextIntPair;
      entry->value = kind;
      // The low four bits are passed as the subtype, 1 for 0x1101. If no name comes back, the kind
      // itself is shown in hex, here "1101".
      entry->text = GetPublicData()->GetMarketSubTypeName(kind, kind & 0xF);
      if (entry->text.IsEmpty()) entry->text.Format("%04X", kind);
      scope.Add(entry);
    }
  }
  CheckDlgButton(IDC_RANGE_EXACT, BST_CHECKED);
  // An index outside 0 to 5, or one without a command such as 4, is reset to the first criterion.
  if (m_criterion < 0 || m_criterion > 5 || kSortCommands[m_criterion] == 0) m_criterion = 0;
  CheckRadioButton(kCriterionIds[0], kCriterionIds[5], kCriterionIds[m_criterion]);
  m_previousCriterion = m_criterion;
  SetDlgItemText(IDC_RANGE_SCOPE, GetScopeText());
  return TRUE;
}

LRESULT CDateRangeDlg::OnCompileData(WPARAM wParam, LPARAM lParam) {
  // Hands out the live array, not a copy; its entries are gone after the next ClearSharedScope.
  if (wParam == 3) return (LRESULT)&SharedScope();
  if (wParam != 1 || !lParam) return 0;
  const auto* chosen = reinterpret_cast<const CPtrArray*>(lParam);
  // The entries are copied, so the sender keeps its own array. That array must not be the shared
  // one, which is emptied before the copying starts.
  ClearSharedScope();
  for (INT_PTR i = 0; i < chosen->GetSize(); ++i)
    if (const auto* item = static_cast<const TextIntPair*>(chosen->GetAt(i))) SharedScope().Add(new TextIntPair(*item));
  SetDlgItemText(IDC_RANGE_SCOPE, GetScopeText());
  return 1;
}

// Fills everything except the markets, which OnOK attaches. On FALSE the request is left
// untouched.
BOOL CDateRangeDlg::FillRequest(RangeSettingsRecord& request) {
  const int start = ReadPicker(IDC_RANGE_START), end = ReadPicker(IDC_RANGE_END);
  // Integers in yyyymmdd form compare in date order, so 20240101 to 20231231 is refused while a
  // single day is accepted.
  if (end < start) return FALSE;
  for (int i = 0; i < 6; ++i)
    if (IsDlgButtonChecked(kCriterionIds[i])) m_criterion = i;
  request.endDate = end;
  request.beginDate = start;
  request.command = kSortCommands[m_criterion] ? kSortCommands[m_criterion] : kSortCommands[0];
  request.flag = IsDlgButtonChecked(IDC_RANGE_EXACT) ? 1 : 0;
  request.formula = nullptr;
  return TRUE;
}

void CDateRangeDlg::OnOK() {
  CQvChildFrame* frame = GetActivePageFrame();
  // With no frame to receive the request, the dialog stays open and keeps its scope.
  if (!frame) return;
  RangeSettingsRecord request{};
  if (!FillRequest(request)) {
    Host<CDialogHost>().Ask("起始时间设置错误", "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The receiver gets separate entries in its own record type, built from the shared scope.
  CPtrArray markets;
  for (INT_PTR i = 0; i < SharedScope().GetSize(); ++i) {
    const auto* item = static_cast<const TextIntPair*>(SharedScope()[i]);
    markets.Add(new PhaseMarketEntry{item->text, item->value});
  }
  request.markets = &markets;
  // SendMessage returns only after the frame has handled the request. The request, the array and
  // its entries die right afterwards, so a posted message would leave the frame with dangling
  // pointers.
  frame->SendMessage(g_nMsgCompileData, 70, (LPARAM)&request);
  for (INT_PTR i = 0; i < markets.GetSize(); ++i) delete static_cast<PhaseMarketEntry*>(markets[i]);
  ClearSharedScope();
  CTevBaseDialog::OnOK();
}

void CDateRangeDlg::OnCancel() {
  // Dropping the scope makes the next opening seed it again from the page shown then.
  ClearSharedScope();
  CTevBaseDialog::OnCancel();
}

BOOL CDateRangeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && id == IDC_RANGE_CHOOSE) {
    // The dialog passes itself along, so the receiver can send a new market list back to
    // OnCompileData with wParam 1.
    if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendMessage(g_nMsgCompileData, 2, (LPARAM)this);
    return TRUE;
  }
  // The radio IDs are not consecutive, so the click is looked up in the table and its index
  // becomes the criterion.
  if (HIWORD(wParam) == BN_CLICKED)
    for (int i = 0; i < 6; ++i)
      if (id == kCriterionIds[i]) {
        // The user's formula needs the formula library's chooser, which this build does not reach
        // from here: the criterion chosen before comes back.
        if (i == 5) {
          CheckRadioButton(kCriterionIds[0], kCriterionIds[5], kCriterionIds[m_previousCriterion]);
          return TRUE;
        }
        // Records the last accepted choice, the one that a click on the user formula radio returns
        // to.
        m_previousCriterion = m_criterion = i;
        return TRUE;
      }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}
