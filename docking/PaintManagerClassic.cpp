// The classic style: raised and sunken 3D frames in the button colours, a half-tone face for
// pushed buttons under the mouse and for rarely used menu items, embossed disabled text.
#include <algorithm>

#include "docking/PaintHelpers.h"
#include "docking/PaintManager.h"
#include "docking/UiBarQueries.h"
#include "docking/UiCommandIcon.h"

using paint::TextState;
using paint::WithoutMnemonic;

// ---- buttons ----

void CUiPaintManager::DrawPushButton(CDC& dc, PushButtonDrawInfo& info) {
  // The order of painting matters: drop-down part, face, frame, arrow, icon, text, focus. Later
  // steps lie on top of earlier ones.
  if (info.m_rcItem.IsRectEmpty()) return;
  // The flags are cleared in the caller's structure itself, so the helpers called below see the
  // same reduced state and a disabled button can't light up.
  if (!info.m_bEnabled) info.m_bHover = info.m_bSpare = info.m_bFocus = false;
  // The half-tone face needs hover together with a press. Clearing hover here means a split button
  // with either half pressed shows a solid face.
  if (info.m_bSeparatedDropDown && (info.m_bPushed || info.m_bPushedDropDown)) info.m_bHover = false;
  TextState saved(dc);
  dc.SetBkMode(TRANSPARENT);
  COLORREF face = GetColor(info.m_bHover || info.m_bPushed ? kClrFaceHover : kClrFace);
  // Pressing the main half of a split button leaves its arrow half raised. Without the split, the
  // arrow sinks together with the button.
  bool pushedLooking = (info.m_bPushed && !info.m_bSeparatedDropDown) || info.m_bPushedDropDown;
  CRect main, drop;
  paint::SplitDropDown(info, main, drop, 0);
  if (info.m_bDropDown) {
    if (!info.m_bTransparent) {
      if (info.m_bEnabled && pushedLooking && info.m_bHover) dc.FillRect(&drop, &m_brushHalftone);
      else dc.FillSolidRect(&drop, face);
    }
    if (info.m_bSeparatedDropDown) {
      if (pushedLooking) {
        // A flat button without a border stays frameless even while pressed.
        if (!(info.m_bFlat && !info.m_bDrawBorder))
          dc.Draw3dRect(&drop, GetColor(kClrShadowSunken), GetColor(kClrLightSunken));
      } else if (!info.m_bFlat || (info.m_bHover && info.m_bDrawBorder)) {
        dc.Draw3dRect(&drop, GetColor(kClrLight), GetColor(kClrShadow));
      }
    }
  }
  // Without a split, the face covers the whole item, including the drop-down area filled above.
  // The arrow therefore has to be drawn after this fill.
  CRect faceRect = info.m_bSeparatedDropDown ? main : info.m_rcItem;
  if (!info.m_bTransparent) {
    if (info.m_bEnabled && info.m_bPushed && info.m_bHover) dc.FillRect(&faceRect, &m_brushHalftone);
    else dc.FillSolidRect(&faceRect, face);
  }
  if (info.m_bPushed) {
    if (!(info.m_bFlat && !info.m_bDrawBorder))
      dc.Draw3dRect(&faceRect, GetColor(kClrShadowSunken), GetColor(kClrLightSunken));
  } else if (info.m_bFlat) {
    if (info.m_bHover && info.m_bDrawBorder) dc.Draw3dRect(&faceRect, GetColor(kClrLight), GetColor(kClrShadow));
  } else {
    dc.Draw3dRect(&faceRect, GetColor(kClrLight), GetColor(kClrShadow));
    if (info.m_bHover) {
      // Hover on a button that isn't flat adds two rings around the whole item, so both halves of
      // a split button light up as one.
      CRect outer(info.m_rcItem);
      dc.Draw3dRect(&outer, GetColor(kClrShadow), GetColor(kClrDarkShadow));
      outer.DeflateRect(1, 1);
      dc.Draw3dRect(&outer, GetColor(kClrLight), GetColor(kClrShadow));
    }
  }
  CSize shift = GetPressShift();
  if (info.m_bDropDown) {
    const CUiPaintGlyph& g = GetNamedGlyph(info.m_bHorz ? NamedGlyph::ChevronArrow : NamedGlyph::DropDownArrowVert);
    CRect r(drop);
    if (pushedLooking) r.OffsetRect(shift);
    COLORREF colors[2] = {0, GetColor(info.m_bEnabled ? kClrText : kClrShadow)};
    DrawGlyphCentered(dc, r, g, colors);
  }
  CRect rcText(main);
  if (!main.IsRectEmpty()) paint::DrawButtonContent(*this, dc, info, main, rcText, info.m_bPushed, info.m_bHover);
  if (info.m_sText && *info.m_sText && !rcText.IsRectEmpty()) {
    if (info.m_bPushed) rcText.OffsetRect(shift);
    // When disabled vertical text is embossed, DrawVerticalText uses its own two colours and
    // ignores this one.
    COLORREF clr = !info.m_bEnabled ? GetColor(COLOR_BTNFACE)
                   : (info.m_bHover || info.m_bPushed) ? GetColor(COLOR_3DDKSHADOW)
                                                        : GetColor(COLOR_BTNTEXT);
    DrawTextOfPushButton(dc, info, rcText, clr);
  }
  paint::DrawButtonFocus(dc, info, rcText);
}

void CUiPaintManager::DrawTextOfPushButton(CDC& dc, PushButtonDrawInfo& info, const CRect& rcText, COLORREF clr) {
  // This font is declared outside the branches because the pointer to it is used until the text is
  // drawn.
  CFont temp;
  CFont* font = nullptr;
  if (info.m_hFont) {
    font = CFont::FromHandle(info.m_hFont);
    if (!info.m_bHorz) {
      LOGFONT lf{};
      font->GetLogFont(&lf);
      // Escapement is in tenths of a degree, so 2700 makes the text run from top to bottom. A font
      // that is already rotated is used as it is.
      if (lf.lfEscapement == 0) {
        lf.lfEscapement = lf.lfOrientation = 2700;
        temp.CreateFontIndirect(&lf);
        font = &temp;
      }
    }
  } else if (info.m_bHorz) {
    font = info.m_bDefault ? &m_FontBold : &m_FontNormal;
  } else {
    font = info.m_bDefault ? &m_FontBoldVert : &m_FontNormalVert;
  }
  // The text is measured without its ampersand, which DST_PREFIXTEXT doesn't draw. Counting it
  // would move the visible text to the left of the centre.
  CString plain = WithoutMnemonic(info.m_sText);
  if (info.m_bHorz) {
    CFont* old = dc.SelectObject(font);
    CRect m = MeasureText(dc, plain, nullptr);
    // A 40-pixel text in a 60-pixel area starts 10 pixels in. A text wider than the area gives a
    // negative offset and overhangs equally at both ends.
    int x = rcText.left + (rcText.Width() - m.Width()) / 2, y = rcText.top + (rcText.Height() - m.Height()) / 2;
    dc.SetTextColor(clr);
    UINT flags = DST_PREFIXTEXT | (info.m_bEnabled ? 0 : m_nDisabledTextState);
    // DrawState uses a brush for DSS_MONO alone, so the other states pass none.
    HBRUSH brush = info.m_bEnabled || m_nDisabledTextState != DSS_MONO ? nullptr : GetBrush(COLOR_BTNSHADOW);
    ::DrawState(dc.GetSafeHdc(), brush, nullptr, (LPARAM)info.m_sText, (WPARAM)strlen(info.m_sText), x, y,
                rcText.Width(), rcText.Height(), flags);
    dc.SelectObject(old);
  } else {
    // Embossing applies just to the DSS_DISABLED style. With another disabled style, the vertical
    // text is drawn once in clr.
    DrawVerticalText(dc, info.m_sText, rcText, font, clr, !info.m_bEnabled && m_nDisabledTextState == DSS_DISABLED);
  }
}

// Text running top to bottom centred across the rectangle, with the mnemonic underlined by hand.
void CUiPaintManager::DrawVerticalText(CDC& dc, const CString& sText, const CRect& rcText, CFont* pFont,
                                       COLORREF clrText, bool bEmboss) {
  CString plain = WithoutMnemonic(sText);
  // Once the ampersand is gone, its index points at the mnemonic letter. For "S&ave" amp is 1, and
  // the widths of "S" and "Sa" in "Save" give the start and end of the underline.
  int amp = sText.Find('&');
  CFont* old = dc.SelectObject(pFont);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  CRect r(rcText);
  // With the rotated font, the anchor is the right side of the text column and the letters extend
  // to its left. An area 20 wide with a font height of 14 puts the anchor 4 pixels from the right
  // edge.
  r.left = rcText.right - (rcText.Width() - tm.tmHeight) / 2 - 1;
  r.right = r.left + rcText.Width();
  r.top = rcText.top + 2;
  // Centre the text along the button.
  int len = dc.GetTextExtent(plain).cx;
  // A text of 30 in a height of 50 starts 10 down. The minimum of 2 keeps the beginning of an
  // overlong text visible and lets its end run off.
  r.top = rcText.top + std::max<LONG>(2, (rcText.Height() - len) / 2);
  auto draw = [&](int dx, int dy, COLORREF c) {
    dc.SetTextColor(c);
    CRect t(r);
    t.OffsetRect(dx, dy);
    dc.DrawText(plain, &t, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE);
    if (amp >= 0 && amp + 1 < sText.GetLength()) {
      int from = dc.GetTextExtent(plain.Left(amp)).cx, to = dc.GetTextExtent(plain.Left(amp + 1)).cx;
      CPen pen(PS_SOLID, 1, c);
      // The pen must be deselected again before it goes out of scope, since GDI can't delete an
      // object that is still selected.
      CPen* op = dc.SelectObject(&pen);
      int x = t.left - tm.tmDescent;
      dc.MoveTo(x, t.top + from);
      dc.LineTo(x, t.top + to);
      dc.SelectObject(op);
    }
  };
  if (bEmboss) {
    // The light copy goes first, one pixel down and to the right, so that the dark copy covers it
    // except along the edges. The other order would hide the dark text.
    draw(1, 1, GetColor(COLOR_BTNHIGHLIGHT));
    draw(0, 0, GetColor(COLOR_BTNSHADOW));
  } else {
    draw(0, 0, clrText);
  }
  dc.SelectObject(old);
}

// Bit 1 puts the icon at the start, bit 2 at the end of a horizontal button, and bit 4 centres it
// across the button. With no bits set, the icon stays in the top-left corner and the text keeps
// the whole area.
CRect CUiPaintManager::PlaceButtonIcon(bool bHorz, LPCSTR sText, CSize size, const CRect& rc, CRect& rcText,
                                       bool bPushed, UINT nAlignment) {
  rcText = rc;
  bool hasText = sText && *sText;
  CRect rcIcon(rc.TopLeft(), size);
  if (bHorz) {
    // Bit 1 wins if both side bits are set.
    if (nAlignment & 1) {
      if (hasText) {
        rcIcon.OffsetRect(3, 0);
        // The icon is moved in by 3, so a 16-pixel icon covers 3 to 18 and the text starts right
        // after it at 19.
        rcText.left = rc.left + size.cx + 3;
      } else {
        rcIcon.OffsetRect((rc.Width() - size.cx) / 2, 0);
      }
    } else if (nAlignment & 2) {
      if (hasText) {
        // The buttons that put the icon after the text paint at their window's origin.
        rcIcon.MoveToXY(rc.right - size.cx - 3, rc.top + (rc.Height() - size.cy) / 2);
        rcText.left = 3;
        // With a button 80 wide at the origin and a 16-pixel icon, the icon starts at 61 and the
        // text runs from 3 to 61.
        rcText.right = rc.Width() - size.cx - 3;
      } else {
        rcIcon.OffsetRect((rc.Width() - size.cx) / 2, 0);
      }
    }
    if (nAlignment & 4) rcIcon.MoveToY(rc.top + (rc.Height() - size.cy) / 2);
  } else {
    if (nAlignment & 1) {
      if (hasText) {
        rcIcon.OffsetRect(0, 3);
        rcText.top = rc.top + size.cy + 3;
      } else {
        rcIcon.OffsetRect(0, (rc.Height() - size.cy) / 2);
      }
    }
    if (nAlignment & 4) rcIcon.MoveToX(rc.left + (rc.Width() - size.cx) / 2);
  }
  // Just the icon moves when pressed. rcText is returned unshifted, and DrawPushButton moves the
  // text itself, so shifting it here too would move it twice.
  if (bPushed) rcIcon.OffsetRect(GetPressShift());
  return rcIcon;
}

void CUiPaintManager::DrawButtonIcon(CDC& dc, bool bHorz, LPCSTR sText, CUiCommandIcon* pIcon, const CRect& rc,
                                     CRect& rcText, bool bPushed, bool bEnabled, bool, UINT nAlignment) {
  // The text area is set before the icon test, so a button without an icon still gets the full
  // rectangle for its text.
  rcText = rc;
  if (!pIcon || pIcon->IsEmpty()) return;
  CRect rcIcon = PlaceButtonIcon(bHorz, sText, pIcon->GetSize(), rc, rcText, bPushed, nAlignment);
  if (bEnabled) pIcon->Paint(dc, rcIcon);
  else pIcon->Paint(dc, rcIcon, 2, GetBrush(COLOR_BTNSHADOW));
}

void CUiPaintManager::DrawSystemGlyph(CDC& dc, UINT nCmd, const CRect& rcIn, bool bHover, bool bPushed,
                                      bool bEnabled) {
  const CUiPaintGlyph* g = GetSystemCommandGlyph(nCmd);
  // Having no glyph is a normal case: DrawMenuItem calls this for each item that has no icon of
  // its own.
  if (!g) return;
  CRect rc(rcIn);
  if (bPushed) rc.OffsetRect(GetPressShift());
  if (bEnabled) {
    COLORREF colors[2] = {0, GetColor(bHover ? COLOR_HIGHLIGHTTEXT : kClrText)};
    DrawGlyphCentered(dc, rc, *g, colors);
  } else {
    COLORREF light[2] = {0, GetColor(kClrLight)}, dark[2] = {0, GetColor(kClrShadow)};
    CRect r1(rc);
    r1.OffsetRect(1, 1);
    // A disabled glyph is embossed like disabled text, with the light copy first and the dark one
    // over it.
    DrawGlyphCentered(dc, r1, *g, light);
    DrawGlyphCentered(dc, rc, *g, dark);
  }
}

void CUiPaintManager::DrawCaptionButton(CDC& dc, CaptionButtonDrawInfo& info) {
  if (info.m_rcItem.IsRectEmpty()) return;
  CRect rc(info.m_rcItem);
  rc.NormalizeRect();
  // Trimming to even sizes and then adding one pixel at the left and top makes the final width and
  // height odd. Outside a floating frame, a width of 15 goes to 14, 16 and then 17.
  if (rc.Width() % 2) rc.left += 1;
  if (rc.Height() % 2) rc.top += 1;
  int glyph = info.m_nGlyph == 1 ? 21 : info.m_nGlyph;
  if (!info.m_bFloatingFrame) rc.InflateRect(1, 1);
  rc.left -= 1;
  rc.top -= 1;
  dc.FillSolidRect(&rc, GetColor(COLOR_BTNFACE));
  // The glyph has its own rectangle, so a press moves the glyph while the frame and background
  // stay in place.
  CRect g(rc);
  if (info.m_bPushed) g.OffsetRect(1, 1);
  COLORREF colors[2] = {0, info.m_bEnabled ? RGB(0, 0, 0) : GetColor(COLOR_BTNSHADOW)};
  DrawGlyphCentered(dc, g, GetGlyph(glyph), colors);
  // A press outranks hover, and a disabled button keeps the plain raised frame whatever its other
  // flags say.
  if (info.m_bEnabled && info.m_bPushed) {
    dc.Draw3dRect(&rc, GetColor(COLOR_BTNSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
  } else if (info.m_bEnabled && info.m_bHover) {
    dc.Draw3dRect(&rc, GetColor(COLOR_BTNFACE), GetColor(COLOR_3DDKSHADOW));
    CRect in(rc);
    in.DeflateRect(1, 1);
    dc.Draw3dRect(&in, GetColor(COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNSHADOW));
  } else {
    dc.Draw3dRect(&rc, GetColor(COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNSHADOW));
  }
}


void CUiPaintManager::DrawDropDivider(CDC& dc, const CRect& rc, bool bBefore, bool bHorz) {
  COLORREF c = GetColor(COLOR_BTNTEXT);
  if (bHorz) {
    // The mark is centred on the boundary between items, so it reaches into both neighbours. At x
    // = 50 the stem covers 49 and 50, and its end caps cover 47 to 52 before they taper to 48 to
    // 51.
    int x = bBefore ? rc.left : rc.right;
    int top = rc.top - 1, bottom = rc.bottom + 1;
    dc.FillSolidRect(x - 1, top, 2, bottom - top, c);
    dc.FillSolidRect(x - 3, top, 6, 1, c);
    dc.FillSolidRect(x - 2, top + 1, 4, 2, c);
    dc.FillSolidRect(x - 3, bottom - 1, 6, 1, c);
    dc.FillSolidRect(x - 2, bottom - 3, 4, 2, c);
  } else {
    int y = bBefore ? rc.top : rc.bottom;
    int left = rc.left - 1, right = bBefore ? rc.right + 1 : rc.right;
    dc.FillSolidRect(left, y - 1, right - left, 2, c);
    dc.FillSolidRect(left, y - 3, 1, 6, c);
    dc.FillSolidRect(left + 1, y - 2, 2, 4, c);
    dc.FillSolidRect(right - 1, y - 3, 1, 6, c);
    dc.FillSolidRect(right - 3, y - 2, 2, 4, c);
  }
}

void CUiPaintManager::DrawDragMarker(CDC& dc, const CRect& rc) {
  if (!dc.RectVisible(&rc)) return;
  COLORREF c = GetColor(COLOR_BTNTEXT);
  CRect r(rc);
  dc.Draw3dRect(&r, c, c);
  r.DeflateRect(1, 1);
  // The second ring lies directly inside the first in the same colour, which makes a solid frame
  // two pixels thick.
  dc.Draw3dRect(&r, c, c);
}

// The mark fills a 7 by 7 square from (x, y), so callers that want it centred pass the centre
// minus 3. Its upper edge falls from (0, 2) to (2, 4), then climbs from (3, 3) to (6, 0). The
// inverted colour runs below both strokes and keeps the mark readable on a dark background.
void CUiPaintManager::DrawCheckMark(CDC& dc, int x, int y, COLORREF clr) {
  COLORREF c2 = dc.GetNearestColor(InvertRGB(clr));
  for (int i = 0; i < 3; ++i) {
    dc.SetPixel(x + i, y + i + 2, clr);
    dc.SetPixel(x + i, y + i + 3, clr);
    dc.SetPixel(x + i, y + i + 4, c2);
  }
  for (int i = 0; i < 4; ++i) {
    dc.SetPixel(x + i + 3, y - i + 3, clr);
    dc.SetPixel(x + i + 3, y - i + 4, clr);
    dc.SetPixel(x + i + 3, y - i + 5, c2);
  }
}

void CUiPaintManager::DrawRadioDot(CDC& dc, int x, int y, COLORREF clr) {
  COLORREF c2 = dc.GetNearestColor(InvertRGB(clr));
  // The inverted copy is drawn first, one pixel down and to the right, so the real dot covers all
  // of it but a thin rim.
  for (auto [col, dx] : {std::pair{c2, 1}, std::pair{clr, 0}}) {
    CPen pen(PS_SOLID, 1, col);
    CBrush brush(col);
    CPen* op = dc.SelectObject(&pen);
    CBrush* ob = dc.SelectObject(&brush);
    dc.Ellipse(x + dx, y + dx, x + dx + 6, y + dx + 6);
    dc.SelectObject(op);
    dc.SelectObject(ob);
  }
}

void CUiPaintManager::DrawCutCornerFrame(CDC& dc, int x, int y, int cx, int cy, COLORREF clrTopLeft,
                                         COLORREF clrBottomRight) {
  // Each line stops one pixel short of the corners, so the four corner pixels keep the background
  // and the frame looks rounded.
  dc.FillSolidRect(x + 1, y, cx - 2, 1, clrTopLeft);
  dc.FillSolidRect(x, y + 1, 1, cy - 2, clrTopLeft);
  dc.FillSolidRect(x + cx - 1, y + 1, 1, cy - 2, clrBottomRight);
  dc.FillSolidRect(x + 1, y + cy - 1, cx - 2, 1, clrBottomRight);
}

void CUiPaintManager::DrawCutCornerFrame(CDC& dc, const CRect& rc, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  DrawCutCornerFrame(dc, rc.left, rc.top, rc.Width(), rc.Height(), clrTopLeft, clrBottomRight);
}

// ---- menus ----

void CUiPaintManager::DrawMenuItem(CDC& dc, MenuItemDrawInfo& info) {
  CRect row(info.m_rcItem);
  if (row.IsRectEmpty()) return;
  TextState saved(dc);
  COLORREF back = GetColor(info.m_bSelected ? COLOR_HIGHLIGHT : kClrFace);
  COLORREF text = GetColor(info.m_bSelected ? COLOR_HIGHLIGHTTEXT : kClrText);
  // The row is painted in layers: face, half-tone or highlight, texts, submenu arrow, icon and
  // check area, and last the edit field. Later parts rely on the earlier fills.
  dc.FillSolidRect(&row, GetColor(kClrFace));
  if (info.m_bRarelyUsed) {
    // The band reaches past the row by 3 pixels at the left and 4 at the right. DrawMenuSeparator
    // uses the same amounts, so a run of rarely used entries has no gaps.
    CRect wide(row.left - 3, row.top, row.right + 4, row.bottom);
    dc.FillRect(&wide, &m_brushHalftone);
    // Just the first item of a run gets the dark top line and just the last the light bottom line,
    // so the whole run looks like one sunken panel.
    if (!info.m_bRarelyUsedPrev) dc.FillSolidRect(wide.left, wide.top, wide.Width(), 1, GetColor(COLOR_BTNSHADOW));
    if (!info.m_bRarelyUsedNext)
      dc.FillSolidRect(wide.left, wide.bottom - 1, wide.Width(), 1, GetColor(COLOR_BTNHIGHLIGHT));
  }
  bool hasIcon = info.m_pIcon && !info.m_pIcon->IsEmpty();
  bool iconArea = hasIcon || info.m_bChecked || info.m_bRadio;
  CRect textPart(row);
  textPart.left += info.m_nIconAreaWidth;
  // A rarely used item keeps its half-tone until it is selected. An item with an icon or a check
  // highlights the text part alone, so the icon cell keeps its own background.
  if (!(info.m_bRarelyUsed && !info.m_bSelected)) dc.FillSolidRect(iconArea ? &textPart : &row, back);
  // Texts.
  CRect inset(textPart);
  inset.DeflateRect(6, 3);
  CFont* old = dc.SelectObject(&m_FontNormal);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(text);
  UINT flags = DST_PREFIXTEXT | (info.m_bEnabled ? 0 : m_nDisabledTextState);
  auto drawText = [&](LPCSTR s, int x) {
    CRect m = MeasureText(dc, WithoutMnemonic(s), nullptr);
    int y = inset.top + (inset.Height() - m.Height()) / 2;
    ::DrawState(dc.GetSafeHdc(), nullptr, nullptr, (LPARAM)s, (WPARAM)strlen(s), x, y, m.Width() + 2, m.Height(),
                flags);
    return m.Width();
  };
  drawText(info.m_sText, inset.left);
  if (*info.m_sAccelText) {
    int w = MeasureText(dc, info.m_sAccelText, nullptr).Width();
    // The shortcut text is aligned by its right end. With a row ending at 200, the inset ends at
    // 194 and the text at 178.
    drawText(info.m_sAccelText, inset.right - w - 16);
  }
  dc.SelectObject(old);
  paint::DrawSubmenuArrow(*this, dc, row, info, GetColor(info.m_bSelected ? COLOR_HIGHLIGHTTEXT : kClrText));
  // Icon cell and check area.
  const CRect rcCell = paint::MenuIconCell(info, row);
  if (info.m_bExtraCheckBox) {
    if (info.m_bExtraCheckBoxTicked) {
      // The box is a square derived from the row height: a row of 22 gives 19 by 19. An unticked
      // box draws nothing here.
      CRect box(row.left + 1, row.top + 1, row.left + row.Height() - 2, row.bottom - 2);
      dc.FillRect(&box, &m_brushHalftone);
      CPoint c = box.CenterPoint();
      DrawCheckMark(dc, c.x - 3, c.y - 3, GetColor(kClrText));
      dc.Draw3dRect(&box, GetColor(kClrShadow), GetColor(kClrLight));
    }
  }
  CRect check(rcCell);
  check.InflateRect(2, 2);
  // The half-tone goes down before the icon, which would otherwise be covered.
  if (info.m_bChecked || info.m_bRadio) dc.FillRect(&check, &m_brushHalftone);
  if (hasIcon) {
    if (info.m_bEnabled) info.m_pIcon->Paint(dc, rcCell);
    else info.m_pIcon->Paint(dc, rcCell, 2, GetBrush(COLOR_BTNSHADOW));
    // A checked item is left out because it gets a sunken frame on the same rectangle further
    // down.
    if (info.m_bSelected && info.m_bEnabled && !info.m_bChecked && !info.m_bRadio)
      dc.Draw3dRect(&check, GetColor(kClrLight), GetColor(kClrShadow));
  } else {
    DrawSystemGlyph(dc, info.m_nCmdID, rcCell, info.m_bSelected, false, info.m_bEnabled);
  }
  if (info.m_bChecked || info.m_bRadio) {
    // If the item has an icon, no tick or dot is drawn, and the sunken frame alone shows the
    // checked state.
    if (!hasIcon) paint::DrawMenuCheckGlyph(dc, rcCell, info.m_bChecked, GetColor(kClrText));
    dc.Draw3dRect(&check, GetColor(kClrShadow), GetColor(kClrLight));
  }
  // In-place edit field.
  if (!info.m_rcInPlaceEdit.IsRectEmpty()) {
    CRect e(info.m_rcInPlaceEdit);
    // The frame is built outside the edit field and then shrunk twice. A field from 50 to 100
    // grows to 48 to 102 and is back at 50 to 100 when it is filled. The bottom grows by 3, so the
    // fill ends one pixel lower than the field.
    e.left -= 2, e.top -= 2, e.right += 2, e.bottom += 3;
    if (info.m_bPopup) {
      int thumb = ::GetSystemMetrics(SM_CXHTHUMB);
      e.right += thumb;
      ComboFrameDrawInfo cf(info.m_pHelperSrc, e, info.m_bSelected, info.m_bSelected && info.m_bInPlaceListOpen,
                            info.m_bEnabled);
      cf.m_bNoTopOuterBorder = true;
      DrawComboBoxFrame(dc, cf);
      e.DeflateRect(1, 1);
      // The arrow's width was added for the combo frame alone. It is taken off again so that the
      // edit fill doesn't paint over the arrow.
      e.right -= thumb;
    } else {
      dc.Draw3dRect(&e, GetColor(COLOR_BTNFACE), GetColor(COLOR_BTNFACE));
      e.DeflateRect(1, 1);
      if (info.m_bSelected) dc.Draw3dRect(&e, GetColor(COLOR_BTNSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
      else dc.Draw3dRect(&e, GetColor(COLOR_BTNFACE), GetColor(COLOR_BTNFACE));
    }
    e.DeflateRect(1, 1);
    paint::FillInPlaceEdit(*this, dc, e, info, 2);
  }
}

void CUiPaintManager::DrawMenuSeparator(CDC& dc, const CRect& rc, int, bool bRarelyUsed, LPARAM, LPARAM) {
  if (rc.IsRectEmpty()) return;
  if (bRarelyUsed) {
    CRect wide(rc.left - 3, rc.top, rc.right + 4, rc.bottom);
    dc.FillRect(&wide, &m_brushHalftone);
  } else {
    dc.FillSolidRect(&rc, GetColor(kClrFace));
  }
  int inset = ::GetSystemMetrics(SM_CXSMICON) / 2, mid = rc.top + rc.Height() / 2;
  CRect line(rc.left + inset, mid - 1, rc.right - inset, mid + 1);
  // On the half-tone band the upper line uses the face colour instead of the shadow, which makes
  // the separator fainter there.
  dc.Draw3dRect(&line, GetColor(bRarelyUsed ? kClrFace : kClrShadow), GetColor(kClrLight));
}

void CUiPaintManager::DrawMenuExpandRow(CDC& dc, const CRect& rc, bool bPushed, LPARAM, CWnd* pPopup, LPARAM) {
  if (bPushed) {
    dc.FillRect(&rc, &m_brushHalftone);
    dc.Draw3dRect(&rc, GetColor(kClrLight), GetColor(kClrShadow));
  } else {
    // An unpressed row borrows the background of an ordinary menu item. The texts are empty
    // strings, not null, because DrawMenuItem reads their first character.
    MenuItemDrawInfo item(pPopup, rc, 0, "", "", nullptr, false, false, false, false, false, true, false, false,
                          false, (UINT)-1);
    DrawMenuItem(dc, item);
  }
  paint::DrawExpandGlyph(*this, dc, rc);
}

void CUiPaintManager::DrawToolbarChevron(CDC& dc, const CRect& rcIn, bool bHorz, bool bNoHiddenButtons,
                                         bool bEnabled, bool bPushed, bool bHover, CControlBar*, LPARAM,
                                         bool bTransparent) {
  CRect rc(rcIn);
  rc.NormalizeRect();
  if (!dc.RectVisible(&rc)) return;
  const CUiPaintGlyph& arrow = GetNamedGlyph(bHorz ? NamedGlyph::ChevronArrow : NamedGlyph::ChevronArrowVert);
  const CUiPaintGlyph& mark = GetNamedGlyph(bHorz ? NamedGlyph::HiddenButtonsMark : NamedGlyph::DoubleChevron);
  paint::DrawChevronFace(*this, dc, rc, bEnabled, bPushed, bHover, bTransparent);
  CSize d = GetPressShift();
  CPoint pa, pm;
  if (bHorz) {
    // The margin grows with the press shift but stays at 3 even if the shift is 0; a shift of 2
    // gives 6. This leaves room for the glyphs to move when pressed.
    int gy = 3 * std::max<LONG>(d.cy, 1);
    pa = CPoint(rc.left + (rc.Width() - arrow.m_nWidth) / 2, rc.bottom - gy - arrow.m_nHeight);
    pm = CPoint(rc.left + (rc.Width() - mark.m_nWidth) / 2, rc.top + gy);
  } else {
    int gx = 3 * std::max<LONG>(d.cx, 1);
    pa = CPoint(rc.left + gx, rc.top + (rc.Height() - arrow.m_nHeight) / 2);
    pm = CPoint(rc.right - gx - mark.m_nWidth, rc.top + (rc.Height() - mark.m_nHeight) / 2);
  }
  if (bPushed) pa.Offset(d), pm.Offset(d);
  if (bEnabled) {
    COLORREF c[2] = {0, GetColor(kClrText)};
    DrawGlyph(dc, pa.x, pa.y, arrow, c);
    if (!bNoHiddenButtons) DrawGlyph(dc, pm.x, pm.y, mark, c);
  } else {
    COLORREF l[2] = {0, GetColor(COLOR_BTNHIGHLIGHT)}, s[2] = {0, GetColor(COLOR_BTNSHADOW)};
    // When disabled, just the arrow is drawn, embossed, and the mark for hidden buttons is left
    // out.
    DrawGlyph(dc, pa.x + 1, pa.y + 1, arrow, l);
    DrawGlyph(dc, pa.x, pa.y, arrow, s);
  }
}

// ---- frames of controls ----

void CUiPaintManager::DrawComboBoxFrame(CDC& dc, ComboFrameDrawInfo& info) {
  CRect rc(info.m_rcItem);
  bool lit = info.m_bHover || info.m_bPushed;
  // Callers that place the combo frame inside a border of their own set this flag, and the
  // outermost ring is then left as it was.
  if (!info.m_bNoTopOuterBorder) {
    if (lit) dc.Draw3dRect(&rc, GetColor(kClrShadowSunken), GetColor(kClrLightSunken));
    else dc.Draw3dRect(&rc, GetColor(kClrFace), GetColor(kClrFace));
  }
  rc.DeflateRect(1, 1);
  COLORREF in = GetColor(info.m_bEnabled ? kClrFace : kClrLight);
  dc.Draw3dRect(&rc, in, in);
  CRect strip(rc);
  strip.left = strip.right - ::GetSystemMetrics(SM_CXHTHUMB);
  dc.Draw3dRect(&strip, GetColor(kClrFace), GetColor(kClrFace));
  CRect inner(strip);
  inner.DeflateRect(1, 1);
  dc.Draw3dRect(&inner, GetColor(kClrLight), GetColor(kClrLight));
  // This three-pixel strip covers the seam between the edit field and the arrow button, so the
  // field's background seems to run up to the button.
  dc.FillSolidRect(strip.left - 2, rc.top + 1, 3, rc.Height() - 2,
                   GetColor(info.m_bEnabled ? COLOR_WINDOW : kClrFace));
  if (lit) dc.FillSolidRect(&inner, GetColor(kClrFace));
  CRect button(inner);
  button.left += 1;
  CFont font;
  // The size is in tenths of a point, and scaling by 96 / DPI cancels the font's own DPI scaling.
  // At 96 DPI it is 6 points and at 192 DPI 3 points, both 8 pixels high.
  font.CreatePointFont(MulDiv(60, 96, dc.GetDeviceCaps(LOGPIXELSY)), "Marlett");
  // Hover is passed as false while the button is pressed, so DrawPushButton uses a solid face and
  // not the half-tone.
  PushButtonDrawInfo pb(info.m_pHelperSrc, true, button, "", nullptr, true, info.m_bHover && !info.m_bPushed,
                        info.m_bPushed, false, info.m_bEnabled, true, false, false, 5, nullptr, false, 0, false);
  DrawPushButton(dc, pb);
  TextState saved(dc);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetColor(info.m_bEnabled ? kClrText : kClrShadow));
  CFont* of = dc.SelectObject(&font);
  CRect g(button);
  if (info.m_bPushed) g.OffsetRect(GetPressShift());
  // In the Marlett font the character 6 is a down arrow.
  dc.DrawText("6", 1, &g, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  dc.SelectObject(of);
  // This comes last because it covers the edge of the button drawn above, so an idle combo box
  // looks flat.
  if (!lit) dc.Draw3dRect(&button, GetColor(kClrLight), GetColor(kClrLight));
}

void CUiPaintManager::DrawControlFrame(CDC& dc, ControlFrameDrawInfo& info) {
  CRect rc(info.m_rcItem);
  COLORREF w = GetColor(COLOR_WINDOW);
  // The rings grow outward from the item rectangle: three in the window colour, then two that show
  // the state. The frame therefore needs 4 free pixels around the item on each side.
  for (int i = 0; i < 3; ++i, rc.InflateRect(1, 1)) dc.Draw3dRect(&rc, w, w);
  bool both = info.m_bEnabled && info.m_bHover && info.m_bFocus;
  bool one = info.m_bEnabled && (info.m_bHover || info.m_bFocus);
  COLORREF face = GetColor(kClrFace);
  if (both) {
    dc.Draw3dRect(&rc, GetColor(COLOR_3DDKSHADOW), GetColor(COLOR_BTNFACE));
    rc.InflateRect(1, 1);
    dc.Draw3dRect(&rc, GetColor(COLOR_BTNSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
  } else if (one) {
    dc.Draw3dRect(&rc, GetColor(COLOR_BTNSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
    rc.InflateRect(1, 1);
    dc.Draw3dRect(&rc, face, face);
  } else {
    // The idle state still paints both rings, which erases the edge left by an earlier hover or
    // focus.
    dc.Draw3dRect(&rc, face, face);
    rc.InflateRect(1, 1);
    dc.Draw3dRect(&rc, face, face);
  }
}

void CUiPaintManager::DrawControlField(CDC& dc, ControlFieldDrawInfo& info) {
  if (info.m_bComboBox) {
    ComboFrameDrawInfo cf(info.m_pHelperSrc, info.m_rcItem, info.m_bHover, info.m_bPushed, info.m_bEnabled);
    cf.m_bNoTopOuterBorder = true;
    DrawComboBoxFrame(dc, cf);
    // The clip region is dropped here so that the text area below is painted in full.
    dc.SelectClipRgn(nullptr);
  } else if (info.m_bEnabled && (info.m_bHover || info.m_bPushed)) {
    dc.Draw3dRect(&info.m_rcItem, GetColor(COLOR_BTNSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
  }
  FillControlFieldText(dc, info);
}

void CUiPaintManager::FillControlFieldText(CDC& dc, const ControlFieldDrawInfo& info) {
  dc.FillSolidRect(&info.m_rcText, GetColor(info.m_bEnabled ? COLOR_WINDOW : COLOR_BTNFACE));
  // An empty field is finished once its background is filled. The text must not be null.
  if (!*info.m_sText) return;
  TextState saved(dc);
  CRect t(info.m_rcText);
  t.left += 5, t.top += 2;
  CFont* of = dc.SelectObject(&m_FontNormal);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetColor(COLOR_BTNTEXT));
  dc.DrawText(info.m_sText, -1, &t, info.m_nDrawTextFlags);
  dc.SelectObject(of);
}
