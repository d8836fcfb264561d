/*
 * Turns BMP files, packed DIBs and bitmap resources into GDI bitmaps, and writes bitmaps back as
 * BMP files. The loading paths first check sizes and offsets against the bytes they were given,
 * then meet in one builder that decodes the pixels and copies them into a DIB section or a plain
 * bitmap. Loading by resource name relies on a lookup function that must be installed beforehand.
 * Mapping of greys happens on the colour table before decoding, while transparency and scaling are
 * applied to the finished bitmap.
 */
#include <atomic>
#include <cstring>

#include "win32/DibFormat.h"
#include "win32/ErrorApi.h"
#include "win32/GdiObjects.h"
#include "win32/Paths.h"
#include "win32/WholeFile.h"

using namespace platform::gdi;

namespace platform {

namespace {

// Colours a 3-D bitmap uses for its greys, replaced by the current system colours.
void Map3DColors(std::vector<RGBQUAD>& table) {
  // Only these exact greys are replaced, and only in the colour table, so pictures without a table
  // are unaffected.
  struct Pair {
    BYTE grey;
    int sysColor;
  } pairs[] = {{128, 16 /*COLOR_3DSHADOW*/}, {192, 15 /*COLOR_3DFACE*/}, {223, 22 /*COLOR_3DLIGHT*/}};
  for (RGBQUAD& q : table)
    for (const Pair& p : pairs)
      if (q.rgbRed == p.grey && q.rgbGreen == p.grey && q.rgbBlue == p.grey) {
        COLORREF c = GetSysColor(p.sysColor);
        q = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        // Stops at the first match. Otherwise a replacement that is itself one of the later greys,
        // such as 128 turned into 192, would be replaced a second time.
        break;
      }
}

}  // namespace

namespace {

// Takes the header with its table and the pixel data as separate ranges, which the callers have
// already checked against the input size. Pixels are decoded to top-down 32-bit rows first, and
// the target bitmap is made and filled afterwards.
HBITMAP Build(const uint8_t* infoBytes, size_t infoSize, const uint8_t* bits, size_t bitsSize, bool dibSection,
              bool map3d) {
  // The zeroed room for masks and 256 entries lets the parser read a full table even if the
  // input's table is short; the absent entries come out black.
  std::vector<uint8_t> info(std::max<size_t>(infoSize, sizeof(BITMAPINFOHEADER)) + 12 + 256 * sizeof(RGBQUAD), 0);
  std::memcpy(info.data(), infoBytes, infoSize);
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
  DibLayout l;
  if (!ParseBitmapInfo(bmi, DIB_RGB_COLORS, l)) return nullptr;
  // Must happen before decoding, since that is where indexes are turned into colours. The DIB
  // section below receives the changed table as well.
  if (map3d) Map3DColors(l.colors);
  std::vector<uint32_t> px;
  // Also feeds the size check for run-length data: 10 bytes allow (10 + 2) * 32768 = 393216
  // pixels, so a 1000 x 1000 picture is refused.
  const size_t pixels = (size_t)l.width * l.height;
  if (l.compression == BI_RLE4 || l.compression == BI_RLE8) {
    // A run or a skip of a few bytes covers at most some rows: a picture far larger than its
    // bytes could describe is refused before its pixels are allocated.
    if (pixels > (bitsSize + 2) * 32768) return nullptr;
    if (!DecodeRle(l, bits, bitsSize, px)) return nullptr;
  } else {
    if ((size_t)l.Stride() * l.height > bitsSize) return nullptr;  // truncated file
    px.resize(pixels);
    for (int y = 0; y < l.height; ++y) {
      int row = l.topDown ? y : l.height - 1 - y;
      DecodeRow(l, bits + (size_t)row * l.Stride(), px.data() + (size_t)y * l.width);
    }
  }
  HBITMAP hb;
  if (dibSection) {
    // Keep the file's format; RLE files become plain DIBs of their depth.
    BITMAPINFOHEADER h{};
    // A fresh 40-byte header is written instead of reusing the input's, so core headers and
    // run-length formats reach CreateDIBSection in a form it accepts.
    std::vector<uint8_t> out(sizeof(BITMAPINFOHEADER) + 12 + 256 * sizeof(RGBQUAD), 0);
    h.biSize = sizeof h;
    h.biWidth = l.width;
    // The negative height keeps a top-down picture top-down.
    h.biHeight = l.topDown ? -l.height : l.height;
    h.biPlanes = 1;
    h.biBitCount = (WORD)l.bpp;
    h.biCompression = l.compression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
    h.biClrUsed = (DWORD)l.colors.size();
    std::memcpy(out.data(), &h, sizeof h);
    // Masks and colour table occupy the same place after the header, so only one of them is
    // written.
    if (l.compression == BI_BITFIELDS) std::memcpy(out.data() + sizeof h, l.masks, 12);
    else if (!l.colors.empty()) std::memcpy(out.data() + sizeof h, l.colors.data(), l.colors.size() * sizeof(RGBQUAD));
    hb = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(out.data()), DIB_RGB_COLORS, nullptr, nullptr, 0);
  } else {
    HDC screen = CreateCompatibleDC(nullptr);
    // A monochrome bitmap can hold black and white only. A 1 bpp picture with any other pair of
    // colours, or with the two reversed, becomes a colour bitmap so that its colours survive.
    bool mono = l.bpp == 1 && l.colors.size() == 2 && l.colors[0].rgbRed == 0 && l.colors[0].rgbGreen == 0 &&
                l.colors[0].rgbBlue == 0 && l.colors[1].rgbRed == 255 && l.colors[1].rgbGreen == 255 &&
                l.colors[1].rgbBlue == 255;
    hb = mono ? CreateBitmap(l.width, l.height, 1, 1, nullptr) : nullptr;
    if (!hb) {
      // A colour bitmap whatever the memory DC's default is.
      auto b = std::make_unique<Bitmap>();
      b->type = OBJ_BITMAP;
      b->width = l.width;
      b->height = l.height;
      b->own.assign((size_t)l.width * l.height, 0);
      hb = (HBITMAP)Insert(std::move(b));
    }
    DeleteDC(screen);
  }
  Bitmap* b = AsBitmap(hb);
  if (!b) return nullptr;
  PixelView v = b->View();
  for (int y = 0; y < l.height; ++y)
    for (int x = 0; x < l.width; ++x) {
      uint32_t p = px[(size_t)y * l.width + x];
      // A plain monochrome bitmap stores 0 or 0xFFFFFF; the other targets take the decoded colour
      // unchanged.
      v.Row(y)[x] = b->bpp == 1 && !b->dib ? (p ? 0xFFFFFF : 0) : p;
    }
  // When the section is not in place, the loop filled only the working pixels, and the bytes the
  // application sees still have to be encoded.
  if (b->dib && !b->inPlace()) b->PushToDib();
  return hb;
}

}  // namespace

// Checks the file header and splits the bytes into information and pixels for Build. The smallest
// input accepted is 14 + 12 = 26 bytes, a file header followed by a core header.
HBITMAP FromFileBytes(const uint8_t* d, size_t size, bool dibSection, bool map3d) {
  if (size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPCOREHEADER)) return nullptr;
  BITMAPFILEHEADER fh;
  std::memcpy(&fh, d, sizeof fh);
  if (fh.bfType != 0x4D42) return nullptr;  // "BM"
  const uint8_t* info = d + sizeof fh;
  size_t infoRoom = size - sizeof fh;
  DWORD headerSize;
  std::memcpy(&headerSize, info, 4);
  if (headerSize < sizeof(BITMAPCOREHEADER) || headerSize > infoRoom) return nullptr;
  // The pixel offset must lie behind the header and inside the file, which keeps both subtractions
  // below from wrapping around.
  if (fh.bfOffBits < sizeof fh + headerSize || fh.bfOffBits > size) return nullptr;
  size_t infoSize = fh.bfOffBits - sizeof fh;  // header, masks and colour table
  // The information range is cut to the header, 12 bytes of masks and 256 entries, so a gap
  // between table and pixels is not carried along.
  return Build(info, std::min(infoSize, (size_t)(headerSize + 12 + 256 * 4)), d + fh.bfOffBits, size - fh.bfOffBits,
               dibSection, map3d);
}

HBITMAP FromPackedDib(const void* data, size_t size, bool dibSection, bool map3d);

HBITMAP BitmapFromPackedDib(const void* data, size_t size, bool dibSection) {
  return FromPackedDib(data, size, dibSection, false);
}

// Handles a DIB without a file header. Nothing states where the pixels begin, so the header is
// parsed once here to work out the table size, and Build parses it again.
HBITMAP FromPackedDib(const void* data, size_t size, bool dibSection, bool map3d) {
  if (!data || size < sizeof(BITMAPCOREHEADER)) return nullptr;
  const auto* d = static_cast<const uint8_t*>(data);
  DWORD headerSize;
  std::memcpy(&headerSize, d, 4);
  if (headerSize < sizeof(BITMAPCOREHEADER) || headerSize > size) return nullptr;
  // The bits follow the header, the masks and the colour table.
  std::vector<uint8_t> info(std::max<size_t>(headerSize, sizeof(BITMAPINFOHEADER)) + 12 + 256 * 4, 0);
  std::memcpy(info.data(), d, std::min(size, info.size()));
  DibLayout l;
  if (!ParseBitmapInfo(reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, l)) return nullptr;
  // Table entries after a core header have three bytes, those after later headers four.
  size_t table = headerSize == sizeof(BITMAPCOREHEADER) ? l.colors.size() * 3 : l.colors.size() * 4;
  // The masks follow the 40-byte header as a separate block; longer headers contain them, so
  // nothing is added.
  if (l.compression == BI_BITFIELDS && headerSize == sizeof(BITMAPINFOHEADER)) table += 12;
  // A 40-byte header with 16 colours puts the pixels at 40 + 64 = 104.
  size_t off = headerSize + table;
  if (off > size) return nullptr;
  return Build(d, off, d + off, size - off, dibSection, map3d);
}

HBITMAP BitmapFromBmpBytes(const void* data, size_t size, bool dibSection) {
  return data ? FromFileBytes(static_cast<const uint8_t*>(data), size, dibSection, false) : nullptr;
}

HBITMAP LoadBmpFile(const char* path, bool dibSection) {
  return (HBITMAP)LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | (dibSection ? LR_CREATEDIBSECTION : 0));
}

// Builds the whole file in memory before touching the disk. A DIB section keeps its depth, table
// and masks, a monochrome bitmap is written at 1 bpp, and any other bitmap at 24 bpp.
bool SaveBmpFile(HBITMAP hbm, const char* path) {
  Bitmap* b = AsBitmap(hbm);
  if (!b || !path) return false;
  DibLayout l;
  l.width = b->width;
  l.height = b->height;
  if (b->dib) {
    l.bpp = b->bpp;
    l.colors = b->colors;
    l.compression = b->compression;
    std::memcpy(l.masks, b->masks, sizeof l.masks);
    if (l.bpp == 16 && l.compression == BI_RGB) l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x1F;
    if (l.bpp == 32 && l.compression == BI_RGB) l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
  } else if (b->bpp == 1) {
    l.bpp = 1;
    l.colors = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  } else {
    l.bpp = 24;
  }
  size_t tableBytes = l.colors.size() * sizeof(RGBQUAD) + (l.compression == BI_BITFIELDS ? 12 : 0);
  size_t imageBytes = (size_t)l.Stride() * l.height;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  // The pixels start right after the headers and the table: 14 + 40 = 54 for a 24 bpp picture.
  fh.bfOffBits = (DWORD)(sizeof fh + sizeof(BITMAPINFOHEADER) + tableBytes);
  fh.bfSize = (DWORD)(fh.bfOffBits + imageBytes);
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof ih;
  ih.biWidth = l.width;
  ih.biHeight = l.height;  // written bottom-up, as most readers expect
  ih.biPlanes = 1;
  ih.biBitCount = (WORD)l.bpp;
  ih.biCompression = l.compression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
  ih.biSizeImage = (DWORD)imageBytes;
  ih.biXPelsPerMeter = ih.biYPelsPerMeter = 3780;  // 96 dpi
  ih.biClrUsed = (DWORD)l.colors.size();
  std::string out;
  out.append(reinterpret_cast<const char*>(&fh), sizeof fh);
  out.append(reinterpret_cast<const char*>(&ih), sizeof ih);
  if (l.compression == BI_BITFIELDS) out.append(reinterpret_cast<const char*>(l.masks), 12);
  if (!l.colors.empty()) out.append(reinterpret_cast<const char*>(l.colors.data()), l.colors.size() * sizeof(RGBQUAD));
  // The application may have written to the section's memory since the last drawing call, so its
  // bytes are decoded before the rows are read.
  if (b->dib && !b->inPlace()) b->PullFromDib();
  PixelView v = b->View();
  std::vector<uint8_t> row((size_t)l.Stride());
  // The positive height in the header promises the bottom row first, so the rows are written in
  // reverse.
  for (int y = l.height - 1; y >= 0; --y) {
    EncodeRow(l, v.Row(y), row.data());
    out.append(reinterpret_cast<const char*>(row.data()), row.size());
  }
  ResolvedPath rp;
  DWORD err = 0;
  if (!ResolvePath(path, rp, err)) {
    SetLastError(err);
    return false;
  }
  return ReplaceWholeFile(rp.linuxPath, out);
}

}  // namespace platform

namespace {

// Null until a lookup is installed, and requests for named resources fail until then. It is atomic
// so that it can be set while another thread loads a bitmap.
std::atomic<platform::BitmapResourceLookup> g_lookup{nullptr};

// The system's own bitmaps: the menu check mark, black on white, monochrome.
HBITMAP SystemBitmap(UINT_PTR id) {
  if (id != OBM_CHECK) return nullptr;
  static const char* const rows[13] = {
      ".............", ".............", ".............", "..........#..", ".........##..", "..#.....###..",
      "..##...###...", "..###.###....", "...#####.....", "....###......", ".....#.......", ".............",
      "............."};
  HBITMAP bm = CreateBitmap(13, 13, 1, 1, nullptr);
  PixelView v = AsBitmap(bm)->View();
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) v.Row(y)[x] = rows[y][x] == '#' ? 0 : 0xFFFFFF;
  return bm;
}

HBITMAP ResourceBitmap(HINSTANCE inst, LPCSTR name, bool dibSection, bool map3d = false) {
  // A null instance with a number instead of a name pointer, meaning a value below 0x10000, asks
  // for one of the system's bitmaps and does not go through the lookup.
  if (!inst && (UINT_PTR)name < 0x10000) return SystemBitmap((UINT_PTR)name);
  platform::BitmapResourceLookup lookup = g_lookup.load();
  const void* data = nullptr;
  size_t size = 0;
  if (!lookup || !lookup(inst, name, &data, &size) || !data) {
    SetLastError(1814 /*ERROR_RESOURCE_NAME_NOT_FOUND*/);
    return nullptr;
  }
  // Resource data is a packed DIB, without the header that a BMP file starts with.
  return platform::FromPackedDib(data, size, dibSection, map3d);
}

}  // namespace

void platform::SetBitmapResourceLookup(BitmapResourceLookup lookup) { g_lookup = lookup; }

HBITMAP LoadBitmapA(HINSTANCE inst, LPCSTR name) { return ResourceBitmap(inst, name, false); }

// Loads bitmaps only; other image types return null. The picture comes from a file or a resource,
// then the transparent colour is replaced, and scaling comes last so that it works on the final
// colours.
HANDLE LoadImageA(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name || type != IMAGE_BITMAP) return nullptr;
  bool dib = (flags & LR_CREATEDIBSECTION) != 0, map3d = (flags & LR_LOADMAP3DCOLORS) != 0;
  HBITMAP hb;
  if (flags & LR_LOADFROMFILE) {
    platform::ResolvedPath rp;
    DWORD err = 0;
    if (!platform::ResolvePath(name, rp, err) || !rp.exists) {
      // A path can resolve correctly and still name nothing. In that case err is zero and the code
      // is derived from the resolved path.
      SetLastError(err ? err : platform::MissingPathError(rp));
      return nullptr;
    }
    std::string bytes;
    if (!platform::ReadWholeFile(rp.linuxPath, bytes)) return nullptr;
    hb = platform::FromFileBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dib, map3d);
    if (!hb) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
  } else {
    hb = ResourceBitmap(inst, name, dib, map3d);
    if (!hb) return nullptr;
  }
  if ((flags & LR_LOADTRANSPARENT) && !(flags & LR_LOADMAP3DCOLORS)) {
    // The first pixel's colour becomes the window colour.
    Bitmap* b = AsBitmap(hb);
    PixelView v = b->View();
    // The key is saved before the loop, because the first pixel is itself among those replaced.
    uint32_t key = v.Row(0)[0] & 0xFFFFFF, win = ToPixel(GetSysColor(5 /*COLOR_WINDOW*/));
    for (int y = 0; y < b->height; ++y)
      for (int x = 0; x < b->width; ++x)
        if ((v.Row(y)[x] & 0xFFFFFF) == key) v.Row(y)[x] = win;
    if (b->dib && !b->inPlace()) b->PushToDib();
  }
  if ((cx > 0 || cy > 0)) {
    Bitmap* b = AsBitmap(hb);
    // A dimension of zero or less keeps the picture's own size in that direction.
    int w = cx > 0 ? cx : b->width, h = cy > 0 ? cy : b->height;
    if (w != b->width || h != b->height) {
      HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
      HGDIOBJ os = SelectObject(src, hb);
      // The picture must already be selected into src here: the new bitmap takes its format from
      // what that DC holds, so a monochrome picture stays monochrome.
      HBITMAP scaled = CreateCompatibleBitmap(src, w, h);
      HGDIOBJ od = SelectObject(dst, scaled);
      // This mode drops surplus rows and columns. The default mode would combine them with a
      // bitwise AND and darken a shrunken colour picture.
      SetStretchBltMode(dst, COLORONCOLOR);
      StretchBlt(dst, 0, 0, w, h, src, 0, 0, b->width, b->height, SRCCOPY);
      // Both bitmaps leave their DCs first, so that the original can be deleted and the scaled one
      // is free for the caller to select.
      SelectObject(src, os), SelectObject(dst, od);
      DeleteDC(src), DeleteDC(dst);
      DeleteObject(hb);
      hb = scaled;
    }
  }
  return hb;
}
