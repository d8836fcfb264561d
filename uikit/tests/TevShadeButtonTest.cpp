// The shade button: its faces by state, and the click a program makes reaching the parent.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/TevShadeButton.h"
#include "win32/RecordingDC.h"

namespace desk = platform::desktop;

namespace {

// Subclasses a plain push button as a shade button and checks its fill colours and the commands
// its parent hears. The host window records commands that carry no control handle, while the
// fixture repaints the button under a draw recorder to learn its face. Mouse moves go through the
// simulated desktop in screen coordinates, but clicks are sent to the button itself. TearDown
// takes the subclass off before the host destroys the button.
struct CommandHost : CWnd {
  std::vector<WPARAM> commands;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND && lParam == 0) commands.push_back(wParam);
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

struct ShadeButtonTest : ::testing::Test {
  CommandHost host;
  CTevShadeButton button;
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "host",
                              WS_POPUP | WS_VISIBLE, 100, 100, 300, 120, nullptr, nullptr));
    // For a child window the menu argument is the control id; the click test expects this 1006 in
    // the low word of the command.
    HWND plain = CreateWindow(WC_BUTTON, "确定", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 10, 10, 80, 24,
                              host.GetSafeHwnd(), (HMENU)1006, nullptr, nullptr);
    ASSERT_TRUE(button.SubclassSkin(plain));
  }
  void TearDown() override {
    button.UnsubclassSkin();
    host.DestroyWindow();
    // The data tip the mouse brought up goes too, with its hooks.
    std::vector<HWND> all;
    // The handles are gathered first and destroyed after the enumeration has ended, so the list
    // does not change under it. Every top-level window goes, not just the tip.
    EnumWindows([](HWND h, LPARAM p) { ((std::vector<HWND>*)p)->push_back(h); return TRUE; }, (LPARAM)&all);
    for (HWND h : all) DestroyWindow(h);
    desk::Pump();
  }
  // The recorder must exist before the forced repaint. The result is the colour of the first fill,
  // or CLR_INVALID when nothing was filled.
  COLORREF Face() {
    platform::DrawRecorder rec;
    button.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    desk::Pump();
    for (auto& c : rec.Calls())
      if (c.kind == platform::DrawKind::Fill) return c.brushColor;
    return CLR_INVALID;
  }
};

TEST_F(ShadeButtonTest, FacesFollowHoverAndFocus) {
  // The low four bits hold the button type, which was BS_DEFPUSHBUTTON before subclassing.
  EXPECT_EQ(button.GetStyle() & 0xF, (DWORD)BS_OWNERDRAW);
  host.SetFocus();
  EXPECT_EQ(Face(), GetSysColor(COLOR_BTNFACE));
  // The host is at 100,100 and the button at 10,10 in it, 80 by 24, so it spans 110 to 190 across
  // and 110 to 134 down. The point 140,120 is inside; 300,180 below is outside.
  desk::MouseMove(100 + 40, 100 + 20);
  desk::Pump();
  EXPECT_TRUE(button.IsHovered());
  EXPECT_EQ(Face(), GetSysColor(COLOR_WINDOW));
  desk::MouseMove(100 + 200, 100 + 80);
  desk::Pump();
  EXPECT_FALSE(button.IsHovered());
  EXPECT_EQ(Face(), GetSysColor(COLOR_BTNFACE));
  // Focused: the info-tip face over the plain one.
  button.SetFocus();
  // Face() would give only the first fill, so here all fills are searched for the focus colour.
  platform::DrawRecorder rec;
  button.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  desk::Pump();
  bool infoFace = false;
  for (auto& c : rec.Calls())
    if (c.kind == platform::DrawKind::Fill && c.brushColor == GetSysColor(COLOR_INFOBK)) infoFace = true;
  EXPECT_TRUE(infoFace);
}

TEST_F(ShadeButtonTest, AClickMadeByProgramReachesTheParent) {
  // No button flag and a point of 0,0 mark this click as one made by a program.
  button.SendMessage(WM_LBUTTONDOWN, 0, 0);
  button.SendMessage(WM_LBUTTONUP, 0, 0);
  desk::Pump();
  ASSERT_FALSE(host.commands.empty());
  EXPECT_EQ(LOWORD(host.commands[0]), 1006);
  // A real click with the mouse sends no extra command of that form.
  host.commands.clear();
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70, 30));  // released far off the button
  EXPECT_TRUE(button.IsHeld());
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 90));
  EXPECT_FALSE(button.IsHeld());
  for (WPARAM w : host.commands) EXPECT_NE(HIWORD(w), BN_CLICKED) << "no click after releasing outside";
}

}  // namespace
