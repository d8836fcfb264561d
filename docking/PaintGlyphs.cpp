// The glyph table of caption buttons and the named glyphs of chevrons, drop-down arrows and
// menus. The turned glyphs are made once from their models.
#include <vector>

#include "docking/PaintManager.h"

namespace {

// Holds two sets: table, reached by number, and named, reached by a NamedGlyph value. Pixels are 0
// or 1, where 0 is left undrawn and 1 takes the caller's colour.
struct GlyphStore {
  CUiPaintGlyph table[36];
  CUiPaintGlyph named[12];

  // Builds a glyph from rows of text, top to bottom, where 'X' is 1 and any other character is 0.
  // The width is taken from the last row, so all rows must be equally long, or the pixels after a
  // shorter or longer one would shift.
  CUiPaintGlyph Make(std::initializer_list<const char*> rows) {
    std::vector<UINT> px;
    int w = 0, h = 0;
    for (const char* row : rows) {
      w = (int)strlen(row);
      for (int c = 0; c < w; ++c) px.push_back(row[c] == 'X' ? 1 : 0);
      ++h;
    }
    return Keep(px, w, h);
  }
  static CUiPaintGlyph Keep(const std::vector<UINT>& px, int w, int h) { return CUiPaintGlyph(w, h, 2, px.data(), true); }
  // Turns a copy, so the model keeps its direction and can serve for further turns.
  static CUiPaintGlyph Turn(const CUiPaintGlyph& model, int degrees) {
    CUiPaintGlyph turned(model);
    turned.Rotate(degrees);
    return turned;
  }

  // The order of the assignments matters: a model must be filled before a glyph is turned from it,
  // and some turned glyphs are models themselves. Entry 5 needs entry 4, which needs entry 2.
  // Entries 0 to 27 are 9 x 9 pixels, entries 28 to 35 are 11 x 11.
  GlyphStore() {
    const char* e9 = ".........";
    // The blank glyph must stay at 0, because GetGlyph falls back on it.
    table[0] = Make({e9, e9, e9, e9, e9, e9, e9, e9, e9});
    table[1] = Make({e9, ".XX....XX", "..XX..XX.", "...XXXX..", "....XX...", "...XXXX..", "..XX..XX.", ".XX....XX", e9});
    // A triangle pointing up. The next three entries are the same triangle in the other
    // directions, so a change to this drawing changes all four.
    table[2] = Make({e9, e9, "....X....", "...XXX...", "..XXXXX..", ".XXXXXXX.", e9, e9, e9});
    table[3] = Turn(table[2], 180);
    table[4] = Turn(table[2], 270);
    table[5] = Turn(table[4], 180);
    table[6] = Make({e9, e9, e9, e9, e9, e9, ".XXXXXXX.", ".XXXXXXX.", e9});
    // Two overlapping windows, which GetSystemCommandGlyph returns for SC_RESTORE. The single
    // window after it stands for SC_MAXIMIZE.
    table[7] = Make({"..XXXXXX.", "..X....X.", "XXXXXX.X.", "XXXXXX.X.", "X....XXX.", "X....X...", "X....X...",
                     "XXXXXX...", e9});
    table[8] = Make({"XXXXXXXXX", "XXXXXXXXX", "X.......X", "X.......X", "X.......X", "X.......X", "X.......X",
                     "X.......X", "XXXXXXXXX"});
    table[9] = Make({"...XXXX..", "..XX..XX.", "..XX..XX.", ".....XX..", "....XX...", "....XX...", e9, "....XX...",
                     "....XX..."});
    table[10] = Make({"..XXXXX..", "..X..XX..", "..X..XX..", "..X..XX..", "..X..XX..", ".XXXXXXX.", "....X....",
                      "....X....", e9});
    table[11] = Turn(table[10], 90);
    table[12] = Make({"....X....", "...XXX...", "..XXXXX..", ".XXXXXXX.", "XXXXXXXXX", "..XXXXX..", "..XXXXX..",
                      "..XXXXX..", e9});
    table[13] = Turn(table[12], 180);
    table[14] = Turn(table[12], 270);
    table[15] = Turn(table[14], 180);
    table[16] = Make({e9, ".X.....X.", "..X...X..", "...X.X...", "....X....", "...X.X...", "..X...X..", ".X.....X.", e9});
    table[17] = Make({e9, e9, "....X....", "...X.X...", "..X...X..", ".X.....X.", "XXXXXXXXX", e9, e9});
    table[18] = Turn(table[17], 180);
    table[19] = Turn(table[17], 270);
    table[20] = Turn(table[19], 180);
    table[21] = Make({e9, ".XX...XX.", "..XX.XX..", "...XXX...", "...XXX...", "..XX.XX..", ".XX...XX.", e9, e9});
    table[22] = Make({e9, e9, "....X....", "....X....", "..XXXXX..", "....X....", "....X....", e9, e9});
    table[23] = Make({e9, e9, e9, e9, "..XXXXX..", e9, e9, e9, e9});
    table[24] = Make({"XXXXXXXXX", "X.......X", "X...X...X", "X...X...X", "X.XXXXX.X", "X...X...X", "X...X...X",
                      "X.......X", "XXXXXXXXX"});
    table[25] = Make({"XXXXXXXXX", "X.......X", "X.......X", "X.......X", "X.XXXXX.X", "X.......X", "X.......X",
                      "X.......X", "XXXXXXXXX"});
    table[26] = Make({"..XXXXX..", ".X.....X.", "X...X...X", "X...X...X", "X.XXXXX.X", "X...X...X", "X...X...X",
                      ".X.....X.", "..XXXXX.."});
    table[27] = Make({"..XXXXX..", ".X.....X.", "X.......X", "X.......X", "X.XXXXX.X", "X.......X", "X.......X",
                      ".X.....X.", "..XXXXX.."});
    const char* e11 = "...........";
    // From here the rows are 11 characters wide, so blank rows must be e11 and not e9.
    table[28] = Make({".....X.....", "....XXX....", "...XXXXX...", "..XXXXXXX..", ".XXXXXXXXX.", "XXXXXXXXXXX",
                      "...XXXXX...", "...XXXXX...", "...XXXXX...", "...XXXXX...", e11});
    table[29] = Turn(table[28], 180);
    table[30] = Turn(table[28], 270);
    table[31] = Turn(table[30], 180);
    table[32] = Make({"XXXXXXXX...", "XXXXXXX....", "XXXXXX.....", "XXXXXX.....", "XXXXXXX....", "XXXXXXXX...",
                      "XX..XXXXX..", "X....XXX...", "......X....", e11, e11});
    // Each of these three turns the entry before it by another 90 degrees, so together with entry
    // 32 they cover the four directions.
    table[33] = Turn(table[32], 90);
    table[34] = Turn(table[33], 90);
    table[35] = Turn(table[34], 90);

    using N = NamedGlyph;
    auto& n = named;
    n[(int)N::ChevronArrow] = Make({"XXXXX", ".XXX.", "..X.."});
    n[(int)N::ChevronArrowWithBar] = Make({"XXXXX", ".....", ".....", "XXXXX", ".XXX.", "..X.."});
    n[(int)N::HiddenButtonsMark] = Make({"XX..XX..", ".XX..XX.", "..XX..XX", ".XX..XX.", "XX..XX.."});
    n[(int)N::SmallHiddenButtonsMark] = Make({"......", "X...X.", "XX..XX", "X...X.", "......"});
    // These turned forms read the named entries filled above, so they must stay below them.
    n[(int)N::ChevronArrowVert] = Turn(n[(int)N::ChevronArrow], 90);
    n[(int)N::ChevronArrowWithBarTurned] = Turn(n[(int)N::ChevronArrowWithBar], 90);
    n[(int)N::DropDownArrowVert] = Turn(n[(int)N::ChevronArrow], 270);
    n[(int)N::ChevronArrowWithBarVert] = Turn(n[(int)N::ChevronArrowWithBar], 270);
    n[(int)N::DoubleChevron] = Turn(n[(int)N::HiddenButtonsMark], 90);
    n[(int)N::SmallDoubleChevron] = Turn(n[(int)N::SmallHiddenButtonsMark], 90);
    // A right-pointing triangle 6 columns wide and 11 rows high from column 6, row 3.
    std::vector<UINT> arrow(12 * 16, 0);
    for (int r = 0; r < 11; ++r) {
      // The row length grows from 1 at r = 0 to 6 at r = 5 and shrinks back to 1 at r = 10. The
      // longest row fills cells 8 * 12 + 6 = 102 to 107, where 107 is the last cell of row 8.
      int len = r <= 5 ? r + 1 : 11 - r;
      for (int c = 0; c < len; ++c) arrow[(r + 3) * 12 + 6 + c] = 1;
    }
    std::vector<UINT> withBar = arrow;
    // The bar takes column 0 in all 16 rows; columns 1 to 5 stay empty between it and the arrow.
    for (int r = 0; r < 16; ++r) withBar[r * 12] = 1;
    n[(int)N::SubmenuArrow] = Keep(arrow, 12, 16);
    n[(int)N::SubmenuArrowWithBar] = Keep(withBar, 12, 16);
  }
};

GlyphStore& Store() {
  // Built at the first call and kept until the program ends, so references and pointers to its
  // glyphs can be held on to.
  static GlyphStore store;
  return store;
}

}  // namespace

const CUiPaintGlyph& CUiPaintManager::GetGlyph(int nIndex) {
  // A number outside 0 to 35 gives the blank glyph, so the caller gets something drawable in any
  // case.
  return Store().table[nIndex >= 0 && nIndex < 36 ? nIndex : 0];
}

// The value is used directly as an index, so a new NamedGlyph needs both a larger array and an
// entry filled in the constructor.
const CUiPaintGlyph& CUiPaintManager::GetNamedGlyph(NamedGlyph which) { return Store().named[(int)which]; }

// Null for any other command, so the caller must test the result. The match is exact: a wParam of
// WM_SYSCOMMAND has to be masked with 0xFFF0 first, since Windows uses its low four bits itself.
const CUiPaintGlyph* CUiPaintManager::GetSystemCommandGlyph(UINT nCmd) {
  switch (nCmd) {
    case SC_CLOSE: return &GetGlyph(1);
    case SC_MINIMIZE: return &GetGlyph(6);
    case SC_MAXIMIZE: return &GetGlyph(8);
    case SC_RESTORE: return &GetGlyph(7);
    case SC_CONTEXTHELP: return &GetGlyph(9);
  }
  return nullptr;
}

// pColors is indexed by pixel value and needs m_nColors entries. Entry 0 is not read, so for a
// glyph of two colours the array {0, clr} will do.
void CUiPaintManager::DrawGlyph(CDC& dc, int x, int y, const CUiPaintGlyph& glyph, const COLORREF* pColors) {
  CRect rc(x, y, x + glyph.m_nWidth, y + glyph.m_nHeight);
  // Leaves early when the glyph lies wholly outside the clipping region, which saves the
  // pixel-by-pixel loop.
  if (!glyph.m_pPixels || !dc.RectVisible(&rc)) return;
  for (int r = 0; r < glyph.m_nHeight; ++r)
    for (int c = 0; c < glyph.m_nWidth; ++c) {
      UINT v = glyph.Pixel(c, r);
      // Zero leaves the background as it is, and the upper test keeps the index within pColors.
      if (v != 0 && v < glyph.m_nColors) dc.SetPixel(x + c, y + r, pColors[v]);
    }
}

void CUiPaintManager::DrawGlyphCentered(CDC& dc, const CRect& rcIn, const CUiPaintGlyph& glyph,
                                        const COLORREF* pColors) {
  CRect rc(rcIn);
  // Puts swapped edges in order first, because IsRectEmpty would take such a rectangle for empty
  // and nothing would be drawn.
  rc.NormalizeRect();
  if (rc.IsRectEmpty()) return;
  // An odd remainder goes to the right and the bottom: 9 pixels in a width of 16 start at (16 - 9)
  // / 2 = 3 and leave 4 after them. A glyph larger than the rectangle is not clipped but sticks
  // out: 11 in 9 starts at -1.
  DrawGlyph(dc, rc.left + (rc.Width() - glyph.m_nWidth) / 2, rc.top + (rc.Height() - glyph.m_nHeight) / 2, glyph,
            pColors);
}
