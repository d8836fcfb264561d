/*
 * Paints a combo box's field and frame itself and completes typed text from its list. Mouse
 * movement starts a timer whose ticks repaint once while the pointer is inside and shut the timer
 * down once it has left. Bits in m_nFlags carry this hover state between messages, and another bit
 * decides whether an edit update leads to completion. The edit child is subclassed by a hook
 * object owned by the combo box, which clears that completion bit before the edit acts on commands
 * that must not complete.
 */
#include "docking/UiComboBox.h"

#include "docking/PaintManager.h"
#include "docking/UiBarQueries.h"
#include "docking/UiBufferedDC.h"

IMPLEMENT_DYNCREATE(CUiComboBox, CComboBox)
IMPLEMENT_DYNCREATE(CUiComboEditCtrlHook, CEdit)

// ---- the edit part ----

CUiComboEditCtrlHook::~CUiComboEditCtrlHook() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

CUiComboBox* CUiComboEditCtrlHook::GetComboBox() const {
  // FromHandlePermanent gives null for a window without a lasting CWnd object instead of making a
  // temporary one, so the cast is reached only for a real CUiComboBox.
  CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  return parent && parent->IsKindOf(RUNTIME_CLASS(CUiComboBox)) ? (CUiComboBox*)parent : nullptr;
}

LRESULT CUiComboEditCtrlHook::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CUiComboBox* combo = GetComboBox();
  if (message == WM_CONTEXTMENU && combo && combo->HandleContextMenu(this)) return 0;
  // Edit commands and clipboard operations change the text without completing it.
  bool editCommand = message == WM_COMMAND && LOWORD(wParam) >= 0xE120 && LOWORD(wParam) <= 0xE12C;
  // Must come before the base call: the edit sends its update notification while handling the
  // message, and OnChildNotify tests the flag then.
  if (combo && (editCommand || (message >= WM_CUT && message <= WM_UNDO))) combo->DisarmCompletion();
  return CEdit::WindowProc(message, wParam, lParam);
}

// ---- the combo box ----

CUiComboBox::~CUiComboBox() {
  delete m_pEditHook;
  m_pEditHook = nullptr;
}

// Reached when the object is attached to a window and again from WM_CREATE, because the edit child
// may not exist at the first call. The early return keeps it to one hook.
void CUiComboBox::PreSubclassWindow() {
  CComboBox::PreSubclassWindow();
  if (m_pEditHook) return;
  HWND edit = ::GetWindow(m_hWnd, GW_CHILD);
  if (!edit) return;
  m_pEditHook = new CUiComboEditCtrlHook;
  if (!m_pEditHook->SubclassWindow(edit)) {
    delete m_pEditHook;
    m_pEditHook = nullptr;
  }
}

bool CUiComboBox::HoverAllowed() const { return UiBar::SharesActiveAncestor(m_hWnd); }

void CUiComboBox::StartHoverTimer() {
  m_nFlags |= kRepaintPending | kTimerRunning;
  SetTimer(m_nTimerId, m_nTimerInterval, nullptr);
}

// Polls the cursor position because no mouse message reaches the control once the pointer is
// outside.
void CUiComboBox::OnHoverTimer() {
  CPoint pt;
  ::GetCursorPos(&pt);
  CRect rc;
  GetWindowRect(&rc);
  if (rc.PtInRect(pt)) {
    // Only the first tick after the bit is set repaints; later ticks inside just keep the timer
    // alive.
    if (m_nFlags & kRepaintPending) {
      m_nFlags &= ~kRepaintPending;
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    }
    return;
  }
  m_nFlags &= ~kRepaintPending;
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
  m_nFlags &= ~kTimerRunning;
  KillTimer(m_nTimerId);
  // The combo box that has the focus keeps its light while the mouse is elsewhere.
  HWND focus = ::GetFocus();
  CWnd* w = focus ? CWnd::FromHandlePermanent(focus) : nullptr;
  // The focus is often in the edit child, so its parent is tried as well.
  if (w && !w->IsKindOf(RUNTIME_CLASS(CUiComboBox))) w = CWnd::FromHandlePermanent(::GetParent(focus));
  if (w && w->IsKindOf(RUNTIME_CLASS(CUiComboBox))) {
    auto* combo = (CUiComboBox*)w;
    combo->m_nFlags |= kRepaintPending;
    // The focused combo box may be this one. Its running bit was cleared above, so its timer
    // starts again and the check repeats while the focus stays.
    if (!(combo->m_nFlags & kTimerRunning)) combo->StartHoverTimer();
  }
}

BOOL CUiComboBox::PreTranslateMessage(MSG* pMsg) {
  if (IsAutoCompleteEnabled()) {
    if (pMsg->message == WM_SYSCHAR) return TRUE;
    if (pMsg->message == WM_KEYDOWN) {
      // Deleting must not complete, or the characters just removed would come straight back. The
      // next other key arms completion again.
      if (pMsg->wParam == VK_DELETE || pMsg->wParam == VK_BACK) m_nFlags &= ~kCompletionArmed;
      else m_nFlags |= kCompletionArmed;
    }
  } else {
    m_nFlags &= ~kCompletionArmed;
  }
  if (pMsg->message == WM_MOUSEMOVE && !(m_nFlags & (kRepaintPending | kTimerRunning))) {
    // The low two style bits hold the combo box type. Over the edit part the mouse messages go to
    // the edit's window, so its handle counts too.
    bool ours = pMsg->hwnd == m_hWnd ||
                ((GetStyle() & 3) == CBS_DROPDOWN && m_pEditHook && pMsg->hwnd == m_pEditHook->m_hWnd);
    if (ours && HoverAllowed()) StartHoverTimer();
  }
  return CComboBox::PreTranslateMessage(pMsg);
}

void CUiComboBox::DrawComboFrame(bool bPushed, bool bHovered, CDC* pDC) {
  CClientDC client(this);
  CDC& dc = pDC ? *pDC : client;
  // While a window of this thread has the mouse captured, hovering does not light the frame; focus
  // still can.
  if (::GetCapture()) bHovered = false;
  bool enabled = IsWindowEnabled() != FALSE;
  bool lit = enabled && bHovered;
  if (!lit) {
    HWND focus = ::GetFocus();
    lit = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
  }
  CRect rc;
  GetClientRect(&rc);
  ComboFrameDrawInfo info(this, rc, lit, enabled && (bPushed || IsListOpen()), enabled);
  GetPaintManager()->DrawComboBoxFrame(dc, info);
}

void CUiComboBox::PaintCombo(bool bPushed, bool bHovered) {
  if (GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    // The control paints and requests its owner-drawn items first, so the frame ends up on top.
    Default();
    DrawComboFrame(bPushed, bHovered, nullptr);
    return;
  }
  CPaintDC dc(this);
  // Keeps the buffer's final copy from covering the edit child.
  CUiPaintManager::ExcludeChildWindowsFromClip(dc, this);
  CRect rc;
  GetClientRect(&rc);
  CUiBufferedDC buffer(&dc, &rc, CUiBufferedDC::kBuffer | CUiBufferedDC::kFillBackground);
  // The field is painted here whole: the control's own painting would add its own arrow and
  // never reach the buffer.
  bool enabled = IsWindowEnabled() != FALSE;
  buffer.FillSolidRect(&rc, ::GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  if ((GetStyle() & 3) == CBS_DROPDOWNLIST) PaintListField(buffer, rc, enabled);
  DrawComboFrame(bPushed, bHovered, &buffer);
}

void CUiComboBox::PaintListField(CDC& dc, const CRect& rc, bool bEnabled) {
  CRect field(rc);
  field.DeflateRect(3, 3);
  // Leaves room for the button. With a client area of 120 by 24 and a thumb width of 17, the field
  // runs from 3 to 117 - 18 = 99.
  field.right -= ::GetSystemMetrics(SM_CXHTHUMB) + 1;
  if (field.IsRectEmpty()) return;
  int sel = GetCurSel();
  CString text;
  if (sel >= 0) GetLBText(sel, text);
  bool focused = ::GetFocus() == m_hWnd && !IsListOpen();
  COLORREF textColor = ::GetSysColor(bEnabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  if (focused && bEnabled) {
    dc.FillSolidRect(&field, ::GetSysColor(COLOR_HIGHLIGHT));
    textColor = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  CFont* font = GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(textColor);
  CRect textRect(field);
  textRect.left += 2;
  dc.DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (old) dc.SelectObject(old);
}

// Selects the first list item that begins with the typed text and marks the added part, so the
// next key replaces it. Typing "ab" with "abacus" in the list shows "abacus" with characters 2 to
// 6 selected.
void CUiComboBox::Complete() {
  CEdit* edit = m_pEditHook;
  if (!edit) return;
  CString typed;
  edit->GetWindowText(typed);
  DWORD sel = (DWORD)edit->SendMessage(EM_GETSEL);
  int start = LOWORD(sel), end = HIWORD(sel);
  bool hadSelection = sel != (DWORD)-1;
  int found = (int)SendMessage(CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCSTR)typed);
  if (found == CB_ERR) {
    // Setting the text moves the caret, so the earlier selection is put back afterwards.
    edit->SetWindowText(typed);
    if (hadSelection) edit->SendMessage(EM_SETSEL, start, end);
    return;
  }
  // With the caret before the end, the user is editing inside the text, so the caret stays there.
  if (hadSelection && end < typed.GetLength()) edit->SendMessage(EM_SETSEL, start, end);
  else edit->SendMessage(EM_SETSEL, typed.GetLength(), edit->GetWindowTextLength());
}

BOOL CUiComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_EDITUPDATE && IsAutoCompleteEnabled() &&
      (m_nFlags & kCompletionArmed)) {
    Complete();
    // FALSE lets the parent window still receive the notification.
    return FALSE;
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CUiComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      LRESULT r = CComboBox::WindowProc(message, wParam, lParam);
      // The base call has created the edit child by now, so the hook can attach.
      if (r != -1 && !m_pEditHook) PreSubclassWindow();
      return r;
    }
    case WM_TIMER:
      if (wParam != m_nTimerId) break;
      OnHoverTimer();
      return 0;
    case WM_PAINT: {
      // The test keeps later paints from changing the style and recalculating the frame again.
      if (GetExStyle() & 0x20201) ModifyStyleEx(0x20201, 0, SWP_FRAMECHANGED);
      CPoint pt;
      ::GetCursorPos(&pt);
      CRect rc;
      GetWindowRect(&rc);
      PaintCombo(false, rc.PtInRect(pt) != FALSE);
      return 0;
    }
    // Reports the background as erased; PaintCombo fills it in the buffer, which avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS: {
      LRESULT r = CComboBox::WindowProc(message, wParam, lParam);
      DrawComboFrame(IsListOpen(), true);
      return r;
    }
    case WM_KILLFOCUS: {
      LRESULT r = CComboBox::WindowProc(message, wParam, lParam);
      if (IsListOpen()) SendMessage(CB_SHOWDROPDOWN, FALSE);
      DrawComboFrame(IsListOpen(), false);
      return r;
    }
    case WM_ENABLE:
      if (m_pEditHook) m_pEditHook->SendMessage(EM_SETREADONLY, !wParam);
      Invalidate();
      break;
    case WM_LBUTTONUP: Invalidate(); break;
    case WM_CONTEXTMENU:
      if (HandleContextMenu(this)) return 0;
      break;
    case WM_MOUSEMOVE:
      if (HoverAllowed()) {
        m_nFlags |= kRepaintPending;
        if (!(m_nFlags & kTimerRunning)) {
          StartHoverTimer();
          // Runs the first tick at once, so the light does not wait for the interval.
          OnHoverTimer();
        }
      }
      break;
    case WM_LBUTTONDOWN: {
      if ((GetStyle() & 3) == CBS_SIMPLE) break;
      // The parent's handler may destroy this window, so the handle is kept in a local and tested
      // before any member is used again.
      HWND self = m_hWnd;
      if (CWnd* parent = GetParent()) parent->SendMessage(WM_CANCELMODE);
      if (!::IsWindow(self)) return 1;
      if ((GetStyle() & 3) == CBS_DROPDOWNLIST && m_pEditHook) m_pEditHook->SetFocus();
      else SetFocus();
      DrawComboFrame(false, true);
      // Posted, so the list opens or closes only after this click has been handled.
      PostMessage(CB_SHOWDROPDOWN, !IsListOpen());
      return 1;
    }
  }
  return CComboBox::WindowProc(message, wParam, lParam);
}
