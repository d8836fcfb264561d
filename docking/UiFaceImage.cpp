/*
 * Resolves skin file paths through the paint manager, loads bitmap files from disk and draws skin
 * bitmaps. The loader checks length and signature first, then holds the rest of the file as one
 * packed DIB in memory, from which it makes both the palette and the bitmap.
 */
#include "docking/UiFaceImage.h"

#include <vector>

#include "docking/PaintManager.h"

CString GetModuleFolder() { return CUiPaintManager::GetProgramFolder(); }
CString GetFaceFolder(int nFace) { return CUiPaintManager::GetSkinFaceFolder(nFace); }
CString GetFaceImagePath(LPCSTR pszFileName, int nFace) { return CUiPaintManager::GetSkinImagePath(nFace, pszFileName); }

namespace {
// Larger files are no skin bitmap this program ships; refusing them bounds the read.
const ULONGLONG kMaxBitmapFile = 64u << 20;

void MakePalette(const std::vector<BYTE>& dib, CPalette* pPalette) {
  if (dib.size() < sizeof(BITMAPINFOHEADER)) return;
  BITMAPINFOHEADER ih;
  memcpy(&ih, dib.data(), sizeof ih);
  // The header's own size comes from the file: bounded, and summed without wrapping around.
  if (ih.biSize < sizeof ih || ih.biSize > dib.size()) return;
  // A zero count means the full table of the depth: 8 bits per pixel give 1 << 8 = 256 entries, 4
  // bits give 16, and 24 bits give 0, for which no palette is made.
  DWORD colors = ih.biClrUsed ? ih.biClrUsed : (ih.biBitCount <= 8 ? 1u << ih.biBitCount : 0u);
  // The table must lie inside the buffer before it is read: 256 colours behind a 40-byte header
  // need 40 + 1024 = 1064 bytes.
  if (colors == 0 || colors > 256 || (size_t)ih.biSize + (size_t)colors * 4 > dib.size()) return;
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + colors * sizeof(PALETTEENTRY));
  auto* lp = (LOGPALETTE*)buf.data();
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)colors;
  const RGBQUAD* table = (const RGBQUAD*)(dib.data() + ih.biSize);
  for (DWORD i = 0; i < colors; ++i) {
    lp->palPalEntry[i].peRed = table[i].rgbRed;
    lp->palPalEntry[i].peGreen = table[i].rgbGreen;
    lp->palPalEntry[i].peBlue = table[i].rgbBlue;
    lp->palPalEntry[i].peFlags = 0;
  }
  // CreatePalette attaches a new handle, so the object has to let go of its old one first.
  pPalette->DeleteObject();
  pPalette->CreatePalette(lp);
}
}  // namespace

bool LoadBitmapFile(CBitmap* pBitmap, LPCSTR pszPath, CPalette* pPalette) {
  if (!pBitmap || !pszPath) return false;
  CFile file;
  if (!file.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite)) return false;
  BITMAPFILEHEADER fh;
  static_assert(sizeof fh == 14, "the file header is 14 bytes");
  ULONGLONG length = file.GetLength();
  if (length < sizeof fh || length > kMaxBitmapFile) return false;
  if (file.Read(&fh, sizeof fh) != sizeof fh || fh.bfType != 0x4D42) return false;
  std::vector<BYTE> dib((size_t)(length - sizeof fh));
  if (file.Read(dib.data(), (UINT)dib.size()) != dib.size()) return false;
  if (pPalette) MakePalette(dib, pPalette);
  HBITMAP hBitmap = platform::BitmapFromPackedDib(dib.data(), dib.size(), false);
  if (!hBitmap) return false;
  // The old bitmap goes only after the new handle exists, so a failed load leaves the caller's
  // bitmap as it was.
  pBitmap->DeleteObject();
  pBitmap->Attach(hBitmap);
  return true;
}

bool DrawFaceImage(CDC* pDC, int x, int y, int cx, int cy, LPCSTR pszFileName, int nFace) {
  return pDC && CUiPaintManager::DrawSkinBitmap(*pDC, x, y, cx, cy, pszFileName, nFace);
}
