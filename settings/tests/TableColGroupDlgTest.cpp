// The field selection dialog on the headless desktop: a report's field group edited and stored,
// the system groups kept from being emptied, the ranking menu's command ids handed out and the
// star-field axes written place by place.
#include "settings/TableColGroupDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/Desktop.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "grid/table/ColumnCatalogue.h"
#include "pages/PageSettings.h"
#include "pageframe/tests/AnsweringDialogHost.h"
#include "settings/DlgPublicInput.h"
#include "settings/tests/DialogFixture.h"
#include "settings/tests/ModalSteps.h"
#include "testing/ModalWatch.h"
#include "testing/TempFolder.h"

namespace {

using Steps = ModalSteps<CTableColGroupDlg>;

std::vector<std::string> Rows(CListBox& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    rows.push_back((LPCSTR)text);
  }
  return rows;
}

int RowOf(CListBox& list, LPCSTR text) {
  for (int i = 0; i < list.GetCount(); ++i) {
    CString row;
    list.GetText(i, row);
    if (row == text) return i;
  }
  return -1;
}

// The section's values in key order, as the report reads them back.
std::vector<std::string> Section(const std::string& file, LPCSTR name) {
  CStringArray values;
  ReadProfileSectionValues(name, values, file.c_str());
  std::vector<std::string> out;
  for (INT_PTR i = 0; i < values.GetSize(); ++i) out.push_back((LPCSTR)values[i]);
  return out;
}

struct TableColGroupDlgTest : ColumnDialogTest {
  std::string GroupFile() const { return folder.Windows("Setting\\TableColGroup.cfg"); }
  std::string Profile() const { return folder.Windows("Setting\\Merowlind.ini"); }
};

// The report's group is shown with its fields chosen and marked among the fields to choose; a
// field added twice stays one row with one mark, and OK writes the group in the list's order.
TEST_F(TableColGroupDlgTest, TheReportsGroupIsEditedAndWrittenInOrder) {
  folder.Write("Setting/TableColGroup.cfg", "[股票]\r\n0=10058\r\n1=10047\r\n2=10049\r\n[两列]\r\n0=10058\r\n1=10067\r\n");
  CTableColGroupDlg dialog(&owner, IDD_TABLE_COL_GROUP);
  dialog.SetCurrentGroup("股票");
  std::vector<std::string> shown, marked;
  const INT_PTR result = Steps().Run(dialog, {[&](CTableColGroupDlg& d) {
    shown = Rows(d.Chosen());
    CString group;
    d.Groups().GetWindowText(group);
    EXPECT_EQ(group, "股票");
    const int change = RowOf(d.Available(), "涨跌");
    ASSERT_GE(change, 0);
    d.Available().SetCurSel(change);
    Steps::Click(d, IDC_COLGROUP_ADD);
    d.Available().SetCurSel(change);
    Steps::Click(d, IDC_COLGROUP_ADD);
    marked = Rows(d.Available());
    // The new field goes up before 现价.
    Steps::Click(d, IDC_COLGROUP_UP);
    Steps::Click(d, IDOK);
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(shown, (std::vector<std::string>{"代码", "名称", "现价"}));
  EXPECT_EQ(std::count(marked.begin(), marked.end(), "涨跌*"), 1);
  EXPECT_EQ(std::count(marked.begin(), marked.end(), "涨跌"), 0);
  EXPECT_EQ(std::count(marked.begin(), marked.end(), "现价*"), 1);
  EXPECT_EQ(Section(GroupFile(), "股票"), (std::vector<std::string>{"10058", "10047", "10050", "10049"}));
  EXPECT_EQ(Section(GroupFile(), "两列"), (std::vector<std::string>{"10058", "10067"}));
  EXPECT_EQ(dialog.GetChosenGroup(), "股票");
}

// A system group may not be left empty: OK is refused with its message and the file kept; save
// as puts 代码 and 名称 first and writes the new group under the name typed.
TEST_F(TableColGroupDlgTest, SystemGroupsStayFilledAndSaveAsPutsCodeAndNameFirst) {
  folder.Write("Setting/TableColGroup.cfg", "[股票]\r\n0=10058\r\n1=10047\r\n2=10049\r\n");
  {
    CTableColGroupDlg dialog(&owner, IDD_TABLE_COL_GROUP);
    dialog.SetCurrentGroup("股票");
    const INT_PTR result = Steps().Run(dialog, {[&](CTableColGroupDlg& d) {
      Steps::Click(d, IDC_COLGROUP_REMOVE_ALL);
      EXPECT_EQ(d.Chosen().GetCount(), 0);
      Steps::Click(d, IDOK);
      EXPECT_TRUE(::IsWindow(d.m_hWnd));
    }});
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], "系统字段分组不允许为空！");
    EXPECT_EQ(Section(GroupFile(), "股票"), (std::vector<std::string>{"10058", "10047", "10049"}));
  }
  CTableColGroupDlg dialog(&owner, IDD_TABLE_COL_GROUP);
  dialog.SetCurrentGroup("股票");
  Steps().Run(dialog, {[&](CTableColGroupDlg& d) {
                         Steps::Click(d, IDC_COLGROUP_REMOVE_ALL);
                         for (LPCSTR field : {"金额", "名称"}) {
                           d.Available().SetCurSel(RowOf(d.Available(), field));
                           Steps::Click(d, IDC_COLGROUP_ADD);
                         }
                         Steps::s_nested = [](HWND box) {
                           ::SetDlgItemText(box, IDC_PUBLIC_INPUT_EDIT, "我的分组");
                           ::PostMessage(box, WM_COMMAND, IDOK, 0);
                         };
                         Steps::Click(d, IDC_COLGROUP_SAVE_AS);
                       },
                       [&](CTableColGroupDlg& d) {
                         EXPECT_EQ(Rows(d.Chosen()), (std::vector<std::string>{"代码", "名称", "金额"}));
                         Steps::Click(d, IDCANCEL);
                       }});
  EXPECT_EQ(Section(GroupFile(), "我的分组"), (std::vector<std::string>{"10058", "10047", "10067"}));
  EXPECT_EQ(dialog.GetChosenGroup(), "我的分组");
  EXPECT_EQ(Section(GroupFile(), "股票"), (std::vector<std::string>{"10058", "10047", "10049"}));
}

// Deleting a group asks first; the answer No keeps it, Yes removes its section.
TEST_F(TableColGroupDlgTest, DeletingAGroupAsksAndRemovesItsSection) {
  folder.Write("Setting/TableColGroup.cfg", "[甲]\r\n0=10058\r\n[乙]\r\n0=10047\r\n");
  for (int answer : {IDNO, IDYES}) {
    host.answers = {answer};
    host.asked.clear();
    CTableColGroupDlg dialog(&owner, IDD_TABLE_COL_GROUP);
    dialog.SetCurrentGroup("甲");
    Steps().Run(dialog, {[&](CTableColGroupDlg& d) {
      Steps::Click(d, IDC_COLGROUP_DELETE);
      if (answer == IDYES) {
        EXPECT_EQ(Rows(d.Chosen()), (std::vector<std::string>{"名称"}));
      }
      Steps::Click(d, IDCANCEL);
    }});
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], "您确定删除命名为:\"甲\"的字段分组吗？");
    EXPECT_EQ(Section(GroupFile(), "甲").size(), answer == IDYES ? 0u : 1u);
  }
}

RankingMenuItem Record(LPCSTR key, const std::string& profile) {
  RankingMenuItem record{};
  ReadProfileBinary("排名菜单项目", key, &record, sizeof record, profile.c_str());
  return record;
}

// The ranking menu: a row with both names takes two consecutive ids, a row without names one with
// the column's name, a row never read one; the columns that cannot rank are dropped.
TEST_F(TableColGroupDlgTest, RankingItemsGetTheirCommandIdsInListOrder) {
  RankingMenuItem both{};
  both.columnId = 10050;
  strcpy(both.firstName, "跌最多");
  strcpy(both.secondName, "涨最多");
  RankingMenuItem none{};
  none.columnId = 10057;
  RankingMenuItem name{};
  name.columnId = 10047;
  WriteProfileBinary("排名菜单项目", "10050", &both, sizeof both, Profile().c_str());
  WriteProfileBinary("排名菜单项目", "10057", &none, sizeof none, Profile().c_str());
  WriteProfileBinary("排名菜单项目", "10047", &name, sizeof name, Profile().c_str());
  CTableColGroupDlg dialog(&owner, IDD_RANKING_MENU_ITEMS);
  std::string descending;
  Steps().Run(dialog, {[&](CTableColGroupDlg& d) {
    EXPECT_EQ(Rows(d.Chosen()), (std::vector<std::string>{"涨跌", "涨幅%", "名称"}));
    CString text;
    d.GetDlgItemText(IDC_COLGROUP_DESCENDING, text);
    descending = (LPCSTR)text;
    d.Available().SetCurSel(RowOf(d.Available(), "金额"));
    Steps::Click(d, IDC_COLGROUP_ADD);
    Steps::Click(d, IDOK);
  }});
  EXPECT_EQ(descending, "跌最多");
  CStringArray keys;
  ReadProfileSectionKeys("排名菜单项目", keys, Profile().c_str());
  EXPECT_EQ(keys.GetSize(), 3);
  const RankingMenuItem first = Record("10050", Profile());
  EXPECT_EQ(first.firstCommand, 27221);
  EXPECT_EQ(first.secondCommand, 27222);
  EXPECT_STREQ(first.secondName, "涨最多");
  const RankingMenuItem second = Record("10057", Profile());
  EXPECT_EQ(second.firstCommand, 27223);
  EXPECT_EQ(second.secondCommand, 0);
  EXPECT_STREQ(second.firstName, "涨幅%");
  const RankingMenuItem third = Record("10067", Profile());
  EXPECT_EQ(third.columnId, 10067);
  EXPECT_EQ(third.firstCommand, 27224);
  EXPECT_STREQ(third.firstName, "金额");
  EXPECT_EQ(Record("10047", Profile()).columnId, 0);
}

// The star-field axes: at most twenty fields, the names and codes not offered, each axis kept
// while the other is shown, and OK deletes the keys of empty places.
TEST_F(TableColGroupDlgTest, StarFieldAxesKeepTwentyFieldsAndDeleteEmptyPlaces) {
  const std::string profile = Profile();
  ::WritePrivateProfileString("星空图X", "29190", "10049", profile.c_str());
  ::WritePrivateProfileString("星空图X", "29191", "10050", profile.c_str());
  ::WritePrivateProfileString("星空图Y", "29211", "10057", profile.c_str());
  CTableColGroupDlg dialog(&owner, IDD_STAR_FIELD_AXES);
  std::vector<std::string> xShown, yShown, offered;
  Steps().Run(dialog, {[&](CTableColGroupDlg& d) {
    xShown = Rows(d.Chosen());
    offered = Rows(d.Available());
    Steps::Click(d, IDC_COLGROUP_REMOVE_ALL);
    d.CheckRadioButton(IDC_COLGROUP_AXIS_X, IDC_COLGROUP_AXIS_Y, IDC_COLGROUP_AXIS_Y);
    Steps::Click(d, IDC_COLGROUP_AXIS_Y);
    yShown = Rows(d.Chosen());
    Steps::Click(d, IDC_COLGROUP_ADD_ALL);
    Steps::Click(d, IDOK);
  }});
  EXPECT_EQ(xShown, (std::vector<std::string>{"现价", "涨跌"}));
  EXPECT_EQ(yShown, (std::vector<std::string>{"涨幅%"}));
  for (LPCSTR hidden : {"名称", "代码", "名称*", "代码*"})
    EXPECT_EQ(std::count(offered.begin(), offered.end(), hidden), 0) << hidden;
  ASSERT_FALSE(host.asked.empty());
  EXPECT_EQ(host.asked[0], "已超过可设置选项的最大数目，建议您删除一些不常用的选项");
  CStringArray keys;
  ReadProfileSectionKeys("星空图X", keys, profile.c_str());
  EXPECT_EQ(keys.GetSize(), 0);
  ReadProfileSectionKeys("星空图Y", keys, profile.c_str());
  EXPECT_EQ(keys.GetSize(), CTableColGroupDlg::kStarFieldPlaces);
  EXPECT_EQ(::GetPrivateProfileInt("星空图Y", "29211", 0, profile.c_str()), 10057);
}

// 关联设置: every page but the owner is offered, the stored relation shows chosen in its order, and
// OK stores the chosen pages' ids, each followed by ",", under the owner's id in the page's
// definition; a cancelled dialog keeps the stored relation.
TEST_F(TableColGroupDlgTest, RelatedPagesAreOfferedShownAndStoredUnderTheOwnersId) {
  ReleasePageSettings();
  PageSetting page;
  page.m_strName = "多单元";
  ASSERT_TRUE(GetPageSettings()->SetRelatedPages("2", "4,1,", &page));
  CStringArray names;
  CDWordArray ids;
  for (int id : {1, 2, 3, 4}) {
    CString name;
    name.Format("分析单元：%i", id);
    names.Add(name);
    ids.Add((DWORD)id);
  }
  std::string caption;
  std::vector<std::string> offered, shown;
  platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
  bool confirm = true;
  modals.step = [&](HWND hwnd, const std::string& title, int visit) {
    if (visit > 0) return true;
    auto* d = dynamic_cast<CTableColGroupDlg*>(CWnd::FromHandlePermanent(hwnd));
    if (!d) return false;
    caption = title;
    offered = Rows(d->Available());
    shown = Rows(d->Chosen());
    // 分析单元：4 leaves; 分析单元：3 joins and moves to the front.
    d->Chosen().SetCurSel(RowOf(d->Chosen(), "分析单元：4"));
    d->RemoveSelected();
    d->Available().SetCurSel(RowOf(d->Available(), "分析单元：3"));
    d->AddSelected();
    d->MoveSelected(-1);
    d->MoveSelected(-1);
    ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(confirm ? IDOK : IDCANCEL, BN_CLICKED), 0);
    return true;
  };
  EXPECT_EQ(RunRelatedPagesDialog(&owner, "分析单元：2", 2, names, ids, &page), IDOK);
  EXPECT_EQ(caption, "请给\" 分析单元：2 \"设定关联页面");
  EXPECT_EQ(offered, (std::vector<std::string>{"分析单元：1*", "分析单元：3", "分析单元：4*"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"分析单元：4", "分析单元：1"}));
  CStringArray stored;
  GetPageSettings()->ReadPageList("2", stored, &page);
  std::vector<std::string> ids2;
  for (INT_PTR i = 0; i < stored.GetSize(); ++i) ids2.push_back((LPCSTR)stored[i]);
  EXPECT_EQ(ids2, (std::vector<std::string>{"3", "1", ""}));

  confirm = false;
  modals.Clear();
  EXPECT_EQ(RunRelatedPagesDialog(&owner, "分析单元：2", 2, names, ids, &page), IDCANCEL);
  GetPageSettings()->ReadPageList("2", stored, &page);
  EXPECT_EQ(stored.GetSize(), 3);
  EXPECT_EQ(stored[0], "3");
  ReleasePageSettings();
}

}  // namespace
