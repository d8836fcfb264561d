/*
 * Hosts the panes of a page in a scroll view: it paints them, lets the mouse select and move them,
 * and hands them keys and data notices. Panes work in hundredths of an inch as set up by
 * OnPrepareDC, while mouse points and window strips are pixels, so nearly each path crosses LPtoDP
 * or DPtoLP. A paint runs from OnDraw through a buffer or straight onto the target into
 * PaintSteps, which clears and draws in a fixed order. A drag starts in OnLButtonDown, which picks
 * the mode, goes on in OnMouseMove and ends in EndTrackRect.
 */
#include "pages/QvBaseView.h"

#include <algorithm>
#include <cstdlib>

#include "chartbase/ChartDC.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/QvDrawObj.h"
#include "foundation/GdiTable.h"
#include "pageframe/PageCommands.h"
#include "globals/Messages.h"
#include "pages/PageFrameLink.h"
#include "pages/PaneDrawing.h"
#include "resources/Resource.h"

IMPLEMENT_DYNCREATE(CQvBaseView, CScrollView)

BEGIN_MESSAGE_MAP(CQvBaseView, CScrollView)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  AFX_MAP_ENTRY(WM_LBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClkMsg),
  ON_WM_RBUTTONUP()
  ON_WM_CONTEXTMENU()
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_WM_KEYDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_CHAR()
  ON_WM_SYSKEYDOWN()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_COMMAND_RANGE(ID_DRAWING_TOOL_FIRST, ID_DRAWING_TOOL_LAST, OnDrawingTool)
  ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
  ON_REGISTERED_MESSAGE(g_nMsgPrintOnPrint, OnPrintMessage)
END_MESSAGE_MAP()

namespace {

// The pointer arrives as void, so it has to be a CQvBase pointer and is cast back to that first;
// only then can dynamic_cast cross over to the drawing interface. Null for a pane that does not
// implement it, which callers have to test.
CPaneDrawing* DrawingOf(void* object) { return dynamic_cast<CPaneDrawing*>(static_cast<CQvBase*>(object)); }

// A drag up or to the left gives a rectangle with its edges swapped, which the focus rectangle and
// the intersection tests cannot use.
CRect Normalised(CPoint a, CPoint b) {
  CRect rect(a, b);
  rect.NormalizeRect();
  return rect;
}

}  // namespace

CQvBaseView::CQvBaseView() { m_nCurrentTool = 0; }

CQvBaseView::~CQvBaseView() {
  delete m_pPageBitmap;
  RemoveAllPanes(0);
}

BOOL CQvBaseView::PreCreateWindow(CREATESTRUCT& cs) {
  // Cleared before the base call, because MFC's view turns a border style into a sunken client
  // edge.
  cs.style &= ~WS_BORDER;
  return CScrollView::PreCreateWindow(cs);
}

BOOL CQvBaseView::IsSelected(const CObject* object) const {
  for (POSITION pos = m_selection.GetHeadPosition(); pos;)
    if ((const CObject*)static_cast<CQvBase*>(m_selection.GetNext(pos)) == object) return TRUE;
  return FALSE;
}

void CQvBaseView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  // The base call comes first: it sets its own mapping mode and the scroll origin. The mode is
  // replaced below, the origin stays.
  CScrollView::OnPrepareDC(pDC, pInfo);
  // A logical unit is a hundredth of an inch on screen and printer alike.
  pDC->SetMapMode(MM_ANISOTROPIC);
  // Extents take effect only once the anisotropic mode is set, so the order matters. At 96 dpi,
  // 100 units cover 96 pixels.
  pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
  pDC->SetWindowExt(100, 100);
}

// A scroll view needs its sizes before it can prepare a context for painting. The client's own
// size leaves nothing to scroll.
void CQvBaseView::OnInitialUpdate() {
  CRect client;
  GetClientRect(&client);
  SetScrollSizes(MM_TEXT, client.Size());
}

void CQvBaseView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  if (!m_hWnd) return;
  CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
  // Mouse editing and the selection handles depend on this flag; an inactive view ignores presses.
  m_bActive = bActivate ? 1 : 0;
}

void CQvBaseView::GetClientArea(RECT* rect) { GetClientRect(rect); }

// Uses a context prepared as for painting, so the scroll position is included. The result is
// normalised here, while the DPtoLP versions leave the order of the edges to the caller.
void CQvBaseView::LPtoDP(RECT* rect) {
  CClientDC dc(this);
  OnPrepareDC(&dc);
  dc.LPtoDP(rect);
  CRect normal(*rect);
  normal.NormalizeRect();
  *rect = normal;
}

void CQvBaseView::DPtoLP(RECT* rect) {
  CClientDC dc(this);
  OnPrepareDC(&dc);
  dc.DPtoLP(rect);
}

void CQvBaseView::DPtoLP(POINT* point) {
  CClientDC dc(this);
  OnPrepareDC(&dc);
  dc.DPtoLP(point);
}

// Only measures; PlaceSplitDialog moves the windows, and both have to keep the same stacking. With
// a dialog 30 pixels high and a bar of 24 at the top, rect's top moves down by 54; a bar at the
// bottom raises the lower edge instead.
void CQvBaseView::AdjustForSplitDialog(RECT* rect) {
  if (m_pSplitDialog && m_bSplitDialogShown) {
    CRect dialog;
    m_pSplitDialog->GetClientRect(&dialog);
    rect->top += dialog.Height();
  }
  if (CWnd* bar = GetOwnedItem()) {
    CRect own;
    bar->GetWindowRect(&own);
    if (TestStyle(HOSTSTYLE_BAR_TOP))
      rect->top += own.Height();
    else
      rect->bottom -= own.Height();
  }
}

// An offset of -1 coming in means that nothing lies above yet. Going out it is the lower edge of
// the strips at the top, or the bar's upper edge when the bar lies at the bottom: a dialog of 30
// and a top bar of 24 give 54, a bottom bar of 24 in a client 500 high gives 476. With neither
// window it stays unchanged.
void CQvBaseView::PlaceSplitDialog(int* offset, const RECT& client) {
  if (m_pSplitDialog && m_bSplitDialogShown && ::IsWindow(m_pSplitDialog->m_hWnd)) {
    CRect dialog;
    m_pSplitDialog->GetClientRect(&dialog);
    m_pSplitDialog->MoveWindow(0, 0, client.right - client.left, dialog.Height());
    *offset = dialog.Height();
  }
  CWnd* bar = GetOwnedItem();
  if (!bar || !::IsWindow(bar->m_hWnd)) return;
  CRect own;
  bar->GetWindowRect(&own);
  const int width = client.right - client.left;
  if (TestStyle(HOSTSTYLE_BAR_TOP)) {
    const int top = *offset == -1 ? 0 : *offset;
    bar->MoveWindow(0, top, width, own.Height());
    *offset = top + own.Height();
  } else {
    bar->MoveWindow(0, client.bottom - own.Height(), width, own.Height());
    *offset = client.bottom - own.Height();
  }
}

// The client area in pixels less the dialog, the bar, the tab window and a top band of 20. Asking
// also has an effect: without a tab window the shown bit is cleared, so that no later test counts
// on one.
void CQvBaseView::GetPageRect(RECT* rect) {
  GetClientRect(rect);
  AdjustForSplitDialog(rect);
  if (!m_pTabWindow) {
    m_nStyle &= ~HOSTSTYLE_TAB_SHOWN;
  } else if (TestStyle(HOSTSTYLE_TAB_SHOWN)) {
    CRect tab;
    m_pTabWindow->GetWindowRect(&tab);
    if (TestStyle(HOSTSTYLE_TAB_TOP))
      rect->top += tab.Height();
    else
      rect->bottom -= tab.Height();
  }
  if (TestStyle(HOSTSTYLE_TOP_BAND)) rect->top += 20;
}

// The same area in logical units, but with the top band given back: a page that starts at pixel 50
// below its band starts here at 30 before the conversion.
void CQvBaseView::GetHostPageRect(RECT* rect) {
  GetPageRect(rect);
  if (TestStyle(HOSTSTYLE_TOP_BAND)) rect->top -= 20;
  DPtoLP(rect);
}

void CQvBaseView::PaintSteps(CDC* dc, const RECT& objectsArea, const RECT& pageRect) {
  dc->SetBkMode(TRANSPARENT);
  // The whole window in the page's logical units (a hundredth of an inch): its size in pixels
  // would clear only part of it, and a kept buffer would show the last paint in the rest.
  RECT client;
  GetClientRect(&client);
  DPtoLP(&client);
  ::InflateRect(&client, 1, 1);
  // The order of the steps decides what covers what: the clear comes first, the panes go over
  // DrawBefore, and DrawTop comes last.
  ClearAroundBands(dc, client);
  DrawBefore(dc);
  DrawObjects(dc, objectsArea);
  // The bands hold pane pointers that are meant for this paint only. ExportBitmap calls
  // DrawObjects without choosing bands and relies on the list being empty.
  m_bands.RemoveAll();
  DrawAfter(dc, pageRect);
  DrawTop(dc, pageRect);
}

// Decides which panes get their own part of the page cleared right before they draw. Such a band
// must not touch what an earlier pane reaches, because its late clear would wipe that pane out.
// When no band qualifies, the whole window is cleared at once.
void CQvBaseView::ClearAroundBands(CDC* dc, const RECT& client) {
  m_bands.RemoveAll();
  // Kept so that DrawObjects can fill a band with the very same rectangle.
  m_rcCleared = client;
  // What the panes drawn so far reach (a frame takes its area's last row and column).
  CArray<CRect, const CRect&> reached;
  for (POSITION pos = m_panes.GetHeadPosition(); pos && m_bBandsToPanes && !dc->IsPrinting();) {
    CQvBase* pane = static_cast<CQvBase*>(m_panes.GetNext(pos));
    CPaneDrawing* drawing = DrawingOf(pane);
    // Leaves out the panes that DrawObjects would not draw either, so no band stays uncleared for
    // a pane that never comes.
    if (!drawing || (!drawing->DrawsItself() && !pane->IsShown())) continue;
    CRect band;
    BOOL apart = drawing->GetOwnBand(&band) && !band.IsRectEmpty();
    // For an earlier pane from 0 to 100 on the same rows the recorded right edge is 101: a band
    // starting at 100 overlaps and is refused, one starting at 101 is accepted.
    for (INT_PTR i = 0; apart && i < reached.GetSize(); ++i) apart = !CRect().IntersectRect(&band, &reached[i]);
    if (apart) m_bands.Add(PaneBand{pane, band});
    CRect area;
    pane->GetAreaRect(&area);
    area.NormalizeRect();
    area.InflateRect(0, 0, 1, 1);
    // Recorded for panes without a band too, since later bands must keep clear of them just the
    // same.
    reached.Add(area);
  }
  if (m_bands.IsEmpty()) {
    FillBackground(dc, client);
    return;
  }
  // The bands are cut out of the clip for this fill only. Without the restore the panes could not
  // draw inside them.
  const int saved = dc->SaveDC();
  for (INT_PTR i = 0; i < m_bands.GetSize(); ++i) dc->ExcludeClipRect(&m_bands[i].band);
  FillBackground(dc, client);
  dc->RestoreDC(saved);
}

// The buffer of the last paint serves the next one while it is large enough: a paint covers its
// whole area, so what the buffer held before never shows. A new one is made only when the window
// grew, at the client's size, so smaller clip boxes of later paints fit it too.
BOOL CQvBaseView::KeepBufferFor(CDC* target, CBitmap* bitmap, CSize size) {
  BITMAP held = {};
  if (bitmap->GetSafeHandle() && bitmap->GetBitmap(&held) && held.bmWidth >= size.cx && held.bmHeight >= size.cy)
    return TRUE;
  CRect client;
  GetClientRect(&client);
  // The 10 makes room for the 5 units that OnDraw adds on each side, which are just under 10
  // pixels at 96 dpi.
  const int width = std::max<int>(size.cx, client.Width() + 10), height = std::max<int>(size.cy, client.Height() + 10);
  // The old bitmap has to go before the object can take a new one. If creation then fails the
  // object is left empty, and the next paint tries again.
  bitmap->DeleteObject();
  // Made from the target, not from the memory context, whose own initial bitmap is monochrome and
  // would give a monochrome buffer.
  return bitmap->CreateCompatibleBitmap(target, width, height);
}

namespace {

// What a paint leaves its target in: pixels, so what the page kind draws after it (the refused
// file's words) comes out the same whichever way the page was painted.
void ResetToPixels(CDC* dc) {
  dc->SetMapMode(MM_TEXT);
  dc->SetViewportOrg(0, 0);
  dc->SetWindowOrg(0, 0);
}

}  // namespace

// Area is in logical units. A FALSE comes before anything has reached the target, so the caller
// can still paint another way.
BOOL CQvBaseView::PaintBuffered(CDC* target, CBitmap* bitmap, const CRect& area, const CRect& objectsArea,
                                const CRect& page) {
  CRect device = area;
  LPtoDP(&device);
  CDC memory;
  if (!memory.CreateCompatibleDC(target)) return FALSE;
  if (!KeepBufferFor(target, bitmap, device.Size())) return FALSE;
  OnPrepareDC(&memory);
  // Shifts the drawing so that the area's corner falls on the buffer's first pixel: with an area
  // at device 200,100 what belongs there lands at 0,0. This replaces the scroll origin set by
  // OnPrepareDC.
  memory.SetViewportOrg(-device.left, -device.top);
  CBitmap* old = memory.SelectObject(bitmap);
  memory.SetBrushOrg(device.left % 8, device.top % 8);
  memory.IntersectClipRect(&area);
  {
    // The chart context lives in a block of its own, so it is gone before the memory context is
    // reset and copied.
    CChartDC memoryChart(&memory);
    PaintSteps(&memoryChart, objectsArea, page);
  }
  // Both contexts go back to pixels, since the copy is given in device coordinates and its size
  // would otherwise be scaled.
  ResetToPixels(target);
  memory.SetMapMode(MM_TEXT);
  memory.SetViewportOrg(0, 0);
  memory.SetWindowOrg(0, 0);
  memory.SelectClipRgn(nullptr);
  target->BitBlt(device.left, device.top, device.Width(), device.Height(), &memory, 0, 0, SRCCOPY);
  // The buffer has to leave the memory context, or it could be neither deleted nor selected for
  // the next paint.
  memory.SelectObject(old);
  return TRUE;
}

void CQvBaseView::OnDraw(CDC* pDC) {
  CRect page, clip;
  GetHostPageRect(&page);
  pDC->GetClipBox(&clip);
  CRect area;
  // Nothing to do when the part to repaint lies wholly outside the page, for example in a strip
  // taken by a bar.
  if (!area.IntersectRect(&page, &clip)) return;
  // The buffer covers just the clip box and a small margin, not the page, so a small repaint
  // copies few pixels.
  area = clip;
  area.InflateRect(5, 5);
  // A window's pixels are kept by the layer and shown only once the paint returns: painting onto
  // them is already double-buffered, and a buffer of our own would cost a second clear and a copy.
  if (m_bPaintInPlace && !pDC->IsPrinting()) {
    PaintInPlace(pDC, page);
    return;
  }
  if (!m_pPageBitmap) m_pPageBitmap = new CBitmap;
  if (!PaintBuffered(pDC, m_pPageBitmap, area, page, page)) {
    // No memory for the buffer: straight onto the target, nothing cached.
    m_pPageBitmap->DeleteObject();
    PaintInPlace(pDC, page);
  }
}

void CQvBaseView::PaintInPlace(CDC* target, const CRect& page) {
  const int saved = target->SaveDC();
  // The page at the client's corner whatever the scroll position, as the buffer drew it.
  target->SetViewportOrg(0, 0);
  {
    CChartDC chart(target);
    PaintSteps(&chart, page, page);
  }
  target->RestoreDC(saved);
  // Needed after the restore, which brings the logical mapping back.
  ResetToPixels(target);
}

// Paints the whole page through the caller's bitmap and onto the window at once, outside the
// normal paint cycle. The bitmap may be replaced by a larger one; 0 means that nothing was drawn.
int CQvBaseView::DrawTracking(CBitmap* bitmap) {
  CClientDC dc(this);
  CRect page;
  GetHostPageRect(&page);
  CRect area = page;
  area.InflateRect(5, 5);
  return PaintBuffered(&dc, bitmap, area, area, page) ? 1 : 0;
}

// Panes are drawn in list order, so a later pane covers an earlier one.
void CQvBaseView::DrawObjects(CDC* dc, const RECT& area) {
  const BOOL printing = dc->IsPrinting();
  for (POSITION pos = m_panes.GetHeadPosition(); pos;) {
    CQvBase* pane = static_cast<CQvBase*>(m_panes.GetNext(pos));
    CPaneDrawing* drawing = DrawingOf(pane);
    if (!drawing) continue;
    for (INT_PTR i = 0; i < m_bands.GetSize(); ++i)
      if (m_bands[i].pane == pane) {
        // The window's clear, limited to the band: a gradient comes out as one over the window.
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&m_bands[i].band);
        FillBackground(dc, m_rcCleared);
        dc->RestoreDC(saved);
      }
    // Such a pane is drawn even when it is not marked as shown, and it gets no handles from the
    // view.
    if (drawing->DrawsItself()) {
      drawing->DrawPane(dc, area);
      continue;
    }
    if (!pane->IsShown()) continue;
    drawing->DrawPane(dc, area);
    // Handles are an editing aid: they appear on the active view's selected panes and not on
    // paper.
    if (m_bActive && !printing && IsSelected(pane)) drawing->DrawHandles(dc);
  }
}

// Takes the pane's logical area to pixels and invalidates it without an erase, as the paint clears
// for itself.
void CQvBaseView::InvalidateObject(CQvBase* object) {
  if (!object || !m_hWnd || !IsWindowVisible() || !object->IsShown()) return;
  CRect rect;
  object->GetAreaRect(&rect);
  rect.NormalizeRect();
  if (rect.IsRectEmpty()) return;
  CRect invalid;
  // The last rectangle is kept with its result, so a pane that is redrawn again and again at one
  // place skips the conversion.
  if (rect == m_rcLastObject) {
    invalid = m_rcLastInvalid;
  } else {
    m_rcLastObject = rect;
    invalid = rect;
    LPtoDP(&invalid);
    if (m_bActive && IsSelected(object)) {
      // Room for the handles, which stick out of the pane. With the margin of 4 below, a selected
      // pane from 100 to 200 across is invalidated from 92 to 209.
      invalid.left -= 4;
      invalid.top -= 5;
      invalid.right += 5;
      invalid.bottom += 4;
    }
    invalid.InflateRect(4, 4);
  }
  CRect page;
  GetPageRect(&page);
  invalid.IntersectRect(&invalid, &page);
  m_rcLastInvalid = invalid;
  InvalidateRect(&invalid, FALSE);
}

void CQvBaseView::RedrawObject(CQvBase* object) { InvalidateObject(object ? object : GetCurrentPane()); }

// ---- selection

void CQvBaseView::SelectObject(CQvBase* object, BOOL add) {
  // A null object without add just empties the selection, as OnLButtonDown and SelectInRect use
  // it.
  if (!add) {
    while (!m_selection.IsEmpty()) InvalidateObject(static_cast<CQvBase*>(m_selection.RemoveHead()));
  }
  if (object && !IsSelected(object)) {
    m_selection.AddTail(object);
    InvalidateObject(object);
  }
}

void CQvBaseView::DeselectObject(CQvBase* object) {
  if (POSITION pos = m_selection.Find(object)) {
    // Invalidated while still selected, because only then does InvalidateObject allow for the
    // handles that have to disappear.
    InvalidateObject(object);
    m_selection.RemoveAt(pos);
  }
}

// Touching is enough; a pane need not lie wholly inside the rectangle.
void CQvBaseView::SelectInRect(const RECT& logical, BOOL add) {
  if (!add) SelectObject(nullptr, FALSE);
  for (POSITION pos = m_panes.GetHeadPosition(); pos;) {
    CQvBase* pane = static_cast<CQvBase*>(m_panes.GetNext(pos));
    CRect area, meet;
    pane->GetAreaRect(&area);
    area.NormalizeRect();
    if (meet.IntersectRect(&area, &logical) && !IsSelected(pane)) {
      m_selection.AddTail(pane);
      InvalidateObject(pane);
    }
  }
}

// The first pane in list order wins, which is the one drawn earliest. The point is widened to one
// unit, so the right and lower edges do not belong to a pane: an area from 0 to 100 is hit at 99
// but not at 100.
CQvBase* CQvBaseView::FindObjectAt(POINT logical) {
  const CRect spot(logical.x, logical.y, logical.x + 1, logical.y + 1);
  for (POSITION pos = m_panes.GetHeadPosition(); pos;) {
    CQvBase* pane = static_cast<CQvBase*>(m_panes.GetNext(pos));
    CRect area, meet;
    pane->GetAreaRect(&area);
    area.NormalizeRect();
    if (pane->IsShown() && meet.IntersectRect(&area, &spot)) return pane;
  }
  return nullptr;
}

// ---- mouse editing

void CQvBaseView::DrawRubberBand(const CRect& band) {
  CClientDC dc(this);
  dc.DrawFocusRect(&band);
}

void CQvBaseView::OnLButtonDown(UINT flags, CPoint point) {
  m_nLastMouseMessage = WM_LBUTTONDOWN;
  if (!m_bActive) return;
  CPoint logical = point;
  DPtoLP(&logical);
  // In the hand state nothing is captured, and OnMouseMove does nothing without the capture.
  if (!TestStyle(HOSTSTYLE_HAND)) SetCapture();
  m_nPressFlags = flags;
  m_ptPress = m_ptCurrent = point;
  m_ptLastLogical = logical;
  m_nDragMode = DRAG_NONE;
  CQvBase* object = FindObjectAt(logical);
  // With a single selected pane its handles come before a move, so a press on a handle drags that
  // handle. The answer -32000 switches the cursor-owner bit instead and lets the press go on as a
  // move.
  if (m_selection.GetCount() == 1 && m_selection.GetHead() == object && object) {
    CPaneDrawing* drawing = DrawingOf(object);
    m_nHandle = drawing ? drawing->HitHandle(logical) : 0;
    if (m_nHandle == -32000)
      m_nStyle ^= HOSTSTYLE_CURSOR_OWNER;
    else if (m_nHandle != 0)
      m_nDragMode = DRAG_HANDLE;
  }
  if (m_nDragMode == DRAG_NONE && object) {
    m_nDragMode = DRAG_MOVE;
    // Shift adds the pane to the selection, otherwise it replaces it. The handle test is made
    // again below, now that the pane is selected.
    if (!IsSelected(object)) SelectObject(object, (flags & MK_SHIFT) != 0);
    CPaneDrawing* drawing = DrawingOf(object);
    m_nHandle = drawing ? drawing->HitHandle(logical) : 0;
    if (m_nHandle != 0 && m_nHandle != -32000) m_nDragMode = DRAG_HANDLE;
  }
  // An empty spot starts a rubber band, unless a drawing tool is armed: the press then belongs to
  // the tool.
  if (m_nDragMode == DRAG_NONE && m_nCurrentTool == 0) {
    if (!(flags & MK_SHIFT)) SelectObject(nullptr, FALSE);
    m_nDragMode = DRAG_RUBBER;
    DrawRubberBand(CRect(point, point));
  }
}

void CQvBaseView::OnMouseMove(UINT flags, CPoint point) {
  // Windows also sends moves when the mouse has not moved; those are dropped here.
  if (point == m_ptLastMouse) return;
  m_ptLastMouse = point;
  m_nLastMouseMessage = WM_MOUSEMOVE;
  if (!m_bActive) {
    Default();
    return;
  }
  if (GetCapture() != this) return;
  CPoint logical = point;
  DPtoLP(&logical);
  if (m_nDragMode == DRAG_RUBBER) {
    // The first call removes the old band, the second draws the new one, so m_ptCurrent must hold
    // exactly the corner drawn last.
    DrawRubberBand(Normalised(m_ptPress, m_ptCurrent));
    DrawRubberBand(Normalised(m_ptPress, point));
    m_ptCurrent = point;
    return;
  }
  // The step since the last move, not since the press, because MoveTo gets an area that already
  // includes the earlier steps. At 96 dpi a move from pixel 96 to 192 is a step of 100 units.
  const CSize offset = logical - m_ptLastLogical;
  for (POSITION pos = m_selection.GetHeadPosition(); pos;) {
    CQvBase* object = static_cast<CQvBase*>(m_selection.GetNext(pos));
    CPaneDrawing* drawing = DrawingOf(object);
    if (!drawing) continue;
    if (m_nDragMode == DRAG_MOVE && drawing->CanMove()) {
      CRect area;
      object->GetAreaRect(&area);
      area.OffsetRect(offset);
      object->MoveTo(&area, this);
    } else if (m_nDragMode == DRAG_HANDLE && m_nHandle) {
      drawing->MoveHandleTo(m_nHandle, logical);
    }
  }
  // Updated after the loop, so that the selected panes all move by the same step.
  m_ptLastLogical = logical;
  m_ptCurrent = point;
}

void CQvBaseView::OnLButtonUp(UINT flags, CPoint point) { EndTrackRect(flags, point); }

void CQvBaseView::EndTrackRect(UINT, CPoint) {
  m_nLastMouseMessage = WM_LBUTTONUP;
  if (!m_bActive || TestStyle(HOSTSTYLE_HAND)) return;
  if (GetCapture() == this && m_nCurrentTool == 0 && m_nDragMode == DRAG_RUBBER) {
    // Uses the corner of the last move rather than the release point, since only that band is on
    // the screen and can be removed.
    CRect band = Normalised(m_ptPress, m_ptCurrent);
    DrawRubberBand(band);
    DPtoLP(&band);
    band.NormalizeRect();
    // Adds to the selection, because the press has already emptied it unless Shift was held.
    SelectInRect(band, TRUE);
  }
  // A tool serves one press and is then put away. This comes after the rubber-band test, which
  // needs to know whether a tool was armed.
  m_nCurrentTool = 0;
  if (GetCapture() == this) ReleaseCapture();
  if (m_nHandle == -32000) {
    ::ClipCursor(nullptr);
    m_nStyle &= ~HOSTSTYLE_CURSOR_CLIP;
    if (!m_selection.IsEmpty()) InvalidateObject(static_cast<CQvBase*>(m_selection.GetHead()));
  }
  m_nDragMode = DRAG_NONE;
}

int CQvBaseView::OnLButtonDblClk(UINT flags, CPoint point) {
  // An impossible position, so that the next mouse move is handled even if it comes at the same
  // point.
  m_ptLastMouse = CPoint(-1, -1);
  if (!m_bActive) return 0;
  if (m_selection.GetCount() != 1) {
    Default();
    return 0;
  }
  CQvBase* object = static_cast<CQvBase*>(m_selection.GetHead());
  CPoint logical = point;
  DPtoLP(&logical);
  CPaneDrawing* drawing = DrawingOf(object);
  m_nHandle = drawing ? drawing->HitHandle(logical) : 0;
  // The pane gets the point in logical units, unlike the view itself.
  return object->OnLButtonDblClk(flags, logical.x, logical.y, this);
}

int CQvBaseView::SetToolCursor(UINT, int, int) {
  switch (m_nCurrentTool) {
    case 1:
    case 2:
    case 4:
      return 1;
    case 3:
      m_bFirstPan = 0;
      return 0;
    default:
      return 0;
  }
}

void CQvBaseView::OnDrawingTool(UINT id) {
  // Higher ids are commands for lines already drawn, not tools. They are sorted out before the
  // hand test and so work in the hand state too.
  if (id > 30100) {
    RunDrawnLineCommand(id);
    return;
  }
  if (TestStyle(HOSTSTYLE_HAND)) {
    AfxMessageBox("在平移状态下不能画线!", MB_OK);
    return;
  }
  // Stays armed until EndTrackRect sets it back to 0 and keeps OnLButtonDown from starting a
  // rubber band meanwhile.
  m_nCurrentTool = (int)id;
  // The figures read the armed tool from the host's drawing-tool word.
  SetDrawTool((int)id);
}

int CQvBaseView::RunDrawnLineCommand(UINT id) {
  // The lines of the page's main figure (the one that stores them), else of the current figure.
  CCutBase* page = GetCurrentPane();
  if (!page) return 0;
  CQvMinuteFigure* figure = nullptr;
  for (int i = 0; i < page->GetFigureCount() && !figure; ++i) {
    auto* f = dynamic_cast<CQvMinuteFigure*>(page->GetFigure(i));
    if (f && f->GetId() == DRAWN_LINE_FIGURE_ID) figure = f;
  }
  if (!figure) figure = page->GetCurrentFigure();
  if (!figure) return 0;
  return figure->GetDrawnLines().RunViewCommand((int)id, page->GetStock());
}

// Doing nothing keeps the message from the default handling, which would turn it into a
// context-menu message.
void CQvBaseView::OnRButtonUp(UINT, CPoint) {}

// ---- keys

CFrameWnd* CQvBaseView::GetActivePageFrameWnd() { return ::GetActivePageFrameWnd(); }

// Selected panes are asked before the rest, and the first non-zero answer ends the search. A
// selected pane that declined is asked once more in the second round.
int CQvBaseView::KeyToObjects(UINT key, UINT repeat, UINT flags) {
  // Each object gets its key operation with the key data and this host: a figure answers only
  // for the keys it uses (its drawn lines), so the page behind it still gets the arrows, Esc and
  // the zoom keys. (The plain key input of a chart object answers 1 for every key.)
  CQvViewObj* host = this;
  auto offer = [&](CQvBase* object) {
    auto* drawn = dynamic_cast<CQvDrawObj*>(object);
    return drawn && drawn->IsShown() ? drawn->OnKeyDown(key, repeat, flags, host) : 0;
  };
  for (POSITION pos = m_selection.GetHeadPosition(); pos;)
    if (int answer = offer(static_cast<CQvBase*>(m_selection.GetNext(pos)))) return answer;
  for (POSITION pos = m_panes.GetHeadPosition(); pos;)
    if (int answer = offer(static_cast<CQvBase*>(m_panes.GetNext(pos)))) return answer;
  return 0;
}

void CQvBaseView::OnChar(UINT key, UINT repeat, UINT flags) {
  CFrameWnd* frame = GetActivePageFrameWnd();
  // These codes, which include the lower-case letters (97 to 122), go straight to the frame; the
  // panes are not asked.
  if (key >= 96 && key <= 135) {
    if (frame) frame->SendMessage(WM_CHAR, key, (LPARAM)0xFFFF0000);
    return;
  }
  if (key == '+') return;
  // Enter, Escape and Tab reached the objects with their key-downs already: offered again as
  // characters they would act twice (a day chart's Enter opened its day a second time, Tab left
  // the intraday ticks as soon as it showed them).
  const BOOL keyDownAlone = key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB;
  // The base view's own offer: a page view's override is not asked for characters.
  if (!keyDownAlone && CQvBaseView::KeyToObjects(key, repeat, flags)) return;
  if (frame) frame->SendMessage(WM_CHAR, key, (LPARAM)0xFFFF0000);
}

void CQvBaseView::OnKeyDownView(UINT key, UINT repeat, UINT flags) {
  if (OnKeyToFrame(key, repeat, flags)) return;
  if (::GetFocus() != m_hWnd)
    if (CFrameWnd* frame = GetActivePageFrameWnd()) frame->SendMessage(WM_CHAR, key, 0);
}

// Answers 0 when a pane used the key or no frame is there, and 1 when the key was left over. In
// that case the frame's cut page view, if it has one, becomes active and gets the focus; the
// answer is 1 either way.
int CQvBaseView::OnKeyToFrame(UINT key, UINT repeat, UINT flags) {
  if (KeyToObjects(key, repeat, flags)) return 0;
  CFrameWnd* frame = GetActivePageFrameWnd();
  if (!frame || !::IsWindow(frame->m_hWnd)) return 0;
  CPageFrameLink* link = GetPageFrameLink(frame);
  CQvBaseView* pageView = link ? DYNAMIC_DOWNCAST(CQvBaseView, link->GetCutPageView()) : nullptr;
  if (pageView && ::IsWindow(pageView->m_hWnd)) {
    frame->SetActiveView(pageView, TRUE);
    pageView->SetFocus();
  }
  return 1;
}

void CQvBaseView::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
  // Windows reports F10 as a system key, and its default handling would activate the menu. It is
  // kept from there and sent to the frame as an ordinary key-down.
  if (key != VK_F10) {
    Default();
    return;
  }
  if (KeyToObjects(key, repeat, flags)) return;
  if (CFrameWnd* frame = GetActivePageFrameWnd()) frame->SendMessage(WM_KEYDOWN, VK_F10, (LPARAM)0xFFFF0000);
}

// ---- answers and sizing

LRESULT CQvBaseView::OnCommData(WPARAM, LPARAM lParam) {
  // Each pane gets the notice, hidden ones included, and has to tell for itself whether it is
  // concerned.
  CommNotice* notice = reinterpret_cast<CommNotice*>(lParam);
  for (POSITION pos = m_panes.GetHeadPosition(); pos;) {
    CQvBase* pane = static_cast<CQvBase*>(m_panes.GetNext(pos));
    pane->OnCommData(notice, this);
  }
  return 0;
}

void CQvBaseView::OnSize(UINT type, int cx, int cy) {
  CScrollView::OnSize(type, cx, cy);
  // A minimised window reports no size, and laying the panes out for that would squash them.
  if (type == SIZE_MINIMIZED || m_totalLog.cx < 0) return;
  RECT client{0, 0, cx, cy};
  SetArea(client);
}

// Finds the nearest ancestor that implements the split link; the view itself is not considered.
CWnd* CQvBaseView::GetParentSplitView() {
  for (CWnd* window = GetParent(); window; window = window->GetParent())
    if (dynamic_cast<CSplitViewLink*>(window)) return window;
  return nullptr;
}

int CQvBaseView::ExportBitmap(LPCSTR path, CWnd* window, INT_PTR) {
  if (!path || !window || !::IsWindow(window->m_hWnd)) return 0;
  CRect page;
  GetHostPageRect(&page);
  // As many pixels as the page measures in logical units.
  const int width = std::abs(page.Width()), height = std::abs(page.Height());
  // Refuses an empty page and keeps the bitmap within 20000 pixels a side.
  if (width <= 0 || height <= 0 || width > 20000 || height > 20000) return 0;
  CClientDC screen(window);
  CDC memory;
  CBitmap bitmap;
  if (!memory.CreateCompatibleDC(&screen) || !bitmap.CreateCompatibleBitmap(&screen, width, height)) return 0;
  OnPrepareDC(&memory);
  CBitmap* old = memory.SelectObject(&bitmap);
  {
    CChartDC chart(&memory);
    chart.SetBkMode(TRANSPARENT);
    CRect clip;
    chart.GetClipBox(&clip);
    // A new bitmap has no defined contents, so the whole of it is filled before the panes are
    // drawn.
    FillBackground(&chart, clip);
    DrawBefore(&chart);
    DrawObjects(&chart, page);
  }
  // Windows can read a bitmap's bits reliably only while it is not selected into a context.
  memory.SelectObject(old);
  // The result is a global memory block that belongs to this method and is freed whether or not
  // the file could be written.
  HGLOBAL dib = DDBToDIB((HBITMAP)bitmap.GetSafeHandle(), BI_RGB, nullptr);
  if (!dib) return 0;
  const BOOL written = WriteDIBFile(path, dib);
  ::GlobalFree(dib);
  return written ? 1 : 0;
}
