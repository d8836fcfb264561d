#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "win32/Coordinates.h"
#include "win32/FontEngine.h"
#include "win32/Raster.h"
#include "win32/Recording.h"

using namespace platform::gdi;
using platform::DrawKind;

namespace {

// The selected font's description, read in place (a text call copies none of it).
const LOGFONTA& FontOf(DC* dc) {
  Font* f = AsFont(dc->st.font);
  if (!f) f = AsFont(GetStockObject(SYSTEM_FONT));
  return f->lf;
}

// The font remembers the face it resolved to at the last device height, so text in one font
// resolves its face once, not at every call. Called under the font lock; the selected font holds
// the face, so a call that uses it at once takes no share of it.
const std::shared_ptr<FontFace>& FaceOf(DC* dc) {
  Font* f = AsFont(dc->st.font);
  if (!f) f = AsFont(GetStockObject(SYSTEM_FONT));
  int h = f->lf.lfHeight;
  int dev = h == 0 ? 0 : LengthY(dc->st, std::abs(h));
  if (h != 0 && dev == 0) dev = 1;
  if (h < 0) dev = -dev;
  if (!f->face || f->faceHeight != dev) {
    f->face = ResolveFont(f->lf, dev);
    f->faceHeight = dev;
  }
  return f->face;
}

int Length(LPCSTR s, int c) { return !s ? 0 : (c < 0 ? (int)std::strlen(s) : c); }

// One line of characters ready to draw: byte spans, device advances, and which to underline.
struct Line {
  std::vector<CharSpan> chars;
  std::vector<int> advance;
  std::vector<bool> underline;
  int Width() const {
    int w = 0;
    for (int a : advance) w += a;
    return w;
  }
};

Line Measure(DC* dc, FontFace& face, const char* s, int n, const INT* dx = nullptr) {
  Line line;
  line.chars = SplitGbk(s, n);
  int extra = dc->st.charExtra ? LengthX(dc->st, dc->st.charExtra) : 0;
  line.advance.reserve(line.chars.size());
  line.underline.assign(line.chars.size(), false);
  for (const CharSpan& c : line.chars) {
    int a;
    if (dx) {
      // A caller's spacing has one entry per byte; a double-byte character takes both.
      a = 0;
      for (int k = 0; k < c.length; ++k) a += dx[c.offset + k];
      a = LengthX(dc->st, a);
    } else {
      a = (c.code == '\t' ? face.GlyphOf(' ').advance : face.GlyphOf(c.code).advance) + extra;
    }
    line.advance.push_back(a);
  }
  return line;
}

}  // namespace

// A line laid out once per face, text and spacing: its characters and advances, and on its first
// drawing the coverage of all its glyphs in one mask.
struct platform::gdi::GlyphRun {
  Line line;
  int lineWidth = 0;  // the advances' sum, in device pixels
  unsigned draws = 0;  // a text drawn once (a pushed quote) is drawn glyph by glyph, unmasked
  bool masked = false;
  bool overlap = false;  // two glyphs cover one pixel: each is blended on its own, as they come
  int left = 0, top = 0, width = 0, height = 0;  // the mask's box from the pen and the cell top
  std::vector<uint8_t> cover;
  std::vector<int> inkFrom, inkTo;  // each row's first and past-last inked column
  // The mask already blended in a text colour over a plain background: a line drawn again on
  // such a background (a report cell, a chart's scale) is copied row by row.
  struct Tint {
    uint32_t fg = 0, bk = 0;
    std::vector<uint32_t> pixels;
  };
  Tint tints[2];
  unsigned nextTint = 0;
};

namespace {

// Runs of a face kept in two generations of at most this many each (report cells keep changing
// their text): a full generation becomes the older one, and a run used again from the older one
// moves back, so the texts in use stay while the rest go.
constexpr size_t kRunsPerGeneration = 4096;

// Faces are shared by fonts that differ only in their rules, so the key holds the font's underline
// and strike-out beside the spacing: a run's mask has the rules of its font. The face's table holds
// the run until a later look-up: a caller keeping it past that takes a share.
const std::shared_ptr<GlyphRun>& RunOf(DC* dc, FontFace& face, const char* s, int n) {
  // The key is put together on the stack for the usual short line; only a new run keeps a copy.
  thread_local std::string heapKey;
  char stackKey[64];
  const size_t size = (size_t)n + sizeof(int) + 1;
  char* at = size <= sizeof stackKey ? stackKey : (heapKey.resize(size), heapKey.data());
  const int extra = dc->st.charExtra;
  std::memcpy(at, &extra, sizeof extra);
  const Font* font = AsFont(dc->st.font);
  at[sizeof extra] = (char)((font && font->lf.lfUnderline ? 1 : 0) | (font && font->lf.lfStrikeOut ? 2 : 0));
  if (n > 0) std::memcpy(at + sizeof extra + 1, s, (size_t)n);
  const std::string_view key(at, size);
  auto it = face.runs.find(key);
  if (it != face.runs.end()) return it->second;
  if (face.runs.size() >= kRunsPerGeneration) {
    face.olderRuns.swap(face.runs);
    face.runs.clear();
  }
  std::shared_ptr<GlyphRun> run;
  if (auto old = face.olderRuns.find(key); old != face.olderRuns.end()) {
    run = std::move(old->second);
    face.olderRuns.erase(old);
  } else {
    run = std::make_shared<GlyphRun>();
    run->line = Measure(dc, face, s, n);
  }
  run->lineWidth = run->line.Width();
  return face.runs.emplace(std::string(key), std::move(run)).first->second;
}

// The rows of a font's rules below the cell top: underline and strike-out, full coverage under each
// character's advance.
struct Rules {
  int rows[2] = {0, 0};
  int count = 0, thickness = 1;
};

Rules RulesOf(FontFace& face, const LOGFONTA& lf) {
  const FontMetrics& m = face.Metrics();
  Rules r;
  r.thickness = m.underlineThickness;
  if (lf.lfUnderline) r.rows[r.count++] = m.ascent + m.underlinePos;
  if (lf.lfStrikeOut) r.rows[r.count++] = m.ascent - m.strikePos;
  return r;
}

void BuildCover(FontFace& face, GlyphRun& run, const Rules& rules) {
  run.masked = true;
  const Line& line = run.line;
  RECT box{0, 0, 0, 0};
  bool any = false;
  const auto grow = [&](const RECT& r) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (!any) box = r, any = true;
    else box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right), std::max(box.bottom, r.bottom)};
  };
  int pen = 0;
  for (size_t i = 0; i < line.chars.size(); pen += line.advance[i], ++i) {
    for (int k = 0; k < rules.count; ++k) grow({pen, rules.rows[k], pen + line.advance[i], rules.rows[k] + rules.thickness});
    const unsigned code = line.chars[i].code;
    if (code == '\t' || code == '\r' || code == '\n') continue;
    const Glyph& g = face.GlyphOf(code);
    if (g.width <= 0 || g.height <= 0) continue;
    grow({pen + g.left, g.top, pen + g.left + g.width, g.top + g.height});
  }
  if (!any) return;
  run.left = box.left, run.top = box.top, run.width = box.right - box.left, run.height = box.bottom - box.top;
  run.cover.assign((size_t)run.width * run.height, 0);
  pen = 0;
  for (size_t i = 0; i < line.chars.size(); pen += line.advance[i], ++i) {
    const unsigned code = line.chars[i].code;
    if (code == '\t' || code == '\r' || code == '\n') continue;
    const Glyph& g = face.GlyphOf(code);
    for (int gy = 0; gy < g.height; ++gy) {
      uint8_t* out = &run.cover[(size_t)(g.top + gy - run.top) * run.width + (pen + g.left - run.left)];
      const uint8_t* in = &g.alpha[(size_t)gy * g.width];
      for (int gx = 0; gx < g.width; ++gx) {
        if (!in[gx]) continue;
        if (out[gx]) run.overlap = true;
        out[gx] = in[gx];
      }
    }
  }
  // A rule is laid in the text colour whatever lies under it, and a glyph blended over it leaves
  // it so: full coverage, in any order.
  pen = 0;
  for (size_t i = 0; i < line.chars.size(); pen += line.advance[i], ++i)
    for (int k = 0; k < rules.count; ++k)
      for (int t = 0; t < rules.thickness; ++t) {
        uint8_t* out = &run.cover[(size_t)(rules.rows[k] + t - run.top) * run.width + (pen - run.left)];
        std::fill(out, out + std::max(line.advance[i], 0), (uint8_t)255);
      }
  // Each row's inked columns: pixels outside them are never touched.
  run.inkFrom.assign((size_t)run.height, 0);
  run.inkTo.assign((size_t)run.height, 0);
  for (int y = 0; y < run.height; ++y) {
    const uint8_t* row = &run.cover[(size_t)y * run.width];
    int a = 0, b = run.width;
    while (a < b && !row[a]) ++a;
    while (b > a && !row[b - 1]) --b;
    run.inkFrom[(size_t)y] = a, run.inkTo[(size_t)y] = b;
  }
}

// A text pixel: the colour laid over what lies there by its coverage (a one-bit picture takes the
// colour from half coverage on).
inline void BlendTextPixel(uint32_t* d, uint32_t fg, uint32_t fit, unsigned a, bool mono) {
  if (mono) {
    if (a >= 128) *d = fit;
    return;
  }
  if (a == 255) {
    *d = fg;
    return;
  }
  const uint32_t under = *d;
  uint32_t out = 0;
  for (int sh = 0; sh <= 16; sh += 8) {
    unsigned f = (fg >> sh) & 0xFF, b = (under >> sh) & 0xFF;
    out |= ((f * a + b * (255 - a) + 127) / 255) << sh;
  }
  *d = out;
}

// The text colour laid over one background at every coverage, as BlendTextPixel gives it: text
// mostly lies on a plain background (a report cell, a chart), so a pixel costs a look-up. A few
// pairs are kept, replaced in turn; used under the font lock.
struct BlendTable {
  uint32_t fg = 0, bk = 0;
  bool made = false;
  uint32_t out[256];
};

BlendTable g_blendTables[16];

// The table of the pair when one is made already, else null.
const uint32_t* FoundBlendTable(uint32_t fg, uint32_t bk) {
  for (BlendTable& t : g_blendTables)
    if (t.made && t.fg == fg && t.bk == bk) return t.out;
  return nullptr;
}

const uint32_t* BlendTableOf(uint32_t fg, uint32_t bk) {
  static unsigned next = 0;
  if (const uint32_t* found = FoundBlendTable(fg, bk)) return found;
  BlendTable& t = g_blendTables[next++ % 16];
  t.fg = fg, t.bk = bk, t.made = true;
  t.out[0] = bk;
  for (unsigned a = 1; a < 256; ++a) {
    uint32_t px = bk;
    BlendTextPixel(&px, fg, fg, a, false);
    t.out[a] = px;
  }
  return t.out;
}

// Blends a line's pixels: through the table of a background once a run of its pixels shows it is
// plain, any other background (a text over a chart's lines) blended as it comes.
class TextBlender {
 public:
  TextBlender(uint32_t fg, uint32_t fit, bool mono) : m_fg(fg), m_fit(fit), m_mono(mono) {}
  void Put(uint32_t* d, unsigned a) {
    if (m_mono || a == 255) return BlendTextPixel(d, m_fg, m_fit, a, m_mono);
    const uint32_t under = *d;
    if (m_table && under == m_bk) {
      *d = m_table[a];
      return;
    }
    if (!m_table) {
      // A background whose table is made already (a report's cells) takes it at once.
      if (under != m_bk || m_seen == 0) {
        m_bk = under, m_seen = 0;
        if ((m_table = FoundBlendTable(m_fg, m_bk)) != nullptr) {
          *d = m_table[a];
          return;
        }
      }
      if (++m_seen == kPlainRun) m_table = BlendTableOf(m_fg, m_bk);
    }
    BlendTextPixel(d, m_fg, m_fit, a, false);
  }

 private:
  static constexpr int kPlainRun = 24;  // pixels in a row on one background before its table is used
  uint32_t m_fg, m_fit, m_bk = 0;
  int m_seen = 0;
  bool m_mono;
  const uint32_t* m_table = nullptr;
};

// Runs no larger than this keep blended pictures (a report cell's number is a few hundred pixels).
constexpr int kTintPixels = 4096;

// The run's mask blended in `fg` over `bk`, made on first use of the pair.
const std::vector<uint32_t>& TintOf(GlyphRun& run, uint32_t fg, uint32_t bk) {
  for (GlyphRun::Tint& t : run.tints)
    if (!t.pixels.empty() && t.fg == fg && t.bk == bk) return t.pixels;
  GlyphRun::Tint& t = run.tints[run.nextTint++ % 2];
  t.fg = fg, t.bk = bk;
  t.pixels.resize(run.cover.size());
  const uint32_t* table = BlendTableOf(fg, bk);
  for (size_t i = 0; i < run.cover.size(); ++i) t.pixels[i] = table[run.cover[i]];
  return t.pixels;
}

// Draws the run's box from its blended picture where the pixels the clip lets through are the same
// colour (what blending would give, pixel for pixel): the first row of the box it left for blending,
// the box's bottom when it drew every row.
int CopyTinted(const Canvas& cv, GlyphRun& run, const RECT& box, int x0, int y0, uint32_t fg) {
  if (run.width * run.height > kTintPixels || box.left >= box.right || box.top >= box.bottom) return box.top;
  // A box inside one clip rectangle (a cell among thousands of changed ones) needs no clip search.
  const bool whole = cv.Holds(box);
  if (whole) {
    // Over rows that are plain all through (a cell just filled), whole rows of the picture are
    // copied: its pixels outside the ink are the background that lies there. Each row is compared
    // and copied in one pass; from the first row that is not plain on, the rows are blended (each
    // pixel of a line without overlaps is written once, so the rows are independent).
    const size_t w = (size_t)(box.right - box.left);
    const uint32_t bk = *cv.Pixel(box.left, box.top);
    // Each row compared with a row of the background at once (the library's compare takes wide
    // steps where a pixel loop takes one).
    thread_local std::vector<uint32_t> plainRow;
    if (plainRow.size() < w || plainRow.front() != bk) plainRow.assign(std::max(w, plainRow.size()), bk);
    const ptrdiff_t stride = cv.View().stride;
    uint32_t* to = cv.Pixel(box.left, box.top);
    if (std::memcmp(to, plainRow.data(), w * sizeof bk) != 0) return box.top;
    const uint32_t* from = TintOf(run, fg, bk).data() + (size_t)(box.top - y0) * run.width + (box.left - x0);
    int y = box.top;
    do {
      std::memcpy(to, from, w * sizeof *from);
      from += run.width, to += stride;
    } while (++y < box.bottom && std::memcmp(to, plainRow.data(), w * sizeof bk) == 0);
    return y;
  }
  const auto forEachPiece = [&](auto&& piece) {
    for (int y = box.top; y < box.bottom; ++y) {
      const int from = std::max<int>(box.left, x0 + run.inkFrom[(size_t)(y - y0)]);
      const int to = std::min<int>(box.right, x0 + run.inkTo[(size_t)(y - y0)]);
      if (from >= to) continue;
      cv.Spans(y, from, to, [&](int a, int b) { piece(y, a, b); });
    }
  };
  uint32_t bk = 0;
  bool plain = true, any = false;
  forEachPiece([&](int y, int a, int b) {
    const uint32_t* p = cv.Pixel(a, y);
    if (!any) bk = *p, any = true;
    for (int n = b - a, i = 0; i < n; ++i) plain &= p[i] == bk;
  });
  if (!plain) return box.top;
  if (!any) return box.bottom;
  const std::vector<uint32_t>& tinted = TintOf(run, fg, bk);
  forEachPiece([&](int y, int a, int b) {
    const uint32_t* row = tinted.data() + (size_t)(y - y0) * run.width;
    std::copy(row + (a - x0), row + (b - x0), cv.Pixel(a, y));
  });
  return box.bottom;
}

// Each row's inked columns of a glyph, worked out on its first use.
void InkOf(const Glyph& g) {
  if (!g.inkFrom.empty() || g.width <= 0 || g.height <= 0) return;
  g.inkFrom.resize((size_t)g.height);
  g.inkTo.resize((size_t)g.height);
  g.inkLeft = g.width, g.inkRight = 0;
  for (int y = 0; y < g.height; ++y) {
    const uint8_t* row = &g.alpha[(size_t)y * g.width];
    int a = 0, b = g.width;
    while (a < b && !row[a]) ++a;
    while (b > a && !row[b - 1]) --b;
    g.inkFrom[(size_t)y] = (int16_t)a, g.inkTo[(size_t)y] = (int16_t)b;
    if (a < b) g.inkLeft = std::min(g.inkLeft, a), g.inkRight = std::max(g.inkRight, b);
  }
}

// The glyph's mask blended in `fg` over `bk`, made on first use of the pair.
const uint32_t* GlyphTint(const Glyph& g, uint32_t fg, uint32_t bk) {
  for (const Glyph::Tint& t : g.tints)
    if (!t.pixels.empty() && t.fg == fg && t.bk == bk) return t.pixels.data();
  Glyph::Tint& t = g.tints[g.nextTint++ % 4];
  t.fg = fg, t.bk = bk;
  t.pixels.resize(g.alpha.size());
  const uint32_t* table = BlendTableOf(fg, bk);
  for (size_t i = 0; i < g.alpha.size(); ++i) t.pixels[i] = table[g.alpha[i]];
  return t.pixels.data();
}

// A new line over a plain background whose glyphs ink no pixel twice (a pushed number): each
// glyph row's inked columns are copied from the glyph blended once in the colour over that
// background, the pixels blending gives them. False, with nothing drawn, for any other line.
bool CopyTintedGlyphs(const Canvas& cv, const std::vector<std::pair<const Glyph*, int>>& glyphs, const RECT& box,
                      int top, uint32_t fg, bool whole) {
  // Glyphs whose inked columns interleave in a row (the next one's left bearing under the last
  // one) are fine as long as no row of theirs overlaps: each row's ink so far, by row of the box.
  thread_local std::vector<int> rightSoFar;
  rightSoFar.assign((size_t)(box.bottom - box.top), INT_MIN);
  for (const auto& [g, gx0] : glyphs) {
    InkOf(*g);
    const int y0 = std::max<int>(box.top, top + g->top), y1 = std::min<int>(box.bottom, top + g->top + g->height);
    for (int y = y0; y < y1; ++y) {
      const int gy = y - top - g->top;
      if (g->inkFrom[(size_t)gy] >= g->inkTo[(size_t)gy]) continue;
      int& right = rightSoFar[(size_t)(y - box.top)];
      if (gx0 + g->inkFrom[(size_t)gy] < right) return false;
      right = gx0 + g->inkTo[(size_t)gy];
    }
  }
  // Each glyph row's part within the box, through the clip's pieces.
  const auto forEachPiece = [&](auto&& piece) {
    for (const auto& [g, gx0] : glyphs) {
      const int y0 = std::max<int>(box.top, top + g->top), y1 = std::min<int>(box.bottom, top + g->top + g->height);
      for (int y = y0; y < y1; ++y) {
        const int gy = y - top - g->top;
        const int from = std::max<int>(box.left, gx0 + g->inkFrom[(size_t)gy]);
        const int to = std::min<int>(box.right, gx0 + g->inkTo[(size_t)gy]);
        if (from >= to) continue;
        if (whole) piece(g, gx0, gy, y, from, to);
        else cv.Spans(y, from, to, [&](int a, int b) { piece(g, gx0, gy, y, a, b); });
      }
    }
  };
  uint32_t bk = 0;
  bool plain = true, any = false;
  forEachPiece([&](const Glyph*, int, int, int y, int a, int b) {
    const uint32_t* p = cv.Pixel(a, y);
    if (!any) bk = *p, any = true;
    for (int i = 0; i < b - a; ++i) plain &= p[i] == bk;
  });
  if (!plain) return false;
  if (!any) return true;
  forEachPiece([&](const Glyph* g, int gx0, int gy, int y, int a, int b) {
    const uint32_t* row = GlyphTint(*g, fg, bk) + (size_t)gy * g->width - gx0;
    std::copy(row + a, row + b, cv.Pixel(a, y));
  });
  return true;
}

// Coverage masks blended in the text colour; GDI text ignores ROP2.
void DrawGlyphs(const Canvas& cv, DC* dc, FontFace& face, const Line& line, int x, int top,
                const std::optional<RECT>& clip, bool opaque, GlyphRun* run = nullptr) {
  const FontMetrics& m = face.Metrics();
  int width = run ? run->lineWidth : line.Width();
  RECT cell{x, top, x + width, top + m.Height()};
  auto inClip = [&](int px, int py) {
    return !clip || (px >= clip->left && px < clip->right && py >= clip->top && py < clip->bottom);
  };
  auto cut = [&](RECT r) {
    if (clip) r = {std::max(r.left, clip->left), std::max(r.top, clip->top), std::min(r.right, clip->right),
                   std::min(r.bottom, clip->bottom)};
    return r;
  };
  if (opaque) cv.FillSolid(cut(cell), ToPixel(ResolveColor(dc, dc->st.bkColor)));
  uint32_t fg = ToPixel(ResolveColor(dc, dc->st.textColor));
  bool mono = cv.View().mono;
  const LOGFONTA& lf = FontOf(dc);
  // A line drawn for the first time goes glyph by glyph (the same pixels where no two glyphs ink
  // one pixel); its mask is made when it comes again, or at once for a line with rules.
  const bool ruled = lf.lfUnderline || lf.lfStrikeOut;
  if (run && (run->masked || ruled || run->draws++ > 0)) {
    if (!run->masked) BuildCover(face, *run, RulesOf(face, lf));
    if (!run->overlap) {
      // The whole line's coverage at once, row by row within the clip; a line wholly outside the
      // clip's bounds (a neighbour of a changed cell) is done at once.
      const RECT box = cv.Visible(cut({x + run->left, top + run->top, x + run->left + run->width, top + run->top + run->height}));
      if (box.left >= box.right || box.top >= box.bottom) return;
      const int blendFrom = mono ? box.top : CopyTinted(cv, *run, box, x + run->left, top + run->top, fg);
      if (blendFrom >= box.bottom) return;
      TextBlender blender(fg, cv.Fit(fg), mono);
      for (int y = blendFrom; y < box.bottom; ++y) {
        const uint8_t* row = run->cover.data() + (size_t)(y - top - run->top) * run->width;
        const int from = x + run->left;
        const int inkFrom = std::max<int>(box.left, from + run->inkFrom[(size_t)(y - top - run->top)]);
        const int inkTo = std::min<int>(box.right, from + run->inkTo[(size_t)(y - top - run->top)]);
        cv.Spans(y, inkFrom, inkTo, [&](int a, int b) {
          uint32_t* d = cv.Pixel(a, y);
          for (int px = a; px < b; ++px, ++d)
            if (const unsigned c = row[px - from]) blender.Put(d, c);
        });
      }
      return;
    }
  }
  const uint32_t fit = cv.Fit(fg);
  TextBlender blender(fg, fit, mono);
  if (!lf.lfUnderline && !lf.lfStrikeOut && std::find(line.underline.begin(), line.underline.end(), true) == line.underline.end()) {
    // A line without rules goes a row at a time: the row's clip pieces are found once for all of its
    // glyphs (a clip of a thousand changed cells makes that search a glyph row's cost), and each
    // pixel sees the glyphs in their order, as glyph by glyph.
    thread_local std::vector<std::pair<const Glyph*, int>> glyphs;  // with each one's left
    glyphs.clear();
    RECT ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    int pen = x;
    for (size_t i = 0; i < line.chars.size(); pen += line.advance[i], ++i) {
      const unsigned code = line.chars[i].code;
      if (code == '\t' || code == '\r' || code == '\n') continue;
      const Glyph& g = face.GlyphOf(code);
      if (g.width <= 0 || g.height <= 0) continue;
      glyphs.emplace_back(&g, pen + g.left);
      ink = {std::min<LONG>(ink.left, pen + g.left), std::min<LONG>(ink.top, top + g.top),
             std::max<LONG>(ink.right, pen + g.left + g.width), std::max<LONG>(ink.bottom, top + g.top + g.height)};
    }
    if (glyphs.empty()) return;
    const RECT box = cv.Visible(cut(ink));
    thread_local std::vector<std::pair<int, int>> pieces;
    // A box inside one clip rectangle (a report cell among the changed ones) is one piece a row.
    const bool whole = box.left < box.right && cv.Holds(box);
    if (!mono && box.left < box.right && box.top < box.bottom && CopyTintedGlyphs(cv, glyphs, box, top, fg, whole)) return;
    for (int py = box.top; py < box.bottom; ++py) {
      pieces.clear();
      if (whole) pieces.emplace_back(box.left, box.right);
      else cv.Spans(py, box.left, box.right, [&](int a, int b) { pieces.emplace_back(a, b); });
      if (pieces.empty()) continue;
      for (const auto& [g, gx0] : glyphs) {
        const int gy = py - top - g->top;
        if (gy < 0 || gy >= g->height) continue;
        const uint8_t* alpha = &g->alpha[(size_t)gy * g->width];
        for (const auto& [a, b] : pieces) {
          const int from = std::max(a, gx0), to = std::min(b, gx0 + g->width);
          if (from >= to) continue;
          uint32_t* d = cv.Pixel(from, py);
          for (int px = from; px < to; ++px, ++d)
            if (const unsigned al = alpha[px - gx0]) blender.Put(d, al);
        }
      }
    }
    return;
  }
  auto blend = [&](int px, int py, unsigned a) {
    if (a && cv.Visible(px, py) && inClip(px, py)) BlendTextPixel(cv.Pixel(px, py), fg, fit, a, mono);
  };
  int pen = x;
  for (size_t i = 0; i < line.chars.size(); ++i) {
    const CharSpan& c = line.chars[i];
    if (c.code != '\t' && c.code != '\r' && c.code != '\n') {
      const Glyph& g = face.GlyphOf(c.code);
      // Row by row through the clip's spans (glyphs that touch are blended one after the other).
      const int gx0 = pen + g.left;
      for (int gy = 0; gy < g.height; ++gy) {
        const int py = top + g.top + gy;
        const RECT row = cut({gx0, py, gx0 + g.width, py + 1});
        if (row.top >= row.bottom || row.left >= row.right) continue;
        const uint8_t* alpha = &g.alpha[(size_t)gy * g.width];
        cv.Spans(py, row.left, row.right, [&](int a, int b) {
          for (int px = a; px < b; ++px)
            if (const unsigned al = alpha[px - gx0]) blender.Put(cv.Pixel(px, py), al);
        });
      }
    }
    auto rule = [&](int y, int thick, int from, int to) {
      for (int t = 0; t < thick; ++t)
        for (int px = from; px < to; ++px) blend(px, y + t, 255);
    };
    int under = top + m.ascent + m.underlinePos;
    if (lf.lfUnderline || line.underline[i]) rule(under, m.underlineThickness, pen, pen + line.advance[i]);
    if (lf.lfStrikeOut) rule(top + m.ascent - m.strikePos, m.underlineThickness, pen, pen + line.advance[i]);
    pen += line.advance[i];
  }
}

// Text at an escapement (tenths of a degree, counter-clockwise): the line is laid out flat into
// a coverage buffer, then each device pixel of the turned box samples it.
RECT DrawTurned(const Canvas& cv, DC* dc, FontFace& face, const Line& line, POINT ref, int u0, int v0, int tenths,
                bool opaque, bool draw) {
  const FontMetrics& m = face.Metrics();
  int W = line.Width(), H = m.Height();
  std::vector<uint8_t> cov((size_t)std::max(W, 1) * std::max(H, 1), 0);
  int pen = 0;
  for (size_t i = 0; i < line.chars.size(); ++i) {
    unsigned code = line.chars[i].code;
    if (code != '\t' && code != '\r' && code != '\n') {
      const Glyph& g = face.GlyphOf(code);
      for (int gy = 0; gy < g.height; ++gy)
        for (int gx = 0; gx < g.width; ++gx) {
          int u = pen + g.left + gx, v = g.top + gy;
          if (u < 0 || v < 0 || u >= W || v >= H) continue;
          uint8_t& c = cov[(size_t)v * W + u];
          c = std::max(c, g.alpha[(size_t)gy * g.width + gx]);
        }
    }
    pen += line.advance[i];
  }
  double a = tenths * M_PI / 1800.0, cs = std::cos(a), sn = std::sin(a);
  // Snap the right angles so vertical text has no rounding seams.
  if (tenths % 900 == 0) cs = std::lround(cs), sn = std::lround(sn);
  auto toDevice = [&](double u, double v) {
    return std::pair<double, double>{ref.x + u * cs + v * sn, ref.y - u * sn + v * cs};
  };
  double xs[4], ys[4];
  int k = 0;
  for (double u : {(double)u0, (double)u0 + W})
    for (double v : {(double)v0, (double)v0 + H}) {
      auto [x, y] = toDevice(u, v);
      xs[k] = x, ys[k] = y, ++k;
    }
  RECT box{(LONG)std::floor(*std::min_element(xs, xs + 4)), (LONG)std::floor(*std::min_element(ys, ys + 4)),
           (LONG)std::ceil(*std::max_element(xs, xs + 4)), (LONG)std::ceil(*std::max_element(ys, ys + 4))};
  if (!draw) return box;
  uint32_t fg = ToPixel(ResolveColor(dc, dc->st.textColor)), bk = cv.Fit(ToPixel(ResolveColor(dc, dc->st.bkColor)));
  for (int y = box.top; y < box.bottom; ++y)
    cv.Spans(y, box.left, box.right, [&](int x0, int x1) {
      for (int x = x0; x < x1; ++x) {
        // Inverse turn of the pixel centre.
        double dx = x + 0.5 - ref.x, dy = y + 0.5 - ref.y;
        double u = dx * cs - dy * sn - u0, v = dx * sn + dy * cs - v0;
        if (u < 0 || v < 0 || u >= W || v >= H) continue;
        unsigned c = cov[(size_t)v * W + (size_t)u];
        uint32_t* d = cv.Pixel(x, y);
        if (opaque && c < 255) *d = bk;
        if (!c) continue;
        uint32_t out = 0;
        for (int sh = 0; sh <= 16; sh += 8) {
          unsigned f = (fg >> sh) & 0xFF, b = (*d >> sh) & 0xFF;
          out |= ((f * c + b * (255 - c) + 127) / 255) << sh;
        }
        *d = cv.Fit(out);
      }
    });
  return box;
}

void RecordText(DC* dc, const char* s, int n, const RECT& cells, const RECT& layout, UINT flags) {
  if (!platform::RecordingActive()) return;
  platform::DrawCall c = platform::CallFrom(dc, DrawKind::Text);
  c.text.assign(s, (size_t)n);
  c.rect = cells;
  c.layout = layout;
  c.flags = flags;
  platform::RecordCall(std::move(c));
}

// Device position of the text's cell top-left from the reference point and the alignment.
POINT PlaceText(DC* dc, FontFace& face, POINT ref, int width) {
  UINT a = dc->st.textAlign;
  POINT p = ref;
  if ((a & TA_CENTER) == TA_CENTER) p.x -= width / 2;
  else if (a & TA_RIGHT) p.x -= width;
  if ((a & TA_BASELINE) == TA_BASELINE) p.y -= face.Metrics().ascent;
  else if (a & TA_BOTTOM) p.y -= face.Metrics().Height();
  return p;
}

BOOL TextRun(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR s, int n, const INT* dx) {
  DC* dc = AsDC(hdc);
  if (!dc || (n > 0 && !s)) return FALSE;
  DrawScope scope(dc);
  Canvas cv(dc);
  std::optional<RECT> box;
  if (rc) box = ToDevice(dc->st, *rc);
  if ((options & ETO_OPAQUE) && box) {
    if (platform::RecordingActive()) {
      platform::DrawCall c = platform::CallFrom(dc, DrawKind::Fill);
      c.rect = *box;
      c.brushColor = dc->st.bkColor;
      platform::RecordCall(std::move(c));
    }
    if (cv.Ok()) cv.FillSolid(*box, ToPixel(ResolveColor(dc, dc->st.bkColor)));
  }
  if (n <= 0) return TRUE;
  // A solid fill (no text) takes no font lock.
  std::lock_guard lock(FontLock());
  FontFace* face = FaceOf(dc).get();
  GlyphRun* run = dx ? nullptr : RunOf(dc, *face, s, n).get();
  Line spaced;
  if (dx) spaced = Measure(dc, *face, s, n, dx);
  const Line& line = run ? run->line : spaced;
  int width = run ? run->lineWidth : line.Width();
  bool updateCp = dc->st.textAlign & TA_UPDATECP;
  POINT ref = ToDevice(dc->st, updateCp ? dc->st.current.x : x, updateCp ? dc->st.current.y : y);
  POINT at = PlaceText(dc, *face, ref, width);
  RECT cells{at.x, at.y, at.x + width, at.y + face->Metrics().Height()};
  int tenths = FontOf(dc).lfEscapement % 3600;
  if (tenths != 0) {
    RECT turned = DrawTurned(cv, dc, *face, line, ref, at.x - ref.x, at.y - ref.y, tenths, dc->st.bkMode == OPAQUE, false);
    RecordText(dc, s, n, turned, box ? *box : turned, options);
    if (cv.Ok()) DrawTurned(cv, dc, *face, line, ref, at.x - ref.x, at.y - ref.y, tenths, dc->st.bkMode == OPAQUE, true);
    return TRUE;
  }
  RecordText(dc, s, n, cells, box ? *box : cells, options);
  if (cv.Ok())
    DrawGlyphs(cv, dc, *face, line, at.x, at.y, (options & ETO_CLIPPED) ? box : std::nullopt,
               dc->st.bkMode == OPAQUE, run);
  if (updateCp) {
    int move = LengthBackX(dc->st, width);
    UINT a = dc->st.textAlign;
    if ((a & TA_CENTER) == TA_CENTER) move = 0;
    else if (a & TA_RIGHT) move = -move;
    dc->st.current.x += move;
  }
  return TRUE;
}

}  // namespace

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR s, int c) { return TextRun(hdc, x, y, 0, nullptr, s, Length(s, c), nullptr); }

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR s, UINT c, const INT* dx) {
  return TextRun(hdc, x, y, options, rc, s, s ? (int)c : 0, dx);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR s, int c, LPSIZE sz) {
  DC* dc = AsDC(hdc);
  if (!dc || !sz || c < 0 || (c > 0 && !s)) return FALSE;
  std::lock_guard lock(FontLock());
  FontFace* face = FaceOf(dc).get();
  sz->cx = LengthBackX(dc->st, RunOf(dc, *face, s, c)->lineWidth);
  sz->cy = LengthBackY(dc->st, face->Metrics().Height());
  return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR s, int c, LPSIZE sz) { return GetTextExtentPoint32A(hdc, s, c, sz); }

BOOL GetTextExtentExPointA(HDC hdc, LPCSTR s, int c, int maxExtent, LPINT fit, LPINT dx, LPSIZE sz) {
  DC* dc = AsDC(hdc);
  if (!dc || !sz || c < 0 || (c > 0 && !s)) return FALSE;
  std::lock_guard lock(FontLock());
  auto face = FaceOf(dc);
  Line line = Measure(dc, *face, s, c);
  int total = 0, fits = 0;
  bool full = false;
  for (size_t i = 0; i < line.chars.size(); ++i) {
    total += line.advance[i];
    int logical = LengthBackX(dc->st, total);
    // Positions are per byte: both bytes of a double-byte character end where it ends.
    for (int k = 0; k < line.chars[i].length; ++k)
      if (dx) dx[line.chars[i].offset + k] = logical;
    if (!full && (maxExtent < 0 || logical <= maxExtent)) fits = line.chars[i].offset + line.chars[i].length;
    else full = true;
  }
  if (fit) *fit = fits;
  sz->cx = LengthBackX(dc->st, total);
  sz->cy = LengthBackY(dc->st, face->Metrics().Height());
  return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm) {
  DC* dc = AsDC(hdc);
  if (!dc || !tm) return FALSE;
  std::lock_guard lock(FontLock());
  auto face = FaceOf(dc);
  const FontMetrics& m = face->Metrics();
  LOGFONTA lf = FontOf(dc);
  *tm = {};
  tm->tmHeight = LengthBackY(dc->st, m.Height());
  tm->tmAscent = LengthBackY(dc->st, m.ascent);
  tm->tmDescent = tm->tmHeight - tm->tmAscent;
  tm->tmInternalLeading = LengthBackY(dc->st, m.internalLeading);
  tm->tmExternalLeading = LengthBackY(dc->st, m.externalLeading);
  tm->tmAveCharWidth = LengthBackX(dc->st, m.aveCharWidth);
  tm->tmMaxCharWidth = LengthBackX(dc->st, m.maxCharWidth);
  tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = dc->dpi;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  // The pitch bit is set for variable-pitch fonts: Windows' own reversed sense.
  tm->tmPitchAndFamily = (BYTE)((face->FixedPitch() ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                (lf.lfPitchAndFamily & 0xF0));
  tm->tmCharSet = lf.lfCharSet;
  return TRUE;
}

BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, LPINT widths) {
  DC* dc = AsDC(hdc);
  if (!dc || !widths || last < first) return FALSE;
  std::lock_guard lock(FontLock());
  auto face = FaceOf(dc);
  for (UINT c = first; c <= last; ++c) widths[c - first] = LengthBackX(dc->st, face->GlyphOf(c).advance);
  return TRUE;
}

BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, LPINT widths) { return GetCharWidthA(hdc, first, last, widths); }

int GetTextFaceA(HDC hdc, int c, LPSTR face) {
  DC* dc = AsDC(hdc);
  if (!dc) return 0;
  LOGFONTA lf = FontOf(dc);
  int len = (int)strnlen(lf.lfFaceName, LF_FACESIZE);
  if (!face) return len + 1;
  if (c <= 0) return 0;
  int n = std::min(len, c - 1);
  std::memcpy(face, lf.lfFaceName, (size_t)n);
  face[n] = 0;
  return n + 1;
}

// ---- Tabbed text ----

namespace {

// Expands tabs into advances: stops at the given positions (device), then every last gap.
void ApplyTabs(Line& line, int startX, int nTabs, const INT* tabs, int origin, int defaultTab, DC* dc) {
  int pen = startX;
  for (size_t i = 0; i < line.chars.size(); ++i) {
    if (line.chars[i].code == '\t') {
      int next = -1;
      if (nTabs <= 0 || !tabs) {
        int step = std::max(1, defaultTab);
        next = origin + ((pen - origin) / step + 1) * step;
      } else if (nTabs == 1) {
        int step = std::max(1, LengthX(dc->st, tabs[0]));
        next = origin + ((pen - origin) / step + 1) * step;
      } else {
        for (int k = 0; k < nTabs; ++k)
          if (origin + LengthX(dc->st, tabs[k]) > pen) {
            next = origin + LengthX(dc->st, tabs[k]);
            break;
          }
        if (next < 0) next = pen + line.advance[i];
      }
      line.advance[i] = next - pen;
    }
    pen += line.advance[i];
  }
}

}  // namespace

LONG TabbedTextOutA(HDC hdc, int x, int y, LPCSTR s, int c, int nTabs, const INT* tabs, int origin) {
  DC* dc = AsDC(hdc);
  if (!dc || c < 0 || (c > 0 && !s)) return 0;
  std::lock_guard lock(FontLock());
  auto face = FaceOf(dc);
  Line line = Measure(dc, *face, s, c);
  POINT ref = ToDevice(dc->st, x, y);
  POINT org = ToDevice(dc->st, origin, 0);
  ApplyTabs(line, ref.x, nTabs, tabs, org.x, 8 * face->Metrics().aveCharWidth, dc);
  int width = line.Width();
  DrawScope scope(dc);
  Canvas cv(dc);
  POINT at = PlaceText(dc, *face, ref, width);
  RECT cells{at.x, at.y, at.x + width, at.y + face->Metrics().Height()};
  RecordText(dc, s, c, cells, cells, 0);
  if (cv.Ok()) DrawGlyphs(cv, dc, *face, line, at.x, at.y, std::nullopt, dc->st.bkMode == OPAQUE);
  return MAKELONG(LengthBackX(dc->st, width), LengthBackY(dc->st, face->Metrics().Height()));
}

DWORD GetTabbedTextExtentA(HDC hdc, LPCSTR s, int c, int nTabs, const INT* tabs) {
  DC* dc = AsDC(hdc);
  if (!dc || c < 0 || (c > 0 && !s)) return 0;
  std::lock_guard lock(FontLock());
  auto face = FaceOf(dc);
  Line line = Measure(dc, *face, s, c);
  ApplyTabs(line, 0, nTabs, tabs, 0, 8 * face->Metrics().aveCharWidth, dc);
  return (DWORD)MAKELONG(LengthBackX(dc->st, line.Width()), LengthBackY(dc->st, face->Metrics().Height()));
}

// ---- DrawText ----

namespace {

struct Formatted {
  std::string text;             // after prefix processing
  std::vector<int> underlineAt; // byte offsets in `text` of mnemonic characters
};

Formatted StripPrefixes(const char* s, int n, UINT fmt) {
  Formatted f;
  if (fmt & DT_NOPREFIX) {
    f.text.assign(s, (size_t)n);
    return f;
  }
  for (const CharSpan& c : SplitGbk(s, n)) {
    if (c.code == '&') {
      if (c.offset + 1 < n && s[c.offset + 1] == '&') {
        // "&&" is one ampersand: handled when the second one comes round.
        if (!f.underlineAt.empty() && f.underlineAt.back() == -1) {
          f.underlineAt.pop_back();
          f.text += '&';
          continue;
        }
        f.underlineAt.push_back(-1);
        continue;
      }
      if (!f.underlineAt.empty() && f.underlineAt.back() == -1) {
        f.underlineAt.pop_back();
        f.text += '&';
        continue;
      }
      f.underlineAt.push_back(-2);  // the next character is the mnemonic
      continue;
    }
    if (!f.underlineAt.empty() && f.underlineAt.back() == -2) f.underlineAt.back() = (int)f.text.size();
    f.text.append(s + c.offset, (size_t)c.length);
  }
  std::erase_if(f.underlineAt, [](int v) { return v < 0; });
  if (fmt & DT_HIDEPREFIX) f.underlineAt.clear();
  return f;
}

struct TextLine {
  int begin, end;  // byte range in the formatted text
};

// Splits into lines at CR, LF and CR LF, then (with DT_WORDBREAK) at spaces or between
// characters when a word alone is wider than the rectangle.
std::vector<TextLine> BreakLines(DC* dc, FontFace& face, const std::string& t, UINT fmt, int width, int tabWidth) {
  std::vector<TextLine> hard;
  if (fmt & DT_SINGLELINE) {
    hard.push_back({0, (int)t.size()});
  } else {
    int start = 0;
    for (int i = 0; i <= (int)t.size(); ++i) {
      if (i == (int)t.size() || t[i] == '\r' || t[i] == '\n') {
        hard.push_back({start, i});
        if (i < (int)t.size() && t[i] == '\r' && i + 1 < (int)t.size() && t[i + 1] == '\n') ++i;
        start = i + 1;
      }
    }
    if (hard.size() > 1 && hard.back().begin == hard.back().end && !t.empty() &&
        (t.back() == '\n' || t.back() == '\r'))
      hard.pop_back();  // a final line break starts no new line
  }
  if (!(fmt & DT_WORDBREAK) || (fmt & DT_SINGLELINE)) return hard;
  std::vector<TextLine> out;
  for (const TextLine& h : hard) {
    Line m = Measure(dc, face, t.data() + h.begin, h.end - h.begin);
    if (fmt & DT_EXPANDTABS) ApplyTabs(m, 0, 0, nullptr, 0, tabWidth, dc);
    int lineStart = 0, x = 0;
    int breakAt = -1, breakEnd = 0;  // where the next line could start, and where this one ends
    if (m.chars.empty()) {
      out.push_back(h);
      continue;
    }
    size_t i = 0;
    while (i < m.chars.size()) {
      const CharSpan& ch = m.chars[i];
      bool space = ch.code == ' ';
      if (space) {
        breakAt = (int)i + 1, breakEnd = ch.offset;
      } else if ((int)i > lineStart && (ch.code > 0xFF || m.chars[i - 1].code > 0xFF) && m.chars[i - 1].code != ' ') {
        // A line may break before or after any double-byte character.
        breakAt = (int)i, breakEnd = ch.offset;
      }
      if (!space && (int)i > lineStart && x + m.advance[i] > width) {
        if (breakAt <= lineStart) breakAt = (int)i, breakEnd = ch.offset;  // a word wider than the line
        out.push_back({h.begin + m.chars[(size_t)lineStart].offset, h.begin + breakEnd});
        lineStart = breakAt;
        while (lineStart < (int)m.chars.size() && m.chars[(size_t)lineStart].code == ' ') ++lineStart;
        breakAt = -1;
        x = 0;
        for (int k = lineStart; k < (int)i; ++k) x += m.advance[(size_t)k];
        if ((size_t)lineStart > i) i = (size_t)lineStart;
        continue;
      }
      x += m.advance[i];
      ++i;
    }
    if (lineStart < (int)m.chars.size())
      out.push_back({h.begin + m.chars[(size_t)lineStart].offset, h.end});
    else if (out.empty() || out.back().end != h.end)
      out.push_back({h.end, h.end});
  }
  return out;
}

// Cuts a line to fit `width` with "..." at its end, at a character boundary.
std::string EndEllipsis(DC* dc, FontFace& face, const std::string& s, int width) {
  const std::shared_ptr<GlyphRun> run = RunOf(dc, face, s.data(), (int)s.size());
  const Line& m = run->line;
  if (m.Width() <= width) return s;
  int dots = 3 * face.GlyphOf('.').advance;
  int x = 0;
  size_t keep = 0;
  for (size_t i = 0; i < m.chars.size(); ++i) {
    if (x + m.advance[i] + dots > width) break;
    x += m.advance[i];
    keep = (size_t)(m.chars[i].offset + m.chars[i].length);
  }
  return s.substr(0, keep) + "...";
}

// Keeps the end of a path: "C:\...\file.txt".
std::string PathEllipsis(DC* dc, FontFace& face, const std::string& s, int width) {
  Line m = Measure(dc, face, s.data(), (int)s.size());
  if (m.Width() <= width) return s;
  size_t slash = s.find_last_of("\\/");
  if (slash == std::string::npos) return EndEllipsis(dc, face, s, width);
  std::string tail = s.substr(slash);
  for (size_t keep = slash; keep > 0; --keep) {
    std::string head = s.substr(0, keep);
    // Do not cut a double-byte character in two.
    auto spans = SplitGbk(head.data(), (int)head.size());
    if (!spans.empty() && spans.back().offset + spans.back().length != (int)head.size()) continue;
    std::string t = head + "..." + tail;
    if (Measure(dc, face, t.data(), (int)t.size()).Width() <= width) return t;
  }
  return EndEllipsis(dc, face, "..." + tail, width);
}

// Where a single line stands in its box.
int SingleLineTop(const RECT& box, UINT fmt, int lineH) {
  if (fmt & DT_VCENTER) return box.top + (box.bottom - box.top - lineH) / 2;
  if (fmt & DT_BOTTOM) return box.bottom - lineH;
  return box.top;
}

std::optional<RECT> TextClip(const RECT& box, UINT fmt) {
  if (fmt & DT_NOCLIP) return std::nullopt;
  return box;
}

}  // namespace

int DrawTextA(HDC hdc, LPCSTR s, int c, LPRECT rc, UINT fmt) {
  DC* dc = AsDC(hdc);
  if (!dc || !rc) return 0;
  int n = Length(s, c);
  std::lock_guard lock(FontLock());
  FontFace* face = FaceOf(dc).get();
  const FontMetrics& fm = face->Metrics();
  RECT box = ToDevice(dc->st, *rc);
  int lineH = fm.Height() + ((fmt & DT_EXTERNALLEADING) ? fm.externalLeading : 0);
  int tabChars = (fmt & DT_TABSTOP) ? (int)((fmt >> 8) & 0xFF) : 8;
  if (fmt & DT_TABSTOP) fmt &= ~0xFF00u;
  int tabWidth = tabChars * fm.aveCharWidth;
  const UINT laidOut = DT_CALCRECT | DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_MODIFYSTRING |
                       DT_PREFIXONLY | DT_EXPANDTABS;
  if ((fmt & DT_SINGLELINE) && !(fmt & laidOut) && n > 0 && s &&
      ((fmt & DT_NOPREFIX) || std::memchr(s, '&', (size_t)n) == nullptr)) {
    // One line as it stands (a report cell's number): laid out once per text, placed and drawn.
    GlyphRun& run = *RunOf(dc, *face, s, n);
    const int w = run.lineWidth;
    int x = box.left;
    if (fmt & DT_CENTER) x = box.left + (box.right - box.left - w) / 2;
    else if (fmt & DT_RIGHT) x = box.right - w;
    const int top = SingleLineTop(box, fmt, lineH);
    DrawScope scope(dc);
    Canvas cv(dc);
    if (cv.Ok()) DrawGlyphs(cv, dc, *face, run.line, x, top, TextClip(box, fmt), dc->st.bkMode == OPAQUE, &run);
    RecordText(dc, s, n, RECT{x, top, x + w, top + fm.Height()}, box, fmt);
    return (fmt & (DT_VCENTER | DT_BOTTOM)) ? LengthBackY(dc->st, top - box.top + lineH) : LengthBackY(dc->st, lineH);
  }
  Formatted f = StripPrefixes(s ? s : "", n, fmt);
  int width = box.right - box.left;
  std::vector<TextLine> lines = BreakLines(dc, *face, f.text, fmt, width, tabWidth);

  struct Out {
    std::string text;
    int begin;
    std::shared_ptr<GlyphRun> run;  // as laid out in the face, while nothing below changes it
    Line own;                       // with tabs expanded or a mnemonic underlined
    const Line& line() const { return run ? run->line : own; }
  };
  std::vector<Out> outs;
  int maxW = 0;
  for (const TextLine& tl : lines) {
    Out o{f.text.substr((size_t)tl.begin, (size_t)(tl.end - tl.begin)), tl.begin, nullptr, {}};
    if (fmt & DT_PATH_ELLIPSIS) o.text = PathEllipsis(dc, *face, o.text, width);
    else if (fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) o.text = EndEllipsis(dc, *face, o.text, width);
    o.run = RunOf(dc, *face, o.text.data(), (int)o.text.size());
    const bool tabs = (fmt & DT_EXPANDTABS) && o.text.find('\t') != std::string::npos;
    if (tabs || !f.underlineAt.empty()) {
      o.own = o.run->line;
      o.run = nullptr;
      if (tabs) ApplyTabs(o.own, 0, 0, nullptr, 0, tabWidth, dc);
      for (int u : f.underlineAt)
        for (size_t i = 0; i < o.own.chars.size(); ++i)
          if (o.begin + o.own.chars[i].offset == u && o.text.compare(0, o.text.size(), f.text, (size_t)o.begin, o.text.size()) == 0)
            o.own.underline[i] = true;
    }
    maxW = std::max(maxW, o.line().Width());
    outs.push_back(std::move(o));
  }
  if ((fmt & DT_MODIFYSTRING) && s && !outs.empty() && outs.size() == 1 && (fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS))) {
    // The caller's buffer takes the shortened text when it fits in the original length.
    if ((int)outs[0].text.size() <= n) std::memcpy(const_cast<char*>(s), outs[0].text.c_str(), outs[0].text.size() + ((int)outs[0].text.size() < n ? 1 : 0));
  }
  int totalH = (int)outs.size() * lineH;
  if (outs.empty()) totalH = 0;

  if (fmt & DT_CALCRECT) {
    int w = maxW;
    if ((fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE)) w = std::max(maxW, 0);
    POINT a = ToLogical(dc->st, box.left, box.top), b = ToLogical(dc->st, box.left + w, box.top + totalH);
    rc->right = rc->left + (b.x - a.x);
    rc->bottom = rc->top + (b.y - a.y);
    return LengthBackY(dc->st, totalH);
  }

  int top = (fmt & DT_SINGLELINE) ? SingleLineTop(box, fmt, lineH) : box.top;
  DrawScope scope(dc);
  Canvas cv(dc);
  const std::optional<RECT> clip = TextClip(box, fmt);
  RECT drawn{0, 0, 0, 0};
  bool any = false;
  int y = top;
  UINT savedAlign = dc->st.textAlign;
  for (Out& o : outs) {
    int w = o.line().Width();
    int x = box.left;
    if (fmt & DT_CENTER) x = box.left + (width - w) / 2;
    else if (fmt & DT_RIGHT) x = box.right - w;
    RECT cell{x, y, x + w, y + fm.Height()};
    if (!any) drawn = cell, any = true;
    else drawn = {std::min(drawn.left, cell.left), std::min(drawn.top, cell.top), std::max(drawn.right, cell.right),
                  std::max(drawn.bottom, cell.bottom)};
    if (cv.Ok() && !(fmt & DT_PREFIXONLY)) DrawGlyphs(cv, dc, *face, o.line(), x, y, clip, dc->st.bkMode == OPAQUE, o.run.get());
    y += lineH;
  }
  dc->st.textAlign = savedAlign;
  RecordText(dc, s ? s : "", n, drawn, box, fmt);
  int result = LengthBackY(dc->st, totalH);
  if ((fmt & DT_SINGLELINE) && (fmt & (DT_VCENTER | DT_BOTTOM))) result = LengthBackY(dc->st, top - box.top + lineH);
  return result;
}
