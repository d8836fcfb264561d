#pragma once
// Still pictures from file bytes, for the layer's stand-in of the OLE picture loader and for image
// controls: .bmp and the first image of a .gif (with its transparent colour).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "win32/WinDef.h"

namespace platform {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, top-down; alpha 0 where the picture is transparent
};

// False for data that is none of the known formats or is damaged; never reads past `size`.
bool DecodePicture(const void* data, size_t size, Picture& out);
bool DecodeGif(const void* data, size_t size, Picture& out);

}  // namespace platform
