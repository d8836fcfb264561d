// Indicator objects: the factory, binding formulas, the main chart's range and MIKE.
#include "charts/kline/TechAnalysisObj.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/tools/DefaultIndicators.h"
#include "chartbase/PublicData.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"

namespace {

TEST(TechAnalysisObjTest, FactoryMakesMainChartsByNameAndFormulaObjectsOtherwise) {
  // The expected kinds show that names match in any letter case. With noDefault set, a name that
  // is no main chart, such as MACD, gives null; without it the same name gives a formula object,
  // whose GetKind is -1. An empty name gives a formula object even with noDefault set.
  struct Case {
    const char* name;
    BOOL noDefault;
    int kind;  // -1 a formula object, 0 null
  } cases[] = {{"kline", FALSE, 28724}, {"BAR", TRUE, 28726},      {"Close", FALSE, 28725}, {"twr", FALSE, 28727},
               {"XO", FALSE, 28731},    {"cndeqv", FALSE, 28728}, {"NEWPRICE", TRUE, 28730}, {"MACD", TRUE, 0},
               {"MACD", FALSE, -1},     {"", TRUE, -1}};
  for (const Case& c : cases) {
    std::unique_ptr<CTechAnalysisObj> object(CreateTechObj(c.name, c.noDefault));
    if (c.kind == 0) {
      EXPECT_EQ(object, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_EQ(object->IsMainChart(), c.kind > 0) << c.name;
    EXPECT_EQ(object->GetKind(), c.kind > 0 ? c.kind : -1) << c.name;
  }
}

TEST(TechAnalysisObjTest, BindingChecksTypeAndNameAndTakesDefaultColours) {
  // The default items must exist before a formula is bound, because the colour checks below
  // compare the lines with the overlay colour items.
  GetPublicData()->BuildDefaultItems();
  kline_demo::InstallDefaultIndicators();
  CTechAnalysisObj object;
  // A refused binding leaves the object free: after a wrong type and an empty name it still
  // accepts "macd", which finds MACD whatever the case.
  EXPECT_EQ(object.PrepareFormula("MACD", 3), 0);
  EXPECT_EQ(object.PrepareFormula("", 1), 0);
  ASSERT_EQ(object.PrepareFormula("macd", 1), 1);
  ASSERT_EQ(object.GetLineCount(), 3);
  EXPECT_EQ(object.PrepareFormula("KDJ", 1), 0);  // bound to another name
  EXPECT_EQ(object.GetOutputLine(0)->name, "DIF");
  EXPECT_EQ(object.GetOutputLine(2)->name, "MACD");
  EXPECT_TRUE(object.GetOutputLine(2)->HasStyle(2));  // COLORSTICK
  // Lines without a colour take the default indicator line colours in turn.
  EXPECT_EQ(object.GetOutputLine(0)->pen.color, GetPublicData()->GetOverlayColorItem(0)->color);
  EXPECT_EQ(object.GetOutputLine(1)->pen.color, GetPublicData()->GetOverlayColorItem(1)->color);
  // The prefix keeps the spelling given to PrepareFormula, and a separator follows the last name
  // too.
  EXPECT_EQ(object.GetLineNames(","), "macd.DIF,macd.DEA,macd.MACD,");
  // An unknown formula waits to be bound again and draws nothing.
  CTechAnalysisObj unknown;
  EXPECT_EQ(unknown.PrepareFormula("NOSUCH", 1), 1);
  EXPECT_TRUE(unknown.m_Label.flags & LABEL_PENDING);
  EXPECT_EQ(unknown.GetLineCount(), 0);
}

std::vector<KLineRecord> Bars(const std::vector<std::array<int, 4>>& ohlc) {
  std::vector<KLineRecord> bars;
  // Dates grow as plain integers with no month carry. From 20240102 the 30 bars of the MIKE test
  // end exactly at 20240131; a longer list would leave the calendar.
  int date = 20240102;
  for (const auto& b : ohlc) {
    KLineRecord r{};
    r.nTime = date++;
    r.nOpen = b[0], r.nHigh = b[1], r.nLow = b[2], r.nClose = b[3];
    r.nVolume = 100;
    bars.push_back(r);
  }
  return bars;
}

TEST(TechAnalysisObjTest, MainChartRangeIsWidenedByFivePercent) {
  RECT area{0, 0, 400, 300};
  CDrawTechKLine figure(&area, "KLINE", 6);
  std::vector<KLineRecord> bars = Bars({{105, 110, 101, 104}, {104, 108, 100, 107}});
  figure.SetKLineData(bars.data(), (int)bars.size(), 0);
  CTechAnalysisObj* object = figure.GetTechObj();
  object->Calc(&figure, 0, 2, 1);
  // The bars span 100 to 110. The top rises first by 5% of 10, to 110.5; the bottom then drops by
  // 5% of the widened span: 100 - 0.05 * 10.5 = 99.475. Widening both ends from the first span
  // would give 99.5.
  EXPECT_DOUBLE_EQ(object->GetHigh(), 110.5);
  EXPECT_DOUBLE_EQ(object->GetLow(), 99.475);
  auto* main = static_cast<CTechAnalysisKLine*>(object);
  EXPECT_EQ(main->m_HighMark.index, 0);
  EXPECT_EQ(main->m_LowMark.index, 1);
}

TEST(TechAnalysisObjTest, MikeGivesZerosBeforeNBarsAndLevelsAfter) {
  CTechAnalysisMIKE mike;
  std::vector<std::array<int, 4>> ohlc(30, {100, 120, 90, 110});
  std::vector<KLineRecord> bars = Bars(ohlc);
  mike.ResizeData((int)bars.size());
  ASSERT_EQ(mike.Evaluate(bars.data(), 0, (int)bars.size(), nullptr, nullptr), 1);
  for (int s = 0; s < 7; ++s) EXPECT_EQ(mike.GetSeries(s)[24], 0) << s;
  // (120 + 110 + 90) / 3 = 106 per bar: S = 2650, LL 90, HH 120.
  EXPECT_EQ(mike.GetSeries(0)[25], (2 * 2650 - 90 * 25) / 25);
  // In whole numbers series 0 above is (5300 - 2250) / 25 = 122; the next two levels are 150 and
  // 60, and series 6 is the close.
  EXPECT_EQ(mike.GetSeries(2)[25], 2 * 120 - 90);
  EXPECT_EQ(mike.GetSeries(5)[25], 2 * 90 - 120);
  EXPECT_EQ(mike.GetSeries(6)[25], 110);
}

TEST(TechAnalysisObjTest, ZoomTablesAndOddBodies) {
  EXPECT_FLOAT_EQ(ZoomBarWidth(0, FALSE), 0.01f);
  EXPECT_FLOAT_EQ(ZoomBarWidth(16, FALSE), 80.0f);
  EXPECT_FLOAT_EQ(ZoomBarWidth(11, TRUE), 123.0f);
  EXPECT_FLOAT_EQ(ZoomBodyWidth(8, 8, FALSE), 6.0f);
  EXPECT_FLOAT_EQ(ZoomBodyWidth(3, 3, FALSE), 2.0f);
  EXPECT_FLOAT_EQ(ZoomBodyWidth(20, 0, TRUE), 15.0f);
}

}  // namespace
