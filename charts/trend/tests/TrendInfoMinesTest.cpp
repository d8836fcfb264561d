// Information mines on the stock intraday page: items of the day mark the minutes they were
// published at, the titles of a mark are numbered lines, the mark band and its neighbourhood,
// and the sample's local information files served as a list answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "charts/trend/tests/TrendPageFixture.h"
#include "chartbase/RequesterIds.h"
#include "foundation/InfoRequests.h"
#include "market/MarketTable.h"

namespace {

class TrendInfoMinesTest : public TrendPageFixture {
 protected:
  static InfoItem Item(int date, int time, const char* title) {
    InfoItem item{};
    item.nDate = date;
    item.nKey2 = time;
    strncpy(item.szTitle, title, sizeof item.szTitle - 1);
    return item;
  }
  static int MarketDate(const CStockInfo* stock) {
    const MarketInfo* info = GetMarketInfoOfMarket(stock->m_code.wMarketType);
    return info ? info->nDate : 0;
  }
};

TEST_F(TrendInfoMinesTest, ItemsMarkTheirMinuteOfTheDayAndNameTheirTitles) {
  CCutStockTrend page(nullptr, Stock(0));
  Open(page);
  ASSERT_EQ(page.GetCount(), 241);
  const int today = MarketDate(Stock(0));
  ASSERT_GT(today, 19900101);
  const WORD market = Stock(0)->m_code.wMarketType;
  page.SetInfoItems({Item(today, 103120, " 第一条 "), Item(today, 103145, "第二条"), Item(today, 103159, "第三条"),
                     Item(today, 140000, "下午"),
                     // Another day's item marks nothing.
                     Item(today - 1, 110000, "昨天")});
  const int m1031 = TimeToTradingMinute(market, 1031);
  const int m1400 = TimeToTradingMinute(market, 1400);
  ASSERT_GT(m1031, 0);
  std::set<int> marked;
  for (int i = 0; i < page.GetCount(); ++i)
    if (page.Series().Points()[i].Flags & 1) marked.insert(i);
  EXPECT_EQ(marked, (std::set<int>{m1031, m1400}));
  EXPECT_EQ(page.InfoMineText(m1031), "1、第一条\r\n2、第二条\r\n3、第三条");
  EXPECT_EQ(page.InfoMineText(m1400), "1、下午");
  EXPECT_EQ(page.InfoMineText(m1031 + 1), "");
  // The mark band: two minutes right of the mark still finds it; 20 pixels down does not.
  CDrawTStockTrend* price = page.GetPriceFigure();
  const RECT plot = price->GetPlot();
  const int x = price->PointX(m1031 + 2);
  EXPECT_EQ(page.InfoMineAt(x, plot.top + 5), m1031);
  EXPECT_EQ(page.InfoMineAt(x, plot.top + 20), -1);
  EXPECT_EQ(page.InfoMineAt(price->PointX(m1031 + 6), plot.top + 5), -1);
  // A new answer for the minutes keeps the marks.
  Serve(page);
  EXPECT_TRUE(page.Series().Points()[m1031].Flags & 1);
  // Drawn as marks in the band over the marked minutes only.
  TrendCanvas canvas(kArea.right, kArea.bottom);
  canvas.Paint(page);
  const COLORREF back = canvas.At(price->PointX(m1031 + 20), plot.top + 8);
  EXPECT_NE(canvas.At(price->PointX(m1031), plot.top + 8), back);
  EXPECT_NE(canvas.At(price->PointX(m1400), plot.top + 8), back);
}

TEST_F(TrendInfoMinesTest, TheSamplesLocalListAnswerMarksTheDaysNews) {
  CCutStockTrend page(nullptr, Stock(1));
  Open(page);
  const int serial = (BYTE)NextRequestSerial(1);
  WORD length = 0;
  BYTE* request = BuildInfoRequest(&Stock(1)->m_code, (BYTE)serial, &length, 0x502, "%s分时资讯路径",
                                   GetRequesterId(&page), nullptr, "", "", "infopath.ini");
  ASSERT_NE(request, nullptr);
  auto answers = ServeFromLocalStore(request, (int)length);
  delete[] request;
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(page.TakeAnswer(answers[0].data(), (int)answers[0].size()), 1);
  EXPECT_TRUE(page.IsInfoListReceived());
  ASSERT_EQ(page.GetInfoItems().size(), 5u);
  // Five items on four minutes: two of them published in the same minute.
  int marks = 0, lines = 0;
  for (int i = 0; i < page.GetCount(); ++i)
    if (page.Series().Points()[i].Flags & 1) {
      ++marks;
      const CString text = page.InfoMineText(i);
      lines += 1 + (int)std::count((LPCSTR)text, (LPCSTR)text + text.GetLength(), '\n');
    }
  EXPECT_EQ(marks, 4);
  EXPECT_EQ(lines, 5);
  // A list of another stock is not the page's.
  CCutStockTrend other(nullptr, Stock(2));
  Open(other);
  EXPECT_EQ(other.TakeAnswer(answers[0].data(), (int)answers[0].size()), 0);
  // A cut answer is refused whole.
  CCutStockTrend cut(nullptr, Stock(1));
  Open(cut);
  EXPECT_EQ(cut.TakeAnswer(answers[0].data(), 200), 0);
  EXPECT_TRUE(cut.GetInfoItems().empty());
}

}  // namespace
