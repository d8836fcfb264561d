#pragma once
// One pane of the advanced information module: a tab view whose tabs are the pane's pages, fixed by
// the pane key. It remembers the pane's last tab, finds and activates pages for the module frame,
// and in the right panes carries a button that gives the pane its whole column.
#include <map>

#include "tabs/QvSplitViewBase.h"

class CInfoAdvanceFrame;

class CInfoAdvanceViewBase : public CQvSplitViewBase {
  DECLARE_DYNCREATE(CInfoAdvanceViewBase)
 public:
  CInfoAdvanceViewBase();
  ~CInfoAdvanceViewBase() override;

  // Builds the pane's catalogue once: a tab and a page per entry.
  void BuildPaneTabs(int paneKey);
  // The page of the id; `activate` makes it the pane's shown page and gives it the module's stock.
  CViewCutPage* FindPage(int pageId, BOOL create, BOOL activate);
  // The pane's tab of the last session ("UserData"/"LastView%d"), else the default.
  void RestoreLastPage(int defaultPageId);
  int GetPaneKey() const { return m_nPaneKey; }
  // The page id of a page of this pane, -1 for other windows.
  // The page of a catalogue entry, made once with its tab.
  CViewCutPage* CreatePageForKey(int pageId);
  int PageIdOf(CWnd* page) const;
  int GetActivePageId() const;
  const ChartTabRecord* GetTabRecord(int pageId) const;
  int GetTabCount() const { return (int)m_order.size(); }

  void OnDraw(CDC* pDC) override;
  void RefreshContent(int a, int b) override;
  int OnTabItemChosen(CoolTabItem* item, int index, int code) override;
  CTevCoolTab* CreateTabStrip() override;
  int ShowStripMenu() override { return 0; }
  void OnRButtonUp(UINT, CPoint) override {}
  void OnContextMenuView(CWnd*, CPoint) override {}

  void OnDestroy();

 protected:
  DECLARE_MESSAGE_MAP()
  CInfoAdvanceFrame* ModuleFrame();
  void ShowPage(CViewCutPage* page, int pageId);

  int m_nPaneKey = 0;
  std::map<int, ChartTabRecord*> m_records;
  std::map<int, CViewCutPage*> m_pages;
  std::vector<int> m_order;
  BOOL m_bStripMade = FALSE;
};
