/*
 * Supplies the colour arithmetic and small GDI wrappers for flat drawing. A tint goes from RGB to
 * packed hue, lightness and saturation bytes, has the last two shifted by percentages and returns
 * to RGB. The selector classes change a DC and restore it in their destructors, so they must end
 * before their DC does, and nested ones undo in reverse order. The memory DC holds a whole
 * rectangle back until its own destructor copies it to the target.
 */
#include "uikit/XPDraw.h"

#include <algorithm>

DWORD ColorToHLS(COLORREF color) {
  float r = (float)GetRValue(color), g = (float)GetGValue(color), b = (float)GetBValue(color);
  float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
  float l = (mx + mn) / 510.0f, h = 0.0f, s = 0.0f;
  // Greys skip this block and keep hue and saturation at zero; for black or white one of the
  // divisions below would be by zero.
  if (mx != mn) {
    s = l <= 0.5f ? (mx - mn) / (mx + mn) : (mx - mn) / (510.0f - mx - mn);
    float rc = (mx - r) / (mx - mn), gc = (mx - g) / (mx - mn), bc = (mx - b) / (mx - mn);
    if (b == mx)
      h = (4.0f + gc - rc) * 60.0f;
    else if (g == mx)
      h = (2.0f + rc - bc) * 60.0f;
    else
      h = (6.0f + bc - gc) * 60.0f;
    if (h > 360.0f) h -= 360.0f;
  }
  // Fractions are cut off. Pure red gives (6 + 1 - 1) * 60 = 360 degrees, which is not above 360
  // and so is stored as 255 rather than 0.
  DWORD hb = (DWORD)(int)(h * 255.0f / 360.0f) & 0xFF;
  DWORD lb = (DWORD)(int)(l * 255.0f) & 0xFF;
  DWORD sb = (DWORD)(int)(s * 255.0f) & 0xFF;
  return hb | (lb << 8) | (sb << 16);
}

static float HueValue(float m1, float m2, float h) {
  // The offsets of 120 degrees in HLSToColor keep h within -120..480, so one turn either way is
  // enough.
  if (h > 360.0f) h -= 360.0f;
  if (h < 0.0f) h += 360.0f;
  if (h < 60.0f) return m1 + (m2 - m1) * h / 60.0f;
  if (h < 180.0f) return m2;
  if (h < 240.0f) return m1 + (m2 - m1) * (240.0f - h) / 60.0f;
  return m1;
}

COLORREF HLSToColor(DWORD hls) {
  BYTE hb = (BYTE)(hls & 0xFF), lb = (BYTE)((hls >> 8) & 0xFF), sb = (BYTE)((hls >> 16) & 0xFF);
  float s = sb / 255.0f;
  if (s == 0.0f) return RGB(lb, lb, lb);
  float l = lb / 255.0f;
  float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  float m1 = 2.0f * l - m2;
  float h = hb * 360.0f / 255.0f;
  auto channel = [&](float hue) { return (BYTE)(int)(255.0f * HueValue(m1, m2, hue)); };
  return RGB(channel(h + 120.0f), channel(h), channel(h - 120.0f));
}

static int AdjustByte(int v, int d) {
  // A positive percentage covers that share of the way to 255, a negative one shrinks towards 0:
  // 200 with 20 gives 200 + 55 * 20 / 100 = 211, with -18 it gives 200 * 82 / 100 = 164.
  if (d > 0) return v + (255 - v) * d / 100;
  if (d < 0) return v * (d + 100) / 100;
  return v;
}

COLORREF AdjustColorHLS(COLORREF color, int lightnessPercent, int saturationPercent) {
  DWORD hls = ColorToHLS(color);
  int l = AdjustByte((int)((hls >> 8) & 0xFF), lightnessPercent);
  int s = AdjustByte((int)((hls >> 16) & 0xFF), saturationPercent);
  l = std::clamp(l, 0, 255);
  s = std::clamp(s, 0, 255);
  return HLSToColor((hls & 0xFF) | ((DWORD)l << 8) | ((DWORD)s << 16));
}

int GetWinVersion() {
  static int cached = 0;
  if (cached) return cached;
  OSVERSIONINFOA vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
  // Failure is not cached, so the next call asks again.
  if (!::GetVersionExA(&vi)) return 0;
  int code;
  if (vi.dwPlatformId == 0)
    code = 1;
  else if (vi.dwPlatformId == 1)
    code = (vi.dwMajorVersion == 4 && vi.dwMinorVersion == 10) ? 3 : (vi.dwMajorVersion == 4 && vi.dwMinorVersion == 90) ? 4 : 2;
  else if (vi.dwMajorVersion == 4)
    code = 6;
  else if (vi.dwMajorVersion == 5 && vi.dwMinorVersion == 0)
    code = 7;
  else if (vi.dwMajorVersion == 5 && vi.dwMinorVersion == 1)
    code = 8;
  else
    code = 5;
  cached = code;
  return code;
}

HBITMAP GrabScreenRect(const RECT& r) {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return nullptr;
  int w = r.right - r.left, h = r.bottom - r.top;
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
  HDC mem = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return bmp;
}

// ---- selectors

void CXPObjectSelector::Replace(HGDIOBJ object, bool owned) {
  HGDIOBJ prev = ::SelectObject(m_dc, object);
  // Just the first replacement saves the DC's own object; later ones get back an object selected
  // here. The made one is deleted after its successor is selected, as a pen or brush must not be
  // deleted while in a DC.
  if (!m_selected) m_old = prev;
  m_selected = true;
  if (m_made) ::DeleteObject(m_made);
  m_made = owned ? object : nullptr;
}

CXPObjectSelector::~CXPObjectSelector() {
  if (m_selected) ::SelectObject(m_dc, m_old);
  if (m_made) ::DeleteObject(m_made);
}

CXPBoldFontSelector::CXPBoldFontSelector(HDC dc, bool bold) : m_dc(dc) {
  LOGFONT lf{};
  HGDIOBJ cur = ::GetCurrentObject(dc, OBJ_FONT);
  if (!cur || !::GetObject(cur, sizeof(lf), &lf)) return;
  // Weights in between count as not bold: 600 is raised to 700 on request, but left alone when
  // normal is asked for.
  if (bold && lf.lfWeight != FW_BOLD)
    lf.lfWeight = FW_BOLD;
  else if (!bold && lf.lfWeight == FW_BOLD)
    lf.lfWeight = FW_NORMAL;
  else
    return;
  m_font = ::CreateFontIndirect(&lf);
  m_old = ::SelectObject(dc, m_font);
}

CXPBoldFontSelector::~CXPBoldFontSelector() {
  if (!m_font) return;
  ::SelectObject(m_dc, m_old);
  ::DeleteObject(m_font);
}

CXPFontSelector::CXPFontSelector(HDC dc, int stockFont, COLORREF textColor) : m_dc(dc) {
  m_old = ::SelectObject(dc, ::GetStockObject(stockFont));
  SetTextColor(textColor);
}

CXPFontSelector::CXPFontSelector(HDC dc, HFONT font, COLORREF textColor) : m_dc(dc) {
  m_old = ::SelectObject(dc, font);
  SetTextColor(textColor);
}

CXPFontSelector::CXPFontSelector(HDC dc, LPCSTR faceName, COLORREF textColor) : m_dc(dc) {
  LOGFONT lf{};
  HGDIOBJ cur = ::GetCurrentObject(dc, OBJ_FONT);
  if (faceName && cur && ::GetObject(cur, sizeof(lf), &lf) && _stricmp(lf.lfFaceName, faceName) != 0) {
    lstrcpyn(lf.lfFaceName, faceName, LF_FACESIZE);
    m_made = ::CreateFontIndirect(&lf);
    m_old = ::SelectObject(dc, m_made);
  }
  SetTextColor(textColor);
}

void CXPFontSelector::SetTextColor(COLORREF color) {
  if (color == kKeepColor) return;
  COLORREF prev = ::SetTextColor(m_dc, color);
  // A later colour change keeps the first saved colour, the one the destructor has to bring back.
  if (!m_colorSaved) {
    m_oldColor = prev;
    m_colorSaved = true;
  }
}

CXPFontSelector::~CXPFontSelector() {
  if (m_old) ::SelectObject(m_dc, m_old);
  if (m_made) ::DeleteObject(m_made);
  if (m_colorSaved) ::SetTextColor(m_dc, m_oldColor);
}

// ---- memory DC

CXPMemDC::CXPMemDC(CDC* target, const RECT& rect) { Init(AfxHdcOf(target), rect); }
CXPMemDC::CXPMemDC(HDC target, const RECT& rect) { Init(target, rect); }

void CXPMemDC::Init(HDC target, const RECT& rect) {
  m_target = target;
  m_rect = rect;
  if (m_rect.IsRectEmpty()) ::GetClipBox(target, &m_rect);
  Attach(::CreateCompatibleDC(target));
  m_hAttribDC = m_hDC;
  // Sized to the right and bottom edges, not the width and height, so drawing needs no shift: a
  // rectangle (100,20)-(180,40) takes a 180 by 40 bitmap, and the clip exclusions below block the
  // unused left and top parts. The target's pixels are not copied in, so the user must paint the
  // whole rectangle.
  m_bitmap = ::CreateCompatibleBitmap(target, std::max(1, (int)m_rect.right), std::max(1, (int)m_rect.bottom));
  m_oldBitmap = ::SelectObject(m_hDC, m_bitmap);
  if (m_rect.top > 0) ExcludeClipRect(0, 0, m_rect.right, m_rect.top);
  if (m_rect.left > 0) ExcludeClipRect(0, m_rect.top, m_rect.left, m_rect.bottom);
}

CXPMemDC::~CXPMemDC() {
  ::BitBlt(m_target, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC, m_rect.left, m_rect.top,
           SRCCOPY);
  ::SelectObject(m_hDC, m_oldBitmap);
  ::DeleteObject(m_bitmap);
  DeleteDC();
}

BOOL XPDrawIconState(HDC dc, HICON icon, int x, int y, int cx, int cy, UINT flags, HBRUSH brush) {
  return ::DrawState(dc, brush, nullptr, (LPARAM)icon, 0, x, y, cx, cy, DST_ICON | flags);
}

BOOL XPDrawBitmapState(HDC dc, HBITMAP bitmap, int x, int y, int cx, int cy, UINT flags, HBRUSH brush) {
  return ::DrawState(dc, brush, nullptr, (LPARAM)bitmap, 0, x, y, cx, cy, DST_BITMAP | flags);
}
