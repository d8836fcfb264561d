/*
 * Keeps a list of visited addresses in an ini file and shows it, or a folder of .url shortcuts, in
 * one tree inside a modeless dialog. Selecting a shortcut or a history line ends in OpenUrl, which
 * sends the address to the active page frame. The tree's mode decides how its item data is read: 0
 * means folder flags, 1 means history entry pointers, and -1 is set while the buttons refill it.
 * Folders are read from disk as they open, so a blank child stands in for content not yet listed.
 */
#include "info/web/QvDialogFavHis.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chartbase/MainDataObject.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/TextCodec.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "pages/PageFrameLink.h"
#include "uikit/TevMessageBox.h"
#include "win32/Resources.h"
#include "win32/ShlObj.h"

namespace {

// The one dialog instance; ShowFavouritesDialog shows it again for as long as its window exists.
CTevBaseDialog* g_pFavHisDialog = nullptr;
constexpr char kFavSection[] = "Favorite";
// Longest address accepted, in bytes, both when recording a visit and when reading a shortcut.
constexpr int kHistoryMaxAddress = 2048;

const platform::DialogItem kFavHisItems[] = {
    {"SysTreeView32", IDC_FAV_TREE, 0, 20, 166, 243, 0x0200 | 0x0001 | 0x0002 | 0x0004 | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_FAV_SHOW_FAVOURITES, 2, 3, 36, 14, WS_TABSTOP, "收藏"},
    {WC_BUTTON, IDC_FAV_SHOW_HISTORY, 40, 3, 36, 14, WS_TABSTOP, "历史"},
    {WC_BUTTON, IDC_FAV_ORGANIZE, 78, 3, 44, 14, WS_TABSTOP, "整理收藏"},
    {WC_BUTTON, IDC_FAV_CONTROL_PANEL, 124, 3, 40, 14, WS_TABSTOP, "IE设置"},
};

// The dialog's constructor calls this in a comma expression, so the template is registered before
// the base class receives its id. The lookup keeps later dialogs from registering it again.
void RegisterFavHisTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_FAV_HISTORY))) return;
  static const platform::DialogTemplate templates[] = {
      {IDD_FAV_HISTORY, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 166, 263, "收藏夹",
       kFavHisItems, (int)std::size(kFavHisItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

// Local time as one decimal number, so later times compare greater: 5 March 2024, 14:07:09 becomes
// 20240305140709. Fourteen digits fit a double exactly.
double FavLocalStampNow() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond);
  return std::atof(text);
}

bool FavNoCaseLess(const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; }

}  // namespace

// ---- history

CString BrowseHistoryPath() { return GetSpecialPath(SF_SETTING) + "BrowseHistory.ini"; }

// Reads the whole history, puts this visit in front and rewrites the file. Null, empty or overlong
// addresses and about:blank leave the file untouched.
void RecordBrowseHistory(LPCSTR address, LPCSTR title) {
  if (!address || !*address || std::strlen(address) > (size_t)kHistoryMaxAddress) return;
  const CString url = address;
  if (url.CompareNoCase("about:blank") == 0) return;
  // An address whose query carries a password is not kept.
  CString lower = url;
  // Only the copy is lowered, so "PASSWORD=" is caught too while the stored address keeps its
  // case.
  lower.MakeLower();
  if (lower.Find("password=") >= 0 || lower.Find("pwd=") >= 0) return;
  std::vector<HistoryEntry> entries = LoadBrowseHistory();
  // A revisited address moves to the front instead of appearing twice. The comparison is
  // case-sensitive, so addresses differing only in case stay separate entries.
  entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const HistoryEntry& e) { return e.address == url; }),
                entries.end());
  HistoryEntry visit;
  visit.address = url;
  visit.title = title ? title : "";
  visit.lastVisited = visit.lastUpdated = FavLocalStampNow();
  entries.insert(entries.begin(), visit);
  // The newest entry is first, so the cut drops those at the end of the list.
  if (entries.size() > (size_t)kHistoryMaxEntries) entries.resize(kHistoryMaxEntries);
  CString text;
  for (size_t i = 0; i < entries.size(); ++i) {
    CString block;
    // Sections are renumbered from 0 on each write. "%.0f" writes the stamp as plain digits
    // without an exponent, which atof reads back unchanged.
    block.Format("[%u]\r\nURL=%s\r\nTitle=%s\r\nVisited=%.0f\r\n", (unsigned)i, (LPCSTR)entries[i].address,
                 (LPCSTR)entries[i].title, entries[i].lastVisited);
    text += block;
  }
  WriteFileWhole(BrowseHistoryPath(), (LPCSTR)text, (size_t)text.GetLength());
}

// Returns at most kHistoryMaxEntries entries, newest first, or an empty list when no sections can
// be read. Sections without a URL are skipped and don't count towards the limit.
std::vector<HistoryEntry> LoadBrowseHistory() {
  std::vector<HistoryEntry> entries;
  CStringArray sections;
  const CString path = BrowseHistoryPath();
  // With a null section the call yields the section names, which serve as the sections to read
  // below.
  if (!ReadProfileSectionKeys(nullptr, sections, path)) return entries;
  for (INT_PTR i = 0; i < sections.GetSize() && (int)entries.size() < kHistoryMaxEntries; ++i) {
    HistoryEntry entry;
    ReadProfileString(sections[i], "URL", entry.address, path);
    if (entry.address.IsEmpty()) continue;
    ReadProfileString(sections[i], "Title", entry.title, path);
    CString visited;
    ReadProfileString(sections[i], "Visited", visited, path);
    // The file holds a single stamp, so both times get it; a missing or unreadable one becomes 0
    // and sorts last.
    entry.lastVisited = entry.lastUpdated = std::atof(visited);
    entries.push_back(entry);
  }
  // The sort is stable, so visits recorded within the same second keep their file order, where the
  // later one comes first.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const HistoryEntry& a, const HistoryEntry& b) { return a.lastUpdated > b.lastUpdated; });
  return entries;
}

// BASEURL in the DEFAULT section wins over the usual URL of InternetShortcut. A null file, a
// missing address or one over the limit gives an empty string, which the dialog reports as not
// openable.
CString GetShortcutUrl(LPCSTR file) {
  CString address;
  if (!file) return address;
  ReadProfileString("DEFAULT", "BASEURL", address, file);
  if (address.IsEmpty()) ReadProfileString("InternetShortcut", "URL", address, file);
  if (address.GetLength() > kHistoryMaxAddress) address.Empty();
  return address;
}

// ---- the tree

IMPLEMENT_DYNAMIC(CQvDirTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CQvDirTreeCtrl, CTreeCtrl)
  ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, OnItemExpanded)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CQvDirTreeCtrl::~CQvDirTreeCtrl() { FreeHistory(); }

// The entries are owned here while tree items hold bare pointers to them, so items must be gone or
// unused before this runs. Clearing the vector lets both OnDestroy and the destructor call it.
void CQvDirTreeCtrl::FreeHistory() {
  for (HistoryEntry* entry : m_history) delete entry;
  m_history.clear();
}

void CQvDirTreeCtrl::OnDestroy() {
  FreeHistory();
  // The image list is the system's shared one, so it is detached from the control rather than
  // destroyed.
  SetImageList(nullptr, TVSIL_NORMAL);
  CTreeCtrl::OnDestroy();
}

// Empties the tree, then lists the given folder, or the drive when the folder is null or empty. On
// FALSE the tree stays empty and m_strError holds the reason.
BOOL CQvDirTreeCtrl::DisplayTree(LPCSTR folder, BOOL showFiles) {
  ModifyStyle(TVS_EDITLABELS, 0);
  DeleteAllItems();
  SHFILEINFOA info{};
  // With SHGFI_SYSICONINDEX the return value is the system image list itself; the path only serves
  // to obtain it. The icon indexes AddItem stores refer to this list.
  auto images = (HIMAGELIST)::SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  if (!images) {
    m_strError = "Cannot retrieve the Handle of SystemImageList!";
    return FALSE;
  }
  ::SendMessage(m_hWnd, TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)images);
  m_bShowFiles = showFiles;
  const CString root = folder ? folder : "";
  if (root.IsEmpty()) {
    // The layer shows the file system as its one drive.
    const char drives[] = "Z:\\\0";
    // With no root prefix, full paths begin with the drive item's own text, "Z:".
    m_strRoot.Empty();
    // The list is a run of zero-ended strings closed by an empty one, which stops the loop.
    for (const char* d = drives; *d; d += std::strlen(d) + 1) {
      HTREEITEM item = AddItem(TVI_ROOT, d, TRUE);
      if (item) InsertItem("", item);
    }
    return TRUE;
  }
  m_strRoot = root;
  if (m_strRoot.Right(1) != "\\") m_strRoot += "\\";
  ListFolder(TVI_ROOT, m_strRoot);
  return TRUE;
}

// Adds one level under the parent: folders first, then .url files if shown, each group sorted
// without regard to case. Names are collected before any insertion so that they can be sorted.
void CQvDirTreeCtrl::ListFolder(HTREEITEM parent, const CString& folderText) {
  CString folder = folderText;
  if (folder.Right(1) != "\\") folder += "\\";
  std::vector<CString> folders, shortcuts;
  WIN32_FIND_DATA found{};
  HANDLE search = ::FindFirstFile(folder + "*.*", &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const CString name = found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (name != "." && name != "..") folders.push_back(name);
      } else if (m_bShowFiles && name.GetLength() > 4 && name.Right(4).CompareNoCase(".URL") == 0) {
        shortcuts.push_back(name);
      }
    } while (::FindNextFile(search, &found));
    ::FindClose(search);
  }
  std::stable_sort(folders.begin(), folders.end(), FavNoCaseLess);
  std::stable_sort(shortcuts.begin(), shortcuts.end(), FavNoCaseLess);
  SetRedraw(FALSE);
  for (const CString& name : folders) {
    HTREEITEM item = AddItem(parent, folder + name, TRUE);
    if (!item) continue;
    // A folder with entries shows an expand button; its content is read when it opens.
    WIN32_FIND_DATA inner{};
    HANDLE any = ::FindFirstFile(folder + name + "\\*.*", &inner);
    BOOL hasEntries = FALSE;
    if (any != INVALID_HANDLE_VALUE) {
      do {
        const CString n = inner.cFileName;
        // One hit is enough, so the search stops there. "." and ".." don't count, and files count
        // only when files are shown and the file isn't hidden.
        if ((inner.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? (n != "." && n != "..")
                                                                : (m_bShowFiles && !(inner.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)))
          hasEntries = TRUE;
      } while (!hasEntries && ::FindNextFile(any, &inner));
      ::FindClose(any);
    }
    // The blank child only makes the expand button appear; ExpandFolder deletes it before listing
    // the real content.
    if (hasEntries) InsertItem("", item);
  }
  for (const CString& name : shortcuts) AddItem(parent, folder + name, FALSE);
  SetRedraw(TRUE);
}

// Turns a path into an item labelled with its last part: "Z:\Fav\News.url" as a shortcut becomes
// "News", while "Z:\" becomes "Z:". Returns null when either the normal or the open icon can't be
// obtained, and ListFolder then leaves that entry out.
HTREEITEM CQvDirTreeCtrl::AddItem(HTREEITEM parent, const CString& pathText, BOOL folder) {
  CString path = pathText;
  if (path.Right(1) != "\\") path += "\\";
  SHFILEINFOA normal{}, open{};
  if (!::SHGetFileInfo(path, 0, &normal, sizeof normal, SHGFI_SYSICONINDEX | SHGFI_SMALLICON) ||
      !::SHGetFileInfo(path, 0, &open, sizeof open, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON)) {
    m_strError = "Error Gettting SystemFileInfo!";
    return nullptr;
  }
  CString text = path.Left(path.GetLength() - 1);
  const int slash = text.ReverseFind('\\');
  if (slash >= 0 && text.GetLength() > 3) text = text.Mid(slash + 1);
  // Drops the four characters of ".url", which GetFullPath puts back.
  if (!folder) text = text.Left(text.GetLength() - 4);
  HTREEITEM item = InsertItem(text, normal.iIcon, open.iIcon, parent, TVI_LAST);
  // 1 marks a folder and 0 a shortcut; GetFullPath and OnSelChanged depend on this.
  if (item) SetItemData(item, folder ? 1 : 0);
  return item;
}

// Joins the labels from the item up to the top and puts the root in front. With root "Z:\Fav\",
// folder "A" gives "Z:\Fav\A\", and shortcut "News" gives "Z:\Fav\News\", then "Z:\Fav\News.url".
// It fits folder mode only, as history labels are titles or addresses.
CString CQvDirTreeCtrl::GetFullPath(HTREEITEM item) const {
  if (!item) return CString();
  CString path;
  for (HTREEITEM at = item; at; at = GetParentItem(at)) path = GetItemText(at) + "\\" + path;
  path = m_strRoot + path;
  if (GetItemData(item) == 0) path = path.Left(path.GetLength() - 1) + ".url";
  return path;
}

// Walks down the tree one path part at a time and selects the deepest item it finds, so TRUE can
// also mean that only the leading parts matched. Both sides are upper-cased to ignore case.
BOOL CQvDirTreeCtrl::SelectPath(LPCSTR pathText) {
  CString path = pathText ? pathText : "";
  path.MakeUpper();
  const CString root = m_strRoot.IsEmpty() ? CString() : CString(m_strRoot).MakeUpper();
  if (!root.IsEmpty()) {
    if (path.Left(root.GetLength()) != root) return FALSE;
    path = path.Mid(root.GetLength());
  }
  HTREEITEM top = GetRootItem();
  CString first = top ? GetItemText(top) : CString();
  first.MakeUpper();
  if (!top || path.Left(first.GetLength()) != first || ::GetFileAttributes(pathText) == INVALID_FILE_ATTRIBUTES) return FALSE;
  CStringArray parts;
  SplitStringByText(path, "\\", parts);
  HTREEITEM found = nullptr;
  HTREEITEM level = top;
  SetRedraw(FALSE);
  for (INT_PTR i = 0; i < parts.GetSize() && !parts[i].IsEmpty(); ++i) {
    HTREEITEM match = nullptr;
    for (HTREEITEM at = level; at; at = GetNextSiblingItem(at)) {
      CString text = GetItemText(at);
      text.MakeUpper();
      if (text == parts[i]) {
        match = at;
        break;
      }
    }
    if (!match) break;
    found = match;
    // The branch must be filled before its first child is read; until then that child is the blank
    // placeholder, which matches no part.
    Expand(match, TVE_EXPAND);
    level = GetChildItem(match);
  }
  if (found) SelectItem(found);
  SetRedraw(TRUE);
  return found != nullptr;
}

void CQvDirTreeCtrl::OnItemExpanded(NMHDR* nmhdr, LRESULT* result) {
  *result = 0;
  auto* tree = reinterpret_cast<NMTREEVIEW*>(nmhdr);
  // The notification also arrives on collapse, hence the state test. Outside folder mode there is
  // nothing on disk to list.
  if (m_nMode != 0 || !(tree->itemNew.state & TVIS_EXPANDED)) return;
  ExpandFolder(tree->itemNew.hItem);
}

// Replaces an item's children with a fresh listing, so changes on disk show up when a folder is
// opened again.
void CQvDirTreeCtrl::ExpandFolder(HTREEITEM item) {
  if (!item || m_nMode != 0 || m_bFilling) return;
  // The Expand call below can send the expanded notification and lead back here; the flag stops
  // that second round.
  m_bFilling = TRUE;
  for (HTREEITEM child = GetChildItem(item); child;) {
    // The sibling is fetched first because the child's handle is no longer valid after deletion.
    HTREEITEM next = GetNextSiblingItem(child);
    DeleteItem(child);
    child = next;
  }
  ListFolder(item, GetFullPath(item));
  Expand(item, TVE_EXPAND);
  m_bFilling = FALSE;
}

void CQvDirTreeCtrl::ShowHistory() {
  ModifyStyle(TVS_EDITLABELS, 0);
  // Items go before the entries, since their item data points into the history being freed.
  DeleteAllItems();
  FreeHistory();
  for (const HistoryEntry& entry : LoadBrowseHistory()) {
    // Each entry gets its own heap copy, so the pointer kept in the item stays valid while the
    // vector grows.
    auto* kept = new HistoryEntry(entry);
    m_history.push_back(kept);
    HTREEITEM item = InsertItem(kept->title.IsEmpty() ? kept->address : kept->title, TVI_ROOT, TVI_LAST);
    if (item) SetItemData(item, (DWORD_PTR)kept);
  }
}

// ---- the dialog

IMPLEMENT_DYNAMIC(CQvDialogFavHis, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CQvDialogFavHis, CTevBaseDialog)
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_BN_CLICKED(IDC_FAV_SHOW_FAVOURITES, OnShowFavourites)
  ON_BN_CLICKED(IDC_FAV_SHOW_HISTORY, OnShowHistory)
  ON_BN_CLICKED(IDC_FAV_ORGANIZE, OnOrganize)
  ON_BN_CLICKED(IDC_FAV_CONTROL_PANEL, OnControlPanel)
  ON_NOTIFY(TVN_SELCHANGED, IDC_FAV_TREE, OnSelChanged)
END_MESSAGE_MAP()

CQvDialogFavHis::CQvDialogFavHis(CWnd* parent, CTevBaseDialog** holder)
    : CTevBaseDialog((RegisterFavHisTemplate(), (UINT)IDD_FAV_HISTORY), parent) {
  m_ppOwnerSlot = holder;
}

BOOL CQvDialogFavHis::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_tree.SubclassDlgItem(IDC_FAV_TREE, this);
  // m_strFavoritesFolder must be set before the window is created, because it is read here.
  m_tree.DisplayTree(m_strFavoritesFolder, TRUE);
  const CString profile = GetProfileIniPath();
  const int left = (int)::GetPrivateProfileInt(kFavSection, "NormalLeft", 400, profile);
  const int top = (int)::GetPrivateProfileInt(kFavSection, "NormalTop", 200, profile);
  const int right = (int)::GetPrivateProfileInt(kFavSection, "NormalRight", 650, profile);
  const int bottom = (int)::GetPrivateProfileInt(kFavSection, "NormalBottom", 500, profile);
  // An empty or inverted stored rectangle is ignored and the template's size stays. The defaults
  // give a window 250 wide and 300 high.
  if (right > left && bottom > top) MoveWindow(left, top, right - left, bottom - top);
  char folder[MAX_PATH] = {};
  ::GetCurrentDirectory(sizeof folder, folder);
  m_tree.SelectPath(folder);
  return TRUE;
}

void CQvDialogFavHis::OnSize(UINT nType, int cx, int cy) {
  CTevBaseDialog::OnSize(nType, cx, cy);
  // A size message can arrive before OnInitDialog has attached the tree.
  if (!::IsWindow(m_tree.m_hWnd)) return;
  CRect tree;
  m_tree.GetWindowRect(tree);
  ScreenToClient(tree);
  // The tree keeps its top left corner and fills the rest: with a client height of 300 and its top
  // at 34, it becomes 266 high. The lower bound of 0 covers windows shorter than the button row.
  m_tree.SetWindowPos(nullptr, 0, 0, cx - 1, std::max(0, cy - tree.top), SWP_NOMOVE | SWP_NOZORDER);
}

void CQvDialogFavHis::OnClose() {
  // A minimised window's rectangle isn't its normal place, so the earlier stored one is kept.
  if (!IsIconic()) {
    CRect window;
    GetWindowRect(window);
    const CString profile = GetProfileIniPath();
    WriteProfileInt(kFavSection, "NormalLeft", window.left, profile);
    WriteProfileInt(kFavSection, "NormalTop", window.top, profile);
    WriteProfileInt(kFavSection, "NormalRight", window.right, profile);
    WriteProfileInt(kFavSection, "NormalBottom", window.bottom, profile);
  }
  Default();
  OnCancel();
}

void CQvDialogFavHis::OnShowFavourites() {
  // With -1, selection changes during the refill match neither branch of OnSelChanged. Otherwise a
  // history pointer could be taken for a folder flag, or an address opened unasked.
  m_tree.m_nMode = -1;
  m_tree.DisplayTree(m_strFavoritesFolder, TRUE);
  m_tree.m_nMode = 0;
}

void CQvDialogFavHis::OnShowHistory() {
  m_tree.m_nMode = -1;
  m_tree.ShowHistory();
  // Set only after filling, once the items carry entry pointers that OnSelChanged may dereference.
  m_tree.m_nMode = 1;
}

// The shell's organiser and control panel belong to a desktop this system does not have.
void CQvDialogFavHis::OnOrganize() {}
void CQvDialogFavHis::OnControlPanel() {}

void CQvDialogFavHis::OnSelChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) return;
  if (m_tree.m_nMode == 0) {
    // Selecting a folder lists and opens it; only shortcuts go on to be opened as an address.
    if (m_tree.GetItemData(item) == 1) {
      m_tree.ExpandFolder(item);
      return;
    }
    const CString address = GetShortcutUrl(m_tree.GetFullPath(item));
    if (address.IsEmpty()) {
      TevMessageBox(m_hWnd, "不能打开！", "提示", MB_OK | MB_ICONINFORMATION);
      return;
    }
    OpenUrl(address);
  } else if (m_tree.m_nMode == 1) {
    if (auto* entry = reinterpret_cast<HistoryEntry*>(m_tree.GetItemData(item))) OpenUrl(entry->address);
  }
}

// Passes the address in the title of a scope whose id is -1. Without an active page frame the
// request is dropped silently.
void CQvDialogFavHis::OpenUrl(const CString& address) {
  CFrameWnd* frame = GetActivePageFrameWnd();
  if (!frame) return;
  StockScope scope;
  scope.id = -1;
  // Longer addresses are cut to the title's size less one byte.
  const int n = std::min(address.GetLength(), (int)sizeof scope.title - 1);
  std::memcpy(scope.title, (LPCSTR)address, (size_t)n);
  // SendMessage returns only after the message is handled, so a scope on the stack lives long
  // enough.
  frame->SendMessage(g_nMsgCompileDragData, 0x1009, (LPARAM)&scope);
}

CQvDialogFavHis* ShowFavouritesDialog(CWnd* browserPage, LPCSTR favouritesFolder) {
  // When the dialog is already open, both arguments are ignored and the existing window is shown,
  // restored if minimised.
  if (g_pFavHisDialog && ::IsWindow(g_pFavHisDialog->m_hWnd)) {
    g_pFavHisDialog->ShowWindow(SW_SHOWNORMAL);
    return static_cast<CQvDialogFavHis*>(g_pFavHisDialog);
  }
  auto* dialog = new CQvDialogFavHis(browserPage, &g_pFavHisDialog);
  // Has to precede Create, which runs OnInitDialog and so fills the tree from this folder.
  dialog->m_strFavoritesFolder.Format("%s", favouritesFolder ? favouritesFolder : "");
  g_pFavHisDialog = dialog;
  if (!dialog->Create(IDD_FAV_HISTORY, browserPage)) {
    // Cleared before the delete so that the next call doesn't test a freed dialog.
    g_pFavHisDialog = nullptr;
    delete dialog;
    return nullptr;
  }
  dialog->ShowWindow(SW_SHOW);
  return dialog;
}
