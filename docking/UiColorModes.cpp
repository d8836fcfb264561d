// The gradient pictures of the colour control: the RGB and CMY cubes, the hue and luminance
// panels, the hue wheel and the two-component panels.
#include <algorithm>
#include <cmath>

#include "docking/PaintManager.h"
#include "docking/UiColorCtrl.h"

namespace {

using PM = CUiPaintManager;

void Marker(CDC& dc, CPoint c, int w, int h) {
  CRect rc(c.x - w / 2, c.y - h / 2, c.x - w / 2 + w, c.y - h / 2 + h);
  CBrush white(RGB(255, 255, 255)), black(RGB(0, 0, 0));
  dc.FrameRect(&rc, &white);
  rc.InflateRect(1, 1);
  dc.FrameRect(&rc, &black);
}

}  // namespace

// ---- images

bool ColorImage::Create(int cx, int cy) {
  // The panels call Create again on each rebuild, so the old bitmap has to go before a new handle
  // is attached.
  Release();
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = std::max(cx, 1);
  // The negative height makes the bitmap top-down, so the first row in memory is the top row of
  // the picture. The lower limit of 1 keeps an empty control from asking for a bitmap of no size.
  bmi.bmiHeader.biHeight = -std::max(cy, 1);
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP h = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (h == nullptr) return false;
  m_bmp.Attach(h);
  m_pBits = (DWORD*)bits;
  m_cx = std::max(cx, 1);
  m_cy = std::max(cy, 1);
  // White marks pixels that no picture covers: the cube's Paint drops it as transparent and its
  // OnButtonDown refuses it as a pick.
  std::fill(m_pBits, m_pBits + (size_t)m_cx * m_cy, 0xFFFFFFu & 0xFFFFFF);
  return true;
}

void ColorImage::Draw(CDC& dc, int x, int y, COLORREF clrTransparent) {
  if (!Exists()) return;
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* old = mem.SelectObject(&m_bmp);
  if (clrTransparent == CLR_INVALID)
    dc.BitBlt(x, y, m_cx, m_cy, &mem, 0, 0, SRCCOPY);
  else
    PM::BlitTransparentBitmap(dc, x, y, m_cx, m_cy, mem, 0, 0, m_cx, m_cy, clrTransparent);
  // The bitmap must leave the memory DC before that DC is destroyed, or it would stay selected and
  // could not go into another one.
  mem.SelectObject(old);
}

// ---- cubes

void CubeColorMode::Components(int c[3]) const {
  // The CMY cube is the RGB cube of the inverted colour. Together with FromComponents this is the
  // one place where the two cubes differ; geometry, drawing and dragging work on plain components.
  const COLORREF v = m_bCmy ? PM::InvertRGB(m_clr) : m_clr;
  c[0] = GetRValue(v);
  c[1] = GetGValue(v);
  c[2] = GetBValue(v);
}

COLORREF CubeColorMode::FromComponents(const int c[3]) const {
  const COLORREF v = RGB(c[0], c[1], c[2]);
  return m_bCmy ? PM::InvertRGB(v) : v;
}

void CubeColorMode::Reset() {
  m_image.Release();
  m_nState = Idle;
}

void CubeColorMode::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeep) {
  // The picture depends on the size but not on the current colour, so a layout at the same size
  // keeps both the picture and a drag in progress.
  if (cx != m_cx || cy != m_cy) Reset();
  ColorModeBase::Layout(pDC, pPalette, cx, cy, bKeep);
  CRect rc(0, 0, m_cx, m_cy);
  rc.DeflateRect(5, 5);
  int w = rc.Width(), h = rc.Height();
  if (w > h) rc.DeflateRect((w - h) / 2, 0);
  if (h > w) rc.DeflateRect(0, (h - w) / 2);
  if (rc.Width() % 4 != 0) rc.right -= 3;
  if (rc.Height() % 4 != 0) rc.bottom -= 3;
  m_rcCube = rc;
  w = rc.Width();
  h = rc.Height();
  // The cube is seen from a corner: axis 1 runs straight up from the centre, axes 2 and 3 go down
  // to the left and right, falling one pixel for two across. In a square of 200 the centre is at y
  // = 100 and the lower side corners are at y = 150, a quarter of the height above the bottom.
  const int cxm = (rc.left + rc.right) / 2, cym = (rc.top + rc.bottom) / 2;
  m_ptTop = CPoint(cxm, rc.top);
  m_ptBottomLeft = CPoint(rc.left, rc.bottom - h / 4);
  m_ptBottomRight = CPoint(rc.right, rc.bottom - h / 4);
  m_ptCenter = CPoint(cxm, cym);
  UpdateCorners();
}

void CubeColorMode::BuildBitmap() {
  const int w = m_rcCube.Width(), h = m_rcCube.Height();
  if (w <= 0 || h <= 0 || !m_image.Create(w, h)) return;
  const int s = h / 2, xc = w / 2;
  if (s <= 0) return;
  auto colour = [this](int a, int b, int c) {
    const int v[3] = {a, b, c};
    return FromComponents(v);
  };
  // The two upper faces: i climbs axis 1 while j moves outwards, to the left for component 2 and
  // to the right for component 3. With s = 100, i = 100 and j = 50 land on the left face at x = xc
  // - 51, y = 25, with components 255, 127, 0.
  for (int i = 0; i <= s; ++i)
    for (int j = 0; j <= s; ++j) {
      const int a = i * 255 / s, b = j * 255 / s;
      m_image.Set(xc - 1 - j, s + j / 2 - i, colour(a, b, 0));
      m_image.Set(xc + j, s + j / 2 - i, colour(a, 0, b));
    }
  // The bottom face, where component 1 is 0. Because j and e each move x by one but y by half,
  // single pixels would leave one column in four empty within a row; the second Set, one pixel to
  // the left, closes those gaps.
  for (int e = 0; e <= s; ++e)
    for (int j = 0; j <= s; ++j) {
      const int b = j * 255 / s, c = e * 255 / s;
      const COLORREF clr = colour(0, b, c);
      m_image.Set(xc - j + e, s + j / 2 + e / 2, clr);
      m_image.Set(xc - j + e - 1, s + j / 2 + e / 2, clr);
    }
}

// Places a handle on each axis in proportion to its component, then forms the other corners of the
// box by adding the offsets. With s = 100 and components 255, 127, 0, the first handle is 100
// above the centre and the second is 49 to the left and 24 down.
void CubeColorMode::UpdateCorners() {
  int c[3];
  Components(c);
  const int s = m_rcCube.Height() / 2;
  const int p = c[0] * s / 255, q = c[1] * s / 255, r = c[2] * s / 255;
  const int cx = m_ptCenter.x, cy = m_ptCenter.y;
  m_ptHandle[0] = CPoint(cx, cy - p);
  m_ptHandle[1] = CPoint(cx - q, cy + q / 2);
  m_ptHandle[2] = CPoint(cx + r, cy + r / 2);
  m_ptCorner12 = CPoint(cx - q, cy - p + q / 2);
  m_ptCorner13 = CPoint(cx + r, cy - p + r / 2);
  m_ptCorner23 = CPoint(cx - q + r, cy + q / 2 + r / 2);
  m_ptCorner123 = CPoint(cx - q + r, cy - p + q / 2 + r / 2);
}

// The handle and corner points are cached, so whatever changes m_clr must call UpdateCorners
// afterwards, or the box would be drawn for the old colour.
void CubeColorMode::SetColor(COLORREF clr) {
  ColorModeBase::SetColor(clr);
  UpdateCorners();
}

void CubeColorMode::SetHLS(double h, double l, double s) {
  ColorModeBase::SetHLS(h, l, s);
  UpdateCorners();
}

void CubeColorMode::Paint(CDC& dc, CPalette*) {
  if (!m_image.Exists()) BuildBitmap();
  m_image.Draw(dc, m_rcCube.left, m_rcCube.top, RGB(255, 255, 255));
  CPen black(PS_SOLID, 1, RGB(0, 0, 0)), white(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* old = dc.SelectObject(&black);
  dc.MoveTo(m_ptTop);
  dc.LineTo(m_ptCenter);
  dc.LineTo(m_ptBottomRight);
  dc.MoveTo(m_ptBottomLeft);
  dc.LineTo(m_ptCenter);
  dc.SelectObject(&white);
  // One stroke covers eight of the nine box edges away from the centre: the six of the outline,
  // then two that meet at the front corner. The ninth needs its own MoveTo below.
  const CPoint path[] = {m_ptCorner12, m_ptHandle[1], m_ptCorner23, m_ptHandle[2], m_ptCorner13,
                         m_ptHandle[0], m_ptCorner12, m_ptCorner123, m_ptCorner13};
  dc.MoveTo(path[0]);
  for (size_t i = 1; i < std::size(path); ++i) dc.LineTo(path[i]);
  dc.MoveTo(m_ptCorner123);
  dc.LineTo(m_ptCorner23);
  dc.SelectObject(old);
  CBrush bBlack(RGB(0, 0, 0)), bWhite(RGB(255, 255, 255));
  for (int i = 0; i < 3; ++i) {
    const CPoint& pt = m_ptHandle[i];
    CRect rc = i == 0 ? CRect(pt.x - 4, pt.y - 4, pt.x + 5, pt.y + 5) : CRect(pt.x - 4, pt.y - 4, pt.x + 4, pt.y + 4);
    dc.FrameRect(&rc, &bBlack);
    rc.DeflateRect(1, 1);
    dc.FrameRect(&rc, &bWhite);
  }
}

// Handles are tried before faces, and the first axis wins where they overlap: for components 0, 0,
// 0 all three sit on the centre and axis 1 is taken.
void CubeColorMode::OnButtonDown(UINT nFlags, int x, int y) {
  m_nState = Idle;
  for (int i = 0; i < 3; ++i) {
    const CRect hit(m_ptHandle[i].x - 4, m_ptHandle[i].y - 4, m_ptHandle[i].x + 4, m_ptHandle[i].y + 4);
    if (hit.PtInRect(CPoint(x, y))) {
      m_nState = DragAxis1 + i;
      // Running the press through the move code sets the component at once, before the mouse has
      // moved.
      OnMouseMove(nFlags | MK_LBUTTON, x, y);
      return;
    }
  }
  // At 256 screen colours or fewer a click on a face picks nothing; the handles still work.
  if (PM::GetScreenBitsPerPixel() <= 8) return;
  const int h4 = m_rcCube.Height() / 4;
  const POINT faces[3][4] = {
      {m_ptBottomLeft, {m_rcCube.left, m_rcCube.top + h4}, m_ptTop, m_ptCenter},
      {m_ptBottomRight, {m_rcCube.right, m_rcCube.top + h4}, m_ptTop, m_ptCenter},
      {m_ptBottomLeft, {m_ptCenter.x, m_rcCube.bottom - h4 + h4}, m_ptBottomRight, m_ptCenter},
  };
  // The component each face leaves out, in RGB terms: blue, green, red.
  static const int hidden[3] = {2, 1, 0};
  for (int f = 0; f < 3; ++f) {
    CRgn rgn;
    rgn.CreatePolygonRgn(const_cast<POINT*>(faces[f]), 4, ALTERNATE);
    if (!rgn.PtInRegion(x, y)) continue;
    if (!m_image.Exists()) BuildBitmap();
    const COLORREF px = m_image.Get(x - m_rcCube.left, y - m_rcCube.top);
    if (px != CLR_INVALID && px != RGB(255, 255, 255)) {
      COLORREF clr = px;
      // With Ctrl the channel that is constant on this face keeps its current value. On the left
      // RGB face a pixel of 255, 127, 0 and a current blue of 90 give 255, 127, 90.
      if (nFlags & MK_CONTROL) {
        int v[3] = {GetRValue(px), GetGValue(px), GetBValue(px)};
        const int keep[3] = {GetRValue(m_clr), GetGValue(m_clr), GetBValue(m_clr)};
        v[hidden[f]] = keep[hidden[f]];
        clr = RGB(v[0], v[1], v[2]);
      }
      SetColor(clr);
    }
    return;
  }
}

// Follows one coordinate, y for axis 1 and x for the others, clamped between the centre and the
// end of the axis. With the centre at y = 100 and the top at 0, y = 50 gives (-50 * 255) / -100 =
// 127. The early returns avoid a division by zero when the cube has no extent.
void CubeColorMode::OnMouseMove(UINT, int x, int y) {
  if (m_nState < DragAxis1 || m_nState > DragAxis3) return;
  const int cx = m_ptCenter.x, cy = m_ptCenter.y;
  int v = 0;
  if (m_nState == DragAxis1) {
    if (m_rcCube.top == cy) return;
    v = (std::clamp(y, (int)m_rcCube.top, cy) - cy) * 255 / ((int)m_rcCube.top - cy);
  } else if (m_nState == DragAxis2) {
    if (m_rcCube.left == cx) return;
    v = (std::clamp(x, (int)m_rcCube.left, cx) - cx) * 255 / ((int)m_rcCube.left - cx);
  } else {
    if (m_rcCube.right == cx) return;
    v = (cx - std::clamp(x, cx, (int)m_rcCube.right)) * 255 / (cx - (int)m_rcCube.right);
  }
  int c[3];
  Components(c);
  const int axis = m_nState - DragAxis1;
  if (c[axis] == v) return;
  c[axis] = v;
  m_clr = FromComponents(c);  // a drag leaves hue, luminance and saturation as they were
  UpdateCorners();
}

// ---- panels

void PanelColorMode::Reset() {
  m_panel.Release();
  m_strip.Release();
  m_bPanelValid = m_bStripValid = false;
  m_nState = Idle;
}

void PanelColorMode::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeep) {
  // This has to be worked out before the base call and before Reset, since both can alter what it
  // compares.
  const bool changed = cx != m_cx || cy != m_cy || !m_panel.Exists();
  if (changed) Reset();
  ColorModeBase::Layout(pDC, pPalette, cx, cy, bKeep);
  if (!changed) return;
  const int m = m_nMargin;
  // Three margins are taken vertically: above the panel, between panel and strip, and below the
  // strip. With a margin of 5 and a strip of 10, a control of 200 by 200 gets a panel of 190 by
  // 175 and a strip starting at y = 185.
  m_cxPanel = std::max(m_cx - 2 * m, 1);
  m_cyPanel = std::max(m_cy - 3 * m - m_cyStrip, 1);
  m_cxStrip = m_cxPanel;
  BuildPanelBitmap(pDC, pPalette);
  BuildStripBitmap(pDC, pPalette);
}

void PanelColorMode::Paint(CDC& dc, CPalette* pPalette) {
  // Colour changes merely clear a valid flag; the picture is redone here, so several changes
  // between two paints cost one rebuild.
  if (!m_bPanelValid) BuildPanelBitmap(&dc, pPalette);
  if (!m_bStripValid) BuildStripBitmap(&dc, pPalette);
  const int m = m_nMargin;
  m_panel.Draw(dc, m, m, TransparentPanel() ? RGB(255, 255, 255) : CLR_INVALID);
  m_strip.Draw(dc, m, m_cyPanel + 2 * m);
  const CPoint panel = PanelMarker();
  Marker(dc, CPoint(panel.x + m, panel.y + m), 6, 6);
  Marker(dc, CPoint(StripMarker() + m, m_cyPanel + m_cyStrip / 2 + 2 * m), 6, m_cyStrip);
}

void PanelColorMode::OnButtonDown(UINT nFlags, int x, int y) {
  if (!m_panel.Exists()) return;
  const int m = m_nMargin;
  // Below the gap under the panel a press goes to the strip whatever its x; otherwise InPanel
  // decides, in coordinates without the margin. A press that hits neither leaves the state Idle,
  // and the move that follows does nothing.
  if (y - 2 * m > m_cyPanel)
    m_nState = DragStrip;
  else
    m_nState = InPanel(x - m, y - m) ? DragPanel : Idle;
  OnMouseMove(nFlags | MK_LBUTTON, x, y);
}

void PanelColorMode::OnMouseMove(UINT nFlags, int x, int y) {
  if (!(nFlags & MK_LBUTTON) || !m_panel.Exists() || !m_strip.Exists()) return;
  const int xp = std::max(x - m_nMargin, 0), yp = std::max(y - m_nMargin, 0);
  if (m_nState == DragStrip) {
    // The right end is included, so the fraction can reach exactly 1.0 and the last value can be
    // chosen.
    const int sx = std::min(xp, m_cxStrip);
    OnStrip((double)sx / m_cxStrip, sx);
  } else if (m_nState == DragPanel) {
    // Ctrl holds the horizontal position and Shift the vertical one by reusing the saved point,
    // which limits the drag to one component.
    const int px = (nFlags & MK_CONTROL) ? m_ptSaved.x : std::min(xp, m_cxPanel);
    const int py = (nFlags & MK_SHIFT) ? m_ptSaved.y : std::min(yp, m_cyPanel);
    m_ptSaved = CPoint(px, py);
    OnPanel(px, py);
  }
}

// Mode 1: hue across, saturation down; luminance in the strip.
void HueSatPanelColorMode::SyncMarker() {
  // Rows count down while saturation grows upwards. In a panel 100 high, saturation 0.5 gives row
  // 49, the row that BuildPanelBitmap paints with 50 / 100.
  m_ptSaved = CPoint((int)(m_cxPanel * m_h), m_cyPanel - (int)(m_cyPanel * m_s) - 1);
}

void HueSatPanelColorMode::SetColor(COLORREF clr) {
  ColorModeBase::SetColor(clr);
  SyncMarker();
  // The strip is drawn with the current hue and saturation and goes stale here. The panel is drawn
  // at a fixed luminance of 0.5 and stays valid for any colour.
  m_bStripValid = false;
}

void HueSatPanelColorMode::SetHLS(double h, double l, double s) {
  ColorModeBase::SetHLS(h, l, s);
  SyncMarker();
  m_bStripValid = false;
}

void HueSatPanelColorMode::BuildPanelBitmap(CDC*, CPalette*) {
  if (!m_panel.Create(m_cxPanel, m_cyPanel)) return;
  for (int y = 0; y < m_cyPanel; ++y)
    for (int x = 0; x < m_cxPanel; ++x)
      m_panel.Set(x, y, PM::HlsToRgb((double)x / m_cxPanel, 0.5, (double)(m_cyPanel - y - 1) / m_cyPanel));
  m_bPanelValid = true;
}

void HueSatPanelColorMode::BuildStripBitmap(CDC*, CPalette*) {
  if (!m_strip.Create(m_cxStrip, m_cyStrip)) return;
  for (int x = 0; x < m_cxStrip; ++x) {
    const COLORREF c = PM::HlsToRgb(m_h, (double)x / m_cxStrip, m_s);
    for (int y = 0; y < m_cyStrip; ++y) m_strip.Set(x, y, c);
  }
  m_bStripValid = true;
}

// Hue and saturation come from the members and are not derived from m_clr, so pulling the strip to
// black and back does not lose them. The strip stays valid because it does not depend on
// luminance.
void HueSatPanelColorMode::OnStrip(double t, int) {
  m_l = t;
  m_clr = PM::HlsToRgb(m_h, t, m_s);
}

void HueSatPanelColorMode::OnPanel(int px, int py) {
  m_h = (double)px / m_cxPanel;
  m_s = (double)(m_cyPanel - py) / m_cyPanel;
  m_clr = PM::HlsToRgb(m_h, m_l, m_s);
  m_bStripValid = false;
}

// Mode 2: saturation across, luminance down; hue in the strip.
void SatLumPanelColorMode::SetColor(COLORREF clr) {
  ColorModeBase::SetColor(clr);
  // The reverse of mode 1: the panel is painted for the current hue and goes stale, while the
  // strip shows the full range of hues and does not depend on the colour.
  m_bPanelValid = false;
}

void SatLumPanelColorMode::SetHLS(double h, double l, double s) {
  ColorModeBase::SetHLS(h, l, s);
  m_bPanelValid = false;
}

void SatLumPanelColorMode::BuildPanelBitmap(CDC*, CPalette*) {
  if (!m_panel.Create(m_cxPanel, m_cyPanel)) return;
  for (int y = 0; y < m_cyPanel; ++y)
    for (int x = 0; x < m_cxPanel; ++x)
      m_panel.Set(x, y, PM::HlsToRgb(m_h, (double)(m_cyPanel - y - 1) / m_cyPanel, (double)x / m_cxPanel));
  m_bPanelValid = true;
}

void SatLumPanelColorMode::BuildStripBitmap(CDC*, CPalette*) {
  if (!m_strip.Create(m_cxStrip, m_cyStrip)) return;
  for (int x = 0; x < m_cxStrip; ++x) {
    const COLORREF c = PM::HlsToRgb((double)x / m_cxStrip, 0.5, 1.0);
    for (int y = 0; y < m_cyStrip; ++y) m_strip.Set(x, y, c);
  }
  m_bStripValid = true;
}

void SatLumPanelColorMode::OnStrip(double t, int) {
  m_h = t;
  m_clr = PM::HlsToRgb(t, m_l, m_s);
  m_bPanelValid = false;
}

// In a panel of 200 by 100, the point 50, 25 gives saturation 0.25 and luminance 0.75. The hue is
// untouched, so neither picture needs a rebuild.
void SatLumPanelColorMode::OnPanel(int px, int py) {
  m_s = (double)px / m_cxPanel;
  m_l = (double)(m_cyPanel - py) / m_cyPanel;
  m_clr = PM::HlsToRgb(m_h, m_l, m_s);
}

// Mode 3: the wheel; red to the left of the centre, saturation growing with the squared distance.
void HueSatWheelColorMode::BuildPanelBitmap(CDC*, CPalette*) {
  if (!m_panel.Create(m_cxPanel, m_cyPanel)) return;
  // Leaves two pixels around the wheel on the shorter side: a panel of 190 by 175 gives a radius
  // of 85. The minimum of 1 keeps the later divisions by R * R defined.
  m_nRadius = std::max((std::min(m_cxPanel, m_cyPanel) - 4) / 2, 1);
  m_ptCenter = CPoint(m_cxPanel / 2, m_cyPanel / 2);
  const int R = m_nRadius, cx = m_ptCenter.x, cy = m_ptCenter.y;
  for (int j = cy - R; j < cy + R; ++j)
    for (int i = cx - R; i < cx + R; ++i) {
      // Both differences are taken from the centre towards the pixel's opposite side, which puts
      // hue 0 on the left. Pixels outside the circle keep the white that Create filled in.
      const int dx = cx - i, dy = cy - j, d2 = dx * dx + dy * dy;
      if (d2 > R * R) continue;
      m_panel.Set(i, j, PM::HlsToRgb(std::atan2((double)dy, (double)dx) * 0.1591549430918955, 0.5, (double)d2 / (R * R)));
    }
  m_bPanelValid = true;
}

// Accepts 18 pixels beyond the rim, so full saturation is easy to reach; OnMouseMove limits the
// saturation there to 1.0.
bool HueSatWheelColorMode::InPanel(int x, int y) const {
  const int dx = x - m_ptCenter.x, dy = y - m_ptCenter.y, r = m_nRadius + 18;
  return dx * dx + dy * dy <= r * r;
}

// Undoes the squared scale of the wheel: saturation 0.25 at radius 80 gives a distance of 40, and
// hue 0 places the marker 40 pixels left of the centre.
CPoint HueSatWheelColorMode::PanelMarker() const {
  const double r = std::sqrt(m_s) * m_nRadius, a = m_h * 6.28318530717958;
  return CPoint(m_ptCenter.x - (int)(r * std::cos(a)), m_ptCenter.y - (int)(r * std::sin(a)));
}

void HueSatWheelColorMode::OnMouseMove(UINT nFlags, int x, int y) {
  if (m_nState != DragPanel) {
    PanelColorMode::OnMouseMove(nFlags, x, y);
    return;
  }
  if (!(nFlags & MK_LBUTTON) || !m_panel.Exists()) return;
  const int px = x - m_nMargin, py = y - m_nMargin;
  if (!InPanel(px, py)) return;
  const int dx = m_ptCenter.x - px, dy = m_ptCenter.y - py, d2 = dx * dx + dy * dy;
  const int R = m_nRadius;
  // A point 40 pixels from the centre at radius 80 gives 1600 / 6400 = 0.25, the inverse of
  // PanelMarker.
  const double s = (int)std::sqrt((double)d2) > R ? 1.0 : (double)d2 / (R * R);
  const double h = std::atan2((double)dy, (double)dx) * 0.1591549430918955;
  const double l = m_l;
  SetHLS(h, l, s);
  SetColor(PM::HlsToRgb(h, l, s));
  // The luminance is saved before the two setters and put back last, so a drag on the wheel leaves
  // it exactly as it was even if the trip through whole RGB values shifts it.
  m_l = l;
}

// Modes 9..14: two components across and down, the third in the strip.
namespace {
// Channel of each role (across, down, strip) per pair, in RGB order (0 red, 1 green, 2 blue); the
// CMY pairs use the same channels of the inverted colour (cyan is 0, magenta 1, yellow 2).
const int kPairs[6][3] = {{1, 2, 0}, {0, 2, 1}, {0, 1, 2}, {1, 2, 0}, {0, 2, 1}, {0, 1, 2}};
}  // namespace

// Returns the channels in the order across, down, strip. For the first pair, channels 10, 20, 30
// come out as 20, 30, 10; FromComponents puts them back.
void ComponentPanelColorMode::Components(int c[3]) const {
  const COLORREF v = IsCmy() ? PM::InvertRGB(m_clr) : m_clr;
  const int ch[3] = {GetRValue(v), GetGValue(v), GetBValue(v)};
  for (int k = 0; k < 3; ++k) c[k] = ch[kPairs[m_nPair][k]];
}

COLORREF ComponentPanelColorMode::FromComponents(int across, int down, int strip) const {
  int ch[3] = {0, 0, 0};
  ch[kPairs[m_nPair][0]] = across;
  ch[kPairs[m_nPair][1]] = down;
  ch[kPairs[m_nPair][2]] = strip;
  const COLORREF v = RGB(ch[0], ch[1], ch[2]);
  return IsCmy() ? PM::InvertRGB(v) : v;
}

void ComponentPanelColorMode::SetColor(COLORREF clr) {
  ColorModeBase::SetColor(clr);
  // The panel is painted for one value of the strip's component, which a new colour may change.
  // The strip is built with the other two components at 0 and stays valid.
  m_bPanelValid = false;
}

void ComponentPanelColorMode::SetHLS(double h, double l, double s) {
  ColorModeBase::SetHLS(h, l, s);
  m_bPanelValid = false;
}

void ComponentPanelColorMode::BuildPanelBitmap(CDC*, CPalette*) {
  if (!m_panel.Create(m_cxPanel, m_cyPanel)) return;
  int c[3];
  Components(c);
  for (int y = 0; y < m_cyPanel; ++y)
    for (int x = 0; x < m_cxPanel; ++x) {
      const int u = std::min(x * 255 / m_cxPanel, 255), v = std::min(y * 255 / m_cyPanel, 255);
      m_panel.Set(x, y, FromComponents(u, v, c[2]));
    }
  m_bPanelValid = true;
}

void ComponentPanelColorMode::BuildStripBitmap(CDC*, CPalette*) {
  if (!m_strip.Create(m_cxStrip, m_cyStrip)) return;
  for (int x = 0; x < m_cxStrip; ++x) {
    const int w = std::min(x * 255 / m_cxStrip, 255);
    const COLORREF c = FromComponents(0, 0, w);
    for (int y = 0; y < m_cyStrip; ++y) m_strip.Set(x, y, c);
  }
  m_bStripValid = true;
}

CPoint ComponentPanelColorMode::PanelMarker() const {
  int c[3];
  Components(c);
  // The marker is worked out from the colour itself, so it needs no syncing after a change: a
  // component of 128 in a panel 200 wide gives x = 100.
  return CPoint(c[0] * m_cxPanel / 255, c[1] * m_cyPanel / 255);
}

int ComponentPanelColorMode::StripMarker() const {
  int c[3];
  Components(c);
  return c[2] * m_cxStrip / 255;
}

void ComponentPanelColorMode::OnStrip(double, int x) {
  int c[3];
  Components(c);
  // Uses the pixel position instead of the fraction; x may equal the strip's width, which yields
  // exactly 255.
  ColorModeBase::SetColor(FromComponents(c[0], c[1], std::min(x * 255 / m_cxStrip, 255)));
  m_bPanelValid = false;
}

void ComponentPanelColorMode::OnPanel(int px, int py) {
  int c[3];
  Components(c);
  const int u = std::min(px * 255 / m_cxPanel, 255), v = std::min(py * 255 / m_cyPanel, 255);
  // The base version is called on purpose: this class's SetColor would mark the panel stale and
  // repaint it on each mouse move, although the strip's component has not changed.
  ColorModeBase::SetColor(FromComponents(u, v, c[2]));
}
