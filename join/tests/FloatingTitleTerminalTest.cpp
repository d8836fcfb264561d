// The floating title bar of a split page's unit: the mouse at the unit's top edge shows it, its tool
// bar follows the page in front, and on a report its 排名 button opens the indicator combinations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "join/tests/TerminalTest.h"
#include "testing/MenuWatch.h"
#include "pages/SuperTitle.h"
#include "resources/Resource.h"
#include "tabs/QvSplitViewBase.h"

namespace {

using terminal_testing::ActivePage;

class FloatingTitleTerminalTest : public terminal_testing::TerminalTest {
 protected:
  FloatingTitleTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) {}
};

// Reads the layer's plain popup menu shown while it lives (also one that notifies no owner) from
// inside the menu's own loop, then ends the menu.
class PopupReader : public CWnd {
 public:
  PopupReader() {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    s_reader = this;
    m_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, Watch, nullptr, ::GetCurrentThreadId());
  }
  ~PopupReader() override {
    ::UnhookWindowsHookEx(m_hook);
    s_reader = nullptr;
    DestroyWindow();
  }
  std::string entries;
  bool read = false;

 protected:
  static constexpr UINT kRead = WM_APP + 73;
  static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
    PopupReader* reader = s_reader;
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && reader && !reader->m_popup && call && call->hwnd) {
      char name[16] = {};
      ::GetClassName(call->hwnd, name, sizeof name);
      if (std::string(name) == "#32768") {
        reader->m_popup = call->hwnd;
        reader->PostMessage(kRead);
      }
    }
    return ::CallNextHookEx(reader ? reader->m_hook : nullptr, code, wParam, lParam);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kRead) {
      if (HMENU menu = (HMENU)::SendMessage(m_popup, MN_GETHMENU, 0, 0)) entries = platform::MenuWatch::Entries(menu);
      read = true;
      ::EndMenu();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  HHOOK m_hook = nullptr;
  HWND m_popup = nullptr;
  static inline PopupReader* s_reader = nullptr;
};

TEST_F(FloatingTitleTerminalTest, AUnitsTopEdgeShowsItsBarWhoseRankingButtonOpensTheCombinations) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(GetPublicData()->TestSwitch(kFloatingTitleSwitch)) << "floating titles are on by default";
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_OPEN_SPLIT_PAGE, 0);
  Settle();
  CTerminalPageFrame* page = ActivePage();
  ASSERT_NE(page, nullptr);
  auto* unit = dynamic_cast<CQvSplitViewBase*>(page->GetCutPageView());
  ASSERT_NE(unit, nullptr);
  CSuperTitle* bar = unit->GetFloatingTitle();
  ASSERT_NE(bar, nullptr) << "the unit has no floating title bar";
  EXPECT_EQ(CSuperTitle::FindFloatingBar(unit->m_hWnd), bar);
  EXPECT_FALSE(bar->IsWindowVisible());

  // The tool bar follows the page in front: a chart's tools, then a report's.
  unit->SetFocus();
  page->SendMessage(WM_COMMAND, 40536, 0);  // 插入内容 > 日线图
  Settle();
  EXPECT_EQ(bar->GetToolbarPage(), TITLE_TOOLS_KLINE);
  int reportContent = 0;
  for (UINT id : {40531u, 40532u}) {
    unit->SetFocus();
    page->SendMessage(WM_COMMAND, id, 0);
    Settle();
    if (bar->GetToolbarPage() == TITLE_TOOLS_REPORT) {
      reportContent = (int)id;
      break;
    }
  }
  ASSERT_NE(reportContent, 0) << "no report content gave the report tools";

  // The mouse at the unit's top edge shows the bar at the unit's right end.
  CRect zone;
  unit->GetWindowRect(&zone);
  platform::desktop::MouseMove(zone.CenterPoint().x, zone.top + 1);
  Settle();
  ASSERT_TRUE(bar->IsWindowVisible());
  CRect shown;
  bar->GetWindowRect(&shown);
  EXPECT_EQ(shown.right, zone.right);
  EXPECT_EQ(shown.top, zone.top);
  CSuperTitleToolBar* tools = bar->GetToolBar();
  ASSERT_NE(tools, nullptr);
  const int index = tools->CommandToIndex(33155);
  ASSERT_GE(index, 0) << "排名 is not on the report's tool bar";
  RECT button;
  tools->GetButtonRect(index, &button);
  Shot("floating-title-report");

  // 排名: the combinations popup, with its settings entry.
  std::string entries;
  {
    PopupReader reader;
    platform::desktop::ClickClient(tools->m_hWnd, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    Settle();
    ASSERT_TRUE(reader.read) << "排名 showed no menu";
    entries = reader.entries;
  }
  EXPECT_NE(entries.find("指标组合设置..."), std::string::npos) << entries;
}

}  // namespace
