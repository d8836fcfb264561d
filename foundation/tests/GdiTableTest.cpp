// The shared table of brushes and fonts, simple fonts, and bitmap export.
#include <gtest/gtest.h>

#include "foundation/FileRoutines.h"
#include "foundation/GdiTable.h"
#include "foundation/tests/ProgramFolderFixture.h"

namespace {

LOGBRUSH BrushOf(HBRUSH brush) {
  // BS_SOLID is zero, so if GetObject failed this cleared structure would look like a solid black
  // brush.
  LOGBRUSH info{};
  GetObjectA(brush, sizeof info, &info);
  return info;
}

LOGFONT FontOf(HFONT font) {
  LOGFONT info{};
  GetObjectA(font, sizeof info, &info);
  return info;
}

TEST(GdiTable, TheHalftoneBrushFollowsTheDisplayDepth) {
  {
    CGdiTable table;
    EXPECT_EQ(table.m_nColorDepth, 32);
    LOGBRUSH halftone = BrushOf(table.m_hHalftoneBrush);
    EXPECT_EQ(halftone.lbStyle, (UINT)BS_SOLID);
    const COLORREF face = table.m_clrBtnFace, light = table.m_clrBtnHilite;
    // Each channel lies halfway between face and highlight, with the division rounding toward
    // zero: 192 and 255 would give 192 + 63 / 2 = 223.
    EXPECT_EQ(halftone.lbColor, RGB(GetRValue(face) + (GetRValue(light) - GetRValue(face)) / 2,
                                    GetGValue(face) + (GetGValue(light) - GetGValue(face)) / 2,
                                    GetBValue(face) + (GetBValue(light) - GetBValue(face)) / 2));
  }
  // The depth is read when a table is built, so it has to change before the next one is
  // constructed.
  platform::SetDisplayBitsPerPixel(8);
  {
    CGdiTable table;
    EXPECT_EQ(table.m_nColorDepth, 8);
    // With 8 bits per pixel the midway colour is no longer a solid brush.
    EXPECT_NE(BrushOf(table.m_hHalftoneBrush).lbStyle, (UINT)BS_SOLID);
  }
  // The setting outlives this test; later tables would otherwise be built for 8 bits.
  platform::SetDisplayBitsPerPixel(32);
}

TEST(GdiTable, SchemesFontsAndLineHeightsAreBuilt) {
  CGdiTable table;
  EXPECT_EQ(table.m_clrBtnFace, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(table.m_schemes[1].back, table.m_clrBtnFace);
  EXPECT_EQ(table.m_schemes[2].back, RGB(255, 255, 255));
  EXPECT_EQ(table.m_schemes[8].text, table.m_clrBtnText);
  EXPECT_EQ(BrushOf(table.m_schemes[3].brush).lbColor, RGB(255, 255, 255));
  ASSERT_NE(table.m_hNormalFont, nullptr);
  EXPECT_EQ(FontOf(table.m_hBoldFont).lfWeight, FW_BOLD);
  EXPECT_TRUE(FontOf(table.m_hUnderlineFont).lfUnderline);
  // Escapement is in tenths of a degree, counterclockwise: 2700 is 270 degrees and reads downward,
  // 900 is 90 degrees and reads upward.
  EXPECT_EQ(FontOf(table.m_hVertDownFont).lfEscapement, 2700);
  EXPECT_EQ(FontOf(table.m_hVertUpFont).lfEscapement, 900);
  EXPECT_STREQ(FontOf(table.m_hVertUpFont).lfFaceName, "Arial");
  EXPECT_GT(table.m_nLineHeight, 2);
  EXPECT_GT(table.m_nVertLineHeight, 2);
  EXPECT_EQ(table.m_pHook, nullptr);
  EXPECT_FALSE(table.m_bOldNT);

  LOGFONT bigger = FontOf(table.m_hNormalFont);
  // A negative height asks for the character height, without the internal leading that a positive
  // cell height includes.
  bigger.lfHeight = -40;
  const int before = table.m_nLineHeight;
  EXPECT_TRUE(table.SetFonts(&bigger, 1));
  EXPECT_GT(table.m_nLineHeight, before);
  // The bold font takes the new height as well: SetFonts rebuilds the derived fonts, so handles
  // fetched before the call should not be kept.
  EXPECT_EQ(FontOf(table.m_hBoldFont).lfHeight, -40);
}

TEST(GdiTable, CopyColorsTakesSchemesOrRemembersTheOther) {
  CGdiTable mine, other;
  other.m_schemes[4].back = RGB(1, 2, 3);
  other.m_schemes[4].flag = 7;
  mine.CopyColors(0, &other);
  EXPECT_EQ(mine.m_schemes[4].back, RGB(1, 2, 3));
  EXPECT_EQ(mine.m_schemes[4].flag, 7);
  // Only the colour of the other table was changed, not its brush, so this brush must have been
  // made anew from the copied colour.
  EXPECT_EQ(BrushOf(mine.m_schemes[4].brush).lbColor, RGB(1, 2, 3));
  EXPECT_EQ(mine.m_pHook, nullptr);
  // A first argument of 1 stores the other table's address, where 0 copied the schemes and left
  // the pointer null.
  mine.CopyColors(1, &other);
  EXPECT_EQ(mine.m_pHook, &other);
}

// A GB2312 menu font keeps its Chinese face whatever the flag says; for the other character sets
// listed the flag picks Tahoma or MS Sans Serif, even though the menu font itself names the
// Chinese face.
TEST(GdiTable, TheMenuFaceDependsOnTheCharacterSet) {
  struct Case {
    BYTE charSet;
    BOOL tahoma;
    const char* face;
  } cases[] = {
      {ANSI_CHARSET, TRUE, "Tahoma"},        {ANSI_CHARSET, FALSE, "MS Sans Serif"},
      {DEFAULT_CHARSET, FALSE, "MS Sans Serif"}, {SYMBOL_CHARSET, TRUE, "Tahoma"},
      {GB2312_CHARSET, TRUE, "宋体"},          {GB2312_CHARSET, FALSE, "宋体"},
  };
  for (const Case& c : cases) {
    LOGFONT menu{};
    menu.lfCharSet = c.charSet;
    strcpy(menu.lfFaceName, "宋体");
    EXPECT_EQ(CGdiTable::ChooseMenuFace(menu, c.tahoma), c.face) << (int)c.charSet << c.tahoma;
  }
}

// Style is a set of bits: 2 is bold, 4 italic, 8 underline, so 2 | 8 gives a bold underlined font.
// Without a face, null or empty, size and style are ignored too and the default of height 16 and
// normal weight comes back.
TEST(GdiTable, SimpleFontsTakeFaceSizeAndStyle) {
  struct Case {
    const char* face;
    int size, style;
    const char* wantFace;
    int height, weight;
    BOOL italic, underline;
  } cases[] = {
      {"", 9, 2, "宋体", -16, FW_NORMAL, FALSE, FALSE},
      {nullptr, 30, 8, "宋体", -16, FW_NORMAL, FALSE, FALSE},
      {"Arial", 12, 2 | 8, "Arial", -12, FW_BOLD, FALSE, TRUE},
      {"楷体_GB2312", 20, 4, "楷体_GB2312", -20, FW_NORMAL, TRUE, FALSE},
  };
  for (const Case& c : cases) {
    HFONT font = CreateFontSimple(c.face, c.size, c.style);
    ASSERT_NE(font, nullptr);
    LOGFONT info = FontOf(font);
    EXPECT_STREQ(info.lfFaceName, c.wantFace);
    EXPECT_EQ(info.lfHeight, c.height);
    EXPECT_EQ(info.lfWeight, c.weight);
    EXPECT_EQ(info.lfItalic != 0, c.italic != 0);
    EXPECT_EQ(info.lfUnderline != 0, c.underline != 0);
    EXPECT_EQ(info.lfCharSet, DEFAULT_CHARSET);
    // The caller owns the font that was created.
    DeleteObject(font);
  }
}

class BitmapExportTest : public ProgramFolderTest {};

TEST_F(BitmapExportTest, AWindowsClientAreaIsWrittenAsA32BitBitmap) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "CaptureTarget";
  RegisterClass(&wc);
  HWND window = CreateWindowEx(0, "CaptureTarget", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Lets pending painting happen now, so that a later paint cannot erase the red drawn below.
  UpdateWindow(window);
  HDC dc = GetDC(window);
  RECT all{0, 0, 100, 50};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(window, dc);
  ASSERT_TRUE(CaptureWindowToBmp(Win("shot.bmp").c_str(), window));
  DestroyWindow(window);

  std::string file = ReadHostFile("shot.bmp");
  // File header 14, info header 40, and 100 x 50 pixels of four bytes, 20000.
  ASSERT_GE(file.size(), 14u + 40 + 20000);
  EXPECT_EQ(file.substr(0, 2), "BM");
  DWORD size = 0, offset = 0;
  // The size sits at offset 2, not aligned for a DWORD, hence the byte copies.
  memcpy(&size, &file[2], 4);
  memcpy(&offset, &file[10], 4);
  EXPECT_EQ(size, file.size());
  EXPECT_EQ(offset, 54u);
  BITMAPINFOHEADER header{};
  memcpy(&header, &file[14], sizeof header);
  EXPECT_EQ(header.biWidth, 100);
  EXPECT_EQ(header.biHeight, 50);
  EXPECT_EQ(header.biBitCount, 32);
  // Pixels are blue, green, red, unused.
  EXPECT_EQ((BYTE)file[54 + 2], 255);
  EXPECT_EQ((BYTE)file[54 + 0], 0);
}

TEST_F(BitmapExportTest, RefusedInputsGiveNothing) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(DDBToDIB(bitmap, BI_BITFIELDS, nullptr), nullptr);
  HGLOBAL dib = DDBToDIB(bitmap, BI_RGB, nullptr);
  ASSERT_NE(dib, nullptr);
  // The info header takes 40 bytes and 4 x 4 pixels of four bytes take 64; the heap may round the
  // block up.
  EXPECT_GE(GlobalSize(dib), 40u + 64);
  EXPECT_FALSE(WriteDIBFile(Win("no\\such\\folder\\x.bmp").c_str(), dib));
  EXPECT_TRUE(WriteDIBFile(Win("x.bmp").c_str(), dib));
  // A save that cannot finish leaves the picture saved before.
  const std::string saved = ReadHostFile("x.bmp");
  // A folder under the temporary name keeps the temporary file from being created, so the write
  // fails before it can replace the finished picture.
  std::filesystem::create_directory(Host(std::string("x.bmp") + WHOLE_FILE_TEMP_SUFFIX));
  EXPECT_FALSE(WriteDIBFile(Win("x.bmp").c_str(), dib));
  EXPECT_EQ(ReadHostFile("x.bmp"), saved);
  // Writing leaves the memory block with the caller, which is why one block served three writes.
  GlobalFree(dib);
  DeleteObject(bitmap);
  EXPECT_FALSE(WriteDIBFile(Win("y.bmp").c_str(), nullptr));
  EXPECT_FALSE(HostExists("y.bmp"));
  EXPECT_FALSE(CaptureWindowToBmp(Win("z.bmp").c_str(), nullptr));
}

}  // namespace
