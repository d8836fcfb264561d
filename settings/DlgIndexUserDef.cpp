/*
 * Lets the user edit four short lists of stocks, a show switch for each and the seconds between
 * rotation steps. While the dialog is open the list boxes hold the working state: every line
 * carries a pointer to the stock found by its code as item data, and its text is for display.
 * Focus and selection messages in OnCommand set m_current, the list that adding and deleting act
 * on. The picker and dropped stocks both end in AddStock. OnOK checks the interval first, then
 * rewrites the settings records from the lists.
 */
#include "settings/DlgIndexUserDef.h"

#include "app/UserDefineIndex.h"
#include "chartbase/MainDataObject.h"
#include "formula/StockItemInfo.h"
#include "globals/Messages.h"
#include "market/StockFind.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageFrameLink.h"
#include "win32/Dialogs.h"

// Both tables are indexed by list number, so entry j of one belongs with entry j of the other:
// list 10158 goes with check box 10378. The ids are not in ascending order, so they can't be
// computed from j.
const UINT CDlgIndexUserDef::kListIds[kLists] = {10158, 16134, 10317, 33404};
const UINT CDlgIndexUserDef::kShowIds[kLists] = {10378, 33406, 10377, 33405};

BEGIN_MESSAGE_MAP(CDlgIndexUserDef, CTevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
END_MESSAGE_MAP()

namespace {

constexpr DWORD kIndexList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
const platform::DialogItem kIndexItems[] = {
    {WC_STATIC, -1, 8, 6, 60, 10, SS_LEFT, "指数一:"},
    {WC_LISTBOX, 10158, 8, 18, 70, 70, kIndexList, ""},
    {WC_BUTTON, 10378, 8, 90, 40, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "显示"},
    {WC_STATIC, -1, 84, 6, 60, 10, SS_LEFT, "指数二:"},
    {WC_LISTBOX, 16134, 84, 18, 70, 70, kIndexList, ""},
    {WC_BUTTON, 33406, 84, 90, 40, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "显示"},
    {WC_STATIC, -1, 160, 6, 60, 10, SS_LEFT, "指数三:"},
    {WC_LISTBOX, 10317, 160, 18, 70, 70, kIndexList, ""},
    {WC_BUTTON, 10377, 160, 90, 40, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "显示"},
    {WC_STATIC, -1, 236, 6, 60, 10, SS_LEFT, "指数四:"},
    {WC_LISTBOX, 33404, 236, 18, 70, 70, kIndexList, ""},
    {WC_BUTTON, 33405, 236, 90, 40, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "显示"},
    {WC_STATIC, -1, 8, 106, 298, 10, SS_LEFT, "鼠标点中列表框项，直接添加/删除/修改代码，或上下移动。"},
    {WC_STATIC, -1, 8, 124, 20, 10, SS_LEFT, "每隔"},
    {WC_EDIT, IDC_INDEXBAR_INTERVAL, 30, 122, 30, 13, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 64, 124, 160, 10, SS_LEFT, "秒，滚动到下一个（0 秒不滚动）。"},
    {WC_BUTTON, IDC_INDEXBAR_ADD, 8, 142, 44, 14, WS_TABSTOP, "添加"},
    {WC_BUTTON, IDC_INDEXBAR_DELETE, 56, 142, 44, 14, WS_TABSTOP, "删除"},
    {WC_BUTTON, IDOK, 200, 142, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 256, 142, 50, 14, WS_TABSTOP, "取消"},
};

UINT RegisterIndexTemplate() {
  // The lookup keeps the template from being registered again each time a dialog is constructed.
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_INDEX_USER_DEFINE))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_INDEX_USER_DEFINE, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 314,
         162, "指数条设置", kIndexItems, (int)std::size(kIndexItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_INDEX_USER_DEFINE;
}

CString LineText(const CStockInfo* stock) {
  // The name field may fill its array with no terminator, so the length is bounded by the array
  // size. A stock without a name is shown by its code.
  CString name(stock->m_szName, (int)strnlen(stock->m_szName, sizeof stock->m_szName));
  return name.IsEmpty() ? GetCodeAt4(stock) : name;
}

}  // namespace

CString GetCodeAt4(const CStockInfo* stock) {
  if (!stock) return CString();
  return CString(stock->m_code.szCode, (int)strnlen(stock->m_code.szCode, sizeof stock->m_code.szCode));
}

CDlgIndexUserDef::CDlgIndexUserDef(CWnd* parent, CUserDefineIndex* settings)
    : CTevBaseDialog(RegisterIndexTemplate(), parent), m_settings(settings) {}

BOOL CDlgIndexUserDef::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  for (int j = 0; j < kLists; ++j) {
    m_lists[j].SubclassDlgItem(kListIds[j], this);
    // The boxes start from this dialog's own m_show, not from the settings' m_show, so a caller
    // sets it before running the dialog.
    CheckDlgButton(kShowIds[j], m_show[j] ? BST_CHECKED : BST_UNCHECKED);
  }
  if (m_interval) SetDlgItemInt(IDC_INDEXBAR_INTERVAL, (UINT)std::max(0, *m_interval), FALSE);
  if (!m_settings || !GetActivePageFrame()) return TRUE;
  for (int slot = 0; slot < kLines; ++slot)
    for (int j = 0; j < kLists; ++j) {
      IndexPanelRecord& record = m_settings->Record(j, slot);
      if (record.IsEmpty()) continue;
      CStockInfo* found = FindStockByCode(&record.stock.m_code, FALSE);
      // A code the market tables no longer know leaves its place empty.
      if (!found) {
        record.stock.m_code.wMarketType = 0;
        continue;
      }
      const int line = m_lists[j].AddString(LineText(&record.stock));
      m_lists[j].SetItemDataPtr(line, found);
    }
  return TRUE;
}

// Returns 0 when no list is current, the scope is null or the code is unknown. A refused market
// type and a stock already listed both return 1, because the request has been dealt with.
LRESULT CDlgIndexUserDef::AddStock(const StockScope* scope) {
  if (m_current < 0 || !scope) return 0;
  if (!GetActivePageFrame()) return 1;
  CStockInfo* stock = FindStockByCode(&scope->code, FALSE);
  if (!stock) return 0;
  const WORD type = stock->m_code.wMarketType;
  // The mask ignores the low four bits, so 0x1400 to 0x140F and 0x1800 to 0x180F are refused, as
  // is everything from 0xF000 up.
  if ((type & 0xFFF0) == 0x1400 || (type & 0xFFF0) == 0x1800 || type >= 0xF000) {
    Host<CDialogHost>().Ask("不是有效的代码，请重新选择！", "提示", MB_OK);
    return 1;
  }
  CListBox& list = m_lists[m_current];
  // Duplicates are found by comparing stock pointers, not line texts. The existing line is
  // selected instead of adding a second one.
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetItemDataPtr(i) == stock) {
      list.SetCurSel(i);
      return 1;
    }
  // A full list gives up its selected line, or its last one when nothing is selected. The list
  // isn't sorted, so the new stock goes to the end and not into the freed place.
  if (list.GetCount() >= kLines) {
    const int selected = list.GetCurSel();
    list.DeleteString(selected >= 0 ? selected : list.GetCount() - 1);
  }
  const int line = list.AddString(LineText(stock));
  list.SetItemDataPtr(line, stock);
  list.SetCurSel(line);
  return 1;
}

LRESULT CDlgIndexUserDef::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  if (wParam != 0) return 0;
  return AddStock(reinterpret_cast<const StockScope*>(lParam));
}

void CDlgIndexUserDef::PickStock() {
  auto pick = GetPageLayerServices().pickStock;
  if (m_current < 0 || !pick) return;
  StockItemInfo chosen{};
  if (pick(2048, &chosen) != 1) return;
  StockScope scope;
  scope.code = chosen.code;
  AddStock(&scope);
}

void CDlgIndexUserDef::DeleteSelected() {
  if (m_current < 0) return;
  const int line = m_lists[m_current].GetCurSel();
  if (line >= 0) m_lists[m_current].DeleteString(line);
}

void CDlgIndexUserDef::OnOK() {
  if (m_interval) {
    BOOL number = FALSE;
    // The unsigned read fails on an empty or overflowing edit. This check comes before anything is
    // stored, so a refusal leaves interval, switches and records as they were.
    const UINT seconds = GetDlgItemInt(IDC_INDEXBAR_INTERVAL, &number, FALSE);
    if (!number) {
      Host<CDialogHost>().Ask("请输入一个整数。", "提示", MB_OK | MB_ICONEXCLAMATION);
      if (CWnd* edit = GetDlgItem(IDC_INDEXBAR_INTERVAL)) edit->SetFocus();
      return;
    }
    *m_interval = (int)std::min<UINT>(seconds, 86400);
  }
  for (int j = 0; j < kLists; ++j) m_show[j] = IsDlgButtonChecked(kShowIds[j]) ? 1 : 0;
  if (m_settings) {
    for (int j = 0; j < kLists; ++j) {
      m_settings->m_show[j] = m_show[j] ? 1 : 0;
      // All slots are blanked first, so a shortened list leaves no old stocks behind: with two
      // lines, slots 0 and 1 are filled and 2 to 5 stay empty. Each stock is copied by value with
      // a blank quote.
      for (int slot = 0; slot < kLines; ++slot) m_settings->Record(j, slot) = IndexPanelRecord{};
      int slot = 0;
      for (int line = 0; line < m_lists[j].GetCount() && slot < kLines; ++line)
        if (auto* stock = static_cast<CStockInfo*>(m_lists[j].GetItemDataPtr(line))) {
          IndexPanelRecord& record = m_settings->Record(j, slot++);
          record.stock = *stock;
          record.quote = IndexQuote{};
        }
    }
  }
  CTevBaseDialog::OnOK();
}

BOOL CDlgIndexUserDef::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  for (int j = 0; j < kLists; ++j)
    if (id == kListIds[j] && (code == LBN_SETFOCUS || code == LBN_SELCHANGE)) {
      m_current = j;
      return TRUE;
    }
  if (id == IDC_INDEXBAR_INTERVAL && code == EN_SETFOCUS) {
    m_current = -1;
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDC_INDEXBAR_ADD) return PickStock(), TRUE;
  if (code == BN_CLICKED && id == IDC_INDEXBAR_DELETE) return DeleteSelected(), TRUE;
  return CTevBaseDialog::OnCommand(wParam, lParam);
}
