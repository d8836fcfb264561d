/*
 * Turns calls that act like a person at the desk into input for the window layer in
 * platform::user, and reads the composed screen back. Button presses and wheel turns happen at the
 * current cursor position, so a move has to come first, as Click does it. Injecting input and
 * running its effects are separate steps: Pump takes the queued messages afterwards and dispatches
 * them.
 */
#include "display/Desktop.h"

#include "win32/TextCodec.h"
#include "win32/user/UserState.h"

namespace platform::desktop {

namespace user = platform::user;

void SetScreenSize(int width, int height) { user::ResizeScreen(width, height); }

SIZE ScreenSize() { return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

const platform::Surface& Screen() { return user::ComposeScreen(); }

namespace {
user::MouseButton Map(Button b) {
  return b == Button::Left ? user::MouseButton::Left
         : b == Button::Right ? user::MouseButton::Right
                              : user::MouseButton::Middle;
}
}  // namespace

void MouseMove(int x, int y) { user::InjectMouseMove(POINT{x, y}); }
void MouseDown(Button b) { user::InjectMouseButton(Map(b), true, user::CursorPosition()); }
void MouseUp(Button b) { user::InjectMouseButton(Map(b), false, user::CursorPosition()); }

void Click(int x, int y, Button b) {
  MouseMove(x, y);
  MouseDown(b);
  MouseUp(b);
}

void ClickClient(HWND hwnd, int x, int y, Button b) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  Click(p.x, p.y, b);
}

void Wheel(int delta) { user::InjectMouseWheel(delta, user::CursorPosition()); }

void KeyDown(UINT vk) { user::InjectKey(vk, true); }
void KeyUp(UINT vk) { user::InjectKey(vk, false); }

void PressKey(UINT vk) {
  KeyDown(vk);
  KeyUp(vk);
}

// GBK is walked byte by byte, so a two-byte character gives two InjectChar calls.
void TypeText(std::string_view utf8) {
  std::string gbk = platform::Utf8ToGbk(utf8);
  for (size_t i = 0; i < gbk.size(); ++i) {
    unsigned char c = (unsigned char)gbk[i];
    SHORT scan = c < 0x80 ? VkKeyScan((CHAR)c) : -1;
    if (scan == -1 || c == '\n') {
      // Text an input method composed: its bytes arrive as characters, lead byte first.
      user::InjectChar(c);
      continue;
    }
    // VkKeyScan puts the key in the low byte and Shift in bit 0x100: 'A' gives 0x141, so Shift
    // goes down, key 0x41 is pressed and Shift comes up.
    bool shift = scan & 0x100;
    if (shift) KeyDown(VK_SHIFT);
    PressKey((UINT)(scan & 0xFF));
    if (shift) KeyUp(VK_SHIFT);
  }
}

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace platform::desktop
