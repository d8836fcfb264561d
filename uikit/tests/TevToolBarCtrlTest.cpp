// The id-list toolbar: buttons from ids and a strip, commands to the main window, tips from the
// string table, and the layout kept over customisation.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/TevToolBarCtrl.h"
#include "win32/Registry.h"
#include "win32/StringTable.h"

namespace desk = platform::desktop;

namespace {

// Builds a toolbar from a list of command ids and checks the buttons, the commands that reach the
// main window, the reset of a customised layout and the tip texts. The main window records the
// commands it gets and passes messages on to the base class, which hands toolbar notifications
// back to the bar. The saved layout lives in the registry under the current user, so the first
// test removes its key at the end. The tip test needs only the string table.
struct MainWnd : CWnd {
  std::vector<WPARAM> commands;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND) commands.push_back(wParam);
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

TEST(TevToolBarCtrlTest, ButtonsFromIdsSendTheirCommandsToTheMainWindow) {
  MainWnd main;
  ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, nullptr, nullptr));
  CWinThread* thread = AfxGetThread();
  // The thread's main window pointer outlives this test, so it is kept and put back; otherwise it
  // would point to a dead local object.
  CWnd* oldMain = thread ? thread->m_pMainWnd : nullptr;
  if (thread) thread->m_pMainWnd = &main;

  CTevToolBarCtrl bar;
  // The ids go in before Create, which makes one button for each, with the list position as its
  // image index.
  for (DWORD id = 32001; id <= 32010; ++id) bar.GetButtonIds().Add(id);
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, CRect(0, 0, 400, 30), &main, 1, 0, 16, 16, 24, 22));
  ASSERT_EQ(bar.GetButtonCount(), 10);
  for (int i = 0; i < 10; ++i) {
    TBBUTTON b{};
    bar.GetButton(i, &b);
    EXPECT_EQ(b.iBitmap, i);
    EXPECT_EQ(b.idCommand, 32001 + i);
    EXPECT_TRUE(b.fsState & TBSTATE_ENABLED);
  }
  CRect third;
  bar.GetItemRect(2, &third);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(third.CenterPoint().x, third.CenterPoint().y));
  bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(third.CenterPoint().x, third.CenterPoint().y));
  ASSERT_FALSE(main.commands.empty());
  // Button index 2 carries 32001 + 2 = 32003.
  EXPECT_EQ(main.commands[0], 32003u);
  main.commands.clear();
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(390, 25));  // between buttons: nothing
  bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(390, 25));
  for (WPARAM w : main.commands) EXPECT_LT(w, 32001u);
  EXPECT_EQ(bar.CommandFromPoint(CPoint(390, 25)), -1);

  // Customisation: Reset brings back what was saved when it began, whatever changed since.
  NMHDR begin{bar.GetSafeHwnd(), 1, (UINT)TBN_BEGINADJUST};
  // The notification is sent by hand, as the toolbar would send it when customisation starts, and
  // saves the layout of ten buttons that the reset below restores.
  main.SendMessage(WM_NOTIFY, 1, (LPARAM)&begin);
  bar.DeleteButton(0);
  EXPECT_EQ(bar.GetButtonCount(), 9);
  NMHDR reset{bar.GetSafeHwnd(), 1, (UINT)TBN_RESET};
  main.SendMessage(WM_NOTIFY, 1, (LPARAM)&reset);
  EXPECT_EQ(bar.GetButtonCount(), 10);

  // A damaged saved state changes nothing and is left as it was.
  HKEY key;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, CTevToolBarCtrl::kStateKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr), ERROR_SUCCESS);
  // These five bytes replace the layout saved above. The bar then drops from ten buttons to nine,
  // and the count staying at nine shows that the reset applied nothing.
  const BYTE junk[5] = {1, 2, 3, 4, 5};
  RegSetValueEx(key, CTevToolBarCtrl::kStateValue, 0, REG_BINARY, junk, sizeof(junk));
  bar.DeleteButton(0);
  main.SendMessage(WM_NOTIFY, 1, (LPARAM)&reset);
  EXPECT_EQ(bar.GetButtonCount(), 9);
  BYTE back[16];
  DWORD size = sizeof(back);
  ASSERT_EQ(RegQueryValueEx(key, CTevToolBarCtrl::kStateValue, nullptr, nullptr, back, &size), ERROR_SUCCESS);
  // Still five bytes, so the reset did not write a new state over the damaged one.
  EXPECT_EQ(size, 5u);
  RegCloseKey(key);
  RegDeleteKey(HKEY_CURRENT_USER, CTevToolBarCtrl::kStateKey);

  if (thread) thread->m_pMainWnd = oldMain;
  main.DestroyWindow();
  desk::Pump();
}

TEST(TevToolBarCtrlTest, TipsAreTheStringBeforeItsNewlineCutWhole) {
  struct Case {
    UINT id;
    const char* resource;
    // Lengths count bytes: 17 characters of two bytes before the newline make 34.
    size_t length;
  } cases[] = {
      {32101, "保存当前页面的全部设置以便下次打开\n保存", 34},
      {32102, nullptr, 0},
  };
  // The registered table holds plain pointers, so the strings and the table are static and outlive
  // the test.
  static const std::string longText(100, 'a');
  static std::string gbk = "x";
  for (int i = 0; i < 50; ++i) gbk += "页";
  // Filled only after gbk has grown to its full length, because growing a string can move its
  // buffer and leave an earlier c_str() pointer dead.
  static const platform::StringEntry table[] = {
      {32101, cases[0].resource}, {32103, longText.c_str()}, {32104, gbk.c_str()}};
  platform::RegisterStrings(table);
  // The id 32102 has no entry in the table, and its tip is an empty string.
  for (const Case& c : cases) EXPECT_EQ((size_t)CTevToolBarCtrl::TipTextOf(c.id).GetLength(), c.length) << c.id;
  // A tip holds at most 79 bytes, so the 100 letters are cut.
  EXPECT_EQ(CTevToolBarCtrl::TipTextOf(32103).GetLength(), 79);
  EXPECT_EQ(CTevToolBarCtrl::TipTextOf(32104).GetLength(), 79);  // "x" and 39 whole characters
  EXPECT_EQ(CTevToolBarCtrl::TipTextOf(32104).Right(2), CString("页"));
}

}  // namespace
