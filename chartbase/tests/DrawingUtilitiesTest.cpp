/*
 * Paints with the drawing helpers on a bitmap in memory and reads the pixels back, covering
 * gradients, the drag frame, marks, bars with depth, and text and numbers. The fixture gives each
 * test a new 120 by 100 bitmap filled with RGB(1, 2, 3), so a pixel of another colour has been
 * painted. The larger tests work out the expected picture on their own, by geometry or by drawing
 * the parts one at a time, and compare it with the helper's picture pixel by pixel.
 */
#include "chartbase/DrawingUtilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "SettingsFixture.h"
#include "chartbase/ChartDC.h"
#include "foundation/GdiTable.h"
#include "mfc/GdiObject.h"
#include "win32/RecordingDC.h"

namespace {

class DrawingTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    screen = ::GetDC(nullptr);
    mem.Attach(::CreateCompatibleDC(screen));
    // Compatible with the screen DC, not the memory DC, whose initial bitmap is monochrome.
    bitmap.Attach(::CreateCompatibleBitmap(screen, 120, 100));
    old = ::SelectObject(mem.m_hDC, bitmap.m_hObject);
    mem.FillSolidRect(0, 0, 120, 100, RGB(1, 2, 3));
  }
  // Undoes SetUp backwards: the old bitmap goes back first, so that ours is no longer selected
  // when it is destroyed, and the base fixture comes last.
  void TearDown() override {
    ::SelectObject(mem.m_hDC, old);
    mem.DeleteDC();
    ::ReleaseDC(nullptr, screen);
    SettingsTest::TearDown();
  }
  // Keeps the three colour bytes. GetPixel gives CLR_INVALID outside the bitmap or the clip
  // region, which turns into white here and counts as touched, so callers must stay inside both.
  COLORREF At(int x, int y) { return ::GetPixel(mem.m_hDC, x, y) & 0xFFFFFF; }
  bool Touched(int x, int y) { return At(x, y) != RGB(1, 2, 3); }
  HDC screen = nullptr;
  CDC mem;
  CBitmap bitmap;
  HGDIOBJ old = nullptr;
};

TEST_F(DrawingTest, GradientFillStartsWithTheStartColourExactly) {
  // The start colour is the last argument. Row k of the ten holds (10 - k) / 10 of it on the way
  // to black, so row 9 has a tenth: 20, 10, 5. A colour has at most 24 bits, which a float holds
  // exactly.
  DrawGradientFill(&mem, CRect(0, 0, 10, 10), 0, (float)RGB(0, 0, 0), RGB(200, 100, 50));
  EXPECT_EQ(At(5, 0), RGB(200, 100, 50));
  EXPECT_EQ(At(5, 9), RGB(20, 10, 5));
  EXPECT_FALSE(Touched(5, 10));
  DrawGradientFill(&mem, CRect(20, 0, 24, 10), 2, 0.0f, RGB(9, 9, 9));  // no such direction
  EXPECT_FALSE(Touched(21, 5));
}

TEST_F(DrawingTest, DragFrameInvertsEveryOtherPixelAndVanishesWhenDrawnAgain) {
  mem.FillSolidRect(40, 30, 20, 20, RGB(200, 100, 50));  // leaves that colour as the DC's background
  const RECT frame{30, 20, 70, 60};
  DrawDragRect(mem.m_hDC, frame);
  // Each pixel of the rectangle is either left alone or inverted, in a checkerboard.
  int inverted = 0, kept = 0;
  for (int y = frame.top; y < frame.bottom; y++)
    for (int x = frame.left; x < frame.right; x++) {
      // What lay under the pixel before the frame was drawn: the inner square from 40, 30 to 60,
      // 50 or the plain background.
      const COLORREF under = (x >= 40 && x < 60 && y >= 30 && y < 50) ? RGB(200, 100, 50) : RGB(1, 2, 3);
      const COLORREF now = At(x, y);
      if (now == (~under & 0xFFFFFF)) ++inverted;
      else if (now == under) ++kept;
      // Neighbours in a row must differ; the last column has no neighbour inside the frame.
      if (x + 1 < frame.right) {
        EXPECT_NE(now, At(x + 1, y)) << x << "," << y;
      }
    }
  // The two counts add up to all 1600 pixels, so none has a third colour.
  EXPECT_EQ(inverted, 40 * 40 / 2);
  EXPECT_EQ(kept, 40 * 40 / 2);
  EXPECT_FALSE(Touched(29, 25));
  EXPECT_FALSE(Touched(70, 25));

  // Inverting the same pixels again must restore the whole bitmap, the surroundings included,
  // since a drag removes its frame this way.
  DrawDragRect(mem.m_hDC, frame);
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 120; x++) {
      const COLORREF under = (x >= 40 && x < 60 && y >= 30 && y < 50) ? RGB(200, 100, 50) : RGB(1, 2, 3);
      ASSERT_EQ(At(x, y), under) << x << "," << y;
    }
}

TEST_F(DrawingTest, GradientBandsStopShortOfTheLastColour) {
  DrawGradientBands(&mem, CRect(0, 0, 4, 3), RGB(255, 0, 0), RGB(0, 0, 0), TRUE);
  // Band k of 4 loses 255 * k / 4 cut to a whole number: 0, 63, 127 and 191 leave 255, 192, 128
  // and 64. Black itself is not reached.
  const int reds[] = {255, 192, 128, 64};
  for (int k = 0; k < 4; k++) EXPECT_EQ(At(k, 1), RGB(reds[k], 0, 0)) << k;
  DrawGradientBands(&mem, CRect(-5, 0, 4, 3), RGB(9, 9, 9), 0, TRUE);  // a negative start draws nothing
  EXPECT_EQ(At(0, 1), RGB(255, 0, 0));
}

TEST_F(DrawingTest, MarkGlyphShapes) {
  CChartDC chart(&mem);
  // Shape 4 with 0 draws nothing at all, while the same shape with 1 draws the box.
  DrawMarkGlyph(&chart, 10, 10, 0, 0, RGB(255, 0, 0), MarkGlyphStyle(4, 0));
  for (int x = 10; x < 22; x++)
    for (int y = 10; y < 22; y++) ASSERT_FALSE(Touched(x, y));
  DrawMarkGlyph(&chart, 10, 10, 0, 0, RGB(255, 0, 0), MarkGlyphStyle(4, 1));
  EXPECT_EQ(At(12, 15), RGB(255, 0, 0));  // the box's left edge
  DrawMarkGlyph(&chart, 40, 40, 0, 0, RGB(0, 255, 0), MarkGlyphStyle(0, 1));
  EXPECT_EQ(At(44, 45), RGB(0, 255, 0));  // inside the up triangle
  // The corner of the mark's square lies outside the triangle, whose tip is at (44, 40).
  EXPECT_FALSE(Touched(40, 40));
}

// Every mark drawn again and again at other places (a report draws one a row) is the same picture
// moved there: nothing of an earlier place stays with it.
TEST_F(DrawingTest, MarkGlyphsAreTheSamePictureWhereverTheyAreDrawn) {
  CChartDC chart(&mem);
  // The window compared below runs from 2 pixels before a place to 15 after it and must stay on
  // the bitmap: 3 - 2 = 1 and 88 + 15 = 103 do. The repeated (3, 5) checks a return to an earlier
  // place.
  const POINT places[] = {{3, 5}, {61, 37}, {20, 70}, {3, 5}, {88, 11}};
  for (int shape = 0; shape < 5; shape++)
    for (int up = 0; up < 2; up++) {
      std::vector<COLORREF> first;
      for (const POINT& p : places) {
        mem.FillSolidRect(0, 0, 120, 100, RGB(1, 2, 3));
        DrawMarkGlyph(&chart, p.x, p.y, 0, 0, RGB(255, 60, 60), MarkGlyphStyle(shape, up));
        std::vector<COLORREF> picture;
        int touched = 0;
        // Counts painted pixels on the whole bitmap. If the window holds just as many, nothing was
        // drawn outside it.
        for (int y = 0; y < 100; y++)
          for (int x = 0; x < 120; x++) touched += Touched(x, y);
        for (int y = -2; y < 16; y++)
          for (int x = -2; x < 16; x++) picture.push_back(At(p.x + x, p.y + y));
        int inside = 0;
        for (COLORREF c : picture) inside += c != RGB(1, 2, 3);
        EXPECT_EQ(inside, touched) << "shape " << shape << " up " << up << " drew outside its box at " << p.x;
        // The picture at the first place is the pattern for the others.
        if (first.empty()) first = picture;
        else EXPECT_EQ(picture, first) << "shape " << shape << " up " << up << " at " << p.x << "," << p.y;
      }
    }
}

// Each mark against its picture worked out pixel by pixel: the points' polygon filled where a pixel's
// centre lies inside it (even-odd crossings), the outlined marks' open path stepped as the textbook
// line walk steps it (its last point left out); drawn on its own and through a clip of many
// rectangles (a report's changed cells), the marks whole inside one rectangle and cut by them.
TEST_F(DrawingTest, MarkGlyphsAreTheirPolygonAndOutlinePixelForPixel) {
  // Points are relative to the place where the mark is drawn. With outline set, the path along
  // them is drawn as well as the filled polygon.
  struct Mark {
    int shape, up;
    bool outline;
    std::vector<POINT> points;
  };
  const Mark marks[] = {
      {0, 1, true, {{0, 8}, {8, 8}, {4, 0}}},
      {0, 0, true, {{0, 2}, {8, 2}, {4, 10}}},
      {1, 1, false, {{4, 10}, {4, 6}, {0, 6}, {6, 0}, {12, 6}, {8, 6}, {8, 10}}},
      {1, 0, false, {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}}},
      {2, 1, true, {{0, 0}, {4, 4}, {0, 8}}},
      {2, 0, true, {{0, 0}, {4, 4}, {0, 8}}},
      {3, 1, false, {{0, 6}, {3, 6}, {3, 12}, {9, 12}, {9, 6}, {12, 6}, {6, 0}}},
      {3, 0, false, {{0, 6}, {6, 12}, {12, 6}, {9, 6}, {9, 0}, {3, 0}, {3, 6}}},
      {4, 1, true, {{2, 2}, {2, 8}, {8, 8}, {8, 1}}},
      {4, 0, false, {}},
  };
  const COLORREF paper = RGB(1, 2, 3), ink = RGB(0, 230, 0);
  // Stripes three pixels wide with two-pixel gaps over the lower half; the upper half is one rectangle.
  CRgn stripes;
  stripes.CreateRectRgn(0, 0, 120, 50);
  for (int x = 0; x < 120; x += 5) {
    CRgn stripe;
    stripe.CreateRectRgn(x, 50, x + 3, 100);
    stripes.CombineRgn(&stripes, &stripe, RGN_OR);
  }
  // The same region as arithmetic: everything above y 50, and below it the first three of every
  // five columns. It must match the stripes built above.
  const auto inClip = [](bool clipped, int x, int y) { return !clipped || y < 50 || x % 5 < 3; };
  // The first two places keep a mark whole in the upper half, the next two put it across the
  // stripes, and the last two let it hang over the bitmap's edges.
  const POINT places[] = {{20, 20}, {61, 37}, {7, 61}, {88, 83}, {-4, 3}, {113, 95}};
  CChartDC chart(&mem);
  for (const Mark& m : marks)
    for (bool clipped : {false, true}) {
      std::vector<bool> expected(120 * 100, false);
      for (const POINT& at : places) {
        std::vector<POINT> pts;
        for (const POINT& p : m.points) pts.push_back({p.x + at.x, p.y + at.y});
        for (int y = 0; y < 100; y++)
          for (int x = 0; x < 120; x++) {
            // Centres lie at halves and the points at whole numbers, so a scan line never passes
            // through a corner. In row 2 of the first triangle the sides are crossed at 2.75 and
            // 5.25, so columns 3 and 4, with centres 3.5 and 4.5, are filled.
            const double cx = x + 0.5, cy = y + 0.5;
            bool inside = false;
            // For the mark without points, size() - 1 wraps round, but the loop ends before j is
            // used.
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
              if ((pts[i].y > cy) != (pts[j].y > cy) &&
                  cx < pts[j].x + (cy - pts[j].y) / (pts[i].y - pts[j].y) * (pts[i].x - pts[j].x))
                inside = !inside;
            if (inside && inClip(clipped, x, y)) expected[y * 120 + x] = true;
          }
        // The path is open: no line runs from the last point back to the first.
        for (size_t i = 0; m.outline && i + 1 < pts.size(); i++) {
          int x = pts[i].x, y = pts[i].y;
          const int x1 = pts[i + 1].x, y1 = pts[i + 1].y;
          const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y), sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
          // dy is kept negative, so one error value serves both axes. From (8, 8) to (4, 0) dx is
          // 4, dy -8 and err -4, and the walk goes (8, 8), (7, 7), (7, 6), (6, 5).
          int err = dx + dy;
          // Stops before the end point; the next line of the path starts there and draws it, and
          // the path's last point stays out.
          while (x != x1 || y != y1) {
            // The bounds come first, as they keep the index inside the vector and x from being
            // negative in the stripe test.
            if (x >= 0 && x < 120 && y >= 0 && y < 100 && inClip(clipped, x, y)) expected[y * 120 + x] = true;
            // Taken once before either step, because the first step changes err and the second
            // must still judge by the old value.
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x += sx;
            if (e2 <= dx) err += dx, y += sy;
          }
        }
      }
      // The clip is lifted before the fill, or the gaps between the stripes would keep the
      // previous picture.
      mem.SelectClipRgn(nullptr);
      mem.FillSolidRect(0, 0, 120, 100, paper);
      if (clipped) mem.SelectClipRgn(&stripes);
      for (const POINT& at : places) DrawMarkGlyph(&chart, at.x, at.y, 0, 0, ink, MarkGlyphStyle(m.shape, m.up));
      // Lifted again before reading, since GetPixel gives no colour outside the clip region.
      mem.SelectClipRgn(nullptr);
      // Counts every wrong pixel, but the loop reports only the first five, to keep a failure
      // readable.
      int wrong = 0;
      for (int y = 0; y < 100; y++)
        for (int x = 0; x < 120; x++)
          if (At(x, y) != (expected[y * 120 + x] ? ink : paper) && wrong++ < 5)
            ADD_FAILURE() << "shape " << m.shape << " up " << m.up << (clipped ? " clipped" : "") << " at " << x << "," << y;
      EXPECT_EQ(wrong, 0) << "shape " << m.shape << " up " << m.up << (clipped ? " clipped" : "");
    }
}

TEST_F(DrawingTest, BarWithDepth) {
  BuiltSettings().FillGradientPolygon(&mem, CRect(10, 20, 30, 80), 1, (float)RGB(0, 0, 255), 0);
  // The front face keeps the exact colour; the right face below is a little darker, 0xF0 against
  // 0xFF in blue.
  EXPECT_EQ(At(10, 50), RGB(0, 0, 255));
  EXPECT_TRUE(Touched(20, 16));   // top face reaches up to y 15
  EXPECT_FALSE(Touched(20, 14));
  EXPECT_TRUE(Touched(33, 50));   // right face out to x 35
  EXPECT_FALSE(Touched(36, 50));
  EXPECT_EQ(At(33, 50), RGB(0, 0, 0xF0));
}

TEST_F(DrawingTest, FocusFrameAroundAnImage) {
  CPublicData& s = BuiltSettings();
  (void)s;
  // There is no image list, so only the frame is drawn. It stands one pixel left of the given x,
  // at 99, and leaves the inside empty.
  DrawImageListItem(nullptr, &mem, 0, 100, 50, ILD_FOCUS, CRect());
  EXPECT_TRUE(Touched(99, 50));
  EXPECT_TRUE(Touched(99, 62));
  EXPECT_FALSE(Touched(105, 55));
}

TEST_F(DrawingTest, SignedTextTakesItsColourAndMark) {
  CPublicData& s = BuiltSettings();
  // The colour -1 leaves the choice to the sign. The minus is not written as text: the width
  // returned is that of the digits alone, and the sign appears as a mark to the left of x 50.
  const int width = s.DrawTextWithMark(&mem, "-0.25", 50, 20, (COLORREF)-1, TRUE, TRUE, FALSE, FALSE, 200, 0, 0,
                                       (COLORREF)-1);
  EXPECT_EQ(width, mem.GetTextExtent("0.25").cx);
  // One pixel of the exact colour is enough.
  bool fallColour = false;
  for (int x = 50; x < 50 + width && !fallColour; x++)
    for (int y = 20; y < 40 && !fallColour; y++) fallColour = At(x, y) == RGB(0, 0xE6, 0);
  EXPECT_TRUE(fallColour);
  bool mark = false;
  for (int x = 40; x < 49; x++)
    for (int y = 15; y < 40; y++) mark = mark || At(x, y) == RGB(0, 0xE6, 0);
  EXPECT_TRUE(mark);
  EXPECT_EQ(s.DrawTextWithMark(&mem, "", 0, 0, 0, TRUE, TRUE, FALSE, FALSE, 0, 0, 0, 0), 0);
}

TEST_F(DrawingTest, FontsAndBrushesOfTheSettings) {
  CPublicData& s = Settings();
  HFONT system = CreateFontSimple("System", 16, 0);
  CFont* underlined = s.GetSubstituteFont(system);
  ASSERT_NE(underlined, nullptr);
  LOGFONT logFont = {};
  underlined->GetLogFont(&logFont);
  EXPECT_STREQ(logFont.lfFaceName, "宋体");
  EXPECT_EQ(logFont.lfHeight, 14);  // -16 negated, then 2 toward zero
  EXPECT_TRUE(logFont.lfUnderline);
  // The raw handle belongs to the test, whereas the substitute font comes from the settings and is
  // not deleted here.
  DeleteObject(system);
  ASSERT_NE(s.GetSolidBrush(RGB(1, 1, 1)), nullptr);
  EXPECT_EQ(GetCycleMarkChar(3), '~');
  EXPECT_EQ(GetCycleMarkChar(4), '`');
  EXPECT_EQ(GetCycleMarkChar(5), '^');
}

TEST_F(DrawingTest, NumberWithASmallerFractionAndNoPoint) {
  CPublicData& s = Settings();
  CFont small;
  small.Attach(CreateFontSimple("Arial", 9, 0));
  CFont* previous = mem.SelectObject(CFont::FromHandle(CreateFontSimple("Arial", 16, 0)));
  const CRect box(0, 0, 120, 30);
  // Each part is measured in the font it is drawn with: "12" and "%" in the large one, "34" in the
  // small one. The point has no share, so the right-aligned text starts at 120 less the three
  // widths.
  const int whole = mem.GetTextExtent("12").cx;
  const int percent = mem.GetTextExtent("%").cx;
  CFont* regular = mem.SelectObject(&small);
  const int fraction = mem.GetTextExtent("34").cx;
  mem.SelectObject(regular);
  mem.SetBkMode(TRANSPARENT);
  mem.SetTextColor(RGB(255, 255, 255));
  const int left = s.DrawAlignedText(&mem, "12.34%", -1, box, DT_RIGHT | DT_SINGLELINE, &small, TRUE);
  EXPECT_EQ(left, 120 - (whole + fraction + percent));
  // Without a small font or a single line the text is drawn whole, point included.
  EXPECT_EQ(s.DrawAlignedText(&mem, "12.34", -1, box, DT_LEFT, &small, TRUE), 0);
  EXPECT_EQ(s.DrawAlignedText(&mem, "1234", -1, box, DT_CENTER | DT_SINGLELINE, &small, FALSE),
            (120 - mem.GetTextExtent("1234").cx) / 2);
  // FromHandle gives a wrapper that does not own the font, so the handle is detached and deleted
  // here, after the previous font is back in the DC.
  DeleteObject(mem.SelectObject(previous)->Detach());
}

// A number with a fraction against its parts drawn one by one where their measures put them: the
// whole part and the sign in the cell's font, the fraction in the small one, every pixel compared,
// right, centred and left, in a cell that holds it and in one too narrow for it, with and without
// extra spacing between characters.
TEST_F(DrawingTest, NumberInPartsIsItsPartsDrawnSideBySide) {
  CPublicData& s = Settings();
  CFont small, regular;
  small.Attach(CreateFontSimple("Arial", 11, 0));
  LOGFONT underlined{};
  small.GetLogFont(&underlined);
  underlined.lfUnderline = TRUE;  // as the settings' substitute font is
  CFont fraction;
  fraction.CreateFontIndirect(&underlined);
  regular.Attach(CreateFontSimple("Arial", 16, 0));
  CFont* previous = mem.SelectObject(&regular);
  mem.SetBkMode(TRANSPARENT);
  const COLORREF paper = RGB(1, 2, 3);
  // Puts the previous font back, so measuring leaves the DC as it was.
  const auto widthIn = [&](CFont* font, const char* text, int n) {
    CFont* old = mem.SelectObject(font);
    const int w = mem.GetTextExtent(text, n).cx;
    mem.SelectObject(old);
    return w;
  };
  const auto picture = [&] {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 100; y++)
      for (int x = 0; x < 120; x++) pixels.push_back(At(x, y));
    return pixels;
  };
  const char* numbers[] = {"12.34", "-0.07", "9.50%", "1234.56%", "100.00", "7.1", "88888888.88", "3.5万"};
  const UINT aligns[] = {DT_RIGHT, DT_CENTER, DT_LEFT};
  const CRect cells[] = {CRect(10, 20, 110, 44), CRect(30, 50, 70, 80)};
  for (const char* number : numbers)
    for (UINT align : aligns)
      for (const CRect& cell : cells)
        for (int extra : {0, 2}) {
          const COLORREF ink = extra ? RGB(255, 60, 60) : RGB(255, 255, 255);
          // Set before measuring, because the text extent includes the extra spacing.
          mem.SetTextCharacterExtra(extra);
          const UINT format = align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
          const char* dot = strchr(number, '.');
          // Needs a point in the number, as each entry of the table has. For "9.50%" the whole
          // part is "9", the fraction "50" with length 3 - 1 = 2, and the sign is drawn by itself.
          const int wholeLength = (int)(dot - number);
          const bool percent = strchr(number, '%') != nullptr;
          const int fractionLength = (int)strlen(dot + 1) - (percent ? 1 : 0);
          const int wholeWidth = widthIn(&regular, number, wholeLength);
          const int fractionWidth = widthIn(&fraction, dot + 1, fractionLength);
          const int total = wholeWidth + fractionWidth + (percent ? widthIn(&regular, "%", 1) : 0);
          int left = align == DT_RIGHT ? cell.right - total : align == DT_CENTER ? cell.left + (cell.Width() - total) / 2 : cell.left;
          // A number wider than its cell would start left of it when right-aligned or centred; it
          // starts at the cell's edge instead and loses its end.
          if (left < cell.left) left = cell.left;
          mem.FillSolidRect(0, 0, 120, 100, paper);
          mem.SetTextColor(ink);
          // The parts stand at the cell's top, each in its own font.
          const UINT parts = DT_SINGLELINE | DT_NOPREFIX;
          CRect box(left, cell.top, cell.right, cell.bottom);
          mem.DrawText(number, wholeLength, &box, parts);
          CFont* old = mem.SelectObject(&fraction);
          box.left = left + wholeWidth;
          mem.DrawText(dot + 1, fractionLength, &box, parts);
          mem.SelectObject(old);
          if (percent) {
            // The sign's box reaches 4 pixels past the cell, so a sign near the edge is not cut
            // where the fraction would be.
            box.SetRect(left + wholeWidth + fractionWidth, cell.top, cell.right + 4, cell.bottom);
            mem.DrawText("%", 1, &box, parts);
          }
          const std::vector<COLORREF> expected = picture();
          // The helper starts from the same empty background and ink as the parts did, so any
          // difference comes from its own drawing.
          mem.FillSolidRect(0, 0, 120, 100, paper);
          mem.SetTextColor(ink);
          EXPECT_EQ(s.DrawAlignedText(&mem, number, -1, cell, format, &fraction, FALSE), left) << number;
          EXPECT_EQ(mem.GetCurrentFont()->m_hObject, regular.m_hObject) << number << ": the cell's font is left selected";
          const std::vector<COLORREF> drawn = picture();
          int wrong = 0;
          for (size_t i = 0; i < drawn.size(); i++) wrong += drawn[i] != expected[i];
          EXPECT_EQ(wrong, 0) << number << " align " << align << " in a cell " << cell.Width() << " wide, spacing " << extra;
          // Makes sure the parts left something on the bitmap; otherwise two empty pictures would
          // pass as equal.
          EXPECT_NE(expected, std::vector<COLORREF>(expected.size(), paper)) << number;
        }
  mem.SetTextCharacterExtra(0);
  // The previous font goes back before the local fonts are destroyed.
  mem.SelectObject(previous);
}

// A sheet of what report cells and bars show; with QV_SHEET_PNG set it is also saved for a look.
TEST_F(DrawingTest, SampleSheet) {
  CPublicData& s = BuiltSettings();
  mem.FillSolidRect(0, 0, 120, 100, RGB(0, 0, 0));
  CChartDC chart(&mem);
  for (int shape = 0; shape < 5; shape++) {
    // Five shapes 16 pixels apart, with the 1 form in the upper row and the 0 form below it.
    DrawMarkGlyph(&chart, 4 + shape * 16, 4, 0, 0, RGB(255, 60, 60), MarkGlyphStyle(shape, 1));
    DrawMarkGlyph(&chart, 4 + shape * 16, 20, 0, 0, RGB(0, 230, 0), MarkGlyphStyle(shape, 0));
  }
  s.FillGradientPolygon(&mem, CRect(90, 20, 110, 60), 1, (float)RGB(0, 0, 255), 0);
  DrawGradientFill(&mem, CRect(4, 40, 80, 50), 1, (float)RGB(0, 0, 0), RGB(255, 255, 0));
  mem.SetBkMode(TRANSPARENT);
  s.DrawTextWithMark(&mem, "+12.50", 20, 60, (COLORREF)-1, TRUE, TRUE, FALSE, FALSE, 120, 0, 0, (COLORREF)-1);
  s.DrawTextWithMark(&mem, "-3.20", 20, 78, (COLORREF)-1, TRUE, TRUE, FALSE, FALSE, 120, 0, 0, (COLORREF)-1);
  // Direction 1 runs across, so the leftmost column shows the start colour in full.
  EXPECT_EQ(At(4, 45), RGB(255, 255, 0));
  if (const char* path = getenv("QV_SHEET_PNG")) {
    EXPECT_TRUE(platform::SavePng(mem.m_hDC, path));
  }
}

}  // namespace
