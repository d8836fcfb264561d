#include "chartbase/ColumnStrokes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mfc/DC.h"
#include "mfc/GdiObject.h"
#include "win32/RecordingDC.h"

namespace {

struct Line {
  int x, from, to, pen;
};

// Lines of three pens falling several to a column, with the column's pixels read back.
std::vector<COLORREF> Picture(const std::vector<Line>& lines, bool gathered, bool clipped) {
  platform::RecordingDC target(40, 60, RGB(1, 2, 3));
  CDC* dc = CDC::FromHandle(target);
  if (clipped) {
    HRGN clip = CreateRectRgn(0, 0, 40, 25), second = CreateRectRgn(10, 30, 30, 60);
    CombineRgn(clip, clip, second, RGN_OR);
    SelectClipRgn(target, clip);
    DeleteObject(clip), DeleteObject(second);
  }
  CPen red(PS_SOLID, 1, RGB(255, 0, 0)), green(PS_SOLID, 1, RGB(0, 200, 0)), blue(PS_SOLID, 1, RGB(0, 0, 255));
  CPen* pens[] = {&red, &green, &blue};
  CPen* before = dc->SelectObject(&blue);
  CColumnStrokes columns;
  for (const Line& l : lines) {
    if (gathered) {
      columns.AddLine(l.x, l.from, l.to, l.pen);
    } else {
      dc->SelectObject(pens[l.pen]);
      dc->MoveTo(l.x, l.from);
      dc->LineTo(l.x, l.to);
    }
  }
  if (gathered) {
    dc->SelectObject(&blue);
    columns.Flush(dc, pens);
    EXPECT_TRUE(columns.IsEmpty());
    EXPECT_EQ(::GetCurrentObject(target, OBJ_PEN), blue.GetSafeHandle()) << "the DC keeps the pen it had";
  }
  dc->SelectObject(before);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 40; ++x) pixels.push_back(target.Pixel(x, y));
  return pixels;
}

}  // namespace

// Sticks from a base line up and down, candle wicks and bodies of any length, many to a column,
// gathered and drawn by column: the same pixels as every line drawn in turn, with and without a
// clip of two rectangles.
TEST(ColumnStrokes, AColumnAtATimeGivesThePixelsOfEveryLineInTurn) {
  std::vector<Line> lines;
  uint32_t state = 12345;
  auto next = [&state](int n) {
    state = state * 1103515245u + 12345u;
    return (int)((state >> 16) % (unsigned)n);
  };
  for (int i = 0; i < 400; ++i) {
    const int x = i / 12;  // a dozen lines a column
    const int kind = next(3);
    if (kind == 0) lines.push_back({x, 30, next(60), next(3)});  // a stick from the base line
    else if (kind == 1) lines.push_back({x, next(60), next(60), next(3)});
    else lines.push_back({x + 1, next(60), next(60) + 1, next(3)});  // the body's second column
  }
  lines.push_back({5, 20, 20, 0});   // no pixel
  lines.push_back({6, -10, 70, 1});  // beyond both edges
  lines.push_back({7, -3000, 3000, 2});  // a column taller than its row bytes, with lines over it
  lines.push_back({7, 10, 20, 0});
  for (bool clipped : {false, true}) EXPECT_EQ(Picture(lines, true, clipped), Picture(lines, false, clipped));
}
