// The toolbar's image strip: every button has a picture of its own on the bar's face colour.
#include "info/editor/HyperToolBar.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "win32/Resources.h"

// Checks the registered toolbar resource against its bitmap: the header must announce version 1,
// 16 by 15 pixel images and 37 items, and the strip must hold 31 images side by side. Each image
// from the third on is then read pixel by pixel into a string, and a set of these strings exposes
// repeats.
TEST(HyperToolBarImages, EveryButtonHasAPictureOfItsOwn) {
  CWinApp app("Merowlind");
  RegisterHyperToolBarResource();
  HRSRC bar = ::FindResource(nullptr, MAKEINTRESOURCE(IDR_HYPER_TOOLBAR), RT_TOOLBAR);
  ASSERT_NE(nullptr, bar);
  const WORD* header = (const WORD*)::LockResource(::LoadResource(nullptr, bar));
  EXPECT_EQ(1, header[0]);
  EXPECT_EQ(16, header[1]);
  EXPECT_EQ(15, header[2]);
  EXPECT_EQ(37, header[3]);

  HBITMAP strip = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_HYPER_TOOLBAR));
  ASSERT_NE(nullptr, strip);
  BITMAP info{};
  ::GetObject(strip, sizeof info, &info);
  ASSERT_EQ(16 * 31, info.bmWidth);
  ASSERT_EQ(15, info.bmHeight);
  HDC dc = ::CreateCompatibleDC(nullptr);
  // The previous bitmap is kept because the strip has to be selected out of the context before it
  // is deleted.
  HGDIOBJ old = ::SelectObject(dc, strip);
  std::set<std::string> pictures;
  for (int image = 2; image < 31; ++image) {
    std::string picture;
    int inked = 0;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 16; ++x) {
        const COLORREF c = ::GetPixel(dc, image * 16 + x, y);
        // Anything but the grey face colour counts as ink.
        inked += c != RGB(192, 192, 192);
        picture += std::to_string(c) + ",";
      }
    EXPECT_GE(inked, 8) << "image " << image << " is blank";
    EXPECT_TRUE(pictures.insert(picture).second) << "image " << image << " repeats another";
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(strip);
}
