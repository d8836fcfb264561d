#pragma once
// Fonts as the layer draws them: a LOGFONT resolves to an installed face at a pixel size; each
// character is rasterised once (by pango on cairo) into a cached coverage mask with an integer
// advance, so measuring and drawing agree to the pixel and do not depend on what was drawn before.
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win32/WinGdi.h"

namespace platform::gdi {

struct Glyph {
  int advance = 0;           // pixels to the next character
  int left = 0, top = 0;     // mask position relative to the pen (x) and the cell top (y)
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;  // coverage 0..255, width * height
  // Kept by the text painter under the font lock: each row's inked columns (empty until first
  // needed), and the mask blended in a text colour over a plain background for a few pairs.
  struct Tint {
    uint32_t fg = 0, bk = 0;
    std::vector<uint32_t> pixels;
  };
  mutable std::vector<int16_t> inkFrom, inkTo;
  mutable int inkLeft = 0, inkRight = 0;  // the inked columns of all rows
  mutable Tint tints[4];
  mutable unsigned nextTint = 0;
};

struct FontMetrics {
  int ascent = 0, descent = 0;
  int internalLeading = 0, externalLeading = 0;
  int aveCharWidth = 0, maxCharWidth = 0;
  int underlinePos = 0, underlineThickness = 1;  // below the baseline
  int strikePos = 0;                             // above the baseline
  int Height() const { return ascent + descent; }
};

class FontFace;
struct GlyphRun;  // a line of text laid out in one face (TextLayout.cpp)

// Held while fonts are resolved, measured or drawn: pango's font map is not thread-safe.
std::recursive_mutex& FontLock();

// One face at one pixel size, shared by all fonts with the same description.
std::shared_ptr<FontFace> ResolveFont(const LOGFONTA& lf, int pixelHeight /* LOGFONT height in device units */);

class FontFace {
public:
  virtual ~FontFace() = default;
  virtual const FontMetrics& Metrics() const = 0;
  // The character at code (a byte below 0x80, or a GBK lead byte << 8 | trail byte).
  virtual const Glyph& GlyphOf(unsigned code) = 0;
  virtual bool FixedPitch() const = 0;
  virtual const std::string& Family() const = 0;  // the installed family used

  // Lines already laid out in this face, by their bytes and spacing, in two generations (the
  // text painter keeps them bounded); under the font lock. Found by a view of the key, so a look-up
  // makes no string.
  struct KeyHash {
    using is_transparent = void;
    // Keys are a few bytes of spacing and a short line (a report cell's number): eight bytes at a
    // time, multiplied in, where the library's hash of a string takes several times the work.
    size_t operator()(std::string_view key) const {
      uint64_t h = key.size() * 0x9E3779B97F4A7C15ull;
      const char* p = key.data();
      size_t n = key.size();
      for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
      }
      uint64_t tail = 0;
      for (size_t i = 0; i < n; ++i) tail |= (uint64_t)(unsigned char)p[i] << (8 * i);
      h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
      return (size_t)(h ^ (h >> 29));
    }
  };
  using Runs = std::unordered_map<std::string, std::shared_ptr<GlyphRun>, KeyHash, std::equal_to<>>;
  Runs runs, olderRuns;
};

// The layer's own drawing of the window-control glyph face.
std::shared_ptr<FontFace> MarlettFont(int em);

// Characters of a GBK string: each is 1 byte, or 2 when a lead byte is followed by a trail byte.
struct CharSpan {
  int offset, length;
  unsigned code;
};
std::vector<CharSpan> SplitGbk(const char* s, int n);

// The Windows faces the system names, and the installed family each maps to.
struct FaceEntry {
  const char* windowsName;  // GBK
  bool fixedPitch;
  BYTE family;
};
const std::vector<FaceEntry>& KnownFaces();
std::string InstalledFamilyFor(const char* windowsFace);

}  // namespace platform::gdi
