#pragma once
// The grid's way to the display settings: colour and font items by their names. The grid keeps no
// colours of its own; an item the settings lack reads as a visible default.
#include "mfc/Afx.h"

struct ColorSetting;
class CFont;

ColorSetting* GridColorItem(LPCSTR name);
COLORREF GridColor(LPCSTR name);
// The item's font; the default GUI font when the settings have no such item.
CFont* GridFont(LPCSTR name);
