#pragma once
// The left-top pages of the advanced information module: 秘笈, 资讯 and 个股 show the user's
// information folders (favourites, searches, expert answers) and a catalogue of "InfoTree.ini";
// 财务 lists the formulas, and opening one applies it to the module's financial pages.
#include "chartbase/AnswerRoutes.h"
#include "pages/ViewCutPage.h"

struct InfoTreeEntry;

struct CatalogueFileStamp {
  ULONGLONG time = 0;
  ULONGLONG size = 0;
};
struct InfoItemRecord;

// The information side's tree control, whose items carry records that say what opening them does;
// its library binds these at start. Without them the module's information trees are not made.
struct InfoModuleTreeHooks {
  // A new tree (not yet a window) that keeps its records under the named tree file; `openItem`
  // is asked first when one of its items is opened and takes it by answering TRUE.
  CTreeCtrl* (*makeTree)(LPCSTR treeFile, BOOL (*openItem)(CTreeCtrl* tree, BYTE kind, LPCSTR target)) = nullptr;
  // The folders and leaves of a catalogue file below the root "我的资讯"; the number of leaves.
  int (*loadCatalogue)(CTreeCtrl* tree, LPCSTR path) = nullptr;
  // Gives an item a record of the kind, naming the target (an item file for kind 5).
  void (*attachItem)(CTreeCtrl* tree, HTREEITEM item, BYTE kind, LPCSTR target, LPCSTR extra) = nullptr;
  // Frees the records of an item and everything under it (the whole tree for null).
  void (*freeItems)(CTreeCtrl* tree, HTREEITEM item) = nullptr;
  // Inserts an item with its record unless the parent holds the text already; null then.
  HTREEITEM (*insertUnique)(CTreeCtrl* tree, LPCSTR parent, LPCSTR text, BYTE kind, LPCSTR section, BOOL expand) = nullptr;
  // The list request of the selected item (kinds 3 and 4, the tree as its requester); other
  // kinds are opened instead and give null.
  BYTE* (*makeItemRequest)(CTreeCtrl* tree, int serial, WORD* length) = nullptr;
};
InfoModuleTreeHooks& GetInfoModuleTreeHooks();

// What opening a module tree's item does (the kinds of the information tree's records).
enum : BYTE { INFO_TREE_LIST_STOCK = 3, INFO_TREE_LIST = 4, INFO_TREE_ITEM_FILE = 5 };

class CViewTrees : public CViewCutPage, public CAnswerReceiver {
  DECLARE_DYNCREATE(CViewTrees)
 public:
  CViewTrees();
  ~CViewTrees() override;

  // Builds the page's tree (-1: the page's own id); 1 when a tree was built.
  int BuildTree(int pageId);
  // The information tree, else the formula tree.
  CTreeCtrl* GetTree() const { return m_pTree ? m_pTree : m_pFormulaTree; }
  // The user opens the selected item: an information list or an item file goes to the information
  // index page, a formula to the module's financial pages.
  void OpenSelected();
  // A list answer to the information tree's request: its titles in the information index page;
  // FALSE when the answer is not the tree's.
  BOOL ShowListAnswer(const CommNotice* notice);
  // The page was brought forward in the module: an information tree shows the index and browser
  // pages, the formula tree the analysis pages; 1 when it had a tree.
  int OnPageActivated();
  // The catalogue file changed on disk since the tree read it.
  BOOL IsCatalogueChanged() const;
  // The items of an item file in the information index page; FALSE when the file lists nothing.
  static BOOL ShowItemFileInIndex(CWnd* from, LPCSTR path);

  void OnDraw(CDC*) override {}
  void OnInitialUpdate() override {}
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
  BYTE* BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) override;
  LRESULT DispatchAnswer(WPARAM wParam, CommNotice* notice) override;
  // The frame routes the tree's list answers here by the tree's requester id.
  void OnRoutedAnswer(CommNotice* notice) override { ShowListAnswer(notice); }
  HWND GetAnswerWindow() override { return m_hWnd; }
  void RefreshContent(int a, int b) override;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnInfoModuleOperate(WPARAM wParam, LPARAM lParam);
  void OnTreeDblClk(NMHDR*, LRESULT* result);
  void OnTreeKeyDown(NMHDR* header, LRESULT* result);

 protected:
  DECLARE_MESSAGE_MAP()
  int PageId();
  void Place();
  void AddFolder(HTREEITEM root, LPCSTR name, const CString& folder);
  HTREEITEM FindChild(HTREEITEM parent, LPCSTR text);
  int AddFavourite(const InfoItemRecord* record);
  int ApplyTreeEntry(const InfoTreeEntry* entry);
  // Sends the selected item's list request; FALSE when it made none.
  BOOL RequestItemList();
  static BOOL OpenTreeItem(CTreeCtrl* tree, BYTE kind, LPCSTR target);

  // The information tree (pages 秘笈, 资讯, 个股), its items the information side's records, or the
  // formula tree (财务), whose leaves are the formulas' names.
  CTreeCtrl* m_pTree = nullptr;
  CTreeCtrl* m_pFormulaTree = nullptr;
  int m_nBuiltFor = 0;
  // The catalogue file the tree was read from and its stamp then.
  CString m_catalogue;
  CatalogueFileStamp m_catalogueStamp;
  // The item whose list was asked for last: the index page's title and link.
  CString m_listTitle;
};

