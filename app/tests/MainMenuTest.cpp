// The main menu's filters and the entries generated from "InfoTree.ini".
#include <gtest/gtest.h>

#include <set>
#include <string>


#include "app/MainFrm.h"
#include "app/MainFrameBars.h"
#include "app/MainFrmMenus.h"
#include "app/tests/MainFrameFixture.h"
#include "docking/UiMenuControlBar.h"
#include "docking/UiPopupMenuWnd.h"
#include "chartbase/PublicData.h"
#include "foundation/InfoMenuIds.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

namespace {

std::string Text(HMENU menu, int position) {
  char text[128] = {};
  ::GetMenuString(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

// "text" for an entry, "-" for a separator, "text>" for a submenu.
std::string Layout(HMENU menu) {
  std::string out;
  for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
    if (!out.empty()) out += "|";
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    // MIIM_FTYPE and MIIM_SUBMENU fill the two fields read below; fields not asked for would stay
    // zero and every item would look like a plain entry.
    info.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_ID;
    ::GetMenuItemInfo(menu, i, TRUE, &info);
    if (info.fType & MFT_SEPARATOR) {
      out += "-";
    } else {
      out += Text(menu, i);
      if (info.hSubMenu) out += ">";
    }
  }
  return out;
}

struct MainMenuTest : ::testing::Test {
  platform::TempFolder folder;
  HMENU popup = nullptr;
  void SetUp() override {
    ResetProgramDirCaches();
    folder.MakeFolder("Setting");
    popup = ::CreatePopupMenu();
  }
  void TearDown() override {
    ::DestroyMenu(popup);
    ResetProgramDirCaches();
  }
  // Each call replaces the whole file, so one test can run several contents in turn; the builders
  // get the path back in its Windows form.
  CString InfoTree(const std::string& text) {
    folder.Write("Setting/InfoTree.ini", text);
    return CString(folder.Windows("Setting\\InfoTree.ini").c_str());
  }
};

TEST_F(MainMenuTest, MainMenuAdditionsFollowTheSectionPaths) {
  ::AppendMenu(popup, MF_STRING, 100, "已有");
  ::AppendMenu(popup, MF_STRING, ID_MAIN_MENU_ADDITIONS, "无定义");
  UINT index = 1;
  const CString file = InfoTree(
      "[添加主菜单]\r\nK1=a\r\n菜单分割条=\r\nK2=b\r\n[添加主菜单-资讯]\r\nK3=c\r\n[添加主菜单-X-Y]\r\nK4=d\r\n[其他]\r\nZ=z\r\n");
  ASSERT_EQ(BuildMainMenuAdditions(popup, &index, file), 1);
  // Submenus go to the top, each new one above the one before, so X from the later section stands
  // over 资讯. The plain entries take the placeholder's place after 已有.
  EXPECT_EQ(Layout(popup), "X>|资讯>|已有|K1|-|K2");
  // 28573 to 28586 are placeholders and fixed commands (28574 becomes the web links, 28585 opens
  // the settings sheet): additions start after them.
  EXPECT_EQ(::GetMenuItemID(popup, 3), 28587u);
  // The separator between K1 and K2 uses up no id, and the submenu entries are numbered after the
  // plain ones: K2 gets 28588 and K3 28589.
  EXPECT_EQ(::GetMenuItemID(popup, 5), 28588u);
  EXPECT_EQ(::GetMenuItemID(::GetSubMenu(popup, 1), 0), 28589u);
  EXPECT_EQ(Layout(::GetSubMenu(popup, 0)), "K4");  // Y is ignored
  // The index came in as the placeholder's position. Two submenus above and three items in place
  // of the placeholder move it from 1 to 5, the position of K2.
  EXPECT_EQ(index, 5u);
}

TEST_F(MainMenuTest, GeneratedIdsStayInsideTheirRangesAndNeverTakeAFixedCommand) {
  std::string many;
  // 200 keys are more than the 104 ids from 28587 to 28690 can serve, so the builder has to stop
  // at the end of its range.
  for (int i = 0; i < 200; ++i) many += "K" + std::to_string(i) + "=v\r\n";
  struct Case {
    const char* section;
    UINT placeholder, first, last;
  } cases[] = {{"添加主菜单", ID_MAIN_MENU_ADDITIONS, 28587, 28690},
               {"添加资料子菜单", ID_SYSTEM_INFO_MENU, 28514, ID_MAIN_MENU_ADDITIONS - 1}};
  for (const Case& c : cases) {
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenu(menu, MF_STRING, c.placeholder, "placeholder");
    UINT index = 0;
    const CString file = InfoTree(std::string("[") + c.section + "]\r\n" + many);
    if (c.placeholder == ID_MAIN_MENU_ADDITIONS)
      BuildMainMenuAdditions(menu, &index, file);
    else
      BuildSystemInfoMenus(menu, &index, file);
    std::set<UINT> ids;
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
      const UINT id = ::GetMenuItemID(menu, i);
      if (id == 0) continue;  // separator
      EXPECT_GE(id, c.first) << c.section;
      EXPECT_LE(id, c.last) << c.section;
      EXPECT_FALSE(id >= 28573 && id <= 28586) << id;
      EXPECT_TRUE(ids.insert(id).second) << id;
    }
    // Without this lower bound a builder that adds nothing would pass the loop above.
    EXPECT_GT(ids.size(), 40u) << c.section;
    ::DestroyMenu(menu);
  }
}

// Both builders over one file: every generated id is recorded with the section and key it shows,
// so the page frame opens that entry whatever the other builder counted.
TEST_F(MainMenuTest, EveryGeneratedIdIsRecordedWithItsOwnSectionAndKey) {
  const CString file = InfoTree(
      "[财经]\r\nA=1\r\nE=\r\nB=2\r\n[添加资料子菜单]\r\nD=d\r\n"
      "[添加主菜单]\r\nM1=m\r\n菜单分割条=\r\nM2=n\r\n[添加主菜单-资讯]\r\nM3=o\r\n");
  RecordInfoMenuEntry(28600, "旧", "stale");  // from an earlier build of the additions
  HMENU info = ::CreatePopupMenu(), additions = ::CreatePopupMenu();
  ::AppendMenu(info, MF_STRING, ID_SYSTEM_INFO_MENU, "服务端没有定制项目");
  ::AppendMenu(additions, MF_STRING, ID_MAIN_MENU_ADDITIONS, "无定义");
  UINT infoIndex = 0, additionIndex = 0;
  // Each builder counts in its own range: A, E and B take 28514 to 28516 and D 28517, then M1, M2
  // and M3 take 28587 to 28589. E has an empty value and still gets an entry and an id; the
  // separator key gets none.
  BuildSystemInfoMenus(info, &infoIndex, file);
  BuildMainMenuAdditions(additions, &additionIndex, file);
  const struct {
    HMENU menu;
    // sub is the position of the submenu that holds the entry, or -1 for the menu itself. In info
    // a separator stands at 0, so 财经 is at 1 and D at 2; in additions the submenu 资讯 comes first.
    int sub, position;
    UINT id;
    const char *section, *key;
  } cases[] = {
      {info, 1, 0, 28514, "财经", "A"},           {info, 1, 1, 28515, "财经", "E"},
      {info, 1, 2, 28516, "财经", "B"},           {info, -1, 2, 28517, "添加资料子菜单", "D"},
      {additions, -1, 1, 28587, "添加主菜单", "M1"}, {additions, -1, 3, 28588, "添加主菜单", "M2"},
      {additions, 0, 0, 28589, "添加主菜单-资讯", "M3"},
  };
  for (const auto& c : cases) {
    HMENU menu = c.sub < 0 ? c.menu : ::GetSubMenu(c.menu, c.sub);
    ASSERT_NE(menu, nullptr) << c.key;
    EXPECT_EQ(::GetMenuItemID(menu, c.position), c.id) << c.key;
    EXPECT_EQ(Text(menu, c.position), c.key);
    CString section, key;
    ASSERT_TRUE(LookUpInfoMenuEntry(c.id, &section, &key)) << c.id;
    EXPECT_EQ(section, c.section) << c.id;
    EXPECT_EQ(key, c.key) << c.id;
  }
  EXPECT_FALSE(LookUpInfoMenuEntry(28600, nullptr, nullptr));  // a rebuild forgets the old ids
  for (UINT id = 28573; id <= 28586; ++id) EXPECT_FALSE(LookUpInfoMenuEntry(id, nullptr, nullptr)) << id;
  ::DestroyMenu(info);
  ::DestroyMenu(additions);
}

// A web link listed beyond its list's four commands keeps its generated id: rebuilding the
// additions steps over it and does not forget it.
TEST_F(MainMenuTest, RebuiltAdditionsStepOverTheIdOfAListedWebLink) {
  const CString file = InfoTree("[添加主菜单]\r\nM1=m\r\nM2=n\r\nM3=o\r\n");
  // The link asks for this id by number and gets it, in the middle of the ids the additions would
  // use.
  ASSERT_EQ(RecordProfileLinkEntry(28588, "外部超连接设置", "e"), 28588u);
  for (int build = 0; build < 2; ++build) {
    HMENU additions = ::CreatePopupMenu();
    ::AppendMenu(additions, MF_STRING, ID_MAIN_MENU_ADDITIONS, "无定义");
    UINT index = 0;
    BuildMainMenuAdditions(additions, &index, file);
    ASSERT_EQ(::GetMenuItemCount(additions), 3);
    EXPECT_EQ(::GetMenuItemID(additions, 0), 28587u);
    // M1 takes 28587 and 28588 belongs to the link, so M2 and M3 move on to 28589 and 28590.
    EXPECT_EQ(::GetMenuItemID(additions, 1), 28589u);
    EXPECT_EQ(::GetMenuItemID(additions, 2), 28590u);
    ::DestroyMenu(additions);
    CString section, key;
    BOOL profileLink = FALSE;
    ASSERT_TRUE(LookUpInfoMenuEntry(28588, &section, &key, &profileLink));
    EXPECT_TRUE(profileLink);
    EXPECT_EQ(key, "e");
  }
  // Later links take the highest free ids.
  EXPECT_EQ(RecordProfileLinkEntry(0, "外部委托设置", "p5"), 28690u);
  // An id of 0 asks for a free one. These are handed out from the top of the range downwards,
  // 28690 and then 28689, while additions count up from 28587, so the two meet only when the range
  // is full.
  EXPECT_EQ(RecordProfileLinkEntry(0, "外部委托设置", "p6"), 28689u);
  // The records outlive the test, so both lists are cleared here; clearing goes by the section
  // name the links were recorded with.
  ClearProfileLinkEntries("外部超连接设置");
  ClearProfileLinkEntries("外部委托设置");
  EXPECT_FALSE(LookUpInfoMenuEntry(28588, nullptr, nullptr));
  EXPECT_FALSE(LookUpInfoMenuEntry(28690, nullptr, nullptr));
}

TEST_F(MainMenuTest, MainMenuAdditionsKeepThePlaceholderWithoutSections) {
  ::AppendMenu(popup, MF_STRING, ID_MAIN_MENU_ADDITIONS, "无定义");
  UINT index = 0;
  EXPECT_EQ(BuildMainMenuAdditions(popup, &index, InfoTree("[其他]\r\nZ=z\r\n")), 0);
  EXPECT_EQ(Layout(popup), "无定义");
}

TEST_F(MainMenuTest, SystemInformationMenusNestByDashAndSkipPrivateSections) {
  ::AppendMenu(popup, MF_STRING, 100, "资讯树");
  ::AppendMenu(popup, MF_STRING, ID_SYSTEM_INFO_MENU, "服务端没有定制项目");
  UINT index = 1;
  const CString file = InfoTree(
      "[财经-要闻]\r\nA=1\r\nB=2\r\n[_系统信息_x]\r\nH=h\r\n[添加主菜单]\r\nM=m\r\n[添加资料子菜单]\r\nD=d\r\n");
  ASSERT_EQ(BuildSystemInfoMenus(popup, &index, file), 1);
  // A separator parts the earlier entry from the generated ones. The section for the main menu and
  // the one with a leading underscore add nothing, and 添加资料子菜单 puts its key straight into the menu
  // instead of into a submenu.
  EXPECT_EQ(Layout(popup), "资讯树|-|财经>|D");
  HMENU finance = ::GetSubMenu(popup, 2);
  EXPECT_EQ(Layout(finance), "要闻>");
  EXPECT_EQ(Layout(::GetSubMenu(finance, 0)), "A|B");
  EXPECT_EQ(::GetMenuItemID(::GetSubMenu(finance, 0), 0), 28514u);
  EXPECT_EQ(::GetMenuItemID(popup, 3), 28516u);
}

TEST_F(MainMenuTest, MarketVariantsOfAMenuResource) {
  // Several market classes can share one variant: 0x1000 and 0x1100 both give 24101, 0x4000 and
  // 0x5000 both give 24103. A class without a variant, such as 0x3000, gives -1.
  const struct { int marketClass; int id; } cases[] = {
      {0x1000, 24101}, {0x1100, 24101}, {0x2000, 24102}, {0x4000, 24103}, {0x5000, 24103}, {0x8000, 24105}, {0x3000, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(MainMenuVariantId(24100, c.marketClass), c.id) << std::hex << c.marketClass;
}

TEST_F(MainMenuTest, FilterFileRemovesEntriesByTrimmedTextAndPopupIndex) {
  HMENU bar = ::CreateMenu();
  HMENU quotes = ::CreatePopupMenu();
  ::AppendMenu(quotes, MF_STRING, 1, "沪深排名 ");
  ::AppendMenu(quotes, MF_STRING, 2, "外汇市场 ");
  ::AppendMenu(bar, MF_POPUP, (UINT_PTR)quotes, "报价(&Q)");
  CMainFrame frame;
  CMenu menu;
  // Attach makes the CMenu the owner, so its destructor destroys the bar and the popup within it.
  menu.Attach(bar);
  EXPECT_EQ(frame.RemoveMenuItemByText("外汇市场", 5, &menu), 0);  // no sixth popup
  EXPECT_EQ(frame.RemoveMenuItemByText("外汇市场", 0, &menu), 1);
  EXPECT_EQ(Layout(quotes), "沪深排名 ");
  EXPECT_EQ(frame.RemoveMenuItemByText("外汇市场", 0, &menu), 0);
  EXPECT_EQ(ApplyMainMenuFilter(&frame), 0);  // no FilterMenu.cfg: nothing filtered
}

// The running frame: its menu bar's drop-downs show what the builders made of their placeholders.
struct MenuBarPopupsTest : MainFrameFixture {
  CUiMenuControlBar* bar = nullptr;
  void SetUp() override {
    MainFrameFixture::SetUp();
    frame->ShowWindow(SW_SHOW);
    bar = GetMainMenuBar(frame);
    ASSERT_NE(bar, nullptr);
  }
  void TearDown() override {
    // Open menus are closed and their messages handled while the frame still exists; the base
    // TearDown destroys it.
    CUiPopupMenuWnd::CloseOpenMenus();
    platform::desktop::Pump();
    MainFrameFixture::TearDown();
  }
  // The texts of the drop-down of the bar's item with this caption, as the user sees them open.
  std::string Open(const char* caption) {
    for (int i = 0; i < bar->GetButtonCount(); ++i) {
      if (bar->GetButton(i)->GetText() != caption) continue;
      // The click goes to the centre of the item. The cursor is moved as well as the messages
      // sent, so code that asks for the cursor position and code that reads the message see the
      // same point.
      const CPoint pt = bar->GetButton(i)->GetRect().CenterPoint();
      CPoint screen = pt;
      bar->ClientToScreen(&screen);
      ::SetCursorPos(screen.x, screen.y);
      bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
      bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
      platform::desktop::Pump();
      CUiPopupMenuWnd* popup = CUiPopupMenuWnd::GetTrackedMenu();
      std::string out;
      for (int k = 0; popup && k < popup->GetItemCount(); ++k) {
        if (!out.empty()) out += "|";
        out += std::string(popup->GetItemText(k));  // empty for a separator
      }
      CUiPopupMenuWnd::CloseOpenMenus();
      platform::desktop::Pump();
      return out;
    }
    ADD_FAILURE() << "no item " << caption;
    return "";
  }
};

TEST_F(MenuBarPopupsTest, ThePlaceholdersAreReplacedTheFirstTimeTheirDropDownOpens) {
  // The frame and its bar already exist at this point, so the expected entries can only come from
  // a read of the file made later.
  folder.Write("Setting/InfoTree.ini", "[财经]\r\n要闻=a\r\n[添加主菜单]\r\n行情快讯=b\r\n");
  const struct {
    const char* caption;
    // Two bars in a row enclose a separator's empty text: here it stands before the generated 财经.
    std::string texts;
  } cases[] = {
      {"资讯(&I)", "资讯树|资讯检索|资讯收藏夹|高级资讯|信息维护...|实时解盘|发表地雷||财经"},
      {"扩展(&E)", "行情快讯"},
      {"服务(&S)", "请登陆!用户功能限制|预约功能申请..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Open(c.caption), c.texts) << c.caption;
    // Opened again the built entries stay: the placeholder is gone from the bar's menu.
    EXPECT_EQ(Open(c.caption), c.texts) << c.caption;
  }
}

// The colour and font template lists replace their placeholder and what follows it; the current
// template of each is checked; fonts stop at ten entries.
TEST_F(MenuBarPopupsTest, TheTemplateListsReplaceTheirPlaceholdersAndCheckTheCurrentOnes) {
  folder.Write("Setting/ColorTempl.cfg", "[黑底]\r\n[白底]\r\n");
  std::string fonts;
  for (int i = 0; i < 12; ++i) fonts += "[字体" + std::to_string(i) + "]\r\n";
  folder.Write("Setting/FontTempl.cfg", fonts);
  CPublicData* settings = GetPublicData();
  // The settings object is shared beyond this test, so the style name changed here is put back at
  // the end.
  const CString keptStyle = settings->GetCurrentStyle().name;
  settings->GetCurrentStyle().name = "经典";
  // 白底 is the second colour template and 字体3 the fourth font: with the kept entry and, for
  // colours, a separator in front, they stand at positions 3 and 4.
  settings->WriteStyleTemplates("白底", "字体3", "");
  const struct {
    UINT id;
    int entries;  // after the kept first entry
    UINT firstId;
    int checked;  // position of the checked entry
  } cases[] = {{28879, 3, 28880, 3}, {28878, 10, 28890, 4}};
  for (const auto& c : cases) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 28500, "交易系统");
    menu.AppendMenu(MF_STRING, c.id, "模板");
    menu.AppendMenu(MF_STRING, 28501, "旧的一项");
    // Stands in for the menu update loop at the moment it reaches the placeholder, position 1 of
    // 3.
    CCmdUI ui;
    ui.m_nID = c.id;
    ui.m_pMenu = &menu;
    ui.m_nIndex = 1;
    ui.m_nIndexMax = 3;
    frame->OnUpdateTemplateMenu(&ui, c.id);
    ASSERT_EQ(menu.GetMenuItemCount(), 1 + c.entries) << c.id;
    // Index and count are moved past the new entries, since the caller's loop goes on from them:
    // both become 4 for the colours and 11 for the fonts.
    EXPECT_EQ(ui.m_nIndex, (UINT)(1 + c.entries));
    EXPECT_EQ(ui.m_nIndexMax, (UINT)(1 + c.entries));
    const int firstEntry = c.id == 28879 ? 2 : 1;  // the colours come after a separator
    if (c.id == 28879) {
      EXPECT_EQ(menu.GetMenuItemID(1), 0u);
    }
    EXPECT_EQ(menu.GetMenuItemID(firstEntry), c.firstId);
    for (int k = firstEntry; k <= c.entries; ++k)
      EXPECT_EQ((menu.GetMenuState(k, MF_BYPOSITION) & MF_CHECKED) != 0, k == c.checked) << c.id << " " << k;
  }
  settings->GetCurrentStyle().name = keptStyle;
}

}  // namespace
