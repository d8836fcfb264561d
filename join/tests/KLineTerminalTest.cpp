// The K-line page in the running terminal, driven as a user drives it: the cursor by keys and by
// the mouse across every pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "join/OpenPages.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalSession.h"
#include "chartbase/PublicData.h"
#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/TechAnalysisObj.h"
#include "display/Desktop.h"
#include "formula/FormulaLine.h"
#include "foundation/ProgramPaths.h"
#include "localdata/SampleData.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/Paths.h"
#include "win32/RecordingDC.h"

namespace {


// 2024-12-31 14:00 in Shanghai: the sample's last trading day, the market open.
constexpr int64_t kSampleDayTrading = 1735624800LL * 1000000;

class KLineTerminalTest : public ::testing::Test {
 protected:
  platform::TempFolder folder;
  platform::ManualClock clock{kSampleDayTrading};
  platform::ScopedClock scopedClock{clock};
  CCorvanexApp* app = nullptr;

  void SetUp() override {
    ASSERT_TRUE(terminal_testing::PrepareSampleTerminal(folder, 40));
  }
  void TearDown() override {
    if (app && app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd))
      EXPECT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
    SetOwnProcessTerminator(nullptr);
  }
  void Settle() {
    for (int i = 0; i < 6; ++i) {
      terminal_testing::PumpAsProgram(app);
      clock.Advance(200);
    }
    terminal_testing::PumpAsProgram(app);
  }
  CTerminalPageFrame* StartOnKLine() {
    app = app::StartTerminal("");
    if (!app) return nullptr;
    if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = "0";
    Settle();
    CFrameWnd* frame = nullptr;
    if (!OpenPageOrDefault("技术分析", &frame)) return nullptr;
    Settle();
    return terminal_testing::ActivePage();
  }
  // A point of the page (its logical coordinates) on the screen.
  static POINT OnScreen(CViewCutPage* view, int x, int y) {
    RECT r{x, y, x + 1, y + 1};
    view->LPtoDP(&r);
    POINT screen{r.left, r.top};
    ::ClientToScreen(view->m_hWnd, &screen);
    return screen;
  }
  // Every text the view draws on a fresh paint.
  static std::vector<std::string> PaintedTexts(CViewCutPage* view, const std::function<void()>& settle) {
    platform::DrawRecorder recorder;
    view->Invalidate(FALSE);
    view->UpdateWindow();
    settle();
    std::vector<std::string> texts;
    for (const platform::DrawCall& call : recorder.Calls(platform::DrawKind::Text)) texts.push_back(call.text);
    return texts;
  }
  // The values every indicator pane's title shows at a bar, with the half step of their decimals.
  struct Shown {
    double value, tolerance;
  };
  static std::vector<Shown> TitleValues(CCutTechAnalysis* page, int bar) {
    std::vector<Shown> out;
    for (int p = 0; p < page->GetPaneCount(); ++p)
      for (CDrawTechKLine* figure : page->GetPane(p)) {
        CTechAnalysisObj* object = figure->GetTechObj();
        if (!object || object->IsMainChart()) continue;
        const int decimals = object->m_Label.name == "VOL" ? 0 : 2;
        for (int l = 0; l < object->GetLineCount(); ++l) {
          FormulaLine* line = object->GetOutputLine(l);
          if (!line->HasStyle(0x200000) || !line->values || bar >= line->count) continue;
          if (line->values[bar].value == FORMULA_INVALID) continue;
          out.push_back(Shown{line->values[bar].value, 0.51 * std::pow(10.0, -decimals)});
        }
      }
    return out;
  }
  void ExpectEveryPaneAt(CTerminalPageFrame* tech, int bar) {
    CCutTechAnalysis* page = terminal_testing::KLine(tech);
    ASSERT_EQ(page->GetCursorBar(), bar);
    for (int p = 0; p < page->GetPaneCount(); ++p)
      for (CDrawTechKLine* figure : page->GetPane(p)) EXPECT_EQ(figure->GetCursorBar(), bar) << "pane " << p;
    const std::vector<std::string> painted = PaintedTexts(terminal_testing::PageView(tech), [this] { Settle(); });
    std::string all;
    for (const std::string& t : painted) all += t + "|";
    for (const Shown& shown : TitleValues(page, bar)) {
      const bool found = std::any_of(painted.begin(), painted.end(), [&](const std::string& t) {
        char* end = nullptr;
        const double v = strtod(t.c_str(), &end);
        return end && *end == '\0' && end != t.c_str() && std::fabs(v - shown.value) <= shown.tolerance;
      });
      EXPECT_TRUE(found) << shown.value << " of bar " << bar << ": " << all;
    }
  }
};

TEST_F(KLineTerminalTest, KeysAndTheMouseMoveOneCursorThatEveryPaneTitleReads) {
  CTerminalPageFrame* tech = StartOnKLine();
  ASSERT_NE(tech, nullptr);
  CViewCutPage* view = terminal_testing::PageView(tech);
  CCutTechAnalysis* page = terminal_testing::KLine(tech);
  ASSERT_NE(page, nullptr);
  ASSERT_GE(page->GetPaneCount(), 3);
  view->SetFocus();
  // Keys: on at the last shown bar, then two bars to the left.
  platform::desktop::PressKey(VK_LEFT);
  Settle();
  const int last = page->GetCursorBar();
  ASSERT_GE(last, 2);
  platform::desktop::PressKey(VK_LEFT);
  platform::desktop::PressKey(VK_LEFT);
  Settle();
  ExpectEveryPaneAt(tech, last - 2);
  // The mouse over the MACD pane, twenty bars further left: every pane follows it.
  CDrawTechKLine* main = page->GetMainFigure();
  const int bar = last - 22;
  RECT macd;
  page->GetPane(2)[0]->GetArea(&macd);
  const POINT at = OnScreen(view, main->GetBarX(bar), (macd.top + macd.bottom) / 2);
  platform::desktop::MouseMove(at.x, at.y);
  Settle();
  ExpectEveryPaneAt(tech, bar);
  // The data tip and the value tag follow: the bar's date, the price at the mouse.
  EXPECT_FALSE(page->GetTip().date.IsEmpty());
  EXPECT_FALSE(page->GetBarInfoTexts().IsEmpty());
  // Keys after the mouse step from the mouse's bar.
  platform::desktop::PressKey(VK_RIGHT);
  Settle();
  ExpectEveryPaneAt(tech, bar + 1);
}

}  // namespace
