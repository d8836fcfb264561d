#pragma once
// The favourites and history dialog beside the browser page: a folder tree of the user's ".url"
// shortcuts, or the addresses the browser visited, newest first; picking one opens it in the
// browser page.
#include <vector>

#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_FAV_HISTORY = 145,
  IDC_FAV_TREE = 1015,
  IDC_FAV_SHOW_FAVOURITES = 10274,
  IDC_FAV_SHOW_HISTORY = 10275,
  IDC_FAV_CONTROL_PANEL = 10276,
  IDC_FAV_ORGANIZE = 10277,
};

// One visited address; times are local YYYYMMDDHHMMSS numbers (0 when unknown).
struct HistoryEntry {
  CString address;
  CString title;
  double lastVisited = 0;
  double lastUpdated = 0;
  double expires = 0;
};

// The browser's history: the project's own file "Setting\BrowseHistory.ini" (one section per
// address, newest visit kept). Entries beyond kHistoryMaxEntries drop the oldest.
constexpr int kHistoryMaxEntries = 500;
CString BrowseHistoryPath();
void RecordBrowseHistory(LPCSTR address, LPCSTR title);
std::vector<HistoryEntry> LoadBrowseHistory();

// The address of a ".url" shortcut: [DEFAULT] BASEURL, else [InternetShortcut] URL; empty when none.
CString GetShortcutUrl(LPCSTR file);

class CQvDirTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CQvDirTreeCtrl)
 public:
  ~CQvDirTreeCtrl() override;
  BOOL DisplayTree(LPCSTR folder, BOOL showFiles);
  CString GetFullPath(HTREEITEM item) const;
  BOOL SelectPath(LPCSTR path);
  void ShowHistory();
  // Reads the folder of the item from the disk again and opens it.
  void ExpandFolder(HTREEITEM item);

  int m_bShowFiles = 1;
  CString m_strError;
  CString m_strRoot;
  std::vector<HistoryEntry*> m_history;
  int m_nMode = 0;  // 0 favourites, 1 history, -1 while refilled

 protected:
  DECLARE_MESSAGE_MAP()
  void OnItemExpanded(NMHDR* nmhdr, LRESULT* result);
  void OnDestroy();

 private:
  void ListFolder(HTREEITEM parent, const CString& folder);
  HTREEITEM AddItem(HTREEITEM parent, const CString& path, BOOL folder);
  void FreeHistory();
  BOOL m_bFilling = FALSE;  // a folder is being read again: its own expansion is no new request
};

class CQvDialogFavHis : public CTevBaseDialog {
  DECLARE_DYNAMIC(CQvDialogFavHis)
 public:
  CQvDialogFavHis(CWnd* parent, CTevBaseDialog** holder);
  BOOL OnInitDialog() override;
  static void OpenUrl(const CString& address);
  CQvDirTreeCtrl& GetTree() { return m_tree; }

  CString m_strFavoritesFolder;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnSize(UINT nType, int cx, int cy);
  void OnClose();
  void OnShowFavourites();
  void OnShowHistory();
  void OnOrganize();
  void OnControlPanel();
  void OnSelChanged(NMHDR* nmhdr, LRESULT* result);

 private:
  CQvDirTreeCtrl m_tree;
};

// Opens (or shows) the one dialog of the process beside the browser page.
CQvDialogFavHis* ShowFavouritesDialog(CWnd* browserPage, LPCSTR favouritesFolder);
