// The index page on the sample data: the Shanghai composite as a leading page (value line,
// leading line, rises minus falls) and the TICK mode of the stock page, both from the store.
#include "charts/trend/CutMajorIndexTrend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "charts/trend/DrawTVolume.h"
#include "charts/trend/tests/TrendPageFixture.h"
#include "win32/RecordingDC.h"

namespace {

class IndexTrendPageTest : public TrendPageFixture {
 protected:
  static CStockInfo* ShanghaiComposite() {
    const CodeInfo code = SampleIndexCode(0x1100);
    return FindStockByCode(&code, FALSE);
  }
};

// The index figure labels every row of its scales, the bottom one too; that label stays inside the
// figure, lifted above the volume figure, which would otherwise draw over its lower half.
TEST_F(IndexTrendPageTest, TheLowestScaleLabelsStayInsideTheIndexFigure) {
  CStockInfo* index = ShanghaiComposite();
  ASSERT_NE(index, nullptr);
  CCutMajorIndexTrend page(nullptr, index, FALSE);
  page.RecalcLayout(&kArea, nullptr, 0);
  Serve(page);
  ASSERT_GT(page.GetCount(), 0);
  TrendCanvas canvas(kArea.right, kArea.bottom);
  platform::DrawRecorder recorder;
  canvas.Paint(page);
  const RECT plot = page.GetPriceFigure()->GetPlot();
  RECT figure;
  page.GetPriceFigure()->GetArea(&figure);
  int lowestLeft = -1, lowestRight = -1;
  for (const auto& call : recorder.Calls(platform::DrawKind::Text)) {
    if (call.text.empty() || call.rect.top < plot.top || call.rect.top >= figure.bottom) continue;
    const bool left = call.rect.right <= plot.left, right = call.rect.left >= plot.right;
    if (!left && !right) continue;
    EXPECT_LE((int)call.rect.bottom, (int)figure.bottom) << call.text << " reaches into the volume figure";
    int& lowest = left ? lowestLeft : lowestRight;
    lowest = std::max(lowest, (int)call.rect.bottom);
  }
  // Both scales still label the bottom row.
  EXPECT_GE(lowestLeft, (int)plot.bottom - 2);
  EXPECT_GE(lowestRight, (int)plot.bottom - 2);
}

TEST_F(IndexTrendPageTest, TheLeadingPageTakesValuesLeadAndRisesMinusFalls) {
  CStockInfo* index = ShanghaiComposite();
  ASSERT_NE(index, nullptr);
  CCutMajorIndexTrend page(nullptr, index, TRUE);
  page.RecalcLayout(&kArea, nullptr, 0);
  const auto answers = Serve(page);
  ASSERT_FALSE(answers.empty());
  const std::vector<BYTE>& a = answers[0];
  ASSERT_EQ(*reinterpret_cast<const WORD*>(a.data()), 0x0702);
  IndexTrendView view;
  ASSERT_TRUE(ReadIndexTrendAnswer(a.data(), (int)a.size(), &view));
  ASSERT_EQ(page.GetCount(), std::min(view.count, page.GetPointsPerDay()));
  SHORT lead = 0;
  double cum = 0;
  for (int i = 0; i < page.GetCount(); ++i) {
    const BYTE* item = view.items + 16 * i;
    int value;
    DWORD volume;
    SHORT l, rises, falls;
    memcpy(&value, item, 4);
    memcpy(&volume, item + 4, 4);
    memcpy(&l, item + 8, 2);
    memcpy(&rises, item + 10, 2);
    memcpy(&falls, item + 12, 2);
    if (l != 0 || i == 0) lead = l;
    const int minuteVolume = volume > cum ? (int)(volume - cum) : 0;
    if (volume > cum) cum = volume;
    if (value > 0) {
      EXPECT_EQ((int)page.Series().Points()[i].Value, value) << i;
    }
    EXPECT_EQ(page.Series().Volumes()[i], minuteVolume) << i;
    EXPECT_EQ(page.GetLeadLine()[i], (int)((long long)index->m_nPrevClose * (10000 + lead) / 10000)) << i;
    EXPECT_EQ(page.GetRiseFall()[i], rises - falls) << i;
  }
  // An index shows its value line and volumes, no sub-figure; the title tabs name the leading line.
  EXPECT_EQ(page.GetSubFigure(), nullptr);
  EXPECT_TRUE(page.GetVolumeFigure()->IsShown());
  TrendCanvas canvas(kArea.right, kArea.bottom);
  canvas.Paint(page);
  // The value line is drawn.
  int hits = 0;
  for (int i = 1; i < page.GetCount(); ++i)
    hits += canvas.At(page.GetPriceFigure()->PointX(i), page.GetPriceFigure()->ValueY(page.Series().Points()[i].Value)) ==
            TrendColour(30, 0);
  EXPECT_GT(hits, page.GetCount() / 2);
}

TEST_F(IndexTrendPageTest, TabSwitchesTheStockPageToOnePointPerTrade) {
  CStockInfo* stock = Stock(3);
  CCutStockTrend page(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  page.RecalcLayout(&kArea, nullptr, 0);
  Serve(page);
  ASSERT_EQ(page.GetCount(), 241);
  page.OnKeyDown(VK_TAB, 1, 0, nullptr);
  EXPECT_TRUE(page.TestStyle(TrendStyleTick));
  EXPECT_EQ(page.GetSubFigureKind(), TREND_SUB_VOLUME);
  const auto answers = Serve(page);
  ASSERT_FALSE(answers.empty());
  TickAnswerView ticks;
  ASSERT_TRUE(ReadTickAnswer(answers[0].data(), (int)answers[0].size(), &ticks));
  ASSERT_GT(ticks.count, 0);
  ASSERT_EQ(page.GetCount(), ticks.count);
  // Each trade's own volume is the growth of the day's volume; the time text is the trade's minute.
  DWORD last = 0;
  for (int i = 0; i < ticks.count; ++i) {
    TickItem t;
    memcpy(&t, ticks.ticks + i, sizeof t);
    EXPECT_EQ(page.Series().Volumes()[i], t.dwVolume > last ? (int)(t.dwVolume - last) : 0) << i;
    if (t.dwVolume > last) last = t.dwVolume;
    EXPECT_EQ((DWORD)page.Series().Points()[i].InfoGroup, (DWORD)t.nMinute) << i;
  }
  EXPECT_EQ(page.GetTimeText(5, 2), "5");
  EXPECT_EQ(page.GetPriceFigure()->GetTitleName(), "[TICK图]");
  // Tab again: the minutes.
  page.OnKeyDown(VK_TAB, 1, 0, nullptr);
  Serve(page);
  EXPECT_EQ(page.GetCount(), 241);
  EXPECT_EQ(page.GetPriceFigure()->GetTitleName(), "[分时走势]");
}

}  // namespace
