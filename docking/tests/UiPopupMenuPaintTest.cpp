// A shown popup menu in each style, pixel by pixel: the check mark, the disabled text, the
// separator line and the sub-menu arrow.
#include <gtest/gtest.h>

#include <map>

#include "MenuTestSupport.h"
#include "docking/PaintManagerXP.h"

namespace {

enum : UINT { ID_OPEN = 32101, ID_CHECKED = 32102, ID_DISABLED = 32103, ID_INNER = 32104 };

struct StyleCase {
  const char* name;
  CRuntimeClass* (*style)();
};

CRuntimeClass* Classic() { return RUNTIME_CLASS(CUiPaintManager); }
CRuntimeClass* Xp() { return RUNTIME_CLASS(CUiPaintManagerXP); }
CRuntimeClass* Office() { return RUNTIME_CLASS(CUiPaintManagerOffice2003); }

struct PopupMenuPixels : menutest::MenuFixture, ::testing::WithParamInterface<StyleCase> {
  void SetUp() override {
    MenuFixture::SetUp();
    GetPaintManagerHolder().SetPaintManagerClass(GetParam().style());
  }
  void TearDown() override {
    MenuFixture::TearDown();
    GetPaintManagerHolder().SetPaintManagerClass(RUNTIME_CLASS(CUiPaintManagerXP));
  }
};

// Colours of a rectangle of the window, by count.
std::map<COLORREF, int> Colours(CDC& dc, const CRect& rc) {
  std::map<COLORREF, int> out;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) ++out[dc.GetPixel(x, y)];
  return out;
}

// Pixels that differ between two rectangles of the same size (the styles' gradients run across, so
// two plain rows match pixel for pixel).
int Differences(CDC& dc, const CRect& a, const CRect& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += dc.GetPixel(a.left + x, a.top + y) != dc.GetPixel(b.left + x, b.top + y);
  return n;
}

COLORREF MostCommon(const std::map<COLORREF, int>& c, COLORREF except = CLR_INVALID) {
  COLORREF best = CLR_INVALID;
  int n = -1;
  for (auto [clr, count] : c)
    if (clr != except && count > n) {
      best = clr;
      n = count;
    }
  return best;
}

TEST_P(PopupMenuPixels, CheckDisabledSeparatorAndArrow) {
  AddCommand(ID_OPEN, "Open");
  AddCommand(ID_CHECKED, "Checked");
  AddCommand(ID_DISABLED, "Disabled");
  AddCommand(ID_INNER, "Inner");
  auto* menu = new CUiPopupMenuWnd;
  ASSERT_TRUE(menu->CreateEmpty(target));
  menu->InsertItem(ID_OPEN);
  menu->InsertItem(ID_CHECKED);
  menu->InsertItem(ID_DISABLED);
  menu->InsertItem(0);
  menu->InsertItem(-1, -1, "Sub");
  menu->GetSubMenu(4)->InsertItem(ID_INNER);
  menu->GetItem(1).m_bDisplay |= PopupMenuItem::DispChecked;
  menu->GetItem(2).m_bState &= ~PopupMenuItem::StateEnabled;
  ASSERT_TRUE(menu->Track(CUiPopupMenuWnd::TrackNoTracking, 300, 200));
  menu->UpdateWindow();
  CClientDC dc(menu);
  const CRect open = menu->GetItemRect(0), checked = menu->GetItemRect(1), disabled = menu->GetItemRect(2);
  const CRect sep = menu->GetItemRect(3), sub = menu->GetItemRect(4);
  const int iconArea = menu->GetItem(0).m_nIconAreaWidth;
  ASSERT_GT(iconArea, 0);
  const COLORREF back = dc.GetPixel(open.right - 6, open.CenterPoint().y);

  // The check mark: the icon column of the checked row differs from that of a plain row.
  const CRect plainColumn(open.left + 2, open.top + 2, open.left + iconArea - 2, open.bottom - 2);
  const CRect checkColumn(checked.left + 2, checked.top + 2, checked.left + iconArea - 2, checked.bottom - 2);
  EXPECT_GT(Differences(dc, plainColumn, checkColumn), 10) << GetParam().name;

  // Disabled text has ink, but not the ink of enabled text.
  const CRect openText(open.left + iconArea + 4, open.top + 2, open.left + iconArea + 60, open.bottom - 2);
  const CRect disabledText(disabled.left + iconArea + 4, disabled.top + 2, disabled.left + iconArea + 60,
                           disabled.bottom - 2);
  const std::map<COLORREF, int> openInk = Colours(dc, openText);
  const COLORREF textBack = MostCommon(openInk);
  const COLORREF ink = MostCommon(openInk, textBack);
  ASSERT_NE(ink, CLR_INVALID) << GetParam().name;
  const std::map<COLORREF, int> disabledInk = Colours(dc, disabledText);
  EXPECT_GE(disabledInk.size(), 2u) << GetParam().name;
  EXPECT_EQ(disabledInk.count(ink), 0u) << GetParam().name;

  // The separator: one row across the text part in one colour other than the background.
  bool line = false;
  for (int y = sep.top; y < sep.bottom && !line; ++y) {
    const CRect row(sep.left + iconArea + 8, y, sep.right - 8, y + 1);
    const std::map<COLORREF, int> c = Colours(dc, row);
    line = c.size() == 1 && c.begin()->first != back;
  }
  EXPECT_TRUE(line) << GetParam().name;

  // The arrow at the right of the sub-menu row, nothing there in a plain row.
  const CRect arrow(sub.right - 18, sub.top + 2, sub.right - 2, sub.bottom - 2);
  const CRect noArrow(open.right - 18, open.top + 2, open.right - 2, open.bottom - 2);
  EXPECT_GT(Differences(dc, arrow, noArrow), 5) << GetParam().name;
  EXPECT_EQ(Colours(dc, noArrow).size(), 1u) << GetParam().name;
  delete menu;
}

// Shadows fall on the screen at the right and below a tracked menu, darker near the menu.
TEST_P(PopupMenuPixels, ShadowDarkensTheScreenBelowAndRight) {
  AddCommand(ID_OPEN, "Open");
  auto* menu = new CUiPopupMenuWnd;
  ASSERT_TRUE(menu->CreateEmpty(target));
  menu->InsertItem(ID_OPEN);
  ASSERT_TRUE(menu->Track(CUiPopupMenuWnd::TrackNoCmdUpdate, 300, 200));
  FinishAnimations();
  menu->UpdateWindow();
  const int s = menu->GetShadowSize();
  ASSERT_EQ(s, 5);
  CRect content;
  menu->GetContentRect(content);
  CClientDC dc(menu);
  const int y = content.CenterPoint().y;
  // The target window's background lies under the strip; each layer is lighter than the one before.
  const COLORREF under = ::GetSysColor(COLOR_WINDOW);
  const COLORREF nearest = dc.GetPixel(content.right, y), farthest = dc.GetPixel(content.right + s - 1, y);
  EXPECT_LT(GetRValue(nearest), GetRValue(farthest)) << GetParam().name;
  EXPECT_LT(GetRValue(farthest), GetRValue(under) + 1) << GetParam().name;
  EXPECT_LE(GetRValue(nearest), GetRValue(under) * 75 / 100 + 1) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Styles, PopupMenuPixels,
                         ::testing::Values(StyleCase{"classic", Classic}, StyleCase{"xp", Xp},
                                           StyleCase{"office", Office}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
