// The colour menu: its size, the keyboard grid with wrap-around, and what it posts.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "docking/PaintManager.h"
#include "docking/UiPopupColorMenuWnd.h"

namespace {

using menutest::MenuFixture;
using C = CUiPopupColorMenuWnd;

// Drives the colour menu with keys and clicks and checks its size, the wrap-around in its grid and
// the messages it posts. Open builds and tracks a menu with a fixed default colour and notify
// value, and Posted picks one message out of the shared log. Posted messages arrive only when the
// queue is pumped, so the tests pump before they read.
struct PopupColorMenu : MenuFixture {
  C* Open(BYTE buttons, COLORREF current = (COLORREF)-1) {
    auto* menu = new C;
    menu->CreateEmpty(target);
    menu->m_bButtons = buttons;
    menu->m_clrCurrent = current;
    menu->m_clrDefault = RGB(1, 2, 3);
    menu->m_lNotifyValue = 42;
    EXPECT_TRUE(menu->Track(CUiPopupMenuWnd::TrackNoCmdUpdate, 200, 200));
    FinishAnimations();
    return menu;
  }
  std::vector<menutest::Received> Posted(UINT msg) {
    std::vector<menutest::Received> out;
    for (const auto& r : menutest::Log())
      if (r.msg == msg) out.push_back(r);
    return out;
  }
};

TEST_F(PopupColorMenu, WithoutButtonsTheGridSetsTheSize) {
  C* menu = Open(0);
  const int B = GetPaintManager()->GetMenuBorderMetrics(), S = menu->GetShadowSize();
  // Eight columns and five rows, 20 pixels apart, make 160 by 100. Cell 9 is therefore one row
  // down and one column right of cell 0.
  EXPECT_EQ(menu->CalcSize(), CSize(S + 2 * B + 160, S + 2 * B + 100));
  // The cells stand 20 pixels apart, 16 pixels square, after a 2-pixel margin.
  EXPECT_EQ(menu->GetCellRect(9).TopLeft() - menu->GetCellRect(0).TopLeft(), CSize(20, 20));
  EXPECT_EQ(menu->GetCellRect(0).Size(), CSize(16, 16));
}

struct GridMove {
  int from;
  UINT key;
  int to;
};

TEST_F(PopupColorMenu, ArrowsWrapWithinTheRowOrColumn) {
  C* menu = Open(C::ShowDefaultButton | C::ShowCustomButton, RGB(0xFF, 0x00, 0x00));
  EXPECT_EQ(menu->m_nMatched, 16);  // "Red"
  // With eight cells a row, 7 going right returns to 0, and 33 (row 4, column 1) going down
  // returns to 1. The -4 is no cell, and from there the keyboard enters at cell 0.
  const GridMove moves[] = {{7, VK_RIGHT, 0}, {8, VK_LEFT, 15}, {33, VK_DOWN, 1}, {2, VK_UP, 34}, {-4, VK_DOWN, 0}};
  for (const GridMove& m : moves) {
    menu->m_nHover = m.from;
    Key(m.key);
    EXPECT_EQ(menu->m_nHover, m.to) << m.from;
  }
  menutest::Pump();
  // Every move posts a preview of the colour under the keyboard.
  const auto previews = Posted(C::g_nMsgNotifyColorChanged);
  ASSERT_EQ(previews.size(), std::size(moves));
  EXPECT_EQ((COLORREF)previews[0].wParam, C::GetPaletteEntry(0).m_clr);
  EXPECT_EQ(previews[0].lParam, 42);
  Key(VK_ESCAPE);
  FinishAnimations();
  // Escape closes the menu after previews only, so no final colour may follow.
  EXPECT_TRUE(Posted(C::g_nMsgNotifyColorChangedFinally).empty());
}

TEST_F(PopupColorMenu, ClickingTheButtonsPostsTheDefaultColourOrTheCustomRequest) {
  C* menu = Open(C::ShowDefaultButton | C::ShowCustomButton);
  CPoint at = menu->m_rcDefault.CenterPoint();
  menu->ClientToScreen(&at);
  // The move is pumped before the click, so the menu has already handled the hover.
  platform::desktop::MouseMove(at.x, at.y);
  menutest::Pump();
  platform::desktop::Click(at.x, at.y);
  menutest::Pump();
  FinishAnimations();
  auto finals = Posted(C::g_nMsgNotifyColorChangedFinally);
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_EQ((COLORREF)finals[0].wParam, RGB(1, 2, 3));
  EXPECT_FALSE(CUiPopupMenuWnd::IsAnyMenuOpen());

  // Dropping the first menu's messages makes the counts below speak for the second menu alone.
  menutest::Log().clear();
  menu = Open(C::ShowDefaultButton | C::ShowCustomButton);
  at = menu->m_rcCustom.CenterPoint();
  menu->ClientToScreen(&at);
  platform::desktop::MouseMove(at.x, at.y);
  menutest::Pump();
  EXPECT_TRUE(Posted(C::g_nMsgNotifyColorChanged).empty());  // hovering the custom button posts nothing
  platform::desktop::Click(at.x, at.y);
  menutest::Pump();
  FinishAnimations();
  EXPECT_EQ(Posted(C::g_nMsgNotifyCustColor).size(), 1u);
  EXPECT_TRUE(Posted(C::g_nMsgNotifyColorChangedFinally).empty());
}

}  // namespace
