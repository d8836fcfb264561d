// What the tools draw and how they answer the mouse and the keys, on a figure of known scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "LineFigureFixture.h"
#include "charts/drawtools/LevelDrawLines.h"
#include "charts/drawtools/MarkDrawLines.h"
#include "charts/drawtools/TrendDrawLines.h"
#include "mfc/DC.h"
#include "settings/LineStylePages.h"
#include "win32/RecordingDC.h"

namespace {

using Tools = DrawingToolsTest;

TEST_F(Tools, PercentLevelsStandAtTheirFractionsOfThePriceDistanceAcrossThePlot) {
  // From a high of 20.00 at bar 2 to a low of 10.00 at bar 6 (thousandths).
  auto* line = dynamic_cast<CLevelDrawLine*>(
      Draw(ID_DRAWLINE_PERCENT, figure.X(2), figure.Y(20000), figure.X(6), figure.Y(10000)));
  ASSERT_NE(line, nullptr);
  const double levels[] = {0.125, 0.25, 0.33, 0.375, 0.5, 0.625, 0.667, 0.75, 0.875};
  std::vector<double> prices = {20000, 10000};
  for (double l : levels) prices.push_back(20000 + l * (10000 - 20000));
  ASSERT_EQ(line->GetHandleCount(), 9 + 3);
  for (int i = 1; i <= 11; ++i) {
    const CLineSegment s = line->GetSegment(i);
    ASSERT_FALSE(s.IsEmpty()) << i;
    EXPECT_EQ(s.m_y1, figure.Y(prices[i - 1])) << i;
    EXPECT_EQ(s.m_y2, s.m_y1);
    EXPECT_EQ(std::min(s.m_x1, s.m_x2), 0) << "open both ways: the level spans the plot";
    EXPECT_EQ(std::max(s.m_x1, s.m_x2), 500);
  }
  // Labels "12.50%" .. "87.50%" above each level line, none on the two points' lines.
  BuiltSettings();
  platform::RecordingDC surface{500, 500};
  line->Draw(CDC::FromHandle(surface.Handle()), nullptr);
  std::vector<std::string> texts;
  for (const auto& call : surface.Calls())
    if (call.kind == platform::DrawKind::Text) texts.push_back(call.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"12.50%", "25.00%", "33.00%", "37.50%", "50.00%", "62.50%", "66.70%",
                                             "75.00%", "87.50%"}));
}

TEST_F(Tools, GoldenLevelsAboveOneLieBeyondTheSecondPointAndHaveNoHandle) {
  auto* line = dynamic_cast<CLevelDrawLine*>(
      Draw(ID_DRAWLINE_GOLDEN, figure.X(2), figure.Y(11000), figure.X(8), figure.Y(12000)));
  ASSERT_NE(line, nullptr);
  const double golden[] = {0.236, 0.382, 0.5, 0.618, 1.618, 2.618};
  for (int k = 0; k < 6; ++k) {
    const double price = 11000 + golden[k] * 1000;
    EXPECT_EQ(line->GetSegment(3 + k).m_y1, figure.Y(price)) << golden[k];
    const POINT handle = line->GetHandlePoint(3 + k);
    if (golden[k] > 1) {
      EXPECT_LT(line->GetSegment(3 + k).m_y1, figure.Y(12000)) << "upward: above the second point";
      EXPECT_EQ(handle.x, -1);
    } else {
      // On the diagonal between the points, at the level's height (within the pixel rounding).
      EXPECT_NEAR(handle.y, figure.Y(price), 1);
      const double t = (figure.Y(11000) - handle.y) / (double)(figure.Y(11000) - figure.Y(12000));
      EXPECT_NEAR(handle.x, figure.X(2) + t * (figure.X(8) - figure.X(2)), 2);
    }
  }
  // Both points on one bar: the second moves a bar on, so the levels keep a direction.
  auto* flat = dynamic_cast<CLevelDrawLine*>(
      Draw(ID_DRAWLINE_BAND, figure.X(4), figure.Y(11000), figure.X(4), figure.Y(12000)));
  ASSERT_NE(flat, nullptr);
  EXPECT_FALSE(flat->GetSegment(1).IsEmpty());
  EXPECT_EQ(flat->GetValues().x2, flat->GetValues().x1 + 1);
}

TEST_F(Tools, BandLevelHandlesFollowTheMouseOnlyBetweenThePoints) {
  auto* band = dynamic_cast<CLevelDrawLine*>(
      Draw(ID_DRAWLINE_BAND, figure.X(2), figure.Y(12000), figure.X(10), figure.Y(10000)));
  ASSERT_NE(band, nullptr);
  const int t = figure.Y(12000), b = figure.Y(10000);
  EXPECT_EQ(band->MoveHandle(4, 50, t + (b - t) / 5, &host, 0), 1);
  EXPECT_DOUBLE_EQ(band->m_dLevels[0], (double)(t - (t + (b - t) / 5)) / (t - b));
  const double before = band->m_dLevels[1];
  EXPECT_EQ(band->MoveHandle(5, 50, t - 3, &host, 0), 0);
  EXPECT_EQ(band->MoveHandle(5, 50, b + 3, &host, 0), 0);
  EXPECT_EQ(band->m_dLevels[1], before);
}

TEST_F(Tools, SegmentsEndAtTheirPointsAndStraightLinesCrossThePlot) {
  // Both points off the plot, the line between them crossing it.
  auto* segment = Draw(ID_DRAWLINE_SEGMENT, 250, 250, 260, 260);
  auto* straight = Draw(ID_DRAWLINE_STRAIGHT, 250, 250, 260, 260);
  ASSERT_TRUE(segment && straight);
  DrawLineValueRect far = segment->GetValues();
  far.x1 = -20, far.y1 = 9000, far.x2 = 60, far.y2 = 23000;
  segment->SetValues(far);
  straight->SetValues(far);
  EXPECT_TRUE(segment->GetSegment(1).IsEmpty());
  const CLineSegment across = straight->GetSegment(1);
  ASSERT_FALSE(across.IsEmpty());
  // From edge to edge, on the line through the two screen points.
  const CLineEquation line(figure.X(-20), figure.Y(9000), figure.X(60), figure.Y(23000));
  EXPECT_LE(std::abs(line.SignedDistance(across.m_x1, across.m_y1)), 1);
  EXPECT_LE(std::abs(line.SignedDistance(across.m_x2, across.m_y2)), 1);
  // One end inside: cut where the segment leaves the plot.
  far.x1 = 10, far.y1 = 15000;
  segment->SetValues(far);
  const CLineSegment cut = segment->GetSegment(1);
  ASSERT_FALSE(cut.IsEmpty());
  EXPECT_EQ(cut.m_x1, figure.X(10));
  EXPECT_TRUE(cut.m_y2 == 0 || cut.m_x2 == 500);
  // A vertical pair open both ways stands over the plot's full height.
  far = straight->GetValues();
  far.x1 = far.x2 = 7, far.y1 = 12000, far.y2 = 13000;
  straight->SetValues(far);
  const CLineSegment tall = straight->GetSegment(1);
  EXPECT_EQ(std::min(tall.m_y1, tall.m_y2), 0);
  EXPECT_EQ(std::max(tall.m_y1, tall.m_y2), 500);
}

TEST_F(Tools, ParallelsStandAtTheBaseDistanceAndItsMultiplesAndFollowTheirHandles) {
  WriteProfile("[prline]\r\nPercent=1;2\r\n");
  auto* lines = dynamic_cast<CParallelDrawLine*>(
      Draw(ID_DRAWLINE_PARALLEL, figure.X(5), figure.Y(15000), figure.X(20), figure.Y(15000)));
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->GetHandleCount(), 5);
  const int x = figure.X(5), y = figure.Y(15000);
  EXPECT_EQ(lines->GetHandlePoint(3).y, y + 20);
  EXPECT_EQ(lines->GetHandlePoint(4).y, y + 20);
  EXPECT_EQ(lines->GetHandlePoint(5).y, y + 40);
  EXPECT_EQ(lines->GetHandlePoint(5).x, x);
  EXPECT_EQ(lines->GetSegment(5).m_y1, y + 40);
  EXPECT_EQ(lines->MoveHandle(5, x, y + 30, &host, 0), 1);
  EXPECT_DOUBLE_EQ(lines->m_dLevels[1], 1.5);
  // Handle 3 across the base line: the first parallel goes over to the other side.
  EXPECT_EQ(lines->MoveHandle(3, x, y - 10, &host, 0), 1);
  EXPECT_EQ(lines->m_nBaseDistance, -10);
  EXPECT_EQ(lines->GetHandlePoint(3).y, y - 10);
  // A handle dragged out of the chart moves nothing.
  EXPECT_EQ(lines->MoveHandle(3, x, 900, &host, 0), 0);
}

TEST_F(Tools, RectangleHandlesMoveOnlyTheirEdges) {
  auto* rect = Draw(ID_DRAWLINE_RECT, figure.X(3), figure.Y(14000), figure.X(9), figure.Y(12000));
  ASSERT_NE(rect, nullptr);
  const DrawLineValueRect before = rect->GetValues();
  EXPECT_EQ(rect->MoveHandle(2, 200, figure.Y(15000), &host, 0), 1);
  const DrawLineValueRect after = rect->GetValues();
  EXPECT_EQ(after.y1, 15000);
  EXPECT_EQ(after.x1, before.x1);
  EXPECT_EQ(after.x2, before.x2);
  EXPECT_EQ(after.y2, before.y2);
  // Edges are hit, the inside is not.
  RECT area;
  rect->GetAreaRect(&area);
  EXPECT_EQ(rect->HitTestHandle(area.right + 1, (area.top + area.bottom) / 2 + 8, &host, 1, 0), -3);
  EXPECT_EQ(rect->HitTestHandle((area.left + area.right) / 2 + 7, (area.top + area.bottom) / 2 + 7, &host, 1, 0), 0);
}

TEST_F(Tools, KeysMoveTheLineByItsStepWhichStaysBetweenFourAndThirty) {
  auto* line = Draw(ID_DRAWLINE_SEGMENT, figure.X(3), figure.Y(14000), figure.X(9), figure.Y(12000));
  ASSERT_NE(line, nullptr);
  for (int i = 0; i < 40; ++i) line->OnKeyDown(107, 1, 0, &host);
  EXPECT_EQ(line->GetKeyStep(), 30);
  for (int i = 0; i < 40; ++i) line->OnKeyDown(189, 1, 0, &host);
  EXPECT_EQ(line->GetKeyStep(), 4);
  for (int i = 0; i < 3; ++i) line->OnKeyDown(187, 1, 0, &host);
  RECT a, b;
  line->GetAreaRect(&a);
  EXPECT_EQ(line->OnKeyDown(VK_RIGHT, 1, 0, &host), 1);
  line->GetAreaRect(&b);
  EXPECT_EQ(b.left, a.left + 7);
  EXPECT_EQ(b.right, a.right + 7);
  // With Ctrl held only the second corner moves.
  BYTE keys[256] = {};
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  line->OnKeyDown(VK_DOWN, 1, 0, &host);
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  RECT c;
  line->GetAreaRect(&c);
  EXPECT_EQ(c.top, b.top);
  EXPECT_EQ(c.bottom, b.bottom + 7);
  EXPECT_EQ(line->OnKeyDown('Q', 1, 0, &host), 0);
}

TEST_F(Tools, EachToolsSectionGivesItsPenOpenEndsAndLevels) {
  WriteProfile(
      "[LongLine]\r\nLeftOpen=0\r\nPenColor=65280\r\nPenWidth=2\r\n"
      "[GoldenLine]\r\nPercent=0.2;;0.8\r\n"
      "[trendline]\r\nRightOpen=1\r\nPenStyle=\r\n");
  auto* straight = Draw(ID_DRAWLINE_STRAIGHT, 100, 100, 200, 200);
  auto* golden = dynamic_cast<CLevelDrawLine*>(Draw(ID_DRAWLINE_GOLDEN, 100, 100, 200, 200));
  auto* segment = Draw(ID_DRAWLINE_SEGMENT, 100, 100, 200, 200);
  ASSERT_TRUE(straight && golden && segment);
  EXPECT_EQ(straight->GetStyle() & DRAWLINE_OPEN_BOTH, DRAWLINE_OPEN_SECOND);
  EXPECT_EQ(straight->GetPen().colour, 65280u);
  EXPECT_EQ(straight->GetPen().width, 2);
  EXPECT_EQ(golden->m_dLevels[0], 0.2);
  EXPECT_EQ(golden->m_dLevels[1], 0.8);
  EXPECT_EQ(golden->m_dLevels[2], 0.0);
  EXPECT_EQ(segment->GetStyle() & DRAWLINE_OPEN_BOTH, DRAWLINE_OPEN_SECOND);
  EXPECT_EQ(segment->GetPen().style, PS_SOLID);
  // Stored back as the program reads them.
  golden->m_dLevels[0] = 0.5, golden->m_dLevels[1] = 0.75;
  golden->SavePercentList("GoldenLine", golden->m_dLevels, DRAWLINE_LEVELS);
  segment->SaveDefaultPen("trendline");
  const std::string profile = ReadFile("Setting\\Merowlind.ini");
  EXPECT_NE(profile.find("Percent=0.500000;0.750000;"), std::string::npos) << profile;
  EXPECT_NE(profile.find("PenColor=255"), std::string::npos);
  EXPECT_NE(profile.find("LeftOpen=0"), std::string::npos);
}

TEST_F(Tools, RubberBandsAndHandlesLeaveNoTraceWhenDrawnTwice) {
  BuiltSettings();
  auto* line = Draw(ID_DRAWLINE_GOLDEN, figure.X(3), figure.Y(14000), figure.X(30), figure.Y(12000));
  ASSERT_NE(line, nullptr);
  platform::RecordingDC surface{500, 500, RGB(20, 40, 60)};
  CDC* dc = CDC::FromHandle(surface.Handle());
  // Something under the band, so the exclusive-or meets more than one colour.
  dc->FillSolidRect(0, 0, 250, 500, RGB(200, 10, 90));
  const platform::Surface before = surface.Pixels();
  auto same = [&] { return surface.Pixels().pixels == before.pixels; };
  for (int moves = 0; moves < 5; ++moves) {
    line->DrawRubberBand(dc, PS_DOT, FALSE);
    EXPECT_FALSE(same());
    line->DrawRubberBand(dc, PS_DOT, FALSE);
    EXPECT_TRUE(same()) << "after move " << moves;
    line->MoveHandle(2, figure.X(30 - moves), figure.Y(12000 + 100 * moves), &host, 0);
  }
  RECT clip{0, 0, 500, 500};
  line->DrawHandles(dc, 1, &clip);
  EXPECT_FALSE(same());
  line->DrawHandles(dc, 1, &clip);
  EXPECT_TRUE(same());
}

TEST_F(Tools, ArrowsAndTextsAreMarksAtTheClick) {
  auto* up = dynamic_cast<CUpDownArrowLine*>(Draw(ID_DRAWLINE_UP_ARROW, 100, 200, 100, 200));
  ASSERT_NE(up, nullptr);
  // Not selected: the handles would invert the corners of the arrow.
  figure.GetDrawnLines().DeselectIfOutside(-100, -100);
  platform::RecordingDC surface{500, 500, RGB(0, 0, 0)};
  up->Draw(CDC::FromHandle(surface.Handle()), nullptr);
  RECT filled{1000, 1000, -1, -1};
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 500; ++x)
      if ((surface.Pixel(x, y) & 0xFFFFFF) == 255)
        filled = RECT{std::min<LONG>(filled.left, x), std::min<LONG>(filled.top, y), std::max<LONG>(filled.right, x),
                      std::max<LONG>(filled.bottom, y)};
  EXPECT_EQ(filled.left, 100);
  EXPECT_EQ(filled.top, 204);
  EXPECT_GE(filled.right, 110);
  EXPECT_LE(filled.right, 112);
  EXPECT_GE(filled.bottom, 213);
  EXPECT_LE(filled.bottom, 214);
  // A held mouse does not move a new mark; a press inside it and a drag does.
  EXPECT_EQ(up->HitTestHandle(105, 205, &host, 1, 0), -1);
  EXPECT_EQ(up->MoveHandle(-1, 125, 215, &host, 0), 1);
  RECT moved;
  up->GetAreaRect(&moved);
  EXPECT_EQ(moved.left, 120);

  auto* text = dynamic_cast<CTextDrawLine*>(Draw(ID_DRAWLINE_TEXT, 50, 60, 50, 60));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->GetText(), "请输入文本");
  text->SetText("");
  EXPECT_STREQ(text->GetText(), "请输入文本") << "an empty edit keeps the text";
  text->SetText("   ");
  platform::RecordingDC page{500, 500};
  text->Draw(CDC::FromHandle(page.Handle()), nullptr);
  const platform::DrawCall* drawn = nullptr;
  for (const auto& call : page.Calls())
    if (call.kind == platform::DrawKind::Text) drawn = &call;
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->text, " ");
}

}  // namespace

namespace {

// The "线条风格" page of a line's properties: its pen, the open ends of the line tools and the
// text of a text mark go in; what OK read comes back into the line and becomes the tool's default.
TEST_F(Tools, ThePropertiesPageCarriesPenOpenEndsAndText) {
  WriteProfile("");
  auto* segment = Draw(ID_DRAWLINE_SEGMENT, 100, 100, 200, 200);
  auto* golden = Draw(ID_DRAWLINE_GOLDEN, 100, 300, 200, 400);
  auto* text = dynamic_cast<CTextDrawLine*>(Draw(ID_DRAWLINE_TEXT, 300, 100, 300, 100));
  ASSERT_TRUE(segment && golden && text);
  CLineStylePage page;
  FillLineStylePage(*segment, page);
  EXPECT_EQ(1, page.m_nWidth);
  EXPECT_EQ(RGB(255, 0, 0), page.m_colour);
  EXPECT_EQ(1, page.m_bExtension);
  EXPECT_EQ(0, page.m_bLeft);
  EXPECT_EQ(0, page.m_bTextEnabled);
  page.m_nWidth = 3, page.m_nPenStyle = PS_DASH, page.m_colour = RGB(0, 0, 255), page.m_bLeft = 1;
  TakeLineStylePage(*segment, page);
  EXPECT_EQ(3, segment->GetPen().width);
  EXPECT_EQ(PS_DASH, segment->GetPen().style);
  EXPECT_EQ(RGB(0, 0, 255), segment->GetPen().colour);
  EXPECT_EQ(DRAWLINE_OPEN_FIRST, segment->GetStyle() & DRAWLINE_OPEN_BOTH);
  const std::string profile = ReadFile("Setting\\Merowlind.ini");
  EXPECT_NE(profile.find("[trendline]"), std::string::npos) << profile;
  EXPECT_NE(profile.find("PenWidth=3"), std::string::npos) << profile;
  EXPECT_NE(profile.find("LeftOpen=1"), std::string::npos) << profile;
  // A level tool keeps its preset open ends: the page offers none.
  CLineStylePage levels;
  FillLineStylePage(*golden, levels);
  EXPECT_EQ(0, levels.m_bExtension);
  levels.m_bLeft = 0, levels.m_bRight = 0;
  TakeLineStylePage(*golden, levels);
  EXPECT_EQ(DRAWLINE_OPEN_BOTH, golden->GetStyle() & DRAWLINE_OPEN_BOTH);
  // The text mark shows and takes its text.
  CLineStylePage words;
  FillLineStylePage(*text, words);
  EXPECT_EQ(1, words.m_bTextEnabled);
  EXPECT_STREQ("请输入文本", (LPCSTR)words.m_strText);
  words.m_strText = "突破";
  TakeLineStylePage(*text, words);
  EXPECT_STREQ("突破", text->GetText());
}

}  // namespace
