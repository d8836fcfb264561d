#pragma once
// The dotted 8x8 brush of drag frames, made once and shared: PATINVERT through it twice leaves the
// screen as it was. Its bits take the DC's text colour (0) and background colour (1).
#include "win32/Windows.h"

HBRUSH AfxHalftoneBrush();
