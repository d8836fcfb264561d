#pragma once
// The non-client paint of a window that draws its own border: the window DC with the client area
// left out, the border drawn by the caller over the whole window rectangle, then the background
// erased in what the border left.
#include <functional>

#include "mfc/Afx.h"

class CDC;
class CWnd;

void PaintOwnBorder(CWnd* wnd, const std::function<void(CDC* dc, CRect& rect)>& drawBorder);
