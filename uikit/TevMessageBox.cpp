/*
 * Lays out a message box in pixels, turns the layout into an in-memory dialog template and runs it
 * modally or modeless. TevMessageBox fills the shared g_box before it creates the dialog, because
 * BoxProc reads the font, focus, icon, pixel places and cancel rule from there while the window is
 * being initialised. Ticked answers go through an ini file, which is consulted before a box is
 * built. The timed box wraps the same call: a thread timer looks up its state in a locked map,
 * finds the window by its title, rewrites the countdown and finally posts a command as if a button
 * had been pressed.
 */
#include "uikit/TevMessageBox.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "foundation/ProgramPaths.h"
#include "uikit/GbkText.h"
#include "win32/MessageBoxText.h"

namespace {

struct ButtonDef {
  WORD id;
  const char* caption;
};

struct BoxState {
  HFONT font = nullptr;
  UINT helpId = 0;
  WORD focusId = 1;
  int buttonCount = 0;
  int defaultButton = 1;
  BOOL cancelAllowed = FALSE;
  BOOL checkAsk = FALSE;
  BOOL checkNotify = FALSE;
  HICON icon = nullptr;
  const CTevDialogTemplateBox* box = nullptr;
  SIZE client{0, 0};
};

BoxState g_box;  // the box being shown; reset by every call

// The buttons of a kind, captioned in the system's language as the layer's own boxes are.
void ButtonsOfKind(UINT kind, std::vector<ButtonDef>& out, BOOL& cancelAllowed) {
  // Stays FALSE for kinds without a Cancel button, OK alone included. BoxProc then greys Close and
  // ignores IDCANCEL, so such a box ends only through one of its buttons.
  cancelAllowed = FALSE;
  std::vector<WORD> ids;
  switch (kind) {
    case 1: ids = {IDOK, IDCANCEL}; cancelAllowed = TRUE; break;
    case 2: ids = {IDABORT, IDRETRY, IDIGNORE}; break;
    case 3: ids = {IDYES, IDNO, IDCANCEL}; cancelAllowed = TRUE; break;
    case 4: ids = {IDYES, IDNO}; break;
    case 5: ids = {IDRETRY, IDCANCEL}; cancelAllowed = TRUE; break;
    case 8: ids = {11, IDABORT}; break;  // continue
    default: ids = {IDOK}; break;
  }
  out.clear();
  // The string index is the button id less one: IDOK (1) asks for string 0.
  for (WORD id : ids) out.push_back({id, MB_GetString(id - 1u)});
}

// Expects the style masked with 0xF0. Null means no icon: the box then gets no icon control and
// the text is not shifted right.
LPCSTR IconOf(UINT value) {
  switch (value) {
    case 0x10: return IDI_HAND;
    case 0x20: return IDI_QUESTION;
    case 0x30: return IDI_EXCLAMATION;
    case 0x40: return IDI_ASTERISK;
    default: return nullptr;
  }
}

// The icon control's own window procedure, saved by BoxProc when it installs IconProc.
WNDPROC g_staticProc = nullptr;
UINT g_iconKind = 0;

// This desktop's system icons are handles without pictures: draw the classic shapes instead.
void DrawStandInIcon(HDC dc) {
  int w = ::GetSystemMetrics(SM_CXICON), h = ::GetSystemMetrics(SM_CYICON);
  COLORREF fill = g_iconKind == 0x10 ? RGB(220, 0, 0) : g_iconKind == 0x30 ? RGB(255, 210, 0) : RGB(0, 70, 200);
  HBRUSH brush = ::CreateSolidBrush(fill);
  HGDIOBJ oldBrush = ::SelectObject(dc, brush);
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  if (g_iconKind == 0x30) {
    POINT triangle[3] = {{w / 2, 1}, {w - 2, h - 3}, {1, h - 3}};
    ::Polygon(dc, triangle, 3);
  } else {
    ::Ellipse(dc, 1, 1, w - 2, h - 2);
  }
  const char* mark = g_iconKind == 0x10 ? "X" : g_iconKind == 0x20 ? "?" : g_iconKind == 0x30 ? "!" : "i";
  // A negative height asks for character height, not cell height: an icon 32 pixels high gives
  // -21, about two thirds of the shape.
  HFONT font = ::CreateFont(-h * 2 / 3, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, g_iconKind == 0x30 ? RGB(0, 0, 0) : RGB(255, 255, 255));
  RECT rc{0, 2, w - 1, h - 1};
  ::DrawText(dc, mark, 1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(brush);
}

// Replaces the icon control's procedure, so that the icon is painted here. Only WM_NCDESTROY is
// passed on to the saved procedure.
LRESULT CALLBACK IconProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The static's own state still goes with the window.
  if (msg == WM_NCDESTROY && g_staticProc) return ::CallWindowProc(g_staticProc, hwnd, msg, wParam, lParam);
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the window; without it Windows would keep sending WM_PAINT, even
    // when nothing is drawn.
    HDC dc = ::BeginPaint(hwnd, &ps);
    if (g_box.icon && !::DrawIcon(dc, 0, 0, g_box.icon)) DrawStandInIcon(dc);
    ::EndPaint(hwnd, &ps);
  }
  return 0;
}

INT_PTR CALLBACK BoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      // Places in pixels, as laid out: the template's units are only as good as its font's.
      if (const CTevDialogTemplateBox* box = g_box.box) {
        for (int i = 0; i < box->GetCount(); ++i) {
          const TevDialogItem* item = box->GetItem(i);
          if (HWND ctl = ::GetDlgItem(dlg, item->id))
            ::MoveWindow(ctl, item->pixels.left, item->pixels.top, item->pixels.right - item->pixels.left,
                         item->pixels.bottom - item->pixels.top, FALSE);
        }
        // g_box.client is the wanted client area, so caption and borders are added to it before
        // sizing. The window grows or shrinks around its present centre, which keeps the placement
        // the dialog manager chose.
        RECT frame{0, 0, g_box.client.cx, g_box.client.cy};
        ::AdjustWindowRectEx(&frame, (DWORD)::GetWindowLong(dlg, GWL_STYLE), FALSE, (DWORD)::GetWindowLong(dlg, GWL_EXSTYLE));
        RECT now;
        ::GetWindowRect(dlg, &now);
        int w = frame.right - frame.left, h = frame.bottom - frame.top;
        int cx = (now.left + now.right) / 2, cy = (now.top + now.bottom) / 2;
        ::SetWindowPos(dlg, nullptr, cx - w / 2, cy - h / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      for (HWND child = ::GetWindow(dlg, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::SendMessage(child, WM_SETFONT, (WPARAM)g_box.font, FALSE);
      ::CheckDlgButton(dlg, IDC_TMB_CHECK, BST_UNCHECKED);
      ::SetFocus(::GetDlgItem(dlg, g_box.focusId));
      if (!g_box.cancelAllowed) ::EnableMenuItem(::GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      if (g_box.icon) {
        if (HWND icon = ::GetDlgItem(dlg, IDC_TMB_ICON))
          g_staticProc = (WNDPROC)::SetWindowLongPtr(icon, GWLP_WNDPROC, (LONG_PTR)IconProc);
      }
      // FALSE keeps the focus set above; TRUE would let the dialog manager move it to the first
      // tab stop instead of the chosen default button.
      return FALSE;
    }
    case WM_COMMAND: {
      WORD id = LOWORD(wParam);
      // Escape sends IDCANCEL even when the box has no such button, so it has to be dropped here
      // as well as greyed in the system menu.
      if (id == IDCANCEL && !g_box.cancelAllowed) return TRUE;
      if (id == 8 || id == IDC_TMB_CHECK) return TRUE;
      if (id == IDC_TMB_HELP) return TRUE;  // no help viewer on this desktop
      // The check box's bit is added on top of the button id: Yes (6) with the "ask" box ticked
      // ends the dialog with 0x01000006. Callers that pass a check style must mask the bit off
      // before comparing ids.
      int result = (int)wParam;
      if (::IsDlgButtonChecked(dlg, IDC_TMB_CHECK) == BST_CHECKED)
        result += g_box.checkAsk ? (int)TMB_CHECK_ASK : (int)TMB_CHECK_NOTIFY;
      ::EndDialog(dlg, result);
      return TRUE;
    }
  }
  return FALSE;
}

CString AgainFile() { return GetSpecialPath(SF_SETTING) + "again.ini"; }

}  // namespace

// The box owns its items through raw pointers, so copying a box would delete them twice.
CTevDialogTemplateBox::~CTevDialogTemplateBox() {
  for (int i = 0; i < m_nCount; ++i) delete m_items[i];
}

BOOL CTevDialogTemplateBox::AddItem(DWORD style, const RECT& pixels, WORD id, DWORD classAtom, LPCSTR text) {
  if (m_nCount >= 20) return FALSE;
  // Zero-filling matters: the text is copied below without its terminator, and at most 1023 of the
  // 1024 bytes are overwritten.
  TevDialogItem* item = new TevDialogItem{};
  item->style = style;
  item->id = id;
  item->classAtom = classAtom;
  item->pixels = pixels;
  // At most 1023 bytes, never parting a GBK lead byte from its trail byte.
  const char* s = text ? text : "";
  int n = GbkWholeLength(s, (int)strlen(s), (int)sizeof(item->text) - 1);
  memcpy(item->text, s, n);
  m_items[m_nCount++] = item;
  return TRUE;
}

void CTevDialogTemplateBox::Build(platform::DialogTemplate& templ, std::vector<platform::DialogItem>& items,
                                  DWORD style, LPCSTR caption, SIZE pixels) const {
  LONG units = ::GetDialogBaseUnits();
  int ux = LOWORD(units), uy = HIWORD(units);
  items.clear();
  for (int i = 0; i < m_nCount; ++i) {
    const TevDialogItem* it = m_items[i];
    platform::DialogItem d{};
    d.className = it->classAtom == 0x0080 ? WC_BUTTON : WC_STATIC;
    d.id = it->id;
    // Four horizontal and eight vertical units make one base unit, and the division drops the
    // remainder. With a base of 8 by 16, a 75-pixel button becomes 37 units, which is only 74
    // pixels again; that is why BoxProc moves the controls to their exact pixels.
    d.x = (short)(it->pixels.left * 4 / ux);
    d.y = (short)(it->pixels.top * 8 / uy);
    d.cx = (short)((it->pixels.right - it->pixels.left) * 4 / ux);
    d.cy = (short)((it->pixels.bottom - it->pixels.top) * 8 / uy);
    d.style = it->style;
    d.text = it->text;
    items.push_back(d);
  }
  templ = platform::DialogTemplate{};
  templ.style = style;
  templ.cx = (short)(pixels.cx * 4 / ux);
  templ.cy = (short)(pixels.cy * 8 / uy);
  templ.caption = caption;
  // The template points into the caller's vector, which must stay alive and unchanged until the
  // dialog has been created.
  templ.items = items.data();
  templ.itemCount = (int)items.size();
}

int TevMessageBox(HWND owner, LPCSTR text, LPCSTR caption, DWORD style, UINT helpId, BOOL modeless, LPCSTR topic) {
  const BOOL checked = (style & (TMB_CHECK_ASK | TMB_CHECK_NOTIFY)) != 0;
  const BOOL remember = checked && topic != nullptr && *topic;
  CString key, answerKey;
  // The topic is the ini section and the check bits in decimal are the key. For TMB_CHECK_ASK,
  // "16777216" set to 0 suppresses the box and "16777216Answer" holds the result. A missing entry
  // reads as 1, so the box is shown.
  key.Format("%d", (int)(style & TMB_CHECK_MASK));
  answerKey = key + "Answer";
  if (remember && ::GetPrivateProfileInt(topic, key, 1, AgainFile()) == 0) {
    // The user ticked the box: give back what was answered then (Cancel when nothing was kept).
    return (int)::GetPrivateProfileInt(topic, answerKey, IDCANCEL, AgainFile());
  }

  g_box = BoxState{};
  g_box.helpId = helpId;
  g_box.font = ::CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, VARIABLE_PITCH, "宋体");
  // No owner means the desktop, which owns nothing here: the box is a top-level window of its own.
  if (owner == ::GetDesktopWindow()) owner = nullptr;
  CString title = caption ? caption : "";
  // A null and an empty caption are treated alike: first the string resource is tried, then
  // "Error", so the title is not left empty.
  if (title.IsEmpty() && !title.LoadString(0xE000)) title = "Error";
  if (title.IsEmpty()) title = "Error";

  // With both bits set the system's own box is used. The mask drops the check box bits, so nothing
  // is ticked or remembered on this path.
  if ((style & 0x10) && (style & 0x1000)) {
    ::DeleteObject(g_box.font);
    g_box.font = nullptr;
    return ::MessageBox(owner, text, title, style & 0xFFFFF);
  }

  CTevDialogTemplateBox box(modeless);
  HDC screen = ::GetDC(nullptr);
  // The text must be measured in the font the controls will get, or the rectangle would not fit
  // it. Lines wrap at half the screen width plus 50, which is 1010 pixels on a 1920-pixel screen.
  HGDIOBJ oldFont = ::SelectObject(screen, g_box.font);
  int square = ::GetSystemMetrics(SM_CXSCREEN) / 2 + 50;
  RECT measured{0, 0, square, square};
  ::DrawText(screen, text ? text : "", -1, &measured, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
  ::SelectObject(screen, oldFont);
  ::ReleaseDC(nullptr, screen);
  int W = measured.right - measured.left, H = measured.bottom - measured.top;
  // The control is 12 pixels wider and 5 higher than the measured text, as slack against wrapping
  // differently or being clipped.
  RECT textRect{16, 16, W + 28, H + 21};
  int dlgW = W + 28;
  RECT iconRect{0, 0, 0, 0};
  if (LPCSTR iconName = IconOf(style & 0xF0)) {
    g_box.icon = ::LoadIcon(nullptr, iconName);
    g_iconKind = style & 0xF0;
    int iw = ::GetSystemMetrics(SM_CXICON), ih = ::GetSystemMetrics(SM_CYICON);
    iconRect = RECT{8, 8, iw + 10, ih + 10};
    box.AddItem(WS_CHILD | WS_VISIBLE, iconRect, IDC_TMB_ICON, 0x0082, "");
    ::OffsetRect(&textRect, iw + 8, 0);
    // With a 32-pixel icon and text 200 wide, the text control runs from 56 to 268 and the dialog
    // is 276 wide.
    dlgW = W + 44 + iw;
  }
  box.AddItem(WS_CHILD | WS_VISIBLE | SS_LEFT, textRect, IDC_TMB_TEXT, 0x0082, text);

  std::vector<ButtonDef> buttons;
  ButtonsOfKind(style & 0xF, buttons, g_box.cancelAllowed);
  BOOL help = (style & 0x4000) != 0;
  int n = (int)buttons.size() + (help ? 1 : 0);
  int rowTop = std::max(textRect.bottom, iconRect.bottom) + 8;
  // Each button is 75 wide with a gap of 6, and the last gap is taken off: three buttons need 237
  // pixels, so the dialog is at least 269 wide and the row starts at 16.
  int rowW = n * 81 - 6;
  dlgW = std::max(dlgW, rowW + 32);
  // The style counts from 0, defaultButton from 1: 0x100 selects the second button. A number
  // beyond the row, such as 0x200 with two buttons, falls back to the first. The help button
  // counts as part of the row.
  UINT def = (style & 0xF00) >> 8;
  g_box.defaultButton = def <= 3 ? (int)def + 1 : 1;
  if (g_box.defaultButton > n) g_box.defaultButton = 1;
  int x = (dlgW - rowW) / 2;
  for (const ButtonDef& b : buttons) {
    ++g_box.buttonCount;
    DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (g_box.buttonCount == g_box.defaultButton) {
      bs |= BS_DEFPUSHBUTTON;
      g_box.focusId = b.id;
    }
    box.AddItem(bs, RECT{x, rowTop, x + 75, rowTop + 23}, b.id, 0x0080, b.caption);
    x += 81;
  }
  if (help) {
    ++g_box.buttonCount;
    DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (g_box.buttonCount == g_box.defaultButton) bs |= BS_DEFPUSHBUTTON, g_box.focusId = IDC_TMB_HELP;
    box.AddItem(bs, RECT{x, rowTop, x + 75, rowTop + 23}, IDC_TMB_HELP, 0x0080, MB_GetString(IDHELP - 1));
  }
  int dlgH = rowTop + 33;
  if (style & TMB_CHECK_ASK) g_box.checkAsk = TRUE;
  else if (style & TMB_CHECK_NOTIFY) g_box.checkNotify = TRUE;
  // The check box gets a row of its own 12 pixels below the buttons. When both check bits are
  // given, "ask" wins.
  if (g_box.checkAsk || g_box.checkNotify) {
    box.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, RECT{17, rowTop + 35, 137, rowTop + 51}, IDC_TMB_CHECK,
                0x0080, g_box.checkAsk ? "下次不再询问!" : "下次不再提示!");
    dlgH = rowTop + 59;
    dlgW = std::max(dlgW, 137);
  }

  DWORD dlgStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  if (style & 0x1000) dlgStyle |= DS_SYSMODAL;
  platform::DialogTemplate templ;
  std::vector<platform::DialogItem> items;
  g_box.client = SIZE{dlgW, dlgH};
  box.Build(templ, items, dlgStyle, title, g_box.client);
  // Must be set before the dialog is created, since WM_INITDIALOG arrives inside the create call.
  // It points to a local object, so it is cleared again on both paths below.
  g_box.box = &box;
  INT_PTR result;
  if (modeless) {
    // A modeless box has no caller waiting for an answer; it ends as the user closes it.
    result = (INT_PTR)::CreateDialogIndirectParam(AfxGetInstanceHandle(), &templ, owner, BoxProc, 0);
    g_box.box = nullptr;
    return (int)result;
  }
  result = ::DialogBoxIndirectParam(AfxGetInstanceHandle(), &templ, owner, BoxProc, 0);
  g_box.box = nullptr;
  ::DeleteObject(g_box.font);
  g_box.font = nullptr;
  if (remember && (result & (TMB_CHECK_ASK | TMB_CHECK_NOTIFY))) {
    CString answer;
    // The answer is kept with its check bit, 16777222 for Yes with "ask", so a suppressed box
    // returns the same value as the ticked one did.
    answer.Format("%d", (int)result);
    ::WritePrivateProfileString(topic, key, "0", AgainFile());
    ::WritePrivateProfileString(topic, answerKey, answer, AgainFile());
  }
  return (int)result;
}

// ---- the timed box

namespace {

// Lives on the stack of TevTimedMessageBox, while the timer map holds a plain pointer to it. The
// entry must therefore be erased before that function returns.
struct CTevTimedMessageBox {
  HWND owner = nullptr;
  HWND box = nullptr;
  HWND textControl = nullptr;
  CString message, format, caption, shown;
  UINT style = 0;
  int timeoutLess1 = 0;
  DWORD startTick = 0;
  UINT_PTR timer = 0;
  BOOL running = FALSE;
  BOOL timedOut = FALSE;
  int timeoutCommand = 0;
};

std::mutex& TimerLock() {
  static std::mutex m;
  return m;
}
std::map<UINT_PTR, CTevTimedMessageBox*>& Timers() {
  static std::map<UINT_PTR, CTevTimedMessageBox*> map;
  return map;
}

// Follows the owner chain first, then the parents. A null or desktop owner accepts every window,
// because TevMessageBox gives such a box no owner to find.
bool ReachesOwner(HWND hwnd, HWND owner) {
  for (HWND w = ::GetWindow(hwnd, GW_OWNER); w; w = ::GetWindow(w, GW_OWNER))
    if (w == owner) return true;
  for (HWND w = ::GetParent(hwnd); w; w = ::GetParent(w))
    if (w == owner) return true;
  return owner == nullptr || owner == ::GetDesktopWindow();
}

struct FindBox {
  CTevTimedMessageBox* self;
  HWND found;
};

BOOL CALLBACK FindBoxWindow(HWND hwnd, LPARAM lParam) {
  FindBox* f = reinterpret_cast<FindBox*>(lParam);
  char text[256] = {};
  ::GetWindowText(hwnd, text, sizeof(text));
  if (::IsWindowVisible(hwnd) && ReachesOwner(hwnd, f->self->owner) && f->self->caption.CompareNoCase(text) == 0) {
    f->found = hwnd;
    // FALSE stops the enumeration at the first visible window whose title matches, ignoring case.
    return FALSE;
  }
  return TRUE;
}

// Runs from the message loop of the open box, since the timer belongs to the thread and not to a
// window. The window is looked up here because the timer is started before the box exists.
void CALLBACK TimedBoxTick(HWND, UINT, UINT_PTR id, DWORD) {
  CTevTimedMessageBox* self = nullptr;
  {
    std::lock_guard<std::mutex> lock(TimerLock());
    auto it = Timers().find(id);
    if (it != Timers().end()) self = it->second;
  }
  if (self == nullptr || !self->running) return;
  if (self->box == nullptr || !::IsWindow(self->box)) {
    FindBox f{self, nullptr};
    ::EnumWindows(FindBoxWindow, (LPARAM)&f);
    self->box = f.found;
  }
  if (self->box == nullptr) return;
  if (self->textControl == nullptr) {
    for (HWND c = ::GetWindow(self->box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      char cls[64] = {}, text[1024] = {};
      ::GetClassName(c, cls, sizeof(cls));
      ::GetWindowText(c, text, sizeof(text));
      // The icon is a static with an id above 9 too, so the text tells them apart. This works only
      // while `shown` equals what the control displays.
      if (::GetDlgCtrlID(c) > 9 && _stricmp(cls, "STATIC") == 0 && self->shown.CompareNoCase(text) == 0) {
        self->textControl = c;
        break;
      }
    }
  }
  DWORD elapsed = ::GetTickCount() - self->startTick;
  // The unsigned subtraction above survives a wrap of the tick counter. The limit is one
  // millisecond short of the timeout: for 5000, a tick at 4999 already ends the box instead of
  // waiting another second.
  if ((int)elapsed >= self->timeoutLess1) {
    self->timedOut = TRUE;
    ::PostMessage(self->box, WM_COMMAND, (WPARAM)self->timeoutCommand, 0);
    return;
  }
  // This desktop's box draws its own text; where it has no text control the box still times out.
  if (self->textControl != nullptr && !self->format.IsEmpty()) {
    CString left;
    // The extra 100 forgives late ticks: 1050 ms into 5000 gives 4049 / 1000, still 4 seconds,
    // where 3949 would have shown 3. The format must take a single int.
    left.Format(self->format, (int)((self->timeoutLess1 - (int)elapsed + 100) / 1000));
    self->shown = self->message + left;
    ::SetWindowText(self->textControl, self->shown);
  }
}

}  // namespace

int TevTimedMessageBox(UINT style, LPCSTR text, LPCSTR caption, int timeoutMs, int timeoutCommand,
                       LPCSTR countdownFormat, HWND owner, int* answered) {
  CTevTimedMessageBox self;
  self.owner = owner ? owner : AfxHwndOf(AfxGetMainWnd());
  self.message = text ? text : "";
  self.format = countdownFormat ? countdownFormat : "";
  self.caption = caption ? caption : "";
  self.style = style;
  self.timeoutLess1 = timeoutMs - 1;
  // Reaches BoxProc like a button press, so it must be an id that BoxProc lets end the box;
  // IDCANCEL does so only for kinds with a Cancel button.
  self.timeoutCommand = timeoutCommand;
  self.timer = ::SetTimer(nullptr, 0, 1000, TimedBoxTick);
  {
    std::lock_guard<std::mutex> lock(TimerLock());
    Timers()[self.timer] = &self;
  }
  self.running = TRUE;
  self.startTick = ::GetTickCount();
  self.shown = self.message;
  if (!self.format.IsEmpty()) {
    CString left;
    left.Format(self.format, timeoutMs / 1000);
    self.shown += left;
  }
  // The program's own box: it has the text control the countdown rewrites and ends on any command,
  // which this desktop's system box does not.
  int result = TevMessageBox(self.owner, self.shown, self.caption, style & 0x0000FFFF, 0, FALSE, nullptr);
  // The state is retired before it goes out of scope: a tick still queued after this finds no map
  // entry and returns without touching it.
  self.running = FALSE;
  {
    std::lock_guard<std::mutex> lock(TimerLock());
    ::KillTimer(nullptr, self.timer);
    Timers().erase(self.timer);
  }
  // A timeout returns the timeout command as its result, just like a click on that button, so only
  // this flag tells them apart: 0 once the deadline passed, otherwise 1. The pointer may be null.
  if (answered) *answered = self.timedOut ? 0 : 1;
  return result;
}
