// The multi-series curve window: label texts and scale rounding by text kind, one scale per series
// recomputed as the view scrolls, the geometry of the visible samples, zoom limits, the cursor by
// mouse and keys with what the parent is told, and the pixels of a paint.
#include <gtest/gtest.h>

#include "chartbase/tests/SettingsFixture.h"
#include "tools/monitor/MultiDrawLineWnd.h"

namespace {

TEST(CurveValueText, EachKindFormatsAsTheTableSays) {
  struct Case {
    int32_t value;
    int kind;
    const char* text;
  } cases[] = {
      {1234, CURVE_TEXT_INTEGER, "1234"},
      {-5, CURVE_TEXT_PLAIN, "-5"},
      {250000000, CURVE_TEXT_CHINESE_UNITS, "2.5亿"},
      {100000000, CURVE_TEXT_CHINESE_UNITS, "10000.0万"},  // exactly 1e8 is not above 1
      {35000, CURVE_TEXT_CHINESE_UNITS, "3.5万"},
      {10000, CURVE_TEXT_CHINESE_UNITS, "10000"},
      {2100000000, CURVE_TEXT_DECIMAL_UNITS, "2.1G"},
      {1500000, CURVE_TEXT_DECIMAL_UNITS, "1.5M"},
      {1500, CURVE_TEXT_DECIMAL_UNITS, "1.5K"},
      {1000, CURVE_TEXT_DECIMAL_UNITS, "1000"},
      {1536, CURVE_TEXT_BINARY_UNITS, "1.5K"},
      {3 * 1048576, CURVE_TEXT_BINARY_UNITS, "3.0M"},
      {1024, CURVE_TEXT_BINARY_UNITS, "1024"},
      {77, CURVE_TEXT_NONE, ""},
      {45, CURVE_TEXT_PERCENT, "45%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueFormatter(c.value, c.kind), CString(c.text)) << c.value << " " << c.kind;
}

TEST(CurveValueText, TimesShowInLocalTime) {
  // 2026-03-05 09:07:03 in Shanghai (the tests' zone) is 01:07:03 UTC.
  const int32_t t = 1772672823;
  EXPECT_EQ(ValueFormatter(t, CURVE_TEXT_DATE), CString("2026-03-05"));
  EXPECT_EQ(ValueFormatter(t, CURVE_TEXT_DAY_TIME), CString(" 5日09:07"));
  EXPECT_EQ(ValueFormatter(t, CURVE_TEXT_TIME), CString("09:07:03"));
}

TEST(CurveScale, RoundsOutwardByKind) {
  struct Case {
    int kind;
    int32_t max, min, wantMax, wantMin;
  } cases[] = {
      {CURVE_TEXT_INTEGER, 1000, 300, 1100, 0},  {CURVE_TEXT_DECIMAL_UNITS, 95, 5, 104, 0},
      {CURVE_TEXT_PERCENT, 37, 2, 40, 0},        {CURVE_TEXT_PERCENT, 40, 2, 50, 0},
      {CURVE_TEXT_PLAIN, 100, 20, 128, 0},        {CURVE_TEXT_BINARY_UNITS, 128, 1, 192, 0},
      {CURVE_TEXT_TIME, 50, 10, 50, 10},          {CURVE_TEXT_DATE, 5, 10, 10, 10},  // raised to the minimum
      {CURVE_TEXT_INTEGER, INT32_MAX - 2, 0, INT32_MAX - 1, 0},  // no wrap past the top
  };
  for (const Case& c : cases) {
    int32_t max = c.max, min = c.min;
    ScaleRounder(c.kind, &max, &min);
    EXPECT_EQ(max, c.wantMax) << c.kind << " " << c.max;
    EXPECT_EQ(min, c.wantMin) << c.kind << " " << c.max;
  }
}

class MultiDrawLineWndTest : public SettingsTest {
 protected:
  static constexpr UINT kCursorMessage = WM_USER + 100;

  // Keeps what the window reports to its parent.
  class Parent : public CWnd {
   public:
    std::vector<int32_t> values;
    int32_t time = -1;
    int reports = 0;

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == kCursorMessage) {
        const int32_t* data = reinterpret_cast<const int32_t*>(wParam);
        values.assign(data, data + expected);
        time = (int32_t)lParam;
        ++reports;
        return 1;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }

   public:
    size_t expected = 0;
  };

  void SetUp() override {
    SettingsTest::SetUp();
    BuiltSettings();
    ASSERT_TRUE(parent.CreateEx(0, SERVER_DATA_DRAW_CLASS, "", WS_POPUP | WS_VISIBLE, 0, 0, 520, 300, nullptr, 0));
    // Client 440 x 220: plot 39..439 x 1..201, 400 pixels wide.
    ASSERT_TRUE(window.Create(RECT{10, 10, 450, 230}, &parent, 5485, WS_CHILD | WS_VISIBLE));
  }
  void TearDown() override {
    window.DestroyWindow();
    parent.DestroyWindow();
    SettingsTest::TearDown();
  }
  // n samples a minute apart; series of the lines given.
  void Fill(int n, const std::vector<std::vector<int32_t>>& lines, int kind = CURVE_TEXT_PLAIN) {
    times.clear();
    for (int i = 0; i < n; ++i) times.push_back(1772672400 + 60 * i);
    window.Clear();
    window.SetData(n, times.data(), CURVE_TEXT_DAY_TIME);
    std::vector<CurveLine> curveLines;
    for (size_t k = 0; k < lines.size(); ++k) {
      CurveLine line;
      line.values = lines[k];
      line.colour = k == 0 ? RGB(0, 200, 0) : RGB(250, 200, 0);
      curveLines.push_back(line);
    }
    window.AddSeries(curveLines, SERIES_DRAW_CURVES, kind);
    window.SelectSeries(0);
    parent.expected = lines.size() + 1;
  }
  void Press(int x, int y = 100) { window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  void Release(int x, int y = 100) { window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
  BOOL Key(UINT key) {
    MSG msg{window.m_hWnd, WM_KEYDOWN, key, 0};
    return window.PreTranslateMessage(&msg);
  }

  Parent parent;
  CMultiDrawLineWnd window;
  std::vector<int32_t> times;
};

TEST_F(MultiDrawLineWndTest, ASmallerLineTakesAWholeFactorAndTheLargestChangesWithTheView) {
  // Line a leads on the first half, line b on the second.
  const int n = 400;
  std::vector<int32_t> a(n), b(n);
  for (int i = 0; i < n; ++i) {
    a[i] = i < n / 2 ? 1000 : 100;
    b[i] = i < n / 2 ? 30 : 5000;
  }
  Fill(n, {a, b});
  const CurveSeries* series = window.GetSeries(0);
  ASSERT_NE(series, nullptr);
  // Over everything b is largest: a = 5000 / 1000 = 5 times.
  EXPECT_EQ(series->lines[1].factor, 1);
  EXPECT_EQ(series->lines[0].factor, 5);
  EXPECT_EQ(series->lines[0].values[0], 5000);
  // Zoomed in twice the view holds the first quarter: a leads, b = 1000 / 30 = 33 times.
  window.Zoom(FALSE);
  window.Zoom(FALSE);
  ASSERT_EQ(window.GetZoom(), 4);
  EXPECT_EQ(window.GetFirstVisible(), 0);
  EXPECT_EQ(series->lines[0].factor, 1);
  EXPECT_EQ(series->lines[1].factor, 33);
  EXPECT_EQ(series->lines[0].values[0], 1000);  // the old factor undone
  EXPECT_EQ(series->lines[1].values[0], 990);
  EXPECT_EQ(series->scaleMax, 1000 - 1000 % 64 + 64);
  // The labels of b show b's own values: the top one is the maximum / 33.
  const std::vector<AxisLabel> labels = window.BuildValueLabels();
  ASSERT_EQ(labels.size(), 10u);
  EXPECT_EQ(labels[9].value, (int32_t)(1024.0 * (1.0 / 33)));
  EXPECT_EQ(labels[4].value, 1024);
  // The cursor on sample 10 reports the values as stored, then the minute since the one before.
  Press(39 + window.IndexToX(10) + 1);
  Release(39 + window.IndexToX(10) + 1);
  EXPECT_EQ(window.GetCursorIndex(), 10);
  EXPECT_EQ(parent.values, (std::vector<int32_t>{1000, 30, 60}));
  EXPECT_EQ(parent.time, times[10]);
}

TEST_F(MultiDrawLineWndTest, VisibleSamplesAndIndexMappingFollowThePlainFormulas) {
  const int n = 1000;
  Fill(n, {std::vector<int32_t>(n, 7)});
  window.Zoom(FALSE);  // total 800 over a 400-pixel plot
  const int total = window.GetTotalWidth(), width = window.GetPlotWidth();
  ASSERT_EQ(total, 800);
  ASSERT_EQ(width, 400);
  // Drag half a plot to the left: offset 200.
  Press(300);
  window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 100));
  Release(100);
  ASSERT_EQ(window.GetScrollOffset(), 200);
  const int first = 200 * n / total, last = std::min(n - 1, (width + 200 + 1) * n / total + 1);
  EXPECT_EQ(window.GetFirstVisible(), first);
  EXPECT_EQ(window.GetVisibleCount(), last - first + 1);
  const double step = (double)total / n;
  for (int k : {0, 7, window.GetVisibleCount() - 1})
    EXPECT_FLOAT_EQ(window.GetVisibleX()[k].x, (float)(39 + k * step - (200 - step * first)));
  for (int x : {0, 1, 123, 399}) EXPECT_EQ(window.XToIndex(x), n * (200 + x) / total);
  EXPECT_EQ(window.XToIndex(600), n - 1);  // at the end of the axis: the last sample
  EXPECT_EQ(window.IndexToX(500), (int)(800.0 * 500 / n - 200));
}

TEST_F(MultiDrawLineWndTest, DragsStopAtBothEndsAndZoomStopsAtItsLimits) {
  const int n = 64;
  Fill(n, {std::vector<int32_t>(n, 3)});
  window.Zoom(TRUE);
  EXPECT_EQ(window.GetZoom(), 1);  // out stops at 1
  // In stops once total / plot reaches n / 4 = 16.
  for (int k = 0; k < 10; ++k) window.Zoom(FALSE);
  EXPECT_EQ(window.GetZoom(), 16);
  Press(200);
  window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(350, 100));  // right: before the start
  EXPECT_EQ(window.GetScrollOffset(), 0);
  Release(350);
  // Drags to the left, each 350 pixels: past the end they stop at total - plot.
  for (int k = 0; k < 30; ++k) {
    Press(400);
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 100));
    Release(50);
  }
  EXPECT_EQ(window.GetScrollOffset(), window.GetTotalWidth() - window.GetPlotWidth());
  // A series scale over the last visible samples still works at the end.
  EXPECT_EQ(window.GetFirstVisible() + window.GetVisibleCount(), n);
}

TEST_F(MultiDrawLineWndTest, KeysMoveTheCursorAndEnterAndEscapeNeverReachTheDialog) {
  const int n = 5;
  Fill(n, {{10, 20, 30, 40, 50}});
  EXPECT_TRUE(Key(VK_RETURN));
  EXPECT_TRUE(Key(VK_ESCAPE));
  EXPECT_FALSE(Key(VK_LEFT));  // no cursor yet: the key goes on
  Press(39 + window.IndexToX(4) + 1);
  Release(39 + window.IndexToX(4) + 1);
  ASSERT_TRUE(window.IsCursorShown());
  ASSERT_EQ(window.GetCursorIndex(), 4);
  const int reports = parent.reports;
  EXPECT_TRUE(Key(VK_RIGHT));  // at the last sample: consumed, nothing moves
  EXPECT_EQ(parent.reports, reports);
  EXPECT_TRUE(Key(VK_LEFT));
  EXPECT_EQ(window.GetCursorIndex(), 3);
  EXPECT_EQ(parent.values, (std::vector<int32_t>{40, 60}));
  EXPECT_EQ(parent.reports, reports + 1);
}

TEST_F(MultiDrawLineWndTest, ALoneSampleOrNoTotalWidthNeverDividesByZero) {
  Fill(1, {{42}});
  Press(100);
  Release(100);
  EXPECT_EQ(parent.values, (std::vector<int32_t>{42, 0}));
  window.SetFitMode(FALSE);
  window.Clear();
  window.SetData(0, times.data(), CURVE_TEXT_DAY_TIME);
  EXPECT_EQ(window.GetTotalWidth(), 0);
  EXPECT_EQ(window.XToIndex(50), 0);
  window.Zoom(FALSE);
  window.UpdateWindow();
  EXPECT_TRUE(window.BuildTimeLabels().empty());
}

TEST_F(MultiDrawLineWndTest, TimeLabelsTakeTheSampleUnderEachStep) {
  const int n = 10;
  Fill(n, {std::vector<int32_t>(n, 1)});
  const std::vector<AxisLabel> labels = window.BuildTimeLabels();
  ASSERT_EQ(labels.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    const int x = i * (400 / 6);
    EXPECT_EQ(labels[i].position, x);
    EXPECT_EQ(labels[i].value, times[std::min(n - 1, n * x / 400)]);
  }
}

TEST_F(MultiDrawLineWndTest, PaintShowsTheFrameCursorCurveAndMessage) {
  // A flat line at 50 of a 0..128 scale: row = bottom - trunc(50 * 200 / 128).
  const int n = 100;
  Fill(n, {std::vector<int32_t>(n, 50)});
  const CurveSeries* series = window.GetSeries(0);
  ASSERT_EQ(series->scaleMax, 64);  // 50 rounds up to the next 64
  Press(239);
  Release(239);
  window.Invalidate();
  window.UpdateWindow();
  CClientDC dc(&window);
  const int row = 201 - (int)(50.0 * 200 / 64);
  EXPECT_EQ(dc.GetPixel(150, row), RGB(0, 200, 0));
  EXPECT_EQ(dc.GetPixel(150, row - 3), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(38, 100), RGB(255, 0, 0));    // the frame left of the plot
  EXPECT_EQ(dc.GetPixel(200, 201), RGB(255, 0, 0));   // and under it
  EXPECT_EQ(dc.GetPixel(39 + window.GetCursorX(), 50), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 0));  // the label strip
  window.SetMessage(TRUE, "服务器无监控数据");
  window.UpdateWindow();
  EXPECT_EQ(dc.GetPixel(2, 2), RGB(220, 240, 220));
  window.SetMessage(FALSE, "");
  EXPECT_EQ(window.GetMessageText(), CString("服务器无监控数据"));  // an empty text keeps the last
}

}  // namespace
