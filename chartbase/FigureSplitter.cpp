/*
 * Lets the user drag the bar between two groups of figures and refits both groups afterwards. The
 * bar holds only the ids of its neighbours and resolves them through the owner whenever it needs
 * their rectangles. A button press computes the allowed range, runs a message loop of its own with
 * an inverted line as preview, then moves the bar's area and lets Relayout pull the neighbours to
 * it.
 */
#include "chartbase/FigureSplitter.h"

#include <algorithm>

#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "mfc/DC.h"

namespace {

HCURSOR s_horizontalCursor = nullptr;
HCURSOR s_verticalCursor = nullptr;

// Tries the module's own cursor resource first and the system cursor second. The result is kept in
// a static per direction, and cursors from LoadCursor are shared, so nobody destroys them.
HCURSOR LoadSplitterCursor(int resource, LPCSTR fallback) {
  HCURSOR cursor = ::LoadCursor(::GetModuleHandle(nullptr), MAKEINTRESOURCE(resource));
  return cursor ? cursor : ::LoadCursor(nullptr, fallback);
}

RECT Normalized(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

}  // namespace

CFigureSplitterBase::CFigureSplitterBase(const SplitterCreate& create, BOOL horizontal) : CQvDrawObj(&create.area) {
  m_pHost = create.host;
  m_pOwner = create.owner;
  m_chDragMode = horizontal ? 1 : 0;
  if (horizontal && !s_horizontalCursor) s_horizontalCursor = LoadSplitterCursor(28551, IDC_SIZENS);
  if (!horizontal && !s_verticalCursor) s_verticalCursor = LoadSplitterCursor(28549, IDC_SIZEWE);
}

HCURSOR CFigureSplitterBase::GetCursor() const { return IsHorizontal() ? s_horizontalCursor : s_verticalCursor; }

void CFigureSplitterBase::DeleteContents() {
  m_first.RemoveAll();
  m_second.RemoveAll();
}

void CFigureSplitterBase::Reset() {
  DeleteContents();
  SetRectEmpty(&m_rcArea);
}

int CFigureSplitterBase::AddFirst(int id) {
  m_first.Add((DWORD)id);
  return 1;
}

int CFigureSplitterBase::AddSecond(int id) {
  m_second.Add((DWORD)id);
  return 1;
}

BOOL CFigureSplitterBase::ContainsFigure(int id, BOOL first) const {
  const CDWordArray& side = first ? m_first : m_second;
  for (INT_PTR i = 0; i < side.GetSize(); i++)
    if ((int)side[i] == id) return TRUE;
  return FALSE;
}

int CFigureSplitterBase::GetFirstFigureId(BOOL first) const {
  const CDWordArray& side = first ? m_first : m_second;
  return side.GetSize() > 0 ? (int)side[0] : -1;
}

CQvBase* CFigureSplitterBase::FindFigure(int id) const { return m_pOwner ? m_pOwner->FindChildById(id) : nullptr; }

int CFigureSplitterBase::GetDragRange(RECT* screen) {
  // Starts from the bar itself and only widens, leaving 10 units of the outermost neighbour. With
  // a bar at 200-204, a figure above starting at 100 and one below ending at 400, the range is 110
  // to 390.
  RECT range = Normalized(m_rcArea);
  RECT r;
  if (IsHorizontal()) {
    for (INT_PTR i = 0; i < m_first.GetSize(); i++)
      if (CQvBase* figure = FindFigure((int)m_first[i]))
        if (figure->GetAreaRect(&r)->top + 10 < range.top) range.top = r.top + 10;
    // Only the first figure below that still exists counts.
    for (INT_PTR i = 0; i < m_second.GetSize(); i++) {
      if (CQvBase* figure = FindFigure((int)m_second[i])) {
        if (figure->GetAreaRect(&r)->bottom - 10 > range.bottom) range.bottom = r.bottom - 10;
        break;
      }
    }
    // With no room the output rectangle stays unwritten, so callers must check for 0.
    if (range.top >= range.bottom) return 0;
  } else {
    for (INT_PTR i = 0; i < m_first.GetSize(); i++)
      if (CQvBase* figure = FindFigure((int)m_first[i]))
        if (figure->GetAreaRect(&r)->left + 10 < range.left) range.left = r.left + 10;
    // Here every figure on the right counts, and the one reaching furthest right sets the limit.
    for (INT_PTR i = 0; i < m_second.GetSize(); i++)
      if (CQvBase* figure = FindFigure((int)m_second[i]))
        if (figure->GetAreaRect(&r)->right - 10 > range.right) range.right = r.right - 10;
    if (range.left >= range.right) return 0;
  }
  // The host's logical coordinates are its window's.
  HWND window = m_pHost ? m_pHost->GetHostWindow() : nullptr;
  POINT corners[2] = {{range.left, range.top}, {range.right, range.bottom}};
  if (window) {
    ::ClientToScreen(window, &corners[0]);
    ::ClientToScreen(window, &corners[1]);
  }
  *screen = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  return 1;
}

// Moves only the edge that faces the bar; the other three stay. A horizontal bar with top 200 ends
// the upper figures at 200 and starts the lower ones at 201. A vertical bar at 300-304 ends the
// left ones at 299 and starts the right ones at 305.
void CFigureSplitterBase::Relayout() {
  RECT r;
  for (INT_PTR i = 0; i < m_first.GetSize(); i++) {
    CQvBase* figure = FindFigure((int)m_first[i]);
    if (!figure) continue;
    figure->GetAreaRect(&r);
    if (IsHorizontal())
      r.bottom = m_rcArea.top;
    else
      r.right = m_rcArea.left - 1;
    // The moved edge can pass the opposite one, so the rectangle is put in order before the figure
    // gets it.
    figure->SetArea(Normalized(r));
  }
  for (INT_PTR i = 0; i < m_second.GetSize(); i++) {
    CQvBase* figure = FindFigure((int)m_second[i]);
    if (!figure) continue;
    figure->GetAreaRect(&r);
    if (IsHorizontal())
      r.top = m_rcArea.top + 1;
    else
      r.left = m_rcArea.right + 1;
    figure->SetArea(Normalized(r));
  }
}

void CFigureSplitterBase::PaintBackground(CDC* dc) {
  if (dc) dc->FillSolidRect(&m_rcArea, RGB(255, 255, 255));
}

int CFigureSplitterBase::OnMouseHover(UINT flag, int, int) {
  if (!IsShown() || flag != 0) return 0;
  ::SetCursor(GetCursor());
  return 1;
}

int CFigureSplitterBase::OnLButtonDown(UINT, int x, int y, CWnd*) {
  RECT range;
  HWND window = m_pHost ? m_pHost->GetHostWindow() : nullptr;
  // All reasons to refuse are tested before the mouse is captured and confined, so this return has
  // nothing to undo.
  if (!HasFigures() || !window || !GetDragRange(&range)) return 0;
  ::SetCapture(window);
  ::ClipCursor(&range);
  HDC dc = ::GetDC(window);
  CPtrArray* colours = GetPublicData()->GetColorItems();
  const ColorSetting* chart = colours->GetSize() > 0 ? (const ColorSetting*)colours->GetAt(0) : nullptr;
  HPEN pen = ::CreatePen(PS_SOLID, 1, chart ? chart->GetInvertedColor() : RGB(0, 0, 0));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  // R2_NOT inverts the pixels under the line, so drawing the same line a second time restores
  // them.
  const int oldMix = ::SetROP2(dc, R2_NOT);
  const bool horizontal = IsHorizontal();
  const RECT start = m_rcArea;
  int offset = 0;
  bool drawn = false;
  int lastAt = 0;
  auto drawLine = [&](int at) {
    if (horizontal) {
      ::MoveToEx(dc, start.left, at, nullptr);
      ::LineTo(dc, start.right, at);
    } else {
      ::MoveToEx(dc, at, start.top, nullptr);
      ::LineTo(dc, at, start.bottom);
    }
  };
  MSG msg;
  // The loop also ends when another window takes the capture.
  while (::GetCapture() == window && ::GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN) break;
    if (msg.message == WM_MOUSEMOVE) {
      // With the mouse captured, coordinates can be negative; the SHORT cast turns 0xFFFB into -5
      // instead of 65531.
      const int at = horizontal ? (SHORT)HIWORD(msg.lParam) : (SHORT)LOWORD(msg.lParam);
      // Measured from the point of the press, not from the bar's edge: pressing at y 203 on a bar
      // at 200-204 and releasing at 253 gives 50, so the bar lands at 250-254.
      offset = at - (horizontal ? y : x);
      drawLine(at);
      // If the position has not changed, the two strokes cancel out and the line stays visible.
      if (drawn) drawLine(lastAt);  // drawn again: erased
      drawn = true;
      lastAt = at;
      continue;
    }
    ::DispatchMessage(&msg);
  }
  // Removes the last preview line while the inverting mode is still selected.
  if (drawn) drawLine(lastAt);
  ::ReleaseCapture();
  ::ClipCursor(nullptr);
  ::SetROP2(dc, oldMix);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  ::ReleaseDC(window, dc);
  if (offset == 0) return 0;
  RECT moved = start;
  ::OffsetRect(&moved, horizontal ? 0 : offset, horizontal ? offset : 0);
  // The area must be set first, because Relayout fits the neighbours to it.
  SetArea(moved);
  Relayout();
  return AfterMove();
}
