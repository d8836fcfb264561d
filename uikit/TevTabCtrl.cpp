/*
 * Provides a tab control that leaves most work to the native one, and a derived control that
 * paints its own slanted tabs hanging from the top edge. The derived class paints while
 * TCS_OWNERDRAWFIXED is set and otherwise falls back to native painting. Its OnPaint draws the
 * background and top line, then the tabs through DrawTab, with the pressed tab last so that it
 * lies over its neighbours. A colour getter that returns null means the matching system colour.
 */
#include "uikit/TevTabCtrl.h"

#include "foundation/GdiTable.h"
#include "uikit/GbkTrim.h"
#include "uikit/MemoryPaintDC.h"

// ---- CTevTabCtrl

IMPLEMENT_DYNCREATE(CTevTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CTevTabCtrl, CTabCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

void CTevTabCtrl::OnLButtonDown(UINT, CPoint) { Default(); }
void CTevTabCtrl::OnRButtonUp(UINT, CPoint) { Default(); }
// Any native result other than -1 is reported as 0, the value that lets creation go on.
int CTevTabCtrl::OnCreate(LPCREATESTRUCT) { return Default() == -1 ? -1 : 0; }
void CTevTabCtrl::OnPaint() { Default(); }

BOOL CTevTabCtrl::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  // The TRUE returned after this fill keeps the default erase from running over it.
  pDC->FillSolidRect(&rc, GetGdiTable().m_clrBtnFace);
  return TRUE;
}

void CTevTabCtrl::OnSize(UINT, int, int) { Default(); }

HBRUSH CTevTabCtrl::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return CWnd::OnCtlColor(pDC, pWnd, nCtlColor); }

// CTevDrawTabCtrl::OnSize adds this offset to the position of the scroll arrows; zero means no
// extra shift.
void CTevTabCtrl::GetScrollOffset(CSize& size) const { size = CSize(0, 0); }

BOOL CTevTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const { return CTabCtrl::GetItemRect(nItem, lpRect); }

int CTevTabCtrl::HitTest(TCHITTESTINFO* pHitTestInfo) const { return CTabCtrl::HitTest(pHitTestInfo); }

BOOL CTevTabCtrl::HighlightItem(int nItem, WORD fHighlight) {
  return (BOOL)SendMessage(TCM_HIGHLIGHTITEM, nItem, MAKELPARAM(fHighlight, 0));
}

void CTevTabCtrl::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
  Default();
  // The tab strip's own arrows scrolled it: every tab moves.
  if (pScrollBar != nullptr) Invalidate();
}

// ---- CTevDrawTabCtrl

IMPLEMENT_DYNCREATE(CTevDrawTabCtrl, CTevTabCtrl)

BEGIN_MESSAGE_MAP(CTevDrawTabCtrl, CTevTabCtrl)
  ON_NOTIFY_REFLECT_EX(TCN_SELCHANGE, OnSelChangeReflect)
END_MESSAGE_MAP()

namespace {

COLORREF ColourOr(const COLORREF* c, int sysColor) { return c ? *c : ::GetSysColor(sysColor); }

}  // namespace

int CTevDrawTabCtrl::OnCreate(LPCREATESTRUCT cs) {
  if (CTevTabCtrl::OnCreate(cs) == -1) return -1;
  // Added once creation has succeeded. OnPaint and OnSize test this bit each time, so taking the
  // style away returns the control to native behaviour.
  ModifyStyle(0, TCS_OWNERDRAWFIXED);
  return 0;
}

BOOL CTevDrawTabCtrl::OnSelChangeReflect(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = OnSelChange(pNMHDR);
  // FALSE lets the parent receive the selection change as well.
  return FALSE;
}

LRESULT CTevDrawTabCtrl::OnSelChange(NMHDR*) { return 0; }

void CTevDrawTabCtrl::DrawLeftEdge(CDC* pDC, const CRect& firstTab) {
  CRect client;
  GetClientRect(&client);
  pDC->MoveTo(client.left, client.top);
  // Multiplying before dividing keeps the integer result close: a tab 24 high gives 24 * 7 / 12 -
  // 1 = 13 pixels down from the top.
  pDC->LineTo(client.left, client.top + firstTab.Height() * 7 / 12 - 1);
}

void CTevDrawTabCtrl::OnPaint() {
  if (!(GetStyle() & TCS_OWNERDRAWFIXED)) {
    CTevTabCtrl::OnPaint();
    return;
  }
  CPaintDC paint(this);
  CMemoryPaintDC dc(&paint);
  dc.SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(&client);
  CBrush back(ColourOr(GetBackColor(), COLOR_BTNFACE));
  CBrush* oldBrush = dc.SelectObject(&back);
  dc.Rectangle(&client);
  dc.SelectObject(oldBrush);

  CPen pen;
  GetPen(pen);
  // If GetPen creates nothing, the DC keeps its own pen and oldPen stays null, which skips the
  // restore at the end.
  CPen* oldPen = pen.GetSafeHandle() ? dc.SelectObject(&pen) : nullptr;
  dc.MoveTo(client.left, client.top);
  dc.LineTo(client.right, client.top);
  CFont* font = GetFont();
  if (font == nullptr) font = CFont::FromHandle((HFONT)SendMessage(WM_GETFONT));
  CFont* oldFont = font && AfxHandleOf(font) ? dc.SelectObject(font) : nullptr;

  int count = GetItemCount();
  int pressed = -1;
  CRect pressedRect;
  TCITEM pressedItem{};
  char pressedText[129] = {};
  for (int i = 0; i < count; ++i) {
    char text[129] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_STATE;
    item.pszText = text;
    // One less than the buffer, so its last byte stays zero whatever the control writes.
    item.cchTextMax = 128;
    item.dwStateMask = TCIS_BUTTONPRESSED;
    GetItem(i, &item);
    CRect rc;
    GetItemRect(i, &rc);
    // Stretches the tab up to the control's edge, where the top line runs.
    rc.top = client.top;
    if ((item.dwState & TCIS_BUTTONPRESSED) && pressed < 0) {
      pressed = i;
      pressedRect = rc;
      pressedItem = item;
      // item.pszText points into a buffer that ends with this round of the loop, so the text is
      // copied and the saved item pointed at the copy.
      memcpy(pressedText, text, sizeof(text));
      pressedItem.pszText = pressedText;
      continue;
    }
    if (item.dwState & TCIS_BUTTONPRESSED) continue;
    DrawTab(&dc, item, rc);
    if (i == 0) DrawLeftEdge(&dc, rc);
  }
  if (pressed >= 0) {
    DrawTab(&dc, pressedItem, pressedRect);
    // The slanted side of a pressed tab can reach over the first tab, so the left edge is drawn
    // again on top.
    if (pressed != 0 && count > 0) {
      CRect first;
      GetItemRect(0, &first);
      DrawLeftEdge(&dc, first);
    }
  }
  // The pen is destroyed before dc because it was declared later, so it must be out of the DC by
  // then.
  if (oldFont) dc.SelectObject(oldFont);
  if (oldPen) dc.SelectObject(oldPen);
}

void CTevDrawTabCtrl::DrawTab(CDC* pDC, const TCITEM& item, CRect rect) {
  // A trapezoid, wide at the top, that reaches 7 pixels past the tab on both sides. For left 10
  // and right 60 the top runs from 3 to 67 and the bottom from 15 to 55.
  POINT outline[4] = {{rect.left - 7, rect.top + 1},
                      {rect.left + 5, rect.bottom - 1},
                      {rect.right - 5, rect.bottom - 1},
                      {rect.right + 7, rect.top + 1}};
  CRgn region;
  region.CreatePolygonRgn(outline, 4, ALTERNATE);
  BOOL raised = (item.dwState & TCIS_BUTTONPRESSED) != 0;
  COLORREF fill = raised ? ColourOr(GetSelTabColor(), COLOR_WINDOW) : ColourOr(GetTabColor(), COLOR_BTNFACE);
  CBrush brush(fill);
  pDC->FillRgn(&region, &brush);
  pDC->Polyline(outline, 4);
  if (raised) {
    // The raised tab opens into the page above it.
    LOGPEN lp{PS_SOLID, {1, 0}, fill};
    CPen border;
    GetPen(border);
    // Takes over the border pen's style and width, so that the line drawn in the fill colour
    // covers the top border completely.
    if (border.GetSafeHandle()) border.GetLogPen(&lp);
    lp.lopnColor = fill;
    CPen open;
    open.CreatePenIndirect(&lp);
    CPen* old = pDC->SelectObject(&open);
    pDC->MoveTo(rect.left - 7, rect.top);
    pDC->LineTo(rect.right + 7, rect.top);
    // Puts the old pen back before open is destroyed at the end of this block.
    pDC->SelectObject(old);
    pDC->SetTextColor(ColourOr(GetSelTextColor(), COLOR_WINDOWTEXT));
  } else {
    pDC->MoveTo(rect.left - 7, rect.top);
    pDC->LineTo(rect.right + 7, rect.top);
    pDC->SetTextColor(ColourOr(GetTextColor(), COLOR_BTNTEXT));
  }
  CSize a = pDC->GetTextExtent("A", 1);
  // The height of one letter is used for each tab, so the images line up whatever the captions
  // are. With top 0, bottom 20 and a letter 12 high, the image starts at 4.
  int textTop = rect.top + (rect.bottom - a.cy - rect.top) / 2;
  CImageList* images = GetImageList();
  // An index of -1 or one past the list means no image, and the caption then has the full width.
  if (images && item.iImage >= 0 && item.iImage < images->GetImageCount()) {
    images->Draw(pDC, item.iImage, CPoint(rect.left + 6, textTop), ILD_TRANSPARENT);
    rect.left += 16;
  }
  // A text cut at the buffer's end must not leave half a character to draw.
  const char* raw = item.pszText ? item.pszText : "";
  CString text(raw, GbkTrimmedLength(raw));
  CSize size = pDC->GetTextExtent(text);
  // DrawText centres just vertically here, so the left edge is worked out by hand: left 10, right
  // 60 and a text 30 wide give 10 + 10 + 2 = 22.
  rect.left += (rect.right - rect.left - size.cx) / 2 + 2;
  pDC->DrawText(text, &rect, DT_VCENTER | DT_SINGLELINE);
}

void CTevDrawTabCtrl::OnSize(UINT nType, int cx, int cy) {
  CTevTabCtrl::OnSize(nType, cx, cy);
  if (!(GetStyle() & TCS_OWNERDRAWFIXED) || GetItemCount() == 0) return;
  // Looks among the children for the up-down control that the native tab strip uses as its scroll
  // arrows.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char cls[64] = {};
    ::GetClassName(child, cls, sizeof(cls));
    if (_stricmp(cls, "msctls_updown32") != 0) continue;
    CRect rc;
    ::GetWindowRect(child, &rc);
    ScreenToClient(&rc);
    // Narrows the arrows by 8 on each side and then moves them 8 to the right. With no scroll
    // offset, arrows from 100 to 140 end up from 116 to 140: the right edge stays and the left
    // gives way to the tabs.
    rc.DeflateRect(8, 2);
    CSize offset;
    GetScrollOffset(offset);
    rc.OffsetRect(offset.cx + 8, 0);
    ::MoveWindow(child, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    break;
  }
}
