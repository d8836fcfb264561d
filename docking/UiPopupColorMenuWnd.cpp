/*
 * Lays out, paints and tracks a popup whose cells are not menu items, so it answers mouse, key and
 * paint calls with its own hit codes. CalcSize places the two button rectangles relative to (0,0),
 * and CreatePopupWindow shifts them once to the real content origin. Cell rectangles are computed
 * afresh on each request. Mouse moves and arrow keys set m_nHover and repaint. NotifyColor, Choose
 * and PaintContent all read that one field, so it must be set before they run.
 */
#include "docking/UiPopupColorMenuWnd.h"

#include <algorithm>

#include "docking/PaintManager.h"
#include "docking/UiBufferedDC.h"
#include "docking/UiSoundPlayer.h"

IMPLEMENT_DYNCREATE(CUiPopupColorMenuWnd, CUiPopupMenuWnd)

BEGIN_MESSAGE_MAP(CUiPopupColorMenuWnd, CUiPopupMenuWnd)
  ON_WM_QUERYNEWPALETTE()
  ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

const UINT CUiPopupColorMenuWnd::g_nMsgNotifyColorChanged =
    ::RegisterWindowMessage("CUiPopupColorMenuWnd::g_nMsgNotifyColorChanged");
// Choose asks for this message through NotifyColor(true). Moves and arrow keys use the one above,
// so a receiver can drop a preview without losing a choice.
const UINT CUiPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally =
    ::RegisterWindowMessage("CUiPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally");
// Carries no colour: WPARAM is 0 and only m_lNotifyValue goes along, so the receiver has to obtain
// the colour itself.
const UINT CUiPopupColorMenuWnd::g_nMsgNotifyCustColor =
    ::RegisterWindowMessage("CUiPopupColorMenuWnd::g_nMsgNotifyCustColor");

namespace {

// In grid order: index = row * 8 + column. The names are the tips.
const PopupColorEntry kPalette[CUiPopupColorMenuWnd::kColorCount] = {
    {RGB(0x00, 0x00, 0x00), "Black"},          {RGB(0xA5, 0x2A, 0x00), "Brown"},
    {RGB(0x00, 0x40, 0x40), "Dark Olive Green"}, {RGB(0x00, 0x55, 0x00), "Dark Green"},
    {RGB(0x00, 0x00, 0x5E), "Dark Teal"},      {RGB(0x00, 0x00, 0x8B), "Dark blue"},
    {RGB(0x4B, 0x00, 0x82), "Indigo"},         {RGB(0x28, 0x28, 0x28), "Dark grey"},
    {RGB(0x8B, 0x00, 0x00), "Dark red"},       {RGB(0xFF, 0x68, 0x20), "Orange"},
    {RGB(0x8B, 0x8B, 0x00), "Dark yellow"},    {RGB(0x00, 0x93, 0x00), "Green"},
    {RGB(0x38, 0x8E, 0x8E), "Teal"},           {RGB(0x00, 0x00, 0xFF), "Blue"},
    {RGB(0x7B, 0x7B, 0xC0), "Blue-grey"},      {RGB(0x66, 0x66, 0x66), "Grey - 40"},
    {RGB(0xFF, 0x00, 0x00), "Red"},            {RGB(0xFF, 0xAD, 0x5B), "Light orange"},
    {RGB(0x32, 0xCD, 0x32), "Lime"},           {RGB(0x3C, 0xB3, 0x71), "Sea green"},
    {RGB(0x7F, 0xFF, 0xD4), "Aqua"},           {RGB(0x7D, 0x9E, 0xC0), "Light blue"},
    {RGB(0x80, 0x00, 0x80), "Violet"},         {RGB(0x7F, 0x7F, 0x7F), "Grey - 50"},
    {RGB(0xFF, 0xC0, 0xCB), "Pink"},           {RGB(0xFF, 0xD7, 0x00), "Gold"},
    {RGB(0xFF, 0xFF, 0x00), "Yellow"},         {RGB(0x00, 0xFF, 0x00), "Bright green"},
    {RGB(0x40, 0xE0, 0xD0), "Turquoise"},      {RGB(0xC0, 0xFF, 0xFF), "Skyblue"},
    {RGB(0x48, 0x00, 0x48), "Plum"},           {RGB(0xC0, 0xC0, 0xC0), "Light grey"},
    {RGB(0xFF, 0xE4, 0xE1), "Rose"},           {RGB(0xD2, 0xB4, 0x8C), "Tan"},
    {RGB(0xFF, 0xFF, 0xE0), "Light yellow"},   {RGB(0x98, 0xFB, 0x98), "Pale green "},
    {RGB(0xAF, 0xEE, 0xEE), "Pale turquoise"}, {RGB(0x68, 0x83, 0x8B), "Pale blue"},
    {RGB(0xE6, 0xE6, 0xFA), "Lavender"},       {RGB(0xFF, 0xFF, 0xFF), "White"},
};

// Measures with the menu font on the screen DC, because no window is needed yet. The '&' marks are
// removed first, since they would widen the result. The height returned is at least 22, so a 16
// pixel font still gives a 22 pixel button.
int TextHeight(LPCSTR sText, int* pWidth) {
  CString measured = sText;
  measured.Remove('&');
  HDC hdc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(hdc, GetPaintManager()->m_FontNormal.GetSafeHandle());
  SIZE sz{0, 0};
  ::GetTextExtentPoint32(hdc, measured, measured.GetLength(), &sz);
  ::SelectObject(hdc, old);
  ::ReleaseDC(nullptr, hdc);
  // The width is optional and has no lower limit; CalcSize adds its own margin of 6.
  if (pWidth) *pWidth = sz.cx;
  return std::max<int>(sz.cy, 22);
}

// False for -1 and for both button codes, which are negative, so a true result may be used as an
// index into kPalette.
bool IsCell(int i) { return i >= 0 && i < CUiPopupColorMenuWnd::kColorCount; }

}  // namespace

// Does no range check; the caller must pass 0 to kColorCount - 1.
const PopupColorEntry& CUiPopupColorMenuWnd::GetPaletteEntry(int nIndex) { return kPalette[nIndex]; }

// Compares the whole COLORREF. The initial m_clrCurrent of (COLORREF)-1 has its top byte set,
// which RGB never does, so it matches no entry and no cell is marked.
int CUiPopupColorMenuWnd::FindPaletteColor(COLORREF clr) {
  for (int i = 0; i < kColorCount; ++i)
    if (kPalette[i].m_clr == clr) return i;
  return -1;
}

CUiPopupColorMenuWnd::CUiPopupColorMenuWnd() {
  // The English text stands in when the module has no such string resource.
  if (!m_sDefaultText.LoadString(30011)) m_sDefaultText = "Default Color";
  if (!m_sCustomText.LoadString(30010)) m_sCustomText = "Custom Color ...";
  m_rcDefault.SetRectEmpty();
  m_rcCustom.SetRectEmpty();
}

// The grid takes 8 * 20 = 160 by 5 * 20 = 100 pixels, and each button adds its height plus 10 for
// the separator gap. With B = 2, S = 4 and two buttons 22 high, H is 4 + 4 + 100 + 32 + 32 = 172.
// Calling this again puts the button rectangles back to unshifted positions, undoing the shift
// made in CreatePopupWindow.
CSize CUiPopupColorMenuWnd::CalcSize() {
  const int B = GetPaintManager()->GetMenuBorderMetrics(), S = GetShadowSize();
  int W = S + 2 * B + 160, H = S + 2 * B + 100;
  // Emptied first because a hidden button must keep an empty rectangle: PtInRect then fails for it
  // in HitTestColor.
  m_rcDefault.SetRectEmpty();
  m_rcCustom.SetRectEmpty();
  int h1 = 0;
  if (m_bButtons & ShowDefaultButton) {
    H = S + 2 * B + 110;
    int tw = 0;
    h1 = TextHeight(m_sDefaultText, &tw);
    H += h1;
    W = std::max(W, tw + 6);
  }
  if (m_bButtons & ShowCustomButton) {
    H += 10;
    int tw = 0;
    const int h2 = TextHeight(m_sCustomText, &tw);
    H += h2;
    W = std::max(W, tw + 6);
    m_rcCustom.SetRect(B + 3, B + 3, W - S - B - 3, B + 3 + h2);
    if (m_bButtons & ShowDefaultButton) m_rcCustom.OffsetRect(0, h2 + 10);
    m_rcCustom.OffsetRect(0, B + 102);
  }
  // Set last because W may have grown for the custom text, and the button spans the final width.
  if (m_bButtons & ShowDefaultButton) m_rcDefault.SetRect(B + 3, B + 3, W - S - B - 3, B + 3 + h1);
  return CSize(m_nLeftAreaWidth + W, H);
}

// Each cell is 16 pixels square in a 20 pixel pitch, which leaves 4 pixels between neighbours.
// Index 10 is column 2, row 1, so before shifting it covers x from B + 42 to B + 58 and y from B +
// 22 to B + 38.
CRect CUiPopupColorMenuWnd::GetCellRect(int nIndex) const {
  const int B = GetPaintManager()->GetMenuBorderMetrics();
  const int c = nIndex % 8, r = nIndex / 8;
  CRect rc(B + 20 * c + 2, B + 20 * r + 2, B + 20 * c + 18, B + 20 * r + 18);
  // Uses only the height of the default button, so the result is the same before and after that
  // rectangle is shifted.
  if (m_bButtons & ShowDefaultButton) rc.OffsetRect(0, m_rcDefault.Height() + 10);
  CRect content;
  GetContentRect(content);
  rc.OffsetRect(content.left + m_nLeftAreaWidth, content.top);
  return rc;
}

// Takes client coordinates. The gaps between cells belong to nothing and give -1, so moving from
// one cell to the next can pass through "no colour".
int CUiPopupColorMenuWnd::HitTestColor(CPoint pt) const {
  for (int i = 0; i < kColorCount; ++i)
    if (GetCellRect(i).PtInRect(pt)) return i;
  if (m_rcDefault.PtInRect(pt)) return HitDefault;
  if (m_rcCustom.PtInRect(pt)) return HitCustom;
  return -1;
}

// Reports no item at any point, as this menu has none. Colours and buttons are found through
// HitTestColor instead.
int CUiPopupColorMenuWnd::HitTest(CPoint, bool* pInEdit, bool* pInArrow) {
  if (pInEdit) *pInEdit = false;
  if (pInArrow) *pInArrow = false;
  return -1;
}

bool CUiPopupColorMenuWnd::CreatePopupWindow(CWnd* pParent) {
  if (!CUiPopupMenuWnd::CreatePopupWindow(pParent)) return false;
  // An unknown current colour leaves m_nMatched as it was, so no new cell is marked.
  const int found = FindPaletteColor(m_clrCurrent);
  if (found >= 0) {
    m_nMatched = found;
    Invalidate(TRUE);
  }
  CRect content;
  GetContentRect(content);
  // Only possible after the base call has created the window, because the content rectangle comes
  // from it. GetCellRect adds the same shift on each call, while the buttons get it here once.
  const CPoint shift(content.left + m_nLeftAreaWidth, content.top);
  if (m_bButtons & ShowDefaultButton) m_rcDefault.OffsetRect(shift);
  if (m_bButtons & ShowCustomButton) m_rcCustom.OffsetRect(shift);
  return true;
}

// Translates m_nHover into a posted message. The custom button is handled first and ignores
// bFinal, so callers that only preview must not call this while it is hovered. Any other value
// that is neither the default button nor a cell posts nothing.
void CUiPopupColorMenuWnd::NotifyColor(bool bFinal) {
  HWND hWnd = GetNotifyWindow();
  if (m_nHover == HitCustom) {
    ::PostMessage(hWnd, g_nMsgNotifyCustColor, 0, m_lNotifyValue);
    return;
  }
  COLORREF clr;
  if (m_nHover == HitDefault)
    clr = m_clrDefault;
  else if (IsCell(m_nHover))
    clr = kPalette[m_nHover].m_clr;
  else
    return;
  ::PostMessage(hWnd, bFinal ? g_nMsgNotifyColorChangedFinally : g_nMsgNotifyColorChanged, (WPARAM)clr, m_lNotifyValue);
}

void CUiPopupColorMenuWnd::Choose() {
  // With tracking off, or with nothing under the highlight, the menu just closes without a message
  // or sound.
  if ((IsCell(m_nHover) || m_nHover == HitDefault || m_nHover == HitCustom) && !IsNoTracking()) {
    NotifyColor(true);
    GetSoundPlayer()->PlayMenuSound(CUiSoundPlayer::SoundMenuCommand);
  }
  // The 0 means no command is delivered: the result travels in the message posted above.
  EndTracking(0);
}

bool CUiPopupColorMenuWnd::OnTrackMouseMove(UINT message, CPoint pt, bool& bLetThrough) {
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return false;
  // Moves are swallowed while any menu animates, so the highlight cannot change during the
  // animation.
  if (GetTrackingState().m_pAnimating != nullptr) return true;
  CPoint screen = pt;
  ClientToScreen(&screen);
  HWND under = ::WindowFromPoint(screen);
  // A child window under the pointer gets the move itself.
  if (under != nullptr && under != m_hWnd && ::IsChild(m_hWnd, under)) return false;
  if (IsOverWindow(pt)) {
    const int h = HitTestColor(pt);
    const bool changed = h != m_nHover;
    if (changed) {
      m_nHover = h;
      Invalidate(TRUE);
      // NotifyColor would announce the custom button even for a preview, so hovering it must not
      // get there. A hit of -1 may, since it posts nothing.
      if (h != HitCustom) NotifyColor(false);
    }
    // Both buttons have negative codes, so they hide the tip as well. Below this test m_nHover is
    // a cell and can safely index kPalette.
    if (m_nHover < 0) {
      HideTip(false);
    } else if (g_bMenuTipsEnabled && changed && GetTrackingState().m_pActive == this &&
               GetTrackingState().m_pAnimating == nullptr) {
      CString name = kPalette[m_nHover].m_sName;
      if (!name.IsEmpty()) {
        CRect rc = GetCellRect(m_nHover);
        ClientToScreen(&rc);
        m_wndTip.SetText(name);
        m_wndTip.Show(this, rc);
      }
    }
    return true;
  }
  (void)bLetThrough;
  // Outside this window a parent menu may take the move, in which case this popup is dismissed.
  return ForwardMoveToParent(message, screen);
}

bool CUiPopupColorMenuWnd::OnTrackMouseClick(UINT message, CPoint pt, bool&) {
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return false;
  if (GetTrackingState().m_pAnimating != nullptr) return true;
  // Bit 1 says the popup is joined to the area it dropped from. A button release there is left
  // alone, so the click that opened the popup does not close it at once; another button message
  // there dismisses it.
  if (m_bPlacementFlags & 2) {
    CPoint screen = pt;
    ClientToScreen(&screen);
    if (m_rcExclude.PtInRect(screen)) {
      if (message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_NCLBUTTONUP) return false;
      Dismiss(false);
      return true;
    }
  }
  // Choosing happens on the release of the left button; presses and the other buttons are not
  // handled here.
  if (message != WM_LBUTTONUP && message != WM_NCLBUTTONUP) return false;
  // The hit only decides between choosing and closing. Choose itself works from m_nHover.
  const int h = HitTestColor(pt);
  if (IsCell(h) || h == HitDefault || h == HitCustom)
    Choose();
  else
    EndTracking(0);
  return true;
}

bool CUiPopupColorMenuWnd::OnTrackKey(UINT nKey, UINT, UINT, bool&) {
  // Keys are swallowed while the window is gone or a menu animates, so they reach nothing else.
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd) || GetTrackingState().m_pAnimating != nullptr) return true;
  switch (nKey) {
    case VK_RETURN:
      Choose();
      return true;
    case VK_MENU:
    case VK_ESCAPE:
      EndTracking(0);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      // Without a cell under the highlight, for instance after hovering a button, an arrow key
      // starts at cell 0. The keyboard therefore moves among the cells only.
      int next = 0;
      if (IsCell(m_nHover)) {
        // Columns and rows wrap separately. Left from index 8 (row 1, column 0) gives 15, the end
        // of the same row, and Up from index 3 gives 4 * 8 + 3 = 35.
        int c = m_nHover % 8, r = m_nHover / 8;
        if (nKey == VK_LEFT) c = c == 0 ? 7 : c - 1;
        if (nKey == VK_RIGHT) c = c == 7 ? 0 : c + 1;
        if (nKey == VK_UP) r = r == 0 ? 4 : r - 1;
        if (nKey == VK_DOWN) r = r == 4 ? 0 : r + 1;
        next = r * 8 + c;
      }
      m_nHover = next;
      HideTip(false);
      Invalidate(TRUE);
      NotifyColor(false);
      return true;
    }
    default:
      return false;
  }
}

void CUiPopupColorMenuWnd::PaintContent(CDC& dcTarget, bool bUseBackBuffer) {
  CUiPaintManager* pm = GetPaintManager();
  CPalette* oldPal = nullptr;
  if (dcTarget.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) {
    // On a palette device the palette has to be selected and realized before any colour is drawn;
    // the old one goes back at the very end, after the shadows.
    oldPal = dcTarget.SelectPalette(&pm->m_palette, FALSE);
    dcTarget.RealizePalette();
  }
  CRect content;
  GetContentRect(content);
  const int B = pm->GetMenuBorderMetrics();
  {
    // The enclosing block destroys the buffered DC before PaintShadows draws straight on dcTarget.
    CUiBufferedDC buffered(&dcTarget, &content,
                           bUseBackBuffer ? (CUiBufferedDC::kBuffer | CUiBufferedDC::kFillBackground | CUiBufferedDC::kDib32)
                                          : 0);
    CDC& dc = buffered;
    CFont* oldFont = dc.SelectObject(&pm->m_FontNormal);
    dc.FillSolidRect(&content, pm->GetMenuFillColor());
    pm->DrawMenuBorder(dc, content, this, 0);
    CRect client;
    GetClientRect(&client);
    // The top and bottom border strips are clipped out so that buttons and cells cannot paint over
    // the border just drawn.
    dc.ExcludeClipRect(client.left, client.top, client.right, content.top + B);
    dc.ExcludeClipRect(client.left, content.bottom - B, client.right, client.bottom);
    if (m_bButtons & ShowDefaultButton) {
      const bool hot = m_nHover == HitDefault;
      PushButtonDrawInfo info(this, true, m_rcDefault, m_sDefaultText, nullptr, true, hot, false, false, true, hot,
                              false, false, 5, nullptr, false, 0, !hot);
      pm->DrawPushButton(dc, info);
      // A line one pixel high in the gap: with a button bottom at B + 25 it lies at B + 30, and
      // the first cells start at B + 34.
      CRect line(m_rcDefault.left, m_rcDefault.bottom + 5, m_rcDefault.right, m_rcDefault.bottom + 6);
      pm->DrawBarSeparator(dc, line, false, false, this, 0);
    }
    if (m_bButtons & ShowCustomButton) {
      const bool hot = m_nHover == HitCustom;
      PushButtonDrawInfo info(this, true, m_rcCustom, m_sCustomText, nullptr, true, hot, false, false, true, hot,
                              false, false, 5, nullptr, false, 0, !hot);
      pm->DrawPushButton(dc, info);
      CRect line(m_rcCustom.left, m_rcCustom.top - 5, m_rcCustom.right, m_rcCustom.top - 4);
      pm->DrawBarSeparator(dc, line, false, false, this, 0);
    }
    CBrush frame(pm->GetColor(COLOR_3DDKSHADOW));
    for (int i = 0; i < kColorCount; ++i) {
      const CRect rc = GetCellRect(i);
      // Two cells can look selected at once: the one under the highlight and the one matching
      // m_clrCurrent.
      const bool selected = i == m_nHover || i == m_nMatched;
      PushButtonDrawInfo info(this, true, rc, "", nullptr, true, selected, selected, false, true, selected, false,
                              false, 5, nullptr, false, 0, !selected);
      pm->DrawPushButton(dc, info);
      CRect swatch = rc;
      // Leaves a 12 pixel swatch inside the 16 pixel cell, so the button's selection frame stays
      // visible around it.
      swatch.DeflateRect(2, 2);
      dc.FillSolidRect(&swatch, kPalette[i].m_clr);
      dc.FrameRect(&swatch, &frame);
    }
    PaintLeftArea(dc);
    // The clipping must go before PaintJoinedArea, which may need to draw over the border strips.
    dc.SelectClipRgn(nullptr);
    PaintJoinedArea(dc);
    dc.SelectObject(oldFont);
  }
  PaintShadows(dcTarget);
  if (oldPal != nullptr) dcTarget.SelectPalette(oldPal, FALSE);
}

BOOL CUiPopupColorMenuWnd::OnQueryNewPalette() {
  Invalidate(TRUE);
  return CWnd::OnQueryNewPalette();
}

void CUiPopupColorMenuWnd::OnPaletteChanged(CWnd* pFocusWnd) {
  CWnd::OnPaletteChanged(pFocusWnd);
  // Repainting after this window's own palette change would realize the palette again and could go
  // on without end.
  if (pFocusWnd == nullptr || pFocusWnd->m_hWnd != m_hWnd) Invalidate(TRUE);
}
