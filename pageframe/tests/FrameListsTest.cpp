// The indicator drop-downs and the saved screening conditions read from the settings folder.
#include "chartbase/SectorLists.h"
#include "formula/ConditionRecords.h"
#include "market/StockList.h"
#include "foundation/IniAccess.h"
#include "pageframe/FrameServices.h"
#include "foundation/MarketFilter.h"
#include "pageframe/KeyboardOrder.h"
#include "pageframe/tests/PageFrameFixture.h"

namespace {

using FrameListsTest = PageFrameTest;

// The two sections keep the drop-downs apart: the menu for 28776 takes only the 摆动指标 entries, so
// the MA line written under 趋势指标 must not show up in it. Of the three lines in its own section,
// the one with an empty value yields no item.
TEST_F(FrameListsTest, IndicatorMenuSkipsEmptyValuesWithoutGapsInTheIds) {
  const CString file = GetSpecialPath(SF_SETTING) + "TechList.ini";
  WriteProfileStringValue("摆动指标", "随机指标", "KDJ", file);
  WriteProfileStringValue("摆动指标", "空", "", file);
  WriteProfileStringValue("摆动指标", "相对强弱", "RSI", file);
  WriteProfileStringValue("趋势指标", "均线", "MA", file);
  CMenu menu;
  menu.CreatePopupMenu();
  EXPECT_EQ(frame->BuildIndicatorMenu(&menu, 28776), 1);
  ASSERT_EQ(menu.GetMenuItemCount(), 2);
  CString text;
  // Position 1 holds the third line written, because the empty second line took no place. The item
  // text joins the key and its value with a tab.
  menu.GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_STREQ(text, "相对强弱\tRSI");
  // Ids count the items added, not the lines read: the third line gets 2, where counting lines
  // would give it 3.
  EXPECT_EQ(menu.GetMenuItemID(0), 1u);
  EXPECT_EQ(menu.GetMenuItemID(1), 2u);
  // A section the file lacks gives an empty menu.
  CMenu empty;
  empty.CreatePopupMenu();
  // The return value is 1 here too, so it does not tell a caller whether anything was added; only
  // the item count does.
  EXPECT_EQ(frame->BuildIndicatorMenu(&empty, 28777), 1);
  EXPECT_EQ(empty.GetMenuItemCount(), 0);
}

// Writes "condition.ini": the header, then a group for every true flag, a bare 0 for a false one.
void WriteConditions(int count, const std::vector<bool>& flags, int version = 100001001) {
  CFile file(GetSpecialPath(SF_SETTING) + "condition.ini", CFile::modeCreate | CFile::modeWrite);
  CArchive ar(&file, CArchive::store);
  ConditionFileHeader header;
  // The count is written as given and is not derived from the flags, which lets a caller make a
  // header that promises more groups than follow.
  header.count = count;
  header.version = version;
  header.Serialize(ar);
  int n = 0;
  for (bool present : flags) {
    ar << (BYTE)(present ? 1 : 0);
    if (!present) continue;
    ConditionGroup group;
    // The number advances only for groups really written, so flags {true, false, true} produce 条件1
    // and 条件2 and no 条件3.
    group.name.Format("条件%d", ++n);
    group.Serialize(ar);
  }
  // Closing the archive flushes its buffer while the file object beneath it is still open.
  ar.Close();
}

// CPtrArray holds untyped pointers and deletes nothing itself, so each group must be cast back to
// its type before the delete. Emptying the array afterwards removes the dangling pointers and lets
// the next load start from size 0.
void FreeGroups(CPtrArray& groups) {
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) delete static_cast<ConditionGroup*>(groups[i]);
  groups.RemoveAll();
}

// Three kinds of file are told apart by return value and array size together: a whole file gives 1
// with its groups, a short one gives 0 but keeps what was read, and one with another version gives
// 0 and no groups. A caller therefore has to free the groups after a failed load as well.
TEST_F(FrameListsTest, ConditionFileYieldsItsPresentGroupsAndStopsAtDamage) {
  CPtrArray groups;
  EXPECT_EQ(LoadConditionFile(groups), 0);  // no file
  WriteConditions(3, {true, false, true});
  EXPECT_EQ(LoadConditionFile(groups), 1);
  ASSERT_EQ(groups.GetSize(), 2);
  EXPECT_STREQ(static_cast<ConditionGroup*>(groups[1])->name, "条件2");
  FreeGroups(groups);

  // A count past the entries: the groups read stay, the read reports failure.
  WriteConditions(1000000, {true});
  EXPECT_EQ(LoadConditionFile(groups), 0);
  EXPECT_EQ(groups.GetSize(), 1);
  FreeGroups(groups);

  // The entry behind this header is well formed, so only the version number 7 can be what makes
  // the load return no groups.
  WriteConditions(1, {true}, 7);
  EXPECT_EQ(LoadConditionFile(groups), 0);
  EXPECT_EQ(groups.GetSize(), 0);
}

}  // namespace

namespace {

TEST_F(FrameListsTest, StockTypeMenusListTheBoardsOrSayNone) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 30048, "x");
  CCmdUI ui;
  ui.m_nID = 30048;
  ui.m_pMenu = &menu;
  ui.m_nIndexMax = 1;
  // No market has been added yet, so the item's own text "x" must be replaced by 无.
  frame->OnUpdatePageCommand(&ui);
  ASSERT_EQ(menu.GetMenuItemCount(), 1);
  CString text;
  menu.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_STREQ(text, "无");

  // Hong Kong: main board types (a nameless and an empty one left out), a separator, growth.
  CStockList* main = AddTestMarket(0x2100, {MakeTypeEntry("主板", 0x2101, 0, 2), MakeTypeEntry("", 0x2102, 2, 1),
                                            MakeTypeEntry("空", 0x2103, 3, 0)}, {});
  main->m_info.nMenuIds[0] = 5000;
  CStockList* growth = AddTestMarket(0x2200, {MakeTypeEntry("创业板", 0x2201, 0, 1)}, {});
  growth->m_info.nMenuIds[0] = 5100;
  // The menu still holds the single 无 item from the first update. It has to disappear in this one,
  // otherwise the count below would be 4 and not 3.
  ui.m_nID = 30049;
  frame->OnUpdatePageCommand(&ui);
  ASSERT_EQ(menu.GetMenuItemCount(), 3);
  // A type's command id is the market's menu id plus 471, here 5000 + 471 = 5471. The growth
  // market has its own base, giving 5571.
  EXPECT_EQ(menu.GetMenuItemID(0), 5000u + 471u);
  EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(menu.GetMenuItemID(2), 5100u + 471u);
  // The index is left on the last inserted item, so that MFC's update loop, which adds one after
  // each item, goes on behind the inserted ones.
  EXPECT_EQ(ui.m_nIndex, 2u);
  CMenu popup;
  popup.CreatePopupMenu();
  EXPECT_EQ(frame->BuildIndicatorMenu(&popup, 30049), 1);
  EXPECT_EQ(popup.GetMenuItemCount(), 2);
}

TEST_F(FrameListsTest, TextImportTakesTypeAndCodeOfKnownStocks) {
  AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 1)}, {{0x1101, "600000", "浦发银行", "pfyh", 0}});
  CPtrArray stocks;
  // 4353 is 0x1101 in decimal, the type registered above. Lines one and five count; a line without
  // a type, an unknown code and an unknown type are dropped. The repeated stock is counted again,
  // and the last line needs no line end.
  EXPECT_EQ(ParseBlockText("4353 600000 extra\r\n600000\r\n4353 999999\r\n99999999 600000\r\n4353 600000", stocks), 2);
  ASSERT_EQ(stocks.GetSize(), 2);
  EXPECT_EQ(memcmp(static_cast<CStockInfo*>(stocks[0])->m_code.szCode, "600000", 6), 0);

  m_folder.Write("codes.txt", "4353 600000\r\n");
  EXPECT_GT(frame->ImportBlockFile(m_folder.Windows("codes.txt").c_str(), "自选股"), 0);
  // The import is judged by its result on disk: a block file of that name must exist afterwards.
  EXPECT_TRUE(::GetFileAttributes(GetBlockFilePath("自选股")) != INVALID_FILE_ATTRIBUTES);

  frame->OnBlockCommand(26257);
  EXPECT_EQ(frame->GetLastBlockCommand(), 26257);
}

}  // namespace

namespace {

KeyboardWizardEntry Entry(WORD type) {
  KeyboardWizardEntry entry;
  entry.type = type;
  return entry;
}

// Reduces entries to their types, keeping the order, so that a whole sequence can be compared in
// one assertion.
std::vector<WORD> TypesOf(const std::vector<KeyboardWizardEntry>& entries) {
  std::vector<WORD> types;
  for (const auto& entry : entries) types.push_back(entry.type);
  return types;
}

TEST(KeyboardOrderTest, PositionedEntriesTakeTheirPlacesAndTheOthersFollow) {
  std::map<int, KeyboardWizardEntry> positioned{{0, Entry(0x50)}};
  std::vector<KeyboardWizardEntry> appended{Entry(0xA0), Entry(0xA1)};
  // Position 0 belongs to 0x50. The entry it displaces, 0xA0, ends up behind 0xA1; the appended
  // entries are not simply shifted by one.
  EXPECT_EQ(TypesOf(JoinKeyboardEntries(positioned, appended)), (std::vector<WORD>{0x50, 0xA1, 0xA0}));
  // Positions beyond the appended ones come last, in position order.
  positioned = {{7, Entry(0x57)}, {3, Entry(0x53)}, {1, Entry(0x51)}};
  appended = {Entry(0xA0), Entry(0xA1)};
  // Two entries are appended, so only places 0 and 1 lie among them: 0xA0 keeps place 0, 0x51
  // takes place 1 and 0xA1 follows. Positions 3 and 7 are beyond these and close the list, sorted
  // by the map although they were written as 7, 3, 1.
  EXPECT_EQ(TypesOf(JoinKeyboardEntries(positioned, appended)), (std::vector<WORD>{0xA0, 0x51, 0xA1, 0x53, 0x57}));
}

TEST(KeyboardOrderTest, AMarketsTypesFileByTheirKeysAndUnknownOnesAreAppendedWithTheirNames) {
  platform::TempFolder folder;
  ResetProgramDirCaches();
  CStockList* list = AddTestMarket(0x1100, {MakeTypeEntry("指数", 0x1100, 0, 1), MakeTypeEntry("A股", 0x1101, 1, 2),
                                            MakeTypeEntry("B股", 0x1102, 3, 1), MakeTypeEntry("空", 0x1104, 4, 0),
                                            MakeTypeEntry("港股", 0x210B, 4, 1)},
                                   {{0x1100, "000001", "上证指数", "SZZS", 1}, {0x1101, "600000", "浦发", "PF", 1},
                                    {0x1101, "600004", "白云", "BY", 1}, {0x1102, "900901", "B一", "BY", 1}});
  // The keys are the type numbers as hexadecimal text, and the values are the places at which
  // those types are filed.
  const std::map<CString, int> positions{{"1102", 0}, {"1101", 5}};
  std::map<int, KeyboardWizardEntry> positioned;
  std::vector<KeyboardWizardEntry> appended;
  CStringArray keys, names;
  AddMarketKeyboardEntries(list, positions, positioned, appended, keys, names);
  ASSERT_EQ(positioned.size(), 2u);
  EXPECT_EQ(positioned[0].type, 0x1102);
  // The count comes from the type entry 0x1101, which starts at stock 1 and covers two stocks.
  EXPECT_EQ(positioned[5].count, 2);
  // The first type, empty types and the excluded 0x210B are left out; the market itself follows.
  ASSERT_EQ(appended.size(), 1u);
  EXPECT_EQ(appended[0].type, 0x1100);
  EXPECT_EQ(keys[0], "1100");
  // These tests do not use the page frame fixture, so they must empty the shared market table
  // themselves; otherwise the next test would find this market in it.
  FreeMarketTable();
  ResetProgramDirCaches();
}

TEST(KeyboardOrderTest, TypesOfTheMarketTypeMapAndTypesAlreadyFiledGetNoSecondEntry) {
  platform::TempFolder folder;
  ResetProgramDirCaches();
  CStockList* sh = AddTestMarket(0x1100, {MakeTypeEntry("指数", 0x1100, 0, 1), MakeTypeEntry("A股", 0x1101, 1, 1),
                                          MakeTypeEntry("B股", 0x1102, 2, 1)},
                                 {{0x1100, "000001", "上证指数", "SZZS", 1}, {0x1101, "600000", "浦发", "PF", 1},
                                  {0x1102, "900901", "B一", "BY", 1}});
  // A second market that lists the Shanghai B type again.
  CStockList* sz = AddTestMarket(0x1200, {MakeTypeEntry("指数", 0x1200, 0, 1), MakeTypeEntry("B股", 0x1102, 1, 1)},
                                 {{0x1200, "399001", "深证成指", "SZCZ", 1}, {0x1102, "900902", "B二", "BE", 1}});
  // Marks 0x1101 as already covered by the market type map, which is why it is missing from the
  // result although it has a stock.
  AddKnownMarketType(0x1101);
  // With no positions given, every type that qualifies goes to the appended list and the map stays
  // empty.
  const std::map<CString, int> positions;
  std::map<int, KeyboardWizardEntry> positioned;
  std::vector<KeyboardWizardEntry> appended;
  CStringArray keys, names;
  AddMarketKeyboardEntries(sh, positions, positioned, appended, keys, names);
  AddMarketKeyboardEntries(sz, positions, positioned, appended, keys, names);
  // The first call adds 0x1102 and then its market 0x1100. The second finds 0x1102 already in the
  // shared list and adds only its market, 0x1200.
  EXPECT_EQ(TypesOf(appended), (std::vector<WORD>{0x1102, 0x1100, 0x1200}));
  ClearKnownMarketTypes();
  FreeMarketTable();
  ResetProgramDirCaches();
}

}  // namespace

namespace {

class MarketMenuTest : public PageFrameTest {
protected:
  // Prepares a popup whose only item is the placeholder, with the update record pointing at it, as
  // it would be when the menu is about to open.
  void Popup(UINT placeholder) {
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, placeholder, "无");
    ui.m_nID = placeholder;
    ui.m_nIndex = 0;
    ui.m_pMenu = &menu;
    ui.m_nIndexMax = 1;
  }
  CString Text(int pos) {
    CString text;
    menu.GetMenuString(pos, text, MF_BYPOSITION);
    return text;
  }
  CMenu menu;
  CCmdUI ui;
};

TEST_F(MarketMenuTest, TheFuturesMenuListsCategoriesThenTheFirstTypeThenSpecialSectors) {
  Popup(30036);
  frame->BuildFuturesSectorMenu(&ui);
  EXPECT_EQ(menu.GetMenuItemCount(), 1);  // no futures market: unchanged
  // The type 全部 covers no stocks and is still listed, since the first type gets its own place
  // behind the categories.
  AddTestMarket(0x4100, {MakeTypeEntry("全部", 0x4100, 0, 0), MakeTypeEntry("铜", 0x4101, 0, 1)},
                {{0x4101, "CU0001", "铜", "T", 1}});
  m_folder.MakeFolder("Block");
  // The name has nothing after the equals sign; the key alone is enough to become a menu item.
  m_folder.Write("Block/UsrDefblock.def", "[@期货特别分类@]\r\n金属=\r\n");
  frame->BuildFuturesSectorMenu(&ui);
  ASSERT_EQ(menu.GetMenuItemCount(), 6);
  EXPECT_EQ(Text(0), CString("铜"));
  EXPECT_EQ(Text(2), CString("全部"));
  EXPECT_EQ(menu.GetMenuItemID(2), 26576u);
  EXPECT_EQ(Text(4), CString("金属"));
  // Sector ids continue after the type ids: 26576 + 2 types + index 0 = 26578.
  EXPECT_EQ(menu.GetMenuItemID(4), 26578u);  // two types, first name
}

TEST_F(MarketMenuTest, OuterMarketsStartAColumnOnlyWhenTheFuturesAddedNothing) {
  // Only an outer market is added. With no futures market in the table nothing precedes it, which
  // is the case that calls for a new column.
  AddTestMarket(0x5100, {MakeTypeEntry("外盘", 0x5101, 0, 1)}, {{0x5101, "DJI", "道指", "DZ", 1}});
  menu.CreatePopupMenu();
  for (int i = 0; i < 3; ++i) menu.AppendMenu(MF_STRING, 100 + i, "固定");
  ui.m_nID = 30037;
  ui.m_nIndex = 0;
  ui.m_pMenu = &menu;
  frame->BuildMarketMenus(&ui);
  // The item is looked up by its text because its position depends on what else the frame inserts;
  // -1 means it was not found.
  int outer = -1;
  for (int i = 0; i < (int)menu.GetMenuItemCount(); ++i)
    if (Text(i) == CString("外盘")) outer = i;
  ASSERT_GE(outer, 0);
  EXPECT_TRUE(menu.GetMenuState(outer, MF_BYPOSITION) & MF_MENUBREAK);
  EXPECT_EQ(Text(0), CString("固定"));
}

}  // namespace

// Small numbers within the sheet are positions already and pass unchanged, the page ids 10020 and
// 30853 are translated to 5 and 1, and an unknown id or a negative number falls back to the first
// page.
TEST(SettingsSheetTest, StartValuesArePositionsOrPageIds) {
  const struct {
    int start, position;
  } cases[] = {{5, 5}, {0, 0}, {8, 8}, {10020, 5}, {30853, 1}, {10021, 0}, {-3, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetSettingsSheetPosition(c.start), c.position) << c.start;
}
