/*
 * Builds the alarm settings sheet from two pages, plus a small modal dialog for the break prices
 * of one stock. The stock page edits its own copy of the engine's records, taken in the sheet's
 * constructor, while the conditions page fills its controls straight from the engine when its
 * window is created. Edits stay in the controls and that copy until the sheet is confirmed.
 * Confirm then checks the conditions, hands both pages to the engine, has the new quotes requested
 * and saves the file. The dialog templates are built in code and must be registered before a page
 * or dialog is constructed.
 */
#include "jobs/alarm/HQAlarmSetSheet.h"

#include <cctype>
#include <cstdlib>

#include "chartbase/MainDataObject.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "jobs/picker/SelectStockDlg.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

// One condition of the conditions page.
struct AlarmCondition {
  int check;
  const char* label;
  // Flag of this condition in the engine's m_nConditionMask.
  int bit;
  int edit;       // 0: no threshold
  int threshold;  // slot of the engine's thresholds
  const char* unit;
  // Told to the user when the ticked threshold does not parse; null where there is no edit,
  // because Validate skips those rows before reading it.
  const char* invalid;
};
// In the order the thresholds are checked.
const AlarmCondition kConditions[] = {
    {10131, "创新高", ALARM_NEW_HIGH, 0, -1, nullptr, nullptr},
    {10132, "创新低", ALARM_NEW_LOW, 0, -1, nullptr, nullptr},
    {10133, "停板预警", ALARM_HALT, 0, -1, nullptr, nullptr},
    {10134, "涨幅比率:", ALARM_RISE, 10171, ALARM_T_RISE, "%", "请输入正确的涨幅数据"},
    {10135, "跌幅比率:", ALARM_FALL, 10172, ALARM_T_FALL, "%", "请输入正确的跌幅数据"},
    {10136, "量比比率:", ALARM_VOLUME_RATIO, 10173, ALARM_T_VOLUME_RATIO, "%", "请输入正确的量比数据"},
    {10140, "委比比率:", ALARM_BID_ASK_RATIO, 10174, ALARM_T_BID_ASK_RATIO, "%", "请输入正确的委比数据"},
    {10141, "委差限值:", ALARM_BID_ASK_DIFFERENCE, 10175, ALARM_T_BID_ASK_DIFFERENCE, "", "请输入正确的委差数据"},
    {10137, "异常大笔升跌比率:", ALARM_BIG_DEAL_MOVE, 10176, ALARM_T_BIG_DEAL_MOVE, "%", "请输入正确的异常大笔升跌数据"},
    {10138, "异常大笔限值:", ALARM_BIG_DEAL_AMOUNT, 10043, ALARM_T_BIG_DEAL_AMOUNT, "万元", "请输入正确的异常大笔限值数据"},
    {10139, "异常大笔份额比率:", ALARM_BIG_DEAL_SHARE, 10044, ALARM_T_BIG_DEAL_SHARE, "%", "请输入正确的异常大笔份额数据"},
};

// Lays the page out from kConditions. The first three entries have no threshold and share one row
// at x 12, 82 and 152; each later one gets its own line, from y 28 for index 3 to y 133 for index
// 10, above the defaults button at 152. Moving an entry without a threshold past the third place
// would give it an edit box with id 0.
std::vector<DialogItem> ConditionItems() {
  std::vector<DialogItem> items;
  constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
  for (int i = 0; i < 3; ++i) items.push_back({WC_BUTTON, kConditions[i].check, (short)(12 + 70 * i), 10, 64, 10, kCheck, kConditions[i].label});
  for (int i = 3; i < (int)std::size(kConditions); ++i) {
    const short y = (short)(28 + 15 * (i - 3));
    items.push_back({WC_BUTTON, kConditions[i].check, 12, y, 90, 10, kCheck, kConditions[i].label});
    items.push_back({WC_EDIT, kConditions[i].edit, 106, (short)(y - 1), 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""});
    items.push_back({WC_STATIC, -1, 170, y, 30, 9, SS_LEFT, kConditions[i].unit});
  }
  items.push_back({WC_BUTTON, IDC_ALARM_DEFAULTS, 12, 152, 70, 14, WS_TABSTOP, "系统默认设置"});
  return items;
}

// Single selection lets SelectedRecord stop at the first selected row, and LVS_SHOWSELALWAYS keeps
// that row visible while one of the buttons has the focus.
const DialogItem kStockItems[] = {
    {"SysListView32", IDC_ALARM_STOCK_LIST, 7, 7, 250, 130, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_ALARM_ADD, 7, 142, 40, 14, WS_TABSTOP, "增加"},
    {WC_BUTTON, IDC_ALARM_REMOVE, 51, 142, 40, 14, WS_TABSTOP, "删除"},
    {WC_BUTTON, IDC_ALARM_MODIFY, 95, 142, 40, 14, WS_TABSTOP, "修改"},
    {WC_BUTTON, IDC_ALARM_CLEAR_STOCKS, 139, 142, 40, 14, WS_TABSTOP, "清空"},
    {WC_BUTTON, IDC_ALARM_SHOW_ON_HIT, 7, 160, 160, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "触发时弹出预警对话框"},
};

// The confirming button has the id IDOK and is the default, so Enter ends in
// CDlgHQAlarmParam::OnOK as a click does.
const DialogItem kParamItems[] = {
    {WC_STATIC, IDC_PARAM_STOCK, 10, 8, 150, 9, SS_LEFT, ""},
    {WC_STATIC, -1, 10, 26, 36, 9, SS_LEFT, "上破价:"},
    {WC_EDIT, IDC_PARAM_UPPER, 48, 24, 80, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 10, 44, 36, 9, SS_LEFT, "下破价:"},
    {WC_EDIT, IDC_PARAM_LOWER, 48, 42, 80, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 40, 64, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 96, 64, 50, 14, WS_TABSTOP, "取消"},
};

// The constructors call this inside their base initializer, through a comma expression, so the
// template exists before the base class receives its id. Finding the first template means all
// three were registered before. The item arrays are static because a template holds only a pointer
// to them.
void RegisterAlarmSheetTemplates() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_ALARM_CONDITIONS))) return;
  static const std::vector<DialogItem> conditions = ConditionItems();
  constexpr DWORD kPage = WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT;
  static const DialogTemplate templates[] = {
      {IDD_ALARM_CONDITIONS, kPage, 0, 0, 264, 174, "预警条件", conditions.data(), (int)conditions.size(), "宋体", 9},
      {IDD_ALARM_STOCKS, kPage, 0, 0, 264, 174, "指定品种", kStockItems, (int)std::size(kStockItems), "宋体", 9},
      {IDD_ALARM_PARAM, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 170, 86,
       "修改绝对预警条件", kParamItems, (int)std::size(kParamItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

int Tell(LPCSTR text, LPCSTR caption, UINT type) { return Host<CDialogHost>().Ask(text, caption, type); }

// The length is capped at 16 because a name that fills its field need not end in a zero byte. A
// code missing from the market tables reads as "___".
CString StockNameOf(const CodeInfo& code) {
  const CStockInfo* stock = FindStockByCode(&code, FALSE);
  return stock ? CString(stock->m_szName, (int)strnlen(stock->m_szName, 16)) : CString("___");
}

CString CodeText(const CodeInfo& code) { return CString(code.szCode, (int)strnlen(code.szCode, 6)); }

CString Number(LPCSTR format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

}  // namespace

// For example " -3.5 " gives -3.5, while "1.2.3" fails at its second point and "1-2" at its minus
// sign. On FALSE the value is left untouched; a null pointer asks for the check alone.
BOOL ParseAlarmNumber(const CString& textArg, double* value) {
  CString text = textArg;
  text.Trim(" \t\r\n");
  int points = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    // A byte of a Chinese character can be negative as a plain char, and isdigit is undefined for
    // such values, hence the cast below.
    const char c = text[i];
    if (c == '.') {
      if (++points > 1) return FALSE;
    } else if (c == '-') {
      if (i != 0) return FALSE;
    } else if (!isdigit((unsigned char)c)) {
      return FALSE;
    }
  }
  if (value) *value = text.IsEmpty() ? 0 : atof(text);
  return TRUE;
}

// ---- conditions page

BEGIN_MESSAGE_MAP(CHQAlarmSetPageCon, CTevPropertyPage)
  ON_BN_CLICKED(IDC_ALARM_DEFAULTS, OnSystemDefaults)
END_MESSAGE_MAP()

CHQAlarmSetPageCon::CHQAlarmSetPageCon() : CTevPropertyPage((RegisterAlarmSheetTemplates(), (UINT)IDD_ALARM_CONDITIONS)) {}

BOOL CHQAlarmSetPageCon::OnInitDialog() {
  CTevPropertyPage::OnInitDialog();
  CRect page, button;
  GetClientRect(&page);
  if (CWnd* defaults = GetDlgItem(IDC_ALARM_DEFAULTS)) {
    defaults->GetWindowRect(&button);
    ScreenToClient(&button);
    // Moves the button to 30 pixels above the page's bottom edge: on a page 300 high, a button of
    // 23 starts at 247. On a page too low for that it would leave the top, so it keeps its
    // template position.
    if (page.Height() > button.Height() + 30)
      defaults->SetWindowPos(nullptr, button.left, page.bottom - 30 - button.Height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  LoadFromEngine();
  return TRUE;
}

// Thresholds are shown with two decimals, and a later confirmation reads that text back, not the
// engine's full value.
void CHQAlarmSetPageCon::LoadFromEngine() {
  if (!m_pAlarm || !m_hWnd) return;
  for (const AlarmCondition& c : kConditions) {
    CheckDlgButton(c.check, (m_pAlarm->m_nConditionMask & c.bit) ? BST_CHECKED : BST_UNCHECKED);
    if (c.edit) SetDlgItemText(c.edit, Number("%.2f", m_pAlarm->m_thresholds[c.threshold]));
  }
}

// A page without a window holds no edits, so it counts as valid. Unticked conditions are skipped,
// so bad text beside an empty box does not block the confirmation.
BOOL CHQAlarmSetPageCon::Validate(CString* message) {
  if (!m_hWnd) return TRUE;
  for (const AlarmCondition& c : kConditions) {
    if (!c.edit || IsDlgButtonChecked(c.check) != BST_CHECKED) continue;
    CString text;
    GetDlgItemText(c.edit, text);
    if (!ParseAlarmNumber(text, nullptr)) {
      if (message) *message = c.invalid;
      return FALSE;
    }
  }
  return TRUE;
}

// Without a window there are no boxes to read, and the engine must keep its mask. Otherwise the
// mask is rebuilt from nothing, so a flag not listed in kConditions is dropped. The threshold of
// an unticked condition keeps its old value in the engine, whatever its edit says.
void CHQAlarmSetPageCon::ApplyToEngine() {
  if (!m_pAlarm || !m_hWnd) return;
  int mask = 0;
  for (const AlarmCondition& c : kConditions) {
    const BOOL on = IsDlgButtonChecked(c.check) == BST_CHECKED;
    if (on) mask |= c.bit;
    if (!c.edit || !on) continue;
    CString text;
    GetDlgItemText(c.edit, text);
    double value = 0;
    if (ParseAlarmNumber(text, &value)) m_pAlarm->m_thresholds[c.threshold] = value;
  }
  m_pAlarm->m_nConditionMask = mask;
}

// Changes the controls only; the engine sees the defaults when the sheet is confirmed. Every
// condition is ticked except ALARM_HALT.
void CHQAlarmSetPageCon::OnSystemDefaults() {
  for (const AlarmCondition& c : kConditions) {
    CheckDlgButton(c.check, c.bit == ALARM_HALT ? BST_UNCHECKED : BST_CHECKED);
    if (c.edit) SetDlgItemText(c.edit, Number("%.2f", kAlarmDefaultThresholds[c.threshold]));
  }
}

// ---- stock page

BEGIN_MESSAGE_MAP(CHQAlarmSetPageStock, CTevPropertyPage)
  ON_BN_CLICKED(IDC_ALARM_ADD, OnAdd)
  ON_BN_CLICKED(IDC_ALARM_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_ALARM_MODIFY, OnModify)
  ON_BN_CLICKED(IDC_ALARM_CLEAR_STOCKS, OnClear)
  ON_BN_CLICKED(IDC_ALARM_SHOW_ON_HIT, OnShowOnHit)
  ON_NOTIFY(NM_DBLCLK, IDC_ALARM_STOCK_LIST, OnListDoubleClick)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnWizardChoice)
END_MESSAGE_MAP()

CHQAlarmSetPageStock::CHQAlarmSetPageStock() : CTevPropertyPage((RegisterAlarmSheetTemplates(), (UINT)IDD_ALARM_STOCKS)) {}

// Needs m_pAlarm set first, since without an engine the copy is just left empty. The show-on-hit
// choice is not part of the engine and is fetched separately.
void CHQAlarmSetPageStock::CopyFromEngine() {
  m_workRecords.RemoveAll();
  if (m_pAlarm) m_workRecords.Copy(m_pAlarm->m_records);
  m_nShowOnHit = GetAlarmShowOnHit();
}

BOOL CHQAlarmSetPageStock::OnInitDialog() {
  CTevPropertyPage::OnInitDialog();
  // The template has already created the list control; m_stockList must be attached to it before
  // any column or row is added.
  m_stockList.SubclassDlgItem(IDC_ALARM_STOCK_LIST, this);
  m_stockList.SetExtendedStyle(m_stockList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  const char* titles[] = {"代  码", "名  称", "上破价", "下破价"};
  for (int i = 0; i < 4; ++i) m_stockList.InsertColumn(i, titles[i], LVCFMT_CENTER, 80);
  FillList();
  UpdateButtons();
  return TRUE;
}

// Rebuilds the rows and their record indexes together. With three records whose second stock is
// unknown, rows 0 and 1 map to records 0 and 2.
void CHQAlarmSetPageStock::FillList() {
  if (!m_stockList.m_hWnd) return;
  m_stockList.DeleteAllItems();
  m_rowRecords.RemoveAll();
  for (INT_PTR i = 0; i < m_workRecords.GetSize(); ++i) {
    const AlarmRecord& r = m_workRecords[i];
    // Only the row is left out: the record stays in m_workRecords and still goes back to the
    // engine in OnApply.
    if (!FindStockByCode(&r.code, FALSE)) continue;
    const int row = m_stockList.InsertItem(m_stockList.GetItemCount(), CodeText(r.code));
    m_stockList.SetItemText(row, 1, StockNameOf(r.code));
    m_stockList.SetItemText(row, 2, Number("%.3f", r.upper));
    m_stockList.SetItemText(row, 3, Number("%.3f", r.lower));
    m_rowRecords.Add((int)i);
  }
  CheckDlgButton(IDC_ALARM_SHOW_ON_HIT, m_nShowOnHit ? BST_CHECKED : BST_UNCHECKED);
}

// Goes by the records, not the rows, so records without a row can still be cleared.
void CHQAlarmSetPageStock::UpdateButtons() {
  for (int id : {IDC_ALARM_REMOVE, IDC_ALARM_MODIFY, IDC_ALARM_CLEAR_STOCKS})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(m_workRecords.GetSize() > 0);
}

// The result is an index into m_workRecords, or -1 with nothing selected. It holds only until the
// records change.
int CHQAlarmSetPageStock::SelectedRecord() {
  const int row = m_stockList.GetNextItem(-1, LVNI_SELECTED);
  // Rows keep the index of their record, so a record of an unknown stock shifts nothing.
  return row >= 0 && row < m_rowRecords.GetSize() ? m_rowRecords[row] : -1;
}

BOOL CHQAlarmSetPageStock::AddStock(CStockInfo* stock) {
  if (!stock) return FALSE;
  for (INT_PTR i = 0; i < m_workRecords.GetSize(); ++i) {
    const CodeInfo& code = m_workRecords[i].code;
    // A stock is the same when both market type and all six code bytes match; equal codes in
    // different markets are two stocks.
    if (code.wMarketType == stock->m_code.wMarketType && memcmp(code.szCode, stock->m_code.szCode, 6) == 0) {
      CString text;
      text.Format("加入股票%s(%s)不成功:已经存在!", (LPCSTR)StockNameOf(code), (LPCSTR)CodeText(code));
      Tell(text, "提示", MB_OK | MB_ICONWARNING);
      return FALSE;
    }
  }
  m_workRecords.Add(CQvAlarmManager::CreateAlarmRecord(stock, stock->m_code));
  FillList();
  // The new record was appended, so its row is the last one.
  const int last = m_stockList.GetItemCount() - 1;
  if (last >= 0) {
    m_stockList.SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_stockList.EnsureVisible(last, FALSE);
  }
  UpdateButtons();
  return TRUE;
}

void CHQAlarmSetPageStock::RemoveSelected() {
  const int record = SelectedRecord();
  if (record < 0) {
    Tell("请先选择一支商品!", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  m_workRecords.RemoveAt(record);
  // Records behind the removed one have moved down by one, so the row indexes must be rebuilt
  // before the next selection is read.
  FillList();
  UpdateButtons();
}

void CHQAlarmSetPageStock::ModifySelected() {
  // The row is remembered because FillList deletes all items and the selection with them. Editing
  // prices changes neither order nor count, so the same row is still right afterwards.
  const int row = m_stockList.GetNextItem(-1, LVNI_SELECTED);
  const int record = SelectedRecord();
  if (record < 0) {
    Tell("请先选择一支商品!", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  // The dialog writes through this pointer into the array, so no record may be added or removed
  // while it is open.
  CDlgHQAlarmParam dialog(this, &m_workRecords[record]);
  if (dialog.DoModal() != IDOK) return;
  FillList();
  m_stockList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_stockList.SetFocus();
}

// Empties the working copy only; cancelling the sheet leaves the engine's list as it was.
void CHQAlarmSetPageStock::ClearAll() {
  if (Tell("真的清空所有商品吗?", "确认", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  m_workRecords.RemoveAll();
  FillList();
  UpdateButtons();
}

void CHQAlarmSetPageStock::OnAdd() {
  // The button is no key for the keyboard wizard: it opens the stock picker, where several
  // stocks can be chosen at once (typing over the page still opens the wizard).
  CSelectStockDlg picker(this);
  CPtrArray chosen;
  picker.m_nMode = PICK_SEVERAL;
  picker.m_pResultArray = &chosen;
  if (picker.DoModal() != IDOK) return;
  // The result is ignored on purpose of the loop: a stock already watched brings its message, and
  // the remaining ones are still added.
  for (INT_PTR i = 0; i < chosen.GetSize(); ++i) AddStock(static_cast<CStockInfo*>(chosen[i]));
  m_stockList.SetFocus();
}

// FillList sets the box from m_nShowOnHit, so without this update the next refill would undo the
// user's tick.
void CHQAlarmSetPageStock::OnShowOnHit() { m_nShowOnHit = IsDlgButtonChecked(IDC_ALARM_SHOW_ON_HIT) == BST_CHECKED; }

void CHQAlarmSetPageStock::OnListDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  ModifySelected();
}

// Answers -1 when no scope came along and 1 otherwise, even if no stock was added.
LRESULT CHQAlarmSetPageStock::OnWizardChoice(WPARAM, LPARAM lParam) {
  if (!lParam) return -1;
  const auto* scope = reinterpret_cast<const StockScope*>(lParam);
  // A code the market tables do not know adds nothing, without a message.
  if (CStockInfo* stock = FindStockByCode(&scope->code, FALSE)) AddStock(stock);
  m_stockList.SetFocus();
  return 1;
}

// This page has no edit field, so typed keys can be offered to the wizard first. A key it takes
// goes no further; the rest get the usual dialog handling.
BOOL CHQAlarmSetPageStock::PreTranslateMessage(MSG* pMsg) {
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && OpenKeyboardWizardOnKey(this, pMsg)) return TRUE;
  return CTevPropertyPage::PreTranslateMessage(pMsg);
}

// Hands over the working copy and the show-on-hit choice but writes no alarm file; Confirm saves
// afterwards. A missing engine is logged and still answers TRUE, so it does not hold the sheet
// open.
BOOL CHQAlarmSetPageStock::OnApply() {
  if (!m_pAlarm) {
    WriteErrorReport("Corvanex", ".\\HQAlarmSetPageStock", 541, "设置数据错误");
    return TRUE;
  }
  m_pAlarm->SetRecords(m_workRecords);
  SetAlarmShowOnHit(m_nShowOnHit);
  return TRUE;
}

// ---- sheet

CHQAlarmSetSheet::CHQAlarmSetSheet(LPCSTR caption, CWnd* parent, UINT startPage, CQvAlarmManager* alarm)
    : CQvPropertySheetBase(caption, parent, startPage), m_pAlarm(alarm) {
  m_conditionPage.m_pAlarm = alarm;
  m_stockPage.m_pAlarm = alarm;
  AddPage(&m_conditionPage);
  AddPage(&m_stockPage);
  // Must come after m_pAlarm is set above, and before the page's window is created, because its
  // OnInitDialog lists these records.
  m_stockPage.CopyFromEngine();
}

BOOL CHQAlarmSetSheet::OnInitDialog() {
  CQvPropertySheetBase::OnInitDialog();
  // The base keeps its tab strip short; these pages need their whole height below the tabs.
  if (CTabCtrl* tab = GetTabControl()) {
    // The page size of the templates in dialog units, turned into pixels for the sheet's font by
    // MapDialogRect.
    CRect page(0, 0, 264, 174), strip, display;
    ::MapDialogRect(m_hWnd, &page);
    tab->GetWindowRect(&strip);
    ScreenToClient(&strip);
    display = strip;
    // Shrinks the copy of the strip's rectangle to the area left for a page below the tabs.
    tab->AdjustRect(FALSE, &display);
    // If the page needs 348 pixels and the tabs leave 300, extra is 48: the tab control and the
    // sheet grow by 48 and the buttons move down by 48.
    const int extra = page.Height() - display.Height();
    if (extra > 0) {
      tab->SetWindowPos(nullptr, 0, 0, strip.Width(), strip.Height() + extra, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      for (int id : {IDOK, IDCANCEL, IDC_SHEET_APPLY, IDHELP})
        if (CWnd* button = GetDlgItem(id)) {
          CRect b;
          button->GetWindowRect(&b);
          ScreenToClient(&b);
          button->SetWindowPos(nullptr, b.left, b.top + extra, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      CRect sheet;
      GetWindowRect(&sheet);
      SetWindowPos(nullptr, 0, 0, sheet.Width(), sheet.Height() + extra, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  CWnd* apply = GetDlgItem(IDC_SHEET_APPLY);
  CWnd* cancel = GetDlgItem(IDCANCEL);
  CWnd* ok = GetDlgItem(IDOK);
  if (apply && cancel && ok) {
    CRect applyRect, cancelRect;
    // Both places are read before anything moves, since OK takes the place Cancel is about to
    // leave. Apply is hidden, Cancel goes to its place, and the row has no gap.
    apply->GetWindowRect(&applyRect);
    cancel->GetWindowRect(&cancelRect);
    ScreenToClient(&applyRect);
    ScreenToClient(&cancelRect);
    apply->ShowWindow(SW_HIDE);
    cancel->MoveWindow(&applyRect);
    cancel->SetWindowText("取消");
    ok->MoveWindow(&cancelRect);
    ok->SetWindowText("确定");
    cancel->ShowWindow(SW_SHOW);
    ok->ShowWindow(SW_SHOW);
  }
  SetActivePage(&m_stockPage);
  // The stock page gave its list the focus: TRUE would hand it to the sheet's first button, and
  // keys typed over the page would never reach the keyboard wizard.
  return FALSE;
}

// The order matters: the thresholds are checked before anything is handed over, so a bad one
// leaves the engine unchanged.
BOOL CHQAlarmSetSheet::Confirm() {
  CString message;
  if (!m_conditionPage.Validate(&message)) {
    Tell(message, "提示", MB_OK);
    return FALSE;
  }
  if (!ApplyAll()) return FALSE;
  // The conditions page has no OnApply of its own, so its mask and thresholds are written here, in
  // time for the save below.
  m_conditionPage.ApplyToEngine();
  // The quotes of the new list are asked for once the list is in the engine.
  if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendMessage(g_nMsgCompileData, 43, -1);
  // When saving fails the engine already runs with the new settings; only the file lacks them. The
  // sheet stays open, so OK can try again.
  if (m_pAlarm && !m_pAlarm->Save()) {
    Tell("保存条件时发生意外，文件:" + GetProgramDir() + "Setting\\HqAlarm.Dat" + "无法打开!", "提示", MB_OK);
    return FALSE;
  }
  return TRUE;
}

BOOL CHQAlarmSetSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Caught before the base class, so that the sheet closes only when Confirm succeeds. TRUE is
  // returned either way, which keeps the base from handling a refused OK.
  if (LOWORD(wParam) == IDOK) {
    if (Confirm()) EndDialog(IDOK);
    return TRUE;
  }
  return CQvPropertySheetBase::OnCommand(wParam, lParam);
}

// ---- break prices

CDlgHQAlarmParam::CDlgHQAlarmParam(CWnd* parent, AlarmRecord* record)
    : CTevBaseDialog((RegisterAlarmSheetTemplates(), (UINT)IDD_ALARM_PARAM), parent), m_pRecord(record) {
  // Without a record both prices stay 0.
  if (record) m_upper = record->upper, m_lower = record->lower;
}

BOOL CDlgHQAlarmParam::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_PARAM_UPPER, Number("%.3f", m_upper));
  SetDlgItemText(IDC_PARAM_LOWER, Number("%.3f", m_lower));
  if (m_pRecord) {
    CString text;
    text.Format("%s %s", (LPCSTR)StockNameOf(m_pRecord->code), (LPCSTR)CodeText(m_pRecord->code));
    SetDlgItemText(IDC_PARAM_STOCK, text);
  }
  return TRUE;
}

void CDlgHQAlarmParam::OnOK() {
  struct Field {
    int id;
    const char* invalid;
    const char* negative;
  } const fields[] = {{IDC_PARAM_UPPER, "上破价输入不合法!", "上破价不能小于0,请重新输入!"},
                      {IDC_PARAM_LOWER, "下破价输入不合法!", "下破价不能小于0,请重新输入!"}};
  // Both fields are parsed into this array first; an early return leaves the dialog open with the
  // members and the record unchanged.
  double values[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    CString text;
    GetDlgItemText(fields[i].id, text);
    // Leading blanks must go, or the sign test below would miss the minus in " -1.5".
    text.TrimLeft();
    if (!ParseAlarmNumber(text, &values[i])) {
      Tell(fields[i].invalid, "提示", MB_OK | MB_ICONWARNING);
      return;
    }
    // ParseAlarmNumber accepts a leading minus, so a negative price gets this far and is refused
    // with its own message.
    if (text.Left(1) == "-") {
      Tell(fields[i].negative, "提示", MB_OK | MB_ICONWARNING);
      return;
    }
  }
  // Both prices change together or not at all.
  m_upper = values[0], m_lower = values[1];
  // The record belongs to the stock page's working copy, so the engine gets these prices only when
  // the sheet is confirmed.
  if (m_pRecord) m_pRecord->upper = m_upper, m_pRecord->lower = m_lower;
  CTevBaseDialog::OnOK();
}
