/*
 * Checks the bitmap side of the platform layer through Win32 calls: BMP files, DIB memory, image
 * lists, icons, bitmap resources and the initial contents of bitmaps. The tests build small
 * pictures of known colours, pass them through the call under test and compare single pixels or
 * raw bytes. Paint and PixelOf select the bitmap into a DC of their own and put the old object
 * back, so a bitmap must not be selected elsewhere when it is handed to them. Malformed files are
 * assembled in memory as strings and written to a scratch folder, while resource loading is fed by
 * a lookup callback that a test registers and clears again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win32/ImageList.h"
#include "ScratchFolder.h"
#include "win32/RecordingDC.h"
#include "win32/Windows.h"

using platform::RecordingDC;

namespace {

// Creates a DIB section that the caller must delete. The buffer has room for 256 colours because
// BITMAPINFO itself declares just one, so a palette of up to 256 entries can be copied in behind
// the header.
HBITMAP Dib(int w, int h, int bpp, bool topDown, const std::vector<RGBQUAD>& colors = {}) {
  std::vector<char> buf(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(buf.data());
  bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi->bmiHeader.biWidth = w;
  // A negative height is how a DIB header says that the first row in memory is the top one.
  bmi->bmiHeader.biHeight = topDown ? -h : h;
  bmi->bmiHeader.biPlanes = 1;
  bmi->bmiHeader.biBitCount = (WORD)bpp;
  bmi->bmiHeader.biClrUsed = (DWORD)colors.size();
  if (!colors.empty()) std::memcpy(bmi->bmiColors, colors.data(), colors.size() * sizeof(RGBQUAD));
  void* bits = nullptr;
  return CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

COLORREF PixelOf(HBITMAP bm, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  COLORREF c = GetPixel(dc, x, y);
  // The old object goes back first, since a bitmap still selected into a DC cannot be deleted by
  // the caller.
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

// Fills a checkerboard: blue where x + y is even, red where it is odd. Neighbours differ in both
// directions, so a flipped, shifted or badly padded row shows up as a wrong pixel.
void Paint(HBITMAP bm, int w, int h) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(dc, x, y, (x + y) % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteDC(dc);
}

}  // namespace

TEST(BmpFile, RoundTripsEachFormat) {
  ScratchFolder dir;
  // RGBQUAD holds blue, green, red, so entry 0 is blue and entry 1 is red. Both colours of Paint
  // are thus in the palette exactly, and the 4 and 8 bpp cases lose nothing to colour matching.
  std::vector<RGBQUAD> pal = {{255, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 255, 255, 0}};
  struct Case {
    const char* name;
    int bpp;
    bool topDown;
  } cases[] = {{"32 bottom-up", 32, false}, {"32 top-down", 32, true}, {"24", 24, false}, {"8", 8, false}, {"4", 4, true}};
  // The width of 5 makes row padding matter: a row takes 15 bytes padded to 16 at 24 bpp, 5 padded
  // to 8 at 8 bpp, and 3 padded to 4 at 4 bpp.
  for (const Case& c : cases) {
    HBITMAP bm = Dib(5, 3, c.bpp, c.topDown, c.bpp <= 8 ? pal : std::vector<RGBQUAD>{});
    ASSERT_TRUE(bm) << c.name;
    Paint(bm, 5, 3);
    std::string file = dir.File("x.bmp");
    ASSERT_TRUE(platform::SaveBmpFile(bm, file.c_str())) << c.name;
    // LR_CREATEDIBSECTION keeps the depth stored in the file instead of converting to the
    // display's, which the check of bmBitsPixel below depends on.
    HBITMAP back = (HBITMAP)LoadImage(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_TRUE(back) << c.name;
    BITMAP info;
    GetObject(back, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, c.bpp == 32 ? 32 : c.bpp) << c.name;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelOf(back, x, y), PixelOf(bm, x, y)) << c.name << " " << x << "," << y;
    DeleteObject(bm), DeleteObject(back);
  }
}

TEST(BmpFile, WritesTheWindowsHeaders) {
  ScratchFolder dir;
  HDC screen = CreateCompatibleDC(nullptr);
  RecordingDC dc(3, 2);
  HBITMAP bm = CreateCompatibleBitmap(dc, 3, 2);
  Paint(bm, 3, 2);
  std::string file = dir.File("h.bmp");
  ASSERT_TRUE(platform::SaveBmpFile(bm, file.c_str()));
  std::string raw = dir.Read("h.bmp");
  std::vector<unsigned char> d(raw.begin(), raw.end());
  ASSERT_EQ(d.size(), 14u + 40u + 2u * 12u);  // rows of 9 bytes padded to 12
  EXPECT_EQ(d[0], 'B');
  EXPECT_EQ(d[1], 'M');
  // The size field is little-endian. The file has 78 bytes, so its two low bytes are enough to
  // compare.
  EXPECT_EQ(d[2] | d[3] << 8, (int)d.size());
  EXPECT_EQ(d[10], 54);     // bits right after the two headers
  EXPECT_EQ(d[14], 40);     // BITMAPINFOHEADER
  EXPECT_EQ(d[28], 24);     // bits per pixel
  // Bottom row first, blue green red: (0,1) is red in the pattern.
  EXPECT_EQ(d[54], 0);
  EXPECT_EQ(d[56], 255);
  DeleteObject(bm);
  DeleteDC(screen);
}

namespace {

// Returns the 14-byte file header. Neither value is checked against real data, so callers can
// describe files that do not hold what they claim.
std::string FileHead(size_t total, size_t bitsAt) {
  BITMAPFILEHEADER fh{};
  // Stored low byte first, this gives the letters "BM".
  fh.bfType = 0x4D42;
  fh.bfSize = (DWORD)total;
  fh.bfOffBits = (DWORD)bitsAt;
  return std::string(reinterpret_cast<const char*>(&fh), sizeof fh);
}

// A file of only a core header of the given depth and 65535 x 65535, and `extra` bytes of bits.
std::string Core(WORD bitCount, size_t extra) {
  BITMAPCOREHEADER c{};
  c.bcSize = sizeof c;
  // These fields are 16 bits wide, so 65535 is the largest size a core header can state.
  c.bcWidth = c.bcHeight = 65535;
  c.bcPlanes = 1;
  c.bcBitCount = bitCount;
  // 14 + 12 = 26, so with no extra bytes the bits are said to start exactly at the end of the
  // file.
  const size_t at = sizeof(BITMAPFILEHEADER) + sizeof c;
  return FileHead(at + extra, at) + std::string(reinterpret_cast<const char*>(&c), sizeof c) + std::string(extra, '\0');
}

// Builds a 66-byte file: 14 + 40 bytes of headers, 8 bytes for two palette entries and 4 bytes of
// bits. The stated 65536 x 65536 is 2^32 pixels, a product that wraps to 0 in 32 bits.
std::string Info(WORD bitCount, DWORD compression) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = h.biHeight = 65536;
  h.biPlanes = 1;
  h.biBitCount = bitCount;
  h.biCompression = compression;
  h.biClrUsed = 2;
  const size_t at = sizeof(BITMAPFILEHEADER) + sizeof h + 8;
  // The bits are the RLE8 codes for end of line and end of bitmap, a well-formed stream that
  // describes no pixels. The explicit length of 4 is needed because the literal contains zero
  // bytes.
  return FileHead(at + 4, at) + std::string(reinterpret_cast<const char*>(&h), sizeof h) + std::string(8, '\0') +
         std::string("\x00\x00\x00\x01", 4);
}

}  // namespace

TEST(BmpFile, RejectsDamagedFilesWithoutReadingPastThem) {
  ScratchFolder dir;
  RecordingDC dc(4, 4);
  HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
  std::string good = dir.File("good.bmp");
  ASSERT_TRUE(platform::SaveBmpFile(bm, good.c_str()));
  std::string bytes = dir.Read("good.bmp");
  // Each case spoils one thing. The patched offset reads 0x7FFF, far beyond this small file, and
  // the patched width reads 0x7FFFFFFF, the largest positive value, for which computing the bytes
  // per row in 32 bits would overflow.
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"truncated bits", bytes.substr(0, bytes.size() - 5)},
      {"header only", bytes.substr(0, 20)},
      {"not a bitmap", "PK" + bytes.substr(2)},
      {"offset past end", [&] { std::string s = bytes; s[10] = (char)0xFF; s[11] = (char)0x7F; return s; }()},
      {"absurd width", [&] { std::string s = bytes; s[18] = s[19] = s[20] = (char)0xFF; s[21] = 0x7F; return s; }()},
      {"empty", ""},
      // A 26-byte file: core header of depth 0 and 65535 x 65535 would have its rows take no bytes.
      {"core header of depth 0", Core(0, 0)},
      {"core header of depth 7", Core(7, 0)},
      // Run-length pictures far larger than their few bytes could describe.
      {"tiny RLE8 of 65536 x 65536", Info(8, BI_RLE8)},
  };
  for (const Case& c : cases) {
    dir.Write("bad.bmp", c.data);
    std::string file = dir.File("bad.bmp");
    EXPECT_EQ(LoadImage(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr) << c.name;
  }
  EXPECT_EQ(LoadImage(nullptr, dir.File("missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  // The error code has to be read before another API call can replace it.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  DeleteObject(bm);
}

TEST(Dib, BottomUpBitsMapToTopDownPixels) {
  std::vector<char> buf(sizeof(BITMAPINFOHEADER));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(buf.data());
  // The positive height of 2 makes this bottom-up: pixel (x, y) lies at bits[(1 - y) * 2 + x].
  bmi->bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  uint32_t* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, (void**)&bits, nullptr, 0);
  ASSERT_TRUE(bits);
  bits[0] = 0x00FF0000;  // first row in memory is the bottom row: red at (0,1)
  EXPECT_EQ(PixelOf(bm, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(bm, 0, 0), RGB(0, 0, 0));
  // Drawing shows up in the caller's bits at once.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  SetPixel(dc, 1, 0, RGB(0, 0, 255));
  // Pixel (1,0) is at index (1 - 0) * 2 + 1 = 3. In memory a 32 bpp pixel reads 0x00RRGGBB,
  // whereas COLORREF keeps red in the low byte, so blue appears here as 0xFF.
  EXPECT_EQ(bits[3], 0x000000FFu);
  // GetDIBits hands the rows back bottom-up as 24 bpp.
  BITMAPINFO q{};
  q.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Two pixels take 6 bytes, padded to 8, so two rows fill the 16 bytes.
  unsigned char out[16] = {};
  // GetDIBits requires that the bitmap is not selected into a DC, so it is taken out first.
  SelectObject(dc, old);
  EXPECT_EQ(GetDIBits(dc, bm, 0, 2, out, &q, DIB_RGB_COLORS), 2);
  EXPECT_EQ(out[2], 255);  // red of (0,1), first row out
  EXPECT_EQ(out[8 + 3], 255);  // blue of (1,0), second row out
  DeleteDC(dc);
  DeleteObject(bm);
}

TEST(ImageList, MasksLeaveTheBackgroundWhereTheKeyColourWas) {
  RecordingDC strip(32, 16, RGB(0, 128, 128));  // two 16 x 16 images on the teal key
  // The second dot is placed at 16 + 10 so that it lies at (10,10) within the second image. Right
  // and bottom edges are exclusive.
  RECT dot{4, 4, 8, 8}, dot2{16 + 10, 10, 16 + 12, 12};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(strip, &dot, red);
  FillRect(strip, &dot2, red);
  HBITMAP bm = CreateCompatibleBitmap(strip, 32, 16);
  HDC mem = CreateCompatibleDC(strip);
  HGDIOBJ old = SelectObject(mem, bm);
  BitBlt(mem, 0, 0, 32, 16, strip, 0, 0, SRCCOPY);
  // The copy must leave the DC before the image list is given the bitmap.
  SelectObject(mem, old);
  DeleteDC(mem);

  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2);
  // The result is the index of the first image added; the 32-pixel width is cut into two images of
  // 16.
  EXPECT_EQ(ImageList_AddMasked(il, bm, RGB(0, 128, 128)), 0);
  EXPECT_EQ(ImageList_GetImageCount(il), 2);
  int cx, cy;
  ImageList_GetIconSize(il, &cx, &cy);
  EXPECT_EQ(cx, 16);

  struct Case {
    UINT style;
    COLORREF outside, inside;
  } cases[] = {
      {ILD_TRANSPARENT, RGB(1, 2, 3), RGB(255, 0, 0)},
      {ILD_NORMAL, RGB(1, 2, 3), RGB(255, 0, 0)},  // no background colour set: transparent too
      {ILD_MASK, RGB(255, 255, 255), RGB(0, 0, 0)},
  };
  // With the image drawn at (2,2), pixel (3,3) is image point (1,1) on the key colour, and (7,7)
  // is image point (5,5) inside the dot, which spans 4 to 7.
  for (const Case& c : cases) {
    RecordingDC dc(20, 20, RGB(1, 2, 3));
    ASSERT_TRUE(ImageList_Draw(il, 0, dc, 2, 2, c.style));
    EXPECT_EQ(dc.Pixel(3, 3), c.outside) << c.style;
    EXPECT_EQ(dc.Pixel(2 + 5, 2 + 5), c.inside) << c.style;
  }
  ImageList_SetBkColor(il, RGB(9, 9, 9));
  RecordingDC dc(20, 20, RGB(1, 2, 3));
  ImageList_Draw(il, 1, dc, 0, 0, ILD_NORMAL);
  EXPECT_EQ(dc.Pixel(0, 0), RGB(9, 9, 9));  // a background colour fills the clear parts
  EXPECT_EQ(dc.Pixel(10, 10), RGB(255, 0, 0));
  EXPECT_TRUE(ImageList_Remove(il, 0));
  EXPECT_EQ(ImageList_GetImageCount(il), 1);
  // Removing image 0 moved the other one down to index 0, so index 1 is now out of range and
  // drawing it must fail.
  EXPECT_FALSE(ImageList_Draw(il, 1, dc, 0, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_Destroy(il));
  // A handle already destroyed has to be recognised and refused.
  EXPECT_FALSE(ImageList_Destroy(il));
  DeleteObject(bm), DeleteObject(red);
}

TEST(Icons, DrawThroughTheirMask) {
  // Rows run from the top, with alpha in the high byte: opaque red at (0,0), opaque blue at (1,1),
  // and two fully transparent pixels between them.
  uint32_t argb[4] = {0xFFFF0000, 0x00000000, 0x00000000, 0xFF0000FF};
  HICON icon = platform::IconFromArgb(2, 2, argb);
  RecordingDC dc(4, 4, RGB(7, 7, 7));
  // Zero width and height without DI_DEFAULTSIZE mean the icon's own size, here 2 x 2, so it
  // covers (1,1) to (2,2).
  ASSERT_TRUE(DrawIconEx(dc, 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(dc.Pixel(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(dc.Pixel(2, 1), RGB(7, 7, 7));
  EXPECT_EQ(dc.Pixel(2, 2), RGB(0, 0, 255));
  ICONINFO info;
  // GetIconInfo hands out new mask and colour bitmaps that belong to the caller, hence the two
  // deletes below.
  ASSERT_TRUE(GetIconInfo(icon, &info));
  HICON again = CreateIconIndirect(&info);
  RecordingDC dc2(4, 4, RGB(7, 7, 7));
  DrawIcon(dc2, 1, 1, again);
  // Comparing the whole surface also covers the border and the transparent pixels, so the mask
  // must survive the round trip as well as the colours.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dc2.Pixel(x, y), dc.Pixel(x, y));
  DeleteObject(info.hbmMask), DeleteObject(info.hbmColor);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_TRUE(DestroyIcon(again));
}

namespace {

// An 8-bpp packed DIB of 2 x 1: a 3-D face grey and red.
struct PackedDib {
  // The colour count of 2 matters: with 0, an 8 bpp DIB is taken to have 256 entries, and the bits
  // would be looked for far behind the struct.
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  RGBQUAD colors[2] = {{192, 192, 192, 0}, {0, 0, 255, 0}};
  // Palette indices, grey then red, padded to the 4 bytes a DIB row needs.
  BYTE bits[4] = {0, 1, 0, 0};
};
// Lookup gives out this object's address, so it needs to outlive the call; at namespace scope it
// does.
const PackedDib kResource;

// Answers for the single resource id 130. The name is an integer carried in a pointer, so it is
// compared as a number and not read as text. On a miss the outputs are left untouched.
bool Lookup(HINSTANCE, LPCSTR name, const void** data, size_t* size) {
  if ((UINT_PTR)name != 130) return false;
  *data = &kResource;
  *size = sizeof kResource;
  return true;
}

}  // namespace

TEST(BitmapResources, ComeFromTheRegisteredTablesAndMapTheirGreys) {
  platform::SetBitmapResourceLookup(&Lookup);
  HBITMAP plain = LoadBitmap((HINSTANCE)1, (LPCSTR)(UINT_PTR)130);
  ASSERT_TRUE(plain);
  EXPECT_EQ(PixelOf(plain, 0, 0), RGB(192, 192, 192));
  EXPECT_EQ(PixelOf(plain, 1, 0), RGB(255, 0, 0));
  HBITMAP mapped = (HBITMAP)LoadImage((HINSTANCE)1, (LPCSTR)(UINT_PTR)130, IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS);
  // Comparing with GetSysColor keeps the test independent of the actual face colour. Red is not
  // one of the mapped greys and must come through unchanged.
  EXPECT_EQ(PixelOf(mapped, 0, 0), GetSysColor(15 /* COLOR_3DFACE */));
  EXPECT_EQ(PixelOf(mapped, 1, 0), RGB(255, 0, 0));
  EXPECT_EQ(LoadBitmap((HINSTANCE)1, (LPCSTR)(UINT_PTR)131), nullptr);
  // The system's check mark needs no resource.
  HBITMAP check = LoadBitmap(nullptr, (LPCSTR)(UINT_PTR)OBM_CHECK);
  BITMAP bm;
  ASSERT_EQ(GetObject(check, sizeof bm, &bm), (int)sizeof bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidth, 13);
  // The lookup stays registered beyond a single call, so it is cleared here to keep it from
  // affecting later tests.
  platform::SetBitmapResourceLookup(nullptr);
  DeleteObject(plain), DeleteObject(mapped), DeleteObject(check);
}

TEST(Dib, StretchDIBitsCountsSourceRowsFromTheBottom) {
  // 1 x 2, bottom-up 24 bpp: the first row in memory is the bottom one (red), then blue.
  struct {
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 1, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  } info;
  // One pixel of 3 bytes is padded to 4 per row, in the order blue, green, red.
  unsigned char bits[8] = {0, 0, 255, 0, 255, 0, 0, 0};
  RecordingDC dc(4, 4);
  // Stretched to 2 x 4, each source row covers two target rows: blue on 0 and 1, red on 2 and 3.
  // The result counts source rows, hence 2 and not 4.
  ASSERT_EQ(StretchDIBits(dc, 0, 0, 2, 4, 0, 0, 1, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                          SRCCOPY),
            2);
  EXPECT_EQ(dc.Pixel(1, 0), RGB(0, 0, 255));  // top of the picture
  EXPECT_EQ(dc.Pixel(0, 3), RGB(255, 0, 0));
  // Only the lower row of the source: ySrc counts from the bottom.
  RecordingDC one(1, 1);
  StretchDIBits(one, 0, 0, 1, 1, 0, 0, 1, 1, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(one.Pixel(0, 0), RGB(255, 0, 0));
}

// A paint buffer is made and dropped on every paint, and the next of its size reuses its memory:
// it must start as a new bitmap does, not with the last one's picture.
TEST(Bitmap, ANewBitmapOfADeletedOnesSizeStartsBlank) {
  HDC screen = CreateCompatibleDC(nullptr);
  HDC probe = CreateCompatibleDC(nullptr);
  HBITMAP colourDc = CreateBitmap(1, 1, 1, 32, nullptr);  // gives the memory DC a colour format
  SelectObject(probe, colourDc);
  // The first round sees a newly made bitmap; the later ones may get the memory that the round
  // before filled with red.
  for (int round = 0; round < 3; ++round) {
    HBITMAP bm = CreateCompatibleBitmap(probe, 400, 300);
    ASSERT_NE(bm, nullptr);
    HGDIOBJ old = SelectObject(screen, bm);
    for (auto [x, y] : {std::pair{0, 0}, {399, 0}, {200, 150}, {0, 299}, {399, 299}})
      EXPECT_EQ(GetPixel(screen, x, y), RGB(0, 0, 0)) << "round " << round << " at " << x << "," << y;
    RECT all{0, 0, 400, 300};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(screen, &all, red);
    DeleteObject(red);
    // The bitmap is deselected before it is deleted, since otherwise it would not be freed and the
    // next round could not reuse its memory.
    SelectObject(screen, old);
    DeleteObject(bm);
  }
  // The same size and depth through CreateBitmap without initial bits, so this way of creating a
  // bitmap is held to a blank start too.
  HBITMAP white = CreateBitmap(400, 300, 1, 32, nullptr);
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(PixelOf(white, 123, 45), RGB(0, 0, 0));
  DeleteObject(white);
  DeleteDC(probe);
  DeleteDC(screen);
  // This bitmap is still selected into probe, so it is deleted after that DC is gone.
  DeleteObject(colourDc);
}
