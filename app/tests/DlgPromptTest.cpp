// The notice window: a long line wraps at the box's width, and Enter closes the window instead of
// pressing its save button.
#include <gtest/gtest.h>

#include <string>

#include "app/DlgPrompt.h"
#include "display/Desktop.h"
#include "resources/Resource.h"

namespace {

// The program's loop: a modeless dialog sees its keys in PreTranslateMessage first.
void PumpWithDialog(HWND dialog) {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    CWnd* wnd = ::IsWindow(dialog) ? CWnd::FromHandlePermanent(dialog) : nullptr;
    if (wnd && wnd->PreTranslateMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

TEST(DlgPromptTest, ALongNoticeWrapsAndEnterClosesTheWindow) {
  resources::RegisterProgramResources();
  std::string notice;
  for (int i = 0; i < 12; ++i) notice += "行情主站公告：今日系统维护完成。";
  CWnd* owner = nullptr;
  auto* prompt = new CDlgPrompt(nullptr, notice.c_str(), &owner);
  owner = prompt;
  ASSERT_NE(prompt->m_hWnd, nullptr);
  const HWND window = prompt->m_hWnd;
  prompt->ShowWindow(SW_SHOW);
  platform::desktop::Pump();
  ASSERT_TRUE(::IsWindowVisible(window));
  const HWND box = ::GetDlgItem(window, IDC_PROMPT_TEXT);
  ASSERT_NE(box, nullptr);
  EXPECT_GT(::SendMessage(box, EM_GETLINECOUNT, 0, 0), 3);
  ASSERT_EQ(::GetFocus(), ::GetDlgItem(window, IDOK));  // else Enter would press the save button

  platform::desktop::PressKey(VK_RETURN);
  PumpWithDialog(window);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(owner, nullptr);
  // No save dialog came up.
  EXPECT_EQ(::FindWindow(nullptr, "另存为"), nullptr);
}

// A prompt that notes, at the moment it becomes visible, which window a click at its middle hits.
class CWatchedPrompt : public CDlgPrompt {
public:
  using CDlgPrompt::CDlgPrompt;
  HWND hitWhenShown = nullptr;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_WINDOWPOSCHANGED && (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW)) {
      RECT box{};
      ::GetWindowRect(m_hWnd, &box);
      hitWhenShown = ::WindowFromPoint(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    }
    return CDlgPrompt::WindowProc(message, wParam, lParam);
  }
};

// A notice shown again while a window made after it lies over the screen's middle: from the first
// moment it is visible, it is above that window.
TEST(DlgPromptTest, AShownNoticeIsAboveTheWindowsMadeSinceFromItsFirstMoment) {
  resources::RegisterProgramResources();
  CWnd* owner = nullptr;
  auto* prompt = new CWatchedPrompt(nullptr, "行情主站公告：今日系统维护完成。", &owner);
  owner = prompt;
  ASSERT_NE(prompt->m_hWnd, nullptr);
  const HWND window = prompt->m_hWnd;
  prompt->CenterWindow();
  CWnd cover;
  ASSERT_TRUE(cover.CreateEx(0, AfxRegisterWndClass(0), "cover", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080, nullptr, nullptr));
  platform::desktop::Pump();
  prompt->ShowWindow(SW_SHOW);
  ASSERT_TRUE(::IsWindowVisible(window));
  EXPECT_TRUE(prompt->hitWhenShown == window || ::IsChild(window, prompt->hitWhenShown))
      << "the notice showed below the window made after it";
  cover.DestroyWindow();
  ::DestroyWindow(window);
  platform::desktop::Pump();
  EXPECT_EQ(owner, nullptr);
}

}  // namespace
