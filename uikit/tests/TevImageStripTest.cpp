// The shared glyph list: loaded once, cells drawn with magenta left out.
#include <gtest/gtest.h>

#include "mfc/Afx.h"
#include "uikit/TevImageStrip.h"
#include "win32/RecordingDC.h"

namespace {

TEST(GlyphListTest, LoadsOnceAndDrawsOnlyTheInkOfACell) {
  ASSERT_TRUE(EnsureGlyphList());
  HBITMAP first = GetGlyphList().m_hBitmap;
  EXPECT_TRUE(EnsureGlyphList());
  EXPECT_EQ(GetGlyphList().m_hBitmap, first);  // not reloaded
  EXPECT_EQ(GetGlyphList().m_nCount, 9);

  const COLORREF back = RGB(10, 200, 30);
  platform::RecordingDC dc(40, 20, back);
  POINT at{5, 5};
  DrawGlyph(CDC::FromHandle(dc.Handle()), 0, &at);  // the down arrow
  int ink = 0, untouched = 0;
  for (int y = 5; y < 14; ++y)
    for (int x = 5; x < 14; ++x) (dc.Pixel(x, y) == back ? untouched : ink)++;
  EXPECT_EQ(ink, 7 + 5 + 3 + 1);
  EXPECT_EQ(untouched, 81 - ink);
  EXPECT_EQ(dc.Pixel(5 + 4, 5 + 6), GetSysColor(COLOR_BTNTEXT));  // the tip, in the button text colour
  EXPECT_EQ(dc.Pixel(4, 4), back);
  EXPECT_EQ(dc.Pixel(15, 8), back);

  platform::RecordingDC other(20, 20, back);
  for (int bad : {-1, 9, 100}) DrawGlyph(CDC::FromHandle(other.Handle()), bad, &at);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(other.Pixel(x, y), back);
}

}  // namespace
