// The K-line page repainted in the terminal's page view: what the faster paint does keeps the
// picture, pixel for pixel, and a repaint leaves nothing of the page it replaced.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KLineInView.h"
#include "KLinePageFixture.h"
#include "chartbase/QvViewObj.h"
#include "display/Desktop.h"
#include "win32/RecordingDC.h"

namespace {

class KLineRepaintTest : public KLinePageFixture {};

struct Picture {
  int bars, width, height;
};

// Fills part of a window's kept pixels, as stale pixels a paint must cover.
void Scribble(HWND window, const CRect& part, COLORREF colour) {
  HDC dc = ::GetDC(window);
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &part, brush);
  ::DeleteObject(brush);
  ::ReleaseDC(window, dc);
}

// The paint as it was: the whole window cleared first, and every line taken by the layer point by
// point (as it draws while a recorder keeps the calls); the paint now must give the same pixels.
TEST_F(KLineRepaintTest, TheFastPaintShowsThePictureOfTheWholeWindowClearedAndEveryPointMappedAlone) {
  // The page's own zoom, a few wide candles, hundreds and thousands of bars to the pixel column.
  const Picture pictures[] = {{0, 900, 600}, {40, 1280, 720}, {500, 1920, 1080}, {5000, 1920, 1080}, {2500, 700, 500}};
  for (const Picture& p : pictures) {
    KLineInView scene(Stock(0), p.width, p.height, p.bars);
    ASSERT_GT(scene.Page()->GetMainFigure()->GetVisibleCount(), 0);
    scene.View()->SetBandsToPanes(FALSE);
    std::vector<uint32_t> whole;
    {
      platform::DrawRecorder slowly;
      scene.Paint();
      whole = scene.Pixels();
    }
    // Something of the chart is there: more than the background.
    size_t drawn = 0;
    for (uint32_t v : whole) drawn += v != whole[0];
    EXPECT_GT(drawn, whole.size() / 100) << p.bars;
    scene.View()->SetBandsToPanes(TRUE);
    scene.Paint();
    EXPECT_EQ(FirstDifference(scene.Pixels(), whole, p.width), "") << p.bars << " bars, " << p.width << "x" << p.height;
  }
}

// The clear covers the whole window: the page's units are hundredths of an inch, not pixels, and
// a clear of the window's pixel size as units left the right edge as the last paint had it.
TEST_F(KLineRepaintTest, AStockSwitchOnAColouredBackgroundLeavesNothingOfTheLastStockAtTheRight) {
  ColorSetting* background = GetPublicData()->GetColorItem(4);
  ASSERT_NE(background, nullptr);
  const COLORREF saved = background->color;
  background->color = RGB(0, 40, 80);
  ASSERT_EQ(CQvViewObj::GetBackgroundColor(), (COLORREF)RGB(0, 40, 80));
  const uint32_t back = 0x002850;  // the colour as a pixel
  const int width = 1000, height = 600;
  for (BOOL bands : {TRUE, FALSE}) {
    // The new stock's page painted in a view that never showed another.
    std::vector<uint32_t> alone;
    {
      KLineInView fresh(Stock(3), width, height);
      fresh.View()->SetBandsToPanes(bands);
      fresh.Paint();
      alone = fresh.Pixels();
    }
    KLineInView shown(Stock(0), width, height);
    shown.View()->SetBandsToPanes(bands);
    shown.Paint();
    const std::vector<uint32_t> before = shown.Pixels();
    shown.Show(Stock(3));
    shown.Paint();
    const std::vector<uint32_t> after = shown.Pixels();
    // The right twentieth: the value axis and its labels.
    int oldLabels = 0, leftOver = 0, cleared = 0;
    for (int y = 0; y < height; ++y)
      for (int x = width - width / 20; x < width; ++x) {
        const size_t i = (size_t)y * width + x;
        oldLabels += before[i] != alone[i];
        leftOver += after[i] != alone[i];
        cleared += after[i] == back;
      }
    EXPECT_GT(oldLabels, 0) << "the two stocks' axes differ";
    EXPECT_EQ(leftOver, 0) << "bands " << bands;
    // Most of the strip is the background between the labels, to its last column.
    EXPECT_GT(cleared, height * (width / 20) / 2);
    EXPECT_EQ(after[(size_t)(height / 2) * width + width - 1], back);
  }
  background->color = saved;
}

// The view paints straight onto its window's kept pixels: the pictures of the paint through its
// own buffer, over whatever the window held, at the page's own zoom and at dense and wide bars.
TEST_F(KLineRepaintTest, ThePaintOntoTheWindowShowsThePictureOfThePaintThroughTheViewsBuffer) {
  const Picture pictures[] = {{0, 900, 600}, {40, 1280, 720}, {500, 1920, 1080}, {5000, 1920, 1080}, {2500, 700, 500}};
  for (const Picture& p : pictures) {
    KLineInView scene(Stock(2), p.width, p.height, p.bars);
    scene.View()->SetPaintsInPlace(FALSE);
    scene.Paint();
    const std::vector<uint32_t> buffered = scene.Pixels();
    // The window's pixels spoilt first: what the paint does not cover would show.
    Scribble(scene.View()->m_hWnd, CRect(0, 0, p.width, p.height), RGB(255, 0, 255));
    ASSERT_EQ(scene.Pixels()[(size_t)p.width * p.height - 1], 0xFF00FFu);
    scene.View()->SetPaintsInPlace(TRUE);
    scene.Paint();
    EXPECT_EQ(FirstDifference(scene.Pixels(), buffered, p.width), "") << p.bars << " bars, " << p.width << "x" << p.height;
  }
}

// What the window shows after the page changed and repainted itself as the window asked (in part
// or whole) is the whole page painted afresh through the buffer: nothing of an earlier picture, of
// spoilt pixels or of a window that lay over the page stays.
TEST_F(KLineRepaintTest, AfterZoomingPanningPartRepaintsAndADialogOverThePageNothingStaleShows) {
  const int width = 1280, height = 720;
  KLineInView scene(Stock(1), width, height);
  HWND view = scene.View()->m_hWnd;
  auto showsTheWholePage = [&](const char* step) {
    const std::vector<uint32_t> shown = scene.Pixels();
    scene.View()->SetPaintsInPlace(FALSE);
    scene.Paint();
    const std::vector<uint32_t> whole = scene.Pixels();
    scene.View()->SetPaintsInPlace(TRUE);
    EXPECT_EQ(FirstDifference(shown, whole, width), "") << step;
    return whole;
  };
  Scribble(view, CRect(0, 0, width, height), RGB(255, 0, 255));
  scene.Paint();
  showsTheWholePage("first paint");

  CDrawTechKLine* main = scene.Page()->GetMainFigure();
  const int shownBefore = main->GetVisibleCount();
  scene.Page()->HandleKey(VK_UP, 0, 0);
  ASSERT_LT(main->GetVisibleCount(), shownBefore);
  scene.View()->Invalidate(FALSE);
  ::UpdateWindow(view);
  showsTheWholePage("zoomed in");
  // Dragged to the right over 40 bars: older bars come in.
  const int first = main->GetFirstBar();
  const RECT plot = main->GetPlotRect();
  const int x = (plot.left + plot.right) / 2, y = (plot.top + plot.bottom) / 2, shift = 40 * (int)main->GetBarWidth();
  scene.Page()->OnLButtonDown(MK_LBUTTON, x, y, scene.View());
  scene.Page()->OnMouseMove(MK_LBUTTON, x + shift, y, scene.View());
  scene.Page()->OnLButtonUp(0, x + shift, y, scene.View());
  ASSERT_LT(main->GetFirstBar(), first);
  scene.View()->Invalidate(FALSE);
  ::UpdateWindow(view);
  showsTheWholePage("panned");

  // Parts invalidated: inside one pane, a strip down across every pane and the value axis, the
  // bottom right corner.
  const CRect parts[] = {{300, 200, 420, 260}, {500, 0, 530, height}, {0, 330, width, 345}, {width - 90, height - 50, width, height}};
  for (const CRect& part : parts) {
    Scribble(view, part, RGB(0, 255, 0));
    ::InvalidateRect(view, &part, FALSE);
    ::UpdateWindow(view);
    showsTheWholePage("a part repainted");
  }

  // A dialog over the page, moved away: the screen shows the page where it lay.
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)::GetStockObject(WHITE_BRUSH)), "dialog",
                              WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(200, 150, 700, 450), nullptr, 0));
  dialog.UpdateWindow();
  ::UpdateWindow(view);
  POINT corner{0, 0};
  ::ClientToScreen(view, &corner);
  auto onScreen = [&] {
    const platform::Surface& screen = platform::desktop::Screen();
    std::vector<uint32_t> pixels;
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        pixels.push_back(screen.pixels[(size_t)(corner.y + row) * screen.width + corner.x + column] & 0xFFFFFF);
    return pixels;
  };
  EXPECT_NE(FirstDifference(onScreen(), scene.Pixels(), width), "") << "the dialog shows over the page";
  dialog.MoveWindow(1400, 600, 500, 300);
  dialog.UpdateWindow();
  ::UpdateWindow(view);
  EXPECT_EQ(FirstDifference(onScreen(), showsTheWholePage("dialog moved away"), width), "");
  dialog.DestroyWindow();
}

}  // namespace
