/*
 * Edits the dates, flags and scope of a calculation task. The constructor copies the caller's
 * scope into m_scope, which the dialog owns; the choose button asks the active child frame for
 * another, and OnCompileData takes in the reply. Dates, the exact ex-rights flag and the scope go
 * back to the caller in OnOK, while the two other check boxes write to the task as they are
 * clicked. A task without a start date switches the dialog to a single end date.
 */
#include "settings/DlgSelDatetime.h"

#include "app/MainFrm.h"
#include "foundation/TextIntPair.h"
#include "globals/Messages.h"
#include "grid/reports/GridAnalysis.h"
#include "pageframe/HostRoles.h"
#include "win32/Dialogs.h"
#include "win32/PickerControls.h"

BEGIN_MESSAGE_MAP(CDlgSelDatetime, CTevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
END_MESSAGE_MAP()

namespace {

// Bits of the job record's flags the dialog edits: the low byte's exact ex-rights, the high
// byte's every-bar hits and conditions that must hold together.
constexpr unsigned kExactExRights = 0x0020;
constexpr unsigned kAllHistoryHits = 0x1000;
constexpr unsigned kConditionsTogether = 0x0800;

constexpr DWORD kSelDateCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
const platform::DialogItem kSelDatetimeItems[] = {
    {WC_STATIC, IDC_SELDATE_FROM, 8, 11, 12, 9, SS_LEFT, "从"},
    {DATETIMEPICK_CLASS, IDC_SELDATE_START, 22, 8, 72, 14, WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, IDC_SELDATE_TO, 98, 11, 12, 9, SS_LEFT, "到"},
    {DATETIMEPICK_CLASS, IDC_SELDATE_END, 112, 8, 72, 14, WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, IDC_SELDATE_CALC, 188, 11, 20, 9, SS_LEFT, "计算"},
    {WC_BUTTON, IDC_SELDATE_EXACT, 8, 28, 80, 10, kSelDateCheck, "精确除权"},
    {WC_STATIC, IDC_SELDATE_SCOPE, 8, 44, 164, 26, SS_LEFT | WS_BORDER, ""},
    {WC_BUTTON, IDC_SELDATE_CHOOSE, 176, 44, 36, 14, WS_TABSTOP, "选择"},
    {WC_BUTTON, IDC_SELDATE_ALL_HITS, 8, 76, 204, 10, kSelDateCheck, "历史时段中，所有符合条件的全部选出。"},
    {WC_BUTTON, IDC_SELDATE_TOGETHER, 8, 88, 204, 10, kSelDateCheck, "当组合选股或排序时，条件必须同时成立。"},
    {WC_BUTTON, IDOK, 108, 106, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 162, 106, 50, 14, WS_TABSTOP, "取消"},
};

UINT RegisterSelDatetimeTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_SEL_DATETIME))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_SEL_DATETIME, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 220, 128,
         "设置更改", kSelDatetimeItems, (int)std::size(kSelDatetimeItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_SEL_DATETIME;
}

// Splits a yyyymmdd number: 19780101 / 10000 gives year 1978, 19780101 / 100 % 100 gives month 1
// and 19780101 % 100 gives day 1.
SYSTEMTIME DayOf(int date) {
  SYSTEMTIME day{};
  day.wYear = (WORD)(date / 10000);
  day.wMonth = (WORD)(date / 100 % 100);
  day.wDay = (WORD)(date % 100);
  return day;
}

// Items are matched by text wherever they stand, so a scope that was merely reordered counts as
// the same.
BOOL SameScope(const CPtrArray& caller, const CPtrArray& working) {
  if (caller.GetSize() != working.GetSize()) return FALSE;
  for (INT_PTR i = 0; i < caller.GetSize(); ++i) {
    const auto* wanted = static_cast<const TextIntPair*>(caller[i]);
    BOOL found = FALSE;
    for (INT_PTR k = 0; k < working.GetSize() && !found; ++k)
      found = wanted && static_cast<const TextIntPair*>(working[k])->text == wanted->text;
    if (!found) return FALSE;
  }
  return TRUE;
}

}  // namespace

CDlgSelDatetime::CDlgSelDatetime(CWnd* parent, CalcTask* task, CPtrArray* scope)
    : CTevBaseDialog(RegisterSelDatetimeTemplate(), parent), m_pTask(task), m_pCallerScope(scope) {
  // Working on a copy means that cancelling leaves the caller's scope alone. No window exists yet,
  // so ReplaceScope skips the text control and OnInitDialog fills it later.
  if (scope) ReplaceScope(*scope);
  if (task) m_nExactExRights = (task->flags & kExactExRights) ? 1 : 0;
}

CDlgSelDatetime::~CDlgSelDatetime() { ClearScope(); }

void CDlgSelDatetime::ClearScope() {
  for (INT_PTR i = 0; i < m_scope.GetSize(); ++i) delete static_cast<TextIntPair*>(m_scope[i]);
  m_scope.RemoveAll();
}

void CDlgSelDatetime::ReplaceScope(const CPtrArray& items) {
  // The items may be this dialog's own (a range dialog hands back what it read): copy first.
  CPtrArray copy;
  for (INT_PTR i = 0; i < items.GetSize(); ++i)
    if (const auto* item = static_cast<const TextIntPair*>(items[i])) copy.Add(new TextIntPair(*item));
  // Only now may the old items be deleted, as the source could be the same list. Append hands the
  // new pointers to m_scope, and the local array frees none of them when it goes.
  ClearScope();
  m_scope.Append(copy);
  if (::IsWindow(m_hWnd)) SetDlgItemText(IDC_SELDATE_SCOPE, GetScopeText());
}

CString CDlgSelDatetime::GetScopeText() const {
  CString text;
  for (INT_PTR i = 0; i < m_scope.GetSize(); ++i) {
    if (i) text += ",";
    text += static_cast<const TextIntPair*>(m_scope[i])->text;
  }
  return text;
}

// Gives the picked day as a yyyymmdd number, or 0 when the control is missing or holds no valid
// date.
int CDlgSelDatetime::ReadPicker(UINT id) const {
  SYSTEMTIME day{};
  CWnd* picker = GetDlgItem(id);
  if (!picker || picker->SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)&day) != GDT_VALID) return 0;
  CString text;
  text.Format("%04d%02d%02d", day.wYear, day.wMonth, day.wDay);
  return atoi(text);
}

void CDlgSelDatetime::SetPicker(UINT id, int date) {
  CWnd* picker = GetDlgItem(id);
  if (!picker) return;
  const SYSTEMTIME range[2] = {DayOf(19780101), DayOf(20380101)};
  picker->SendMessage(DTM_SETRANGE, GDTR_MIN | GDTR_MAX, (LPARAM)range);
  // Without a date the picker keeps the one it was created with, which is the current day, but its
  // range is already limited.
  if (date <= 0) return;
  SYSTEMTIME day = DayOf(date);
  picker->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&day);
}

BOOL CDlgSelDatetime::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  const int end = m_pTask ? m_pTask->endDate : 0;
  const int start = m_pTask ? m_pTask->startDate : 0;
  SetPicker(IDC_SELDATE_END, end);
  SetPicker(IDC_SELDATE_START, start);
  if (start <= 0) {
    // One calculation date: only the end picker, where the range began.
    CWnd* from = GetDlgItem(IDC_SELDATE_FROM);
    CWnd* picker = GetDlgItem(IDC_SELDATE_END);
    if (from && picker) {
      CRect label, place;
      from->GetWindowRect(&label);
      picker->GetWindowRect(&place);
      // GetWindowRect answers in screen coordinates, while MoveWindow on a child expects the
      // parent's client coordinates.
      ScreenToClient(&label);
      ScreenToClient(&place);
      picker->MoveWindow(label.left, place.top - 3, place.Width(), place.Height());
    }
    for (UINT id : {IDC_SELDATE_FROM, IDC_SELDATE_TO, IDC_SELDATE_START})
      if (CWnd* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
  }
  CheckDlgButton(IDC_SELDATE_EXACT, m_nExactExRights ? BST_CHECKED : BST_UNCHECKED);
  // Going through WORD keeps the low 16 bits, so a negative value brings no sign bits into the
  // tests.
  const unsigned flags = m_pTask ? (unsigned)(WORD)m_pTask->flags : 0;
  CheckDlgButton(IDC_SELDATE_ALL_HITS, (flags & kAllHistoryHits) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_SELDATE_TOGETHER, (flags & kConditionsTogether) ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(IDC_SELDATE_SCOPE, GetScopeText());
  return TRUE;
}

BOOL CDlgSelDatetime::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    if (id == IDC_SELDATE_CHOOSE) {
      ChooseScope();
      return TRUE;
    }
    if ((id == IDC_SELDATE_ALL_HITS || id == IDC_SELDATE_TOGETHER) && m_pTask) {
      // These two take effect at once, whatever the dialog ends with.
      const unsigned bit = id == IDC_SELDATE_ALL_HITS ? kAllHistoryHits : kConditionsTogether;
      unsigned flags = (WORD)m_pTask->flags;
      flags = IsDlgButtonChecked(id) ? (flags | bit) : (flags & ~bit);
      m_pTask->flags = (short)flags;
      return TRUE;
    }
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}

void CDlgSelDatetime::ChooseScope() {
  CWnd* frame = GetActiveChildFrame();
  // Code 2 passes this dialog along, so that the receiver can send its messages back to
  // OnCompileData.
  if (frame && ::IsWindow(frame->m_hWnd)) frame->SendMessage(g_nMsgCompileData, 2, (LPARAM)this);
}

// Code 1 delivers items, which are copied, so the sender keeps its own. Code 3 lends out the live
// m_scope; its item pointers are valid only until the next ReplaceScope or the end of the dialog.
LRESULT CDlgSelDatetime::OnCompileData(WPARAM wParam, LPARAM lParam) {
  if (wParam == 1) {
    if (lParam) ReplaceScope(*reinterpret_cast<const CPtrArray*>(lParam));
    return 0;
  }
  if (wParam == 3) return (LRESULT)&m_scope;
  return 0;
}

void CDlgSelDatetime::OnOK() {
  const int start = ReadPicker(IDC_SELDATE_START);
  const int end = ReadPicker(IDC_SELDATE_END);
  // Without a start date the start picker is hidden and its value means nothing, so it is neither
  // checked nor stored.
  const BOOL ranged = m_pTask && m_pTask->startDate > 0;
  // Equal days are refused too, as is an end that could not be read, since that reads as 0.
  // Returning here leaves the task and scope untouched.
  if (ranged && start >= end) {
    Host<CDialogHost>().Ask("起始时间设置错误。", "提示", MB_ICONEXCLAMATION);
    return;
  }
  m_nExactExRights = IsDlgButtonChecked(IDC_SELDATE_EXACT) ? 1 : 0;
  if (m_pTask) {
    if (end > 0 && m_pTask->endDate != end) m_pTask->endDate = end, m_bChanged = TRUE;
    if (ranged && m_pTask->startDate != start) m_pTask->startDate = start, m_bChanged = TRUE;
    unsigned flags = (WORD)m_pTask->flags;
    const unsigned exact = m_nExactExRights ? kExactExRights : 0;
    if ((flags & kExactExRights) != exact) {
      // Replaces that one bit and keeps the others: 0x1800 with the box checked becomes 0x1820.
      m_pTask->flags = (short)((flags & ~kExactExRights) | exact);
      m_bChanged = TRUE;
    }
  }
  if (m_pCallerScope) {
    // The comparison must run before the caller's items are deleted below. The caller's array has
    // to own heap-allocated pairs; it receives fresh copies, and pointers kept to its old items
    // become invalid.
    if (!SameScope(*m_pCallerScope, m_scope)) m_bChanged = TRUE;
    for (INT_PTR i = 0; i < m_pCallerScope->GetSize(); ++i) delete static_cast<TextIntPair*>(m_pCallerScope->GetAt(i));
    m_pCallerScope->RemoveAll();
    for (INT_PTR i = 0; i < m_scope.GetSize(); ++i)
      m_pCallerScope->Add(new TextIntPair(*static_cast<const TextIntPair*>(m_scope[i])));
  }
  // IDOK tells the caller that dates, exact ex-rights or scope were changed; confirming without
  // such a change ends like a cancel. The two boxes handled in OnCommand do not count here.
  if (m_bChanged)
    EndDialog(IDOK);
  else
    EndDialog(IDCANCEL);
}
