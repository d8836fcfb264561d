#pragma once
// A tree with check boxes in which checking or clearing an item does the same to everything below
// it: one click on a market class picks or drops all its markets. The owner sets the check-box
// style.
#include "mfc/Afx.h"
#include "mfc/TreeCtrl.h"

class CWumMarketTree : public CTreeCtrl {
 public:
  CWumMarketTree() = default;
  // Gives the item's check state to every item below it, depth first.
  void CheckDescendants(HTREEITEM item, BOOL check);

 protected:
  DECLARE_MESSAGE_MAP()
  void OnLButtonDown(UINT flags, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnClick(NMHDR* header, LRESULT* result);
  void OnTreeKeyDown(NMHDR* header, LRESULT* result);

 private:
  UINT m_pressFlags = 0;  // hit-test flags of the last left-button press
};
