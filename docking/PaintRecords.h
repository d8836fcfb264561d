/*
 * Carries the inputs of one painting operation as a plain value record, so that a painter gets
 * what it needs in a single argument. A caller either uses the long constructor or starts from the
 * defaults and sets fields, and it can still change single fields before passing the record on.
 * Texts, icons and fonts are held as bare pointers and handles that no record frees, so what they
 * refer to has to outlive the paint call.
 */
#pragma once
// The records handed to the paint manager's painting operations. Each starts with the object being
// painted and a user value; flags are single bits, lowest first, packed into bytes.
#include "mfc/Afx.h"

class CUiCommandIcon;

struct PushButtonDrawInfo {
  CObject* m_pHelperSrc = nullptr;
  LPARAM m_lParam = 0;
  CRect m_rcItem;
  LPCSTR m_sText = "";
  CUiCommandIcon* m_pIcon = nullptr;
  UINT m_nContentAlignment = 4;  // 1 icon left of the text, 2 right of it, 4 centred vertically
  HFONT m_hFont = nullptr;
  UINT m_nSysCmd = 0;
  // first flag byte
  bool m_bHorz : 1 = false;
  // Default initialisers on bit-fields need C++20. A bit-field has no address, so no pointer or
  // non-const reference can be bound to one of these flags.
  bool m_bFlat : 1 = false;
  bool m_bHover : 1 = false;
  bool m_bPushed : 1 = false;
  // CUiBarButton::Paint passes the button's indeterminate state here, so the bit is in use despite
  // its name.
  bool m_bSpare : 1 = false;
  bool m_bEnabled : 1 = false;
  bool m_bDrawBorder : 1 = false;  // frame a flat button while it is hovered or pushed
  bool m_bFocus : 1 = false;
  // second flag byte
  bool m_bDefault : 1 = false;
  bool m_bDropDown : 1 = false;
  bool m_bTransparent : 1 = false;
  // The constructor has no parameter for this flag or for m_bPushedDropDown. CUiBarButton::Paint
  // sets both on the finished record when it draws a split button.
  bool m_bSeparatedDropDown : 1 = false;
  bool m_bPushedDropDown : 1 = false;

  PushButtonDrawInfo() = default;
  PushButtonDrawInfo(CObject* pHelperSrc, bool bHorz, const RECT& rcItem, LPCSTR sText, CUiCommandIcon* pIcon,
                     bool bFlat, bool bHover, bool bPushed, bool bSpare, bool bEnabled, bool bDrawBorder,
                     bool bFocus, bool bDefault, UINT nContentAlignment, HFONT hFont, bool bDropDown,
                     UINT nSysCmd, bool bTransparent);
};

// The constructor has parameters for the flags up to m_bRarelyUsedNext and for the command id. The
// later flags and the in-place edit fields have none, so a caller that needs them sets them
// afterwards.
struct MenuItemDrawInfo {
  CObject* m_pHelperSrc = nullptr;
  LPARAM m_lParam = 0;
  CRect m_rcItem;
  int m_nIconAreaWidth = 0;
  LPCSTR m_sText = "";
  LPCSTR m_sAccelText = "";
  CUiCommandIcon* m_pIcon = nullptr;
  // All bits are set rather than none, so an item that was given no id differs from one given id
  // 0.
  UINT m_nCmdID = (UINT)-1;
  // first flag byte
  bool m_bPopup : 1 = false;
  bool m_bSelected : 1 = false;
  bool m_bChecked : 1 = false;
  bool m_bRadio : 1 = false;
  bool m_bSpare : 1 = false;
  bool m_bEnabled : 1 = false;
  bool m_bRarelyUsed : 1 = false;
  bool m_bRarelyUsedPrev : 1 = false;
  // second flag byte
  bool m_bRarelyUsedNext : 1 = false;
  bool m_bNoIconColumn : 1 = false;
  bool m_bArrowGlyph : 1 = false;
  bool m_bArrowGlyphWithBar : 1 = false;
  bool m_bExtraCheckBox : 1 = false;
  bool m_bExtraCheckBoxTicked : 1 = false;
  CRect m_rcInPlaceEdit;
  LPCSTR m_sInPlaceEditText = "";
  bool m_bInPlaceListOpen : 1 = false;

  MenuItemDrawInfo() = default;
  MenuItemDrawInfo(CObject* pHelperSrc, const RECT& rcItem, int nIconAreaWidth, LPCSTR sText, LPCSTR sAccelText,
                   CUiCommandIcon* pIcon, bool bPopup, bool bSelected, bool bChecked, bool bRadio, bool bSpare,
                   bool bEnabled, bool bRarelyUsed, bool bRarelyUsedPrev, bool bRarelyUsedNext, UINT nCmdID);
};

struct CaptionButtonDrawInfo {
  CObject* m_pHelperSrc = nullptr;
  LPARAM m_lParam = 0;
  CRect m_rcItem;
  int m_nGlyph = 0;
  bool m_bHover : 1 = false;
  bool m_bPushed : 1 = false;
  bool m_bEnabled : 1 = false;
  bool m_bOnFilledCaption : 1 = false;
  bool m_bCaptionActive : 1 = false;
  bool m_bFloatingFrame : 1 = false;

  CaptionButtonDrawInfo() = default;
  CaptionButtonDrawInfo(CObject* pHelperSrc, const RECT& rcItem, int nGlyph, bool bHover, bool bPushed,
                        bool bEnabled, bool bOnFilledCaption, bool bCaptionActive, bool bFloatingFrame);
};

struct GripperDrawInfo {
  CObject* m_pHelperSrc = nullptr;
  LPARAM m_lParam = 0;
  CRect m_rcBar;
  CRect m_rcGripper;
  bool m_bActive : 1 = false;
  bool m_bFloating : 1 = false;
  bool m_bHorz : 1 = false;  // the gripper stands at the bar's left (bar docked at the top or bottom)
  bool m_bSideBar : 1 = false;  // a caption with text instead of grip lines
  // This pointer ends the first run of bit-fields, so the flags after it start in storage of their
  // own.
  LPCSTR m_sText = "";
  // second flag byte, for the gradient style: bit 0 caption, bit 1 background already painted
  bool m_bCaptionOfStyle : 1 = false;
  bool m_bSkipBackground : 1 = false;

  GripperDrawInfo() = default;
  GripperDrawInfo(CObject* pHelperSrc, const RECT& rcBar, const RECT& rcGripper, bool bActive, bool bFloating,
                  bool bHorz, bool bSideBar, LPCSTR sText);
};

struct DockingFrameDrawInfo {
  CObject* m_pHelperSrc = nullptr;
  LPARAM m_lParam = 0;
  CRect m_rcWindow;
  CRect m_rcClient;
  bool m_bFloating : 1 = false;
  bool m_bSideBar : 1 = false;
  bool m_bSpare : 1 = false;

  DockingFrameDrawInfo() = default;
  DockingFrameDrawInfo(CObject* pHelperSrc, const RECT& rcWindow, const RECT& rcClient, bool bFloating,
                       bool bSideBar, bool bSpare = false);
};

struct ControlFrameDrawInfo {
  CObject* m_pHelperSrc = nullptr;
  LPARAM m_lParam = 0;
  CRect m_rcItem;
  bool m_bSpare : 1 = false;
  bool m_bHover : 1 = false;
  bool m_bEnabled : 1 = false;
  bool m_bFocus : 1 = false;

  ControlFrameDrawInfo() = default;
  ControlFrameDrawInfo(CObject* pHelperSrc, const RECT& rcItem, bool bHover, bool bEnabled, bool bFocus);
};

struct ComboFrameDrawInfo {
  CObject* m_pHelperSrc = nullptr;
  LPARAM m_lParam = 0;
  CRect m_rcItem;
  bool m_bHover : 1 = false;
  bool m_bPushed : 1 = false;
  bool m_bEnabled : 1 = false;
  // An unset colour is 0xFFFFFFFF. RGB() leaves the high byte zero, so no colour made with it,
  // white (0x00FFFFFF) included, can be mistaken for unset.
  COLORREF m_clrForceNAContent = (COLORREF)-1;
  COLORREF m_clrForceNABorder = (COLORREF)-1;
  COLORREF m_clrForceButton = (COLORREF)-1;
  bool m_bNoTopOuterBorder : 1 = false;

  ComboFrameDrawInfo() = default;
  ComboFrameDrawInfo(CObject* pHelperSrc, const RECT& rcItem, bool bHover, bool bPushed, bool bEnabled);
  // True only while all three override colours are unset. One colour set is enough to make it
  // false, and the other two may then still hold the unset value, so each needs its own test
  // before use.
  bool HasDefaultColors() const {
    return m_clrForceNAContent == (COLORREF)-1 && m_clrForceNABorder == (COLORREF)-1 &&
           m_clrForceButton == (COLORREF)-1;
  }
};

struct BarBordersDrawInfo {
  CObject* m_pHelperSrc = nullptr;
  LPARAM m_lParam = 0;
  int m_nKind = 0;  // 2: a status pane's frame; other values: the borders of a bar
  DWORD m_dwStyle = 0;
  CRect m_rcItem;

  BarBordersDrawInfo() = default;
  BarBordersDrawInfo(CObject* pHelperSrc, int nKind, DWORD dwStyle, const RECT& rcItem);
};

struct ControlFieldDrawInfo {
  CObject* m_pHelperSrc = nullptr;
  LPARAM m_lParam = 0;
  // The constructor's default argument repeats this value. Change both together, or the two ways
  // of making a record will give different text flags.
  UINT m_nDrawTextFlags = 0x820;
  LPCSTR m_sText = "";
  CRect m_rcItem;
  CRect m_rcText;
  bool m_bComboBox : 1 = false;
  bool m_bHover : 1 = false;
  bool m_bPushed : 1 = false;
  bool m_bEnabled : 1 = false;

  ControlFieldDrawInfo() = default;
  ControlFieldDrawInfo(CObject* pHelperSrc, const RECT& rcItem, const RECT& rcText, LPCSTR sText, bool bComboBox,
                       bool bHover, bool bPushed, bool bEnabled, UINT nDrawTextFlags = 0x820);
};
