// The program's message box: its layout, the remembered answers of "again.ini", Cancel allowed
// only where the kind has it, and the default button.
#include "uikit/TevMessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <functional>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

namespace {

// What the user does once the box is up, run from a zero-delay timer inside the box's own loop.
std::function<void(HWND)> g_user;

// The box's owner hears WM_ENTERIDLE whenever the box's loop waits: the user acts then, once.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // For WM_ENTERIDLE, lParam is the handle of the waiting box.
  if (msg == WM_ENTERIDLE && g_user) {
    // The action is taken out of the global before it runs, since it may send messages that bring
    // WM_ENTERIDLE here again. A moved-from function has an unspecified state, so the global is
    // also set to null.
    auto user = std::move(g_user);
    g_user = nullptr;
    user((HWND)lParam);
    return 0;
  }
  return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

struct TevMessageBoxTest : ::testing::Test {
  platform::TempFolder folder;
  HWND owner = nullptr;
  void SetUp() override {
    ResetProgramDirCaches();
    // The answers are kept in "Setting/again.ini", so its folder is made beforehand.
    folder.MakeFolder("Setting");
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "TmbTestOwner";
    ::RegisterClass(&wc);
    owner = ::CreateWindowEx(0, "TmbTestOwner", "主窗口", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override {
    // An action stays behind when a box was suppressed and never waited. Its captures refer to
    // locals of the finished test, so it must be gone before the owner gets more messages.
    g_user = nullptr;
    ::DestroyWindow(owner);
    platform::desktop::Pump();
  }
  // Shows a box with a fixed text and lets the given action play the user. A null topic is used by
  // the tests that have no answer to remember.
  int Run(DWORD style, LPCSTR topic, std::function<void(HWND)> user) {
    g_user = std::move(user);
    return TevMessageBox(owner, "切换到全屏状态后按Esc返回", "提示", style, 0, FALSE, topic);
  }
};

TEST_F(TevMessageBoxTest, TickedNoticeIsRememberedAndNotShownAgain) {
  bool hasIcon = false, hasOk = false, hasCancel = true;
  CString checkText;
  int result = Run(0x2000030, "切换到全屏状态", [&](HWND box) {
    hasIcon = ::GetDlgItem(box, IDC_TMB_ICON) != nullptr;
    hasOk = ::GetDlgItem(box, IDOK) != nullptr;
    hasCancel = ::GetDlgItem(box, IDCANCEL) != nullptr;
    char text[64] = {};
    ::GetDlgItemText(box, IDC_TMB_CHECK, text, sizeof(text));
    checkText = text;
    ::CheckDlgButton(box, IDC_TMB_CHECK, BST_CHECKED);
    ::PostMessage(box, WM_COMMAND, IDOK, 0);
  });
  // The result joins the check flag and the button: 0x2000000 for the ticked box plus 1 for IDOK.
  EXPECT_EQ(0x2000001, result);
  EXPECT_TRUE(hasIcon);
  EXPECT_TRUE(hasOk);
  EXPECT_FALSE(hasCancel);
  EXPECT_STREQ("下次不再提示!", (LPCSTR)checkText);
  std::string file = folder.Read("Setting/again.ini");
  EXPECT_NE(std::string::npos, file.find("[切换到全屏状态]"));
  // The key is the check flag written in decimal: 33554432 is 0x2000000. The icon bits 0x30 of the
  // style are not part of it.
  EXPECT_NE(std::string::npos, file.find("33554432=0"));
  bool shown = false;
  // The same style and topic now answer from the file. Should the box appear after all, the action
  // sets shown and closes it, so the test fails instead of hanging.
  EXPECT_EQ(0x2000001, Run(0x2000030, "切换到全屏状态", [&](HWND box) {
    shown = true;
    ::PostMessage(box, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_FALSE(shown);
}

// A suppressed question answers what the user answered when ticking the box, not Cancel.
TEST_F(TevMessageBoxTest, SuppressedQuestionGivesTheRememberedAnswer) {
  int first = Run(MB_YESNO | MB_ICONQUESTION | TMB_CHECK_ASK, "删除板块", [](HWND box) {
    ::CheckDlgButton(box, IDC_TMB_CHECK, BST_CHECKED);
    ::PostMessage(box, WM_COMMAND, IDYES, 0);
  });
  EXPECT_EQ((int)(TMB_CHECK_ASK | IDYES), first);
  // No action is given, as no box should appear. The question icon is left out this time, so the
  // remembered answer must not depend on it.
  EXPECT_EQ((int)(TMB_CHECK_ASK | IDYES), Run(MB_YESNO | TMB_CHECK_ASK, "删除板块", nullptr));
  // An old file that only marks the topic as suppressed still answers Cancel.
  folder.Write("Setting/again.ini", "[旧问题]\r\n16777216=0\r\n");
  // Cancel comes back without the check flag, and although a Yes/No box has no such button, so
  // callers must be ready for it.
  EXPECT_EQ(IDCANCEL, Run(MB_YESNO | TMB_CHECK_ASK, "旧问题", nullptr));
}

TEST_F(TevMessageBoxTest, ADamagedAgainFileStillShowsTheBoxAndIsKept) {
  // The explicit length of 12 cuts the last word short: nine bytes stand before it and three of
  // its own remain. The file thus ends in a section name that is never closed.
  std::string damaged("\xFF\xFE[\x01\x02=\r\n[半截", 12);
  folder.Write("Setting/again.ini", damaged);
  bool shown = false;
  EXPECT_EQ(IDOK, Run(MB_OK | TMB_CHECK_NOTIFY, "提示一次", [&](HWND box) {
    shown = true;
    ::PostMessage(box, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_TRUE(shown);
  // The box was answered without a tick, so there is nothing to save and the file must keep its
  // exact bytes.
  EXPECT_EQ(damaged, folder.Read("Setting/again.ini"));
}

TEST_F(TevMessageBoxTest, OkOnlyBoxIgnoresCancelAndYesNoCancelFocusesTheThirdButton) {
  bool stillUp = false;
  EXPECT_EQ(IDOK, Run(MB_OK, nullptr, [&](HWND box) {
    ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
    // Cancel was sent, not posted, so it has been fully handled by now and a box that accepted it
    // would already be closing. The OK posted next ends the loop.
    stillUp = ::IsWindow(box) && ::IsWindowVisible(box);
    ::PostMessage(box, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_TRUE(stillUp);
  int focused = 0;
  DWORD cancelStyle = 0;
  EXPECT_EQ(IDCANCEL, Run(MB_YESNOCANCEL | MB_DEFBUTTON3, nullptr, [&](HWND box) {
    // Focus and style are read while the box is up, because neither can be asked for after Run
    // returns.
    focused = ::GetDlgCtrlID(::GetFocus());
    cancelStyle = (DWORD)::GetWindowLong(::GetDlgItem(box, IDCANCEL), GWL_STYLE);
    ::PostMessage(box, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(IDCANCEL, focused);
  EXPECT_EQ((DWORD)BS_DEFPUSHBUTTON, cancelStyle & 0xF);
}

// The buttons speak the system's language, as the layer's own message boxes do.
TEST_F(TevMessageBoxTest, ButtonsAreCaptionedInTheSystemsLanguage) {
  const struct {
    UINT style;
    std::vector<std::pair<int, std::string>> buttons;
  } cases[] = {
      {MB_OK, {{IDOK, "确定"}}},
      {MB_OKCANCEL, {{IDOK, "确定"}, {IDCANCEL, "取消"}}},
      {MB_YESNO, {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}}},
      {MB_YESNOCANCEL, {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}, {IDCANCEL, "取消"}}},
      {MB_RETRYCANCEL, {{IDRETRY, "重试(&R)"}, {IDCANCEL, "取消"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    // The last button listed for a case also closes its box, so it must be one that the style
    // really has.
    Run(c.style, nullptr, [&](HWND box) {
      for (const auto& button : c.buttons) {
        char text[64] = {};
        ::GetWindowText(::GetDlgItem(box, button.first), text, sizeof text);
        texts.push_back(text);
      }
      ::PostMessage(box, WM_COMMAND, c.buttons.back().first, 0);
    });
    // Stops before the loop below would index past the end, which would happen if the box never
    // came up and no captions were collected.
    ASSERT_EQ(texts.size(), c.buttons.size());
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], c.buttons[i].second) << c.style;
  }
}

TEST_F(TevMessageBoxTest, ButtonsAreCentredInARowBelowTheText) {
  RECT yes{}, no{}, client{};
  Run(MB_YESNO, nullptr, [&](HWND box) {
    ::GetClientRect(box, &client);
    ::GetWindowRect(::GetDlgItem(box, IDYES), &yes);
    ::GetWindowRect(::GetDlgItem(box, IDNO), &no);
    ::PostMessage(box, WM_COMMAND, IDNO, 0);
  });
  EXPECT_EQ(75, yes.right - yes.left);
  EXPECT_EQ(23, yes.bottom - yes.top);
  // The distance from one left edge to the next is the button width of 75 plus a gap of 6.
  EXPECT_EQ(81, no.left - yes.left);
  // Two steps of 81 less the trailing gap make a row of 156 pixels. With 32 more for the margins
  // the client area must be at least 188 wide.
  EXPECT_GE(client.right, 2 * 81 - 6 + 32);
}

}  // namespace

#include "win32/Clock.h"

namespace {

// While this is null TimedOwnerProc leaves idle messages alone, so it is set just for the run of
// the box.
platform::ManualClock* g_clock = nullptr;
std::vector<std::string> g_seen;

// Each idle turn of the box a second passes; the owner reads the box's text as the user would.
LRESULT CALLBACK TimedOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The limit counts distinct texts. Once 20 are stored the clock no longer advances.
  if (msg == WM_ENTERIDLE && g_clock && g_seen.size() < 20) {
    char text[256] = {};
    ::GetDlgItemText((HWND)lParam, IDC_TMB_TEXT, text, sizeof(text));
    // A text equal to the last one is skipped, so the list holds one entry for each change of the
    // countdown.
    if (g_seen.empty() || g_seen.back() != text) g_seen.push_back(text);
    // The clock moves after the text is read, so the first entry shows the full time of 5 seconds
    // and the next one 4.
    g_clock->Advance(1000);
    return 0;
  }
  return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(TevTimedMessageBox, CountsDownAndAnswersTheTimeOutCommand) {
  platform::ManualClock clock;
  // The manual clock replaces the real one for this test, so the five seconds pass in idle turns
  // and not in waiting.
  platform::ScopedClock useClock(clock);
  g_clock = &clock;
  g_seen.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = TimedOwnerProc;
  wc.lpszClassName = "TimedBoxOwner";
  ::RegisterClass(&wc);
  HWND owner = ::CreateWindowEx(0, "TimedBoxOwner", "主窗口", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  // Starts at -1 so that the 0 expected below proves the box wrote it: the answer came from the
  // time-out and not from a button.
  int answered = -1;
  int result = TevTimedMessageBox(0x20, "系统快速隐藏", "等待", 5000, IDYES, "\n等待时间: %i 秒", owner, &answered);
  // The clock is a local object, so the pointer is cleared as soon as the box has returned and
  // before the owner gets its closing messages.
  g_clock = nullptr;
  ::DestroyWindow(owner);
  EXPECT_EQ(IDYES, result);
  EXPECT_EQ(0, answered);
  ASSERT_GE(g_seen.size(), 2u);
  EXPECT_EQ("系统快速隐藏\n等待时间: 5 秒", g_seen[0]);
  EXPECT_EQ("系统快速隐藏\n等待时间: 4 秒", g_seen[1]);
}

}  // namespace
