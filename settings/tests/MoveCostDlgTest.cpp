// The moving cost distribution settings: the two lists of day counts kept ascending with the free
// slots after the used ones, the limit of ten, and every change written to the profile at once.
#include "settings/MoveCostDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "ModalSteps.h"
#include "chartbase/CostDistribution.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "pageframe/ScopedHostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"
#include "settings/DlgPublicInput.h"
#include "testing/TempFolder.h"

namespace {

// The used values of a list as a plain walk over the slots finds them.
std::vector<int> Used(const int (&slots)[10], int count) {
  // Copies the first count slots; count must not exceed ten.
  std::vector<int> used;
  for (int i = 0; i < count; ++i) used.push_back(slots[i]);
  return used;
}

TEST(CostDaysList, AddingKeepsTheUsedSlotsAscendingAndTheFreeOnesAfter) {
  struct Case {
    const char* what;
    std::vector<int> adds;
    std::vector<int> expected;
    CostDaysChange last;
  } cases[] = {
      {"three in any order", {20, 5, 10}, {5, 10, 20}, CostDaysChange::Added},
      {"a count already held", {7, 3, 7}, {3, 7}, CostDaysChange::AlreadyThere},
      {"zero and negative", {4, 0, -2}, {4}, CostDaysChange::NotPositive},
      {"an eleventh", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, CostDaysChange::ListFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A record never stored is all zeros.
    int slots[10] = {};
    int count = 0;
    CostDaysChange last = CostDaysChange::Added;
    // Just the answer to the last add is kept. In the eleventh case 11 down to 2 fill the ten
    // slots, and 1 is refused even though it would sort to the front.
    for (int days : c.adds) last = AddCostDays(slots, count, days);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(Used(slots, count), c.expected);
    // The slots began as zeros, so the adds must also have turned the unused ones into -1. With
    // ten values held the loop has nothing to look at.
    for (int i = count; i < 10; ++i) EXPECT_EQ(slots[i], -1) << i;
  }
}

TEST(CostDaysList, RemovingCompactsAndTheOnlyOneLeavesAnEmptyList) {
  int slots[10] = {3, 8, 30, -1, -1, -1, -1, -1, -1, -1};
  int count = 3;
  // The argument is an index, not a day count: 3 is a value in the list, but with three used slots
  // the last valid index is 2.
  EXPECT_FALSE(RemoveCostDays(slots, count, 3));  // no such line
  // Index 1 takes out 8, and 30 moves down from slot 2 to slot 1.
  ASSERT_TRUE(RemoveCostDays(slots, count, 1));
  EXPECT_EQ(Used(slots, count), (std::vector<int>{3, 30}));
  ASSERT_TRUE(RemoveCostDays(slots, count, 0));
  // The first removal at 0 took 3 and moved 30 to the front, so the same index now removes the
  // last value.
  ASSERT_TRUE(RemoveCostDays(slots, count, 0));
  EXPECT_EQ(count, 0);
  for (int v : slots) EXPECT_EQ(v, -1);
}

// Shared by the tests of this fixture and emptied in SetUp, so answers one test did not use cannot
// reach the next.
std::deque<int> g_answers;

// The dialog with "添加"'s day count answered from a queue.
class CQueuedMoveCostDlg : public CMoveCostDlg {
 public:
  using CMoveCostDlg::CMoveCostDlg;
  int AskDays() override {
    // An empty queue gives 0, a day count that AddCostDays turns down as not positive.
    if (g_answers.empty()) return 0;
    const int days = g_answers.front();
    g_answers.pop_front();
    return days;
  }
};

// The cost settings and the switches belong to the whole process. SetUp keeps a copy and blanks
// the settings record, and TearDown puts both back, so a test may change them freely. The dialog
// host is declared before its binding, so the binding is undone while the host still exists.
struct MoveCostDlgTest : ::testing::Test {
  platform::TempFolder folder;
  AnsweringDialogHost dialogs{IDOK};
  ScopedHostRoles<CDialogHost> boundDialogs{&dialogs};
  CostDistributionSettings saved;
  DWORD switches = 0;
  CWnd owner;  // the modal loop's idle messages go to it

  void SetUp() override {
    ResetProgramDirCaches();
    folder.MakeFolder("Setting");
    // The default items are built when there are none yet; later tests in the same process find
    // them in place.
    if (GetPublicData()->GetColorItems()->GetSize() == 0) GetPublicData()->BuildDefaultItems();
    saved = *GetCostDistributionSettings();
    switches = GetPublicData()->m_switches[0];
    std::memset(static_cast<void*>(GetCostDistributionSettings()), 0, sizeof(CostDistributionSettings));
    g_answers.clear();
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               CRect(0, 0, 400, 300), nullptr, 0));
  }
  void TearDown() override {
    owner.DestroyWindow();
    *GetCostDistributionSettings() = saved;
    GetPublicData()->m_switches[0] = switches;
    platform::desktop::Pump();
  }
  // Joins the shown lines with a bar after each, so one string comparison checks texts, number and
  // order together.
  static std::string Lines(CMoveCostDlg& d) {
    std::string lines;
    for (int i = 0; i < d.m_list.GetCount(); ++i) lines += std::string(d.m_list.GetRecord(i)->strText) + "|";
    return lines;
  }
  // The record as the profile keeps it.
  CostDistributionSettings Stored() {
    CostDistributionSettings stored;
    // Filled with a pattern that is neither zeros nor a plausible record, so a read that left the
    // buffer alone could not pass for stored settings.
    std::memset(static_cast<void*>(&stored), 0x55, sizeof stored);
    ReadProfileBinary("UserData", "MoveCostData", &stored, sizeof stored, GetSpecialPath(SF_SETTING) + "Merowlind.ini");
    return stored;
  }
};

TEST_F(MoveCostDlgTest, AddedCountsShowInOrderOnTheirTabAndAreSavedAtOnce) {
  // Set before the dialog is built, as this switch decides which tab it opens on.
  GetPublicData()->AddSwitches(COST_SCHEME_FIRE, 0);
  g_answers = {20, 5, 10, 10};
  CQueuedMoveCostDlg dialog(&owner);
  std::string before, within;
  using Steps = ModalSteps<CQueuedMoveCostDlg>;
  // One step does the whole session from inside the modal loop. It copies what it needs into
  // locals, because the list can no longer be read once OK has closed the dialog.
  Steps().Run(dialog, {
      [&](CQueuedMoveCostDlg& d) {
        EXPECT_EQ(d.CurrentTab(), 0);  // the "火焰山" view shows the before list
        // Uses up the four queued answers 20, 5, 10 and 10; the second 10 is already held, which
        // leaves three lines.
        for (int i = 0; i < 4; ++i) Steps::Click(d, IDC_COST_ADD);
        before = Lines(d);
        // The within list is its own.
        d.ShowTab(1);
        // The clicks before emptied the queue, so the next one needs a fresh answer.
        g_answers = {3};
        Steps::Click(d, IDC_COST_ADD);
        within = Lines(d);
        Steps::Click(d, IDC_COST_TRIANGLE);
        Steps::Click(d, IDOK);
      },
  });
  EXPECT_EQ(before, "5天前成本分布|10天前成本分布|20天前成本分布|");
  EXPECT_EQ(within, "3天内成本分布|");
  EXPECT_TRUE(dialogs.asked.empty());  // the count already held added nothing and said nothing
  const CostDistributionSettings stored = Stored();
  // The triangle button stands for spread mode 1; the even button, in the next test, for mode 2.
  EXPECT_EQ(stored.spreadMode, 1);
  EXPECT_EQ(stored.agoCount, 3);
  EXPECT_EQ(Used(stored.agoDays, 3), (std::vector<int>{5, 10, 20}));
  EXPECT_EQ(stored.agoDays[3], -1);
  EXPECT_EQ(stored.withinCount, 1);
  EXPECT_EQ(stored.withinDays[0], 3);
}

TEST_F(MoveCostDlgTest, TheEleventhIsRefusedAndDeletingSelectsTheLineBefore) {
  CostDistributionSettings* s = GetCostDistributionSettings();
  // Fills the record directly with 1 to 10. The count has to be set along with the slots, since it
  // tells how many of them are used.
  for (int i = 0; i < 10; ++i) s->withinDays[i] = i + 1;
  s->withinCount = 10;
  s->spreadMode = 1;
  GetPublicData()->RemoveSwitches(COST_SCHEME_FIRE, 0);
  g_answers = {50};
  CQueuedMoveCostDlg dialog(&owner);
  std::string afterDelete;
  // Neither a valid index nor the -1 of a list without selection, so a step that never ran would
  // show in the comparison.
  int selected = -2;
  using Steps = ModalSteps<CQueuedMoveCostDlg>;
  Steps().Run(dialog, {
      [&](CQueuedMoveCostDlg& d) {
        EXPECT_EQ(d.CurrentTab(), 1);  // without the "火焰山" view, the within list
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_COST_TRIANGLE), BST_CHECKED);
        Steps::Click(d, IDC_COST_ADD);
        // Index 3 is the line for 4 days. After the deletion the selection goes to index 2, the
        // line for 3 days.
        d.m_list.SetCurSel(3);
        Steps::Click(d, IDC_COST_DELETE);
        afterDelete = Lines(d);
        selected = d.m_list.GetCurSel();
        Steps::Click(d, IDC_COST_EVEN);
        // Leaves by Cancel, yet the stored record below has the deletion and the new mode: each
        // change was written when it was made, and Cancel takes none back.
        Steps::Click(d, IDCANCEL);
      },
  });
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"现在最多只能设置10组数据"});
  EXPECT_EQ(afterDelete, "1天内成本分布|2天内成本分布|3天内成本分布|5天内成本分布|6天内成本分布|7天内成本分布|"
                         "8天内成本分布|9天内成本分布|10天内成本分布|");
  EXPECT_EQ(selected, 2);
  const CostDistributionSettings stored = Stored();
  EXPECT_EQ(stored.spreadMode, 2);
  EXPECT_EQ(stored.withinCount, 9);
  // Nine values fill slots 0 to 8, so the slot that held 10 must be marked free again.
  EXPECT_EQ(stored.withinDays[9], -1);
}

// "添加" asks in the public input box: digits only, and a cancelled box adds nothing.
TEST_F(MoveCostDlgTest, TheInputBoxGivesTheDayCount) {
  // The plain dialog, not the queued one, so its own AskDays runs and opens the real input box.
  CMoveCostDlg dialog(&owner);
  std::string lines;
  using Steps = ModalSteps<CMoveCostDlg>;
  Steps().Run(dialog, {
      [&](CMoveCostDlg& d) {
        d.ShowTab(0);
        // Has to be set before the click, which does not return until the input box is closed. It
        // serves one box, so the second click finds no answer waiting.
        Steps::s_nested = [](HWND box) {
          ::SetDlgItemText(box, IDC_PUBLIC_INPUT_EDIT, "15");
          ::PostMessage(box, WM_COMMAND, IDOK, 0);
        };
        Steps::Click(d, IDC_COST_ADD);
        Steps::Click(d, IDC_COST_ADD);  // cancelled by the steps
        lines = Lines(d);
        Steps::Click(d, IDOK);
      },
  });
  EXPECT_EQ(lines, "15天前成本分布|");
}

}  // namespace
