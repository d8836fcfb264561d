// A page view paints its panes through its memory bitmap onto the screen, one logical unit a
// hundredth of an inch, and leaves the rest of the page to the host's background.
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

}  // namespace
