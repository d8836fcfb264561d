// The drawing tool bar's button strip: one button per command in the given order, rows wrapped
// after a count, and tips from the string table for the program's commands only.
#include <gtest/gtest.h>

#include <string>

#include "charts/drawtools/DrawToolBar.h"
#include "charts/drawtools/TopTitleToolBarCtrl.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"

namespace {

// The tip a strip gives for `id`: "" with `handled` false when it leaves the request alone.
std::string AskTip(CTopTitleToolBarCtrl& strip, UINT id, bool& handled) {
  NMTTDISPINFO info{};
  // As the strip's own tip window asks.
  info.hdr.hwndFrom = (HWND)strip.SendMessage(TB_GETTOOLTIPS);
  info.hdr.idFrom = id;
  info.hdr.code = TTN_NEEDTEXT;
  strip.SendMessage(WM_NOTIFY, id, (LPARAM)&info);
  handled = info.lpszText != nullptr;
  return info.lpszText ? std::string(info.lpszText) : std::string();
}

TEST(DrawToolStrip, ButtonsFollowTheCommandsAndTipsComeFromTheStringTable) {
  RegisterDrawingResources();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "bar", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  CTopTitleToolBarCtrl strip;
  ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_WRAPABLE | TBSTYLE_TOOLTIPS,
                           CRect(0, 0, 200, 200), &parent, 1, IDB_DRAW_TOOL_IMAGES, CSize(23, 22), CSize(16, 16),
                           DRAW_TOOL_BAR_COMMANDS, 20, 4));
  ASSERT_EQ(strip.GetButtonCount(), 20);
  ASSERT_NE(strip.SendMessage(TB_GETTOOLTIPS), 0);
  for (int i = 0; i < 20; ++i) {
    TBBUTTON b{};
    strip.GetButton(i, &b);
    EXPECT_EQ(b.iBitmap, i);
    EXPECT_EQ((UINT)b.idCommand, DRAW_TOOL_BAR_COMMANDS[i]);
    EXPECT_EQ((b.fsState & TBSTATE_WRAP) != 0, i % 4 == 3) << i;
  }
  // Four a row: the fifth button starts the second row under the first.
  CRect first, fifth;
  strip.GetItemRect(0, &first);
  strip.GetItemRect(4, &fifth);
  EXPECT_EQ(fifth.left, first.left);
  EXPECT_GT(fifth.top, first.top);

  const struct {
    UINT id;
    const char* tip;  // null: not the strip's to answer
  } cases[] = {
      {30082, "阻速线"},           // the string before its newline
      {30094, "费波拉契线"},       // a string without a newline is the tip whole
      {30102, "删除所有画线"},
      {29793, nullptr},            // below the program's command range
      {30295, nullptr},            // above it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    bool handled = false;
    const std::string tip = AskTip(strip, c.id, handled);
    EXPECT_EQ(handled, c.tip != nullptr);
    if (c.tip) {
      EXPECT_EQ(tip, c.tip);
    }
  }
  EXPECT_EQ(std::string(CTopTitleToolBarCtrl::TipText(30100)), "下箭头");
  EXPECT_TRUE(CTopTitleToolBarCtrl::TipText(40000).IsEmpty());
  strip.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
