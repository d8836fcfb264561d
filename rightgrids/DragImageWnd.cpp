/*
 * Shows a picture of one grid cell in a topmost popup while the cell is dragged.
 * RegisterDragImageWindow gives the grids a maker, which creates the window through CreateAt;
 * painting then asks the source grid to draw the cell by its row and column. The window must be
 * made with new, because PostNcDestroy releases the pointer's confinement and deletes the object.
 */
#include "rightgrids/DragImageWnd.h"

#include "grid/ctrl/QvGridCtrl.h"

BEGIN_MESSAGE_MAP(CDragImageWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

constexpr const char* kDragClass = "TEVDragWnd";
constexpr int kDragCellKind = 3;  // a cell painted for a drag: no separators, no sort fill

}  // namespace

CDragImageWnd::CDragImageWnd() {
  WNDCLASS existing{};
  // An earlier drag window has registered the class already; registering it again would fail and
  // throw below.
  if (::GetClassInfo(AfxGetInstanceHandle(), kDragClass, &existing)) return;
  WNDCLASS wc{};
  // The system keeps the pixels under the window, so the windows below need less repainting as it
  // moves.
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = kDragClass;
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
}

BOOL CDragImageWnd::CreateAt(int left, int top, int right, int bottom, int clipLeft, int clipTop, int clipRight,
                             int clipBottom, CWnd* source, int row, int column, int rowDrag, int extra) {
  // Stored before the window is created, since painting reads them.
  m_sourceGrid = source;
  m_row = row;
  m_column = column;
  m_rowDrag = rowDrag;
  m_extra = extra;
  (void)clipLeft, (void)clipRight;
  if (rowDrag == 0 && source && ::IsWindow(source->m_hWnd)) {
    // Along the header row only: the grid's width, the clip rectangle's height.
    CRect grid;
    source->GetWindowRect(&grid);
    const CRect clip(grid.left, clipTop, grid.right, clipBottom);
    ::ClipCursor(&clip);
  }
  // Disabled, so the picture takes no mouse input during the drag.
  if (CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kDragClass, "", WS_POPUP | WS_DISABLED, CRect(left, top, right, bottom),
               nullptr, 0, nullptr))
    return TRUE;
  ::ClipCursor(nullptr);
  return FALSE;
}

void CDragImageWnd::PaintCell(CDC* dc) {
  auto* grid = dynamic_cast<CQvGridCtrl*>(m_sourceGrid);
  // The grid may have lost its window while the drag image is still up.
  if (dc == nullptr || grid == nullptr || !::IsWindow(grid->m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  grid->DrawCell(dc, m_row, m_column, client, FALSE, kDragCellKind, nullptr, nullptr, nullptr, nullptr);
}

void CDragImageWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // Drawn off screen, then copied whole.
  CDC memory;
  memory.CreateCompatibleDC(&paint);
  CBitmap picture;
  picture.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&picture);
  PaintCell(&memory);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back
  // before `picture` is destroyed.
  memory.SelectObject(old);
}

void CDragImageWnd::PostNcDestroy() {
  ::ClipCursor(nullptr);
  // No member may be used after this.
  delete this;
}

void RegisterDragImageWindow() {
  CQvGridCtrl::SetDragWindowMaker([](const CRect& cell, const CRect& clip, CQvGridCtrl* grid, int row, int column,
                                     BOOL rowDrag) -> CWnd* {
    auto* window = new CDragImageWnd;
    if (!window->CreateAt(cell.left, cell.top, cell.right, cell.bottom, clip.left, clip.top, clip.right, clip.bottom,
                          grid, row, column, rowDrag ? 1 : 0, 0)) {
      delete window;
      return nullptr;
    }
    return window;
  });
}
