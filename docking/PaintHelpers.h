#pragma once
// Small helpers shared by the styles' painters.
#include "docking/PaintManager.h"
#include "docking/PaintRecords.h"
#include "docking/UiCommandIcon.h"
#include "mfc/Afx.h"

namespace paint {

// Saves the text attributes a painter changes and puts them back when it returns.
struct TextState {
  CDC& dc;
  int mode;
  COLORREF bk, text;
  explicit TextState(CDC& d) : dc(d), mode(d.GetBkMode()), bk(d.GetBkColor()), text(d.GetTextColor()) {}
  ~TextState() {
    dc.SetBkMode(mode);
    dc.SetBkColor(bk);
    dc.SetTextColor(text);
  }
};

// A one-pixel frame of one colour.
inline void Frame(CDC& dc, const CRect& rc, COLORREF c) { dc.Draw3dRect(&rc, c, c); }

// The text without its mnemonic marks ("&&" stays one ampersand).
inline CString WithoutMnemonic(LPCSTR s) {
  CString out;
  for (const char* p = s; *p; ++p) {
    if (*p == '&') {
      if (p[1] == '&') out += '&', ++p;
      continue;
    }
    out += *p;
  }
  return out;
}

// ---- parts of a push button, the same in every style ----

// The face and the drop-down part of a button; the drop-down part overlaps the face by that much.
inline void SplitDropDown(const PushButtonDrawInfo& info, CRect& main, CRect& drop, int overlap) {
  main = info.m_rcItem;
  drop.SetRectEmpty();
  if (!info.m_bDropDown) return;
  drop = main;
  if (info.m_bHorz) {
    main.right -= CUiPaintManager::GetNamedGlyph(NamedGlyph::ChevronArrow).m_nWidth + 6;
    drop.left = main.right - overlap;
  } else {
    main.bottom -= CUiPaintManager::GetNamedGlyph(NamedGlyph::DropDownArrowVert).m_nHeight + 6;
    drop.top = main.bottom - overlap;
  }
}

// The button's icon, or its system glyph, on its face; rcText receives where the text goes.
inline void DrawButtonContent(CUiPaintManager& pm, CDC& dc, const PushButtonDrawInfo& info, const CRect& main,
                              CRect& rcText, bool bPressed, bool bHover) {
  rcText = main;
  if (info.m_pIcon && !info.m_pIcon->IsEmpty())
    pm.DrawButtonIcon(dc, info.m_bHorz, info.m_sText, info.m_pIcon, main, rcText, bPressed, info.m_bEnabled, bHover,
                      info.m_nContentAlignment);
  else
    pm.DrawSystemGlyph(dc, info.m_nSysCmd, main, false, bPressed, info.m_bEnabled);
}

inline void DrawButtonFocus(CDC& dc, const PushButtonDrawInfo& info, const CRect& rcText) {
  if (!info.m_bFocus) return;
  CRect f(rcText);
  f.DeflateRect(3, 3);
  dc.DrawFocusRect(&f);
}

// The face of a toolbar's chevron: a flat button with a border.
inline void DrawChevronFace(CUiPaintManager& pm, CDC& dc, const CRect& rc, bool bEnabled, bool bPushed, bool bHover,
                            bool bTransparent) {
  PushButtonDrawInfo pb(nullptr, true, rc, "", nullptr, true, bHover, bPushed, false, bEnabled, true, false, false,
                        5, nullptr, false, 0, bTransparent);
  pm.DrawPushButton(dc, pb);
}

// ---- parts of a menu item, the same in every style ----

// The double chevron of a menu's expand row.
inline void DrawExpandGlyph(CUiPaintManager& pm, CDC& dc, const CRect& rc) {
  COLORREF colors[2] = {0, pm.GetColor(kClrText)};
  pm.DrawGlyphCentered(dc, rc, CUiPaintManager::GetNamedGlyph(NamedGlyph::DoubleChevron), colors);
}

// The sub-menu arrow at the row's right end.
inline void DrawSubmenuArrow(CUiPaintManager& pm, CDC& dc, const CRect& row, const MenuItemDrawInfo& info,
                             COLORREF clr) {
  if (!info.m_bPopup) return;
  CRect r(row);
  r.DeflateRect(3, 3);
  r.left = r.right - 16;
  if (info.m_bArrowGlyph) {
    COLORREF colors[2] = {0, clr};
    pm.DrawGlyphCentered(dc, r,
                         CUiPaintManager::GetNamedGlyph(info.m_bArrowGlyphWithBar ? NamedGlyph::SubmenuArrowWithBar
                                                                 : NamedGlyph::SubmenuArrow),
                         colors);
  } else {
    CFont* of = dc.SelectObject(pm.GetMenuArrowFont(row.Height()));
    dc.DrawText("8", 1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    dc.SelectObject(of);
  }
}

// The cell of the item's icon (or check mark) in the icon column; with an extra check box the cell
// moves to the column's right half.
inline CRect MenuIconCell(const MenuItemDrawInfo& info, const CRect& row) {
  const bool hasIcon = info.m_pIcon && !info.m_pIcon->IsEmpty();
  CSize cell = hasIcon ? info.m_pIcon->GetSize() : CSize(16, 16);
  if (hasIcon && cell.cx <= 18 && cell.cy < cell.cx) cell.cy = cell.cx;
  CRect rc(CPoint(row.left + (info.m_nIconAreaWidth - cell.cx) / 2, row.top + (row.Height() - cell.cy) / 2), cell);
  if (info.m_bExtraCheckBox) {
    const int half = info.m_nIconAreaWidth / 2;
    rc.MoveToX(row.left + (half - cell.cx) / 2 + half - 2);
  }
  return rc;
}

// The check mark or radio dot of an item without icon, centred in its cell.
inline void DrawMenuCheckGlyph(CDC& dc, const CRect& rcCell, bool bChecked, COLORREF clr) {
  const CPoint c = rcCell.CenterPoint();
  if (bChecked) CUiPaintManager::DrawCheckMark(dc, c.x - 3, c.y - 3, clr);
  else CUiPaintManager::DrawRadioDot(dc, c.x - 3, c.y - 3, clr);
}

// The in-place edit field's inside: its fill and its text, nTextTop pixels below its top.
inline void FillInPlaceEdit(CUiPaintManager& pm, CDC& dc, const CRect& e, const MenuItemDrawInfo& info,
                            int nTextTop) {
  dc.FillSolidRect(&e, pm.GetColor(info.m_bEnabled ? COLOR_WINDOW : COLOR_BTNFACE));
  if (!*info.m_sInPlaceEditText) return;
  CRect t(e.left + 5, e.top + nTextTop, e.right - 1, e.bottom - 2);
  CFont* of = dc.SelectObject(&pm.m_FontNormal);
  dc.SetTextColor(pm.GetColor(COLOR_BTNTEXT));
  dc.DrawText(info.m_sInPlaceEditText, -1, &t, DT_NOPREFIX | DT_SINGLELINE);
  dc.SelectObject(of);
}

}  // namespace paint
