// Message boxes: modal, answered by keys, mnemonics or a click, the owner disabled meanwhile.
#include "WindowTestSupport.h"
#include "display/Desktop.h"

using namespace wintest;
namespace desk = platform::desktop;

namespace {

struct MessageBoxTest : ::testing::Test {
  CleanDesktop clean;
  HWND owner = nullptr;
  void SetUp() override {
    owner = CreateWindow(OwnerClass(), "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 500, 400, nullptr,
                         nullptr, nullptr, nullptr);
    SetFocus(owner);
    desk::Pump();
  }
  static const char* OwnerClass();
};

bool g_ownerDisabled = false;
bool g_clickOk = false;

LRESULT CALLBACK MessageOwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENABLE && !w) g_ownerDisabled = true;
  if (m == WM_ENTERIDLE && w == MSGF_MESSAGEBOX) {
    EXPECT_FALSE(IsWindowEnabled(h));
    if (g_clickOk) {
      g_clickOk = false;
      RECT rc;
      GetClientRect((HWND)l, &rc);
      desk::ClickClient((HWND)l, rc.right / 2, rc.bottom - 12 - 11);  // the lone button, centred at the bottom
    }
  }
  return DefWindowProc(h, m, w, l);
}

const char* MessageBoxTest::OwnerClass() {
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, "TestBoxOwner", &wc)) {
    wc.lpfnWndProc = MessageOwnerProc;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "TestBoxOwner";
    RegisterClass(&wc);
  }
  return "TestBoxOwner";
}

TEST_F(MessageBoxTest, KeysAnswerByTheDefaultButtonEscapeAndMnemonics) {
  struct Case {
    UINT type;
    std::vector<UINT> keys;  // virtual keys pressed before the box comes up
    int answer;
  } cases[] = {
      {MB_OK, {VK_RETURN}, IDOK},
      {MB_OK, {VK_ESCAPE}, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, {VK_ESCAPE}, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {MB_YESNO, {VK_ESCAPE, 'Y'}, IDYES},  // no Cancel: Escape does nothing, Y answers
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION, {VK_RIGHT, VK_RIGHT, VK_RETURN}, IDCANCEL},
      {MB_RETRYCANCEL | MB_ICONHAND, {'R'}, IDRETRY},
  };
  for (const Case& c : cases) {
    for (UINT k : c.keys) desk::PressKey(k);
    g_ownerDisabled = false;
    EXPECT_EQ(MessageBox(owner, "数据文件已损坏，是否重新下载？", "提示", c.type), c.answer) << std::hex << c.type;
    EXPECT_TRUE(g_ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
  }
  EXPECT_EQ(FindWindow("QvMessageBox", nullptr), nullptr);
}

TEST_F(MessageBoxTest, AClickOnTheButtonAnswers) {
  g_clickOk = true;
  EXPECT_EQ(MessageBox(owner, "下载完成", "提示", MB_OK | MB_ICONINFORMATION), IDOK);
}

TEST_F(MessageBoxTest, QuitEndsTheBoxAndReachesTheOuterLoop) {
  PostQuitMessage(4);
  EXPECT_EQ(MessageBox(owner, "x", nullptr, MB_OKCANCEL), IDCANCEL);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_QUIT);
  EXPECT_EQ(msg.wParam, 4u);
}

LRESULT CALLBACK EndThreadProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 7) ExitThread(9);
  return DefWindowProc(h, m, w, l);
}

// Shows a box on its own thread and ends the thread from a message the box's loop dispatches.
DWORD WINAPI BoxThenEndTheThread(LPVOID) {
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, "TestThreadEnder", &wc)) {
    wc.lpfnWndProc = EndThreadProc;
    wc.lpszClassName = "TestThreadEnder";
    RegisterClass(&wc);
  }
  // The thread's windows (this one first) are destroyed when it ends.
  HWND ender = CreateWindow("TestThreadEnder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  PostMessage(ender, WM_USER + 7, 0, 0);
  MessageBox(nullptr, "线程结束时的提示", "提示", MB_OKCANCEL);
  return 1;
}

// A thread that ends inside a box's loop takes the box's window with it; the messages its end
// sends the window find no trace of the box (they once read the thread's box list after the
// thread had freed it).
TEST_F(MessageBoxTest, AThreadEndingInsideABoxTakesTheBoxWindowWithIt) {
  HANDLE thread = CreateThread(nullptr, 0, BoxThenEndTheThread, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Its windows' end talks to this thread's windows: messages are served while waiting.
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) desk::Pump();
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 9u);
  CloseHandle(thread);
  EXPECT_EQ(FindWindow(nullptr, "提示"), nullptr);
  // Boxes on this thread still work.
  desk::PressKey(VK_RETURN);
  EXPECT_EQ(MessageBox(owner, "下载完成", "提示", MB_OK), IDOK);
}

}  // namespace
