#pragma once
// Counts over a stretch of a surface for tests that ask what a window shows. The checked build
// optimises these loops: a test walking a screen of two million pixels through a map at -O0
// spent most of its time there.
#include <cstddef>
#include <cstdint>

#include "win32/Surface.h"

namespace platform {

struct ColourCounts {
  size_t colours = 0;     // different pixel values
  size_t pixels = 0;      // pixels counted
  size_t mostCommon = 0;  // pixels of the most common value (the background, as a rule)
};

// The pixels of `rect` (clipped to the surface).
ColourCounts CountColours(const Surface& surface, const RECT& rect);

// A hash of every pixel outside `except` (an empty rectangle leaves none out): two pictures that
// differ anywhere outside it hash apart as a rule.
uint64_t HashPixels(const Surface& surface, const RECT& except);

}  // namespace platform
