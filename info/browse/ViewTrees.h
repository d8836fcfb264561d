#pragma once
// The left-top pages of the advanced information module: 秘笈, 资讯 and 个股 show the user's
// information folders (favourites, searches, expert answers) and a catalogue of "InfoTree.ini";
// 财务 lists the formulas, and opening one applies it to the module's financial pages.
#include <vector>

#include "pages/ViewCutPage.h"

struct InfoTreeEntry;

struct CatalogueFileStamp {
  ULONGLONG time = 0;
  ULONGLONG size = 0;
};
struct InfoItemRecord;

class CViewTrees : public CViewCutPage {
  DECLARE_DYNCREATE(CViewTrees)
 public:
  CViewTrees();
  ~CViewTrees() override;

  // Builds the page's tree (-1: the page's own id); 1 when a tree was built.
  int BuildTree(int pageId);
  CTreeCtrl* GetTree() const { return m_pTree; }
  // The user opens the selected item: an item file goes to the information index page, a formula to
  // the module's financial pages.
  void OpenSelected();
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

  CTreeCtrl* m_pTree = nullptr;
  int m_nBuiltFor = 0;
  // The catalogue file the tree was read from and its stamp then.
  CString m_catalogue;
  CatalogueFileStamp m_catalogueStamp;
  // Item data of the tree: an index into these (a file path or a formula name).
  std::vector<CString> m_targets;
};

