// Sector menus fill user and system sectors from their first ids and resolve a picked id back to
// the same sector; tab sector names never reach outside the sector folder.
#include "PagesFixture.h"
#include "pages/BlockMenu.h"

namespace {

class BlockMenuTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    m_folder.MakeFolder("Block");
  }
  // block.def with sections of the given key counts (keys "s<section>k<key>").
  void WriteBlockDef(std::initializer_list<int> counts) {
    std::string text;
    int s = 0;
    for (int count : counts) {
      text += "[分类" + std::to_string(s) + "]\r\n";
      for (int k = 0; k < count; k++) text += "s" + std::to_string(s) + "k" + std::to_string(k) + "=1\r\n";
      s++;
    }
    text += "[自定义板块]\r\nmine=1\r\n";
    m_folder.Write("Block/block.def", text);
  }
};

TEST(ReportTabValue, TheThirdFieldWithoutACommaIsTheMarket) {
  EXPECT_EQ(ParseReportTabMarket("a;b;1100;x"), 0x1100);
  EXPECT_EQ(ParseReportTabMarket("a;b;1100,1200"), -1);
  EXPECT_EQ(ParseReportTabMarket("a;b"), -1);
  EXPECT_EQ(ParseReportTabMarket(""), -1);
}

TEST(BlockIds, AlternativeNumberingMapsBack) {
  EXPECT_EQ(MapAlternativeBlockId(27497), 26265u);
  EXPECT_EQ(MapAlternativeBlockId(27476), 26237u);
  EXPECT_EQ(MapAlternativeBlockId(27818), 26637u);
  EXPECT_EQ(MapAlternativeBlockId(26265), 26265u);
}

TEST_F(BlockMenuTest, SystemSectorsNumberAcrossCategoriesWithColumnBreaks) {
  WriteBlockDef({45, 3});
  CMenu menu;
  menu.CreatePopupMenu();
  CPtrArray popups;
  EXPECT_EQ(BuildBlockMenu(nullptr, &menu, ID_SYSTEM_SECTOR_FIRST, &popups, BLOCKMENU_SYSTEM, "s1k1", 0, "", "block.def"), 2);
  ASSERT_EQ(menu.GetMenuItemCount(), 2);  // the user section is left out
  CMenu* first = menu.GetSubMenu(0);
  CMenu* second = menu.GetSubMenu(1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetMenuItemCount(), 45);
  EXPECT_EQ(first->GetMenuItemID(0), 26265u);
  EXPECT_EQ(second->GetMenuItemID(0), 26265u + 45);
  EXPECT_TRUE(first->GetMenuState(20, MF_BYPOSITION) & MF_MENUBREAK);
  EXPECT_TRUE(first->GetMenuState(40, MF_BYPOSITION) & MF_MENUBREAK);
  EXPECT_FALSE(first->GetMenuState(19, MF_BYPOSITION) & MF_MENUBREAK);
  EXPECT_TRUE(second->GetMenuState(1, MF_BYPOSITION) & MF_CHECKED);
  for (INT_PTR i = 0; i < popups.GetSize(); i++) delete static_cast<CMenu*>(popups[i]);

  // The id of the second category's first key resolves to that key.
  StockItemInfo target{};
  EXPECT_EQ(BuildBlockMenu(&target, nullptr, 26265 + 45, nullptr, BLOCKMENU_SYSTEM, nullptr, 0, "", "block.def"), 1);
  EXPECT_EQ(target.GetName(), CString("s1k0"));
  // A definition file name that leaves the sector folder builds nothing.
  CMenu other;
  other.CreatePopupMenu();
  EXPECT_EQ(BuildBlockMenu(nullptr, &other, ID_SYSTEM_SECTOR_FIRST, nullptr, BLOCKMENU_SYSTEM, nullptr, 0, "", "..\\block.def"), 0);
}

TEST_F(BlockMenuTest, UserSectorsStopAtTwentyAndAddToSectorPicksAtFive) {
  std::string text = "[自定义板块]\r\n";
  for (int i = 0; i < 25; i++) text += "u" + std::to_string(i) + "=1\r\n";
  m_folder.Write("Block/UsrDefblock.def", text);
  CMenu menu;
  menu.CreatePopupMenu();
  EXPECT_EQ(BuildBlockMenu(nullptr, &menu, ID_TAB_SECTOR_FIRST, nullptr, BLOCKMENU_USER, nullptr, 0, "", "block.def"), 20);
  EXPECT_EQ(menu.GetMenuItemCount(), 21);  // a separator, then "自选板块" and 19 sectors
  EXPECT_EQ(menu.GetMenuItemID(1), 26237u);
  EXPECT_EQ(menu.GetMenuItemID(20), 26256u);
  // The page frame takes 26258-26262 as add-to-sector picks; 26263 is its system-sector item and
  // 26264 the sector manager, so the list stops before them.
  CMenu add;
  add.CreatePopupMenu();
  EXPECT_EQ(BuildBlockMenu(nullptr, &add, ID_ADD_TO_SECTOR_FIRST, nullptr, BLOCKMENU_NONE, nullptr, 0, "", "block.def"), 5);
  EXPECT_EQ(add.GetMenuItemCount(), 6);
  EXPECT_EQ(add.GetMenuItemID(1), 26258u);
  EXPECT_EQ(add.GetMenuItemID(5), 26262u);
}

TEST_F(BlockMenuTest, TabSectorNamesStayInTheSectorFolder) {
  m_folder.Write(Host("Block/科技.blk"), "");
  m_folder.Write("Setting/keep.blk", "");
  StockItemInfo owner{};
  EXPECT_TRUE(CViewCutPage::TakeTabSector("科技", &owner));
  EXPECT_EQ(owner.GetName(), CString("科技"));
  for (const char* name : {"..\\Setting\\keep", "../Setting/keep", "C:\\keep", "..", "缺少"}) {
    StockItemInfo other{};
    strcpy(other.name, "old");
    EXPECT_FALSE(CViewCutPage::TakeTabSector(name, &other)) << name;
    EXPECT_EQ(other.GetName(), CString("")) << name;
  }
}

TEST_F(PagesTest, ShortReportCodesRunTheirSwitchCommand) {
  CQvDoc* doc = MakePage(1);
  CViewCutPage* view = ViewOf(doc, 0);
  EXPECT_EQ(view->SendMessage(WM_USER + 100, 1, 0), 26203);
  EXPECT_EQ(view->SendMessage(WM_USER + 100, 10, 0), 26221);
  EXPECT_EQ(view->SendMessage(WM_USER + 100, 4, 0), -1);
}

}  // namespace
