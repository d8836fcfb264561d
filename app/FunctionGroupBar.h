#pragma once
// The function-group bar on the left of the main window: an outlook-style bar with the folders
// "功能" (the analysis commands as a tree), "公式" (the formula plug-in's tree) and "股票" (market
// categories and sectors). A double click on a tree item sends its command to the active page
// frame. One bar per process, made on first request.
#include "app/DlgToolBarBase.h"

class CQvCoolOutBarCtrl;

// The trees of the bar. They stand in for the information tree control in its function mode: a
// double click on an item label sends the item's command to the active page frame.
class CFunctionTreeCtrl : public CTreeCtrl {
public:
  // Refills a sector branch when its group item is chosen (set by the bar).
  void (*refillBranch)(CTreeCtrl* tree, int kind, HTREEITEM item) = nullptr;

protected:
  DECLARE_MESSAGE_MAP()
  void OnLButtonDblClk(UINT flags, CPoint point);
};

class CFunctionGroupBar : public CDlgToolBarBase {
public:
  CFunctionGroupBar();
  ~CFunctionGroupBar() override;

  enum : UINT { kFolderBarId = 32800, kFunctionTreeId = 32801, kStockTreeId = 32802, kThirdTreeId = 32803 };

  static LPCSTR FolderTitle(int folderId);
  int AddFolder(CTreeCtrl* tree, int folderId);
  int ApplyDisplaySettings() override;
  void AddTradingItems();
  void FillStockFolder();
  static void FillSectorBranch(CTreeCtrl* tree, int kind, HTREEITEM parent);
  static BOOL AddUniqueString(CStringArray& array, LPCSTR text);
  // Fills the folders on the first showing.
  void FillFolders();

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL PaintBackground(CDC*) override { return TRUE; }
  void LayoutChild() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  CRect GetCloseBox() const;

  CFunctionTreeCtrl* GetFunctionTree() const { return m_functionTree; }
  CFunctionTreeCtrl* GetStockTree() const { return m_stockTree; }
  CQvCoolOutBarCtrl* GetFolderBar() const { return m_folderBar; }

protected:
  DECLARE_MESSAGE_MAP()
  void OnMouseMove(UINT flags, CPoint point);
  LRESULT OnDockQuery(WPARAM wParam, LPARAM);
  HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return ::GetSysColorBrush(COLOR_BTNFACE); }
  void OnGetMinMaxInfo(MINMAXINFO* info);

  void* m_unused = nullptr;
  CFunctionTreeCtrl* m_functionTree = nullptr;
  CFunctionTreeCtrl* m_stockTree = nullptr;
  CFunctionTreeCtrl* m_thirdTree = nullptr;
  CQvCoolOutBarCtrl* m_folderBar = nullptr;
  CToolTipCtrl* m_toolTip = nullptr;
};

// Copies a menu into a tree under the parent: popups become folders (data -1), commands items
// whose data is their id; separators are left out.
void CopyMenuToTree(CMenu* menu, CTreeCtrl* tree, HTREEITEM parent);

// The bar of the process; made (when the flag is set and the main window is the main frame).
CFunctionGroupBar* GetFunctionGroupBar(BOOL create);
// The window of a folder (the folder bar itself when the folder has none), or null.
CWnd* FindFunctionGroupWindow(int folderId);
// Gets or makes the bar, fills it on the first showing, shows (5) or hides it.
void ShowFunctionGroupBar(int, int show, int);

// What the stock folder needs of the tab strip's and the sectors' menu builders; unset entries
// leave those branches empty.
struct FunctionGroupMenus {
  void (*buildMarketCategoryMenu)(CMenu* menu, WORD marketType) = nullptr;
  // The sector menu of "block.def" from the first command id; menus it creates go to `created`.
  void (*buildBlockMenu)(CMenu* menu, UINT firstId, CPtrArray* created) = nullptr;
};
FunctionGroupMenus& GetFunctionGroupMenus();
