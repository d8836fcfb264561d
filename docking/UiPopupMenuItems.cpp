// Items the framework makes itself: the list of open document windows, the recently used files and
// the in-place edit row with its edit control.
#include <cstdio>
#include <cstring>

#include "docking/PaintManager.h"
#include "docking/UiPopupMenuCommands.h"
#include "docking/UiPopupMenuWnd.h"
#include "mfc/RecentFileList.h"

// Fills a popup menu with rows for open MDI child windows and recent files, and runs the edit
// control of in-place edit rows. Each list row is tied to a shared command through menucmd, which
// gets its texts before the row is inserted. An edit item first offers its target window the
// chance to supply a control and otherwise creates one here. That control routes key input through
// a validator, then either commits on Return or hands focus back to the menu on Escape. Both ways
// out move the focus, so the WM_KILLFOCUS handling completes them.
const UINT CUiPopupMenuWnd::CInPlaceEditWnd::g_nMsgDeleteSelection =
    ::RegisterWindowMessage("CUiPopupMenuWnd::CInPlaceEditWnd::g_nMsgDeleteSelection");
const UINT CUiPopupMenuWnd::CInPlaceEditWnd::g_nMsgSelectAll =
    ::RegisterWindowMessage("CUiPopupMenuWnd::CInPlaceEditWnd::g_nMsgSelectAll");

namespace {

// The conversions of a format, in order ("%d", "%s"...), "%%" left out.
CString Conversions(LPCSTR fmt) {
  CString out;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    // The loop's own increment steps over the second percent sign, so "%%" adds nothing. "Recent
    // file %d (\"%s\")" yields "ds".
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0123456789.lh", *p)) ++p;
    // A format that ends inside a conversion stops here; going on would let the loop's increment
    // step past the terminator.
    if (*p == 0) break;
    out += *p;
  }
  return out;
}

// A text of the module's string table used as a format: taken only when it asks for exactly the
// arguments the default asks for, so a translated table cannot make the formatter read garbage.
CString FormatText(UINT nId, LPCSTR sDefault) {
  CString loaded;
  // Order counts as well as number: "%s %d" gives "sd" and is refused where the default gives
  // "ds".
  if (loaded.LoadString(nId) && Conversions(loaded) == Conversions(sDefault)) return loaded;
  return sDefault;
}

// A name shown in a menu text: "&" doubled, so that the number stays the mnemonic and the name
// shows as it is.
CString MenuSafe(const CString& s) {
  CString out = s;
  out.Replace("&", "&&");
  return out;
}

CString NumberedText(int n, const CString& name) {
  CString text;
  // The last digit is the mnemonic: 3 gives "&3 name" and 12 gives "1&2 name".
  if (n <= 9)
    text.Format("&%d %s", n, (LPCSTR)MenuSafe(name));
  else
    text.Format("%d&%d %s", n / 10, n % 10, (LPCSTR)MenuSafe(name));
  return text;
}

}  // namespace

// ---- window list

bool CUiPopupMenuWnd::AppendWindowList(CWnd* pFrame) {
  CWnd* pStart = pFrame != nullptr ? pFrame : CWnd::FromHandle(m_hCmdTarget);
  CMDIFrameWnd* pMDI = nullptr;
  // Climbs from the starting window through its parent frames until an MDI frame turns up; without
  // one the menu is left untouched.
  for (CWnd* p = pStart; p != nullptr && p->m_hWnd != nullptr;) {
    if (p->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) {
      pMDI = (CMDIFrameWnd*)p;
      break;
    }
    p = p->IsFrameWnd() && p->GetParentFrame() == nullptr ? nullptr : p->GetParentFrame();
  }
  if (pMDI == nullptr) return false;
  if (GetItemCount() > 0 && !m_items[GetItemCount() - 1]->IsSeparator()) InsertItem(0, -1);
  HWND hClient = pMDI->m_hWndMDIClient;
  HWND hActive = (HWND)::SendMessage(hClient, WM_MDIGETACTIVE, 0, 0);
  HWND hProfile = pFrame != nullptr ? pFrame->m_hWnd : m_hCmdTarget;
  // MDI children carry consecutive control ids, so the first id without a window ends the list.
  // 0xFF00 becomes number 1 and 0xFF08 number 9.
  for (int id = 0xFF00;; ++id) {
    HWND hChild = ::GetDlgItem(hClient, id);
    if (hChild == nullptr) break;
    const int n = id - 0xFEFF;
    // The tenth child, id 0xFF09, is not listed by name: its id serves a single "More Windows" row
    // after a separator, and the loop ends.
    if (n > 9) {
      if (!InsertItem(0, -1)) return false;
      CUiCommandItem* pMore = menucmd::FindOrAllocate(hProfile, 0xFF09);
      if (pMore == nullptr) return false;
      const CString more = FormatText(30007, "More Windows");
      const CString manage = FormatText(30008, "Manage opened document windows");
      menucmd::SetTexts(pMore, more, more, manage, manage);
      if (!InsertItem(0xFF09, -1, nullptr, nullptr, hProfile ? hProfile : nullptr)) return false;
      break;
    }
    char windowText[260] = {};
    ::GetWindowText(hChild, windowText, sizeof(windowText));
    // A child that leaves its window text empty (so that the maximised caption stays the frame's
    // own) is listed by its frame title.
    CString title = windowText;
    if (title.IsEmpty())
      if (auto* child = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(hChild))) title = child->GetTitle();
    CUiCommandItem* pCmd = menucmd::FindOrAllocate(hProfile, id);
    if (pCmd == nullptr) return false;
    const CString text = NumberedText(n, title);
    CString tip;
    tip.Format(FormatText(30006, "Document \"%s\""), (LPCSTR)title);
    menucmd::SetTexts(pCmd, text, text, tip, tip);
    const bool active = hChild == hActive;
    menucmd::SetRadio(pCmd, active);
    if (!InsertItem(id, -1, nullptr, nullptr, hProfile ? hProfile : nullptr)) return false;
    // The row was inserted at -1, the end, so it is the last element. Its radio bit is set or
    // cleared explicitly to agree with the state just given to the command.
    PopupMenuItem& it = *m_items[GetItemCount() - 1];
    if (active)
      it.m_bState |= PopupMenuItem::StateRadio;
    else
      it.m_bState &= ~PopupMenuItem::StateRadio;
  }
  SyncItems();
  return true;
}

// ---- recent files

void CUiPopupMenuWnd::InsertRecentFiles(int nPos, bool& bFailed) {
  bFailed = false;
  CRecentFileList* pList = AfxGetRecentFileList();
  if (pList == nullptr) return;
  char curDir[MAX_PATH + 1] = {};
  ::GetCurrentDirectory(MAX_PATH, curDir);
  const int curLen = (int)std::strlen(curDir);
  int inserted = 0;
  // i counts from 1 for ids and labels, while the list is indexed from 0.
  for (int i = 1; i <= pList->GetSize(); ++i) {
    CString name;
    if (!pList->GetDisplayName(name, i - 1, curDir, curLen, TRUE) || name.IsEmpty()) continue;
    // The id follows the list slot, not the row. If slot 2 is skipped, slot 3 still gets 0xE112
    // and the label "&3", but lands at nPos + 1 because inserted counts rows only.
    const int id = 0xE10F + i;
    CUiCommandItem* pCmd = menucmd::FindOrAllocate(m_hCmdTarget, id);
    if (pCmd == nullptr) {
      bFailed = true;
      return;
    }
    CString toolbar, tip;
    toolbar.Format(FormatText(30004, "Recent file %d"), i);
    tip.Format(FormatText(30005, "Recent file %d (\"%s\")"), i, (LPCSTR)name);
    menucmd::SetTexts(pCmd, NumberedText(i, name), toolbar, tip, tip);
    if (!InsertItem(id, nPos + inserted)) {
      bFailed = true;
      return;
    }
    ++inserted;
  }
  // The closing separator sets the files apart from what follows, and is left out when no file was
  // inserted.
  if (inserted > 0 && !InsertItem(0, nPos + inserted)) bFailed = true;
}

// ---- in-place edit items

bool PopupMenuItem::CreateEditWindow(CUiPopupMenuWnd* pMenu, const CRect& rcEdit) {
  if (!IsEditItem()) return false;
  m_pEditWnd = nullptr;
  if (::IsWindow(m_hTarget)) {
    // SendMessage returns only after the target has handled the request, so this stack structure
    // stays valid throughout. The target can hand back its own control through the address of
    // m_pEditWnd.
    InplaceEditCreateData data{&m_pEditWnd, pMenu, this, m_pEditText, m_pfnEditValidator, m_pfnEditSetter,
                               m_pfnEditMessageHook, m_lEditCookie, rcEdit};
    ::SendMessage(m_hTarget, CUiPopupMenuWnd::g_nMsgCreateInplaceEdit, (WPARAM)&data, 0);
  }
  if (m_pEditWnd != nullptr) return true;
  auto* pEdit = new CUiPopupMenuWnd::CInPlaceEditWnd(m_pEditText, m_pfnEditValidator, m_pfnEditSetter,
                                                      m_pfnEditMessageHook, m_lEditCookie);
  const UINT id = (m_nCmdID == 0 || m_nCmdID == -1) ? (UINT)-1 : (UINT)m_nCmdID;
  if (!pEdit->Create(pMenu, rcEdit, id)) {
    delete pEdit;
    m_pEditWnd = nullptr;
    return false;
  }
  m_pEditWnd = pEdit;
  return true;
}

void PopupMenuItem::SetEditText(LPCSTR sText) {
  // Bit 0x02 marks a pending text, so a pending empty string differs from none. Passing null just
  // drops the pending text.
  m_bEditFlags &= ~0x02;
  m_sPendingEditText.Empty();
  if (IsEditItem() && sText != nullptr) {
    m_sPendingEditText = sText;
    m_bEditFlags |= 0x02;
  }
}

CString PopupMenuItem::GetEditText() const {
  if (!IsEditItem()) return CString();
  // A pending text takes precedence over the bound string, which SetEditText leaves unchanged.
  if (m_bEditFlags & 0x02) return m_sPendingEditText;
  return *m_pEditText;
}

CUiPopupMenuWnd::CInPlaceEditWnd::CInPlaceEditWnd(CString* pText, PopupMenuItem::EditValidator pfnValidator,
                                                  PopupMenuItem::EditSetter pfnSetter,
                                                  PopupMenuItem::EditMessageHook pfnHook, LPARAM lCookie)
    : m_pfnValidator(pfnValidator), m_pfnSetter(pfnSetter), m_pfnHook(pfnHook), m_lCookie(lCookie), m_pText(pText) {}

bool CUiPopupMenuWnd::CInPlaceEditWnd::Create(CWnd* pParent, const CRect& rc, UINT nID) {
  m_bFlags &= ~1;
  m_sCopy = m_pText ? *m_pText : CString();
  // WS_VISIBLE is absent, so the control starts hidden and has to be shown separately.
  if (!CEdit::Create(WS_CHILD | ES_AUTOHSCROLL, rc, pParent, nID)) return false;
  SetFont(&GetPaintManager()->m_FontNormal, FALSE);
  SetWindowText(m_sCopy);
  SetSel(0, 0);
  return true;
}

LRESULT CUiPopupMenuWnd::CInPlaceEditWnd::GuardedDefault(UINT message, WPARAM wParam, LPARAM lParam) {
  CString before;
  GetWindowText(before);
  int selStart = 0, selEnd = 0;
  GetSel(selStart, selEnd);
  SetRedraw(FALSE);
  // The control applies the key first and the validator judges the result. If "12" becomes "12x"
  // and is refused, the whole text is replaced by "12" and the earlier selection restored. Redraw
  // stays off meanwhile so the refused text never shows.
  LRESULT r = CEdit::WindowProc(message, wParam, lParam);
  CString after;
  GetWindowText(after);
  if (m_pfnValidator != nullptr && after != before && !m_pfnValidator(m_hWnd, m_lCookie, before, after)) {
    SetSel(0, -1);
    ReplaceSel(before, FALSE);
    SetSel(selStart, selEnd);
  }
  SetRedraw(TRUE);
  Invalidate(TRUE);
  UpdateWindow();
  return r;
}

void CUiPopupMenuWnd::CInPlaceEditWnd::BackToMenu() {
  auto* pMenu = DYNAMIC_DOWNCAST(CUiPopupMenuWnd, GetParent());
  if (pMenu == nullptr) return;
  // The index is read before the focus moves and ClearCurrent runs, since it is needed afterwards
  // to select the same row again.
  const int c = pMenu->GetCurrentIndex();
  pMenu->SetFocus();
  pMenu->ClearCurrent(false);
  if (c >= 0) pMenu->SetCurrent(c, false, true, true);
}

void CUiPopupMenuWnd::CInPlaceEditWnd::Commit() {
  // Must be set before the focus moves: SetFocus sends WM_KILLFOCUS at once, and with bit 1 clear
  // that handler would put the old *m_pText back in the control.
  m_bFlags |= 1;
  CString text;
  GetWindowText(text);
  if (m_pfnValidator == nullptr || m_pfnValidator(m_hWnd, m_lCookie, text, text)) {
    // A setter takes over storing completely; the bound string is written directly only when there
    // is none.
    if (m_pfnSetter != nullptr)
      m_pfnSetter(m_hWnd, m_lCookie, text);
    else if (m_pText != nullptr)
      *m_pText = text;
  }
  if (CWnd* pParent = GetParent()) pParent->SetFocus();
}

LRESULT CUiPopupMenuWnd::CInPlaceEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The hook sees each message before any handling here, and a nonzero return ends processing with
  // the hook's result.
  if (m_pfnHook != nullptr) {
    LRESULT result = 0;
    if (m_pfnHook(&result, message, wParam, lParam, m_hWnd, m_lCookie)) return result;
  }
  switch (message) {
    case WM_NCCALCSIZE: {
      // lParam points to a RECT or to NCCALCSIZE_PARAMS, which begins with one, so the cast fits
      // both. A 100 by 20 window gets a 98 by 16 client area; the right edge is not inset.
      RECT* rc = (RECT*)lParam;
      rc->left += 2;
      rc->top += 2;
      rc->bottom -= 2;
      return 0;
    }
    case WM_NCPAINT: {
      CRect rcWindow, rcClient;
      GetWindowRect(&rcWindow);
      GetClientRect(&rcClient);
      ClientToScreen(&rcClient);
      if (rcWindow != rcClient) {
        CWindowDC dc(this);
        // rcClient is shifted first because the next line moves rcWindow's origin to zero.
        // Excluding the client area then leaves just the margin to fill.
        rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
        rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
        dc.ExcludeClipRect(&rcClient);
        dc.FillSolidRect(&rcWindow, GetPaintManager()->GetColor(COLOR_WINDOW));
      }
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      return 0;
    case WM_GETDLGCODE:
      // Claims Tab, Return and Escape for the control, so dialog-style key handling does not take
      // them first.
      return DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        BackToMenu();
        return 0;
      }
      if (wParam == VK_MENU || ::GetAsyncKeyState(VK_MENU) < 0) {
        // Posted rather than sent, so this handler returns before the menu acts on the cancel.
        if (CWnd* pParent = GetParent()) pParent->PostMessage(WM_CANCELMODE);
        return 0;
      }
      if (wParam == VK_RETURN) {
        Commit();
        return 0;
      }
      return GuardedDefault(message, wParam, lParam);
    // Typed characters arrive here while Delete comes as WM_KEYDOWN, so both pass through the same
    // check.
    case WM_CHAR:
      return GuardedDefault(message, wParam, lParam);
    case WM_KILLFOCUS:
      // Hidden before the text is reset, so the user does not see it change. Without a commit, the
      // edits are dropped in favour of the bound string.
      ShowWindow(SW_HIDE);
      if ((m_bFlags & 1) == 0 && m_pText != nullptr) SetWindowText(*m_pText);
      return CEdit::WindowProc(message, wParam, lParam);
    default:
      break;
  }
  // Registered message numbers are known only at run time, so they cannot be case labels.
  if (message == g_nMsgDeleteSelection) {
    int s = 0, e = 0;
    GetSel(s, e);
    if (s == e) {
      SetRedraw(FALSE);
      // With no selection, the character after the caret is taken: "abc" with the caret at 1
      // becomes "ac", caret still at 1. At the end of the text nothing is removed.
      SetSel(s, s + 1);
      ReplaceSel("", FALSE);
      SetSel(s, s);
      SetRedraw(TRUE);
      Invalidate();
    } else {
      ReplaceSel("", FALSE);
    }
    return 0;
  }
  if (message == g_nMsgSelectAll) {
    SetSel(0, -1);
    return 0;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}
