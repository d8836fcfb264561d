#include "mfc/ReBar.h"

#include "mfc/GdiObject.h"

IMPLEMENT_DYNAMIC(CReBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CReBar, CControlBar)

BOOL CReBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(REBARCLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID);
}

BEGIN_MESSAGE_MAP(CReBar, CControlBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_NOTIFY_REFLECT(RBN_HEIGHTCHANGE, OnHeightChange)
END_MESSAGE_MAP()

CReBar::CReBar() { SetBorders(); }

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
  // The control draws its own edges and the frame places it, so it neither aligns nor sizes itself.
  m_dwStyle = (dwStyle & CBRS_ALL) & ~CBRS_BORDER_ANY;
  dwStyle &= ~CBRS_ALL;
  dwStyle |= dwCtrlStyle | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE;
  return CWnd::Create(REBARCLASSNAME, nullptr, dwStyle | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CReBar::AddBand(CWnd* pBar, REBARBANDINFO* pRBBI) {
  if (pBar == nullptr || pBar->m_hWnd == nullptr) return FALSE;
  CSize size;
  if (CControlBar* pControlBar = DYNAMIC_DOWNCAST(CControlBar, pBar)) {
    size = pControlBar->CalcFixedLayout(FALSE, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
  } else {
    CRect rect;
    pBar->GetWindowRect(&rect);
    size = rect.Size();
  }
  pRBBI->cbSize = sizeof(REBARBANDINFO);
  pRBBI->fMask |= RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE;
  pRBBI->hwndChild = pBar->m_hWnd;
  pRBBI->cxMinChild = (UINT)size.cx;
  pRBBI->cyMinChild = (UINT)size.cy;
  pRBBI->cx = pRBBI->cxIdeal = (UINT)size.cx;
  return GetReBarCtrl().InsertBand((UINT)-1, pRBBI);
}

BOOL CReBar::AddBar(CWnd* pBar, LPCSTR pszText, CBitmap* pbmp, DWORD dwStyle) {
  REBARBANDINFO rbbi{};
  rbbi.fMask = RBBIM_STYLE;
  rbbi.fStyle = dwStyle;
  if (pszText != nullptr) {
    rbbi.fMask |= RBBIM_TEXT;
    rbbi.lpText = const_cast<LPSTR>(pszText);
  }
  if (pbmp != nullptr) {
    rbbi.fMask |= RBBIM_BACKGROUND;
    rbbi.hbmBack = (HBITMAP)AfxHandleOf(pbmp);
  }
  return AddBand(pBar, &rbbi);
}

BOOL CReBar::AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCSTR pszText, DWORD dwStyle) {
  REBARBANDINFO rbbi{};
  rbbi.fMask = RBBIM_STYLE | RBBIM_COLORS;
  rbbi.fStyle = dwStyle;
  rbbi.clrFore = clrFore;
  rbbi.clrBack = clrBack;
  if (pszText != nullptr) {
    rbbi.fMask |= RBBIM_TEXT;
    rbbi.lpText = const_cast<LPSTR>(pszText);
  }
  return AddBand(pBar, &rbbi);
}

CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CRect rect;
  GetWindowRect(&rect);
  // Stretched along the top the bands wrap for the frame's width; lay them out for it first so
  // that the height answered is the one the bar will have there.
  CWnd* pParent = GetParent();
  if (bStretch && bHorz && pParent != nullptr) {
    CRect client;
    pParent->GetClientRect(&client);
    if (client.Width() != rect.Width())
      SetWindowPos(nullptr, 0, 0, client.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, bHorz);
  int height = (int)GetReBarCtrl().GetBarHeight() - inside.Height();
  return CSize(bStretch && bHorz ? 32767 : rect.Width(), height);
}

void CReBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void CReBar::OnPaint() { Default(); }

BOOL CReBar::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }

void CReBar::OnHeightChange(NMHDR*, LRESULT* pResult) {
  // The frame makes room for the new height; inside its own layout it does so once that is done.
  if (CFrameWnd* pFrame = GetParentFrame(); pFrame != nullptr && m_hWnd != nullptr && IsWindowVisible()) {
    if (pFrame->m_bInRecalcLayout) pFrame->DelayRecalcLayout();
    else pFrame->RecalcLayout();
  }
  *pResult = 0;
}
