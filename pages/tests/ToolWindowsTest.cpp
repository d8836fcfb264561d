// The floating tool window hides on a key and passes the key to the page view, hides once the
// cursor has left it; the browser wrapper passes every navigation but the first of the process.
#include "PagesFixture.h"
#include "pages/BrowseWnd.h"
#include "pages/QvMiniFrameWnd.h"

namespace {

// Checks two windows by calling their handlers directly, with receivers that record what is passed
// on. CToolKeyView stands in the active page frame and takes the key pressed in the tool window;
// CNavigationSink is the browser's parent and takes its navigations. Both tests touch process-wide
// state, the page layer services and the navigation record, so it is reset around them.
class CToolKeyView : public CViewCutPage {
  DECLARE_DYNCREATE(CToolKeyView)
 public:
  int OnKeyDown(UINT key, UINT, UINT) override {
    m_keys.push_back(key);
    return 1;
  }
  std::vector<UINT> m_keys;
};
IMPLEMENT_DYNCREATE(CToolKeyView, CViewCutPage)

CFrameWnd* g_active = nullptr;
CFrameWnd* ActiveToolFrame() { return g_active; }

class ToolWindowTest : public PagesTest {
 protected:
  // Puts a default service table back first, so nothing can ask for the active frame once the page
  // is taken down.
  void TearDown() override {
    GetPageLayerServices() = PageLayerServices();
    g_active = nullptr;
    PagesTest::TearDown();
  }
};

TEST_F(ToolWindowTest, AKeyHidesTheToolWindowAndReachesThePageView) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CToolKeyView), &frame);
  CToolKeyView* view = static_cast<CToolKeyView*>(ViewOf(doc, 0));
  g_active = frame;
  GetPageLayerServices().activeFrame = ActiveToolFrame;

  CQvMiniFrameWnd* tools = new CQvMiniFrameWnd;
  ASSERT_TRUE(tools->Create(nullptr, "工具", WS_POPUP | WS_CAPTION, CRect(100, 100, 300, 160)));
  EXPECT_GT(tools->GetToolBar()->GetButtonCount(), 0);
  tools->ShowWithAutoHide(SW_SHOW);
  ASSERT_TRUE(tools->IsWindowVisible());
  MSG key{tools->m_hWnd, WM_KEYDOWN, VK_F5, 0};
  tools->PreTranslateMessage(&key);
  EXPECT_FALSE(tools->IsWindowVisible());
  ASSERT_EQ(view->m_keys.size(), 1u);
  EXPECT_EQ(view->m_keys[0], (UINT)VK_F5);

  // Auto-hide: shown again with the cursor outside, the next tick hides it and ends the timer.
  tools->ShowWithAutoHide(SW_SHOW);
  ASSERT_NE(tools->GetAutoHideTimer(), 0u);
  ::SetCursorPos(5, 5);
  // The tick is delivered by hand with the window's own address as timer id, so the test need not
  // wait.
  tools->OnTimer((UINT_PTR)tools);
  EXPECT_FALSE(tools->IsWindowVisible());
  EXPECT_EQ(tools->GetAutoHideTimer(), 0u);
  tools->DestroyWindow();
}

class CNavigationSink : public CWnd, public CBrowseNavigateSink {
 public:
  void OnBeforeNavigate2(LPCSTR url, DWORD, LPCSTR, const CByteArray& post, LPCSTR, BOOL*) override {
    m_urls.push_back(url);
    m_posted = (int)post.GetSize();
  }
  std::vector<std::string> m_urls;
  // Starts at -1, so a navigation with an empty post (0) differs from none at all.
  int m_posted = -1;
};

TEST(BrowseWnd, TheFirstNavigationOfTheProcessIsNotPassedOn) {
  // What counts as first is kept in this record, so it is cleared in case an earlier test
  // navigated.
  GetNavigationRecord() = NavigationRecord();
  CNavigationSink parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "html", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  CQvBrowseWnd browser;
  ASSERT_TRUE(browser.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &parent, CQvBrowseWnd::kBrowserId));
  browser.OnBeforeNavigate2("first.htm", 0, nullptr, nullptr, 0, nullptr, nullptr);
  EXPECT_TRUE(parent.m_urls.empty());
  EXPECT_EQ(GetNavigationRecord().url, CString("first.htm"));
  // The bytes have no terminator; the length 3 is passed beside them.
  const BYTE form[] = {'a', '=', '1'};
  browser.OnBeforeNavigate2("second.htm", 0, nullptr, form, 3, nullptr, nullptr);
  ASSERT_EQ(parent.m_urls.size(), 1u);
  EXPECT_EQ(parent.m_urls[0], "second.htm");
  EXPECT_EQ(parent.m_posted, 3);
  browser.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
