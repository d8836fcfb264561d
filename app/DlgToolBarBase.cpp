/*
 * Implements a bar window docked to one side of a frame, with its menu, its drag edge and its
 * table of sibling bars. The side is held in m_dockFlags, and it decides which half of
 * m_sizeDefault counts as the bar's size; 1 or less means closed. Menu choices, the close button
 * and page changes end in ExecuteBarCommand, which sets side and size, lays out the frame and
 * remembers the result. Dragging the free edge takes its own path through ApplyEdgeDrag. The
 * functions at the end look up, add and destroy bars in a map from id to bar.
 */
#include "app/DlgToolBarBase.h"

#include "app/BarServices.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/PublicData.h"
#include "win32/Dialogs.h"

BEGIN_MESSAGE_MAP(CDlgToolBarBase, CDialogBarBase)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Colours of the bars: the status strip's background and the splitter frame of the display settings.
COLORREF BarBackgroundColor() {
  // The display settings may lack an entry; each colour function here then falls back to a fixed
  // or system colour.
  ColorSetting* item = GetPublicData()->GetColorItem(120);
  return item ? item->color : ::GetSysColor(COLOR_BTNFACE);
}
COLORREF BarFrameColor() { return ::GetSysColor(COLOR_BTNSHADOW); }
COLORREF BarSplitterColor() {
  ColorSetting* item = GetPublicData()->GetColorItem(135);
  return item ? item->color : RGB(0, 0, 128);
}

const platform::DialogTemplate kBarTemplates[] = {
    {IDD_TOOLBAR_EMPTY, WS_CHILD | DS_SETFONT, 0, 0, 79, 91, "", nullptr, 0, "宋体", 9},
};

}  // namespace

// Does its work on the first call only, so Create can call it for each bar. A template already
// registered under this id is kept.
void RegisterToolBarTemplates() {
  static bool done = false;
  if (done) return;
  done = true;
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_TOOLBAR_EMPTY)) == nullptr)
    platform::RegisterDialogTemplates(kBarTemplates);
}

// For bars that show a table. Returns TRUE, the answer an erase handler gives when the background
// is done.
BOOL FillTableBarBackground(CWnd* bar, CDC* dc) {
  CRect client;
  bar->GetClientRect(client);
  ColorSetting* back = GetPublicData()->GetColorItem(69);
  dc->FillSolidRect(client, back ? back->color : RGB(255, 255, 255));
  return TRUE;
}

// The size 1 x 1 counts as closed for IsOpen until a derived class or a command sets a larger one.
CDlgToolBarBase::CDlgToolBarBase() : m_closeButton(0) { m_sizeDefault = CSize(1, 1); }

CDlgToolBarBase::~CDlgToolBarBase() = default;

BOOL CDlgToolBarBase::Create(CWnd* parentFrame, UINT templateId, UINT style, UINT controlId) {
  RegisterToolBarTemplates();
  // Saved across the base Create and put back after it, so the size chosen before creation stands,
  // whatever the template says.
  const CSize initial = m_sizeDefault;
  // Bars are shown by their frame's layout, not by the template.
  if (!CDialogBar::Create(parentFrame, templateId, (style & ~WS_VISIBLE) | WS_CHILD, controlId)) return FALSE;
  m_sizeDefault = initial;
  m_dwStyle = style & CBRS_ALL;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // A bar gets at most one side. It follows from the alignment or from the border on the opposite
  // edge: a bar with a bottom border sits at the top. The first match wins, and without one the
  // bar has no side and DimensionOf gives 0.
  m_dockFlags &= ~BAR_DOCK_SIDES;
  if (style & (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM))
    m_dockFlags |= BAR_DOCK_TOP;
  else if (style & (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP))
    m_dockFlags |= BAR_DOCK_BOTTOM;
  else if (style & (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT))
    m_dockFlags |= BAR_DOCK_LEFT;
  else if (style & (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT))
    m_dockFlags |= BAR_DOCK_RIGHT;
  // The sizable bit has the same value in the style and in the flags, so it is taken over as it
  // is.
  if (style & BAR_SIZABLE) m_dockFlags |= BAR_SIZABLE;
  return TRUE;
}

// The extent across the docked side: the height for top and bottom, the width for left and right.
// A bar of 200 x 80 measures 80 at the top and 200 at the left.
int CDlgToolBarBase::DimensionOf(CSize size) const {
  if (m_dockFlags & (BAR_DOCK_TOP | BAR_DOCK_BOTTOM)) return size.cy;
  if (m_dockFlags & (BAR_DOCK_LEFT | BAR_DOCK_RIGHT)) return size.cx;
  return 0;
}

int CDlgToolBarBase::GetDockedSize() const { return DimensionOf(m_sizeDefault); }

// Changes that one extent and keeps the other. Nothing moves on screen until RelayoutWithParent
// runs, and without a side the call has no effect.
void CDlgToolBarBase::SetDockedSize(int size) {
  if (m_dockFlags & (BAR_DOCK_TOP | BAR_DOCK_BOTTOM))
    m_sizeDefault.cy = size;
  else if (m_dockFlags & (BAR_DOCK_LEFT | BAR_DOCK_RIGHT))
    m_sizeDefault.cx = size;
}

// Null when there is no parent or no map service is set. LookupWordMapPtr accepts that null, so
// callers need not test before a lookup.
CMapWordToPtr* CDlgToolBarBase::GetBarMap() const {
  CWnd* parent = GetParent();
  return parent && GetBarServices().barMapOf ? GetBarServices().barMapOf(parent) : nullptr;
}

// Arranges the bar's own children first, then lets the frame give all its bars and the view their
// new places. A parent that is no frame is left alone.
void CDlgToolBarBase::RelayoutWithParent() {
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
  CWnd* parent = GetParent();
  if (parent && parent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) ((CFrameWnd*)parent)->RecalcLayout();
}

int CDlgToolBarBase::OnCreate(LPCREATESTRUCT cs) {
  // Returning -1 makes Windows give up the window, both here and when the close button fails
  // below.
  if (CDialogBarBase::OnCreate(cs) == -1) return -1;
  m_imageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4);
  if (HasCloseButton() &&
      !m_closeButton.Create("X", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 16, 15), this, BAR_CLOSE_BUTTON_ID))
    return -1;
  return 0;
}

void CDlgToolBarBase::OnSize(UINT, int cx, int cy) {
  Default();
  // The button is 16 wide and ends 2 pixels before the right edge: at cx 200 it covers 182 to 198.
  // An empty size leaves it where it was.
  if (cx > 0 && cy > 0 && m_closeButton.GetSafeHwnd()) m_closeButton.MoveWindow(cx - 18, 2, 16, 15);
  LayoutChild();
}

BOOL CDlgToolBarBase::OnEraseBkgnd(CDC* dc) {
  PaintBackground(dc);
  // TRUE tells Windows the background is done, so it does not erase with the class brush.
  return TRUE;
}

BOOL CDlgToolBarBase::PaintBackground(CDC* dc) {
  CRect client;
  GetClientRect(client);
  dc->FillSolidRect(client, BarBackgroundColor());
  // A closed sizable bar is one pixel high when docked at the top or bottom; a frame would cover
  // that single line with its own colour.
  if (client.Height() > 1) dc->Draw3dRect(client, BarFrameColor(), BarFrameColor());
  return TRUE;
}

void CDlgToolBarBase::OnPaint() {
  CPaintDC dc(this);
  dc.SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(client);
  DrawExtra(&dc, client);
  CRect hot = client;
  GetEdge(hot, 0, 0);
  if (CImageList* images = GetPublicData()->GetImageList(); images && AfxHandleOf(images))
    DrawImageListItem(images, &dc, 68, hot.left, hot.top, 0, CRect(0, 0, 0, 0));
}

// rect is output only and starts as the whole client area. Mode 1 cuts it to the strip along the
// free edge, which lies opposite the docked side, and returns the sizing cursor. Mode 2 leaves out
// one pixel at that edge and returns null. For a left bar 200 wide, width 5 in mode 1 gives 195 to
// 200.
HCURSOR CDlgToolBarBase::GetEdge(CRect& rect, int width, int mode) {
  GetClientRect(rect);
  const bool horizontal = (m_dockFlags & (BAR_DOCK_TOP | BAR_DOCK_BOTTOM)) != 0;
  if (mode == 1) {
    if (m_dockFlags & BAR_DOCK_LEFT)
      rect.left = rect.right - width;
    else if (m_dockFlags & BAR_DOCK_TOP)
      rect.top = rect.bottom - width;
    else if (m_dockFlags & BAR_DOCK_RIGHT)
      rect.right = rect.left + width;
    else if (m_dockFlags & BAR_DOCK_BOTTOM)
      rect.bottom = rect.top + width;
    else
      return ::LoadCursor(nullptr, IDC_ARROW);
    // Top and bottom bars are sized up and down, left and right bars sideways. The arrow stands in
    // when the cursor cannot be loaded.
    HCURSOR cursor = ::LoadCursor(nullptr, horizontal ? IDC_SIZENS : IDC_SIZEWE);
    return cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW);
  }
  if (mode == 2) {
    if (m_dockFlags & BAR_DOCK_LEFT)
      rect.right -= 1;
    else if (m_dockFlags & BAR_DOCK_TOP)
      rect.bottom -= 1;
    else if (m_dockFlags & BAR_DOCK_RIGHT)
      rect.left += 1;
    else if (m_dockFlags & BAR_DOCK_BOTTOM)
      rect.top += 1;
    return nullptr;
  }
  // The menu hot spot: the width x width corner at the bottom right.
  rect.left = rect.right - width;
  rect.top = rect.bottom - width;
  return nullptr;
}

void CDlgToolBarBase::OnSetCursorOnMove(UINT, CPoint point) {
  // Without a side, mode 1 would return the arrow and leave the whole client area as the strip, so
  // such bars are turned away first.
  if (!(m_dockFlags & BAR_SIZABLE) || !(m_dockFlags & BAR_DOCK_SIDES)) return;
  CRect strip;
  // The same width of 5 as in OnLButtonDown, so the cursor changes exactly where a press starts a
  // drag.
  HCURSOR cursor = GetEdge(strip, 5, 1);
  if (strip.PtInRect(point) && cursor) ::SetCursor(cursor);
}

void CDlgToolBarBase::OnMouseMove(UINT flags, CPoint point) {
  OnSetCursorOnMove(flags, point);
  Default();
}

// Takes the distance the edge was moved. The sign depends on the side: with dx 30 a left bar of
// 200 grows to 230, while a right bar shrinks to 170, its edge having moved towards its own side.
void CDlgToolBarBase::ApplyEdgeDrag(int dx, int dy) {
  CSize size = m_sizeDefault;
  if (m_dockFlags & BAR_DOCK_BOTTOM)
    size.cy -= dy;
  else if (m_dockFlags & BAR_DOCK_TOP)
    size.cy += dy;
  else if (m_dockFlags & BAR_DOCK_LEFT)
    size.cx += dx;
  else if (m_dockFlags & BAR_DOCK_RIGHT)
    size.cx -= dx;
  // The drag cannot go below 1, the closed size of a sizable bar.
  if (size.cx < 1) size.cx = 1;
  if (size.cy < 1) size.cy = 1;
  m_sizeDefault = size;
  // Remembered so that a docking command run with BAR_USE_SAVED_SIZE can bring this size back.
  m_savedWidth = size.cx;
  m_savedHeight = size.cy;
  RelayoutWithParent();
}

// Runs the whole drag inside this call: a message loop of its own moves a line over the main
// window, and the bar gets its new size once, after the loop has ended.
void CDlgToolBarBase::OnLButtonDown(UINT flags, CPoint point) {
  CDialogBarBase::OnLButtonDown(flags, point);
  CRect hot;
  GetEdge(hot, 0, 0);
  if (hot.PtInRect(point)) {
    ShowBarMenu();
    return;
  }
  if (!(m_dockFlags & BAR_SIZABLE) || !(m_dockFlags & BAR_DOCK_SIDES) || BarActiveChildFrame() == nullptr) return;
  CRect strip;
  HCURSOR cursor = GetEdge(strip, 5, 1);
  if (!strip.PtInRect(point)) return;
  CWnd* main = AfxGetMainWnd();
  // Without a main window the line is drawn in the parent, and its coordinates are used instead.
  if (main == nullptr) main = GetParent();
  if (main == nullptr) return;

  // The bar's rectangle in the main window's client coordinates bounds the drag line.
  CRect bar;
  GetWindowRect(bar);
  main->ScreenToClient(bar);
  const bool horizontal = (m_dockFlags & (BAR_DOCK_TOP | BAR_DOCK_BOTTOM)) != 0;
  CClientDC dc(main);
  CPen pen(PS_SOLID, 1, BarSplitterColor());
  CPen* oldPen = dc.SelectObject(&pen);
  // With an XOR pen, drawing the same line twice restores the pixels beneath, so the line can move
  // without a repaint.
  const int oldRop = dc.SetROP2(R2_XORPEN);
  auto drawLine = [&](CPoint p) {
    if (horizontal) {
      dc.MoveTo(bar.left, p.y);
      dc.LineTo(bar.right, p.y);
    } else {
      dc.MoveTo(p.x, bar.top);
      dc.LineTo(p.x, bar.bottom);
    }
  };
  // Keeps the mouse messages coming when the pointer leaves the bar.
  SetCapture();
  if (cursor) ::SetCursor(cursor);
  CPoint start = point;
  // Taken through screen coordinates into those of the main window, as each later point is, so
  // that start and last can be subtracted.
  ClientToScreen(&start);
  main->ScreenToClient(&start);
  CPoint last = start;
  bool drawn = false;
  MSG msg;
  while (::GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_MOUSEMOVE) {
      // The coordinates are signed, since a captured mouse can be left of or above the window.
      // Without the casts -5 would read as 65531.
      CPoint p((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
      ::ClientToScreen(msg.hwnd, &p);
      main->ScreenToClient(&p);
      // The old line goes before the new one is drawn; drawn is false on the first move, when
      // there is none to remove.
      if (drawn) drawLine(last);
      drawLine(p);
      drawn = true;
      last = p;
    } else if (msg.message == WM_LBUTTONDOWN) {
    } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP ||
               (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)) {
      break;
    } else if (msg.message == WM_KEYDOWN) {
    } else {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    // Another window may take the capture while messages are dispatched. No button release would
    // arrive here then, so the loop ends.
    if (::GetCapture() != m_hWnd) break;
  }
  ReleaseCapture();
  // Removes the last line. It has to happen while the XOR mode and the pen are still selected.
  if (drawn) drawLine(last);
  dc.SetROP2(oldRop);
  // The pen is deleted at the end of the function and must not be selected in the device context
  // by then.
  dc.SelectObject(oldPen);
  // The layout runs only after the line is gone, so the repaint does not mix with it. A click
  // without movement changes nothing.
  if (last != start) ApplyEdgeDrag(last.x - start.x, last.y - start.y);
}

// Passes keys pressed in the bar on to the active view, so the view keeps answering the keyboard
// while the bar has the focus. The up and down arrows stay with the bar.
BOOL CDlgToolBarBase::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_UP || msg->wParam == VK_DOWN))
      return CDialogBarBase::PreTranslateMessage(msg);
    CWnd* frame = BarActiveChildFrame();
    if (frame && frame->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
      CView* view = ((CFrameWnd*)frame)->GetActiveView();
      if (view && ::IsWindow(AfxHwndOf(view))) {
        ((CFrameWnd*)frame)->SetActiveView(view);
        view->SendMessage(msg->message, msg->wParam, msg->lParam);
        // The view has had the message already; TRUE keeps it from being translated and dispatched
        // to the bar as well.
        return TRUE;
      }
    }
  }
  return CDialogBarBase::PreTranslateMessage(msg);
}

void CDlgToolBarBase::OnDestroy() {
  m_imageList.DeleteImageList();
  if (m_closeButton.GetSafeHwnd()) m_closeButton.DestroyWindow();
  DestroyChild();
  // The dock site keeps a list of its bars and would otherwise go on laying out a window that is
  // gone.
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  Default();
}

BOOL CDlgToolBarBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // The bar's commands must form one unbroken range of ids, because both ends are tested and
  // nothing in between.
  if (id >= BAR_CMD_CLOSE && id <= BAR_CMD_LAST) {
    ExecuteBarCommand(id);
    return TRUE;
  }
  if (id == BAR_CLOSE_BUTTON_ID) {
    Toggle();
    return TRUE;
  }
  return CDialogBarBase::OnCommand(wParam, lParam);
}

// Visibility alone does not decide: a closed sizable bar may still be a visible window one pixel
// thick.
BOOL CDlgToolBarBase::IsOpen() {
  return ::IsWindow(m_hWnd) && IsWindowVisible() && (m_dockFlags & BAR_DOCK_SIDES) && GetDockedSize() > 1;
}

// Mode -1 switches over, 0 closes and 5 opens. A bar already in the wanted state, or another mode,
// leads to no command.
void CDlgToolBarBase::SetOpen(int mode) {
  const BOOL open = IsOpen();
  if (mode == -1)
    ExecuteBarCommand(open ? BAR_CMD_CLOSE : BAR_CMD_OPEN);
  else if (mode == 0 && open)
    ExecuteBarCommand(BAR_CMD_CLOSE);
  else if (mode == 5 && !open)
    ExecuteBarCommand(BAR_CMD_OPEN);
}

// Gives 0 x 0 when the frame is null or has no window.
void CDlgToolBarBase::GetFullSize(CSize& size, CWnd* frame) {
  CRect client(0, 0, 0, 0);
  if (frame && ::IsWindow(AfxHwndOf(frame))) frame->GetClientRect(client);
  size = client.Size();
}

double CDlgToolBarBase::ZoomFraction(UINT id) {
  switch (id) {
    case BAR_CMD_ZOOM30: return 0.3;
    case BAR_CMD_ZOOM50: return 0.5;
    case BAR_CMD_ZOOM75: return 0.75;
    default: return 1.0;
  }
}

// Works in two steps. The first switch serves commands about other bars and returns; the second
// works out this bar's own side and size, followed by one common layout. Without a window nothing
// happens.
void CDlgToolBarBase::ExecuteBarCommand(UINT id) {
  if (!::IsWindow(m_hWnd)) return;
  CMapWordToPtr* map = GetBarMap();
  auto toggleBar = [&](WORD barId) -> bool {
    CDlgToolBarBase* bar = LookupWordMapPtr(map, barId);
    if (bar == nullptr) return false;
    bar->Toggle();
    return true;
  };
  switch (id) {
    case BAR_CMD_NONE: return;
    case BAR_CMD_TOGGLE_INFO_TAB:
      // When no bar with this key exists, the request goes to the page as a command instead.
      if (!toggleBar(4097)) BarPageCommand(29875);
      return;
    case BAR_CMD_TOGGLE_MAIN: toggleBar(4098); return;
    case BAR_CMD_TOGGLE_STATUS: toggleBar(4099); return;
    case BAR_CMD_TOGGLE_STATUS2: toggleBar(4100); return;
    case BAR_CMD_HIDE_ALL:
      if (map) {
        CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, GetParent());
        for (POSITION pos = map->GetStartPosition(); pos;) {
          WORD key;
          void* value;
          map->GetNextAssoc(pos, key, value);
          CDlgToolBarBase* bar = (CDlgToolBarBase*)value;
          if (bar && ::IsWindow(AfxHwndOf(bar))) {
            if (frame)
              frame->ShowControlBar(bar, FALSE, FALSE);
            else
              bar->ShowWindow(SW_HIDE);
          }
        }
      }
      return;
    default: break;
  }
  CWnd* parent = GetParent();
  if (parent == nullptr || !parent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return;
  CSize full;
  GetFullSize(full, parent);
  // The parent's client extent in the docked direction, which the zoom percentages refer to.
  const int fullDim = DimensionOf(full);
  int size = GetDockedSize();
  switch (id) {
    // A sizable bar keeps one pixel, others go down to 0. IsOpen takes both as closed.
    case BAR_CMD_CLOSE: size = (m_dockFlags & BAR_SIZABLE) ? 1 : 0; break;
    case BAR_CMD_OPEN: {
      CSize open;
      GetOpenSize(open);
      size = DimensionOf(open);
      ShowWindow(SW_SHOWNA);
      break;
    }
    case BAR_CMD_ZOOM30:
    case BAR_CMD_ZOOM50:
    case BAR_CMD_ZOOM75:
    // Fractions are cut off: 75% of 601 is 450.75 and becomes 450.
    case BAR_CMD_ZOOM100: size = (int)(fullDim * ZoomFraction(id)); break;
    case BAR_CMD_DOCK_TOP:
    case BAR_CMD_DOCK_BOTTOM:
    case BAR_CMD_DOCK_LEFT:
    case BAR_CMD_DOCK_RIGHT: {
      static const DWORD aligns[] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};
      static const DWORD sides[] = {BAR_DOCK_TOP, BAR_DOCK_BOTTOM, BAR_DOCK_LEFT, BAR_DOCK_RIGHT};
      // The index into both tables, so the four docking ids must be consecutive and in the tables'
      // order: top, bottom, left, right.
      const int k = (int)(id - BAR_CMD_DOCK_TOP);
      ShowWindow(SW_SHOWNA);
      SetBarStyle((GetBarStyle() & ~CBRS_ALIGN_ANY) | aligns[k]);
      // The style tells the frame where to place the bar and the flag tells this class; they have
      // to change together.
      m_dockFlags = (m_dockFlags & ~BAR_DOCK_SIDES) | sides[k];
      CSize open;
      GetOpenSize(open);
      const CSize wanted = (m_dockFlags & BAR_USE_SAVED_SIZE) ? CSize(m_savedWidth, m_savedHeight) : open;
      size = -1;  // always lay out after a move
      // The new side is already set, so DimensionOf and SetDockedSize both work in the new
      // direction: a bar moved from top to left takes the width of the wanted size.
      SetDockedSize(DimensionOf(wanted));
      break;
    }
    default: return;
  }
  if (size >= 0) {
    // An unchanged size ends the command before the layout. The docking commands pass this point
    // by means of the -1.
    if (size == GetDockedSize()) return;
    SetDockedSize(size);
  }
  RelayoutWithParent();
  m_savedWidth = m_sizeDefault.cx;
  m_savedHeight = m_sizeDefault.cy;
  LayoutChild();
}

UINT CDlgToolBarBase::GetMenuItemState(UINT id) {
  if (id >= BAR_CMD_CLOSE && id <= BAR_CMD_ZOOM100) {
    CSize full;
    GetFullSize(full, GetParent());
    const int fullDim = DimensionOf(full);
    // Calculated with the same rounding as in ExecuteBarCommand, so a size set from the menu
    // compares equal and gets its check mark.
    const int wanted = (id >= BAR_CMD_ZOOM30 && id <= BAR_CMD_ZOOM75) ? (int)(fullDim * ZoomFraction(id)) : fullDim;
    return wanted == GetDockedSize() ? MF_CHECKED : 0;
  }
  if (id >= BAR_CMD_DOCK_TOP && id <= BAR_CMD_DOCK_RIGHT) {
    static const DWORD sides[] = {BAR_DOCK_TOP, BAR_DOCK_BOTTOM, BAR_DOCK_LEFT, BAR_DOCK_RIGHT};
    return (m_dockFlags & sides[id - BAR_CMD_DOCK_TOP]) ? MF_CHECKED : 0;
  }
  if (id >= BAR_CMD_TOGGLE_INFO_TAB && id <= BAR_CMD_TOGGLE_STATUS2) {
    // Turns the command's place in its range into the bar's key: the first id looks up 4097, the
    // fourth 4100, the same keys ExecuteBarCommand uses.
    CDlgToolBarBase* bar = LookupWordMapPtr(GetBarMap(), (WORD)(4097 + id - BAR_CMD_TOGGLE_INFO_TAB));
    return bar && bar->IsOpen() ? MF_CHECKED : 0;
  }
  return 0;
}

void CDlgToolBarBase::ShowBarMenu() {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  BuildBarMenu(menu);
  CPoint cursor;
  ::GetCursorPos(&cursor);
  // The menu wants screen coordinates, which GetCursorPos supplies. The choice comes back to this
  // window as a command and reaches ExecuteBarCommand through OnCommand.
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CDlgToolBarBase::BuildBarMenu(CMenu& menu) {
  // The check marks are worked out while the menu is built, so it has to be built anew each time
  // it is shown.
  auto add = [&](UINT id, LPCSTR text) { menu.AppendMenu(MF_STRING | GetMenuItemState(id), id, text); };
  if (IsOpen())
    add(BAR_CMD_CLOSE, "关闭");
  else
    add(BAR_CMD_OPEN, "打开");
  menu.AppendMenu(MF_SEPARATOR);
  if (m_dockFlags & BAR_SIZABLE) {
    add(BAR_CMD_ZOOM30, "放大到30%");
    add(BAR_CMD_ZOOM50, "放大到50%");
    add(BAR_CMD_ZOOM75, "放大到75%");
    add(BAR_CMD_ZOOM100, "放大到100%");
    menu.AppendMenu(MF_SEPARATOR);
  }
  add(BAR_CMD_DOCK_TOP, "位于上部");
  add(BAR_CMD_DOCK_BOTTOM, "位于下部");
  if (!m_topBottomOnly) {
    add(BAR_CMD_DOCK_LEFT, "位于左边");
    add(BAR_CMD_DOCK_RIGHT, "位于右边");
  }
}

// Adapts the bar to a page of the given kind. On entering it docks again at its present side with
// the saved size; on leaving it closes. A bar without a side only has its page flag updated.
void CDlgToolBarBase::OnPageKindChanged(int entering, int kind, const void*) {
  static int lastKind = -1;
  const bool changed = kind != lastKind;
  lastKind = kind;
  if (kind == 3 || kind == 4 || kind == 15)
    m_dockFlags |= BAR_PAGE_KIND_FLAG;
  else
    m_dockFlags &= ~BAR_PAGE_KIND_FLAG;
  UINT command = 0;
  if (m_dockFlags & BAR_DOCK_TOP)
    command = BAR_CMD_DOCK_TOP;
  else if (m_dockFlags & BAR_DOCK_BOTTOM)
    command = BAR_CMD_DOCK_BOTTOM;
  else if (m_dockFlags & BAR_DOCK_LEFT)
    command = BAR_CMD_DOCK_LEFT;
  else if (m_dockFlags & BAR_DOCK_RIGHT)
    command = BAR_CMD_DOCK_RIGHT;
  if (command == 0) return;
  const int size = GetDockedSize();
  if (entering) {
    // The same kind again and a bar with a real size: nothing needs to be restored.
    if (!changed && size > 1) return;
    if (size != 1) {
      // Set just around this call, so the docking command takes the saved size instead of the one
      // from GetOpenSize. Later moves from the menu must find it cleared. A size of exactly 1 is
      // left alone, so a collapsed bar stays collapsed.
      m_dockFlags |= BAR_USE_SAVED_SIZE;
      ExecuteBarCommand(command);
      m_dockFlags &= ~BAR_USE_SAVED_SIZE;
    }
  } else if (changed || size != 1) {
    ExecuteBarCommand(BAR_CMD_CLOSE);
  }
}

CDlgToolBarBase* LookupWordMapPtr(CMapWordToPtr* map, WORD id) {
  void* value = nullptr;
  if (map == nullptr || !map->Lookup(id, value)) return nullptr;
  // The map stores plain pointers, so whatever is put in must have been a CDlgToolBarBase pointer
  // at that moment; another type would be misread here.
  return (CDlgToolBarBase*)value;
}

// The first entry for an id stays. A second value is not stored and remains the caller's.
void SetWordMapPtrIfAbsent(CMapWordToPtr* map, WORD id, void* value) {
  void* existing = nullptr;
  if (map && !map->Lookup(id, existing)) map->SetAt(id, value);
}

void RemoveToolBarFromMap(CMapWordToPtr* map, WORD id, BOOL destroy) {
  CDlgToolBarBase* bar = LookupWordMapPtr(map, id);
  if (bar == nullptr) return;
  // The key goes first, so a lookup during the destruction below no longer finds the bar.
  map->RemoveKey(id);
  if (destroy) {
    // Taken from the frame while the bar is still whole, then its child, its window and finally
    // the object. With destroy FALSE the bar only leaves the map, and window and object stay with
    // their owner.
    if (CFrameWnd* site = bar->m_pDockSite) site->RemoveControlBar(bar);
    if (::IsWindow(AfxHwndOf(bar))) {
      bar->DestroyChild();
      bar->DestroyWindow();
    }
    delete bar;
  }
}

void DestroyAllToolBars(CMapWordToPtr* map, BOOL destroy) {
  if (map == nullptr) return;
  // The keys are collected first because removing entries while walking the map would spoil the
  // position.
  CWordArray ids;
  for (POSITION pos = map->GetStartPosition(); pos;) {
    WORD key;
    void* value;
    map->GetNextAssoc(pos, key, value);
    ids.Add(key);
  }
  for (INT_PTR i = 0; i < ids.GetSize(); ++i) RemoveToolBarFromMap(map, ids[i], destroy);
  // Clears entries with a null pointer as well, which RemoveToolBarFromMap passes over without
  // removing their key.
  map->RemoveAll();
}
