// The dock bars on the frame's edges: tool bar rows that keep the places the user gave the bars,
// shrink tool bars toward their minimum (lowest priority first) when the row is short, and wrap
// what still does not fit; frame layout requests arrive through a short timer.
#include <algorithm>

#include "docking/CommandManager.h"
#include "docking/UiControlBar.h"
#include "docking/UiDockedBars.h"
#include "docking/UiControlBarState.h"
#include "docking/UiDockBar.h"

// Lays out rows of control bars along a frame edge and lets a bar be slid within its row.
// CalcFixedLayout cuts the bar array into rows at its null marks and passes each to LayoutRow,
// which places the bars, calls FitRow when one runs past the end, and wraps when that fails. The
// dock records carry the shared state between layouts: remembered place, preferred length and
// order weight, where a lower weight means higher priority. SlideToolbar edits those records, runs
// trial layouts that move no window, then lays the row out for real. RequestLayout reaches the
// same layout through the frame and retries on a timer while the frame is busy.
IMPLEMENT_DYNCREATE(CUiDockOuterBar, CUiDockBar)

namespace {

using UiBar::IsBarEntry;

// Gives null both for a null pointer and for a plain control bar, so callers test the result once.
CUiControlBar* OuterAsUiBar(CControlBar* p) {
  return p != nullptr && p->IsKindOf(RUNTIME_CLASS(CUiControlBar)) ? static_cast<CUiControlBar*>(p) : nullptr;
}

// A null record means the bar has no weight, remembered place or preferred length, and the
// ordering code treats it as lowest priority.
DockPositionRecord* RecordOf(CControlBar* p) {
  CUiControlBar* pUi = OuterAsUiBar(p);
  return pUi ? pUi->GetDockRecord() : nullptr;
}

int Start(const CRect& rc, bool horz) { return horz ? rc.left : rc.top; }
int End(const CRect& rc, bool horz) { return horz ? rc.right : rc.bottom; }
int Len(const CRect& rc, bool horz) { return horz ? rc.Width() : rc.Height(); }
int Len(const CSize& s, bool horz) { return horz ? s.cx : s.cy; }
int Across(const CSize& s, bool horz) { return horz ? s.cy : s.cx; }

// Shifts the rectangle so that it starts at the given position; its length and its place across
// the row stay the same.
void MoveAlong(CRect& rc, bool horz, int to) {
  if (horz) rc.OffsetRect(to - rc.left, 0);
  else rc.OffsetRect(0, to - rc.top);
}

// Sets both ends along the row, so unlike MoveAlong this can change the length.
void SetAlong(CRect& rc, bool horz, int start, int end) {
  if (horz) rc.left = start, rc.right = end;
  else rc.top = start, rc.bottom = end;
}

}  // namespace

CUiDockOuterBar::CUiDockOuterBar() : CUiDockBar(0), m_nOuterFlags(0) {}

LRESULT CUiDockOuterBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kRecalcTimer) {
        // The timer keeps firing until a layout has gone through, and only then are the timer and
        // the pending flag cleared together.
        if (TryRecalc()) {
          KillTimer(kRecalcTimer);
          m_nOuterFlags &= ~RecalcPending;
        }
        return 0;
      }
      break;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_THEMECHANGED: {
      // The base class handles the change first, so the relayed message reaches the bars after
      // this window has dealt with it.
      LRESULT r = CUiDockBar::WindowProc(message, wParam, lParam);
      RelaySystemChange(this, message, wParam, lParam);
      return r;
    }
    default: break;
  }
  return CUiDockBar::WindowProc(message, wParam, lParam);
}

void CUiDockOuterBar::RequestLayout() {
  // Requests made while one is pending are merged into it, since one frame layout serves them all.
  if (m_nOuterFlags & RecalcPending) return;
  m_nOuterFlags |= RecalcPending;
  if (TryRecalc()) {
    if (m_hWnd) KillTimer(kRecalcTimer);
    m_nOuterFlags &= ~RecalcPending;
  } else if (m_hWnd) {
    // The frame could not be laid out now, so WM_TIMER tries again after the shortest delay; the
    // pending flag stays set until that succeeds.
    SetTimer(kRecalcTimer, 1, nullptr);
  }
}

bool CUiDockOuterBar::TryRecalc() {
  CFrameWnd* pFrame = GetFrame();
  // Refuses to nest: a layout already running here or in the frame, or a missing frame, returns
  // false, which tells the caller to try later.
  if ((m_nOuterFlags & InRecalc) || pFrame == nullptr || pFrame->m_bInRecalcLayout) return false;
  m_nOuterFlags |= InRecalc;
  pFrame->RecalcLayout();
  m_nOuterFlags &= ~InRecalc;
  return true;
}

CSize CUiDockOuterBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // A stretched dock bar runs the whole length of its frame edge, so bars can be slid along all of it.
  CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
  CSize avail = m_rectLayout.Size();
  // Before the frame has given this bar a layout rectangle, the frame's client area supplies the
  // available length.
  if (m_rectLayout.IsRectEmpty()) {
    CRect rc;
    if (CFrameWnd* pFrame = GetFrame()) pFrame->GetClientRect(rc);
    avail = rc.Size();
  }
  const bool horz = IsHorzDockBar();
  // A layout query only measures. With no deferred batch LayoutRow gets a null pointer and moves
  // no window.
  HDWP hdwp = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos((int)m_arrBars.GetSize());
  CPoint pt(0, 0);
  std::vector<RowItem> row;
  // Runs one step past the last entry, so the final row is laid out even when no null mark closes
  // it.
  for (int i = 0; i <= (int)m_arrBars.GetSize(); ++i) {
    void* e = i < (int)m_arrBars.GetSize() ? m_arrBars[i] : nullptr;
    // Entries that are neither bars nor row marks take no space in the row and do not end it.
    if (e != nullptr && !IsBarEntry(e)) continue;
    if (e == nullptr) {
      if (!row.empty()) LayoutRow(size, avail, pt, horz, m_bLayoutQuery ? nullptr : &hdwp, row);
      row.clear();
      continue;
    }
    RowItem item;
    item.pBar = static_cast<CControlBar*>(e);
    row.push_back(item);
  }
  if (hdwp != nullptr) ::EndDeferWindowPos(hdwp);
  // LayoutRow leaves each total one pixel short across the rows, and this puts it back. Two
  // horizontal rows of 26 give 25, then max(25, 52) - 1 = 51, and here 52. The stretched direction
  // keeps the base class's value.
  if (size.cx != 0 && !(bStretch && bHorz)) ++size.cx;
  if (size.cy != 0 && !(bStretch && !bHorz)) ++size.cy;
  if (!m_bLayoutQuery) RedrawNestedIfMoved(size);
  return size;
}

// Works in passes: measure the visible bars, place them from the row's start with shifting,
// shrinking or wrapping, pull a single line back toward the remembered places, cut what sticks
// out, then queue the moves. pt advances across by the thickness of every line used, so the next
// row starts below or beside this one. A null phDWP makes it a trial whose result is read from the
// items' rcNew.
void CUiDockOuterBar::LayoutRow(CSize& sizeTotal, const CSize& sizeAvail, CPoint& pt, bool bHorz, HDWP* phDWP,
                                std::vector<RowItem>& all, int* pnLines, bool* pbFull) {
  int lines = 1;
  bool full = false;
  const int avail = Len(sizeAvail, bHorz);
  // Visible items only; the others take their delayed show or hide.
  std::vector<RowItem> items;
  for (RowItem& it : all) {
    CControlBar* p = it.pBar;
    if (p->m_hWnd == nullptr || !p->IsVisible()) {
      p->RecalcDelayShow(nullptr);
      continue;
    }
    it.nFlags = 1;
    CRect now;
    p->GetWindowRect(now);
    ScreenToClient(now);
    it.rcNow = now;
    // A floating bar with dynamic size is measured at its most recently used width; the others are
    // measured for the direction of this dock bar.
    DWORD mode = ((p->m_dwStyle & CBRS_SIZE_DYNAMIC) && (p->m_dwStyle & CBRS_FLOATING)) ? (LM_HORZ | LM_MRUWIDTH)
                 : bHorz                                                                 ? (LM_HORZ | LM_HORZDOCK)
                                                                                         : LM_VERTDOCK;
    it.sizePref = p->CalcDynamicLayout(-1, mode);
    CUiControlBar* pUi = OuterAsUiBar(p);
    // A full-row bar asks for the whole available length, whatever its own layout reported.
    if (pUi && pUi->IsFullRowBar()) (bHorz ? it.sizePref.cx : it.sizePref.cy) = avail;
    CRect rcClient;
    p->GetClientRect(rcClient);
    // The minimum is the window's frame, that is window size less client size, and for framework
    // bars their own minimum extent on top. A 200 by 26 window with a 196 by 22 client starts from
    // 4 by 4.
    it.sizeMin = CSize(now.Width() - rcClient.Width(), now.Height() - rcClient.Height());
    if (pUi) it.sizeMin += pUi->GetNcExtent();
    items.push_back(it);
  }
  if (items.empty()) return;
  std::vector<int> order;
  // Called for what it writes: bars new to the row get a weight, a remembered place and a
  // preferred length before FitRow and the later passes read them.
  OrderByPriority(bHorz, order, items, true, 0, -1);

  int cursor = bHorz ? pt.x : pt.y;
  int lineStart = 0, thickness = 0;
  bool lineByWrap = false, fittedSinceWrap = false;
  // Gives the tool bars of one line that have the option set the thickness of the thickest among
  // them. With fewer than two such bars nothing changes.
  auto equalise = [&](int first, int last) {
    int n = 0, maxAcross = 0;
    for (int k = first; k <= last; ++k)
      if (OuterAsUiBar(items[k].pBar) && OuterAsUiBar(items[k].pBar)->QueryToolbarOption())
        ++n, maxAcross = std::max(maxAcross, Across(items[k].rcNew.Size(), bHorz));
    if (n < 2) return;
    for (int k = first; k <= last; ++k)
      if (OuterAsUiBar(items[k].pBar) && OuterAsUiBar(items[k].pBar)->QueryToolbarOption()) {
        if (bHorz) items[k].rcNew.bottom = items[k].rcNew.top + maxAcross;
        else items[k].rcNew.right = items[k].rcNew.left + maxAcross;
      }
  };
  // Closes a line: grows the total, steps pt across by the line's thickness and resets the
  // thickness. A line of zero thickness leaves everything as it was, so calling it for an empty
  // line does no harm.
  auto lineEnd = [&]() {
    if (thickness == 0) return;
    if (bHorz) {
      sizeTotal.cx = std::max<LONG>(sizeTotal.cx, cursor);
      pt.y += thickness;
      sizeTotal.cy = std::max<LONG>(sizeTotal.cy, pt.y);
      --sizeTotal.cy;
    } else {
      sizeTotal.cy = std::max<LONG>(sizeTotal.cy, cursor);
      pt.x += thickness;
      sizeTotal.cx = std::max<LONG>(sizeTotal.cx, pt.x);
      --sizeTotal.cx;
    }
    thickness = 0;
  };
  const int across0 = bHorz ? pt.y : pt.x;
  bool keep = true;
  for (int k = 0; k < (int)items.size(); ++k) {
    RowItem& it = items[k];
    const int acrossNow = bHorz ? pt.y : pt.x;
    it.rcNew = bHorz ? CRect(CPoint(cursor, acrossNow), it.sizePref) : CRect(CPoint(acrossNow, cursor), it.sizePref);
    // A bar standing farther along than the cursor keeps its place, which preserves gaps: with the
    // cursor at 100 and the bar at 150, it stays at 150. The first bar of a wrapped line is the
    // exception, and floating rows keep no gaps.
    if (Start(it.rcNow, bHorz) > cursor && !m_bFloating && k != lineStart) MoveAlong(it.rcNew, bHorz, Start(it.rcNow, bHorz));
    else if (Start(it.rcNow, bHorz) > cursor && !m_bFloating && k == lineStart && !lineByWrap)
      MoveAlong(it.rcNew, bHorz, Start(it.rcNow, bHorz));
    if (End(it.rcNew, bHorz) <= avail) {
      cursor = End(it.rcNew, bHorz);
    } else {
      CUiControlBar* pUi = OuterAsUiBar(it.pBar);
      // A resizable bar may run past the end here without forcing a wrap; the cutting pass further
      // down trims it to the available length.
      if (pUi && !pUi->IsFixedSize()) {
        cursor = End(it.rcNew, bHorz);
      } else if (FitRow(items, lineStart, k, avail, bHorz, keep, full)) {
        cursor = End(items[k].rcNew, bHorz);
        fittedSinceWrap = true;
      } else if (k > lineStart) {
        ++lines;
        full = true;
        equalise(lineStart, k - 1);
        // The finished line's thickness must be known before lineEnd, because that is how far pt
        // moves across to the new line.
        for (int j = lineStart; j < k; ++j) thickness = std::max(thickness, Across(items[j].rcNew.Size(), bHorz));
        cursor = cursor > 0 ? cursor : 0;
        lineEnd();
        cursor = 0;
        lineStart = k;
        lineByWrap = true;
        fittedSinceWrap = false;
        const int acrossNew = bHorz ? pt.y : pt.x;
        it.rcNew = bHorz ? CRect(CPoint(0, acrossNew), it.sizePref) : CRect(CPoint(acrossNew, 0), it.sizePref);
        cursor = End(it.rcNew, bHorz);
      } else {
        cursor = End(it.rcNew, bHorz);
      }
    }
  }
  // The last line is evened out too, unless it began by wrapping and no FitRow call has succeeded
  // on it since.
  if (!(lineByWrap && !fittedSinceWrap)) equalise(lineStart, (int)items.size() - 1);
  (void)across0;
  // Without wrapping, tool bars move back toward the places the user gave them (highest priority last).
  if (lines == 1) {
    std::vector<int> ord;
    OrderByPriority(bHorz, ord, items, false, 0, -1);
    // Runs from lowest to highest priority, so the bars the user moved last settle after the
    // others and find their neighbours already placed.
    for (auto it = ord.rbegin(); it != ord.rend(); ++it) {
      RowItem& r = items[*it];
      DockPositionRecord* rec = RecordOf(r.pBar);
      // Without a weight or a remembered place there is nothing to return to, and the bar stays
      // where the placing pass put it.
      if (rec == nullptr || rec->m_nOrderWeight == 0 || CRect(rec->m_rc).IsRectEmpty()) continue;
      const int want = Start(CRect(rec->m_rc), bHorz);
      const int len = Len(r.rcNew, bHorz);
      int lo = *it > 0 ? End(items[*it - 1].rcNew, bHorz) : 0;
      int hi = *it + 1 < (int)items.size() ? Start(items[*it + 1].rcNew, bHorz) - len : avail - len;
      // The bar may slide only between its neighbours. If the previous bar ends at 100, the next
      // starts at 260 and this one is 80 long, the range is 100 to 180, so a wish for 300 gives
      // 180. Ordering the limits first keeps std::clamp valid when the space is too small and hi
      // falls below lo.
      int to = std::clamp(want, std::min(lo, hi), std::max(lo, hi));
      MoveAlong(r.rcNew, bHorz, to);
    }
  }
  for (RowItem& it : items) {
    const int s = Start(it.rcNew, bHorz);
    // A bar sticking out is cut at the row's end, but not below its minimum. With 500 available, a
    // start of 450 and a minimum of 80, the end becomes max(500, 530) = 530.
    if (End(it.rcNew, bHorz) > avail) SetAlong(it.rcNew, bHorz, s, std::max(avail, s + Len(it.sizeMin, bHorz)));
    thickness = std::max(thickness, Across(it.rcNew.Size(), bHorz));
  }
  if (phDWP != nullptr) {
    for (RowItem& it : items) {
      // Bars already in place are left out of the batch, which spares them a needless move.
      if (it.rcNew == it.rcNow) continue;
      // DeferWindowPos returns null when it fails, and the batch must not be used after that, so
      // the remaining bars are skipped.
      if (*phDWP != nullptr)
        *phDWP = ::DeferWindowPos(*phDWP, it.pBar->m_hWnd, nullptr, it.rcNew.left, it.rcNew.top, it.rcNew.Width(),
                                  it.rcNew.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }
  }
  for (RowItem& it : items) {
    if (!m_bFloating && it.pBar->m_pDockContext != nullptr) {
      // The docking context keeps this rectangle in screen coordinates, hence the conversion from
      // dock bar coordinates.
      CRect mru = it.rcNew;
      ClientToScreen(mru);
      it.pBar->m_pDockContext->m_rectMRUDockPos = mru;
    }
  }
  lineEnd();
  // Hand the laid-out rectangles back to the caller's items.
  for (RowItem& a : all)
    for (RowItem& it : items)
      if (a.pBar == it.pBar) a = it;
  if (pnLines) *pnLines = lines;
  if (pbFull) *pbFull = full;
}

// Tries to bring the bars nFirst to nLast inside nAvail. If their lengths fit, it only closes
// gaps; otherwise it shrinks bars from the last to the first, then hands length back by priority.
// It works on copies, so a false return leaves the items untouched and tells LayoutRow to wrap.
bool CUiDockOuterBar::FitRow(std::vector<RowItem>& items, int nFirst, int nLast, int nAvail, bool bHorz,
                             bool& bKeepPositions, bool& bFullRow) {
  std::vector<CRect> rc;
  for (int k = nFirst; k <= nLast; ++k) rc.push_back(items[k].rcNew);
  const int n = (int)rc.size();
  if (n == 0) return true;
  int total = 0, free = Start(rc[0], bHorz);
  for (int k = 0; k < n; ++k) {
    total += Len(rc[k], bHorz);
    if (k > 0) free += std::max(0, Start(rc[k], bHorz) - End(rc[k - 1], bHorz));
  }
  // The tail is negative when the last bar sticks out, so free is the net room. Bars at 0-200,
  // 250-400 and 400-520 in a row of 500 have a gap of 50 and a tail of -20, which leaves 30.
  free += nAvail - End(rc[n - 1], bHorz);
  bool compressed = false;
  if (total <= nAvail && free >= 1) {
    int limit = nAvail;
    // Pushes bars back from the end only as far as needed. In that example the third moves to
    // 380-500, the second to 230-380, and the first stays at 0-200.
    for (int k = n - 1; k >= 0; --k) {
      if (End(rc[k], bHorz) > limit) MoveAlong(rc[k], bHorz, limit - Len(rc[k], bHorz));
      limit = Start(rc[k], bHorz);
    }
    if (Start(rc[0], bHorz) < 0) {
      bKeepPositions = false;
      return false;
    }
  } else {
    int overflow = total - nAvail, limit = nAvail;
    for (int k = n - 1; k >= 0; --k) {
      const int len = Len(rc[k], bHorz), minLen = Len(items[nFirst + k].sizeMin, bHorz);
      // Each bar gives what it has above its minimum until the overflow is gone. Lengths 200, 150
      // and 120 with minimum 60 in a row of 400 overflow by 70: the last gives 60, the middle one
      // 10, and the first keeps 200.
      int give = std::min(std::max(0, len - minLen), std::max(0, overflow));
      overflow -= give;
      SetAlong(rc[k], bHorz, limit - (len - give), limit);
      limit = Start(rc[k], bHorz);
    }
    // Even with all bars at their minimum the row is too short, so the line has to be broken.
    if (overflow > 0 || Start(rc[0], bHorz) < 0) {
      bKeepPositions = false;
      return false;
    }
    compressed = n > 1;
    if (compressed) {
      // Higher priority tool bars get back their preferred length from lower priority ones.
      std::vector<int> ord;
      OrderByPriority(bHorz, ord, items, false, nFirst, nLast);
      std::vector<int> lens(n);
      for (int k = 0; k < n; ++k) lens[k] = Len(rc[k], bHorz);
      bool moved = false;
      // Walks from the second lowest priority up to the highest, each bar taking from those below
      // it, lowest first. With lengths 200, 140 and 60, if the third bar ranks first, the second
      // ranks last and the third prefers 120, it takes 60 from the second: 200, 80, 120. The sum
      // does not change, so the row still fits.
      for (int a = (int)ord.size() - 2; a >= 0; --a) {
        int ia = ord[a] - nFirst;
        DockPositionRecord* rec = RecordOf(items[ord[a]].pBar);
        if (rec == nullptr || rec->m_nOrderWeight == 0) continue;
        int pref = bHorz ? rec->m_size.cx : rec->m_size.cy;
        int missing = pref - lens[ia];
        for (int b = (int)ord.size() - 1; b > a && missing > 0; --b) {
          int ib = ord[b] - nFirst;
          int spare = lens[ib] - Len(items[ord[b]].sizeMin, bHorz);
          int take = std::min(spare, missing);
          if (take <= 0) continue;
          lens[ib] -= take, lens[ia] += take, missing -= take, moved = true;
        }
      }
      if (moved) {
        // The lengths changed, so all positions are rebuilt from 0 without gaps.
        int run = 0;
        for (int k = 0; k < n; ++k) SetAlong(rc[k], bHorz, run, run + lens[k]), run += lens[k];
      }
    }
  }
  for (int k = 0; k < n; ++k) items[nFirst + k].rcNew = rc[k];
  // Reports a full row only for a line touching the row's first or last bar: it counts as full if
  // several bars were shrunk or if they cover the whole length without a gap.
  if (!bFullRow && (nFirst == 0 || nLast == (int)items.size() - 1)) {
    bool covers = Start(rc[0], bHorz) == 0 && End(rc[n - 1], bHorz) == nAvail;
    for (int k = 1; k < n && covers; ++k) covers = Start(rc[k], bHorz) == End(rc[k - 1], bHorz);
    if (compressed || covers) bFullRow = true;
  }
  return true;
}

// Fills order with item indexes from highest to lowest priority, by inserting each bar before the
// first one with a greater weight. Bars without a weight end up at the back, and equal weights
// keep their row order. A negative nLast means up to the last item. With bAssign set it also fills
// in missing record values.
void CUiDockOuterBar::OrderByPriority(bool bHorz, std::vector<int>& order, std::vector<RowItem>& items, bool bAssign,
                                      int nFirst, int nLast) {
  order.clear();
  if (nLast < 0) nLast = (int)items.size() - 1;
  // Numbering for newcomers starts above the item count: in a row of three it begins at 4, behind
  // bars numbered 1 to 3.
  DWORD next = (DWORD)(items.size() + nFirst + 1);
  auto weightOf = [&](int k) -> DWORD {
    DockPositionRecord* r = RecordOf(items[k].pBar);
    return r ? r->m_nOrderWeight : 0;
  };
  for (int k = nFirst; k <= nLast; ++k) {
    DockPositionRecord* rec = RecordOf(items[k].pBar);
    if (rec != nullptr && bAssign) {
      if (rec->m_nOrderWeight == 0) {
        // The next number not yet taken in the row.
        for (bool taken = true; taken;) {
          // The scan restarts whenever it met the number, since an increased value may match a bar
          // already passed.
          taken = false;
          for (const RowItem& o : items)
            if (DockPositionRecord* r = RecordOf(o.pBar); r && r->m_nOrderWeight == next) taken = true, ++next;
        }
        rec->m_nOrderWeight = next++;
      }
      // Only an empty place or a zero length is filled from the current window, so values the user
      // has set survive later layouts.
      if (CRect(rec->m_rc).IsRectEmpty()) rec->m_rc = items[k].rcNow;
      LONG& pref = bHorz ? rec->m_size.cx : rec->m_size.cy;
      if (pref == 0) pref = Len(items[k].rcNow, bHorz);
      // The remembered length is capped at what the bar asks for now, so a bar whose content
      // shrank does not claim its old length.
      pref = std::min<LONG>(pref, Len(items[k].sizePref, bHorz));
    }
    const bool ordered = rec != nullptr && rec->m_nOrderWeight != 0 && (bAssign || !CRect(rec->m_rc).IsRectEmpty());
    if (!ordered) {
      order.push_back(k);
      continue;
    }
    auto at = order.begin();
    for (; at != order.end(); ++at) {
      DockPositionRecord* r = RecordOf(items[*at].pBar);
      if (r == nullptr || r->m_nOrderWeight == 0 || weightOf(*at) > rec->m_nOrderWeight) break;
    }
    order.insert(at, k);
  }
}

// Makes pBar the row's highest priority with weight 1 and renumbers the others from 2 in their
// former order. With A, B, C at 1, 2, 3, moving C gives C 1, A 2, B 3. The row is whatever lies
// between the null marks around the bar.
void CUiDockOuterBar::RenumberRowOrder(CControlBar* pBar) {
  DockPositionRecord* mine = RecordOf(pBar);
  if (mine == nullptr || pBar->m_pDockBar != this) return;
  int pos = FindBar(pBar);
  if (pos < 0) return;
  int first = pos, last = pos;
  while (first > 1 && m_arrBars[first - 1] != nullptr) --first;
  while (last + 1 < (int)m_arrBars.GetSize() && m_arrBars[last + 1] != nullptr) ++last;
  std::vector<std::pair<DWORD, DockPositionRecord*>> others;
  // Bars without a weight get large provisional numbers, so they sort behind the numbered ones.
  DWORD fresh = (DWORD)(4 * m_arrBars.GetSize());
  for (int i = first; i <= last; ++i) {
    if (!IsBarEntry(m_arrBars[i]) || m_arrBars[i] == pBar) continue;
    DockPositionRecord* r = RecordOf(static_cast<CControlBar*>(m_arrBars[i]));
    if (r == nullptr) continue;
    DWORD w = r->m_nOrderWeight ? r->m_nOrderWeight + 1 : fresh++;
    others.emplace_back(w, r);
  }
  std::stable_sort(others.begin(), others.end(), [](auto& a, auto& b) { return a.first < b.first; });
  mine->m_nOrderWeight = 1;
  DWORD n = 2;
  for (auto& o : others) o.second->m_nOrderWeight = n++;
}

// Moves a bar along its row by nDelta pixels. The remembered place is shifted first, then a trial
// layout shows whether the row has room, is full or wraps; depending on that the bar moves, trades
// length with its neighbours or swaps places. The final layout applies the result, and pbChanged
// reports whether anything changed.
void CUiDockOuterBar::SlideToolbar(CControlBar* pBar, int nDelta, bool* pbChanged) {
  if (pbChanged) *pbChanged = false;
  if (nDelta == 0 || pBar == nullptr || pBar->m_pDockBar != this) return;
  const bool horz = IsHorzDockBar();
  CSize avail = m_rectLayout.Size();
  if (m_rectLayout.IsRectEmpty()) {
    CRect rc;
    GetClientRect(rc);
    avail = rc.Size();
  }
  const int length = Len(avail, horz);
  DockPositionRecord* rec = RecordOf(pBar);
  if (rec == nullptr) {
    // A bar without a row record just moves along its row.
    CRect rc;
    pBar->GetWindowRect(rc);
    ScreenToClient(rc);
    // The inner max keeps the upper limit at 0 when the bar is longer than the row.
    const int to = std::clamp(Start(rc, horz) + nDelta, 0, std::max(0, length - Len(rc, horz)));
    if (to == Start(rc, horz)) return;
    MoveAlong(rc, horz, to);
    pBar->SetWindowPos(nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (pbChanged) *pbChanged = true;
    return;
  }
  // The row, and where its bars stand before the slide.
  const int pos = FindBar(pBar);
  if (pos < 0) return;
  int first = pos, last = pos;
  while (first > 1 && m_arrBars[first - 1] != nullptr) --first;
  while (last + 1 < (int)m_arrBars.GetSize() && m_arrBars[last + 1] != nullptr) ++last;
  std::vector<RowItem> items;
  // Entries that are not bars are skipped, so an item's index can differ from its array position;
  // the swap further down needs the real one.
  std::vector<int> slots;  // array index of each item
  for (int i = first; i <= last; ++i) {
    if (!IsBarEntry(m_arrBars[i])) continue;
    RowItem it;
    it.pBar = static_cast<CControlBar*>(m_arrBars[i]);
    items.push_back(it);
    slots.push_back(i);
  }
  auto windowRect = [&](CControlBar* p) {
    CRect rc;
    p->GetWindowRect(rc);
    ScreenToClient(rc);
    return rc;
  };
  std::vector<CRect> before;
  for (RowItem& it : items) before.push_back(windowRect(it.pBar));
  CRect rcBar = windowRect(pBar);
  const int acrossAt = horz ? rcBar.top : rcBar.left;

  // The remembered place moves with the mouse, inside the row's ends.
  CRect rc(rec->m_rc);
  if (rc.IsRectEmpty()) rc = rcBar;
  if (horz) rc.OffsetRect(nDelta, 0);
  else rc.OffsetRect(0, nDelta);
  // The far end is checked first and the start last, so a bar longer than the row ends up at 0.
  if (End(rc, horz) >= length) MoveAlong(rc, horz, length - Len(rc, horz));
  if (Start(rc, horz) < 0) MoveAlong(rc, horz, 0);
  rec->m_rc = rc;

  // A trial layout, moving nothing, tells whether the row is full and on how many lines.
  auto layout = [&](HDWP* phDWP, int* pLines, bool* pFull) {
    // pt is made anew for each call because LayoutRow advances it; otherwise a second layout would
    // start one row farther across.
    CPoint pt = horz ? CPoint(0, acrossAt) : CPoint(acrossAt, 0);
    CSize total(0, 0);
    LayoutRow(total, avail, pt, horz, phDWP, items, pLines, pFull);
  };
  int lines = 1;
  bool full = false;
  layout(nullptr, &lines, &full);
  if (m_bLayoutQuery) return;

  int me = -1;
  for (int k = 0; k < (int)items.size(); ++k)
    if (items[k].pBar == pBar) me = k;
  bool takeTrial = false;
  if (me >= 0 && items.size() > 1) {
    const RowItem& mine = items[me];
    if (full && lines > 1) {
      // On a wrapped row the dragged bar takes top priority, so the final layout favours its place
      // and length.
      RenumberRowOrder(pBar);
      takeTrial = true;
    } else if (full) {
      if (me == 0) {
        takeTrial = true;
      } else {
        // In a full row the bar first grows back toward its preferred length, or gives length up.
        const int now = Len(mine.rcNew, horz);
        // In a packed row the bar's leading edge moves while its far end holds, so sliding left
        // lengthens it. At 100 long with a preferred 130, ten pixels left gives 110; ten pixels
        // right gives 90 if the minimum allows.
        const int grown = nDelta < 0 ? now + std::min(-nDelta, std::max(0, (int)Len(mine.sizePref, horz) - now))
                                     : now - std::min(nDelta, std::max(0, now - (int)Len(mine.sizeMin, horz)));
        LONG& pref = horz ? rec->m_size.cx : rec->m_size.cy;
        pref = std::min(grown, (int)Len(mine.sizePref, horz));
        // Does the new length move anything? Only then the slide is spent on it.
        if (rec->m_nOrderWeight != 1) RenumberRowOrder(pBar);
        std::vector<CRect> trial;
        for (RowItem& it : items) trial.push_back(it.rcNew);
        layout(nullptr, nullptr, nullptr);
        bool moved = false;
        // If the new length changes no rectangle, the slide was not used up and may still swap the
        // bar with its neighbour.
        for (size_t k = 0; k < items.size(); ++k) moved = moved || items[k].rcNew != trial[k];
        if (moved) {
          if (pbChanged) *pbChanged = full;
        } else {
          takeTrial = true;
        }
      }
    } else {
      // Gaps between the bars as they stood before the slide.
      const int idx = me;
      // Moving right, a gap anywhere from this bar to the last can absorb the slide, because the
      // bars in between can be pushed along. Moving left, only the gap directly before the bar
      // counts.
      bool anyGap = false;
      if (nDelta > 0) {
        for (int k = idx; k + 1 < (int)before.size() && !anyGap; ++k)
          anyGap = Start(before[k + 1], horz) > End(before[k], horz);
        if (!anyGap && End(before.back(), horz) >= length) {
          RenumberRowOrder(pBar);
          takeTrial = true;
        }
      } else {
        const bool gapBefore = idx == 0 ? Start(before[0], horz) > 0
                                        : Start(before[idx], horz) > End(before[idx - 1], horz);
        if (!gapBefore) {
          RenumberRowOrder(pBar);
          takeTrial = true;
        }
      }
      if (!takeTrial && pbChanged) *pbChanged = full;
    }
  }
  if (takeTrial) {
    const RowItem& mine = items[me];
    // The remembered place becomes what the trial gave, so it does not drift away from where the
    // bar can really stand.
    rec->m_rc = mine.rcNew;
    // Past its neighbour's start (or end) the bar swaps places with it.
    const int newStart = Start(mine.rcNew, horz), newEnd = End(mine.rcNew, horz);
    int other = -1;
    if (nDelta < 0 && me > 0) {
      DockPositionRecord* prev = RecordOf(items[me - 1].pBar);
      // With the previous bar remembered before this one, they swap only when the step reaches its
      // start. If it starts at 100 and this bar at 180, a step of -30 gives 150 and no swap; -80
      // gives 100, which is not above 101, so they swap.
      if (prev != nullptr && !(Start(CRect(prev->m_rc), horz) < newStart &&
                               newStart + nDelta > Start(items[me - 1].rcNew, horz) + 1))
        other = me - 1;
    } else if (nDelta > 0 && me + 1 < (int)items.size()) {
      DockPositionRecord* next = RecordOf(items[me + 1].pBar);
      if (next != nullptr && !(Start(CRect(next->m_rc), horz) >= Start(items[me + 1].rcNew, horz) - Len(mine.rcNew, horz) &&
                               newEnd + nDelta < End(items[me + 1].rcNew, horz) - 1))
        other = me + 1;
    }
    if (other >= 0) {
      // The array and the items change together, so the final layout already runs in the new
      // order.
      std::swap(m_arrBars[slots[me]], m_arrBars[slots[other]]);
      std::swap(items[me], items[other]);
    }
    if (pbChanged) *pbChanged = true;
  }
  // The row for real: the moves go out in one batch and the row repaints at once.
  HDWP hdwp = ::BeginDeferWindowPos((int)items.size());
  layout(&hdwp, nullptr, nullptr);
  if (hdwp != nullptr) ::EndDeferWindowPos(hdwp);
  for (RowItem& it : items)
    if (it.pBar->m_hWnd && it.pBar->IsVisible())
      it.pBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_NOFRAME);
  // The layout may have moved the bar even where the cases above reported nothing, so the window
  // itself is compared.
  if (pbChanged && !*pbChanged && windowRect(pBar) != rcBar) *pbChanged = true;
}

// Moves pBar into the row formed by arrOthers, or to another spot in it. Returns false, with the
// array unchanged, if the row is empty, too short even with framework bars at their minimum, or
// offers no spot.
bool CUiDockOuterBar::MoveWithinRow(CControlBar* pBar, const std::vector<CControlBar*>& arrOthers, int nDelta) {
  const bool horz = IsHorzDockBar();
  auto need = [&](CControlBar* p) {
    if (CUiControlBar* pUi = OuterAsUiBar(p)) return Len(pUi->GetNcExtent(), horz);
    CRect rc;
    p->GetWindowRect(rc);
    return Len(rc, horz);
  };
  CRect rcClient;
  GetClientRect(rcClient);
  int room = Len(rcClient, horz);
  for (CControlBar* p : arrOthers) room -= need(p);
  if (room < need(pBar) || arrOthers.empty()) return false;
  CRect rcBar;
  pBar->GetWindowRect(rcBar);
  ScreenToClient(rcBar);
  int newStart = Start(rcBar, horz) + nDelta;
  // A start before the row is pulled to 0 and the step shortened to match: from 10, a step of -30
  // gives -20, so the step becomes -10.
  if (newStart < 0) nDelta -= newStart, newStart = 0;
  CControlBar* candidate = nullptr;
  bool after = false;
  for (CControlBar* p : arrOthers) {
    CRect rc;
    p->GetWindowRect(rc);
    ScreenToClient(rc);
    if (End(rc, horz) <= newStart) {
      if (candidate != nullptr) break;
      after = true;
    } else if (Start(rc, horz) <= newStart) {
      if (newStart <= (Start(rc, horz) + End(rc, horz)) / 2) candidate = p;
      else after = true;
      break;
    } else {
      candidate = p;
    }
  }
  if (candidate == nullptr && !after) return false;
  int pos = FindBar(pBar);
  if (pos > 0) {
    m_arrBars.RemoveAt(pos);
    // If the bar was alone in its row, two null marks now meet; one is dropped so that no empty
    // row remains.
    if (pos < (int)m_arrBars.GetSize() && m_arrBars[pos - 1] == nullptr && m_arrBars[pos] == nullptr)
      m_arrBars.RemoveAt(pos);
  }
  CControlBar* ref = candidate ? candidate : arrOthers.back();
  // Looked up after the removal, which may have shifted the indexes.
  int at = FindBar(ref);
  m_arrBars.InsertAt(candidate ? at : at + 1, pBar);
  CRect rcRef;
  ref->GetWindowRect(rcRef);
  ScreenToClient(rcRef);
  CRect rc = rcBar;
  // Across the row the bar lines up with the reference bar; along it, it moves by the corrected
  // step.
  if (horz) rc.OffsetRect(nDelta, rcRef.top - rc.top);
  else rc.OffsetRect(rcRef.left - rc.left, nDelta);
  if (candidate && Start(rc, horz) > Start(rcRef, horz)) MoveAlong(rc, horz, Start(rcRef, horz));
  if (!candidate && Start(rc, horz) < End(rcRef, horz)) MoveAlong(rc, horz, End(rcRef, horz));
  if (rc != rcBar)
    pBar->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                       SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOSENDCHANGING);
  return true;
}
