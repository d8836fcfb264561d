/*
 * Lets the user edit a sector in two steps, choosing or naming it and then composing its stocks,
 * and saves it as one file. The wizard creates both pages as child dialogs at the start and shows
 * one at a time. Next takes the name from the first page, checks it and has the second page load
 * that sector. Finish writes the codes of the selected list and, for a new sector, has the name
 * added to its class. The two stock lists carry CStockInfo pointers as item data and do not own
 * them, so the market tables must outlive the dialog.
 */
#include "tabs/BlockWizard.h"

#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/SectorFile.h"
#include "market/MarketTable.h"
#include "tabs/TabManageSet.h"
#include "win32/Dialogs.h"
#include "win32/FileApi.h"

namespace {

// The dialogs are built from tables in this file, so these ids tie together the templates, the
// message maps and the data exchange.
enum : UINT {
  IDD_BLOCK_WIZARD = 10263,
  IDD_BLOCK_PAGE = 10264,
  IDD_BLOCK_STOCKS = 30864,
  IDC_WIZ_BACK = 12323,
  IDC_WIZ_NEXT = 12324,
  IDC_CLASS_LIST = 10129,
  IDC_BLOCK_LIST = 1038,
  IDC_BLOCK_NAME = 10370,
  IDC_NEW_BLOCK = 10371,
  IDC_STOCK_FILTER = 10376,
  IDC_STOCK_MARKET = 10372,
  IDC_STOCK_KIND = 10373,
  IDC_STOCK_FIELD = 10374,
  IDC_STOCK_TEXT = 10375,
  IDC_STOCK_SELECTED = 10008,
  IDC_STOCK_FOUND = 10004,
  IDC_STOCK_ADD = 10009,
  IDC_STOCK_ADD_ALL = 10139,
  IDC_STOCK_REMOVE = 1218,
  IDC_STOCK_REMOVE_ALL = 1219,
  IDC_STOCK_UP = 10010,
  IDC_STOCK_DOWN = 10011,
};
// Sent by the two list controls of the first page. The low word of wParam is the kind given to
// SetListKind, and lParam points to the CString of the chosen row.
const UINT kListNotice = WM_USER + 10;
// The user's own sector: offered under the user class even without a key there, and left out of
// the list of files.
constexpr char kOwnStocks[] = "自选板块";
// Not a section of any profile: its rows are the sector files found on disk.
constexpr char kAllSectors[] = "全部板块";
constexpr int kSectorImage = 9;
// A sector holds at most this many stocks here; a file with more is cut when saved.
constexpr int kMaxSectorStocks = 8192;

const DWORD kListStyle = WS_BORDER | WS_TABSTOP | LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
const platform::DialogItem kWizardItems[] = {
    {"Static", -1, 7, 196, 337, 1, SS_ETCHEDHORZ, ""},
    {"Button", IDC_WIZ_BACK, 130, 205, 50, 14, WS_TABSTOP, "上一步(&B)"},
    {"Button", IDC_WIZ_NEXT, 182, 205, 50, 14, WS_TABSTOP, "下一步(&N)"},
    {"Button", IDOK, 240, 205, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON, "完成(&F)"},
    {"Button", IDCANCEL, 294, 205, 50, 14, WS_TABSTOP, "取消"},
};
// The name edit starts disabled. OnNewBlock opens it for typing, and choosing a class or a sector
// closes it again.
const platform::DialogItem kBlockPageItems[] = {
    {WC_LISTVIEW, IDC_CLASS_LIST, 0, 0, 110, 198, kListStyle, ""},
    {WC_LISTVIEW, IDC_BLOCK_LIST, 115, 0, 219, 170, kListStyle, ""},
    {"Static", -1, 115, 180, 30, 8, 0, "板块："},
    {"Edit", IDC_BLOCK_NAME, 145, 177, 120, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | WS_DISABLED, ""},
    {"Button", IDC_NEW_BLOCK, 272, 177, 60, 14, WS_TABSTOP, "新建板块"},
};
// None of the boxes has a sort style. Row 0 of the kind box therefore stays the "all" entry that
// Refill counts on, and the selected stocks keep the order given by the up and down buttons.
const platform::DialogItem kStockPageItems[] = {
    {"Static", -1, 0, 2, 20, 8, 0, "市场"},
    {"ComboBox", IDC_STOCK_MARKET, 22, 0, 50, 120, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, ""},
    {"Static", -1, 76, 2, 20, 8, 0, "分类"},
    {"ComboBox", IDC_STOCK_KIND, 98, 0, 60, 160, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, ""},
    {"ComboBox", IDC_STOCK_FIELD, 162, 0, 40, 60, WS_TABSTOP | CBS_DROPDOWNLIST, ""},
    {"Edit", IDC_STOCK_TEXT, 206, 0, 80, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, ""},
    {"Button", IDC_STOCK_FILTER, 290, 0, 40, 13, WS_TABSTOP, "过滤"},
    {"Static", -1, 0, 18, 60, 8, 0, "查找数据"},
    {"ListBox", IDC_STOCK_FOUND, 0, 28, 130, 170, WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, ""},
    {"Button", IDC_STOCK_ADD, 136, 40, 60, 14, WS_TABSTOP, "添加(&A) ->"},
    {"Button", IDC_STOCK_ADD_ALL, 136, 58, 60, 14, WS_TABSTOP, "全部添加(&B)->"},
    {"Button", IDC_STOCK_REMOVE, 136, 84, 60, 14, WS_TABSTOP, "<- 删除(&D)"},
    {"Button", IDC_STOCK_REMOVE_ALL, 136, 102, 60, 14, WS_TABSTOP, "<- 全部删除(&R)"},
    {"Button", IDC_STOCK_UP, 136, 140, 60, 14, WS_TABSTOP, "上移(&U)"},
    {"Button", IDC_STOCK_DOWN, 136, 158, 60, 14, WS_TABSTOP, "下移(&D)"},
    {"Static", -1, 202, 18, 60, 8, 0, "选择数据"},
    {"ListBox", IDC_STOCK_SELECTED, 202, 28, 130, 170, WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, ""},
};
// DS_CONTROL makes each page behave as part of the wizard, so the Tab key passes between its
// controls and the wizard's buttons.
const DWORD kChildStyle = WS_CHILD | DS_SETFONT | DS_CONTROL;
const platform::DialogTemplate kWizardTemplates[] = {
    {IDD_BLOCK_WIZARD, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 351, 228, "板块向导",
     kWizardItems, (int)(sizeof kWizardItems / sizeof kWizardItems[0]), "宋体", 9},
    {IDD_BLOCK_PAGE, kChildStyle, 0, 0, 334, 198, "", kBlockPageItems,
     (int)(sizeof kBlockPageItems / sizeof kBlockPageItems[0]), "宋体", 9},
    {IDD_BLOCK_STOCKS, kChildStyle, 0, 0, 334, 204, "", kStockPageItems,
     (int)(sizeof kStockPageItems / sizeof kStockPageItems[0]), "宋体", 9},
};

void RegisterWizardTemplates() {
  // The three templates are registered together, so finding one proves all are there. Each
  // constructor calls this, because a template has to exist before its dialog is created.
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_BLOCK_WIZARD))) platform::RegisterDialogTemplates(kWizardTemplates);
}

void SelectRow(CListCtrl& list, int row) {
  // The check matters for -1 too: the list control takes row -1 as all rows.
  if (row < 0 || row >= list.GetItemCount()) return;
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

struct Market {
  const char* name;
  int code;
};
// The cast makes the last code negative, -32768. FillMarketList masks with 0xF000, which brings
// back 0x8000.
const Market kWizardMarkets[] = {{"股票", 0x1000}, {"港股", 0x2000}, {"期货", 0x4000}, {"外盘", 0x5000}, {"外汇", (int)(SHORT)0x8000}};

}  // namespace

// ---- step 1

BEGIN_MESSAGE_MAP(PAKBlockPPageBlock, CTevBaseDialog)
  ON_BN_CLICKED(IDC_NEW_BLOCK, OnNewBlock)
  ON_MESSAGE(kListNotice, OnListNotify)
END_MESSAGE_MAP()

PAKBlockPPageBlock::PAKBlockPPageBlock() : CTevBaseDialog(IDD_BLOCK_PAGE, nullptr) { RegisterWizardTemplates(); }

void PAKBlockPPageBlock::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_TevControl(pDX, IDC_CLASS_LIST, m_classes);
  DDX_TevControl(pDX, IDC_BLOCK_LIST, m_blocks);
  DDX_Text(pDX, IDC_BLOCK_NAME, m_strBlockName);
}

// The kinds 16 and 8 are what OnListNotify switches on to tell the lists apart. Just the file
// titles are read here; the wizard fills the lists with FillClassList once the page exists.
BOOL PAKBlockPPageBlock::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_classes.SetListKind(16);
  m_blocks.ModifyStyle(0, LVS_SORTASCENDING | LVS_EDITLABELS);
  m_blocks.SetListKind(8);
  ListBlockFiles();
  return TRUE;
}

void PAKBlockPPageBlock::ListBlockFiles() {
  m_fileTitles.RemoveAll();
  WIN32_FIND_DATA found{};
  HANDLE search = ::FindFirstFile(GetSpecialPath(SF_BLOCK) + "*.blk", &found);
  // Without a match the titles stay empty, and there is no search handle to close.
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const CString name = found.cFileName;
    if (name == "." || name == ".." || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const int dot = name.ReverseFind('.');
    // Cuts at the last dot, so "a.b.blk" gives "a.b". A name whose one dot comes first is kept
    // whole.
    const CString title = dot > 0 ? name.Left(dot) : name;
    if (!title.IsEmpty() && title.CompareNoCase(kOwnStocks) != 0) m_fileTitles.Add(title);
  } while (::FindNextFile(search, &found));
  ::FindClose(search);
}

void PAKBlockPPageBlock::FillClassList() {
  m_classes.DeleteAllItems();
  m_classes.InsertItem(0, kUserSectorSection, kSectorImage);
  m_classes.InsertItem(1, kAllSectors, kSectorImage);
  CStringArray sections;
  // With no section given, the call returns the names of the sections, and each of them is a
  // class.
  ReadProfileSectionKeys(nullptr, sections, GetBlockDefPath());
  int selection = m_strBlockClass.CompareNoCase(kAllSectors) == 0 ? 1 : 0;
  for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
    // The two fixed rows are already in the list, so sections of the same name are passed over.
    if (sections[i].IsEmpty() || sections[i] == kUserSectorSection || sections[i] == kAllSectors) continue;
    const int row = m_classes.InsertItem(m_classes.GetItemCount(), sections[i]);
    if (!m_strBlockClass.IsEmpty() && sections[i] == m_strBlockClass) selection = row;
  }
  SelectRow(m_classes, selection);
  // FillBlockList reads the selection mark and not the selected state, so the mark must be set
  // before the call below.
  m_classes.SetSelectionMark(selection);
  FillBlockList("");
}

void PAKBlockPPageBlock::FillBlockList(CString sectorClass) {
  m_blocks.DeleteAllItems();
  // An empty class means the marked row of the class list. With no mark the sector list stays
  // empty.
  if (sectorClass.IsEmpty()) {
    const int mark = m_classes.GetSelectionMark();
    if (mark < 0) return;
    sectorClass = m_classes.GetItemText(mark, 0);
  }
  CStringArray names;
  // The sectors come from one of three places: the user's profile, the files on disk or a section
  // of the common profile. The own sector is added first and its key skipped, so it appears once.
  if (sectorClass.CompareNoCase(kUserSectorSection) == 0) {
    names.Add(kOwnStocks);
    CStringArray keys;
    ReadProfileSectionKeys(kUserSectorSection, keys, GetUserBlockDefPath());
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
      if (!keys[i].IsEmpty() && keys[i] != kOwnStocks) names.Add(keys[i]);
  } else if (sectorClass.CompareNoCase(kAllSectors) == 0) {
    // The folder is read again each time, so files added since the page opened are shown.
    ListBlockFiles();
    names.Copy(m_fileTitles);
  } else {
    ReadProfileSectionKeys(sectorClass, names, GetBlockDefPath());
  }
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    if (!names[i].IsEmpty()) m_blocks.InsertItem(m_blocks.GetItemCount(), names[i], kSectorImage);
  int selection = 0;
  // The list sorts its rows as they go in, so the wanted sector is looked up by its text and not
  // by its place in names. If it is not there, row 0 is selected.
  if (!m_strBlockName.IsEmpty())
    for (int row = 0; row < m_blocks.GetItemCount(); ++row)
      if (m_blocks.GetItemText(row, 0) == m_strBlockName) selection = row;
  SelectRow(m_blocks, selection);
}

LRESULT PAKBlockPPageBlock::OnListNotify(WPARAM event, LPARAM lParam) {
  const auto* text = reinterpret_cast<const CString*>(lParam);
  if (!text || text->IsEmpty()) return 0;
  switch (LOWORD(event)) {
    case 16:
      if (CWnd* edit = GetDlgItem(IDC_BLOCK_NAME)) edit->EnableWindow(FALSE);
      // Remembered because OnFinish uses this class to decide where a new sector is entered.
      m_strBlockClass = *text;
      FillBlockList(*text);
      break;
    case 8:
      if (CWnd* edit = GetDlgItem(IDC_BLOCK_NAME)) edit->EnableWindow(FALSE);
      m_strBlockName = *text;
      // Choosing an existing sector calls off a new one that was begun, so Finish will not enter
      // it in a class again. UpdateData(FALSE) then puts the chosen name into the edit.
      m_bNewBlock = 0;
      UpdateData(FALSE);
      break;
    default:
      break;
  }
  return 0;
}

void PAKBlockPPageBlock::OnNewBlock() {
  if (CWnd* edit = GetDlgItem(IDC_BLOCK_NAME)) {
    edit->EnableWindow(TRUE);
    edit->SetWindowText("新建板块");
    edit->SetFocus();
    // The suggested name is fully selected, so the first key typed replaces it.
    edit->SendMessage(EM_SETSEL, 0, -1);
  }
  // The member is left empty while the edit shows the suggestion; UpdateData(TRUE) in OnNext picks
  // up whatever stands there by then.
  m_strBlockName.Empty();
  m_bNewBlock = 1;
}

// ---- step 2

BEGIN_MESSAGE_MAP(PAKBlockPPageT, CTevBaseDialog)
  ON_CBN_SELCHANGE(IDC_STOCK_MARKET, OnCategoryChanged)
  ON_CBN_SELCHANGE(IDC_STOCK_KIND, OnMarketChanged)
  ON_BN_CLICKED(IDC_STOCK_FILTER, OnFilter)
  ON_EN_CHANGE(IDC_STOCK_TEXT, OnFilter)
  ON_BN_CLICKED(IDC_STOCK_ADD, OnAdd)
  ON_BN_CLICKED(IDC_STOCK_ADD_ALL, OnAddAll)
  ON_BN_CLICKED(IDC_STOCK_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_STOCK_REMOVE_ALL, OnRemoveAll)
  ON_LBN_DBLCLK(IDC_STOCK_FOUND, OnAdd)
  ON_LBN_DBLCLK(IDC_STOCK_SELECTED, OnRemove)
  ON_BN_CLICKED(IDC_STOCK_UP, OnUp)
  ON_BN_CLICKED(IDC_STOCK_DOWN, OnDown)
END_MESSAGE_MAP()

PAKBlockPPageT::PAKBlockPPageT() : CTevBaseDialog(IDD_BLOCK_STOCKS, nullptr) { RegisterWizardTemplates(); }

void PAKBlockPPageT::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_TevControl(pDX, IDC_STOCK_MARKET, m_categories);
  DDX_TevControl(pDX, IDC_STOCK_KIND, m_markets);
  DDX_TevControl(pDX, IDC_STOCK_FIELD, m_fields);
  DDX_TevControl(pDX, IDC_STOCK_TEXT, m_filter);
  DDX_TevControl(pDX, IDC_STOCK_SELECTED, m_selected);
  DDX_TevControl(pDX, IDC_STOCK_FOUND, m_found);
}

// The order matters: the kinds depend on the selected market, and the first fill reads the kind
// and the field. It is called by hand because SetCurSel sends no change notice.
BOOL PAKBlockPPageT::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  FillCategoryList();
  FillMarketList(0);
  FillFieldList();
  OnMarketChanged();
  return TRUE;
}

// This text also identifies a stock in both list boxes, where it is searched for to avoid double
// rows. No stock gives an empty text, which LoadBlockStocks skips.
CString PAKBlockPPageT::StockText(const CStockInfo* stock) {
  if (!stock) return CString();
  const CString code = stock->GetCode();
  const CString name = stock->GetName();
  return name.IsEmpty() ? code : code + " " + name;
}

void PAKBlockPPageT::FillCategoryList() {
  m_categories.ResetContent();
  for (const Market& m : kWizardMarkets) m_categories.SetItemData(m_categories.AddString(m.name), (DWORD_PTR)(INT_PTR)m.code);
  m_categories.SetCurSel(0);
}

void PAKBlockPPageT::FillFieldList() {
  m_fields.ResetContent();
  // The item data, 0 for the code and 1 for the name, is what Refill hands to FillFoundList.
  m_fields.SetItemData(m_fields.AddString("代码"), 0);
  m_fields.SetItemData(m_fields.AddString("名称"), 1);
  m_fields.SetCurSel(0);
}

void PAKBlockPPageT::FillMarketList(int market) {
  // 0 asks for the market chosen in the first box.
  if (market == 0 && m_categories.GetCurSel() >= 0) market = (int)(INT_PTR)m_categories.GetItemData(m_categories.GetCurSel());
  m_markets.ResetContent();
  // The type 0 of this row tells Refill to go through all the other rows.
  m_markets.SetItemData(m_markets.AddString("全部"), 0);
  CStringArray names;
  CDWordArray types;
  // The top four bits select the market, so 0x1000 asks for the kinds of the 0x1xxx types.
  ListTabStockTypes(market & 0xF000, names, types);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) m_markets.SetItemData(m_markets.AddString(names[i]), types[i]);
  m_markets.SetCurSel(0);
}

void PAKBlockPPageT::OnCategoryChanged() {
  FillMarketList(0);
  OnMarketChanged();
}

// Adds to the found list without clearing it, so that Refill can call it once per kind.
void PAKBlockPPageT::FillFoundList(int type, BOOL filtered, int field, const CString& text) {
  const WORD wanted = (WORD)type;
  // Dropping the last four bits leads from a kind to its market: 0x1101 is looked up in the list
  // of 0x1100. That list may hold other kinds, so each stock's full type is compared below.
  CStockList* list = GetMarketList((WORD)(wanted & 0xFFF0));
  if (!list) return;
  for (int i = 0; i < list->GetCount(); ++i) {
    const CStockInfo* stock = list->GetStock(i);
    if (!stock || stock->m_code.wMarketType != wanted) continue;
    const CString item = StockText(stock);
    // A search by name runs over the whole row text, code included; a search by code looks at the
    // code alone. The text may stand anywhere in either.
    if (filtered && (field == 1 ? item.Find(text) < 0 : stock->GetCode().Find(text) < 0)) continue;
    m_found.SetItemDataPtr(m_found.AddString(item), (void*)stock);
  }
}

void PAKBlockPPageT::Refill(BOOL filtered) {
  m_found.ResetContent();
  const int field = m_fields.GetCurSel() >= 0 ? (int)m_fields.GetItemData(m_fields.GetCurSel()) : 0;
  CString text;
  if (filtered) m_filter.GetWindowText(text);
  // An empty filter text counts as no filter.
  filtered = filtered && !text.IsEmpty();
  const int chosen = m_markets.GetCurSel();
  const int type = chosen >= 0 ? (int)(INT_PTR)m_markets.GetItemData(chosen) : 0;
  if (type & 0xFFFF) {
    FillFoundList(type, filtered, field, text);
    return;
  }
  // Row 0 is the "all" entry itself, so the walk starts at 1.
  for (int i = 1; i < m_markets.GetCount(); ++i) FillFoundList((int)(INT_PTR)m_markets.GetItemData(i), filtered, field, text);
}

// Choosing a kind shows it whole, even if a filter text still stands in the edit.
void PAKBlockPPageT::OnMarketChanged() { Refill(FALSE); }

// Also bound to changes of the text, so the list follows the typing without a press of the button.
void PAKBlockPPageT::OnFilter() { Refill(TRUE); }

void PAKBlockPPageT::LoadBlockStocks(const CString& name) {
  // Cleared before the name is checked, so a refused name leaves an empty list and not the stocks
  // of the sector before.
  m_selected.ResetContent();
  // Only a name that stays a file of the sector folder is read.
  if (name.IsEmpty() || !IsSafeBlockName(name)) return;
  CPtrArray stocks;
  ReadBlkCodes(&stocks, name);
  for (INT_PTR i = 0; i < stocks.GetSize() && m_selected.GetCount() < kMaxSectorStocks; ++i) {
    const CString text = StockText(static_cast<const CStockInfo*>(stocks[i]));
    // Records without a stock and stocks already listed are skipped. The search starts behind row
    // 0 and wraps round, so row 0 is covered as well.
    if (text.IsEmpty() || m_selected.FindString(0, text) >= 0) continue;
    m_selected.SetItemDataPtr(m_selected.AddString(text), stocks[i]);
  }
}

void PAKBlockPPageT::MoveBetween(CListBox& from, CListBox& to, BOOL all) {
  // Returns the row of the text in the target, whether it was there or is added now, or -1 if the
  // target is full.
  auto place = [&](const CString& text, void* data) {
    int at = to.GetCount() ? to.FindString(0, text) : -1;
    if (at < 0 && to.GetCount() < kMaxSectorStocks) {
      at = to.AddString(text);
      to.SetItemDataPtr(at, data);
    }
    return at;
  };
  if (all) {
    // The source is emptied after the loop; deleting row by row would shift the indexes under it.
    for (int i = 0; i < from.GetCount(); ++i) {
      CString text;
      from.GetText(i, text);
      place(text, from.GetItemDataPtr(i));
    }
    from.ResetContent();
    to.SetCurSel(0);
    return;
  }
  const int i = from.GetCurSel();
  if (i < 0) return;
  CString text;
  // Text and pointer are taken before the row is deleted, as they cannot be read afterwards.
  from.GetText(i, text);
  void* data = from.GetItemDataPtr(i);
  from.DeleteString(i);
  // The next row moves into the gap and becomes current, so repeated presses work down the list.
  // After the last of three rows is taken, row 1 is selected; an emptied list gets -1, no
  // selection.
  from.SetCurSel(i < from.GetCount() ? i : from.GetCount() - 1);
  to.SetCurSel(place(text, data));
}

void PAKBlockPPageT::MoveItem(CListBox& list, BOOL up) { MoveListItem(list, up); }

// ---- the wizard

BEGIN_MESSAGE_MAP(PAKBlockWIZDlg, CTevBaseDialog)
  ON_BN_CLICKED(IDC_WIZ_BACK, OnBack)
  ON_BN_CLICKED(IDC_WIZ_NEXT, OnNextClicked)
  ON_BN_CLICKED(IDOK, OnFinishClicked)
END_MESSAGE_MAP()

PAKBlockWIZDlg::PAKBlockWIZDlg(CWnd* parent) : CTevBaseDialog(IDD_BLOCK_WIZARD, parent) { RegisterWizardTemplates(); }

BOOL PAKBlockWIZDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  CreatePages();
  UpdateButtons();
  return TRUE;
}

void PAKBlockWIZDlg::CreatePages() {
  m_nLast = 0;
  // Name and class are handed over before Create, whose first data exchange shows the name.
  // FillClassList has to wait until the list controls exist.
  m_blockPage.m_strBlockName = m_strBlockName;
  m_blockPage.m_strBlockClass = m_strBlockClass;
  if (m_blockPage.Create(IDD_BLOCK_PAGE, this)) {
    m_blockPage.FillClassList();
    AddPage(&m_blockPage, "选择板块");
  }
  m_nLast = 1;
  if (m_stockPage.Create(IDD_BLOCK_STOCKS, this)) AddPage(&m_stockPage, "选择股票");
}

// Pages and titles are parallel arrays, so both grow here together.
void PAKBlockWIZDlg::AddPage(CWnd* page, LPCSTR title) {
  m_pages.Add(page);
  m_titles.Add(title);
  CRect client;
  GetClientRect(&client);
  // One margin is kept at the top and four below the page, which leaves room for the row of
  // buttons.
  page->SetWindowPos(nullptr, m_nMargin, m_nMargin, client.Width() - 2 * m_nMargin, client.Height() - 5 * m_nMargin,
                     SWP_NOZORDER | SWP_FRAMECHANGED);
  // The first page added is the one shown at the start; later ones wait hidden.
  page->ShowWindow(m_pages.GetSize() == 1 ? SW_SHOW : SW_HIDE);
}

void PAKBlockWIZDlg::ShowPage(int index) {
  // A step outside the pages is ignored, so going back from page 0 changes nothing.
  if (index == m_nCurrent || index < 0 || index >= m_pages.GetSize()) return;
  static_cast<CWnd*>(m_pages[m_nCurrent])->ShowWindow(SW_HIDE);
  m_nCurrent = index;
  static_cast<CWnd*>(m_pages[index])->ShowWindow(SW_SHOW);
  SetWindowText(m_titles[index]);
}

// Has to follow every change of page. Finish is open on the last page alone, so a user passes
// through the checks of OnNext first.
void PAKBlockWIZDlg::UpdateButtons() {
  if (CWnd* back = GetDlgItem(IDC_WIZ_BACK)) back->EnableWindow(m_nCurrent != 0);
  if (CWnd* next = GetDlgItem(IDC_WIZ_NEXT)) next->EnableWindow(m_nCurrent != m_nLast);
  if (CWnd* finish = GetDlgItem(IDOK)) finish->EnableWindow(m_nCurrent == m_nLast);
}

void PAKBlockWIZDlg::OnBack() {
  ShowPage(m_nCurrent - 1);
  UpdateButtons();
}

BOOL PAKBlockWIZDlg::OnNext() {
  // A new name exists just in the edit until this call copies it into the member.
  m_blockPage.UpdateData(TRUE);
  CString name = m_blockPage.m_strBlockName;
  name.Trim();
  if (name.IsEmpty()) {
    MessageBox("请输入或选择维护的板块", "提示", MB_OK);
    return FALSE;
  }
  // The name becomes a file of the sector folder: one that would leave it is refused here.
  if (!IsSafeBlockName(name) || name.GetLength() > 31) {
    // The limit is in bytes, which is what GetLength counts, so a Chinese character takes up more
    // than one of the 31.
    MessageBox("板块名称不能含有路径符号或控制字符，且不能超过31个字节。", "提示", MB_OK);
    return FALSE;
  }
  // Going back and then on with the same name keeps the stocks composed so far; a different name
  // loads its own. The comparison must come before the name is stored below.
  if (name != m_strBlockName) m_stockPage.LoadBlockStocks(name);
  m_strBlockName = name;
  // Set before ShowPage, which copies the title of the new page into the caption.
  if (m_titles.GetSize() > m_nCurrent + 1) m_titles[m_nCurrent + 1] = name + "维护";
  ShowPage(m_nCurrent + 1);
  UpdateButtons();
  return TRUE;
}

BOOL PAKBlockWIZDlg::OnFinish() {
  m_blockPage.UpdateData(TRUE);
  CString name = m_blockPage.m_strBlockName;
  name.Trim();
  // An empty class on the page means none was picked, and the class the wizard was given stays in
  // force.
  if (!m_blockPage.m_strBlockClass.IsEmpty()) m_strBlockClass = m_blockPage.m_strBlockClass;
  if (name.IsEmpty() || !IsSafeBlockName(name) || name.GetLength() > 31) {
    MessageBox("板块名称不能为空，不能含有路径符号或控制字符，且不能超过31个字节。", "提示", MB_OK);
    return FALSE;
  }
  m_strBlockName = name;
  CPtrArray stocks;
  for (int i = 0; i < m_stockPage.m_selected.GetCount(); ++i)
    if (void* stock = m_stockPage.m_selected.GetItemDataPtr(i)) stocks.Add(stock);
  // An emptied list empties the sector: what the user composed is what is saved.
  const BOOL system = m_strBlockClass.CompareNoCase(kUserSectorSection) != 0 && m_strBlockClass.CompareNoCase(kAllSectors) != 0;
  // The whole file in one write: a failed write leaves the old sector as it was.
  std::string bytes;
  // The file is this number followed by the code records without gaps; an empty sector is the
  // number alone.
  const LONG magic = BLK_MAGIC;
  bytes.append((const char*)&magic, sizeof magic);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
    // Zeroed, so that no stray memory reaches the file in bytes the copy does not set.
    CodeInfo code{};
    CopyCodeOfStock(&code, static_cast<const CStockInfo*>(stocks[i]));
    bytes.append((const char*)&code, sizeof code);
  }
  if (!WriteFileWhole(GetBlockFilePath(name), bytes.data(), bytes.size())) {
    MessageBox("板块文件无法写入，板块未保存。", "提示", MB_OK);
    // The wizard stays open with the list intact, and the new sector is not entered in any class.
    return FALSE;
  }
  // Reached once the file is written, so a class does not get a name whose file failed to save. An
  // existing sector already has its place and is left alone.
  if (m_blockPage.m_bNewBlock)
    if (CPublicData* data = GetPublicData()) data->SaveBlockFile(name, BLOCK_SAVE_ADD_TO_GROUP, nullptr, m_strBlockClass, system);
  EndDialog(IDOK);
  return TRUE;
}
