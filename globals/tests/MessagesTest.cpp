#include "globals/Messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "win32/WinUser.h"

// Every shared id holds the number that any other module gets for the same literal.
TEST(RegisteredMessages, EveryIdMatchesARegistrationOfItsName) {
  int count = 0;
  const RegisteredMessageName* names = GetRegisteredMessageNames(&count);
  ASSERT_EQ(28, count);
  std::set<UINT> ids;
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(names[i].name);
    EXPECT_GE(*names[i].id, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageA(names[i].name), *names[i].id);
    EXPECT_GE(names[i].registrations, 1);
    ids.insert(*names[i].id);
  }
  EXPECT_EQ((size_t)count, ids.size());  // no two names share an id
}

TEST(RegisteredMessages, NamesAreLetterForLetter) {
  EXPECT_EQ(RegisterWindowMessageA("TEV Comm Data"), g_nMsgTevCommData);
  EXPECT_EQ(RegisterWindowMessageA("Open DataTip"), g_nMsgOpenDataTip);
  EXPECT_EQ(RegisterWindowMessageA("WM_USER+6"), g_nMsgUserSix);
  EXPECT_EQ(RegisterWindowMessageA("CQvStatusBarMsgWnd_Send_Parent"), g_nMsgStatusBarMsgWndParent);
  EXPECT_NE(RegisterWindowMessageA("TEV_Comm_Data"), g_nMsgTevCommData);
  int count = 0;
  const RegisteredMessageName* names = GetRegisteredMessageNames(&count);
  std::set<std::string> seen;
  for (int i = 0; i < count; ++i) seen.insert(names[i].name);
  for (const char* name : {"KORMAPX", "TEV_ALL_MENU_MSG", "DLL MSG NOTIFY", "TEV PAK HqjyData", "TEV PRINT ONPRINT"})
    EXPECT_TRUE(seen.count(name)) << name;
}

// A message sent with one copy of an id reaches a handler that compares with another.
TEST(RegisteredMessages, ACopyRegisteredElsewhereReachesTheHandler) {
  static const UINT mine = RegisterWindowMessageA("KORMAPX");
  EXPECT_EQ(mine, g_nMsgKormapx);
}
