#pragma once
// The table of system-colour brushes and menu-style fonts that the controls share, so that tabs,
// bars, buttons and lists draw with one set of faces; and the bitmap export helpers (packed
// 32-bit DIBs, ".bmp" files, a window's client area).
#include "mfc/Afx.h"

class CGdiTable {
public:
  CGdiTable();
  ~CGdiTable();
  CGdiTable(const CGdiTable&) = delete;
  CGdiTable& operator=(const CGdiTable&) = delete;

  // Reads the system colours again and rebuilds every colour brush and the halftone brush.
  void UpdateSysColors();
  // which != 0: new normal font (bold and underline follow); which == 0: new downward vertical
  // font. 0 when a font cannot be created.
  BOOL SetFonts(const LOGFONT* font, int which);
  // Kind 1 remembers the other table; other kinds copy its schemes.
  void CopyColors(int kind, CGdiTable* other);

  // The face the normal font takes for a menu font: its own, unless a western character set
  // asks for Tahoma (when installed) or else MS Sans Serif.
  static CString ChooseMenuFace(const LOGFONT& menuFont, BOOL tahomaInstalled);

  struct Scheme {
    COLORREF back = 0;
    COLORREF text = 0;
    int flag = 0;  // scheme 0 has none
    HBRUSH brush = nullptr;
  };

  HBRUSH m_hHighlightBrush = nullptr;  // raw brushes
  HBRUSH m_hShadowBrush = nullptr;
  COLORREF m_clrBtnFace = 0, m_clrBtnShadow = 0, m_clrBtnHilite = 0, m_clrBtnText = 0,
           m_clrWindowFrame = 0, m_clr3DDkShadow = 0, m_clr3DLight = 0, m_clrGrayText = 0,
           m_clrHighlight = 0, m_clrHighlightText = 0;
  Scheme m_schemes[9];
  HBRUSH m_hFaceBrush = nullptr;
  HBRUSH m_hSelectionBrush = nullptr;
  HBRUSH m_hHalftoneBrush = nullptr;
  HBRUSH m_hDkShadowBrush = nullptr;
  HGDIOBJ m_hSpare[4] = {};
  HFONT m_hNormalFont = nullptr;
  HFONT m_hBoldFont = nullptr;
  HFONT m_hUnderlineFont = nullptr;
  HFONT m_hVertDownFont = nullptr;
  HFONT m_hVertUpFont = nullptr;
  BOOL m_bOldNT = FALSE;
  int m_nColorDepth = 0;
  CGdiTable* m_pHook = nullptr;
  int m_nLineHeight = 0;
  int m_nVertLineHeight = 0;

private:
  void BuildFonts();
  void MeasureLines();
  BOOL SetNormalFont(const LOGFONT& font);
};

// The process-wide table, built on first use and released at exit.
CGdiTable& GetGdiTable();

// Deletes the brush held and puts a solid brush of the colour in its place.
void SetSolidBrush(HBRUSH& brush, COLORREF color);
// A font of the face (null or empty: "宋体" 16, plain), character height size; style 2 bold,
// 4 italic, 8 underline. The caller deletes it; null when it cannot be created.
HFONT CreateFontSimple(LPCSTR face, int size, int style);
// A packed 32-bit DIB in fixed global memory (the caller frees it), or null; bit-field
// compression is refused.
HGLOBAL DDBToDIB(HBITMAP bitmap, DWORD compression, HPALETTE palette);
BOOL WriteDIBFile(LPCSTR path, HGLOBAL dib);
BOOL CaptureWindowToBmp(LPCSTR path, HWND window);
