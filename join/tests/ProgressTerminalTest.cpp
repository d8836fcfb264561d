// The waiting window of the terminal's jobs: a sector statistics run keeps going while its window
// shows, and another analysis report chosen while one runs stops the running one and opens.
#include <gtest/gtest.h>

#include "globals/Messages.h"
#include "jobs/calc/FormulaCalc.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "pageframe/FrameServices.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"
#include "rightgrids/GridIntensityReport.h"
#include "rightgrids/GridPhaseReport.h"
#include "settings/ProgressDlg.h"

namespace {

class ProgressTerminalTest : public terminal_testing::TerminalTest {
 protected:
  ProgressTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayTrading) {}
  static CString StatusOf(CProgressWindowLink* link) {
    auto* window = dynamic_cast<CProgressWindow*>(link);
    CString text;
    if (window && window->IsAlive()) window->GetDialog()->GetDlgItemText(IDC_PROGRESS_STATUS, text);
    return text;
  }
};

TEST_F(ProgressTerminalTest, TheSectorStatisticsWindowFollowsTheRunUntilItEnds) {
  ASSERT_TRUE(Start());
  CQvChildFrame* frame = terminal_testing::ActivePage();
  ASSERT_NE(frame, nullptr);
  frame->SendMessage(g_nMsgCompileData, 14, (LPARAM) "准备...");
  CProgressWindowLink* window = SharedProgressWindow();
  ASSERT_NE(window, nullptr) << "no progress window";
  EXPECT_TRUE(window->IsAlive());
  EXPECT_EQ(StatusOf(window), CString("准备..."));
  // A stock's result moves the window on; the run is not stopped.
  frame->SendMessage(g_nMsgCompileData, 13, 40);
  ASSERT_EQ(SharedProgressWindow(), window);
  EXPECT_EQ(StatusOf(window), CString("单股计算..."));
  frame->SendMessage(g_nMsgCompileData, 13, 150);
  EXPECT_EQ(StatusOf(window), CString("板块统计..."));
  EXPECT_FLOAT_EQ(dynamic_cast<CProgressWindow*>(window)->GetDialog()->m_bar.GetPos(), 0.5f);
  Shot("sector-statistics-progress");
  frame->SendMessage(g_nMsgCompileData, 14, 0);
  EXPECT_EQ(SharedProgressWindow(), nullptr);
}

TEST_F(ProgressTerminalTest, AnotherAnalysisReportChosenWhileOneRunsStopsItAndOpens) {
  ASSERT_TRUE(Start());
  app->m_pMainWnd->SendMessage(WM_COMMAND, ID_REPORT_STRENGTH, 0);
  Settle();
  ASSERT_TRUE(WaitFor([&] { return GetCalcState() == CALC_IDLE; }, 20000));
  Settle();
  // Run again on its page (the page frame's "Compile Data" command): the job reports through
  // messages to this thread, so it cannot end before the next command.
  terminal_testing::ActivePage()->SendMessage(g_nMsgCompileData, ID_REPORT_STRENGTH, 0);
  auto* first = DYNAMIC_DOWNCAST(CGridIntensityReport, terminal_testing::PageGridWindow(terminal_testing::ActivePage()));
  ASSERT_NE(first, nullptr) << "no strength report page";
  ASSERT_TRUE(first->IsRunning());
  CProgressWindowLink* window = SelectionProgressWindow();
  ASSERT_NE(window, nullptr) << "no progress window for the running report";
  EXPECT_TRUE(window->IsAlive());
  Shot("strength-report-running");
  app->m_pMainWnd->SendMessage(WM_COMMAND, ID_INTERVAL_TURNOVER, 0);
  Settle();
  auto* second = DYNAMIC_DOWNCAST(CGridPhaseReport, terminal_testing::PageGridWindow(terminal_testing::ActivePage()));
  ASSERT_NE(second, nullptr) << folder.Read("Setting/runlog.dat");
  EXPECT_EQ(folder.Read("Setting/runlog.dat").find("关闭报表错误"), std::string::npos);
  ASSERT_TRUE(WaitFor([&] { return GetCalcState() == CALC_IDLE && !second->IsRunning() && second->GetResultCount() > 0; },
                      20000));
  EXPECT_EQ(SelectionProgressWindow(), nullptr);
}

}  // namespace
