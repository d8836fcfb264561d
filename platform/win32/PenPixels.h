#pragma once
// A solid one-pixel pen's curve kept as its pixels: walked once, then set again at each paint with
// one store a pixel (a chart's curve of a few hundred points is redrawn at every paint unchanged).
#include <cstddef>
#include <vector>

#include "win32/Windows.h"

namespace platform {

// The pixels a solid one-pixel pen puts down along the polyline through `count` device points,
// each segment walked from its start with its end point left out, appended to `pixels` where they
// lie inside `keep`. A segment longer than a line is walked whole is cut to each paint's clip
// first, so it is not walked here: its two points go to `wild`, to be drawn as a line.
void PolylinePixels(const POINT* points, size_t count, const RECT& keep, std::vector<POINT>& pixels,
                    std::vector<POINT>& wild);
// Sets the pixel of each point to the selected pen's colour under the raster operation and the
// clip, as a one-pixel solid line sets its pixels (a null pen sets none).
BOOL PenPixels(HDC dc, const POINT* points, size_t count);

}  // namespace platform
