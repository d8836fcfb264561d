#pragma once
// Picture decoding by the codec libraries, without the layer's Windows types in sight.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform::codecs {

// Pixels 0xAARRGGBB, top-down; alpha 0 where a GIF is transparent. False for damaged data.
bool DecodeGifImage(const void* data, size_t size, int& width, int& height, std::vector<uint32_t>& argb);
bool DecodeJpeg(const void* data, size_t size, int& width, int& height, std::vector<uint32_t>& argb);

}  // namespace platform::codecs
