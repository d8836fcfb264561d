/*
 * Runs four small sector dialogs on templates held in memory, which each constructor registers
 * before the base class receives the dialog ID. The batch and combination dialogs open the sector
 * manager modally and get the chosen name through OnCompileData, as wParam 2 with a CString
 * pointer, rather than from DoModal. Stocks travel as CStockInfo pointers in the list's item data,
 * put there by AddStockItem and read back when a sector is saved. The combination dialog uses
 * m_nStage to tell which request a reply answers. The other two show a stock's sectors in a
 * modeless window and leave a picked class name in m_strResult.
 */
#include "jobs/sectors/BlockDialogs.h"

#include <cstring>

#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "globals/Messages.h"
#include "jobs/sectors/AddToBlockDlg.h"
#include "jobs/sectors/SectorSets.h"
#include "market/Records.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;
constexpr const char* kBlockListView = "SysListView32";
constexpr DWORD kBlockModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER;
constexpr UINT kListNoticeMessage = WM_USER + 10;

// The add button starts disabled because no row is ticked on opening; UpdateAddButton turns it on
// with the first tick.
const DialogItem kBatchItems[] = {
    {kBlockListView, IDC_BATCH_LIST, 7, 7, 171, 155, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_BATCH_ADD, 7, 170, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_DISABLED, "加入到板块"},
    {WC_BUTTON, IDC_BATCH_ALL, 62, 170, 36, 14, WS_TABSTOP, "全选中"},
    {WC_BUTTON, IDC_BATCH_NONE, 102, 170, 36, 14, WS_TABSTOP, "全不选"},
    {WC_BUTTON, IDCANCEL, 142, 170, 36, 14, WS_TABSTOP, "关闭"},
};

const DialogItem kCalcItems[] = {
    {WC_STATIC, IDC_CALC_STATUS, 7, 7, 120, 9, SS_LEFT, "计算结果："},
    {kBlockListView, IDC_CALC_RESULTS, 7, 19, 120, 166, LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_CALC_CHOOSE_1, 134, 19, 76, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "选择组合&1"},
    {WC_STATIC, IDC_CALC_NAME_1, 134, 36, 76, 9, SS_LEFT, "请选择..."},
    {WC_COMBOBOX, IDC_CALC_OPERATION, 134, 50, 76, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_STATIC, IDC_CALC_NAME_2, 134, 84, 76, 9, SS_LEFT, "请选择..."},
    {WC_BUTTON, IDC_CALC_CHOOSE_2, 134, 67, 76, 14, WS_TABSTOP, "选择组合&2"},
    {WC_BUTTON, IDC_CALC_RUN, 134, 104, 76, 14, WS_TABSTOP, "开始计算(&C)"},
    {WC_BUTTON, IDC_CALC_STRIKE, 134, 122, 76, 14, WS_TABSTOP, "删除股票(&D)"},
    {WC_BUTTON, IDC_CALC_SAVE, 134, 140, 76, 14, WS_TABSTOP, "加到板块(&A)"},
    {WC_BUTTON, IDCANCEL, 134, 171, 76, 14, WS_TABSTOP, "关闭"},
};

const DialogItem kIncludeItems[] = {
    {kBlockListView, IDC_INCLUDE_LIST, 7, 7, 176, 118, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 7, 138, 90, 9, SS_LEFT, "注：可双击查看板块行情"},
    {WC_BUTTON, IDC_INCLUDE_REFRESH, 100, 135, 40, 14, WS_TABSTOP, "刷新"},
    {WC_BUTTON, IDCANCEL, 143, 135, 40, 14, WS_TABSTOP, "关闭"},
};

const DialogItem kSubTypeItems[] = {
    {kBlockListView, IDC_SUBTYPE_LIST, 7, 7, 176, 120, LVS_SMALLICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 76, 134, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 133, 134, 50, 14, WS_TABSTOP, "取消"},
};

// Registers the four templates together, so finding the first one proves the others are there too.
// The constructors call it on the left of a comma expression because the templates must exist
// before the base class is built with their ID.
void RegisterSectorDialogTemplates() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_BLOCK_BATCH))) return;
  // Static storage keeps the table valid after this call returns, like the item arrays it points
  // to.
  static const DialogTemplate templates[] = {
      {IDD_BLOCK_BATCH, kBlockModal, 0, 0, 185, 191, "批量操作", kBatchItems, (int)std::size(kBatchItems), "宋体", 9},
      {IDD_BLOCK_CALC, kBlockModal, 0, 0, 217, 193, "板块组合计算", kCalcItems, (int)std::size(kCalcItems), "宋体", 9},
      {IDD_BLOCK_INCLUDE, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 190, 157, "所属板块", kIncludeItems,
       (int)std::size(kIncludeItems), "宋体", 9},
      {IDD_BLOCK_SUBTYPE, kBlockModal, 0, 0, 190, 155, "板块类型选择", kSubTypeItems, (int)std::size(kSubTypeItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

int AskUser(LPCSTR text, LPCSTR caption, UINT type) { return Host<CDialogHost>().Ask(text, caption, type); }

// The length is capped at 6 because a full code can fill the field without a terminating null:
// "600000" yields all six characters, while a shorter code ends at its null.
CString CodeOf(const CStockInfo* stock) { return CString(stock->m_code.szCode, (int)strnlen(stock->m_code.szCode, 6)); }
// The cap of 8 counts bytes, so in a double-byte code page four Chinese characters fill it and a
// longer name is cut.
CString ShortName(const CStockInfo* stock) { return CString(stock->m_szName, (int)strnlen(stock->m_szName, 8)); }

void AddStockColumns(CListCtrl& list) {
  list.InsertColumn(0, "股票代码", LVCFMT_CENTER, 80);
  list.InsertColumn(1, "股票名称", LVCFMT_CENTER, 80);
}

// Stores the stock pointer as item data, which CollectTicked and the save step of the combination
// dialog read back. The list does not own the stock, so the stock must outlive its row. The batch
// list passes image 0, an unticked row; calculation results pass image 3.
int AddStockItem(CListCtrl& list, CStockInfo* stock, int image) {
  const int item = list.InsertItem(list.GetItemCount(), CodeOf(stock), image);
  list.SetItemText(item, 1, ShortName(stock));
  list.SetItemData(item, (DWORD_PTR)stock);
  return item;
}

}  // namespace

// ---- batch

BEGIN_MESSAGE_MAP(CBlockBatch, CTevBaseDialog)
  ON_BN_CLICKED(IDC_BATCH_ADD, OnAddToSector)
  ON_BN_CLICKED(IDC_BATCH_ALL, OnAll)
  ON_BN_CLICKED(IDC_BATCH_NONE, OnNone)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnTickChanged)
END_MESSAGE_MAP()

CBlockBatch::CBlockBatch(CWnd* parent, const CPtrArray* reportStocks)
    : CTevBaseDialog((RegisterSectorDialogTemplates(), (UINT)IDD_BLOCK_BATCH), parent) {
  // Copies the pointers but not the stocks: the caller's array may go away while the dialog is
  // open, the stocks may not.
  if (reportStocks) m_reportStocks.Copy(*reportStocks);
}

BOOL CBlockBatch::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // The control has to be attached first, since the columns and rows below are added through
  // m_list.
  m_list.SubclassDlgItem(IDC_BATCH_LIST, this);
  m_list.ShowWindow(SW_SHOW);
  m_list.SetListKind(18);
  AddStockColumns(m_list);
  // Null entries get no row, so a row number need not equal an index into m_reportStocks. Item
  // data is the link to the stock.
  for (INT_PTR i = 0; i < m_reportStocks.GetSize(); ++i)
    if (auto* stock = static_cast<CStockInfo*>(m_reportStocks[i])) AddStockItem(m_list, stock, 0);
  UpdateAddButton();
  return TRUE;
}

// A tick is kept as item image 1, so each row is asked for its image. Matches are appended and the
// array is not cleared first; callers pass an empty one.
void CBlockBatch::CollectTicked(CPtrArray& stocks) {
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    if (m_list.GetItem(&item) && item.iImage == 1 && m_list.GetItemData(i)) stocks.Add((void*)m_list.GetItemData(i));
  }
}

// Changes the images row by row and updates the add button once after the loop, instead of
// recounting the ticks for each row.
void CBlockBatch::TickAll(BOOL on) {
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    item.iImage = on ? 1 : 0;
    m_list.SetItem(&item);
  }
  UpdateAddButton();
}

// Recounts the ticks from the list instead of keeping a counter, so the button cannot drift from
// what is shown. It also runs through OnTickChanged when g_nMsgCompileDragData arrives.
void CBlockBatch::UpdateAddButton() {
  CPtrArray ticked;
  CollectTicked(ticked);
  if (CWnd* add = GetDlgItem(IDC_BATCH_ADD)) add->EnableWindow(ticked.GetSize() > 0);
}

// The result of DoModal is not needed: this dialog is the manager's parent, and the save happens
// in OnCompileData.
void CBlockBatch::OnAddToSector() {
  CAddToBlockDlg manager(BLOCKDLG_PICKER, this);
  manager.DoModal();
}

LRESULT CBlockBatch::OnCompileData(WPARAM wParam, LPARAM lParam) {
  // For wParam 2, lParam is taken to be a CString pointer, so the sender must keep the string
  // alive during the call. Other requests get 0.
  if (wParam != 2 || !lParam) return 0;
  const CString& name = *reinterpret_cast<const CString*>(lParam);
  CPtrArray ticked;
  CollectTicked(ticked);
  // Ticks are read at the moment the choice arrives. With none ticked no file is written, yet the
  // reply is still 1.
  if (ticked.GetSize() > 0) GetPublicData()->SaveBlockFile(name, BLOCK_SAVE_STOCKS, &ticked, nullptr, FALSE);
  return 1;
}

// ---- combination

BEGIN_MESSAGE_MAP(CBlockCalDlg, CTevBaseDialog)
  ON_BN_CLICKED(IDC_CALC_CHOOSE_1, OnChoose1)
  ON_BN_CLICKED(IDC_CALC_CHOOSE_2, OnChoose2)
  ON_CBN_SELCHANGE(IDC_CALC_OPERATION, OnOperationChange)
  ON_BN_CLICKED(IDC_CALC_RUN, OnRun)
  ON_BN_CLICKED(IDC_CALC_STRIKE, OnStrike)
  ON_BN_CLICKED(IDC_CALC_SAVE, OnSave)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
END_MESSAGE_MAP()

CBlockCalDlg::CBlockCalDlg(CWnd* parent) : CTevBaseDialog((RegisterSectorDialogTemplates(), (UINT)IDD_BLOCK_CALC), parent) {}
CBlockCalDlg::~CBlockCalDlg() = default;

void CBlockCalDlg::Enable(int id, BOOL on) {
  if (CWnd* item = GetDlgItem(id)) item->EnableWindow(on);
}

// The choice handlers call this after a cancel as well. Flags set by earlier choices still stand,
// so the button can stay enabled when the latest pick was dropped.
void CBlockCalDlg::UpdateRunButton() { Enable(IDC_CALC_RUN, m_bChosen[0] && m_bChosen[1]); }

BOOL CBlockCalDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_results.SubclassDlgItem(IDC_CALC_RESULTS, this);
  m_results.ShowWindow(SW_SHOW);
  m_operation.SubclassDlgItem(IDC_CALC_OPERATION, this);
  // The order of these texts must match SectorCombination, because OnOperationChange stores the
  // row index as the operation: 0 union, 1 difference, 2 intersection.
  for (LPCSTR text : {"并集 (+)", "差集 (-)", "交集 (*)"}) m_operation.AddString(text);
  m_operation.SetCurSel(0);
  AddStockColumns(m_results);
  m_results.SetExtendedStyle(m_results.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_results.DeleteAllItems();
  // There is neither a pair of sectors nor a result yet, so running, striking and saving all start
  // disabled.
  Enable(IDC_CALC_RUN, FALSE);
  Enable(IDC_CALC_STRIKE, FALSE);
  Enable(IDC_CALC_SAVE, FALSE);
  Enable(IDC_CALC_CHOOSE_2, TRUE);
  GetDlgItem(IDC_CALC_CHOOSE_1)->SetFocus();
  // FALSE tells Windows that the focus has been set here; TRUE would let it move the focus to its
  // default control.
  return FALSE;
}

// The labels are where the chosen names are stored. Before a choice they hold the prompt text, so
// m_bChosen has to be checked before the name is used, as Calculate does.
CString CBlockCalDlg::ChosenName(int which) {
  CString name;
  GetDlgItemText(which == 1 ? IDC_CALC_NAME_1 : IDC_CALC_NAME_2, name);
  return name;
}

void CBlockCalDlg::OnChoose1() {
  // Must be set before DoModal, since OnCompileData uses the stage to pick the label and flag that
  // the choice belongs to.
  m_nStage = 1;
  CAddToBlockDlg manager(BLOCKDLG_CHOOSE, this);
  if (manager.DoModal() == IDOK) {
    // The listed result came from the previous first sector, so it is cleared, and striking and
    // saving go off with it.
    m_results.DeleteAllItems();
    Enable(IDC_CALC_CHOOSE_1, TRUE);
    Enable(IDC_CALC_CHOOSE_2, TRUE);
    Enable(IDC_CALC_STRIKE, FALSE);
    Enable(IDC_CALC_SAVE, FALSE);
    SetDlgItemText(IDC_CALC_STATUS, "计算结果:");
  }
  UpdateRunButton();
}

void CBlockCalDlg::OnChoose2() {
  m_nStage = 2;
  CAddToBlockDlg manager(BLOCKDLG_CHOOSE, this);
  if (manager.DoModal() == IDOK) Enable(IDC_CALC_CHOOSE_2, TRUE);
  UpdateRunButton();
}

void CBlockCalDlg::OnOperationChange() {
  // A changed operation allows another run with the same sectors. This ignores m_bChosen; if a
  // sector is missing, Calculate asks for it.
  Enable(IDC_CALC_RUN, TRUE);
  const int index = m_operation.GetCurSel();
  // With no selection GetCurSel gives -1, and the last valid operation is kept.
  if (index >= 0 && index <= 2) m_nOperation = (BYTE)index;
}

LRESULT CBlockCalDlg::OnCompileData(WPARAM wParam, LPARAM lParam) {
  if (wParam != 2 || !lParam) return 0;
  const CString& name = *reinterpret_cast<const CString*>(lParam);
  switch (m_nStage) {
    case 1:
    case 2:
      SetDlgItemText(m_nStage == 1 ? IDC_CALC_NAME_1 : IDC_CALC_NAME_2, name);
      // Stages count from 1 and flags from 0: stage 2 sets m_bChosen[1], and its name goes to the
      // second label.
      m_bChosen[m_nStage - 1] = TRUE;
      return 0;
    case 3: {
      CPtrArray stocks;
      // All remaining rows are saved, whichever is selected; struck stocks are already gone from
      // the list.
      for (int i = 0; i < m_results.GetItemCount(); ++i) stocks.Add((void*)m_results.GetItemData(i));
      GetPublicData()->SaveBlockFile(name, BLOCK_SAVE_STOCKS, &stocks, nullptr, FALSE);
      return 1;
    }
    default:
      return 0;
  }
}

void CBlockCalDlg::Calculate() {
  // Running stays off after a calculation until UpdateRunButton or OnOperationChange turns it on
  // again.
  Enable(IDC_CALC_RUN, FALSE);
  if (!m_bChosen[0] || !m_bChosen[1]) {
    AskUser(!m_bChosen[0] && !m_bChosen[1] ? "请选择两个股票组合!" : !m_bChosen[0] ? "请选择组合一!" : "请选择组合二!", "提示：",
            MB_OK | MB_ICONINFORMATION);
    Enable(IDC_CALC_CHOOSE_1, TRUE);
    return;
  }
  const std::vector<CStockInfo*> result = CombineSectors(ChosenName(1), ChosenName(2), m_nOperation);
  CString status;
  status.Format("计算结果:共 %4d 只股票", (int)result.size());
  SetDlgItemText(IDC_CALC_STATUS, status);
  m_results.DeleteAllItems();
  for (CStockInfo* stock : result) AddStockItem(m_results, stock, 3);
  // An empty result is a valid outcome: the status shows 0 and there is nothing to strike or save.
  Enable(IDC_CALC_STRIKE, !result.empty());
  Enable(IDC_CALC_SAVE, !result.empty());
  Enable(IDC_CALC_CHOOSE_1, TRUE);
  Enable(IDC_CALC_CHOOSE_2, TRUE);
}

// With a row selected it removes that row without asking. With none selected it offers to clear
// the list; any answer but Yes keeps the rows, and the status and buttons are refreshed either
// way.
void CBlockCalDlg::StrikeResult() {
  const int item = m_results.GetNextItem(-1, LVNI_SELECTED);
  if (item >= 0) {
    m_results.DeleteItem(item);
    // Selects the row that moved up, so repeated strikes walk down the list. Deleting row 4 of
    // five leaves four rows, and min(4, 3) selects row 3; deleting the last remaining row gives -1
    // and selects nothing.
    const int next = std::min(item, m_results.GetItemCount() - 1);
    if (next >= 0) m_results.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else if (AskUser("确认要删除全部的结果？", "提示", MB_YESNOCANCEL | MB_ICONQUESTION) == IDYES) {
    m_results.DeleteAllItems();
    Enable(IDC_CALC_CHOOSE_1, TRUE);
    Enable(IDC_CALC_CHOOSE_2, TRUE);
  }
  CString status;
  status.Format("删除结果:还有 %4d 只股票", m_results.GetItemCount());
  SetDlgItemText(IDC_CALC_STATUS, status);
  Enable(IDC_CALC_STRIKE, m_results.GetItemCount() > 0);
  Enable(IDC_CALC_SAVE, m_results.GetItemCount() > 0);
}

void CBlockCalDlg::OnSave() {
  if (m_results.GetItemCount() == 0) {
    AskUser("没有要加入到板块的股票!", "提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Stage 3 makes OnCompileData treat the coming name as the target to save into, not as an
  // operand.
  m_nStage = 3;
  CAddToBlockDlg manager(BLOCKDLG_SAVE_RESULT, this);
  manager.DoModal();
}

// ---- sectors of a stock

BEGIN_MESSAGE_MAP(CBlockIncludeDlg, CTevBaseDialog)
  ON_BN_CLICKED(IDC_INCLUDE_REFRESH, OnRefresh)
  ON_NOTIFY(NM_DBLCLK, IDC_INCLUDE_LIST, OnActivate)
END_MESSAGE_MAP()

CBlockIncludeDlg::CBlockIncludeDlg(CStockInfo* stock, CWnd* parent)
    : CTevBaseDialog((RegisterSectorDialogTemplates(), (UINT)IDD_BLOCK_INCLUDE), parent), m_pStock(stock) {
  // The window is created modeless here, so OnInitDialog runs during construction. The list stays
  // empty until FillSectorList is called.
  if (Create(IDD_BLOCK_INCLUDE, parent)) ShowWindow(SW_SHOW);
}

BOOL CBlockIncludeDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  CenterWindow();
  m_list.SubclassDlgItem(IDC_INCLUDE_LIST, this);
  m_list.SetExtendedStyle((m_list.GetExtendedStyle() & ~LVS_EX_ONECLICKACTIVATE) | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                          LVS_EX_TWOCLICKACTIVATE | LVS_EX_UNDERLINEHOT);
  m_list.InsertColumn(0, "板块名称", LVCFMT_CENTER, 150);
  m_list.InsertColumn(1, "支数", LVCFMT_CENTER, 60);
  return TRUE;
}

// Hiding instead of ending the dialog keeps the window and its list for the next use.
void CBlockIncludeDlg::OnCancel() { ShowWindow(SW_HIDE); }

// Just switches the stock; FillSectorList must follow to update the caption and rows. A null stock
// leaves the previous one in place.
BOOL CBlockIncludeDlg::SetStock(CStockInfo* stock) {
  if (!stock) return FALSE;
  m_pStock = stock;
  return TRUE;
}

// Rebuilds the caption and all rows for m_pStock, and returns FALSE without touching anything if
// there is no stock or the list has no window.
BOOL CBlockIncludeDlg::FillSectorList() {
  if (!m_pStock || !m_list.m_hWnd) return FALSE;
  CString caption;
  caption.Format("%s(%s)所属板块", (LPCSTR)ShortName(m_pStock), (LPCSTR)CodeOf(m_pStock));
  SetWindowText(caption);
  m_list.DeleteAllItems();
  CStringArray sectors;
  GetPublicData()->GetBlocksOfStock(m_pStock, sectors, nullptr);
  for (INT_PTR i = 0; i < sectors.GetSize(); ++i) {
    const int item = m_list.InsertItem(m_list.GetItemCount(), sectors[i], 4);
    CString count;
    // The size column shows what LoadBlockFile returns when no output list is passed. It is called
    // once per row, so a stock in many sectors costs as many loads.
    count.Format("%i", GetPublicData()->LoadBlockFile(nullptr, sectors[i], FALSE, nullptr, nullptr, nullptr));
    m_list.SetItemText(item, 1, count);
  }
  return TRUE;
}

// Moves on to the current stock of the active page, which may differ from the one shown. Without a
// page or a current stock the display stays as it is.
void CBlockIncludeDlg::OnRefresh() {
  CQvChildFrame* frame = GetActivePageFrame();
  CStockInfo* stock = frame ? frame->GetCurrentStock() : nullptr;
  if (SetStock(stock)) FillSectorList();
}

void CBlockIncludeDlg::OnActivate(NMHDR*, LRESULT* result) {
  *result = 0;
  const int item = m_list.GetNextItem(-1, LVNI_SELECTED);
  CQvChildFrame* frame = GetActivePageFrame();
  if (item < 0 || !frame) return;
  StockScope scope;
  scope.SetName(m_list.GetItemText(item, 0));
  // SendMessage returns after the page has handled the message, so a scope on the stack is enough;
  // its address is invalid once this handler ends.
  frame->SendMessage(g_nMsgCompileDragData, 0x1005, (LPARAM)&scope);
}

// ---- sector type

BEGIN_MESSAGE_MAP(CBlockSubTypeSelect, CTevBaseDialog)
  ON_MESSAGE(kListNoticeMessage, OnListNotice)
END_MESSAGE_MAP()

CBlockSubTypeSelect::CBlockSubTypeSelect(CWnd* parent, LPCSTR caption)
    : CTevBaseDialog((RegisterSectorDialogTemplates(), (UINT)IDD_BLOCK_SUBTYPE), parent),
      m_strCaption(caption && *caption ? caption : "板块类型选择") {}

BOOL CBlockSubTypeSelect::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  SetWindowText(m_strCaption);
  m_list.SubclassDlgItem(IDC_SUBTYPE_LIST, this);
  m_list.SetListKind(16);
  m_list.InsertItem(0, "全部板块股", 31);
  // The user's own classes are listed ahead of those from the other definition file.
  for (const CString& file : {GetUserBlockDefPath(), GetBlockDefPath()}) {
    CStringArray names;
    ReadIniNames(nullptr, names, file, "");
    for (INT_PTR i = 0; i < names.GetSize(); ++i) m_list.InsertItem(m_list.GetItemCount(), names[i], 31);
  }
  // Preselecting row 0 lets OK work at once with the entry for all sector stocks.
  m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return TRUE;
}

// Without a selection the dialog stays open. The result is the row's text, so choosing row 0
// returns its label and the caller has to recognise it.
void CBlockSubTypeSelect::OnOK() {
  const int item = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (item < 0) return;
  m_strResult = m_list.GetItemText(item, 0);
  CTevBaseDialog::OnOK();
}

// Notice 515 takes the same path as the OK button, including the check for a selected row.
LRESULT CBlockSubTypeSelect::OnListNotice(WPARAM wParam, LPARAM) {
  if (wParam == 515) OnOK();
  return 0;
}
