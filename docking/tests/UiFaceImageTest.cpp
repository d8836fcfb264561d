// Skin face bitmaps: where they are looked up, what is read, and how they are drawn.
#include <gtest/gtest.h>

#include <string>

#include "Canvas.h"
#include "docking/UiFaceImage.h"

namespace {

void Put16(std::string& s, unsigned v) { s += (char)(v & 0xFF), s += (char)(v >> 8); }
void Put32(std::string& s, unsigned v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// A 2 x 2 bitmap file, left column red and right column blue, at 24 or 8 bits per pixel.
std::string TwoColumnBmp(int bpp) {
  std::string info;
  Put32(info, 40), Put32(info, 2), Put32(info, 2), Put16(info, 1), Put16(info, bpp), Put32(info, 0);
  Put32(info, 0), Put32(info, 0), Put32(info, 0), Put32(info, bpp == 8 ? 2 : 0), Put32(info, 0);
  std::string bits;
  for (int row = 0; row < 2; ++row) {
    if (bpp == 24) bits += std::string("\x00\x00\xFF\xFF\x00\x00", 6) + std::string(2, '\0');
    else bits += std::string("\x00\x01\x00\x00", 4);
  }
  std::string table = bpp == 8 ? std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8) : "";
  std::string file = "BM";
  Put32(file, 14 + (unsigned)(info.size() + table.size() + bits.size()));
  Put32(file, 0);
  Put32(file, 14 + (unsigned)(info.size() + table.size()));
  return file + info + table + bits;
}

// The program folder is fixed once per process, so the face folder is made below it for a test
// and taken away again.
class FaceFolder {
public:
  FaceFolder() {
    m_base = GetModuleFolder();
    m_bMadeBase = ::CreateDirectory(m_base, nullptr) != FALSE;
    ::CreateDirectory(m_base + "Face", nullptr);
    ::CreateDirectory(GetFaceFolder(2), nullptr);
    ::CreateDirectory(GetFaceFolder(2) + "images", nullptr);
  }
  ~FaceFolder() {
    ::DeleteFile(GetFaceImagePath("menu_back.bmp", 2));
    ::RemoveDirectory(GetFaceFolder(2) + "images");
    ::RemoveDirectory(GetFaceFolder(2));
    ::RemoveDirectory(m_base + "Face");
    if (m_bMadeBase) ::RemoveDirectory(m_base);
  }
  void Write(const std::string& bytes) {
    CFile f;
    ASSERT_TRUE(f.Open(GetFaceImagePath("menu_back.bmp", 2), CFile::modeCreate | CFile::modeWrite));
    f.Write(bytes.data(), (UINT)bytes.size());
  }

private:
  CString m_base;
  bool m_bMadeBase = false;
};

TEST(UiFaceImage, PathsLieBelowTheProgramFolder) {
  CString base = GetModuleFolder();
  ASSERT_FALSE(base.IsEmpty());
  EXPECT_EQ(base.Right(1), "\\");
  EXPECT_EQ(GetFaceFolder(2), base + "Face\\2\\");
  EXPECT_EQ(GetFaceImagePath("menu_back.bmp", 2), base + "Face\\2\\images\\menu_back.bmp");
}

TEST(UiFaceImage, BitmapsAreStretchedOverTheWholeRectangle) {
  FaceFolder folder;
  for (int bpp : {24, 8}) {
    SCOPED_TRACE(bpp);
    folder.Write(TwoColumnBmp(bpp));
    CBitmap bitmap;
    CPalette palette;
    ASSERT_TRUE(LoadBitmapFile(&bitmap, GetFaceImagePath("menu_back.bmp", 2), &palette));
    EXPECT_EQ(palette.GetSafeHandle() != nullptr, bpp == 8);
    Canvas canvas(40, 20);
    ASSERT_TRUE(DrawFaceImage(&canvas.dc(), 0, 0, 40, 20, "menu_back.bmp", 2));
    EXPECT_EQ(canvas.At(5, 10), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(35, 10), RGB(0, 0, 255));
  }
}

TEST(UiFaceImage, MissingOrForeignFilesAreNotDrawn) {
  FaceFolder folder;
  Canvas canvas(10, 10);
  EXPECT_FALSE(DrawFaceImage(&canvas.dc(), 0, 0, 10, 10, "menu_back.bmp", 2));
  std::string good = TwoColumnBmp(24);
  for (const std::string& bad : {std::string("XM") + good.substr(2), good.substr(0, 10), good.substr(0, 30)}) {
    folder.Write(bad);
    CBitmap bitmap;
    EXPECT_FALSE(LoadBitmapFile(&bitmap, GetFaceImagePath("menu_back.bmp", 2)));
    EXPECT_FALSE(DrawFaceImage(&canvas.dc(), 0, 0, 10, 10, "menu_back.bmp", 2));
  }
  EXPECT_EQ(canvas.At(5, 5), canvas.m_fill);
}

// A header size near 4 GB once wrapped the bounds check of the colour table around, and the palette
// was read from far outside the file.
TEST(UiFaceImage, AHeaderSizeBeyondTheFileGivesNoPaletteAndNoBitmap) {
  FaceFolder folder;
  std::string good = TwoColumnBmp(8);
  for (unsigned size : {0xFFFF00C2u, 0xFFFFFFF8u, 0x1000u}) {
    std::string bad = good;
    bad.replace(14, 4, std::string{(char)(size & 0xFF), (char)((size >> 8) & 0xFF), (char)((size >> 16) & 0xFF),
                                   (char)(size >> 24)});
    folder.Write(bad);
    CBitmap bitmap;
    CPalette palette;
    EXPECT_FALSE(LoadBitmapFile(&bitmap, GetFaceImagePath("menu_back.bmp", 2), &palette)) << size;
    EXPECT_EQ(palette.GetSafeHandle(), nullptr) << size;
  }
  // The sound file still gives both.
  folder.Write(good);
  CBitmap bitmap;
  CPalette palette;
  EXPECT_TRUE(LoadBitmapFile(&bitmap, GetFaceImagePath("menu_back.bmp", 2), &palette));
  EXPECT_NE(palette.GetSafeHandle(), nullptr);
}

}  // namespace
