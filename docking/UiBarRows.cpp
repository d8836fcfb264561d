// Rows of docked bars: sharing a row's length among its resizable bars at every frame layout,
// expanding and contracting a bar in its row, and keeping the row whole as bars show and hide.
#include <algorithm>
#include "docking/UiBarQueries.h"
#include <cstdlib>

#include "docking/UiControlBar.h"
#include "docking/UiDockedBars.h"
#include "docking/UiDockBar.h"
#include "docking/UiDynControlBar.h"
#include "docking/UiBarDragState.h"
#include "docking/UiMiniDockFrameWnd.h"

namespace {

using UiBar::AsResizable;

// Goes by the control ID, so any dock bar other than the frame's top and bottom ones is treated as
// vertical.
bool HorzDock(const CDockBar* pDock) {
  UINT id = (UINT)::GetDlgCtrlID(pDock->m_hWnd);
  return id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM;
}

using UiBar::Along;
LONG& Across(CUiControlBar* p, bool horz) { return horz ? p->m_sizeDockedHorz.cy : p->m_sizeDockedVert.cx; }
using UiBar::MinAlong;

// The length on screen, used for bars that have no stored docked length of their own.
int WindowAlong(CControlBar* p, bool horz) {
  CRect rc;
  p->GetWindowRect(rc);
  return horz ? rc.Width() : rc.Height();
}

// Row bounds [first, last] of the entry at pos.
void RowBounds(const CPtrArray& arr, int pos, int& first, int& last) {
  // Only null ends a row; a small row mark does not, so callers must still test each entry before
  // using it as a bar. The leading entry 0 is left out, and pos must be at a bar.
  const int n = (int)arr.GetSize();
  first = pos;
  last = pos;
  while (first > 1 && arr[first - 1] != nullptr) --first;
  while (last + 1 < n && arr[last + 1] != nullptr) ++last;
}

// The other shown resizable bars of the row, in row order.
std::vector<CUiControlBar*> RowResizables(const CUiControlBar* pBar, bool bShownOnly) {
  // The bar passed in is part of the result too if it meets the same conditions, so callers that
  // want only the others skip it themselves. An empty result means that the bar is not docked or
  // not in its dock bar's array.
  std::vector<CUiControlBar*> out;
  if (pBar->m_pDockBar == nullptr) return out;
  const CPtrArray& arr = pBar->m_pDockBar->m_arrBars;
  int pos = pBar->m_pDockBar->FindBar(const_cast<CUiControlBar*>(pBar));
  if (pos < 0) return out;
  int first, last;
  RowBounds(arr, pos, first, last);
  for (int i = first; i <= last; ++i) {
    CUiControlBar* p = AsResizable(arr[i]);
    if (p != nullptr && (!bShownOnly || p->IsVisible())) out.push_back(p);
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- row queries

void CUiControlBar::GetRowBars(std::vector<CControlBar*>& arrBars, CRect* pRcRow, bool* pbFull,
                               bool bFrameworkOnly) const {
  // The outputs are reset first, so every early return leaves an empty list, an empty rectangle
  // and a row that is not full.
  arrBars.clear();
  if (pRcRow) pRcRow->SetRectEmpty();
  if (pbFull) *pbFull = false;
  if (m_pDockBar == nullptr) return;
  const CPtrArray& arr = m_pDockBar->m_arrBars;
  int pos = m_pDockBar->FindBar(const_cast<CUiControlBar*>(this));
  if (pos < 0) return;
  int first, last;
  RowBounds(arr, pos, first, last);
  CRect rcRow;
  bool full = false;
  int sum = 0;
  const bool horz = HorzDock(m_pDockBar);
  for (int i = first; i <= last; ++i) {
    if (!UiBar::IsBarEntry(arr[i])) continue;
    auto* p = static_cast<CControlBar*>(arr[i]);
    bool ui = p->IsKindOf(RUNTIME_CLASS(CUiControlBar));
    // The two modes differ in more than class: with bFrameworkOnly hidden bars are collected as
    // well, otherwise only shown bars of any class are.
    if (bFrameworkOnly && !ui) continue;
    if (!bFrameworkOnly && !p->IsVisible()) continue;
    arrBars.push_back(p);
    // A bar without a window stays in the list but adds nothing to the rectangle or the length.
    if (p->m_hWnd == nullptr) continue;
    CRect rc;
    p->GetWindowRect(rc);
    if (rcRow.IsRectEmpty()) rcRow = rc;
    else rcRow.UnionRect(rcRow, rc);
    sum += horz ? rc.Width() : rc.Height();
    if (ui && static_cast<CUiControlBar*>(p)->IsFullRowBar()) full = true;
  }
  if (m_pDockBar->m_hWnd != nullptr) {
    CRect rcDock;
    m_pDockBar->GetWindowRect(rcDock);
    // One pixel of slack is allowed: in a dock bar 800 wide, bars adding up to 799 fill the row. A
    // single full-row bar also makes it full, whatever the sum.
    if (sum >= (horz ? rcDock.Width() : rcDock.Height()) - 1) full = true;
  }
  if (pRcRow) *pRcRow = rcRow;
  if (pbFull) *pbFull = full;
}

bool CUiControlBar::GetAdjacentRowBars(int nDirection, std::vector<CControlBar*>& arrBars, CRect* pRcRow,
                                       bool* pbFull) const {
  arrBars.clear();
  if (pRcRow) pRcRow->SetRectEmpty();
  if (pbFull) *pbFull = false;
  if (m_pDockBar == nullptr) return false;
  const CPtrArray& arr = m_pDockBar->m_arrBars;
  const int n = (int)arr.GetSize();
  int pos = m_pDockBar->FindBar(const_cast<CUiControlBar*>(this));
  if (pos < 0) return false;
  const int step = nDirection > 0 ? 1 : -1;
  // The first loop leaves this bar's own row, the second passes over the separators. Running off
  // either end, entry 0 included, means that there is no row on that side.
  int i = pos;
  while (i > 0 && i < n && arr[i] != nullptr) i += step;
  while (i > 0 && i < n && arr[i] == nullptr) i += step;  // an empty row is no row
  if (i <= 0 || i >= n) return false;
  const bool horz = HorzDock(m_pDockBar);
  CRect rcRow;
  int sum = 0;
  bool full = false;
  for (; i > 0 && i < n && arr[i] != nullptr; i += step) {
    if (!UiBar::IsBarEntry(arr[i])) continue;
    auto* p = static_cast<CControlBar*>(arr[i]);
    if (!p->IsVisible()) continue;
    // Walking backwards meets the bars in reverse, so they are inserted at the front to keep the
    // list in array order.
    if (step > 0) arrBars.push_back(p);
    else arrBars.insert(arrBars.begin(), p);
    CRect rc;
    p->GetWindowRect(rc);
    if (rcRow.IsRectEmpty()) rcRow = rc;
    else rcRow.UnionRect(rcRow, rc);
    sum += horz ? rc.Width() : rc.Height();
    if (p->IsKindOf(RUNTIME_CLASS(CUiControlBar)) && static_cast<CUiControlBar*>(p)->IsFullRowBar()) full = true;
  }
  CRect rcDock;
  m_pDockBar->GetWindowRect(rcDock);
  if (sum >= (horz ? rcDock.Width() : rcDock.Height()) - 1) full = true;
  if (pRcRow) *pRcRow = rcRow;
  if (pbFull) *pbFull = full;
  // If the nearest row has no shown bar the answer is false; rows further on are not tried.
  return !arrBars.empty();
}

// Moves the whole row of pBar to the far side of the anchor's row: a row that came before it ends
// up after it, and the reverse. Both bars must be in the same dock bar and in different rows, or
// nothing happens. Only the array changes; no layout is run here.
void CUiControlBar::MoveRowBesideBar(CControlBar* pBar, CControlBar* pAnchor) {
  CDockBar* pDock = pBar ? pBar->m_pDockBar : nullptr;
  if (pDock == nullptr || pAnchor == nullptr || pAnchor->m_pDockBar != pDock) return;
  CPtrArray& arr = pDock->m_arrBars;
  int pos = pDock->FindBar(pBar), posAnchor = pDock->FindBar(pAnchor);
  if (pos < 0 || posAnchor < 0) return;
  int first, last, aFirst, aLast;
  RowBounds(arr, pos, first, last);
  RowBounds(arr, posAnchor, aFirst, aLast);
  if (first == aFirst) return;
  std::vector<void*> row;
  for (int i = first; i <= last; ++i) row.push_back(arr[i]);
  // Out go the row and the separator that ends it.
  const bool before = first < aFirst;
  // The count includes the separator unless the row reaches the end of the array. From null, A,
  // null, B, null, moving A takes out two entries and leaves null, B, null.
  arr.RemoveAt(first, last - first + 2 <= (int)arr.GetSize() - first ? last - first + 2 : last - first + 1);
  // The removal may have shifted the anchor, so its bounds are looked up again.
  RowBounds(arr, pDock->FindBar(pAnchor), aFirst, aLast);
  int at;
  if (before) {
    at = aLast + 1;
    if (at >= (int)arr.GetSize()) arr.Add(nullptr);
    // Skips the anchor row's separator. In the example the anchor is at 1, so A goes in at 3 and
    // its own separator at 4, giving null, B, null, A, null.
    at = aLast + 2;
  } else {
    at = std::max(aFirst, 1);
  }
  for (size_t k = 0; k < row.size(); ++k) arr.InsertAt(at + (int)k, row[k]);
  arr.InsertAt(at + (int)row.size(), (void*)nullptr);
  // No two separators together, and the array ends with one.
  for (int i = (int)arr.GetSize() - 1; i > 1; --i)
    if (arr[i] == nullptr && arr[i - 1] == nullptr) arr.RemoveAt(i);
  if (arr[arr.GetSize() - 1] != nullptr) arr.Add(nullptr);
}

// Tells whether this bar is in the expanded state that ExpandInRow leaves: it is above its own
// minimum while the other resizable bars of the row, hidden ones included, are exactly at theirs.
bool CUiControlBar::AreRowNeighboursMinimal() const {
  if (IsFloating() || IsAtMinimalNcExtent()) return false;
  const bool horz = IsDockedHorizontally();
  for (CUiControlBar* p : RowResizables(this, false))
    if (p != this && Along(p, horz) != MinAlong(p, horz)) return false;
  return true;
}

void CUiControlBar::ExpandInRow() {
  if (IsFloating() || IsSingleVisibleInRow(false, false)) return;
  std::vector<CUiControlBar*> row = RowResizables(this, false);
  // With no other resizable bar there is nothing to take length from.
  if (row.size() < 2) return;
  const bool horz = IsDockedHorizontally();
  int given = 0;
  for (CUiControlBar* p : row) {
    if (p == this) continue;
    int m = MinAlong(p, horz);
    // The sum of the lengths stays the same. If this bar has 100 and the others 150 and 60 with a
    // minimum of 40 each, it receives 110 + 20 and grows to 230.
    given += Along(p, horz) - m;
    Along(p, horz) = m;
  }
  Along(this, horz) += given;
  if (m_pDockSite) m_pDockSite->RecalcLayout();
}

// Shrinks the bar to its minimum and spreads the freed length evenly over the others. The lengths
// they had before an expansion are not restored.
void CUiControlBar::ContractInRow() {
  if (IsFloating() || IsSingleVisibleInRow(false, false)) return;
  std::vector<CUiControlBar*> row = RowResizables(this, false);
  if (row.size() < 2) return;
  const bool horz = IsDockedHorizontally();
  int freed = Along(this, horz) - MinAlong(this, horz);
  Along(this, horz) = MinAlong(this, horz);
  // Hands out one pixel per turn in row order: 5 pixels for two others become 3 and 2. The loop
  // ends only because the row holds at least one bar besides this one, which the size test above
  // ensures.
  for (size_t k = 0; freed > 0; k = (k + 1) % row.size()) {
    if (row[k] == this) continue;
    ++Along(row[k], horz);
    --freed;
  }
  if (m_pDockSite) {
    m_pDockSite->RecalcLayout();
    m_pDockSite->SetFocus();
  }
}

bool CUiControlBar::IsSoleBarOfFloatingFrame() const {
  if (m_pDockSite == nullptr || m_hWnd == nullptr || !IsVisible() || IsFixedSize()) return false;
  CFrameWnd* pParent = GetParentFrame();
  if (pParent == nullptr || !pParent->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) return false;
  std::vector<CControlBar*> bars;
  EnumFrameBars(m_pDockSite, bars, BarsAll);
  for (CControlBar* p : bars) {
    auto* pBar = static_cast<CUiControlBar*>(p);
    // Fixed, hidden and floating bars do not count as company. One more shown bar docked in the
    // same mini frame is enough for a false result.
    if (pBar == this || pBar->IsFixedSize() || !pBar->IsVisible() || pBar->IsFloating()) continue;
    if (pBar->GetParentFrame() == pParent && DYNAMIC_DOWNCAST(CUiDockBar, pBar->m_pDockBar) != nullptr) return false;
  }
  return true;
}

// ---------------------------------------------------------------- showing and hiding

void CUiControlBar::SyncDockedVisibility() {
  if (IsFixedSize() || m_pDockSite == nullptr || m_pDockBar == nullptr) return;
  if (!g_DragStateOld.m_bEmpty || (m_nTrackFlags & LayoutLocked) || IsInPrintPreview()) return;
  // The flag makes a nested call return at once while bars are shown, hidden and laid out below.
  // It is cleared on the last line only, so a new early return in between would have to clear it
  // too.
  m_nTrackFlags |= LayoutLocked;
  const bool shown = IsVisible() != FALSE;
  if (!IsKindOf(RUNTIME_CLASS(CUiDynControlBar)) && !IsFloating()) {
    const bool horz = IsDockedHorizontally();
    if (!shown) {
      // On hiding, the bar's length is remembered; on showing, the other shown bars give up that
      // much again.
      m_nRowExtentMemo = Along(this, horz);
    } else if (m_nRowExtentMemo != 0) {
      int amount = m_nRowExtentMemo;
      // Cleared before use, so another call while the bar is already shown does not take the
      // length twice.
      m_nRowExtentMemo = 0;
      std::vector<CUiControlBar*> others;
      for (CUiControlBar* p : RowResizables(this, true))
        if (p != this) others.push_back(p);
      // Takes one pixel from each bar in turn and drops a bar once it is at its minimum. For an
      // amount of 100 from bars of 150 and 60 with minimum 40, both give 20, then the first gives
      // 60 more, ending at 70 and 40. If all reach their minimum, the rest is given up and left to
      // the row layout.
      while (amount > 0 && !others.empty()) {
        for (size_t k = 0; k < others.size() && amount > 0;) {
          // The index is not advanced after the removal, because the next bar has moved into this
          // place.
          if (Along(others[k], horz) <= MinAlong(others[k], horz)) {
            others.erase(others.begin() + (long)k);
            continue;
          }
          --Along(others[k], horz);
          --amount;
          ++k;
        }
      }
    }
  }
  if (auto* pDyn = DYNAMIC_DOWNCAST(CUiDockDynBar, m_pDockBar)) {
    // The container follows its contents: it is shown with any bar inside it and hidden when no
    // shown bar is left.
    if (CUiDynControlBar* pContainer = pDyn->GetContainer()) {
      if (shown) m_pDockSite->ShowControlBar(pContainer, TRUE, TRUE);
      else if (pDyn->GetDockedVisibleCount() == 0) m_pDockSite->ShowControlBar(pContainer, FALSE, TRUE);
    }
  }
  // The other direction: hiding a container hides the bars docked inside it.
  if (auto* pSelf = DYNAMIC_DOWNCAST(CUiDynControlBar, this); pSelf && !shown && pSelf->m_pInnerDockBar) {
    std::vector<CControlBar*> inner;
    pSelf->m_pInnerDockBar->GetContainedBars(inner);
    for (CControlBar* p : inner) {
      p->DelayShow(FALSE);
      if (p->m_hWnd) p->SetWindowPos(nullptr, 0, 0, 0, 0, 0x497);
    }
  }
  if (CFrameWnd* pParent = GetParentFrame(); pParent && pParent->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
    pParent->RecalcLayout();
  m_nTrackFlags &= ~LayoutLocked;
}

// ---------------------------------------------------------------- row layout

CSize CUiControlBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  // Outside a docked layout a positive length is the new floating height or width, kept in the
  // bar. The result is then the floating size or the docked size, depending on the mode.
  if (IsFloating() || !(nMode & (LM_HORZDOCK | LM_VERTDOCK))) {
    if (nLength > 0) {
      if (nMode & LM_LENGTHY) m_sizeFloated.cy = nLength;
      else m_sizeFloated.cx = nLength;
    }
    if (nMode & (LM_MRUWIDTH | LM_COMMIT)) return m_sizeFloated;
    return GetDockedSize((nMode & LM_HORZ) != 0);
  }
  const bool horz = (nMode & LM_HORZDOCK) != 0;
  CDockBar* pDock = m_pDockBar;
  // Only a negative length with a real layout pass goes on to arrange the row. In a query pass
  // nothing may move or be split, so the bar just reports its size.
  if (nLength >= 0 || pDock == nullptr || pDock->m_bLayoutQuery) return CalcFixedLayout(FALSE, horz);

  // The length available to the row. The dock bar's client area stands in when the layout
  // rectangle is empty, and 3 is used when that has no length either.
  int L = horz ? pDock->m_rectLayout.Width() : pDock->m_rectLayout.Height();
  if (L == 0 || pDock->m_rectLayout.IsRectEmpty()) {
    CRect rc;
    pDock->GetClientRect(rc);
    L = horz ? rc.Width() : rc.Height();
    if (L <= 0) L = 3;
  }

  CPtrArray& arr = pDock->m_arrBars;
  const int n = (int)arr.GetSize();
  int pos = pDock->FindBar(this);
  if (pos < 0) return CalcFixedLayout(FALSE, horz);
  int first, last;
  RowBounds(arr, pos, first, last);
  // Only the first shown resizable bar of a row lays the row out.
  std::vector<CControlBar*> shown;
  LONG maxAcross = 0;
  for (int i = first; i <= last; ++i) {
    if (!UiBar::IsBarEntry(arr[i])) continue;
    auto* p = static_cast<CControlBar*>(arr[i]);
    if (!p->IsVisible()) continue;
    CUiControlBar* r = AsResizable(p);
    // An earlier resizable bar has already arranged this row, so this one only reports the size it
    // was given.
    if (p == this) {
      for (CControlBar* q : shown)
        if (AsResizable(q)) return CalcFixedLayout(FALSE, horz);
    }
    shown.push_back(p);
    if (r != nullptr) maxAcross = std::max(maxAcross, Across(r, horz));
  }
  (void)n;
  if (shown.size() == 1) {
    // A bar alone in its row takes the full length, even if its minimum is greater.
    Along(this, horz) = std::max(L, MinAlong(this, horz));
  } else {
    // Fit check: fixed bars keep their window length, resizable ones need at least their minimum.
    int sum = 2, S = 0, avail = L;
    bool passedSelf = false;
    std::vector<CControlBar*> fitted;
    for (CControlBar* p : shown) {
      CUiControlBar* r = AsResizable(p);
      int need;
      if (r != nullptr) {
        LONG& e = Along(r, horz);
        // Raises a stored length that is below the minimum, so the sums that follow start from
        // valid values.
        e = std::max<LONG>(e, MinAlong(r, horz));
        need = MinAlong(r, horz);
      } else {
        need = WindowAlong(p, horz);
      }
      if (sum + need > L) {
        // The row is too long before this bar is reached: it is split after p, and this bar is
        // left to a new row.
        if (!passedSelf && p != this) {
          int at = pDock->FindBar(p);
          arr.InsertAt(at + 1, (void*)nullptr);
          return CalcFixedLayout(FALSE, horz);
        }
        if (p == this) {
          // This bar is the first resizable one, so S is still 0 here and it gets what the fixed
          // bars before it leave, but at least its minimum.
          Along(this, horz) = std::max(avail - S, MinAlong(this, horz));
          fitted.push_back(p);
          S += Along(this, horz);
          break;
        }
        // A later bar that does not fit gets a separator in front, so it and the bars after it
        // start a new row.
        arr.InsertAt(pDock->FindBar(p), (void*)nullptr);
        break;
      }
      sum += need;
      if (p == this) passedSelf = true;
      fitted.push_back(p);
      // Fixed bars reduce the length that can be shared; resizable bars add their present length
      // to S.
      if (r == nullptr) avail -= need;
      else S += Along(r, horz);
    }
    shown = fitted;
    std::vector<CUiControlBar*> res;
    for (CControlBar* p : shown)
      if (CUiControlBar* r = AsResizable(p)) res.push_back(r);
    // D is the length still to hand out, or to take back when negative. With L = 800, a fixed bar
    // of 100 and resizable ones of 300 and 250, it is 700 - 550 = 150, and the bars end at 375 and
    // 325.
    int D = avail - S;
    auto minimal = [&](CUiControlBar* r) { return Along(r, horz) <= MinAlong(r, horz); };
    int M = 0;
    for (CUiControlBar* r : res) M += minimal(r) ? 1 : 0;
    if (!res.empty() && M == (int)res.size()) {
      // Every resizable bar is at its minimum: the last shown one takes the whole difference.
      Along(res.back(), horz) += D;
    } else if (D != 0 && !res.empty()) {
      const int sign = D > 0 ? 1 : -1;
      // A bound on the loop: a pass that changes anything moves D by at least one, so this many
      // passes are more than enough.
      const int passes = 2 * std::abs(D);
      for (int pass = 0; pass < passes && D != 0; ++pass) {
        bool any = false;
        for (CUiControlBar* r : res) {
          Across(r, horz) = maxAcross;
          if (D == 0) break;
          // When shrinking, bars at their minimum are passed over and the others carry the rest.
          if (sign < 0 && minimal(r)) continue;
          Along(r, horz) += sign;
          D -= sign;
          any = true;
        }
        // Every bar has reached its minimum, so what is left of D cannot be taken.
        if (!any) break;
      }
    }
  }
  // Placement along the row, each bar keeping its place across it.
  HDWP hdwp = ::BeginDeferWindowPos((int)arr.GetSize());
  int run = 0;
  CRect rcDock;
  pDock->GetWindowRect(rcDock);
  for (CControlBar* p : shown) {
    if (p->m_hWnd == nullptr) continue;
    CRect rc;
    p->GetWindowRect(rc);
    // Converts from screen coordinates to the dock bar's, in which the bars are placed.
    rc.OffsetRect(-rcDock.TopLeft());
    CSize size = rc.Size();
    // Resizable bars are placed with the lengths just computed, while the others keep their window
    // size. The running offset then sets each bar directly after the one before it.
    if (CUiControlBar* r = AsResizable(p)) size = horz ? r->m_sizeDockedHorz : r->m_sizeDockedVert;
    CRect want = horz ? CRect(CPoint(run, rc.top), size) : CRect(CPoint(rc.left, run), size);
    run += horz ? size.cx : size.cy;
    // Bars already in place are left out of the batch. A failed deferral returns null, after which
    // nothing more is added and the batch is not ended.
    if (want != rc && hdwp != nullptr)
      hdwp = ::DeferWindowPos(hdwp, p->m_hWnd, nullptr, want.left, want.top, want.Width(), want.Height(),
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  if (hdwp != nullptr) ::EndDeferWindowPos(hdwp);
  return CalcFixedLayout(FALSE, horz);
}
