// What the K-line page draws around its cursor and its lines: one cursor bar in every pane's
// title, whether keys or the mouse moved it; lines that begin at their first value and leave the
// plot instead of running along its edge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/TechAnalysisObj.h"
#include "chartbase/QvViewObj.h"
#include "charts/kline/tests/KLinePageFixture.h"
#include "formula/FormulaLine.h"
#include "win32/RecordingDC.h"
#include "win32/TextCodec.h"

namespace {

class KLineCursorDrawTest : public KLinePageFixture {
 protected:
  // The texts drawn in a figure's title strip.
  static std::vector<std::string> TitleTexts(const platform::RecordingDC& surface, CDrawTechKLine* figure) {
    RECT area;
    figure->GetArea(&area);
    const RECT plot = figure->GetPlotRect();
    std::vector<std::string> texts;
    for (const platform::DrawCall& call : surface.Calls())
      if (call.kind == platform::DrawKind::Text && call.rect.top >= area.top && call.rect.bottom <= plot.top + 2 &&
          call.rect.left >= area.left && call.rect.left < area.right)
        texts.push_back(call.text);
    return texts;
  }
  // The value texts a pane's title must show for a bar: every shown line's value there.
  static std::vector<std::string> ValuesAt(CDrawTechKLine* figure, int bar, int decimals) {
    std::vector<std::string> out;
    CTechAnalysisObj* object = figure->GetTechObj();
    for (int l = 0; object && l < object->GetLineCount(); ++l) {
      FormulaLine* line = object->GetOutputLine(l);
      if (!line->HasStyle(0x200000) || !line->values || bar >= line->count) continue;
      const double v = line->values[bar].value;
      if (v == FORMULA_INVALID) continue;
      char text[64];
      snprintf(text, sizeof text, "%.*f", decimals, v);
      out.push_back(text);
    }
    return out;
  }
  static bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
      if (t == text) return true;
    return false;
  }
  // Every indicator pane's title shows the bar's values (and not only by chance: a bar whose
  // values read the same as the bar before it proves nothing, so the caller picks others).
  void ExpectTitlesAt(CCutTechAnalysis& page, int bar) {
    platform::RecordingDC surface(kArea.right, kArea.bottom, RGB(0, 0, 0));
    page.DrawAll(CDC::FromHandle(surface.Handle()));
    for (int p = 0; p < page.GetPaneCount(); ++p)
      for (CDrawTechKLine* figure : page.GetPane(p)) {
        if (figure->GetTechObj()->IsMainChart()) continue;
        EXPECT_EQ(figure->GetCursorBar(), bar) << "pane " << p;
        const std::vector<std::string> drawn = TitleTexts(surface, figure);
        const int decimals = figure->GetTechObj()->m_Label.name == "VOL" ? 0 : 2;
        for (const std::string& value : ValuesAt(figure, bar, decimals))
          EXPECT_TRUE(Contains(drawn, value)) << "pane " << p << " " << (LPCSTR)figure->GetTechObj()->m_Label.name
                                              << " lacks " << value << " of bar " << bar;
      }
  }
};

TEST_F(KLineCursorDrawTest, KeysAndTheMouseMoveOneCursorThatEveryPaneTitleFollows) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  const int n = page.GetShownCount();
  ASSERT_GT(n, 100);
  // Keys: the cursor comes on the last shown bar, then steps left.
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  const int last = main->GetFirstBar() + main->GetVisibleCount() - 1;
  ASSERT_EQ(page.GetCursorBar(), last);
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  ASSERT_EQ(page.GetCursorBar(), last - 2);
  ExpectTitlesAt(page, last - 2);
  // The mouse after the keys: every pane follows it, the date tag names its bar.
  const int bar = main->GetFirstBar() + 10;
  RECT vol;
  page.GetPane(1)[0]->GetArea(&vol);
  page.OnMouseMove(0, main->GetBarX(bar), (vol.top + vol.bottom) / 2, nullptr);
  ASSERT_EQ(page.GetCursorBar(), bar);
  ExpectTitlesAt(page, bar);
  EXPECT_EQ(page.GetTip().date.Find(page.FormatBarTime((UINT)page.GetBars()[bar].v[0]).Left(10)), 0)
      << (LPCSTR)page.GetTip().date;
  // The data window shows the bar's open, high, low, close, volume, amount and change.
  CString title, body, date;
  ASSERT_TRUE(main->GetDataText(title, body, date, bar, 0));
  char close[32];
  snprintf(close, sizeof close, "%.2f", page.GetBars()[bar].v[4] / 1000.0);
  EXPECT_GE(body.Find(close), 0) << (LPCSTR)body;
  for (const char* field : {"开   盘", "最   高", "最   低", "收   盘", "成交量", "成交额", "涨跌幅"})
    EXPECT_GE(body.Find(field), 0) << field;
  // Keys again after the mouse: they step from the mouse's bar.
  page.OnKeyDown(VK_RIGHT, 1, 0, nullptr);
  EXPECT_EQ(page.GetCursorBar(), bar + 1);
  ExpectTitlesAt(page, bar + 1);
}

std::string Fixed(double value, const char* format) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  return text;
}

// A chart host with a data box: it keeps what the page last gave the box.
class CBoxHost : public CQvViewObj {
 public:
  int ShowPageBox(const CStringArray* list, DWORD flags, int kind, const void* source, INT_PTR) override {
    ++calls;
    values.clear();
    for (INT_PTR i = 0; list && i < list->GetSize(); ++i) values.push_back((LPCSTR)(*list)[i]);
    this->flags = flags;
    this->kind = kind;
    this->source = source;
    return 1;
  }
  int calls = 0;
  std::vector<std::string> values;
  DWORD flags = 0;
  int kind = -1;
  const void* source = nullptr;
};

// The box's rows for a bar, by plain arithmetic on it and the bar before it (prices in thousandths):
// time, open, high, low, close, (volume and amount not checked here), change.
void ExpectBoxReads(const CBoxHost& host, const BarWords* bars, int bar, const std::string& time) {
  ASSERT_GE(host.values.size(), 9u);
  const BarWords& b = bars[bar];
  const double previous = bars[bar - 1].v[4];
  EXPECT_EQ(host.values[0], time);
  // Prices marked up, down or level against the previous close; a rise marked with its sign.
  auto mark = [&](int price) { return std::string(1, price > previous ? '+' : price < previous ? '-' : ' '); };
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(host.values[i], mark(b.v[i]) + Fixed(b.v[i] / 1000.0, "%.2f")) << i;
  EXPECT_FALSE(host.values[5].empty());
  EXPECT_FALSE(host.values[6].empty());
  const std::string change = Fixed((b.v[4] - previous) * 100.0 / previous, "%.2f%%");
  EXPECT_EQ(host.values[7], (b.v[4] > previous ? "+" : "") + change);
}

TEST_F(KLineCursorDrawTest, TheDataBoxFollowsTheCrossHairAndGoesWithIt) {
  CBoxHost host;
  CStockInfo* stock = Stock(1);
  CCutTechAnalysis page(&host, stock, 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  const BarWords* bars = page.GetBars();
  ASSERT_NE(bars, nullptr);
  auto dayOf = [&](int bar) { return Fixed((UINT)bars[bar].v[0], "%.0f"); };
  EXPECT_TRUE(host.values.empty());
  // The cross-hair by key shows the box on the last shown bar, in the day layout, for the stock.
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  int bar = page.GetCursorBar();
  ASSERT_GT(bar, 3);
  ExpectBoxReads(host, bars, bar, dayOf(bar));
  EXPECT_EQ(host.flags & 0xFF, 4u);
  EXPECT_EQ(host.kind, 0);
  ASSERT_NE(host.source, nullptr);
  EXPECT_EQ(memcmp(&static_cast<const CStockInfo*>(host.source)->m_code, &stock->m_code, sizeof(CodeInfo)), 0);
  // Keys move it: three bars to the left it reads that bar (a day's date shows whole).
  for (int i = 0; i < 3; ++i) page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  bar = page.GetCursorBar();
  ExpectBoxReads(host, bars, bar, dayOf(bar));
  // So does the mouse, over any pane.
  CDrawTechKLine* macd = page.GetPane(2)[0];
  RECT area;
  macd->GetArea(&area);
  page.OnMouseMove(0, macd->GetBarX(bar - 5), (area.top + area.bottom) / 2, nullptr);
  ASSERT_EQ(page.GetCursorBar(), bar - 5);
  ExpectBoxReads(host, bars, bar - 5, dayOf(bar - 5));
  // Esc puts the cross-hair away and hides the box (an empty list), once.
  EXPECT_EQ(page.OnKeyDown(VK_ESCAPE, 1, 0, nullptr), 1);
  EXPECT_TRUE(host.values.empty());
  EXPECT_GT(host.calls, 0);
  const int calls = host.calls;
  page.MoveCursor(bar, -1);  // a cursor bar without the cross-hair shows no box
  EXPECT_EQ(host.calls, calls);
  // A press turns the cross-hair on with its box and a second press takes both away.
  const RECT plot = page.GetMainFigure()->GetPlotRect();
  const int y = (plot.top + plot.bottom) / 2;
  page.OnLButtonDown(MK_LBUTTON, page.GetMainFigure()->GetBarX(bar), y, nullptr);
  page.OnLButtonUp(0, page.GetMainFigure()->GetBarX(bar), y, nullptr);
  ExpectBoxReads(host, bars, bar, dayOf(bar));
  page.OnLButtonDown(MK_LBUTTON, page.GetMainFigure()->GetBarX(bar), y, nullptr);
  page.OnLButtonUp(0, page.GetMainFigure()->GetBarX(bar), y, nullptr);
  EXPECT_TRUE(host.values.empty());
  // A passive page (host mode 2) shows no box.
  CBoxHost quietHost;
  CCutTechAnalysis quiet(&quietHost, stock, 3, KPERIOD_DAY, 2);
  quiet.RecalcLayout(&kArea, nullptr, 0);
  quiet.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  EXPECT_EQ(quietHost.calls, 0);
}

TEST_F(KLineCursorDrawTest, TheDataBoxSplitsAMinutesTimeIntoMonthDayAndHourMinute) {
  CBoxHost host;
  CCutTechAnalysis page(&host, Stock(1), 3, KPERIOD_MIN5);
  page.RecalcLayout(&kArea, nullptr, 0);
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  const int bar = page.GetCursorBar();
  ASSERT_GT(bar, 0);
  // Minute stamps count years from 1990 above the month, day, hour and minute.
  const UINT stamp = (UINT)page.GetBars()[bar].v[0];
  ASSERT_GT(stamp, 100000000u);
  const UINT packed = stamp / 1000000u % 100 * 1000000u + stamp / 10000u % 100 * 10000u + stamp / 100u % 100 * 100u + stamp % 100;
  ASSERT_LE(packed, 12319999u);
  ASSERT_FALSE(host.values.empty());
  EXPECT_EQ(host.values[0], Fixed(packed, "%.0f"));
}

// The moving averages' pens, to tell their lines from the grid and the frame.
bool IsAverageLine(CDrawTechKLine* ma, const platform::DrawCall& call) {
  for (int l = 0; l < ma->GetTechObj()->GetLineCount(); ++l)
    if (call.penColor == ma->GetTechObj()->GetOutputLine(l)->pen.color) return call.points.size() > 2;
  return false;
}

int PointsAlongEdge(const platform::DrawCall& call, const RECT& plot) {
  int along = 0;
  for (const POINT& pt : call.points) along += pt.y == plot.top || pt.y == plot.bottom;
  return along;
}

TEST_F(KLineCursorDrawTest, LinesStartAtTheirFirstValueAndLeaveThePlotInsteadOfRunningAlongItsEdge) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  CDrawTechKLine* ma = page.GetPane(0)[1];
  ASSERT_EQ(ma->GetTechObj()->m_Label.name, "MA");
  // The oldest bars in view: the 60-bar average has no value over the first 59.
  page.MoveCursor(0, -1);
  ASSERT_EQ(main->GetFirstBar(), 0);
  const RECT plot = main->GetPlotRect();
  platform::RecordingDC surface(kArea.right, kArea.bottom, RGB(0, 0, 0));
  ma->Draw(CDC::FromHandle(surface.Handle()), nullptr);
  int latestStart = -1, lines = 0;
  for (const platform::DrawCall& call : surface.Calls()) {
    if (call.kind != platform::DrawKind::Line) continue;
    if (!IsAverageLine(ma, call)) continue;
    ++lines;
    EXPECT_LT(PointsAlongEdge(call, plot), 3) << "a line runs along the plot's edge";
    latestStart = std::max(latestStart, (int)call.points.front().x);
  }
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(latestStart, main->GetBarX(59));

  // Zoomed in on the newest bars the scale is theirs: an average beyond it leaves the plot.
  page.MoveCursor(-1, -1);
  page.ChangeZoom(0, TRUE);
  page.ChangeZoom(6, TRUE);
  const int first = main->GetFirstBar(), end = std::min(page.GetShownCount(), first + main->GetVisibleCount());
  FormulaLine* ma60 = ma->GetTechObj()->GetOutputLine(3);
  int outside = 0;
  for (int i = first; i < end; ++i)
    outside += ma60->values[i].value * 1000 > main->GetScaleMax() || ma60->values[i].value * 1000 < main->GetScaleMin();
  platform::RecordingDC squeezed(kArea.right, kArea.bottom, RGB(0, 0, 0));
  ma->Draw(CDC::FromHandle(squeezed.Handle()), nullptr);
  int beyond = 0;
  for (const platform::DrawCall& call : squeezed.Calls()) {
    if (call.kind != platform::DrawKind::Line) continue;
    if (!IsAverageLine(ma, call)) continue;
    EXPECT_LT(PointsAlongEdge(call, plot), 3) << "a line runs along the plot's edge";
    for (const POINT& pt : call.points) beyond += pt.y < plot.top || pt.y > plot.bottom;
  }
  if (outside > 0) {
    EXPECT_GT(beyond, 0);
  }
}

}  // namespace
