// Drawing, text and font helpers of the display settings.
#include "chartbase/DrawingUtilities.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "chartbase/ChartDC.h"
#include "chartbase/PublicData.h"
#include "foundation/BitmapFile.h"
#include "foundation/GdiTable.h"
#include "foundation/TextCodec.h"
#include "market/MarketType.h"
#include "mfc/HalftoneBrush.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"
#include "mfc/ImageList.h"
#include "uikit/QvDataTip.h"

namespace {

// A colour given as a float holding a COLORREF, truncated back into the 32-bit value.
COLORREF ColorOfFloat(float value) {
  if (!(value >= 0.0f) || value >= 4294967296.0f) return 0;
  return (COLORREF)(unsigned long long)value;
}

void FillPolygon(CDC* dc, POINT* points, int count, COLORREF color) {
  CRgn region;
  if (!region.CreatePolygonRgn(points, count, ALTERNATE)) return;
  CBrush brush;
  if (!brush.CreateSolidBrush(color)) return;
  if (auto* chart = dynamic_cast<CChartDC*>(dc))
    chart->FillRgn(&region, &brush);
  else
    dc->FillRgn(&region, &brush);
}

// The pen and brush of a mark colour, kept for the thread's life: a report's marks come in two or
// three colours, drawn by the hundred each paint.
struct MarkPaint {
  COLORREF color = 0;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
};

const MarkPaint& MarkPaintOf(COLORREF color) {
  thread_local MarkPaint kept[4];
  thread_local unsigned next = 0;
  for (const MarkPaint& k : kept)
    if (k.pen && k.color == color) return k;
  MarkPaint& k = kept[next++ % 4];
  if (k.pen) ::DeleteObject(k.pen), ::DeleteObject(k.brush);
  k = {color, ::CreatePen(PS_SOLID, 1, color), ::CreateSolidBrush(color)};
  return k;
}

// The widths of the printable characters in one font, asked of a DC once: a report draws thousands
// of numbers a paint, each in two fonts, and measuring every part would cost a call and a font
// selection each. A font is known by its description (a handle may name a later font).
struct KeptWidths {
  bool made = false;
  LOGFONT font{};
  int height = 0;
  int width[0x7F - 0x20] = {};
};

bool SameFont(const LOGFONT& a, const LOGFONT& b) {
  return memcmp(&a, &b, offsetof(LOGFONT, lfFaceName)) == 0 && strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

KeptWidths* FindKept(const LOGFONT& font) {
  thread_local KeptWidths kept[4];
  thread_local unsigned next = 0;
  for (KeptWidths& k : kept)
    if (k.made && SameFont(k.font, font)) return &k;
  KeptWidths& k = kept[next++ % 4];
  k.made = false, k.font = font;
  return &k;
}

// Whether a sum of character widths is the measure on this DC: a screen DC in pixels, no extra
// spacing.
bool SumsWidths(CDC* dc) {
  return !dc->IsPrinting() && dc->m_hAttribDC && ::GetMapMode(dc->m_hAttribDC) == MM_TEXT &&
         ::GetTextCharacterExtra(dc->m_hAttribDC) == 0;
}

// The kept widths of a font, asked of the DC with it selected the first time; null on failure.
const KeptWidths* WidthsOf(CDC* dc, HFONT handle, CFont* selectFirst) {
  LOGFONT font{};
  if (handle == nullptr || ::GetObject(handle, sizeof font, &font) != sizeof font) return nullptr;
  KeptWidths* k = FindKept(font);
  if (k->made) return k;
  CFont* previous = selectFirst ? dc->SelectObject(selectFirst) : nullptr;
  SIZE line{0, 0};
  k->made = ::GetCharWidth32(dc->m_hAttribDC, 0x20, 0x7E, k->width) && ::GetTextExtentPoint32(dc->m_hAttribDC, " ", 1, &line);
  k->height = line.cy;
  if (selectFirst) dc->SelectObject(previous);
  return k->made ? k : nullptr;
}

// Puts a font into the DC's handles as CDC::SelectObject does, without the wrapper object of the
// one it replaces: a report paint swaps the fraction's font in and out for every number.
HGDIOBJ SelectFontHandle(CDC* dc, HGDIOBJ font) {
  HGDIOBJ old = nullptr;
  if (font == nullptr) return nullptr;
  if (dc->m_hDC != dc->m_hAttribDC && dc->m_hDC != nullptr) old = ::SelectObject(dc->m_hDC, font);
  if (dc->m_hAttribDC != nullptr) old = ::SelectObject(dc->m_hAttribDC, font);
  return old;
}

// The width of a text of printable single-byte characters; -1 for any other text.
int WidthOf(const KeptWidths& k, const char* text, int n) {
  int width = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = (unsigned char)text[i];
    if (c < 0x20 || c > 0x7E) return -1;
    width += k.width[c - 0x20];
  }
  return width;
}

}  // namespace

void DrawMarkGlyph(CChartDC* dc, int x, int y, int, int, COLORREF color, DWORD style) {
  if (dc == nullptr) return;
  const int shape = (int)(style >> 16);
  const bool up = (style & 0xFFFF) != 0;
  POINT points[8];
  int count = 0;
  bool outline = false;
  auto add = [&](int px, int py) { points[count++] = {px, py}; };
  switch (shape) {
    case 0:
      if (up) add(x, y + 8), add(x + 8, y + 8), add(x + 4, y);
      else add(x, y + 2), add(x + 8, y + 2), add(x + 4, y + 10);
      outline = true;
      break;
    case 1:
      if (up) add(4, 10), add(4, 6), add(0, 6), add(6, 0), add(12, 6), add(8, 6), add(8, 10);
      else add(8, 0), add(8, 4), add(11, 4), add(6, 9), add(1, 4), add(4, 4), add(4, 0);
      for (int i = 0; i < count; i++) points[i].x += x, points[i].y += y;
      break;
    case 2:
      add(x, y), add(x + 4, y + 4), add(x, y + 8);
      outline = true;
      break;
    case 3:
      if (up) add(x, y + 6), add(x + 3, y + 6), add(x + 3, y + 12), add(x + 9, y + 12), add(x + 9, y + 6), add(x + 12, y + 6), add(x + 6, y);
      else add(x, y + 6), add(x + 6, y + 12), add(x + 12, y + 6), add(x + 9, y + 6), add(x + 9, y), add(x + 3, y), add(x + 3, y + 6);
      break;
    case 4:
      if (!up) return;
      add(x + 2, y + 2), add(x + 2, y + 8), add(x + 8, y + 8), add(x + 8, y + 1);
      outline = true;
      break;
    default:
      return;
  }
  HDC hdc = dc->m_hDC;
  if (!dc->IsPrinting() && hdc && ::GetROP2(hdc) == R2_COPYPEN && ::GetMapMode(hdc) == MM_TEXT) {
    // A report draws a mark in each of its rows: the pen and brush of a colour are kept, and the
    // shape is filled as a polygon, the pixels a region of the same points would fill.
    const MarkPaint& paint = MarkPaintOf(color);
    const HGDIOBJ oldPen = ::SelectObject(hdc, paint.pen);
    if (outline) ::Polyline(hdc, points, count);
    ::SelectObject(hdc, ::GetStockObject(NULL_PEN));
    const HGDIOBJ oldBrush = ::SelectObject(hdc, paint.brush);
    ::Polygon(hdc, points, count);  // every mark is a simple polygon: either fill mode fills it alike
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    return;
  }
  // Printing swaps pens and brushes, and another raster operation or mapping leaves the
  // shortcut's pixels: the outline and the filled region as they are.
  CPen pen;
  if (!pen.CreatePen(PS_SOLID, 1, color)) return;
  CPen* old = dc->SelectObject(&pen);
  if (outline) dc->Polyline(points, count);
  FillPolygon(dc, points, count, color);
  dc->SelectObject(old);
}

void DrawGradientFill(CDC* dc, RECT rect, int direction, float endColor, COLORREF start) {
  if (dc == nullptr || (direction != 0 && direction != 1)) return;
  const COLORREF end = ColorOfFloat(endColor);
  int n = direction == 0 ? rect.bottom - rect.top : rect.right - rect.left;
  const int lines = n;
  if (n == 0) n = 1;
  const int startRgb[3] = {GetRValue(start), GetGValue(start), GetBValue(start)};
  const int endRgb[3] = {GetRValue(end), GetGValue(end), GetBValue(end)};
  float step[3];
  for (int c = 0; c < 3; c++) step[c] = (float)(startRgb[c] - endRgb[c]) / n;
  for (int k = 0; k < lines; k++) {
    int rgb[3];
    for (int c = 0; c < 3; c++) rgb[c] = (int)(startRgb[c] - step[c] * k) & 0xFF;
    CPen pen;
    if (!pen.CreatePen(PS_SOLID, 1, RGB(rgb[0], rgb[1], rgb[2]))) continue;
    CPen* old = dc->SelectObject(&pen);
    if (direction == 0) {
      dc->MoveTo(rect.left, rect.top + k);
      dc->LineTo(rect.right, rect.top + k);
    } else {
      dc->MoveTo(rect.left + k, rect.top);
      dc->LineTo(rect.left + k, rect.bottom);
    }
    dc->SelectObject(old);
  }
}

void DrawGradientBands(CDC* dc, RECT rect, COLORREF first, COLORREF last, BOOL columns) {
  if (dc == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return;
  const int n = columns ? rect.right - rect.left : rect.bottom - rect.top;
  const int start = columns ? rect.left : rect.top;
  if (n <= 0 || start < 0) return;
  const int a[3] = {GetRValue(first), GetGValue(first), GetBValue(first)};
  const int b[3] = {GetRValue(last), GetGValue(last), GetBValue(last)};
  for (int k = 0; k < n; k++) {
    int rgb[3];
    for (int c = 0; c < 3; c++) rgb[c] = a[c] + (b[c] - a[c]) * k / n;
    const COLORREF color = RGB(rgb[0], rgb[1], rgb[2]);
    CRect band = columns ? CRect(start + k, rect.top, start + k + 1, rect.bottom)
                         : CRect(rect.left, start + k, rect.right, start + k + 1);
    CBrush brush;
    if (brush.CreateSolidBrush(color)) dc->FillRect(&band, &brush);
  }
}

char GetCycleMarkChar(int level) {
  const int r = ((level % 3) + 3) % 3;
  return r == 0 ? '~' : r == 1 ? '`' : '^';
}

BOOL DrawImageListItem(CImageList* images, CDC* dc, int index, int x, int y, UINT style, RECT frame) {
  if ((style & ILD_FOCUS) != 0) {
    if (IsRectEmpty(&frame)) SetRect(&frame, x - 1, y, x + 10, y + 13);
    ColorSetting* background = GetPublicData()->GetColorItem(COLOR_ITEM_BACKGROUND);
    CPen pen;
    if (dc != nullptr && pen.CreatePen(PS_DOT, 1, background ? background->GetInvertedColor() : 0xFFFFFF)) {
      CPen* old = dc->SelectObject(&pen);
      dc->MoveTo(frame.left, frame.top);
      dc->LineTo(frame.left, frame.bottom);
      dc->LineTo(frame.right, frame.bottom);
      dc->LineTo(frame.right, frame.top);
      dc->LineTo(frame.left, frame.top);
      dc->SelectObject(old);
    }
    style &= ~(UINT)ILD_FOCUS;
  }
  return ImageList_Draw(images ? AfxHandleOf(images) : nullptr, index, dc ? AfxHdcOf(dc) : nullptr, x, y, style);
}

BOOL LoadBitmapFile(HBITMAP& bitmap, LPCSTR path, HPALETTE* palette) { return LoadBmpFile(bitmap, path, palette); }

// ---- members of the display settings

HFONT CPublicData::CreateFont(LPCSTR face, int size, int style) { return CreateFontSimple(face, size, style); }

CBrush* CPublicData::GetSolidBrush(COLORREF color) {
  delete m_solidBrush;
  m_solidBrush = new CBrush;
  if (!m_solidBrush->CreateSolidBrush(color)) {
    delete m_solidBrush;
    m_solidBrush = nullptr;
  }
  return m_solidBrush;
}

CFont* CPublicData::GetSubstituteFont(HFONT font) {
  LOGFONT logFont = {};
  if (font == nullptr || ::GetObject(font, sizeof(logFont), &logFont) == 0) return nullptr;
  delete m_substituteFont;
  m_substituteFont = nullptr;
  if (logFont.lfHeight == 0 && ::GetObject(GetStockObject(SYSTEM_FONT), sizeof(logFont), &logFont) == 0)
    return nullptr;
  if (_stricmp(logFont.lfFaceName, "System") == 0 || logFont.lfFaceName[0] == 0) {
    strcpy(logFont.lfFaceName, "宋体");
    logFont.lfWidth = 0;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfHeight = -logFont.lfHeight;
  }
  logFont.lfHeight += logFont.lfHeight < 0 ? 2 : -2;
  logFont.lfUnderline = TRUE;
  m_substituteFont = new CFont;
  if (!m_substituteFont->CreateFontIndirect(&logFont)) {
    delete m_substituteFont;
    m_substituteFont = nullptr;
  }
  return m_substituteFont;
}

CSize CPublicData::GetTextSize(HDC dc, LPCSTR text, int length) {
  SIZE size = {0, 0};
  if (dc != nullptr && text != nullptr) GetTextExtentPoint32(dc, text, length, &size);
  return CSize(size.cx, size.cy);
}

int CPublicData::DrawTextWithMark(CDC* dc, LPCSTR textArg, int x, int y, COLORREF color, BOOL mark, BOOL draw,
                                  BOOL keepFirst, BOOL alignRight, int rightLimit, int bottom, UINT format,
                                  COLORREF background) {
  if (dc == nullptr || textArg == nullptr || *textArg == 0) return 0;
  CString text = textArg;
  const char first = text[0];
  const int sign = first == '+' ? 1 : first == '-' ? -1 : 0;
  if (color == (COLORREF)-1) {
    const int id = sign > 0 ? COLOR_ITEM_RISE : sign < 0 ? COLOR_ITEM_FALL : COLOR_ITEM_UNCHANGED;
    ColorSetting* item = GetColorItem(id);
    color = item ? item->color : 0xFFFFFF;
  }
  const COLORREF oldColor = dc->SetTextColor(color);
  if (!keepFirst) text = text.Mid(1);
  const CSize extent = dc->GetTextExtent(text);
  if (alignRight) x -= extent.cx;
  if (mark && sign != 0) {
    CChartDC chart(dc);
    const int top = bottom < 1 ? y + (extent.cy - 10) / 2 : y + (bottom - y - 10) / 2;
    DrawMarkGlyph(&chart, x - 10, top, 0, 0, color, MarkGlyphStyle(0, sign > 0));
  }
  if (draw) {
    if (format != 0) {
      CRect box(x, y, std::min((int)(x + extent.cx), rightLimit), bottom);
      if (background != (COLORREF)-1 && !box.IsRectEmpty()) {
        CRect fill = box;
        fill.DeflateRect(0, 2);
        dc->FillSolidRect(&fill, background);
      }
      dc->DrawText(text, &box, format);
    } else {
      dc->TextOut(x, y, text);
    }
  }
  dc->SetTextColor(oldColor);
  return extent.cx;
}

int CPublicData::DrawAlignedText(CDC* dc, LPCSTR textArg, int length, const RECT& rect, UINT format, CFont* smallFont,
                                 BOOL useTextOut) {
  if (dc == nullptr || textArg == nullptr) return rect.left;
  // The pieces are drawn from the caller's bytes: a report paint draws thousands of numbers.
  const char* text = textArg;
  const int n = length < 0 ? (int)strlen(text) : (int)strnlen(text, (size_t)length);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const auto topFor = [&](int cy) {
    const int top = (format & DT_BOTTOM) ? rect.bottom - cy : (format & DT_VCENTER) ? rect.top + (height - cy) / 2 : rect.top;
    return std::max(top, (int)rect.top);
  };
  auto startFor = [&](int total) {
    const int left = (format & DT_RIGHT) ? rect.right - total : (format & DT_CENTER) ? rect.left + (width - total) / 2 : rect.left;
    return std::max(left, (int)rect.left);
  };
  const char* dotAt = static_cast<const char*>(memchr(text, '.', (size_t)n));
  const bool sums = SumsWidths(dc);
  const KeptWidths* big = sums ? WidthsOf(dc, (HFONT)::GetCurrentObject(dc->m_hAttribDC, OBJ_FONT), nullptr) : nullptr;
  if (dotAt == nullptr || smallFont == nullptr || !(format & DT_SINGLELINE)) {
    int textWidth = big ? WidthOf(*big, text, n) : -1;
    if (textWidth < 0) textWidth = dc->GetTextExtent(text, n).cx;
    const int left = startFor(textWidth);
    CRect box(rect);
    dc->DrawText(text, n, &box, format);
    if ((format & DT_RIGHT) && textWidth > width) return left + (rect.right - textWidth - left) / 2;
    return left;
  }
  const int dot = (int)(dotAt - text);
  const char* fraction = dotAt + 1;
  int fractionLength = n - dot - 1;
  // A fraction with a percent sign loses its last character, and the sign follows it.
  const bool percent = memchr(fraction, '%', (size_t)fractionLength) != nullptr;
  if (percent) --fractionLength;
  // The line's height is its font's, whatever its characters: the whole part's measure gives it.
  // On the screen the parts' widths are sums of the two fonts' kept character widths.
  int wholeWidth = -1, fractionWidth = -1, percentWidth = percent ? -1 : 0, lineHeight = 0;
  if (big) {
    wholeWidth = WidthOf(*big, text, dot);
    if (percent) percentWidth = WidthOf(*big, "%", 1);
    lineHeight = big->height;
  }
  if (sums)
    if (const KeptWidths* small = WidthsOf(dc, (HFONT)smallFont->m_hObject, smallFont))
      fractionWidth = WidthOf(*small, fraction, fractionLength);
  if (wholeWidth < 0) {
    const CSize wholeExtent = dc->GetTextExtent(text, dot);
    wholeWidth = wholeExtent.cx, lineHeight = wholeExtent.cy;
  }
  if (fractionWidth < 0) {
    CFont* previous = dc->SelectObject(smallFont);
    fractionWidth = dc->GetTextExtent(fraction, fractionLength).cx;
    dc->SelectObject(previous);
  }
  if (percentWidth < 0) percentWidth = dc->GetTextExtent("%", 1).cx;
  const int top = topFor(lineHeight);
  const int left = startFor(wholeWidth + fractionWidth + percentWidth);
  format &= ~0x0Fu;
  CRect box(left, rect.top, rect.right, rect.bottom);
  if (useTextOut) dc->TextOut(left, top, text, dot); else dc->DrawText(text, dot, &box, format);
  const HGDIOBJ previous = SelectFontHandle(dc, smallFont->m_hObject);
  box.left = left + wholeWidth;
  if (useTextOut) dc->TextOut(box.left, top, fraction, fractionLength); else dc->DrawText(fraction, fractionLength, &box, format);
  SelectFontHandle(dc, previous);
  if (percent) {
    box.left += fractionWidth;
    box.right += 4;
    if (useTextOut) dc->TextOut(box.left, top, "%", 1); else dc->DrawText("%", 1, &box, format);
  }
  return left;
}

void CPublicData::FillGradientPolygon(CDC* dc, RECT rect, int style, float colorValue, int endColor) {
  if (dc == nullptr) return;
  const COLORREF color = ColorOfFloat(colorValue);
  if (style != 1) {
    DrawGradientFill(dc, rect, 0, (float)(DWORD)endColor, color);
    return;
  }
  const int x1 = rect.left, y1 = rect.top, x2 = rect.right, y2 = rect.bottom;
  const int d = std::abs((x2 - x1) / 4);
  CRect front(x1, y1, x2, y2);
  front.NormalizeRect();
  DrawGradientBands(dc, front, color, 0xFF000000, TRUE);
  const COLORREF shade = color & 0xFFF0F0F0;
  POINT top[4] = {{x2, y1}, {x2 + d, y1 - d}, {x1 + d, y1 - d}, {x1, y1}};
  FillPolygon(dc, top, 4, shade);
  POINT right[4] = {{x2, y1}, {x2 + d, y1 - d}, {x2 + d, y2 - d}, {x2, y2}};
  FillPolygon(dc, right, 4, shade);
}

CString CPublicData::GetCodeText(const CodeInfo* code) const { return code ? ::GetCodeText(code) : CString(); }

int CPublicData::SplitText(LPCSTR text, LPCSTR delimiters, CStringArray& out) const {
  return SplitString(text, delimiters, out);
}

void ShowDataTip(int x, int y, const CString& title, const CString& text, int flags) {
  ShowDialogTip(x, y, title, text, (DWORD)flags, AfxGetMainWnd(), 0);
}

void HideDataTip() { ShowDialogTip(0, 0, "", "", 0, nullptr, 1); }

void DrawDragRect(HDC dc, const RECT& rect) {
  // The brush's bits take the DC's text and background colours: black keeps, white inverts.
  COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
  COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
  HGDIOBJ old = ::SelectObject(dc, AfxHalftoneBrush());
  ::PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATINVERT);
  ::SelectObject(dc, old);
  ::SetBkColor(dc, oldBack);
  ::SetTextColor(dc, oldText);
}
