// Stateless paint helpers shared by the styles and the framework's windows: colour arithmetic,
// banded gradients, transparent blits, generated icons, monitor areas and skin images.
#include <algorithm>
#include <cmath>

#include "docking/PaintManager.h"
#include "docking/UiBufferedDC.h"
#include "foundation/ProgramPaths.h"

// Each channel is mirrored in 0 to 255, so inverting twice gives the first colour back. Mid greys
// hardly change: 128 becomes 127.
COLORREF CUiPaintManager::InvertRGB(COLORREF clr) {
  return RGB(255 - GetRValue(clr), 255 - GetGValue(clr), 255 - GetBValue(clr));
}

// Gives hue, saturation and lightness as fractions from 0 to 1. The output order is h, s, l, while
// HlsToRgb takes h, l, s, so the two argument lists can't be copied from one another. The factor
// is 1/255.
void CUiPaintManager::RgbToHls(COLORREF clr, double& h, double& s, double& l) {
  double r = GetRValue(clr) * 0.00392156862745098, g = GetGValue(clr) * 0.00392156862745098,
         b = GetBValue(clr) * 0.00392156862745098;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2;
  // A grey has no hue, and d would be 0 in the divisions below. Hue and saturation are both set to
  // 0 instead.
  if (mx == mn) {
    s = 0;
    h = 0;
    return;
  }
  double d = mx - mn;
  s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  // The largest channel picks the third of the colour circle and the other two give the offset,
  // counted in sixths. Pure blue gives 4 + 0, which is 4/6 = 0.667 after the division.
  if (r == mx) h = (g - b) / d;
  else if (g == mx) h = 2 + (b - r) / d;
  else h = 4 + (r - g) / d;
  h /= 6;
  // Reds that lean towards blue come out negative and are moved up one turn. RGB(255, 0, 128)
  // gives about -0.084, which becomes 0.916.
  if (h < 0) h += 1;
}

namespace {
// One channel as a function of hue: it rises from m1 to m2 over the first sixth, stays at m2 up to
// one half, falls back until two thirds and rests at m1. The single wrap in each direction is
// enough because callers shift a hue in 0 to 1 by one third at most.
double HueToChannel(double m1, double m2, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (h * 6 < 1) return m1 + (m2 - m1) * h * 6;
  if (h * 2 < 1) return m2;
  if (h * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}
// The cast truncates, so 0.5 gives 127. The clamp keeps small rounding errors outside 0 to 1 from
// wrapping around in the byte.
BYTE ToByte(double v) { return (BYTE)std::clamp(v * 255, 0.0, 255.0); }
}  // namespace

COLORREF CUiPaintManager::HlsToRgb(double h, double l, double s) {
  // Without saturation the hue has no effect and the three channels equal the lightness.
  if (s == 0) return RGB(ToByte(l), ToByte(l), ToByte(l));
  // m2 is the highest and m1 the lowest channel value, and their mean is l. With l = 0.5 and s = 1
  // they are 1 and 0; with s = 0.5 they are 0.75 and 0.25.
  double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  double m1 = 2 * l - m2;
  return RGB(ToByte(HueToChannel(m1, m2, h + 1.0 / 3)), ToByte(HueToChannel(m1, m2, h)),
             ToByte(HueToChannel(m1, m2, h - 1.0 / 3)));
}

// The same conversion as HlsToRgb, but with the hue in degrees and in float arithmetic. The hue
// may lie outside 0 to 360, since it is brought back by whole turns; lightness and saturation are
// fractions from 0 to 1.
COLORREF CUiPaintManager::HlsDegreesToRgb(double hue, double lum, double sat) {
  float h = (float)hue, l = (float)lum, s = (float)sat;
  auto ch = [](float m1, float m2, float hh) {
    while (hh > 360) hh -= 360;
    while (hh < 0) hh += 360;
    if (hh < 60) return m1 + (m2 - m1) * hh / 60;
    if (hh < 180) return m2;
    if (hh < 240) return m1 + (m2 - m1) * (240 - hh) / 60;
    return m1;
  };
  auto byte = [](float v) { return (BYTE)std::clamp(v * 255.0f, 0.0f, 255.0f); };
  if (s == 0) return RGB(byte(l), byte(l), byte(l));
  float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s;
  float m1 = 2 * l - m2;
  return RGB(byte(ch(m1, m2, h + 120)), byte(ch(m1, m2, h)), byte(ch(m1, m2, h - 120)));
}

COLORREF CUiPaintManager::AdjustHls(COLORREF clr, double dh, double dl, double ds) {
  double h, s, l;
  RgbToHls(clr, h, s, l);
  auto adj = [](double v, double d) {
    if (d > 0) v = v + (1 - v) * d;
    else if (d < 0) v = v * (1 + d);
    return std::clamp(v, 0.0, 1.0);
  };
  // The hue is treated like the other two and stops at 0 or 1 without going round the circle. A
  // grey arrives with hue 0, so raising its saturation turns it reddish.
  return HlsToRgb(adj(h, dh), adj(l, dl), adj(s, ds));
}

int CUiPaintManager::GetScreenBitsPerPixel() {
  // An information context: asked on every gradient and bar paint, and a screen DC would first
  // bring the whole screen up to date.
  HDC hdc = ::CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  int bits = ::GetDeviceCaps(hdc, BITSPIXEL);
  ::DeleteDC(hdc);
  return bits;
}

// Paints the gradient as at most nSteps solid bands, and never more bands than there are pixels
// along its direction.
void CUiPaintManager::FillGradientRect(CDC& dc, const CRect& rc, COLORREF clrStart, COLORREF clrEnd,
                                       bool bVertical, int nSteps) {
  if (rc.IsRectEmpty()) return;
  int extent = bVertical ? rc.Height() : rc.Width();
  int steps = std::min(nSteps, extent);
  bool palette = GetScreenBitsPerPixel() <= 8;
  // With 256 colours or fewer the bands are kept at least 4 pixels deep. An extent of 100 with 50
  // steps would give 2 pixels each, so steps drops to 25.
  if (palette && steps > 0 && extent / steps < 4) steps = extent / 4;
  // Reached with 0 when nSteps is not positive, or on a palette display when the extent is under 4
  // pixels. Nothing is painted then, and the divisions below are not run with a zero divisor.
  if (steps <= 0) return;
  for (int i = 0; i < steps; ++i) {
    // The first band has exactly the start colour, while the last stops one step before the end
    // colour. From 0 to 100 in 4 steps the values are 0, 25, 50 and 75.
    COLORREF c = RGB((GetRValue(clrStart) * (steps - i) + GetRValue(clrEnd) * i) / steps,
                     (GetGValue(clrStart) * (steps - i) + GetGValue(clrEnd) * i) / steps,
                     (GetBValue(clrStart) * (steps - i) + GetBValue(clrEnd) * i) / steps);
    // Bands follow each other without gaps; the start colour lies at the left or at the bottom.
    CRect band;
    // Both edges come from the same MulDiv formula, so one band's end is the next one's start
    // despite rounding. A width of 10 in 4 steps gives edges 0, 3, 5, 8 and 10.
    if (bVertical)
      band.SetRect(rc.left, rc.bottom - MulDiv(i + 1, rc.Height(), steps), rc.right,
                   rc.bottom - MulDiv(i, rc.Height(), steps));
    else
      band.SetRect(rc.left + MulDiv(i, rc.Width(), steps), rc.top, rc.left + MulDiv(i + 1, rc.Width(), steps),
                   rc.bottom);
    if (!palette) {
      dc.FillSolidRect(&band, c);
    } else {
      // A brush lets GDI dither a colour that the palette doesn't hold.
      CBrush brush(c);
      dc.FillRect(&band, &brush);
    }
  }
}

// Copies a source area and leaves out the pixels of one colour, by way of a colour buffer and a
// mask. A negative cx or cy means the source's own size; any other size stretches the picture.
void CUiPaintManager::BlitTransparentBitmap(CDC& dc, int x, int y, int cx, int cy, CDC& dcSrc, int xSrc,
                                            int ySrc, int cxSrc, int cySrc, COLORREF clrTransparent) {
  if (cx < 0) cx = cxSrc;
  if (cy < 0) cy = cySrc;
  CRect rc(0, 0, cx, cy);
  CUiBufferedDC color(&dc, &rc, 1 | 0x10);
  CUiBufferedDC mono(&dc, &rc, 1 | 4 | 0x10);
  if (cx == cxSrc && cy == cySrc) color.BitBlt(0, 0, cx, cy, &dcSrc, xSrc, ySrc, SRCCOPY);
  else color.StretchBlt(0, 0, cx, cy, &dcSrc, xSrc, ySrc, cxSrc, cySrc, SRCCOPY);
  // When GDI copies colour to monochrome, pixels equal to the source's background colour become 1
  // and the others 0. The background colour must therefore be set before the mask is made.
  color.SetBkColor(clrTransparent);
  mono.BitBlt(0, 0, cx, cy, &color, 0, 0, SRCCOPY);
  // In the other direction a 1 bit takes the target's background colour and a 0 bit its text
  // colour. With black and white set this way, the AND turns the transparent pixels black and
  // leaves the picture as it is.
  color.SetBkColor(RGB(0, 0, 0));
  color.SetTextColor(RGB(255, 255, 255));
  color.BitBlt(0, 0, cx, cy, &mono, 0, 0, SRCAND);
  // Here the colours are the other way round: the AND keeps the target where the mask is 1 and
  // blackens it where the picture goes. The OR after it then fills the black hole, and black
  // buffer pixels leave the rest alone.
  COLORREF oldBk = dc.SetBkColor(RGB(255, 255, 255));
  COLORREF oldText = dc.SetTextColor(RGB(0, 0, 0));
  dc.BitBlt(x, y, cx, cy, &mono, 0, 0, SRCAND);
  dc.BitBlt(x, y, cx, cy, &color, 0, 0, SRCPAINT);
  dc.SetBkColor(oldBk);
  dc.SetTextColor(oldText);
  color.Release(false);
  mono.Release(false);
}

// A 16 x 16 checkerboard of the button face and highlight colours, for instance to make a pattern
// brush. The system colours stand in when there is no paint manager. The caller owns the bitmap
// and deletes it.
HBITMAP CUiPaintManager::CreateHalftonePatternBitmap() {
  CUiPaintManager* pm = GetPaintManager();
  COLORREF c15 = pm ? pm->GetColor(COLOR_BTNFACE) : GetSysColor(COLOR_BTNFACE);
  COLORREF c20 = pm ? pm->GetColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_BTNHIGHLIGHT);
  HDC screen = ::GetDC(nullptr);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
  HDC mem = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ::SetPixel(mem, x, y, (x + y) % 2 == 0 ? c15 : c20);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return bmp;
}

namespace {
// Being called at all proves that the face exists. Returning 0 ends the enumeration at the first
// match.
int CALLBACK FaceFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM lParam) {
  *(bool*)lParam = true;
  return 0;
}
}  // namespace

// Builds a font from the system's menu font. It returns null when the system metrics can't be
// read, and otherwise a font that the caller deletes.
HFONT CUiPaintManager::CreateMenuFont(bool bPreferTahoma) {
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof ncm;
  if (!::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return nullptr;
  LOGFONTA lf = ncm.lfMenuFont;
  // A memory context of the screen's: a screen DC would compose the whole screen for a lookup.
  HDC screen = ::CreateCompatibleDC(nullptr);
  TEXTMETRIC tm{};
  ::GetTextMetrics(screen, &tm);  // the character set of the screen's text
  lf.lfCharSet = tm.tmCharSet;
  if (bPreferTahoma) {
    bool found = false;
    ::EnumFontFamilies(screen, "Tahoma", (FONTENUMPROC)FaceFound, (LPARAM)&found);
    // The name is replaced only when the face is installed; otherwise the system's menu face
    // stays.
    if (found) strcpy(lf.lfFaceName, "Tahoma");
  }
  ::DeleteDC(screen);
  return ::CreateFontIndirect(&lf);
}

// Takes the visible children of pWnd out of the dc's clip region, so that painting the parent
// doesn't draw over them. The dc has to be in pWnd's client coordinates, and the exclusions stay
// in force after the return.
void CUiPaintManager::ExcludeChildWindowsFromClip(CDC& dc, CWnd* pWnd, bool (*pfnFilter)(HWND, LPARAM),
                                                  LPARAM lParam) {
  if (!pWnd || !::IsWindow(AfxHwndOf(pWnd))) return;
  for (HWND h = ::GetWindow(pWnd->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(h) || !(::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) continue;
    // A filter that returns true keeps the child's area paintable, which suits children that show
    // the parent behind them.
    if (pfnFilter && pfnFilter(h, lParam)) continue;
    CRect rc;
    ::GetWindowRect(h, &rc);
    pWnd->ScreenToClient(&rc);
    dc.ExcludeClipRect(&rc);
  }
}

// Lets the parent paint its background into a child's dc by sending it WM_ERASEBKGND. It returns
// the parent's answer, or 0 when there is no window or no parent.
LRESULT CUiPaintManager::DrawParentBackground(CWnd* pWnd, CDC& dc, const CRect* pClip) {
  if (!pWnd || !::IsWindow(AfxHwndOf(pWnd))) return 0;
  HWND hParent = ::GetParent(pWnd->m_hWnd);
  if (!hParent) return 0;
  // Clipping comes before the origin moves, so pClip is in the coordinates the caller uses for the
  // dc.
  if (pClip) dc.IntersectClipRect(pClip);
  CRect rc;
  ::GetWindowRect(pWnd->m_hWnd, &rc);
  ::ScreenToClient(hParent, (POINT*)&rc);
  // The parent draws in its own client coordinates. For a child at (30, 20) the origin moves by
  // that much, so the parent's point (30, 20) lands on the child's top left corner and patterns
  // run on without a seam.
  CPoint old = dc.OffsetWindowOrg(rc.left, rc.top);
  LRESULT result = ::SendMessage(hParent, WM_ERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
  dc.SetWindowOrg(old);
  if (pClip) dc.SelectClipRgn(nullptr);
  return result;
}

// Tells whether a window is to be treated as letting its parent show through. Anything without
// WS_CHILD counts as well.
bool CUiPaintManager::IsTransparentChildClass(HWND hWnd) {
  LONG style = ::GetWindowLong(hWnd, GWL_STYLE);
  if (!(style & WS_CHILD)) return true;
  char name[64] = {};
  ::GetClassName(hWnd, name, sizeof name - 1);
  CString s(name);
  // Window class names don't depend on case, but the comparisons below do.
  s.MakeLower();
  if (s == "static" || s == "systabcontrol32" || s == "msctls_trackbar32") return true;
  // BS_PUSHBUTTON is 0, so a plain push button gives false, while check boxes, radio buttons and
  // group boxes have some of the low three bits set.
  return s == "button" && (style & 7) != 0;
}

// Handles pending messages of the wanted kinds at once, frames first, then backgrounds, then
// contents. WM_PAINT comes back as long as a window has an invalid area, so the loop relies on the
// windows validating themselves when they paint.
void CUiPaintManager::PassPaintMessages(bool bNcPaint, bool bErase, bool bPaint) {
  const UINT kinds[3] = {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT};
  const bool wanted[3] = {bNcPaint, bErase, bPaint};
  MSG msg;
  for (int i = 0; i < 3; ++i) {
    if (!wanted[i]) continue;
    // The message stays in the queue, so the GetMessage that follows has something to fetch and
    // doesn't wait.
    while (::PeekMessage(&msg, nullptr, kinds[i], kinds[i], PM_NOREMOVE)) {
      if (!::GetMessage(&msg, nullptr, kinds[i], kinds[i])) return;
      ::DispatchMessage(&msg);
    }
  }
}

// Measures one line of text without drawing it and returns a rectangle that starts at (0, 0). Null
// text counts as empty, and without a font the one already selected in the dc is used.
CRect CUiPaintManager::MeasureText(CDC& dc, LPCSTR sText, CFont* pFont) {
  CFont* old = pFont ? dc.SelectObject(pFont) : nullptr;
  CRect rc(0, 0, 0, 0);
  dc.DrawText(sText ? sText : "", -1, &rc, DT_CALCRECT | DT_SINGLELINE);
  if (old) dc.SelectObject(old);
  rc.OffsetRect(-rc.left, -rc.top);
  return rc;
}

namespace {
// A 16 x 16 icon from a painter that draws the colour picture and the mask (white = transparent).
template <class Paint>
HICON MakeIcon(Paint paint) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP color = ::CreateCompatibleBitmap(screen, 16, 16);
  HBITMAP mask = ::CreateCompatibleBitmap(screen, 16, 16);
  HDC dcColor = ::CreateCompatibleDC(screen), dcMask = ::CreateCompatibleDC(screen);
  HGDIOBJ oldColor = ::SelectObject(dcColor, color), oldMask = ::SelectObject(dcMask, mask);
  RECT all{0, 0, 16, 16};
  HBRUSH black = (HBRUSH)::GetStockObject(BLACK_BRUSH), white = (HBRUSH)::GetStockObject(WHITE_BRUSH);
  ::FillRect(dcColor, &all, black);
  ::FillRect(dcMask, &all, white);
  // The painter starts from a fully transparent icon. Where the mask stays white the colour
  // picture must stay black, because the icon is drawn by AND with the mask and then XOR with the
  // colours.
  paint(dcColor, dcMask);
  ::SelectObject(dcColor, oldColor);
  ::SelectObject(dcMask, oldMask);
  ::DeleteDC(dcColor);
  ::DeleteDC(dcMask);
  ::ReleaseDC(nullptr, screen);
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmColor = color;
  ii.hbmMask = mask;
  // CreateIconIndirect copies both bitmaps, so they are deleted here. The icon belongs to the
  // caller.
  HICON icon = ::CreateIconIndirect(&ii);
  ::DeleteObject(color);
  ::DeleteObject(mask);
  return icon;
}
void Fill(HDC hdc, const RECT& rc, COLORREF clr) {
  HBRUSH b = ::CreateSolidBrush(clr);
  ::FillRect(hdc, &rc, b);
  ::DeleteObject(b);
}
}  // namespace

HICON CUiPaintManager::CreateColorIcon(COLORREF clr) {
  return MakeIcon([clr](HDC color, HDC mask) {
    RECT all{0, 0, 16, 16};
    Fill(color, all, clr);
    Fill(mask, all, RGB(0, 0, 0));
  });
}

HICON CUiPaintManager::CreateColorFrameIcon(COLORREF clr) {
  return MakeIcon([clr](HDC color, HDC mask) {
    // The outer area is 14 x 12 and the inner one 10 x 8, which leaves a frame 2 pixels thick. The
    // inner area must be filled second, since it makes the middle transparent again.
    RECT outer{1, 2, 15, 14}, inner{3, 4, 13, 12};
    Fill(color, outer, clr);
    Fill(mask, outer, RGB(0, 0, 0));
    Fill(color, inner, RGB(0, 0, 0));
    Fill(mask, inner, RGB(255, 255, 255));
  });
}

HICON CUiPaintManager::CreateTextColorIcon(COLORREF clr, CFont* pFont, LPCSTR sText) {
  return MakeIcon([&](HDC color, HDC mask) {
    RECT text{0, 0, 16, 12};
    // The text goes into both pictures: black in the mask makes the letters opaque, and the colour
    // picture gives them their near-black shade. Its area ends at row 12, above the colour bar in
    // rows 13 to 15.
    for (HDC h : {color, mask}) {
      HGDIOBJ old = pFont ? ::SelectObject(h, AfxHandleOf(pFont)) : nullptr;
      ::SetBkMode(h, TRANSPARENT);
      ::SetTextColor(h, h == color ? RGB(1, 1, 1) : RGB(0, 0, 0));
      ::DrawText(h, sText ? sText : "", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      if (old) ::SelectObject(h, old);
    }
    RECT bar{2, 13, 14, 16};
    Fill(color, bar, clr);
    Fill(mask, bar, RGB(0, 0, 0));
  });
}

// Copies a bitmap or a part of it into a new bitmap that the caller deletes. The source must not
// be selected into another dc at the time, as GDI allows a bitmap in one dc only.
HBITMAP CUiPaintManager::CopyBitmapToDIB32(HBITMAP hBitmap, const CRect* pPart, DWORD** ppBits) {
  BITMAP bm{};
  if (!hBitmap || !::GetObject(hBitmap, sizeof bm, &bm)) return nullptr;
  CRect part = pPart ? *pPart : CRect(0, 0, bm.bmWidth, bm.bmHeight);
  if (part.IsRectEmpty()) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP result = nullptr;
  // Callers that ask for the pixels get a 32 bit DIB section, and *ppBits is valid as long as that
  // bitmap exists. Others get a bitmap in the screen's format.
  if (ppBits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = part.Width();
    // A positive height makes the DIB bottom-up, so the first row in memory is the lowest row of
    // the picture.
    bi.bmiHeader.biHeight = part.Height();
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    result = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, (void**)ppBits, nullptr, 0);
  } else {
    result = ::CreateCompatibleBitmap(screen, part.Width(), part.Height());
  }
  if (result) {
    HDC src = ::CreateCompatibleDC(screen), dst = ::CreateCompatibleDC(screen);
    HGDIOBJ os = ::SelectObject(src, hBitmap), od = ::SelectObject(dst, result);
    ::BitBlt(dst, 0, 0, part.Width(), part.Height(), src, part.left, part.top, SRCCOPY);
    ::SelectObject(src, os);
    ::SelectObject(dst, od);
    ::DeleteDC(src);
    ::DeleteDC(dst);
  }
  ::ReleaseDC(nullptr, screen);
  return result;
}

HICON CUiPaintManager::BitmapToIcon(HBITMAP hBitmap, COLORREF clrTransparent, const CRect* pPart,
                                    bool bMapToolbarColors) {
  BITMAP bm{};
  if (!hBitmap || !::GetObject(hBitmap, sizeof bm, &bm)) return nullptr;
  CRect part = pPart ? *pPart : CRect(0, 0, bm.bmWidth, bm.bmHeight);
  // The work is done on a copy, so the recolouring below doesn't touch the caller's bitmap.
  HBITMAP copy = CopyBitmapToDIB32(hBitmap, &part, nullptr);
  if (!copy) return nullptr;
  if (bMapToolbarColors) {
    const COLORREF from[3] = {RGB(128, 128, 128), RGB(192, 192, 192), RGB(223, 223, 223)};
    const COLORREF to[3] = {GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_3DLIGHT)};
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(mem, copy);
    for (int y = 0; y < part.Height(); ++y)
      for (int x = 0; x < part.Width(); ++x) {
        // The colour is read once per pixel, so a replaced pixel isn't compared again and can't be
        // mapped twice. A grey that serves as the transparent colour is left alone, or it would no
        // longer match the mask and would turn opaque.
        COLORREF c = ::GetPixel(mem, x, y);
        for (int i = 0; i < 3; ++i)
          if (c == from[i] && from[i] != clrTransparent && to[i] != from[i]) ::SetPixel(mem, x, y, to[i]);
      }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
  }
  HIMAGELIST il = ImageList_Create(part.Width(), part.Height(), ILC_COLOR32 | ILC_MASK, 1, 0);
  HICON icon = nullptr;
  if (il) {
    // The image list makes the mask from clrTransparent. The icon taken from it is separate, so
    // the list can go and the caller destroys the icon.
    if (ImageList_AddMasked(il, copy, clrTransparent) >= 0) icon = ImageList_GetIcon(il, 0, ILD_NORMAL);
    ImageList_Destroy(il);
  }
  ::DeleteObject(copy);
  return icon;
}

// Takes the monitor nearest to the point, so a point outside the screens still finds one. If the
// query fails, the desktop window and the system's work area are used and the result counts as
// primary.
MonitorAreas CUiPaintManager::GetMonitorAreas(POINT pt) {
  MonitorAreas areas;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (::GetMonitorInfo(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi)) {
    areas.m_rcMonitor = mi.rcMonitor;
    areas.m_rcWork = mi.rcWork;
    areas.m_bPrimary = (mi.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0;
    return areas;
  }
  ::GetWindowRect(::GetDesktopWindow(), &areas.m_rcMonitor);
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &areas.m_rcWork, 0);
  areas.m_bPrimary = 1;
  return areas;
}

MonitorAreas CUiPaintManager::GetMonitorAreas(const RECT& rc) {
  // The centre decides, so a rectangle across two monitors belongs to the one that holds its
  // middle.
  return GetMonitorAreas(CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
}

MonitorAreas CUiPaintManager::GetMonitorAreas(HWND hWnd) {
  CRect rc;
  if (hWnd) ::GetWindowRect(hWnd, &rc);
  return GetMonitorAreas((const RECT&)rc);
}

// The primary monitor has its top left corner at (0, 0) in screen coordinates, so this asks for
// the primary one.
MonitorAreas CUiPaintManager::GetMonitorAreas() { return GetMonitorAreas(CPoint(0, 0)); }

// Moves a rectangle back only if it lies wholly outside the area in some direction, and keeps its
// size. With an area from 0 to 1920, one from 2000 to 2100 moves to 1820 to 1920, while one from
// 1900 to 2000 overlaps and stays.
CRect CUiPaintManager::FitRectToMonitor(const CRect& rcIn, bool bUseWorkArea) {
  MonitorAreas areas = GetMonitorAreas((const RECT&)rcIn);
  const CRect& area = bUseWorkArea ? areas.m_rcWork : areas.m_rcMonitor;
  CRect rc(rcIn);
  if (rc.left >= area.right) rc.OffsetRect(area.right - rc.right, 0);
  if (rc.top >= area.bottom) rc.OffsetRect(0, area.bottom - rc.bottom);
  if (rc.right <= area.left) rc.OffsetRect(area.left - rc.left, 0);
  if (rc.bottom <= area.top) rc.OffsetRect(0, area.top - rc.top);
  return rc;
}

// The program's own folder, as the foundation keeps it (a test pointing it elsewhere is followed).
CString CUiPaintManager::GetProgramFolder() { return GetExeDir(); }

CString CUiPaintManager::GetSkinFaceFolder(int nFace) {
  CString s;
  // No separator is put after the program folder, so it has to end in a backslash. The result ends
  // in one too, and GetSkinImagePath relies on that.
  s.Format("%sFace\\%i\\", (LPCSTR)GetProgramFolder(), nFace);
  return s;
}

CString CUiPaintManager::GetSkinImagePath(int nFace, LPCSTR sFileName) {
  CString s;
  s.Format("%simages\\%s", (LPCSTR)GetSkinFaceFolder(nFace), sFileName);
  return s;
}

// Loads the picture from disk on each call and stretches it over the target, with no transparency.
// False means that the file is missing or can't be loaded and that nothing was drawn, so a caller
// can paint in another way.
bool CUiPaintManager::DrawSkinBitmap(CDC& dc, int x, int y, int cx, int cy, LPCSTR sFileName, int nFace) {
  CString path = GetSkinImagePath(nFace, sFileName);
  if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return false;
  HBITMAP bmp = (HBITMAP)::LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  if (!bmp) return false;
  BITMAP bm{};
  ::GetObject(bmp, sizeof bm, &bm);
  HDC mem = ::CreateCompatibleDC(dc.GetSafeHdc());
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::StretchBlt(dc.GetSafeHdc(), x, y, cx, cy, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::DeleteObject(bmp);
  return true;
}
