/*
 * Fills a colour item's fields and can enter the item in a caller's list, with a snapshot of its
 * values beside it.
 */
#include "formula/ColorSetting.h"

ColorSetting::ColorSetting(short id, COLORREF color, LPCSTR name, int penStyle, int penWidth)
    : id(id), color(color), penStyle(penStyle), penWidth(penWidth), name(name) {}

ColorSetting::ColorSetting(COLORREF color, int penStyle, int penWidth)
    : color(color), penStyle(penStyle), penWidth(penWidth) {}

ColorSetting::ColorSetting(const ColorSetting* other) {
  if (other != nullptr) {
    *this = *other;
    return;
  }
  // COLORREF keeps red in the low byte, so 0xFFFF00 is cyan; id stays -1.
  color = 0xFFFF00;
  penStyle = 1;
  penWidth = 1;
}

void ColorSetting::Set(short newId, COLORREF newColor, LPCSTR newName, CPtrArray* list, int newPenStyle,
                       int newPenWidth, CPtrArray* defaultCopies) {
  id = newId;
  color = newColor;
  name = newName;
  penStyle = newPenStyle;
  penWidth = newPenWidth;
  if (list == nullptr) return;
  // The list gets this object's own address, so the item must not move or die while listed.
  list->Add(this);
  if (defaultCopies != nullptr) defaultCopies->Add(new ColorSetting(*this));
}
