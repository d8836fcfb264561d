// The display helpers reach the program's one data tip: shown with its text, hidden, and given
// the tip colours and fonts of the display settings.
#include <gtest/gtest.h>

#include "chartbase/DrawingUtilities.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "uikit/QvDataTip.h"
#include "win32/Clock.h"

namespace desk = platform::desktop;

namespace {

// Time stands still unless a test moves the clock. The clock is declared before useClock, which
// refers to it, so it is also destroyed after it. Releasing the tip at the end keeps one test's
// tip and text out of the next.
struct DataTipTest : ::testing::Test {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  void TearDown() override {
    ReleaseDataTip();
    desk::Pump();
  }
  // The clock moves first: the pump can then deliver the timers that have fallen due.
  void Wait(int ms) {
    clock.Advance(ms);
    desk::Pump();
  }
};

TEST_F(DataTipTest, ShowsTheTextAfterTheDelayAndHidesAgain) {
  desk::MouseMove(300, 200);
  desk::Pump();
  ShowDataTip(0, 0, "连接/断开", "已连接");
  CQvDataTip* tip = GetDataTip();
  ASSERT_NE(nullptr, tip);
  Wait(900);
  ASSERT_TRUE(tip->IsWindowVisible());
  EXPECT_STREQ("连接/断开", tip->GetTitle());
  EXPECT_STREQ("已连接", tip->GetText());
  CString shown;
  tip->GetTextBox()->GetWindowText(shown);
  EXPECT_NE(-1, shown.Find("已连接"));

  HideDataTip();
  desk::Pump();
  EXPECT_FALSE(tip->IsWindowVisible());
  EXPECT_EQ(nullptr, CQvDataTip::GetShownTip());
}

TEST_F(DataTipTest, HidingWithoutATipMakesNone) {
  ReleaseDataTip();
  HideDataTip();
  EXPECT_EQ(nullptr, CQvDataTip::GetShownTip());
}

TEST_F(DataTipTest, TheSettingsHandTheTipTheirColoursByAddress) {
  CPublicData* settings = GetPublicData();
  // Defaults are built only into an empty list, so items that are already there keep their place
  // and colours.
  if (settings->GetColorItems()->GetSize() == 0) settings->BuildDefaultItems();
  CQvDataTip* tip = GetDataTip();
  ASSERT_NE(nullptr, tip);
  // A later change of the colour items shows in the tip without another call.
  const struct { int item; COLORREF* (CQvDataTip::*get)(); } cases[] = {
      {123, &CQvDataTip::GetTextBackColor},
      {124, &CQvDataTip::GetTextColor},
      {121, &CQvDataTip::GetTitleBackColor},
      {122, &CQvDataTip::GetTitleTextColor},
  };
  for (const auto& c : cases) {
    ColorSetting* item = settings->GetColorMember(c.item);
    ASSERT_NE(nullptr, item) << c.item;
    // Compares addresses, not colours: a tip with its own copy of the same colour would fail here.
    EXPECT_EQ(&item->color, (tip->*c.get)()) << c.item;
  }
}

TEST_F(DataTipTest, AScratchSettingsObjectLeavesTheTipAlone) {
  GetDataTip();
  COLORREF* before = GetDataTip()->GetTextBackColor();
  {
    // The inner block destroys the scratch object before the check, so an address taken from its
    // items would by then point at freed settings.
    CPublicData scratch;
    scratch.BuildDefaultItems();
  }
  EXPECT_EQ(before, GetDataTip()->GetTextBackColor());
}

}  // namespace
