#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "win32/RecordingDC.h"
#include "win32/Windows.h"

using platform::DrawKind;
using platform::RecordingDC;

namespace {

HFONT Font(int height, const char* face = "宋体", int weight = FW_NORMAL) {
  return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, face);
}

SIZE Extent(HDC dc, const std::string& s) {
  SIZE sz{};
  GetTextExtentPoint32(dc, s.data(), (int)s.size(), &sz);
  return sz;
}

bool AnyInk(const RecordingDC& dc, const RECT& r, COLORREF bg) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (dc.Pixel(x, y) != bg && dc.Pixel(x, y) != CLR_INVALID) return true;
  return false;
}

}  // namespace

TEST(Text, ChineseCaptionCentredIsRecordedAndDrawn) {
  RecordingDC dc(200, 60);
  HFONT font = Font(-16);
  SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 160));
  SetBkMode(dc, TRANSPARENT);
  RECT rc{0, 0, 200, 60};
  const std::string caption = "行情分析";
  ASSERT_EQ(caption.size(), 8u);  // four GBK characters
  DrawText(dc, caption.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

  ASSERT_EQ(dc.Calls().size(), 1u);
  const platform::DrawCall& call = dc.Calls()[0];
  EXPECT_EQ(call.kind, DrawKind::Text);
  EXPECT_EQ(call.text, caption);
  EXPECT_EQ(call.textColor, RGB(0, 0, 160));
  SIZE sz = Extent(dc, caption);
  EXPECT_EQ(call.rect.right - call.rect.left, sz.cx);
  // Centred both ways, to within the rounding of an odd remainder.
  EXPECT_NEAR(call.rect.left, 200 - call.rect.right, 1);
  EXPECT_NEAR(call.rect.top, 60 - call.rect.bottom, 1);
  EXPECT_TRUE(AnyInk(dc, call.rect, RGB(255, 255, 255)));
  EXPECT_FALSE(AnyInk(dc, {0, 0, call.rect.left - 2, 60}, RGB(255, 255, 255)));

  ScratchFolder dir;
  std::string png = dir.File("caption.png");
  ASSERT_TRUE(platform::SavePng(dc.Handle(), png.c_str()));
  EXPECT_GT(std::filesystem::file_size(png), 100u);
  if (const char* keep = std::getenv("QV_KEEP_PNG")) std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(Text, MeasuresAreStableAndAdditive) {
  RecordingDC dc(10, 10);
  HFONT font = Font(-12);
  SelectObject(dc, font);
  SIZE one = Extent(dc, "中"), two = Extent(dc, "中文"), a = Extent(dc, "A"), digits = Extent(dc, "12345");
  EXPECT_EQ(two.cx, 2 * one.cx);
  EXPECT_GT(one.cx, a.cx);               // a Chinese character is wider than a Latin letter
  EXPECT_EQ(Extent(dc, "12345").cx, digits.cx);
  EXPECT_EQ(Extent(dc, "").cx, 0);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, one.cy);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_GE(tm.tmHeight, 12);
  // A bigger font is bigger; a positive height asks for the cell height.
  HFONT big = Font(-24);
  SelectObject(dc, big);
  EXPECT_GT(Extent(dc, "中").cx, one.cx);
  HFONT cell = Font(20);
  SelectObject(dc, cell);
  GetTextMetrics(dc, &tm);
  EXPECT_NEAR(tm.tmHeight, 20, 1);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font), DeleteObject(big), DeleteObject(cell);
}

TEST(Text, ExtentExCountsFittingBytesWithoutSplittingCharacters) {
  RecordingDC dc(10, 10);
  HFONT font = Font(-12);
  SelectObject(dc, font);
  int w = Extent(dc, "中").cx;
  std::string s = "中文字";
  int fit = 0;
  int dx[6];
  SIZE sz;
  GetTextExtentExPoint(dc, s.data(), 6, w * 2 + w / 2, &fit, dx, &sz);
  EXPECT_EQ(fit, 4);  // two characters, four bytes
  EXPECT_EQ(dx[0], w);
  EXPECT_EQ(dx[1], w);
  EXPECT_EQ(dx[5], 3 * w);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(Text, AlignmentMovesTheCellAroundTheReferencePoint) {
  struct Case {
    UINT align;
    int dxFactor2;  // left edge offset from x in half widths (0, -1, -2)
    bool baseline, bottom;
  } cases[] = {
      {TA_LEFT | TA_TOP, 0, false, false},
      {TA_RIGHT | TA_TOP, -2, false, false},
      {TA_CENTER | TA_TOP, -1, false, false},
      {TA_LEFT | TA_BASELINE, 0, true, false},
      {TA_LEFT | TA_BOTTOM, 0, false, true},
  };
  for (const Case& c : cases) {
    RecordingDC dc(200, 100);
    HFONT font = Font(-14);
    SelectObject(dc, font);
    SetTextAlign(dc, c.align);
    TextOut(dc, 100, 50, "AB中", 4);
    SIZE sz = Extent(dc, "AB中");
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ASSERT_EQ(dc.Calls().size(), 1u);
    RECT r = dc.Calls()[0].rect;
    EXPECT_EQ(r.left, 100 + c.dxFactor2 * sz.cx / 2) << c.align;
    int top = c.baseline ? 50 - tm.tmAscent : c.bottom ? 50 - tm.tmHeight : 50;
    EXPECT_EQ(r.top, top) << c.align;
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
}

TEST(Text, OpaqueModeFillsTheCellsAndExtTextOutTheRectangle) {
  RecordingDC dc(100, 40);
  HFONT font = Font(-12);
  SelectObject(dc, font);
  SetBkColor(dc, RGB(0, 255, 0));
  SetBkMode(dc, OPAQUE);
  TextOut(dc, 0, 0, "ab", 2);
  EXPECT_EQ(dc.Pixel(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(dc.Pixel(50, 0), RGB(255, 255, 255));
  // ETO_OPAQUE with no text is a solid fill, as FillSolidRect uses it.
  SetBkColor(dc, RGB(255, 0, 0));
  RECT r{60, 20, 70, 30};
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  EXPECT_EQ(dc.Pixel(60, 20), RGB(255, 0, 0));
  EXPECT_EQ(dc.Pixel(69, 29), RGB(255, 0, 0));
  EXPECT_EQ(dc.Pixel(70, 29), RGB(255, 255, 255));
  // ETO_CLIPPED keeps ink inside the rectangle.
  SetBkMode(dc, TRANSPARENT);
  RECT clip{0, 20, 4, 40};
  ExtTextOut(dc, 0, 20, ETO_CLIPPED, &clip, "WWWW", 4, nullptr);
  EXPECT_FALSE(AnyInk(dc, {4, 20, 40, 40}, RGB(255, 255, 255)));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(TextLayout, FlagsLayOutLines) {
  RecordingDC dc(300, 200);
  HFONT font = Font(-12);
  SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  int h = tm.tmHeight;
  int w = Extent(dc, "中").cx;
  struct Case {
    const char* name;
    std::string text;
    int width;
    UINT fmt;
    int lines;
  } cases[] = {
      {"two hard lines", "ab\r\ncd", 200, 0, 2},
      {"single line ignores breaks", "ab\r\ncd", 200, DT_SINGLELINE, 1},
      {"word break at spaces", "aaa bbb ccc", Extent(dc, "aaa bbb").cx + 1, DT_WORDBREAK, 2},
      {"Chinese breaks between characters", "中文中文中文", 4 * w, DT_WORDBREAK, 2},
      {"no break without the flag", "aaa bbb ccc", 10, 0, 1},
  };
  for (const Case& c : cases) {
    RECT rc{0, 0, c.width, 0};
    int got = DrawText(dc, c.text.c_str(), (int)c.text.size(), &rc, c.fmt | DT_CALCRECT);
    EXPECT_EQ(got, c.lines * h) << c.name;
    EXPECT_EQ(rc.bottom, c.lines * h) << c.name;
  }
  // A single line's calculated rectangle is as wide as the text.
  RECT rc{10, 10, 11, 11};
  DrawText(dc, "中文", -1, &rc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(rc.right - rc.left, 2 * w);
  EXPECT_EQ(rc.left, 10);
  EXPECT_TRUE(dc.Calls().empty());  // calculating draws nothing
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(TextLayout, EllipsisAndPrefixKeepWholeCharacters) {
  RecordingDC dc(300, 100);
  HFONT font = Font(-12);
  SelectObject(dc, font);
  int w = Extent(dc, "中").cx;
  int dots = Extent(dc, "...").cx;
  std::string text = "上证指数走势";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s", text.c_str());
  RECT rc{0, 0, 2 * w + dots + w / 2, 20};
  DrawText(dc, buf, -1, &rc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_EQ(std::string(buf), "上证...");
  // "&" underlines the next character and is not drawn; "&&" draws one ampersand.
  RECT r2{0, 40, 300, 60};
  DrawText(dc, "&File", -1, &r2, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(r2.right, Extent(dc, "File").cx);
  RECT r3{0, 40, 300, 60};
  DrawText(dc, "A&&B", -1, &r3, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(r3.right, Extent(dc, "A&B").cx);
  RECT r4{0, 40, 300, 60};
  DrawText(dc, "A&&B", -1, &r4, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(r4.right, Extent(dc, "A&&B").cx);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(Fonts, ObjectsKeepTheirLogFont) {
  LOGFONT lf{};
  lf.lfHeight = -15;
  lf.lfWeight = FW_BOLD;
  lf.lfUnderline = 1;
  std::strcpy(lf.lfFaceName, "楷体_GB2312");
  HFONT f = CreateFontIndirect(&lf);
  LOGFONT back{};
  EXPECT_EQ(GetObject(f, sizeof back, &back), (int)sizeof(LOGFONT));
  EXPECT_EQ(std::memcmp(&lf, &back, sizeof lf), 0);
  RecordingDC dc(10, 10);
  SelectObject(dc, f);
  char face[LF_FACESIZE];
  GetTextFace(dc, sizeof face, face);
  EXPECT_STREQ(face, "楷体_GB2312");
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  int found = 0;
  EnumFontFamilies(dc, "Tahoma", [](const LOGFONT* l, const TEXTMETRIC*, DWORD, LPARAM p) -> int {
    ++*(int*)p;
    return std::strcmp(l->lfFaceName, "Tahoma") == 0;
  }, (LPARAM)&found);
  EXPECT_EQ(found, 1);
}

TEST(Text, EscapementTurnsTheLine) {
  RecordingDC flat(200, 200), up(200, 200);
  HFONT f0 = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  HFONT f90 = CreateFont(-16, 0, 900, 900, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  SelectObject(flat, f0);
  SelectObject(up, f90);
  SIZE sz = Extent(flat, "成交量");
  TextOut(up, 50, 150, "成交量", 6);
  RECT r = up.Calls()[0].rect;
  // Reading upwards from the reference point: the cell lies above it and to its right.
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.bottom, 150);
  EXPECT_EQ(r.top, 150 - sz.cx);
  EXPECT_EQ(r.right - r.left, sz.cy);
  EXPECT_TRUE(AnyInk(up, r, RGB(255, 255, 255)));
  EXPECT_FALSE(AnyInk(up, {0, 0, 200, 150 - sz.cx - 1}, RGB(255, 255, 255)));
  EXPECT_FALSE(AnyInk(up, {0, 151, 200, 200}, RGB(255, 255, 255)));
  SelectObject(flat, GetStockObject(SYSTEM_FONT));
  SelectObject(up, GetStockObject(SYSTEM_FONT));
  DeleteObject(f0), DeleteObject(f90);
}

TEST(Text, MarlettGlyphsAreDrawnByTheLayer) {
  RecordingDC dc(64, 32);
  HFONT marlett = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Marlett");
  SelectObject(dc, marlett);
  SetBkMode(dc, TRANSPARENT);
  EXPECT_EQ(Extent(dc, "r").cx, 16);  // square cells
  TextOut(dc, 0, 0, "6", 1);           // a down triangle: wider at its top than at its bottom
  int top = 0, bottom = 0;
  for (int x = 0; x < 16; ++x) top += dc.Pixel(x, 6) == RGB(0, 0, 0), bottom += dc.Pixel(x, 10) == RGB(0, 0, 0);
  EXPECT_GT(top, bottom);
  TextOut(dc, 20, 0, "0", 1);          // minimise: a bar near the bottom only
  EXPECT_TRUE(AnyInk(dc, {20, 10, 36, 14}, RGB(255, 255, 255)));
  EXPECT_FALSE(AnyInk(dc, {20, 0, 36, 8}, RGB(255, 255, 255)));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(marlett);
}

TEST(Text, DrawStateEmbossesDisabledItemsAndPaintsMonoOnes) {
  struct Case {
    UINT flags;
    COLORREF want;  // the colour of the ink at the item's own place
  } cases[] = {
      {DST_TEXT | DSS_DISABLED, GetSysColor(16 /* COLOR_3DSHADOW */)},
      {DST_TEXT | DSS_MONO, RGB(0, 0, 255)},
  };
  for (const Case& c : cases) {
    RecordingDC dc(80, 30, RGB(212, 208, 200));
    HFONT font = Font(-16);
    SelectObject(dc, font);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    ASSERT_TRUE(DrawState(dc, blue, nullptr, (LPARAM) "口", 0, 4, 4, 0, 0, c.flags));
    int want = 0, other = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 80; ++x) {
        COLORREF p = dc.Pixel(x, y);
        if (p == c.want) ++want;
        else if (p != RGB(212, 208, 200)) ++other;
      }
    EXPECT_GT(want, 10) << c.flags;
    if (c.flags & DSS_DISABLED) {
      EXPECT_GT(other, 0);  // the highlight shows below and right
    } else {
      EXPECT_EQ(other, 0);  // one colour, no antialiasing
    }
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font), DeleteObject(blue);
  }
}

// A grayed item keeps every stroke of its text: each pixel that the plain text inks is inked by
// the disabled drawing too (small CJK glyphs are mostly thin, partly covered strokes).
TEST(Text, DrawStateDisabledTextKeepsEveryStroke) {
  const COLORREF face = RGB(212, 208, 200);
  for (int height : {-12, -13}) {
    RecordingDC plain(60, 24, face), grayed(60, 24, face);
    HFONT font = Font(height);
    SelectObject(plain, font);
    SelectObject(grayed, font);
    SetBkMode(plain, TRANSPARENT);
    SetTextColor(plain, RGB(0, 0, 0));
    TextOut(plain, 2, 2, "业务", 4);
    ASSERT_TRUE(DrawState(grayed, nullptr, nullptr, (LPARAM) "业务", 0, 2, 2, 0, 0, DST_TEXT | DSS_DISABLED));
    const COLORREF shadow = GetSysColor(16 /* COLOR_3DSHADOW */);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 60; ++x) {
        const COLORREF p = plain.Pixel(x, y);
        const int lum = GetRValue(p) + GetGValue(p) + GetBValue(p);
        // A pixel the plain text covers by a third or more.
        if (lum > 3 * 212 * 65 / 100) continue;
        EXPECT_EQ(grayed.Pixel(x, y), shadow) << height << " at " << x << "," << y;
      }
    SelectObject(plain, GetStockObject(SYSTEM_FONT));
    SelectObject(grayed, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
}

TEST(Text, TabsAndTheCurrentPosition) {
  RecordingDC dc(300, 40);
  HFONT font = Font(-12);
  SelectObject(dc, font);
  int a = Extent(dc, "a").cx;
  INT stops[] = {50, 120};
  // Text after a tab starts at the next stop; past the last stop a tab is a plain space.
  DWORD ext = GetTabbedTextExtent(dc, "a\tb\tc", 5, 2, stops);
  EXPECT_EQ(LOWORD(ext), 120 + Extent(dc, "c").cx);
  INT every[] = {40};
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(dc, "a\tb", 3, 1, every)), 40 + Extent(dc, "b").cx);
  // TA_UPDATECP draws at the current position and moves it along.
  SetTextAlign(dc, TA_UPDATECP);
  MoveToEx(dc, 10, 5, nullptr);
  TextOut(dc, 0, 0, "aa", 2);
  TextOut(dc, 0, 0, "a", 1);
  POINT cur;
  GetCurrentPositionEx(dc, &cur);
  EXPECT_EQ(cur.x, 10 + 3 * a);
  EXPECT_EQ(cur.y, 5);
  ASSERT_EQ(dc.Calls().size(), 2u);
  EXPECT_EQ(dc.Calls()[1].rect.left, 10 + 2 * a);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(Recorder, KeepsOneWindowsCallsWithTheirColours) {
  platform::Surface screen;
  screen.Resize(50, 50);
  HWND mine = ValueToHandle<HWND>(0x1234), other = ValueToHandle<HWND>(0x5678);
  platform::DrawRecorder rec(mine);
  HDC a = platform::CreateSurfaceDC(&screen, {0, 0}, platform::Region(RECT{0, 0, 25, 50}), mine);
  HDC b = platform::CreateSurfaceDC(&screen, {25, 0}, platform::Region(RECT{25, 0, 50, 50}), other);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{1, 2, 5, 6};
  FillRect(a, &r, red);
  FillRect(b, &r, red);
  SetTextColor(a, RGB(0, 128, 0));
  TextOut(a, 3, 4, "代码", 4);
  std::vector<platform::DrawCall> calls = rec.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, DrawKind::Fill);
  EXPECT_EQ(calls[0].brushColor, RGB(255, 0, 0));
  EXPECT_EQ(calls[0].rect.left, 1);
  EXPECT_EQ(calls[0].rect.bottom, 6);
  const platform::DrawCall* text = rec.FindText("代码");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->textColor, RGB(0, 128, 0));
  EXPECT_EQ(text->window, mine);
  EXPECT_EQ(text->rect.left, 3);
  EXPECT_EQ(text->face, "宋体");  // the stock system font of the Chinese system
  platform::DestroySurfaceDC(a);
  platform::DestroySurfaceDC(b);
  DeleteObject(red);
}

namespace {

std::vector<COLORREF> Picture(const RecordingDC& dc, int w, int h) {
  std::vector<COLORREF> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(dc.Pixel(x, y));
  return out;
}

}  // namespace

// Lines of text are laid out once per face and text: the same text in two fonts, drawn in turn,
// gives the pictures each gives alone, and a clipped drawing is the unclipped one cut to the clip.
TEST(Text, RepeatedTextsDrawAsTheyDidTheFirstTime) {
  const char* texts[] = {"浦发银行 +10.50", "WWii..", "123456.78"};
  HFONT fonts[] = {Font(-12), Font(-16, "宋体", FW_BOLD), Font(-14, "Arial")};
  auto draw = [&](RecordingDC& dc, HFONT font, const char* text, const RECT* clip) {
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(200, 30, 60));
    ExtTextOut(dc, 3, 2, clip ? ETO_CLIPPED : 0, clip, text, (UINT)strlen(text), nullptr);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
  };
  for (const char* text : texts) {
    std::vector<std::vector<COLORREF>> alone;
    for (HFONT font : fonts) {
      RecordingDC dc(160, 24, RGB(240, 240, 200));
      draw(dc, font, text, nullptr);
      alone.push_back(Picture(dc, 160, 24));
    }
    for (int round = 0; round < 2; ++round)
      for (size_t f = 0; f < std::size(fonts); ++f) {
        RecordingDC dc(160, 24, RGB(240, 240, 200));
        draw(dc, fonts[f], text, nullptr);
        EXPECT_EQ(Picture(dc, 160, 24), alone[f]) << text << " font " << f;
      }
    // One character at a time, each at the pen position the text before it reaches.
    RecordingDC single(160, 24, RGB(240, 240, 200));
    SelectObject(single, fonts[0]);
    SetBkMode(single, TRANSPARENT);
    SetTextColor(single, RGB(200, 30, 60));
    const int length = (int)strlen(text);
    for (int i = 0; i < length;) {
      const int size = (unsigned char)text[i] >= 0x81 && i + 1 < length ? 2 : 1;
      TextOut(single, 3 + Extent(single, std::string(text, (size_t)i)).cx, 2, text + i, size);
      i += size;
    }
    SelectObject(single, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(Picture(single, 160, 24), alone[0]) << text;
    const RECT clip{10, 5, 40, 14};
    RecordingDC cut(160, 24, RGB(240, 240, 200));
    draw(cut, fonts[0], text, &clip);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 160; ++x) {
        const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        ASSERT_EQ(cut.Pixel(x, y), inside ? alone[0][y * 160 + x] : RGB(240, 240, 200)) << text << " " << x << "," << y;
      }
  }
  for (HFONT font : fonts) DeleteObject(font);
}

// A line's coverage, read from white text on black, laid in another colour over a plain
// background (drawn from the line's blended picture) and over a changing one (blended pixel by
// pixel): every pixel is the textbook blend of the colour over what lay there, and a line half
// off the picture's left and bottom edges keeps the pixels of its visible part.
TEST(Text, LinesBlendTheirCoverageOverPlainAndBusyBackgrounds) {
  constexpr int W = 120, H = 40;
  const char* text = "12.34%";
  HFONT font = Font(-16);
  RecordingDC cover(W, H, RGB(0, 0, 0));
  SelectObject(cover, font);
  SetBkMode(cover, TRANSPARENT);
  SetTextColor(cover, RGB(255, 255, 255));
  TextOut(cover, 20, 10, text, (int)strlen(text));
  const COLORREF fg = RGB(250, 60, 7);
  auto blend = [](int f, int b, int a) { return (f * a + b * (255 - a) + 127) / 255; };
  auto expect = [&](COLORREF under, int a) {
    return RGB(blend(GetRValue(fg), GetRValue(under), a), blend(GetGValue(fg), GetGValue(under), a),
               blend(GetBValue(fg), GetBValue(under), a));
  };
  auto busy = [](int x, int y) { return RGB(x * 2, y * 5, (x * y) & 0xFF); };
  int inked = 0;
  // Plain twice (the second from the kept picture), then busy, then plain but for one pixel amid the
  // text's rows.
  const auto odd = [](int x, int y) { return x == 44 && y == 18; };
  for (int pass = 0; pass < 4; ++pass) {
    RecordingDC dc(W, H, RGB(0, 40, 90));
    if (pass == 2)
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) SetPixel(dc, x, y, busy(x, y));
    if (pass == 3) SetPixel(dc, 44, 18, RGB(200, 0, 0));
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fg);
    TextOut(dc, 20, 10, text, (int)strlen(text));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int a = GetRValue(cover.Pixel(x, y));
        inked += a > 0;
        const COLORREF under = pass == 2 ? busy(x, y) : pass == 3 && odd(x, y) ? RGB(200, 0, 0) : RGB(0, 40, 90);
        ASSERT_EQ(dc.Pixel(x, y), expect(under, a)) << "pass " << pass << " at " << x << "," << y;
      }
  }
  EXPECT_GT(inked, 30);
  // Half off the picture: the visible pixels are those of the whole line moved.
  RecordingDC edge(W, H, RGB(0, 40, 90));
  SelectObject(edge, font);
  SetBkMode(edge, TRANSPARENT);
  SetTextColor(edge, fg);
  TextOut(edge, 20 - 45, 10 + 22, text, (int)strlen(text));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int sx = x + 45, sy = y - 22;
      const int a = sx < W && sy >= 0 ? GetRValue(cover.Pixel(sx, sy)) : 0;
      ASSERT_EQ(edge.Pixel(x, y), expect(RGB(0, 40, 90), a)) << "edge at " << x << "," << y;
    }
  for (HDC dc : {(HDC)cover, (HDC)edge}) SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

// A text's first drawing goes glyph by glyph, later ones from its laid-out mask: over a background
// that is plain on one side and changing on the other, in two colours, each drawing of a text
// never drawn before gives the pixels its later drawings give.
TEST(Text, FirstDrawingsGiveThePixelsOfLaterOnes) {
  constexpr int W = 140, H = 24;
  const char* texts[] = {"-0.57%", "34125.6", "WWii..AV", "平安银行"};
  HFONT fonts[] = {Font(-12), Font(-15, "宋体", FW_BOLD), Font(-14, "Arial")};
  const COLORREF colours[] = {RGB(255, 60, 60), RGB(0, 230, 230)};
  auto picture = [&](HFONT font, const char* text, COLORREF fg) {
    RecordingDC dc(W, H, RGB(0, 0, 0));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < 30; ++x) SetPixel(dc, x, y, RGB(x * 8, y * 9, (x * y) & 0xFF));
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fg);
    TextOut(dc, 4, 3, text, (int)strlen(text));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    return Picture(dc, W, H);
  };
  for (const char* text : texts)
    for (size_t f = 0; f < std::size(fonts); ++f) {
      std::vector<std::vector<COLORREF>> drawings;
      for (int round = 0; round < 3; ++round)
        for (COLORREF fg : colours) drawings.push_back(picture(fonts[f], text, fg));
      for (size_t i = 2; i < drawings.size(); ++i)
        EXPECT_EQ(drawings[i], drawings[i % 2]) << text << " font " << f << " drawing " << i;
      EXPECT_NE(drawings[0], drawings[1]) << text;
    }
  for (HFONT font : fonts) DeleteObject(font);
}

// A text drawn for the first time under a clip of many rectangles (a report's changed cells), in a
// colour whose table over the background is made already: every pixel the clip lets through is the
// textbook blend of the colour by the glyphs' coverage, whether one rectangle holds the whole text
// or the text is cut between two of them; the rest stays as it was.
TEST(Text, FirstDrawingsUnderAClipOfManyRectanglesBlendAsTheTextbookSays) {
  constexpr int W = 140, H = 40;
  const COLORREF under = RGB(0, 40, 90), fg = RGB(250, 60, 7);
  HFONT font = Font(-16);
  auto blend = [](int f, int b, int a) { return (f * a + b * (255 - a) + 127) / 255; };
  struct Case {
    const char* text;  // never drawn before as a whole
    std::vector<RECT> clip;
  } cases[] = {
      {"98.7601", {{0, 0, W, 6}, {10, 6, 100, 34}, {110, 6, W, 34}}},
      {"98.7602", {{0, 0, W, 6}, {10, 6, 45, 34}, {45, 6, 100, 34}, {110, 6, W, 34}}},
      {"98.7603", {{10, 6, 45, 20}, {60, 6, 100, 34}}},
  };
  for (const Case& c : cases) {
    // The coverage, one character at a time at the pen position the text before it reaches.
    RecordingDC cover(W, H, RGB(0, 0, 0));
    SelectObject(cover, font);
    SetBkMode(cover, TRANSPARENT);
    SetTextColor(cover, RGB(255, 255, 255));
    const int length = (int)strlen(c.text);
    for (int i = 0; i < length; ++i) TextOut(cover, 20 + Extent(cover, std::string(c.text, (size_t)i)).cx, 10, c.text + i, 1);
    RecordingDC dc(W, H, under);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fg);
    TextOut(dc, 0, 20, "00000000", 8);  // the colour's table over the background, made beforehand
    HBRUSH plain = CreateSolidBrush(under);
    RECT all{0, 0, W, H};
    FillRect(dc, &all, plain);
    DeleteObject(plain);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : c.clip) {
      HRGN part = CreateRectRgnIndirect(&r);
      CombineRgn(region, region, part, RGN_OR);
      DeleteObject(part);
    }
    SelectClipRgn(dc, region);
    TextOut(dc, 20, 10, c.text, length);
    SelectClipRgn(dc, nullptr);
    int inked = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool shown = PtInRegion(region, x, y);
        const int a = shown ? GetRValue(cover.Pixel(x, y)) : 0;
        inked += a > 0;
        const COLORREF want = RGB(blend(GetRValue(fg), GetRValue(under), a), blend(GetGValue(fg), GetGValue(under), a),
                                  blend(GetBValue(fg), GetBValue(under), a));
        ASSERT_EQ(dc.Pixel(x, y), want) << c.text << " at " << x << "," << y;
      }
    EXPECT_GT(inked, 30) << c.text;
    DeleteObject(region);
    for (HDC d : {(HDC)cover, (HDC)dc}) SelectObject(d, GetStockObject(SYSTEM_FONT));
  }
  DeleteObject(font);
}

// Texts never drawn before, over plain backgrounds of colours never written on before, in two
// faces and colours, a second one at once beside the first: each pixel is the textbook blend of
// the colour by the coverage of each glyph over it in turn, and the pixels around the texts keep
// the background.
TEST(Text, NewTextsOverPlainBackgroundsBlendAsTheTextbookSays) {
  constexpr int W = 150, H = 30;
  HFONT fonts[] = {Font(-13), Font(-17, "Arial", FW_BOLD)};
  const COLORREF backgrounds[] = {RGB(3, 5, 7), RGB(70, 20, 110)}, colours[] = {RGB(255, 80, 80), RGB(20, 240, 200)};
  auto blend = [](int f, int b, int a) { return (f * a + b * (255 - a) + 127) / 255; };
  int serial = 0;
  for (HFONT font : fonts)
    for (COLORREF under : backgrounds)
      for (COLORREF fg : colours) {
        const std::string texts[] = {"7" + std::to_string(4310 + serial++) + ".5%", std::to_string(86 + serial++)};
        RecordingDC dc(W, H, under);
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, fg);
        std::vector<COLORREF> want((size_t)W * H, under);
        int x = 6, inked = 0;
        for (const std::string& text : texts) {
          // Each character's coverage on its own, at the pen position the text before it reaches,
          // blended over what the characters before it left.
          for (size_t i = 0; i < text.size(); ++i) {
            RecordingDC cover(W, H, RGB(0, 0, 0));
            SelectObject(cover, font);
            SetBkMode(cover, TRANSPARENT);
            SetTextColor(cover, RGB(255, 255, 255));
            TextOut(cover, x + Extent(cover, text.substr(0, i)).cx, 8, &text[i], 1);
            for (int y = 0; y < H; ++y)
              for (int px = 0; px < W; ++px) {
                const int a = GetRValue(cover.Pixel(px, y));
                if (a == 0) continue;
                ++inked;
                COLORREF& w = want[(size_t)y * W + px];
                w = RGB(blend(GetRValue(fg), GetRValue(w), a), blend(GetGValue(fg), GetGValue(w), a),
                        blend(GetBValue(fg), GetBValue(w), a));
              }
            SelectObject(cover, GetStockObject(SYSTEM_FONT));
          }
          TextOut(dc, x, 8, text.data(), (int)text.size());
          x += Extent(dc, text).cx + 3;
        }
        EXPECT_GT(inked, 40);
        for (int y = 0; y < H; ++y)
          for (int px = 0; px < W; ++px) ASSERT_EQ(dc.Pixel(px, y), want[(size_t)y * W + px]) << texts[0] << " at " << px << "," << y;
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
      }
  for (HFONT font : fonts) DeleteObject(font);
}

// Underlined and struck-out lines, drawn again and again over a plain and over a changing
// background and through a clip: each pixel is the textbook blend of every glyph's coverage (read
// from the same face without rules) over what lay there, with the rule rows (read from spaces,
// which ink nothing else) in the text colour under each character's advance.
TEST(Text, RuledLinesBlendTheirGlyphsAndLayTheirRules) {
  constexpr int W = 160, H = 30, X = 7, Y = 6;
  const char* texts[] = {"89", "12.34%", "浦发 W."};
  const COLORREF fg = RGB(230, 40, 20), plain = RGB(0, 0, 0);
  auto blend = [](int f, int b, int a) { return (f * a + b * (255 - a) + 127) / 255; };
  auto busy = [](int x, int y) { return RGB(x * 3 & 0xFF, 90 + y, (x * y) & 0xFF); };
  const RECT clip{X + 3, 0, X + 30, Y + 14};
  struct Rule {
    BYTE underline, strike;
  };
  for (const Rule rule : {Rule{1, 0}, Rule{0, 1}, Rule{1, 1}}) {
    HFONT ruled = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, rule.underline, rule.strike, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    HFONT bare = Font(-13);
    // The rule rows: what a line of spaces inks.
    RecordingDC spaces(W, H, RGB(0, 0, 0));
    SelectObject(spaces, ruled);
    SetBkMode(spaces, TRANSPARENT);
    SetTextColor(spaces, RGB(255, 255, 255));
    TextOut(spaces, X, Y, "    ", 4);
    std::vector<int> ruleRows;
    for (int y = 0; y < H; ++y)
      if (spaces.Pixel(X + 1, y) == RGB(255, 255, 255)) ruleRows.push_back(y);
    ASSERT_EQ(ruleRows.empty(), false);
    for (const char* text : texts) {
      const std::string s = text;
      // The characters' pen positions and advances, and each one's coverage alone.
      RecordingDC measure(10, 10);
      SelectObject(measure, bare);
      std::vector<std::pair<size_t, size_t>> chars;  // offset, length
      for (size_t i = 0; i < s.size(); i += (unsigned char)s[i] >= 0x81 ? 2 : 1)
        chars.emplace_back(i, (unsigned char)s[i] >= 0x81 ? 2 : 1);
      std::vector<std::vector<int>> covers;
      std::vector<std::pair<int, int>> spans;  // each character's advance on the line
      for (const auto& [at, size] : chars) {
        const int pen = X + Extent(measure, s.substr(0, at)).cx;
        spans.emplace_back(pen, X + Extent(measure, s.substr(0, at + size)).cx);
        RecordingDC one(W, H, RGB(0, 0, 0));
        SelectObject(one, bare);
        SetBkMode(one, TRANSPARENT);
        SetTextColor(one, RGB(255, 255, 255));
        TextOut(one, pen, Y, s.data() + at, (int)size);
        std::vector<int> a((size_t)W * H);
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x) a[(size_t)y * W + x] = GetRValue(one.Pixel(x, y));
        covers.push_back(std::move(a));
        SelectObject(one, GetStockObject(SYSTEM_FONT));
      }
      for (int pass = 0; pass < 4; ++pass) {  // plain thrice (the first, then from the mask), busy, clipped
        const bool changing = pass == 2, clipped = pass == 3;
        RecordingDC dc(W, H, plain);
        if (changing)
          for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) SetPixel(dc, x, y, busy(x, y));
        SelectObject(dc, ruled);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, fg);
        ExtTextOut(dc, X, Y, clipped ? ETO_CLIPPED : 0, clipped ? &clip : nullptr, s.data(), (UINT)s.size(), nullptr);
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x) {
            COLORREF want = changing ? busy(x, y) : plain;
            const bool shown = !clipped || (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom);
            if (shown) {
              for (const auto& a : covers)
                if (const int c = a[(size_t)y * W + x])
                  want = RGB(blend(GetRValue(fg), GetRValue(want), c), blend(GetGValue(fg), GetGValue(want), c),
                             blend(GetBValue(fg), GetBValue(want), c));
              for (const auto& [from, to] : spans)
                if (x >= from && x < to && std::find(ruleRows.begin(), ruleRows.end(), y) != ruleRows.end()) want = fg;
            }
            ASSERT_EQ(dc.Pixel(x, y), want) << text << " pass " << pass << " rules " << (int)rule.underline
                                            << (int)rule.strike << " at " << x << "," << y;
          }
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
      }
      SelectObject(measure, GetStockObject(SYSTEM_FONT));
    }
    SelectObject(spaces, GetStockObject(SYSTEM_FONT));
    DeleteObject(ruled);
    DeleteObject(bare);
  }
}

// A report cell's number drawn again and again (from its kept blended picture) over a background
// that changes colour partway down its rows, in turn in two text colours over two pairs of
// colours: the rows over the first colour are copied from the picture, the rest blended, and every
// pixel is the textbook blend of the colour by the line's coverage over what lay there, whatever
// picture the drawings before kept.
TEST(Text, KeptPicturesHoldOnlyOverTheBackgroundTheyWereBlendedOver) {
  constexpr int W = 90, H = 26;
  const char* text = "4217.36";
  const RECT cell{4, 2, 84, 24};
  const UINT format = DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX;
  HFONT font = Font(-16);
  RecordingDC cover(W, H, RGB(0, 0, 0));
  SelectObject(cover, font);
  SetBkMode(cover, TRANSPARENT);
  SetTextColor(cover, RGB(255, 255, 255));
  RECT box = cell;
  DrawText(cover, text, -1, &box, format);
  int top = H, bottom = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (GetRValue(cover.Pixel(x, y)) > 0) top = std::min(top, y), bottom = std::max(bottom, y + 1);
  ASSERT_LT(top + 4, bottom);
  auto blend = [](int f, int b, int a) { return (f * a + b * (255 - a) + 127) / 255; };
  const COLORREF pairs[][2] = {{RGB(0, 0, 0), RGB(0, 0, 90)}, {RGB(30, 30, 30), RGB(0, 0, 0)}};
  const COLORREF colours[] = {RGB(255, 70, 70), RGB(0, 230, 120)};
  // The second background starts past the first inked row, midway, at the first one, and nowhere.
  const int splits[] = {top + 1, (top + bottom) / 2, top, H};
  for (int round = 0; round < 2; ++round)
    for (const auto& pair : pairs)
      for (COLORREF fg : colours)
        for (int split : splits) {
          RecordingDC dc(W, H, pair[0]);
          HBRUSH lower = CreateSolidBrush(pair[1]);
          const RECT under{0, split, W, H};
          FillRect(dc, &under, lower);
          DeleteObject(lower);
          SelectObject(dc, font);
          SetBkMode(dc, TRANSPARENT);
          SetTextColor(dc, fg);
          box = cell;
          DrawText(dc, text, -1, &box, format);
          for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
              const COLORREF back = y < split ? pair[0] : pair[1];
              const int a = GetRValue(cover.Pixel(x, y));
              const COLORREF want = RGB(blend(GetRValue(fg), GetRValue(back), a), blend(GetGValue(fg), GetGValue(back), a),
                                        blend(GetBValue(fg), GetBValue(back), a));
              ASSERT_EQ(dc.Pixel(x, y), want) << "split " << split << " at " << x << "," << y;
            }
          SelectObject(dc, GetStockObject(SYSTEM_FONT));
        }
  SelectObject(cover, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}
