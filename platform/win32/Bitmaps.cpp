/*
 * Implements GDI bitmaps, the transfer of device-independent bits, and palettes. Working pixels
 * are 32-bit words in top-down rows, whatever the nominal depth. A DIB section also has a byte
 * store in its declared format, which the application reads and writes through a pointer. Where
 * that store cannot serve as the working pixels, the two copies are kept in step by decoding
 * before a read and encoding after a write. Drawing from foreign bits decodes them into a
 * temporary bitmap and leaves the rest to the ordinary blit calls.
 */
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "win32/ErrorApi.h"

#include "win32/Coordinates.h"
#include "win32/DibFormat.h"
#include "win32/LargePages.h"
#include "win32/Raster.h"

using namespace platform::gdi;

namespace platform::gdi {

namespace {
// Gathers the format fields that DecodeRow and EncodeRow need. The colour table is copied too, so
// a change to the bitmap's table shows up in the next layout built.
DibLayout LayoutOf(const Bitmap& b) {
  DibLayout l;
  l.width = b.width, l.height = b.height, l.topDown = b.topDown, l.bpp = b.bpp;
  l.compression = b.compression, l.colors = b.colors;
  std::memcpy(l.masks, b.masks, sizeof l.masks);
  // BI_RGB carries no masks of its own, so the standard ones are filled in: five bits per channel
  // at 16 bpp, with red in bits 10 to 14, and eight bits per channel at 32 bpp.
  if (l.bpp == 16 && l.compression == BI_RGB) l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x1F;
  if (l.bpp == 32 && l.compression == BI_RGB) l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
  return l;
}
// Pixel buffers of large bitmaps just deleted, kept for the next bitmap of the same size: a window's
// paint buffer is made and dropped on every paint, and fresh memory of that size is paged in again
// each time.
class PixelPool {
 public:
  // 65536 pixels take 256 KB, so a 256 x 256 bitmap is the smallest square one that is kept.
  static constexpr size_t kMinPixels = 64 * 1024;
  // Bounds the memory held back while no bitmap is using it.
  static constexpr size_t kKept = 4;

  // A buffer below the limit is not moved from, so it stays with the caller's vector and is freed
  // with it. This also covers the empty buffer of a DIB section drawn in place.
  void Give(std::vector<uint32_t>&& pixels) {
    if (pixels.size() < kMinPixels) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_kept.size() == kKept) m_kept.erase(m_kept.begin());  // the oldest goes
    m_kept.push_back(std::move(pixels));
  }
  // A kept buffer of exactly `count` pixels, or an empty vector.
  std::vector<uint32_t> Take(size_t count) {
    // A buffer that is handed out still holds the pixels of the deleted bitmap, so the caller must
    // overwrite all of it.
    std::vector<uint32_t> out;
    if (count < kMinPixels) return out;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it)
      if (it->size() == count) {
        // The swap leaves an empty vector in the slot, and the erase removes it, so the pool holds
        // no hollow entries.
        out.swap(*it);
        // A reverse iterator's base lies one element further on, hence the step. With four buffers
        // and a match at index 2, it.base() is index 3 and std::next(it).base() is index 2, the
        // element to erase.
        m_kept.erase(std::next(it).base());
        break;
      }
    return out;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::vector<uint32_t>> m_kept;
};

PixelPool& Pool() {
  static PixelPool* pool = new PixelPool;  // never destroyed: bitmaps outlive static destruction
  return *pool;
}

void FillPixels(uint32_t* p, size_t n, uint32_t c) {
  // memset can only repeat one byte, so it serves when all four bytes of the colour are equal: 0
  // and 0xFFFFFFFF qualify, while 0x00FFFFFF does not and takes the loop.
  if ((c & 0xFF) * 0x01010101u == c) std::memset(p, (int)(c & 0xFF), n * sizeof *p);
  else
    for (size_t i = 0; i < n; ++i) p[i] = c;
}
}  // namespace

Bitmap::~Bitmap() { Pool().Give(std::move(own)); }

// Brings what the application wrote straight into the section's memory over to the working pixels.
// Callers use it only for a DIB section that is not in place, before they read.
void Bitmap::PullFromDib() {
  DibLayout l = LayoutOf(*this);
  if (own.size() != (size_t)width * height) platform::AssignLarge(own, (size_t)width * height, 0u);
  for (int y = 0; y < height; ++y) {
    // Bottom-up storage is mirrored: in a bitmap three rows high, working row 0 comes from stored
    // row 2.
    int row = topDown ? y : height - 1 - y;
    DecodeRow(l, dibStore.data() + (size_t)row * dibStride, own.data() + (size_t)y * width);
  }
}

// The reverse of PullFromDib, run after drawing so that the application's pointer shows the
// result. It needs own to hold width * height pixels already.
void Bitmap::PushToDib() {
  DibLayout l = LayoutOf(*this);
  for (int y = 0; y < height; ++y) {
    int row = topDown ? y : height - 1 - y;
    EncodeRow(l, own.data() + (size_t)y * width, dibStore.data() + (size_t)row * dibStride);
  }
}

// Makes a bitmap without a DIB store. The depth is only recorded, since each pixel takes a 32-bit
// word at 1 bpp too. The limit of 2^28 pixels equals 1 GB of buffer. Going over it returns null
// without setting an error, unlike a failed allocation.
HBITMAP NewBitmap(int w, int h, int bpp, uint32_t fill) {
  if (w < 0 || h < 0 || (long long)w * h > (1LL << 28)) return nullptr;
  auto b = std::make_unique<Bitmap>();
  b->type = OBJ_BITMAP;
  b->width = w;
  b->height = h;
  b->bpp = bpp;
  try {
    b->own = Pool().Take((size_t)w * h);
    // An empty vector means the pool had no match. A reused buffer has old contents, so it needs
    // the fill just as much as a new one.
    if (b->own.empty()) platform::AssignLarge(b->own, (size_t)w * h, fill);
    else FillPixels(b->own.data(), b->own.size(), fill);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;  // as Windows fails a bitmap it has no memory for
  }
  return (HBITMAP)Insert(std::move(b));
}

}  // namespace platform::gdi

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bitCount, const void* bits) {
  if (planes != 1 || w < 0 || h < 0) return nullptr;
  if (w == 0 || h == 0) w = h = 1, bitCount = 1;  // a zero size gives the 1 x 1 mono bitmap
  // Two depths exist inside: 0 and 1 become monochrome, and everything above is held at 32 bpp.
  int bpp = bitCount <= 1 ? 1 : 32;
  HBITMAP hb = NewBitmap(w, h, bpp, 0);
  // Rows in this format are padded to 16 bits: a 13 x 13 monochrome bitmap has (13 + 15) / 16 * 2
  // = 2 bytes a row, 26 in all.
  if (hb && bits) SetBitmapBits(hb, (DWORD)(((w * (int)bitCount + 15) / 16) * 2 * h), bits);
  return hb;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  return bm ? CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits) : nullptr;
}

// The bitmap takes the DC's format: a memory DC still holding its 1 x 1 default gives a
// monochrome bitmap, as on Windows.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  DC* dc = AsDC(hdc);
  if (!dc) return nullptr;
  if (cx == 0 || cy == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  // Only a memory DC can hand on a monochrome format; for the other kinds the result is 32 bpp.
  bool mono = dc->kind == DcKind::Memory && dc->Target().mono;
  return NewBitmap(cx, cy, mono ? 1 : 32, 0);
}

HBITMAP CreateDiscardableBitmap(HDC hdc, int cx, int cy) { return CreateCompatibleBitmap(hdc, cx, cy); }

// Creates a bitmap whose pixels the application can address directly. The caller's pointer is
// cleared first, so it is null after any failure.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE, DWORD) {
  if (bits) *bits = nullptr;
  DibLayout l;
  if (!ParseBitmapInfo(bmi, usage, l)) return nullptr;
  // Run-length rows have no fixed size or address, so they cannot be mapped as writable pixels.
  if (l.compression == BI_RLE4 || l.compression == BI_RLE8) return nullptr;
  if ((long long)l.Stride() * l.height > (1LL << 30)) return nullptr;
  auto b = std::make_unique<Bitmap>();
  b->type = OBJ_BITMAP;
  b->dib = true;
  b->width = l.width;
  b->height = l.height;
  b->topDown = l.topDown;
  b->bpp = l.bpp;
  b->compression = l.compression;
  b->colors = l.colors;
  std::memcpy(b->masks, l.masks, sizeof b->masks);
  b->dibStride = l.Stride();
  try {
    platform::AssignLarge(b->dibStore, (size_t)b->dibStride * l.height, uint8_t{0});
    // When the store itself can be drawn on, no second buffer is made and own stays empty.
    if (!b->inPlace()) platform::AssignLarge(b->own, (size_t)l.width * l.height, 0u);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // This points into the vector owned by the bitmap. It holds until the bitmap is deleted,
  // provided nothing resizes dibStore in the meantime.
  if (bits) *bits = b->dibStore.data();
  return (HBITMAP)Insert(std::move(b));
}

// Copies top-down rows in the device-dependent layout: 16-bit aligned rows at 1 bpp, four bytes a
// pixel otherwise. The count returned is the buffer size cut to the size of the picture.
LONG GetBitmapBits(HBITMAP hbm, LONG cb, LPVOID out) {
  Bitmap* b = AsBitmap(hbm);
  if (!b || !out) return 0;
  PixelView v = b->View();
  int stride = b->bpp == 1 ? ((b->width + 15) / 16) * 2 : b->width * 4;
  LONG n = std::min<LONG>(cb, stride * b->height);
  auto* d = static_cast<uint8_t*>(out);
  // The monochrome branch only sets bits, so the buffer has to start at zero.
  std::memset(d, 0, (size_t)n);
  for (int y = 0; y < b->height; ++y)
    for (int x = 0; x < b->width; ++x) {
      size_t at = b->bpp == 1 ? (size_t)y * stride + x / 8 : (size_t)y * stride + x * 4;
      if ((LONG)at >= n) return n;
      uint32_t p = v.Row(y)[x] & 0xFFFFFF;
      if (b->bpp == 1) {
        // The leftmost pixel is the top bit: x = 10 goes to byte 1 with mask 0x80 >> 2 = 0x20.
        if (p) d[at] |= (uint8_t)(0x80 >> (x & 7));
      } else {
        // A pixel that does not fit whole is left zero. With cb = 10 and a row of three or more
        // pixels, two are written, bytes 8 and 9 stay zero and 10 is returned.
        if ((LONG)at + 4 > n) return n;
        std::memcpy(d + at, &p, 4);
      }
    }
  return n;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* in) {
  Bitmap* b = AsBitmap(hbm);
  if (!b || !in) return 0;
  PixelView v = b->View();
  int stride = b->bpp == 1 ? ((b->width + 15) / 16) * 2 : b->width * 4;
  LONG n = std::min<LONG>((LONG)cb, stride * b->height);
  auto* s = static_cast<const uint8_t*>(in);
  for (int y = 0; y < b->height; ++y)
    for (int x = 0; x < b->width; ++x) {
      size_t at = b->bpp == 1 ? (size_t)y * stride + x / 8 : (size_t)y * stride + x * 4;
      // Input that ends early leaves the remaining pixels as they were. The jump leaves both loops
      // but still passes the code that updates the DIB store.
      if ((LONG)(at + (b->bpp == 1 ? 1 : 4)) > n) goto done;
      if (b->bpp == 1) {
        v.Row(y)[x] = ((s[at] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
      } else {
        uint32_t p;
        std::memcpy(&p, s + at, 4);
        v.Row(y)[x] = p & 0xFFFFFF;
      }
    }
done:
  if (b->dib && !b->inPlace()) b->PushToDib();
  return n;
}

BOOL GetBitmapDimensionEx(HBITMAP hbm, LPSIZE sz) {
  if (!AsBitmap(hbm) || !sz) return FALSE;
  *sz = {0, 0};
  return TRUE;
}

// ---- Device-independent bits ----

namespace {

// Gives the colours used when a bitmap has no table of the requested depth: 2, 16 or 256 entries.
// In the 8 bpp cube a colour sits at 36r + 6g + b, so pure red (5, 0, 0) is entry 180.
std::vector<RGBQUAD> DefaultTable(int bpp) {
  std::vector<RGBQUAD> t;
  if (bpp == 1) return {{0, 0, 0, 0}, {255, 255, 255, 0}};
  if (bpp == 4) {
    static const BYTE vga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // The array lists red, green, blue, while RGBQUAD starts with blue.
    for (auto& c : vga) t.push_back({c[2], c[1], c[0], 0});
    return t;
  }
  // 8 bpp: a 6x6x6 cube plus greys.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) t.push_back({(BYTE)(b * 51), (BYTE)(g * 51), (BYTE)(r * 51), 0});
  // The cube fills 216 entries; the 40 left over are greys from 0 to 234 in steps of 6.
  for (int i = 0; (int)t.size() < 256; ++i) t.push_back({(BYTE)(i * 6), (BYTE)(i * 6), (BYTE)(i * 6), 0});
  return t;
}

}  // namespace

// Works in three ways. A zero biBitCount fills in the header only, null bits fill in the header
// and the colour table and return the height, and otherwise the requested scan lines are encoded
// and counted.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi, UINT usage) {
  Bitmap* b = AsBitmap(hbm);
  if (!AsDC(hdc) || !b || !bmi) return 0;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  if (h.biBitCount == 0) {
    // Asked for the format only.
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    h.biBitCount = (WORD)(b->bpp == 1 ? 1 : 32);
    h.biCompression = BI_RGB;
    h.biSizeImage = (DWORD)(((b->width * h.biBitCount + 31) / 32) * 4 * b->height);
    h.biClrUsed = 0;
    return 1;
  }
  DibLayout l;
  l.width = b->width;
  l.height = b->height;
  // The sign of the caller's biHeight chooses the row direction; the number of rows comes from the
  // bitmap.
  l.topDown = h.biHeight < 0;
  l.bpp = h.biBitCount;
  l.compression = h.biCompression;
  if (l.bpp != 1 && l.bpp != 4 && l.bpp != 8 && l.bpp != 16 && l.bpp != 24 && l.bpp != 32) return 0;
  if (l.compression != BI_RGB && l.compression != BI_BITFIELDS) return 0;
  if (l.bpp == 16) l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x1F;
  if (l.bpp == 32) l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
  // With BI_BITFIELDS the caller's three masks stand where a colour table would begin, and they
  // replace the defaults set above.
  if (l.compression == BI_BITFIELDS) std::memcpy(l.masks, bmi->bmiColors, sizeof l.masks);
  if (l.bpp <= 8) {
    l.colors = (b->dib && (int)b->bpp == l.bpp && !b->colors.empty()) ? b->colors : DefaultTable(l.bpp);
    // The caller's structure must have room for the table behind the header: 8 bytes at 1 bpp,
    // 1024 for the default 8 bpp table.
    std::memcpy(bmi->bmiColors, l.colors.data(), l.colors.size() * sizeof(RGBQUAD));
  }
  h.biWidth = b->width;
  h.biSizeImage = (DWORD)(l.Stride() * b->height);
  if (!bits) return (int)b->height;
  if (b->dib && !b->inPlace()) b->PullFromDib();
  PixelView v = b->View();
  UINT end = std::min<UINT>(start + lines, (UINT)b->height);
  int done = 0;
  for (UINT scan = start; scan < end; ++scan) {
    // Scan lines count from the bottom of a bottom-up DIB.
    int y = l.topDown ? (int)scan : b->height - 1 - (int)scan;
    std::vector<uint32_t> row(v.Row(y), v.Row(y) + b->width);
    // The offset counts from start, so the first line asked for lands at the beginning of the
    // caller's buffer.
    EncodeRow(l, row.data(), static_cast<uint8_t*>(bits) + (size_t)(scan - start) * l.Stride());
    ++done;
  }
  (void)usage;
  return done;
}

// Decodes scan lines into an existing bitmap, clipped to the smaller width and height of the two.
// A line that falls below the bitmap is skipped but still counted in the result.
int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  Bitmap* b = AsBitmap(hbm);
  DibLayout l;
  if (!b || !bits || !ParseBitmapInfo(bmi, usage, l)) return 0;
  if (l.compression == BI_RLE4 || l.compression == BI_RLE8) return 0;
  PixelView v = b->View();
  std::vector<uint32_t> row((size_t)l.width);
  int done = 0;
  for (UINT i = 0; i < lines && start + i < (UINT)l.height; ++i) {
    UINT scan = start + i;
    // Rows are numbered within the source picture, so a source of another height lines up with the
    // top of the bitmap.
    int y = l.topDown ? (int)scan : l.height - 1 - (int)scan;
    DecodeRow(l, static_cast<const uint8_t*>(bits) + (size_t)i * l.Stride(), row.data());
    if (y < b->height)
      for (int x = 0; x < std::min(l.width, b->width); ++x)
        v.Row(y)[x] = b->bpp == 1 ? ((row[x] & 0xFFFFFF) ? 0xFFFFFF : 0) : row[x];
    ++done;
  }
  if (b->dib && !b->inPlace()) b->PushToDib();
  return done;
}

namespace {

// DIB bits as a temporary bitmap in a memory DC, so the blit code does the rest.
struct DibSource {
  // Stays null unless the bits were decoded completely; callers test it to learn whether the
  // source is usable.
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  int height = 0;
  DibSource(const void* bits, const BITMAPINFO* bmi, UINT usage) {
    DibLayout l;
    if (!bits || !ParseBitmapInfo(bmi, usage, l)) return;
    height = l.height;
    bm = NewBitmap(l.width, l.height, 32, 0);
    Bitmap* b = AsBitmap(bm);
    if (!b) return;
    if (l.compression == BI_RLE4 || l.compression == BI_RLE8) {
      size_t size = bmi->bmiHeader.biSizeImage;
      // The length of run-length data cannot be worked out from the dimensions, so a header
      // without biSizeImage is refused. The bitmap made above is still freed by the destructor.
      if (!size || !DecodeRle(l, static_cast<const uint8_t*>(bits), size, b->own)) return;
    } else {
      for (int y = 0; y < l.height; ++y) {
        int row = l.topDown ? y : l.height - 1 - y;
        DecodeRow(l, static_cast<const uint8_t*>(bits) + (size_t)row * l.Stride(), b->own.data() + (size_t)y * l.width);
      }
    }
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bm);
  }
  ~DibSource() {
    // The bitmap is selected out before it is deleted, because GDI does not delete a bitmap that a
    // DC still holds.
    if (dc) SelectObject(dc, old), DeleteDC(dc);
    if (bm) DeleteObject(bm);
  }
};

}  // namespace

int StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  DibSource src(bits, bmi, usage);
  if (!src.dc) return 0;
  // Source y is measured from the bottom of a bottom-up DIB.
  int top = bmi->bmiHeader.biHeight < 0 ? ys : src.height - ys - hs;
  // The decoded copy is top-down, so the source rectangle was flipped above: with 100 rows, ys =
  // 10 and hs = 20, reading starts at row 70.
  if (!StretchBlt(hdc, xd, yd, wd, hd, src.dc, xs, top, ws, hs, rop)) return 0;
  return hs < 0 ? -hs : hs;
}

int SetDIBitsToDevice(HDC hdc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
  DibSource src(bits, bmi, usage);
  if (!src.dc) return 0;
  (void)startScan;
  int top = bmi->bmiHeader.biHeight < 0 ? ys : src.height - ys - (int)h;
  if (!BitBlt(hdc, xd, yd, (int)w, (int)h, src.dc, xs, top, SRCCOPY)) return 0;
  return (int)lines;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* bmih, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage) {
  if (!bmih) return nullptr;
  int w = bmih->biWidth, h = bmih->biHeight < 0 ? -bmih->biHeight : bmih->biHeight;
  // Size and depth come from the first header, while the layout of the initial bits is described
  // separately by bmi.
  HBITMAP hb = bmih->biBitCount == 1 ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(hdc, w, h);
  // Reached when the first attempt fails, for example because hdc is not a DC.
  if (!hb) hb = NewBitmap(w, h, 32, 0);
  if (hb && (init & CBM_INIT) && bits && bmi) SetDIBits(hdc, hb, 0, (UINT)h, bits, bmi, usage);
  return hb;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
  DC* dc = AsDC(hdc);
  Bitmap* b = dc ? AsBitmap(dc->st.bitmap) : nullptr;
  if (!b || !b->dib || !colors || start >= b->colors.size()) return 0;
  UINT n = std::min<UINT>(count, (UINT)b->colors.size() - start);
  std::memcpy(colors, b->colors.data() + start, n * sizeof(RGBQUAD));
  return n;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
  DC* dc = AsDC(hdc);
  Bitmap* b = dc ? AsBitmap(dc->st.bitmap) : nullptr;
  if (!b || !b->dib || !colors || start >= b->colors.size()) return 0;
  UINT n = std::min<UINT>(count, (UINT)b->colors.size() - start);
  // Only the table changes. The indexes in the store keep their values and take the new colours
  // when they are next decoded.
  std::memcpy(b->colors.data() + start, colors, n * sizeof(RGBQUAD));
  return n;
}

// ---- Palettes ----

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palNumEntries == 0) return nullptr;
  auto p = std::make_unique<Palette>();
  p->type = OBJ_PAL;
  // The entries are copied, so the caller may free its structure after the call.
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return (HPALETTE)Insert(std::move(p));
}

HPALETTE CreateHalftonePalette(HDC) {
  std::vector<char> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  std::vector<RGBQUAD> t = DefaultTable(8);
  lp->palNumEntries = (WORD)t.size();
  for (size_t i = 0; i < t.size(); ++i) lp->palPalEntry[i] = {t[i].rgbRed, t[i].rgbGreen, t[i].rgbBlue, 0};
  return CreatePalette(lp);
}

UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, LPPALETTEENTRY out) {
  Palette* p = As<Palette>(h, OBJ_PAL);
  if (!p) return 0;
  // Without an output buffer the call reports how many entries the palette has.
  if (!out) return (UINT)p->entries.size();
  if (start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, (UINT)p->entries.size() - start);
  std::copy_n(p->entries.begin() + start, n, out);
  return n;
}

UINT SetPaletteEntries(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in) {
  Palette* p = As<Palette>(h, OBJ_PAL);
  if (!p || !in || start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, (UINT)p->entries.size() - start);
  std::copy_n(in, n, p->entries.begin() + start);
  return n;
}

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, LPPALETTEENTRY out) {
  return GetPaletteEntries((HPALETTE)GetStockObject(DEFAULT_PALETTE), start, count, out);
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF c) {
  Palette* p = As<Palette>(h, OBJ_PAL);
  if (!p || p->entries.empty()) return CLR_INVALID;
  UINT best = 0;
  long bestD = -1;
  for (UINT i = 0; i < p->entries.size(); ++i) {
    long dr = GetRValue(c) - p->entries[i].peRed, dg = GetGValue(c) - p->entries[i].peGreen,
         db = GetBValue(c) - p->entries[i].peBlue;
    long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index among equally near colours; -1 marks that
    // nothing has been compared yet.
    if (bestD < 0 || d < bestD) best = i, bestD = d;
  }
  return best;
}
