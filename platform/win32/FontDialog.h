#pragma once
// The font dialog of the common dialogs: a face among the layer's font families, bold and italic,
// a size in points, with a sample.
#include "win32/WinDef.h"
#include "win32/WinGdi.h"
#include "win32/WinUser.h"

#define CF_SCREENFONTS 0x00000001
#define CF_ENABLEHOOK 0x00000008
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100
#define CF_LIMITSIZE 0x00002000

typedef UINT_PTR(CALLBACK* LPCFHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONTA {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LOGFONTA* lpLogFont;
  INT iPointSize;  // tenths of a point
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  WORD nFontType;
  WORD ___MISSING_ALIGNMENT__;
  INT nSizeMin;
  INT nSizeMax;
};
typedef CHOOSEFONTA CHOOSEFONT;
typedef CHOOSEFONTA* LPCHOOSEFONT;

BOOL ChooseFontA(LPCHOOSEFONT cf);
#define ChooseFont ChooseFontA

enum : int {
  kFontFace = 0x0470,    // combo box: the faces
  kFontSize = 0x0472,    // combo box with an edit: the size in points
  kFontBold = 0x0410,    // check box
  kFontItalic = 0x0411,  // check box
  kFontSample = 0x0444,  // static: the sample text in the chosen font
};
