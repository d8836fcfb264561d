// The tab definition dialogs: the definition of a tab chosen from the tree, a group read from the
// definition files and saved back to the user's, the list's editing, and the tab property dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "tabs/SectorMenus.h"
#include "tabs/TabManageSet.h"
#include "tabs/TabPropertySet.h"
#include "testing/TempFolder.h"

namespace desk = platform::desktop;

namespace {

TEST(MakeTabDefinitionTest, EachKindOfTreeItemGetsItsDefinition) {
  struct Case {
    const char* text;
    int value;
    const char* group;
    const char* definition;
  };
  static const Case kCases[] = {
      {"全部", -1, "沪深股票", "82;8100;1101;股票;1"},
      {"全部", -1, "香港股市", "82;8100;2300;港股;2"},
      {"自选板块", -1, "国内期货", "82;300;;40"},
      {"系统板块", -1, "外汇市场", "82;200;8100;外汇;20"},
      {"钢铁", -1, "沪深股票", "82;200;1101;钢铁"},
      {"上证A股", 0x1101, "沪深股票", "82;8100;1101;股票"},
      {"外汇", (int)(SHORT)0x8100, "外汇市场", "82;8100;8100;外汇"},
      {"小类", 0x0140, "沪深股票", "82;8100;140;股票"},
      // A group named by its section reads as that section's market.
      {"全部", -1, "4000", "82;8100;4100;期货;4"},
      // The shown name of the 5000 group holds none of the market names: its section gives the market.
      {"恒生指数", 0x5101, "国际指数", "82;8100;5101;外盘"},
      {"全部", -1, "国际指数", "82;8100;5100;外盘;8"},
      // A group of the user's own: the stock market's text and no category name.
      {"全部", -1, "我的组", "82;8100;1101;"},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(MakeTabDefinition(c.text, c.value, c.group), c.definition) << c.text << " in " << c.group;
}

struct TabManageSetTest : ::testing::Test {
  static inline platform::TempFolder* s_folder = nullptr;
  platform::TempFolder& folder = *s_folder;

  static void SetUpTestSuite() {
    s_folder = new platform::TempFolder;
    ResetProgramDirCaches();
    InstallStockLookup();
    SampleDataSpec spec;
    spec.stocksPerMarket = 10;
    spec.firstDate = 20241201;
    ASSERT_TRUE(MakeSampleData(spec));
    InitLocalDataRoots();
    // The menu ids of the stock types, as the terminal gives them when its code lists arrive.
    for (WORD category : {0x1000, 0x2000, 0x4000, 0x5000, 0x8000}) AssignStockTypeIds(category);
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
    ResetProgramDirCaches();
  }
  void SetUp() override {
    for (const char* name : {"ReportTab.ini", "ReportTabUsr.ini"}) std::remove(folder.Linux(std::string("Setting/") + name).c_str());
  }
  void TearDown() override { desk::Pump(); }
  void WriteSetting(const char* name, const std::string& text) { folder.Write(std::string("Setting/") + name, text); }
  std::string ReadSetting(const char* name) { return folder.Exists(std::string("Setting/") + name) ? folder.Read(std::string("Setting/") + name) : ""; }

  static std::vector<std::string> Texts(CListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      out.push_back((LPCSTR)text);
    }
    return out;
  }
  static std::string Definition(CListBox& list, int i) {
    return (LPCSTR) static_cast<TabEntry*>(list.GetItemDataPtr(i))->definition;
  }
};

const char kDefaults[] =
    "[1000]\r\n上证市场名=82;8100;1101\r\n自选=82;300;;40\r\n坏=82;300\r\n深证A股=82;8100;1201\r\n"
    "[股票风格]\r\n大盘=82;8100;1101\r\n[2000]\r\n港股=82;8100;2300\r\n";

TEST_F(TabManageSetTest, AGroupIsReadFromTheUsersFileElseTheDefaultsAndSavedWholeToTheUsersFile) {
  WriteSetting("ReportTab.ini", kDefaults);
  WriteSetting("ReportTabUsr.ini", "[2000]\r\n我的港股=82;8100;2300\r\n");
  CPakTabManageSet dialog;
  dialog.m_group = "沪深股票";
  ASSERT_TRUE(dialog.Create(30863, nullptr));

  // The user's file has only 2000, and the group typed is not there: the defaults' groups are
  // offered, without the style section.
  std::vector<std::string> groups;
  for (int i = 0; i < dialog.m_groups.GetCount(); ++i) {
    CString text;
    dialog.m_groups.GetLBText(i, text);
    groups.push_back((LPCSTR)text);
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"沪深股票", "香港股市"}));

  // "市场名" shows the stock type's name (the market's names table); a definition of fewer than
  // three fields is left out; "82;300;;40" keeps its fields.
  const std::string kind = (LPCSTR)KindNameOfMarket(GetMarketInfo(0x1100), 1);
  ASSERT_FALSE(kind.empty());
  EXPECT_EQ(Texts(dialog.m_list), (std::vector<std::string>{kind, "自选", "深证A股"}));
  EXPECT_EQ(Definition(dialog.m_list, 1), "82;300;;40");

  // Saved: the placeholder keeps its key, two rows of one text make one key, the section is whole.
  dialog.m_list.SetCurSel(2);
  dialog.MoveSelectedItem(TRUE);
  const int again = dialog.m_list.AddString("自选");
  dialog.m_list.SetItemDataPtr(again, dialog.m_list.GetItemDataPtr(2));
  ASSERT_TRUE(dialog.SaveTabs());
  const std::string saved = ReadSetting("ReportTabUsr.ini");
  EXPECT_NE(saved.find("[1000]\r\n上证市场名=82;8100;1101\r\n深证A股=82;8100;1201\r\n自选=82;300;;40\r\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("[2000]\r\n我的港股=82;8100;2300"), std::string::npos) << saved;  // other groups stay
  EXPECT_EQ(ReadSetting("ReportTab.ini"), kDefaults);  // never written
  dialog.DestroyWindow();

  // The user's section now hides the default one, even with the same tabs in another order.
  CPakTabManageSet reread;
  reread.m_group = "沪深";
  ASSERT_TRUE(reread.Create(30863, nullptr));
  EXPECT_EQ(reread.m_group, "沪深股票");
  EXPECT_EQ(Texts(reread.m_list), (std::vector<std::string>{kind, "深证A股", "自选"}));
  // Restoring reads the defaults again, and writes nothing.
  reread.OnRestore();
  EXPECT_EQ(Texts(reread.m_list), (std::vector<std::string>{kind, "自选", "深证A股"}));
  EXPECT_NE(ReadSetting("ReportTabUsr.ini").find("深证A股=82;8100;1201\r\n自选="), std::string::npos);
  reread.DestroyWindow();
}

TEST_F(TabManageSetTest, AnEmptyListLeavesAnEmptyUserSectionAndNewGroupsAreNamedSafely) {
  WriteSetting("ReportTab.ini", kDefaults);
  CPakTabManageSet dialog;
  dialog.m_group = "香港股市";
  ASSERT_TRUE(dialog.Create(30863, nullptr));
  EXPECT_EQ(Texts(dialog.m_list), (std::vector<std::string>{"港股"}));
  dialog.OnRemoveAll();
  ASSERT_TRUE(dialog.SaveTabs());
  EXPECT_NE(ReadSetting("ReportTabUsr.ini").find("[2000]"), std::string::npos);
  // A section without keys does not hide the default one.
  dialog.LoadTabList();
  EXPECT_EQ(Texts(dialog.m_list), (std::vector<std::string>{"港股"}));

  for (const char* bad : {"", "  ", "a]b", "x=y", "a;b", "超过三十一个字节的一个很长很长的组名字"}) EXPECT_FALSE(dialog.AddGroupNamed(bad)) << bad;
  ASSERT_TRUE(dialog.AddGroupNamed("我的组"));
  EXPECT_EQ(dialog.m_group, "我的组");
  EXPECT_EQ(dialog.m_list.GetCount(), 0);
  dialog.DestroyWindow();
}

TEST_F(TabManageSetTest, TheListIsEditedInPlaceAndHandedBackInListMode) {
  CPakTabManageSet dialog;
  dialog.m_mode = TABSET_LIST;
  for (const char* line : {"A=82;8100;1101", "B=82;8100;1201", "无等号", "C=82;8100;1102", "D=82;8100;1202"})
    dialog.m_entries.Add(line);
  ASSERT_TRUE(dialog.Create(30863, nullptr));
  EXPECT_EQ(Texts(dialog.m_list), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_FALSE(dialog.m_groups.IsWindowVisible());

  // Removing the second of four selects what was the fourth.
  dialog.m_list.SetCurSel(1);
  dialog.OnRemove();
  EXPECT_EQ(dialog.m_list.GetCurSel(), 2);
  dialog.m_list.SetCurSel(2);
  dialog.OnRemove();  // the last: the new last is selected
  EXPECT_EQ(dialog.m_list.GetCurSel(), 1);

  // The ends do not move; an item takes its definition along.
  dialog.m_list.SetCurSel(0);
  dialog.MoveSelectedItem(TRUE);
  dialog.MoveSelectedItem(FALSE);
  dialog.MoveSelectedItem(FALSE);
  EXPECT_EQ(Texts(dialog.m_list), (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
  EXPECT_EQ(Definition(dialog.m_list, 1), "82;8100;1101");

  // A tree item whose text begins a listed tab selects it; a category root is never a tab.
  HTREEITEM root = dialog.m_tree.GetRootItem();
  HTREEITEM stockRoot = nullptr;
  for (HTREEITEM item = root; item; item = dialog.m_tree.GetNextSiblingItem(item))
    if (dialog.m_tree.GetItemText(item) == "股票") stockRoot = item;
  ASSERT_NE(stockRoot, nullptr);
  EXPECT_FALSE(dialog.AddTreeItem(stockRoot));
  HTREEITEM first = dialog.m_tree.GetChildItem(stockRoot);
  ASSERT_NE(first, nullptr);
  const CString kind = dialog.m_tree.GetItemText(first);
  ASSERT_TRUE(dialog.AddTreeItem(first));
  ASSERT_EQ(dialog.m_list.GetCount(), 3);
  const int value = (int)(INT_PTR)dialog.m_tree.GetItemData(first);
  char expected[64];
  snprintf(expected, sizeof expected, "82;8100;%x;", value & 0xFFFF);
  EXPECT_EQ(Definition(dialog.m_list, 2), expected);
  EXPECT_TRUE(dialog.AddTreeItem(first));
  EXPECT_EQ(dialog.m_list.GetCount(), 3);  // already listed: selected, not added
  EXPECT_EQ(dialog.m_list.GetCurSel(), 2);

  ASSERT_TRUE(dialog.SaveTabs());
  ASSERT_EQ(dialog.m_entries.GetSize(), 3);
  EXPECT_EQ(dialog.m_entries[0], "C=82;8100;1102");
  EXPECT_EQ(dialog.m_entries[2], kind + "=" + expected);
  dialog.DestroyWindow();
}

TEST_F(TabManageSetTest, ThePropertyDialogComposesTheDefinitionFromItsChoices) {
  PakTabPropertySet dialog;
  dialog.m_caption = "上证A股";
  ASSERT_TRUE(dialog.Create(30868, nullptr));
  CString caption;
  dialog.GetWindowText(caption);
  EXPECT_EQ(caption, "上证A股属性设置");

  auto menus = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < dialog.m_menus.GetCount(); ++i) {
      CString text;
      dialog.m_menus.GetLBText(i, text);
      out.push_back((LPCSTR)text);
    }
    return out;
  };
  struct Case {
    int kindRow;
    std::vector<std::string> menus;
  };
  const Case cases[] = {
      {1, {"", "板块"}},
      {0, {"", "自选股"}},
      {2, {"", "外汇", "外盘", "期货", "港股", "沪深股票", "排名", "自定义菜单", "市场一级"}},
  };
  for (const Case& c : cases) {
    dialog.m_pageKinds.SetCurSel(c.kindRow);
    dialog.OnPageKindChanged();
    EXPECT_EQ(menus(), c.menus) << c.kindRow;
  }

  // 分类股, the stock type 上证A股 (0x1101), the menu 沪深股票.
  int market = -1;
  for (int i = 0; i < dialog.m_markets.GetCount(); ++i)
    if (dialog.m_markets.GetItemData(i) == 0x1101) market = i;
  ASSERT_GE(market, 0);
  dialog.m_markets.SetCurSel(market);
  dialog.m_menus.SetCurSel(5);
  dialog.OnOK();
  EXPECT_EQ(dialog.m_definition, "82;8100;1101;上证A股;1;");
  dialog.m_menus.SetCurSel(0);  // the empty item adds no fifth field
  dialog.OnOK();
  EXPECT_EQ(dialog.m_definition, "82;8100;1101;上证A股;");

  // Each stock type's name is listed once.
  std::vector<std::string> names;
  for (int i = 0; i < dialog.m_markets.GetCount(); ++i) {
    CString text;
    dialog.m_markets.GetLBText(i, text);
    for (const std::string& seen : names) EXPECT_NE(seen, std::string((LPCSTR)text));
    names.push_back((LPCSTR)text);
  }
  dialog.DestroyWindow();
}

}  // namespace
