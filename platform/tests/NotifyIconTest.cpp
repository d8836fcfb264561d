// The notification area: icons are added, changed and removed by window and id, and a click on
// one posts its window the callback message with the id and the mouse message.
#include <gtest/gtest.h>

#include <cstring>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "win32/NotifyIcon.h"

namespace {

TEST(NotifyIconTest, IconsAreKeptAndClicksReachTheirWindow) {
  wintest::CleanDesktop clean;
  HWND w = CreateWindowEx(0, wintest::LoggingClass(), "tray owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  NOTIFYICONDATA nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = w;
  nid.uID = 7;
  nid.uFlags = NIF_MESSAGE | NIF_TIP;
  nid.uCallbackMessage = WM_USER + 77;
  strcpy(nid.szTip, "行情终端");
  size_t before = platform::NotifyIcons().size();
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid));  // one icon per window and id
  auto icons = platform::NotifyIcons();
  ASSERT_EQ(icons.size(), before + 1);
  EXPECT_EQ(icons.back().tip, "行情终端");

  wintest::ClearLog();
  ASSERT_TRUE(platform::ClickNotifyIcon(icons.size() - 1, WM_LBUTTONUP));
  platform::desktop::Pump();
  bool heard = false;
  for (const wintest::Logged& l : wintest::TakeLog())
    if (l.hwnd == w && l.msg == WM_USER + 77) {
      heard = true;
      EXPECT_EQ(l.wParam, 7u);
      EXPECT_EQ(l.lParam, WM_LBUTTONUP);
    }
  EXPECT_TRUE(heard);

  // A first-form record has a 64-byte tip: a cut at 63 bytes never leaves half a character.
  NOTIFYICONDATA old{};
  old.cbSize = NOTIFYICONDATA_V1_SIZE;
  old.hWnd = w;
  old.uID = 7;
  old.uFlags = NIF_TIP;
  memset(old.szTip, 0, sizeof old.szTip);
  std::string longTip = "A";
  while (longTip.size() < 64) longTip += "涨";  // the 64th byte is the lead of a character
  memcpy(old.szTip, longTip.data(), 64);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &old));
  EXPECT_EQ(platform::NotifyIcons().back().tip.size(), 63u);
  old.cbSize = 8;
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &old));

  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid));
  EXPECT_EQ(platform::NotifyIcons().size(), before);
  EXPECT_FALSE(platform::ClickNotifyIcon(before + 5, WM_LBUTTONUP));
  DestroyWindow(w);
}

}  // namespace
