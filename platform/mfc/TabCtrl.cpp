/*
 * Holds the tab control calls that need more than a plain message: those that fill a TCITEM,
 * unpack a packed size or turn image lists into handles and back. Parent notifications enter
 * through OnChildNotify, which picks out the drawing request.
 */
#include "mfc/TabCtrl.h"

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, int nImage, LPARAM lParam) {
  return InsertItem(nMask, nItem, lpszItem, nImage, lParam, 0, 0);
}

LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, int nImage, LPARAM lParam, DWORD dwState,
                          DWORD dwStateMask) {
  // Zeroed first, so members without a parameter here hold no stray values; nMask tells the
  // control which ones to read.
  TCITEM item{};
  item.mask = nMask;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  item.lParam = lParam;
  item.dwState = dwState;
  item.dwStateMask = dwStateMask;
  return InsertItem(nItem, &item);
}

CSize CTabCtrl::SetItemSize(CSize size) {
  DWORD old = (DWORD)SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
  // The previous size comes back packed, width in the low word and height in the high word.
  return CSize((short)LOWORD(old), (short)HIWORD(old));
}

CImageList* CTabCtrl::SetImageList(CImageList* pImageList) {
  HIMAGELIST h = pImageList != nullptr ? pImageList->m_hImageList : nullptr;
  return CImageList::FromHandle((HIMAGELIST)SendMessage(TCM_SETIMAGELIST, 0, (LPARAM)h));
}

DWORD CTabCtrl::GetItemState(int nItem, DWORD dwMask) const {
  TCITEM item{};
  item.mask = TCIF_STATE;
  item.dwStateMask = dwMask;
  // Zero means either a failed query or that none of the bits in dwMask is set.
  return GetItem(nItem, &item) ? item.dwState : 0;
}

BOOL CTabCtrl::SetItemState(int nItem, DWORD dwMask, DWORD dwState) {
  TCITEM item{};
  item.mask = TCIF_STATE;
  item.dwState = dwState;
  item.dwStateMask = dwMask;
  return SetItem(nItem, &item);
}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  return TRUE;
}
