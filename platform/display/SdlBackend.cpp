// The desktop in an SDL2 window.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "display/Desktop.h"
#include "win32/Clock.h"
#include "win32/TextCodec.h"
#include "win32/user/Clipboard.h"
#include "win32/user/UserState.h"

namespace platform::desktop {
namespace {

namespace user = platform::user;

struct SdlState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  // Milliseconds of the monotonic clock, used by Present to space out repaints.
  uint64_t lastPresent = 0;
  uint64_t presented = ~0ull;  // the screen generation last sent to the window
};

// Null while the backend is not running; StartSdl sets it after the window, renderer and texture
// all exist, and Present relies on that.
SdlState* g_sdl = nullptr;

// SDL keys to Windows virtual keys: letters and digits map to themselves.
UINT VirtualKey(const SDL_Keysym& k) {
  SDL_Keycode c = k.sym;
  // SDL letter keys carry lowercase codes and Windows keys uppercase ones, so SDLK_c becomes 'A' +
  // 2 = 'C'.
  if (c >= SDLK_a && c <= SDLK_z) return (UINT)('A' + (c - SDLK_a));
  if (c >= SDLK_0 && c <= SDLK_9) return (UINT)c;
  if (c >= SDLK_F1 && c <= SDLK_F12) return VK_F1 + (UINT)(c - SDLK_F1);
  // SDL numbers keypad 0 after keypad 9, whereas Windows puts it before 1, so keypad 0 cannot join
  // this range and sits in the table.
  if (c >= SDLK_KP_1 && c <= SDLK_KP_9) return VK_NUMPAD1 + (UINT)(c - SDLK_KP_1);
  struct Pair {
    SDL_Keycode sdl;
    UINT vk;
  };
  static const Pair table[] = {
      {SDLK_RETURN, VK_RETURN},     {SDLK_ESCAPE, VK_ESCAPE},     {SDLK_BACKSPACE, VK_BACK},
      {SDLK_TAB, VK_TAB},           {SDLK_SPACE, VK_SPACE},       {SDLK_LEFT, VK_LEFT},
      {SDLK_RIGHT, VK_RIGHT},       {SDLK_UP, VK_UP},             {SDLK_DOWN, VK_DOWN},
      {SDLK_HOME, VK_HOME},         {SDLK_END, VK_END},           {SDLK_PAGEUP, VK_PRIOR},
      {SDLK_PAGEDOWN, VK_NEXT},     {SDLK_INSERT, VK_INSERT},     {SDLK_DELETE, VK_DELETE},
      {SDLK_LSHIFT, VK_SHIFT},      {SDLK_RSHIFT, VK_SHIFT},      {SDLK_LCTRL, VK_CONTROL},
      {SDLK_RCTRL, VK_CONTROL},     {SDLK_LALT, VK_MENU},         {SDLK_RALT, VK_MENU},
      {SDLK_CAPSLOCK, VK_CAPITAL},  {SDLK_KP_0, VK_NUMPAD0},      {SDLK_KP_ENTER, VK_RETURN},
      {SDLK_KP_PLUS, VK_ADD},       {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_MULTIPLY, VK_MULTIPLY},
      {SDLK_KP_DIVIDE, VK_DIVIDE},  {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_SEMICOLON, VK_OEM_1},
      {SDLK_EQUALS, VK_OEM_PLUS},   {SDLK_COMMA, VK_OEM_COMMA},   {SDLK_MINUS, VK_OEM_MINUS},
      {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_SLASH, VK_OEM_2},       {SDLK_BACKQUOTE, VK_OEM_3},
      {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5},   {SDLK_RIGHTBRACKET, VK_OEM_6},
      {SDLK_QUOTE, VK_OEM_7},       {SDLK_APPLICATION, VK_APPS},  {SDLK_PAUSE, VK_PAUSE},
  };
  for (const Pair& p : table)
    if (p.sdl == c) return p.vk;
  // Zero means no counterpart; PollSdl then drops the key event.
  return 0;
}

Button ButtonOf(Uint8 b) { return b == SDL_BUTTON_RIGHT ? Button::Right : b == SDL_BUTTON_MIDDLE ? Button::Middle : Button::Left; }

void HandleText(const char* utf8) {
  // Plain ASCII came with its key presses already; what an input method composed comes here only.
  bool ascii = true;
  for (const char* p = utf8; *p; ++p)
    if ((unsigned char)*p >= 0x80) ascii = false;
  // Injecting ASCII here as well would type each letter twice, since TranslateMessage makes a
  // character from the key press. One byte of 0x80 or above sends the whole string on, including
  // its ASCII part.
  if (ascii) return;
  std::string gbk = platform::Utf8ToGbk(utf8);
  for (char c : gbk) user::InjectChar((BYTE)c);
}

void CloseAll() {
  std::vector<HWND> tops;
  // The handles are gathered first and the messages posted afterwards. WM_CLOSE is posted rather
  // than the windows destroyed, so each window's own handler decides whether it closes.
  EnumWindows([](HWND h, LPARAM p) { ((std::vector<HWND>*)p)->push_back(h); return TRUE; }, (LPARAM)&tops);
  for (HWND h : tops)
    if (IsWindowVisible(h)) PostMessage(h, WM_CLOSE, 0, 0);
}

void Present(bool force) {
  uint64_t now = platform::CurrentClock().MonotonicMs();
  // Without force, repaints come at least 30 ms apart: after one at 1000 the next can be at 1030.
  // The second comparison lets a repaint through if the clock reads earlier than the last one.
  if (!force && now - g_sdl->lastPresent < 30 && now >= g_sdl->lastPresent) return;
  g_sdl->lastPresent = now;
  // An idle screen costs nothing: the texture is sent again only when a window changed.
  const platform::Surface& s = user::ComposeScreen();
  // The generation is read after composing, so it belongs to the pixels about to be sent. A forced
  // call sends them even when the number is unchanged.
  const uint64_t generation = user::ScreenGeneration();
  if (!force && generation == g_sdl->presented) return;
  g_sdl->presented = generation;
  if (s.width != g_sdl->width || s.height != g_sdl->height) return;
  // The last argument is the length of a row in bytes, at four bytes a pixel; it matches the
  // ARGB8888 texture made in StartSdl.
  SDL_UpdateTexture(g_sdl->texture, nullptr, s.pixels.data(), s.width * 4);
  SDL_RenderClear(g_sdl->renderer);
  SDL_RenderCopy(g_sdl->renderer, g_sdl->texture, nullptr, nullptr);
  SDL_RenderPresent(g_sdl->renderer);
}

// Gives SetBackendPoll a plain function to call; PollSdl does the work.
void Poll() { PollSdl(); }

}  // namespace

bool StartSdl(int width, int height) {
  if (g_sdl) return true;
  // SDL would turn SIGINT and SIGTERM into a quit event, which closes the windows as the close box
  // does and asks the user whether to exit; the layer's own session end serves those signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  if (width <= 0 || height <= 0) {
    SIZE s = ScreenSize();
    width = s.cx;
    height = s.cy;
  }
  // The desktop takes the window's size, so mouse positions in the window serve as screen
  // coordinates without scaling and the composed screen fits the texture.
  SetScreenSize(width, height);
  auto* st = new SdlState;
  st->width = width;
  st->height = height;
  st->window = SDL_CreateWindow("QvTerminal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
  if (st->window) st->renderer = SDL_CreateRenderer(st->window, -1, SDL_RENDERER_SOFTWARE);
  if (st->renderer)
    st->texture = SDL_CreateTexture(st->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  // One test covers a failure of any of the three creations, since each is tried only if the one
  // before succeeded. What was made is undone in reverse order, and g_sdl stays null.
  if (!st->texture) {
    if (st->renderer) SDL_DestroyRenderer(st->renderer);
    if (st->window) SDL_DestroyWindow(st->window);
    delete st;
    SDL_Quit();
    return false;
  }
  // Must be set before Present below, which reads it without a null check.
  g_sdl = st;
  SDL_StartTextInput();
  // The window layer's clipboard text goes through SDL from here on. SDL allocates the text it
  // returns, so it is copied into a string before SDL_free.
  user::SetClipboardTextHooks({[] {
                                 char* t = SDL_GetClipboardText();
                                 std::string s = t ? t : "";
                                 SDL_free(t);
                                 return s;
                               },
                               [](const std::string& s) { SDL_SetClipboardText(s.c_str()); }});
  // Registers the poll for the calling thread, so its message waits also serve the SDL window.
  user::SetBackendPoll(Poll, user::ThisThreadId());
  Present(true);
  return true;
}

void StopSdl() {
  if (!g_sdl) return;
  // The hooks are withdrawn before anything is destroyed, so that neither a message wait nor a
  // clipboard call reaches SDL during the teardown.
  user::SetBackendPoll(nullptr, 0);
  user::SetClipboardTextHooks({});
  SDL_StopTextInput();
  SDL_DestroyTexture(g_sdl->texture);
  SDL_DestroyRenderer(g_sdl->renderer);
  SDL_DestroyWindow(g_sdl->window);
  delete g_sdl;
  g_sdl = nullptr;
  SDL_Quit();
}

bool SdlRunning() { return g_sdl != nullptr; }

void PollSdl() {
  if (!g_sdl) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_MOUSEMOTION: MouseMove(e.motion.x, e.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
        // The cursor is moved to the event's own position first, because MouseDown and MouseUp act
        // wherever the cursor stands.
        MouseMove(e.button.x, e.button.y);
        MouseDown(ButtonOf(e.button.button));
        break;
      case SDL_MOUSEBUTTONUP:
        MouseMove(e.button.x, e.button.y);
        MouseUp(ButtonOf(e.button.button));
        break;
      // SDL counts notches and Windows uses 120 a notch, so two notches up become 240.
      case SDL_MOUSEWHEEL: Wheel(e.wheel.y * WHEEL_DELTA); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (UINT vk = VirtualKey(e.key.keysym)) {
          if (e.type == SDL_KEYDOWN) KeyDown(vk);
          else KeyUp(vk);
        }
        break;
      case SDL_TEXTINPUT: HandleText(e.text.text); break;
      case SDL_QUIT: CloseAll(); break;
      case SDL_WINDOWEVENT:
        // The window lost its picture though no desktop window changed; without force the
        // generation test in Present would skip the repaint.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Present(true);
        break;
    }
  }
  // Runs after the queue is empty, so a burst of events leads to one repaint at most.
  Present(false);
}

bool StartFromEnvironment() {
  const char* d = std::getenv("QV_DISPLAY");
  // Without the variable, or with another value, the desktop stays headless and the result is
  // false.
  if (d && strcmp(d, "sdl") == 0) return StartSdl();
  return false;
}

}  // namespace platform::desktop
