#include "chartbase/SharedImages.h"

#include <vector>

#include "chartbase/FormulaEnvironment.h"
#include "uikit/UikitBitmaps.h"
#include "win32/Resources.h"

namespace {

// The shared image list of lists, trees, chart marks and the status strip: 16 x 16 images on the
// list's mask colour. Images drawn: 9 a note (sectors, prompts), 22 an information mark, 56 the
// information sign, and the connection states 71 connected, 72 transferring, 73 offline, 104
// connected while other configured sites are not. The others stay empty (transparent).
constexpr int kSharedImageCount = 128;
constexpr COLORREF kSharedImageMask = RGB(0, 128, 128);

struct Glyph {
  int index;
  const char* rows[16];
};

const Glyph kSharedGlyphs[] = {
    {9, {"................", "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwkkkkkwkwk...",
         "..kwwwwwwwkkkk..", "..kwkkkkkkwwwk..", "..kwwwwwwwwwwk..", "..kwkkkkkkkwwk..",
         "..kwwwwwwwwwwk..", "..kwkkkkkkkwwk..", "..kwwwwwwwwwwk..", "..kwkkkkkwwwwk..",
         "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..", "................", "................"}},
    {22, {"kkkkkkkkk.......", "kYYYYYYYk.......", "kYYYkYYYk.......", "kYYYYYYYk.......",
          "kYYkkYYYk.......", "kYYYkYYYk.......", "kYYYkYYYk.......", "kYYYkYYYk.......",
          "kYYkkkYYk.......", "kYYYYYYYk.......", "kkkkkkkkk.......", "....k...........",
          "....k...........", "................", "................", "................"}},
    {56, {"................", ".....BBBBBB.....", "...BBBBBBBBBB...", "..BBBBBwwBBBBB..",
          "..BBBBBwwBBBBB..", ".BBBBBBBBBBBBBB.", ".BBBBBwwwBBBBBB.", ".BBBBBBwwBBBBBB.",
          ".BBBBBBwwBBBBBB.", ".BBBBBBwwBBBBBB.", ".BBBBBBwwBBBBBB.", "..BBBBwwwwBBBB..",
          "..BBBBBBBBBBBB..", "...BBBBBBBBBB...", ".....BBBBBB.....", "................"}},
    // Two screens joined by a line: the screens say the state.
    {71, {"................", "kkkkkkk.........", "kGGGGGk.........", "kGGGGGk.........",
          "kGGGGGk.........", "kkkkkkk.........", "...k............", "...kkkkkkkkkk...",
          "............k...", ".........kkkkkkk", ".........kGGGGGk", ".........kGGGGGk",
          ".........kGGGGGk", ".........kkkkkkk", "...........kkk..", "................"}},
    {72, {"................", "kkkkkkk.........", "kYYYYYk.........", "kYYYYYk.........",
          "kYYYYYk.........", "kkkkkkk.........", "...k............", "...kkkkkkkkkk...",
          "............k...", ".........kkkkkkk", ".........kGGGGGk", ".........kGGGGGk",
          ".........kGGGGGk", ".........kkkkkkk", "...........kkk..", "................"}},
    {73, {"................", "kkkkkkk.........", "klllllk.........", "klllllk.........",
          "klllllk.........", "kkkkkkk.........", "...k..R...R.....", "...kkkkRkRkkk...",
          "........R...k...", ".......RkRkkkkkk", "......R..kllllgk", ".........kllllgk",
          ".........kllllgk", ".........kkkkkkk", "...........kkk..", "................"}},
    {104, {"................", "kkkkkkk.........", "kGGGGGk.........", "kGGGGGk.........",
           "kGGGGGk.........", "kkkkkkk.........", "...k............", "...kkkkkkkkkk...",
           "............k...", ".........kkkkkkk", ".........kOOOOOk", ".........kOOOOOk",
           ".........kOOOOOk", ".........kkkkkkk", "...........kkk..", "................"}},
};

COLORREF GlyphColour(char c) {
  switch (c) {
    case 'k': return RGB(0, 0, 0);
    case 'w': return RGB(255, 255, 255);
    case 'g': return RGB(128, 128, 128);
    case 'l': return RGB(192, 192, 192);
    case 'G': return RGB(0, 200, 0);
    case 'Y': return RGB(255, 210, 0);
    case 'R': return RGB(220, 0, 0);
    case 'B': return RGB(0, 70, 200);
    case 'O': return RGB(255, 140, 0);
    default: return kSharedImageMask;
  }
}


}  // namespace

void RegisterSharedImages() {
  RegisterUikitBitmaps();  // with the lookup through which bitmap resources load
  if (::FindResource(nullptr, MAKEINTRESOURCE(IDB_SHARED_IMAGES), RT_BITMAP) != nullptr) return;
  const Glyph* byIndex[kSharedImageCount] = {};
  for (const Glyph& glyph : kSharedGlyphs) byIndex[glyph.index] = &glyph;
  // The resource data lives as long as the program.
  static const std::vector<BYTE> images = PackedDib(16 * kSharedImageCount, 16, [&](int x, int y) -> COLORREF {
    const Glyph* glyph = byIndex[x / 16];
    return glyph ? GlyphColour(glyph->rows[y][x % 16]) : kSharedImageMask;
  });
  platform::RegisterResource(nullptr, RT_BITMAP, MAKEINTRESOURCE(IDB_SHARED_IMAGES), images.data(), images.size());
}
