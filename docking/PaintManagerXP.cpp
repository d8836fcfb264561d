// The flat XP style: light faces, one-colour frames, a shaded icon column in menus, a selection
// colour derived from the highlight colour, monochrome disabled text, and skin images on buttons.
#include <algorithm>

#include "docking/PaintHelpers.h"
#include "docking/PaintManagerXP.h"
#include "docking/UiBarQueries.h"
#include "docking/UiCommandIcon.h"

// Paints bars, buttons, menus, combo frames, captions and tabs as solid fills, simple frames and
// optional gradients. BuildColorTable derives the palette from the system colours and stores it
// under the kClr ids that the painters read back through GetColor, so it has to run before
// painting. Larger parts are composed of smaller ones: a menu row uses FillIconColumn,
// DrawButtonIcon, DrawSystemGlyph and, for an in-place edit, DrawComboBoxFrame, whose drop-down
// goes through DrawPushButton. The flags and gradient ids held as members choose between variants,
// and a gradient id of -1 gives a solid fill.
IMPLEMENT_DYNCREATE(CUiPaintManagerXP, CUiPaintManager)

using paint::Frame;
using paint::TextState;

CUiPaintManagerXP::CUiPaintManagerXP() {
  m_nDisabledTextState = DSS_MONO;
  // The order matters: DrawToolbarChevron takes entries 0 and 1 (arrow, hidden-buttons mark) for a
  // horizontal bar and entries 2 and 3 for a vertical one.
  m_pChevronGlyphs[0] = &GetNamedGlyph(NamedGlyph::ChevronArrow);
  m_pChevronGlyphs[1] = &GetNamedGlyph(NamedGlyph::HiddenButtonsMark);
  m_pChevronGlyphs[2] = &GetNamedGlyph(NamedGlyph::ChevronArrowVert);
  m_pChevronGlyphs[3] = &GetNamedGlyph(NamedGlyph::DoubleChevron);
}

// Needs bit value 4 in the style's own flags and bit values 1, 4 and 8 in the holder's theme
// flags. Theme flags of 13 (1 + 4 + 8) pass while 5 (1 + 4) fails. With the default m_nXpFlags of
// 3 the answer is false whatever the theme is.
bool CUiPaintManagerXP::IsThemedOffice() const {
  const BYTE f = GetPaintManagerHolder().m_nThemeFlags;
  return (m_nXpFlags & 4) && (f & 1) && (f & 4) && (f & 8);
}

void CUiPaintManagerXP::BuildColorTable() {
  // Sets up the classic map first, since the entries mapped below are laid over it.
  BuildClassicColorMap();
  const COLORREF face = GetColor(COLOR_BTNFACE), shadow = GetColor(COLOR_BTNSHADOW),
                 dark = GetColor(COLOR_3DDKSHADOW), highlight = GetColor(COLOR_HIGHLIGHT),
                 window = GetColor(COLOR_WINDOW), btnHighlight = GetColor(COLOR_BTNHIGHLIGHT);
  // With 8 bits per pixel or fewer the blended shades are skipped and the plain system colours set
  // as initial values below stay in use.
  const bool rich = GetScreenBitsPerPixel() > 8;
  COLORREF c1000 = face, l = face, e = shadow, c1011 = btnHighlight, b = window, m = shadow, o = shadow,
           g = GetColor(COLOR_BTNTEXT), t = shadow;
  if (rich) {
    c1000 = AdjustHls(face, 0, 0.2, 0);
    l = AdjustHls(highlight, 0, 0.75, -0.75);
    // Three parts shadow to one part dark shadow, per channel. Shadow 128 and dark 64 give (384 +
    // 64) / 4 = 112.
    e = RGB((3 * GetRValue(shadow) + GetRValue(dark)) / 4, (3 * GetGValue(shadow) + GetGValue(dark)) / 4,
            (3 * GetBValue(shadow) + GetBValue(dark)) / 4);
    c1011 = RGB(0, 0, 0);
    COLORREF u = AdjustHls(face, 0, 0.7, -0.5);
    // Moves red 40% and green 20% of the way to 255 and leaves blue alone, which warms the menu
    // background. A grey of 200 becomes red 222, green 211, blue 200. No channel can pass 255,
    // because only a share of the remaining distance is added.
    b = AdjustHls(RGB(GetRValue(u) + MulDiv(255 - GetRValue(u), 40, 100),
                      GetGValue(u) + MulDiv(255 - GetGValue(u), 20, 100), GetBValue(u)),
                  0, 0.06, 0.05);
    // Integer scaling to 85.7% per channel, rounded down: 200 becomes 171.
    m = RGB(GetRValue(face) * 857 / 1000, GetGValue(face) * 857 / 1000, GetBValue(face) * 857 / 1000);
    o = AdjustHls(l, 0, -0.25, 0.1);
    g = AdjustHls(o, 0, -0.5, 0);
    // Barely darker than the face, with green and blue cut slightly more than red: 240 becomes
    // 239, 238, 238.
    t = RGB(GetRValue(face) * 999 / 1000, GetGValue(face) * 995 / 1000, GetBValue(face) * 995 / 1000);
  }
  MapColor(kClrFace, AppendColor(c1000));
  MapColor(kClrFaceHover, AppendColor(l));
  // One appended entry serves all eight ids from 1002 to 1009, so they share a single colour.
  int shared = AppendColor(e);
  for (int id = 1002; id <= 1009; ++id) MapColor(id, shared);
  // An id may be mapped to a system colour index, as here, or to the index that AppendColor
  // returns.
  MapColor(kClrText, COLOR_BTNTEXT);
  MapColor(kClrTextHover, AppendColor(c1011));
  MapColor(kClrXpFace, AppendColor(c1000));
  MapColor(kClrXpMenuBack, AppendColor(b));
  MapColor(kClrXpDisabledIcon, AppendColor(m));
  MapColor(kClrXpHoverFace, AppendColor(o));
  MapColor(kClrXpHoverBorder, AppendColor(g));
  MapColor(kClrXpRarely, AppendColor(t));
  MapColor(kClrXpShadow, COLOR_HIGHLIGHTTEXT);
  MapColor(kClrXpMenuBorder, COLOR_3DDKSHADOW);
  MapColor(kClrXpDarkShadow, AppendColor(b));
  // Reads kClrFace back through the map, so this line has to stay after the one that maps
  // kClrFace.
  MapColor(kClrXpFaceCopy, AppendColor(GetColor(kClrFace)));
  MapColor(kClrXpSeparator, COLOR_BTNSHADOW);
}

COLORREF CUiPaintManagerXP::GetMenuFillColor() { return GetColor(kClrXpMenuBack); }
// A zero shift keeps pushed text and glyphs where they are. Text in DrawPushButton, the glyph in
// DrawSystemGlyph and the spacing in DrawToolbarChevron all take it from here.
CSize CUiPaintManagerXP::GetPressShift() { return CSize(0, 0); }
int CUiPaintManagerXP::GetMenuBorderMetrics() { return 2; }
bool CUiPaintManagerXP::JoinsMenuToOwner() { return true; }
CSize CUiPaintManagerXP::GetBarRoundedCornerSize() { return CSize(0, 0); }

void CUiPaintManagerXP::DrawBarClientArea(CDC& dc, const CRect& rc, CControlBar*, LPARAM) {
  // RectVisible skips the fill when the rectangle lies wholly outside the clip region.
  if (dc.RectVisible(&rc)) dc.FillSolidRect(&rc, GetColor(kClrFace));
}

void CUiPaintManagerXP::DrawDockBarClientArea(CDC& dc, const CRect& rc, CControlBar*, LPARAM) {
  if (dc.RectVisible(&rc)) dc.FillSolidRect(&rc, GetColor(COLOR_BTNFACE));
}

// ---- buttons ----

void CUiPaintManagerXP::DrawPushButton(CDC& dc, PushButtonDrawInfo& info) {
  // Paints in layers: drop-down face and frame, main face, main frame, drop-down glyph, icon, then
  // skin image or text, and the focus mark last. Each layer covers the one before, so the order
  // has to be kept.
  if (info.m_rcItem.IsRectEmpty()) return;
  // Writes into the caller's struct, so the shared helpers called below also see the cleared
  // flags. The pushed flags are kept, and a disabled button that is pushed still gets its pushed
  // face.
  if (!info.m_bEnabled) info.m_bHover = info.m_bSpare = info.m_bFocus = false;
  TextState saved(dc);
  dc.SetBkMode(TRANSPARENT);
  const bool hover = info.m_bHover, pushed = info.m_bPushed, dropPushed = info.m_bPushedDropDown;
  int faceMain, faceDrop;
  if (hover || pushed || dropPushed) {
    faceMain = faceDrop = kClrFaceHover;
    // Hover alone and push alone share kClrFaceHover, and both together take the stronger
    // kClrXpHoverFace. Main and drop-down parts are judged separately, so pushing one while
    // hovering darkens only that one.
    if (pushed) faceMain = hover ? kClrXpHoverFace : kClrFaceHover;
    if (dropPushed) faceDrop = hover ? kClrXpHoverFace : kClrFaceHover;
    // With a separated drop-down, a pushed main part that is not hovered leaves the drop-down part
    // on the plain face.
    if (info.m_bSeparatedDropDown && pushed && !hover) faceDrop = kClrFace;
  } else {
    faceMain = faceDrop = info.m_bFlat ? kClrFace : COLOR_BTNFACE;
  }
  // Picks a colour pair in m_nIdCheckArea: 0 for hover, 1 for pushed, 2 for both, -1 for neither.
  // Pushed and hovered gives pair 2, which reads entries 4 and 5. If either entry is -1 the solid
  // face colour is used below.
  int pair = hover && (pushed || dropPushed) ? 2 : pushed || dropPushed ? 1 : hover ? 0 : -1;
  int gradFrom = pair >= 0 ? m_nIdCheckArea[pair * 2] : -1, gradTo = pair >= 0 ? m_nIdCheckArea[pair * 2 + 1] : -1;
  COLORREF frame = GetColor(hover || pushed || dropPushed || info.m_bFlat ? kClrXpHoverBorder : COLOR_3DDKSHADOW);
  // When the drop-down is separated, pushing the main part alone does not count here. The result
  // decides the drop-down's frame, and it is passed on for placing the content and shifting the
  // text.
  bool pushedLooking = (pushed && !info.m_bSeparatedDropDown) || dropPushed;
  CRect main, drop;
  paint::SplitDropDown(info, main, drop, 1);
  if (info.m_bDropDown) {
    if (!info.m_bTransparent) dc.FillSolidRect(&drop, GetColor(faceDrop));
    // Only a separated drop-down gets a frame of its own. If it is flat, the frame also needs
    // m_bDrawBorder, and hover when it does not look pushed.
    if (info.m_bSeparatedDropDown) {
      bool draw = pushedLooking ? (!info.m_bFlat || info.m_bDrawBorder)
                                : (!info.m_bFlat || (hover && info.m_bDrawBorder));
      if (draw) Frame(dc, drop, frame);
    }
  }
  // A transparent button skips the face fills so that the background shows through, but its
  // frames, glyph and content are still drawn.
  if (!info.m_bTransparent) {
    if (gradFrom >= 0 && gradTo >= 0)
      FillGradientRect(dc, main, GetColor(gradFrom), GetColor(gradTo), info.m_bHorz, 256);
    else
      dc.FillSolidRect(&main, GetColor(faceMain));
  }
  // A flat button is framed only when m_bDrawBorder is set and it is pushed or hovered. A button
  // that is not flat always has a frame, and hovering adds a second one around the whole item,
  // drop-down included.
  if (pushed || dropPushed) {
    if (!(info.m_bFlat && !info.m_bDrawBorder)) Frame(dc, main, frame);
  } else if (info.m_bFlat) {
    if (hover && info.m_bDrawBorder) Frame(dc, main, frame);
  } else {
    Frame(dc, main, frame);
    if (hover) Frame(dc, info.m_rcItem, frame);
  }
  if (info.m_bDropDown) {
    const CUiPaintGlyph& g = GetNamedGlyph(info.m_bHorz ? NamedGlyph::ChevronArrow : NamedGlyph::DropDownArrowVert);
    // The first match wins: disabled, then hovered with the drop-down pushed, then either of the
    // two, then the resting colour for flat or raised buttons.
    COLORREF c = !info.m_bEnabled        ? GetColor(kClrShadow)
                 : hover && dropPushed   ? GetColor(COLOR_HIGHLIGHTTEXT)
                 : hover || dropPushed   ? GetColor(kClrTextHover)
                 : info.m_bFlat          ? GetColor(kClrText)
                                         : GetColor(COLOR_BTNTEXT);
    COLORREF colors[2] = {0, c};
    DrawGlyphCentered(dc, drop, g, colors);
  }
  CRect rcText;
  // rcText is set by this call and is used by the text and focus steps below. An empty rectangle
  // there means no text is drawn.
  paint::DrawButtonContent(*this, dc, info, main, rcText, pushedLooking, hover);
  if (info.m_sText && *info.m_sText && !rcText.IsRectEmpty()) {
    // A text that names a skin image shows the image instead.
    CString name(info.m_sText);
    // Cuts the caption at the first parenthesis, which drops a mnemonic suffix. "Open(&O)" becomes
    // "Open", then "Open2.bmp", or "Open.bmp" on a transparent button.
    int paren = name.Find('(');
    if (paren >= 0) name = name.Left(paren);
    name += info.m_bTransparent ? ".bmp" : "2.bmp";
    // The image is drawn over the main part. Only when this returns false is the caption drawn as
    // text.
    if (!DrawSkinBitmap(dc, main.left, main.top, main.Width(), main.Height(), name, 2)) {
      if (pushedLooking) rcText.OffsetRect(GetPressShift());
      COLORREF c = !info.m_bEnabled      ? GetColor(COLOR_BTNSHADOW)
                   : hover && pushed     ? GetColor(kClrXpShadow)
                   : hover || pushed     ? GetColor(kClrTextHover)
                   : info.m_bFlat        ? GetColor(kClrText)
                                         : GetColor(COLOR_BTNTEXT);
      if (info.m_bHorz) {
        // The caller's font comes first, then bold for a default button, then the normal font.
        // FromHandle may give a temporary MFC wrapper that does not own the handle, so the pointer
        // must not be kept beyond this drawing.
        CFont* font = info.m_hFont ? CFont::FromHandle(info.m_hFont) : info.m_bDefault ? &m_FontBold : &m_FontNormal;
        CFont* old = dc.SelectObject(font);
        dc.SetTextColor(c);
        CRect r(rcText);
        dc.DrawText(info.m_sText, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        dc.SelectObject(old);
      } else {
        DrawTextOfPushButton(dc, info, rcText, c);
      }
    }
  }
  paint::DrawButtonFocus(dc, info, rcText);
}

void CUiPaintManagerXP::DrawButtonIcon(CDC& dc, bool bHorz, LPCSTR sText, CUiCommandIcon* pIcon, const CRect& rc,
                                       CRect& rcText, bool bPushed, bool bEnabled, bool bHover, UINT nAlignment) {
  // Without an icon the text gets the whole rectangle. Otherwise PlaceButtonIcon is handed rcText
  // to adjust around the icon.
  rcText = rc;
  if (!pIcon || pIcon->IsEmpty()) return;
  // The icon is placed as the classic style places it and painted the flat way.
  CRect rcIcon = PlaceButtonIcon(bHorz, sText, pIcon->GetSize(), rc, rcText, bPushed, nAlignment);
  if (!bEnabled) {
    // A blend colour of -1 means none is set and selects paint mode 2. Any other value selects
    // mode 3, which is given the blend colour and ratio as well.
    COLORREF blend = GetIconBlendColor();
    CBrush brush(GetColor(kClrXpDisabledIcon));
    pIcon->Paint(dc, rcIcon, blend != (COLORREF)-1 ? 3 : 2, (HBRUSH)brush.GetSafeHandle(), blend,
                 GetIconBlendRatio());
    return;
  }
  // With flag 1 the icon rests one pixel right and down. On hover, unless pushed, a shadow is
  // painted there and the icon is lifted two pixels up and left. For a cell starting at 10 the
  // shadow starts at 11 and the icon at 9; a pushed icon stays at 11.
  if (m_nXpFlags & 1) {
    rcIcon.OffsetRect(1, 1);
    if (bHover && !bPushed) {
      pIcon->Paint(dc, rcIcon, 1, GetBrush(COLOR_BTNSHADOW));
      rcIcon.OffsetRect(-2, -2);
    }
  }
  pIcon->Paint(dc, rcIcon);
}

void CUiPaintManagerXP::DrawSystemGlyph(CDC& dc, UINT nCmd, const CRect& rcIn, bool bHover, bool bPushed,
                                        bool bEnabled) {
  const CUiPaintGlyph* g = GetSystemCommandGlyph(nCmd);
  // A command without a system glyph draws nothing, so DrawMenuItem can call this for a row
  // without an icon and needs no check of its own.
  if (!g) return;
  CRect rc(rcIn);
  if (bPushed) rc.OffsetRect(GetPressShift());
  if (!bEnabled) {
    COLORREF c[2] = {0, GetColor(COLOR_BTNSHADOW)};
    DrawGlyphCentered(dc, rc, *g, c);
    return;
  }
  COLORREF c[2] = {0, GetColor(kClrText)};
  // The same lift as for icons, but the shadow stays at the glyph's normal position and only the
  // glyph moves.
  if (bHover && !bPushed && (m_nXpFlags & 1)) {
    COLORREF s[2] = {0, GetColor(COLOR_BTNSHADOW)};
    DrawGlyphCentered(dc, rc, *g, s);
    rc.OffsetRect(-2, -2);
  }
  DrawGlyphCentered(dc, rc, *g, c);
}

void CUiPaintManagerXP::DrawCaptionButton(CDC& dc, CaptionButtonDrawInfo& info) {
  CRect rc(info.m_rcItem);
  rc.NormalizeRect();
  if (rc.IsRectEmpty()) return;
  // Trims one pixel from the left or top so that both sizes are even. A button from 10 to 25 is 15
  // wide, so it starts at 11 and is 14 wide.
  if (rc.Width() % 2) rc.left += 1;
  if (rc.Height() % 2) rc.top += 1;
  int glyph = info.m_nGlyph;
  // Glyph 1 is replaced by glyph 16 on a filled caption, except in a floating frame.
  if (glyph == 1 && info.m_bOnFilledCaption && !info.m_bFloatingFrame) glyph = 16;
  COLORREF clr;
  if (!info.m_bEnabled) {
    clr = GetColor(COLOR_BTNSHADOW);
  } else if (info.m_bHover || info.m_bPushed) {
    dc.FillSolidRect(&rc, GetColor(info.m_bPushed ? kClrXpHoverFace : kClrFaceHover));
    CRect f(rc);
    // The frame lies one pixel outside the trimmed rectangle, so a hovered or pushed button can
    // paint beyond its item rectangle, and erasing the state has to cover that edge too.
    f.InflateRect(1, 1);
    Frame(dc, f, GetColor(info.m_bCaptionActive ? kClrXpHoverFace : kClrXpHoverBorder));
    clr = RGB(0, 0, 0);
  } else {
    clr = GetColor(info.m_bOnFilledCaption ? (info.m_bCaptionActive ? COLOR_HIGHLIGHTTEXT : COLOR_3DDKSHADOW)
                                           : COLOR_BTNHIGHLIGHT);
  }
  COLORREF colors[2] = {0, clr};
  DrawGlyphCentered(dc, rc, GetGlyph(glyph), colors);
}

// ---- menus ----

void CUiPaintManagerXP::FillIconColumn(CDC& dc, const CRect& rc, bool bRarelyUsed) {
  COLORREF solid = GetColor(bRarelyUsed ? kClrXpRarely : kClrFace);
  // Either id left at -1, or a low-colour screen, gives a solid column. Only this path uses the
  // shade for rarely used items; a gradient column looks the same for both kinds.
  if (m_nIdGradient[0] < 0 || m_nIdGradient[1] < 0 || GetScreenBitsPerPixel() <= 8) {
    dc.FillSolidRect(&rc, solid);
    return;
  }
  COLORREF from = GetColor(m_nIdGradient[0]), to = GetColor(m_nIdGradient[1]);
  if (IsThemedOffice()) {
    FillGradientRect(dc, rc, from, to, false, 256);
    return;
  }
  // The gradient covers the first 70% and the end colour fills the rest. A column 24 wide gets 16
  // pixels of gradient and 8 solid.
  CRect g(rc);
  g.right = rc.left + rc.Width() * 7 / 10;
  FillGradientRect(dc, g, from, to, false, 256);
  dc.FillSolidRect(g.right, rc.top, rc.right - g.right, rc.Height(), to);
}

// Layers go from back to front: icon column and text background, selection bar, texts and arrow,
// check marks, icon, in-place edit. The texts must be non-null, because they are measured and
// dereferenced; an empty accelerator text is skipped.
void CUiPaintManagerXP::DrawMenuItem(CDC& dc, MenuItemDrawInfo& info) {
  CRect row(info.m_rcItem);
  if (row.IsRectEmpty()) return;
  TextState saved(dc);
  CRect column(row);
  column.right = row.left + info.m_nIconAreaWidth;
  // The column then spans the whole row, which leaves the text background below with no width.
  if (info.m_bNoIconColumn) column = row;
  FillIconColumn(dc, column, info.m_bRarelyUsed);
  CRect textPart(row);
  textPart.left = column.right;
  dc.FillSolidRect(&textPart, GetColor(kClrXpMenuBack));
  // Solid colour for check cells when no gradient is set. On a selected row it is the stronger
  // shade, so that a checked cell still stands out from the selection bar, which uses
  // kClrFaceHover.
  COLORREF selection = GetColor(info.m_bSelected ? kClrXpHoverFace : kClrFaceHover);
  if (info.m_bSelected) {
    CRect s(row);
    // The bar stops one pixel above the row's bottom edge, which leaves a gap before the next row.
    s.bottom -= 1;
    dc.FillSolidRect(&s, GetColor(kClrFaceHover));
    Frame(dc, s, GetColor(kClrXpHoverBorder));
  }
  // Texts.
  CRect inset(row);
  inset.DeflateRect(3, 1);
  // Text starts at least 6 pixels after the icon area. With the row at 0 and an area of 24 it
  // starts at 30, not at the 3 left by the deflate.
  inset.left = std::max(inset.left, (LONG)(row.left + info.m_nIconAreaWidth + 6));
  CFont* old = dc.SelectObject(&m_FontNormal);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetColor(kClrText));
  // DSS_MONO makes DrawState paint the text with the given brush, which gives the disabled colour.
  // Enabled text needs no brush and uses the text colour set above. DST_PREFIXTEXT turns an
  // ampersand into an underline.
  UINT flags = DST_PREFIXTEXT | (info.m_bEnabled ? 0 : DSS_MONO);
  HBRUSH brush = info.m_bEnabled ? nullptr : GetBrush(COLOR_BTNSHADOW);
  auto drawText = [&](LPCSTR s, int x) {
    CRect m = MeasureText(dc, s, nullptr);
    int y = inset.top + (inset.Height() - m.Height()) / 2;
    ::DrawState(dc.GetSafeHdc(), brush, nullptr, (LPARAM)s, (WPARAM)strlen(s), x, y, m.Width() + 2, m.Height(),
                flags);
  };
  drawText(info.m_sText, inset.left);
  // Right-aligned, ending 16 pixels before the inset edge. With the row's right edge at 200 the
  // inset ends at 197, so a text 40 wide runs from 141 to 181.
  if (*info.m_sAccelText) drawText(info.m_sAccelText, inset.right - MeasureText(dc, info.m_sAccelText, nullptr).Width() - 16);
  dc.SelectObject(old);
  paint::DrawSubmenuArrow(*this, dc, row, info, GetColor(kClrText));
  const bool hasIcon = info.m_pIcon && !info.m_pIcon->IsEmpty();
  const CRect rcCell = paint::MenuIconCell(info, row);
  // The pairs are those of m_nIdCheckArea: 0 for the ticked extra box, 1 for a checked cell, 2 for
  // either on a selected row. Both ids have to be set for a gradient.
  auto fillCheck = [&](const CRect& r, int pair) {
    int from = m_nIdCheckArea[pair * 2], to = m_nIdCheckArea[pair * 2 + 1];
    if (from >= 0 && to >= 0) FillGradientRect(dc, r, GetColor(from), GetColor(to), true, 256);
    else dc.FillSolidRect(&r, selection);
  };
  if (info.m_bExtraCheckBox) {
    if (info.m_bExtraCheckBoxTicked) {
      // A square one pixel inside the row at its left edge: a row 22 high gives a box of 20 by 20.
      // An unticked box draws nothing.
      CRect box(row.left + 1, row.top + 1, row.left + row.Height() - 1, row.bottom - 1);
      fillCheck(box, info.m_bSelected ? 2 : 0);
      CPoint c = box.CenterPoint();
      DrawCheckMark(dc, c.x - 3, c.y - 3, GetColor(kClrText));
      Frame(dc, box, GetColor(kClrXpHoverBorder));
    }
  }
  if (info.m_bChecked || info.m_bRadio) {
    CRect check(rcCell);
    // Grows the cell by two pixels so that the fill and frame show around an icon painted over it
    // later.
    check.InflateRect(2, 2);
    fillCheck(check, info.m_bSelected ? 2 : 1);
    if (!hasIcon) paint::DrawMenuCheckGlyph(dc, rcCell, info.m_bChecked, GetColor(kClrText));
    Frame(dc, check, GetColor(kClrXpHoverBorder));
  }
  if (hasIcon) {
    CRect out;
    // A checked item is passed as pushed, which keeps its icon from lifting on hover. The text
    // rectangle that comes back is not needed here.
    DrawButtonIcon(dc, true, "", info.m_pIcon, rcCell, out, info.m_bChecked || info.m_bRadio, info.m_bEnabled,
                   info.m_bSelected, 5);
  } else {
    DrawSystemGlyph(dc, info.m_nCmdID, rcCell, info.m_bSelected, false, info.m_bEnabled);
  }
  if (!info.m_rcInPlaceEdit.IsRectEmpty()) {
    CRect e(info.m_rcInPlaceEdit);
    e.InflateRect(1, 2);
    if (info.m_bPopup) {
      // Widens the frame by the drop-down button's width, which DrawComboBoxFrame takes from the
      // same metric. The lines after the drawing take this back, so the edit area passed on does
      // not include the button.
      e.right += ::GetSystemMetrics(SM_CXHTHUMB);
      e.InflateRect(1, 1);
      ComboFrameDrawInfo cf(info.m_pHelperSrc, e, info.m_bSelected, info.m_bSelected && info.m_bInPlaceListOpen,
                            info.m_bEnabled);
      DrawComboBoxFrame(dc, cf);
      Frame(dc, e, GetColor(info.m_bSelected ? kClrXpHoverBorder : kClrFace));
      e.DeflateRect(1, 1);
      e.right -= ::GetSystemMetrics(SM_CXHTHUMB);
    } else {
      Frame(dc, e, GetColor(info.m_bSelected ? kClrXpHoverBorder : COLOR_3DLIGHT));
      e.DeflateRect(1, 1);
    }
    paint::FillInPlaceEdit(*this, dc, e, info, 3);
  }
}

void CUiPaintManagerXP::DrawMenuSeparator(CDC& dc, const CRect& rc, int nIconAreaWidth, bool bRarelyUsed, LPARAM,
                                          LPARAM) {
  if (rc.IsRectEmpty()) return;
  CRect column(rc);
  column.right = rc.left + nIconAreaWidth;
  // Continues the icon column through the separator, so its shading is not broken between items.
  FillIconColumn(dc, column, bRarelyUsed);
  dc.FillSolidRect(column.right, rc.top, rc.right - column.right, rc.Height(), GetColor(kClrXpMenuBack));
  int mid = rc.top + rc.Height() / 2;
  // The line starts 3 pixels after the column. In a separator 7 high it lies 3 pixels below the
  // top.
  dc.FillSolidRect(column.right + 3, mid, rc.right - column.right - 3, 1,
                   GetColor(bRarelyUsed ? kClrXpRarely : kClrFace));
}

void CUiPaintManagerXP::DrawMenuBorder(CDC& dc, const CRect& rcIn, CWnd*, LPARAM) {
  if (rcIn.IsRectEmpty()) return;
  CRect rc(rcIn);
  Frame(dc, rc, GetColor(kClrXpMenuBorder));
  rc.DeflateRect(1, 1);
  Frame(dc, rc, GetColor(kClrXpMenuBack));
  rc.DeflateRect(1, 1);
  // Moves the innermost frame's right and bottom edges in one more pixel. For a menu from 0 to 100
  // the three frames span 0 to 100, 1 to 99 and 2 to 97.
  rc.right -= 1, rc.bottom -= 1;
  Frame(dc, rc, GetColor(kClrXpMenuBack));
}

void CUiPaintManagerXP::DrawMenuJoinArea(CDC& dc, const CRect& rc, const CRect& rcExclude, int nSide, CWnd*,
                                         LPARAM) {
  if (rc.IsRectEmpty()) return;
  dc.FillSolidRect(&rc, GetColor(kClrXpFace));
  CRect ex(rcExclude);
  // Shrinks the excluded area by a pixel at both ends along the joint, so the border's corners are
  // still drawn while the stretch between them stays open.
  if (nSide <= 2) ex.DeflateRect(1, 0);
  else ex.DeflateRect(0, 1);
  dc.ExcludeClipRect(&ex);
  Frame(dc, rc, GetColor(kClrXpMenuBorder));
  // A null region removes all clipping from the DC, so a clip region the caller had selected is
  // gone after this call.
  dc.SelectClipRgn(nullptr);
}

void CUiPaintManagerXP::DrawExpandRowFace(CDC& dc, const CRect& rc, bool bPushed, CWnd* pPopup) {
  if (!bPushed) {
    CRect r(rc);
    r.bottom -= 1;
    // The resting face is an ordinary menu row with empty texts and command id -1, so it gets the
    // same column shading as its neighbours. The pushed face below is a push button instead.
    MenuItemDrawInfo item(pPopup, r, 0, "", "", nullptr, false, false, false, false, false, true, false, false,
                          false, (UINT)-1);
    DrawMenuItem(dc, item);
  } else {
    PushButtonDrawInfo pb(pPopup, true, rc, "", nullptr, true, true, true, false, true, true, false, false, 5,
                          nullptr, false, 0, false);
    DrawPushButton(dc, pb);
  }
}

void CUiPaintManagerXP::DrawMenuExpandRow(CDC& dc, const CRect& rc, bool bPushed, LPARAM, CWnd* pPopup, LPARAM) {
  DrawExpandRowFace(dc, rc, bPushed, pPopup);
  paint::DrawExpandGlyph(*this, dc, rc);
}

// ---- bars ----

void CUiPaintManagerXP::DrawToolbarChevron(CDC& dc, const CRect& rcIn, bool bHorz, bool bNoHiddenButtons,
                                           bool bEnabled, bool bPushed, bool bHover, CControlBar*, LPARAM,
                                           bool bTransparent) {
  CRect rc(rcIn);
  rc.NormalizeRect();
  paint::DrawChevronFace(*this, dc, rc, bEnabled, bPushed, bHover, bTransparent);
  const CUiPaintGlyph& arrow = *m_pChevronGlyphs[bHorz ? 0 : 2];
  const CUiPaintGlyph& mark = *m_pChevronGlyphs[bHorz ? 1 : 3];
  CSize d = GetPressShift();
  // The press shift is raised to at least 1 before scaling, so the zero shift of this style gives
  // a gap of 3 pixels from the edges.
  int gap = 3 * std::max<LONG>(1, bHorz ? d.cy : d.cx);
  CPoint pa, pm;
  if (bHorz) {
    pa = CPoint(rc.left + (rc.Width() - arrow.m_nWidth) / 2, rc.bottom - gap - arrow.m_nHeight);
    pm = CPoint(rc.left + (rc.Width() - mark.m_nWidth) / 2, rc.top + gap + 1);
  } else {
    pa = CPoint(rc.right - gap - arrow.m_nWidth, rc.top + (rc.Height() - arrow.m_nHeight) / 2);
    pm = CPoint(rc.left + gap + 1, rc.top + (rc.Height() - mark.m_nHeight) / 2);
    // Flag 4 exchanges the two positions on a vertical bar, putting the mark on the right and the
    // arrow on the left.
    if (m_nXpFlags & 4) std::swap(pa, pm);
  }
  COLORREF c[2] = {0, GetColor(bEnabled ? kClrText : COLOR_BTNSHADOW)};
  DrawGlyph(dc, pa.x, pa.y, arrow, c);
  // The mark is left out only when the bar is enabled and has no hidden buttons.
  if (!bNoHiddenButtons || !bEnabled) DrawGlyph(dc, pm.x, pm.y, mark, c);
}

void CUiPaintManagerXP::DrawBarSeparator(CDC& dc, const CRect& rc, bool bHorz, bool bTransparent, CObject*, LPARAM) {
  if (!bTransparent) dc.FillSolidRect(&rc, GetColor(kClrFace));
  CRect line;
  // A horizontal bar gets an upright line one pixel wide, kept one pixel clear of both ends. In a
  // separator 6 wide it lies at left + 3.
  if (bHorz) {
    int c = rc.left + rc.Width() / 2;
    line.SetRect(c, rc.top + 1, c + 1, rc.bottom - 1);
  } else {
    int c = rc.top + rc.Height() / 2;
    line.SetRect(rc.left + 1, c, rc.right - 1, c + 1);
  }
  dc.FillSolidRect(&line, GetColor(kClrXpDisabledIcon));
}

void CUiPaintManagerXP::DrawGripper(CDC& dc, GripperDrawInfo& info) {
  // Side bars and floating bars get a caption with text and return early. Other bars fall through
  // to the dotted grip further down.
  if (info.m_bSideBar || info.m_bFloating) {
    CRect cap(info.m_rcGripper);
    bool textCaption = info.m_bSideBar;
    // A floating bar that is not a side bar has the shadow colour whether active or not; only a
    // side bar's caption follows m_bActive.
    int back = !textCaption ? COLOR_BTNSHADOW : info.m_bActive ? COLOR_HIGHLIGHT : kClrXpFace;
    if (!info.m_bSkipBackground) dc.FillSolidRect(&cap, GetColor(back));
    bool inactive = textCaption && !info.m_bActive;
    if (inactive && !info.m_bFloating) DrawCutCornerFrame(dc, cap, GetColor(COLOR_BTNSHADOW), GetColor(COLOR_BTNSHADOW));
    if (!*info.m_sText || cap.IsRectEmpty()) return;
    TextState saved(dc);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetColor(inactive ? COLOR_BTNTEXT : COLOR_HIGHLIGHTTEXT));
    CFont* font = textCaption ? (info.m_bHorz ? &m_FontNormalVertXBC : &m_FontNormalBC)
                              : (info.m_bHorz ? &m_FontBoldVertXBC : &m_FontBoldBC);
    CFont* old = dc.SelectObject(font);
    if (!info.m_bHorz) {
      CRect t(cap);
      t.left += 2;
      dc.DrawText(info.m_sText, -1, &t, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
    } else {
      // The text is anchored near the bottom of the caption and centred across it by the font
      // height: a caption 20 wide with a font 14 high starts 3 pixels in. The rectangle has no
      // height, hence DT_NOCLIP, and the clip rectangle set here does the trimming. Removing it
      // afterwards also removes any clip region the caller had set.
      TEXTMETRIC tm{};
      dc.GetTextMetrics(&tm);
      dc.IntersectClipRect(&cap);
      CRect t(cap.left + (cap.Width() - tm.tmHeight) / 2, cap.bottom - 2, cap.right, cap.bottom - 2);
      dc.DrawText(info.m_sText, -1, &t, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE);
      dc.SelectClipRgn(nullptr);
    }
    dc.SelectObject(old);
    return;
  }
  CRect bar(info.m_rcBar);
  bar.DeflateRect(1, 1);
  dc.FillSolidRect(&bar, GetColor(kClrFace));
  // Dotted grip lines: every second row (vertical grippers) or column of a mixed colour.
  COLORREF face = GetColor(kClrFace), shadow = GetColor(COLOR_BTNSHADOW);
  // One part shadow to two parts face: shadow 128 and face 200 give (128 + 400) / 3 = 176. On a
  // low-colour screen the next step replaces the mix with the plain shadow colour.
  COLORREF line = dc.GetNearestColor(RGB((GetRValue(shadow) + 2 * GetRValue(face)) / 3,
                                         (GetGValue(shadow) + 2 * GetGValue(face)) / 3,
                                         (GetBValue(shadow) + 2 * GetBValue(face)) / 3));
  if (GetScreenBitsPerPixel() <= 8) line = shadow;
  CRect strip;
  // The grip is three pixels across. On a horizontal bar it covers left + 6 to left + 8, and the
  // loop paints its first, third, fifth row and so on; a vertical bar does the same with columns.
  if (info.m_bHorz) strip.SetRect(info.m_rcBar.left + 6, info.m_rcBar.top + 2, info.m_rcBar.left + 9, info.m_rcBar.bottom - 2);
  else strip.SetRect(info.m_rcBar.left + 3, info.m_rcBar.top + 6, info.m_rcBar.right - 2, info.m_rcBar.top + 9);
  for (int y = strip.top; y < strip.bottom; ++y)
    for (int x = strip.left; x < strip.right; ++x)
      if (info.m_bHorz ? (y - strip.top) % 2 == 0 : (x - strip.left) % 2 == 0) dc.SetPixel(x, y, line);
}

void CUiPaintManagerXP::DrawDockingFrame(CDC& dc, DockingFrameDrawInfo& info) {
  if (info.m_rcWindow.IsRectEmpty()) return;
  // Keeps the fill off the client area. The exclusion is still in force on return, since the
  // intersection at the end can only narrow the region further.
  dc.ExcludeClipRect(&info.m_rcClient);
  CRect rc(info.m_rcWindow);
  int fill = info.m_bFloating ? (info.m_bSideBar ? kClrXpDarkShadow : kClrXpFaceCopy) : kClrFace;
  dc.FillSolidRect(&rc, GetColor(fill));
  if (info.m_bFloating) {
    COLORREF s = GetColor(COLOR_BTNSHADOW);
    Frame(dc, rc, s);
    CRect in(rc);
    in.DeflateRect(1, 1);
    Frame(dc, in, s);
    // Adds a pixel just inside each corner of the inner frame, which softens the corners. For a
    // window from 0 to 100 these are at 2 and 97 on each axis.
    dc.SetPixel(in.left + 1, in.top + 1, s);
    dc.SetPixel(in.right - 2, in.top + 1, s);
    dc.SetPixel(in.left + 1, in.bottom - 2, s);
    dc.SetPixel(in.right - 2, in.bottom - 2, s);
  } else if (!info.m_bSideBar) {
    Frame(dc, rc, GetColor(COLOR_BTNFACE));
  }
  dc.IntersectClipRect(&info.m_rcWindow);
}

void CUiPaintManagerXP::DrawControlFrame(CDC& dc, ControlFrameDrawInfo& info) {
  CRect rc(info.m_rcItem);
  COLORREF w = GetColor(COLOR_WINDOW);
  // The frames grow outward, so this paints up to four pixels beyond the item. With its left edge
  // at 10 the window colour takes 10, 9 and 8. Edge 7 lights up on hover or focus, and edge 6 only
  // when both apply.
  for (int i = 0; i < 3; ++i, rc.InflateRect(1, 1)) Frame(dc, rc, w);
  bool any = info.m_bEnabled && (info.m_bHover || info.m_bFocus);
  bool both = info.m_bEnabled && info.m_bHover && info.m_bFocus;
  Frame(dc, rc, GetColor(any ? kClrXpHoverBorder : kClrFace));
  rc.InflateRect(1, 1);
  Frame(dc, rc, GetColor(both ? kClrXpHoverBorder : kClrFace));
}

void CUiPaintManagerXP::DrawComboDropButton(CDC& dc, const CRect& rcButton, bool bHover, bool bPushed,
                                            bool bEnabled) {
  PushButtonDrawInfo pb(nullptr, true, rcButton, "", nullptr, true, bHover, bPushed, false, bEnabled, true, false,
                        false, 5, nullptr, false, 0, false);
  DrawPushButton(dc, pb);
  CFont font;
  // CreatePointFont works in tenths of a point, so scaling by 96 over the DPI keeps the glyph's
  // pixel size constant: 6 points at 96 DPI and 3 points at 192 both come to 8 pixels.
  font.CreatePointFont(MulDiv(60, 96, dc.GetDeviceCaps(LOGPIXELSY)), "Marlett");
  TextState saved(dc);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetColor(!bEnabled ? COLOR_BTNSHADOW : bHover || bPushed ? kClrTextHover : kClrText));
  CFont* of = dc.SelectObject(&font);
  CRect g(rcButton);
  dc.DrawText("6", 1, &g, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  // The local font has to be deselected before it is destroyed at the end of the function, because
  // GDI cannot delete an object that is still selected.
  dc.SelectObject(of);
}

void CUiPaintManagerXP::DrawComboBoxFrame(CDC& dc, ComboFrameDrawInfo& info) {
  int saved = dc.SaveDC();
  CRect rc(info.m_rcItem);
  COLORREF inner = GetColor(info.m_bEnabled ? COLOR_WINDOW : COLOR_BTNFACE);
  COLORREF frame = GetColor(kClrFace), button = GetColor(kClrXpMenuBack);
  bool lit = info.m_bHover || info.m_bPushed;
  if (!info.m_bNoTopOuterBorder) Frame(dc, rc, frame);
  rc.DeflateRect(1, 1);
  Frame(dc, rc, button);
  CRect strip(rc);
  strip.DeflateRect(1, 1);
  // The drop-down strip is as wide as a scroll bar thumb, the same metric DrawMenuItem adds for a
  // popup's in-place edit.
  strip.left = strip.right - ::GetSystemMetrics(SM_CXHTHUMB);
  Frame(dc, strip, button);
  CRect s2(strip);
  s2.DeflateRect(1, 1);
  Frame(dc, s2, button);
  dc.FillSolidRect(strip.left - 2, rc.top + 1, 3, rc.Height() - 2, inner);
  if (lit) dc.FillSolidRect(&s2, button);
  dc.FillSolidRect(&strip, GetColor(kClrFace));
  // lit includes the pushed state, so an enabled pushed combo reaches DrawPushButton as both
  // hovered and pushed and gets the stronger face.
  DrawComboDropButton(dc, strip, lit, info.m_bPushed, info.m_bEnabled);
  // At rest the button's edge is painted over in the menu background colour. When lit, the button
  // keeps its own frame and the ring around the combo is redrawn in the face colour.
  if (!lit) {
    Frame(dc, strip, button);
  } else {
    CRect f(info.m_rcItem);
    f.DeflateRect(1, 1);
    Frame(dc, f, GetColor(kClrFace));
  }
  dc.RestoreDC(saved);
}

void CUiPaintManagerXP::DrawControlField(CDC& dc, ControlFieldDrawInfo& info) {
  if (info.m_bComboBox) {
    CUiPaintManager::DrawControlField(dc, info);
    return;
  }
  if (info.m_bEnabled && (info.m_bHover || info.m_bPushed)) {
    // The highlight frame lies one pixel outside the text rectangle, so the text fill that follows
    // does not need to avoid it.
    CRect f(info.m_rcText);
    f.InflateRect(1, 1);
    Frame(dc, f, GetColor(kClrXpHoverBorder));
  }
  FillControlFieldText(dc, info);
}

void CUiPaintManagerXP::DrawBarBorders(CDC& dc, BarBordersDrawInfo& info) {
  if (info.m_nKind == 2) {
    Frame(dc, info.m_rcItem, GetColor(COLOR_BTNSHADOW));
    return;
  }
  // Both colours are the bar face, so the borders blend into the bar. Only kind 2 above gets a
  // visible frame.
  DrawBarBordersByStyle(dc, info, GetColor(kClrFace), GetColor(kClrFace));
}

// ---- tabs ----

void CUiPaintManagerXP::DrawTabItem(CDC& dc, LPARAM, bool bTopLeft, bool bHorz, bool bHighlighted, bool bCenteredText,
                                    bool bSelected, bool bKeepIconCentered, bool bInvertText, const CRect& rcTab,
                                    int nTextBaseline, int nTextShift, CFont* pFont, LPCSTR sText,
                                    CUiCommandIcon* pIcon, LPARAM, LPARAM) {
  // Layout and drawing are left to the shared helper; this style supplies only the colours.
  // Highlighting an unselected tab changes just its text colour, while selection also changes the
  // face and edges.
  DrawTabItemWithColors(dc, bTopLeft, bHorz, bHighlighted, bCenteredText, bSelected, bKeepIconCentered, bInvertText,
                        rcTab, nTextBaseline, nTextShift, pFont, sText, pIcon,
                        GetColor(bSelected || bHighlighted ? COLOR_BTNTEXT : COLOR_BTNSHADOW),
                        GetColor(bSelected ? COLOR_BTNFACE : kClrXpFace),
                        GetColor(bSelected ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                        GetColor(bSelected ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW), GetColor(COLOR_BTNSHADOW));
}

void CUiPaintManagerXP::DrawTabClientArea(CDC& dc, const CRect& rc, LPARAM, const CRect& rcTabLine, UINT nEdge,
                                          bool bGroup, LPARAM, LPARAM) {
  DrawTabClientAreaWithColors(dc, rc, rcTabLine, nEdge, bGroup, GetColor(kClrXpMenuBack), GetColor(kClrXpFace),
                              RGB(0, 0, 0));
}

COLORREF CUiPaintManagerXP::GetTabTextColors(LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, bool bDisabled,
                                             LPARAM, LPARAM, LPARAM) {
  // Of all the arguments only the disabled flag affects the result.
  return GetColor(bDisabled ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
}

void CUiPaintManagerXP::DrawTabAreaFrame(CDC& dc, const CRect& rc, LPARAM, LPARAM) {
  Frame(dc, rc, GetColor(COLOR_BTNSHADOW));
}
