#include "foundation/BitmapFile.h"

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/FileRoutines.h"

namespace {

// Where the pixels start and how many colours the table holds; false for a header that does not
// describe an image the file can hold.
bool LocateImage(const std::vector<BYTE>& file, const BITMAPINFOHEADER& bih, size_t& bitsAt,
                 DWORD& colours) {
  if (bih.biSize < sizeof(BITMAPINFOHEADER) || bih.biWidth <= 0 || bih.biHeight == 0 ||
      bih.biBitCount == 0 || bih.biBitCount > 32)
    return false;
  colours = bih.biClrUsed;
  if (colours == 0 && bih.biBitCount <= 8) colours = 1u << bih.biBitCount;
  if (bih.biBitCount <= 8 && colours > 256) return false;
  size_t table = (size_t)colours * sizeof(RGBQUAD);
  if (bih.biCompression == BI_BITFIELDS) table += 3 * sizeof(DWORD);
  bitsAt = sizeof(BITMAPFILEHEADER) + bih.biSize + table;
  const long long height = bih.biHeight < 0 ? -(long long)bih.biHeight : bih.biHeight;
  if (bitsAt > file.size()) return false;
  const size_t room = file.size() - bitsAt;
  if (bih.biCompression == BI_RLE8 || bih.biCompression == BI_RLE4) {
    // A run covers at most a few hundred pixels a byte pair: a picture far larger than its bytes
    // could describe is refused before a bitmap of its size is made.
    if (bih.biBitCount != (bih.biCompression == BI_RLE8 ? 8 : 4)) return false;
    return bih.biSizeImage <= room && (size_t)bih.biWidth * (size_t)height <= (room + 2) * 32768;
  }
  if (bih.biCompression != BI_RGB && bih.biCompression != BI_BITFIELDS) return false;  // no other kind is drawn
  const size_t stride = (((size_t)bih.biWidth * bih.biBitCount + 31) / 32) * 4;
  return stride * (size_t)height <= room;
}

}  // namespace

BOOL LoadBmpFile(HBITMAP& bitmap, LPCSTR path, HPALETTE* palette) {
  std::vector<BYTE> file;
  if (!ReadWholeFile(path, file) || file.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
    return FALSE;
  BITMAPFILEHEADER bfh;
  std::memcpy(&bfh, file.data(), sizeof bfh);
  if (bfh.bfType != 0x4D42) return FALSE;  // "BM"
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, file.data() + sizeof bfh, sizeof bih);
  size_t bitsAt = 0;
  DWORD colours = 0;
  if (!LocateImage(file, bih, bitsAt, colours)) return FALSE;
  // Writers may leave a gap before the pixels (V4/V5 colour profiles, padding): the file header's
  // pixel offset says where they start; it may not point into the headers or leave too few bytes.
  if (bfh.bfOffBits != 0 && bfh.bfOffBits != bitsAt) {
    const size_t tableEnd = bitsAt;
    const size_t needed = bih.biCompression == 0 || bih.biCompression == BI_BITFIELDS
                              ? (((size_t)bih.biWidth * bih.biBitCount + 31) / 32) * 4 *
                                    (size_t)(bih.biHeight < 0 ? -(LONG)bih.biHeight : bih.biHeight)
                              : bih.biSizeImage;
    if (bfh.bfOffBits < tableEnd || bfh.bfOffBits > file.size() || needed > file.size() - bfh.bfOffBits)
      return FALSE;
    bitsAt = bfh.bfOffBits;
  }

  const BITMAPINFO* info = (const BITMAPINFO*)(file.data() + sizeof bfh);
  HDC screen = GetDC(NULL);
  HPALETTE newPalette = NULL, oldPalette = NULL;
  if (palette && colours > 0 && colours <= 256) {
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + colours * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = (LOGPALETTE*)buf.data();
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)colours;
    const BYTE* table = file.data() + sizeof bfh + bih.biSize;
    for (DWORD i = 0; i < colours; ++i) {
      RGBQUAD q;
      std::memcpy(&q, table + i * sizeof q, sizeof q);
      lp->palPalEntry[i] = {q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    newPalette = CreatePalette(lp);
    if (newPalette) {
      oldPalette = SelectPalette(screen, newPalette, FALSE);
      RealizePalette(screen);
    }
  }
  HBITMAP made = CreateDIBitmap(screen, &bih, CBM_INIT, file.data() + bitsAt, info, DIB_RGB_COLORS);
  if (oldPalette) SelectPalette(screen, oldPalette, FALSE);
  ReleaseDC(NULL, screen);
  if (!made) {
    if (newPalette) DeleteObject(newPalette);
    return FALSE;
  }
  if (bitmap) DeleteObject(bitmap);
  bitmap = made;
  if (palette && newPalette) {
    if (*palette) DeleteObject(*palette);
    *palette = newPalette;
  }
  return TRUE;
}
