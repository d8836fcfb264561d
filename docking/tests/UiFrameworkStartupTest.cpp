// The framework's process-wide messages, cursors and dock styles, and the bars-menu record.
#include <gtest/gtest.h>

#include "docking/CommandManager.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiPopupMenuWnd.h"

namespace {

// Checks the registered messages and cursors, the style that belongs to each frame dock bar id,
// and the record sent around the building of a popup menu. The record is tested through OwnerProc,
// a window procedure that answers with g_nAnswer and collects the stages it sees in g_nStagesSeen.
// A test therefore sets the answer before it calls Notify.
TEST(UiFrameworkStartup, MessagesAreRegisteredByTheirStrings) {
  struct Case {
    UINT id;
    const char* text;
  } cases[] = {
      {CUiBarMessages::g_nMsgQueryIcon, "CUiControlBar::g_nMsgQueryIcon"},
      {CUiBarMessages::g_nMsgPutToPopupMenu, "CUiControlBar::g_nMsgPutToPopupMenu"},
      {CUiBarMessages::g_nMsgConstructPopupMenu, "CUiControlBar::g_nMsgConstructPopupMenu"},
      {CUiBarMessages::g_nMsgTrackButtonMenu, "CUiToolControlBar::g_nMsgTrackButtonMenu"},
      {CUiBarMessages::g_nMsgContinueTrackMenu, "CUiToolControlBar::g_nMsgContinueTrackMenu"},
      {GetAllMenuMessage(), "TEV_ALL_MENU_MSG"},
      {CUiPopupMenuWnd::g_nMsgPopupNext, "CUiPopupMenuWnd::g_nMsgPopupNext"},
  };
  for (const Case& c : cases) {
    // RegisterWindowMessage gives ids from 0xC000 up and 0 on failure, so this catches an id that
    // was not registered. Registering an equal string again returns the same id, which the next
    // check relies on.
    EXPECT_GE(c.id, 0xC000u) << c.text;
    EXPECT_EQ(c.id, ::RegisterWindowMessage(c.text)) << c.text;
  }
  EXPECT_NE(g_hCursorArrow, nullptr);
  EXPECT_NE(g_hCursorDrag, g_hCursorArrow);
  EXPECT_NE(g_hCursorSizeNS, g_hCursorSizeWE);
}

TEST(UiFrameworkStartup, FrameDockBarsGiveTheirAlignAndBorder) {
  EXPECT_EQ(GetDockBarStyle(59419), 0x2800u);
  EXPECT_EQ(GetDockBarStyle(59422), 0x8200u);
  EXPECT_EQ(GetDockBarStyle(59420), 0x1400u);
  EXPECT_EQ(GetDockBarStyle(59421), 0x4100u);
  // The id just past the four dock bars gives no style bits.
  EXPECT_EQ(GetDockBarStyle(59423), 0u);
}

int g_nAnswer = 0;
int g_nStagesSeen = 0;

LRESULT CALLBACK OwnerProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CUiBarMessages::g_nMsgConstructPopupMenu) {
    auto* pData = (CUiPopupMenuEventData*)wParam;
    // Stage 0 sets bit 0 and stage 1 sets bit 1, so a total of 3 means that both stages arrived.
    g_nStagesSeen |= 1 << (pData->m_nStage & 1);
    return g_nAnswer;
  }
  return ::DefWindowProc(hWnd, message, wParam, lParam);
}

TEST(UiPopupMenuEventData, NotifiesTheWindowAroundTheSourceAtBothStages) {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "UiPopupMenuEventDataOwner";
  ::RegisterClass(&wc);
  HWND owner = ::CreateWindowEx(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = ::CreateWindowEx(0, wc.lpszClassName, "", WS_CHILD, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner && child);
  ::SetCursorPos(33, 44);
  // The point passed in is (-1, 5), yet the record must hold the cursor position set above.
  CUiPopupMenuEventData data(CUiPopupMenuEventData::kClientRightClick, nullptr, CWnd::FromHandle(child),
                             CPoint(-1, 5), WM_RBUTTONUP);
  EXPECT_EQ(data.m_ptScreen, CPoint(33, 44));
  EXPECT_TRUE(data.IsBarsMenuEvent());
  g_nAnswer = 1;
  EXPECT_TRUE(data.Notify(false));  // the owner built the menu itself
  ASSERT_NE(data.m_pFrame, nullptr);
  // The source is the child window, but the frame found for it is its parent.
  EXPECT_EQ(AfxHwndOf(data.m_pFrame), owner);
  g_nAnswer = 0;
  EXPECT_FALSE(data.Notify(true));  // the after-stage still goes out
  EXPECT_EQ(g_nStagesSeen, 3);
  ::DestroyWindow(owner);
}

TEST(UiPopupMenuEventData, BarsMenuKinds) {
  for (int kind = -1; kind <= 16; ++kind) {
    CUiPopupMenuEventData data((SHORT)kind, nullptr, nullptr, CPoint(0, 0), WM_RBUTTONUP);
    // Kinds 0 to 6, 11 and 14 count; the loop starts at -1 to cover a negative kind.
    EXPECT_EQ(data.IsBarsMenuEvent(), (kind >= 0 && kind <= 6) || kind == 11 || kind == 14) << kind;
  }
}

}  // namespace
