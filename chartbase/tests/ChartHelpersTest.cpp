/*
 * Checks small chart helpers on their own: the scale for a data type, the end of the visible bars,
 * and the release of a day record's memory blocks.
 */
#include "chartbase/ChartHelpers.h"

#include <gtest/gtest.h>

#include "chartbase/MinuteFigure.h"
#include "win32/MemoryApi.h"

namespace {

TEST(ChartHelpersTest, SwitchAndDataTypeScales) {
  EXPECT_EQ(GetChartGlobalSwitch(), 1);
  const int thousand[] = {0, 2, 11, 22, 23, 26}, one[] = {1, 12, 21, 24, 25, 27, -1};
  for (int t : thousand) EXPECT_EQ(GetDataTypeScale(t), 1000) << t;
  for (int t : one) EXPECT_EQ(GetDataTypeScale(t), 1) << t;
}

TEST(ChartHelpersTest, VisibleEndIsTheSmallerOfCountAndShownRange) {
  struct Case {
    // First plus shown, capped by the bar count: 200 + 100 = 300 is cut to 241, while 141 + 100
    // meets it exactly.
    int bars, first, shown, end;
  } cases[] = {{241, 0, 100, 100}, {241, 141, 100, 241}, {241, 200, 100, 241}, {0, 0, 50, 0}};
  for (auto& c : cases) {
    CQvMinuteFigure f;
    f.m_nBarCount = c.bars;
    f.m_nFirstShown = c.first;
    f.m_nShownCount = c.shown;
    EXPECT_EQ(f.GetVisibleEnd(), c.end);
  }
}

TEST(ChartHelpersTest, DayRecordFreesOnlyTheBlocksItHolds) {
  TrendDayRecord r;
  // Released while empty, with blocks in three slots, and once more after they were freed; the
  // pointers must be null by then or the last call would free them twice.
  r.ReleaseGlobalBlock();
  for (int i : {0, 3, 5}) r.pBlocks[i] = GlobalLock(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 241 * 10));
  r.ReleaseGlobalBlock();
  for (void* p : r.pBlocks) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(r.nPoints, 241);
  r.ReleaseGlobalBlock();
}

}  // namespace
