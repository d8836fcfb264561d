// A page view paints its panes through its memory bitmap onto the screen, one logical unit a
// hundredth of an inch, and leaves the rest of the page to the host's background.
#include <cstring>

#include "PagesFixture.h"
#include "chartbase/QvDrawObj.h"
#include "display/Desktop.h"
#include "pages/PaneDrawing.h"

namespace {

class CFilledPane : public CCutBase, public CPaneDrawing {
 public:
  void DrawPane(CDC* dc, const RECT&) override {
    CRect area;
    GetAreaRect(&area);
    dc->FillSolidRect(&area, RGB(255, 0, 0));
    m_nPaints++;
  }
  int m_nPaints = 0;
};

class CPaneView : public CViewCutPage {
  DECLARE_DYNCREATE(CPaneView)
 public:
  void Show(CFilledPane* pane) {
    AddPane(pane);
    m_pCurrentPane = pane;
  }
};
IMPLEMENT_DYNCREATE(CPaneView, CViewCutPage)

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

COLORREF ScreenAt(CWnd* window, int x, int y) {
  CPoint point(x, y);
  window->ClientToScreen(&point);
  const platform::Surface& screen = platform::desktop::Screen();
  const uint32_t v = screen.pixels[(size_t)point.y * screen.width + point.x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

TEST_F(PagesTest, PanesPaintInHundredthsOfAnInchThroughTheBuffer) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CPaneView));
  auto* view = static_cast<CPaneView*>(ViewOf(doc, 0));
  view->MoveWindow(0, 0, 300, 200);
  auto* pane = new CFilledPane;  // the host deletes it with its panes
  const CRect inch(0, 0, 100, 100);
  pane->MoveTo(&inch, nullptr);
  view->Show(pane);
  view->Invalidate();
  Pump();
  EXPECT_GE(pane->m_nPaints, 1);
  CClientDC dc(view);
  const int pixels = dc.GetDeviceCaps(LOGPIXELSX);
  EXPECT_EQ(ScreenAt(view, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(ScreenAt(view, pixels - 2, pixels - 2), RGB(255, 0, 0));
  EXPECT_NE(ScreenAt(view, pixels + 3, pixels + 3), RGB(255, 0, 0));
  EXPECT_NE(ScreenAt(view, 290, 190), RGB(255, 0, 0));
  // A hidden pane is not painted.
  pane->SetShown(0, nullptr);
  pane->m_nPaints = 0;
  view->Invalidate();
  Pump();
  EXPECT_EQ(pane->m_nPaints, 0);
  EXPECT_NE(ScreenAt(view, 2, 2), RGB(255, 0, 0));
}

// The page written as a picture: a .bmp as many pixels as the page measures in logical units, the
// pane painted in it where the view paints it.
TEST_F(PagesTest, APageIsWrittenAsABitmapOfItsLogicalSize) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CPaneView));
  auto* view = static_cast<CPaneView*>(ViewOf(doc, 0));
  view->MoveWindow(0, 0, 300, 200);
  auto* pane = new CFilledPane;
  const CRect inch(0, 0, 100, 100);
  pane->MoveTo(&inch, nullptr);
  view->Show(pane);
  ASSERT_EQ(view->ExportBitmapByName(Win("page.bmp").c_str(), 0), 1);
  const std::string file = m_folder.Read("page.bmp");
  ASSERT_GT(file.size(), 54u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  int32_t width = 0, height = 0;
  std::memcpy(&width, file.data() + 18, 4);
  std::memcpy(&height, file.data() + 22, 4);
  CRect page;
  view->GetHostPageRect(&page);
  EXPECT_EQ(width, std::abs(page.Width()));
  EXPECT_EQ(std::abs(height), std::abs(page.Height()));
  EXPECT_GE(pane->m_nPaints, 1);
  // The first pixel row of the picture's top left (bottom-up rows: the last row in the file).
  int32_t offset = 0;
  std::memcpy(&offset, file.data() + 10, 4);
  const size_t top = height > 0 ? (size_t)offset + (size_t)(height - 1) * width * 4 : (size_t)offset;
  ASSERT_LT(top + 3, file.size());
  EXPECT_EQ((BYTE)file[top + 2], 255);  // red
  EXPECT_EQ((BYTE)file[top + 1], 0);
  // Without a window nothing is written.
  EXPECT_EQ(view->ExportBitmap(Win("none.bmp").c_str(), nullptr, 0), 0);
  EXPECT_FALSE(m_folder.Exists("none.bmp"));
}

}  // namespace
