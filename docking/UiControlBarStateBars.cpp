// The framework's own bars in the saved bar state: each bar's sizes, floating place and tool bar
// row record, the order of the outer dock bars' rows, and the bars docked in inner rings and
// containers, collected at save and put back at load.
#include <algorithm>

#include "docking/UiBarQueries.h"
#include "docking/UiControlBar.h"
#include "docking/UiControlBarState.h"
#include "docking/UiDockBar.h"
#include "docking/UiDynControlBar.h"
#include "docking/UiMiniDockFrameWnd.h"

namespace {

using UiBar::IsBarEntry;

// Moves the arrangement of bars between a live frame and a CUiControlBarState. At save,
// CollectFrameworkBars walks the frame's bar list: bars listed by inner rings and floating
// containers become record trees through MakeRecord, and other framework bars become flat extras.
// At load, RestoreFrameworkBars empties the rings and containers, replays the records through
// RestoreRecord, applies the extras and lays the frame out twice. Each record's m_pBar, set while
// it is restored, tells the last pass which live bar gets the saved values. RestoreOuterDockOrder
// works apart from this and rebuilds one outer dock bar's entry list from saved ids.
CUiControlBar* StateAsUiBar(CObject* p) { return p ? DYNAMIC_DOWNCAST(CUiControlBar, p) : nullptr; }

// True for a bar held by a container's dock bar. CollectFrameworkBars skips such bars because the
// container's record already carries them as children.
bool InContainer(const CControlBar* pBar) { return DYNAMIC_DOWNCAST(CUiDockDynBar, pBar->m_pDockBar) != nullptr; }

// A bar's record; a container's bars become its child records.
std::unique_ptr<CUiBarStateRecord> MakeRecord(CControlBar* pBar, bool bNewRow, bool bInContainer, int nDepth) {
  auto rec = std::make_unique<CUiBarStateRecord>();
  CUiControlBar* pUi = StateAsUiBar(pBar);
  rec->m_nBarID = pBar->GetDlgCtrlID();
  // A bar with no dock bar is filed under the floating dock bar's id.
  rec->m_nDockBarID = pBar->m_pDockBar ? pBar->m_pDockBar->GetDlgCtrlID() : AFX_IDW_DOCKBAR_FLOAT;
  auto* pDock = DYNAMIC_DOWNCAST(CUiDockBar, pBar->m_pDockBar);
  // Ring 0 stands for the outer dock bar and also for a floating bar, whatever ring number its
  // holder has.
  rec->m_nRing = pDock && !(pUi && pUi->IsFloating()) ? pDock->GetRingNo() : 0;
  rec->m_nMRUWidth = (INT32)pBar->m_nMRUWidth;
  rec->m_dwStyle = pBar->m_dwStyle;
  if (pBar->IsVisible()) rec->m_dwFlags |= CUiBarStateRecord::kShown;
  if (bNewRow) rec->m_dwFlags |= CUiBarStateRecord::kNewRow;
  if (bInContainer) rec->m_dwFlags |= CUiBarStateRecord::kInContainer;
  if (pUi != nullptr) {
    rec->m_nRowExtentMemo = pUi->m_nRowExtentMemo;
    rec->m_ptFloatPos = pUi->m_ptFloatPos;
    rec->m_sizeDockedHorz = pUi->m_sizeDockedHorz;
    rec->m_sizeDockedVert = pUi->m_sizeDockedVert;
    rec->m_sizeFloated = pUi->m_sizeFloated;
  }
  // The rectangle is kept in the dock bar's client coordinates, so DockRecordedBar can hand it to
  // SetWindowPos as it is. Without a dock bar or a window the record's default of 200 by 200
  // stays.
  if (pBar->m_pDockBar != nullptr && pBar->m_hWnd != nullptr) {
    CRect rc;
    pBar->GetWindowRect(rc);
    pBar->m_pDockBar->ScreenToClient(rc);
    rec->m_rcBar = rc;
  }
  if (const CDockContext* c = pBar->m_pDockContext) {
    rec->m_dwMRUFloatStyle = c->m_dwMRUFloatStyle;
    rec->m_ptMRUFloatPos = c->m_ptMRUFloatPos;
    rec->m_rcMRUDockPos = c->m_rectMRUDockPos;
  }
  // Unlike m_rcBar, the floating frame's rectangle stays in screen coordinates. RestoreRecord
  // moves the new floating frame back to it.
  if (pUi != nullptr && pUi->IsFloating()) {
    if (CFrameWnd* pMini = pUi->GetParentFrame()) {
      rec->m_dwFlags |= CUiBarStateRecord::kOwnFloatingFrame;
      CRect rc;
      pMini->GetWindowRect(rc);
      rec->m_rcFrame = rc;
      rec->m_dwFrameStyle = pMini->GetStyle();
    }
  }
  auto* pDyn = DYNAMIC_DOWNCAST(CUiDynControlBar, pBar);
  // Only a record at depth 0 opens up its container. A container found inside another is written
  // as a plain bar, so the trees made here have two levels at most.
  if (pDyn != nullptr && pDyn->m_pInnerDockBar != nullptr && nDepth == 0) {
    rec->m_dwFlags |= CUiBarStateRecord::kContainer;
    const CPtrArray& arr = pDyn->m_pInnerDockBar->m_arrBars;
    bool rowBreak = false;
    // Entry 0 is the leading row separator, so the bars start at index 1.
    for (int i = 1; i < (int)arr.GetSize(); ++i) {
      if (arr[i] == nullptr) {
        rowBreak = true;
        continue;
      }
      // A place holder is passed over without clearing rowBreak, so a break in front of it still
      // counts for the next real bar.
      if (!IsBarEntry(arr[i])) continue;
      bool first = rec->m_arrChildren.empty();
      // The first child never carries kNewRow. For the list null, A, B, null, C, null only C gets
      // the flag, and the closing null marks nothing.
      rec->m_arrChildren.push_back(MakeRecord((CControlBar*)arr[i], rowBreak && !first, true, nDepth + 1));
      rowBreak = false;
    }
  } else {
    rec->m_dwFlags |= CUiBarStateRecord::kPlainBar;
  }
  return rec;
}

// The counterpart of the copying in MakeRecord. It replaces the whole style word, alignment bits
// included, so it has to run after docking, which rewrites those bits. Flags, ring and rectangles
// are not applied here.
void PutValues(CUiControlBar* pBar, const CUiBarStateRecord& rec) {
  pBar->m_dwStyle = rec.m_dwStyle;
  pBar->m_ptFloatPos = rec.m_ptFloatPos;
  pBar->m_sizeDockedHorz = rec.m_sizeDockedHorz;
  pBar->m_sizeDockedVert = rec.m_sizeDockedVert;
  pBar->m_sizeFloated = rec.m_sizeFloated;
  pBar->m_nRowExtentMemo = rec.m_nRowExtentMemo;
  pBar->m_nMRUWidth = (UINT)rec.m_nMRUWidth;
  if (CDockContext* c = pBar->m_pDockContext) {
    c->m_dwMRUFloatStyle = rec.m_dwMRUFloatStyle;
    c->m_ptMRUFloatPos = rec.m_ptMRUFloatPos;
    c->m_rectMRUDockPos = rec.m_rcMRUDockPos;
  }
}

// Makes the row break before the bar match the record, unless the bar opens the list.
void MatchRowBreak(CDockBar* pDock, CControlBar* pBar, bool bNewRow) {
  CPtrArray& arr = pDock->m_arrBars;
  int pos = pDock->FindBar(pBar);
  // Covers a bar that is not in the list (negative position) as well as one at index 1, which has
  // only the leading separator before it.
  if (pos <= 1) return;
  const bool hasBreak = arr[pos - 1] == nullptr;
  // With null, A, B and a new row wanted for B, pos is 2 and a null goes in there: null, A, null,
  // B. The other way round, null, A, null, B loses the null at index 2, but only because A stands
  // before it; the leading separator is kept.
  if (bNewRow && !hasBreak) arr.InsertAt(pos, (void*)nullptr);
  else if (!bNewRow && hasBreak && pos >= 2 && arr[pos - 2] != nullptr) arr.RemoveAt(pos - 1);
}

void DockRecordedBar(CFrameWnd* pFrame, CUiDockBar* pDock, CControlBar* pBar, const CUiBarStateRecord& rec) {
  CUiControlBar* pUi = StateAsUiBar(pBar);
  // While the rings are locked the dock bar ignores parent sizing and skips the clean-up of
  // containers, so no layout of it runs with the bar half placed.
  pDock->LockRings(true);
  if (pUi) pUi->m_nTrackFlags |= CUiControlBar::LayoutLocked;
  // A bar the frame does not know yet is registered first. Its dock site is also where ReleaseBars
  // later returns the bar's window.
  if (pBar->m_pDockSite == nullptr) {
    pBar->m_pDockSite = pFrame;
    pFrame->AddControlBar(pBar);
  }
  // Without a rectangle the bar goes to the end of the list as a row of its own, so records must
  // be replayed in saved order. After null, A, null, docking B gives null, A, null, B, null, and
  // MatchRowBreak below takes out the middle null if B shared A's row.
  pDock->DockControlBar(pBar, nullptr, false);
  CRect rc(rec.m_rcBar);
  // Docking left the window at a parking place. The next layout reads the window's current
  // position along the row as the wanted one, so the recorded rectangle has to be set before it.
  pBar->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  if (pUi) pUi->m_nTrackFlags &= ~CUiControlBar::LayoutLocked;
  pDock->LockRings(false);
  MatchRowBreak(pDock, pBar, (rec.m_dwFlags & CUiBarStateRecord::kNewRow) != 0);
}

// Puts one record tree back; containers are made anew with their bars.
void RestoreRecord(CFrameWnd* pFrame, CUiBarStateRecord& rec, CUiDockBar* pParentDock) {
  // A null m_pBar after the call means that nothing was restored from this record. Callers test
  // it, and PutValuesAgain skips such a record.
  rec.m_pBar = nullptr;
  if (rec.m_dwFlags & CUiBarStateRecord::kContainer) {
    // The container's first bar takes its place; the others join it in a new container.
    CUiBarStateRecord* pFirst = nullptr;
    const bool floating = (rec.m_dwFlags & CUiBarStateRecord::kOwnFloatingFrame) != 0;
    for (auto& child : rec.m_arrChildren) {
      if (pFirst == nullptr && floating) {
        // A floating container: its first bar floats where the container's frame stood.
        auto* pUi = StateAsUiBar(pFrame->GetControlBar((UINT)child->m_nBarID));
        // A child whose bar is gone is passed over, and the next child gets the chance to lead.
        if (pUi == nullptr || pUi->IsDockBar()) continue;
        const CRect rcFrame(rec.m_rcFrame);
        // The container's floated size is in place while the bar is floated; PutValues then gives
        // the bar its own saved size.
        pUi->m_sizeFloated = rec.m_sizeFloated;
        pUi->FloatAt(rcFrame.left, rcFrame.top, CBRS_ALIGN_TOP);
        if (!pUi->IsFloating()) continue;
        PutValues(pUi, *child);
        pFrame->ShowControlBar(pUi, TRUE, TRUE);
        child->m_pBar = pUi;
        pFirst = child.get();
        continue;
      }
      // In a docked container the leading child borrows the container's dock bar, ring, rectangle
      // and row break and is restored as if it stood there alone. If its bar no longer exists,
      // m_pBar stays null and the next child tries the same place.
      if (pFirst == nullptr) {
        child->m_nDockBarID = rec.m_nDockBarID;
        child->m_nRing = rec.m_nRing;
        child->m_rcBar = rec.m_rcBar;
        child->m_dwFlags = (child->m_dwFlags & ~CUiBarStateRecord::kNewRow) | (rec.m_dwFlags & CUiBarStateRecord::kNewRow);
        RestoreRecord(pFrame, *child, pParentDock);
        if (child->m_pBar != nullptr) pFirst = child.get();
        continue;
      }
      auto* pOther = StateAsUiBar(pFrame->GetControlBar((UINT)child->m_nBarID));
      auto* pHost = pFirst ? StateAsUiBar(pFirst->m_pBar) : nullptr;
      if (pOther == nullptr || pHost == nullptr || pHost->m_pDockBar == nullptr) continue;
      // The container's own id tells its direction: with the left dock bar's id its bars lie one
      // below the other, so the next bar joins at the bottom, otherwise at the right.
      const bool stacked = rec.m_nBarID == AFX_IDW_DOCKBAR_LEFT;
      pHost->DockIntoNewDynBar(pOther, stacked ? AFX_IDW_DOCKBAR_BOTTOM : AFX_IDW_DOCKBAR_RIGHT);
      PutValues(pOther, *child);
      child->m_pBar = pOther;
    }
    if (floating && pFirst != nullptr) {
      // The floating frame takes its stored rectangle again.
      const CRect rcFrame(rec.m_rcFrame);
      // A bar that ended up docked has the main frame as its parent frame. The comparison with
      // pFrame keeps the program's window from being moved to the stored rectangle.
      if (CFrameWnd* pMini = StateAsUiBar(pFirst->m_pBar)->GetParentFrame(); pMini && pMini != pFrame && !rcFrame.IsRectEmpty()) {
        pMini->SetWindowPos(nullptr, rcFrame.left, rcFrame.top, rcFrame.Width(), rcFrame.Height(),
                            SWP_NOZORDER | SWP_NOACTIVATE);
        pMini->RecalcLayout();
      }
    }
    return;
  }
  CControlBar* pBar = pFrame->GetControlBar((UINT)rec.m_nBarID);
  if (pBar == nullptr || pBar->IsDockBar()) return;  // a bar the program no longer has
  CUiDockBar* pDock = pParentDock;
  if (pDock == nullptr) {
    auto* pOuter = DYNAMIC_DOWNCAST(CUiDockBar, pFrame->GetControlBar((UINT)rec.m_nDockBarID));
    // GetRingBar creates missing rings on the way, which is how the inner rings come back after
    // RestoreFrameworkBars removed them. It returns null for ring numbers above 64, and the record
    // is then dropped.
    pDock = pOuter && rec.m_nRing > 0 ? pOuter->GetRingBar(rec.m_nRing) : pOuter;
  }
  if (pDock == nullptr) return;
  DockRecordedBar(pFrame, pDock, pBar, rec);
  rec.m_pBar = pBar;
  // Docking has just rewritten the alignment and border bits of the style, so the saved values go
  // in after it and before the bar is shown.
  if (auto* pUi = StateAsUiBar(pBar)) PutValues(pUi, rec);
  pFrame->ShowControlBar(pBar, (rec.m_dwFlags & CUiBarStateRecord::kShown) != 0, TRUE);
}

// Walks the whole tree even where a record has no live bar: a container's own m_pBar stays null
// while its children have theirs.
void PutValuesAgain(const CUiBarStateRecord& rec) {
  if (auto* pUi = StateAsUiBar(rec.m_pBar)) PutValues(pUi, rec);
  for (const auto& child : rec.m_arrChildren) PutValuesAgain(*child);
}

}  // namespace

void CollectFrameworkBars(CFrameWnd* pFrame, CUiControlBarState& state) {
  // Empty rings go first so that the saved ring numbers have no gaps: if ring 1 is empty and ring
  // 2 is used, the used one is saved as ring 1.
  CUiDockBar::RemoveEmptyRings(pFrame);
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos != nullptr;) {
    auto* pBar = (CControlBar*)pFrame->m_listControlBars.GetNext(pos);
    if (pBar == nullptr || pBar->m_hWnd == nullptr) continue;
    auto* pDock = DYNAMIC_DOWNCAST(CUiDockBar, pBar);
    // Picks the dock bars of inner rings, leaving out containers' own dock bars and those in
    // floating frames. Their lists are read in order, because restoring appends bars in record
    // order.
    if (pDock != nullptr && !pDock->IsKindOf(RUNTIME_CLASS(CUiDockDynBar)) && pDock->GetRingNo() >= 1 &&
        !UiBar::IsMiniFrame(pDock->GetParentFrame())) {
      bool rowBreak = false;
      for (int i = 1; i < (int)pDock->m_arrBars.GetSize(); ++i) {
        void* e = pDock->m_arrBars[i];
        if (e == nullptr) {
          rowBreak = true;
          continue;
        }
        if (!IsBarEntry(e)) continue;
        state.m_arrRecords.push_back(MakeRecord((CControlBar*)e, rowBreak, false, 0));
        state.m_arrRecords.back()->m_nRing = pDock->GetRingNo();
        rowBreak = false;
      }
      continue;
    }
    CUiControlBar* pUi = StateAsUiBar(pBar);
    if (pUi == nullptr || InContainer(pUi)) continue;
    if (pUi->IsKindOf(RUNTIME_CLASS(CUiDynControlBar))) {
      // A container docked in an inner ring was recorded through that ring's list, so only a
      // floating one starts a record here.
      if (pUi->IsFloating()) state.m_arrRecords.push_back(MakeRecord(pUi, false, false, 0));
      continue;
    }
    auto* pHolder = DYNAMIC_DOWNCAST(CUiDockBar, pUi->m_pDockBar);
    // Resizable bars in inner rings already have a record. Fixed-size bars there get an extra as
    // well, for their row record.
    if (!pUi->IsFixedSize() && !pUi->IsFloating() && pHolder != nullptr && pHolder->GetRingNo() >= 1) continue;
    CUiBarDockExtra extra;
    extra.m_nBarID = pUi->GetDlgCtrlID();
    extra.m_ptFloatPos = pUi->m_ptFloatPos;
    extra.m_sizeDockedHorz = pUi->m_sizeDockedHorz;
    extra.m_sizeDockedVert = pUi->m_sizeDockedVert;
    extra.m_sizeFloated = pUi->m_sizeFloated;
    if (DockPositionRecord* rec = pUi->GetDockRecord()) extra.m_dockPos = *rec;
    if (pUi->IsFloating()) {
      extra.m_bFloating = 1;
      if (CFrameWnd* pMini = pUi->GetParentFrame()) {
        CRect rcMini, rcClient;
        pMini->GetWindowRect(rcMini);
        extra.m_ptFloatPos = rcMini.TopLeft();
        pUi->GetClientRect(rcClient);
        if (!pUi->IsFixedSize()) {
          // For a frame 210 by 230 at (300, 200) around a client area of 200 by 200, the stored
          // place is (290, 170).
          extra.m_ptFloatPos.x -= rcMini.Width() - rcClient.Width();
          extra.m_ptFloatPos.y -= rcMini.Height() - rcClient.Height();
        }
      }
    }
    state.m_arrExtras.push_back(extra);
  }
}

void RestoreFrameworkBars(CFrameWnd* pFrame, CUiControlBarState& state) {
  // Bars of inner rings and containers leave them; the records put them back.
  std::vector<CUiControlBar*> moved;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos != nullptr;) {
    CUiControlBar* pUi = StateAsUiBar((CControlBar*)pFrame->m_listControlBars.GetNext(pos));
    // The bars are gathered before any is moved, since docking them elsewhere can change the
    // frame's list during the walk.
    if (pUi == nullptr || pUi->IsKindOf(RUNTIME_CLASS(CUiDynControlBar)) || pUi->IsFixedSize()) continue;
    auto* pHolder = DYNAMIC_DOWNCAST(CUiDockBar, pUi->m_pDockBar);
    if (pHolder != nullptr && (pHolder->GetRingNo() > 0 || pHolder->IsKindOf(RUNTIME_CLASS(CUiDockDynBar))))
      moved.push_back(pUi);
  }
  for (CUiControlBar* pUi : moved) {
    // Parked hidden in the outer top dock bar. RestoreRecord takes a bar from there and shows it
    // if its record says so.
    pUi->DockIntoFrameBar(AFX_IDW_DOCKBAR_TOP, 0, pFrame, false);
    pFrame->ShowControlBar(pUi, FALSE, TRUE);
  }
  CUiDockBar::RemoveEmptyRings(pFrame);
  for (auto& rec : state.m_arrRecords) RestoreRecord(pFrame, *rec, nullptr);
  // Sizes, floating places and tool bar row records.
  for (const CUiBarDockExtra& extra : state.m_arrExtras) {
    CUiControlBar* pUi = StateAsUiBar(pFrame->GetControlBar((UINT)extra.m_nBarID));
    if (pUi == nullptr || pUi->IsKindOf(RUNTIME_CLASS(CUiDynControlBar))) continue;
    pUi->m_ptFloatPos = extra.m_ptFloatPos;
    pUi->m_sizeDockedHorz = extra.m_sizeDockedHorz;
    pUi->m_sizeDockedVert = extra.m_sizeDockedVert;
    pUi->m_sizeFloated = extra.m_sizeFloated;
    pUi->SetDockRecord(extra.m_dockPos);
    const bool floating = (extra.m_bFloating & 1) != 0;
    if (floating && !pUi->IsFixedSize()) {
      // A bar that already floats only has its frame moved and keeps its size; otherwise a
      // floating frame is made for it.
      if (pUi->IsFloating()) {
        if (CFrameWnd* pMini = pUi->GetParentFrame())
          pMini->SetWindowPos(nullptr, extra.m_ptFloatPos.x, extra.m_ptFloatPos.y, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        pUi->FloatAt(extra.m_ptFloatPos.x, extra.m_ptFloatPos.y, CBRS_ALIGN_TOP);
      }
    } else if (!floating && pUi->IsFloating() && !pUi->IsFixedSize()) {
      pUi->DockIntoFrameBar(AFX_IDW_DOCKBAR_TOP, 0, pFrame, false);
    }
  }
  pFrame->RecalcLayout();
  // The saved values are written once more so that they win over whatever the first layout stored
  // in the bars. The second layout then works from them.
  for (const auto& rec : state.m_arrRecords) PutValuesAgain(*rec);
  pFrame->RecalcLayout();
}

// Builds the new entry list aside and swaps it in at the end. Ids 10, 11, 0, 0, 12 with no bar 11
// give null, bar 10, null, bar 12, null. The caller has to see to the layout.
void RestoreOuterDockOrder(CFrameWnd* pFrame, const CUiBarInfo& info) {
  auto* pDock = DYNAMIC_DOWNCAST(CUiDockOuterBar, pFrame->GetControlBar(info.m_nBarID));
  if (pDock == nullptr) return;
  // The saved list first, with its row breaks; bars not named keep their rows after it.
  std::vector<void*> order{nullptr};
  for (UINT id : info.m_arrBarID) {
    if (id == 0) {
      // Breaks are added only after a bar, so zeros in a row, or rows whose bars are all gone,
      // leave no doubled separators.
      if (order.back() != nullptr) order.push_back(nullptr);
      continue;
    }
    CControlBar* pBar = pFrame->GetControlBar(id);
    // The search in order drops an id that is saved twice; a bar listed twice would be laid out
    // twice.
    if (pBar == nullptr || pBar->IsDockBar() || std::find(order.begin(), order.end(), pBar) != order.end()) continue;
    if (pBar->m_pDockBar != pDock) {
      if (StateAsUiBar(pBar) == nullptr) continue;  // the class library's bars keep their own records
      pDock->DockControlBar(pBar, nullptr, false);
    }
    order.push_back(pBar);
  }
  if (order.back() != nullptr) order.push_back(nullptr);
  // Place holders are not carried over: only real bars that the saved list did not name are added,
  // each in a row of its own.
  for (int i = 1; i < (int)pDock->m_arrBars.GetSize(); ++i) {
    void* e = pDock->m_arrBars[i];
    if (!IsBarEntry(e) || std::find(order.begin(), order.end(), e) != order.end()) continue;
    order.push_back(e);
    order.push_back(nullptr);
  }
  // Each bar in the new list already has this dock bar as its holder, so replacing the array
  // changes only order and rows.
  pDock->m_arrBars.RemoveAll();
  for (void* e : order) pDock->m_arrBars.Add(e);
}
