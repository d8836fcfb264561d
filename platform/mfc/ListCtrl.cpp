/*
 * Holds the header and list view calls that need more than a plain SendMessage: packing arguments
 * into a structure, working out a count, growing a text buffer or turning a window handle into a
 * typed wrapper. The longer overloads fill a zeroed structure and pass it to the shorter ones or
 * straight to the control. WM_DRAWITEM comes in through OnChildNotify and goes on to the virtual
 * DrawItem.
 */
#include "mfc/ListCtrl.h"

#include <vector>

#include "mfc/Controls.h"

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CHeaderCtrl::GetOrderArray(LPINT piArray, int iCount) {
  // A negative count stands for the whole header, and piArray must then have room for one int per
  // item.
  if (iCount < 0) iCount = GetItemCount();
  return (BOOL)SendMessage(HDM_GETORDERARRAY, iCount, (LPARAM)piArray);
}

// TRUE reports the drawing as handled; pResult is left unset in that case.
BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  return TRUE;
}

// The control reads just the fields named in nMask, so arguments outside it can be zero or null.
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  LVITEM item{};
  item.mask = nMask;
  item.iItem = nItem;
  item.iSubItem = nSubItem;
  item.state = nState;
  item.stateMask = nStateMask;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  item.lParam = lParam;
  return SetItem(&item);
}

// The item's iSubItem stays zero, since an insertion makes a row; other columns get their text
// afterwards. The index returned can differ from nItem in a sorted list.
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  LVITEM item{};
  item.mask = nMask;
  item.iItem = nItem;
  item.state = nState;
  item.stateMask = nStateMask;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  item.lParam = lParam;
  return InsertItem(&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // Grow the buffer until the text fits, as the control cuts what does not.
  for (int cap = 256;; cap *= 2) {
    std::vector<char> buf((size_t)cap, 0);
    int n = GetItemText(nItem, nSubItem, buf.data(), cap);
    // Up to 253 characters are accepted from the first buffer of 256. A count of 254 or more may
    // mean a cut text, so it is read again with 512. Doubling ends at 1048576, where the text is
    // returned even if cut.
    if (n < cap - 2 || cap >= (1 << 20)) return CString(buf.data());
  }
}

// The row travels in wParam and the column in the structure; nLen includes the terminating null.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const {
  LVITEM item{};
  item.iSubItem = nSubItem;
  item.pszText = lpszText;
  item.cchTextMax = nLen;
  return (int)SendMessage(LVM_GETITEMTEXT, nItem, (LPARAM)&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
  LVITEM item{};
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPSTR>(lpszText);
  return (BOOL)SendMessage(LVM_SETITEMTEXT, nItem, (LPARAM)&item);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  // Zero can mean a failed call or a stored zero.
  return GetItem(&item) ? (DWORD_PTR)item.lParam : 0;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEM item{};
  item.state = nState;
  // State bits outside this mask keep their value.
  item.stateMask = nMask;
  return SetItemState(nItem, &item);
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  // A position is the row index plus one, so that row 0 does not look like null. With rows 0 and 3
  // selected, position 1 gives row 0 and becomes 4; that gives row 3 and becomes null, as the
  // search returns -1.
  int index = (int)(DWORD_PTR)pos - 1;
  pos = (POSITION)(DWORD_PTR)(1 + GetNextItem(index, LVNI_SELECTED));
  return index;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  if (lpRect == nullptr) return FALSE;
  // The message reads the wanted part of the item from left and then overwrites the rectangle with
  // the result.
  lpRect->left = (LONG)nCode;
  return (BOOL)SendMessage(LVM_GETITEMRECT, nItem, (LPARAM)lpRect);
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const {
  // On input left holds the area code and top the column; on failure ref is not changed.
  RECT r{nArea, iSubItem, 0, 0};
  BOOL ok = (BOOL)SendMessage(LVM_GETSUBITEMRECT, iItem, (LPARAM)&r);
  if (ok) ref = r;
  return ok;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO info{};
  info.pt = pt;
  int i = HitTest(&info);
  if (pFlags) *pFlags = info.flags;
  return i;
}

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMN col{};
  col.mask = LVCF_TEXT | LVCF_FMT;
  col.pszText = const_cast<LPSTR>(lpszColumnHeading);
  col.fmt = nFormat;
  // A value of -1 keeps the field out of the mask, leaving the choice to the control.
  if (nWidth != -1) {
    col.mask |= LVCF_WIDTH;
    col.cx = nWidth;
  }
  if (nSubItem != -1) {
    col.mask |= LVCF_SUBITEM;
    col.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &col);
}

BOOL CListCtrl::GetColumnOrderArray(LPINT piArray, int iCount) {
  // Without a header control the count becomes zero.
  if (iCount < 0) iCount = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
  return (BOOL)SendMessage(LVM_GETCOLUMNORDERARRAY, iCount, (LPARAM)piArray);
}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  return TRUE;
}

// The cast depends on getting back an object of the runtime class passed in; the lambda makes one
// when a new wrapper is needed.
CEdit* AfxEditFromHandle(HWND hWnd) {
  return (CEdit*)AfxTypedWndFromHandle(hWnd, RUNTIME_CLASS(CEdit), []() -> CWnd* { return new CEdit; });
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  return (CHeaderCtrl*)AfxTypedWndFromHandle((HWND)SendMessage(LVM_GETHEADER), RUNTIME_CLASS(CHeaderCtrl),
                                             []() -> CWnd* { return new CHeaderCtrl; });
}

CEdit* CListCtrl::EditLabel(int nItem) { return AfxEditFromHandle((HWND)SendMessage(LVM_EDITLABEL, nItem)); }
CEdit* CListCtrl::GetEditControl() const { return AfxEditFromHandle((HWND)SendMessage(LVM_GETEDITCONTROL)); }
