// The indicator drop-downs and the saved screening conditions read from the settings folder.
#include "formula/ConditionRecords.h"
#include "foundation/IniAccess.h"
#include "pageframe/tests/PageFrameFixture.h"

namespace {

using FrameListsTest = PageFrameTest;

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
  menu.GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_STREQ(text, "相对强弱\tRSI");
  EXPECT_EQ(menu.GetMenuItemID(0), 1u);
  EXPECT_EQ(menu.GetMenuItemID(1), 2u);
  // A section the file lacks gives an empty menu.
  CMenu empty;
  empty.CreatePopupMenu();
  EXPECT_EQ(frame->BuildIndicatorMenu(&empty, 28777), 1);
  EXPECT_EQ(empty.GetMenuItemCount(), 0);
}

// Writes "condition.ini": the header, then a group for every true flag, a bare 0 for a false one.
void WriteConditions(int count, const std::vector<bool>& flags, int version = 100001001) {
  CFile file(GetSpecialPath(SF_SETTING) + "condition.ini", CFile::modeCreate | CFile::modeWrite);
  CArchive ar(&file, CArchive::store);
  ConditionFileHeader header;
  header.count = count;
  header.version = version;
  header.Serialize(ar);
  int n = 0;
  for (bool present : flags) {
    ar << (BYTE)(present ? 1 : 0);
    if (!present) continue;
    ConditionGroup group;
    group.name.Format("条件%d", ++n);
    group.Serialize(ar);
  }
  ar.Close();
}

void FreeGroups(CPtrArray& groups) {
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) delete static_cast<ConditionGroup*>(groups[i]);
  groups.RemoveAll();
}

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

  WriteConditions(1, {true}, 7);
  EXPECT_EQ(LoadConditionFile(groups), 0);
  EXPECT_EQ(groups.GetSize(), 0);
}

}  // namespace
