// The drag feedback window: its window class and styles, the pointer held to the header row during
// a column drag and let go after it, no hold for a row drag, the cell it shows, and a header dragged
// across a grid moving its column.
#include <memory>

#include "rightgrids/DragImageWnd.h"
#include "rightgrids/GridMassData.h"
#include "rightgrids/tests/RightGridFixture.h"

namespace {

using namespace rightgridtest;

struct DragWindowTest : RightGridFixture {
  std::unique_ptr<CDefMassData> pane;
  CGridMassData* grid = nullptr;

  void SetUp() override {
    RightGridFixture::SetUp();
    pane.reset(new CDefMassData);
    ASSERT_TRUE(pane->Create(&parent, PANE_LARGE_ORDERS));
    pane->MoveWindow(0, 0, 400, 300);
    grid = dynamic_cast<CGridMassData*>(pane->GetGrid());
    ASSERT_NE(grid, nullptr);
    ::ClipCursor(nullptr);
  }
  void TearDown() override {
    CQvGridCtrl::SetDragWindowMaker(nullptr);
    pane.reset();
    ::ClipCursor(nullptr);
    RightGridFixture::TearDown();
  }
  static CRect Clip() {
    CRect clip;
    ::GetClipCursor(&clip);
    return clip;
  }
  CRect ScreenCell(int row, int col) {
    CRect cell;
    EXPECT_TRUE(grid->GetCellRect(row, col, cell));
    grid->ClientToScreen(cell);
    return cell;
  }
};

TEST_F(DragWindowTest, AColumnDragHoldsThePointerToTheHeaderRowUntilTheWindowGoes) {
  const CRect free = Clip();
  const CRect cell = ScreenCell(0, 1);
  auto* window = new CDragImageWnd;
  ASSERT_TRUE(window->CreateAt(cell.left, cell.top, cell.right, cell.bottom, cell.left, cell.top, cell.right, cell.bottom,
                               grid, 0, 1, 0, 0));
  WNDCLASS wc{};
  ASSERT_TRUE(::GetClassInfo(AfxGetInstanceHandle(), "TEVDragWnd", &wc));
  EXPECT_EQ(wc.style, (UINT)CS_SAVEBITS);
  EXPECT_EQ(window->GetExStyle() & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), (DWORD)(WS_EX_TOPMOST | WS_EX_TOOLWINDOW));
  EXPECT_EQ(window->GetStyle() & (WS_POPUP | WS_DISABLED), (DWORD)(WS_POPUP | WS_DISABLED));
  EXPECT_EQ(window->GetParent(), nullptr);
  CRect placed;
  window->GetWindowRect(&placed);
  EXPECT_EQ(placed, cell);
  // The grid's width, the header cell's height.
  CRect gridWindow;
  grid->GetWindowRect(&gridWindow);
  EXPECT_EQ(Clip(), CRect(gridWindow.left, cell.top, gridWindow.right, cell.bottom));
  window->DestroyWindow();  // deletes itself
  EXPECT_EQ(Clip(), free);
}

TEST_F(DragWindowTest, ARowDragLeavesThePointerFreeAndTheWindowShowsTheGridsCell) {
  const CRect free = Clip();
  const CRect cell = ScreenCell(0, 1);
  auto* window = new CDragImageWnd;
  ASSERT_TRUE(window->CreateAt(cell.left, cell.top, cell.right, cell.bottom, 0, 0, 1, 1, grid, 0, 1, 1, 0));
  EXPECT_EQ(Clip(), free);
  // The dragged header cell painted into a cleared picture changes it; from a window that is no
  // grid nothing is painted.
  auto paint = [&](CDragImageWnd* source) {
    CClientDC screen(source);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&screen, cell.Width(), cell.Height());
    CBitmap* old = memory.SelectObject(&picture);
    memory.FillSolidRect(0, 0, cell.Width(), cell.Height(), RGB(1, 2, 3));
    source->PaintCell(&memory);
    int changed = 0;
    for (int y = 0; y < cell.Height(); ++y)
      for (int x = 0; x < cell.Width(); ++x) changed += memory.GetPixel(x, y) != RGB(1, 2, 3);
    memory.SelectObject(old);
    return changed;
  };
  EXPECT_GT(paint(window), 0);
  auto* empty = new CDragImageWnd;
  ASSERT_TRUE(empty->CreateAt(cell.left, cell.top, cell.right, cell.bottom, 0, 0, 1, 1, &parent, 0, 1, 1, 0));
  EXPECT_EQ(paint(empty), 0);
  window->DestroyWindow();
  empty->DestroyWindow();
}

TEST_F(DragWindowTest, AHeaderDraggedOntoAnotherColumnMovesIt) {
  RegisterDragImageWindow();
  const int dragged = grid->FindColumnById(10047), target = grid->FindColumnById(10052);
  ASSERT_GE(dragged, 0);
  ASSERT_GT(target, dragged + 1);
  const CRect from = ScreenCell(0, dragged), to = ScreenCell(0, target);
  // Real input: press on the header, move onto the target's left edge, release.
  ::SetCursorPos(from.CenterPoint().x, from.CenterPoint().y);
  ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  ::SetCursorPos(to.left + 2, to.top + 3);
  ::mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
  ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  platform::desktop::Pump();
  // Put before the column it was dropped on.
  EXPECT_EQ(grid->FindColumnById(10047), target - 1);
  // The pointer is free again: a point below the header row is reachable.
  ::SetCursorPos(from.left + 20, from.bottom + 120);
  CPoint now;
  ::GetCursorPos(&now);
  EXPECT_EQ(now, CPoint(from.left + 20, from.bottom + 120));
}

}  // namespace
