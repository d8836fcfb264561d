/*
 * Checks the picture decoder against GIF bytes built in memory. Gif turns palette indices and
 * colours into a complete file, and the tests pass those bytes to DecodePicture or DecodeGif and
 * compare the resulting ARGB pixels. The damaged inputs are prefixes cut from one good file, so
 * their lengths depend on the layout Gif writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/Picture.h"

namespace {

// A GIF writer for fixtures: literal codes only, with a clear code before the table would widen
// the codes, which the reader must follow.
std::string Gif(int w, int h, const std::vector<uint8_t>& pixels, const std::vector<uint32_t>& rgb, int transparent,
                bool interlaced = false) {
  std::string s = "GIF89a";
  auto word = [&](int v) { s += (char)(v & 0xFF), s += (char)(v >> 8); };
  word(w), word(h);
  s += (char)0xF1;  // global table of 4 entries
  s += '\0', s += '\0';
  for (int i = 0; i < 4; ++i) {
    uint32_t c = i < (int)rgb.size() ? rgb[(size_t)i] : 0;
    s += (char)(c >> 16), s += (char)(c >> 8), s += (char)c;
  }
  // The explicit length 6 is needed because the literal holds zero bytes, at which a plain C
  // string would end. A negative index leaves out the whole extension.
  if (transparent >= 0) s += std::string("\x21\xF9\x04\x01\x00\x00", 6) + (char)transparent + '\0';
  s += (char)0x2C;
  word(0), word(0), word(w), word(h);
  s += (char)(interlaced ? 0x40 : 0);
  const int minSize = 2, clear = 4, codeBits = 3;
  s += (char)minSize;
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0, sinceClear = 0;
  // Codes are packed from the low bit up: clear (4) followed by pixel 1 gives 4 | 1 << 3 = 12.
  auto emit = [&](int code) {
    acc |= (uint32_t)code << bits;
    bits += codeBits;
    while (bits >= 8) out.push_back((uint8_t)acc), acc >>= 8, bits -= 8;
  };
  // Row order on disk for interlaced pictures.
  std::vector<int> rows;
  // For nine rows the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, so each of the four passes has at least
  // one row.
  if (interlaced) {
    for (int y = 0; y < h; y += 8) rows.push_back(y);
    for (int y = 4; y < h; y += 8) rows.push_back(y);
    for (int y = 2; y < h; y += 4) rows.push_back(y);
    for (int y = 1; y < h; y += 2) rows.push_back(y);
  } else {
    for (int y = 0; y < h; ++y) rows.push_back(y);
  }
  emit(clear);
  for (int y : rows)
    for (int x = 0; x < w; ++x) {
      // Codes 4 and 5 are reserved, so the table grows from 6. A third pixel after a clear would
      // add entry 7 and widen the codes to four bits.
      if (sinceClear == 2) emit(clear), sinceClear = 0;
      emit(pixels[(size_t)y * w + x]);
      ++sinceClear;
    }
  emit(clear + 1);
  if (bits) out.push_back((uint8_t)acc);
  // Image data goes in blocks of at most 255 bytes, each led by its length; a zero length ends
  // them.
  for (size_t i = 0; i < out.size(); i += 255) {
    size_t n = std::min<size_t>(255, out.size() - i);
    s += (char)n;
    s.append(reinterpret_cast<const char*>(out.data() + i), n);
  }
  s += '\0';
  s += ';';
  return s;
}

}  // namespace

TEST(Picture, GifDecodesColoursTransparencyAndInterlace) {
  std::vector<uint32_t> rgb = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  std::vector<uint8_t> px;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 3; ++x) px.push_back((uint8_t)((x + y) % 4));
  for (bool interlaced : {false, true}) {
    std::string g = Gif(3, 9, px, rgb, 3, interlaced);
    platform::Picture pic;
    ASSERT_TRUE(platform::DecodePicture(g.data(), g.size(), pic)) << interlaced;
    ASSERT_EQ(pic.width, 3);
    ASSERT_EQ(pic.height, 9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 3; ++x) {
        uint8_t i = px[(size_t)y * 3 + x];
        // A transparent pixel must come out as 0 throughout, not as white with zero alpha.
        uint32_t want = i == 3 ? 0 : 0xFF000000u | rgb[i];
        EXPECT_EQ(pic.argb[(size_t)y * 3 + x], want) << interlaced << " " << x << "," << y;
      }
  }
}

TEST(Picture, DamagedDataIsRefusedOrCut) {
  std::vector<uint8_t> px(16, 1);
  std::string g = Gif(4, 4, px, {0, 0x123456}, -1);
  platform::Picture pic;
  ASSERT_TRUE(platform::DecodeGif(g.data(), g.size(), pic));
  // The 16 pixels take 25 codes, 75 bits, so 10 data bytes. Cutting 6 bytes removes the trailer,
  // the end block and 4 data bytes, leaving 6 bytes, or 16 codes. Cutting at 16 leaves one of the
  // four colours after the 13 header bytes.
  struct Case {
    const char* name;
    std::string data;
    bool ok;
  } cases[] = {
      {"header only", g.substr(0, 10), false},
      {"table cut", g.substr(0, 16), false},
      {"image cut inside its data", g.substr(0, g.size() - 6), true},  // what was read is shown
      {"not a picture", "hello world", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    platform::Picture p;
    EXPECT_EQ(platform::DecodePicture(c.data.data(), c.data.size(), p), c.ok) << c.name;
  }
}
