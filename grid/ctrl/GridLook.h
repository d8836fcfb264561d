#pragma once
// The grid's way to the display settings: colour and font items by their names. The grid keeps no
// colours of its own; an item the settings lack reads as a visible default.
#include "mfc/Afx.h"

struct ColorSetting;
class CFont;

ColorSetting* GridColorItem(LPCSTR name);
COLORREF GridColor(LPCSTR name);
// The fill of a marked row: "加亮背景颜色", or, where that is the background itself (the built-in
// colours are both black), the background a step lighter (darker on a light background), so the
// row bar shows across every column.
COLORREF GridRowBarColor();
// The item's font; the default GUI font when the settings have no such item.
CFont* GridFont(LPCSTR name);
