// How a toolbar measures its buttons, wraps them into rows, answers the size queries, places the
// buttons (moving those that do not fit into the chevron's list) and paints itself.
#include <vector>

#include "docking/PaintManager.h"
#include "docking/PaintManagerXP.h"
#include "docking/UiBarQueries.h"
#include "docking/UiBufferedDC.h"
#include "docking/UiToolControlBar.h"

namespace {

// A screen-compatible DC for measuring texts.
class MeasureDC : public CDC {
public:
  MeasureDC() { CreateCompatibleDC(nullptr); }
  ~MeasureDC() override { DeleteDC(); }
};

// Tells whether button i takes part in layout at all. A separator directly before a hidden button
// goes with it, so A | [hidden B] C is laid out as A C. Measuring, wrapping, placing and painting
// share this test; if one differed, sizes and positions would no longer agree.
bool IsShownCandidate(const CUiToolControlBar& bar, int i) {
  CUiBarButton* b = bar.m_arrButtons[i];
  if (b->GetStyle() & TBBS_HIDDEN) return false;
  if (b->IsSeparator() && i + 1 < bar.GetButtonCount() && (bar.m_arrButtons[i + 1]->GetStyle() & TBBS_HIDDEN))
    return false;
  return true;
}

}  // namespace

bool CUiToolControlBar::IsSkinnedStyle() {
  return GetPaintManager()->IsKindOf(RUNTIME_CLASS(CUiPaintManagerOffice2003)) &&
         CUiPaintManager::GetScreenBitsPerPixel() > 8;
}

CSize CUiToolControlBar::GetChevronMargin() {
  if (!GetPaintManager()->IsKindOf(RUNTIME_CLASS(CUiPaintManagerOffice2003))) return CSize(0, 0);
  return GetPaintManager()->GetBarRoundedCornerSize();
}

// ---- sizes ----

CSize CUiToolControlBar::CalcLayoutSize(bool bVert) {
  // Measures the bar from the wrap marks already on the buttons, so they have to be set first. x
  // and y are the running position, starting at 1. Example with 23 x 22 buttons and a gap of 6:
  // three buttons, the second marked to wrap, give x = 24, 47, then y = 1 + 22 + 6 = 29, so 47 x
  // 51 before borders.
  CSize def = GetDefaultButtonSize();
  int count = GetButtonCount();
  if (count == 0) return def;
  MeasureDC dc;
  bool multi = IsMultiRowLayout(), floating = IsFloating();
  bool columns = multi && bVert && !m_bPanelLayout;
  int kind = GetLayoutKind();
  int gap = GetPaintManager()->GetToolbarRowGap(this);
  CSize size = def;
  int x = 1, y = 1, rowExt = columns ? def.cx : def.cy, colWidth = def.cx, rows = 0;
  for (int i = 0; i < count; ++i) {
    if (!IsShownCandidate(*this, i)) continue;
    CUiBarButton* b = m_arrButtons[i];
    CSize s = b->Measure(dc, def, !bVert || m_bPanelLayout);
    // The chevron ends the measuring in a floating or multi-row bar: the first leaves it out, the
    // second adds its length and may note in m_bMultiRow that a wrap was met. In a single-row
    // docked bar it is measured like the other buttons.
    if (b == m_pExpandButton) {
      if (floating) break;
      if (multi) {
        if (bVert)
          size.cy += s.cy;
        else
          size.cx += s.cx;
        if (rows > 0 && !m_bPanelLayout) m_bMultiRow = true;
        break;
      }
    }
    bool wraps = b->IsWrap(kind);
    if (columns) {
      // A separator that opens a column or ends one takes no room; PaintSeparator draws the ending
      // one inside the gap.
      if (b->IsSeparator() && (y == 1 || wraps)) s = CSize(0, 0);
      colWidth = std::max<int>(colWidth, s.cx);
      size.cx = std::max<int>(size.cx, x + s.cx);
      size.cy = std::max<int>(size.cy, y + s.cy);
      y += s.cy;
      if (wraps) {
        x += colWidth + gap;
        y = 1;
        colWidth = def.cx;
        ++rows;
      }
      continue;
    }
    if (b->IsSeparator() && !bVert && (x == 1 || wraps)) s = CSize(0, 0);
    rowExt = std::max<int>(rowExt, s.cy);
    x += s.cx;
    size.cx = std::max<int>(size.cx, x);
    size.cy = std::max<int>(size.cy, y + s.cy);
    if (bVert && !m_bPanelLayout) {
      y += s.cy;
      x = 1;
    } else if (wraps) {
      y += rowExt + gap;
      rowExt = def.cy;
      ++rows;
      x = 1;
    }
  }
  if (bVert) {
    size.cx += 1;
    size.cy += m_cyTopBorder + m_cyBottomBorder + gap;
  } else {
    size.cx += m_cxRightBorder + gap / 2 + m_cxLeftBorder;
  }
  if (floating) size += CSize(1, 1);
  return size;
}

// Puts a wrap mark on the last button of each row that would pass nLimit and returns the number of
// rows. With a limit of 50 and three 23-pixel buttons, 23 and 46 fit, 69 does not, so the second
// is marked and the result is 2. A panel layout measured by width keeps its existing marks and
// only has its rows counted.
int CUiToolControlBar::WrapByLimit(int nLimit, bool bAlongHeight, bool bAllowed) {
  int kind = GetLayoutKind();
  if (!m_bPanelLayout || bAlongHeight)
    for (int i = 0; i < GetButtonCount(); ++i) m_arrButtons[i]->SetWrap(kind, false);
  MeasureDC dc;
  CSize def = GetDefaultButtonSize();
  bool horz = !bAlongHeight && IsHorzLayout();
  int pos = 0, rows = 1;
  CUiBarButton* prev = nullptr;
  for (int i = 0; i < GetButtonCount(); ++i) {
    CUiBarButton* b = m_arrButtons[i];
    if (b == m_pExpandButton) break;
    if (!IsShownCandidate(*this, i)) continue;
    CSize s = b->Measure(dc, def, horz);
    int len = bAlongHeight ? s.cy : s.cx;
    // A separator at the start of a row counts as nothing, and one that passes the limit does not
    // break; it stays on the row, and the next button's break marks it.
    if (b->IsSeparator() && pos == 0) len = 0;
    bool brk = m_bPanelLayout && !bAlongHeight ? prev && prev->IsWrap(kind)
                                               : bAllowed && prev && pos + len > nLimit && !b->IsSeparator();
    if (brk) {
      if (!m_bPanelLayout || bAlongHeight) prev->SetWrap(kind, true);
      pos = 0;
      ++rows;
    }
    pos += len;
    prev = b;
  }
  return rows;
}

// Apart from panel layouts, a bar that is neither floating nor multi-row wraps only when nHeight
// is 0x7FFF; otherwise old marks are cleared and the result is one row.
int CUiToolControlBar::WrapByWidth(int nWidth, int nHeight) {
  return WrapByLimit(nWidth, false, IsFloating() || nHeight == 0x7FFF || IsMultiRowLayout());
}

int CUiToolControlBar::WrapByHeight(int nHeight) {
  if (m_pExpandButton) {
    MeasureDC dc;
    nHeight -= m_pExpandButton->Measure(dc, GetDefaultButtonSize(), false).cy;
  }
  return WrapByLimit(nHeight, true, true);
}

// Only sets the wrap marks for the wanted length; the caller reads the outcome through
// CalcLayoutSize. Panel layouts keep their own marks.
void CUiToolControlBar::SizeToLength(int nLength, bool bIsHeight) {
  if (m_bPanelLayout || GetButtonCount() == 0) return;
  CSize def = GetDefaultButtonSize();
  bool multi = IsMultiRowLayout();
  if (!IsFloating() && !multi) {
    if (bIsHeight)
      WrapByWidth(0x7FFF, nLength);
    else
      WrapByWidth(nLength, 0x7FFF);
    return;
  }
  if (multi) {
    if (!bIsHeight) {
      WrapByWidth(nLength, 0);
      return;
    }
    // Tries shorter and shorter columns, half a button at a time, until the measured height fits;
    // with nLength 200 and 22-pixel buttons the limits are 178, 167, 156 and so on. The test on
    // def.cy / 2 ends the loop when the step would be zero.
    for (int d = std::max<int>(nLength - def.cy, def.cy); d >= 1; d -= def.cy / 2) {
      WrapByHeight(d);
      if (CalcLayoutSize(true).cy <= nLength || def.cy / 2 == 0) break;
    }
    return;
  }
  if (bIsHeight) {
    if (nLength > 32766) {
      WrapByWidth(0x7FFF, 0);
      return;
    }
    int limit = CUiPaintManager::GetMonitorAreas(m_hWnd).m_rcWork.Width() + def.cx / 2;
    int w = std::max<int>(def.cx / 2, 1);
    for (;;) {
      WrapByWidth(w, 0);
      CSize s = CalcLayoutSize(false);
      if (w > limit || s.cy <= nLength) break;
      w += std::max<int>(def.cx / 2, 1);
    }
    WrapByWidth(w, 0);
    return;
  }
  int target = WrapByWidth(nLength, 0);
  // Searches for the smallest width that gives as many rows as nLength does. Six 24-pixel buttons
  // in 100 need 2 rows; lo starts at 12 (6 rows), 56 and 67 give 3 rows, 78 and 72 give 2, and the
  // search ends at 72, three buttons per row.
  int lo = def.cx / 2, hi = nLength;
  if (WrapByWidth(lo, 0) != target) {
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (WrapByWidth(mid, 0) == target) {
        hi = mid;
      } else if (lo == mid) {
        // lo and hi are now neighbours and the last probe marked the buttons for the width that
        // fails, so they are wrapped again for hi.
        WrapByWidth(hi, 0);
        break;
      } else {
        lo = mid;
      }
    }
  }
  WrapByWidth(CalcLayoutSize(false).cx, 0);
}

// The common route behind the fixed and dynamic size queries: choose a wrap length, mark the
// buttons with SizeToLength, measure with CalcLayoutSize, place with RepositionButtons, and store
// the size for the current floating or docked state. It changes the bar, so even a plain query can
// move buttons.
CSize CUiToolControlBar::CalcToolbarDynamicLayout(DWORD nMode, int nLength) {
  // The nested call made below must keep the m_bMultiRow it was given, so only the outer call
  // clears it.
  if (!m_bInDynamicLayout) m_bMultiRow = false;
  bool fixedFloat = m_sizeFixedFloat.cx != 0 && m_sizeFixedFloat.cy != 0;
  CSize size = fixedFloat ? m_sizeFixedFloat : GetDefaultButtonSize();
  bool horzMode = (nMode & LM_HORZ) != 0;
  if (GetButtonCount() > 0) {
    int wrapLen = horzMode ? 0x7FFF : 0;
    bool isHeight = false;
    if (fixedFloat) wrapLen = m_sizeFixedFloat.cx;
    // The first matching source wins: the remembered width, then the unlimited 0x7FFF or the 0 of
    // a docked query, then nLength, and for a floating bar without a length the remembered width
    // again.
    if (m_dwStyle & CBRS_SIZE_DYNAMIC) {
      if (nMode & LM_MRUWIDTH)
        wrapLen = (int)m_nMRUWidth;
      else if (nMode & LM_HORZDOCK)
        wrapLen = 0x7FFF;
      else if (nMode & LM_VERTDOCK)
        wrapLen = 0;
      else if (nLength != -1) {
        wrapLen = nLength;
        isHeight = (nMode & LM_LENGTHY) != 0;
      } else if (m_dwStyle & CBRS_FLOATING)
        wrapLen = (int)m_nMRUWidth;
    }
    bool multi = IsMultiRowLayout();
    CWnd* host = m_pDockBar ? (CWnd*)m_pDockBar : GetParent();
    if (multi && !m_bPanelLayout && !(m_dwStyle & CBRS_ORIENT_HORZ) && host && AfxHwndOf(host)) {
      CRect rc;
      host->GetClientRect(&rc);
      wrapLen = rc.Height();
      isHeight = true;
    }
    SizeToLength(wrapLen, isHeight);
    size = CalcLayoutSize(!horzMode);
    if (multi && (m_dwStyle & CBRS_SIZE_DYNAMIC) && !m_bPanelLayout && host && AfxHwndOf(host)) {
      // Room kept at the end: 6 pixels plus a visible chevron. With a client of 400, a size of 450
      // and a 12-pixel chevron, need is 468 and the bar is laid out again at 400 - 18 = 382.
      CSize reserve(6, 6);
      if (m_pExpandButton && m_pExpandButton->IsVisible()) {
        if (horzMode)
          reserve.cx = m_pExpandButton->GetSize().cx + 6;
        else
          reserve.cy = m_pExpandButton->GetSize().cy + 6;
      }
      CRect rc;
      host->GetClientRect(&rc);
      int client = horzMode ? rc.Width() : rc.Height();
      int need = horzMode ? size.cx + reserve.cx : size.cy + reserve.cy;
      int len = client < need ? client - (horzMode ? reserve.cx : reserve.cy) : wrapLen;
      len = std::max(len, 1);
      if (len != wrapLen && !m_bInDynamicLayout) {
        m_bInDynamicLayout = true;
        m_bMultiRow = true;
        // Without the dock and remembered-width bits the nested call reaches its nLength branch;
        // with them it would choose its own length again.
        DWORD mode = (nMode & ~(LM_HORZDOCK | LM_VERTDOCK | LM_MRUWIDTH | LM_LENGTHY)) | (horzMode ? 0 : LM_LENGTHY);
        CSize nested = CalcToolbarDynamicLayout(mode, len);
        if (len != 0x7FFF) RepositionButtons();
        m_bInDynamicLayout = false;
        return nested;
      }
    }
    if (wrapLen != 0x7FFF) RepositionButtons();
    if ((nMode & LM_COMMIT) && (m_dwStyle & (CBRS_SIZE_DYNAMIC | CBRS_FLOATING)) && horzMode)
      m_nMRUWidth = (UINT)size.cx;
    CSize least = CControlBar::CalcFixedLayout((nMode & LM_STRETCH) != 0, horzMode);
    size.cx = std::max(size.cx, least.cx);
    size.cy = std::max(size.cy, least.cy);
    bool onTop = true, shown = false;
    if (IsFloating() && QueryCaption(&onTop, &shown))
      size.cy += std::min<int>(m_rcCaption.Width(), m_rcCaption.Height());
  }
  if (IsFloating()) {
    size.cx = std::max<int>(size.cx, 2 * GetDefaultButtonSize().cx);
    m_sizeFloated = size;
  } else if (IsDockedVertically()) {
    m_sizeDockedVert = size;
    m_nNcExtentVert = size.cx;
  } else {
    m_sizeDockedHorz = size;
    m_nNcExtentHorz = size.cy;
  }
  // The 4 extra pixels are added after the sizes were stored, so m_sizeFloated and the docked
  // sizes do not contain them.
  if (!m_pDockSite) {
    if (horzMode)
      size.cy += 4;
    else
      size.cx += 4;
  }
  if (fixedFloat) {
    RepositionButtons();
    return m_sizeFixedFloat;
  }
  return size;
}

CSize CUiToolControlBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  // A docked query without a length goes through CalcFixedLayout, which comes back to
  // CalcToolbarDynamicLayout with only the stretch and horizontal bits left.
  if (nLength == -1 && !(nMode & (LM_MRUWIDTH | LM_COMMIT)) && (nMode & (LM_HORZDOCK | LM_VERTDOCK)))
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZDOCK) != 0);
  return CalcToolbarDynamicLayout(nMode, nLength);
}

CSize CUiToolControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  return CalcToolbarDynamicLayout((bStretch ? LM_STRETCH : 0) | (bHorz ? LM_HORZ : 0), -1);
}

// Length that still shows the chevron and the shortest visible button: 12 + 2 for the chevron and
// 23 + 2 for the button give 39. Without such a button only the chevron part remains. The cross
// size is the chevron's alone.
CSize CUiToolControlBar::CalcMinimalSize(bool bHorz) {
  MeasureDC dc;
  CSize def = GetDefaultButtonSize();
  CSize size(0, 0);
  if (m_pExpandButton) size = m_pExpandButton->Measure(dc, def, bHorz);
  if (bHorz)
    size.cx += 2;
  else
    size.cy += 2;
  int least = INT_MAX;
  for (int i = 0; i < GetButtonCount(); ++i) {
    CUiBarButton* b = m_arrButtons[i];
    if (b == m_pExpandButton || b->IsSeparator() || !b->IsVisible() || (b->GetStyle() & TBBS_HIDDEN)) continue;
    CSize s = b->Measure(dc, def, bHorz);
    least = std::min<int>(least, bHorz ? s.cx : s.cy);
  }
  if (least != INT_MAX) {
    if (bHorz)
      size.cx += least + 2;
    else
      size.cy += least + 2;
  }
  return size;
}

CSize CUiToolControlBar::GetNcExtent() const {
  return const_cast<CUiToolControlBar*>(this)->CalcMinimalSize(!IsDockedVertically());
}

// ---- placing the buttons ----

void CUiToolControlBar::RepositionButtons() {
  // Works in passes over parallel arrays: place the chevron, walk the buttons to find rectangles
  // and hide what does not fit, drop separators left at the ends, align each row, then fill the
  // chevron's list. The other buttons receive their rectangles only in the row pass, so earlier
  // passes can shift them freely. Wrap marks must be up to date beforehand.
  int count = GetButtonCount();
  if (!GetSafeHwnd() || count == 0) return;
  CRect client;
  GetClientRect(&client);
  CRect inner(client.left + m_cxLeftBorder, client.top + m_cyTopBorder, client.right - m_cxRightBorder,
              client.bottom - m_cyBottomBorder);
  bool horz = IsHorzLayout(), floating = IsFloating(), multi = IsMultiRowLayout();
  bool columns = multi && !horz && !m_bPanelLayout;
  bool skinned = IsSkinnedStyle();
  int kind = GetLayoutKind();
  int gap = GetPaintManager()->GetToolbarRowGap(this);
  CSize def = GetDefaultButtonSize();
  MeasureDC dc;

  if (m_pExpandButton) {
    m_pExpandButton->m_arrHidden.RemoveAll();
    CSize s = m_pExpandButton->Measure(dc, def, horz);
    // Floating and panel bars hide no buttons for lack of room, so the chevron is switched off and
    // takes no space from inner.
    if (floating || m_bPanelLayout) {
      m_pExpandButton->SetVisible(false);
      m_pExpandButton->SetRect(CRect(inner.TopLeft(), s));
      if (count == 1) return;
    } else {
      // The chevron takes the far end and inner shrinks by its size, the margin and one pixel: a
      // right edge of 300 with a 12-pixel chevron and a margin of 2 becomes 285.
      CRect rc = horz ? CRect(inner.right - s.cx, inner.top, inner.right, inner.bottom)
                      : CRect(inner.left, inner.bottom - s.cy, inner.right, inner.bottom);
      m_pExpandButton->SetVisible(true);
      m_pExpandButton->SetRect(rc);
      CSize margin = GetChevronMargin();
      if (horz)
        inner.right -= s.cx + margin.cx + 1;
      else
        inner.bottom -= s.cy + margin.cy + 1;
    }
  }
  if (!floating && multi) {
    if (!horz) {
      inner.right -= skinned ? 2 : 1;
      inner.top -= 1;
    } else if (skinned) {
      inner.top += 1;
    }
  }

  std::vector<char> shown((size_t)count, 0);
  std::vector<CRect> rects((size_t)count);
  std::vector<int> rowOf((size_t)count, 0);
  // Columns fill from right to left, so pos is then the top right corner of the next button.
  CPoint pos = columns ? CPoint(inner.right, inner.top) : inner.TopLeft();
  bool overflowed = false;
  // In these modes the loop goes on to the next button before the overflow test, so nothing is
  // hidden for lack of room.
  bool wrapRows = floating || multi || m_bPanelLayout;
  int row = 0;
  auto lengthOf = [&](int j) { return (horz || m_bPanelLayout) ? rects[(size_t)j].Width() : rects[(size_t)j].Height(); };
  auto moveBack = [&](int j, int len) {
    if (horz || m_bPanelLayout)
      rects[(size_t)j].OffsetRect(-len, 0);
    else
      rects[(size_t)j].OffsetRect(0, -len);
  };
  int lastShown = -1;
  for (int i = 0; i < count; ++i) {
    CUiBarButton* b = m_arrButtons[i];
    if (b == m_pExpandButton) continue;
    bool show = IsShownCandidate(*this, i);
    if (show) b->SetLaidOutVert(!horz && !m_bPanelLayout);
    // A separator needs a shown button before it: one at the start or right after another shown
    // separator is dropped.
    if (show && b->IsSeparator() && (lastShown < 0 || m_arrButtons[lastShown]->IsSeparator())) show = false;
    if (!show) {
      rowOf[(size_t)i] = row;
      continue;
    }
    CSize s = b->Measure(dc, def, horz || m_bPanelLayout);
    rects[(size_t)i] = columns ? CRect(pos.x - s.cx, pos.y, pos.x, pos.y + s.cy) : CRect(pos, s);
    rowOf[(size_t)i] = row;
    shown[(size_t)i] = 1;
    lastShown = i;
    if (wrapRows) {
      if (b->IsWrap(kind)) {
        ++row;
        if (columns) {
          pos = CPoint(pos.x - def.cx - gap, inner.top);
        } else {
          pos = CPoint(inner.left, pos.y + def.cy + gap);
        }
      } else if (horz || m_bPanelLayout) {
        pos.x += s.cx;
      } else {
        pos.y += s.cy;
      }
      continue;
    }
    if (horz)
      pos.x += s.cx;
    else
      pos.y += s.cy;
    // Pixels past the inner edge. With the edge at 285 and pos at 270, a 23-pixel button ends at
    // 293 and is hidden with pos set back to 270; a 12-pixel button after it ends at 282 and
    // stays.
    int over = horz ? pos.x - inner.right : pos.y - inner.bottom;
    if (over <= 0) continue;
    int curLen = horz ? s.cx : s.cy;
    int chosen = -1, best = over - curLen;
    for (int j = 0; j < i; ++j) {
      if (!shown[(size_t)j] || m_arrButtons[j]->IsSeparator()) continue;
      int len = lengthOf(j);
      if (len <= over && over - len < best) {
        best = over - len;
        chosen = j;
      }
    }
    overflowed = true;
    if (chosen < 0) {
      shown[(size_t)i] = 0;
      lastShown = -1;
      for (int j = i - 1; j >= 0; --j)
        if (shown[(size_t)j]) {
          lastShown = j;
          break;
        }
      if (horz)
        pos.x -= curLen;
      else
        pos.y -= curLen;
      continue;
    }
    int len = lengthOf(chosen);
    shown[(size_t)chosen] = 0;
    int prevSep = -1, nextSep = -1;
    for (int j = chosen - 1; j >= 0; --j)
      if (shown[(size_t)j]) {
        prevSep = m_arrButtons[j]->IsSeparator() ? j : -1;
        break;
      }
    for (int j = chosen + 1; j <= i; ++j)
      if (shown[(size_t)j]) {
        nextSep = m_arrButtons[j]->IsSeparator() ? j : -1;
        break;
      }
    int firstMoved = chosen + 1;
    if (prevSep >= 0 && nextSep >= 0) {
      shown[(size_t)prevSep] = 0;
      len += lengthOf(prevSep);
      firstMoved = prevSep + 1;
    }
    for (int j = firstMoved; j <= i; ++j)
      if (shown[(size_t)j]) moveBack(j, len);
    if (horz)
      pos.x -= len;
    else
      pos.y -= len;
  }

  if (overflowed) {
    // Separators at either end of the shown run go.
    int lead = 0;
    for (int i = 0; i < count; ++i) {
      if (!shown[(size_t)i]) continue;
      if (!m_arrButtons[i]->IsSeparator()) break;
      shown[(size_t)i] = 0;
      lead += lengthOf(i);
    }
    if (lead)
      for (int i = 0; i < count; ++i)
        if (shown[(size_t)i]) moveBack(i, lead);
    // When B overflows in A | B, the separator would be left dangling, so it is hidden; nothing
    // shown stands after it, so no shift is needed.
    for (int i = count - 1; i >= 0; --i) {
      if (!shown[(size_t)i]) continue;
      if (!m_arrButtons[i]->IsSeparator()) break;
      shown[(size_t)i] = 0;
    }
  }

  // Rows: separators stretch across the row, other buttons are centred in it.
  bool singleRow = !m_bPanelLayout && !floating && !multi;
  for (int r = 0; r <= row; ++r) {
    int extent = columns ? def.cx : def.cy;
    int start = INT_MAX;
    for (int i = 0; i < count; ++i) {
      if (m_arrButtons[i] == m_pExpandButton || rowOf[(size_t)i] != r) continue;
      CSize s = m_arrButtons[i]->GetSize();
      extent = std::max<int>(extent, columns ? s.cx : s.cy);
      if (shown[(size_t)i]) start = std::min<int>(start, columns ? rects[(size_t)i].right : rects[(size_t)i].top);
    }
    if (start == INT_MAX) continue;
    for (int i = 0; i < count; ++i) {
      CUiBarButton* b = m_arrButtons[i];
      if (b == m_pExpandButton || rowOf[(size_t)i] != r) continue;
      b->SetVisible(shown[(size_t)i] != 0);
      if (!shown[(size_t)i]) continue;
      CRect rc = rects[(size_t)i];
      // A single row is centred in the whole client area: a 22-pixel button in a 28-pixel bar gets
      // top 3. Separators run from border to border.
      if (singleRow) {
        if (horz) {
          if (b->IsSeparator()) {
            rc.top = m_cyTopBorder;
            rc.bottom = client.Height() - m_cyBottomBorder;
          } else {
            rc.OffsetRect(0, (client.Height() - rc.Height()) / 2 - rc.top);
          }
        } else if (b->IsSeparator()) {
          rc.left = m_cxLeftBorder;
          rc.right = client.Width() - m_cxRightBorder;
        } else {
          rc.OffsetRect((client.Width() - rc.Width()) / 2 - rc.left, 0);
        }
      } else if (columns) {
        // start holds the right edge of the column, so separators reach extent to its left and
        // other buttons are centred by moving left: 24 pixels wide in a column of 30 moves by 3.
        if (b->IsSeparator())
          rc.left = start - extent;
        else
          rc.OffsetRect(-(extent - rc.Width()) / 2, 0);
      } else {
        if (b->IsSeparator()) {
          rc.top = start;
          rc.bottom = start + extent;
        } else {
          rc.OffsetRect(0, start + (extent - rc.Height()) / 2 - rc.top);
        }
      }
      if (floating || multi) rc.OffsetRect(0, 1);
      b->SetRect(rc);
    }
  }

  // The list receives pointers to the bar's own buttons that found no room; those hidden by style
  // stay out. A multi-row bar gets no list, as its buttons wrap.
  if (m_pExpandButton && !multi) {
    auto& list = m_pExpandButton->m_arrHidden;
    int prevListed = -1;
    for (int i = 0; i < count; ++i) {
      CUiBarButton* b = m_arrButtons[i];
      if (b == m_pExpandButton || shown[(size_t)i] || b->IsSeparator() || (b->GetStyle() & TBBS_HIDDEN)) continue;
      if (singleRow && prevListed >= 0) {
        // Keep the bar's groups apart in the chevron's menu.
        for (int j = prevListed + 1; j < i; ++j)
          if (m_arrButtons[j]->IsSeparator()) {
            list.Add(m_arrButtons[j]);
            break;
          }
      }
      list.Add(b);
      prevListed = i;
    }
    if (m_nBarFlags & OutsideFrame) m_pExpandButton->ModifyStyle(list.GetSize() ? 0 : TBBS_DISABLED,
                                                                list.GetSize() ? TBBS_DISABLED : 0);
  }
}

// ---- painting ----

void CUiToolControlBar::PaintSeparator(CDC& dc, int nIndex, CUiBarButton* pButton, bool bHorzBar) {
  CUiPaintManager* pm = GetPaintManager();
  bool multi = IsMultiRowLayout();
  bool horzFlag = bHorzBar || m_bPanelLayout || !multi;
  CRect rc = pButton->GetRect();
  CRect client;
  GetClientRect(&client);
  int kind = GetLayoutKind();
  if (pButton->IsWrap(kind) && (IsFloating() || multi)) {
    int gap = pm->GetToolbarRowGap(this);
    if (gap == 0) return;
    // A wrapped separator takes the gap strip across the bar: with rc.bottom 24 and a gap of 6 it
    // spans 24 to 30. The line now runs the other way, hence the flipped flag.
    if (horzFlag)
      rc = CRect(client.left, rc.bottom, client.right, rc.bottom + gap);
    else
      rc = CRect(rc.left - gap, client.top, rc.left, client.bottom);
    horzFlag = !horzFlag;
    if (multi && m_pExpandButton && m_pExpandButton->IsVisible()) {
      CRect chev = m_pExpandButton->GetRect();
      if (horzFlag)
        rc.bottom = std::min<int>(rc.bottom, chev.top - 3);
      else
        rc.right = std::min<int>(rc.right, chev.left - 3);
    }
  }
  if (horzFlag)
    rc.DeflateRect(0, 1);
  else
    rc.DeflateRect(1, 0);
  (void)nIndex;
  pm->DrawBarSeparator(dc, rc, horzFlag, true, this, 0);
}

// Runs the hook on the hook area with nArg pixels cut from its right; returns 0 when no hook is
// set or the bar floats. If the area is still empty after repositioning, the client rectangle is
// taken and kept in m_rcHookArea for later calls.
int CUiToolControlBar::CallPaintHook1(CDC* pDC, int nArg) {
  if (!m_pfnPaintHook1 || IsFloating()) return 0;
  if (m_rcHookArea.IsRectEmpty()) RepositionButtons();
  if (m_rcHookArea.IsRectEmpty()) GetClientRect(&m_rcHookArea);
  CRect strip(m_rcHookArea);
  strip.right -= nArg;
  return m_pfnPaintHook1(pDC, &strip, 0, 0, 0);
}

int CUiToolControlBar::CallPaintHook2(CDC* pDC, int) {
  if (!m_pfnPaintHook2 || IsFloating()) return 0;
  if (m_rcHookArea.IsRectEmpty()) RepositionButtons();
  if (m_rcHookArea.IsRectEmpty()) GetClientRect(&m_rcHookArea);
  CRect strip(m_rcHookArea);
  return m_pfnPaintHook2(pDC, &strip, 0, 0, 0);
}

void CUiToolControlBar::DoPaint(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CUiPaintManager* pm = GetPaintManager();
  CUiPaintManager::ExcludeChildWindowsFromClip(*pDC, this);
  CUiBufferedDC dc(pDC, &client);
  pm->DrawBarClientArea(dc, client, this, 0);
  // The first call's result is the width that hook 1 must leave free at the right; the second call
  // puts hook 2's drawing over what hook 1 painted.
  int used = CallPaintHook2(&dc, 0);
  CallPaintHook1(&dc, used);
  CallPaintHook2(&dc, 0);
  bool horzBar = IsHorzLayout();
  dc.SetTextColor(pm->GetColor(kClrText));
  dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = dc.SelectObject(GetButtonFont(horzBar));
  int count = GetButtonCount();
  int kind = GetLayoutKind();
  if (pm->HasToolbarRowBackground(this)) {
    // The inverted start values keep band.top < band.bottom false until a real button is merged,
    // so a row of separators only draws no background.
    CRect band(client.left, INT_MAX, client.right, INT_MIN);
    int rowNo = 0;
    for (int i = 0; i < count; ++i) {
      CUiBarButton* b = m_arrButtons[i];
      if (!b->IsVisible() || (b->GetStyle() & TBBS_HIDDEN)) continue;
      if (!b->IsSeparator()) {
        band.top = std::min<int>(band.top, b->GetRect().top);
        band.bottom = std::max<int>(band.bottom, b->GetRect().bottom);
      }
      if (horzBar && b->IsWrap(kind)) {
        if (band.top < band.bottom && dc.RectVisible(&band)) pm->DrawToolbarRowBackground(dc, this, rowNo, band);
        ++rowNo;
        band = CRect(client.left, INT_MAX, client.right, INT_MIN);
      }
    }
    if (band.top < band.bottom && dc.RectVisible(&band)) pm->DrawToolbarRowBackground(dc, this, rowNo, band);
  }
  for (int i = 0; i < count; ++i) {
    CUiBarButton* b = m_arrButtons[i];
    if (!b->IsVisible() || !IsShownCandidate(*this, i)) continue;
    if (b->IsSeparator()) {
      PaintSeparator(dc, i, b, horzBar);
      continue;
    }
    CRect rc = b->GetRect();
    if (dc.RectVisible(&rc)) b->Paint(dc, horzBar || m_bPanelLayout);
  }
  dc.SelectObject(oldFont);
  pm->ReleaseCachedDCs(this, 0);
}

// ---- the panel bar: one child window with margins ----

IMPLEMENT_DYNCREATE(CUiPanelControlBar, CUiToolControlBar)

CUiPanelControlBar::CUiPanelControlBar() { m_bPanelLayout = true; }

// Size of the first child in z-order, the one RepositionChild moves as well; without a window or
// child it is zero.
CSize CUiPanelControlBar::GetChildWindowSize() const {
  HWND child = GetSafeHwnd() ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr;
  if (!child) return CSize(0, 0);
  CRect rc;
  ::GetWindowRect(child, &rc);
  return rc.Size();
}

CSize CUiPanelControlBar::GetChildSize(int) const { return GetChildWindowSize(); }

// nKind is 0 floating, 1 docked horizontally and 2 docked vertically, as the callers use it;
// GetChildSize here gives the same size for all three.
CSize CUiPanelControlBar::GetPanelSize(int nKind) const {
  CSize size = GetChildSize(nKind);
  return CSize(size.cx + m_rcMargins.left + m_rcMargins.right, size.cy + m_rcMargins.top + m_rcMargins.bottom);
}

// Sizes the bar around its child. With a 200 x 100 child, margins of 3 and no caption, a
// horizontally docked bar is 2 + 206 by 2 + 106, so 208 x 108 is stored; without a dock site the
// returned size is 4 higher.
CSize CUiPanelControlBar::CalcPanelLayout() {
  CSize size = IsFloating() ? CSize(0, 0) : CSize(2, 2);
  bool onTop = true, shown = false;
  if (QueryCaption(&onTop, &shown) && shown) {
    if (onTop)
      size.cy = m_rcCaption.Height() + 2;
    else
      size.cx = m_rcCaption.Width() + 2;
  }
  if (IsFloating()) {
    size += GetPanelSize(0);
    m_sizeFloated = size;
  } else if (m_pDockBar && IsDockedHorizontally()) {
    size += GetPanelSize(1);
    m_sizeDockedHorz = size;
    m_nNcExtentHorz = size.cx;
  } else if (m_pDockBar && IsDockedVertically()) {
    size += GetPanelSize(2);
    m_sizeDockedVert = size;
    m_nNcExtentVert = size.cy;
  } else {
    size += CSize(20, 20);
  }
  if (!m_pDockSite) {
    if (m_pDockBar && IsDockedHorizontally())
      size.cy += 4;
    else
      size.cx += 4;
  }
  return size;
}

CSize CUiPanelControlBar::CalcFixedLayout(BOOL, BOOL) {
  CSize size = CalcPanelLayout();
  RecalcNonClientArea();
  return size;
}

CSize CUiPanelControlBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  if (nLength == -1 && !(nMode & (LM_MRUWIDTH | LM_COMMIT)) && (nMode & (LM_HORZDOCK | LM_VERTDOCK)))
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZDOCK) != 0);
  return CalcPanelLayout();
}

int CUiPanelControlBar::GetNcExtentHorz() const { return GetPanelSize(1).cx; }
int CUiPanelControlBar::GetNcExtentVert() const { return GetPanelSize(2).cy; }
CSize CUiPanelControlBar::QueryMinSize() const { return GetPanelSize(0); }
CSize CUiPanelControlBar::GetNcExtent() const { return GetPanelSize(IsDockedVertically() ? 2 : 1); }

// Moves the child to the margin corner and keeps its size; a child already there is left alone,
// which spares a needless move on each size message.
void CUiPanelControlBar::RepositionChild(bool bRedraw) {
  HWND child = GetSafeHwnd() ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr;
  if (!child) return;
  CRect client;
  GetClientRect(&client);
  CPoint target(client.left + m_rcMargins.left, client.top + m_rcMargins.top);
  CRect rc;
  ::GetWindowRect(child, &rc);
  ScreenToClient(&rc);
  if (rc.TopLeft() != target) ::MoveWindow(child, target.x, target.y, rc.Width(), rc.Height(), bRedraw);
}

void CUiPanelControlBar::PaintPanel() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CUiBufferedDC dc(&paint, &client);
  CUiPaintManager* pm = GetPaintManager();
  bool hasChild = ::GetWindow(m_hWnd, GW_CHILD) != nullptr;
  if (hasChild) CUiPaintManager::ExcludeChildWindowsFromClip(dc, this);
  if (!(IsSkinnedStyle() && pm->DrawDockerBackground(dc, this))) dc.FillSolidRect(&client, pm->GetColor(kClrFace));
  if (hasChild) dc.SelectClipRgn(nullptr);
}

LRESULT CUiPanelControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      LRESULT r = CUiToolControlBar::WindowProc(message, wParam, lParam);
      RepositionChild(true);
      return r;
    }
    case WM_PAINT: PaintPanel(); return 0;
    case WM_WINDOWPOSCHANGED: {
      // Default sends the WM_SIZE and WM_MOVE that follow from the change, so the child may
      // already be in place when RepositionChild runs here.
      LRESULT r = Default();
      RepositionChild(true);
      return r;
    }
    case WM_SETFOCUS: {
      LRESULT r = CUiToolControlBar::WindowProc(message, wParam, lParam);
      if (HWND child = ::GetWindow(m_hWnd, GW_CHILD)) ::SetFocus(child);
      return r;
    }
  }
  return CUiToolControlBar::WindowProc(message, wParam, lParam);
}
