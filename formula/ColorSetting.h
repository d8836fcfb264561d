#pragma once
// A colour item of the display settings: the colour and pen a line or an area is drawn with.
#include "mfc/Afx.h"

struct ColorSetting {
  short id = -1;
  COLORREF color = 0xFFFFFF;
  int penStyle = 0;  // -1 for items that are not lines, 0 solid, 2 dotted
  int penWidth = 0;
  CString name;

  ColorSetting() = default;
  ColorSetting(short id, COLORREF color, LPCSTR name, int penStyle, int penWidth);
  ColorSetting(COLORREF color, int penStyle, int penWidth);
  ColorSetting(const ColorSetting&) = default;
  ColorSetting& operator=(const ColorSetting&) = default;
  // A copy of the item, or a visible one-pixel pen when there is none to copy.
  explicit ColorSetting(const ColorSetting* other);
};
