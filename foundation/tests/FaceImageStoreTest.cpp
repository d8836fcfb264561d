// Chat faces load from "newface\" into their image lists.
#include <gtest/gtest.h>

#include "foundation/FaceImageStore.h"
#include "foundation/tests/ProgramFolderFixture.h"

namespace {

// A 32 × 32 24-bit bitmap file of one colour.
std::string BmpFile(BYTE red) {
  // A row is 96 bytes, already a multiple of four, so the format needs no row padding; the file
  // comes to 54 + 3072 = 3126 bytes.
  const int row = 32 * 3, size = 54 + row * 32;
  std::string file(size, '\0');
  auto put32 = [&](int at, DWORD v) { memcpy(&file[at], &v, 4); };
  auto put16 = [&](int at, WORD v) { memcpy(&file[at], &v, 2); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, 32);
  put32(22, 32);
  put16(26, 1);
  put16(28, 24);
  // Pixels are stored blue, green, red, so the third byte of each is the red one.
  for (int i = 54; i < size; i += 3) file[i + 2] = (char)red;
  return file;
}

class FaceImageStoreTest : public ProgramFolderTest {
protected:
  // The list and the number of pictures are independent, which lets a test name faces that have no
  // file.
  void Faces(const std::string& list, int pictures) {
    WriteHostFile("newface/face.ini", list);
    for (int i = 0; i < pictures; ++i) WriteHostFile("newface/f" + std::to_string(i) + ".bmp", BmpFile((BYTE)(i * 30)));
  }
};

TEST_F(FaceImageStoreTest, EveryFaceAndEveryThirdGoIntoTheirLists) {
  // The leading 7 is the count; names may be separated by spaces, LF or CRLF alike.
  Faces("7\r\nf0.bmp f1.bmp\nf2.bmp f3.bmp f4.bmp f5.bmp f6.bmp\r\n", 7);
  CFaceImageStore store;
  EXPECT_EQ(store.GetCount(), 7);
  // This count rounds down, 7 / 3 = 2, while the every-third lists hold three images, so it is no
  // bound for their indexes.
  EXPECT_EQ(store.GetThirdCount(), 2);
  EXPECT_EQ(ImageList_GetImageCount(store.GetFaceImageList(0)), 7);
  EXPECT_EQ(ImageList_GetImageCount(store.GetFaceImageList(1)), 7);
  EXPECT_EQ(ImageList_GetImageCount(store.GetFaceImageList(2)), 3);  // faces 0, 3 and 6
  EXPECT_EQ(ImageList_GetImageCount(store.GetFaceImageList(5)), 3);
  BITMAP small{};
  GetObjectA(store.GetSmallBitmap(4), sizeof small, &small);
  EXPECT_EQ(small.bmWidth, 16);
  EXPECT_EQ(small.bmHeight, 16);
}

TEST_F(FaceImageStoreTest, AFaceThatIsNoBitmapKeepsItsPlaceButAddsNothing) {
  Faces("4 f0.bmp broken.bmp f2.bmp missing.bmp", 3);
  WriteHostFile("newface/broken.bmp", "BM but nothing more");
  CFaceImageStore store;
  EXPECT_EQ(store.GetCount(), 4);
  EXPECT_EQ(store.GetLargeBitmap(1), nullptr);
  EXPECT_EQ(store.GetLargeBitmap(3), nullptr);
  EXPECT_NE(store.GetLargeBitmap(2), nullptr);
  // Only faces 0 and 2 load, so face 2 cannot be image 2: face numbers and image indexes part
  // after a failed picture.
  EXPECT_EQ(ImageList_GetImageCount(store.GetFaceImageList(0)), 2);
  // Faces 0 and 3 are due here, and 3 has no file.
  EXPECT_EQ(ImageList_GetImageCount(store.GetFaceImageList(2)), 1);
}

TEST_F(FaceImageStoreTest, MissingOrOverstatedListsAreSafe) {
  {
    CFaceImageStore store;  // no face.ini
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(store.GetFaceImageList(0), nullptr);
  }
  // A count larger than the names given, and a name far longer than any buffer would be.
  Faces("100000 f0.bmp " + std::string(5000, 'n') + ".bmp", 1);
  CFaceImageStore store;
  // Both names count, the announced 100000 does not; the overlong one has no picture, leaving one
  // image.
  EXPECT_EQ(store.GetCount(), 2);
  EXPECT_EQ(ImageList_GetImageCount(store.GetFaceImageList(0)), 1);
}

}  // namespace
