#include "win32/Surface.h"

#include <algorithm>

// Regions are kept in one canonical form: bands of equal top and bottom sorted by y, rectangles in
// a band sorted by x and never touching, and vertically adjacent bands with the same spans merged.
// Two regions covering the same pixels therefore have the same list.
namespace platform {
namespace {

struct Span {
  LONG x0, x1;
  bool operator==(const Span&) const = default;
};

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Combines two span lists (rectangles of one band each, or none) by a truth table over (inA, inB):
// bit (inA*2 + inB).
void CombineSpans(const RECT* a, const RECT* aEnd, const RECT* b, const RECT* bEnd, unsigned table,
                  std::vector<Span>& out) {
  out.clear();
  LONG x = std::min(a != aEnd ? a->left : LONG(INT32_MAX), b != bEnd ? b->left : LONG(INT32_MAX));
  while (a != aEnd || b != bEnd) {
    const bool inA = a != aEnd && a->left <= x;
    const bool inB = b != bEnd && b->left <= x;
    LONG next = INT32_MAX;
    if (a != aEnd) next = std::min(next, inA ? a->right : a->left);
    if (b != bEnd) next = std::min(next, inB ? b->right : b->left);
    if ((table >> ((inA ? 2 : 0) | (inB ? 1 : 0))) & 1) {
      if (!out.empty() && out.back().x1 == x)
        out.back().x1 = next;
      else
        out.push_back({x, next});
    }
    x = next;
    if (a != aEnd && a->right <= x) ++a;
    if (b != bEnd && b->right <= x) ++b;
  }
}

// One band of a region in its canonical form: rectangles of one top and bottom.
struct Band {
  const RECT *begin, *end;
  LONG top() const { return begin->top; }
  LONG bottom() const { return begin->bottom; }
};

struct Bands {
  const RECT *at, *stop;
  bool Done() const { return at == stop; }
  Band Current() const {
    const RECT* e = at;
    while (e != stop && e->top == at->top) ++e;
    return {at, e};
  }
  void Next() {
    const LONG top = at->top;
    while (at != stop && at->top == top) ++at;
  }
};

// Appends a band of spans, merged into the band above when it touches it with the same spans.
void AppendBand(std::vector<RECT>& out, size_t& lastStart, LONG y0, LONG y1, const std::vector<Span>& spans) {
  if (spans.empty() || y0 >= y1) return;
  if (lastStart < out.size() && out.back().bottom == y0 && out.size() - lastStart == spans.size()) {
    bool same = true;
    for (size_t m = 0; m < spans.size() && same; ++m)
      same = out[lastStart + m].left == spans[m].x0 && out[lastStart + m].right == spans[m].x1;
    if (same) {
      for (size_t m = lastStart; m < out.size(); ++m) out[m].bottom = y1;
      return;
    }
  }
  lastStart = out.size();
  for (const Span& s : spans) out.push_back({s.x0, y0, s.x1, y1});
}

// Both regions are canonical (bands sorted by y, spans sorted by x): their bands are walked
// together once, each stretch of rows between two band edges combined span by span.
std::vector<RECT> Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, unsigned table) {
  std::vector<RECT> out;
  out.reserve(a.size() + b.size());
  size_t lastStart = 0;
  std::vector<Span> spans;
  Bands ba{a.data(), a.data() + a.size()}, bb{b.data(), b.data() + b.size()};
  LONG y = std::min(ba.Done() ? LONG(INT32_MAX) : ba.at->top, bb.Done() ? LONG(INT32_MAX) : bb.at->top);
  while (!ba.Done() || !bb.Done()) {
    const Band* pa = nullptr;
    const Band* pb = nullptr;
    Band ca{}, cb{};
    LONG next = INT32_MAX;
    if (!ba.Done()) {
      ca = ba.Current();
      if (ca.top() <= y) pa = &ca, next = std::min(next, ca.bottom());
      else next = std::min(next, ca.top());
    }
    if (!bb.Done()) {
      cb = bb.Current();
      if (cb.top() <= y) pb = &cb, next = std::min(next, cb.bottom());
      else next = std::min(next, cb.top());
    }
    const RECT* none = nullptr;
    CombineSpans(pa ? pa->begin : none, pa ? pa->end : none, pb ? pb->begin : none, pb ? pb->end : none, table, spans);
    AppendBand(out, lastStart, y, next, spans);
    y = next;
    if (pa && pa->bottom() <= y) ba.Next();
    if (pb && pb->bottom() <= y) bb.Next();
  }
  return out;
}

constexpr unsigned kOr = 0b1110, kAnd = 0b1000, kDiff = 0b0100, kXor = 0b0110;

}  // namespace

Region::Region(const RECT& r) {
  if (!IsEmptyRect(r)) m_rects.push_back(r);
}

Region Region::FromRects(const RECT* rects, size_t count) {
  Region out;
  std::vector<RECT> byTop;
  byTop.reserve(count);
  std::vector<LONG> edges;
  edges.reserve(2 * count);
  for (size_t i = 0; i < count; ++i)
    if (!IsEmptyRect(rects[i])) {
      byTop.push_back(rects[i]);
      edges.push_back(rects[i].top);
      edges.push_back(rects[i].bottom);
    }
  if (byTop.empty()) return out;
  if (byTop.size() == 1) return Region(byTop[0]);
  std::sort(byTop.begin(), byTop.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<RECT>& list = out.m_rects;
  list.reserve(byTop.size() * 2);
  size_t lastStart = 0, next = 0;
  std::vector<const RECT*> active;  // the rectangles over the band being made
  std::vector<Span> spans;
  for (size_t e = 0; e + 1 < edges.size(); ++e) {
    const LONG y0 = edges[e], y1 = edges[e + 1];
    std::erase_if(active, [y0](const RECT* r) { return r->bottom <= y0; });
    for (; next < byTop.size() && byTop[next].top <= y0; ++next) active.push_back(&byTop[next]);
    std::sort(active.begin(), active.end(), [](const RECT* a, const RECT* b) { return a->left < b->left; });
    spans.clear();
    for (const RECT* r : active) {
      if (!spans.empty() && r->left <= spans.back().x1) spans.back().x1 = std::max(spans.back().x1, r->right);
      else spans.push_back({r->left, r->right});
    }
    AppendBand(list, lastStart, y0, y1, spans);
  }
  return out;
}

RECT Region::Bounds() const {
  if (m_rects.empty()) return {0, 0, 0, 0};
  RECT b = m_rects.front();
  for (const RECT& r : m_rects) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
  }
  b.bottom = m_rects.back().bottom;
  return b;
}

bool Region::Contains(int x, int y) const {
  // The band of row y by halving (bottoms never fall from one band to the next).
  auto r = std::partition_point(m_rects.begin(), m_rects.end(), [y](const RECT& k) { return k.bottom <= y; });
  for (; r != m_rects.end() && r->top <= y; ++r)
    if (x >= r->left && x < r->right) return true;
  return false;
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : m_rects) r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}

void Region::Union(const Region& other) {
  if (other.m_rects.empty()) return;
  if (m_rects.empty()) {
    m_rects = other.m_rects;
    return;
  }
  if (other.m_rects.front().top >= m_rects.back().bottom) {
    // Wholly below (a region built a row at a time, top down): its bands are appended, the first
    // merged into the last one here when they touch with the same spans.
    const Band first = Bands{other.m_rects.data(), other.m_rects.data() + other.m_rects.size()}.Current();
    std::vector<Span> spans;
    for (const RECT* r = first.begin; r != first.end; ++r) spans.push_back({r->left, r->right});
    size_t lastStart = m_rects.size();
    while (lastStart > 0 && m_rects[lastStart - 1].top == m_rects.back().top) --lastStart;
    AppendBand(m_rects, lastStart, first.top(), first.bottom(), spans);
    m_rects.insert(m_rects.end(), first.end, other.m_rects.data() + other.m_rects.size());
    return;
  }
  m_rects = Combine(m_rects, other.m_rects, kOr);
}
void Region::Intersect(const Region& other) {
  // Clipping a window's rectangle by a rectangle is what almost every drawing call does: no bands.
  if (m_rects.size() == 1 && other.m_rects.size() == 1) {
    const RECT &a = m_rects[0], &b = other.m_rects[0];
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (IsEmptyRect(r)) m_rects.clear();
    else m_rects[0] = r;
    return;
  }
  if (m_rects.empty() || other.m_rects.empty()) {
    m_rects.clear();
    return;
  }
  // A region cut to a rectangle that holds it all (an update region to its window's client area, a
  // clip to its own box) stays as it is.
  const auto holds = [](const RECT& box, const RECT& r) {
    return box.left <= r.left && box.top <= r.top && box.right >= r.right && box.bottom >= r.bottom;
  };
  if (other.m_rects.size() == 1 && holds(other.m_rects[0], Bounds())) return;
  if (m_rects.size() == 1 && holds(m_rects[0], other.Bounds())) {
    m_rects = other.m_rects;
    return;
  }
  m_rects = Combine(m_rects, other.m_rects, kAnd);
}
void Region::Subtract(const Region& other) { m_rects = Combine(m_rects, other.m_rects, kDiff); }
void Region::Xor(const Region& other) { m_rects = Combine(m_rects, other.m_rects, kXor); }

bool Region::operator==(const Region& other) const {
  if (m_rects.size() != other.m_rects.size()) return false;
  for (size_t i = 0; i < m_rects.size(); ++i) {
    const RECT &a = m_rects[i], &b = other.m_rects[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  return true;
}

}  // namespace platform
