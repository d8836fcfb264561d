#pragma once
// Small bitmaps of the control kit (caption help button, tip lock and close buttons, check boxes),
// registered as bitmap resources of the program unless the resource tables already hold them.

#define IDB_TIP_LOCKED 28594
#define IDB_TIP_UNLOCKED 28595
#define IDB_TIP_CLOSE 140
#define IDB_CHECK_IMAGES 311  // the settings lists' check boxes, masked red
#define IDB_CHECK_LIST 28604   // the list controls' check rows, masked white

void RegisterUikitBitmaps();

#include <functional>
#include <vector>

#include "mfc/Afx.h"

// A packed 24-bit DIB (header and bottom-up rows), as bitmap resources hold it, of a picture given
// pixel by pixel (x, y from the top left).
std::vector<BYTE> PackedDib(int width, int height, const std::function<COLORREF(int x, int y)>& pixel);
