// Command icons: key colours, the tinted image, scaling and the stored form.
#include <gtest/gtest.h>

#include <string>

#include "ArchiveBytes.h"
#include "Canvas.h"
#include "docking/UiCommandIcon.h"

namespace {

// A bitmap of the given colours, one pixel each, in a row.
HBITMAP RowBitmap(std::initializer_list<COLORREF> colors) {
  int cx = (int)colors.size();
  HDC screen = ::GetDC(nullptr);
  // Made to match the screen and not the memory context: a new memory context holds a monochrome
  // bitmap, and one made to match it would lose the colours.
  HBITMAP h = ::CreateCompatibleBitmap(screen, cx, 1);
  HDC mem = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(mem, h);
  int x = 0;
  for (COLORREF c : colors) ::SetPixel(mem, x++, 0, c);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  // The caller owns the bitmap. The tests delete it as soon as the icon is built and go on using
  // the icon, which therefore has to hold a copy.
  return h;
}

// The bitmap must not be selected into another context at the time, since GDI allows a bitmap in
// just one.
COLORREF PixelOf(HBITMAP h, int x, int y) {
  HDC mem = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(mem, h);
  COLORREF c = ::GetPixel(mem, x, y);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  return c;
}

TEST(UiCommandIcon, ExtractDibPicksAKeyColourThePictureDoesNotUse) {
  const COLORREF key = RGB(10, 20, 30);
  // The picture uses magenta, green, light grey, the held key and black, so none of these can
  // become the new key. The test expects the value 1, that is RGB(1, 0, 0).
  HBITMAP src = RowBitmap({RGB(255, 0, 255), RGB(0, 255, 0), RGB(192, 192, 192), key, RGB(0, 0, 0)});
  CUiCommandIcon icon(src, key);
  ::DeleteObject(src);
  HBITMAP dib = nullptr;
  COLORREF chosen = 0;
  DWORD* bits = nullptr;
  std::vector<COLORREF> colors;
  ASSERT_TRUE(icon.ExtractDib(&dib, &chosen, &colors, &bits));
  EXPECT_EQ(chosen, 1u);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(PixelOf(dib, 3, 0), chosen);  // the old key's pixel carries the new key
  EXPECT_EQ(PixelOf(dib, 4, 0), RGB(0, 0, 0));
  ASSERT_FALSE(colors.empty());
  EXPECT_EQ(colors.front(), chosen);
  // The key leads the list and appears there once, although a pixel of the picture carries it as
  // well.
  EXPECT_EQ(std::count(colors.begin(), colors.end(), chosen), 1);
  ::DeleteObject(dib);

  // Without pixels the held key stays.
  ASSERT_TRUE(icon.ExtractDib(&dib, &chosen));
  EXPECT_EQ(chosen, key);
  ::DeleteObject(dib);
  // An empty icon has no picture to extract, and the call says so through its return value.
  EXPECT_FALSE(CUiCommandIcon().ExtractDib(&dib, &chosen));
}

TEST(UiCommandIcon, TintedImageFollowsTheLuminanceRule) {
  const COLORREF tint = RGB(100, 40, 0);
  HBITMAP src = RowBitmap({RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 0, 255)});
  CUiCommandIcon icon(src, RGB(255, 0, 255));
  ::DeleteObject(src);
  EXPECT_EQ(icon.GetTintedIcon(), nullptr);  // no tint colour yet
  icon.SetTintColor(tint);
  icon.SetLightness(0.7);
  HICON tinted = icon.GetTintedIcon();
  ASSERT_NE(tinted, nullptr);
  Canvas canvas(3, 1, RGB(9, 9, 9));
  ::DrawIconEx(canvas.dc().GetSafeHdc(), 0, 0, tinted, 3, 1, 0, nullptr, DI_NORMAL);
  // n is the pixel's grey level after lightening: 255 for white, and 178 for black, since 0.7 *
  // 255 = 178.5 is cut down. The result is one quarter n and three quarters tint scaled by n.
  // White with tint part 100 gives (255 + 300) / 4 = 138; black gives (178 + 3 * 70) / 4 = 97.
  auto expect = [&](int n) {
    auto part = [&](int t) { return (n + 3 * ::MulDiv(t, n, 255)) / 4; };
    return RGB(part(100), part(40), part(0));
  };
  EXPECT_EQ(canvas.At(0, 0), expect(255));  // white: e = 1
  EXPECT_EQ(canvas.At(1, 0), expect(178));  // black lightened by 0.7
  EXPECT_EQ(canvas.At(2, 0), RGB(9, 9, 9));  // the key stays transparent
  // Changing the lightness drops the tinted image.
  icon.SetLightness(0.0);
  // A handle again after the change: the image is built anew on request.
  EXPECT_NE(icon.GetTintedIcon(), nullptr);
}

TEST(UiCommandIcon, ScalingToTheOwnSizeIsAnExactCopy) {
  HBITMAP src = RowBitmap({RGB(1, 2, 3), RGB(4, 5, 6)});
  CUiCommandIcon icon(src, RGB(4, 5, 6));
  ::DeleteObject(src);
  CUiCommandIcon same, wide;
  ASSERT_TRUE(same.Scale(icon, 2, 1));
  EXPECT_TRUE(same.IsBitmapBased());
  EXPECT_EQ(same.GetKeyColor(), RGB(4, 5, 6));
  EXPECT_EQ(PixelOf(same.GetBitmap(), 0, 0), RGB(1, 2, 3));
  ASSERT_TRUE(wide.Scale(icon, 4, 2));
  EXPECT_EQ(wide.GetSize(), CSize(4, 2));
  // A zero width and an empty source are both refused; neither may count as a picture of no size.
  EXPECT_FALSE(wide.Scale(icon, 0, 2));
  EXPECT_FALSE(wide.Scale(CUiCommandIcon(), 4, 2));

  HICON h = icon.DetachIcon(true);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(icon.IsEmpty());
  CUiCommandIcon fromIcon(h, false), scaled;
  // The source decides the kind: an icon stays icon-based when scaled, as the bitmap above stayed
  // bitmap-based and kept its key colour.
  ASSERT_TRUE(scaled.Scale(fromIcon, 6, 3));
  EXPECT_FALSE(scaled.IsBitmapBased());
  EXPECT_EQ(scaled.GetSize(), CSize(6, 3));
}

TEST(UiCommandIcon, StoredFormRoundTripsAndRefusesDamage) {
  CUiCommandIcon empty;
  EXPECT_EQ(StoreToBytes(empty), std::string(1, '\0'));
  HBITMAP one = RowBitmap({RGB(1, 1, 1)});
  // Starts with a picture in it, so that loading the empty form has to clear it.
  CUiCommandIcon back(one, 0);
  ::DeleteObject(one);
  ASSERT_TRUE(LoadFromBytes(std::string(1, '\0'), back));
  EXPECT_TRUE(back.IsEmpty());

  HBITMAP src = RowBitmap({RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)});
  CUiCommandIcon icon(src, RGB(4, 5, 6));
  ::DeleteObject(src);
  std::string bytes = StoreToBytes(icon);
  // The first byte tells the kind: 0 for empty, 1 for a bitmap, 2 for an icon. A bitmap file
  // follows a 1, so its BM mark sits at bytes 1 and 2.
  ASSERT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes.substr(1, 2), "BM");
  ASSERT_TRUE(LoadFromBytes(bytes, back));
  EXPECT_EQ(back.GetSize(), CSize(3, 1));
  EXPECT_EQ(back.GetKeyColor(), RGB(4, 5, 6));
  EXPECT_EQ(PixelOf(back.GetBitmap(), 2, 0), RGB(7, 8, 9));

  // Starts at 1, the kind byte alone, and stops before the full length, which loads.
  for (size_t n = 1; n < bytes.size(); ++n) EXPECT_FALSE(LoadFromBytes(bytes.substr(0, n), back)) << n;
  std::string foreign = bytes;
  foreign[1] = 'X';
  EXPECT_FALSE(LoadFromBytes(foreign, back));
  std::string huge = bytes;
  // The file size follows BM with its low byte first, so bytes 3 to 5 are its lower three: at
  // least 0x7F7F7F, over eight million, for a picture of three pixels.
  huge[3] = huge[4] = huge[5] = (char)0x7F;  // a file size far beyond the data
  EXPECT_FALSE(LoadFromBytes(huge, back));

  HICON h = icon.DetachIcon(false);
  CUiCommandIcon fromIcon(h, false);
  std::string iconBytes = StoreToBytes(fromIcon);
  ASSERT_EQ(iconBytes[0], 2);
  ASSERT_TRUE(LoadFromBytes(iconBytes, back));
  EXPECT_FALSE(back.IsBitmapBased());
  EXPECT_EQ(back.GetSize(), fromIcon.GetSize());
}

TEST(UiCommandIcon, TintedStateFallsBackToTheBrushOnPaletteDisplays) {
  HBITMAP src = RowBitmap({RGB(0, 0, 0), RGB(0, 0, 0)});
  CUiCommandIcon icon(src, RGB(255, 0, 255));
  ::DeleteObject(src);
  icon.SetTintColor(RGB(255, 255, 255));
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  platform::SetDisplayBitsPerPixel(8);
  CWindowDC screen(nullptr);
  Canvas canvas(2, 1);
  canvas.dc().m_hAttribDC = screen.m_hAttribDC;  // answers as the display does
  EXPECT_TRUE(icon.Draw(canvas.dc(), CPoint(0, 0), 3, red));
  // The canvas gets its own attribute context back, and the display depth is restored, so that
  // neither the pixel check nor a later test sees the palette display.
  canvas.dc().m_hAttribDC = canvas.dc().m_hDC;
  platform::SetDisplayBitsPerPixel(32);
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
  ::DeleteObject(red);
}

}  // namespace
