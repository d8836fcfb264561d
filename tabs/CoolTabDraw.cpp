// The strip's painting, scroll position, hit testing and mouse.
#include "chartbase/PublicData.h"
#include "formula/ColorSetting.h"
#include "tabs/CoolTab.h"
#include "tabs/CoolTabButton.h"
#include "tabs/TableBaseWnd.h"
#include "uikit/MemoryPaintDC.h"

namespace {

constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kDark = RGB(0x48, 0x48, 0x48);
// Hex COLORREF values read 0x00BBGGRR, so 0x0000FF below is pure red and 0x00FFFF is yellow.
constexpr COLORREF kBand = 0xBEA488;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kCurrentFill = 0xC8D0D4;
constexpr COLORREF kSeparator = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kItemText = 0xE9F3F7;
constexpr COLORREF kCurrentText = 0x0000FF;
constexpr COLORREF kGroupText = 0x00FFFF;
// The texts above are made for the dark strip: near-white and yellow on the light strip's white
// are not read, so there ordinary and right items write in black and group tabs in dark blue.
constexpr COLORREF kLightItemText = RGB(0, 0, 0);
constexpr COLORREF kLightGroupText = RGB(0, 0, 0x80);
constexpr int kTextGap = 8;
constexpr int kGroupGap = 12;
// Space an entry with an icon takes along the strip, whatever the length of its text.
constexpr int kIconWidth = 14;

// Tells DrawEntry which list an entry comes from; text colour, width rule and placement depend on
// it.
enum { KIND_ITEM = 0, KIND_GROUP = 1, KIND_RIGHT = 2 };

void Frame(CDC* dc, const CRect& r, COLORREF colour) {
  CBrush brush(colour);
  dc->FrameRect(&r, &brush);
}

// Colour of the code written under the first group tab: item 7 of the colour settings, or yellow
// when the settings or that item are missing.
COLORREF CodeColour() {
  CPublicData* settings = GetPublicData();
  ColorSetting* item = settings ? settings->GetColorItem(7) : nullptr;
  return item ? item->color : RGB(255, 255, 0);
}

// True when the list's picture at the index shows anything: drawn over a colour no picture uses,
// some pixel changes. The shared list leaves most pictures empty, and an item drawn as an empty
// picture is not seen.
bool HasPicture(CImageList* images, int index) {
  // An index outside the list counts as no picture, so DrawEntry falls back to the text.
  if (index < 0 || index >= images->GetImageCount()) return false;
  int cx = 0, cy = 0;
  if (!ImageList_GetIconSize(images->m_hImageList, &cx, &cy) || cx <= 0 || cy <= 0) return false;
  constexpr COLORREF kProbe = RGB(1, 2, 3);
  HDC screen = ::GetDC(nullptr);
  HDC probe = ::CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen, not with the new memory DC: that DC starts with
  // a monochrome bitmap selected and would give a monochrome canvas, on which colours could not be
  // compared.
  HBITMAP canvas = ::CreateCompatibleBitmap(screen, cx, cy);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(probe, canvas);
  HBRUSH fill = ::CreateSolidBrush(kProbe);
  const RECT all{0, 0, cx, cy};
  ::FillRect(probe, &all, fill);
  ::DeleteObject(fill);
  // Transparent drawing leaves the masked pixels in the probe colour, so an empty picture leaves
  // the canvas as it was filled.
  ImageList_Draw(images->m_hImageList, index, probe, 0, 0, ILD_TRANSPARENT);
  bool drawn = false;
  // The scan stops at the first changed pixel; only an empty picture costs the full pass, 256
  // reads for 16 by 16.
  for (int y = 0; y < cy && !drawn; ++y)
    for (int x = 0; x < cx && !drawn; ++x) drawn = ::GetPixel(probe, x, y) != kProbe;
  ::SelectObject(probe, old);
  ::DeleteObject(canvas);
  ::DeleteDC(probe);
  return drawn;
}

}  // namespace

void CTevCoolTab::OnPaint() {
  // Constructed before the list-mode test on purpose: CPaintDC validates the update region, and
  // returning without it would make Windows send WM_PAINT again and again.
  CPaintDC paint(this);
  if (IsListMode()) return;  // the list box covers the strip
  CMemoryPaintDC dc(&paint);
  DrawStrip(&dc);
}

// Paints the background for the style, then group tabs, items, the current and hovered items, and
// right items. It is layout as well as painting: DrawEntry stores each rectangle that HitTest
// later searches, so the mouse works on the positions of the last paint.
void CTevCoolTab::DrawStrip(CDC* dc) {
  // RestoreDC at the end brings back the font, text colour and background mode changed in between.
  const int saved = dc->SaveDC();
  dc->SetBkMode(TRANSPARENT);
  const COLORREF back = (m_dwStyle & COOLTAB_DARK) ? kDark : kLight;
  CRect r;
  GetClientRect(&r);
  CRect content = r;
  if (m_dwStyle & COOLTAB_MULTIROW) {
    dc->FillSolidRect(&r, kBand);
    CRect inner = r;
    inner.DeflateRect(2, 2);
    dc->FillSolidRect(&inner, back);
    Frame(dc, inner, kBlack);
    content.DeflateRect(0, 2);
  } else if (m_dwStyle & COOLTAB_TOP) {
    dc->FillSolidRect(CRect(r.left, r.top, r.right + 48, r.bottom), back);
    CRect band(r.left, r.bottom - 2, r.right, r.bottom);
    dc->FillSolidRect(&band, kBand);
    // The inflated frame has three sides outside the client area; only its upper edge shows, as
    // one black line above the two-pixel band.
    band.InflateRect(1, 1);
    Frame(dc, band, kBlack);
    dc->Draw3dRect(CRect(r.left, r.top, r.right, r.bottom - 1), GetSysColor(COLOR_GRAYTEXT), kLight);
    content.DeflateRect(0, 2);
  } else {
    dc->FillSolidRect(&r, back);
    CRect band(r.left, r.top, r.right, r.top + 2);
    dc->FillSolidRect(&band, kBand);
    // As in the top style, the frame lies mostly outside the window: only its lower edge shows,
    // one black line under the band.
    CRect outline(band.left - 1, band.top - 1, band.right + 1, band.bottom + 1);
    Frame(dc, outline, kBlack);
    content.top += 2;
  }
  // Selected before any width is taken, since TextWidth and RightItemsWidth measure with this DC.
  if (StripFont()) dc->SelectObject(StripFont());
  const int rows = (m_dwStyle & COOLTAB_MULTIROW) ? max<int>(m_nRows, 1) : 1;
  const int rowHeight = content.Height() / rows;

  CRect running(content.left, content.top, content.left, content.top + rowHeight);
  for (INT_PTR i = 0; i < m_groupTabs.GetSize(); ++i) {
    auto* entry = static_cast<CoolTabItem*>(m_groupTabs[i]);
    DrawEntry(dc, entry, running, KIND_GROUP, FALSE, 0);
    // Only the first group tab carries the shown code, one line beneath its own text. With a tab
    // height of 18 the code gets the rows from 21 to 39. At most six characters are taken, so
    // szCode needs no terminator.
    if (i == 0 && m_shownCode.wMarketType) {
      const int h = entry->rect.Height();
      CRect below(entry->rect.left, h + 3, entry->rect.right, 2 * h + 3);
      dc->SetTextColor(CodeColour());
      dc->DrawText(CString(m_shownCode.szCode, (int)strnlen(m_shownCode.szCode, 6)), &below,
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  const int rightWidth = RightItemsWidth(dc);
  const int areaLeft = running.left + (m_groupTabs.GetSize() ? 0 : 5);
  const int areaRight = r.right - rightWidth;
  const int count = GetItemCount();
  if (m_dwStyle & COOLTAB_MULTIROW) {
    running.left = areaLeft + 2;
    // Rounds up for two rows: 7 items give 4 in the first row and 3 in the second. The lower bound
    // of 1 keeps the division for the column width valid when there are no items.
    const int perRow = max((count + 1) / rows, 1);
    const int column = (areaRight - running.left) / perRow;
    for (int i = 0; i < count; ++i) {
      if (i == perRow && rows > 1) running = CRect(areaLeft + 2, content.top + rowHeight, 0, content.top + 2 * rowHeight);
      DrawEntry(dc, GetItemPtr(i), running, KIND_ITEM, FALSE, column);
    }
  } else if (count > 0) {
    running.left = areaLeft;
    // A negative scroll position means none has been chosen yet, and equal-width tabs don't
    // scroll, so both start at item 0. Outside equal width, the first start also leaves room for
    // two overlaps.
    if (m_nFirstVisible < 0 || (m_dwStyle & COOLTAB_EQUAL_WIDTH)) {
      m_nFirstVisible = 0;
      if (!(m_dwStyle & COOLTAB_EQUAL_WIDTH)) running.left += 2 * m_nOverlap;
    }
    // In the equal-width style this is the width of each tab: 600 pixels for 8 items give 75.
    // Otherwise it only serves as a test that there is room to draw at all.
    const int column = (areaRight - areaLeft) / max(count, 1);
    if (column > 0) {
      // Items left of the scroll position are not drawn and cannot be hit.
      for (int i = 0; i < m_nFirstVisible && i < count; ++i) GetItemPtr(i)->rect.SetRectEmpty();
      for (int i = m_nFirstVisible; i < count; ++i) {
        DrawEntry(dc, GetItemPtr(i), running, KIND_ITEM, FALSE, column);
        // Pulls the next tab back over the one just drawn; an overlap of 6 or more is not applied.
        if (m_nOverlap < 6) running.left -= m_nOverlap;
      }
    }
  }
  // The current and hovered items lie on top of their neighbours.
  if (CoolTabItem* current = GetItemPtr(m_nCurrent)) DrawEntry(dc, current, running, KIND_ITEM, TRUE, 0);
  // Highlighted drawing reuses the rectangle stored by the normal pass, so both calls must come
  // after it. GetItemPtr's null result for an index such as -1 skips the call.
  if (CoolTabItem* hover = GetItemPtr(m_nHover)) DrawEntry(dc, hover, running, KIND_ITEM, TRUE, 0);

  // Only the left, top and bottom of this rectangle matter; DrawEntry works out the widths itself.
  CRect rightRun(r.right - rightWidth, content.top, r.right - rightWidth, content.top + rowHeight);
  for (INT_PTR i = 0; i < m_rightItems.GetSize(); ++i)
    DrawEntry(dc, static_cast<CoolTabItem*>(m_rightItems[i]), rightRun, KIND_RIGHT, FALSE, 0);
  dc->RestoreDC(saved);
}

// Draws one entry in one of two modes. In the normal mode it computes the width, stores the
// rectangle in the item and advances running; in the highlighted mode it paints over the stored
// rectangle and leaves both item and running alone. A null item is accepted and ignored.
void CTevCoolTab::DrawEntry(CDC* dc, CoolTabItem* item, CRect& running, int kind, BOOL highlighted, int column) {
  if (!item) return;
  const bool dark = (m_dwStyle & COOLTAB_DARK) != 0;
  if (kind == KIND_GROUP) dc->SetTextColor(dark ? kGroupText : kLightGroupText);
  else dc->SetTextColor(highlighted ? kCurrentText : dark ? kItemText : kLightItemText);
  const int textWidth = TextWidth(dc, item->text);
  int width;
  if (item->icon != -1) {
    width = kIconWidth;
  } else if (m_dwStyle & COOLTAB_MULTIROW) {
    // Group and right tabs have no column: capped at 0 they would vanish (the title menu's "^").
    const int natural = textWidth + (item->text.GetLength() <= 8 ? 6 : 0);
    // GetLength counts bytes, so four double-byte characters still get the 6 pixels of padding.
    // With a column of 40, an item needing 52 is cut to 40; with column 0 it keeps 52.
    width = column > 0 ? min(natural, column) : natural;
  } else if ((m_dwStyle & COOLTAB_EQUAL_WIDTH) && kind == KIND_ITEM) {
    width = column;
  } else {
    width = textWidth + kTextGap;
  }
  CRect rect = item->rect;
  if (!highlighted) {
    // A right item is set one width of its own beyond the running position: 30 wide at 500, it
    // covers 530 to 560.
    rect = kind == KIND_RIGHT ? CRect(running.left + width, running.top, running.left + 2 * width, running.bottom)
                              : CRect(running.left, running.top, running.left + width, running.bottom);
    item->rect = rect;
  }
  if (highlighted) {
    const BOOL top = (m_dwStyle & COOLTAB_TOP) != 0;
    CRect outline(rect.left - 1, rect.top - (top ? 1 : 0), rect.right, rect.bottom + (top ? 1 : 0));
    Frame(dc, outline, top ? kLight : kBlack);
    // A multi-row tab keeps to its frame; its red text is not read on the dark strip either, so it
    // takes the single-row strips' fill too.
    const bool multi = (m_dwStyle & COOLTAB_MULTIROW) != 0;
    CRect inside = outline;
    inside.DeflateRect(1, 1);
    // The fill grows by two pixels towards the band, wiping out the black line there, so the
    // highlighted tab looks joined to the band.
    if (!multi) {
      if (top)
        inside.bottom += 2;
      else
        inside.top -= 2;
    }
    dc->FillSolidRect(&inside, kCurrentFill);
    // The frame of a top strip is white, so the right edge is drawn separately in black to set the
    // tab off from its neighbour.
    if (top && !multi) dc->FillSolidRect(CRect(inside.right - 1, inside.top, inside.right, inside.bottom), kBlack);
  } else if (kind == KIND_ITEM) {
    dc->FillSolidRect(CRect(rect.right - 1, rect.top + 2, rect.right, rect.bottom - 2), kSeparator);
  }
  if (item->icon != -1) {
    CPublicData* settings = GetPublicData();
    CImageList* images = settings ? settings->GetImageList() : nullptr;
    if (images && HasPicture(images, item->icon))
      images->Draw(dc, item->icon, rect.TopLeft(), ILD_TRANSPARENT);
    else
      dc->DrawText(item->text, CRect(rect), DT_SINGLELINE | DT_VCENTER);
  } else {
    CRect text = rect;
    // Text is centred only when it fits. A narrower tab starts it at the left edge, so the
    // beginning stays readable and the end is clipped.
    if (rect.Width() > textWidth) text.left += (rect.Width() - textWidth) / 2;
    dc->DrawText(item->text, &text, DT_SINGLELINE | DT_VCENTER);
  }
  if (!highlighted) running.left += width;
}

// Space kept free at the right edge: the buttons as last placed by LayoutButtons, 4 pixels, and
// each right item's text plus 12. Buttons of 60 and two texts of 20 give 128. The DC must already
// hold the strip's font.
int CTevCoolTab::RightItemsWidth(CDC* dc) {
  int width = m_nButtonsWidth + 4;
  for (INT_PTR i = 0; i < m_rightItems.GetSize(); ++i)
    width += TextWidth(dc, static_cast<CoolTabItem*>(m_rightItems[i])->text) + kGroupGap;
  return width;
}

// Places the buttons from the right edge inwards in the order of m_buttons and records the total
// in m_nButtonsWidth, which RightItemsWidth then keeps clear of tabs.
void CTevCoolTab::LayoutButtons() {
  m_visibleButtons.RemoveAll();
  if (!::IsWindow(m_hWnd)) return;
  CRect r;
  GetClientRect(&r);
  const BOOL top = (m_dwStyle & COOLTAB_TOP) != 0;
  int x = r.right;
  // From the right: 1202, 1203, 1204, 1205, 1206, 1208; 1201 stays hidden.
  for (CCoolTabButton* button : m_buttons) {
    if (!button || !::IsWindow(button->m_hWnd) || button->GetDlgCtrlID() == ID_COOLTAB_LIST_HIDDEN) continue;
    if (button->GetDlgCtrlID() == ID_COOLTAB_LIST && !(m_dwStyle & COOLTAB_LIST_BUTTON)) continue;
    // Widths come from the preset rectangle, not from the window, so repeated layouts don't add up
    // the extra 4 pixels of the list button.
    const int width = button->m_rcPreset.Width() + (button->GetDlgCtrlID() == ID_COOLTAB_LIST ? 4 : 0);
    x -= width;
    // The insets leave the border and band visible: in a strip 22 high a button gets 17 pixels
    // from row 2 in the top style, otherwise 20 from row 1. The height never goes below 0.
    button->MoveWindow(x, r.top + (top ? 2 : 1), width, max(r.Height() - (top ? 5 : 2), 0));
    if (!button->IsWindowVisible()) button->ShowWindow(SW_SHOW);
    m_visibleButtons.Add(button);
  }
  m_nButtonsWidth = (short)(r.right - x);
}

// Null when no live button has this id; callers have to test for it.
CCoolTabButton* CTevCoolTab::GetButton(UINT id) const {
  for (CCoolTabButton* button : m_buttons)
    if (button && ::IsWindow(button->m_hWnd) && (UINT)button->GetDlgCtrlID() == id) return button;
  return nullptr;
}

// Chooses m_nFirstVisible so that the item can be seen, then places the buttons. An index out of
// range, such as -1 for no current item, only places the buttons and returns -1. It does not
// repaint.
int CTevCoolTab::EnsureVisible(int index) {
  if (index < 0 || index >= GetItemCount()) {
    LayoutButtons();
    return -1;
  }
  if (!::IsWindow(m_hWnd)) return 1;
  CRect r;
  GetClientRect(&r);
  CClientDC dc(this);
  CFont* old = StripFont() ? dc.SelectObject(StripFont()) : nullptr;
  int start = r.left + kGroupGap;
  for (INT_PTR i = 0; i < m_groupTabs.GetSize(); ++i)
    start += TextWidth(&dc, static_cast<CoolTabItem*>(m_groupTabs[i])->text) + kGroupGap;
  // An estimated left limit for the items: the group tabs with their gaps and a margin. Without
  // group tabs it is 12 + 16 = 28 from the left edge.
  start += 16;
  int right = r.right - RightItemsWidth(&dc) - 1;
  if (index < m_nFirstVisible) {
    m_nFirstVisible = (short)index;
  } else if (!(m_dwStyle & (COOLTAB_MULTIROW | COOLTAB_EQUAL_WIDTH))) {
    // Walks left from the wanted item, using up the space as it goes. With right at 300, start at
    // 28 and tabs of 80, item 5 leaves 220, item 4 leaves 140, item 3 leaves 60 and item 2 would
    // leave -20, so item 3 becomes the first one shown.
    for (int i = index; i >= 0; --i) {
      right -= TextWidth(&dc, GetItemPtr(i)->text) + kGroupGap;
      if (right <= start) {
        // Scrolling only ever moves right here: an item already in view stays in view.
        const int first = min(max(i + 1, 0), GetItemCount() - 1);
        if (first > m_nFirstVisible) m_nFirstVisible = (short)first;
        break;
      }
    }
  }
  // The shared font has to leave the DC before the DC is released.
  if (old) dc.SelectObject(old);
  LayoutButtons();
  return 1;
}

void CTevCoolTab::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (IsListMode()) {
    PlaceListBox();
    return;
  }
  // Starts again from the first item, because EnsureVisible by itself would not scroll back to the
  // left after the strip has grown wider.
  m_nFirstVisible = 0;
  EnsureVisible(m_nCurrent);
}

// Returns 0 for an item, 1 for a group tab, 2 for a right item and -1 for none, with the position
// in that list through index. Group tabs are searched first and items last, so they win where
// rectangles overlap.
int CTevCoolTab::HitTest(CPoint point, int* index) const {
  CRect client;
  GetClientRect(&client);
  auto find = [&](const CPtrArray& entries, int from, bool stopOutside) {
    for (INT_PTR i = max(from, 0); i < entries.GetSize(); ++i) {
      const CRect& rect = static_cast<CoolTabItem*>(entries[i])->rect;
      // On a single row the entries run from left to right, so the first one beyond the window
      // ends the search. With several rows the next row starts at the left again, so the whole
      // list is searched.
      if (stopOutside && rect.left > client.right) break;
      if (rect.PtInRect(point)) return (int)i;
    }
    return -1;
  };
  const bool multi = (m_dwStyle & COOLTAB_MULTIROW) != 0;
  int found = find(m_groupTabs, 0, !multi);
  if (found >= 0) return *index = found, 1;
  found = find(m_rightItems, 0, !multi);
  if (found >= 0) return *index = found, 2;
  // Items before the scroll position are left out, and a negative position, which stands until a
  // paint sets it, means no item can be hit.
  found = m_nFirstVisible < 0 ? -1 : find(m_items, m_nFirstVisible, !multi);
  if (found >= 0) return *index = found, 0;
  *index = -1;
  return -1;
}

// The notice lives on this stack frame. SendMessage returns only after the parent has handled it,
// so the parent may read it but must not keep the pointer.
LRESULT CTevCoolTab::Tell(UINT message, WPARAM wParam, int code) {
  CWnd* parent = GetParent();
  if (!parent) return 0;
  CoolTabNotify notice{code, this};
  return parent->SendMessage(message, wParam, (LPARAM)&notice);
}

void CTevCoolTab::OnMouseMove(UINT flags, CPoint point) {
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  int index = -1;
  const int part = HitTest(point, &index);
  if (part == 1) {
    m_nHover = -1;
  } else {
    m_nHover = (short)(part == 0 ? index : -1);
    // For a hover wParam carries the item pointer, while PickItem sends an index; the receiver
    // must look at the notice code before using it.
    if (part == 0) Tell(CoolTabChangeMessage(), (WPARAM)GetItemPtr(index), COOLTAB_HOVER);
  }
  Invalidate(FALSE);
  // TrackMouseEvent reports one leave and then ends, so it is requested once per visit and again
  // after OnMouseLeave has cleared the flag.
  if (!m_bTrackingLeave) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    m_bTrackingLeave = TrackMouseEvent(&track);
  }
  CWnd::OnMouseMove(flags, point);
}

LRESULT CTevCoolTab::OnMouseLeave(WPARAM, LPARAM) {
  m_bTrackingLeave = FALSE;
  m_nHover = -1;
  Invalidate(FALSE);
  return 0;
}

int CTevCoolTab::PickItem(int index, int code) {
  const int old = m_nCurrent;
  m_nCurrent = (short)index;
  Invalidate(FALSE);
  // A non-zero answer from OnSelChanging keeps the parent from being told. It is asked only for a
  // choice, not for a double click, and by then m_nCurrent already holds the new index.
  if (code == COOLTAB_CHOSEN && OnSelChanging(index, old, WM_LBUTTONDOWN)) return 0;
  return (int)Tell(CoolTabChangeMessage(), (WPARAM)index, code);
}

void CTevCoolTab::OnLButtonDown(UINT flags, CPoint point) {
  // The report bar makes its page view the active one before anything else.
  if (auto* bar = DYNAMIC_DOWNCAST(CTableBaseWnd, GetParent())) bar->ActivateOwnerView();
  int index = -1;
  const int part = HitTest(point, &index);
  if (part == 1 || part == 2) {
    auto* entry = static_cast<CoolTabItem*>((part == 1 ? m_groupTabs : m_rightItems)[index]);
    if (part == 2 && entry->image == 0x200000) InvalidateRect(&entry->rect, FALSE);
    CoolTabNotify notice{COOLTAB_GROUP_CLICK, this};
    entry->OnClick(GetParent(), &notice);
  } else if (part == 0) {
    CoolTabItem* item = GetItemPtr(index);
    // A click on the item already current is ignored unless its mask asks to be notified again.
    if (index == m_nCurrent && !(item->mask & COOLTAB_RENOTIFY)) return;
    PickItem(index, COOLTAB_CHOSEN);
  }
  CWnd::OnLButtonDown(flags, point);
}

void CTevCoolTab::OnLButtonDblClk(UINT flags, CPoint point) {
  int index = -1;
  // Windows delivers a normal press before the double click, so the item has as a rule been chosen
  // already and the parent gets a second message with another code.
  if (HitTest(point, &index) == 0) PickItem(index, COOLTAB_DBLCLK);
  CWnd::OnLButtonDblClk(flags, point);
}

// A right click on an item makes it current without asking OnSelChanging. The notice carries the
// earlier index in place of a code, so the parent can tell what was current before. Right items
// count as nowhere here.
void CTevCoolTab::OnRButtonDown(UINT flags, CPoint point) {
  int index = -1;
  const int part = HitTest(point, &index);
  if (part == 1) {
    CoolTabNotify notice{COOLTAB_GROUP_RCLICK, this};
    static_cast<CoolTabItem*>(m_groupTabs[index])->OnClick(GetParent(), &notice);
    return;
  }
  if (!GetParent()) return;
  if (part == 0) {
    const int old = m_nCurrent;
    m_nCurrent = (short)index;
    Invalidate(FALSE);
    Tell(CoolTabRButtonUpMessage(), (WPARAM)index, old);
  } else {
    Tell(CoolTabRButtonUpMessage(), (WPARAM)COOLTAB_RCLICK_NOWHERE, COOLTAB_RCLICK_NOWHERE);
  }
}
