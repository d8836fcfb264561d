/*
 * Shows and edits a stock's ex-rights items: bonus shares, rights shares, rights price and cash
 * dividend by date. The edit dialog loads a stock into its list view, and the record dialog edits
 * a copy of one item, which AddItem or ChangeItem then writes to the stock's own list. Row numbers
 * double as list indexes, so both must change together and keep the same order. After a change the
 * active page frame is sent a message with the item or list concerned. Shares and cash are stored
 * per share but shown and typed per ten shares.
 */
#include "download/ExRightsEditDlg.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "download/ImportExportDialog.h"
#include "globals/Messages.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

const DialogItem kEditItems[] = {
    {WC_STATIC, IDC_EXRIGHTS_NAME, 7, 7, 200, 9, SS_LEFT, ""},
    {WC_LISTVIEW, IDC_EXRIGHTS_STOCKS, 7, 20, 80, 160, LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER, ""},
    {WC_LISTVIEW, IDC_EXRIGHTS_LIST, 92, 20, 200, 160, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_EXRIGHTS_ADD, 298, 20, 60, 14, WS_TABSTOP, "新增(&A)"},
    {WC_BUTTON, IDC_EXRIGHTS_MODIFY, 298, 37, 60, 14, WS_TABSTOP, "修改(&M)"},
    {WC_BUTTON, IDC_EXRIGHTS_DELETE, 298, 54, 60, 14, WS_TABSTOP, "删除(&D)"},
    {WC_BUTTON, IDC_EXRIGHTS_IMPORT, 298, 78, 60, 14, WS_TABSTOP, "除权引入(&I)"},
    {WC_BUTTON, IDC_EXRIGHTS_EXPORT, 298, 95, 60, 14, WS_TABSTOP | WS_DISABLED, "除权输出(&O)"},
    {WC_BUTTON, IDC_EXRIGHTS_F10_FINANCE, 298, 119, 60, 14, WS_TABSTOP | WS_DISABLED, "&F10财务引入"},
    {WC_BUTTON, IDC_EXRIGHTS_FINANCE_EXPORT, 298, 136, 60, 14, WS_TABSTOP | WS_DISABLED, "财务输出(&C)"},
    {WC_BUTTON, IDC_EXRIGHTS_FINANCE_IMPORT, 298, 153, 60, 14, WS_TABSTOP, "财务引入(&R)"},
    {WC_BUTTON, IDCANCEL, 298, 170, 60, 14, WS_TABSTOP, "关闭"},
};

const DialogItem kRecordItems[] = {
    {WC_STATIC, -1, 7, 9, 40, 9, SS_LEFT, "除权日期:"},
    {DATETIMEPICK_CLASS, IDC_RECORD_DATE, 50, 7, 80, 13, WS_TABSTOP, ""},
    {WC_BUTTON, -1, 7, 26, 190, 60, BS_GROUPBOX, "权息信息(每十股)"},
    {WC_STATIC, -1, 14, 40, 30, 9, SS_LEFT, "送股"},
    {WC_EDIT, IDC_RECORD_BONUS, 45, 38, 50, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 104, 40, 30, 9, SS_LEFT, "红利"},
    {WC_EDIT, IDC_RECORD_CASH, 137, 38, 50, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 14, 62, 30, 9, SS_LEFT, "配股"},
    {WC_EDIT, IDC_RECORD_RIGHTS, 45, 60, 50, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 104, 62, 30, 9, SS_LEFT, "配股价"},
    {WC_EDIT, IDC_RECORD_PRICE, 137, 60, 50, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_RECORD_GUESS, 7, 92, 56, 14, WS_TABSTOP | WS_DISABLED, "猜测除权"},
    {WC_BUTTON, IDOK, 91, 92, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 147, 92, 50, 14, WS_TABSTOP, "取消"},
};

// Both templates are registered together, so finding the first means both are there. The dialog
// constructors call this inside the base initializer, because the template must exist before the
// base class is given its id.
void RegisterExRightsTemplates() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_EXRIGHTS_EDIT))) return;
  static const DialogTemplate templates[] = {
      {IDD_EXRIGHTS_EDIT, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 365, 190,
       "财务/除权数据", kEditItems, (int)std::size(kEditItems), "宋体", 9},
      {IDD_EXRIGHTS_RECORD, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 204, 112,
       "除权数据", kRecordItems, (int)std::size(kRecordItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

// Items taken out of a stock's list stay allocated: a chart may still hold them in its bars'
// event chains, and they are few.
std::vector<ExRightsItem*>& RetiredItems() {
  // Allocated once and never deleted, so the retired pointers outlast static destruction at exit
  // as well.
  static auto* items = new std::vector<ExRightsItem*>;
  return *items;
}

// Packs a date as decimal yyyymmdd, so 15 March 2024 becomes 20240315 and comparing two such
// numbers compares the dates.
int ExRightsDateOf(const CTime& t) { return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay(); }

CString ExRightsDateText(int day) {
  CString text;
  text.Format("%04d/%02d/%02d", day / 10000, day / 100 % 100, day % 100);
  return text;
}

// An empty or non-numeric field reads as 0, which matches the record dialog leaving zero values
// blank.
double ReadRecordNumber(CWnd* dialog, UINT id) {
  CString text;
  dialog->GetDlgItemText(id, text);
  return atof(text);
}

}  // namespace

// Derives the two adjustment terms from the per-share values, so it must run again whenever one of
// those changes. With bonus 0.5, rights 0.3, price 4 and cash 0.1, the factor is 1.8 and the cash
// term is 4 * 0.3 - 0.1 = 1.1. A plain dividend of 0.2 gives factor 1 and cash term -0.2.
void ComputeExRightsTerms(ExRightsItem& item) {
  const float shares = item.fBonus + item.fRights;
  item.fFactor = shares == 0 ? 1.0f : 1.0f + shares;
  item.fCashTerm = item.fPrice * item.fRights - item.fCash;
}

CString ExRightsValueText(double value) {
  CString text;
  text.Format("%.3f", value);
  if (text.Find('.') >= 0) {
    // Zeros go first and the point second: 3.500 becomes 3.5, and 10.000 becomes "10." and then
    // 10. The point stops the first trim from eating the zero of 10.
    text.TrimRight('0');
    text.TrimRight('.');
  }
  return text;
}

// Gives every item of the stock the same kind and hands the list to the frame. Returns 0 when
// done, 3 without a frame, -1 without a code and -2 when the stock has no list or an empty one.
int SetExRightsKind(CQvChildFrame* frame, const CodeInfo* code, BYTE kind) {
  if (!frame) return 3;
  int result = 0;
  CExRightsList* list = code ? GetExRightsList(code) : nullptr;
  if (!code) {
    result = -1;
  } else if (!list || list->GetSize() == 0) {
    result = -2;
  } else {
    for (int i = 0; i < list->GetSize(); ++i) list->GetAt(i)->byKind = kind;
    frame->SendMessage(g_nMsgCompileUpdateData, g_nMsgCompileUpdateData, (LPARAM)list);
  }
  return result;
}

// ---- 除权数据

CExRightsRecordDlg::CExRightsRecordDlg(CWnd* parent, int mode)
    : CTevBaseDialog((RegisterExRightsTemplates(), (UINT)IDD_EXRIGHTS_RECORD), parent), m_nMode(mode) {}

BOOL CExRightsRecordDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_date.SubclassDlgItem(IDC_RECORD_DATE, this);
  const CTime first(1978, 1, 1, 0, 0, 0), last(2038, 1, 1, 0, 0, 0);
  m_date.SetRange(&first, &last);
  // Day 0 marks a new item; the date control then keeps the date it started with.
  if (m_item.nDay > 0) {
    const CTime day(m_item.nDay / 10000, m_item.nDay / 100 % 100, m_item.nDay % 100, 0, 0, 0);
    m_date.SetTime(&day);
  }
  // Shares and cash are scaled to ten shares, the price is not: a stored bonus of 0.35 appears as
  // 3.500. OnOK divides by ten again.
  const struct {
    UINT id;
    double value;
  } fields[] = {{IDC_RECORD_BONUS, m_item.fBonus * 10.0},
                {IDC_RECORD_RIGHTS, m_item.fRights * 10.0},
                {IDC_RECORD_PRICE, m_item.fPrice},
                {IDC_RECORD_CASH, m_item.fCash * 10.0}};
  for (const auto& field : fields) {
    if (field.value == 0) continue;
    CString text;
    text.Format("%.3f", field.value);
    SetDlgItemText(field.id, text);
  }
  // The date identifies an existing item, so it cannot be edited here; ChangeItem also keeps the
  // stored day.
  if (m_nMode == MODE_CHANGE) m_date.EnableWindow(FALSE);
  return TRUE;
}

int CExRightsRecordDlg::Ask(LPCSTR text, LPCSTR caption, UINT type) { return MessageBox(text, caption, type); }

void CExRightsRecordDlg::OnOK() {
  CTime chosen;
  m_date.GetTime(chosen);
  const int day = ExRightsDateOf(chosen);
  // A nonzero m_nToday replaces the clock as the latest date accepted.
  const int today = m_nToday ? m_nToday : ExRightsDateOf(CTime::GetCurrentTime());
  if (day > today) {
    // The dialog stays open whatever the answer; yes only moves the focus back to the date.
    if (Ask("对不起，您不能选择还没有到来的时间！请选择有效的时间...", "警告：", MB_YESNO) == IDYES) m_date.SetFocus();
    return;
  }
  if (m_nMode != MODE_CHANGE) m_item.nDay = day;
  m_item.fBonus = (float)(ReadRecordNumber(this, IDC_RECORD_BONUS) / 10.0);
  m_item.fRights = (float)(ReadRecordNumber(this, IDC_RECORD_RIGHTS) / 10.0);
  m_item.fPrice = (float)ReadRecordNumber(this, IDC_RECORD_PRICE);
  m_item.fCash = (float)(ReadRecordNumber(this, IDC_RECORD_CASH) / 10.0);
  // A record without values is marked by day 0, which AddItem refuses. ChangeItem puts the stored
  // day back, so an existing item can still be changed to all zeros.
  if (m_item.fBonus == 0 && m_item.fRights == 0 && m_item.fPrice == 0 && m_item.fCash == 0) m_item.nDay = 0;
  CTevBaseDialog::OnOK();
}

// ---- 财务/除权数据

BEGIN_MESSAGE_MAP(CExRightsEditDlg, CTevBaseDialog)
  ON_BN_CLICKED(IDC_EXRIGHTS_ADD, OnAdd)
  ON_BN_CLICKED(IDC_EXRIGHTS_MODIFY, OnModify)
  ON_BN_CLICKED(IDC_EXRIGHTS_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_EXRIGHTS_IMPORT, OnImport)
  ON_BN_CLICKED(IDC_EXRIGHTS_FINANCE_IMPORT, OnImportFinance)
  ON_BN_CLICKED(IDC_EXRIGHTS_EXPORT, OnNothing)
  ON_BN_CLICKED(IDC_EXRIGHTS_FINANCE_EXPORT, OnNothing)
  ON_BN_CLICKED(IDC_EXRIGHTS_F10_FINANCE, OnNothing)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_EXRIGHTS_STOCKS, OnStockChanged)
END_MESSAGE_MAP()

CExRightsEditDlg::CExRightsEditDlg(CWnd* parent, const CodeInfo* code, int mode, UINT templateId)
    : CTevBaseDialog((RegisterExRightsTemplates(), templateId), parent), m_nMode(mode) {
  if (code) {
    m_code = *code;
    m_bHasCode = TRUE;
  }
}

BOOL CExRightsEditDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_EXRIGHTS_LIST, this);
  m_stocks.SubclassDlgItem(IDC_EXRIGHTS_STOCKS, this);
  if (m_nMode != 2) m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, "除权日", LVCFMT_LEFT, 87);
  for (LPCSTR title : {"送股", "配股", "配股价", "红利"}) m_list.InsertColumn(m_list.GetHeaderCtrl()->GetItemCount(), title, LVCFMT_RIGHT, 48);
  CRect lists, stocks;
  m_list.GetWindowRect(lists);
  m_stocks.GetWindowRect(stocks);
  ScreenToClient(lists);
  ScreenToClient(stocks);
  if (m_nMode == 1) {
    // The domestic exchanges' stocks, without indices.
    ForEachMarket([&](int, CStockList* list) {
      // Only lists whose top type digit is 1 contribute stocks.
      if (!list || (list->m_wType & 0xF000) != 0x1000) return false;
      for (int i = 0; i < list->GetCount(); ++i) {
        const CStockInfo* stock = list->GetStock(i);
        const WORD kind = stock ? (WORD)(stock->m_code.wMarketType & 0x000F) : 0;
        // Low digit 0 or 0xE together with a nonzero third digit is left out: 0x1100 is skipped,
        // while 0x1101 and 0x1000 stay.
        if (!stock || ((kind == 0 || kind == 0xE) && (stock->m_code.wMarketType & 0x0F00))) continue;
        const int row = m_stocks.InsertItem(m_stocks.GetItemCount(), CString(stock->m_code.szCode, 6));
        // The row keeps a pointer to the market table's own entry, not a copy; LoadStock compares
        // it and OnStockChanged casts it back.
        m_stocks.SetItemData(row, (DWORD_PTR)stock);
      }
      return false;
    });
    // Opened without a stock, the dialog starts on the first one listed.
    if (!m_bHasCode && m_stocks.GetItemCount() > 0) {
      m_code = reinterpret_cast<CStockInfo*>(m_stocks.GetItemData(0))->m_code;
      m_bHasCode = TRUE;
    }
  } else {
    // Without the stock picker, the item list is widened leftwards over the picker's place,
    // keeping its right edge and height.
    m_stocks.ShowWindow(SW_HIDE);
    m_list.MoveWindow(stocks.left, lists.top, lists.right - stocks.left, lists.Height());
  }
  if (m_bHasCode) LoadStock(m_code);
  CenterWindow();
  return TRUE;
}

// Adds a row in the column order set up by OnInitDialog. Kind 1, which AddItem gives its items,
// selects image 1; other kinds use image 0.
void CExRightsEditDlg::InsertRow(int at, const ExRightsItem& item) {
  const int row = m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE, at, ExRightsDateText(item.nDay), 0, 0, item.byKind == 1 ? 1 : 0, 0);
  m_list.SetItemText(row, 1, ExRightsValueText(item.fBonus * 10.0));
  m_list.SetItemText(row, 2, ExRightsValueText(item.fRights * 10.0));
  m_list.SetItemText(row, 3, ExRightsValueText(item.fPrice));
  m_list.SetItemText(row, 4, ExRightsValueText(item.fCash * 10.0));
}

void CExRightsEditDlg::LoadStock(const CodeInfo& code) {
  m_list.DeleteAllItems();
  m_code = code;
  m_bHasCode = TRUE;
  // The lookups take a non-const pointer, so they get a copy and the caller's code stays
  // untouched.
  CodeInfo copy = code;
  const CStockInfo* stock = FindStockByCode(&copy, FALSE);
  SetDlgItemText(IDC_EXRIGHTS_NAME, stock ? stock->GetName() : CString(code.szCode, 6));
  if (m_nMode == 1)
    for (int i = 0; i < m_stocks.GetItemCount(); ++i)
      if (reinterpret_cast<CStockInfo*>(m_stocks.GetItemData(i)) == stock) {
        m_stocks.EnsureVisible(i, FALSE);
        m_stocks.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      }
  CExRightsList items;
  GetExRights(&copy, items);
  // Rows follow the order of the items, because ChangeItem and DeleteItem use the row number as an
  // index into the stock's list.
  for (int i = 0; i < items.GetSize(); ++i) InsertRow(i, *items[i]);
}

// SendMessage returns only after the frame has handled the change, so the list must already be in
// its final state when this is called. Without an active frame nothing is sent.
void CExRightsEditDlg::Announce(void* what) {
  if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendMessage(g_nMsgCompileUpdateData, g_nMsgCompileUpdateData, (LPARAM)what);
}

// Inserts a copy in ascending date order and refuses day 0 or a date already present. With days
// 20200610 and 20220615 in the list, 20210701 stops at index 1 and goes between them, in the list
// and on screen alike.
BOOL CExRightsEditDlg::AddItem(const ExRightsItem& values) {
  CExRightsList* list = m_bHasCode ? GetExRightsList(&m_code) : nullptr;
  if (!list || values.nDay == 0) return FALSE;
  int at = 0;
  for (; at < list->GetSize(); ++at) {
    if (list->GetAt(at)->nDay == values.nDay) return FALSE;
    if (list->GetAt(at)->nDay > values.nDay) break;
  }
  auto* item = new ExRightsItem(values);
  item->byKind = 1;
  ComputeExRightsTerms(*item);
  list->InsertAt(at, item);
  InsertRow(at, *item);
  Announce(item);
  return TRUE;
}

// Replaces an item's values but keeps its day and kind, so its place in the date order stays
// right. The item is overwritten in place, which keeps pointers held by charts good.
BOOL CExRightsEditDlg::ChangeItem(int row, const ExRightsItem& values) {
  CExRightsList* list = m_bHasCode ? GetExRightsList(&m_code) : nullptr;
  if (!list || row < 0 || row >= list->GetSize()) return FALSE;
  ExRightsItem* item = list->GetAt(row);
  ExRightsItem changed = values;
  changed.nDay = item->nDay;
  changed.byKind = item->byKind;
  // The derived terms are recomputed before the comparison, since it covers the whole struct.
  // Unchanged input returns FALSE and the frame is not disturbed.
  ComputeExRightsTerms(changed);
  if (memcmp(&changed, item, sizeof changed) == 0) return FALSE;
  *item = changed;
  m_list.DeleteItem(row);
  InsertRow(row, *item);
  Announce(item);
  return TRUE;
}

BOOL CExRightsEditDlg::DeleteItem(int row) {
  CExRightsList* list = m_bHasCode ? GetExRightsList(&m_code) : nullptr;
  if (!list || row < 0 || row >= list->GetSize()) return FALSE;
  m_list.DeleteItem(row);
  // The pointer is saved before RemoveAt drops it from the list. The list is announced rather than
  // the item, which no longer belongs to it.
  RetiredItems().push_back(list->GetAt(row));
  list->RemoveAt(row);
  Announce(list);
  return TRUE;
}

int CExRightsEditDlg::Ask(LPCSTR text, LPCSTR caption, UINT type) { return MessageBox(text, caption, type); }

// Lets the user edit a copy; `item` is written only after OK, so cancelling leaves the caller's
// values as they were.
BOOL CExRightsEditDlg::RunRecordDialog(int mode, ExRightsItem& item) {
  CExRightsRecordDlg dialog(this, mode);
  dialog.m_item = item;
  if (dialog.DoModal() != IDOK) return FALSE;
  item = dialog.m_item;
  return TRUE;
}

void CExRightsEditDlg::OnAdd() {
  if (!m_bHasCode) return;
  // Zeroed, so the dialog opens with blank fields and no preset date.
  ExRightsItem item{};
  if (RunRecordDialog(CExRightsRecordDlg::MODE_ADD, item)) AddItem(item);
}

void CExRightsEditDlg::OnModify() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  CExRightsList* list = m_bHasCode ? GetExRightsList(&m_code) : nullptr;
  if (!list || row < 0 || row >= list->GetSize()) return;
  // A copy is edited, so ChangeItem can still compare the new values with the stored ones.
  ExRightsItem item = *list->GetAt(row);
  if (RunRecordDialog(CExRightsRecordDlg::MODE_CHANGE, item)) ChangeItem(row, item);
}

void CExRightsEditDlg::OnDelete() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (!m_bHasCode || row < 0) return;
  if (Ask("您确认要删除该项数据吗(Y/N)？", "警告", MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
  DeleteItem(row);
}

void CExRightsEditDlg::OnImport() {
  CString file;
  if (RunImportExportDialog(TRUE, file, "除权数据 (*.PWR)|*.PWR||", nullptr, this) != IDOK || file.IsEmpty()) return;
  // The stock's present items are retired and the frame is told of the emptied list before the
  // file is read, so the loaded items do not join the old ones.
  if (GetActivePageFrame() && m_bHasCode) {
    if (CExRightsList* list = GetExRightsList(&m_code)) {
      m_list.DeleteAllItems();
      for (int i = 0; i < list->GetSize(); ++i) RetiredItems().push_back(list->GetAt(i));
      list->RemoveAll();
      Announce(list);
    }
  }
  const int loaded = LoadExRights(file);
  CString text;
  text.Format("导入了 %i 组除权数据!", loaded);
  Ask(text, "提示", MB_OK);
  // The view is rebuilt from the store, and the list is announced again because the frame last
  // heard of it empty.
  if (loaded != 0 && m_bHasCode) {
    LoadStock(m_code);
    if (CExRightsList* list = GetExRightsList(&m_code)) Announce(list);
  }
}

void CExRightsEditDlg::OnImportFinance() { ImportFinanceFile(this); }

void CExRightsEditDlg::OnStockChanged(NMHDR* notice, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(notice);
  // Moving the selection also reports the row that loses it; only the row gaining it loads a
  // stock.
  if (!change || !(change->uNewState & LVIS_SELECTED) || change->iItem < 0) return;
  if (auto* stock = reinterpret_cast<CStockInfo*>(m_stocks.GetItemData(change->iItem))) LoadStock(stock->m_code);
}
