// The page splitter: page mode keeps the first column's share as the window grows, a drag makes
// the next layout keep the dragged sizes, and keyboard movement walks the cells in order.
#include "PagesFixture.h"
#include "pages/QvSplitterWnd.h"

namespace {

// CView leaves OnDraw pure virtual, so the empty override is what lets CreateView build panes from
// the runtime class.
class CPlainPane : public CView {
  DECLARE_DYNCREATE(CPlainPane)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CPlainPane, CView)

class SplitterTest : public PagesTest {
 protected:
  CQvSplitterWnd* Make(int rows, int columns, int width, int height) {
    m_host = new CFrameWnd;
    m_host->Create(nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, width + 50, height + 50));
    m_frames.push_back(m_host);
    auto* splitter = new CQvSplitterWnd;
    // m_splitter owns the C++ object, so a returned pointer lasts until the next Make or the end
    // of the test. Tests destroy the window first, before the object behind it is deleted.
    m_splitter.reset(splitter);
    EXPECT_TRUE(splitter->CreateStatic(m_host, rows, columns, WS_CHILD | WS_VISIBLE, 0xE900));
    CCreateContext context;
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < columns; c++)
        EXPECT_TRUE(splitter->CreateView(r, c, RUNTIME_CLASS(CPlainPane), CSize(10, 10), &context));
    splitter->MoveWindow(0, 0, width, height);
    return splitter;
  }
  int Column0(CQvSplitterWnd* splitter) {
    int current = 0, minimum = 0;
    splitter->GetColumnInfo(0, current, minimum);
    return current;
  }
  CFrameWnd* m_host = nullptr;
  std::unique_ptr<CQvSplitterWnd> m_splitter;
};

TEST_F(SplitterTest, PageModeKeepsTheFirstColumnsShare) {
  struct Case {
    int first;
    // Widths are set in a 400 window and read back at 800: 100 is a quarter, so it becomes 200. A
    // first column of 0 or of the whole 400 is expected to end at half the new width, 400.
    int expected;
  } cases[] = {{100, 200}, {400, 400}, {0, 400}};
  for (const Case& c : cases) {
    CQvSplitterWnd* splitter = Make(1, 2, 400, 300);
    splitter->SetSplitMode(SPLITMODE_PAGE, nullptr);
    splitter->SetColumnInfo(0, c.first, 0);
    splitter->RecalcLayout();
    splitter->MoveWindow(0, 0, 800, 300);
    // Resizing alone does not lay a page splitter out: its owner does.
    EXPECT_EQ(splitter->GetLastLayoutRect().Width(), 400);
    splitter->RecalcLayout();
    EXPECT_EQ(Column0(splitter), c.expected) << c.first;
    splitter->DestroyWindow();
  }
}

TEST_F(SplitterTest, ADragMakesTheNextLayoutKeepTheSizes) {
  CQvSplitterWnd* splitter = Make(1, 2, 400, 300);
  splitter->SetSplitMode(SPLITMODE_PAGE, nullptr);
  splitter->SetColumnInfo(0, 100, 0);
  splitter->RecalcLayout();
  // The button release empties the remembered layout rectangle, so the next layout has no old
  // width to scale from and the column stays 100 at 800.
  splitter->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(splitter->GetLastLayoutRect().IsRectEmpty());
  splitter->MoveWindow(0, 0, 800, 300);
  splitter->RecalcLayout();
  EXPECT_EQ(Column0(splitter), 100);
  // That layout recorded 800 as its width, so scaling resumes here: 100 * 400 / 800 = 50.
  splitter->MoveWindow(0, 0, 400, 300);
  splitter->RecalcLayout();
  EXPECT_EQ(Column0(splitter), 50);
  splitter->DestroyWindow();
}

TEST_F(SplitterTest, NeighboursFollowTheDirectionAndWrapAround) {
  CQvSplitterWnd* splitter = Make(2, 2, 400, 300);
  CWnd* a = splitter->GetPaneWnd(0, 0);
  CWnd* b = splitter->GetPaneWnd(0, 1);
  CWnd* c = splitter->GetPaneWnd(1, 0);
  CWnd* d = splitter->GetPaneWnd(1, 1);
  struct Case {
    CWnd* from;
    char direction;
    // The cells are a b over c d. 'R' walks row by row (a, b, c, d) and 'B' column by column (a,
    // c, b, d); 'L' and 'T' are their reverses, and the ends wrap.
    CWnd* to;
  } cases[] = {
      {a, 'R', b}, {b, 'R', c}, {d, 'R', a}, {a, 'B', c}, {c, 'B', b}, {d, 'B', a},
      {d, 'L', c}, {c, 'L', b}, {a, 'L', d}, {d, 'T', b}, {b, 'T', c}, {a, 'T', d},
  };
  for (const Case& k : cases) EXPECT_EQ(splitter->FindNeighbourPane(k.from, k.direction), k.to) << k.direction;
  splitter->DestroyWindow();
}

}  // namespace
