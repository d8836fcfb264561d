// The XP look: tints from HLS arithmetic, the memory DC, and owner-drawn menus measured, drawn and
// searched by mnemonic.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/ToolBarEx.h"
#include "uikit/XPDraw.h"
#include "uikit/XPMenuLook.h"
#include "win32/RecordingDC.h"

namespace {

// Compares channel by channel, because a trip through HLS in whole numbers rounds and may not give
// back the exact colour.
bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The second argument moves lightness and the third saturation, both in percent. At 100 or -100
// lightness the hue no longer matters, so every colour must end in pure white or black.
TEST(XPDrawTest, AdjustMovesLightnessToTheEndsAndKeepsTheColourAtZero) {
  const COLORREF colours[] = {RGB(212, 208, 200), RGB(10, 36, 106), RGB(255, 0, 0), RGB(0, 128, 0), RGB(128, 128, 128)};
  for (COLORREF c : colours) {
    EXPECT_EQ(AdjustColorHLS(c, 100, 0), RGB(255, 255, 255)) << std::hex << c;
    EXPECT_EQ(AdjustColorHLS(c, -100, 0), RGB(0, 0, 0)) << std::hex << c;
    EXPECT_TRUE(Near(AdjustColorHLS(c, 0, 0), c, 3)) << std::hex << c << " -> " << AdjustColorHLS(c, 0, 0);
  }
  // Grey has no saturation to take away: it stays grey.
  COLORREF g = AdjustColorHLS(RGB(128, 128, 128), 0, -50);
  EXPECT_EQ(GetRValue(g), GetGValue(g));
  EXPECT_EQ(GetGValue(g), GetBValue(g));
  // Pure red: hue 0 (or the full circle), full saturation, half lightness.
  DWORD hls = ColorToHLS(RGB(255, 0, 0));
  // Lightness sits in bits 8 to 15 and saturation in bits 16 to 23. For pure red, lightness is the
  // mean of the largest and smallest channel: (255 + 0) / 2 = 127.
  EXPECT_EQ((hls >> 8) & 0xFF, 127u);
  EXPECT_EQ((hls >> 16) & 0xFF, 255u);
}

TEST(XPDrawTest, MemoryDCKeepsTheTargetsCoordinatesAndCopiesOnlyItsRectangle) {
  platform::RecordingDC target(40, 40, RGB(255, 255, 255));
  {
    // The inner block matters: the drawing reaches the target when the memory DC is destroyed, so
    // the pixels are read only after the brace.
    CXPMemDC mem(target.Handle(), CRect(10, 10, 30, 30));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 40, 40};
    // The fill uses the target's coordinates although the copied area is only 20 by 20 pixels.
    FillRect(mem.GetSafeHdc(), &all, red);  // clipped to the rectangle
    DeleteObject(red);
  }
  EXPECT_EQ(target.Pixel(10, 10), RGB(255, 0, 0));
  // Right and bottom edges are exclusive: 29 is the last pixel painted and 30 keeps its white.
  EXPECT_EQ(target.Pixel(29, 29), RGB(255, 0, 0));
  EXPECT_EQ(target.Pixel(9, 15), RGB(255, 255, 255));
  EXPECT_EQ(target.Pixel(30, 15), RGB(255, 255, 255));
}

TEST(XPDrawTest, SelectorsPutTheOldObjectsBack) {
  platform::RecordingDC dc(8, 8);
  HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN), brush = GetCurrentObject(dc, OBJ_BRUSH);
  COLORREF text = GetTextColor(dc);
  {
    CXPPenSelector p(dc, RGB(1, 2, 3));
    // A second choice in the same selector must not disturb what it remembers: the pen to put back
    // is the one found before the first colour, not the first colour's pen.
    p.Select(RGB(4, 5, 6));
    // The value 0xFFFFFFFF asks for no fill and selects the stock null brush.
    CXPBrushSelector b(dc, 0xFFFFFFFF);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
    CXPFontSelector f(dc, DEFAULT_GUI_FONT, RGB(9, 9, 9));
    f.SetTextColor(RGB(7, 7, 7));
  }
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  EXPECT_EQ(GetTextColor(dc), text);
  EXPECT_EQ(GetWinVersion(), 8);  // the layer answers Windows XP
}

// Holds an empty popup menu and the height of the GUI font, from which the expected item heights
// are worked out. Each test fills the menu first and then calls UpdateMenuItems, because Measure
// relies on the data attached there.
struct XPMenuTest : ::testing::Test {
  HMENU menu = CreatePopupMenu();
  int tmHeight = 0;
  void SetUp() override {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    tmHeight = tm.tmHeight;
    // The old font goes back before the shared screen DC is released.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  void TearDown() override { DestroyMenu(menu); }
  // Returns the data attached to an item by position, and checks on the way that the item really
  // is owner-drawn. MIIM_TYPE is asked for because the type field is filled only then.
  DWORD DataOf(int pos) {
    MENUITEMINFO mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA | MIIM_TYPE;
    GetMenuItemInfo(menu, pos, TRUE, &mii);
    EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << pos;
    return (DWORD)mii.dwItemData;
  }
  // Does by hand what the system does with WM_MEASUREITEM. Width and height start at 0, so
  // whatever comes back was set by MeasureItem.
  MEASUREITEMSTRUCT Measure(int pos) {
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, GetMenuItemID(menu, pos), 0, 0, DataOf(pos)};
    CXPMenuLook::MeasureItem(&mis);
    return mis;
  }
};

TEST_F(XPMenuTest, ItemsBecomeOwnerDrawnWithOneWidthAndHeightsFromTheFont) {
  AppendMenu(menu, MF_STRING, 5001, "A\tCtrl+A");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, 5002, "退出系统(&X)");
  // The third argument switches the look on; with false the items are not converted.
  CXPMenuLook::UpdateMenuItems((HWND) nullptr, menu, true, false);

  // The last argument tells whether the number is a command id (false) or a position (true). The
  // tab in the text divides label from shortcut, and both can still be read after the conversion.
  XPMenuItem first(menu, 5001, false);
  EXPECT_STREQ(first.Label(), "A");
  EXPECT_STREQ(first.Shortcut(), "Ctrl+A");
  XPMenuItem last(menu, 2, true);
  EXPECT_STREQ(last.Label(), "退出系统(&X)");
  EXPECT_STREQ(last.Shortcut(), "");

  // With a font 12 high this gives max(14, 16) + 4 = 20; from a height of 15 on, the text decides
  // instead of the 16 pixels.
  int itemHeight = std::max(tmHeight + 2, 16) + 4;
  MEASUREITEMSTRUCT a = Measure(0), sep = Measure(1), b = Measure(2);
  EXPECT_EQ((int)a.itemHeight, itemHeight);
  // Integer division: a font 13 high gives 6 + 2 = 8.
  EXPECT_EQ((int)sep.itemHeight, tmHeight / 2 + 2);
  EXPECT_EQ(sep.itemWidth, 42u);
  EXPECT_EQ(a.itemWidth, b.itemWidth);  // every item of a popup is as wide as the widest
  EXPECT_GT(a.itemWidth, 42u);
}

TEST_F(XPMenuTest, DisabledMenusAndSeparatorOnlyMenusStayAsTheyAre) {
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  CXPMenuLook::UpdateMenuItems((HWND) nullptr, menu, false, false);
  EXPECT_FALSE(CXPMenuLook::IsOwnerDrawMenu(menu));
  CXPMenuLook::UpdateMenuItems((HWND) nullptr, menu, true, false);
  EXPECT_TRUE(CXPMenuLook::IsOwnerDrawMenu(menu));
  // With no text item in the popup there is no widest label to follow, so the separators stay at
  // 42.
  EXPECT_EQ(Measure(0).itemWidth, 42u);
  EXPECT_EQ(Measure(1).itemWidth, 42u);
}

TEST_F(XPMenuTest, MenuCharFindsTheLastUnescapedMnemonic) {
  AppendMenu(menu, MF_STRING, 6001, "Open(&O)");
  // The doubled ampersand is a literal character, so x is the mnemonic here and E finds nothing.
  AppendMenu(menu, MF_STRING, 6002, "Save && E&xit");
  AppendMenu(menu, MF_STRING, 6003, "行情(&Q)\tF10");
  CXPMenuLook::UpdateMenuItems((HWND) nullptr, menu, true, false);
  struct Case {
    UINT ch, flags;
    LRESULT result;
  } cases[] = {
      {'x', MF_POPUP, MAKELRESULT(1, MNC_EXECUTE)}, {'X', 0, MAKELRESULT(1, MNC_EXECUTE)},
      {'o', MF_POPUP, MAKELRESULT(0, MNC_EXECUTE)}, {'q', MF_POPUP, MAKELRESULT(2, MNC_EXECUTE)},
      {'E', MF_POPUP, 0}, {' ', MF_POPUP, 0}, {'x', MF_POPUP | MF_SYSMENU, 0}, {'x', 0x4000, 0},
  };
  // The low word of the answer is the item's position and the high word MNC_EXECUTE, so a match at
  // position 0 still differs from the plain 0 for no match. Letter case is ignored, while the
  // system menu flag and the flag 0x4000 turn the search off.
  for (const Case& c : cases) EXPECT_EQ(CXPMenuLook::OnMenuChar(menu, c.ch, c.flags), c.result) << (char)c.ch;
}

TEST_F(XPMenuTest, DrawingShowsLabelShortcutAndTheIconStateRules) {
  CXPMenuLook::SetXPLook((HWND) nullptr, true);  // harmless without a window
  // A main tool bar with one 16 x 16 image for command 7001.
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr));
  CToolBarEx bar;
  ASSERT_TRUE(bar.Create(&host));
  CImageList images;
  images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  HDC screen = GetDC(nullptr);
  // The bitmap's content is never set, since only the places of the images are checked, not their
  // pixels.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  images.Add(CBitmap::FromHandle(bmp), RGB(255, 0, 255));
  bar.GetToolBarCtrl().SetImageList(&images);
  TBBUTTON b{0, 7001, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0};
  bar.GetToolBarCtrl().AddButtons(1, &b);
  // UpdateMenuItems looks up a command's image in this bar. The pointer is cleared right after the
  // update because the bar is local to the test; the items have kept the image list and index by
  // then.
  g_pMainToolBar = &bar;

  AppendMenu(menu, MF_STRING | MF_CHECKED | MF_GRAYED, 7001, "画线(&D)\tAlt+D");
  // No button on the bar has this command, so the item has no image.
  AppendMenu(menu, MF_STRING | MF_CHECKED, 7002, "周线");
  CXPMenuLook::UpdateMenuItems(&host, menu, true, false);
  g_pMainToolBar = nullptr;
  XPMenuItem drawn(menu, 7001, false);
  EXPECT_EQ(drawn.ImageIndex(), 0);
  EXPECT_EQ(drawn.ImageList(), images.GetSafeHandle());

  platform::RecordingDC dc(200, 60, RGB(255, 255, 255));
  // Draws one item into a strip 22 pixels high and returns only the calls of that drawing, because
  // the recorder lives just as long as the lambda runs. The item data is fetched from the menu by
  // command id, as the system would pass it.
  auto draw = [&](UINT id, UINT state, int top) {
    platform::DrawRecorder rec;
    DRAWITEMSTRUCT dis{ODT_MENU, 0, id, ODA_DRAWENTIRE, state, (HWND)menu, dc.Handle(), {0, top, 200, top + 22}, 0};
    MENUITEMINFO mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA;
    GetMenuItemInfo(menu, id, FALSE, &mii);
    dis.itemData = mii.dwItemData;
    EXPECT_TRUE(CXPMenuLook::DrawItem(&dis, host.GetSafeHwnd()));
    return rec.Calls();
  };
  // Keeps the order of drawing, so a later entry lies over an earlier one.
  auto imagesIn = [](const std::vector<platform::DrawCall>& calls) {
    std::vector<RECT> out;
    for (auto& c : calls)
      if (c.kind == platform::DrawKind::Image) out.push_back(c.rect);
    return out;
  };
  // Disabled, checked, with an icon: only the grey silhouette at offset 3, no image, no check mark.
  auto calls = draw(7001, ODS_GRAYED, 0);
  bool label = false, shortcut = false;
  for (auto& c : calls) {
    // The label is searched for as a part because its mnemonic may be drawn with it; the shortcut
    // must match as a whole.
    if (c.kind == platform::DrawKind::Text && c.text.find("画线") != std::string::npos) label = true;
    if (c.kind == platform::DrawKind::Text && c.text == "Alt+D") shortcut = true;
  }
  auto shown = imagesIn(calls);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].left, 3);
  EXPECT_TRUE(label);
  EXPECT_TRUE(shortcut);
  // Selected and checked: the image alone, at offset 3.
  shown = imagesIn(draw(7001, ODS_SELECTED, 22));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].left, 3);
  // The strip starts at 22 and the image lies 3 below its top: 22 + 3 = 25.
  EXPECT_EQ(shown[0].top, 25);
  // Checked but not selected: the same; enabled selected without a check lifts it over a shadow.
  CheckMenuItem(menu, 7001, MF_UNCHECKED);
  // The check and the grey state are changed in the menu itself. The drawing state passed next is
  // ODS_SELECTED as before, so the second image comes from the menu's state and not from the
  // argument.
  EnableMenuItem(menu, 7001, MF_ENABLED);
  shown = imagesIn(draw(7001, ODS_SELECTED, 0));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].left, 2);  // the image, lifted over its silhouette
  EXPECT_FALSE(CXPMenuLook::DrawItem(nullptr, nullptr));
  // A selected enabled popup item is framed in the highlight colour.
  calls = draw(7002, ODS_SELECTED, 0);
  bool framed = false;
  // The fill is the highlight colour made lighter by 70 and less saturated by 57; frame and fill
  // must belong to the same rectangle.
  for (auto& c : calls)
    if (c.kind == platform::DrawKind::Rectangle && c.penColor == GetSysColor(COLOR_HIGHLIGHT) &&
        c.brushColor == AdjustSysColor(COLOR_HIGHLIGHT, 70, -57))
      framed = true;
  EXPECT_TRUE(framed);
  host.DestroyWindow();
  // The image list made its own copy when the bitmap was added, so the handle is still the test's
  // to delete.
  DeleteObject(bmp);
}

}  // namespace
