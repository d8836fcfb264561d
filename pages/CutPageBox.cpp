/*
 * Shows a small box of alternating label and value rows for a chart page, either as a popup or as
 * a child window. After Create, SetItems feeds it: an empty list hides the box, otherwise it takes
 * the layout flags, shows the box, copies the values and invalidates, and OnPaint draws them. The
 * low byte of m_dwFlags holds the layout, from which RowCount, RowLabel and DrawRows each work out
 * their part, so a new layout has to be added to all of them. Keys typed into the box go on to the
 * active page.
 */
#include "pages/CutPageBox.h"

#include "chartbase/PublicData.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageFrameLink.h"
#include "uikit/MemoryPaintDC.h"

IMPLEMENT_DYNAMIC(CCutPageBox, CWnd)

BEGIN_MESSAGE_MAP(CCutPageBox, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_SIZE()
  ON_WM_CREATE()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_KEYDOWN()
  ON_WM_SYSKEYDOWN()
  ON_WM_CHAR()
  ON_WM_SYSCOMMAND()
  ON_WM_MOVING()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

const char kClassName[] = "CCutPageBox";
constexpr DWORD kDayBits = BOX_ROWS_DAY | BOX_ROWS_FUND | BOX_ROWS_BOND;
constexpr UINT kPinButtonId = 101;
// The display settings' cursor slot of the box's drag cursor.
constexpr int kDragCursorSlot = 4;

// The page view of the active page frame, made that frame's active view when asked.
CView* ActivePageView(BOOL activate) {
  CFrameWnd* frame = GetActivePageFrameWnd();
  CPageFrameLink* link = GetPageFrameLink(frame);
  CView* view = link ? link->GetCutPageView() : nullptr;
  if (!view || !::IsWindow(view->m_hWnd)) return nullptr;
  if (activate) frame->SetActiveView(view);
  return view;
}

void RegisterBoxClass() {
  WNDCLASS wc{};
  // Registering one name twice in a module fails and would throw below, so each box after the
  // first leaves here.
  if (::GetClassInfo(AfxGetInstanceHandle(), kClassName, &wc)) return;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)::GetStockObject(BLACK_BRUSH);
  wc.lpszClassName = kClassName;
  if (!::RegisterClass(&wc)) AfxThrowResourceException();
}

// The colour a price or change takes from its sign.
COLORREF MarkColor(const CString& text) {
  const DataBoxLook& look = GetDataBoxLook();
  // Only a sign in first place counts: "-0.35" is down, "+1.20" is up, while "12.50" and an empty
  // text take the level colour.
  if (text.Find('-') == 0) return look.down;
  if (text.Find('+') == 0) return look.up;
  return look.level;
}

}  // namespace

DataBoxLook& GetDataBoxLook() {
  static DataBoxLook look;
  return look;
}

CCutPageBox::CCutPageBox(CWnd* parent, BOOL childMode)
    : m_pBackgroundParent(childMode ? parent : nullptr), m_bChildMode(childMode) {
  // The fund and bond layouts show ten values (rows 1, 3, ..., 19).
  m_values.SetSize(10);
  RegisterBoxClass();
}

CCutPageBox::~CCutPageBox() {
  // The window has to go while this object is still whole, so that its own OnDestroy runs; the
  // button's window goes with it and only the button object is left to delete.
  if (m_hWnd) DestroyWindow();
  delete m_pPin;
}

int CCutPageBox::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The pin switch ("固定显示") is kept hidden; its command still toggles the pinned state.
  m_pPin = new CButton;
  if (!static_cast<CButton*>(m_pPin)->Create("固定显示", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 16, 16), this, kPinButtonId)) {
    delete m_pPin;
    m_pPin = nullptr;
  }
  return 0;
}

BOOL CCutPageBox::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != kPinButtonId) return CWnd::OnCommand(wParam, lParam);
  m_dwFlags ^= BOX_PINNED;
  return TRUE;
}

void CCutPageBox::OnLButtonUp(UINT, CPoint) { ActivePageView(TRUE); }

void CCutPageBox::OnMouseMove(UINT, CPoint point) {
  if (!m_pPin) return;
  HCURSOR cursor = nullptr;
  if (!InFoldCorner(point))
    if (CPublicData* settings = GetPublicData()) cursor = settings->GetCursor(kDragCursorSlot);
  ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW));
}

void CCutPageBox::OnKeyDown(UINT key, UINT, UINT) {
  if (CView* view = ActivePageView(TRUE)) view->SendMessage(WM_KEYDOWN, key, (LPARAM)0xFFFF0000);
}

void CCutPageBox::OnSysKeyDown(UINT key, UINT, UINT) {
  // System keys reach the view as plain WM_KEYDOWN, and unlike OnKeyDown this does not make it the
  // active view.
  if (CView* view = ActivePageView(FALSE)) view->SendMessage(WM_KEYDOWN, key, (LPARAM)0xFFFF0000);
}

void CCutPageBox::OnChar(UINT key, UINT repeat, UINT flags) {
  CFrameWnd* frame = GetActivePageFrameWnd();
  if (!frame || !::IsWindow(frame->m_hWnd)) return;
  MSG message{};
  message.hwnd = m_hWnd;
  message.message = WM_CHAR;
  message.wParam = key;
  message.lParam = MAKELPARAM(repeat, flags);
  OpenKeyboardWizardOnKey(frame, &message);
}

void CCutPageBox::OnSysCommand(UINT id, LPARAM lParam) {
  // The system uses the low four bits of the id itself, so they are masked off: 0xF122 still
  // counts as SC_RESTORE (0xF120). A restore is turned into maximizing the page frame, not the
  // box.
  if ((id & 0xFFF0) != SC_RESTORE) {
    Default();
    return;
  }
  if (CFrameWnd* frame = GetActivePageFrameWnd(); frame && ::IsWindow(frame->m_hWnd)) frame->ShowWindow(SW_SHOWMAXIMIZED);
}

void CCutPageBox::OnMoving(UINT side, LPRECT rect) {
  Default();
  if (m_bChildMode) {
    Invalidate(FALSE);
    return;
  }
  auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetActivePageFrameWnd());
  if (!frame || !rect) return;
  CRect area;
  frame->GetPageAreaRect(&area);
  if (area.IsRectEmpty()) return;
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  // Right and bottom are corrected first and left and top last, so a box larger than the area
  // keeps its top-left corner in view. With an area of 0 to 400, a box from 350 to 430 moves to
  // 320 to 400.
  if (rect->right > area.right) rect->left = area.right - width;
  if (rect->bottom > area.bottom) rect->top = area.bottom - height;
  if (rect->left < area.left) rect->left = area.left;
  if (rect->top < area.top) rect->top = area.top;
  rect->right = rect->left + width;
  rect->bottom = rect->top + height;
}

void CCutPageBox::OnDestroy() {
  KillTimer((UINT_PTR)this);
  CWnd::OnDestroy();
}

BOOL CCutPageBox::Create(CWnd* reference, CWnd* owner, LPCSTR className) {
  CWnd* parent = owner ? owner : CWnd::GetDesktopWindow();
  CRect rect;
  DWORD style;
  if (m_bChildMode) {
    reference->GetClientRect(&rect);
    style = WS_CHILD | WS_CLIPSIBLINGS;
  } else {
    reference->GetWindowRect(&rect);
    style = WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER;
  }
  if (!CreateEx(0, className ? className : kClassName, "", style, rect.left, rect.top + 30, 71,
                rect.Height() - 30, parent->m_hWnd, nullptr))
    return FALSE;
  // Replaces the provisional size given to CreateEx with the measured one; the 0 also lets a
  // needed resize show the box.
  SizeToContent(0);
  return TRUE;
}

int CCutPageBox::RowHeight() {
  if (m_nRowHeight > 0) return m_nRowHeight;
  CClientDC dc(this);
  m_nRowHeight = dc.GetTextExtent("8").cy;
  return m_nRowHeight > 0 ? m_nRowHeight : 12;
}

int CCutPageBox::RowCount(DWORD flags) {
  if (flags & BOX_ROWS_DAY) return 18;
  if (flags & BOX_ROWS_INDEX) return 8;
  if (flags & (BOX_ROWS_FUND | BOX_ROWS_BOND)) return 20;
  if (flags & BOX_ROWS_FUTURES) return 8;
  return 10;
}

CString CCutPageBox::RowLabel(int row, DWORD flags) {
  const BOOL day = (flags & kDayBits) != 0;
  // Label and value rows come in pairs, so rows 6 and 7 are both pair 3. Pairs 5 and up are
  // reached only by the day, fund and bond layouts, which have 18 or 20 rows.
  switch (row / 2) {
    case 0: return "时间";
    case 1: return day ? "开盘" : (flags & BOX_ROWS_INDEX) ? "指数" : "最新";
    case 2: return day ? "最高" : "涨跌";
    case 3:
      if (day) return "最低";
      if (flags & BOX_ROWS_INDEX) return "手数";
      return (flags & BOX_ROWS_FUTURES) ? "跳动量" : "均价";
    case 4: return day ? "收盘" : "手数";
    case 5: return "总量";
    case 6: return "金额";
    case 7: return "涨跌";
    case 8: return "换手";
    default: return (flags & BOX_ROWS_FUND) ? "净值" : "利息";
  }
}

int CCutPageBox::ContentWidth() {
  CClientDC dc(this);
  int width = dc.GetTextExtent("19990909").cx;
  for (INT_PTR i = 0; i < m_values.GetSize(); i++) width = max(width, (int)dc.GetTextExtent(m_values[i]).cx);
  // Room for the split time's two halves side by side and a margin at both edges.
  return width + dc.GetTextExtent("  ").cx + 4;
}

void CCutPageBox::SizeToContent(BOOL keepHidden) {
  m_nTextWidth = ContentWidth();
  const int row = RowHeight();
  const int rows = (m_dwFlags & BOX_ROWS_DAY) ? 18 : (m_dwFlags & BOX_ROWS_SHORT) ? 10 : (m_dwFlags & BOX_ROWS_INDEX) ? 8 : 1;
  CRect window;
  GetWindowRect(&window);
  if (window.Width() == m_nTextWidth + 2 && window.Height() == rows * row + 2) return;
  UINT flags = SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER;
  if (!(keepHidden && !IsWindowVisible())) flags |= SWP_SHOWWINDOW;
  SetWindowPos(nullptr, 0, 0, m_nTextWidth + 2, rows * row + 2, flags);
}

void CCutPageBox::SetRowMode(DWORD flags, CWnd* backgroundParent) {
  m_pBackgroundParent = backgroundParent;
  // Without a layout bit only the background parent changes. Otherwise just the low byte of the
  // flags is replaced and the higher bits keep their state.
  if (!(flags & 0x77)) return;
  m_dwFlags = (m_dwFlags & ~0xFFu) | (flags & 0xFF);
  int rows = 8;
  if (flags & BOX_ROWS_DAY)
    rows = 18;
  else if (flags & BOX_ROWS_SHORT)
    rows = 10;
  else if (flags & (BOX_ROWS_FUND | BOX_ROWS_BOND))
    rows = 20;
  const int height = rows * RowHeight() + 2;
  CRect window;
  GetWindowRect(&window);
  if (backgroundParent && window.Height() != height && !(m_dwFlags & BOX_FOLDED))
    SetWindowPos(nullptr, 0, 0, m_nTextWidth + 2, height, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CCutPageBox::SetItems(const CStringArray* values, const void*, DWORD flags, CWnd* backgroundParent, INT_PTR) {
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!values || values->GetSize() == 0) {
    if (IsWindowVisible()) Show(FALSE);
    return;
  }
  CWnd* main = AfxGetMainWnd();
  // While the main window is hidden or minimized the update is dropped: neither layout nor values
  // are stored.
  if (main && (!main->IsWindowVisible() || main->IsIconic())) return;
  SetRowMode(flags, backgroundParent);
  if (!IsWindowVisible()) Show(TRUE);
  if (values != &m_values) m_values.Copy(*values);
  // A value wider than the box widens it (the height stays the layout's): no value is cut.
  if (const int width = ContentWidth(); width > m_nTextWidth && !(m_dwFlags & BOX_FOLDED)) {
    m_nTextWidth = width;
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, width + 2, window.Height(), SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  InvalidateRect(nullptr, FALSE);
}

void CCutPageBox::Show(BOOL visible) {
  const int change = visible ? SW_SHOW : SW_HIDE;
  if (visible && !IsWindowVisible()) ShowWindow(SW_SHOW);
  if (!visible && IsWindowVisible()) ShowWindow(SW_HIDE);
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (change != m_nLastShow) {
    m_nLastShow = change;
    Invalidate();
  }
}

void CCutPageBox::DrawRows(CDC* dc, int left, int top, int right, int bottom, DWORD mode, int rows, INT_PTR) {
  const DataBoxLook& look = GetDataBoxLook();
  // A fractional step keeps rounding from adding up: 90 pixels over 8 rows give 11.25, which puts
  // row 5 at offset 56 where a whole step of 11 would give 55.
  const float step = (float)(bottom - top) / (float)rows;
  const BOOL day = (mode & kDayBits) != 0;
  for (int i = 0; i < rows; i++) {
    const int y = top + 2 + (int)(i * step);
    if (i % 2 == 0) {
      dc->SetTextColor(look.label);
      dc->TextOut(left + 1, y, RowLabel(i, mode));
      continue;
    }
    const int index = i / 2;
    // A list shorter than the layout ends the drawing, after the label of its missing value: with
    // six values, row 12 is drawn and row 13 stops the loop.
    if (index >= m_values.GetSize()) break;
    CString value = m_values[index];
    COLORREF color = MarkColor(value);
    BOOL bySign = TRUE;
    if (index == 0) color = look.time, bySign = FALSE;
    // These rows must match the ones RowLabel calls "手数" or "总量": row 7 in the index layout, row 9
    // outside the day-style layouts, and row 11. They have no direction, so the sign rules are
    // off.
    if ((i == 7 && (mode & BOX_ROWS_INDEX)) || (i == 9 && !day) || i == 11) color = look.volume, bySign = FALSE;
    if (i == 13) color = look.amount, bySign = FALSE;
    if (i == 17 || i == 19) color = look.further, bySign = FALSE;
    // Prices and changes say their direction by colour: the sign itself is not drawn (a low of
    // -13.62 would read as a negative price).
    if (bySign && !value.IsEmpty() && (value[0] == '+' || value[0] == '-')) value = value.Mid(1);
    dc->SetTextColor(color);
    // 1020930 is split into "0102" and "0930". A full date such as 19990909 is above the limit and
    // is drawn whole, and so is a number of four digits or fewer.
    if (index == 0 && day && value.GetLength() && atoi(value) <= 12319999 && atoi(value) > 9999) {
      // A packed month-day and hour-minute shows its two halves.
      const int number = atoi(value);
      CString first, second;
      first.Format("%04d", number / 10000);
      second.Format("%04d", number % 10000);
      dc->TextOut(left + 2, y, first);
      dc->TextOut(right - dc->GetTextExtent(second).cx, y, second);
      continue;
    }
    dc->TextOut(right - dc->GetTextExtent(value).cx, y, value);
  }
}

void CCutPageBox::OnPaint() {
  CPaintDC paint(this);
  // Declared after the paint DC, so it is destroyed first, while the DC it was built on is still
  // there.
  CMemoryPaintDC dc(&paint);
  const DataBoxLook& look = GetDataBoxLook();
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, look.background);
  dc.Draw3dRect(&client, look.frame, look.frame);
  dc.SetBkMode(TRANSPARENT);
  if (!(m_dwFlags & BOX_FOLDED)) {
    CRect rows = client;
    rows.DeflateRect(3, 3);
    rows.OffsetRect(-1, 0);
    DrawRows(&dc, rows.left, rows.top, rows.right, rows.bottom, m_dwFlags & 0xFF, RowCount(m_dwFlags), 0);
  }
  // The fold glyph at the top-right corner: a small triangle pointing the way the box will go.
  CPen pen(PS_SOLID, 1, look.label);
  CPen* old = dc.SelectObject(&pen);
  const int x = client.right - 12, y = client.top + 4;
  for (int i = 0; i < 5; i++) {
    // Unfolded, the lines are 9, 7, 5, 3 and 1 pixels long and the triangle points down; folded,
    // the order is reversed. LineTo leaves out its end point, hence the 5 against the 4 in MoveTo.
    const int span = (m_dwFlags & BOX_FOLDED) ? i : 4 - i;
    dc.MoveTo(x + 4 - span, y + i);
    dc.LineTo(x + 5 + span, y + i);
  }
  // The pen must be out of the DC before its destructor deletes it.
  dc.SelectObject(old);
}

BOOL CCutPageBox::InFoldCorner(CPoint point) const {
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  return point.x >= client.right - 16 && point.y < client.top + 16;
}

void CCutPageBox::ToggleFold() {
  CRect window;
  GetWindowRect(&window);
  if (m_bChildMode && GetParent()) GetParent()->ScreenToClient(&window);
  if (!(m_dwFlags & BOX_FOLDED)) {
    // Taken before the shrink below; unfolding uses only its width and height, so a folded box
    // that was dragged stays where it is.
    m_rcUnfolded = window;
    m_dwFlags |= BOX_FOLDED;
    SetWindowPos(nullptr, 0, 0, 30, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    m_dwFlags &= ~BOX_FOLDED;
    SetWindowPos(nullptr, 0, 0, m_rcUnfolded.Width(), m_rcUnfolded.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Invalidate();
}

void CCutPageBox::OnLButtonDown(UINT, CPoint point) {
  // The corner is tested first because the caption press below starts a window move, and the click
  // could no longer fold the box.
  if (InFoldCorner(point)) {
    ToggleFold();
    return;
  }
  // Any other press drags the box by its body.
  SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CCutPageBox::OnSize(UINT, int, int) {
  Default();
  // The class registered here has no redraw-on-size style, so without this the old frame and fold
  // glyph could stay on screen when the right edge moves.
  Invalidate();
}
