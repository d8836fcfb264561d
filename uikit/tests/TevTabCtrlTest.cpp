// Owner-drawn tab strips: the style is added at creation, the raised tab is drawn over the others
// in its own colour, and a strip without the style paints as a plain tab control.
#include "uikit/TevTabCtrl.h"

#include <gtest/gtest.h>

#include "display/Desktop.h"

namespace {

class CSheetTabs : public CTevDrawTabCtrl {
public:
  COLORREF text = RGB(0, 0, 0), tab = RGB(200, 200, 200), back = RGB(90, 90, 90), selText = RGB(0, 0, 255),
           selTab = RGB(255, 255, 255), sixth = 0;
  COLORREF* GetTextColor() override { return &text; }
  COLORREF* GetTabColor() override { return &tab; }
  COLORREF* GetBackColor() override { return &back; }
  COLORREF* GetSelTextColor() override { return &selText; }
  COLORREF* GetSelTabColor() override { return &selTab; }
  COLORREF* GetColor6() override { return &sixth; }
  void GetPen(CPen& pen) override { pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0)); }
};

struct TevTabCtrlTest : ::testing::Test {
  CWnd parent;
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 10, 10, 400, 100, nullptr, nullptr));
  }
  void TearDown() override {
    parent.DestroyWindow();
    platform::desktop::Pump();
  }
  COLORREF PixelAt(CWnd& wnd, CPoint pt) {
    HDC dc = ::GetDC(wnd.m_hWnd);
    COLORREF c = ::GetPixel(dc, pt.x, pt.y);
    ::ReleaseDC(wnd.m_hWnd, dc);
    return c;
  }
};

TEST_F(TevTabCtrlTest, RaisedTabIsDrawnInItsOwnColourOverTheOthers) {
  CSheetTabs tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 24), &parent, 100));
  EXPECT_TRUE(tabs.GetStyle() & TCS_OWNERDRAWFIXED);
  tabs.InsertItem(0, "上证");
  tabs.InsertItem(1, "深证");
  tabs.InsertItem(2, "板块");
  tabs.SetItemState(1, TCIS_BUTTONPRESSED, TCIS_BUTTONPRESSED);
  tabs.Invalidate();
  tabs.UpdateWindow();
  CRect first, second;
  tabs.GetItemRect(0, &first);
  tabs.GetItemRect(1, &second);
  // Away from the text: a point on the left side of each tab, half way down.
  EXPECT_EQ(RGB(200, 200, 200), PixelAt(tabs, CPoint(first.left + 8, (first.top + first.bottom) / 2)));
  EXPECT_EQ(RGB(255, 255, 255), PixelAt(tabs, CPoint(second.left + 8, (second.top + second.bottom) / 2)));
  // The border pen runs along the top except where the raised tab opens upwards.
  EXPECT_EQ(RGB(0, 0, 0), PixelAt(tabs, CPoint(first.left + 8, 0)));
  EXPECT_EQ(RGB(255, 255, 255), PixelAt(tabs, CPoint(second.left + 8, 0)));
  // Below the tabs the strip's background shows.
  EXPECT_EQ(RGB(90, 90, 90), PixelAt(tabs, CPoint(370, 22)));
}

TEST_F(TevTabCtrlTest, WithoutTheOwnerDrawStyleItPaintsAsAPlainTabControl) {
  CSheetTabs tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 24), &parent, 100));
  tabs.ModifyStyle(TCS_OWNERDRAWFIXED, 0);
  tabs.InsertItem(0, "上证");
  tabs.Invalidate();
  tabs.UpdateWindow();
  EXPECT_NE(RGB(90, 90, 90), PixelAt(tabs, CPoint(370, 22)));
}

}  // namespace

#include "uikit/GbkTrim.h"

TEST(GbkTrim, DropsOnlyADanglingLeadByte) {
  struct Case {
    const char* text;
    int len;
    int whole;
  } cases[] = {
      {"abc", 3, 3},
      {"\xC9\xCF\xD6\xA4", 4, 4},  // two whole characters
      {"\xC9\xCF\xD6", 3, 2},      // the second lost its trail byte
      {"a\xC9", 2, 1},
      {"", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.whole, GbkTrimmedLength(c.text, c.len)) << c.len;
}
