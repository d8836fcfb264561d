#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "win32/CopyPictures.h"
#include "win32/PenPixels.h"
#include "win32/RecordingDC.h"
#include "win32/Windows.h"

using platform::RecordingDC;

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);

std::vector<COLORREF> Snapshot(HDC dc, int w, int h) {
  std::vector<COLORREF> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(GetPixel(dc, x, y));
  return out;
}

int CountColor(HDC dc, int w, int h, COLORREF c) {
  int n = 0;
  for (COLORREF p : Snapshot(dc, w, h)) n += p == c;
  return n;
}

// A top-down 32-bit picture's header.
BITMAPINFO TopDown32(int w, int h) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  return info;
}

// A 32-bit top-down picture whose pixel (x, y) is pixel(x, y), selected into a memory DC made
// like `like`: the source of a blit test.
class SourcePicture {
 public:
  template <class Pixel>
  SourcePicture(HDC like, int w, int h, Pixel&& pixel) : m_dc(CreateCompatibleDC(like)) {
    BITMAPINFO info = TopDown32(w, h);
    void* bits = nullptr;
    m_dib = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (m_dib == nullptr) return;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) static_cast<uint32_t*>(bits)[y * w + x] = pixel(x, y);
    m_old = SelectObject(m_dc, m_dib);
  }
  ~SourcePicture() {
    if (m_dib) SelectObject(m_dc, m_old), DeleteObject(m_dib);
    DeleteDC(m_dc);
  }
  SourcePicture(const SourcePicture&) = delete;
  SourcePicture& operator=(const SourcePicture&) = delete;
  bool Ok() const { return m_dib != nullptr; }
  operator HDC() const { return m_dc; }

 private:
  HDC m_dc;
  HBITMAP m_dib = nullptr;
  HGDIOBJ m_old = nullptr;
};

// The colour a 0x??RRGGBB pixel shows.
COLORREF ColorOfPixel(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// The same numbers from the same seed on every run.
struct SeededNumbers {
  unsigned seed;
  int operator()(int range) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 8) % (unsigned)range);
  }
};

// The union of `rects` as a region (the caller deletes it).
HRGN RegionOf(const std::vector<RECT>& rects) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rects) {
    HRGN piece = CreateRectRgnIndirect(&r);
    CombineRgn(region, region, piece, RGN_OR);
    DeleteObject(piece);
  }
  return region;
}

// A destination made ready as a paint leaves it: a clip of `clip`'s rectangles (none: no clip), the
// window origin at `origin`, and a mapping that doubles when `doubled`; and made plain again, so
// that every pixel is read back.
void PrepareDestination(HDC dc, const std::vector<RECT>& clip, POINT origin, bool doubled) {
  if (!clip.empty()) {
    HRGN region = RegionOf(clip);
    SelectClipRgn(dc, region);
    DeleteObject(region);
  }
  SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
  if (doubled) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 2, 2, nullptr);
  }
}
void PlainDestination(HDC dc) {
  SelectClipRgn(dc, nullptr);
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
}

// Marks the pixels of the textbook walk (Bresenham) from a to b, b left out, that lie in `clip`.
void MarkWalk(std::vector<bool>& want, int width, POINT a, POINT b, const RECT& clip) {
  long long dx = std::llabs((long long)b.x - a.x), dy = -std::llabs((long long)b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  long long err = dx + dy, x = a.x, y = a.y;
  while (x != b.x || y != b.y) {
    if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) want[y * width + x] = true;
    const long long e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

}  // namespace

TEST(Lines, EndPointIsNotDrawn) {
  struct Case {
    POINT a, b;
    int pixels;
  } cases[] = {
      {{2, 5}, {12, 5}, 10},  // horizontal
      {{5, 2}, {5, 12}, 10},  // vertical
      {{2, 2}, {12, 12}, 10}, // diagonal
      {{12, 3}, {2, 7}, 10},  // shallow, right to left
      {{4, 4}, {4, 4}, 0},    // a point: nothing
  };
  for (const Case& c : cases) {
    RecordingDC dc(16, 16);
    MoveToEx(dc, c.a.x, c.a.y, nullptr);
    LineTo(dc, c.b.x, c.b.y);
    EXPECT_EQ(CountColor(dc, 16, 16, kBlack), c.pixels) << c.a.x << "," << c.a.y;
    EXPECT_EQ(dc.Pixel(c.b.x, c.b.y), kWhite);
    if (c.pixels) {
      EXPECT_EQ(dc.Pixel(c.a.x, c.a.y), kBlack);
    }
    POINT cur;
    GetCurrentPositionEx(dc, &cur);
    EXPECT_EQ(cur.x, c.b.x);
    EXPECT_EQ(cur.y, c.b.y);
  }
}

TEST(Lines, XorPenDrawnTwiceRestoresThePixels) {
  RecordingDC dc(40, 40);
  // A busy background so a wrong ROP shows anywhere.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) SetPixel(dc, x, y, RGB(x * 6, y * 6, (x ^ y) * 4));
  std::vector<COLORREF> before = Snapshot(dc, 40, 40);
  struct Pen {
    int style, width;
  } pens[] = {{PS_SOLID, 1}, {PS_DOT, 1}, {PS_DASHDOT, 1}, {PS_SOLID, 5}};
  for (const Pen& p : pens) {
    HPEN pen = CreatePen(p.style, p.width, RGB(200, 30, 90));
    HGDIOBJ old = SelectObject(dc, pen);
    SetROP2(dc, R2_XORPEN);
    POINT path[] = {{3, 3}, {35, 10}, {20, 36}, {3, 3}};
    Polyline(dc, path, 4);
    EXPECT_NE(Snapshot(dc, 40, 40), before) << p.style << "/" << p.width;
    Polyline(dc, path, 4);
    EXPECT_EQ(Snapshot(dc, 40, 40), before) << p.style << "/" << p.width;
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

// Dashes run along the line whatever its direction: 18 on, 6 off, the gaps in the background
// colour only when the background is opaque, and no other pixel touched.
TEST(Lines, StyledPenLeavesGapsOpaqueOrTransparent) {
  const struct {
    POINT a, b;
  } lines[] = {{{0, 1}, {48, 1}}, {{50, 48}, {50, 0}}, {{2, 3}, {50, 51}}};
  for (const auto& line : lines)
    for (int mode : {TRANSPARENT, OPAQUE}) {
      RecordingDC dc(60, 60, RGB(0, 0, 255));
      HPEN pen = CreatePen(PS_DASH, 1, kRed);
      SelectObject(dc, pen);
      SetBkMode(dc, mode);
      SetBkColor(dc, RGB(0, 255, 0));
      IntersectClipRect(dc, 0, 0, 58, 58);
      MoveToEx(dc, line.a.x, line.a.y, nullptr);
      LineTo(dc, line.b.x, line.b.y);
      const int dx = (line.b.x > line.a.x) - (line.b.x < line.a.x), dy = (line.b.y > line.a.y) - (line.b.y < line.a.y);
      int red = 0, green = 0, at = 0;
      for (POINT p = line.a; p.x != line.b.x || p.y != line.b.y; p.x += dx, p.y += dy, ++at) {
        const COLORREF want = at % 24 < 18 ? kRed : mode == OPAQUE ? RGB(0, 255, 0) : RGB(0, 0, 255);
        EXPECT_EQ(dc.Pixel(p.x, p.y), want) << line.a.x << "," << line.a.y << " pixel " << at;
        red += dc.Pixel(p.x, p.y) == kRed, green += dc.Pixel(p.x, p.y) == RGB(0, 255, 0);
      }
      EXPECT_EQ(red, 36);  // two dashes of 18
      EXPECT_EQ(green, mode == OPAQUE ? 12 : 0);
      int untouched = 0;
      for (int y = 0; y < 58; ++y)
        for (int x = 0; x < 58; ++x) untouched += dc.Pixel(x, y) == RGB(0, 0, 255);
      EXPECT_EQ(untouched, 58 * 58 - red - green);
      SelectObject(dc, GetStockObject(BLACK_PEN));
      DeleteObject(pen);
    }
}

TEST(Shapes, RectangleIsInclusiveExclusive) {
  RecordingDC dc(20, 20);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(dc, red);
  Rectangle(dc, 2, 3, 10, 8);
  // Border on columns 2 and 9, rows 3 and 7; inside red; nothing at x = 10 or y = 8.
  EXPECT_EQ(dc.Pixel(2, 3), kBlack);
  EXPECT_EQ(dc.Pixel(9, 7), kBlack);
  EXPECT_EQ(dc.Pixel(5, 5), kRed);
  EXPECT_EQ(dc.Pixel(10, 5), kWhite);
  EXPECT_EQ(dc.Pixel(5, 8), kWhite);
  EXPECT_EQ(CountColor(dc, 20, 20, kBlack) + CountColor(dc, 20, 20, kRed), 8 * 5);

  RECT r{12, 12, 15, 14};
  FillRect(dc, &r, red);
  EXPECT_EQ(CountColor(dc, 20, 20, kRed), 6 * 3 + 3 * 2);
  // With a null pen the fill loses its last row and column.
  SelectObject(dc, GetStockObject(NULL_PEN));
  RecordingDC dc2(20, 20);
  SelectObject(dc2, GetStockObject(NULL_PEN));
  SelectObject(dc2, red);
  Rectangle(dc2, 0, 0, 5, 5);
  EXPECT_EQ(CountColor(dc2, 20, 20, kRed), 16);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc2, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST(Shapes, EllipseStaysInsideItsBox) {
  RecordingDC dc(30, 30);
  Ellipse(dc, 5, 5, 25, 15);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if (x < 5 || x >= 25 || y < 5 || y >= 15) {
        EXPECT_EQ(dc.Pixel(x, y), kWhite) << x << "," << y;
      }
  EXPECT_EQ(dc.Pixel(5, 10), kBlack);   // touches the left side
  EXPECT_EQ(dc.Pixel(15, 5), kBlack);   // and the top
  EXPECT_EQ(dc.Pixel(5, 5), kWhite);    // not the corner
}

TEST(Shapes, PieWithCoincidentRadialsIsAFullEllipse) {
  RecordingDC full(30, 30), ell(30, 30);
  HBRUSH b = CreateSolidBrush(kRed);
  SelectObject(full, b);
  SelectObject(ell, b);
  Pie(full, 0, 0, 30, 30, 30, 15, 30, 15);
  Ellipse(ell, 0, 0, 30, 30);
  EXPECT_EQ(Snapshot(full, 30, 30), Snapshot(ell, 30, 30));
  RecordingDC half(30, 30);
  SelectObject(half, b);
  Pie(half, 0, 0, 30, 30, 30, 15, 0, 15);  // counter-clockwise from east to west: the upper half
  EXPECT_EQ(half.Pixel(15, 5), kRed);
  EXPECT_EQ(half.Pixel(15, 25), kWhite);
  for (HDC d : {full.Handle(), ell.Handle(), half.Handle()}) SelectObject(d, GetStockObject(WHITE_BRUSH));
  DeleteObject(b);
}

// An arc is the pen's ring of the ellipse inscribed in its box (the pixels within the pen width,
// counted in steps across and down, of a pixel outside the ellipse), between the two radials
// counter-clockwise; checked pixel by pixel against those definitions, plainly computed.
TEST(Shapes, ArcIsThePensRingBetweenTheRadials) {
  struct Case {
    RECT box;
    POINT start, end;
    int width;
    RECT clip;  // empty: none
  } cases[] = {
      {{4, 4, 56, 40}, {56, 22}, {4, 22}, 1, {0, 0, 0, 0}},     // upper half
      {{4, 4, 56, 40}, {56, 22}, {4, 22}, 3, {0, 0, 0, 0}},     // a wide pen
      {{-10, 5, 70, 50}, {4, 30}, {56, 30}, 1, {0, 0, 0, 0}},   // lower half, box beyond the bitmap
      {{6, 6, 54, 54}, {30, 2}, {30, 2}, 2, {20, 0, 45, 60}},   // whole circle through a clip
      {{10, 20, 50, 30}, {50, 20}, {10, 30}, 1, {0, 0, 0, 0}},  // flat, from the first quadrant to the third
  };
  for (const Case& c : cases) {
    RecordingDC dc(60, 60);
    HPEN pen = CreatePen(PS_SOLID, c.width, kBlack);
    HGDIOBJ old = SelectObject(dc, pen);
    if (c.clip.right > c.clip.left) IntersectClipRect(dc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    Arc(dc, c.box.left, c.box.top, c.box.right, c.box.bottom, c.start.x, c.start.y, c.end.x, c.end.y);
    SelectObject(dc, old);
    DeleteObject(pen);
    const double cx = (c.box.left + c.box.right - 1) / 2.0, cy = (c.box.top + c.box.bottom - 1) / 2.0;
    const double a = (c.box.right - c.box.left) / 2.0, b = (c.box.bottom - c.box.top) / 2.0;
    auto inside = [&](int x, int y) {
      if (x < c.box.left || x >= c.box.right || y < c.box.top || y >= c.box.bottom) return false;
      const double dy = (y - cy) / b, rest = 1.0 + 1e-9 - dy * dy;
      if (rest < 0) return false;
      const double hw = a * std::sqrt(rest);
      return x >= std::ceil(cx - hw - 1e-9) && x <= std::floor(cx + hw + 1e-9);
    };
    const double pi = std::acos(-1.0);
    auto angle = [&](double x, double y) { return std::atan2(-(y - cy), x - cx); };
    const double from = angle(c.start.x, c.start.y), to = angle(c.end.x, c.end.y);
    const bool whole = from == to;
    const double sweep = std::fmod(std::fmod(to - from, 2 * pi) + 2 * pi, 2 * pi);
    int drawn = 0, wrong = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        bool ring = false;
        if (inside(x, y))
          for (int dy = -c.width; dy <= c.width && !ring; ++dy)
            for (int dx = -c.width; dx <= c.width && !ring; ++dx)
              if (std::abs(dx) + std::abs(dy) <= c.width && !inside(x + dx, y + dy)) ring = true;
        const double turn = std::fmod(std::fmod(angle(x, y) - from, 2 * pi) + 2 * pi, 2 * pi);
        const bool clipped = c.clip.right > c.clip.left &&
                             (x < c.clip.left || x >= c.clip.right || y < c.clip.top || y >= c.clip.bottom);
        const bool want = ring && (whole || turn <= sweep + 1e-9) && !clipped;
        drawn += want;
        wrong += want != (dc.Pixel(x, y) == kBlack);
      }
    EXPECT_GT(drawn, 0) << c.box.left << "," << c.width;
    EXPECT_EQ(wrong, 0) << c.box.left << "," << c.width;
  }
}

// Filled polygons and slanted lines against their pictures worked out a pixel at a time: a polygon
// fills the pixels whose centres it holds (crossings counted by the fill mode), a line the pixels of
// the textbook walk less its end point; drawn on their own and through a clip of many rectangles (a
// report's changed cells), shapes whole inside one rectangle and cut by several, small ones and one
// of many points.
TEST(Shapes, PolygonsAndLinesAreTheirTextbookPixelsUnderAnyClip) {
  constexpr int W = 80, H = 60;
  std::vector<POINT> many;  // a wavy ring of 24 points
  for (int k = 0; k < 24; ++k) {
    const double a = k * M_PI / 12, r = k % 2 ? 9 : 14;
    many.push_back({(LONG)std::lround(40 + r * std::cos(a)), (LONG)std::lround(30 + r * std::sin(a))});
  }
  struct Case {
    const char* name;
    std::vector<POINT> points;
    int mode;
  } cases[] = {
      {"triangle", {{3, 4}, {17, 9}, {6, 21}}, ALTERNATE},
      {"arrow", {{30, 12}, {30, 8}, {26, 8}, {32, 2}, {38, 8}, {34, 8}, {34, 12}}, ALTERNATE},
      {"star even-odd", {{50, 2}, {56, 22}, {41, 9}, {60, 9}, {44, 22}}, ALTERNATE},
      {"star winding", {{50, 32}, {56, 52}, {41, 39}, {60, 39}, {44, 52}}, WINDING},
      {"ring of many points", many, ALTERNATE},
      {"sliver across the stripes", {{2, 40}, {75, 44}, {70, 58}}, ALTERNATE},
  };
  const auto inClip = [](bool clipped, int x, int y) { return !clipped || y < 20 || x % 5 < 3; };
  const auto stripes = [&](HDC dc) {
    HRGN clip = CreateRectRgn(0, 0, W, 20);
    for (int x = 0; x < W; x += 5) {
      HRGN stripe = CreateRectRgn(x, 20, x + 3, H);
      CombineRgn(clip, clip, stripe, RGN_OR);
      DeleteObject(stripe);
    }
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
  };
  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  for (const Case& c : cases)
    for (bool clipped : {false, true}) {
      RecordingDC dc(W, H, kWhite);
      if (clipped) stripes(dc);
      SelectObject(dc, GetStockObject(NULL_PEN));
      HGDIOBJ old = SelectObject(dc, green);
      SetPolyFillMode(dc, c.mode);
      Polygon(dc, c.points.data(), (int)c.points.size());
      SelectObject(dc, old);
      SelectClipRgn(dc, nullptr);
      int wrong = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const double cx = x + 0.5, cy = y + 0.5;
          int crossings = 0, winding = 0;
          const std::vector<POINT>& p = c.points;
          for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            if ((p[i].y > cy) != (p[j].y > cy) && cx < p[j].x + (cy - p[j].y) / (p[i].y - p[j].y) * (p[i].x - p[j].x))
              ++crossings, winding += p[i].y > p[j].y ? 1 : -1;
          const bool inside = c.mode == WINDING ? winding != 0 : crossings % 2 == 1;
          const COLORREF want = inside && inClip(clipped, x, y) ? RGB(0, 200, 0) : kWhite;
          if (dc.Pixel(x, y) != want && wrong++ < 3) ADD_FAILURE() << c.name << (clipped ? " clipped" : "") << " at " << x << "," << y;
        }
      EXPECT_EQ(wrong, 0) << c.name << (clipped ? " clipped" : "");
    }
  DeleteObject(green);
  const std::vector<std::pair<POINT, POINT>> lines = {
      {{2, 2}, {30, 13}}, {{40, 18}, {42, 2}}, {{1, 25}, {78, 57}}, {{70, 22}, {60, 58}}, {{21, 24}, {23, 27}}, {{11, 51}, {2, 49}}};
  for (bool clipped : {false, true}) {
    RecordingDC dc(W, H, kWhite);
    if (clipped) stripes(dc);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(dc, pen);
    for (const auto& [a, b] : lines) {
      const POINT path[2] = {a, b};
      Polyline(dc, path, 2);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    SelectClipRgn(dc, nullptr);
    std::vector<bool> want(W * H, false);
    for (const auto& [a, b] : lines) {
      int x = a.x, y = a.y;
      const int dx = std::abs(b.x - x), dy = -std::abs(b.y - y), sx = x < b.x ? 1 : -1, sy = y < b.y ? 1 : -1;
      int err = dx + dy;
      while (x != b.x || y != b.y) {
        if (inClip(clipped, x, y)) want[y * W + x] = true;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
      }
    }
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (dc.Pixel(x, y) != (want[y * W + x] ? kRed : kWhite) && wrong++ < 3)
          ADD_FAILURE() << "lines" << (clipped ? " clipped" : "") << " at " << x << "," << y;
    EXPECT_EQ(wrong, 0) << "lines" << (clipped ? " clipped" : "");
  }
}

TEST(Blit, RasterOperationTable) {
  // Source, destination and pattern bits cover all eight combinations in one pixel each.
  const COLORREF S[] = {0, 0, 0, 0, kWhite, kWhite, kWhite, kWhite};
  const COLORREF D[] = {0, 0, kWhite, kWhite, 0, 0, kWhite, kWhite};
  struct Case {
    const char* name;
    DWORD rop;
    unsigned pat;  // the brush: 0 black, 1 white
  } cases[] = {
      {"SRCCOPY", SRCCOPY, 0},     {"SRCPAINT", SRCPAINT, 0}, {"SRCAND", SRCAND, 0},
      {"SRCINVERT", SRCINVERT, 0}, {"SRCERASE", SRCERASE, 0}, {"NOTSRCCOPY", NOTSRCCOPY, 0},
      {"NOTSRCERASE", NOTSRCERASE, 0}, {"DSTINVERT", DSTINVERT, 0}, {"BLACKNESS", BLACKNESS, 0},
      {"WHITENESS", WHITENESS, 0}, {"PATCOPY", PATCOPY, 1},   {"PATINVERT", PATINVERT, 1},
      {"MERGECOPY", MERGECOPY, 1}, {"MERGEPAINT", MERGEPAINT, 0}, {"0x000F0001", 0x000F0001, 0},
      {"0x00A000C9", 0x00A000C9, 1},
  };
  for (const Case& c : cases) {
    RecordingDC src(8, 1), dst(8, 1);
    for (int x = 0; x < 8; ++x) SetPixel(src, x, 0, S[x]), SetPixel(dst, x, 0, D[x]);
    SelectObject(dst, GetStockObject(c.pat ? WHITE_BRUSH : BLACK_BRUSH));
    ASSERT_TRUE(BitBlt(dst, 0, 0, 8, 1, src, 0, 0, c.rop)) << c.name;
    unsigned index = (c.rop >> 16) & 0xFF;
    for (int x = 0; x < 8; ++x) {
      unsigned s = S[x] ? 1 : 0, d = D[x] ? 1 : 0;
      unsigned bit = (index >> ((c.pat << 2) | (s << 1) | d)) & 1;
      EXPECT_EQ(dst.Pixel(x, 0), bit ? kWhite : kBlack) << c.name << " pixel " << x;
    }
  }
}

TEST(Blit, InvertingTwiceRestores) {
  RecordingDC dc(10, 10);
  for (int i = 0; i < 10; ++i) SetPixel(dc, i, i, RGB(i * 20, 40, 200 - i * 10));
  std::vector<COLORREF> before = Snapshot(dc, 10, 10);
  RECT r{1, 1, 8, 9};
  for (DWORD rop : {DSTINVERT, PATINVERT}) {
    PatBlt(dc, 1, 1, 7, 8, rop);
    EXPECT_NE(Snapshot(dc, 10, 10), before);
    PatBlt(dc, 1, 1, 7, 8, rop);
    EXPECT_EQ(Snapshot(dc, 10, 10), before);
  }
  InvertRect(dc, &r);
  InvertRect(dc, &r);
  EXPECT_EQ(Snapshot(dc, 10, 10), before);
  DrawFocusRect(dc, &r);
  EXPECT_NE(Snapshot(dc, 10, 10), before);
  DrawFocusRect(dc, &r);
  EXPECT_EQ(Snapshot(dc, 10, 10), before);
}

TEST(Blit, OverlappingCopyWithinOneBitmapSeesTheOldPixels) {
  RecordingDC dc(10, 1);
  for (int x = 0; x < 10; ++x) SetPixel(dc, x, 0, RGB(x, 0, 0));
  BitBlt(dc, 1, 0, 9, 1, dc, 0, 0, SRCCOPY);
  for (int x = 1; x < 10; ++x) EXPECT_EQ(dc.Pixel(x, 0), RGB(x - 1, 0, 0));
}

TEST(Blit, MonochromeConvertsByTextAndBackgroundColours) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(mem, 4, 1);  // the memory DC's default bitmap is mono
  BITMAP bm;
  GetObject(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HGDIOBJ old = SelectObject(mem, mono);
  // Colour to mono: pixels of the source's background colour become white, the rest black.
  RecordingDC colour(4, 1);
  SetPixel(colour, 0, 0, RGB(0, 128, 128));
  SetPixel(colour, 1, 0, RGB(0, 128, 128));
  SetBkColor(colour, RGB(0, 128, 128));
  BitBlt(mem, 0, 0, 4, 1, colour, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mem, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mem, 2, 0), kBlack);
  // Mono to colour: 0 takes the text colour, 1 the background colour.
  RecordingDC out(4, 1);
  SetTextColor(out, kRed);
  SetBkColor(out, RGB(0, 0, 255));
  BitBlt(out, 0, 0, 4, 1, mem, 0, 0, SRCCOPY);
  EXPECT_EQ(out.Pixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(out.Pixel(3, 0), kRed);
  SelectObject(mem, old);
  DeleteObject(mono);
  DeleteDC(mem);
}

TEST(Blit, StretchMirrorsAndScales) {
  RecordingDC src(2, 1), dst(8, 2);
  SetPixel(src, 0, 0, kRed);
  SetPixel(src, 1, 0, RGB(0, 0, 255));
  StretchBlt(dst, 0, 0, 4, 1, src, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.Pixel(1, 0), kRed);
  EXPECT_EQ(dst.Pixel(2, 0), RGB(0, 0, 255));
  StretchBlt(dst, 3, 1, -4, 1, src, 0, 0, 2, 1, SRCCOPY);  // mirrored: x 0..3 right to left
  EXPECT_EQ(dst.Pixel(0, 1), RGB(0, 0, 255));
  EXPECT_EQ(dst.Pixel(3, 1), kRed);
}

// Stretches between two pictures, mirrored or not and cut by a clip, take the nearest source
// pixel of every destination pixel: the pixel at (dx * sw / dw, dy * sh / dh), counted from the
// far end on a mirrored side.
TEST(Blit, StretchesTakeTheNearestSourcePixelOfEveryDestinationPixel) {
  constexpr int kSw = 5, kSh = 3;
  RecordingDC src(kSw, kSh);
  for (int y = 0; y < kSh; ++y)
    for (int x = 0; x < kSw; ++x) SetPixel(src, x, y, RGB(10 + 40 * x, 20 + 50 * y, 7));
  struct Case {
    int x, y, w, h;  // destination as given to StretchBlt
    bool clip;
  } cases[] = {{0, 0, 13, 7, false}, {12, 0, -13, 7, false}, {0, 6, 13, -7, true}, {1, 1, 4, 2, true}, {0, 0, 17, 11, true}};
  for (const Case& c : cases) {
    RecordingDC dst(20, 12, RGB(1, 2, 3));
    if (c.clip) IntersectClipRect(dst, 2, 1, 9, 5);
    StretchBlt(dst, c.x, c.y, c.w, c.h, src, 0, 0, kSw, kSh, SRCCOPY);
    SelectClipRgn(dst, nullptr);  // every pixel is read back
    const int w = std::abs(c.w), h = std::abs(c.h);
    const int left = c.w < 0 ? c.x + c.w + 1 : c.x, top = c.h < 0 ? c.y + c.h + 1 : c.y;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool inside = x >= left && x < left + w && y >= top && y < top + h;
        const bool clipped = c.clip && !(x >= 2 && x < 9 && y >= 1 && y < 5);
        COLORREF want = RGB(1, 2, 3);
        if (inside && !clipped) {
          int ix = (x - left) * kSw / w, iy = (y - top) * kSh / h;
          if (c.w < 0) ix = kSw - 1 - ix;
          if (c.h < 0) iy = kSh - 1 - iy;
          want = RGB(10 + 40 * ix, 20 + 50 * iy, 7);
        }
        EXPECT_EQ(dst.Pixel(x, y), want) << c.x << "," << c.y << " " << c.w << "x" << c.h << " at " << x << "," << y;
      }
  }
}

TEST(Blit, TransparentBltSkipsTheKeyColour) {
  RecordingDC src(3, 1, RGB(255, 0, 255)), dst(3, 1, RGB(1, 2, 3));
  SetPixel(src, 1, 0, kRed);
  TransparentBlt(dst, 0, 0, 3, 1, src, 0, 0, 3, 1, RGB(255, 0, 255));
  EXPECT_EQ(dst.Pixel(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(dst.Pixel(1, 0), kRed);
}

TEST(Clipping, RegionsAndRectanglesLimitDrawing) {
  RecordingDC dc(20, 20);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{0, 0, 20, 20};
  int saved = SaveDC(dc);
  EXPECT_EQ(IntersectClipRect(dc, 5, 5, 15, 15), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(dc, 8, 8, 10, 10), COMPLEXREGION);
  RECT box;
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 15);
  FillRect(dc, &all, red);
  EXPECT_EQ(CountColor(dc, 20, 20, kRed), 100 - 4);
  EXPECT_EQ(dc.Pixel(8, 8), CLR_INVALID);  // outside the clip: not readable
  RestoreDC(dc, saved);
  EXPECT_EQ(dc.Pixel(8, 8), kWhite);
  HRGN rgn = CreateRectRgn(0, 0, 2, 2);
  SelectClipRgn(dc, rgn);
  DeleteObject(rgn);  // the DC keeps its own copy
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &all, blue);
  EXPECT_EQ(CountColor(dc, 20, 20, RGB(0, 0, 255)), 4);
  SelectClipRgn(dc, nullptr);
  FillRect(dc, &all, blue);
  EXPECT_EQ(CountColor(dc, 20, 20, RGB(0, 0, 255)), 400);
  DeleteObject(red), DeleteObject(blue);
}

// Solid fills of rectangles of nearly the picture's width (a view inside its frame's borders) and
// of others, black and in a colour, under no clip and under a clip rectangle: each sets exactly the
// pixels of the rectangle within the clip, and every pixel around it (the few between its rows
// above all) keeps what it had.
TEST(Shapes, SolidFillsSetTheirRectangleAndLeaveEveryPixelAround) {
  constexpr int W = 100, H = 60;
  const struct {
    RECT fill;
    COLORREF colour;
    bool clipped;
  } cases[] = {
      {{2, 1, 98, 59}, RGB(0, 0, 0), false},      // four pixels between rows
      {{0, 5, 97, 55}, RGB(200, 30, 7), false},   // three, at the right only
      {{1, 0, 100, 60}, RGB(0, 0, 0), false},     // one, at the left only, to the last row's end
      {{-10, -4, 120, 70}, RGB(9, 90, 180), true},  // cut to the clip's rectangle
      {{30, 2, 100, 58}, RGB(0, 0, 0), false},    // narrow, beside a wide gap
      {{1, 1, 99, 20}, RGB(60, 60, 60), false},   // a few rows
      {{0, 0, W, H}, RGB(0, 0, 0), false},        // whole rows
      {{50, 10, 50, 40}, RGB(0, 0, 0), false},    // empty
  };
  const RECT clip{5, 3, 96, 57};
  auto under = [](int x, int y) { return RGB((x * 7) & 0xFF, (y * 11) & 0xFF, (x * y) & 0xFF); };
  for (const auto& c : cases) {
    RecordingDC dc(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) SetPixel(dc, x, y, under(x, y));
    if (c.clipped) IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    HBRUSH brush = CreateSolidBrush(c.colour);
    FillRect(dc, &c.fill, brush);
    DeleteObject(brush);
    SelectClipRgn(dc, nullptr);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        bool inside = x >= c.fill.left && x < c.fill.right && y >= c.fill.top && y < c.fill.bottom;
        if (c.clipped) inside = inside && x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        ASSERT_EQ(dc.Pixel(x, y), inside ? c.colour : under(x, y))
            << "fill " << c.fill.left << "," << c.fill.top << "," << c.fill.right << "," << c.fill.bottom << " at " << x
            << "," << y;
      }
  }
}

// Rows filled in no order through clips of many bands (the DC remembers the band its last call
// found): each row gets exactly its clip's pixels, after jumps up and down and after the clip is
// swapped for one of other bands.
TEST(Clipping, RowsInAnyOrderFindTheirBandsOfAManyBandClip) {
  constexpr int kW = 60, kH = 90;
  RecordingDC dc(kW, kH);
  SeededNumbers next{7};
  for (int clip = 0; clip < 2; ++clip) {
    // Bands of heights 1 to 4, each with a few rectangles of its own.
    std::vector<RECT> rects;
    for (int top = 0; top < kH;) {
      const int bottom = std::min(kH, top + 1 + next(4));
      for (int x = next(5); x < kW; x += 4 + next(6)) rects.push_back({x, top, std::min(kW, x + 1 + next(3 + clip * 4)), bottom});
      top = bottom + (clip ? 1 : 0);
    }
    HRGN region = RegionOf(rects);
    SelectClipRgn(dc, nullptr);
    RECT all{0, 0, kW, kH};
    HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(dc, &all, white);
    DeleteObject(white);
    SelectClipRgn(dc, region);
    DeleteObject(region);
    std::vector<int> order(kH);
    for (int y = 0; y < kH; ++y) order[y] = y;
    for (int i = kH - 1; i > 0; --i) std::swap(order[i], order[next(i + 1)]);
    for (int y : order) {
      HBRUSH brush = CreateSolidBrush(RGB(y, 100 + clip, 7));
      const RECT row{0, y, kW, y + 1};
      FillRect(dc, &row, brush);
      DeleteObject(brush);
    }
    SelectClipRgn(dc, nullptr);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        bool inside = false;
        for (const RECT& r : rects) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        if (dc.Pixel(x, y) != (inside ? RGB(y, 100 + clip, 7) : kWhite) && wrong++ < 5)
          ADD_FAILURE() << "clip " << clip << " at " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0) << "clip " << clip;
  }
}

// A DC keeps the clip it worked out until the clip, the window's part or the picture changes:
// each such change holds from the next call on, and a clip of many bands (a checkerboard) lets
// through exactly its squares.
TEST(Clipping, EveryChangeOfTheClipOrThePictureHoldsFromTheNextCall) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP small = CreateCompatibleBitmap(screen, 10, 10), large = CreateCompatibleBitmap(screen, 30, 30);
  ReleaseDC(nullptr, screen);
  HGDIOBJ first = SelectObject(dc, small);
  const COLORREF kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);
  auto fill = [&](COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{-5, -5, 40, 40};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  };
  fill(kRed);
  EXPECT_EQ(CountColor(dc, 10, 10, kRed), 100);
  SelectObject(dc, large);  // a bigger picture: the whole of it is open
  fill(kRed);
  EXPECT_EQ(CountColor(dc, 30, 30, kRed), 900);
  IntersectClipRect(dc, 0, 0, 5, 5);
  fill(kBlue);
  EXPECT_EQ(CountColor(dc, 30, 30, kBlue), 25);
  OffsetClipRgn(dc, 10, 10);
  fill(kGreen);
  EXPECT_EQ(CountColor(dc, 30, 30, kGreen), 25);
  EXPECT_EQ(GetPixel(dc, 2, 2), CLR_INVALID);  // outside: only the clip is readable...
  const int saved = SaveDC(dc);
  HRGN board = CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < 30; y += 3)
    for (int x = (y / 3) % 2 * 3; x < 30; x += 6) {
      HRGN square = CreateRectRgn(x, y, x + 3, y + 3);
      CombineRgn(board, board, square, RGN_OR);
      DeleteObject(square);
    }
  SelectClipRgn(dc, board);
  DeleteObject(board);
  fill(kBlack);
  SelectClipRgn(dc, nullptr);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool square = (x / 3 + y / 3) % 2 == 0;
      const bool green = x >= 10 && x < 15 && y >= 10 && y < 15, blue = x < 5 && y < 5;
      const COLORREF want = square ? kBlack : green ? kGreen : blue ? kBlue : kRed;
      ASSERT_EQ(GetPixel(dc, x, y), want) << x << "," << y;
    }
  RestoreDC(dc, saved);  // ...and after the restore, the moved rectangle again
  fill(kWhite);
  EXPECT_EQ(CountColor(dc, 30, 30, kWhite), 25);
  SelectObject(dc, first);
  DeleteObject(small), DeleteObject(large);
  DeleteDC(dc);
}

TEST(DeviceContext, SaveRestoreAndSelectReturnPrevious) {
  RecordingDC dc(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ first = SelectObject(dc, pen);
  EXPECT_EQ(first, GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), (HGDIOBJ)pen);
  EXPECT_FALSE(DeleteObject(pen));  // still selected
  int level = SaveDC(dc);
  SetTextColor(dc, kRed);
  SetROP2(dc, R2_XORPEN);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SaveDC(dc);
  EXPECT_TRUE(RestoreDC(dc, level));
  EXPECT_EQ(GetTextColor(dc), kBlack);
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), (HGDIOBJ)pen);
  EXPECT_FALSE(RestoreDC(dc, level));  // that state was used up
  SelectObject(dc, first);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
}

// Selections in any order, the same object again included, leave each object held while a DC has
// it and free once none has: checked against a plain record of what each DC holds.
TEST(DeviceContext, AnObjectSelectedAgainIsHeldOncePerDc) {
  RecordingDC first(4, 4), second(4, 4);
  const HDC dcs[2] = {first, second};
  const HGDIOBJ stockPen = GetStockObject(BLACK_PEN), stockFont = GetStockObject(SYSTEM_FONT);
  HPEN pens[2] = {CreatePen(PS_SOLID, 1, kRed), CreatePen(PS_DOT, 1, kBlack)};
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  const HGDIOBJ objects[3] = {pens[0], pens[1], font};
  HGDIOBJ heldPen[2] = {stockPen, stockPen}, heldFont[2] = {stockFont, stockFont};
  struct Step {
    int dc;
    int object;  // into objects; -1 the stock pen, -2 the stock font
  } const steps[] = {{0, 0}, {0, 0}, {1, 0}, {0, 2}, {0, 2}, {0, 1}, {1, 0}, {1, 2}, {1, -2}, {0, -1},
                     {0, 0}, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {1, -1}, {0, -2}, {1, 2}, {1, 2}, {0, -1}};
  for (const Step& step : steps) {
    const HGDIOBJ h = step.object == -1 ? stockPen : step.object == -2 ? stockFont : objects[step.object];
    const bool isFont = h == font || h == stockFont;
    HGDIOBJ& slot = isFont ? heldFont[step.dc] : heldPen[step.dc];
    EXPECT_EQ(SelectObject(dcs[step.dc], h), slot);
    slot = h;
    for (HGDIOBJ o : objects) {
      const bool held = o == heldPen[0] || o == heldPen[1] || o == heldFont[0] || o == heldFont[1];
      if (held) {
        EXPECT_FALSE(DeleteObject(o)) << "selected object deleted";
      }
    }
  }
  for (HDC dc : dcs) SelectObject(dc, stockPen), SelectObject(dc, stockFont);
  for (HGDIOBJ o : objects) EXPECT_TRUE(DeleteObject(o));
}

TEST(DeviceContext, MappingModesScaleAndMoveOrigins) {
  RecordingDC dc(100, 100);
  SetViewportOrgEx(dc, 10, 20, nullptr);
  POINT p{5, 5};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 25);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, 96, -48, nullptr);
  POINT q{50, 50};
  LPtoDP(dc, &q, 1);
  EXPECT_EQ(q.x, 10 + 48);
  EXPECT_EQ(q.y, 20 - 24);
  DPtoLP(dc, &q, 1);
  EXPECT_EQ(q.x, 50);
  EXPECT_EQ(q.y, 50);
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, 200, 50, nullptr);
  SIZE vp;
  GetViewportExtEx(dc, &vp);
  EXPECT_EQ(vp.cx, 50);  // one unit stays square
  EXPECT_EQ(vp.cy, 50);
  EXPECT_EQ(MulDiv(7, 3, 2), 11);
  EXPECT_EQ(MulDiv(-7, 3, 2), -11);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

// Lines are mapped point by point with halves rounded up, as the textbook rule rounds
// (logical - window origin) * viewport extent / window extent, kept within +-2^29 before and after
// the viewport origin is added: ties, flipped axes, wild coordinates and extents too large for
// whole-number arithmetic alike.
TEST(DeviceContext, LinePointsFollowTheMappingWithHalvesRoundedUp) {
  struct Case {
    POINT windowOrg, viewportOrg;
    SIZE windowExt, viewportExt;
  } const cases[] = {
      {{0, 0}, {0, 0}, {100, 100}, {96, 96}},           // the chart pages' hundredths of an inch
      {{7, -3}, {-40, 25}, {100, 100}, {96, -48}},      // a flipped axis
      {{0, 0}, {3, 3}, {4, -4}, {2, 6}},                 // ties on every other point
      {{-5, 9}, {1000, -1000}, {-3, 7}, {11, -13}},      // negative window extents
      {{0, 0}, {0, 0}, {1 << 24, 3}, {(1 << 24) - 1, 2}},  // too large for whole numbers
      {{1 << 30, -(1 << 30)}, {0, 0}, {1, 1}, {3, 3}},  // far off the clamp
  };
  const LONG picks[] = {0, 1, -1, 2, -2, 25, -25, 49, 50, 51, -49, -50, -51, 99, 1234, -98765,
                        (1 << 29) - 1, -(1 << 29), 0x7FFFFFFF, -0x7FFFFFFF - 1};
  auto textbook = [](LONG v, LONG from, LONG to, LONG num, LONG den) {
    const long double limit = 1 << 29;
    long double scaled = std::floor((long double)((long long)v - from) * num / den + 0.5L);
    scaled = std::clamp(scaled, -limit, limit);
    return (LONG)std::clamp(scaled + to, -limit, limit);
  };
  for (const Case& c : cases) {
    RecordingDC dc(8, 8);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, c.windowOrg.x, c.windowOrg.y, nullptr);
    SetViewportOrgEx(dc, c.viewportOrg.x, c.viewportOrg.y, nullptr);
    SetWindowExtEx(dc, c.windowExt.cx, c.windowExt.cy, nullptr);
    SetViewportExtEx(dc, c.viewportExt.cx, c.viewportExt.cy, nullptr);
    std::vector<POINT> line;
    for (LONG x : picks)
      for (LONG y : picks) line.push_back({x, y});
    for (LONG x = -300; x <= 300; ++x) line.push_back({x, 7 - x});
    platform::DrawRecorder recorder;
    Polyline(dc, line.data(), (int)line.size());
    const std::vector<platform::DrawCall> drawn = recorder.Calls(platform::DrawKind::Line);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].points.size(), line.size());
    for (size_t i = 0; i < line.size(); ++i) {
      const POINT got = drawn[0].points[i];
      EXPECT_EQ(got.x, textbook(line[i].x, c.windowOrg.x, c.viewportOrg.x, c.viewportExt.cx, c.windowExt.cx))
          << "case " << &c - cases << " x " << line[i].x;
      EXPECT_EQ(got.y, textbook(line[i].y, c.windowOrg.y, c.viewportOrg.y, c.viewportExt.cy, c.windowExt.cy))
          << "case " << &c - cases << " y " << line[i].y;
    }
  }
}

TEST(Brushes, HatchAndPatternRepeatFromTheBrushOrigin) {
  RecordingDC dc(16, 16);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, kRed);
  SetBkMode(dc, TRANSPARENT);
  RECT r{0, 0, 16, 16};
  FillRect(dc, &r, hatch);
  int red = CountColor(dc, 16, 16, kRed);
  EXPECT_EQ(red, 4 * 15);  // two lines a tile, four tiles, crossings once
  EXPECT_EQ(CountColor(dc, 16, 16, kWhite), 256 - red);
  // A 2 x 2 pattern bitmap tiles.
  HBITMAP bm = CreateCompatibleBitmap(dc, 2, 2);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bm);
  SetPixel(mem, 0, 0, kRed), SetPixel(mem, 1, 0, kBlack), SetPixel(mem, 0, 1, kBlack), SetPixel(mem, 1, 1, kRed);
  SelectObject(mem, old);
  HBRUSH pat = CreatePatternBrush(bm);
  FillRect(dc, &r, pat);
  EXPECT_EQ(dc.Pixel(4, 6), kRed);
  EXPECT_EQ(dc.Pixel(5, 6), kBlack);
  DeleteObject(pat), DeleteObject(bm), DeleteObject(hatch);
  DeleteDC(mem);
}

TEST(SurfaceDC, DrawsAtTheWindowOriginInsideItsVisibleRegion) {
  platform::Surface screen;
  screen.Resize(40, 30, 0x00FFFFFF);
  // A child window at (10, 5) of which a sibling covers the part right of x = 25 on the surface.
  platform::Region visible(RECT{10, 5, 25, 25});
  HDC dc = platform::CreateSurfaceDC(&screen, {10, 5}, visible, nullptr);
  RECT all{-5, -5, 100, 100};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(dc, &all, red);
  EXPECT_EQ(screen.Row(5)[10], 0xFF0000u);   // client (0,0)
  EXPECT_EQ(screen.Row(24)[24], 0xFF0000u);
  EXPECT_EQ(screen.Row(5)[25], 0xFFFFFFu);   // covered by the sibling
  EXPECT_EQ(screen.Row(4)[10], 0xFFFFFFu);   // outside the window
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 15);
  EXPECT_EQ(box.bottom, 20);
  // Growing the surface keeps what was drawn.
  screen.Resize(60, 40);
  EXPECT_EQ(screen.Row(5)[10], 0xFF0000u);
  EXPECT_EQ(screen.Row(35)[55], 0xFFFFFFu);
  platform::DestroySurfaceDC(dc);
  EXPECT_EQ(GetObjectType(dc), 0u);
  DeleteObject(red);
}

TEST(DeviceContext, AFakedPaletteDisplayAnswersAsOne) {
  platform::Surface screen;
  screen.Resize(4, 4);
  HDC dc = platform::CreateSurfaceDC(&screen, {0, 0}, platform::Region(RECT{0, 0, 4, 4}), nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_FALSE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
  platform::SetDisplayBitsPerPixel(8);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 256);
  platform::SetDisplayBitsPerPixel(32);
  platform::DestroySurfaceDC(dc);
}

TEST(Brushes, PackedDibPatternTiles) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
    DWORD rows[2];
  } dib{};
  dib.h = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
  dib.colors[0] = {0, 0, 255, 0};    // red
  dib.colors[1] = {255, 0, 0, 0};    // blue
  dib.rows[0] = 0x40;                // bottom row: index 0 then 1
  dib.rows[1] = 0x80;                // top row: index 1 then 0
  HBRUSH b = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
  ASSERT_TRUE(b);
  RecordingDC dc(4, 4);
  RECT r{0, 0, 4, 4};
  FillRect(dc, &r, b);
  EXPECT_EQ(dc.Pixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dc.Pixel(1, 0), kRed);
  EXPECT_EQ(dc.Pixel(2, 1), kRed);
  EXPECT_EQ(dc.Pixel(3, 3), RGB(0, 0, 255));
  DeleteObject(b);
}

TEST(Shapes, GradientFillRunsFromEdgeToEdge) {
  RecordingDC dc(11, 3);
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {11, 3, 0xFF00, 0, 0xFF00, 0}};
  GRADIENT_RECT r{0, 1};
  ASSERT_TRUE(GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(dc.Pixel(0, 1), RGB(0, 0, 0));
  EXPECT_EQ(dc.Pixel(10, 1), RGB(255, 0, 255));
  EXPECT_EQ(GetRValue(dc.Pixel(5, 1)), 128);
  GRADIENT_RECT bad{0, 7};
  EXPECT_FALSE(GradientFill(dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H));
}

TEST(Shapes, WildCoordinatesDrawOnlyTheVisiblePartAndReturnQuickly) {
  const int big = 2000000000;
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
    POINT inked;  // a pixel the visible part must cover
  } cases[] = {
      {"line", [](HDC dc) { MoveToEx(dc, -big, 5, nullptr); LineTo(dc, big, 5); }, {10, 5}},
      {"rectangle", [](HDC dc) { Rectangle(dc, -big, -big, big, 3); }, {10, 2}},
      {"ellipse", [](HDC dc) { Ellipse(dc, -big, -big, big, big); }, {0, 0}},
      {"round rect", [](HDC dc) { RoundRect(dc, -big, 10, big, big, 50, 50); }, {10, 10}},
      {"pie", [](HDC dc) { Pie(dc, -big, -big, big, big, 0, big, big, 0); }, {19, 0}},  // lower right quarter
      {"polygon", [](HDC dc) { POINT p[] = {{-big, -big}, {big, -big}, {0, big}}; Polygon(dc, p, 3); }, {10, 10}},
      {"wide line", [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 4, RGB(0, 0, 0));
         HGDIOBJ old = SelectObject(dc, pen);
         MoveToEx(dc, -big, -big, nullptr);
         LineTo(dc, big, big);
         SelectObject(dc, old);
         DeleteObject(pen);
       }, {10, 10}},
  };
  static RecordingDC source(4, 4, RGB(0, 0, 0));
  Case more[] = {
      {"fill", [](HDC dc) { RECT r{-big, -big, big, big}; FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH)); }, {3, 3}},
      {"patblt", [](HDC dc) { PatBlt(dc, -big, -big, big + 100, big + 100, BLACKNESS); }, {3, 3}},
      {"opaque text", [](HDC dc) {
         SetBkColor(dc, RGB(0, 0, 0));
         RECT r{-big, -big, big, big};
         ExtTextOut(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
       }, {3, 3}},
      {"stretch", [](HDC dc) { StretchBlt(dc, -big, -big, big + 100, big + 100, source, 0, 0, 4, 4, SRCCOPY); }, {3, 3}},
      {"halftone", [](HDC dc) {
         SetStretchBltMode(dc, HALFTONE);
         StretchBlt(dc, 0, 0, 20, 20, source, 0, 0, big, big, SRCCOPY);
       }, {0, 0}},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(more), std::end(more));
  for (const Case& c : all) {
    RecordingDC dc(20, 20);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    c.draw(dc);
    EXPECT_EQ(dc.Pixel(c.inked.x, c.inked.y), kBlack) << c.name;
  }
  HRGN huge = CreateEllipticRgn(-big, -big, big, big);
  EXPECT_TRUE(PtInRegion(huge, 0, 0));
  EXPECT_TRUE(PtInRegion(huge, 30000, -30000));
  DeleteObject(huge);
}

// Lines along a row or a column through a clip of two pieces, in copy and XOR: exactly the pixels
// a plain walk from the start up to (not onto) the end point gives inside the clip.
TEST(Lines, StraightLinesFollowTheWalkThroughAComplexClip) {
  struct Case {
    POINT a, b;
    int rop;
  } cases[] = {
      {{1, 6}, {29, 6}, R2_COPYPEN}, {{29, 6}, {1, 6}, R2_COPYPEN}, {{7, 1}, {7, 29}, R2_COPYPEN},
      {{7, 29}, {7, 1}, R2_XORPEN},  {{-40, 12}, {90, 12}, R2_XORPEN}, {{20, 90}, {20, -40}, R2_NOT},
  };
  for (const Case& c : cases) {
    RecordingDC dc(30, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) SetPixel(dc, x, y, RGB(x * 8, y * 8, 100));
    std::vector<COLORREF> before = Snapshot(dc, 30, 30);
    HRGN clip = CreateRectRgn(0, 0, 10, 30), second = CreateRectRgn(15, 0, 30, 20);
    CombineRgn(clip, clip, second, RGN_OR);
    SelectClipRgn(dc, clip);
    DeleteObject(clip), DeleteObject(second);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(10, 200, 30));
    HGDIOBJ old = SelectObject(dc, pen);
    SetROP2(dc, c.rop);
    MoveToEx(dc, c.a.x, c.a.y, nullptr);
    LineTo(dc, c.b.x, c.b.y);
    SelectClipRgn(dc, nullptr);
    SelectObject(dc, old);
    DeleteObject(pen);
    const int dx = (c.b.x > c.a.x) - (c.b.x < c.a.x), dy = (c.b.y > c.a.y) - (c.b.y < c.a.y);
    std::vector<bool> on(900, false);
    for (POINT p = c.a; p.x != c.b.x || p.y != c.b.y; p.x += dx, p.y += dy)
      if (p.x >= 0 && p.x < 30 && p.y >= 0 && p.y < 30 && (p.x < 10 || (p.x >= 15 && p.y < 20))) on[p.y * 30 + p.x] = true;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        const COLORREF was = before[y * 30 + x];
        COLORREF want = was;
        if (on[y * 30 + x])
          want = c.rop == R2_COPYPEN ? RGB(10, 200, 30) : c.rop == R2_XORPEN ? (was ^ RGB(10, 200, 30)) : (~was & 0xFFFFFF);
        ASSERT_EQ(dc.Pixel(x, y), want) << "case " << c.a.x << "," << c.a.y << " at " << x << "," << y;
      }
  }
}

// Slanted lines through a clip rectangle (and through a region of two rectangles), in copy and XOR:
// inside the clip, exactly the pixels of the same line drawn without a clip; outside, nothing.
TEST(Lines, ClippedSlantedLinesLandOnThePixelsOfTheWholeLine) {
  struct Case {
    POINT a, b;
  } cases[] = {{{-37, 3}, {61, 22}}, {{55, -20}, {4, 41}}, {{2, 29}, {47, 1}}, {{-3, -9}, {40, 34}}, {{12, 40}, {13, -5}}};
  const RECT clip{9, 7, 23, 19};
  for (int rop : {R2_COPYPEN, R2_XORPEN}) {
    for (const Case& c : cases) {
      for (int pieces : {1, 2}) {
        auto draw = [&](HDC dc) {
          HPEN pen = CreatePen(PS_SOLID, 1, RGB(10, 200, 30));
          HGDIOBJ old = SelectObject(dc, pen);
          SetROP2(dc, rop);
          MoveToEx(dc, c.a.x, c.a.y, nullptr);
          LineTo(dc, c.b.x, c.b.y);
          SelectObject(dc, old);
          DeleteObject(pen);
        };
        RecordingDC whole(48, 40, RGB(60, 60, 60)), clipped(48, 40, RGB(60, 60, 60));
        draw(whole);
        HRGN region = CreateRectRgnIndirect(&clip);
        if (pieces == 2) {
          HRGN second = CreateRectRgn(30, 25, 44, 38);
          CombineRgn(region, region, second, RGN_OR);
          DeleteObject(second);
        }
        SelectClipRgn(clipped, region);
        draw(clipped);
        SelectClipRgn(clipped, nullptr);
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 48; ++x) {
            const BOOL inside = PtInRegion(region, x, y);
            ASSERT_EQ(clipped.Pixel(x, y), inside ? whole.Pixel(x, y) : RGB(60, 60, 60))
                << "line " << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y << " at " << x << "," << y
                << " rop " << rop << " pieces " << pieces;
          }
        DeleteObject(region);
      }
    }
  }
}

// A copy between two pictures: pixels the source lacks are left as they were, a source with its
// top byte set gives colours only, and a solid pattern copy fills exactly its rectangle.
TEST(Blit, CopiesBetweenPicturesKeepWhatTheSourceLacks) {
  BITMAPINFO info = TopDown32(8, 8);
  void* bits = nullptr;
  RecordingDC dst(20, 20, RGB(1, 2, 3));
  HDC src = CreateCompatibleDC(dst);
  HBITMAP dib = CreateDIBSection(dst, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  for (int i = 0; i < 64; ++i) static_cast<uint32_t*>(bits)[i] = 0xFF000000u | (uint32_t)(i * 0x030201);
  HGDIOBJ old = SelectObject(src, dib);
  // The source rectangle starts two pixels left of and above the bitmap.
  BitBlt(dst, 4, 4, 10, 10, src, -2, -2, SRCCOPY);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const int sx = x - 4 - 2, sy = y - 4 - 2;
      const bool inside = x >= 4 && x < 14 && y >= 4 && y < 14 && sx >= 0 && sy >= 0 && sx < 8 && sy < 8;
      const uint32_t p = inside ? (uint32_t)((sy * 8 + sx) * 0x030201) : 0;
      const COLORREF want = inside ? RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) : RGB(1, 2, 3);
      ASSERT_EQ(dst.Pixel(x, y), want) << x << "," << y;
    }
  HBRUSH brush = CreateSolidBrush(RGB(9, 8, 7));
  HGDIOBJ oldBrush = SelectObject(dst, brush);
  PatBlt(dst, 15, 1, 3, 2, PATCOPY);
  EXPECT_EQ(CountColor(dst, 20, 20, RGB(9, 8, 7)), 6);
  EXPECT_EQ(dst.Pixel(17, 2), RGB(9, 8, 7));
  EXPECT_EQ(dst.Pixel(18, 2), RGB(1, 2, 3));
  SelectObject(dst, oldBrush);
  DeleteObject(brush);
  SelectObject(src, old);
  DeleteObject(dib);
  DeleteDC(src);
}

// The copy between two pictures goes several pixels at a time: pieces of every width around the
// eight and sixteen pixels of a step (a text's picture row is a few dozen), cut by a clip of several
// rectangles, give each pixel of the source without its top byte and keep every pixel outside the
// clip; the last row's second piece ends at the last pixel of both pictures.
TEST(Blit, CopiesOfAnyWidthUnderAClipGiveEachSourcePixel) {
  constexpr int W = 100, H = 14;
  // Row y: a piece of widths[y][0] pixels at 1 and one of widths[y][1] pixels ending at the right edge.
  const int widths[H][2] = {{0, 0},   {1, 12},  {2, 11},  {7, 9},   {8, 33},  {15, 31}, {16, 32},
                            {17, 47}, {23, 48}, {30, 49}, {40, 3},  {44, 55}, {45, 54}, {46, 53}};
  RecordingDC dst(W, H, RGB(1, 2, 3));
  auto source = [](int x, int y) { return 0x5A000000u | (uint32_t)(x * 0x050301 + y * 0x010711); };
  SourcePicture src(dst, W, H, source);
  ASSERT_TRUE(src.Ok());
  const auto inside = [&](int x, int y) {
    return (x >= 1 && x < 1 + widths[y][0]) || (x >= W - widths[y][1] && x < W);
  };
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  for (int y = 1; y < H; ++y) {
    HRGN piece = CreateRectRgn(1, y, 1 + widths[y][0], y + 1), second = CreateRectRgn(W - widths[y][1], y, W, y + 1);
    CombineRgn(clip, clip, piece, RGN_OR);
    CombineRgn(clip, clip, second, RGN_OR);
    DeleteObject(piece), DeleteObject(second);
  }
  SelectClipRgn(dst, clip);
  DeleteObject(clip);
  BitBlt(dst, 0, 0, W, H, src, 0, 0, SRCCOPY);
  SelectClipRgn(dst, nullptr);  // every pixel read back
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(dst.Pixel(x, y), inside(x, y) ? ColorOfPixel(source(x, y)) : RGB(1, 2, 3)) << x << "," << y;
}

// A paint of changed cells fills and copies blocks of many rows a clip rectangle at a time: blocks
// of every width around the four and eight pixels of a step (and one past the width where rows go
// to memset), one to seven rows tall, take the fill or the source's pixel at each place they
// cover, rows of both pictures apart by their own widths, and leave every pixel outside the clip.
TEST(Blit, TallBlocksOfEveryWidthUnderAClipTakeTheFillOrEachSourcePixel) {
  constexpr int W = 300, H = 70, SW = W + 13, SH = H + 5, SX = 3, SY = 2;
  const int widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 23, 24, 25, 31, 32, 33, 39, 40, 41, 63, 64, 65, 143};
  std::vector<RECT> rects;
  int x = 0, top = 1, i = 0;
  for (int w : widths) {
    if (x + w > W) x = 0, top += 9;
    rects.push_back({x, top, x + w, top + 1 + i++ % 7});
    x += w + 2;
  }
  rects.push_back({W - 270, H - 4, W, H});  // rows long enough for memset
  const auto inside = [&](int px, int py) {
    for (const RECT& r : rects)
      if (px >= r.left && px < r.right && py >= r.top && py < r.bottom) return true;
    return false;
  };
  RecordingDC dst(W, H, RGB(1, 2, 3));
  auto source = [](int sx, int sy) { return 0xA5000000u | (uint32_t)(sx * 0x010203 + sy * 0x070501); };
  SourcePicture src(dst, SW, SH, source);
  ASSERT_TRUE(src.Ok());
  HRGN clip = RegionOf(rects);
  struct Step {
    const char* what;
    COLORREF fill;  // or the copy when it is the background's own colour
  };
  for (const Step& step : {Step{"fill", RGB(200, 10, 90)}, Step{"black fill", kBlack}, Step{"copy", RGB(1, 2, 3)}}) {
    SelectClipRgn(dst, nullptr);
    const RECT all{0, 0, W, H};
    HBRUSH back = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dst, &all, back);
    DeleteObject(back);
    SelectClipRgn(dst, clip);
    const bool copy = step.fill == RGB(1, 2, 3);
    if (copy) {
      BitBlt(dst, 0, 0, W, H, src, SX, SY, SRCCOPY);
    } else {
      HBRUSH brush = CreateSolidBrush(step.fill);
      FillRect(dst, &all, brush);
      DeleteObject(brush);
    }
    SelectClipRgn(dst, nullptr);
    int wrong = 0;
    for (int py = 0; py < H; ++py)
      for (int px = 0; px < W; ++px) {
        const COLORREF given = copy ? ColorOfPixel(source(px + SX, py + SY)) : step.fill;
        if (dst.Pixel(px, py) != (inside(px, py) ? given : RGB(1, 2, 3)) && wrong++ < 5)
          ADD_FAILURE() << step.what << " at " << px << "," << py;
      }
    EXPECT_EQ(wrong, 0) << step.what;
  }
  DeleteObject(clip);
}

// Many pictures copied in one call against the same copies made by BitBlt one at a time, on two
// destinations alike: the same pixels under a clip of several rectangles, moved origins, a scaling
// mapping, copies reaching past either picture, overlapping ones (the later wins), empty and
// mirrored ones, and a copy within one picture.
TEST(Blit, PictureCopiesGiveWhatEachBitBltGives) {
  constexpr int W = 90, H = 40, SW = 70, SH = 30;
  using platform::PictureCopy;
  struct Case {
    const char* what;
    std::vector<PictureCopy> copies;
    std::vector<RECT> clip;  // none: no clip
    POINT toOrigin{0, 0}, fromOrigin{0, 0};  // window origins
    bool scaled = false;  // the destination in a mapping that doubles
    bool withinOne = false;  // the source is the destination
  };
  const std::vector<PictureCopy> row = {{2, 3, 17, 12, 0, 0}, {22, 3, 9, 12, 20, 4}, {40, 5, 30, 9, 33, 17}};
  const std::vector<Case> cases = {
      {"a row of cells", row},
      {"under a clip of bands", row, {{0, 4, 25, 8}, {30, 4, 60, 8}, {5, 10, 45, 11}, {0, 12, 90, 14}}},
      {"reaching past both pictures", {{-5, -3, 20, 10, 0, 0}, {80, 35, 20, 20, 60, 25}, {10, 20, 15, 8, -4, -6}}},
      {"overlapping, the later on top", {{5, 5, 30, 20, 0, 0}, {15, 10, 30, 20, 35, 5}, {10, 8, 8, 8, 60, 20}}},
      {"empty and mirrored", {{5, 5, 0, 10, 0, 0}, {5, 5, 10, 0, 0, 0}, {30, 5, -10, 8, 3, 3}, {50, 20, 10, -8, 3, 3}}},
      {"moved origins", row, {}, {-7, 4}, {3, -2}},
      {"moved origins under a clip", row, {{0, 0, 40, 9}, {44, 6, 90, 40}}, {5, -3}, {-4, 6}},
      {"in a doubling mapping", row, {}, {0, 0}, {0, 0}, true},
      {"within one picture", {{40, 20, 20, 10, 0, 0}, {3, 3, 25, 12, 30, 15}}, {}, {0, 0}, {0, 0}, false, true},
  };
  const auto destination = [](int x, int y) { return 0x11000000u | (uint32_t)(x * 0x020101 + y * 0x000305); };
  const auto source = [](int x, int y) { return 0x77000000u | (uint32_t)(0x400000 + x * 0x010203 + y * 0x030100); };
  for (const Case& c : cases) {
    SourcePicture from(nullptr, SW, SH, source);
    SourcePicture one(nullptr, W, H, destination), all(nullptr, W, H, destination);
    ASSERT_TRUE(from.Ok() && one.Ok() && all.Ok()) << c.what;
    for (HDC dc : {(HDC)one, (HDC)all}) PrepareDestination(dc, c.clip, c.toOrigin, c.scaled);
    SetWindowOrgEx(from, c.fromOrigin.x, c.fromOrigin.y, nullptr);
    for (const PictureCopy& k : c.copies)
      BitBlt(one, k.x, k.y, k.width, k.height, c.withinOne ? (HDC)one : (HDC)from, k.sx, k.sy, SRCCOPY);
    EXPECT_TRUE(platform::CopyPictures(all, c.withinOne ? (HDC)all : (HDC)from, c.copies.data(), c.copies.size())) << c.what;
    for (HDC dc : {(HDC)one, (HDC)all}) PlainDestination(dc);
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (GetPixel(all, x, y) != GetPixel(one, x, y) && wrong++ < 5) ADD_FAILURE() << c.what << " at " << x << "," << y;
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

// Many rectangles filled in one call against FillSolidRect's own way (the background colour and an
// opaque ExtTextOut) one at a time: the same pixels under a clip of bands, a moved origin, a
// doubling mapping, rectangles past the picture, empty and inverted ones, and the background
// colour left as it was.
TEST(Shapes, SolidFillsOfManyRectanglesGiveWhatEachFillGives) {
  constexpr int W = 60, H = 30;
  struct Case {
    const char* what;
    std::vector<RECT> rects;
    std::vector<RECT> clip;
    POINT origin{0, 0};
    bool scaled = false;
  };
  const std::vector<RECT> slivers = {{2, 3, 9, 15}, {20, 3, 24, 4}, {20, 14, 24, 15}, {40, 5, 58, 12}};
  const std::vector<Case> cases = {
      {"slivers of cells", slivers},
      {"under a clip of bands", slivers, {{0, 4, 30, 8}, {35, 4, 60, 8}, {0, 10, 60, 13}}},
      {"past the picture", {{-5, -5, 4, 4}, {55, 25, 70, 40}, {-10, 10, 70, 12}}},
      {"empty and inverted", {{5, 5, 5, 20}, {8, 9, 20, 9}, {30, 20, 20, 10}}},
      {"a moved origin", slivers, {}, {-6, 3}},
      {"a doubling mapping", slivers, {}, {0, 0}, true},
  };
  const auto picture = [](int x, int y) { return 0x33000000u | (uint32_t)(x * 0x030102 + y * 0x000503); };
  for (const Case& c : cases) {
    SourcePicture one(nullptr, W, H, picture), all(nullptr, W, H, picture);
    ASSERT_TRUE(one.Ok() && all.Ok()) << c.what;
    for (HDC dc : {(HDC)one, (HDC)all}) PrepareDestination(dc, c.clip, c.origin, c.scaled), SetBkColor(dc, RGB(7, 7, 7));
    const COLORREF fill = RGB(200, 30, 90);
    SetBkColor(one, fill);
    for (const RECT& r : c.rects) ExtTextOutA(one, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    EXPECT_TRUE(platform::FillSolidRects(all, c.rects.data(), c.rects.size(), fill)) << c.what;
    EXPECT_EQ(GetBkColor(all), RGB(7, 7, 7)) << c.what;
    for (HDC dc : {(HDC)one, (HDC)all}) PlainDestination(dc);
    int wrong = 0, filled = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        filled += GetPixel(one, x, y) == fill;
        if (GetPixel(all, x, y) != GetPixel(one, x, y) && wrong++ < 5) ADD_FAILURE() << c.what << " at " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0) << c.what;
    EXPECT_GT(filled, 0) << c.what;
  }
}

// A recording sees each copy as the blit it stands for.
TEST(Blit, PictureCopiesAreRecordedOneBlitEach) {
  RecordingDC dst(40, 20, kWhite);
  SourcePicture from(dst, 30, 10, [](int x, int y) { return (uint32_t)(x * 0x010101 + y); });
  ASSERT_TRUE(from.Ok());
  const platform::PictureCopy copies[] = {{1, 1, 5, 4, 0, 0}, {10, 2, 7, 6, 9, 1}, {30, 9, 8, 8, 20, 2}};
  EXPECT_TRUE(platform::CopyPictures(dst, from, copies, 3));
  std::vector<RECT> blits;
  for (const auto& call : dst.Calls())
    if (call.kind == platform::DrawKind::Blit) blits.push_back(call.rect);
  ASSERT_EQ(blits.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(blits[k].left, copies[k].x);
    EXPECT_EQ(blits[k].bottom, copies[k].y + copies[k].height);
  }
  EXPECT_EQ(dst.Pixel(12, 4), ColorOfPixel(11 * 0x010101 + 3));
}

// One PolyPolyline of dots and short strokes (a chart's dotted grid line) against the same
// polylines drawn one by one: the same pixels for every pen, raster operation and clip, and the
// polylines before a short one drawn while the call fails.
TEST(Lines, PolyPolylineDrawsEachPolylineAsPolylineDoes) {
  const POINT points[] = {{2, 3},  {3, 3},   {4, 3}, {5, 3},   {6, 3}, {6, 4},   {9, 9},  {10, 10}, {28, 1},
                          {29, 1}, {11, 28}, {11, 27}, {0, 0}, {-1, 0}, {14, 2}, {14, 25}, {3, 20}, {25, 22},
                          {26, 21}, {19, 19}, {20, 19}};
  const DWORD counts[] = {2, 2, 2, 2, 2, 2, 2, 2, 3, 2};
  struct Case {
    int style, width, rop;
    bool complexClip, opaque;
  } cases[] = {
      {PS_SOLID, 1, R2_COPYPEN, false, false}, {PS_SOLID, 1, R2_COPYPEN, true, false},
      {PS_SOLID, 1, R2_XORPEN, false, false},  {PS_SOLID, 1, R2_NOT, true, false},
      {PS_DOT, 1, R2_COPYPEN, false, true},    {PS_DASH, 1, R2_XORPEN, true, false},
      {PS_SOLID, 3, R2_COPYPEN, false, false},
  };
  for (const Case& c : cases) {
    RecordingDC once(30, 30), each(30, 30);
    for (HDC dc : {(HDC)once, (HDC)each}) {
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) SetPixel(dc, x, y, RGB(x * 8, y * 8, 100));
      if (c.complexClip) {
        HRGN clip = CreateRectRgn(0, 0, 10, 30), second = CreateRectRgn(15, 0, 30, 20);
        CombineRgn(clip, clip, second, RGN_OR);
        SelectClipRgn(dc, clip);
        DeleteObject(clip), DeleteObject(second);
      }
      SelectObject(dc, CreatePen(c.style, c.width, RGB(10, 200, 30)));
      SetROP2(dc, c.rop);
      SetBkMode(dc, c.opaque ? OPAQUE : TRANSPARENT);
      SetBkColor(dc, RGB(200, 0, 200));
    }
    EXPECT_TRUE(PolyPolyline(once, points, counts, (DWORD)std::size(counts)));
    const POINT* p = points;
    for (DWORD n : counts) {
      Polyline(each, p, (int)n);
      p += n;
    }
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x)
        ASSERT_EQ(once.Pixel(x, y), each.Pixel(x, y)) << "style " << c.style << " rop " << c.rop << " at " << x << "," << y;
    for (HDC dc : {(HDC)once, (HDC)each}) DeleteObject(SelectObject(dc, GetStockObject(BLACK_PEN)));
  }
  // A polyline of one point fails the call; those before it are drawn.
  RecordingDC dc(30, 30);
  const DWORD broken[] = {2, 1, 2};
  EXPECT_FALSE(PolyPolyline(dc, points + 6, broken, 3));
  EXPECT_EQ(dc.Pixel(9, 9), kBlack);
  EXPECT_EQ(dc.Pixel(28, 1), kWhite);
  // The same on a memory picture with a plain pen, where upright strokes go straight to memory:
  // a short polyline after them, or first of all.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bits = CreateCompatibleBitmap(screen, 30, 30);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBits = SelectObject(memory, bits);
  const RECT all{0, 0, 30, 30};
  FillRect(memory, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  HGDIOBJ oldPen = SelectObject(memory, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  const POINT strokes[] = {{3, 2}, {3, 9}, {5, 2}, {5, 9}, {7, 2}, {9, 2}, {8, 2}, {8, 9}};
  const DWORD upright[] = {2, 2, 1, 2}, shortFirst[] = {1, 2};
  EXPECT_FALSE(PolyPolyline(memory, strokes, upright, 4));
  EXPECT_FALSE(PolyPolyline(memory, strokes + 6, shortFirst, 2));
  EXPECT_EQ(GetPixel(memory, 3, 8), kBlack);
  EXPECT_EQ(GetPixel(memory, 5, 2), kBlack);
  EXPECT_EQ(GetPixel(memory, 8, 5), kWhite) << "nothing after the short polyline";
  EXPECT_EQ(GetPixel(memory, 7, 2), kWhite) << "nor the short polyline itself";
  DeleteObject(SelectObject(memory, oldPen));
  SelectObject(memory, oldBits);
  DeleteObject(bits);
  DeleteDC(memory);
}

// Solid one-pixel copy pens inside one clip rectangle are stored straight into memory; every
// segment must land on the pixels the general walk gives an XOR pen (each pixel visited once, so
// XOR over black leaves the pen's colour): rows, columns, dots, steep and shallow slants, segments
// leaving the clip or the picture and wild ones. Plain memory pictures, as a window's back buffer.
TEST(Lines, PlainPenSegmentsLandWhereTheWalkPutsThem) {
  constexpr int W = 64, H = 48;
  HDC screen = GetDC(nullptr);
  HDC copy = CreateCompatibleDC(screen), walked = CreateCompatibleDC(screen);
  HBITMAP copyBits = CreateCompatibleBitmap(screen, W, H), walkedBits = CreateCompatibleBitmap(screen, W, H);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldCopy = SelectObject(copy, copyBits), oldWalked = SelectObject(walked, walkedBits);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(10, 200, 30));
  SelectObject(copy, pen), SelectObject(walked, pen);
  SetROP2(walked, R2_XORPEN);
  std::vector<std::pair<POINT, POINT>> segments = {
      {{3, 5}, {40, 5}},   {{40, 6}, {3, 6}},     {{7, 2}, {7, 40}},     {{8, 40}, {8, 2}},   {{5, 5}, {6, 6}},
      {{9, 9}, {10, 9}},   {{12, 3}, {13, 44}},   {{30, 44}, {29, 1}},   {{2, 30}, {60, 31}}, {{60, 20}, {1, 17}},
      {{-20, -5}, {70, 50}}, {{-9000, 10}, {9000, 12}}, {{20, -70000}, {22, 70000}}, {{0, 0}, {63, 47}},
      {{63, 0}, {0, 47}},  {{-5, 20}, {200, 21}}, {{10, 10}, {10, 10}}};
  // And a spread of short and long slants from one generator.
  unsigned seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 8) % (unsigned)range) - range / 4;
  };
  for (int i = 0; i < 150; ++i) segments.push_back({{next(80), next(64)}, {next(80), next(64)}});
  for (int clipped : {0, 1}) {
    for (const auto& [a, b] : segments) {
      for (HDC dc : {copy, walked}) {
        SelectClipRgn(dc, nullptr);
        PatBlt(dc, 0, 0, W, H, BLACKNESS);
        if (clipped) IntersectClipRect(dc, 11, 8, 50, 37);
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
      }
      // Both pictures' bits at once; a difference is then looked up pixel by pixel.
      std::vector<uint32_t> mine(W * H), theirs(W * H);
      GetBitmapBits(copyBits, W * H * 4, mine.data());
      GetBitmapBits(walkedBits, W * H * 4, theirs.data());
      if (mine == theirs) continue;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          ASSERT_EQ(GetPixel(copy, x, y), GetPixel(walked, x, y))
              << a.x << "," << a.y << " to " << b.x << "," << b.y << " at " << x << "," << y << " clipped " << clipped;
    }
  }
  // A polyline's segments in one call, as a chart's curve draws them.
  const POINT curve[] = {{2, 40}, {3, 12}, {3, 30}, {4, 31}, {9, 2}, {30, 3}, {31, 45}, {62, 44}};
  for (HDC dc : {copy, walked}) {
    SelectClipRgn(dc, nullptr);
    PatBlt(dc, 0, 0, W, H, BLACKNESS);
  }
  Polyline(copy, curve, (int)std::size(curve));
  for (size_t i = 0; i + 1 < std::size(curve); ++i) {
    // Segment by segment on a black picture of its own, then laid over the walked one.
    HDC scratch = CreateCompatibleDC(walked);
    HBITMAP bits = CreateCompatibleBitmap(walked, W, H);
    HGDIOBJ old = SelectObject(scratch, bits);
    PatBlt(scratch, 0, 0, W, H, BLACKNESS);
    SelectObject(scratch, pen);
    SetROP2(scratch, R2_XORPEN);
    MoveToEx(scratch, curve[i].x, curve[i].y, nullptr);
    LineTo(scratch, curve[i + 1].x, curve[i + 1].y);
    BitBlt(walked, 0, 0, W, H, scratch, 0, 0, SRCPAINT);
    SelectObject(scratch, GetStockObject(BLACK_PEN));
    SelectObject(scratch, old);
    DeleteObject(bits);
    DeleteDC(scratch);
  }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(GetPixel(copy, x, y), GetPixel(walked, x, y)) << "curve at " << x << "," << y;
  for (HDC dc : {copy, walked}) SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  SelectObject(copy, oldCopy), SelectObject(walked, oldWalked);
  DeleteObject(copyBits), DeleteObject(walkedBits);
  DeleteDC(copy), DeleteDC(walked);
}

// A memory picture of W×H with a plain pen of one colour selected, freed at the end of the test.
struct PenPicture {
  HDC dc = nullptr;
  HBITMAP bits = nullptr;
  HPEN pen = nullptr;
  HGDIOBJ oldBits = nullptr, oldPen = nullptr;
  PenPicture(int w, int h, COLORREF colour) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bits = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    oldBits = SelectObject(dc, bits);
    pen = CreatePen(PS_SOLID, 1, colour);
    oldPen = SelectObject(dc, pen);
  }
  ~PenPicture() {
    SelectObject(dc, oldPen), SelectObject(dc, oldBits);
    DeleteObject(pen), DeleteObject(bits);
    DeleteDC(dc);
  }
};

// Paths as PolyPolyline takes them: their points one after the other and each one's count.
struct JoinedPaths {
  std::vector<POINT> points;
  std::vector<DWORD> counts;
  explicit JoinedPaths(const std::vector<std::vector<POINT>>& paths) {
    for (const auto& path : paths) points.insert(points.end(), path.begin(), path.end()), counts.push_back((DWORD)path.size());
  }
};

// Curves of thousands of points a few to a pixel column (a chart of many bars), drawn with a plain
// pen in one call, against the textbook walk of each segment (end point left out) plotted into a
// plain array: paths wandering up and down a column, stepping one column either way, jumping
// several, flat, and leaving the clip and the picture far off; with and without a clip rectangle.
TEST(Lines, CurvesOfManyPointsAColumnLandOnEverySegmentsWalk) {
  constexpr int W = 90, H = 70;
  PenPicture picture(W, H, RGB(250, 40, 90));
  const HDC dc = picture.dc;
  SeededNumbers next{777};
  for (int round = 0; round < 48; ++round) {
    std::vector<std::vector<POINT>> paths(1 + round % 3);
    for (auto& path : paths) {
      POINT p{next(W) - 5, next(H)};
      for (int i = 0; i < 300; ++i) {
        path.push_back(p);
        // From round 24 on, long stretches going right a column at most, as a chart's curve does,
        // broken now and then, some ending on repeats of their last point.
        const int kind = round < 24 ? next(20) : next(400) < 395 ? next(17) : 17 + next(3);
        p.x += kind < 9 ? 0 : kind < 17 ? 1 : kind == 17 ? -1 : kind == 18 ? 4 : 0;
        p.y += kind == 19 ? (next(2) ? 40000 : -40000) : next(25) - 12;
        if (kind == 19 && next(2)) p.y = next(H);
      }
      if (round >= 24 && round % 4 == 1) path.insert(path.end(), 3, path.back());
    }
    const bool clipped = round % 2;
    RECT clip{0, 0, W, H};
    if (clipped) clip = {7, 9, 70, 55};
    // The reference picture.
    std::vector<bool> want(W * H, false);
    for (const auto& path : paths)
      for (size_t i = 0; i + 1 < path.size(); ++i) MarkWalk(want, W, path[i], path[i + 1], clip);
    SelectClipRgn(dc, nullptr);
    PatBlt(dc, 0, 0, W, H, BLACKNESS);
    if (clipped) IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    const JoinedPaths joined(paths);
    const std::vector<POINT>& points = joined.points;
    const std::vector<DWORD>& counts = joined.counts;
    if (paths.size() == 1) Polyline(dc, points.data(), (int)points.size());
    else PolyPolyline(dc, points.data(), counts.data(), (DWORD)counts.size());
    SelectClipRgn(dc, nullptr);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        ASSERT_EQ(GetPixel(dc, x, y), want[y * W + x] ? RGB(250, 40, 90) : RGB(0, 0, 0))
            << "round " << round << " at " << x << "," << y;
  }
}

// Slanted lines of a plain pen inside the clip are walked a step along their longer axis at a
// time: in every direction and slope, each lands on the pixels of the textbook walk, end left out.
TEST(Lines, SlantedLinesOfEverySlopeLandOnTheWalk) {
  constexpr int W = 120, H = 120;
  RecordingDC dc(W, H, RGB(0, 0, 0));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(dc, pen);
  SeededNumbers next{4242};
  for (int round = 0; round < 400; ++round) {
    const POINT a{10 + next(100), 10 + next(100)};
    // Shallow, steep and diagonal slopes, both ways on both axes.
    const int longer = 1 + next(60), shorter = round % 5 == 0 ? longer : next(longer + 1);
    POINT b = round % 2 ? POINT{a.x + longer, a.y + shorter} : POINT{a.x + shorter, a.y + longer};
    if (next(2)) b.x = 2 * a.x - b.x;
    if (next(2)) b.y = 2 * a.y - b.y;
    b.x = std::clamp<LONG>(b.x, 0, W - 1), b.y = std::clamp<LONG>(b.y, 0, H - 1);
    PatBlt(dc, 0, 0, W, H, BLACKNESS);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    std::vector<bool> want(W * H, false);
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int err = dx + dy, x = a.x, y = a.y;
    while (x != b.x || y != b.y) {
      want[y * W + x] = true;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += a.x < b.x ? 1 : -1;
      if (e2 <= dx) err += dx, y += a.y < b.y ? 1 : -1;
    }
    for (int py = 0; py < H; ++py)
      for (int px = 0; px < W; ++px)
        ASSERT_EQ(dc.Pixel(px, py), want[py * W + px] ? RGB(255, 255, 255) : RGB(0, 0, 0))
            << "line " << a.x << "," << a.y << " to " << b.x << "," << b.y << " at " << px << "," << py;
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Every segment from one point to each point of a square around it (every direction and slope),
// drawn with a plain pen inside the picture, lands on the textbook walk, end point left out.
TEST(Lines, SegmentsToEveryPointOfASquareLandOnTheWalk) {
  constexpr int R = 40, W = 2 * R + 3, H = 2 * R + 3;
  PenPicture picture(W, H, RGB(30, 220, 140));
  const POINT a{R + 1, R + 1};
  std::vector<uint32_t> got(W * H), want(W * H);
  for (int dy = -R; dy <= R; ++dy)
    for (int dx = -R; dx <= R; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const POINT b{a.x + dx, a.y + dy};
      PatBlt(picture.dc, 0, 0, W, H, BLACKNESS);
      MoveToEx(picture.dc, a.x, a.y, nullptr);
      LineTo(picture.dc, b.x, b.y);
      GetBitmapBits(picture.bits, W * H * 4, got.data());
      // The picture's corner lies off every segment.
      const uint32_t ink = got[a.y * W + a.x], black = got[0];
      ASSERT_EQ(ColorOfPixel(ink), RGB(30, 220, 140)) << "to " << dx << "," << dy;
      ASSERT_EQ(ColorOfPixel(black), RGB(0, 0, 0));
      std::vector<bool> walked(W * H, false);
      MarkWalk(walked, W, a, b, RECT{0, 0, W, H});
      for (int i = 0; i < W * H; ++i) want[i] = walked[i] ? ink : black;
      ASSERT_EQ(got, want) << "to " << dx << "," << dy;
    }
}

// A polyline kept as its pixels and set again: in every direction, cut by the kept rectangle and
// by the DC's clip (one rectangle, several, none at all), under a shifted origin, the pixels set
// are the textbook walk of each segment (end point left out) inside both; a segment too long to
// walk whole is handed back for the pen to draw.
TEST(Lines, PolylinesKeptAsPixelsSetTheWalksPixelsInsideTheClip) {
  constexpr int W = 64, H = 48;
  PenPicture picture(W, H, RGB(200, 60, 250));
  const HDC dc = picture.dc;
  const std::vector<POINT> star = {{30, 24}, {50, 24}, {30, 24}, {10, 24}, {30, 24}, {30, 4},  {30, 24}, {30, 44},
                                   {30, 24}, {60, 33}, {30, 24}, {1, 13},  {30, 24}, {34, 45}, {30, 24}, {25, 1},
                                   {30, 24}, {45, 39}, {30, 24}, {31, 24}, {30, 24}, {30, 24}};
  const std::vector<POINT> zigzag = {{-9, 30}, {3, 2}, {7, 40}, {12, 41}, {13, 5}, {40, 9}, {41, 60}, {70, -8}};
  const RECT whole{0, 0, W, H};
  const struct Case {
    const char* name;
    const std::vector<POINT>* path;
    RECT keep;
    std::vector<RECT> clip;  // none: the whole picture; an empty rectangle: nothing shows
    POINT origin;            // the viewport's origin
  } cases[] = {
      {"every direction", &star, whole, {}, {0, 0}},
      {"cut by the kept rectangle", &star, {12, 9, 41, 30}, {}, {0, 0}},
      {"cut by a clip rectangle", &zigzag, whole, {{5, 7, 50, 35}}, {0, 0}},
      {"cut by a clip of two rectangles", &zigzag, whole, {{0, 0, 20, 48}, {30, 10, 64, 20}}, {0, 0}},
      {"under an empty clip", &star, whole, {{10, 10, 10, 10}}, {0, 0}},
      {"under a shifted origin", &zigzag, {-20, -20, 80, 80}, {}, {-3, 5}},
  };
  for (const Case& c : cases) {
    std::vector<POINT> pixels, wild;
    platform::PolylinePixels(c.path->data(), c.path->size(), c.keep, pixels, wild);
    EXPECT_TRUE(wild.empty()) << c.name;
    PatBlt(dc, 0, 0, W, H, BLACKNESS);
    std::vector<bool> shows(W * H, c.clip.empty());
    for (const RECT& r : c.clip)
      for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) shows[y * W + x] = true;
    if (!c.clip.empty()) {
      HRGN region = RegionOf(c.clip);
      SelectClipRgn(dc, region);
      DeleteObject(region);
    }
    SetViewportOrgEx(dc, c.origin.x, c.origin.y, nullptr);
    EXPECT_TRUE(platform::PenPixels(dc, pixels.data(), pixels.size())) << c.name;
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    // The reference: each segment walked in device pixels, kept where both rectangles hold it.
    std::vector<bool> walked(W * H, false);
    for (size_t i = 0; i + 1 < c.path->size(); ++i) {
      const POINT a = (*c.path)[i], b = (*c.path)[i + 1];
      const RECT kept{std::max<LONG>(c.keep.left + c.origin.x, 0), std::max<LONG>(c.keep.top + c.origin.y, 0),
                      std::min<LONG>(c.keep.right + c.origin.x, W), std::min<LONG>(c.keep.bottom + c.origin.y, H)};
      MarkWalk(walked, W, POINT{a.x + c.origin.x, a.y + c.origin.y}, POINT{b.x + c.origin.x, b.y + c.origin.y}, kept);
    }
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        ASSERT_EQ(GetPixel(dc, x, y), walked[y * W + x] && shows[y * W + x] ? RGB(200, 60, 250) : RGB(0, 0, 0))
            << c.name << " at " << x << "," << y;
  }
  // A segment longer than a line is walked whole comes back as its two points, and nothing else.
  const POINT far[] = {{5, 5}, {5, 70000}};
  std::vector<POINT> pixels, wild;
  platform::PolylinePixels(far, 2, whole, pixels, wild);
  EXPECT_TRUE(pixels.empty());
  ASSERT_EQ(wild.size(), 2u);
  EXPECT_TRUE(wild[0].x == 5 && wild[0].y == 5 && wild[1].x == 5 && wild[1].y == 70000);
  // Under another raster operation each pixel is combined with what lies beneath; a null pen sets
  // none; no points is no work.
  const POINT dots[] = {{3, 3}, {4, 3}, {3, 3}};
  PatBlt(dc, 0, 0, W, H, BLACKNESS);
  SetROP2(dc, R2_XORPEN);
  EXPECT_TRUE(platform::PenPixels(dc, dots, 3));
  SetROP2(dc, R2_COPYPEN);
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 0, 0)) << "set twice under XOR";
  EXPECT_EQ(GetPixel(dc, 4, 3), RGB(200, 60, 250));
  HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
  EXPECT_TRUE(platform::PenPixels(dc, dots, 3));
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 0, 0));
  SelectObject(dc, pen);
  EXPECT_TRUE(platform::PenPixels(dc, nullptr, 0));
  EXPECT_FALSE(platform::PenPixels(dc, nullptr, 2));
}

// Styled rows and columns of every dash pattern, both ways, starting far outside the picture or
// inside it and running out of the clip: pixel i from the start point follows the pattern's cycle
// (on, off, on, off ... pixels), gaps painted only on an opaque background, nothing else touched.
TEST(Lines, StyledRowsAndColumnsKeepThePatternFromTheirStartPoint) {
  constexpr int W = 90, H = 90;
  const COLORREF back = RGB(0, 0, 80), gapColour = RGB(0, 200, 0), ink = RGB(250, 240, 10);
  const struct {
    int style;
    std::vector<DWORD> user;  // for PS_USERSTYLE
    std::vector<int> runs;    // the pattern a pixel at a time
  } patterns[] = {
      {PS_DOT, {}, {3, 3}},
      {PS_DASH, {}, {18, 6}},
      {PS_DASHDOT, {}, {9, 6, 3, 6}},
      {PS_DASHDOTDOT, {}, {9, 3, 3, 3, 3, 3}},
      {PS_ALTERNATE, {}, {1, 1}},
      {PS_USERSTYLE, {1, 2}, {1, 2}},
      {PS_USERSTYLE, {2, 5, 4, 1}, {2, 5, 4, 1}},
  };
  const struct {
    POINT a, b;
  } lines[] = {{{2, 7}, {85, 7}},     {{85, 9}, {2, 9}},      {{11, 3}, {11, 88}}, {{13, 88}, {13, 3}},
               {{-5000, 20}, {300, 20}}, {{40, 4000}, {40, -77}}, {{70, 95}, {70, 95}}};
  for (const auto& pattern : patterns)
    for (const auto& line : lines)
      for (int mode : {TRANSPARENT, OPAQUE}) {
        RecordingDC dc(W, H, back);
        const LOGBRUSH brush{BS_SOLID, ink, 0};
        // The alternate and user styles are made by the extended call only.
        HPEN pen = pattern.style >= PS_USERSTYLE
                       ? ExtCreatePen(PS_COSMETIC | pattern.style, 1, &brush, (DWORD)pattern.user.size(), pattern.user.data())
                       : CreatePen(pattern.style, 1, ink);
        HGDIOBJ old = SelectObject(dc, pen);
        SetBkMode(dc, mode);
        SetBkColor(dc, gapColour);
        IntersectClipRect(dc, 1, 2, 80, 85);
        MoveToEx(dc, line.a.x, line.a.y, nullptr);
        LineTo(dc, line.b.x, line.b.y);
        SelectObject(dc, old);
        DeleteObject(pen);
        SelectClipRgn(dc, nullptr);
        int cycle = 0;
        for (int r : pattern.runs) cycle += r;
        std::vector<COLORREF> want(W * H, back);
        const int dx = (line.b.x > line.a.x) - (line.b.x < line.a.x), dy = (line.b.y > line.a.y) - (line.b.y < line.a.y);
        long long at = 0;
        for (POINT p = line.a; p.x != line.b.x || p.y != line.b.y; p.x += dx, p.y += dy, ++at) {
          if (p.x < 1 || p.x >= 80 || p.y < 2 || p.y >= 85) continue;
          int into = (int)(at % cycle), run = 0;
          while (into >= pattern.runs[run]) into -= pattern.runs[run++];
          if (run % 2 == 0) want[p.y * W + p.x] = ink;
          else if (mode == OPAQUE) want[p.y * W + p.x] = gapColour;
        }
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x)
            ASSERT_EQ(dc.Pixel(x, y), want[y * W + x])
                << "style " << pattern.style << " line " << line.a.x << "," << line.a.y << " mode " << mode << " at " << x
                << "," << y;
      }
}

// The picture PolyPolyline draws of two-point strokes with a one-pixel pen, the origin moved by
// `shift` and clipped to `clip` (none when it is the whole picture), against plain stores of every
// pixel of each stroke that lies in the clip, its second point left out.
static void ExpectStrokesLikePlainStores(int W, int H, POINT shift, const std::vector<RECT>& clip,
                                  const std::vector<POINT>& points, const std::vector<DWORD>& counts) {
  const COLORREF ink = RGB(10, 200, 30), paper = RGB(40, 40, 90);
  HDC screen = GetDC(nullptr);
  HDC drawn = CreateCompatibleDC(screen), stored = CreateCompatibleDC(screen);
  HBITMAP drawnBits = CreateCompatibleBitmap(screen, W, H), storedBits = CreateCompatibleBitmap(screen, W, H);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldDrawn = SelectObject(drawn, drawnBits), oldStored = SelectObject(stored, storedBits);
  for (HDC dc : {drawn, stored}) {
    HBRUSH brush = CreateSolidBrush(paper);
    const RECT all{0, 0, W, H};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  const bool whole = clip.size() == 1 && clip[0].left == 0 && clip[0].top == 0 && clip[0].right == W && clip[0].bottom == H;
  if (!whole) {
    HRGN region = RegionOf(clip);
    SelectClipRgn(drawn, region);
    DeleteObject(region);
  }
  SetViewportOrgEx(drawn, shift.x + 3, shift.y, nullptr);
  SetWindowOrgEx(drawn, 3, 0, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, ink);
  HGDIOBJ oldPen = SelectObject(drawn, pen);
  ASSERT_TRUE(PolyPolyline(drawn, points.data(), counts.data(), (DWORD)counts.size()));
  SelectObject(drawn, oldPen);
  DeleteObject(pen);
  auto inClip = [&](long long x, long long y) {
    for (const RECT& r : clip)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  };
  auto store = [&](long long x, long long y) {
    if (x >= 0 && x < W && y >= 0 && y < H && inClip(x, y)) SetPixel(stored, (int)x, (int)y, ink);
  };
  for (size_t k = 0; k < counts.size(); ++k) {
    const POINT a = points[2 * k], b = points[2 * k + 1];
    const bool upright = a.x == b.x;
    const long long from = upright ? a.y : a.x, to = upright ? b.y : b.x;
    if (from == to) continue;
    long long low = from < to ? from : to + 1, high = from < to ? to - 1 : from;
    // Only the rows or columns that can land on the picture.
    low = std::max(low, -100LL - std::max(W, H)), high = std::min(high, 200LL + std::max(W, H));
    for (long long v = low; v <= high; ++v) upright ? store(a.x + shift.x, v + shift.y) : store(v + shift.x, a.y + shift.y);
  }
  std::vector<uint32_t> mine((size_t)W * H), theirs((size_t)W * H);
  GetBitmapBits(drawnBits, W * H * 4, mine.data());
  GetBitmapBits(storedBits, W * H * 4, theirs.data());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      ASSERT_EQ(mine[(size_t)y * W + x], theirs[(size_t)y * W + x]) << "at " << x << "," << y << " with " << clip.size() << " clip rectangle(s)";
  SelectObject(drawn, oldDrawn), SelectObject(stored, oldStored);
  DeleteObject(drawnBits), DeleteObject(storedBits);
  DeleteDC(drawn), DeleteDC(stored);
}

// Thousands of upright strokes in one call (a dense chart's sticks, wicks and curve columns), with
// the origin moved, against plain stores of every pixel of each stroke that lies in the clip:
// strokes up and down, of no length, beyond the clip and the picture, far off, and broken by row
// strokes between them; under no clip, one rectangle and several.
TEST(Lines, ManyUprightStrokesInOneCallLandOnTheirRowsInsideTheClip) {
  constexpr int W = 96, H = 64;
  const POINT shift{7, -5};  // device = logical + shift
  const std::vector<RECT> noClip{{0, 0, W, H}}, oneRect{{9, 6, 80, 50}},
      severalRects{{0, 0, 30, 20}, {40, 0, 70, 64}, {0, 30, 25, 64}, {75, 10, 96, 12}};
  SeededNumbers next{4242};
  std::vector<POINT> points;
  std::vector<DWORD> counts;
  for (int i = 0; i < 3000; ++i) {
    const int x = next(W + 40) - 27;
    POINT a{x, next(H + 60) - 25}, b{x, next(H + 60) - 25};
    if (i % 97 == 0) b.y = a.y;                        // no length
    if (i % 211 == 0) a.y = -900000, b.y = 900000;     // far off both ways
    if (i % 389 == 0) b = POINT{x + next(30) - 15, a.y};  // a row between the columns
    points.push_back(a), points.push_back(b), counts.push_back(2);
  }
  for (const std::vector<RECT>* clip : {&noClip, &oneRect, &severalRects})
    ExpectStrokesLikePlainStores(W, H, shift, *clip, points, counts);
}

// Tall and short upright strokes of one call over a picture of many cache lines a row: strokes
// column by column as a chart sends them (several to a column, crossing each other), then the
// same strokes shuffled, so neighbouring columns come both together and apart; under a clip that
// cuts the picture's columns and rows mid-way, with the origin moved.
TEST(Lines, TallAndShortUprightStrokesLandOnTheirRowsInAnyColumnOrder) {
  constexpr int W = 300, H = 420;
  const POINT shift{-4, 9};
  const std::vector<RECT> whole{{0, 0, W, H}}, cut{{13, 27, 263, 391}};
  SeededNumbers next{977};
  std::vector<POINT> points;
  std::vector<DWORD> counts;
  for (int x = -20; x < W + 20; ++x)
    for (int k = next(4); k > 0; --k) {
      // Heights from none to taller than the picture, most of them the sticks' 10 to 150 rows.
      const int height = k == 1 ? next(H + 100) : next(4) == 0 ? next(40) : 10 + next(140);
      const int top = next(H + 60) - 40;
      POINT a{x, top}, b{x, top + height};
      if (next(2)) std::swap(a, b);
      points.push_back(a), points.push_back(b), counts.push_back(2);
    }
  std::vector<POINT> shuffled(points.size());
  std::vector<size_t> order(counts.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  for (size_t k = order.size(); k > 1; --k) std::swap(order[k - 1], order[(size_t)next((int)k)]);
  for (size_t k = 0; k < order.size(); ++k)
    shuffled[2 * k] = points[2 * order[k]], shuffled[2 * k + 1] = points[2 * order[k] + 1];
  for (const std::vector<POINT>* strokes : {&points, &shuffled})
    for (const std::vector<RECT>* clip : {&whole, &cut}) ExpectStrokesLikePlainStores(W, H, shift, *clip, *strokes, counts);
}

// Under a scaling mapping mode (a page view's hundredths of an inch) every path lands on the walk
// of its points mapped to pixels: each rounded half up from the logical point times the extents.
TEST(Lines, PathsUnderAScalingMappingLandOnTheWalkOfTheirMappedPoints) {
  constexpr int W = 90, H = 70;
  struct Mapping {
    int windowOrgX, windowOrgY, viewportOrgX, viewportOrgY, windowExtX, windowExtY, viewportExtX, viewportExtY;
  };
  const Mapping mappings[] = {
      {0, 0, 0, 0, 100, 100, 96, 96},     // a page view's
      {-7, 3, 5, -4, 100, 100, 96, 96},   // the same, its origins moved
      {0, 0, 0, 69, 100, 100, 120, -120}, // larger, y upwards
      {3, 0, -2, 0, 7, 13, 3, 11},        // odd ratios
      {0, 0, 0, 0, 96, 100, 100, 96}};    // x grows, y shrinks
  PenPicture picture(W, H, RGB(250, 40, 90));
  const HDC dc = picture.dc;
  SeededNumbers next{4242};
  for (int round = 0; round < 40; ++round) {
    const Mapping& m = mappings[round % 5];
    auto toPixel = [&m](POINT p) {
      const auto axis = [](long long v, long long org, long long ext, long long vext, long long vorg) {
        return (long long)std::floor((long double)(v - org) * vext / ext + 0.5L) + vorg;
      };
      return POINT{(LONG)axis(p.x, m.windowOrgX, m.windowExtX, m.viewportExtX, m.viewportOrgX),
                   (LONG)axis(p.y, m.windowOrgY, m.windowExtY, m.viewportExtY, m.viewportOrgY)};
    };
    // Paths of every kind a chart draws: sticks (upright pairs), dots a unit long, lone strokes and
    // curves of many points a column, some running off the picture.
    std::vector<std::vector<POINT>> paths;
    const int kind = (round / 5) % 4;
    for (int n = 0; n < 40; ++n) {
      POINT p{next(W + 20) - 10, next(H + 20) - 10};
      if (kind == 0) paths.push_back({p, POINT{p.x, p.y + next(40) - 20}});
      if (kind == 1) paths.push_back({p, POINT{p.x + (n % 2), p.y + ((n / 2) % 2)}});
      if (kind == 2) paths.push_back({p, POINT{p.x + next(60) - 30, p.y + next(60) - 30}});
      if (kind == 3 && n < 3) {
        std::vector<POINT> curve;
        for (int i = 0; i < 200; ++i, p.x += next(3) == 0, p.y += next(9) - 4) curve.push_back(p);
        paths.push_back(curve);
      }
    }
    const bool clipped = round % 2;
    const RECT clip = clipped ? RECT{7, 9, 70, 55} : RECT{0, 0, W, H};
    std::vector<bool> want(W * H, false);
    for (const auto& path : paths)
      for (size_t i = 0; i + 1 < path.size(); ++i) MarkWalk(want, W, toPixel(path[i]), toPixel(path[i + 1]), clip);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr), SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    PatBlt(dc, 0, 0, W, H, BLACKNESS);
    if (clipped) IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, m.windowExtX, m.windowExtY, nullptr), SetViewportExtEx(dc, m.viewportExtX, m.viewportExtY, nullptr);
    SetWindowOrgEx(dc, m.windowOrgX, m.windowOrgY, nullptr), SetViewportOrgEx(dc, m.viewportOrgX, m.viewportOrgY, nullptr);
    const JoinedPaths joined(paths);
    const std::vector<POINT>& points = joined.points;
    const std::vector<DWORD>& counts = joined.counts;
    PolyPolyline(dc, points.data(), counts.data(), (DWORD)counts.size());
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr), SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        ASSERT_EQ(GetPixel(dc, x, y), want[y * W + x] ? RGB(250, 40, 90) : RGB(0, 0, 0))
            << "round " << round << " at " << x << "," << y;
  }
}
