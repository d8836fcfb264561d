#pragma once
// ".bmp" files loaded as device bitmaps compatible with the screen.
#include "mfc/Afx.h"

// Loads the file into bitmap (released first when set); with a palette wanted and at most 256
// colours, also builds the palette from the colour table. FALSE when the file cannot be opened,
// is not a bitmap file, or does not hold the whole image.
BOOL LoadBmpFile(HBITMAP& bitmap, LPCSTR path, HPALETTE* palette = nullptr);
