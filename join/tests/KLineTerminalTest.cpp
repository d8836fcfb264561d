// The K-line page in the running terminal, driven as a user drives it: the cursor by keys and by
// the mouse across every pane; the live last bar moving with the quote station's pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
#include "localdata/tests/QuoteServerProcess.h"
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

namespace qs = quoteserver_testing;

// The terminal connected to the quote station, a program of its own serving a sample tree of its
// own (written once for the suite, outside the terminal's folder).
class KLineStationTest : public KLineTerminalTest {
 protected:
  static std::string& StationTree() {
    static std::string folder;
    return folder;
  }
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/qv-kline-station-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    StationTree() = pattern;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(StationTree(), ignored);
  }
  void SetUp() override {
    KLineTerminalTest::SetUp();
    ASSERT_TRUE(qs::StartStationForTerminal(station, StationTree()));
  }
  void TearDown() override {
    KLineTerminalTest::TearDown();
    station.Stop();
  }
  template <class Done>
  bool WaitFor(Done done, int rounds = 20000) {
    return terminal_testing::WaitWithStation(app, clock, done, rounds);
  }
  // The page's last shown bar closes at the station's latest price of the page's stock.
  static bool LastBarAtStationPrice(CCutTechAnalysis* page, std::string* seen) {
    CStockInfo* stock = page->GetStock();
    const int price = stock ? qs::StationPrice(StationTree(), stock->m_code) : 0;
    const int count = page->GetShownCount();
    const BarWords* last = count > 0 ? page->GetBars() + count - 1 : nullptr;
    *seen = "station " + std::to_string(price) +
            (last ? ", last bar " + std::to_string(last->v[0]) + " close " + std::to_string(last->v[4]) : ", no bars");
    return last && price > 0 && last->v[4] == price && last->v[2] >= price && last->v[3] <= price;
  }

  qs::QuoteServerProcess station;
};

// Each push of the station moves the day chart's last bar to the station's new price, and the
// bars before it stay as they were.
TEST_F(KLineStationTest, AStationPushMovesTheDayChartsLastBar) {
  app = app::StartTerminal("");
  ASSERT_NE(app, nullptr);
  if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = "0";
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  CFrameWnd* frame = nullptr;
  ASSERT_TRUE(OpenPageOrDefault("技术分析", &frame));
  CCutTechAnalysis* page = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (page = terminal_testing::KLine(terminal_testing::ActivePage())) != nullptr; }, 3000));
  ASSERT_EQ(page->GetPeriod(), KPERIOD_DAY);
  // The page's own quote answer already brings the station's price.
  std::string seen;
  ASSERT_TRUE(WaitFor([&] { return LastBarAtStationPrice(page, &seen); }, 5000)) << seen;
  const int count = page->GetShownCount();
  const std::vector<BarWords> before(page->GetBars(), page->GetBars() + count - 1);
  const CodeInfo code = page->GetStock()->m_code;
  // Other windows ask for their data meanwhile: the page's request is no longer the latest, and
  // the pushes must reach it all the same.
  NextRequestSerial(1);
  int moves = 0;
  for (int push = 0; push < 10 && moves < 2; ++push) {
    const int price = qs::StationPrice(StationTree(), code);
    ASSERT_TRUE(station.Push());
    if (!WaitFor([&] { return qs::StationPrice(StationTree(), code) != price; }, 3000)) continue;  // the walk stood still
    ++moves;
    ASSERT_TRUE(WaitFor([&] { return LastBarAtStationPrice(page, &seen); }, 3000)) << seen;
    ASSERT_EQ(page->GetShownCount(), count);
    EXPECT_EQ(memcmp(page->GetBars(), before.data(), before.size() * sizeof(BarWords)), 0);
  }
  EXPECT_EQ(moves, 2);
}

}  // namespace
