// TB_REPLACEBITMAP: the images one TB_ADDBITMAP gave are drawn from another bitmap in their
// places; a bitmap the bar never took is refused.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "mfc/Afx.h"

namespace {

// A strip of two 16 x 15 images in one colour.
HBITMAP Strip(COLORREF colour) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 15);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT rc{0, 0, 32, 15};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bmp;
}

COLORREF Drawn(HIMAGELIST list, int image) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 15);
  HGDIOBJ old = SelectObject(dc, bmp);
  ImageList_Draw(list, image, dc, 0, 0, ILD_NORMAL);
  COLORREF c = GetPixel(dc, 8, 7);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return c;
}

TEST(ToolbarImages, ReplacedBitmapGivesTheButtonsNewImagesInPlace) {
  wintest::CleanDesktop clean;
  platform::RegisterControlClasses();
  HWND parent = CreateWindowEx(0, wintest::LoggingClass(), "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                               nullptr);
  HWND bar = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD, 0, 0, 200, 30, parent, nullptr, nullptr, nullptr);
  HBITMAP red = Strip(RGB(255, 0, 0)), green = Strip(RGB(0, 255, 0)), blue = Strip(RGB(0, 0, 255));
  TBADDBITMAP first{nullptr, (UINT_PTR)red}, second{nullptr, (UINT_PTR)green};
  ASSERT_EQ(0, SendMessage(bar, TB_ADDBITMAP, 2, (LPARAM)&first));
  ASSERT_EQ(2, SendMessage(bar, TB_ADDBITMAP, 2, (LPARAM)&second));

  TBREPLACEBITMAP r{nullptr, (UINT_PTR)green, nullptr, (UINT_PTR)blue, 2};
  EXPECT_TRUE(SendMessage(bar, TB_REPLACEBITMAP, 0, (LPARAM)&r));
  HIMAGELIST list = (HIMAGELIST)SendMessage(bar, TB_GETIMAGELIST, 0, 0);
  ASSERT_EQ(4, ImageList_GetImageCount(list));
  EXPECT_EQ(RGB(255, 0, 0), Drawn(list, 1));
  EXPECT_EQ(RGB(0, 0, 255), Drawn(list, 2));
  EXPECT_EQ(RGB(0, 0, 255), Drawn(list, 3));

  // The green strip is gone from the bar; replacing it again finds nothing.
  EXPECT_FALSE(SendMessage(bar, TB_REPLACEBITMAP, 0, (LPARAM)&r));
  for (HBITMAP b : {red, green, blue}) DeleteObject(b);
}

}  // namespace
