// What the painter draws of formulas besides curves, signal bars, cursor tags and the cost
// distribution, through the recording DC.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chartbase/ChartDC.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/CostDistribution.h"
#include "chartbase/FigureGroup.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"
#include "mfc/GdiObject.h"
#include "win32/RecordingDC.h"

namespace {

using platform::DrawCall;
using platform::DrawKind;

// Paints into a recording surface and lets the tests read back the lines, fills and texts that
// were drawn. SetUp opens a paint on a 300 by 200 plot and TearDown closes it, so a test calls the
// painter directly in between. The recording only grows; a test that draws in several steps moves
// mark forward to look at the newest step alone. The display switches are shared by the whole
// process, so they are saved and put back around each test.
class PainterFormulaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The public data outlives a single test, so its default items are built only by the first
    // test that finds none.
    if (GetPublicData()->GetColorItems()->GetSize() == 0) GetPublicData()->BuildDefaultItems();
    switches = GetPublicData()->m_switches[0];
    dc = std::make_unique<CChartDC>(CDC::FromHandle(surface.Handle()));
    painter.style = 0;
    painter.SetPlotRect(RECT{0, 0, 300, 200});
    painter.SetValueRange(0, 100, -1.0, 0, 1, 2, -1);
    painter.BeginPaint(dc.get());
  }
  void TearDown() override {
    painter.EndPaint();
    GetPublicData()->m_switches[0] = switches;
  }
  std::vector<DrawCall> Calls(DrawKind kind) const {
    std::vector<DrawCall> out;
    // Starts at mark, so calls recorded by earlier steps can't satisfy or spoil a check.
    for (size_t i = mark; i < surface.Calls().size(); ++i)
      if (surface.Calls()[i].kind == kind) out.push_back(surface.Calls()[i]);
    return out;
  }
  bool HasText(const std::string& text) const {
    for (const DrawCall& c : Calls(DrawKind::Text))
      if (c.text == text) return true;
    return false;
  }
  // An output of the kind with values; every entry coloured when asked.
  FormulaValueExt* Output(BYTE kind, std::vector<double> values, double parameter = 1, bool coloured = false) {
    // Growing storage moves the inner vectors but not their elements, so item pointers handed out
    // earlier stay valid.
    auto& items = storage.emplace_back(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      items[i].value = values[i];
      // All coloured entries point to the one colourExt of the fixture; they borrow it and must
      // let go of it before they are destroyed.
      if (coloured) items[i].ext = &colourExt;
    }
    // Held by pointer, so the returned address survives later growth of exts.
    auto& ext = exts.emplace_back(std::make_unique<FormulaValueExt>());
    ext->flags[0] = kind;
    ext->number = parameter;
    ext->count = (int)values.size();
    ext->items = items.data();
    return ext.get();
  }
  // Clears the borrowed pointers to colourExt, which is a plain member and not the entries' to
  // release.
  void TearDownItems() {
    for (auto& items : storage)
      for (auto& v : items) v.ext = nullptr;
  }
  // Runs before the members are destroyed. The item arrays belong to storage, so each ext has to
  // drop its pointer to them first.
  ~PainterFormulaTest() override {
    TearDownItems();
    for (auto& e : exts) e->items = nullptr;
  }

  // Declared before dc, and therefore destroyed after it: dc wraps this surface's handle.
  platform::RecordingDC surface{300, 200, RGB(0, 0, 0)};
  std::unique_ptr<CChartDC> dc;
  CTimeChartPainter painter;
  DWORD switches = 0;
  size_t mark = 0;  // calls before it are of earlier steps
  FormulaValueExt colourExt;
  std::vector<std::vector<FormulaValue>> storage;
  std::vector<std::unique_ptr<FormulaValueExt>> exts;
};

TEST_F(PainterFormulaTest, SpecialOutputsDrawOnlyWhereTheyApply) {
  const ColorSetting colour(RGB(255, 0, 0), 0, 1);
  const FormulaOutputRange range{50, 0, 10};
  EXPECT_EQ(painter.DrawFormulaOutput(colour, 0, range, 3, 10, nullptr, 0), 1);
  // The last two fields add up to more than an int can hold; the call must return without drawing
  // from such a range.
  const FormulaOutputRange overflowing{50, 0x7FFFFFFF, 1};
  FormulaOutputTriple one{nullptr, nullptr, Output(9, {1, 2})};
  EXPECT_EQ(painter.DrawFormulaOutput(colour, 0, overflowing, 3, 10, &one, 1), 1);

  // A row histogram with parameter 0 draws nothing; with 2 a row per entry from the left edge.
  FormulaOutputTriple zero{nullptr, nullptr, Output(9, {1, 2}, 0)};
  EXPECT_EQ(painter.DrawFormulaOutput(colour, 0, range, 0, 10, &zero, 1), 1);
  EXPECT_TRUE(Calls(DrawKind::Line).empty());
  FormulaOutputTriple rows{nullptr, nullptr, Output(9, {2, 1}, 2)};
  EXPECT_EQ(painter.DrawFormulaOutput(colour, 0, range, 0, 10, &rows, 1), 1);
  auto lines = Calls(DrawKind::Line);
  ASSERT_EQ(lines.size(), 2u);
  // The parameter is the value that fills a third of the plot. With parameter 2 and a plot 300
  // wide, the value 2 reaches 100 pixels from the left edge and the value 1 reaches 50. Each
  // entry's row lies one pixel below the one before.
  const int third = painter.plotBox.width / 3;
  EXPECT_EQ(lines[0].points.front().x, painter.plotBox.left + third) << painter.plotBox.left;  // 2 / 2 of a third
  EXPECT_EQ(lines[1].points.front().x, painter.plotBox.left + third / 2) << painter.plotBox.width;
  EXPECT_EQ(lines[1].points.front().y, painter.plotBox.top + 1);

  // A gradient background only at the last bar; other kinds do not apply.
  FormulaOutputTriple gradient{nullptr, nullptr, Output(14, {1, 0.5, 2})};
  EXPECT_EQ(painter.DrawFormulaOutput(colour, 0, range, 3, 10, &gradient, 1), 0);
  // Position 9 of 10 is the last bar, so kind 11 is refused for its kind and not for its place,
  // while kind 13 is accepted there.
  FormulaOutputTriple other{nullptr, nullptr, Output(11, {1})};
  EXPECT_EQ(painter.DrawFormulaOutput(colour, 0, range, 9, 10, &other, 1), 0);
  FormulaOutputTriple nothing{nullptr, nullptr, Output(13, {1})};
  EXPECT_EQ(painter.DrawFormulaOutput(colour, 0, range, 9, 10, &nothing, 1), 1);
}

TEST_F(PainterFormulaTest, OrderSizeChartPrintsSharesOfEachPair) {
  const ColorSetting colour(RGB(255, 0, 0), 0, 1);
  const FormulaOutputRange range{50, 0, 10};
  // The six values are read as three pairs. The pair 30 and 10 gives 30 / 40 = 75% and 10 / 40 =
  // 25%; the pair of zeros has no total to divide by and must print 0%.
  FormulaOutputTriple order{nullptr, nullptr, Output(19, {0, 0, 30, 10, 30, 10}, 1, true)};
  EXPECT_EQ(painter.DrawFormulaOutput(colour, 0, range, 9, 10, &order, 1), 1);
  EXPECT_TRUE(HasText("0%"));
  EXPECT_TRUE(HasText("75%"));
  EXPECT_TRUE(HasText("25%"));
  EXPECT_TRUE(HasText("小单"));
  EXPECT_TRUE(HasText("全 30 75%"));
}

TEST_F(PainterFormulaTest, ShapesSticksSegmentsAndIcons) {
  FormulaShapeArgs args;
  args.colour = RGB(0, 255, 0);
  args.spacing = 10;
  args.a = POINT{100, 150};
  args.b = POINT{100, 50};
  // Stick widths from the width value: bounded below at 5, above at 2000, none at 0.
  struct Case {
    double width;
    LONG expected;
  } cases[] = {{-3, 6}, {0, 0}, {500, 376}};
  for (const Case& c : cases) {
    // Moving mark for each case keeps the fills of the previous width out of this one's check.
    mark = surface.Calls().size();
    FormulaValueExt* shape = Output(5, {c.width});
    shape->flags[1] = 1;
    args.shape = shape;
    painter.DrawFormulaShape(args);
    auto fills = Calls(DrawKind::Fill);
    if (c.expected == 0) {
      // A width of 0 may be recorded as no fill at all or as an empty rectangle; both count as
      // nothing drawn.
      EXPECT_TRUE(fills.empty() || fills[0].rect.right == fills[0].rect.left) << c.width;
    } else {
      ASSERT_FALSE(fills.empty()) << c.width;
      EXPECT_EQ(fills[0].rect.right - fills[0].rect.left, c.expected) << c.width;
    }
  }
  // A segment extended to the right that would leave the plot ends on its top edge.
  mark = surface.Calls().size();
  FormulaValueExt* segment = Output(2, {});
  segment->flags[3] = 2;
  args.shape = segment;
  args.a = POINT{10, 100};
  args.b = POINT{20, 80};
  painter.DrawFormulaShape(args);
  auto lines = Calls(DrawKind::Line);
  ASSERT_FALSE(lines.empty());
  // The line climbs 2 pixels for each pixel to the right, so from (10, 100) it meets y = 0 at x =
  // 10 + 100 / 2 = 60. Carried on to the right edge it would lie far above the plot.
  EXPECT_EQ(lines.back().points.back().y, 0);
  EXPECT_EQ(lines.back().points.back().x, 60);
}

// A figure whose indicator gives signals.
class SignalFigure : public CQvMinuteFigure, public CBarSignalSource {
 public:
  // The flags stay as given, and the lines are borrowed pointers that the test must keep alive.
  explicit SignalFigure(DWORD f) : flags(f) {}
  DWORD GetSignalFlags() override { return flags; }
  int GetSignalLineCount() override { return (int)lines.size(); }
  FormulaLine* GetSignalLine(int i) override { return lines[i]; }
  DWORD flags;
  std::vector<FormulaLine*> lines;
};

TEST_F(PainterFormulaTest, SignalBarsMarksAndColouring) {
  CQvBase page;
  // The flags decide what a figure contributes: 0 nothing, 4 marks beside the bar, 8 the colour of
  // the bar.
  SignalFigure price(0), signals(4), colouring(8);
  // Both lines share these values, so at position 1 both give a signal and at position 0 neither
  // does.
  FormulaValue values[3] = {0, 1, 1};
  FormulaLine exit, colour;
  exit.name = "exitLong";
  colour.name = "C";
  for (FormulaLine* l : {&exit, &colour}) {
    l->values = values;
    l->count = 3;
    l->style = 0x200000;
    l->pen = ColorSetting(RGB(1, 2, 3), 0, 1);
  }
  signals.lines.push_back(&exit);
  colouring.lines.push_back(&colour);
  // The group is told of figures by id only, so they are put among the page's children before any
  // is added to it.
  for (CQvBase* f : {(CQvBase*)&price, (CQvBase*)&signals, (CQvBase*)&colouring}) page.GetChildren().Add(f);
  CQvViewObj host;
  CFigureGroup group(nullptr, &host, &page);
  group.AddFigure(price.GetId(), 0);

  CPen pen1(PS_SOLID, 1, RGB(10, 0, 0)), pen2(PS_SOLID, 1, RGB(20, 0, 0));
  CBrush brush1(RGB(30, 0, 0)), brush2(RGB(40, 0, 0));
  BarSignalRecord bar;
  bar.group = &group;
  bar.pen1 = &pen1, bar.pen2 = &pen2, bar.brush1 = &brush1, bar.brush2 = &brush2;
  bar.x = 50, bar.highY = 40, bar.lowY = 90;
  bar.body = RECT{46, 50, 54, 80};
  bar.dataPosition = 1;
  // One figure: the default drawing, no marks.
  painter.DrawBarWithSignals(bar);
  EXPECT_FALSE(HasText("卖"));
  ASSERT_FALSE(Calls(DrawKind::Line).empty());
  EXPECT_EQ(Calls(DrawKind::Line)[0].penColor, RGB(10, 0, 0));

  group.AddFigure(signals.GetId(), 0);
  group.AddFigure(colouring.GetId(), 0);
  mark = surface.Calls().size();
  painter.DrawBarWithSignals(bar);
  EXPECT_TRUE(HasText("卖"));
  // The colouring line is 1 here, so its own pen replaces those of the bar record.
  EXPECT_EQ(Calls(DrawKind::Line)[0].penColor, RGB(1, 2, 3));
  // Where the colouring line is 0 the bar keeps the second pen.
  mark = surface.Calls().size();
  bar.dataPosition = 0;
  painter.DrawBarWithSignals(bar);
  EXPECT_FALSE(HasText("卖"));
  EXPECT_EQ(Calls(DrawKind::Line)[0].penColor, RGB(20, 0, 0));
  // The values are a local array that the lines don't own, so they are detached first. The page
  // was declared before the figures and is destroyed after them, so its list must be emptied while
  // they still exist.
  for (FormulaLine* l : {&exit, &colour}) l->values = nullptr;
  page.GetChildren().RemoveAll();
}

TEST_F(PainterFormulaTest, CursorTagNearTheTopIsPulledDown) {
  CQvMinuteFigure owner;
  painter.owner = &owner;
  const double value = 12.5;
  painter.DrawCursorValueTags(100, 0, 1, &owner, &value, nullptr);
  auto texts = Calls(DrawKind::Text);
  ASSERT_EQ(texts.size(), 1u);
  // The cursor is at the very top, where a centred tag would begin above the plot.
  EXPECT_GE(texts[0].rect.top, 0);
  auto lines = Calls(DrawKind::Line);
  ASSERT_FALSE(lines.empty());
  EXPECT_GT(lines[0].points.back().y, 1);
  // The owner is a local, while the painter lives on into TearDown and must not keep a pointer to
  // it.
  painter.owner = nullptr;
}

TEST_F(PainterFormulaTest, CostDistributionNeedsAValidBufferAndFormsShareCapital) {
  CostCalcResult result{};
  mark = surface.Calls().size();
  // An all-zero result has no buffer, so the call has to return 0 before anything reaches the
  // surface.
  EXPECT_EQ(painter.DrawCostDistribution(&result, GetCostColorSteps(), RECT{0, 0, 300, 200}, 10), 0);
  EXPECT_EQ(surface.Calls().size(), mark);
  // The number counts hundreds of shares: 2500000 is 250 million shares, written 2.50亿, and 8000
  // is 800 thousand, written 80.00万. A negative number prints a dash.
  EXPECT_STREQ(FormatTradableShares(2500000), "流通盘：2.50亿");
  EXPECT_STREQ(FormatTradableShares(8000), "流通盘：80.00万");
  EXPECT_STREQ(FormatTradableShares(10000), "流通盘：100.00万");
  EXPECT_STREQ(FormatTradableShares(-1), "流通盘：-");
}

TEST_F(PainterFormulaTest, LayeredCostDistributionDrawsRowsOutlinesAndItsTextBlock) {
  GetPublicData()->RemoveSwitches(COST_SCHEME_PLAIN | COST_SCHEME_ACTIVE, 0);
  GetPublicData()->AddSwitches(COST_SCHEME_FIRE | 0x200000, 0);
  // The colour steps depend on the scheme switches, so they are rebuilt after each change and
  // before they are used.
  RebuildColorSteps();
  std::vector<KLineRecord> bars;
  for (int i = 0; i < 30; i++) {
    KLineRecord r{};
    // Thirty days from 20240101 stay inside January, so plain addition gives real dates.
    r.nTime = 20240101 + i;
    // Prices fall by one a day, from 80 to 90 on the first bar down to 51 to 61 on the last. This
    // spreads the cost over many levels, all below the valueMax of 100.
    r.nHigh = 90 - i, r.nLow = 80 - i, r.nOpen = r.nClose = 85 - i;
    r.nVolume = 1000;
    bars.push_back(r);
  }
  CostCalcInput in;
  in.bars = bars.data();
  in.count = 30;
  in.index = 29;
  in.valueMax = 100;
  in.plotHeight = painter.plotBox.height;
  in.shareCapital = 2.5;
  CostCalcResult result{};
  ASSERT_EQ(CalcCostDistribution(in, &result), 1);
  mark = surface.Calls().size();
  ASSERT_EQ(painter.DrawCostDistribution(&result, GetCostColorSteps(), RECT{0, 0, 300, 200}, 2500000), 1);
  auto lines = Calls(DrawKind::Line);
  ASSERT_FALSE(lines.empty());
  // Rows grow to the left from the plot's right edge, over a third of its width at most.
  for (const DrawCall& c : lines)
    for (const POINT& p : c.points) EXPECT_GE(p.x, painter.plotBox.right - painter.plotBox.width / 3 - 1);
  EXPECT_TRUE(HasText("流通盘：2.50亿"));
  bool dated = false;
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix
  // and leaves the date itself open.
  for (const DrawCall& c : Calls(DrawKind::Text)) dated |= c.text.rfind("成本分布日期：", 0) == 0;
  EXPECT_TRUE(dated);
  // TearDown restores the switches but not the colour steps, so the steps are rebuilt here without
  // the scheme for later tests.
  GetPublicData()->RemoveSwitches(COST_SCHEME_FIRE | 0x200000, 0);
  RebuildColorSteps();
}

}  // namespace
