// Multiple documents: each opens in a child frame of the MDI frame's client, the newest is active
// and takes the commands, and closing it brings the next one forward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "mfc/Afx.h"

namespace {

// Titles of the documents whose view received command 2001, in order of arrival. It outlives a
// single test, so SetUp empties it.
std::vector<std::string> g_seen;

// The document, view and child frame are created by the template from their runtime classes, which
// is why they carry the DYNCREATE macros.
class CQuoteDoc : public CDocument {
  DECLARE_DYNCREATE(CQuoteDoc)
};
IMPLEMENT_DYNCREATE(CQuoteDoc, CDocument)

class CQuoteView : public CView {
  DECLARE_DYNCREATE(CQuoteView)
public:
  // CView leaves OnDraw pure virtual, so an empty body is needed before the view can be created.
  void OnDraw(CDC*) override {}
  // Records the title of the view's own document, which reveals the child a command was routed to.
  void OnRefresh() { g_seen.push_back((LPCSTR)GetDocument()->GetTitle()); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CQuoteView, CView)
BEGIN_MESSAGE_MAP(CQuoteView, CView)
  ON_COMMAND(2001, OnRefresh)
END_MESSAGE_MAP()

class CQuoteChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CQuoteChild)
};
IMPLEMENT_DYNCREATE(CQuoteChild, CMDIChildWnd)

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
};
IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

const platform::StringEntry kMdiStrings[] = {{5000, "\nQuote\nQuote\n\n\n\n"}, {5100, "Terminal"}};

// Builds an application with one MDI main frame and one document template, so a test can open
// documents straight away with OnFileNew. With a single template there is nothing to choose
// between, and no dialog appears.
struct MdiTest : ::testing::Test {
  wintest::CleanDesktop clean;
  CWinApp app;
  CMainFrame* frame = nullptr;
  void SetUp() override {
    g_seen.clear();
    // Must precede LoadFrame and the template, which look up 5100 and 5000. In the template string
    // the second newline-separated field, "Quote", is the base name for new documents, giving
    // Quote1, Quote2.
    platform::RegisterStrings(kMdiStrings);
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(5100));
    // Child frames are created under the application's main window, so this is set before a
    // document is opened.
    app.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    app.AddDocTemplate(new CMultiDocTemplate(5000, RUNTIME_CLASS(CQuoteDoc), RUNTIME_CLASS(CQuoteChild),
                                             RUNTIME_CLASS(CQuoteView)));
  }
  // Runs even when LoadFrame failed in SetUp, hence the window check. Documents close first, while
  // their child frames still have a parent. The frame is not deleted here, as an MFC frame deletes
  // itself once its window is destroyed.
  void TearDown() override {
    app.CloseAllDocuments(FALSE);
    if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
  }
};

TEST_F(MdiTest, DocumentsOpenInChildFramesAndTheActiveOneTakesCommands) {
  ASSERT_NE(frame->m_hWndMDIClient, nullptr);
  EXPECT_EQ(::GetDlgCtrlID(frame->m_hWndMDIClient), AFX_IDW_PANE_FIRST);
  app.OnFileNew();
  app.OnFileNew();
  EXPECT_EQ(app.GetOpenDocumentCount(), 2);
  CMDIChildWnd* active = frame->MDIGetActive();
  ASSERT_NE(active, nullptr);
  EXPECT_STREQ((LPCSTR)active->GetActiveDocument()->GetTitle(), "Quote2");
  // Child ids count up from AFX_IDM_FIRST_MDICHILD, so the second child has offset 1.
  EXPECT_EQ(::GetDlgCtrlID(active->m_hWnd), AFX_IDM_FIRST_MDICHILD + 1);

  // The main frame has no handler for 2001; the command passes through the active child to its
  // view's message map.
  frame->SendMessage(WM_COMMAND, 2001, 0);
  EXPECT_EQ(g_seen, std::vector<std::string>{"Quote2"});

  // Closing the active child closes its document and the other comes forward.
  active->SendMessage(WM_CLOSE);
  EXPECT_EQ(app.GetOpenDocumentCount(), 1);
  CMDIChildWnd* next = frame->MDIGetActive();
  ASSERT_NE(next, nullptr);
  frame->SendMessage(WM_COMMAND, 2001, 0);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"Quote2", "Quote1"}));
  CString title;
  frame->GetWindowText(title);
  // The document title stands without brackets because the child is not maximised.
  EXPECT_STREQ((LPCSTR)title, "Terminal - Quote1");
}

TEST_F(MdiTest, ActivatingAnotherChildRoutesCommandsToIt) {
  app.OnFileNew();
  CMDIChildWnd* first = frame->MDIGetActive();
  app.OnFileNew();
  frame->MDIActivate(first);
  EXPECT_EQ(frame->MDIGetActive(), first);
  frame->SendMessage(WM_COMMAND, 2001, 0);
  EXPECT_EQ(g_seen, std::vector<std::string>{"Quote1"});
  // With two children open, moving on from the first can only reach the other.
  frame->MDINext();
  EXPECT_NE(frame->MDIGetActive(), first);
}

TEST_F(MdiTest, AMaximisedChildShowsInTheDocumentMenuAndTheTitle) {
  // The documents' own menu bar replaces the frame's while one is active.
  HMENU shared = ::CreateMenu();
  ::AppendMenu(shared, MF_POPUP, (UINT_PTR)::CreatePopupMenu(), "文件(&F)");
  POSITION pos = app.GetFirstDocTemplatePosition();
  // Set before the first OnFileNew, so both documents come up with this bar. The cast holds
  // because SetUp adds a CMultiDocTemplate and nothing else.
  static_cast<CMultiDocTemplate*>(app.GetNextDocTemplate(pos))->m_hMenuShared = shared;
  app.OnFileNew();
  CMDIChildWnd* first = frame->MDIGetActive();
  app.OnFileNew();
  CMDIChildWnd* second = frame->MDIGetActive();
  second->MDIMaximize();
  CString title;
  frame->GetWindowText(title);
  EXPECT_STREQ((LPCSTR)title, "Terminal - [Quote2]");
  ASSERT_EQ(::GetMenu(frame->m_hWnd), shared);
  EXPECT_EQ(::GetMenuItemCount(shared), 5);  // icon, "文件", minimise, restore, close
  EXPECT_EQ(::GetSubMenu(shared, 0), ::GetSystemMenu(second->m_hWnd, FALSE));

  frame->MDIActivate(first);
  // The new child's icon and buttons replace the old ones; adding a second set to the 1 popup and
  // 4 items would give 9.
  EXPECT_EQ(::GetMenuItemCount(shared), 5);
  EXPECT_EQ(::GetSubMenu(shared, 0), ::GetSystemMenu(first->m_hWnd, FALSE));
  frame->GetWindowText(title);
  EXPECT_STREQ((LPCSTR)title, "Terminal - [Quote1]");

  // The close button's command closes the maximised child and its document.
  frame->SendMessage(WM_COMMAND, SC_CLOSE, 0);
  EXPECT_EQ(app.GetOpenDocumentCount(), 1);
  // The maximised state passes to the child that comes forward, so the bar keeps its extra items
  // until MDIRestore leaves the single popup.
  EXPECT_TRUE(frame->MDIGetActive()->IsZoomed());
  frame->MDIGetActive()->MDIRestore();
  EXPECT_EQ(::GetMenuItemCount(shared), 1);
  frame->GetWindowText(title);
  EXPECT_STREQ((LPCSTR)title, "Terminal - Quote2");
}

}  // namespace
