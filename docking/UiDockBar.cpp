// The framework's dock bars: rows of bars with place holders, full-row bars kept alone, nested
// dock rings created on demand and removed when empty, and the dock-bar background.
#include "docking/UiDockBar.h"

#include <algorithm>
#include <climits>

#include "docking/PaintManager.h"
#include "docking/UiBufferedDC.h"
#include "docking/UiControlBar.h"
#include "docking/UiDockedBars.h"
#include "docking/UiDynControlBar.h"
#include "docking/UiFaceImage.h"
#include "docking/UiPopupMenuWnd.h"

// Keeps bars in rows inside a dock bar and nests further dock bars inside the outer four as rings.
// The state they share is m_arrBars, where a null separates rows, a value below 0x10000 is a place
// holder holding a bar's id, and anything else is a bar; entry 0 is a separator. The docking
// methods edit that list, and CalcFixedLayout turns it into window positions. Rings are linked
// outward and inward on each side, and the four sides are added and removed together so that their
// numbers agree. RingsLocked holds back sizing, redrawing and clean-up while the list is being
// changed.
IMPLEMENT_DYNCREATE(CUiDockBar, CDockBar)

BEGIN_MESSAGE_MAP(CUiDockBar, CDockBar)
END_MESSAGE_MAP()

const UINT g_arrDockBarIDs[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                 AFX_IDW_DOCKBAR_RIGHT};

namespace {

const char kDockBarClassName[] = "Ovalux-DockBar";

// Windows keeps the first 64 KB of the address space unused, so a value that small cannot be a
// real bar pointer and can carry a control id instead.
bool IsPlaceHolder(void* p) { return p != nullptr && (UINT_PTR)p < 0x10000; }
using UiBar::IsBarEntry;

using UiBar::AsUiBar;

// DockBarAt asks this about the neighbours of a new bar, so that the bar does not land in the row
// of one that needs the full row.
bool IsFullRowFixed(void* p) {
  CUiControlBar* pBar = AsUiBar(p);
  return pBar != nullptr && pBar->IsFixedDocking() && pBar->IsFullRowBar();
}

DWORD RingStyle(UINT nID) {
  switch (nID) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    default: return CBRS_ALIGN_RIGHT;
  }
}

// The edge line of a dock bar rectangle on the side away from the client area.
CRect OuterEdgeLine(const CRect& rc, UINT nID) {
  // The result has no thickness: for a top dock bar of (0, 0, 800, 50) it is (0, 0, 800, 0).
  CRect r = rc;
  switch (nID) {
    case AFX_IDW_DOCKBAR_TOP: r.bottom = r.top; break;
    case AFX_IDW_DOCKBAR_BOTTOM: r.top = r.bottom; break;
    case AFX_IDW_DOCKBAR_LEFT: r.right = r.left; break;
    default: r.left = r.right; break;
  }
  return r;
}

// Drops doubled separators left behind at pos.
void DropEmptyRow(CPtrArray& arr, int pos) {
  // Taking A out of null, A, null, B, null leaves null, null, B, null; called with position 1,
  // this removes the second null. It removes one entry at most and ignores position 0 and
  // positions past the end.
  if (pos > 0 && pos < (int)arr.GetSize() && arr[pos - 1] == nullptr && arr[pos] == nullptr) arr.RemoveAt(pos);
}

}  // namespace

bool CUiDockBar::RegisterDockBarClass() {
  static bool s_bRegistered = false;
  // Only success is remembered, so a failed registration is tried again on the next call.
  if (s_bRegistered) return true;
  WNDCLASS wc{};
  HINSTANCE hInst = AfxGetInstanceHandle();
  // A class of this name that is already registered counts as success, since registering it twice
  // would fail.
  if (::GetClassInfo(hInst, kDockBarClassName, &wc)) return s_bRegistered = true;
  wc.style = CS_GLOBALCLASS;
  // The class needs no procedure of its own, because MFC hooks each window as it is created and
  // routes its messages to WindowProc. No background brush is set either; painting covers the
  // whole area.
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = hInst;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kDockBarClassName;
  return s_bRegistered = ::RegisterClass(&wc) != 0;
}

// The new dock bar has a ring number but no neighbours. Whoever creates it must link it into its
// side, as AppendInnerRing and InsertRing do.
CUiDockBar::CUiDockBar(int nRingNo)
    : CDockBar(FALSE),
      m_nDockBarFlags(0),
      m_nRingNo(nRingNo),
      m_pOuterRing(nullptr),
      m_pInnerRing(nullptr),
      m_rcRingEdge(0, 0, 0, 0),
      m_nRedrawFlags(0) {
  RegisterDockBarClass();
}

// Only bars that still name this dock bar as their holder are detached; one that has moved on
// keeps its new holder.
CUiDockBar::~CUiDockBar() {
  for (int i = 0; i < (int)m_arrBars.GetSize(); ++i)
    if (IsBarEntry(m_arrBars[i]) && static_cast<CControlBar*>(m_arrBars[i])->m_pDockBar == this)
      static_cast<CControlBar*>(m_arrBars[i])->m_pDockBar = nullptr;
  CutRingLinks();
}

BOOL CUiDockBar::PreCreateWindow(CREATESTRUCT& cs) {
  // The base class runs first because it fills in a window class of its own, which is then
  // replaced.
  if (!RegisterDockBarClass() || !CDockBar::PreCreateWindow(cs)) return FALSE;
  cs.lpszClass = kDockBarClassName;
  return TRUE;
}

// Windows destroys child windows together with their parent, so the bars must be handed back to
// the frame before this window goes.
BOOL CUiDockBar::DestroyWindow() {
  ReleaseBars();
  return CDockBar::DestroyWindow();
}

// Joins the two neighbours to each other: cutting ring 1 out of 0, 1, 2 links 0 with 2. Ring
// numbers are left alone; RemoveEmptyRings adjusts them. The own links end up null, so the
// repeated calls from WM_DESTROY, WM_NCDESTROY and the destructor do nothing more.
void CUiDockBar::CutRingLinks() {
  if (m_pInnerRing != nullptr && m_pInnerRing->m_pOuterRing == this) m_pInnerRing->m_pOuterRing = m_pOuterRing;
  if (m_pOuterRing != nullptr && m_pOuterRing->m_pInnerRing == this) m_pOuterRing->m_pInnerRing = m_pInnerRing;
  m_pInnerRing = m_pOuterRing = nullptr;
}

bool CUiDockBar::IsHorzDockBar() const {
  UINT id = m_hWnd ? (UINT)::GetDlgCtrlID(m_hWnd) : 0;
  if (id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM) return true;
  if (id == AFX_IDW_DOCKBAR_LEFT || id == AFX_IDW_DOCKBAR_RIGHT) return false;
  // Reached by dock bars without one of the four side ids, such as floating ones, which count as
  // horizontal.
  return (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || m_bFloating;
}

CFrameWnd* CUiDockBar::GetFrame() const {
  // A floating dock bar belongs to its floating frame, so that frame, not the dock site, is the
  // one to lay out again.
  if (m_bFloating) return GetParentFrame();
  return m_pDockSite ? m_pDockSite : GetParentFrame();
}

// A place holder counts as content here, so a ring that only remembers a bar's place is not
// removed.
bool CUiDockBar::IsEmpty() const {
  for (int i = 0; i < (int)m_arrBars.GetSize(); ++i)
    if (m_arrBars[i] != nullptr) return false;
  return true;
}

LRESULT CUiDockBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: EnableToolTips(TRUE); break;
    case WM_SIZEPARENT: return OnSizeParentRing(wParam, lParam);
    // Answering zero leaves the proposed rectangle unchanged, so the client area fills the whole
    // window and there is no border to paint.
    case WM_NCCALCSIZE:
    case WM_NCPAINT: return 0;
    // Reports the background as erased. DoPaint fills it from a buffer, which avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_CONTEXTMENU: return 0;
    case WM_HELPHITTEST: return 0;
    case WM_CANCELMODE: {
      LRESULT r = DefWindowProc(message, wParam, lParam);
      if (!CUiControlBar::IsFrameInHelpMode(this)) CUiPopupMenuWnd::CloseOpenMenus();
      CWnd::CancelToolTips();
      return r;
    }
    // Mouse messages go straight to the default procedure and so bypass the handling in CDockBar.
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOVING: return DefWindowProc(message, wParam, lParam);
    // When the frame is destroyed its child windows go without a call to their DestroyWindow. This
    // message reaches the dock bar before its own children are destroyed, so the bars can still be
    // released here.
    case WM_DESTROY:
      ReleaseBars();
      CutRingLinks();
      break;
    case WM_NCDESTROY: CutRingLinks(); break;
    default: break;
  }
  return CDockBar::WindowProc(message, wParam, lParam);
}

LRESULT CUiDockBar::OnSizeParentRing(WPARAM wParam, LPARAM lParam) {
  // While locked, the dock bar takes no space from the parent's layout rectangle and moves none of
  // its bars.
  if (m_nDockBarFlags & RingsLocked) return 0;
  auto* lpLayout = (AFX_SIZEPARENTPARAMS*)lParam;
  LRESULT r = CDockBar::OnSizeParent(wParam, lParam);
  const UINT id = (UINT)GetDlgCtrlID();
  if ((m_dwStyle & CBRS_ALIGN_ANY) && id != AFX_IDW_DOCKBAR_FLOAT) {
    // The base call has already taken this dock bar's space off the layout rectangle. What is
    // left, flattened on this side, is the line where the next ring would begin: (0, 50, 800, 600)
    // at a top dock bar becomes (0, 50, 800, 50). CreateRingBar falls back on it when the dock bar
    // shows no bars.
    CRect rc(lpLayout->rect);
    switch (id) {
      case AFX_IDW_DOCKBAR_TOP: rc.bottom = rc.top; break;
      case AFX_IDW_DOCKBAR_BOTTOM: rc.top = rc.bottom; break;
      case AFX_IDW_DOCKBAR_LEFT: rc.right = rc.left; break;
      case AFX_IDW_DOCKBAR_RIGHT: rc.left = rc.right; break;
      default: break;
    }
    if (CWnd* pParent = GetParent()) pParent->ClientToScreen(rc);
    m_rcRingEdge = rc;
  }
  return r;
}

// The lock is a single flag, not a count: one unlock ends it however often it was set.
void CUiDockBar::LockRings(bool bLock) {
  if (bLock) m_nDockBarFlags |= RingsLocked;
  else m_nDockBarFlags &= ~RingsLocked;
}

void CUiDockBar::RedrawNested() {
  // Bit 0 marks a redraw in progress, so a call that comes back here during the redraw returns at
  // once.
  if ((m_nDockBarFlags & RingsLocked) || (m_nRedrawFlags & 1)) return;
  m_nRedrawFlags |= 1;
  // The dock bars inside visible containers are redrawn before this window.
  for (int i = 1; i < (int)m_arrBars.GetSize(); ++i) {
    auto* pDyn = DYNAMIC_DOWNCAST(CUiDynControlBar, AsUiBar(m_arrBars[i]));
    if (pDyn && pDyn->IsVisible() && !pDyn->IsFixedSize() && !pDyn->IsFixedDocking() && pDyn->m_pInnerDockBar)
      pDyn->m_pInnerDockBar->RedrawNested();
  }
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
  m_nRedrawFlags &= ~1;
}

namespace {

// The dock bar's window and every window inside it, depth first, with where each is now.
void CollectNestedPlaces(HWND hwnd, std::vector<std::pair<HWND, CRect>>& places) {
  CRect rc(0, 0, 0, 0);
  // Hidden windows are noted with an empty rectangle, so showing or hiding one makes the list
  // differ from the last one.
  if (::IsWindowVisible(hwnd)) ::GetWindowRect(hwnd, rc);
  places.emplace_back(hwnd, rc);
  for (HWND child = ::GetWindow(hwnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
    CollectNestedPlaces(child, places);
}

}  // namespace

void CUiDockBar::RedrawNestedIfMoved(CSize size) {
  if (!m_hWnd) return;
  std::vector<std::pair<HWND, CRect>> places;
  CollectNestedPlaces(m_hWnd, places);
  // Containers lay their bars out again as they are redrawn: those always go the whole way.
  bool containers = false;
  for (int i = 1; i < (int)m_arrBars.GetSize() && !containers; ++i)
    containers = DYNAMIC_DOWNCAST(CUiDynControlBar, AsUiBar(m_arrBars[i])) != nullptr;
  // With the same size, windows and places as at the last layout, the costly full redraw is left
  // out.
  if (!containers && size == m_sizeLastLayout && places == m_lastNestedPlaces) return;
  // Stored before the redraw starts, so a layout set off by it compares with the new state.
  m_sizeLastLayout = size;
  m_lastNestedPlaces = std::move(places);
  RedrawNested();
}

void CUiDockBar::CollapseContainers() {
  if ((m_nDockBarFlags & RingsLocked) || m_arrBars.GetSize() < 2) return;
  // The inner dock bars are gathered first and collapsed after the loop, because a container that
  // dissolves can take itself out of m_arrBars.
  std::vector<CUiDockDynBar*> inner;
  for (int i = 1; i < (int)m_arrBars.GetSize(); ++i) {
    auto* pDyn = DYNAMIC_DOWNCAST(CUiDynControlBar, AsUiBar(m_arrBars[i]));
    if (pDyn && pDyn->IsVisible() && !pDyn->IsFixedSize() && !pDyn->IsFixedDocking() && pDyn->m_pInnerDockBar)
      inner.push_back(pDyn->m_pInnerDockBar);
  }
  for (CUiDockDynBar* p : inner) p->CollapseContainers();
}

// ---------------------------------------------------------------- layout

CSize CUiDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // Walks the list row by row, with pt as the next free corner and thickness as the deepest bar of
  // the current row. In a layout query nothing is moved and the list is not changed; otherwise the
  // bars are repositioned in one batch.
  CSize sizeFixed = CControlBar::CalcFixedLayout(bStretch, bHorz);
  CSize avail = m_rectLayout.Size();
  // Without a layout rectangle the frame's client area decides how much room a row has.
  if (m_rectLayout.IsRectEmpty()) {
    CFrameWnd* pFrame = GetFrame();
    CRect rc;
    if (pFrame) pFrame->GetClientRect(rc);
    avail = rc.Size();
  }
  const bool horz = IsHorzDockBar();
  const int availAlong = horz ? avail.cx : avail.cy;
  HDWP hdwp = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos((int)m_arrBars.GetSize());
  CPoint pt(0, 0);
  int thickness = 0;
  bool wrapped = false;
  CSize size(0, 0);
  bool rowStart = true;
  for (int i = 0; i < (int)m_arrBars.GetSize(); ++i) {
    void* entry = m_arrBars[i];
    if (IsPlaceHolder(entry)) continue;
    // A separator closes the row. A row with only hidden bars has no thickness and so takes no
    // space.
    if (entry == nullptr) {
      if (thickness != 0) {
        if (horz) {
          pt.y += thickness;
          size.cx = std::max<LONG>(size.cx, pt.x);
          // The extent is kept one short until the end: a single row 26 deep gives 25 here, and
          // the final increment makes it 26 again. A dock bar with no visible bars stays at 0 and
          // is not incremented.
          size.cy = std::max<LONG>(size.cy, pt.y - 1);
          pt.x = 0;
        } else {
          pt.x += thickness;
          size.cy = std::max<LONG>(size.cy, pt.y);
          size.cx = std::max<LONG>(size.cx, pt.x - 1);
          pt.y = 0;
        }
      }
      thickness = 0;
      rowStart = true;
      continue;
    }
    auto* pBar = static_cast<CControlBar*>(entry);
    CUiControlBar* pUi = AsUiBar(pBar);
    if (!pBar->IsVisible() || pBar->m_hWnd == nullptr) {
      if (!wrapped) pBar->RecalcDelayShow(nullptr);
      continue;
    }
    // The shortest length the bar may be cut to is the part its borders take up.
    int minAlong;
    if (pUi != nullptr && !pUi->IsFixedSize()) {
      minAlong = horz ? pUi->GetNcExtentHorz() : pUi->GetNcExtentVert();
    } else {
      CRect rw, rcl;
      pBar->GetWindowRect(rw);
      pBar->GetClientRect(rcl);
      minAlong = horz ? rw.Width() - rcl.Width() : rw.Height() - rcl.Height();
    }
    DWORD mode = ((pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) && (pBar->m_dwStyle & CBRS_FLOATING)) ? (LM_HORZ | LM_MRUWIDTH)
                 : horz                                                                       ? (LM_HORZ | LM_HORZDOCK)
                                                                                             : LM_VERTDOCK;
    CSize sz = pBar->CalcDynamicLayout(-1, mode);
    CRect prop(pt, sz);
    CRect now;
    pBar->GetWindowRect(now);
    ScreenToClient(now);
    const int length = horz ? sz.cx : sz.cy;
    if (!m_bFloating) {
      // A bar keeps its current place along the row if that is free. With 800 available, the next
      // free position at 300 and a bar 250 long now at 600, the end at 850 is too far and the bar
      // moves back to 550.
      int nowAlong = horz ? now.left : now.top;
      int at = horz ? prop.left : prop.top;
      if (nowAlong > at) at = nowAlong;
      if (at + length > availAlong) at = std::max(availAlong - length, int(horz ? pt.x : pt.y));
      if (horz) prop.OffsetRect(at - prop.left, 0);
      else prop.OffsetRect(0, at - prop.top);
      // If moving back was not enough, the bar is cut at the end of the row, but never below
      // minAlong. A bar 250 long that has to start at 700 of 800 keeps 100.
      if (horz && prop.right > availAlong && availAlong > 0) prop.right = std::max<LONG>(availAlong, prop.left + minAlong);
      if (!horz && prop.bottom > availAlong && availAlong > 0) prop.bottom = std::max<LONG>(availAlong, prop.top + minAlong);
    }
    // The bar was sent to a new row in the step before, so it starts at the row's beginning
    // whatever its old position.
    if (wrapped) {
      wrapped = false;
      if (horz) prop.OffsetRect(-prop.left, 0);
      else prop.OffsetRect(0, -prop.top);
    } else if (!rowStart && (pUi == nullptr || pUi->IsFixedSize())) {
      const int propLen = horz ? prop.Width() : prop.Height();
      const int propStart = horz ? prop.left : prop.top;
      if (propLen < minAlong || propStart >= availAlong) {
        // A fixed bar that no longer fits opens a new row.
        if (!m_bLayoutQuery) {
          // With the bar at index 3, the separator goes in at 3 and the bar moves to 4. Stepping i
          // back makes the loop meet the separator first, which closes the row, and then the same
          // bar again with wrapped set. The separator stays in the list after the layout.
          m_arrBars.InsertAt(i, (void*)nullptr);
          wrapped = true;
          --i;
          continue;
        }
      }
    }
    rowStart = false;
    if (prop != now && !m_bLayoutQuery) {
      if (hdwp != nullptr)
        hdwp = ::DeferWindowPos(hdwp, pBar->m_hWnd, nullptr, prop.left, prop.top, prop.Width(), prop.Height(),
                                SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
      // The new place is remembered in screen coordinates as the bar's last docked position.
      if (!m_bFloating && pBar->m_pDockContext != nullptr) {
        CRect mru = prop;
        ClientToScreen(mru);
        pBar->m_pDockContext->m_rectMRUDockPos = mru;
      }
    }
    if (horz) {
      pt.x = prop.left + prop.Width();
      thickness = std::max<int>(thickness, prop.Height());
    } else {
      pt.y = prop.top + prop.Height();
      thickness = std::max<int>(thickness, prop.Width());
    }
  }
  // Closes the last row when no separator follows it.
  if (thickness != 0) {
    if (horz) size.cx = std::max<LONG>(size.cx, pt.x), size.cy = std::max<LONG>(size.cy, pt.y + thickness - 1);
    else size.cy = std::max<LONG>(size.cy, pt.y), size.cx = std::max<LONG>(size.cx, pt.x + thickness - 1);
  }
  if (hdwp != nullptr) ::EndDeferWindowPos(hdwp);
  if (size.cx != 0 && !(bStretch && bHorz)) ++size.cx;
  if (size.cy != 0 && !(bStretch && !bHorz)) ++size.cy;
  // When stretching, the dock bar is at least as long as the base class asks; only its thickness
  // comes from the rows.
  if (bStretch && bHorz) size.cx = std::max(size.cx, sizeFixed.cx);
  if (bStretch && !bHorz) size.cy = std::max(size.cy, sizeFixed.cy);
  // A query moves no window, so only a real layout can call for a redraw.
  if (!m_bLayoutQuery) RedrawNestedIfMoved(size);
  return size;
}

void CUiDockBar::DoPaint(CDC* pDC) {
  CRect rc;
  GetClientRect(rc);
  if (rc.IsRectEmpty()) return;
  // The docked bars' windows are left out of the clip region, so filling the background does not
  // paint over them.
  CUiPaintManager::ExcludeChildWindowsFromClip(*pDC, this);
  CUiBufferedDC dc(pDC, &rc, CUiBufferedDC::kBuffer | CUiBufferedDC::kFillBackground);
  CUiPaintManager* pm = GetPaintManager();
  pm->DrawDockBarClientArea(dc, rc, this, 0);
  CUiPaintManager::DrawSkinBitmap(dc, rc.left, rc.top, rc.Width(), rc.Height(), "menu_back.bmp", 2);
}

void CUiDockBar::DrawBorders(CDC* pDC, CRect& rect) {
  BarBordersDrawInfo info(this, 0, m_dwStyle, rect);
  GetPaintManager()->DrawBarBorders(*pDC, info);
}

// ---------------------------------------------------------------- docking

void CUiDockBar::AdoptBar(CControlBar* pBar, bool bHide) {
  if (m_bFloating && (pBar->m_dwDockStyle & CBRS_FLOAT_MULTI)) m_dwStyle |= CBRS_FLOAT_MULTI;
  // A dock bar that does not hold several floating bars takes the title of its bar.
  if (!(m_dwStyle & CBRS_FLOAT_MULTI)) {
    CString text;
    pBar->GetWindowText(text);
    SetWindowText(text);
  }
  // The bar takes over the dock bar's side and gets all four borders, and the floating bit follows
  // the dock bar. Other style bits stay the bar's own.
  DWORD style = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | (m_dwStyle & CBRS_ALIGN_ANY) | CBRS_BORDER_ANY;
  if (m_bFloating) style |= CBRS_FLOATING;
  else style &= ~CBRS_FLOATING;
  pBar->m_dwStyle = style;
  if (bHide && pBar->IsWindowVisible())
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

void CUiDockBar::DockControlBar(CControlBar* pBar, const RECT* pScreenRect, bool bApplyRect) {
  DockBarAt(pBar, pScreenRect, bApplyRect, nullptr);
}

void CUiDockBar::DockControlBarAtPoint(CControlBar* pBar, const RECT* pScreenRect, bool bApplyRect,
                                       const POINT* pPoint) {
  DockBarAt(pBar, pScreenRect, bApplyRect, pPoint);
}

// Chooses a row by the point's position across the dock bar and a place in it by the position
// along it, and returns the index where the bar now stands. The bar may still have its old entry
// in the list; DockBarAt removes that afterwards.
int CUiDockBar::InsertAtPoint(CControlBar* pBarIns, CPoint ptClient) {
  const bool horz = IsHorzDockBar();
  const int along = horz ? ptClient.x : ptClient.y;
  const int across = horz ? ptClient.y : ptClient.x;
  if (m_arrBars.GetSize() == 0) m_arrBars.Add(nullptr);
  const int n = (int)m_arrBars.GetSize();
  int rowStart = 1, rowLow = INT_MAX, rowHigh = INT_MIN, before = -1;
  for (int i = 1; i < n; ++i) {
    if (m_arrBars[i] != nullptr) {
      CControlBar* pBar = GetDockedControlBar(i);  // null for a place holder
      // Place holders and hidden bars have no position to compare with, and the bar being moved
      // must not be measured against itself.
      if (pBar == nullptr || pBar == pBarIns || !pBar->IsVisible()) continue;
      CRect rc;
      pBar->GetWindowRect(rc);
      ScreenToClient(rc);
      rowLow = std::min(rowLow, horz ? (int)rc.top : (int)rc.left);
      rowHigh = std::max(rowHigh, horz ? (int)rc.bottom : (int)rc.right);
      if (before < 0 && (horz ? rc.CenterPoint().x : rc.CenterPoint().y) > along) before = i;
      continue;
    }
    // The row [rowStart, i) ends here; rows without a visible bar take no point.
    if (rowLow <= rowHigh) {
      // Inserting the null first and then the bar at the same index puts the bar ahead of its own
      // separator, with the old row after it.
      if (across < rowLow) {  // in front of this row: a row of its own
        m_arrBars.InsertAt(rowStart, (void*)nullptr);
        m_arrBars.InsertAt(rowStart, pBarIns);
        return rowStart;
      }
      if (across < rowHigh) {  // in this row, before the first bar whose middle lies past the point
        // If no bar's middle lies past the point, the bar goes to i, the row's closing separator,
        // and so becomes the last in the row.
        const int at = before >= 0 ? before : i;
        m_arrBars.InsertAt(at, pBarIns);
        return at;
      }
    }
    rowStart = i + 1;
    rowLow = INT_MAX;
    rowHigh = INT_MIN;
    before = -1;
  }
  // The point lies past all rows. The list is closed with a separator if it has none, so the bar
  // starts a new row.
  if (m_arrBars[n - 1] != nullptr) m_arrBars.Add(nullptr);
  const int at = (int)m_arrBars.GetSize();
  m_arrBars.Add(pBarIns);  // past the last row
  m_arrBars.Add(nullptr);
  return at;
}

void CUiDockBar::RemoveAllPlaceHolders(bool bSearchFrame) {
  std::vector<UINT> ids;
  // Runs backwards so that a removal does not shift entries still to be visited.
  for (int i = (int)m_arrBars.GetSize() - 1; i >= 1; --i) {
    void* entry = m_arrBars[i];
    if (entry == nullptr || (UINT_PTR)entry >= 0x10000) continue;
    ids.push_back((UINT)(UINT_PTR)entry);
    m_arrBars.RemoveAt(i);
    DropEmptyRow(m_arrBars, i);
  }
  if (!bSearchFrame || m_pDockSite == nullptr) return;
  // The same bars' places elsewhere in the frame go too, each until none is left.
  for (UINT id : ids) {
    // Each call removes one place holder at most and reports whether it found any.
    for (bool removed = true; removed;) RemovePlaceHolderInFrame(m_pDockSite, id, &removed);
  }
}

// The common path for docking a bar here. The new entry is inserted first, the old one is removed
// next, and only then does the bar get this dock bar as its holder. With neither a rectangle nor a
// point, the bar is added as a last row.
void CUiDockBar::DockBarAt(CControlBar* pBar, const RECT* pScreenRect, bool bApplyRect, const POINT* pPoint) {
  if (pBar == nullptr || pBar->m_hWnd == nullptr) return;
  CRect rcBar;
  pBar->GetWindowRect(rcBar);
  // A bar that is already here and is not asked to go anywhere else is left alone, so the steps
  // below never see the same holder without a new position.
  if (pBar->m_pDockBar == this && pPoint == nullptr && (pScreenRect == nullptr || rcBar == CRect(*pScreenRect)))
    return;
  if (m_bFloating && (pBar->m_dwDockStyle & CBRS_FLOAT_MULTI)) m_dwStyle |= CBRS_FLOAT_MULTI;
  m_dwStyle = (m_dwStyle & ~(CBRS_SIZE_FIXED | CBRS_SIZE_DYNAMIC)) | (pBar->m_dwStyle & (CBRS_SIZE_FIXED | CBRS_SIZE_DYNAMIC));
  const bool hiddenForMove = pBar->IsWindowVisible() && pBar->m_pDockBar != nullptr && pBar->m_pDockBar != this;
  AdoptBar(pBar, hiddenForMove);
  int nPos = -1;
  CRect rcClient;
  if (pScreenRect != nullptr || pPoint != nullptr) {
    if (pScreenRect != nullptr) {
      rcClient = *pScreenRect;
      ScreenToClient(rcClient);
    }
    // A point takes precedence over the rectangle in choosing the row; the rectangle then only
    // places the window.
    if (pPoint != nullptr) {
      CPoint pt(*pPoint);
      ScreenToClient(&pt);
      nPos = InsertAtPoint(pBar, pt);
    } else {
      CPoint mid(rcClient.left + rcClient.Width() / 2, rcClient.top + rcClient.Height() / 2);
      nPos = Insert(pBar, rcClient, mid);
    }
    // A full-row bar just before the new one gets a separator between them, and nPos moves on with
    // the bar. The next test does the same for a full-row bar that follows.
    if (nPos > 1 && IsFullRowFixed(m_arrBars[nPos - 1])) m_arrBars.InsertAt(nPos++, (void*)nullptr);
    if (nPos + 1 < (int)m_arrBars.GetSize() && IsFullRowFixed(m_arrBars[nPos + 1]))
      m_arrBars.InsertAt(nPos + 1, (void*)nullptr);
    if (pScreenRect != nullptr)
      pBar->SetWindowPos(nullptr, rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  } else {
    m_arrBars.Add(pBar);
    m_arrBars.Add(nullptr);
    // Only a parking place; the delayed layout moves the bar to its row.
    pBar->SetWindowPos(nullptr, -2, -2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
  if (::GetParent(pBar->m_hWnd) != m_hWnd) pBar->SetParent(this);
  CDockBar* pOld = pBar->m_pDockBar;
  if (pOld == this) {
    // The bar now has two entries in this list. Passing nPos as the excluded position removes the
    // old one and keeps the new.
    RemoveControlBar(pBar, nPos, 0, true);
  } else if (auto* pOldUi = DYNAMIC_DOWNCAST(CUiDockBar, pOld)) {
    // A place holder is asked for only when a docked bar starts to float, so that its docked place
    // is remembered.
    pOldUi->RemoveControlBar(pBar, -1, (m_bFloating && !pOldUi->m_bFloating) ? 1 : 0, false);
    if (!pOldUi->m_bFloating && !(m_nDockBarFlags & RingsLocked) && ::IsWindow(pOldUi->m_hWnd))
      pOldUi->CollapseContainers();
  } else if (pOld != nullptr) {
    pOld->RemoveControlBar(pBar, -1, TRUE);
  }
  // Must follow the removal, because RemoveControlBar clears the holder when the bar leaves its
  // own dock bar.
  pBar->m_pDockBar = this;
  if (hiddenForMove) {
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else if (bApplyRect && pScreenRect != nullptr) {
    pBar->SetWindowPos(nullptr, rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(), 0x41C);
  }
  bool removed = false;
  // The bar has arrived, so a place holder for it is out of date. It is looked for here first and
  // in the rest of the frame only if none was found.
  RemovePlaceHolder((UINT)pBar->GetDlgCtrlID(), false, &removed);
  if (!removed && m_pDockSite) RemovePlaceHolderInFrame(m_pDockSite, (UINT)pBar->GetDlgCtrlID(), nullptr);
  // A full-row bar gets a row of its own.
  if (CUiControlBar* pUi = AsUiBar(pBar); pUi && pUi->IsFullRowBar()) {
    // The position is looked up again because the removals above may have shifted it.
    int pos = FindBar(pBar);
    bool first = m_arrBars[pos - 1] == nullptr;
    bool last = pos + 1 >= (int)m_arrBars.GetSize() || m_arrBars[pos + 1] == nullptr;
    if (first && !last) m_arrBars.InsertAt(pos + 1, (void*)nullptr);
    else if (last && !first) m_arrBars.InsertAt(pos, (void*)nullptr);
    else if (!first && !last) {
      int rowStart = pos;
      while (rowStart > 1 && m_arrBars[rowStart - 1] != nullptr) --rowStart;
      // A full-row bar in the middle of a row goes in front of it: null, X, B, Y, null becomes
      // null, B, null, X, Y, null.
      m_arrBars.RemoveAt(pos);
      m_arrBars.InsertAt(rowStart, (void*)nullptr);
      m_arrBars.InsertAt(rowStart, pBar);
    }
  }
  if (CFrameWnd* pFrame = GetFrame()) pFrame->DelayRecalcLayout();
}

// Takes the bar's entry out or turns it into a place holder. nPosExclude shields one entry when
// the bar is listed twice. nAddPlaceHolder is 1 to leave a place holder, 0 to clear the bar's
// place holder as well, and -1 to leave place holders alone.
bool CUiDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int nAddPlaceHolder, bool bDelayRecalc) {
  CUiControlBar* pUi = AsUiBar(pBar);
  // Framework bars without fixed docking never leave a place holder, whatever the caller asks for.
  if (pUi != nullptr && !pUi->IsFixedDocking()) nAddPlaceHolder = 0;
  int pos = FindBar(pBar, nPosExclude);
  if (pos > 0) {
    const UINT id = (UINT)pBar->GetDlgCtrlID();
    if (nAddPlaceHolder == 1) {
      m_arrBars[pos] = (void*)(UINT_PTR)id;
      // An id should have only one place holder in a list, so if an older one exists, the new one
      // is given up.
      for (int i = 1; i < (int)m_arrBars.GetSize(); ++i)
        if (i != pos && m_arrBars[i] == (void*)(UINT_PTR)id) {
          m_arrBars[pos] = nullptr;
          DropEmptyRow(m_arrBars, pos);
          break;
        }
    } else {
      m_arrBars.RemoveAt(pos);
      DropEmptyRow(m_arrBars, pos);
      if (nAddPlaceHolder != -1) RemovePlaceHolder(id, true, nullptr);
    }
  }
  if (pBar->m_pDockBar == this) pBar->m_pDockBar = nullptr;
  if (pBar->m_pDockContext == nullptr && pUi == nullptr) return false;
  // A floating dock bar with no visible bar left needs no frame on screen. The frame is destroyed
  // if it holds no bars at all and only hidden if hidden ones remain. This object may go with the
  // frame, so nothing but the return follows.
  if (m_bFloating && GetDockedVisibleCount() == 0) {
    CWnd* pFrame = GetParent();
    if (pFrame != nullptr) {
      if (GetDockedCount() == 0) pFrame->DestroyWindow();
      else pFrame->ShowWindow(SW_HIDE);
    }
  } else if (bDelayRecalc) {
    if (CFrameWnd* pFrame = GetFrame()) pFrame->DelayRecalcLayout();
  }
  return true;
}

void CUiDockBar::RemovePlaceHolder(UINT nID, bool bSearchFrame, bool* pbRemoved) {
  if (pbRemoved) *pbRemoved = false;
  // An id of 0 would equal a null entry and match a row separator, and larger values could not be
  // told from bar pointers.
  if (nID == 0 || nID >= 0x10000) return;
  for (int i = 1; i < (int)m_arrBars.GetSize(); ++i) {
    if (m_arrBars[i] == (void*)(UINT_PTR)nID) {
      m_arrBars.RemoveAt(i);
      DropEmptyRow(m_arrBars, i);
      if (pbRemoved) *pbRemoved = true;
      return;
    }
  }
  if (bSearchFrame && m_pDockSite) RemovePlaceHolderInFrame(m_pDockSite, nID, pbRemoved);
}

// Searches the frame's dock bars and the dock bars inside containers, and stops at the first place
// holder with this id. The id must not be 0, which would match a row separator.
void CUiDockBar::RemovePlaceHolderInFrame(CFrameWnd* pFrame, UINT nID, bool* pbRemoved) {
  if (pbRemoved) *pbRemoved = false;
  if (pFrame == nullptr) return;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos != nullptr;) {
    auto* p = (CControlBar*)pFrame->m_listControlBars.GetNext(pos);
    CDockBar* pDock = nullptr;
    if (p->IsDockBar()) pDock = static_cast<CDockBar*>(p);
    else if (auto* pDyn = DYNAMIC_DOWNCAST(CUiDynControlBar, p)) pDock = pDyn->m_pInnerDockBar;
    if (pDock == nullptr) continue;
    for (int i = 1; i < (int)pDock->m_arrBars.GetSize(); ++i) {
      if (pDock->m_arrBars[i] == (void*)(UINT_PTR)nID) {
        pDock->m_arrBars.RemoveAt(i);
        DropEmptyRow(pDock->m_arrBars, i);
        if (pbRemoved) *pbRemoved = true;
        return;
      }
    }
  }
}

// Gives the bar a row of its own before or after the anchor's row. The anchor may be the bar
// itself, which pulls it out of a shared row.
void CUiDockBar::DockInNewRowBeside(CControlBar* pAnchor, CControlBar* pBar, bool bBefore) {
  if (pBar == nullptr || pAnchor == nullptr) return;
  CUiControlBar* pUi = AsUiBar(pBar);
  CDockBar* pOld = pBar->m_pDockBar;
  HWND hOld = pOld ? pOld->m_hWnd : nullptr;
  if (pUi) pUi->m_nTrackFlags |= CUiControlBar::LayoutLocked;
  AdoptBar(pBar, true);
  if (::GetParent(pBar->m_hWnd) != m_hWnd) pBar->SetParent(this);
  // When the bar is its own anchor its old entry must stay for now, since the new row is placed by
  // it.
  if (pOld == this && pAnchor != pBar) {
    int pos = FindBar(pBar);
    if (pos > 0) {
      m_arrBars.RemoveAt(pos);
      DropEmptyRow(m_arrBars, pos);
    }
  } else if (pOld != nullptr && pOld != this) {
    auto* pOldUi = DYNAMIC_DOWNCAST(CUiDockBar, pOld);
    if (pOldUi == nullptr || pOldUi->m_bFloating) pOld->RemoveControlBar(pBar, -1, TRUE);
    else pOldUi->RemoveControlBar(pBar, -1, 0, true);
  }
  if (pUi) pUi->m_nTrackFlags &= ~CUiControlBar::LayoutLocked;
  // Looked up only after the old entry is gone, because the removal can shift indexes. If the
  // anchor is not in the list, the last entry serves instead.
  int a = FindBar(pAnchor);
  if (a < 0) a = (int)m_arrBars.GetSize() - 1;
  const int n = (int)m_arrBars.GetSize();
  int at;
  if (bBefore) {
    at = a;
    while (at > 0 && m_arrBars[at - 1] != nullptr) --at;
    // at: first entry of the anchor's row; the new row goes in front of it.
    m_arrBars.InsertAt(at, (void*)nullptr);
    m_arrBars.InsertAt(at, pBar);
  } else {
    at = a;
    while (at + 1 < n && m_arrBars[at + 1] != nullptr) ++at;
    // at: last entry of the anchor's row; a separator and the bar follow it.
    if (at + 1 >= (int)m_arrBars.GetSize()) m_arrBars.Add(nullptr);
    // In the same list at is 2, the separator at 3 is reused, and X goes in at 4 with a new
    // separator after it.
    m_arrBars.InsertAt(at + 2, pBar);
    m_arrBars.InsertAt(at + 3, (void*)nullptr);
  }
  // The old entry is removed last. For null, A, X, null with X as its own anchor, the list is
  // first null, A, X, null, X, null; dropping the entry at 2 leaves X in the second row.
  if (pAnchor == pBar) {
    int newPos = bBefore ? at : at + 2;
    int oldPos = FindBar(pBar, newPos);
    if (oldPos > 0) {
      m_arrBars.RemoveAt(oldPos);
      DropEmptyRow(m_arrBars, oldPos);
    }
  }
  // The insertions may leave doubled separators. Going backwards down to index 2 removes them and
  // keeps the leading one.
  for (int i = (int)m_arrBars.GetSize() - 1; i > 1; --i) DropEmptyRow(m_arrBars, i);
  if (m_arrBars[m_arrBars.GetSize() - 1] != nullptr) m_arrBars.Add(nullptr);
  pBar->m_pDockBar = this;
  if (pBar->m_pDockContext) pBar->m_pDockContext->m_uMRUDockID = (UINT)GetDlgCtrlID();
  pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  RedrawNested();
  if (auto* pOldUi = DYNAMIC_DOWNCAST(CUiDockBar, pOld); pOldUi && pOldUi != this && ::IsWindow(hOld))
    pOldUi->RedrawNested();
  CFrameWnd* pFrame = GetFrame();
  // Taking the bar away may have emptied a ring. The clean-up is for the main frame only and waits
  // while the rings are locked.
  if (pFrame && !pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)) && !(m_nDockBarFlags & RingsLocked))
    RemoveEmptyRings(pFrame);
}

// Moves the bar into a row of its own at one end of the list. A bar that already stands first
// stays where it is.
void CUiDockBar::DockInEdgeRow(CControlBar* pBar, bool bClientSide) {
  if (pBar == nullptr) return;
  int pos = FindBar(pBar);
  if (pos == 1) return;
  CUiControlBar* pUi = AsUiBar(pBar);
  CDockBar* pOld = pBar->m_pDockBar;
  if (pos > 0) {
    m_arrBars.RemoveAt(pos);
    DropEmptyRow(m_arrBars, pos);
  } else {
    if (pUi) pUi->m_nTrackFlags |= CUiControlBar::LayoutLocked;
    AdoptBar(pBar, true);
    if (pBar->m_hWnd && ::GetParent(pBar->m_hWnd) != m_hWnd) pBar->SetParent(this);
    if (pOld != nullptr && pOld != this) {
      auto* pOldUi = DYNAMIC_DOWNCAST(CUiDockBar, pOld);
      if (pOldUi == nullptr || pOldUi->m_bFloating) {
        pOld->RemoveControlBar(pBar, -1, TRUE);
      } else {
        pOldUi->RemoveControlBar(pBar, -1, 0, true);
        pOldUi->CollapseContainers();
      }
    }
    if (pUi) pUi->m_nTrackFlags &= ~CUiControlBar::LayoutLocked;
  }
  const UINT id = (UINT)GetDlgCtrlID();
  // Rows are laid out from the top or left, so in the bottom and right dock bars the first row is
  // the one next to the client area. In the other cases the bar becomes the last row.
  if (bClientSide && (id == AFX_IDW_DOCKBAR_BOTTOM || id == AFX_IDW_DOCKBAR_RIGHT)) {
    m_arrBars.InsertAt(1, pBar);
    if (!(m_arrBars.GetSize() > 2 && m_arrBars[2] == nullptr)) m_arrBars.InsertAt(2, (void*)nullptr);
  } else {
    if (m_arrBars[m_arrBars.GetSize() - 1] != nullptr) m_arrBars.Add(nullptr);
    m_arrBars.Add(pBar);
    m_arrBars.Add(nullptr);
  }
  for (int i = (int)m_arrBars.GetSize() - 1; i > 1; --i) DropEmptyRow(m_arrBars, i);
  pBar->m_pDockBar = this;
  if (pBar->m_pDockContext) pBar->m_pDockContext->m_uMRUDockID = id;
  if (pBar->m_hWnd)
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  if (!(m_nDockBarFlags & RingsLocked))
    if (CFrameWnd* pFrame = GetFrame()) RemoveEmptyRings(pFrame);
}

// Hands the bars back to the frame and empties the list between its first and last entries. It
// runs from DestroyWindow and again from WM_DESTROY, where the second run finds nothing left to
// do.
void CUiDockBar::ReleaseBars() {
  // The whole flag byte is put back at the end, so a lock that was set before the call survives
  // it.
  const BYTE saved = m_nDockBarFlags;
  m_nDockBarFlags |= RingsLocked;
  for (int i = (int)m_arrBars.GetSize() - 2; i >= 1; --i) {
    void* e = m_arrBars[i];
    if (IsBarEntry(e)) {
      auto* pBar = static_cast<CControlBar*>(e);
      CUiControlBar* pUi = AsUiBar(pBar);
      if (pUi) pUi->m_nTrackFlags |= CUiControlBar::LayoutLocked;
      pBar->m_pDockBar = nullptr;
      // A container's dock bar releases its own bars too, so the bars nested in it are not lost
      // with the container.
      if (auto* pDyn = DYNAMIC_DOWNCAST(CUiDynControlBar, pUi); pDyn && pDyn->m_pInnerDockBar)
        pDyn->m_pInnerDockBar->ReleaseBars();
      // The bar's window moves to the frame; left here, it would be destroyed as a child of this
      // window. This is done only if the frame's window still exists.
      if (pBar->m_hWnd && pBar->m_pDockSite && ::IsWindow(pBar->m_pDockSite->m_hWnd) &&
          ::GetParent(pBar->m_hWnd) != pBar->m_pDockSite->m_hWnd)
        pBar->SetParent(pBar->m_pDockSite);
      if (pUi) pUi->m_nTrackFlags &= ~CUiControlBar::LayoutLocked;
    }
    m_arrBars.RemoveAt(i);
  }
  m_nDockBarFlags = saved;
}

// ---------------------------------------------------------------- rings

CUiDockBar* CUiDockBar::GetInnermostRing() {
  // Returns this dock bar itself when it has no inner ring.
  CUiDockBar* p = this;
  while (p->m_pInnerRing != nullptr) p = p->m_pInnerRing;
  return p;
}

// Makes one side of a new ring, with the side id and style of a neighbour in the chain. It does
// not link the new bar, and returns null if the window cannot be created.
CUiDockBar* CUiDockBar::CreateRingBar(CFrameWnd* pFrame, CUiDockBar* pOld, int nRingNo) {
  const UINT id = (UINT)pOld->GetDlgCtrlID();
  auto* pNew = new CUiDockBar(nRingNo);
  pNew->m_bAutoDelete = TRUE;  // a frame that goes takes its rings with it
  if (!pNew->Create(pFrame, RingStyle(id) | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, id)) {
    delete pNew;
    return nullptr;
  }
  pNew->m_pDockSite = pFrame;
  pNew->m_dwStyle = pOld->m_dwStyle;
  const bool shows = pOld->IsWindowVisible() && pOld->GetDockedVisibleCount() > 0;
  CRect rcOld;
  pOld->GetWindowRect(rcOld);
  // The starting edge is the outer edge of the neighbour if that shows any bars, or else the edge
  // remembered from its last sizing.
  pNew->m_rcRingEdge = shows ? OuterEdgeLine(rcOld, id) : pOld->m_rcRingEdge;
  return pNew;
}

// MFC sends WM_SIZEPARENT to the child windows in z-order, and each takes its space from what the
// earlier ones left. A ring must therefore come right after the one outside it, or it would be
// laid out in the wrong place.
void CUiDockBar::PlaceRingInZOrder(CFrameWnd*, CUiDockBar* pAfter, CUiDockBar* const pNew[4]) {
  HWND hAfter = pAfter ? pAfter->m_hWnd : HWND_TOP;
  for (int i = 0; i < 4; ++i) {
    if (pNew[i] == nullptr) continue;
    ::SetWindowPos(pNew[i]->m_hWnd, hAfter, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOSENDCHANGING);
    hAfter = pNew[i]->m_hWnd;
  }
}

// Adds one ring inside the innermost one, on all four sides, and returns its number, or -1 if an
// outer dock bar is missing or a window cannot be made.
int CUiDockBar::AppendInnerRing(CFrameWnd* pFrame) {
  if (pFrame == nullptr) return -1;
  CUiDockBar* innermost[4] = {};
  for (int s = 0; s < 4; ++s) {
    auto* pOuter = DYNAMIC_DOWNCAST(CUiDockBar, pFrame->GetControlBar(g_arrDockBarIDs[s]));
    if (pOuter == nullptr) return -1;
    innermost[s] = pOuter->GetInnermostRing();
  }
  // The sides are kept in step, so the top side's number holds for all four.
  const int n = innermost[0]->m_nRingNo + 1;
  CUiDockBar* pNew[4] = {};
  for (int s = 0; s < 4; ++s) {
    pNew[s] = CreateRingBar(pFrame, innermost[s], n);
    if (pNew[s] == nullptr) return -1;
    innermost[s]->m_pInnerRing = pNew[s];
    pNew[s]->m_pOuterRing = innermost[s];
  }
  // The right side comes last within a ring, so the new ring goes behind it.
  PlaceRingInZOrder(pFrame, innermost[3], pNew);
  return n;
}

CUiDockBar* CUiDockBar::FindRingDockBar(CFrameWnd* pFrame, int nRingNo, UINT nID, bool bCreate) {
  if (pFrame == nullptr || nRingNo < 0 || nRingNo > 64) return nullptr;
  // Searches, adds one ring if nothing was found, and searches again. Each turn makes the
  // innermost number one higher: with ring 1 innermost and ring 3 wanted, two rings are added
  // before the third search succeeds.
  for (;;) {
    for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos != nullptr;) {
      auto* p = DYNAMIC_DOWNCAST(CUiDockBar, (CObject*)pFrame->m_listControlBars.GetNext(pos));
      if (p && !p->IsKindOf(RUNTIME_CLASS(CUiDockDynBar)) && p->m_hWnd && (UINT)p->GetDlgCtrlID() == nID &&
          p->m_nRingNo == nRingNo)
        return p;
    }
    if (!bCreate || AppendInnerRing(pFrame) < 0) return nullptr;
  }
}

// Follows the links outward or inward from here to the wanted number, adding rings at the inner
// end as needed. Numbers below 0 or above 64 give null.
CUiDockBar* CUiDockBar::GetRingBar(int nRingNo) {
  if (nRingNo < 0 || nRingNo > 64) return nullptr;
  CUiDockBar* p = this;
  while (p->m_nRingNo > nRingNo && p->m_pOuterRing) p = p->m_pOuterRing;
  while (p->m_nRingNo < nRingNo) {
    if (p->m_pInnerRing == nullptr && AppendInnerRing(GetFrame()) < 0) return nullptr;
    if (p->m_pInnerRing == nullptr) return nullptr;
    p = p->m_pInnerRing;
  }
  return p->m_nRingNo == nRingNo ? p : nullptr;
}

// Creates the inner ring if there is none yet, so this is more than a query. It returns -1 if that
// fails.
int CUiDockBar::GetInnerRingNo() {
  if (m_pInnerRing != nullptr) return m_nRingNo + 1;
  return AppendInnerRing(GetFrame());
}

CUiDockBar* CUiDockBar::GetRingSibling(UINT nID, bool bCreate) {
  if ((UINT)GetDlgCtrlID() == nID) return this;
  return FindRingDockBar(GetFrame(), m_nRingNo, nID, bCreate);
}

void CUiDockBar::InsertRingInside() { InsertRing(GetFrame(), m_nRingNo + 1); }

// Puts a new ring at nRingNo and moves the present one and those inside it one number up. Number 0
// is refused, so the outer dock bars stay outermost.
void CUiDockBar::InsertRing(CFrameWnd* pFrame, int nRingNo) {
  if (pFrame == nullptr || nRingNo < 1) return;
  CUiDockBar* ring[4] = {};
  bool anyEntry = false;
  for (int s = 0; s < 4; ++s) {
    auto* pOuter = DYNAMIC_DOWNCAST(CUiDockBar, pFrame->GetControlBar(g_arrDockBarIDs[s]));
    if (pOuter == nullptr) return;
    ring[s] = pOuter->GetRingBar(nRingNo);
    if (ring[s] == nullptr) return;
    anyEntry = anyEntry || !ring[s]->IsEmpty();
  }
  // A ring that is empty on all four sides can serve as the new one, so no further ring is made.
  if (!anyEntry) return;
  CUiDockBar* pNew[4] = {};
  for (int s = 0; s < 4; ++s) {
    CUiDockBar* pOld = ring[s];
    pNew[s] = CreateRingBar(pFrame, pOld, nRingNo);
    if (pNew[s] == nullptr) return;
    // Links the new bar between the old one and its outer neighbour. The old bar's outer link is
    // read before it is overwritten.
    pNew[s]->m_pOuterRing = pOld->m_pOuterRing;
    pNew[s]->m_pInnerRing = pOld;
    if (pOld->m_pOuterRing) pOld->m_pOuterRing->m_pInnerRing = pNew[s];
    pOld->m_pOuterRing = pNew[s];
    // With rings 0, 1 and 2 and an insertion at 1, the old 1 becomes 2 and the old 2 becomes 3.
    for (CUiDockBar* p = pOld; p != nullptr; p = p->m_pInnerRing) ++p->m_nRingNo;
  }
  PlaceRingInZOrder(pFrame, pNew[3]->m_pOuterRing, pNew);
}

void CUiDockBar::RemoveEmptyRings(CFrameWnd* pFrame) {
  if (pFrame == nullptr) return;
  // Removing rings and dissolving containers can each make more of the other possible, so the
  // whole pass is repeated, at most 16 times.
  for (int guard = 0; guard < 16; ++guard) {
    CUiDockBar* outer[4] = {};
    for (int s = 0; s < 4; ++s) {
      outer[s] = DYNAMIC_DOWNCAST(CUiDockBar, pFrame->GetControlBar(g_arrDockBarIDs[s]));
      if (outer[s] == nullptr) return;
    }
    if (outer[0]->m_pInnerRing == nullptr) return;
    int removed = 0;
    CUiDockBar* ring[4] = {outer[0]->m_pInnerRing, outer[1]->m_pInnerRing, outer[2]->m_pInnerRing,
                           outer[3]->m_pInnerRing};
    while (ring[0] && ring[1] && ring[2] && ring[3]) {
      // The next ring is noted before this one is destroyed, since its links are cut then.
      CUiDockBar* next[4] = {ring[0]->m_pInnerRing, ring[1]->m_pInnerRing, ring[2]->m_pInnerRing,
                             ring[3]->m_pInnerRing};
      // Numbers close up over the rings already removed: if ring 1 goes, ring 2 becomes 1 and ring
      // 3 becomes 2.
      for (CUiDockBar* p : ring) p->m_nRingNo -= removed;
      // A ring goes only when all four sides are empty, so the sides stay in step. A bar or place
      // holder on one side keeps the whole ring.
      if (ring[0]->IsEmpty() && ring[1]->IsEmpty() && ring[2]->IsEmpty() && ring[3]->IsEmpty()) {
        for (CUiDockBar* p : ring) {
          p->CutRingLinks();
          pFrame->RemoveControlBar(p);
          p->m_pDockSite = nullptr;
          // Read before the window is destroyed, because an auto-delete bar frees itself then and
          // may not be touched afterwards.
          const bool autoDelete = p->m_bAutoDelete != FALSE;
          p->DestroyWindow();
          if (!autoDelete) delete p;
        }
        ++removed;
      } else {
        for (CUiDockBar* p : ring) p->CollapseContainers();
      }
      std::copy(next, next + 4, ring);
    }
    // Containers left without bars dissolve; that may empty further rings.
    std::vector<CUiDockDynBar*> empty;
    for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos != nullptr;) {
      auto* pDyn = DYNAMIC_DOWNCAST(CUiDynControlBar, (CObject*)pFrame->m_listControlBars.GetNext(pos));
      // Counts real bars only, so a container left with nothing but place holders is collapsed
      // too.
      if (pDyn && pDyn->m_pInnerDockBar && pDyn->m_pInnerDockBar->m_hWnd && pDyn->m_pInnerDockBar->GetDockedCount() == 0)
        empty.push_back(pDyn->m_pInnerDockBar);
    }
    // With no empty container left, nothing in this pass can have emptied another ring, and the
    // work is done.
    if (empty.empty()) return;
    for (CUiDockDynBar* p : empty)
      if (::IsWindow(p->m_hWnd)) p->CollapseContainers();
  }
}
