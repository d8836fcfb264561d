// The Gann square's numbering and cells, the hexagon's rings and date angle, and the Gann page's
// choice of figure.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chartbase/QvViewObj.h"
#include "chartbase/tests/SettingsFixture.h"
#include "charts/special/CutGannAnalysis.h"
#include "charts/special/DrawGannHexagon.h"
#include "charts/special/DrawGannSquare.h"
#include "charts/special/tests/TipHost.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "mfc/DC.h"
#include "tools/GannParamDialogs.h"
#include "win32/RecordingDC.h"

namespace {

using GannTest = SettingsTest;

// Both numberings are checked against worked-out values: a 5 by 5 spiral cell by cell, the column
// layout along its bottom row and left column. The table is built anew after each change of layout
// or size, before a number is read.
TEST_F(GannTest, TheSquareWindsItsNumbersCounterClockwiseOrColumnByColumn) {
  const RECT area{0, 0, 500, 520};
  CDrawGannSquare square(&area);
  ASSERT_EQ(square.SetColumns(5), 1);
  ASSERT_EQ(square.SetRows(5), 1);
  square.BuildNumberTable();
  // Row 0 is the top row. From 1 in the centre the spiral steps right to 2, then up and round.
  // Each ring ends on an odd square at its lower right corner, 9 at column 3, row 3 and 25 at
  // column 4, row 4, and the next begins one cell to the right, as 10 does after 9.
  const int spiral[5][5] = {{17, 16, 15, 14, 13}, {18, 5, 4, 3, 12}, {19, 6, 1, 2, 11}, {20, 7, 8, 9, 10},
                            {21, 22, 23, 24, 25}};
  // NumberAt takes the column first, while the expected table is indexed by row first.
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 5; ++column) EXPECT_EQ(square.NumberAt(column, row), spiral[row][column]) << row << "," << column;
  square.SetColumnLayout(TRUE);
  square.BuildNumberTable();
  // Column by column the numbers climb from the lower left corner: the bottom row reads 1, 6, 11,
  // 16, 21 and the left column 1 to 5 from bottom to top.
  for (int column = 0; column < 5; ++column) EXPECT_EQ(square.NumberAt(column, 4), 1 + 5 * column);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(square.NumberAt(0, 4 - row), 1 + row);
  // Every number of a larger spiral appears once.
  square.SetColumnLayout(FALSE);
  ASSERT_EQ(square.SetColumns(25), 1);
  ASSERT_EQ(square.SetRows(25), 1);
  square.BuildNumberTable();
  // One slot more than the 625 cells, so that a number is its own index. A missing number leaves a
  // count of 0, a repeated one a count of 2.
  std::vector<int> seen(626, 0);
  for (int c = 0; c < 25; ++c)
    for (int r = 0; r < 25; ++r) seen[square.NumberAt(c, r)]++;
  for (int k = 1; k <= 625; ++k) EXPECT_EQ(seen[k], 1) << k;
  // Only odd sizes up to 25.
  EXPECT_EQ(square.SetColumns(8), 0);
  // 27 is odd and fails by its size alone, as 8 fails only by being even.
  EXPECT_EQ(square.SetColumns(27), 0);
  EXPECT_EQ(square.SetRows(0), 0);
}

// Cell k is k - 1 steps from the start: its price moves by the step and its angle by 0.36 degrees
// each time, and its percentage is the price's distance from the start price.
TEST_F(GannTest, SquareCellsCarryPriceDegreesAndPercentageFromTheStart) {
  const RECT area{0, 0, 600, 620};
  CDrawGannSquare square(&area);
  square.SetColumns(11);
  square.SetRows(11);
  square.SetStartPrice(12.5f);
  square.SetStep(0.25f);
  // The setters come first and the cells are read after this call, which lays them out with the
  // new size, start and step.
  square.EnsureLayout();
  ASSERT_EQ(square.GetCellCount(), 121);
  // Both ends, the middle and a round case: cell 101 costs 12.5 + 100 x 0.25 = 37.5, stands at 36
  // degrees and is 200% above the start.
  for (int k : {1, 2, 60, 101, 121}) {
    const GannCell* cell = square.GetCell(k);
    ASSERT_NE(cell, nullptr);
    const double price = 12.5 + (k - 1) * 0.25;
    CString expected;
    expected.Format("%.3f", price);
    // The cell holds its price as text with three decimals, so it is compared as a string.
    EXPECT_STREQ(cell->price, (LPCSTR)expected) << k;
    EXPECT_NEAR(cell->degrees, (k - 1) * 0.36, 1e-4);
    EXPECT_NEAR(cell->percentage, (price - 12.5) * 100 / 12.5, 1e-3);
  }
  EXPECT_NEAR(square.GetCell(101)->degrees, 36.0, 1e-4);
  EXPECT_EQ(square.GetCell(1)->percentage, 0.0f);
  // Falling prices, and a start of 0 measured against 1.
  square.SetDescending(TRUE);
  square.SetStartPrice(0);
  square.EnsureLayout();
  // The step is still 0.25, so four steps down from 0 give -1.000.
  EXPECT_STREQ(square.GetCell(5)->price, "-1.000");
  // With a start of 0 the 1 replaces it both as divisor and as the price subtracted, so -1 reads
  // as -200%, not -100%.
  EXPECT_NEAR(square.GetCell(5)->percentage, (-1.0 - 1.0) * 100 / 1.0, 1e-3);
  // The centre cell lies under the middle of the grid.
  RECT z = square.GetZoomedRect();
  // An odd number of rows and columns has a true middle cell, so the midpoint falls inside a cell
  // and not on a border. In the spiral that cell holds 1.
  const GannCell* centre = square.CellAt(POINT{(z.left + z.right) / 2, (z.top + z.bottom) / 2});
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->number, 1);
}

TEST_F(GannTest, ZoomStaysBetweenFiveAndTwentyStepsAndSmallCellsShowNumbers) {
  BuiltSettings();
  const RECT area{0, 0, 200, 220};
  CDrawGannSquare square(&area);
  // Thirty calls are more than the whole range of 15 steps, so both loops run into their limit and
  // stay there.
  for (int i = 0; i < 30; ++i) square.Zoom(TRUE);
  EXPECT_EQ(square.GetZoomSteps(), 20);
  for (int i = 0; i < 30; ++i) square.Zoom(FALSE);
  EXPECT_EQ(square.GetZoomSteps(), 5);
  // With its last argument TRUE the call puts the zoom back to 10 steps, from the lower limit
  // where the loop left it.
  square.MoveView(POINT{0, 0}, FALSE, TRUE);
  EXPECT_EQ(square.GetZoomSteps(), 10);
  // Even the full 200 pixels give 25 columns only 8 pixels each, too narrow for a price like
  // 1234.500, so the cells show their numbers instead.
  square.SetColumns(25);
  square.SetRows(25);
  square.SetStartPrice(1234.5f);
  platform::RecordingDC surface{200, 220};
  square.Draw(CDC::FromHandle(surface.Handle()), nullptr);
  const CString title = square.GetTitleText();
  // The length counts bytes: four Chinese characters of two bytes each.
  EXPECT_EQ(title.Right(8), CString("显示编号")) << (LPCSTR)title;
  bool numbers = false;
  for (const auto& call : surface.Calls())
    if (call.kind == platform::DrawKind::Text && call.text == "313") numbers = true;
  EXPECT_TRUE(numbers) << "the centre cell's number";
}

TEST_F(GannTest, TheHexagonHighlightsItsNumberAndTurnsTheDateIntoAnAngle) {
  BuiltSettings();
  const RECT area{0, 0, 800, 820};
  CDrawGannHexagon hexagon(&area);
  hexagon.SetStartPrice(12.5f);
  hexagon.SetStep(10.0f);
  hexagon.SetStartDate(20240321);
  hexagon.EnsureLayout();
  // The highlight is the start price times the step: 12.5 x 10 = 125.
  EXPECT_EQ(hexagon.GetHighlight(), 125);
  EXPECT_EQ(hexagon.GetDateAngle(), 0);
  // Ring n holds 6n numbers from 1 + 3n(n − 1); 125 lies in ring 6 (91 to 126), flagged.
  for (int n = 1; n <= GANN_RINGS; ++n) {
    int count = 0, first = 1 << 30, last = 0;
    for (const HexSide& side : hexagon.GetRing(n).sides)
      for (const HexCell& cell : side.cells) {
        ++count, first = std::min(first, cell.number), last = std::max(last, cell.number);
        // Bit 0x10 is the highlight. It is kept apart from the low four bits, which hold the mark
        // set by clicks.
        EXPECT_EQ((cell.flags & 0x10) != 0, cell.number == 125);
      }
    EXPECT_EQ(count, 6 * n);
    EXPECT_EQ(first, 1 + 3 * n * (n - 1));
    EXPECT_EQ(last, 3 * n * (n + 1));
  }
  hexagon.SetStartDate(20240621);
  hexagon.EnsureLayout();
  // 21 March is angle 0. 21 June is 92 days later but stands at 90, so the angle is no plain count
  // of days.
  EXPECT_EQ(hexagon.GetDateAngle(), 90);

  // Ring 15 is drawn, ring 16 is not; the highlighted number in red.
  platform::RecordingDC surface{800, 820};
  hexagon.Draw(CDC::FromHandle(surface.Handle()), nullptr);
  bool ring15 = false, ring16 = false, red = false;
  for (const auto& call : surface.Calls()) {
    if (call.kind != platform::DrawKind::Text) continue;
    // By the ring formula ring 15 holds 631 to 720 and ring 16 holds 721 to 816, so 700 and 800
    // each stand for one ring.
    if (call.text == "700") ring15 = true;
    if (call.text == "800") ring16 = true;
    // The mask drops the high byte of the COLORREF, which is no part of the red, green and blue
    // values.
    if (call.text == "125" && (call.textColor & 0xFFFFFF) == RGB(255, 0, 0)) red = true;
  }
  EXPECT_TRUE(ring15);
  EXPECT_FALSE(ring16);
  EXPECT_TRUE(red);
  // Three clicks on a number mark it, mark it otherwise, and leave it unmarked.
  const HexCell& cell = hexagon.GetRing(3).sides[1].cells[0];
  const POINT at{(cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2};
  const int number = cell.number;
  // The mark in the low four bits goes 0, 1, 2 and back to 0. The cell is fetched again after each
  // click to read its new state.
  for (int expected : {1, 2, 0}) {
    ASSERT_EQ(hexagon.ClickAt(at), 1);
    EXPECT_EQ(hexagon.GetRing(3).sides[1].cells[0].flags & 0x0F, expected) << number;
  }
}

TEST_F(GannTest, ThePageMakesTheFigureOfItsKindLetterOnceAndPricesIt) {
  CCutGannAnalysis page(nullptr);
  StockItemInfo target;
  // The letter in the target's flags picks the figure: 'q' the hexagon, 'p' the square.
  target.flags = 'q';
  page.SetPageTarget(&target);
  CStockInfo stock;
  stock.m_code.wMarketType = 0x1101;
  stock.m_nPrevClose = 12340;
  // The market table's price unit, 1000 where it has none.
  const int unit = GetPriceUnitOfCode(&stock.m_code);
  page.CreateGannFigure(&stock);
  auto* hexagon = dynamic_cast<CDrawGannHexagon*>(page.GetFigure());
  ASSERT_NE(hexagon, nullptr);
  EXPECT_EQ(hexagon->GetDisplayName(), CString("[江恩六角]"));
  // The previous close is an integer in price units, so with a unit of 1000 the 12340 becomes
  // 12.34.
  EXPECT_FLOAT_EQ(hexagon->GetStartPrice(), 12340.0f / (unit ? unit : 1000));
  page.CreateGannFigure(&stock);
  EXPECT_EQ(page.GetFigure(), hexagon) << "the child with id 30075 is shown again";
  EXPECT_EQ(page.GetFigureCount(), 1);
  target.flags = 'p';
  page.SetPageTarget(&target);
  page.CreateGannFigure(&stock);
  EXPECT_NE(dynamic_cast<CDrawGannSquare*>(page.GetFigure()), nullptr);
  // The hexagon is read through its old pointer, so the page must hide a figure it switches away
  // from and not delete it.
  EXPECT_FALSE(hexagon->IsShown());
  // Page Down zooms the figure in, Home takes the pan back.
  CQvViewObj host;
  page.AttachToHost(&host, 1);
  EXPECT_EQ(page.OnKeyInput(VK_NEXT, 1, 0), 1);
  // One above the 10 steps that a reset view has.
  EXPECT_EQ(page.GetFigure()->GetZoomSteps(), 11);
}

// A double click on a cell of the square hands its page info to the host's tip.
TEST_F(GannTest, ADoubleClickedCellShowsItsNumberAndPriceInTheHostsTip) {
  CCutGannAnalysis page(nullptr);
  StockItemInfo target;
  target.flags = 'p';
  page.SetPageTarget(&target);
  CStockInfo stock;
  stock.m_code.wMarketType = 0x1101;
  stock.m_nPrevClose = 10000;
  page.CreateGannFigure(&stock);
  TipHost host;
  const RECT area{0, 0, 450, 470};
  page.RecalcLayout(&area, &host, 0);
  // The figure gets the host itself, besides the page, before the double click is sent.
  page.GetFigure()->SetHost(&host);
  platform::RecordingDC dc(450, 470);
  // Drawing comes before the grid rectangle is read, since the click point is worked out from it.
  page.GetFigure()->Draw(CDC::FromHandle(dc), nullptr);
  const RECT grid = page.GetFigure()->GetZoomedRect();
  // The spiral's centre cell holds number 1 and the start price.
  page.OnLButtonDblClk(0, (grid.left + grid.right) / 2, (grid.top + grid.bottom) / 2, nullptr);
  ASSERT_EQ(host.tips.size(), 1u);
  EXPECT_STREQ(host.tips[0].title, "江恩工具");
  CString expected;
  const int unit = GetPriceUnitOfCode(&stock.m_code);
  expected.Format("编号：1\r\n数据：%.3f\r\n", 10000.0 / (unit ? unit : 1000));
  // A result of 0 means that the tip begins with these two lines; more text may follow them.
  EXPECT_EQ(host.tips[0].target.Find(expected), 0) << (LPCSTR)host.tips[0].target;
}

}  // namespace

namespace {

// What the parameter dialogs hand back: only a confirmed change is taken, a grid count that is no
// odd size up to 25 (an empty grid text reads 0) leaves the square as it was.
TEST_F(GannTest, ConfirmedParametersChangeTheFiguresAndForceANewLayout) {
  const RECT area{0, 0, 500, 520};
  CDrawGannSquare square(&area);
  square.SetStartPrice(10.0f);
  GannSquareParam record;
  square.FillParameters(&record);
  EXPECT_EQ(9, record.gridCount);
  EXPECT_DOUBLE_EQ(10.0, record.startPrice);
  // The record still holds the square's own values, so there is nothing to take and the answer is
  // 0.
  EXPECT_EQ(0, square.TakeParameters(record));
  square.EnsureLayout();
  // The layout has to be valid here, or the check after the accepted change could not show that
  // the change made it invalid.
  ASSERT_TRUE(square.IsLayoutValid());
  record.gridCount = 0;
  EXPECT_EQ(0, square.TakeParameters(record));
  EXPECT_EQ(9, square.GetColumns());
  record.gridCount = 11, record.descending = 1, record.step = 0.5;
  EXPECT_EQ(1, square.TakeParameters(record));
  EXPECT_FALSE(square.IsLayoutValid());
  square.EnsureLayout();
  EXPECT_EQ(121, square.GetCellCount());
  // Descending from 10 by 0.5: cell 3 is 9.000.
  EXPECT_STREQ("9.000", square.GetCell(3)->price);

  CDrawGannHexagon hexagon(&area);
  GannHexagonParam six;
  hexagon.FillParameters(&six);
  six.startPrice = 12.5, six.coefficient = 10, six.date = 20240321;
  EXPECT_EQ(1, hexagon.TakeParameters(six));
  hexagon.EnsureLayout();
  EXPECT_EQ(125, hexagon.GetHighlight());
  EXPECT_EQ(0, hexagon.GetDateAngle());
  // The same record a second time changes nothing, so it is answered with 0.
  EXPECT_EQ(0, hexagon.TakeParameters(six));
}

}  // namespace

namespace {

// The page view runs the parameter dialog of a figure's kind; the figure takes what the dialog
// wrote only when the user confirmed.
class ParamHost : public CQvViewObj {
 public:
  // The kind decides which record type the pointer is cast to, so the two must match. The edit is
  // written even when the dialog is not confirmed, which lets the test see that the figure drops
  // it.
  int OpenParamDialog(int kind, void* record) override {
    kinds.push_back(kind);
    if (kind == FIGURE_PARAM_GANN_SQUARE) static_cast<GannSquareParam*>(record)->gridCount = 11;
    if (kind == FIGURE_PARAM_GANN_HEXAGON) static_cast<GannHexagonParam*>(record)->startPrice = 12.5;
    return confirm;
  }
  std::vector<int> kinds;
  int confirm = 0;
};

TEST_F(GannTest, ADoubleClickOnTheTitleEditsTheParametersThroughThePageView) {
  const RECT area{0, 0, 500, 520};
  platform::RecordingDC dc(500, 520);
  // Each round has its own host and figures, so nothing taken in one round reaches the other.
  for (int confirm : {0, 1}) {
    ParamHost host;
    host.confirm = confirm;
    CDrawGannSquare square(&area);
    square.SetStartPrice(10.0f);
    square.SetHost(&host);
    square.Draw(CDC::FromHandle(dc), nullptr);
    const RECT title = square.GetTitleRect();
    ASSERT_FALSE(::IsRectEmpty(&title));
    // The double click passes on the dialog's result: 1 when the record was taken, 0 when it was
    // cancelled.
    EXPECT_EQ(square.OnLButtonDblClk(0, title.left + 1, title.top + 1, nullptr), confirm);
    square.EnsureLayout();
    EXPECT_EQ(square.GetColumns(), confirm ? 11 : 9);

    CDrawGannHexagon hexagon(&area);
    hexagon.SetHost(&host);
    hexagon.Draw(CDC::FromHandle(dc), nullptr);
    const RECT hexagonTitle = hexagon.GetTitleRect();
    ASSERT_FALSE(::IsRectEmpty(&hexagonTitle));
    hexagon.OnLButtonDblClk(0, hexagonTitle.left + 1, hexagonTitle.top + 1, nullptr);
    GannHexagonParam now;
    hexagon.FillParameters(&now);
    // 12.5 is exact in binary, so the plain comparison holds whether the price passed through a
    // float or a double.
    EXPECT_EQ(now.startPrice == 12.5, confirm == 1);
    // Each title opened its dialog once, the square's first, in the cancelled round as well.
    EXPECT_EQ(host.kinds, (std::vector<int>{FIGURE_PARAM_GANN_SQUARE, FIGURE_PARAM_GANN_HEXAGON}));
  }
}

}  // namespace
