/*
 * Turns a tree of ".url" shortcut files into a menu and adds new files to such a folder.
 * BuildFavoritesMenu gathers one folder's shortcuts and subfolders, then calls itself for the
 * subfolders, carrying one running number through the levels. That number sets the menu ids and
 * the places in the address list alike, so a caller that starts at 0 with an empty list finds the
 * address of id n at n - 1. WriteFavoriteFile keeps to the address limit and file extension the
 * menu builder tests for.
 */
#include "tabs/Favorites.h"

#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"

#ifndef FILE_ATTRIBUTE_REPARSE_POINT
#define FILE_ATTRIBUTE_REPARSE_POINT 0x400
#endif

namespace {

constexpr int kMostAddress = 2048;
constexpr int kMostTitle = 64;

struct FavoriteEntry {
  CString text;
  CString address;
};

// Sorted insertion: after every entry whose text does not compare greater (equal texts keep the
// order of the folder search).
template <typename T>
INT_PTR SortedPlace(const CArray<T, const T&>& list, const CString& text) {
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (list[i].text.CompareNoCase(text) > 0) return i;
  return list.GetSize();
}

struct FavoriteFolder {
  CString text;
  HMENU menu = nullptr;
};

}  // namespace

CString GetFavoritesFolder() {
  CString folder = GetSpecialPath(SF_SETTING) + "Favorites\\";
  CreatePathFolders(folder, TRUE);
  return folder;
}

int BuildFavoritesMenu(LPCSTR folderText, int first, CMenu* menu, CStringArray* addresses, int depth) {
  // The top folder is depth 0, so eight levels below it are still walked. Returning first
  // unchanged tells the caller that nothing was added.
  if (!folderText || !menu || depth > kFavoritesMaxDepth || first >= kFavoritesMaxEntries) return first;
  CString folder = folderText;
  if (folder.IsEmpty()) return first;
  if (folder.Right(1) != "\\" && folder.Right(1) != "/") folder += "\\";
  CArray<FavoriteEntry, const FavoriteEntry&> entries;
  WIN32_FIND_DATA found;
  HANDLE search = FindFirstFile(folder + "*.*", &found);
  if (search == INVALID_HANDLE_VALUE) return first;
  CStringArray subfolders;
  do {
    const CString name = found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Linked folders could lead back up the tree: only real ones are walked.
      if (name != "." && name != ".." && !(found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                                      FILE_ATTRIBUTE_REPARSE_POINT)))
        subfolders.Add(name);
      continue;
    }
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    if (name.GetLength() <= 4 || name.Right(4) != ".url") continue;
    CString address;
    ReadProfileString("InternetShortcut", "URL", address, folder + name);
    if (address.GetLength() > kMostAddress) continue;
    FavoriteEntry entry{name.Left(name.GetLength() - 4), address};
    entries.InsertAt(SortedPlace(entries, entry.text), entry);
  } while (FindNextFile(search, &found));
  FindClose(search);

  // With first = 0 and two shortcuts here, they get ids 1 and 2, next becomes 2, and the first
  // shortcut below gets id 3. The address is added in the same step as the item, which keeps list
  // and ids together.
  int next = first;
  for (INT_PTR i = 0; i < entries.GetSize() && next < kFavoritesMaxEntries; ++i) {
    if (addresses) addresses->Add(entries[i].address);
    menu->AppendMenu(MF_STRING, (UINT_PTR)(next + 1), entries[i].text);
    ++next;
  }
  // Subfolders come first in the menu, sorted by name; their shortcuts are numbered after this
  // folder's, in the order the search found the folders.
  CArray<FavoriteFolder, const FavoriteFolder&> popups;
  for (INT_PTR i = 0; i < subfolders.GetSize(); ++i) {
    CMenu popup;
    popup.CreatePopupMenu();
    const int end = BuildFavoritesMenu(folder + subfolders[i], next, &popup, addresses, depth + 1);
    // An unchanged number means the subtree gave no shortcut, so its popup is dropped instead of
    // showing up empty.
    if (end == next) {
      popup.DestroyMenu();
      continue;
    }
    next = end;
    // Detach hands the popup to the parent menu, which destroys it with itself; still attached, it
    // would be destroyed when popup leaves scope.
    FavoriteFolder entry{subfolders[i], popup.Detach()};
    const INT_PTR place = SortedPlace(popups, entry.text);
    // The popups list mirrors the top of the menu, so a place in it is also the menu position,
    // ahead of the shortcuts appended before.
    menu->InsertMenu((UINT)place, MF_BYPOSITION | MF_POPUP, (UINT_PTR)entry.menu, entry.text);
    popups.InsertAt(place, entry);
  }
  return next;
}

BOOL WriteFavoriteFile(LPCSTR folderText, const CString& title, const CString& address, CString* path) {
  if (!folderText || address.IsEmpty() || address.GetLength() > kMostAddress) return FALSE;
  // A line break in the address would add lines of its own to the shortcut file.
  if (address.FindOneOf("\r\n") >= 0) return FALSE;
  CString folder = folderText;
  if (folder.Right(1) != "\\") folder += "\\";
  // The title comes from the page: only what a plain file name may hold is kept.
  CString name;
  for (int i = 0; i < title.GetLength() && name.GetLength() < kMostTitle; ++i) {
    const char c = title[i];
    if ((unsigned char)c >= 0x80 && i + 1 < title.GetLength()) {  // a double-byte character stays whole
      name += c;
      name += title[++i];
      continue;
    }
    if ((unsigned char)c < 32 || strchr("\\/:*?\"<>|", c)) continue;
    name += c;
  }
  name.Trim();
  name.Trim('.');
  if (name.IsEmpty()) name = "网页";
  CString file = folder + name + ".url";
  // If "News.url" exists, "News(2).url" is tried next, and so on up to "(999)"; after that the
  // call fails and no existing file is overwritten.
  for (int n = 2; GetFileAttributes(file) != INVALID_FILE_ATTRIBUTES; ++n) {
    if (n > 999) return FALSE;
    file.Format("%s%s(%d).url", (LPCSTR)folder, (LPCSTR)name, n);
  }
  const CString text = "[InternetShortcut]\r\nURL=" + address + "\r\n";
  if (!WriteFileWhole(file, (LPCSTR)text, text.GetLength())) return FALSE;
  if (path) *path = file;
  return TRUE;
}
