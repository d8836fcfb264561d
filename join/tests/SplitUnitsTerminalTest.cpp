// The analysis units of a split page in the running terminal: a stock typed in one unit goes to
// the units related to it (关联设置) and to no other, and a saved split page shows its data again
// after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "charts/trend/CutStockTrend.h"
#include "charts/kline/CutTechAnalysis.h"
#include "display/Desktop.h"
#include "join/TerminalJoin.h"
#include "join/tests/RightPanelQuote.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/SplitPageTest.h"
#include "join/tests/TerminalTest.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "pages/PageSettings.h"
#include "pages/ViewRight.h"
#include "win32/RecordingDC.h"
#include "resources/Resource.h"
#include "settings/TableColGroupDlg.h"
#include "settings/TevDlgNewPage.h"
#include "tabs/QvSplitViewBase.h"
#include "testing/ModalWatch.h"

namespace {

std::string CodeKey(const CodeInfo& code) {
  return std::to_string(code.wMarketType) + ":" + std::string(code.szCode, 6);
}

struct SplitUnitsTerminalTest : terminal_testing::SplitPageTest {
  SplitUnitsTerminalTest() : SplitPageTest(30, terminal_testing::kSampleDayAfternoon) {}

  // The units of the page that show contents or may (the leaves of the page's boxes), in the
  // order of the frame's view list.
  static std::vector<CQvSplitViewBase*> Units(CTerminalPageFrame* page) {
    std::vector<CQvSplitViewBase*> units;
    if (!page) return units;
    // Depth first over the frame's windows: the order of the boxes on the page.
    std::vector<CWnd*> stack{page};
    while (!stack.empty()) {
      CWnd* w = stack.back();
      stack.pop_back();
      auto* unit = dynamic_cast<CQvSplitViewBase*>(w);
      if (unit && !unit->HasSplitter()) {
        units.push_back(unit);
        continue;
      }
      std::vector<CWnd*> children;
      for (CWnd* c = w->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        if (CWnd* known = CWnd::FromHandlePermanent(c->m_hWnd)) children.push_back(known);
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return units;
  }
  // The stock of the unit's day chart; empty without one.
  static std::string ChartStock(CQvSplitViewBase* unit) {
    CViewCutPage* shown = unit ? unit->GetSourceView() : nullptr;
    auto* kline = shown ? dynamic_cast<CCutTechAnalysis*>(shown->GetCurrentPane()) : nullptr;
    return kline && kline->GetStock() ? CodeKey(kline->GetStock()->m_code) : std::string();
  }
  static int ChartBars(CQvSplitViewBase* unit) {
    CViewCutPage* shown = unit ? unit->GetSourceView() : nullptr;
    auto* kline = shown ? dynamic_cast<CCutTechAnalysis*>(shown->GetCurrentPane()) : nullptr;
    return kline ? kline->GetShownCount() : -1;
  }
  // Opens a split page whose unit shows the intraday chart, restarts and looks at the unit and at
  // the right panel.
  void ExpectIntradayUnitRestored(bool secondTab);
  // 另存为 of the page frame under a name of the user's.
  void SaveSplitPageAs(CTerminalPageFrame* page, const char* name) {
    platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
    modals.step = [name](HWND modal, const std::string& caption, int visit) {
      if (caption != "页面另保存为..." || visit != 0) return false;
      ::SetDlgItemText(modal, IDC_NEW_PAGE_NAME, name);
      ::SetDlgItemText(modal, IDC_NEW_PAGE_HOTKEY, "LDFX");
      ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(modal, IDOK));
      return true;
    };
    page->SendMessage(WM_COMMAND, ID_PAGE_SAVE_AS, 0);
    Settle();
    ASSERT_EQ(modals.Captions(), std::vector<std::string>{"页面另保存为..."});
  }
};

// Three units each show a day chart. 关联设置 of the first unit relates the second to it; a code
// typed in the first unit then shows in the first and the second, with the bars of that stock,
// while the third keeps the stock it had.
TEST_F(SplitUnitsTerminalTest, AStockTypedInAUnitGoesToItsRelatedUnitsAndNoOther) {
  ASSERT_TRUE(Start());
  CTerminalPageFrame* page = nullptr;
  CQvSplitViewBase* first = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSplitPage(page, first));
  ASSERT_EQ(first->InsertContent(40536, FALSE), 1);  // 日线图
  Settle();
  // 右插入, then 下插入 in the new half: three units.
  first->SetFocus();
  page->SendMessage(WM_COMMAND, ID_BOX_INSERT_RIGHT, 0);
  Settle();
  std::vector<CQvSplitViewBase*> units = Units(page);
  ASSERT_EQ(units.size(), 2u);
  CQvSplitViewBase* empty = units[0]->GetPageCount() == 0 ? units[0] : units[1];
  ASSERT_EQ(empty->InsertContent(40536, FALSE), 1);
  Settle();
  empty->SetFocus();
  page->SendMessage(WM_COMMAND, ID_BOX_INSERT_BELOW, 0);
  Settle();
  units = Units(page);
  ASSERT_EQ(units.size(), 3u);
  for (CQvSplitViewBase* unit : units)
    if (unit->GetPageCount() == 0) { ASSERT_EQ(unit->InsertContent(40536, FALSE), 1); }
  Settle();
  std::vector<std::string> before;
  for (CQvSplitViewBase* unit : units) {
    before.push_back(ChartStock(unit));
    ASSERT_FALSE(before.back().empty());
  }
  // The related units are kept with a page of the user's.
  ASSERT_NO_FATAL_FAILURE(SaveSplitPageAs(page, "联动分析"));
  page = terminal_testing::ActivePage();
  ASSERT_NE(page, nullptr);
  units = Units(page);
  ASSERT_EQ(units.size(), 3u);
  CQvSplitViewBase* source = units[0];
  CQvSplitViewBase* related = units[1];
  CQvSplitViewBase* other = units[2];

  // 关联设置 of the source unit: the related unit joins its list.
  char relatedName[64];
  std::snprintf(relatedName, sizeof relatedName, "分析单元：%i", (int)related->GetUnitId());
  platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
  bool added = false;
  std::string seen;
  modals.step = [&](HWND hwnd, const std::string& title, int visit) {
    seen += "[" + title + "]";
    if (visit > 0) return true;
    auto* dialog = dynamic_cast<CTableColGroupDlg*>(CWnd::FromHandlePermanent(hwnd));
    if (!dialog) return false;
    CListBox& offered = dialog->Available();
    for (int i = 0; i < offered.GetCount(); ++i) {
      CString text;
      offered.GetText(i, text);
      seen += std::string(" ") + (LPCSTR)text;
      if (text.Left((int)strlen(relatedName)) != relatedName) continue;
      offered.SetCurSel(i);
      dialog->AddSelected();
      added = true;
    }
    ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  };
  source->SetFocus();
  page->SendMessage(WM_COMMAND, ID_SPLIT_LINKS, 0);
  Settle();
  ASSERT_TRUE(added) << relatedName << " was not offered: " << seen;

  // A code none of the units shows, typed over the source unit's chart, and Enter.
  CodeInfo typed{};
  for (int k = 9; k < 30; ++k) {
    typed = SampleStockCode(0x1100, k);
    if (std::find(before.begin(), before.end(), CodeKey(typed)) == before.end()) break;
  }
  ASSERT_NE(source->GetSourceView(), nullptr);
  // A click on the source unit's chart makes it the page's current view, as a user does.
  CRect chartArea;
  source->GetSourceView()->GetClientRect(&chartArea);
  platform::desktop::ClickClient(source->GetSourceView()->m_hWnd, chartArea.CenterPoint().x, chartArea.CenterPoint().y);
  Settle();
  platform::desktop::TypeText(std::string(typed.szCode, 6));
  Settle();
  platform::desktop::PressKey(VK_RETURN);
  Settle();
  EXPECT_EQ(ChartStock(source), CodeKey(typed));
  EXPECT_EQ(ChartStock(related), CodeKey(typed)) << "the related unit did not follow";
  EXPECT_EQ(ChartStock(other), before[2]) << "a unit not related took the stock";
  // The related unit shows the stock's own bars: as many as its day file holds (read plainly),
  // up to what the chart's width shows.
  const SHORT one = 1;
  std::vector<KLineRecord> bars;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&typed, PERIOD_DAY, NAME_NORMAL, "", &one), bars));
  ASSERT_FALSE(bars.empty());
  EXPECT_GT(ChartBars(related), 0);
  EXPECT_LE(ChartBars(related), (int)bars.size());
  Shot("related-unit-follows");
}

// A split page whose unit shows the intraday chart (alone, or in front of a day chart in a second
// tab) comes back after a restart with its minutes, and the right panel beside it shows the
// stock's quote: its code and the last close of its own day file (read plainly).
void SplitUnitsTerminalTest::ExpectIntradayUnitRestored(bool secondTab) {
  {
    ASSERT_TRUE(Start());
    const CodeInfo looked = SampleStockCode(0x1100, 4);
    CStockInfo* stock = FindStockByCode(&looked, FALSE);
    ASSERT_NE(stock, nullptr);
    ASSERT_NE(terminal::OpenStockKLinePage(stock), nullptr);
    Settle();
    CTerminalPageFrame* page = nullptr;
    CQvSplitViewBase* unit = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSplitPage(page, unit));
    if (secondTab) {
      ASSERT_EQ(unit->InsertContent(40536, FALSE), 1);  // 日线图
      ASSERT_EQ(unit->InsertContent(40533, TRUE), 1);   // 走势图 in front
    } else {
      ASSERT_EQ(unit->InsertContent(40533, FALSE), 1);
    }
    Settle();
    const CString name = page->GetPageSetting()->m_strName;

    ASSERT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
    app = nullptr;
    ASSERT_TRUE(Start());
    auto* restored = DYNAMIC_DOWNCAST(CTerminalPageFrame, FindOpenPage(name));
    ASSERT_NE(restored, nullptr) << (LPCSTR)name;
    restored->ActivateFrame(-1);
    Settle();
    unit = nullptr;
    for (CWnd* w = restored->GetCutPageView(); w && !unit; w = w->GetParent()) unit = dynamic_cast<CQvSplitViewBase*>(w);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->GetPageCount(), secondTab ? 2 : 1);
    CViewCutPage* shown = unit->GetSourceView();
    ASSERT_NE(shown, nullptr);
    auto* trend = dynamic_cast<CCutStockTrend*>(shown->GetCurrentPane());
    ASSERT_NE(trend, nullptr);
    ASSERT_NE(trend->GetStock(), nullptr);
    EXPECT_EQ(CodeKey(trend->GetStock()->m_code), CodeKey(looked));
    for (int i = 0; i < 50 && trend->GetCount() == 0; ++i) Settle();
    EXPECT_GT(trend->GetCount(), 0) << "the restored intraday unit has no minutes";

    ASSERT_NO_FATAL_FAILURE(terminal_testing::ExpectRightPanelShowsQuote(looked));
    Shot(secondTab ? "restored-intraday-with-tabs" : "restored-intraday");
  }
}

TEST_F(SplitUnitsTerminalTest, ARestoredSplitPagesIntradayUnitAndTheRightPanelShowTheirValues) {
  ExpectIntradayUnitRestored(false);
}

TEST_F(SplitUnitsTerminalTest, ARestoredIntradayUnitInFrontOfASecondTabShowsItsValues) {
  ExpectIntradayUnitRestored(true);
}

}  // namespace
