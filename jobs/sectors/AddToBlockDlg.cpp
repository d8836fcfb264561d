/*
 * Lets the user keep stock sectors: picking a class fills the sector list, picking a sector fills
 * the member list, and commands change both the lists and the stored files behind them. List
 * clicks arrive as one notice that OnListNotice sorts by list kind; it passes the work down from
 * class to sectors to members and then refreshes the buttons. m_strCurrentClass and the mode word
 * steer what is listed, which definition file is touched and which commands are open.
 * m_systemClasses has to be read before the class list is filled, and the lists filled before the
 * buttons are refreshed. Closing with OK offers the chosen sector to the opener first.
 */
#include "jobs/sectors/AddToBlockDlg.h"

#include <cstring>

#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/ProgramPaths.h"
#include "foundation/SectorFile.h"
#include "globals/Messages.h"
#include "grid/ctrl/QvGridCtrl.h"
#include "jobs/picker/SelectStockDlg.h"
#include "market/Records.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

// These texts are compared with list entries and passed on as sector names, so they are data as
// well as labels: changing one changes which entries match.
const char kOwnPicksSector[] = "自选板块";
const char kAllUserClass[] = "全部自定板块";
const char kAllSystemClass[] = "全部系统板块";
const char kFrequentClass[] = "常用板块";

namespace {

// The low word of wParam is the kind given to the list with SetListKind; what lParam points to
// depends on that kind.
constexpr UINT kListNotice = WM_USER + 10;
// Compared with the whole wParam before the kind is looked at.
constexpr WPARAM kDoubleClickNotice = 515;
constexpr char kFieldGroupSection[] = "报表TAB对应的抬头";
constexpr char kDefaultFieldGroup[] = "缺省";
constexpr int kSectorImage = 9;

using platform::DialogItem;
using platform::DialogTemplate;
constexpr const char* kListView = "SysListView32";
constexpr DWORD kButton = WS_TABSTOP;

// Positions and sizes are in dialog units. The combo box's height of 100 includes its dropped
// list. OK, Empty and Delete start disabled and are opened by RefreshButtons or CreateSector.
const DialogItem kAddToBlockItems[] = {
    {kListView, IDC_BLOCK_CLASS_LIST, 7, 7, 86, 195,
     LVS_SMALLICON | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, "", WS_EX_CLIENTEDGE},
    {WC_EDIT, IDC_BLOCK_STATUS, 99, 7, 180, 12, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, ""},
    {kListView, IDC_BLOCK_SECTOR_LIST, 99, 22, 180, 92, LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {kListView, IDC_BLOCK_MEMBER_LIST, 99, 120, 180, 82,
     LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOLABELWRAP | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 286, 7, 77, 8, SS_LEFT, "指定字段分组:"},
    {WC_COMBOBOX, IDC_BLOCK_FIELD_GROUP, 286, 18, 77, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_BUTTON, IDC_BLOCK_NEW, 286, 38, 77, 14, kButton, "新建板块"},
    {WC_BUTTON, IDC_BLOCK_RENAME, 286, 56, 77, 14, kButton, "板块改名"},
    {WC_BUTTON, IDC_BLOCK_EMPTY, 286, 74, 77, 14, kButton | WS_DISABLED, "清空板块"},
    {WC_BUTTON, IDC_BLOCK_DELETE, 286, 92, 77, 14, kButton | WS_DISABLED, "删除板块"},
    {WC_BUTTON, IDC_BLOCK_ADD_CODE, 286, 120, 77, 14, kButton, "增加代码"},
    {WC_BUTTON, IDC_BLOCK_REMOVE_CODE, 286, 138, 77, 14, kButton, "删除代码"},
    {WC_BUTTON, IDC_BLOCK_WIZARD, 286, 156, 77, 14, kButton, "板块向导"},
    {WC_BUTTON, IDOK, 286, 174, 37, 14, BS_DEFPUSHBUTTON | kButton | WS_DISABLED, "确定"},
    {WC_BUTTON, IDCANCEL, 326, 174, 37, 14, kButton, "关闭"},
    {WC_STATIC, IDC_BLOCK_KEY_HINT, 99, 205, 180, 9, SS_LEFT | WS_DISABLED, "可直接从键盘输入股票增加代码", 0},
};

const DialogItem kNewNameItems[] = {
    {WC_STATIC, -1, 10, 10, 150, 9, SS_LEFT, "请输入新的名称："},
    {WC_EDIT, IDC_NEW_NAME_EDIT, 10, 22, 153, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, 10187, 10, 40, 153, 9, SS_LEFT, "注意:自选股必须以\"自选\"二字打头。"},
    {WC_BUTTON, IDOK, 58, 56, 50, 14, BS_DEFPUSHBUTTON | kButton, "确认"},
    {WC_BUTTON, IDCANCEL, 113, 56, 50, 14, kButton, "取消"},
};

// Both dialog constructors call this inside the argument for the base constructor, so the
// templates are registered before the base class gets the ID.
void RegisterSectorManagerTemplates() {
  // Both templates are registered in one call, so finding the first one is enough to know the
  // second is there too.
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_ADD_TO_BLOCK))) return;
  constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER;
  static const DialogTemplate templates[] = {
      {IDD_ADD_TO_BLOCK, kModal, 0, 0, 370, 216, "加入到板块", kAddToBlockItems, (int)std::size(kAddToBlockItems), "宋体", 9},
      {IDD_NEW_NAME, kModal, 0, 0, 173, 77, "新建板块", kNewNameItems, (int)std::size(kNewNameItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

int Ask(LPCSTR text, LPCSTR caption, UINT type) { return Host<CDialogHost>().Ask(text, caption, type); }

// An index of -1 gives an empty string, so the result of GetNextItem can be passed on without a
// check.
CString ItemText(const CListCtrl& list, int item) { return item >= 0 ? list.GetItemText(item, 0) : CString(); }

// A sector name also becomes an ini key and a file name: brackets, "=" and a leading ";" would
// change what the class files say.
BOOL IsStorableSectorName(const CString& name) {
  return IsPlainSectorName(name) && name.FindOneOf("=[]") < 0 && name[0] != ';';
}

// Matches whole mode values, not bits: 2 gives the first caption, but 2 | 4 = 6 falls through to
// the default one. OnInitDialog relies on that default when it decides about the key hint.
LPCSTR CaptionOfMode(int mode) {
  switch (mode) {
    case 2: return "添加到板块...";
    case 4: return "查看系统板块";
    case 8: return "自定义板块";
    case 16: return "保存到板块...";
    case 32: return "选择板块...";
    case 64: return "选股至板块";
    default: return "板块设置";
  }
}

// The message is sent, not posted: the frame has dealt with it on return. Without an active frame
// nothing happens.
void SendToActiveFrame(UINT message, WPARAM wParam, LPARAM lParam) {
  if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendMessage(message, wParam, lParam);
}

}  // namespace

// ---- new name

CNewNameDlg::CNewNameDlg(CWnd* parent) : CTevBaseDialog((RegisterSectorManagerTemplates(), (UINT)IDD_NEW_NAME), parent) {}

// Returns FALSE because the focus was set here; TRUE would let the dialog manager choose the focus
// itself.
BOOL CNewNameDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  SetWindowText("新建板块");
  m_edit.SubclassDlgItem(IDC_NEW_NAME_EDIT, this);
  // This limits typing only. CreateSector checks the length again, since it can also be called
  // with a name that never passed through this box.
  m_edit.LimitText(kMaxSectorNameBytes);
  m_edit.SetWindowText("板块");
  m_edit.SetSel(0, -1);
  m_edit.SetFocus();
  return FALSE;
}

// The text is copied while the edit control still exists; the caller reads m_strName after DoModal
// has returned, when the window is gone.
void CNewNameDlg::OnOK() {
  m_edit.GetWindowText(m_strName);
  CTevBaseDialog::OnOK();
}

// ---- sector manager

IMPLEMENT_DYNAMIC(CAddToBlockDlg, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CAddToBlockDlg, CTevBaseDialog)
  ON_MESSAGE(kListNotice, OnListNotice)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnDragData)
  ON_BN_CLICKED(IDC_BLOCK_NEW, OnNewSector)
  ON_BN_CLICKED(IDC_BLOCK_RENAME, OnRenameSector)
  ON_BN_CLICKED(IDC_BLOCK_EMPTY, OnEmptySector)
  ON_BN_CLICKED(IDC_BLOCK_DELETE, OnDeleteSector)
  ON_BN_CLICKED(IDC_BLOCK_ADD_CODE, OnAddCodes)
  ON_BN_CLICKED(IDC_BLOCK_REMOVE_CODE, OnRemoveCode)
  ON_BN_CLICKED(IDC_BLOCK_WIZARD, OnSectorWizard)
  ON_CBN_SELCHANGE(IDC_BLOCK_FIELD_GROUP, OnFieldGroupChange)
  ON_NOTIFY(LVN_BEGINLABELEDIT, IDC_BLOCK_SECTOR_LIST, OnBeginLabelEdit)
  ON_NOTIFY(LVN_ENDLABELEDIT, IDC_BLOCK_SECTOR_LIST, OnEndLabelEdit)
  ON_NOTIFY(LVN_BEGINLABELEDIT, IDC_BLOCK_CLASS_LIST, OnClassLabelEdit)
  ON_NOTIFY(LVN_ENDLABELEDIT, IDC_BLOCK_MEMBER_LIST, OnMemberLabelEdit)
END_MESSAGE_MAP()

CAddToBlockDlg::CAddToBlockDlg(int mode, CWnd* opener)
    : CTevBaseDialog((RegisterSectorManagerTemplates(), (UINT)IDD_ADD_TO_BLOCK), opener), m_nMode(mode), m_pOpener(opener) {}

CAddToBlockDlg::~CAddToBlockDlg() = default;

BOOL CAddToBlockDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_sectorList.SubclassDlgItem(IDC_BLOCK_SECTOR_LIST, this);
  m_memberList.SubclassDlgItem(IDC_BLOCK_MEMBER_LIST, this);
  m_classList.SubclassDlgItem(IDC_BLOCK_CLASS_LIST, this);
  m_fieldGroups.SubclassDlgItem(IDC_BLOCK_FIELD_GROUP, this);

  m_fieldGroups.ResetContent();
  m_fieldGroups.AddString(kDefaultFieldGroup);
  CStringArray groups;
  GetTemplateNames(groups, 4);
  // The dropped list is made wide enough for the longest group name plus a scroll bar and both
  // edges: 100 pixels of text, a 17 pixel bar and 2 pixel edges give 100 + 17 + 4 = 121. A result
  // narrower than the combo box has no effect.
  int widest = 0;
  if (CDC* dc = m_fieldGroups.GetDC()) {
    for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
      m_fieldGroups.AddString(groups[i]);
      widest = std::max(widest, (int)dc->GetTextExtent(groups[i]).cx);
    }
    m_fieldGroups.ReleaseDC(dc);
  }
  m_fieldGroups.SetDroppedWidth(widest + ::GetSystemMetrics(SM_CXVSCROLL) + 2 * ::GetSystemMetrics(SM_CXEDGE));
  m_fieldGroups.SetCurSel(0);

  // The kinds set here (2 members, 16 classes, 8 sectors) are the numbers OnListNotice switches
  // on, so both places must change together.
  m_memberList.SetListKind(2);
  m_classList.SetListKind(16);
  // Set before the list is filled: with this style the control places new items by text and
  // disregards the index passed to InsertItem.
  if (m_nMode & BLOCKDLG_LOOK_ONLY) m_sectorList.ModifyStyle(0, LVS_SORTASCENDING);
  m_sectorList.ModifyStyle(0, LVS_EDITLABELS);
  m_sectorList.SetListKind(8);

  // Needed before FillClassList, which lists these names, and by IsSystemClass, which looks them
  // up.
  ReadIniNames(nullptr, m_systemClasses, GetBlockDefPath(), "");
  SetWindowText(CaptionOfMode(m_nMode));
  // The hint shows for each mode that gets the default caption and also for the settings mode,
  // which has a caption of its own.
  const BOOL hint = CString(CaptionOfMode(m_nMode)) == "板块设置" || m_nMode == BLOCKDLG_SETTINGS;
  if (CWnd* item = GetDlgItem(IDC_BLOCK_KEY_HINT)) item->ShowWindow(hint ? SW_SHOW : SW_HIDE);

  // The own picks exist before they are listed.
  const CString ownFile = GetBlockFilePath(kOwnPicksSector);
  if (::GetFileAttributes(ownFile) == INVALID_FILE_ATTRIBUTES) GetPublicData()->SaveBlockFile(kOwnPicksSector, BLOCK_SAVE_CREATE, nullptr, nullptr, FALSE);
  FillClassList();
  RefreshButtons();
  return TRUE;
}

// Goes by the remembered class, not by the selected row, so it stays usable while the class list
// is being rebuilt.
BOOL CAddToBlockDlg::IsUserClass() const { return m_strCurrentClass.CompareNoCase(kUserSectorSection) == 0; }

// The names come from the class file and may include the user section itself. Callers for whom
// that matters rule it out separately, as RenameSector and DropSectorAt do.
BOOL CAddToBlockDlg::IsSystemClass(const CString& name) const {
  for (INT_PTR i = 0; i < m_systemClasses.GetSize(); ++i)
    if (m_systemClasses[i].CompareNoCase(name) == 0) return TRUE;
  return FALSE;
}

// The text is kept in m_strStatus as well, so it can be read without asking the control.
void CAddToBlockDlg::SetStatus(const CString& text) {
  m_strStatus = text;
  SetDlgItemText(IDC_BLOCK_STATUS, text);
}

// Indexes out of range are ignored, so callers may pass 0 for a list that might be empty, or -1
// for no item.
void CAddToBlockDlg::SelectItem(CListCtrl& list, int item) {
  if (item < 0 || item >= list.GetItemCount()) return;
  list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(item);
  list.EnsureVisible(item, FALSE);
}

CString CAddToBlockDlg::GetSelectedSector() const {
  const int item = m_sectorList.GetNextItem(-1, LVNI_SELECTED);
  return ItemText(m_sectorList, item);
}

// Starts over with no current class. The user section goes in first, so it is the row selected
// afterwards; the system classes follow, leaving out a second user section.
void CAddToBlockDlg::FillClassList() {
  m_classList.DeleteAllItems();
  m_strCurrentClass.Empty();
  // A mode with none of the low seven bits lists no class at all. The current class then stays
  // empty, and so do the sector and member lists.
  if (m_nMode & 0x7F) {
    int at = 0;
    m_classList.InsertItem(at++, kUserSectorSection, kSectorImage);
    for (INT_PTR i = 0; i < m_systemClasses.GetSize(); ++i)
      if (m_systemClasses[i] != kUserSectorSection) m_classList.InsertItem(at++, m_systemClasses[i], kSectorImage);
  }
  if (m_classList.GetItemCount() > 0) {
    m_strCurrentClass = ItemText(m_classList, 0);
    SelectItem(m_classList, 0);
  }
  ShowSectorsOfClass(m_strCurrentClass);
}

// A null argument means the current class. The name is copied at once because callers pass
// m_strCurrentClass itself. The user section is read from the user's definition file, other
// classes from the general one; m_strCurrentClass is not changed here.
void CAddToBlockDlg::ShowSectorsOfClass(LPCSTR classArg) {
  const CString className = classArg ? CString(classArg) : m_strCurrentClass;
  m_sectorList.DeleteAllItems();
  int at = 0;
  if (className.CompareNoCase(kUserSectorSection) != 0) {
    CStringArray keys;
    if (!className.IsEmpty()) ReadIniNames(className, keys, GetBlockDefPath(), "");
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
      if (!keys[i].IsEmpty()) m_sectorList.InsertItem(at++, keys[i], kSectorImage);
  } else {
    // 0x7B is 0x7F without the look-only bit: mode 2 gives 2 & 0x7B = 2 and shows the own picks,
    // mode 4 gives 0 and leaves them out.
    if (m_nMode & 0x7B) m_sectorList.InsertItem(at++, kOwnPicksSector, kSectorImage);
    CStringArray keys;
    ReadIniNames(kUserSectorSection, keys, GetUserBlockDefPath(), "");
    // The own picks are skipped among the keys because the line above has already dealt with them;
    // otherwise they could appear twice.
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
      if (!keys[i].IsEmpty() && keys[i].CompareNoCase(kOwnPicksSector) != 0) m_sectorList.InsertItem(at++, keys[i], kSectorImage);
  }
  SelectItem(m_sectorList, 0);
  // For an empty list the index is -1, so an empty string is passed and the member list is
  // cleared. A null pointer would mean the selected sector instead.
  ShowMembersOfSector(ItemText(m_sectorList, m_sectorList.GetItemCount() > 0 ? 0 : -1));
}

// Null stands for the selected sector, while an empty name clears the member list and the status.
void CAddToBlockDlg::ShowMembersOfSector(LPCSTR nameArg) {
  const CString name = nameArg ? CString(nameArg) : GetSelectedSector();
  m_memberList.DeleteAllItems();
  if (name.IsEmpty()) {
    SetStatus("");
    return;
  }
  CPtrArray stocks;
  GetPublicData()->LoadBlockFile(&stocks, name, FALSE, nullptr, nullptr, nullptr);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
    auto* stock = static_cast<CStockInfo*>(stocks[i]);
    const int item = m_memberList.InsertItem((int)i, stock->GetName());
    // The stock pointer is the item's identity: AddStocksToSelected finds duplicates by it and
    // OnRemoveCode rebuilds the sector from it. This dialog does not free the stocks.
    m_memberList.SetItemData(item, (DWORD_PTR)stock);
  }
  CString status;
  // Both formats must take the same arguments in the same order. %4d pads the count, so 12 stocks
  // are written with two spaces before the 12.
  status.Format((m_nMode & BLOCKDLG_CHOICE_ONLY) ? "%s 股票名称:%4d" : "%s 股票数:%4d只", (LPCSTR)name, (int)stocks.GetSize());
  SetStatus(status);
  SelectItem(m_memberList, 0);
  SelectFieldGroupOf(name);
}

// Shows the field group stored for the sector. The stored text need only be the beginning of an
// entry, so "AB" also finds "ABC"; the selection stays as it is when nothing matches.
void CAddToBlockDlg::SelectFieldGroupOf(const CString& sector) {
  if (!m_fieldGroups.m_hWnd) return;
  const CString value = AfxGetApp() ? AfxGetApp()->GetProfileString(kFieldGroupSection, sector, "") : CString();
  const int count = m_fieldGroups.GetCount();
  for (int k = 1; k <= count; ++k) {
    // With three entries, k = 1, 2, 3 gives i = 1, 2, 0, so the default group is tried last. With
    // no entries the loop does not run and there is no division by zero.
    const int i = k % count;  // from the second entry on, then the first
    CString text;
    m_fieldGroups.GetLBText(i, text);
    if (text.Left(value.GetLength()) == value) {
      m_fieldGroups.SetCurSel(i);
      return;
    }
  }
}

// Safe to repeat: the sector list's bottom is worked out from the member list, which is never
// moved here. With the members at 200 to 330, the sector list ends at 194, or at 330 when the
// members are hidden.
void CAddToBlockDlg::LayoutForMode() {
  CWnd* members = GetDlgItem(IDC_BLOCK_MEMBER_LIST);
  if (!members || !m_sectorList.m_hWnd) return;
  CRect sectors, memberRect;
  m_sectorList.GetWindowRect(&sectors);
  members->GetWindowRect(&memberRect);
  // GetWindowRect gives screen coordinates, while MoveWindow wants those of the dialog's client
  // area.
  ScreenToClient(&sectors);
  ScreenToClient(&memberRect);
  const BOOL choiceOnly = (m_nMode & BLOCKDLG_CHOICE_ONLY) != 0;
  sectors.bottom = choiceOnly ? memberRect.bottom : memberRect.top - 6;
  m_sectorList.MoveWindow(&sectors);
  // Kind 1 replaces kind 8, so selections arrive under another case in OnListNotice, and
  // OnDragData no longer takes a sector being dragged.
  if (choiceOnly) m_sectorList.SetListKind(1);
  const int show = choiceOnly ? SW_HIDE : SW_SHOW;
  members->ShowWindow(show);
  for (int id : {(int)IDC_BLOCK_ADD_CODE, (int)IDC_BLOCK_REMOVE_CODE})
    if (CWnd* button = GetDlgItem(id)) button->ShowWindow(show);
}

// The first argument of ModifyStyle is removed and the second added, so exactly one of them
// carries the label style.
void CAddToBlockDlg::SetEditing(BOOL on) {
  for (CListCtrl* list : {(CListCtrl*)&m_classList, (CListCtrl*)&m_sectorList, (CListCtrl*)&m_memberList})
    if (list->m_hWnd) list->ModifyStyle(on ? 0 : LVS_EDITLABELS, on ? LVS_EDITLABELS : 0);
}

// Works from the current class and the list counts, so it must run after these have changed. It
// closes the sector commands first and then opens what fits; it also sets the layout and label
// editing for the mode.
void CAddToBlockDlg::RefreshButtons() {
  static const int kCommands[] = {IDC_BLOCK_NEW, IDC_BLOCK_RENAME, IDC_BLOCK_EMPTY, IDC_BLOCK_DELETE, IDC_BLOCK_ADD_CODE, IDC_BLOCK_REMOVE_CODE};
  auto enable = [this](int id, BOOL on) {
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(on);
  };
  for (int id : kCommands) enable(id, FALSE);
  if (m_nMode != 0) {
    const BOOL user = IsUserClass();
    // Opens all six for the user section. Delete gets enabled in this method only here; the lines
    // below settle most of the others again by what the lists hold.
    if (user)
      for (int id : kCommands) enable(id, TRUE);
    const BOOL sectors = m_sectorList.GetItemCount() > 0;
    // In the user section, emptying needs a sector as well as members; in other classes members
    // are enough.
    enable(IDC_BLOCK_EMPTY, m_memberList.GetItemCount() > 0 && (!user || sectors));
    enable(IDC_BLOCK_RENAME, sectors);
    enable(IDC_BLOCK_ADD_CODE, sectors);
    enable(IDC_BLOCK_REMOVE_CODE, sectors);
    enable(IDOK, TRUE);
    enable(IDCANCEL, TRUE);
  }
  enable(IDC_BLOCK_WIZARD, Host<CDialogHost>().HasSectorWizard());
  LayoutForMode();
  SetEditing(!(m_nMode & BLOCKDLG_LOOK_ONLY));
  enable(IDOK, TRUE);
}

// Sent after a sector has been created, renamed or deleted. Changes to a sector's stocks do not
// send it.
void CAddToBlockDlg::NotifySectorsChanged() { SendToActiveFrame(g_nMsgDownloadQv, 2, 0); }

LRESULT CAddToBlockDlg::OnListNotice(WPARAM wParam, LPARAM lParam) {
  const int kind = LOWORD(wParam);
  if (wParam == kDoubleClickNotice) {
    // A double click closes the dialog with OK only in a picker mode and with a sector selected.
    // Mode 2 passes, while 0xF2 is turned away although it has the picker bit.
    if ((m_nMode & BLOCKDLG_PICKER) && m_nMode != -1 && (m_nMode & 0xFFFF) != 0xF1 && (m_nMode & 0xFFFF) != 0xF2 &&
        m_sectorList.GetNextItem(-1, LVNI_SELECTED) >= 0 && lParam == 10)
      OnOK();
    return 0;
  }
  // Only valid for the kinds that send a string. For kind 2 lParam is a stock, so this pointer
  // must not be read before the kind is known.
  const CString* text = reinterpret_cast<const CString*>(lParam);
  switch (kind) {
    case 16:
      // Stored before anything is shown, because RefreshButtons and later saves and renames go by
      // the current class.
      if (text) m_strCurrentClass = *text;
      ShowSectorsOfClass(m_strCurrentClass);
      break;
    case 8:
      if (text) ShowMembersOfSector(*text);
      break;
    case 1:
      if (text) ShowMembersOfSector(*text);
      break;
    case 2: {
      auto* stock = reinterpret_cast<CStockInfo*>(lParam);
      CQvChildFrame* frame = GetActivePageFrame();
      if (!stock || !frame) return 0;
      StockScope scope;
      scope.SetCode(&stock->m_code);
      // The scope lives on this stack frame, so the message must be sent and not posted.
      frame->SendMessage(g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
      return 0;
    }
    default:
      break;
  }
  RefreshButtons();
  return 0;
}

void CAddToBlockDlg::OnNewSector() {
  CNewNameDlg dialog(this);
  if (dialog.DoModal() != IDOK) return;
  CreateSector(dialog.m_strName);
}

// Checks come first and leave nothing changed when they fail. After them the sector is listed,
// stored and announced, and its empty member list shown.
BOOL CAddToBlockDlg::CreateSector(const CString& nameArg) {
  CString name = nameArg;
  name.Trim();
  if (name.IsEmpty()) return FALSE;
  // The length is in bytes: 16 double-byte characters make 32 and just fit, a 17th is refused.
  if (name.GetLength() > kMaxSectorNameBytes || !IsStorableSectorName(name)) {
    Ask("板块名称不能超过32个字符，也不能含有\\ / : = [ ]等字符，输入将被自动取消!", "提示", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  BOOL duplicate = FALSE;
  // Only an exact match counts here; the file test below also finds names that are not in the list
  // on show.
  for (int i = 0; i < m_sectorList.GetItemCount() && !duplicate; ++i) duplicate = ItemText(m_sectorList, i) == name;
  // A sector of another class keeps its members: its name is taken.
  if (!duplicate && ::GetFileAttributes(GetBlockFilePath(name)) != INVALID_FILE_ATTRIBUTES) duplicate = TRUE;
  if (duplicate) {
    Ask("板块名重复，加入不起效，输入将被自动取消!", "提示", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // Taken before another class may be selected below, so the sector is stored under the class that
  // was current when the command began.
  const CString storageClass = m_strCurrentClass;
  BOOL listed = TRUE;
  // Four bytes are the two characters of the prefix in a double-byte code page. In an encoding
  // with three bytes per character this comparison could not match.
  const BOOL own = name.Left(4) == "自选";
  // Finds the class that fits the name better: without the prefix, a name entered under the class
  // of all user sectors belongs to the one of all system sectors, and the reverse for a name with
  // it. In other cases there is no switch.
  LPCSTR other = !own && m_strCurrentClass == kAllUserClass ? kAllSystemClass : own && m_strCurrentClass == kAllSystemClass ? kAllUserClass : nullptr;
  if (other) {
    // Stays FALSE if the other class has no row; the sector is then stored but not added to the
    // list on show.
    listed = FALSE;
    for (int i = 0; i < m_classList.GetItemCount(); ++i) {
      CString text = ItemText(m_classList, i);
      text.Trim();
      if (text.CompareNoCase(other) == 0) {
        SelectItem(m_classList, i);
        listed = TRUE;
        break;
      }
    }
  }
  if (listed) {
    const int item = m_sectorList.InsertItem(m_sectorList.GetItemCount(), name, kSectorImage);
    SelectItem(m_sectorList, item);
    m_sectorList.SetFocus();
  }
  // The two collecting classes are not passed on as sections; an empty string goes in their place.
  const CString section = storageClass == kAllUserClass || storageClass == kAllSystemClass ? CString() : storageClass;
  GetPublicData()->SaveBlockFile(name, BLOCK_SAVE_CREATE, nullptr, section, FALSE);
  NotifySectorsChanged();
  for (int id : {(int)IDC_BLOCK_EMPTY, (int)IDC_BLOCK_DELETE, (int)IDOK})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(TRUE);
  m_fieldGroups.SetCurSel(0);
  // Written before ShowMembersOfSector, which reads the stored group back to set the combo box.
  if (AfxGetApp()) AfxGetApp()->WriteProfileString(kFieldGroupSection, name, kDefaultFieldGroup);
  ShowMembersOfSector(name);
  return TRUE;
}

void CAddToBlockDlg::OnRenameSector() {
  // A list view must have the focus before EditLabel can open its edit box. The new text comes
  // back through OnEndLabelEdit.
  m_sectorList.SetFocus();
  const int item = m_sectorList.GetNextItem(-1, LVNI_SELECTED);
  if (item < 0) return;
  if (ItemText(m_sectorList, item).CompareNoCase(kOwnPicksSector) == 0) {
    Ask("对不起,自选板块不能进行改名!", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  m_sectorList.EditLabel(item);
}

// Also covers edits begun by clicking a label, which do not pass through OnRenameSector. A result
// of 1 forbids the edit, here for the own picks.
void CAddToBlockDlg::OnBeginLabelEdit(NMHDR* header, LRESULT* result) {
  const auto* info = reinterpret_cast<const NMLVDISPINFO*>(header);
  m_strNameBeforeRename = ItemText(m_sectorList, info->item.iItem);
  *result = m_strNameBeforeRename == kOwnPicksSector ? 1 : 0;
}

// This answers the beginning of an edit, where nonzero stops it from opening.
void CAddToBlockDlg::OnClassLabelEdit(NMHDR*, LRESULT* result) { *result = 1; }
// This answers the end of an edit, where zero makes the control drop the typed text and keep the
// old label.
void CAddToBlockDlg::OnMemberLabelEdit(NMHDR*, LRESULT* result) { *result = 0; }

// The result stays 0, so the control never takes the text itself; RenameSector sets it once its
// checks have passed. A null text means the edit was cancelled.
void CAddToBlockDlg::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* info = reinterpret_cast<const NMLVDISPINFO*>(header);
  if (!info->item.pszText) return;
  RenameSector(info->item.iItem, info->item.pszText);
}

// Changes three places in step: the list entry, the member file and the key in the definition
// file. All checks come before the first change. An empty or unchanged name ends without a
// message.
BOOL CAddToBlockDlg::RenameSector(int item, const CString& newNameArg) {
  CString newName = newNameArg;
  newName.Trim();
  const CString oldName = item >= 0 ? ItemText(m_sectorList, item) : m_strNameBeforeRename;
  if (newName.IsEmpty() || newName == oldName || item < 0) return FALSE;
  if (oldName.CompareNoCase(kOwnPicksSector) == 0) return FALSE;
  if (newName.GetLength() > kMaxSectorNameBytes) {
    CString text;
    text.Format(" 板块名称长度超过最大数: %i 个字符,输入将被自动取消! ", kMaxSectorNameBytes);
    Ask(text, "提示", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  for (int i = 0; i < m_sectorList.GetItemCount(); ++i) {
    // The item itself is left out, as its label still holds the old name.
    if (i != item && ItemText(m_sectorList, i) == newName) {
      Ask("板块名重复，改名不起效，输入将被自动取消!", "提示", MB_OK | MB_ICONWARNING);
      return FALSE;
    }
  }
  if (!IsStorableSectorName(newName) || ::GetFileAttributes(GetBlockFilePath(newName)) != INVALID_FILE_ATTRIBUTES) {
    // Another sector's member file (or no file name at all) is not overwritten by a rename.
    Ask(IsStorableSectorName(newName) ? "板块名重复，改名不起效，输入将被自动取消!"
                                      : "板块名称不能含有\\ / : = [ ]等字符，输入将被自动取消!",
        "提示", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  m_sectorList.SetItemText(item, 0, newName);
  ::MoveFile(GetBlockFilePath(oldName), GetBlockFilePath(newName));
  // Decides which definition file holds the key. The user section is ruled out first because the
  // system names may contain it too.
  const BOOL system = !IsUserClass() && IsSystemClass(m_strCurrentClass);
  WriteIniKeyModes(oldName, nullptr, system ? GetBlockDefPath() : GetUserBlockDefPath(), INI_KEY_RENAME, newName, nullptr);
  NotifySectorsChanged();
  return TRUE;
}

// Stores the sector again without stocks; the sector itself stays in the list.
void CAddToBlockDlg::OnEmptySector() {
  const CString name = GetSelectedSector();
  if (name.IsEmpty()) return;
  if (Ask("请确认是否清空 ？", "提示：", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  GetPublicData()->SaveBlockFile(name, BLOCK_SAVE_CREATE, nullptr, "", FALSE);
  CString status;
  status.Format("%s 股票数:%4d只", (LPCSTR)name, 0);
  SetStatus(status);
  m_memberList.DeleteAllItems();
  // Comes after the member list is cleared, since the Empty button goes by its count.
  RefreshButtons();
}

void CAddToBlockDlg::OnDeleteSector() {
  const int item = m_sectorList.GetNextItem(-1, LVNI_SELECTED);
  if (item < 0) return;
  // The Delete key reaches this too: it does no more than the button may.
  if (CWnd* button = GetDlgItem(IDC_BLOCK_DELETE); button && !button->IsWindowEnabled()) return;
  // Read before the item is deleted, because the stored sector is removed by name.
  const CString name = ItemText(m_sectorList, item);
  if (Ask("请确认是否删除？", "提示：", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (name.CompareNoCase(kOwnPicksSector) == 0) {
    Ask("对不起,自选板块不能删除!", "警告：", MB_OKCANCEL | MB_ICONEXCLAMATION);
    return;
  }
  GetPublicData()->SaveBlockFile(name, BLOCK_SAVE_DELETE, nullptr, nullptr, FALSE);
  m_sectorList.DeleteItem(item);
  SetStatus("");
  m_memberList.DeleteAllItems();
  SelectItem(m_sectorList, 0);
  // With no sector left, the status and member list stay cleared.
  if (m_sectorList.GetItemCount() > 0) ShowMembersOfSector(ItemText(m_sectorList, 0));
  RefreshButtons();
  NotifySectorsChanged();
}

// The file gets the whole batch, the list only the stocks it lacks. With A and B listed, adding B
// and C returns 1 and leaves C selected.
int CAddToBlockDlg::AddStocksToSelected(const CPtrArray& stocks) {
  const CString name = GetSelectedSector();
  if (name.IsEmpty() || stocks.GetSize() == 0) return 0;
  // SaveBlockFile takes a pointer to a modifiable array, so it gets a copy and the caller's array
  // stays untouched.
  CPtrArray copy;
  copy.Copy(stocks);
  GetPublicData()->SaveBlockFile(name, BLOCK_SAVE_STOCKS, &copy, nullptr, FALSE);
  int added = 0;
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
    auto* stock = static_cast<CStockInfo*>(stocks[i]);
    if (!stock) continue;
    int item = -1;
    for (int k = 0; k < m_memberList.GetItemCount() && item < 0; ++k)
      if (m_memberList.GetItemData(k) == (DWORD_PTR)stock) item = k;
    if (item < 0) {
      item = m_memberList.InsertItem(m_memberList.GetItemCount(), stock->GetName());
      m_memberList.SetItemData(item, (DWORD_PTR)stock);
      ++added;
    }
    // Stocks already present are selected too, so the user sees where they are.
    m_memberList.SetSelectionMark(item);
    m_memberList.SetHotItem(item);
    SelectItem(m_memberList, item);
  }
  RefreshButtons();
  CString status;
  status.Format(" 股票数:%4d只", m_memberList.GetItemCount());
  SetStatus(name + status);
  return added;
}

void CAddToBlockDlg::OnAddCodes() {
  CSelectStockDlg picker(this);
  // The picker writes its choice into this array through the pointer, so the array must live until
  // DoModal has returned.
  CPtrArray chosen;
  picker.m_nMode = PICK_SEVERAL;
  picker.m_pResultArray = &chosen;
  if (picker.DoModal() != IDOK || chosen.GetSize() == 0) return;
  AddStocksToSelected(chosen);
}

// The row is removed first, and the remaining rows then become the sector's new contents.
void CAddToBlockDlg::OnRemoveCode() {
  const int item = m_memberList.GetNextItem(-1, LVNI_SELECTED);
  const CString name = GetSelectedSector();
  if (item < 0 || name.IsEmpty()) return;
  m_memberList.DeleteItem(item);
  // Selects the row that moved up, or the new last one: removing index 2 of three gives min(2, 1)
  // = 1. Removing the sole row gives -1, which SelectItem ignores.
  SelectItem(m_memberList, std::min(item, m_memberList.GetItemCount() - 1));
  CPtrArray stocks;
  for (int i = 0; i < m_memberList.GetItemCount(); ++i) stocks.Add((void*)m_memberList.GetItemData(i));
  // The sector is stored empty first and then filled. The other order would end with an empty
  // sector, as in OnEmptySector.
  GetPublicData()->SaveBlockFile(name, BLOCK_SAVE_CREATE, nullptr, "", FALSE);
  GetPublicData()->SaveBlockFile(name, BLOCK_SAVE_STOCKS, &stocks, nullptr, FALSE);
  CString status;
  status.Format(" 股票数:%4d只", m_memberList.GetItemCount());
  SetStatus(name + status);
  RefreshButtons();
}

void CAddToBlockDlg::OnFieldGroupChange() {
  const int index = m_fieldGroups.GetCurSel();
  const CString sector = GetSelectedSector();
  if (index < 0 || sector.IsEmpty()) return;
  CString text;
  m_fieldGroups.GetLBText(index, text);
  // The group's text is stored, not its index, so the choice still holds when the groups are
  // listed in another order.
  if (!text.IsEmpty() && AfxGetApp()) AfxGetApp()->WriteProfileString(kFieldGroupSection, sector, text);
}

void CAddToBlockDlg::OnSectorWizard() {
  // The sector wizard belongs to the tab layer; the class list is read again after it.
  if (!Host<CDialogHost>().RunSectorWizard(this, m_strCurrentClass, GetSelectedSector())) return;
  // Cleared first, so names the wizard has removed cannot linger.
  m_systemClasses.RemoveAll();
  ReadIniNames(nullptr, m_systemClasses, GetBlockDefPath(), "");
  FillClassList();
  RefreshButtons();
}

// The fixed classes and those named in the general class file are refused, which leaves the user
// section as the row that can get past this check.
void CAddToBlockDlg::DeleteClass() {
  const int item = m_classList.GetNextItem(-1, LVNI_SELECTED);
  if (item < 0) return;
  const CString name = ItemText(m_classList, item);
  CString text;
  if (name.CompareNoCase(kAllUserClass) == 0 || name.CompareNoCase(kAllSystemClass) == 0 ||
      name.CompareNoCase(kFrequentClass) == 0 || IsSystemClass(name)) {
    text.Format("对不起，\"%s\"分类不能删除！", (LPCSTR)name);
    Ask(text, "提示：", MB_OK | MB_ICONINFORMATION);
    return;
  }
  text.Format("请确认是否删除 \"%s\" 分类？", (LPCSTR)name);
  if (Ask(text, "提示：", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_classList.DeleteItem(item);
  m_sectorList.DeleteAllItems();
  m_memberList.DeleteAllItems();
  // A null key removes the whole section from the file. The sectors' member files are not touched
  // here, and FillClassList puts the section's row back.
  if (name.CompareNoCase(kUserSectorSection) == 0) WritePrivateProfileString(kUserSectorSection, nullptr, nullptr, GetUserBlockDefPath());
  m_systemClasses.RemoveAll();
  ReadIniNames(nullptr, m_systemClasses, GetBlockDefPath(), "");
  FillClassList();
  RefreshButtons();
}

// Takes a screen point and returns -1 when no row lies under it; the hit test itself works in the
// list's client coordinates.
int CAddToBlockDlg::ClassItemAt(POINT screen) {
  POINT client = screen;
  m_classList.ScreenToClient(&client);
  LVHITTESTINFO hit{};
  hit.pt = client;
  return m_classList.HitTest(&hit);
}

BOOL CAddToBlockDlg::DropSectorAt(POINT screen) {
  const int target = ClassItemAt(screen);
  const CString sector = GetSelectedSector();
  if (target < 0 || sector.IsEmpty()) return FALSE;
  const CString targetClass = ItemText(m_classList, target);
  // Sectors cannot be dropped into system classes. The user section is let through even when the
  // class file names it as well.
  if (IsSystemClass(targetClass) && targetClass != kUserSectorSection) return FALSE;
  // Removing comes before adding, so a sector dropped on its own class still ends up in it. Both
  // calls come before SelectItem, which may lead to another current class.
  GetPublicData()->SaveBlockFile(sector, BLOCK_SAVE_REMOVE_FROM_GROUP, nullptr, m_strCurrentClass, FALSE);
  GetPublicData()->SaveBlockFile(sector, BLOCK_SAVE_ADD_TO_GROUP, nullptr, targetClass, FALSE);
  SelectItem(m_classList, target);
  return TRUE;
}

// wParam 0 is a sector being dragged over the dialog and 1 its drop, both with a screen point in
// lParam. Other values bring a stock's scope instead.
LRESULT CAddToBlockDlg::OnDragData(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0 || wParam == 1) {
    if (!lParam || !m_sectorList.IsListKind(8)) return 0;
    const POINT at = *reinterpret_cast<const POINT*>(lParam);
    if (wParam == 0) {
      // The focus moves to the class list so that the focused row is visible as the target. System
      // classes answer 1 here as well; DropSectorAt is what refuses them.
      m_classList.SetFocus();
      const int item = ClassItemAt(at);
      if (item >= 0) m_classList.SetItemState(item, LVIS_FOCUSED, LVIS_FOCUSED);
      return item >= 0 ? 1 : 0;
    }
    return DropSectorAt(at) ? 1 : 0;
  }
  if (!lParam) return 0;
  // A stock delivered by the keyboard wizard or another sender.
  if (!GetActivePageFrame()) return 1;
  const auto* scope = reinterpret_cast<const StockScope*>(lParam);
  // A code with no known stock, or no selected sector, adds nothing, yet the message is still
  // answered with 1.
  CStockInfo* stock = FindStockInfo(&scope->code, 0);
  if (stock && !GetSelectedSector().IsEmpty()) {
    CPtrArray one;
    one.Add(stock);
    AddStocksToSelected(one);
  }
  RefreshButtons();
  return 1;
}

BOOL CAddToBlockDlg::PreTranslateMessage(MSG* pMsg) {
  // The window the key was meant for decides what is deleted. While a label is being edited that
  // is the edit box, so Delete matches none of the lists and just edits the text.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE) {
    if (pMsg->hwnd == m_sectorList.m_hWnd && m_sectorList.GetNextItem(-1, LVNI_SELECTED) >= 0)
      OnDeleteSector();
    else if (pMsg->hwnd == m_classList.m_hWnd && m_classList.GetNextItem(-1, LVNI_SELECTED) >= 0)
      DeleteClass();
    else if (pMsg->hwnd == m_memberList.m_hWnd && m_memberList.GetNextItem(-1, LVNI_SELECTED) >= 0)
      OnRemoveCode();
  } else if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) {
    // Finds out whether an in-place edit box has the focus. A child window has no owner, so its
    // parent is used: for the edit box that is the list, for a list it is the dialog. Keys typed
    // into a label thus do not open the keyboard wizard.
    HWND focus = ::GetFocus();
    HWND owner = focus ? ::GetWindow(focus, GW_OWNER) : nullptr;
    if (!owner && focus) owner = ::GetParent(focus);
    const BOOL editing = owner && (owner == m_sectorList.m_hWnd || owner == m_classList.m_hWnd);
    // TRUE means the key was used up and must not reach the focused control.
    if (!editing && OpenKeyboardWizardOnKey(this, pMsg)) return TRUE;
  }
  return CTevBaseDialog::PreTranslateMessage(pMsg);
}

// Without a selected sector the dialog just reloads the codes and closes.
void CAddToBlockDlg::OnOK() {
  const CString name = GetSelectedSector();
  if (!name.IsEmpty()) {
    LRESULT handled = 0;
    // The opener may have been destroyed meanwhile, hence the window test. The name is a local
    // variable, which works because SendMessage returns only after the opener has read it.
    if (m_pOpener && ::IsWindow(m_pOpener->m_hWnd)) handled = m_pOpener->SendMessage(g_nMsgCompileData, 2, (LPARAM)&name);
    // Only mode 2 exactly stores the current stocks here, and only when the opener has not
    // answered 1. With no opener, handled stays 0 and the sector is saved.
    if (!(m_nMode & BLOCKDLG_CHOICE_ONLY) && m_nMode == 2 && handled != 1)
      GetPublicData()->SaveBlockFile(name, BLOCK_SAVE_CURRENT_STOCKS, nullptr, nullptr, FALSE);
  }
  // Placed after the save, so the reload can take in what was just stored.
  CQvGridCtrl::ReloadOwnBlockCodes();
  CTevBaseDialog::OnOK();
}
