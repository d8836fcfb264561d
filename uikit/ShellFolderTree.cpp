/*
 * Lists shell folders one level at a time. AddChildFolders enumerates a folder, gives each new
 * item a ShellTreeItem through its lParam, and SortFolderChildren then orders that level. A deeper
 * level is read when its item is first expanded or selected, and TVIS_EXPANDEDONCE keeps the two
 * handlers from filling the same item twice. The parent window has to pass the tree's
 * notifications on: without them folders stay unfilled and the item data is not released.
 */
#include "uikit/ShellFolderTree.h"

#include <cstring>
#include <string>

#include "uikit/GbkText.h"
#include "win32/ShlObj.h"

namespace {

// The data of every item, from the shell allocator.
struct ShellTreeItem {
  IShellFolder* folder;   // the item's parent folder; one reference held
  LPITEMIDLIST relative;  // the item within that folder
  LPITEMIDLIST absolute;  // the item from the desktop
};

// A shell name as text of at most MAX_PATH - 1 bytes, whole characters only.
bool NameText(const STRRET& name, LPCITEMIDLIST pidl, IMalloc* malloc, char* out) {
  const char* text = nullptr;
  switch (name.uType) {
    case STRRET_WSTR: {
      // Converted whole, then cut: a long name is shortened, not lost.
      int n = WideCharToMultiByte(CP_ACP, 0, name.pOleStr, -1, nullptr, 0, nullptr, nullptr);
      // The count includes the terminating null because the source length is -1; the minimum of 1
      // keeps the buffer usable when the conversion fails.
      std::string text(n > 0 ? (size_t)n : 1, '\0');
      if (n > 0) n = WideCharToMultiByte(CP_ACP, 0, name.pOleStr, -1, text.data(), n, nullptr, nullptr);
      // The shell hands this string over to the caller, so it is freed before the failure check as
      // well.
      malloc->Free(name.pOleStr);
      if (n <= 0) return false;
      int keep = GbkWholeLength(text.c_str(), (int)std::strlen(text.c_str()), MAX_PATH - 1);
      std::memcpy(out, text.data(), (size_t)keep);
      out[keep] = 0;
      return true;
    }
    // The offset counts bytes from the start of the item identifier itself, so the text lives
    // inside pidl and must not be freed.
    case STRRET_OFFSET: text = reinterpret_cast<const char*>(pidl) + name.uOffset; break;
    case STRRET_CSTR: text = name.cStr; break;
    default: return false;
  }
  // strnlen stops after MAX_PATH bytes, and at most 259 of them are kept, which leaves room for
  // the null in a MAX_PATH buffer.
  int n = GbkWholeLength(text, (int)strnlen(text, MAX_PATH), MAX_PATH - 1);
  std::memcpy(out, text, (size_t)n);
  out[n] = 0;
  return true;
}

// Also takes a half-built item: the block is zeroed after allocation, the folder is tested for
// null, and IMalloc::Free ignores null pointers.
void FreeItem(ShellTreeItem* data, IMalloc* malloc) {
  if (data->folder) data->folder->Release();
  malloc->Free(data->relative);
  malloc->Free(data->absolute);
  malloc->Free(data);
}

int SystemIcon(LPCITEMIDLIST absolute, UINT extra) {
  SHFILEINFO info{};
  // With SHGFI_PIDL the first argument is read as an identifier list, not as a path, hence the
  // cast. If the call fails, the zeroed structure gives index 0.
  SHGetFileInfo(reinterpret_cast<LPCSTR>(absolute), 0, &info, sizeof info,
                SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extra);
  return info.iIcon;
}

// Adds the folders among `folder`'s objects under `parent`, each after the one before.
void AddChildFolders(CTreeCtrl& tree, IShellFolder* folder, LPCITEMIDLIST parentAbsolute, HTREEITEM parent) {
  IMalloc* malloc = nullptr;
  if (FAILED(SHGetMalloc(&malloc)) || !malloc) return;
  IEnumIDList* objects = nullptr;
  HWND owner = ::GetParent(tree.m_hWnd);
  if (SUCCEEDED(folder->EnumObjects(owner, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &objects)) && objects) {
    // The first item goes in at the end; after that each successful insertion becomes the anchor
    // for the next.
    HTREEITEM previous = TVI_LAST;
    LPITEMIDLIST item = nullptr;
    ULONG fetched = 0;
    while (objects->Next(1, &item, &fetched) == S_OK && fetched == 1) {
      // The mask is both question and answer: the bits asked for go in, and the folder clears
      // those that don't apply. Non-folders are enumerated too and dropped by this test.
      SFGAOF attributes = SFGAO_HASSUBFOLDER | SFGAO_FOLDER;
      LPCITEMIDLIST one[1] = {item};
      if (FAILED(folder->GetAttributesOf(1, one, &attributes)) || !(attributes & SFGAO_FOLDER)) {
        malloc->Free(item);
        continue;
      }
      auto* data = static_cast<ShellTreeItem*>(malloc->Alloc(sizeof(ShellTreeItem)));
      if (!data) {
        malloc->Free(item);
        break;
      }
      std::memset(data, 0, sizeof *data);
      char text[MAX_PATH];
      STRRET name{};
      bool named = SUCCEEDED(folder->GetDisplayNameOf(item, SHGDN_NORMAL, &name)) && NameText(name, item, malloc, text);
      if (named) {
        data->absolute = ILCombine(parentAbsolute, item);
        data->relative = ILCloneFirst(item);
      }
      if (!named || !data->absolute || !data->relative) {
        FreeItem(data, malloc);
        malloc->Free(item);
        break;
      }
      // Each item holds its own reference, because the caller releases its folder as soon as the
      // level is filled.
      folder->AddRef();
      data->folder = folder;
      TVINSERTSTRUCT insert{};
      insert.hParent = parent;
      insert.hInsertAfter = previous;
      insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
      insert.item.pszText = text;
      // These indexes refer to the system image list, so they show the right pictures only after
      // SetSystemImageList.
      insert.item.iImage = SystemIcon(data->absolute, 0);
      insert.item.iSelectedImage = SystemIcon(data->absolute, SHGFI_OPENICON);
      insert.item.lParam = reinterpret_cast<LPARAM>(data);
      if (attributes & SFGAO_HASSUBFOLDER) {
        // An expand button before the children are known.
        insert.item.mask |= TVIF_CHILDREN;
        insert.item.cChildren = 1;
      }
      HTREEITEM added = tree.InsertItem(&insert);
      // Once inserted, the data belongs to the item and OnDeleteItem frees it; after a failed
      // insertion nobody else would.
      if (added) previous = added;
      else FreeItem(data, malloc);
      malloc->Free(item);
    }
    objects->Release();
  }
  malloc->Release();
}

int CALLBACK CompareFolders(LPARAM lParam1, LPARAM lParam2, LPARAM) {
  auto* a = reinterpret_cast<ShellTreeItem*>(lParam1);
  auto* b = reinterpret_cast<ShellTreeItem*>(lParam2);
  if (!a || !b) return 0;
  // Siblings share one parent folder, so either item's folder can compare the two relative
  // identifiers.
  HRESULT hr = a->folder->CompareIDs(0, a->relative, b->relative);
  if (FAILED(hr)) return 0;
  // The order is in the low 16 bits as a signed number: 0xFFFF has to become -1, not 65535.
  return (short)(hr & 0xFFFF);
}

void SortFolderChildren(CTreeCtrl& tree, HTREEITEM parent) {
  TVSORTCB sort{parent, CompareFolders, 0};
  tree.SortChildrenCB(&sort);
}

// The folder an item names, bound through its parent folder; null when that fails.
IShellFolder* BindFolder(const ShellTreeItem* data) {
  IShellFolder* folder = nullptr;
  if (FAILED(data->folder->BindToObject(data->relative, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder))))
    return nullptr;
  return folder;
}

}  // namespace

void CShellFolderTree::SetSystemImageList() {
  SHFILEINFO info{};
  // Any existing path would do, since the returned handle is the shared system list. It stays the
  // system's property and must not be destroyed.
  auto list = (HIMAGELIST)SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  if (list) SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)list);
}

void CShellFolderTree::FillFromDesktop() {
  IMalloc* malloc = nullptr;
  if (FAILED(SHGetMalloc(&malloc)) || !malloc) return;
  IShellFolder* desktop = nullptr;
  if (SUCCEEDED(SHGetDesktopFolder(&desktop)) && desktop) {
    // Deleting the old items sends a delete notification for each, which is how their data gets
    // freed.
    DeleteAllItems();
    // The desktop is the root of the namespace, so there is no parent identifier to put in front
    // of the children's.
    AddChildFolders(*this, desktop, nullptr, TVI_ROOT);
    SortFolderChildren(*this, TVI_ROOT);
    if (HTREEITEM first = GetRootItem()) {
      Expand(first, TVE_EXPAND);
      Select(first, TVGN_CARET);
    }
    desktop->Release();
  }
  malloc->Release();
}

void CShellFolderTree::OnItemExpanding(NMTREEVIEW* pNMTreeView, LRESULT* pResult) {
  *pResult = 0;
  // The control sets this state after the first expansion, so closing and reopening a folder
  // doesn't add its children again.
  if (!pNMTreeView || (pNMTreeView->itemNew.state & TVIS_EXPANDEDONCE)) return;
  auto* data = reinterpret_cast<ShellTreeItem*>(pNMTreeView->itemNew.lParam);
  if (!data) return;
  if (IShellFolder* folder = BindFolder(data)) {
    AddChildFolders(*this, folder, data->absolute, pNMTreeView->itemNew.hItem);
    SortFolderChildren(*this, pNMTreeView->itemNew.hItem);
    folder->Release();
  }
}

BOOL CShellFolderTree::OnSelChanged(NMTREEVIEW*, LRESULT* pResult, CString* path) {
  *pResult = 0;
  HTREEITEM selected = GetSelectedItem();
  auto* data = selected ? reinterpret_cast<ShellTreeItem*>(GetItemData(selected)) : nullptr;
  if (!data) return FALSE;
  IShellFolder* folder = BindFolder(data);
  BOOL found = FALSE;
  SFGAOF attributes = SFGAO_FILESYSTEM;
  LPCITEMIDLIST one[1] = {data->relative};
  char text[MAX_PATH];
  if (SUCCEEDED(data->folder->GetAttributesOf(1, one, &attributes)) && (attributes & SFGAO_FILESYSTEM) &&
      SHGetPathFromIDList(data->absolute, text)) {
    if (path) *path = text;
    found = TRUE;
  }
  TVITEM item{};
  item.mask = TVIF_HANDLE | TVIF_CHILDREN | TVIF_STATE;
  item.hItem = selected;
  item.stateMask = TVIS_EXPANDEDONCE;
  // Only an item that still shows the provisional expand button and was never opened is filled.
  if (folder && GetItem(&item) && item.cChildren == 1 && !(item.state & TVIS_EXPANDEDONCE)) {
    AddChildFolders(*this, folder, data->absolute, selected);
    SortFolderChildren(*this, selected);
    item.mask = TVIF_HANDLE | TVIF_STATE;
    // Adding children doesn't set this state, so it is set by hand; otherwise the first real
    // expansion would add them all a second time.
    item.state = item.stateMask = TVIS_EXPANDEDONCE;
    SetItem(&item);
  }
  if (folder) folder->Release();
  return found;
}

void CShellFolderTree::OnRightClick(LRESULT* pResult) {
  *pResult = 0;
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  // A tree control doesn't move its selection on a right click, and HitTest expects client
  // coordinates.
  if (HTREEITEM hit = HitTest(CPoint(pt)))
    Select(hit, TVGN_CARET);
}

void CShellFolderTree::OnDeleteItem(NMTREEVIEW* pNMTreeView, LRESULT* pResult) {
  *pResult = 0;
  // For a deletion the item's data arrives in itemOld; itemNew isn't filled.
  auto* data = pNMTreeView ? reinterpret_cast<ShellTreeItem*>(pNMTreeView->itemOld.lParam) : nullptr;
  if (!data) return;
  IMalloc* malloc = nullptr;
  if (FAILED(SHGetMalloc(&malloc)) || !malloc) return;
  FreeItem(data, malloc);
  malloc->Release();
}
