// The history replay dialog: the interval of its play timer (a speed of 0 or less must not divide
// by zero), and the dialog over a page without K-line figures.
#include "settings/ReplayDlg.h"

#include <gtest/gtest.h>

#include "ModalSteps.h"
#include "display/Desktop.h"

namespace {

TEST(ReplayDlg, ThePlayTimerStepsAtTheSpeedPerMinuteWithASpeedOfAtLeastOne) {
  struct Case {
    int speed;
    UINT milliseconds;  // 60000 / max(speed, 1)
  } cases[] = {{120, 500}, {1, 60000}, {0, 60000}, {-5, 60000}, {7, 8571}, {60000, 1}, {1000000, 1}};
  for (const Case& c : cases) EXPECT_EQ(CReplayDlg::StepInterval(c.speed), c.milliseconds) << c.speed;
}

TEST(ReplayDlg, APageWithoutKLineFiguresShowsNothingToReplayAndAZeroSpeedPlaysSafely) {
  CWnd owner;  // the modal loop's idle messages go to it
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CRect(0, 0, 400, 300), nullptr, 0));
  CReplayDlg dialog(nullptr, &owner);
  CString position;
  BOOL jumpEnabled = TRUE, speedEnabled = TRUE;
  UINT speedShown = 0;
  using Steps = ModalSteps<CReplayDlg>;
  Steps().Run(dialog, {[&](CReplayDlg& d) {
    d.GetDlgItemText(IDC_REPLAY_POSITION, position);
    jumpEnabled = d.GetDlgItem(IDC_REPLAY_JUMP)->IsWindowEnabled();
    Steps::Click(d, ID_REPLAY_FORWARD_TEN);
    d.SetDlgItemText(IDC_REPLAY_SPEED, "0");
    d.SendMessage(WM_COMMAND, ID_REPLAY_PLAY, 0);
    speedEnabled = d.GetDlgItem(IDC_REPLAY_SPEED)->IsWindowEnabled();
    speedShown = d.GetDlgItemInt(IDC_REPLAY_SPEED, nullptr, FALSE);
    d.SendMessage(WM_COMMAND, ID_REPLAY_PAUSE, 0);
  }});
  EXPECT_EQ(std::string(position), "0/0");
  EXPECT_FALSE(jumpEnabled);  // no chart page
  EXPECT_FALSE(speedEnabled);  // while playing
  EXPECT_EQ(speedShown, 1u);
  EXPECT_EQ(dialog.m_bPlaying, 0);
  owner.DestroyWindow();
}

}  // namespace
