/*
 * Tests the calculation that spreads the volume of price bars over the pixel rows of a plot, along
 * with its settings and colour steps. A run takes a CostCalcInput and leaves its output in the
 * result argument, the shared layer buffer and the shared statistics. The scheme switches and the
 * settings are global too, so a test picks them before it calculates, and rebuilds the colour
 * steps after changing a colour or scheme. The fixture saves switches and settings and puts them
 * back after each test.
 */
#include "chartbase/CostDistribution.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SettingsFixture.h"
#include "formula/QvDataSource.h"
#include "foundation/IniAccess.h"

namespace {

class CostDistributionTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    if (GetPublicData()->GetColorItems()->GetSize() == 0) GetPublicData()->BuildDefaultItems();
    switches = GetPublicData()->m_switches[0];
    saved = *GetCostDistributionSettings();
  }
  void TearDown() override {
    GetPublicData()->m_switches[0] = switches;
    *GetCostDistributionSettings() = saved;
    SettingsTest::TearDown();
  }
  void UseScheme(DWORD scheme) {
    // The three scheme flags are cleared together, so that no earlier scheme stays on beside the
    // chosen one.
    GetPublicData()->RemoveSwitches(COST_SCHEME_PLAIN | COST_SCHEME_FIRE | COST_SCHEME_ACTIVE, 0);
    GetPublicData()->AddSwitches(scheme, 0);
  }
  // Takes the high before the low, unlike the record, where the low fills both the second and the
  // fourth place.
  static KLineRecord Bar(int date, int high, int low, int close, DWORD volume) {
    return KLineRecord{date, low, high, low, close, 0, volume, 0, 0, 0};
  }
  // One-bar walk over a plot of `height` rows where a price p lies at row 100 - p.
  int CalcOne(const KLineRecord& bar, int height, CostCalcResult* result) {
    bars.assign(1, bar);
    CostCalcInput in;
    in.bars = bars.data();
    in.count = 1;
    in.index = 0;
    in.valueMin = 100 - height;
    in.valueMax = 100;
    in.plotHeight = height;
    // The share capital is left at its default, so this lookback of one bar is what lets the
    // calculation run.
    result->fallbackLookback = 1;
    return CalcCostDistribution(in, result);
  }

  DWORD switches = 0;
  CostDistributionSettings saved;
  std::vector<KLineRecord> bars;
};

TEST_F(CostDistributionTest, SettingsStartWithDefaultsAndKeepTheir148BytesInTheProfile) {
  const CostDistributionSettings fresh;
  EXPECT_EQ(fresh.spreadMode, 1);
  EXPECT_EQ(fresh.agoCount, 10);
  EXPECT_EQ(fresh.withinCount, 10);
  EXPECT_EQ(fresh.firstDays[9], 50);
  EXPECT_EQ(LoadCostDistributionSettings(), 0);

  CostDistributionSettings* settings = GetCostDistributionSettings();
  settings->reserved[2] = 0x12345678;
  settings->spreadMode = 2;
  settings->agoDays[3] = -1;
  CostDistributionSettings written;
  std::memcpy(&written, settings, sizeof written);
  ASSERT_TRUE(SaveCostDistributionSettings());
  *settings = CostDistributionSettings();
  EXPECT_EQ(LoadCostDistributionSettings(), 1);
  // Compared byte by byte, so the reserved field has to survive the profile as well.
  EXPECT_EQ(std::memcmp(settings, &written, sizeof written), 0);

  // A value of another length is refused; counts beyond the lists are never used whole.
  const CString profile = GetSpecialPath(SF_SETTING) + "Merowlind.ini";
  // The length is passed explicitly because the value contains zero bytes.
  WriteProfileBinary("UserData", "MoveCostData", "\x02\0\0\0", 4, profile);
  *settings = CostDistributionSettings();
  EXPECT_EQ(LoadCostDistributionSettings(), 0);
  EXPECT_EQ(settings->spreadMode, 1);
  settings->agoCount = 500;
  settings->withinCount = -3;
  // The accessors clamp to the ten entries of a list: 500 gives 10 and -3 gives 0.
  EXPECT_EQ(settings->AgoCount(), 10);
  EXPECT_EQ(settings->WithinCount(), 0);
}

TEST_F(CostDistributionTest, ColourStepsFollowTheScheme) {
  ColorSetting* fire = GetPublicData()->GetColorItem(81);
  ColorSetting* plain = GetPublicData()->GetColorItem(80);
  ASSERT_TRUE(fire && plain);
  const COLORREF fireColour = fire->color, plainColour = plain->color;
  fire->color = RGB(255, 0, 0);
  UseScheme(COST_SCHEME_FIRE);
  RebuildColorSteps();
  CostColorSteps* steps = GetCostColorSteps();
  ASSERT_EQ(steps->GetCount(), 11);
  EXPECT_EQ((COLORREF)steps->GetStep(3)->colour, RGB(255, 56, 0));
  EXPECT_EQ((COLORREF)steps->GetStep(0)->colour, RGB(255, 255, 0));

  plain->color = RGB(200, 100, 50);
  UseScheme(COST_SCHEME_PLAIN);
  RebuildColorSteps();
  EXPECT_EQ(steps->GetCount(), 11);
  // Each channel of step 4 lies 100 below the base colour, modulo 256: 200 gives 100, 100 gives 0
  // and 50 gives 206.
  EXPECT_EQ((COLORREF)steps->GetStep(4)->colour, RGB(100, 0, 206));
  EXPECT_EQ((COLORREF)steps->GetStep(10)->colour, GetPublicData()->GetColorItem(4)->color);
  bool raised = false;
  try {
    steps->GetStep(11);
  } catch (CException* e) {
    // MFC exceptions caught by pointer are released with Delete.
    e->Delete();
    raised = true;
  }
  EXPECT_TRUE(raised);
  // The colour items are shared and the fixture does not restore them, so the test does.
  fire->color = fireColour;
  plain->color = plainColour;
}

TEST_F(CostDistributionTest, VolumeSpreadsOverTheBarsRowsInsideTheBuffer) {
  UseScheme(COST_SCHEME_PLAIN);
  GetCostDistributionSettings()->spreadMode = 2;
  CostCalcResult result = {};
  ASSERT_EQ(CalcOne(Bar(20240105, 90, 81, 85, 1000), 100, &result), 1);
  EXPECT_EQ(result.computed, 1);
  const double(*buffer)[COST_ROWS] = GetCostBuffer();
  EXPECT_EQ(buffer[4][9], 0.0);
  // High 90 lies at row 10 and low 81 at row 19. The volume of 1000 gives 100 a row from row 10 to
  // 18, and the low's own row stays empty.
  EXPECT_EQ(buffer[4][10], 100.0);
  EXPECT_EQ(buffer[4][18], 100.0);
  EXPECT_EQ(buffer[4][19], 0.0);
  EXPECT_EQ(buffer[0][15], 100.0);  // stacked into the total
  EXPECT_EQ((double)result.peak, 100.0);
  EXPECT_EQ(GetCostStatistics()->date, 20240105);
  EXPECT_EQ(GetCostStatistics()->closeRow, 15.0f);

  // A bar on one row adds nothing.
  ASSERT_EQ(CalcOne(Bar(1, 50, 50, 50, 1000), 100, &result), 1);
  // With nothing spread the peak is reported as 1, not 0.
  EXPECT_EQ((double)result.peak, 1.0);

  // Plots taller than the buffer: rows from 1000 on are not written.
  GetCostDistributionSettings()->spreadMode = 1;
  ASSERT_EQ(CalcOne(Bar(1, -800, -1300, -1000, 0xFFFFFFFF), 1500, &result), 1);  // rows 900 .. 1400
  // Row 0 of layer 5 lies directly behind the last row of layer 4, so writing past the end of
  // layer 4 would show up here.
  for (int layer = 5; layer < COST_LAYERS; layer++) EXPECT_EQ(buffer[layer][0], 0.0) << layer;
  // The triangle of a huge volume stays positive: no 32-bit overflow.
  EXPECT_GT(buffer[4][950], 0.0);
  // 4294967295 over some 500 rows averages more than 8 million a row.
  EXPECT_GT((double)result.peak, 1e6);

  // Without share capital and without a fallback lookback nothing is computed.
  bars.assign(1, Bar(1, 90, 81, 85, 1000));
  // Built by hand because CalcOne would set the lookback to 1.
  CostCalcInput in;
  in.bars = bars.data();
  in.count = 1;
  in.valueMax = 100;
  in.plotHeight = 100;
  result.fallbackLookback = 0;
  EXPECT_EQ(CalcCostDistribution(in, &result), 0);
  EXPECT_EQ(result.computed, 0);
}

TEST_F(CostDistributionTest, FireLayersSortVolumeByAgeAndGiveTheProfitRatio) {
  UseScheme(COST_SCHEME_FIRE);
  CostDistributionSettings* settings = GetCostDistributionSettings();
  settings->spreadMode = 2;
  settings->agoCount = 99;  // as a damaged profile could hold: only the ten entries are read
  std::vector<KLineRecord> series;
  // Prices fall by one a day. The last close is 56, and only the bars from i = 25 on, with lows of
  // 55 and less, reach below it.
  for (int i = 0; i < 30; i++) series.push_back(Bar(20240101 + i, 90 - i, 80 - i, 85 - i, 1000));
  CostCalcInput in;
  in.bars = series.data();
  in.count = 30;
  in.index = 29;
  in.valueMax = 100;
  in.plotHeight = 100;
  // 25 bars of 1000 make 25000, so one unit of capital stands for 10000 of volume. Ages 0 to 24
  // count, and the five oldest bars, i = 0 to 4, drop out.
  in.shareCapital = 2.5;  // 25 bars of turnover
  CostCalcResult result = {};
  ASSERT_EQ(CalcCostDistribution(in, &result), 1);
  const CostStatistics* stats = GetCostStatistics();
  EXPECT_GT(stats->profitRatio, 0.0f);
  EXPECT_LE(stats->profitRatio, 1.0f);
  // Ages 0..9 are layer 0 (under 10 days), 10..20 layer 1 and 21..24 layer 2: 15 of the 25 bars
  // were traded at least 10 days ago, 4 at least 20.
  EXPECT_NEAR(stats->agoPercent[0], 60.0, 0.1);
  // 4 of 25 bars make 16 percent; no counted bar is old enough for the third entry, which stays 0.
  EXPECT_NEAR(stats->agoPercent[1], 16.0, 0.1);
  EXPECT_EQ(stats->agoPercent[2], 0.0f);
}

}  // namespace
