// The hot-key control: shows the key combination it holds ("Ctrl + F11", or "无"), takes the next
// key pressed in it together with the modifiers held, and applies the owner's rules for
// combinations it does not accept. Each change is told to the parent as EN_CHANGE.
#include <string>

#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// While vk is set, the painted text comes from vk and mods; with vk at zero, the control is empty
// and shows held instead.
struct HotKeyState {
  BYTE vk = 0;
  BYTE mods = 0;
  BYTE held = 0;  // modifiers down while no key is taken yet
  // A set of HKCOMB_ bits, each one refusing a single combination of modifiers. It is filled by
  // HKM_SETRULES.
  WORD invalid = 0;
  // HOTKEYF_ bits that stand in for the modifiers of a refused combination.
  BYTE fallback = 0;
  HFONT font = nullptr;
  bool focused = false;
};

// GetKeyState tells the keyboard as it was for the message being handled, so the modifiers match
// the key press even when it is handled late. A negative result means the key is down.
BYTE HeldModifiers() {
  BYTE m = 0;
  if (GetKeyState(VK_SHIFT) < 0) m |= HOTKEYF_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) m |= HOTKEYF_CONTROL;
  if (GetKeyState(VK_MENU) < 0) m |= HOTKEYF_ALT;
  return m;
}

// The rule bit for a modifier set.
WORD CombinationOf(BYTE mods) {
  // The mask drops HOTKEYF_EXT, so an arrow key follows the same rules as a letter. The result is
  // a single bit for the exact set: Ctrl with Shift gives HKCOMB_SC, not HKCOMB_S and HKCOMB_C
  // together.
  switch (mods & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)) {
    case 0: return HKCOMB_NONE;
    case HOTKEYF_SHIFT: return HKCOMB_S;
    case HOTKEYF_CONTROL: return HKCOMB_C;
    case HOTKEYF_ALT: return HKCOMB_A;
    case HOTKEYF_SHIFT | HOTKEYF_CONTROL: return HKCOMB_SC;
    case HOTKEYF_SHIFT | HOTKEYF_ALT: return HKCOMB_SA;
    case HOTKEYF_CONTROL | HOTKEYF_ALT: return HKCOMB_CA;
    default: return HKCOMB_SCA;
  }
}

bool IsExtendedKey(UINT vk) {
  return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_DIVIDE || vk == VK_NUMLOCK;
}

std::string KeyName(UINT vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, (char)vk);
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return "F" + std::to_string(vk - VK_F1 + 1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return "Num " + std::to_string(vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return "Space";
    case VK_PRIOR: return "Page Up";
    case VK_NEXT: return "Page Down";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_INSERT: return "Insert";
    case VK_DELETE: return "Delete";
    case VK_MULTIPLY: return "Num *";
    case VK_ADD: return "Num +";
    case VK_SUBTRACT: return "Num -";
    case VK_DECIMAL: return "Num Del";
    case VK_DIVIDE: return "Num /";
    case VK_PAUSE: return "Pause";
    case VK_SNAPSHOT: return "Print Screen";
    case VK_NUMLOCK: return "Num Lock";
    case VK_SCROLL: return "Scroll Lock";
    case VK_OEM_1: return ";";
    case VK_OEM_PLUS: return "=";
    case VK_OEM_COMMA: return ",";
    case VK_OEM_MINUS: return "-";
    case VK_OEM_PERIOD: return ".";
    case VK_OEM_2: return "/";
    case VK_OEM_3: return "`";
    case VK_OEM_4: return "[";
    case VK_OEM_5: return "\\";
    case VK_OEM_6: return "]";
    case VK_OEM_7: return "'";
  }
  // A key with no name above shows its code in hex: VK_CLEAR, 0x0C, becomes "#0C".
  char buf[8];
  snprintf(buf, sizeof buf, "#%02X", vk & 0xFF);
  return buf;
}

// With vk zero the text ends in an open "Ctrl + ", which is how modifiers held alone are shown
// while the key is awaited.
std::string Describe(BYTE mods, BYTE vk) {
  std::string s;
  if (mods & HOTKEYF_CONTROL) s += "Ctrl + ";
  if (mods & HOTKEYF_SHIFT) s += "Shift + ";
  if (mods & HOTKEYF_ALT) s += "Alt + ";
  if (vk) s += KeyName(vk);
  if (s.empty()) s = "无";
  return s;
}

// Reached only from the user's key presses. HKM_SETHOTKEY repaints without it, so a parent that
// sets the value while handling EN_CHANGE does not set off another notice.
void Changed(HWND h, HotKeyState* st) {
  InvalidateRect(h, nullptr, TRUE);
  NotifyParent(h, EN_CHANGE);
}

void Take(HWND h, HotKeyState* st, UINT vk, LPARAM lp) {
  BYTE mods = HeldModifiers();
  // Bit 24 of lParam is the keyboard's extended-key flag. The key code is tested as well, so that
  // Home or an arrow is marked even when it comes from the numeric pad.
  if ((lp & (1 << 24)) || IsExtendedKey(vk)) mods |= HOTKEYF_EXT;
  // The fallback replaces the refused modifiers and is not added to them; only the extended mark
  // stays. With HKCOMB_NONE refused and Ctrl + Alt as fallback, a plain F5 is stored as Ctrl + Alt
  // + F5.
  if (st->invalid & CombinationOf(mods)) mods = (BYTE)((mods & HOTKEYF_EXT) | st->fallback);
  st->vk = (BYTE)vk;
  st->mods = mods;
  st->held = 0;
  Changed(h, st);
}

void OnKeyDown(HWND h, HotKeyState* st, UINT vk, LPARAM lp) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
      st->held = HeldModifiers();
      InvalidateRect(h, nullptr, TRUE);
      return;
    // These keys are ignored whatever modifiers are down, so they can't become part of a
    // combination.
    case VK_RETURN:
    case VK_TAB:
    case VK_ESCAPE:
      return;
    case VK_BACK:
    case VK_DELETE:
      // With a modifier down, the same two keys go on to Take, so Ctrl + Delete can be chosen.
      if (HeldModifiers() == 0) {  // these clear the control rather than being taken
        st->vk = st->mods = st->held = 0;
        Changed(h, st);
        return;
      }
      break;
  }
  Take(h, st, vk, lp);
}

void OnPaint(HWND h, HotKeyState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  HBRUSH br = ControlBrush(h, dc, WM_CTLCOLOREDIT);
  FillRect(dc, &c, br);
  HGDIOBJ old = SelectObject(dc, ControlFont(st->font));
  SetBkMode(dc, TRANSPARENT);
  std::string text = st->vk ? Describe(st->mods, st->vk) : Describe(st->held, 0);
  RECT tr = c;
  tr.left += 2;
  DrawText(dc, text.c_str(), (int)text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  if (st->focused) {
    SIZE sz{0, 0};
    GetTextExtentPoint32(dc, text.c_str(), (int)text.size(), &sz);
    // The measured width is that of the "无" text here, which must not push the caret along.
    if (!st->vk && !st->held) sz.cx = 0;  // the caret sits at the start of an empty control
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // Centres the bar like the DT_VCENTER text: a client 20 high and a font 16 high give 2 to 18.
    int top = (c.bottom - tm.tmHeight) / 2;
    RECT caret{tr.left + sz.cx, top, tr.left + sz.cx + 1, top + tm.tmHeight};
    FillRect(dc, &caret, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
  SelectObject(dc, old);
  EndPaint(h, &ps);
}

LRESULT CALLBACK HotKeyProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = ControlState<HotKeyState>(h);
  if (msg == WM_NCCREATE) {
    AttachControlState<HotKeyState>(h);
    return DefWindowProc(h, msg, wp, lp);
  }
  // Messages can come before WM_NCCREATE has attached the state, and they get the default
  // handling.
  if (st == nullptr) return DefWindowProc(h, msg, wp, lp);
  switch (msg) {
    case WM_NCDESTROY:
      FreeControlState<HotKeyState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_PAINT: OnPaint(h, st); return 0;
    // OnPaint fills the whole client itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      st->font = (HFONT)wp;
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return (LRESULT)st->font;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: SetFocus(h); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      st->focused = msg == WM_SETFOCUS;
      // A modifier let go while another window has the focus sends no key-up here, so held starts
      // afresh.
      st->held = 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
    // Alt combinations come as WM_SYSKEYDOWN. Returning 0 keeps them from DefWindowProc, which
    // would act on them, as it closes the window on Alt + F4.
    case WM_SYSKEYDOWN: OnKeyDown(h, st, (UINT)wp, lp); return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Once a key is taken, letting go of the modifiers must leave the shown combination as it
      // is.
      if (!st->vk) {
        st->held = HeldModifiers();
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR: return 0;
    case HKM_SETHOTKEY:
      // The key is in the low byte and the modifiers in the high byte: 0x027A is Ctrl + F11.
      // HKM_GETHOTKEY packs them the same way.
      st->vk = LOBYTE(LOWORD(wp));
      st->mods = HIBYTE(LOWORD(wp));
      st->held = 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case HKM_GETHOTKEY: return MAKEWORD(st->vk, st->mods);
    case HKM_SETRULES:
      // New rules apply from the next key taken; the value already held is not tested again.
      st->invalid = (WORD)wp;
      st->fallback = (BYTE)LOWORD(lp);
      return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterHotKeyClass() { RegisterControlClass(HOTKEY_CLASS, HotKeyProc, 0, IDC_IBEAM); }

}  // namespace platform
