/*
 * Shows a short message in a topmost window that grows out of a screen edge, waits, shrinks again
 * and destroys itself. Show picks the edge from the work area, StartSlide creates the window and
 * starts the first timer, and OnTimer then carries it from phase to phase, with m_nStep as the
 * current height in pixels. The notify window gets one registered message at the end: WPARAM is 0
 * when the time ran out, or the data length after a click or Enter. Any data must be set before
 * that point.
 */
#include "uikit/QvStatusBarMsgWnd.h"

#include <cstring>
#include "globals/Messages.h"

namespace {
enum : UINT_PTR { kTimerSlideIn = 100, kTimerSlideOut = 101, kTimerStay = 102 };
}

UINT CQvStatusBarMsgWnd::SendParentMessage() {
  return g_nMsgStatusBarMsgWndParent;
}

BEGIN_MESSAGE_MAP(CQvStatusBarMsgWnd, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSEHOVER()
  ON_WM_MOUSELEAVE()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CQvStatusBarMsgWnd* CQvStatusBarMsgWnd::CreateStatusBarMsgWnd(LPCSTR text, int width, int height, int stayTime,
                                                              int stepTime, const RECT& textRect, CWnd* notifyWnd) {
  // Must live on the heap, because the frame deletes itself once its window is destroyed; the
  // caller must not delete it or use the pointer after that.
  return new CQvStatusBarMsgWnd(text, width, height, stayTime, stepTime, textRect, notifyWnd);
}

CQvStatusBarMsgWnd::CQvStatusBarMsgWnd(LPCSTR text, int width, int height, int stayTime, int stepTime,
                                       const RECT& textRect, CWnd* notifyWnd)
    : m_nWidth(width),
      m_nHeight(height),
      m_nStayTime(stayTime),
      m_nStepTime(stepTime),
      m_strText(text ? text : ""),
      m_pNotifyWnd(notifyWnd),
      m_hNotifyWnd(AfxHwndOf(notifyWnd)),
      m_rcText(textRect) {}

CQvStatusBarMsgWnd::~CQvStatusBarMsgWnd() { delete[] m_pData; }

// Keeps a private copy, so the caller may free its buffer at once. Null or a length of zero or
// less leaves the earlier data in place. The source must not be the buffer already held, which is
// freed before the copy.
void CQvStatusBarMsgWnd::SetData(const void* data, int length) {
  if (!data || length <= 0) return;
  delete[] m_pData;
  m_pData = new BYTE[(size_t)length];
  memcpy(m_pData, data, (size_t)length);
  m_nDataLength = length;
}

// Finds the taskbar by comparing the primary screen with its work area. On a 1920 x 1080 screen, a
// work area ending at 1040 with full width means a bar at the bottom; one starting at y 40 means
// the top; one starting at x 60 with y 0 means the left. Everything else, such as a bar on the
// right or a hidden one, uses the bottom right corner.
BOOL CQvStatusBarMsgWnd::Show() {
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  if (work.right - work.left == cx && work.bottom < cy) return StartSlide(kBottom);
  if (work.left == 0 && work.top != 0) return StartSlide(kTop);
  if (work.top == 0 && work.left != 0) return StartSlide(kLeft);
  return StartSlide(kOther);
}

BOOL CQvStatusBarMsgWnd::ShowAtBottomRight() { return StartSlide(kOther); }

BOOL CQvStatusBarMsgWnd::StartSlide(int placement) {
  m_nPlacement = placement;
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  bool visible = placement == kTop || placement == kLeft;
  if (!m_hWnd) {
    DWORD style = WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0);
    // The notify window becomes the owner, so the system destroys this window along with it. The
    // size starts at zero and PlaceStep gives it its first real one.
    if (!Create(nullptr, m_strText, style, CRect(0, 0, 0, 0), CWnd::FromHandle(m_hNotifyWnd))) return FALSE;
  }
  switch (placement) {
    case kTop:
      m_nLeft = work.right - m_nWidth;
      m_nTop = work.top;
      m_nRight = work.right;
      m_nBottom = work.top + m_nHeight;
      break;
    case kLeft:
      m_nLeft = work.left;
      m_nTop = work.bottom - m_nHeight;
      m_nRight = work.left + m_nWidth;
      m_nBottom = work.bottom;
      break;
    // kBottom and kOther share this corner. For a work area of 1920 x 1040 and a 200 x 120
    // message, the left is 1720 and the bottom 1040.
    default:
      m_nLeft = work.right - m_nWidth;
      m_nTop = work.bottom - m_nHeight;
      m_nRight = work.right;
      m_nBottom = work.bottom;
  }
  m_nStep = 0;
  // Each tick adds one pixel, so the slide's length in time grows with the height as well as with
  // the step time.
  return SetTimer(kTimerSlideIn, (UINT)m_nStepTime, nullptr) != 0;
}

int CQvStatusBarMsgWnd::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  // Windows caches the frame's measurements, so SWP_FRAMECHANGED is needed for the removed caption
  // to take effect.
  ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
  LOGFONT lf{};
  CClientDC dc(this);
  // Ten points in pixels: at 96 dpi, 10 * 96 / 72 rounds to 13. The minus sign asks for character
  // height instead of cell height.
  lf.lfHeight = -::MulDiv(10, dc.GetDeviceCaps(LOGPIXELSY), 72);
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpyn(lf.lfFaceName, "Arial", LF_FACESIZE);
  m_fontPlain.CreateFontIndirect(&lf);
  lf.lfUnderline = TRUE;
  m_fontLink.CreateFontIndirect(&lf);
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  return 0;
}

// Slides by changing the height, not by moving a full-size window. At the top the upper edge stays
// fixed and the window grows down. Elsewhere the lower edge stays 5 pixels above m_nBottom: with a
// bottom of 1040 and step 30, the window runs from 1005 to 1035.
void CQvStatusBarMsgWnd::PlaceStep() {
  switch (m_nPlacement) {
    case kTop:
      ::SetWindowPos(m_hWnd, HWND_TOPMOST, m_nLeft, m_nTop, m_nWidth - 10, m_nStep, SWP_SHOWWINDOW);
      break;
    case kLeft:
      ::SetWindowPos(m_hWnd, HWND_TOPMOST, m_nLeft + 10, m_nBottom - m_nStep - 5, m_nWidth, m_nStep, SWP_SHOWWINDOW);
      break;
    default:
      ::SetWindowPos(m_hWnd, HWND_TOPMOST, m_nLeft, m_nBottom - m_nStep - 5, m_nWidth - 10, m_nStep, SWP_SHOWWINDOW);
  }
}

void CQvStatusBarMsgWnd::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case kTimerSlideIn:
      // For a height of 120, ticks 1 to 120 place the window and tick 121 starts the stay, leaving
      // m_nStep at 121. The first slide-out tick therefore brings it back to 120, the full height.
      if (++m_nStep <= m_nHeight) {
        PlaceStep();
      } else {
        KillTimer(kTimerSlideIn);
        SetTimer(kTimerStay, (UINT)m_nStayTime, nullptr);
      }
      break;
    case kTimerStay:
      KillTimer(kTimerStay);
      SetTimer(kTimerSlideOut, (UINT)m_nStepTime, nullptr);
      break;
    case kTimerSlideOut:
      if (--m_nStep > 0) {
        PlaceStep();
        break;
      }
      KillTimer(kTimerSlideOut);
      // SendMessage returns only after the receiver has finished, so m_pData is still valid there.
      // The receiver must copy what it wants to keep, as the destructor frees the buffer.
      if (m_hNotifyWnd && ::IsWindow(m_hNotifyWnd))
        ::SendMessage(m_hNotifyWnd, SendParentMessage(), 0, (LPARAM)m_pData);
      DestroyWindow();  // the frame deletes itself
      break;
    default:
      Default();
  }
}

void CQvStatusBarMsgWnd::DrawMessage(CDC* dc) {
  CFont* old = dc->SelectObject(m_bHovered ? &m_fontLink : &m_fontPlain);
  dc->SetBkMode(TRANSPARENT);
  CRect r = m_rcText;
  dc->DrawText(m_strText, &r, DT_CENTER | DT_WORDBREAK);
  // The font is a member that outlives the DC, so it must be deselected before the DC goes away.
  dc->SelectObject(old);
}

void CQvStatusBarMsgWnd::OnPaint() {
  CPaintDC dc(this);
  DrawMessage(&dc);
}

void CQvStatusBarMsgWnd::OnSize(UINT, int, int) {
  Default();
  // Draws at once on each size change, so the text keeps up with the slide without waiting for a
  // paint message.
  CClientDC dc(this);
  DrawMessage(&dc);
}

void CQvStatusBarMsgWnd::OnMouseMove(UINT, CPoint) {
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  // A tracking request ends once its message has been sent, so each mouse move asks again. The
  // hover message underlines the text and the leave message restores it.
  tme.dwFlags = TME_HOVER | TME_LEAVE;
  tme.hwndTrack = m_hWnd;
  tme.dwHoverTime = 1;
  ::TrackMouseEvent(&tme);
}

void CQvStatusBarMsgWnd::OnMouseHover(UINT, CPoint) {
  if (m_bHovered) return;
  m_bHovered = 1;
  Invalidate();
}

void CQvStatusBarMsgWnd::OnMouseLeave() {
  m_bHovered = 0;
  Invalidate();
}

BOOL CQvStatusBarMsgWnd::OnSetCursor(CWnd*, UINT nHitTest, UINT) {
  if (nHitTest == HTCLIENT) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
  }
  return (BOOL)Default();
}

void CQvStatusBarMsgWnd::OnLButtonDown(UINT, CPoint) {
  // Without a notify window a click does nothing and the message runs its normal time.
  if (!m_hNotifyWnd) return;
  KillTimer(kTimerSlideOut);
  if (::IsWindow(m_hNotifyWnd))
    ::SendMessage(m_hNotifyWnd, SendParentMessage(), (WPARAM)m_nDataLength, (LPARAM)m_pData);
  DestroyWindow();
}

void CQvStatusBarMsgWnd::OnKeyDown(UINT nChar, UINT, UINT) {
  if (nChar == VK_RETURN)
    SendMessage(WM_LBUTTONDOWN, 0, 0);
  else
    Default();
}
