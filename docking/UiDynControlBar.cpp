// Container bars: two or more resizable bars sharing one place, laid out by the container's inner
// dock bar, which dissolves the container when one bar or none is left.
#include "docking/UiDynControlBar.h"
#include "docking/UiDockedBars.h"

#include <algorithm>

#include "docking/UiDockBar.h"

// Lets several resizable bars share one docked place, through a container bar that holds an inner
// dock bar. The container creates the inner bar in WM_CREATE and takes its minimum size from the
// bars inside. When the inner bar is resized, DistributeSize shares the new size among the visible
// bars and stores it in their docked sizes, from which they are placed. CollapseContainers
// replaces the container by its only bar, or removes it when no bar is left. Both windows delete
// themselves when destroyed, so anything needed after that must be read beforehand.
IMPLEMENT_DYNCREATE(CUiDynControlBar, CUiControlBar)
IMPLEMENT_DYNCREATE(CUiDockDynBar, CUiDockBar)

namespace {

using UiBar::AsUiBar;

// The control ID carries the direction: the top and bottom dock bar IDs mean rows that run
// horizontally.
bool HorzID(UINT id) { return id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM; }

// One row's totals: length and minLength are sums over its bars, while the thickness values come
// from its first visible bar.
struct RowSummary {
  std::vector<CUiControlBar*> bars;
  int thickness = 0, minThickness = 0, length = 0, minLength = 0;
};

// The visible framework bars of the dock bar, row by row.
std::vector<RowSummary> Summarise(const CDockBar* pDock, bool horz) {
  std::vector<RowSummary> rows(1);
  const CPtrArray& arr = pDock->m_arrBars;
  for (int i = 1; i < (int)arr.GetSize(); ++i) {
    void* e = arr[i];
    if (e == nullptr) {
      // A new row opens only if the current one holds a bar and more entries follow, so rows with
      // only hidden bars leave no empty summary.
      if (i + 1 < (int)arr.GetSize() && !rows.back().bars.empty()) rows.emplace_back();
      continue;
    }
    CUiControlBar* p = AsUiBar(e);
    if (p == nullptr || !p->IsVisible()) continue;
    RowSummary& r = rows.back();
    if (r.bars.empty()) {
      r.thickness = horz ? p->m_sizeDockedHorz.cy : p->m_sizeDockedVert.cx;
      r.minThickness = horz ? p->GetNcExtentVert() : p->GetNcExtentHorz();
    }
    r.bars.push_back(p);
    r.length += horz ? p->m_sizeDockedHorz.cx : p->m_sizeDockedVert.cy;
    r.minLength += horz ? p->GetNcExtentHorz() : p->GetNcExtentVert();
  }
  // The last row can still be empty; with no visible bar at all the result is an empty list, so
  // callers must not assume a first row.
  if (rows.back().bars.empty()) rows.pop_back();
  return rows;
}

}  // namespace

// ---------------------------------------------------------------- the container

CUiDynControlBar::CUiDynControlBar() : m_pInnerDockBar(nullptr) {
  m_nBarFlags &= ~InBarsMenu;
  m_bAutoDelete = TRUE;
}

CUiDockDynBar* CUiDynControlBar::CreateInnerDockBar() { return new CUiDockDynBar; }

LRESULT CUiDynControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    LRESULT r = CUiControlBar::WindowProc(message, wParam, lParam);
    if (r == -1) return -1;
    m_pInnerDockBar = CreateInnerDockBar();
    CWnd* pParent = GetParent();
    // The inner bar is created under the container's parent and then moved into the container. It
    // gets the container's control ID, from which HorzID later reads the direction of its rows.
    if (!m_pInnerDockBar->Create(pParent, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_ALIGN_TOP |
                                              CBRS_BORDER_ANY,
                                 (UINT)GetDlgCtrlID())) {
      delete m_pInnerDockBar;
      m_pInnerDockBar = nullptr;
      return -1;
    }
    m_pInnerDockBar->m_pDockSite = m_pDockSite ? m_pDockSite : GetParentFrame();
    m_pInnerDockBar->SetParent(this);
    EnableToolTips(TRUE);
    return r;
  }
  return CUiControlBar::WindowProc(message, wParam, lParam);
}

bool CUiDynControlBar::QueryCaption(bool* pbCaptionOnTop, bool* pbShown) {
  if (pbCaptionOnTop) *pbCaptionOnTop = false;
  if (pbShown) *pbShown = false;
  return false;
}

CSize CUiDynControlBar::GetInnerMinSize() const {
  // Before the inner bar has a window there is nothing to measure, so a small fixed size stands
  // in.
  if (m_pInnerDockBar == nullptr || m_pInnerDockBar->m_hWnd == nullptr) return CSize(8, 8);
  const bool horz = HorzID((UINT)m_pInnerDockBar->GetDlgCtrlID());
  int sumAcross = 0, maxAlong = 0;
  for (const RowSummary& r : Summarise(m_pInnerDockBar, horz)) {
    int smallest = 0;
    for (CUiControlBar* p : r.bars) {
      int m = horz ? p->GetNcExtentVert() : p->GetNcExtentHorz();
      smallest = smallest == 0 ? m : std::min(smallest, m);
    }
    sumAcross += smallest;
    // The neediest row sets the length. Horizontal rows with minima 40 + 30 and 50 need 70 along,
    // and with thickness minima 20 and 25 they need 45 across.
    maxAlong = std::max(maxAlong, r.minLength);
  }
  // Rows stack across the container; each row needs its bars' minima along it.
  CSize size = horz ? CSize(maxAlong, sumAcross) : CSize(sumAcross, maxAlong);
  size.cx = std::max<LONG>(size.cx, 8);
  size.cy = std::max<LONG>(size.cy, 8);
  return size;
}

int CUiDynControlBar::GetNcExtentHorz() const { return GetInnerMinSize().cx; }
int CUiDynControlBar::GetNcExtentVert() const { return GetInnerMinSize().cy; }
CSize CUiDynControlBar::QueryMinSize() const { return GetInnerMinSize(); }
bool CUiDynControlBar::QueryDockOption(int) const { return false; }

CSize CUiDynControlBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  CSize size = CUiControlBar::CalcDynamicLayout(nLength, nMode);
  if (IsDocked() && m_pDockBar != nullptr && !m_pDockBar->m_bLayoutQuery && m_pInnerDockBar != nullptr &&
      m_pInnerDockBar->m_hWnd != nullptr) {
    // With no visible bar inside, the container hides itself at once and claims no space. Layout
    // queries are excluded because they must only measure.
    if (m_pInnerDockBar->GetDockedVisibleCount() == 0) {
      if (m_pDockSite) m_pDockSite->ShowControlBar(this, FALSE, FALSE);
      return CSize(0, 0);
    }
  }
  return size;
}

// ---------------------------------------------------------------- its inner dock bar

CUiDockDynBar::CUiDockDynBar() : CUiDockBar(0), m_nDynFlags(0) { m_bAutoDelete = TRUE; }

// Null until the inner bar has been moved into the container, so early WM_SIZE messages do not
// share out any size.
CUiDynControlBar* CUiDockDynBar::GetContainer() const {
  if (m_hWnd == nullptr) return nullptr;
  return DYNAMIC_DOWNCAST(CUiDynControlBar, CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

LRESULT CUiDockDynBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    LRESULT r = CUiDockBar::WindowProc(message, wParam, lParam);
    // The flag limits the removal to the first WM_SIZE that finds a dock site.
    if (!(m_nDynFlags & DetachedFromFrame) && m_pDockSite != nullptr) {
      // The frame never lays this dock bar out as one of its own bars.
      m_pDockSite->RemoveControlBar(this);
      m_nDynFlags |= DetachedFromFrame;
    }
    if (GetContainer() != nullptr && !(m_nDockBarFlags & RingsLocked)) {
      CRect rc;
      GetClientRect(rc);
      DistributeSize(rc.Width(), rc.Height());
    }
    return r;
  }
  // The frame sends this message so that its bars claim their part of the client area; answering 0
  // without handling it claims nothing.
  if (message == WM_SIZEPARENT) return 0;
  return CUiDockBar::WindowProc(message, wParam, lParam);
}

// Appends to arrBars without clearing it, and includes hidden bars; row marks and other non-bar
// entries are left out.
void CUiDockDynBar::GetContainedBars(std::vector<CControlBar*>& arrBars) const {
  for (int i = 1; i < (int)m_arrBars.GetSize(); ++i)
    if (UiBar::IsBarEntry(m_arrBars[i])) arrBars.push_back(static_cast<CControlBar*>(m_arrBars[i]));
}

// Reports the size the window already has, since the container decides it; a stretch request only
// shares that size out among the bars again.
CSize CUiDockDynBar::CalcFixedLayout(BOOL bStretch, BOOL) {
  CRect rc;
  if (m_hWnd) GetWindowRect(rc);
  CSize size = rc.Size();
  if (bStretch && size.cx > 0 && size.cy > 0 && GetDockedCount() > 0) DistributeSize(size.cx, size.cy);
  return size;
}

// Fits the rows to the container's thickness, then each row's bars to its length, and finally
// places the windows from the stored sizes.
void CUiDockDynBar::DistributeSize(int cx, int cy) {
  if (cx < 1 || cy < 1) return;
  const bool horz = HorzID((UINT)GetDlgCtrlID());
  std::vector<RowSummary> rows = Summarise(this, horz);
  if (rows.empty()) return;
  auto across = [&](CUiControlBar* p) -> LONG& { return horz ? p->m_sizeDockedHorz.cy : p->m_sizeDockedVert.cx; };
  auto along = [&](CUiControlBar* p) -> LONG& { return horz ? p->m_sizeDockedHorz.cx : p->m_sizeDockedVert.cy; };
  // Across: one pixel per row in turn.
  const int availAcross = horz ? cy : cx;
  int sum = 0;
  for (const RowSummary& r : rows) sum += r.thickness;
  if (sum == availAcross) {
    for (RowSummary& r : rows)
      for (CUiControlBar* p : r.bars) across(p) = r.thickness;
  }
  // Rows of 50 and 30 in a space of 83 become 52 and 31: the three pixels go to the first, the
  // second and the first again.
  while (sum != availAcross) {
    bool changed = false;
    for (RowSummary& r : rows) {
      if (sum == availAcross) break;
      const int step = sum < availAcross ? 1 : -1;
      if (step < 0 && r.thickness <= r.minThickness) continue;
      r.thickness += step;
      sum += step;
      for (CUiControlBar* p : r.bars) across(p) = r.thickness;
      changed = true;
    }
    // When all rows are at their minimum, a full pass changes nothing; without this exit the loop
    // would not end.
    if (!changed) break;
  }
  // Along: one pixel per bar in turn, never below a bar's minimum when shrinking.
  const int availAlong = horz ? cx : cy;
  for (RowSummary& r : rows) {
    while (r.length != availAlong) {
      bool changed = false;
      for (CUiControlBar* p : r.bars) {
        if (r.length == availAlong) break;
        const int step = r.length < availAlong ? 1 : -1;
        const int minAlong = horz ? p->GetNcExtentHorz() : p->GetNcExtentVert();
        // A bar at its minimum is passed over and the others carry the rest. Three bars of 100 in
        // 298 become 99, 99 and 100.
        if (step < 0 && along(p) <= minAlong) continue;
        along(p) += step;
        r.length += step;
        changed = true;
      }
      if (!changed) break;
    }
  }
  // Placement from the top-left corner, row by row.
  HDWP hdwp = ::BeginDeferWindowPos((int)m_arrBars.GetSize());
  int acrossPos = 0;
  for (RowSummary& r : rows) {
    int alongPos = 0;
    for (CUiControlBar* p : r.bars) {
      CSize s = horz ? p->m_sizeDockedHorz : p->m_sizeDockedVert;
      CRect want = horz ? CRect(CPoint(alongPos, acrossPos), s) : CRect(CPoint(acrossPos, alongPos), s);
      // The position advances before the window check, so a bar without a window still keeps its
      // place in the row.
      alongPos += horz ? s.cx : s.cy;
      if (p->m_hWnd == nullptr) continue;
      if (hdwp != nullptr)
        hdwp = ::DeferWindowPos(hdwp, p->m_hWnd, nullptr, want.left, want.top, want.Width(), want.Height(),
                                SWP_NOZORDER | SWP_NOACTIVATE);
      else
        p->SetWindowPos(nullptr, want.left, want.top, want.Width(), want.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CUiControlBar* first = r.bars.front();
    acrossPos += horz ? first->m_sizeDockedHorz.cy : first->m_sizeDockedVert.cx;
  }
  if (hdwp != nullptr) ::EndDeferWindowPos(hdwp);
}

void CUiDockDynBar::LockRings(bool bLock) {
  // The lock also goes to the dock bar holding the container, so that neither level rearranges
  // while the other is being changed.
  CUiDockBar::LockRings(bLock);
  CUiDynControlBar* pContainer = GetContainer();
  if (pContainer != nullptr)
    if (auto* pOuter = DYNAMIC_DOWNCAST(CUiDockBar, pContainer->m_pDockBar)) pOuter->LockRings(bLock);
}

void CUiDockDynBar::RedrawNested() {
  if ((m_nDockBarFlags & RingsLocked) || (m_nRedrawFlags & 1)) return;
  // Sizes are shared out before the base class redraws, so the bars paint at their final places.
  CalcFixedLayout(TRUE, HorzID((UINT)GetDlgCtrlID()));
  CUiDockBar::RedrawNested();
}

// Counts the bars and notes whether other entries stand before or after them. Two or more bars, or
// one with such entries only after it, go to the base class; one with an entry before it stays as
// it is. Otherwise the container is dissolved.
void CUiDockDynBar::CollapseContainers() {
  if (m_nDockBarFlags & RingsLocked) return;
  int bars = 0;
  bool holderBefore = false, holderAfter = false;
  CControlBar* pOnly = nullptr;
  for (int i = 1; i < (int)m_arrBars.GetSize(); ++i) {
    void* e = m_arrBars[i];
    if (e == nullptr) continue;
    if (!UiBar::IsBarEntry(e)) {
      if (bars == 0) holderBefore = true;
      else holderAfter = true;
      continue;
    }
    ++bars;
    pOnly = static_cast<CControlBar*>(e);
  }
  if (bars >= 2 || (bars == 1 && holderAfter && !holderBefore)) {
    CUiDockBar::CollapseContainers();
    return;
  }
  if (bars == 1 && holderBefore) return;
  CUiDynControlBar* pContainer = GetContainer();
  if (pContainer == nullptr) return;
  CFrameWnd* pFrame = GetParentFrame();
  const bool floating = pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd));
  if (floating) pFrame->m_nIdleFlags |= idleLayout | idleNotify;
  // Both pointers are read now because the container is gone by the time they are used below.
  CDockBar* pOuter = pContainer->m_pDockBar;
  CFrameWnd* pSite = pContainer->m_pDockSite;
  if (pOuter == nullptr) return;
  const HWND hSelf = m_hWnd;
  if (bars == 0) {
    pContainer->m_pDockBar = nullptr;
    if (pSite) pSite->RemoveControlBar(this);
    pOuter->RemoveControlBar(pContainer, -1, FALSE);
    pContainer->DestroyWindow();
  } else {
    int pos = pOuter->FindBar(pContainer);
    // The remaining bar takes over the container's slot, so the order of the outer row does not
    // change.
    if (pos > 0) pOuter->m_arrBars[pos] = pOnly;
    pOnly->m_pDockBar = pOuter;
    if (CUiControlBar* pUi = AsUiBar(pOnly); pUi && !pUi->IsFixedSize()) {
      CRect rc;
      pContainer->GetWindowRect(rc);
      const bool outerHorz = HorzID((UINT)pOuter->GetDlgCtrlID());
      // It also inherits the container's window size as its docked size, so it fills the same
      // place in the outer row.
      if (outerHorz) pUi->m_sizeDockedHorz = rc.Size();
      else pUi->m_sizeDockedVert = rc.Size();
      pUi->m_dwStyle = (pUi->m_dwStyle & ~CBRS_ALIGN_ANY) | (pOuter->m_dwStyle & CBRS_ALIGN_ANY) | CBRS_BORDER_ANY;
    }
    // Only the leading row mark stays, so this dock bar no longer refers to the bar that is moving
    // out.
    m_arrBars.RemoveAll();
    m_arrBars.Add(nullptr);
    // This must come before the container is destroyed, because destroying a window destroys its
    // children too.
    pOnly->SetParent(pOuter);
    pContainer->m_pDockBar = nullptr;
    if (pSite) pSite->RemoveControlBar(this);
    pContainer->DestroyWindow();
  }
  // Destroying the container takes this dock bar with it, so from here on only local variables are
  // used, not members.
  if (!floating && pSite) pSite->DelayRecalcLayout();
  (void)hSelf;
  if (auto* pOuterUi = DYNAMIC_DOWNCAST(CUiDockBar, pOuter)) pOuterUi->RedrawNested();
}
