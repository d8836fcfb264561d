/*
 * Paints a push button itself and follows the mouse to choose its look. The mouse handlers set
 * m_bHover and m_bHeld, and DrawItem reads them together with the item state Windows passes in.
 * The pushed state stays in the native control, is changed with BM_SETSTATE and is read back with
 * GetState. Most handlers end in or contain Default, which leaves clicking itself to the native
 * button.
 */
#include "uikit/TevShadeButton.h"

#include "uikit/QvDataTip.h"

IMPLEMENT_DYNAMIC(CTevShadeButton, CButton)

BEGIN_MESSAGE_MAP(CTevShadeButton, CButton)
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CTevShadeButton::CTevShadeButton() : m_bHover(0), m_bHeld(0), m_crText(::GetSysColor(COLOR_BTNTEXT)), m_nEdge(0) {}

// A button still attached is destroyed along with this object; calling UnsubclassSkin first lets
// the window live on.
CTevShadeButton::~CTevShadeButton() { DestroyWindow(); }

BOOL CTevShadeButton::SubclassSkin(HWND hWnd) {
  // The low four style bits hold the button type. They are replaced by BS_OWNERDRAW so that
  // painting reaches DrawItem, and the other bits stay: a style ending in 0x1 then ends in 0xB.
  if (!SubclassWindow(hWnd)) return FALSE;
  ::SetWindowLong(hWnd, GWL_STYLE, (::GetWindowLong(hWnd, GWL_STYLE) & ~0xF) | BS_OWNERDRAW);
  return TRUE;
}

void CTevShadeButton::UnsubclassSkin() {
  if (m_hWnd) UnsubclassWindow();
}

COLORREF CTevShadeButton::SetTextColor(COLORREF color) {
  COLORREF old = m_crText;
  m_crText = color;
  return old;
}

BOOL CTevShadeButton::DrawBackground(CDC* pDC, LPRECT lpRect, int state) {
  if (!pDC) return FALSE;
  if (state == 2) {
    // A held button with the focus keeps the face painted before and gets just the frame again.
    if (!m_bHeld) pDC->FillSolidRect(lpRect, ::GetSysColor(COLOR_INFOBK));
  } else {
    pDC->FillSolidRect(lpRect, ::GetSysColor(state == 1 ? COLOR_WINDOW : COLOR_BTNFACE));
  }
  CBrush black(RGB(0, 0, 0));
  pDC->FrameRect(lpRect, &black);
  return TRUE;
}

bool CTevShadeButton::CursorOverMe() const {
  POINT pt;
  ::GetCursorPos(&pt);
  // Asks which window lies under the cursor, so a part of the button covered by another window
  // does not count as over it.
  return ::WindowFromPoint(pt) == m_hWnd;
}

void CTevShadeButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  // While held with the capture, the pushed look follows the cursor; the state change repaints.
  if (m_bHeld && ::GetCapture() == m_hWnd) {
    bool pushed = (GetState() & BST_PUSHED) != 0;
    bool over = CursorOverMe();
    if (over && !pushed) {
      SendMessage(BM_SETSTATE, 1);
      // This pass paints nothing, as its itemState is already out of date; the state change brings
      // another one.
      return;
    }
    if (!over && pushed) {
      SendMessage(BM_SETSTATE, 0);
      return;
    }
  }
  CDC* dc = CDC::FromHandle(dis->hDC);
  CRect rc = dis->rcItem;
  CString caption;
  GetWindowText(caption);
  // Font, text colour and background mode are all put back by RestoreDC, so each way out below
  // this line has to call it.
  int saved = dc->SaveDC();
  dc->SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  dc->SetBkMode(TRANSPARENT);
  const UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (dis->itemState & ODS_DISABLED) {
    DrawBackground(dc, &rc, 0);
    if (m_nEdge) dc->DrawEdge(&rc, EDGE_RAISED, BF_RECT);
    CRect t = rc;
    dc->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    dc->DrawText(caption, &t, fmt);
    t = rc;
    dc->SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
    dc->DrawText(caption, &t, fmt);
    dc->RestoreDC(saved);
    return;
  }
  if (dis->itemState & ODS_SELECTED) {
    DrawBackground(dc, &rc, 0);
    if (m_nEdge) dc->DrawEdge(&rc, EDGE_SUNKEN, BF_RECT);
  } else {
    DrawBackground(dc, &rc, m_bHover ? 1 : 0);
    if (m_nEdge) {
      if (dis->itemState & ODS_DEFAULT) {
        // The default button gets a double edge: sunken outside and, one pixel further in, raised.
        CRect e = rc;
        dc->DrawEdge(&e, EDGE_SUNKEN, BF_RECT);
        e.DeflateRect(1, 1);
        dc->DrawEdge(&e, EDGE_RAISED, BF_RECT);
      } else {
        dc->DrawEdge(&rc, EDGE_RAISED, BF_RECT);
      }
    }
  }
  // Has to come before the caption, which the fill would otherwise cover.
  if (dis->itemState & ODS_FOCUS) DrawBackground(dc, &rc, 2);
  dc->SetTextColor(m_crText);
  CRect t = rc;
  dc->DrawText(caption, &t, fmt);
  dc->RestoreDC(saved);
}

// Reports the background as erased, since DrawItem fills the whole rectangle; erasing first would
// flicker.
BOOL CTevShadeButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CTevShadeButton::OnLButtonDown(UINT, CPoint) {
  // A press ends the hover look. The leave request is cancelled too, and the flag is cleared when
  // that succeeds.
  if (m_bHover) {
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_CANCEL | TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    if (::TrackMouseEvent(&tme)) m_bHover = 0;
  }
  m_bHeld = 1;
  const MSG* msg = GetCurrentMessage();
  // The raw parameters are needed to recognise a click made by program. With no current message, 1
  // stands in, so the test below fails.
  WPARAM wParam = msg ? msg->wParam : 1;
  LPARAM lParam = msg ? msg->lParam : 1;
  Default();
  // A click made by program (no keys, no point) also reaches the parent as the button's command.
  if (wParam == 0 && lParam == 0 && GetParent())
    GetParent()->SendMessage(WM_COMMAND, (WPARAM)GetDlgCtrlID(), 0);
}

void CTevShadeButton::OnLButtonDblClk(UINT, CPoint) {
  const MSG* msg = GetCurrentMessage();
  // Windows reports the second press of a quick pair as a double click; turning it back into a
  // press makes fast clicking count each time.
  SendMessage(WM_LBUTTONDOWN, msg ? msg->wParam : 0, msg ? msg->lParam : 0);
}

void CTevShadeButton::OnLButtonUp(UINT, CPoint) {
  m_bHeld = 0;
  Invalidate();
  Default();
}

void CTevShadeButton::OnMouseMove(UINT, CPoint point) {
  ShowDialogTip(point.x, point.y, CString(), m_strTip, TIP_CONTROL, this, 0);
  if (m_bHeld && ::GetCapture() == m_hWnd) {
    bool pushed = (GetState() & BST_PUSHED) != 0;
    bool over = CursorOverMe();
    // Dragging off a held button gives pushed without over, so the state goes to 0; coming back
    // sets it to 1 again. Moves that change neither send nothing.
    if (pushed != over) {
      SendMessage(BM_SETSTATE, over ? 1 : 0);
      Invalidate();
    }
  } else if (!m_bHeld && !m_bHover) {
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    // Leave tracking works once per request, and m_bHover keeps it from being asked for on each
    // move. The flag is set just when the request succeeds, because WM_MOUSELEAVE is what clears
    // it.
    if (::TrackMouseEvent(&tme)) {
      m_bHover = 1;
      Invalidate();
    }
  }
  Default();
}

void CTevShadeButton::OnMouseLeave() {
  m_bHover = 0;
  Invalidate();
}

void CTevShadeButton::OnKillFocus(CWnd*) {
  Default();
  // If the capture is still here, the button-up may go to another window, so the held state is
  // ended now.
  if (::GetCapture() == m_hWnd) {
    ::ReleaseCapture();
    m_bHeld = 0;
  }
}
