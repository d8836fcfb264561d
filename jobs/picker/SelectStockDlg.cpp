/*
 * Lets the user go from a tab to a group or tree node and on to a stock, then hands the choice
 * over in the way the mode bits ask for. OnInitDialog builds the tabs, ShowTab fills the left
 * side, ShowGroupRow or OnTreeSelection fills the stock list, and ChooseStock delivers the result.
 * The caller has to set the mode, the market filter and the result pointers before the window is
 * created, because OnInitDialog reads them. List rows borrow CStockInfo pointers as item data and
 * own nothing.
 */
#include "jobs/picker/SelectStockDlg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "formula/StockItemInfo.h"
#include "globals/Messages.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

namespace {

constexpr UINT kPickerListNotice = WM_USER + 10;
constexpr WPARAM kPickerDoubleClick = 515;
// These values are both positions in kTabNames and the ids kept in m_tabIds. In group mode
// m_tabIds holds a kind such as 0x200 instead, which matches none of them.
enum { TAB_CATEGORIES = 0, TAB_SYSTEM_SECTORS = 1, TAB_USER_SECTORS = 2, TAB_OVERLAY_INDEX = 3 };
const char* const kTabNames[] = {"系统分类", "系统板块", "自定板块", "叠加大盘"};

using platform::DialogItem;
using platform::DialogTemplate;

// The tree and the group list have the same rectangle, so one of the two must be hidden at any
// time; ShowTab sees to that.
const DialogItem kPickerItems[] = {
    {"SysTabControl32", IDC_PICK_TABS, 4, 2, 350, 14, WS_TABSTOP, ""},
    {"SysListView32", IDC_PICK_GROUPS, 6, 20, 110, 170, LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {"SysListView32", IDC_PICK_STOCKS, 120, 20, 232, 170, LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {"SysTreeView32", IDC_PICK_TREE, 6, 20, 110, 170, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 6, 198, 120, 9, SS_LEFT, "可用键盘精灵进行选择"},
    {WC_BUTTON, IDOK, 246, 195, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 302, 195, 50, 14, WS_TABSTOP, "取消"},
};

// Called from the constructor's base initialiser through a comma expression, so the template is
// known before the base class is given its id. The lookup makes later calls do nothing, and the
// static array outlives the call.
void RegisterPickerTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_SELECT_STOCK))) return;
  static const DialogTemplate templates[] = {
      {IDD_SELECT_STOCK, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER | WS_THICKFRAME, 0, 0,
       358, 215, "选择股票", kPickerItems, (int)std::size(kPickerItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

// The template's OK size and group-list width, read once per run.
struct PickerLayout {
  // Also guards Layout: a size message can arrive while the window is still being created, before
  // there are measurements to work with.
  bool read = false;
  CSize ok;
  int groupWidth = 0;
};
PickerLayout g_pickerLayout;

void AddStockRow(CListCtrl& list, CStockInfo* stock) {
  CString text = stock->GetName();
  // A stock without a name is listed by its code. szCode may fill all six bytes without a
  // terminator, hence the bounded length.
  if (text.IsEmpty()) text = CString(stock->m_code.szCode, (int)strnlen(stock->m_code.szCode, 6));
  const int row = list.InsertItem(list.GetItemCount(), text);
  // ChooseStock and OnOK cast this value back to a CStockInfo pointer, so rows of the stock list
  // must not carry anything else.
  list.SetItemData(row, (DWORD_PTR)stock);
}

}  // namespace

IMPLEMENT_DYNAMIC(CSelectStockDlg, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CSelectStockDlg, CTevBaseDialog)
  ON_MESSAGE(kPickerListNotice, OnListNotice)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnWizardChoice)
  ON_NOTIFY(TCN_SELCHANGE, IDC_PICK_TABS, OnTabChange)
  ON_NOTIFY(TVN_SELCHANGED, IDC_PICK_TREE, OnTreeSelection)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CSelectStockDlg::CSelectStockDlg(CWnd* parent) : CTevBaseDialog((RegisterPickerTemplate(), (UINT)IDD_SELECT_STOCK), parent) {}

CSelectStockDlg::~CSelectStockDlg() = default;

// A filter of 0 means no restriction. The answer decides whether the tree is filled, whether its
// first sector is loaded and whether the index tab is offered.
BOOL CSelectStockDlg::TreeAllowed() const {
  return m_wMarketFilter == 0 || MarketCategory(m_wMarketFilter) == 0x1000;
}

int CSelectStockDlg::GetTabCount() const { return (int)m_tabIds.GetSize(); }
// Gives -1 for a position outside the tabs, including the -1 that GetCurSel returns with no tab
// selected; ShowTab then lists nothing.
int CSelectStockDlg::TabIdAt(int index) const { return index >= 0 && index < m_tabIds.GetSize() ? m_tabIds[index] : -1; }

BOOL CSelectStockDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_stockList.SubclassDlgItem(IDC_PICK_STOCKS, this);
  m_groupList.SubclassDlgItem(IDC_PICK_GROUPS, this);
  m_tabs.SubclassDlgItem(IDC_PICK_TABS, this);
  m_sectorTree.SubclassDlgItem(IDC_PICK_TREE, this);
  // Measured before the first Layout call moves the controls, so later dialogs work from the
  // template's sizes and not from stretched ones.
  if (!g_pickerLayout.read) {
    CRect ok, group;
    GetDlgItem(IDOK)->GetWindowRect(&ok);
    m_groupList.GetWindowRect(&group);
    g_pickerLayout = {true, ok.Size(), group.Width()};
  }
  CRect groupRect;
  m_groupList.GetWindowRect(&groupRect);
  ScreenToClient(&groupRect);
  // Puts the tree exactly over the group list, since the two take turns in the same place.
  m_sectorTree.MoveWindow(&groupRect);
  m_sectorTree.ShowWindow(SW_HIDE);
  if (m_nMode & PICK_SEVERAL) m_stockList.ModifyStyle(LVS_SINGLESEL, 0);
  // OnListNotice later tells the lists apart by this number: 4 and 8 stand for the group list, 2
  // for the stock list.
  m_groupList.SetListKind(4);
  if (m_nMode & PICK_GROUP)
    m_stockList.ShowWindow(SW_HIDE);
  else
    m_stockList.SetListKind(2);

  CString title;
  title.Format((m_nMode & PICK_OVERLAY) ? "叠加%s" : "选择%s", (LPCSTR)GetInstrumentWord(m_wMarketFilter));
  SetWindowText(title);

  if (TreeAllowed()) {
    // With a null section the section names come back and become the roots; with a section name,
    // its keys become the children. [行业板块] holding 银行= gives the root 行业板块 with the one child 银行.
    ReadIniNames(nullptr, m_categories, GetBlockDefPath(), "");
    for (INT_PTR i = 0; i < m_categories.GetSize(); ++i) {
      HTREEITEM root = m_sectorTree.InsertItem(m_categories[i], 9, 9);
      CStringArray sectors;
      ReadIniNames(m_categories[i], sectors, GetBlockDefPath(), "");
      for (INT_PTR k = 0; k < sectors.GetSize(); ++k) m_sectorTree.InsertItem(sectors[k], 9, 9, root);
    }
  }

  m_tabIds.RemoveAll();
  // Group mode has a single tab whose id is the kind itself.
  if (m_nMode & PICK_GROUP) {
    // Only bits 8 to 11 of the flags choose the kind: 0x8200 & 0xF00 gives 0x200, the system
    // sectors. Without a result record the kind is 0x100.
    const int kind = m_pResult ? (int)(m_pResult->flags & 0xF00) : 0x100;
    struct GroupTab {
      int kind;
      const char* name;
    };
    static const GroupTab kGroupTabs[] = {{0x100, "系统分类"}, {0x400, "系统分类"}, {0x200, "系统板块"}, {0x300, "自定板块"},
                                          {0x800, "自定板块/系统板块"}, {0x900, "所有分类"}};
    const char* name = "系统分类";
    for (const GroupTab& t : kGroupTabs)
      if (t.kind == kind) name = t.name;
    m_tabs.InsertItem(0, name);
    m_tabIds.Add(kind);
    // Needed because FillCategories appends and does not clear the list itself.
    m_groupList.DeleteAllItems();
    if (kind == 0x200) FillSectorNames(BLOCK_NAMES_SYSTEM, FALSE);
    else if (kind == 0x300) FillSectorNames(BLOCK_NAMES_USER, FALSE);
    else if (kind == 0x800) FillSectorNames(BLOCK_NAMES_SYSTEM, FALSE), FillSectorNames(BLOCK_NAMES_USER, TRUE);
    else if (kind == 0x900) FillCategories(), FillSectorNames(BLOCK_NAMES_SYSTEM, TRUE), FillSectorNames(BLOCK_NAMES_USER, TRUE);
    else FillCategories();
    // Kind 8 makes ShowGroupRow return the row's text; rows of kind 4 are returned by the stock
    // type in their item data.
    if (kind >= 0x200) m_groupList.SetListKind(8);
    if (m_groupList.GetItemCount() > 0) m_groupList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else {
    for (int tab = TAB_CATEGORIES; tab <= TAB_USER_SECTORS; ++tab) {
      m_tabs.InsertItem(tab, kTabNames[tab]);
      m_tabIds.Add(tab);
    }
    if ((m_nMode & PICK_OVERLAY) && TreeAllowed()) {
      m_tabs.InsertItem(TAB_OVERLAY_INDEX, kTabNames[TAB_OVERLAY_INDEX]);
      m_tabIds.Add(TAB_OVERLAY_INDEX);
    }
    // With the index tab m_tabIds has 4 entries, and 4 > 3 opens that tab; with 3 entries the
    // categories open.
    const int first = m_tabIds.GetSize() > TAB_OVERLAY_INDEX ? TAB_OVERLAY_INDEX : TAB_CATEGORIES;
    // SetCurSel sends no TCN_SELCHANGE, so ShowTab is called by hand. The selection has to come
    // first because ShowGroupRow asks for the current tab.
    m_tabs.SetCurSel(first);
    ShowTab(first);
  }
  Layout();
  UpdateOk();
  return TRUE;
}

// Adds one row for each stock type that has stocks, over the markets the filter admits. The
// callback returns false on every path, which lets the walk go on to the next market.
void CSelectStockDlg::FillCategories() {
  // In group mode the types 0x1100 and 0x1200 are listed only when the caller's category is 272.
  const BOOL withFunds = m_pResult && m_pResult->category == 272;
  ForEachMarket([&](int key, CStockList* list) {
    const WORD market = (WORD)key;
    if (!list || market == 0x1400) return false;
    // Compared by category, so a filter naming one market also admits others of its category.
    if (m_wMarketFilter && MarketCategory(market) != MarketCategory(m_wMarketFilter)) return false;
    const MarketInfo& info = list->m_info;
    // The second limit keeps a too large nTypeCount from running past the array.
    for (int i = 0; i < info.nTypeCount && i < MAX_STOCK_TYPES; ++i) {
      const StockTypeInfo& entry = info.types[i];
      if (entry.nCount <= 0) continue;
      if ((m_nMode & PICK_GROUP) && !withFunds && (entry.wType == 0x1100 || entry.wType == 0x1200)) continue;
      // Markets that name their kinds alike ("A股" in both) are told apart by the market's name.
      const CString name = MarketKindLabel(entry.wType);
      if (name.IsEmpty()) continue;
      const int at = m_groupList.InsertItem(m_groupList.GetItemCount(), name);
      // The type stored here is what ShowGroupRow searches by; the visible name is for display
      // only.
      m_groupList.SetItemData(at, entry.wType);
    }
    return false;
  });
}

// The rows carry a name and no item data, so a sector is found again by its text. FALSE for append
// replaces the list; TRUE lets several sources share it.
void CSelectStockDlg::FillSectorNames(int kind, BOOL append) {
  if (!append) m_groupList.DeleteAllItems();
  CStringArray names;
  GetPublicData()->GetBlockNames(kind, &names, nullptr, nullptr);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) m_groupList.InsertItem(m_groupList.GetItemCount(), names[i]);
}

void CSelectStockDlg::FillStocks(const CPtrArray& stocks) {
  m_stockList.DeleteAllItems();
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i)
    if (auto* stock = static_cast<CStockInfo*>(stocks[i])) AddStockRow(m_stockList, stock);
}

// FillStocks clears the list first, so a sector that yields no stocks leaves it empty rather than
// showing the previous sector.
void CSelectStockDlg::FillSectorStocks(const CString& name) {
  CPtrArray stocks;
  GetPublicData()->LoadBlockFile(&stocks, name, FALSE, nullptr, nullptr, nullptr);
  FillStocks(stocks);
}

// Rebuilds the left side for a tab and then selects its first entry, so the stock list is filled
// without a click. An id it does not know leaves both lists empty.
void CSelectStockDlg::ShowTab(int tab) {
  m_stockList.DeleteAllItems();
  m_groupList.DeleteAllItems();
  const BOOL tree = tab == TAB_SYSTEM_SECTORS;
  m_sectorTree.ShowWindow(tree ? SW_SHOW : SW_HIDE);
  m_groupList.ShowWindow(tree ? SW_HIDE : SW_SHOW);
  switch (tab) {
    case TAB_CATEGORIES:
      m_groupList.SetListKind(4);
      FillCategories();
      break;
    case TAB_SYSTEM_SECTORS:
      // The tree has no root when TreeAllowed was FALSE at start-up; then nothing is selected or
      // loaded.
      if (HTREEITEM root = m_sectorTree.GetRootItem()) {
        m_sectorTree.Expand(root, TVE_EXPAND);
        if (HTREEITEM child = m_sectorTree.GetChildItem(root)) {
          m_sectorTree.SelectItem(child);
          // SelectItem sends no notice when the child is already selected, as on a second visit to
          // this tab. The stock list was cleared above, so it is filled here directly.
          if (TreeAllowed()) FillSectorStocks(m_sectorTree.GetItemText(child));
        }
      }
      m_sectorTree.SetFocus();
      break;
    case TAB_USER_SECTORS:
      m_groupList.SetListKind(4);
      FillSectorNames(BLOCK_NAMES_USER, FALSE);
      break;
    case TAB_OVERLAY_INDEX:
      m_groupList.SetListKind(8);
      m_groupList.InsertItem(0, "叠加大盘");
      break;
    default:
      break;
  }
  if (!tree && m_groupList.GetItemCount() > 0) {
    m_groupList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // UpdateOk and OnOK go by the selection mark, not by the selected state, so the mark is set as
    // well.
    m_groupList.SetSelectionMark(0);
    ShowGroupRow(0);
  }
  UpdateOk();
}

// Turns a group row into a result in group mode, and into the stock list in the other modes. A row
// outside the list, such as -1 for no selection, is ignored.
void CSelectStockDlg::ShowGroupRow(int row) {
  if (row < 0 || row >= m_groupList.GetItemCount()) return;
  const CString text = m_groupList.GetItemText(row, 0);
  const int tab = TabIdAt(m_tabs.GetCurSel());
  // The result is written on each selection, so it is ready when OK or a double click closes the
  // dialog.
  if (m_nMode & PICK_GROUP) {
    if (!m_pResult) return;
    if (m_groupList.IsListKind(4)) {
      m_pResult->code.wMarketType = (WORD)m_groupList.GetItemData(row);
    } else {
      // Clearing first removes the tail of a longer name chosen before; the minimum below keeps
      // the copy inside the field.
      memset(m_pResult->name, 0, sizeof m_pResult->name);
      memcpy(m_pResult->name, (LPCSTR)text, std::min<int>(text.GetLength(), sizeof m_pResult->name));
      // This market value tells the caller that the choice is a sector, held in name.
      m_pResult->code.wMarketType = 0x1401;
    }
    return;
  }
  if (tab == TAB_USER_SECTORS) {
    FillSectorStocks(text);
  } else if (tab == TAB_OVERLAY_INDEX) {
    m_stockList.DeleteAllItems();
    for (LPCSTR code : {"1A0001", "2A01  "})
      if (CStockInfo* stock = FindStock(code, 0, FIND_CODE, FALSE)) AddStockRow(m_stockList, stock);
    // The chart's own market's index is offered first: Shenzhen's for a Shenzhen stock.
    CQvChildFrame* frame = GetActivePageFrame();
    const CStockInfo* shown = frame ? frame->GetCurrentStock() : nullptr;
    // 0x1201 & 0xFFF0 is 0x1200 and picks row 1; 0x1101 gives 0x1100 and picks row 0, as does
    // having no current stock.
    const int preferred = shown && (shown->m_code.wMarketType & 0xFFF0) == 0x1200 ? 1 : 0;
    // An index that FindStock does not find gets no row, so row 1 may be absent; the code below
    // then selects row 0.
    if (preferred < m_stockList.GetItemCount()) {
      m_stockList.SetItemState(preferred, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_stockList.SetSelectionMark(preferred);
      UpdateOk();
      return;
    }
  } else {
    // The stocks of the row's stock type.
    const WORD type = (WORD)m_groupList.GetItemData(row);
    CPtrArray stocks;
    // The market is found from the type, and its stocks are then matched by the exact type: a row
    // of 0x1101 leaves out a stock of 0x1102 in the same market.
    if (CStockList* list = GetMarketList(MarketOfType(type)))
      for (int s = 0; s < list->GetCount(); ++s)
        if (CStockInfo* stock = list->GetStock(s); stock && stock->m_code.wMarketType == type) stocks.Add(stock);
    FillStocks(stocks);
  }
  if (m_stockList.GetItemCount() > 0) {
    m_stockList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_stockList.SetSelectionMark(0);
  }
  UpdateOk();
}

// OK stays enabled on the system sector tab, where the choice starts in a tree without a selection
// mark. Elsewhere a mark in either list is enough.
void CSelectStockDlg::UpdateOk() {
  if (CWnd* ok = GetDlgItem(IDOK))
    ok->EnableWindow(TabIdAt(m_tabs.GetCurSel()) == TAB_SYSTEM_SECTORS || m_groupList.GetSelectionMark() >= 0 ||
                     m_stockList.GetSelectionMark() >= 0);
}

void CSelectStockDlg::OnTabChange(NMHDR*, LRESULT* result) {
  *result = 0;
  ShowTab(TabIdAt(m_tabs.GetCurSel()));
}

void CSelectStockDlg::OnTreeSelection(NMHDR*, LRESULT* result) {
  *result = 0;
  m_stockList.DeleteAllItems();
  HTREEITEM item = m_sectorTree.GetSelectedItem();
  if (!item) return;
  // Only a leaf is a sector. A node with children is a category, so selecting it empties the stock
  // list and opens the branch.
  if (!m_sectorTree.ItemHasChildren(item)) FillSectorStocks(m_sectorTree.GetItemText(item));
  m_sectorTree.Expand(item, TVE_EXPAND);
}

LRESULT CSelectStockDlg::OnListNotice(WPARAM wParam, LPARAM lParam) {
  // For this value lParam is the CStockInfo pointer of the row. With PICK_SINGLE a successful
  // choice closes the dialog; without it the dialog stays open for the next stock.
  if (wParam == 2) {
    // A double click in the stock list; several stocks are chosen with OK only.
    if (!(m_nMode & PICK_SEVERAL) && ChooseStock(reinterpret_cast<CStockInfo*>(lParam)) && (m_nMode & PICK_SINGLE))
      EndDialog(IDOK);
    return 0;
  }
  if (wParam == kPickerDoubleClick) {
    // Nothing is left to deliver, as ShowGroupRow stored the group when its row was selected.
    if (m_nMode & PICK_GROUP) EndDialog(IDOK);
    return 0;
  }
  const int kind = LOWORD(wParam);
  if (kind == 4 || kind == 8) ShowGroupRow(m_groupList.GetNextItem(-1, LVNI_SELECTED));
  return 0;
}

// The bits are tested one after another and the first one set decides, so the order of these
// blocks is part of the contract with callers.
BOOL CSelectStockDlg::ChooseStock(CStockInfo* stock) {
  if (!stock) return FALSE;
  if (m_nMode & PICK_OVERLAY) {
    CQvChildFrame* frame = GetActivePageFrame();
    if (CView* view = frame ? frame->GetCutPageView() : nullptr) {
      struct {
        int kind;
        CView* view;
        CStockInfo* stock;
      } record{13, view, stock};
      // SendMessage returns after the view has handled the message, so the record can live on the
      // stack; a posted message would find it gone.
      view->SendMessage(WM_USER + 101, 0x20000, (LPARAM)&record);
    }
    return TRUE;
  }
  // The chart frame receives the code in a StockScope on the stack, again by a synchronous send.
  // TRUE comes back even with no active frame.
  if (m_nMode & PICK_OPEN) {
    if (CQvChildFrame* frame = GetActivePageFrame()) {
      StockScope scope;
      scope.SetCode(&stock->m_code);
      frame->SendMessage(g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
    }
    return TRUE;
  }
  if (m_nMode & PICK_SEVERAL) {
    if (!m_pResultArray) return FALSE;
    // The array is replaced, not extended. It receives all selected rows, and the stock argument
    // is then only checked for null.
    m_pResultArray->RemoveAll();
    for (int row = m_stockList.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_stockList.GetNextItem(row, LVNI_SELECTED))
      m_pResultArray->Add((void*)m_stockList.GetItemData(row));
    return TRUE;
  }
  if (m_nMode & PICK_SINGLE) {
    if (!m_pResult) return FALSE;
    // Copies the code, so the caller's result does not depend on the CStockInfo staying alive.
    m_pResult->code = stock->m_code;
    return TRUE;
  }
  return FALSE;
}

void CSelectStockDlg::OnOK() {
  const int mark = m_stockList.GetSelectionMark();
  // The mark only shows that there is something to choose; for several stocks ChooseStock collects
  // the selected rows itself. With no mark the dialog closes and nothing is delivered.
  if (!(m_nMode & PICK_GROUP) && mark >= 0 && mark < m_stockList.GetItemCount())
    ChooseStock(reinterpret_cast<CStockInfo*>(m_stockList.GetItemData(mark)));
  CTevBaseDialog::OnOK();
}

// Takes the stock typed into the keyboard wizard and closes the dialog. Without an active page
// frame, or with a code that is not found, it returns 0 and the dialog stays open.
LRESULT CSelectStockDlg::OnWizardChoice(WPARAM, LPARAM lParam) {
  if (!lParam || !GetActivePageFrame()) return 0;
  const auto* scope = reinterpret_cast<const StockScope*>(lParam);
  CStockInfo* stock = FindStockInfo(&scope->code, 0);
  if (!stock) return 0;
  // ChooseStock would collect the rows selected in the list in this mode, not the typed stock, so
  // the array is filled here.
  if ((m_nMode & PICK_SEVERAL) && m_pResultArray) {
    m_pResultArray->RemoveAll();
    m_pResultArray->Add(stock);
  } else {
    ChooseStock(stock);
  }
  EndDialog(IDOK);
  return 1;
}

BOOL CSelectStockDlg::PreTranslateMessage(MSG* pMsg) {
  // The wizard sees a key first. Once it takes one, the message ends here and does not reach the
  // list as well.
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && OpenKeyboardWizardOnKey(this, pMsg)) return TRUE;
  return CTevBaseDialog::PreTranslateMessage(pMsg);
}

void CSelectStockDlg::OnSize(UINT type, int cx, int cy) {
  CTevBaseDialog::OnSize(type, cx, cy);
  Layout();
}

void CSelectStockDlg::Layout() {
  // Size messages can come before the controls are attached or measured.
  if (!m_tabs.m_hWnd || !g_pickerLayout.read) return;
  CRect client;
  GetClientRect(&client);
  const CSize ok = g_pickerLayout.ok;
  m_tabs.MoveWindow(4, 2, client.Width() - 4, ok.cy - 3);
  // With an OK button 23 high the tabs are 20 high and the lists start at 2 + 20 + 2 = 24.
  const int top = 2 + ok.cy - 3 + 2;
  // Leaves the button row, its margin of 6 and a further 12 free: in a client area 300 high, with
  // the same button, the lists end at 259.
  const int bottom = client.bottom - ok.cy - 6 - 12;
  // Group mode hides the stock list, so the group list takes the full width.
  const int groupWidth = (m_nMode & PICK_GROUP) ? client.Width() - 8 : g_pickerLayout.groupWidth;
  m_groupList.MoveWindow(6, top, groupWidth, bottom - top);
  m_sectorTree.MoveWindow(6, top, groupWidth, bottom - top);
  // The group list starts at 6, so beginning at groupWidth + 10 leaves a gap of 4 between the two.
  m_stockList.MoveWindow(groupWidth + 10, top, client.Width() - 6 - (groupWidth + 10), bottom - top);
  const int y = client.bottom - ok.cy - 6;
  GetDlgItem(IDCANCEL)->MoveWindow(client.right - 6 - ok.cx, y, ok.cx, ok.cy);
  GetDlgItem(IDOK)->MoveWindow(client.right - 6 - 2 * ok.cx - 6, y, ok.cx, ok.cy);
}
