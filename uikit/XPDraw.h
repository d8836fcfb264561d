#pragma once
// The flat XP look without themes: every tint comes from a few system colours moved in
// hue/lightness/saturation space, drawn through scoped selectors and a memory DC.
#include "mfc/Afx.h"

// Packed HLS: byte 0 hue (0..255 for 0..360 degrees), byte 1 lightness, byte 2 saturation.
DWORD ColorToHLS(COLORREF color);
COLORREF HLSToColor(DWORD hls);
// Moves lightness and saturation by a percentage towards white/full (positive) or black/grey
// (negative); the hue stays.
COLORREF AdjustColorHLS(COLORREF color, int lightnessPercent, int saturationPercent);
inline COLORREF AdjustSysColor(int sysColor, int lightnessPercent, int saturationPercent) {
  return AdjustColorHLS(::GetSysColor(sysColor), lightnessPercent, saturationPercent);
}

// 0 unknown, 1 Win32s, 2 Windows 95, 3 Windows 98, 4 Windows Me, 5 other NT, 6 NT 4, 7 2000, 8 XP.
int GetWinVersion();
// A bitmap holding a copy of the screen under the rectangle; null without a screen DC.
HBITMAP GrabScreenRect(const RECT& screenRect);

// Selects an object into a DC and, when it ends, the previous object back, deleting what it made.
class CXPObjectSelector {
protected:
  explicit CXPObjectSelector(HDC dc) : m_dc(dc) {}
  ~CXPObjectSelector();
  void Replace(HGDIOBJ object, bool owned);
  HDC m_dc;
  HGDIOBJ m_made = nullptr;
  HGDIOBJ m_old = nullptr;
  bool m_selected = false;
};

// Selects a new solid pen of width 1.
class CXPPenSelector : CXPObjectSelector {
public:
  CXPPenSelector(HDC dc, COLORREF color) : CXPObjectSelector(dc) { Select(color); }
  void Select(COLORREF color) { Replace(::CreatePen(PS_SOLID, 1, color), true); }
};

// Selects a new solid brush; the colour 0xFFFFFFFF selects the null brush.
class CXPBrushSelector : CXPObjectSelector {
public:
  CXPBrushSelector(HDC dc, COLORREF color) : CXPObjectSelector(dc) { Select(color); }
  void Select(COLORREF color) {
    if (color == 0xFFFFFFFF)
      Replace(::GetStockObject(NULL_BRUSH), false);
    else
      Replace(::CreateSolidBrush(color), true);
  }
};

// Makes the selected font bold (weight 700) or normal (400) when it is not so already.
class CXPBoldFontSelector {
public:
  CXPBoldFontSelector(HDC dc, bool bold);
  ~CXPBoldFontSelector();
private:
  HDC m_dc;
  HFONT m_font = nullptr;
  HGDIOBJ m_old = nullptr;
};

// Selects a stock font, a font handle or a face and, unless the colour is 0xFF000000, a text
// colour; both come back when it ends.
class CXPFontSelector {
public:
  enum : COLORREF { kKeepColor = 0xFF000000 };
  CXPFontSelector(HDC dc, int stockFont, COLORREF textColor = kKeepColor);
  CXPFontSelector(HDC dc, HFONT font, COLORREF textColor = kKeepColor);
  CXPFontSelector(HDC dc, LPCSTR faceName, COLORREF textColor = kKeepColor);
  ~CXPFontSelector();
  void SetTextColor(COLORREF color);
private:
  HDC m_dc;
  HFONT m_made = nullptr;
  HGDIOBJ m_old = nullptr;
  COLORREF m_oldColor = kKeepColor;
  bool m_colorSaved = false;
};

// Paints one rectangle off screen in the target's own coordinates and copies it back at the end.
class CXPMemDC : public CDC {
public:
  CXPMemDC(CDC* target, const RECT& rect);
  CXPMemDC(HDC target, const RECT& rect);
  ~CXPMemDC() override;
  const CRect& Rect() const { return m_rect; }
private:
  void Init(HDC target, const RECT& rect);
  HDC m_target = nullptr;
  CRect m_rect;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
};

// Thin helpers of the kit.
inline BOOL XPEllipse(HDC dc, const RECT& r) { return ::Ellipse(dc, r.left, r.top, r.right, r.bottom); }
BOOL XPDrawIconState(HDC dc, HICON icon, int x, int y, int cx, int cy, UINT flags, HBRUSH brush = nullptr);
BOOL XPDrawBitmapState(HDC dc, HBITMAP bitmap, int x, int y, int cx, int cy, UINT flags, HBRUSH brush = nullptr);
