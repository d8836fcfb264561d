#pragma once
// A tree of the shell's folders from the desktop down, with the system's small icons, filled as
// folders open, giving the file-system path of the selected folder. It keeps nothing of its own:
// each item's data holds its parent folder and its identifiers, so the operations work on any
// tree window they are called for.
#include "mfc/Afx.h"

class CShellFolderTree : public CTreeCtrl {
public:
  // The system's small image list becomes the tree's normal one.
  void SetSystemImageList();
  // The desktop's folders at the root, sorted; the first is expanded and selected.
  void FillFromDesktop();

  // Handlers of the tree's notifications, passed on by its parent; each sets *pResult to 0.
  void OnItemExpanding(NMTREEVIEW* pNMTreeView, LRESULT* pResult);
  // The selected folder's path into *path: FALSE for a folder without one (a virtual folder),
  // which leaves *path alone. Fills a folder never opened, so its button tells the truth.
  BOOL OnSelChanged(NMTREEVIEW* pNMTreeView, LRESULT* pResult, CString* path);
  // Selects the item under the cursor.
  void OnRightClick(LRESULT* pResult);
  // Frees the item's data.
  void OnDeleteItem(NMTREEVIEW* pNMTreeView, LRESULT* pResult);
};
