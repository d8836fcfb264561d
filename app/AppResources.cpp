#include "app/AppResources.h"

#include "app/MainFrm.h"
#include <vector>

#include "chartbase/FormulaEnvironment.h"
#include "uikit/UikitBitmaps.h"
#include "win32/Dialogs.h"
#include "win32/Resources.h"
#include "win32/StringTable.h"

namespace {

// The main menu. Market entries of the first popup carry the trailing blank the filters trim; they
// open the report of their market class through the page frame's market-report commands.
const platform::MenuEntry kMainMenu[] = {
    {MF_POPUP, 0, "系统(&F)"},
    {MF_STRING, ID_FILE_OPEN, "打开页面(&O)..."},
    {MF_STRING, ID_FILE_NEW_FRAME, "新建行情窗口(&N)"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_PRINT_SETUP, "打印设置(&R)..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_EXIT, "退出系统(&X)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "报价(&Q)"},
    {MF_STRING, 28768, "沪深排名 "},
    {MF_STRING, 28770, "国内期货 "},
    {MF_STRING, 28770, "股指期货 "},
    {MF_STRING, 28769, "香港股市 "},
    {MF_STRING, 28769, "港股综合排名 "},
    {MF_STRING, 28771, "国际市场 "},
    {MF_STRING, 28772, "外汇市场 "},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "资讯(&I)"},
    {MF_STRING, 28508, "资讯树\tCtrl+F1"},
    {MF_STRING, 28509, "资讯检索"},
    {MF_STRING, 28510, "资讯收藏夹"},
    {MF_STRING, 28512, "实时解盘"},
    {MF_STRING, ID_SYSTEM_INFO_MENU, "服务端没有定制项目"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "扩展(&E)"},
    {MF_STRING, ID_MAIN_MENU_ADDITIONS, "无定义"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "服务(&S)"},
    {MF_STRING, ID_SERVICE_TREE_MENU, "用户服务"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "窗口(&W)"},
    {MF_STRING, ID_WINDOW_CASCADE, "层叠(&C)"},
    {MF_STRING, ID_WINDOW_TILE_HORZ, "水平平铺(&H)"},
    {MF_STRING, ID_WINDOW_TILE_VERT, "垂直平铺(&V)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "帮助(&H)"},
    {MF_STRING, ID_HELP_TOPICS, "帮助主题"},
    {MF_STRING, ID_APP_AGREEMENT, "客户协议..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_ABOUT, "关于...(&A)"},
    {MF_END, 0, nullptr},
};

const platform::StringEntry kStrings[] = {
    {IDR_MAINFRAME, "QvCorvanex证券分析系统"},
    {IDS_VERSION_TEXT, "7.07.11.59"},
};

// The main tool bar: the main button strip's commands, 16 x 15 images.
const WORD kMainToolBar[] = {1, 16, 15, 11, 29878, 30013, 29849, 29862, 29981, 29974, 29864, 29874, 29869, 29870, 30006};

// A packed 24-bit DIB of the given size, pixel by pixel.
template <class Pixel>
std::vector<BYTE> PackedDib(int width, int height, Pixel pixel) {
  const int stride = (width * 3 + 3) & ~3;
  std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + (size_t)stride * height);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = 24;
  header->biCompression = BI_RGB;
  BYTE* bits = dib.data() + sizeof(BITMAPINFOHEADER);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      BYTE* p = bits + (size_t)(height - 1 - y) * stride + x * 3;
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  return dib;
}

// Its image strip: one coloured glyph a button on the grey that the bar takes as transparent.
std::vector<BYTE> MainToolBarImages() {
  const int count = kMainToolBar[3], cx = 16, cy = 15;
  static const COLORREF kColours[] = {RGB(200, 30, 30), RGB(30, 120, 200), RGB(20, 150, 60), RGB(160, 60, 170)};
  return PackedDib(cx * count, cy, [&](int x, int y) -> COLORREF {
    const int cell = x / cx, px = x % cx, py = y;
    if (px < 2 || px > 13 || py < 2 || py > 12) return RGB(192, 192, 192);
    // A frame with a bar chart of the cell's own heights inside.
    const BOOL edge = px == 2 || px == 13 || py == 2 || py == 12;
    const int bar = (px - 3) / 3, height = 2 + (cell * 3 + bar * 5) % 8;
    if (edge) return RGB(64, 64, 64);
    if ((px - 3) % 3 != 2 && 12 - py <= height) return kColours[(cell + bar) % 4];
    return RGB(255, 255, 255);
  });
}

// The shared image list of lists, trees, chart marks and the status strip: 16 x 16 images on the
// list's mask colour. Images drawn: 9 a note (sectors, prompts), 22 an information mark, 56 the
// information sign, and the connection states 71 connected, 72 transferring, 73 offline, 104
// connected while other configured sites are not. The others stay empty (transparent).
constexpr int kSharedImageCount = 128;
constexpr COLORREF kSharedImageMask = RGB(0, 128, 128);

struct Glyph {
  int index;
  const char* rows[16];
};

const Glyph kSharedGlyphs[] = {
    {9, {"................", "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwkkkkkwkwk...",
         "..kwwwwwwwkkkk..", "..kwkkkkkkwwwk..", "..kwwwwwwwwwwk..", "..kwkkkkkkkwwk..",
         "..kwwwwwwwwwwk..", "..kwkkkkkkkwwk..", "..kwwwwwwwwwwk..", "..kwkkkkkwwwwk..",
         "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..", "................", "................"}},
    {22, {"kkkkkkkkk.......", "kYYYYYYYk.......", "kYYYkYYYk.......", "kYYYYYYYk.......",
          "kYYkkYYYk.......", "kYYYkYYYk.......", "kYYYkYYYk.......", "kYYYkYYYk.......",
          "kYYkkkYYk.......", "kYYYYYYYk.......", "kkkkkkkkk.......", "....k...........",
          "....k...........", "................", "................", "................"}},
    {56, {"................", ".....BBBBBB.....", "...BBBBBBBBBB...", "..BBBBBwwBBBBB..",
          "..BBBBBwwBBBBB..", ".BBBBBBBBBBBBBB.", ".BBBBBwwwBBBBBB.", ".BBBBBBwwBBBBBB.",
          ".BBBBBBwwBBBBBB.", ".BBBBBBwwBBBBBB.", ".BBBBBBwwBBBBBB.", "..BBBBwwwwBBBB..",
          "..BBBBBBBBBBBB..", "...BBBBBBBBBB...", ".....BBBBBB.....", "................"}},
    // Two screens joined by a line: the screens say the state.
    {71, {"................", "kkkkkkk.........", "kGGGGGk.........", "kGGGGGk.........",
          "kGGGGGk.........", "kkkkkkk.........", "...k............", "...kkkkkkkkkk...",
          "............k...", ".........kkkkkkk", ".........kGGGGGk", ".........kGGGGGk",
          ".........kGGGGGk", ".........kkkkkkk", "...........kkk..", "................"}},
    {72, {"................", "kkkkkkk.........", "kYYYYYk.........", "kYYYYYk.........",
          "kYYYYYk.........", "kkkkkkk.........", "...k............", "...kkkkkkkkkk...",
          "............k...", ".........kkkkkkk", ".........kGGGGGk", ".........kGGGGGk",
          ".........kGGGGGk", ".........kkkkkkk", "...........kkk..", "................"}},
    {73, {"................", "kkkkkkk.........", "klllllk.........", "klllllk.........",
          "klllllk.........", "kkkkkkk.........", "...k..R...R.....", "...kkkkRkRkkk...",
          "........R...k...", ".......RkRkkkkkk", "......R..kllllgk", ".........kllllgk",
          ".........kllllgk", ".........kkkkkkk", "...........kkk..", "................"}},
    {104, {"................", "kkkkkkk.........", "kGGGGGk.........", "kGGGGGk.........",
           "kGGGGGk.........", "kkkkkkk.........", "...k............", "...kkkkkkkkkk...",
           "............k...", ".........kkkkkkk", ".........kOOOOOk", ".........kOOOOOk",
           ".........kOOOOOk", ".........kkkkkkk", "...........kkk..", "................"}},
};

COLORREF GlyphColour(char c) {
  switch (c) {
    case 'k': return RGB(0, 0, 0);
    case 'w': return RGB(255, 255, 255);
    case 'g': return RGB(128, 128, 128);
    case 'l': return RGB(192, 192, 192);
    case 'G': return RGB(0, 200, 0);
    case 'Y': return RGB(255, 210, 0);
    case 'R': return RGB(220, 0, 0);
    case 'B': return RGB(0, 70, 200);
    case 'O': return RGB(255, 140, 0);
    default: return kSharedImageMask;
  }
}

std::vector<BYTE> SharedImages() {
  const Glyph* byIndex[kSharedImageCount] = {};
  for (const Glyph& glyph : kSharedGlyphs) byIndex[glyph.index] = &glyph;
  return PackedDib(16 * kSharedImageCount, 16, [&](int x, int y) -> COLORREF {
    const Glyph* glyph = byIndex[x / 16];
    return glyph ? GlyphColour(glyph->rows[y][x % 16]) : kSharedImageMask;
  });
}

}  // namespace

namespace app {

void RegisterAppResources() {
  // Every market class's variant shows the same entries; the filters prune them per class.
  for (UINT id : {(UINT)IDR_MAINFRAME, IDR_MAIN_MENU_BASE + 1, IDR_MAIN_MENU_BASE + 2, IDR_MAIN_MENU_BASE + 3,
                  IDR_MAIN_MENU_BASE + 5})
    platform::RegisterMenu(id, kMainMenu);
  platform::RegisterStrings(kStrings);
  RegisterUikitBitmaps();  // makes bitmap resources loadable by id
  if (::FindResource(nullptr, MAKEINTRESOURCE(IDR_MAIN_TOOLBAR), RT_TOOLBAR) == nullptr)
    platform::RegisterResource(nullptr, RT_TOOLBAR, MAKEINTRESOURCE(IDR_MAIN_TOOLBAR), kMainToolBar, sizeof kMainToolBar);
  if (::FindResource(nullptr, MAKEINTRESOURCE(IDR_MAIN_TOOLBAR), RT_BITMAP) == nullptr) {
    static const std::vector<BYTE> images = MainToolBarImages();
    platform::RegisterResource(nullptr, RT_BITMAP, MAKEINTRESOURCE(IDR_MAIN_TOOLBAR), images.data(), images.size());
  }
  if (::FindResource(nullptr, MAKEINTRESOURCE(IDB_SHARED_IMAGES), RT_BITMAP) == nullptr) {
    static const std::vector<BYTE> images = SharedImages();
    platform::RegisterResource(nullptr, RT_BITMAP, MAKEINTRESOURCE(IDB_SHARED_IMAGES), images.data(), images.size());
  }
}

}  // namespace app
