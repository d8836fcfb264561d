// The monitor's curve window: one scale for a page's lines, the cursor's values as stored in the
// report, value labels from 0, zoom steps, message mode; and the status texts of the dialog.
#include <gtest/gtest.h>

#include "chartbase/tests/SettingsFixture.h"
#include "tools/monitor/ServerDataDlg.h"
#include "tools/monitor/ServerDataDrawWnd.h"
#include "tools/monitor/ServerDataStatDlg.h"

namespace {

// The parent is a plain window and the curve window a real child of it, so clicks and paints run
// through the window's message handling. A test loads a page with AddTwoLines, clicks or zooms,
// and reads the outcome back through the getters.
class ServerDataDrawWndTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    BuiltSettings();
    ASSERT_TRUE(parent.CreateEx(0, SERVER_DATA_DRAW_CLASS, "", WS_POPUP | WS_VISIBLE, 0, 0, 480, 260, nullptr, 0));
    ASSERT_TRUE(window.Create(RECT{10, 10, 450, 230}, &parent, 5485, WS_CHILD | WS_VISIBLE | WS_BORDER));
  }
  void TearDown() override {
    window.DestroyWindow();
    parent.DestroyWindow();
    SettingsTest::TearDown();
  }
  void AddTwoLines(const std::vector<int32_t>& first, const std::vector<int32_t>& second) {
    std::vector<int32_t> times;
    // Four samples fall at 1000, 1060, 1150 and 1210. The extra 30 seconds from sample 2 on make
    // the step into it 90 while the other steps stay 60, so the intervals can be told apart.
    for (size_t i = 0; i < first.size(); ++i) times.push_back(1000 + 60 * (int)i + (i >= 2 ? 30 : 0));
    CurveLine a, b;
    a.values = first, a.colour = RGB(1, 1, 1);
    b.values = second, b.colour = RGB(2, 2, 2);
    window.ClearPages();
    window.AddPage((int)first.size(), times.data(), {a, b}, VALUE_FORMAT_INTEGER);
    window.SetPage(0, DRAW_KIND_LINES);
    window.UpdateLabels();
  }
  // Aims at the x the page itself laid out for the sample, so the test does not repeat the
  // mapping. The page must be set and hold that sample before the call.
  void Click(int sample) {
    CServerDataPage* page = window.GetPage(0);
    const RECT plot = window.GetPlotRect();
    const int x = (int)page->m_points[sample].x;
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, (plot.top + plot.bottom) / 2));
    window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, (plot.top + plot.bottom) / 2));
  }
  CWnd parent;
  CServerDataDrawWnd window;
};

TEST_F(ServerDataDrawWndTest, ASmallLineIsEnlargedByAWholeFactorAndTheCursorReportsItAsStored) {
  AddTwoLines({200, 1000, 500, 10}, {300, 100, 50, 0});
  CServerDataPage* page = window.GetPage(0);
  ASSERT_NE(page, nullptr);
  // (1000 - 300) / 300 + 1 = 3.
  EXPECT_EQ(page->m_lines[0].factor, 1);
  EXPECT_EQ(page->m_lines[1].factor, 3);
  // The page keeps the enlarged value, 300 * 3, so a reader of the stored value has to undo the
  // factor.
  EXPECT_EQ(page->m_lines[1].values[0], 900);
  EXPECT_EQ(page->m_max, 1000);
  EXPECT_EQ(page->m_min, 0);
  window.UpdateWindow();  // a paint of the page does not disturb it
  Click(2);
  ASSERT_TRUE(window.IsCursorShown());
  // Sample 2 of the second line is held as 50 * 3 = 150 and must come back as 50; the interval is
  // 1150 - 1060 = 90.
  const std::vector<int32_t> expected = {500, 50, 90};  // the values, then the seconds since the previous sample
  EXPECT_EQ(window.GetCursorValues(), expected);
  // The first sample's interval repeats the second's.
  Click(0);
  EXPECT_EQ(window.GetCursorValues().back(), 60);
}

TEST_F(ServerDataDrawWndTest, ValueLabelsRunFromZeroToTheMaximumInFourRows) {
  AddTwoLines({40, 80, 120, 160}, {160, 10, 20, 30});
  const auto& labels = window.GetValueLabels();
  ASSERT_EQ(labels.size(), 10u);  // two lines, five rows each
  const RECT plot = window.GetPlotRect();
  const int rowHeight = (plot.bottom - plot.top) / 4;
  for (int r = 0; r <= 4; ++r) {
    EXPECT_EQ(labels[r].value, 160 * r / 4) << r;
    // The row height is a whole division, so up to three pixels can remain between the top label
    // and the top of the plot.
    EXPECT_EQ(labels[r].y, plot.bottom - r * rowHeight);
  }
  // Time labels start at the first sample and are at most seven.
  ASSERT_FALSE(window.GetTimeLabels().empty());
  EXPECT_EQ(window.GetTimeLabels().front().time, 1000);
  EXPECT_LE(window.GetTimeLabels().size(), 7u);
}

TEST_F(ServerDataDrawWndTest, ZoomDoublesAndHalvesAndMessageModeIgnoresIt) {
  AddTwoLines({1, 2, 3, 4}, {4, 3, 2, 1});
  // TRUE zooms in here, the reverse of CMultiDrawLineWnd. At zoom 1 a step out changes nothing.
  window.Zoom(FALSE);
  EXPECT_EQ(window.GetZoom(), 1);
  window.Zoom(TRUE);
  window.Zoom(TRUE);
  EXPECT_EQ(window.GetZoom(), 4);
  EXPECT_EQ(window.GetScroll(), 0);
  window.Zoom(FALSE);
  EXPECT_EQ(window.GetZoom(), 2);
  // A nonzero first argument turns message mode on: the zoom stays at 2 and the click below places
  // no cursor.
  window.SetMessage(1, "正向服务器下载当前运行状态信息,请稍候");
  window.Zoom(TRUE);
  EXPECT_EQ(window.GetZoom(), 2);
  Click(1);
  EXPECT_FALSE(window.IsCursorShown());
  window.UpdateWindow();
  window.SetMessage(0, "");
  // Leaving message mode with an empty text keeps the last message.
  EXPECT_EQ(window.GetMessageText(), "正向服务器下载当前运行状态信息,请稍候");
}

TEST_F(ServerDataDrawWndTest, ALoneSampleOrNoneDrawsAndAnswersWithoutReadingPastItsArrays) {
  AddTwoLines({5}, {7});
  // A lone sample has neither a previous one nor a second interval to repeat, so its interval is
  // 0.
  EXPECT_EQ(window.GetIntervals(), std::vector<int32_t>{0});
  Click(0);
  window.Invalidate();
  window.UpdateWindow();
  window.ClearPages();
  // The null time array goes with a count of 0, so labels and paint must manage without any
  // sample.
  window.AddPage(0, nullptr, {}, VALUE_FORMAT_BYTES);
  window.SetPage(0, DRAW_KIND_STICKS);
  window.UpdateLabels();
  window.Invalidate();
  window.UpdateWindow();
  EXPECT_TRUE(window.GetValueLabels().empty());
}

// A unit is taken only above its threshold: 1500 / 1024 gives 1.46K, while exactly 1024 stays
// 1024.00. Intervals work alike: 60 seconds stay [60], 90 become [1:30], and 3725 = 3600 + 2 * 60
// + 5 become [1:2:5], without padding zeros.
TEST(ServerDataTextsTest, StatusAndLabelTextsScaleBytesAndShowTheInterval) {
  const struct {
    int bytes, seconds;
    const char* text;
  } cases[] = {
      {1500, 90, "接收数据量:1.46K [1:30]"},
      {500, 5, "接收数据量:500.00 [5]"},
      {3 * 1048576, 3725, "接收数据量:3.00M [1:2:5]"},
      {1024, 60, "接收数据量:1024.00 [60]"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatByteStatus("接收数据量:%.2f", c.bytes, c.seconds), c.text);
  EXPECT_EQ(CServerDataDrawWnd::FormatValueLabel(2048, VALUE_FORMAT_BYTES), "2.0K");
  EXPECT_EQ(CServerDataDrawWnd::FormatValueLabel(2048, VALUE_FORMAT_INTEGER), "2048");
  EXPECT_EQ(CServerDataDrawWnd::FormatValueLabel(2048, 7), "");
}

TEST(ServerDataTextsTest, StatisticsIntervalsComeFromTheEntryOrTheTypedHours) {
  const struct {
    int entry;
    const char* text;
    int minutes;
  } cases[] = {
      {0, "", 0},  {1, "", 1},       {2, "", 5},      {3, "", 15},
      {4, "", 30}, {-1, "1.5", 90},  {-1, "abc", 0},  {5, "自定义时间,单位为小时", 0},
  };
  // Entries 0 to 4 stand for fixed minutes. With -1 the text is read as hours, 1.5 * 60 = 90, and
  // a text that is no number gives 0, as does entry 5 with its prompt text.
  for (const auto& c : cases) EXPECT_EQ(StatIntervalMinutes(c.entry, c.text), c.minutes) << c.entry << c.text;
}

}  // namespace
