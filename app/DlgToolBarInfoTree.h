#pragma once
// The information tree bar: tree pages under a strip of page tabs, the formula tree of the formula
// plug-in ("公式") and the information tree ("资讯") built from "InfoTree.ini", whose sections are
// folder paths ("a-b-c") and whose keys are items ("caption = target;type"). Other windows add
// and delete items (favourites, search results); resting on a described item opens a preview.
#include "app/UiControlBarTev.h"

// The record of an information tree item.
struct InfoTreeItemRecord {
  BYTE kind = 0;  // 6 a web address, 4 an information item, 0xFF no type
  CString target;
  CString section;
  int value1 = 0;
  CString text;
  CString title;
  int value2 = 0;
};

// The information tree the bar shows is the information module's tree control when it is bound
// (its items open what they name); without it, a plain tree of records kept by the bar.
struct InfoTreeBarHooks {
  CTreeCtrl* (*makeInfoTree)() = nullptr;
  // Fills the tree's folders and leaves from a tree file; the leaves' records are the tree's own.
  int (*fillInfoTree)(CTreeCtrl* tree, LPCSTR path) = nullptr;
  // Frees the records the tree keeps for an item and everything under it (the whole tree for null).
  void (*freeInfoItems)(CTreeCtrl* tree, HTREEITEM item) = nullptr;
  // Gives an item that another window adds (a favourite, a search result) the tree's own record,
  // so that it opens what it names.
  void (*attachInfoItem)(CTreeCtrl* tree, HTREEITEM item, BYTE kind, LPCSTR target, LPCSTR extra) = nullptr;
};
InfoTreeBarHooks& GetInfoTreeBarHooks();

class CDlgToolBarInfoTree : public CUiControlBarTev {
public:
  CDlgToolBarInfoTree();
  ~CDlgToolBarInfoTree() override;

  // Creates the bar on the frame and stores it under 4101.
  static CDlgToolBarInfoTree* CreateInfoTreeBar(CFrameWnd* frame, CMapWordToPtr* map);

  void GetDefaultSize(CSize& size) override { size = CSize(127, 200); }
  virtual BOOL EraseBackground(CDC* dc);
  virtual void DrawCaptionDecoration(CDC* dc, const CRect& rect);
  virtual void ApplyColours();
  virtual int IsInfoBar() { return 1; }
  virtual void Close();

  int OnCreate(LPCREATESTRUCT cs) override;
  void RecalcLayout() override;

  CWnd* AddFormulaPage();
  CTreeCtrl* AddInfoPage();
  // Rebuilds the tree from the ini file of the settings folder; the last inserted item to `last`.
  void BuildTree(CTreeCtrl* tree, LPCSTR iniName, HTREEITEM* last);
  void ShowPage(CWnd* page, BOOL changeVisibility);
  void ShowPageByKey(int key);
  HTREEITEM AddTreeItem(LPCSTR folder, LPCSTR text, BYTE kind, LPCSTR target, LPCSTR extra);
  void DeleteTreeItem(LPCSTR folder, LPCSTR text);

  CTreeCtrl* GetInfoTree() const { return m_infoTree; }
  CTabCtrl* GetTabStrip() const { return m_tabs; }
  InfoTreeItemRecord* GetRecord(HTREEITEM item) const;
  // The child of the parent (root items for null) whose text equals the name, ignoring case.
  static HTREEITEM FindChildItem(CTreeCtrl* tree, LPCSTR name, HTREEITEM parent);

  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);

  // Hover preview state.
  CWnd* m_preview = nullptr;
  CString m_previewText;
  CString m_hoverText;
  int m_hoverTimer = -1;
  HTREEITEM m_hoverItem = nullptr;

protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnEraseBkgnd(CDC* dc) { return EraseBackground(dc); }
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  BOOL OnTabSelChange(UINT, NMHDR*, LRESULT* result);
  BOOL OnGetInfoTip(UINT, NMHDR* header, LRESULT* result);
  void ClearRecords(CTreeCtrl* tree, HTREEITEM item);
  void AttachRecord(HTREEITEM item, InfoTreeItemRecord* record);

  CTreeCtrl* m_infoTree = nullptr;
  BOOL m_bOwnTreeRecords = TRUE;  // FALSE: the tree keeps its records (the bound tree control)
  CWnd* m_formulaTree = nullptr;
  CTabCtrl* m_tabs = nullptr;
  CWnd* m_currentPage = nullptr;
  CPtrArray m_pages;
  CMapPtrToPtr m_records;  // item -> record, owned
};

// The information service's item descriptions the hover preview reads ("width,height,address"),
// filled by the page frame when the service tree arrives.
CMapStringToString& GetInfoServiceItemMap();
