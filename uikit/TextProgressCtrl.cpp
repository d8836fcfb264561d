/*
 * Paints two progress bars in place of the system control's own drawing. The first keeps its own
 * range and position, redraws from SetPos only when the filled width in pixels changes, and draws
 * its text in two clipped passes so that the colour switches where the bar ends. The second takes
 * a fraction, fills a gradient in bands up to it, and also hands the value to the system control.
 */
#include "uikit/TextProgressCtrl.h"

#include <algorithm>
#include <cstring>

#include "uikit/GbkText.h"
#include "uikit/MemoryPaintDC.h"

// ---- CTextProgressCtrl

BEGIN_MESSAGE_MAP(CTextProgressCtrl, CProgressCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_MESSAGE(WM_SETTEXT, OnSetText)
  ON_MESSAGE(WM_GETTEXT, OnGetText)
END_MESSAGE_MAP()

CTextProgressCtrl::CTextProgressCtrl()
    : m_colBar(::GetSysColor(COLOR_HIGHLIGHT)),
      m_colBk(::GetSysColor(COLOR_WINDOW)),
      m_colTextBk(::GetSysColor(COLOR_HIGHLIGHT)),
      m_colTextBar(::GetSysColor(COLOR_WINDOW)),
      m_nPos(0),
      m_nMax(100),
      m_nMin(0),
      m_bShowText(TRUE),
      m_nBarWidth(-1) {}

void CTextProgressCtrl::SetRange(int lower, int upper) {
  bool changed = lower != m_nMin || upper != m_nMax;
  m_nMin = lower;
  m_nMax = upper;
  if (changed && m_hWnd) Invalidate();
}

void CTextProgressCtrl::SetShowText(BOOL show) {
  bool changed = !show != !m_bShowText;
  m_bShowText = show;
  if (changed && m_hWnd) Invalidate();
}

int CTextProgressCtrl::SetPos(int pos) {
  // Without a window the new position is not stored either.
  if (!m_hWnd) return -1;
  int old = m_nPos;
  m_nPos = pos;
  CRect client;
  GetClientRect(&client);
  int width = 0;
  // Position 50 in a range of 0 to 200 on a 300-pixel client gives 75. An empty range gives 0,
  // which avoids dividing by zero.
  if (m_nMax > m_nMin) width = (int)((double)(m_nPos - m_nMin) / (double)(m_nMax - m_nMin) * client.Width());
  if (width != m_nBarWidth) {
    m_nBarWidth = width;
    RedrawWindow();
  }
  return old;
}

void CTextProgressCtrl::OnPaint() {
  CPaintDC paint(this);
  // The paint DC is created before this return, so the window still counts as painted and WM_PAINT
  // does not keep coming.
  if (m_nMin >= m_nMax) return;
  CMemoryPaintDC dc(&paint);
  CRect client;
  GetClientRect(&client);
  // Limits a position outside the range: 150 of 0 to 100 paints as a full bar.
  double f = std::clamp((double)(m_nPos - m_nMin) / (double)(m_nMax - m_nMin), 0.0, 1.0);
  CRect bar = client, rest = client;
  bar.right = rest.left = client.left + (int)(client.Width() * f);
  dc.FillSolidRect(&bar, m_colBar);
  dc.FillSolidRect(&rest, m_colBk);
  if (!m_bShowText) return;
  CString text = m_strText;
  if (text.IsEmpty()) text.Format("%d%%", (int)(f * 100));
  CFont* old = dc.SelectObject(GetFont());
  dc.SetBkMode(TRANSPARENT);
  const UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  CRgn clip;
  // Both passes centre the text in the whole client area, so the halves join exactly; only the
  // clip and the colour differ.
  clip.CreateRectRgnIndirect(&bar);
  dc.SelectClipRgn(&clip);
  dc.SetTextColor(m_colTextBar);
  CRect r = client;
  dc.DrawText(text, &r, fmt);
  clip.SetRectRgn(&rest);
  dc.SelectClipRgn(&clip);
  dc.SetTextColor(m_colTextBk);
  r = client;
  dc.DrawText(text, &r, fmt);
  dc.SelectClipRgn(nullptr);
  if (old) dc.SelectObject(old);
}

// Reports the background as erased, since OnPaint fills the area itself; erasing first would
// flicker.
BOOL CTextProgressCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CTextProgressCtrl::OnSize(UINT, int, int) {
  Default();
  // The remembered width belongs to the former size; -1 makes the next SetPos compare afresh.
  m_nBarWidth = -1;
}

LRESULT CTextProgressCtrl::OnSetText(WPARAM, LPARAM lParam) {
  LRESULT result = Default();
  // A null pointer counts as empty text, which brings the percentage back.
  CString text = lParam ? (LPCSTR)lParam : "";
  if (text != m_strText) {
    m_strText = text;
    Invalidate();
  }
  return result;
}

LRESULT CTextProgressCtrl::OnGetText(WPARAM wParam, LPARAM lParam) {
  int len = m_strText.GetLength();
  // Returns the bytes copied without the terminator: "Loading" into a 5-byte buffer gives "Load"
  // and 4.
  if (!lParam || wParam == 0) return 0;
  // Room for the terminator; a character that does not fit whole is left out.
  int n = GbkWholeLength(m_strText, len, (int)wParam - 1);
  memcpy((char*)lParam, (LPCSTR)m_strText, (size_t)n);
  ((char*)lParam)[n] = 0;
  return n;
}

// ---- CFloatProgressCtrl

BEGIN_MESSAGE_MAP(CFloatProgressCtrl, CProgressCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFloatProgressCtrl::CFloatProgressCtrl()
    : m_colStart(RGB(255, 0, 0)),
      m_colEnd(RGB(0, 0, 255)),
      m_colBk(::GetSysColor(COLOR_BTNFACE)),
      m_colText(RGB(255, 255, 255)),
      m_bShowText(TRUE),
      m_fPos(0) {}

void CFloatProgressCtrl::SetPos(float pos) {
  m_fPos = pos;
  if (!m_hWnd) return;
  Invalidate();
  // Limited before the conversion, because a float beyond the range of int has no defined result.
  float whole = std::clamp(pos, -32768.0f, 32767.0f);
  SendMessage(PBM_SETPOS, (WPARAM)(int)whole);
}

BOOL CFloatProgressCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CFloatProgressCtrl::OnPaint() {
  CPaintDC paint(this);
  CMemoryPaintDC dc(&paint);
  CRect client;
  GetClientRect(&client);
  if (!(m_fPos > 0)) {
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  } else {
    float pos = std::min(m_fPos, 1.0f);
    int filled = (int)(client.right * pos);
    int dr = GetRValue(m_colEnd) - GetRValue(m_colStart), dg = GetGValue(m_colEnd) - GetGValue(m_colStart),
        db = GetBValue(m_colEnd) - GetBValue(m_colStart);
    // One band per step of the channel that changes most: red to blue differs by 255, so there are
    // 255 bands, and band 100 has red 155 and blue 100.
    int steps = std::max(std::abs(dr), std::max(std::abs(dg), std::abs(db)));
    if (steps > 0) {
      float band = (float)client.right / (float)steps;
      for (int i = 0; i < steps; ++i) {
        COLORREF c = RGB(GetRValue(m_colStart) + i * dr / steps, GetGValue(m_colStart) + i * dg / steps,
                         GetBValue(m_colStart) + i * db / steps);
        // Each band ends at the rounded edge where the next begins, so no gaps appear.
        CRect r((int)(i * band), client.top, (int)((i + 1) * band), client.bottom + 1);
        dc.FillSolidRect(&r, c);
        // The band that passes the filled width is the last: with 2-pixel bands and 255 filled,
        // colour ends at 256 and the background follows.
        if (r.right > filled) {
          CRect rest(r.right, client.top, client.right, client.bottom + 1);
          dc.FillSolidRect(&rest, m_colBk);
          break;
        }
      }
    }
  }
  if (m_bShowText) {
    CString text;
    // The text may go past 100%: 1.5 shows "150%". The limits keep the product within int.
    text.Format("%d%%", (int)(std::clamp(m_fPos, -1e6f, 1e6f) * 100));
    CFont* old = dc.SelectObject(GetFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_colText);
    CRect r = client;
    dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (old) dc.SelectObject(old);
  }
}
