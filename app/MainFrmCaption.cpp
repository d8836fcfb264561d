// The main window's caption: created without caption bits, it gains them only while maximised and
// then lets the menu bar (which draws the program's caption) cover the caption strip. Only the
// frame's own title code changes the window text.
#include "app/MainFrameBars.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "chartbase/PublicData.h"
#include "mfc/NonClientPaint.h"

namespace {

// The private wParam with which the frame sets its own text.
constexpr WPARAM kOwnText = 12;
constexpr DWORD kFullScreenSwitch = 0x100;

// The active state last painted; WM_NCACTIVATE compares against it to avoid repainting an
// unchanged caption.
int g_nLastCaptionActive = 0;

BOOL FullScreen() { return GetPublicData()->TestSwitch(kFullScreenSwitch); }

// The frame paints its own border unless bit 2 is set without bit 8.
BOOL OwnsBorder(WORD flags) { return (flags & 8) || !(flags & 2); }

}  // namespace

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (MainMenuBarDrawsCaption() && !(m_wStyleFlags & 2) && !(m_wStyleFlags & 8))
    cs.style = (cs.style & 0xFF3FBFFF) | 3;
  return CMDIFrameWnd::PreCreateWindow(cs) ? TRUE : FALSE;
}

void CMainFrame::SetOwnWindowText(LPCSTR text) { WindowProc(WM_SETTEXT, kOwnText, (LPARAM)text); }

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      // Text set from outside is dropped. The SetWindowText in UpdateTitleForDocument also arrives
      // with wParam 0 and ends here.
      if (wParam != kOwnText) return 0;
      return CMDIFrameWnd::WindowProc(message, 0, lParam);
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_MDIACTIVATE:
      // Neither MFC nor the default window procedure sees these three messages.
      return 0;
    case WM_GETMINMAXINFO: {
      CMDIFrameWnd::WindowProc(message, wParam, lParam);
      // Set after the base call so that it stands, letting the window shrink to any height.
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.y = 0;
      if (!g_bAppClosing && !FullScreen() && MainMenuBarDrawsCaption()) {
        const LONG style = ::GetWindowLong(m_hWnd, GWL_STYLE);
        // The caption bits follow the zoom state: added when maximised, removed when restored,
        // left alone when minimised.
        if (::IsZoomed(m_hWnd) && !(style & WS_CAPTION))
          ::SetWindowLong(m_hWnd, GWL_STYLE, style | WS_CAPTION);
        else if (!::IsZoomed(m_hWnd) && !::IsIconic(m_hWnd) && (style & WS_CAPTION))
          ::SetWindowLong(m_hWnd, GWL_STYLE, style & ~WS_CAPTION);
      }
      return 0;
    }
    case WM_NCACTIVATE: {
      if (!MainMenuBarDrawsCaption()) break;
      int active = (int)wParam;
      // A disabled frame, as under a modal dialog, is drawn inactive.
      if (!IsWindowEnabled()) active = 0;
      // Answering 1 lets the activation go ahead without a repaint.
      if (active == g_nLastCaptionActive) return 1;
      CFrameWnd* child = GetActiveFrame();
      if (child && child != this) {
        ::SendMessage(child->m_hWnd, WM_NCACTIVATE, active, 0);
        ::SendMessage(child->m_hWnd, WM_NCPAINT, 0, 0);
      }
      g_nLastCaptionActive = active;
      ::SendMessage(m_hWnd, WM_NCPAINT, 0, 0);
      return 1;
    }
    default:
      break;
  }
  return CMDIFrameWnd::WindowProc(message, wParam, lParam);
}

void CMainFrame::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  if (!MainMenuBarDrawsCaption() || !OwnsBorder(m_wStyleFlags)) {
    Default();
    return;
  }
  if (FullScreen()) return;  // the whole window is client area
  if (::IsZoomed(m_hWnd)) {
    // Returning without Default leaves the proposed rectangle as it is, so the whole window
    // becomes client area.
    if (lpncsp->rgrc[0].top >= 0) return;
    Default();
    // Moves the client top over the caption strip: if Default turned a top of -8 into 22, those 22
    // rows become client area too.
    lpncsp->rgrc[0].top = 0;
    lpncsp->rgrc[0].bottom -= 1;
    return;
  }
  (void)bCalcValidRects;
  Default();
}

void CMainFrame::OnNcPaint() {
  if (!MainMenuBarDrawsCaption() || !::IsZoomed(m_hWnd) || !OwnsBorder(m_wStyleFlags)) {
    Default();
    return;
  }
  PaintOwnBorder(this, [this](CDC* dc, CRect& rect) { PaintFrameBorder(dc, rect); });
}

void CMainFrame::PaintFrameBorder(CDC* dc, CRect& rect) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const int b = 2 * ::GetSystemMetrics(SM_CYBORDER);
  const int height = rect.bottom - b - (rect.top + b);
  // Two passes one pixel apart widen each 4-pixel strip to 5: the left one covers columns 0 to 3,
  // then 1 to 4.
  for (int shift = 0; shift < 2; ++shift) {
    dc->FillSolidRect(shift, rect.top + b, 4, height, face);
    dc->FillSolidRect(0, shift, rect.right, 4, face);
    dc->FillSolidRect(0, rect.bottom - 1 + shift, rect.right, -4, face);
  }
  // The rectangle is the caller's own, so it gets back the area inside the border; the right edge
  // stays.
  rect.left += 2 * ::GetSystemMetrics(SM_CXBORDER);
  rect.top += b;
  rect.bottom -= b;
}

// Constructing the CPaintDC validates the update region; without it WM_PAINT would keep coming.
void CMainFrame::OnPaint() { CPaintDC dc(this); }

void CMainFrame::LoadTitlePrefix(BOOL bSetText) {
  char text[256] = {};
  if (::LoadString(AfxGetResourceHandle(), IDR_MAINFRAME, text, sizeof text) > 0) m_strTitlePrefix = text;
  if (bSetText) SetOwnWindowText(CString(m_strTitlePrefix));
}

void CMainFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!(::GetWindowLong(m_hWnd, GWL_STYLE) & FWS_ADDTOTITLE)) return;
  m_strTitle = m_strTitlePrefix;
  CFrameWnd* child = GetActiveFrame();
  BOOL maximized = FALSE;
  if (child != this) maximized = ::IsZoomed(child->m_hWnd);
  CDocument* doc = GetActiveDocument();
  if (!doc && child != this) doc = child->GetActiveDocument();
  // The document's title is used only for a child that is not maximised; otherwise the child's own
  // frame title is.
  if (bAddToTitle && child != this && !maximized && doc) {
    UpdateTitleForDocument(doc->GetTitle());
    return;
  }
  if (child != this) {
    CString title = child->GetTitle();
    // Null rather than an empty string, so no bare " - " is added.
    UpdateTitleForDocument(title.IsEmpty() ? nullptr : (LPCSTR)title);
  } else {
    UpdateTitleForDocument(nullptr);
  }
}

void CMainFrame::UpdateTitleForDocument(LPCSTR lpszDocName) {
  CString text;
  CString number;
  if (m_nWindow > 0) number.Format(":%d", m_nWindow);
  // For document A in window 2 and title P, the prefix style gives "A:2 - P", the other "P - A:2".
  if (::GetWindowLong(m_hWnd, GWL_STYLE) & FWS_PREFIXTITLE) {
    if (lpszDocName) text = CString(lpszDocName) + number + " - ";
    text += m_strTitle;
  } else {
    text = m_strTitle;
    if (lpszDocName) text += CString(" - ") + lpszDocName + number;
  }
  // The window keeps its prefix text: only the frame title, which the caption draws, changes.
  ::SetWindowText(m_hWnd, text);
}

void CMainFrame::RedrawCaption(CFrameWnd* page, LPCSTR) {
  // The page only decides whether to redraw; the text is not used.
  if (page) RedrawMainMenuBar(this);
}
