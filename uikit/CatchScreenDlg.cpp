/*
 * Lets the user pick part of a frozen screen picture and puts it, with a title and a source text,
 * on the clipboard and into a BMP file. The dialog takes its snapshot when constructed, covers the
 * screen and paints the snapshot as its background. Mouse messages first drag out a rectangle;
 * after that the tracker moves or resizes it. A double click inside reveals the text fields and
 * the button, which leads to SaveSelection, ComposeCapture and SaveCaptureBitmap. m_bHasSelection
 * and the tracker's rectangle describe the same selection and must be reset together.
 */
#include "uikit/CatchScreenDlg.h"

#include "uikit/TevFileDialogBase.h"

#include <algorithm>
#include <vector>

#include "foundation/FileRoutines.h"
#include "resources/Resource.h"

// ---- composing and saving

HBITMAP ComposeCapture(HBITMAP snapshot, CRect r, const CString& title, const CString& source, BOOL withTexts) {
  // r is in screen pixels and is clipped to the screen: a left edge of -20 becomes 0. The result
  // is the title band, the picture and the source band stacked, or the picture alone without
  // texts. The caller owns the returned bitmap; null means that nothing of r was left.
  if (r.IsRectEmpty()) return nullptr;
  int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
  r.left = std::max(0, (int)r.left);
  r.top = std::max(0, (int)r.top);
  r.right = std::min(sw, (int)r.right);
  r.bottom = std::min(sh, (int)r.bottom);
  int w = r.Width();
  if (w <= 0 || r.Height() <= 0) return nullptr;
  HDC screen = ::CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  ::SetBkColor(mem, RGB(255, 255, 255));
  ::SetTextColor(mem, RGB(0, 0, 0));
  // The constant 25 gives even an empty text a band, so the picture starts at least 25 pixels
  // down.
  int titleBand = withTexts ? title.GetLength() / w * 25 + 25 : 0;
  int sourceBand = withTexts ? source.GetLength() / w * 25 + 25 : 0;
  int height = r.Height() + titleBand + sourceBand;
  // Made from the screen DC, not from mem: a new memory DC holds a monochrome bitmap, and the copy
  // would lose its colours.
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, height);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  // Only this branch uses the snapshot. Without texts the pixels come from the live screen as it
  // is at the time of the call.
  if (withTexts) {
    HDC snap = ::CreateCompatibleDC(screen);
    HGDIOBJ oldSnap = ::SelectObject(snap, snapshot);
    ::BitBlt(mem, 0, 0, w, titleBand, nullptr, 0, 0, WHITENESS);
    ::BitBlt(mem, 0, titleBand, w, r.Height(), snap, r.left, r.top, SRCCOPY);
    ::BitBlt(mem, 0, height - sourceBand, w, sourceBand, nullptr, 0, 0, WHITENESS);
    ::SelectObject(snap, oldSnap);
    ::DeleteDC(snap);
    ::SetBkMode(mem, TRANSPARENT);
    RECT t{0, 0, w, titleBand}, s{0, height - sourceBand, w, height};
    ::DrawText(mem, title, title.GetLength(), &t, 0);
    ::DrawText(mem, source, source.GetLength(), &s, 0);
  } else {
    ::BitBlt(mem, 0, 0, w, height, screen, r.left, r.top, SRCCOPY);
  }
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::DeleteDC(screen);
  return bmp;
}

// Builds the whole BMP in memory, then writes it in one call. GetDIBits requires that the bitmap
// is not selected into a DC at this point.
BOOL SaveCaptureBitmap(HBITMAP bitmap, LPCSTR path) {
  BITMAP bm{};
  if (!bitmap || !::GetObject(bitmap, sizeof(bm), &bm)) return FALSE;
  HDC screen = ::CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  int depth = ::GetDeviceCaps(screen, PLANES) * ::GetDeviceCaps(screen, BITSPIXEL);
  // The file keeps 1, 4 or 8 bits with a palette on low-colour screens; deeper ones, 16 and 32
  // bits included, are written as 24 without a palette.
  WORD bits = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24;
  DWORD paletteEntries = bits <= 8 ? (1u << bits) : 0;
  // BMP rows are padded to four bytes: 101 pixels at 24 bits are 303 bytes, and (2424 + 31) / 32 *
  // 4 gives 304.
  DWORD rowBytes = ((bits * (DWORD)bm.bmWidth + 31) / 32) * 4;
  DWORD imageBytes = rowBytes * (DWORD)bm.bmHeight;
  // 54 is the 14-byte file header plus the 40-byte info header. With 256 palette entries the
  // pixels start at 54 + 1024 = 1078.
  DWORD offset = 54 + paletteEntries * 4;
  // Room for the palette behind the header, where GetDIBits writes it. The zero fill also sets
  // biCompression to BI_RGB, plain rows as sized above.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + paletteEntries * 4, 0);
  BITMAPINFO* bi = (BITMAPINFO*)info.data();
  bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi->bmiHeader.biWidth = bm.bmWidth;
  // A positive height asks for rows from the bottom up, the usual order in a BMP file.
  bi->bmiHeader.biHeight = bm.bmHeight;
  bi->bmiHeader.biPlanes = 1;
  bi->bmiHeader.biBitCount = bits;
  std::vector<BYTE> pixels(imageBytes);
  HGDIOBJ oldPal = ::SelectPalette(screen, (HPALETTE)::GetStockObject(DEFAULT_PALETTE), FALSE);
  ::RealizePalette(screen);
  int rows = ::GetDIBits(screen, bitmap, 0, (UINT)bm.bmHeight, pixels.data(), bi, DIB_RGB_COLORS);
  ::SelectPalette(screen, (HPALETTE)oldPal, FALSE);
  ::DeleteDC(screen);
  // Fewer rows than asked for would leave part of the picture blank, so that counts as failure.
  if (rows != bm.bmHeight) return FALSE;
  // The header says what GetDIBits filled in; only the fields the file keeps are written.
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = bm.bmWidth;
  header.biHeight = bm.bmHeight;
  header.biPlanes = 1;
  header.biBitCount = bits;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfSize = offset + imageBytes;
  file.bfOffBits = offset;
  std::vector<BYTE> whole;
  whole.reserve(offset + imageBytes);
  auto put = [&whole](const void* bytes, size_t size) {
    whole.insert(whole.end(), static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
  };
  put(&file, 14);
  put(&header, 40);
  if (paletteEntries) put(info.data() + sizeof(BITMAPINFOHEADER), paletteEntries * 4);
  put(pixels.data(), imageBytes);
  return WriteFileWhole(path, whole.data(), whole.size());
}

// Picks the hint by state: nothing selected, selection at rest, or selection being dragged.
// Dragging with no rectangle yet gives an empty text.
CString CaptureTipText(BOOL dragging, BOOL hasSelection) {
  if (!dragging && !hasSelection) return "\r\n\r\n\r\n·按下鼠标左键不放选择截取\r\n 范围\r\n·按ESC键退出";
  if (!dragging)
    return "\r\n\r\n\r\n·用鼠标左键调整截取范围的\r\n 大小和位置\r\n·截取范围内双击鼠标左键保存\r\n 图像，结束操作\r\n·点击鼠标右键重新选择";
  if (hasSelection) return "\r\n\r\n\r\n·松开鼠标左键确定截取范围\r\n·按ESC键退出";
  return CString();
}

// ---- tracker

CCaptureTracker::CCaptureTracker() : m_rect(-1, -1, -1, -1), m_nHandleSize(6) {}

// While an edge is dragged past its opposite, m_rect can have left > right. Callers that need a
// proper rectangle get a sorted copy here, and m_rect stays as it is.
void CCaptureTracker::GetTrueRect(LPRECT rect) const {
  CRect r = m_rect;
  r.NormalizeRect();
  *rect = r;
}

// Handles 0 to 3 are the corners clockwise from the top left, 4 to 7 the top, right, bottom and
// left middles. With size 6 and edges at 100 and 200 the columns start at 100, 147 and 194, so the
// boxes lie inside the rectangle.
CRect CCaptureTracker::HandleRect(int handle) const {
  CRect r = m_rect;
  r.NormalizeRect();
  int s = m_nHandleSize;
  int xs[3] = {(int)r.left, (r.left + r.right - s) / 2, (int)r.right - s};
  int ys[3] = {(int)r.top, (r.top + r.bottom - s) / 2, (int)r.bottom - s};
  static const int col[8] = {0, 2, 2, 0, 1, 2, 1, 0}, row[8] = {0, 0, 2, 2, 0, 1, 2, 1};
  return CRect(xs[col[handle]], ys[row[handle]], xs[col[handle]] + s, ys[row[handle]] + s);
}

int CCaptureTracker::HitTest(CPoint point) const {
  // -1 on both sides marks "no selection", the state set by the constructor and on reset.
  if (m_rect.left == -1 && m_rect.right == -1) return hitNothing;
  // Handles are tried before the inside, because they lie within the rectangle and would otherwise
  // count as its middle. Where they overlap on a tiny rectangle, the lower number wins.
  for (int h = 0; h < 8; ++h)
    if (HandleRect(h).PtInRect(point)) return h;
  CRect r = m_rect;
  r.NormalizeRect();
  return r.PtInRect(point) ? hitMiddle : hitNothing;
}

void CCaptureTracker::Draw(CDC* dc) const {
  int saved = dc->SaveDC();
  dc->SetMapMode(MM_TEXT);
  dc->SetViewportOrg(0, 0);
  dc->SetWindowOrg(0, 0);
  CRect r = m_rect;
  r.NormalizeRect();
  r.InflateRect(1, 1);
  // A white XOR pen inverts what is under it, so the frame shows on light and dark parts alike.
  // LineTo leaves out its end point, so a corner is not inverted twice and lost.
  dc->SetROP2(R2_XORPEN);
  dc->SelectStockObject(WHITE_PEN);
  dc->SelectStockObject(NULL_BRUSH);
  dc->MoveTo(r.left, r.top);
  dc->LineTo(r.right - 1, r.top);
  dc->LineTo(r.right - 1, r.bottom - 1);
  dc->LineTo(r.left, r.bottom - 1);
  dc->LineTo(r.left, r.top);
  for (int h = 0; h < 8; ++h) {
    CRect box = HandleRect(h);
    dc->SetROP2(R2_COPYPEN);
    dc->FillSolidRect(&box, RGB(0, 0, 0));
    dc->SetROP2(R2_XORPEN);
    dc->Rectangle(&box);
  }
  // Also puts back the pen, brush and drawing mode changed above.
  dc->RestoreDC(saved);
}

// FALSE means that the pointer is not over the selection and the caller must choose the cursor.
BOOL CCaptureTracker::SetCursor(CWnd* wnd, UINT nHitTest) const {
  if (nHitTest != HTCLIENT) return FALSE;
  CPoint pt;
  ::GetCursorPos(&pt);
  wnd->ScreenToClient(&pt);
  int hit = HitTest(pt);
  if (hit == hitNothing) return FALSE;
  // Indexed by hit number: the eight handles in HandleRect's order, then the hand for the inside.
  static LPCSTR const cursors[9] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENS,
                                   IDC_SIZEWE,   IDC_SIZENS,   IDC_SIZEWE,   IDC_HAND};
  ::SetCursor(::LoadCursor(nullptr, cursors[hit]));
  return TRUE;
}

// Runs its own message loop until the button is released, the drag is cancelled or the capture is
// lost. It returns whether the rectangle changed. The button-up message is consumed here, so the
// window does not get it.
BOOL CCaptureTracker::Track(CWnd* wnd, CPoint point, BOOL) {
  int hit = HitTest(point);
  if (hit == hitNothing) return FALSE;
  CRect start = m_rect;
  start.NormalizeRect();
  m_rect = start;
  wnd->SetCapture();
  MSG msg;
  while (::GetCapture() == AfxHwndOf(wnd) && ::GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      // The casts to short keep the sign, as coordinates can be negative while the mouse is
      // captured.
      CPoint pt((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
      if (msg.hwnd != AfxHwndOf(wnd)) ::MapWindowPoints(msg.hwnd, AfxHwndOf(wnd), &pt, 1);
      // The offset is taken from the press point and applied to the starting rectangle, so steps
      // do not add up. Moving the right edge of 100..200 by -150 gives right = 50, which the final
      // normalizing turns into 50..100.
      int dx = pt.x - point.x, dy = pt.y - point.y;
      CRect r = start;
      if (hit == hitMiddle) {
        r.OffsetRect(dx, dy);
      } else {
        if (hit == hitTopLeft || hit == hitBottomLeft || hit == hitLeft) r.left += dx;
        if (hit == hitTopRight || hit == hitBottomRight || hit == hitRight) r.right += dx;
        if (hit == hitTopLeft || hit == hitTopRight || hit == hitTop) r.top += dy;
        if (hit == hitBottomLeft || hit == hitBottomRight || hit == hitBottom) r.bottom += dy;
      }
      m_rect = r;
      DrawTrackerRect(&r, wnd, nullptr, wnd);
      if (msg.message == WM_LBUTTONUP) break;
      continue;
    }
    // Escape and the right button both put the starting rectangle back.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      m_rect = start;
      break;
    }
    if (msg.message == WM_RBUTTONDOWN) {
      m_rect = start;
      break;
    }
    ::DispatchMessage(&msg);
  }
  if (::GetCapture() == AfxHwndOf(wnd)) ::ReleaseCapture();
  m_rect.NormalizeRect();
  return m_rect != start;
}

// ---- the tip box

BEGIN_MESSAGE_MAP(CCaptureTipEdit, CTevEdit)
  ON_WM_MOUSEMOVE()
  ON_WM_SETFOCUS()
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

void CCaptureTipEdit::OnMouseMove(UINT, CPoint) {
  // It jumps to the other top corner, out of the way of the selection.
  CRect r;
  GetWindowRect(&r);
  int x = m_bLeftSide ? 10 : m_nScreenWidth - 180;
  SetWindowPos(nullptr, x, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The flag names the corner for the next jump, so it flips after the move.
  m_bLeftSide = !m_bLeftSide;
  Default();
}

void CCaptureTipEdit::OnSetFocus(CWnd*) {
  // The edit control creates its caret while handling focus, so the caret can be hidden only
  // afterwards.
  Default();
  HideCaret();
}

HBRUSH CCaptureTipEdit::CtlColor(CDC* pDC, UINT) {
  pDC->SetBkMode(TRANSPARENT);
  return nullptr;
}

// Track calls this on each move. The sent WM_MOUSEMOVE refreshes the tip; its zero point is not
// taken for a corner, because OnMouseMove reads the point only while m_bDragging is set.
void CCatchScreenDlg::CTracker::DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) {
  m_pDlg->InvalidateScreen();
  m_pDlg->SendMessage(WM_MOUSEMOVE, 0, 0);
}

// ---- the dialog

BEGIN_MESSAGE_MAP(CCatchScreenDlg, CTevBaseDialog)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_BN_CLICKED(IDC_CAPTURE_OK, OnSave)
END_MESSAGE_MAP()

CCatchScreenDlg::CCatchScreenDlg(CWnd* parent)
    : CTevBaseDialog(IDD_CATCH_SCREEN, parent),
      m_nScreenWidth(::GetSystemMetrics(SM_CXSCREEN)),
      m_nScreenHeight(::GetSystemMetrics(SM_CYSCREEN)),
      m_bButtonDown(FALSE),
      m_bDragging(FALSE),
      m_bHasSelection(FALSE),
      m_start(0, 0),
      m_hCursor(::LoadCursor(nullptr, IDC_CROSS)) {
  m_tracker.m_pDlg = this;
  m_tip.m_nScreenWidth = m_nScreenWidth;
  // The screen is frozen before the dialog shows, so the dialog is never in its own picture.
  HDC screen = ::GetDC(nullptr);
  HBITMAP snap = ::CreateCompatibleBitmap(screen, m_nScreenWidth, m_nScreenHeight);
  HDC mem = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(mem, snap);
  ::BitBlt(mem, 0, 0, m_nScreenWidth, m_nScreenHeight, screen, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  // m_snapshot owns the bitmap from here on, after it was deselected above so that other DCs can
  // select it.
  m_snapshot.Attach(snap);
}

CCatchScreenDlg::~CCatchScreenDlg() {}

BOOL CCatchScreenDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // The tip must be subclassed before UpdateTip, which does nothing while m_tip has no window.
  m_tip.SubclassDlgItem(IDC_CAPTURE_TIP, this);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, m_nScreenWidth, m_nScreenHeight, SWP_SHOWWINDOW);
  m_tip.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  UpdateTip();
  SetDlgItemText(IDC_CAPTURE_TITLE, m_strTitle);
  SetDlgItemText(IDC_CAPTURE_SOURCE, m_strSource);
  HideDetails();
  return TRUE;
}

// These fields stay hidden until a double click inside the selection, and are hidden again when
// the selection is dropped.
void CCatchScreenDlg::HideDetails() {
  for (int id : {IDC_CAPTURE_TITLE, IDC_CAPTURE_SOURCE, IDC_CAPTURE_PROMPT, IDC_CAPTURE_OK})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
}

// Painting the snapshot as background is also what wipes the previous tracker frame and info box.
// The dialog covers the screen from its origin, so client points serve directly as snapshot
// positions.
BOOL CCatchScreenDlg::OnEraseBkgnd(CDC* pDC) {
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap* old = mem.SelectObject(&m_snapshot);
  CRect client;
  GetClientRect(&client);
  pDC->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
  return TRUE;
}

void CCatchScreenDlg::OnPaint() {
  CPaintDC dc(this);
  // The info box shows only while the button is held. The tracker is drawn after it, so the frame
  // and handles stay on top.
  if (m_bButtonDown && m_bHasSelection) {
    CRect r;
    m_tracker.GetTrueRect(&r);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    DrawInfoBox(&dc, r, cursor);
  }
  if (m_bHasSelection) m_tracker.Draw(&dc);
}

void CCatchScreenDlg::DrawInfoBox(CDC* dc, const CRect& r, CPoint cursor) {
  CFont font;
  font.CreatePointFont(90, "宋体");
  CFont* oldFont = dc->SelectObject(&font);
  dc->SetTextColor(RGB(0x93, 0x93, 0x93));
  dc->SetBkMode(TRANSPARENT);
  CBrush white(RGB(255, 255, 255));
  CBrush* oldBrush = dc->SelectObject(&white);
  TEXTMETRIC tm{};
  dc->GetTextMetrics(&tm);
  int lh = tm.tmHeight + tm.tmExternalLeading;
  int cx = dc->GetTextExtent("顶点位置  ", 10).cx;
  int x = cursor.x, y = cursor.y;
  // Six text lines high, above and to the right of the cursor. It flips to the left at the right
  // screen edge and below the cursor near the top: with lh = 12 and y = 50, 50 - 72 is negative,
  // so the box runs from 53 to 125.
  CRect box(x + 3, y - 6 * lh - 3, x + cx + 3, y - 3);
  if (x + cx >= dc->GetDeviceCaps(HORZRES)) {
    box.left = x - cx - 3;
    box.right = x - 3;
  }
  if (y - 6 * lh <= 0) {
    box.top = y + 3;
    box.bottom = y + 6 * lh + 3;
  }
  dc->Rectangle(&box);
  CString lines[6];
  lines[0] = " 顶点位置 ";
  lines[1].Format(" (%d,%d)", (int)r.left, (int)r.top);
  lines[2] = " 矩形大小 ";
  lines[3].Format(" (%d,%d)", r.Width(), r.Height());
  lines[4] = " 光标坐标 ";
  lines[5].Format(" (%d,%d)", (int)cursor.x, (int)cursor.y);
  for (int k = 0; k < 6; ++k) dc->TextOut(box.left, box.top + 2 + k * lh, lines[k]);
  // The old objects go back before font and brush are destroyed, since GDI objects must not be
  // deleted while selected.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldFont);
}

BOOL CCatchScreenDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT) {
  if (pWnd == this && m_bHasSelection && m_tracker.SetCursor(this, nHitTest)) return TRUE;
  ::SetCursor(m_hCursor);
  return TRUE;
}

void CCatchScreenDlg::InvalidateScreen() {
  CRect window;
  GetWindowRect(&window);
  ScreenToClient(&window);
  CRgn region;
  region.CreateRectRgnIndirect(&window);
  // While the tip is visible its area is left out, so it does not flicker as the background is
  // redrawn. With the button down the tip gets hidden, and the area under it needs repainting too.
  if (!m_bButtonDown && m_tip.GetSafeHwnd()) {
    CRect tip;
    m_tip.GetWindowRect(&tip);
    ScreenToClient(&tip);
    CRgn tipRegion;
    tipRegion.CreateRectRgnIndirect(&tip);
    region.CombineRgn(&region, &tipRegion, RGN_DIFF);
  }
  InvalidateRgn(&region, TRUE);
}

void CCatchScreenDlg::UpdateTip() {
  if (!m_tip.GetSafeHwnd()) return;
  m_tip.ShowWindow(m_bButtonDown ? SW_HIDE : SW_SHOW);
  m_tip.SetWindowText(CaptureTipText(m_bDragging, m_bHasSelection));
}

void CCatchScreenDlg::OnLButtonDown(UINT, CPoint point) {
  int hit = m_tracker.HitTest(point);
  // Set before InvalidateScreen, which decides by this flag whether to spare the tip's area.
  m_bButtonDown = TRUE;
  InvalidateScreen();
  // Without a selection a press starts a new one; on an existing one it starts tracking. A press
  // beside an existing selection changes nothing, so it is not lost by a stray click.
  if (hit == CCaptureTracker::hitNothing && !m_bHasSelection) {
    m_start = point;
    m_bDragging = TRUE;
    InvalidateScreen();
  } else if (hit != CCaptureTracker::hitNothing && m_bHasSelection) {
    m_tracker.Track(this, point, TRUE);
    // Track has swallowed the real button-up, so one is sent to clear m_bButtonDown and bring the
    // tip back.
    SendMessage(WM_LBUTTONUP);
    InvalidateScreen();
  }
  Default();
}

void CCatchScreenDlg::OnMouseMove(UINT, CPoint point) {
  if (m_bDragging) {
    // From a press at (100,100) to (300,200) this gives 101,101,300,200. Dragging up or left
    // leaves the sides swapped, which GetTrueRect sorts out. The selection exists only from the
    // first move on, so a plain click makes none.
    m_tracker.m_rect.SetRect(m_start.x + 1, m_start.y + 1, point.x, point.y);
    m_bHasSelection = TRUE;
    InvalidateScreen();
  }
  UpdateTip();
  Default();
}

void CCatchScreenDlg::OnLButtonUp(UINT, CPoint) {
  m_bButtonDown = FALSE;
  m_bDragging = FALSE;
  InvalidateScreen();
  UpdateTip();
  Default();
}

void CCatchScreenDlg::OnLButtonDblClk(UINT, CPoint point) {
  // Only reveals the fields, prompt and title around the top edge, source and button below the
  // bottom. Saving waits for the button.
  if (m_tracker.HitTest(point) == CCaptureTracker::hitMiddle) {
    CRect r;
    m_tracker.GetTrueRect(&r);
    struct Place {
      int id, y;
    } places[] = {{IDC_CAPTURE_PROMPT, (int)r.top - 30},
                  {IDC_CAPTURE_TITLE, (int)r.top - 10},
                  {IDC_CAPTURE_SOURCE, (int)r.bottom + 10},
                  {IDC_CAPTURE_OK, (int)r.bottom + 30}};
    for (const Place& p : places)
      if (CWnd* w = GetDlgItem(p.id)) {
        w->SetWindowPos(nullptr, r.left, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        w->ShowWindow(SW_SHOW);
      }
  }
  Default();
}

void CCatchScreenDlg::OnRButtonDown(UINT, CPoint) {
  if (m_bHasSelection) {
    m_bHasSelection = FALSE;
    // Reset along with the flag, because HitTest goes by the rectangle and would still find the
    // old one.
    m_tracker.m_rect.SetRect(-1, -1, -1, -1);
    InvalidateScreen();
  }
  HideDetails();
  UpdateTip();
  Default();
}

// Works in two steps: the first cancel drops the selection and keeps the dialog open, the next one
// closes it.
void CCatchScreenDlg::OnCancel() {
  HideDetails();
  if (m_bHasSelection) {
    m_bHasSelection = FALSE;
    m_bDragging = FALSE;
    m_tracker.m_rect.SetRect(-1, -1, -1, -1);
    InvalidateScreen();
    UpdateTip();
    return;
  }
  CTevBaseDialog::OnCancel();
}

BOOL CCatchScreenDlg::ChooseSavePath(CString& path) {
  CTevFileDialogBase dlg(FALSE, "*.bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "*.bmp|*.bmp||", this);
  if (dlg.DoModal() != IDOK) return FALSE;
  path = dlg.GetPathName();
  return TRUE;
}

// Returns TRUE only if the file was written. Cancelling the file dialog gives FALSE, yet the
// picture still goes to the clipboard.
BOOL CCatchScreenDlg::SaveSelection() {
  GetDlgItemText(IDC_CAPTURE_TITLE, m_strTitle);
  GetDlgItemText(IDC_CAPTURE_SOURCE, m_strSource);
  CRect r;
  m_tracker.GetTrueRect(&r);
  HBITMAP picture = ComposeCapture(Snapshot(), r, m_strTitle, m_strSource, TRUE);
  if (!picture) return FALSE;
  // The clipboard takes the bitmap; the file gets a copy of its pixels.
  CString path;
  bool chosen = ChooseSavePath(path) != FALSE;
  // The file is written while the bitmap is still ours. SetClipboardData hands the handle to the
  // system, so it is deleted here only if the clipboard could not be opened.
  BOOL saved = chosen && SaveCaptureBitmap(picture, path);
  if (OpenClipboard()) {
    ::EmptyClipboard();
    ::SetClipboardData(CF_BITMAP, picture);
    ::CloseClipboard();
  } else {
    ::DeleteObject(picture);
  }
  // A file that could not be written is said so, not reported as saved.
  if (chosen) MessageBox(saved ? "保存完毕！" : "保存失败！", "提示", MB_OK);
  return saved;
}

// IDOK tells the caller that the button was pressed, not that a file was written.
void CCatchScreenDlg::OnSave() {
  SaveSelection();
  EndDialog(IDOK);
}
