// The strength and interval reports as grids: the columns they hand the technical sort job (titles,
// built-in functions, day counts), the task they answer the page frame with, the range they take
// from a caller and the column that ranks their rows.
#include <memory>
#include <string>
#include <vector>

#include "RightGridFixture.h"
#include "formula/DataBuiltins.h"
#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/FunctionHelp.h"
#include "formula/Values.h"
#include "foundation/TextIntPair.h"
#include "rightgrids/GridIntensityReport.h"
#include "grid/table/ColumnCatalogue.h"
#include "rightgrids/GridPhaseReport.h"

using namespace rightgridtest;

namespace {

// Counts the runs the reports ask their page frame for.
struct ReportFrame : CWnd {
  std::vector<WPARAM> asked;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCompileData && lParam == 0) asked.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
ReportFrame* g_reportFrame = nullptr;

struct Column {
  std::string title, function;
  bool hasArgument;
  double argument;
};
std::vector<Column> ColumnsOf(CGridReportAnalysisBase& grid) {
  std::vector<Column> out;
  for (INT_PTR i = 0; i < grid.GetCaptions().GetSize(); ++i) {
    const auto* c = static_cast<const AnalysisCaption*>(grid.GetCaptions()[i]);
    const ExpNode* node = c->arguments ? ArgumentNode(c->arguments, 0) : nullptr;
    out.push_back({(LPCSTR)c->caption, c->calculation ? (LPCSTR)c->calculation->GetName() : "",
                   node != nullptr, node && node->op == OP_CONST ? node->payload.number : -1});
  }
  return out;
}

// What the job does first: ids from its counter, then "Compile Data" 30 with the column list.
void AnnounceColumns(CGridReportAnalysisBase& grid) {
  CPtrArray& captions = const_cast<CPtrArray&>(grid.GetCaptions());
  for (INT_PTR i = 0; i < captions.GetSize(); ++i) static_cast<AnalysisCaption*>(captions[i])->id = 11364 + (int)i;
  grid.SendMessage(g_nMsgCompileData, 30, (LPARAM)&captions);
}

struct FunctionReportTest : RightGridFixture {
  ReportFrame frame;
  std::vector<std::unique_ptr<CGridReportAnalysisBase>> grids;

  void SetUp() override {
    RightGridFixture::SetUp();
    static platform::TempFolder settings;
    static const bool library = (SetFormulaSettingsFolder(settings.WindowsPath().c_str()), InitFormulaLibrary(), true);
    (void)library;
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "f", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    g_reportFrame = &frame;
    CGridReportAnalysisBase::GetHooks().activeFrame = [](CGridReportAnalysisBase*) -> CWnd* { return g_reportFrame; };
  }
  void TearDown() override {
    for (auto& grid : grids)
      if (::IsWindow(grid->m_hWnd)) grid->DestroyWindow();
    grids.clear();
    CGridReportAnalysisBase::GetHooks().activeFrame = nullptr;
    if (::IsWindow(frame.m_hWnd)) frame.DestroyWindow();
    g_reportFrame = nullptr;
    RightGridFixture::TearDown();
  }
  template <class Grid>
  Grid* Make() {
    auto* grid = new Grid;
    EXPECT_TRUE(grid->CreateTable(&parent, CRect(0, 0, 400, 600), 300));
    grids.emplace_back(grid);
    return grid;
  }
};

// The strength columns: N-day strength for each period, the day's change and turnover, then change
// and turnover in pairs per period; a period of 0 takes its position's default.
TEST_F(FunctionReportTest, TheStrengthReportBuildsItsColumnsFromThePeriods) {
  auto* grid = Make<CGridIntensityReport>();
  std::vector<Column> expected;
  for (int n : {3, 5, 10, 20, 60}) expected.push_back({std::to_string(n) + "日强度(%)", "QIANGDU", true, (double)n});
  expected.push_back({"当日涨跌(%)", "ZHANGDIEFUDU", true, 1});
  expected.push_back({"当日换手(%)", "HUANSHOULV", true, 1});
  for (int n : {3, 5, 10, 20, 60}) {
    expected.push_back({std::to_string(n) + "日涨跌(%)", "ZHANGDIEFUDU", true, (double)n});
    expected.push_back({std::to_string(n) + "日换手(%)", "HUANSHOULV", true, (double)n});
  }
  const std::vector<Column> built = ColumnsOf(*grid);
  ASSERT_EQ(built.size(), expected.size());
  for (size_t i = 0; i < built.size(); ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(built[i].title, expected[i].title);
    EXPECT_EQ(built[i].function, expected[i].function);
    EXPECT_EQ(built[i].argument, expected[i].argument);
  }

  grid->SetPeriods({4, 7, 0, 30, 0});
  grid->BuildColumnEntries();
  EXPECT_EQ(grid->GetPeriods(), (std::vector<int>{4, 7, 10, 30, 60}));
  EXPECT_EQ(ColumnsOf(*grid)[2].title, "10日强度(%)");
  EXPECT_EQ(grid->GetPeriod(-1), -1);
  EXPECT_EQ(grid->GetPeriods(), (std::vector<int>{3, 5, 10, 20, 60}));
  const int positions[][2] = {{0, 3}, {1, 5}, {2, 10}, {3, 20}, {4, 60}, {7, 3}};
  for (const auto& p : positions) EXPECT_EQ(grid->GetPeriod(p[0]), p[1]) << p[0];
}

// Started from the menu (-1) the report empties its rows and has the page frame ask for its task
// (0), which is a technical sort over its columns keeping the loader option; neither answer of the
// start is taken for a task.
TEST_F(FunctionReportTest, TheReportsAnswerTheFrameWithATechnicalSortOverTheirColumns) {
  auto* strength = Make<CGridIntensityReport>();
  auto* interval = Make<CGridPhaseReport>();
  EXPECT_EQ(strength->SendMessage(g_nMsgCompileData, ID_INTENSITY_REPORT, (LPARAM)-1), 0);
  EXPECT_EQ(interval->SendMessage(g_nMsgCompileData, ID_PHASE_SWING, (LPARAM)-1), 0);
  platform::desktop::Pump();
  EXPECT_EQ(frame.asked, (std::vector<WPARAM>{ID_INTENSITY_REPORT, ID_PHASE_SWING}));

  const struct {
    CGridReportAnalysisBase* grid;
    WPARAM command;
    short flags;
  } cases[] = {{strength, ID_INTENSITY_REPORT, 0x400}, {interval, ID_PHASE_SWING, 0x480}};
  for (const auto& c : cases) {
    c.grid->GetTask()->flags = 0x20 | 0x1000;
    const auto* task = reinterpret_cast<const CalcTask*>(c.grid->SendMessage(g_nMsgCompileData, c.command, 0));
    ASSERT_EQ(task, c.grid->GetTask());
    EXPECT_EQ(task->flags, (short)(c.flags | 0x20));
    ASSERT_NE(task->columnPair, nullptr);
    EXPECT_EQ(task->columnPair[0], &c.grid->GetCaptions());
    EXPECT_EQ(task->range, &c.grid->GetStockRange());
    EXPECT_TRUE(c.grid->IsRunning());
    // A second ask while the first run goes is refused.
    EXPECT_EQ(c.grid->SendMessage(g_nMsgCompileData, c.command, 0), 0);
    c.grid->EndCalculation();
  }
}

// The interval columns in order, the close without argument; a new report covers the 30 calendar
// days before its end.
TEST_F(FunctionReportTest, TheIntervalReportCoversThirtyDaysWithItsFourteenColumns) {
  auto* grid = Make<CGridPhaseReport>();
  const char* const titles[] = {"开盘价", "收盘价", "最低价", "最高价", "成交量", "成交额", "涨跌(%)",
                                "换手(%)", "震荡幅度(%)", "市场比例(%)", "相对强度(%)", "量比幅度", "开始日期", "结束日期"};
  const char* const functions[] = {"BETWEENOPEN", "BETWEENCLOSE", "BETWEENLOW", "BETWEENHIGH", "BETWEENVOL",
                                   "BETWEENAMOUNT", "ZHANGDIEFUDU", "HUANSHOULV", "ZHENGDANGFUDU",
                                   "BETWEENSHICHANGBILI", "QIANGDU", "LIANGBIFUDU", "BETWEENBEGINDATE",
                                   "BETWEENENDDATE"};
  const std::vector<Column> built = ColumnsOf(*grid);
  ASSERT_EQ(built.size(), std::size(titles));
  for (size_t i = 0; i < built.size(); ++i) {
    SCOPED_TRACE(titles[i]);
    EXPECT_EQ(built[i].title, titles[i]);
    EXPECT_EQ(built[i].function, functions[i]);
    EXPECT_EQ(built[i].hasArgument, i != 1);
    if (i != 1) {
      EXPECT_EQ(built[i].argument, 1.0);
    }
  }
  const int dates[][2] = {{20070315, 20070213}, {20241231, 20241201}, {20240301, 20240131}, {0, 0}, {20241399, 0}};
  for (const auto& d : dates) EXPECT_EQ(CGridPhaseReport::ThirtyDaysBefore(d[0]), d[1]) << d[0];
  if (grid->GetTask()->endDate > 0) {
    EXPECT_EQ(grid->GetTask()->startDate, CGridPhaseReport::ThirtyDaysBefore(grid->GetTask()->endDate));
  }
}

// A caller's range record: dates, markets, loader option and a formula taken once; the remembered
// command picks the ranking column; a null record is refused.
TEST_F(FunctionReportTest, TheIntervalReportTakesARangeAndRanksByItsCommandsColumn) {
  auto* grid = Make<CGridPhaseReport>();
  AnnounceColumns(*grid);
  EXPECT_EQ(grid->ApplyRangeSettings(nullptr), -1);

  CExpression formula;
  formula.SetName("MYRANK");
  PhaseMarketEntry shanghai{"上证A股", 0x1101};
  CPtrArray markets;
  markets.Add(&shanghai);
  markets.Add(nullptr);
  RangeSettingsRecord record{20241231, 20241101, ID_PHASE_TURNOVER, 1, &markets, &formula};
  for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(grid->ApplyRangeSettings(&record), 1);
  EXPECT_EQ(grid->GetTask()->endDate, 20241231);
  EXPECT_EQ(grid->GetTask()->startDate, 20241101);
  EXPECT_NE(grid->GetTask()->flags & 0x20, 0);
  ASSERT_EQ(grid->GetStockRange().GetSize(), 1);
  EXPECT_EQ(static_cast<const TextIntPair*>(grid->GetStockRange()[0])->value, 0x1101);
  ASSERT_EQ(grid->GetIndicators().GetSize(), 1);
  EXPECT_EQ(static_cast<const FormulaItemInfo*>(grid->GetIndicators()[0])->name, "MYRANK");
  record.flag = 0;
  grid->ApplyRangeSettings(&record);
  EXPECT_EQ(grid->GetTask()->flags & 0x20, 0);

  AnnounceColumns(*grid);
  const struct {
    WPARAM command;
    const char* title;
  } rankings[] = {{ID_PHASE_CHANGE, "涨跌(%)"},
                  {ID_PHASE_TURNOVER, "换手(%)"},
                  {ID_PHASE_VOLUME_RATIO, "量比幅度"},
                  {ID_PHASE_SWING, "震荡幅度(%)"},
                  {ID_PHASE_FORMULA, nullptr}};  // no column of the formula's lines
  for (const auto& r : rankings) {
    SCOPED_TRACE(r.command);
    grid->SendMessage(g_nMsgCompileData, r.command, (LPARAM)-2);
    EXPECT_EQ(grid->GetCommand(), (int)r.command);
    const int column = grid->GetRankingColumn();
    if (r.title == nullptr) {
      EXPECT_EQ(column, -1);
      continue;
    }
    ASSERT_GE(column, 0);
    EXPECT_EQ(std::string(grid->GetColumnRecord(column)->GetCaption()), r.title);
  }
}

}  // namespace
