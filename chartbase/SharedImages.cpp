/*
 * Draws the program's shared 16 x 16 images from letter patterns and registers them as one wide
 * bitmap resource, so that they can be loaded by id without a bitmap in the module. The glyph
 * table ties an image index to sixteen text rows, and GlyphColour turns each letter into a colour.
 * RegisterSharedImages joins the two by answering PackedDib pixel by pixel. It has to run before
 * anything loads IDB_SHARED_IMAGES.
 */
#include "chartbase/SharedImages.h"

#include <vector>

#include "chartbase/FormulaEnvironment.h"
#include "uikit/UikitBitmaps.h"
#include "win32/Resources.h"

namespace {

// The shared image list of lists, trees, chart marks and the status strip: 16 x 16 images on the
// list's mask colour. Images drawn: 9 a note (sectors, prompts), 22 an information mark, 56 the
// information sign, the connection states 71 connected, 72 transferring, 73 offline, 104
// connected while other configured sites are not, and the stars 91-96. The others stay empty.
constexpr int kSharedImageCount = 128;
// Fills undrawn pixels and whole empty slots. No letter of GlyphColour gives this colour, and a
// new one must not either, or that part of the image would merge with the background. The image
// lists that load the strip have to use the same mask.
constexpr COLORREF kSharedImageMask = RGB(0, 128, 128);

// Each of the sixteen rows needs sixteen characters, because pixels are looked up by row and
// column without a length check; a shorter row would be read past its end. The index has to be
// below kSharedImageCount, which is not checked either.
struct Glyph {
  int index;
  const char* rows[16];
};

// The order of entries is free, since each one is placed by its index; if two shared an index, the
// later would win. Letters are colours and a dot is background: the second row of image 9 is two
// background pixels, nine black ones and five more of background.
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
    // Stars of the star field: rising red, falling green, unchanged grey; framed when selected.
    {91, {"................", ".......RR.......", ".......RR.......", "......RRRR......", "......RRRR......", "RRRRRRRRRRRRRRRR", ".RRRRRRRRRRRRRR.", "...RRRRRRRRRR...", "....RRRRRRRR....", "....RRRRRRRR....", "...RRRRRRRRRR...", "...RRRR..RRRR...", "..RRR......RRR..", "..RR........RR..", ".R............R.", "................"}},
    {92, {"................", ".......GG.......", ".......GG.......", "......GGGG......", "......GGGG......", "GGGGGGGGGGGGGGGG", ".GGGGGGGGGGGGGG.", "...GGGGGGGGGG...", "....GGGGGGGG....", "....GGGGGGGG....", "...GGGGGGGGGG...", "...GGGG..GGGG...", "..GGG......GGG..", "..GG........GG..", ".G............G.", "................"}},
    {93, {"................", ".......ll.......", ".......ll.......", "......llll......", "......llll......", "llllllllllllllll", ".llllllllllllll.", "...llllllllll...", "....llllllll....", "....llllllll....", "...llllllllll...", "...llll..llll...", "..lll......lll..", "..ll........ll..", ".l............l.", "................"}},
    {94, {"wwwwwwwwwwwwwwww", "w......RR......w", "w......RR......w", "w.....RRRR.....w", "w.....RRRR.....w", "wRRRRRRRRRRRRRRw", "wRRRRRRRRRRRRRRw", "w..RRRRRRRRRR..w", "w...RRRRRRRR...w", "w...RRRRRRRR...w", "w..RRRRRRRRRR..w", "w..RRRR..RRRR..w", "w.RRR......RRR.w", "w.RR........RR.w", "wR............Rw", "wwwwwwwwwwwwwwww"}},
    {95, {"wwwwwwwwwwwwwwww", "w......GG......w", "w......GG......w", "w.....GGGG.....w", "w.....GGGG.....w", "wGGGGGGGGGGGGGGw", "wGGGGGGGGGGGGGGw", "w..GGGGGGGGGG..w", "w...GGGGGGGG...w", "w...GGGGGGGG...w", "w..GGGGGGGGGG..w", "w..GGGG..GGGG..w", "w.GGG......GGG.w", "w.GG........GG.w", "wG............Gw", "wwwwwwwwwwwwwwww"}},
    {96, {"wwwwwwwwwwwwwwww", "w......ll......w", "w......ll......w", "w.....llll.....w", "w.....llll.....w", "wllllllllllllllw", "wllllllllllllllw", "w..llllllllll..w", "w...llllllll...w", "w...llllllll...w", "w..llllllllll..w", "w..llll..llll..w", "w.lll......lll.w", "w.ll........ll.w", "wl............lw", "wwwwwwwwwwwwwwww"}},
};

// Case matters: 'g' is mid grey and 'G' is green. A dot, like any letter not listed, falls to the
// mask colour, so a mistyped letter shows up as a hole in the image.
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
  // A bitmap already available under this id takes precedence, and the drawn images are then not
  // registered.
  if (::FindResource(nullptr, MAKEINTRESOURCE(IDB_SHARED_IMAGES), RT_BITMAP) != nullptr) return;
  // Slots without a glyph stay null and are painted as plain background below, so every index
  // keeps its place in the strip.
  const Glyph* byIndex[kSharedImageCount] = {};
  for (const Glyph& glyph : kSharedGlyphs) byIndex[glyph.index] = &glyph;
  // The resource data lives as long as the program.
  static const std::vector<BYTE> images = PackedDib(16 * kSharedImageCount, 16, [&](int x, int y) -> COLORREF {
    // The strip is 2048 pixels wide, with 16 columns for each index. For example, x = 150 and y =
    // 2 fall in slot 9, column 6, where the row "..kwwwwwwwkk...." has 'w', so the pixel is white.
    // Columns 0 to 143 belong to slots 0 to 8, which have no glyph and get the mask colour.
    const Glyph* glyph = byIndex[x / 16];
    return glyph ? GlyphColour(glyph->rows[y][x % 16]) : kSharedImageMask;
  });
  // The pointer leads into the static vector, which is filled once and must not be changed or
  // moved to a local variable, or the registered data could be left dangling.
  platform::RegisterResource(nullptr, RT_BITMAP, MAKEINTRESOURCE(IDB_SHARED_IMAGES), images.data(), images.size());
}
