#pragma once
// Logical to device coordinates under a DC's mapping mode, origins and extents.
#include "win32/GdiObjects.h"

namespace platform::gdi {

POINT ToDevice(const DcState& s, LONG x, LONG y);
POINT ToLogical(const DcState& s, LONG x, LONG y);
RECT ToDevice(const DcState& s, const RECT& r);  // normalised: left <= right, top <= bottom
int LengthX(const DcState& s, int len);          // a logical length in device pixels
int LengthY(const DcState& s, int len);
int LengthBackX(const DcState& s, int len);      // a device length in logical units
int LengthBackY(const DcState& s, int len);

}  // namespace platform::gdi
