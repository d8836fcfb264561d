// The folder browser: a tree of the shell namespace from the caller's root, filled as folders
// open, with OK and Cancel. Every tree item keeps its folder's absolute identifier; the dialog
// frees them all when it ends and hands the caller a copy of the chosen one.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "win32/CommonDialogState.h"
#include "win32/Dialogs.h"
#include "win32/Mbstring.h"
#include "win32/ShellItems.h"
#include "win32/ShlObj.h"
#include "win32/TreeView.h"
#include "win32/Windows.h"

namespace {

namespace shell = platform::shell;

const char kBrowseStateProp[] = "QvBrowseFolder";
// A folder with more subfolders than this lists only the first ones, in sorted order.
constexpr size_t kMaxChildren = 20000;

struct IdListFree {
  void operator()(ITEMIDLIST* p) const { ILFree(p); }
};
using IdList = std::unique_ptr<ITEMIDLIST, IdListFree>;

struct BrowseState {
  BROWSEINFOA* bi;
  HWND tree = nullptr;
  // Tree items hold these raw pointers as their lParam, so an entry must outlive its item. Growing
  // the vector moves only the owning pointers; the lists themselves stay at their addresses.
  std::vector<IdList> ids;  // the identifiers the items point at
  // Set only by Accept, so it stays null after a cancel or a failed dialog; the caller of
  // SHBrowseForFolderA gets ownership.
  LPITEMIDLIST chosen = nullptr;
};

int Callback(HWND dlg, BrowseState* st, UINT msg, LPARAM lp) {
  return st->bi->lpfn ? st->bi->lpfn(dlg, msg, lp, st->bi->lParam) : 0;
}

// The result is borrowed from the state's `ids` and must not be freed; a null item or a failed
// query gives null.
LPCITEMIDLIST ItemId(HWND tree, HTREEITEM item) {
  TVITEM tv{};
  tv.mask = TVIF_PARAM | TVIF_HANDLE;
  tv.hItem = item;
  if (!item || !SendMessage(tree, TVM_GETITEM, 0, (LPARAM)&tv)) return nullptr;
  return (LPCITEMIDLIST)tv.lParam;
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT how) {
  return (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, how, (LPARAM)item);
}

bool Locate(LPCITEMIDLIST id, shell::Location& at) { return shell::Follow(shell::DesktopLocation(), id, at); }

// With SHGFI_PIDL the first argument is read as an identifier list, in spite of the cast to a
// string. The index refers to the system image list that BrowseProc gives the tree.
int SmallIcon(LPCITEMIDLIST id, UINT extra) {
  SHFILEINFO info{};
  SHGetFileInfo((LPCSTR)id, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extra);
  return info.iIcon;
}

// Adds a folder under `parent`; the state keeps its identifier.
HTREEITEM AddFolder(BrowseState* st, HTREEITEM parent, IdList id) {
  shell::Location at;
  if (!id || !Locate(id.get(), at)) return nullptr;
  std::string name = shell::NormalName(at);
  TVINSERTSTRUCT insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = name.data();
  insert.item.lParam = (LPARAM)id.get();
  // An expand button before the children are known.
  insert.item.cChildren = shell::AttributesOf(at, SFGAO_HASSUBFOLDER) ? 1 : 0;
  insert.item.iImage = SmallIcon(id.get(), 0);
  insert.item.iSelectedImage = SmallIcon(id.get(), SHGFI_OPENICON);
  HTREEITEM added = (HTREEITEM)SendMessage(st->tree, TVM_INSERTITEM, 0, (LPARAM)&insert);
  // Ownership moves into the state only once an item points at the list. If the insert fails, `id`
  // frees it on return.
  if (added) st->ids.push_back(std::move(id));
  return added;
}

IShellFolder* BindFolder(LPCITEMIDLIST id) {
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return nullptr;
  // An empty list means the desktop itself, which has no item to bind to, so the desktop's own
  // reference goes to the caller to release.
  if (ILIsEmpty(id)) return desktop;
  IShellFolder* folder = nullptr;
  desktop->BindToObject(id, nullptr, IID_IShellFolder, (void**)&folder);
  desktop->Release();
  return folder;
}

// Lists the subfolders of an item that has none listed yet, sorted as the shell sorts them.
void FillChildren(BrowseState* st, HTREEITEM item) {
  // This makes repeated calls harmless: SelectId and the expanding notification can both ask for
  // the same item. It also means a folder that has listed children is not read again while the
  // dialog is open.
  if (Next(st->tree, item, TVGN_CHILD)) return;
  LPCITEMIDLIST parentId = ItemId(st->tree, item);
  IShellFolder* folder = parentId ? BindFolder(parentId) : nullptr;
  if (!folder) return;
  std::vector<IdList> children;
  IEnumIDList* objects = nullptr;
  if (SUCCEEDED(folder->EnumObjects(GetParent(st->tree), SHCONTF_FOLDERS, &objects)) && objects) {
    LPITEMIDLIST child = nullptr;
    ULONG fetched = 0;
    // Each child is a one-level list relative to the parent, owned by `children` from here. The
    // size is tested before Next, so nothing is fetched at the limit that would then have no
    // owner. The limit counts folders as they are enumerated, before the sort.
    while (children.size() < kMaxChildren && objects->Next(1, &child, &fetched) == S_OK && fetched == 1)
      children.emplace_back(child);
    objects->Release();
  }
  // CompareIDs returns its order in the low 16 bits as a signed short: 0xFFFF reads as -1, so `a`
  // goes first. A failed comparison counts as "not less", and the stable sort then leaves the pair
  // in enumeration order.
  std::stable_sort(children.begin(), children.end(), [folder](const IdList& a, const IdList& b) {
    HRESULT hr = folder->CompareIDs(0, a.get(), b.get());
    return SUCCEEDED(hr) && (short)(hr & 0xFFFF) < 0;
  });
  folder->Release();
  int added = 0;
  // Items need absolute identifiers, so the parent's list is joined to each relative child.
  // `parentId` stays valid although AddFolder grows `ids`.
  for (IdList& child : children)
    if (AddFolder(st, item, IdList(ILCombine(parentId, child.get())))) ++added;
  // The expand button was a forecast from SFGAO_HASSUBFOLDER. When the listing adds nothing,
  // cChildren is set to 0 to take the button away.
  if (added == 0) {
    TVITEM tv{};
    tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
    tv.hItem = item;
    SendMessage(st->tree, TVM_SETITEM, 0, (LPARAM)&tv);
  }
}

// Whether `prefix` names `id` itself or one of the folders above it. Items are compared as the
// shell compares them, not byte for byte: a folder's item carries its last write time, which
// changes when anything is made in it between the tree's listing and the selection.
bool StartsWith(LPCITEMIDLIST id, LPCITEMIDLIST prefix) {
  UINT items = 0;
  // An empty prefix, the desktop, counts 0 items; `head` is then only a terminator and matches
  // every identifier.
  for (LPCITEMIDLIST p = prefix; !ILIsEmpty(p); p = ILGetNext(p)) ++items;
  std::string head;
  LPCITEMIDLIST p = id;
  for (UINT k = 0; k < items; ++k, p = ILGetNext(p)) {
    if (ILIsEmpty(p)) return false;
    // The size in `cb` includes the size field itself, so this copies one whole item. With a
    // prefix of two items and an `id` of four, `head` ends up holding the first two of `id`.
    head.append(reinterpret_cast<const char*>(p), p->mkid.cb);
  }
  head.append(2, '\0');
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return false;
  const HRESULT hr = desktop->CompareIDs(0, (LPCITEMIDLIST)head.data(), prefix);
  desktop->Release();
  return SUCCEEDED(hr) && (short)(hr & 0xFFFF) == 0;
}

// Opens the tree down to a folder and selects it; false when it is not under the root.
bool SelectId(BrowseState* st, LPCITEMIDLIST id) {
  HTREEITEM item = Next(st->tree, nullptr, TVGN_ROOT);
  LPCITEMIDLIST at = ItemId(st->tree, item);
  if (!id || !at || !StartsWith(id, at)) return false;
  // On each round `at` matches the start of `id`, and equal byte sizes are taken as arrival. If no
  // child matches, for instance because the folder fell beyond kMaxChildren, the levels opened so
  // far stay open and the selection is not moved.
  while (ILGetSize(at) != ILGetSize(id)) {
    FillChildren(st, item);
    SendMessage(st->tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)item);
    HTREEITEM child = Next(st->tree, item, TVGN_CHILD);
    while (child && !StartsWith(id, ItemId(st->tree, child))) child = Next(st->tree, child, TVGN_NEXT);
    if (!child) return false;
    item = child;
    at = ItemId(st->tree, item);
  }
  SendMessage(st->tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
  SendMessage(st->tree, TVM_ENSUREVISIBLE, 0, (LPARAM)item);
  return true;
}

bool SelectPath(BrowseState* st, LPCSTR path) {
  std::string items;
  if (!path || FAILED(shell::ParseFromDesktop(path, items))) return false;
  // The parsed items come without an end mark; two zero bytes turn them into a complete identifier
  // list, which lives only as long as this string.
  items.append(2, '\0');
  return SelectId(st, (LPCITEMIDLIST)items.data());
}

void OnSelected(HWND dlg, BrowseState* st, LPCITEMIDLIST id) {
  char path[MAX_PATH];
  const bool fileSystem = id && SHGetPathFromIDList(id, path);
  // OK needs a selection, and under BIF_RETURNONLYFSDIRS also one that has a file system path. The
  // path text itself is not used.
  EnableWindow(GetDlgItem(dlg, IDOK), id && (fileSystem || !(st->bi->ulFlags & BIF_RETURNONLYFSDIRS)));
  // The callback runs after OK has been set, so a BFFM_ENABLEOK it sends back has the last word.
  if (id) Callback(dlg, st, BFFM_SELCHANGED, (LPARAM)id);
}

void Accept(HWND dlg, BrowseState* st) {
  LPCITEMIDLIST id = ItemId(st->tree, Next(st->tree, nullptr, TVGN_CARET));
  // An IDOK command can arrive without a click on the button, so its enabled state is checked here
  // too.
  if (!id || !IsWindowEnabled(GetDlgItem(dlg, IDOK))) return;
  // The tree's own list is freed with the state, hence the copy. If copying fails the dialog stays
  // open.
  st->chosen = ILClone(id);
  if (!st->chosen) return;
  shell::Location at;
  if (st->bi->pszDisplayName) {
    st->bi->pszDisplayName[0] = 0;
    if (Locate(id, at)) {
      const std::string name = shell::NormalName(at);
      // The caller's buffer must hold MAX_PATH bytes: up to 259 of the name, then the terminating
      // zero.
      const size_t n = TruncateGbk(name.c_str(), MAX_PATH - 1);
      std::memcpy(st->bi->pszDisplayName, name.data(), n);
      st->bi->pszDisplayName[n] = 0;
    }
  }
  st->bi->iImage = SmallIcon(id, 0);
  EndDialog(dlg, IDOK);
}

INT_PTR CALLBACK BrowseProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = platform::CommonDialogState<BrowseState>(dlg, msg, lp, kBrowseStateProp);
  if (msg == WM_INITDIALOG) {
    st->tree = GetDlgItem(dlg, kBrowseTree);
    SHFILEINFO info{};
    // The path serves only to obtain the system image list, which is shared and must not be
    // destroyed here.
    if (HIMAGELIST list = (HIMAGELIST)SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
      SendMessage(st->tree, TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)list);
    // A lone zero size field is an empty identifier list, which stands for the desktop.
    static const USHORT kDesktop = 0;
    LPCITEMIDLIST root = st->bi->pidlRoot ? st->bi->pidlRoot : (LPCITEMIDLIST)&kDesktop;
    if (HTREEITEM top = AddFolder(st, TVI_ROOT, IdList(ILClone(root)))) {
      FillChildren(st, top);
      SendMessage(st->tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)top);
      SendMessage(st->tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)top);
    }
    // Called directly so that OK is also set, to disabled, when the root could not be added and
    // nothing is selected.
    OnSelected(dlg, st, ItemId(st->tree, Next(st->tree, nullptr, TVGN_CARET)));
    // Sent once the root is in the tree, so the callback can answer at once with
    // BFFM_SETSELECTIONA.
    Callback(dlg, st, BFFM_INITIALIZED, 0);
    return TRUE;
  }
  // Messages can reach the procedure before WM_INITDIALOG, when there is no state yet.
  if (st == nullptr) return FALSE;
  switch (msg) {
    case WM_NOTIFY: {
      auto* nm = (NMTREEVIEW*)lp;
      if (nm->hdr.idFrom != kBrowseTree) return FALSE;
      if (nm->hdr.code == TVN_ITEMEXPANDING && (nm->action & TVE_EXPAND)) FillChildren(st, nm->itemNew.hItem);
      else if (nm->hdr.code == TVN_SELCHANGED) OnSelected(dlg, st, (LPCITEMIDLIST)nm->itemNew.lParam);
      return FALSE;  // 0 lets the expanding go on
    }
    case BFFM_SETSELECTIONA:
      // A nonzero wParam says lParam is a path string; zero says it is an identifier list.
      if (wp) SelectPath(st, (LPCSTR)lp);
      else SelectId(st, (LPCITEMIDLIST)lp);
      return TRUE;
    case BFFM_ENABLEOK:
      EnableWindow(GetDlgItem(dlg, IDOK), lp != 0);
      return TRUE;
    case BFFM_SETSTATUSTEXTA:
      if (st->bi->ulFlags & BIF_STATUSTEXT) SetDlgItemText(dlg, kBrowseStatus, (LPCSTR)lp);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) Accept(dlg, st);
      else if (LOWORD(wp) == IDCANCEL) EndDialog(dlg, IDCANCEL);
      return LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL;
  }
  return FALSE;
}

}  // namespace

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA bi) {
  if (!bi) return nullptr;
  platform::RegisterControlClasses();
  // The dialog is modal, so this local outlives the tree whose items point into it.
  BrowseState st{bi};
  const bool status = (bi->ulFlags & BIF_STATUSTEXT) != 0;
  // The tree ends at 190 either way: 44 + 146 with the status line, 32 + 158 without.
  const short treeTop = status ? 44 : 32;
  const platform::DialogItem items[] = {
      {WC_STATIC, kBrowseTitle, 8, 6, 212, 24, SS_LEFT | SS_NOPREFIX, bi->lpszTitle ? bi->lpszTitle : ""},
      {WC_STATIC, kBrowseStatus, 8, 32, 212, 10, SS_LEFT | SS_NOPREFIX, ""},
      {WC_TREEVIEW, kBrowseTree, 8, treeTop, 212, (short)(190 - treeTop),
       WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, ""},
      {WC_BUTTON, IDOK, 114, 198, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
      {WC_BUTTON, IDCANCEL, 170, 198, 50, 14, WS_TABSTOP, "取消"},
  };
  // Without status text the status line is left out.
  std::vector<platform::DialogItem> shown(std::begin(items), std::end(items));
  // Index 1 is the status line, so the order of `items` matters here.
  if (!status) shown.erase(shown.begin() + 1);
  platform::DialogTemplate templ{0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 228, 218,
                                 "浏览文件夹", shown.data(), (int)shown.size()};
  DialogBoxIndirectParam(nullptr, &templ, bi->hwndOwner, BrowseProc, (LPARAM)&st);
  return st.chosen;
}
