// The finance bar figure: its unit from the magnitudes, the value and date texts, the columns and
// tips, and the bars it paints (heights against |value| x height / largest, worked out here).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "chartbase/tests/SettingsFixture.h"
#include "charts/special/QvGraphicFinanceFigure.h"
#include "mfc/DC.h"
#include "win32/RecordingDC.h"

namespace {

using FinanceBarTest = SettingsTest;

FinanceFieldUnit Unit(int multiplier, const char* text) {
  FinanceFieldUnit unit;
  unit.multiplier = multiplier;
  strncpy(unit.text, text, sizeof unit.text - 1);
  return unit;
}

// Finance records (date, then 39 floats) with the given values in field 0.
struct Records {
  std::vector<std::vector<BYTE>> bytes;
  CPtrArray pointers;
  Records(std::initializer_list<std::pair<int, float>> rows) {
    for (const auto& [date, value] : rows) {
      std::vector<BYTE> r(FINANCE_RECORD_SIZE, 0);
      memcpy(r.data(), &date, 4);
      memcpy(r.data() + 4, &value, 4);
      bytes.push_back(r);
    }
    for (auto& r : bytes) pointers.Add(r.data());
  }
};

struct FinanceFigureHost : CFinanceFigureHost {
  BOOL ShowsFigureTitles() override { return TRUE; }
};

TEST_F(FinanceBarTest, TheUnitFollowsTheSmallestMagnitude) {
  struct Case {
    int multiplier;
    const char* unit;
    float smallest;
    int divisor;
    const char* shown;
  } cases[] = {
      {1000, "千元", 150000, 100000, "亿元"}, {1000, "千元", 5000, 1000, "百万元"}, {1000, "千元", 500, 1, "千元"},
      {10000, "万股", 50, 1, "万股"},     {10000, "万股", 500, 100, "百万股"},   {10000, "万股", 20000, 10000, "亿股"},
      {1, "％", 12.5f, 1, "％"},              {100, "%", 3, 100, "%"},
  };
  for (const Case& c : cases) {
    CQvGraphicFinanceFigure figure;
    figure.SetFieldIndex(0);
    const FinanceFieldUnit unit = Unit(c.multiplier, c.unit);
    figure.SetUnitInfo(&unit);
    // A zero first value does not count as the smallest; a larger one does not either.
    Records records{{20231231, 0.0f}, {20221231, c.smallest * 3}, {20211231, -c.smallest}};
    figure.SetData(records.pointers);
    int divisor = 1;
    CString shown = figure.GetUnitText();
    figure.ComputeUnit(&divisor, &shown);
    EXPECT_EQ(c.divisor, divisor) << c.unit << " " << c.smallest;
    EXPECT_STREQ(c.shown, (LPCSTR)shown) << c.unit << " " << c.smallest;
    figure.SetTitle("净利润");
    EXPECT_STREQ((CString("净利润(") + c.shown + ")").GetString(), (LPCSTR)figure.GetTitleText());
  }
}

TEST_F(FinanceBarTest, ValueAndDateTexts) {
  CQvGraphicFinanceFigure figure;
  EXPECT_STREQ("__", (LPCSTR)figure.FormatValue(0, 1000));
  EXPECT_STREQ("0.50000", (LPCSTR)figure.FormatValue(500, 1000));
  EXPECT_STREQ("1.50", (LPCSTR)figure.FormatValue(150000, 100000));
  EXPECT_STREQ("-2.25", (LPCSTR)figure.FormatValue(-2250, 1000));
  // A thousand-yuan item below a million reads in thousands, as its unit says.
  EXPECT_STREQ("985.60", (LPCSTR)figure.FormatValue(985.6, 1));
  EXPECT_STREQ("2023", (LPCSTR)figure.DateText(20231231));
  EXPECT_STREQ("20230630", (LPCSTR)figure.DateText(20230630));
}

TEST_F(FinanceBarTest, ColumnsTipsAndTheTitleStrip) {
  CQvGraphicFinanceFigure figure;
  FinanceFigureHost host;
  figure.SetChartHost(&host);
  const RECT area{0, 0, 300, 200};
  figure.MoveTo(&area, nullptr);
  // Without items the whole area is one column.
  RECT whole = figure.GetColumnRect(0);
  EXPECT_TRUE(::EqualRect(&whole, &area));
  figure.SetFieldIndex(0);
  const FinanceFieldUnit unit = Unit(1000, "千元");
  figure.SetUnitInfo(&unit);
  Records records{{20211231, 5000.0f}, {20221231, 0.0f}, {20231231, -2500.0f}};
  figure.SetData(records.pointers);
  figure.SetTitle("主营收入");
  platform::RecordingDC surface{300, 200};
  figure.Draw(CDC::FromHandle(surface.Handle()), nullptr);
  ASSERT_GT(figure.GetTitleHeight(), 8);
  const RECT second = figure.GetColumnRect(1);
  EXPECT_EQ(100, second.left);
  EXPECT_EQ(200, second.right);
  EXPECT_EQ(figure.GetTitleHeight(), second.top);
  EXPECT_EQ(-2, figure.HitTestColumn(POINT{300, 50}));
  EXPECT_EQ(-1, figure.HitTestColumn(POINT{150, 2}));
  EXPECT_EQ(2, figure.HitTestColumn(POINT{250, 100}));
  CString tip;
  EXPECT_EQ(1, figure.GetTipText(tip, POINT{150, 2}));
  EXPECT_STREQ("主营收入(百万元)", (LPCSTR)tip);
  EXPECT_EQ(1, figure.GetTipText(tip, POINT{20, 100}));
  EXPECT_STREQ("主营收入  日期：20211231  数据：5000.000000 (千元)", (LPCSTR)tip);
  EXPECT_EQ(0, figure.GetTipText(tip, POINT{-5, 100}));
  EXPECT_TRUE(tip.IsEmpty());
}

// A positive bar is faced in its colour with a darker top, a negative one white with a grey top;
// a zero value shows "__" and no bar. Heights are |value| x H / largest of the same bar room H.
TEST_F(FinanceBarTest, BarsAreScaledToTheLargestMagnitude) {
  CQvGraphicFinanceFigure figure;
  const RECT area{0, 0, 240, 160};
  figure.MoveTo(&area, nullptr);
  figure.SetFieldIndex(0);
  const FinanceFieldUnit unit = Unit(1000, "千元");
  figure.SetUnitInfo(&unit);
  Records records{{20211231, 4000.0f}, {20221231, 0.0f}, {20231231, -2000.0f}};
  figure.SetData(records.pointers);
  figure.SetBarColors(0, RGB(0, 200, 0), (COLORREF)-1, (COLORREF)-1, FALSE);
  platform::RecordingDC surface{240, 160};
  platform::DrawRecorder recorder;
  figure.Draw(CDC::FromHandle(surface.Handle()), nullptr);
  std::vector<platform::DrawCall> faces = recorder.Calls(platform::DrawKind::Polygon);
  ASSERT_EQ(4u, faces.size());  // top and side of the two bars with a value
  // Side faces: (right, bottom), (right + dx, bottom - dy), (right + dx, top - dy), (right, top).
  auto height = [](const platform::DrawCall& side) { return side.points[0].y - side.points[3].y; };
  EXPECT_EQ(RGB(0, 160, 0), faces[0].brushColor);
  EXPECT_EQ(RGB(0, 200, 0), faces[1].brushColor);
  EXPECT_EQ(RGB(204, 204, 204), faces[2].brushColor);
  EXPECT_EQ(RGB(255, 255, 255), faces[3].brushColor);
  EXPECT_EQ(height(faces[1]) / 2, height(faces[3]));
  // Width a third of the 80-pixel column, depth an eighth, shifted left by half the depth.
  const int width = 80 / 3, depth = 80 / 8, left = 40 - (width + depth) / 2;
  EXPECT_EQ(left + width, faces[1].points[0].x);
  EXPECT_EQ(left + width + depth, faces[1].points[1].x);
  EXPECT_EQ(faces[1].points[0].y - depth, faces[1].points[1].y);
  // Labels: values over 1,000 thousand show in millions.
  const platform::DrawCall* positive = recorder.FindText("4.00");
  const platform::DrawCall* negative = recorder.FindText("-2.00");
  ASSERT_TRUE(positive && negative && recorder.FindText("__"));
  EXPECT_EQ(RGB(0, 212, 0), positive->textColor);
  EXPECT_EQ(RGB(255, 255, 255), negative->textColor);
  // Odd columns take the inverse of the date colour.
  const platform::DrawCall* odd = recorder.FindText("2022");
  ASSERT_TRUE(odd);
  EXPECT_EQ(RGB(255, 127, 127), odd->textColor);
}

}  // namespace
