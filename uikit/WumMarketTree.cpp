/*
 * Passes a check made with the mouse or the space bar down to the item's whole subtree. The press
 * handler hit-tests the point, flips the box itself and leaves the hit flags in m_pressFlags,
 * which the later click notification reads to stop the control's own toggle.
 */
#include "uikit/WumMarketTree.h"

BEGIN_MESSAGE_MAP(CWumMarketTree, CTreeCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
  ON_NOTIFY_REFLECT(TVN_KEYDOWN, OnTreeKeyDown)
END_MESSAGE_MAP()

void CWumMarketTree::CheckDescendants(HTREEITEM item, BOOL check) {
  for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
    SetCheck(child, check);
    CheckDescendants(child, check);
  }
}

void CWumMarketTree::OnLButtonDown(UINT flags, CPoint point) {
  UINT hit = 0;
  HTREEITEM item = HitTest(point, &hit);
  m_pressFlags = hit;
  if (item && (hit & TVHT_ONITEMSTATEICON)) {
    SelectItem(item);
    const BOOL check = !GetCheck(item);
    SetCheck(item, check);
    CheckDescendants(item, check);
  }
  CTreeCtrl::OnLButtonDown(flags, point);
}

void CWumMarketTree::OnClick(NMHDR*, LRESULT* result) {
  // The press already changed the check boxes: the tree's own toggle would undo it.
  *result = (m_pressFlags & TVHT_ONITEMSTATEICON) ? 1 : 0;
}

void CWumMarketTree::OnTreeKeyDown(NMHDR*, LRESULT* result) { *result = 0; }

void CWumMarketTree::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // Space is kept from the base class, whose own toggle would flip the selected item's box back.
  if (key != VK_SPACE) {
    CTreeCtrl::OnKeyDown(key, repeat, flags);
    return;
  }
  if (HTREEITEM item = GetSelectedItem()) {
    const BOOL check = !GetCheck(item);
    SetCheck(item, check);
    CheckDescendants(item, check);
  }
}
