#pragma once
// Owner-drawn popup menus in the flat XP look: a light icon band, a highlighted selection frame,
// icons borrowed from the main tool bar, check boxes and right-aligned shortcuts. A window turns
// the look on in its creation handler and hands WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM and
// WM_MENUCHAR to the static operations below.
#include "mfc/Afx.h"

// An image of the main tool bar's image list shown beside a menu item.
struct XPMenuImage {
  HIMAGELIST imageList = nullptr;
  int index = -1;
};

// One item of one menu, read when it is measured, drawn or searched.
class XPMenuItem {
public:
  XPMenuItem(HMENU menu, UINT item, bool byPosition);
  bool IsSeparator() const { return (m_info.fType & MFT_SEPARATOR) != 0; }
  bool IsRadioCheck() const { return (m_info.fType & MFT_RADIOCHECK) != 0; }
  bool IsChecked() const { return (m_info.fState & MFS_CHECKED) != 0; }
  bool IsDisabled() const { return (m_info.fState & MFS_DISABLED) == MFS_DISABLED; }
  bool IsDefault() const { return (m_info.fState & MFS_DEFAULT) != 0; }
  // Text before the first tab (all of it without a tab) and after it.
  CString Label() const;
  CString Shortcut() const;
  const MENUITEMINFO& Info() const { return m_info; }
  const CString& Text() const { return m_text; }
  HIMAGELIST ImageList() const { return m_imageList; }
  int ImageIndex() const { return m_imageIndex; }
private:
  MENUITEMINFO m_info;
  CString m_text;
  HIMAGELIST m_imageList = nullptr;
  int m_imageIndex = 0;
};

class CXPMenuLook {
public:
  static void SetXPLook(HWND window, bool on);
  static void SetXPLook(CWnd* window, bool on) { SetXPLook(AfxHwndOf(window), on); }
  static bool IsXPLook(HWND window);
  static bool IsXPLook(CWnd* window) { return IsXPLook(AfxHwndOf(window)); }
  // Makes the menu's items owner-drawn, records their texts and icons and their sizes.
  static void UpdateMenuItems(HWND window, HMENU menu, bool enabled, bool menuBarMode);
  static void UpdateMenuItems(CWnd* window, HMENU menu, bool enabled, bool menuBarMode) {
    UpdateMenuItems(AfxHwndOf(window), menu, enabled, menuBarMode);
  }
  static void MeasureItem(MEASUREITEMSTRUCT* mis);
  // False when the item is none of a menu's: the caller then draws as usual.
  static bool DrawItem(DRAWITEMSTRUCT* dis, HWND owner);
  static bool IsOwnerDrawMenu(HMENU menu);
  static LRESULT OnMenuChar(HMENU menu, UINT character, UINT flags);
  // Popup-frame subclassing is not offered: popups keep the layer's frame and shadow. The pair is
  // kept so the application's exit can call it.
  static void Install();
  static void Uninstall();
  static void ApplyToWindowMenu(CWnd* window);

  // The menu-bar item whose popup is open (screen coordinates) and the count of drawn items.
  static CRect& OpenItemRect();
  static BYTE DrawCounter();
  // Side tables, for tests and the tool bar: the text recorded for a command or a submenu.
  static bool LookupText(UINT command, HMENU subMenu, CString& text);
};

// The main window's tool bar whose images the menus borrow (set by the main window).
class CToolBarEx;
extern CToolBarEx* g_pMainToolBar;
