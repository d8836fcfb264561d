// The dialog manager: template lookup, dialog creation in dialog units, the modal loop,
// keyboard navigation and the item helpers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win32/Windows.h"
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// Guards both Templates() and Menus(). The mutex and the two maps are function-local statics built
// on first use, so a registration that runs from another file's static initialiser still finds
// them constructed.
std::mutex& TableLock() {
  static std::mutex m;
  return m;
}
// Maps an id to a bare pointer into the array given to RegisterDialogTemplates, so that array has
// to stay in place for as long as its ids may be looked up.
std::map<UINT, const DialogTemplate*>& Templates() {
  static std::map<UINT, const DialogTemplate*> map;
  return map;
}
// Unlike the templates, menu entries are copied in, so the array given to RegisterMenu is not
// needed once that call returns.
std::map<UINT, std::vector<MenuEntry>>& Menus() {
  static std::map<UINT, std::vector<MenuEntry>> map;
  return map;
}

// What the manager keeps per dialog beside the window's extra bytes.
struct DialogState {
  // The font WM_GETFONT reports. It starts equal to ownFont and WM_SETFONT replaces it; a font set
  // that way is borrowed and is not deleted with the dialog.
  HFONT font = nullptr;
  HFONT ownFont = nullptr;  // made for the template; deleted with the dialog
  // These defaults stay in force when the font's metrics come back as zero.
  int unitX = 6, unitY = 13;  // base units in pixels
  // Raised by EndDialog and tested by the modal loop before each message; raising it does not
  // itself destroy the window.
  bool ended = false;
  INT_PTR result = 0;
  // The id that Return clicks when the focus is not on a push button.
  UINT defId = IDOK;
  // May name a window that has been destroyed since, so RestoreFocus checks it before use.
  HWND lastFocus = nullptr;
};

// A plain, non-recursive mutex: nothing may send a message while holding it, because DefDlgProc
// takes it again through StateOf and the thread would block on itself.
std::mutex& StateLock() {
  static std::mutex m;
  return m;
}
std::map<HWND, DialogState>& States() {
  static std::map<HWND, DialogState> map;
  return map;
}

// The pointer outlives the lock because std::map nodes do not move; it stays good until
// WM_NCDESTROY erases the entry. After a call that can destroy the dialog, look the state up again
// instead of keeping the old pointer.
DialogState* StateOf(HWND dlg) {
  std::lock_guard lock(StateLock());
  auto it = States().find(dlg);
  return it == States().end() ? nullptr : &it->second;
}

// Takes a snapshot in z-order, which is also the tab order, so a caller can send messages to the
// controls without disturbing its own walk.
std::vector<HWND> Children(HWND dlg) {
  std::vector<HWND> kids;
  for (HWND h = GetWindow(dlg, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) kids.push_back(h);
  return kids;
}

// By the control's own style, as the dialog manager looks: a dialog still hidden at its
// initialisation (or a page of a hidden sheet) has its first control found all the same.
bool Usable(HWND h) {
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Gives null when hwnd is the dialog itself or lies outside it, since the climb then runs off the
// top. The tab search takes that null as "start from the end of the list".
HWND FindChildOf(HWND dlg, HWND hwnd) {
  // The direct child of the dialog that holds hwnd (a combo's edit, say).
  while (hwnd != nullptr && GetParent(hwnd) != dlg) hwnd = GetParent(hwnd);
  return hwnd;
}

// With a message the control can answer for that very key, as an edit does for Return; with null
// it describes itself in general.
UINT DlgCode(HWND h, const MSG* msg) {
  return (UINT)SendMessage(h, WM_GETDLGCODE, msg ? msg->wParam : 0, (LPARAM)msg);
}

// Works from the codes the buttons report, not from the stored defId, so it also corrects a button
// whose look was changed behind the dialog's back. Controls that report neither push button code
// are left alone.
void SetDefaultButtonLook(HWND dlg, UINT newId) {
  // The old default becomes a plain push button and the new one takes the thick frame.
  for (HWND h : Children(dlg)) {
    UINT code = DlgCode(h, nullptr);
    if (code & DLGC_DEFPUSHBUTTON && (UINT)GetDlgCtrlID(h) != newId)
      SendMessage(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    else if (code & DLGC_UNDEFPUSHBUTTON && (UINT)GetDlgCtrlID(h) == newId)
      SendMessage(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

// Moves the focus and remembers the control for the next activation. The state is looked up after
// SetFocus, whose notifications may have destroyed the dialog.
void FocusControl(HWND dlg, HWND ctl, bool selectAll) {
  if (ctl == nullptr) return;
  SetFocus(ctl);
  // The range 0 to -1 selects the whole text, so typing after a Tab replaces what was there.
  if (selectAll && (DlgCode(ctl, nullptr) & DLGC_HASSETSEL)) SendMessage(ctl, EM_SETSEL, 0, -1);
  if (DialogState* st = StateOf(dlg)) st->lastFocus = ctl;
}

// Chooses, in this order, the remembered control, the focus already inside the dialog, the first
// tab stop, and last the dialog window itself.
void RestoreFocus(HWND dlg, DialogState* st) {
  // The IsChild test matters beside IsWindow: a handle may have been reused for a window
  // elsewhere.
  HWND target = st && st->lastFocus && IsWindow(st->lastFocus) && IsChild(dlg, st->lastFocus) ? st->lastFocus : nullptr;
  // A focus the dialog gave itself (at initialisation, say) stays where it is.
  if (target == nullptr && IsChild(dlg, GetFocus())) return;
  if (target == nullptr) target = GetNextDlgTabItem(dlg, nullptr, FALSE);
  SetFocus(target ? target : dlg);
}

// Acts as if the button had been pressed. An id with no control still sends its command, with a
// null lParam, so Escape reaches the dialog procedure even when there is no Cancel button.
void ClickItem(HWND dlg, int id) {
  HWND item = GetDlgItem(dlg, id);
  // A disabled button must not fire from the keyboard or the close box: with Cancel disabled,
  // WM_CLOSE beeps and the dialog stays open.
  if (item != nullptr && !IsWindowEnabled(item)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)item);
}

// Derives the pixel size of the base units from the dialog's font; the creation code and
// MapDialogRect both scale by the result.
void MeasureBaseUnits(DialogState& st) {
  // A memory context of the screen's: a screen DC would compose the whole screen for a measure.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, st.font);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SIZE size{};
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32(dc, kLetters, 52, &size);
  // The font has to be out of the context before the context is deleted, as it goes on living in
  // the dialog.
  SelectObject(dc, old);
  DeleteDC(dc);
  if (tm.tmHeight > 0) st.unitY = tm.tmHeight;
  // The average width of the 52 letters, rounded to nearest: dividing by 26 gives twice the
  // average, and adding 1 before halving rounds. A width of 338 gives 13, then 14 / 2 = 7.
  if (size.cx > 0) st.unitX = (size.cx / 26 + 1) / 2;
}

}  // namespace

// A later registration of the same id replaces the earlier one.
void RegisterDialogTemplates(const DialogTemplate* templates, size_t count) {
  std::lock_guard lock(TableLock());
  for (size_t i = 0; i < count; ++i) Templates()[templates[i].id] = &templates[i];
}

// Turns a resource name into a number. A named resource gives 0, as does null, so it is found only
// if something was registered under id 0.
UINT ResourceId(LPCSTR name) {
  if (name == nullptr) return 0;
  // MAKEINTRESOURCE puts a 16-bit id in the pointer's value. This test has to come before name[0]
  // is read, since such a pointer addresses no string.
  if (((ULONG_PTR)name >> 16) == 0) return (UINT)(ULONG_PTR)name;
  // The text form of an id: "#120" gives 120.
  if (name[0] == '#') return (UINT)strtoul(name + 1, nullptr, 10);
  return 0;
}

const DialogTemplate* FindDialogTemplate(LPCSTR name) {
  UINT id = ResourceId(name);
  std::lock_guard lock(TableLock());
  auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : it->second;
}

void RegisterMenu(UINT id, const MenuEntry* entries, size_t count) {
  std::lock_guard lock(TableLock());
  Menus()[id].assign(entries, entries + count);
}

}  // namespace platform

using platform::DialogState;
using platform::DialogTemplate;

// ---- creation

HWND CreateDialogIndirectParam(HINSTANCE inst, const DialogTemplate* templ, HWND parent, DLGPROC proc, LPARAM init) {
  // The control classes must exist before the dialog window and its items are created from them.
  platform::RegisterControlClasses();
  if (templ == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  DialogState st;
  const char* face = templ->fontFace ? templ->fontFace : "MS Shell Dlg";
  int points = templ->pointSize ? templ->pointSize : 9;
  // A negative height asks for the character height without internal leading. Points are converted
  // at a fixed 96 dots per inch, so 9 points give 9 * 96 / 72 = 12 pixels. The charset asks for a
  // font that can show Chinese text.
  st.font = CreateFont(-MulDiv(points, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, face);
  st.ownFont = st.font;
  platform::MeasureBaseUnits(st);

  // A horizontal dialog unit is a quarter of unitX and a vertical one an eighth of unitY. With
  // units 6 and 13, x = 50 becomes 75 and y = 14 becomes 23 (22.75 rounded).
  auto toPixels = [&](RECT r) {
    r.left = MulDiv(r.left, st.unitX, 4);
    r.right = MulDiv(r.right, st.unitX, 4);
    r.top = MulDiv(r.top, st.unitY, 8);
    r.bottom = MulDiv(r.bottom, st.unitY, 8);
    return r;
  };

  DWORD style = templ->style;
  DWORD exStyle = templ->exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  // A dialog embedded in another has no title bar. The caption bits go before the frame is
  // measured, so that no room is added for one.
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  // Edges are converted, not sizes, and the size is taken as their difference. Edges that meet in
  // dialog units therefore meet in pixels too.
  RECT rc = toPixels(RECT{templ->x, templ->y, templ->x + templ->cx, templ->y + templ->cy});
  LONG clientW = rc.right - rc.left, clientH = rc.bottom - rc.top;
  RECT frame = {0, 0, clientW, clientH};
  // The template gives the client size; this grows it by the borders, the caption and, when there
  // is a menu, the menu bar.
  AdjustWindowRectEx(&frame, style & ~WS_VISIBLE, templ->menuId != 0, exStyle);
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  int x = rc.left, y = rc.top;
  // A child dialog skips this block and keeps its coordinates relative to the parent's client
  // area.
  if (!(style & WS_CHILD)) {
    // Popups are placed from the owner's client origin, or centred when asked.
    POINT origin{0, 0};
    if (parent != nullptr) ClientToScreen(parent, &origin);
    x += origin.x;
    y += origin.y;
    if (style & DS_CENTER) {
      RECT area;
      if (parent != nullptr && IsWindowVisible(parent)) GetWindowRect(parent, &area);
      else SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
      x = (area.left + area.right - w) / 2;
      y = (area.top + area.bottom - h) / 2;
    }
    // A popup dialog is moved whole onto the work area, its top left kept visible first.
    RECT work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // The inner min pulls the right edge in and the outer max then wins for the left. On a work
    // area 0 to 1024, a 400 wide dialog at 700 moves to 624; one 1200 wide gets -176 and then 0.
    x = std::max((int)work.left, std::min(x, (int)work.right - w));
    y = std::max((int)work.top, std::min(y, (int)work.bottom - h));
  }
  HMENU menu = templ->menuId ? LoadMenu(inst, MAKEINTRESOURCE(templ->menuId)) : nullptr;
  const char* cls = templ->className ? templ->className : WC_DIALOG;
  // Created hidden, so that the items and WM_INITDIALOG are finished before anything is drawn.
  HWND dlg = CreateWindowEx(exStyle, cls, templ->caption ? templ->caption : "", style & ~WS_VISIBLE, x, y, w, h, parent,
                            menu, inst, (LPVOID)init);
  // No state has been stored yet, so the font is still this function's to delete; after the next
  // block it belongs to the state entry.
  if (dlg == nullptr) {
    DeleteObject(st.font);
    return nullptr;
  }
  {
    // The inner scope releases the lock before the messages below are sent, whose handlers lock it
    // again.
    std::lock_guard lock(platform::StateLock());
    platform::States()[dlg] = st;
  }
  // Set after creation, so the dialog procedure does not see the messages sent by CreateWindowEx.
  // DefDlgProc copes with both a null procedure and a missing state during that time.
  SetWindowLongPtr(dlg, DWLP_DLGPROC, (LONG_PTR)proc);
  SendMessage(dlg, WM_SETFONT, (WPARAM)st.font, FALSE);

  UINT defId = IDOK;
  for (int i = 0; i < templ->itemCount; ++i) {
    const platform::DialogItem& item = templ->items[i];
    RECT r = toPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy});
    HWND ctl = CreateWindowEx(item.exStyle, item.className, item.text ? item.text : "",
                              item.style | WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
                              dlg, (HMENU)(INT_PTR)item.id, inst, nullptr);
    if (ctl == nullptr) {
      // With this style a missing control is tolerated and the others are still made; without it
      // one failure takes the whole dialog down.
      if (style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return nullptr;
    }
    SendMessage(ctl, WM_SETFONT, (WPARAM)st.font, FALSE);
    // If several items report themselves as default, the last one in template order wins.
    if (platform::DlgCode(ctl, nullptr) & DLGC_DEFPUSHBUTTON) defId = (UINT)item.id;
  }
  if (DialogState* s = platform::StateOf(dlg)) s->defId = defId;

  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // A nonzero answer asks the manager to set the focus. The first tab stop is searched again
  // because the dialog procedure may have enabled, disabled or hidden controls meanwhile.
  if (SendMessage(dlg, WM_INITDIALOG, (WPARAM)first, init) && IsWindow(dlg))
    platform::FocusControl(dlg, GetNextDlgTabItem(dlg, nullptr, FALSE), true);
  // The dialog procedure may have destroyed the dialog while initialising, and a dead handle must
  // not reach the caller.
  if (!IsWindow(dlg)) return nullptr;
  if (style & WS_VISIBLE) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  return dlg;
}

HWND CreateDialogParam(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM init) {
  return CreateDialogIndirectParam(inst, platform::FindDialogTemplate(name), parent, proc, init);
}

// ---- modal loop

INT_PTR DialogBoxIndirectParam(HINSTANCE inst, const DialogTemplate* templ, HWND parent, DLGPROC proc, LPARAM init) {
  // The owner of a modal dialog is the top-level window of the parent given.
  HWND owner = parent;
  while (owner != nullptr && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD)) owner = GetParent(owner);
  if (templ == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  // A copy with the visible bit cleared: if the dialog procedure calls EndDialog during
  // WM_INITDIALOG, the dialog never flashes on screen.
  DialogTemplate hidden = *templ;
  bool show = (hidden.style & WS_VISIBLE) != 0;
  hidden.style &= ~WS_VISIBLE;
  HWND dlg = CreateDialogIndirectParam(inst, &hidden, owner, proc, init);
  if (dlg == nullptr) return -1;
  // Remembered so that an owner which was already disabled, by an outer modal dialog for instance,
  // is not enabled when this one closes.
  bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  DialogState* st = platform::StateOf(dlg);
  if (!st->ended) {
    (void)show;  // a modal dialog is always shown
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  MSG msg{};
  bool quit = false;
  // The state is fetched anew on each round, since the last message may have destroyed the window
  // and erased its entry. IsWindow comes first so that the lookup is made for a live dialog.
  while (IsWindow(dlg) && !(st = platform::StateOf(dlg))->ended) {
    // An empty queue means GetMessage is about to block; the owner is told first and can use the
    // idle time.
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && owner != nullptr)
      SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)dlg);
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      quit = true;
      break;
    }
    if (!IsDialogMessage(dlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // Stays -1 when the window was destroyed without EndDialog, because its state is gone. A quit
  // before EndDialog finds the state still there and gives 0.
  INT_PTR result = -1;
  if (DialogState* s = platform::StateOf(dlg)) result = s->ended ? s->result : 0;
  // The owner is enabled before the dialog is destroyed; otherwise the system would find it
  // disabled and activate some other window.
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (owner != nullptr && IsWindow(owner)) SetActiveWindow(owner);
  if (quit) PostQuitMessage((int)msg.wParam);  // the outer loop must see the quit too
  return result;
}

INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM init) {
  return DialogBoxIndirectParam(inst, platform::FindDialogTemplate(name), parent, proc, init);
}

// Marks the dialog as finished and leaves the destruction to the modal loop, so a handler can go
// on using the window after this call. It may be called as early as WM_INITDIALOG.
BOOL EndDialog(HWND dlg, INT_PTR result) {
  DialogState* st = platform::StateOf(dlg);
  if (st == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  st->ended = true;
  st->result = result;
  PostMessage(dlg, WM_NULL, 0, 0);  // wakes the loop
  return TRUE;
}

// ---- the dialog's own procedure

LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DLGPROC proc = (DLGPROC)GetWindowLongPtr(dlg, DWLP_DLGPROC);
  if (proc != nullptr) {
    // Cleared first, so a procedure that returns nonzero without setting a result yields 0 and not
    // one left from an earlier message.
    SetWindowLongPtr(dlg, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(dlg, msg, wParam, lParam);
    if (r) {
      // For these messages the procedure's return value is itself the answer; for others it just
      // means "handled" and the answer is in DWLP_MSGRESULT.
      switch (msg) {
        case WM_INITDIALOG:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
          return (LRESULT)r;
        default:
          if (platform::IsCtlColorMessage(msg)) return (LRESULT)r;
          // The handler may have destroyed the dialog, and then its extra bytes can no longer be
          // read.
          return IsWindow(dlg) ? GetWindowLongPtr(dlg, DWLP_MSGRESULT) : 0;
      }
    }
  }
  // Looked up after the dialog procedure has run, as a pointer taken earlier could have been
  // erased by it. It is null while the window is being created, hence the checks below.
  DialogState* st = platform::StateOf(dlg);
  switch (msg) {
    case WM_INITDIALOG:
      return 0;
    case WM_CLOSE:
      platform::ClickItem(dlg, IDCANCEL);
      return 0;
    case WM_SETFONT:
      if (st) st->font = (HFONT)wParam;
      return 0;
    case WM_GETFONT:
      return st ? (LRESULT)st->font : 0;
    case DM_GETDEFID:
      // The high word tells a real answer from the 0 of a window that has no state;
      // IsDialogMessage tests it.
      return st ? MAKELONG(st->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (st) {
        platform::SetDefaultButtonLook(dlg, (UINT)wParam);
        st->defId = (UINT)wParam;
      }
      return TRUE;
    // A nonzero low word of lParam makes wParam the control to focus; otherwise wParam chooses the
    // direction, nonzero for backwards.
    case WM_NEXTDLGCTL: {
      HWND focus = GetFocus();
      HWND next;
      if (LOWORD(lParam)) next = (HWND)wParam;
      else next = GetNextDlgTabItem(dlg, platform::FindChildOf(dlg, focus), wParam != 0);
      platform::FocusControl(dlg, next, true);
      return 0;
    }
    // The dialog window does not keep the focus for itself but passes it on to a control.
    case WM_SETFOCUS:
      platform::RestoreFocus(dlg, st);
      return 0;
    case WM_ACTIVATE:
      // Leaving, the dialog remembers its focused control; coming back, it gives it the focus again.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (st && focus && IsChild(dlg, focus)) st->lastFocus = focus;
      } else if (!HIWORD(wParam)) {
        platform::RestoreFocus(dlg, st);
      }
      return 0;
    case WM_NCDESTROY: {
      // The default handling runs before the lock is taken, so messages it may cause can still
      // read the state.
      LRESULT r = DefWindowProc(dlg, msg, wParam, lParam);
      std::lock_guard lock(platform::StateLock());
      auto it = platform::States().find(dlg);
      if (it != platform::States().end()) {
        // The template's font goes with the dialog (its controls are gone by now).
        if (it->second.ownFont) DeleteObject(it->second.ownFont);
        platform::States().erase(it);
      }
      return r;
    }
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(dlg, &rc);
      // The dialog asks itself for its background, which lets the dialog procedure supply a brush
      // through the usual colour message.
      HBRUSH br = (HBRUSH)SendMessage(dlg, WM_CTLCOLORDLG, wParam, (LPARAM)dlg);
      FillRect((HDC)wParam, &rc, br ? br : GetSysColorBrush(COLOR_3DFACE));
      return 1;
    }
    default:
      if (platform::IsCtlColorMessage(msg)) return platform::DefaultCtlColor((HDC)wParam, msg);
      return DefWindowProc(dlg, msg, wParam, lParam);
  }
}

// ---- keyboard navigation

BOOL IsDialogMessage(HWND dlg, LPMSG msg) {
  if (dlg == nullptr || msg == nullptr) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
    UINT code = msg->hwnd ? platform::DlgCode(msg->hwnd, msg) : 0;
    // A control that claims the key gets it through the ordinary dispatch below, with no
    // navigation at all.
    if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
      bool shift = GetKeyState(VK_SHIFT) < 0;
      if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
          case VK_TAB:
            // Breaking out leads to the dispatch at the end, so the control receives the key
            // itself.
            if (code & DLGC_WANTTAB) break;
            SendMessage(dlg, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
            return TRUE;
          case VK_LEFT:
          case VK_UP:
          case VK_RIGHT:
          case VK_DOWN: {
            if (code & DLGC_WANTARROWS) break;
            bool prev = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND ctl = platform::FindChildOf(dlg, msg->hwnd);
            HWND next = GetNextDlgGroupItem(dlg, ctl, prev);
            if (next && next != ctl) {
              platform::FocusControl(dlg, next, true);
              // Moving onto a radio button also chooses it, so the arrow keys change the selection
              // within the group.
              if (platform::DlgCode(next, nullptr) & DLGC_RADIOBUTTON) SendMessage(next, BM_CLICK, 0, 0);
            }
            return TRUE;
          }
          case VK_RETURN: {
            UINT focusCode = code;
            int id;
            // A focused push button is clicked itself, whether or not it is the default; from
            // other controls Return goes to the default button.
            if (focusCode & DLGC_DEFPUSHBUTTON || focusCode & DLGC_UNDEFPUSHBUTTON) {
              id = GetDlgCtrlID(msg->hwnd);
            } else {
              LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
              id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            }
            platform::ClickItem(dlg, id);
            return TRUE;
          }
          case VK_ESCAPE:
            platform::ClickItem(dlg, IDCANCEL);
            return TRUE;
          default:
            break;
        }
      } else if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) {
        // Tab goes through to a control that wants tabs or characters, Return to one that wants
        // characters. Escape is swallowed even then, so an edit never receives it as a character
        // here.
        if (!(msg->wParam == '\t' && (code & DLGC_WANTTAB)) && !(code & DLGC_WANTCHARS && msg->wParam != 0x1B))
          return TRUE;  // the key did its work on the way down
      }
    }
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

// Searches visible, enabled children that have a tab stop and wraps at both ends. With no such
// child it hands back what it was given, which may be null.
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> kids = platform::Children(dlg);
  std::vector<HWND> tabs;
  for (HWND h : kids)
    if (platform::Usable(h) && (GetWindowLong(h, GWL_STYLE) & WS_TABSTOP)) tabs.push_back(h);
  if (tabs.empty()) return ctl;
  ctl = platform::FindChildOf(dlg, ctl);
  if (ctl == nullptr) return previous ? tabs.back() : tabs.front();
  // Walk from the control's place among all children, so a control without a tab stop still counts.
  size_t n = kids.size();
  size_t pos = 0;
  while (pos < n && kids[pos] != ctl) ++pos;
  if (pos == n) return previous ? tabs.back() : tabs.front();
  // Modulo makes the walk circular, and adding n first keeps the unsigned value from going below
  // zero. With 5 children, going back from 1 tries 0, then 4, since (1 + 5 - 2) % 5 = 4.
  for (size_t step = 1; step <= n; ++step) {
    size_t i = previous ? (pos + n - step) % n : (pos + step) % n;
    HWND h = kids[i];
    if (platform::Usable(h) && (GetWindowLong(h, GWL_STYLE) & WS_TABSTOP)) return h;
  }
  return ctl;
}

// Moves within the run of controls around ctl and wraps inside it. Tab stops are not considered,
// because in a radio group usually one button carries that style.
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> kids = platform::Children(dlg);
  ctl = platform::FindChildOf(dlg, ctl);
  size_t n = kids.size();
  size_t pos = 0;
  while (pos < n && kids[pos] != ctl) ++pos;
  if (pos == n) return kids.empty() ? nullptr : kids.front();
  // The group runs from a WS_GROUP control up to the next one.
  size_t start = pos;
  while (start > 0 && !(GetWindowLong(kids[start], GWL_STYLE) & WS_GROUP)) --start;
  size_t end = pos + 1;
  while (end < n && !(GetWindowLong(kids[end], GWL_STYLE) & WS_GROUP)) ++end;
  size_t len = end - start;
  // Stops short of a full circle, so ctl comes back when no other member is usable. With groups
  // starting at 1 and 4, control 2 belongs to 1..3: forwards it tries 3, then 1.
  for (size_t step = 1; step < len; ++step) {
    size_t off = pos - start;
    size_t i = start + (previous ? (off + len - step) % len : (off + step) % len);
    if (platform::Usable(kids[i])) return kids[i];
  }
  return ctl;
}

// ---- item helpers

BOOL MapDialogRect(HWND dlg, LPRECT rect) {
  DialogState* st = platform::StateOf(dlg);
  if (st == nullptr || rect == nullptr) return FALSE;
  rect->left = MulDiv(rect->left, st->unitX, 4);
  rect->right = MulDiv(rect->right, st->unitX, 4);
  rect->top = MulDiv(rect->top, st->unitY, 8);
  rect->bottom = MulDiv(rect->bottom, st->unitY, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  // The system font's units, as classic Windows reports them.
  return MAKELONG(8, 16);
}

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) {
  HWND h = GetDlgItem(dlg, id);
  return h ? SetWindowText(h, text) : FALSE;
}

UINT GetDlgItemText(HWND dlg, int id, LPSTR text, int maxCount) {
  HWND h = GetDlgItem(dlg, id);
  if (h == nullptr) {
    // The buffer holds a valid empty string even when the control does not exist.
    if (text && maxCount > 0) text[0] = '\0';
    return 0;
  }
  return (UINT)GetWindowText(h, text, maxCount);
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  // The longest result is "-2147483648", 11 characters and a terminator.
  char buf[16];
  if (isSigned) snprintf(buf, sizeof(buf), "%d", (int)value);
  else snprintf(buf, sizeof(buf), "%u", value);
  return SetDlgItemText(dlg, id, buf);
}

// Accepts blanks, an optional minus when signed, digits and blanks, with nothing after them. Since
// 0 is also a valid number, a caller that must tell failure apart has to pass translated.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char buf[64];
  if (GetDlgItemText(dlg, id, buf, (int)sizeof(buf)) == 0) return 0;
  const char* p = buf;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (isSigned && *p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (unsigned)(*p++ - '0');
    // Checked at each digit, so v cannot overflow its 64 bits however long the text is.
    if (v > 0xFFFFFFFFull) return 0;  // out of range: not translated
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '\0') return 0;
  if (isSigned) {
    // The negative side reaches one further: "-2147483648" is accepted while "2147483648" is
    // refused as signed.
    if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    if (translated) *translated = TRUE;
    // Two's complement in an unsigned return, so "-5" gives 0xFFFFFFFB and the caller casts it
    // back to int.
    return negative ? (UINT)(-(long long)v) : (UINT)v;
  }
  if (translated) *translated = TRUE;
  return (UINT)v;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = GetDlgItem(dlg, id);
  return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND h = GetDlgItem(dlg, id);
  if (h == nullptr) return FALSE;
  SendMessage(h, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) { return (UINT)SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0); }

// Both ends are included. A check outside the range clears the whole group, and ids without a
// control are passed over.
BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  for (int id = first; id <= last; ++id) SendDlgItemMessage(dlg, id, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

// ---- menus from the resource tables

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
  UINT id = platform::ResourceId(name);
  std::vector<platform::MenuEntry> entries;
  {
    std::lock_guard lock(platform::TableLock());
    auto it = platform::Menus().find(id);
    if (it == platform::Menus().end()) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    // Copied so that the menu is built without holding the lock.
    entries = it->second;
  }
  HMENU bar = CreateMenu();
  // The menus still open, innermost last; new entries go to the back.
  std::vector<HMENU> stack{bar};
  for (const platform::MenuEntry& e : entries) {
    if (e.flags == MF_END) {
      // The bar at the bottom is never popped, so a surplus end marker does no harm.
      if (stack.size() > 1) stack.pop_back();
      continue;
    }
    if (e.flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      AppendMenu(stack.back(), e.flags, (UINT_PTR)sub, e.text);
      // Entries that follow go into this popup until its end marker: popup, item, end, popup puts
      // the second popup on the bar beside the first.
      stack.push_back(sub);
    } else {
      AppendMenu(stack.back(), e.flags, e.id, e.text);
    }
  }
  return bar;
}
