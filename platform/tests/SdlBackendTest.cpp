// The SDL2 backend turns a real window's events into the layer's input (run on SDL's dummy video
// driver, so no display is needed).
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "WindowTestSupport.h"
#include "display/Desktop.h"

using namespace wintest;
namespace desk = platform::desktop;

namespace {

struct SdlBackendTest : ::testing::Test {
  CleanDesktop clean;
  void SetUp() override {
    // SDL reads this variable when its video part starts, so it has to be set before StartSdl.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!desk::StartSdl(800, 600)) GTEST_SKIP() << "SDL has no video driver here";
  }
  // Runs after a skipped SetUp too. The screen size outlives the fixture, so the 800 by 600 is
  // replaced here.
  void TearDown() override {
    desk::StopSdl();
    desk::SetScreenSize(1920, 1080);
  }
};

// SDL copies the event into its queue, so the argument may end with the call.
void Push(SDL_Event e) { SDL_PushEvent(&e); }

TEST_F(SdlBackendTest, EventsBecomeWindowMessages) {
  EXPECT_EQ(desk::ScreenSize().cx, 800);
  HWND w = CreateWindow(LoggingClass(), "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr, nullptr,
                        nullptr);
  SetFocus(w);
  desk::Pump();
  ClearLog();

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  strcpy(text.text.text, reinterpret_cast<const char*>(u8"中"));  // what an input method commits
  Push(text);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_a;
  Push(key);
  key.type = SDL_KEYUP;
  Push(key);
  SDL_Event ascii{};
  ascii.type = SDL_TEXTINPUT;
  strcpy(ascii.text.text, "a");  // comes with the key press: not doubled
  Push(ascii);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 150;
  click.button.y = 120;
  Push(click);
  click.type = SDL_MOUSEBUTTONUP;
  Push(click);
  // PollSdl has to come first: it takes the queued SDL events in, and Pump then lets the window
  // receive the result.
  desk::PollSdl();
  desk::Pump();

  std::vector<UINT> chars;
  int downs = 0;
  POINT at{};
  for (const Logged& l : TakeLog()) {
    if (l.hwnd != w) continue;
    if (l.msg == WM_CHAR) chars.push_back((UINT)l.wParam);
    if (l.msg == WM_LBUTTONDOWN) {
      ++downs;
      at = POINT{GET_X_LPARAM(l.lParam), GET_Y_LPARAM(l.lParam)};
    }
  }
  // The Chinese character arrives as its two GBK bytes, lead byte first, one WM_CHAR each; "a"
  // comes once although both a key press and a text event were pushed.
  EXPECT_EQ(chars, (std::vector<UINT>{0xD6, 0xD0, 'a'}));
  EXPECT_EQ(downs, 1);
  // The click at 150, 120 on the screen, less the window's corner at 100, 100, is 50, 20 in the
  // client area.
  EXPECT_EQ(at.x, 50);
  EXPECT_EQ(at.y, 20);
}

}  // namespace
