// The roles the page frame asks of the program: each is bound on its own and answers alone for
// its own questions; a role left unbound answers as a terminal without that part, and one object
// that answers for several roles is bound in each of them and no other.
#include "pageframe/PageCommands.h"
#include "pageframe/ScopedHostRoles.h"
#include "pageframe/tests/PageFrameFixture.h"
#include "resources/Resource.h"

namespace {

// The bars of a main frame that has only the status bar.
class CStatusOnlyBars : public CBarSwitchHost {
public:
  BOOL CanRunCommand(UINT id) override { return id != ID_VIEW_MAIN_TOOLBAR && id != ID_VIEW_DRAW_TOOLBAR; }
  void ToggleBar(UINT id) override { toggled.push_back(id); }
  int IsBarVisible(UINT id) override { return id == ID_VIEW_STATUS ? 1 : -1; }
  std::vector<UINT> toggled;
};

// One object for the jobs and the dialogs.
class CJobsAndDialogs : public CJobHost, public CDialogHost {
public:
  int ReadIndicatorGroups(const void*, CPtrArray&) override { return 3; }
  BOOL HasDialogCommand(UINT) override { return TRUE; }
};

class HostRolesTest : public PageFrameTest {
protected:
  void TearDown() override {
    BindHost<CBarSwitchHost>(nullptr);
    BindHostRoles<CJobHost, CDialogHost>(nullptr);
    PageFrameTest::TearDown();
  }
};

TEST_F(HostRolesTest, ARoleBoundAloneAnswersForItsCommandsAndNoOther) {
  EXPECT_FALSE(IsHostBound<CBarSwitchHost>());
  EXPECT_EQ(Host<CBarSwitchHost>().IsBarVisible(ID_VIEW_STATUS), -1);
  CStatusOnlyBars bars;
  BindHost<CBarSwitchHost>(&bars);
  EXPECT_TRUE(IsHostBound<CBarSwitchHost>());
  EXPECT_EQ(&Host<CBarSwitchHost>(), &bars);
  // The frame offers the bar the main frame has and grays the ones it lacks.
  EXPECT_TRUE(frame->IsCommandOffered(ID_VIEW_STATUS));
  EXPECT_FALSE(frame->IsCommandOffered(ID_VIEW_MAIN_TOOLBAR));
  frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS);
  EXPECT_EQ(bars.toggled, std::vector<UINT>{ID_VIEW_STATUS});
  // The other roles keep their defaults: no dialog host, so its commands stay grayed.
  EXPECT_FALSE(IsHostBound<CDialogHost>());
  EXPECT_FALSE(frame->IsCommandOffered(ID_PAGE_NEW));
  CPtrArray groups;
  EXPECT_EQ(Host<CJobHost>().ReadIndicatorGroups(nullptr, groups), -1);
  BindHost<CBarSwitchHost>(nullptr);
  EXPECT_FALSE(IsHostBound<CBarSwitchHost>());
  EXPECT_TRUE(frame->IsCommandOffered(ID_VIEW_MAIN_TOOLBAR));
}

TEST_F(HostRolesTest, AnObjectOfSeveralRolesIsBoundInEachOfThemAndNoOther) {
  CJobsAndDialogs both;
  BindHostRoles<CJobHost, CDialogHost>(&both);
  EXPECT_EQ(&Host<CJobHost>(), static_cast<CJobHost*>(&both));
  EXPECT_EQ(&Host<CDialogHost>(), static_cast<CDialogHost*>(&both));
  CPtrArray groups;
  EXPECT_EQ(Host<CJobHost>().ReadIndicatorGroups(nullptr, groups), 3);
  EXPECT_TRUE(frame->IsCommandOffered(ID_PAGE_NEW));
  // The roles it does not name keep their defaults.
  EXPECT_FALSE(IsHostBound<CPageRegistryHost>());
  EXPECT_FALSE(IsHostBound<CBarSwitchHost>());
  BindHostRoles<CJobHost, CDialogHost>(nullptr);
  EXPECT_FALSE(IsHostBound<CJobHost>());
  EXPECT_FALSE(IsHostBound<CDialogHost>());
  EXPECT_EQ(Host<CJobHost>().ReadIndicatorGroups(nullptr, groups), -1);
  EXPECT_FALSE(frame->IsCommandOffered(ID_PAGE_NEW));
}

// The settings sheet's commands are run by the settings host: a dialog host that offers every
// dialog does not light them, a settings host that has the sheet does, and the sheet opens there.
class CSheetOnly : public CSettingsHost {
public:
  BOOL HasSettingsSheet() override { return TRUE; }
  int ShowSystemSettingsSheet(CQvChildFrame*, int position) override {
    positions.push_back(position);
    return 1;
  }
  std::vector<int> positions;
};

TEST_F(HostRolesTest, ACommandIsEnabledByTheRoleThatRunsIt) {
  CJobsAndDialogs dialogs;
  BindHostRoles<CJobHost, CDialogHost>(&dialogs);
  for (UINT id : {ID_SETTINGS_SHEET, ID_COLOR_SETTINGS, ID_FONT_SETTINGS, ID_DEFINE_PAGE})
    EXPECT_FALSE(frame->IsCommandOffered(id)) << id << " is lit by a role that cannot run it";
  // 打开/删除 is the page registry's chooser, not a dialog of the dialog host.
  EXPECT_FALSE(frame->IsCommandOffered(ID_PAGE_OPEN));
  CSheetOnly sheet;
  BindHost<CSettingsHost>(&sheet);
  EXPECT_TRUE(frame->IsCommandOffered(ID_SETTINGS_SHEET));
  frame->SendMessage(WM_COMMAND, ID_SETTINGS_SHEET);
  EXPECT_EQ(sheet.positions.size(), 1u);
  BindHost<CSettingsHost>(nullptr);
  EXPECT_FALSE(frame->IsCommandOffered(ID_SETTINGS_SHEET));
}

// A fake bound for a scope leaves its roles as they were on every way out: the normal end, an early
// return (what a failed assertion does), an exception; an inner scope gives the outer binding back.
TEST_F(HostRolesTest, AScopedBindingPutsBackWhatTheRolesHadOnEveryExit) {
  CJobsAndDialogs outer, inner;
  auto leaveEarly = [&](bool early) {
    ScopedHostRoles<CJobHost, CDialogHost> bound(&inner);
    if (early) return;
    EXPECT_EQ(&Host<CDialogHost>(), static_cast<CDialogHost*>(&inner));
  };
  {
    ScopedHostRoles<CJobHost, CDialogHost> bound(&outer);
    leaveEarly(true);
    EXPECT_EQ(&Host<CJobHost>(), static_cast<CJobHost*>(&outer));
    leaveEarly(false);
    EXPECT_EQ(&Host<CDialogHost>(), static_cast<CDialogHost*>(&outer));
    try {
      ScopedHostRoles<CJobHost> thrown(&inner);
      throw 1;
    } catch (int) {
    }
    EXPECT_EQ(&Host<CJobHost>(), static_cast<CJobHost*>(&outer));
  }
  EXPECT_FALSE(IsHostBound<CJobHost>());
  EXPECT_FALSE(IsHostBound<CDialogHost>());
}

}  // namespace
