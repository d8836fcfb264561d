/*
 * Serves a symbol font from polygons in code instead of a font file. A caller asks for a face by
 * em size and gets one shared object for that size. The face turns character codes into glyphs on
 * demand: it looks up the polygons, scales their corners and rasterises them into an alpha mask.
 * Finished glyphs stay in the face and faces stay in a static cache, so each size and code is
 * drawn once.
 */
#include <cmath>
#include <map>

#include "win32/FontEngine.h"
#include "win32/ShapeMasks.h"

// The window-control glyphs of the "Marlett" face, drawn by the layer: each is a set of polygons
// in a 16 x 16 design square scaled to the font's size.
namespace platform::gdi {
namespace {

using Poly = std::vector<POINT>;

const std::map<unsigned, std::vector<Poly>>& Designs() {
  auto rect = [](LONG l, LONG t, LONG r, LONG b) { return Poly{{l, t}, {r, t}, {r, b}, {l, b}}; };
  static const std::map<unsigned, std::vector<Poly>> d = {
      {'0', {rect(3, 11, 10, 13)}},                                                     // minimise
      {'1', {rect(2, 2, 14, 4), rect(2, 4, 3, 14), rect(13, 4, 14, 14), rect(2, 13, 14, 14)}},  // maximise
      {'2', {rect(5, 2, 14, 4), rect(13, 4, 14, 10), rect(11, 9, 14, 10), rect(2, 6, 11, 8), rect(2, 8, 3, 14),
             rect(10, 8, 11, 14), rect(2, 13, 11, 14), rect(5, 4, 6, 6)}},                // restore
      {'r', {{{3, 3}, {5, 3}, {8, 6}, {11, 3}, {13, 3}, {9, 7}, {13, 11}, {11, 11}, {8, 8}, {5, 11}, {3, 11}, {7, 7}}}},
      {'s', {rect(6, 2, 10, 3), rect(10, 3, 11, 6), rect(8, 6, 10, 8), rect(5, 3, 6, 5), rect(8, 10, 10, 12)}},
      {'3', {{{10, 3}, {10, 13}, {5, 8}}}},   // left
      {'4', {{{6, 3}, {6, 13}, {11, 8}}}},    // right
      {'5', {{{3, 10}, {13, 10}, {8, 5}}}},   // up
      {'6', {{{3, 6}, {13, 6}, {8, 11}}}},    // down
      {'7', {{{9, 5}, {9, 11}, {6, 8}}}},     // small left
      {'8', {{{7, 5}, {7, 11}, {10, 8}}}},    // small right
      {'t', {{{5, 10}, {11, 10}, {8, 7}}}},   // small up
      {'u', {{{5, 7}, {11, 7}, {8, 10}}}},    // small down
      {'a', {{{3, 8}, {6, 11}, {13, 4}, {13, 6}, {6, 13}, {3, 10}}}},  // check
      {'h', {{{6, 7}, {7, 6}, {9, 6}, {10, 7}, {10, 9}, {9, 10}, {7, 10}, {6, 9}}}},  // bullet
      {'i', {{{5, 6}, {6, 5}, {10, 5}, {11, 6}, {11, 10}, {10, 11}, {6, 11}, {5, 10}}}},
      {'o', {{{15, 3}, {15, 4}, {4, 15}, {3, 15}}, {{15, 7}, {15, 8}, {8, 15}, {7, 15}}, {{15, 11}, {15, 12}, {12, 15}, {11, 15}}}},
      {'p', {{{15, 4}, {15, 5}, {5, 15}, {4, 15}}, {{15, 8}, {15, 9}, {9, 15}, {8, 15}}, {{15, 12}, {15, 13}, {13, 15}, {12, 15}}}},
      {'n', {{{4, 6}, {6, 4}, {10, 4}, {12, 6}, {12, 10}, {10, 12}, {6, 12}, {4, 10}}}},
  };
  return d;
}

class MarlettFace final : public FontFace {
public:
  // Sizes below 4, zero and negative ones included, become 4. The whole em lies above the
  // baseline, as descent is 0.
  explicit MarlettFace(int em) : m_em(std::max(em, 4)) {
    m_metrics.ascent = m_em;
    m_metrics.descent = 0;
    m_metrics.aveCharWidth = m_metrics.maxCharWidth = m_em;
    m_metrics.underlineThickness = 1;
  }
  const FontMetrics& Metrics() const override { return m_metrics; }
  bool FixedPitch() const override { return true; }
  const std::string& Family() const override { return m_family; }
  // Builds a glyph at its first request and keeps it. A code without a design gives a blank glyph
  // that still advances by m_em. The returned reference stays valid while the face lives, since
  // std::map does not move its nodes and nothing erases them.
  const Glyph& GlyphOf(unsigned code) override {
    auto it = m_glyphs.find(code);
    if (it != m_glyphs.end()) return it->second;
    Glyph g;
    g.advance = m_em;
    auto d = Designs().find(code);
    if (d != Designs().end()) {
      std::vector<std::vector<POINT>> polys;
      for (const Poly& p : d->second) {
        std::vector<POINT> scaled;
        // Each corner is rounded by itself: at m_em 20 the minimise bar's x edges 3 and 10 become
        // 3.75 and 12.5, so 4 and 13. Shapes that share a design coordinate therefore still meet
        // after scaling.
        for (const POINT& q : p) scaled.push_back({(LONG)std::lround(q.x * m_em / 16.0), (LONG)std::lround(q.y * m_em / 16.0)});
        polys.push_back(std::move(scaled));
      }
      Mask m = PolygonMask(polys, true);
      g.left = m.box.left, g.top = m.box.top, g.width = m.W(), g.height = m.H();
      g.alpha.resize(m.bits.size());
      // Coverage is all or nothing, so edges are not smoothed.
      for (size_t i = 0; i < m.bits.size(); ++i) g.alpha[i] = m.bits[i] ? 255 : 0;
    }
    return m_glyphs.emplace(code, std::move(g)).first->second;
  }

private:
  int m_em;
  FontMetrics m_metrics;
  std::string m_family = "Marlett";
  std::map<unsigned, Glyph> m_glyphs;
};

}  // namespace

std::shared_ptr<FontFace> MarlettFont(int em) {
  static std::map<int, std::shared_ptr<FontFace>> cache;
  // The key is em before the constructor's clamp, so 2 and 4 get separate faces that draw alike.
  auto& f = cache[em];
  if (!f) f = std::make_shared<MarlettFace>(em);
  return f;
}

}  // namespace platform::gdi
