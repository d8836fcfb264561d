// The ex-rights pane: each event's line, and the rows following the shown stock.
#include <memory>

#include "market/ExRights.h"
#include "pages/ViewRight.h"
#include "rightgrids/GridRightPlacing.h"
#include "rightgrids/tests/RightGridFixture.h"

namespace {

using namespace rightgridtest;

TEST(ExRightsLine, ShowsTheDateAndWhatTenSharesGot) {
  const struct {
    // Packed as year * 10000 + month * 100 + day; 20050617 shows as 05/06/17.
    int day;
    float bonus, rights, price, cash;
    const char* line;
  } cases[] = {
      {20050617, 0.3f, 0, 0, 0.05f, "05/06/17 10送3 10派0.5元"},
      {20050617, 0, 0, 0, 0, "05/06/17"},
      {20101231, 0, 0, 0, 0.5f, "10/12/31 10派5元"},
      {19990105, 0, 0.25f, 7.80f, 0, "99/01/05 10配2.5 配价7.8元"},
      {20240301, 0.125f, 0, 0, 0, "24/03/01 10送1.25"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<ExRightsItem> item(NewExRightsItem(c.day, c.bonus, c.rights, c.price, c.cash));
    EXPECT_STREQ(FormatExRightsLine(*item), c.line);
  }
}

struct ExRightsPaneTest : RightGridFixture {};

TEST_F(ExRightsPaneTest, RowsFollowTheStockAndLeftoversGo) {
  CStockInfo* many = Stock(0x1101, "600001");
  CStockInfo* few = Stock(0x1101, "600002");
  CStockInfo* none = Stock(0x1101, "600003");
  ASSERT_TRUE(many && few && none);
  auto fill = [](CStockInfo* stock, int events) {
    CExRightsList* list = GetExRightsList(&stock->m_code);
    ASSERT_NE(list, nullptr);
    // The list holds plain pointers, so the items are deleted while it still has them; after
    // RemoveAll they could not be reached.
    for (INT_PTR i = 0; i < list->GetSize(); ++i) delete list->GetAt(i);
    list->RemoveAll();
    // Event e falls on 1 January of 2020 + e with a bonus of 0.1 * (e + 1): e = 4 gives 20240101
    // and 0.5, hence "24/01/01 10送5" below.
    for (int e = 0; e < events; ++e) list->Add(NewExRightsItem(20200101 + e * 10000, 0.1f * (e + 1), 0, 0, 0));
  };
  fill(many, 5);
  fill(few, 2);
  fill(none, 0);
  std::unique_ptr<CDefRightPlacing> pane(Make<CDefRightPlacing>());
  pane->OnPaneCommand(40032, many);
  CQvGridTable* grid = pane->GetGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetRowCount() - grid->GetFixedRowCount(), 5);
  EXPECT_STREQ(grid->GetItemText(grid->GetFixedRowCount() + 4, 0), "24/01/01 10送5");
  pane->OnPaneCommand(40032, few);
  // Going from five events to two must also remove the three rows left over.
  ASSERT_EQ(grid->GetRowCount() - grid->GetFixedRowCount(), 2);
  EXPECT_STREQ(grid->GetItemText(grid->GetFixedRowCount(), 0), "20/01/01 10送1");
  EXPECT_STREQ(grid->GetItemText(grid->GetFixedRowCount() + 1, 0), "21/01/01 10送2");
  // A null stock changes nothing; a stock without events says so in its one row.
  pane->OnPaneCommand(40032, nullptr);
  EXPECT_EQ(grid->GetRowCount() - grid->GetFixedRowCount(), 2);
  pane->OnPaneCommand(40032, none);
  // One row here does not mean one event, so the text is checked too.
  ASSERT_EQ(grid->GetRowCount() - grid->GetFixedRowCount(), 1);
  EXPECT_STREQ(grid->GetItemText(grid->GetFixedRowCount(), 0), "无除权配股记录");
  // The message row must give way to the events: a leftover would make three rows.
  pane->OnPaneCommand(40032, few);
  EXPECT_EQ(grid->GetRowCount() - grid->GetFixedRowCount(), 2);
}

}  // namespace
