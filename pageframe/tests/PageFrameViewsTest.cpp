// The page's views as the frame's services find them: the outermost page view, the search page's
// panes and right column, the page's own request pass, the file commands on pages that print
// nothing, and the context-help switch.
#include "PageFrameFixture.h"

#include "chartbase/PublicData.h"
#include "mfc/SplitterWnd.h"

namespace {

// A page view the frame takes for the multi-stock view (by class name).
class CViewMulti : public CViewCutPage {
  DECLARE_DYNCREATE(CViewMulti)
};
IMPLEMENT_DYNCREATE(CViewMulti, CViewCutPage)

struct Probe : CCmdUI {
  int enabled = -1;
  void Enable(BOOL on) override { enabled = on; }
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
  auto* inner = new CViewCutPage;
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
  ASSERT_TRUE(splitter->CreateView(0, 0, RUNTIME_CLASS(CViewCutPage), CSize(500, 400), &context));
  ASSERT_TRUE(splitter->CreateView(0, 1, RUNTIME_CLASS(CViewCutPage), CSize(0, 400), &context));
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
  auto* multi = new CViewMulti;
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

}  // namespace
