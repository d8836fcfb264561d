// The major index's minute list: which minutes an answer keeps, the minute differences, pushed
// minutes and the row texts against sums worked out here.
#include <cmath>

#include "chartbase/MainDataObject.h"
#include "chartbase/NumberText.h"
#include "market/MarketTable.h"
#include "rightgrids/GridMajorIndexDetail.h"
#include "rightgrids/tests/RightGridFixture.h"

namespace {

using namespace rightgridtest;

// One minute as the answer packet carries it, 16 bytes in this field order. Volume and amount are
// running totals since the open, so a minute's own share is a difference of two items.
struct MinuteItem {
  int value;
  DWORD volume;
  float amount;
  SHORT rising, falling;
};

// Each test opens a grid on the sample index, feeds it packets or pushed records and compares what
// it stores or shows with the items they were built from.
struct MajorIndexTest : RightGridFixture {
  CGridMajorIndexDetail* grid = nullptr;  // deletes itself with its window
  CStockInfo* index = nullptr;

  // The kind picks the list's step: 102 keeps each traded minute, 103 each fifth one and the last.
  void Open(int kind) {
    const CodeInfo code = SampleIndexCode(0x1100);
    index = FindStockByCode(&code, FALSE);
    ASSERT_NE(index, nullptr);
    grid = new CGridMajorIndexDetail;
    ASSERT_TRUE(grid->CreateTable(&parent, CRect(0, 0, 800, 500), 301));
    ReportScope scope;
    scope.first = kind;
    scope.code = code;
    grid->SetScopeAndColumns(scope);
    SHORT length = 0;
    // Serial 7 has to match the one MinuteAnswer puts into its packets. The packet itself is not
    // needed and is freed at once, since the caller owns it.
    delete[] grid->BuildRequests(nullptr, 7, &length, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(length, 28);
  }
  void TearDown() override {
    if (grid && ::IsWindow(grid->m_hWnd)) grid->DestroyWindow();
    grid = nullptr;
    RightGridFixture::TearDown();
  }
  // The item count is a SHORT at 16 and the items start at 20, so item 2 lies at 52.
  Packet MinuteAnswer(const std::vector<MinuteItem>& items) {
    Packet p = Answer(0x0605, 7, grid->RequesterId(), index->m_code, 20 + 16 * items.size());
    p.Put<SHORT>(16, (SHORT)items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      const size_t at = 20 + 16 * i;
      p.Put<int>(at, items[i].value).Put<DWORD>(at + 4, items[i].volume).Put<float>(at + 8, items[i].amount);
      p.Put<SHORT>(at + 12, items[i].rising).Put<SHORT>(at + 14, items[i].falling);
    }
    return p;
  }
  // Values swing round the previous close, from 300 below to 300 above in steps of 100, while the
  // totals grow evenly: item 2 has volume 3000 and amount 15000. Every full minute thus trades
  // 1000 and 5000.
  std::vector<MinuteItem> Day(int minutes) {
    std::vector<MinuteItem> items;
    for (int i = 0; i < minutes; ++i)
      items.push_back({index->m_nPrevClose + (i % 7 - 3) * 100, (DWORD)(1000 * (i + 1)), 5000.0f * (i + 1),
                       (SHORT)(100 + i), (SHORT)(50 + i)});
    return items;
  }
  // Rows count from the first one under the fixed header rows.
  CString Cell(int row, int id) { return grid->GetItemText(grid->GetFixedRowCount() + row, grid->FindColumnById(id)); }
  // A count's text without its colour marker.
  std::string Count(int row, int id) {
    std::string text = (LPCSTR)Cell(row, id);
    if (!text.empty() && strchr("+- ?", text[0])) text = text.substr(1);
    return text;
  }
};

TEST_F(MajorIndexTest, MinutesKeepTradedOnesAndTheirDifferences) {
  const struct {
    int kind;
    int minutes;
    int zeroUntil;  // items before it carry no volume
    // An empty list stands for the full five-minute day, so a case that expects no minutes cannot
    // be written this way.
    std::vector<int> kept;
  } cases[] = {
      {102, 6, 0, {0, 1, 2, 3, 4, 5}},
      {102, 6, 2, {2, 3, 4, 5}},
      {103, 12, 0, {0, 5, 10, 11}},
      {103, 241, 0, {}},  // filled below: every fifth minute, 240 being the last
  };
  for (const auto& c : cases) {
    Open(c.kind);
    std::vector<MinuteItem> items = Day(c.minutes);
    for (int i = 0; i < c.zeroUntil; ++i) items[(size_t)i].volume = 0;
    Packet answer = MinuteAnswer(items);
    Deliver(grid, answer);
    std::vector<int> kept = c.kept;
    // Minutes 0, 5 and so on to 240 make 49 records.
    if (kept.empty())
      for (int i = 0; i <= 240; i += 5) kept.push_back(i);
    ASSERT_EQ(grid->GetMinuteCount(), (int)kept.size()) << c.kind << " " << c.minutes;
    for (size_t k = 0; k < kept.size(); ++k) {
      const IndexMinuteRecord* r = grid->GetMinute((int)k);
      const MinuteItem& item = items[(size_t)kept[k]];
      EXPECT_EQ(r->minute, kept[k]);
      // The difference runs against the minute kept before, not the item before. In the 12-minute
      // case, minute 5 gets 6000 - 1000 = 5000 and minute 11 gets 12000 - 11000 = 1000. The first
      // kept minute takes its whole total, 3000 where two empty minutes precede it.
      const DWORD before = k ? items[(size_t)kept[k - 1]].volume : 0;
      EXPECT_EQ(r->minuteVolume, item.volume - before) << k;
      const float amountBefore = k ? items[(size_t)kept[k - 1]].amount : 0.0f;
      EXPECT_FLOAT_EQ(r->minuteAmount, item.amount - amountBefore) << k;
    }
    grid->DestroyWindow();
    // The grid has deleted itself with its window; TearDown must not find the old pointer.
    grid = nullptr;
  }
}

TEST_F(MajorIndexTest, RowsShowTheValueChangeCountsAndScaledAmounts) {
  Open(102);
  std::vector<MinuteItem> items = Day(3);
  items[1].value = 0;  // takes the value before it
  Packet answer = MinuteAnswer(items);
  Deliver(grid, answer);
  ASSERT_EQ(grid->GetMinuteCount(), 3);
  grid->FillRange(grid->GetCurrentPage());
  const int unit = GetPriceUnitOfCode(&index->m_code), decimals = GetDisplayDecimals(&index->m_code);
  const int close = index->m_nPrevClose;
  for (int k = 0; k < 3; ++k) {
    // Row 1 came with value 0 and is expected to repeat row 0, 300 below the close.
    const int value = k == 1 ? items[0].value : items[(size_t)k].value;
    EXPECT_EQ(std::string(Cell(k, 11041)), Signed(value, close, unit, decimals)) << k;
    char change[64];
    std::snprintf(change, sizeof change, "%.*f", decimals, std::fabs((double)(value - close) / unit));
    // Searching for the unsigned number leaves the cell free to carry a sign or marker of its own.
    EXPECT_NE(std::string(Cell(k, 11042)).find(change), std::string::npos) << (LPCSTR)Cell(k, 11042);
    EXPECT_EQ(Count(k, 11044), std::to_string(items[(size_t)k].rising));
    EXPECT_EQ(Count(k, 11045), std::to_string(items[(size_t)k].falling));
    // The day's amount shows in hundreds, the minute's in ten thousands; volumes in hands.
    char amount[64];
    std::snprintf(amount, sizeof amount, "%.*f", decimals, items[(size_t)k].amount / 100.0);
    EXPECT_NE(std::string(Cell(k, 11046)).find(amount), std::string::npos) << (LPCSTR)Cell(k, 11046);
    // The first row's volume of 1000 reads 10.
    EXPECT_EQ(Count(k, 11048), std::to_string(items[(size_t)k].volume / 100));
  }
  const CString time = Cell(0, 11040);
  const int minute = TradingIndexToMinute(index->m_code.wMarketType, 0, nullptr);
  char expected[16];
  std::snprintf(expected, sizeof expected, "%02d:%02d", minute / 60, minute % 60);
  EXPECT_STREQ(time, expected);
}

TEST_F(MajorIndexTest, PushedMinutesAppendOnceAgainstTheLastMinute) {
  Open(102);
  Packet answer = MinuteAnswer(Day(3));
  Deliver(grid, answer);
  // Builds a pushed record with the code at 0, the minute at 8, and value, volume and amount from
  // 44 on; the other bytes stay zero.
  auto push = [&](SHORT minute, DWORD volume, float amount) {
    std::vector<BYTE> record(64, 0);
    memcpy(record.data(), &index->m_code, 8);
    memcpy(record.data() + 8, &minute, 2);
    const int value = index->m_nPrevClose + 500;
    memcpy(record.data() + 44, &value, 4);
    memcpy(record.data() + 48, &volume, 4);
    memcpy(record.data() + 52, &amount, 4);
    grid->AppendPushedMinute(record.data(), (int)record.size());
  };
  push(3, 4500, 21000.0f);
  ASSERT_EQ(grid->GetMinuteCount(), 4);
  EXPECT_EQ(grid->GetMinute(3)->minuteVolume, 4500u - 3000u);
  EXPECT_FLOAT_EQ(grid->GetMinute(3)->minuteAmount, 21000.0f - 15000.0f);
  push(3, 4800, 22000.0f);  // the same minute again
  push(4, 4500, 23000.0f);  // no new volume
  EXPECT_EQ(grid->GetMinuteCount(), 4);
  push(4, 5000, 24000.0f);
  ASSERT_EQ(grid->GetMinuteCount(), 5);
  // 5000 - 4500: the refused push of 4800 must not have replaced the stored total, or this would
  // be 200.
  EXPECT_EQ(grid->GetMinute(4)->minuteVolume, 500u);
}

// A whole day opens on a full page that ends with the newest minute, whatever the page size; a
// pushed minute keeps the page full and shows it last.
TEST_F(MajorIndexTest, TheDayOpensOnAFullPageEndingWithTheNewestMinute) {
  Open(102);
  const std::vector<MinuteItem> items = Day(241);
  Packet answer = MinuteAnswer(items);
  Deliver(grid, answer);
  ASSERT_EQ(grid->GetMinuteCount(), 241);
  const int perPage = grid->GetColumnGroupCount() * grid->GetRowsPerGroup();
  ASSERT_GT(perPage, 1);
  // With a remainder of 0 the last page would be full anyway and the test would prove nothing.
  ASSERT_NE(241 % perPage, 0) << "pick a day that does not fill its pages";
  auto newestRowShows = [&](int minuteIndex) {
    const GridPage* page = grid->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(grid->GetCurrentPageIndex(), grid->GetPageCount() - 1);
    // First and last are both inclusive.
    EXPECT_EQ(page->last - page->first + 1, perPage) << "the page is not full";
    const int minute = TradingIndexToMinute(index->m_code.wMarketType, minuteIndex, nullptr);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02d:%02d", minute / 60, minute % 60);
    // The row number runs on through the page's column groups, so perPage - 1 is its last place.
    EXPECT_STREQ(Cell(perPage - 1, 11040), expected);
  };
  newestRowShows(240);
  std::vector<BYTE> record(64, 0);
  memcpy(record.data(), &index->m_code, 8);
  const SHORT minute = 241;
  // The total must rise, as a push without new volume is not appended.
  const DWORD volume = items.back().volume + 700;
  const float amount = items.back().amount + 900.0f;
  memcpy(record.data() + 8, &minute, 2);
  memcpy(record.data() + 44, &items.back().value, 4);
  memcpy(record.data() + 48, &volume, 4);
  memcpy(record.data() + 52, &amount, 4);
  grid->AppendPushedMinute(record.data(), (int)record.size());
  ASSERT_EQ(grid->GetMinuteCount(), 242);
  newestRowShows(241);
}

TEST_F(MajorIndexTest, AnswersClaimingMoreMinutesThanTheyCarryReadOnlyWhatCame) {
  Open(102);
  Packet answer = MinuteAnswer(Day(4));
  // The packet holds 84 bytes, four items, while 30000 would need 480020.
  answer.Put<SHORT>(16, 30000);
  Deliver(grid, answer);
  EXPECT_EQ(grid->GetMinuteCount(), 4);
}

}  // namespace
