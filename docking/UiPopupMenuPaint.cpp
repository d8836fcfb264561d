// A popup menu paints itself entirely through the installed paint manager: background, border,
// rows, separators, the expand row, the scroll buttons, the joined area and the shadows.
#include <algorithm>

#include "docking/PaintManager.h"
#include "docking/UiBufferedDC.h"
#include "docking/UiPopupMenuCommands.h"
#include "docking/UiPopupMenuWnd.h"

// Gathers the shown items as rows in menu order, then makes a second pass that marks which rows
// lie next to rarely used ones. With a DC, rows outside its clip are left out; with null, just
// hidden items and empty rectangles are. Each row keeps its item index, because list positions and
// m_items positions differ as soon as one item is skipped.
void CUiPopupMenuWnd::CollectRows(CDC* pDC, CArray<PopupMenuRow, const PopupMenuRow&>& rows) {
  rows.RemoveAll();
  const bool noTracking = IsNoTracking();
  for (int i = 0; i < GetItemCount(); ++i) {
    const PopupMenuItem& it = *m_items[i];
    if (!it.IsShown()) continue;
    const CRect rc = GetItemRect(i);
    if (rc.IsRectEmpty() || (pDC != nullptr && !pDC->RectVisible(&rc))) continue;
    PopupMenuRow row;
    row.m_nIndex = i;
    row.m_nCmdID = it.IsCommand() ? it.m_nCmdID : -1;
    row.m_rc = rc;
    if (it.IsSeparator()) {
      row.m_bFlags |= PopupMenuRow::Separator;
    } else if (it.IsSubMenu()) {
      row.m_bFlags |= PopupMenuRow::SubMenu;
      // A submenu counts as rarely used when everything under it is hidden. Own-text items, items
      // marked as always shown and untracked menus are exempt.
      if (!noTracking && !it.IsOwnText() && !(it.m_bDisplay & PopupMenuItem::DispAlwaysShown) &&
          it.m_pSubMenu != nullptr && it.m_pSubMenu->IsEverythingHidden())
        row.m_bFlags |= PopupMenuRow::RarelyUsed;
    } else if (it.m_pfnToggle == nullptr && !noTracking) {
      // Items with a toggle function never reach this test, and an item without a command item
      // stays unmarked.
      if (CUiCommandItem* pCmd = it.GetCommandItem(); pCmd != nullptr && menucmd::IsRarelyUsed(pCmd))
        row.m_bFlags |= PopupMenuRow::RarelyUsed;
    }
    rows.Add(row);
  }
  const INT_PTR n = rows.GetSize();
  for (INT_PTR k = 0; k < n; ++k) {
    // Neighbours are taken from the collected list, not from m_items, so a hidden item between two
    // rows does not keep them apart.
    if (k > 0 && (rows[k - 1].m_bFlags & PopupMenuRow::RarelyUsed)) rows[k].m_bFlags |= PopupMenuRow::PrevRarelyUsed;
    if (k + 1 < n && (rows[k + 1].m_bFlags & PopupMenuRow::RarelyUsed)) rows[k].m_bFlags |= PopupMenuRow::NextRarelyUsed;
    const BYTE both = PopupMenuRow::PrevRarelyUsed | PopupMenuRow::NextRarelyUsed;
    // A separator between two rarely used rows joins their block. For the rows rare, separator,
    // rare, the separator becomes RarelyUsed, the first row gains NextRarelyUsed and the last
    // gains PrevRarelyUsed. With one ordinary neighbour the separator stays plain.
    if ((rows[k].m_bFlags & PopupMenuRow::Separator) && (rows[k].m_bFlags & both) == both && !noTracking) {
      rows[k].m_bFlags |= PopupMenuRow::RarelyUsed;
      // The loop has already passed the row before, so its flag has to be patched here, now that
      // the separator itself has changed.
      if (k > 0) rows[k - 1].m_bFlags |= PopupMenuRow::NextRarelyUsed;
      if (k + 1 < n) rows[k + 1].m_bFlags |= PopupMenuRow::PrevRarelyUsed;
    }
  }
}

void CUiPopupMenuWnd::CollectAnimationRows(CArray<AnimRow, const AnimRow&>& rows) {
  rows.RemoveAll();
  CArray<PopupMenuRow, const PopupMenuRow&> menuRows;
  // The null DC turns off clip testing, so the animation gets the rows whatever part of the window
  // needs painting.
  CollectRows(nullptr, menuRows);
  for (INT_PTR i = 0; i < menuRows.GetSize(); ++i)
    rows.Add(AnimRow{menuRows[i].m_rc.top, menuRows[i].m_rc.Height(),
                     (menuRows[i].m_bFlags & PopupMenuRow::RarelyUsed) != 0});
}

void CUiPopupMenuWnd::PaintAnimated(CDC& dc) { CUiPopupBaseWnd::PaintAnimated(dc); }

void PopupDrawItemData::PaintItem(bool bNoIcon, bool bNoText, bool bNoMarks, bool bForceEnabled, bool bNoHighlight) {
  CUiPaintManager* pm = GetPaintManager();
  PopupMenuItem& it = *m_pItem;
  CDC& dc = *m_pDC;
  const bool highlighted = (it.m_bDisplay & PopupMenuItem::DispHighlighted) && !it.IsSeparator() && !bNoHighlight;
  // Submenus count as enabled without a command state; a command needs StateEnabled unless the
  // caller or the item's display flags force it.
  const bool enabled = bForceEnabled || it.IsSubMenu() || (it.m_bDisplay & PopupMenuItem::DispAlwaysEnabled) ||
                       (it.IsCommand() && (it.m_bState & PopupMenuItem::StateEnabled));
  // A submenu is open when its window exists and is visible; a window that was created but is
  // hidden does not count.
  const bool subOpen = it.IsSubMenu() && it.m_pSubMenu != nullptr && it.m_pSubMenu->m_hWnd != nullptr &&
                       ::IsWindowVisible(it.m_pSubMenu->m_hWnd);
  CUiCommandIcon* pIcon = bNoIcon ? nullptr : it.GetIcon();
  if (pIcon != nullptr && pIcon->IsEmpty()) pIcon = nullptr;
  const CString text = (bNoText || it.IsSeparator()) ? CString() : it.m_sText;
  // Flat button items leave here, so the accelerator text, check marks, rarely used shading and
  // edit field below do not apply to them. While its submenu is open the button is not drawn hot,
  // even if highlighted.
  if (it.m_bDisplay & PopupMenuItem::DispFlatButton) {
    const bool hot = highlighted && !(subOpen);
    PushButtonDrawInfo info(m_pMenu, true, *m_pRect, text, pIcon, true, hot, hot, false, enabled, highlighted, false,
                            false, 4, nullptr, it.IsSubMenu(), 0, !hot);
    pm->DrawPushButton(dc, info);
    return;
  }
  const CString accel = (bNoText || it.IsSeparator()) ? CString() : it.m_sAccelText;
  const bool command = it.IsCommand();
  MenuItemDrawInfo info(m_pMenu, *m_pRect, it.m_nIconAreaWidth, text, accel, pIcon,
                        (m_bFlags & PopupDrawItemData::SubMenu) != 0, highlighted && !bNoHighlight,
                        command && !bNoMarks && (it.m_bDisplay & PopupMenuItem::DispChecked),
                        command && !bNoMarks && (it.m_bState & PopupMenuItem::StateRadio),
                        command && (it.m_bState & PopupMenuItem::StateIndeterminate), enabled,
                        (m_bFlags & PopupDrawItemData::RarelyUsed) != 0,
                        (m_bFlags & PopupDrawItemData::PrevRarelyUsed) != 0,
                        (m_bFlags & PopupDrawItemData::NextRarelyUsed) != 0, command ? (UINT)it.m_nCmdID : (UINT)-1);
  info.m_bNoIconColumn = (it.m_bDisplay & PopupMenuItem::DispNoIconColumn) != 0;
  if (command && it.m_pfnToggle != nullptr) {
    info.m_bExtraCheckBox = (it.m_bState & PopupMenuItem::StateToggledOn) != 0;
    info.m_bExtraCheckBoxTicked = (it.m_bState & PopupMenuItem::StateToggledOn) != 0;
  }
  CString editText;
  if (it.IsEditItem()) {
    info.m_rcInPlaceEdit = m_pMenu->GetEditRect(it.m_nIndex);
    editText = it.GetEditText();
    info.m_sInPlaceEditText = editText;
  }
  if (subOpen) info.m_bInPlaceListOpen = true;
  pm->DrawMenuItem(dc, info);
}

// Paints in layers that depend on the clip region. The expand row, scroll buttons and border are
// first cut out of the clip, the rows are painted into what remains, then the clip is reset and
// the cut-out parts are drawn. The left band and joined area follow, and the shadows come last,
// directly on dcTarget.
void CUiPopupMenuWnd::PaintContent(CDC& dcTarget, bool bUseBackBuffer) {
  CUiPaintManager* pm = GetPaintManager();
  CUiPaintManager::ExcludeChildWindowsFromClip(dcTarget, this);
  CPalette* oldPal = nullptr;
  const bool palette = (dcTarget.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
  if (palette) {
    oldPal = dcTarget.SelectPalette(&pm->m_palette, FALSE);
    dcTarget.RealizePalette();
  }
  const CRect content = m_rcClientArea;
  const int b = pm->GetMenuBorderMetrics();
  {
    // The inner scope ends the buffered DC before PaintShadows draws on dcTarget and before the
    // palette is put back.
    CUiBufferedDC buffered(&dcTarget, &content,
                           bUseBackBuffer ? (CUiBufferedDC::kBuffer | CUiBufferedDC::kFillBackground) : 0);
    CDC& dc = buffered;
    CFont* oldFont = dc.SelectObject(&pm->m_FontNormal);
    dc.FillSolidRect(&content, pm->GetMenuFillColor());
    pm->DrawMenuBorder(dc, content, this, 0);
    CRect client;
    GetClientRect(&client);
    // Cuts a strip across the full client width, one pixel taller at both ends, so a partly
    // scrolled item cannot paint over the strip.
    auto excludeRow = [&](const CRect& row) {
      dc.ExcludeClipRect(client.left, row.top - 1, client.right, row.bottom + 1);
    };
    if (m_bMenuFlags & MenuHasHidden) excludeRow(m_rcExpand);
    if (m_bMenuFlags & MenuScrolling) {
      // The up button exists while the offset is not 0, the down button while it has not reached
      // its minimum. At either end the strip belongs to the rows again.
      if (m_nScrollOffset != 0) excludeRow(m_rcScrollUp);
      if (m_nScrollOffset != GetMinScrollOffset()) excludeRow(m_rcScrollDown);
    }
    dc.ExcludeClipRect(client.left, client.top, client.right, content.top + b);
    dc.ExcludeClipRect(client.left, content.bottom - b, client.right, client.bottom);
    CArray<PopupMenuRow, const PopupMenuRow&> rows;
    // Must follow the exclusions above: CollectRows tests the rows against the clip of this DC, so
    // rows fully under a cut-out strip are dropped.
    CollectRows(&dc, rows);
    const MenuTrackingState& st = GetTrackingState();
    // The offer is decided by the flags of the top menu, so its submenus follow the same choice.
    const bool offered = st.m_pTop != nullptr && (st.m_pTop->m_nTrackFlags & TrackOfferDrawing) && !IsNoTracking();
    bool prevFlat = false;
    for (INT_PTR r = 0; r < rows.GetSize(); ++r) {
      const PopupMenuRow& row = rows[r];
      if (row.m_nIndex < 0 || row.m_nIndex >= GetItemCount()) continue;
      PopupMenuItem& it = *m_items[row.m_nIndex];
      if (row.m_bFlags & PopupMenuRow::Separator) {
        // After a flat button the separator is a line two pixels high in the middle of its row: a
        // row with top 100 and height 10 gives a line from 104 to 106.
        if (prevFlat) {
          CRect line(row.m_rc.left, row.m_rc.top + row.m_rc.Height() / 2 - 1, row.m_rc.right,
                     row.m_rc.top + row.m_rc.Height() / 2 + 1);
          pm->DrawBarSeparator(dc, line, false, false, this, 0);
        } else {
          pm->DrawMenuSeparator(dc, row.m_rc, it.m_nIconAreaWidth,
                                g_bMenuHighlightRarelyUsed && (row.m_bFlags & PopupMenuRow::RarelyUsed), (LPARAM)this,
                                0);
        }
      } else {
        PopupDrawItemData data{&dc, &row.m_rc, &it, this, 0};
        if (offered) data.m_bFlags |= PopupDrawItemData::Offered;
        if (row.m_bFlags & PopupMenuRow::SubMenu) data.m_bFlags |= PopupDrawItemData::SubMenu;
        if (g_bMenuHighlightRarelyUsed) {
          if (row.m_bFlags & PopupMenuRow::RarelyUsed) data.m_bFlags |= PopupDrawItemData::RarelyUsed;
          if (row.m_bFlags & PopupMenuRow::PrevRarelyUsed) data.m_bFlags |= PopupDrawItemData::PrevRarelyUsed;
          if (row.m_bFlags & PopupMenuRow::NextRarelyUsed) data.m_bFlags |= PopupDrawItemData::NextRarelyUsed;
        }
        // The target sees an offered item first. A result of 0 means it did not paint the item,
        // and the default painting runs; any other result suppresses it.
        if (!offered || !::IsWindow(m_hCmdTarget) || ::SendMessage(m_hCmdTarget, g_nMsgPopupDrawItem, 0, (LPARAM)&data) == 0)
          data.PaintItem(false, false, false, false, false);
      }
      // Updated for each painted row, so a separator looks at the row directly before it, and a
      // separator itself resets the flag.
      prevFlat = !(row.m_bFlags & PopupMenuRow::Separator) && (it.m_bDisplay & PopupMenuItem::DispFlatButton);
    }
    POINT cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // Lifts the exclusions so that the expand row and scroll buttons can be drawn in the strips
    // kept free for them.
    dc.SelectClipRgn(nullptr);
    if (m_bMenuFlags & MenuHasHidden) {
      const bool hot = m_rcExpand.PtInRect(cursor) != FALSE;
      pm->DrawMenuExpandRow(dc, m_rcExpand, hot, hot, this, 0);
    }
    if (m_bMenuFlags & MenuScrolling) {
      auto scrollButton = [&](const CRect& rc, LPCSTR glyph, bool pushedByStep) {
        PushButtonDrawInfo info(this, true, rc, glyph, nullptr, true, false, rc.PtInRect(cursor) || pushedByStep,
                                false, true, true, false, false, 5, (HFONT)pm->m_FontMarlett.GetSafeHandle(), false,
                                0, false);
        pm->DrawPushButton(dc, info);
      };
      // In the Marlett font "t" is an up arrow and "u" a down arrow. A button looks pressed while
      // the cursor is over it or while the scroll step runs in its direction, positive for up.
      if (m_nScrollOffset != 0) scrollButton(m_rcScrollUp, "t", m_nScrollStep > 0);
      if (m_nScrollOffset != GetMinScrollOffset()) scrollButton(m_rcScrollDown, "u", m_nScrollStep < 0);
    }
    PaintLeftArea(dc);
    // The target's handler was given this DC and may have changed its clip, so the clip is reset
    // before the joined area is drawn.
    dc.SelectClipRgn(nullptr);
    PaintJoinedArea(dc);
    // The old font goes back before the buffered DC is destroyed at the end of the scope.
    dc.SelectObject(oldFont);
  }
  PaintShadows(dcTarget);
  if (palette && oldPal != nullptr) dcTarget.SelectPalette(oldPal, FALSE);
}

// The band at the left that the command target paints.
void CUiPopupMenuWnd::PaintLeftArea(CDC& dc) {
  if (m_nLeftAreaWidth <= 0 || !::IsWindow(m_hCmdTarget)) return;
  const int b = GetPaintManager()->GetMenuBorderMetrics();
  CRect left(m_rcClientArea.left, m_rcClientArea.top, m_rcClientArea.left + m_nLeftAreaWidth, m_rcClientArea.bottom);
  // The band starts inside the border: with a client area at 0, a border of 3 and a width of 20 it
  // covers 3 to 23, and it is shortened by 3 at top and bottom.
  left.OffsetRect(b, 0);
  left.DeflateRect(0, b);
  PopupDrawLeftAreaData data{&dc, &left, this};
  ::SendMessage(m_hCmdTarget, g_nMsgPopupDrawLeftArea, 0, (LPARAM)&data);
}

// The part of the button or item the menu drops from, drawn as one outline with the menu.
void CUiPopupMenuWnd::PaintJoinedArea(CDC& dc) {
  // Bit 2 of the placement flags means the menu is joined to its area; CalcWindowRect clears it
  // when the two do not touch.
  if ((m_bPlacementFlags & 2) == 0) return;
  CRect area = m_rcExclude;
  ScreenToClient(&area);
  GetPaintManager()->DrawMenuJoinArea(dc, area, m_rcClientArea, m_nJoinedSide, this, 0);
  // The painter receives the area in screen coordinates, unlike DrawMenuJoinArea above, which gets
  // client coordinates.
  if (m_pfnCombinedAreaPainter != nullptr) m_pfnCombinedAreaPainter(m_lCookie, dc, this, m_rcExclude, m_nJoinedSide);
}

// Shadows go on the window's own DC after the content: the joined area's first, then the menu's.
void CUiPopupMenuWnd::PaintShadows(CDC& dcTarget) {
  const CRect& content = m_rcClientArea;
  const int s = GetShadowSize();
  // Shadows wait for the end of the animation.
  if (IsShadowsEnabled() && IsAnimationFinished() && s > 0) {
    dcTarget.SelectClipRgn(nullptr);
    CRect contentScreen = content;
    ClientToScreen(&contentScreen);
    CRect exclude1, exclude2;
    exclude1.SetRectEmpty();
    exclude2.SetRectEmpty();
    if (m_bPlacementFlags & 2) {
      CRect area = m_rcExclude;
      ScreenToClient(&area);
      // The joined area gets a shadow of its own for a top-level menu alone; a submenu's area lies
      // on its parent.
      if (m_bMenuFlags & MenuTopLevel) {
        m_shadowExclude.Paint(dcTarget, area, m_rcExclude, contentScreen, (UINT)s, 70, 100, true, true);
        dcTarget.SelectClipRgn(nullptr);
      }
      // Keeps the menu's shadow from being painted over the joined area.
      dcTarget.ExcludeClipRect(&area);
      exclude1 = contentScreen;
      exclude2 = m_rcExclude;
    }
    m_shadow.Paint(dcTarget, content, exclude1, exclude2, (UINT)s, 70, 100, true, true);
    dcTarget.SelectClipRgn(nullptr);
  }
}

// Repaints the parent's item inside the submenu's window, where the joined area shows it. The
// cookie is the item's index in the parent menu, so it must stay valid while the submenu is open.
void CUiPopupMenuWnd::PaintJoinedItem(LPARAM lCookie, CDC& dc, CUiPopupBaseWnd* pPopup, const CRect& rcExclude, int) {
  if (rcExclude.IsRectEmpty()) return;
  auto* pSub = DYNAMIC_DOWNCAST(CUiPopupMenuWnd, pPopup);
  if (pSub == nullptr || pSub->m_pParentMenu == nullptr) return;
  CUiPopupMenuWnd* parent = pSub->m_pParentMenu;
  PopupMenuItem& it = parent->GetItem((int)lCookie);
  CRect rc = parent->GetItemRect((int)lCookie);
  CPoint corner = rcExclude.TopLeft();
  pSub->ScreenToClient(&corner);
  // Moves the item's rectangle from the parent's client coordinates to the submenu's, with its top
  // left corner on that of the excluded area.
  rc.OffsetRect(corner - rc.TopLeft());
  // The joined area can overlap the menu by a pixel or more, so the menu's own area is protected
  // from the item's painting.
  dc.ExcludeClipRect(&pSub->m_rcClientArea);
  const MenuTrackingState& st = GetTrackingState();
  const bool offered = st.m_pTop != nullptr && (st.m_pTop->m_nTrackFlags & TrackOfferDrawing) && !pSub->IsNoTracking();
  PopupDrawItemData data{&dc, &rc, &it, pSub, 0};
  if (offered) data.m_bFlags |= PopupDrawItemData::Offered;
  if (it.IsSubMenu()) data.m_bFlags |= PopupDrawItemData::SubMenu;
  if (!offered || !::IsWindow(pSub->m_hCmdTarget) ||
      ::SendMessage(pSub->m_hCmdTarget, g_nMsgPopupDrawItem, 0, (LPARAM)&data) == 0)
    data.PaintItem(false, false, false, false, false);
  dc.SelectClipRgn(nullptr);
}
