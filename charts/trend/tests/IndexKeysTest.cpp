// The index pages' own keys and figure: Up and Down zoom (no day keys, no TICK mode), the groups
// zoom every index and ask with one batch, the whole-percent axis of the index figure, the exact
// leading line, the information-list code of the composites and the classified indices' legend.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "chartbase/RequestBatch.h"
#include "charts/trend/CutMajorIndexTrend.h"
#include "charts/trend/CutMulIndex.h"
#include "charts/trend/DrawTMajorIndexTrend.h"
#include "charts/trend/DrawTVolume.h"
#include "charts/trend/tests/TrendPageFixture.h"
#include "foundation/RequesterIds.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"

namespace {

class IndexKeysTest : public TrendPageFixture {
 protected:
  void TearDown() override {
    SetRequestLinkSender(nullptr);
    TrendPageFixture::TearDown();
  }
  CStockInfo* Composite() {
    const CodeInfo code = SampleIndexCode(0x1100);
    return FindStockByCode(&code, FALSE);
  }
  // The request batches sent from now on, as they leave for the link.
  std::vector<std::vector<BYTE>>& CaptureBatches() {
    m_batches.clear();
    SetRequestLinkSender([this](const BYTE* buffer, int size, int, int) {
      m_batches.emplace_back(buffer, buffer + size);
      return size;
    });
    return m_batches;
  }
  // The packets of a sent buffer (a bundle or a single packet) as type and serial.
  static std::vector<std::pair<WORD, BYTE>> PacketsOf(const std::vector<BYTE>& batch) {
    std::vector<std::pair<WORD, BYTE>> packets;
    WORD type;
    memcpy(&type, batch.data(), 2);
    if (type != 0x8FFE) return {{type, batch[2]}};
    SHORT n;
    memcpy(&n, &batch[16], 2);
    size_t at = 18 + 2 * (size_t)n;
    for (int i = 0; i < n && at + 3 <= batch.size(); ++i) {
      SHORT length;
      memcpy(&length, &batch[18 + 2 * (size_t)i], 2);
      memcpy(&type, &batch[at], 2);
      packets.push_back({type, batch[at + 2]});
      at += (size_t)length;
    }
    return packets;
  }
  // A 0x0702 answer of the page's index: values, cumulative volumes and leads, with the current
  // serial and the page as requester.
  static std::vector<BYTE> LeadAnswer(CCutMajorIndexTrend& page, const std::vector<int>& values,
                                      const std::vector<SHORT>& leads) {
    std::vector<BYTE> a(100 + 16 * values.size(), 0);
    RequestHead head{};
    head.wType = 0x0702;
    head.bySerial = (BYTE)NextRequestSerial(0);
    head.dwRequester = GetRequesterId(&page);
    head.code = page.GetStock()->m_code;
    memcpy(a.data(), &head, sizeof head);
    const int count = (int)values.size();
    memcpy(&a[96], &count, 4);
    for (size_t i = 0; i < values.size(); ++i) {
      const DWORD volume = 1000 * (DWORD)(i + 1);
      memcpy(&a[100 + 16 * i], &values[i], 4);
      memcpy(&a[104 + 16 * i], &volume, 4);
      memcpy(&a[108 + 16 * i], &leads[i], 2);
    }
    return a;
  }
  std::vector<std::vector<BYTE>> m_batches;
};

// Up zooms in (fewer minutes, each wider) and Down out, in levels 0..7 of 30 minutes; the day
// keys of the stock page mean nothing: no several days, no TICK chart, no request.
TEST_F(IndexKeysTest, UpAndDownZoomTheIndexPageAndItsOtherKeysStayItsOwn) {
  CCutMajorIndexTrend page(nullptr, Composite(), FALSE);
  Open(page);
  ASSERT_EQ(page.GetCount(), 241);
  auto& batches = CaptureBatches();
  const struct {
    UINT key;
    int presses;
    int level;  // -1: as before the key
  } cases[] = {{VK_UP, 1, 1}, {VK_UP, 2, 3}, {VK_DOWN, 1, 2}, {VK_UP, 9, 7},  // refused above 7
               {VK_DOWN, 12, 0},                                            // raised to 0 below 0
               {VK_TAB, 1, -1}, {VK_DELETE, 1, -1}};
  int level = page.GetZoomLevel();
  for (const auto& c : cases) {
    // The zoom keys are taken; the others left to the view.
    for (int i = 0; i < c.presses; ++i)
      EXPECT_EQ(page.OnKeyDown(c.key, 1, 0, nullptr), c.key == VK_UP || c.key == VK_DOWN ? 1 : 0) << c.key;
    if (c.level >= 0) level = c.level;
    EXPECT_EQ(page.GetZoomLevel(), level) << c.key;
    for (CTrendFigure* f : {(CTrendFigure*)page.GetPriceFigure(), (CTrendFigure*)page.GetVolumeFigure()})
      EXPECT_EQ(f->GetShownPoints(), 241 - 30 * level) << c.key;
    EXPECT_FALSE(page.TestStyle(TrendStyleTick | TrendStyleMultiDay)) << c.key;
    EXPECT_EQ(page.GetCount(), 241) << c.key;
  }
  EXPECT_TRUE(batches.empty());
  // Zoomed in, the cursor taken to the day's last minute brings the end of the day into view.
  page.OnKeyDown(VK_UP, 1, 0, nullptr);
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  page.OnKeyDown(VK_END, 1, 0, nullptr);
  ASSERT_GE(page.GetCursor(), 0);
  for (int i = 0; i < 300 && page.GetCursor() < 240; ++i) page.OnKeyDown(VK_RIGHT, 1, 0, nullptr);
  EXPECT_EQ(page.GetCursor(), 240);
  const CTrendFigure* price = page.GetPriceFigure();
  EXPECT_EQ(price->GetFirstShown() + price->GetShownPoints(), 241);
  EXPECT_GE(price->PointX(240), 0);
}

// A group page passes Up and Down to every index and asks nothing; an index of it that asks goes
// through the group's one batch, so the six answers all carry the current serial.
TEST_F(IndexKeysTest, AGroupZoomsEveryIndexAndAsksWithOneBatch) {
  CCutMulIndex page(nullptr, GetReferenceIndexStock(24));
  ASSERT_EQ(page.GetIndexCount(), 6);
  page.RecalcLayout(&kArea, nullptr, 0);
  auto& batches = CaptureBatches();
  page.OnKeyDown(VK_UP, 1, 0, nullptr);
  page.OnKeyDown(VK_UP, 1, 0, nullptr);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(page.GetIndexPage(i)->GetZoomLevel(), 2) << i;
    EXPECT_FALSE(page.GetIndexPage(i)->TestStyle(TrendStyleMultiDay)) << i;
  }
  EXPECT_TRUE(batches.empty());
  page.GetIndexPage(3)->OnDelayTimer();
  int trends = 0;
  for (const auto& batch : batches)
    for (const auto& [type, serial] : PacketsOf(batch))
      if (type == 0x0703) {
        ++trends;
        EXPECT_EQ(serial, (BYTE)NextRequestSerial(0));
      }
  EXPECT_EQ(trends, 6);
}

// Full updates from scratch: the largest distance from the previous close, raised to the next
// whole percent of it unless it is one already; the axis spans that either side in an even
// number of rows.
TEST_F(IndexKeysTest, TheIndexAxisIsAWholePercentOfThePreviousClose) {
  const int p = 2000000;
  const struct {
    int low, high;  // the values of the day
    int range;      // expected half span
  } cases[] = {{1985000, 2012000, 20000},  // 0.75 % -> 1 %
               {1970000, 2010000, 40000},  // 1.5 % (below) -> 2 %
               {2000000, 2020001, 20001},  // 1.00005 %: whole by integer percent arithmetic
               {1960000, 2000000, 40000}};
  for (const auto& c : cases) {
    CDrawTMajorIndexTrend figure;
    RECT area{0, 0, 600, 400};
    figure.MoveTo(&area, nullptr);
    ASSERT_GT(figure.GetRows(), 0);
    EXPECT_EQ(figure.GetRows() % 2, 0);
    std::vector<MinutePoint> points(241);
    for (int i = 0; i < 241; ++i) points[(size_t)i].Value = i % 2 ? c.low : c.high;
    const void* series[1] = {points.data()};
    TrendFigureData data;
    data.Count = 241;
    data.PreClose = p;
    data.SeriesCount = 1;
    data.Series = series;
    figure.SetIndexData(data);
    EXPECT_EQ(figure.GetRange(), c.range) << c.low << " " << c.high;
    EXPECT_DOUBLE_EQ(figure.GetStep(), c.range * 2.0 / figure.GetRows());
    EXPECT_DOUBLE_EQ(figure.GetTop(), std::trunc(p + c.range + 0.5));
    EXPECT_DOUBLE_EQ(figure.GetBottom(), std::trunc(p - c.range + 0.5));
  }
  // A push further below the close than the span widens it (the line stays in the plot).
  CDrawTMajorIndexTrend figure;
  RECT area{0, 0, 600, 400};
  figure.MoveTo(&area, nullptr);
  std::vector<MinutePoint> points(241);
  points[0].Value = 2010000;
  const void* series[1] = {points.data()};
  TrendFigureData data;
  data.Count = 1;
  data.PreClose = p;
  data.SeriesCount = 1;
  data.Series = series;
  figure.SetIndexData(data);
  EXPECT_EQ(figure.GetRange(), 20000);
  points[1].Value = 1950000;
  data.Count = 2;
  data.Start = 0;
  figure.SetIndexData(data);
  EXPECT_EQ(figure.GetRange(), 60000);
}

// The leading line is the previous close moved by the lead in ten-thousandths, exactly; a zero
// lead after the first minute keeps the one before.
TEST_F(IndexKeysTest, TheLeadingLineIsExact) {
  CStockInfo composite = *Composite();
  composite.m_nPrevClose = 2000000;
  CCutMajorIndexTrend page(nullptr, &composite, TRUE);
  page.RecalcLayout(&kArea, nullptr, 0);
  std::vector<BYTE> answer = LeadAnswer(page, {2001000, 2002000, 2003000, 1999000}, {150, 0, -150, 333});
  ASSERT_EQ(page.TakeAnswer(answer.data(), (int)answer.size()), 1);
  const long long pc = 2000000;
  const int expected[] = {(int)(pc * (10000 + 150) / 10000), (int)(pc * (10000 + 150) / 10000),
                          (int)(pc * (10000 - 150) / 10000), (int)(pc * (10000 + 333) / 10000)};
  ASSERT_EQ(page.GetLeadLine().size(), 241u);
  EXPECT_EQ(expected[0], 2030000);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(page.GetLeadLine()[(size_t)i], expected[i]) << i;
  // The sums stay within an int at the ends of the range.
  const struct {
    int prevClose, lead, value;
  } cases[] = {{2000000, 150, 2030000}, {2000000, -150, 1970000}, {INT_MAX, 32767, INT_MAX},
               {INT_MIN, 32767, INT_MIN}, {3, 1, 3}, {-2000000, 150, -2030000}};
  for (const auto& c : cases) EXPECT_EQ(LeadingValue(c.prevClose, c.lead), c.value) << c.prevClose << " " << c.lead;
}

TEST_F(IndexKeysTest, TheCompositesAskTheirInformationUnderTheirStockCodes) {
  const struct {
    WORD market;
    const char* code;
    const char* mapped;
    int result;
  } cases[] = {{0x1100, "1A0001", "000001", 1}, {0x1200, "2A01", "399001", 1}, {0x1100, "1a0001", "000001", 1},
               {0x1100, "1A0002", "1A0002", 0}, {0x1101, "1A0001", "1A0001", 0},  // a stock kind, not an index
               {0x4000, "2A01", "2A01", 0}};
  for (const auto& c : cases) {
    CodeInfo code{}, out{};
    code.wMarketType = c.market;
    memcpy(code.szCode, c.code, strlen(c.code));
    EXPECT_EQ(FormatCodeKeyText(&code, &out), c.result) << c.code;
    EXPECT_EQ(CString(out.szCode, (int)strnlen(out.szCode, 6)), CString(c.mapped)) << c.code;
    EXPECT_EQ(out.wMarketType, c.market);
  }
  EXPECT_EQ(FormatCodeKeyText(nullptr, nullptr), 0);
}

// Each classified index's legend: its last value and its distance from the previous close.
TEST_F(IndexKeysTest, TheClassifiedIndicesLegendIsNameLastAndChange) {
  CCutMulIndex page(nullptr, GetReferenceIndexStock(24));
  page.RecalcLayout(&kArea, nullptr, 0);
  EXPECT_EQ(page.GetLegendValues(0), CString());
  CCutMajorIndexTrend* first = page.GetIndexPage(0);
  auto& series = first->Series();
  series.SetCapacity(241);
  series.ExtendCount(3);
  series.Points()[2].Value = 1850000;
  const int p = first->GetPrevClose();
  char text[64];
  snprintf(text, sizeof text, "%.2f  %.2f", 1850.0, std::llabs(1850000LL - p) * 0.001);
  EXPECT_EQ(page.GetLegendValues(0), CString(text));
}

}  // namespace
