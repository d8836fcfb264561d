// The page frame's run-time menus: page history, open-page list, market reports, window styles.
#include "chartbase/PublicData.h"
#include "foundation/IniAccess.h"
#include "pageframe/PageCommands.h"
#include "pageframe/ScopedHostRoles.h"
#include "pageframe/tests/PageFrameFixture.h"

namespace {

class PageCommandRangeTest : public PageFrameTest {
protected:
  void SetUp() override {
    PageFrameTest::SetUp();
    // The page history is shared by all frames and outlives a test, so it is cleared on both sides
    // of each one.
    ClearPageHistory();
  }
  void TearDown() override {
    ClearPageHistory();
    PageFrameTest::TearDown();
  }
  // A log that has not been written yet reads as empty text, so a search in it simply fails.
  std::string Log() { return m_folder.Exists(kLog) ? m_folder.Read(kLog) : std::string(); }
  static bool Has(const std::string& text, const char* what) {
    return text.find(CString(what).GetString()) != std::string::npos;
  }
  // A popup with an item before and after the placeholder, and the update record on it.
  void MakeMenu(UINT placeholder) {
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 100, "前");
    menu.AppendMenu(MF_STRING, placeholder, "无");
    menu.AppendMenu(MF_STRING, 101, "后");
    ui.m_nID = placeholder;
    ui.m_nIndex = 1;
    ui.m_pMenu = &menu;
    ui.m_nIndexMax = 3;
  }
  CString ItemText(int pos) {
    CString text;
    menu.GetMenuString(pos, text, MF_BYPOSITION);
    return text;
  }
  BOOL Checked(int pos) { return (menu.GetMenuState(pos, MF_BYPOSITION) & MF_CHECKED) != 0; }

  static constexpr const char* kLog = "Setting/runlog.dat";
  CMenu menu;
  CCmdUI ui;
};

TEST_F(PageCommandRangeTest, HistoryKeepsTheLast21NamesWithoutRepeatingTheLast) {
  // Adds pa to pv, 22 names. One more than the limit, so pa drops out and pb becomes the oldest.
  for (int i = 0; i < 22; ++i) AddPageToHistory(frame, CString("p") + (char)('a' + i));
  const CStringArray& history = GetPageHistory();
  ASSERT_EQ(history.GetSize(), 21);
  EXPECT_EQ(history[0], "pb");
  EXPECT_EQ(history[20], "pv");
  AddPageToHistory(frame, "pv");
  EXPECT_EQ(history.GetSize(), 21);
  // Without a frame the name is ignored.
  AddPageToHistory(nullptr, "x");
  EXPECT_EQ(history[20], "pv");

  // The technical-analysis template is entered twice, once after the multi-stock view's switch.
  ClearPageHistory();
  PageFrameDescriptor tech;
  tech.strName = "tech";
  tech.nPageId = -1;
  // The doubling depends on the frame's descriptor and not on the name passed in: below, "other"
  // is entered twice just like "tech".
  frame->SetPageDescriptor(&tech, FALSE);
  AddPageToHistory(frame, "tech");
  EXPECT_EQ(history.GetSize(), 2);
  AddPageToHistory(frame, "other");
  EXPECT_EQ(history.GetSize(), 4);
  // The switch holds for a single entry. The next name adds one line (4 to 5), and the one after
  // it adds two again (5 to 7).
  SetHistoryOneShot(TRUE);
  AddPageToHistory(frame, "tech");
  EXPECT_EQ(history.GetSize(), 5);
  AddPageToHistory(frame, "again");
  EXPECT_EQ(history.GetSize(), 7);
}

TEST_F(PageCommandRangeTest, OpenPageListNumbersLivePagesAndItsCommandsActivateThem) {
  RegisterOpenPage("Alpha", frame);
  frame->SetTitle("沪深-行情");
  MakeMenu(29158);
  frame->OnUpdatePageCommandRange(29158, &ui);
  ASSERT_EQ(menu.GetMenuItemCount(), 3);
  // The title is split at the hyphen, and the part before it goes into brackets behind the running
  // number.
  EXPECT_STREQ(ItemText(1), "1、[沪深]行情");
  EXPECT_EQ(menu.GetMenuItemID(1), 29158u);
  EXPECT_EQ(Checked(1), frame == GetActivePageFrame());
  EXPECT_EQ(menu.GetMenuItemID(2), 101u);
  EXPECT_EQ(ui.m_nIndex, 1u);
  // One page replaces one placeholder, so index and item count stay as they were.
  EXPECT_EQ(ui.m_nIndexMax, 3u);
  // A page titled by its chart in brackets is listed the same way, without doubled brackets.
  frame->SetTitle("[大盘-分时走势]");
  frame->OnUpdatePageCommandRange(29158, &ui);
  EXPECT_STREQ(ItemText(1), "1、[大盘]分时走势");
  frame->SetTitle("沪深-行情");

  // A second page: the earlier list goes, both are listed in map order.
  CQvChildFrame* second = OpenFrame();
  ASSERT_NE(second, nullptr);
  RegisterOpenPage("Beta", second);
  second->SetTitle("Beta");
  frame->OnUpdatePageCommandRange(29158, &ui);
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_EQ(menu.GetMenuItemID(3), 101u);
  CStringArray names;
  CPtrArray frames;
  ASSERT_EQ(GetOpenPages(names, frames), 2);
  // The order of the open pages comes from a map and is not fixed here, so the place of Beta is
  // looked up and the expected text and command id are built from it.
  int beta = names[0] == "Beta" ? 0 : 1;
  EXPECT_STREQ(ItemText(1 + beta), beta == 0 ? "1、Beta" : "2、Beta");
  frame->OnPageCommandRange(29158 + beta);
  ASSERT_EQ(GetPageHistory().GetSize(), 1);
  EXPECT_EQ(GetPageHistory()[0], "Beta");
  frame->OnPageCommandRange(29170);  // past the list: nothing
  EXPECT_EQ(GetPageHistory().GetSize(), 1);
}

TEST_F(PageCommandRangeTest, MarketReportsLogMissingMarketsAndTypes) {
  AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 0)}, {});
  frame->OnPageCommandRange(28768);  // Shanghai needs two stock types
  frame->OnPageCommandRange(28771);  // no market of class 0x5000
  std::string log = Log();
  // Each failure writes its own number to the log, which shows that the two commands stopped at
  // different checks.
  EXPECT_TRUE(Has(log, "行：5743"));
  EXPECT_TRUE(Has(log, "行：5867"));
  MakeMenu(28771);
  ui.m_nID = 28771;
  // The item is enabled first, so the gray state found afterwards can only come from the update.
  ui.Enable(TRUE);
  frame->OnUpdatePageCommandRange(28771, &ui);
  EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);
}

TEST_F(PageCommandRangeTest, WindowStylesAreListedCheckedAndSwitched) {
  CString file = GetSpecialPath(SF_SETTING) + "windowstyle.ini";
  // The current style is written in capitals on purpose: it must still match the section Blue and
  // put the check mark there.
  WriteProfileStringValue("页面风格", "当前风格", "BLUE", file);
  WriteProfileStringValue("页面风格", "Red", "1", file);
  WriteProfileStringValue("页面风格", "Blue", "1", file);
  WriteProfileStringValue("Red", "默认页面", "动态显示牌", file);
  WriteProfileStringValue("Blue", "默认页面", "动态显示牌", file);
  WriteProfileStringValue("Blue", "风格ID", "2", file);
  // The settings object has to read the current style again, because the file was written behind
  // its back.
  GetPublicData()->LoadCurrentStyle();
  MakeMenu(40612);
  frame->OnUpdatePageCommandRange(40612, &ui);
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_STREQ(ItemText(1), "1.Red");
  EXPECT_STREQ(ItemText(2), "2.Blue");
  EXPECT_FALSE(Checked(1));
  EXPECT_TRUE(Checked(2));
  EXPECT_EQ(menu.GetMenuItemID(3), 101u);
  EXPECT_EQ(ui.m_nIndex, 2u);
  // Two styles take the place of one placeholder: 3 - 1 + 2 = 4 items, with the index on the last
  // style at 1 + 2 - 1 = 2.
  EXPECT_EQ(ui.m_nIndexMax, 4u);

  frame->OnPageMenuCommand(40613);
  CString current;
  ReadProfileString("页面风格", "当前风格", current, file);
  EXPECT_EQ(current, "Red");
  // This id is 20 past the one that chose Red, far beyond the two styles. It is logged, and the
  // stored style stays Red.
  frame->OnPageMenuCommand(40633);
  EXPECT_TRUE(Has(Log(), "行：4847"));
  ReadProfileString("页面风格", "当前风格", current, file);
  EXPECT_EQ(current, "Red");
}

}  // namespace

namespace {

TEST_F(PageCommandRangeTest, HongKongIndexMenuListsTheIndexStocks) {
  CMenu sub;
  sub.CreatePopupMenu();
  sub.AppendMenu(MF_STRING, 40822, "无");
  ui.m_nID = 40822;
  // The placeholder sits in a submenu here, so the list is built in m_pSubMenu and not in m_pMenu.
  ui.m_pSubMenu = &sub;
  // Without the market nothing changes.
  frame->OnUpdatePageCommandRange(40822, &ui);
  EXPECT_EQ(sub.GetMenuItemCount(), 1);
  // Two index stocks after one other stock; the type claims three, the list holds three.
  AddTestMarket(0x2300, {MakeTypeEntry("指数", 0x2300, 1, 3)},
                {{0x2300, "HSI0", "other", "o", 0}, {0x2300, "HSI", "恒生指数", "hs", 0}, {0x2300, "HSCEI", "国企指数", "gq", 0}});
  frame->OnUpdatePageCommandRange(40822, &ui);
  // The type starts at stock 1 and claims three, but the list ends after stock 2. The range must
  // be cut at the end of the list, which leaves two items.
  ASSERT_EQ(sub.GetMenuItemCount(), 2);
  CString text;
  sub.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_STREQ(text, "恒生指数");
  EXPECT_EQ(sub.GetMenuItemID(1), 40832u);
  // Ids past the list do nothing.
  frame->OnPageCommandRange(40835);
  frame->OnPageCommandRange(40831);
}

}  // namespace

namespace {

// An update record for one item of a menu.
struct ItemState {
  // The record points at this object's own menu, so an ItemState must stay where it was built; in
  // a copy the pointer would still refer to the first object.
  explicit ItemState(UINT id) {
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, id, "x");
    ui.m_nID = id;
    ui.m_nIndex = 0;
    ui.m_pMenu = &menu;
    ui.m_nIndexMax = 1;
  }
  UINT State() { return menu.GetMenuState(0, MF_BYPOSITION); }
  CString Text() {
    CString text;
    menu.GetMenuString(0, text, MF_BYPOSITION);
    return text;
  }
  CMenu menu;
  CCmdUI ui;
};

TEST_F(PageCommandRangeTest, PageCommandStatesFollowTheDisplaySwitches) {
  CPublicData* settings = GetPublicData();
  // The settings are shared with other tests, so the bits used here are cleared at the start and
  // again after each part.
  settings->RemoveSwitches(0x100 | 0x40000 | 0x80000, 0);
  ItemState full(29996);
  frame->OnUpdatePageCommand(&full.ui);
  EXPECT_STREQ(full.Text(), "全屏显示\tALT+ENTER");
  settings->AddSwitches(0x100, 0);
  frame->OnUpdatePageCommand(&full.ui);
  EXPECT_STREQ(full.Text(), "关闭全屏显示\tALT+ENTER");
  settings->RemoveSwitches(0x100, 0);

  struct Case {
    DWORD switches;
    UINT id;
    // 29928 is checked when neither bit is set, 29925 for 0x40000 alone and 29926 for 0x80000.
    // With both bits set 29925 loses its mark.
    bool checked;
  } cases[] = {{0, 29928, true}, {0x40000, 29928, false}, {0x40000, 29925, true},
               {0x40000 | 0x80000, 29925, false}, {0x80000, 29926, true}, {0, 29926, false}};
  for (const Case& c : cases) {
    settings->RemoveSwitches(0x40000 | 0x80000, 0);
    settings->AddSwitches(c.switches, 0);
    ItemState item(c.id);
    // Starts the item in the opposite state, so an update that does nothing would fail in every
    // case.
    item.menu.CheckMenuItem(0, MF_BYPOSITION | (c.checked ? MF_UNCHECKED : MF_CHECKED));
    frame->OnUpdatePageCommand(&item.ui);
    EXPECT_EQ((item.State() & MF_CHECKED) != 0, c.checked) << c.id << " " << c.switches;
  }
  settings->RemoveSwitches(0x40000 | 0x80000, 0);
  // No site is connected in the fixture.
  ItemState reconnect(30005);
  frame->OnUpdatePageCommand(&reconnect.ui);
  EXPECT_TRUE(reconnect.State() & MF_GRAYED);
}

TEST_F(PageCommandRangeTest, CostColourKeysLeaveExactlyOneColourSet) {
  CPublicData* settings = GetPublicData();
  // Two of the three colour bits are set at once, a state the command has to resolve: it must
  // clear both and leave only 0x1000000.
  settings->AddSwitches(0x800000 | 0x2000000, 0);
  EXPECT_EQ(frame->ExecuteCommand(29858, (void*)(INT_PTR)58), 1);
  EXPECT_FALSE(settings->TestSwitch(0x800000));
  EXPECT_TRUE(settings->TestSwitch(0x1000000));
  EXPECT_FALSE(settings->TestSwitch(0x2000000));
  // 0x3800000 is the three colour bits together: 0x800000, 0x1000000 and 0x2000000.
  settings->RemoveSwitches(0x3800000, 0);
  EXPECT_EQ(frame->ExecuteCommand(3344, nullptr), 0);
  // An unknown formula name without the undefined mark is left as it is.
  char arg[16] = "NOSUCH";
  EXPECT_EQ(frame->ExecuteCommand(28719, arg), 0);
  EXPECT_STREQ(arg, "NOSUCH");
}

}  // namespace

namespace {

TEST_F(PageCommandRangeTest, FuturesSectorCommandTakesTheSecondTypesMenuId) {
  frame->OnPageCommandRange(28790);  // no market: nothing
  EXPECT_EQ(frame->GetLastBlockCommand(), 0);
  CStockList* list = AddTestMarket(0x4500, {MakeTypeEntry("商品", 0x4501, 0, 1), MakeTypeEntry("金融", 0x4502, 1, 1)}, {});
  // Only the second type gets a menu id, so the value 27000 below proves that the command looked
  // at index 1.
  list->m_info.nMenuIds[1] = 27000;
  frame->OnPageCommandRange(28790);
  EXPECT_EQ(frame->GetLastBlockCommand(), 27000);
}

TEST_F(PageCommandRangeTest, StarFieldAxesListTheCatalogueFieldsWithTheCurrentOneChecked) {
  // The section maps each command id to a field number, and Current names the field in use. Here
  // 10057 is both the current field and the entry of 29191, so the second item gets the check
  // mark.
  m_folder.Write("Setting/Merowlind.ini", "[星空图X]\r\nCurrent=10057\r\n29190=10047\r\n29191=10057\r\n29192=10100\r\n");
  MakeMenu(29190);
  frame->OnUpdatePageCommandRange(29190, &ui);
  // The placeholder goes; 10100 names no field.
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_EQ(menu.GetMenuItemID(1), 29190u);
  EXPECT_EQ(menu.GetMenuItemID(2), 29191u);
  EXPECT_STREQ(ItemText(2), CString("涨幅%"));
  EXPECT_TRUE(Checked(2));
  EXPECT_FALSE(Checked(1));
}

TEST_F(PageCommandRangeTest, TheDefinedPageListShowsMenuPagesWithTheirHotKeysAndGoesWhenEmpty) {
  // The fake registry lists A, B and C, keeps B out of the menu and gives a hot key only to A.
  // Opening a page merely records its name and returns no frame.
  struct Pages : CPageRegistryHost {
    int GetPageNames(CStringArray& names) override {
      for (const char* name : listed) names.Add(name);
      return (int)names.GetSize();
    }
    BOOL ReadMenuPage(LPCSTR name, BOOL& inMenu, CString& hotKey) override {
      inMenu = strcmp(name, "B") != 0;
      hotKey = strcmp(name, "A") == 0 ? "F1" : "";
      return TRUE;
    }
    CQvChildFrame* ShowOpenPageDialog(LPCSTR name, BOOL) override {
      opened = name;
      return nullptr;
    }
    std::vector<const char*> listed{"A", "B", "C"};
    CString opened;
  } host;
  // Declared after the host, so the binding is undone before the host is destroyed, even when a
  // failed assertion leaves the test early.
  ScopedHostRoles<CPageRegistryHost> bound(&host);
  MakeMenu(29115);
  frame->OnUpdatePageCommandRange(29115, &ui);
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_STREQ(ItemText(1), "1、A\tF1");
  // Numbering follows the items shown, so C is 2 although B stands before it in the registry. The
  // tab remains even without a hot key.
  EXPECT_STREQ(ItemText(2), "2、C\t");
  EXPECT_EQ(menu.GetMenuItemID(2), 29117u);
  frame->SendMessage(WM_COMMAND, 29117);
  EXPECT_EQ(host.opened, "C");

  host.listed.clear();
  // The popup must be destroyed first, because MakeMenu creates a new one in the same CMenu
  // object.
  menu.DestroyMenu();
  MakeMenu(29115);
  frame->OnUpdatePageCommandRange(29115, &ui);
  // With no page to list, the placeholder goes and the item behind it goes too, leaving only the
  // one in front.
  ASSERT_EQ(menu.GetMenuItemCount(), 1);
  EXPECT_STREQ(ItemText(0), "前");
}

}  // namespace
