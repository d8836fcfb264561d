// The tray icon: added with its tip and callback, changed only while added, and clicks on it
// bring the program's window back.
#include <gtest/gtest.h>

#include <string>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/TevSystemTray.h"

namespace desk = platform::desktop;

namespace {

struct TrayTest : ::testing::Test {
  CWnd target;
  void SetUp() override {
    ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), "行情", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  }
  void TearDown() override {
    target.DestroyWindow();
    desk::Pump();
  }
  // The index of the icon with that id in the area, or -1.
  static int Find(UINT id) {
    auto icons = platform::NotifyIcons();
    for (size_t i = 0; i < icons.size(); ++i)
      if (icons[i].id == id) return (int)i;
    return -1;
  }
};

TEST_F(TrayTest, ChangesNeedTheIconAdded) {
  CTevSystemTray tray;
  HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
  EXPECT_FALSE(tray.SetIcon(icon));
  EXPECT_FALSE(tray.SetNotificationWnd(&target));
  EXPECT_EQ(tray.GetIcon(), nullptr);
  EXPECT_TRUE(tray.GetTooltipText().IsEmpty());
  UINT item = 9;
  BOOL byPos = FALSE;
  tray.GetMenuDefaultItem(item, byPos);
  EXPECT_EQ(item, 0u);
  EXPECT_TRUE(byPos);
  EXPECT_TRUE(tray.SetMenuDefaultItem(0, TRUE));  // unchanged
  EXPECT_FALSE(tray.SetMenuDefaultItem(3, FALSE));  // no tray menu with the icon's id

  ASSERT_TRUE(tray.Create("行情终端", icon, 4711));
  EXPECT_TRUE(tray.IsEnabled());
  int at = Find(4711);
  ASSERT_GE(at, 0);
  auto entry = platform::NotifyIcons()[(size_t)at];
  EXPECT_EQ(entry.hwnd, tray.m_hWnd);  // no parent: the tray's own hidden window
  EXPECT_EQ(entry.callback, CTevSystemTray::kDefaultCallback);
  EXPECT_EQ(entry.tip, "行情终端");
  EXPECT_FALSE(tray.IsWindowVisible());

  EXPECT_TRUE(tray.SetTooltipText("新消息"));
  EXPECT_EQ(std::string(tray.GetTooltipText()), "新消息");
  EXPECT_EQ(platform::NotifyIcons()[(size_t)at].tip, "新消息");
  // A tip longer than the record holds is cut at a whole character.
  std::string longTip = "A";
  while (longTip.size() < 200) longTip += "涨";
  EXPECT_TRUE(tray.SetTooltipText(longTip.c_str()));
  std::string kept = platform::NotifyIcons()[(size_t)at].tip;
  EXPECT_EQ(kept.size(), 127u);
  EXPECT_EQ(kept, longTip.substr(0, 127));

  tray.RemoveIcon();
  EXPECT_EQ(Find(4711), -1);
  EXPECT_FALSE(tray.IsEnabled());
  EXPECT_FALSE(tray.SetIcon(icon));
}

TEST_F(TrayTest, ClicksRestoreTheTargetWindow) {
  struct Case {
    UINT mouse;
    bool restores;
  } cases[] = {{WM_LBUTTONDOWN, true}, {WM_LBUTTONDBLCLK, true}, {WM_RBUTTONUP, true}, {WM_MOUSEMOVE, false}, {WM_LBUTTONUP, false}};
  CTevSystemTray tray;
  ASSERT_TRUE(tray.Create(nullptr, WM_USER + 500, "tip", nullptr, 4712));
  tray.SetTargetWnd(&target);
  int at = Find(4712);
  ASSERT_GE(at, 0);
  for (const Case& c : cases) {
    target.ShowWindow(SW_HIDE);
    ASSERT_TRUE(platform::ClickNotifyIcon((size_t)at, c.mouse));
    desk::Pump();
    EXPECT_EQ(!!target.IsWindowVisible(), c.restores) << c.mouse;
  }
  target.ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(platform::ClickNotifyIcon((size_t)at, WM_LBUTTONDBLCLK));
  desk::Pump();
  EXPECT_FALSE(target.IsIconic());
  // Another icon's id is not ours.
  target.ShowWindow(SW_HIDE);
  EXPECT_EQ(tray.OnTrayNotification(4713, WM_LBUTTONDOWN), 0);
  EXPECT_FALSE(target.IsWindowVisible());
  tray.RemoveIcon();
}

TEST_F(TrayTest, AParentReceivesTheCallback) {
  CTevSystemTray tray;
  ASSERT_TRUE(tray.Create(&target, WM_USER + 501, "tip", nullptr, 4714));
  int at = Find(4714);
  ASSERT_GE(at, 0);
  EXPECT_EQ(platform::NotifyIcons()[(size_t)at].hwnd, target.m_hWnd);
  EXPECT_EQ(tray.GetNotificationWnd(), &target);
  EXPECT_TRUE(tray.SetNotificationWnd(&tray));
  at = Find(4714);
  ASSERT_GE(at, 0);
  EXPECT_EQ(platform::NotifyIcons()[(size_t)at].hwnd, tray.m_hWnd);
  EXPECT_EQ(platform::NotifyIcons()[(size_t)at].tip, "tip");
  tray.RemoveIcon();  // the moved icon still goes
  EXPECT_EQ(Find(4714), -1);
}

}  // namespace
