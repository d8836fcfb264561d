/*
 * Draws the kit's small bitmaps from character maps held in the program and publishes them as
 * bitmap resources, so that ordinary resource lookups find them. RegisterUikitBitmaps drives the
 * rest: CheckCells composes the two check strips, ColourOf turns each character into a colour, and
 * PackedDib packs the pixels into a DIB. The DIBs stay in a static store because the registered
 * resources point into them. Registration has to run before a control loads one of these bitmaps.
 */
#include "uikit/UikitBitmaps.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mfc/Afx.h"

namespace {

// Pixel art, one character per pixel; the palette maps characters to colours.
struct Art {
  UINT id;
  int width, height;
  // Holds width * height characters with no row separators; pixel (x, y) is rows[y * width + x].
  // In 14-wide art, pixel (3, 2) is character 31. A shorter string would be read past its end.
  const char* rows;
};

COLORREF ColourOf(char c) {
  switch (c) {
    case 't': return RGB(0, 128, 128);  // the caption help strip's mask
    case 'r': return RGB(255, 0, 0);    // the check images' mask
    case 'k': return RGB(0, 0, 0);
    case 'w': return RGB(255, 255, 255);
    case 'g': return RGB(128, 128, 128);
    case 'l': return RGB(192, 192, 192);
    case 'y': return RGB(255, 255, 225);  // the tip's info background
    case 'b': return RGB(0, 0, 160);
    // Takes the '.' of the help button's face, and also a mistyped character, which therefore
    // shows as light grey instead of failing.
    default: return RGB(212, 208, 200);
  }
}

const char kHelp[] =
    "tttttttttttttttt"
    "twwwwwwwwwwwwwgt"
    "tw...........kgt"
    "tw....kkkk...kgt"
    "tw...kk..kk..kgt"
    "tw.......kk..kgt"
    "tw......kk...kgt"
    "tw.....kk....kgt"
    "tw.....kk....kgt"
    "tw...........kgt"
    "tw.....kk....kgt"
    "tw.....kk....kgt"
    "tw...........kgt"
    "twkkkkkkkkkkkkgt"
    "tggggggggggggggt"
    "tttttttttttttttt";

const char kUnlocked[] =
    "yyyyyyyyyyyyyy"
    "yyyyyyyykkkyyy"
    "yyyyyyykyyykyy"
    "yyyyyyykyyykyy"
    "yyyyyyykyyykyy"
    "yyyyyyyyyyykyy"
    "yykkkkkkkkyyyy"
    "yykbbbbbbkyyyy"
    "yykbbkkbbkyyyy"
    "yykbbkkbbkyyyy"
    "yykbbbbbbkyyyy"
    "yykkkkkkkkyyyy"
    "yyyyyyyyyyyyyy"
    "yyyyyyyyyyyyyy";

const char kLocked[] =
    "yyyyyyyyyyyyyy"
    "yyyyykkkkyyyyy"
    "yyyykyyyykyyyy"
    "yyyykyyyykyyyy"
    "yyyykyyyykyyyy"
    "yyyykyyyykyyyy"
    "yyykkkkkkkkyyy"
    "yyykbbbbbbkyyy"
    "yyykbbkkbbkyyy"
    "yyykbbkkbbkyyy"
    "yyykbbbbbbkyyy"
    "yyykkkkkkkkyyy"
    "yyyyyyyyyyyyyy"
    "yyyyyyyyyyyyyy";

const char kClose[] =
    "yyyyyyyyyyyyyy"
    "yyyyyyyyyyyyyy"
    "yyykkyyyykkyyy"
    "yyyykkyykkyyyy"
    "yyyyykkkkyyyyy"
    "yyyyyykkyyyyyy"
    "yyyyykkkkyyyyy"
    "yyyykkyykkyyyy"
    "yyykkyyyykkyyy"
    "yyyyyyyyyyyyyy"
    "yyyyyyyyyyyyyy"
    "yyyyyyyyyyyyyy"
    "yyyyyyyyyyyyyy"
    "yyyyyyyyyyyyyy";

// Four 16 x 16 cells: empty box, ticked box, greyed ticked box, blank.
// Four 16 x 16 check cells side by side: 0 an empty box, 1 a ticked box, 2 a greyed tick, 3 blank,
// on the given background (the colour the image list takes as transparent).
std::string CheckCells(char background) {
  const char* cell[3] = {
      "rrrrrrrrrrrrrrrr"
      "rrrrrrrrrrrrrrrr"
      "rrgggggggggggwrr"
      "rrgkkkkkkkkklwrr"
      "rrgkwwwwwwwwlwrr"
      "rrgkwwwwwwwwlwrr"
      "rrgkwwwwwwwwlwrr"
      "rrgkwwwwwwwwlwrr"
      "rrgkwwwwwwwwlwrr"
      "rrgkwwwwwwwwlwrr"
      "rrgkwwwwwwwwlwrr"
      "rrgkwwwwwwwwlwrr"
      "rrgllllllllllwrr"
      "rrwwwwwwwwwwwwrr"
      "rrrrrrrrrrrrrrrr"
      "rrrrrrrrrrrrrrrr",
      nullptr, nullptr};
  // A 10 x 10 overlay placed 3 pixels in from the cell's left and top. Its marks span columns 1 to
  // 8 and rows 2 to 8, so they land on cell columns 4 to 11 and rows 5 to 11, inside the box's
  // white field.
  static const char* tick[] = {"          ", "          ", "        X ", "       XX ", " X    XXX ",
                               " XX  XXX  ", " XXXXXX   ", "  XXXX    ", "   XX     ", "          "};
  std::string out;
  std::string cells[4];
  for (int k = 0; k < 4; ++k) {
    cells[k] = cell[0];
    if (k == 3) cells[k] = std::string(256, 'r');
    if (k == 1 || k == 2)
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
          if (tick[y][x] == 'X') cells[k][(y + 3) * 16 + x + 3] = k == 1 ? 'k' : 'g';
  }
  // The strip is one 64-pixel-wide picture, so row y of all four cells must be joined before row y
  // + 1 starts. Row 5 of the ticked cell begins at 5 * 64 + 16 = 336.
  for (int y = 0; y < 16; ++y)
    for (int k = 0; k < 4; ++k) out += cells[k].substr(y * 16, 16);
  // Recolouring comes last, so one drawing serves both masks; only the surround and the blank cell
  // use 'r'.
  for (char& c : out)
    if (c == 'r') c = background;
  return out;
}

// Bitmap resources are the RT_BITMAP resources of the module.
bool LookupBitmapResource(HINSTANCE module, LPCSTR name, const void** data, size_t* size) {
  // The program's own table is asked first, so a bitmap registered there wins over one with the
  // same id in the given module.
  HRSRC res = ::FindResource(nullptr, name, RT_BITMAP);
  if (res == nullptr && module != nullptr) res = ::FindResource(module, name, RT_BITMAP);
  if (res == nullptr) return false;
  HGLOBAL bytes = ::LoadResource(nullptr, res);
  *data = ::LockResource(bytes);
  *size = ::SizeofResource(nullptr, res);
  return *data != nullptr;
}

}  // namespace

std::vector<BYTE> PackedDib(int width, int height, const std::function<COLORREF(int x, int y)>& pixel) {
  // DIB rows are padded to a multiple of 4 bytes: 14 pixels take 42 bytes and a stride of 44,
  // while 16 pixels take 48 and need no padding.
  const int stride = (width * 3 + 3) & ~3;
  std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + (size_t)stride * height, 0);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  std::memcpy(dib.data(), &header, sizeof(header));
  for (int y = 0; y < height; ++y) {
    // A positive biHeight means bottom-up storage, so picture row 0 goes into the last stored row.
    BYTE* row = dib.data() + sizeof(header) + (size_t)(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      // 24-bit DIB pixels are stored blue, green, red, the reverse of the COLORREF byte order.
      row[x * 3] = GetBValue(c);
      row[x * 3 + 1] = GetGValue(c);
      row[x * 3 + 2] = GetRValue(c);
    }
  }
  return dib;
}

void RegisterUikitBitmaps() {
  static bool done = false;
  if (done) return;
  done = true;
  // When the outer vector grows, the inner vectors are moved and their buffers stay put, so the
  // data pointers already registered remain valid.
  static std::vector<std::vector<BYTE>> kept;  // resource data lives as long as the program
  static const std::string checks = CheckCells('r');
  // The list controls' check rows take their cells on white, which they mask.
  static const std::string listChecks = CheckCells('w');
  const Art arts[] = {
      {28637, 16, 16, kHelp},       {IDB_TIP_LOCKED, 14, 14, kLocked}, {IDB_TIP_UNLOCKED, 14, 14, kUnlocked},
      {IDB_TIP_CLOSE, 14, 14, kClose}, {IDB_CHECK_IMAGES, 64, 16, checks.c_str()},
      {IDB_CHECK_LIST, 64, 16, listChecks.c_str()},
  };
  for (const Art& art : arts) {
    // An id that already has a bitmap keeps it; the built-in art only fills gaps.
    if (::FindResource(nullptr, MAKEINTRESOURCE(art.id), RT_BITMAP) != nullptr) continue;
    kept.push_back(PackedDib(art.width, art.height, [&](int x, int y) { return ColourOf(art.rows[y * art.width + x]); }));
    platform::RegisterResource(nullptr, RT_BITMAP, MAKEINTRESOURCE(art.id), kept.back().data(), kept.back().size());
  }
  platform::SetBitmapResourceLookup(&LookupBitmapResource);
}
