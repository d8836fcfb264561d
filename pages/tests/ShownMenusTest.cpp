// The menus a right click on a page view shows, read from the layer while each one waits: the
// chart menu by page kind and by what the chart page asks for at the point, the self-selected
// sector item, and no menu at all where nothing would be in it.
#include <string>
#include <vector>

#include "PagesFixture.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvDrawObj.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "pages/ChartPageOps.h"
#include "pages/PageMenus.h"
#include "testing/MenuWatch.h"
#include "win32/Dialogs.h"
#include "win32/user/Messages.h"

namespace {


// A chart page that names the view's menu at every point.
class CMenuPage : public CCutBase, public CChartPageOps {
 public:
  int GetContextMenuId(UINT, int, int) override { return m_nMenuId; }
  int m_nMenuId = -1;
};

class CMenuView : public CViewWithPage<CMenuPage> {
  DECLARE_DYNCREATE(CMenuView)
 public:
  int IsLinkedView() override { return m_bLinked; }
  void RestorePage() { m_pCurrentPane = &m_page; }
  BOOL m_bLinked = FALSE;
};
IMPLEMENT_DYNCREATE(CMenuView, CViewCutPage)

CFrameWnd* g_menuFrame = nullptr;
CFrameWnd* MenuFrame() { return g_menuFrame; }

class ShownMenusTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    m_view = MakeFrameWithView<CTestPageFrame, CMenuView>(&m_frame);
    g_menuFrame = m_frame;
    GetPageLayerServices().activeFrame = MenuFrame;
  }
  void TearDown() override {
    GetPageLayerServices().activeFrame = nullptr;
    g_menuFrame = nullptr;
    PagesTest::TearDown();
  }
  // The menus a right click in the middle of the view shows.
  std::vector<std::string> RightClick() {
    platform::MenuWatch shown;
    m_view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100));
    m_view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(100, 100));
    return shown.menus;
  }
  void ShowPage(int kind, WORD market, int menuId, BOOL linked = FALSE) {
    m_view->SetKind(kind);
    StockItemInfo target{};
    target.code.wMarketType = market;
    m_view->SetItem(&target);
    m_view->m_page.m_nMenuId = menuId;
    m_view->m_bLinked = linked;
  }
  CTestPageFrame* m_frame = nullptr;
  CMenuView* m_view = nullptr;
};

// Without a stock the company item goes; the K-line menu's indicator and combination popups are
// left out while nothing fills them (no formulas, no profile).
TEST_F(ShownMenusTest, AChartPageShowsTheMenuOfItsKindAndOfThePointAsked) {
  const struct Case {
    const char* name;
    int kind;
    WORD market;
    int menuId;  // what the chart page asks for at the point
    BOOL linked;
    const char* shown;
  } cases[] = {
      {"intraday page", 3, 0x1100, -1, FALSE,
       "返回\tEsc|-|技术分析\tF5|-|10%分时图坐标|多日分时组合[当日分时\tAlt+1|最近2日\tAlt+2|最近3日\tAlt+3|"
       "最近4日\tAlt+4|最近5日\tAlt+5|最近6日\tAlt+6|最近7日\tAlt+7|最近8日\tAlt+8|最近9日\tAlt+9|最近10日\tAlt+0]|"
       "区间统计|阶段统计|大单...|查看[分时走势|量比指标|买卖力道|总持指标]|-|多股票组合|多周期组合|-|"
       "备忘录...|-|所属板块...\tCtrl+R|加入到板块...\tCtrl+Z|加入到自选板块\tIns|-|全屏显示\tALT+ENTER"},
      {"linked intraday panel", 3, 0x1100, -1, TRUE, "明细|分价图|走势图|大盘指数|相关数值|财务数据|买卖盘|大单|除权/配股|成本分布"},
      {"K-line page, foreign exchange", 4, 0x8100, -1, FALSE,
       "返回\tEsc|-|分时走势\tF5|画线工具条\tCtrl+X|江恩正方|江恩六角|星空图|-|均线组切换[无均线]|-|多股票组合|多周期组合|-|"
       "备忘录...|-|所属板块...\tCtrl+R|"
       "加入到板块...\tCtrl+Z|加入到自选板块\tIns|-|全屏显示\tALT+ENTER"},
      {"K-line figure of a table host", 4, 0x1100, 31900, FALSE,
       "返回\tEsc|-|分时走势\tF5|备忘录...|-|所属板块...\tCtrl+R|加入到板块...\tCtrl+Z|加入到自选板块\tIns"},
      {"K-line figure of a linked chart", 5, 0x1100, 24410, FALSE,
       "技术分析\tF5|-|分时走势\tF5|备忘录...|-|所属板块...\tCtrl+R|加入到板块...\tCtrl+Z|加入到自选板块\tIns"},
      {"K-line page showing a series", 4, 0x1100, 26034, FALSE, "复制数据|-|放大|缩小|-|导出图表|打印"},
      {"selected range", 4, 0x1100, 26005, FALSE, "放大|阶段统计|区间数据复制"},
      {"linked K-line panel", 4, 0x1100, -1, TRUE, "明细|分价图|走势图|大盘指数|相关数值|财务数据|买卖盘|大单|除权/配股|成本分布"},
      {"Gann page", 17, 0x1100, 26006, FALSE,
       "复制数据|删除|-|指标用法注释|调整指标参数|修改指标公式|快速新建公式"},
  };
  for (const Case& c : cases) {
    ShowPage(c.kind, c.market, c.menuId, c.linked);
    const std::vector<std::string> shown = RightClick();
    ASSERT_EQ(shown.size(), 1u) << c.name;
    EXPECT_EQ(shown[0], c.shown) << c.name;
  }
}

// The period menu on the time axis is the page's own, a Gann page without a menu of its own and
// a menu left without entries show nothing.
TEST_F(ShownMenusTest, NoMenuShowsWhereItWouldHaveNoEntries) {
  static const platform::MenuEntry kHollow[] = {
      {MF_POPUP, 0, "空"}, {MF_POPUP, 0, "子菜单"}, {MF_END, 0, nullptr}, {MF_SEPARATOR, 0, nullptr}, {MF_END, 0, nullptr}};
  platform::RegisterMenu(31990, kHollow);
  const struct Case {
    const char* name;
    int kind;
    int menuId;
  } cases[] = {{"time axis", 4, IDR_KLINE_PERIOD_MENU}, {"Gann page without a menu", 17, -1}, {"hollow menu", 17, 31990}};
  for (const Case& c : cases) {
    ShowPage(c.kind, 0x1100, c.menuId);
    EXPECT_TRUE(RightClick().empty()) << c.name;
  }
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(31990));
  EXPECT_EQ(DropEmptyPopups(menu.GetSubMenu(0)), 0);
  EXPECT_EQ(menu.GetSubMenu(0)->GetMenuItemCount(), 1);  // the separator
}

// A page that lost its chart page shows the table menu; a linked panel in a split page only "返回".
TEST_F(ShownMenusTest, APageWithoutItsChartPageShowsTheTableMenuAndASplitPanelOnlyBack) {
  ShowPage(3, 0x1100, -1);
  m_view->DropPage();
  std::vector<std::string> shown = RightClick();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("返回\tEsc|-|分时走势\tF5|技术分析\tF5|", 0), 0u) << shown[0];
  m_view->RestorePage();
  ShowPage(4, 0x1100, -1, TRUE);
  m_view->SetStyle(HOSTSTYLE_SPLIT_PART, 0);
  shown = RightClick();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "返回\tEsc");
}

// The stock of the page in the self-selected sector: the menu offers to take it out.
TEST_F(ShownMenusTest, AStockInTheSelfSelectedSectorCanBeTakenOut) {
  ASSERT_TRUE(MakeSampleMarkets(2));
  m_folder.MakeFolder("Block");
  const CodeInfo code = SampleStockCode(0x1100, 1);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  ShowPage(4, 0x1100, -1);
  m_view->SetStock(stock);
  auto entries = [&] { return RightClick().at(0); };
  EXPECT_NE(entries().find("|加入到自选板块\tIns|"), std::string::npos);
  CPtrArray stocks;
  stocks.Add(stock);
  ASSERT_TRUE(GetPublicData()->AddStocksToBlock("自选板块", stocks, TRUE));
  const std::string shown = entries();
  EXPECT_NE(shown.find("|从自选板块删除\tIns|"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("加入到自选板块"), std::string::npos) << shown;
}

}  // namespace
