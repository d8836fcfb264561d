#include "uikit/DockBarEx.h"

#include <vector>

#include "mfc/DC.h"
#include "mfc/FrameWnd.h"
#include "mfc/NonClientPaint.h"

IMPLEMENT_DYNAMIC(CDockBarEx, CDockBar)

BEGIN_MESSAGE_MAP(CDockBarEx, CDockBar)
  ON_WM_PAINT()
  ON_WM_NCPAINT()
END_MESSAGE_MAP()

void CDockBarEx::OnPaint() { ValidateRect(nullptr); }

void CDockBarEx::OnNcPaint() {
  PaintOwnBorder(this, [this](CDC* dc, CRect& rect) { DrawBorders(dc, rect); });
}

void CDockBarEx::DrawBorders(CDC* dc, CRect& rect) {
  const DWORD style = m_dwStyle;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const BOOL left = (style & CBRS_BORDER_LEFT) != 0, top = (style & CBRS_BORDER_TOP) != 0;
  const BOOL right = (style & CBRS_BORDER_RIGHT) != 0, bottom = (style & CBRS_BORDER_BOTTOM) != 0;
  const int inner = (style & CBRS_BORDER_3D) ? 2 : 1;
  for (int i = 0; i < inner; ++i) {
    if (left) dc->FillSolidRect(rect.left + i, rect.top, 1, rect.Height(), face);
    if (top) dc->FillSolidRect(rect.left, rect.top + i, rect.Width(), 1, face);
    if (right) dc->FillSolidRect(rect.right - 1 - i, rect.top, 1, rect.Height(), face);
    if (bottom) dc->FillSolidRect(rect.left, rect.bottom - 1 - i, rect.Width(), 1, face);
  }
  if (style & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) {
    if (top) dc->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
    if (bottom) dc->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, shadow);
  }
  if (left) rect.left += 2;
  if (top) rect.top += 2;
  if (right) rect.right -= 2;
  if (bottom) rect.bottom -= 2;
}

void EnableDockingEx(CFrameWnd* frame, DWORD styles) {
  if (frame == nullptr || frame->m_hWnd == nullptr) return;
  frame->EnableDocking(styles);
  static const UINT kIds[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
  for (UINT id : kIds) {
    const DWORD side = AfxDockBarSide(id);
    if (!(styles & side)) continue;
    CControlBar* old = frame->GetControlBar(id);
    if (old != nullptr && old->IsKindOf(RUNTIME_CLASS(CDockBarEx))) continue;
    std::vector<CControlBar*> held;
    if (auto* oldDock = DYNAMIC_DOWNCAST(CDockBar, old)) {
      for (INT_PTR i = 0; i < oldDock->m_arrBars.GetSize(); ++i) {
        void* entry = oldDock->m_arrBars[i];
        if (entry == nullptr || (UINT_PTR)entry < 0x10000) continue;
        held.push_back(static_cast<CControlBar*>(entry));
      }
      for (CControlBar* bar : held) oldDock->RemoveControlBar(bar, -1, FALSE);
    }
    if (old != nullptr) {
      const BOOL autoDelete = old->m_bAutoDelete;
      old->DestroyWindow();
      if (!autoDelete) delete old;
    }
    auto* dock = new CDockBarEx;
    dock->m_bAutoDelete = TRUE;
    if (!dock->Create(frame, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | side, id)) {
      delete dock;
      AfxThrowResourceException();
    }
    for (CControlBar* bar : held) frame->DockControlBar(bar, dock);
  }
  frame->RecalcLayout();
}

CDockContextEx::CDockContextEx(CControlBar* bar) : CDockContext(bar) { m_ptMRUFloatPos = CPoint(INT_MIN, INT_MIN); }

CRect PlaceDroppedBar(CDockBar* dock, CControlBar* bar, const CRect& rect) {
  CRect placed = rect;
  if (dock == nullptr || !::IsWindow(AfxHwndOf(dock))) return placed;
  const BOOL horz = (dock->m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
  const int drop = horz ? rect.CenterPoint().y : rect.CenterPoint().x;
  BOOL matched = FALSE;
  for (INT_PTR i = 0; i < dock->m_arrBars.GetSize(); ++i) {
    void* entry = dock->m_arrBars[i];
    if (entry == nullptr || (UINT_PTR)entry < 0x10000 || entry == bar) continue;
    auto* other = static_cast<CControlBar*>(entry);
    if (!::IsWindow(AfxHwndOf(other)) || !other->IsVisible()) continue;
    CRect r;
    other->GetWindowRect(&r);
    const BOOL across = horz ? (drop >= r.top && drop + 2 < r.bottom) : (drop >= r.left && drop + 2 < r.right);
    if (!across) continue;
    matched = TRUE;
    if (horz)
      placed.OffsetRect(r.right - placed.left, 0);
    else
      placed.OffsetRect(0, r.bottom - placed.top);
  }
  if (!matched) {
    CRect start;
    dock->GetWindowRect(&start);
    if (horz)
      placed.OffsetRect(start.left - placed.left, 0);
    else
      placed.OffsetRect(0, start.top - placed.top);
  }
  return placed;
}

void CDockContextEx::StartDrag(CPoint pt) {
  CDockContext::StartDrag(pt);
  // Docked by the drag: behind the bars of the row it was dropped on.
  auto* dock = DYNAMIC_DOWNCAST(CDockBar, m_pBar->m_pDockBar);
  if (dock == nullptr || dock->m_bFloating || m_pDockSite == nullptr) return;
  const UINT id = (UINT)dock->GetDlgCtrlID();
  if (id < AFX_IDW_DOCKBAR_TOP || id > AFX_IDW_DOCKBAR_BOTTOM) return;
  CRect rect;
  m_pBar->GetWindowRect(&rect);
  const CRect placed = PlaceDroppedBar(dock, m_pBar, rect);
  if (placed != rect) {
    m_pDockSite->DockControlBar(m_pBar, dock, &placed);
    m_pDockSite->RecalcLayout();
  }
  m_uMRUDockID = id;
  m_rectMRUDockPos = placed;
  dock->ScreenToClient(&m_rectMRUDockPos);
}

void EnableBarDockingEx(CControlBar* bar, DWORD styles) {
  if (bar == nullptr) return;
  const BOOL hadContext = bar->m_pDockContext != nullptr;
  if (!hadContext) bar->m_pDockContext = new CDockContextEx(bar);
  bar->EnableDocking(styles);
  if (!hadContext && !(styles & CBRS_ALIGN_ANY)) {
    delete bar->m_pDockContext;
    bar->m_pDockContext = nullptr;
  }
}
