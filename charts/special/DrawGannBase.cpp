/*
 * Holds what the Gann figures share: the parameters, zoom, pan, title strip and the frame of the
 * drawing routine. Derived classes fill in the virtual hooks: EnsureLayout computes positions,
 * DrawFigure paints them, and ClickAt and EditParameters answer double clicks. Changes of size,
 * zoom, price or step clear m_bLayoutValid, and the next EnsureLayout is expected to rebuild.
 * Panning leaves the layout valid and only asks for a repaint, so the pan has to be applied while
 * drawing.
 */
#include "charts/special/DrawGannBase.h"

#include <algorithm>

#include "chartbase/ChartPainter.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "formula/ColorSetting.h"
#include "formula/FontItem.h"
#include "foundation/PackedDate.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"

namespace {

constexpr int kTextColour = 5, kBackColour = 4, kFrameColour = 21;
constexpr int kCellFont = 2014;
constexpr int kTitleHeight = 20;

}  // namespace

CDrawGannBase::CDrawGannBase(const RECT* area) : CQvDrawObj(area) {
  m_nStartDate = GetTodayPackedDate();
  m_nTime = GetTimeHHMMSS();
  m_textColour = PainterColorOr(kTextColour, RGB(229, 229, 229));
  m_backColour = PainterColorOr(kBackColour, RGB(0, 0, 0));
  m_frameColour = PainterColorOr(kFrameColour, RGB(128, 0, 0));
  // The title strip is set in MoveTo. Called from a constructor, it runs this class's version even
  // if a derived class overrides it.
  if (area) MoveTo(area, nullptr);
}

// The cell font belongs to this object; TakeCellFont replaces it and may leave it null.
CDrawGannBase::~CDrawGannBase() { delete m_pCellFont; }

int CDrawGannBase::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  if (!rect) return 0;
  const RECT old = m_rcArea;
  CQvDrawObj::MoveTo(rect, notify);
  // The strip is 20 high but never reaches below the area: with top 100 and bottom 110 it ends at
  // 110.
  m_rcTitle = RECT{m_rcArea.left, m_rcArea.top, m_rcArea.right, std::min(m_rcArea.bottom, m_rcArea.top + kTitleHeight)};
  // A move to the same rectangle keeps the layout; a shift without a change of size still drops
  // it.
  if (!::EqualRect(&old, &m_rcArea)) m_bLayoutValid = 0;
  return 1;
}

// Scaling is anchored at the left edge and the bottom of the title strip. At 15 steps the scale is
// 1.5, so an area 600 wide with 400 below the strip gives 900 by 600. The result may reach past
// the area; Draw clips the excess.
RECT CDrawGannBase::GetZoomedRect() const {
  const RECT& a = m_rcArea;
  const int top = m_rcTitle.bottom;
  const double scale = m_nZoomSteps * 0.1;
  return RECT{a.left, top, a.left + (int)((a.right - a.left) * scale), top + (int)((a.bottom - top) * scale)};
}

void CDrawGannBase::Redraw() {
  m_rcPrev = m_rcArea;
  if (m_pHost) m_pHost->OnChildMoved(this);
}

// One step is a tenth of the scale, and at either limit the step count stays put. The layout is
// rebuilt before the repaint is requested.
void CDrawGannBase::Zoom(BOOL in) {
  m_nZoomSteps = in ? std::min(m_nZoomSteps + 1, GANN_MAX_ZOOM) : std::max(m_nZoomSteps - 1, GANN_MIN_ZOOM);
  m_bLayoutValid = 0;
  EnsureLayout();
  Redraw();
}

// With resetPan the delta is ignored. The layout is rebuilt only if the zoom really changes,
// because the pan is not part of it.
void CDrawGannBase::MoveView(POINT delta, BOOL resetPan, BOOL resetZoom) {
  if (resetPan)
    m_ptPan = POINT{0, 0};
  else
    m_ptPan.x += delta.x, m_ptPan.y += delta.y;
  if (resetZoom && m_nZoomSteps != GANN_DEFAULT_ZOOM) {
    m_nZoomSteps = GANN_DEFAULT_ZOOM;
    m_bLayoutValid = 0;
    EnsureLayout();
  }
  Redraw();
}

void CDrawGannBase::SetColors(COLORREF cross, COLORREF diagonal, COLORREF centre, COLORREF selected) {
  m_crossColour = cross, m_diagonalColour = diagonal, m_centreColour = centre, m_selectedColour = selected;
}

void CDrawGannBase::TakeCellFont(BOOL narrow) {
  delete m_pCellFont;
  m_pCellFont = new CFont;
  LOGFONT lf{};
  if (narrow) {
    lf.lfHeight = 12;
    lf.lfWidth = 4;
    lf.lfWeight = FW_NORMAL;
  } else {
    CPublicData* settings = GetPublicData();
    CFontItem* item = settings ? settings->GetFontItem(kCellFont) : nullptr;
    // GetLogFont copies the description, so the settings keep their own font and this object owns
    // a separate one.
    if (item && item->font) item->font->GetLogFont(&lf);
    else lf.lfHeight = 12;
  }
  // On failure the pointer becomes null, so code that selects the font must test it first.
  if (!m_pCellFont->CreateFontIndirect(&lf)) {
    delete m_pCellFont;
    m_pCellFont = nullptr;
  }
}

// ---- mouse

int CDrawGannBase::OnLButtonDown(UINT, int x, int y, CWnd*) {
  if (!::PtInRect(&m_rcArea, POINT{x, y}) && !m_pHost) return 0;
  m_bDragging = 1;
  m_ptDrag = POINT{x, y};
  return 1;
}

int CDrawGannBase::OnLButtonUp(UINT, int, int, CWnd*) {
  m_bDragging = 0;
  return 1;
}

int CDrawGannBase::OnMouseMove(UINT flags, int x, int y, CWnd*) {
  if (!m_bDragging) return 0;
  // The button may have been released where no button-up message reached the figure, so a move
  // without the button ends the drag.
  if (!(flags & MK_LBUTTON)) {
    m_bDragging = 0;
    return 0;
  }
  m_ptPan.x += x - m_ptDrag.x;
  m_ptPan.y += y - m_ptDrag.y;
  // The reference point follows the mouse, so each move adds only its own distance: going from x
  // 100 to 110 and then 115 adds 10 and then 5.
  m_ptDrag = POINT{x, y};
  Redraw();
  return 1;
}

int CDrawGannBase::OnLButtonDblClk(UINT, int x, int y, CWnd*) {
  m_bDragging = 0;
  if (::PtInRect(&m_rcTitle, POINT{x, y})) return EditParameters();
  return ClickAt(POINT{x, y});
}

BOOL CDrawGannBase::GetPointInfo(CString& title, CString& text, POINT) {
  title.Empty();
  text = "江恩分析公具";
  return FALSE;
}

CString CDrawGannBase::GetTitleText() { return "江恩分析工具"; }

// ---- drawing

void CDrawGannBase::DrawTitleBar(CDC* dc) {
  dc->FillSolidRect(&m_rcTitle, m_backColour);
  CFont* old = SharedTitleFont ? dc->SelectObject(SharedTitleFont) : nullptr;
  const COLORREF oldColour = dc->SetTextColor(m_textColour);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  RECT text = m_rcTitle;
  text.left += 1;
  dc->DrawText(GetTitleText(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
  if (old) dc->SelectObject(old);
  CPen pen(PS_DOT, 1, m_frameColour);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->MoveTo(m_rcTitle.left, m_rcTitle.bottom - 1);
  dc->LineTo(m_rcTitle.right, m_rcTitle.bottom - 1);
  // The old pen goes back before the local one is destroyed, since a GDI pen must not be deleted
  // while it is selected.
  dc->SelectObject(oldPen);
}

void CDrawGannBase::Draw(CDC* dc, const RECT*) {
  if (!dc || ::IsRectEmpty(&m_rcArea)) return;
  // The layout comes first because it may replace the cell font and the positions that DrawFigure
  // uses.
  EnsureLayout();
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->FillSolidRect(&m_rcArea, m_backColour);
  // Cells panned off the figure are clipped to it, so the title strip stays clear.
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(m_rcArea.left, m_rcTitle.bottom, m_rcArea.right, m_rcArea.bottom);
  DrawFigure(dc);
  // This lifts the clip, without which the title strip drawn below would be cut away.
  dc->RestoreDC(saved);
  dc->SetBkMode(oldMode);
  DrawTitleBar(dc);
}
