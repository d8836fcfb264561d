// The K-line page repainted in the terminal's page view: what the faster paint does keeps the
// picture, pixel for pixel, and a repaint leaves nothing of the page it replaced.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KLineInView.h"
#include "KLinePageFixture.h"
#include "chartbase/QvViewObj.h"
#include "win32/RecordingDC.h"

namespace {

class KLineRepaintTest : public KLinePageFixture {};

struct Picture {
  int bars, width, height;
};

// The first pixel where two pictures differ, as "x,y a/b"; empty when they are the same.
std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return std::to_string(i % width) + "," + std::to_string(i / width) + " " + std::to_string(a[i]) + "/" +
             std::to_string(b[i]);
  return "";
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

}  // namespace
