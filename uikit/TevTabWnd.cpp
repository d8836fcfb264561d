/*
 * Runs a strip of tabs and the page windows behind them, keeping the active page shown and the
 * others hidden. The flat look puts overlapping trapezoid tabs at the bottom and scrolls them; the
 * other look draws raised tabs at the top or bottom and narrows them to fit, with tooltips for
 * shortened labels. RecalcLayout divides the client area into strip and page, then
 * RecalcTabsLayout gives each tab the rectangle that painting and hit testing read. Clicks and
 * keys go through SetActiveTab first, then to the parent as a message and to OnActivateTab.
 * Heights and fonts from SetTabsHeight must exist before any layout is meaningful.
 */
#include "uikit/TevTabWnd.h"

#include <algorithm>

#include "foundation/GdiTable.h"
#include "uikit/GbkText.h"
#include "globals/Messages.h"

IMPLEMENT_DYNCREATE(CTevTabWnd, CWnd)

BEGIN_MESSAGE_MAP(CTevTabWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_CANCELMODE()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_SETTINGCHANGE()
  ON_COMMAND(kMoreButtonId, OnMoreButtonCommand)
END_MESSAGE_MAP()

UINT CTevTabWnd::ChangeActiveMessage() {
  // The message number is read from its global at every send, so the global must hold its final
  // value before the first tab change is reported.
  return g_nMsgChangeActiveTab;
}
UINT CTevTabWnd::RightButtonUpMessage() {
  return g_nMsgRButtonUpActiveTab;
}
UINT CTevTabWnd::HScrollMessage() {
  return g_nMsgTabHScroll;
}

CTevTabWnd::CTevTabWnd()
    : m_bFlat(0),
      m_bSharedScroll(0),
      m_bTabsOnTop(0),
      m_nTabs(0),
      m_nActiveTab(-1),
      m_nScrollRight(0),
      m_rectTabs(0, 0, 0, 0),
      m_rectPage(0, 0, 0, 0),
      m_nTabHeight(0),
      m_cxImage(0),
      m_cyImage(0),
      m_nOffset(0),
      m_nMaxOffset(0),
      m_nTotalWidth(0),
      m_nSheetScrollWidth(0),
      m_rectSplitter(0, 0, 0, 0),
      m_bTracking(0),
      m_wOptions(0) {}

// Frees the tab records and leaves the page windows alone. After a normal WM_DESTROY the loop
// finds nothing, because DestroyTabs has already set the count to 0.
CTevTabWnd::~CTevTabWnd() {
  for (int i = 0; i < m_nTabs; ++i) delete Tab(i);
  m_tabs.RemoveAll();
}

// The style argument is one of the kStyle values, not a set of window style bits. The flags are
// stored before CWnd::Create because OnCreate runs inside that call and reads them. Flat strips
// ignore tabsOnTop and sit at the bottom. CS_DBLCLKS is what makes Windows send the double-click
// message handled further down.
BOOL CTevTabWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, BOOL tabsOnTop, WORD options) {
  m_bFlat = style == kStyleFlat || style == kStyleFlatSharedScroll;
  m_bSharedScroll = style == kStyleFlatSharedScroll;
  m_bTabsOnTop = m_bFlat ? 0 : (tabsOnTop ? 1 : 0);
  m_wOptions = options;
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  return CWnd::Create(cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

int CTevTabWnd::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  if (m_bFlat) {
    // Bit 0 of the options asks for the extra button. The children start with empty rectangles
    // because RecalcLayout places them once sizes are known.
    if (m_wOptions & 1) {
      m_moreButton.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, kMoreButtonId);
      m_moreButton.SetBitmaps(MAKEINTRESOURCE(28592));
      m_moreButton.SetFrameStyle(1);
      m_moreButton.SetTooltipText("更多...");
    }
    m_tabScroll.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 0, 0), this, 0xFFFF);
    if (m_bSharedScroll) m_sheetScroll.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 0, 0), this, 0xFFFE);
  } else {
    m_tooltip.Create(this, TTS_ALWAYSTIP);
    m_tooltip.Activate(TRUE);
    ::SetWindowPos(m_tooltip.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  SetTabsHeight();
  return 0;
}

// Destroys pages that still have a window and deletes the records; no CWnd object is deleted here.
// Resetting the active index to -1 lets a later first tab be activated, since SetActiveTab does
// nothing when the index is unchanged.
void CTevTabWnd::DestroyTabs() {
  for (int i = 0; i < m_nTabs; ++i) {
    if (Tab(i)->wnd && ::IsWindow(AfxHwndOf(Tab(i)->wnd))) Tab(i)->wnd->DestroyWindow();
    delete Tab(i);
  }
  m_tabs.RemoveAll();
  m_nTabs = 0;
  m_nActiveTab = -1;
}

// WM_DESTROY reaches a window before its children are destroyed, so the pages still exist when
// DestroyTabs runs.
void CTevTabWnd::OnDestroy() {
  DestroyTabs();
  Default();
}

// FromHandle may return a temporary object that MFC discards at idle time, so callers select the
// font at once and do not store the pointer.
CFont* CTevTabWnd::TabFont() {
  if (m_bFlat) return &m_font;
  return CFont::FromHandle(GetGdiTable().m_hNormalFont ? GetGdiTable().m_hNormalFont
                                                       : (HFONT)::GetStockObject(DEFAULT_GUI_FONT));
}

void CTevTabWnd::SetTabsHeight() {
  if (!m_bFlat) {
    // Raised tabs take the image height plus 2, so 16-pixel images give 18. The strip must be
    // measured again whenever the images change.
    m_nTabHeight = std::max(1, m_cyImage + 2);
    if (m_cyImage == 0) {
      // Without images the label sets the height.
      CClientDC dc(this);
      CFont* old = dc.SelectObject(TabFont());
      TEXTMETRIC tm{};
      dc.GetTextMetrics(&tm);
      dc.SelectObject(old);
      m_nTabHeight = std::max(m_nTabHeight, (int)tm.tmHeight + 4);
    }
    return;
  }
  // Flat tabs match the height of a horizontal scroll bar plus one, and the font shrinks until its
  // text height plus 1 fits. With a 17-pixel scroll bar the strip is 18 high and text may be up to
  // 17.
  m_nTabHeight = ::GetSystemMetrics(SM_CYHSCROLL) + 1;
  LOGFONT lf{};
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  lstrcpyn(lf.lfFaceName, "Arial", LF_FACESIZE);
  CClientDC dc(this);
  for (;;) {
    // MFC requires the old handle to be gone before another font is created in the same object.
    // The font was deselected at the end of the previous round, so it can be deleted here.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&m_font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    // A height of 0 asks Windows for a default size, so shrinking ends there even if the text is
    // still too tall.
    if (tm.tmHeight + 1 <= m_nTabHeight || lf.lfHeight == 0) break;
    lf.lfHeight += lf.lfHeight < 0 ? 1 : -1;  // one unit smaller in magnitude
  }
  // The bold face has the height found above. It draws the active flat tab and measures all flat
  // tabs, so activating a tab does not change its width.
  lf.lfWeight = FW_BOLD;
  m_boldFont.DeleteObject();
  m_boldFont.CreateFontIndirect(&lf);
}

BOOL CTevTabWnd::AddTab(CWnd* page, LPCSTR label, int image) {
  TEVTAB* tab = new TEVTAB;
  tab->label = tab->text = label ? label : "";
  tab->image = m_bFlat ? -1 : image;
  tab->wnd = page;
  m_tabs.Add(tab);
  ++m_nTabs;
  // Tool ids are the tab index plus 1, because MFC does not accept id 0 together with a rectangle.
  // The empty rectangle keeps the tip silent until RecalcTabsLayout narrows the tab.
  if (!m_bFlat && m_tooltip.GetSafeHwnd()) m_tooltip.AddTool(this, tab->text, CRect(0, 0, 0, 0), (UINT_PTR)m_nTabs);
  RecalcLayout();
  // The first tab becomes active without a message to the parent. Later pages are hidden at once,
  // so adding a tab does not disturb the page on show.
  if (m_nTabs == 1)
    SetActiveTab(0);
  else if (page && AfxHwndOf(page))
    page->ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CTevTabWnd::AddTab(CWnd* page, UINT labelId, int image) {
  CString label;
  label.LoadString(labelId);
  return AddTab(page, label, image);
}

// Removing the sole tab goes through RemoveAllTabs and sends no message. Otherwise the parent is
// told the active index even when the same page stays active, since that index may have shifted.
BOOL CTevTabWnd::RemoveTab(int index) {
  if (index < 0 || index >= m_nTabs) return FALSE;
  if (m_nTabs == 1) {
    RemoveAllTabs();
    return TRUE;
  }
  TEVTAB* tab = Tab(index);
  m_tabs.RemoveAt(index);
  --m_nTabs;
  if (tab->wnd && ::IsWindow(AfxHwndOf(tab->wnd))) tab->wnd->DestroyWindow();
  delete tab;
  int active = m_nActiveTab;
  // With the active tab at 2, removing tab 1 gives 1, which is the same page at its new place.
  // Removing tab 2 itself also gives 1, its left neighbour, and removing an active tab 0 is
  // clamped to 0. The index is set to -1 first; otherwise SetActiveTab could return early or hide
  // the wrong page.
  if (m_nActiveTab >= index) {
    active = std::clamp(m_nActiveTab - 1, 0, m_nTabs - 1);
    m_nActiveTab = -1;  // applied again below
  }
  RecalcLayout();
  SetActiveTab(active);
  if (CWnd* parent = GetParent()) parent->SendMessage(ChangeActiveMessage(), (WPARAM)m_nActiveTab, 0);
  OnActivateTab(m_nActiveTab, 0);
  return TRUE;
}

void CTevTabWnd::RemoveAllTabs() {
  DestroyTabs();
  RecalcLayout();
}

// Returns FALSE for an index out of range and TRUE without any work when the tab is already
// active. It does not notify the parent; callers that need that send the message afterwards.
BOOL CTevTabWnd::SetActiveTab(int index) {
  if (index < 0 || index >= m_nTabs) return FALSE;
  if (index == m_nActiveTab) return TRUE;
  if (m_nActiveTab >= 0 && m_nActiveTab < m_nTabs) {
    if (CWnd* old = Tab(m_nActiveTab)->wnd; old && AfxHwndOf(old)) {
      old->ShowWindow(SW_MINIMIZE);
      old->ShowWindow(SW_HIDE);
      // Disabling the hidden page keeps it from receiving mouse and keyboard input while another
      // page is active.
      old->EnableWindow(FALSE);
    }
  }
  m_nActiveTab = index;
  if (CWnd* page = Tab(index)->wnd; page && AfxHwndOf(page)) {
    page->ShowWindow(SW_SHOWNORMAL);
    page->EnableWindow(TRUE);
    page->SetWindowPos(nullptr, 0, 0, m_rectPage.Width() - 1, m_rectPage.Height(),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    page->MoveWindow(m_rectPage.left, m_rectPage.top, m_rectPage.Width() - 1, m_rectPage.Height());
  }
  EnsureVisible();
  InvalidateRect(&m_rectTabs);
  // Focus comes last because a window has to be enabled and visible to be usable as the focus
  // window.
  if (CWnd* page = Tab(index)->wnd; page && AfxHwndOf(page)) page->SetFocus();
  return TRUE;
}

CWnd* CTevTabWnd::GetActiveWnd() const { return m_nActiveTab >= 0 ? Tab(m_nActiveTab)->wnd : nullptr; }
CWnd* CTevTabWnd::GetTabWnd(int index) const { return index >= 0 && index < m_nTabs ? Tab(index)->wnd : nullptr; }
int CTevTabWnd::GetTabIcon(int index) const { return index >= 0 && index < m_nTabs ? Tab(index)->image : -1; }

BOOL CTevTabWnd::GetTabRect(int index, CRect& rect) const {
  if (index < 0 || index >= m_nTabs) return FALSE;
  rect = Tab(index)->rect;
  return TRUE;
}

// Returns the drawn label, which may be shortened with dots or empty when raised tabs are cramped;
// the full string stays in the text field.
BOOL CTevTabWnd::GetTabLabel(int index, CString& text) const {
  if (index < 0 || index >= m_nTabs) return FALSE;
  text = Tab(index)->label;
  return TRUE;
}

void CTevTabWnd::SetTabLabel(int index, LPCSTR text) {
  if (index < 0 || index >= m_nTabs) return;
  // The text field keeps the full string and label holds what is drawn. Both are set here, and the
  // layout then cuts label again from text.
  Tab(index)->text = Tab(index)->label = text ? text : "";
  RecalcLayout();
}

void CTevTabWnd::SetTabTag(int index, DWORD tag) {
  if (index >= 0 && index < m_nTabs) Tab(index)->tag = tag;
}

// If several tabs carry the same tag, the lowest index wins; -1 means no match.
int CTevTabWnd::FindTabByTag(DWORD tag) const {
  for (int i = 0; i < m_nTabs; ++i)
    if (Tab(i)->tag == tag) return i;
  return -1;
}

// Flat strips refuse images. The size is taken from image 0 and feeds both the strip height and
// the tab widths, so height and layout are redone in that order.
BOOL CTevTabWnd::SetImageList(UINT bitmapId, int imageWidth, COLORREF mask) {
  if (m_bFlat) return FALSE;
  m_images.DeleteImageList();
  if (!m_images.Create(bitmapId, imageWidth, 1, mask)) return FALSE;
  IMAGEINFO info{};
  m_images.GetImageInfo(0, &info);
  m_cxImage = info.rcImage.right - info.rcImage.left;
  m_cyImage = info.rcImage.bottom - info.rcImage.top;
  SetTabsHeight();
  RecalcLayout();
  return TRUE;
}

CSheetScrollBar* CTevTabWnd::GetSharedScrollBar(CWnd* window) {
  if (!m_bSharedScroll) return nullptr;
  // The scroll bar stays a member of this window; the caller gets a pointer to it, and the given
  // window is recorded as its owner.
  m_sheetScroll.SetOwner(AfxHwndOf(window));
  return &m_sheetScroll;
}

// ---- layout

void CTevTabWnd::RecalcLayout() {
  // Layout is skipped until a window exists. After that the order matters: strip, page, shared
  // scroll bar, then tabs, since the tabs are fitted into what the earlier steps leave of
  // m_rectTabs.
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_rectTabs = client;
  if (m_bFlat) {
    m_rectTabs.top = m_rectTabs.bottom - m_nTabHeight;
    int reserved = m_tabScroll.GetSafeHwnd() && m_tabScroll.IsWindowVisible() ? 16 : 0;
    int more = (m_wOptions & 1) ? 13 : 0;
    m_rectTabs.left = client.left + reserved + more + 1;
    // When the controls would use up the whole strip, the tabs get the full width back and the tab
    // scroll bar is given zero width.
    if (m_rectTabs.left >= m_rectTabs.right) {
      m_rectTabs.left = client.left + 1;
      m_rectTabs.right = client.right - 1;
      reserved = 0;
    }
    if (more && m_moreButton.GetSafeHwnd())
      m_moreButton.MoveWindow(client.left + 1, m_rectTabs.top + 1, more, m_nTabHeight - 3);
    if (m_tabScroll.GetSafeHwnd())
      m_tabScroll.MoveWindow(client.left + 1 + more, m_rectTabs.top + 1, reserved, m_nTabHeight - 3);
  } else if (m_bTabsOnTop) {
    m_rectTabs.bottom = m_rectTabs.top + m_nTabHeight;
  } else {
    m_rectTabs.top = m_rectTabs.bottom - m_nTabHeight;
  }
  // Taken before the splitter narrows the strip, this is the fixed right end of the shared scroll
  // bar. OnMouseMove measures the dragged width from it.
  m_nScrollRight = m_rectTabs.right - ::GetSystemMetrics(SM_CXVSCROLL);
  m_rectPage = client;
  m_rectPage.DeflateRect(1, 1);
  if (m_bFlat)
    m_rectPage.bottom = m_rectTabs.top;
  else if (m_bTabsOnTop)
    m_rectPage.top = m_rectTabs.bottom - 1;
  else
    m_rectPage.bottom = m_rectTabs.top + 1;
  if (CWnd* page = GetActiveWnd(); page && AfxHwndOf(page))
    page->SetWindowPos(nullptr, m_rectPage.left, m_rectPage.top, m_rectPage.Width() - 1, m_rectPage.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_bSharedScroll) {
    int w = m_nSheetScrollWidth, x0 = m_nScrollRight;
    if (w < ::GetSystemMetrics(SM_CXHSCROLL)) {
      m_rectSplitter.SetRectEmpty();
      if (m_sheetScroll.GetSafeHwnd()) m_sheetScroll.ShowWindow(SW_HIDE);
    } else {
      if (m_sheetScroll.GetSafeHwnd()) {
        // With the right end at 483 and a width of 100, the bar covers 383 to 483, the one-pixel
        // splitter starts at 382 and the tab strip ends there.
        m_sheetScroll.MoveWindow(x0 - w, m_rectTabs.top + 3, w, m_nTabHeight - 6);
        m_sheetScroll.ShowWindow(SW_SHOW);
      }
      m_rectSplitter.SetRect(x0 - w - 1, m_rectTabs.top + 1, x0 - w, m_rectTabs.bottom - 2);
      m_rectTabs.right = m_rectSplitter.left;
    }
  }
  RecalcTabsLayout();
  if (m_bFlat && m_tabScroll.GetSafeHwnd()) {
    int sheet = m_rectSplitter.IsRectEmpty() ? 0 : m_nSheetScrollWidth;
    // The sum is compared with the whole client width, not with the strip, so the room taken by
    // the tab scroll bar itself does not influence whether it is wanted.
    bool show = m_nTotalWidth + sheet >= client.Width();
    if (show != (m_tabScroll.IsWindowVisible() != 0)) {
      m_tabScroll.ShowWindow(show ? SW_SHOW : SW_HIDE);
      UpdateScrollButtons();
      RecalcLayout();  // the strip gives room to the scroll bar, or takes it back
      return;
    }
  }
  UpdateScrollButtons();
  InvalidateRect(&m_rectTabs);
}

// Works in whole characters of one or two bytes. An empty result means that not even the first
// character fits; text that fits comes back unchanged. "Sheet1" is tried as "Sheet...", "Shee..."
// and so on down to "S...", then "S..", "S." and finally "S".
CString CTevTabWnd::TruncateText(CDC* dc, const CString& text, int width) {
  if (text.IsEmpty()) return text;
  const char* s = text;
  int len = text.GetLength();
  int first = GbkWholeLength(s, len, 1);
  if (first == 0) first = std::min(2, len);
  if (dc->GetTextExtent(s, first).cx > width) return CString();
  if (dc->GetTextExtent(text).cx <= width) return text;
  // Characters leave from the end, whole, until the rest and the dots fit.
  int keep = len;
  while (keep > first) {
    int back = keep - 1;
    // Rounding the length down to a character boundary drops both bytes of a two-byte character
    // together, so no half character is drawn.
    keep = GbkWholeLength(s, len, back);
    CString candidate = text.Left(keep) + "...";
    if (dc->GetTextExtent(candidate).cx <= width) return candidate;
  }
  for (int dots = 3; dots > 0; --dots) {
    CString candidate = text.Left(first) + CString('.', dots);
    if (dc->GetTextExtent(candidate).cx <= width) return candidate;
  }
  return text.Left(first);
}

void CTevTabWnd::RecalcTabsLayout() {
  if (!m_hWnd) return;
  CClientDC dc(this);
  CFont* old = dc.SelectObject(m_bFlat ? &m_boldFont : TabFont());
  int x = m_rectTabs.left - m_nOffset;
  int top = m_rectTabs.top + (m_bTabsOnTop ? 2 : 0);
  m_nTotalWidth = 0;
  for (int i = 0; i < m_nTabs; ++i) {
    TEVTAB* t = Tab(i);
    // Each pass starts again from the full text, so a label shortened earlier grows back when
    // there is room.
    t->label = t->text;
    t->fullWidth = m_cxImage + dc.GetTextExtent(t->text).cx + 5;
    t->rect.SetRect(x, top, x + t->fullWidth, top + m_nTabHeight);
    // The extra half height makes neighbouring slopes cross. With a height of 18 and a full width
    // of 45, a tab at 0 ends at 54 while the next one starts at 46.
    if (m_bFlat) t->rect.right += m_nTabHeight / 2;
    x += t->fullWidth + 1;
    m_nTotalWidth += t->fullWidth + 1;
  }
  bool fits = m_rectTabs.left + m_nTotalWidth < m_rectTabs.right;
  if (m_bFlat || fits) m_nTotalWidth += m_nTabHeight / 2;
  if (!m_bFlat && !fits && m_nTabs > 0) {
    int stripWidth = m_rectTabs.Width();
    int base = stripWidth / m_nTabs;
    // Below this width an image and any text cannot share a slot, so every label is emptied and
    // the tabs become equal slots.
    if (base < m_cxImage + 1) {
      x = m_rectTabs.left;
      for (int i = 0; i < m_nTabs; ++i) {
        TEVTAB* t = Tab(i);
        t->label.Empty();
        t->rect.SetRect(x, top, x + stripWidth / m_nTabs, top + m_nTabHeight - 2);
        x += stripWidth / m_nTabs + 1;
      }
    } else {
      // Room left by narrower tabs goes to the wider ones.
      int wide = 0, spare = 0;
      for (int i = 0; i < m_nTabs; ++i) {
        if (Tab(i)->fullWidth > base)
          ++wide;
        else
          spare += base - Tab(i)->fullWidth;
      }
      // For a strip of 300 and tabs of 50, 120 and 200, base is 100, the first tab spares 50 and
      // two tabs are wide, so share is 125. The 120 tab then keeps its width and the 200 tab is
      // cut to 125.
      int share = wide ? base + spare / wide : base;
      x = m_rectTabs.left;
      for (int i = 0; i < m_nTabs; ++i) {
        TEVTAB* t = Tab(i);
        int w = t->fullWidth;
        CRect tool(0, 0, 0, 0);
        if (w > share) {
          w = share;
          t->label = TruncateText(&dc, t->text, share - m_cxImage - 3);
          if (t->label.IsEmpty()) w = m_cxImage + 4;
        }
        t->rect.SetRect(x, top, x + w - 1, top + m_nTabHeight - 2);
        // A tab narrower than its full width gets its own rectangle as tooltip area; one shown
        // whole gets an empty area and so no tip.
        if (w < t->fullWidth) tool = t->rect;
        if (m_tooltip.GetSafeHwnd()) m_tooltip.SetToolRect(this, (UINT_PTR)(i + 1), &tool);
        x += w;
      }
    }
  }
  dc.SelectObject(old);
}

// Relies on the rectangles of the last layout and shifts the offset so the tab lands 15 pixels
// inside the strip. With the strip starting at 1 and a tab at -40, the offset changes by -56 and
// the tab moves to 16. UpdateScrollButtons then clamps the result.
void CTevTabWnd::EnsureVisible() {
  if (!m_bFlat || m_rectTabs.IsRectEmpty() || m_nActiveTab < 0) return;
  const CRect& r = Tab(m_nActiveTab)->rect;
  if (r.left < m_rectTabs.left)
    m_nOffset += r.left - m_rectTabs.left - 15;
  else if (r.right > m_rectTabs.right)
    m_nOffset += r.right - m_rectTabs.right + 15;
  RecalcTabsLayout();
  UpdateScrollButtons();
}

void CTevTabWnd::UpdateScrollButtons() {
  if (!m_bFlat) {
    m_nOffset = 0;
    return;
  }
  if (m_nTabs == 0) {
    m_nMaxOffset = m_nOffset = 0;
    if (m_tabScroll.GetSafeHwnd()) m_tabScroll.EnableScrollBar(ESB_DISABLE_BOTH);
    return;
  }
  // The largest offset is the part of the tabs that sticks out: a strip from 1 to 301 with 500
  // pixels of tabs can scroll by 200.
  m_nMaxOffset = std::max(0, (int)m_rectTabs.left + m_nTotalWidth - (int)m_rectTabs.right);
  int offset = std::clamp(m_nOffset, 0, m_nMaxOffset);
  if (m_tabScroll.GetSafeHwnd()) {
    m_tabScroll.EnableScrollBar(ESB_ENABLE_BOTH);
    if (offset == 0) m_tabScroll.EnableScrollBar(ESB_DISABLE_LTUP);
    if (offset == m_nMaxOffset) m_tabScroll.EnableScrollBar(ESB_DISABLE_RTDN);
  }
  // Tab rectangles include the offset, so a clamped offset requires placing them again before the
  // strip is repainted.
  if (offset != m_nOffset) {
    m_nOffset = offset;
    RecalcTabsLayout();
    InvalidateRect(&m_rectTabs);
  }
}

// ---- painting

void CTevTabWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CRect band = client;
  if (m_bTabsOnTop)
    band.bottom = m_rectTabs.bottom;
  else
    band.top = m_rectTabs.top;
  CBrush back(GetTabsBackColor());
  dc.FillRect(&band, &back);
  CPen pen(PS_SOLID, 1, GetTabBorderColor());
  CPen* oldPen = dc.SelectObject(&pen);
  if (m_bFlat) {
    dc.MoveTo(client.left, m_rectTabs.top);
    dc.LineTo(client.right, m_rectTabs.top);
  }
  CFont* oldFont = dc.SelectObject(TabFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetTabTextColor());
  if (!m_bFlat) {
    for (int i = 0; i < m_nTabs; ++i) Draw3DTab(&dc, Tab(i), i == m_nActiveTab);
  } else {
    int saved = dc.SaveDC();
    // Scrolled tabs have rectangles beyond the strip; clipping keeps them off the scroll bars and
    // the button.
    dc.IntersectClipRect(&m_rectTabs);
    CBrush face(::GetSysColor(COLOR_BTNFACE));
    CBrush* oldBrush = dc.SelectObject(&face);
    // The active tab is drawn after the others so that its slopes cover those of its neighbours.
    for (int i = 0; i < m_nTabs; ++i)
      if (i != m_nActiveTab) DrawFlatTab(&dc, Tab(i), FALSE);
    if (m_nActiveTab >= 0) {
      CBrush active(GetActiveTabColor());
      dc.SelectObject(&active);
      dc.SelectObject(&m_boldFont);
      dc.SetTextColor(GetActiveTabTextColor());
      TEVTAB* t = Tab(m_nActiveTab);
      DrawFlatTab(&dc, t, TRUE);
      CPen open(PS_SOLID, 1, GetActiveTabColor());
      CPen* p = dc.SelectObject(&open);
      // Redrawing the top edge in the tab's own colour removes the border there, so the active tab
      // appears joined to the page.
      dc.MoveTo(t->rect.left + 1, t->rect.top);
      dc.LineTo(t->rect.right, t->rect.top);
      dc.SelectObject(p);
    }
    dc.SelectObject(oldBrush);
    dc.RestoreDC(saved);
  }
  if (!m_rectSplitter.IsRectEmpty()) {
    dc.FillRect(&m_rectSplitter, &back);
    CRect s = m_rectSplitter;
    dc.Draw3dRect(&s, ::GetSysColor(COLOR_3DDKSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
    s.DeflateRect(1, 1);
    dc.Draw3dRect(&s, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  }
  dc.SelectObject(oldFont);
  dc.SelectObject(oldPen);
}

BOOL CTevTabWnd::OnEraseBkgnd(CDC* pDC) {
  // With tabs present nothing is erased, because OnPaint fills the strip and the page covers the
  // rest, which avoids flicker. An empty control has no page, so the whole area is filled here.
  if (m_nTabs == 0) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, GetTabsBackColor());
  }
  return TRUE;
}

void CTevTabWnd::Draw3DTab(CDC* dc, TEVTAB* tab, BOOL active) {
  CRect r = tab->rect;
  int L = r.left, T = r.top, R = r.right, B = r.bottom;
  // Inactive tabs lose 2 pixels on their outer side, which makes the active one stand out. LineTo
  // leaves out its end point, hence the ends that go one pixel further than the edge they draw.
  if (!active) {
    if (m_bTabsOnTop)
      T += 2;
    else
      B -= 2;
  }
  CPen black(PS_SOLID, 1, RGB(0, 0, 0)), hi(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT)),
      sh(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  CPen* old = dc->SelectObject(&black);
  if (m_bTabsOnTop) {
    dc->MoveTo(R, active ? B : B - 1);
    dc->LineTo(R, T + 2);
    dc->LineTo(R - 2, T);
    dc->SelectObject(&hi);
    dc->LineTo(L + 2, T);
    dc->LineTo(L, T + 2);
    dc->LineTo(L, B);
    dc->SelectObject(&sh);
    dc->MoveTo(R - 1, active ? B : B - 1);
    dc->LineTo(R - 1, T + 1);
  } else {
    dc->SelectObject(&hi);
    dc->MoveTo(L, T);
    dc->LineTo(L, B - 2);
    dc->SelectObject(&black);
    dc->LineTo(L + 2, B);
    dc->LineTo(R - 2, B);
    dc->LineTo(R, B - 2);
    dc->LineTo(R, T - 1);
    dc->SelectObject(&sh);
    dc->MoveTo(L + 3, B - 1);
    dc->LineTo(R - 2, B - 1);
    dc->LineTo(R - 1, B - 2);
    dc->LineTo(R - 1, T - 1);
  }
  dc->SelectObject(old);
  if (active) {
    // This three-pixel band paints over the seam between the active tab and the page.
    CRect band = m_bTabsOnTop ? CRect(L, B, R - 1, B + 3) : CRect(L, T - 3, R - 1, T);
    dc->FillSolidRect(&band, GetTabsBackColor());
  }
  if (r.Width() >= m_cxImage + 1) {
    if (m_images.GetSafeHandle() && tab->image >= 0)
      m_images.Draw(dc, tab->image, CPoint(L + 1, T + (B - T - m_cyImage) / 2), ILD_TRANSPARENT);
    CRect text(L + m_cxImage + 4, T, R, B);
    dc->DrawText(tab->label, &text, DT_SINGLELINE | DT_VCENTER);
  }
}

void CTevTabWnd::DrawFlatTab(CDC* dc, TEVTAB* tab, BOOL) {
  const CRect& r = tab->rect;
  int h = m_nTabHeight;
  // The trapezoid is widest at the top and loses half the strip height on each side towards the
  // bottom: at height 18, a tab from 0 to 54 has its lower edge from 9 to 45. Pen, brush and font
  // are those the caller selected.
  POINT pts[4] = {{r.left, r.top}, {r.left + h / 2, r.bottom - 1}, {r.right - h / 2, r.bottom - 1}, {r.right, r.top}};
  dc->Polygon(pts, 4);
  CRect text = r;
  if (m_cxImage > 0) {
    DrawTabGlyph(dc, r.left + m_cxImage, r.top + (r.bottom - 1 - r.top - 10) / 2, dc->GetTextColor(), TRUE);
    text.right += m_cxImage;
  }
  dc->DrawText(tab->label, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CTevTabWnd::DrawTabGlyph(CDC* dc, int x, int y, COLORREF colour, BOOL small) {
  POINT kSmall[] = {{4, 10}, {4, 6}, {0, 6}};
  POINT kArrow[] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
  CRgn rgn;
  rgn.CreatePolygonRgn(small ? kSmall : kArrow, small ? 3 : 7, ALTERNATE);
  rgn.OffsetRgn(x, y);
  CBrush brush(colour);
  dc->FillRgn(&rgn, &brush);
}

// ---- sizing and settings

void CTevTabWnd::OnSize(UINT, int cx, int) {
  Default();
  int w = cx - 4 * ::GetSystemMetrics(SM_CXVSCROLL);
  int least = ::GetSystemMetrics(SM_CXHSCROLL);
  // Every resize replaces a width set by dragging. With 17-pixel metrics, a client width of 568
  // leaves 500 and gives a bar of 100; 98 leaves 30, which is used whole; 80 leaves 12, so the bar
  // gets no width and RecalcLayout hides it.
  m_nSheetScrollWidth = w <= least ? 0 : (w / 2 > least ? w / 5 : w);
  RecalcLayout();
}

void CTevTabWnd::OnSysColorChange() {
  Default();
  Invalidate();
}

void CTevTabWnd::OnSettingChange(UINT, LPCSTR) {
  Default();
  // Only the flat look takes its height from a system metric, so only it has to be measured again.
  if (!m_bFlat) return;
  SetTabsHeight();
  RecalcLayout();
}

// ---- mouse and keys

int CTevTabWnd::TabFromPoint(CPoint point) const {
  // Where flat tabs overlap, the lower index wins, even over the active tab drawn on top. Scrolled
  // rectangles can lie outside the strip, so the mouse handlers also test m_rectTabs.
  for (int i = 0; i < m_nTabs; ++i)
    if (Tab(i)->rect.PtInRect(point)) return i;
  return -1;
}

BOOL CTevTabWnd::OnSetCursor(CWnd*, UINT, UINT) {
  if (m_bFlat && !m_rectSplitter.IsRectEmpty()) {
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect hit = m_rectSplitter;
    // The splitter is one pixel wide; a pixel on each side makes it easier to hit. OnLButtonDown
    // widens it in the same way, so the cursor and the drag agree.
    hit.InflateRect(1, 0);
    if (hit.PtInRect(pt)) {
      ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
      return TRUE;
    }
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  }
  return (BOOL)Default();
}

void CTevTabWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  Default();
  CRect splitter = m_rectSplitter;
  splitter.InflateRect(1, 0);
  if (!m_rectSplitter.IsRectEmpty() && splitter.PtInRect(point) && m_sheetScroll.GetSafeHwnd() &&
      m_sheetScroll.IsWindowVisible()) {
    m_bTracking = 1;
    // Capture keeps mouse moves coming here when the pointer leaves the window, until StopTracking
    // releases it.
    SetCapture();
    return;
  }
  int index = TabFromPoint(point);
  if (index >= 0) {
    if (!m_rectTabs.PtInRect(point)) return;
    TEVTAB* t = Tab(index);
    int band = t->rect.left + m_cxImage;
    // A click on the glyph, which DrawFlatTab places at this same x, is reported like a right
    // click and does not activate the tab. The message carries a pointer to the local point,
    // usable only while SendMessage runs.
    if (m_cxImage > 0 && point.x >= band && point.x < band + m_cxImage / 2) {
      if (CWnd* parent = GetParent()) parent->SendMessage(RightButtonUpMessage(), (WPARAM)index, (LPARAM)&point);
      OnActivateTab(index, 1);
    } else if (index != m_nActiveTab) {
      SetActiveTab(index);
      // Here lParam is the tab record, whereas the keyboard path and RemoveTab send 0, so a
      // receiver must accept both.
      if (CWnd* parent = GetParent()) parent->SendMessage(ChangeActiveMessage(), (WPARAM)index, (LPARAM)t);
      OnActivateTab(index, 0);
    }
    return;
  }
  // A press that hits no tab and lies at least one strip height from the top is passed to the
  // parent in the parent's coordinates.
  if (point.y >= m_nTabHeight) {
    if (CWnd* parent = GetParent()) {
      CPoint p = point;
      MapWindowPoints(parent, &p, 1);
      parent->SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(p.x, p.y));
    }
  }
}

void CTevTabWnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (TabFromPoint(point) < 0 && point.y >= m_nTabHeight) {
    if (CWnd* parent = GetParent()) {
      CPoint p = point;
      MapWindowPoints(parent, &p, 1);
      parent->SendMessage(WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(p.x, p.y));
    }
  }
}

void CTevTabWnd::OnRButtonUp(UINT, CPoint point) {
  Default();
  if (!m_rectSplitter.IsRectEmpty() && m_rectSplitter.PtInRect(point)) {
    m_bTracking = 1;
    SetCapture();
    return;
  }
  int index = TabFromPoint(point);
  if (index >= 0 && m_rectTabs.PtInRect(point)) {
    if (CWnd* parent = GetParent()) parent->SendMessage(RightButtonUpMessage(), (WPARAM)index, (LPARAM)&point);
    OnActivateTab(index, 1);
  }
}

void CTevTabWnd::OnMouseMove(UINT, CPoint point) {
  Default();
  if (!m_bTracking) return;
  int x0 = m_nScrollRight;
  CRect old = m_rectSplitter;
  // With the right end at 483, a pointer at 400 asks for a width of 83. The bar may not reach the
  // strip's left edge, and the system minimum below keeps RecalcLayout from hiding it during a
  // drag.
  int w = std::min(x0 - (int)point.x, x0 - (int)m_rectTabs.left - 1);
  m_nSheetScrollWidth = std::max(w, ::GetSystemMetrics(SM_CXHSCROLL));
  RecalcLayout();
  // When the splitter moves right, the area it leaves, plus 20 pixels to its left, still shows the
  // old picture and must be repainted.
  if (m_rectSplitter.left > old.left) InvalidateRect(CRect(old.left - 20, old.top, m_rectSplitter.right, old.bottom));
  InvalidateRect(&m_rectSplitter);
}

void CTevTabWnd::StopTracking() {
  if (!m_bTracking) return;
  m_bTracking = 0;
  // Capture may have passed to another window by now, for instance on WM_CANCELMODE, so it is
  // released only if this window still holds it.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CTevTabWnd::OnLButtonUp(UINT, CPoint) {
  Default();
  StopTracking();
}

void CTevTabWnd::OnCancelMode() {
  Default();
  StopTracking();
}

void CTevTabWnd::ActivateFromKeys(int index) {
  SetActiveTab(index);
  // With a single tab, SetActiveTab returns early and sets no focus, so the page is given it here.
  if (CWnd* page = GetActiveWnd(); page && AfxHwndOf(page)) page->SetFocus();
  if (CWnd* parent = GetParent()) parent->SendMessage(ChangeActiveMessage(), (WPARAM)m_nActiveTab, 0);
  OnActivateTab(m_nActiveTab, 0);
}

BOOL CTevTabWnd::PreTranslateMessage(MSG* pMsg) {
  // Ctrl with Page Up or Left goes back a tab, with Page Down or Right forward, wrapping at both
  // ends: of four tabs, 0 goes back to 3. The key is not consumed and still reaches the tooltip
  // and the base class.
  if (pMsg->message == WM_KEYDOWN && m_nActiveTab >= 0 && ::GetKeyState(VK_CONTROL) < 0) {
    if (pMsg->wParam == VK_PRIOR || pMsg->wParam == VK_LEFT) {
      ActivateFromKeys(m_nActiveTab == 0 ? m_nTabs - 1 : m_nActiveTab - 1);
    } else if (pMsg->wParam == VK_NEXT || pMsg->wParam == VK_RIGHT) {
      ActivateFromKeys(m_nActiveTab == m_nTabs - 1 ? 0 : m_nActiveTab + 1);
    }
  }
  if (!m_bFlat && m_tooltip.GetSafeHwnd()) {
    switch (pMsg->message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
      case WM_NCLBUTTONDOWN:
      case WM_NCLBUTTONUP:
      case WM_NCRBUTTONDOWN:
      case WM_NCRBUTTONUP:
        // The tooltip control times and places its tips from the mouse messages relayed to it
        // here.
        m_tooltip.RelayEvent(pMsg);
        break;
    }
  }
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CTevTabWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* hdr = (NMHDR*)lParam;
  if (hdr && m_tooltip.GetSafeHwnd() && hdr->hwndFrom == m_tooltip.GetSafeHwnd() && hdr->code == TTN_SHOW)
    ::SetWindowPos(m_tooltip.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return CWnd::OnNotify(wParam, lParam, pResult);
}

void CTevTabWnd::OnHScroll(UINT code, UINT position, CScrollBar* scrollBar) {
  // While a relay is running, further messages from the shared bar are dropped, which stops the
  // page and the bar from scrolling each other endlessly.
  static bool relaying = false;  // shared by all strips: the page may scroll the bar back
  if (m_bFlat && scrollBar && scrollBar == &m_sheetScroll) {
    CWnd* page = GetActiveWnd();
    if (page && !relaying) {
      relaying = true;
      page->SendMessage(WM_HSCROLL, MAKELONG(code, position), 0);
      // The page decides how far it really scrolls, so the bar copies the page's position
      // afterwards, before the parent is told.
      m_sheetScroll.SetScrollPos(page->GetScrollPos(SB_HORZ), TRUE);
      if (CWnd* parent = GetParent()) parent->SendMessage(HScrollMessage(), MAKELONG(code, position), 0);
      relaying = false;
    }
    return;
  }
  if (m_bFlat && scrollBar && AfxHwndOf(scrollBar) == m_tabScroll.GetSafeHwnd()) {
    if (code == SB_LINELEFT || code == SB_LINERIGHT) {
      // Each arrow click moves the tabs 20 pixels within the limits: from 190 with a maximum of
      // 200 it stops at 200, and the right arrow is then disabled.
      int offset = std::clamp(m_nOffset + (code == SB_LINELEFT ? -20 : 20), 0, m_nMaxOffset);
      if (offset != m_nOffset) {
        m_nOffset = offset;
        RecalcTabsLayout();
        InvalidateRect(&m_rectTabs);
      }
      m_tabScroll.EnableScrollBar(ESB_ENABLE_BOTH);
      if (m_nOffset == 0) m_tabScroll.EnableScrollBar(ESB_DISABLE_LTUP);
      if (m_nOffset == m_nMaxOffset) m_tabScroll.EnableScrollBar(ESB_DISABLE_RTDN);
    } else {
      UpdateScrollButtons();
    }
    return;
  }
  Default();
}

void CTevTabWnd::OnMoreButtonCommand() { OnMoreButton(); }

// Turns the button press into a right-button-down message to this same window, with no key flags
// and position 0, 0.
void CTevTabWnd::OnMoreButton() { SendMessage(WM_RBUTTONDOWN, 0, 0); }
