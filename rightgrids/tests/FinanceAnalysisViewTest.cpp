// The finance statements page: the answer's reports newest first with each item's value, a
// corrected report in place of the one it corrects, bad answers taken for what they hold, and the
// table drawn with the items' names, the report dates and the values (or words without statements).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chartbase/RequestBatch.h"
#include "rightgrids/ViewFinanceAnalysis.h"
#include "rightgrids/tests/RightGridFixture.h"
#include "win32/RecordingDC.h"

namespace {

using namespace rightgridtest;

// A 160-byte finance item: the date, then value k of the item is base + k / 4.
std::vector<BYTE> StatementItem(int date, float base) {
  std::vector<BYTE> item(160, 0);
  memcpy(item.data(), &date, 4);
  for (int k = 0; k < 39; ++k) {
    const float value = base + (float)k / 4;
    memcpy(item.data() + 4 + 4 * k, &value, 4);
  }
  return item;
}

constexpr int kTheItemsCount = 1 << 20;

Packet StatementAnswer(const std::vector<std::vector<BYTE>>& items, BYTE serial, int count = kTheItemsCount) {
  Packet p(20 + 160 * items.size());
  p.Put<WORD>(0, 0x0802).Put<BYTE>(2, serial).Put<SHORT>(16, (SHORT)(count == kTheItemsCount ? (int)items.size() : count));
  for (size_t i = 0; i < items.size(); ++i) memcpy(p.bytes.data() + 20 + 160 * i, items[i].data(), 160);
  return p;
}

TEST(FinanceStatementTableTest, ReportsComeNewestFirstWithTheirValues) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, float>> items;  // date, base, in file order
    int count;                                 // the answer's count
    std::vector<std::pair<int, float>> shown;  // newest first
  } cases[] = {
      {"in date order", {{20220331, 1}, {20221231, 2}, {20230630, 3}}, kTheItemsCount, {{20230630, 3}, {20221231, 2}, {20220331, 1}}},
      {"a later item of a date corrects it", {{20221231, 2}, {20230630, 3}, {20221231, 7}}, kTheItemsCount, {{20230630, 3}, {20221231, 7}}},
      {"a date that is no date is dropped", {{0, 9}, {20221331, 9}, {20221231, 2}}, kTheItemsCount, {{20221231, 2}}},
      {"a count beyond the bytes takes the whole items", {{20221231, 2}}, 40, {{20221231, 2}}},
      {"a negative count takes none", {{20221231, 2}}, -5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<BYTE>> items;
    for (auto [date, base] : c.items) items.push_back(StatementItem(date, base));
    Packet p = StatementAnswer(items, 1, c.count);
    const FinanceStatementTable table = FinanceStatementTable::FromAnswer(p.bytes.data(), (int)p.bytes.size());
    ASSERT_EQ(table.dates.size(), c.shown.size());
    ASSERT_EQ(table.values.size(), c.shown.size());
    for (size_t r = 0; r < c.shown.size(); ++r) {
      EXPECT_EQ(table.dates[r], c.shown[r].first);
      ASSERT_EQ(table.values[r].size(), 39u);
      for (int k = 0; k < 39; ++k) EXPECT_DOUBLE_EQ(table.values[r][(size_t)k], c.shown[r].second + k / 4.0) << k;
    }
  }
  EXPECT_TRUE(FinanceStatementTable::FromAnswer(nullptr, 0).dates.empty());
  EXPECT_EQ(std::string(FinanceStatementTable::DateText(20230630)), "2023-06-30");
  EXPECT_EQ(std::string(FinanceStatementTable::ValueText(1234.5)), "1234.50");
  EXPECT_EQ(std::string(FinanceStatementTable::ValueText(std::nan(""))), "-");
}

// Every finance item but the empty reserve (item 2) has a row, once.
TEST(FinanceStatementTableTest, TheRowsShowEveryItemOnce) {
  std::vector<int> rows = CViewFinanceAnalysis::RowItems();
  std::sort(rows.begin(), rows.end());
  std::vector<int> expected;
  for (int id = 1; id <= 39; ++id)
    if (id != 2) expected.push_back(id);
  EXPECT_EQ(rows, expected);
}

struct FinanceAnalysisViewTest : RightGridFixture {
  CViewFinanceAnalysis* view = nullptr;

  void SetUp() override {
    RightGridFixture::SetUp();
    CStockInfo* stock = Stock(0x1101, "600000");
    ASSERT_NE(stock, nullptr);
    view = new CViewFinanceAnalysis;
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 300), &parent, 1, nullptr));
    view->SetStock(stock);
  }
  void Answer(const std::vector<std::vector<BYTE>>& items, BYTE serial) {
    Packet p = StatementAnswer(items, serial);
    CommNotice notice{};
    notice.nStage = 4;
    notice.nTotal = notice.nReceived = (int)p.bytes.size();
    notice.pData = p.bytes.data();
    view->DispatchAnswer(0, &notice);
  }
  BYTE Serial() { return (BYTE)NextRequestSerial(0); }
  bool Painted(const char* text) {
    platform::DrawRecorder recorder(view->m_hWnd);
    view->Invalidate();
    view->UpdateWindow();
    return recorder.FindText(text) != nullptr;
  }
};

TEST_F(FinanceAnalysisViewTest, TheTableShowsTheItemsOfEachReportAndScrolls) {
  Answer({StatementItem(20221231, 100)}, (BYTE)(Serial() + 1));
  EXPECT_TRUE(view->GetTable().dates.empty()) << "an answer of another request";
  Answer({StatementItem(20221231, 100), StatementItem(20230630, 200)}, Serial());
  ASSERT_EQ(view->GetTable().dates.size(), 2u);
  EXPECT_TRUE(Painted("每股收益(元)"));
  EXPECT_FALSE(Painted("无财务数据"));
  EXPECT_TRUE(Painted("2023-06-30"));
  EXPECT_TRUE(Painted("2022-12-31"));
  // The first row is item 35 (每股收益): value 34 of the item, 200 + 34 / 4 in the newest report.
  EXPECT_TRUE(Painted("208.50"));
  // Down moves a row; Home goes back; rows never scroll past the last one.
  view->OnKeyDown(VK_DOWN, 1, 0);
  EXPECT_EQ(view->GetFirstRow(), 1);
  EXPECT_FALSE(Painted("每股收益(元)"));
  for (int i = 0; i < 60; ++i) view->OnKeyDown(VK_NEXT, 1, 0);
  EXPECT_TRUE(Painted("A2转配股(万股)")) << "the last row";
  EXPECT_LT(view->GetFirstRow(), (int)CViewFinanceAnalysis::RowItems().size());
  view->OnKeyDown(VK_HOME, 1, 0);
  EXPECT_EQ(view->GetFirstRow(), 0);
  EXPECT_EQ(view->GetFirstReport(), 0);
}

// Until statements come (none come for an index offline) and after an answer without any, the page
// says so in words rather than showing an empty table.
TEST_F(FinanceAnalysisViewTest, WithoutStatementsThePageSaysSo) {
  EXPECT_TRUE(Painted("无财务数据"));
  EXPECT_FALSE(Painted("每股收益(元)"));
  Answer({}, Serial());
  EXPECT_TRUE(Painted("无财务数据"));
}

}  // namespace
