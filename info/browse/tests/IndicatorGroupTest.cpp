// Indicator combinations stored in the profile: reading, writing, names and the combo box.
#include <gtest/gtest.h>

#include "foundation/IniAccess.h"
#include "info/browse/IndicatorGroup.h"
#include "platform/testing/TempFolder.h"

namespace {

class IndicatorGroupTest : public ::testing::Test {
 protected:
  IndicatorGroupTest() : app("Merowlind") {
    free((void*)app.m_pszProfileName);
    app.m_pszProfileName = _strdup(folder.Windows("Merowlind.ini").c_str());
  }
  ~IndicatorGroupTest() override { FreeIndicatorGroups(groups); }
  CString Stored(LPCSTR name) {
    return ReadProfileStringCopy(kIndicatorGroupSection, name, "", app.m_pszProfileName);
  }
  platform::TempFolder folder;
  CWinApp app;
  CPtrArray groups;
};

const IndicatorGroup& At(const CPtrArray& list, int i) { return *static_cast<IndicatorGroup*>(list[i]); }

TEST_F(IndicatorGroupTest, PanesAndOverlaysReadAndWriteBackTheSameValue) {
  struct Case {
    const char* stored;
    int panes;
    const char* rewritten;
  } cases[] = {
      {"MA,VOL;MACD", 2, "MA,VOL;MACD"},
      {"VOL;;MACD;", 2, "VOL;MACD"},  // doubled and trailing separators read without empty panes
      {"KDJ,RSI,WR", 1, "KDJ,RSI,WR"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    WriteIndicatorGroup("组合", c.stored);
    FreeIndicatorGroups(groups);
    EXPECT_EQ(ReadIndicatorGroup("组合", groups), c.panes) << c.stored;
    EXPECT_EQ(SaveIndicatorGroupAs("组合", groups), 1);
    EXPECT_EQ(Stored("组合"), c.rewritten) << c.stored;
  }
  WriteIndicatorGroup("组合", "MA,VOL;MACD");
  FreeIndicatorGroups(groups);
  ReadIndicatorGroup("组合", groups);
  ASSERT_EQ(groups.GetSize(), 2);
  EXPECT_EQ(At(groups, 0).name, "MA");
  ASSERT_EQ(At(groups, 0).items.GetSize(), 1);
  EXPECT_EQ(At(groups, 0).items[0], "VOL");
  EXPECT_EQ(At(groups, 1).name, "MACD");
  EXPECT_EQ(At(groups, 1).items.GetSize(), 0);
  // The list is not cleared: a second read appends every pane again.
  EXPECT_EQ(ReadIndicatorGroup("组合", groups), 4);
  // A missing key reads as no panes.
  EXPECT_EQ(ReadIndicatorGroup("没有", groups), 4);
}

TEST_F(IndicatorGroupTest, NamelessPanesAndEmptyNamesWhenSaving) {
  auto* first = new IndicatorGroup;
  first->name = "VOL";
  auto* nameless = new IndicatorGroup;
  groups.Add(first);
  groups.Add(nameless);
  EXPECT_EQ(SaveIndicatorGroupAs("尾", groups), 1);
  EXPECT_EQ(Stored("尾"), "VOL;");
  CPtrArray back;
  EXPECT_EQ(ReadIndicatorGroup("尾", back), 1);
  FreeIndicatorGroups(back);
  EXPECT_EQ(SaveIndicatorGroupAs("", groups), 0);
  EXPECT_EQ(SaveIndicatorGroupAs(nullptr, groups), 0);
  CPtrArray none;
  EXPECT_EQ(SaveIndicatorGroupAs("空", none), 1);
  EXPECT_EQ(Stored("空"), "");
  CStringArray names;
  GetIndicatorGroupNames(names);
  EXPECT_EQ(names.GetSize(), 2);  // 尾 and 空
  WriteIndicatorGroup("空", nullptr);
  names.RemoveAll();
  GetIndicatorGroupNames(names);
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_EQ(names[0], "尾");
}

TEST_F(IndicatorGroupTest, NamesInFileOrderAndTheComboBox) {
  CStringArray names;
  EXPECT_EQ(GetIndicatorGroupNames(names), 0);  // no profile file yet
  folder.Write("Merowlind.ini", "[system]\r\na=1\r\n[我的收藏夹]\r\n缺省=VOL;MACD\r\n趋势=MA;VOL\r\n短线=KDJ\r\n");
  EXPECT_EQ(GetIndicatorGroupNames(names), 3);
  ASSERT_EQ(names.GetSize(), 3);
  EXPECT_EQ(names[0], "缺省");
  EXPECT_EQ(names[1], "趋势");
  EXPECT_EQ(names[2], "短线");
  EXPECT_EQ(GetIndicatorGroupNames(names), 6);  // appended

  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), &parent, 1));
  combo.AddString("旧");
  FillIndicatorGroupCombo(&combo);
  ASSERT_EQ(combo.GetCount(), 3);
  CString text;
  combo.GetLBText(1, text);
  EXPECT_EQ(text, "趋势");
  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD, CRect(0, 0, 100, 100), &parent, 2));
  list.AddString("旧");
  FillIndicatorGroupMenu(&list);
  EXPECT_EQ(list.GetCount(), 4);
  // An empty profile leaves the combo box as it was.
  folder.Write("Merowlind.ini", "");
  FillIndicatorGroupCombo(&combo);
  EXPECT_EQ(combo.GetCount(), 3);
  parent.DestroyWindow();
}

TEST_F(IndicatorGroupTest, WizardEntriesAndAFinishThatWaitsForItsPanes) {
  auto* wizard = new CDlgIndicatorGroupWizard(nullptr);
  ASSERT_TRUE(::IsWindow(wizard->m_hWnd));
  IndicatorGroupWizard() = wizard;
  CString caption;
  wizard->GetWindowText(caption);
  EXPECT_EQ(caption, CString("指标组合向导..."));
  for (int key : {3, 5, 5, 7}) {
    auto* entry = new CDlgIndicatorGroupWizard::Entry;
    entry->key = key;
    wizard->m_entries.Add(entry);
  }
  // Both neighbours of one key go; the others move up.
  wizard->RemoveEntry(5);
  ASSERT_EQ(wizard->m_entries.GetSize(), 2);
  EXPECT_EQ(wizard->FindEntry(5), nullptr);
  ASSERT_NE(wizard->FindEntry(7), nullptr);
  EXPECT_EQ(wizard->FindEntry(7), wizard->m_entries[1]);
  wizard->FreeEntries();
  EXPECT_EQ(wizard->m_entries.GetSize(), 0);
  // Not ready and no page to complete it: Finish leaves the window open.
  const HWND window = wizard->m_hWnd;
  wizard->OnFinish();
  EXPECT_TRUE(::IsWindow(window));
  // Ready: Finish closes it (no chart page to show the panes on), and the open wizard is cleared.
  wizard->m_panes.Add(new IndicatorGroup);
  wizard->m_bReady = 1;
  wizard->OnFinish();
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(IndicatorGroupWizard(), nullptr);
}

}  // namespace
