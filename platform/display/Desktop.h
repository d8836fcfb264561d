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

namespace platform::desktop {

// The SDL2 backend: the desktop in a real window, its mouse, keyboard and input-method text
// turned into the layer's input, the window updated from the screen's pixels. Runs on the
// calling thread, which should be the UI thread: its waits for messages also serve the window.
// False when SDL finds no display (the headless desktop stays).
bool StartSdl(int width = 0, int height = 0);  // 0: the screen size
void StopSdl();
bool SdlRunning();
void PollSdl();  // one round of events and a repaint; the message wait calls it on its own

// Starts the backend QV_DISPLAY names ("sdl"); headless otherwise. True when a window came up.
bool StartFromEnvironment();

}  // namespace platform::desktop
