// The chart page's settings dialogs in the running terminal: the cost distribution strip's Esc
// opens "成本分布设置" (not while the plain colour set is chosen), and 工具 > 历史播放器 steps the
// K-line chart's bars and gives the chart back at its newest bars when it closes.
#include <gtest/gtest.h>

#include <string>

#include "chartbase/CostDistribution.h"
#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "display/Desktop.h"
#include "formulastore/KeyboardWizard.h"
#include "join/tests/TerminalTest.h"
#include "pages/ViewCutPage.h"
#include "pages/ViewRight.h"
#include "chartbase/CutRMainManager.h"
#include "charts/rightpanels/CutRBottom.h"
#include "charts/rightpanels/DrawRStockTitle.h"
#include "resources/Resource.h"
#include "settings/MoveCostDlg.h"
#include "settings/ReplayDlg.h"
#include "testing/ModalWatch.h"

namespace {

using terminal_testing::ActivePage;

class ChartSettingsTerminalTest : public terminal_testing::TerminalTest {
 protected:
  ChartSettingsTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) {}

  void TypeAndEnter(const char* text) {
    platform::desktop::TypeText(text);
    Settle();
    ASSERT_NE(ruzizev::GetKeyboardWizardPopup(), nullptr) << text;
    platform::desktop::PressKey(VK_RETURN);
    Settle();
  }
  static CDrawTechKLine* MainFigure() {
    auto* view = ActivePage() ? dynamic_cast<CViewCutPage*>(ActivePage()->GetDataView()) : nullptr;
    CPtrList* panes = view ? view->GetPaneList() : nullptr;
    for (POSITION pos = panes ? panes->GetHeadPosition() : nullptr; pos;)
      if (auto* page = dynamic_cast<CCutTechAnalysis*>(static_cast<CCutBase*>(panes->GetNext(pos))))
        return page->GetMainFigure();
    return nullptr;
  }
};

TEST_F(ChartSettingsTerminalTest, TheCostStripsEscOpensTheSettingsAndTheReplayStepsTheChart) {
  ASSERT_TRUE(Start());
  TypeAndEnter("600009");
  ASSERT_NE(MainFigure(), nullptr) << "no K-line page";

  // The strip's Esc button: the frame's command 29858 carrying the key.
  CPublicData* settings = GetPublicData();
  settings->RemoveSwitches(COST_SCHEME_PLAIN | COST_SCHEME_ACTIVE, 0);
  settings->AddSwitches(COST_SCHEME_FIRE, 0);
  {
    platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
    std::string lines;
    modals.step = [&](HWND modal, const std::string& caption, int visit) {
      if (caption != "成本分布设置" || visit != 0) return false;
      Shot("cost-settings");
      lines = std::to_string(::SendDlgItemMessage(modal, IDC_COST_LIST, LB_GETCOUNT, 0, 0));
      return false;
    };
    ActivePage()->SendMessage(WM_COMMAND, ID_DAYS_TODAY, 27);
    Settle();
    EXPECT_EQ(modals.Captions(), std::vector<std::string>{"成本分布设置"});
    EXPECT_EQ(lines, std::to_string(GetCostDistributionSettings()->AgoCount()));
    // With the plain colour set the key opens nothing.
    modals.Clear();
    settings->AddSwitches(COST_SCHEME_PLAIN, 0);
    ActivePage()->SendMessage(WM_COMMAND, ID_DAYS_TODAY, 27);
    Settle();
    EXPECT_TRUE(modals.met.empty());
    settings->RemoveSwitches(COST_SCHEME_PLAIN, 0);
  }

  // 历史播放器: one step of ten from the first bar, then the chart back at its newest bars.
  CDrawTechKLine* figure = MainFigure();
  const int lastShownBefore = figure->GetFirstBar() + figure->GetVisibleCount();
  platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
  std::string before, after;
  BOOL replaying = FALSE;
  modals.step = [&](HWND modal, const std::string& caption, int visit) {
    if (caption != "历史播放器：") return false;
    char text[40] = {};
    if (visit == 0) {
      ::GetDlgItemText(modal, IDC_REPLAY_POSITION, text, sizeof text);
      before = text;
      ::PostMessage(modal, WM_COMMAND, ID_REPLAY_FORWARD_TEN, 0);
      return true;
    }
    if (visit == 1) {
      ::GetDlgItemText(modal, IDC_REPLAY_POSITION, text, sizeof text);
      after = text;
      replaying = MainFigure() && MainFigure()->IsReplaying();
      Shot("replay");
    }
    return false;
  };
  ASSERT_TRUE(Offered(ID_REPLAY));
  ActivePage()->SendMessage(WM_COMMAND, ID_REPLAY, 0);
  Settle();
  EXPECT_EQ(modals.Captions(), std::vector<std::string>{"历史播放器："});
  const std::string count = before.substr(before.find('/'));
  EXPECT_EQ(before, "0" + count);
  EXPECT_EQ(after, "10" + count);
  EXPECT_NE(count, "/0");
  EXPECT_TRUE(replaying);
  EXPECT_FALSE(figure->IsReplaying());
  EXPECT_EQ(figure->GetFirstBar() + figure->GetVisibleCount(), lastShownBefore);  // the newest bars again
}

// The cost distribution panel beside the K-line page: a click on the strip's rightmost square (the
// user's way to the settings) opens "成本分布设置"; the next squares choose the colour sets.
TEST_F(ChartSettingsTerminalTest, AClickOnTheCostStripsButtonOpensTheSettings) {
  ASSERT_TRUE(Start());
  TypeAndEnter("600009");
  ASSERT_NE(MainFigure(), nullptr) << "no K-line page";
  auto* view = ActivePage() ? dynamic_cast<CViewCutPage*>(ActivePage()->GetDataView()) : nullptr;
  ASSERT_NE(view, nullptr);
  auto* right = DYNAMIC_DOWNCAST(CViewRight, view->GetPeerView());
  ASSERT_NE(right, nullptr) << "no right panel beside the K-line page";
  right->SendMessage(WM_COMMAND, 40008, 0);
  Settle();
  CCutRMainManager* manager = right->GetRightManager();
  auto* bottom = manager ? dynamic_cast<CCutRBottom*>(manager->GetBottomPanel()) : nullptr;
  ASSERT_NE(bottom, nullptr);
  ASSERT_EQ(bottom->GetPanelType(), 40008);
  CDrawRStockTitle* strip = bottom->GetTitleTable();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(strip->IsShown());
  RECT area;
  strip->GetAreaRect(&area);
  ASSERT_GT(area.right - area.left, 64);
  Shot("cost-panel");

  CPublicData* settings = GetPublicData();
  settings->RemoveSwitches(COST_SCHEME_PLAIN | COST_SCHEME_ACTIVE, 0);
  settings->AddSwitches(COST_SCHEME_FIRE, 0);
  const int middle = (area.top + area.bottom) / 2;
  {
    platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
    modals.step = [&](HWND, const std::string& caption, int visit) {
      if (caption == "成本分布设置" && visit == 0) Shot("cost-settings-by-click");
      return false;
    };
    platform::desktop::ClickClient(right->m_hWnd, area.right - 10, middle);
    Settle();
    EXPECT_EQ(modals.Captions(), std::vector<std::string>{"成本分布设置"});
  }
  // 40 pixels from the right edge: the third square, key 58, the "火焰山" colours alone.
  settings->RemoveSwitches(COST_SCHEME_FIRE, 0);
  settings->AddSwitches(COST_SCHEME_ACTIVE, 0);
  platform::desktop::ClickClient(right->m_hWnd, area.right - 40, middle);
  Settle();
  EXPECT_TRUE(settings->TestSwitch(COST_SCHEME_FIRE));
  EXPECT_FALSE(settings->TestSwitch(COST_SCHEME_ACTIVE));
  EXPECT_FALSE(settings->TestSwitch(COST_SCHEME_PLAIN));
}

}  // namespace
