// The stock intraday page's several days (最近N日分时) from the sample's trend history through the
// local store: the requests by selector, the days in date order whatever the answers' order, the
// points of each day read back from the answers' bytes, fewer days dropping the oldest, the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "charts/trend/CutStockTrend.h"
#include "charts/trend/tests/TrendPageFixture.h"
#include "mfc/Menu.h"
#include "pages/PageMenus.h"
#include "win32/RecordingDC.h"

namespace {

class TrendDaysTest : public TrendPageFixture {
 protected:
  // The page's requests as sent: type and day selector of each.
  static std::vector<std::pair<WORD, int>> Requests(CCutStockTrend& page) {
    CPtrArray packets;
    CArray<SHORT, SHORT> lengths;
    SHORT length = 0;
    page.MakeRequests(nullptr, (BYTE)NextRequestSerial(1), &length, 0, 0, &packets, &lengths);
    std::vector<std::pair<WORD, int>> out;
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
      const BYTE* p = static_cast<const BYTE*>(packets[i]);
      WORD type;
      int day = 0;
      memcpy(&type, p, 2);
      if (lengths[i] >= 32) memcpy(&day, p + 28, 4);
      out.emplace_back(type, day);
      delete[] p;
    }
    return out;
  }
  static int At(const std::vector<BYTE>& answer, size_t offset) {
    int v;
    memcpy(&v, answer.data() + offset, 4);
    return v;
  }
  // Prices and minute volumes of a day answer, with plain loops over its bytes.
  static void CheckDay(CCutStockTrend& page, const std::vector<BYTE>& answer, int first) {
    const int count = (int)(answer.size() - 140) / 20;
    long long previous = 0;
    for (int j = 0; j < count && j < 241; ++j) {
      const int price = At(answer, 140 + 20 * (size_t)j);
      const long long cumulative = (unsigned)At(answer, 144 + 20 * (size_t)j);
      const int volume = cumulative > previous ? (int)(cumulative - previous) : 0;
      if (cumulative > previous) previous = cumulative;
      if (price > 0) {
        EXPECT_EQ((int)page.Series().Points()[first + j].Value, price) << first + j;
      }
      EXPECT_EQ(page.Series().Volumes()[first + j], volume) << first + j;
    }
  }
};

TEST_F(TrendDaysTest, SeveralDaysJoinInDateOrderBeforeTheCurrentDay) {
  CStockInfo* stock = Stock(3);
  ASSERT_NE(stock, nullptr);
  CCutStockTrend page(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  Open(page);
  ASSERT_EQ(page.GetCount(), 241);
  std::vector<int> today(241);
  for (int i = 0; i < 241; ++i) today[(size_t)i] = page.Series().Points()[i].Value;

  // 最近3日: two previous days asked by selector, nothing for the current day already held.
  page.SetStyleBits(TrendStyleMultiDay);
  page.ForwardToChildren(29938, 0);
  EXPECT_EQ(page.GetPrevDays(), 2);
  const auto asked = Requests(page);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], std::make_pair(WORD(0x0304), -1));
  EXPECT_EQ(asked[1], std::make_pair(WORD(0x0304), -2));

  // The answers handed over newest first still stand oldest first.
  auto answers = Serve(page);
  ASSERT_EQ(answers.size(), 2u);
  const int newer = At(answers[0], 16), older = At(answers[1], 16);
  ASSERT_GT(newer, older);
  const MarketInfo* market = GetMarketInfoOfMarket(stock->m_code.wMarketType);
  ASSERT_NE(market, nullptr);
  EXPECT_LT(newer, (int)market->nDate);
  ASSERT_EQ(page.GetDays().size(), 2u);
  EXPECT_EQ((int)page.GetDays()[0].head.Date, older);
  EXPECT_EQ((int)page.GetDays()[1].head.Date, newer);
  EXPECT_EQ(page.GetCount(), 3 * 241);
  CheckDay(page, answers[1], 0);
  CheckDay(page, answers[0], 241);
  for (int i = 0; i < 241; ++i) ASSERT_EQ((int)page.Series().Points()[482 + i].Value, today[(size_t)i]) << i;
  // The volume ratio belongs to the current day: the past days draw none.
  EXPECT_EQ(page.Series().VolumeRatios()[100], TREND_INVALID);
  EXPECT_NE(page.Series().VolumeRatios()[482 + 100], TREND_INVALID);
  // The axis names each previous day by its date at its start.
  CString label;
  label.Format("%02d/%02d", older / 100 % 100, older % 100);
  EXPECT_EQ(page.GetTimeText(0, 2), label);
  EXPECT_EQ(page.GetTimeText(482, 2), "09:30");

  // The same answers in the other order make the same page.
  CCutStockTrend second(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  Open(second);
  second.SetStyleBits(TrendStyleMultiDay);
  second.ForwardToChildren(29938, 0);
  CPtrArray packets;
  CArray<SHORT, SHORT> lengths;
  SHORT length = 0;
  second.MakeRequests(nullptr, (BYTE)NextRequestSerial(1), &length, 0, 0, &packets, &lengths);
  std::vector<std::vector<BYTE>> own;
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
    for (auto& answer : ServeFromLocalStore(packets[i], lengths[i])) own.push_back(std::move(answer));
    delete[] static_cast<BYTE*>(packets[i]);
  }
  ASSERT_EQ(own.size(), 2u);
  second.TakeAnswer(own[1].data(), (int)own[1].size());
  second.TakeAnswer(own[0].data(), (int)own[0].size());
  ASSERT_EQ(second.GetCount(), page.GetCount());
  for (int i = 0; i < page.GetCount(); ++i) ASSERT_EQ((int)second.Series().Points()[i].Value, (int)page.Series().Points()[i].Value);

  // 最近2日 drops the oldest day without asking anything; 当日分时 goes back to the one day.
  page.ForwardToChildren(29937, 0);
  EXPECT_TRUE(Requests(page).empty());
  ASSERT_EQ(page.GetDays().size(), 1u);
  EXPECT_EQ((int)page.GetDays()[0].head.Date, newer);
  EXPECT_EQ(page.GetCount(), 2 * 241);
  CheckDay(page, answers[0], 0);
  page.ForwardToChildren(29858, 0);
  EXPECT_FALSE(page.TestStyle(TrendStyleMultiDay));
  EXPECT_TRUE(page.GetDays().empty());
}

// Down adds a previous day, Up takes one away and at one previous day goes back to the one day;
// Tab from the several days goes to the one day's ticks.
TEST_F(TrendDaysTest, UpAndDownStepTheDaysAndTabLeavesThem) {
  CStockInfo* stock = Stock(2);
  CCutStockTrend page(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  Open(page);
  page.OnKeyDown(VK_DOWN, 1, 0, nullptr);
  EXPECT_TRUE(page.TestStyle(TrendStyleMultiDay));
  EXPECT_EQ(page.GetPrevDays(), 1);
  Serve(page);
  page.OnKeyDown(VK_DOWN, 1, 0, nullptr);
  EXPECT_EQ(page.GetPrevDays(), 2);
  const auto asked = Requests(page);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].second, -2);
  Serve(page);
  EXPECT_EQ(page.GetCount(), 3 * 241);
  page.OnKeyDown(VK_UP, 1, 0, nullptr);
  EXPECT_EQ(page.GetPrevDays(), 1);
  EXPECT_EQ(page.GetCount(), 2 * 241);
  page.OnKeyDown(VK_UP, 1, 0, nullptr);
  EXPECT_FALSE(page.TestStyle(TrendStyleMultiDay));
  EXPECT_EQ(page.GetPrevDays(), 0);
  page.OnKeyDown(VK_DOWN, 1, 0, nullptr);
  page.OnKeyDown(VK_TAB, 1, 0, nullptr);
  EXPECT_TRUE(page.TestStyle(TrendStyleTick));
  EXPECT_FALSE(page.TestStyle(TrendStyleMultiDay));
  EXPECT_TRUE(page.GetDays().empty());
}

// The page menu shows what the page shows: the sub-figure and the day count checked, the open
// interest only for futures; its day commands change the page.
TEST_F(TrendDaysTest, ThePageMenuChecksTheFigureAndTheDays) {
  RegisterPageMenus();
  CStockInfo* stock = Stock(3);
  CCutStockTrend page(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  Open(page);
  auto checked = [&](UINT id) {
    CMenu menu;
    EXPECT_TRUE(menu.LoadMenu(IDR_TREND_MENU));
    CMenu* popup = menu.GetSubMenu(0);
    page.UpdateMenuChecks(popup);
    const UINT state = popup->GetMenuState(id, MF_BYCOMMAND);
    return state == (UINT)-1 ? -1 : (state & MF_CHECKED) ? 1 : 0;
  };
  EXPECT_EQ(checked(28404), 1);
  EXPECT_EQ(checked(28403), 0);
  EXPECT_EQ(checked(28406), -1);
  EXPECT_EQ(checked(29858), 1);
  page.SetSubFigureType(TREND_SUB_BUY_SELL, FALSE);
  EXPECT_EQ(checked(28405), 1);
  EXPECT_EQ(checked(28404), 0);
  page.SetStyleBits(TrendStyleMultiDay);
  page.ForwardToChildren(29939, 0);
  EXPECT_EQ(checked(29939), 1);
  EXPECT_EQ(checked(29858), 0);
}

// The day panes of the several-days view: each page shows one past day, the latest pane the day
// before the current one, each earlier pane the day before that.
TEST_F(TrendDaysTest, HistoryDayPagesShowTheirOwnDays) {
  CStockInfo* stock = Stock(3);
  int dates[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    CCutStockTrend page(nullptr, stock, TrendStyleHistoryDay, TREND_SUB_VOLUME);
    page.SetHistoryDay(-k);
    const auto answers = Open(page);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(page.GetCount(), 241);
    dates[k] = (int)page.GetCurrentDay().head.Date;
    EXPECT_EQ(dates[k], At(answers[0], 16));
    CheckDay(page, answers[0], 0);
    // The page names its day with the weekday, counted from 1970-01-01 (a Thursday).
    const int d = dates[k];
    const int y = d / 10000, m = d / 100 % 100, dd = d % 100;
    const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    const long jdn = dd + (153 * mm + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    static const char* const kWeek[7] = {"一", "二", "三", "四", "五", "六", "日"};  // jdn % 7: 0 Monday
    char title[32];
    snprintf(title, sizeof title, "%04d/%02d/%02d %s", y, m, dd, kWeek[jdn % 7]);
    EXPECT_EQ(page.GetDayTitle(), CString(title));
    // The pushes of the current day leave a past day as it is.
    const std::vector<BYTE> push = QuotePush(stock->m_code);
    EXPECT_EQ(page.TakeAnswer(push.data(), (int)push.size()), 0);
  }
  const MarketInfo* market = GetMarketInfoOfMarket(stock->m_code.wMarketType);
  EXPECT_LT(dates[0], (int)market->nDate);
  EXPECT_LT(dates[1], dates[0]);
}

// A past day the store holds no minutes of, or the current day before any minute came, shows
// 无数据 in its price figure, not empty scales around 0.00; a day with minutes draws its scales and
// no such words. Either way the title names the stock by its name and code.
TEST_F(TrendDaysTest, ADayWithoutMinutesSaysSoInWords) {
  CStockInfo* stock = Stock(3);
  const struct {
    const char* what;
    int style, day;  // a history day: a date, or an offset back from the current day
    bool served, minutes;
  } cases[] = {
      {"a past day not stored", TrendStyleHistoryDay, 20000104, true, false},
      {"a stored past day", TrendStyleHistoryDay, 0, true, true},
      {"today before its minutes came", 0, 0, false, false},
      {"today with its minutes", 0, 0, true, true},
  };
  for (const auto& c : cases) {
    CCutStockTrend page(nullptr, stock, c.style, TREND_SUB_VOLUME);
    if (c.style == TrendStyleHistoryDay) page.SetHistoryDay(c.day);
    if (c.served) {
      const auto answers = Open(page);
      if (c.style == TrendStyleHistoryDay) { ASSERT_EQ(answers.size(), c.minutes ? 1u : 0u) << c.what; }
    } else {
      page.RecalcLayout(&kArea, nullptr, 0);
    }
    platform::RecordingDC recording(kArea.right, kArea.bottom);
    CDC dc;
    dc.Attach(recording.Handle());
    for (int i = 0; i < page.GetFigureCount(); ++i)
      if (auto* f = dynamic_cast<CTrendFigure*>(page.GetFigure(i)))
        if (f->IsShown()) f->DrawPane(&dc, kArea);
    dc.Detach();
    int words = 0, scales = 0, named = 0;
    const CString name = CString(stock->GetName()) + " " + stock->GetCode();
    RECT price;
    page.GetPriceFigure()->GetAreaRect(&price);
    for (const auto& call : recording.Calls()) {
      if (call.kind != platform::DrawKind::Text) continue;
      if (call.text == "无数据") {
        ++words;
        EXPECT_GE(call.rect.left, price.left) << c.what;
        EXPECT_LE(call.rect.bottom, price.bottom) << c.what;
      }
      if (call.text.find('.') != std::string::npos && call.text.find_first_not_of("0123456789.-%") == std::string::npos) ++scales;
      if (call.text == (LPCSTR)name) {
        ++named;
        EXPECT_LT(call.rect.top, price.top + TREND_TITLE_HEIGHT) << c.what;
      }
    }
    EXPECT_EQ(named, 1) << c.what;
    EXPECT_EQ(words, c.minutes ? 0 : 1) << c.what;
    EXPECT_EQ(scales > 0, c.minutes) << c.what;
  }
}

// A day answer cut inside its points, or for a day older than every held one when all places are
// taken, changes nothing it cannot hold.
TEST_F(TrendDaysTest, ADayOutsideThePlacesIsNotShown) {
  CStockInfo* stock = Stock(3);
  CCutStockTrend page(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  Open(page);
  page.SetStyleBits(TrendStyleMultiDay);
  page.ForwardToChildren(29937, 0);
  auto answers = Serve(page);
  ASSERT_EQ(answers.size(), 1u);
  const int held = (int)page.GetDays()[0].head.Date;
  std::vector<BYTE> older = answers[0];
  const int date = held - 1;
  memcpy(&older[16], &date, 4);
  page.TakeAnswer(older.data(), (int)older.size());
  ASSERT_EQ(page.GetDays().size(), 1u);
  EXPECT_EQ((int)page.GetDays()[0].head.Date, held);
  EXPECT_EQ(page.GetCount(), 2 * 241);
}

}  // namespace
