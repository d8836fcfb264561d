// Tool tips on a manual clock: a tip shows its tool's text once the mouse has rested for the initial
// delay, hides when the mouse leaves, on a click and after the auto-pop delay, and asks the owner for
// text it was not given.
#include <gtest/gtest.h>

#include <string>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "mfc/ThreadState.h"

namespace {

int g_asked = 0;

class CTipOwner : public CWnd {
public:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    NMHDR* hdr = (NMHDR*)lParam;
    if (hdr->code == TTN_NEEDTEXT) {
      ++g_asked;
      lstrcpyn(((NMTTDISPINFO*)lParam)->szText, "提示", 80);
      *pResult = 0;
      return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
  }
};

struct ToolTipTest : ::testing::Test {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  wintest::CleanDesktop clean;
  CTipOwner host;
  CWnd child;
  CToolTipCtrl tip;
  void SetUp() override {
    platform::RegisterControlClasses();
    g_asked = 0;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 40, host.m_hWnd, (HMENU)5));
    ASSERT_TRUE(tip.Create(&host, TTS_ALWAYSTIP));
  }
  void MoveOver(CWnd& w, int x, int y) {
    MSG m{w.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, {}};
    tip.RelayEvent(&m);
  }
  void Pump() { wintest::Pump(); }
  bool Shown() { return ::IsWindowVisible(tip.m_hWnd) != FALSE; }
  std::string Text() {
    char buf[256];
    int n = ::GetWindowText(tip.m_hWnd, buf, sizeof(buf));
    return std::string(buf, n);
  }
};

TEST_F(ToolTipTest, ShowsAfterTheInitialDelayAndHidesOnLeave) {
  ASSERT_TRUE(tip.AddTool(&child, "买入"));
  tip.SetDelayTime(TTDT_INITIAL, 400);
  MoveOver(child, 5, 5);
  clock.Advance(399);
  Pump();
  EXPECT_FALSE(Shown());
  MoveOver(child, 6, 6);  // moving within the same tool keeps the delay running
  clock.Advance(1);
  Pump();
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), "买入");
  MoveOver(host, 300, 250);  // off the tool
  EXPECT_FALSE(Shown());
  clock.Advance(1000);
  Pump();
  EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, ClicksAutoPopAndDeactivationHide) {
  ASSERT_TRUE(tip.AddTool(&child, "卖出"));
  tip.SetDelayTime(TTDT_INITIAL, 100);
  tip.SetDelayTime(TTDT_AUTOPOP, 2000);
  MoveOver(child, 5, 5);
  clock.Advance(100);
  Pump();
  ASSERT_TRUE(Shown());
  clock.Advance(2000);
  Pump();
  EXPECT_FALSE(Shown());  // popped by itself

  MoveOver(host, 300, 250);
  MoveOver(child, 5, 5);
  clock.Advance(100);
  Pump();
  ASSERT_TRUE(Shown());
  MSG click{child.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5), 0, {}};
  tip.RelayEvent(&click);
  EXPECT_FALSE(Shown());

  tip.Activate(FALSE);
  MoveOver(host, 300, 250);
  MoveOver(child, 5, 5);
  clock.Advance(1000);
  Pump();
  EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, RectangleToolsAskTheOwnerForText) {
  RECT area{200, 100, 260, 140};
  ASSERT_TRUE(tip.AddTool(&host, LPSTR_TEXTCALLBACK, &area, 9));
  tip.SetDelayTime(TTDT_INITIAL, 100);
  MoveOver(host, 10, 10);  // outside the rectangle
  clock.Advance(500);
  Pump();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(g_asked, 0);
  MoveOver(host, 210, 110);
  clock.Advance(100);
  Pump();
  ASSERT_TRUE(Shown());
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(Text(), "提示");
  tip.UpdateTipText("新文字", &host, 9);  // a fixed text now; the shown tip follows it
  EXPECT_EQ(Text(), "新文字");
  tip.DelTool(&host, 9);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(tip.GetToolCount(), 0);
}

TEST_F(ToolTipTest, SubclassedToolsRelayThemselvesAndTrackedTipsStayWhereTheyAreSent) {
  TOOLINFO ti{};
  ti.cbSize = sizeof(ti);
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = host.m_hWnd;
  ti.uId = (UINT_PTR)child.m_hWnd;
  ti.lpszText = (LPSTR) "自选";
  ASSERT_TRUE(tip.SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti));
  tip.SetDelayTime(TTDT_INITIAL, 100);
  ::SendMessage(child.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));  // no relay by the caller
  clock.Advance(100);
  Pump();
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), "自选");
  ::SendMessage(child.m_hWnd, WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(Shown());
  child.DestroyWindow();  // the tool's window goes away cleanly while subclassed
  Pump();

  TOOLINFO tr{};
  tr.cbSize = sizeof(tr);
  tr.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tr.hwnd = host.m_hWnd;
  tr.uId = 3;
  tr.lpszText = (LPSTR) "跟踪";
  ASSERT_TRUE(tip.SendMessage(TTM_ADDTOOL, 0, (LPARAM)&tr));
  tip.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(150, 160));
  tip.SendMessage(TTM_TRACKACTIVATE, TRUE, (LPARAM)&tr);
  ASSERT_TRUE(Shown());
  RECT rc;
  ::GetWindowRect(tip.m_hWnd, &rc);
  EXPECT_EQ(rc.left, 150);
  EXPECT_EQ(rc.top, 160);
  clock.Advance(60000);  // no auto-pop for a tracked tip
  Pump();
  EXPECT_TRUE(Shown());
  tip.SendMessage(TTM_TRACKACTIVATE, FALSE, (LPARAM)&tr);
  EXPECT_FALSE(Shown());
}

// Windows that enable tool tips: the thread's tip follows the tool that the window's hit test
// finds under the mouse, shown after the tip's own delay.
class CZoneWnd : public CWnd {
public:
  // Two zones of a chart, price above volume, each a tool with its own text.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override {
    static const struct {
      RECT rect;
      const char* text;
    } zones[] = {{{0, 0, 100, 50}, "价格"}, {{0, 50, 100, 100}, "成交量"}};
    for (int i = 0; i < 2; ++i) {
      if (!::PtInRect(&zones[i].rect, point)) continue;
      pTI->hwnd = m_hWnd;
      pTI->uId = (UINT_PTR)(i + 1);
      pTI->rect = zones[i].rect;
      pTI->lpszText = _strdup(zones[i].text);  // the caller frees it, as with every hit test
      return i + 1;
    }
    return -1;
  }
};

struct EnabledTipsTest : ::testing::Test {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  wintest::CleanDesktop clean;
  // Messages go through pre-translation, as in the program's own loop.
  void Pump() {
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE))
      if (!AfxPumpMessage()) break;
  }
  HWND Tip() { return ::FindWindow(TOOLTIPS_CLASS, nullptr); }
  std::string Shown() {
    HWND tip = Tip();
    if (!tip || !::IsWindowVisible(tip)) return "";
    char buf[64] = {};
    ::GetWindowText(tip, buf, sizeof(buf));
    return buf;
  }
  // Rests the mouse at a screen point for the tip's initial delay; what shows just before and then.
  std::pair<std::string, std::string> RestAt(int x, int y) {
    platform::desktop::MouseMove(x, y);
    Pump();
    int delay = (int)::SendMessage(Tip(), TTM_GETDELAYTIME, TTDT_INITIAL, 0);
    clock.Advance(delay - 1);
    Pump();
    std::string before = Shown();
    clock.Advance(1);
    Pump();
    return {before, Shown()};
  }
};

TEST_F(EnabledTipsTest, ToolsFromTheHitTestShowTheirTextAfterTheDelay) {
  platform::RegisterControlClasses();
  CZoneWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "zones", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr));
  ASSERT_TRUE(w.EnableToolTips());
  ASSERT_NE(Tip(), nullptr);
  EXPECT_EQ(RestAt(110, 120), std::make_pair(std::string(), std::string("价格")));
  EXPECT_EQ(RestAt(110, 170), std::make_pair(std::string(), std::string("成交量")));  // another zone, a fresh delay
  platform::desktop::MouseMove(250, 120);  // off every zone
  Pump();
  EXPECT_EQ(Shown(), "");
  clock.Advance(2000);
  Pump();
  EXPECT_EQ(Shown(), "");
  w.EnableToolTips(FALSE);
  EXPECT_EQ(RestAt(110, 120), std::make_pair(std::string(), std::string()));
}

TEST_F(EnabledTipsTest, ChildControlsAreToolsWhoseTextTheWindowGives) {
  platform::RegisterControlClasses();
  g_asked = 0;
  CTipOwner host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
  CWnd button, label;
  ASSERT_TRUE(button.CreateEx(0, WC_BUTTON, "买", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, host.m_hWnd, (HMENU)5));
  ASSERT_TRUE(label.CreateEx(0, WC_STATIC, "价", WS_CHILD | WS_VISIBLE, 10, 50, 80, 30, host.m_hWnd, (HMENU)-1));
  ASSERT_TRUE(host.EnableToolTips());
  EXPECT_EQ(RestAt(120, 120), std::make_pair(std::string(), std::string("提示")));  // over the button
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(RestAt(120, 160), std::make_pair(std::string(), std::string()));  // a label without an id is no tool
}

}  // namespace
