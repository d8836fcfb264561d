// The title buttons: the configuration file, bitmaps of every header size, painting within the
// limits, the actions of a click, and the login filled into a web button's address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CaptionSkins.h"
#include "app/TopTitleBar.h"
#include "display/Desktop.h"
#include "docking/UiFaceImage.h"
#include "foundation/ProgramPaths.h"
#include "mfc/DC.h"
#include "testing/TempFolder.h"

namespace {

// A 24-bit bitmap file of w x h pixels of one colour, with an information header of the given
// size (40, 108 or 124 bytes); `cut` bytes are taken off the end.
std::string BitmapFile(int w, int h, COLORREF colour, DWORD headerSize, size_t cut = 0) {
  const int stride = (w * 3 + 3) & ~3;
  std::vector<BYTE> info(headerSize, 0);
  BITMAPINFOHEADER header{};
  header.biSize = headerSize;
  header.biWidth = w;
  header.biHeight = h;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  memcpy(info.data(), &header, sizeof header);
  std::string pixels((size_t)stride * h, '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      pixels[(size_t)y * stride + x * 3] = (char)GetBValue(colour);
      pixels[(size_t)y * stride + x * 3 + 1] = (char)GetGValue(colour);
      pixels[(size_t)y * stride + x * 3 + 2] = (char)GetRValue(colour);
    }
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = (DWORD)(sizeof file + headerSize);
  file.bfSize = (DWORD)(file.bfOffBits + pixels.size());
  std::string bytes((const char*)&file, sizeof file);
  bytes.append((const char*)info.data(), info.size());
  bytes += pixels;
  bytes.resize(bytes.size() - cut);
  return bytes;
}

// Writes a file at a Windows path through the layer, making its folders.
void WriteAt(const CString& path, const std::string& bytes) {
  for (int i = 3; i < path.GetLength(); ++i)
    if (path[i] == '\\') ::CreateDirectory(path.Left(i), nullptr);
  HANDLE file = ::CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << (LPCSTR)path;
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  ::CloseHandle(file);
}

COLORREF PixelOf(CBitmap& bitmap) {
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  CBitmap* old = memory.SelectObject(&bitmap);
  const COLORREF c = memory.GetPixel(1, 1);
  memory.SelectObject(old);
  return c;
}

struct TopTitleBarTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override {
    ResetProgramDirCaches();
    folder.MakeFolder("Setting");
  }
  void TearDown() override { ResetProgramDirCaches(); }
  void Image(LPCSTR name, const std::string& bytes) { WriteAt(GetFaceImagePath(name, 3), bytes); }
};

TEST_F(TopTitleBarTest, BitmapsOfEveryHeaderSizeLoadAndDamagedOnesAreRefused) {
  struct Case {
    DWORD headerSize;
    size_t cut;
    bool loads;
  } cases[] = {{40, 0, true}, {108, 0, true}, {124, 0, true}, {124, 10, false}, {40, 40, false}, {5000, 4900, false}};
  for (const Case& c : cases) {
    const CString path = CString(folder.Windows("Setting\\t.bmp").c_str());
    WriteAt(path, BitmapFile(6, 4, RGB(10, 200, 30), c.headerSize, c.cut));
    CBitmap bitmap;
    EXPECT_EQ(LoadBitmapFile(&bitmap, path), c.loads) << c.headerSize << " cut " << c.cut;
    if (c.loads) {
      BITMAP bm{};
      bitmap.GetBitmap(&bm);
      EXPECT_EQ(bm.bmWidth, 6);
      EXPECT_EQ(bm.bmHeight, 4);
      // The pixels start after the header of its own size, not after 40 bytes.
      EXPECT_EQ(PixelOf(bitmap), RGB(10, 200, 30)) << c.headerSize;
    }
  }
}

TEST_F(TopTitleBarTest, TheConfigurationMakesButtonsFromValuesOfThreeOrMoreFields) {
  Image("quote.bmp", BitmapFile(20, 16, RGB(0, 0, 255), 124));
  Image("quote.bmp.bmp", BitmapFile(20, 16, RGB(255, 0, 0), 40));
  Image("wide.bmp", BitmapFile(30, 12, RGB(0, 255, 0), 40));
  folder.Write("Setting/TopTitleButton.cfg",
               "[Left]\r\n"
               "a=quote.bmp,0,30013,文一,文二,行情提示,其他\r\n"
               "b=quote.bmp,2\r\n"             // two fields: skipped
               "c=missing.bmp,0,30014\r\n"     // no image: skipped
               "d=wide.bmp,4,0,工作区\r\n");
  TitleButtonSet set;
  LoadTitleButtonSet(set, "Left");
  ASSERT_EQ(set.buttons.size(), 2u);
  const TitleButton& first = *set.buttons[0];
  EXPECT_EQ(first.command, 30013);
  EXPECT_EQ(first.flags, 0);
  EXPECT_EQ(first.text1, "文一");
  EXPECT_EQ(first.text2, "文二");
  EXPECT_EQ(first.tip, "行情提示");
  EXPECT_EQ(first.text4, "其他");
  EXPECT_NE(first.hot.GetSafeHandle(), nullptr);
  EXPECT_EQ(set.buttons[1]->flags, TITLE_BUTTON_WORKSPACE);
  EXPECT_EQ(set.buttons[1]->text1, "工作区");
  EXPECT_EQ(set.cellWidth, 30);
  EXPECT_EQ(set.cellHeight, 16);

  TitleButtonSet none;
  LoadTitleButtonSet(none, "Right");
  EXPECT_TRUE(none.buttons.empty());
}

TEST_F(TopTitleBarTest, PaintingStopsAtTheLimitAndOnlyButtonsWithACommandAreHit) {
  Image("b.bmp", BitmapFile(10, 10, RGB(0, 0, 255), 40));
  TitleButtonSet set;
  ASSERT_NE(set.Add("b.bmp", 0, 0, "", ""), nullptr);  // drawn, never hit
  ASSERT_NE(set.Add("b.bmp", 0, 500, "", ""), nullptr);
  ASSERT_NE(set.Add("b.bmp", 0, 501, "", ""), nullptr);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap surface;
  surface.CreateCompatibleBitmap(&dc, 100, 20);
  CBitmap* old = dc.SelectObject(&surface);
  set.SetArea(0, 0, 100, 20, TRUE);
  EXPECT_EQ(set.offset, 5);
  // Room for two cells of 10 plus the gap: the third is not drawn.
  set.PaintLeftToRight(&dc, 0, 0, 20, 22);
  EXPECT_EQ(set.buttons[1]->rect, CRect(11, 5, 21, 15));
  EXPECT_TRUE(set.buttons[2]->rect.IsRectEmpty());
  EXPECT_EQ(set.HitTest(3, 8), nullptr);
  EXPECT_EQ(set.HitTest(12, 8), set.buttons[1].get());
  // Hover makes the button under the point hot and takes it back when the point leaves.
  set.Hover(12, 8, nullptr);
  EXPECT_TRUE(set.buttons[1]->flags & TITLE_BUTTON_HOT);
  set.Hover(60, 8, nullptr);
  EXPECT_FALSE(set.buttons[1]->flags & TITLE_BUTTON_HOT);
  // Right to left: the last button first, from the right edge.
  TitleButtonSet right;
  right.Add("b.bmp", 0, 7, "", "");
  right.Add("b.bmp", 0, 8, "", "");
  right.SetArea(0, 0, 100, 20, TRUE);
  right.PaintRightToLeft(&dc, 100, 0, 20, 0);
  EXPECT_EQ(right.buttons[1]->rect, CRect(90, 5, 100, 15));
  EXPECT_EQ(right.buttons[0]->rect, CRect(79, 5, 89, 15));
  dc.SelectObject(old);
}

struct CommandFrame : CFrameWnd {
  std::vector<UINT> commands;
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
};

TEST_F(TopTitleBarTest, APlainButtonSendsItsCommandToThePage) {
  auto* page = new CommandFrame;
  ASSERT_TRUE(page->Create(nullptr, "page", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
  TitleButton plain;
  plain.command = 30013;
  RunTitleButton(&plain, page, 0, 0);
  TitleButton market;
  market.command = 3;
  market.flags = TITLE_BUTTON_MARKET_MENU;  // no market menu service: nothing is sent
  EXPECT_EQ(RunTitleButton(&market, page, 0, 0), 0);
  EXPECT_EQ(RunTitleButton(&plain, nullptr, 0, 0), 0);
  EXPECT_EQ(page->commands, std::vector<UINT>{30013});
  page->DestroyWindow();
  platform::desktop::Pump();
}

TEST(TitleLoginTest, TheLoginGoesOnlyIntoHttpsAddressesAndIsEscaped) {
  struct Case {
    const char* url;
    const char* expected;
  } cases[] = {
      {"https://info.example/login?u=%username%&p=%password%", "https://info.example/login?u=wang%20li&p=a%26b%3Dc%25"},
      {"HTTPS://info.example/?p=%password%", "HTTPS://info.example/?p=a%26b%3Dc%25"},
      {"http://info.example/?u=%username%&p=%password%", ""},  // never in clear
      {"ftp://info.example/%username%", ""},
      {"http://info.example/news.html", "http://info.example/news.html"},  // asks for nothing
  };
  for (const Case& c : cases) EXPECT_EQ(FillLoginIntoUrl(c.url, "wang li", "a&b=c%"), c.expected) << c.url;

  struct Address {
    const char* url;
    BOOL web;
  } addresses[] = {{"https://a.example/", TRUE}, {"HTTP://A.EXAMPLE", TRUE}, {"file:///etc/passwd", FALSE},
                   {"C:\\Windows\\cmd.exe", FALSE}, {"mailto:a@b", FALSE}, {"", FALSE}};
  for (const Address& a : addresses) EXPECT_EQ(IsWebAddress(a.url), a.web) << a.url;
}

}  // namespace

// The caption's page title in brackets: the caption title, else the page name; blanks are no title.
TEST(CaptionSubTitle, TakesTheFirstTitleWithTextAndBracketsIt) {
  const struct {
    const char* caption;
    const char* page;
    const char* expected;
  } cases[] = {
      {"华实业", "技术分析", "[华实业]"},
      {"", "技术分析", "[技术分析]"},
      {"  ", "技术分析", "[技术分析]"},
      {" ", " ", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ((LPCSTR)MakeCaptionSubTitle(c.caption, c.page), c.expected) << c.caption;
}
