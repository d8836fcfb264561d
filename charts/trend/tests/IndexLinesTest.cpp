// The index page's one-line figures: the ADL line and the long/short line. Their range is every
// valid value seen since the last empty block, and 0 always lies inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "charts/trend/CutMajorIndexADLBBI.h"
#include "charts/trend/DrawTSubFigures.h"
#include "charts/trend/TrendRecords.h"
#include "charts/trend/tests/TrendPageFixture.h"

namespace {

class IndexLinesTest : public TrendPageFixture {};

TrendFigureData OneSeries(const std::vector<int>& values, int start) {
  static const void* series[1];
  series[0] = values.data();
  TrendFigureData data;
  data.Count = (int)values.size();
  data.Start = start;
  data.SeriesCount = 1;
  data.Series = series;
  return data;
}

std::unique_ptr<CDrawTIndexLine> MakeLine(bool adl) {
  if (adl) return std::make_unique<CDrawTIndexADL>();
  return std::make_unique<CDrawTIndexLongShort>();
}

TEST_F(IndexLinesTest, RangeHoldsZeroAndEveryValidValueSinceTheLastReset) {
  const int X = TREND_INVALID;
  const struct {
    const char* what;
    std::vector<int> first;  // a full answer
    std::vector<int> later;  // the same minutes and more, pushed from the last old one on
  } cases[] = {
      {"all above zero", {120, 340, 330}, {120, 340, 330, 900, 15}},
      {"all below zero", {-5, -70, -12}, {-5, -70, -12, -3}},
      {"both sides", {-40, 0, 25}, {-40, 0, 25, -90, 60}},
      {"missing values skipped", {X, 8, X}, {X, 8, X, -6, X}},
  };
  for (const bool adl : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(adl ? "ADL" : "long/short");
      auto line = MakeLine(adl);
      line->SetCapacity(241);
      line->SetData(OneSeries(c.first, 0));
      line->SetData(OneSeries(c.later, (int)c.first.size() - 1));
      // The range by hand: both start at 0, every valid point of either block widens them.
      int top = 0, bottom = 0;
      for (const auto* block : {&c.first, &c.later})
        for (int v : *block) {
          if (v == X) continue;
          if (v > top) top = v;
          if (v < bottom) bottom = v;
        }
      EXPECT_EQ(line->GetCount(), (int)c.later.size());
      EXPECT_EQ(line->GetMaximum(), top);
      EXPECT_EQ(line->GetMinimum(), bottom);
      // An empty block resets the range to 0.
      line->SetData(OneSeries({}, 0));
      EXPECT_EQ(line->GetMaximum(), 0);
      EXPECT_EQ(line->GetMinimum(), 0);
      EXPECT_EQ(line->GetCount(), 0);
    }
  }
}

// The legend names the line and gives the last value in the figure's unit.
TEST_F(IndexLinesTest, LegendNamesTheLineAndItsLastValue) {
  const std::vector<int> values = {3, -12, 47};
  const struct {
    bool adl;
    const char* name;
    const char* legend;
  } cases[] = {{true, "[大盘-ADL指标]", "ＡＤＬ指标    ＡＤＬ：47"}, {false, "[大盘-多空指标]", "多空指标    多空：47"}};
  for (const auto& c : cases) {
    auto line = MakeLine(c.adl);
    line->SetCapacity(241);
    line->SetData(OneSeries(values, 0));
    EXPECT_EQ(std::string(line->GetDisplayName()), c.name);
    EXPECT_EQ(std::string(line->GetLegendText()), c.legend);
  }
}

// The index page makes the figure its category names.
TEST_F(IndexLinesTest, TheIndexPageMakesTheFigureOfItsCategory) {
  const struct {
    int category;
    bool adl;
  } cases[] = {{21, true}, {30, true}, {22, false}, {31, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    CCutMajorIndexADLBBI page(nullptr, GetReferenceIndexStock(c.category), c.category);
    CTrendFigure* third = page.GetThirdFigure();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(dynamic_cast<CDrawTIndexADL*>(third) != nullptr, c.adl);
    EXPECT_EQ(dynamic_cast<CDrawTIndexLongShort*>(third) != nullptr, !c.adl);
  }
}

}  // namespace
