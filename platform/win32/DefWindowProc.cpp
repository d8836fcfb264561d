// What a window does with the messages its own procedure leaves alone.
#include <cstring>

#include "win32/ErrorApi.h"
#include "win32/WinGdi.h"
#include "win32/user/NonClient.h"
#include "win32/user/UserState.h"

using namespace platform::user;

namespace {

// maxCount includes the terminating zero: for the text "Chart" and a maxCount of 4, "Cha" is
// copied and 3 is returned. A null buffer or a zero count returns before anything is written,
// which also keeps maxCount - 1 from wrapping.
LRESULT CopyText(HWND hwnd, WPARAM maxCount, LPSTR out) {
  if (!out || maxCount == 0) return 0;
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  if (!w) return 0;
  size_t n = std::min<size_t>(w->text.size(), (size_t)maxCount - 1);
  memcpy(out, w->text.data(), n);
  out[n] = 0;
  return (LRESULT)n;
}

// Gives null for a window without WS_CHILD and for a child of the desktop; that is where messages
// handed from parent to parent stop.
HWND ParentOfChild(HWND hwnd) {
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  if (!w || !(w->style & WS_CHILD) || !w->parent || w->parent == DesktopWnd()) return nullptr;
  return w->parent->hwnd;
}

// The key last pressed on this thread: Alt released right after its own press enters the menu bar.
thread_local UINT t_lastKeyDown = 0;

bool IsMdiChild(HWND hwnd) { return GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_MDICHILD; }

// Returns FALSE even after setting a cursor. A parent that also uses this default therefore sets
// its own cursor first and the child then overrides it; if the child's class has no cursor, the
// parent's choice stays.
LRESULT SetCursorDefault(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // The parent has the first say; then the class cursor in the client area, arrows elsewhere.
  if (HWND parent = ParentOfChild(hwnd))
    if (SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  // Hit codes are signed 16-bit values (HTTRANSPARENT is -1), so the word must be narrowed to
  // short before it is compared.
  short hit = (short)LOWORD(lParam);
  if (hit == HTCLIENT) {
    HCURSOR c = nullptr;
    {
      UserGuard lock;
      if (Wnd* w = PeekWnd(hwnd)) c = w->cls->cursor;
    }
    if (c) SetCursor(c);
    return FALSE;
  }
  LPCSTR shape = IDC_ARROW;
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
  }
  SetCursor(LoadCursor(nullptr, shape));
  return FALSE;
}

}  // namespace

// Window fields are read or written under UserGuard in short scopes, and messages are sent after
// the scope has ended. A handler may run any code, even destroy the window, so a Wnd pointer must
// not be carried across a SendMessage; look it up again. Most caption, border and keyboard input
// is not acted on directly but turned into WM_SYSCOMMAND, so a window procedure can intercept the
// command there.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = (CREATESTRUCT*)lParam;
      // A name that is really an integer resource is not a pointer to text and must not be read as
      // a string.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        UserGuard lock;
        if (Wnd* w = PeekWnd(hwnd)) w->text = cs->lpszName;
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* r = (RECT*)lParam;
      if (!r) return 0;
      UserGuard lock;
      Wnd* w = PeekWnd(hwnd);
      // The rectangle is converted in place, from window to client area. This serves both forms of
      // the message, because NCCALCSIZE_PARAMS begins with the same rectangle.
      if (w) *r = ClientFromWindow(w, *r);
      return 0;
    }
    case WM_NCHITTEST: {
      UserGuard lock;
      Wnd* w = PeekWnd(hwnd);
      // The point is in screen coordinates, and the GET_X/Y_LPARAM macros keep the sign, so points
      // left of or above the primary monitor work.
      return w ? DefaultHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) : HTNOWHERE;
    }
    case WM_SETTEXT: {
      {
        UserGuard lock;
        Wnd* w = PeekWnd(hwnd);
        if (!w) return FALSE;
        // A null pointer clears the text.
        w->text = lParam ? (LPCSTR)lParam : "";
      }
      // WS_CAPTION consists of two style bits, one of which is WS_BORDER, so the whole mask is
      // compared; a plain nonzero test would also accept a window with just a border.
      if ((GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
      return TRUE;
    }
    case WM_GETTEXT: return CopyText(hwnd, wParam, (LPSTR)lParam);
    case WM_GETTEXTLENGTH: {
      UserGuard lock;
      Wnd* w = PeekWnd(hwnd);
      return w ? (LRESULT)w->text.size() : 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    // The empty BeginPaint/EndPaint pair validates the update region; without it the window would
    // keep receiving WM_PAINT.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush;
      {
        UserGuard lock;
        Wnd* w = PeekWnd(hwnd);
        if (!w) return 0;
        brush = w->cls->background;
      }
      // Zero reports that the background was not erased. This test must precede the colour index
      // test below, where a null brush would become index -1. COLOR_WINDOW is 5, so a class brush
      // of 6 selects GetSysColorBrush(5).
      if (!brush) return 0;
      // A class brush may be a system colour index plus one.
      if ((ULONG_PTR)brush <= COLOR_MENUBAR + 1) brush = GetSysColorBrush((int)(ULONG_PTR)brush - 1);
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect((HDC)wParam, &rc, brush);
      return 1;
    }
    // WM_MOVE and WM_SIZE are produced here, so a window procedure that handles this message
    // without passing it on does not get them from this path.
    case WM_WINDOWPOSCHANGED: {
      auto* wp = (WINDOWPOS*)lParam;
      if (!wp) return 0;
      RECT rc;
      POINT pos;
      WPARAM kind;
      {
        UserGuard lock;
        Wnd* w = PeekWnd(hwnd);
        if (!w) return 0;
        POINT o = ParentOrigin(w);
        rc = w->rcClient;
        // WM_MOVE carries the client area's corner relative to the parent's origin, while rcClient
        // shares the coordinates of ParentOrigin.
        pos = POINT{rc.left - o.x, rc.top - o.y};
        kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
      }
      // Bit 0x1000 in the flags suppresses WM_MOVE and bit 0x0800 suppresses WM_SIZE. Both use the
      // values copied above, so a move handler that resizes the window does not change the size
      // reported next.
      if (!(wp->flags & 0x1000)) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(pos.x, pos.y));
      if (!(wp->flags & 0x0800))
        SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
      return 0;
    }
    case WM_SETCURSOR: return SetCursorDefault(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
      if (HWND parent = ParentOfChild(hwnd)) {
        // Any nonzero answer from the parent wins. A parent that uses this default asks its own
        // parent in turn, so the question climbs to the top of the child chain before MA_ACTIVATE
        // is given.
        LRESULT r = SendMessage(parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // The window that had the focus in it gets it back (after a dialog, a menu or a popup);
      // else the window itself.
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(FocusToRestore(hwnd));
      return 0;
    case WM_NCACTIVATE: {
      {
        UserGuard lock;
        Wnd* w = PeekWnd(hwnd);
        if (!w) return TRUE;
        // The state is stored even while the window is hidden, so that a later WM_NCPAINT draws
        // the frame with the right activity.
        w->ncActive = wParam != 0;
      }
      if (IsWindowVisible(hwnd)) DrawNonClient(hwnd, wParam != 0);
      return TRUE;
    }
    case WM_NCPAINT: {
      bool active;
      {
        UserGuard lock;
        Wnd* w = PeekWnd(hwnd);
        if (!w) return 0;
        active = w->ncActive;
      }
      DrawNonClient(hwnd, active);
      return 0;
    }
    // WM_CONTEXTMENU carries screen coordinates, so the client point is converted first. The
    // non-client message below already has a screen point and passes it through.
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &pt);
      SendMessage(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_NCRBUTTONUP:
      SendMessage(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, lParam);
      return 0;
    // An lParam of 0xFFFFFFFF marks a request from the keyboard (the Apps key or Shift+F10 below),
    // which has no point to hit-test and goes straight to the parent chain.
    case WM_CONTEXTMENU:
      // A right click on a caption opens that window's system menu.
      if ((DWORD)lParam != 0xFFFFFFFF && (GetWindowLong(hwnd, GWL_STYLE) & WS_SYSMENU)) {
        LRESULT hit = SendMessage(hwnd, WM_NCHITTEST, 0, lParam);
        if (hit == HTCAPTION || hit == HTSYSMENU) {
          TrackSystemMenu(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), false);
          return 0;
        }
      }
      // wParam is left unchanged, so an ancestor still sees which window was clicked.
      if (HWND parent = ParentOfChild(hwnd)) return SendMessage(parent, msg, wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      // Children pass these up until someone handles them.
      if (HWND parent = ParentOfChild(hwnd)) return SendMessage(parent, msg, wParam, lParam);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits carry extra detail and are masked off to find the command: SC_MOVE |
      // HTCAPTION is 0xF012 and matches SC_MOVE, 0xF010. MoveSizeLoop gets the full wParam because
      // it needs those bits.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_MOVE:
        case SC_SIZE:
          // A maximized window is neither moved nor sized.
          if (!IsZoomed(hwnd)) MoveSizeLoop(hwnd, (UINT)wParam);
          return 0;
        case SC_MOUSEMENU: {
          POINT at = SystemMenuOrigin(hwnd);
          TrackSystemMenu(hwnd, at.x, at.y, false);
          return 0;
        }
        case SC_KEYMENU: {
          // Alt+Space: the window's system menu; Alt+-: an MDI child's; Alt alone or F10: the bar;
          // Alt and a letter: the bar's item with that mnemonic.
          if (lParam == ' ' || (lParam == '-' && IsMdiChild(hwnd))) {
            POINT at = SystemMenuOrigin(hwnd);
            TrackSystemMenu(hwnd, at.x, at.y, true);
            return 0;
          }
          // The menu bar belongs to the root window, even when the command reached a child. A '-'
          // that did not match the MDI test above does nothing here.
          HWND top = GetAncestor(hwnd, GA_ROOT);
          if (lParam == 0) MenuBarKeyboard(top, 0, false);
          else if (lParam != '-') TrackMenuBarItem(top, MenuBarMnemonic(top, (BYTE)lParam));
          return 0;
        }
      }
      return 0;
    case WM_SYSCHAR: {
      HWND top = GetAncestor(hwnd, GA_ROOT);
      // Space and '-' are sent on even without a menu because they ask for a system menu; other
      // characters matter only if the root window has a menu bar.
      if (wParam == ' ' || wParam == '-' || GetMenu(top)) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)wParam);
      return 0;
    }
    // Each key press that reaches this procedure overwrites t_lastKeyDown, so Alt, F, then
    // releasing Alt does not count as Alt alone. GetKeyState is negative while a key is down,
    // hence the >= 0 test for Ctrl.
    case WM_SYSKEYUP:
    case WM_KEYUP:
      // Alt (or F10) pressed and released alone; with Ctrl held it is part of a chord.
      if ((wParam == VK_MENU || wParam == VK_F10) && t_lastKeyDown == wParam && GetKeyState(VK_CONTROL) >= 0) {
        // Cleared before the menu command is sent, so another release without a new press does not
        // enter the bar again.
        t_lastKeyDown = 0;
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (GetMenu(top)) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
      } else if (wParam == VK_APPS) {
        SendMessage(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, (LPARAM)(DWORD)0xFFFFFFFF);
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      switch (wParam) {
        case HTMENU:
          TrackMenuBarItem(hwnd, MenuBarItemAt(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
          break;
        case HTCAPTION: SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam); break;
        case HTVSCROLL:
        case HTHSCROLL:
          ScrollBarClick(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
          break;
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
          // The border hit codes and the WMSZ codes run in the same order, so a shift converts
          // them: HTLEFT (10) becomes WMSZ_LEFT (1) and HTBOTTOMRIGHT (17) becomes 8, giving
          // SC_SIZE + 8 = 0xF008. The edge fits in the four bits that WM_SYSCOMMAND masks off.
          SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + WMSZ_LEFT), lParam);
          break;
        case HTCLOSE: SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam); break;
        case HTSYSMENU: SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam); break;
        case HTMINBUTTON: SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam); break;
        case HTMAXBUTTON:
          SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
          break;
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION && (GetWindowLong(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_KEYDOWN:
      t_lastKeyDown = (UINT)wParam;
      return 0;
    case WM_SYSKEYDOWN:
      // Shift+F10 asks for the context menu; F10 alone waits for its release.
      t_lastKeyDown = (UINT)wParam;
      if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
        // Forgetting the key keeps the coming release of F10 from also entering the menu bar.
        t_lastKeyDown = 0;
        SendMessage(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, (LPARAM)(DWORD)0xFFFFFFFF);
        return 0;
      }
      // WM_SYSKEYDOWN can also arrive without Alt, when no window has the focus, so the Alt bit is
      // checked. The close goes to the root window, not to the child that had the key.
      if (wParam == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN)) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (top) SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    // Edit and list boxes get the window colour, the other controls the dialog face colour. The
    // text background matches the returned brush, so text does not stand out in a box; the brush
    // is a system one and must not be deleted by the receiver.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = (HDC)wParam;
      bool edit = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(edit ? COLOR_WINDOW : COLOR_3DFACE));
      return (LRESULT)GetSysColorBrush(edit ? COLOR_WINDOW : COLOR_3DFACE);
    }
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_QUERYDRAGICON: {
      UserGuard lock;
      Wnd* w = PeekWnd(hwnd);
      return w ? (LRESULT)w->cls->icon : 0;
    }
    case WM_SETICON: {
      // The caption and Alt+Tab show them; kept as properties so the window's own data stays free.
      const char* prop = wParam == ICON_BIG ? "QvIconBig" : "QvIconSmall";
      // The previous icon is read before it is replaced and is returned to the sender. Any wParam
      // other than ICON_BIG uses the small slot, and a null icon removes the property.
      HANDLE old = GetProp(hwnd, prop);
      if (lParam) SetProp(hwnd, prop, (HANDLE)lParam);
      else RemoveProp(hwnd, prop);
      if (IsWindowVisible(hwnd)) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
      return (LRESULT)old;
    }
    case WM_GETICON:
      return (LRESULT)GetProp(hwnd, wParam == ICON_BIG ? "QvIconBig" : "QvIconSmall");
    case WM_GETFONT:
    case WM_GETDLGCODE: return 0;
    case WM_SHOWWINDOW:
    case WM_CANCELMODE:
      // Capture is released only if this window holds it, so another window's drag is not cut
      // short.
      if (msg == WM_CANCELMODE && GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_PRINT:
      // The background goes first, or it would cover what WM_PRINTCLIENT draws.
      if (lParam & PRF_ERASEBKGND) SendMessage(hwnd, WM_ERASEBKGND, wParam, 0);
      if (lParam & PRF_CLIENT) SendMessage(hwnd, WM_PRINTCLIENT, wParam, lParam);
      return 0;
  }
  return 0;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return CallProc(proc, hwnd, msg, wParam, lParam);
}
