// The "Button" class: push, default, check box, three-state, radio, group box and owner-drawn
// buttons. A completed click (press and release inside) tells the parent BN_CLICKED.
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// One ButtonState belongs to each window, attached at WM_NCCREATE and freed at WM_NCDESTROY. The
// message handler and the helpers it calls look it up again from the window, so a change made in
// one is seen by the next. The font and image are plain handles that others own: nothing here
// deletes them.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;    // drawn pressed
  bool tracking = false;  // mouse held after a press inside
  bool spaceDown = false;
  bool focus = false;
  HFONT font = nullptr;
  HANDLE image = nullptr;
};

// Reads the type from the live style on each call, because BM_SETSTYLE can change it after
// creation.
DWORD TypeOf(HWND hwnd) { return (DWORD)GetWindowLong(hwnd, GWL_STYLE) & BS_TYPEMASK; }

bool IsCheckType(DWORD t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadioType(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// Draws by type in four branches: owner-drawn, group box, push-like, and box or circle with a
// label. It reads the state but changes none of it, so a handler changes the state first and then
// invalidates the window.
void PaintButton(HWND hwnd, HDC dc) {
  ButtonState* st = ControlState<ButtonState>(hwnd);
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  DWORD type = style & BS_TYPEMASK;
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd);

  if (type == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = (UINT)GetDlgCtrlID(hwnd);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (st->pushed ? ODS_SELECTED : 0) | (st->focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rc;
    // SendMessage returns only when the parent has finished drawing, so the structure on the stack
    // and the dc stay valid throughout. This branch leaves before the font is selected and so has
    // nothing to restore.
    SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
    return;
  }

  bool pushLike = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE);
  HBRUSH br = ControlBrush(hwnd, dc, pushLike ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(st->font));
  // A longer caption is cut to 511 characters plus the terminator.
  char text[512];
  int len = GetWindowText(hwnd, text, (int)sizeof(text));
  SetBkMode(dc, TRANSPARENT);
  // This comes after ControlBrush, which is also given the dc, so the grey of a disabled button
  // wins over a text colour set there.
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));

  if (type == BS_GROUPBOX) {
    FillRect(dc, &rc, br);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    RECT frame = rc;
    // The top edge is lowered to run through the middle of the caption: with a text height of 16
    // it is drawn at 8. The label rectangle, 4 pixels wider than the text, is then filled over the
    // edge to open a gap for the caption.
    frame.top += tm.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (len > 0) {
      SIZE ext{};
      GetTextExtentPoint32(dc, text, len, &ext);
      RECT label = {rc.left + 8, rc.top, rc.left + 8 + ext.cx + 4, rc.top + tm.tmHeight};
      FillRect(dc, &label, br);
      label.left += 2;
      DrawText(dc, text, len, &label, DT_SINGLELINE | DT_LEFT | DT_TOP);
    }
  } else if (pushLike) {
    FillRect(dc, &rc, br);
    // A push-like check box stays down while checked, so its look shows the state even when nobody
    // is pressing it.
    bool down = st->pushed || (IsCheckType(type) && st->check == BST_CHECKED);
    RECT face = rc;
    if (type == BS_DEFPUSHBUTTON) {
      FrameRect(dc, &face, (HBRUSH)GetStockObject(BLACK_BRUSH));
      InflateRect(&face, -1, -1);
    }
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    RECT label = face;
    if (down) OffsetRect(&label, 1, 1);
    DrawText(dc, text, len, &label, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (st->focus) {
      RECT f = face;
      InflateRect(&f, -4, -4);
      DrawFocusRect(dc, &f);
    }
  } else {
    FillRect(dc, &rc, br);
    const int box = 13;
    bool leftText = (style & BS_LEFTTEXT) != 0;
    // Centres the 13-pixel box vertically: in a client height of 21 it runs from 4 to 17.
    int boxTop = rc.top + (rc.bottom - rc.top - box) / 2;
    RECT boxRect = leftText ? RECT{rc.right - box, boxTop, rc.right, boxTop + box}
                            : RECT{rc.left, boxTop, rc.left + box, boxTop + box};
    UINT state = IsRadioType(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (st->check == BST_CHECKED) state |= DFCS_CHECKED;
    if (st->pushed) state |= DFCS_PUSHED;
    if (!enabled || st->check == BST_INDETERMINATE) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &boxRect, DFC_BUTTON, state);
    RECT label = rc;
    if (leftText) label.right -= box + 4;
    else label.left += box + 4;
    DrawText(dc, text, len, &label, DT_SINGLELINE | DT_VCENTER | (leftText ? DT_RIGHT : DT_LEFT));
    if (st->focus && len > 0) {
      SIZE ext{};
      GetTextExtentPoint32(dc, text, len, &ext);
      RECT f = {label.left - 1, label.top + (label.bottom - label.top - ext.cy) / 2 - 1, label.left + ext.cx + 1, 0};
      // The bottom follows from the top just computed, leaving one pixel above and below the text.
      // With text 13 high in a label of 21, the rectangle runs from 3 to 18.
      f.bottom = f.top + ext.cy + 2;
      DrawFocusRect(dc, &f);
    }
  }
  SelectObject(dc, oldFont);
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// BM_SETCHECK and the automatic clicks both end here. Types without a check state are ignored, and
// the third state becomes checked on a type that has only two. The window is redrawn only on a
// real change, but a radio button's tab stop is set on every call.
void SetCheckState(HWND hwnd, UINT check) {
  ButtonState* st = ControlState<ButtonState>(hwnd);
  DWORD type = TypeOf(hwnd);
  if (!IsCheckType(type) && !IsRadioType(type)) return;
  if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
  if (st->check != check) {
    st->check = check;
    Redraw(hwnd);
  }
  // A checked radio button is a tab stop; its group mates are not.
  if (IsRadioType(type)) {
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    SetWindowLong(hwnd, GWL_STYLE, check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  }
}

// The user completed a click: automatic kinds change state, then the parent hears of it.
void Clicked(HWND hwnd) {
  DWORD type = TypeOf(hwnd);
  ButtonState* st = ControlState<ButtonState>(hwnd);
  if (type == BS_AUTOCHECKBOX) {
    SetCheckState(hwnd, st->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  } else if (type == BS_AUTO3STATE) {
    // Steps through unchecked, checked and indeterminate, 0 to 1 to 2, and back to 0.
    SetCheckState(hwnd, (st->check + 1) % 3);
  } else if (type == BS_AUTORADIOBUTTON) {
    HWND parent = GetParent(hwnd);
    // Mates are the automatic radio buttons of the same group among the siblings.
    HWND h = hwnd;
    // Walks back to the sibling that starts the group, or to the first sibling if none has
    // WS_GROUP. With A (WS_GROUP), B, C, D (WS_GROUP) and a click on C, it stops at A. The loop
    // below then visits A, B and C and ends because D opens the next group.
    while (h && !(GetWindowLong(h, GWL_STYLE) & WS_GROUP)) {
      HWND prev = GetWindow(h, GW_HWNDPREV);
      if (!prev) break;
      h = prev;
    }
    for (; h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      if (h != hwnd && TypeOf(h) == BS_AUTORADIOBUTTON) SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
      HWND next = GetWindow(h, GW_HWNDNEXT);
      if (!next || (GetWindowLong(next, GWL_STYLE) & WS_GROUP)) break;
    }
    (void)parent;
    SetCheckState(hwnd, BST_CHECKED);
  }
  // The notice goes out after the state change, so a parent that asks with BM_GETCHECK reads the
  // new value. It is also the last step: the parent may destroy the button in its handler, and
  // nothing after this touches the state.
  NotifyParent(hwnd, BN_CLICKED);
}

// The early return matters because mouse moves and key repeats call this over and over: the redraw
// and the BS_NOTIFY notices happen only on a real change.
void SetPushed(HWND hwnd, bool pushed) {
  ButtonState* st = ControlState<ButtonState>(hwnd);
  if (st->pushed == pushed) return;
  st->pushed = pushed;
  Redraw(hwnd);
  if (GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
}

bool Inside(HWND hwnd, LPARAM lParam) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // With the mouse captured, the pointer can be left of or above the window, so the coordinates
  // must be read as signed: -1 taken as an unsigned word would be 65535. PtInRect counts the right
  // and bottom edges as outside.
  POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return PtInRect(&rc, pt) != 0;
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) AttachControlState<ButtonState>(hwnd);
  ButtonState* st = ControlState<ButtonState>(hwnd);
  // Messages that come before WM_NCCREATE find no state and get the default handling.
  if (st == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
  DWORD type = TypeOf(hwnd);
  switch (msg) {
    case WM_NCDESTROY:
      FreeControlState<ButtonState>(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
      // A group box frames other controls: clicks go through it to them.
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_GETDLGCODE:
      switch (type) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintButton(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // painting fills the whole face
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    case WM_GETFONT:
      return (LRESULT)st->font;
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default handling runs first because it stores the new text, which PaintButton later
      // reads back with GetWindowText.
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      Redraw(hwnd);
      return r;
    }
    // The second press of a quick pair arrives as this message instead of WM_LBUTTONDOWN. Types
    // that report double clicks stop here without tracking, so the release that follows does
    // nothing. The others treat it as an ordinary press, so two quick clicks on a check box toggle
    // it twice.
    case WM_LBUTTONDBLCLK:
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW ||
          (GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY)) {
        NotifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      SetCapture(hwnd);
      if (GetFocus() != hwnd) SetFocus(hwnd);
      st->tracking = true;
      SetPushed(hwnd, true);
      return 0;
    case WM_MOUSEMOVE:
      if (st->tracking && GetCapture() == hwnd) SetPushed(hwnd, Inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP:
      if (st->tracking) {
        bool inside = Inside(hwnd, lParam);
        // Tracking must end before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that
        // handler would otherwise take the release for a cancelled press. Clicked runs last, when
        // the mouse is already free for whatever the parent opens.
        st->tracking = false;
        SetPushed(hwnd, false);
        if (GetCapture() == hwnd) ReleaseCapture();
        if (inside) Clicked(hwnd);
      }
      return 0;
    // Another window took the mouse during a press: the button comes up and no click is reported.
    case WM_CAPTURECHANGED:
      if (st->tracking && (HWND)lParam != hwnd) {
        st->tracking = false;
        SetPushed(hwnd, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type != BS_GROUPBOX) {
        st->spaceDown = true;
        SetPushed(hwnd, true);
        return 0;
      }
      break;
    case WM_KEYUP:
      // Only a space pressed here counts. WM_KILLFOCUS clears spaceDown, so moving the focus away
      // while the key is held cancels the click.
      if (wParam == VK_SPACE && st->spaceDown) {
        st->spaceDown = false;
        SetPushed(hwnd, false);
        Clicked(hwnd);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == ' ') return 0;
      break;
    case WM_SETFOCUS:
      st->focus = true;
      Redraw(hwnd);
      if (GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      st->focus = false;
      st->spaceDown = false;
      SetPushed(hwnd, false);
      Redraw(hwnd);
      if (GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    case BM_GETCHECK:
      return st->check;
    case BM_SETCHECK:
      SetCheckState(hwnd, (UINT)wParam);
      return 0;
    case BM_GETSTATE:
      // The check value fills the low two bits and the flags sit above it: checked with focus
      // gives 1 | 8 = 9.
      return st->check | (st->pushed ? BST_PUSHED : 0) | (st->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(hwnd, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      LONG style = GetWindowLong(hwnd, GWL_STYLE);
      // Only the low 16 bits, the button's own styles, are replaced: 0x50010000 with wParam 1
      // becomes 0x50010001, and the window's WS_ bits stay.
      SetWindowLong(hwnd, GWL_STYLE, (LONG)((style & ~0xFFFF) | (wParam & 0xFFFF)));
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    }
    case BM_CLICK:
      // A programmatic click is a full press and release.
      if (IsWindowEnabled(hwnd)) Clicked(hwnd);
      return 0;
    case BM_SETIMAGE: {
      // The previous handle goes back to the sender, which can then release it; the button frees
      // neither one.
      HANDLE old = st->image;
      st->image = (HANDLE)lParam;
      Redraw(hwnd);
      return (LRESULT)old;
    }
    case BM_GETIMAGE:
      return (LRESULT)st->image;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive. The two redraw styles repaint the whole button
// on a resize, since frames and centred parts depend on the full size.
void RegisterButtonClass() {
  RegisterControlClass(WC_BUTTON, ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}

}  // namespace platform
