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

  // Stores the five fields. With a list the item is registered there and, with a list of default
  // copies as well, a heap copy of it is appended to that list (its owner frees it).
  void Set(short id, COLORREF color, LPCSTR name, CPtrArray* list = nullptr, int penStyle = -1,
           int penWidth = 0, CPtrArray* defaultCopies = nullptr);
  COLORREF GetColor() const { return color; }
  COLORREF GetColorValue() const { return color; }
  // Each of the three colour bytes inverted: what exclusive-or drawing shows. The high byte is 0
  // whatever is stored there, so the result is always a plain colour.
  COLORREF GetInvertedColor() const { return ~color & 0xFFFFFF; }
};
