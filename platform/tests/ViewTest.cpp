// Views: a bordered view shows a sunken client edge in place of the flat border, and a frame whose
// view brings that edge gives up its own, so the edge is drawn once.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "mfc/Afx.h"

namespace {

class CPlainView : public CView {
  DECLARE_DYNCREATE(CPlainView)
public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

struct ViewTest : ::testing::Test {
  wintest::CleanDesktop clean;
};

// How far the client area lies inside the window on the left.
int Inset(CWnd* pWnd) {
  CRect window, client;
  pWnd->GetWindowRect(&window);
  pWnd->GetClientRect(&client);
  pWnd->ClientToScreen(&client);
  return client.left - window.left;
}

TEST_F(ViewTest, ABorderBecomesASunkenEdge) {
  struct Case {
    DWORD style;
    bool edge;
  } cases[] = {
      {WS_CHILD | WS_VISIBLE | WS_BORDER, true},
      {WS_CHILD | WS_VISIBLE, false},
  };
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "View", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge ? "bordered" : "borderless");
    CView* view = new CPlainView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, c.style, CRect(0, 0, 100, 100), frame, 100));
    EXPECT_FALSE(view->GetStyle() & WS_BORDER);
    EXPECT_EQ((view->GetExStyle() & WS_EX_CLIENTEDGE) != 0, c.edge);
    EXPECT_EQ(Inset(view), c.edge ? GetSystemMetrics(SM_CXEDGE) : 0);
    view->DestroyWindow();
  }
  frame->DestroyWindow();
}

TEST_F(ViewTest, AFrameLeavesTheEdgeToItsView) {
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CPlainView);
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "View", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr,
                            nullptr, 0, &context));
  CWnd* view = frame->GetDlgItem(AFX_IDW_PANE_FIRST);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->GetExStyle() & WS_EX_CLIENTEDGE);
  EXPECT_FALSE(frame->GetExStyle() & WS_EX_CLIENTEDGE);
  // The view fills the frame's client, its edge the only one.
  CRect frameClient, viewWindow;
  frame->GetClientRect(&frameClient);
  frame->ClientToScreen(&frameClient);
  view->GetWindowRect(&viewWindow);
  EXPECT_EQ(viewWindow, frameClient);
  frame->DestroyWindow();
}

}  // namespace
