// The waiting window of the page frame's jobs: its status line, log and bar, and what its stop
// button does in each mode; the page frame's view of it outlives a window the user closed.
#include "settings/ProgressDlg.h"

#include <gtest/gtest.h>

#include <string>

#include "display/Desktop.h"
#include "pageframe/QvChildFrame.h"
#include "pageframe/ScopedHostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"

namespace {

// Stands in for the job host and counts how often a window asks for the calculation to be stopped.
struct CountingJobs : CJobHost {
  void StopFormulaCalc() override { ++stops; }
  int stops = 0;
};

// Binds a dialog host that records its questions and a job host that counts stops, so the effect
// of a button can be read from both. Each host is declared before its binding and so outlives it.
// TearDown also clears the install flag, which the whole process shares.
struct ProgressDlgTest : ::testing::Test {
  AnsweringDialogHost dialogs{IDYES};
  CountingJobs jobs;
  ScopedHostRoles<CDialogHost> boundDialogs{&dialogs};
  ScopedHostRoles<CJobHost> boundJobs{&jobs};
  CWnd owner;
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               CRect(0, 0, 600, 400), nullptr, 0));
  }
  void TearDown() override {
    owner.DestroyWindow();
    *GetInstallRunningFlag() = 0;
    platform::desktop::Pump();
  }
  static CString Text(CWnd* dialog, UINT id) {
    CString text;
    dialog->GetDlgItem(id)->GetWindowText(text);
    return text;
  }
};

TEST_F(ProgressDlgTest, StatusLinesGoToTheLineAndTheLogAndTheBarTakesAFraction) {
  CProgressWindow window(&owner);
  ASSERT_TRUE(window.IsAlive());
  CProgressDlg* dialog = window.GetDialog();
  CString caption;
  dialog->GetWindowText(caption);
  EXPECT_EQ(caption, CString("请等待..."));
  EXPECT_EQ(Text(dialog, IDCANCEL), CString("关闭"));
  window.SetText("准备...");
  window.SetText("单股计算...");
  window.SetPos(0.4f);
  EXPECT_EQ(Text(dialog, IDC_PROGRESS_STATUS), CString("单股计算..."));
  // The log keeps every status text, each ended by a line break, while the status line holds the
  // last one alone.
  EXPECT_EQ(Text(dialog, IDC_PROGRESS_LOG), CString("准备...\r\n单股计算...\r\n"));
  EXPECT_FLOAT_EQ(dialog->m_bar.GetPos(), 0.4f);
  // The callback: total 0 leaves the bar, a restart puts it back to 0.
  EXPECT_EQ(dialog->ReportProgress(5, 0, FALSE, ""), 1);
  // With a total of 0 there is no fraction to work out, so the 0.4 set before has to stand.
  EXPECT_FLOAT_EQ(dialog->m_bar.GetPos(), 0.4f);
  EXPECT_EQ(dialog->ReportProgress(3, 4, FALSE, nullptr), 1);
  // 3 of 4 gives 0.75. The same figures with the restart flag give 0, so the flag wins over the
  // fraction.
  EXPECT_FLOAT_EQ(dialog->m_bar.GetPos(), 0.75f);
  EXPECT_EQ(dialog->ReportProgress(3, 4, TRUE, nullptr), 1);
  EXPECT_FLOAT_EQ(dialog->m_bar.GetPos(), 0.0f);
  // The log is folded away at first and shown by 详细信息.
  CRect folded, log;
  dialog->GetWindowRect(&folded);
  dialog->GetDlgItem(IDC_PROGRESS_LOG)->GetWindowRect(&log);
  // Both rectangles are in screen coordinates: the folded window ends above the bottom of the log.
  EXPECT_LT(folded.bottom, log.bottom);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROGRESS_DETAILS, BN_CLICKED), 0);
  CRect open;
  dialog->GetWindowRect(&open);
  // The log was measured before the click, so this also needs opening to leave its place alone and
  // to move just the window's lower edge, to 5 pixels below it.
  EXPECT_EQ(open.bottom, log.bottom + 5);
}

TEST_F(ProgressDlgTest, TheStopButtonActsByTheMode) {
  // Each row gives the mode, the install flag and the user's answer, then the stops, whether the
  // window lives and the questions expected. In processing mode the question depends on the flag:
  // with 0 the window closes unasked, so the answer No in that row has no effect.
  const struct {
    int mode;
    int processing;
    int answer;
    int stops;
    bool alive;
    int questions;
  } cases[] = {
      {PROGRESS_FORMULA_JOB, 0, IDYES, 1, false, 0},
      {PROGRESS_CONFIRMED_FORMULA, 0, IDNO, 0, true, 1},
      {PROGRESS_CONFIRMED_FORMULA, 0, IDYES, 1, false, 1},
      {PROGRESS_PROCESSING, 1, IDNO, 0, true, 1},
      {PROGRESS_PROCESSING, 1, IDYES, 0, false, 1},
      {PROGRESS_PROCESSING, 0, IDNO, 0, false, 0},
      {PROGRESS_PLAIN, 0, IDNO, 0, false, 0},
      {PROGRESS_HIDE, 0, IDNO, 0, true, 0},
  };
  for (const auto& c : cases) {
    jobs.stops = 0;
    dialogs.asked.clear();
    dialogs.answer = c.answer;
    *GetInstallRunningFlag() = c.processing;
    CProgressWindow window(&owner);
    window.SetMode(c.mode);
    window.Show();
    // Sent rather than posted, so the button's handler has finished before the counts are
    // compared.
    window.GetDialog()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(jobs.stops, c.stops) << c.mode;
    EXPECT_EQ(window.IsAlive(), c.alive) << c.mode;
    EXPECT_EQ((int)dialogs.asked.size(), c.questions) << c.mode;
    // Hiding leaves the window alive, so its dialog can still be asked whether it is visible.
    if (c.mode == PROGRESS_HIDE) {
      EXPECT_FALSE(window.GetDialog()->IsWindowVisible());
    }
    // The processing flag goes with a processing window.
    if (c.mode == PROGRESS_PROCESSING && !c.alive) {
      EXPECT_EQ(*GetInstallRunningFlag(), 0);
    }
    // Texts for a closed window are dropped.
    window.SetText("x");
    window.SetPos(1.0f);
  }
}

TEST_F(ProgressDlgTest, TheFramesCancelStopsAConfirmedJobWithoutAsking) {
  // Made with new and ended by Destroy instead of delete; the pointer is not used after that call.
  auto* window = new CProgressWindow(&owner);
  window->SetMode(PROGRESS_CONFIRMED_FORMULA);
  window->Cancel();
  // The stop button asks one question in this mode, while Cancel from the frame goes straight to
  // the stop and closes the window.
  EXPECT_EQ(jobs.stops, 1);
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_FALSE(window->IsAlive());
  window->Destroy();
}

}  // namespace
