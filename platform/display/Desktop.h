#pragma once
// The desktop as a backend or a test drives it: the screen's size and pixels, and input as a
// person would give it. The headless backend is this and nothing more; the SDL2 backend feeds the
// same calls from a real window.
#include <string_view>

#include "win32/Surface.h"
#include "win32/WinUser.h"

namespace platform::desktop {

enum class Button { Left, Right, Middle };

// The screen.
void SetScreenSize(int width, int height);  // 1920x1080 until told otherwise
SIZE ScreenSize();
const platform::Surface& Screen();           // composed now
bool SaveScreenPng(const char* utf8Path);
bool SaveWindowPng(HWND hwnd, const char* utf8Path);  // the window's own pixels, frame included

// The mouse, in screen coordinates.
void MouseMove(int x, int y);
void MouseDown(Button b = Button::Left);
void MouseUp(Button b = Button::Left);
void Click(int x, int y, Button b = Button::Left);  // move, press, release
void ClickClient(HWND hwnd, int x, int y, Button b = Button::Left);  // at a client point of a window
void Wheel(int delta);

// The keyboard: virtual keys, and text as an input method would deliver it (UTF-8 in, GBK bytes
// out as WM_CHAR; ASCII goes through key presses so TranslateMessage and accelerators see it).
void KeyDown(UINT vk);
void KeyUp(UINT vk);
void PressKey(UINT vk);
void TypeText(std::string_view utf8);
inline void TypeText(std::u8string_view utf8) {
  TypeText(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

// Runs what the input caused on this thread: every queued message, translated and dispatched.
void Pump();

}  // namespace platform::desktop
