// The history window: one top-level window per process whose two panes show a stock's past day,
// step day by day, take answers only while shown and hide when closed.
#include "pageframe/HistoryWindow.h"
#include "pageframe/PageCommands.h"
#include "pageframe/tests/PageFrameFixture.h"

namespace {

// A pane that records the targets and answers it is given.
class CHistoryTestPane : public CView, public CHistoryPaneLink {
  // The history window receives the pane only as a runtime class, so the class must be able to
  // create itself dynamically.
  DECLARE_DYNCREATE(CHistoryTestPane)
public:
  void OnDraw(CDC*) override {}
  void ShowHistoryTarget(const StockItemInfo& target, int date, CStockInfo*, BOOL first) override {
    targets.push_back(target);
    dates.push_back(date);
    firsts += first ? 1 : 0;
  }
  void DispatchAnswer(WPARAM, LPARAM) override { ++dispatched; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Counts the answer message and then still passes it to CView, so the pane otherwise behaves
    // like a normal view.
    if (message == g_nMsgTevCommData) ++answers;
    return CView::WindowProc(message, wParam, lParam);
  }
  std::vector<StockItemInfo> targets;
  std::vector<int> dates;
  int firsts = 0, answers = 0, dispatched = 0;
};
IMPLEMENT_DYNCREATE(CHistoryTestPane, CView)

class CDateHost : public CDialogHost {
public:
  BOOL ChooseHistoryDate(int& date) override {
    ++asked;
    // With chosen at 0 the date goes back as it came in, which stands for a user who confirms the
    // dialog without changing anything.
    date = chosen ? chosen : date;
    return TRUE;
  }
  BOOL HasDialogCommand(UINT id) override { return hasDateDialog || CDialogHost::HasDialogCommand(id); }
  int chosen = 0, asked = 0;
  BOOL hasDateDialog = TRUE;
};

class HistoryWindowTest : public PageFrameTest {
protected:
  void SetUp() override {
    PageFrameTest::SetUp();
    // The pane classes have to be set before a test asks for the history window, because its panes
    // are created from them. Both sides use the same class, which is what makes the casts in Quote
    // and Right valid.
    SetHistoryPaneClasses(RUNTIME_CLASS(CHistoryTestPane), RUNTIME_CLASS(CHistoryTestPane));
    BindHost<CDialogHost>(&host);
    list = AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 1)}, {{0x1101, "600000", "浦发银行", "PFYH", 1000}});
    ClearOpenWindowParam(&record);
    record.nCommand = 40003;
    record.nDate = 20240105;
    record.pStock = list->GetStock(0);
  }
  void TearDown() override {
    // Closing only hides the window, so it must be destroyed here or the next test would get the
    // old one with its recorded targets. FALSE asks for an existing window without creating one.
    if (CHisFrameWnd* history = GetHistoryMainWnd(FALSE)) history->GetParentFrame()->DestroyWindow();
    BindHost<CDialogHost>(nullptr);
    SetHistoryPaneClasses(nullptr, nullptr);
    PageFrameTest::TearDown();
  }
  CHistoryTestPane* Quote(CHisFrameWnd* history) { return static_cast<CHistoryTestPane*>(history->GetQuotePane()); }
  CHistoryTestPane* Right(CHisFrameWnd* history) { return static_cast<CHistoryTestPane*>(history->GetRightPane()); }

  CDateHost host;
  CStockList* list = nullptr;
  OpenWindowParam record;
};

TEST_F(HistoryWindowTest, OpeningTwiceReusesThePanesAndOnlyChangesDateAndTitle) {
  EXPECT_EQ(GetHistoryMainWnd(FALSE), nullptr);
  CHisFrameWnd* history = GetHistoryMainWnd(TRUE);
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(GetHistoryMainWnd(TRUE), history);
  EXPECT_EQ(history->ExecuteCommand(40003, &record), 0);
  CHistoryTestPane* quote = Quote(history);
  ASSERT_NE(quote, nullptr);
  // The title adds the weekday to the date: 5 January 2024 was a Friday.
  EXPECT_EQ(history->GetTitleText(), CString("2024/01/05 五"));
  record.nDate = 20240108;
  history->OpenHistoryDay(40003, &record);
  EXPECT_EQ(Quote(history), quote);
  // Only the first opening may set the first flag; the second one reaches the same pane as a mere
  // change of day.
  EXPECT_EQ(quote->firsts, 1);
  ASSERT_EQ(quote->targets.size(), 2u);
  EXPECT_EQ(quote->targets[1].category, 96);
  EXPECT_EQ(quote->targets[1].flags, 0x20030u);
  EXPECT_EQ(quote->dates, (std::vector<int>{20240105, 20240108}));
  EXPECT_EQ(history->GetTitleText(), CString("2024/01/08 一"));
  EXPECT_EQ(history->OpenHistoryDay(40003, nullptr), 0);
}

TEST_F(HistoryWindowTest, DaysStepAcrossMonthEndsAndAnUnchangedDateReopensNothing) {
  EXPECT_EQ(StepPackedDate(20240131, 1), 20240201);
  // 2024 is a leap year, so the day before 1 March is the 29th.
  EXPECT_EQ(StepPackedDate(20240301, -1), 20240229);
  CHisFrameWnd* history = GetHistoryMainWnd(TRUE);
  ASSERT_NE(history, nullptr);
  record.nDate = 20231231;
  history->OpenHistoryDay(40003, &record);
  auto* window = static_cast<CHisMainWnd*>(history->GetParentFrame());
  window->StepHistoryDay(1);
  EXPECT_EQ(history->GetRecord()->nDate, 20240101);
  // A step of 0 does not move the date but asks the host for one.
  window->StepHistoryDay(0);  // the dialog keeps the date
  EXPECT_EQ(host.asked, 1);
  // Two targets: the opening and the step to 1 January. The confirmed but unchanged date added
  // none.
  EXPECT_EQ(Quote(history)->targets.size(), 2u);
  host.chosen = 20230601;
  window->StepHistoryDay(0);
  EXPECT_EQ(history->GetRecord()->nDate, 20230601);
  EXPECT_EQ(history->GetRecord()->pStep, nullptr);
  // Without the host's date dialog the date button is grayed.
  struct Probe : CCmdUI {
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on; }
  } probe;
  probe.m_nID = 33409;
  window->OnCmdMsg(33409, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  EXPECT_EQ(probe.enabled, 1);
  host.hasDateDialog = FALSE;
  window->OnCmdMsg(33409, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  EXPECT_EQ(probe.enabled, 0);
}

TEST_F(HistoryWindowTest, AnswersReachThePanesOnlyWhileTheWindowIsShownAndClosingHides) {
  CHisFrameWnd* history = GetHistoryMainWnd(TRUE);
  ASSERT_NE(history, nullptr);
  history->OpenHistoryDay(40003, &record);
  CWnd* window = history->GetParentFrame();
  CommNotice notice{};
  window->ShowWindow(SW_HIDE);
  frame->DispatchAnswer(&notice);
  // An answer that arrives while the window is hidden is dropped, not kept: after showing, the
  // count is 1 and not 2.
  EXPECT_EQ(Quote(history)->answers, 0);
  window->ShowWindow(SW_SHOWNORMAL);
  frame->DispatchAnswer(&notice);
  EXPECT_EQ(Quote(history)->answers, 1);
  // The panes are served in different ways: the quote pane gets the answer as a window message,
  // the right pane through DispatchAnswer.
  EXPECT_EQ(Right(history)->dispatched, 1);

  // Pressing the button on the close box is enough to hide the window. The window itself must
  // survive, since later openings reuse it.
  window->SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, 0);
  EXPECT_TRUE(::IsWindow(window->m_hWnd));
  EXPECT_FALSE(window->IsWindowVisible());
}

TEST_F(HistoryWindowTest, ANarrowWindowLeavesTheQuotePaneNoWidth) {
  CHisFrameWnd* history = GetHistoryMainWnd(TRUE);
  ASSERT_NE(history, nullptr);
  history->OpenHistoryDay(40003, &record);
  history->GetParentFrame()->MoveWindow(0, 0, 150, 300);
  history->RecalcPanes();
  CRect client;
  history->GetClientRect(&client);
  // Makes sure that the window really became narrower than 200 pixels, the case this test is
  // about.
  ASSERT_LT(client.Width(), 200);
  int width = -1, minimum = -1;
  history->GetSplitter()->GetColumnInfo(0, width, minimum);
  EXPECT_EQ(width, 0);
  history->GetSplitter()->GetColumnInfo(1, width, minimum);
  EXPECT_GT(width, 0);  // the right pane takes what there is
}

}  // namespace
