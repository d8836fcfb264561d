// The painter's drawing primitives: lines, dotted grid lines, the grid, axis lines, anchored text,
// signal marks, title buttons, event icons, title strips and the shape hit test.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <numeric>
#include <thread>
#include <vector>

#include "chartbase/ChartDC.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "mfc/GdiObject.h"
#include "mfc/ImageList.h"

namespace {

enum : short {
  kMiddleLine = 31,
  kTopLine = 40,
  kDrawHighlightBack = 89,
  kWindowBack = 4,
};

int PenStyleOf(const ColorSetting& e) { return e.penStyle < 0 ? PS_SOLID : e.penStyle; }

// Selects a pen for the lifetime of the object and puts the previous one back.
class ScopedPen {
 public:
  ScopedPen(CDC* dc, int style, int width, COLORREF color) : m_dc(dc), m_pen(style, width, color) {
    m_old = m_pen.m_hObject ? m_dc->SelectObject(&m_pen) : nullptr;
  }
  ScopedPen(CDC* dc, const ColorSetting& e) : ScopedPen(dc, PenStyleOf(e), e.penWidth, e.color) {}
  ~ScopedPen() {
    if (m_old) m_dc->SelectObject(m_old);
  }

 private:
  CDC* m_dc;
  CPen m_pen;
  CPen* m_old;
};

CImageList* SharedImages() {
  CImageList* images = GetPublicData()->GetImageList();
  return images && images->m_hImageList ? images : nullptr;
}

void DrawSharedImage(CDC* dc, int index, int x, int y, UINT state = 0) {
  if (CImageList* images = SharedImages()) DrawImageListItem(images, dc, index, x, y, state, RECT{0, 0, 0, 0});
}

// A row of pixels of the painter's own, a 32-bit picture one pixel high: a dotted row of the target
// is copied into it, its dots are set there and the row is copied back, so a grid line of hundreds
// of dots costs two copies of a row and a store a dot, and its pixels are those of the dots drawn
// one by one under the same clip (the copy back writes only where the target's clip lets it).
// Kept for the thread that first asked.
class DotRow {
 public:
  static DotRow& Shared() {
    static DotRow* shared = new DotRow;
    return *shared;
  }
  // Room for `width` pixels beside `like`; null when it cannot be had.
  uint32_t* Ready(CDC* like, int width) {
    if (m_thread == std::thread::id()) m_thread = std::this_thread::get_id();
    if (m_thread != std::this_thread::get_id() || width <= 0) return nullptr;
    if (m_bits && width <= m_width) return m_bits;
    if (m_dc) ::SelectObject(m_dc, m_old), ::DeleteDC(m_dc);
    if (m_bitmap) ::DeleteObject(m_bitmap);
    m_dc = nullptr, m_bitmap = nullptr, m_old = nullptr, m_bits = nullptr, m_width = 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = std::max(width, 2048);
    info.bmiHeader.biHeight = -1;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap = ::CreateDIBSection(like->m_hDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (m_bitmap && bits) m_dc = ::CreateCompatibleDC(like->m_hDC);
    if (!m_dc) return nullptr;
    m_old = ::SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<uint32_t*>(bits), m_width = (int)info.bmiHeader.biWidth;
    return m_bits;
  }
  HDC Dc() const { return m_dc; }

  // A dotted row's pixels under one mapping: the one-pixel dots at `dots`, the wider ones
  // [spans[k], spans[k + 1]) for even k, all inside [low, high).
  struct Key {
    int mode, x, y, from, step, dots;
    POINT windowOrg, viewportOrg;
    SIZE windowExt, viewportExt;
    bool operator==(const Key& o) const {
      return mode == o.mode && x == o.x && y == o.y && from == o.from && step == o.step && dots == o.dots &&
             windowOrg.x == o.windowOrg.x && windowOrg.y == o.windowOrg.y && viewportOrg.x == o.viewportOrg.x &&
             viewportOrg.y == o.viewportOrg.y && windowExt.cx == o.windowExt.cx && windowExt.cy == o.windowExt.cy &&
             viewportExt.cx == o.viewportExt.cx && viewportExt.cy == o.viewportExt.cy;
    }
  };
  struct Kept {
    Key key{};
    int rowY = 0, low = 0, high = 0;
    std::vector<int> dots, spans;
  };
  // The row kept for `key` (a paint's lines come in the same order at every paint: the one after
  // the last found is looked at first); null when none is, or on another thread.
  const Kept* Find(const Key& key) {
    if (m_thread != std::this_thread::get_id() || m_kept.empty()) return nullptr;
    for (size_t k = 0; k < m_kept.size(); ++k) {
      const size_t at = (m_next + k) % m_kept.size();
      if (m_kept[at].key == key) {
        m_next = at + 1;
        return &m_kept[at];
      }
    }
    return nullptr;
  }
  // Room to keep the row of `key`, in place of the oldest once there are many.
  Kept& Keep(const Key& key) {
    constexpr size_t kMost = 64;
    Kept* place = nullptr;
    if (m_kept.size() < kMost) {
      place = &m_kept.emplace_back();
    } else {
      place = &m_kept[m_oldest];
      m_oldest = (m_oldest + 1) % kMost;
    }
    Kept& kept = *place;
    kept.key = key;
    kept.dots.clear();
    kept.spans.clear();
    return kept;
  }

 private:
  std::vector<Kept> m_kept;
  size_t m_next = 0, m_oldest = 0;
  std::thread::id m_thread;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  uint32_t* m_bits = nullptr;
  int m_width = 0;
};

// A kept dotted row onto the DC (its mapping set aside for the copies); false when no row of
// pixels could be had.
bool DrawKeptRow(CDC* dc, const DotRow::Kept& kept, COLORREF color) {
  if (kept.dots.empty() && kept.spans.empty()) return true;
  constexpr int kWidest = 1 << 14;
  const int width = kept.high - kept.low;
  DotRow& row = DotRow::Shared();
  uint32_t* const bits = width <= kWidest ? row.Ready(dc, width) : nullptr;
  if (!bits) return false;
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  ::BitBlt(row.Dc(), 0, 0, width, 1, dc->m_hDC, kept.low, kept.rowY, SRCCOPY);
  const uint32_t pixel = (uint32_t)GetRValue(color) << 16 | (uint32_t)GetGValue(color) << 8 | GetBValue(color);
  uint32_t* const at = bits - kept.low;
  // Most dots are a pixel wide: a store each with no test of its width (every pixel is set to
  // the same value, so the order does not matter), the wider ones filled. Unrolled: a row's
  // hundreds of stores otherwise cost more in the loop's count and jump than in the stores.
  const int* const dots = kept.dots.data();
  const size_t count = kept.dots.size();
#pragma GCC unroll 8
  for (size_t k = 0; k < count; ++k) at[dots[k]] = pixel;
  const int* const spans = kept.spans.data();
  for (size_t k = 0, n = kept.spans.size(); k < n; k += 2) std::fill(at + spans[k], at + spans[k + 1], pixel);
  ::BitBlt(dc->m_hDC, kept.low, kept.rowY, width, 1, row.Dc(), 0, 0, SRCCOPY);
  dc->RestoreDC(saved);
  return true;
}

// The dots of a grid line under a scaling mapping (a page view's hundredths of an inch), each a
// segment a unit long from `from` on, every `step` units along the line through (x, y): the
// mapping repeats after `period` dots shifted by whole pixels, so only the first period is mapped
// and the rest laid by that shift, then drawn as pixels (a line's hundreds of dots were as many
// points mapped one by one). The same pixels; false where the mapping repeats too seldom.
bool DrawDotsByPeriod(CDC* dc, int x, int y, bool across, int from, int step, int dots, COLORREF color) {
  const int mode = dc->GetMapMode();
  if (mode != MM_ANISOTROPIC && mode != MM_ISOTROPIC) return false;
  const CSize window = dc->GetWindowExt(), viewport = dc->GetViewportExt();
  // A row on a colour target takes its dots from a kept row of pixels: the same lines are drawn
  // at every paint (rows of a sane length only: what is kept stays small).
  const bool byRow = across && dots <= (1 << 16) && (color >> 24) == 0 && dc->GetROP2() == R2_COPYPEN &&
                     dc->GetDeviceCaps(BITSPIXEL) == 32;
  DotRow::Key key{};
  if (byRow) {
    key = DotRow::Key{mode, x, y, from, step, dots, dc->GetWindowOrg(), dc->GetViewportOrg(), window, viewport};
    if (const DotRow::Kept* kept = DotRow::Shared().Find(key))
      if (DrawKeptRow(dc, *kept, color)) return true;
  }
  const long long windowExt = across ? window.cx : window.cy, viewportExt = across ? viewport.cx : viewport.cy;
  constexpr long long kExtents = 1 << 15;
  if (windowExt == 0 || std::llabs(windowExt) > kExtents || std::llabs(viewportExt) > kExtents) return false;
  // `period` dots span step * period units: a whole `shift` of pixels.
  const long long units = (long long)step * viewportExt;
  const long long period = std::llabs(windowExt) / std::gcd(std::llabs(units), std::llabs(windowExt));
  if (period * 4 > dots) return false;
  const long long shift = units * period / windowExt;
  thread_local std::vector<POINT> first, points;
  thread_local std::vector<DWORD> counts;
  first.resize((size_t)period * 2);
  for (long long i = 0; i < period; ++i) {
    const int at = from + (int)i * step;
    first[2 * i] = across ? POINT{at, y} : POINT{x, at};
    first[2 * i + 1] = across ? POINT{at + 1, y} : POINT{x, at + 1};
  }
  dc->LPtoDP(first.data(), (int)first.size());
  // Far from the device limits, where the layer would pin the points.
  constexpr long long kNear = 1 << 28;
  const long long reach = std::llabs(shift) * ((dots - 1) / period + 1);
  for (const POINT& p : first)
    if (std::llabs((long long)p.x) + reach > kNear || std::llabs((long long)p.y) + reach > kNear) return false;
  if (byRow && DotRow::Shared().Ready(dc, 1)) {
    // Each dot's pixels along the row, [a, b) or (b, a] as a line leaves its end point, the first
    // period's shifted on; the row's span around them.
    DotRow::Kept& kept = DotRow::Shared().Keep(key);
    std::vector<int>& spans = kept.spans;
    kept.dots.reserve((size_t)dots);
    int low = INT32_MAX, high = INT32_MIN;
    const POINT* const firsts = first.data();
    for (long long base = 0, by = 0; base < dots; base += period, by += shift) {
      const long long end = std::min<long long>(period, dots - base);
      for (long long j = 0; j < end; ++j) {
        const LONG a = firsts[2 * j].x + (LONG)by, b = firsts[2 * j + 1].x + (LONG)by;
        if (a == b) continue;
        const int left = a < b ? a : b + 1, right = a < b ? b : a + 1;
        if (right - left == 1) kept.dots.push_back(left);
        else spans.push_back(left), spans.push_back(right);
        low = std::min(low, left), high = std::max(high, right);
      }
    }
    kept.rowY = first[0].y, kept.low = low, kept.high = high;
    if (DrawKeptRow(dc, kept, color)) return true;
  }
  // Each period's dots: the first period's shifted on, those whose unit maps onto one pixel left
  // out (a segment of no length draws nothing). A dot that starts where the last one ended goes
  // on as the same segment (a step of one unit is a whole line of hundreds of dots).
  points.resize((size_t)dots * 2);
  POINT* const start = points.data();
  POINT* out = start;
  for (long long base = 0, by = 0; base < dots; base += period, by += shift) {
    const long long end = std::min<long long>(period, dots - base);
    const LONG mx = across ? (LONG)by : 0, my = across ? 0 : (LONG)by;
    const POINT* dot = first.data();
    for (long long j = 0; j < end; ++j, dot += 2) {
      const POINT a = dot[0], b = dot[1];
      if (a.x == b.x && a.y == b.y) continue;
      const POINT from{a.x + mx, a.y + my}, to{b.x + mx, b.y + my};
      if (out != start && out[-1].x == from.x && out[-1].y == from.y) {
        out[-1] = to;
        continue;
      }
      out[0] = from, out[1] = to;
      out += 2;
    }
  }
  const size_t n = (size_t)(out - start);
  counts.assign(n / 2, 2);
  // The pen only the segments need (a kept row takes its colour as it is).
  ScopedPen pen(dc, PS_SOLID, 1, color);
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  if (!counts.empty()) dc->PolyPolyline(points.data(), counts.data(), (int)counts.size());
  dc->RestoreDC(saved);
  return true;
}

}  // namespace

void CChartPainter::DrawLine(int x1, int y1, int x2, int y2, int width, int penStyle) {
  if (!dc) return;
  ColorSetting* entry = PainterColor(kMiddleLine);
  ScopedPen pen(dc, penStyle, width, entry ? entry->color : RGB(128, 128, 128));
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

void CChartPainter::DrawGridLine(int x1, int y1, int x2, int y2, signed char step, const ColorSetting* entry) {
  if (!dc) return;
  if (step != 0) {
    if (!entry || step < 0) return;
    // Single pixels every step, drawn as one-pixel segments in one call: a grid line of a wide
    // chart has hundreds of dots.
    const bool across = y1 == y2;
    const int from = across ? x1 : y1, to = across ? x2 : y2;
    if (to < from) return;
    const int dots = (to - from) / step + 1;
    if (!dc->IsPrinting() && dc->GetMapMode() == MM_TEXT) {
      // On the screen the dots are one line of a pen one pixel on, step - 1 off: the same pixels.
      const DWORD pattern[2] = {1, (DWORD)std::max(1, step - 1)};
      const LOGBRUSH brush{BS_SOLID, entry->color, 0};
      CPen pen;
      pen.Attach(step == 1 ? ::CreatePen(PS_SOLID, 1, entry->color)
                           : ::ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &brush, 2, pattern));
      CPen* old = dc->SelectObject(&pen);
      const int mode = dc->SetBkMode(TRANSPARENT);
      const int end = from + (dots - 1) * step + 1;
      dc->MoveTo(x1, y1);
      dc->LineTo(across ? end : x1, across ? y1 : end);
      dc->SetBkMode(mode);
      dc->SelectObject(old);
      return;
    }
    if (!dc->IsPrinting() && DrawDotsByPeriod(dc, x1, y1, across, from, step, dots, entry->color)) return;
    // Kept between lines: a repaint draws dozens of them.
    thread_local std::vector<POINT> points;
    thread_local std::vector<DWORD> counts;
    points.resize((size_t)dots * 2);
    counts.assign((size_t)dots, 2);
    for (int i = 0; i < dots; ++i) {
      const int at = from + i * step;
      points[2 * i] = across ? POINT{at, y1} : POINT{x1, at};
      points[2 * i + 1] = across ? POINT{at + 1, y1} : POINT{x1, at + 1};
    }
    ScopedPen pen(dc, PS_SOLID, 1, entry->color);
    dc->PolyPolyline(points.data(), counts.data(), dots);
    return;
  }
  if (entry) {
    ScopedPen pen(dc, *entry);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
  } else {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
  }
}

void CChartPainter::DrawFrame(int left, int top, int right, int bottom) {
  if (!dc) return;
  dc->MoveTo(left, top);
  dc->LineTo(left, bottom);
  dc->LineTo(right, bottom);
  dc->LineTo(right, top);
  dc->LineTo(left, top);
}

void CChartPainter::DrawCross(POINT p, int d) {
  if (!dc) return;
  dc->MoveTo(p.x - d, p.y - d);
  dc->LineTo(p.x + d, p.y + d);
  dc->MoveTo(p.x + d, p.y - d);
  dc->LineTo(p.x - d, p.y + d);
}

void CChartPainter::DrawCircle(int x, int y, int r) {
  if (dc) dc->Arc(x - r, y - r, x + r, y + r, x + r, y, x + r, y);
}

void CChartPainter::DrawDisc(int x, int y, int r) {
  if (dc) dc->Ellipse(x - r, y - r, x + r, y + r);
}

void CChartPainter::DrawGradientRect(int left, int top, int right, int bottom, const ColorSetting& entry) {
  if (!dc) return;
  float color = 0;
  static_assert(sizeof(color) == sizeof(COLORREF), "a colour travels as float bits");
  memcpy(&color, &entry.color, sizeof color);
  GetPublicData()->FillGradientPolygon(dc, RECT{left, top, right, bottom}, 1, color, 0);
}

void CChartPainter::AddGridValue(double value, BOOL clear) {
  if (clear)
    gridValues.RemoveAll();
  else
    gridValues.Add(value);
}

void CChartPainter::DrawLabelBox(int rows) {
  if (!dc) return;
  const int h = std::abs(SetFontHeight(3));
  const int x = plotBox.right + 2, y = plotBox.top;
  const int height = rows * h * 3 / 2 + 4;
  dc->FillSolidRect(x, y, outerRect.right - x - 1, height, RGB(127, 127, 127));
  dc->FillSolidRect(x + 1, y + 1, outerRect.right - x - 3, height - 2, RGB(255, 255, 255));
}

void CChartPainter::DrawTextAt(int x, int y, double angle, LPCSTR text, int, int options, int) {
  if (!dc || !text) return;
  const int n = (int)strlen(text);
  // A text placed by its top-left corner and not framed needs no measuring.
  const bool placedByExtent = textAlignH != 0 || textAlignV != 0 || (options & 2);
  DrawTextSized(x, y, angle, text, n, placedByExtent ? dc->GetTextExtent(text, n) : CSize(0, 0), options);
}

void CChartPainter::DrawTextSized(int x, int y, double angle, LPCSTR text, int n, CSize extent, int options) {
  if (!dc || !text) return;
  const int cx = extent.cx, cy = extent.cy;
  const double a = angle * 0.0174533;
  int xs = x, ys = y;
  const int h = textAlignH, v = textAlignV;
  if (h == 0 && v == 0) {
  } else if (h == 0 && v == 4) {
    xs = (int)(x - (cy / 2) * std::sin(a));
    ys = y - cy / 2;
  } else if (h == 1 && v == 0) {
    xs = (int)(x - (cx / 2) * std::cos(a));
    ys = y;
  } else {
    const double u = h == 1 ? cx / 2 : h == 2 ? cx : 0;
    const double w = v == 4 ? cy / 2 : v == 0 ? 0 : cy;
    xs = (int)(x - u * std::cos(a) - w * std::sin(a));
    ys = (int)(y + u * std::sin(a) - w * std::cos(a));
  }
  if (options & 2) {
    ScopedPen pen(dc, **borderColor);
    dc->MoveTo(xs, ys);
    dc->LineTo(xs + cx, ys);
    dc->LineTo(xs + cx, ys + cy - 3);
    dc->LineTo(xs, ys + cy - 3);
    dc->LineTo(xs, ys);
  }
  dc->TextOut(xs, ys, text, n);
}

void CChartPainter::DrawSignalMark(int x, int y, int kind, int sizeArg, LPCSTR text) {
  if (!dc) return;
  const int s = printing ? sizeArg * printScale : sizeArg;
  const double r3 = std::sqrt(3.0);
  const int lowY = (int)(y + s * r3 / 3), apexY = (int)(y - 2 * s * r3 / 3);
  auto line = [this](int ax, int ay, int bx, int by) {
    dc->MoveTo(ax, ay);
    dc->LineTo(bx, by);
  };
  switch (kind) {
    case 1:
      line(x - s, y, x + s, y);
      line(x, y - s, x, y + s);
      break;
    case 2: {
      const int d = (int)(s / std::sqrt(2.0));
      line(x + d, y - d, x - d, y + d);
      line(x - d, y - d, x + d, y + d);
      break;
    }
    case 4: {
      const int hh = (int)(r3 * s / 2), half = s / 2;
      line(x - s, y, x + s, y);
      line(x - half, y + hh, x + half, y - hh);
      line(x - half, y - hh, x + half, y + hh);
      break;
    }
    case 8:
      DrawCircle(x, y, 2);
      break;
    case 16:
      dc->MoveTo(x - s, lowY);
      dc->LineTo(x + s, lowY);
      dc->LineTo(x, apexY);
      dc->LineTo(x - s, lowY);
      break;
    case 32:
      dc->MoveTo(x - s, y);
      dc->LineTo(x, y + s);
      dc->LineTo(x + s, y);
      dc->LineTo(x, y - s);
      dc->LineTo(x - s, y);
      break;
    case 64:
      DrawFrame(x - s, y - s, x + s, y + s);
      break;
    case 0x80:
      dc->Ellipse(x - s, y - s, x + s, y + s);
      break;
    case 0x100: {
      const POINT pts[3] = {{x - s, lowY}, {x + s, lowY}, {x, apexY}};
      dc->Polygon(pts, 3);
      break;
    }
    case 0x200: {
      const POINT pts[4] = {{x - s, y}, {x, y + s}, {x + s, y}, {x, y - s}};
      dc->Polygon(pts, 4);
      break;
    }
    case 0x400:
      dc->Rectangle(x - s, y - s, x + s, y + s);
      break;
    case 0x800:
      dc->PatBlt(x - s / 2, y - s / 2, s, s, DSTINVERT);
      break;
    case 0x1000: {
      const POINT pts[3] = {{x, lowY}, {x - s, apexY}, {x + s, apexY}};
      dc->Polygon(pts, 3);
      break;
    }
    case 0x2000:
      DrawSharedImage(dc, 56, x - 12, plotBox.top);
      break;
    case 0x4000:
      if (text) dc->TextOut(x - s / 2, y - s / 2, text, (int)strlen(text));
      break;
    default:
      break;
  }
}

void CChartPainter::DrawScaleUnitText(LPCSTR text, BOOL atBottom) {
  if (!dc || !text) return;
  CFont* old = SelectScaleFont(5);
  const int rowHeight = gridRows != 0 ? plotBox.height / gridRows : plotBox.height;
  RECT r{plotBox.left - margins.left + 8, 0, plotBox.left - 4, 0};
  UINT format = DT_WORDBREAK;
  if (atBottom) {
    r.top = plotBox.bottom - rowHeight;
    r.bottom = plotBox.bottom - 1;
    format |= DT_BOTTOM;
  } else {
    r.top = plotBox.top;
    r.bottom = plotBox.top + rowHeight;
    format |= DT_TOP;
  }
  dc->DrawText(text, -1, &r, format);
  if (old) dc->SelectObject(old);
}

void CChartPainter::DrawGrid() {
  if (!dc) return;
  CPublicData* settings = GetPublicData();
  ColorSetting* middle = PainterColor(kMiddleLine);
  const int middleWidth = middle ? middle->penWidth : 1;
  const int middleStyle = middle ? PenStyleOf(*middle) : PS_SOLID;
  const int top = plotBox.top, bottom = plotBox.bottom, left = plotBox.left, right = plotBox.right;
  if (settings->TestSwitch(8) && gridColumns > 0) {
    ScopedPen pen(dc, **gridVertColor);
    for (int i = 1; i < gridColumns; ++i) {
      const int x = left + (int)((double)(right - left) * i / gridColumns);
      if (i % 8 == 0)
        DrawLine(x, top + 1, x, bottom - 1, middleWidth, middleStyle);
      else
        DrawGridLine(x, top + 1, x, bottom - 1, (i % 2 == 0 && (style & 0x4000)) ? 1 : 3, *gridVertColor);
    }
  }
  if (gridValues.GetSize() == 0 && gridRows != 0) {
    const double vr = valueMax - valueMin;
    const int n = gridRows;
    double q = 1;
    int m = n / 2;
    bool listed = false;
    if (scaleKind == 5) {
      for (int i = 1; i < n; ++i) gridValues.Add(i * vr / n);
      q = std::exp((std::log(valueMax) - std::log(valueMin)) / n);
      listed = true;
    } else if (scaleKind == 8) {
      for (double f : {0.25, 0.5, 0.75}) gridValues.Add(vr * f);
      m = 1;
      listed = true;
    } else if (scaleKind == 7) {
      for (double f : {0.191, 0.382, 0.5, 0.6179999999999999938, 0.809}) gridValues.Add(vr * f);
      m = 2;
      listed = true;
    } else if (scaleKind == 4) {
      q = std::pow(10.0, (std::log10(valueMax) - std::log10(valueMin)) / n);
    }
    const int rows = listed ? (int)gridValues.GetSize() : n - 1;
    for (int k = 0; k < rows; ++k) {
      const int i = listed ? k : k + 1;
      int y = listed ? top + (vr != 0 ? (int)((bottom - top) * gridValues[k] / vr) : 0)
                     : top + (int)((double)(bottom - top) * i / n);
      if ((style & 0x400) && i == m) {
        DrawLine(left, y, right - 1, y, middleWidth, middleStyle);
        continue;
      }
      if (!owner || OwnerOptionSet()) {
        if (settings->TestSwitch(0x10)) DrawGridLine(left + 1, y, right - 1, y, 0, *gridHorzColor);
        continue;
      }
      if (!settings->TestSwitch(2)) continue;
      if (scaleKind == 4 || scaleKind == 5) {
        const int power = listed ? n - i - 1 : n - i;
        const int h = ValueToPixel(valueMax / std::pow(q, power));
        POINT p{0, 0};
        ValueToPoint(&p, 0, dataY0 + h * yUnitsPerPixel);
        y = p.y;
      }
      DrawGridLine(left + 1, y, right - 1, y, 3, *gridHorzColor);
    }
    gridValues.RemoveAll();
    gridValues.FreeExtra();
  }
  // The zero line shows only when zero lies inside the range.
  if ((style & 0x2000) && valueMin < 0 && valueMax > 0) {
    const int row = bottom - (int)((bottom - top) * (-valueMin) / (valueMax - valueMin) + 0.5);
    DrawLine(left + 1, row, right - 1, row, 1, PS_SOLID);
  }
}

void CChartPainter::DrawGridPlain() {
  if (!dc) return;
  CPublicData* settings = GetPublicData();
  const int top = plotBox.top, bottom = plotBox.bottom, left = plotBox.left, right = plotBox.right;
  if (settings->TestSwitch(8))
    for (int i = 1; i < gridColumns; ++i) {
      const int x = left + (int)((double)(right - left) * i / gridColumns);
      DrawGridLine(x, top + 1, x, bottom - 1, 3, *gridVertColor);
    }
  for (int i = 1; i < gridRows; ++i) {
    const int y = top + (int)((double)(bottom - top) * i / gridRows);
    DrawGridLine(left + 1, y, right - 1, y, 3, *gridHorzColor);
  }
}

void CChartPainter::DrawAxisLines(BOOL fullWidthBottom) {
  if (!dc || !owner) return;
  ScopedPen pen(dc, **borderColor);
  const int l = plotBox.left, t = plotBox.top, r = plotBox.right, b = plotBox.bottom;
  auto line = [this](int ax, int ay, int bx, int by) {
    dc->MoveTo(ax, ay);
    dc->LineTo(bx, by);
  };
  if (OwnerOptionSet()) {
    if (style & 0x400) {
      DrawFrame(l, t, r, b);
    } else {
      line(l, t, l, b);
      line(l, t, r, t);
      line(r, t, r, b);
      if (fullWidthBottom)
        line(outerRect.left, b, outerRect.right + 2, b);
      else
        line(l, b, r, b);
    }
  } else if (style & 0x40000) {
    DrawGridLine(l, t, r, t, 3, PainterColor(kTopLine));
    line(r, outerRect.top, r, b);
    line(l, b, outerRect.right + 2, b);
  } else {
    DrawGridLine(l, t, r, t, 0, *gridVertColor);
    line(l, outerRect.top, l, b);
    line(outerRect.left, b, outerRect.right + 2, b);
  }
}

void CChartPainter::DrawFrameAndScales(BOOL fullWidthBottom) {
  if (!dc) return;
  DrawAxisLines(fullWidthBottom);
  ScopedPen pen(dc, **tickColor);
  const COLORREF oldText = dc->SetTextColor((*scaleTextColor)->color);
  DrawScales();
  DrawRightSideScale();
  dc->SetTextColor(oldText);
}

RECT CChartPainter::GetTitleButtonStrip(int) const {
  const int top = outerRect.top, bottom = outerRect.top + margins.top;
  if (style & 0x40000) return RECT{plotBox.right, top, plotBox.right, bottom};
  if (style & 0x10000) return RECT{outerRect.left + 1, top, outerRect.left + 1, bottom};
  return RECT{0, 0, 0, 0};
}

int CChartPainter::HitTestTitleButtons(int x, int y, int flags) const {
  RECT strip = GetTitleButtonStrip(0);
  if (strip.bottom <= strip.top) return -1;
  int left = strip.left;
  auto hit = [&](int result) {
    const RECT r{left, strip.top, left + 16, strip.bottom};
    left += 16;
    const POINT p{x, y};
    return PtInRect(&r, p) ? result : 0;
  };
  if (flags & 0x20)
    if (int r = hit(32)) return r;
  if (flags & 0x100) {
    if (int r = hit(256)) return r;
  } else if (flags & 0x200) {
    if (int r = hit(512)) return r;
  }
  if (flags & 0x80) {
    if (int r = hit(128)) return r;
  } else if (flags & 0x40) {
    if (int r = hit(64)) return r;
  }
  return -1;
}

void CChartPainter::DrawTitleButtons(int flags) {
  if (!dc) return;
  RECT strip = GetTitleButtonStrip(0);
  if (strip.bottom <= strip.top) return;
  int count = ((flags & 0x20) != 0) + ((flags & 0x300) != 0) + ((flags & 0xC0) != 0);
  if (flags & 0x800) {
    ColorSetting* back = PainterColor(kWindowBack);
    const COLORREF c = back ? back->GetInvertedColor() : RGB(255, 255, 255);
    dc->Draw3dRect(strip.left, strip.top, count * 16, strip.bottom - strip.top, c, c);
  }
  int x = strip.left;
  const int y = strip.top - 1;
  if (flags & 0x20) DrawSharedImage(dc, 12, x, y), x += 16;
  if (flags & 0x100)
    DrawSharedImage(dc, 9, x, y), x += 16;
  else if (flags & 0x200)
    DrawSharedImage(dc, 70, x, y), x += 16;
  if (flags & 0x80)
    DrawSharedImage(dc, GetPublicData()->TestSwitch(0x80) ? 66 : 67, x, y);
  else if (flags & 0x40)
    DrawSharedImage(dc, 49, x, y);
}

void CChartPainter::DrawBarEventIcons(int x, int y, int, const BYTE* bar) {
  if (!dc || !bar) return;
  const BYTE marker = bar[0], event = bar[1];
  CPublicData* settings = GetPublicData();
  if (marker & 1) DrawSharedImage(dc, 56, x - 8, plotBox.top + 1);
  if (event & 1) DrawSharedImage(dc, 22, x - 4, y - 17);
  if (event & 4) DrawSharedImage(dc, 42, x - 8, y - 33);
  if (marker & 0x80) {
    if (settings->TestSwitch(0x80000))
      DrawSharedImage(dc, 97, x + 3, y - 16);
    else if (settings->TestSwitch(0x40000))
      DrawSharedImage(dc, 98, x - 18, y - 16);
    DrawSharedImage(dc, 11, x - 8, y - 17);
  }
}

void CChartPainter::DrawImageCurve(const double* xs, const double* ys, const int* images, int count, int start,
                                   const ColorSetting* entry) {
  if (!dc || !xs || !ys || !images || count <= 0 || start < 0 || !entry) return;
  ScopedPen pen(dc, *entry);
  double hr = axisMax - axisMin, vr = valueMax - valueMin;
  if (hr > -0.000005 && hr < 0.00005) hr = 1;
  if (vr > -0.000005 && vr < 0.00005) vr = 1;
  for (int i = start; i < count; ++i) {
    if (!AllDoublesValid(&xs[i], &ys[i], nullptr)) continue;
    int y = plotBox.bottom - TruncPixel((ys[i] - valueMin) / vr * (plotBox.height - 16)) - 8;
    if (y < plotBox.top) y = plotBox.top;
    int x = TruncPixel((xs[i] - axisMin) / hr * (plotBox.width - 16)) + plotBox.left + 8;
    if (x < plotBox.left) x = plotBox.left;
    DrawSharedImage(dc, images[i], (x < plotBox.right ? x : plotBox.right) - 8,
                    (y < plotBox.bottom ? y : plotBox.bottom) - 8);
  }
}

namespace {
struct StripLayout {
  int x, end, y;
};
}  // namespace

static int DrawStripEntries(CChartPainter& p, const LegendItem* const* items, int count, bool legend) {
  CChartDC* dc = p.dc;
  if (!dc) return 0;
  CFont* font = CChartPainter::GetScaleFont(11);
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  const int oldH = p.textAlignH, oldV = p.textAlignV;
  p.SetTextAlign(0, 4);
  int x = p.plotBox.left + 1;
  const int end = p.plotBox.left + p.plotBox.width + 1;
  const int y = (p.outerRect.top + p.plotBox.top) / 2 + 1;
  const COLORREF oldColor = dc->GetTextColor();
  ColorSetting* highlight = PainterColor(kDrawHighlightBack);
  for (int i = 0; i < count && items[i]; ++i) {
    const LegendItem& item = *items[i];
    dc->SetTextColor(item.color);
    const char* name = item.name;
    const CSize nameSize = dc->GetTextExtent(name, (int)strlen(name));
    if (x + nameSize.cx + 4 + 16 > end) break;
    if (item.flags & 2) {
      const int top = legend ? p.outerRect.top + 1 : p.outerRect.top;
      const int bottom = legend ? p.outerRect.top + p.margins.top - 1 : p.outerRect.top + nameSize.cy;
      dc->FillSolidRect(x + p.outerRect.left, top, nameSize.cx + 4, bottom - top, highlight ? highlight->color : 0);
    }
    p.DrawTextAt(x, y, 0, name);
    x += nameSize.cx + 4;
    if (item.value != 0) {
      CString text;
      CChartPainter::FormatValue(item.decimals, text, item.value);
      if (item.flags & 1) {
        CPen pen(PS_SOLID, 1, item.color);
        CBrush brush(item.color);
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        p.DrawSignalMark(x + 4, y, text.Left(1) == "-" ? 0x1000 : 0x100, 6, nullptr);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
        x += 12;
      }
      const int width = dc->GetTextExtent(text).cx;
      if (x + width + 20 > end) break;
      p.DrawTextAt(x, y, 0, text);
      x += width + 4;
    }
  }
  dc->SetTextColor(oldColor);
  p.SetTextAlign(oldH, oldV);
  if (oldFont) dc->SelectObject(oldFont);
  return x;
}

LegendItem* CopyTrendDayItem(void* storage, CString text, double value, int color, short decimals, char flags) {
  auto* item = new (storage) LegendItem;
  item->name = text;
  item->value = value;
  item->color = (COLORREF)color;
  item->decimals = decimals;
  item->flags = (BYTE)flags;
  return item;
}

int CChartPainter::DrawTitleTabs(const LegendItem* items, int count) {
  if (!items || count <= 0) return 0;
  CPtrArray list;
  for (int i = 0; i < count; ++i) list.Add((void*)&items[i]);
  list.Add(nullptr);
  return DrawStripEntries(*this, (const LegendItem* const*)list.GetData(), count, false);
}

int CChartPainter::DrawLegend(const LegendItem* const* items) {
  if (!items) return 0;
  int count = 0;
  while (items[count]) ++count;
  return DrawStripEntries(*this, items, count, true);
}

void CChartPainter::DrawLegendLine(int, COLORREF textColor, int row, LPCSTR text) {
  if (!dc) return;
  const int h = SetFontHeight(3);
  CFont font;
  if (!font.CreateFontIndirect(&SharedLogFont())) return;
  CFont* old = dc->SelectObject(&font);
  const int e = (outerRect.right - plotBox.right) / 10 + 1;
  const int y = plotBox.top - (h * row * 3) / 2;
  dc->MoveTo(plotBox.right + 2 * e, y);
  dc->LineTo(plotBox.right + 6 * e, y);
  const COLORREF oldColor = dc->SetTextColor(textColor);
  const int oldH = textAlignH, oldV = textAlignV;
  SetTextAlign(0, 4);
  DrawTextAt(plotBox.right + 7 * e, y, 0, text);
  SetTextAlign(oldH, oldV);
  dc->SetTextColor(oldColor);
  dc->SelectObject(old);
}

int CChartPainter::HitTestShape(int flags, POINT point, RECT rect, int index) {
  if (flags & 0x70) return 2;
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  if (flags & 0x40000) {
    // The drawing-state object of the owner's current tool is not part of the chart base.
    return 0;
  }
  if ((flags & 0x84) || (flags & 0x200)) return PtInRect(&rect, point) ? 1 : 0;
  return PointNearSegment(point, POINT{rect.left, rect.top}, POINT{rect.right, rect.bottom}) ? 1 : 0;
}
