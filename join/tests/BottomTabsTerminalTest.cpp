// The strips beneath the charts of the technical and intraday pages: the technical page lists the
// profile's indicators under their heading, the intraday page the figures of its lower pane; a tab
// chosen puts its indicator on the chart or switches the figure, and the charts keep clear of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/kline/CutTechAnalysis.h"
#include "display/Desktop.h"
#include "globals/Messages.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "pages/TabList.h"
#include "pages/TitleStrip.h"
#include "pages/ViewFamily.h"

namespace {

using terminal_testing::ActivePage;
using terminal_testing::PageView;

class BottomTabsTerminalTest : public terminal_testing::TerminalTest {
 protected:
  BottomTabsTerminalTest() : TerminalTest(12, terminal_testing::kSampleDayTrading) {}

  static std::vector<std::string> Texts(const CTabList* list) {
    std::vector<std::string> texts;
    for (const TabListItem& item : list->items) texts.push_back((LPCSTR)item.text);
    return texts;
  }
  // The tab of a text chosen as a click on it chooses it: the strip's notice to its view.
  void Choose(CViewQuote* view, CTabList* list, const char* text) {
    int index = -1;
    for (int i = 0; i < list->strip->GetItemCount(); ++i) {
      const INT_PTR data = reinterpret_cast<INT_PTR>(list->strip->GetItemData(i));
      if (data > 0 && list->items[(size_t)data - 1].text == text) index = i;
    }
    ASSERT_GE(index, 0) << text;
    list->strip->SetCurSel(index, FALSE);
    TitleStripHit hit{STRIP_HIT_TAB, index};
    TitleStripNotice notice{STRIP_CHOSEN, list->strip->GetWnd(), &hit};
    view->SendMessage(g_nMsgChangeActiveTab, (WPARAM)index, (LPARAM)&notice);
    Settle();
  }
  // The strip lies along the bottom of the view and the charts end where it starts.
  static void ExpectBeneathTheCharts(CViewQuote* view, CTabList* list) {
    CWnd* strip = list->strip->GetWnd();
    ASSERT_TRUE(strip->IsWindowVisible());
    CRect client, tabs, page;
    view->GetClientRect(&client);
    strip->GetWindowRect(&tabs);
    view->ScreenToClient(&tabs);
    view->GetPageRect(&page);
    EXPECT_EQ(tabs.bottom, client.bottom);
    EXPECT_GT(tabs.Height(), 0);
    EXPECT_EQ(page.bottom, tabs.top);
  }
};

TEST_F(BottomTabsTerminalTest, TheTechnicalAndIntradayPagesShowTheirTabsBeneathTheCharts) {
  const std::string profile = folder.Windows("Setting\\Merowlind.ini");
  ::WritePrivateProfileString("日线分析", "底部技术指标列表", "技术指标;MACD;KDJ^;RSI", profile.c_str());
  ASSERT_TRUE(Start());
  const CodeInfo code = SampleStockCode(0x1100, 1);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  ASSERT_NE(terminal::OpenStockKLinePage(stock), nullptr);
  Settle();
  auto* view = dynamic_cast<CViewQuote*>(PageView(ActivePage()));
  ASSERT_NE(view, nullptr);
  CTabList* list = view->GetBottomTab();
  ASSERT_NE(list, nullptr) << "no strip for page kind " << view->GetItem()->category;
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"技术指标", "MACD", "KDJ^", "RSI"}));
  ASSERT_EQ(list->items.size(), 4u);
  EXPECT_EQ(list->items[0].kind, (int)TABITEM_HEADING);
  EXPECT_EQ(list->items[0].style, (DWORD)(TABSTYLE_PLAIN | TABSTYLE_HEADING));
  EXPECT_EQ(list->items[1].kind, (int)TABITEM_INDICATOR);
  EXPECT_EQ(list->items[2].style, (DWORD)TABSTYLE_MENU);
  ExpectBeneathTheCharts(view, list);
  Shot("kline-bottom-tabs");

  // RSI chosen: the indicator joins the chart.
  CCutTechAnalysis* kline = terminal_testing::KLine(ActivePage());
  ASSERT_NE(kline, nullptr);
  EXPECT_EQ(std::string(kline->GetCombinationText()).find("RSI"), std::string::npos);
  Choose(view, list, "RSI");
  EXPECT_NE(std::string(kline->GetCombinationText()).find("RSI"), std::string::npos) << kline->GetCombinationText();
  // The heading is no command.
  const std::string before = (LPCSTR)kline->GetCombinationText();
  Choose(view, list, "技术指标");
  EXPECT_EQ(std::string(kline->GetCombinationText()), before);

  // The intraday page: the lower pane's figures; 量比指标 chosen switches the pane to it.
  platform::desktop::PressKey(VK_F5);
  Settle();
  view = dynamic_cast<CViewQuote*>(PageView(ActivePage()));
  ASSERT_NE(view, nullptr);
  list = view->GetBottomTab();
  ASSERT_NE(list, nullptr) << "no strip for page kind " << view->GetItem()->category;
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"分时走势", "量比指标", "买卖力道"}));
  ExpectBeneathTheCharts(view, list);
  Choose(view, list, "量比指标");
  EXPECT_EQ((view->GetItem()->flags >> 8) & 0xFF, 50u);
  Shot("intraday-bottom-tabs");
  // Only the page kind's strip shows.
  int shown = 0;
  for (CWnd* child = view->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    if (child->IsWindowVisible() && child == list->strip->GetWnd()) ++shown;
  EXPECT_EQ(shown, 1);
}

}  // namespace
