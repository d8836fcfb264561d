#pragma once
// The strip of one-character tabs under the right-hand view: which panel pages a stock gets (by the
// kind of page shown and the market's category), which pages live in a container window, and the
// names of the panel pages.
#include "tabs/CoolTab.h"

class CViewRight;

// The panel page's name: the short one-character form or the long one; empty for an id without one.
CString GetRightPanelPageName(int page, BOOL shortName);

class CTabRight : public CTevCoolTab {
  DECLARE_DYNCREATE(CTabRight)
 public:
  CTabRight();

  int FindItemByWindow(LPARAM page) override;
  // The view's pages: the ids listed, else the default set (with its containers).
  void SetOwnerView(CWnd* view, const CDWordArray* pages) override;
  // Rebuilds the tabs for the page kind and market; 1 when a short set was made current at once.
  int SetPageContext(int indexStock, int pageKind, int marketType) override;

  // 1 and nothing added when the page is on the strip; else the index inserted (-1 appends).
  int AddPanelTab(LPCSTR text, int page, int index);
  // The page's tab, and its container for the container pages; null for the others.
  CWnd* AddPanelPage(CWnd* view, int page, int index);
  void HidePanelPages();
  CWnd* GetOwnerView() const { return m_pOwnerView; }

 protected:
  CWnd* AttachContainer(int page);

  CWnd* m_pOwnerView = nullptr;
  int m_nPageKind = -1;
  short m_nMarket = 0;
};

// Gives right-hand views their strip (the role the view asks); once, at start-up.
void BindRightTabStrips();
