#include "foundation/BitmapFile.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "ProgramFolderFixture.h"

namespace {

// A bottom-up .bmp of the given bits per pixel with its colour table and pixel rows.
std::string MakeBmp(int width, int height, int bpp, const std::string& table, const std::string& rows) {
  BITMAPINFOHEADER bih = {};
  bih.biSize = sizeof bih;
  bih.biWidth = width;
  bih.biHeight = height;
  bih.biPlanes = 1;
  bih.biBitCount = (WORD)bpp;
  BITMAPFILEHEADER bfh = {};
  bfh.bfType = 0x4D42;
  bfh.bfOffBits = (DWORD)(sizeof bfh + sizeof bih + table.size());
  bfh.bfSize = (DWORD)(bfh.bfOffBits + rows.size());
  return std::string((const char*)&bfh, sizeof bfh) + std::string((const char*)&bih, sizeof bih) +
         table + rows;
}

// The same file with another compression in its info header.
std::string WithCompression(std::string bmp, DWORD compression) {
  std::memcpy(&bmp[sizeof(BITMAPFILEHEADER) + offsetof(BITMAPINFOHEADER, biCompression)], &compression, 4);
  return bmp;
}

class BitmapFileTest : public ProgramFolderTest {};

TEST_F(BitmapFileTest, LoadsTrueColourAndPalettedImages) {
  // 2x2, 24 bits: bottom row blue, red; top row green, white. Rows pad to 8 bytes.
  std::string rows = std::string("\xFF\x00\x00\x00\x00\xFF\x00\x00", 8) +
                     std::string("\x00\xFF\x00\xFF\xFF\xFF\x00\x00", 8);
  WriteHostFile("rgb.bmp", MakeBmp(2, 2, 24, "", rows));
  HBITMAP bmp = NULL;
  ASSERT_TRUE(LoadBmpFile(bmp, Win("rgb.bmp").c_str()));
  BITMAP info;
  ASSERT_EQ(GetObject(bmp, sizeof info, &info), (int)sizeof info);
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 2);
  HDC dc = CreateCompatibleDC(NULL);
  HGDIOBJ old = SelectObject(dc, bmp);
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
  SelectObject(dc, old);
  DeleteDC(dc);

  // 8 bits with two used colours and a palette wanted.
  BITMAPINFOHEADER bih = {};
  std::string table = std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);
  std::string file = MakeBmp(1, 1, 8, table, std::string("\x01\x00\x00\x00", 4));
  std::memcpy(&bih, file.data() + 14, sizeof bih);
  bih.biClrUsed = 2;
  std::memcpy(&file[14], &bih, sizeof bih);
  WriteHostFile("pal.bmp", file);
  HPALETTE pal = NULL;
  ASSERT_TRUE(LoadBmpFile(bmp, Win("pal.bmp").c_str(), &pal));
  EXPECT_NE(pal, (HPALETTE)NULL);
  DeleteObject(pal);
  DeleteObject(bmp);
}

TEST_F(BitmapFileTest, PixelsStartAtTheFileHeadersOffset) {
  // 1x1, 24 bits, with 6 bytes of padding between the header and the pixels.
  std::string bytes = MakeBmp(1, 1, 24, "", std::string("\x00\x00\xFF\x00", 4));
  BITMAPFILEHEADER bfh;
  std::memcpy(&bfh, bytes.data(), sizeof bfh);
  bfh.bfOffBits += 6;
  std::string gapped = std::string((const char*)&bfh, sizeof bfh) + bytes.substr(sizeof bfh, sizeof(BITMAPINFOHEADER)) +
                       std::string(6, '\x55') + bytes.substr(bytes.size() - 4);
  WriteHostFile("gap.bmp", gapped);
  HBITMAP bmp = NULL;
  ASSERT_TRUE(LoadBmpFile(bmp, Win("gap.bmp").c_str()));
  HDC mem = CreateCompatibleDC(NULL);
  HGDIOBJ old = SelectObject(mem, bmp);
  EXPECT_EQ(GetPixel(mem, 0, 0) & 0xFFFFFF, (COLORREF)RGB(255, 0, 0));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);

  // An offset into the header or past the end is refused.
  for (DWORD offset : {20u, 4000u}) {
    bfh.bfOffBits = offset;
    WriteHostFile("gap.bmp", std::string((const char*)&bfh, sizeof bfh) + gapped.substr(sizeof bfh));
    HBITMAP none = NULL;
    EXPECT_FALSE(LoadBmpFile(none, Win("gap.bmp").c_str())) << offset;
  }
}

TEST_F(BitmapFileTest, RefusesWhatIsNoWholeBitmap) {
  std::string good = MakeBmp(4, 4, 24, "", std::string(48, '\x10'));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"executable", "MZ" + good.substr(2)},
      {"truncated pixels", good.substr(0, good.size() - 5)},
      {"only the file header", good.substr(0, 14)},
      {"colour table past the end", MakeBmp(1, 1, 8, "", std::string(4, '\0'))},
      // A few bytes that claim a picture of a gigabyte: refused before it is made.
      {"unknown compression", WithCompression(MakeBmp(4098, -65384, 24, "", std::string(16, '\0')), 0x100)},
      {"run-length picture larger than its runs", WithCompression(MakeBmp(60000, 60000, 8, std::string(1024, '\0'), std::string(16, '\0')), BI_RLE8)},
      {"run-length kind of another depth", WithCompression(MakeBmp(4, 4, 24, "", std::string(48, '\0')), BI_RLE4)},
  };
  for (const Case& c : cases) {
    WriteHostFile("bad.bmp", c.bytes);
    HBITMAP bmp = NULL;
    EXPECT_FALSE(LoadBmpFile(bmp, Win("bad.bmp").c_str())) << c.what;
    EXPECT_EQ(bmp, (HBITMAP)NULL) << c.what;
  }
  HBITMAP bmp = NULL;
  EXPECT_FALSE(LoadBmpFile(bmp, Win("none.bmp").c_str()));
}

}  // namespace
