// Glyphs: an owning copy outlives its model, and turning follows the picture, not just the sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docking/PaintManager.h"
#include "docking/UiPaintGlyph.h"

namespace {

// Rows of '.' (0) and 'X' (1), the way the glyph tables read.
std::vector<std::string> Rows(const CUiPaintGlyph& g) {
  std::vector<std::string> rows;
  for (int y = 0; y < g.m_nHeight; ++y) {
    std::string row;
    for (int x = 0; x < g.m_nWidth; ++x) row += g.Pixel(x, y) ? 'X' : '.';
    rows.push_back(row);
  }
  return rows;
}

CUiPaintGlyph FromRows(const std::vector<std::string>& rows, bool own, std::vector<UINT>& cells) {
  cells.clear();
  for (const auto& row : rows)
    for (char c : row) cells.push_back(c == 'X');
  return CUiPaintGlyph((int)rows[0].size(), (int)rows.size(), 2, cells.data(), own);
}

TEST(UiPaintGlyph, TurningADownArrowPointsItLeftRightAndUp) {
  const std::vector<std::string> down = {"XXXXX", ".XXX.", "..X.."};
  const struct {
    int degrees;
    std::vector<std::string> picture;
  } cases[] = {
      {90, {"..X", ".XX", "XXX", ".XX", "..X"}},   // points left
      {270, {"X..", "XX.", "XXX", "XX.", "X.."}},  // points right
      {180, {"..X..", ".XXX.", "XXXXX"}},          // points up
      {45, down},                                  // no such turn: unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    std::vector<UINT> cells;
    CUiPaintGlyph glyph = FromRows(down, false, cells);
    glyph.Rotate(c.degrees);
    EXPECT_EQ(Rows(glyph), c.picture);
  }
}

// A turn of a non-square glyph, checked cell by cell: clockwise, the new row i is the old
// column i read from the bottom up.
TEST(UiPaintGlyph, AQuarterTurnReadsEachColumnFromTheBottomUp) {
  const std::vector<std::string> picture = {"X..XX.", ".X..X.", "XXX..X", "....XX"};
  std::vector<UINT> cells;
  CUiPaintGlyph glyph = FromRows(picture, true, cells);
  glyph.Rotate(90);
  ASSERT_EQ(glyph.m_nWidth, 4);
  ASSERT_EQ(glyph.m_nHeight, 6);
  for (int i = 0; i < 6; ++i) {
    std::string expected;
    for (int r = 3; r >= 0; --r) expected += picture[(size_t)r][(size_t)i];
    EXPECT_EQ(Rows(glyph)[(size_t)i], expected) << i;
  }
  // Three more quarter turns give the picture back.
  for (int k = 0; k < 3; ++k) glyph.Rotate(90);
  EXPECT_EQ(Rows(glyph), picture);
}

TEST(UiPaintGlyph, ACopyOwnsItsCellsAndOutlivesItsModel) {
  std::vector<UINT> cells;
  auto* borrowed = new CUiPaintGlyph(FromRows({"X.", ".X"}, false, cells));
  EXPECT_FALSE(borrowed->m_bOwnsPixels);
  CUiPaintGlyph copy(*borrowed);
  EXPECT_TRUE(copy.m_bOwnsPixels);
  EXPECT_NE(copy.m_pPixels, cells.data());
  // The model's cells change and the model goes: the copy keeps its picture.
  cells.assign(cells.size(), 0);
  delete borrowed;
  EXPECT_EQ(Rows(copy), (std::vector<std::string>{"X.", ".X"}));
  // Assigned over an owning glyph, the old cells are freed and the new ones copied.
  CUiPaintGlyph other = FromRows({"XX", "XX", ".."}, true, cells);
  copy = other;
  EXPECT_EQ(Rows(copy), (std::vector<std::string>{"XX", "XX", ".."}));
  EXPECT_NE(copy.m_pPixels, other.m_pPixels);
}

// The toolbar's drop-down arrow is 5 x 3 pointing down; its copy for vertical bars is 3 x 5.
TEST(UiPaintGlyph, TheToolbarsDropDownArrowAndItsTurnedCopy) {
  const CUiPaintGlyph& arrow = CUiPaintManager::GetNamedGlyph(NamedGlyph::ChevronArrow);
  const CUiPaintGlyph& vert = CUiPaintManager::GetNamedGlyph(NamedGlyph::DropDownArrowVert);
  EXPECT_EQ(Rows(arrow), (std::vector<std::string>{"XXXXX", ".XXX.", "..X.."}));
  EXPECT_EQ(vert.m_nWidth, 3);
  EXPECT_EQ(vert.m_nHeight, 5);
}

}  // namespace
