// The intraday pages' keys in the running terminal, pressed as a user presses them: an index page
// zooms with Up and Down and keeps its own Tab, PageUp and PageDown; a page of several days steps
// through the stocks with PageUp and PageDown and stays a page of several days.
#include <gtest/gtest.h>

#include <string>

#include "chartbase/CutRMainManager.h"
#include "charts/trend/CutMajorIndexTrend.h"
#include "charts/trend/CutStockTrend.h"
#include "charts/trend/DrawTVolume.h"
#include "display/Desktop.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "pages/ViewCutPage.h"
#include "pages/ViewRight.h"

namespace {

using terminal_testing::ActivePage;
using terminal_testing::PageView;

class IntradayKeysTerminalTest : public terminal_testing::TerminalTest {
 protected:
  IntradayKeysTerminalTest() : TerminalTest(12, terminal_testing::kSampleDayTrading) {}

  void Press(UINT key) {
    platform::desktop::PressKey(key);
    Settle();
  }
  template <class Page>
  Page* Current() {
    CViewCutPage* view = PageView(ActivePage());
    return view ? dynamic_cast<Page*>(view->GetCurrentPane()) : nullptr;
  }
  static std::string Code(CCutBase* page) {
    const CStockInfo* stock = page ? page->GetStock() : nullptr;
    return stock ? std::string(stock->m_code.szCode, strnlen(stock->m_code.szCode, 6)) : std::string();
  }
  // A stock's intraday page with its minutes, the keys going to its view; null when it did not open.
  CCutStockTrend* OpenStockDay() {
    const CodeInfo code = SampleStockCode(0x1100, 1);
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    if (!stock || !terminal::OpenStockTrendChart(stock)) return nullptr;
    Settle();
    auto* page = Current<CCutStockTrend>();
    if (!page) return nullptr;
    for (int i = 0; i < 50 && page->GetCount() == 0; ++i) Settle();
    PageView(ActivePage())->SetFocus();
    return page;
  }
  // The stock the page view stands on and the one the panel beside it shows.
  static std::string ViewCode() {
    CViewCutPage* view = PageView(ActivePage());
    const CodeInfo* code = view ? &view->GetItem()->code : nullptr;
    return code ? std::string(code->szCode, strnlen(code->szCode, 6)) : std::string();
  }
  static std::string PanelCode() {
    CViewCutPage* view = PageView(ActivePage());
    auto* right = view ? DYNAMIC_DOWNCAST(CViewRight, view->GetPeerView()) : nullptr;
    CCutRMainManager* manager = right ? right->GetRightManager() : nullptr;
    return Code(manager ? manager->GetBottomPanel() : nullptr);
  }
};

// The Shenzhen component's intraday page: Up shows fewer minutes, each wider, Down more again,
// Tab leaves it as it is, PageDown and PageUp step to the neighbouring index and back.
TEST_F(IntradayKeysTerminalTest, AnIndexPageZoomsWithUpAndDownAndStepsItsIndices) {
  ASSERT_TRUE(Start());
  const CodeInfo code = SampleIndexCode(0x1200);
  CStockInfo* index = FindStockByCode(&code, FALSE);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(terminal::OpenStockTrendChart(index));
  Settle();
  auto* page = Current<CCutMajorIndexTrend>();
  ASSERT_NE(page, nullptr) << "no index page";
  for (int i = 0; i < 50 && page->GetCount() == 0; ++i) Settle();
  ASSERT_GT(page->GetCount(), 0) << "no minutes of the index";
  const std::string first = Code(page);
  PageView(ActivePage())->SetFocus();
  const int all = page->GetPriceFigure()->GetShownPoints();
  Shot("index-page");
  const struct {
    UINT key;
    int level;
  } steps[] = {{VK_UP, 1}, {VK_UP, 2}, {VK_UP, 3}, {VK_DOWN, 2}, {VK_TAB, 2}};
  for (const auto& s : steps) {
    Press(s.key);
    page = Current<CCutMajorIndexTrend>();
    ASSERT_NE(page, nullptr) << s.key;
    EXPECT_EQ(page->GetZoomLevel(), s.level) << s.key;
    EXPECT_EQ(page->GetPriceFigure()->GetShownPoints(), all - 30 * s.level) << s.key;
    EXPECT_EQ(page->GetVolumeFigure()->GetShownPoints(), all - 30 * s.level) << s.key;
    EXPECT_FALSE(page->TestStyle(TrendStyleTick | TrendStyleMultiDay)) << s.key;
    EXPECT_EQ(Code(page), first) << s.key;
  }
  Shot("index-page-zoomed");
  // The leading pages stay on their composite; the others step to the neighbouring index.
  Press(VK_NEXT);
  page = Current<CCutMajorIndexTrend>();
  ASSERT_NE(page, nullptr);
  if (page->IsLeading()) {
    EXPECT_EQ(Code(page), first);
  } else {
    EXPECT_NE(Code(page), first);
    for (int i = 0; i < 50 && page->GetCount() == 0; ++i) Settle();
    EXPECT_GT(page->GetCount(), 0) << "no minutes of the next index";
    Press(VK_PRIOR);
    page = Current<CCutMajorIndexTrend>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Code(page), first);
  }
  Shot("index-page-paged");
}

// Down on a stock's intraday page shows its last two days; PageDown shows the next stock's last
// two days, PageUp the first stock's again.
TEST_F(IntradayKeysTerminalTest, APageOfSeveralDaysPagesThroughTheStocksKeepingItsDays) {
  ASSERT_TRUE(Start());
  auto* page = OpenStockDay();
  ASSERT_NE(page, nullptr);
  Press(VK_DOWN);
  auto twoDays = [&](CCutStockTrend* p) {
    for (int i = 0; i < 50 && p->GetDays().size() < 1; ++i) Settle();
    return p->TestStyle(TrendStyleMultiDay) && p->GetPrevDays() == 1 && p->GetDays().size() == 1 &&
           p->GetCount() > p->GetPointsPerDay();
  };
  ASSERT_TRUE(twoDays(page)) << "Down showed no two days";
  const std::string first = Code(page);
  Shot("two-days");
  Press(VK_NEXT);
  page = Current<CCutStockTrend>();
  ASSERT_NE(page, nullptr);
  EXPECT_NE(Code(page), first);
  EXPECT_TRUE(twoDays(page)) << "PageDown left the two days";
  EXPECT_EQ(page->GetTitleText().Find("最近"), -1);  // the stock's name and code
  // The view and the panel beside follow the page's stock.
  EXPECT_EQ(ViewCode(), Code(page));
  EXPECT_EQ(PanelCode(), Code(page));
  Shot("two-days-next-stock");
  Press(VK_PRIOR);
  page = Current<CCutStockTrend>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Code(page), first);
  EXPECT_TRUE(twoDays(page)) << "PageUp left the two days";
  EXPECT_EQ(ViewCode(), first);
  EXPECT_EQ(PanelCode(), first);
}

// PageDown and PageUp on a stock's one-day page step through the stocks; the page view and the
// panel beside go with the page (the panel's quotes are the new stock's).
TEST_F(IntradayKeysTerminalTest, PagingADayPageTakesThePanelAlong) {
  ASSERT_TRUE(Start());
  auto* page = OpenStockDay();
  ASSERT_NE(page, nullptr);
  const std::string first = Code(page);
  ASSERT_EQ(PanelCode(), first) << "no panel beside the page";
  Press(VK_NEXT);
  page = Current<CCutStockTrend>();
  ASSERT_NE(page, nullptr);
  const std::string second = Code(page);
  EXPECT_NE(second, first);
  for (int i = 0; i < 50 && page->GetCount() == 0; ++i) Settle();
  EXPECT_GT(page->GetCount(), 0) << "no minutes of the next stock";
  EXPECT_EQ(ViewCode(), second);
  EXPECT_EQ(PanelCode(), second);
  Shot("day-page-paged");
  Press(VK_PRIOR);
  page = Current<CCutStockTrend>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Code(page), first);
  EXPECT_EQ(ViewCode(), first);
  EXPECT_EQ(PanelCode(), first);
}

}  // namespace
