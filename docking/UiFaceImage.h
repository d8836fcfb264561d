#pragma once
// Bitmaps of the skin faces beside the program: the dock bars paint "menu_back.bmp" of face 2
// over their background, read from the file on every paint.
#include "mfc/Afx.h"

CString GetModuleFolder();                             // ends with a backslash
CString GetFaceFolder(int nFace);                      // "<program>Face\<n>\"
CString GetFaceImagePath(LPCSTR pszFileName, int nFace);  // "<face>images\<name>"
// Reads a Windows bitmap file into a device-dependent bitmap; with a palette object and at most
// 256 colours the palette is made from the colour table too.
bool LoadBitmapFile(CBitmap* pBitmap, LPCSTR pszPath, CPalette* pPalette = nullptr);
// Stretches the face's bitmap over the rectangle; false (nothing drawn) when it cannot be read.
bool DrawFaceImage(CDC* pDC, int x, int y, int cx, int cy, LPCSTR pszFileName, int nFace);
