// The back-end management dialog: closed to everyone outside server-operator mode, a modeless
// shell that leaves the answer broadcast when it closes.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "globals/Messages.h"
#include "pageframe/QvChildFrame.h"
#include "tabs/SrvManager.h"

namespace {

TEST(SrvManagerTest, OnlyServerOperatorsGetTheDialogAndAClosedOneLeavesTheBroadcast) {
  ASSERT_FALSE(IsServerOperatorMode());
  EXPECT_EQ(CSrvManager::OpenForOperator(nullptr), nullptr);
  EXPECT_EQ(::FindWindow(nullptr, "后台系统管理/操作"), nullptr);

  auto* dialog = new CSrvManager(0, nullptr, TRUE);  // deletes itself with its window
  ASSERT_TRUE(dialog->WasCreatedModeless());
  const HWND window = dialog->m_hWnd;
  EXPECT_TRUE(::IsWindowVisible(window));
  char caption[64] = {};
  ::GetWindowText(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "后台系统管理/操作");
  // Its commands do nothing; an answer is taken.
  ::SendMessage(window, WM_COMMAND, 10064, 0);
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_EQ(::SendMessage(window, g_nMsgTevCommData, 0, 0), 1);
  ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  platform::desktop::Pump();
  EXPECT_FALSE(::IsWindow(window));
  // The broadcast no longer reaches the deleted dialog.
  BroadcastCommData(0, 0);
}

}  // namespace
