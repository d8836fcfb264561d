// A line dragged on the K-line page is painted over a picture of the page without it: every
// frame of the drag has the pixels of a whole repaint of the same page (the held line on top),
// and the page after the mouse lets go those of a page whose lines were never held.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chartbase/QvViewObj.h"
#include "chartbase/SettingsFiles.h"
#include "charts/drawtools/DrawLineCatalogue.h"
#include "testing/ScreenPixels.h"
#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/tests/KLinePageFixture.h"
#include "companions/RecvSend/CommNotice.h"
#include "win32/RecordingDC.h"

namespace {

class DragPictureTest : public KLinePageFixture {
 protected:
  void SetUp() override {
    KLinePageFixture::SetUp();
    RegisterDrawingTools();
  }
  void TearDown() override {
    SetDrawnLineFactory(nullptr);
    ::ClipCursor(nullptr);
    KLinePageFixture::TearDown();
  }
};

// One K-line page on its own host, painted into a picture of its size.
struct PageOnHost {
  explicit PageOnHost(CStockInfo* stock) : page(nullptr, stock, 3, KPERIOD_DAY) {
    const RECT area{0, 0, kWidth, kHeight};
    page.RecalcLayout(&area, &host, 0);
    page.GetMainFigure()->SetHost(&host);
    screen = ::GetDC(nullptr);
    memory = ::CreateCompatibleDC(screen);
    bitmap = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
    old = ::SelectObject(memory, bitmap);
  }
  ~PageOnHost() {
    page.GetMainFigure()->GetDrawnLines().DestroyAll();
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
  }
  CDrawnLineSet& Lines() { return page.GetMainFigure()->GetDrawnLines(); }
  // A line placed as the figure places it, without the page's mouse handling.
  void Place(int tool, int x, int y, int x2, int y2) {
    host.SetDrawTool(tool);
    Lines().HitTestHandle(x, y, 1, 0);
    Lines().MoveHandle(DRAWN_LINES_TOOK_EVENT, x2, y2, &host, 0);
    host.SetDrawTool(0);
  }
  std::vector<uint32_t> Paint() {
    CDC* dc = CDC::FromHandle(memory);
    dc->FillSolidRect(0, 0, kWidth, kHeight, RGB(0, 0, 0));
    page.DrawAll(dc);
    return ReadPixels(memory, bitmap, kWidth, kHeight);
  }

  static constexpr int kWidth = 900, kHeight = 600;
  CQvViewObj host;
  CCutTechAnalysis page;
  HDC screen = nullptr, memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

int DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n + (int)(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST_F(DragPictureTest, DraggedLineFramesMatchFullRepaintsDuringAndAfterTheDrag) {
  // The dragged page and its twin; both open before any line is stored for the stock.
  PageOnHost dragged(Stock(2)), twin(Stock(2));
  const RECT plot = dragged.page.GetMainFigure()->GetPlotRect();
  const int x0 = plot.left + 60, y0 = plot.top + 40;
  // Lines under the one that is dragged: a golden section and a text mark, then the segment.
  struct Placed {
    int tool, x, y, x2, y2;
  } placed[] = {{ID_DRAWLINE_GOLDEN, x0, y0, x0 + 300, y0 + 200},
                {ID_DRAWLINE_TEXT, x0 + 200, y0 + 120, x0 + 200, y0 + 120},
                {ID_DRAWLINE_SEGMENT, x0 + 40, y0 + 30, x0 + 400, y0 + 150}};
  for (const Placed& p : placed)
    for (PageOnHost* page : {&dragged, &twin}) page->Place(p.tool, p.x, p.y, p.x2, p.y2);
  ASSERT_EQ(dragged.Lines().GetCount(), 3);
  ASSERT_EQ(DifferingPixels(dragged.Paint(), twin.Paint()), 0);

  // Both pages take the segment at its second handle with the mouse. The twin repaints whole on
  // every move (an answer that is no data still throws its picture away).
  const POINT handle = dragged.Lines().GetAt(2)->GetHandlePoint(2);
  for (PageOnHost* p : {&dragged, &twin}) ASSERT_EQ(p->page.OnLButtonDown(MK_LBUTTON, handle.x, handle.y, nullptr), 1);
  ASSERT_EQ(dragged.Lines().GetSelected(), dragged.Lines().GetAt(2));
  auto wholeRepaint = [&twin] {
    CommNotice partial{};
    twin.page.OnCommData(&partial, nullptr);
    return twin.Paint();
  };

  const POINT moves[] = {{handle.x + 5, handle.y - 3}, {handle.x - 40, handle.y + 25}, {handle.x - 41, handle.y + 25},
                         {x0 + 10, y0 + 5}, {plot.right - 20, plot.bottom - 20}};
  int frame = 0;
  for (const POINT& m : moves) {
    for (PageOnHost* p : {&dragged, &twin}) p->page.OnMouseMove(MK_LBUTTON, m.x, m.y, nullptr);
    platform::DrawRecorder recorder;
    const std::vector<uint32_t> shown = dragged.Paint();
    // After the first frame the page comes from its picture: no title or axis text is drawn.
    if (frame++ > 0) {
      EXPECT_TRUE(recorder.Calls(platform::DrawKind::Text).empty()) << frame;
    }
    EXPECT_EQ(DifferingPixels(shown, wholeRepaint()), 0) << "frame " << frame;
  }

  // A zoom while the line is held changes what lies under it: the next frame shows it.
  KLineZoomRecord zoom;
  zoom.kind = 1, zoom.count = 60, zoom.value = (float)(dragged.page.GetShownCount() - 1);
  for (PageOnHost* p : {&dragged, &twin}) p->page.HandleKey(1025, (INT_PTR)&zoom, 0);
  EXPECT_EQ(DifferingPixels(dragged.Paint(), wholeRepaint()), 0) << "after the zoom";

  // Let go (the lines stored), the page is what a whole repaint shows.
  const POINT last = moves[sizeof moves / sizeof moves[0] - 1];
  for (PageOnHost* p : {&dragged, &twin}) p->page.OnLButtonUp(0, last.x, last.y, nullptr);
  EXPECT_EQ(DifferingPixels(dragged.Paint(), twin.Paint()), 0) << "after the drag";
}

// The line is dragged from the bottom of the list: over the picture it is on top while the mouse
// holds it, and back in its place under the others once it is let go (a green rectangle over the
// red segment where they cross).
TEST_F(DragPictureTest, ALineFromUnderOthersReturnsToItsPlaceWhenLetGo) {
  WriteIniString("dwrect", "PenColor", "65280", nullptr, nullptr);
  PageOnHost dragged(Stock(3)), twin(Stock(3));
  const RECT plot = dragged.page.GetMainFigure()->GetPlotRect();
  const int x0 = plot.left + 80, y0 = plot.top + 60;
  for (PageOnHost* p : {&dragged, &twin}) {
    p->Place(ID_DRAWLINE_SEGMENT, x0, y0, x0 + 300, y0 + 200);
    p->Place(ID_DRAWLINE_RECT, x0 + 50, y0 + 20, x0 + 250, y0 + 180);
  }
  const POINT handle = dragged.Lines().GetAt(0)->GetHandlePoint(1);
  ASSERT_EQ(dragged.page.OnLButtonDown(MK_LBUTTON, handle.x, handle.y, nullptr), 1);
  ASSERT_EQ(dragged.Lines().GetSelected(), dragged.Lines().GetAt(0));
  ASSERT_EQ(twin.Lines().HitTestHandle(handle.x, handle.y, 1, 0), DRAWN_LINES_TOOK_EVENT);
  for (int step = 1; step <= 3; ++step) {
    dragged.page.OnMouseMove(MK_LBUTTON, handle.x + 30 * step, handle.y + 10 * step, nullptr);
    twin.Lines().MoveHandle(DRAWN_LINES_TOOK_EVENT, handle.x + 30 * step, handle.y + 10 * step, &twin.host, 0);
    dragged.Paint();
  }
  dragged.page.OnLButtonUp(0, handle.x + 90, handle.y + 30, nullptr);
  EXPECT_EQ(dragged.Lines().GetAt(0), dragged.Lines().GetSelected());
  EXPECT_EQ(DifferingPixels(dragged.Paint(), twin.Paint()), 0);
  WriteIniString("dwrect", "PenColor", "", nullptr, nullptr);
}

}  // namespace
