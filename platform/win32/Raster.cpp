#include "win32/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "win32/Coordinates.h"
#include "win32/CopyPictures.h"
#include "win32/Recording.h"

namespace platform::gdi {
namespace {

// 8 x 8 hatch patterns, one byte per row, bit 7 the leftmost pixel.
const uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF},  // HS_HORIZONTAL
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

int Mod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

// Eight and four pixels at once, at any alignment.
typedef uint32_t Pixels8 __attribute__((vector_size(32), aligned(4), may_alias));
typedef uint32_t Pixels4 __attribute__((vector_size(16), aligned(4), may_alias));

// A block of rows set to one pixel value. A paint of changed cells fills thousands of short rows
// (a cell's band under a clip of many rectangles): the last store of a row overlaps the one before
// it rather than going a pixel at a time, and no row pays for a call. Long rows go to memset.
__attribute__((target_clones("avx2", "default"))) void FillPixelBlock(uint32_t* to, ptrdiff_t stride, int width,
                                                                      int height, uint32_t c) {
  const Pixels8 c8 = {c, c, c, c, c, c, c, c};
  const Pixels4 c4 = {c, c, c, c};
  for (int y = 0; y < height; ++y, to += stride) {
    if (width >= 256) {
      if (c == 0) std::memset(to, 0, (size_t)width * sizeof *to);
      else std::fill_n(to, width, c);
    } else if (width >= 8) {
#pragma GCC unroll 4
      for (int x = 0; x + 8 <= width; x += 8) *reinterpret_cast<Pixels8*>(to + x) = c8;
      *reinterpret_cast<Pixels8*>(to + width - 8) = c8;
    } else if (width >= 4) {
      *reinterpret_cast<Pixels4*>(to) = c4;
      *reinterpret_cast<Pixels4*>(to + width - 4) = c4;
    } else {
      for (int x = 0; x < width; ++x) to[x] = c;
    }
  }
}

}  // namespace

bool BrushPaint::At(int x, int y, uint32_t& out) const {
  switch (brush->style) {
    case BS_SOLID: out = color; return true;
    case BS_HATCHED: {
      int h = (int)std::min<ULONG_PTR>(brush->hatch, 5);
      bool on = (kHatch[h][Mod(y - org.y, 8)] >> (7 - Mod(x - org.x, 8))) & 1;
      if (on) {
        out = color;
        return true;
      }
      if (!opaque) return false;
      out = bk;
      return true;
    }
    case BS_PATTERN: {
      if (brush->patW <= 0 || brush->patH <= 0) return false;
      uint32_t p = brush->pattern[(size_t)Mod(y - org.y, brush->patH) * brush->patW + Mod(x - org.x, brush->patW)];
      // Mono patterns: 0 bits take the text colour, 1 bits the background colour.
      out = brush->patMono ? (p ? bk : fg) : p;
      return true;
    }
    default: return false;
  }
}

BrushPaint PaintOf(DC* dc, HBRUSH h) {
  BrushPaint b;
  b.brush = AsBrush(h);
  if (!b.brush) return b;
  COLORREF c = b.brush->color;
  if (h == (HBRUSH)GetStockObject(DC_BRUSH)) c = dc->st.dcBrushColor;
  b.color = ToPixel(ResolveColor(dc, c));
  b.bk = ToPixel(ResolveColor(dc, dc->st.bkColor));
  b.fg = ToPixel(ResolveColor(dc, dc->st.textColor));
  b.opaque = dc->st.bkMode == OPAQUE;
  b.org = dc->st.brushOrg;
  return b;
}

uint32_t PenColor(DC* dc, const Pen* pen) {
  COLORREF c = pen->color;
  if (dc->st.pen == (HPEN)GetStockObject(DC_PEN)) c = dc->st.dcPenColor;
  return ToPixel(ResolveColor(dc, c));
}

Canvas::Canvas(DC* dc) : m_dc(dc), m_view(dc->Target()), m_org(dc->origin) {
  static const Region kNothing;
  m_clip = m_view.Valid() ? &dc->DeviceClip(m_view) : &kNothing;
  if (m_view.Valid()) m_bounds = dc->DeviceClipBounds();
}

void Canvas::FillSolid(const RECT& whole, uint32_t px) const {
  const RECT r = Visible(whole);
  if (r.left >= r.right || r.top >= r.bottom) return;
  const uint32_t c = Fit(px);
  // Black, the charts' background, is all zero bytes: memset's own stores are the fastest there are.
  auto fill = [c](uint32_t* p, size_t n) {
    if (n <= 16) {
      for (size_t i = 0; i < n; ++i) p[i] = c;  // a candle's width: no call for a few stores
      return;
    }
    if (c == 0) std::memset(p, 0, n * sizeof *p);
    else std::fill_n(p, n, c);
  };
  if (m_clip->Rects().size() == 1) {
    const int w = r.right - r.left;
    if (w == m_view.width && m_view.stride == m_view.width)
      return fill(Pixel(r.left, r.top), (size_t)w * (size_t)(r.bottom - r.top));  // whole rows: one block
    for (int y = r.top; y < r.bottom; ++y) fill(Pixel(r.left, y), (size_t)w);
    return;
  }
  Pieces(r, [&](const RECT& k) { FillPixelBlock(Pixel(k.left, k.top), m_view.stride, k.right - k.left, k.bottom - k.top, c); });
}

void Canvas::FillRect(const RECT& whole, const BrushPaint& b, int rop2) const {
  if (b.Null()) return;
  if (b.brush->style == BS_SOLID && rop2 == R2_COPYPEN) return FillSolid(whole, b.color);
  RECT r = Visible(whole);
  for (int y = r.top; y < r.bottom; ++y)
    Spans(y, r.left, r.right, [&](int a, int z) {
      uint32_t* p = Pixel(a, y);
      for (int x = a; x < z; ++x, ++p) {
        uint32_t c;
        if (b.At(x, y, c)) *p = Fit(Rop2(rop2, c, *p & 0xFFFFFF));
      }
    });
}

void Canvas::FillMask(const Mask& m, const BrushPaint& b, int rop2) const {
  if (b.Null()) return;
  for (int y = m.box.top; y < m.box.bottom; ++y)
    Spans(y, m.box.left, m.box.right, [&](int a, int z) {
      for (int x = a; x < z; ++x) {
        uint32_t c;
        if (m.At(x, y) && b.At(x, y, c)) {
          uint32_t* p = Pixel(x, y);
          *p = Fit(Rop2(rop2, c, *p & 0xFFFFFF));
        }
      }
    });
}

void Canvas::PlotMask(const Mask& m, uint32_t color, int rop2) const {
  for (int y = m.box.top; y < m.box.bottom; ++y)
    Spans(y, m.box.left, m.box.right, [&](int a, int z) {
      for (int x = a; x < z; ++x)
        if (m.At(x, y)) {
          uint32_t* p = Pixel(x, y);
          *p = Fit(Rop2(rop2, color, *p & 0xFFFFFF));
        }
    });
}

void SyncBeforeDraw(DC* dc) {
  if (dc->kind != DcKind::Memory) return;
  Bitmap* b = dc->SelectedBitmap();
  if (b && b->dib && !b->inPlace()) b->PullFromDib();
}

void SyncAfterDraw(DC* dc) {
  if (dc->kind != DcKind::Memory) return;
  Bitmap* b = dc->SelectedBitmap();
  if (b && b->dib && !b->inPlace()) b->PushToDib();
}

}  // namespace platform::gdi

using namespace platform::gdi;

// ---- Blits ----

namespace {

// Source pixels in the destination's terms (a window's whole retained surface can be read): mono to colour uses the destination's text and
// background colours, colour to mono compares with the source's background colour.
struct SourceReader {
  DC* src;
  PixelView view;
  bool toMono, fromMono;
  uint32_t fg, bk, srcBk;
  SourceReader(DC* s, DC* dst, const PixelView& dstView) : src(s), view(s->Target()) {
    fromMono = view.mono;
    toMono = dstView.mono && !fromMono;
    fg = ToPixel(ResolveColor(dst, dst->st.textColor));
    bk = ToPixel(ResolveColor(dst, dst->st.bkColor));
    srcBk = ToPixel(ResolveColor(s, s->st.bkColor));
    if (fromMono && dstView.mono) fromMono = false;
  }
  bool Read(int x, int y, uint32_t& out) const {
    int sx = x + src->origin.x, sy = y + src->origin.y;
    if (sx < 0 || sy < 0 || sx >= view.width || sy >= view.height) return false;
    uint32_t p = view.Row(sy)[sx] & 0xFFFFFF;
    if (fromMono) out = p ? bk : fg;
    else if (toMono) out = p == srcBk ? 0xFFFFFF : 0;
    else out = p;
    return true;
  }
};

// A block of pixels between two pictures, without the byte above the colour; the pictures never
// share memory here, which lets the copy go several pixels to an instruction (eight where the
// processor has the wider registers). All rows in one call: a text's picture is a dozen short rows.
__attribute__((target_clones("avx2", "default"))) void CopyPixelBlock(uint32_t* __restrict to, ptrdiff_t toStride,
                                                                      const uint32_t* __restrict from,
                                                                      ptrdiff_t fromStride, int width, int height) {
  constexpr uint32_t m = 0xFFFFFFu;
  const Pixels8 m8 = {m, m, m, m, m, m, m, m};
  const Pixels4 m4 = {m, m, m, m};
  for (int y = 0; y < height; ++y, to += toStride, from += fromStride) {
    if (width >= 8) {
      // The last step overlaps the one before it: the same pixels again, as the pictures differ.
#pragma GCC unroll 4
      for (int x = 0; x + 8 <= width; x += 8)
        *reinterpret_cast<Pixels8*>(to + x) = *reinterpret_cast<const Pixels8*>(from + x) & m8;
      *reinterpret_cast<Pixels8*>(to + width - 8) = *reinterpret_cast<const Pixels8*>(from + width - 8) & m8;
    } else if (width >= 4) {
      *reinterpret_cast<Pixels4*>(to) = *reinterpret_cast<const Pixels4*>(from) & m4;
      *reinterpret_cast<Pixels4*>(to + width - 4) = *reinterpret_cast<const Pixels4*>(from + width - 4) & m4;
    } else {
      for (int x = 0; x < width; ++x) to[x] = from[x] & m;
    }
  }
}

struct BlitTarget {
  RECT dst;            // device rectangle on the destination
  int sx, sy, sw, sh;  // device rectangle on the source
  bool flipX = false, flipY = false;
};

// A copy of rows of memory: two different colour pictures, the source neither stretched nor turned.
bool PlainCopyBetween(const Canvas& cv, const PixelView& sv) {
  return sv.Valid() && !sv.mono && !cv.View().mono && sv.base != cv.View().base;
}
bool PlainCopyOf(const BlitTarget& t) {
  return t.sw == t.dst.right - t.dst.left && t.sh == t.dst.bottom - t.dst.top && !t.flipX && !t.flipY;
}

// The double-buffer copy between two pictures over the visible part `vis` of the destination:
// rows of memory, pixels outside the source kept.
void CopyVisible(const Canvas& cv, const DC* s, const PixelView& sv, const BlitTarget& t, const RECT& vis) {
  const int ox = t.sx - t.dst.left + s->origin.x, oy = t.sy - t.dst.top + s->origin.y;
  const RECT from{std::max<int>(vis.left, -ox), std::max<int>(vis.top, -oy), std::min<int>(vis.right, sv.width - ox),
                  std::min<int>(vis.bottom, sv.height - oy)};
  if (from.left < from.right && from.top < from.bottom)
    cv.Pieces(from, [&](const RECT& k) {
      CopyPixelBlock(cv.Pixel(k.left, k.top), cv.View().stride, sv.Row(k.top + oy) + ox + k.left, sv.stride,
                     k.right - k.left, k.bottom - k.top);
    });
}

// One routine for BitBlt, StretchBlt and PatBlt: the source is sampled at the nearest pixel (or
// averaged for HALFTONE), then the ternary operation runs with the brush and the destination.
BOOL Blit(DC* d, DC* s, const BlitTarget& t, unsigned index, const std::function<bool(uint32_t)>* skip,
          int stretchMode) {
  DrawScope scope(d);
  std::optional<DrawScope> srcScope;
  if (s && s != d) srcScope.emplace(s);
  Canvas cv(d);
  if (!cv.Ok()) return TRUE;
  bool usesP = RopUsesPattern(index), usesS = s && RopUsesSource(index);
  // The brush is looked up only for an operation that takes it (a picture's copy does not).
  BrushPaint bp = usesP ? PaintOf(d, d->st.brush) : BrushPaint{};
  bool nullP = bp.Null();
  int w = t.dst.right - t.dst.left, h = t.dst.bottom - t.dst.top;
  if (w <= 0 || h <= 0) return TRUE;
  // Only the visible part of the destination is worked out, however large the call.
  RECT vis = cv.Visible(t.dst);
  int vw = vis.right - vis.left, vh = vis.bottom - vis.top;
  if (vw <= 0 || vh <= 0) return TRUE;
  if (index == RopIndex(PATCOPY) && !nullP && bp.brush->style == BS_SOLID) {
    cv.FillSolid(vis, bp.color);
    return TRUE;
  }
  bool plainCopy = index == RopIndex(SRCCOPY) && !skip;
  PixelView sv = usesS ? s->Target() : PixelView{};
  if (plainCopy && usesS && PlainCopyBetween(cv, sv) && PlainCopyOf(t)) {
    CopyVisible(cv, s, sv, t, vis);
    return TRUE;
  }
  if (plainCopy && usesS && sv.Valid() && !sv.mono && !cv.View().mono && sv.base != cv.View().base &&
      !(stretchMode == HALFTONE && (std::abs(t.sw) > w || std::abs(t.sh) > h))) {
    // A stretch between two pictures whose sampled source lies wholly inside the source: each
    // destination column and row takes its nearest source pixel, worked out once per column.
    const int aw = std::abs(t.sw), ah = std::abs(t.sh);
    const int left = t.sx + s->origin.x, top = t.sy + s->origin.y;
    if (aw > 0 && ah > 0 && left >= 0 && top >= 0 && left + aw <= sv.width && top + ah <= sv.height) {
      std::vector<int> columns((size_t)vw);
      for (int x = vis.left; x < vis.right; ++x) {
        const int ix = (int)((long long)(x - t.dst.left) * aw / w);
        columns[(size_t)(x - vis.left)] = left + (t.flipX ? aw - 1 - ix : ix);
      }
      for (int y = vis.top; y < vis.bottom; ++y) {
        const int iy = (int)((long long)(y - t.dst.top) * ah / h);
        const uint32_t* row = sv.Row(top + (t.flipY ? ah - 1 - iy : iy));
        cv.Spans(y, vis.left, vis.right, [&](int a, int z) {
          uint32_t* px = cv.Pixel(a, y);
          for (int x = a; x < z; ++x, ++px) *px = row[columns[(size_t)(x - vis.left)]] & 0xFFFFFFu;
        });
      }
      return TRUE;
    }
  }
  // Read the source first so blits within one surface see the pixels from before the call.
  std::vector<uint32_t> srcPx;
  std::vector<uint8_t> srcOk;
  if (usesS) {
    SourceReader rd(s, d, cv.View());
    srcPx.assign((size_t)vw * vh, 0);
    srcOk.assign((size_t)vw * vh, 0);
    int aw = std::abs(t.sw), ah = std::abs(t.sh);
    bool half = stretchMode == HALFTONE && (aw > w || ah > h);
    for (int y = vis.top - t.dst.top; y < vis.bottom - t.dst.top; ++y)
      for (int x = vis.left - t.dst.left; x < vis.right - t.dst.left; ++x) {
        size_t k = (size_t)(y - (vis.top - t.dst.top)) * vw + (x - (vis.left - t.dst.left));
        if (!half) {
          int ix = (int)((long long)x * aw / w), iy = (int)((long long)y * ah / h);
          int px = t.flipX ? t.sx + aw - 1 - ix : t.sx + ix;
          int py = t.flipY ? t.sy + ah - 1 - iy : t.sy + iy;
          uint32_t c;
          if (rd.Read(px, py, c)) srcPx[k] = c, srcOk[k] = 1;
          continue;
        }
        int x0 = (int)((long long)x * aw / w), x1 = std::max(x0 + 1, (int)((long long)(x + 1) * aw / w));
        int y0 = (int)((long long)y * ah / h), y1 = std::max(y0 + 1, (int)((long long)(y + 1) * ah / h));
        unsigned r = 0, g = 0, b = 0, n = 0;
        // At most 16 x 16 samples a pixel, however far the picture shrinks.
        int sx = std::max(1, (x1 - x0) / 16), sy = std::max(1, (y1 - y0) / 16);
        for (int yy = y0; yy < y1; yy += sy)
          for (int xx = x0; xx < x1; xx += sx) {
            int px = t.flipX ? t.sx + aw - 1 - xx : t.sx + xx;
            int py = t.flipY ? t.sy + ah - 1 - yy : t.sy + yy;
            uint32_t c;
            if (!rd.Read(px, py, c)) continue;
            r += (c >> 16) & 0xFF, g += (c >> 8) & 0xFF, b += c & 0xFF, ++n;
          }
        if (n) srcPx[k] = ((r / n) << 16) | ((g / n) << 8) | (b / n), srcOk[k] = 1;
      }
  }
  for (int y = vis.top; y < vis.bottom; ++y)
    cv.Spans(y, vis.left, vis.right, [&](int a, int z) {
      if (plainCopy && !cv.View().mono) {
        // The common double-buffer copy: no operation to evaluate.
        size_t k = (size_t)(y - vis.top) * vw + (a - vis.left);
        uint32_t* px = cv.Pixel(a, y);
        for (int x = a; x < z; ++x, ++k, ++px)
          if (srcOk[k]) *px = srcPx[k];
        return;
      }
      for (int x = a; x < z; ++x) {
        size_t k = (size_t)(y - vis.top) * vw + (x - vis.left);
        uint32_t S = 0, P = 0;
        if (usesS) {
          if (!srcOk[k]) continue;
          S = srcPx[k];
          if (skip && (*skip)(S)) continue;
        }
        if (usesP) {
          if (nullP) P = 0;
          else if (!bp.At(x, y, P)) continue;
        }
        uint32_t* px = cv.Pixel(x, y);
        *px = cv.Fit(Rop3(index, P, S, *px & 0xFFFFFF));
      }
    });
  return TRUE;
}

// A point in device terms; the plain mapping of nearly every blit (a cell's picture) as its shift.
POINT BlitPoint(const DcState& st, int x, int y) {
  return st.mapMode == MM_TEXT ? TextModeShift(st)(x, y) : ToDevice(st, x, y);
}

BlitTarget Map(DC* d, int x, int y, int cx, int cy, DC* s, int x1, int y1, int cx1, int cy1) {
  BlitTarget t;
  POINT a = BlitPoint(d->st, x, y), b = BlitPoint(d->st, x + cx, y + cy);
  bool dFlipX = b.x < a.x, dFlipY = b.y < a.y;
  // A negative extent counts back from x itself: x = w - 1, cx = -w covers the row mirrored.
  if (dFlipX) ++a.x, ++b.x;
  if (dFlipY) ++a.y, ++b.y;
  t.dst = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  if (!s) {
    t.sx = t.sy = 0;
    t.sw = t.dst.right - t.dst.left, t.sh = t.dst.bottom - t.dst.top;
    return t;
  }
  // A mirrored side on either end mirrors the picture; both cancel out.
  POINT sa = BlitPoint(s->st, x1, y1), sb = BlitPoint(s->st, x1 + cx1, y1 + cy1);
  t.sx = std::min(sa.x, sb.x), t.sy = std::min(sa.y, sb.y);
  t.sw = std::abs(sb.x - sa.x), t.sh = std::abs(sb.y - sa.y);
  t.flipX = dFlipX != (sb.x < sa.x);
  t.flipY = dFlipY != (sb.y < sa.y);
  return t;
}

}  // namespace

BOOL StretchBlt(HDC hd, int x, int y, int cx, int cy, HDC hs, int x1, int y1, int cx1, int cy1,
                DWORD rop) {
  DC* d = AsDC(hd);
  if (!d) return FALSE;
  unsigned index = RopIndex(rop);
  DC* s = RopUsesSource(index) ? AsDC(hs) : nullptr;
  if (RopUsesSource(index) && !s) return FALSE;
  BlitTarget t = Map(d, x, y, cx, cy, s, x1, y1, cx1, cy1);
  platform::RecordBlit(d, hs, t.dst, rop);
  return Blit(d, s, t, index, nullptr, d->st.stretchMode);
}

BOOL BitBlt(HDC hd, int x, int y, int cx, int cy, HDC hs, int x1, int y1, DWORD rop) {
  return StretchBlt(hd, x, y, cx, cy, hs, x1, y1, cx, cy, rop);
}

namespace platform {

BOOL CopyPictures(HDC to, HDC from, const PictureCopy* copies, size_t count) {
  DC* d = AsDC(to);
  DC* s = AsDC(from);
  if (!d || !s) return FALSE;
  const auto oneByOne = [&] {
    BOOL all = TRUE;
    for (size_t k = 0; k < count; ++k) {
      const PictureCopy& c = copies[k];
      if (!::BitBlt(to, c.x, c.y, c.width, c.height, from, c.sx, c.sy, SRCCOPY)) all = FALSE;
    }
    return all;
  };
  // A recording wants each call; a copy that is not rows of memory goes the general way.
  if (count == 0) return TRUE;
  if (platform::RecordingActive()) return oneByOne();
  // Both in the plain mapping and far from the coordinates' limit (as every kept picture is): each
  // copy's places are two shifts. Else each is mapped as BitBlt maps it.
  constexpr long long kNear = 1 << 28;
  const auto near = [](long long v) { return v > -kNear && v < kNear; };
  const TextModeShift toShift(d->st), fromShift(s->st);
  bool shifted = d->st.mapMode == MM_TEXT && s->st.mapMode == MM_TEXT && near(toShift.dx) && near(toShift.dy) && near(fromShift.dx) && near(fromShift.dy);
  for (size_t k = 0; k < count && shifted; ++k) {
    const PictureCopy& c = copies[k];
    shifted = c.width > 0 && c.height > 0 && near(c.x) && near(c.y) && near(c.sx) && near(c.sy) && near(c.width) && near(c.height);
  }
  const auto target = [&](const PictureCopy& c) {
    if (!shifted) return Map(d, c.x, c.y, c.width, c.height, s, c.sx, c.sy, c.width, c.height);
    BlitTarget t;
    t.dst = {(LONG)(c.x + toShift.dx), (LONG)(c.y + toShift.dy), (LONG)(c.x + toShift.dx + c.width), (LONG)(c.y + toShift.dy + c.height)};
    t.sx = (int)(c.sx + fromShift.dx), t.sy = (int)(c.sy + fromShift.dy), t.sw = c.width, t.sh = c.height;
    return t;
  };
  if (!shifted)
    for (size_t k = 0; k < count; ++k)
      if (!PlainCopyOf(target(copies[k]))) return oneByOne();
  {
    DrawScope scope(d);
    std::optional<DrawScope> srcScope;
    if (s != d) srcScope.emplace(s);
    Canvas cv(d);
    if (!cv.Ok()) return TRUE;
    const PixelView sv = s->Target();
    if (PlainCopyBetween(cv, sv)) {
      for (size_t k = 0; k < count; ++k) {
        const BlitTarget t = target(copies[k]);
        if (t.dst.right <= t.dst.left || t.dst.bottom <= t.dst.top) continue;
        const RECT vis = cv.Visible(t.dst);
        if (vis.left < vis.right && vis.top < vis.bottom) CopyVisible(cv, s, sv, t, vis);
      }
      return TRUE;
    }
  }
  return oneByOne();
}

BOOL FillSolidRects(HDC dc, const RECT* rects, size_t count, COLORREF color) {
  DC* d = AsDC(dc);
  if (!d) return FALSE;
  if (count == 0) return TRUE;
  // A recording wants each fill as FillSolidRect makes it.
  if (platform::RecordingActive()) {
    const COLORREF old = ::SetBkColor(dc, color);
    for (size_t k = 0; k < count; ++k) ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rects[k], nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
    return TRUE;
  }
  DrawScope scope(d);
  Canvas cv(d);
  if (!cv.Ok()) return TRUE;
  const uint32_t pixel = ToPixel(ResolveColor(d, color));
  for (size_t k = 0; k < count; ++k) cv.FillSolid(ToDevice(d->st, rects[k]), pixel);
  return TRUE;
}

}  // namespace platform

BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop) {
  unsigned index = RopIndex(rop);
  if (RopUsesSource(index)) return FALSE;
  return StretchBlt(hdc, x, y, cx, cy, nullptr, 0, 0, 0, 0, rop);
}

BOOL MaskBlt(HDC hd, int x, int y, int cx, int cy, HDC hs, int x1, int y1, HBITMAP mask, int xm,
             int ym, DWORD rop) {
  if (!mask) return BitBlt(hd, x, y, cx, cy, hs, x1, y1, rop & 0x00FFFFFF);
  DC* d = AsDC(hd);
  Bitmap* m = AsBitmap(mask);
  if (!d || !m || m->bpp != 1) return FALSE;
  // Where the mask is 1 the foreground operation runs, where 0 the background one.
  DWORD fore = rop & 0x00FFFFFF, back = ((rop >> 8) & 0x00FF0000) | 0xAA0029;
  HDC tmp = CreateCompatibleDC(hd);
  HBITMAP result = CreateCompatibleBitmap(hd, cx, cy);
  if (!tmp || !result) return FALSE;
  HGDIOBJ old = SelectObject(tmp, result);
  BitBlt(tmp, 0, 0, cx, cy, hd, x, y, SRCCOPY);
  HDC tmp2 = CreateCompatibleDC(hd);
  HBITMAP b2 = CreateCompatibleBitmap(hd, cx, cy);
  HGDIOBJ old2 = SelectObject(tmp2, b2);
  BitBlt(tmp2, 0, 0, cx, cy, hd, x, y, SRCCOPY);
  SelectObject(tmp, d->st.brush);
  SelectObject(tmp2, d->st.brush);
  BitBlt(tmp, 0, 0, cx, cy, hs, x1, y1, fore);
  BitBlt(tmp2, 0, 0, cx, cy, hs, x1, y1, back);
  PixelView mv = m->View();
  PixelView a = AsDC(tmp)->Target(), b = AsDC(tmp2)->Target();
  for (int yy = 0; yy < cy && yy + ym < mv.height; ++yy)
    for (int xx = 0; xx < cx && xx + xm < mv.width; ++xx)
      if (!(mv.Row(yy + ym)[xx + xm] & 0xFFFFFF)) a.Row(yy)[xx] = b.Row(yy)[xx];
  BitBlt(hd, x, y, cx, cy, tmp, 0, 0, SRCCOPY);
  SelectObject(tmp, old);
  SelectObject(tmp2, old2);
  DeleteDC(tmp), DeleteDC(tmp2);
  DeleteObject(result), DeleteObject(b2);
  return TRUE;
}

BOOL TransparentBlt(HDC hd, int x, int y, int cx, int cy, HDC hs, int x1, int y1, int cx1, int cy1,
                    UINT transparent) {
  DC* d = AsDC(hd);
  DC* s = AsDC(hs);
  if (!d || !s || cx < 0 || cy < 0 || cx1 < 0 || cy1 < 0) return FALSE;
  uint32_t key = ToPixel(transparent & 0xFFFFFF);
  std::function<bool(uint32_t)> skip = [key](uint32_t p) { return p == key; };
  BlitTarget t = Map(d, x, y, cx, cy, s, x1, y1, cx1, cy1);
  platform::RecordBlit(d, hs, t.dst, SRCCOPY);
  return Blit(d, s, t, RopIndex(SRCCOPY), &skip, COLORONCOLOR);
}

BOOL AlphaBlend(HDC hd, int x, int y, int cx, int cy, HDC hs, int x1, int y1, int cx1, int cy1,
                BLENDFUNCTION fn) {
  DC* d = AsDC(hd);
  DC* s = AsDC(hs);
  if (!d || !s || cx < 0 || cy < 0 || cx1 <= 0 || cy1 <= 0) return FALSE;
  DrawScope scope(d);
  Canvas cv(d);
  PixelView sv = s->Target();
  if (!cv.Ok() || !sv.Valid()) return TRUE;
  POINT a = ToDevice(d->st, x, y);
  POINT sa = ToDevice(s->st, x1, y1);
  unsigned ca = fn.SourceConstantAlpha;
  bool perPixel = fn.AlphaFormat & AC_SRC_ALPHA;
  RECT vis = cv.Visible({a.x, a.y, a.x + cx, a.y + cy});
  for (int yy = vis.top - a.y; yy < vis.bottom - a.y; ++yy)
    cv.Spans(a.y + yy, a.x, a.x + cx, [&](int l, int r) {
      for (int xx = l; xx < r; ++xx) {
        int sx = sa.x + s->origin.x + (int)((long long)(xx - a.x) * cx1 / cx);
        int sy = sa.y + s->origin.y + (int)((long long)yy * cy1 / cy);
        if (sx < 0 || sy < 0 || sx >= sv.width || sy >= sv.height) continue;
        uint32_t sp = sv.Row(sy)[sx];
        uint32_t* dp = cv.Pixel(xx, a.y + yy);
        // Premultiplied source: dst = src * ca + dst * (1 - srcAlpha * ca).
        unsigned sA = perPixel ? (sp >> 24) : 255;
        unsigned k = sA * ca / 255;
        uint32_t out = 0;
        for (int sh = 0; sh <= 16; sh += 8) {
          unsigned sc = (sp >> sh) & 0xFF, dc = (*dp >> sh) & 0xFF;
          unsigned v = perPixel ? (sc * ca / 255 + dc * (255 - k) / 255) : (sc * ca + dc * (255 - ca)) / 255;
          out |= std::min(v, 255u) << sh;
        }
        *dp = cv.Fit(out);
      }
    });
  return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DC* dc = AsDC(hdc);
  if (!dc) return CLR_INVALID;
  DrawScope scope(dc);
  Canvas cv(dc);
  POINT p = ToDevice(dc->st, x, y);
  if (!cv.View().Valid() || !cv.Visible(p.x, p.y)) return CLR_INVALID;
  uint32_t* px = cv.Pixel(p.x, p.y);
  *px = cv.Fit(ToPixel(ResolveColor(dc, color)));
  return ToColorRef(*px & 0xFFFFFF);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
  DC* dc = AsDC(hdc);
  if (!dc) return CLR_INVALID;
  SyncBeforeDraw(dc);
  Canvas cv(dc);
  POINT p = ToDevice(dc->st, x, y);
  if (!cv.View().Valid() || !cv.Visible(p.x, p.y)) return CLR_INVALID;
  return ToColorRef(*cv.Pixel(p.x, p.y) & 0xFFFFFF);
}
