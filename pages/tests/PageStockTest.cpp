// A box taking a stock by its target's page type, and the grids of the multi-figure layouts.
#include <cstring>

#include "PagesFixture.h"
#include "pageframe/ScopedHostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"
#include "pages/PageLayouts.h"

namespace {

// The command picks the kind and the option text the grid: "3*4" is rows by columns, "5" gives 2
// by 3, "1*1" becomes 1 by 2 and "99*99" is held to 8 by 8. For 29856 an empty option and no
// option differ: 2 by 2 against 3 by 3.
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
    // Zeroed for each case, so the 3 by 3 expected of 30000 must come from the call although its
    // kind is 0.
    int rows = 0, columns = 0;
    EXPECT_EQ(GetLayoutGrid(c.command, c.option, &rows, &columns), c.kind) << c.command;
    EXPECT_EQ(rows, c.rows) << (c.option ? c.option : "none");
    EXPECT_EQ(columns, c.columns) << (c.option ? c.option : "none");
  }
}

// With flags 0 the stock is taken and the types 20 and 200 turn into 96. With 0x10000 or 0x20000
// the type stays and the stock may be refused: 96 takes market 0x1101 but not 0x1100.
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
    // A fresh item for each case keeps the market taken in an earlier one from passing for a taken
    // code.
    StockItemInfo start;
    start.category = c.type;
    view->SetItem(&start);
    BYTE entry[52] = {};
    CodeInfo code{c.market, {'6', '0', '0', '0', '0', '0'}};
    // The code lies 4 bytes into the entry; the other bytes stay zero.
    std::memcpy(entry + 4, &code, sizeof(code));
    // A refused code also returns 1, so the item itself must be read to tell the two apart.
    EXPECT_EQ(view->SetTargetStock(entry, c.flags, 0, nullptr), 1);
    EXPECT_EQ(view->GetItem()->category, c.typeAfter) << c.type;
    EXPECT_EQ(view->GetItem()->code.wMarketType == c.market, c.codeTaken) << c.type;
  }
  EXPECT_EQ(view->SetTargetStock(nullptr, 0, 0, nullptr), 0);
}

}  // namespace

namespace {

TEST_F(PagesTest, StockPageCommandsSetThePageTypeOfTheirPage) {
  CQvDoc* doc = MakePage(1);
  CViewCutPage* view = ViewOf(doc, 0);
  CStockInfo share, index;
  share.m_code.wMarketType = 0x1101;
  memcpy(share.m_code.szCode, "600000", 6);
  strcpy(share.m_szName, "浦发银行");
  index.m_code.wMarketType = 0x1100;
  memcpy(index.m_code.szCode, "000001", 6);
  strcpy(index.m_szName, "上证指数");
  view->ShowTechPage(&share);
  EXPECT_EQ(view->GetItem()->category, 105);
  EXPECT_EQ(view->GetItem()->flags, 0x00030006u);
  EXPECT_EQ(CString(view->GetItem()->code.szCode, 6), CString("600000"));
  // The same call gives 36 here instead of 105, as this stock is an index of market 0x1100.
  view->ShowTechPage(&index);
  EXPECT_EQ(view->GetItem()->category, 36);

  view->SetStockFromCode(&share, 30075, nullptr);
  EXPECT_EQ(view->GetItem()->category, 116);
  // The command's number sits in the low word, so the mask leaves the high flag bits out of the
  // comparison.
  EXPECT_EQ(view->GetItem()->flags & 0xFFFF, 113u);
  view->SetStockFromCode(&share, 30024, nullptr);
  EXPECT_EQ(view->GetItem()->category, 114);
  view->SetStockFromCode(&share, 30013, nullptr);
  EXPECT_EQ(view->GetItem()->flags & 0xFFFF, 48u);

  // The empty stock (code 000001 without a name) changes nothing.
  CStockInfo empty;
  empty.m_code.wMarketType = 0x1100;
  memcpy(empty.m_code.szCode, "000001", 6);
  // Copied by value, since GetItem points at the view's own item and would follow a change.
  const StockItemInfo before = *view->GetItem();
  view->ShowTechPage(&empty);
  EXPECT_EQ(memcmp(view->GetItem(), &before, sizeof before), 0);
}

// The style's page name for F8 ("股票技术" in the plain set): a name no page definition carries
// leaves the command to the technical-analysis page; a defined page that cannot be opened says
// so, and the view keeps its stock.
TEST_F(PagesTest, ANamedStockPageThatCannotOpenSaysSoAndChangesNothing) {
  CQvDoc* doc = MakePage(1);
  CViewCutPage* view = ViewOf(doc, 0);
  CStockInfo share;
  share.m_code.wMarketType = 0x1101;
  memcpy(share.m_code.szCode, "600000", 6);
  strcpy(share.m_szName, "浦发银行");
  AnsweringDialogHost host;
  // Declared after the host, so the binding ends before the host is destroyed.
  ScopedHostRoles<CDialogHost> bound(&host);
  view->ShowTechPage(&share);
  EXPECT_TRUE(host.asked.empty());
  EXPECT_EQ(view->GetItem()->category, 105);

  StockItemInfo target = *view->GetItem();
  // Moved off 105, so a fall back to the technical-analysis page would show in the comparison
  // below.
  target.category = 96;
  view->SetItem(&target);
  PageSetting page("股票技术", "", "", 0);
  // Defines the page, but the test writes no page file for it, so opening it fails.
  ASSERT_EQ(GetPageSettings()->WritePage(&page, TRUE), 1);
  const StockItemInfo before = *view->GetItem();
  view->ShowTechPage(&share);
  EXPECT_EQ(host.asked, (std::vector<std::string>{"页面文件 [股票技术] 不存在,请重新建立！"}));
  EXPECT_EQ(memcmp(view->GetItem(), &before, sizeof before), 0);
}

}  // namespace
