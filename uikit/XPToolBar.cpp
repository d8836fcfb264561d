/*
 * Paints a tool bar button by button instead of leaving it to the common control, and frames
 * status bar panes with single lines. OnPaint settles any delayed layout, fills the background,
 * asks the control for its images, button count and hot item, and hands them to PaintButton for
 * each index. Button state stays in the control; the only state added is m_layoutMode, which
 * CalcDynamicLayout sets around the base layout so that DefWindowProc can alter the TB_GETBUTTON
 * replies.
 */
#include "uikit/XPToolBar.h"

#include "uikit/XPDraw.h"
#include "uikit/XPMenuLook.h"

IMPLEMENT_DYNAMIC(CXPToolBar, CToolBarEx)

BEGIN_MESSAGE_MAP(CXPToolBar, CToolBarEx)
  ON_WM_PAINT()
  ON_NOTIFY_REFLECT(TBN_DROPDOWN, OnToolbarDropDown)
END_MESSAGE_MAP()

CXPToolBar::CXPToolBar() : m_layoutMode(0) {}
CXPToolBar::~CXPToolBar() {}

// TBSTYLE_EX_DRAWDDARROWS makes the control give drop-down buttons a separate arrow section, the
// room in which PaintButton draws its own arrow.
BOOL CXPToolBar::LoadToolBar(LPCSTR lpszResourceName) {
  if (!CToolBarEx::LoadToolBar(lpszResourceName)) return FALSE;
  SetBorders(0, 0, 0, 0);
  SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  return TRUE;
}

LRESULT CXPToolBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CToolBarEx::DefWindowProc(message, wParam, lParam);
  // A placeholder separator reserves room for a control: none on a vertically docked bar.
  if (message == TB_GETBUTTON && m_layoutMode && lParam) {
    TBBUTTON* button = (TBBUTTON*)lParam;
    // Ordinary separators have command 0 and pass unchanged. Only the caller's copy is altered,
    // after the base has filled it.
    if ((button->fsStyle & TBSTYLE_SEP) && button->idCommand != 0) {
      if (m_layoutMode == 1)
        button->fsState |= TBSTATE_HIDDEN;
      else
        button->fsState &= ~TBSTATE_HIDDEN;
    }
  }
  return result;
}

// The mode is non-zero only while the base computes the layout. It must return to 0, or later
// TB_GETBUTTON replies would go on being changed.
CSize CXPToolBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
  m_layoutMode = (dwMode & LM_VERTDOCK) ? 1 : 2;
  CSize size = CToolBarEx::CalcDynamicLayout(nLength, dwMode);
  m_layoutMode = 0;
  return size;
}

void CXPToolBar::OnToolbarDropDown(NMHDR* pNotify, LRESULT* pResult) { CToolBarEx::OnToolbarDropDown(pNotify, pResult); }

void CXPToolBar::OnPaint() {
  // Pending layout comes first because PaintButton places everything by the rectangles
  // TB_GETITEMRECT returns.
  if (m_bDelayedButtonLayout) Layout();
  CPaintDC paint(this);
  CRect clip;
  paint.GetClipBox(&clip);
  // Declared after paint and before font, so destruction runs font, mem, paint.
  CXPMemDC mem(&paint, clip);
  HDC dc = mem.GetSafeHdc();
  ::SetBkMode(dc, TRANSPARENT);
  CXPFontSelector font(dc, DEFAULT_GUI_FONT);
  HBRUSH face = ::CreateSolidBrush(AdjustSysColor(COLOR_BTNFACE, 20, 0));
  ::FillRect(dc, &mem.Rect(), face);
  ::DeleteObject(face);

  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  CRect client;
  GetClientRect(&client);
  HIMAGELIST images = (HIMAGELIST)DefWindowProc(TB_GETIMAGELIST, 0, 0);
  int count = (int)DefWindowProc(TB_BUTTONCOUNT, 0, 0);
  int hot = (int)DefWindowProc(TB_GETHOTITEM, 0, 0);
  for (int i = 0; i < count; ++i) PaintButton(dc, i, client, cursor, images, hot);
}

void CXPToolBar::PaintButton(HDC dc, int index, const CRect& client, const CPoint& cursor, HIMAGELIST images,
                             int hotItem) {
  TBBUTTON button{};
  CToolBarEx::DefWindowProc(TB_GETBUTTON, index, (LPARAM)&button);
  if (button.fsState & TBSTATE_HIDDEN) return;
  CRect rc;
  DefWindowProc(TB_GETITEMRECT, index, (LPARAM)&rc);
  CRect clip;
  ::GetClipBox(dc, &clip);
  if (!CRect().IntersectRect(&rc, &clip)) return;

  const bool enabled = (button.fsState & TBSTATE_ENABLED) != 0;
  const bool dropDown = (button.fsStyle & TBSTYLE_DROPDOWN) != 0;
  // The indeterminate state marks an open drop-down menu here, and wins over hot and checked
  // below.
  const bool menuOpen = (button.fsState & TBSTATE_INDETERMINATE) != 0;
  const bool checked = (button.fsState & TBSTATE_CHECKED) != 0;
  bool hot = index == hotItem && enabled;
  bool pressed = false;
  CRect part = rc;  // the button part, without the arrow of a drop-down button

  if (menuOpen) {
    CXPPenSelector pen(dc, ::GetSysColor(COLOR_3DDKSHADOW));
    ::MoveToEx(dc, rc.left, rc.bottom, nullptr);
    ::LineTo(dc, rc.left, rc.top);
    ::LineTo(dc, rc.right - 1, rc.top);
    ::LineTo(dc, rc.right - 1, rc.bottom - 1);
    ::LineTo(dc, rc.left, rc.bottom - 1);
    hot = true;
  } else if (hot || checked) {
    pressed = ::GetKeyState(VK_LBUTTON) < 0 && rc.PtInRect(cursor);
    // With rc.right at 36 the arrow part starts at x = 23. A press at 30 clears pressed for the
    // whole button; a press at 10 cuts part.right to 23, so only the button part is filled as
    // pressed.
    if (dropDown && pressed) {
      if (cursor.x >= rc.right - 13)
        pressed = false;
      else
        part.right = rc.right - 13;
    }
    COLORREF fill = pressed             ? AdjustSysColor(COLOR_HIGHLIGHT, 50, -50)
                    : (hot && checked)  ? AdjustSysColor(COLOR_HIGHLIGHT, 50, -50)
                    : hot               ? AdjustSysColor(COLOR_HIGHLIGHT, 70, -57)
                                        : AdjustSysColor(COLOR_HIGHLIGHT, 80, -66);
    CXPPenSelector pen(dc, ::GetSysColor(COLOR_HIGHLIGHT));
    CXPBrushSelector brush(dc, fill);
    ::Rectangle(dc, part.left, part.top, part.right, part.bottom);
    if (dropDown) {
      if (pressed) {
        // Rectangle leaves out its right and bottom edges: with part.right at 23 the first frame
        // ends at x = 22, where this one starts, so they share one line. The other branch draws
        // its divider in the same column, rc.right - 14.
        brush.Select(AdjustSysColor(COLOR_HIGHLIGHT, 70, -66));
        ::Rectangle(dc, part.right - 1, part.top, part.right + 13, part.bottom);
      } else {
        ::MoveToEx(dc, rc.right - 14, rc.top, nullptr);
        ::LineTo(dc, rc.right - 14, rc.bottom);
      }
    }
  }

  if (button.fsStyle & TBSTYLE_SEP) {
    if (button.idCommand != 0) return;  // a placeholder under a control
    CXPPenSelector pen(dc, AdjustSysColor(COLOR_BTNFACE, -15, 0));
    if (button.fsState & TBSTATE_WRAP) {
      ::MoveToEx(dc, client.left + 2, rc.bottom - 4, nullptr);
      ::LineTo(dc, client.right - 2, rc.bottom - 4);
    } else {
      int x = (rc.left + rc.right) / 2 - 1;
      ::MoveToEx(dc, x, rc.top + 2, nullptr);
      ::LineTo(dc, x, rc.bottom - 2);
    }
    return;
  }

  if (dropDown) {
    COLORREF arrow = (hot && !menuOpen) ? RGB(0, 0, 0) : ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    CXPPenSelector pen(dc, arrow);
    // LineTo omits its end point, so with rc.right at 36 the arrow's rows cover x = 27 to 31, 28
    // to 30, then 29 alone.
    int m = (rc.top + rc.bottom) / 2;
    ::MoveToEx(dc, rc.right - 9, m - 1, nullptr);
    ::LineTo(dc, rc.right - 4, m - 1);
    ::MoveToEx(dc, rc.right - 8, m, nullptr);
    ::LineTo(dc, rc.right - 5, m);
    ::SetPixel(dc, rc.right - 7, m + 1, arrow);
    rc.right -= 14;
  }
  if (button.iBitmap < 0 || !images) return;
  // A hot button gets a one-colour silhouette at offset 4 and its image at 2, so it seems raised
  // above a shadow. A disabled one gets only the silhouette, at 3; at rest or pressed, only the
  // image, at 3.
  if (!enabled || (hot && !pressed)) {
    HICON icon = ImageList_GetIcon(images, button.iBitmap, ILD_NORMAL);
    int d = hot ? 4 : 3;
    COLORREF tint = !hot ? AdjustSysColor(COLOR_BTNFACE, -27, 0)
                    : menuOpen ? AdjustSysColor(COLOR_BTNFACE, -20, 0)
                               : AdjustSysColor(COLOR_HIGHLIGHT, 50, -66);
    HBRUSH brush = ::CreateSolidBrush(tint);
    XPDrawIconState(dc, icon, rc.left + d, rc.top + d, m_sizeImage.cx, m_sizeImage.cy, DSS_MONO, brush);
    ::DeleteObject(brush);
    if (icon) ::DestroyIcon(icon);
  }
  if (enabled) {
    int off = (hot && !pressed) ? 2 : 3;
    ImageList_Draw(images, button.iBitmap, dc, rc.left + off, rc.top + off, ILD_TRANSPARENT);
  }
}

// ---- CStatusBarXP

IMPLEMENT_DYNAMIC(CStatusBarXP, CStatusBar)

BEGIN_MESSAGE_MAP(CStatusBarXP, CStatusBar)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CStatusBarXP::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  if (!CStatusBar::SetIndicators(lpIDArray, nIDCount)) return FALSE;
  SendMessage(SB_SETMINHEIGHT, 20);
  for (int i = 0; i < nIDCount; ++i) {
    UINT id, style;
    int width;
    // Read first so that id and width go back unchanged with the added style.
    GetPaneInfo(i, id, style, width);
    SetPaneInfo(i, id, style | SBPS_NOBORDERS, width);
  }
  return TRUE;
}

void CStatusBarXP::OnPaint() {
  CStatusBar::OnPaint();
  // The base paint has already validated the update region, so a second CPaintDC would be clipped
  // to nothing.
  CClientDC dc(this);
  CXPPenSelector pen(dc.GetSafeHdc(), ::GetSysColor(COLOR_BTNSHADOW));
  CXPBrushSelector brush(dc.GetSafeHdc(), 0xFFFFFFFF);
  int count = m_nCount;
  for (int i = 0; i < count; ++i) {
    CRect r;
    GetItemRect(i, &r);
    dc.Rectangle(&r);
  }
}
