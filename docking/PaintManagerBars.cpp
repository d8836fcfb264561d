// The classic style's bars: frames and backgrounds, grippers and captions, separators, the menu
// border and the button area joined to an open menu, bar and status pane borders, and tabs.
#include "docking/PaintManager.h"
#include "docking/UiCommandIcon.h"

// A horizontal bar gets an upright line and a vertical bar a level one. The line is two pixels
// thick, so the shadow and light edges of Draw3dRect touch and look like a groove. With rc.left 0
// and a width of 8, c is 4 and columns 3 and 4 are painted.
void CUiPaintManager::DrawBarSeparator(CDC& dc, const CRect& rc, bool bHorz, bool bTransparent, CObject*, LPARAM) {
  if (!bTransparent) dc.FillSolidRect(&rc, GetColor(kClrFace));
  CRect line;
  if (bHorz) {
    int c = rc.left + rc.Width() / 2;
    line.SetRect(c - 1, rc.top, c + 1, rc.bottom - 1);
  } else {
    int c = rc.top + rc.Height() / 2;
    line.SetRect(rc.left, c - 1, rc.right - 1, c + 1);
  }
  dc.Draw3dRect(&line, GetColor(kClrShadow), GetColor(kClrLight));
}

// Three looks share this method: a docked toolbar shows two raised ribs, a floating one a solid
// highlight caption, and a side bar a caption in the system's title bar colours. Both kinds of
// caption then go through the same text code.
void CUiPaintManager::DrawGripper(CDC& dc, GripperDrawInfo& info) {
  if (!info.m_bFloating && !info.m_bSideBar) {
    const CRect& bar = info.m_rcBar;
    CRect a, b;
    if (info.m_bHorz) {
      // The ribs are three pixels wide, lie side by side and are measured from the bar rectangle,
      // not from m_rcGripper. They cover offsets 4 to 6 and 7 to 9.
      a.SetRect(bar.left + 4, bar.top + 1, bar.left + 7, bar.bottom);
      b.SetRect(bar.left + 7, bar.top + 1, bar.left + 10, bar.bottom);
    } else {
      a.SetRect(bar.left + 1, bar.top + 4, bar.right, bar.top + 7);
      b.SetRect(bar.left + 1, bar.top + 7, bar.right, bar.top + 10);
    }
    dc.Draw3dRect(&a, GetColor(kClrLight), GetColor(kClrShadow));
    dc.Draw3dRect(&b, GetColor(kClrLight), GetColor(kClrShadow));
    return;
  }
  CRect cap(info.m_rcGripper);
  COLORREF text;
  if (!info.m_bSideBar) {
    dc.FillSolidRect(&cap, GetColor(COLOR_HIGHLIGHT));
    text = GetColor(COLOR_HIGHLIGHTTEXT);
  } else {
    // A floating side bar takes the active colours even when m_bActive is false.
    bool active = info.m_bActive || info.m_bFloating;
    int from = active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION;
    int to = active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION;
    text = GetColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
    // With 256 colours or fewer a gradient would show as coarse bands, so the caption gets its
    // starting colour alone.
    if (GetScreenBitsPerPixel() <= 8) dc.FillSolidRect(&cap, GetColor(from));
    else FillGradientRect(dc, cap, GetColor(from), GetColor(to), info.m_bHorz, 256);
  }
  // The text pointer is read without a null test, so a caption without text must pass an empty
  // string. The background is already painted by then.
  if (!*info.m_sText || cap.IsRectEmpty()) return;
  int mode = dc.SetBkMode(TRANSPARENT);
  COLORREF oldText = dc.SetTextColor(text);
  CFont* old = dc.SelectObject(info.m_bHorz ? &m_FontBoldVertXBC : &m_FontBoldBC);
  if (!info.m_bHorz) {
    dc.DrawText(info.m_sText, -1, &cap, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
  } else {
    // The text runs upward from the caption's bottom edge.
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // DT_NOCLIP below lets the text run past its rectangle. Cutting away the part of the bar above
    // the caption stops a long title from being drawn there.
    dc.ExcludeClipRect(info.m_rcBar.left, info.m_rcBar.top, info.m_rcBar.right, cap.top);
    // The rectangle has no height and serves just as an anchor at the lower end. Across the
    // caption, a width of 20 and a font height of 14 give an offset of 3 + 3 = 6.
    CRect t(cap.left + (cap.Width() - tm.tmHeight) / 2 + 3, cap.bottom + 2, cap.right, cap.bottom + 2);
    dc.DrawText(info.m_sText, -1, &t, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE);
    // This removes the whole clip region, including one the caller had set before the call.
    dc.SelectClipRgn(nullptr);
  }
  dc.SelectObject(old);
  dc.SetTextColor(oldText);
  dc.SetBkMode(mode);
}

void CUiPaintManager::DrawDockingFrame(CDC& dc, DockingFrameDrawInfo& info) {
  if (info.m_rcWindow.IsRectEmpty()) return;
  // The client area is cut out first so that the face fill below can't wipe what the bar shows
  // there.
  dc.ExcludeClipRect(&info.m_rcClient);
  CRect rc(info.m_rcWindow);
  dc.FillSolidRect(&rc, GetColor(kClrFace));
  // A floating bar gets a two-pixel raised edge and a docked toolbar a single raised line. A
  // docked side bar keeps the plain face fill.
  if (info.m_bFloating) {
    dc.Draw3dRect(&rc, GetColor(kClrFace), GetColor(kClrDarkShadow));
    rc.DeflateRect(1, 1);
    dc.Draw3dRect(&rc, GetColor(kClrLight), GetColor(kClrShadow));
  } else if (!info.m_bSideBar) {
    dc.Draw3dRect(&rc, GetColor(kClrLight), GetColor(kClrShadow));
  }
  // Intersecting can only narrow the clip, so the client area stays excluded for whatever the
  // caller paints next.
  dc.IntersectClipRect(&info.m_rcWindow);
}

void CUiPaintManager::DrawMenuBorder(CDC& dc, const CRect& rcIn, CWnd*, LPARAM) {
  if (rcIn.IsRectEmpty()) return;
  CRect rc(rcIn);
  // Each pair holds the top-left and bottom-right colours of one ring, from the outside in. The
  // last two rings are plain face padding, so the border is four pixels thick and the interior is
  // left alone.
  const int pairs[4][2] = {{kClrFace, kClrDarkShadow}, {kClrLight, kClrShadow}, {kClrFace, kClrFace},
                           {kClrFace, kClrFace}};
  for (auto& p : pairs) {
    dc.Draw3dRect(&rc, GetColor(p[0]), GetColor(p[1]));
    rc.DeflateRect(1, 1);
  }
}

// nSide names the edge that stays open towards the menu: 1 bottom, 2 top, 3 left, 4 right. That
// edge is stretched by extend and then skipped by lines, so the button and the menu look like one
// shape.
void CUiPaintManager::DrawMenuJoinArea(CDC& dc, const CRect& rcIn, const CRect& rcExcludeIn, int nSide, CWnd*,
                                       LPARAM) {
  if (rcIn.IsRectEmpty()) return;
  dc.SelectClipRgn(nullptr);
  int a = GetMenuBorderMetrics() - 1;
  CRect rc(rcIn), ex(rcExcludeIn);
  auto extend = [&](CRect& r) {
    switch (nSide) {
      case 1: r.bottom += a; break;
      case 2: r.top -= a; break;
      case 3: r.left -= a; break;
      case 4: r.right += a; break;
    }
  };
  extend(rc);
  dc.FillSolidRect(&rc, GetColor(kClrFace));
  // The second stretch carries the outlines further than the fill. If the border metric is 4, a is
  // 3, and with nSide 1 a bottom of 20 is filled to 23 and outlined to 26.
  extend(rc);
  // The excluded rectangle is shortened by a at both ends, so the side lines may still paint over
  // those ends while its middle is protected.
  if (nSide <= 2) ex.DeflateRect(a, 0);
  else ex.DeflateRect(0, a);
  dc.ExcludeClipRect(&ex);
  auto lines = [&](const CRect& r, COLORREF tl, COLORREF br) {
    if (nSide != 2) dc.FillSolidRect(r.left, r.top, r.Width(), 1, tl);
    if (nSide != 3) dc.FillSolidRect(r.left, r.top, 1, r.Height(), tl);
    if (nSide != 4) dc.FillSolidRect(r.right - 1, r.top, 1, r.Height(), br);
    if (nSide != 1) dc.FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, br);
  };
  lines(rc, GetColor(kClrFace), GetColor(kClrShadow));
  CRect in(rc);
  in.DeflateRect(1, 1);
  // The inner ring lies one pixel inside the outer one and leaves the same edge open.
  lines(in, GetColor(kClrLight), GetColor(kClrDarkShadow));
  dc.SelectClipRgn(nullptr);
}

// Kind 2 gets a sunken frame whatever its style bits say. Other kinds follow their border bits,
// with face passed for both colours, so the borders blend into the bar.
void CUiPaintManager::DrawBarBorders(CDC& dc, BarBordersDrawInfo& info) {
  if (info.m_nKind == 2) {
    dc.Draw3dRect(&info.m_rcItem, GetColor(kClrShadow), GetColor(kClrLight));
    return;
  }
  DrawBarBordersByStyle(dc, info, GetColor(kClrFace), GetColor(kClrFace));
}

// The left and top lines are drawn at coordinate 0, so the item rectangle has to start at the
// origin of the device context.
void CUiPaintManager::DrawBarBordersByStyle(CDC& dc, const BarBordersDrawInfo& info, COLORREF clrLight,
                                            COLORREF clrDark) {
  DWORD s = info.m_dwStyle;
  if (!(s & CBRS_BORDER_ANY)) return;
  const CRect& rc = info.m_rcItem;
  // The side lines start and end two pixels short where a top or bottom border exists, so they
  // don't cross it.
  int top = (s & CBRS_BORDER_TOP) ? rc.top + 2 : rc.top;
  int bottom = (s & CBRS_BORDER_BOTTOM) ? rc.bottom - 2 : rc.bottom;
  bool b3d = (s & CBRS_BORDER_3D) != 0;
  // A 3D border needs two columns and a flat one needs one. For a width of 100 the dark line falls
  // on 98 and the light one on 99, while a flat border puts its dark line on 99.
  int right = b3d ? rc.right - 2 : rc.right - 1, lowest = b3d ? rc.bottom - 2 : rc.bottom - 1;
  if (s & CBRS_BORDER_LEFT) dc.FillSolidRect(0, top, 1, bottom - top, clrDark);
  if (s & CBRS_BORDER_TOP) dc.FillSolidRect(0, 0, rc.right, 1, clrDark);
  if (s & CBRS_BORDER_RIGHT) dc.FillSolidRect(right, top, 1, bottom - top, clrDark);
  if (s & CBRS_BORDER_BOTTOM) dc.FillSolidRect(0, lowest, rc.right, 1, clrDark);
  if (b3d) {
    if (s & CBRS_BORDER_LEFT) dc.FillSolidRect(1, top, 1, bottom - top, clrLight);
    if (s & CBRS_BORDER_TOP) dc.FillSolidRect(0, 1, rc.right, 1, clrLight);
    if (s & CBRS_BORDER_RIGHT) dc.FillSolidRect(rc.right - 1, top, 1, bottom - top, clrLight);
    if (s & CBRS_BORDER_BOTTOM) dc.FillSolidRect(0, rc.bottom - 1, rc.right, 1, clrLight);
  }
}

// ---- tabs ----

void CUiPaintManager::DrawTabItem(CDC& dc, LPARAM, bool bTopLeft, bool bHorz, bool bHighlighted, bool bCenteredText,
                                  bool bSelected, bool bKeepIconCentered, bool bInvertText, const CRect& rcTab,
                                  int nTextBaseline, int nTextShift, CFont* pFont, LPCSTR sText,
                                  CUiCommandIcon* pIcon, LPARAM, LPARAM) {
  // A selected tab passes the shadow colour for both edges, which gives an even outline instead of
  // a raised one.
  DrawTabItemWithColors(dc, bTopLeft, bHorz, bHighlighted, bCenteredText, bSelected, bKeepIconCentered, bInvertText,
                        rcTab, nTextBaseline, nTextShift, pFont, sText, pIcon,
                        GetColor(bSelected || bHighlighted ? COLOR_BTNTEXT : COLOR_BTNHIGHLIGHT),
                        GetColor(COLOR_BTNFACE), GetColor(bSelected ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                        GetColor(bSelected ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW),
                        GetColor(bSelected ? COLOR_BTNSHADOW : COLOR_3DLIGHT));
}

// The tab is painted in layers: background by state, then the icon, then the text in the space the
// icon leaves.
void CUiPaintManager::DrawTabItemWithColors(CDC& dc, bool bTopLeft, bool bHorz, bool bHighlighted,
                                            bool bCenteredText, bool bSelected, bool bKeepIconCentered,
                                            bool bInvertText, const CRect& rcTab, int nTextBaseline, int nTextShift,
                                            CFont* pFont, LPCSTR sText, CUiCommandIcon* pIcon, COLORREF clrText,
                                            COLORREF clrFace, COLORREF clrLight, COLORREF clrDark,
                                            COLORREF clrSeparator) {
  if (bSelected) {
    CRect r(rcTab);
    // The selected tab grows over its surroundings: a horizontal tab at (10, 5, 60, 25) is painted
    // as (10, 3, 61, 27). A neighbour painted later covers the extra column.
    if (bHorz) r.right += 1, r.InflateRect(0, 2);
    else r.bottom += 1, r.InflateRect(2, 0);
    dc.FillSolidRect(&r, clrFace);
    dc.Draw3dRect(&r, clrLight, clrDark);
  } else if (bHighlighted) {
    CRect r(rcTab);
    if (bHorz) (bTopLeft ? r.top : r.bottom) += bTopLeft ? -1 : 1;
    else (bTopLeft ? r.left : r.right) += bTopLeft ? -1 : 1;
    CRect in(r);
    in.DeflateRect(1, 1);
    dc.FillSolidRect(&in, clrFace);
    dc.Draw3dRect(&r, clrLight, clrDark);
    // One corner pixel goes back to the face colour, which softens the outline of the highlighted
    // tab.
    CPoint corner = bTopLeft ? r.TopLeft() : CPoint(r.right - 1, r.bottom - 1);
    dc.SetPixel(corner, clrFace);
  } else if (bHorz) {
    // A plain tab draws just this line and no background, so the tab strip must be painted
    // beforehand.
    dc.FillSolidRect(rcTab.right - 1, rcTab.top + 2, 1, rcTab.Height() - 4, clrSeparator);
  } else {
    dc.FillSolidRect(rcTab.left + 2, rcTab.bottom - 1, rcTab.Width() - 4, 1, clrSeparator);
  }
  CRect content(rcTab);
  content.DeflateRect(1, 1);
  CRect textArea(content);
  CSize iconSize = pIcon && !pIcon->IsEmpty() ? pIcon->GetSize() : CSize(0, 0);
  CRect rcIcon;
  if (iconSize.cx) {
    if (bHorz) {
      rcIcon = CRect(CPoint(content.left, content.top + (content.Height() - iconSize.cy) / 2), iconSize);
      textArea.left = rcIcon.right + 1;
    } else {
      rcIcon = CRect(CPoint(content.left + (content.Width() - iconSize.cx) / 2, content.top), iconSize);
      textArea.top = rcIcon.bottom + 1;
    }
  }
  int along = bHorz ? textArea.Width() : textArea.Height();
  int iconExtent = bHorz ? iconSize.cx : iconSize.cy;
  // Text is dropped when the space left is shorter than the icon or 16 pixels. A tab 32 wide has
  // 30 inside; a 16-pixel icon and the gap leave 13, so the icon stands alone.
  bool noText = along < std::max(iconExtent, 16);
  if (noText && iconSize.cx && (!bSelected || bKeepIconCentered))
    rcIcon.MoveToXY(content.left + (content.Width() - iconSize.cx) / 2,
                    content.top + (content.Height() - iconSize.cy) / 2);
  // An icon too long for the tab is left out rather than cut off.
  if (iconSize.cx && (bHorz ? rcIcon.right <= content.right : rcIcon.bottom <= content.bottom)) {
    CRect r(rcIcon), out;
    r.OffsetRect(-1, -1);
    // Alignment 0 makes PlaceButtonIcon keep the icon at the corner of r, so the position worked
    // out here holds. The text rectangle it returns in out is not used.
    DrawButtonIcon(dc, bHorz, sText, pIcon, r, out, false, true, false, 0);
  }
  if (noText || !sText || !*sText) return;
  int mode = dc.SetBkMode(TRANSPARENT);
  COLORREF oldText = dc.SetTextColor(clrText);
  CFont* old = pFont ? dc.SelectObject(pFont) : nullptr;
  if (bHorz) {
    dc.DrawText(sText, -1, &textArea, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | (bCenteredText ? DT_CENTER : 0));
  } else {
    textArea.OffsetRect(bInvertText ? nTextShift / 2 : -nTextShift / 2, 0);
    UINT align = dc.SetTextAlign(bCenteredText ? TA_CENTER | TA_BASELINE : TA_BASELINE);
    int x = textArea.left + textArea.Width() / 2;
    int y = bCenteredText ? textArea.top + textArea.Height() / 2
                          : (bInvertText ? textArea.top - 4 + nTextBaseline : textArea.top + 4);
    // Vertical text is cut at the edge of its area, without the ellipsis that horizontal text
    // gets.
    dc.ExtTextOut(x, y, ETO_CLIPPED, &textArea, sText, (UINT)strlen(sText), nullptr);
    dc.SetTextAlign(align);
  }
  if (old) dc.SelectObject(old);
  dc.SetTextColor(oldText);
  dc.SetBkMode(mode);
}

void CUiPaintManager::DrawTabClientArea(CDC& dc, const CRect& rc, LPARAM, const CRect& rcTabLine, UINT nEdge,
                                        bool bGroup, LPARAM, LPARAM) {
  DrawTabClientAreaWithColors(dc, rc, rcTabLine, nEdge, bGroup, GetColor(bGroup ? COLOR_BTNFACE : COLOR_BTNSHADOW),
                              GetColor(COLOR_BTNFACE),
                              GetColor(nEdge == 1 || nEdge == 4 ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
}

void CUiPaintManager::DrawTabClientAreaWithColors(CDC& dc, const CRect& rc, const CRect& rcTabLine, UINT nEdge,
                                                  bool bGroup, COLORREF clrArea, COLORREF clrLine,
                                                  COLORREF clrEdge) {
  dc.FillSolidRect(&rc, clrArea);
  if (bGroup) return;
  dc.FillSolidRect(&rcTabLine, clrLine);
  const CRect& l = rcTabLine;
  // The edge codes are compared as whole values, so a combination such as 1 | 2 draws no edge
  // line.
  switch (nEdge) {
    case 1: dc.FillSolidRect(l.left, l.top, l.Width(), 1, clrEdge); break;
    case 2: dc.FillSolidRect(l.left, l.bottom - 1, l.Width(), 1, clrEdge); break;
    case 4: dc.FillSolidRect(l.left, l.top, 1, l.Height(), clrEdge); break;
    case 8: dc.FillSolidRect(l.right - 1, l.top, 1, l.Height(), clrEdge); break;
  }
}

COLORREF CUiPaintManager::GetTabTextColors(LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, bool bDisabled,
                                           LPARAM, LPARAM, LPARAM) {
  return GetColor(bDisabled ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
}

void CUiPaintManager::DrawTabAreaFrame(CDC& dc, const CRect& rc, LPARAM, LPARAM) {
  dc.Draw3dRect(&rc, GetColor(COLOR_BTNSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
}

void CUiPaintManager::DrawTabButtonFrame(CDC& dc, const CRect& rc, LPARAM lParam, LPARAM lParam2) {
  DrawTabAreaFrame(dc, rc, lParam, lParam2);
}
