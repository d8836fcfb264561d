#include "win32/LargePages.h"
#include "win32/Surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A pixel's own value, so a pixel moved or lost shows.
uint32_t Marked(int x, int y) { return 0x010000u * (uint32_t)(y & 0xFF) + (uint32_t)(x & 0xFFFF); }

// Surfaces grown and shrunk across the size where their memory asks for large pages keep the
// pixels of the part both sizes share, and the rest takes the fill.
TEST(LargePages, SurfacesResizedKeepTheirSharedPartAndFillTheRest) {
  const struct {
    int w, h, w2, h2;
  } cases[] = {
      {40, 30, 1920, 1080},   // small to a screenful
      {1920, 1080, 2000, 1200},  // a screenful grown
      {2000, 1200, 700, 1300},   // narrower, taller
      {1280, 900, 30, 20},       // to small again
  };
  for (const auto& c : cases) {
    platform::Surface s;
    s.Resize(c.w, c.h, 0);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) s.Row(y)[x] = Marked(x, y);
    s.Resize(c.w2, c.h2, 0xABCDEF);
    ASSERT_EQ(s.pixels.size(), (size_t)c.w2 * c.h2);
    int wrong = 0;
    for (int y = 0; y < c.h2; ++y)
      for (int x = 0; x < c.w2; ++x) {
        const uint32_t want = x < c.w && y < c.h ? Marked(x, y) : 0xABCDEFu;
        if (s.Row(y)[x] != want && wrong++ < 3) ADD_FAILURE() << c.w2 << "x" << c.h2 << " at " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " to " << c.w2 << "x" << c.h2;
  }
}

// A vector given new contents holds exactly them, whether it had room for them or not.
TEST(LargePages, AssignedVectorsHoldTheirNewContentsWhateverTheyHeld) {
  for (size_t before : {0u, 10u, 3u << 20}) {
    for (size_t count : {0u, 7u, 5u << 20}) {
      std::vector<uint32_t> v(before, 9u);
      platform::AssignLarge(v, count, 0x42u);
      ASSERT_EQ(v.size(), count);
      EXPECT_TRUE(count == 0 || (v.front() == 0x42u && v.back() == 0x42u && v[count / 2] == 0x42u));
      std::vector<uint32_t> from(count);
      for (size_t i = 0; i < count; ++i) from[i] = (uint32_t)i * 3u;
      platform::AssignLarge(v, from.begin(), from.end());
      EXPECT_EQ(v, from) << before << " then " << count;
    }
  }
}

}  // namespace
