// The colour control: the window, its sixteen modes and the cell-based pictures.
#include "docking/UiColorCtrl.h"

#include <algorithm>
#include <cmath>

#include "docking/PaintManager.h"
#include "docking/UiBufferedDC.h"

// The control hands layout, painting and mouse input to one of sixteen mode objects it owns, and
// only the current one is laid out. A press or a captured move goes from WindowProc to the mode,
// which changes its own colour; TakeModeColor then compares that with the control's current
// colour, shifts current to previous, notifies the parent and repaints. Colours set from outside
// travel the other way, from the control into the mode. The cell modes share one scheme: Layout
// fills a vector of cells, painting walks it, and picking searches it for the cell under the
// mouse.
IMPLEMENT_DYNAMIC(CUiColorCtrl, CWnd)

const UINT CUiColorCtrl::g_nMsgColorChanged = ::RegisterWindowMessage("CUiColorCtrl::g_nMsgColorChanged");

namespace {

using PM = CUiPaintManager;

// Nearest integer, halves away from zero, of a single-precision value.
int Round(float v) { return (int)std::lround(v); }

}  // namespace

// ---- mode base

ColorModeBase::ColorModeBase() { PM::RgbToHls(m_clr, m_h, m_s, m_l); }

// Sizes never drop below 1, even when the window's client area is empty.
void ColorModeBase::Layout(CDC*, CPalette*, int cx, int cy, bool) {
  m_cx = std::max(cx, 1);
  m_cy = std::max(cy, 1);
}

void ColorModeBase::SetColor(COLORREF clr) {
  m_clr = clr;
  PM::RgbToHls(clr, m_h, m_s, m_l);
}

// Hue, luminance and saturation are stored as given and only the colour is derived from them.
// Going back through the 8-bit colour would lose precision, and a grey would lose its hue.
void ColorModeBase::SetHLS(double h, double l, double s) {
  m_h = h;
  m_l = l;
  m_s = s;
  m_clr = PM::HlsToRgb(h, l, s);
}

// ---- cells

bool ColorCell::Contains(int x, int y) const {
  // Each test builds a temporary GDI region, which the CRgn destructor frees. The hexagon uses the
  // same six points as Paint.
  CRgn rgn;
  if (m_bHexagon)
    rgn.CreatePolygonRgn(const_cast<POINT*>(m_pts), 6, ALTERNATE);
  else
    rgn.CreateRectRgnIndirect(&m_rc);
  return rgn.PtInRegion(x, y) != FALSE;
}

void ColorCell::Paint(CDC& dc, CPalette*, bool bSelected) const {
  // Brushes and pens below are locals, so RestoreDC must take them out of the DC before they are
  // destroyed on return.
  const int saved = dc.SaveDC();
  dc.SetBkMode(TRANSPARENT);
  CBrush brush(m_clr);
  CPen pen(PS_SOLID, 1, m_clr);
  dc.SelectObject(&brush);
  dc.SelectObject(&pen);
  if (m_bHexagon) {
    if (bSelected) {
      // Pushes each corner outwards by up to two pixels. The order must match the points of
      // MakeHexagon: upper left, top, upper right, lower right, bottom, lower left.
      static const POINT shift[6] = {{-2, -1}, {0, -2}, {2, -1}, {2, 1}, {0, 2}, {-2, 1}};
      POINT outer[6];
      for (int i = 0; i < 6; ++i) outer[i] = POINT{m_pts[i].x + shift[i].x, m_pts[i].y + shift[i].y};
      CBrush white(RGB(255, 255, 255)), black(RGB(0, 0, 0));
      CPen whitePen(PS_SOLID, 1, RGB(255, 255, 255));
      dc.SelectObject(&white);
      dc.SelectObject(&whitePen);
      dc.Polygon(outer, 6);
      // Draws the cell over the white hexagon, and also frees the white brush and pen from the DC
      // before this block destroys them.
      dc.SelectObject(&brush);
      dc.SelectObject(&pen);
      dc.Polygon(const_cast<POINT*>(m_pts), 6);
      CRgn outerRgn, innerRgn;
      outerRgn.CreatePolygonRgn(outer, 6, ALTERNATE);
      innerRgn.CreatePolygonRgn(const_cast<POINT*>(m_pts), 6, ALTERNATE);
      // The order matters: a white band three pixels wide, then one black pixel over its outer
      // edge, then a black line around the cell itself.
      dc.FrameRgn(&outerRgn, &white, 3, 3);
      dc.FrameRgn(&outerRgn, &black, 1, 1);
      dc.FrameRgn(&innerRgn, &black, 1, 1);
    } else {
      dc.Polygon(const_cast<POINT*>(m_pts), 6);
    }
  } else {
    CRect rc(m_rc);
    if (bSelected) {
      // Three nested fills leave one-pixel rings around the cell, black, white and black from the
      // outside in, before the cell colour covers the middle.
      CRect g = rc;
      g.InflateRect(3, 3);
      dc.FillSolidRect(&g, RGB(0, 0, 0));
      g.DeflateRect(1, 1);
      dc.FillSolidRect(&g, RGB(255, 255, 255));
      g.DeflateRect(1, 1);
      dc.FillSolidRect(&g, RGB(0, 0, 0));
    }
    dc.FillRect(&rc, &brush);
  }
  dc.RestoreDC(saved);
}

int CellColorMode::CellAt(int x, int y) const {
  // Where cells overlap, the one with the lowest index wins.
  for (size_t i = 0; i < m_cells.size(); ++i)
    if (m_cells[i].Contains(x, y)) return (int)i;
  return -1;
}

void CellColorMode::OnButtonDown(UINT nFlags, int x, int y) {
  m_nState = PickCells;
  // Treats the press as a first move, so a click without dragging already picks a cell.
  OnMouseMove(nFlags | MK_LBUTTON, x, y);
}

void CellColorMode::OnMouseMove(UINT, int x, int y) {
  if (m_nState != PickCells) return;
  const int cell = CellAt(x, y);
  // Between or outside the cells nothing changes, so a drag keeps the last colour it touched.
  if (cell >= 0) PickCell(cell);
}

void CellColorMode::PaintCells(CDC& dc, CPalette* pPalette) const {
  for (const ColorCell& c : m_cells) c.Paint(dc, pPalette, false);
}

// ---- hexagon

void HexagonColorMode::MakeHexagon(ColorCell& cell, int x, int y, int size) {
  // In a regular hexagon of width size, v is half the length of a side, size / √3 / 2. For size 20
  // half is 10 and v about 5.77, so around (0, 0) the upper left point is (-10, -6) and the lower
  // right one (10, 7).
  const float half = (float)(size / 2), v = size * 0.57735026f * 0.5f;
  const float fx = (float)x, fy = (float)y;
  cell.m_pts[0] = POINT{Round(fx - half), Round(fy - v)};
  cell.m_pts[1] = POINT{Round(fx), Round(fy - half)};
  cell.m_pts[2] = POINT{Round(fx + half), Round(fy - v)};
  cell.m_pts[3] = POINT{Round(fx + half), Round(fy + v) + 1};
  cell.m_pts[4] = POINT{Round(fx), Round(fy + half) + 1};
  cell.m_pts[5] = POINT{Round(fx - half), Round(fy + v) + 1};
  cell.m_bHexagon = true;
  cell.m_nFlag = 1;
  cell.m_rc = RECT{x - size / 2, y - size / 2, x + size / 2, y + size / 2};
}

void HexagonColorMode::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeep) {
  ColorModeBase::Layout(pDC, pPalette, cx, cy, bKeep);
  const int W = m_cx, H = m_cy;
  // The cell size follows the tighter direction: a window of 200 by 200 gives min(14, 13) = 13.
  const int g = std::max(1, std::min(W / 16 + 2, (H - 10) / 16 + 2));
  // One centre cell, six rings of 6 * j cells (126 in all) and 17 cells in the grey row make 144.
  // The running index n relies on this count.
  m_cells.assign(144, ColorCell());
  const int x0 = W / 2, y0 = (H - 2 * g - 10) / 2;
  MakeHexagon(m_cells[0], x0, y0, g);
  m_cells[0].m_clr = RGB(255, 255, 255);
  static const float dirs[6][2] = {{-0.5f, 0.8660254f}, {-1, 0}, {-0.5f, -0.8660254f},
                                   {0.5f, -0.8660254f}, {1, 0},  {0.5f, 0.8660254f}};
  int n = 1;
  for (int j = 1; j <= 6; ++j) {
    int x = x0 + j * g, y = y0;
    // Rings darken outwards, from about 0.96 in the first to about 0.24 in the sixth.
    const double lum = (7 - j) / 7.0 + 0.1;
    for (const auto& d : dirs) {
      // Each ring starts to the right of the centre and walks j steps along each of six sides.
      // Truncation towards zero keeps opposite steps equal, so the ring closes: for g = 13 they
      // are (-6, 11) and (6, -11).
      const int sx = (int)(g * d[0]), sy = (int)(g * d[1]);
      for (int k = 0; k < j; ++k) {
        // The angle around the centre is the hue in whole degrees. It is negative for cells above
        // the centre, as y grows downwards.
        const int hue = (int)(std::atan2((double)(y - y0), (double)(x - x0)) * 57.29577951308239);
        MakeHexagon(m_cells[n], x, y, g);
        m_cells[n].m_clr = PM::HlsDegreesToRgb(hue, lum, 1.0);
        ++n;
        x += sx;
        y += sy;
      }
    }
  }
  // The grey row: white, fifteen greys, black.
  const int yv = H - g - 5, k = (int)(g * 0.4347826086956522);
  int x = (W - g / 2 - 15 * g / 2 - 3 * g) / 2;
  MakeHexagon(m_cells[n], x, yv, 2 * g);
  m_cells[n++].m_clr = RGB(255, 255, 255);
  x += 2 * g;
  for (int i = 1; i <= 15; ++i) {
    // Levels run from 240 down to 30 in steps of 15. Odd cells sit above the row's middle and even
    // ones below, so neighbours half a cell apart interlock.
    const int level = 255 - 15 * i;
    MakeHexagon(m_cells[n], x, (i % 2) ? yv - k : yv + k, g);
    m_cells[n++].m_clr = RGB(level, level, level);
    x += g / 2;
  }
  MakeHexagon(m_cells[n], x + 3 * g / 2 - 1, yv, 2 * g);
  m_cells[n].m_clr = RGB(0, 0, 0);
}

void HexagonColorMode::Paint(CDC& dc, CPalette* pPalette) {
  PaintCells(dc, pPalette);
  // A second pass keeps the selection frames on top of neighbouring cells. Two matches are allowed
  // because white is both the centre cell and the start of the grey row.
  int selected = 0;
  for (const ColorCell& c : m_cells)
    if (c.m_clr == m_clr && selected < 2) {
      c.Paint(dc, pPalette, true);
      ++selected;
    }
}

// ---- columns

namespace {

// The rows of a ramp: 256 cells in a column of width d between 10 and cy - 10.
void RampCells(std::vector<ColorCell>& cells, int W, int H, int left, int base, COLORREF (*colour)(int, int), int column) {
  const int d = W / 3 - 20;
  for (int i = 0; i < 256; ++i) {
    ColorCell& c = cells[(size_t)(base + i)];
    // Spreads the 256 rows over H - 20 pixels. With H = 276 the tops are one pixel apart but each
    // cell is two high, so a later cell covers the lower half of the one before.
    const int top = (i * (H - 20)) / 256 + 10;
    c.m_rc = RECT{left, top, left + d, top + std::max((H - 20) / 256, 2)};
    c.m_bHexagon = false;
    c.m_nFlag = 0;
    c.m_clr = colour(column, i);
  }
}

COLORREF Grey(int, int i) { return RGB(i, i, i); }
COLORREF Pure(int c, int i) { return c == 0 ? RGB(i, 0, 0) : c == 1 ? RGB(0, i, 0) : RGB(0, 0, i); }
COLORREF PureCmy(int c, int i) { return PM::InvertRGB(Pure(c, i)); }

}  // namespace

void GreyColumnColorMode::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeep) {
  ColorModeBase::Layout(pDC, pPalette, cx, cy, bKeep);
  m_cells.assign(256, ColorCell());
  const int d = m_cx / 3 - 20;
  RampCells(m_cells, m_cx, m_cy, m_cx / 2 - d / 2, 0, Grey, 0);
}

void GreyColumnColorMode::Paint(CDC& dc, CPalette* pPalette) {
  PaintCells(dc, pPalette);
  // Row i holds grey level i, so the level is the index: RGB(80, 80, 80) marks cell 80. Other
  // colours get no mark.
  if (GetRValue(m_clr) == GetGValue(m_clr) && GetGValue(m_clr) == GetBValue(m_clr))
    m_cells[GetRValue(m_clr)].Paint(dc, pPalette, true);
}

void ComponentColumnsColorMode::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeep) {
  ColorModeBase::Layout(pDC, pPalette, cx, cy, bKeep);
  m_cells.assign(768, ColorCell());
  const int d = m_cx / 3 - 20, middle = m_cx / 2 - d / 2;
  // d + 20 equals m_cx / 3, so the columns are evenly spaced: a width of 300 puts them at 10, 110
  // and 210.
  const int lefts[3] = {middle - (d + 20), middle, middle + m_cx / 3};
  for (int c = 0; c < 3; ++c) RampCells(m_cells, m_cx, m_cy, lefts[c], c * 256, m_bCmy ? PureCmy : Pure, c);
}

void ComponentColumnsColorMode::Paint(CDC& dc, CPalette* pPalette) {
  PaintCells(dc, pPalette);
  const COLORREF c = m_bCmy ? PM::InvertRGB(m_clr) : m_clr;
  m_cells[GetRValue(c)].Paint(dc, pPalette, true);
  m_cells[256 + GetGValue(c)].Paint(dc, pPalette, true);
  m_cells[512 + GetBValue(c)].Paint(dc, pPalette, true);
}

// A ramp changes only its own component; hue, luminance and saturation are not recomputed.
void ComponentColumnsColorMode::PickCell(int nCell) {
  // Undoes the layout index c * 256 + i: cell 300 is column 1, row 44, and sets the second
  // component to 44.
  const int column = nCell / 256, row = nCell % 256;
  const COLORREF c = m_bCmy ? PM::InvertRGB(m_clr) : m_clr;
  int v[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
  v[column] = row;
  const COLORREF out = RGB(v[0], v[1], v[2]);
  m_clr = m_bCmy ? PM::InvertRGB(out) : out;
}

// ---- swatch

void SwatchColorMode::Rebuild() {
  m_cells.assign(2, ColorCell());
  m_cells[0].m_rc = RECT{0, 0, m_cx, m_cy / 2};
  // Both halves have the same height, so an odd height leaves its last row uncovered: at 51 the
  // cells end at 50.
  m_cells[1].m_rc = RECT{0, m_cy / 2, m_cx, 2 * (m_cy / 2)};
  m_cells[0].m_clr = m_clr;
  m_cells[1].m_clr = m_clrReference;
  for (ColorCell& c : m_cells) {
    c.m_bHexagon = false;
    c.m_nFlag = 0;
  }
}

void SwatchColorMode::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeep) {
  ColorModeBase::Layout(pDC, pPalette, cx, cy, bKeep);
  Rebuild();
}

void SwatchColorMode::Paint(CDC& dc, CPalette* pPalette) { PaintCells(dc, pPalette); }

void SwatchColorMode::SetColor(COLORREF clr) {
  ColorModeBase::SetColor(clr);
  // The cells hold copies of the colours, so they are rebuilt after the base class has stored the
  // new one.
  Rebuild();
}

void SwatchColorMode::SetHLS(double h, double l, double s) {
  ColorModeBase::SetHLS(h, l, s);
  Rebuild();
}

void SwatchColorMode::SetReferenceColor(COLORREF clr) {
  ColorModeBase::SetReferenceColor(clr);
  Rebuild();
}

// ---- the control

CUiColorCtrl::CUiColorCtrl(int nMode) : m_nMode(nMode < 0 || nMode > 15 ? 0 : nMode) {
  // The slot is the mode number that SetMode takes, so the order must not change. The control owns
  // these objects and deletes them in its destructor.
  m_modes[0] = new HexagonColorMode;
  m_modes[1] = new HueSatPanelColorMode;
  m_modes[2] = new SatLumPanelColorMode;
  m_modes[3] = new HueSatWheelColorMode;
  m_modes[4] = new RgbCubeColorMode;
  m_modes[5] = new RgbColumnsColorMode;
  m_modes[6] = new GreyColumnColorMode;
  m_modes[7] = new CmyCubeColorMode;
  m_modes[8] = new CmyColumnsColorMode;
  for (int pair = 0; pair < 6; ++pair) m_modes[9 + pair] = new ComponentPanelColorMode(pair);
  m_modes[15] = new SwatchColorMode;
}

CUiColorCtrl::~CUiColorCtrl() {
  for (ColorModeBase* m : m_modes) delete m;
}

void CUiColorCtrl::Repaint() {
  // Colours and modes may be set before the window exists; they are then only stored.
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return;
  Invalidate(TRUE);
  UpdateWindow();
}

void CUiColorCtrl::SetMode(int nMode) {
  if (nMode < 0 || nMode > 15) return;
  for (ColorModeBase* m : m_modes) m->Reset();
  m_nMode = nMode;
  RebuildModes(false);
  Repaint();
}

void CUiColorCtrl::SetColor(COLORREF clr, bool bNotify) {
  if (clr != m_clrCurrent) {
    m_clrCurrent = clr;
    if (bNotify) OnColorChanged();
  }
  // Passes m_clrCurrent rather than clr, so if the parent sets another colour while being
  // notified, the mode ends up with that one. The previous colour is not touched here.
  GetCurrentMode()->SetColor(m_clrCurrent);
  Repaint();
}

void CUiColorCtrl::SetReferenceColor(COLORREF clr) {
  if (clr == m_clrReference) return;
  m_clrReference = clr;
  GetCurrentMode()->SetReferenceColor(clr);
  Repaint();
}

void CUiColorCtrl::SetTracking(bool bTracking) {
  if (bTracking == m_bTracking) return;
  // Capture is given back only if this window still holds it, so a capture taken over by another
  // window is left alone.
  m_bTracking = bTracking;
  if (bTracking)
    SetCapture(m_hWnd);
  else if (::GetCapture() == m_hWnd)
    ::ReleaseCapture();
}

void CUiColorCtrl::RebuildModes(bool bKeepColors) {
  if (!bKeepColors)
    for (ColorModeBase* m : m_modes) m->Reset();
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return;
  CRect rc;
  GetClientRect(&rc);
  CClientDC dc(this);
  ColorModeBase* mode = GetCurrentMode();
  // Layout comes before the colours because modes may derive positions or cells from the size, as
  // the swatch does. The other modes keep their old layout until SetMode selects them.
  mode->Layout(&dc, &GetPaintManager()->m_palette, rc.Width(), rc.Height(), bKeepColors);
  mode->SetColor(m_clrCurrent);
  mode->SetReferenceColor(m_clrReference);
}

void CUiColorCtrl::OnColorChanged() {
  // SendMessage returns only after the parent has handled the change. The pointer leads to the
  // control's live colours, not a copy.
  if (CWnd* parent = GetParent()) parent->SendMessage(g_nMsgColorChanged, (WPARAM)m_hWnd, (LPARAM)m_clrs);
}

void CUiColorCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  // The window handle is already attached here, so this is the first chance to lay out the current
  // mode.
  RebuildModes(false);
}

// After the mode moved: the mode's colour becomes current, the old one previous.
void CUiColorCtrl::TakeModeColor() {
  ColorModeBase* mode = GetCurrentMode();
  // An unchanged colour causes no notification or repaint. The mode is not given the colour back,
  // so the hue, luminance and saturation it holds stay as the drag left them.
  if (mode->m_clr == m_clrCurrent) return;
  m_clrPrevious = m_clrCurrent;
  m_clrCurrent = mode->m_clr;
  OnColorChanged();
  Repaint();
}

void CUiColorCtrl::OnPaintControl() {
  PAINTSTRUCT ps;
  CDC* pDC = BeginPaint(&ps);
  CRect rc;
  GetClientRect(&rc);
  if (!rc.IsRectEmpty() && pDC->RectVisible(&rc)) {
    CUiPaintManager* pm = GetPaintManager();
    CPalette* oldPal = nullptr;
    const bool palette = (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    if (palette) {
      oldPal = pDC->SelectPalette(&pm->m_palette, FALSE);
      pDC->RealizePalette();
    }
    {
      // The block ends the buffer DC's life while the palette is still selected and before
      // EndPaint releases the DC it was built on.
      CUiBufferedDC dc(pDC, &rc, CUiBufferedDC::kBuffer | CUiBufferedDC::kFillBackground);
      dc.FillSolidRect(&rc, pm->GetColor(kClrFace));
      GetCurrentMode()->Paint(dc, palette ? &pm->m_palette : nullptr);
    }
    if (oldPal != nullptr) pDC->SelectPalette(oldPal, FALSE);
  }
  EndPaint(&ps);
}

LRESULT CUiColorCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts keep the sign: under capture the mouse can be left of or above the window, where
  // 0xFFFB means -5.
  const int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
  ColorModeBase* mode = GetCurrentMode();
  switch (message) {
    case WM_LBUTTONDOWN:
      if (!m_bTracking) SetTracking(true);
      // The mode may have drifted from the control's colour; it must start from the current one,
      // since a ramp changes just one component of it.
      if (mode->m_clr != m_clrCurrent) {
        mode->SetColor(m_clrCurrent);
        Repaint();
      }
      mode->OnButtonDown((UINT)wParam, x, y);
      // Runs the press through the move path as well. If that already took the colour, the
      // TakeModeColor below finds no difference and does nothing.
      WindowProc(WM_MOUSEMOVE, 0, lParam);
      TakeModeColor();
      return 0;
    case WM_MOUSEMOVE:
      if (m_bTracking) {
        mode->OnMouseMove((UINT)wParam, x, y);
        TakeModeColor();
      }
      return 0;
    case WM_LBUTTONUP:
      if (m_bTracking) SetTracking(false);
      mode->OnButtonUp((UINT)wParam, x, y);
      return 0;
    case WM_KEYDOWN: {
      // A key press ends the drag: with tracking off, later moves no longer reach the mode. The
      // key itself still gets its default handling.
      SetTracking(false);
      break;
    }
    case WM_CANCELMODE:
    case WM_KILLFOCUS: {
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      SetTracking(false);
      return r;
    }
    case WM_KEYUP: case WM_LBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
      return 0;
    case WM_ERASEBKGND:
      // OnPaintControl fills the background in its buffer, so erasing here would only add flicker.
      return 1;
    case WM_PAINT:
      OnPaintControl();
      return 0;
    case WM_SIZE: {
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      // Passing true skips Reset, so the modes keep their state while the current one is laid out
      // for the new size.
      RebuildModes(true);
      Repaint();
      return r;
    }
    case WM_QUERYNEWPALETTE:
      Invalidate(TRUE);
      break;
    case WM_PALETTECHANGED: {
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      Invalidate(TRUE);
      return r;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
