// Bitmaps as packed DIBs and bitmap files: storing and loading them through archives, files and
// resources, padding a bitmap, and listing its colours. A damaged image is refused whole.
#include <map>
#include <vector>

#include "docking/PaintManager.h"
#include "foundation/FileRoutines.h"

namespace {

#pragma pack(push, 1)
// Read and written as raw bytes, hence the packing: with normal alignment bfSize would move to
// offset 4 and the struct would grow to 16 bytes.
struct BitmapFileHeader {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BitmapFileHeader) == 14, "a bitmap file header is 14 bytes");

// No picture of the framework comes near this; anything larger is taken for damage.
constexpr DWORD kMaxImageBytes = 64u * 1024u * 1024u;

// The number of 4-byte entries between header and pixels: three channel masks or none above 8
// bits, else the colour table. At 8 bits a biClrUsed of 16 gives 16, while 0 or 300 gives 256.
DWORD ColorEntries(const BITMAPINFOHEADER& bih) {
  if (bih.biBitCount > 8) return bih.biCompression == BI_BITFIELDS ? 3 : 0;
  DWORD most = 1u << bih.biBitCount;
  return bih.biClrUsed && bih.biClrUsed < most ? bih.biClrUsed : most;
}

// Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes for 15 bytes of data.
DWORD StrideOf(const BITMAPINFOHEADER& bih) {
  return ((DWORD)bih.biBitCount * (DWORD)bih.biWidth + 31) / 32 * 4;
}

// Makes a DIB section from a packed DIB whose size is known; null when the data do not add up.
HBITMAP DibSectionFromPacked(const BYTE* p, DWORD nSize) {
  if (nSize < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER bih;
  memcpy(&bih, p, sizeof bih);
  // A negative height is accepted, as it marks rows stored from the top down. The limits on both
  // sides also keep StrideOf and the abs below within range.
  if (bih.biSize < 40 || bih.biSize > nSize || bih.biWidth <= 0 || bih.biHeight == 0 || bih.biWidth > 32768 ||
      bih.biHeight > 32768 || bih.biHeight < -32768)
    return nullptr;
  // This has to precede ColorEntries, which shifts by the bit count.
  if (bih.biBitCount != 1 && bih.biBitCount != 4 && bih.biBitCount != 8 && bih.biBitCount != 16 &&
      bih.biBitCount != 24 && bih.biBitCount != 32)
    return nullptr;
  if (bih.biCompression != BI_RGB && bih.biCompression != BI_BITFIELDS) return nullptr;
  DWORD colors = ColorEntries(bih);
  // Sums are 64 bits wide so that they cannot wrap: 32768 x 32768 pixels of 32 bits take 2^32
  // bytes, which would be 0 in a DWORD and pass the size test.
  unsigned long long header = (unsigned long long)bih.biSize + 4ull * colors;
  unsigned long long image = (unsigned long long)StrideOf(bih) * (unsigned long long)std::abs((int)bih.biHeight);
  if (header + image > nSize) return nullptr;
  std::vector<BYTE> info((size_t)header);
  memcpy(info.data(), p, (size_t)header);
  void* bits = nullptr;
  HBITMAP hbm = ::CreateDIBSection(nullptr, (BITMAPINFO*)info.data(), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!hbm || !bits) {
    if (hbm) ::DeleteObject(hbm);
    return nullptr;
  }
  // The section was made from the same header, so its rows have the same padding and order and one
  // copy is enough.
  memcpy(bits, p + header, (size_t)image);
  return hbm;
}

}  // namespace

// Asks GetDIBits twice: first without a buffer, to learn the image size, then for the pixels once
// the block has grown. The caller frees the returned block with GlobalFree; null means failure.
// The bitmap must not be selected into a device context meanwhile, as GetDIBits requires.
HGLOBAL CUiPaintManager::BitmapToPackedDIB(HBITMAP hBitmap, HPALETTE hPalette) {
  BITMAP bm{};
  if (!hBitmap || !::GetObject(hBitmap, sizeof bm, &bm)) return nullptr;
  HDC hdc = ::GetDC(nullptr);
  if (!hPalette) hPalette = (HPALETTE)::GetStockObject(DEFAULT_PALETTE);
  HPALETTE oldPal = ::SelectPalette(hdc, hPalette, FALSE);
  ::RealizePalette(hdc);
  int bits = bm.bmPlanes * bm.bmBitsPixel;
  // Rounds up to a depth that a DIB can have, so 15 bits become 16.
  bits = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 24 ? 24 : 32;
  DWORD colors = bits <= 8 ? (1u << bits) : 0;
  // Room for the full colour table: at 8 bits 40 + 4 * 256 = 1064 bytes, above 8 bits just the 40
  // of the header.
  DWORD headerSize = sizeof(BITMAPINFOHEADER) + 4 * colors;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, headerSize);
  bool ok = block != nullptr;
  if (ok) {
    auto* bih = (BITMAPINFOHEADER*)::GlobalLock(block);
    memset(bih, 0, headerSize);
    bih->biSize = sizeof(BITMAPINFOHEADER);
    bih->biWidth = bm.bmWidth;
    bih->biHeight = bm.bmHeight;
    bih->biPlanes = 1;
    bih->biBitCount = (WORD)bits;
    bih->biCompression = BI_RGB;
    ok = ::GetDIBits(hdc, hBitmap, 0, (UINT)bm.bmHeight, nullptr, (BITMAPINFO*)bih, DIB_RGB_COLORS) != 0;
    if (ok && bih->biSizeImage == 0) bih->biSizeImage = StrideOf(*bih) * (DWORD)std::abs((int)bm.bmHeight);
    DWORD image = ok ? bih->biSizeImage : 0;
    ::GlobalUnlock(block);
    if (ok) {
      // Growing may move the block, so it is unlocked before and locked again after, and bih is
      // not used any more. If growing fails, the old block is still valid and is freed at the end.
      HGLOBAL grown = ::GlobalReAlloc(block, headerSize + image, GMEM_MOVEABLE);
      ok = grown != nullptr;
      if (ok) {
        block = grown;
        auto* p = (BYTE*)::GlobalLock(block);
        ok = ::GetDIBits(hdc, hBitmap, 0, (UINT)bm.bmHeight, p + headerSize, (BITMAPINFO*)p, DIB_RGB_COLORS) != 0;
        ::GlobalUnlock(block);
      }
    }
  }
  ::SelectPalette(hdc, oldPal, FALSE);
  ::ReleaseDC(nullptr, hdc);
  if (!ok && block) {
    ::GlobalFree(block);
    block = nullptr;
  }
  return block;
}

// A nonzero nByteCount says that a bare packed DIB of that size follows; zero says that a file
// header comes first and gives the size. Loading sets *phBitmap only on success and does not
// delete a handle it held before.
bool CUiPaintManager::SerializeBitmap(CArchive& ar, HBITMAP* phBitmap, DWORD nByteCount) {
  if (!phBitmap) return false;
  if (ar.IsStoring()) {
    HGLOBAL dib = BitmapToPackedDIB(*phBitmap, nullptr);
    if (!dib) return false;
    auto* p = (BYTE*)::GlobalLock(dib);
    const auto* bih = (const BITMAPINFOHEADER*)p;
    // GlobalSize may be more than was asked for. The whole block is written, so bfSize is taken
    // from it too.
    DWORD size = (DWORD)::GlobalSize(dib);
    // The pixel offset covers both headers and the colours: 14 + 40 + 1024 = 1078 at 8 bits, 54 at
    // 32 bits.
    BitmapFileHeader fh{0x4D42, size + 14, 0, 0, 14 + bih->biSize + 4 * ColorEntries(*bih)};
    ar.Write(&fh, sizeof fh);
    ar.Write(p, size);
    ::GlobalUnlock(dib);
    ::GlobalFree(dib);
    return true;
  }
  DWORD size = nByteCount;
  if (!size) {
    BitmapFileHeader fh{};
    // A bfSize of 14 or less is refused, or the subtraction below would give zero or wrap around.
    if (ar.Read(&fh, sizeof fh) != sizeof fh || fh.bfType != 0x4D42 || fh.bfSize <= 14) return false;
    size = fh.bfSize - 14;
  }
  if (size > kMaxImageBytes) return false;
  if (CFile* file = ar.GetFile()) {
    // Never ask for more than the file still holds.
    ULONGLONG length = file->GetLength();
    if (length && size > length) return false;
  }
  std::vector<BYTE> data(size);
  if (ar.Read(data.data(), size) != size) return false;
  HBITMAP hbm = DibSectionFromPacked(data.data(), size);
  if (!hbm) return false;
  *phBitmap = hbm;
  return true;
}

bool CUiPaintManager::SaveBitmapToFile(LPCSTR lpszPath, bool bLoad, HBITMAP* phBitmap) {
  try {
    if (bLoad) {
      CFile file;
      if (!file.Open(lpszPath, CFile::modeRead | CFile::typeBinary)) return false;
      CArchive ar(&file, CArchive::load, 4096);
      const bool ok = SerializeBitmap(ar, phBitmap, 0);
      ar.Close();
      return ok;
    }
    // Stored whole: a save that cannot finish leaves the old file.
    CMemFile memory;
    bool ok;
    {
      CArchive ar(&memory, CArchive::store, 4096);
      ok = SerializeBitmap(ar, phBitmap, 0);
      // Closing flushes the archive's buffer into memory; without it the end of the image would be
      // missing from what WriteFileWhole gets.
      ar.Close();
    }
    return ok && WriteFileWhole(lpszPath, memory);
  } catch (CException* e) {
    e->Delete();
    return false;
  }
}

HBITMAP CUiPaintManager::LoadBitmapFromResource(LPCSTR lpszName, LPCSTR lpszType, HMODULE hModule) {
  if (!hModule) hModule = AfxGetResourceHandle();
  HRSRC res = ::FindResource(hModule, lpszName, lpszType);
  if (!res) return nullptr;
  HGLOBAL data = ::LoadResource(hModule, res);
  DWORD size = ::SizeofResource(hModule, res);
  const BYTE* p = data ? (const BYTE*)::LockResource(data) : nullptr;
  // A size of zero must stop here, since SerializeBitmap would take it as a sign to look for a
  // file header, which a bitmap resource does not have.
  if (!p || !size) return nullptr;
  try {
    CMemFile mem(const_cast<BYTE*>(p), size);
    CArchive ar(&mem, CArchive::load);
    HBITMAP hbm = nullptr;
    bool ok = SerializeBitmap(ar, &hbm, size);
    ar.Close();
    return ok ? hbm : nullptr;
  } catch (CException* e) {
    e->Delete();
    return nullptr;
  }
}

// cx and cy are the new total size. A 16 x 16 picture put into 20 x 18 stays at the top left, with
// 4 columns at the right and 2 rows at the bottom in the brush; a smaller size crops it. On
// failure the bitmap is left as it was.
bool CUiPaintManager::ReplaceBitmapWithPadding(CBitmap& bitmap, int cx, int cy, CBrush& brush) {
  BITMAP bm{};
  if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&bm) || cx <= 0 || cy <= 0) return false;
  CDC screen;
  screen.Attach(::GetDC(nullptr));
  CDC src, dst;
  src.CreateCompatibleDC(&screen);
  dst.CreateCompatibleDC(&screen);
  CBitmap padded;
  bool ok = padded.CreateCompatibleBitmap(&screen, cx, cy) != FALSE;
  if (ok) {
    CBitmap* oldSrc = src.SelectObject(&bitmap);
    CBitmap* oldDst = dst.SelectObject(&padded);
    dst.FillRect(CRect(0, 0, cx, cy), &brush);
    dst.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &src, 0, 0, SRCCOPY);
    // Both bitmaps must leave their device contexts before the old one is deleted and the new one
    // handed over.
    src.SelectObject(oldSrc);
    dst.SelectObject(oldDst);
  }
  ::ReleaseDC(nullptr, screen.Detach());
  if (!ok) return false;
  bitmap.DeleteObject();
  bitmap.Attach(padded.Detach());
  return true;
}

// Returns the bit depth, not the number of colours, and 0 on failure. Up to 8 bits it lists the
// colour table, used by pixels or not; above that it lists the distinct colours of the pixels,
// whatever bRemoveDuplicates says.
int CUiPaintManager::CollectBitmapColors(HBITMAP hBitmap, CArray<COLORREF, COLORREF>& colors, bool bRemoveDuplicates) {
  colors.RemoveAll();
  HGLOBAL dib = BitmapToPackedDIB(hBitmap, nullptr);
  if (!dib) return 0;
  const auto* bih = (const BITMAPINFOHEADER*)::GlobalLock(dib);
  // Copied out because bih is no longer valid once the block is unlocked.
  int bits = bih->biBitCount;
  if (bits <= 8) {
    const auto* table = (const RGBQUAD*)((const BYTE*)bih + bih->biSize);
    for (DWORD i = 0; i < ColorEntries(*bih); ++i) {
      COLORREF c = RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
      bool seen = false;
      for (int k = 0; bRemoveDuplicates && !seen && k < colors.GetSize(); ++k) seen = colors[k] == c;
      if (!seen) colors.Add(c);
    }
  }
  ::GlobalUnlock(dib);
  ::GlobalFree(dib);
  if (bits > 8) {
    DWORD* pixels = nullptr;
    HBITMAP copy = CopyBitmapToDIB32(hBitmap, nullptr, &pixels);
    BITMAP bm{};
    if (copy && pixels && ::GetObject(copy, sizeof bm, &bm)) {
      std::map<COLORREF, int> seen;
      for (long i = 0, n = (long)bm.bmWidth * bm.bmHeight; i < n; ++i) {
        DWORD v = pixels[i];
        // Pixels hold red in the high byte and COLORREF holds it in the low one: 0x00FF8000
        // becomes RGB(255, 128, 0), which is 0x000080FF. The top byte is dropped, so it does not
        // tell two colours apart.
        seen[RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF)]++;
      }
      // The map is sorted, so the colours come out in ascending COLORREF order, not in the order
      // of the pixels.
      for (const auto& kv : seen) colors.Add(kv.first);
    }
    if (copy) ::DeleteObject(copy);
  }
  return bits;
}
