// The Office 2003 style, the one the terminal runs with: the XP drawing of buttons and menus, with
// generated gradient backgrounds behind tool bars and dock areas, dotted grippers, rounded tool
// bar corners, and colours from the desktop theme where there is one. Palette screens get XP.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "docking/PaintHelpers.h"
#include "docking/PaintManagerXP.h"
#include "docking/UiBarQueries.h"
#include "docking/UiPopupMenuWnd.h"
#include "docking/UiToolControlBar.h"

// Draws tool bars, dock areas, grippers, chevrons, combo boxes and menu joins over generated
// gradient pictures, and hands the work to the XP base class when a picture is missing, the screen
// has 8 bits per pixel or fewer, or the bar is not suitable. BuildColorTable must run first: it
// fills the colour ids from 3000 up, then BuildBackgrounds turns ids 3000 and 3001 into three 256
// x 256 bitmaps. The drawing methods stretch those bitmaps through StretchBackground. Dock area
// painting spreads one picture over the whole frame, so neighbouring windows show matching slices
// of it.
IMPLEMENT_DYNCREATE(CUiPaintManagerOffice2003, CUiPaintManagerXP)

using paint::Frame;

namespace {
// Moves v towards 1 by the fraction d when d is positive, or scales it towards 0 when d is
// negative; d = 0 leaves it alone. Shape(0.5, 0.5) gives 0.75 and Shape(0.5, -0.5) gives 0.25.
double Shape(double v, double d) {
  if (d > 0) v = v + (1 - v) * d;
  else if (d < 0) v = v * (1 + d);
  return std::clamp(v, 0.0, 1.0);
}

// The three 256 x 256 backgrounds (dock area, horizontal and vertical bar) of two theme colours.
void MakeOffice2003Backgrounds(COLORREF c0, COLORREF c1, bool bThemed, std::array<std::vector<DWORD>, 3>& out) {
  // The shifted pair b0 and b1 colours the two bar pictures only. The dock area picture below
  // mixes c0 and c1 as they come, themed or not.
  COLORREF b0 = bThemed ? CUiPaintManager::AdjustHls(c0, 0, 0.5, 0.2) : c0;
  COLORREF b1 = bThemed ? CUiPaintManager::AdjustHls(c1, 0, -0.3, -0.2) : c1;
  // Here v = 1 yields the first colour and v = 0 the second. The ch lambda in the dock area branch
  // runs the other way: its w = 0 yields c0 and w = 1 yields c1.
  auto mix = [](COLORREF from0, COLORREF from1, double v) {
    auto ch = [v](int a0, int a1) { return (BYTE)std::clamp(a1 + (a0 - a1) * v, 0.0, 255.0); };
    return RGB(ch(GetRValue(from0), GetRValue(from1)), ch(GetGValue(from0), GetGValue(from1)),
               ch(GetBValue(from0), GetBValue(from1)));
  };
  // Slightly more than the largest d + sqrt(d) in the picture: N is about 381.1, while the far
  // corner (255, 255) reaches about 379.6. So t runs from 1 at the top-left corner to nearly 0 at
  // the opposite one.
  const double N = std::sqrt(131072.0) + std::sqrt(std::sqrt(131072.0));
  for (int i = 0; i < 3; ++i) {
    std::vector<DWORD>& bits = out[i];
    bits.assign(256 * 256, 0);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        COLORREF c;
        if (i == CUiPaintManagerOffice2003::kBmpDockArea) {
          // The distance from the top-left corner counts y at one eighth, so the shade changes
          // mainly from left to right. The corner itself has w = 1, which is pure c1. At x = 255,
          // y = 0 the distance is 255 / 309.6, so w is about 0.18 and the colour is mostly c0.
          double w = 1 - std::sqrt(x * (double)x + (y / 8.0) * (y / 8.0)) / std::sqrt(95846.4);
          auto ch = [w](int a0, int a1) { return (BYTE)std::clamp(a0 + (a1 - a0) * w, 0.0, 255.0); };
          c = RGB(ch(GetRValue(c0), GetRValue(c1)), ch(GetGValue(c0), GetGValue(c1)), ch(GetBValue(c0), GetBValue(c1)));
        } else {
          // Position across the bar's thickness: 1 at the first row or column, 0 at 128 and about
          // -0.99 at 255. A horizontal bar shades along y, a vertical one along x.
          double sPos = 1 - (i == CUiPaintManagerOffice2003::kBmpHorzBar ? y : x) / 128.0;
          if (!bThemed) {
            double d = std::sqrt(x * (double)x + y * (double)y);
            // The cube keeps the sign of sPos but stays near 0 around the middle, so there the
            // diagonal fade t decides the colour, while the edges are pulled hard to b0 and b1. At
            // sPos = 1 the result is b0 whatever t is.
            double t = std::sqrt(std::max(0.0, 1 - (d + std::sqrt(d)) / N));
            c = mix(b0, b1, Shape(t, sPos * sPos * sPos));
          } else {
            // Since the base value is already 1, a positive e changes nothing, and the first half
            // of the picture is flat b0. Past the middle it falls towards b1: sPos = -0.5 gives e
            // = -0.45 and so a mix value of 0.55.
            double e = 0.2 * (4 * sPos + sPos * std::fabs(sPos));
            c = mix(b0, b1, Shape(1, e));
          }
        }
        // A 32-bit DIB pixel is 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue change
        // places here. GetBackgroundPixel swaps them back.
        bits[y * 256 + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      }
  }
}

// Every main frame of a run makes the same backgrounds from the same colours: the last set made is
// kept (the paint managers live on the UI thread).
const std::array<std::vector<DWORD>, 3>& Office2003BackgroundPixels(COLORREF c0, COLORREF c1, bool bThemed) {
  static struct {
    // Needed because black, black and not themed is a valid request that would otherwise match the
    // initial values and return empty vectors.
    bool made = false;
    COLORREF c0 = 0, c1 = 0;
    bool themed = false;
    std::array<std::vector<DWORD>, 3> pixels;
  } last;
  if (!last.made || last.c0 != c0 || last.c1 != c1 || last.themed != bThemed) {
    MakeOffice2003Backgrounds(c0, c1, bThemed, last.pixels);
    last.made = true;
    last.c0 = c0;
    last.c1 = c1;
    last.themed = bThemed;
  }
  return last.pixels;
}
}  // namespace

CUiPaintManagerOffice2003::CUiPaintManagerOffice2003() {
  m_nXpFlags = (m_nXpFlags & ~3) | 4;
  // DrawToolbarChevron picks by position: 0 and 1 are the arrow and the hidden buttons mark for a
  // horizontal bar, 2 and 3 the same pair for a vertical one.
  m_pChevronGlyphs[0] = &GetNamedGlyph(NamedGlyph::ChevronArrowWithBar);
  m_pChevronGlyphs[1] = &GetNamedGlyph(NamedGlyph::SmallHiddenButtonsMark);
  m_pChevronGlyphs[2] = &GetNamedGlyph(NamedGlyph::ChevronArrowWithBarVert);
  m_pChevronGlyphs[3] = &GetNamedGlyph(NamedGlyph::SmallDoubleChevron);
  m_nIdGradient[0] = 3015;
  m_nIdGradient[1] = 3016;
  m_nIdGradient[2] = 3017;
  m_nIdGradient[3] = 3018;
  // A square of 16 x 16 with its corners cut off, placed at the origin. DrawMenuExpandRow centres
  // a copy of it using that same 16.
  const POINT octagon[8] = {{4, 0}, {11, 0}, {15, 4}, {15, 11}, {11, 15}, {4, 15}, {0, 11}, {0, 4}};
  m_rgnButton.CreatePolygonRgn(const_cast<POINT*>(octagon), 8, ALTERNATE);
}

CUiPaintManagerOffice2003::~CUiPaintManagerOffice2003() = default;

// True only when all three pictures exist and the screen has more than 8 bits per pixel. One
// failed bitmap is enough to send the methods that ask here back to the XP drawing.
bool CUiPaintManagerOffice2003::BitmapsReady() const {
  return m_pBackBits[0] && m_pBackBits[1] && m_pBackBits[2] && GetScreenBitsPerPixel() > 8;
}

// Reads straight from the bitmap's memory and returns (COLORREF)-1 when the picture was not built
// or the point lies outside 256 x 256. Callers must test for that value before using the colour.
COLORREF CUiPaintManagerOffice2003::GetBackgroundPixel(int nBitmap, int x, int y) const {
  const DWORD* bits = m_pBackBits[nBitmap];
  if (!bits || x < 0 || y < 0 || x >= 256 || y >= 256) return (COLORREF)-1;
  DWORD p = bits[y * 256 + x];  // top-down, 0x00RRGGBB
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Rebuilds the colours and pictures from scratch. The base table has to be built first, because
// many of the colours below are derived from its entries.
void CUiPaintManagerOffice2003::BuildColorTable() {
  for (int& id : m_nIdCheckArea) id = -1;
  m_nIdSeparator = -1;
  CUiPaintManagerHolder& holder = GetPaintManagerHolder();
  holder.m_nThemeFlags &= ~(CUiPaintManagerHolder::kThemeBound | CUiPaintManagerHolder::kTaskbandRead);
  holder.BindThemeLibrary();
  CUiPaintManagerXP::BuildColorTable();
  // The pixel pointers point into memory owned by the DIB sections, so they must be cleared
  // together with the bitmaps. This also leaves m_bmpBack empty for the Attach in
  // BuildBackgrounds.
  for (int i = 0; i < 3; ++i) {
    m_bmpBack[i].DeleteObject();
    m_pBackBits[i] = nullptr;
    m_sizeBack[i] = CSize(0, 0);
  }
  // With few colours no pictures are made, so the null pointers keep the gradient drawing off. Id
  // 3014 is still mapped because DrawBarBorders uses it without asking for the colour depth.
  if (GetScreenBitsPerPixel() <= 8) {
    MapColor(3014, AppendColor(GetColor(COLOR_BTNSHADOW)));
    return;
  }
  for (CSize& s : m_sizeBack) s = CSize(256, 256);
  const BYTE f = holder.m_nThemeFlags;
  // The theme colours count only when all three bits are set. GetMenuShadowColor and
  // DrawToolbarChevron repeat this test and must stay in step with it, or they would disagree with
  // the table built here.
  const bool themed = (f & 1) && (f & 4) && (f & 8);
  // Appends the colour once and points each listed id at that one entry.
  auto set = [&](std::initializer_list<int> ids, COLORREF c) {
    int index = AppendColor(c);
    for (int id : ids) MapColor(id, index);
  };
  if (!themed) {
    // The order at the end of this branch matters: 3014 and 3017 are taken from kClrXpMenuBack
    // before the last line replaces it with a lighter shade. Ids 3019 to 3024 stay unmapped here,
    // which is why m_nIdCheckArea keeps its -1 values without a theme.
    COLORREF window = GetColor(COLOR_WINDOW), face = GetColor(COLOR_BTNFACE);
    set({3000, 3002, 3010, 3012, 3015, 3025}, window);
    set({3001, 3018}, face);
    set({3003}, AdjustHls(GetColor(COLOR_BTNSHADOW), 0, 0.2, 0));
    set({3004}, AdjustHls(GetColor(COLOR_BTNSHADOW), 0, 0.25, 0));
    set({3005}, AdjustHls(GetColor(COLOR_BTNSHADOW), 0, -0.1, 0));
    set({3006, 3007}, AdjustHls(GetColor(kClrXpHoverFace), 0, 0.3, 0));
    set({3008, 3009}, AdjustHls(GetColor(kClrXpHoverFace), 0, 0.6, 0));
    set({3011}, AdjustHls(GetColor(COLOR_BTNFACE), 0, -0.2, 0));
    set({3013}, GetColor(COLOR_3DDKSHADOW));
    set({3014}, AdjustHls(GetColor(kClrXpMenuBack), 0, -0.05, 0));
    set({3016}, GetColor(kClrXpFace));
    set({3017}, GetColor(kClrXpMenuBack));
    set({kClrXpMenuBack}, AdjustHls(GetColor(kClrXpMenuBack), 0, 0.3, 0));
  } else {
    const COLORREF* T = holder.m_clrTaskband;
    // The base colour B takes hue and saturation from the fill hint and its lightness from halfway
    // between the two edge colours: 0.9 and 0.5 would give 0.7. Mind the argument orders: RgbToHls
    // returns hue, saturation, lightness, while HlsToRgb takes hue, lightness, saturation.
    double h, s, lLight, lShadow, tmp;
    RgbToHls(T[CUiPaintManagerHolder::FillColorHint], h, s, tmp);
    RgbToHls(T[CUiPaintManagerHolder::EdgeLight], tmp, tmp, lLight);
    RgbToHls(T[CUiPaintManagerHolder::EdgeShadow], tmp, tmp, lShadow);
    const COLORREF B = HlsToRgb(h, (lLight + lShadow) / 2, s), A = T[CUiPaintManagerHolder::AccentColorHint];
    set({1000, 2000}, AdjustHls(B, 0, 0.2, 0));
    set({1001}, AdjustHls(A, 0, 0.6, 0.45));
    set({1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 2008}, AdjustHls(B, 0, -0.25, 0));
    // These ids point at a system colour's own slot instead of an appended copy. For 2010 further
    // down that means it follows the COLOR_BTNSHADOW value written to m_colors at the end of this
    // branch.
    MapColor(1010, COLOR_BTNTEXT);
    MapColor(1011, COLOR_BTNTEXT);
    MapColor(2006, COLOR_BTNTEXT);
    // Red is moved 40 percent of its remaining way to 255 and green 20 percent, while blue stays,
    // which warms the tint. A value of 200 becomes 222 in red and 211 in green.
    COLORREF u = AdjustHls(B, 0, 0.95, -0.05);
    set({2001}, AdjustHls(RGB(GetRValue(u) + MulDiv(255 - GetRValue(u), 40, 100),
                              GetGValue(u) + MulDiv(255 - GetGValue(u), 20, 100), GetBValue(u)),
                          0, 0.06, 0.05));
    set({2002}, RGB(GetRValue(B) * 857 / 1000, GetGValue(B) * 857 / 1000, GetBValue(B) * 857 / 1000));
    set({2003}, AdjustHls(A, 0, -0.3, 0.45));
    set({2004}, AdjustHls(AdjustHls(AdjustHls(B, 0, 0.2, 0), 0, -0.25, 0.1), 0, -0.5, 0));
    set({2005}, RGB(GetRValue(B) * 999 / 1000, GetGValue(B) * 995 / 1000, GetBValue(B) * 995 / 1000));
    set({2007}, AdjustHls(B, 0, -0.68, 0));
    set({2009}, AdjustHls(B, 0, 0.5, 0));
    MapColor(2010, COLOR_BTNSHADOW);
    set({3000, 3017}, AdjustHls(B, 0, 0.3, 0));
    set({3001}, AdjustHls(B, 0, 0, 0.1));
    set({3002}, AdjustHls(B, 0, 0.95, -0.05));
    set({3003, 3005}, AdjustHls(B, 0, -0.6, 0));
    set({3004}, AdjustHls(B, 0, -0.1, 0));
    set({3006}, AdjustHls(A, 0, 0.85, 0));
    set({3007, 3022}, AdjustHls(A, 0, -0.05, 0));
    set({3008}, AdjustHls(A, 0, 0.3, 0));
    set({3009}, AdjustHls(A, 0, -0.3, 0));
    set({3010}, AdjustHls(B, 0, 0.98, 0));
    set({3011}, AdjustHls(B, 0, -0.45, 0));
    set({3012}, AdjustHls(B, 0, 0.97, 0));
    set({3013}, AdjustHls(B, 0, -0.97, 0));
    set({3014}, AdjustHls(GetColor(kClrXpMenuBack), 0, -0.05, 0));
    set({3015}, AdjustHls(B, 0, 0.75, 0));
    set({3016}, AdjustHls(AdjustHls(B, 0, 0.2, 0), 0, -0.1, 0));
    set({3018}, AdjustHls(B, 0, -0.25, 0));
    set({3019}, AdjustHls(A, 0, 0.8, 0));
    set({3020}, AdjustHls(A, 0, 0.2, 0));
    set({3021}, AdjustHls(A, 0, 0.4, 0));
    set({3023}, AdjustHls(A, 0, -0.3, 0.75));
    set({3024}, AdjustHls(A, 0, 0.5, 0));
    set({3025}, AdjustHls(B, 0, 0.77, 0));
    // The theme's colours stand in for the system's until the next refresh.
    m_colors[COLOR_BTNFACE] = B;
    m_colors[COLOR_BTNSHADOW] = AdjustHls(B, 0, -0.45, 0.1);
    m_colors[COLOR_BTNHIGHLIGHT] = AdjustHls(B, 0, 0.75, 0);
    m_colors[COLOR_3DDKSHADOW] = AdjustHls(B, 0, -0.75, 0);
    m_colors[COLOR_3DLIGHT] = AdjustHls(B, 0, 0.45, 0.1);
    // Gives the six check area slots the ids 3019 to 3024, which only this branch maps. Setting
    // the separator id likewise switches on the edge line in PaintBarBackground.
    for (int i = 0; i < 6; ++i) m_nIdCheckArea[i] = 3019 + i;
    m_nIdSeparator = 3005;
  }
  // Has to come last, since it reads ids 3000 and 3001 from the finished table.
  BuildBackgrounds(themed);
}

// Copies the cached pixels into DIB sections owned by this object. It expects m_bmpBack to be
// empty and the pointers to be null, as BuildColorTable leaves them.
void CUiPaintManagerOffice2003::BuildBackgrounds(bool bThemed) {
  const COLORREF c0 = GetColor(3000), c1 = GetColor(3001);
  const std::array<std::vector<DWORD>, 3>& pixels = Office2003BackgroundPixels(c0, c1, bThemed);
  for (int i = 0; i < 3; ++i) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 256;
    // A negative height makes the bitmap top-down, so row y of the pixel array is row y of the
    // picture. At 32 bits a row needs no padding, which lets one memcpy fill the whole bitmap.
    bi.bmiHeader.biHeight = -256;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP h = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // On failure the pointer stays null, and the drawing methods find that out through
    // BitmapsReady or their own pointer test.
    if (!h || !bits) {
      if (h) ::DeleteObject(h);
      continue;
    }
    m_bmpBack[i].Attach(h);
    m_pBackBits[i] = (DWORD*)bits;
    std::memcpy(m_pBackBits[i], pixels[i].data(), pixels[i].size() * sizeof(DWORD));
  }
}

// Stretches the whole picture over rcDest, which may reach far outside the window being painted.
// Callers rely on clipping to show just the part they need.
void CUiPaintManagerOffice2003::StretchBackground(CDC& dc, int nBitmap, const CRect& rcDest) {
  CDC* src = GetCachedDC(0, &m_bmpBack[nBitmap]);
  if (!src) return;
  int mode = dc.SetStretchBltMode((GetPaintManagerHolder().m_nSystemFlags & 0x10) ? HALFTONE : COLORONCOLOR);
  // GDI asks for the brush origin to be set again after switching to HALFTONE, otherwise the
  // pattern can be misaligned.
  dc.SetBrushOrg(0, 0);
  dc.StretchBlt(rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), src, 0, 0, 256, 256, SRCCOPY);
  dc.SetStretchBltMode(mode);
}

// Returns (COLORREF)-1 when no complete set of theme colours is available, so callers must check
// for it before drawing with the result.
COLORREF CUiPaintManagerOffice2003::GetMenuShadowColor() {
  const CUiPaintManagerHolder& h = GetPaintManagerHolder();
  if ((h.m_nThemeFlags & 1) && (h.m_nThemeFlags & 4) && (h.m_nThemeFlags & 8))
    return h.m_clrTaskband[CUiPaintManagerHolder::FillColorHint];
  return (COLORREF)-1;
}

void CUiPaintManagerOffice2003::AdjustToolbarClientRect(CControlBar*, CRect& rc) {
  if (GetScreenBitsPerPixel() <= 8) rc.DeflateRect(1, 1);
}

int CUiPaintManagerOffice2003::GetToolbarRowGap(CControlBar* pBar) {
  if (GetScreenBitsPerPixel() > 8 && UiBar::IsFloating(pBar)) return 0;
  return CUiPaintManagerXP::GetToolbarRowGap(pBar);
}

// Row backgrounds are for visible, floating, plain tool bars that have a dock site. Docked bars
// get their picture from DrawBarClientArea instead.
bool CUiPaintManagerOffice2003::HasToolbarRowBackground(CControlBar* pBar) {
  return GetScreenBitsPerPixel() > 8 && pBar && UiBar::IsFloating(pBar) && pBar->m_pDockSite && pBar->IsVisible() &&
         IsUiKindOf(pBar, "CUiToolControlBar") && UiBar::IsPlainToolBar(pBar);
}

// Uses the same colours and direction as the floating case in DrawDockerBackground. Change both
// together, or controls on a floating bar will stand out from it.
void CUiPaintManagerOffice2003::DrawToolbarRowBackground(CDC& dc, CControlBar*, int, const CRect& rc) {
  FillGradientRect(dc, rc, GetColor(3016), GetColor(3010), true, 256);
}

int CUiPaintManagerOffice2003::GetMenuCheckCellSize() {
  return std::max(::GetSystemMetrics(SM_CYMENUCHECK), 18);
}

CSize CUiPaintManagerOffice2003::GetBarRoundedCornerSize() { return m_sizeCorner; }
COLORREF CUiPaintManagerOffice2003::GetIconBlendColor() { return GetColor(COLOR_BTNFACE); }
double CUiPaintManagerOffice2003::GetIconBlendRatio() { return 0.7; }
// Depends on the colour depth alone and ignores its window, which is why DrawComboBoxFrame may
// pass null.
bool CUiPaintManagerOffice2003::HasDockerBackground(CWnd*, LPARAM) { return GetScreenBitsPerPixel() > 8; }

void CUiPaintManagerOffice2003::DrawBarSeparator(CDC& dc, const CRect& rc, bool bHorz, bool bTransparent,
                                                 CObject* pBar, LPARAM lParam) {
  bool ours = IsUiKindOf(pBar, "CUiToolControlBar") || IsUiKindOf(pBar, "CUiBarButton");
  if (!ours || GetScreenBitsPerPixel() <= 8) {
    CUiPaintManagerXP::DrawBarSeparator(dc, rc, bHorz, bTransparent, pBar, lParam);
    return;
  }
  if (!bTransparent) dc.FillSolidRect(&rc, GetColor(kClrFace));
  // The strip is two pixels thick, so Draw3dRect leaves one line of 3011 beside one line of 3010,
  // an etched groove. In a horizontal bar it stands upright: a width of 20 gives c = 10 and
  // columns 9 and 10.
  CRect strip;
  if (bHorz) {
    int c = rc.left + rc.Width() / 2;
    strip.SetRect(c - 1, rc.top + 3, c + 1, rc.bottom - 4);
  } else {
    int c = rc.top + rc.Height() / 2;
    strip.SetRect(rc.left + 4, c - 1, rc.right - 5, c + 1);
  }
  dc.Draw3dRect(&strip, GetColor(3011), GetColor(3010));
}

void CUiPaintManagerOffice2003::DrawBarBorders(CDC& dc, BarBordersDrawInfo& info) {
  if (info.m_nKind == 2) {
    Frame(dc, info.m_rcItem, GetColor(3014));
    return;
  }
  CUiPaintManagerXP::DrawBarBorders(dc, info);
}

// Converts the frame's client area into pWnd's client coordinates and stretches the dock picture
// over all of it. A window 100 pixels in from the left of an 800 pixel frame gets a target from
// -100 to 700, so its slice lines up with its neighbours'. Without a frame nothing is painted.
void CUiPaintManagerOffice2003::PaintFrameBackground(CDC& dc, CWnd* pWnd, CFrameWnd* pFrame) {
  if (!pFrame) return;
  CRect rc;
  pFrame->GetClientRect(&rc);
  pFrame->ClientToScreen(&rc);
  pWnd->ScreenToClient(&rc);
  StretchBackground(dc, kBmpDockArea, rc);
}

// Paints the bar picture in coordinates that start at the window's top-left corner. The pixels
// outside the rounded corners are left as they were, so DrawBarClientArea paints the frame
// background first.
void CUiPaintManagerOffice2003::PaintBarBackground(CDC& dc, CControlBar* pBar, bool bHorz) {
  CRect rc;
  pBar->GetWindowRect(&rc);
  rc.OffsetRect(-rc.left, -rc.top);
  CRgn round, lead, clip;
  round.CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1, m_sizeCorner.cx, m_sizeCorner.cy);
  // Only the trailing corners are round.
  if (bHorz) lead.CreateRectRgn(rc.left, rc.top, rc.left + m_sizeCorner.cx + 2, rc.bottom);
  else lead.CreateRectRgn(rc.left, rc.top, rc.right, rc.top + m_sizeCorner.cy + 2);
  // CombineRgn needs an existing region as its target, hence the empty one. Joining the rectangle
  // to the rounded shape fills the leading corners square again.
  clip.CreateRectRgn(0, 0, 0, 0);
  clip.CombineRgn(&round, &lead, RGN_OR);
  int saved = dc.SaveDC();
  dc.SelectClipRgn(&clip, RGN_AND);
  StretchBackground(dc, bHorz ? kBmpHorzBar : kBmpVertBar, rc);
  if (m_nIdSeparator >= 0) {
    if (bHorz) dc.FillSolidRect(rc.left, rc.bottom - 2, rc.Width(), 1, GetColor(m_nIdSeparator));
    else dc.FillSolidRect(rc.right - 2, rc.top, 1, rc.Height(), GetColor(m_nIdSeparator));
  }
  dc.RestoreDC(saved);
}

// Climbs from pWnd to the first plain tool bar or the first window that is not a child, and paints
// the matching part of that background in pWnd's coordinates. Returns false when nothing was
// painted, so the caller still has to fill the area itself.
bool CUiPaintManagerOffice2003::DrawDockerBackground(CDC& dc, CWnd* pWnd, LPARAM) {
  if (!m_pBackBits[kBmpDockArea] || !HasDockerBackground(pWnd) || !pWnd) return false;
  for (CWnd* w = pWnd; w && ::IsWindow(AfxHwndOf(w)); w = w->GetParent()) {
    bool child = (w->GetStyle() & WS_CHILD) != 0;
    if (child && IsUiKindOf(w, "CUiToolControlBar")) {
      CControlBar* bar = (CControlBar*)w;
      // In this loop, continue moves on to the parent: a bar that is not plain, like any other
      // child window, takes the background of what lies behind it.
      if (!UiBar::IsPlainToolBar(bar)) continue;
      CRect rc;
      w->GetClientRect(&rc);
      w->ClientToScreen(&rc);
      pWnd->ScreenToClient(&rc);
      if (UiBar::IsFloating(bar)) FillGradientRect(dc, rc, GetColor(3016), GetColor(3010), true, 256);
      else StretchBackground(dc, UiBar::IsDockedVertically(bar) ? kBmpVertBar : kBmpHorzBar, rc);
      return true;
    }
    if (child) continue;
    if (w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
      PaintFrameBackground(dc, pWnd, (CFrameWnd*)w);
      return true;
    }
    return false;
  }
  return false;
}

void CUiPaintManagerOffice2003::DrawBarClientArea(CDC& dc, const CRect& rc, CControlBar* pBar, LPARAM lParam) {
  bool eligible = BitmapsReady() && UiBar::IsPlainToolBar(pBar) && !UiBar::IsFloating(pBar);
  if (!eligible) {
    CUiPaintManagerXP::DrawBarClientArea(dc, rc, pBar, lParam);
    return;
  }
  PaintFrameBackground(dc, pBar, pBar->GetParentFrame());
  // Vertical shading is used only for a bar docked at the frame but not horizontally. A bar that
  // is not docked at the frame counts as horizontal.
  bool horz = UiBar::IsDockedHorizontally(pBar) || !UiBar::IsDockedAtFrame(pBar);
  PaintBarBackground(dc, pBar, horz);
}

void CUiPaintManagerOffice2003::DrawDockBarClientArea(CDC& dc, const CRect& rc, CControlBar* pDockBar,
                                                      LPARAM lParam) {
  if (m_pBackBits[kBmpDockArea] && GetScreenBitsPerPixel() > 8 && pDockBar &&
      (IsUiKindOf(pDockBar, "CUiDockOuterBar") || pDockBar->IsDockBar())) {
    PaintFrameBackground(dc, pDockBar, pDockBar->GetParentFrame());
    return;
  }
  CUiPaintManagerXP::DrawDockBarClientArea(dc, rc, pDockBar, lParam);
}

void CUiPaintManagerOffice2003::DrawDockingFrame(CDC& dc, DockingFrameDrawInfo& info) {
  CControlBar* bar = info.m_pHelperSrc && info.m_pHelperSrc->IsKindOf(RUNTIME_CLASS(CControlBar))
                         ? (CControlBar*)info.m_pHelperSrc
                         : nullptr;
  if (!bar || UiBar::IsFloating(bar) || !BitmapsReady()) {
    CUiPaintManagerXP::DrawDockingFrame(dc, info);
    return;
  }
  CFrameWnd* frame = bar->GetParentFrame();
  if (!frame) return;
  CRect rc;
  frame->GetClientRect(&rc);
  frame->ClientToScreen(&rc);
  CRect win;
  bar->GetWindowRect(&win);
  // Unlike PaintFrameBackground, this offsets by the bar's window corner and not its client
  // corner, because the target coordinates start at the window's edge. A frame client area at
  // (300, 200) and a bar at (310, 250) give a left of -10 and a top of -50.
  rc.OffsetRect(-win.left, -win.top);
  StretchBackground(dc, kBmpDockArea, rc);
}

void CUiPaintManagerOffice2003::DrawGripper(CDC& dc, GripperDrawInfo& info) {
  CControlBar* bar = info.m_pHelperSrc && info.m_pHelperSrc->IsKindOf(RUNTIME_CLASS(CControlBar))
                         ? (CControlBar*)info.m_pHelperSrc
                         : nullptr;
  if (!bar || info.m_bFloating || UiBar::IsFloating(bar) || !BitmapsReady()) {
    CUiPaintManagerXP::DrawGripper(dc, info);
    return;
  }
  if (!info.m_bSideBar) {
    if (UiBar::IsPlainToolBar(bar)) PaintBarBackground(dc, bar, info.m_bHorz);
    // A line of dots with a light shadow.
    const CRect& g = info.m_rcGripper;
    COLORREF light = GetColor(3002), dark = GetColor(3003);
    if (info.m_bHorz) {
      // Dots sit 4 pixels apart and the remainder goes before the first one: a height of 22 gives
      // 5 dots starting 2 pixels down. The light square is drawn first, one pixel down and right,
      // so the dark one covers their shared pixel.
      int x = g.left + (g.Width() - 2) / 2 + 1, len = g.Height(), count = len / 4, y = g.top + len % 4;
      for (int i = 0; i < count; ++i, y += 4) {
        dc.FillSolidRect(x + 1, y + 1, 2, 2, light);
        dc.FillSolidRect(x, y, 2, 2, dark);
      }
    } else {
      int y = g.top + (g.Height() - 2) / 2 + 1, len = g.Width(), count = len / 4, x = g.left + len % 4;
      for (int i = 0; i < count; ++i, x += 4) {
        dc.FillSolidRect(x + 1, y + 1, 2, 2, light);
        dc.FillSolidRect(x, y, 2, 2, dark);
      }
    }
    return;
  }
  info.m_bCaptionOfStyle = true;
  // An inactive side bar gets a 4 pixel gradient band here, before the base class draws the rest
  // of the caption over it. An active one leaves its background to the base class.
  info.m_bSkipBackground = !info.m_bActive;
  if (!info.m_bActive) {
    CRect band(info.m_rcBar);
    band.bottom = band.top + 4;
    FillGradientRect(dc, band, GetColor(3000), GetColor(3001), false, 256);
  }
  CUiPaintManagerXP::DrawGripper(dc, info);
}

void CUiPaintManagerOffice2003::DrawToolbarChevron(CDC& dc, const CRect& rcIn, bool bHorz, bool bNoHiddenButtons,
                                                   bool bEnabled, bool bPushed, bool bHover, CControlBar* pBar,
                                                   LPARAM lParam, bool bTransparent) {
  if (!pBar || !UiBar::IsPlainToolBar(pBar) || UiBar::IsFloating(pBar) || !pBar->IsVisible() || !BitmapsReady()) {
    CUiPaintManagerXP::DrawToolbarChevron(dc, rcIn, bHorz, bNoHiddenButtons, bEnabled, bPushed, bHover, pBar,
                                          lParam, bTransparent);
    return;
  }
  CRect rc(rcIn);
  rc.NormalizeRect();
  CRect bar;
  pBar->GetClientRect(&bar);
  // The face is extended to the bar's far edge so that its rounded end meets the bar's. The glyphs
  // further down are still placed by rc, the button's own rectangle.
  CRect area(rc);
  if (bHorz) area.right = std::max(area.right, bar.right);
  else area.bottom = std::max(area.bottom, bar.bottom);
  CRgn round;
  round.CreateRoundRectRgn(area.left, area.top, area.right + 1, area.bottom + 1, m_sizeCorner.cx, m_sizeCorner.cy);
  int saved = dc.SaveDC();
  dc.SelectClipRgn(&round, RGN_AND);
  const BYTE f = GetPaintManagerHolder().m_nThemeFlags;
  bool themed = (f & 1) && (f & 4) && (f & 8);
  if (bHover && !bPushed) {
    FillGradientRect(dc, area, GetColor(bHorz ? 3007 : 3006), GetColor(bHorz ? 3006 : 3007), bHorz, 256);
  } else if (bPushed) {
    FillGradientRect(dc, area, GetColor(bHorz ? 3009 : 3008), GetColor(bHorz ? 3008 : 3009), bHorz, 256);
  } else if (themed) {
    FillGradientRect(dc, area, GetColor(3005), GetColor(3004), bHorz, 256);
  } else {
    // Without a theme the gradient covers only the first three fifths and the rest is solid 3005:
    // a height of 25 splits into 15 and 10.
    CRect g(area), rest(area);
    if (bHorz) g.bottom = area.top + area.Height() * 3 / 5, rest.top = g.bottom;
    else g.right = area.left + area.Width() * 3 / 5, rest.left = g.right;
    FillGradientRect(dc, g, GetColor(3005), GetColor(3004), bHorz, 256);
    dc.FillSolidRect(&rest, GetColor(3005));
  }
  dc.RestoreDC(saved);
  const CUiPaintGlyph& arrow = *m_pChevronGlyphs[bHorz ? 0 : 2];
  const CUiPaintGlyph& mark = *m_pChevronGlyphs[bHorz ? 1 : 3];
  CPoint pa, pm;
  if (bHorz) {
    pa = CPoint(rc.left + (rc.Width() - arrow.m_nWidth) / 2, rc.bottom - 3 - arrow.m_nHeight);
    pm = CPoint(rc.left + (rc.Width() - mark.m_nWidth) / 2, rc.top + 4);
  } else {
    pa = CPoint(rc.left + 3, rc.top + (rc.Height() - arrow.m_nHeight) / 2);
    pm = CPoint(rc.right - 4 - mark.m_nWidth, rc.top + (rc.Height() - mark.m_nHeight) / 2);
  }
  COLORREF light[2] = {0, GetColor(3012)}, dark[2] = {0, GetColor(3013)};
  // The light copy goes first, shifted by one pixel, and the dark copy lands on top at the true
  // position. The list holds pointers to the two arrays, so comparing c with light tells the
  // passes apart.
  for (auto* c : {light, dark}) {
    int d = c == light ? 1 : 0;
    DrawGlyph(dc, pa.x + d, pa.y + d, arrow, c);
    if (!bNoHiddenButtons) DrawGlyph(dc, pm.x + d, pm.y + d, mark, c);
  }
}

void CUiPaintManagerOffice2003::DrawMenuExpandRow(CDC& dc, const CRect& rc, bool bPushed, LPARAM lParam,
                                                  CWnd* pPopup, LPARAM lParam2) {
  if (!BitmapsReady() || !m_rgnButton.GetSafeHandle()) {
    CUiPaintManagerXP::DrawMenuExpandRow(dc, rc, bPushed, lParam, pPopup, lParam2);
    return;
  }
  DrawExpandRowFace(dc, rc, bPushed, pPopup);
  CRgn button;
  button.CreateRectRgn(0, 0, 0, 0);
  // Works on a copy because OffsetRgn moves the region itself: shifting m_rgnButton would add up
  // from one paint to the next. CopyRgn also needs a region that already exists, hence the empty
  // one above.
  button.CopyRgn(&m_rgnButton);
  CPoint org(rc.left + (rc.Width() - 16) / 2, rc.top + (rc.Height() - 16) / 2);
  button.OffsetRgn(org);
  CBrush brush(GetColor(3025));
  dc.FillRgn(&button, &brush);
  COLORREF colors[2] = {0, GetColor(kClrText)};
  DrawGlyphCentered(dc, rc, GetNamedGlyph(NamedGlyph::DoubleChevron), colors);
}

void CUiPaintManagerOffice2003::DrawComboBoxFrame(CDC& dc, ComboFrameDrawInfo& info) {
  bool eligible = info.HasDefaultColors() &&
                  (info.m_pHelperSrc && (info.m_pHelperSrc->IsKindOf(RUNTIME_CLASS(CComboBox)) ||
                                         IsUiKindOf(info.m_pHelperSrc, "CUiBarButton"))) &&
                  HasDockerBackground(nullptr) && BitmapsReady();
  if (!eligible) {
    CUiPaintManagerXP::DrawComboBoxFrame(dc, info);
    return;
  }
  CRect rc(info.m_rcItem);
  int thumb = ::GetSystemMetrics(SM_CXHTHUMB);
  int saved = dc.SaveDC();
  CRect edit(rc);
  // Keeps the background off the edit part. With a width of 100 and a thumb of 17 the excluded
  // part ends at 81, exactly where the drop button computed below begins.
  edit.right -= thumb + 2;
  dc.ExcludeClipRect(&edit);
  // Only a real combo box may be cast to a window here; for a CUiBarButton this step is skipped.
  if (info.m_pHelperSrc->IsKindOf(RUNTIME_CLASS(CComboBox))) DrawDockerBackground(dc, (CWnd*)info.m_pHelperSrc);
  dc.RestoreDC(saved);
  COLORREF window = GetColor(COLOR_WINDOW);
  Frame(dc, rc, window);
  CRect in(rc);
  in.DeflateRect(1, 1);
  Frame(dc, in, window);
  bool lit = info.m_bHover || info.m_bPushed;
  if (lit) Frame(dc, rc, GetColor(kClrXpHoverBorder));
  CRect button(in);
  button.DeflateRect(1, 1);
  button.left = button.right - thumb;
  DrawComboDropButton(dc, button, lit, info.m_bPushed, info.m_bEnabled);
}

// Paints the place where a popup menu meets the button it opened from. The menu's cookie object
// has to be a visible, docked tool bar, otherwise the XP drawing takes over.
void CUiPaintManagerOffice2003::DrawMenuJoinArea(CDC& dc, const CRect& rc, const CRect& rcExclude, int nSide,
                                                 CWnd* pPopup, LPARAM lParam) {
  auto* menu = pPopup && pPopup->IsKindOf(RUNTIME_CLASS(CUiPopupMenuWnd)) ? (CUiPopupMenuWnd*)pPopup : nullptr;
  CObject* source = menu ? menu->GetCookieObject() : nullptr;
  auto* bar = source && source->IsKindOf(RUNTIME_CLASS(CUiToolControlBar)) ? (CUiToolControlBar*)source : nullptr;
  if (!bar || !::IsWindow(AfxHwndOf(bar)) || !bar->IsWindowVisible() || bar->IsFloating() || !BitmapsReady()) {
    CUiPaintManagerXP::DrawMenuJoinArea(dc, rc, rcExclude, nSide, pPopup, lParam);
    return;
  }
  if (rc.IsRectEmpty()) return;
  CUiBarButton* button = bar->GetButton(bar->m_nMenuTrackingIndex);
  if (button && button == bar->m_pExpandButton && !bar->IsMenuBar()) {
    if (IsThemedOffice()) return;
    // The toolbar's rounded corner next to the chevron's menu.
    CSize c = m_sizeCorner;
    // Fills the bar's rounded corner with 3008, one of the two colours of the pushed chevron. The
    // side decides which corners are covered; side 2 needs both the top and the bottom one.
    auto block = [&](int x, int y, int cx) { dc.FillSolidRect(x, y, cx, c.cy, GetColor(3008)); };
    switch (nSide) {
      case 1: block(rc.right - (c.cx + 2), rc.bottom - c.cy, c.cx + 2); break;
      case 4: block(rc.right - (c.cx + 1), rc.bottom - c.cy + 1, c.cx + 1); break;
      case 2:
        block(rc.right - (c.cx + 2), rc.top, c.cx + 2);
        block(rc.right - (c.cx + 2), rc.bottom - c.cy, c.cx + 2);
        break;
      default: block(rc.right - (c.cx + 2), rc.bottom - c.cy, c.cx + 2); break;
    }
    return;
  }
  // The border is left open where rcExclude lies. Shrinking that rectangle by one pixel at both
  // ends keeps the end pixels of the line: 10 to 40 becomes 11 to 39.
  CRect ex(rcExclude);
  if (nSide <= 2)
    ex.DeflateRect(1, 0);
  else
    ex.DeflateRect(0, 1);
  if (bar->IsMenuBar()) {
    dc.FillSolidRect(&rc, GetColor(kClrXpMenuBack));
    // The top-left quarter of the bar picture, so the join carries on the bar's own shading.
    int saved = dc.SaveDC();
    dc.IntersectClipRect(&rc);
    StretchBackground(dc, kBmpHorzBar, CRect(rc.left, rc.top, rc.left + 2 * rc.Width(), rc.top + 2 * rc.Height()));
    dc.RestoreDC(saved);
  } else {
    dc.FillSolidRect(&rc, GetColor(kClrXpFace));
  }
  dc.ExcludeClipRect(&ex);
  Frame(dc, rc, GetColor(kClrXpMenuBorder));
  dc.SelectClipRgn(nullptr);
}
