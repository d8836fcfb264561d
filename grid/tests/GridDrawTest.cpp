// What the painters draw: rising and falling prices in their colours without their signs, blank
// cells for '!', the sort header's fill and mark, the highlighted focus row, and no text in a column
// cut at a group's edge. Read back from the recording DC and from pixels.
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "chartbase/PublicData.h"
#include "grid/ctrl/GridLook.h"
#include "grid/table/ColumnCatalogue.h"
#include "grid/tests/GridTestSupport.h"
#include "win32/RecordingDC.h"

using gridtest::GridFixture;

namespace {

struct DrawTest : GridFixture {
  void SetUp() override {
    Make(400, 200, {10058, 10047, 10049, 10050}, 4, 2);
    Column(0, {"600000", "600001", "600002", "600003"});
    Column(1, {"浦发银行", "!", "白云机场", "东风汽车"});
    Column(2, {"+10.50", "-9.80", " 5.00", "+1.23"});
    Column(3, {"+0.50", "-0.20", " －", "+0.03"});
  }
  // Paints the whole grid into a picture; the calls of the paint (its buffer included) are kept.
  struct Painted {
    platform::RecordingDC pixels{400, 200};
    std::vector<platform::DrawCall> calls;
    COLORREF Pixel(int x, int y) const { return pixels.Pixel(x, y); }
    const std::vector<platform::DrawCall>& Calls() const { return calls; }
  };
  std::unique_ptr<Painted> Paint() {
    auto painted = std::make_unique<Painted>();
    platform::DrawRecorder recorder;
    grid->OnDraw(CDC::FromHandle(painted->pixels.Handle()));
    painted->calls = recorder.Calls();
    return painted;
  }
  static const platform::DrawCall* TextCall(const Painted& dc, const std::string& text) {
    for (const auto& call : dc.Calls())
      if (call.kind == platform::DrawKind::Text && call.text == text) return &call;
    return nullptr;
  }
  static bool HasText(const Painted& dc, const std::string& part) {
    for (const auto& call : dc.Calls())
      if (call.kind == platform::DrawKind::Text && call.text.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DrawTest, RisingAndFallingPricesTakeTheirColoursWithoutTheSign) {
  auto dc = Paint();
  // The price column draws the whole part and the decimals apart; both carry the colour.
  const platform::DrawCall* rising = TextCall(*dc, "10");
  const platform::DrawCall* falling = TextCall(*dc, "9");
  const platform::DrawCall* flat = TextCall(*dc, "5");
  ASSERT_NE(rising, nullptr);
  ASSERT_NE(falling, nullptr);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(rising->textColor, GridColor("上涨"));
  EXPECT_EQ(falling->textColor, GridColor("下跌"));
  EXPECT_EQ(flat->textColor, GridColor("平盘"));
  EXPECT_FALSE(HasText(*dc, "+10"));
  EXPECT_FALSE(HasText(*dc, "-9"));
  // 涨跌 keeps no sign either but shows its arrows.
  EXPECT_NE(TextCall(*dc, "0"), nullptr);
  bool glyph = false;
  for (const auto& call : dc->Calls())
    if (call.kind == platform::DrawKind::Polygon || call.kind == platform::DrawKind::Line) glyph = true;
  EXPECT_TRUE(glyph);
}

TEST_F(DrawTest, AFixedCellWithABangShowsBlank) {
  auto dc = Paint();
  EXPECT_FALSE(HasText(*dc, "!"));
  EXPECT_NE(TextCall(*dc, "浦发银行"), nullptr);
  EXPECT_EQ(TextCall(*dc, "浦发银行")->textColor, GridColor("报表固定文本"));
  EXPECT_EQ(TextCall(*dc, "现价")->textColor, GridColor("报表表头文本"));
}

TEST_F(DrawTest, TheSortHeaderIsFilledAndMarked) {
  grid->SetColumnWidth(2, 90);
  grid->SetSortColumn(2);
  grid->SetSortAscending(TRUE);
  auto dc = Paint();
  const platform::DrawCall* header = TextCall(*dc, "现价");
  ASSERT_NE(header, nullptr);
  ColorSetting* ascending = GridColorItem("报表升序加亮");
  ASSERT_NE(ascending, nullptr);
  EXPECT_EQ(header->textColor, ascending->GetInvertedColor());
  // The fill of the header cell and a glyph right of the caption.
  CRect cell;
  ASSERT_TRUE(grid->GetCellRect(0, 2, cell));
  EXPECT_EQ(dc->Pixel(cell.left + 3, cell.top + 2), ascending->GetColor());
  bool mark = false;
  for (const auto& call : dc->Calls())
    if (call.kind != platform::DrawKind::Text && call.rect.right - call.rect.left <= 12 &&
        call.rect.left >= header->rect.right - 2 && call.rect.right <= cell.right && call.rect.top > cell.top &&
        call.rect.bottom < cell.bottom)
      mark = true;
  EXPECT_TRUE(mark);
  // Too narrow for text + 20: the fill stays, the mark goes.
  grid->SetColumnWidth(2, 40);
  auto narrow = Paint();
  ASSERT_TRUE(grid->GetCellRect(0, 2, cell));
  EXPECT_EQ(narrow->Pixel(cell.left + 3, cell.top + 2), ascending->GetColor());
}

TEST_F(DrawTest, TheFocusRowIsDrawnOnTheHighlightFill) {
  grid->SetFocusCell(2, 2);
  grid->RedrawRows(nullptr, 2, 2, TRUE, 0);
  auto dc = Paint();
  CRect cell;
  ASSERT_TRUE(grid->GetCellRect(2, 3, cell));
  EXPECT_EQ(dc->Pixel(cell.left + 2, cell.top + 3), GridRowBarColor());
  ASSERT_TRUE(grid->GetCellRect(3, 3, cell));
  EXPECT_EQ(dc->Pixel(cell.left + 2, cell.top + 3), GridColor("背景"));
  // With the built-in colours (highlight and background both black) the bar still shows, in
  // every column of the row, fixed ones included.
  ASSERT_EQ(GridColor("加亮背景颜色"), GridColor("背景"));
  EXPECT_NE(GridRowBarColor(), GridColor("背景"));
  for (int c = 0; c < grid->GetColumnCount(); ++c) {
    ASSERT_TRUE(grid->GetCellRect(2, c, cell));
    EXPECT_EQ(dc->Pixel(cell.left + 2, cell.top + 3), GridRowBarColor()) << c;
  }
  // A highlight colour of its own is used as it is.
  ColorSetting* item = GridColorItem("加亮背景颜色");
  ASSERT_NE(item, nullptr);
  const COLORREF saved = item->color;
  item->color = RGB(0, 0, 128);
  EXPECT_EQ(GridRowBarColor(), RGB(0, 0, 128));
  item->color = saved;
}

TEST_F(DrawTest, AColumnTheWindowCutsShowsNoHalfNumbers) {
  auto whole = Paint();
  EXPECT_TRUE(HasText(*whole, "涨跌"));
  EXPECT_NE(TextCall(*whole, "03"), nullptr);  // +0.03: the decimals drawn apart
  grid->SetColumnWidth(3, 300);                // now past the right edge
  auto cut = Paint();
  EXPECT_FALSE(HasText(*cut, "涨跌"));
  EXPECT_EQ(TextCall(*cut, "03"), nullptr);
  EXPECT_NE(TextCall(*cut, "浦发银行"), nullptr);
}

TEST_F(DrawTest, ARowTheBottomEdgeCutsShowsNoHalfTexts) {
  // Three rows of 55 under the header: the fourth row starts past 180 and the grid ends at 200.
  for (int r = 1; r <= 3; ++r) grid->SetRowHeight(r, 55);
  auto cut = Paint();
  EXPECT_NE(TextCall(*cut, "白云机场"), nullptr);
  EXPECT_EQ(TextCall(*cut, "东风汽车"), nullptr);
  EXPECT_EQ(TextCall(*cut, "600003"), nullptr);
  EXPECT_EQ(cut->Pixel(200, 195), GridColor("背景"));
  // Whole again once it fits.
  for (int r = 1; r <= 3; ++r) grid->SetRowHeight(r, 30);
  auto whole = Paint();
  EXPECT_NE(TextCall(*whole, "东风汽车"), nullptr);
}

TEST_F(DrawTest, TextWithSubscriptTagsIsDrawnInParts) {
  platform::RecordingDC dc(200, 40);
  CDC* cdc = CDC::FromHandle(dc.Handle());
  CFont font;
  font.CreatePointFont(120, "宋体");
  cdc->SelectObject(&font);
  DrawTextWithSub(cdc, "abc<sub>12</sub>def", CRect(0, 0, 200, 40), DT_LEFT | DT_SINGLELINE);
  std::vector<std::string> texts;
  for (const auto& call : dc.Calls())
    if (call.kind == platform::DrawKind::Text) texts.push_back(call.text);
  ASSERT_EQ(texts, (std::vector<std::string>{"abc", "12", "def"}));
  const auto& calls = dc.Calls();
  const platform::DrawCall* sub = nullptr;
  for (const auto& call : calls)
    if (call.text == "12") sub = &call;
  EXPECT_LT(std::abs(sub->fontHeight), std::abs(calls.front().fontHeight));
  platform::RecordingDC plain(200, 40);
  DrawTextWithSub(CDC::FromHandle(plain.Handle()), "<sub>x</sub>", CRect(0, 0, 200, 40), DT_LEFT);
  ASSERT_FALSE(plain.Calls().empty());
  EXPECT_EQ(plain.Calls().back().text, "<sub>x</sub>");
}

TEST_F(DrawTest, ARepaintedCellDrawsItsOwnSeparatorsOrWaitsForThePaintOfItsGroup) {
  struct Case {
    DWORD style;
    bool across, down;
  } cases[] = {{0, false, false}, {GS_HLINES, true, false}, {GS_VLINES, false, true}, {GS_BOTH_LINES, true, true}};
  CRect cell;
  ASSERT_TRUE(grid->GetCellRect(2, 2, cell));
  for (const auto& c : cases) {
    grid->RemoveStyleFlags(GS_NO_TOP_LINE | GS_HLINES | GS_VLINES | GS_BOTH_LINES);
    grid->AddStyleFlags(c.style, FALSE);
    platform::RecordingDC pixels(400, 200);
    ASSERT_TRUE(grid->RepaintCell(2, 2, CDC::FromHandle(pixels.Handle()), nullptr));
    bool across = false, down = false;
    for (const auto& call : pixels.Calls()) {
      if (call.kind != platform::DrawKind::Line || call.points.size() < 2) continue;
      const POINT a = call.points[0], b = call.points[1];
      across |= a.y == cell.bottom && b.y == cell.bottom && a.x == cell.left && b.x == cell.right + 1 &&
                call.penColor == GridColor("报表横线");
      down |= a.x == cell.right && b.x == cell.right && a.y == cell.top && b.y == cell.bottom + 1 &&
              call.penColor == GridColor("报表竖线");
    }
    EXPECT_EQ(across, c.across) << c.style;
    EXPECT_EQ(down, c.down) << c.style;
  }
  // Two groups: the cell is left to the next paint.
  grid->SetColumnGroups(2);
  platform::RecordingDC pixels(400, 200);
  if (grid->IsCellVisible(1, 2)) {
    EXPECT_TRUE(grid->RepaintCell(1, 2, CDC::FromHandle(pixels.Handle()), nullptr));
    EXPECT_TRUE(pixels.Calls().empty());
  }
}

TEST_F(DrawTest, OnlyThePriceTextIsAValueBox) {
  grid->SetColumnWidth(2, 150);
  grid->SetColumnWidth(3, 60);
  CRect price, change;
  ASSERT_TRUE(grid->GetCellRect(1, 2, price));
  ASSERT_TRUE(grid->GetCellRect(1, 3, change));
  int* head = grid->GetColumnRecord(2)->GetHeadFormatRef();
  ASSERT_NE(head, nullptr);
  const int saved = *head;
  const int y = price.CenterPoint().y;
  struct Case {
    int headFormat;
    CPoint point;
    BOOL hit;
    int col;
  } cases[] = {
      {DT_RIGHT, CPoint(price.right - 3, y), TRUE, 2},     // on the right-aligned value
      {DT_RIGHT, CPoint(price.left + 2, y), FALSE, 2},     // the blank left of it
      {DT_LEFT, CPoint(price.left + 2, y), TRUE, 2},       // left-aligned: the value starts there
      {DT_LEFT, CPoint(price.right - 3, y), FALSE, 2},
      {DT_CENTER, CPoint(price.left + 2, y), TRUE, 2},     // centred: the whole cell
      {DT_RIGHT, CPoint(change.right - 3, y), FALSE, 3},   // 涨跌 is no price column
  };
  for (const auto& c : cases) {
    *head = c.headFormat;
    CQvCellId cell;
    EXPECT_EQ(grid->HitTestValueBox(c.point, &cell), c.hit) << c.headFormat << " " << c.point.x;
    EXPECT_EQ(cell.row, 1);
    EXPECT_EQ(cell.col, c.col);
  }
  *head = saved;
}

TEST_F(DrawTest, ABarCellDrawsItsShareOfTheRangeOrNothingPastTheMaximum) {
  CQvColumnDef def(10049, 0x75, DT_LEFT, 0x100, DT_LEFT, -1, 8);
  def.m_flags = 0x2000000;
  CQvGridItem item;
  item.text = "+50";
  int format = DT_LEFT;
  item.format = &format;
  const CRect rect(0, 0, 106, 20);
  platform::RecordingDC pixels(200, 40);
  CDC* dc = CDC::FromHandle(pixels.Handle());
  EXPECT_TRUE(grid->DrawBarCell(dc, 1, 2, rect, TRUE, 0, nullptr, &def, nullptr, nullptr, nullptr, &item, 100, 0));
  // (106 - 6) x 0.5 x 0.8 = 40 pixels from the left inset, shaded from the rise colour.
  EXPECT_EQ(pixels.Pixel(3, 3), GridColor("上涨"));
  EXPECT_NE(pixels.Pixel(3 + 39, 10), GridColor("背景"));
  EXPECT_EQ(pixels.Pixel(3 + 41, 10), GridColor("背景"));
  platform::RecordingDC past(200, 40);
  item.text = "-150";
  EXPECT_TRUE(grid->DrawBarCell(CDC::FromHandle(past.Handle()), 1, 2, rect, TRUE, 0, nullptr, &def, nullptr, nullptr,
                                nullptr, &item, 100, 0));
  EXPECT_TRUE(past.Calls().empty());
}

}  // namespace

namespace {

// The back buffer kept between window paints outlives the idle time's clean-up of temporary GDI
// wrappers: a later paint at another size gives the buffer's first bitmap back without touching
// a wrapper that has gone.
TEST_F(DrawTest, TheKeptBackBufferSurvivesTheIdleCleanUp) {
  grid->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CGdiObject::DeleteTempMap();
  parent.MoveWindow(0, 0, 300, 150);
  grid->MoveWindow(0, 0, 300, 150);
  grid->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CGdiObject::DeleteTempMap();
  EXPECT_TRUE(::IsWindow(grid->m_hWnd));
}

}  // namespace

namespace {

// Pixels where the grid's window shows something other than a whole repaint of the grid.
int PixelsUnlikeAWholeRepaint(CQvGridTable* grid) {
  CRect client;
  grid->GetClientRect(client);
  platform::RecordingDC whole(client.Width(), client.Height());
  grid->OnDraw(CDC::FromHandle(whole.Handle()));
  HDC window = ::GetDC(grid->m_hWnd);
  platform::RecordingDC shown(client.Width(), client.Height());
  ::BitBlt(shown, 0, 0, client.Width(), client.Height(), window, 0, 0, SRCCOPY);
  ::ReleaseDC(grid->m_hWnd, window);
  int differ = 0;
  for (int y = 0; y < client.Height(); ++y)
    for (int x = 0; x < client.Width(); ++x) differ += shown.Pixel(x, y) != whole.Pixel(x, y);
  return differ;
}

// Cells changed all over a tall grid (more than a paint could once take one by one) are drawn by
// the next window paint, and so are their neighbours' edges; a cell two rows away from any of
// them is not drawn again, and the window shows what a whole repaint shows.
struct ScatteredChangesTest : GridFixture {
  static constexpr int kRows = 100, kCols = 8;
  static CString TextOf(int row, int col, const char* kind) {
    CString text;
    text.Format("%s%dc%d", kind, row, col);
    return text;
  }
};

TEST_F(ScatteredChangesTest, OnlyTheChangedCellsAndTheirEdgesAreDrawnAgain) {
  Make(kCols * 60 + 20, (kRows + 1) * 20, {10058, 10047, 10049, 10050, 10051, 10052, 10053, 10054}, kRows);
  ASSERT_EQ(grid->GetColumnCount(), kCols);
  for (int r = 1; r <= kRows; ++r)
    for (int c = 0; c < kCols; ++c) grid->SetItemTextEx(r, c, TextOf(r, c, "old"), 0, FALSE);
  grid->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Every fourth row, every third column from the second (no price beside a changed change, whose
  // colour the price takes): 75 cells no two of which touch.
  std::set<std::string> changed, far;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (r % 4 == 1 && c % 3 == 1) {
        const CString text = TextOf(r, c, "new");
        grid->SetCellText(r, c, text, CELL_WRITE_MARK, nullptr);
        changed.insert((LPCSTR)text);
      } else if (r % 4 == 3) {
        far.insert((LPCSTR)TextOf(r, c, "old"));
      }
    }
  std::set<std::string> drawn;
  {
    platform::DrawRecorder recorder;
    grid->UpdateWindow();
    for (const auto& call : recorder.Calls(platform::DrawKind::Text)) drawn.insert(call.text);
  }
  for (const std::string& text : changed) EXPECT_TRUE(drawn.count(text)) << text << " was not drawn";
  for (const std::string& text : far) EXPECT_FALSE(drawn.count(text)) << text << " was drawn again";

  EXPECT_EQ(PixelsUnlikeAWholeRepaint(grid), 0) << "pixels where the window's paint and a whole repaint differ";
}

// A cell changed on screen and scrolled away before the paint leaves nothing of the change to
// draw: the paint draws the rows now shown, as a whole repaint does.
TEST_F(ScatteredChangesTest, ACellChangedAndScrolledAwayBeforeThePaintIsPassedOver) {
  Make(kCols * 60 + 20, 11 * 20, {10058, 10047, 10049, 10050, 10051, 10052, 10053, 10054}, kRows);
  for (int r = 1; r <= kRows; ++r)
    for (int c = 0; c < kCols; ++c) grid->SetItemTextEx(r, c, TextOf(r, c, "old"), 0, FALSE);
  grid->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  grid->SetCellText(2, 1, TextOf(2, 1, "new"), CELL_WRITE_MARK, nullptr);
  grid->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  grid->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  ASSERT_FALSE(grid->IsCellVisible(2, 1));
  grid->UpdateWindow();
  EXPECT_EQ(PixelsUnlikeAWholeRepaint(grid), 0);
}

}  // namespace

namespace {

// Pushes of new prices, wider, narrower and of other signs than the old ones, in rounds: the
// window's paint takes only each changed cell's old and new texts from its back buffer, and after
// every round the window shows exactly what a whole repaint shows.
struct PushedPricesTest : GridFixture {};

TEST_F(PushedPricesTest, TheWindowAfterEachPushEqualsAWholeRepaint) {
  constexpr int kRows = 24;
  Make(6 * 70 + 20, (kRows + 1) * 20, {10058, 10047, 10049, 10050, 10052, 10057}, kRows, 2);
  for (int c = 0; c < grid->GetColumnCount(); ++c) grid->SetColumnWidth(c, 70);
  const char* prices[] = {"+10.50", "-9.80", " 5.00", "+1.23", "-100.25", " 0.07", "+9.99", "-10.00%", "+3.5%", " －"};
  for (int r = 1; r <= kRows; ++r) {
    CString code;
    code.Format("6000%02d", r);
    grid->SetItemTextEx(r, 0, code, 0, FALSE);
    grid->SetItemTextEx(r, 1, "浦发银行", 0, FALSE);
    for (int c = 2; c < 6; ++c) grid->SetItemTextEx(r, c, prices[(r + c) % 10], 0, FALSE);
  }
  grid->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  for (int round = 1; round <= 4; ++round) {
    // Most cells of most rows change, as a push of the whole page does; a name changes too.
    for (int r = 1; r <= kRows; ++r)
      for (int c = 2; c < 6; ++c)
        if ((r + c + round) % 5 != 0) grid->SetCellText(r, c, prices[(r * 3 + c + round * 7) % 10], CELL_WRITE_MARK, nullptr);
    grid->SetCellText(round, 1, round % 2 ? "白云机场" : "浦发银行", CELL_WRITE_MARK, nullptr);
    grid->UpdateWindow();
    ASSERT_EQ(PixelsUnlikeAWholeRepaint(grid), 0) << "round " << round;
  }
}

}  // namespace

namespace {

// A push's paint passes over the plain cells beside the changed ones: a neighbour with a row bar,
// a white mark box or a black frame still lays its own pixels on the edge the paint takes, and the
// window shows what a whole repaint shows.
struct MarkedNeighbourTest : GridFixture {
  // A table that leaves its data cells to the grid's own painter, as the quote report does.
  struct PlainCellsTable : CQvGridTable {
    PlainCellsTable() { m_bPlainDataCells = true; }
  };
  static constexpr int kRows = 6;
  // Code and name fixed, three prices; `name3` the name of row 3.
  void MakeBoard(const char* name3 = "浦发银行") {
    Make(5 * 60 + 20, (kRows + 1) * 20, {10058, 10047, 10049, 10050, 10052}, kRows, 2, new PlainCellsTable);
    for (int r = 1; r <= kRows; ++r) {
      grid->SetItemTextEx(r, 0, "600000", 0, FALSE);
      grid->SetItemTextEx(r, 1, r == 3 ? name3 : "浦发银行", 0, FALSE);
      for (int col = 2; col < 5; ++col) grid->SetItemTextEx(r, col, "+10.50", 0, FALSE);
    }
  }
};

TEST_F(MarkedNeighbourTest, ANeighbourWithItsOwnLookIsDrawnBesideAChangedCell) {
  const struct {
    const char* name;
    int state;
  } cases[] = {{"row bar", GVIS_HIGHLIGHT}, {"marked", GVIS_MARKED}, {"framed", GVIS_FRAMED}, {"plain", 0}};
  for (const auto& c : cases) {
    MakeBoard();
    // The neighbour left of the changed price of row 3 ends in a percent sign, laid past its box.
    grid->SetItemTextEx(3, 2, "+3.50%", 0, FALSE);
    // The neighbours left and right of the changed price of row 3, and the cell below it.
    for (const auto& [row, col] : {std::pair{3, 2}, std::pair{3, 4}, std::pair{4, 3}})
      if (int* state = grid->GetCellStateRef(row, col)) *state |= c.state;
    grid->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    grid->SetCellText(3, 3, "-9.80%", CELL_WRITE_MARK, nullptr);
    grid->UpdateWindow();
    EXPECT_EQ(PixelsUnlikeAWholeRepaint(grid), 0) << c.name;
    TearDown();
  }
}

// The fixed cell left of a changed first price is passed over only when it would draw nothing: a
// selected row's bar, a column's own background, a percent sign laid past its box, the lines of a
// style with lines or raised fixed cells are still drawn, and the window shows what a whole
// repaint shows.
TEST_F(MarkedNeighbourTest, AFixedNeighbourWithItsOwnLookIsDrawnBesideAChangedCell) {
  const struct {
    const char* name;
    int state;
    COLORREF back;
    const char* text;
    DWORD add, remove;
  } cases[] = {
      {"plain", 0, GRID_DEFAULT_COLOR, "浦发银行", 0, 0},
      {"selected", GVIS_SELECTED, GRID_DEFAULT_COLOR, "浦发银行", 0, 0},
      {"own background", 0, RGB(0, 0, 96), "浦发银行", 0, 0},
      {"percent", 0, GRID_DEFAULT_COLOR, "+3.50%", 0, 0},
      {"lines", 0, GRID_DEFAULT_COLOR, "浦发银行", GS_HLINES | GS_VLINES, GS_FIXED_PLAIN | GS_NO_TOP_LINE},
      {"raised", 0, GRID_DEFAULT_COLOR, "浦发银行", GS_FIXED_RAISED, GS_FIXED_PLAIN},
  };
  for (const auto& c : cases) {
    MakeBoard(c.text);
    grid->RemoveStyleFlags(c.remove);
    if (c.add) grid->AddStyleFlags(c.add, FALSE);
    if (CQvGridColumn* name = grid->GetColumnRecord(1)) *name->GetBackColorRef() = c.back;
    if (int* state = grid->GetCellStateRef(3, 1)) *state |= c.state;
    grid->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    grid->SetCellText(3, 2, "-9.80%", CELL_WRITE_MARK, nullptr);
    grid->UpdateWindow();
    EXPECT_EQ(PixelsUnlikeAWholeRepaint(grid), 0) << c.name;
    TearDown();
  }
}

}  // namespace

namespace {

// A push's paint copies the kept picture of each plain cell it has drawn before: values that come
// back, a new rise colour, another font, a wider column, more looks than the pictures' first table
// holds, a text too long to keep and a paint of part of a cell all leave the window showing what a
// whole repaint shows.
struct KeptPicturesTest : GridFixture {
  struct Table : CQvGridTable {
    Table() { m_bPlainDataCells = true; }
    CFont* font = nullptr;
    CFont* GetCustomFont() override { return font; }
  };
  static constexpr int kRows = 8;
  static constexpr const char* kPrices[] = {"+10.50", "-9.80", "+10.51", "-3.50%", " 5.00", "+0.61", "-0.38"};
  Table* table = nullptr;
  void MakeBoard() {
    table = new Table;
    Make(6 * 70 + 20, (kRows + 1) * 20, {10058, 10047, 10049, 10050, 10057, 10076}, kRows, 2, table);
    for (int c = 0; c < grid->GetColumnCount(); ++c) grid->SetColumnWidth(c, 70);
    for (int r = 1; r <= kRows; ++r) {
      grid->SetItemTextEx(r, 0, "600000", 0, FALSE);
      grid->SetItemTextEx(r, 1, "浦发银行", 0, FALSE);
      for (int c = 2; c < 6; ++c) grid->SetItemTextEx(r, c, kPrices[(r + c) % 7], 0, FALSE);
    }
    grid->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  // Rounds of prices never shown before, each shown again a push later, so each gets its picture:
  // `rounds` times the board's 32 data cells.
  void PushManyLooks(int rounds) {
    for (int k = 0; k < rounds; ++k)
      for (int again : {0, 1, 0}) {
        for (int r = 1; r <= kRows; ++r)
          for (int c = 2; c < 6; ++c) {
            CString price;
            price.Format("%+d.%02d", 20 + k + again * 500, (r * 4 + c) % 100);
            grid->SetCellText(r, c, price, CELL_WRITE_MARK, nullptr);
          }
        grid->UpdateWindow();
      }
    EXPECT_EQ(PixelsUnlikeAWholeRepaint(grid), 0) << "after " << rounds * 32 << " new looks";
  }
  // Every data cell takes the price of the round: rounds 0 and 1 go back and forth.
  void Push(int round) {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 2; c < 6; ++c) grid->SetCellText(r, c, kPrices[(r * 2 + c + round) % 7], CELL_WRITE_MARK, nullptr);
    grid->UpdateWindow();
  }
};

TEST_F(KeptPicturesTest, APushShowsWhatAWholeRepaintShows) {
  MakeBoard();
  CFont larger;
  ASSERT_TRUE(larger.CreatePointFont(120, "宋体"));
  ColorSetting* rise = GridColorItem("上涨");
  ASSERT_NE(rise, nullptr);
  const COLORREF savedRise = rise->color;
  const struct {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"first pictures", [] {}},
      {"the same looks again", [] {}},
      {"another rise colour", [&] { rise->color = RGB(255, 128, 0); }},
      {"a wider column", [&] { grid->SetColumnWidth(3, 90); }},
      {"another font", [&] { table->font = &larger; }},
      {"the first font back", [&] { table->font = nullptr; }},
      {"more looks than the kept pictures' first table holds", [&] { PushManyLooks(150); }},
      {"a text too long to keep", [&] {
         const CString longer = "+" + CString('7', 70), other = "-" + CString('3', 70);
         for (const CString* text : {&longer, &other, &longer, &other}) {
           grid->SetCellText(2, 2, *text, CELL_WRITE_MARK, nullptr);
           grid->UpdateWindow();
           EXPECT_EQ(PixelsUnlikeAWholeRepaint(grid), 0) << (LPCSTR)*text;
         }
       }},
  };
  for (const auto& step : steps) {
    step.change();
    grid->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    for (int round : {0, 1, 0, 1, 2}) {
      Push(round);
      ASSERT_EQ(PixelsUnlikeAWholeRepaint(grid), 0) << step.name << ", round " << round;
    }
    // Part of one cell painted again: its picture is copied under the paint's clip.
    CRect cell;
    ASSERT_TRUE(grid->GetCellRect(3, 3, cell));
    grid->InvalidateRect(CRect(cell.left + cell.Width() / 2, cell.top + 3, cell.right, cell.top + 9), FALSE);
    grid->SetCellText(4, 4, "+99.99", CELL_WRITE_MARK, nullptr);
    grid->UpdateWindow();
    ASSERT_EQ(PixelsUnlikeAWholeRepaint(grid), 0) << step.name << ", part of a cell";
  }
  rise->color = savedRise;
  table->font = nullptr;
}

// Once the looks of a plain cell have their kept pictures, a push's paint takes only the old and
// the new text's pixels of it: a pixel laid in the cell's left margin, where no text reaches, or on
// its top row over the texts (a row of the paint whose changed cells all have their pictures lays
// no band), is left as it was. A text that gets narrower, wider, another colour, a mark and back, a text not
// seen before, or a paint that cannot copy pictures leave the window showing what a whole repaint
// shows.
TEST_F(KeptPicturesTest, APushTakesTheOldAndNewTextsAlone) {
  MakeBoard();
  // Each price shows in each data column twice: all have their pictures.
  for (int round : {0, 1, 0, 1}) Push(round);
  ASSERT_STREQ(grid->GetItemText(3, 3), "-3.50%");
  CFont larger;
  ASSERT_TRUE(larger.CreatePointFont(120, "宋体"));
  const auto text = [&](const char* price) { return [this, price] { grid->SetCellText(3, 3, price, CELL_WRITE_MARK, nullptr); }; };
  // The same, with the cells above, below and on the right taking their other kept price: the
  // cell's whole reach is then cut into several bands of the paint by their boxes.
  int flips = 0;
  const auto amongChanged = [&](const char* price) {
    return [this, &flips, price] {
      ++flips;
      for (const CPoint& at : {CPoint(2, 3), CPoint(4, 3), CPoint(3, 4)})
        grid->SetCellText(at.x, at.y, kPrices[(at.x * 2 + at.y + flips % 2) % 7], CELL_WRITE_MARK, nullptr);
      grid->SetCellText(3, 3, price, CELL_WRITE_MARK, nullptr);
    };
  };
  const struct {
    const char* name;
    std::function<void()> change;
    bool marginKept;  // only the texts' pixels are taken
    bool recording = false;  // the paint is recorded: it lays the texts itself
  } steps[] = {
      {"narrower, past a percent sign", text("+0.61"), true},
      {"wider", text("+10.50"), true},
      {"another colour", text("-9.80"), true},
      {"marked", [&] { grid->SetCellMarked(3, 3, TRUE); }, false},
      {"the mark taken off, whole once", [&] { grid->SetCellMarked(3, 3, FALSE); }, false},
      {"then its texts alone again", text("-3.50%"), true},
      {"a text not seen before", text("+77.77"), false},
      {"after it, whole once", text("+10.50"), false},
      {"the texts alone", text("-9.80"), true},
      {"a text not seen before, among changed cells", amongChanged("+66.66"), false},
      {"after it, among changed cells, whole once", amongChanged("+10.50"), false},
      {"then, among changed cells, its texts alone", amongChanged("-9.80"), true},
      // The cell's new look is found as the paint begins, under the fonts of the paint before.
      {"another font, the whole window and a text seen before, in one paint",
       [&] { table->font = &larger, grid->Invalidate(FALSE), text("+0.61")(); }, false},
      {"the first font, the whole window and a text seen before, in one paint",
       [&] { table->font = nullptr, grid->Invalidate(FALSE), text("-9.80")(); }, false},
      {"a paint laying its texts itself", text("+10.50"), false, true},
  };
  CRect cell;
  ASSERT_TRUE(grid->GetCellRect(3, 3, cell));
  const CPoint margin(cell.left + 1, cell.top + cell.Height() / 2), over(cell.right - 8, cell.top);
  const COLORREF sentinel = RGB(1, 2, 3);
  for (const auto& step : steps) {
    HDC window = ::GetDC(grid->m_hWnd);
    const COLORREF before = ::GetPixel(window, margin.x, margin.y), beforeOver = ::GetPixel(window, over.x, over.y);
    ::SetPixel(window, margin.x, margin.y, sentinel);
    ::SetPixel(window, over.x, over.y, sentinel);
    step.change();
    if (step.recording) {
      platform::DrawRecorder recorder;
      grid->UpdateWindow();
    } else {
      grid->UpdateWindow();
    }
    EXPECT_EQ(::GetPixel(window, margin.x, margin.y) == sentinel, step.marginKept) << step.name;
    EXPECT_EQ(::GetPixel(window, over.x, over.y) == sentinel, step.marginKept) << step.name << ", over the texts";
    // A sentinel the paint drew over is not put back over what it drew.
    if (::GetPixel(window, margin.x, margin.y) == sentinel) ::SetPixel(window, margin.x, margin.y, before);
    if (::GetPixel(window, over.x, over.y) == sentinel) ::SetPixel(window, over.x, over.y, beforeOver);
    ::ReleaseDC(grid->m_hWnd, window);
    ASSERT_EQ(PixelsUnlikeAWholeRepaint(grid), 0) << step.name;
  }
  table->font = nullptr;
}

}  // namespace
