// What the K-line page draws around its cursor and its lines: one cursor bar in every pane's
// title, whether keys or the mouse moved it; lines that begin at their first value and leave the
// plot instead of running along its edge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/TechAnalysisObj.h"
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

// The texts drawn inside a rectangle, each with the top of its line.
struct BoxText {
  std::string text;
  int top;
};
std::vector<BoxText> TextsIn(const platform::RecordingDC& surface, const RECT& box) {
  std::vector<BoxText> out;
  for (const platform::DrawCall& call : surface.Calls())
    if (call.kind == platform::DrawKind::Text && call.rect.left >= box.left && call.rect.right <= box.right &&
        call.rect.top >= box.top && call.rect.bottom <= box.bottom)
      out.push_back(BoxText{call.text, (int)call.rect.top});
  return out;
}

// The value drawn on the row of a label, "" when the label is missing.
std::string ValueBeside(const std::vector<BoxText>& texts, const std::string& label) {
  for (const BoxText& l : texts) {
    if (l.text != label) continue;
    for (const BoxText& v : texts)
      if (&v != &l && std::abs(v.top - l.top) <= 1) return v.text;
  }
  return "";
}

std::string Fixed(double value, const char* format) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  return text;
}

TEST_F(KLineCursorDrawTest, TheCursorBoxShowsTheCursorBarsValuesAndKeepsOffItsBar) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  auto draw = [&](platform::RecordingDC& surface) { page.DrawAll(CDC::FromHandle(surface.Handle())); };
  EXPECT_FALSE(page.IsCursorBoxShown());
  // The cross-hair by key brings the box; three bars to the left it reads that bar.
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  for (int i = 0; i < 3; ++i) page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  const int bar = page.GetCursorBar();
  ASSERT_GT(bar, 0);
  ASSERT_TRUE(page.IsCursorBoxShown());
  platform::RecordingDC surface(kArea.right, kArea.bottom, RGB(0, 0, 0));
  draw(surface);
  const RECT box = page.GetCursorBoxRect(CDC::FromHandle(surface.Handle()));
  ASSERT_FALSE(::IsRectEmpty(&box));
  const std::vector<BoxText> texts = TextsIn(surface, box);
  // Plain arithmetic on the bar and the one before it (prices in thousandths).
  const BarWords& b = page.GetBars()[bar];
  const double previous = page.GetBars()[bar - 1].v[4];
  const struct {
    const char* label;
    std::string value;
  } rows[] = {
      {"时间", Fixed((UINT)b.v[0] % 1000000u, "%06.0f")},
      {"开盘", Fixed(b.v[1] / 1000.0, "%.2f")},
      {"最高", Fixed(b.v[2] / 1000.0, "%.2f")},
      {"最低", Fixed(b.v[3] / 1000.0, "%.2f")},
      {"收盘", Fixed(b.v[4] / 1000.0, "%.2f")},
      {"涨幅", Fixed((b.v[4] - previous) * 100.0 / previous, "%.2f%%")},
      {"振幅", Fixed((b.v[2] - b.v[3]) * 100.0 / previous, "%.2f%%")},
  };
  for (const auto& row : rows) EXPECT_EQ(ValueBeside(texts, row.label), row.value) << row.label;
  EXPECT_FALSE(ValueBeside(texts, "成交量").empty());
  // The box never hides the cursor's bar: with the cursor under it, it takes the other side.
  const int under = main->GetFirstBar();
  ASSERT_GE(main->GetBarX(under), box.left);
  ASSERT_LE(main->GetBarX(under), box.right);
  page.MoveCursor(under, -1);
  platform::RecordingDC moved(kArea.right, kArea.bottom, RGB(0, 0, 0));
  draw(moved);
  const RECT aside = page.GetCursorBoxRect(CDC::FromHandle(moved.Handle()));
  EXPECT_TRUE(main->GetBarX(under) < aside.left || main->GetBarX(under) > aside.right);
  EXPECT_EQ(ValueBeside(TextsIn(moved, aside), "收盘"), Fixed(page.GetBars()[under].v[4] / 1000.0, "%.2f"));
  // Esc puts the cross-hair and its box away.
  page.CancelCursorOrZoom();
  EXPECT_FALSE(page.IsCursorBoxShown());
  platform::RecordingDC gone(kArea.right, kArea.bottom, RGB(0, 0, 0));
  draw(gone);
  EXPECT_EQ(ValueBeside(TextsIn(gone, box), "收盘"), "");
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
  if (outside > 0) EXPECT_GT(beyond, 0);
}

}  // namespace
