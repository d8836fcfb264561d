/*
 * Paints a colour square and a text beside it from state that the setters store, each asking for a
 * repaint once the window exists, so values set earlier appear at the first paint.
 */
#include "tools/monitor/ColorStatic.h"

IMPLEMENT_DYNAMIC(CColorStatic, CWnd)

BEGIN_MESSAGE_MAP(CColorStatic, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

RECT CColorStatic::SquareOf(const RECT& r) { return RECT{r.left, r.top + 1, r.left + (r.bottom - 1) - (r.top + 1), r.bottom - 1}; }

// Also turns a hidden control visible again; a null text becomes an empty one.
void CColorStatic::SetColorText(COLORREF colour, LPCSTR text) {
  m_colour = colour;
  m_text = text ? text : "";
  m_shown = TRUE;
  if (m_hWnd) Invalidate(TRUE);
}

void CColorStatic::SetShown(BOOL shown) {
  m_shown = shown;
  if (m_hWnd) Invalidate(TRUE);
}

void CColorStatic::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  if (!m_shown) return;
  const RECT square = SquareOf(client);
  dc.FillSolidRect(&square, m_colour);
  CFont* font = CFont::FromHandle((HFONT)SendMessage(WM_GETFONT));
  CFont* old = font && font->m_hObject ? dc.SelectObject(font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(square.right + 4, client.top, m_text);
  if (old) dc.SelectObject(old);
}
