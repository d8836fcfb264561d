// The page's views as the frame's services find them: the outermost page view, the search page's
// panes and right column, the page's own request pass, the file commands on pages that print
// nothing, and the context-help switch.
#include "PageFrameFixture.h"

#include "chartbase/PublicData.h"
#include "mfc/ControlBar.h"
#include "mfc/SplitterWnd.h"
#include "pageframe/ScopedHostRoles.h"

namespace {

// A page view that says it is the multi-stock view.
class CTestMultiView : public CTestPageView {
  DECLARE_DYNCREATE(CTestMultiView)
public:
  PageViewKind GetViewKind() const override { return PageViewKind::Multi; }
};
IMPLEMENT_DYNCREATE(CTestMultiView, CTestPageView)

struct Probe : CCmdUI {
  int enabled = -1;
  void Enable(BOOL on) override { enabled = on; }
};

// A bar of the main window of a given size, docked at an edge (or floating).
class CAreaBar : public CControlBar {
public:
  CAreaBar(CWnd* parent, int width, int height, DWORD align) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), parent, 0);
    SetBarStyle(align);
  }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
};

struct CAreaHost : CDockBarHost {
  CControlBar *function = nullptr, *second = nullptr, *status = nullptr, *tree = nullptr;
  CControlBar* GetFunctionDockBar() override { return function; }
  CControlBar* GetSecondDockBar() override { return second; }
  CControlBar* GetBar(UINT id) override { return id == 4099 ? status : id == 4101 ? tree : nullptr; }
};

class PageFrameViewsTest : public PageFrameTest {
protected:
  int FileCommandState(UINT id) {
    Probe probe;
    probe.m_nID = id;
    frame->OnUpdateFileCommands(&probe);
    return probe.enabled;
  }
};

TEST_F(PageFrameViewsTest, ThePageViewIsTheOutermostCutPageUnderTheFrame) {
  EXPECT_EQ(frame->GetPageView(), view);
  auto* inner = new CTestPageView;
  ASSERT_TRUE(inner->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), view, 5, nullptr));
  frame->SetActiveView(inner, FALSE);
  EXPECT_EQ(frame->GetCutPageView(), inner);
  EXPECT_EQ(frame->GetPageView(), view);
  EXPECT_EQ(frame->GetSearchPaneView(), frame->GetSingleView());  // no search page
  frame->SetActiveView(view, FALSE);
  inner->DestroyWindow();
}

TEST_F(PageFrameViewsTest, ThePagesOwnRequestGoesToTheCallersArraysOrIsFreed) {
  view->request = MakeAnswer(0x0201, 3, 28, 0);
  CPtrArray receivers, packets;
  CShortArray lengths;
  SHORT length = -1;
  frame->MakePageRequests(3, &length, &receivers, &packets, &lengths);
  EXPECT_EQ(length, 28);
  ASSERT_EQ(packets.GetSize(), 1);
  EXPECT_EQ(lengths[0], 28);
  EXPECT_EQ(receivers.GetSize(), 1);
  delete[] static_cast<BYTE*>(packets[0]);
  // Without arrays the packet is freed (the leak check of the build would tell).
  frame->MakePageRequests(4, &length, nullptr, nullptr, nullptr);
  EXPECT_EQ(view->asked, 2);
  EXPECT_EQ(view->lastSerial, 4);
}

TEST_F(PageFrameViewsTest, TheSearchPagesRightColumnShowsHidesAndComesBackAsLastChosen) {
  frame->MoveWindow(0, 0, 800, 500);
  auto* splitter = new CSplitterWnd;
  ASSERT_TRUE(splitter->CreateStatic(frame, 1, 2));
  CCreateContext context;
  ASSERT_TRUE(splitter->CreateView(0, 0, RUNTIME_CLASS(CTestPageView), CSize(500, 400), &context));
  ASSERT_TRUE(splitter->CreateView(0, 1, RUNTIME_CLASS(CTestPageView), CSize(0, 400), &context));
  CRect client;
  frame->GetClientRect(&client);
  splitter->MoveWindow(&client);
  frame->SetSearchSplitter(splitter);
  frame->LayoutSearchSplitter();
  EXPECT_EQ(frame->GetSearchPaneView(), splitter->GetPane(0, 0));
  auto right = [&] {
    int width = 0, minimum = 0;
    splitter->GetColumnInfo(1, width, minimum);
    return width;
  };
  // The layout gives the column 200 less the splitter's bars.
  const int shown = right();
  EXPECT_GT(shown, 150);
  frame->ShowRightColumn(0, 0);
  EXPECT_EQ(right(), 0);
  frame->ShowRightColumn(1, 0);
  EXPECT_EQ(right(), shown);
  frame->ShowRightColumn(0, 0);
  EXPECT_EQ(right(), 0);
  frame->ShowRightColumn(2, 0);  // the last choice again: still hidden
  EXPECT_EQ(right(), 0);
  frame->ShowRightColumn(1, 0);
  frame->ShowRightColumn(2, 0);
  EXPECT_EQ(right(), shown);
}

TEST_F(PageFrameViewsTest, PrintingIsNotOfferedOnMultiStockPagesAndContextHelpToggles) {
  EXPECT_EQ(FileCommandState(57607), 1);
  EXPECT_EQ(FileCommandState(57600), -1);  // outside 57606-57609: left as it is
  auto* multi = new CTestMultiView;
  ASSERT_TRUE(multi->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), frame, 6, nullptr));
  frame->SetActiveView(multi, FALSE);
  EXPECT_EQ(FileCommandState(57609), 0);
  frame->SetActiveView(view, FALSE);
  multi->DestroyWindow();

  CPublicData* settings = GetPublicData();
  settings->RemoveSwitches(0x10000000, 0);
  frame->SendMessage(WM_COMMAND, 57669);
  EXPECT_TRUE(settings->TestSwitch(0x10000000));
  frame->SendMessage(WM_COMMAND, 57669);
  EXPECT_FALSE(settings->TestSwitch(0x10000000));
}

TEST_F(PageFrameViewsTest, ThePageAreaIsTheMainWindowLessItsFrameAndItsShownDockedBars) {
  main->MoveWindow(100, 50, 1000, 700);
  const int fx = ::GetSystemMetrics(SM_CXFRAME), fy = ::GetSystemMetrics(SM_CYFRAME);
  CAreaHost host;
  ScopedHostRoles<CDockBarHost> bound(&host);
  CAreaBar left(main, 40, 10, CBRS_ALIGN_LEFT), top(main, 10, 30, CBRS_ALIGN_TOP), alsoLeft(main, 25, 10, CBRS_ALIGN_LEFT),
      bottom(main, 10, 20, CBRS_ALIGN_BOTTOM), floating(main, 70, 70, CBRS_ALIGN_RIGHT | CBRS_FLOATING),
      status(main, 10, 24, CBRS_ALIGN_BOTTOM), tree(main, 150, 10, CBRS_ALIGN_LEFT);
  auto area = [&] {
    CRect r;
    frame->GetPageAreaRect(&r);
    return r;
  };
  EXPECT_EQ(area(), CRect(100 + fx, 50, 1100 - fx, 750));  // no bars: the frame's width only
  host.function = &left;
  host.second = &top;
  EXPECT_EQ(area(), CRect(140 + fx, 80, 1100 - fx, 750));
  host.second = &alsoLeft;  // at the first bar's edge: not counted
  EXPECT_EQ(area(), CRect(140 + fx, 50, 1100 - fx, 750));
  left.ShowWindow(SW_HIDE);  // hidden: the second counts
  EXPECT_EQ(area(), CRect(125 + fx, 50, 1100 - fx, 750));
  host.function = &floating;
  host.second = &bottom;
  EXPECT_EQ(area(), CRect(100 + fx, 50, 1100 - fx, 730));
  host.status = &status;
  host.tree = &tree;
  EXPECT_EQ(area(), CRect(250 + fx, 50, 1100 - fx, 730 - 24 - fy * 3 / 2));
  for (CAreaBar* bar : {&left, &top, &alsoLeft, &bottom, &floating, &status, &tree}) bar->DestroyWindow();
}

}  // namespace
