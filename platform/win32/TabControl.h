/*
 * Declares the message interface through which a program drives the tab control. Requests go to
 * the control as TCM_ messages, most simply through the TabCtrl_ macros, with TCITEMA or
 * TCHITTESTINFO passed by address. News comes back to the parent as WM_NOTIFY with a TCN_ code.
 * The numbers and layouts are those of the Windows common controls, so code written for them
 * compiles unchanged.
 */
#pragma once
// The tab control ("SysTabControl32"): a strip of labelled tabs, one of them selected, above a
// display area that its parent fills (a property sheet puts its pages there).
#include "win32/WinDef.h"
#include "win32/WinUser.h"
#include "win32/ImageList.h"

#define WC_TABCONTROL "SysTabControl32"

#define TCS_SCROLLOPPOSITE 0x0001
#define TCS_BOTTOM 0x0002
// Shares its bit with TCS_BOTTOM: it means the right side only together with TCS_VERTICAL.
#define TCS_RIGHT 0x0002
#define TCS_MULTISELECT 0x0004
#define TCS_FLATBUTTONS 0x0008
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
// The styles with value 0 name defaults and cannot be tested with &; check that the opposite bit,
// here TCS_BUTTONS, is clear.
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_RIGHTJUSTIFY 0x0000
#define TCS_FIXEDWIDTH 0x0400
#define TCS_RAGGEDRIGHT 0x0800
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000

#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_SETITEMEXTRA (TCM_FIRST + 14)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_REMOVEIMAGE (TCM_FIRST + 42)
#define TCM_SETPADDING (TCM_FIRST + 43)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETTOOLTIPS (TCM_FIRST + 45)
#define TCM_SETTOOLTIPS (TCM_FIRST + 46)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_SETMINTABWIDTH (TCM_FIRST + 49)
#define TCM_DESELECTALL (TCM_FIRST + 50)
#define TCM_HIGHLIGHTITEM (TCM_FIRST + 51)
#define TCM_SETEXTENDEDSTYLE (TCM_FIRST + 52)
#define TCM_GETEXTENDEDSTYLE (TCM_FIRST + 53)
#define TCM_GETITEM TCM_GETITEMA
#define TCM_SETITEM TCM_SETITEMA
#define TCM_INSERTITEM TCM_INSERTITEMA

#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010
#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002

#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

// Notification codes count down from here in unsigned arithmetic and wrap: TCN_SELCHANGE is
// 4294966745, which is -551 as a signed number.
#define TCN_FIRST (0U - 550U)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

#define ODT_TAB 101

// The TCIF_ bits in mask say which fields take part in a call. When text is read, pszText is the
// caller's buffer and cchTextMax its size.
struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
typedef TCITEMA TCITEM;
typedef TCITEMA* LPTCITEM;
typedef TCITEMA TC_ITEM;

struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};
typedef TCHITTESTINFO* LPTCHITTESTINFO;

#pragma pack(push, 1)
// Packed to one byte, so flags follows wVKey directly, two bytes after the header, without
// padding.
struct NMTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)

#define TabCtrl_GetItemCount(h) (int)SendMessage((h), TCM_GETITEMCOUNT, 0, 0)
#define TabCtrl_InsertItem(h, i, item) (int)SendMessage((h), TCM_INSERTITEM, (WPARAM)(int)(i), (LPARAM)(item))
#define TabCtrl_GetCurSel(h) (int)SendMessage((h), TCM_GETCURSEL, 0, 0)
#define TabCtrl_SetCurSel(h, i) (int)SendMessage((h), TCM_SETCURSEL, (WPARAM)(i), 0)
#define TabCtrl_GetItemRect(h, i, prc) (BOOL)SendMessage((h), TCM_GETITEMRECT, (WPARAM)(int)(i), (LPARAM)(prc))
// Changes the rectangle in place: TRUE turns a display area into the window rectangle it needs,
// FALSE a window rectangle into its display area.
#define TabCtrl_AdjustRect(h, bLarger, prc) (void)SendMessage((h), TCM_ADJUSTRECT, (WPARAM)(BOOL)(bLarger), (LPARAM)(prc))
#define TabCtrl_HitTest(h, pinfo) (int)SendMessage((h), TCM_HITTEST, 0, (LPARAM)(pinfo))
