#pragma once
// Small drawing jobs every window shares: marker glyphs in report cells, colour gradients, images
// of an image list with a focus frame. The text helpers are members of CPublicData.
#include "mfc/Afx.h"

class CDC;
class CChartDC;
class CImageList;
class CBitmap;
class CPalette;

// Style word of DrawMarkGlyph: the shape in the high 16 bits, the direction (0 down) in the low.
constexpr DWORD MarkGlyphStyle(int shape, int up) { return ((DWORD)shape << 16) | (DWORD)(up & 0xFFFF); }

void DrawMarkGlyph(CChartDC* dc, int x, int y, int unused1, int unused2, COLORREF color, DWORD style);
// One line per row (direction 0) or column (1), from the start colour down to the end colour;
// the end colour comes as a float holding a COLORREF.
void DrawGradientFill(CDC* dc, RECT rect, int direction, float endColor, COLORREF startColor);
// One-pixel bands from the first colour toward the last, in columns or rows.
void DrawGradientBands(CDC* dc, RECT rect, COLORREF first, COLORREF last, BOOL columns);
// '~', '`' or '^' by level modulo 3: the prefix of broker queue levels.
char GetCycleMarkChar(int level);
// An image of the list; with ILD_FOCUS a dotted frame in the inverted background colour first.
BOOL DrawImageListItem(CImageList* images, CDC* dc, int index, int x, int y, UINT style, RECT frame);
BOOL LoadBitmapFile(HBITMAP& bitmap, LPCSTR path, HPALETTE* palette);
// The floating data tip of the main window: shown at a screen point (flags as the tip takes them),
// and hidden again.
void ShowDataTip(int x, int y, const CString& title, const CString& text, int flags = 0);
void HideDataTip();
// The frame of a dragged chart object: the whole rectangle inverted through the halftone brush,
// so the chart still shows through and drawing it again leaves the window as it was.
void DrawDragRect(HDC dc, const RECT& rect);
