// The main frame passes the registered messages on to the active page frame unchanged and answers
// with the page's answer; the stock-code message of companion programs becomes a page target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppResources.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "chartbase/MainDataObject.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "market/MarketTable.h"
#include "testing/TempFolder.h"
#include "app/tests/TestApp.h"

namespace {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::string code;
};
std::vector<Received> g_received;

// A page frame as the main frame finds it: by its class name.
class CQvChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CQvChildFrame)
public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= 0xC000) {
      Received r{message, wParam, lParam, {}};
      if (message == g_nMsgCompileDragData && wParam == 0x1000) {
        const StockScope* scope = reinterpret_cast<const StockScope*>(lParam);
        r.code.assign(scope->code.szCode, 6);
      }
      g_received.push_back(r);
      return 40 + (LRESULT)g_received.size();
    }
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(CQvChildFrame, CMDIChildWnd)

struct ForwardingTest : ::testing::Test {
  platform::TempFolder folder;
  CMainFrame* frame = nullptr;
  CWnd* savedMain = nullptr;

  void SetUp() override {
    ResetProgramDirCaches();
    app::RegisterAppResources();
    folder.MakeFolder("Setting");
    g_received.clear();
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
    frame->ShowWindow(SW_SHOW);
    TheTestApp().m_pMainWnd = frame;
    GetPageTemplateLink().pageFrameClass = RUNTIME_CLASS(CQvChildFrame);
  }
  void TearDown() override {
    SetLastCreatedPageFrame(nullptr);
    TheTestApp().m_pMainWnd = nullptr;
    GetPageTemplateLink().pageFrameClass = nullptr;
    if (::IsWindow(AfxHwndOf(frame))) frame->DestroyWindow();
    platform::desktop::Pump();
    ResetProgramDirCaches();
  }
  CQvChildFrame* OpenPage(LPCSTR title) {
    auto* page = new CQvChildFrame;
    EXPECT_TRUE(page->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, frame));
    page->MDIActivate();
    return page;
  }
};

TEST_F(ForwardingTest, RequestsAndAnswersGoToTheActivePageUnchanged) {
  EXPECT_EQ(::SendMessage(frame->m_hWnd, g_nMsgTevCommData, 0, 77), 0);  // no page: 0
  OpenPage("页面一");
  CQvChildFrame* second = OpenPage("页面二");
  ASSERT_EQ(GetActiveChildFrame(nullptr), second);
  const UINT answered[] = {g_nMsgTevCommData, g_nMsgCompileDragData, g_nMsgGetTevMain, g_nMsgDownloadData};
  for (UINT message : answered) {
    g_received.clear();
    EXPECT_EQ(::SendMessage(frame->m_hWnd, message, 3, 99), 41) << message;
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, message);
    EXPECT_EQ(g_received[0].wParam, 3u);
    EXPECT_EQ(g_received[0].lParam, 99);
  }
  g_received.clear();
  EXPECT_EQ(::SendMessage(frame->m_hWnd, g_nMsgWindowDataExchange, 3, 99), 0);  // forwarded, answered 0
  EXPECT_EQ(g_received.size(), 1u);
}

TEST_F(ForwardingTest, CompileUpdateReachesEveryFrameAndAnswersTheLast) {
  OpenPage("一");
  OpenPage("二");
  OpenPage("三");
  EXPECT_EQ(::SendMessage(frame->m_hWnd, g_nMsgCompileUpdateData, 1, 2), 43);
  EXPECT_EQ(g_received.size(), 3u);
}

TEST_F(ForwardingTest, ThePageAreaIsASunkenMdiClientUnderTheFrame) {
  HWND client = frame->m_hWndMDIClient;
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST), client);
  EXPECT_TRUE(::GetWindowLong(client, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_EQ((DWORD)::GetWindowLong(client, GWL_STYLE) & ~(WS_HSCROLL | WS_VSCROLL), 0x56000001u);
}

TEST_F(ForwardingTest, AClickElsewhereClosesTheFocusedComboListAndCtrlF4ClosesThePage) {
  // A drop-down list in a bar keeps the focus; a click on the page area closes its list.
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 120, 200), frame, 4321));
  combo.AddString("一");
  combo.AddString("二");
  combo.SetFocus();
  combo.ShowDropDown(TRUE);
  ASSERT_TRUE(combo.GetDroppedState());
  MSG click = {frame->m_hWndMDIClient, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)};
  frame->PreTranslateMessage(&click);
  EXPECT_FALSE(combo.GetDroppedState());
  // A click meant for the combo box itself leaves its list open.
  combo.ShowDropDown(TRUE);
  MSG own = {combo.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)};
  frame->PreTranslateMessage(&own);
  EXPECT_TRUE(combo.GetDroppedState());
  combo.ShowDropDown(FALSE);
  combo.DestroyWindow();

  // With no view of its own, the frame lets Ctrl+F4 close the active page.
  OpenPage("一");
  HWND second = OpenPage("二")->m_hWnd;
  platform::desktop::KeyDown(VK_CONTROL);
  platform::desktop::Pump();
  MSG key = {second, WM_KEYDOWN, VK_F4, 0};
  EXPECT_TRUE(frame->PreTranslateMessage(&key));
  platform::desktop::KeyUp(VK_CONTROL);
  platform::desktop::Pump();
  EXPECT_FALSE(::IsWindow(second));
  EXPECT_NE(GetActiveChildFrame(nullptr), nullptr);
}

TEST_F(ForwardingTest, StockCodeMessageSendsTheCodeAsAPageTarget) {
  OpenPage("页面");
  ::SendMessage(frame->m_hWnd, WM_USER + 6, 0x1, 0);
  ::SendMessage(frame->m_hWnd, g_nMsgUserSix, 0x600000, 0);
  std::vector<std::string> codes;
  for (const Received& r : g_received) codes.push_back(r.code);
  // The default stock stands in for a code the market table does not know.
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0], "000001");
}

}  // namespace
