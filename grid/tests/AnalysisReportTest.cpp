// Analysis reports: a job's per-stock results become cells with units that sort by magnitude, the
// job's end sorts descending by the last column, dropped items set the stock range, a grid is not
// freed while its job's worker still runs, and the selection and ranking grids take over jobs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "display/Desktop.h"
#include "formula/StockItemInfo.h"
#include "grid/reports/GridAnalysis.h"
#include "grid/table/ColumnCatalogue.h"
#include "market/Records.h"

namespace {

struct Progress : IAnalysisProgress {
  CString text;
  float pos = -1;
  bool closed = false;
  void SetText(LPCSTR t) override { text = t; }
  void SetPos(float p) override { pos = p; }
  void Close() override { closed = true; }
};
Progress* g_progress = nullptr;
int g_frameAnswer = 1;
int g_selectionTotal = 0;
HANDLE g_cancelled = nullptr;

// A frame that answers "Compile Data" 72 (cancel the job) as the test says.
struct Frame : CWnd {
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CGridReportAnalysisBase::CompileDataMessage() && wParam == 72) {
      if (g_frameAnswer && g_cancelled) ::SetEvent(g_cancelled);
      return g_frameAnswer;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
Frame* g_frame = nullptr;

struct AnalysisTest : ::testing::Test {
  Frame parent;
  std::vector<std::unique_ptr<CStockInfo>> stocks;
  std::vector<std::unique_ptr<CGridReportAnalysisBase>> grids;  // the owner deletes analysis grids
  Progress progress;

  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 800, 400, nullptr,
                                nullptr));
    g_progress = &progress;
    g_frame = &parent;
    auto& hooks = CGridReportAnalysisBase::GetHooks();
    hooks.progress = [] { return (IAnalysisProgress*)g_progress; };
    hooks.activeFrame = [](CGridReportAnalysisBase*) { return (CWnd*)g_frame; };
    hooks.selectionTotal = [] { return g_selectionTotal; };
    g_frameAnswer = 1;
    // Requests are not sent: the test's stocks do not outlive it.
    CQvGridTable::SetRequestSender([](CWnd*, BYTE, CPtrArray*, CShortArray*, CPtrArray*, int) {});
  }
  void TearDown() override {
    CGridReportAnalysisBase::GetHooks() = {};
    CQvGridTable::SetRequestSender(nullptr);
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    platform::desktop::Pump();
    grids.clear();
  }
  template <class Grid>
  Grid* Make() {
    auto* grid = new Grid;
    EXPECT_TRUE(grid->CreateTable(&parent, CRect(0, 0, 800, 400), 300));
    grid->SetupColumns("");
    grids.emplace_back(grid);
    return grid;
  }
  CStockInfo* Stock(const char* code) {
    stocks.push_back(std::make_unique<CStockInfo>());
    CStockInfo* s = stocks.back().get();
    s->m_code.wMarketType = 0x1101;
    memcpy(s->m_code.szCode, code, 6);
    memcpy(s->m_szName, code, 6);
    s->m_nPrevClose = 1000;
    return s;
  }
  // Reports one stock's values through "Compile Data" 4.
  static void Report(CGridReportAnalysisBase* grid, CStockInfo* stock, std::initializer_list<std::pair<int, double>> values,
                     int done = 1, int total = 10) {
    CalcOutput output;
    for (auto [id, v] : values) output.values.SetAt(id, v);
    CPtrArray outputs;
    outputs.Add(&output);
    CalcStockResult result{&outputs, stock};
    CalcProgress record{total, done, &result};
    grid->SendMessage(CGridReportAnalysisBase::CompileDataMessage(), 4, (LPARAM)&record);
  }
};

TEST_F(AnalysisTest, ResultsCarryUnitsAndSortByMagnitude) {
  auto* grid = Make<CGridReportAnalysisBase>();
  CPtrArray captions;
  AnalysisCaption a, b;
  a.caption = "指标A";
  b.caption = "指标B";
  captions.Add(&a);
  captions.Add(&b);
  grid->SendMessage(CGridReportAnalysisBase::CompileDataMessage(), 30, (LPARAM)&captions);
  ASSERT_NE(a.id, -1);
  CStockInfo* s1 = Stock("600001");
  CStockInfo* s2 = Stock("600002");
  CStockInfo* s3 = Stock("600003");
  Report(grid, s1, {{a.id, 150000000.0}, {b.id, -5}});
  Report(grid, s2, {{a.id, 999.99}, {b.id, 3}});
  Report(grid, s3, {{a.id, 10000.0}, {b.id, 0x7FFFFFFF}});
  EXPECT_EQ(progress.text, "进行中: 1 / 10 600003");
  EXPECT_EQ(grid->GetResultCount(), 3);
  EXPECT_EQ(grid->GetCellText(grid->FindResults(s1), a.id), "1.50亿");
  EXPECT_EQ(grid->GetCellText(grid->FindResults(s2), a.id), "999.99");
  EXPECT_EQ(grid->GetCellText(grid->FindResults(s3), a.id), "1.00万");
  EXPECT_EQ(grid->GetSortValue(grid->FindResults(s1), a.id), 150000000.0);
  EXPECT_EQ(grid->GetCellText(grid->FindResults(s3), b.id), "");  // the invalid value is skipped

  // The end of the job: rows for the results, sorted descending by the last column (b).
  grid->SendMessage(CGridReportAnalysisBase::CompileDataMessage(), 5, 0);
  EXPECT_TRUE(progress.closed);
  EXPECT_EQ(grid->GetRowStock(1), s2);  // 3 before -5 before none
  // Sorting by a by a header click: ascending first.
  grid->OnFixedRowClick(CQvCellId(0, grid->FindColumnById(a.id)), -1);
  EXPECT_EQ(grid->GetRowStock(1), s2);
  EXPECT_EQ(grid->GetRowStock(3), s1);
  // The row-number column never sorts.
  grid->OnFixedRowClick(CQvCellId(0, grid->FindColumnById(COLID_SEQUENCE)), -1);
  EXPECT_EQ(grid->GetRowStock(3), s1);
}

TEST_F(AnalysisTest, ProgressWithoutAResultOnlyMovesTheBar) {
  auto* grid = Make<CGridReportAnalysisBase>();
  CalcProgress record{10, 3, nullptr};
  grid->SendMessage(CGridReportAnalysisBase::CompileDataMessage(), 4, (LPARAM)&record);
  EXPECT_EQ(progress.text, "进行中: 3 / 10");
  EXPECT_FLOAT_EQ(progress.pos, 0.3f);
  EXPECT_EQ(grid->GetResultCount(), 0);
}

TEST_F(AnalysisTest, DroppedItemsSetTheStockRange) {
  auto* grid = Make<CGridReportAnalysisBase>();
  StockItemInfo market{};
  market.flags = 0x100;
  market.code.wMarketType = 0x1141;
  EXPECT_EQ(grid->SendMessage(CGridReportAnalysisBase::CompileDataMessage(), (WPARAM)grid, (LPARAM)&market), 1);
  ASSERT_EQ(grid->GetStockRange().GetSize(), 2);
  EXPECT_EQ(static_cast<TextIntPair*>(grid->GetStockRange()[0])->value, 0x1101);
  EXPECT_EQ(static_cast<TextIntPair*>(grid->GetStockRange()[1])->value, 0x1201);
  StockItemInfo sector{};
  sector.flags = 0x200;
  EXPECT_EQ(grid->SendMessage(CGridReportAnalysisBase::CompileDataMessage(), (WPARAM)grid, (LPARAM)&sector), 0);
  EXPECT_EQ(grid->GetStockRange().GetSize(), 2);
  strcpy(sector.name, "自选股");
  grid->SendMessage(CGridReportAnalysisBase::CompileDataMessage(), (WPARAM)grid, (LPARAM)&sector);
  ASSERT_EQ(grid->GetStockRange().GetSize(), 1);
  EXPECT_EQ(grid->GetTitleTextOf(10221), "股票:自选股");
}

DWORD WINAPI JobWorker(LPVOID param) {
  // The job still reports while the grid is being closed; the grid must stay alive for it.
  auto* grid = static_cast<CGridReportAnalysisBase*>(param);
  ::WaitForSingleObject(g_cancelled, INFINITE);
  CalcProgress record{2, 2, nullptr};
  ::SendMessage(grid->m_hWnd, CGridReportAnalysisBase::CompileDataMessage(), 4, (LPARAM)&record);
  return 0;
}

TEST_F(AnalysisTest, ARunningJobIsCancelledAndWaitedForBeforeTheGridGoes) {
  auto* grid = Make<CGridReportAnalysisBase>();
  grid->MarkRunning();
  g_frameAnswer = 0;  // no progress dialog: the frame cannot cancel
  EXPECT_FALSE(grid->DestroyWindow());
  EXPECT_TRUE(::IsWindow(grid->m_hWnd));
  platform::desktop::PressKey(VK_RETURN);
  EXPECT_EQ(grid->OnAnalysisCommand(29920), -1);

  g_frameAnswer = 1;
  g_cancelled = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE worker = ::CreateThread(nullptr, 0, JobWorker, grid, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  grid->SetJobThread(worker);
  EXPECT_TRUE(grid->DestroyWindow());
  EXPECT_EQ(::WaitForSingleObject(worker, 0), WAIT_OBJECT_0);  // done before the window went
  EXPECT_EQ(progress.text, "进行中: 2 / 2");
  ::CloseHandle(worker);
  ::CloseHandle(g_cancelled);
  g_cancelled = nullptr;
}

TEST_F(AnalysisTest, TheSelectionSummaryCountsAndSavesItsSectorOnce) {
  auto* grid = Make<CGridSelectionResult>();
  CString sector = "选股结果";
  FormulaItemInfo formula;
  formula.name = "条件";
  CalcTask task{};
  task.selectionText = &sector;
  task.formula = &formula;
  task.endDate = 20241231;
  grid->SetReportKind(29864);
  auto* answer = reinterpret_cast<CalcTask*>(
      grid->SendMessage(CGridReportAnalysisBase::CompileDataMessage(), 29864, (LPARAM)&task));
  ASSERT_EQ(answer, grid->GetTask());
  EXPECT_EQ(answer->range, &grid->GetStockRange());
  EXPECT_EQ(grid->GetSelectionText(), "选股结果");
  EXPECT_FALSE(grid->IsRunning());
  EXPECT_EQ(grid->SendMessage(CGridReportAnalysisBase::CompileDataMessage(), 29864, (LPARAM)-1), 0);

  struct Case {
    int selected, total, rate;
  } cases[] = {{12, 1500, 0}, {15, 1500, 1}, {3, 0, 0}};
  for (const Case& c : cases) {
    grid->ClearResults(TRUE, -1);
    for (int i = 0; i < c.selected; ++i) {
      CalcStockResult result{nullptr, Stock("600100")};
      grid->AddStockResult(&result);
    }
    g_selectionTotal = c.total;
    grid->ShowStatusText();
    CString expected;
    expected.Format("条件选股,共选中 %i 个，选中率 %i%%。 ", c.selected, c.rate);
    EXPECT_EQ(grid->GetTitleTextOf(10225), expected) << c.selected << "/" << c.total;
  }
  grid->SetReportKind(1);
  grid->ShowStatusText();
  EXPECT_EQ(grid->GetTitleTextOf(10225), "");
  grid->EndCalculation();
  EXPECT_EQ(grid->GetSelectionText(), "");  // saved once, then forgotten
}

TEST_F(AnalysisTest, TheRankingKeepsOneIndicatorPerNameAndMarksItsJob) {
  auto* grid = Make<CGridTechSortResult>();
  EXPECT_TRUE(grid->AddIndicatorNamed("MACD", 1));
  EXPECT_FALSE(grid->AddIndicatorNamed("macd", 1));
  EXPECT_TRUE(grid->AddIndicatorNamed("KDJ", 1));
  grid->GetTask()->flags = 0x7F;
  auto* task = reinterpret_cast<CalcTask*>(
      grid->SendMessage(CGridReportAnalysisBase::CompileDataMessage(), 29870, 0));
  ASSERT_EQ(task, grid->GetTask());
  EXPECT_EQ(task->flags, 0x420);
  EXPECT_TRUE(grid->IsRunning());
  EXPECT_EQ(grid->GetIndicators().GetSize(), 2);  // lParam 0 keeps the list
  EXPECT_EQ(grid->GetTitleTextOf(10225), "指标:MACD,KDJ");
  ASSERT_NE(task->columnPair, nullptr);
  EXPECT_EQ(task->columnPair[1], &grid->GetIndicators());
  grid->EndCalculation();
}

// Opened by its command (lParam -1) with no indicator the ranking asks for one at once; with
// indicators, a cancelled choice or while running it only activates.
TEST_F(AnalysisTest, TheRankingOpenedWithoutIndicatorsAsksForOneAtOnce) {
  static std::vector<std::pair<int, std::string>> asked;
  asked.clear();
  CGridReportAnalysisBase::GetHooks().openChooser = [](CGridReportAnalysisBase*, int code, LPCSTR title) {
    asked.emplace_back(code, title ? title : "");
  };
  // A new report clears what the page's strip showed of the last one.
  static std::vector<std::pair<int, std::string>> written;
  written.clear();
  CGridReportAnalysisBase::GetHooks().titleText = [](CGridReportAnalysisBase*, int id, LPCSTR text) {
    written.emplace_back(id, text);
  };
  auto* grid = Make<CGridTechSortResult>();
  EXPECT_EQ(written, (std::vector<std::pair<int, std::string>>{{10221, ""}, {10223, ""}, {10225, ""}}));
  const UINT compile = CGridReportAnalysisBase::CompileDataMessage();
  struct Case {
    LPARAM lParam;
    bool withIndicator;
    size_t asks;
  } cases[] = {{-1, false, 1}, {-29870, false, 0}, {-1, true, 0}};
  for (const Case& c : cases) {
    asked.clear();
    grid->ClearIndicators();
    if (c.withIndicator) grid->AddIndicatorNamed("MA", 1);
    EXPECT_EQ(grid->SendMessage(compile, 29870, c.lParam), 0);
    ASSERT_EQ(asked.size(), c.asks) << c.lParam << " " << c.withIndicator;
    if (c.asks) { EXPECT_EQ(asked[0], (std::pair<int, std::string>{0x721, "请选择技术指标"})); }
    EXPECT_FALSE(grid->IsRunning());
  }
  // The title strip was filled on opening; without an indicator it says what the page waits for.
  EXPECT_EQ(grid->GetTitleTextOf(10221).Left(5), "股票:");
  grid->ClearIndicators();
  grid->SendMessage(compile, 29870, -1);
  EXPECT_EQ(grid->GetTitleTextOf(10225), "请先选择分析指标！");
}

}  // namespace
