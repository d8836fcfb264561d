#pragma once
// Stepping the font zoom: the factor moves by one step (0 goes back to 1.0) and every font is made
// again at the new size, from the font set in use when there is one, else from the built-in
// fonts. The factor is stored at once for the next start.
#include "mfc/Afx.h"

// TRUE when the factor changed (the fonts were then made again).
BOOL StepFontZoomOfFonts(int step);
// At the start, after the font set in use was applied: without a set, the built-in fonts take the
// stored factor.
void ApplyStoredFontZoom();
