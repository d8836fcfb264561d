#include "foundation/GdiTable.h"

#include "foundation/FileRoutines.h"

#include <cstring>
#include <vector>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

void DeleteHandle(HGDIOBJ& object) {
  if (object) DeleteObject(object);
  object = nullptr;
}

template <class H>
void DeleteTyped(H& handle) {
  HGDIOBJ object = handle;
  DeleteHandle(object);
  handle = nullptr;
}

int CALLBACK NoteTahoma(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM found) {
  if (_stricmp(font->lfFaceName, "Tahoma") == 0) {
    *reinterpret_cast<BOOL*>(found) = TRUE;
    return 0;
  }
  return 1;
}

BOOL IsTahomaInstalled() {
  BOOL found = FALSE;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesA(screen, nullptr, NoteTahoma, reinterpret_cast<LPARAM>(&found));
  ReleaseDC(nullptr, screen);
  return found;
}

int CharHeight(HFONT font) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen, &metrics);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return metrics.tmHeight;
}

}  // namespace

CGdiTable::CGdiTable() {
  UpdateSysColors();
  BuildFonts();
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  m_bOldNT = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion < 5;
  m_pHook = nullptr;
}

CGdiTable::~CGdiTable() {
  for (HGDIOBJ& spare : m_hSpare) DeleteHandle(spare);
  DeleteTyped(m_hShadowBrush);
  DeleteTyped(m_hHighlightBrush);
  DeleteTyped(m_hVertUpFont);
  DeleteTyped(m_hVertDownFont);
  DeleteTyped(m_hUnderlineFont);
  DeleteTyped(m_hBoldFont);
  DeleteTyped(m_hNormalFont);
  DeleteTyped(m_hDkShadowBrush);
  DeleteTyped(m_hHalftoneBrush);
  DeleteTyped(m_hSelectionBrush);
  DeleteTyped(m_hFaceBrush);
  for (int i = 8; i >= 0; --i) DeleteTyped(m_schemes[i].brush);
}

void CGdiTable::UpdateSysColors() {
  m_clrBtnFace = GetSysColor(COLOR_BTNFACE);
  m_clrBtnShadow = GetSysColor(COLOR_BTNSHADOW);
  m_clrBtnHilite = GetSysColor(COLOR_BTNHIGHLIGHT);
  m_clrBtnText = GetSysColor(COLOR_BTNTEXT);
  m_clrWindowFrame = GetSysColor(COLOR_WINDOWFRAME);
  m_clr3DDkShadow = GetSysColor(COLOR_3DDKSHADOW);
  m_clr3DLight = GetSysColor(COLOR_3DLIGHT);
  m_clrGrayText = GetSysColor(COLOR_GRAYTEXT);
  m_clrHighlight = GetSysColor(COLOR_HIGHLIGHT);
  m_clrHighlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  for (int i = 0; i < 9; ++i) {
    m_schemes[i].back = i < 2 ? m_clrBtnFace : kWhite;
    m_schemes[i].text = m_clrBtnText;
    m_schemes[i].flag = 0;
    SetSolidBrush(m_schemes[i].brush, m_schemes[i].back);
  }
  SetSolidBrush(m_hFaceBrush, m_clrBtnFace);
  SetSolidBrush(m_hSelectionBrush, m_clrHighlight);
  SetSolidBrush(m_hDkShadowBrush, m_clr3DDkShadow);
  SetSolidBrush(m_hShadowBrush, m_clrBtnShadow);
  SetSolidBrush(m_hHighlightBrush, m_clrBtnHilite);

  HDC screen = GetDC(nullptr);
  m_nColorDepth = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  DeleteTyped(m_hHalftoneBrush);
  if (m_nColorDepth <= 8) {
    // Checkerboard of face (0) and highlight (1) pixels.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[2];
      DWORD rows[8];
    } dib{};
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = 8;
    dib.header.biHeight = 8;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 1;
    const COLORREF colors[2] = {m_clrBtnFace, m_clrBtnHilite};
    for (int i = 0; i < 2; ++i)
      dib.colors[i] = RGBQUAD{GetBValue(colors[i]), GetGValue(colors[i]), GetRValue(colors[i]), 0};
    for (int row = 0; row < 8; ++row) dib.rows[row] = (row & 1) ? 0x55 : 0xAA;
    m_hHalftoneBrush = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
  } else {
    auto half = [](int face, int light) { return face + (light - face) / 2; };
    m_hHalftoneBrush = CreateSolidBrush(RGB(half(GetRValue(m_clrBtnFace), GetRValue(m_clrBtnHilite)),
                                            half(GetGValue(m_clrBtnFace), GetGValue(m_clrBtnHilite)),
                                            half(GetBValue(m_clrBtnFace), GetBValue(m_clrBtnHilite))));
  }
}

CString CGdiTable::ChooseMenuFace(const LOGFONT& menuFont, BOOL tahomaInstalled) {
  const BYTE set = menuFont.lfCharSet;
  if (set == ANSI_CHARSET || set == DEFAULT_CHARSET || set == SYMBOL_CHARSET)
    return tahomaInstalled ? "Tahoma" : "MS Sans Serif";
  return menuFont.lfFaceName;
}

BOOL CGdiTable::SetNormalFont(const LOGFONT& font) {
  HFONT normal = CreateFontIndirectA(&font);
  LOGFONT derived = font;
  derived.lfUnderline = TRUE;
  HFONT underline = CreateFontIndirectA(&derived);
  derived.lfUnderline = font.lfUnderline;
  derived.lfWeight = FW_BOLD;
  HFONT bold = CreateFontIndirectA(&derived);
  DeleteTyped(m_hNormalFont);
  DeleteTyped(m_hUnderlineFont);
  DeleteTyped(m_hBoldFont);
  m_hNormalFont = normal;
  m_hUnderlineFont = underline;
  m_hBoldFont = bold;
  return normal && underline && bold;
}

void CGdiTable::BuildFonts() {
  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONT font = metrics.lfMenuFont;
  CString face = ChooseMenuFace(font, font.lfCharSet <= SYMBOL_CHARSET && IsTahomaInstalled());
  font.lfCharSet = DEFAULT_CHARSET;
  strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  SetNormalFont(font);

  LOGFONT vertical{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof vertical, &vertical);
  vertical.lfHeight = metrics.lfMenuFont.lfHeight;
  vertical.lfWeight = metrics.lfMenuFont.lfWeight;
  vertical.lfItalic = metrics.lfMenuFont.lfItalic;
  strcpy(vertical.lfFaceName, "Arial");
  vertical.lfOrientation = 900;
  vertical.lfEscapement = 2700;
  m_hVertDownFont = CreateFontIndirectA(&vertical);
  vertical.lfEscapement = 900;
  m_hVertUpFont = CreateFontIndirectA(&vertical);
  MeasureLines();
}

void CGdiTable::MeasureLines() {
  m_nLineHeight = CharHeight(m_hNormalFont) + 2;
  m_nVertLineHeight = CharHeight(m_hVertDownFont) + 2;
}

BOOL CGdiTable::SetFonts(const LOGFONT* font, int which) {
  if (!font) return FALSE;
  BOOL ok;
  if (which != 0) {
    ok = SetNormalFont(*font);
  } else {
    HFONT vertical = CreateFontIndirectA(font);
    ok = vertical != nullptr;
    if (ok) {
      DeleteTyped(m_hVertDownFont);
      m_hVertDownFont = vertical;
    }
  }
  MeasureLines();
  return ok;
}

void CGdiTable::CopyColors(int kind, CGdiTable* other) {
  if (kind == 1) {
    m_pHook = other;
    return;
  }
  if (!other) return;
  for (int i = 0; i < 9; ++i) {
    m_schemes[i].back = other->m_schemes[i].back;
    m_schemes[i].text = other->m_schemes[i].text;
    m_schemes[i].flag = other->m_schemes[i].flag;
    SetSolidBrush(m_schemes[i].brush, m_schemes[i].back);
  }
}

CGdiTable& GetGdiTable() {
  static CGdiTable table;
  return table;
}

void SetSolidBrush(HBRUSH& brush, COLORREF color) {
  DeleteTyped(brush);
  brush = CreateSolidBrush(color);
}

HFONT CreateFontSimple(LPCSTR face, int size, int style) {
  LOGFONT font{};
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfWeight = FW_NORMAL;
  if (!face || !*face) {
    strcpy(font.lfFaceName, "宋体");
    font.lfHeight = -16;
  } else {
    strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    font.lfHeight = -size;
    if (style & 2) font.lfWeight = FW_BOLD;
    font.lfItalic = (style & 4) ? TRUE : FALSE;
    font.lfUnderline = (style & 8) ? TRUE : FALSE;
  }
  return CreateFontIndirectA(&font);
}

HGLOBAL DDBToDIB(HBITMAP bitmap, DWORD compression, HPALETTE palette) {
  if (compression == BI_BITFIELDS || !bitmap) return nullptr;
  BITMAP info{};
  if (!GetObjectA(bitmap, sizeof info, &info)) return nullptr;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = info.bmWidth;
  header.biHeight = info.bmHeight;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = compression;
  if (!palette) palette = (HPALETTE)GetStockObject(DEFAULT_PALETTE);

  HDC screen = GetDC(nullptr);
  HPALETTE oldPalette = SelectPalette(screen, palette, FALSE);
  RealizePalette(screen);
  HGLOBAL block = nullptr;
  // The first query only fills in the image size.
  if (GetDIBits(screen, bitmap, 0, (UINT)info.bmHeight, nullptr,
                reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS)) {
    if (header.biSizeImage == 0) {
      header.biSizeImage = ((info.bmWidth * 32 + 31) & ~31) / 8 * info.bmHeight;
      if (compression != BI_RGB) header.biSizeImage = header.biSizeImage * 3 / 2;
    }
    block = GlobalAlloc(GMEM_FIXED, sizeof header + header.biSizeImage);
    if (block) {
      BYTE* bytes = static_cast<BYTE*>(GlobalLock(block));
      memcpy(bytes, &header, sizeof header);
      if (!GetDIBits(screen, bitmap, 0, (UINT)info.bmHeight, bytes + sizeof header,
                     reinterpret_cast<BITMAPINFO*>(bytes), DIB_RGB_COLORS)) {
        GlobalUnlock(block);
        GlobalFree(block);
        block = nullptr;
      } else {
        GlobalUnlock(block);
      }
    }
  }
  SelectPalette(screen, oldPalette, FALSE);
  ReleaseDC(nullptr, screen);
  return block;
}

BOOL WriteDIBFile(LPCSTR path, HGLOBAL dib) {
  if (!dib || !path) return FALSE;
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(dib));
  if (!bytes) return FALSE;
  const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
  const DWORD blockSize = (DWORD)GlobalSize(dib);
  const DWORD colors = header->biBitCount <= 8 ? (1u << header->biBitCount) * 4 : 0;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfSize = blockSize + sizeof file;
  file.bfOffBits = sizeof file + header->biSize + colors;
  std::vector<BYTE> whole(sizeof file + blockSize);
  memcpy(whole.data(), &file, sizeof file);
  memcpy(whole.data() + sizeof file, bytes, blockSize);
  const BOOL ok = WriteFileWhole(path, whole.data(), whole.size());
  GlobalUnlock(dib);
  return ok;
}

BOOL CaptureWindowToBmp(LPCSTR path, HWND window) {
  RECT client{};
  if (!window || !GetClientRect(window, &client)) return FALSE;
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return FALSE;
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  HPALETTE palette = nullptr;
  if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) {
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    LOGPALETTE* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 255;
    GetSystemPaletteEntries(dc, 0, 255, logical->palPalEntry);
    palette = CreatePalette(logical);
  }
  HGLOBAL dib = DDBToDIB(bitmap, BI_RGB, palette);
  BOOL ok = WriteDIBFile(path, dib);
  if (dib) GlobalFree(dib);
  if (palette) DeleteObject(palette);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  return ok;
}
