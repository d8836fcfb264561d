/*
 * Builds, places and paints a balloon that points at a menu item. Show creates the window on first
 * use, stores the track point and has CalcShape measure the text and build the outline. CalcShape
 * records in m_bTailFlags which sides the tail is on; Show reads these flags to place the window
 * and PaintContent to shift its content, so the fixed offsets in the three methods must be changed
 * together. Text and icon have to be set before Show, since the size is worked out there.
 */
#include "docking/UiPopupMenuTipWnd.h"

#include "docking/PaintManager.h"
#include "docking/UiPopupMenuWnd.h"

IMPLEMENT_DYNCREATE(CUiPopupMenuTipWnd, CUiPopupBaseWnd)

namespace {

// The information icon: a blue disc with a white "i", drawn here where the system has no picture
// for its stock icon.
HICON InformationIcon() {
  HICON hIcon = ::LoadIcon(nullptr, IDI_INFORMATION);
  ICONINFO ii{};
  if (hIcon != nullptr && ::GetIconInfo(hIcon, &ii)) {
    // GetIconInfo hands over copies of both bitmaps, which the caller has to delete.
    if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
    if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
    // The stock icon is shared and must not be destroyed, so a copy is returned that the owner can
    // pass to DestroyIcon.
    return ::CopyIcon(hIcon);
  }
  uint32_t px[256] = {};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double dx = x - 7.5, dy = y - 7.5;
      // The centre lies at 7.5, so in the outermost rows and columns one square alone is 56.25,
      // above 56, and they stay transparent.
      if (dx * dx + dy * dy > 56) continue;
      const bool dot = x >= 7 && x <= 8 && y >= 3 && y <= 4;
      const bool stem = x >= 7 && x <= 8 && y >= 6 && y <= 12;
      px[y * 16 + x] = (dot || stem) ? 0xFFFFFFFF : 0xFF2060C0;
    }
  return platform::IconFromArgb(16, 16, px, true, 8, 8);
}

}  // namespace

CUiPopupMenuTipWnd::CUiPopupMenuTipWnd() {
  m_nAnimationKind = AnimNone;
  m_bAnimFlags |= 1;
  // Set directly and not through SetIcon, so the default size of 16 by 16 stays and the picture is
  // scaled to it when drawn.
  m_hIcon = InformationIcon();
}

CUiPopupMenuTipWnd::~CUiPopupMenuTipWnd() {
  if (m_hIcon != nullptr) ::DestroyIcon(m_hIcon);
}

void CUiPopupMenuTipWnd::SetText(LPCSTR sText) {
  // Null is taken as an empty text.
  m_sText = sText ? sText : "";
  m_sText.Trim();
}

// Takes ownership of the icon: it is destroyed by the next call or by the destructor.
void CUiPopupMenuTipWnd::SetIcon(HICON hIcon) {
  if (m_hIcon != nullptr) ::DestroyIcon(m_hIcon);
  m_hIcon = hIcon;
  m_nIconWidth = m_nIconHeight = 0;
  if (hIcon != nullptr) {
    ICONINFO ii{};
    if (::GetIconInfo(hIcon, &ii)) {
      // The hotspot of an icon is its centre, so doubling it gives the size: 16 means 32 pixels.
      // If that yields 0, the bitmap is measured instead.
      m_nIconWidth = (int)ii.xHotspot * 2;
      m_nIconHeight = (int)ii.yHotspot * 2;
      if (m_nIconWidth == 0 || m_nIconHeight == 0) {
        BITMAP bm{};
        ::GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof(bm), &bm);
        m_nIconWidth = bm.bmWidth;
        m_nIconHeight = bm.bmHeight;
      }
      if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
      if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
    }
  }
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

bool CUiPopupMenuTipWnd::CalcShape(CDC& dc, CRgn& rgn, CSize& size) {
  CUiPaintManager* pm = GetPaintManager();
  CFont* oldFont = dc.SelectObject(&pm->m_FontNormal);
  CRect rcText(0, 0, 0, 0);
  dc.DrawText(m_sText, &rcText, DT_CALCRECT | DT_LEFT | DT_TOP);
  dc.SelectObject(oldFont);
  // The margins are 12 at the sides and 10 above and below. A text of 100 by 16 with a 16 pixel
  // icon gives W = 100 + 24 + 21 = 145 and H = 36.
  int W = rcText.Width() + 24, H = rcText.Height() + 20;
  if (m_hIcon != nullptr) {
    W += m_nIconWidth + 5;
    H = std::max(H, m_nIconHeight);
  }
  // The tail hangs from the lower right corner by default, its tip 15 pixels below the bubble.
  POINT tail[3] = {{W - 12, H - 10}, {W - 12, H + 15}, {W - 37, H - 10}};
  m_bTailFlags = 0;
  const MonitorAreas areas = CUiPaintManager::GetMonitorAreas(::GetParent(m_hWnd) ? ::GetParent(m_hWnd) : m_hWnd);
  const CRect area = CUiPopupMenuWnd::g_bMenuFitToWorkArea ? areas.m_rcWork : areas.m_rcMonitor;
  // The balloon would cross the left edge of the screen, so the tail moves to the left side and
  // Show places the window to the right.
  if (m_ptTrack.x - W < area.left) {
    m_bTailFlags |= TailLeft;
    tail[0] = {12, H - 10};
    tail[1] = {12, H + 15};
    tail[2] = {37, H - 10};
  }
  CRgn bubble, triangle;
  bubble.CreateRoundRectRgn(0, 0, W, H, 12, 10);
  if (m_ptTrack.y - H - 20 < area.top) {
    m_bTailFlags |= TailTop;
    tail[0].y = 10;
    tail[1].y = -15;
    tail[2].y = H - 20;
  }
  triangle.CreatePolygonRgn(tail, 3, ALTERNATE);
  rgn.DeleteObject();
  rgn.CreateRectRgn(0, 0, 0, 0);
  rgn.CombineRgn(&bubble, &triangle, RGN_OR);
  // A tail on top reaches up to -15; the shift by 25 brings the region back to positive
  // coordinates, with the tip at 10 and the bubble starting at 25.
  if (m_bTailFlags & TailTop) rgn.OffsetRgn(0, 25);
  size = CSize(W, H + 25);
  return true;
}

bool CUiPopupMenuTipWnd::Show(CWnd* pOwner, const RECT& rcItem) {
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) {
    LPCSTR cls = AfxRegisterWndClass(CS_SAVEBITS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    if (!CreateEx(WS_EX_TOPMOST, cls, "", WS_POPUP, 0, 0, 0, 0, pOwner ? pOwner->m_hWnd : nullptr, nullptr))
      return false;
  }
  CRect rc(rcItem);
  rc.NormalizeRect();
  m_rcExclude = rc;
  // Has to be set before CalcShape, which compares this point with the screen edges.
  m_ptTrack = CPoint(rc.left + 6, rc.top + 6);
  CRgn rgn;
  CSize size;
  {
    CClientDC dc(this);
    CalcShape(dc, rgn, size);
  }
  // The system owns the region after this call, hence Detach.
  SetWindowRgn((HRGN)rgn.Detach(), TRUE);
  CPoint p = m_ptTrack;
  const int w = size.cx, h = size.cy;
  // By default the tail's tip lands on the track point: for x 406 and w 145 the window starts at
  // 273, and the tip at 133 within it is 406 again. The flags move the tip near the item's right
  // or bottom edge instead.
  if (m_bTailFlags & TailLeft) p.x += rc.Width() + w - 36;
  if (m_bTailFlags & TailTop) p.y += rc.Height() + h - 36;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, p.x - w + 12, p.y - h + 10, w, h, SWP_NOACTIVATE);
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  // Placing the window did not show it. Setting the same timer again restarts the second, so
  // moving on to another item delays the tip anew.
  SetTimer(kTimerTipDelay, 1000, nullptr);
  return true;
}

void CUiPopupMenuTipWnd::Hide() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
    // Without this a tip still waiting for its delay could appear after it was hidden.
    KillTimer(kTimerTipDelay);
    ShowWindow(SW_HIDE);
  }
  m_rcExclude.SetRectEmpty();
}

void CUiPopupMenuTipWnd::PaintContent(CDC& dc, bool) {
  CUiPaintManager* pm = GetPaintManager();
  CRgn rgn;
  // GetWindowRgn copies into an existing region, so one has to be created first.
  rgn.CreateRectRgn(0, 0, 0, 0);
  if (::GetWindowRgn(m_hWnd, (HRGN)rgn.GetSafeHandle()) == ERROR) {
    CRect rc;
    GetClientRect(&rc);
    rgn.SetRectRgn(&rc);
  }
  CBrush back(pm->GetColor(COLOR_INFOBK)), face(pm->GetColor(COLOR_3DFACE)), dark(pm->GetColor(COLOR_3DDKSHADOW));
  dc.FillRgn(&rgn, &back);
  dc.FrameRgn(&rgn, &face, 3, 3);
  // Drawn over the 3 pixel frame, which leaves a dark outline with a lighter band inside it.
  dc.FrameRgn(&rgn, &dark, 1, 1);
  CRect rcText;
  GetClientRect(&rcText);
  // The 17 is the left margin of 12 plus the gap of 5 that CalcShape allowed for beside the icon.
  rcText.left += m_hIcon ? m_nIconWidth + 17 : 12;
  rcText.top += 10;
  if (m_bTailFlags & TailTop) rcText.OffsetRect(0, 25);
  CFont* oldFont = dc.SelectObject(&pm->m_FontNormal);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc.SetTextColor(pm->GetColor(COLOR_INFOTEXT));
  dc.DrawText(m_sText, &rcText, DT_LEFT | DT_TOP);
  dc.SetTextColor(oldColor);
  dc.SetBkMode(oldMode);
  dc.SelectObject(oldFont);
  if (m_hIcon != nullptr)
    ::DrawIconEx(dc, 12, (m_bTailFlags & TailTop) ? 35 : 10, m_hIcon, m_nIconWidth, m_nIconHeight, 0, nullptr, DI_NORMAL);
}
