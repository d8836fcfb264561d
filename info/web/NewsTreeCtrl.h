#pragma once
// The tree control of the information side: folders and leaves whose records say what opening
// them does (an information list, a favourites file, a page for a scope, a server stock query
// whose answer becomes a sector file, the information browser). Owners fill it from the tree
// files ("InfoTree.ini", "SelectStockTree.ini") and keep the last selected item per file.
#include "mfc/Afx.h"

struct CommNotice;

// What opening a leaf does.
enum : BYTE {
  NEWS_ITEM_LIST_STOCK = 3,  // information list of the page's stock
  NEWS_ITEM_LIST = 4,        // information list without a stock
  NEWS_ITEM_FAVOURITES = 5,  // the 520-byte items of the favourites file in `section`
  NEWS_ITEM_PAGE = 6,        // a page for the scope titled `name`
  NEWS_ITEM_QUERY = 7,       // a server stock query; the answer becomes the sector `extra`
  NEWS_ITEM_BROWSER = 0xFF,  // the information browser for `name`
};

// The record of a tree item.
struct NewsTreeItem {
  BYTE kind = 0;
  CString name;
  CString section;
  void* data = nullptr;  // owned: kinds 1 and 3 an array of arrays, kind 2 a block
  CString value;
  CString extra;
  int parameter = 0;
  ~NewsTreeItem();
};

// A leaf of a tree file: "name;kind..." in the key's value; false when the value makes no leaf.
bool ParseNewsTreeValue(const CString& value, bool stockTree, BYTE* kind, CString* name);
// Builds the folders and leaves of a tree file into the tree (folders by "-" in the section
// names); the menu and system sections make none. Sections and keys past the bounds are left out.
constexpr int kNewsTreeMaxSections = 2000, kNewsTreeMaxKeys = 5000, kNewsTreeMaxDepth = 16;
int BuildNewsTreeFromFile(class CNewsTreeCtrl* tree, LPCSTR path, bool stockTree);
// The sector file of a query answer's text: "SELF" and one "%hx.%s=%s" line per known stock;
// empty when nothing could be written. Lines are "type,exchange,code[,note]".
CString WriteSelectionBlock(const CString& sector, const CString& answerText, LPCSTR typeIni);

class CStockInfo;

class CNewsTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CNewsTreeCtrl)
 public:
  CNewsTreeCtrl();
  ~CNewsTreeCtrl() override;

  int ApplyColors(WPARAM, LPARAM);
  HTREEITEM FindChildItem(LPCSTR name, HTREEITEM start) const;
  HTREEITEM InsertUniqueItem(LPCSTR parentName, LPCSTR text, BYTE kind, LPCSTR section, BOOL expand);
  HTREEITEM AddFavorite(const BYTE* record520, BOOL expand);
  void OpenItem(HTREEITEM item);
  // The information request of the selected item (kinds 3 and 4) for the owner's collection, or
  // null (other kinds are opened instead); `stock` receives the stock a kind-3 request names.
  BYTE* MakeItemRequest(void** stock, int serial, WORD* length);
  // The kind-7 stock query of a record: the text request with the record as its requester.
  static BYTE* BuildItemQuery(NewsTreeItem* record, BYTE serial, WORD* length);
  BOOL IsFileChanged() const;
  HTREEITEM RestoreSelection();
  void ExpandAll(HTREEITEM item, UINT code);
  void CopyItemsTo(CNewsTreeCtrl* other, HTREEITEM first, HTREEITEM parent) const;
  BOOL ContainsRecord(const NewsTreeItem* record, HTREEITEM start) const;
  virtual void FreeItemData(HTREEITEM start);
  int LoadTreeFile(LPCSTR) { return 0; }
  void LoadInfoTree(LPCSTR) {}
  void AddFolderFiles(LPCSTR, LPCSTR, HTREEITEM) {}
  NewsTreeItem* GetRecord(HTREEITEM item) const { return item ? reinterpret_cast<NewsTreeItem*>(GetItemData(item)) : nullptr; }

  BYTE m_nMode = 0;
  DWORD m_dwFileCheck = 0;
  CString m_strTreeFile = "InfoTree.ini";
  // The owner's own opening (the information module's trees show lists and item files in the
  // module's index page): asked first with the kind and the target (the file of kind 5, else the
  // name); TRUE takes the item.
  BOOL (*m_pItemOpener)(CTreeCtrl* tree, BYTE kind, LPCSTR target) = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnRButtonDown(UINT nFlags, CPoint point);
  BOOL OnEraseBkgnd(CDC* dc);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  void OnExpandCommand();
  void OnCollapseCommand();

 private:
  void ToggleOrOpen(HTREEITEM item);
};

// Makes the information module's tree pages hold this tree control, or leaves them without one.
void BindNewsTreeToInfoModule(BOOL bind);

// Makes the information tree bar's "资讯" page this tree control (mode 3, its items open what they
// name), or gives the bar back its plain tree.
void BindNewsTreeToInfoBar(BOOL bind);
