// A box taking a stock by its target's page type, and the grids of the multi-figure layouts.
#include <cstring>

#include "PagesFixture.h"
#include "pages/PageLayouts.h"

namespace {

TEST(PageLayoutsTest, CommandsAndTheLayoutOptionPickTheGrid) {
  struct Case {
    int command;
    const char* option;
    DWORD kind;
    int rows, columns;
  } cases[] = {
      {29856, "3*4", FIGURES_STOCKS, 3, 4}, {29856, "1*1", FIGURES_STOCKS, 1, 2}, {29856, "5", FIGURES_STOCKS, 2, 3},
      {29856, "", FIGURES_STOCKS, 2, 2},    {29856, nullptr, FIGURES_STOCKS, 3, 3}, {29856, "99*99", FIGURES_STOCKS, 8, 8},
      {29857, nullptr, FIGURES_PERIODS, 2, 4}, {27331, nullptr, FIGURES_SPECIAL, 3, 3}, {30000, nullptr, 0, 3, 3},
  };
  for (const Case& c : cases) {
    int rows = 0, columns = 0;
    EXPECT_EQ(GetLayoutGrid(c.command, c.option, &rows, &columns), c.kind) << c.command;
    EXPECT_EQ(rows, c.rows) << (c.option ? c.option : "none");
    EXPECT_EQ(columns, c.columns) << (c.option ? c.option : "none");
  }
}

TEST_F(PagesTest, ABoxTakesAStockByItsPageType) {
  CQvDoc* doc = MakePage(1);
  CViewCutPage* view = ViewOf(doc, 0);
  struct Case {
    int type;
    WORD market;  // of the entry
    DWORD flags;
    int typeAfter;
    bool codeTaken;
  } cases[] = {
      {105, 0x1101, 0, 105, true},     {96, 0x1101, 0x10000, 96, true}, {96, 0x1100, 0x10000, 96, false},
      {20, 0x1201, 0x10000, 20, false}, {20, 0x1201, 0, 96, true},       {161, 0x1101, 0x20000, 161, false},
      {161, 0x1101, 0, 161, true},      {200, 0x1101, 0, 96, true},      {-5, 0x1101, 0x10000, -5, false},
  };
  for (const Case& c : cases) {
    StockItemInfo start;
    start.category = c.type;
    view->SetItem(&start);
    BYTE entry[52] = {};
    CodeInfo code{c.market, {'6', '0', '0', '0', '0', '0'}};
    std::memcpy(entry + 4, &code, sizeof(code));
    EXPECT_EQ(view->SetTargetStock(entry, c.flags, 0, nullptr), 1);
    EXPECT_EQ(view->GetItem()->category, c.typeAfter) << c.type;
    EXPECT_EQ(view->GetItem()->code.wMarketType == c.market, c.codeTaken) << c.type;
  }
  EXPECT_EQ(view->SetTargetStock(nullptr, 0, 0, nullptr), 0);
}

}  // namespace
