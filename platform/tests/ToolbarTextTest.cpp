// Toolbar button texts: under the image they make every button taller and as wide as the longest
// text; in a list bar they stand beside it; mixed list bars give room only to buttons that ask;
// no text rows take all text away.
#include <gtest/gtest.h>

#include <string>

#include "WindowTestSupport.h"
#include "mfc/Afx.h"

namespace {

struct ToolbarTextTest : ::testing::Test {
  wintest::CleanDesktop clean;
  HWND parent = nullptr, bar = nullptr;
  SIZE shortText{}, longText{};
  void SetUp() override {
    platform::RegisterControlClasses();
    parent = CreateWindowEx(0, wintest::LoggingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 200, nullptr, nullptr,
                            nullptr, nullptr);
    bar = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | CCS_NORESIZE, 0, 0, 600, 60, parent,
                         nullptr, nullptr, nullptr);
    ASSERT_EQ(0, SendMessage(bar, TB_ADDSTRING, 0, (LPARAM)"买入\0按最新价卖出\0"));
    TBBUTTON buttons[3] = {};
    for (int i = 0; i < 3; ++i) {
      buttons[i].iBitmap = i;
      buttons[i].idCommand = 100 + i;
      buttons[i].fsState = TBSTATE_ENABLED;
      buttons[i].iString = i < 2 ? i : -1;  // the third has no text
    }
    ASSERT_TRUE(SendMessage(bar, TB_ADDBUTTONS, 3, (LPARAM)buttons));
    HDC dc = GetDC(bar);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    GetTextExtentPoint32(dc, "买入", 4, &shortText);
    GetTextExtentPoint32(dc, "按最新价卖出", 12, &longText);
    SelectObject(dc, old);
    ReleaseDC(bar, dc);
  }
  CRect Item(int i) {
    CRect rc(0, 0, 0, 0);
    SendMessage(bar, TB_GETITEMRECT, i, (LPARAM)&rc);
    return rc;
  }
  void SetButtonStyle(int command, BYTE style) {
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STYLE;
    info.fsStyle = style;
    SendMessage(bar, TB_SETBUTTONINFO, command, (LPARAM)&info);
  }
};

TEST_F(ToolbarTextTest, TextUnderTheImageMakesEveryButtonTallerAndWideEnough) {
  CRect first = Item(0), third = Item(2);
  EXPECT_EQ(first.Size(), third.Size());  // one cell for all, texts or not
  EXPECT_GT(first.Width(), longText.cx);
  EXPECT_EQ(22 + longText.cy + 2, first.Height());
  EXPECT_EQ(first.Size(), CSize((int)LOWORD(SendMessage(bar, TB_GETBUTTONSIZE, 0, 0)),
                                (int)HIWORD(SendMessage(bar, TB_GETBUTTONSIZE, 0, 0))));

  // No text rows: the plain image buttons come back.
  SendMessage(bar, TB_SETMAXTEXTROWS, 0, 0);
  EXPECT_EQ(CSize(23, 22), Item(0).Size());
  EXPECT_EQ(0, SendMessage(bar, TB_GETTEXTROWS, 0, 0));
}

TEST_F(ToolbarTextTest, ListBarsPutTheTextBesideTheImage) {
  SendMessage(bar, TB_SETSTYLE, 0, WS_CHILD | WS_VISIBLE | CCS_NORESIZE | TBSTYLE_LIST);
  CRect first = Item(0), second = Item(1), third = Item(2);
  EXPECT_EQ(22, first.Height());  // the default font's text fits beside a 22-pixel button
  EXPECT_EQ(first.Width(), second.Width());
  EXPECT_EQ(first.Width(), third.Width());
  EXPECT_GT(first.Width(), 23 + longText.cx);

  // Sized to their own text, the buttons differ by the texts' widths.
  SetButtonStyle(100, BTNS_AUTOSIZE);
  SetButtonStyle(101, BTNS_AUTOSIZE);
  EXPECT_EQ(longText.cx - shortText.cx, Item(1).Width() - Item(0).Width());

  // Mixed: only the buttons that ask show text; the rest are image buttons.
  SendMessage(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  SetButtonStyle(101, BTNS_AUTOSIZE | BTNS_SHOWTEXT);
  EXPECT_EQ(23, Item(0).Width());
  EXPECT_EQ(23, Item(2).Width());
  EXPECT_GT(Item(1).Width(), 23 + longText.cx);
}

TEST_F(ToolbarTextTest, ATextGivenInPlaceOfAStringNumberIsKept) {
  std::string text = "画线工具";
  TBBUTTON b{};
  b.idCommand = 200;
  b.fsState = TBSTATE_ENABLED;
  b.iString = (INT_PTR)text.c_str();
  ASSERT_TRUE(SendMessage(bar, TB_INSERTBUTTON, 0, (LPARAM)&b));
  text = "changed";  // the bar took a copy
  char out[64] = {0};
  EXPECT_EQ(8, SendMessage(bar, TB_GETBUTTONTEXT, 200, (LPARAM)out));
  EXPECT_STREQ("画线工具", out);
}

}  // namespace
