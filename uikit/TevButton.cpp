/*
 * Draws push buttons entirely by itself and adds small variations on the edit and menu classes.
 * Mouse handlers only change the button's pressed, hover and capture flags and invalidate;
 * DrawItem later turns those flags, the frame style and the owner-draw state into a picture. A
 * button shows one kind of image at a time, since each setter calls FreeImages before storing its
 * own. Colours are held as pointers, so a change to the pointed-to value shows at the next paint.
 */
#include "uikit/TevButton.h"

#include "foundation/GdiTable.h"
#include "uikit/TevImageStrip.h"

#include <algorithm>

// ---- CTevEdit

IMPLEMENT_DYNAMIC(CTevEdit, CEdit)

BEGIN_MESSAGE_MAP(CTevEdit, CEdit)
  ON_WM_CREATE()
  ON_WM_CTLCOLOR()
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CTevEdit::CTevEdit() : m_pTextColor(nullptr), m_pBkColor(nullptr) {}

CTevEdit::~CTevEdit() {
  // The window goes while this part of the object still exists; in the base destructor the
  // overrides of this class would no longer be reached.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

// A null pointer means the system's current colour, asked for at each call.
COLORREF CTevEdit::GetTextColor() const { return m_pTextColor ? *m_pTextColor : ::GetSysColor(COLOR_WINDOWTEXT); }
COLORREF CTevEdit::GetBkColor() const { return m_pBkColor ? *m_pBkColor : ::GetSysColor(COLOR_WINDOW); }

int CTevEdit::OnCreate(LPCREATESTRUCT) { return (int)Default(); }

HBRUSH CTevEdit::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return CWnd::OnCtlColor(pDC, pWnd, nCtlColor); }

// No brush: the parent's handling colours the edit.
HBRUSH CTevEdit::CtlColor(CDC*, UINT) { return nullptr; }

// ---- CTevMenu

BOOL g_bPopupMenuActive = FALSE;

IMPLEMENT_DYNCREATE(CTevMenu, CMenu)

BOOL CTevMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  g_bPopupMenuActive = TRUE;
  // The call returns only when the menu has closed, so the flag is set for exactly as long as the
  // menu is up.
  BOOL result = ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, AfxHwndOf(pWnd), lpRect);
  g_bPopupMenuActive = FALSE;
  return result;
}

BOOL CTevMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  // An id of -1 is stored as 0. The second test catches a 32-bit -1 widened without its sign,
  // 0xFFFFFFFF, which on 64-bit differs from (UINT_PTR)-1.
  if (nIDNewItem == (UINT_PTR)-1 || (UINT)nIDNewItem == (UINT)-1) nIDNewItem = 0;
  return CMenu::InsertMenu(nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CTevMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  if (nIDNewItem == (UINT_PTR)-1 || (UINT)nIDNewItem == (UINT)-1) nIDNewItem = 0;
  return CMenu::AppendMenu(nFlags, nIDNewItem, lpszNewItem);
}

// Flags of 0 mean a text item found by command id; passing nID again as the new id keeps the
// command unchanged.
BOOL CTevMenu::ModifyMenu(LPCSTR lpszNewText, UINT nID) { return CMenu::ModifyMenu(nID, 0, nID, lpszNewText); }

BOOL CTevMenu::LoadMenu(LPCSTR lpszResourceName) {
  return Attach(::LoadMenu(AfxGetResourceHandle(), lpszResourceName));
}

// ---- CTevButton

IMPLEMENT_DYNAMIC(CTevButton, CButton)

BEGIN_MESSAGE_MAP(CTevButton, CButton)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_CANCELMODE()
  ON_WM_SETCURSOR()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

COLORREF g_defaultFace = 0, g_defaultText = 0;

HCURSOR HandCursor() {
  // Loaded once and shared by the buttons; the system hand steps in when the program has no such
  // resource.
  static HCURSOR cursor = [] {
    HCURSOR c = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(16919));
    return c ? c : ::LoadCursor(nullptr, IDC_HAND);
  }();
  return cursor;
}

void Frame(CDC* dc, CRect rc, COLORREF topLeft, COLORREF bottomRight) { dc->Draw3dRect(&rc, topLeft, bottomRight); }

}  // namespace

CTevButton::CTevButton()
    : m_nFrameStyle(0), m_bImageRight(FALSE), m_pFont(nullptr), m_bMouseDown(FALSE), m_bHover(FALSE),
      m_bCapture(FALSE), m_bInside(FALSE), m_cxImage(0), m_cyImage(0), m_hIcon(nullptr), m_hBitmap(nullptr),
      m_hIconHot(nullptr), m_hBitmapHot(nullptr), m_bOwnImages(FALSE), m_nGlyph(-1), m_nOption(0),
      m_cxPressOffset(2), m_cyPressOffset(2), m_pBackColor(nullptr), m_pTextColor(nullptr), m_hCursor(nullptr) {
  CGdiTable& table = GetGdiTable();
  // The font is borrowed: the table's, or a stock font when the table has none. Nothing here
  // deletes it.
  m_pFont = CFont::FromHandle(table.m_hNormalFont ? table.m_hNormalFont : (HFONT)::GetStockObject(DEFAULT_GUI_FONT));
  g_defaultFace = table.m_clrBtnFace;
  g_defaultText = table.m_clrBtnText;
  // These point into the shared table instead of copying, so the button follows the table's
  // colours.
  m_pBackColor = &table.m_clrBtnFace;
  m_pTextColor = &table.m_clrBtnText;
}

CTevButton::~CTevButton() { FreeImages(); }

// Destroys the images only if the button owns them, but resets handles, size and glyph in either
// case. The setters therefore call it first and store their new values afterwards.
void CTevButton::FreeImages() {
  if (m_bOwnImages) {
    if (m_hIcon) ::DestroyIcon(m_hIcon);
    if (m_hIconHot) ::DestroyIcon(m_hIconHot);
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
    if (m_hBitmapHot) ::DeleteObject(m_hBitmapHot);
  }
  m_hIcon = m_hIconHot = nullptr;
  m_hBitmap = m_hBitmapHot = nullptr;
  m_bOwnImages = FALSE;
  m_cxImage = m_cyImage = 0;
  m_nGlyph = -1;
}

void CTevButton::SetIcon(HICON hIcon, BOOL bOwn, HICON hIconHot) {
  FreeImages();
  m_hIcon = hIcon;
  m_hIconHot = hIconHot;
  m_bOwnImages = bOwn;
  ICONINFO info{};
  if (hIcon && ::GetIconInfo(hIcon, &info)) {
    BITMAP bm{};
    if (info.hbmColor && ::GetObject(info.hbmColor, sizeof(bm), &bm)) {
      m_cxImage = bm.bmWidth;
      m_cyImage = bm.bmHeight;
    }
    // GetIconInfo creates new bitmaps for the caller, which would leak if they weren't deleted
    // here.
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
  }
  if (m_hWnd) Invalidate();
}

void CTevButton::SetBitmap(HBITMAP hBitmap, BOOL bOwn, HBITMAP hBitmapHot) {
  FreeImages();
  m_hBitmap = hBitmap;
  m_hBitmapHot = hBitmapHot;
  m_bOwnImages = bOwn;
  BITMAP bm{};
  if (hBitmap && ::GetObject(hBitmap, sizeof(bm), &bm)) {
    m_cxImage = bm.bmWidth;
    m_cyImage = bm.bmHeight;
  }
  if (m_hWnd) Invalidate();
}

void CTevButton::SetBitmaps(LPCSTR lpszNormal, LPCSTR lpszHot) {
  FreeImages();
  HBITMAP normal = lpszNormal ? ::LoadBitmap(AfxGetResourceHandle(), lpszNormal) : nullptr;
  if (normal == nullptr) {
    // A button whose normal picture can't be loaded is hidden instead of being shown blank.
    if (m_hWnd) CWnd::ShowWindow(SW_HIDE);
    return;
  }
  HBITMAP hot = lpszHot ? ::LoadBitmap(AfxGetResourceHandle(), lpszHot) : nullptr;
  // Both bitmaps were loaded here, so the button takes ownership. A missing hot one stays null,
  // and the normal one is then drawn under the mouse too.
  SetBitmap(normal, TRUE, hot);
}

void CTevButton::SetGlyph(int nGlyph) {
  FreeImages();
  EnsureGlyphList();
  // Glyphs are laid out as 9 by 9 pixels; this has to follow FreeImages, which sets the size to 0.
  m_cxImage = m_cyImage = 9;
  m_nGlyph = nGlyph;
  if (m_hWnd) Invalidate();
}

void CTevButton::SetTooltipText(LPCSTR lpszText) {
  // The tip is attached to the window, so a text given before the window exists is dropped.
  if (m_hWnd == nullptr) return;
  CString text = lpszText ? lpszText : "";
  if (m_toolTip.m_hWnd == nullptr) {
    if (!m_toolTip.Create(this)) return;
    m_toolTip.AddTool(this, text);
  } else {
    m_toolTip.UpdateTipText(text, this);
  }
  // An empty text switches the tip off but keeps its window for a later text.
  m_toolTip.Activate(!text.IsEmpty());
}

void CTevButton::SetFont(CFont* pFont, BOOL bRedraw) {
  m_pFont = pFont;
  if (m_hWnd) SendMessage(WM_SETFONT, (WPARAM)AfxHandleOf(pFont), bRedraw);
}

void CTevButton::SetHandCursor() { m_hCursor = HandCursor(); }

CSize CTevButton::SizeToContent(CSize* pSize, BOOL bMeasureOnly) {
  CString text;
  if (m_hWnd) GetWindowText(text);
  CSize textSize(0, 0);
  if (m_hWnd) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(m_pFont);
    // With no text, an "A" is measured so that the height still fits a line; its width is then
    // discarded.
    textSize = dc.GetTextExtent(text.IsEmpty() ? CString("A") : text);
    if (text.IsEmpty()) textSize.cx = 0;
    dc.SelectObject(old);
  }
  // 5 pixels of margin on each side, plus 10 more in width when there is text. A 16 by 16 image
  // with text of 40 by 13 gives 16 + 40 + 10 + 10 = 76 by 16 + 10 = 26.
  CSize size(m_cxImage + textSize.cx + 10 + (text.IsEmpty() ? 0 : 10), std::max<int>(m_cyImage, textSize.cy) + 10);
  if (!bMeasureOnly && m_hWnd) SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (pSize) *pSize = size;
  return size;
}

BOOL CTevButton::PreCreateWindow(CREATESTRUCT& cs) {
  // The low four bits hold the button type, so they are cleared before BS_OWNERDRAW goes in;
  // combining it with another type would give a wrong one.
  cs.style = (cs.style & ~0xF) | BS_OWNERDRAW;
  return CButton::PreCreateWindow(cs);
}

void CTevButton::PreSubclassWindow() {
  DWORD style = GetStyle();
  // Buttons made from a dialog template don't pass through PreCreateWindow, so their type is
  // changed here.
  if ((style & 0xF) != BS_OWNERDRAW) ModifyStyle(0xF, BS_OWNERDRAW);
}

BOOL CTevButton::PreTranslateMessage(MSG* pMsg) {
  if (m_toolTip.m_hWnd && (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_LBUTTONDOWN ||
                           pMsg->message == WM_LBUTTONUP))
    m_toolTip.RelayEvent(pMsg);
  return CButton::PreTranslateMessage(pMsg);
}

void CTevButton::OnMouseMove(UINT nFlags, CPoint point) {
  Default();
  // Frame style 0 has no hover effect, so moves without the left button are of no interest to it.
  if (!(nFlags & MK_LBUTTON) && m_nFrameStyle == 0) return;
  CRect client;
  GetClientRect(&client);
  BOOL changed = FALSE;
  if (client.PtInRect(point)) {
    m_bInside = TRUE;
    if (!m_bHover) m_bHover = changed = TRUE;
    if ((nFlags & MK_LBUTTON) && !m_bMouseDown) m_bMouseDown = changed = TRUE;
    // Capture is taken on entry because a window without it gets no moves from outside its area,
    // and the button would never learn that the mouse had left.
    if (!m_bCapture) {
      SetCapture();
      m_bCapture = TRUE;
      Invalidate();
      return;
    }
  } else {
    m_bInside = FALSE;
    if (nFlags & MK_LBUTTON) {
      // Dragging off the button lifts it but keeps m_bHover; dragging back on with the button
      // still held presses it again.
      if (m_bMouseDown) m_bMouseDown = FALSE, changed = TRUE;
    } else if (m_bHover) {
      m_bHover = FALSE;
      changed = TRUE;
    }
    // Capture is kept while any mouse button is held, so that the release still arrives here.
    if (!(nFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && m_bCapture) {
      m_bCapture = FALSE;
      ReleaseCapture();
    }
  }
  if (changed) Invalidate();
}

void CTevButton::OnLButtonDown(UINT, CPoint) {
  m_bMouseDown = m_bHover = TRUE;
  SetCapture();
  m_bCapture = TRUE;
  Invalidate();
  Default();
}

void CTevButton::OnLButtonUp(UINT, CPoint) {
  // Cleared before the default handling, because the click handler runs inside it and should find
  // the button released.
  m_bMouseDown = m_bHover = FALSE;
  Invalidate();
  Default();  // produces the click
  // Checked after the click as well, since the default handling may already have given up the
  // capture.
  if (m_bCapture || ::GetCapture() == m_hWnd) ReleaseCapture();
  m_bCapture = FALSE;
}

void CTevButton::OnCancelMode() {
  // Sent when something else, such as a modal dialog, takes over the mouse; the capture must not
  // outlive that.
  Default();
  if (m_bCapture) ReleaseCapture();
  m_bCapture = FALSE;
  Invalidate();
}

BOOL CTevButton::OnSetCursor(CWnd*, UINT nHitTest, UINT) {
  if (m_hCursor != nullptr && nHitTest == HTCLIENT) {
    ::SetCursor(m_hCursor);
    return TRUE;
  }
  return (BOOL)Default();
}

// DrawItem fills the whole rectangle, so erasing first would only cause flicker.
BOOL CTevButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CTevButton::DrawFocus(CDC* pDC, CRect rc) {
  int inset = m_nFrameStyle == 1 ? 2 : 3;
  rc.DeflateRect(inset, inset);
  pDC->DrawFocusRect(&rc);
}

// Paints background, focus, frame and content in that order. Style 3 has no frame, and style 1 has
// one only while hovered or pressed. Style 0 has a double frame, and style 2 gets its inner line
// when hovered or pressed.
void CTevButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  CRect rc = lpDIS->rcItem;
  CGdiTable& t = GetGdiTable();
  dc->FillSolidRect(&rc, m_pBackColor ? *m_pBackColor : t.m_clrBtnFace);
  if (lpDIS->itemState & ODS_FOCUS) DrawFocus(dc, rc);
  CRect content = rc;
  // Either the mouse flags or the control's own selected state counts as pressed; the latter also
  // covers the space bar.
  BOOL pressed = (m_bMouseDown && m_bHover) || (lpDIS->itemState & ODS_SELECTED);
  if (m_nFrameStyle != 3) {
    if (pressed) {
      Frame(dc, rc, t.m_clr3DDkShadow, t.m_clrBtnHilite);
      if (m_nFrameStyle != 1) {
        CRect inner = rc;
        inner.DeflateRect(1, 1);
        Frame(dc, inner, t.m_clrBtnShadow, t.m_clr3DLight);
      }
      // The content moves with the press, by 2 pixels each way unless the offsets were changed.
      content.OffsetRect(m_cxPressOffset, m_cyPressOffset);
    } else if (m_nFrameStyle != 1 || m_bHover) {
      Frame(dc, rc, t.m_clrBtnHilite, t.m_clr3DDkShadow);
      if (m_nFrameStyle == 0 || (m_nFrameStyle == 2 && m_bHover)) {
        CRect inner = rc;
        inner.DeflateRect(1, 1);
        Frame(dc, inner, t.m_clr3DLight, t.m_clrBtnShadow);
      }
    } else {
      // A flat button at rest has no frame, and its content area is reduced by 2 pixels on each
      // side.
      content.DeflateRect(2, 2);
    }
  }
  DrawContent(dc, content, lpDIS->itemState);
}

void CTevButton::DrawContent(CDC* pDC, CRect rc, UINT nState) {
  CString text;
  GetWindowText(text);
  BOOL hasImage = m_hIcon || m_hBitmap || m_nGlyph != -1;
  CRect textRect = rc;
  // Centred when the image stands alone: 16 pixels in a rectangle from 0 to 76 start at (76 - 16)
  // / 2 = 30.
  CPoint imagePos((rc.left + rc.right - m_cxImage) / 2, (rc.top + rc.bottom - m_cyImage) / 2);
  if (hasImage && !text.IsEmpty()) {
    if (m_bImageRight) {
      textRect.right -= m_cxImage + 5;
      imagePos.x = rc.right - 5 - m_cxImage;
    } else {
      // Text gets what the image leaves: with a width of 16 it is centred from 21 onward, while
      // the image starts at 5.
      textRect.left += m_cxImage + 5;
      imagePos.x = rc.left + 5;
    }
  }
  BOOL disabled = (nState & ODS_DISABLED) != 0;
  if (!text.IsEmpty()) {
    CFont* old = pDC->SelectObject(m_pFont);
    pDC->SetBkMode(TRANSPARENT);
    if (disabled) {
      // Disabled text is drawn twice, a highlight copy one pixel down and right and then the grey
      // text on top, which makes it look engraved.
      CRect shadow = textRect;
      shadow.OffsetRect(1, 1);
      pDC->SetTextColor(GetGdiTable().m_clrBtnHilite);
      pDC->DrawText(text, &shadow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      pDC->SetTextColor(GetGdiTable().m_clrGrayText);
    } else {
      pDC->SetTextColor(m_pTextColor ? *m_pTextColor : GetGdiTable().m_clrBtnText);
    }
    pDC->DrawText(text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The earlier font goes back because the device context belongs to the caller.
    pDC->SelectObject(old);
  }
  if (!hasImage) return;
  UINT flags = disabled ? DSS_DISABLED : DSS_NORMAL;
  if (m_nGlyph != -1) {
    POINT at = imagePos;
    DrawGlyph(pDC, m_nGlyph, &at);
  } else if (m_hIcon) {
    // The hot image replaces the normal one only while hovered and only if there is one.
    HICON icon = (m_bHover && m_hIconHot) ? m_hIconHot : m_hIcon;
    ::DrawState(AfxHdcOf(pDC), nullptr, nullptr, (LPARAM)icon, 0, imagePos.x, imagePos.y, m_cxImage, m_cyImage,
                flags | DST_ICON);
  } else if (m_hBitmap) {
    HBITMAP bitmap = (m_bHover && m_hBitmapHot) ? m_hBitmapHot : m_hBitmap;
    ::DrawState(AfxHdcOf(pDC), nullptr, nullptr, (LPARAM)bitmap, 0, imagePos.x, imagePos.y, m_cxImage, m_cyImage,
                flags | DST_BITMAP);
  }
}
