/*
 * Turns a LOGFONT into a face that can measure and draw characters, and makes and lists the font
 * objects that carry LOGFONTs. CreateFontA and CreateFontIndirectA only store the description;
 * ResolveFont later picks the installed family and pixel size under the font lock and keeps one
 * face per distinct description. A PangoFace takes its metrics when built and renders a glyph the
 * first time it is asked for, through one pango context shared by all of them. Enumeration walks
 * the KnownFaces table, creating each face as a temporary font and measuring it in the caller's
 * DC.
 */
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "win32/FontEngine.h"
#include "win32/GdiObjects.h"
#include "win32/TextCodec.h"

namespace platform::gdi {

namespace {

const char* const kProportional = "WenQuanYi Zen Hei";
const char* const kMonospace = "WenQuanYi Zen Hei Mono";

bool SameFace(const char* a, const char* b) {
  // Face names compare without ASCII case, as Windows matches them.
  for (; *a && *b; ++a, ++b) {
    // std::tolower is defined only for values an unsigned char can hold, so a plain negative char
    // must not reach it. Bytes from 0x80 up have to match exactly.
    unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
    if (x < 0x80 && y < 0x80 ? std::tolower(x) != std::tolower(y) : x != y) return false;
  }
  // Equal only when both names ended together: "Arial" against "Arial Black" stops at the space
  // and fails here.
  return *a == *b;
}


// The shared pango context: one font map with fixed rendering options, so metrics never depend
// on the desktop's settings.
PangoContext* Context() {
  // Built at first use and kept for the life of the process, as the faces in ResolveFont's cache
  // go on using it.
  static PangoContext* ctx = [] {
    PangoFontMap* map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
    PangoContext* c = pango_font_map_create_context(map);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_SLIGHT);
    // Rounds font metrics to whole pixels, which suits the integer advances kept in Glyph.
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(c, opt);
    cairo_font_options_destroy(opt);
    return c;
  }();
  return ctx;
}

// One family at one size, weight and slant. Its glyph cache only grows, and callers work under
// FontLock, since neither the cache nor pango guards itself.
class PangoFace final : public FontFace {
public:
  PangoFace(std::string family, int em, int weight, bool italic, bool fixed)
      : m_family(std::move(family)), m_fixed(fixed) {
    m_desc = pango_font_description_new();
    pango_font_description_set_family(m_desc, m_family.c_str());
    // Absolute size means device pixels times PANGO_SCALE, so no point conversion applies to em.
    pango_font_description_set_absolute_size(m_desc, (double)em * PANGO_SCALE);
    pango_font_description_set_weight(m_desc, (PangoWeight)std::clamp(weight, 100, 1000));
    pango_font_description_set_style(m_desc, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    PangoFontMetrics* fm = pango_context_get_metrics(Context(), m_desc, nullptr);
    // Pango units to whole pixels, rounded up so that no ink row is lost: 12288 units are 12
    // pixels, 12289 are 13. The tiny subtraction stops floating-point noise from adding a pixel to
    // an exact value.
    auto px = [](int units) { return (int)std::ceil(units / (double)PANGO_SCALE - 1e-6); };
    m_metrics.ascent = px(pango_font_metrics_get_ascent(fm));
    m_metrics.descent = px(pango_font_metrics_get_descent(fm));
    // The part of the cell beyond the character height: em 12 in a 15-pixel cell leaves 3.
    m_metrics.internalLeading = std::max(0, m_metrics.Height() - em);
    // Pango counts the underline position upward from the baseline, FontMetrics downward, hence
    // the sign change.
    m_metrics.underlinePos = std::max(1, -pango_font_metrics_get_underline_position(fm) / PANGO_SCALE);
    m_metrics.underlineThickness = std::max(1, pango_font_metrics_get_underline_thickness(fm) / PANGO_SCALE);
    m_metrics.strikePos = std::max(1, pango_font_metrics_get_strikethrough_position(fm) / PANGO_SCALE);
    pango_font_metrics_unref(fm);
    // Must come after the ascent is set: Render places each mask by it, and these two glyphs stay
    // in the cache as rendered.
    m_metrics.aveCharWidth = GlyphOf('x').advance;
    m_metrics.maxCharWidth = std::max(em, GlyphOf('W').advance);
  }
  ~PangoFace() override { pango_font_description_free(m_desc); }

  const FontMetrics& Metrics() const override { return m_metrics; }
  bool FixedPitch() const override { return m_fixed; }
  const std::string& Family() const override { return m_family; }

  const Glyph& GlyphOf(unsigned code) override {
    auto it = m_glyphs.find(code);
    if (it != m_glyphs.end()) return it->second;
    // The reference stays good while the face lives: unordered_map does not move its elements when
    // it grows, and nothing is removed.
    return m_glyphs.emplace(code, Render(code)).first->second;
  }

private:
  Glyph Render(unsigned code) {
    Glyph g;
    char bytes[2];
    int n = 0;
    // Rebuilds the GBK bytes from the code: 0xB0A1 becomes B0 A1, 0x41 the single byte 41.
    if (code > 0xFF) bytes[n++] = (char)(code >> 8);
    bytes[n++] = (char)(code & 0xFF);
    std::string utf8 = GbkToUtf8(std::string_view(bytes, (size_t)n));
    PangoLayout* layout = pango_layout_new(Context());
    pango_layout_set_font_description(layout, m_desc);
    pango_layout_set_text(layout, utf8.data(), (int)utf8.size());
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    int baseline = pango_layout_get_baseline(layout) / PANGO_SCALE;
    g.advance = logical.width;
    // A character without ink, such as a space, keeps its advance and has an empty mask.
    if (ink.width > 0 && ink.height > 0) {
      // One spare pixel on every side leaves room for soft edges: ink 5 wide gets a mask 7 wide.
      g.left = ink.x - 1;
      g.width = ink.width + 2;
      // Cell top is ascent above the baseline.
      int top = ink.y - baseline + m_metrics.ascent;
      g.top = top - 1;
      g.height = ink.height + 2;
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, g.width, g.height);
      cairo_t* cr = cairo_create(s);
      // The ascent and baseline terms cancel against those in g.top, so the ink's first row and
      // column land at 1,1 of the mask, just inside the margin.
      cairo_move_to(cr, -g.left, -g.top + (m_metrics.ascent - baseline));
      pango_cairo_show_layout(cr, layout);
      cairo_surface_flush(s);
      int stride = cairo_image_surface_get_stride(s);
      const unsigned char* data = cairo_image_surface_get_data(s);
      g.alpha.resize((size_t)g.width * g.height);
      // Row by row, because cairo may pad its rows to a stride wider than the mask, while alpha is
      // packed.
      for (int y = 0; y < g.height; ++y) std::memcpy(g.alpha.data() + (size_t)y * g.width, data + (size_t)y * stride, (size_t)g.width);
      cairo_destroy(cr);
      cairo_surface_destroy(s);
    }
    g_object_unref(layout);
    return g;
  }

  std::string m_family;
  bool m_fixed;
  PangoFontDescription* m_desc = nullptr;
  FontMetrics m_metrics;
  std::unordered_map<unsigned, Glyph> m_glyphs;
};

// Cell height to character height: measured once per family and weight at a large size.
double CellRatio(const std::string& family) {
  // Has no lock of its own; ResolveFont calls in with FontLock held.
  static std::map<std::string, double> cache;
  auto it = cache.find(family);
  if (it != cache.end()) return it->second;
  // At 1000 pixels, rounding ascent and descent up shifts the ratio by less than 0.002; at text
  // sizes it would distort it.
  PangoFace probe(family, 1000, 400, false, false);
  double r = probe.Metrics().Height() / 1000.0;
  cache[family] = r;
  return r;
}

}  // namespace

// Recursive, so code already holding it to measure or draw can call ResolveFont, which locks it
// again.
std::recursive_mutex& FontLock() {
  static std::recursive_mutex m;
  return m;
}

const std::vector<FaceEntry>& KnownFaces() {
  static const std::vector<FaceEntry> faces = {
      {"宋体", false, FF_DONTCARE},         {"新宋体", true, FF_MODERN},      {"楷体_GB2312", false, FF_DONTCARE},
      {"仿宋_GB2312", false, FF_DONTCARE},  {"黑体", false, FF_DONTCARE},     {"隶书", false, FF_DONTCARE},
      {"Arial", false, FF_SWISS},           {"Tahoma", false, FF_SWISS},      {"Courier New", true, FF_MODERN},
      {"Times New Roman", false, FF_ROMAN}, {"FixedSys", true, FF_MODERN},    {"System", false, FF_SWISS},
      {"MS Shell Dlg", false, FF_SWISS},    {"MS Sans Serif", false, FF_SWISS}, {"Marlett", false, FF_DECORATIVE},
  };
  return faces;
}

std::string InstalledFamilyFor(const char* face) {
  // A null face is compared as an empty name, matches no entry and ends at the proportional
  // default.
  for (const FaceEntry& f : KnownFaces())
    if (SameFace(f.windowsName, face ? face : "")) return f.fixedPitch ? kMonospace : kProportional;
  // An unknown face gets the default face, as Windows substitutes.
  return kProportional;
}

std::shared_ptr<FontFace> ResolveFont(const LOGFONTA& lf, int height) {
  std::lock_guard lock(FontLock());
  // One byte longer than the field, so a name that fills lfFaceName still ends in a zero.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
  if (SameFace(face, "Marlett")) {
    int em = height < 0 ? -height : (height > 0 ? height : 12);
    return MarlettFont(std::min(em, 2000));
  }
  std::string family = InstalledFamilyFor(face);
  // The low two bits hold the pitch. An unknown face that asks for FIXED_PITCH therefore gets the
  // monospace family too.
  bool fixed = family == kMonospace || (lf.lfPitchAndFamily & 3) == FIXED_PITCH;
  if (fixed) family = kMonospace;
  int em;
  // A negative height is the character height itself; a positive one is the cell height and is
  // divided by the family's ratio. With a ratio of 1.2, height 16 gives 13.
  if (height < 0) em = -height;
  else if (height > 0) em = std::max(1, (int)std::lround(height / CellRatio(family)));
  else em = 12;
  em = std::min(em, 2000);
  int weight = lf.lfWeight == 0 ? FW_NORMAL : (int)lf.lfWeight;
  // Built from the settled values, so weight 0 and FW_NORMAL share a face. The fixed flag need not
  // be in the key, as it holds exactly when the family is kMonospace.
  auto key = std::make_tuple(family, em, weight, lf.lfItalic != 0);
  static std::map<decltype(key), std::shared_ptr<FontFace>> cache;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto f = std::make_shared<PangoFace>(family, em, weight, lf.lfItalic != 0, fixed);
  cache.emplace(key, f);
  return f;
}

// The spans cover every byte in order: 41 B0 A1 gives a 1-byte span at 0 and a 2-byte span at 1
// with code 0xB0A1. A lead byte at the end, or before a byte that cannot be a trail, stands as a
// character of its own.
std::vector<CharSpan> SplitGbk(const char* s, int n) {
  std::vector<CharSpan> out;
  for (int i = 0; i < n;) {
    auto b = (unsigned char)s[i];
    if (b >= 0x81 && b <= 0xFE && i + 1 < n) {
      auto t = (unsigned char)s[i + 1];
      if (t >= 0x40 && t <= 0xFE && t != 0x7F) {
        out.push_back({i, 2, (unsigned)(b << 8 | t)});
        i += 2;
        continue;
      }
    }
    out.push_back({i, 1, b});
    ++i;
  }
  return out;
}

}  // namespace platform::gdi

using namespace platform::gdi;

// ---- Font objects ----

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  auto f = std::make_unique<Font>();
  f->type = OBJ_FONT;
  f->lf = *lf;
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return (HFONT)Insert(std::move(f));
}

HFONT CreateFontA(int height, int width, int esc, int orient, int weight, DWORD italic, DWORD underline,
                  DWORD strike, DWORD charset, DWORD outPrec, DWORD clipPrec, DWORD quality, DWORD pitch,
                  LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = esc;
  lf.lfOrientation = orient;
  lf.lfWeight = weight;
  lf.lfItalic = (BYTE)italic;
  lf.lfUnderline = (BYTE)underline;
  lf.lfStrikeOut = (BYTE)strike;
  lf.lfCharSet = (BYTE)charset;
  lf.lfOutPrecision = (BYTE)outPrec;
  lf.lfClipPrecision = (BYTE)clipPrec;
  lf.lfQuality = (BYTE)quality;
  lf.lfPitchAndFamily = (BYTE)pitch;
  // The zeroed LOGFONT supplies the terminator when the name is cut; a null face leaves the name
  // empty, which resolves to the default.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

// A null filter or an empty name lists the whole table. The result is the callback's last value,
// where 0 stops the walk, or 1 when no face matched.
int EnumFontFamiliesExA(HDC hdc, LOGFONTA* filter, FONTENUMPROCA proc, LPARAM lp, DWORD) {
  if (!proc) return 0;
  int last = 1;
  for (const FaceEntry& f : KnownFaces()) {
    if (filter && filter->lfFaceName[0] && !SameFace(filter->lfFaceName, f.windowsName)) continue;
    ENUMLOGFONTA elf{};
    LOGFONTA& lf = elf.elfLogFont;
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfPitchAndFamily = (BYTE)((f.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | f.family);
    std::strncpy(lf.lfFaceName, f.windowsName, LF_FACESIZE - 1);
    std::strncpy((char*)elf.elfFullName, f.windowsName, LF_FULLFACESIZE - 1);
    std::strncpy((char*)elf.elfStyle, "Regular", LF_FACESIZE - 1);
    NEWTEXTMETRICA tm{};
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    GetTextMetricsA(hdc, &tm);
    // The old font goes back first, because DeleteObject refuses a font that is still selected.
    SelectObject(hdc, old);
    DeleteObject(font);
    tm.ntmSizeEM = 12;
    tm.ntmCellHeight = (UINT)tm.tmHeight;
    tm.ntmAvgWidth = (UINT)tm.tmAveCharWidth;
    last = proc(&elf.elfLogFont, &tm, TRUETYPE_FONTTYPE, lp);
    if (!last) break;
  }
  return last;
}

int EnumFontFamiliesA(HDC hdc, LPCSTR family, FONTENUMPROCA proc, LPARAM lp) {
  LOGFONTA lf{};
  if (family) std::strncpy(lf.lfFaceName, family, LF_FACESIZE - 1);
  return EnumFontFamiliesExA(hdc, &lf, proc, lp, 0);
}

// Fontconfig, pango and glib keep their caches and type registries for the life of the process;
// the leak checker of the checked build is told so rather than fed a teardown that the libraries
// do not support.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\nleak:libpangocairo-1.0.so\n"
         "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libharfbuzz.so\nleak:libcairo.so\n";
}
