// The sliding message popup: where it grows from, what it reports when clicked or left alone.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/QvStatusBarMsgWnd.h"
#include "win32/Clock.h"

namespace desk = platform::desktop;

namespace {

struct Notified : CWnd {
  std::vector<std::pair<WPARAM, std::string>> got;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == CQvStatusBarMsgWnd::SendParentMessage())
      got.push_back({wParam, lParam ? std::string((const char*)lParam, 4) : std::string()});
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

struct StatusBarMsgWndTest : ::testing::Test {
  platform::ManualClock clock;
  platform::ScopedClock scoped{clock};
  Notified notify;
  void SetUp() override {
    desk::SetScreenSize(1024, 768);
    ASSERT_TRUE(notify.CreateEx(0, AfxRegisterWndClass(0), "notify", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  }
  void TearDown() override {
    notify.DestroyWindow();
    desk::Pump();
    desk::SetScreenSize(1920, 1080);
  }
  void Step(int ms) {
    clock.Advance((uint64_t)ms);
    desk::Pump();
  }
  HWND Popup() { return FindWindow(nullptr, "新消息"); }
};

TEST_F(StatusBarMsgWndTest, GrowsFromTheBottomRightAndReportsTheTimeout) {
  // The layer's desktop has no taskbar: the work area is the whole screen, the "other" placement.
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  RECT textRect{5, 5, 195, 95};
  CQvStatusBarMsgWnd* w = CQvStatusBarMsgWnd::CreateStatusBarMsgWnd("新消息", 200, 100, 1000, 10, textRect, &notify);
  w->SetData("ABCD", 4);
  w->SetData(nullptr, 0);  // keeps the data
  ASSERT_TRUE(w->Show());
  EXPECT_EQ(w->GetPlacement(), work.bottom < 768 ? CQvStatusBarMsgWnd::kBottom : CQvStatusBarMsgWnd::kOther);
  Step(10);
  CRect r;
  ::GetWindowRect(Popup(), &r);
  EXPECT_EQ(r.Height(), 1);
  for (int i = 0; i < 99; ++i) Step(10);
  ::GetWindowRect(Popup(), &r);
  EXPECT_EQ(r.left, 824);
  EXPECT_EQ(r.bottom, work.bottom - 5);  // its bottom edge 5 pixels above the work area's
  EXPECT_EQ(r.Width(), 190);
  EXPECT_EQ(r.Height(), 100);
  Step(10);    // past the full height: the stay starts
  Step(1000);  // the stay ends
  for (int i = 0; i < 101 && Popup(); ++i) Step(10);
  EXPECT_EQ(Popup(), nullptr);
  ASSERT_EQ(notify.got.size(), 1u);
  EXPECT_EQ(notify.got[0].first, 0u);
  EXPECT_EQ(notify.got[0].second, "ABCD");
}

TEST_F(StatusBarMsgWndTest, AClickWhileSlidingInReportsTheDataAndCloses) {
  RECT textRect{5, 5, 195, 95};
  CQvStatusBarMsgWnd* w = CQvStatusBarMsgWnd::CreateStatusBarMsgWnd("新消息", 200, 100, 1000, 10, textRect, &notify);
  w->SetData("WXYZ", 4);
  ASSERT_TRUE(w->ShowAtBottomRight());
  for (int i = 0; i < 20; ++i) Step(10);
  HWND popup = Popup();
  ASSERT_NE(popup, nullptr);
  ::SendMessage(popup, WM_KEYDOWN, VK_RETURN, 0);  // Enter clicks it
  desk::Pump();
  EXPECT_FALSE(::IsWindow(popup));
  ASSERT_EQ(notify.got.size(), 1u);
  EXPECT_EQ(notify.got[0].first, 4u);
  EXPECT_EQ(notify.got[0].second, "WXYZ");
}

}  // namespace
