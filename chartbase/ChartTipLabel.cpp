/*
 * Positions, shows and paints small text boxes on a chart. MoveLabel stores the rectangle and
 * host, then asks the host to redraw; Draw measures the text, fits the box to the stored rectangle
 * and writes the painted area back for a later erase. Hover labels add a timer chain: MoveLabel
 * hides the label and starts the wait, HoverTimerProc shows it if the cursor has not moved, and
 * HideTimerProc hides it again. Both timers use the label's address as their id, so a registry of
 * living labels decides whether a callback may touch it.
 */
#include "chartbase/ChartTipLabel.h"

#include <algorithm>
#include <set>

#include "chartbase/ChartPainter.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "mfc/GdiObject.h"

namespace {

// Timers name their label by its address: one that fires after the label went finds nothing.
std::set<const CChartTipLabel*>& LiveLabels() {
  // There is no lock, so labels must be created, destroyed and timed on one thread.
  static std::set<const CChartTipLabel*> labels;
  return labels;
}

constexpr UINT kHoverDelay = 400;
constexpr UINT kShowTime = 3000;

}  // namespace

CChartTipLabel::CChartTipLabel(int style) {
  SetStyleBits(style);
  SetShown(0, nullptr);
  LiveLabels().insert(this);
}

CChartTipLabel::~CChartTipLabel() {
  LiveLabels().erase(this);
  // One call stops either timer, since both share this id. KillTimer leaves an already queued
  // WM_TIMER in place, which is why the callbacks still look the label up.
  if (m_hTimerWindow && ::IsWindow(m_hTimerWindow)) ::KillTimer(m_hTimerWindow, (UINT_PTR)this);
}

CChartTipLabel* CChartTipLabel::Live(UINT_PTR id) {
  auto* label = reinterpret_cast<CChartTipLabel*>(id);
  // The pointer is only compared here, never dereferenced, so a stale id does no harm.
  return LiveLabels().count(label) ? label : nullptr;
}

int CChartTipLabel::MoveLabel(const RECT* rect, CQvViewObj* host) {
  if (host && rect) {
    RECT r = *rect;
    if (TestStyle(TIP_LABEL_HOVER)) {
      m_pLabelHost = host;
      if (HWND window = host->GetHostWindow()) {
        ::GetCursorPos(&m_ptCursor);
        SetShown(0, nullptr);
        // Timer ids belong to a window, so a new host window would not replace the old one's
        // timer. On the same window, SetTimer with this id restarts the wait.
        if (m_hTimerWindow && m_hTimerWindow != window && ::IsWindow(m_hTimerWindow)) ::KillTimer(m_hTimerWindow, (UINT_PTR)this);
        m_hTimerWindow = window;
        ::SetTimer(window, (UINT_PTR)this, kHoverDelay, HoverTimerProc);
      }
      ::OffsetRect(&r, 10, 10);
    }
    m_rcArea = r;
    m_pLabelHost = host;
    host->RedrawObject(this);
    return 1;
  }
  // Erase: the label's place gets the chart's background again.
  HWND window = m_pLabelHost ? m_pLabelHost->GetHostWindow() : nullptr;
  // A null rect lands here too, even with a host. The fill covers m_rcArea as the last Draw or
  // move left it.
  if (window) {
    HDC dc = ::GetDC(window);
    if (dc) {
      HBRUSH brush = ::CreateSolidBrush(PainterColorOr(4, RGB(0, 0, 0)));
      ::FillRect(dc, &m_rcArea, brush);
      ::DeleteObject(brush);
      ::ReleaseDC(window, dc);
    }
  }
  return 0;
}

void CALLBACK CChartTipLabel::HoverTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(window, id);
  CChartTipLabel* label = Live(id);
  if (!label) return;
  POINT now;
  ::GetCursorPos(&now);
  // Shown only when the mouse rested where it was.
  if (now.x == label->m_ptCursor.x && now.y == label->m_ptCursor.y) {
    // Must precede the redraw, because Draw returns early for a hidden label.
    label->SetShown(1, nullptr);
    if (label->m_pLabelHost) label->m_pLabelHost->RedrawObject(label);
  }
  ::SetTimer(window, id, kShowTime, HideTimerProc);
}

void CALLBACK CChartTipLabel::HideTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(window, id);
  CChartTipLabel* label = Live(id);
  if (!label) return;
  label->SetShown(0, nullptr);
  if (label->m_pLabelHost) label->m_pLabelHost->RedrawObject(label);
}

void CChartTipLabel::Draw(CDC* dc, const RECT*) {
  if (!dc || !IsShown() || m_strText.IsEmpty()) return;
  const BOOL valueAxis = TestStyle(TIP_LABEL_VALUE_AXIS), timeAxis = TestStyle(TIP_LABEL_TIME_AXIS);
  CPublicData* settings = GetPublicData();
  CFontItem* tip = settings->GetFontItem(2018);
  if (!tip) tip = settings->GetFontMember(2018);
  CFont* oldFont = tip && tip->font ? dc->SelectObject(tip->font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  const RECT area = m_rcArea;
  RECT r = area;
  // DT_CALCRECT only measures: it resizes r and paints nothing.
  dc->DrawText(m_strText, &r, valueAxis || timeAxis ? DT_CALCRECT | DT_SINGLELINE | DT_WORDBREAK : DT_CALCRECT | DT_WORDBREAK);
  UINT format = DT_WORDBREAK;
  auto normalise = [](RECT& x) {
    if (x.left > x.right) std::swap(x.left, x.right);
    if (x.top > x.bottom) std::swap(x.top, x.bottom);
  };
  if (timeAxis) {
    r.left = area.left;
    r.right = area.right;
    if (r.bottom > area.bottom) {
      // Flips the box above its top edge: top 100, bottom 115 gives 85, and normalise turns that
      // into rows 85 to 100.
      r.bottom = 2 * r.top - r.bottom;
      normalise(r);
      m_rcArea = r;
    }
    format = settings->TestStyleBits(0x100000) ? DT_WORDBREAK : DT_RIGHT | DT_WORDBREAK;
  } else if (valueAxis) {
    if (TestStyle(TIP_LABEL_ALIGN_RIGHT)) {
      ::OffsetRect(&r, area.right - 1 - r.right, 0);
      format |= DT_RIGHT;
    }
    if (r.right > area.right) {
      // The same flip sideways: left 50, right 120 gives -20, so the box spans -20 to 50.
      r.right = 2 * r.left - r.right;
      normalise(r);
      m_rcArea = r;
    }
  }
  dc->FillSolidRect(&r, valueAxis || timeAxis ? RGB(0, 0, 255) : RGB(0x50, 0xA8, 0xFF));
  if (valueAxis || timeAxis) {
    CPen pen(PS_SOLID, 1, PainterColorOr(21, RGB(128, 0, 0)));
    CPen* old = dc->SelectObject(&pen);
    if (valueAxis) {
      dc->MoveTo(r.left, r.top);
      dc->LineTo(r.left, r.bottom - 1);
      dc->LineTo(r.right - 1, r.bottom - 1);
      // LineTo leaves out its end point, so aiming one row higher still paints the top row. The
      // top side itself stays open.
      dc->LineTo(r.right - 1, r.top - 1);
    } else {
      dc->MoveTo(r.left, r.top);
      dc->LineTo(r.right, r.top);
      dc->MoveTo(r.left, r.bottom - 1);
      dc->LineTo(r.right, r.bottom - 1);
    }
    // The local pen must leave the DC before its destructor runs at the end of this block.
    dc->SelectObject(old);
  }
  dc->SetTextColor(RGB(255, 255, 255));
  dc->DrawText(m_strText, &r, format);
  m_rcArea = valueAxis ? RECT{r.left - 1, r.top, r.right + 2, r.bottom + 1} : RECT{r.left, r.top - 1, r.right, r.bottom + 2};
  if (oldFont) dc->SelectObject(oldFont);
}
