/*
 * Takes the colour of a screen pixel through a bare popup laid over the primary screen. Create
 * makes the window and keeps the owner, Cover brings it back to full size, and a click reads the
 * pixel and passes it with the owner to the static callback. A key press clears the shared flag
 * and destroys the window, while a click leaves closing to the callback.
 */
#include "app/ScreenColourPicker.h"

void (*CScreenColourPicker::s_picked)(COLORREF, CWnd*) = nullptr;
BOOL* CScreenColourPicker::s_picking = nullptr;

BEGIN_MESSAGE_MAP(CScreenColourPicker, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CScreenColourPicker::Create(CWnd* owner) {
  m_owner = owner;
  const LPCSTR cls = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
  return CreateEx(0, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, ::GetSystemMetrics(SM_CXSCREEN),
                  ::GetSystemMetrics(SM_CYSCREEN), owner ? AfxHwndOf(owner) : nullptr, nullptr);
}

void CScreenColourPicker::Cover() {
  if (!::IsWindow(m_hWnd)) return;
  SetWindowPos(nullptr, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
               SWP_NOZORDER | SWP_SHOWWINDOW);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}

// Constructing the CPaintDC validates the update region; without it Windows would go on sending
// WM_PAINT.
void CScreenColourPicker::OnPaint() { CPaintDC dc(this); }

void CScreenColourPicker::OnLButtonDown(UINT, CPoint point) {
  // The window covers the screen from 0,0: client points are screen points.
  HDC screen = ::GetDC(nullptr);
  const COLORREF colour = ::GetPixel(screen, point.x, point.y);
  ::ReleaseDC(nullptr, screen);
  if (s_picked) s_picked(colour, m_owner);
}

void CScreenColourPicker::OnKeyDown(UINT, UINT, UINT) {
  if (s_picking) *s_picking = FALSE;
  DestroyWindow();
}

void CScreenColourPicker::OnTimer(UINT_PTR) {
  MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  ModifyStyleEx(0, WS_EX_TRANSPARENT);
  ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}
