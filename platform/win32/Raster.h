#pragma once
// The pixel work under every GDI call: raster operations, brushes and clipped spans in device
// coordinates.
#include <algorithm>

#include "win32/GdiObjects.h"
#include "win32/ShapeMasks.h"

namespace platform::gdi {

// Binary raster operation (R2_*) of pen P onto destination D, bitwise on 0x00RRGGBB.
inline uint32_t Rop2(int rop, uint32_t P, uint32_t D) {
  unsigned t = (unsigned)(rop - 1);
  uint32_t r = 0;
  if (t & 1) r |= ~P & ~D;
  if (t & 2) r |= ~P & D;
  if (t & 4) r |= P & ~D;
  if (t & 8) r |= P & D;
  return r & 0xFFFFFF;
}

// Ternary raster operation: the index byte's bit (P<<2 | S<<1 | D) gives each result bit.
inline uint32_t Rop3(unsigned index, uint32_t P, uint32_t S, uint32_t D) {
  uint32_t r = 0;
  for (unsigned m = 0; m < 8; ++m) {
    if (!((index >> m) & 1)) continue;
    r |= ((m & 4) ? P : ~P) & ((m & 2) ? S : ~S) & ((m & 1) ? D : ~D);
  }
  return r & 0xFFFFFF;
}
inline unsigned RopIndex(DWORD rop) { return (rop >> 16) & 0xFF; }
inline bool RopUsesSource(unsigned i) { return ((i >> 2) & 0x33) != (i & 0x33); }
inline bool RopUsesPattern(unsigned i) { return ((i >> 4) & 0x0F) != (i & 0x0F); }

// What a brush puts at device pixel (x, y); false where a hatch leaves the background untouched.
struct BrushPaint {
  const Brush* brush = nullptr;
  uint32_t color = 0, bk = 0, fg = 0;
  bool opaque = true;
  POINT org{0, 0};
  bool Null() const { return !brush || brush->style == BS_NULL; }
  bool At(int x, int y, uint32_t& out) const;
};

class Canvas {
public:
  explicit Canvas(DC* dc);
  bool Ok() const { return m_view.Valid() && !m_clip->IsEmpty(); }
  DC* Dc() const { return m_dc; }
  const PixelView& View() const { return m_view; }
  // Clipped pieces of the device row y between x0 and x1 (exclusive). The clip's rectangles lie in
  // bands sorted by y, so the band of row y is found by halving: a clip of a thousand changed
  // cells costs a row no more than a plain one.
  template <class F>
  void Spans(int y, int x0, int x1, F&& f) const {
    const std::vector<RECT>& rects = m_clip->Rects();
    for (auto r = FirstBelow(y); r != rects.end() && r->top <= y; ++r) {
      int a = std::max<int>(x0, r->left), b = std::min<int>(x1, r->right);
      if (a < b) f(a, b);
    }
  }
  // The clip's rectangles cut to a device rectangle, each handed over once (a fill or a copy
  // through a clip of many rectangles goes a rectangle at a time, not a row at a time).
  template <class F>
  void Pieces(const RECT& box, F&& f) const {
    const std::vector<RECT>& rects = m_clip->Rects();
    for (auto r = FirstBelow(box.top); r != rects.end() && r->top < box.bottom; ++r) {
      const RECT piece{std::max(box.left, r->left), std::max(box.top, r->top), std::min(box.right, r->right),
                       std::min(box.bottom, r->bottom)};
      if (piece.left < piece.right && piece.top < piece.bottom) f(piece);
    }
  }
  // Whether one clip rectangle holds the whole device rectangle: then each of its rows is one piece.
  bool Holds(const RECT& box) const {
    const std::vector<RECT>& rects = m_clip->Rects();
    for (auto r = FirstBelow(box.top); r != rects.end() && r->top <= box.top; ++r)
      if (r->left <= box.left && r->right >= box.right && r->bottom >= box.bottom) return true;
    return false;
  }
  // The first clip rectangle whose bottom lies below device row y: the one found for the DC's last
  // row when that is still it, else found by halving.
  std::vector<RECT>::const_iterator FirstBelow(int y) const {
    const std::vector<RECT>& rects = m_clip->Rects();
    size_t& hint = m_dc->clipBandHint;
    if (hint < rects.size() && rects[hint].bottom > y && (hint == 0 || rects[hint - 1].bottom <= y)) return rects.begin() + (ptrdiff_t)hint;
    const auto found = std::partition_point(rects.begin(), rects.end(), [y](const RECT& r) { return r.bottom <= y; });
    hint = (size_t)(found - rects.begin());
    return found;
  }
  uint32_t* Pixel(int x, int y) const { return m_view.Row(y + m_org.y) + (x + m_org.x); }
  bool Visible(int x, int y) const { return m_clip->Contains(x, y); }
  uint32_t Fit(uint32_t px) const {  // what a pixel can hold on this target
    if (!m_view.mono) return px;
    int l = (int)((px >> 16) & 0xFF) + (int)((px >> 8) & 0xFF) + (int)(px & 0xFF);
    return l >= 3 * 128 ? 0xFFFFFF : 0;
  }
  void Plot(int x, int y, uint32_t color, int rop2) const {
    if (!Visible(x, y)) return;
    uint32_t* p = Pixel(x, y);
    *p = Fit(Rop2(rop2, color, *p & 0xFFFFFF));
  }
  // A device rectangle set to one pixel value, a row of memory at a time.
  void FillSolid(const RECT& r, uint32_t px) const;
  void FillRect(const RECT& r, const BrushPaint& b, int rop2) const;
  void FillMask(const Mask& m, const BrushPaint& b, int rop2) const;
  void PlotMask(const Mask& m, uint32_t color, int rop2) const;
  const Region& Clip() const { return *m_clip; }
  const RECT& ClipBounds() const { return m_bounds; }
  // The part of a device rectangle that can be drawn at all.
  RECT Visible(const RECT& r) const {
    const RECT& b = m_bounds;
    return {std::max(r.left, b.left), std::max(r.top, b.top), std::max(std::min(r.right, b.right), std::max(r.left, b.left)),
            std::max(std::min(r.bottom, b.bottom), std::max(r.top, b.top))};
  }

private:
  DC* m_dc;
  PixelView m_view;
  POINT m_org;
  const Region* m_clip;  // device coordinates, within the target: the DC's own, not a copy
  RECT m_bounds{0, 0, 0, 0};
};

BrushPaint PaintOf(DC* dc, HBRUSH brush);
uint32_t PenColor(DC* dc, const Pen* pen);
// Bitmaps that keep non-32-bpp DIB bits: bring `own` up to date before a call reads or draws.
void SyncBeforeDraw(DC* dc);
void SyncAfterDraw(DC* dc);

// RAII for one drawing call on a DC: canvas plus DIB synchronisation.
class DrawScope {
public:
  explicit DrawScope(DC* dc) : m_dc(dc) { SyncBeforeDraw(dc); }
  ~DrawScope() { SyncAfterDraw(m_dc); }
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;

private:
  DC* m_dc;
};

}  // namespace platform::gdi
