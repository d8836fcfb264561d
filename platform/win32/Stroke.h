#pragma once
// Pens on pixels: GDI's one-pixel lines (end point not drawn, styles with opaque gaps) and wide
// lines with round ends.
#include <vector>

#include "win32/Raster.h"

namespace platform::gdi {

// Draws the polyline through device points with the DC's pen and ROP2. A closed path also draws
// the segment back to the first point.
void StrokePath(const Canvas& cv, DC* dc, const std::vector<POINT>& pts, bool closed);
// The pen's width in device pixels (0 for a null pen).
int PenWidth(DC* dc);
bool PenIsNull(DC* dc);

}  // namespace platform::gdi
