// The cursor value table (items by chart kind, values on their rows, the relay text), the basic
// information table (rows from the settings file) and the picture overlay (pixels).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win32/RecordingDC.h"

#include "chartbase/SettingsFiles.h"
#include "charts/rightpanels/DrawPictureBox.h"
#include "charts/rightpanels/DrawRBasicInfo.h"
#include "charts/rightpanels/DrawRCursorData.h"
#include "charts/rightpanels/tests/PanelFixture.h"
#include "globals/Messages.h"
#include "localdata/tests/LatestStatement.h"

namespace {

std::string CursorLabelsJoined(const CStringArray& texts) {
  std::string out;
  for (INT_PTR i = 0; i < texts.GetSize(); ++i) out += (i ? "|" : "") + std::string(texts[i]);
  return out;
}

class CursorDataTest : public ::testing::Test {
 protected:
  void SetUp() override { GetPublicData()->BuildDefaultItems(); }
};

TEST_F(CursorDataTest, TheItemsFollowTheKindOfChart) {
  const struct {
    int kind;
    const char* labels;
  } cases[] = {
      {CURSOR_KIND_BARS, "日期|开盘|最高|最低|收盘|成交|金额|涨跌|换手|振幅|数值"},
      {CURSOR_KIND_TIME | CURSOR_KIND_STOCK, "日期|时间|最新|涨跌|均价|成交"},
      {CURSOR_KIND_TIME, "日期|时间|最新|涨跌|均价|手数"},
      {CURSOR_KIND_TIME | CURSOR_KIND_STOCK | CURSOR_KIND_HOLDING, "日期|时间|最新|涨跌|均价|成交|总持"},
      {CURSOR_KIND_TICKS, "日期|时间|最新|涨跌    |跳动量"},
      {CURSOR_KIND_BARS | CURSOR_KIND_HOLDING, "日期|开盘|最高|最低|收盘|成交|总持|涨跌|振幅|数值"},
      {CURSOR_KIND_BARS | CURSOR_KIND_NET_VALUE, "日期|开盘|最高|最低|收盘|成交|金额|涨跌|换手|净值|振幅|数值"},
      {0, "日期|指数|涨跌|手数"},
  };
  for (const auto& c : cases) {
    CDrawRCursorData table;
    table.SetupLabels(nullptr, c.kind);
    EXPECT_EQ(CursorLabelsJoined(table.GetLabels()), c.labels) << c.kind;
    // A label row and a value row an item, all in one group.
    EXPECT_EQ(table.GetUsedRows(), 2 * (int)table.GetLabels().GetSize()) << c.kind;
    EXPECT_EQ(table.GetGroups(), 1);
    EXPECT_EQ(table.GetChartKind(), c.kind);
    EXPECT_FALSE(table.IsShown()) << "the table starts hidden";
  }
  // The change row of a K-line table takes no marker; an intraday one does.
  CDrawRCursorData bars, minutes;
  bars.SetupLabels(nullptr, CURSOR_KIND_BARS);
  minutes.SetupLabels(nullptr, CURSOR_KIND_TIME | CURSOR_KIND_STOCK);
  EXPECT_EQ(bars.GetRowDefs()[5].wFlags, 0x0A00);
  EXPECT_EQ(minutes.GetRowDefs()[7].wFlags, 0x2A00);
}

// Each value goes on the row under its label, behind the colour code of the tables (the sign of a
// change, else a blank); the table grows to hold the widest value whole.
TEST_F(CursorDataTest, ValuesLandUnderTheirLabelsAndSizeTheTable) {
  CQvViewObj host;
  const RECT area{0, 100, 50, 300};
  CDrawRCursorData table(&area);
  table.SetupLabels(&host, CURSOR_KIND_TIME | CURSOR_KIND_STOCK);
  CStringArray values;
  for (LPCSTR v : {"12/31", "14:59", "7.39", "-0.14", "7.29", "123456"}) values.Add(v);
  table.SetValues(values, &host, nullptr);
  const char* cells[] = {" 12/31", " 14:59", " 7.39", "--0.14", " 7.29", " 123456"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(table.GetCellText(0, 2 * i + 1), cells[i]) << i;
  RECT placed;
  table.GetAreaRect(&placed);
  int widest = 0;
  for (int i = 0; i < 6; ++i) widest = std::max(widest, table.MeasureTextWidth(values[i]));
  EXPECT_EQ(placed.left, 0);
  EXPECT_GE(placed.right - placed.left, widest + 8);
  // Fewer values than items leave the rest as they were; none at all change nothing.
  CStringArray two;
  two.Add("01/02");
  two.Add("09:31");
  table.SetValues(two, &host, nullptr);
  EXPECT_STREQ(table.GetCellText(0, 1), " 01/02");
  EXPECT_STREQ(table.GetCellText(0, 5), " 7.39");
  EXPECT_STREQ(table.GetCellText(0, 11), " 123456");
}

// The texts drawn are the values whole ("12/31", not "2/31"), and every one lies inside the
// table, for short and long values and with the change mark.
TEST_F(CursorDataTest, EveryValueIsDrawnWholeInsideTheTable) {
  const std::vector<std::vector<const char*>> sets = {
      {"12/31", "14:59", "7.39", "+0.14", "7.29", "2098"},
      {"01/02", "09:31", "1234.567", "-123.456", "1234.000", "123456789"},
      {"1/1", "9:31", "1", "+1", "1", "1"},
  };
  for (const auto& set : sets) {
    CQvViewObj host;
    const RECT area{0, 14, 50, 400};
    CDrawRCursorData table(&area);
    table.SetupLabels(&host, CURSOR_KIND_TIME | CURSOR_KIND_STOCK);
    table.SetShown(1, nullptr);
    CStringArray values;
    for (const char* v : set) values.Add(v);
    table.SetValues(values, &host, nullptr);
    RECT placed;
    table.GetAreaRect(&placed);
    platform::RecordingDC recording(400, 500);
    CDC dc;
    dc.Attach(recording.Handle());
    table.Draw(&dc, nullptr);
    dc.Detach();
    for (const char* v : set) {
      const platform::DrawCall* call = nullptr;
      for (const auto& c : recording.Calls())
        if (c.kind == platform::DrawKind::Text && c.text == v) call = &c;
      ASSERT_NE(call, nullptr) << v << " is not drawn whole";
      EXPECT_GE(call->rect.left, placed.left) << v;
      EXPECT_LE(call->rect.right, placed.right) << v;
      // Clear of the right frame line by the labels' margin.
      EXPECT_LE(call->rect.right, placed.right - 4) << v;
      EXPECT_GE(call->rect.top, placed.top) << v;
      EXPECT_LE(call->rect.bottom, placed.bottom) << v;
    }
    // The change's mark points the way of its sign, in the table's own value colour as well.
    std::vector<platform::DrawCall> marks;
    for (const auto& c : recording.Calls())
      if (c.kind == platform::DrawKind::Polygon) marks.push_back(c);
    ASSERT_EQ(marks.size(), 1u) << set[3];
    ASSERT_EQ(marks[0].points.size(), 3u);
    const bool up = marks[0].points[2].y < marks[0].points[0].y;
    EXPECT_EQ(up, set[3][0] != '-') << set[3];
  }
}

// With a relay window the pairs go there ("|label=value", empty values left out) and the table
// keeps its size and stays hidden.
struct CursorRelaySeen {
  int calls = 0;
  std::string text;
};
CursorRelaySeen g_cursorRelaySeen;
HWND g_cursorRelayWindow = nullptr;
HHOOK g_cursorRelayHook = nullptr;
LRESULT CALLBACK SeeCursorRelay(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->hwnd == g_cursorRelayWindow && sent->message == g_nMsgCompileData) {
    ++g_cursorRelaySeen.calls;
    g_cursorRelaySeen.text.assign(reinterpret_cast<const char*>(sent->lParam), (size_t)sent->wParam);
  }
  return ::CallNextHookEx(g_cursorRelayHook, code, wParam, lParam);
}

TEST_F(CursorDataTest, ARelayWindowTakesThePairsAndTheTableKeepsItsSize) {
  g_cursorRelayWindow = ::CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(g_cursorRelayWindow, nullptr);
  g_cursorRelaySeen = CursorRelaySeen{};
  g_cursorRelayHook = ::SetWindowsHookEx(WH_CALLWNDPROC, SeeCursorRelay, nullptr, ::GetCurrentThreadId());
  SetCursorRelayWindow(g_cursorRelayWindow);
  CQvViewObj host;
  const RECT area{0, 0, 31, 200};
  CDrawRCursorData table(&area);
  table.SetupLabels(&host, CURSOR_KIND_BARS);
  RECT before;
  table.GetAreaRect(&before);
  CStringArray values;
  for (LPCSTR v : {"20241231", "7.10", "", "7.01", "7.20"}) values.Add(v);
  table.SetValues(values, &host, nullptr);
  CStringArray none;
  table.SetValues(none, &host, nullptr);
  SetCursorRelayWindow(nullptr);
  ::UnhookWindowsHookEx(g_cursorRelayHook);
  ::DestroyWindow(g_cursorRelayWindow);
  EXPECT_EQ(g_cursorRelaySeen.calls, 1) << "nothing is sent without values";
  EXPECT_EQ(g_cursorRelaySeen.text, "|日期=20241231|开盘=7.10|最低=7.01|收盘=7.20");
  RECT placed;
  table.GetAreaRect(&placed);
  EXPECT_TRUE(::EqualRect(&placed, &before));
  EXPECT_FALSE(table.IsShown());
}

// A height too small for a label row and a value row an item puts label and value on one row; one
// too small even for that keeps the first items that stand. The table never grows past the height,
// and each value is drawn whole right of its label, inside the table.
TEST_F(CursorDataTest, AShortHeightPutsLabelAndValueOnOneRow) {
  CQvViewObj host;
  CDrawRCursorData probe;
  probe.SetupLabels(&host, CURSOR_KIND_TIME | CURSOR_KIND_STOCK);
  const int row = probe.GetRowDefs()[0].nMinSize;  // the text's own height
  ASSERT_GT(row, 0);
  const struct {
    int height;
    bool oneRow;
    int items;  // shown
  } cases[] = {
      {12 * row + 2, false, 6}, {12 * row + 1, true, 6}, {6 * row + 2, true, 6},
      {4 * row + 5, true, 4},   {row + 2, true, 1},      {row + 1, true, 0},
  };
  for (const auto& c : cases) {
    const RECT area{0, 10, 50, 10 + c.height};
    CDrawRCursorData table(&area);
    table.SetupLabels(&host, CURSOR_KIND_TIME | CURSOR_KIND_STOCK);
    const int height = table.FitToHeight(c.height);
    EXPECT_EQ(table.HasOneRowItems() != FALSE, c.oneRow) << c.height;
    EXPECT_LE(height, c.height) << c.height;
    EXPECT_EQ(table.GetUsedRows(), c.oneRow ? c.items : 2 * c.items) << c.height;
    EXPECT_EQ(height, table.GetTableHeight());
    CStringArray values;
    const char* set[] = {"12/31", "14:59", "1234.567", "-123.456", "1234.000", "123456789"};
    for (const char* v : set) values.Add(v);
    table.SetValues(values, &host, nullptr);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(std::string(table.GetCellText(0, c.oneRow ? i : 2 * i + 1)).substr(1), set[i]) << c.height;
    if (!c.oneRow) continue;
    RECT placed;
    table.GetAreaRect(&placed);
    placed.bottom = placed.top + height;
    table.MoveTo(&placed, nullptr);
    table.SetShown(1, nullptr);
    platform::RecordingDC recording(400, 500);
    CDC dc;
    dc.Attach(recording.Handle());
    table.Draw(&dc, nullptr);
    dc.Detach();
    for (int i = 0; i < 6; ++i) {
      const platform::DrawCall *label = nullptr, *value = nullptr;
      for (const auto& call : recording.Calls())
        if (call.kind == platform::DrawKind::Text) {
          if (call.text == (LPCSTR)table.GetLabels()[i]) label = &call;
          if (call.text == set[i]) value = &call;
        }
      if (i >= c.items) {
        EXPECT_EQ(value, nullptr) << set[i] << " drawn past the rows that stand in " << c.height;
        continue;
      }
      ASSERT_NE(label, nullptr) << i;
      ASSERT_NE(value, nullptr) << set[i] << " is not drawn whole";
      EXPECT_GE(value->rect.top, label->rect.top) << "a value beside its label";
      EXPECT_LT(value->rect.top, label->rect.top + row) << "a value beside its label";
      EXPECT_LT(label->rect.left + table.MeasureTextWidth(table.GetLabels()[i]), value->rect.left) << set[i];
      EXPECT_LE(value->rect.right, placed.right) << set[i];
      EXPECT_LE(value->rect.bottom, placed.bottom) << set[i];
    }
  }
}

// A chart page makes the table as its side table and shows it with the cursor's values.
TEST_F(CursorDataTest, APageShowsItAsItsSideTable) {
  RegisterCursorDataTable();
  CQvViewObj host;
  const RECT area{0, 0, 800, 600};
  CCutBase page(&area, &host);
  page.AttachToHost(&host, 1);
  CStringArray values;
  for (LPCSTR v : {"12/31", "14:59", "7.39", "+0.14", "7.29", "2098"}) values.Add(v);
  page.SetSideTable(0, 0, CURSOR_KIND_TIME | CURSOR_KIND_STOCK, &values, 0);
  auto* side = page.GetSideTable() ? dynamic_cast<CDrawRCursorData*>(page.GetSideTable()) : nullptr;
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(CursorLabelsJoined(side->GetLabels()), "日期|时间|最新|涨跌|均价|成交");
  EXPECT_STREQ(side->GetCellText(0, 5), " 7.39");  // behind its colour code
  page.PlaceSideTable(1, &area);
  RECT placed;
  side->GetAreaRect(&placed);
  EXPECT_EQ(placed.top, 14);
  EXPECT_EQ(placed.bottom - placed.top, side->GetTableHeight());
  EXPECT_TRUE(side->IsShown());
  SetPageSideTableFactory(nullptr);
}

class BasicInfoTest : public PanelFixture {};

TEST_F(BasicInfoTest, TheRowsAreTheKeysOfTheReportsSectionInTwoGroups) {
  const CString profile = GetProfileIniPath();
  for (LPCSTR key : {"每股收益", "每股净资产", "净资产收益率", "总股本", "流通股"})
    ::WritePrivateProfileString("财务-主要指标-报表标签设置", key, "1", profile);
  CQvViewObj host;
  const RECT area{0, 0, 200, 300};
  CDrawRBasicInfo table(&area);
  EXPECT_EQ(table.AttachToOwner(nullptr, 1), 0);
  EXPECT_EQ(table.AttachToOwner(&host, 1), 1);
  ASSERT_TRUE(table.SetupFinanceLabels(&host, "主要指标"));
  ASSERT_EQ(table.GetRowDefs().size(), 5u);
  const char* order[] = {"每股收益", "每股净资产", "净资产收益率", "总股本", "流通股"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(table.GetRowDefs()[(size_t)i].szText, order[i]);
  EXPECT_STREQ(table.GetColumnDefs()[0].szText, "主要指标");
  EXPECT_EQ(table.GetGroups(), 2);
  EXPECT_EQ(table.GetRowsPerGroup(), 3);
  EXPECT_FALSE(table.TestStyle(TABLE_SELECTABLE));
  // A report without a section gets no rows at all.
  CDrawRBasicInfo none(&area);
  EXPECT_FALSE(none.SetupFinanceLabels(&host, "不存在"));
  EXPECT_TRUE(none.GetRowDefs().empty());
}

// The cells come from the stock's latest report in its finance file, read here from the file's
// bytes: each row's field named by its key's value (or its label), 亿 and 万 past their sizes.
TEST_F(BasicInfoTest, TheCellsAreTheLatestReportsValuesOfTheRowsFields) {
  const CString profile = GetProfileIniPath();
  const struct {
    const char* label;
    const char* field;  // the key's value
  } rows[] = {{"每股收益", "MGSY"}, {"总股本", "ZGB"}, {"MGJZC", ""}, {"报告期", "RQ"}, {"没有的项", "XYZ"}};
  for (const auto& r : rows) ::WritePrivateProfileString("财务-基本-报表标签设置", r.label, r.field, profile);
  CStockInfo* stock = Stock(0x1100, 3);
  ASSERT_NE(stock, nullptr);
  const LatestStatement latest = ReadLatestStatement(stock->m_code);
  ASSERT_GT(latest.date, 0);
  auto field = [&](int index) { return latest.Field(index); };
  auto shown = [](double v) {
    char text[64];
    if (v >= 1e8 || v <= -1e8)
      snprintf(text, sizeof text, "%.2f亿", v / 1e8);
    else if (v >= 1e4 || v <= -1e4)
      snprintf(text, sizeof text, "%.2f万", v / 1e4);
    else
      snprintf(text, sizeof text, "%.2f", v);
    return std::string(text);
  };
  CQvViewObj host;
  const RECT area{0, 0, 300, 200};
  CDrawRBasicInfo table(&area);
  ASSERT_TRUE(table.SetupFinanceLabels(&host, "基本"));
  EXPECT_EQ(table.FillFinanceValues(&stock->m_code), latest.date);
  // MGSY is field 81, ZGB field 0, MGJZC field 82 of the report.
  EXPECT_EQ(std::string(table.GetCellText(0, 0).Mid(1)), shown(field(81)));
  EXPECT_EQ(std::string(table.GetCellText(0, 1).Mid(1)), shown(field(0)));
  EXPECT_EQ(std::string(table.GetCellText(0, 2).Mid(1)), shown(field(82)));
  EXPECT_EQ(std::string(table.GetCellText(0, 3).Mid(1)), std::to_string(latest.date));
  const CString none = table.GetCellText(0, 4);
  EXPECT_TRUE(none.IsEmpty() || none == InvalidText()) << (LPCSTR)none;
  // A code without a finance file leaves every cell empty.
  const CodeInfo unknown = {0x1101, {'6', '9', '9', '9', '9', '9'}};
  EXPECT_EQ(table.FillFinanceValues(&unknown), 0);
  const CString cleared = table.GetCellText(0, 0);
  EXPECT_TRUE(cleared.IsEmpty() || cleared == InvalidText()) << (LPCSTR)cleared;
}

// The picture is stretched over the area and two pixels past it; white edges on all four sides.
TEST(PictureBoxTest, ThePictureFillsItsAreaWithWhiteEdges) {
  const RECT area{10, 10, 50, 40};
  CDrawPictureBox box(&area);
  EXPECT_FALSE(box.IsShown());
  ASSERT_TRUE(box.CreateBitmap(nullptr, 0x1));
  EXPECT_EQ(box.GetMode(), 0x801);
  {
    CDC memory;
    memory.Attach(::CreateCompatibleDC(nullptr));
    CBitmap* old = memory.SelectObject(box.GetBitmap());
    memory.FillSolidRect(0, 0, 40, 30, RGB(200, 0, 0));
    memory.SelectObject(old);
    ::DeleteDC(memory.Detach());
  }
  PanelCanvas canvas(80, 60);
  canvas.dc.FillSolidRect(0, 0, 80, 60, RGB(0, 0, 0));
  box.Draw(&canvas.dc, nullptr);
  EXPECT_EQ(canvas.dc.GetPixel(30, 25), RGB(0, 0, 0)) << "nothing while hidden";
  box.SetShown(1, nullptr);
  box.Draw(&canvas.dc, nullptr);
  const COLORREF white = RGB(255, 255, 255), red = RGB(200, 0, 0), black = RGB(0, 0, 0);
  EXPECT_EQ(canvas.dc.GetPixel(30, 25), red);
  EXPECT_EQ(canvas.dc.GetPixel(52, 25), red) << "stretched two pixels past the right edge";
  const struct {
    int x, y;
    COLORREF colour;
  } pixels[] = {{10, 25, white}, {11, 25, white}, {51, 25, white}, {49, 25, white}, {30, 10, white},
                {30, 42, white}, {9, 42, white},  {52, 42, white},  {30, 44, black}, {8, 25, black},
                {12, 25, red}};
  for (const auto& p : pixels) EXPECT_EQ(canvas.dc.GetPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

}  // namespace

#include "chartbase/MainDataObject.h"
#include "charts/trend/CutMajorIndexTrend.h"
#include "market/MarketTable.h"
#include "charts/trend/tests/TrendPageFixture.h"

namespace {

class IntradayCursorValuesTest : public TrendPageFixture {};

// The intraday page's cursor shows its minute in the side table over the price scale: date,
// time, price, change, average and volume; the table goes with the cursor.
TEST_F(IntradayCursorValuesTest, TheCursorMinutesValuesShowInTheSideTable) {
  RegisterCursorDataTable();
  CQvViewObj host;
  CStockInfo* stock = Stock(3);
  CCutStockTrend page(&host, stock, 0, TREND_SUB_VOLUME);
  Open(page);
  ASSERT_EQ(page.GetCount(), 241);
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  ASSERT_EQ(page.GetCursor(), 239);
  auto* side = page.GetSideTable() ? dynamic_cast<CDrawRCursorData*>(page.GetSideTable()) : nullptr;
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(CursorLabelsJoined(side->GetLabels()), "日期|时间|最新|涨跌|均价|成交");
  const int price = page.Series().Points()[239].Value, p = stock->m_nPrevClose;
  // The cells hold the colour code and the text; the text is what is drawn.
  CString change, expected[4];
  change.Format("%+.2f", (price - p) / 1000.0);
  expected[0] = "14:59";  // point 240 is 15:00
  expected[1].Format("%.2f", price / 1000.0);
  expected[2] = change;
  expected[3].Format("%d", page.Series().Volumes()[239] / page.GetVolumeUnit());
  const int rows[4] = {3, 5, 7, 11};
  for (int i = 0; i < 4; ++i)
    EXPECT_STREQ(side->GetCellText(0, rows[i]).Mid(1), expected[i]) << rows[i];
  EXPECT_EQ(side->GetCellText(0, 7)[0], change[0]);
  EXPECT_TRUE(side->IsShown());
  // Inside the price plot (the scale's labels and the cursor's value tag lie left of it), in the
  // corner away from the cursor; a cursor at the first minutes sends it to the other corner.
  const RECT plot = page.GetPriceFigure()->GetPlot();
  auto placedClear = [&](RECT* placed) {
    side->GetAreaRect(placed);
    const int x = page.GetCrossHair().x;
    EXPECT_GE(placed->left, plot.left);
    EXPECT_GE(placed->top, plot.top);
    EXPECT_LE(placed->right, plot.right);
    EXPECT_EQ(placed->bottom - placed->top, side->GetTableHeight());
    EXPECT_TRUE(x < placed->left || x >= placed->right) << "the table hides the cursor at " << x;
  };
  RECT first;
  page.SetCursor(0, -1);
  placedClear(&first);
  EXPECT_GT(first.left, (plot.left + plot.right) / 2);
  page.SetCursor(239, -1);
  RECT placed;
  placedClear(&placed);
  EXPECT_LT(placed.right, (plot.left + plot.right) / 2);
  // Drawn where the page put it, every value whole and inside the table.
  platform::RecordingDC recording(1200, 800);
  CDC dc;
  dc.Attach(recording.Handle());
  side->Draw(&dc, nullptr);
  dc.Detach();
  for (int i = 0; i < 4; ++i) {
    const platform::DrawCall* call = nullptr;
    for (const auto& c : recording.Calls())
      if (c.kind == platform::DrawKind::Text && c.text == (LPCSTR)expected[i]) call = &c;
    ASSERT_NE(call, nullptr) << expected[i] << " is not drawn whole";
    EXPECT_GE(call->rect.left, placed.left) << expected[i];
    EXPECT_LE(call->rect.right, placed.right) << expected[i];
  }
  page.OnKeyDown(VK_ESCAPE, 1, 0, nullptr);
  EXPECT_FALSE(side->IsShown());
  SetPageSideTableFactory(nullptr);
}

// A stock switch (F3 on an index pane, the next stock of a list) drops the cursor: the side table
// goes with it instead of staying up with its rows emptied, and the next cursor shows the new
// stock's minute.
TEST_F(IntradayCursorValuesTest, AnotherStockTakesTheTableAwayAndTheNextCursorShowsItsMinute) {
  RegisterCursorDataTable();
  CQvViewObj host;
  CCutStockTrend page(&host, Stock(3), 0, TREND_SUB_VOLUME);
  Open(page);
  page.SetCursor(100, -1);
  auto* side = page.GetSideTable() ? dynamic_cast<CDrawRCursorData*>(page.GetSideTable()) : nullptr;
  ASSERT_NE(side, nullptr);
  ASSERT_TRUE(side->IsShown());
  auto drawnTexts = [&] {
    platform::RecordingDC recording(1200, 800);
    CDC dc;
    dc.Attach(recording.Handle());
    side->Draw(&dc, nullptr);
    dc.Detach();
    std::vector<std::string> texts;
    for (const auto& c : recording.Calls())
      if (c.kind == platform::DrawKind::Text) texts.push_back(c.text);
    return texts;
  };
  CStockInfo* other = Stock(5);
  ASSERT_EQ(page.SetStockRecord(other), 1);
  EXPECT_EQ(page.GetCursor(), -1);
  EXPECT_FALSE(side->IsShown());
  EXPECT_TRUE(drawnTexts().empty());
  Serve(page);
  ASSERT_EQ(page.GetCount(), 241);
  page.SetCursor(120, -1);
  ASSERT_TRUE(side->IsShown());
  const int price = page.Series().Points()[120].Value, p = other->m_nPrevClose;
  CString expected[4];
  expected[0] = "11:30";  // 09:30 and 120 minutes
  expected[1].Format("%.2f", price / 1000.0);
  expected[2].Format("%+.2f", (price - p) / 1000.0);
  expected[3].Format("%d", page.Series().Volumes()[120] / page.GetVolumeUnit());
  const int rows[4] = {3, 5, 7, 11};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(side->GetCellText(0, rows[i]).Mid(1), expected[i]) << rows[i];
  const std::vector<std::string> texts = drawnTexts();
  for (const CString& e : expected)
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(e)), texts.end()) << e << " is not drawn";
  EXPECT_EQ(std::find(texts.begin(), texts.end(), std::string(InvalidText())), texts.end());
  // Laid out again (the page put back into its pane), the table waits for the next cursor move
  // rather than showing its labels over emptied rows.
  page.AttachToHost(&host, 1);
  ASSERT_EQ(page.GetSideTable(), static_cast<CPageSideTable*>(side));
  EXPECT_FALSE(side->IsShown());
  SetPageSideTableFactory(nullptr);
}

// An index has no traded average price: its cursor minute shows 日期 (the minute's time), 指数,
// 涨跌 and 成交, worked out here from the store's answer. On a pane as short as the hot-spot
// page's index charts the table stands inside the price plot, wherever the cursor is.
TEST_F(IntradayCursorValuesTest, AnIndexShowsItsValueChangeAndVolumeInsideAShortPane) {
  RegisterCursorDataTable();
  const CodeInfo code = SampleIndexCode(0x1100);
  CStockInfo* index = FindStockByCode(&code, FALSE);
  ASSERT_NE(index, nullptr);
  CQvViewObj host;
  for (const RECT area : {kArea, RECT{0, 0, 420, 170}, RECT{0, 0, 300, 120}}) {
    CCutMajorIndexTrend page(&host, index, TRUE);
    const auto answers = Open(page, area);
    ASSERT_FALSE(answers.empty());
    IndexTrendView view;
    ASSERT_TRUE(ReadIndexTrendAnswer(answers[0].data(), (int)answers[0].size(), &view));
    ASSERT_GT(view.count, 120);
    std::vector<int> values, volumes;
    double cumulative = 0;
    for (int i = 0; i < view.count; ++i) {
      int value;
      DWORD volume;
      memcpy(&value, view.items + (size_t)view.itemSize * i, 4);
      memcpy(&volume, view.items + (size_t)view.itemSize * i + 4, 4);
      values.push_back(value > 0 ? value : values.empty() ? index->m_nPrevClose : values.back());
      volumes.push_back(volume > cumulative ? (int)(volume - cumulative) : 0);
      cumulative = std::max<double>(cumulative, volume);
    }
    const RECT plot = page.GetPriceFigure()->GetPlot();
    for (const int minute : {120, 0, 5}) {
      page.SetCursor(minute, -1);
      auto* side = page.GetSideTable() ? dynamic_cast<CDrawRCursorData*>(page.GetSideTable()) : nullptr;
      ASSERT_NE(side, nullptr);
      EXPECT_EQ(CursorLabelsJoined(side->GetLabels()), "日期|指数|涨跌|成交");
      const int unit = GetPriceUnitOfCode(&index->m_code), decimals = GetDisplayDecimals(&index->m_code);
      const int p = index->m_nPrevClose, price = values[(size_t)minute];
      CString expected[4];
      expected[0].Format("%02d:%02d", (9 * 60 + 30 + minute) / 60, (9 * 60 + 30 + minute) % 60);  // mornings
      expected[1].Format("%.*f", decimals, (double)price / unit);
      expected[2].Format("%+.*f", decimals, (double)(price - p) / unit);
      expected[3].Format("%d", volumes[(size_t)minute]);
      for (int i = 0; i < 4; ++i) {
        const int row = side->HasOneRowItems() ? i : 2 * i + 1;
        EXPECT_STREQ(side->GetCellText(0, row).Mid(1), expected[i]) << minute << " " << i;
      }
      RECT placed;
      side->GetAreaRect(&placed);
      if (!side->IsShown()) {
        EXPECT_LT(plot.bottom - plot.top, 2 * side->GetRowDefs()[0].nMinSize) << "hidden with room for a row";
        continue;
      }
      EXPECT_GE(placed.left, plot.left) << area.bottom;
      EXPECT_GE(placed.top, plot.top) << area.bottom;
      EXPECT_LE(placed.right, plot.right) << area.bottom;
      EXPECT_LE(placed.bottom, plot.bottom) << area.bottom;
      EXPECT_EQ(placed.bottom - placed.top, side->GetTableHeight());
      EXPECT_GE(side->GetUsedRows(), side->HasOneRowItems() ? 3 : 8) << "at least time, value and change";
    }
  }
  SetPageSideTableFactory(nullptr);
}

}  // namespace
