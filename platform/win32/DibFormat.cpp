/*
 * Converts device-independent bitmap data to and from 0x00RRGGBB pixels. ParseBitmapInfo turns a
 * header into a DibLayout, and the other functions trust that layout, so they should run only
 * after it has returned true. DecodeRow and EncodeRow handle one uncompressed row per call and
 * leave the row order (topDown) to the caller. DecodeRle expands a whole compressed picture at
 * once and flips it to top-down itself.
 */
#include "win32/DibFormat.h"

#include <cstring>

#include "win32/GdiObjects.h"

namespace platform::gdi {
namespace {

uint32_t FromQuad(const RGBQUAD& q) { return ((uint32_t)q.rgbRed << 16) | ((uint32_t)q.rgbGreen << 8) | q.rgbBlue; }

int Shift(DWORD mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}
// Length of the lowest unbroken run of ones: 0x07E0 shifts down by 5 to 0x3F and gives 6.
int Bits(DWORD mask) {
  mask >>= Shift(mask);
  int n = 0;
  while (mask & 1) mask >>= 1, ++n;
  return n;
}
// Scales one masked field to 8 bits. For a 5-bit 0x10 the loop runs twice and builds 0x210, ten
// bits, and the final shift by 2 leaves 0x84. The zero-mask test is also what lets the loop end,
// since a width of 0 would never advance it.
uint32_t Channel(uint32_t v, DWORD mask) {
  if (!mask) return 0;
  uint32_t c = (v & mask) >> Shift(mask);
  int n = Bits(mask);
  if (n >= 8) return c >> (n - 8);
  // Widen a short channel by repeating its bits.
  uint32_t out = 0;
  for (int got = 0; got < 8; got += n) out = (out << n) | c;
  return (out >> (((8 + n - 1) / n) * n - 8)) & 0xFF;
}
// The reverse of Channel: keeps the top bits of the low byte, so callers may shift the wanted
// channel down without masking it. With mask 0x07E0, 0xFF becomes 0x3F and lands as 0x07E0.
uint32_t Pack(uint32_t px, DWORD mask) {
  if (!mask) return 0;
  int n = Bits(mask);
  uint32_t c = (px & 0xFF);
  c = n >= 8 ? c << (n - 8) : c >> (8 - n);
  return (c << Shift(mask)) & mask;
}

// 32-bit rows of the plain masks hold the surface's own 0x00RRGGBB: no channel to move.
bool PlainQuads(const DibLayout& l) {
  return l.bpp == 32 && l.masks[0] == 0xFF0000 && l.masks[1] == 0xFF00 && l.masks[2] == 0xFF;
}

// Index of the colour with the least squared RGB distance. The strict comparison lets the earliest
// entry win a tie; an empty table gives 0.
uint8_t Nearest(const std::vector<RGBQUAD>& table, uint32_t px) {
  int best = 0;
  long bestD = -1;
  int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  for (size_t i = 0; i < table.size(); ++i) {
    long dr = r - table[i].rgbRed, dg = g - table[i].rgbGreen, db = b - table[i].rgbBlue;
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) best = (int)i, bestD = d;
    if (d == 0) break;
  }
  return (uint8_t)best;
}

}  // namespace

// On false, `out` may already be partly overwritten, so it must not be used.
bool ParseBitmapInfo(const BITMAPINFO* bmi, UINT, DibLayout& out) {
  if (!bmi) return false;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  const uint8_t* after = reinterpret_cast<const uint8_t*>(bmi) + h.biSize;
  if (h.biSize == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER c;
    std::memcpy(&c, bmi, sizeof c);
    out.width = c.bcWidth;
    out.height = c.bcHeight;
    out.topDown = false;
    out.bpp = c.bcBitCount;
    out.compression = BI_RGB;
    out.colors.clear();
    // Only the depths a core header can carry: a zero depth would make rows of no bytes, and a
    // picture of any size would pass as fully present.
    if (out.bpp != 1 && out.bpp != 4 && out.bpp != 8 && out.bpp != 24) return false;
    if (out.bpp <= 8)
      for (int i = 0; i < (1 << out.bpp); ++i) {
        // Core header colours are three bytes each, blue first, with no reserved byte.
        const uint8_t* t = after + i * 3;
        out.colors.push_back({t[0], t[1], t[2], 0});
      }
    return out.width > 0 && out.height > 0;
  }
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return false;
  // The lower height bound also keeps the negation below from overflowing, and the width bound
  // keeps Stride's product within an int.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 65536 || h.biHeight > 65536 || h.biHeight < -65536)
    return false;
  out.width = h.biWidth;
  out.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  out.topDown = h.biHeight < 0;
  out.bpp = h.biBitCount;
  out.compression = h.biCompression;
  switch (out.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  // Run-length data is accepted only at its own depth and bottom-up, the order DecodeRle assumes.
  if (out.compression == BI_RLE8 && (out.bpp != 8 || out.topDown)) return false;
  if (out.compression == BI_RLE4 && (out.bpp != 4 || out.topDown)) return false;
  if (out.compression != BI_RGB && out.compression != BI_BITFIELDS && out.compression != BI_RLE8 &&
      out.compression != BI_RLE4)
    return false;
  const uint8_t* table = after;
  if (out.compression == BI_BITFIELDS) {
    if (out.bpp != 16 && out.bpp != 32) return false;
    // The masks follow a plain 40-byte header; the larger headers carry them inside.
    const uint8_t* m = h.biSize == sizeof(BITMAPINFOHEADER) ? after : reinterpret_cast<const uint8_t*>(bmi) + 40;
    std::memcpy(out.masks, m, sizeof out.masks);
    if (h.biSize == sizeof(BITMAPINFOHEADER)) table = after + 12;
  } else if (out.bpp == 16) {
    // Without explicit masks a 16-bit pixel is 5-5-5, with the top bit unused.
    out.masks[0] = 0x7C00, out.masks[1] = 0x03E0, out.masks[2] = 0x001F;
  } else if (out.bpp == 32) {
    out.masks[0] = 0xFF0000, out.masks[1] = 0xFF00, out.masks[2] = 0xFF;
  }
  out.colors.clear();
  if (out.bpp <= 8) {
    // A count of 0 means a full table: 16 entries at 4 bits. The limit is checked before the count
    // sizes the copy.
    DWORD n = h.biClrUsed ? h.biClrUsed : (1u << out.bpp);
    if (n > 256) return false;
    out.colors.resize(n);
    std::memcpy(out.colors.data(), table, n * sizeof(RGBQUAD));
  }
  return true;
}

void DecodeRow(const DibLayout& l, const uint8_t* s, uint32_t* out) {
  if (PlainQuads(l)) {
    std::memcpy(out, s, (size_t)l.width * 4);
    // The fourth byte of a stored pixel may hold anything; the result must have it zero.
    for (int x = 0; x < l.width; ++x) out[x] &= 0xFFFFFF;
    return;
  }
  // A table may be shorter than the depth allows; an index past its end reads as black.
  auto color = [&](unsigned i) { return i < l.colors.size() ? FromQuad(l.colors[i]) : 0u; };
  for (int x = 0; x < l.width; ++x) {
    switch (l.bpp) {
      // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted down by 5.
      case 1: out[x] = color((s[x >> 3] >> (7 - (x & 7))) & 1); break;
      case 4: out[x] = color((s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
      case 8: out[x] = color(s[x]); break;
      case 16: {
        uint32_t v = s[2 * x] | (s[2 * x + 1] << 8);
        out[x] = (Channel(v, l.masks[0]) << 16) | (Channel(v, l.masks[1]) << 8) | Channel(v, l.masks[2]);
        break;
      }
      case 24: out[x] = ((uint32_t)s[3 * x + 2] << 16) | ((uint32_t)s[3 * x + 1] << 8) | s[3 * x]; break;
      case 32: {
        uint32_t v;
        std::memcpy(&v, s + 4 * x, 4);
        out[x] = (Channel(v, l.masks[0]) << 16) | (Channel(v, l.masks[1]) << 8) | Channel(v, l.masks[2]);
        break;
      }
    }
  }
}

void EncodeRow(const DibLayout& l, const uint32_t* in, uint8_t* d) {
  if (PlainQuads(l)) {
    for (int x = 0; x < l.width; ++x) {
      const uint32_t v = in[x] & 0xFFFFFF;
      std::memcpy(d + 4 * x, &v, 4);
    }
    return;
  }
  // The 1-bit and 4-bit cases only OR their pixels in, so the row must start at zero; this also
  // clears the padding up to Stride.
  std::memset(d, 0, (size_t)l.Stride());
  for (int x = 0; x < l.width; ++x) {
    uint32_t px = in[x] & 0xFFFFFF;
    switch (l.bpp) {
      case 1: if (Nearest(l.colors, px)) d[x >> 3] |= (uint8_t)(0x80 >> (x & 7)); break;
      case 4: d[x >> 1] |= (uint8_t)(Nearest(l.colors, px) << ((x & 1) ? 0 : 4)); break;
      case 8: d[x] = Nearest(l.colors, px); break;
      case 16: {
        uint32_t v = Pack(px >> 16, l.masks[0]) | Pack(px >> 8, l.masks[1]) | Pack(px, l.masks[2]);
        d[2 * x] = (uint8_t)v, d[2 * x + 1] = (uint8_t)(v >> 8);
        break;
      }
      case 24: d[3 * x] = (uint8_t)px, d[3 * x + 1] = (uint8_t)(px >> 8), d[3 * x + 2] = (uint8_t)(px >> 16); break;
      case 32: {
        uint32_t v = Pack(px >> 16, l.masks[0]) | Pack(px >> 8, l.masks[1]) | Pack(px, l.masks[2]);
        std::memcpy(d + 4 * x, &v, 4);
        break;
      }
    }
  }
}

// Pixels the data skips stay 0. Data that stops without an end marker still succeeds; only a delta
// or literal run cut short fails.
bool DecodeRle(const DibLayout& l, const uint8_t* s, size_t size, std::vector<uint32_t>& out) {
  out.assign((size_t)l.width * l.height, 0);
  auto color = [&](unsigned i) { return i < l.colors.size() ? FromQuad(l.colors[i]) : 0u; };
  int x = 0, y = 0;  // y counts from the bottom row
  size_t i = 0;
  auto put = [&](unsigned idx) {
    // Pixels outside the picture are dropped but still advance x, so an overlong run never wraps
    // into the next row.
    if (x < l.width && y < l.height) out[(size_t)(l.height - 1 - y) * l.width + x] = color(idx);
    ++x;
  };
  bool four = l.compression == BI_RLE4;
  while (i + 1 < size) {
    uint8_t n = s[i], v = s[i + 1];
    i += 2;
    if (n > 0) {
      // A 4-bit run alternates the two halves of its byte, high first: count 3 with 0x12 gives 1,
      // 2, 1.
      for (int k = 0; k < n; ++k) put(four ? ((k & 1) ? v & 0xF : v >> 4) : v);
      continue;
    }
    if (v == 0) x = 0, ++y;
    else if (v == 1) return true;
    else if (v == 2) {
      if (i + 1 >= size) return false;
      x += s[i], y += s[i + 1];
      i += 2;
    } else {
      // Literal runs are padded to an even length: 5 pixels at 4 bits take 3 bytes and i moves by
      // 4. The size check leaves out the padding, so a final run may lack it.
      size_t bytes = four ? (v + 1) / 2 : v;
      if (i + bytes > size) return false;
      for (int k = 0; k < v; ++k) put(four ? ((k & 1) ? s[i + k / 2] & 0xF : s[i + k / 2] >> 4) : s[i + k]);
      i += (bytes + 1) & ~size_t(1);
    }
  }
  return true;
}

}  // namespace platform::gdi
