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

// Spans covered by the rectangles active over one band (any overlap among them is fine).
void CoverSpans(const std::vector<const RECT*>& active, std::vector<Span>& out) {
  out.clear();
  std::vector<Span> in;
  in.reserve(active.size());
  for (const RECT* r : active) in.push_back({r->left, r->right});
  std::sort(in.begin(), in.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
  for (const Span& s : in) {
    if (!out.empty() && s.x0 <= out.back().x1)
      out.back().x1 = std::max(out.back().x1, s.x1);
    else
      out.push_back(s);
  }
}

// Combines two span lists by a truth table over (inA, inB): bit (inA*2 + inB).
void CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, unsigned table,
                  std::vector<Span>& out) {
  out.clear();
  size_t i = 0, j = 0;
  LONG x = std::min(a.empty() ? LONG(INT32_MAX) : a[0].x0, b.empty() ? LONG(INT32_MAX) : b[0].x0);
  while (i < a.size() || j < b.size()) {
    bool inA = i < a.size() && a[i].x0 <= x;
    bool inB = j < b.size() && b[j].x0 <= x;
    LONG next = INT32_MAX;
    if (i < a.size()) next = std::min(next, inA ? a[i].x1 : a[i].x0);
    if (j < b.size()) next = std::min(next, inB ? b[j].x1 : b[j].x0);
    if ((table >> ((inA ? 2 : 0) | (inB ? 1 : 0))) & 1) {
      if (!out.empty() && out.back().x1 == x)
        out.back().x1 = next;
      else
        out.push_back({x, next});
    }
    x = next;
    if (i < a.size() && a[i].x1 <= x) ++i;
    if (j < b.size() && b[j].x1 <= x) ++j;
  }
}

std::vector<RECT> Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, unsigned table) {
  std::vector<const RECT*> ra, rb;
  std::vector<LONG> ys;
  for (const RECT& r : a)
    if (!IsEmptyRect(r)) ra.push_back(&r), ys.push_back(r.top), ys.push_back(r.bottom);
  for (const RECT& r : b)
    if (!IsEmptyRect(r)) rb.push_back(&r), ys.push_back(r.top), ys.push_back(r.bottom);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  auto byTop = [](const RECT* p, const RECT* q) { return p->top < q->top; };
  std::sort(ra.begin(), ra.end(), byTop);
  std::sort(rb.begin(), rb.end(), byTop);

  std::vector<RECT> out;
  std::vector<const RECT*> actA, actB;
  size_t na = 0, nb = 0;
  std::vector<Span> sa, sb, sc, prev;
  size_t prevStart = 0;
  LONG prevBottom = INT32_MIN;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    LONG y0 = ys[k], y1 = ys[k + 1];
    auto step = [&](std::vector<const RECT*>& act, const std::vector<const RECT*>& src, size_t& n) {
      act.erase(std::remove_if(act.begin(), act.end(), [&](const RECT* r) { return r->bottom <= y0; }),
                act.end());
      while (n < src.size() && src[n]->top <= y0) act.push_back(src[n++]);
    };
    step(actA, ra, na);
    step(actB, rb, nb);
    CoverSpans(actA, sa);
    CoverSpans(actB, sb);
    CombineSpans(sa, sb, table, sc);
    if (sc.empty()) continue;
    if (prevBottom == y0 && sc == prev) {
      for (size_t m = prevStart; m < out.size(); ++m) out[m].bottom = y1;
    } else {
      prevStart = out.size();
      for (const Span& s : sc) out.push_back({s.x0, y0, s.x1, y1});
      prev = sc;
    }
    prevBottom = y1;
  }
  return out;
}

constexpr unsigned kOr = 0b1110, kAnd = 0b1000, kDiff = 0b0100, kXor = 0b0110;

}  // namespace

Region::Region(const RECT& r) {
  if (!IsEmptyRect(r)) m_rects.push_back(r);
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

void Region::Union(const Region& other) { m_rects = Combine(m_rects, other.m_rects, kOr); }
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
