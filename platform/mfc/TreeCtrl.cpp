/*
 * Builds the stack structures that the longer tree view requests need and hands them to the
 * one-line message senders in the class. For item reads and writes, the mask says which members of
 * a zeroed TVITEM count, so the control ignores the rest. The control itself holds the item data;
 * nothing is cached here.
 */
#include "mfc/TreeCtrl.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  TVITEM item{};
  item.hItem = hItem;
  item.mask = nMask;
  // TVITEM has a non-const text pointer because it also serves reads; setting only reads through
  // it, hence the cast.
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  item.iSelectedImage = nSelectedImage;
  item.state = nState;
  item.stateMask = nStateMask;
  item.lParam = lParam;
  return SetItem(&item);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  char buf[1024] = {0};
  TVITEM item{};
  item.hItem = hItem;
  item.mask = TVIF_TEXT;
  item.pszText = buf;
  // The size includes the terminator, so at most 1023 characters come back and longer text is cut.
  item.cchTextMax = (int)sizeof buf;
  GetItem(&item);
  // The text is taken from item.pszText, not buf, since the control may point it at other storage.
  return CString(item.pszText ? item.pszText : "");
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
  TVITEM item{};
  item.hItem = hItem;
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  BOOL ok = GetItem(&item);
  // On failure the caller's variables keep their old values, so check the result before using
  // them.
  if (ok) {
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
  }
  return ok;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEM item{};
  item.hItem = hItem;
  item.mask = TVIF_PARAM;
  // Zero means either a failed read or a stored value of zero; the caller cannot tell them apart.
  return GetItem(&item) ? (DWORD_PTR)item.lParam : 0;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  TVITEM item{};
  item.hItem = hItem;
  item.mask = TVIF_CHILDREN;
  return GetItem(&item) && item.cChildren != 0;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
  // The rectangle carries input as well as output: TVM_GETITEMRECT expects the item handle in its
  // first bytes and then overwrites them with the coordinates.
  if (lpRect == nullptr) return FALSE;
  *(HTREEITEM*)lpRect = hItem;
  return (BOOL)SendMessage(TVM_GETITEMRECT, bTextOnly, (LPARAM)lpRect);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCT is{};
  is.hParent = hParent;
  is.hInsertAfter = hInsertAfter;
  is.item.mask = nMask;
  is.item.pszText = const_cast<LPSTR>(lpszItem);
  is.item.iImage = nImage;
  is.item.iSelectedImage = nSelectedImage;
  is.item.state = nState;
  is.item.stateMask = nStateMask;
  is.item.lParam = lParam;
  return InsertItem(&is);
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  TVHITTESTINFO info{};
  info.pt = pt;
  HTREEITEM h = HitTest(&info);
  // The flags say which part of the item, or which side of the window, was hit, so they are useful
  // even when the returned handle is null.
  if (pFlags) *pFlags = info.flags;
  return h;
}
