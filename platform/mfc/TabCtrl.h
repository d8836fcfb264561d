/*
 * Gives a tab control window a typed interface in which nearly every method sends one message and
 * casts its result. The shorter InsertItem forms feed the longer ones, which end in the TCITEM
 * form that sends the message. Tab positions count from zero, and the control itself holds the
 * tabs, so the class keeps no copy that could fall out of step.
 */
#pragma once
// CTabCtrl: the tab control's messages as calls; owner-drawn tabs reach DrawItem.
#include "mfc/Wnd.h"
#include "mfc/ImageList.h"

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_TABCONTROL, nullptr, dwStyle, rect, pParentWnd, nID);
  }

  int GetItemCount() const { return (int)SendMessage(TCM_GETITEMCOUNT); }
  // The caller sets the mask before the call to choose what is fetched; for text it also supplies
  // pszText and cchTextMax.
  BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const { return (BOOL)SendMessage(TCM_GETITEM, nItem, (LPARAM)pTabCtrlItem); }
  BOOL SetItem(int nItem, TCITEM* pTabCtrlItem) { return (BOOL)SendMessage(TCM_SETITEM, nItem, (LPARAM)pTabCtrlItem); }
  // Returns the new tab's index, or -1 on failure.
  LONG InsertItem(int nItem, TCITEM* pTabCtrlItem) { return (LONG)SendMessage(TCM_INSERTITEM, nItem, (LPARAM)pTabCtrlItem); }
  LONG InsertItem(int nItem, LPCSTR lpszItem) { return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0); }
  // TCIF_IMAGE has to be in the mask, or the control ignores nImage.
  LONG InsertItem(int nItem, LPCSTR lpszItem, int nImage) { return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0); }
  LONG InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, int nImage, LPARAM lParam);
  LONG InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, int nImage, LPARAM lParam, DWORD dwState, DWORD dwStateMask);
  BOOL DeleteItem(int nItem) { return (BOOL)SendMessage(TCM_DELETEITEM, nItem); }
  BOOL DeleteAllItems() { return (BOOL)SendMessage(TCM_DELETEALLITEMS); }
  BOOL GetItemRect(int nItem, LPRECT lpRect) const { return (BOOL)SendMessage(TCM_GETITEMRECT, nItem, (LPARAM)lpRect); }
  int GetCurSel() const { return (int)SendMessage(TCM_GETCURSEL); }
  // Returns the previously selected index, or -1 if there was none. The parent gets no
  // selection-change notification, so the caller must switch pages itself.
  int SetCurSel(int nItem) { return (int)SendMessage(TCM_SETCURSEL, nItem); }
  int GetCurFocus() const { return (int)SendMessage(TCM_GETCURFOCUS); }
  void SetCurFocus(int nItem) { SendMessage(TCM_SETCURFOCUS, nItem); }
  int HitTest(TCHITTESTINFO* pHitTestInfo) const { return (int)SendMessage(TCM_HITTEST, 0, (LPARAM)pHitTestInfo); }
  // Converts the rectangle in place: TRUE turns a display area into the window size it needs,
  // FALSE turns a window rectangle into the area left for the page.
  void AdjustRect(BOOL bLarger, LPRECT lpRect) { SendMessage(TCM_ADJUSTRECT, bLarger, (LPARAM)lpRect); }
  CSize SetItemSize(CSize size);
  void SetPadding(CSize size) { SendMessage(TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy)); }
  int SetMinTabWidth(int cx) { return (int)SendMessage(TCM_SETMINTABWIDTH, 0, cx); }
  int GetRowCount() const { return (int)SendMessage(TCM_GETROWCOUNT); }
  CImageList* GetImageList() const { return CImageList::FromHandle((HIMAGELIST)SendMessage(TCM_GETIMAGELIST)); }
  CImageList* SetImageList(CImageList* pImageList);
  void RemoveImage(int nImage) { SendMessage(TCM_REMOVEIMAGE, nImage); }
  void DeselectAll(BOOL fExcludeFocus) { SendMessage(TCM_DESELECTALL, fExcludeFocus); }
  BOOL HighlightItem(int idItem, BOOL fHighlight = TRUE) {
    // The flag travels in the low word of lParam, the tab index in wParam.
    return (BOOL)SendMessage(TCM_HIGHLIGHTITEM, idItem, MAKELPARAM(fHighlight, 0));
  }
  DWORD GetItemState(int nItem, DWORD dwMask) const;
  BOOL SetItemState(int nItem, DWORD dwMask, DWORD dwState);
  BOOL SetItemExtra(int nBytes) { return (BOOL)SendMessage(TCM_SETITEMEXTRA, nBytes); }
  DWORD GetExtendedStyle() const { return (DWORD)SendMessage(TCM_GETEXTENDEDSTYLE); }
  DWORD SetExtendedStyle(DWORD dwNewStyle, DWORD dwExMask = 0) {
    // The mask goes in wParam and the styles in lParam, the reverse of the parameter order. With
    // the default mask of 0 the whole style set is replaced; otherwise only the masked bits
    // change.
    return (DWORD)SendMessage(TCM_SETEXTENDEDSTYLE, dwExMask, dwNewStyle);
  }
  HWND GetToolTips() const { return (HWND)SendMessage(TCM_GETTOOLTIPS); }
  void SetToolTips(HWND hWndTip) { SendMessage(TCM_SETTOOLTIPS, (WPARAM)hWndTip); }

  // Draws nothing by default; a class with owner-drawn tabs overrides it and is called from
  // OnChildNotify.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
