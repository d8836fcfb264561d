/*
 * Handles paint, non-client paint, context menu and system change messages for a status bar, and
 * sends the rest to the base class. WindowProc routes them to the private handlers.
 * m_clrBackground caches the colour last sent to the control, and creation and both paint handlers
 * call SyncBackgroundColor so that a changed style colour is picked up before drawing.
 */
#include "docking/UiStatusControlBar.h"

#include "docking/CommandManager.h"
#include "docking/PaintManager.h"
#include "docking/UiBarQueries.h"
#include "docking/UiBarsPopupMenu.h"
#include "docking/UiPopupMenuWnd.h"

IMPLEMENT_DYNCREATE(CUiStatusControlBar, CStatusBar)

void CUiStatusControlBar::SyncBackgroundColor() {
  COLORREF face = GetPaintManager()->GetColor(kClrFace);
  // Without a window nothing is cached, so the colour is still sent by the first call after
  // creation.
  if (face == m_clrBackground || !::IsWindow(m_hWnd)) return;
  m_clrBackground = face;
  SendMessage(SB_SETBKCOLOR, 0, (LPARAM)face);
}

CFrameWnd* CUiStatusControlBar::GetOwningFrame() const {
  CFrameWnd* frame = GetParentFrame();
  // A bar inside a mini frame belongs to the frame above that one.
  if (frame && UiBar::IsMiniFrame(frame)) frame = frame->GetParentFrame();
  return frame;
}

void CUiStatusControlBar::DrawBorders(CDC* pDC, CRect& rect) {
  BarBordersDrawInfo info(this, 1, m_dwStyle, rect);
  GetPaintManager()->DrawBarBorders(*pDC, info);
}

void CUiStatusControlBar::OnPaint() {
  SyncBackgroundColor();
  UpdateAllPanes(FALSE, TRUE);  // before the paint begins: the texts' invalidation is painted now
  CPaintDC dc(this);
  // The control paints its own background and texts into the DC already opened here; grip and pane
  // frames must follow or it would cover them.
  DefWindowProc(WM_PAINT, (WPARAM)dc.GetSafeHdc(), 0);
  CUiPaintManager* pm = GetPaintManager();
  CRect client;
  GetClientRect(&client);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  CWnd* top = GetTopLevelParent();
  // A maximized window cannot be sized by its corner, so it gets no grip.
  if (top && top->GetWindowPlacement(&wp) && wp.showCmd != SW_SHOWMAXIMIZED) {
    CRect grip(client);
    grip.left = grip.right - ::GetSystemMetrics(SM_CXVSCROLL);
    dc.FillSolidRect(&grip, pm->GetColor(kClrFace));
    CFont* old = dc.SelectObject(&pm->m_FontMarlett);
    COLORREF oldText = dc.SetTextColor(pm->GetColor(kClrText));
    int mode = dc.SetBkMode(TRANSPARENT);
    grip.OffsetRect(-2, -2);
    dc.DrawText("o", 1, &grip, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
    dc.SetBkMode(mode);
    dc.SetTextColor(oldText);
    dc.SelectObject(old);
  }
  // The null brush leaves the inside of GDI shapes unfilled, so framing cannot wipe the pane texts
  // through the selected brush.
  HGDIOBJ oldBrush = AfxHandleOf(dc.SelectStockObject(NULL_BRUSH));
  int count = (int)SendMessage(SB_GETPARTS, 0, 0);
  for (int i = (m_nOptions & 1) ? 0 : 1; i < count; ++i) {
    CRect pane;
    GetItemRect(i, &pane);
    BarBordersDrawInfo info(this, 2, 0, pane);
    pm->DrawBarBorders(dc, info);
  }
  ::SelectObject(dc.GetSafeHdc(), oldBrush);
  pm->ReleaseCachedDCs(this);
}

void CUiStatusControlBar::OnNcPaint() {
  SyncBackgroundColor();
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  ClientToScreen(&client);
  // Both rectangles become relative to the window corner, the client one first because the next
  // line zeroes window.left and window.top. With the window at (100, 500) and the client at (102,
  // 503), the excluded area starts at (2, 3), leaving only the border ring.
  client.OffsetRect(-window.left, -window.top);
  window.OffsetRect(-window.left, -window.top);
  CWindowDC dc(this);
  dc.ExcludeClipRect(&client);
  BarBordersDrawInfo info(this, 1, m_dwStyle, window);
  GetPaintManager()->DrawBarBorders(dc, info);
}

void CUiStatusControlBar::OnContextMenu(CPoint point) {
  if (UiBar::IsFrameInModalState(this)) return;
  CFrameWnd* frame = GetOwningFrame();
  if (!frame) {
    Default();
    return;
  }
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  CWnd* target = owner ? CWnd::FromHandle(owner) : GetParent();
  if (!target) return;
  auto* menu = new CUiPopupMenuWnd;
  if (!menu->CreateEmpty(target->m_hWnd) || !FillBarsPopupMenu(frame, menu, 3, this, WM_CONTEXTMENU) ||
      menu->GetItemCount() == 0) {
    delete menu;
    return;
  }
  target->SetFocus();
  // A menu that did not start tracking is freed here; a tracking one is left alone.
  if (!menu->Track(CUiPopupMenuWnd::TrackOfferDrawing, point.x, point.y)) delete menu;
}

LRESULT CUiStatusControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      LRESULT r = CStatusBar::WindowProc(message, wParam, lParam);
      if (r == -1) return -1;
      SetWindowPos(nullptr, 0, 0, 0, 0, 0x51B);
      SyncBackgroundColor();
      return 0;
    }
    case WM_PAINT: OnPaint(); return 0;
    case WM_NCPAINT: OnNcPaint(); return 0;
    case WM_CONTEXTMENU: OnContextMenu(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_THEMECHANGED: {
      LRESULT r = CStatusBar::WindowProc(message, wParam, lParam);
      RelaySystemChange(this, message, wParam, lParam);
      if (message == WM_SYSCOLORCHANGE || message == WM_SETTINGCHANGE) SyncBackgroundColor();
      return r;
    }
  }
  return CStatusBar::WindowProc(message, wParam, lParam);
}
